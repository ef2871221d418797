#!/usr/bin/env bash
# The package's maintainer scripts for install, upgrade, remove and purge, run as dpkg
# runs them against a fake systemctl, in a private mount namespace whose systemd runtime
# directory, unit directories and deb-systemd-helper state are empty tmpfs: the machine's
# own are never touched. An upgrade leaves enabled timers enabled and running and never
# stops or restarts a service (a run in progress finishes); removal stops the timers;
# purge leaves nothing. Run as root. Usage: tools/maintainer_scripts_check.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
if [ "${ORV_MAINT_NAMESPACE:-}" != 1 ]; then
  exec env ORV_MAINT_NAMESPACE=1 unshare --mount --propagation private "$0" "$@"
fi
work=$(mktemp -d /tmp/orv-maint-XXXXXX)
trap 'rm -rf "$work"' EXIT
for dir in /run/systemd /etc/systemd/system /var/lib/systemd /lib/systemd/system; do
  mkdir -p "$dir"
  mount -t tmpfs none "$dir"
done
# This machine's policy (a container's "no services") is not what is tested.
[ ! -e /usr/sbin/policy-rc.d ] || mount --bind /dev/null /usr/sbin/policy-rc.d
mkdir -p /run/systemd/system "$work/state" "$work/bin" "$work/root"
dpkg-deb -e "$deb" "$work/control"
dpkg-deb -x "$deb" "$work/root"
cp "$work"/root/lib/systemd/system/orvane* /lib/systemd/system/ 2>/dev/null ||
  cp "$work"/root/usr/lib/systemd/system/orvane* /lib/systemd/system/

# systemctl as far as the scripts use it: every call logged; units enabled or active as
# the files of the state directory say.
cat >"$work/bin/systemctl" <<END
#!/bin/sh
state=$work/state
echo "\$*" >>$work/calls
verb=; units=
for a in "\$@"; do
  case "\$a" in --version) echo "systemd 252 (252)"; exit 0 ;; -*) ;; *) if [ -z "\$verb" ]; then verb=\$a; else units="\$units \$a"; fi ;; esac
done
case "\$verb" in
  is-enabled) for u in \$units; do [ -e "\$state/enabled-\$u" ] || { echo disabled; exit 1; }; done; echo enabled ;;
  is-active) for u in \$units; do [ -e "\$state/active-\$u" ] || exit 3; done ;;
  start|restart) for u in \$units; do touch "\$state/active-\$u"; done ;;
  stop) for u in \$units; do rm -f "\$state/active-\$u"; done ;;
  try-restart) for u in \$units; do [ ! -e "\$state/active-\$u" ] || echo "\$u" >>$work/restarted; done ;;
esac
exit 0
END
chmod +x "$work/bin/systemctl"
export PATH="$work/bin:$PATH"

run() { # a maintainer script with dpkg's arguments and environment
  local script=$work/control/$1
  shift
  [ ! -x "$script" ] ||
    DPKG_MAINTSCRIPT_PACKAGE=orvane DPKG_MAINTSCRIPT_NAME=${script##*/} "$script" "$@"
}
fail() { echo "maintainer scripts: $*" >&2; [ ! -e "$work/calls" ] || cat "$work/calls" >&2; exit 1; }
active() { [ -e "$work/state/active-$1" ]; }
timers="orvane.timer orvane-bulletins.timer"
services="orvane.service orvane-bulletins.service"

# Install: nothing enabled, nothing started.
run preinst install
run postinst configure ""
for u in $timers $services; do ! active "$u" || fail "install started $u"; done
[ -z "$(ls -A /etc/systemd/system)" ] || fail "install enabled: $(find /etc/systemd/system)"

# The sysop enables the timers (systemctl enable makes the links); a maintenance run is in progress; an older package's
# scripts stopped the bulletin timer.
mkdir -p /etc/systemd/system/timers.target.wants
for u in $timers; do ln -s "/lib/systemd/system/$u" /etc/systemd/system/timers.target.wants/; done
for u in $timers; do touch "$work/state/enabled-$u" "$work/state/active-$u"; done
touch "$work/state/active-orvane.service"
rm "$work/state/active-orvane-bulletins.timer"
: >"$work/calls"

# Upgrade, as dpkg runs it: old prerm, new preinst, old postrm, new postinst.
run prerm upgrade 1.00
run preinst upgrade 1.00
run postrm upgrade 1.00
run postinst configure 1.00
for u in $timers; do
  active "$u" || fail "upgrade left $u stopped"
  [ -n "$(find /etc/systemd/system -name "$u")" ] || fail "upgrade disabled $u"
done
active orvane.service || fail "upgrade stopped the run in progress"
[ ! -e "$work/restarted" ] || fail "upgrade restarted $(cat "$work/restarted")"
for u in $services; do
  ! grep -E "(stop|restart|kill).* $u" "$work/calls" >/dev/null || fail "upgrade touched $u"
done

# Remove: the timers stop.
run prerm remove
run postrm remove
for u in $timers; do ! active "$u" || fail "removal left $u running"; done

# Purge: nothing of the package is left in systemd's directories or the helper's state.
run postrm purge
left=$(find /etc/systemd/system /var/lib/systemd -name '*orvane*')
[ -z "$left" ] || fail "purge left: $left"
echo "maintainer scripts: install, upgrade, remove and purge keep the timers as they should"

#!/usr/bin/env bash
# The Debian package as a sysop gets it: built by make deb, checked by lintian, its
# maintainer scripts run for install, upgrade, remove and purge against a fake systemctl,
# installed on this machine, its programs and manual page found where they belong, its
# units verified by systemd, and removed again without a trace.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

make deb
deb=$(ls build-deb/orvane_*.deb | grep -v dbgsym)
lintian --fail-on error "$deb"
tools/maintainer_scripts_check.sh "$deb"
apt-get install -y -qq "./$deb"

/usr/bin/orvane --version
man -w orvane
mapfile -t units < <(dpkg -L orvane | grep -E '/systemd/system/[^/]+\.(service|timer)$')
[ ${#units[@]} -eq 4 ] || { echo "expected 4 units, found: ${units[*]}" >&2; exit 1; }
# verify reports problems on its output and still exits 0 for many of them.
report=$(systemd-analyze verify "${units[@]}" 2>&1) || { echo "$report" >&2; exit 1; }
[ -z "$report" ] || { echo "$report" >&2; exit 1; }
echo "systemd-analyze verify: ${units[*]##*/} ok"

apt-get purge -y -qq orvane >/dev/null
left=()
for f in /usr/bin/orvane /usr/bin/orvsetup /usr/bin/orvmsg /etc/default/orvane "${units[@]}" \
  /usr/share/doc/orvane; do
  [ ! -e "$f" ] || left+=("$f")
done
if dpkg-query -W -f='${Status}' orvane 2>/dev/null | grep -q 'install ok installed' || [ ${#left[@]} -gt 0 ]; then
  echo "orvane not removed cleanly: ${left[*]}" >&2
  exit 1
fi
echo "package installed, run and removed cleanly"

#!/usr/bin/env bash
# The README's two commands where the build dependencies are missing, as far as one
# machine can show it: in a private mount namespace the files of the GoogleTest (then also
# the ncurses) development packages are hidden and the packages are gone from dpkg's
# status, and a copy of the tree is built there by an unprivileged user. `make demo`
# builds and runs without GoogleTest; `make test`, and `make demo` without ncurses, stop
# before building with one line naming the apt-get command. Run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${ORV_FRESH_NAMESPACE:-}" != 1 ]; then
  exec env ORV_FRESH_NAMESPACE=1 unshare --mount --propagation private "$0" "$@"
fi
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d /tmp/orv-fresh-XXXXXX)
trap 'while umount /var/lib/dpkg/status 2>/dev/null; do :; done; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/src"
tar --exclude=./.git --exclude='./build' --exclude='./build-*' -cf - . | tar -C "$work/src" -xf -
chown -R 65534:65534 "$work/src"

# The packages' files hidden (directories under an empty tmpfs, files under /dev/null)
# and their entries taken out of dpkg's status, on top of what was hidden before.
hide() {
  local pkg path
  for pkg in "$@"; do
    { dpkg-query -L "$pkg" 2>/dev/null || true; } | while read -r path; do
      case "$path" in /usr/include/* | /usr/lib/*/cmake/* | /usr/lib/*/lib* | /usr/src/*) ;; *) continue ;; esac
      if [ -d "$path" ] && [ ! -L "$path" ]; then
        case "$path" in /usr/include | /usr/lib/*/cmake | /usr/src) continue ;; esac
        mount -t tmpfs none "$path" 2>/dev/null || true
      elif [ -f "$path" ] || [ -L "$path" ]; then
        mount --bind /dev/null "$path" 2>/dev/null || true
      fi
    done
  done
  awk -v gone="$*" 'BEGIN { RS = ""; ORS = "\n\n"; n = split(gone, g, " "); for (i = 1; i <= n; i++) drop[g[i]] = 1 }
    { name = $0; sub(/^Package: /, "", name); sub(/\n.*/, "", name); if (!(name in drop)) print }' \
    /var/lib/dpkg/status >"$work/status.$#"
  mount --bind "$work/status.$#" /var/lib/dpkg/status
}

as_user() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i HOME="$work" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}

# One make that must stop before anything is built, naming the packages.
expect_refusal() {
  local target=$1 package=$2 out
  if out=$(as_user make -C "$work/src" "$target" JOBS="$jobs" 2>&1); then
    echo "fresh machine: make $target went on without $package" >&2
    exit 1
  fi
  if [ "$(grep -c 'apt-get install' <<<"$out")" != 1 ] || ! grep -q "apt-get install.* $package" <<<"$out"; then
    echo "fresh machine: make $target did not name apt-get install $package:" >&2
    echo "$out" >&2
    exit 1
  fi
  echo "fresh machine: make $target without $package: $(grep 'apt-get install' <<<"$out")"
}

hide libgtest-dev libgmock-dev googletest
expect_refusal test libgtest-dev
[ ! -e "$work/src/build" ] || { echo "fresh machine: make test built before refusing" >&2; exit 1; }
if ! out=$(as_user make -C "$work/src" demo JOBS="$jobs" 2>&1); then
  echo "$out" >&2
  echo "fresh machine: make demo failed without GoogleTest" >&2
  exit 1
fi
grep -q 'Process Completed!' <<<"$out" || { echo "$out" >&2; echo "fresh machine: the demo run did not complete" >&2; exit 1; }
echo "fresh machine: make demo built and ran without GoogleTest"

hide libncurses-dev
expect_refusal demo libncurses-dev

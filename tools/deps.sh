#!/bin/sh
# The Debian packages that `make demo`, `make test` and CI need, one list for each, used
# by the Makefile and by .ci/run. Missing ones are installed with apt-get when this runs
# as root; otherwise one line names the apt-get command and the script fails.
# Usage: tools/deps.sh demo|test|bench|ci
set -eu
demo="build-essential cmake ninja-build libncurses-dev zip unzip"
test="$demo libgtest-dev tmux groff-base"
bench="$test strace time"
ci="$test python3 clang clang-format libclang-rt-dev debhelper lintian systemd man-db dosbox nasm binkd chromium tidy fonts-dejavu-core"
case "${1:-}" in
  demo) want=$demo ;;
  test) want=$test ;;
  bench) want=$bench ;;
  ci) want=$ci ;;
  *) echo "usage: tools/deps.sh demo|test|bench|ci" >&2; exit 2 ;;
esac
# Not a Debian system: the build says what it misses.
command -v dpkg-query >/dev/null 2>&1 || exit 0
need=""
for pkg in $want; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need="$need $pkg"
done
[ -n "$need" ] || exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $need
else
  echo "make $1 needs Debian packages that are not installed: sudo apt-get install$need" >&2
  exit 1
fi

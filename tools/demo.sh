#!/usr/bin/env bash
# Makes a sample BBS installation under BUILD/demo, runs ORVANE on it and shows what
# it did. Usage: tools/demo.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
demo=$build/demo
rm -rf "$demo"
"$build/orvmkinst" "$demo"

export ORVN_DRIVES="C=$(cd "$demo/c" && pwd)"
export ORVN='C:\BBS'
export ORVN_PAUSE=0
export PATH="$PATH"

section() { printf '\n==== %s ====\n' "$1"; }
# CP437 to UTF-8; cursor-forward moves become blanks, other ANSI sequences go.
show_cp437() {
  iconv -f CP437 -t UTF-8 "$1" |
    perl -pe 's/\x1b\[(\d*)C/" " x ($1 eq "" ? 1 : $1)/ge; s/\x1b\[[0-9;]*[A-Za-z]//g'
}

section "orvane (maintenance run)"
(cd "$demo/c/BBS" && "$build/orvane") || echo "(exit code $?)"

section "messages in Hudson board 1 (C:\\RA\\MSGBASE\\)"
"$build/orvmsg" list 'H001C:\RA\MSGBASE\' || true
report=$("$build/orvmsg" list 'H001C:\RA\MSGBASE\' 2>/dev/null | grep -i 'Maintenance report' | awk '{print $1}' | tail -1 || true)
if [ -n "$report" ]; then
  section "the maintenance report (message $report)"
  "$build/orvmsg" read 'H001C:\RA\MSGBASE\' "$report" || true
fi

section "the same sample posting into a JAM area (C:\\RA\\JAM\\AUTO)"
jam=$build/demo-jam
rm -rf "$jam"
"$build/orvmkinst" --jam "$jam" >/dev/null
(
  export ORVN_DRIVES="C=$jam/c"
  "$build/orvmsg" create 'JC:\RA\JAM\AUTO'
  (cd "$jam/c/BBS" && "$build/orvane" >/dev/null) || echo "(exit code $?)"
  "$build/orvmsg" list 'JC:\RA\JAM\AUTO' || true
)

for f in "$demo"/c/RA/TXT/*; do
  [ -f "$f" ] || continue
  section "bulletin $(basename "$f") (ANSI sequences removed)"
  show_cp437 "$f"
done

section "orvane /C -I (caller and inbound-mail bulletins)"
(cd "$demo/c/BBS" && "$build/orvane" /C -I) || echo "(exit code $?)"
for f in "$demo"/c/RA/TXT/OVCALL.* "$demo"/c/RA/TXT/FDCALL.*; do
  [ -f "$f" ] || continue
  section "bulletin $(basename "$f")"
  show_cp437 "$f"
done

if [ -d "$demo/c/BACKUP" ]; then
  section "backups in C:\\BACKUP\\"
  for z in "$demo"/c/BACKUP/*; do [ -f "$z" ] && unzip -l "$z"; done
fi

section "edit the configuration"
echo "cd $demo/c/BBS && ORVN_DRIVES='$ORVN_DRIVES' RA='C:\\RA' $build/orvsetup"

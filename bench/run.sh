#!/bin/bash
# The benchmarks, all on this machine in this run (see bench/README.md):
#   bench/run.sh [BUILD]      BUILD defaults to build; run from the checkout
# 1. a maintenance run of BUILD/orvane (ORVN_PAUSE=0) on a large installation against
#    its limit (limit_bench: every input read once in the process, then the run's own
#    writes and forced writes replayed from an strace of the run) and against
#    cat >/dev/null of the inputs, and its peak resident memory (and that of a dry run),
#    at 100,000 and 1,000,000 users;
# 2. the node log pass alone against grep -c "on-line" over the same logs;
# 3. how the run's time grows with the number of users and of log events;
# 4. messages stored per second, Hudson and JAM, against crashmail tossing the same
#    number into a JAM area;
# 5. a run's files and console against those of the BASELINE commit (default HEAD~1).
# ONLY="N ..." runs only the sections named.
# Every timed run gets a fresh copy of its installation, written to disk first, so that
# no run pays for another's writes. Times are the best of RUNS (default 3).
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-3}
# ONLY="1 5" runs only those sections.
ONLY=${ONLY:-1 2 3 4 5}
want() { [[ " $ONLY " == *" $1 "* ]]; }
BENCH=$BUILD/bench
ORVANE=$BUILD/orvane
CHECKOUT=$PWD
for prog in "$ORVANE" "$BENCH/make_large_installation" "$BENCH/node_log_pass_bench" \
  "$BENCH/hudson_store_bench" "$BENCH/jam_store_bench" "$BENCH/limit_bench"; do
  [ -x "$prog" ] || { echo "bench: $prog is missing; build first (make build)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "bench: /usr/bin/time (GNU time) is needed for the peak memory" >&2; exit 1; }
command -v strace >/dev/null || { echo "bench: strace is needed for the limit's trace (apt-get install strace)" >&2; exit 1; }
export LC_ALL=C

W=$(mktemp -d -t orv-bench.XXXXXX)
trap 'rm -rf "$W"; git -C "$CHECKOUT" worktree prune' EXIT

ns() { date +%s%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
min() { printf '%s\n' "$@" | sort -g | head -1; }

# make NAME ARGS...: an installation in $W/NAME.
make_inst() {
  local name=$1
  shift
  "$BENCH/make_large_installation" "$W/$name" "$@" >/dev/null
}

# fresh NAME: a copy of $W/NAME in $W/run, on disk; prints nothing.
fresh() {
  rm -rf "$W/run"
  cp -a "$W/$1" "$W/run"
  sync
}

# in_run DIR COMMAND...: the command in DIR/c/BBS with a run's environment for the
# installation in DIR (its clock from DIR/env, pauses off).
in_run() {
  local dir=$1
  shift
  (
    cd "$dir/c/BBS"
    export ORVN_DRIVES="C=$dir/c" ORVN='C:\BBS\' ORVN_PAUSE=0
    ORVN_CLOCK=$(sed -n 's/^ORVN_CLOCK=//p' "$dir/env")
    export ORVN_CLOCK
    "$@"
  )
}

# orvane_run: one maintenance run on $W/run; prints "SECONDS PEAK_KB".
orvane_run() {
  local t0 t1 peak
  t0=$(ns)
  in_run "$W/run" /usr/bin/time -f "%M" -o "$W/peak" "$ORVANE" >"$W/run.out" 2>"$W/run.err" || {
    echo "bench: orvane failed:" >&2
    tail -5 "$W/run.err" >&2
    exit 1
  }
  t1=$(ns)
  peak=$(tail -1 "$W/peak")
  echo "$(secs "$t0" "$t1") $peak"
}

# best_run NAME: the best of RUNS maintenance runs on fresh copies; "SECONDS PEAK_KB".
best_run() {
  local best="" peak=0 r t p
  for _ in $(seq "$RUNS"); do
    fresh "$1"
    read -r t p < <(orvane_run)
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    [ "$p" -gt "$peak" ] && peak=$p
  done
  echo "$best $peak"
}

# read_time FILE...: the best of RUNS times of cat FILE... >/dev/null.
read_time() {
  local times=() t0 t1
  for _ in $(seq "$RUNS"); do
    t0=$(ns)
    cat "$@" >/dev/null
    t1=$(ns)
    times+=("$(secs "$t0" "$t1")")
  done
  min "${times[@]}"
}

# limit_time NAME: the best of RUNS times of limit_bench on fresh copies of $W/NAME,
# replaying the trace of one maintenance run on it.
limit_time() {
  local times=()
  fresh "$1"
  in_run "$W/run" strace -f -y -s 0 -o "$W/trace" \
    -e trace=openat,write,pwrite64,lseek,fdatasync,fsync,unlink,rename "$ORVANE" >/dev/null 2>&1
  sed "s#^$W/$1/#$W/run/#" "$W/$1/inputs" >"$W/inputs.run"
  for _ in $(seq "$RUNS"); do
    fresh "$1"
    times+=("$("$BENCH/limit_bench" "$W/inputs.run" "$W/trace" "$W/run/" | awk '{ print $2 }')")
  done
  min "${times[@]}"
}

echo "== ORVANE benchmarks: $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)), $(df -T "$W" | awk 'NR==2 { print $2 }') in $W"

# pass_time NAME: the best of RUNS node log passes on fresh copies of $W/NAME.
pass_time() {
  local times=()
  for _ in $(seq "$RUNS"); do
    fresh "$1"
    times+=("$(in_run "$W/run" "$BENCH/node_log_pass_bench" "$W/run" | awk '{ print $4 }')")
  done
  min "${times[@]}"
}

# stored NAME: messages the last run on a copy of $W/NAME stored (its index grew by).
stored() {
  local idx=RA/MSGBASE/MSGIDX.BBS size=3
  if [ "$2" = jam ]; then idx=RA/JAM/LOCAL.JDX size=8; fi
  echo $((($(stat -c %s "$W/run/c/$idx") - $(stat -c %s "$W/$1/c/$idx")) / size))
}

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# --- 1. the large run ---
if want 1; then
# large_run USERS: the maintenance run on USERS users, Hudson and JAM, against the limit.
large_run() {
  local users=$1 input_bytes read_s run_s peak_kb messages lim_s jam_run_s jam_peak_kb
  local jam_messages jam_lim_s
  make_inst large --users "$users"
  make_inst large-jam --users "$users" --area jam
  mapfile -t inputs < <(sed "s#^$W/large/#$W/run/#" "$W/large/inputs")
  fresh large
  input_bytes=$(cat "${inputs[@]}" | wc -c)
  read_s=$(read_time "${inputs[@]}")
  read -r run_s peak_kb < <(best_run large)
  messages=$(stored large hudson)
  lim_s=$(limit_time large)
  read -r jam_run_s jam_peak_kb < <(best_run large-jam)
  jam_messages=$(stored large-jam jam)
  jam_lim_s=$(limit_time large-jam)
  fresh large-jam
  in_run "$W/run" /usr/bin/time -f "%M" -o "$W/peak" "$ORVANE" --dry-run >/dev/null 2>&1 || true
  dry_kb=$(tail -1 "$W/peak")
  echo
  echo "Large installation: $users users, 8 node logs of 250,000 lines with 300 events,"
  echo "a Hudson base and a JAM area of 10,000; ${#inputs[@]} input files, $input_bytes bytes"
  printf "  %-30s %8s %8s %9s\n" "" seconds "/ limit" "/ cat"
  printf "  %-30s %8s %8s %9s\n" "cat of the inputs >/dev/null" "$read_s" "" 1
  printf "  %-30s %8s %8s %9s   (the inputs read once, the Hudson run's writes)\n" \
    "limit, Hudson" "$lim_s" 1 "$(ratio "$lim_s" "$read_s")"
  printf "  %-30s %8s %8s %9s   (%s messages, each forced to disk)\n" "maintenance run, Hudson" \
    "$run_s" "$(ratio "$run_s" "$lim_s")" "$(ratio "$run_s" "$read_s")" "$messages"
  printf "  %-30s %8s %8s %9s\n" "limit, JAM" "$jam_lim_s" 1 "$(ratio "$jam_lim_s" "$read_s")"
  printf "  %-30s %8s %8s %9s   (%s messages)\n" "maintenance run, JAM" \
    "$jam_run_s" "$(ratio "$jam_run_s" "$jam_lim_s")" "$(ratio "$jam_run_s" "$read_s")" "$jam_messages"
  printf "  peak resident memory: %s MB (Hudson), %s MB (JAM), %s MB (JAM --dry-run, %s x the run)\n" \
    "$(mb "$peak_kb")" "$(mb "$jam_peak_kb")" "$(mb "$dry_kb")" "$(ratio "$dry_kb" "$jam_peak_kb")"
}
large_run 1000000
rm -rf "$W/large" "$W/large-jam" "$W/run"
large_run 100000

fi
# --- 2. the node log pass ---
if want 2; then
logs=("$W"/run/c/RA/NODE*/RA*.LOG)
lines=$(cat "${logs[@]}" | wc -l)
grep_times=()
for _ in $(seq "$RUNS"); do
  t0=$(ns)
  grep -c "on-line" "${logs[@]}" | cat >/dev/null
  t1=$(ns)
  grep_times+=("$(secs "$t0" "$t1")")
done
grep_s=$(min "${grep_times[@]}")
pass_s=$(pass_time large)
jam_pass_s=$(pass_time large-jam)
echo
echo "Node log pass alone (8 logs, $lines lines, 300 events; the first event hashes USERS.BBS)"
printf "  grep -c on-line | cat        %7s s\n" "$grep_s"
printf "  ScanNodeLogs, Hudson base    %7s s   ratio %5s\n" "$pass_s" "$(ratio "$pass_s" "$grep_s")"
printf "  ScanNodeLogs, JAM area       %7s s   ratio %5s   aim: ratio at most 1.5\n" "$jam_pass_s" "$(ratio "$jam_pass_s" "$grep_s")"
rm -rf "$W/large" "$W/large-jam" "$W/run"

fi
# --- 3. growth ---
if want 3; then
echo
echo "Growth: maintenance run seconds (JAM area, best of 2) by users and log events; 8 logs"
echo "of 250,000 lines, 10 birthdays and 10 upgrades in every installation"
printf "  %-10s %10s %10s %10s\n" users "10 events" "100" "1000"
for users in 10000 50000 100000; do
  row=()
  for events in 10 100 1000; do
    make_inst g --users "$users" --events "$events" --birthdays 10 --upgrades 10 --area jam
    read -r t _ < <(RUNS=2 best_run g)
    row+=("$t")
    rm -rf "$W/g"
  done
  printf "  %-10s %10s %10s %10s\n" "$users" "${row[@]}"
done
rm -rf "$W/run"

fi
# --- 4. message stores ---
if want 4; then
echo
echo "Messages stored per second, 1,000 messages into a base or area of 10,000"
hudson=$("$BENCH/hudson_store_bench" --count 1000)
jam=$(cd "$W" && "$BENCH/jam_store_bench" --count 1000)
printf "  Hudson, composer road        %7s messages/s   (five files forced to disk per message)\n" \
  "$(sed -n 's/.*: \([0-9]*\) messages\/s.*/\1/p' <<<"$hudson")"
printf "  JAM, composer road           %7s messages/s\n" \
  "$(sed -n 's/.*: \([0-9]*\) messages\/s.*/\1/p' <<<"$jam")"
toss=$CHECKOUT/../shared/peers/jam/bench-toss.sh
peers=${PEERS_DIR:-$CHECKOUT/build/peers}
if [ -x "$toss" ] && [ -x "$peers/crashmail/bin/crashmail" ]; then
  toss_out=$(cd "$CHECKOUT" && PEERS_DIR="$peers" "$toss" 1000 "$RUNS" 2>/dev/null | tail -1)
  printf "  crashmail toss into JAM      %7s messages/s   (%s)\n" \
    "$(awk '{ printf "%.0f", 1e6 / $8 }' <<<"$toss_out")" "$toss_out"
else
  echo "  crashmail toss: not measured, the JAM peers are not installed in $peers" \
    "(../shared/peers/jam/setup.sh build/peers)"
fi

fi
# --- 5. the same output as before ---
if want 5; then
# BASELINE (a commit, default HEAD~1; "none" skips this) is built into a worktree of its
# own, and its orvane and this build's make one maintenance run each on fresh copies of
# the same installation (Hudson and JAM): their trees and consoles must be byte-identical.
BASELINE=${BASELINE:-HEAD~1}
if [ "$BASELINE" != none ]; then
  echo
  base_rev=$(git -C "$CHECKOUT" rev-parse --short "$BASELINE")
  echo "Output against $BASELINE ($base_rev): one maintenance run each on copies of one installation"
  git -C "$CHECKOUT" worktree add --detach "$W/base-src" "$base_rev" >/dev/null 2>&1
  cmake -S "$W/base-src" -B "$W/base-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_TESTS=OFF >/dev/null
  cmake --build "$W/base-build" --target orvane >/dev/null
  for area in hudson jam; do
    # Small enough that each run ends within the second its clock starts in.
    make_inst cmp --users 20000 --events 30 --birthdays 10 --upgrades 10 --area "$area"
    # Both runs are made at the same path, which the console may name.
    for who in base this; do
      rm -rf "$W/out-$who" "$W/out"
      cp -a "$W/cmp" "$W/out"
      prog=$ORVANE
      [ "$who" = base ] && prog=$W/base-build/orvane
      in_run "$W/out" "$prog" >"$W/console-$who" 2>&1 || true
      rm -f "$W/out/env" "$W/out/inputs"
      mv "$W/out" "$W/out-$who"
    done
    # The clock runs on from ORVN_CLOCK, so the runs' times may differ by a second: a
    # difference in digits only is the clock's, anything else is not.
    mapfile -t differing < <(cd "$W/out-base" && find . -type f | while read -r f; do
      cmp -s "$f" "$W/out-this/$f" || echo "$f"; done)
    cmp -s "$W/console-base" "$W/console-this" || differing+=(console)
    clock_only=yes
    for f in "${differing[@]}"; do
      a=$W/out-base/$f b=$W/out-this/$f
      [ "$f" = console ] && a=$W/console-base b=$W/console-this
      [ "$(stat -c %s "$a")" = "$(stat -c %s "$b")" ] || { clock_only=no; break; }
      # cmp exits 1 on any difference: with pipefail only awk may decide.
      { cmp -l "$a" "$b" || true; } |
        awk '($2 < 60 || $2 > 71 || $3 < 60 || $3 > 71) { bad = 1 } END { exit bad }' ||
        { clock_only=no; break; }
    done
    if [ ${#differing[@]} -eq 0 ]; then
      printf "  %-8s files and console byte-identical\n" "$area"
    elif [ "$clock_only" = yes ]; then
      printf "  %-8s byte-identical but for clock digits in: %s\n" "$area" "${differing[*]}"
    else
      printf "  %-8s DIFFERENT: %s\n" "$area" "${differing[*]}"
    fi
    rm -rf "$W/cmp" "$W/out-base" "$W/out-this"
  done
  git -C "$CHECKOUT" worktree remove --force "$W/base-src" >/dev/null 2>&1 || true
fi
fi

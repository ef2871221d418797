#!/bin/bash
# The benchmarks, all on this machine in this run (see bench/README.md):
#   bench/run.sh [BUILD]      BUILD defaults to build; run from the checkout
# 1. a maintenance run of BUILD/orvane (ORVN_PAUSE=0) on a large installation against
#    reading its input files once (cat into wc -c), and its peak resident memory;
# 2. the node log pass alone against grep -c "on-line" over the same logs;
# 3. how the run's time grows with the number of users and of log events;
# 4. messages stored per second, Hudson and JAM, against crashmail tossing the same
#    number into a JAM area.
# Every timed run gets a fresh copy of its installation, written to disk first, so that
# no run pays for another's writes. Times are the best of RUNS (default 3).
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-3}
BENCH=$BUILD/bench
ORVANE=$BUILD/orvane
CHECKOUT=$PWD
for prog in "$ORVANE" "$BENCH/make_large_installation" "$BENCH/node_log_pass_bench" \
  "$BENCH/hudson_store_bench" "$BENCH/jam_store_bench"; do
  [ -x "$prog" ] || { echo "bench: $prog is missing; build first (make build)" >&2; exit 1; }
done
export LC_ALL=C

W=$(mktemp -d -t orv-bench.XXXXXX)
trap 'rm -rf "$W"' EXIT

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

# The run's environment for the installation in directory $1.
run_env() {
  local clock
  clock=$(sed -n 's/^ORVN_CLOCK=//p' "$1/env")
  echo "ORVN_DRIVES=C=$1/c" "ORVN=C:\\BBS\\" "ORVN_CLOCK=$clock" "ORVN_PAUSE=0"
}

# orvane_run: one maintenance run on $W/run; prints "SECONDS PEAK_KB".
orvane_run() {
  local t0 t1 peak
  t0=$(ns)
  (cd "$W/run/c/BBS" && env $(run_env "$W/run") /usr/bin/time -f "%M" -o "$W/peak" \
    "$ORVANE" >"$W/run.out" 2>"$W/run.err") || {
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

# read_time FILE...: the best of RUNS times of cat FILE... | wc -c.
read_time() {
  local times=() t0 t1
  for _ in $(seq "$RUNS"); do
    t0=$(ns)
    cat "$@" | wc -c >/dev/null
    t1=$(ns)
    times+=("$(secs "$t0" "$t1")")
  done
  min "${times[@]}"
}

echo "== ORVANE benchmarks: $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)), $(df -T "$W" | awk 'NR==2 { print $2 }') in $W"

# --- 1. the large run ---
make_inst large
mapfile -t inputs < <(sed "s#^$W/large/#$W/run/#" "$W/large/inputs")
fresh large
input_bytes=$(cat "${inputs[@]}" | wc -c)
read_s=$(read_time "${inputs[@]}")
read -r run_s peak_kb < <(best_run large)
messages=$((($(stat -c %s "$W/run/c/RA/MSGBASE/MSGIDX.BBS") - $(stat -c %s "$W/large/c/RA/MSGBASE/MSGIDX.BBS")) / 3))
echo
echo "Large installation: 100,000 users, 8 node logs of 250,000 lines, 300 events, HANGMGR.DAT of 1,000, Hudson base and JAM area of 10,000"
printf "  maintenance run          %8s s   (%s messages stored)\n" "$run_s" "$messages"
printf "  reading the inputs once  %8s s   (cat of %s files, %s bytes, into wc -c)\n" "$read_s" "${#inputs[@]}" "$input_bytes"
printf "  ratio                    %8s     (aim: at most 2)\n" "$(ratio "$run_s" "$read_s")"
printf "  peak resident memory     %8s MB  (aim: under 16)\n" "$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')"

make_inst large-jam --area jam
read -r jam_run_s _ < <(best_run large-jam)
printf "  the same run posting into the JAM area: %s s, ratio %s\n" "$jam_run_s" "$(ratio "$jam_run_s" "$read_s")"
rm -rf "$W/large-jam"

# --- 2. the node log pass ---
logs=("$W"/run/c/RA/NODE*/RA*.LOG)
grep_times=()
for _ in $(seq "$RUNS"); do
  t0=$(ns)
  grep -c "on-line" "${logs[@]}" | cat >/dev/null
  t1=$(ns)
  grep_times+=("$(secs "$t0" "$t1")")
done
grep_s=$(min "${grep_times[@]}")
pass_times=()
for _ in $(seq "$RUNS"); do
  fresh large
  pass_times+=("$(cd "$W/run/c/BBS" && env $(run_env "$W/run") "$BENCH/node_log_pass_bench" "$W/run" | awk '{ print $4 }')")
done
pass_s=$(min "${pass_times[@]}")
echo
echo "Node log pass (8 logs, $(cat "${logs[@]}" | wc -l) lines, 300 events)"
printf "  ScanNodeLogs             %8s s\n" "$pass_s"
printf "  grep -c on-line | cat    %8s s\n" "$grep_s"
printf "  ratio                    %8s     (aim: at most 1.5)\n" "$(ratio "$pass_s" "$grep_s")"
rm -rf "$W/large" "$W/run"

# --- 3. growth ---
echo
echo "Growth: maintenance run seconds by users (rows) and log events (columns); 8 logs of"
echo "250,000 lines, 10 birthdays and 10 upgrades in every installation"
printf "  %-8s %10s %10s %10s\n" users 10 100 1000
for users in 10000 50000 100000; do
  row=()
  for events in 10 100 1000; do
    make_inst g --users "$users" --events "$events" --birthdays 10 --upgrades 10
    read -r t _ < <(RUNS=1 best_run g)
    row+=("$t")
    rm -rf "$W/g"
  done
  printf "  %-8s %10s %10s %10s\n" "$users" "${row[@]}"
done
rm -rf "$W/run"

# --- 4. message stores ---
echo
echo "Messages stored per second (1,000 messages into a base or area of 10,000)"
hudson=$("$BENCH/hudson_store_bench" --count 1000)
jam=$(cd "$W" && "$BENCH/jam_store_bench" --count 1000)
printf "  Hudson (forced to disk)  %8s messages/s\n" "$(sed -n 's/.*: \([0-9]*\) messages\/s.*/\1/p' <<<"$hudson")"
printf "  JAM                      %8s messages/s\n" "$(sed -n 's/.*: \([0-9]*\) messages\/s.*/\1/p' <<<"$jam")"
toss=$CHECKOUT/../shared/peers/jam/bench-toss.sh
if [ -x "$toss" ] && [ -x "$CHECKOUT/build/peers/crashmail/bin/crashmail" ]; then
  toss_out=$(cd "$CHECKOUT" && PEERS_DIR="$CHECKOUT/build/peers" "$toss" 1000 "$RUNS" 2>/dev/null | tail -1)
  printf "  crashmail toss into JAM  %8s messages/s   (%s)\n" \
    "$(awk '{ printf "%.0f", 1e6 / $7 }' <<<"$toss_out")" "$toss_out"
else
  echo "  crashmail toss: not measured, the JAM peers are not installed (../shared/peers/jam/setup.sh build/peers)"
fi

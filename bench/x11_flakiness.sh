#!/usr/bin/env bash
# How often the X11 screen tests fail on a busy or small machine: runs every
# X11 test of a build (ctest -R x11 -j3: the ui_x11_* runs and
# ui_menukeys_x11_1366x768) N times as batches, by turns beside CPU load (one
# busy process per core, started for the batch and ended after it) and pinned
# to two cores (taskset, which holds for ctest and all it starts).
# Prints the failed tests of each failing batch, then the count of failing
# batches and of failing test runs, and how often each test failed; the
# output of failing batches is kept in a folder it names. On a shared
# machine the cores and the load are given, so that the batches take only
# cores that are the run's own: --cores LIST (for taskset, default 0,1; where
# given, the loaded batches are pinned to those cores too: a busy small
# machine) and --load N busy processes (default one per core), pinned to
# --load-cores LIST where given.
#   bash bench/x11_flakiness.sh [--cores LIST] [--load N] [--load-cores LIST] BUILD_DIR N
set -uo pipefail
pin=0,1
pin_loaded=()
load=$(nproc)
load_cores=
while [ $# -gt 0 ]; do
  case $1 in
    --cores) pin=$2; pin_loaded=(taskset -c "$2"); shift 2 ;;
    --load) load=$2; shift 2 ;;
    --load-cores) load_cores=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]] || ! [[ $load =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [--cores LIST] [--load N] [--load-cores LIST] BUILD_DIR N" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
batches=$2
# A busy process ends by itself after this many seconds, should this script
# be killed before it can end it.
load_limit=1800
logs=$(mktemp -d "${TMPDIR:-/tmp}/quorel-flakiness-XXXXXX")
log=
load_pids=()
batch_pid=
# Each background job in a process group of its own, so that a batch cut
# short ends as a whole: ctest and the runners it started.
set -m

stop_load() {
  if [ ${#load_pids[@]} -gt 0 ]; then
    kill "${load_pids[@]}" 2>/dev/null
    wait "${load_pids[@]}" 2>/dev/null
  fi
  load_pids=()
}
start_load() {
  for ((c = 0; c < load; c++)); do
    if [ -n "$load_cores" ]; then
      taskset -c "$load_cores" timeout "$load_limit" sh -c 'while :; do :; done' &
    else
      timeout "$load_limit" sh -c 'while :; do :; done' &
    fi
    load_pids+=($!)
  done
}
# run_batch COMMAND...: runs the command in the build folder, its output into
# the batch's log.
run_batch() {
  (cd "$build" && exec "$@") > "$log" 2>&1 &
  batch_pid=$!
  wait "$batch_pid"
  batch_pid=
}
# On every exit: the load and a batch cut short end, and the output folder
# goes unless it holds a failing batch's output.
end_all() {
  stop_load
  if [ -n "$batch_pid" ]; then
    kill -TERM -- "-$batch_pid" 2>/dev/null
    wait "$batch_pid" 2>/dev/null
    rm -f "$log"
  fi
  rmdir "$logs" 2>/dev/null
}
trap end_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

failing=0 failing_loaded=0 failing_pinned=0 failed_runs=0 runs=0
declare -A failures=()
for ((b = 1; b <= batches; b++)); do
  log="$logs/batch$b.log"
  if ((b % 2)); then
    how=loaded
    start_load
    run_batch "${pin_loaded[@]}" ctest -R x11 -j3 --output-on-failure
    stop_load
  else
    how=pinned
    run_batch taskset -c "$pin" ctest -R x11 -j3 --output-on-failure
  fi
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log")
  # ctest's closing list: "<number> - <test> (<how it failed>)"
  failed=$(sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) (\(.*\))$/\1 (\2)/p' "$log")
  if [ -n "$failed" ] || [ -z "$total" ]; then
    failing=$((failing + 1))
    if [ $how = loaded ]; then failing_loaded=$((failing_loaded + 1)); else failing_pinned=$((failing_pinned + 1)); fi
    echo "batch $b ($how) failed:"
  else
    echo "batch $b ($how): all $total passed"
    rm -f "$log"
  fi
  if [ -z "$total" ]; then
    echo "  ctest ran no tests: $(tail -3 "$log" | tr '\n' ' ')"
    continue
  fi
  runs=$((runs + total))
  while read -r test rest; do
    [ -n "$test" ] || continue
    echo "  $test $rest"
    failed_runs=$((failed_runs + 1))
    failures[$test]=$((${failures[$test]:-0} + 1))
  done <<< "$failed"
done

echo "$batches batches: $failing failing ($failing_loaded loaded, $failing_pinned pinned)"
echo "$failed_runs failing test runs of $runs"
for test in "${!failures[@]}"; do
  echo "  $test: failed in ${failures[$test]} of $batches batches"
done | sort
if [ "$failing" -gt 0 ]; then
  echo "output of the failing batches: $logs"
fi
[ "$failing" -eq 0 ]

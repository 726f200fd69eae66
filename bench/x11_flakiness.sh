#!/usr/bin/env bash
# How often the X11 screen tests fail on a busy or small machine: runs every
# X11 test of a build (ctest -R x11 -j3: the ui_x11_* runs and
# ui_menukeys_x11_1366x768) N times as batches, by turns beside CPU load (one
# busy process per core, started for the batch and ended after it) and pinned
# to two cores (taskset, which holds for ctest and all it starts).
# ctest counts a skipped test as passed: as the test command does, each
# batch's test binaries leave their reports in a folder of the batch
# (QUOREL_TEST_REPORTS), and a skip that tests/declared_skips.txt does not
# declare for the phase these tests run in, with the message it gave, fails
# the batch (scripts/skipped_tests.py), as does a batch that left no report.
# Prints the failed tests and undeclared skips of each failing batch, then
# the count of failing batches, of failing test runs and of undeclared
# skips, and how often each test failed; the output and reports of failing
# batches are kept in a folder it names. On a shared machine the cores and
# the load are given, so that the batches take only cores that are the run's
# own: --cores LIST (for taskset, default 0,1; where given, the loaded
# batches are pinned to those cores too: a busy small machine) and --load N
# busy processes (default one per core), pinned to --load-cores LIST where
# given.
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
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# The test command runs the X11 tests in its optimised phase.
phase=optimised-tests
# A busy process ends by itself after this many seconds, should this script
# be killed before it can end it.
load_limit=1800
logs=$(mktemp -d "${TMPDIR:-/tmp}/quorel-flakiness-XXXXXX")
log=
reports=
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
# the batch's log, its test binaries' reports into the batch's folder.
run_batch() {
  (cd "$build" && exec env -u GTEST_OUTPUT QUOREL_TEST_REPORTS="$reports" "$@") > "$log" 2>&1 &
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
    rm -rf "$log" "$reports"
  fi
  rmdir "$logs" 2>/dev/null
}
trap end_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

failing=0 failing_loaded=0 failing_pinned=0 failed_runs=0 runs=0 undeclared_skips=0
declare -A failures=()
for ((b = 1; b <= batches; b++)); do
  log="$logs/batch$b.log"
  reports="$logs/batch$b.reports"
  mkdir "$reports"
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
  # The judges' python3, as the tests choose it (tests/python3.h).
  skips=$("${QUOREL_PYTHON:-/usr/bin/python3}" "$source_dir/scripts/skipped_tests.py" \
    "$source_dir/tests/declared_skips.txt" "$phase" "$reports" 2>&1)
  skips_rc=$?
  echo "$skips" >> "$log"
  if [ -n "$failed" ] || [ -z "$total" ] || [ "$skips_rc" -ne 0 ]; then
    failing=$((failing + 1))
    if [ $how = loaded ]; then failing_loaded=$((failing_loaded + 1)); else failing_pinned=$((failing_pinned + 1)); fi
    echo "batch $b ($how) failed:"
  else
    echo "batch $b ($how): all $total passed"
    rm -rf "$log" "$reports"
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
  if [ "$skips_rc" -ne 0 ]; then
    # The skips not declared (named), unreadable reports, and why it failed.
    grep -e '^  NOT DECLARED ' -e '^  unreadable report ' -e '^skipped_tests: ' <<< "$skips" | sed 's/^ *//; s/^/  /'
    while read -r _ _ test _; do
      [ -n "$test" ] || continue
      undeclared_skips=$((undeclared_skips + 1))
      failures["$test (skipped, not declared)"]=$((${failures["$test (skipped, not declared)"]:-0} + 1))
    done <<< "$(grep '^  NOT DECLARED ' <<< "$skips")"
  fi
done

echo "$batches batches: $failing failing ($failing_loaded loaded, $failing_pinned pinned)"
echo "$failed_runs failing test runs of $runs"
echo "$undeclared_skips undeclared skips"
for test in "${!failures[@]}"; do
  echo "  $test: failed in ${failures[$test]} of $batches batches"
done | sort
if [ "$failing" -gt 0 ]; then
  echo "output of the failing batches: $logs"
fi
[ "$failing" -eq 0 ]

#!/usr/bin/env bash
# Runs a build's tests as two ctest runs side by side: those whose names match
# PATTERN, BESIDE_JOBS at a time (default JOBS), and all the others, JOBS at a
# time. For tests that mostly wait (on a virtual X server's window manager)
# beside tests that keep the cores busy. Prints the output of the matching run
# after that of the others and fails when either run fails. The matching run
# goes in a process group of its own and ends with this script, however it
# ends.
#
# ctest keeps the record of a run (the failed tests that --rerun-failed runs
# again, the log, the timings) in Testing/Temporary of the folder it runs in,
# and two runs in one folder overwrite each other's. So the matching run goes
# in a folder of its own, Testing/Beside, that only leads to the build's
# tests; once both have ended, the failures of both become the build's list
# of failed tests, numbered as ctest numbers the whole list there (a run with
# -E numbers only the tests it keeps).
#   scripts/ctest_beside.sh BUILD_DIR PATTERN JOBS [BESIDE_JOBS]
set -uo pipefail
if [ $# -ne 3 ] && [ $# -ne 4 ]; then
  echo "usage: $0 BUILD_DIR PATTERN JOBS [BESIDE_JOBS]" >&2
  exit 2
fi
cd "$1" || exit 2
pattern=$2 jobs=$3 beside_jobs=${4:-$3}
record=Testing/Temporary/LastTestsFailed.log
beside_dir=Testing/Beside
build=${PWD//\\/\\\\}
mkdir -p "$beside_dir" Testing/Temporary || exit 2
printf 'subdirs("%s")\n' "${build//\"/\\\"}" > "$beside_dir/CTestTestfile.cmake" || exit 2
rm -f "$beside_dir/Testing/Temporary/LastTestsFailed"*
log=$(mktemp "${TMPDIR:-/tmp}/quorel-ctest-beside-XXXXXX")
list=$(mktemp "${TMPDIR:-/tmp}/quorel-ctest-list-XXXXXX")
pid=
end_beside() {
  if [ -n "$pid" ]; then
    kill -TERM -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -f "$log" "$list"
}
trap end_beside EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
# The whole list with ctest's numbers, taken where the matching run's log
# is about to be written anyway (listing writes a log too).
ctest --test-dir "$beside_dir" -N > "$list" 2>&1 || exit 2
set -m
ctest --test-dir "$beside_dir" -R "$pattern" --output-on-failure -j"$beside_jobs" > "$log" 2>&1 &
pid=$!
set +m
rest=0
ctest -E "$pattern" --output-on-failure -j"$jobs" || rest=$?
beside=0
wait "$pid" || beside=$?
pid=
echo "---- the tests matching $pattern, run beside the others:"
cat "$log"
# A run that passed wrote no list: the build's list then stays as it was,
# as after a single ctest run that passes.
if [ "$rest" -ne 0 ] || [ "$beside" -ne 0 ]; then
  failed=()
  [ "$rest" -ne 0 ] && [ -f "$record" ] && failed+=("$record")
  [ "$beside" -ne 0 ] && [ -f "$beside_dir/$record" ] && failed+=("$beside_dir/$record")
  [ ${#failed[@]} -gt 0 ] && awk 'FILENAME != ARGV[ARGC - 1] { sub(/^[0-9]+:/, ""); failed[$0]; next }
       match($0, /^ *Test +#[0-9]+: /) {
         name = substr($0, RLENGTH + 1)
         if (name in failed) { n = substr($0, 1, RLENGTH - 2); sub(/.*#/, "", n); print n ":" name }
       }' "${failed[@]}" "$list" > Testing/Temporary/failed-beside.new &&
    mv Testing/Temporary/failed-beside.new "$record"
fi
[ "$rest" -eq 0 ] && [ "$beside" -eq 0 ]

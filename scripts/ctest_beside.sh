#!/usr/bin/env bash
# Runs a build's tests as two ctest runs side by side: those whose names match
# PATTERN, BESIDE_JOBS at a time (default JOBS), and all the others, JOBS at a
# time. For tests that mostly wait (on a virtual X server's window manager)
# beside tests that keep the cores busy. Prints the output of the matching run
# after that of the others and fails when either run fails. The matching run
# goes in a process group of its own and ends with this script, however it
# ends.
#   scripts/ctest_beside.sh BUILD_DIR PATTERN JOBS [BESIDE_JOBS]
set -uo pipefail
if [ $# -ne 3 ] && [ $# -ne 4 ]; then
  echo "usage: $0 BUILD_DIR PATTERN JOBS [BESIDE_JOBS]" >&2
  exit 2
fi
cd "$1" || exit 2
pattern=$2 jobs=$3 beside_jobs=${4:-$3}
log=$(mktemp "${TMPDIR:-/tmp}/quorel-ctest-beside-XXXXXX")
pid=
end_beside() {
  if [ -n "$pid" ]; then
    kill -TERM -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -f "$log"
}
trap end_beside EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
set -m
ctest -R "$pattern" --output-on-failure -j"$beside_jobs" > "$log" 2>&1 &
pid=$!
set +m
rest=0
ctest -E "$pattern" --output-on-failure -j"$jobs" || rest=$?
beside=0
wait "$pid" || beside=$?
pid=
echo "---- the tests matching $pattern, run beside the others:"
cat "$log"
[ "$rest" -eq 0 ] && [ "$beside" -eq 0 ]

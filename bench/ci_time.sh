#!/usr/bin/env bash
# How long CI takes on a small machine, measured cold: clones the committed
# project into a temporary folder and runs the test command there without
# ccache on two cores. Prints the wall and CPU time of each build and test run
# (the test command's own "phase" lines) and the whole; where the test
# command fails, its whole output is kept in a file it names.
#   bash bench/ci_time.sh [cores]   (default: 0,1)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cores=${1:-0,1}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git clone -q "$root" "$tmp/quorel"
cd "$tmp/quorel"
ncores=$(taskset -c "$cores" nproc)
start=$(date +%s)
CCACHE_DISABLE=1 QUOREL_JOBS=$ncores taskset -c "$cores" bash scripts/test.sh > "$tmp/log" 2>&1 || {
  # The whole output stays: a failing test's own output lies far above the
  # end of it.
  kept=$(mktemp "${TMPDIR:-/tmp}/quorel-ci-time-XXXXXX.log")
  cp "$tmp/log" "$kept"
  tail -50 "$tmp/log"; grep '^phase ' "$tmp/log"; echo "ci_time: the test command failed; its output is in $kept"; exit 1; }
end=$(date +%s)
grep '^phase ' "$tmp/log"
grep -E 'tests passed|tests failed' "$tmp/log" || true
echo "whole test command on $ncores core(s), cold: $((end - start)) s wall"

#!/usr/bin/env bash
# Finds the units that cannot share a unity batch (private helpers of the same
# name in two units of one target) and adds them to cmake/unity_skip.txt:
# builds the optimised tree and the sanitizer tree as the test command does,
# keeps going past failures, and repeats until both build.
#   bash scripts/unity_skip.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
list=cmake/unity_skip.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$(pwd)
refresh() {  # build dir, then cmake arguments
  local dir=$1; shift
  for _ in 1 2 3 4 5 6 7 8; do
    cmake -S . -B "$dir" -G Ninja "$@" -DQUOREL_UNITY=ON >/dev/null
    if ninja -C "$dir" -j"$jobs" -k 0 >"$tmp/log" 2>&1; then return 0; fi
    # Every unit of ours named in an error, or where a template failed, stays out.
    local found
    found=$(grep -E 'error:|required from here' "$tmp/log" | grep -oE "^$root/[^:]+\.cpp" | sed "s#^$root/##" | sort -u)
    if [ -z "$found" ] || ! comm -13 <(grep -v '^#' "$list" | sort -u) <(echo "$found") | grep -q .; then
      grep -m 20 -E 'error' "$tmp/log"; echo "unity_skip: the build fails for another reason"; return 1
    fi
    { grep '^#' "$list"; { grep -v '^#' "$list"; echo "$found"; } | grep . | sort -u; } >"$tmp/new"
    cp "$tmp/new" "$list"
  done
  return 1
}
refresh build-unity -DCMAKE_BUILD_TYPE=Release -DQUOREL_BENCH=OFF
CXX=clang++ refresh build-unity-fuzz -DCMAKE_BUILD_TYPE=Release -DQUOREL_ENGINE_ONLY=ON -DQUOREL_FUZZ=ON
echo "unity_skip: $(grep -vc '^#' "$list") units stay out of the batches"

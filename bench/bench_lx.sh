#!/bin/sh
# The large-file translator LX, nearest neighbour, with a 10000 x 5000
# two-band vector file and an 8000 x 4000 byte source, against a plain loop
# that preads the source and each vector row once and pwrites each target row
# once (warm cache). Target: LX / plain <= 3. Median of 3 after a warm-up.
#   bench/bench_lx.sh [path/to/bench_lx]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_lx}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_lx.XXXXXX")
trap 'rm -rf "$work"' EXIT

side() { "$bin" "$1" "$work" >/dev/null; for i in 1 2 3; do "$bin" "$1" "$work" | sed -n 's/^seconds=//p'; done | sort -n | sed -n 2p; }

"$bin" --make "$work"
l=$(side --lx)
p=$(side --plain)
awk -v l="$l" -v p="$p" 'BEGIN {
  printf "LX nearest 10000x5000 from 8000x4000: LX %.3f s  plain loop %.3f s  LX/plain %.2f (target <= 3.00)\n", l, p, l / p }'

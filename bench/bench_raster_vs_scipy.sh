#!/bin/sh
# The raster filters against scipy.ndimage (float32, Debian's python3-scipy)
# on an 8000 x 8000 image with the same kernels, in one script: prints each
# operation's time on both sides and the ratio scipy / ours (at least 1 means
# ours is at least as fast; the Sobel magnitude needs at least 0.5). Then the
# 3 x 3 mean and the 33 x 33 FIR on 1, 2, 4 and all threads with the speed-up
# over one thread (targets: at least 0.7 x the threads up to 8 on the FIR, no
# slowdown on the mean). The other filters run on all threads.
#   bench/bench_raster_vs_scipy.sh [path/to/bench_raster]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_raster}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

out=$("$bin" --benchmark_color=false --benchmark_filter='Mean3x3|Fir33|Cascade|Sobel' 2>/dev/null)
ours=$(echo "$out" | sed -n 's/.*raster_seconds //p')
threads=$(echo "$out" | sed -n 's/^raster_threads //p')

scipy=$(/usr/bin/python3 - <<'PY'
import time
import numpy as np
import scipy.ndimage as nd

n = 8000 + 32  # the store array with its margin
a = (np.random.default_rng(1).random((n, n)) * 256).astype(np.float32)

def best(f, reps):
    t = []
    for _ in range(reps):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t)

k3 = np.full((3, 3), np.float32(1 / 9), np.float32)
k33 = np.fromfunction(lambda r, c: ((r + 1) * 7 + (c + 1) * 3) % 11 + 1, (33, 33)).astype(np.float32) / np.float32(6000)
k5 = np.array([1, 4, 6, 4, 1], np.float32) / np.float32(16)
mean = best(lambda: nd.correlate(a, k3, mode='constant'), 3)
fir33 = best(lambda: nd.correlate(a, k33, mode='constant'), 1)
cascade = best(lambda: nd.correlate1d(nd.correlate1d(a, k5, axis=1, mode='constant'), k5, axis=0, mode='constant'), 3)
sobel = best(lambda: np.hypot(nd.sobel(a, axis=1), nd.sobel(a, axis=0)), 3)
print("mean3x3=%.4f fir33=%.4f cascade=%.4f sobel=%.4f" % (mean, fir33, cascade, sobel))
PY
)

for op in mean3x3 fir33 cascade sobel; do
  o=$(echo "$ours" | tr ' ' '\n' | sed -n "s/^$op=//p")
  s=$(echo "$scipy" | tr ' ' '\n' | sed -n "s/^$op=//p")
  awk -v op="$op" -v o="$o" -v s="$s" 'BEGIN { printf "%-8s ours %8.3f s  scipy %8.3f s  scipy/ours %6.2f\n", op, o, s, s / o }'
done

echo "$threads" | while read -r op counts; do
  one=$(echo "$counts" | tr ' ' '\n' | sed -n 's/^1=//p')
  for c in $counts; do
    awk -v op="$op" -v c="$c" -v one="$one" -v s="$(echo "$scipy" | tr ' ' '\n' | sed -n "s/^$op=//p")" 'BEGIN {
      split(c, p, "="); printf "%-8s %3d threads %8.3f s  speed-up %5.2f  scipy/ours %6.2f\n", op, p[1], p[2], one / p[2], s / p[2] }'
  done
done

#!/bin/sh
# The statistics' two passes against numpy (Debian's python3-numpy) on an
# 8000 x 8000 float32 band, one thread each, in one script:
#   pass 1     against float64 sum + min + max      (target: ours/numpy <= 3)
#   histogram  against clip + rint + bincount + sum of squared deviations
#                                                   (target: numpy/ours >= 4)
#   bench/bench_statistics_vs_numpy.sh [path/to/bench_statistics]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_statistics}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

ours=$("$bin" --benchmark_color=false 2>/dev/null | tee /dev/stderr | sed -n 's/.*statistics_seconds //p')

numpy=$(OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 /usr/bin/python3 - <<'PY'
import time
import numpy as np

n = 8000
rng = np.random.default_rng(1)
v = (rng.random((n, n), dtype=np.float32) * 2000 - 1000).astype(np.float32)

def best(f, reps):
    t = []
    for _ in range(reps):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t)

def pass1():
    return np.sum(v, dtype=np.float64), v.min(), v.max()

mean = float(np.sum(v, dtype=np.float64)) / v.size

def histogram():
    k = np.rint(np.clip(v, -220000, 220000))
    h = np.bincount((k + 220000).astype(np.int64).ravel(), minlength=440001)
    d = np.sum((k.astype(np.float64) - mean) ** 2)
    return h, d

print("pass1=%.4f histogram=%.4f" % (best(pass1, 5), best(histogram, 3)))
PY
)

get() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
o1=$(get "$ours" pass1); s1=$(get "$numpy" pass1)
o2=$(get "$ours" histogram); s2=$(get "$numpy" histogram)
awk -v o="$o1" -v s="$s1" 'BEGIN { printf "pass 1     ours %8.3f s  numpy %8.3f s  ours/numpy %6.2f (target <= 3)\n", o, s, o / s }'
awk -v o="$o2" -v s="$s2" 'BEGIN { printf "histogram  ours %8.3f s  numpy %8.3f s  numpy/ours %6.2f (target >= 4)\n", o, s, s / o }'

#!/bin/sh
# "AirContrastLin" and "AirContrastLog" on 8000 x 8000 x 3 bands in memory
# against numpy's vectorised float32 form of the same formulas (Debian's
# python3-numpy) on arrays of the same size with their margin, in one script.
# Prints each time on both sides and ours / numpy (targets: linear at most
# 0.5, logarithmic at most 1).
#   bench/bench_air_vs_numpy.sh [path/to/bench_tints] [size]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_tints}
size=${2:-8000}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

ours=$("$bin" --air "$size")

numpy=$(/usr/bin/python3 - "$size" <<'PY'
import statistics, sys, time
import numpy as np
n = int(sys.argv[1]) + 32
f32 = np.float32
y, x = np.mgrid[0:n, 0:n].astype(f32)
H = (800 + 300 * np.sin(x / 157) * np.cos(y / 211) + 40 * np.sin((x + 2 * y) / 23)).astype(f32)
v = ((np.arange(3)[:, None, None] * 50 + x * 7 + y * 3) % 256).astype(f32)
h1, h2, f2, pg = f32(500), f32(1100), f32(0.5), f32(255)
span = f32(h2 - h1)

def lin():
    s = (H - h1) / span
    k = f32(1) + (f2 - f32(1)) * s
    return k * v + (f32(1) - k) * pg

def log():
    t = np.clip((H - h1).astype(np.float64) / np.float64(span), -150.0, 150.0)
    k = np.minimum(np.power(np.float64(f2), t), 1e6).astype(f32)
    return k * v + (f32(1) - k) * pg

def med(f):
    f()
    t = []
    for _ in range(3):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return statistics.median(t)

print("lin=%.4f log=%.4f" % (med(lin), med(log)))
PY
)

ol=$(echo "$ours" | sed -n 's/^air_lin_seconds=//p')
og=$(echo "$ours" | sed -n 's/^air_log_seconds=//p')
nl=$(echo "$numpy" | tr ' ' '\n' | sed -n 's/^lin=//p')
ng=$(echo "$numpy" | tr ' ' '\n' | sed -n 's/^log=//p')
awk -v o="$ol" -v s="$nl" 'BEGIN { printf "AirContrastLin ours %.3f s  numpy %.3f s  ours/numpy %.2f (target <= 0.50)\n", o, s, o / s }'
awk -v o="$og" -v s="$ng" 'BEGIN { printf "AirContrastLog ours %.3f s  numpy %.3f s  ours/numpy %.2f (target <= 1.00)\n", o, s, o / s }'

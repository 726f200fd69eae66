#!/bin/sh
# "RGB in CMYK" on 8000 x 8000 x 3 bands in memory (the procedure dimensions
# its target) against numpy's vectorised float32 form of the same formula
# (Debian's python3-numpy) on arrays of the same size with their margin, in
# one script. Prints both times and ours / numpy (target at most 0.5), and
# the bivariate scheme's time.
#   bench/bench_colour_vs_numpy.sh [path/to/bench_colour] [size]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_colour}
size=${2:-8000}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

ours=$("$bin" "$size")

numpy=$(/usr/bin/python3 - "$size" <<'PY'
import statistics, sys, time
import numpy as np
n = int(sys.argv[1]) + 32
f32 = np.float32
y, x = np.mgrid[0:n, 0:n].astype(f32)
v = ((np.arange(3)[:, None, None] * 50 + x * 7 + y * 3) % 256).astype(f32)
del x, y
W, r = f32(0), f32(255)
q, t = f32(2), f32(0.6)
g = f32(1) / (f32(1) - t); h = f32(1) - g

def cmyk():
    nt = np.clip((v - W) / r, f32(0), f32(1))
    K = np.clip(g * (nt[1] * nt[0] * nt[2]) + h, f32(0), f32(1))
    f = (q - K) / q
    out = np.empty((4, n, n), dtype=f32)
    out[:3] = r * (f * nt) + W
    out[3] = r * K + W
    return out

def med(fn):
    fn()
    ts = []
    for _ in range(3):
        s = time.perf_counter(); fn(); ts.append(time.perf_counter() - s)
    return statistics.median(ts)

print("cmyk=%.4f" % med(cmyk))
PY
)

oc=$(echo "$ours" | sed -n 's/^cmyk_seconds=//p')
os=$(echo "$ours" | sed -n 's/^scheme_seconds=//p')
nc=$(echo "$numpy" | sed -n 's/^cmyk=//p')
awk -v o="$oc" -v s="$nc" 'BEGIN { printf "RGB in CMYK ours %.3f s  numpy %.3f s  ours/numpy %.2f (target <= 0.50)\n", o, s, o / s }'
echo "XY in RGB (scheme) ours ${os} s"

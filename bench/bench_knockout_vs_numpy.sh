#!/bin/sh
# The colour knock-out (width 19, hardness 0, 4000 x 4000 RGB pair) against
# the same chain in scipy / numpy (float32, Debian's python3-scipy) in one
# script: binarise, four maximum_filter passes with the line footprints, two
# uniform_filter1d passes of 33, the pixel formula. Prints both times and the
# ratio peer / ours (target: at least 1). One thread on our side.
#   bench/bench_knockout_vs_numpy.sh [path/to/bench_knockout]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_knockout}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

ours=$(QUOREL_THREADS=1 "$bin" --benchmark_color=false 2>/dev/null | sed -n 's/.*knockout_seconds //p')

peer=$(/usr/bin/python3 - <<'PY'
import time
import numpy as np
import scipy.ndimage as nd

rng = np.random.default_rng(1)
n = 4032
a = (rng.random((3, n, n), dtype=np.float32) * np.float32(256))
b = np.where(rng.random((3, n, n), dtype=np.float32) > np.float32(250 / 256), np.float32(200), np.float32(0))
k = np.float32(0.5)

def chain():
    m = np.where((b > 0.5).any(axis=0), np.float32(255), np.float32(0))
    d = m
    for fp in (np.ones((1, 15), bool), np.ones((15, 1), bool), np.eye(13, dtype=bool), np.fliplr(np.eye(13, dtype=bool))):
        d = nd.maximum_filter(d, footprint=fp, mode='constant')
    s = nd.uniform_filter1d(d, 33, axis=0, mode='constant')
    s = nd.uniform_filter1d(s, 33, axis=1, mode='constant')
    mask = m > 0
    f = (255.0 - s.astype(np.float64) * k) / 255.0
    out = np.empty_like(a)
    for band in range(3):
        out[band] = np.where(mask, b[band], (f * a[band]).astype(np.float32))
    return out

t = []
for _ in range(2):
    s0 = time.perf_counter(); chain(); t.append(time.perf_counter() - s0)
print("%.4f" % min(t))
PY
)

awk -v o="$ours" -v s="$peer" 'BEGIN { printf "knockout ours %8.3f s  peer %8.3f s  peer/ours %6.2f\n", o, s, s / o }'

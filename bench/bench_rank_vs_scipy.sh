#!/bin/sh
# The rank, count and thread filters against scipy.ndimage / numpy (float32,
# Debian's python3-scipy) on the same sizes and windows, in one script: prints
# each operation's time on both sides and the ratio peer / ours (at least 1:
# ours is at least as fast). Targets: median 9x9 >= 1, median 33x33 >= 2,
# maximum 33x33 >= 0.5, count, erosion iteration and thread filter >= 3; the
# medians 3x3 and 7x7 on 4000 x 4000 are recorded, dust and anti-aliasing
# have no peer. One thread on our side.
#   bench/bench_rank_vs_scipy.sh [path/to/bench_rank]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_rank}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

ours=$(QUOREL_THREADS=1 "$bin" --benchmark_color=false 2>/dev/null | sed -n 's/.*rank_seconds //p')

peer=$(/usr/bin/python3 - <<'PY'
import time
import numpy as np
import scipy.ndimage as nd

def best(f, reps):
    t = []
    for _ in range(reps):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t)

rng = np.random.default_rng(1)
a1 = rng.random((1032, 1032), dtype=np.float32)
a4 = rng.random((4032, 4032), dtype=np.float32)
ny = nx = 4032
y, x = np.mgrid[0:ny, 0:nx]
E = np.float32(-9999)
thr = np.where((x % 37 == 0) | ((x + y) % 53 == 0), np.float32(1), E).astype(np.float32)
flat = (((x // 40) + (y // 30) + (x + 2 * y) // 90) % 3).astype(np.float32)
del x, y

def count8(S):
    T = np.zeros_like(S)
    c = S[1:-1, 1:-1]
    sh = lambda dy, dx: S[1 + dy:ny - 1 + dy, 1 + dx:nx - 1 + dx]
    T[1:-1, 1:-1] = sum((sh(dy, dx) == c).astype(np.float32)
                        for dy, dx in [(0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1)])
    return T

def thread(S):
    T = np.zeros_like(S)
    c = S[1:-1, 1:-1]
    nbs = [S[1:-1, :-2], S[2:, 1:-1], S[1:-1, 2:], S[:-2, 1:-1]]
    eq = sum((n == c).astype(np.int8) for n in nbs)
    em = sum((n == E).astype(np.int8) for n in nbs)
    T[1:-1, 1:-1] = np.where((eq == 2) & (em == 2), c, E)
    return T

N, NE, EA, SE, S_, SW, W, NW = (0, 1), (1, 1), (1, 0), (1, -1), (0, -1), (-1, -1), (-1, 0), (-1, 1)
P = [(NW, W, SW, NE, EA, SE), (S_, SE, EA, W, NW, N), (NW, N, NE, SW, S_, SE), (SW, W, S_, N, EA, NE),
     (NE, EA, SE, NW, W, SW), (NW, W, N, S_, SE, EA), (SW, S_, SE, NW, N, NE), (N, EA, NE, S_, SW, W)]
sh = lambda a, o: a[1 + o[1]:ny - 1 + o[1], 1 + o[0]:nx - 1 + o[0]]

def iteration(T, Wk):
    for k in range(8):
        a, b = (T, Wk) if k % 2 == 0 else (Wk, T)
        f = [sh(a, o) != E for o in P[k][:3]]
        e = [sh(a, o) == E for o in P[k][3:]]
        hit = f[0] & f[1] & f[2] & e[0] & e[1] & e[2]
        c = a[1:-1, 1:-1]
        int(np.sum(hit & (c != E)))
        b[1:-1, 1:-1] = np.where(hit, E, c)
    for A, (a, b) in ((True, (T, Wk)), (False, (Wk, T))):
        fa, fb = (W, S_) if A else (N, EA)
        c = a[1:-1, 1:-1]
        hit = (c == E) & (sh(a, fa) != E) & (sh(a, fb) != E)
        for o in ((N, EA, NE, SW) if A else (S_, W, SW, NE)):
            hit &= sh(a, o) == E
        b[1:-1, 1:-1] = np.where(hit, (sh(a, fb) + sh(a, fa)) / np.float32(2), c)

T = thr.copy(); Wk = np.zeros_like(T)
r = {
    'median9': best(lambda: nd.median_filter(a1, footprint=np.ones((9, 9), bool), mode='constant'), 1),
    'median33': best(lambda: nd.median_filter(a1, footprint=np.ones((33, 33), bool), mode='constant'), 1),
    'median3': best(lambda: nd.median_filter(a4, footprint=np.ones((3, 3), bool), mode='constant'), 1),
    'median7': best(lambda: nd.median_filter(a4, footprint=np.ones((7, 7), bool), mode='constant'), 1),
    'max33': best(lambda: nd.maximum_filter(a4, size=33, mode='constant'), 2),
    'count8': best(lambda: count8(flat), 3),
    'erosion': best(lambda: iteration(T, Wk), 2),
    'thread': best(lambda: thread(thr), 3),
}
print(" ".join("%s=%.4f" % kv for kv in r.items()))
PY
)

for op in median9 median33 median3 median7 max33 count8 erosion thread dust aa2; do
  o=$(echo "$ours" | tr ' ' '\n' | sed -n "s/^$op=//p")
  s=$(echo "$peer" | tr ' ' '\n' | sed -n "s/^$op=//p")
  if [ -z "$s" ]; then
    awk -v op="$op" -v o="$o" 'BEGIN { printf "%-9s ours %8.3f s  (no peer)\n", op, o }'
  else
    awk -v op="$op" -v o="$o" -v s="$s" 'BEGIN { printf "%-9s ours %8.3f s  peer %8.3f s  peer/ours %6.2f\n", op, o, s, s / o }'
  fi
done

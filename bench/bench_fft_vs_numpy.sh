#!/bin/sh
# The Fourier transform and the rotations / mirrors against numpy (Debian's
# python3-numpy), both sides in one script, one thread each:
#   forward 2048 x 2048 against numpy.fft.fft2 (complex128),
#   forward + inverse 4096 x 4096 against fft2 + ifft2 (target: ours at least
#   1.5 times as fast),
#   8000 x 8000 modes 1, 3, 5, 7 against np.ascontiguousarray(np.rot90(a))
#   (target: at least 2 times as fast), modes 2, 4, 6 against
#   np.ascontiguousarray(np.flipud(a)) (target: within 2 times).
# Prints both times and numpy / ours (a speed-up: above 1 means ours is faster).
#   bench/bench_fft_vs_numpy.sh [path/to/bench_fft]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_fft}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 QUOREL_THREADS=1

ours=$("$bin" | sed -n 's/^fft_seconds //p')

numpy=$(/usr/bin/python3 - <<'PY'
import time
import numpy as np

def best(f, reps):
    t = []
    for _ in range(reps):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t)

rng = np.random.default_rng(1)
out = []
a = (rng.random((2048, 2048)) + 1j * rng.random((2048, 2048))).astype(np.complex128)
out.append("fwd2048=%.4f" % best(lambda: np.fft.fft2(a), 3))
a = (rng.random((4096, 4096)) + 1j * rng.random((4096, 4096))).astype(np.complex128)
out.append("fwdinv4096=%.4f" % best(lambda: np.fft.ifft2(np.fft.fft2(a)), 2))
del a
n = 8000 + 32
a = rng.random((n, n), dtype=np.float32)
rot = best(lambda: np.ascontiguousarray(np.rot90(a)), 3)
flip = best(lambda: np.ascontiguousarray(np.flipud(a)), 3)
for m in range(1, 8):
    out.append("mode%d=%.4f" % (m, rot if m % 2 else flip))
print(" ".join(out))
PY
)

for op in fwd2048 fwdinv4096 mode1 mode2 mode3 mode4 mode5 mode6 mode7; do
  o=$(echo "$ours" | tr ' ' '\n' | sed -n "s/^$op=//p")
  s=$(echo "$numpy" | tr ' ' '\n' | sed -n "s/^$op=//p")
  awk -v op="$op" -v o="$o" -v s="$s" 'BEGIN { printf "%-11s ours %8.3f s  numpy %8.3f s  numpy/ours %6.2f\n", op, o, s, s / o }'
done

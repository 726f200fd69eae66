#!/bin/sh
# The distortion engine J, type 5, on a 4000 x 4000 vector image (bench_jacobi)
# against numpy running the same formulas vectorised on the same array.
# Target: J / numpy at most 0.3.
#   bench/bench_jacobi.sh [path/to/bench_jacobi]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_jacobi}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

ours=$("$bin" | tee /dev/stderr | sed -n 's/.*jacobi_s=\([0-9.]*\).*/\1/p')

py=$(/usr/bin/python3 - <<'PY'
import time
import numpy as np
n = 4000
x = np.arange(1, n + 1, dtype=np.float64)
v1 = np.broadcast_to(((x - 2000) * 0.08).astype(np.float32), (n, n))
v2 = np.broadcast_to(((x - 2000) * 0.04).astype(np.float32)[:, None], (n, n))
pi = 3.14159265358979
R = 6371004.202957195
s = 1e8
best = 1e300
for rep in range(3):
    t = time.perf_counter()
    kx = R / s / 180 * pi
    ky = kx
    V1 = v1.astype(np.float64); V2 = v2.astype(np.float64)
    c = np.cos(V2[1:-1, 1:-1] / 180 * pi)
    d1x = (V1[1:-1, :-2] - V1[1:-1, 2:]) / 2
    d1y = (V1[:-2, 1:-1] - V1[2:, 1:-1]) / 2
    d2x = (V2[1:-1, :-2] - V2[1:-1, 2:]) / 2
    d2y = (V2[:-2, 1:-1] - V2[2:, 1:-1]) / 2
    A = d1x * kx; B = d2x * kx; C = d1y * ky; D = d2y * ky
    det = D * A - C * B
    det[det == 0] = 1e-100
    xl = D / det; yl = -(B / det); xp = -(C / det); yp = A / det
    h = np.sqrt(yp * yp + xp * xp)
    k = np.sqrt(xl * xl + yl * yl) / c
    P = np.sqrt((xp - yl / c) ** 2 + (xl / c + yp) ** 2)
    Q = np.sqrt((xp + yl / c) ** 2 + (yp - xl / c) ** 2)
    a = np.abs((Q + P) / 2); b = np.abs((P - Q) / 2)
    w = 2 * np.sqrt(b * a)
    w[w == 0] = 1e-12
    om = 2 * np.arctan((a - b) / w) * 180 / pi
    S = np.abs((yl * xp - xl * yp) / c)
    la = np.log(np.where(np.minimum(a, 1e6) > 0, np.minimum(a, 1e6), 1e-6))
    lb = np.log(np.where(np.minimum(b, 1e6) > 0, np.minimum(b, 1e6), 1e-6))
    eps = (lb * lb + la * la) * 0.5
    out = np.full((2, n + 32, n + 32), -9999, dtype=np.float32)
    out[0, 17:n + 15, 17:n + 15] = np.clip(om, -1e36, 1e36)
    out[1, 17:n + 15, 17:n + 15] = np.clip(S, -1e36, 1e36)
    best = min(best, time.perf_counter() - t)
print("%.3f" % best)
PY
)

awk -v o="$ours" -v p="$py" 'BEGIN { printf "J %.3f s  numpy %.3f s  J/numpy %.2f\n", o, p, o / p }'

#!/bin/sh
# The RT processor per point (bench_rta) against the same Lambert azimuthal
# equal-area formula in a CPython per-point loop, 10^6 points, in one run.
# Targets: RT / C++ at most 6, RT / CPython at most 0.5. One thread; each side
# the best of three rounds in process CPU time (on a shared machine the wall
# time measures the load).
#   bench/bench_rta_vs_python.sh [path/to/bench_rta]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_rta}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

ours=$(QUOREL_THREADS=1 "$bin" | tee /dev/stderr | sed -n 's/.*rta_ns=\([0-9.]*\).*/\1/p')

py=$(/usr/bin/python3 - <<'PY'
import math, time
n = 1000000
best = 1e300
for _ in range(3):
    s = 0.0
    t = time.process_time()
    for i in range(n):
        x = (i % 1000) * 0.003 - 1.5
        y = (i // 1000) * 0.003 - 1.5
        cp = math.cos(y); sp = math.sin(y); cl = math.cos(x); sl = math.sin(x)
        k = math.sqrt(2 / (1 + cp * cl)) * 6371000
        s += k * cp * sl + k * sp
    best = min(best, time.process_time() - t)
print("%.1f" % (best / n * 1e9))
PY
)

awk -v o="$ours" -v p="$py" 'BEGIN { printf "RT %.1f ns/point  CPython %.1f ns/point  RT/CPython %.2f\n", o, p, o / p }'

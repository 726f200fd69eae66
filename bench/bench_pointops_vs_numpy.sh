#!/bin/sh
# "Add", "Negativ" and "ConOperator" "+" against the equivalent numpy
# expressions (Debian's python3-numpy) on 8000 x 8000 x 3 arrays with their
# margin, in one script: prints each time on both sides and ours / numpy
# (target: at most 2).
#   bench/bench_pointops_vs_numpy.sh [path/to/bench_pointops]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_pointops}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

ours=$("$bin" --benchmark_color=false 2>/dev/null | tee /dev/stderr | sed -n 's/.*pointops_seconds //p')

numpy=$(/usr/bin/python3 - <<'PY'
import time
import numpy as np

n = 8000 + 32
rng = np.random.default_rng(1)
a = (rng.random((3, n, n)) * 256).astype(np.float32)
b = (rng.random((3, n, n)) * 256).astype(np.float32)

def best(f, reps):
    t = []
    for _ in range(reps):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t)

add = best(lambda: a + b, 5)
neg = best(lambda: np.float32(255) - a, 5)
conop = best(lambda: (a.astype(np.float64) + 0.1).astype(np.float32), 5)
print("add=%.4f negativ=%.4f conop=%.4f" % (add, neg, conop))
PY
)

for op in add negativ conop; do
  o=$(echo "$ours" | tr ' ' '\n' | sed -n "s/^$op=//p")
  s=$(echo "$numpy" | tr ' ' '\n' | sed -n "s/^$op=//p")
  awk -v op="$op" -v o="$o" -v s="$s" 'BEGIN { printf "%-8s ours %8.3f s  numpy %8.3f s  ours/numpy %6.2f\n", op, o, s, o / s }'
done

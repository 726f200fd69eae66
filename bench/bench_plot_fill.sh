#!/bin/sh
# FILL against numpy / scipy (Debian's python3-scipy) on the same task: a
# whole open 990 x 990 three-band store filled from its centre. Our side: the
# fill with the undo record closed; the peer in one script: the mask of the
# pixels that are neither border nor fill in every band, scipy.ndimage.label
# with its 4-connected default, and the fill values written into the start's
# component. Prints both times and the ratio ours / peer (target: at most 5),
# then the 8000 x 8000 overflow run's peak-memory growth (target: <= 16 MB).
# Both sides run on one thread and report the best process CPU time of
# seven runs: on a shared machine the wall time measures the load.
#   bench/bench_plot_fill.sh [path/to/bench_plot_fill]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_plot_fill}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

out=$(QUOREL_THREADS=1 OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 "$bin" --benchmark_color=false 2>/dev/null)
ours=$(echo "$out" | sed -n "s/.*fill_seconds //p")

peer=$(OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 /usr/bin/python3 - <<'PY'
import time
import numpy as np
import scipy.ndimage as nd

n = 990
zb = np.array([1, 1, 1], np.float32).reshape(3, 1, 1)
zf = np.array([5, 5, 5], np.float32).reshape(3, 1, 1)

def fill(a):
    mask = ~((a == zb).all(0) | (a == zf).all(0))
    lab, _ = nd.label(mask)
    comp = lab == lab[n // 2, n // 2]
    for b in range(3):
        a[b][comp] = zf[b, 0, 0]

t = []
for _ in range(7):
    a = np.zeros((3, n, n), np.float32)
    s = time.process_time(); fill(a); t.append(time.process_time() - s)
    assert (a == 5).all()
print("%.4f" % min(t))
PY
)
echo "FILL 990 x 990 x 3 from the centre: ours ${ours} s, numpy/scipy ${peer} s"
echo "$out" | sed -n "s/.*overflow_/8000 x 8000 overflow: /p"
/usr/bin/python3 -c "r = $ours / $peer; print('ratio ours / peer = %.2f (target <= 5)' % r)"

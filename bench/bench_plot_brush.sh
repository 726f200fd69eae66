#!/bin/sh
# A BRUSH stroke against numpy on the same task: 1000 dots of a soft round
# tip of size 50 (hardness 0, about 40,000 entries) on a three-band 8000 x
# 8000 store. The peer in one script: the same 1000 blends of 200 x 200
# windows, new = (1 - w) * old + w * value, with a float32 weight window.
# Prints both times and the ratio ours / peer (target: at most 0.2), and the
# peak-memory growth of our stroke (target: none).
#   bench/bench_plot_brush.sh [path/to/bench_plot_brush]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_plot_brush}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }

out=$(QUOREL_THREADS=1 "$bin" --benchmark_color=false 2>/dev/null)
ours=$(echo "$out" | sed -n "s/^brush_seconds //p")
entries=$(echo "$out" | sed -n "s/^brush_tip_entries //p")
growth=$(echo "$out" | sed -n "s/^brush_peak_growth_mb //p")

peer=$(/usr/bin/python3 - <<'PY'
import time
import numpy as np

a = np.full((3, 8000, 8000), 10, np.float32)
yy, xx = np.mgrid[-100:100, -100:100]
w = np.exp(-(xx * xx + yy * yy) / 800.0).astype(np.float32)
keep = (np.float32(1) - w).astype(np.float32)
z = np.float32(200)
t = []
for _ in range(3):
    s = time.perf_counter()
    for k in range(1000):
        x0, y0 = 1000 + 5 * k - 100, 1500 + 3 * k - 100
        win = a[:, y0:y0 + 200, x0:x0 + 200]
        win[...] = keep * win + w * z
    t.append(time.perf_counter() - s)
print("%.4f" % min(t))
PY
)
echo "BRUSH stroke, 1000 dots of ${entries} entries on 8000 x 8000 x 3: ours ${ours} s, numpy ${peer} s"
echo "peak memory growth during the strokes: ${growth} MB"
/usr/bin/python3 -c "r = $ours / $peer; print('ratio ours / peer = %.3f (target <= 0.2)' % r)"

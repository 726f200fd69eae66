#!/bin/sh
# Multiquadric rectification of a 2000 x 2000 Float32 image through 100
# control-point pairs, bilinear, against gdalwarp's thin-plate spline through
# the same pairs (-tps -et 0 -r bilinear, one thread) onto the same 2000 x
# 2000 grid. Prints both times and the ratio ours / gdalwarp (target <= 0.5).
#   bench/bench_hardy_vs_gdal.sh [path/to/bench_hardy]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_hardy}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ours=$(QUOREL_THREADS=1 "$bin" "$work" 2>/dev/null | sed -n 's/.*mode2=//p')

peer=$(/usr/bin/python3 - "$work" <<'PY'
import os, subprocess, sys, time
import numpy as np
from osgeo import gdal

work = sys.argv[1]
N = 2000
x = np.arange(1, N + 1, dtype=np.float64)[None, :]
y = np.arange(1, N + 1, dtype=np.float64)[:, None]
A = (0.01 * x + 0.02 * y + 10 * np.sin(x / 50.0) * np.cos(y / 70.0)).astype(np.float32)
src = os.path.join(work, "src.tif")
ds = gdal.GetDriverByName("GTiff").Create(src, N, N, 1, gdal.GDT_Float32)
# Geo x = column centre, geo y = row centre counted from the bottom.
gcps = []
for line in open(os.path.join(work, "bench_hardy_gcps.txt")):
    px, py, bx, by = map(float, line.split())
    gcps.append(gdal.GCP(bx, by, 0, px - 0.5, N - py + 0.5))
ds.SetGCPs(gcps, "")
b = ds.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(A[::-1]); ds = None
dst = os.path.join(work, "dst.tif")
s = time.perf_counter()
subprocess.run(["gdalwarp", "-q", "-overwrite", "-tps", "-et", "0", "-r", "bilinear", "-wo", "NUM_THREADS=1",
                "-te", "0.5", "0.5", str(N + 0.5), str(N + 0.5), "-ts", str(N), str(N), "-ot", "Float32",
                "-dstnodata", "-9999", src, dst], check=True)
print("%.4f" % (time.perf_counter() - s))
PY
)

awk -v o="$ours" -v p="$peer" \
  'BEGIN { printf "MQ 100 pairs, bilinear  ours %7.3f s  gdalwarp -tps %7.3f s  ours/peer %5.2f  (target <= 0.5)\n", o, p, o / p }'

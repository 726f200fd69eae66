#!/bin/sh
# The projector run, WGS84-UTM nearest neighbour, onto a 4000 x 2000 UTM grid
# of 100 m pixels (zone 32) from a geographic grid of 0.001° pixels covering
# it, against gdalwarp -et 0 -r near -wo NUM_THREADS=1 on the same grids as
# GeoTIFF. Prints both times and the ratio ours / gdalwarp (target <= 0.3).
#   bench/bench_projector_vs_gdalwarp.sh [path/to/bench_projector]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_projector}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ours=$("$bin" 2>/dev/null | sed -n 's/.*ours=//p')

peer=$(/usr/bin/python3 - "$work" <<'PY'
import os, subprocess, sys, time
import numpy as np
from osgeo import gdal

work = sys.argv[1]
X, Y = 6000, 2200
x = np.arange(1, X + 1)[None, :]
y = np.arange(Y, 0, -1)[:, None]
A = ((x * 7 + y * 13) % 251).astype(np.float32)
src = os.path.join(work, "src.tif")
ds = gdal.GetDriverByName("GTiff").Create(src, X, Y, 1, gdal.GDT_Float32)
ds.SetGeoTransform((6.0, 0.001, 0, 48.0, 0, -0.001))
ds.SetProjection("+proj=longlat +a=6378137 +b=6356752.3142 +no_defs")
b = ds.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(A); ds = None
dst = os.path.join(work, "dst.tif")
best = 1e300
for _ in range(3):
    s = time.perf_counter()
    subprocess.run(["gdalwarp", "-q", "-overwrite", "-et", "0", "-r", "near", "-wo", "NUM_THREADS=1",
                    "-t_srs", "+proj=tmerc +lon_0=9 +k=0.9996 +x_0=500000 +a=6378137 +b=6356752.3142 +no_defs",
                    "-te", "300000", "5100000", "700000", "5300000", "-ts", "4000", "2000",
                    "-ot", "Float32", "-dstnodata", "-9999", src, dst], check=True)
    best = min(best, time.perf_counter() - s)
print("%.4f" % best)
PY
)

awk -v o="$ours" -v p="$peer" \
  'BEGIN { printf "WGS84-UTM nearest 4000 x 2000  ours %7.3f s  gdalwarp %7.3f s  ours/peer %5.2f  (target <= 0.3)\n", o, p, o / p }'

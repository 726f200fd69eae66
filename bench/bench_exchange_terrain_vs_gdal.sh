#!/bin/sh
# The terrain exchange against GDAL on the same 3601 x 3601 files, in one
# script: the import of a random Float32 Arc ASCII grid written by GDAL (about
# 250 MB) against gdal_translate -of ENVI on it; the export of that store
# against gdal_translate -of AAIGrid from a Float32 GeoTIFF; the import of
# GDAL's USGS DEM of an Int16 one-degree grid against gdal_translate -of ENVI
# on it. GDAL's side: one warm-up run, then the median of 3. Prints the times
# and the ratios ours / GDAL (the targets are at most 0.5).
#   bench/bench_exchange_terrain_vs_gdal.sh [path/to/bench_exchange_terrain]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_exchange_terrain}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_exchange.XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import sys
import numpy as np
from osgeo import gdal, osr
work = sys.argv[1]
n = 3601
rng = np.random.default_rng(1)
srs = osr.SpatialReference()
srs.ImportFromEPSG(4326)
a = (rng.standard_normal((n, n)) * 1000).astype(np.float32)
ds = gdal.GetDriverByName('GTiff').Create(work + '/grid.tif', n, n, 1, gdal.GDT_Float32)
ds.SetGeoTransform((500000, 30, 0, 5400000, 0, -30))
ds.GetRasterBand(1).WriteArray(a)
ds = None
gdal.Translate(work + '/grid.agr', work + '/grid.tif', format='AAIGrid', noData=-9999)
res = 1.0 / (n - 1)
d = rng.integers(-400, 4000, (n, n)).astype(np.int16)
ds = gdal.GetDriverByName('GTiff').Create(work + '/dem.tif', n, n, 1, gdal.GDT_Int16)
ds.SetGeoTransform((8 - res / 2, res, 0, 48 + res / 2, 0, -res))
ds.SetProjection(srs.ExportToWkt())
ds.GetRasterBand(1).WriteArray(d)
ds = None
gdal.Translate(work + '/grid.dem', work + '/dem.tif', format='USGSDEM')
PY

out=$(QUOREL_EXCHANGE_DIR="$work" "$bin" --benchmark_color=false 2>"$work/bench.err") || { cat "$work/bench.err" >&2; exit 1; }
ours_imp=$(echo "$out" | sed -n 's/.*agr_import_seconds=//p')
ours_exp=$(echo "$out" | sed -n 's/.*agr_export_seconds=//p')
ours_dem=$(echo "$out" | sed -n 's/.*dem_import_seconds=//p')

gdal=$(/usr/bin/python3 - "$work" <<'PY'
import statistics, subprocess, sys, time
w = sys.argv[1]
def med(cmd):
    subprocess.run(cmd, check=True)
    t = []
    for _ in range(3):
        s = time.perf_counter(); subprocess.run(cmd, check=True); t.append(time.perf_counter() - s)
    return statistics.median(t)
print("%.4f %.4f %.4f" % (
    med(['gdal_translate', '-q', '-of', 'ENVI', w + '/grid.agr', w + '/g1.envi']),
    med(['gdal_translate', '-q', '-of', 'AAIGrid', w + '/grid.tif', w + '/g2.agr']),
    med(['gdal_translate', '-q', '-of', 'ENVI', w + '/grid.dem', w + '/g3.envi'])))
PY
)

echo "$gdal" | awk -v a="$ours_imp" -v b="$ours_exp" -v c="$ours_dem" '{
  printf "Arc grid import:  ours %.3f s  gdal_translate -of ENVI    %.3f s  ours/GDAL %.2f (target <= 0.50)\n", a, $1, a / $1
  printf "Arc grid export:  ours %.3f s  gdal_translate -of AAIGrid %.3f s  ours/GDAL %.2f (target <= 0.50)\n", b, $2, b / $2
  printf "USGS DEM import:  ours %.3f s  gdal_translate -of ENVI    %.3f s  ours/GDAL %.2f (target <= 0.50)\n", c, $3, c / $3 }'

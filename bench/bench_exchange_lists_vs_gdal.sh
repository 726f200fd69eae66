#!/bin/sh
# The XYZ list commands against GDAL on a 2000 x 2000 Float32 grid written by
# GDAL's XYZ driver (about 4,000,000 lines): the direct and the
# memory-buffered import against gdal_translate -of ENVI on that list, the
# export of the imported store against gdal_translate -of XYZ from the GeoTIFF.
# GDAL's side: one warm-up run, then the median of 3. Prints the times and
# the ratios ours / GDAL (targets: direct import <= 0.7, memory-buffered
# <= 0.5, export <= 0.5).
#   bench/bench_exchange_lists_vs_gdal.sh [path/to/bench_exchange_lists]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_exchange_lists}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_lists.XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import sys
import numpy as np
from osgeo import gdal
work = sys.argv[1]
n = 2000
rng = np.random.default_rng(1)
a = (rng.standard_normal((n, n)) * 1000).astype(np.float32)
ds = gdal.GetDriverByName('GTiff').Create(work + '/grid.tif', n, n, 1, gdal.GDT_Float32)
ds.SetGeoTransform((500000 - 15, 30, 0, 5400000 + 15, 0, -30))
ds.GetRasterBand(1).WriteArray(a)
ds = None
gdal.Translate(work + '/grid.xyz', work + '/grid.tif', format='XYZ')
PY

out=$(QUOREL_EXCHANGE_DIR="$work" "$bin" --benchmark_color=false 2>"$work/bench.err") || { cat "$work/bench.err" >&2; exit 1; }
ours_imp=$(echo "$out" | sed -n 's/.*lst_import_seconds=//p')
ours_mem=$(echo "$out" | sed -n 's/.*lst_import_mem_seconds=//p')
ours_exp=$(echo "$out" | sed -n 's/.*lst_export_seconds=//p')

gdal=$(/usr/bin/python3 - "$work" <<'PY'
import statistics, subprocess, sys, time
w = sys.argv[1]
def med(cmd):
    subprocess.run(cmd, check=True)
    t = []
    for _ in range(3):
        s = time.perf_counter(); subprocess.run(cmd, check=True); t.append(time.perf_counter() - s)
    return statistics.median(t)
print("%.4f %.4f" % (
    med(['gdal_translate', '-q', '-of', 'ENVI', w + '/grid.xyz', w + '/g1.envi']),
    med(['gdal_translate', '-q', '-of', 'XYZ', w + '/grid.tif', w + '/g2.xyz'])))
PY
)

echo "$gdal" | awk -v a="$ours_imp" -v m="$ours_mem" -v b="$ours_exp" '{
  printf "List import (direct):  ours %.3f s  gdal_translate -of ENVI %.3f s  ours/GDAL %.2f (target <= 0.70)\n", a, $1, a / $1
  printf "List import (memory):  ours %.3f s  gdal_translate -of ENVI %.3f s  ours/GDAL %.2f (target <= 0.50)\n", m, $1, m / $1
  printf "List export:           ours %.3f s  gdal_translate -of XYZ  %.3f s  ours/GDAL %.2f (target <= 0.50)\n", b, $2, b / $2 }'

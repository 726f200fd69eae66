#!/bin/sh
# The height-file imports against GDAL on the same 3601 x 3601 files: GDAL's
# SRTMHGT tile N47E008.hgt (one degree at one arc second, Int16) and a random
# Float32 GridFloat pair, each against gdal_translate -of ENVI -ot Float32 on
# it. GDAL's side: one warm-up run, then the median of 3. Prints the times
# and the ratios ours / GDAL (the targets are at most 1.0).
#   bench/bench_height_files_vs_gdal.sh [path/to/bench_height_files]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_height_files}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_height.XXXXXX")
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
res = 1.0 / (n - 1)
d = rng.integers(-400, 4000, (n, n)).astype(np.int16)
ds = gdal.GetDriverByName('MEM').Create('', n, n, 1, gdal.GDT_Int16)
ds.SetGeoTransform((8 - res / 2, res, 0, 48 + res / 2, 0, -res))
ds.SetProjection(srs.ExportToWkt())
ds.GetRasterBand(1).WriteArray(d)
gdal.Translate(work + '/N47E008.hgt', ds, format='SRTMHGT')
(rng.standard_normal((n, n)) * 1000).astype('<f4').tofile(work + '/grid.flt')
open(work + '/grid.hdr', 'w').write('ncols %d\nnrows %d\nxllcorner 500000\nyllcorner 5300000\ncellsize 30\n'
                                    'NODATA_value -9999\nbyteorder LSBFIRST\n' % (n, n))
PY

out=$(QUOREL_EXCHANGE_DIR="$work" "$bin" --benchmark_color=false 2>"$work/bench.err") || { cat "$work/bench.err" >&2; exit 1; }
ours_hgt=$(echo "$out" | sed -n 's/.*hgt_import_seconds=//p')
ours_flt=$(echo "$out" | sed -n 's/.*flt_import_seconds=//p')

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
    med(['gdal_translate', '-q', '-of', 'ENVI', '-ot', 'Float32', w + '/N47E008.hgt', w + '/h.envi']),
    med(['gdal_translate', '-q', '-of', 'ENVI', '-ot', 'Float32', w + '/grid.flt', w + '/f.envi'])))
PY
)

echo "$gdal" | awk -v a="$ours_hgt" -v b="$ours_flt" '{
  printf "HGT import:       ours %.3f s  gdal_translate -of ENVI -ot Float32 %.3f s  ours/GDAL %.2f (target <= 1.0)\n", a, $1, a / $1
  printf "GridFloat import: ours %.3f s  gdal_translate -of ENVI -ot Float32 %.3f s  ours/GDAL %.2f (target <= 1.0)\n", b, $2, b / $2 }'

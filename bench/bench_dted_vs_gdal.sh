#!/bin/sh
# The DTED and tiled imports against GDAL on the same files: a DTED level 2
# cell e008n47.dt2 (3601 x 3601) against gdal_translate -of ENVI -ot Float32
# of it, and a mosaic of 2 x 2 HGT tiles of 3601 x 3601 against gdalbuildvrt
# + gdal_translate -of ENVI -ot Float32. GDAL's side: one warm-up run, then
# the median of 3. Prints the times and the ratios ours / GDAL (the targets
# are at most 1.0).
#   bench/bench_dted_vs_gdal.sh [path/to/bench_dted]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_dted}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_dted.XXXXXX")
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
def grid(lon, lat):
    ds = gdal.GetDriverByName('MEM').Create('', n, n, 1, gdal.GDT_Int16)
    ds.SetGeoTransform((lon - res / 2, res, 0, lat + 1 + res / 2, 0, -res))
    ds.SetProjection(srs.ExportToWkt())
    ds.GetRasterBand(1).WriteArray(rng.integers(-400, 4000, (n, n)).astype(np.int16))
    return ds
gdal.Translate(work + '/e008n47.dt2', grid(8, 47), format='DTED')
for lon in (8, 9):
    for lat in (47, 48):
        gdal.Translate(work + '/N%02dE%03d.hgt' % (lat, lon), grid(lon, lat), format='SRTMHGT')
PY

out=$(QUOREL_EXCHANGE_DIR="$work" "$bin" --benchmark_color=false 2>"$work/bench.err") || { cat "$work/bench.err" >&2; exit 1; }
ours_dted=$(echo "$out" | sed -n 's/.*dted_import_seconds=//p')
ours_tiled=$(echo "$out" | sed -n 's/.*tiled_import_seconds=//p')

gdal=$(/usr/bin/python3 - "$work" <<'PY'
import glob, statistics, subprocess, sys, time
w = sys.argv[1]
def med(cmds):
    def once():
        for c in cmds: subprocess.run(c, check=True)
    once()
    t = []
    for _ in range(3):
        s = time.perf_counter(); once(); t.append(time.perf_counter() - s)
    return statistics.median(t)
tiles = sorted(glob.glob(w + '/N*.hgt'))
print("%.4f %.4f" % (
    med([['gdal_translate', '-q', '-of', 'ENVI', '-ot', 'Float32', w + '/e008n47.dt2', w + '/d.envi']]),
    med([['gdalbuildvrt', '-q', w + '/m.vrt'] + tiles,
         ['gdal_translate', '-q', '-of', 'ENVI', '-ot', 'Float32', w + '/m.vrt', w + '/m.envi']])))
PY
)

echo "$gdal" | awk -v a="$ours_dted" -v b="$ours_tiled" '{
  printf "DTED level 2 import: ours %.3f s  gdal_translate -of ENVI -ot Float32 %.3f s  ours/GDAL %.2f (target <= 1.0)\n", a, $1, a / $1
  printf "2 x 2 HGT mosaic:    ours %.3f s  gdalbuildvrt + gdal_translate %.3f s  ours/GDAL %.2f (target <= 1.0)\n", b, $2, b / $2 }'

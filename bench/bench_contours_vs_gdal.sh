#!/bin/sh
# "Höhenlinie" (E = 10, line style 1) end to end (read Fix, dispatcher with
# undo copy, write Fix) against gdal_contour -i 10 to a shapefile followed by
# gdal_rasterize -burn 255 of the same 8000 x 8000 model, in one script. Each
# side: one warm-up run, then the median of 5 (GDAL: of 3). Prints both times
# and the ratio ours / GDAL (the target is at most 0.5 on one thread; the
# figure with all threads beside it), then the time and peak memory of
# "Höhenlinien4Äq".
#   bench/bench_contours_vs_gdal.sh [path/to/bench_shading] [size]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_shading}
size=${2:-8000}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_contours.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$bin" --make-model "$work" "$size"
gdal_translate -q -of GTiff -co COMPRESS=NONE -ot Float32 "$work/model.vrt" "$work/model.tif"

one=$(QUOREL_THREADS=1 QUOREL_SHADING_DIR="$work" "$bin" --benchmark_color=false \
      --benchmark_filter='BM_ContoursEndToEnd/' 2>/dev/null | sed -n 's/^contours_seconds=//p')
all=$(QUOREL_SHADING_DIR="$work" "$bin" --benchmark_color=false --benchmark_filter='BM_ContoursEndToEnd/' 2>/dev/null |
      sed -n 's/^contours_seconds=//p')

gdal=$(/usr/bin/python3 - "$work" "$size" <<'PY'
import glob, os, statistics, subprocess, sys, time
work, size = sys.argv[1], sys.argv[2]
def run():
    shp = work + '/lines.shp'
    for f in glob.glob(work + '/lines.*') + glob.glob(work + '/burn.tif'):
        os.remove(f)
    subprocess.run(['gdal_contour', '-q', '-i', '10', work + '/model.tif', shp], check=True)
    subprocess.run(['gdal_rasterize', '-q', '-burn', '255', '-ot', 'Byte', '-tr', '1', '1',
                    '-te', '0', '0', size, size, shp, work + '/burn.tif'], check=True)
run()  # warm-up
t = []
for _ in range(3):
    s = time.perf_counter(); run(); t.append(time.perf_counter() - s)
print("%.4f" % statistics.median(t))
PY
)

awk -v o="$one" -v a="$all" -v g="$gdal" 'BEGIN {
  printf "contours end to end: ours %.3f s (one thread; %.3f s all threads)  gdal_contour + gdal_rasterize %.3f s  ours/GDAL %.2f (target <= 0.50)\n", o, a, g, o / g }'

QUOREL_SHADING_DIR="$work" "$bin" --benchmark_color=false --benchmark_filter=Contours4EndToEnd 2>/dev/null |
  sed -n 's/^contours4_seconds=/Höhenlinien4Äq end to end: /p; s/^contours4_peak_gb=/Höhenlinien4Äq peak memory (GB): /p'

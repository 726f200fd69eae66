#!/bin/sh
# "Lambert-Beleuchtung" and "Hangexposition" end to end (read Fix, dispatcher
# with undo copy, write Fix) against gdaldem hillshade -alg ZevenbergenThorne
# and gdaldem aspect on the same 8000 x 8000 model as an uncompressed Float32
# GeoTIFF, in one script. Each side: one warm-up run, then the median of 5.
# Prints both times and the ratios ours / gdaldem (targets: at most 0.75 and
# 0.50), on one thread.
#   bench/bench_lambert_vs_gdaldem.sh [build dir] [size]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
size=${2:-8000}
bin=$build/bench/bench_lambert
maker=$build/bench/bench_shading
for b in "$bin" "$maker"; do [ -x "$b" ] || { echo "bench binary not found: $b" >&2; exit 1; }; done
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_lambert.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$maker" --make-model "$work" "$size"
gdal_translate -q -of GTiff -co COMPRESS=NONE -ot Float32 "$work/model.vrt" "$work/model.tif"

out=$(QUOREL_THREADS=1 QUOREL_LAMBERT_DIR="$work" "$bin" --benchmark_color=false 2>/dev/null)
lambert=$(echo "$out" | sed -n 's/^lambert_seconds=//p')
aspect=$(echo "$out" | sed -n 's/^aspect_seconds=//p')

gdal() {
  /usr/bin/python3 - "$work" "$@" <<'PY'
import statistics, subprocess, sys, time
work = sys.argv[1]
cmd = ['gdaldem'] + sys.argv[2:] + ['-q', work + '/model.tif', work + '/gdal.tif']
subprocess.run(cmd, check=True)  # warm-up
t = []
for _ in range(5):
    s = time.perf_counter(); subprocess.run(cmd, check=True); t.append(time.perf_counter() - s)
print("%.4f" % statistics.median(t))
PY
}
hill=$(gdal hillshade -alg ZevenbergenThorne -az 315 -alt 45)
asp=$(gdal aspect)

awk -v o="$lambert" -v g="$hill" 'BEGIN {
  printf "Lambert-Beleuchtung end to end: ours %.3f s  gdaldem hillshade %.3f s  ours/gdaldem %.2f (target <= 0.75)\n", o, g, o / g }'
awk -v o="$aspect" -v g="$asp" 'BEGIN {
  printf "Hangexposition end to end: ours %.3f s  gdaldem aspect %.3f s  ours/gdaldem %.2f (target <= 0.50)\n", o, g, o / g }'

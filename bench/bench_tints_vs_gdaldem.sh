#!/bin/sh
# "Höhenschichten" end to end (read Fix, dispatcher with its undo copy, write
# Fix BYTE) against gdaldem color-relief with the same six-row colour file on
# the same 8000 x 8000 model as an uncompressed Float32 GeoTIFF, in one
# script. Each side: one warm-up run, then the median of 5. Prints both times
# and the ratio ours / gdaldem (target: at most 0.5 on one thread), ours on one
# thread (QUOREL_THREADS=1) and with all threads.
#   bench/bench_tints_vs_gdaldem.sh [path/to/bench_tints] [size]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_tints}
size=${2:-8000}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_tints.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$bin" --make-model "$work" "$size"
gdal_translate -q -of GTiff -co COMPRESS=NONE -ot Float32 "$work/model.vrt" "$work/model.tif"

one=$(QUOREL_THREADS=1 "$bin" --tints "$work" | sed -n 's/^tints_seconds=//p')
all=$("$bin" --tints "$work" | sed -n 's/^tints_seconds=//p')

gdal=$(/usr/bin/python3 - "$work" <<'PY'
import statistics, subprocess, sys, time
work = sys.argv[1]
cmd = ['gdaldem', 'color-relief', '-q', work + '/model.tif', work + '/colours.txt', work + '/gdal.tif']
subprocess.run(cmd, check=True)  # warm-up
t = []
for _ in range(5):
    s = time.perf_counter(); subprocess.run(cmd, check=True); t.append(time.perf_counter() - s)
print("%.4f" % statistics.median(t))
PY
)

awk -v o="$one" -v a="$all" -v g="$gdal" 'BEGIN {
  printf "stepped tints end to end: ours %.3f s (one thread)  %.3f s (all threads)  gdaldem color-relief %.3f s\n", o, a, g
  printf "ours/gdaldem %.2f one thread (target <= 0.50), %.2f all threads\n", o / g, a / g }'

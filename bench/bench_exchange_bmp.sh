#!/bin/sh
# BMP exchange speed and memory against gdal_translate, in one script. Each
# timed side: one warm-up run, then the median of 3.
#  1. blocked 24-bit export of an 8000 x 8000 RGB BYTE Fix file against
#     gdal_translate of the Fix file's pixels as a VRT of three raw bands to
#     BMP (target: ours/gdal <= 0.5);
#  2. blocked import of that BMP into a Fix file against gdal_translate of it
#     to ENVI (target: ours/gdal <= 0.5);
#  3. peak resident memory of the blocked export of a 20000 x 20000 RGB Fix
#     file and of the blocked import of the BMP, each alone in its process
#     (target: < 64 MB).
#   bench/bench_exchange_bmp.sh [path/to/bench_exchange_bmp] [size] [giant size]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_exchange_bmp}
size=${2:-8000}
giant=${3:-20000}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_bmp.XXXXXX")
trap 'rm -rf "$work"' EXIT

ours() { "$bin" "$@" >/dev/null; for i in 1 2 3; do "$bin" "$@" | sed -n 's/^seconds=//p'; done | sort -n | sed -n 2p; }
timed() {
  "$@" >/dev/null 2>&1
  for i in 1 2 3; do
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    echo "$s $e" | awk '{ printf "%.4f\n", $2 - $1 }'
  done | sort -n | sed -n 2p
}

"$bin" --make-fix "$work" "$size"
# The Fix file's bands follow each other, rows of $size bytes (a multiple of 32).
{
  echo "<VRTDataset rasterXSize=\"$size\" rasterYSize=\"$size\">"
  for b in 1 2 3; do
    off=$((512 + (b - 1) * size * size))
    echo "  <VRTRasterBand dataType=\"Byte\" band=\"$b\" subClass=\"VRTRawRasterBand\">"
    echo "    <SourceFilename relativetoVRT=\"1\">src.fix</SourceFilename>"
    echo "    <ImageOffset>$off</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>$size</LineOffset>"
    echo "  </VRTRasterBand>"
  done
  echo "</VRTDataset>"
} >"$work/src.vrt"
oe=$(ours --export "$work")
ge=$(timed gdal_translate -q -of BMP "$work/src.vrt" "$work/gdal.bmp")
awk -v o="$oe" -v g="$ge" 'BEGIN {
  printf "24-bit blocked export %dx%d: ours %.3f s  gdal_translate %.3f s  ours/gdal %.2f (target <= 0.50)\n", '"$size"', '"$size"', o, g, o / g }'
oi=$(ours --import "$work")
gi=$(timed gdal_translate -q -of ENVI "$work/out.bmp" "$work/gdal.envi")
awk -v o="$oi" -v g="$gi" 'BEGIN {
  printf "24-bit blocked import %dx%d: ours %.3f s  gdal_translate ENVI %.3f s  ours/gdal %.2f (target <= 0.50)\n", '"$size"', '"$size"', o, g, o / g }'

rm -f "$work"/*
"$bin" --make-fix "$work" "$giant"
peak=$("$bin" --export "$work" | sed -n 's/^peak_mb=//p')
echo "blocked export ${giant}x${giant} RGB: peak RSS ${peak} MB (target < 64)"
rm -f "$work/src.fix"
peak=$("$bin" --import "$work" | sed -n 's/^peak_mb=//p')
echo "blocked import ${giant}x${giant} 24-bit BMP: peak RSS ${peak} MB (target < 64)"

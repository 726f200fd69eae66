#!/bin/sh
# TIFF export speed and memory against the outside tools, in one script. Each
# timed side: one warm-up run, then the median of 3.
#  1. blocked 8-bit export of an 8000 x 8000 BYTE Fix file against raw2tiff on
#     the same bytes (target: ours/raw2tiff <= 3) and gdal_translate from the
#     Fix file's pixels as a VRT raw band (target: ours/gdal <= 0.5);
#  2. 16-bit export of an 8000 x 8000 SINGLE Fix file against pread of its
#     rows plus pwrite of the target's bytes (target: ratio <= 2);
#  3. blocked import of the 8000 x 8000 8-bit TIFF of step 1 into a BYTE Fix
#     file against tiffcp -c none of it (target: ours/tiffcp <= 2) and
#     gdal_translate of it to ENVI (target: ours/gdal <= 0.5);
#  4. peak resident memory of the blocked export of a 20000 x 20000 BYTE Fix
#     file and of the blocked import of that TIFF, each alone in its process
#     (target: < 64 MB).
#   bench/bench_exchange_tif.sh [path/to/bench_exchange_tif] [size] [giant size]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_exchange_tif}
size=${2:-8000}
giant=${3:-20000}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_tif.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Median of 3 after a warm-up of a command that prints seconds=.
ours() { "$bin" "$@" >/dev/null; for i in 1 2 3; do "$bin" "$@" | sed -n 's/^seconds=//p'; done | sort -n | sed -n 2p; }
timed() {
  "$@" >/dev/null 2>&1
  for i in 1 2 3; do
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    echo "$s $e" | awk '{ printf "%.4f\n", $2 - $1 }'
  done | sort -n | sed -n 2p
}

"$bin" --make-fix "$work" "$size" BYTE
cat >"$work/src.vrt" <<VRT
<VRTDataset rasterXSize="$size" rasterYSize="$size">
  <VRTRasterBand dataType="Byte" band="1" subClass="VRTRawRasterBand">
    <SourceFilename relativetoVRT="1">src.fix</SourceFilename>
    <ImageOffset>512</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>$size</LineOffset>
  </VRTRasterBand>
</VRTDataset>
VRT
o8=$(ours --export "$work" 1)
r8=$(timed raw2tiff -H 512 -w "$size" -l "$size" -d byte -c none "$work/src.fix" "$work/raw2tiff.tif")
g8=$(timed gdal_translate -q -of GTiff -co COMPRESS=NONE "$work/src.vrt" "$work/gdal.tif")
awk -v o="$o8" -v r="$r8" -v g="$g8" 'BEGIN {
  printf "8-bit blocked export %dx%d: ours %.3f s  raw2tiff %.3f s  gdal_translate %.3f s\n", '"$size"', '"$size"', o, r, g
  printf "  ours/raw2tiff %.2f (target <= 3.00)  ours/gdal_translate %.2f (target <= 0.50)\n", o / r, o / g }'

oi=$(ours --import "$work")
ti=$(timed tiffcp -c none "$work/out.tif" "$work/tiffcp.tif")
gi=$(timed gdal_translate -q -of ENVI "$work/out.tif" "$work/gdal.envi")
awk -v o="$oi" -v t="$ti" -v g="$gi" 'BEGIN {
  printf "8-bit blocked import %dx%d: ours %.3f s  tiffcp %.3f s  gdal_translate ENVI %.3f s\n", '"$size"', '"$size"', o, t, g
  printf "  ours/tiffcp %.2f (target <= 2.00)  ours/gdal_translate %.2f (target <= 0.50)\n", o / t, o / g }'

rm -f "$work"/*
"$bin" --make-fix "$work" "$size" SINGLE
o16=$(ours --export "$work" 4)
p16=$(ours --pread-pwrite "$work")
awk -v o="$o16" -v p="$p16" 'BEGIN {
  printf "16-bit export of SINGLE %dx%d: ours %.3f s  pread+pwrite %.3f s  ratio %.2f (target <= 2.00)\n", '"$size"', '"$size"', o, p, o / p }'

rm -f "$work"/*
"$bin" --make-fix "$work" "$giant" BYTE
peak=$("$bin" --export "$work" 1 | sed -n 's/^peak_mb=//p')
echo "blocked export ${giant}x${giant} BYTE: peak RSS ${peak} MB (target < 64)"
rm -f "$work/src.fix"
peak=$("$bin" --import "$work" | sed -n 's/^peak_mb=//p')
echo "blocked import ${giant}x${giant} 8-bit TIFF: peak RSS ${peak} MB (target < 64)"

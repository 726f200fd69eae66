#!/bin/sh
# Giant-image commands against GDAL and plain row loops, on N x N files
# (N = 8000 unless QUOREL_BENCH_GIANT_N says otherwise):
#  - enlarging a BYTE file by 2 against gdal_translate -outsize 2N-1 2N-1
#    -r bilinear from its VRT (target: at most 0.5);
#  - linking (Add) two SINGLE files against pread of both + pwrite of the
#    target (target: at most 2);
#  - sectoring a BYTE file into 36 with overlap 100 against pread + cast of
#    each source row and cast + pwrite of each sector row (target: at most 2);
#  - overlapping tiling of a SINGLE file into 4 x 4 with overlap 32 against
#    the row baseline on the same file, pread + copy, copy + pwrite (target:
#    at most 3).
# Then the peak RSS of each command alone on M x M files (M = 20000 unless
# QUOREL_BENCH_GIANT_M says otherwise): overlapping tiling of SINGLE (target
# below 160 MB), enlarging, linking and sectoring of BYTE (below 64 MB).
#   bench/bench_giant_ops_vs_gdal.sh [path/to/bench_giant_ops]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "${1:-$here/../build/bench/bench_giant_ops}")
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
N=${QUOREL_BENCH_GIANT_N:-8000}
M=${QUOREL_BENCH_GIANT_M:-20000}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_giant_ops.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

secs() { "$bin" "$@" | awk '{print $2}'; }
rss() { "$bin" "$@" | awk '{print $3}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

"$bin" make b.fix "$N" BYTE >/dev/null
"$bin" make s.fix "$N" SINGLE >/dev/null
cp s.fix s2.fix
R=$(( (N + 31) / 32 * 32 ))
cat > b.vrt <<VRT
<VRTDataset rasterXSize="$N" rasterYSize="$N"><VRTRasterBand dataType="Byte" band="1" subClass="VRTRawRasterBand">
<SourceFilename relativetoVRT="1">b.fix</SourceFilename><ImageOffset>$((512 + (N - 1) * R))</ImageOffset>
<PixelOffset>1</PixelOffset><LineOffset>-$R</LineOffset></VRTRasterBand></VRTDataset>
VRT
sync
t0=$(date +%s.%N)
gdal_translate -q -of ENVI -outsize $((2 * N - 1)) $((2 * N - 1)) -r bilinear b.vrt g.raw
t1=$(date +%s.%N)
gdal=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
rm -f g.raw g.hdr
enl=$(secs enlarge b.fix e.fix 2); rm -f e.fix
lnk=$(secs link s.fix s2.fix l.fix); rm -f l.fix
plnk=$(secs plainlink s.fix s2.fix pl.fix); rm -f pl.fix
sec=$(secs sector b.fix 36 100); rm -f b_\$*.fix
psec=$(secs plainsector b.fix 36 100)
til=$(secs tileov s.fix 4 4 32); rm -f s_*.fix
prow=$(secs plainrows s.fix pr.fix); rm -f pr.fix
echo "$N x $N: enlarging by 2 ${enl}s, gdal_translate bilinear ${gdal}s, ratio $(ratio "$enl" "$gdal") (target <= 0.5)"
echo "$N x $N SINGLE: linking ${lnk}s, pread + pwrite ${plnk}s, ratio $(ratio "$lnk" "$plnk") (target <= 2)"
echo "$N x $N BYTE: 36 sectors, ov 100 ${sec}s, plain row loop ${psec}s, ratio $(ratio "$sec" "$psec") (target <= 2)"
echo "$N x $N SINGLE: 4 x 4 tiles, ov 32 ${til}s, row baseline ${prow}s, ratio $(ratio "$til" "$prow") (target <= 3)"
rm -f b.fix s.fix s2.fix b.vrt

"$bin" make B.fix "$M" BYTE >/dev/null
cp B.fix B2.fix
echo "$M x $M BYTE: enlarging by 2 peak RSS $(rss enlarge B.fix E.fix 2) MB (target < 64)"; rm -f E.fix
echo "$M x $M BYTE: linking peak RSS $(rss link B.fix B2.fix L.fix) MB (target < 64)"; rm -f L.fix
echo "$M x $M BYTE: 36 sectors peak RSS $(rss sector B.fix 36 100) MB (target < 64)"; rm -f B_\$*.fix
rm -f B.fix B2.fix
"$bin" make S.fix "$M" SINGLE >/dev/null
echo "$M x $M SINGLE: 4 x 4 overlapping tiles peak RSS $(rss tileov S.fix 4 4 32) MB (target < 160)"

#!/bin/sh
# Peak resident size of a Topojob production run over an N x N SINGLE terrain
# model (N = 16000 unless QUOREL_BENCH_TOPOJOB_N says otherwise; 1 GB) in
# 8 x 8 tiles with overlap 32, contour enlargement 1 and no contour numbers:
# only one tile lives in the stores, building and export go row by row
# (target below 400 MB).
#   bench/bench_topojob_rss.sh [path/to/bench_giant_ops]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "${1:-$here/../build/bench/bench_giant_ops}")
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
N=${QUOREL_BENCH_TOPOJOB_N:-16000}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_topojob.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin" makedem dem.fix "$N" >/dev/null
# Job matrix: rows 1 init, 3 name, 5 both phases, 7 margin mode 2, 12/13 8 x 8
# tiles, 14 overlap 32, 17 no proto-enlargement, 22 no generalisation, 31 100 %,
# 37 equidistance 20, 39 width 3, 101..103 knock-out, 111 "mo", 112 255, 119 exit.
/usr/bin/python3 - <<'PY'
v = {1: 9140920, 3: 20, 5: 11, 7: 2, 12: 8, 13: 8, 14: 32, 17: 1, 22: 1, 31: 100, 37: 20, 39: 3,
     101: 2, 102: 50, 103: 50, 111: 1315, 112: 255, 119: 5240920}
with open('job.tjm', 'w') as f:
    f.write('Topojob\n120 2\n')
    for r in range(1, 121):
        f.write('%s 0\n' % v.get(r, 0))
PY
out=$("$bin" topojob job.tjm dem.fix)
set -- $out
echo "$N x $N SINGLE, 8 x 8 tiles, overlap 32: production run $2 s, code $4, peak RSS $3 MB (target < 400)"
ls -l dem_relief.tif | awk '{print "TIFF bytes:", $5}'

#!/bin/sh
# Defect-pixel restoration against gdal.FillNodata (Debian's python3-gdal) on
# the same 4000 x 4000 terrain band with 5 % scattered single voids, in one
# script: "Fehlpixelinterpolation" R = 16 and the differential restoration
# n = 33 against FillNodata(maxSearchDist=16, smoothingIterations=0). Prints
# the times and the ratio ours / peer (target: at most 3 each). One thread on
# both sides; both sides the best of three runs in process CPU time (on a
# shared machine the wall time measures the load). The peer's algorithm differs;
# it is a speed peer only.
#   bench/bench_defect_vs_gdal.sh [path/to/bench_defect]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_defect}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ours=$(QUOREL_THREADS=1 GDAL_NUM_THREADS=1 "$bin" "$tmp/band.f32" | sed -n 's/.*defect_seconds //p')

peer=$(GDAL_NUM_THREADS=1 OMP_NUM_THREADS=1 /usr/bin/python3 - "$tmp/band.f32" <<'PY'
import sys, time
import numpy as np
from osgeo import gdal
gdal.UseExceptions()
a = np.fromfile(sys.argv[1], np.float32).reshape(4000, 4000)
t = []
for _ in range(3):
    ds = gdal.GetDriverByName('MEM').Create('', 4000, 4000, 1, gdal.GDT_Float32)
    b = ds.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(a)
    s = time.process_time()
    gdal.FillNodata(b, None, maxSearchDist=16, smoothingIterations=0)
    t.append(time.process_time() - s)
print("fill=%.4f" % min(t))
PY
)

f=$(echo "$peer" | sed -n 's/^fill=//p')
for op in interp diff; do
  o=$(echo "$ours" | tr ' ' '\n' | sed -n "s/^$op=//p")
  awk -v op="$op" -v o="$o" -v s="$f" 'BEGIN { printf "%-7s ours %8.3f s  FillNodata %8.3f s  ours/peer %6.2f\n", op, o, s, o / s }'
done

#!/bin/sh
# Resampling of stores against scipy.ndimage.affine_transform (orders 0, 1, 3,
# prefilter off) and gdalwarp (-r near, bilinear, cubic; -et 0, one thread) on
# the same 8000 x 8000 Float32 image and the same 10 degree rotation about its
# centre onto an 8000 x 8000 target. One thread on every side. Prints each
# time and the ratio ours / peer. Targets: mode 3 <= 0.7 x scipy order 3; mode
# 2 <= 0.8 x scipy order 1; file to file (FIXMatRead + mode 4 + FIXMatWrite)
# <= 0.5 x gdalwarp cubic (which reads and writes its GeoTIFFs).
#   bench/bench_geometry_vs_scipy.sh [path/to/bench_geometry]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_geometry}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ours=$(QUOREL_THREADS=1 "$bin" "$work" 2>/dev/null | sed -n 's/.*geometry_seconds //p')

peer=$(OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 /usr/bin/python3 - "$work" <<'PY'
import math, os, subprocess, sys, time
import numpy as np
from scipy import ndimage
from osgeo import gdal

work = sys.argv[1]
N = 8000
x = np.arange(1, N + 1, dtype=np.float64)[None, :]
y = np.arange(1, N + 1, dtype=np.float64)[:, None]
# A[y - 1, x - 1] = v(x, y), rows counted from the bottom as in the store.
A = (0.01 * x + 0.02 * y + 10 * np.sin(x / 50.0) * np.cos(y / 70.0)).astype(np.float32)
a = 10 * 3.14159265358979 / 180; c = (1 + N) / 2.0; co = math.cos(a); si = math.sin(a)
k1 = c - co * c + si * c; k2 = c - si * c - co * c          # source = R (target - c) + c
M = np.array([[co, si], [-si, co]])                           # (row, col) of the input from (row, col) of the output
off = np.array([si + co + k2 - 1, co - si + k1 - 1])

def timed(f):
    s = time.perf_counter(); f(); return time.perf_counter() - s

r = {}
for order in (0, 1, 3):
    r["scipy%d" % order] = timed(lambda: ndimage.affine_transform(A, M, offset=off, order=order, prefilter=False,
                                                                    cval=-9999.0))
# GDAL: the source placed in target geo coordinates by the forward rotation.
f1 = c - co * c - si * c; f2 = c + si * c - co * c            # target = R^-1 (source - c) + c
gt = (co * 0.5 + si * (N + 0.5) + f1, co, -si, -si * 0.5 + co * (N + 0.5) + f2, -si, -co)
src = os.path.join(work, "src.tif")
ds = gdal.GetDriverByName("GTiff").Create(src, N, N, 1, gdal.GDT_Float32)
ds.SetGeoTransform(gt); b = ds.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(A[::-1]); ds = None
for res in ("near", "bilinear", "cubic"):
    dst = os.path.join(work, "dst.tif")
    r["gdal_" + res] = timed(lambda: subprocess.run(
        ["gdalwarp", "-q", "-overwrite", "-et", "0", "-r", res, "-wo", "NUM_THREADS=1", "-te", "0.5", "0.5",
         str(N + 0.5), str(N + 0.5), "-ts", str(N), str(N), "-ot", "Float32", "-dstnodata", "-9999", src, dst],
        check=True))
    os.remove(dst)
print(" ".join("%s=%.4f" % kv for kv in r.items()))
PY
)

get() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
line() {
  awk -v n="$1" -v o="$2" -v pn="$3" -v p="$4" -v t="$5" \
    'BEGIN { printf "%-24s ours %7.3f s  %-13s %7.3f s  ours/peer %5.2f  (target <= %s)\n", n, o, pn, p, o / p, t }'
}
line "mode 1 nearest" "$(get "$ours" mode1)" "scipy order 0" "$(get "$peer" scipy0)" "-"
line "mode 2 bilinear" "$(get "$ours" mode2)" "scipy order 1" "$(get "$peer" scipy1)" "0.8"
line "mode 3 bicubic" "$(get "$ours" mode3)" "scipy order 3" "$(get "$peer" scipy3)" "0.7"
line "mode 4 splines" "$(get "$ours" mode4)" "scipy order 3" "$(get "$peer" scipy3)" "-"
line "mode 1 nearest" "$(get "$ours" mode1)" "gdalwarp near" "$(get "$peer" gdal_near)" "-"
line "mode 2 bilinear" "$(get "$ours" mode2)" "gdalwarp bil." "$(get "$peer" gdal_bilinear)" "-"
line "file to file, mode 4" "$(get "$ours" file4)" "gdalwarp cubic" "$(get "$peer" gdal_cubic)" "0.5"

#!/bin/sh
# Terrain models from contours against their speed peers, in one script:
# the constant variant (12 rays, radius 50, mode 1) on a 2000 x 2000
# normed-contour map against gdal_fillnodata.py -md 50 -si 0 on the same map,
# and the coefficient table's generation (file write included) against
# numpy's batched inv(M) @ b over the same 10^6 systems. Prints the times and
# both ratios ours / peer (target: at most 3 each), and the linear and cubic
# times for the record. Our side runs on one thread.
#   bench/bench_dhm_vs_gdal.sh [path/to/bench_dhm]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_dhm}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ours=$(QUOREL_THREADS=1 "$bin" "$tmp/map.f32" | sed -n 's/.*dhm_seconds //p')

peer=$(/usr/bin/python3 - "$tmp" <<'PY'
import os, subprocess, sys, time
import numpy as np
from osgeo import gdal
gdal.UseExceptions()
tmp = sys.argv[1]
a = np.fromfile(os.path.join(tmp, 'map.f32'), np.float32).reshape(2000, 2000)
ds = gdal.GetDriverByName('GTiff').Create(os.path.join(tmp, 'map.tif'), 2000, 2000, 1, gdal.GDT_Float32)
b = ds.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(a[::-1]); ds = None
s = time.perf_counter()
subprocess.run(['gdal_fillnodata.py', '-q', '-md', '50', '-si', '0', os.path.join(tmp, 'map.tif'),
                os.path.join(tmp, 'out.tif')], check=True)
fill = time.perf_counter() - s
s = time.perf_counter()
g = np.arange(1, 101, dtype=np.float64)
g1, g2, g3 = np.meshgrid(g, g, g, indexing='ij')
x = np.stack([np.zeros_like(g1), g1, g1 + g2, g1 + g2 + g3], axis=-1).reshape(-1, 4)
M = np.stack([np.ones_like(x), x, x ** 2, x ** 3], axis=-1)
c = np.linalg.inv(M) @ np.array([0., 1, 2, 3])
inv = time.perf_counter() - s
print("fill=%.4f inv=%.4f" % (fill, inv))
PY
)

get() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
kon=$(get "$ours" kon); lin=$(get "$ours" lin); kub=$(get "$ours" kub); cct=$(get "$ours" cct)
fill=$(get "$peer" fill); inv=$(get "$peer" inv)
awk -v o="$kon" -v s="$fill" 'BEGIN { printf "constant  ours %8.3f s  gdal_fillnodata %8.3f s  ours/peer %6.2f\n", o, s, o / s }'
awk -v o="$cct" -v s="$inv" 'BEGIN { printf "CCT table ours %8.3f s  numpy inv(M)@b  %8.3f s  ours/peer %6.2f\n", o, s, o / s }'
echo "linear    ours $lin s; cubic via CCT ours $kub s"

#!/bin/sh
# The relief commands against the tools a user would pick instead, as a user
# waits for them, on one fractal terrain (power spectrum ~ f^-3.2, 8000 x 8000
# Float32, 200..2600 m, numpy from /usr/bin/python3):
#   "Schräglichtschummerung" and its colour form   gdaldem hillshade -az 315
#   "Kombinations-Schummerung" and its colour form gdaldem hillshade -multidirectional
#   "Böschungsschummerung"                         gdaldem slope
#   "Höhenschichten", 12 steps                     gdaldem color-relief -nearest_color_entry
#   "Höhenschichten (verlaufend)"                  gdaldem color-relief
#   mountain plate, Marvek, AirContrastLin, Lambert (no peer: time only)
#   bilinear rotation by 10 degrees                scipy.ndimage.affine_transform order 1
# Per command: "in-process" is the command through Squeeze after one warm-up
# run in the same process, stores allocated (median of 5, all threads);
# "file" one whole process (read Fix, command, write Fix); both ratios are
# against the peer's whole run (gdaldem from GeoTIFF to GeoTIFF). The file
# runs and the peer runs alternate (one warm-up each, then the median of
# RUNS, default 5); CPU is user + system time of the process, RSS its peak.
# The machine's load average is printed first and last: shared machines make
# single figures meaningless, medians of alternating runs much less so.
#   bench/bench_relief_vs_gdaldem.sh [path/to/bench_relief] [size] [commands...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_relief}
size=${2:-8000}
[ $# -ge 2 ] && shift 2 || shift $#
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_relief.XXXXXX")
trap 'rm -rf "$work"' EXIT

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$here /usr/bin/python3 - "$bin" "$work" "$size" "${RUNS:-5}" "$@" <<'PY'
import os, statistics, subprocess, sys, time
import numpy as np
from osgeo import gdal
from fractal_model import fractal_model

binary, work, n, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
only = sys.argv[5:]
print("load average at start: %.2f %.2f %.2f" % os.getloadavg(), flush=True)

h = fractal_model(n)
h.tofile(work + "/model.f32")
with open(work + "/size", "w") as f:
    f.write(str(n))
ds = gdal.GetDriverByName("GTiff").Create(work + "/model.tif", n, n, 1, gdal.GDT_Float32)
ds.SetGeoTransform((0.0, 1.0, 0.0, float(n), 0.0, -1.0))
ds.GetRasterBand(1).WriteArray(h)
ds = None
subprocess.run([binary, "--import", work], check=True)
os.remove(work + "/model.f32")

# Twelve steps of 200 m (stepped) and five tie points (gradual).
steps = [(400 + 200 * k, 10 + 20 * k, 200 - 10 * k, 20 + 20 * k) for k in range(12)]
with open(work + "/scale.csc", "w") as f:
    f.write("RGB Höhenschichten\n%d 4\n" % len(steps))
    for s in steps:
        f.write("%d %d %d %d\n" % s)
with open(work + "/nearest.txt", "w") as f:
    prev = 0
    for s in steps:  # the step's colour at its middle
        f.write("%d %d %d %d\n" % ((prev + s[0]) / 2, s[1], s[2], s[3]))
        prev = s[0]
ties = [(150, 0, 80, 0), (800, 120, 200, 60), (1400, 220, 230, 120), (2000, 200, 160, 90), (2700, 255, 255, 255)]
with open(work + "/scale_gradual.csc", "w") as f:
    f.write("RGB verlaufend\n%d 4\n" % len(ties))
    for s in ties:
        f.write("%d %d %d %d\n" % s)
with open(work + "/gradual.txt", "w") as f:
    for s in ties:
        f.write("%d %d %d %d\n" % s)

tif, out = work + "/model.tif", work + "/gdal.tif"
hill = ["gdaldem", "hillshade", "-q", "-az", "315", tif, out]
multi = ["gdaldem", "hillshade", "-q", "-multidirectional", tif, out]
commands = [
    ("oblique", "Schräglichtschummerung", hill),
    ("colour-oblique", "Farb-Schräglichtschummerung", hill),
    ("combination", "Kombinations-Schummerung", multi),
    ("colour-combination", "Farb-Kombinationsschummerung", multi),
    ("slope", "Böschungsschummerung", ["gdaldem", "slope", "-q", tif, out]),
    ("tints", "Höhenschichten, 12 steps",
     ["gdaldem", "color-relief", "-q", "-nearest_color_entry", tif, work + "/nearest.txt", out]),
    ("tints-gradual", "Höhenschichten (verlaufend)", ["gdaldem", "color-relief", "-q", tif, work + "/gradual.txt", out]),
    ("mountain-plate", "Bergplatte", None),
    ("marvek", "Marvek-Farbschummerung", None),
    ("air", "AirContrastLin", None),
    ("lambert", "Lambert-Beleuchtung", None),
]

def run(cmd):
    # Through /usr/bin/time: a child forked from this (large) interpreter
    # would report the interpreter's pages as its own peak.
    stats = work + "/time.txt"
    t0 = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", stats] + cmd, stdout=subprocess.PIPE)
    wall = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit("failed: %s" % " ".join(cmd))
    with open(stats) as f:
        u, s, m = f.read().split()[-3:]
    return wall, float(u) + float(s), float(m) / 1024.0, p.stdout.decode()

def med(v):
    return statistics.median(v)

print("%-30s %8s %8s %8s %9s %9s %9s %9s %9s" % ("command (peer)", "in-proc", "file", "peer", "inproc/p",
      "file/p", "cpu/peer", "rss MB", "peer MB"), flush=True)
for cid, label, peer in commands:
    if only and cid not in only:
        continue
    ours_cmd = [binary, "--file", work, cid]
    run(ours_cmd)
    if peer:
        run(peer)
    ow, oc, orss, pw, pc, prss = [], [], [], [], [], []
    for _ in range(runs):
        w, c, r, _ = run(ours_cmd)
        ow.append(w), oc.append(c), orss.append(r)
        if peer:
            w, c, r, _ = run(peer)
            pw.append(w), pc.append(c), prss.append(r)
    _, _, _, text = run([binary, "--inproc", work, cid])
    ip = float([l for l in text.splitlines() if l.startswith("inproc_seconds=")][0].split("=")[1])
    if peer:
        print("%-30s %8.3f %8.3f %8.3f %9.3f %9.3f %9.2f %9.0f %9.0f" % (label, ip, med(ow), med(pw), ip / med(pw),
              med(ow) / med(pw), med(oc) / med(pc), max(orss), max(prss)), flush=True)
    else:
        print("%-30s %8.3f %8.3f %8s %9s %9s %9s %9.0f %9s" % (label, ip, med(ow), "-", "-", "-", "-", max(orss), "-"),
              flush=True)

if not only or "rotation" in only:
    _, _, _, text = run([binary, "--rotate", work])
    ours = float([l for l in text.splitlines() if l.startswith("inproc_seconds=")][0].split("=")[1])
    from scipy import ndimage
    img = np.asarray(h, dtype=np.float32)
    a = np.deg2rad(10.0)
    c = (n - 1) / 2.0
    m = np.array([[np.cos(a), -np.sin(a)], [np.sin(a), np.cos(a)]])
    off = np.array([c, c]) - m @ np.array([c, c])
    t = []
    for k in range(runs + 1):
        s = time.perf_counter()
        ndimage.affine_transform(img, m, offset=off, order=1, output=np.float32, mode="constant", cval=-9999.0)
        if k:
            t.append(time.perf_counter() - s)
    print("%-30s %8.3f %8s %8.3f %9.3f   (scipy affine_transform order 1, one thread, in process)" %
          ("bilinear rotation 10 degrees", ours, "-", med(t), ours / med(t)), flush=True)
print("load average at end: %.2f %.2f %.2f" % os.getloadavg())
PY

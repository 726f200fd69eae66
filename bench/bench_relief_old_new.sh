#!/bin/sh
# The relief commands of two builds against each other, in process: the
# command through Squeeze (undo copy and all) after one warm-up run, stores
# allocated, median of 5 (bench_relief --inproc). The two builds' runs
# alternate, RUNS times each (default 5), so that both see the same load of a
# shared machine; printed are the medians of both and new / old.
# The model is the fractal terrain of bench_relief_vs_gdaldem.sh. An older
# tree without bench_relief gets this tree's bench/bench_relief.cpp copied
# into its bench/ (a worktree of that commit, not committed there); the new
# binary writes the model both read.
#   bench/bench_relief_old_new.sh <old bench_relief> <new bench_relief> [size] [commands...]
# Commands default to the mountain plate and the four aerial perspective ones.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 <old bench_relief> <new bench_relief> [size] [commands...]" >&2; exit 2; }
old=$1 new=$2
size=${3:-8000}
[ $# -ge 3 ] && shift 3 || shift $#
for b in "$old" "$new"; do [ -x "$b" ] || { echo "bench binary not found: $b" >&2; exit 1; }; done
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_relief_old_new.XXXXXX")
trap 'rm -rf "$work"' EXIT

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$(cd "$(dirname "$0")" && pwd) /usr/bin/python3 - "$old" "$new" "$work" "$size" "${RUNS:-5}" "$@" <<'PY'
import os, statistics, subprocess, sys
from fractal_model import fractal_model

old, new, work, n, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
commands = sys.argv[6:] or ["mountain-plate", "air", "air-log", "air-luminance", "air-colour"]
print("load average at start: %.2f %.2f %.2f" % os.getloadavg(), flush=True)

fractal_model(n).tofile(work + "/model.f32")
with open(work + "/size", "w") as f:
    f.write(str(n))
subprocess.run([new, "--import", work], check=True)
os.remove(work + "/model.f32")

def inproc(binary, cid):
    text = subprocess.run([binary, "--inproc", work, cid], check=True, stdout=subprocess.PIPE).stdout.decode()
    return float([l for l in text.splitlines() if l.startswith("inproc_seconds=")][0].split("=")[1])

print("%-16s %8s %8s %9s" % ("command", "old s", "new s", "new/old"), flush=True)
for cid in commands:
    o, w = [], []
    for _ in range(runs):
        o.append(inproc(old, cid))
        w.append(inproc(new, cid))
    mo, mw = statistics.median(o), statistics.median(w)
    print("%-16s %8.3f %8.3f %9.3f" % (cid, mo, mw, mw / mo), flush=True)
print("load average at end: %.2f %.2f %.2f" % os.getloadavg())
PY

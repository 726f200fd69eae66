#!/bin/sh
# "Schräglichtschummerung" end to end (read Fix, dispatcher with undo copy,
# write Fix) against gdaldem hillshade on the same 8000 x 8000 model as an
# uncompressed Float32 GeoTIFF, in one script. Each side: one warm-up run, then
# the median of 5. Prints both times and the ratio ours / gdaldem (the target
# is at most 0.5), the oblique shading again on 1, 2, 4 and all threads
# (QUOREL_THREADS) with the speed-up over one thread, then the time and peak
# memory of "Farb-Kombination".
#   bench/bench_shading_vs_gdaldem.sh [path/to/bench_shading] [size]
set -eu
seen=
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_shading}
size=${2:-8000}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_shading.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$bin" --make-model "$work" "$size"
gdal_translate -q -of GTiff -co COMPRESS=NONE -ot Float32 "$work/model.vrt" "$work/model.tif"

ours=$(QUOREL_SHADING_DIR="$work" "$bin" --benchmark_color=false --benchmark_filter=ObliqueEndToEnd 2>/dev/null |
       sed -n 's/^oblique_seconds=//p')

gdal=$(/usr/bin/python3 - "$work" <<'PY'
import statistics, subprocess, sys, time
work = sys.argv[1]
cmd = ['gdaldem', 'hillshade', '-q', work + '/model.tif', work + '/gdal.tif']
subprocess.run(cmd, check=True)  # warm-up
t = []
for _ in range(5):
    s = time.perf_counter(); subprocess.run(cmd, check=True); t.append(time.perf_counter() - s)
print("%.4f" % statistics.median(t))
PY
)

awk -v o="$ours" -v g="$gdal" 'BEGIN {
  printf "oblique shading end to end: ours %.3f s  gdaldem hillshade %.3f s  ours/gdaldem %.2f (target <= 0.50)\n", o, g, o / g }'

all=$(nproc)
one=
for n in 1 2 4 "$all"; do
  [ "$n" -le "$all" ] || continue
  case " $seen " in *" $n "*) continue ;; esac
  seen="${seen:-} $n"
  t=$(QUOREL_THREADS=$n QUOREL_SHADING_DIR="$work" "$bin" --benchmark_color=false --benchmark_filter=ObliqueEndToEnd 2>/dev/null |
      sed -n 's/^oblique_seconds=//p')
  one=${one:-$t}
  awk -v n="$n" -v t="$t" -v one="$one" -v g="$gdal" 'BEGIN {
    printf "oblique shading %3d threads %8.3f s  speed-up %5.2f  ours/gdaldem %.2f\n", n, t, one / t, t / g }'
done

QUOREL_SHADING_DIR="$work" "$bin" --benchmark_color=false --benchmark_filter=ColourCombiEndToEnd 2>/dev/null |
  sed -n 's/^colour_combi_seconds=/Farb-Kombination end to end: /p; s/^colour_combi_peak_gb=/Farb-Kombination peak memory (GB): /p'

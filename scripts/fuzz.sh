#!/usr/bin/env bash
# Builds the fuzz targets in the clang tree build-fuzz (the same tree in which
# scripts/test.sh runs the engine tests under the sanitizers) and runs every
# target for the given number of seconds (default 60), JOBS at once (default:
# as many as there are cores, at most four, each may take 2.5 GiB).
# Every fuzz/fuzz_*.cpp must be a listed target, and every target starts from
# seeds: those the program's own writers make (quorel_fuzz_seeds) and those
# GDAL, libtiff and ImageMagick write when installed (fuzz/foreign_seeds.py).
# A target without a seed is a failure.
# Prints seeds, runs, coverage, the slowest unit (whole seconds) and findings
# per target; exits non-zero when any target found something. Corpora grow in
# build-fuzz/fuzz/corpus/<target>, findings land in
# build-fuzz/fuzz/findings/<target>/. Each target runs with a temporary folder
# of its own (TMPDIR=build-fuzz/fuzz/tmp/<target>), emptied before and removed
# after its run, so a run that was ended hard leaves nothing behind.
# Naming targets after the seconds runs only those.
#   scripts/fuzz.sh [seconds [target...]]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
shift || true
JOBS=${JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/quorel-ccache}
# The tree's precompiled standard headers: ccache caches their users only when told to.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
B=build-fuzz

if [ ! -f "$B/build.ninja" ] || ! grep -q '^QUOREL_FUZZ:BOOL=ON' "$B/CMakeCache.txt"; then
  CXX=clang++ cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQUOREL_ENGINE_ONLY=ON -DQUOREL_FUZZ=ON >/dev/null
fi
cmake --build "$B" -j"$JOBS" --target quorel_fuzz

F="$PWD/$B/fuzz"  # absolute: a target may change its working folder
targets=()
while read -r t; do [ -n "$t" ] && targets+=("$t"); done <"$F/targets.txt"
if (( $# > 0 )); then
  for t in "$@"; do
    if ! grep -qx "$t" <<<"$(printf '%s\n' "${targets[@]}")"; then echo "fuzz: no target $t" >&2; exit 1; fi
  done
  chosen=("$@")
else
  chosen=("${targets[@]}")
fi

# A target source that fuzz/CMakeLists.txt does not list would never run.
unlisted=0
for src in fuzz/fuzz_*.cpp; do
  t=$(basename "$src" .cpp)
  [ "$t" = fuzz_seeds ] && continue
  # A here-string, not a pipe: grep -q leaves at the first match, and under
  # pipefail the writer's broken pipe would fail the test at random.
  if ! grep -qx "$t" <<<"$(printf '%s\n' "${targets[@]}")"; then
    echo "fuzz: $src is not a target of fuzz/CMakeLists.txt (declare it before targets.txt is written)" >&2
    unlisted=1
  fi
done
(( unlisted == 0 )) || exit 1

rm -rf "$F/seeds"
"$F/quorel_fuzz_seeds" "$F/seeds"
if [ -x /usr/bin/python3 ]; then
  /usr/bin/python3 fuzz/foreign_seeds.py "$F/seeds" || echo "fuzz: foreign seeds failed, own seeds only" >&2
fi
unseeded=0
for t in "${chosen[@]}"; do
  if [ -z "$(ls -A "$F/seeds/$t" 2>/dev/null)" ]; then
    echo "fuzz: $t has no seed (fuzz/fuzz_seeds.cpp writes them)" >&2
    unseeded=1
  fi
done
(( unseeded == 0 )) || exit 1

# Leaks are findings; a run of one input may take up to 20 s (a Topojob runs
# its whole chain on a tile; the harnesses bound the sizes that the readers
# would fill without a byte of the file to vouch for them), and 2 GiB of
# memory, arrays included: only a run beyond that is a finding (libFuzzer's
# own report of slow units starts at 10 s).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
PARALLEL=$(( JOBS < 4 ? JOBS : 4 ))
(( PARALLEL >= 1 )) || PARALLEL=1

# run_one TARGET: fuzzes one target and leaves its result line in
# findings/TARGET.result: seeds read, runs, coverage, slowest unit, findings.
run_one() {
  local t=$1
  rm -rf "$F/findings/$t" "$F/tmp/$t"
  mkdir -p "$F/corpus/$t" "$F/findings/$t" "$F/tmp/$t"
  local log="$F/findings/$t.log" rc runs found seeds cov slowest
  set +e
  TMPDIR="$F/tmp/$t" "$F/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -report_slow_units=20 \
          -rss_limit_mb=2560 -malloc_limit_mb=2048 \
          -print_final_stats=1 -artifact_prefix="$F/findings/$t/" \
          "$F/corpus/$t" "$F/seeds/$t" >"$log" 2>&1
  rc=$?
  set -e
  rm -rf "$F/tmp/$t"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  seeds=$(grep -o 'seed corpus: files: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  cov=$(grep -o ' cov: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  slowest=$(grep -o 'stat::slowest_unit_time_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  found=$(find "$F/findings/$t" -type f | wc -l)
  if [ "$rc" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  # A target that read no seed started from nothing.
  if [ "${seeds:-0}" -eq 0 ] && [ "$found" -eq 0 ]; then found=1; echo "no seed read" >>"$log"; fi
  printf '%-22s %7s %12s %7s %7s %9s\n' "$t" "${seeds:-?}" "${runs:-?}" "${cov:-?}" "${slowest:-?}" "$found" \
    >"$F/findings/$t.result"
}

running=0
for t in "${chosen[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if (( running >= PARALLEL )); then wait -n || true; running=$((running - 1)); fi
done
wait || true

status=0
clean=0
printf '%-22s %7s %12s %7s %7s %9s\n' target seeds runs cov slowest findings
for t in "${chosen[@]}"; do
  line=$(cat "$F/findings/$t.result" 2>/dev/null || printf '%-22s %7s %12s %7s %7s %9s' "$t" "?" "?" "?" "?" 1)
  echo "$line"
  found=$(awk '{print $6}' <<<"$line")
  if [ "$found" = "0" ]; then clean=$((clean + 1)); fi
  if [ "$found" != "0" ]; then
    status=1
    echo "  see $F/findings/$t.log" >&2
    tail -n 40 "$F/findings/$t.log" >&2 || true
  fi
done
echo "fuzz: $clean passed, $(( ${#chosen[@]} - clean )) failed"
exit $status

#!/usr/bin/env bash
# Builds the fuzz targets in the clang tree build-fuzz (the same tree in which
# scripts/test.sh runs the engine tests under the sanitizers) and runs every
# target for the given number of seconds (default 60), as many at once as
# there are cores (at most four, each may take 2.5 GiB).
# Prints runs and findings per target; exits non-zero when any target found
# something. Corpora grow in build-fuzz/fuzz/corpus/<target>, findings land in
# build-fuzz/fuzz/findings/<target>/.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
JOBS=${JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/quorel-ccache}
B=build-fuzz

if [ ! -f "$B/build.ninja" ] || ! grep -q '^QUOREL_FUZZ:BOOL=ON' "$B/CMakeCache.txt"; then
  CXX=clang++ cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQUOREL_ENGINE_ONLY=ON -DQUOREL_FUZZ=ON >/dev/null
fi
cmake --build "$B" -j"$JOBS" --target quorel_fuzz

F="$PWD/$B/fuzz"  # absolute: a target may change its working folder
rm -rf "$F/seeds"
"$F/quorel_fuzz_seeds" "$F/seeds"

# Leaks are findings; a run of one input may take up to 20 s (a VOID image at
# the readers' bound fills 1 GiB), and 2 GiB of memory, arrays included.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
PARALLEL=$(( JOBS < 4 ? JOBS : 4 ))
(( PARALLEL >= 1 )) || PARALLEL=1

# run_one TARGET: fuzzes one target and leaves its result line in
# findings/TARGET.result.
run_one() {
  local t=$1
  rm -rf "$F/findings/$t"
  mkdir -p "$F/corpus/$t" "$F/findings/$t" "$F/seeds/$t"
  local log="$F/findings/$t.log" rc runs found
  set +e
  "$F/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=2560 -malloc_limit_mb=2048 \
          -print_final_stats=1 -artifact_prefix="$F/findings/$t/" \
          "$F/corpus/$t" "$F/seeds/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  found=$(find "$F/findings/$t" -type f | wc -l)
  if [ "$rc" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  printf '%-22s %12s %9s\n' "$t" "${runs:-?}" "$found" >"$F/findings/$t.result"
}

targets=()
while read -r t; do [ -n "$t" ] && targets+=("$t"); done <"$F/targets.txt"
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if (( running >= PARALLEL )); then wait -n || true; running=$((running - 1)); fi
done
wait || true

status=0
clean=0
printf '%-22s %12s %9s\n' target runs findings
for t in "${targets[@]}"; do
  line=$(cat "$F/findings/$t.result" 2>/dev/null || printf '%-22s %12s %9s' "$t" "?" 1)
  echo "$line"
  found=$(awk '{print $3}' <<<"$line")
  if [ "$found" = "0" ]; then clean=$((clean + 1)); fi
  if [ "$found" != "0" ]; then
    status=1
    echo "  see $F/findings/$t.log" >&2
    tail -n 40 "$F/findings/$t.log" >&2 || true
  fi
done
echo "fuzz: $clean passed, $(( ${#targets[@]} - clean )) failed"
exit $status

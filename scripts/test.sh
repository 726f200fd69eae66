#!/usr/bin/env bash
# Builds everything and runs every test: first the optimised build (the program
# as it ships, its windows and every test, on Qt's offscreen platform), then
# the engine with its tests under the address and undefined-behaviour
# sanitizers (clang, in the tree that also links the fuzz targets), then each
# fuzz target for 5 seconds (a smoke run; longer runs by hand). Each phase
# prints its wall and CPU time. A run that leaves a file git neither tracks nor
# ignores, or changes a tracked one, fails at the end: tests write only inside
# their own temporary folders.
set -euo pipefail
cd "$(dirname "$0")/.."
git_state() { git status --porcelain --untracked-files=all 2>/dev/null || true; }
before=$(git_state)
tree_left_clean() {
  local after
  after=$(git_state)
  if [ "$after" != "$before" ]; then
    echo "test.sh: the run left files that git neither tracks nor ignores, or changed tracked ones:" >&2
    diff <(echo "$before") <(echo "$after") | grep '^>' | sed 's/^> /  /' >&2 || true
    exit 1
  fi
}
# Each test binary leaves its report in a folder of this run
# (tests/test_report.h), removed at the end, with the log of the build beside.
reports=$(mktemp -d "${TMPDIR:-/tmp}/quorel-reports-XXXXXX")
# Also after a failed phase: what it left is shown, and a build still running
# beside the tests is ended.
beside=
trap '[ -z "$beside" ] || kill -- -"$beside" 2>/dev/null || true; rm -rf "$reports"; tree_left_clean' EXIT
bash scripts/deps.sh
# deps.sh installs every outside judge: a test that finds one missing fails
# instead of skipping (tests/judge.h).
export QUOREL_JUDGES_REQUIRED=1
JOBS=${QUOREL_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
# The tests fill and free large rasters over and over: with the allocator's
# blocks on huge pages (where the kernel offers them on request) the kernel
# takes a fault per 2 MiB instead of per 4 KiB, which takes a seventh off
# the optimised tests' time and a little off each compile. Results do not
# change; a C library without the setting ignores it.
export GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/quorel-ccache}
# Both trees precompile headers (cmake/Quorel.cmake): ccache caches the units
# that use them only when told to.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

# phase NAME COMMAND...: runs the command and prints its wall and CPU seconds.
phase() {
  local name=$1; shift
  local TIMEFORMAT="phase ${name}: wall %R s, cpu %U s user + %S s system"
  time "$@"
}

# test_phase NAME COMMAND...: a test phase, its test binaries' reports in a
# folder of its own; then every test that skipped is listed, and one that
# tests/declared_skips.txt does not declare for this phase, with the message
# it gave, fails the phase (ctest counts a skip as passed), as does a phase
# that left no report.
test_phase() {
  local name=$1 rc=0
  shift
  mkdir "$reports/$name"
  QUOREL_TEST_REPORTS=$reports/$name phase "$name" "$@" || rc=$?
  python3 scripts/skipped_tests.py tests/declared_skips.txt "$name" "$reports/$name" || [ "$rc" -ne 0 ] || rc=1
  return "$rc"
}

# The benchmarks are built by scripts/run.sh and by hand, not for the tests.
# Both trees are unity builds, which halves a cold build (cmake/unity_skip.txt).
# A warning from the project's own sources fails either build.
phase optimised-build bash -c "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOREL_BENCH=OFF -DQUOREL_UNITY=ON -DQUOREL_BUILD_ENGINE_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null && cmake --build build -j$JOBS"
# A unit of a unity batch sees the includes of the units before it, and clang
# does not report unused definitions there: each is compiled once more on its
# own (syntax only, a warning fails), with GCC and with clang, so that a build
# without batches, the default configuration, still compiles without a warning
# with either. Units recorded as whole and unchanged since, with the same
# compiler and flags (cmake/include_checked.txt), are not compiled again.
phase include-check python3 scripts/include_check.py build --jobs "$JOBS"
# The screen tests on virtual X servers (ctest's x11 runs) mostly wait for the
# window manager: they run beside the other tests, not by turns with them,
# one more at a time than there are jobs (three on two cores, as
# bench/x11_flakiness.sh runs them beside a load); the output of both
# follows, and either failing fails the phase.
#
# The sanitizer tree (debug information would only serve a debugger) builds
# beside them at the lowest priority: it takes what the tests leave of the
# processors while the screen tests wait, and hardly slows a test. Its phase
# line and output follow the tests'; a failed build fails the run after them.
set -m  # the build in a process group of its own, ended whole on a failure
( phase sanitizer-build nice -n 19 bash -c "CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQUOREL_ENGINE_ONLY=ON -DQUOREL_FUZZ=ON -DQUOREL_UNITY=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null && cmake --build build-fuzz -j$JOBS" ) \
  >"$reports/sanitizer-build.log" 2>&1 &
beside=$!
set +m
test_phase optimised-tests bash scripts/ctest_beside.sh build x11 "$JOBS" "$((JOBS + 1))"
build_rc=0
wait "$beside" || build_rc=$?
beside=
cat "$reports/sanitizer-build.log"
[ "$build_rc" -eq 0 ] || { echo "test.sh: the sanitizer build failed" >&2; exit "$build_rc"; }
test_phase sanitizer-tests bash -c "cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j$JOBS"
phase fuzz bash -c "JOBS=$JOBS bash scripts/fuzz.sh 5"


#!/usr/bin/env bash
# Builds everything and runs every test: first the optimised build (engine and
# windows, the windows on Qt's offscreen platform), then the engine once more
# with the address and undefined-behaviour sanitizers (clang), then each fuzz
# target for 15 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/quorel-ccache}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$JOBS"
(cd build && ctest --output-on-failure -j"$JOBS")

# The engine once more under the address and undefined-behaviour sanitizers,
# built with clang in the tree that also links the fuzz targets, then every
# fuzz target for a short while.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQUOREL_ENGINE_ONLY=ON -DQUOREL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$JOBS"
(cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$JOBS")
JOBS=$JOBS bash scripts/fuzz.sh 15

#!/usr/bin/env bash
# Builds Quorel (Release) and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target quorel
exec ./build/app/quorel "$@"

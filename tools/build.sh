#!/usr/bin/env bash
# Configures and builds Zorv (Release) in ./build, or in $ZORV_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${ZORV_BUILD_DIR:-build}"
jobs="${ZORV_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$PWD"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build_dir" -j "$jobs"

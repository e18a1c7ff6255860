#!/usr/bin/env bash
# Configures and builds Zorv (Release) in ./build, or in $ZORV_BUILD_DIR: every target, or
# only those named in $ZORV_BUILD_TARGETS. Arguments go to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${ZORV_BUILD_DIR:-build}"
jobs="${ZORV_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$PWD"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
targets=()
for target in ${ZORV_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"

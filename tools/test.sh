#!/usr/bin/env bash
# Installs the dependencies, builds Zorv with its tests and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
tools/build.sh

build_dir="$(realpath -m "${ZORV_BUILD_DIR:-build}")"
jobs="${ZORV_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$PWD"

# The preset library is shared between host threads and the message thread: its
# tests also run under ThreadSanitizer.
tsan_dir="${build_dir}-tsan"
cmake -S . -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORV_SANITIZE=thread -DZORV_BUILD_BENCHMARKS=OFF
cmake --build "$tsan_dir" -j "$jobs" --target zorv_tests_framework_presets
ZORV_BUILD_DIR="$tsan_dir" ZORV_SOURCE_DIR="$PWD" TSAN_OPTIONS="halt_on_error=1" \
    "$tsan_dir/tests/zorv_tests_framework_presets" --gtest_brief=1

# Window tests need a display with a window manager; tests that paint into images don't.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    display=":$((100 + RANDOM % 800))"
    Xvfb "$display" -screen 0 1600x1400x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    wm_pid=""
    trap 'kill $xvfb_pid $wm_pid 2>/dev/null || true' EXIT
    export DISPLAY="$display"
    sleep 1
    openbox >/dev/null 2>&1 &
    wm_pid=$!
fi

ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 900

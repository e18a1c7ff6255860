#!/usr/bin/env bash
# Installs the dependencies, builds Zorv with its tests and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
tools/build.sh

build_dir="${ZORV_BUILD_DIR:-build}"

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

ctest --test-dir "$build_dir" --output-on-failure -j "${ZORV_JOBS:-$(nproc)}" --timeout 900

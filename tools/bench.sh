#!/usr/bin/env bash
# Builds Zorv (Release, with the benchmarks) and runs the benchmarks; arguments go to each
# benchmark program (e.g. --benchmark_filter=idleEditorCpu).
#
# The editor's idle-CPU benchmark needs a display. Without one, the script starts a virtual
# display with a window manager and gives it a 60 Hz mode, as a monitor reports: Xvfb's own
# mode reports no refresh rate, and JUCE then redraws its windows at 100 Hz. Pin the run to
# two cores with taskset for figures that compare.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/display.sh

tools/deps.sh
tools/build.sh -DZORV_BUILD_BENCHMARKS=ON >/dev/null
build_dir="${ZORV_BUILD_DIR:-build}"

if [ -z "${DISPLAY:-}" ]; then
    # -noreset: the mode made below lasts after its client (xrandr) disconnects.
    start_display -noreset
    # 1600x1400 at 59.96 Hz (CVT timings).
    xrandr --newmode 1600x1400_60 190.5 1600 1720 1888 2176 1400 1403 1413 1460 -hsync +vsync
    xrandr --addmode screen 1600x1400_60
    xrandr --output screen --mode 1600x1400_60
    sleep 1
fi

for bench in "$build_dir"/bench/zorv_bench_*; do
    echo "==> $(basename "$bench")"
    "$bench" "$@"
done

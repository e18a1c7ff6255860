#!/usr/bin/env bash
# Installs the dependencies, builds Zorv with its tests and runs the whole suite with
# CTest, in three builds:
#   build        Release, with the valgrind memory checks;
#   build-asan   AddressSanitizer and UndefinedBehaviorSanitizer, with JUCE's debug mode
#                on, so that its assertions and leak detector run; it holds the fuzz
#                targets too;
#   build-tsan   ThreadSanitizer;
# then the fuzz targets (tools/fuzz.sh) for a bounded time each. The sanitizer builds'
# settings are in tools/sanitizers/builds.sh.
# A sanitizer report, a JUCE assertion or a JUCE leak report fails the test it came from
# (tests/CMakeLists.txt); JUCE prints the last two only in its debug mode.
# ZORV_SANITIZER_PASSES chooses the passes after the Release suite (default
# "asan tsan fuzz"; empty: none).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/sanitizers/builds.sh
source tools/display.sh

tools/deps.sh

build_dir="$(realpath -m "${ZORV_BUILD_DIR:-build}")"
jobs="${ZORV_JOBS:-$(nproc)}"
passes="${ZORV_SANITIZER_PASSES-asan tsan fuzz}"
if [ -n "${passes// /}" ]; then
    zorv_require_symbolizer || { echo "test.sh: stopped before building: install llvm-14, or reinstall it if it is installed (apt-get install --reinstall llvm-14)" >&2; exit 1; }
fi
export CCACHE_BASEDIR="$PWD"

# Window tests need a display with a window manager, in every build; tests that paint
# into images don't. Without a display, window tests fail rather than skip.
if [ -z "${DISPLAY:-}" ]; then
    start_display || { echo "test.sh: the window tests need a display, and none could be started" >&2; exit 1; }
elif ! xset q >/dev/null 2>&1; then
    echo "test.sh: DISPLAY is $DISPLAY, but no display answers there" >&2
    exit 1
fi

timings=()
step() {
    local name=$1
    shift
    echo "==> $name"
    local start=$SECONDS
    "$@"
    local took=$((SECONDS - start))
    timings+=("$(printf '%-22s %5d s' "$name" "$took")")
    echo "==> $name: ${took} s"
}

# suite DIR [VAR=value...]: the whole CTest suite of one build, with those variables set.
suite() {
    local dir=$1
    shift
    env "$@" ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900
}

# Each build compiles our sources in batches, as JUCE's modules are (ZORV_UNITY_BUILD); the
# sanitizer builds build only what their suite runs (zorv_tests), the fuzz step its targets.
sanitizer_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DZORV_BUILD_BENCHMARKS=OFF -DZORV_UNITY_BUILD=ON "$@"
    cmake --build "$dir" -j "$jobs" --target zorv_tests
}

step "Release build" tools/build.sh -DZORV_UNITY_BUILD=ON
step "Release suite" suite "$build_dir"

for pass in $passes; do
    case "$pass" in
        asan)
            step "ASan+UBSan build" sanitizer_build "${build_dir}-asan" "${zorv_asan_args[@]}"
            step "ASan+UBSan suite" suite "${build_dir}-asan" "${zorv_asan_run_env[@]}"
            ;;
        tsan)
            step "TSan build" sanitizer_build "${build_dir}-tsan" "${zorv_tsan_args[@]}"
            step "TSan suite" suite "${build_dir}-tsan" "${zorv_tsan_run_env[@]}"
            ;;
        fuzz)
            # The ASan+UBSan build holds the fuzz targets when it ran; else they get a folder of their own.
            fuzz_dir="${build_dir}-fuzz"
            [[ " $passes " == *" asan "* ]] && fuzz_dir="${build_dir}-asan"
            step "Fuzz (build and runs)" env ZORV_FUZZ_DIR="$fuzz_dir" tools/fuzz.sh
            ;;
        *)
            echo "test.sh: unknown pass '$pass'" >&2
            exit 1
            ;;
    esac
done

echo "==> Times"
printf '    %s\n' "${timings[@]}"

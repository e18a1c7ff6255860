#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz, or $ZORV_FUZZ_DIR, and runs each on its seed corpus (fuzz/corpus/<target>)
# for ZORV_FUZZ_SECONDS (default 60) with a fixed seed, ZORV_JOBS targets at a time.
# $ZORV_FUZZ_DIR may be tools/test.sh's ASan+UBSan build, which holds the targets too.
# A crash, a hang (an input taking over 10 s), a leak or a sanitizer report fails the run
# (the reports from JUCE's own code that tools/sanitizers lists excepted, as in the suite);
# the input that caused it is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/sanitizers/builds.sh
zorv_require_symbolizer || { echo "fuzz.sh: stopped: install llvm-14, or reinstall it if it is installed (apt-get install --reinstall llvm-14)" >&2; exit 1; }

fuzz_dir="$(realpath -m "${ZORV_FUZZ_DIR:-build-fuzz}")"
seconds="${ZORV_FUZZ_SECONDS:-60}"
jobs="${ZORV_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$PWD"

build_start=$SECONDS
# A folder of its own holds the fuzz targets alone.
only_fuzzers=()
[ -f "$fuzz_dir/CMakeCache.txt" ] || only_fuzzers=(-DZORV_BUILD_TESTS=OFF -DZORV_BUILD_BENCHMARKS=OFF)
cmake -S . -B "$fuzz_dir" -G Ninja "${zorv_asan_args[@]}" "${only_fuzzers[@]}"
cmake --build "$fuzz_dir" -j "$jobs" --target zorv_fuzzers
echo "==> fuzz targets built in $((SECONDS - build_start)) s"
run_start=$SECONDS

export "${zorv_asan_run_env[@]}"

run_target() {
    local target=$1
    local work="$fuzz_dir/runs/$target"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/findings"

    # The repository's seeds stay as they are; new inputs go to a working corpus.
    "$fuzz_dir/fuzz/zorv_fuzz_$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/findings/" \
        "$work/corpus" "fuzz/corpus/$target" > "$work/log.txt" 2>&1
}

targets=()
for folder in fuzz/corpus/*/; do
    target="$(basename "$folder")"
    [ -x "$fuzz_dir/fuzz/zorv_fuzz_$target" ] && targets+=("$target")
done

declare -A pids=()
failed=0
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
    run_target "$target" &
    pids[$target]=$!
done

for target in "${targets[@]}"; do
    work="$fuzz_dir/runs/$target"
    status=0
    wait "${pids[$target]}" || status=$?
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || true)"
    corpus="$(find "$work/corpus" -type f | wc -l)"
    if [ "$status" -eq 0 ]; then
        echo "fuzz $target: passed, ${runs:-?} inputs in ${seconds} s, $corpus new corpus entries"
        continue
    fi

    failed=1
    echo "fuzz $target: FAILED (exit $status) after ${runs:-?} inputs"
    grep -A40 -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|Property broken|ALARM: working on the last Unit' \
        "$work/log.txt" || tail -40 "$work/log.txt"
    for finding in "$work"/findings/*; do
        [ -f "$finding" ] || continue
        echo "--- reproducer $(basename "$finding") ($(stat -c %s "$finding") bytes), base64:"
        base64 -w 76 "$finding" | head -200
        echo "--- replay: $fuzz_dir/fuzz/zorv_fuzz_$target $finding"
    done
done

echo "==> fuzz runs took $((SECONDS - run_start)) s"
exit "$failed"

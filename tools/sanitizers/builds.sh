# CMake settings of the sanitizer builds, and how their programs run, sourced by tools/test.sh
# and tools/fuzz.sh.
# Both are built with clang, optimised a little, with line tables only.
zorv_clang_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo)

# AddressSanitizer and UndefinedBehaviorSanitizer, with JUCE's debug mode on (its
# assertions and leak detector) and libFuzzer's coverage: the suite and the fuzz targets
# are built from the same objects.
zorv_asan_flags="-O1 -g1 -DDEBUG=1 -D_DEBUG=1"
zorv_asan_args=("${zorv_clang_args[@]}" -DZORV_SANITIZE=address,undefined -DZORV_BUILD_FUZZERS=ON
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$zorv_asan_flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$zorv_asan_flags")

# ThreadSanitizer.
zorv_tsan_flags="-O1 -g1"
zorv_tsan_args=("${zorv_clang_args[@]}" -DZORV_SANITIZE=thread
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$zorv_tsan_flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$zorv_tsan_flags")

# How the ASan+UBSan programs run, the suite's and the fuzz targets' alike (VAR=value words).
# The suppression files beside this one hold the reports from JUCE's own code that are not ours
# to mend.
zorv_sanitizers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
zorv_asan_run_env=(ASAN_OPTIONS="detect_leaks=1"
    LSAN_OPTIONS="suppressions=$zorv_sanitizers_dir/lsan.supp"
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$zorv_sanitizers_dir/ubsan.supp")

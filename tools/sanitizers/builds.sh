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

# The symbolizer of the clang that builds them: the suppressions match function names, which a
# report has only once its frames are symbolized.
zorv_symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer

# zorv_require_symbolizer: fails with a message when the symbolizer is missing.
zorv_require_symbolizer() {
    [ -x "$zorv_symbolizer" ] && return 0
    echo "the sanitizer runs need the symbolizer $zorv_symbolizer (Debian's llvm-14), which is missing;" \
        "without it their reports have no function names and the suppressions cannot match" >&2
    return 1
}

# How the sanitizer programs run, the suite's and the fuzz targets' alike (VAR=value words).
# The suppression files beside this one hold the reports from JUCE's own code that are not ours
# to mend.
# intercept_tls_get_addr=0: clang 14's interceptor of __tls_get_addr takes some dynamic TLS
# blocks of the plug-in modules the tests load for blocks with an old glibc's header and reads
# bounds from before them, and LeakSanitizer's exit-time check then crashes ("Tracer caught
# signal 11"). Without it, LeakSanitizer still scans the threads' TLS through glibc's own
# vectors, which are heap blocks it reaches.
zorv_sanitizers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
zorv_asan_run_env=(ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0:external_symbolizer_path=$zorv_symbolizer"
    LSAN_OPTIONS="suppressions=$zorv_sanitizers_dir/lsan.supp"
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$zorv_sanitizers_dir/ubsan.supp")
zorv_tsan_run_env=(TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:external_symbolizer_path=$zorv_symbolizer")

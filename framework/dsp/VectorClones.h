#pragma once

/** Marks a function whose loops the compiler vectorises: on x86-64 Linux builds it is
    compiled twice, for the baseline and for AVX, and the loader picks the clone that the
    processor runs. The clones do the same IEEE operations in the same order (AVX without
    FMA), so they give the same bits; only the vector width differs.

    Sanitizer builds take the baseline only: the loader would run the clones' resolvers
    before the sanitizer's run-time is ready. */
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && ! defined(__clang__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define TARSIK_VECTOR_CLONES __attribute__ ((target_clones ("avx", "default")))
#else
 #define TARSIK_VECTOR_CLONES
#endif

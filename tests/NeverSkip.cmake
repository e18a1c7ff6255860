# Read by CTest in place of a test program's discovered tests (ZORV_DISCOVERED_TESTS): the
# same tests without GoogleTest's skip pattern, so that a test that skips fails by the
# failure pattern instead of passing as skipped.
if(NOT EXISTS "${ZORV_DISCOVERED_TESTS}")
    add_test(${ZORV_TEST_PROGRAM}_NOT_BUILT ${ZORV_TEST_PROGRAM}_NOT_BUILT)
    return()
endif()

file(READ "${ZORV_DISCOVERED_TESTS}" tests)
string(REPLACE "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]" "" tests "${tests}")
if(tests MATCHES "SKIP_REGULAR_EXPRESSION")
    message(FATAL_ERROR "${ZORV_DISCOVERED_TESTS}: a skip pattern is left in the discovered tests")
endif()

string(REGEX REPLACE "_tests\\.cmake$" "_never_skip_tests.cmake" rewritten "${ZORV_DISCOVERED_TESTS}")
file(WRITE "${rewritten}" "${tests}")
include("${rewritten}")

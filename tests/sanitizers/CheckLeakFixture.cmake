# Runs the leak fixture (FIXTURE, in MODE, with LIBRARY when set) and checks what
# LeakSanitizer made of it: with EXPECT_LEAK_IN set, the run must fail with a leak report whose
# stack names that function; without it, the run must pass with no report.
execute_process(COMMAND "${FIXTURE}" "${MODE}" ${LIBRARY}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE said
    ERROR_VARIABLE said)

set(report "ERROR: LeakSanitizer: detected memory leaks")
if(DEFINED EXPECT_LEAK_IN)
    if(code EQUAL 0)
        message(FATAL_ERROR "the leak was not reported: the fixture exited with 0:\n${said}")
    endif()
    string(FIND "${said}" "${report}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the fixture failed (${code}) without a leak report:\n${said}")
    endif()
    string(FIND "${said}" "${EXPECT_LEAK_IN}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the leak report does not name ${EXPECT_LEAK_IN} (are its frames symbolized?):\n${said}")
    endif()
    message(STATUS "the leak in ${EXPECT_LEAK_IN} was reported (exit ${code})")
else()
    string(FIND "${said}" "${report}" at)
    if(NOT code EQUAL 0 OR NOT at EQUAL -1)
        message(FATAL_ERROR "the fixture should pass without a report, but exited with ${code}:\n${said}")
    endif()
    message(STATUS "no leak reported, as expected")
endif()

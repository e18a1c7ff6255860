# Runs the LeakSanitizer re-run rule on each fixture run in CASES (a folder per case, with
# CTest's LastTest.log and LastTestsFailed.log and the exit code the rule must give).
file(GLOB cases LIST_DIRECTORIES true "${CASES}/*")
set(checked 0)
foreach(case IN LISTS cases)
    if(NOT IS_DIRECTORY "${case}")
        continue()
    endif()
    file(STRINGS "${case}/expected-exit-code" expected LIMIT_COUNT 1)
    execute_process(
        COMMAND "${PYTHON}" "${SCRIPT}" --log "${case}/LastTest.log" --failed "${case}/LastTestsFailed.log" --pattern "${PATTERN}"
        RESULT_VARIABLE code
        OUTPUT_VARIABLE said
        ERROR_VARIABLE said)
    get_filename_component(name "${case}" NAME)
    if(NOT code STREQUAL expected)
        message(FATAL_ERROR "${name}: the rule exited with ${code}, expected ${expected}:\n${said}")
    endif()
    message(STATUS "${name}: exit ${code}, as expected")
    math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
    message(FATAL_ERROR "no fixture runs in ${CASES}")
endif()

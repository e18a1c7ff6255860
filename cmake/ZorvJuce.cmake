# Settings shared by every target that compiles JUCE's modules.
set(ZORV_JUCE_DEFINITIONS
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Lets `target` use the headers, definitions and compiled JUCE code of the static
# library `lib` without compiling JUCE's modules a second time.
function(zorv_use_code_of target lib)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${lib},COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE ${lib})
endfunction()

# Headers that nearly every source of ours includes, compiled once per target.
set(ZORV_PRECOMPILED_HEADERS
    <juce_audio_utils/juce_audio_utils.h>
    <juce_dsp/juce_dsp.h>
    <juce_gui_extra/juce_gui_extra.h>
    <algorithm>
    <atomic>
    <cmath>
    <functional>
    <memory>
    <vector>)

# JUCE's module sources set up their own headers: they build without the precompiled ones.
file(GLOB ZORV_JUCE_MODULE_SOURCES "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.c")
set_source_files_properties(${ZORV_JUCE_MODULE_SOURCES} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
# The sanitizer builds compile JUCE's interface, device, file format and plug-in wrapper modules
# without optimisation, which takes less than half the time. The modules the suite and the fuzz
# targets spend their time in keep it: juce_core (text, XML, memory blocks), juce_graphics (the
# software renderer), and the signal path's juce_audio_basics, juce_dsp, juce_audio_processors
# and juce_data_structures (buffers, oversampling, FFT, parameters and their state).
if(ZORV_SANITIZE)
    set(ZORV_JUCE_UNOPTIMISED_SOURCES ${ZORV_JUCE_MODULE_SOURCES})
    list(FILTER ZORV_JUCE_UNOPTIMISED_SOURCES EXCLUDE REGEX
         "/juce_(core|graphics|audio_basics|dsp|audio_processors|data_structures)/")
    set_source_files_properties(${ZORV_JUCE_UNOPTIMISED_SOURCES} PROPERTIES COMPILE_OPTIONS -O0)
endif()

# zorv_unity_build (target): compiles the target's own sources in batches when ZORV_UNITY_BUILD
# is on. JUCE's module sources are batches already and stay alone.
function(zorv_unity_build target)
    if(ZORV_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZORV_UNITY_BATCH_SIZE})
    endif()
endfunction()

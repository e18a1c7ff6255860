# Shows that CheckLayering.cmake refuses each kind of upward include and accepts the
# allowed ones. Run as: cmake -DCHECKER=<CheckLayering.cmake> -DWORK=<scratch folder> -P CheckLayeringTest.cmake
function(write_tree name)
    set(tree "${WORK}/${name}")
    file(REMOVE_RECURSE "${tree}")
    foreach(path IN ITEMS framework/dsp/Filter.h framework/processor/Processor.h framework/presets/Presets.h
                          framework/editor/Editor.h kit/controls/Knob.h kit/graphs/Graph.h Plugins/Zorv/Plugin.h
                          platform/aax/Aax.h)
        file(WRITE "${tree}/${path}" "#pragma once\n")
    endforeach()
    set(tree "${tree}" PARENT_SCOPE)
endfunction()

function(expect_check name expected_to_pass source text)
    write_tree(${name})
    file(APPEND "${tree}/${source}" "${text}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DZORV_SOURCE_ROOT=${tree} -P "${CHECKER}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(expected_to_pass AND NOT result EQUAL 0)
        message(FATAL_ERROR "${name}: refused an allowed include:\n${out}")
    elseif(NOT expected_to_pass AND result EQUAL 0)
        message(FATAL_ERROR "${name}: accepted an upward include")
    endif()
endfunction()

# Allowed: each layer using its own and lower ones.
expect_check(kit_uses_dsp TRUE kit/graphs/Graph.h "#include \"framework/dsp/Filter.h\"\n#include <juce_core/juce_core.h>\n")
expect_check(kit_uses_kit TRUE kit/graphs/Graph.h "#include \"kit/controls/Knob.h\"\n")
expect_check(framework_uses_kit TRUE framework/editor/Editor.h "#include \"kit/controls/Knob.h\"\n#include \"framework/presets/Presets.h\"\n")
expect_check(plugin_uses_all TRUE Plugins/Zorv/Plugin.h "#include \"framework/editor/Editor.h\"\n#include \"kit/graphs/Graph.h\"\n")
expect_check(dsp_uses_dsp TRUE framework/dsp/Filter.h "#include \"Filter.h\"\n")

# Refused: every upward include, written from the root or relative to the file.
expect_check(dsp_uses_processor FALSE framework/dsp/Filter.h "#include \"framework/processor/Processor.h\"\n")
expect_check(dsp_uses_kit FALSE framework/dsp/Filter.h "#include \"kit/controls/Knob.h\"\n")
expect_check(dsp_uses_plugin FALSE framework/dsp/Filter.h "#include \"Plugins/Zorv/Plugin.h\"\n")
expect_check(dsp_uses_relative FALSE framework/dsp/Filter.h "#include \"../presets/Presets.h\"\n")
expect_check(kit_uses_processor FALSE kit/controls/Knob.h "#include \"framework/processor/Processor.h\"\n")
expect_check(kit_uses_editor FALSE kit/graphs/Graph.h "  #  include <framework/editor/Editor.h>\n")
expect_check(kit_uses_plugin FALSE kit/controls/Knob.h "#include \"../../Plugins/Zorv/Plugin.h\"\n")
expect_check(framework_uses_plugin FALSE framework/presets/Presets.h "#include \"Plugins/Zorv/Plugin.h\"\n")
expect_check(framework_uses_platform FALSE framework/processor/Processor.h "#include \"platform/aax/Aax.h\"\n")

# Checks that our sources include only what their layer may use:
#   framework/dsp   JUCE only (nothing of ours outside framework/dsp)
#   kit/...         framework/dsp and kit, never the rest of framework, Plugins or platform
#   framework/...   never Plugins or platform
# Run as: cmake -DZORV_SOURCE_ROOT=<folder> -P CheckLayering.cmake
# Includes are resolved the way the compiler finds them: beside the including file
# first, then from the source root.
if(NOT ZORV_SOURCE_ROOT)
    message(FATAL_ERROR "CheckLayering: set ZORV_SOURCE_ROOT")
endif()
get_filename_component(root "${ZORV_SOURCE_ROOT}" ABSOLUTE)

# Each rule: a folder and the regular expression of root-relative paths it must not include.
set(rules
    "framework/dsp|^(framework/(processor|presets|editor|standalone)|framework/[^/]+\\.|kit|Plugins|platform|tests|bench)(/|$)"
    "kit|^(framework/(processor|presets|editor|standalone)|framework/[^/]+\\.|Plugins|platform|tests|bench)(/|$)"
    "framework|^(Plugins|platform|tests|bench)(/|$)")

set(violations "")
file(GLOB_RECURSE sources RELATIVE "${root}"
    "${root}/framework/*.h" "${root}/framework/*.hpp" "${root}/framework/*.cpp"
    "${root}/kit/*.h" "${root}/kit/*.hpp" "${root}/kit/*.cpp")

foreach(source IN LISTS sources)
    set(forbidden "")
    foreach(rule IN LISTS rules)
        string(REPLACE "|" ";" parts "${rule}")
        list(GET parts 0 folder)
        if(source MATCHES "^${folder}/")
            string(LENGTH "${folder}|" skip)
            string(SUBSTRING "${rule}" ${skip} -1 forbidden)
            break()
        endif()
    endforeach()
    if(forbidden STREQUAL "")
        continue()
    endif()

    get_filename_component(dir "${root}/${source}" DIRECTORY)
    file(STRINGS "${root}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
            continue()
        endif()
        set(included "${CMAKE_MATCH_1}")

        if(EXISTS "${dir}/${included}")
            get_filename_component(resolved "${dir}/${included}" REALPATH)
        elseif(EXISTS "${root}/${included}")
            get_filename_component(resolved "${root}/${included}" REALPATH)
        else()
            continue() # JUCE, the standard library or generated code
        endif()

        get_filename_component(realRoot "${root}" REALPATH)
        file(RELATIVE_PATH relative "${realRoot}" "${resolved}")
        if(relative MATCHES "^\\.\\./")
            continue()
        endif()
        if(relative MATCHES "${forbidden}")
            list(APPEND violations "${source} includes ${relative}")
        endif()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Layering: a lower layer includes a higher one:\n  ${text}")
endif()

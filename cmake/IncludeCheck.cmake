# include_check: every header of the kit, the system and the tests compiled on its own (and
# included twice). include_check_sources: every source of the kit, the system, the stand-in and the
# test programs compiled on its own, without the precompiled header its target builds with. Libraries and tests build in unity batches, where a file that misses an include still
# compiles when an earlier file of its batch has it; these checks find it before a batch boundary
# moves. The compiler only parses (cmake/syntax-only) and ninja repeats only what changed.
# Neither is part of "all": scripts/test builds include_check, and the sources a change touched
# since parsing every source alone costs a good part of a build.
add_custom_target(include_check)
add_custom_target(include_check_sources)
set(INCLUDE_CHECK_DIR ${CMAKE_BINARY_DIR}/include_check)

# An object library compiling files syntax only, with the compile settings of target.
function(_include_check_library check target type)
    add_library(${check} OBJECT EXCLUDE_FROM_ALL ${ARGN})
    set_target_properties(${check} PROPERTIES UNITY_BUILD OFF
        CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/syntax-only)
    # Errors only: the build itself reports warnings, and -I (not -isystem) paths would let
    # system headers warn here.
    target_compile_options(${check} PRIVATE -w)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${check} PRIVATE ${target})
    else()
        # The target's own settings, private ones included, with what its libraries bring
        # (read through the target, so libraries imported in its own folder resolve).
        foreach(prop INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
            set_property(TARGET ${check} APPEND PROPERTY ${prop} "$<TARGET_PROPERTY:${target},${prop}>")
        endforeach()
    endif()
endfunction()

# include_check_target(<target> [SOURCES] HEADERS <folder>...): checks the headers below the
# folders and, with SOURCES, the target's own sources, with the target's compile settings.
function(include_check_target target)
    cmake_parse_arguments(ARG "SOURCES" "" "HEADERS" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    get_target_property(type ${target} TYPE)
    set(files "")
    foreach(dir ${ARG_HEADERS})
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
        foreach(header ${headers})
            file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${header})
            set(out ${INCLUDE_CHECK_DIR}/${rel}.cpp)
            file(CONFIGURE OUTPUT ${out} CONTENT "#include \"${rel}\"\n#include \"${rel}\"\n")
            list(APPEND files ${out})
        endforeach()
    endforeach()
    if(files)
        _include_check_library(include_check_${target} ${target} ${type} ${files})
        add_dependencies(include_check include_check_${target})
    endif()
    if(ARG_SOURCES AND NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        if(sources)
            _include_check_library(include_check_sources_${target} ${target} ${type} ${sources})
            add_dependencies(include_check_sources include_check_sources_${target})
        endif()
    endif()
endfunction()

get_property(_folders GLOBAL PROPERTY KIT_LIBRARY_FOLDERS)
foreach(folder ${_folders})
    include_check_target(kit_${folder} SOURCES HEADERS ${CMAKE_SOURCE_DIR}/kit/${folder})
endforeach()
include_check_target(pellak_core SOURCES HEADERS ${CMAKE_SOURCE_DIR}/src)
include_check_target(standin_lib SOURCES HEADERS ${CMAKE_SOURCE_DIR}/standin)
include_check_target(test_support HEADERS ${CMAKE_SOURCE_DIR}/tests/support)
# A fixture of the app's tests (tests/support/SignIn.h) stands on the app's headers, which the
# programs using it reach through src/ as the app's own sources do.
if(TARGET include_check_test_support)
    target_include_directories(include_check_test_support PRIVATE ${CMAKE_SOURCE_DIR}/src)
endif()
include_check_target(kit_host_tests SOURCES HEADERS ${CMAKE_SOURCE_DIR}/tests/host)
get_property(_programs GLOBAL PROPERTY TEST_PROGRAM_FOLDERS)
foreach(entry ${_programs})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 program)
    list(GET entry 1 dir)
    include_check_target(${program} SOURCES HEADERS ${dir})
endforeach()
if(TARGET journey_tests)
    include_check_target(journey_tests SOURCES HEADERS ${CMAKE_SOURCE_DIR}/tests/journey)
endif()

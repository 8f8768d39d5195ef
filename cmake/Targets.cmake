# Libraries and test programs compile in unity batches of eight sources, which halves a cold
# build; file-local names (anonymous namespaces) must therefore be unique within a target, and
# tests share their small helpers through tests/support/Helpers.h.
#
# kit_library(<folder> LIBS ...): a library kit_<folder> from every .cpp in kit/<folder>/, static,
# shared in the test build (PELLAK_LIBRARY_TYPE).
# A folder with no sources yet becomes an interface library, so dependants link either way.
set(KIT_LIBRARIES "" CACHE INTERNAL "")
# The kit's libraries share one precompiled header (PELLAK_PCH): the standard headers and the
# foundation's most included ones, which every kit folder stands on. The system's and the test
# programs' add the drawing and screen headers most of them use.
set(KIT_PCH_HEADERS
    <algorithm> <cmath> <cstdio> <functional> <map> <memory> <mutex> <optional> <string>
    <unordered_map> <vector>
    ${CMAKE_SOURCE_DIR}/kit/foundation/Dispatch.h
    ${CMAKE_SOURCE_DIR}/kit/foundation/Format.h
    ${CMAKE_SOURCE_DIR}/kit/foundation/Json.h
    ${CMAKE_SOURCE_DIR}/kit/foundation/NotificationCenter.h
    ${CMAKE_SOURCE_DIR}/kit/foundation/Text.h
    ${CMAKE_SOURCE_DIR}/kit/foundation/UserDefaults.h)
set(KIT_SCREEN_PCH_HEADERS ${KIT_PCH_HEADERS})
foreach(header graphics/Font.h graphics/Image.h ui/Application.h ui/Button.h ui/ImageView.h ui/Label.h
        ui/NavigationController.h ui/Screen.h ui/Window.h)
    list(APPEND KIT_SCREEN_PCH_HEADERS ${CMAKE_SOURCE_DIR}/kit/${header})
endforeach()
# pellak_precompile(<target> <header>...): the target compiles against a precompiled header of
# these. CMake dates the header it generates by the newest header listed, so a list changed to
# older headers would leave the compiled one as it was: the file holding the list is a
# dependency too.
function(pellak_precompile target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    get_target_property(dir ${target} BINARY_DIR)
    set_property(SOURCE ${dir}/CMakeFiles/${target}.dir/cmake_pch.hxx.cxx APPEND PROPERTY
        OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_FILE} ${CMAKE_SOURCE_DIR}/cmake/Targets.cmake)
endfunction()

function(kit_library folder)
    cmake_parse_arguments(ARG "NOLINK" "" "LIBS" ${ARGN})
    set(target kit_${folder})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/kit/${folder}/*.cpp)
    if(srcs)
        add_library(${target} ${PELLAK_LIBRARY_TYPE} ${srcs})
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
        # The desktop host compiles with GTK's machine flags, which the shared header lacks.
        if(PELLAK_PCH AND NOT folder STREQUAL "host")
            # No per-library export macro, so that one header fits every library.
            set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
            if(folder STREQUAL "foundation")
                pellak_precompile(${target} ${KIT_PCH_HEADERS})
            else()
                target_precompile_headers(${target} REUSE_FROM kit_foundation)
            endif()
        endif()
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_LIBS})
    endif()
    set_property(GLOBAL APPEND PROPERTY KIT_LIBRARY_FOLDERS ${folder})
    if(NOT ARG_NOLINK)
        set(KIT_LIBRARIES ${KIT_LIBRARIES} ${target} CACHE INTERNAL "")
    endif()
endfunction()

# optimised_in_tests(<target> <file>...): files of <target> whose loops the tests drive hard (pixels
# of every frame and picture, megabytes of replies) compile at -O1 in the clang test build, the
# sanitizers kept, outside the unity batches and without the precompiled header, which is built at
# -O0. Their inline functions stay their own, rather than giving way to the unoptimised copies that
# other libraries and the test programs export.
function(optimised_in_tests target)
    if(CMAKE_BUILD_TYPE STREQUAL "Test" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT PELLAK_FUZZ)
        set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES
            COMPILE_OPTIONS "-O1;-fvisibility-inlines-hidden" SKIP_UNITY_BUILD_INCLUSION ON
            SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# One test executable per folder below tests/kit and tests/src, e.g. kit_foundation_tests.
function(test_folder area dir)
    get_filename_component(folder ${dir} NAME)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    set(target ${area}_${folder}_tests)
    add_executable(${target} ${srcs})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # Kit tests stand on the kit alone; the system's tests link the system too.
    if(area STREQUAL "kit")
        target_link_libraries(${target} PRIVATE test_support kit_testing ${KIT_LIBRARIES} GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${target} PRIVATE test_support kit_testing pellak_core GTest::gtest GTest::gmock)
    endif()
    test_program(${target})
    set_property(GLOBAL APPEND PROPERTY TEST_PROGRAM_FOLDERS "${target}=${dir}")
    add_dependencies(${target} bundle_resources)
endfunction()


# test_program(<target>): one ctest entry for a whole test program. Starting a sanitizer process
# costs far more than a test, so the programs run their tests in one process each. The default
# output names every test as it starts, so with --output-on-failure a failed assertion, a crash
# or a hang still shows which test it was; the summary at the end lists the failed ones.
#
# Test programs' own sources compile at -O0 in the test configuration (still under both
# sanitizers) whatever the libraries use: a test batch is mostly gtest's expanded assertions,
# whose optimisation costs a fifth of the batch and saves nothing at run time. They also go
# without UBSan's null and alignment checks, a check at every pointer a test follows: a sixth of a
# test batch. The libraries' own sources keep them; in a test program (the inline code of the
# headers it compiles included) a null pointer followed still stops the program with the address
# sanitizer's report and its stack, and the processors the tests run on read unaligned data as any
# other. The dynamic type check stays: a wrong cast in a header's inline code is caught wherever
# it is compiled.
function(test_program target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Test>:-O0 -fno-sanitize=null,alignment>)
    # Programs on the test fixtures share their precompiled header (tests/CMakeLists.txt); the
    # desktop host's tests compile with GTK's machine flags, which the header was not built with.
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(PELLAK_PCH AND "test_support" IN_LIST libs AND NOT "kit_host" IN_LIST libs)
        target_precompile_headers(${target} REUSE_FROM test_support)
    endif()
    set(shards 1)
    if(DEFINED PELLAK_TEST_SHARDS_${target})
        set(shards ${PELLAK_TEST_SHARDS_${target}})
    endif()
    # What a run of the program costs, for ctest to start the costliest first (a fresh build
    # folder has no timings of its own yet): a shard costs its share.
    set(total 0)
    if(DEFINED PELLAK_TEST_COST_${target})
        set(total ${PELLAK_TEST_COST_${target}})
    endif()
    # A few tests that each cost more than a shard of the rest (a gtest filter naming them) run in
    # entries of their own, shared out among them alone: gtest deals a program's tests out in their
    # order, so dealt with the rest they could share a shard with the costliest of the rest, which
    # would then end long after the others.
    set(environment "PELLAK_RESOURCES=${PELLAK_BUNDLE_DIR}")
    if(DEFINED PELLAK_TEST_APART_${target})
        set(apart_shards ${PELLAK_TEST_APART_SHARDS_${target}})
        math(EXPR apart_cost "${PELLAK_TEST_APART_COST_${target}} / ${apart_shards}")
        math(EXPR total "${total} - ${PELLAK_TEST_APART_COST_${target}}")
        _test_shards(${target} ${target}_apart ${apart_shards} ${apart_cost}
            "${environment};GTEST_FILTER=${PELLAK_TEST_APART_${target}}")
        set(environment "${environment};GTEST_FILTER=-${PELLAK_TEST_APART_${target}}")
    endif()
    math(EXPR cost "${total} / ${shards}")
    if(cost LESS 1)
        set(cost 1)
    endif()
    _test_shards(${target} ${target} ${shards} ${cost} "${environment}")
endfunction()

# The ctest entries that run the program's tests in that many shards, each of the cost given.
function(_test_shards target name shards cost environment)
    if(shards EQUAL 1)
        add_test(NAME ${name} COMMAND ${target} --gtest_color=no)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" COST ${cost})
        return()
    endif()
    # gtest deals the program's tests out to the shards by itself; each shard is a ctest entry of
    # its own, so the longest programs no longer hold up the end of a parallel run.
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        add_test(NAME ${name}_${number}of${shards} COMMAND ${target} --gtest_color=no)
        set_tests_properties(${name}_${number}of${shards} PROPERTIES ENVIRONMENT
            "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}" COST ${cost})
    endforeach()
endfunction()

# The programs that take longest (each a minute or more under the sanitizers on a quiet machine,
# several on a busy one) run in shards.
set(PELLAK_TEST_SHARDS_src_account_tests 3)
set(PELLAK_TEST_SHARDS_src_net_tests 3)
set(PELLAK_TEST_SHARDS_journey_tests 3)
set(PELLAK_TEST_SHARDS_journey_crawler 5)
set(PELLAK_TEST_SHARDS_host_window_tests 4)
# The browser engine's table of commands on each of its two roads: a few minutes each.
set(PELLAK_TEST_APART_host_window_tests "Roads/*")
set(PELLAK_TEST_APART_SHARDS_host_window_tests 2)
set(PELLAK_TEST_SHARDS_standin_tests 2)
# What each costly program costs a run (cmake/TestCosts.cmake); a file of its own, so that new
# figures rebuild nothing.
include(${CMAKE_CURRENT_LIST_DIR}/TestCosts.cmake)

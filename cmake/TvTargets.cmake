# Helpers that give every module, test, fuzz target and benchmark the same shape.

# tv_module(<dir> [DEPS <targets>...])
# Builds src/<dir>/*.cpp into the static library tv_<dir with '/' as '_'>, for example
# tv_module(Base/Rtl) makes tv_Base_Rtl. The sources are remembered so that a test can
# compile a module itself and link fakes in place of its neighbours (see tv_test).
function(tv_module dir)
    cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
    string(REPLACE "/" "_" name "${dir}")
    file(GLOB srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp")
    add_library(tv_${name} STATIC ${srcs})
    target_link_libraries(tv_${name} PUBLIC ${M_DEPS} Threads::Threads)
    set_property(TARGET tv_${name} PROPERTY TV_SOURCES "${srcs}")
    # Modules of one layer call each other both ways; the linker needs to see such a
    # cycle of static libraries more than twice.
    set_property(TARGET tv_${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
endfunction()

# What every test runs with. LeakSanitizer is on, whatever the caller's environment
# says; the suppressions of both sanitizers name only libraries the project does not
# build. A data race ends the test at once, also in a child that ends without exit
# handlers. The crash report is written from the fault handler, which allocates on purpose
# and ends the process right after: ThreadSanitizer is told not to report that.
set(TV_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/LeakSanitizer.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1"
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/ThreadSanitizer.supp:halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0")

# tv_test(<name> [THREADED] SOURCES <files>... [LIBS <targets>...] [MODULE_SOURCES <modules>...])
# One GoogleTest binary, registered with CTest under <name>. MODULE_SOURCES compiles the
# named modules' own sources into the binary instead of linking their libraries, so the
# test can link fakes of their neighbours under the neighbours' real names.
# THREADED marks the tests of a module that runs threads of its own: the target
# tv_threaded_tests builds them and the CTest label "threaded" picks them, which is how
# ./test.sh runs them once more in a ThreadSanitizer build (TV_TSAN).
function(tv_test name)
    cmake_parse_arguments(T "THREADED" "" "SOURCES;LIBS;MODULE_SOURCES" ${ARGN})
    set(extra "")
    foreach(m IN LISTS T_MODULE_SOURCES)
        get_property(ms TARGET ${m} PROPERTY TV_SOURCES)
        list(APPEND extra ${ms})
    endforeach()
    add_executable(${name} ${T_SOURCES} ${extra})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tv_test_support GTest::gtest GTest::gmock Threads::Threads)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TV_TEST_ENVIRONMENT}")
    if(T_THREADED)
        set_property(TEST ${name} APPEND PROPERTY LABELS threaded)
        if(NOT TARGET tv_threaded_tests)
            add_custom_target(tv_threaded_tests)
        endif()
        add_dependencies(tv_threaded_tests ${name})
    endif()
endfunction()

# tv_fuzz(<name> SOURCE <file> [LIBS <targets>...])
# A libFuzzer target. In the test build it is linked with a replay driver and runs its
# seed corpus fuzz/corpus/<name>/ under CTest, with leak detection on; tools/fuzz.sh builds
# it with clang for real fuzzing.
function(tv_fuzz name)
    cmake_parse_arguments(F "" "SOURCE" "LIBS" ${ARGN})
    if(TV_FUZZ)
        add_executable(${name} ${F_SOURCE})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(${name} ${F_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/FuzzReplay.cpp)
        add_test(NAME ${name} COMMAND ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
        # Leaks are findings here too: an input that makes memory unreachable fails the
        # replay, whatever the caller's environment says.
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TV_TEST_ENVIRONMENT}")
    endif()
    target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

# tv_bench(<name> SOURCES <files>... [LIBS <targets>...])
function(tv_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    if(TARGET benchmark::benchmark)
        add_executable(${name} ${B_SOURCES})
        target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
    endif()
endfunction()

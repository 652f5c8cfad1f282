# Helpers that give every module, test, fuzz target and benchmark the same shape.

# tv_module(<dir> [DEPS <modules>...] [USERS <dirs>...])
# Builds src/<dir>/*.cpp into the static library tv_<dir with '/' as '_'>, for example
# tv_module(Base/Rtl) makes tv_Base_Rtl (a folder of headers only makes an interface
# library). A test can link a module's objects without its neighbours and link fakes in
# their place (tv_module_objects, tv_test).
#
# The module graph is checked here, so that it stays free of cycles:
# - DEPS name only modules declared before this one: src/CMakeLists.txt declares them from
#   the bottom up, so a dependency on a later module would close a cycle.
# - Every header the module's files include belongs to the module itself or to one it
#   depends on, directly or through its DEPS: an include that the DEPS do not show is a
#   dependency the graph would miss. (The check reads the files when CMake configures,
#   which ./test.sh does on every run.)
# - A platform stand-in (src/Platform) names its USERS; only they may depend on it or
#   include it, and the stand-in itself includes nothing outside its own folder.
function(tv_module dir)
    cmake_parse_arguments(M "" "" "DEPS;USERS" ${ARGN})
    string(REPLACE "/" "_" name "${dir}")
    set(closure "")
    foreach(dep IN LISTS M_DEPS)
        set(isModule FALSE)
        if(TARGET ${dep})
            get_property(isModule TARGET ${dep} PROPERTY TV_MODULE_DIR SET)
        endif()
        if(NOT isModule)
            message(FATAL_ERROR "tv_${name} depends on ${dep}, which is not declared before it: modules are "
                "declared from the bottom up, so this dependency would close a cycle (or names no module)")
        endif()
        tv_module_check_user(tv_${name} "${dir}" ${dep})
        get_property(depClosure TARGET ${dep} PROPERTY TV_MODULE_CLOSURE)
        list(APPEND closure ${dep} ${depClosure})
    endforeach()
    list(REMOVE_DUPLICATES closure)

    file(GLOB srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${dir}/*.h")
    foreach(file IN LISTS srcs headers)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
            get_filename_component(headerDir "${header}" DIRECTORY)
            if(headerDir STREQUAL "" OR headerDir STREQUAL dir)
                continue()
            endif()
            string(REPLACE "/" "_" headerModule "tv_${headerDir}")
            if(NOT headerModule IN_LIST closure)
                message(FATAL_ERROR "${file} includes ${header}, but tv_${name} does not depend on ${headerModule}")
            endif()
            tv_module_check_user(tv_${name} "${dir}" ${headerModule})
        endforeach()
    endforeach()

    if(srcs)
        add_library(tv_${name} STATIC ${srcs})
        target_link_libraries(tv_${name} PUBLIC ${M_DEPS} Threads::Threads)
        tv_program_pch(tv_${name})
    else()
        # A module of headers only still takes part in the graph and its checks.
        add_library(tv_${name} INTERFACE)
        target_link_libraries(tv_${name} INTERFACE ${M_DEPS})
    endif()
    set_property(TARGET tv_${name} PROPERTY TV_SOURCES "${srcs}")
    set_property(TARGET tv_${name} PROPERTY TV_MODULE_DIR "${dir}")
    set_property(TARGET tv_${name} PROPERTY TV_MODULE_CLOSURE "${closure}")
    if(dir MATCHES "^Platform/")
        set_property(TARGET tv_${name} PROPERTY TV_PLATFORM_USERS "${M_USERS}")
    elseif(M_USERS)
        message(FATAL_ERROR "tv_${name}: only a platform stand-in names its USERS")
    endif()
endfunction()

# tv_program_pch(<target>)
# Compiles <target> with the program's precompiled header (cmake/TvProgramPch.h), made once
# per build folder by tv_program_pch_base. The header is taken only when the macros it was
# made with are those of the file: SDL2 defines _REENTRANT for the modules that link it, so
# every program source defines it (glibc gives it no meaning beside g++'s _GNU_SOURCE). CMake
# adds -Winvalid-pch, which turns any other mismatch into an error rather than a silent full
# parse.
function(tv_program_pch target)
    if(NOT TARGET tv_program_pch_base)
        set(stub "${PROJECT_BINARY_DIR}/TvProgramPch.cpp")
        file(CONFIGURE OUTPUT "${stub}" CONTENT "// Generated: the owner of the program's precompiled header.\n")
        add_library(tv_program_pch_base OBJECT "${stub}")
        target_compile_definitions(tv_program_pch_base PRIVATE _REENTRANT)
        target_precompile_headers(tv_program_pch_base PRIVATE "${PROJECT_SOURCE_DIR}/cmake/TvProgramPch.h")
    endif()
    target_compile_definitions(${target} PRIVATE _REENTRANT)
    target_precompile_headers(${target} REUSE_FROM tv_program_pch_base)
endfunction()

# Fails unless module `user` (folder `userDir`) is among the USERS of `used` when that is a
# platform stand-in.
function(tv_module_check_user user userDir used)
    get_property(isPlatform TARGET ${used} PROPERTY TV_PLATFORM_USERS SET)
    if(NOT isPlatform)
        return()
    endif()
    get_property(users TARGET ${used} PROPERTY TV_PLATFORM_USERS)
    if(NOT userDir IN_LIST users)
        message(FATAL_ERROR "${user} uses the platform stand-in ${used}, whose USERS do not name ${userDir}: a "
            "module calls a stand-in only where its own design calls the interface it replaces (README)")
    endif()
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

# tv_module_objects(<var> <module> [INCLUDE <regex> | EXCLUDE <regex>])
# Sets <var> to the objects the module's library is made of (a generator expression), for a
# test, fuzz target or benchmark that links a module's own code without its neighbours. Each
# source file is compiled once per build folder, into the library, and every binary that
# needs it links that object: a test that stood in for a neighbour used to compile the
# module again, which made the test build several times the size of the program. INCLUDE
# keeps, EXCLUDE drops the objects whose path matches <regex>; an object's path ends in the
# source's name and ".o" ("/GrTexture\\.cpp\\.o$"). The regex may hold neither ',' nor '>'.
function(tv_module_objects var module)
    cmake_parse_arguments(O "" "INCLUDE;EXCLUDE" "" ${ARGN})
    get_property(isModule TARGET ${module} PROPERTY TV_MODULE_DIR SET)
    get_property(srcs TARGET ${module} PROPERTY TV_SOURCES)
    if(NOT isModule OR NOT srcs)
        message(FATAL_ERROR "tv_module_objects: ${module} is no module with sources of its own")
    endif()
    set(objects "$<TARGET_OBJECTS:${module}>")
    foreach(mode INCLUDE EXCLUDE)
        if(DEFINED O_${mode})
            if(O_${mode} MATCHES "[,>]")
                message(FATAL_ERROR "tv_module_objects: the regex '${O_${mode}}' holds ',' or '>'")
            endif()
            set(objects "$<FILTER:${objects},${mode},${O_${mode}}>")
        endif()
    endforeach()
    set(${var} "${objects}" PARENT_SCOPE)
endfunction()

# tv_support_objects(<var> <sources>...)
# Sets <var> to <sources> with each file of tests/support replaced by its object: a support
# file (a fake, a harness, a fake server) is compiled once per build folder, into an object
# library of its own (tv_support_<path>), and every test that lists it links that object.
# Support files see only the project's include paths, tests/support and GoogleTest, the same in
# every test.
function(tv_support_objects var)
    set(out "")
    foreach(src IN LISTS ARGN)
        if(src MATCHES "^\\$<")
            list(APPEND out "${src}")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH src NORMALIZE OUTPUT_VARIABLE abs)
        cmake_path(IS_PREFIX TV_SUPPORT_DIR "${abs}" NORMALIZE inSupport)
        if(inSupport AND abs MATCHES "\\.cpp$")
            cmake_path(RELATIVE_PATH abs BASE_DIRECTORY "${TV_SUPPORT_DIR}" OUTPUT_VARIABLE rel)
            string(REGEX REPLACE "[/.]" "_" id "${rel}")
            if(NOT TARGET tv_support_${id})
                if(NOT TARGET GTest::gtest)
                    find_package(GTest REQUIRED)
                endif()
                add_library(tv_support_${id} OBJECT ${abs})
                target_link_libraries(tv_support_${id} PRIVATE tv_test_support GTest::gtest GTest::gmock
                    Threads::Threads)
                target_include_directories(tv_support_${id} PRIVATE ${TV_SUPPORT_DIR})
                target_compile_options(tv_support_${id} PRIVATE ${TV_TEST_COMPILE_OPTIONS})
                target_precompile_headers(tv_support_${id} REUSE_FROM tv_test_support)
            endif()
            list(APPEND out "$<TARGET_OBJECTS:tv_support_${id}>")
        else()
            list(APPEND out "${src}")
        endif()
    endforeach()
    set(${var} "${out}" PARENT_SCOPE)
endfunction()
set(TV_SUPPORT_DIR "${PROJECT_SOURCE_DIR}/tests/support")

# tv_target_sources(<target> <sources>...)
# target_sources(<target> PRIVATE ...) for tests, fuzz replays and benchmarks: in a build with
# the tests, each support file listed is swapped for the object the tests already compile
# (tv_support_objects), so a fuzz replay or a benchmark no longer compiles a copy of its own.
# A test binary's test files added this way are grouped as its SOURCES are (tv_unity_group):
# they wait in a list of the calling folder and are grouped when that folder's CMakeLists.txt
# ends, since a binary like the UI services' test gathers dozens of them one call at a time.
function(tv_target_sources target)
    set(sources "")
    get_property(isTest TARGET ${target} PROPERTY TV_UNITY_TARGET SET)
    foreach(src IN LISTS ARGN)
        if(isTest AND TV_UNITY_TESTS AND NOT src MATCHES "^\\$<" AND src MATCHES "\\.cpp$")
            cmake_path(ABSOLUTE_PATH src NORMALIZE OUTPUT_VARIABLE abs)
            cmake_path(IS_PREFIX TV_SUPPORT_DIR "${abs}" NORMALIZE inSupport)
            if(NOT inSupport)
                get_property(pending DIRECTORY PROPERTY TV_UNITY_PENDING_${target})
                if(NOT pending)
                    # A deferred call reads its arguments when it runs: pass the name now.
                    cmake_language(EVAL CODE "cmake_language(DEFER CALL tv_unity_flush ${target})")
                endif()
                set_property(DIRECTORY APPEND PROPERTY TV_UNITY_PENDING_${target} "${abs}")
                continue()
            endif()
        endif()
        list(APPEND sources "${src}")
    endforeach()
    if(TARGET tv_test_support)
        tv_support_objects(sources ${sources})
    endif()
    target_sources(${target} PRIVATE ${sources})
endfunction()

# tv_unity_flush(<target>)
# Groups the test files tv_target_sources held back for <target> in this folder.
function(tv_unity_flush target)
    get_property(files DIRECTORY PROPERTY TV_UNITY_PENDING_${target})
    set_property(DIRECTORY PROPERTY TV_UNITY_PENDING_${target} "")
    tv_unity_group(grouped ${target}_added ${files})
    target_sources(${target} PRIVATE ${grouped})
    if(NOT grouped STREQUAL files)
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# The names a test file defines at its outer level (a line that starts in the first column):
# types, aliases, functions and variables, and "#define" for a file that defines a macro.
# The test files keep their helpers in unnamed namespaces without indenting them, so these
# are the names two files of one group could clash on.
function(tv_unity_names var file)
    file(STRINGS "${file}" lines REGEX "^[A-Za-z#]")
    set(names "")
    set(id "[A-Za-z_][A-Za-z0-9_]*")
    foreach(line IN LISTS lines)
        if(line MATCHES "^#[ \t]*define")
            list(APPEND names "#define")
        elseif(line MATCHES "^(using namespace|template|extern|namespace|TEST|INSTANTIATE|typedef)")
            if(line MATCHES "^typedef .*[ *&](${id}) *;")
                list(APPEND names ${CMAKE_MATCH_1})
            endif()
        elseif(line MATCHES "^(struct|class|union|enum)( class| struct)? +(${id})")
            list(APPEND names ${CMAKE_MATCH_3})
        elseif(line MATCHES "^using +(${id}) *=")
            list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^${id}[A-Za-z0-9_:<>,*& ]* [*&]*(${id}) *[(={[;]")
            list(APPEND names ${CMAKE_MATCH_1})
            # Further declarators of the same line: "constexpr int A = 1, B = 2;".
            string(REGEX MATCHALL ", *${id} *[={[;]" more "${line}")
            foreach(declarator IN LISTS more)
                string(REGEX REPLACE "^, *(${id}).*" "\\1" declarator "${declarator}")
                list(APPEND names ${declarator})
            endforeach()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(${var} "${names}" PARENT_SCOPE)
endfunction()

# tv_unity_group(<var> <target> <sources>...)
# Sets <var> to <sources> with a test binary's own test files compiled in groups of up to
# TV_UNITY_SIZE. Every test file pays about two seconds of processor time for what GoogleTest's
# headers leave the compiler to instantiate at the end of each unit, whatever the precompiled
# header holds; a group pays it once. Files whose outer-level names meet (tv_unity_names) go to
# different groups, and a file that defines a macro stays alone. A clash the scan cannot see (a
# file-local name against one a using-directive of another file brings in) fails the group's
# compile as ambiguous: give the file-local name a name of its own. Support files
# (tests/support) stay objects of their own (tv_support_objects). Each group is a generated
# file that includes its members, written again only when its list changes; diagnostics and
# test failures still name the member file and line.
set(TV_UNITY_SIZE 8)
function(tv_unity_group var target)
    set(members "")
    set(rest "")
    foreach(src IN LISTS ARGN)
        if(NOT src MATCHES "^\\$<" AND src MATCHES "\\.cpp$")
            cmake_path(ABSOLUTE_PATH src NORMALIZE OUTPUT_VARIABLE abs)
            cmake_path(IS_PREFIX TV_SUPPORT_DIR "${abs}" NORMALIZE inSupport)
            if(NOT inSupport)
                list(APPEND members "${abs}")
                continue()
            endif()
        endif()
        list(APPEND rest "${src}")
    endforeach()
    list(LENGTH members count)
    if(NOT TV_UNITY_TESTS OR count LESS 2)
        set(${var} "${ARGN}" PARENT_SCOPE)
        return()
    endif()
    # First fit: each file joins the first group that has room and none of its names.
    set(groups 0)
    foreach(file IN LISTS members)
        tv_unity_names(names "${file}")
        set(placed -1)
        set(g 0)
        while(placed EQUAL -1 AND g LESS groups AND NOT "#define" IN_LIST names)
            list(LENGTH group_${g}_files size)
            if(size LESS TV_UNITY_SIZE AND NOT group_${g}_alone)
                set(placed ${g})
                foreach(n IN LISTS names)
                    if(n IN_LIST group_${g}_names)
                        set(placed -1)
                        break()
                    endif()
                endforeach()
            endif()
            math(EXPR g "${g} + 1")
        endwhile()
        if(placed EQUAL -1)
            set(placed ${groups})
            math(EXPR groups "${groups} + 1")
            set(group_${placed}_files "")
            set(group_${placed}_names "")
            set(group_${placed}_alone FALSE)
            if("#define" IN_LIST names)
                set(group_${placed}_alone TRUE)
            endif()
        endif()
        list(APPEND group_${placed}_files "${file}")
        list(APPEND group_${placed}_names ${names})
    endforeach()
    set(out "")
    math(EXPR last "${groups} - 1")
    foreach(g RANGE 0 ${last})
        list(LENGTH group_${g}_files size)
        if(size EQUAL 1)
            list(APPEND out ${group_${g}_files})
            continue()
        endif()
        set(content "// Generated by tv_unity_group: test files of ${target}, compiled as one unit.\n")
        foreach(file IN LISTS group_${g}_files)
            string(APPEND content "#include \"${file}\"\n")
        endforeach()
        set(unity "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${g}.cpp")
        file(CONFIGURE OUTPUT "${unity}" CONTENT "${content}")
        list(APPEND out "${unity}")
    endforeach()
    set(${var} ${out} ${rest} PARENT_SCOPE)
endfunction()

# tv_test(<name> [THREADED] [IO_ENGINE] [ONE_RUN] [SLOW] SOURCES <files>... [LIBS <targets>...] [MODULE_SOURCES <modules>...])
# One GoogleTest binary, registered with CTest under <name>. MODULE_SOURCES links the named
# modules' own objects into the binary instead of their libraries (tv_module_objects), so
# their neighbours are not pulled in and the test can link fakes of them under the
# neighbours' real names.
# THREADED marks the tests of a module that runs threads of its own: the target
# tv_threaded_tests builds them and the CTest label "threaded" picks them, which is how
# ./test.sh runs them once more in a ThreadSanitizer build (TV_TSAN).
# IO_ENGINE: the binary runs the real executive, so it links the executive's engine and
# registers it before the first test, as the program's main does (tests/support/IoEngine.cpp).
# Both kinds wait on threads, sockets, processes or an X server of the machine, which a loaded
# machine can starve past their bounds: they get the CTest label "machine", and ./test.sh runs
# a failed test of that label once more (and only those). ONE_RUN keeps the label off: the
# whole-program runs must pass on their first run.
# SLOW marks the longest runs (sessions under Xvfb, large sets of goldens): CTest starts them
# first (COST). A fresh clone has no record of earlier runs, and in the order of their
# declaration they would start last and end the run alone.
function(tv_test name)
    cmake_parse_arguments(T "THREADED;IO_ENGINE;ONE_RUN;SLOW" "" "SOURCES;LIBS;MODULE_SOURCES" ${ARGN})
    set(extra "")
    if(T_IO_ENGINE)
        list(APPEND extra ${PROJECT_SOURCE_DIR}/tests/support/IoEngine.cpp)
        list(APPEND T_LIBS tv_Base_Os_Win32_Exe_Nt)
    endif()
    foreach(m IN LISTS T_MODULE_SOURCES)
        tv_module_objects(objects ${m})
        list(APPEND extra "${objects}")
    endforeach()
    tv_unity_group(grouped ${name} ${T_SOURCES})
    tv_support_objects(sources ${grouped} ${extra})
    add_executable(${name} ${sources})
    set_property(TARGET ${name} PROPERTY TV_UNITY_TARGET TRUE)
    target_link_libraries(${name} PRIVATE ${T_LIBS} tv_test_support GTest::gtest GTest::gmock Threads::Threads)
    target_compile_options(${name} PRIVATE ${TV_TEST_COMPILE_OPTIONS})
    if(NOT grouped STREQUAL T_SOURCES)
        # A fixture in an unnamed namespace is the base of its tests' classes; in a group the
        # tests are defined in an included file, which is what this warning is about.
        target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    target_precompile_headers(${name} REUSE_FROM tv_test_support)
    add_test(NAME ${name} COMMAND ${name})
    # One hang guard for every test: a stuck quit path or connection fails in bounded time.
    # It is no speed check: on a shared machine at three times its cores' load the slowest
    # binaries take ten minutes.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TV_TEST_ENVIRONMENT}" TIMEOUT 1800)
    if(T_SLOW)
        set_tests_properties(${name} PROPERTIES COST 1000)
    endif()
    if((T_THREADED OR T_IO_ENGINE) AND NOT T_ONE_RUN)
        set_property(TEST ${name} APPEND PROPERTY LABELS machine)
    endif()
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
        # The replay driver is compiled once and linked into every target.
        if(NOT TARGET tv_fuzz_replay)
            add_library(tv_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/fuzz/FuzzReplay.cpp)
        endif()
        add_executable(${name} ${F_SOURCE} $<TARGET_OBJECTS:tv_fuzz_replay>)
        add_test(NAME ${name} COMMAND ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
        # Leaks are findings here too: an input that makes memory unreachable fails the
        # replay, whatever the caller's environment says.
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TV_TEST_ENVIRONMENT}")
    endif()
    target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

# tv_bench(<name> SOURCES <files>... [LIBS <targets>...] [MODULE_SOURCES <modules>...])
# MODULE_SOURCES as for tv_test: a benchmark may stand in for a module's neighbours.
function(tv_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS;MODULE_SOURCES" ${ARGN})
    set(extra "")
    foreach(m IN LISTS B_MODULE_SOURCES)
        tv_module_objects(objects ${m})
        list(APPEND extra "${objects}")
    endforeach()
    if(TARGET benchmark::benchmark)
        if(TARGET tv_test_support)
            # In a build with the tests a support file is the object they already compile (at -O0
            # in the sanitizer builds, which run no measurements); without them, its own copy.
            tv_support_objects(B_SOURCES ${B_SOURCES})
        endif()
        add_executable(${name} ${B_SOURCES} ${extra})
        target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
    endif()
endfunction()

# MojoShader (Debian's libmojoshader-dev, a static library): tools/ShaderAsm assembles the
# shader fixtures with it, and tests and benchmarks use it as an outside check and a peer.
# The client never links it.
find_path(TV_MOJOSHADER_INCLUDE_DIR mojoshader/mojoshader.h REQUIRED)
find_library(TV_MOJOSHADER_LIBRARY NAMES libmojoshader.a mojoshader REQUIRED)
if(NOT TARGET tv_mojoshader)
    add_library(tv_mojoshader INTERFACE)
    target_include_directories(tv_mojoshader INTERFACE ${TV_MOJOSHADER_INCLUDE_DIR})
    target_link_libraries(tv_mojoshader INTERFACE ${TV_MOJOSHADER_LIBRARY} m)
endif()

# tv_shader_asm(<target> HEADER <name.h> NAMESPACE <ns> SOURCES <file.asm>...)
# Assembles the shader assembly files at build time (tools/ShaderAsm) into one generated
# header of token arrays, and makes <target> an interface library that puts the header on
# its users' include path: `#include "<name.h>"`.
function(tv_shader_asm target)
    cmake_parse_arguments(S "" "HEADER;NAMESPACE" "SOURCES" ${ARGN})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set(out ${dir}/${S_HEADER})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ShaderAsm ${out} ${S_NAMESPACE} ${S_SOURCES}
        DEPENDS ShaderAsm ${S_SOURCES}
        COMMENT "Assembling shader fixtures into ${S_HEADER}"
        VERBATIM)
    add_custom_target(${target}_gen DEPENDS ${out})
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${dir})
    add_dependencies(${target} ${target}_gen)
endfunction()

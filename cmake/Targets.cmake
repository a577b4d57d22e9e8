# Helpers that keep every folder's CMakeLists short and alike.
#
#   tvx_library(<folder> [SOURCES f...] [DEPS t...] [PRIVATE_DEPS t...])
#       Static library tvx_<folder>. Without SOURCES it takes every *.cpp and *.h
#       directly in the current folder. Includes are rooted at src/, so code
#       writes #include "core/logs.h".
#   tvx_test(<name> SOURCES f... [DEPS t...] [TIMEOUT s] [LABELS l...])
#       GoogleTest program test_<name>, one CTest entry, run offscreen.
#   tvx_fuzzer(<name> SOURCES f... [DEPS t...] [SECONDS s] [CORPUS dir])
#       libFuzzer target fuzz_<name>, run for a bounded time by CTest; its leak
#       reports unwind fully, so a suppression can name a Qt function.
#   tvx_benchmark(<name> SOURCES f... [DEPS t...] [QT_MAIN] [QT_WIDGETS_MAIN] [SCREEN])
#       Google Benchmark program bench_<name>; QT_MAIN gives it the shared
#       entry that creates a QCoreApplication first, QT_WIDGETS_MAIN the same
#       entry with a QApplication on the offscreen platform. With the tests it
#       is also a CTest entry that runs it once, unless SCREEN says it needs
#       an X screen.

# What the tests and the benchmarks run among them find: the offscreen
# platform, the source and build folders, the leak suppressions.
# The leak checker does not follow the thread blocks of libraries loaded
# later (Qt's plugins): with this glibc it misreads where such a block
# starts, and its end-of-run scan then dies on a bogus range or not,
# depending only on where the heap happened to put that block.
set(TVX_SANITIZER_TLS "intercept_tls_get_addr=0")
set(TVX_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;TVX_SOURCE_DIR=${PROJECT_SOURCE_DIR};TVX_BINARY_DIR=${PROJECT_BINARY_DIR};ASAN_OPTIONS=${TVX_SANITIZER_TLS};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1")

function(tvx_library folder)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    if(NOT A_SOURCES)
        file(GLOB A_SOURCES CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    add_library(tvx_${folder} STATIC ${A_SOURCES})
    target_include_directories(tvx_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    target_link_libraries(tvx_${folder} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

function(tvx_test name)
    cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 300)
    endif()
    add_executable(test_${name} ${A_SOURCES})
    target_link_libraries(test_${name} PRIVATE ${A_DEPS} tvx_test_support GTest::gtest GTest::gmock)
    set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/bin)
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${A_TIMEOUT}
        LABELS "unit;${A_LABELS}"
        ENVIRONMENT "${TVX_TEST_ENVIRONMENT}")
endfunction()

function(tvx_fuzzer name)
    cmake_parse_arguments(A "" "SECONDS;CORPUS" "SOURCES;DEPS" ${ARGN})
    if(NOT TARNOVELIX_FUZZ)
        return()
    endif()
    if(NOT A_SECONDS)
        set(A_SECONDS 15)
    endif()
    add_executable(fuzz_${name} ${A_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/fuzz)
    set(work ${PROJECT_BINARY_DIR}/tests/fuzz/${name}.corpus)
    file(MAKE_DIRECTORY ${work})
    set(seed_args)
    if(A_CORPUS)
        set(seed_args ${A_CORPUS})
    endif()
    add_test(NAME fuzz_${name}
             COMMAND fuzz_${name} -max_total_time=${A_SECONDS} -timeout=10 -rss_limit_mb=2048
                     -print_final_stats=0 ${work} ${seed_args})
    math(EXPR budget "${A_SECONDS} + 120")
    set_tests_properties(fuzz_${name} PROPERTIES
        TIMEOUT ${budget}
        LABELS fuzz
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=fast_unwind_on_malloc=0:quarantine_size_mb=64:${TVX_SANITIZER_TLS};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0")
endfunction()

# SCREEN: the benchmark grabs an X screen, so the tests, which run
# offscreen, do not run it.
function(tvx_benchmark name)
    cmake_parse_arguments(A "QT_MAIN;QT_WIDGETS_MAIN;SCREEN" "" "SOURCES;DEPS" ${ARGN})
    if(A_QT_MAIN OR A_QT_WIDGETS_MAIN)
        list(APPEND A_SOURCES ${PROJECT_SOURCE_DIR}/bench/support/qt_benchmark_main.cpp)
        list(APPEND A_DEPS Qt5::Widgets)
    endif()
    add_executable(bench_${name} ${A_SOURCES})
    if(A_QT_WIDGETS_MAIN)
        target_compile_definitions(bench_${name} PRIVATE TVX_BENCH_WIDGETS)
    endif()
    target_link_libraries(bench_${name} PRIVATE ${A_DEPS} benchmark::benchmark)
    tvx_use_program_allocator(bench_${name})
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
    # Built with the tests, each benchmark also runs once among them, for as
    # short a time as it allows. Its figures are not looked at there; a
    # benchmark whose setup no longer works (it skips with an error) or that
    # crashes fails the run, rather than only the next time someone measures.
    # What a benchmark sets up lives as long as the program, so leaks are not
    # looked for: the tests look for them.
    if(TARNOVELIX_TESTS AND NOT A_SCREEN)
        add_test(NAME bench_${name}_runs COMMAND bench_${name} --benchmark_min_time=0.01)
        set_tests_properties(bench_${name}_runs PROPERTIES
            TIMEOUT 900
            LABELS bench
            FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
            ENVIRONMENT "${TVX_TEST_ENVIRONMENT};ASAN_OPTIONS=detect_leaks=0")
    endif()
endfunction()

# Adds the sub-folders that exist, in the given order.
macro(tvx_add_folders)
    foreach(dir ${ARGN})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endmacro()

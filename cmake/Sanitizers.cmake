# Sanitizer and fuzzing flags apply to the whole tree, so that libraries linked
# into a fuzz target carry coverage and every test runs under the same checks.
if(TARNOVELIX_SANITIZE)
    set(_tvx_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${_tvx_san})
    add_link_options(${_tvx_san})
    add_compile_options(-O1)
    # The test build links a few hundred programs, each with its own copy of
    # the debug information; compressed, it takes about a third less disk.
    include(CheckLinkerFlag)
    check_linker_flag(CXX -Wl,--compress-debug-sections=zlib TVX_LINKER_COMPRESSES_DEBUG)
    if(TVX_LINKER_COMPRESSES_DEBUG)
        add_link_options(-Wl,--compress-debug-sections=zlib)
    endif()
endif()

if(TARNOVELIX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TARNOVELIX_FUZZ needs clang (libFuzzer)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Sanitizer and fuzzing flags apply to the whole tree, so that libraries linked
# into a fuzz target carry coverage and every test runs under the same checks.
if(TARNOVELIX_SANITIZE)
    set(_tvx_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${_tvx_san})
    add_link_options(${_tvx_san})
    add_compile_options(-O1)
endif()

if(TARNOVELIX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TARNOVELIX_FUZZ needs clang (libFuzzer)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

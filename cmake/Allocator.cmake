# The messenger and the benchmarks that time its paths allocate through
# jemalloc. Filing a catch-up spreads one page's allocations over three
# threads (the page's reader, the message worker and the GUI thread), each
# freeing much of what another made. With glibc's arenas the GUI thread
# spends about a fifth of its time allocating, and the whole catch-up takes
# about a fifth longer than with jemalloc.
# The sanitizer build keeps the sanitizers' own allocator.
if(NOT TARNOVELIX_SANITIZE)
    find_library(TVX_JEMALLOC NAMES jemalloc REQUIRED)
endif()

function(tvx_use_program_allocator target)
    if(TVX_JEMALLOC)
        target_link_libraries(${target} PRIVATE ${TVX_JEMALLOC})
    endif()
endfunction()

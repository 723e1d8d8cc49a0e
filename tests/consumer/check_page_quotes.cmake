# The library page's programs are the ones this folder builds: each file named
# in PROGRAMS must appear in PAGE whole, exactly as it stands, so an example a
# user copies is one the consumer test compiles and runs.
# Run with cmake -P and the definitions PAGE and PROGRAMS (;-separated).
file(READ "${PAGE}" page)
foreach(program IN LISTS PROGRAMS)
    file(READ "${CMAKE_CURRENT_LIST_DIR}/${program}" text)
    string(FIND "${page}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PAGE} does not quote tests/consumer/${program} as it stands")
    endif()
endforeach()

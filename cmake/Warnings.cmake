# Warnings are errors in our own code. Third-party headers come in through imported targets and
# are therefore system includes, which the compiler does not warn about.
function(scribolt_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        -Wno-sign-conversion -Werror)
    # g++ 12 warns at -O3 that the standard library's own string concatenation ("/" + name)
    # may copy overlapping memory, where it cannot; later versions no longer do. Left as an
    # error it would stop a release build, so for that compiler it stays a warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
endfunction()

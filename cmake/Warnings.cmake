# Warnings are errors in our own code. Third-party headers come in through imported targets and
# are therefore system includes, which the compiler does not warn about.
function(scribolt_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        -Wno-sign-conversion -Werror)
endfunction()

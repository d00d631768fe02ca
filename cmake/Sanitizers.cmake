# GCC's flow analysis sees through the sanitizers' instrumentation poorly and warns of values
# "maybe" used uninitialised in standard containers; those warnings are left to the plain build.
if(SCRIBOLT_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
        -Wno-maybe-uninitialized)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(SCRIBOLT_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized)
    add_link_options(-fsanitize=thread)
elseif(NOT SCRIBOLT_SANITIZE STREQUAL "")
    message(FATAL_ERROR "SCRIBOLT_SANITIZE must be empty, address or thread")
endif()

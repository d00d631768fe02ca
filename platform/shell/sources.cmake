# The sources of shell_core, the parts of the shell that need no window system. Kept here so that
# the main build and the fuzz build (a project of its own) compile the same files.
set(SHELL_CORE_SOURCES
    acl_check.cpp
    acl_pattern.cpp
    acl_resolve.cpp
    args.cpp
    dialog_pick.cpp
    asset_resolver.cpp
    dispatch.cpp
    fs_access.cpp
    fs_scope.cpp
    fs_service.cpp
    invoke.cpp
    opener_policy.cpp
    opener_scope.cpp
    panic.cpp
    semver.cpp
    service.cpp
    task_runtime.cpp
    url.cpp)
list(TRANSFORM SHELL_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

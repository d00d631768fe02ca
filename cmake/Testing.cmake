find_package(GTest REQUIRED)
include(GoogleTest)

# scribolt_unit_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS extra])
# LABELS concurrent marks the tests of concurrent code, which also run under ThreadSanitizer.
function(scribolt_unit_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    scribolt_warnings(${name})
    # gtest_discover_tests passes a property's value through a list, so a test gets one label:
    # "unit", or "unit-concurrent" for the tests that the ThreadSanitizer run picks out. ctest's
    # -L takes a regular expression, so "-L unit" selects both kinds and "-L concurrent" the
    # second.
    set(label unit)
    if(T_LABELS STREQUAL "concurrent")
        set(label unit-concurrent)
    elseif(T_LABELS)
        message(FATAL_ERROR "scribolt_unit_test(${name}): the only extra label is concurrent")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${label})
endfunction()

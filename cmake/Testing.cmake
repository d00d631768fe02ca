find_package(GTest REQUIRED)
include(GoogleTest)

# scribolt_unit_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS extra])
# Every unit test carries the label "unit"; concurrent tests add "concurrent" so that the
# ThreadSanitizer run can pick them out.
function(scribolt_unit_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    scribolt_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "unit;${T_LABELS}")
endfunction()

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

# The recognition tests read pictures of text that the build renders with ImageMagick's convert in
# two fonts, and the end-to-end tests render theirs with it too. Without them those tests could
# not run, so the configuration stops here rather than leave them to fail or skip.
find_program(SCRIBOLT_CONVERT convert)
if(NOT SCRIBOLT_CONVERT)
    message(FATAL_ERROR "ImageMagick's convert was not found; the recognition tests render their "
        "pictures with it. Install the package imagemagick (scripts/install-deps.sh does).")
endif()
set(SCRIBOLT_CJK_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc)
set(SCRIBOLT_LATIN_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
foreach(font_package "${SCRIBOLT_CJK_FONT}|fonts-noto-cjk" "${SCRIBOLT_LATIN_FONT}|fonts-dejavu-core")
    string(REPLACE "|" ";" font_package "${font_package}")
    list(GET font_package 0 font)
    list(GET font_package 1 package)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "The font ${font} was not found; the recognition tests render their "
            "pictures in it. Install the package ${package} (scripts/install-deps.sh does).")
    endif()
endforeach()

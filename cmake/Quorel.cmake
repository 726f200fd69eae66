# Helpers shared by every directory.
#
# quorel_engine_library(<target> SOURCES ... [LINKS ...])
#   A Qt-free static library. Its include root is the project root, so units
#   include each other as "fixlib/FIXLIB.h".
# quorel_ui_library(<target> SOURCES ... [LINKS ...])
#   A window library: links Qt 6 Widgets.
# quorel_test(<target> SOURCES ... [LINKS ...] [QT])
#   One GoogleTest binary registered with CTest; QT marks a window test, which
#   runs on the offscreen platform with the program's translator and font
#   (its main links the Qt platform library for that).

set(QUOREL_ENGINE_TARGETS "" CACHE INTERNAL "")

# Unity builds (QUOREL_UNITY, used by the test command) compile each target's
# units in a few large batches, which halves a cold build. Units whose private
# helpers share a name with another unit's of the same target stay out of the
# batches; cmake/unity_skip.txt lists them relative to the project root.
if(QUOREL_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/unity_skip.txt _quorel_unity_skip REGEX "^[^#]")
  list(TRANSFORM _quorel_unity_skip PREPEND ${PROJECT_SOURCE_DIR}/)
  set(QUOREL_UNITY_SKIP ${_quorel_unity_skip} CACHE INTERNAL "")
endif()

# quorel_precompiled(<target> ENGINE|TEST|QTTEST): in a unity tree, the
# target's units start from headers compiled once for the tree (standard
# headers; GoogleTest's too for TEST; some of Qt's widget headers as well for
# QTTEST), which the batches of most targets, and every fuzz target, would
# otherwise each parse again: a quarter of clang's tree, a tenth or less of a
# test unit in GCC's. A target reuses the headers of a small donor whose
# compile flags equal its own (a mismatch is a warning, so it fails the
# build). GCC's tree precompiles for test targets only, which it builds
# unoptimised: given precompiled headers at -O2, GCC 12 reports false bounds
# faults inside libstdc++'s strings. The default configuration builds without
# them, and the include check compiles each unit without them: a unit still
# includes what it uses.
set(QUOREL_PCH_ENGINE <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <limits> <map> <memory> <optional> <sstream> <string>
    <string_view> <utility> <vector>)
set(QUOREL_PCH_TEST ${QUOREL_PCH_ENGINE} <random> <set> <gtest/gtest.h>)
# Not Qt's test header: it reads a macro that names each test target's own folder.
set(QUOREL_PCH_QTTEST ${QUOREL_PCH_TEST} <QApplication> <QLabel> <QLineEdit> <QPushButton>
    <QScrollBar> <QTimer>)
function(quorel_precompiled name kind)
  if(NOT QUOREL_UNITY OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(Clang|GNU)$" OR
     (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND kind STREQUAL "ENGINE"))
    return()
  endif()
  set(_donor quorel_pch_${kind})
  if(NOT TARGET ${_donor})
    set(_src ${CMAKE_BINARY_DIR}/${_donor}.cpp)
    file(CONFIGURE OUTPUT ${_src} CONTENT "")  # unchanged on a new configure: nothing to rebuild
    add_library(${_donor} OBJECT ${_src})
    target_include_directories(${_donor} PRIVATE ${PROJECT_SOURCE_DIR})
    set_property(TARGET ${_donor} PROPERTY AUTOMOC OFF)
    if(kind STREQUAL "TEST" OR kind STREQUAL "QTTEST")
      target_link_libraries(${_donor} PRIVATE GTest::gtest GTest::gmock)
      quorel_test_compile_options(${_donor})
    endif()
    if(kind STREQUAL "QTTEST")
      target_link_libraries(${_donor} PRIVATE Qt6::Widgets)
    endif()
    # Without the headers' times in it the precompiled file is the same for
    # the same headers, so ccache (sloppy on precompiled headers in the test
    # command) finds its users in a fresh tree as well.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${_donor} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
    target_precompile_headers(${_donor} PRIVATE ${QUOREL_PCH_${kind}})
  endif()
  target_precompile_headers(${name} REUSE_FROM ${_donor})
endfunction()

# quorel_unity_skip(<sources>): keeps the listed clashing units out of the batches.
function(quorel_unity_skip)
  if(NOT QUOREL_UNITY)
    return()
  endif()
  foreach(_f IN LISTS ARGN)
    get_filename_component(_abs ${_f} ABSOLUTE)
    if(_abs IN_LIST QUOREL_UNITY_SKIP)
      set_source_files_properties(${_f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
set(QUOREL_ALL_TARGETS "" CACHE INTERNAL "")
set(QUOREL_TEST_TARGETS "" CACHE INTERNAL "")

# quorel_folder_sources(<var>)
#   The units of the calling folder (not of its sub-folders): a folder builds
#   exactly one library, so the folder alone decides where a new file belongs.
function(quorel_folder_sources var)
  file(GLOB _s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(${var} ${_s} PARENT_SCOPE)
endfunction()

# Every library and test is listed for the layering check.
function(quorel_register_target name)
  set(QUOREL_ALL_TARGETS ${QUOREL_ALL_TARGETS} ${name} CACHE INTERNAL "")
endfunction()
set(QUOREL_ENGINE_TESTS "" CACHE INTERNAL "")
set(QUOREL_UNBUILT_TESTS "" CACHE INTERNAL "")

function(quorel_engine_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  quorel_unity_skip(${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINKS})
  set_property(TARGET ${name} PROPERTY AUTOMOC OFF)
  quorel_precompiled(${name} ENGINE)
  set(QUOREL_ENGINE_TARGETS ${QUOREL_ENGINE_TARGETS} ${name} CACHE INTERNAL "")
  quorel_register_target(${name})
endfunction()

function(quorel_ui_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  quorel_unity_skip(${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINKS} Qt6::Widgets Qt6::PrintSupport)
  quorel_register_target(${name})
endfunction()

function(quorel_test_compile_options name)
  # Test code is built unoptimised (half the compile time of -O1; the engine
  # it links keeps the build's own optimisation, and the sanitizers still see
  # every access) and, in the fuzz tree, without the fuzzers' coverage hooks.
  target_compile_options(${name} PRIVATE -O0 $<$<BOOL:${QUOREL_FUZZ}>:-fno-sanitize=fuzzer-no-link>)
  # In a unity batch GCC takes each test file for a header of the batch and
  # flags every fixture in an anonymous namespace that a test class derives
  # from (-Wsubobject-linkage), which holds only for real headers.
  if(QUOREL_UNITY)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# quorel_test(<name> [QT] [UNSANITIZED] SOURCES ... LINKS ...)
#   QT: a window test (offscreen platform). UNSANITIZED: the binary holds checks
#   that only an unsanitized build can make (address-space limits, peak memory),
#   so it is built even where QUOREL_BUILD_ENGINE_TESTS is off.
function(quorel_test name)
  cmake_parse_arguments(A "QT;UNSANITIZED" "" "SOURCES;LINKS" ${ARGN})
  list(FILTER A_SOURCES EXCLUDE REGEX "(qt_)?test_main")
  if(NOT A_SOURCES)
    return()
  endif()
  # Both mains run the tests inside a temporary folder of the process's own.
  if(A_QT)
    list(APPEND A_SOURCES ${PROJECT_SOURCE_DIR}/tests/qt_test_main.cpp)
  else()
    list(APPEND A_SOURCES ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
  endif()
  # Without engine tests the target still exists (the layering check reads its
  # sources and links) but is neither built nor run.
  if(NOT A_QT AND NOT A_UNSANITIZED AND NOT QUOREL_BUILD_ENGINE_TESTS)
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
    quorel_unity_skip(${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gtest GTest::gmock)
    set_property(TARGET ${name} PROPERTY AUTOMOC OFF)
    set(QUOREL_TEST_TARGETS ${QUOREL_TEST_TARGETS} ${name} CACHE INTERNAL "")
    set(QUOREL_UNBUILT_TESTS ${QUOREL_UNBUILT_TESTS} ${name} CACHE INTERNAL "")
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  quorel_unity_skip(${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gtest GTest::gmock)
  quorel_test_compile_options(${name})
  set(QUOREL_TEST_TARGETS ${QUOREL_TEST_TARGETS} ${name} CACHE INTERNAL "")
  if(A_QT)
    target_link_libraries(${name} PRIVATE quorel_platform_qt Qt6::Widgets Qt6::Test)
    quorel_precompiled(${name} QTTEST)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    set_property(TARGET ${name} PROPERTY AUTOMOC OFF)
    quorel_precompiled(${name} TEST)
    add_test(NAME ${name} COMMAND ${name})
    set(QUOREL_ENGINE_TESTS ${QUOREL_ENGINE_TESTS} ${name} CACHE INTERNAL "")
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT_MODIFICATION "QUOREL_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  foreach(_cost IN LISTS QUOREL_TEST_COSTS)
    if(_cost MATCHES "^${name}=(.*)$")
      set_tests_properties(${name} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
endfunction()

# SPDX-License-Identifier: GPL-3.0-or-later
# qo_subsystem(<name> [DEPS <targets>] [UI_DEPS <targets>])
#
# One subsystem folder gives two libraries: qo_<name> from the folder's own sources (model code,
# linked without Qt Widgets) and qo_<name>_ui from its ui/ subfolder (windows). The link line holds
# the boundary: only the _ui library may reach Qt6::Widgets.
function(qo_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  file(GLOB_RECURSE model_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER model_sources EXCLUDE REGEX "/(ui|engine)/")
  file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)

  add_library(qo_${name} STATIC ${model_sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(qo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qo_${name} PUBLIC ${ARG_DEPS})

  add_library(qo_${name}_ui STATIC ${ui_sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(qo_${name}_ui PUBLIC qo_${name} Qt6::Widgets ${ARG_UI_DEPS})
endfunction()

# qo_test_suite(<subsystem> [DEPS <targets>]): every tests/<subsystem>/*.cpp in one GoogleTest
# executable, registered with CTest test by test.
function(qo_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(qo_tests_${name} ${sources})
  target_link_libraries(qo_tests_${name} PRIVATE ${ARG_DEPS} qo_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(qo_tests_${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

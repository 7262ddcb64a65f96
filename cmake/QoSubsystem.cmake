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
  list(FILTER model_sources EXCLUDE REGEX "/(ui|engine|modules)/")
  file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)

  add_library(qo_${name} STATIC ${model_sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(qo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qo_${name} PUBLIC ${ARG_DEPS})

  add_library(qo_${name}_ui STATIC ${ui_sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(qo_${name}_ui PUBLIC qo_${name} Qt6::Widgets ${ARG_UI_DEPS})
endfunction()

# qo_module(<name> <entry source> DEPS <targets>): a shared module qo-<name>.so beside the program
# (platform/module_loader.h), made of its entry and the static library of its code. The program
# depends on it, so that building the program builds its modules too.
set(QO_MODULE_DIR ${PROJECT_BINARY_DIR}/src/app CACHE INTERNAL "Where the modules are built, beside the program")
function(qo_module name entry)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(qo-${name} MODULE ${entry})
  target_include_directories(qo-${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qo-${name} PRIVATE ${ARG_DEPS})
  set_target_properties(qo-${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${QO_MODULE_DIR})
  set_property(GLOBAL APPEND PROPERTY QO_MODULES qo-${name})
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

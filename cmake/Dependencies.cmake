find_package(PkgConfig REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
if(QB6_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(QB6_BENCH AND NOT QB6_SANITIZE AND NOT QB6_FUZZ)
  find_package(benchmark CONFIG REQUIRED)
endif()
if(QB6_WITH_QT AND QB6_FUZZ)
  # The fuzz build adds the Qt layers (layout and painting) where Qt is installed.
  find_package(Qt6 QUIET COMPONENTS Core Gui Widgets PrintSupport)
  if(NOT Qt6_FOUND)
    set(QB6_WITH_QT OFF)
  endif()
elseif(QB6_WITH_QT)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
endif()
if(QB6_WITH_QT)
  # The class overview's spreadsheet, written by qb6-render.
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
endif()

# qb6_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, its cases run by ctest.
function(qb6_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  qb6_target_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QB6_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             QB6_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Settings every target of the project shares.
add_library(velmora_options INTERFACE)
target_compile_options(velmora_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wshadow)
target_compile_definitions(velmora_options INTERFACE
  QT_NO_SIGNALS_SLOTS_KEYWORDS
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_USE_QSTRINGBUILDER
  QT_STRICT_ITERATORS
  VELMORA_VERSION="${PROJECT_VERSION}")
if(DEFINED ENV{CI})
  target_compile_options(velmora_options INTERFACE -Werror)
endif()

# Everything, the simulator and the benchmarks included, so that memory passed between
# our libraries is checked on both sides. scripts/sanitize.sh builds and tests with it.
option(VELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELMORA_SANITIZE)
  # -O1 and line tables only: fast enough to run, file:line in every report, and far
  # cheaper to compile than the full optimisation and debug information.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
  # Any finding fails the test that found it. Leaks count too, except the ones listed
  # (with their reasons) in the suppressions file, all of them in system libraries.
  set(VELMORA_SANITIZER_ENVIRONMENT
      "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()

# Adds a subfolder's CMakeLists for every subsystem folder that has one.
function(velmora_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# velmora_add_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# One QtTest executable per class under test, run headless by CTest.
function(velmora_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE velmora_options velmora_testsupport Qt6::Test ${T_LIBS})
  # One precompiled header for every test. QtTest defines its build and source folders
  # per folder, which would make the header unusable elsewhere; no test looks for data
  # files through them, so they are left undefined.
  set(testcase_folders -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  if(NOT TARGET velmora_testpch)
    add_library(velmora_testpch OBJECT ${CMAKE_SOURCE_DIR}/tests/support/TestPch.cpp)
    target_link_libraries(velmora_testpch PRIVATE velmora_options velmora_testsupport Qt6::Test)
    target_compile_options(velmora_testpch PRIVATE ${testcase_folders})
    target_precompile_headers(velmora_testpch PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/TestPch.h)
  endif()
  target_compile_options(${T_NAME} PRIVATE ${testcase_folders})
  target_precompile_headers(${T_NAME} REUSE_FROM velmora_testpch)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(environment QT_QPA_PLATFORM=offscreen VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      VELMORA_BINARY_DIR=${CMAKE_BINARY_DIR})
  if(VELMORA_SANITIZE)
    # Instrumented code runs several times slower. The options reach the processes a
    # test starts (velmora-cli, the simulator) through the environment as well.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
    list(APPEND environment ${VELMORA_SANITIZER_ENVIRONMENT})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
endfunction()

# Headers are included by their path under src/, e.g. "util/IniFile.h".
target_include_directories(velmora_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

# Every window library (velmora_util_ui and each STATIC library of a src/<subsystem>/ui
# folder) shares one precompiled header of the widget headers they all parse.
function(velmora_precompile_window_libraries)
  add_library(velmora_uipch OBJECT ${CMAKE_SOURCE_DIR}/src/util/ui/WidgetsPch.cpp)
  target_link_libraries(velmora_uipch PRIVATE velmora_options Qt6::Widgets)
  target_precompile_headers(velmora_uipch PRIVATE ${CMAKE_SOURCE_DIR}/src/util/ui/WidgetsPch.h)
  target_precompile_headers(velmora_util_ui REUSE_FROM velmora_uipch)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/src/*/ui)
  foreach(folder IN LISTS folders)
    if(NOT EXISTS ${folder}/CMakeLists.txt)
      continue()
    endif()
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        target_precompile_headers(${target} REUSE_FROM velmora_uipch)
      endif()
    endforeach()
  endforeach()
endfunction()

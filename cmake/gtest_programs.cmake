# GoogleTest programs of the project, native or cross-built, and the tools
# that run Windows programs under Wine for the tests.
find_package(GTest REQUIRED)
include(GoogleTest)

set(HALVORN_WARNING_FLAGS -Wall -Wextra)
if(HALVORN_WERROR)
  list(APPEND HALVORN_WARNING_FLAGS -Werror)
endif()

# A Windows build made on another system runs its own programs under Wine.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(HALVORN_TESTS_UNDER_WINE ON)
else()
  set(HALVORN_TESTS_UNDER_WINE OFF)
endif()

# halvorn_windows_c_program(<target> <output> <source> [header...]) builds one
# C file of tests/support into a Windows program with the MinGW-w64 C
# compiler, from any build: the target makes <output>.
function(halvorn_windows_c_program target output source)
  find_program(HALVORN_MINGW_CC x86_64-w64-mingw32-gcc-posix REQUIRED)
  set(depends "${CMAKE_SOURCE_DIR}/tests/support/${source}")
  foreach(header IN LISTS ARGN)
    list(APPEND depends "${CMAKE_SOURCE_DIR}/tests/support/${header}")
  endforeach()
  add_custom_command(OUTPUT "${output}"
    COMMAND "${HALVORN_MINGW_CC}" -O2 ${HALVORN_WARNING_FLAGS} -o "${output}"
            "${CMAKE_SOURCE_DIR}/tests/support/${source}"
    DEPENDS ${depends}
    COMMENT "Cross-building ${source} of the tests"
    VERBATIM)
  add_custom_target(${target} DEPENDS "${output}")
endfunction()

# The Windows runner that starts a Windows program under Wine and reports
# its exit code (tests/support/wine_run.c): built for the cross build's own
# tests and for a native build's tests of the Windows program.
set(HALVORN_WINE_RUN "${CMAKE_BINARY_DIR}/tests/halvorn_wine_run.exe")
if(HALVORN_TESTS_UNDER_WINE OR HALVORN_WINDOWS_PROGRAM_DIR)
  halvorn_windows_c_program(halvorn_wine_run "${HALVORN_WINE_RUN}" wine_run.c wine_report.h)
endif()

if(HALVORN_TESTS_UNDER_WINE)
  # Cross-built tests run under Wine through CTest's emulator, a native
  # program built from the tests' launcher (tests/under_wine.cpp), which
  # passes them only on the runner's report of exit code 0.
  find_program(HALVORN_WINE NAMES wine wine64 REQUIRED)
  find_program(HALVORN_HOST_CXX NAMES c++ g++ REQUIRED)
  set(HALVORN_UNDER_WINE "${CMAKE_BINARY_DIR}/tests/halvorn_under_wine")
  set(sources "${CMAKE_SOURCE_DIR}/tests/under_wine.cpp" "${CMAKE_SOURCE_DIR}/tests/support/launch.cpp")
  add_custom_command(OUTPUT "${HALVORN_UNDER_WINE}"
    COMMAND "${HALVORN_HOST_CXX}" -std=c++20 -O2 ${HALVORN_WARNING_FLAGS} -I "${CMAKE_SOURCE_DIR}/tests"
            -o "${HALVORN_UNDER_WINE}" ${sources}
    DEPENDS ${sources} "${CMAKE_SOURCE_DIR}/tests/support/launch.h" "${CMAKE_SOURCE_DIR}/tests/support/wine_report.h"
    COMMENT "Building the native emulator that runs the cross-built tests under Wine"
    VERBATIM)
  add_custom_target(halvorn_under_wine DEPENDS "${HALVORN_UNDER_WINE}")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${HALVORN_UNDER_WINE};${HALVORN_WINE};${HALVORN_WINE_RUN}")
endif()

# Registers the tests that a GoogleTest program lists (gtest_discover_tests
# with the arguments after the target). When the built program lists none,
# gtest_discover_tests registers nothing and says nothing: then the test run
# fails before any test, with the reason.
function(halvorn_discover_tests target)
  gtest_discover_tests(${target} ${ARGN})
  set(check "${CMAKE_CURRENT_BINARY_DIR}/${target}_lists_tests.cmake")
  file(GENERATE OUTPUT "${check}" CONTENT
"if(EXISTS \"$<TARGET_FILE:${target}>\" AND NOT ${target}_TESTS)
  message(SEND_ERROR \"$<TARGET_FILE:${target}> lists no tests: --gtest_list_tests printed no test names\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${check}")
endfunction()

# Registers the tests of a GoogleTest program with CTest. A cross-built
# program is listed when CTest runs, under the emulator (Wine) and the test
# run's environment, not while building; on Windows its DLLs go beside it.
function(halvorn_gtest_program target)
  if(CMAKE_CROSSCOMPILING)
    halvorn_discover_tests(${target} PROPERTIES TIMEOUT 120 DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
  else()
    halvorn_discover_tests(${target} PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)
  endif()
  if(HALVORN_TESTS_UNDER_WINE)
    add_dependencies(${target} halvorn_wine_run halvorn_under_wine)
  endif()
  if(WIN32)
    halvorn_copy_runtime_dlls(${target})
  endif()
endfunction()

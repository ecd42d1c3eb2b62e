# GoogleTest programs of the project, native or cross-built.
find_package(GTest REQUIRED)
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  # Cross-built tests run under Wine, started by a Windows program that
  # reports their exit code (tests/support/wine_run.c), through a script that
  # hands CTest their output once they have ended (cmake/run_under_wine.sh).
  find_program(HALVORN_WINE NAMES wine wine64 REQUIRED)
  add_executable(halvorn_wine_run "${CMAKE_SOURCE_DIR}/tests/support/wine_run.c")
  target_compile_options(halvorn_wine_run PRIVATE -Wall -Wextra $<$<BOOL:${HALVORN_WERROR}>:-Werror>)
  set_target_properties(halvorn_wine_run PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      "${CMAKE_SOURCE_DIR}/cmake/run_under_wine.sh;${HALVORN_WINE};${CMAKE_BINARY_DIR}/tests/halvorn_wine_run.exe")
endif()

# Registers the tests of a GoogleTest program with CTest. A cross-built
# program is listed when CTest runs, under the emulator (Wine) and the test
# run's environment, not while building; on Windows its DLLs go beside it.
function(halvorn_gtest_program target)
  if(CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${target} PROPERTIES TIMEOUT 120 DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
  else()
    gtest_discover_tests(${target} PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_dependencies(${target} halvorn_wine_run)
  endif()
  if(WIN32)
    halvorn_copy_runtime_dlls(${target})
  endif()
endfunction()

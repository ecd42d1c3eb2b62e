# GoogleTest programs of the project, native or cross-built.
find_package(GTest REQUIRED)
include(GoogleTest)

# Registers the tests of a GoogleTest program with CTest. A cross-built
# program is listed when CTest runs, under the emulator (Wine) and the test
# run's environment, not while building; on Windows its DLLs go beside it.
function(halvorn_gtest_program target)
  if(CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${target} PROPERTIES TIMEOUT 120 DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
  else()
    gtest_discover_tests(${target} PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)
  endif()
  if(WIN32)
    halvorn_copy_runtime_dlls(${target})
  endif()
endfunction()

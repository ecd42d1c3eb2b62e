# Windows: every DLL a program needs goes beside it, so that its folder can
# be copied to a Windows machine and started as it is. The DLLs are found by
# following the program's imports, and theirs, through the Windows prefix and
# the MinGW runtime; an import found in neither is a system DLL.
find_program(HALVORN_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
find_program(HALVORN_OBJCOPY NAMES x86_64-w64-mingw32-objcopy objcopy REQUIRED)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE HALVORN_MINGW_STDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libwinpthread-1.dll
  OUTPUT_VARIABLE HALVORN_MINGW_WINPTHREAD OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(HALVORN_MINGW_RUNTIME_DIR "${HALVORN_MINGW_STDCXX}" DIRECTORY)
get_filename_component(HALVORN_MINGW_SYSROOT_DIR "${HALVORN_MINGW_WINPTHREAD}" DIRECTORY)
set(HALVORN_DLL_DIRS "${HALVORN_WINDOWS_PREFIX}/bin" "${HALVORN_MINGW_RUNTIME_DIR}" "${HALVORN_MINGW_SYSROOT_DIR}")

# Copies the DLLs target needs into its own folder after each link. The
# program folder is the one a user copies: there the program and its DLLs go
# without their debug sections, which are kept in symbols/ beside it.
function(halvorn_copy_runtime_dlls target)
  set(ship "")
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(folder STREQUAL HALVORN_OUTPUT_DIR)
    set(ship "-DOBJCOPY=${HALVORN_OBJCOPY}" "-DSYMBOLS_DIR=${CMAKE_BINARY_DIR}/symbols")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DOBJDUMP=${HALVORN_OBJDUMP}" "-DPROGRAM=$<TARGET_FILE:${target}>"
            "-DSEARCH_DIRS=${HALVORN_DLL_DIRS}" ${ship} -P "${CMAKE_SOURCE_DIR}/cmake/copy_runtime_dlls.cmake"
    VERBATIM)
endfunction()

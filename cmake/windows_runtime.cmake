# Windows: every DLL a program needs goes beside it, so that its folder can
# be copied to a Windows machine and started as it is. The DLLs are found by
# following the program's imports, and theirs, through the Windows prefix and
# the MinGW runtime; an import found in neither is a system DLL.
find_program(HALVORN_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE HALVORN_MINGW_STDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libwinpthread-1.dll
  OUTPUT_VARIABLE HALVORN_MINGW_WINPTHREAD OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(HALVORN_MINGW_RUNTIME_DIR "${HALVORN_MINGW_STDCXX}" DIRECTORY)
get_filename_component(HALVORN_MINGW_SYSROOT_DIR "${HALVORN_MINGW_WINPTHREAD}" DIRECTORY)
set(HALVORN_DLL_DIRS "${HALVORN_WINDOWS_PREFIX}/bin" "${HALVORN_MINGW_RUNTIME_DIR}" "${HALVORN_MINGW_SYSROOT_DIR}")

# Copies the DLLs target needs into its own folder after each link.
function(halvorn_copy_runtime_dlls target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DOBJDUMP=${HALVORN_OBJDUMP}" "-DPROGRAM=$<TARGET_FILE:${target}>"
            "-DSEARCH_DIRS=${HALVORN_DLL_DIRS}" -P "${CMAKE_SOURCE_DIR}/cmake/copy_runtime_dlls.cmake"
    VERBATIM)
endfunction()

# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the -posix
# compilers: C++ threads and HarfBuzz need them). The project and its Windows
# dependencies both build with this file:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DHALVORN_WINDOWS_PREFIX=<where the Windows libraries are installed> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres REQUIRED)

# try_compile projects read this file again: pass the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HALVORN_WINDOWS_PREFIX)

# Libraries, headers and packages come only from the MinGW sysroot and the
# Windows prefix; programs (the build's own tools) only from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${HALVORN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers from the Windows prefix only, never from the host.
if(HALVORN_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${HALVORN_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

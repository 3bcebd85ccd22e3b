# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads: std::thread works).
# Used for the libraries the Windows build compiles itself and for the game.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(krellix_mingw x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${krellix_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${krellix_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${krellix_mingw}-windres)
set(CMAKE_AR ${krellix_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${krellix_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the cross prefix and the prefix the libraries were built
# into (KRELLIX_WINDOWS_PREFIX), never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${krellix_mingw} ${KRELLIX_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KRELLIX_WINDOWS_PREFIX)

# pkg-config reads only the libraries' own .pc files.
if(KRELLIX_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${KRELLIX_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# One self-contained program: the compiler's own runtime is linked in too.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads).
# The libraries Debian ships only for Linux come from the cache that
# scripts/windows-deps fills; its prefix is DRAVNA_MINGW_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DRAVNA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DRAVNA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRAVNA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DRAVNA_MINGW_TRIPLE}-windres)

if(NOT DRAVNA_MINGW_PREFIX)
  if(DEFINED ENV{DRAVNA_MINGW_PREFIX})
    set(DRAVNA_MINGW_PREFIX $ENV{DRAVNA_MINGW_PREFIX})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(DRAVNA_MINGW_PREFIX $ENV{XDG_CACHE_HOME}/dravna-mingw/prefix)
  else()
    set(DRAVNA_MINGW_PREFIX $ENV{HOME}/.cache/dravna-mingw/prefix)
  endif()
endif()
# try_compile projects read this file again without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DRAVNA_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${DRAVNA_MINGW_TRIPLE} ${DRAVNA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cache; its .pc files already carry the static
# dependencies.
set(PKG_CONFIG_EXECUTABLE /usr/bin/pkg-config CACHE FILEPATH "")
set(ENV{PKG_CONFIG_LIBDIR} ${DRAVNA_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# One self-contained .exe: no libstdc++/libgcc/winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine on this machine.
find_program(DRAVNA_WINE NAMES wine wine64)
if(DRAVNA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAVNA_WINE})
endif()

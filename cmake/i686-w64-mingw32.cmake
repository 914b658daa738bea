# 32-bit Windows with mingw-w64 (posix threads) on a Linux machine; scripts/install-deps
# --windows installs the compilers and wine, scripts/build-windows-deps builds the libraries
# into the deps prefix. Cross-built programs run under wine, so CTest runs the tests here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAVPREFS_MINGW_TARGET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVPREFS_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVPREFS_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVPREFS_MINGW_TARGET}-windres)

# A 64-bit time_t, as on every other build: the 32-bit C runtime's default is 32 bits (2038).
# Everything built with this file (the libraries of the deps prefix too) sees the same one.
set(TAVPREFS_MINGW_FLAGS "-D__MINGW_USE_VC2005_COMPAT")
set(CMAKE_C_FLAGS_INIT ${TAVPREFS_MINGW_FLAGS})
set(CMAKE_CXX_FLAGS_INIT ${TAVPREFS_MINGW_FLAGS})

# Where scripts/build-windows-deps installs SQLite, Crypto++, pugixml and GoogleTest.
if(NOT TAVPREFS_WINDOWS_DEPS)
  get_filename_component(TAVPREFS_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-win/deps
                         ABSOLUTE)
endif()
set(TAVPREFS_WINDOWS_DEPS ${TAVPREFS_WINDOWS_DEPS} CACHE PATH
    "Install prefix of the cross-built dependencies")
# Libraries, headers and packages only of the target: the compiler's own and the deps prefix.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVPREFS_MINGW_TARGET} ${TAVPREFS_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${TAVPREFS_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The try_compile projects of the checks see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVPREFS_WINDOWS_DEPS)

# Programs carry the compiler's runtime (libgcc, libstdc++, winpthreads) inside, so that
# they start under wine, and on a Windows machine, without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wine in a prefix of the build folder's own (WINEPREFIX), without a display
# (WINEDEBUG=-all and the rest: cmake/wine-run).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine)

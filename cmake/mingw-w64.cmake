# Cross-builds the Windows programs on Linux with Debian's mingw-w64 (the
# posix thread model, so that std::thread and std::mutex work) and runs what
# the build runs (test discovery, ctest) through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# Libraries built for Windows by scripts/build-windows-deps.sh, then the
# compiler's own sysroot (zlib from libz-mingw-w64-dev).
get_filename_component(_project_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(WINDOWS_DEPS_DIR ${_project_dir}/third_party/windows CACHE PATH "Windows builds of the third-party libraries")
set(CMAKE_FIND_ROOT_PATH ${WINDOWS_DEPS_DIR} /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees only the Windows libraries, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} ${WINDOWS_DEPS_DIR}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Static executables: nothing to ship beside them but Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs the test programs for gtest_discover_tests and ctest, in a
# prefix of the build folder's own (created on first use), without its
# debugging chatter.
find_program(WINE_PROGRAM NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine
    WINEDEBUG=-all ${WINE_PROGRAM})

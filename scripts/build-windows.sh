#!/bin/sh
# Cross-builds the Windows programs and their tests on Linux into the folder
# given (default: build-windows): installs the mingw-w64 compiler, Wine and
# the tools the third-party builds need, builds those libraries once
# (scripts/build-windows-deps.sh), fetches the engine's SQLite, then
# configures with cmake/mingw-w64.cmake and builds.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-windows}"
PACKAGES="g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev googletest \
cmake ninja-build pkg-config dpkg-dev autoconf automake libtool"
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
./scripts/install-packages.sh $PACKAGES
./scripts/build-windows-deps.sh
./scripts/fetch-sqlite.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64.cmake"
# Two jobs: the machines that build this are shared.
cmake --build "$BUILD_DIR" -j "${JOBS:-2}"

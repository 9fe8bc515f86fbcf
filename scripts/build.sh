#!/bin/sh
# Configures and builds into the folder given (default: build).
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
SAN=OFF
[ "${SANITIZE:-0}" = "1" ] && SAN=ON
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE="$SAN"
cmake --build "$BUILD_DIR" -j "$(nproc)"

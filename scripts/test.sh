#!/bin/sh
# Installs what is missing, builds with the sanitizers and runs every test,
# then the fuzz targets (scripts/fuzz.sh), then the Windows build and its
# tests under Wine.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
SANITIZE=1 ./scripts/build.sh build-test
(cd build-test && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$(nproc)")
# Then every reader of outside input under libFuzzer, for a bounded time each.
./scripts/fuzz.sh
# Then Windows: the cross-build, its test programs under Wine, the three
# programs as an office runs them (the update service and the publisher of
# the Linux build above serve them), and the files both systems share.
./scripts/build-windows.sh build-windows
./scripts/test-windows.sh build-windows
ASAN_OPTIONS=detect_leaks=0 ./scripts/test-windows-programs.sh build-windows build-test
ASAN_OPTIONS=detect_leaks=0 ./scripts/test-cross-system.sh build-windows build-test

#!/bin/sh
# Installs what is missing, builds with the sanitizers and runs every test,
# then the fuzz targets (scripts/fuzz.sh), then the Windows build: its tests
# under Wine, its three programs under Wine against the Linux update service,
# and the files each system writes read by the other.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
SANITIZE=1 ./scripts/build.sh build-test
(cd build-test && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$(nproc)")
# Then every reader of outside input under libFuzzer, for a bounded time each.
./scripts/fuzz.sh
# The Windows build (installs mingw-w64 and Wine, builds the third-party
# libraries from Debian's sources once) and its tests; the Linux programs
# they talk to come from build-test.
JOBS="$(nproc)" ./scripts/build-windows.sh build-windows
JOBS="$(nproc)" ./scripts/test-windows.sh build-windows
export ASAN_OPTIONS=detect_leaks=0
./scripts/test-windows-programs.sh build-windows build-test
./scripts/test-cross-system.sh build-windows build-test

#!/bin/sh
# Installs what is missing, builds with the sanitizers and runs every test,
# then the fuzz targets (scripts/fuzz.sh).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
SANITIZE=1 ./scripts/build.sh build-test
(cd build-test && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$(nproc)")
# Then every reader of outside input under libFuzzer, for a bounded time each.
./scripts/fuzz.sh

#!/bin/sh
# Installs the Debian packages the build and the tests need, then fetches the
# engine's SQLite (scripts/fetch-sqlite.sh); does nothing when all is present.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libssl-dev qt6-base-dev sqlcipher libcurl4-openssl-dev libzip-dev 7zip libcpp-httplib-dev \
libsodium-dev"
# Peers in the tests: the maker's signing tool, a web server as an HTTPS
# mirror, and the tool that makes the test certificates.
PACKAGES="$PACKAGES minisign nginx openssl"
# The demo and the benchmarks find a free port and wait for the service with these.
PACKAGES="$PACKAGES python3 curl unzip"
# The fuzz targets: clang and its runtime, which holds libFuzzer (libclang_rt.fuzzer).
PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev"
# npm fetches the SQLite amalgamation; machines that have Node.js already keep theirs.
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
"$(dirname "$0")/install-packages.sh" $PACKAGES
"$(dirname "$0")/fetch-sqlite.sh"

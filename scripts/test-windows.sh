#!/bin/sh
# Runs the Windows test programs of a cross-build (scripts/build-windows.sh)
# under Wine through ctest, one wineserver kept for the whole run
# (scripts/wine-common.sh). Arguments after the folder go to ctest.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-windows}"
[ $# -gt 0 ] && shift
# The native windows' tests draw on a display: without one, a virtual one
# (Xvfb) is made for the run.
if [ -z "${DISPLAY:-}" ] && [ -z "${TEST_WINDOWS_UNDER_XVFB:-}" ]; then
  if ! command -v xvfb-run >/dev/null 2>&1; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y xvfb xauth
  fi
  TEST_WINDOWS_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$(pwd)/scripts/test-windows.sh" "$BUILD_DIR" "$@"
fi
WIN="$(cd "$BUILD_DIR" && pwd)"
. ./scripts/wine-common.sh
trap wine_stop EXIT
wine_start
# The cases that hold Linux's behaviour only, named in tests/linux-only-cases.txt.
# A test that hangs fails after five minutes (the longest takes some 20 s).
EXCLUDED="$(grep -v '^#' tests/linux-only-cases.txt | grep . | paste -sd '|')"
(cd "$BUILD_DIR" && ctest --output-on-failure --timeout 300 -j "${JOBS:-2}" -E "^($EXCLUDED)\$" "$@")

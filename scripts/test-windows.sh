#!/bin/sh
# Runs the Windows test programs of a cross-build (scripts/build-windows.sh)
# under Wine through ctest, one wineserver kept for each pass
# (scripts/wine-common.sh). Arguments after the folder go to ctest.
#
# Two passes, the arguments given to both: every test without a display, as
# the programs run unattended (they then use the console, never a window
# nobody would answer); then the native windows' tests (label "display")
# under a display, a virtual one (Xvfb) when there is none, each window's
# picture going to window-pictures-win32/.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-windows}"
[ $# -gt 0 ] && shift
WIN="$(cd "$BUILD_DIR" && pwd)"
. ./scripts/wine-common.sh
# The cases that hold Linux's behaviour only, named in tests/linux-only-cases.txt.
EXCLUDED="$(grep -v '^#' tests/linux-only-cases.txt | grep . | paste -sd '|')"
# A test that hangs fails after five minutes (the longest takes some 20 s).
run_ctest() { (cd "$WIN" && ctest --output-on-failure --timeout 300 -j "${JOBS:-2}" "$@"); }

if [ -z "${TEST_WINDOWS_UNDER_XVFB:-}" ]; then
  trap wine_stop EXIT
  (
    unset DISPLAY WAYLAND_DISPLAY
    wine_start
    run_ctest -LE display -E "^($EXCLUDED)\$" "$@"
    wine_stop
  )
  if [ -z "${DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
      SUDO=""
      [ "$(id -u)" -ne 0 ] && SUDO="sudo"
      $SUDO apt-get update
      DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y xvfb xauth
    fi
    TEST_WINDOWS_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$(pwd)/scripts/test-windows.sh" "$BUILD_DIR" "$@"
  fi
fi
trap wine_stop EXIT
wine_start
run_ctest -L display -E "^($EXCLUDED)\$" "$@"

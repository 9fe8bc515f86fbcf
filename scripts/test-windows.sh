#!/bin/sh
# Runs the Windows test programs of a cross-build (scripts/build-windows.sh)
# under Wine through ctest: one wineserver is kept for the whole run, so that
# each program starts in a fraction of a second instead of seconds, in the
# build folder's own Wine prefix. Arguments after the folder go to ctest.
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
export WINEPREFIX="$(cd "$BUILD_DIR" && pwd)/wine"
export WINEDEBUG=-all
# Wine would ask to install Mono and Gecko on a new prefix; the tests need neither.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# Already running from an earlier run in this prefix is as good.
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
# Created once per prefix; later runs find it ready.
wine cmd /c exit 2>/dev/null || true
# The cases that hold Linux's behaviour only, named in tests/linux-only-cases.txt.
# A test that hangs fails after five minutes (the longest takes some 20 s).
EXCLUDED="$(grep -v '^#' tests/linux-only-cases.txt | grep . | paste -sd '|')"
(cd "$BUILD_DIR" && ctest --output-on-failure --timeout 300 -j "${JOBS:-2}" -E "^($EXCLUDED)\$" "$@")

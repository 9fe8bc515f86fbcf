# Shared by the scripts that run the Windows build under Wine; sourced, with
# WIN set to the Windows build folder. Each build folder has its own Wine
# prefix. One wineserver is kept for the whole script, so that each program
# starts in a fraction of a second instead of seconds; the caller ends it
# (wine_stop) when done.
export WINEPREFIX="$WIN/wine"
export WINEDEBUG=-all
# Wine would ask to install Mono and Gecko on a new prefix; nothing here needs either.
export WINEDLLOVERRIDES="mscoree=;mshtml="

wine_start() {
  # Already running from an earlier run in this prefix is as good.
  wineserver -p 2>/dev/null || true
  # Created once per prefix; later runs find it ready.
  wine cmd /c exit >/dev/null 2>&1 || true
}

wine_stop() { wineserver -k 2>/dev/null || true; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A Linux path as Wine's drive Z: names it.
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

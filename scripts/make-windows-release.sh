#!/bin/sh
# Makes a release of the Windows programs from a cross-build
# (scripts/build-windows.sh), in a folder (default dist):
#   skyfetch-windows-V.R.C.zip  skyfetch.exe, tabwarden.exe, tpsfix.exe and
#                               README.txt, to install by hand;
#   release/                    the same files as they lie in a system folder:
#                               what skyfetch-publish --source takes to publish
#                               them as the family's release, label "skyfetch";
#   mirror/skyfetch.zip         Skyfetch alone, which an older Skyfetch fetches
#                               from a download server's root to replace itself,
#                               and with --sign its signature (skyfetch.zip.minisig,
#                               trusted comment "skyfetch skyfetch.zip V.R.C").
# V.R.C is Skyfetch's version.
#
# Options:
#   --build DIR       the Windows build folder (default build-windows)
#   --out DIR         the release's folder (default dist; made anew)
#   --skyfetch EXE    another skyfetch.exe than the build's, with --version
#   --version V.R.C   that Skyfetch's version (default: the source's own)
#   --sign KEY        signs with this minisign secret key (a password comes
#                     from SKYFETCH_SIGN_PASSWORD, as for skyfetch-publish)
#   --releases DIR    also publishes into the update service's releases
#                     folder: the release with skyfetch-publish, then the
#                     archive and its signature at the folder's root, where
#                     the service serves them (unless a newer Skyfetch is
#                     published there already)
#   --publisher EXE   skyfetch-publish (default build/tools/publisher/skyfetch-publish)
set -e
cd "$(dirname "$0")/.."
BUILD=build-windows
OUT=dist
SKYFETCH=""
VERSION=""
KEY=""
RELEASES=""
PUBLISHER=build/tools/publisher/skyfetch-publish
fail() { echo "make-windows-release: $*" >&2; exit 1; }
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || fail "$1 needs a value"
  case "$1" in
    --build) BUILD="$2" ;;
    --out) OUT="$2" ;;
    --skyfetch) SKYFETCH="$2" ;;
    --version) VERSION="$2" ;;
    --sign) KEY="$2" ;;
    --releases) RELEASES="$2" ;;
    --publisher) PUBLISHER="$2" ;;
    *) fail "unknown option $1" ;;
  esac
  shift 2
done
if [ -n "$SKYFETCH" ] && [ -z "$VERSION" ]; then
  fail "--skyfetch needs --version"
fi
[ -n "$VERSION" ] || VERSION="$(./scripts/skyfetch-version.sh)"
echo "$VERSION" | grep -Eq '^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$' || fail "not a version: $VERSION"
[ -n "$SKYFETCH" ] || SKYFETCH="$BUILD/src/programs/skyfetch/skyfetch.exe"
TABWARDEN="$BUILD/src/programs/tabwarden/tabwarden.exe"
TPSFIX="$BUILD/tools/tpsfix/tpsfix.exe"
for f in "$SKYFETCH" "$TABWARDEN" "$TPSFIX"; do
  [ -f "$f" ] || fail "$f is missing (scripts/build-windows.sh builds it)"
done
[ -z "$KEY" ] || [ -f "$KEY" ] || fail "no key file $KEY"
[ -z "$RELEASES" ] || [ -d "$RELEASES" ] || fail "no releases folder $RELEASES"
[ -z "$RELEASES" ] || [ -x "$PUBLISHER" ] || fail "$PUBLISHER is missing (scripts/build.sh builds it)"

# zip (deflate) of the files given after the archive, each under its own name.
make_zip() {
  python3 - "$@" <<'EOF'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for path in sys.argv[2:]:
        z.write(path, os.path.basename(path))
EOF
}
# Signs a file with the key, its trusted comment given.
sign() {
  if [ -n "${SKYFETCH_SIGN_PASSWORD:-}" ]; then
    printf '%s\n' "$SKYFETCH_SIGN_PASSWORD" | minisign -S -s "$KEY" -m "$1" -t "$2" -x "$1.minisig" >/dev/null
  else
    minisign -S -s "$KEY" -m "$1" -t "$2" -x "$1.minisig" >/dev/null </dev/null
  fi
}

rm -rf "$OUT"
mkdir -p "$OUT/release" "$OUT/mirror"
cp "$SKYFETCH" "$OUT/release/skyfetch.exe"
cp "$TABWARDEN" "$OUT/release/tabwarden.exe"
cp "$TPSFIX" "$OUT/release/tpsfix.exe"
# People read it with Notepad: CR LF.
sed 's/$/\r/' packaging/windows/README.txt > "$OUT/release/README.txt"
make_zip "$OUT/skyfetch-windows-$VERSION.zip" "$OUT/release/skyfetch.exe" \
  "$OUT/release/tabwarden.exe" "$OUT/release/tpsfix.exe" "$OUT/release/README.txt"
make_zip "$OUT/mirror/skyfetch.zip" "$OUT/release/skyfetch.exe"
[ -z "$KEY" ] || sign "$OUT/mirror/skyfetch.zip" "skyfetch skyfetch.zip $VERSION"
echo "Release $VERSION of the Windows programs in $OUT:"
(cd "$OUT" && find . -type f | sort | sed 's|^\./|  |')

[ -n "$RELEASES" ] || exit 0
set -- --source "$OUT/release" --releases "$RELEASES" --label skyfetch --version "$VERSION"
[ -z "$KEY" ] || set -- "$@" --sign "$KEY"
"$PUBLISHER" "$@"
# The newest Skyfetch published keeps the root.
NEWEST="$(cd "$RELEASES" && ls -d skyfetch/*/*/* 2>/dev/null | sed 's|^skyfetch/||; s|/|.|g' |
  grep -E '^[0-9]+\.[0-9]+\.[0-9]+$' | sort -t. -k1,1n -k2,2n -k3,3n | tail -n 1)"
if [ "$NEWEST" != "$VERSION" ]; then
  echo "Skyfetch $NEWEST is newer: the root of $RELEASES keeps its archive"
  exit 0
fi
# Each file under a hidden name first (the service serves none such), then
# renamed into place: a download sees a whole file, old or new. Between the
# two renames the archive and its signature may disagree; Skyfetch then
# refuses the archive and takes it at its next run.
for f in skyfetch.zip.minisig skyfetch.zip; do
  [ -f "$OUT/mirror/$f" ] || continue
  cp "$OUT/mirror/$f" "$RELEASES/.$f.$$"
  mv -f "$RELEASES/.$f.$$" "$RELEASES/$f"
done
[ -n "$KEY" ] || rm -f "$RELEASES/skyfetch.zip.minisig"
echo "Skyfetch $VERSION published in $RELEASES, its archive at the root"

#!/bin/sh
# Installs what is missing, builds, and runs Tabwarden's start-up on a demo
# installation under ./demo: once to set the installation up, once more the
# same day (nothing to create) with a document waiting to be delivered, once
# as a service against a database folder that cannot be reached, and once
# from a folder where programs must not live; the last two stop with a line
# in the "sistema" log.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build
ROOT="$(pwd)/demo"
rm -rf "$ROOT"
mkdir -p "$ROOT/Sistema" "$ROOT/ProgramData/Sistema" "$ROOT/Base"
cp build/src/programs/tabwarden/tabwarden "$ROOT/Sistema/tabwarden.exe"
cp build/src/programs/tabwarden/tabwarden "$ROOT/ProgramData/Sistema/tabwarden.exe"
# Without a display the program runs on the console and ends after its checks.
unset DISPLAY WAYLAND_DISPLAY

echo "== First start: the installation is set up in $ROOT/Base"
"$ROOT/Sistema/tabwarden.exe" pc="$ROOT/Base"
echo "== Folder tree:"
(cd "$ROOT/Base" && find . -type d | sort)
echo "== Notice file System/LEIA-ME.txt:"
cat "$ROOT/Base/System/LEIA-ME.txt"
echo "== Installation settings Dados/ConfigI.tps:"
cat "$ROOT/Base/Dados/ConfigI.tps"

echo "== Second start the same day, with a document parked while the database was away:"
mkdir -p "$ROOT/Sistema/tmp/needskyfetch"
echo "<nfeProc/>" > "$ROOT/Sistema/tmp/needskyfetch/document.xml"
"$ROOT/Sistema/tabwarden.exe" pc="$ROOT/Base"
echo "== Delivered into memorizar:"
ls "$ROOT/Base/memorizar"

echo "== As a service, database folder unreachable (exit code 1 expected):"
set +e
"$ROOT/Sistema/tabwarden.exe" svc=1 pc="$ROOT/Servidor/Dados"
echo "exit code: $?"
set -e
cat "$ROOT"/Sistema/tmp/log-sistema_*.log

echo "== Start from a folder under ProgramData (refused, exit code 1 expected):"
set +e
"$ROOT/ProgramData/Sistema/tabwarden.exe" svc=1
echo "exit code: $?"
set -e
echo "== Its log:"
cat "$ROOT"/ProgramData/Sistema/tmp/log-sistema_*.log

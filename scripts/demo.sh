#!/bin/sh
# Installs what is missing, builds, and runs Tabwarden's start-up on a demo
# installation under ./demo: once to set the installation up, once more the
# same day (nothing to create), and once from a folder where programs must
# not live, which stops with a line in the "sistema" log.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build
ROOT="$(pwd)/demo"
rm -rf "$ROOT"
mkdir -p "$ROOT/Sistema" "$ROOT/ProgramData/Sistema"
cp build/src/programs/tabwarden/tabwarden "$ROOT/Sistema/tabwarden.exe"
cp build/src/programs/tabwarden/tabwarden "$ROOT/ProgramData/Sistema/tabwarden.exe"

echo "== First start: the installation is set up in $ROOT/Base"
"$ROOT/Sistema/tabwarden.exe" pc="$ROOT/Base"
echo "== Folder tree:"
(cd "$ROOT/Base" && find . -type d | sort)
echo "== Notice file System/LEIA-ME.txt:"
cat "$ROOT/Base/System/LEIA-ME.txt"
echo "== Installation settings Dados/ConfigI.tps:"
cat "$ROOT/Base/Dados/ConfigI.tps"

echo "== Second start the same day:"
"$ROOT/Sistema/tabwarden.exe" pc="$ROOT/Base"

echo "== Start from a folder under ProgramData (refused, exit code 1 expected):"
set +e
"$ROOT/ProgramData/Sistema/tabwarden.exe" svc=1
echo "exit code: $?"
set -e
echo "== Its log:"
cat "$ROOT"/ProgramData/Sistema/tmp/log-sistema_*.log

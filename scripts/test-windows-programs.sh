#!/bin/sh
# Runs the three Windows programs of a cross-build under Wine, on their
# console, against a fresh installation given by Windows paths:
#   - Tabwarden sets the installation up from pc=Z:\... (a Linux folder as
#     Wine's drive Z:) and from pc=C:\... (inside the Wine prefix);
#   - Skyfetch updates a family program from the Linux update service on
#     127.0.0.1, its address and the maker's key in skyfetch.ini (CR LF),
#     the release published and signed by the Linux publisher;
#   - Skyfetch replaces itself with the family's release one version newer
#     (scripts/make-windows-release.sh, published and signed), fetched from
#     the service's root; a Skyfetch started while another copy runs from
#     tmp\update leaves the run to that copy;
#   - unattended maintenance (automatico=1) repairs a table with a damaged
#     page, starting tpsfix.exe.
# Arguments: the Windows build folder (default build-windows) and a Linux
# build folder holding skyfetch-service and skyfetch-publish (default build).
# Exit code 0 when every check held; the first failed check is printed.
#
# With WINDOWS_DEMO=1 (scripts/demo.sh with DEMO_WINDOWS=1) the same story
# is shown as a demo: each program's own lines are printed, Skyfetch shows
# its window on the display when there is one, and the installation stays in
# ./demo-windows (drive C: of the build folder's Wine prefix for the second).
set -e
cd "$(dirname "$0")/.."
WIN="$(cd "${1:-build-windows}" && pwd)"
LIN="$(cd "${2:-build}" && pwd)"
. ./scripts/wine-common.sh
DEMO="${WINDOWS_DEMO:-}"
SKYFETCH_DISPLAY=""
[ -n "$DEMO" ] && SKYFETCH_DISPLAY="${DISPLAY:-}"
unset DISPLAY WAYLAND_DISPLAY

if [ -n "$DEMO" ]; then
  ROOT="$(pwd)/demo-windows"
  DRIVE_C_FOLDER="Escritorio"
  rm -rf "$ROOT" "$WINEPREFIX/drive_c/$DRIVE_C_FOLDER"
  mkdir -p "$ROOT"
else
  ROOT="$(mktemp -d)"
  DRIVE_C_FOLDER="Escritorio-$$"
fi
SERVICE_PID=""
NETWORK_DRIVE=""
cleanup() {
  [ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true
  if [ -n "$NETWORK_DRIVE" ]; then
    rm -f "$WINEPREFIX/dosdevices/n:"
    wine reg delete 'HKLM\Software\Wine\Drives' /v n: /f > /dev/null 2>&1 || true
  fi
  wine_stop
  rm -rf "$WINEPREFIX/drive_c/ProgramData/Escritorio-$$" "$WINEPREFIX/drive_c/Program Files/Escritorio-$$" \
    "$WINEPREFIX/drive_c/ProgramData/Corvane/Escritorio-$$"
  [ -n "$DEMO" ] || rm -rf "$ROOT" "$WINEPREFIX/drive_c/$DRIVE_C_FOLDER"
}
trap cleanup EXIT
wine_start
# Runs a Windows program; its output, without the CR of each line end, goes
# to the file named first (and to the terminal in the demo).
run() {
  out="$1"
  shift
  set +e
  wine "$@" > "$out" 2>&1
  code=$?
  set -e
  tr -d '\r' < "$out" > "$out.txt" && mv "$out.txt" "$out"
  # The demo leaves out the line of each table that was fine.
  [ -z "$DEMO" ] || grep -v '^OK ' "$out" | sed 's/^/   | /'
  return $code
}
# The same, never shown: the table tool's steps that only prepare or check.
run_quiet() {
  shown="$DEMO"
  DEMO=""
  set +e
  run "$@"
  code=$?
  set -e
  DEMO="$shown"
  return $code
}

mkdir -p "$ROOT/Sistema" "$ROOT/Base"
cp "$WIN/src/programs/tabwarden/tabwarden.exe" "$ROOT/Sistema/tabwarden.exe"
cp "$WIN/tools/tpsfix/tpsfix.exe" "$ROOT/Sistema/tpsfix.exe"
BASE="$(winpath "$ROOT/Base")"

printf '%s\n' "== Tabwarden sets up an installation at $BASE"
run "$ROOT/tabwarden-1.txt" "$ROOT/Sistema/tabwarden.exe" "pc=$BASE" ||
  { cat "$ROOT/tabwarden-1.txt"; fail "tabwarden pc=$BASE ended with $code"; }
for f in Dados/ConfigI.tps System/LEIA-ME.txt Dados/CtrlCnv.tps; do
  [ -f "$ROOT/Base/$f" ] || fail "the installation lacks $f"
done
grep -q "$(printf '\r')$" "$ROOT/Base/Dados/CtrlCnv.tps" || fail "CtrlCnv.tps has no CR LF line ends"
echo "   Dados/ConfigI.tps, Dados/CtrlCnv.tps and System/LEIA-ME.txt are there"

printf '%s\n' "== Tabwarden sets up an installation at C:\\$DRIVE_C_FOLDER\\Base"
# The database folder is there, as the office's share would be.
mkdir -p "$WINEPREFIX/drive_c/$DRIVE_C_FOLDER/Base"
run "$ROOT/tabwarden-c.txt" "$ROOT/Sistema/tabwarden.exe" "pc=C:\\$DRIVE_C_FOLDER\\Base" ||
  { cat "$ROOT/tabwarden-c.txt"; fail "tabwarden pc=C:\\... ended with $code"; }
[ -f "$WINEPREFIX/drive_c/$DRIVE_C_FOLDER/Base/Dados/ConfigI.tps" ] ||
  fail "no Dados/ConfigI.tps under drive C:"
echo "   drive_c/$DRIVE_C_FOLDER/Base/Dados/ConfigI.tps is there"

echo "== Skyfetch updates Merivault 2.5.14 to 2.5.15 from the update service on 127.0.0.1"
VERSAO="$WIN/tests/fixtures/programa_versao.exe"
{ cat "$VERSAO"; printf '\nversao.xml 2 5 14\n'; } > "$ROOT/Sistema/merivault.exe"
{ cat "$VERSAO"; printf '\nversaomon.xml 1 0 4\n'; } > "$ROOT/Sistema/merimon.exe"
echo "biblioteca 2.5.14" > "$ROOT/Sistema/merivault.dll"
mkdir -p "$ROOT/Sistema/ajuda" "$ROOT/Release/ajuda" "$ROOT/releases"
echo "manual da 2.5.14" > "$ROOT/Sistema/ajuda/manual.chm"
{ cat "$VERSAO"; printf '\nversao.xml 2 5 15\n'; } > "$ROOT/Release/merivault.exe"
echo "biblioteca 2.5.15" > "$ROOT/Release/merivault.dll"
echo "manual da 2.5.15" > "$ROOT/Release/ajuda/manual.chm"
minisign -G -W -p "$ROOT/fabricante.pub" -s "$ROOT/fabricante.key" > /dev/null
"$LIN/tools/publisher/skyfetch-publish" --source "$ROOT/Release" --releases "$ROOT/releases" \
  --label merivault --version 2.5.15 --sign "$ROOT/fabricante.key" > /dev/null
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$LIN/tools/update_service/skyfetch-service" --releases "$ROOT/releases" --port "$PORT" \
  --mirror "http://127.0.0.1:$PORT" --log "$ROOT/service.log" &
SERVICE_PID=$!
for i in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$PORT/" && break
  sleep 0.1
done
# The service's address and the maker's key from the settings file, not
# from the environment.
unset SKYFETCH_SERVICO SKYFETCH_DOMINIO SKYFETCH_CA
printf '[Servico]\r\nEndereco=http://127.0.0.1:%s\r\n[Assinatura]\r\nChave1=%s\r\n' \
  "$PORT" "$(tail -n 1 "$ROOT/fabricante.pub")" > "$ROOT/Sistema/skyfetch.ini"
mkdir -p "$ROOT/Sistema/tmp/update"
cp "$WIN/src/programs/skyfetch/skyfetch.exe" "$ROOT/Sistema/tmp/update/skyfetch.exe"
if [ -n "$SKYFETCH_DISPLAY" ]; then
  echo "   (its window on the display; close it when the session ends)"
  # A Wine session of its own, on the display; the others have none.
  wine_stop
  export DISPLAY="$SKYFETCH_DISPLAY"
fi
run "$ROOT/skyfetch.txt" "$ROOT/Sistema/tmp/update/skyfetch.exe" "po=$(winpath "$ROOT/Sistema")" \
  "pc=$BASE" manual=1 || true
if [ -n "$SKYFETCH_DISPLAY" ]; then
  unset DISPLAY
  wine_stop
fi
for F in merivault.exe merivault.dll ajuda/manual.chm; do
  cmp -s "$ROOT/Release/$F" "$ROOT/Sistema/$F" ||
    { cat "$ROOT/skyfetch.txt" "$ROOT/service.log"; cat "$ROOT"/Sistema/tmp/log-autoupdate_*.log 2>/dev/null; fail "$F was not updated"; }
done
grep -q "/autoupdate" "$ROOT/service.log" || fail "the service logged no request"
(cd "$ROOT/Sistema" && wine ./merivault.exe versao=1 >/dev/null 2>&1) || true
grep -q '<compilacao>15<' "$ROOT/Sistema/versao.xml" || fail "merivault.exe does not answer 2.5.15"
echo "   merivault.exe, merivault.dll and ajuda/manual.chm are the release's; it answers 2.5.15"
echo "   requests the service answered: $(wc -l < "$ROOT/service.log")"
OWN="$(./scripts/skyfetch-version.sh)"
NEXT="${OWN%.*}.$(( ${OWN##*.} + 1 ))"
echo "== Skyfetch $OWN replaces itself with the family's release $NEXT"
# The release made and published as the maker does, signed; its Skyfetch is
# this one built one version newer.
SEGUINTE="$WIN/src/programs/skyfetch/skyfetch_seguinte/skyfetch.exe"
./scripts/make-windows-release.sh --build "$WIN" --out "$ROOT/dist" --skyfetch "$SEGUINTE" \
  --version "$NEXT" --sign "$ROOT/fabricante.key" --releases "$ROOT/releases" \
  --publisher "$LIN/tools/publisher/skyfetch-publish" > "$ROOT/release.txt" ||
  { cat "$ROOT/release.txt"; fail "make-windows-release.sh failed"; }
unzip -l "$ROOT/dist/skyfetch-windows-$NEXT.zip" > "$ROOT/release-zip.txt"
for F in skyfetch.exe tabwarden.exe tpsfix.exe README.txt; do
  grep -q " $F\$" "$ROOT/release-zip.txt" || fail "skyfetch-windows-$NEXT.zip lacks $F"
done
[ -f "$ROOT/releases/skyfetch.zip.minisig" ] || fail "no signature beside the root's skyfetch.zip"
cp "$WIN/src/programs/skyfetch/skyfetch.exe" "$ROOT/Sistema/skyfetch.exe"
# Three processes: this one fetches the new Skyfetch and starts it from
# tmp\update; that copy replaces the system folder's and starts it; the new
# one makes its own copy, which runs the session.
run "$ROOT/autoatualizacao.txt" "$ROOT/Sistema/skyfetch.exe" "po=$(winpath "$ROOT/Sistema")" \
  "pc=$BASE" manual=1 || true
for i in $(seq 240); do
  cmp -s "$SEGUINTE" "$ROOT/Sistema/skyfetch.exe" &&
    cat "$ROOT"/Base/tmp/log-autoupdate_*.log 2>/dev/null | grep -q "Autoupdate $NEXT," && break
  sleep 0.5
done
cmp -s "$SEGUINTE" "$ROOT/Sistema/skyfetch.exe" ||
  { cat "$ROOT/autoatualizacao.txt"; cat "$ROOT"/Base/tmp/log-autoupdate_*.log; fail "skyfetch.exe was not replaced"; }
grep -q "GET /skyfetch.zip 200" "$ROOT/service.log" || fail "the new Skyfetch was not fetched"
grep -q "GET /skyfetch.zip.minisig 200" "$ROOT/service.log" || fail "its signature was not fetched"
cat "$ROOT"/Base/tmp/log-autoupdate_*.log | grep -q "Autoupdate $NEXT," ||
  fail "the new Skyfetch did not run from the system folder"
(cd "$ROOT/Sistema" && wine ./skyfetch.exe versao=1 >/dev/null 2>&1) || true
grep -q "<compilacao>${NEXT##*.}<" "$ROOT/Sistema/versao.xml" || fail "skyfetch.exe does not answer $NEXT"
echo "   fetched skyfetch.zip and its signature from the service's root; skyfetch.exe answers $NEXT"
# The chain's last two processes (the new Skyfetch and its copy) end on
# their own; Wine's processes show their Windows command lines.
for i in $(seq 120); do
  pgrep -f -i 'skyfetch\.exe' > /dev/null || break
  sleep 0.5
done
pgrep -f -i 'skyfetch\.exe' > /dev/null && fail "a Skyfetch of the self-update is still running after a minute"
echo "== Another Skyfetch still running from tmp\\update: the one started now leaves the run to it"
# A program that runs until told to end stands in for that copy: Windows
# does not let a running program's file be removed or replaced.
HOLDER="$WIN/tests/platform_tests.exe"
cp "$HOLDER" "$ROOT/Sistema/tmp/update/skyfetch.exe"
PLATFORM_TEST_RUN_UNTIL="$(winpath "$ROOT/fim-da-copia")" wine "$ROOT/Sistema/tmp/update/skyfetch.exe" \
  --gtest_filter=ExclusiveOpenTest.RunsUntilToldToEnd > "$ROOT/copia.txt" 2>&1 &
COPY_PID=$!
for i in $(seq 100); do [ -f "$ROOT/fim-da-copia.ready" ] && break; sleep 0.1; done
[ -f "$ROOT/fim-da-copia.ready" ] || fail "the stand-in copy did not start"
run_quiet "$ROOT/outra-copia.txt" "$ROOT/Sistema/skyfetch.exe" "po=$(winpath "$ROOT/Sistema")" \
  "pc=$BASE" manual=1 || true
[ "$code" -eq 0 ] || { cat "$ROOT/outra-copia.txt"; fail "skyfetch.exe ended with $code"; }
cmp -s "$HOLDER" "$ROOT/Sistema/tmp/update/skyfetch.exe" ||
  { cat "$ROOT/outra-copia.txt" "$ROOT"/Base/tmp/log-autoupdate_*.log; fail "the running copy was replaced"; }
touch "$ROOT/fim-da-copia"
wait "$COPY_PID" || fail "the stand-in copy did not end well"
grep -q "RunsUntilToldToEnd (" "$ROOT/copia.txt" || fail "the stand-in copy did not run its case"
echo "   skyfetch.exe ended with 0 and left the running copy alone"
echo "== Unattended maintenance repairs a table with a damaged page"
DADOS="$ROOT/Base/Dados"
run_quiet "$ROOT/gera.txt" "$ROOT/Sistema/tpsfix.exe" gera "$(winpath "$ROOT/Gerada")" --anos 1 --registros 300 ||
  { cat "$ROOT/gera.txt"; fail "tpsfix gera ended with $code"; }
MES=$(cd "$ROOT/Gerada/Dados" && ls -d 20*/[01]* | tail -2)
for PASTA in $MES; do
  mkdir -p "$DADOS/$PASTA"
  cp "$ROOT/Gerada/Dados/$PASTA"/*.tps "$DADOS/$PASTA/"
done
MES_NFE="$(echo "$MES" | tail -1)"
NFE="$DADOS/$MES_NFE/NFe.tps"
run_quiet "$ROOT/info-antes.txt" "$ROOT/Sistema/tpsfix.exe" info "$(winpath "$NFE")" || true
ANTES="$(grep '^Registros:' "$ROOT/info-antes.txt")"
PAGINAS=$(( $(stat -c %s "$NFE") / 4096 ))
head -c 4096 /dev/urandom | dd of="$NFE" bs=4096 seek=$(( PAGINAS / 2 )) conv=notrunc status=none
echo "   $MES_NFE/NFe.tps ($ANTES): page $(( PAGINAS / 2 )) of $PAGINAS overwritten"
run "$ROOT/manutencao.txt" "$ROOT/Sistema/tabwarden.exe" "pc=$BASE" automatico=1 || true
run_quiet "$ROOT/info-depois.txt" "$ROOT/Sistema/tpsfix.exe" info "$(winpath "$NFE")" ||
  { cat "$ROOT/manutencao.txt" "$ROOT/info-depois.txt"; fail "the table does not open after the run"; }
grep -q '^Registros:' "$ROOT/info-depois.txt" || fail "tpsfix info shows no record count"
ls "$NFE"* > "$ROOT/nfe-arquivos.txt"
[ "$(wc -l < "$ROOT/nfe-arquivos.txt")" -ge 2 ] ||
  { cat "$ROOT/manutencao.txt"; fail "no damaged copy kept beside the repaired table"; }
grep -q -F -- "$MES_NFE" "$ROOT"/Base/tmp/log-reindexar_*.log ||
  fail "the maintenance log does not name the repaired table"
echo "   repaired ($(grep '^Registros:' "$ROOT/info-depois.txt")), damaged copy kept:"
sed 's|.*/|     |' "$ROOT/nfe-arquivos.txt"

echo "== Windows' own places: ProgramData, Program Files and a network drive"
# Made inside the Wine prefix; the cleanup removes them.
PROGRAMDATA_FOLDER="$WINEPREFIX/drive_c/ProgramData/Escritorio-$$"
PROGRAM_FILES_FOLDER="$WINEPREFIX/drive_c/Program Files/Escritorio-$$"
mkdir -p "$PROGRAMDATA_FOLDER"
cp "$ROOT/Sistema/tabwarden.exe" "$PROGRAMDATA_FOLDER/"
run_quiet "$ROOT/programdata.txt" "$PROGRAMDATA_FOLDER/tabwarden.exe" || true
[ "$code" -ne 0 ] || fail "tabwarden.exe ran from inside ProgramData"
grep -q 'Esse sistema não pode ser instalado dentro da pasta "ProgramData"' \
  "$PROGRAMDATA_FOLDER"/tmp/log-sistema_*.log || fail "no ProgramData refusal in the log"
echo "   tabwarden.exe in C:\\ProgramData refuses to run (exit code $code) and says why in its log"
# The family's main program installed under Program Files keeps its
# database under ProgramData, as Windows wants.
mkdir -p "$PROGRAM_FILES_FOLDER"
cp "$ROOT/Sistema/tabwarden.exe" "$PROGRAM_FILES_FOLDER/"
{ cat "$VERSAO"; printf '\nversao.xml 2 5 14\n'; } > "$PROGRAM_FILES_FOLDER/merivault.exe"
run_quiet "$ROOT/programfiles.txt" "$PROGRAM_FILES_FOLDER/tabwarden.exe" ||
  { cat "$ROOT/programfiles.txt"; fail "tabwarden.exe in Program Files ended with $code"; }
[ -f "$WINEPREFIX/drive_c/ProgramData/Corvane/Escritorio-$$/Dados/ConfigBD.tps" ] ||
  fail "no database locator under C:\\ProgramData\\Corvane"
echo "   installed in C:\\Program Files, its database is in C:\\ProgramData\\Corvane\\Escritorio-$$"
# A drive that Wine reports as a network drive (N:, Wine's own setting):
# Skyfetch updates nothing there, the system folder's drive not being "fixo".
ln -sfn "$ROOT" "$WINEPREFIX/dosdevices/n:"
wine reg add 'HKLM\Software\Wine\Drives' /v n: /d network /f > /dev/null 2>&1
NETWORK_DRIVE=1
wine_stop
wine_start
run_quiet "$ROOT/rede.txt" "$ROOT/Sistema/skyfetch.exe" 'po=N:\Sistema' || true
[ "$code" -eq 1 ] || { cat "$ROOT/rede.txt"; fail "skyfetch.exe on a network drive ended with $code"; }
grep -q 'Tipo da unidade de disco da pasta original N:\\Sistema não é "fixo"' \
  "$ROOT"/Sistema/tmp/log-autoupdate_*.log || fail "no network drive line in Skyfetch's log"
echo "   skyfetch.exe with its system folder on N:, a network drive, ends with 1: not \"fixo\""

echo "All Windows program checks passed"

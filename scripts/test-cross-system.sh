#!/bin/sh
# Files that one system writes, read by the other: the Windows build (under
# Wine) and the Linux build each write
#   - a settings file (INI, CR LF) through the platform's INI code: the two
#     files must be the same bytes, and each build must read the other's as
#     it reads its own;
#   - tables (tpsfix gera): each build's export of every table of a month,
#     and of the data folder, must be the same bytes whichever wrote it;
#   - the process table, with a process registered in it by the
#     coordination code of one system and still running: both exports of
#     its rows must be the same.
# Arguments: the Windows build folder (default build-windows) and the Linux
# build folder (default build). Exit code 0 when every check held.
set -e
cd "$(dirname "$0")/.."
WIN="$(cd "${1:-build-windows}" && pwd)"
LIN="$(cd "${2:-build}" && pwd)"
. ./scripts/wine-common.sh

ROOT="$(mktemp -d)"
cleanup() {
  [ -f "$ROOT/fim" ] || touch "$ROOT/fim" 2>/dev/null || true
  wine_stop
  rm -rf "$ROOT"
}
trap cleanup EXIT
wine_start
# A Windows program's standard output, without the CR its C library adds.
wine_out() { wine "$@" | tr -d '\r'; }
TPSFIX_L="$LIN/tools/tpsfix/tpsfix"
TPSFIX_W="$WIN/tools/tpsfix/tpsfix.exe"

echo "== Settings file"
"$LIN/tests/fixtures/ini_arquivo" grava "arquivo=$ROOT/linux.ini" || fail "Linux could not write its settings"
wine "$WIN/tests/fixtures/ini_arquivo.exe" grava "arquivo=$(winpath "$ROOT/windows.ini")" ||
  fail "Windows could not write its settings"
cmp "$ROOT/linux.ini" "$ROOT/windows.ini" || fail "the two settings files differ"
[ "$(grep -c "$(printf '\r')$" "$ROOT/linux.ini")" -eq "$(wc -l < "$ROOT/linux.ini")" ] ||
  fail "a line of the settings file does not end in CR LF"
"$LIN/tests/fixtures/ini_arquivo" le "arquivo=$ROOT/linux.ini" > "$ROOT/ll.txt"
"$LIN/tests/fixtures/ini_arquivo" le "arquivo=$ROOT/windows.ini" > "$ROOT/lw.txt"
wine_out "$WIN/tests/fixtures/ini_arquivo.exe" le "arquivo=$(winpath "$ROOT/linux.ini")" > "$ROOT/wl.txt"
grep -q '^Pasta=C:\\Sistema\\Dados Gerais$' "$ROOT/ll.txt" || fail "Linux misreads its own settings"
grep -q '^Descrição=Escritório  central$' "$ROOT/ll.txt" || fail "Linux misreads its own accented text"
cmp "$ROOT/ll.txt" "$ROOT/lw.txt" || fail "Linux reads the Windows settings differently"
cmp "$ROOT/ll.txt" "$ROOT/wl.txt" || fail "Windows reads the Linux settings differently"
echo "   same bytes; each reads the other's as its own ($(wc -l < "$ROOT/ll.txt") lines)"

echo "== Tables"
"$TPSFIX_L" gera "$ROOT/L" --anos 1 --registros 40 --semente 5 > /dev/null || fail "Linux tpsfix gera"
wine "$TPSFIX_W" gera "$(winpath "$ROOT/W")" --anos 1 --registros 40 --semente 5 > /dev/null ||
  fail "Windows tpsfix gera"
tabelas=0
for lado in L W; do
  MES="$(cd "$ROOT/$lado/Dados" && ls -d 20*/[01]* | tail -1)"
  for T in "$ROOT/$lado/Dados/$MES"/*.tps "$ROOT/$lado/Dados/ConfigBD.tps"; do
    [ -f "$T" ] || continue
    "$TPSFIX_L" exporta "$T" --saida "$ROOT/l.csv" > /dev/null || fail "Linux cannot read $T"
    wine "$TPSFIX_W" exporta "$(winpath "$T")" --saida "$(winpath "$ROOT/w.csv")" > /dev/null ||
      fail "Windows cannot read $T"
    cmp "$ROOT/l.csv" "$ROOT/w.csv" || fail "the two reads of $T differ"
    tabelas=$((tabelas + 1))
  done
done
[ "$tabelas" -ge 4 ] || fail "only $tabelas tables compared"
grep -q . "$ROOT/l.csv" || fail "an empty export"
echo "   $tabelas tables, written by either, read the same by both"

echo "== Process table"
# One process registered by each system's coordination code; while it runs
# (one heartbeat a minute: its row stays as it is), both read the table.
for lado in L W; do
  mkdir -p "$ROOT/smf$lado/Dados" "$ROOT/smf$lado/mon"
  rm -f "$ROOT/fim" "$ROOT/saida$lado.ini"
  if [ "$lado" = L ]; then
    "$LIN/tests/fixtures/smf_processo" "pc=$ROOT/smf$lado" nome=CROSS descricao="Escrito no Linux" \
      batida=60000 "saida=$ROOT/saida$lado.ini" "fim=$ROOT/fim" > /dev/null &
  else
    wine "$WIN/tests/fixtures/smf_processo.exe" "pc=$(winpath "$ROOT/smf$lado")" nome=CROSS \
      "descricao=Escrito no Windows" batida=60000 "saida=$(winpath "$ROOT/saida$lado.ini")" \
      "fim=$(winpath "$ROOT/fim")" > /dev/null &
  fi
  PROCESSO=$!
  for i in $(seq 300); do
    grep -q '^Inicializa=' "$ROOT/saida$lado.ini" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^Inicializa=1' "$ROOT/saida$lado.ini" || fail "the process did not register ($lado)"
  SMF="$ROOT/smf$lado/Dados/arqsmf.tps"
  [ -f "$SMF" ] || SMF="$(find "$ROOT/smf$lado/Dados" -iname arqsmf.tps | head -1)"
  "$TPSFIX_L" exporta "$SMF" --declaracao ARQSMF --saida "$ROOT/l.csv" > /dev/null ||
    fail "Linux cannot read the process table ($lado)"
  wine "$TPSFIX_W" exporta "$(winpath "$SMF")" --declaracao ARQSMF --saida "$(winpath "$ROOT/w.csv")" \
    > /dev/null || fail "Windows cannot read the process table ($lado)"
  touch "$ROOT/fim"
  wait "$PROCESSO" || fail "the process did not end well ($lado)"
  cmp "$ROOT/l.csv" "$ROOT/w.csv" || fail "the two reads of the process table differ ($lado)"
  grep -qi "^cross," "$ROOT/l.csv" || fail "the registered process is not in its table ($lado)"
done
echo "   a process registered by either system reads the same on both"
echo "All cross-system checks passed"

#!/bin/sh
# Installs what is missing, builds, and runs Tabwarden's start-up on a demo
# installation under ./demo: once to set the installation up, once more the
# same day (nothing to create) with a document waiting to be delivered, once
# more as on the next day with tables made by tpsfix that still need their data
# conversions, once as a service against a database folder that cannot be
# reached, and once from a folder where programs must not live; the last two
# stop with a line in the "sistema" log. With DEMO_WINDOWS=1 the Windows
# programs then tell the same story under Wine (scripts/test-windows-programs.sh).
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
# Skyfetch shows its window on the display there was, if any.
SKYFETCH_DISPLAY="${DISPLAY:-}"
unset DISPLAY WAYLAND_DISPLAY

echo "== First start: the installation is set up in $ROOT/Base"
"$ROOT/Sistema/tabwarden.exe" pc="$ROOT/Base"
echo "== Folder tree:"
(cd "$ROOT/Base" && find . -type d | sort)
echo "== Notice file System/LEIA-ME.txt:"
cat "$ROOT/Base/System/LEIA-ME.txt"
echo "== Installation settings Dados/ConfigI.tps:"
cat "$ROOT/Base/Dados/ConfigI.tps"
echo "== Conversion record Dados/CtrlCnv.tps (a new database is born converted, but for 3, 12 and 22):"
cat "$ROOT/Base/Dados/CtrlCnv.tps"

echo "== Second start the same day, with a document parked while the database was away:"
mkdir -p "$ROOT/Sistema/tmp/needskyfetch"
echo "<nfeProc/>" > "$ROOT/Sistema/tmp/needskyfetch/document.xml"
"$ROOT/Sistema/tabwarden.exe" pc="$ROOT/Base"
echo "== Delivered into memorizar:"
ls "$ROOT/Base/memorizar"

echo "== Pending folder tmp/needskyfetch after the delivery:"
ls -d "$ROOT/Sistema/tmp/needskyfetch" 2>/dev/null || echo "(removed)"

echo "== As on the next day (the daily check runs again): conversions 14, 15 and 17 pending, tables made with tpsfix"
TPSFIX=build/tools/tpsfix/tpsfix
DADOS="$ROOT/Base/Dados"
printf '%s\r\n' \
  'CNPJ,NOME,BYTE1,BYTE2,BYTE3,EXTRA1,EXTRA2,EXTRA3,EXTRA4,EXTRA5,EXTRA6' \
  '11.111.111/0001-11,Empresa A,0,0,0,CERTIFICADO-A,,,,,' \
  '22.222.222/0001-22,Empresa B,0,0,0,,,,,,' > "$ROOT/configcnpj.csv"
printf '%s\r\n' \
  'IDCONFIG,NOME,DESCRICAO,PADRAO,ENVIAREMAIL,ASSUNTOEMAIL,CORPOEMAIL,ANEXARXML,ANEXARDANFE,ALTURALINHAPRODUTOS' \
  '1,DANFE_SIMPL,Simplificado,0,0,,,0,0,0' \
  '2,$DANFE_SIMPL,Simplificado por e-mail,0,0,,,0,0,0' \
  '3,DANFE_SIMPLX,Outro,0,0,,,0,0,0' > "$ROOT/config.csv"
"$TPSFIX" cria "$DADOS/ConfigCNPJ.tps"
"$TPSFIX" importa "$DADOS/ConfigCNPJ.tps" "$ROOT/configcnpj.csv"
"$TPSFIX" cria "$DADOS/Config.tps"
"$TPSFIX" importa "$DADOS/Config.tps" "$ROOT/config.csv"
sed -i '/^Conversao1[457]=/d' "$DADOS/CtrlCnv.tps"
# The daily check runs again once the local settings forget today's date.
rm "$ROOT"/Base/Dados/Local/*/*/ConfigIL.tps
"$ROOT/Sistema/tabwarden.exe" pc="$ROOT/Base"
echo "== ConfigCNPJ.tps afterwards (certificate reference moved from EXTRA1 to EXTRA4, BYTE3 = 1):"
"$TPSFIX" exporta "$DADOS/ConfigCNPJ.tps"
echo "== Config.tps afterwards (the simplified DANFE configurations renamed):"
"$TPSFIX" exporta "$DADOS/Config.tps"
echo "== Conversions 14, 15 and 17 now recorded:"
grep '^Conversao1[457]=' "$DADOS/CtrlCnv.tps"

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

echo "== Skyfetch: Merivault 2.5.14 is installed; the maker publishes 2.5.15"
cat > "$ROOT/Sistema/merivault.exe" <<'PROGRAMA'
#!/bin/sh
# Merivault 2.5.14 (a stand-in): answers versao=1 with its version file.
case "$*" in *versao=1*)
  printf '<versao>2</versao>\r\n<release>5</release>\r\n<compilacao>14</compilacao>\r\n' > versao.xml ;;
esac
PROGRAMA
printf '#!/bin/sh\n# the monitor (a stand-in)\n' > "$ROOT/Sistema/merimon.exe"
chmod +x "$ROOT/Sistema/merivault.exe" "$ROOT/Sistema/merimon.exe"
echo "biblioteca 2.5.14" > "$ROOT/Sistema/merivault.dll"
mkdir -p "$ROOT/Sistema/ajuda"
echo "manual da 2.5.14" > "$ROOT/Sistema/ajuda/manual.chm"
RELEASE="$ROOT/Release-2.5.15"
mkdir -p "$RELEASE/ajuda"
sed 's/2\.5\.14/2.5.15/; s/<compilacao>14</<compilacao>15</' "$ROOT/Sistema/merivault.exe" > "$RELEASE/merivault.exe"
chmod +x "$RELEASE/merivault.exe"
echo "biblioteca 2.5.15, com as novas notas técnicas" > "$RELEASE/merivault.dll"
echo "manual da 2.5.15" > "$RELEASE/ajuda/manual.chm"
mkdir -p "$ROOT/releases"
echo "== The maker's signing key (minisign); the installation trusts its public key"
minisign -G -W -p "$ROOT/fabricante.pub" -s "$ROOT/fabricante.key" > /dev/null
printf '[Assinatura]\r\nChave1=%s\r\n' "$(tail -n 1 "$ROOT/fabricante.pub")" > "$ROOT/Sistema/skyfetch.ini"
cat "$ROOT/Sistema/skyfetch.ini"
build/tools/publisher/skyfetch-publish --source "$RELEASE" --releases "$ROOT/releases" \
  --label merivault --version 2.5.15 --sign "$ROOT/fabricante.key"
minisign -V -p "$ROOT/fabricante.pub" -m "$ROOT/releases/merivault/2/5/15/imerivault.xml"
echo "== The update service on a free loopback port, serving the release as its own mirror"
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
build/tools/update_service/skyfetch-service --releases "$ROOT/releases" --port "$PORT" \
  --mirror "http://127.0.0.1:$PORT" --log "$ROOT/service.log" &
SERVICE_PID=$!
trap 'kill "$SERVICE_PID" 2>/dev/null || true' EXIT
for i in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$PORT/" && break
  sleep 0.1
done
echo "== Skyfetch's session (the window when a display is there, else these lines):"
mkdir -p "$ROOT/Sistema/tmp/update"
cp build/src/programs/skyfetch/skyfetch "$ROOT/Sistema/tmp/update/skyfetch.exe"
SKYFETCH_SERVICO="http://127.0.0.1:$PORT" DISPLAY="$SKYFETCH_DISPLAY" \
  "$ROOT/Sistema/tmp/update/skyfetch.exe" po="$ROOT/Sistema" pc="$ROOT/Base" manual=1
echo "== The signature check in Skyfetch's log:"
grep -h "verificada\|recusada" "$ROOT"/Sistema/tmp/log-autoupdate_*.log "$ROOT"/Base/tmp/log-autoupdate_*.log 2>/dev/null || true
echo "== The installed files are the release's:"
for F in merivault.exe merivault.dll ajuda/manual.chm; do
  if cmp -s "$RELEASE/$F" "$ROOT/Sistema/$F"; then echo "   $F: 2.5.15"; else echo "   $F: NOT UPDATED"; exit 1; fi
done
(cd "$ROOT/Sistema" && ./merivault.exe versao=1 && grep -o '<compilacao>[0-9]*' versao.xml)
echo "== The requests the service answered:"
cat "$ROOT/service.log"

echo "== Table maintenance, unattended (automatico=1), as an office schedules it at night:"
echo "   two months of documents made by tpsfix, and one NFe.tps with a damaged page."
cp "$TPSFIX" "$ROOT/Sistema/tpsfix.exe"
"$TPSFIX" gera "$ROOT/Gerada" --anos 1 --registros 300 > /dev/null
MES=$(cd "$ROOT/Gerada/Dados" && ls -d 20*/[01]* | tail -2)
for PASTA in $MES; do
  mkdir -p "$DADOS/$PASTA"
  cp "$ROOT/Gerada/Dados/$PASTA"/*.tps "$DADOS/$PASTA/"
done
NFE="$DADOS/$(echo "$MES" | tail -1)/NFe.tps"
echo "   $NFE before: $("$TPSFIX" info "$NFE" | grep '^Registros:')"
PAGINAS=$(( $(stat -c %s "$NFE") / 4096 ))
head -c 4096 /dev/urandom | dd of="$NFE" bs=4096 seek=$(( PAGINAS / 2 )) conv=notrunc status=none
echo "   page $(( PAGINAS / 2 )) of $PAGINAS overwritten with random bytes"
"$ROOT/Sistema/tabwarden.exe" pc="$ROOT/Base" automatico=1 | grep -v '^OK ' || true
echo "   ... (one OK line per table left out above)"
echo "== The damaged table after the run: repaired, its damaged copy kept beside it:"
ls -l "$NFE"*
echo "   $NFE after: $("$TPSFIX" info "$NFE" | grep '^Registros:')"
echo "== Its lines in the run's log:"
grep -A3 -F -- "--- $NFE" "$ROOT"/Base/tmp/log-reindexar_*.log
echo "== The day of the automatic run, in Dados/Process.tps:"
cat "$DADOS/Process.tps"
echo "== Stopping the update service"
kill "$SERVICE_PID"
wait "$SERVICE_PID" 2>/dev/null || true
trap - EXIT

if [ "${DEMO_WINDOWS:-}" = 1 ]; then
  echo "== The family on Windows, under Wine: the Windows build, then the same story with its programs"
  ./scripts/build-windows.sh build-windows
  DISPLAY="$SKYFETCH_DISPLAY" WINDOWS_DEMO=1 ./scripts/test-windows-programs.sh build-windows build
fi

#!/bin/sh
# An up-to-date Skyfetch session on loopback, timed as a whole and set
# against what it has to wait for: the installed program answering
# "versao=1" and the update service answering a version query (asked twice:
# once for Skyfetch itself, once for the installed system). What is left is
# Skyfetch's own cost; the goal is under 200 ms, with a peak memory under
# 50 MiB.
#
# Usage: bench/skyfetch_session.sh [BUILD_DIR]   (default: build)
# BENCH_RUNS runs of each (default 10); the medians are reported.
set -e
cd "$(dirname "$0")/.."
BUILD="$(cd "${1:-build}" && pwd)"
RUNS="${BENCH_RUNS:-10}"
DIR="$(mktemp -d /tmp/skyfetch-bench-XXXXXX)"
trap 'kill "$SERVICE_PID" 2>/dev/null && wait "$SERVICE_PID" 2>/dev/null; rm -rf "$DIR"' EXIT

# A Merivault 2.5.14 that answers "versao=1", beside Quorvist; 2.5.14 is
# also the latest release on the service.
mkdir -p "$DIR/Sistema/tmp/update" "$DIR/releases/merivault/2/5/14"
echo '<autoupdate></autoupdate>' > "$DIR/releases/merivault/2/5/14/imerivault.xml"
cat > "$DIR/Sistema/merivault.exe" <<'SCRIPT'
#!/bin/sh
case "$*" in *versao=1*)
  printf '<versao>2</versao>\r\n<release>5</release>\r\n<compilacao>14</compilacao>\r\n' > versao.xml ;;
esac
SCRIPT
printf '#!/bin/sh\n' > "$DIR/Sistema/quorvist.exe"
chmod +x "$DIR/Sistema/merivault.exe" "$DIR/Sistema/quorvist.exe"
cp "$BUILD/src/programs/skyfetch/skyfetch" "$DIR/Sistema/tmp/update/skyfetch.exe"

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$BUILD/tools/update_service/skyfetch-service" --releases "$DIR/releases" --port "$PORT" \
  --log "$DIR/service.log" &
SERVICE_PID=$!
for i in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$PORT/" && break
  sleep 0.1
done
export SKYFETCH_SERVICO="http://127.0.0.1:$PORT"
unset DISPLAY WAYLAND_DISPLAY

# Milliseconds of one run of a command.
ms() {
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: > "$DIR/session.txt"; : > "$DIR/program.txt"; : > "$DIR/query.txt"
for i in $(seq "$RUNS"); do
  ms "$DIR/Sistema/tmp/update/skyfetch.exe" po="$DIR/Sistema" >> "$DIR/session.txt"
  (cd "$DIR/Sistema" && ms ./merivault.exe versao=1) >> "$DIR/program.txt"
  ms curl -s -X POST -d "lb=merivault&lc=x&mn=0&vi=2.5.14" \
    "$SKYFETCH_SERVICO/webapi/autoupdate/mv/v1/req_getupdates.php" >> "$DIR/query.txt"
done
/usr/bin/time -v -o "$DIR/time.txt" "$DIR/Sistema/tmp/update/skyfetch.exe" po="$DIR/Sistema" \
  > "$DIR/output.txt" 2>&1
tail -1 "$DIR/output.txt"

SESSION=$(median < "$DIR/session.txt")
PROGRAM=$(median < "$DIR/program.txt")
QUERY=$(median < "$DIR/query.txt")
PEAK=$(grep 'Maximum resident' "$DIR/time.txt" | awk '{print $NF}')
echo "runs: $RUNS (medians)"
echo "session wall: $SESSION ms"
echo "versao=1 answer: $PROGRAM ms"
echo "version query (curl): $QUERY ms, asked twice"
echo "Skyfetch's own time: $((SESSION - PROGRAM - 2 * QUERY)) ms (goal: under 200 ms)"
echo "peak memory: $((PEAK / 1024)) MiB (goal: under 50 MiB)"

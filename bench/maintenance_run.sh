#!/bin/sh
# The unattended maintenance over a demonstration base, timed as a whole:
# tabwarden automatico=1 on BENCH_ANOS years of month folders (default 10)
# with BENCH_REGISTROS NF-e per month (default 2000), made by `tpsfix gera`.
#
# Reports: the tables treated, the wall time, the engine's work (the sum of
# the per-table times in the log), their ratio (the goal: wall at most 1.2
# times the engine's work), what is left over on top of the engine per table,
# and the memory: peak and the resident size sampled through the run (flat
# means no growth per table).
#
# Usage: bench/maintenance_run.sh [BUILD_DIR]   (default: build)
# The base is made once under BENCH_DIR (default /tmp/maintenance-bench) and
# kept; a run works on a copy of it.
set -e
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
ANOS="${BENCH_ANOS:-10}"
REGISTROS="${BENCH_REGISTROS:-2000}"
DIR="${BENCH_DIR:-/tmp/maintenance-bench}"
BASE="$DIR/base-$ANOS-$REGISTROS"
RUN="$DIR/run"

if [ ! -d "$BASE/Dados" ]; then
  echo "Making the base: $ANOS years, $REGISTROS NF-e per month (once)..."
  mkdir -p "$BASE"
  "$BUILD/tools/tpsfix/tpsfix" gera "$BASE" --anos "$ANOS" --registros "$REGISTROS"
fi

rm -rf "$RUN"
mkdir -p "$RUN/Sistema"
cp -r "$BASE/Dados" "$RUN/Sistema/Dados"
cp "$BUILD/src/programs/tabwarden/tabwarden" "$RUN/Sistema/tabwarden.exe"
cp "$BUILD/tools/tpsfix/tpsfix" "$RUN/Sistema/tpsfix.exe"
unset DISPLAY WAYLAND_DISPLAY
# The start-up's own work (first start of the installation) is left out.
"$RUN/Sistema/tabwarden.exe" po="$RUN/Sistema" pc="$RUN/Sistema" > /dev/null

/usr/bin/time -v -o "$RUN/time.txt" \
  "$RUN/Sistema/tabwarden.exe" automatico=1 po="$RUN/Sistema" pc="$RUN/Sistema" \
  > "$RUN/output.txt" 2>&1 &
TIME_PID=$!
: > "$RUN/rss.txt"
while kill -0 "$TIME_PID" 2>/dev/null; do
  PID=$(pgrep -n -f "tabwarden.exe automatico=1 po=$RUN" || true)
  [ -n "$PID" ] && grep VmRSS "/proc/$PID/status" 2>/dev/null | awk '{print $2}' >> "$RUN/rss.txt"
  sleep 1
done
# 3: tables failed, 4: the run did not start (the output's last line says why).
CODE=0
wait "$TIME_PID" || CODE=$?
[ "$CODE" -eq 0 ] || echo "tabwarden ended with exit code $CODE"

LOG=$(ls "$RUN"/Sistema/tmp/log-reindexar_*.log)
TABLES=$(LC_ALL=C grep -a -c -- '--- ' "$LOG")
WORK_MS=$(LC_ALL=C grep -a -o 'conclu.* em [0-9]* ms' "$LOG" | awk '{s += $3} END {print s + 0}')
WALL=$(grep 'Elapsed (wall clock)' "$RUN/time.txt" | awk '{print $NF}' |
  awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else print $1 * 60 + $2 }')
PEAK=$(grep 'Maximum resident' "$RUN/time.txt" | awk '{print $NF}')
tail -1 "$RUN/output.txt"
awk -v n="$TABLES" -v work="$WORK_MS" -v wall="$WALL" -v peak="$PEAK" 'BEGIN {
  engine = work / 1000; over = wall - engine
  printf "tables: %d\nwall: %.2f s\nengine work: %.2f s\n", n, wall, engine
  if (engine > 0) printf "wall / engine work: %.2f (goal: at most 1.2)\n", wall / engine
  printf "on top of the engine: %.2f s (%.1f ms per table)\npeak memory: %.1f MiB\n", over, (n > 0 ? 1000 * over / n : 0), peak / 1024
}'
awk 'NR == 1 {first = $1} {v[NR] = $1} END {
  if (NR < 4) { print "resident size: too few samples"; exit }
  a = v[int(NR * 0.1) + 1]; b = v[int(NR * 0.9)]
  printf "resident size at 10 %% / 90 %% of the run: %.1f / %.1f MiB (%d samples)\n", a / 1024, b / 1024, NR
}' "$RUN/rss.txt"

#!/bin/sh
# A 200 MB release fetched, staged and installed by Skyfetch over loopback,
# set against the same work done by `curl` (the same archives, one after
# the other) and `unzip`; then a second session with everything staged.
#
# Usage: bench/skyfetch_download.sh [BUILD_DIR]   (default: build)
# BENCH_MB sets the release's size (default 200), spread over 20 files of
# random (incompressible) bytes and one of text.
set -e
cd "$(dirname "$0")/.."
BUILD="$(cd "${1:-build}" && pwd)"
MB="${BENCH_MB:-200}"
DIR="$(mktemp -d /tmp/skyfetch-download-XXXXXX)"
trap 'kill "$SERVICE_PID" 2>/dev/null && wait "$SERVICE_PID" 2>/dev/null; rm -rf "$DIR"' EXIT

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

# The release: Merivault 2.5.15.
mkdir -p "$DIR/release/ajuda" "$DIR/Sistema/tmp/update" "$DIR/releases"
cat > "$DIR/release/merivault.exe" <<'SCRIPT'
#!/bin/sh
case "$*" in *versao=1*)
  printf '<versao>2</versao>\r\n<release>5</release>\r\n<compilacao>15</compilacao>\r\n' > versao.xml ;;
esac
SCRIPT
chmod +x "$DIR/release/merivault.exe"
PER_FILE=$(( MB / 20 ))
for i in $(seq -w 1 20); do
  head -c "${PER_FILE}M" /dev/urandom > "$DIR/release/dados$i.dat"
done
seq 1 200000 > "$DIR/release/ajuda/manual.chm"
"$BUILD/tools/publisher/skyfetch-publish" --source "$DIR/release" --releases "$DIR/releases" \
  --label merivault --version 2.5.15 > /dev/null
sed 's/<compilacao>15</<compilacao>14</' "$DIR/release/merivault.exe" > "$DIR/Sistema/merivault.exe"
chmod +x "$DIR/Sistema/merivault.exe"
cp "$BUILD/src/programs/skyfetch/skyfetch" "$DIR/Sistema/tmp/update/skyfetch.exe"

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
BASE="http://127.0.0.1:$PORT"
"$BUILD/tools/update_service/skyfetch-service" --releases "$DIR/releases" --port "$PORT" \
  --mirror "$BASE" --log "$DIR/service.log" 2> /dev/null &
SERVICE_PID=$!
for i in $(seq 50); do curl -s -o /dev/null "$BASE/" && break; sleep 0.1; done
export SKYFETCH_SERVICO="$BASE"
unset DISPLAY WAYLAND_DISPLAY

ZIPS=$(cd "$DIR/releases/merivault/2/5/15" && find . -name '*.zip' | sort)
BYTES=$(cd "$DIR/releases/merivault/2/5/15" && cat $ZIPS | wc -c)

# curl: the same archives into a folder, then unzip them, then the copy in.
mkdir -p "$DIR/curl" "$DIR/unzip" "$DIR/copia"
sync
T=$(date +%s%N)
for Z in $ZIPS; do
  curl -s -o "$DIR/curl/$(basename "$Z")" "$BASE/autoupdate/system/release/merivault/2/5/15/$Z"
done
CURL_MS=$(ms_since "$T")
T=$(date +%s%N)
for Z in "$DIR"/curl/*.zip; do unzip -q -o "$Z" -d "$DIR/unzip"; done
UNZIP_MS=$(ms_since "$T")
T=$(date +%s%N)
cp "$DIR"/unzip/* "$DIR/copia/"
COPY_MS=$(ms_since "$T")

# Skyfetch: the whole session (query, download, extraction, checks, install).
sync
: > "$DIR/service.log.before"
T=$(date +%s%N)
/usr/bin/time -v -o "$DIR/time1.txt" "$DIR/Sistema/tmp/update/skyfetch.exe" po="$DIR/Sistema" \
  > "$DIR/session1.txt" 2>&1
SESSION1_MS=$(ms_since "$T")
tail -1 "$DIR/session1.txt"
DOWNLOAD_MS=$(LC_ALL=C grep -a -o '[0-9]*,[0-9][0-9] s (' "$DIR/session1.txt" |
  awk -F'[ ,]' '{ s += $1 * 1000 + $2 * 10 } END { print s + 0 }')

# The second session: the same release staged, the old one installed again.
cp "$DIR/Sistema/merivault.exe" "$DIR/merivault-novo"
sed 's/<compilacao>15</<compilacao>14</' "$DIR/merivault-novo" > "$DIR/Sistema/merivault.exe"
LINES_BEFORE=$(wc -l < "$DIR/service.log")
T=$(date +%s%N)
"$DIR/Sistema/tmp/update/skyfetch.exe" po="$DIR/Sistema" > "$DIR/session2.txt" 2>&1
SESSION2_MS=$(ms_since "$T")
tail -1 "$DIR/session2.txt"
ZIPS_AGAIN=$(tail -n +"$((LINES_BEFORE + 1))" "$DIR/service.log" | grep -c '\.zip' || true)

# Extraction on its own: the staging folder holds only the archives and the
# list (as a download leaves them), and a local-mode run, which asks no
# server, extracts, checks and installs them.
STAGE="$DIR/Sistema/tmp/update/merivault/2/5/15"
rm -rf "$STAGE"
mkdir -p "$STAGE"
cp -r "$DIR/releases/merivault/2/5/15/." "$STAGE/"
sed 's/<compilacao>15</<compilacao>14</' "$DIR/merivault-novo" > "$DIR/Sistema/merivault.exe"
sync
T=$(date +%s%N)
"$DIR/Sistema/tmp/update/skyfetch.exe" po="$DIR/Sistema" local="$STAGE" sul=merivault \
  > "$DIR/session3.txt" 2>&1
SESSION3_MS=$(ms_since "$T")
tail -1 "$DIR/session3.txt"

PEAK=$(grep 'Maximum resident' "$DIR/time1.txt" | awk '{print $NF}')
echo "release: $((BYTES / 1048576)) MiB in $(echo "$ZIPS" | wc -l) archives"
echo "curl, the archives one after the other: $CURL_MS ms"
echo "Skyfetch's downloads with their zip checks (sum of the terminal's per-file times): $DOWNLOAD_MS ms"
awk -v c="$CURL_MS" -v s="$DOWNLOAD_MS" 'BEGIN { if (s > 0) printf "download throughput, Skyfetch / curl: %.2fx (goal: at least 0.9x)\n", c / s }'
echo "unzip of the archives: $UNZIP_MS ms; cp of the files: $COPY_MS ms"
echo "first session, all of it (query, downloads, extraction, checks, install): $SESSION1_MS ms"
awk -v a="$CURL_MS" -v u="$UNZIP_MS" -v p="$COPY_MS" -v s="$SESSION1_MS" \
  'BEGIN { printf "session / (curl + unzip + cp): %.2fx the time\n", s / (a + u + p) }'
echo "second session, everything staged: $SESSION2_MS ms, archives fetched: $ZIPS_AGAIN"
echo "local session from the archives (extraction with its checks, install): $SESSION3_MS ms"
awk -v u="$UNZIP_MS" -v p="$COPY_MS" -v s="$SESSION3_MS" \
  'BEGIN { printf "extraction and install, (unzip + cp) / Skyfetch: %.2fx (goal: at least 0.9x)\n", (u + p) / s }'
echo "peak memory of the first session: $((PEAK / 1024)) MiB"

#!/bin/sh
# Builds the fuzz targets of fuzz/ with clang into build-fuzz and runs each
# for a bounded time on a copy of its seed corpus (the repository is not
# written to); fails when a target finds a crash, a leak or a time-out, and
# keeps the input that did it in build-fuzz/findings/.
#   FUZZ_SECONDS  time per target (default 30)
#   FUZZ_TARGETS  the targets to run, by name ("csv ini_file"); default all
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=build-fuzz
SECONDS_EACH="${FUZZ_SECONDS:-30}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \
    -DBUILD_QT_UI=OFF -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
fi
cmake --build "$BUILD_DIR" -j "${FUZZ_JOBS:-$(nproc)}" --target fuzzers

# In memory where possible: the settings-file target writes a file per input.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
mkdir -p "$BUILD_DIR/findings"
failed=""
for target in ${FUZZ_TARGETS:-$(ls fuzz/corpus)}; do
  corpus="$work/corpus-$target"
  mkdir -p "$corpus" "$work/tmp"
  cp fuzz/corpus/"$target"/* "$corpus"/
  dict=""
  [ -f "fuzz/$target.dict" ] && dict="-dict=fuzz/$target.dict"
  echo "fuzz: $target (${SECONDS_EACH} s)"
  # TMPDIR: the targets' own temporary folders go where the run cleans up.
  if TMPDIR="$work/tmp" "$BUILD_DIR/fuzz/${target}_fuzz" $dict -max_total_time="$SECONDS_EACH" \
      -timeout=5 -rss_limit_mb=2048 -malloc_limit_mb=512 -artifact_prefix="$work/$target-" \
      -print_final_stats=1 "$corpus" >"$work/$target.log" 2>&1; then
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/$target.log" | sed 's/^/  /'
  else
    tail -n 40 "$work/$target.log"
    for finding in "$work/$target"-*; do
      [ -f "$finding" ] || continue
      cp "$finding" "$BUILD_DIR/findings/"
      echo "fuzz: $target failed; repeat with: $BUILD_DIR/fuzz/${target}_fuzz $BUILD_DIR/findings/$(basename "$finding")"
    done
    failed="$failed $target"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzz: findings in:$failed"
  exit 1
fi
echo "fuzz: every target ran clean"

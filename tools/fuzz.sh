#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang in build-fuzz/ and runs each for a bounded time,
# at most two at a time. A run starts from the target's seeds and the corpus earlier runs grew in
# build-fuzz/fuzz-corpus/NAME; inputs that break a target go to build-fuzz/fuzz-findings/.
#   tools/fuzz.sh                         every target for 60 seconds
#   tools/fuzz.sh --seconds 600           every target for ten minutes
#   tools/fuzz.sh --seconds 600 ogg image the named targets only
# Prints one line per target with its number of runs; fails when a target broke.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
parallel=2
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --parallel) parallel="$2"; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

bash tools/install-deps.sh
source tools/build-config.sh
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVQ2_FUZZ=ON >/dev/null
timed "the build of the fuzz targets" cmake --build "$build" -j "${VQ2_BUILD_JOBS:-4}"
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < "$build/tests/fuzz/targets.txt"
fi

mkdir -p "$build/fuzz-corpus" "$build/fuzz-findings" "$build/fuzz-logs"
# Several targets write each input to a file: a memory file system keeps that quick.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_target() {
  local name="$1" seconds="$2" build="$3"
  local corpus="$build/fuzz-corpus/$name" log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus"
  local status=0
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name-" \
    "$corpus" "$build/tests/fuzz/seeds/$name" >"$log" 2>&1 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  if [ "$status" -eq 0 ]; then
    echo "$name: ${runs:-?} runs in $seconds s, clean"
  else
    echo "$name: FAILED after ${runs:-?} runs (exit $status); the log is $log"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|Broken promise|artifact_prefix|Test unit written)" "$log" | head -n 8 | sed 's/^/  /'
  fi
  return "$status"
}
export -f run_target

fuzz_all() {
  printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target "$@"' _ {} "$seconds" "$build"
}
timed "the fuzz runs" fuzz_all

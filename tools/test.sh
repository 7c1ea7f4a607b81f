#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests, and runs every test under one
# virtual X server.
#   tools/test.sh            normal build in build/ (the folder and settings of tools/run.sh)
#   tools/test.sh --sanitize AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
source tools/build-config.sh

build=build
flags=("${normal_build_flags[@]}")
targets=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  # Bench figures mean nothing under the sanitizers: the bench programs are left out there.
  # Assertions stay on. -O1 runs the instrumented tests faster than -O0 for about a third more
  # compiling; line tables in place of full debugging information (all that the sanitizers'
  # stack traces need) take back about as much.
  flags=(-DVQ2_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVQ2_BUILD_BENCH=OFF
         "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")
  # Only what its tests run: the examples' and demos' programs are the normal build's, and so is
  # the game's data folder, which its tests read as made by the normal build's makers (the data
  # are the same; the makers' own tests still run here under the sanitizers). The sanitizer
  # build brings that folder up to date first.
  targets=(--target test-programs)
  flags+=("-DVQ2_GAME_DATA_BUILD=$PWD/build")
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja "${normal_build_flags[@]}" -DVQ2_BUILD_TESTS=ON
  fi
  # redzone=32: the leak checker of this compiler's runtime takes a thread's TLS block that starts
  # 16 bytes past a page boundary for one whose size and start are written in the 16 bytes before
  # it. The graphics driver's TLS blocks (at most 32 bytes, allocated by the dynamic loader through
  # the sanitizer's malloc) land there now and then with the default 16-byte redzone; the checker
  # then reads a wild address and the test dies at exit ("Tracer caught signal 11"). With redzones
  # of at least 32 bytes such a block starts 32 bytes into a 64-byte chunk, never 16 past a page.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:redzone=32"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
# The tests are built whatever an earlier configure of the folder said (tools/run.sh leaves them
# as it finds them).
cmake -S . -B "$build" -G Ninja "${flags[@]}" -DVQ2_BUILD_TESTS=ON
timed "the build in $build" cmake --build "$build" -j"$build_jobs" ${targets[@]+"${targets[@]}"}

# One X server for the whole run; SDL is told its drivers so it never falls back silently.
export VQ2_NONINTERACTIVE=1
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=dummy
xvfb_pid=""
if [ -z "${VQ2_KEEP_DISPLAY:-}" ]; then
  # The server writes its display number to the pipe once it takes connections, however long its
  # start takes on a busy machine; a server that ends first closes the pipe without a number.
  # -noreset: otherwise the server resets each time its last client leaves and drops a client
  # that connects during the reset, which makes window tests fail now and then.
  xvfb_files=$(mktemp -d)
  mkfifo "$xvfb_files/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$xvfb_files/display" \
    2>"$xvfb_files/log" &
  xvfb_pid=$!
  trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$xvfb_files"' EXIT
  display=""
  read -r display < "$xvfb_files/display" || true
  if [ -z "$display" ]; then
    echo "The X server for the tests did not start (Xvfb -displayfd):" >&2
    cat "$xvfb_files/log" >&2
    exit 1
  fi
  export DISPLAY=":$display"
fi
# A run that finds no test fails; a test that cannot run here is counted as skipped, not passed.
timed "the tests in $build" ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$build_jobs" --timeout 900

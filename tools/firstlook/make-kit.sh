#!/bin/bash
# Makes one round of the first-look kit from the game as it is built now:
#   tools/firstlook/make-kit.sh ROOT ROUND [BUILD-FOLDER]
# writes ROOT/ROUND/ (tester-A/ and tester-B/: six pictures each with their item lists and a
# README for the tester; key/: where each listed item is seen on each picture, which the testers
# never see) and then ROOT/READY-ROUND. The game's data and the test program are built first in
# BUILD-FOLDER (default build/). It runs the game under $DISPLAY, or under xvfb-run without one.
# Testers put their answers into ROOT/ROUND/answers/; tools/firstlook/score.py ROOT/ROUND counts
# them.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 ROOT ROUND [BUILD-FOLDER]" >&2
    exit 2
fi
root=$(realpath -m "$1")
round=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${3:-$source_dir/build}")
out="$root/$round"
jobs="${VQ2_BUILD_JOBS:-4}"

cmake --build "$build" --target test_playthrough game-pictures game-fonts game-effects -j "$jobs"
rm -f "$root/READY-$round"
mkdir -p "$root"
run=(env FARWANDER_FIRSTLOOK_OUT="$out" VQ2_NONINTERACTIVE=1 SDL_AUDIODRIVER=dummy
     "$build/tests/test_playthrough" --gtest_filter='FirstLookKit.*')
if [ -n "${DISPLAY:-}" ]; then
    SDL_VIDEODRIVER=x11 "${run[@]}"
else
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env SDL_VIDEODRIVER=x11 "${run[@]}"
fi
{
    echo "round $round, made $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "from $(git -C "$source_dir" rev-parse HEAD)$(git -C "$source_dir" diff --quiet HEAD -- || echo ' with changes not committed')"
} > "$out/key/made.txt"
mkdir -p "$out/answers"
touch "$root/READY-$round"
echo "The kit of round $round is in $out"

#!/usr/bin/env bash
# Installs what is missing, builds the game with the data the build writes into build/game/data
# (and the tools data-check and player-stores), and starts it there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
source tools/build-config.sh
# The folder and settings of tools/test.sh; whether the tests are built is left as the folder has
# it: this command builds the game alone.
cmake -S . -B build -G Ninja "${normal_build_flags[@]}"
cmake --build build -j"$build_jobs" --target farwander data-check player-stores
# The program finds its data beside it, in build/game/data.
exec ./build/game/farwander

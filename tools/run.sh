#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on the bundled data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DVQ2_BUILD_TESTS=OFF
cmake --build build --target farwander
# The program looks for its data in its own folder, then ./data, ../data and ../../data.
exec ./build/game/farwander

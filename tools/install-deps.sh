#!/usr/bin/env bash
# Installs the Debian 12 packages that build, run and test the game. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config libgtest-dev
  liblua5.1-0-dev libtinyxml-dev libcurl4-openssl-dev zlib1g-dev libminizip-dev
  libpng-dev libjpeg-dev libopenjp2-7-dev libglew-dev libvorbis-dev libogg-dev libsdl2-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 mesa-utils
  xvfb xauth zip python3 unicode-data
  libfreetype-dev fonts-dejavu-core libcairo2-dev
  xdg-utils
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need.
# Quick when everything is already there: apt-get runs only for missing packages.
set -euo pipefail
packages=(build-essential cmake libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libegl-mesa0 libegl-dev xvfb xauth libopenal-dev libopenal1 libftgl-dev libfreetype-dev
  freeglut3-dev libfltk1.3-dev fluid libtiff-dev libtiff-tools zlib1g-dev libgtest-dev x11-utils
  pkg-config fonts-liberation2 fonts-dejavu-core clang libclang-rt-14-dev sox)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: ${missing[*]} (run this as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs from Debian's packages whatever the build and the tests need and is missing.
# Usage: scripts/deps.sh [MORE_PACKAGES...]   (further packages a script of ours needs)
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libjpeg62-turbo-dev libgif-dev libmpg123-dev mpg123 libsndfile1-dev
  libfluidsynth-dev timgm6mb-soundfont libasound2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation lame attr
  qt6-svg-dev libwmf-dev libemf2svg-dev libxcb1-dev imagemagick
  xvfb openbox libx11-dev libxtst-dev
)

packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

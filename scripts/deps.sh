#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, once: nothing is
# done when every package is already present. Works as root without a terminal.
set -euo pipefail
PKGS=(build-essential cmake ninja-build ccache clang lld libclang-rt-14-dev qt6-base-dev libgl-dev libgtest-dev
      libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-liberation2 qt6-translations-l10n
      gdal-bin python3-gdal python3-numpy python3-scipy python3-geographiclib proj-bin
      libtiff-tools librsvg2-bin imagemagick poppler-utils xvfb xauth python3-xlib openbox fluxbox icewm libxcb1-dev libxcb-record0-dev tesseract-ocr tesseract-ocr-eng)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

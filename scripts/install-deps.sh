#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Ostrel need. Idempotent: when
# everything is there already, it only checks.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev libdeflate-dev libcairo2-dev libcups2-dev
  fonts-liberation fonts-urw-base35 fonts-dejavu-core xfonts-100dpi
  cups-daemon cups-client
  xvfb xdotool x11-utils openbox imagemagick
  poppler-utils ghostscript libpoppler-cpp-dev
  desktop-file-utils groff-base
  clang
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

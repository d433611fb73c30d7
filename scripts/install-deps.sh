#!/bin/sh
# Installs every Debian package Orvik needs to build, test and run. Safe to run again.
# The fonts are the tests' two font sets (tests/fonts): DejaVu, and the faces of a desktop.
set -eu
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build pkg-config ccache git ca-certificates \
  qt6-base-dev qt6-base-dev-tools libgl-dev \
  nlohmann-json3-dev libzip-dev zlib1g-dev libpng-dev libjpeg-dev libgif-dev \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  libxcb1-dev xvfb xauth openbox dasm \
  fonts-dejavu-core fonts-noto-mono fonts-noto-core fonts-liberation2 >/dev/null

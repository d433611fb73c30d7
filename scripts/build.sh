#!/bin/sh
# Configures and builds Orvik into ./build (Release unless ORVIK_BUILD_TYPE says otherwise; Ninja, ccache when present).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${ORVIK_BUILD_DIR:-build}"
JOBS="${ORVIK_JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${ORVIK_BUILD_TYPE:-Release} "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

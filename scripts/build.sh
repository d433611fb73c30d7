#!/bin/sh
# Configures and builds Orvik into ./build (Release unless ORVIK_BUILD_TYPE says otherwise; Ninja, ccache when present).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${ORVIK_BUILD_DIR:-build}"
JOBS="${ORVIK_JOBS:-$(nproc)}"
# Precompiled headers are cacheable only with these; the base folder lets separate checkouts share the cache.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${ORVIK_BUILD_TYPE:-Release} "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

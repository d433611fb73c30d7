#!/bin/sh
# Installs what is needed, builds everything and runs all tests.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# Tests and benchmarks on explicitly: run.sh leaves them off in the shared build folder's cache.
./scripts/build.sh -DORVIK_BUILD_TESTS=ON -DORVIK_BUILD_BENCH=ON
cd "${ORVIK_BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error -j "${ORVIK_JOBS:-$(nproc)}"

#!/bin/sh
# Installs what is needed, builds the editor and starts it (arguments go to the editor).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh -DORVIK_BUILD_TESTS=OFF -DORVIK_BUILD_BENCH=OFF
# Frameless windows are moved by the program itself, which works best on X11 (XWayland included).
if [ -n "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=xcb
fi
exec "./${ORVIK_BUILD_DIR:-build}/src/orvik" "$@"

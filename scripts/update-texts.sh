#!/bin/sh
# Rewrites resources/texts/app-text-defaults.json from the code: the literal call sites in src/ and
# the keys registered while the window gallery and the main road run. Check the diff, then commit.
# Then names the English texts that the new defaults need (it never writes them).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${ORVIK_BUILD_DIR:-build}"
./scripts/build.sh -DORVIK_BUILD_TESTS=ON
# They fail on texts the file lacks, and still record them; the check after the rewrite tells.
(cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest -R '^(test_gallery|test_main_road)$' -j "${ORVIK_JOBS:-2}") ||
  echo "update-texts: the gallery or the main road failed; see above whether their recordings are whole" >&2
"$BUILD_DIR/src/shell/textdefaults/orvik_text_defaults" write . \
  "$BUILD_DIR/texts/registered-gallery.txt" "$BUILD_DIR/texts/registered-road.txt"
"$BUILD_DIR/src/shell/textdefaults/orvik_text_defaults" language . en ||
  echo "update-texts: add or correct those texts in resources/texts/en.json" >&2

#!/bin/sh
# Refreshes the window pictures of the help pages (resources/help/<language>/images) from the
# window gallery's output. Run the gallery first:
#   cd build && QT_QPA_PLATFORM=offscreen ctest -R test_gallery
# Pictures are reduced to 256 colours when ImageMagick is installed, to keep the pack small.
set -eu
cd "$(dirname "$0")/.."
GALLERY="${ORVIK_BUILD_DIR:-build}/gallery"
STYLE=system
WINDOWS="main-form-editing language-chooser settings-general settings-shortcuts file-dialog-open-list
  file-dialog-save dli-registers dli-gradients pmg-window character-preview character-studio
  tile-preview-floating map-list screen-preview world-map-workspace text-tool-cells
  atari-import-dialog-mic pc-image-import-dialog atari-export-dialog-files xex-export-dialog
  gtia-registers-dialog"
for language in pl en; do
  suffix=""
  [ "$language" = pl ] || suffix="-$language"
  target="resources/help/$language/images"
  mkdir -p "$target"
  for window in $WINDOWS; do
    source="$GALLERY/$window-$STYLE$suffix.png"
    if [ ! -f "$source" ]; then
      echo "missing $source: run the window gallery first" >&2
      exit 1
    fi
    if convert -version 2>/dev/null | grep -q ImageMagick; then
      convert "$source" -strip -colors 256 "PNG8:$target/$window.png"
    else
      cp "$source" "$target/$window.png"
    fi
  done
done
du -sh resources/help/*/images

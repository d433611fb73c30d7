#pragma once
// The small modal dialogs that ask for a new tile, a tile made from the selection, a new screen
// or map, and the new size of a tile or of a screen or map. On an invalid entry they show the
// reason and stay open with the user's entries; they return true with the accepted values and
// false when cancelled.
#include "workspaces/TileMapCreateOptions.h"

class QWidget;

namespace orvik {

bool ShowNewTileDialog(QWidget* AOwner, const TNewTileOptions& ADefaults, TNewTileOptions& AOptions);
// False at once, without a dialog, when no names are offered.
bool ShowTileFromSelectionDialog(QWidget* AOwner, const TTileSetNameArray& ANames,
                                 const TTileFromSelectionOptions& ADefaults, TTileFromSelectionOptions& AOptions);
bool ShowNewMapDialog(QWidget* AOwner, const TNewMapOptions& ADefaults, TNewMapOptions& AOptions);
bool ShowResizeTileDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent, TResizeGridOptions& AOptions);
bool ShowResizeMapDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent, TResizeGridOptions& AOptions);

} // namespace orvik

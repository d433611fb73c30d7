#pragma once
// The small modal dialogs that ask for a new tile, a tile made from the selection, a new screen
// or map, and the new size of a tile or of a screen or map. On an invalid entry they show the
// reason and stay open with the user's entries; they return true with the accepted values and
// false when cancelled.
#include "model/DialogAcceptCheck.h"
#include "workspaces/TileMapCreateOptions.h"

#include <memory>

class QDialog;
class QWidget;

namespace orvik {

// Entries AOwner's ACheck refuses are told too, and the dialog stays open with them.
bool ShowNewTileDialog(QWidget* AOwner, const TNewTileOptions& ADefaults, TNewTileOptions& AOptions,
                       const TDialogAcceptCheck<TNewTileOptions>& ACheck = {});
// False at once, without a dialog, when no names are offered.
bool ShowTileFromSelectionDialog(QWidget* AOwner, const TTileSetNameArray& ANames,
                                 const TTileFromSelectionOptions& ADefaults, TTileFromSelectionOptions& AOptions,
                                 const TDialogAcceptCheck<TTileFromSelectionOptions>& ACheck = {});
bool ShowNewMapDialog(QWidget* AOwner, const TNewMapOptions& ADefaults, TNewMapOptions& AOptions,
                      const TDialogAcceptCheck<TNewMapOptions>& ACheck = {});
bool ShowResizeTileDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent, TResizeGridOptions& AOptions,
                          const TDialogAcceptCheck<TResizeGridOptions>& ACheck = {});
bool ShowResizeMapDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent, TResizeGridOptions& AOptions,
                         const TDialogAcceptCheck<TResizeGridOptions>& ACheck = {});

// The forms alone, built with their entries but not shown.
std::unique_ptr<QDialog> CreateNewTileDialog(QWidget* AOwner, const TNewTileOptions& ADefaults);
std::unique_ptr<QDialog> CreateTileFromSelectionDialog(QWidget* AOwner, const TTileSetNameArray& ANames,
                                                       const TTileFromSelectionOptions& ADefaults);
std::unique_ptr<QDialog> CreateNewMapDialog(QWidget* AOwner, const TNewMapOptions& ADefaults);
std::unique_ptr<QDialog> CreateResizeTileDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent);
std::unique_ptr<QDialog> CreateResizeMapDialog(QWidget* AOwner, const TResizeGridOptions& ACurrent);

} // namespace orvik

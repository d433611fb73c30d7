#pragma once
// The small option dialogs of the tile set, tile map and world-map exports.
#include "exchange/TileMapExport.h"
#include "exchange/WorldMapExport.h"
#include "model/Geometry.h"

#include <memory>

class QDialog;
class QWidget;

namespace orvik {

// AFormat is the cell format shown selected (the flat index is not offered and shows the first).
std::unique_ptr<QDialog> CreateTileSetExportDialog(
    QWidget* AOwner, TCharacterCellExportFormat AFormat = TCharacterCellExportFormat::cefCharsetAndScreenByte);
// Starts on the given format; true on OK with the user's, false (the format unchanged) on Cancel.
bool ExecuteTileSetExportDialog(QWidget* AOwner, TCharacterCellExportFormat& AFormat);

// ASelection (in cells) is offered only with AHasSelection.
std::unique_ptr<QDialog> CreateTileMapExportDialog(QWidget* AOwner, bool AHasSelection, const TRect& ASelection);
// True on OK; Area is the selection when it was chosen, else empty (the whole map).
bool ExecuteTileMapExportDialog(QWidget* AOwner, bool AHasSelection, const TRect& ASelection,
                                TTileMapExportOptions& AOptions);

std::unique_ptr<QDialog> CreateWorldMapExportDialog(QWidget* AOwner, const TWorldMapExportOptions& AOptions);
// The options are reset to the defaults first; true on "Eksportuj" with the user's choices.
bool ExecuteWorldMapExportDialog(QWidget* AOwner, TWorldMapExportOptions& AOptions);

} // namespace orvik

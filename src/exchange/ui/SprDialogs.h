#pragma once
// The two SPR dialogs: what an SPR export holds, and the layout of an SPR file opened without
// its layout file.
#include "exchange/SprImportLayout.h"

#include <filesystem>
#include <memory>

class QDialog;
class QWidget;

namespace orvik {

// AContent and AMaskPacking are the choices shown selected.
std::unique_ptr<QDialog> CreateSprExportDialog(
    QWidget* AOwner, TAtariGraphicsMode AGraphicsMode,
    TSpriteExportContent AContent = TSpriteExportContent::secImageAndMask,
    TSpriteExportMaskPacking AMaskPacking = TSpriteExportMaskPacking::sempGraphicsMode);
// Starts on the given choices; true on OK with the user's, false (the choices unchanged) on Cancel.
bool ExecuteSprExportDialog(QWidget* AOwner, TAtariGraphicsMode AGraphicsMode, TSpriteExportContent& AContent,
                            TSpriteExportMaskPacking& AMaskPacking);

// Built hidden for the file (its size is read here) starting from ALayout's tile size, columns
// and rows; rows below 1 are worked out from the file's tile count.
std::unique_ptr<QDialog> CreateSprImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName,
                                               const TSprImportLayout& ALayout);
// True when a valid layout was accepted; ALayout then holds the tile size, columns, rows and
// cells. A wrong layout is reported and the dialog shown again.
bool ExecuteSprImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName, TSprImportLayout& ALayout);

} // namespace orvik

#pragma once
// Asks how character sets are treated when cells are pasted into a map or a screen layout.
#include "model/TileGraphics.h"

#include <memory>

class QDialog;
class QWidget;

namespace orvik {

// Built hidden, with the radio of ACurrent checked.
std::unique_ptr<QDialog> CreateCharacterPasteDialog(QWidget* AOwner, TCharacterCellPasteMode ACurrent);
// True on OK with the chosen mode in AMode; otherwise AMode stays ACurrent.
bool ShowCharacterPasteDialog(QWidget* AOwner, TCharacterCellPasteMode ACurrent, TCharacterCellPasteMode& AMode);

} // namespace orvik

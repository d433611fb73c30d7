#pragma once
// The modal dialog that shows the nine GTIA colour registers with their addresses and values and
// lets the user pick a new colour for any of them. It edits a copy: the registers come back only
// with OK, and the caller applies them (as one undo step).
#include "model/AtariColorRegisters.h"

class QDialog;
class QWidget;

namespace orvik {

class TAtariPalette;

// Built hidden with every row filled; the caller owns it. The working copy is the dialog's.
QDialog* CreateGtiaRegistersDialog(QWidget* AOwner, const TAtariPalette* APalette,
                                   const TAtariColorRegisters& ARegisters);
// The dialog's working copy.
TAtariColorRegisters GtiaRegistersDialogValues(const QDialog* ADialog);

// Runs the dialog modally. With OK the nine registers go into ARegisters and the result is true;
// otherwise ARegisters is untouched.
bool ShowGtiaRegistersDialog(QWidget* AOwner, const TAtariPalette* APalette, TAtariColorRegisters& ARegisters);

} // namespace orvik

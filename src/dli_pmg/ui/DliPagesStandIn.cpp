// Stand-ins for the gradient page, the path page, the preset tab and the table import window until
// their own files exist: empty pages, no preset tab, no import. Weak, so the real ones win.
#include "dli_pmg/ui/DliColorDialogController.h"

namespace orvik {

// Supplies bodies that do nothing for the page methods, so the dialog links and runs without those
// pages. Weak linkage works per function: a strong definition of the same member elsewhere in the
// link replaces just that one. Layout calls give back the top they got, so an absent page takes no
// height, and the two page refreshes still update the conflict counter, which does not belong to
// either page.
#define ORVIK_STAND_IN __attribute__((weak))

struct TDliGradientPage {};
struct TDliPathPage {};
struct TDliPresetTab {};

ORVIK_STAND_IN bool ShowDliTableImportDialog(QWidget*, int, int, int, const TDliChooseTableFileProc&,
                                             std::vector<std::uint8_t>&, int&, int&, std::string&)
{
    // The path, sizes and data passed by reference stay as the caller had them, so only the result
    // tells that nothing was imported.
    return false;
}

ORVIK_STAND_IN void TDliColorDialogController::BuildGradientPage(QWidget*) {}
ORVIK_STAND_IN void TDliColorDialogController::FreeGradientPage() {}
ORVIK_STAND_IN int TDliColorDialogController::LayoutGradientPage(QWidget*, int, bool, int ATop) { return ATop; }
ORVIK_STAND_IN void TDliColorDialogController::RefreshGradientEditor() { RefreshConflictCounter(); }
ORVIK_STAND_IN void TDliColorDialogController::ApplyGradientTexts() {}

ORVIK_STAND_IN void TDliColorDialogController::BuildPathPage(QWidget*) {}
ORVIK_STAND_IN void TDliColorDialogController::FreePathPage() {}
ORVIK_STAND_IN int TDliColorDialogController::LayoutPathPage(QWidget*, int, bool, int ATop) { return ATop; }
ORVIK_STAND_IN void TDliColorDialogController::RefreshPathEditor() { RefreshConflictCounter(); }
ORVIK_STAND_IN void TDliColorDialogController::ApplyPathTexts() {}
ORVIK_STAND_IN void TDliColorDialogController::NotifyPathEditor()
{
    // Reports "no path, no point, not shown", the same triple the real page sends when its tab is
    // not in front, so a listener needs no special case.
    if (FEvents.OnPathEditor) FEvents.OnPathEditor(-1, -1, false);
}
ORVIK_STAND_IN void TDliColorDialogController::SelectPath(int) {}
ORVIK_STAND_IN void TDliColorDialogController::SelectPathPoint(int) {}
ORVIK_STAND_IN void TDliColorDialogController::AddPathPoint(int, int) {}
ORVIK_STAND_IN void TDliColorDialogController::DeletePathPoint(int) {}
ORVIK_STAND_IN void TDliColorDialogController::MovePathPoint(int, int, int) {}

ORVIK_STAND_IN void TDliColorDialogController::ShowPresetTab(bool, int, const std::string&) {}
ORVIK_STAND_IN void TDliColorDialogController::CancelPreset() {}
ORVIK_STAND_IN void TDliColorDialogController::ClearPresetPreview(bool) {}
ORVIK_STAND_IN void TDliColorDialogController::DestroyPresetTab() {}
ORVIK_STAND_IN void TDliColorDialogController::RebuildPresetPreview() {}
ORVIK_STAND_IN bool TDliColorDialogController::PresetTabOpen() const { return false; }
// Zero height goes with PresetTabOpen() being false: no room is reserved for a tab that never
// opens.
ORVIK_STAND_IN int TDliColorDialogController::LayoutPresetTab(int) { return 0; }

} // namespace orvik

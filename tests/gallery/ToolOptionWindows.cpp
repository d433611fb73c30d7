// The options popups of the icon buttons and the two small dialogs beside them, with sample values.
#include "Gallery.h"

#include "canvas/ui/ToolOptionDialogs.h"
#include "platform/qt/PopupForm.h"

#include <QDialog>

namespace orvik::gallery {

// Every function in this group passes nullptr as the parent, so the returned pointer alone owns
// the popup or dialog. They share no state and can be called in any order.
std::unique_ptr<QWidget> BuildFillShapePopup() { return CreateFillShapePopup(nullptr); }

std::unique_ptr<QWidget> BuildScalpelOptionsPopup()
{
    return CreateScalpelOptionsPopup(nullptr, TScalpelInputMode::simMagnetic, true);
}

std::unique_ptr<QWidget> BuildSprayOptionsPopup() { return CreateSprayOptionsPopup(nullptr, 1, 16, 1, 100, 3, 25); }
std::unique_ptr<QWidget> BuildTileGridPopup() { return CreateTileGridPopup(nullptr, 16, 8); }
std::unique_ptr<QWidget> BuildAutoMaskPopup() { return CreateAutoMaskPopup(nullptr, 2); }
std::unique_ptr<QWidget> BuildRollStepPopup() { return CreateRollStepPopup(nullptr, 4, 8); }
std::unique_ptr<QWidget> BuildClearPopup() { return CreateClearPopup(nullptr, true); }

std::unique_ptr<QWidget> BuildCharacterAttributePopup()
{
    return CreateCharacterAttributePopup(nullptr, TAtariGraphicsMode::agmHiresChar, false);
}

std::unique_ptr<QWidget> BuildZoomPopup()
{
    // The last argument marks one of the listed steps, so a shorter list must still reach position
    // 2.
    return CreateZoomPopup(nullptr, {"1x", "2x", "4x", "8x", "12x", "16x", "24x", "32x"}, 2);
}

std::unique_ptr<QWidget> BuildGraphicsModePopup()
{
    return CreateGraphicsModePopup(nullptr, TAtariGraphicsMode::agmFourColorWide, true);
}

std::unique_ptr<QWidget> BuildOverscanPopup()
{
    return CreateOverscanPopup(nullptr, {TPmgScreenWidthMode::pswWide, 16, 8, 16, 8});
}

std::unique_ptr<QWidget> BuildCharacterPreviewOptionsPopup()
{
    return CreateCharacterPreviewOptionsPopup(nullptr, true, false);
}

std::unique_ptr<QWidget> BuildDliAutomationPopup() { return CreateDliAutomationPopup(nullptr); }
std::unique_ptr<QWidget> BuildStampSourcePopup() { return CreateStampSourcePopup(nullptr, TStampSourceKind::sskTile); }

std::unique_ptr<QWidget> BuildViewOptionsPopup()
{
    // The flags are value-initialised, so the popup shows the defaults of that type; a changed
    // default changes this window too.
    return CreateViewOptionsPopup(nullptr, TAtariGraphicsMode::agmFiveColorChar, TToolOptionViewFlags{});
}

std::unique_ptr<QWidget> BuildMaskOverlayPopup() { return CreateMaskOverlayPopup(nullptr, 30); }

std::unique_ptr<QWidget> BuildUndoListPopup()
{
    // The leading numbers are part of the sample texts. An entry put in between has to be numbered
    // by hand.
    return CreateUndoListPopup(nullptr, {"1. Olowek (160x192, calosc)", "2. Wypelnienie (160x192, calosc)",
                                         "3. Wyczysc maske (160x192, calosc)"});
}

std::unique_ptr<QWidget> BuildCharacterSetSharingDialog()
{
    // The number picks one of the three names, so it has to stay a position within the list.
    return CreateCharacterSetSharingDialog(nullptr, {"Wlasny zestaw", "Zestaw 1", "Zestaw 2"}, 1);
}

// The same dialog is built with 3 and with 16, so that both a small and a large count are covered.
std::unique_ptr<QWidget> BuildRemapColorsDialog3() { return CreateRemapColorsDialog(nullptr, 3); }
std::unique_ptr<QWidget> BuildRemapColorsDialog16() { return CreateRemapColorsDialog(nullptr, 16); }

} // namespace orvik::gallery

#pragma once
// The small options popups of the icon buttons, one builder each, the switch that picks the popup
// for a request, and two small modal dialogs (colour remapping, character set sharing). Every
// popup runs next to its anchor button; an outside click, the close shortcut or Esc cancels it,
// and a cancelled popup returns false and changes nothing.
#include "canvas/BrushLibraryEditing.h"
#include "canvas/ToolOptionPopups.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace orvik {

class TRetroPopupForm;

// What the switch needs from windows that are not its own; an empty slot makes that popup
// return false.
struct TToolOptionPopupServices {
    // The thumbnail window's options popup at the button.
    std::function<bool(QWidget* AOwner, QWidget* AButton, std::int32_t& APixelIndex, bool& AAlwaysOnTop)>
        ShowThumbnailOptions;
    // The files the brush popup's library editor reads and writes.
    TBrushLibraryFileSlots BrushLibraryFiles;
};

// Shows the popup of ARequest.Kind next to AButton; true when the user confirmed something, and
// only then are the request's out fields written.
bool ShowToolOptionPopup(QWidget* AOwner, QWidget* AButton, TToolOptionPopupRequest& ARequest,
                         const TToolOptionPopupServices& AServices = {});
// Nothing to confirm without states: false, and no popup opens.
bool ShowUndoHistoryPopup(QWidget* AOwner, QWidget* AButton, const TUndoManager* AManager, std::int32_t& ASteps);

bool ShowFillShapePopup(QWidget* AOwner, QWidget* AAnchor, bool& AFilled);
bool ShowScalpelOptionsPopup(QWidget* AOwner, QWidget* AAnchor, TScalpelInputMode AMode, bool AConnectedOnly,
                             TScalpelInputMode& ANewMode, bool& ANewConnectedOnly);
bool ShowSprayOptionsPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t ASizeMin, std::int32_t ASizeMax,
                           std::int32_t ADensityMin, std::int32_t ADensityMax, std::int32_t& ASize,
                           std::int32_t& ADensity);
// A size outside 1..2048 is reported once the popup closed, and gives false.
bool ShowTileGridPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t& AWidth, std::int32_t& AHeight);
// A border outside 0..32, or no number, is reported once the popup closed, and gives false.
bool ShowAutoMaskPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t& ABorder);
// A step outside 1..2048 is reported once the popup closed, and gives false.
bool ShowRollStepPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t APixelsPerByte, std::int32_t& AStep);
bool ShowClearPopup(QWidget* AOwner, QWidget* AAnchor, bool AHasSelection, TClearImageOption& AOption);
bool ShowCharacterAttributePopup(QWidget* AOwner, QWidget* AAnchor, TAtariGraphicsMode AMode, bool AHasSelection,
                                 TCharacterAttributeOption& AOption);
bool ShowZoomPopup(QWidget* AOwner, QWidget* AAnchor, const std::vector<std::string>& AItems,
                   std::int32_t ACurrentIndex, std::int32_t& AIndex);
// True only when the mode or the proportional flag changed.
bool ShowGraphicsModePopup(QWidget* AOwner, QWidget* AAnchor, TAtariGraphicsMode AMode, bool AProportional,
                           TAtariGraphicsMode& ANewMode, bool& ANewProportional);
// True only when the geometry changed.
bool ShowOverscanPopup(QWidget* AOwner, QWidget* AAnchor, const TAtariScreenGeometry& AGeometry,
                       TAtariScreenGeometry& ANewGeometry);
bool ShowCharacterPreviewOptionsPopup(QWidget* AOwner, QWidget* AAnchor, bool ASelectedProtected,
                                      bool& AAlwaysOnTop, TCharacterPreviewAction& AAction);
// AWindow: 1 gradients, 2 paths.
bool ShowDliAutomationPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t& AWindow);
bool ShowStampSourcePopup(QWidget* AOwner, QWidget* AAnchor, TStampSourceKind& ASource);
bool ShowViewOptionsPopup(QWidget* AOwner, QWidget* AAnchor, TAtariGraphicsMode AMode, TToolOptionViewFlags& AFlags);
bool ShowMaskOverlayPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t& AOpacity);
bool ShowUndoListPopup(QWidget* AOwner, QWidget* AAnchor, const std::vector<std::string>& AItems,
                       std::int32_t& ASteps);

// Modal, centred on the owner's window; AChosen is the picked index of AItems.
bool ShowCharacterSetSharingDialog(QWidget* AOwner, const std::vector<std::string>& AItems, std::int32_t AIndex,
                                   std::int32_t& AChosen);
// Modal, centred on the owner's window: a new colour for each of the first ACount colours.
bool ShowRemapColorsDialog(QWidget* AOwner, std::int32_t ACount, std::array<std::uint8_t, 16>& AMap);

// The popups and dialogs as built, hidden and not run, for pictures of them.
std::unique_ptr<TRetroPopupForm> CreateFillShapePopup(QWidget* AOwner);
std::unique_ptr<TRetroPopupForm> CreateScalpelOptionsPopup(QWidget* AOwner, TScalpelInputMode AMode,
                                                           bool AConnectedOnly);
std::unique_ptr<TRetroPopupForm> CreateSprayOptionsPopup(QWidget* AOwner, std::int32_t ASizeMin, std::int32_t ASizeMax,
                                                         std::int32_t ADensityMin, std::int32_t ADensityMax,
                                                         std::int32_t ASize, std::int32_t ADensity);
std::unique_ptr<TRetroPopupForm> CreateTileGridPopup(QWidget* AOwner, std::int32_t AWidth, std::int32_t AHeight);
std::unique_ptr<TRetroPopupForm> CreateAutoMaskPopup(QWidget* AOwner, std::int32_t ABorder);
std::unique_ptr<TRetroPopupForm> CreateRollStepPopup(QWidget* AOwner, std::int32_t APixelsPerByte, std::int32_t AStep);
std::unique_ptr<TRetroPopupForm> CreateClearPopup(QWidget* AOwner, bool AHasSelection);
std::unique_ptr<TRetroPopupForm> CreateCharacterAttributePopup(QWidget* AOwner, TAtariGraphicsMode AMode,
                                                               bool AHasSelection);
std::unique_ptr<TRetroPopupForm> CreateZoomPopup(QWidget* AOwner, const std::vector<std::string>& AItems,
                                                 std::int32_t ACurrentIndex);
std::unique_ptr<TRetroPopupForm> CreateGraphicsModePopup(QWidget* AOwner, TAtariGraphicsMode AMode, bool AProportional);
std::unique_ptr<TRetroPopupForm> CreateOverscanPopup(QWidget* AOwner, const TAtariScreenGeometry& AGeometry);
std::unique_ptr<TRetroPopupForm> CreateCharacterPreviewOptionsPopup(QWidget* AOwner, bool ASelectedProtected,
                                                                    bool AAlwaysOnTop);
std::unique_ptr<TRetroPopupForm> CreateDliAutomationPopup(QWidget* AOwner);
std::unique_ptr<TRetroPopupForm> CreateStampSourcePopup(QWidget* AOwner, TStampSourceKind ASource);
std::unique_ptr<TRetroPopupForm> CreateViewOptionsPopup(QWidget* AOwner, TAtariGraphicsMode AMode,
                                                        const TToolOptionViewFlags& AFlags);
std::unique_ptr<TRetroPopupForm> CreateMaskOverlayPopup(QWidget* AOwner, std::int32_t AOpacity);
std::unique_ptr<TRetroPopupForm> CreateUndoListPopup(QWidget* AOwner, const std::vector<std::string>& AItems);
std::unique_ptr<QDialog> CreateCharacterSetSharingDialog(QWidget* AOwner, const std::vector<std::string>& AItems,
                                                         std::int32_t AIndex);
std::unique_ptr<QDialog> CreateRemapColorsDialog(QWidget* AOwner, std::int32_t ACount);

} // namespace orvik

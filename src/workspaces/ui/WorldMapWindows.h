#pragma once
// The world-map list popup (the maps with a context menu and a status line), the world-map
// options popup (eight command buttons) and the modal world-map dialog. The popups carry out no
// command themselves: a command goes to OnCommand with the selected map id while the popup is
// still open, so the owner's dialogs stand over it.
#include "model/ScreenWorldModel.h"
#include "model/DialogAcceptCheck.h"
#include "workspaces/ScreenWindowRules.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace orvik {

class TRetroPopupForm;

// Every slot may be empty.
struct TWorldMapListHandlers {
    std::function<void(std::uint32_t AMapId)> OnSelectionChanged;
    // A double click on a row; the popup closes afterwards.
    std::function<void(std::uint32_t AMapId)> OnOpenMap;
    // AMapId is the selected map, 0 when none (only load and new are offered then). True when the
    // command was carried out: the popup closes. The options popup closes in any case.
    std::function<bool(TWorldMapCommand ACommand, std::uint32_t AMapId)> OnCommand;
};

// Built and filled but not run; the caller runs it and frees it. An id the project does not
// have selects the first map.
std::unique_ptr<TRetroPopupForm> CreateWorldMapListPopup(QWidget* AOwner, const TScreenWorldProject* AProject,
                                                         std::uint32_t ASelectedMapId,
                                                         const TWorldMapListHandlers& AHandlers);
std::unique_ptr<TRetroPopupForm> CreateWorldMapOptionsPopup(QWidget* AOwner, const TScreenWorldProject* AProject,
                                                            std::uint32_t ASelectedMapId,
                                                            const TWorldMapListHandlers& AHandlers);
// Build, run at AButton, free.
void ShowWorldMapListPopup(QWidget* AOwner, QWidget* AButton, const TScreenWorldProject* AProject,
                           std::uint32_t ASelectedMapId, const TWorldMapListHandlers& AHandlers);
void ShowWorldMapOptionsPopup(QWidget* AOwner, QWidget* AButton, const TScreenWorldProject* AProject,
                              std::uint32_t ASelectedMapId, const TWorldMapListHandlers& AHandlers);

// Built hidden; the name row shows with AShowName, the anchor row with AShowAnchor.
std::unique_ptr<QDialog> CreateWorldMapDefinitionDialog(QWidget* AOwner, const std::string& ACaption, bool AShowName,
                                                        bool AShowAnchor, const TWorldMapDialogOptions& ADefaults);
// True with name (trimmed), size and anchor in AResult; untouched on Cancel. Entries ACheck
// refuses are told like the dialog's own refusals.
bool ExecuteWorldMapDefinitionDialog(QWidget* AOwner, const std::string& ACaption, bool AShowName, bool AShowAnchor,
                                     const TWorldMapDialogOptions& ADefaults, TWorldMapDialogOptions& AResult,
                                     const TDialogAcceptCheck<TWorldMapDialogOptions>& ACheck = {});

} // namespace orvik

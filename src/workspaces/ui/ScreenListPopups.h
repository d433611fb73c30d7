#pragma once
// The screen list popup (all screens with a context menu and a status line) and the screen
// options popup (the seven screen commands and the way into the screen and map editor). Both
// change nothing themselves: every command goes to a handler with the selected screen id.
// Handlers run while the popup is still open, so a dialog they show stands over it; the popup
// closes after the handler returns.
#include "model/ScreenWorldModel.h"

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace orvik {

class TRetroPopupForm;

// Every slot may be empty. The id-taking ones run only when the selected screen exists.
struct TScreenListHandlers {
    std::function<void(std::uint32_t AScreenId)> OnSelectionChanged;
    std::function<void(std::uint32_t AScreenId)> OnOpenScreen;
    std::function<void()> OnNewScreen;
    std::function<void()> OnLoadScreen;
    std::function<void(std::uint32_t AScreenId)> OnDuplicateScreen;
    std::function<void(std::uint32_t AScreenId)> OnPropertiesScreen;
    std::function<void(std::uint32_t AScreenId)> OnRenameScreen;
    std::function<void(std::uint32_t AScreenId)> OnSaveScreen;
    std::function<void(std::uint32_t AScreenId)> OnDeleteScreen;
    // The screen and map editor; an entry of the options popup only.
    std::function<void()> OnOpenMapEditor;
};

// Built and filled but not run; the caller runs it (RunPopupModal) and frees it. An id the
// project does not have selects the first screen.
std::unique_ptr<TRetroPopupForm> CreateScreenListPopup(QWidget* AOwner, const TScreenWorldProject* AProject,
                                                       std::uint32_t ASelectedScreenId,
                                                       const TScreenListHandlers& AHandlers);
// OnSelectionChanged and OnOpenScreen are not used here.
std::unique_ptr<TRetroPopupForm> CreateScreenOptionsPopup(QWidget* AOwner, const TScreenWorldProject* AProject,
                                                          std::uint32_t ASelectedScreenId,
                                                          const TScreenListHandlers& AHandlers);

// Build, run at AButton, free.
void ShowScreenListPopup(QWidget* AOwner, QWidget* AButton, const TScreenWorldProject* AProject,
                         std::uint32_t ASelectedScreenId, const TScreenListHandlers& AHandlers);
void ShowScreenOptionsPopup(QWidget* AOwner, QWidget* AButton, const TScreenWorldProject* AProject,
                            std::uint32_t ASelectedScreenId, const TScreenListHandlers& AHandlers);

} // namespace orvik

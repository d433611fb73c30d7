#pragma once
// The canvas guides popup: the active screen's guides in a list, buttons that add a horizontal or
// a vertical guide, delete the selected one or clear them all (after a question). The popup
// changes the collection itself; the undo step before each change, the notice after it, where a
// new guide goes and which guide to highlight on the rulers come from the main window.
#include "model/CanvasGuides.h"
#include "shell/IconLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAbstractButton;
class QWidget;

namespace orvik {

class TRetroPopupForm;

// Each may be empty and is then skipped; without QueryPosition new guides go to 0.
struct TCanvasGuidePopupEvents {
    std::function<void(std::uint32_t AGuideId)> OnSelect;
    std::function<std::int32_t(TCanvasGuideOrientation AOrientation)> QueryPosition;
    std::function<void()> OnChanged;
    std::function<void(const std::string& ADescription)> OnUndo;
};

// What the popup's icon buttons need of the icon bar.
struct TCanvasGuidePopupShell {
    // Paints the button's glyph for its enabled state.
    std::function<void(QAbstractButton* AButton, TIconButtonId AId, bool AEnabled)> PaintGlyph;
    // A Ctrl+click gives the button another icon; true when it changed (and was saved). Empty:
    // Ctrl+click is a plain click.
    std::function<bool(QAbstractButton* AButton, TIconButtonId AId)> CustomizeButton;
    // Delete and clear stay enabled.
    bool DeveloperMode = false;
};

// The popup ready to run; null without a collection.
std::unique_ptr<TRetroPopupForm> BuildCanvasGuidesPopup(QWidget* AOwner, TCanvasGuideCollection* AGuides,
                                                        const TCanvasGuidePopupEvents& AEvents,
                                                        const TCanvasGuidePopupShell& AShell);
// Builds the popup at AButton, runs it and frees it; nothing without a collection.
void ShowCanvasGuidesPopup(QWidget* AOwner, QWidget* AButton, TCanvasGuideCollection* AGuides,
                           const TCanvasGuidePopupEvents& AEvents, const TCanvasGuidePopupShell& AShell);

} // namespace orvik

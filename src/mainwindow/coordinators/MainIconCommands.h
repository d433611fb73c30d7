#pragma once
// Carries out what the command coordinator hands to the icon-command events: the colour slot keys
// and the entries of the options popups. Only the slot choice and the outline/filled shape choice
// are dispatched so far; every other option is left unhandled, so that it passes on.
#include "shell/KeyboardShortcuts.h"

#include <functional>

namespace orvik {

class TEditorSession;

// Every slot may be empty and is then skipped.
struct TMainIconCommandPort {
    std::function<void()> InvalidateCanvas;
    std::function<void()> UpdateStatus;
    std::function<void()> UpdateSlots;
    std::function<void()> UpdateModeControls;
    // The fill-shape check box; the program's own change, not the user's.
    std::function<void(bool AFilled)> SetFillShape;
};

class TMainIconCommandCoordinator {
public:
    // Raises EArgumentNilException without a session.
    TMainIconCommandCoordinator(TEditorSession* ASession, TMainIconCommandPort APort);

    // False for an action that is no option, or whose group is not dispatched here yet.
    bool ExecuteOption(TShortcutAction AAction);
    void SelectColor(int ASlot);

private:
    TEditorSession* FSession;
    TMainIconCommandPort FPort;
};

} // namespace orvik

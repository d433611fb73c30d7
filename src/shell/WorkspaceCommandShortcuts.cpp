/*
 * Translates a shortcut action into the workspace edit command it triggers, through a single
 * switch whose return value tells the caller whether the command was set.
 */
#include "shell/WorkspaceCommandShortcuts.h"

namespace orvik {

bool WorkspaceEditCommandForShortcut(TShortcutAction AAction, TWorkspaceEditCommand& ACommand)
{
    using enum TShortcutAction;
    using enum TWorkspaceEditCommand;
    switch (AAction) {
    case saEditUndo: ACommand = wecUndo; return true;
    case saEditRedo: ACommand = wecRedo; return true;
    case saEditCut: ACommand = wecCut; return true;
    case saEditCopy: ACommand = wecCopy; return true;
    case saEditPaste: ACommand = wecPaste; return true;
    case saEditMirrorHorizontal: ACommand = wecMirrorHorizontal; return true;
    case saEditMirrorVertical: ACommand = wecMirrorVertical; return true;
    case saEditRollLeft: ACommand = wecRollLeft; return true;
    case saEditRollRight: ACommand = wecRollRight; return true;
    case saEditRollUp: ACommand = wecRollUp; return true;
    case saEditRollDown: ACommand = wecRollDown; return true;
    case saEditRotateLeft: ACommand = wecRotateLeft; return true;
    case saEditRotateRight: ACommand = wecRotateRight; return true;
    case saEditInvertMask: ACommand = wecInvertMask; return true;
    // An action without a case of its own ends here, so a new edit action needs a line above
    // before its shortcut reaches the matching command.
    default: return false;
    }
}

} // namespace orvik

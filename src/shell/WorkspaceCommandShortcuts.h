#pragma once
// Which shortcut actions are workspace edit commands. Kept apart from the command planners so that
// the model does not depend on the shortcut catalogue.
#include "model/WorkspaceCommandController.h"
#include "shell/KeyboardShortcuts.h"

namespace orvik {

// False, with ACommand untouched, for an action that is no workspace edit command.
bool WorkspaceEditCommandForShortcut(TShortcutAction AAction, TWorkspaceEditCommand& ACommand);

} // namespace orvik

/*
 * Checks that WorkspaceEditCommandForShortcut turns each listed edit shortcut into its workspace
 * command, returning true and writing the out parameter, and that it returns false for four
 * shortcuts without one.
 */
#include "shell/WorkspaceCommandShortcuts.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvik::workspace_command_shortcuts_tests {
namespace {

TEST(WorkspaceCommandShortcuts, EditActionsMapToWorkspaceCommands)
{
    using enum TShortcutAction;
    using enum TWorkspaceEditCommand;
    const std::vector<std::pair<TShortcutAction, TWorkspaceEditCommand>> mapped = {
        {saEditUndo, wecUndo}, {saEditRedo, wecRedo}, {saEditCut, wecCut}, {saEditCopy, wecCopy},
        {saEditPaste, wecPaste}, {saEditMirrorHorizontal, wecMirrorHorizontal},
        {saEditMirrorVertical, wecMirrorVertical}, {saEditRollLeft, wecRollLeft}, {saEditRollRight, wecRollRight},
        {saEditRollUp, wecRollUp}, {saEditRollDown, wecRollDown}, {saEditRotateLeft, wecRotateLeft},
        {saEditRotateRight, wecRotateRight}, {saEditInvertMask, wecInvertMask},
    };
    for (const auto& [action, command] : mapped) {
        // For the undo row this start value already equals the expected command, so there the
        // returned true is what counts.
        TWorkspaceEditCommand found = wecUndo;
        EXPECT_TRUE(WorkspaceEditCommandForShortcut(action, found)) << static_cast<int>(action);
        EXPECT_EQ(found, command) << static_cast<int>(action);
    }
    for (const TShortcutAction action : {saEditClear, saToolSelect, saEditAutoMask, saAppHelp}) {
        // Starts from a real command: a refused action must leave the caller's variable untouched,
        // so wecRedo has to survive the call.
        TWorkspaceEditCommand found = wecRedo;
        EXPECT_FALSE(WorkspaceEditCommandForShortcut(action, found)) << static_cast<int>(action);
        EXPECT_EQ(found, wecRedo);
    }
}

} // namespace
} // namespace orvik::workspace_command_shortcuts_tests

#pragma once
// One road for every shortcut and icon-bar click of the main window: the key is looked up in the
// active shortcut profile stage by stage, the command is tested for availability and against key
// repeat, and handed to exactly one slot of the execution port that the main form fills in.
#include "canvas/EditorKeyAction.h"
#include "mainwindow/coordinators/MainCommandRouter.h"
#include "model/DrawingTools.h"
#include "model/WorkspaceCommandController.h"
#include "platform/ShiftState.h"
#include "shell/IconLayout.h"
#include "shell/KeyboardShortcuts.h"

#include <cstdint>
#include <functional>

namespace orvik {

class TShortcutProfileManager;

// Who issued a command: an icon button, or the main window itself (a key).
struct TMainCommandSender {
    bool FromIconButton = false;
    TIconButtonId ButtonId = TIconButtonId::ibNew;

    static TMainCommandSender Owner() { return {}; }
    static TMainCommandSender Button(TIconButtonId AButtonId) { return {true, AButtonId}; }
    bool operator==(const TMainCommandSender&) const = default;
};

// What the icon bar says about its buttons. An empty slot answers false.
struct TMainCommandButtonsPort {
    // The button exists, is enabled and is logically enabled.
    std::function<bool(TIconButtonId AButtonId)> ButtonAvailable;
    // The edit button of player 0..3 or missile 4..7 exists and is enabled.
    std::function<bool(int AIndex)> PmgEditButtonAvailable;
    std::function<bool()> PmgSoloButtonAvailable;
};

// Where commands go. An empty slot makes its command do nothing; a slot with a result then counts
// as having failed.
struct TMainShortcutExecutionPort {
    std::function<bool(TShortcutAction AAction)> ExecuteOption;
    std::function<void(TShortcutAction AAction, int APmgIndex)> ExecutePmg;
    std::function<void(TShortcutAction AAction)> ExecuteDli;
    // Docks the focused work window.
    std::function<bool(TShortcutAction AAction)> ExecuteDock;
    // Opens the button's options popup.
    std::function<void(TIconButtonId AButtonId)> ShowExtension;
    std::function<void(TWorkspaceEditCommand ACommand)> ExecuteWorkspace;
    std::function<void(TDrawTool ATool)> SelectTool;
    std::function<void()> ToggleSelection;
    std::function<void()> ToggleScalpel;
    std::function<void(TIconButtonId AButtonId, const TMainCommandSender& ASender)> ExecuteIcon;
    std::function<void(int ASlot)> SelectColor;
    std::function<bool(int AStep)> ChangeCharacter;
    std::function<bool(int AStep)> ChangeTile;
};

enum class TMainShortcutStage : std::uint8_t {
    mssTopBar, mssDock, mssMainIcon, mssStampSelection, mssEditToolColor, mssPmg, mssDli
};

// Filled by the main form for every key.
struct TMainShortcutContext {
    // Graphics or screen-layout workspace.
    bool IsScreenWorkspace = false;
    // A character-grid workspace, or a character graphics mode.
    bool CharacterSelectionAvailable = false;
    // A character-grid workspace.
    bool TileSelectionAvailable = false;
    bool ProportionalPixels = false;
    int LogicalColorCount = 0;
};

class TMainCommandCoordinator {
public:
    // The profile manager is borrowed and may be none: then no key has an action.
    TMainCommandCoordinator(TShortcutProfileManager* AProfiles, TMainCommandButtonsPort AButtons);
    TMainCommandCoordinator(const TMainCommandCoordinator&) = delete;
    TMainCommandCoordinator& operator=(const TMainCommandCoordinator&) = delete;

    // Commands before this do nothing.
    void Configure(TMainShortcutExecutionPort APort);

    bool CanExecute(TShortcutAction AAction, bool AIsScreenWorkspace) const;
    // A held key runs an action that allows no repeat once; keys from 256 up are always accepted.
    bool AcceptPress(std::uint16_t AKey, TShortcutAction AAction);
    bool ExecuteAction(TShortcutAction AAction, TMainCommandSender ASender, bool AIsScreenWorkspace);
    // The icon bar's click on a button.
    void IconButtonClick(TIconButtonId AButtonId);
    // True when the stage handled the key; the caller then consumes it.
    bool ExecuteShortcut(TMainShortcutStage AStage, std::uint16_t AKey, TShiftState AShift,
                         const TMainShortcutContext& AContext);
    // A key-down in a tool window, looked up as tool windows look keys up: the global commands and
    // the tool windows' own answer as they do in the main window; the window's close and tile keys
    // stay the window's. Before the window's controls only global commands on keys that no control
    // types (function keys, Alt combinations) are taken, as the main window's top bar takes them;
    // the rest once no control used the key. ARepeat: the window saw the key down already.
    bool ExecuteToolWindowShortcut(std::uint16_t AKey, TShiftState AShift, bool ARepeat, bool ABeforeControls,
                                   const TMainShortcutContext& AContext);
    // Undo and redo are the main window's keys, yet they step through the main history from any
    // tool window too, so the person never has to click the main window first. True when the key
    // is one of theirs and was taken (a held key's repeat is swallowed); the caller leaves a
    // field its own undo.
    bool ExecuteToolWindowHistoryKey(std::uint16_t AKey, TShiftState AShift, bool ARepeat,
                                     const TMainShortcutContext& AContext);
    // For a key typed on the canvas after every stage passed it on. A cursor key pressed while
    // the draw-at-cursor modifier is held moves the cursor and draws.
    bool ResolveEditorAction(std::uint16_t AKey, TShiftState AShift, TShortcutAction& AAction,
                             TEditorKeyAction& AKeyAction) const;
    bool ModifierActionActive(TShortcutAction AAction, TShiftState AShift, std::uint16_t& AModifierKey) const;
    bool HoldActionActive(TShortcutAction AAction, TShiftState AShift) const;
    bool IsActionKey(std::uint16_t AKey, TShiftState AShift, TShortcutAction AAction) const;
    void ReleaseKey(std::uint16_t AKey);
    void Reset();

private:
    bool FindProfileAction(std::uint16_t AKey, TShiftState AShift, TShortcutContexts AContexts,
                           TShortcutAction& AAction) const;
    static bool TopBarButtonForAction(TShortcutAction AAction, TIconButtonId& AButtonId);
    bool ExecutePressedAction(std::uint16_t AKey, TShortcutAction AAction, bool AIsScreenWorkspace,
                              TMainCommandSender ASender);
    bool ExecuteSelectionStep(std::uint16_t AKey, TShortcutAction AAction, const TMainShortcutContext& AContext);
    bool ExecuteButton(const TMainCommandRoute& ARoute, TMainCommandSender ASender);
    // A key a tool window passed on, as the main window would run it.
    bool ExecuteFromToolWindow(TShortcutAction AAction, bool ARepeat, const TMainShortcutContext& AContext);

    TShortcutProfileManager* FProfiles = nullptr;
    TMainCommandButtonsPort FButtons;
    TShortcutPressState FPressState;
    TMainShortcutExecutionPort FExecution;
};

} // namespace orvik

/*
 * Turns keys and icon-bar clicks into actions and hands them to the slots of the execution port. A
 * main-window key enters at ExecuteShortcut, which looks it up in the active profile, keeps only
 * what the given stage owns and then passes it through the repeat test to ExecuteAction, where the
 * route's kind picks the slot. Clicks start at IconButtonClick and meet no repeat test, while
 * tool-window keys join in ExecuteFromToolWindow and rely on the window's own repeat flag. Held
 * keys live in FPressState, so a key-down accepted here needs its ReleaseKey later. Configure has
 * to run before any command can have an effect.
 */
#include "mainwindow/coordinators/MainCommandCoordinator.h"

#include "characters/CharacterPreviewGrid.h"
#include "shell/ShortcutProfiles.h"
#include "shell/WorkspaceCommandShortcuts.h"

#include <utility>

namespace orvik {

namespace {

using enum TShortcutAction;
using enum TIconButtonId;
using enum TMainCommandKind;

constexpr int ActionOrdinal(TShortcutAction AAction) { return static_cast<int>(AAction); }

// Both ends are included, and the test rests on the declaration order of TShortcutAction. An
// action inserted between two bounds used below joins that range and so its stage.
bool ActionBetween(TShortcutAction AAction, TShortcutAction AFirst, TShortcutAction ALast)
{
    return ActionOrdinal(AAction) >= ActionOrdinal(AFirst) && ActionOrdinal(AAction) <= ActionOrdinal(ALast);
}

// Testing the slot first matters, because calling an empty std::function throws.
bool Ask(const std::function<bool()>& ASlot) { return ASlot && ASlot(); }

} // namespace

TMainCommandCoordinator::TMainCommandCoordinator(TShortcutProfileManager* AProfiles, TMainCommandButtonsPort AButtons)
    : FProfiles(AProfiles), FButtons(std::move(AButtons))
{
}

// Replaces the whole port, so a slot left empty in the new one is empty from then on, even if it
// was filled before.
void TMainCommandCoordinator::Configure(TMainShortcutExecutionPort APort) { FExecution = std::move(APort); }

// Changes nothing, so a stage can ask this before it records the press. An action without a route
// is unavailable.
bool TMainCommandCoordinator::CanExecute(TShortcutAction AAction, bool AIsScreenWorkspace) const
{
    TMainCommandRoute route;
    if (!RouteCommand(AAction, route))
        return false;
    switch (route.Kind) {
    case mckButton:
    case mckOption: return FButtons.ButtonAvailable && FButtons.ButtonAvailable(route.ButtonId);
    case mckPmg:
        // Solo has a query of its own; the other PMG actions ask about the edit button that the
        // route's index names.
        if (AAction == saPmgSolo)
            return Ask(FButtons.PmgSoloButtonAvailable);
        return FButtons.PmgEditButtonAvailable && FButtons.PmgEditButtonAvailable(route.PmgIndex);
    case mckDli:
        // The overlay lies on the screen canvas, whatever the DLI button says.
        if (AAction == saDliToggleOverlay)
            return AIsScreenWorkspace;
        // The remaining DLI actions all hang on the one colours button.
        return FButtons.ButtonAvailable && FButtons.ButtonAvailable(ibDliColors);
    // Only the slot's presence is tested here; whether docking worked shows in the result of
    // ExecuteDock.
    case mckDock: return static_cast<bool>(FExecution.ExecuteDock);
    }
    return false;
}

bool TMainCommandCoordinator::AcceptPress(std::uint16_t AKey, TShortcutAction AAction)
{
    // This records the key as well as testing it, so call it once per key-down, and only after the
    // stage is known to own the action.
    return FPressState.Press(AKey, GetShortcutActionInfo(AAction).RepeatAllowed);
}

// Tests availability itself, because clicks arrive here without an earlier check. Option and dock
// commands return their slot's answer, with an empty slot counting as failure. PMG and DLI slots
// return nothing, so those commands report true even when the slot is empty.
bool TMainCommandCoordinator::ExecuteAction(TShortcutAction AAction, TMainCommandSender ASender,
                                            bool AIsScreenWorkspace)
{
    TMainCommandRoute route;
    if (!RouteCommand(AAction, route) || !CanExecute(AAction, AIsScreenWorkspace))
        return false;
    switch (route.Kind) {
    case mckOption: return FExecution.ExecuteOption && FExecution.ExecuteOption(AAction);
    case mckPmg:
        if (FExecution.ExecutePmg)
            FExecution.ExecutePmg(AAction, route.PmgIndex);
        return true;
    case mckDli:
        if (FExecution.ExecuteDli)
            FExecution.ExecuteDli(AAction);
        return true;
    case mckDock: return FExecution.ExecuteDock && FExecution.ExecuteDock(AAction);
    case mckButton: return ExecuteButton(route, ASender);
    }
    return false;
}

bool TMainCommandCoordinator::ExecuteButton(const TMainCommandRoute& ARoute, TMainCommandSender ASender)
{
    // A key presses the button it stands for, so the button is what the command sees.
    if (!ASender.FromIconButton)
        ASender = TMainCommandSender::Button(ARoute.ButtonId);
    // This has to come before the tool lookup, which sees only the button id: an extension action
    // on a tool's button would otherwise select the tool instead of opening the popup.
    if (ARoute.IsExtension) {
        if (FExecution.ShowExtension)
            FExecution.ShowExtension(ARoute.ButtonId);
        return true;
    }
    TWorkspaceEditCommand command;
    // Edit commands are recognised by the action, not by the button.
    if (WorkspaceEditCommandForShortcut(ARoute.Action, command)) {
        if (FExecution.ExecuteWorkspace)
            FExecution.ExecuteWorkspace(command);
        return true;
    }
    TDrawTool tool;
    if (ToolForIconButton(ARoute.ButtonId, tool)) {
        // The shape buttons come in outline and filled pairs that share one tool.
        TShortcutAction shapeOption = saOptionShapeOutline;
        // Other tools leave the shape option as it is.
        const bool setsShape = ARoute.ButtonId == ibToolRectangle || ARoute.ButtonId == ibToolEllipse ||
                               ARoute.ButtonId == ibToolFilledRectangle || ARoute.ButtonId == ibToolFilledEllipse;
        if (ARoute.ButtonId == ibToolFilledRectangle || ARoute.ButtonId == ibToolFilledEllipse)
            shapeOption = saOptionShapeFilled;
        // The shape is set before the tool, and if that fails the tool stays unchanged. For
        // ibToolFilledEllipse, saOptionShapeFilled must succeed first, and only then is the shared
        // ellipse tool selected.
        if (setsShape && !(FExecution.ExecuteOption && FExecution.ExecuteOption(shapeOption)))
            return false;
        // Selection and scalpel go to their toggle slots and never reach SelectTool.
        if (tool == TDrawTool::dtSelect) {
            if (FExecution.ToggleSelection)
                FExecution.ToggleSelection();
        } else if (tool == TDrawTool::dtScalpel) {
            if (FExecution.ToggleScalpel)
                FExecution.ToggleScalpel();
        } else if (FExecution.SelectTool) {
            FExecution.SelectTool(tool);
        }
        return true;
    }
    // Buttons that are neither extension, edit command nor tool end here, and true is returned
    // even without a slot.
    if (FExecution.ExecuteIcon)
        FExecution.ExecuteIcon(ARoute.ButtonId, ASender);
    return true;
}

// A button with an action takes the same road as its key, and if that action is unavailable the
// click does nothing rather than falling back to ExecuteIcon. The fixed true counts only for
// saDliToggleOverlay, the one action for which CanExecute reads the flag.
void TMainCommandCoordinator::IconButtonClick(TIconButtonId AButtonId)
{
    const TMainCommandSender sender = TMainCommandSender::Button(AButtonId);
    TShortcutAction action;
    if (IconButtonCommand(AButtonId, false, action))
        ExecuteAction(action, sender, true);
    else if (FExecution.ExecuteIcon)
        FExecution.ExecuteIcon(AButtonId, sender);
}

bool TMainCommandCoordinator::FindProfileAction(std::uint16_t AKey, TShiftState AShift, TShortcutContexts AContexts,
                                                TShortcutAction& AAction) const
{
    // AAction is meaningful only after a true result; callers pass it in uninitialised.
    if (FProfiles == nullptr)
        return false;
    // The active profile is fetched for each lookup, so a switch of profile applies from the next
    // key.
    const TShortcutProfile* profile = FProfiles->ActiveProfile();
    return profile != nullptr && profile->FindAction(AKey, AShift, AContexts, TShortcutTrigger::stPress, AAction);
}

bool TMainCommandCoordinator::TopBarButtonForAction(TShortcutAction AAction, TIconButtonId& AButtonId)
{
    bool extension = false;
    // Read AButtonId only after true, since it can already be filled when the button turns out not
    // to be in the list below.
    if (!CommandButton(AAction, AButtonId, extension) || extension)
        return false;
    switch (AButtonId) {
    case ibNew:
    case ibOpen:
    case ibSave:
    case ibResizeCanvas:
    case ibZoom:
    case ibGraphicsMode:
    case ibCharacterPreview:
    case ibThumbnail:
    case ibTileGrid:
    case ibEditMode:
    case ibViewMode:
    case ibMaskOverlay:
    case ibFullScreen:
    case ibSettings:
    case ibHelp:
    case ibPixelGrid:
    case ibCanvasGuides: return true;
    default: return false;
    }
}

bool TMainCommandCoordinator::ExecutePressedAction(std::uint16_t AKey, TShortcutAction AAction,
                                                   bool AIsScreenWorkspace, TMainCommandSender ASender)
{
    // An auto-repeat of a key that allows none is swallowed.
    if (!AcceptPress(AKey, AAction))
        return true;
    return ExecuteAction(AAction, ASender, AIsScreenWorkspace);
}

// Steps bypass CanExecute and ExecuteAction; their guard is that ExecuteShortcut adds the
// character and tile contexts only where a selection is available. A refused step or an empty slot
// gives false.
bool TMainCommandCoordinator::ExecuteSelectionStep(std::uint16_t AKey, TShortcutAction AAction,
                                                   const TMainShortcutContext& AContext)
{
    if (!AcceptPress(AKey, AAction))
        return true;
    // Up and down move by a whole row of the preview grid: with 16 columns, saCharacterDown would
    // ask for a step of +16 and saCharacterUp for -16.
    const int rowStep = CharacterPreviewColumnCount(AContext.ProportionalPixels);
    auto changeCharacter = [this](int AStep) { return FExecution.ChangeCharacter && FExecution.ChangeCharacter(AStep); };
    auto changeTile = [this](int AStep) { return FExecution.ChangeTile && FExecution.ChangeTile(AStep); };
    switch (AAction) {
    case saCharacterPrevious:
    case saCharacterLeft: return changeCharacter(-1);
    case saCharacterNext:
    case saCharacterRight: return changeCharacter(1);
    case saCharacterUp: return changeCharacter(-rowStep);
    case saCharacterDown: return changeCharacter(rowStep);
    case saTilePrevious: return changeTile(-1);
    case saTileNext: return changeTile(1);
    default: return false;
    }
}

// A stage that does not own the action returns false before AcceptPress, so the press state is
// untouched when the caller tries another stage.
bool TMainCommandCoordinator::ExecuteShortcut(TMainShortcutStage AStage, std::uint16_t AKey, TShiftState AShift,
                                              const TMainShortcutContext& AContext)
{
    using enum TMainShortcutStage;
    using enum TShortcutContext;
    // The workspace context is searched in each stage, so the lookup can yield an action of
    // another stage; the second switch sorts those out.
    TShortcutContexts contexts{scWorkspace};
    switch (AStage) {
    case mssDock: contexts.Include(scToolWindow); break;
    case mssStampSelection:
        if (AContext.CharacterSelectionAvailable)
            contexts.Include(scCharacter);
        if (AContext.TileSelectionAvailable)
            contexts.Include(scTile);
        break;
    case mssPmg: contexts.Include(scPmg); break;
    case mssDli: contexts.Include(scDli); break;
    default: break;
    }
    TShortcutAction action;
    if (!FindProfileAction(AKey, AShift, contexts, action))
        return false;

    const bool screen = AContext.IsScreenWorkspace;
    const TMainCommandSender owner = TMainCommandSender::Owner();
    TMainCommandRoute route;
    switch (AStage) {
    case mssTopBar: {
        TIconButtonId button;
        if (!TopBarButtonForAction(action, button) || !CanExecute(action, screen))
            return false;
        return ExecutePressedAction(AKey, action, screen, TMainCommandSender::Button(button));
    }
    case mssDock:
        if (!RouteCommand(action, route) || route.Kind != mckDock || !CanExecute(action, screen))
            return false;
        return ExecutePressedAction(AKey, action, screen, owner);
    case mssMainIcon:
        // No kind or range is tested here: whatever the workspace lookup finds is taken if it has
        // a route and is available.
        if (!CanExecute(action, screen))
            return false;
        return ExecutePressedAction(AKey, action, screen, owner);
    case mssStampSelection:
        if (!ActionBetween(action, saCharacterPrevious, saTileNext))
            return false;
        return ExecuteSelectionStep(AKey, action, AContext);
    case mssEditToolColor:
        if (ActionBetween(action, saColor0, saColor15)) {
            // The slot is the distance from saColor0. With a LogicalColorCount of 4, distances 0
            // to 3 are accepted, and distance 4 leaves the key unhandled.
            const int slot = ActionOrdinal(action) - ActionOrdinal(saColor0);
            if (slot >= AContext.LogicalColorCount)
                return false;
            // Colours have no availability test beyond the count, and a swallowed repeat still
            // consumes the key.
            if (AcceptPress(AKey, action) && FExecution.SelectColor)
                FExecution.SelectColor(slot);
            return true;
        }
        // Colour actions have already returned above, so the first range matters here only for its
        // other actions.
        if (!ActionBetween(action, saEditUndo, saColor15) && !ActionBetween(action, saToolFilledRectangle, saToolText))
            return false;
        if (!CanExecute(action, screen))
            return false;
        return ExecutePressedAction(AKey, action, screen, owner);
    case mssPmg:
    case mssDli: {
        // Both stages work alike and differ only in the kind of route they accept.
        const TMainCommandKind kind = AStage == mssPmg ? mckPmg : mckDli;
        if (!RouteCommand(action, route) || route.Kind != kind || !CanExecute(action, screen))
            return false;
        return ExecutePressedAction(AKey, action, screen, owner);
    }
    }
    return false;
}

bool TMainCommandCoordinator::ExecuteToolWindowShortcut(std::uint16_t AKey, TShiftState AShift, bool ARepeat,
                                                        bool ABeforeControls, const TMainShortcutContext& AContext)
{
    TShortcutAction action;
    if (!FindProfileAction(AKey, AShift, TShortcutContexts{TShortcutContext::scToolWindow}, action))
        return false;
    // Returning false leaves these keys to the tool window itself.
    if (action == saCloseToolWindow || ActionBetween(action, saTilePreviewAdd, saTilePreviewDelete))
        return false;
    if (ABeforeControls) {
        // A list or a combo box would take Alt+D or F4 for itself; no field types them.
        const bool functionKey = AKey >= vk::F1 && AKey < vk::F1 + 24;
        // Ctrl+Alt is left out because Windows reports AltGr that way, and AltGr can type a
        // character into a field.
        const bool altCombination = AShift.Contains(TShiftStateItem::ssAlt) && !AShift.Contains(TShiftStateItem::ssCtrl);
        if (!GetShortcutActionInfo(action).Contexts.Contains(TShortcutContext::scGlobal) ||
            !(functionKey || altCombination))
            return false;
    }
    return ExecuteFromToolWindow(action, ARepeat, AContext);
}

bool TMainCommandCoordinator::ExecuteToolWindowHistoryKey(std::uint16_t AKey, TShiftState AShift, bool ARepeat,
                                                          const TMainShortcutContext& AContext)
{
    TShortcutAction action;
    // The workspace lookup can find many actions; all but undo and redo are refused, so they do
    // not act from a tool window.
    if (!FindProfileAction(AKey, AShift, TShortcutContexts{TShortcutContext::scWorkspace}, action) ||
        (action != saEditUndo && action != saEditRedo))
        return false;
    return ExecuteFromToolWindow(action, ARepeat, AContext);
}

bool TMainCommandCoordinator::ExecuteFromToolWindow(TShortcutAction AAction, bool ARepeat,
                                                    const TMainShortcutContext& AContext)
{
    const bool screen = AContext.IsScreenWorkspace;
    // Availability comes before the repeat test, so even a repeated key goes back to the window
    // when its command is unavailable.
    if (!CanExecute(AAction, screen))
        return false;
    // The main window never saw this key go down, so the window's own count of held keys decides.
    if (ARepeat && !GetShortcutActionInfo(AAction).RepeatAllowed)
        return true;
    TIconButtonId button;
    // Top-bar commands name their button as sender, as the top-bar stage does for the same action.
    const TMainCommandSender sender =
        TopBarButtonForAction(AAction, button) ? TMainCommandSender::Button(button) : TMainCommandSender::Owner();
    return ExecuteAction(AAction, sender, screen);
}

bool TMainCommandCoordinator::ResolveEditorAction(std::uint16_t AKey, TShiftState AShift, TShortcutAction& AAction,
                                                  TEditorKeyAction& AKeyAction) const
{
    AKeyAction = TEditorKeyAction{};
    bool drawWhileMoving = false;
    const TShortcutContexts contexts{TShortcutContext::scWorkspace};
    bool found = FindProfileAction(AKey, AShift, contexts, AAction);
    std::uint16_t modifierKey = 0;
    // The exact key combination wins. Only if it has no action is the modifier taken out and the
    // key looked up again: with Shift as the modifier and Shift+Left unbound, Left is searched
    // and, if it gives saCursorLeft, the move also draws.
    if (!found && ModifierActionActive(saDrawAtCursor, AShift, modifierKey)) {
        TShiftState shift = AShift;
        switch (modifierKey) {
        case vk::Shift: shift.Exclude(TShiftStateItem::ssShift); break;
        case vk::Ctrl: shift.Exclude(TShiftStateItem::ssCtrl); break;
        case vk::Alt: shift.Exclude(TShiftStateItem::ssAlt); break;
        default: break;
        }
        found = FindProfileAction(AKey, shift, contexts, AAction);
        // Another action found this way still resolves, but without drawing.
        drawWhileMoving = found && ActionBetween(AAction, saCursorLeft, saCursorDown);
    }
    return found && EditorKeyActionForShortcut(AAction, drawWhileMoving, AKeyAction);
}

bool TMainCommandCoordinator::ModifierActionActive(TShortcutAction AAction, TShiftState AShift,
                                                   std::uint16_t& AModifierKey) const
{
    // Stays 0 when there is no profile.
    AModifierKey = 0;
    const TShortcutProfile* profile = FProfiles != nullptr ? FProfiles->ActiveProfile() : nullptr;
    return profile != nullptr && profile->ModifierActionActive(AAction, AShift, AModifierKey);
}

bool TMainCommandCoordinator::HoldActionActive(TShortcutAction AAction, TShiftState AShift) const
{
    const TShortcutProfile* profile = FProfiles != nullptr ? FProfiles->ActiveProfile() : nullptr;
    return profile != nullptr && profile->HoldActionActive(AAction, AShift);
}

bool TMainCommandCoordinator::IsActionKey(std::uint16_t AKey, TShiftState AShift, TShortcutAction AAction) const
{
    TShortcutAction found;
    // Only the workspace context is searched, so an action bound solely in another context does
    // not match.
    return FindProfileAction(AKey, AShift, {TShortcutContext::scWorkspace}, found) && found == AAction;
}

// Has to be called on key-up; otherwise the next real press of the key would pass for a repeat.
void TMainCommandCoordinator::ReleaseKey(std::uint16_t AKey) { FPressState.Release(AKey); }

void TMainCommandCoordinator::Reset() { FPressState.Reset(); }

} // namespace orvik

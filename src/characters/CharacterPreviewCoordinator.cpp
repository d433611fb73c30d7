/*
 * Links the editor's session with the character preview window and leaves everything outside the
 * two to the callbacks in FPort. Session changes reach the window through Synchronize,
 * UpdateVisible and RefreshAtariContext; the window's edits, selection and options come back
 * through the events wired in CreateWindow and are carried on to the image, the active screen and
 * the views. The window is created on demand by Toggle or a docking action, so the methods that
 * use it first check that it exists or is visible. Most callbacks are optional and tested before
 * the call, and Run does that test for those without arguments or result.
 */
#include "characters/CharacterPreviewCoordinator.h"

#include "model/AtariPalette.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

namespace orvik {

// The session, palette and three flags are held as plain pointers shared with the caller, so they
// must outlive the coordinator. The flag pointers may be null, which the methods check before use;
// the session is dereferenced without a check and must be given.
TMainCharacterPreviewCoordinator::TMainCharacterPreviewCoordinator(TEditorSession* ASession,
                                                                   const TAtariPalette* APalette, bool* AAlwaysOnTop,
                                                                   bool* AOptimizationEnabled,
                                                                   bool* ACharacterCellDrawingDirty,
                                                                   const TMainCharacterPreviewPort& APort)
    : FSession(ASession), FPalette(APalette), FAlwaysOnTop(AAlwaysOnTop), FOptimizationEnabled(AOptimizationEnabled),
      FCharacterCellDrawingDirty(ACharacterCellDrawingDirty), FPort(APort)
{
}

// The window's events capture this coordinator, so a window that was created is unregistered while
// the coordinator still exists.
TMainCharacterPreviewCoordinator::~TMainCharacterPreviewCoordinator()
{
    if (FWindow) Run(FPort.UnregisterWindow);
}

// Calling an empty std::function throws std::bad_function_call; with this test an unset slot
// simply means that the step is skipped.
void TMainCharacterPreviewCoordinator::Run(const std::function<void()>& ASlot) const
{
    if (ASlot) ASlot();
}

bool TMainCharacterPreviewCoordinator::CharacterMode() const
{
    return GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode;
}

// The port's answer takes precedence over the window's own Visible, which is asked only when the
// port has no such slot. Without a window the answer is false, so callers may use FWindow after a
// true result.
bool TMainCharacterPreviewCoordinator::WindowVisible() const
{
    if (!FWindow) return false;
    return FPort.WindowVisible ? FPort.WindowVisible() : FWindow->Visible();
}

bool TMainCharacterPreviewCoordinator::HasSets() const { return FSession->CharacterDocument().CharacterSetCount() > 0; }

void TMainCharacterPreviewCoordinator::SetIconDown(bool ADown)
{
    if (FPort.SetIconButtonDown) FPort.SetIconButtonDown(ADown);
}

// True means that nothing failed, not that sets exist: it is also returned in the screen layout
// workspace, or without a sync slot, while the document is still empty. Callers that need a set
// therefore test HasSets afterwards. False means the sync threw and the message was already passed
// to ShowError.
bool TMainCharacterPreviewCoordinator::EnsureCharacterSets()
{
    const bool screenLayout = FPort.IsScreenLayoutWorkspace && FPort.IsScreenLayoutWorkspace();
    if (HasSets() || screenLayout || !FPort.SyncCharacterDocument) return true;
    try {
        FPort.SyncCharacterDocument(false);
    } catch (const std::exception& e) {
        if (FPort.ShowError) FPort.ShowError(e.what());
        return false;
    }
    return true;
}

// Does nothing when a window exists, so repeated calls keep the same window and its event wiring.
// FWindow can stay null when the port has no CreateWindow slot.
void TMainCharacterPreviewCoordinator::CreateWindow()
{
    if (FWindow || !FPort.CreateWindow) return;
    TCharacterPreviewFeatureEvents events;
    events.OnBeforeChange = [this] { Run(FPort.PushUndo); };
    events.OnChanged = [this](const TCharacterSelection& AChanges) { WindowChanged(AChanges); };
    events.OnSelectionChanged = [this] { WindowSelectionChanged(); };
    events.OnOptionsChanged = [this] { WindowOptionsChanged(); };
    events.OnManageSharing = [this] { ManageSharing(); };
    events.OnClose = [this] { WindowClosed(); };
    events.CanDeleteCharacterSet = [this](int ASet) { return CanDeleteCharacterSet(ASet); };
    events.CanUnprotectCharacterSet = [this](int ASet) { return CanUnprotectCharacterSet(ASet); };
    FWindow = FPort.CreateWindow(events);
}

// Brings the window fully up to date. It is handed to ShowWindowNear and PrepareWindow as a
// callback, so the port decides when it runs. The document goes in before the context and the
// selection, which refer to its sets.
void TMainCharacterPreviewCoordinator::Synchronize()
{
    if (!FWindow) return;
    FWindow->SetAlwaysOnTop(FAlwaysOnTop != nullptr && *FAlwaysOnTop);
    if (FOptimizationEnabled != nullptr) FWindow->SetOptimizationEnabled(*FOptimizationEnabled);
    FWindow->UpdateDocument(&FSession->CharacterDocument(), FPalette, FSession->ProportionalPixels());
    RefreshAtariContext();
    // Without a QueryStampCharacter slot both indices stay -1 and are passed to the window like
    // that.
    int set = -1, character = -1;
    if (FPort.QueryStampCharacter) FPort.QueryStampCharacter(set, character);
    FWindow->SelectCharacter(set, character);
}

// A visible window is hidden; otherwise the character mode, the sets and the window itself are
// secured in that order, and each failing step ends the call with the icon button left as it was.
void TMainCharacterPreviewCoordinator::Toggle()
{
    if (!CharacterMode()) {
        if (FPort.ShowInformation)
            FPort.ShowInformation(AppText("character_preview.unavailable",
                                          "Podglad charsetow jest dostepny po utworzeniu lub przelaczeniu obrazka na "
                                          "tryb znakowy."));
        return;
    }
    if (WindowVisible()) {
        if (FPort.HideWindow) FPort.HideWindow();
        SetIconDown(false);
        Run(FPort.SaveSettings);
        return;
    }
    if (!EnsureCharacterSets()) return;
    if (!HasSets()) {
        if (FPort.ShowInformation)
            FPort.ShowInformation(AppText("character_preview.no_data", "Brak danych znakowych do podgladu."));
        return;
    }
    try {
        CreateWindow();
        // The button goes down only when the port reports that the window was shown; a refusal or
        // an exception leaves it unchanged.
        if (FPort.ShowWindowNear && FPort.ShowWindowNear([this] { Synchronize(); })) SetIconDown(true);
    } catch (const std::exception& e) {
        if (FPort.ShowError) FPort.ShowError(e.what());
    }
}

void TMainCharacterPreviewCoordinator::ExecuteAction(TCharacterPreviewAction AAction)
{
    if (AAction == TCharacterPreviewAction::cpaNone) return;
    // Toggle would hide a window that is already open, so it is called only for a hidden one. It
    // can also refuse, for example outside character mode, hence the second visibility test before
    // the command is passed on.
    if (!WindowVisible()) Toggle();
    if (!WindowVisible()) return;
    FWindow->ExecuteSetCommand(AAction);
}

// Only a completed action reaches the end, where the icon button and settings are updated; done
// stays false when a port slot is missing or declines, and then neither is touched.
void TMainCharacterPreviewCoordinator::ExecuteDockAction(TWorkspaceDockAction AAction)
{
    bool done = false;
    switch (AAction) {
    case TWorkspaceDockAction::wdaFloat:
        done = FPort.SupportsDocking && FPort.SupportsDocking() && FPort.UndockWindow && FPort.UndockWindow();
        break;
    case TWorkspaceDockAction::wdaLeft:
    case TWorkspaceDockAction::wdaRight:
    case TWorkspaceDockAction::wdaTop:
    case TWorkspaceDockAction::wdaBottom: {
        // Docking can be the first use of the window, so it needs the same conditions as Toggle,
        // but a missing mode or an empty document ends it without a message.
        if (!CharacterMode() || !EnsureCharacterSets() || !HasSets()) return;
        CreateWindow();
        if (!FPort.PrepareWindow || !FPort.PrepareWindow([this] { Synchronize(); })) return;
        const TDockEdge edge = AAction == TWorkspaceDockAction::wdaLeft    ? TDockEdge::deLeft
                               : AAction == TWorkspaceDockAction::wdaRight ? TDockEdge::deRight
                               : AAction == TWorkspaceDockAction::wdaTop   ? TDockEdge::deTop
                                                                           : TDockEdge::deBottom;
        done = FPort.DockWindow && FPort.DockWindow(edge);
        break;
    }
    case TWorkspaceDockAction::wdaClose:
        // The title bar's close: the same as closing the form.
        if (!WindowVisible()) return;
        if (FPort.HideWindow) FPort.HideWindow();
        done = true;
        break;
    default: return;
    }
    if (!done) return;
    // The button follows the real visibility instead of the action, since floating and docking
    // leave the window open while closing hides it.
    SetIconDown(WindowVisible());
    Run(FPort.SaveSettings);
}

void TMainCharacterPreviewCoordinator::UpdateVisible()
{
    if (!WindowVisible() || !CharacterMode()) return;
    FWindow->UpdateDocument(&FSession->CharacterDocument(), FPalette, FSession->ProportionalPixels());
    FWindow->RefreshLayout();
}

// Unlike UpdateVisible this does not ask for character mode, only for at least one set, and it
// leaves the window's layout alone.
void TMainCharacterPreviewCoordinator::DocumentReplaced()
{
    if (!WindowVisible() || !HasSets()) return;
    FWindow->UpdateDocument(&FSession->CharacterDocument(), FPalette, FSession->ProportionalPixels());
}

// Leaving character mode hides the window. Otherwise the character document is synchronized first,
// and if that throws, the window keeps what it showed before.
void TMainCharacterPreviewCoordinator::RefreshFromImage()
{
    if (!WindowVisible()) return;
    if (!CharacterMode()) {
        if (FPort.HideWindow) FPort.HideWindow();
        SetIconDown(false);
        return;
    }
    try {
        if (FPort.SyncCharacterDocument) FPort.SyncCharacterDocument(false);
    } catch (const std::exception& e) {
        if (FPort.ShowError) FPort.ShowError(e.what());
        return;
    }
    // The window reads the rebuilt document but repaints only the characters it is told changed.
    UpdateVisible();
    if (HasSets()) RefreshAtariContext();
}

void TMainCharacterPreviewCoordinator::RefreshColors()
{
    if (!WindowVisible()) return;
    // The document gets the session's registers before the window is repainted, so both use the
    // same colors.
    if (CharacterMode()) FSession->CharacterDocument().SetColorRegisters(FSession->ColorRegisters());
    RefreshAtariContext();
    FWindow->Invalidate();
}

// Gathers what the window needs to draw as the screen does: mode, registers, color program and the
// keyboard cursor's place. Without a cursor in the graphics workspace, line stays -1 and attribute
// false.
void TMainCharacterPreviewCoordinator::RefreshAtariContext()
{
    if (!FWindow || !CharacterMode()) return;
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    int line = -1;
    bool attribute = false;
    TPoint cursor;
    if (FPort.IsGraphicsWorkspace && FPort.IsGraphicsWorkspace() && FPort.QueryKeyboardCursor &&
        FPort.QueryKeyboardCursor(cursor)) {
        line = cursor.Y;
        const TCharacterScreen& screen = FSession->CharacterDocument().Screen();
        const int cellX = cursor.X / CharacterCellWidth(mode);
        // Cells are 8 lines high, so Y = 17 gives row 2. Integer division rounds toward zero,
        // which would put Y = -3 in row 0; the test for negative coordinates below keeps such a
        // cursor from reading a cell.
        const int cellY = cursor.Y / 8;
        if (cursor.X >= 0 && cursor.Y >= 0 && cellX < screen.Width() && cellY < screen.Height())
            attribute = (screen.GetCell(cellX, cellY) & 0x80) != 0;
    }
    const TDliColorProgram* program = FPort.QueryActiveRenderProgram ? FPort.QueryActiveRenderProgram() : nullptr;
    // The port's base registers win over the session's, which serve only as the fallback.
    const TAtariColorRegisters registers =
        FPort.QueryBaseRegisters ? FPort.QueryBaseRegisters() : FSession->ColorRegisters();
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    FWindow->UpdateStudioContext(mode, registers, program, line, attribute, &context.Project(),
                                 context.ActiveScreenId(), &FSession->TileProject());
}

// Carries the window's choice over to the character used for stamping. The set is offered first
// and then read back, so the character is set only if the port now reports a valid set.
void TMainCharacterPreviewCoordinator::SyncSelectedCharacter()
{
    if (!FWindow || !HasSets()) return;
    const int sets = FSession->CharacterDocument().CharacterSetCount();
    const int selectedSet = FWindow->SelectedCharacterSetIndex();
    if (selectedSet >= 0 && selectedSet < sets && FPort.SetStampCharacterSet) FPort.SetStampCharacterSet(selectedSet);
    int stampSet = -1, stampCharacter = -1;
    if (FPort.QueryStampCharacter) FPort.QueryStampCharacter(stampSet, stampCharacter);
    const int current = FWindow->SelectedCharacterIndex();
    if (stampSet >= 0 && stampSet < sets && current >= 0 && FPort.SetStampCharacter)
        FPort.SetStampCharacter(std::clamp(current, 0, 127));
    Run(FPort.RefreshStampRange);
}

// Completes cell drawing that was left pending behind the dirty flag; with a clear flag it returns
// at once, so repeated calls cost nothing. The flag is also cleared when a step throws a standard
// exception, so the same failure is not reported again on the next call.
void TMainCharacterPreviewCoordinator::FinalizeCharacterCellDrawing()
{
    if (FCharacterCellDrawingDirty == nullptr || !*FCharacterCellDrawingDirty) return;
    if (!CharacterMode()) {
        *FCharacterCellDrawingDirty = false;
        return;
    }
    try {
        Run(FPort.SyncActiveScreenLayout);
        Run(FPort.CaptureActiveScreen);
        UpdateVisible();
        *FCharacterCellDrawingDirty = false;
        Run(FPort.InvalidateThumbnail);
        Run(FPort.InvalidateViews);
        Run(FPort.UpdateStatus);
    } catch (const std::exception& e) {
        *FCharacterCellDrawingDirty = false;
        if (FPort.ShowError) FPort.ShowError(e.what());
    }
}

// The window has already edited the character document, so the image is rebuilt from it, and only
// then is the active screen captured and the views invalidated. AStudioChanges serves solely to
// work out which tiles and map cells need a repaint.
void TMainCharacterPreviewCoordinator::WindowChanged(const TCharacterSelection& AStudioChanges)
{
    CharacterDocumentToImage(&FSession->CharacterDocument(), &FSession->Image());
    FSession->Image().SetMaxPixelValue(MaxPixelValueForMode(FSession->GraphicsMode()));
    if (FPort.IsScreenLayoutWorkspace && FPort.IsScreenLayoutWorkspace()) Run(FPort.SyncActiveScreenLayout);
    Run(FPort.CaptureActiveScreen);
    FSession->SetModified(true);
    Run(FPort.InvalidateViews);
    UpdateVisible();

    // The plan asks either for the whole tile preview or for single tiles and cells. Cells of maps
    // other than the active one are skipped, and without an active map no cell is invalidated.
    const TCharacterUsageRefreshPlan plan = BuildCharacterUsageRefreshPlan(&FSession->TileProject(), AStudioChanges);
    if (plan.RefreshEntireTilePreview) {
        Run(FPort.RefreshTilePreview);
    } else {
        if (FPort.InvalidateTile)
            for (const auto& tile : plan.Tiles) FPort.InvalidateTile(tile.TileSetIndex, tile.TileIndex);
        std::uint32_t activeMap = 0;
        if (FPort.InvalidateMapCell && FPort.QueryActiveMapId && FPort.QueryActiveMapId(activeMap))
            for (const auto& cell : plan.MapCells)
                if (cell.MapId == activeMap) FPort.InvalidateMapCell(cell.Cell);
    }
    Run(FPort.UpdateStatus);
}

void TMainCharacterPreviewCoordinator::WindowSelectionChanged()
{
    SyncSelectedCharacter();
    Run(FPort.SelectCharacterStampSource);
    Run(FPort.UpdateCreateFromSelectionEnabled);
    // The main status names the character drawn with, which the choice just changed.
    Run(FPort.UpdateStatus);
}

void TMainCharacterPreviewCoordinator::WindowOptionsChanged()
{
    // The option is stored before the mode test, so a change made outside character mode is kept
    // even though no document is synchronized then.
    if (FWindow && FOptimizationEnabled != nullptr) *FOptimizationEnabled = FWindow->OptimizationEnabled();
    if (!CharacterMode()) return;
    try {
        if (FPort.SyncCharacterDocument) FPort.SyncCharacterDocument(true);
        Run(FPort.CaptureActiveScreen);
        Run(FPort.InvalidateViews);
        Run(FPort.UpdateStatus);
    } catch (const std::exception& e) {
        if (FPort.ShowError) FPort.ShowError(e.what());
    }
}

// FWindow is kept after closing, so CreateWindow will not build a second one when the preview is
// opened again.
void TMainCharacterPreviewCoordinator::WindowClosed()
{
    Run(FPort.WindowClosed);
    SetIconDown(false);
    Run(FPort.SaveSettings);
}

// Deleting a set moves the later ones down by one, so references to those would break too. With
// four sets, deleting set 1 checks sets 1, 2 and 3; use of any of them refuses the deletion.
bool TMainCharacterPreviewCoordinator::CanDeleteCharacterSet(int ASetIndex)
{
    const TTileProject& tiles = FSession->TileProject();
    const int sets = FSession->CharacterDocument().CharacterSetCount();
    bool used = false;
    int cells = 0;
    std::vector<TCharacterUsage> usages;
    for (int set = std::max(0, ASetIndex); set < sets; ++set) {
        if (!tiles.UsesCharacterSet(set)) continue;
        used = true;
        // The vector is reused, so it is emptied to keep one set's usages out of the next count.
        // Sets with 3 and 4 usages give 7 in the message.
        usages.clear();
        tiles.FindCharacterSetUsages(set, &usages);
        cells += static_cast<int>(usages.size());
    }
    if (!used) return true;
    if (FPort.ShowWarning)
        FPort.ShowWarning(AppTextFmt("character_preview.delete_set_in_use",
                                     "Nie mozna usunac zestawu %d, poniewaz tilesy lub mapy korzystaja z niego albo z "
                                     "zestawu o wyzszym indeksie (%d komorek).",
                                     {ASetIndex, cells}) +
                          "\r\n" +
                          AppText("character_preview.delete_set_in_use_hint",
                                  "Usuniecie przesuneloby ich indeksy. Najpierw zastap te odwolania."));
    return false;
}

// Only this set matters here, since unprotecting moves no indices. An unused set passes without a
// question, and so does a used one when the port has no Confirm slot.
bool TMainCharacterPreviewCoordinator::CanUnprotectCharacterSet(int ASetIndex)
{
    if (!FSession->TileProject().UsesCharacterSet(ASetIndex)) return true;
    if (!FPort.Confirm) return true;
    return FPort.Confirm(AppTextFmt("character_preview.unprotect_set_in_use",
                                    "Zestaw %d jest uzywany przez tilesy lub mapy.", {ASetIndex}) +
                         "\r\n" +
                         AppText("character_preview.unprotect_set_in_use_hint",
                                 "Po wylaczeniu ochrony jego odwolania beda migrowane podczas optymalizacji. "
                                 "Kontynuowac?"));
}

// Lets the user make the stamp's set independent, start a new shared group with it or join an
// existing one. The change is made in the project's active screen and then brought back into the
// session's document and image.
void TMainCharacterPreviewCoordinator::ManageSharing()
{
    SyncSelectedCharacter();
    int set = -1, character = -1;
    if (FPort.QueryStampCharacter) FPort.QueryStampCharacter(set, character);
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    TScreenDocument* screen = context.ActiveScreen();
    if (screen == nullptr || set < 0 || set >= FSession->CharacterDocument().CharacterSetCount()) return;
    Run(FPort.CaptureActiveScreen);
    // The set index was checked against the session's document; the screen has its own document
    // with its own count, so it is checked again before use.
    if (set >= screen->CharacterDocument().CharacterSetCount()) return;
    const std::uint32_t current = screen->CharacterDocument().GetCharacterSet(set).SharedGroupId();

    std::vector<std::string> items = {
        AppText("character_preview.sharing.independent", "Niezalezny charset (bez wspoldzielenia)"),
        AppText("character_preview.sharing.new", "Nowy wspoldzielony charset")};
    // Runs parallel to items, so the chosen row indexes both. 0 stands for independent and -1 for
    // a new group; 64-bit values keep -1 apart from every 32-bit group number.
    std::vector<std::int64_t> ids = {0, -1};
    const TScreenWorldProject& project = context.Project();
    for (int s = 0; s < project.ScreenCount(); ++s) {
        const TScreenDocument& other = project.GetScreen(s);
        const TCharacterDocument& document = other.CharacterDocument();
        for (int k = 0; k < document.CharacterSetCount(); ++k) {
            const TCharacterSet& shared = document.GetCharacterSet(k);
            const std::uint32_t group = shared.SharedGroupId();
            // Each group gets one row, named after the first set found in it. If two screens both
            // hold group 5, the first adds row 2 with id 5 and the second is skipped.
            if (group == 0 || std::find(ids.begin(), ids.end(), std::int64_t(group)) != ids.end()) continue;
            std::string item = Format("@%d - %s / #%d", {static_cast<std::int64_t>(group), other.Name(), k});
            if (!shared.SourceFileName().empty())
                item += " " + std::filesystem::path(shared.SourceFileName()).filename().string();
            items.push_back(item);
            ids.push_back(group);
        }
    }
    const auto found = std::find(ids.begin(), ids.end(), std::int64_t(current));
    // Row 0, independent, is preselected for a set without a group.
    const int index = current != 0 && found != ids.end() ? static_cast<int>(found - ids.begin()) : 0;
    int chosen = -1;
    if (!FPort.ChooseCharacterSetSharing || !FPort.ChooseCharacterSetSharing(items, index, chosen)) return;
    if (chosen < 0 || chosen >= static_cast<int>(ids.size())) return;
    const std::int64_t id = ids[static_cast<std::size_t>(chosen)];
    // Leaving before the undo step is pushed means that a cancelled or unchanged choice adds
    // nothing to the undo history. A new group has id -1, which cannot equal the current one, so
    // it always goes on.
    if (id == std::int64_t(current)) return;

    if (FPort.PushProjectUndo)
        FPort.PushProjectUndo(AppText("undo.character_set_sharing", "Wspoldzielenie charsetu"));
    const std::uint32_t screenId = context.ActiveScreenId();
    TScreenWorldProject& editable = context.Project();
    if (id == 0)
        editable.UnlinkCharacterSet(screenId, set);
    else if (id == -1)
        editable.CreateSharedCharacterSet(screenId, set);
    else
        editable.LinkCharacterSet(screenId, set, static_cast<std::uint32_t>(id));
    // Linking works on the screen's set, while the preview and the image use the session's. The
    // result must be taken over before the image is rebuilt and the screen captured again, or the
    // capture would start from the set as it was before the change.
    FSession->CharacterDocument().GetCharacterSet(set).Assign(&screen->CharacterDocument().GetCharacterSet(set));
    CharacterDocumentToImage(&FSession->CharacterDocument(), &FSession->Image());
    FSession->Image().SetMaxPixelValue(MaxPixelValueForMode(FSession->GraphicsMode()));
    Run(FPort.CaptureActiveScreen);
    FSession->SetModified(true);
    UpdateVisible();
    Run(FPort.RefreshSharedCharacterSetPreviews);
    Run(FPort.InvalidateViews);
    Run(FPort.UpdateStatus);
}

} // namespace orvik

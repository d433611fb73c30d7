/*
 * Connects the three DLI tool windows, the canvas and the header markers to the active screen's
 * DLI program and automations. Events from the windows come back as calls that push undo, mark the
 * session modified, capture the screen and refresh the windows, while drag, hint, highlight and
 * preview state lives in the workspace controller. Services of the host and the UI are function
 * slots that may be empty; a missing one drops its step or gives a default. Marker and path drags
 * run as begin, update and end steps driven by the mouse, and two timers drive the hint and the
 * blinking highlight.
 */
#include "dli_pmg/DliFeatureCoordinator.h"

#include "dli_pmg/DliAutomationCopy.h"
#include "dli_pmg/PmgCanvasOverlay.h"
#include "model/AtariGraphicsModes.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

#include <algorithm>

namespace orvik {

namespace dli_feature_coordinator_cpp {

// In the order of the WindowSlot numbers, which index FWindows and FShownScreens; RefreshWindows
// also relies on slots 0, 1 and 2 being colours, gradients and paths.
constexpr std::array<TWorkWindowId, 3> WindowIds = {TWorkWindowId::wwDliColors, TWorkWindowId::wwDliGradients,
                                                    TWorkWindowId::wwDliPaths};

int WindowSlot(TWorkWindowId AId)
{
    switch (AId) {
    case TWorkWindowId::wwDliColors: return 0;
    case TWorkWindowId::wwDliGradients: return 1;
    case TWorkWindowId::wwDliPaths: return 2;
    default: return -1;
    }
}

// Queries an optional slot, falling back to ADefault when none is set. The arguments are passed by
// value, so this suits small types.
template <typename T, typename... A>
T Ask(const std::function<T(A...)>& ASlot, T ADefault, A... AArgs)
{
    return ASlot ? ASlot(AArgs...) : ADefault;
}

} // namespace dli_feature_coordinator_cpp

using namespace dli_feature_coordinator_cpp;

TDliFeatureCoordinator::TDliFeatureCoordinator(TEditorSession* ASession, const TAtariPalette* APalette,
                                               TDliWorkspaceController* AWorkspace, TDliFeatureUiPort AUi,
                                               TDliFeatureHostPort AHost, TDliFeatureWindowOptions AOptions)
    : FSession(ASession), FPalette(APalette), FWorkspace(AWorkspace), FUi(std::move(AUi)), FHost(std::move(AHost)),
      FOptions(AOptions)
{
    // Checked before the factories are registered: the destructor does not run for an object whose
    // constructor threw, so callbacks holding this would otherwise stay with the host.
    if (FSession == nullptr || FPalette == nullptr || FWorkspace == nullptr)
        throw EArgumentNilException(AppMessageText("Koordynator DLI wymaga formularza, sesji, palety i okien."));
    // The windows are not built here. The host gets a factory for each and CreateWindow runs when
    // it calls one, which is why FWindows can hold null throughout this class.
    if (FHost.RegisterFactory)
        for (const TWorkWindowId id : WindowIds) FHost.RegisterFactory(id, [this, id] { CreateWindow(id); });
}

TDliFeatureCoordinator::~TDliFeatureCoordinator()
{
    // The registered factories capture this, so they are withdrawn before anything is torn down.
    if (FHost.UnregisterWindow)
        for (const TWorkWindowId id : WindowIds) FHost.UnregisterWindow(id);
    if (FHost.HideHint) FHost.HideHint();
    if (FHost.StopTimer) {
        FHost.StopTimer(TDliFeatureTimer::dftHint);
        FHost.StopTimer(TDliFeatureTimer::dftHighlight);
    }
    // The windows' events also capture this. Resetting the windows here, in reverse slot order,
    // destroys them while the ports and the other members still exist.
    for (auto it = FWindows.rbegin(); it != FWindows.rend(); ++it) it->reset();
}

void TDliFeatureCoordinator::Run(const std::function<void()>& ASlot) const
{
    if (ASlot) ASlot();
}

// Gives null both for an id that is not a DLI window and for a window that has not been created
// yet, so callers have one case to test.
IDliFeatureWindow* TDliFeatureCoordinator::Window(TWorkWindowId AId) const
{
    const int slot = WindowSlot(AId);
    return slot >= 0 ? FWindows[static_cast<std::size_t>(slot)].get() : nullptr;
}

bool TDliFeatureCoordinator::WindowVisible(TWorkWindowId AId) const
{
    const IDliFeatureWindow* window = Window(AId);
    return window != nullptr && window->Visible();
}

void TDliFeatureCoordinator::ConfigureIcons(TIconColorMode AMode, TColor AColor)
{
    // Kept in the options as well, because a window created later takes its icon appearance from
    // FOptions.
    FOptions.IconColorMode = AMode;
    FOptions.IconColor = AColor;
    for (const auto& window : FWindows)
        if (window) window->ConfigureIconAppearance(AMode, AColor);
}

// Builds the window of a slot once and wires its events to this coordinator. A second call leaves
// the existing window in place, and an unknown id or a missing host slot does nothing.
void TDliFeatureCoordinator::CreateWindow(TWorkWindowId AId)
{
    const int slot = WindowSlot(AId);
    if (slot < 0 || FWindows[static_cast<std::size_t>(slot)] || !FHost.CreateWindow) return;
    TDliFeatureWindowEvents events;
    events.OnBeforeChange = [this] { WindowBeforeChange(); };
    events.OnChanged = [this] { WindowChanged(); };
    events.OnClose = [this, AId] { WindowClosed(AId); };
    // The events differ by window: the colour window reports the selected lines for the highlight,
    // and the two automation windows report copying and previews. The path window gets one more
    // event below for its selected point.
    if (AId == TWorkWindowId::wwDliColors) {
        events.OnSelectionChanged = [this](int AStart, int AEnd, bool AVisible) { HighlightLines(AStart, AEnd, AVisible); };
    } else {
        events.OnCopyAutomation = [this](TDliAutomation* AAutomation) { CopyAutomationToScreen(AAutomation); };
        events.OnAutomationPreview = [this](const TDliAutomation* AAutomation) { PreviewAutomation(AAutomation); };
    }
    events.QueryAutomationRoom = [this] { return AutomationRoom(); };
    // The two checks return a refusal text, or nothing when the step fits, so a window can ask
    // before it changes the project.
    events.CheckAddAutomation = [this](const TDliAutomation& AAutomation, const std::string& AStep) {
        return AddAutomationRefusal(AAutomation, AStep);
    };
    events.CheckReplaceProgram = [this](const TDliColorProgram& AProgram, const TDliAutomation* ARemoved,
                                        const std::string& AStep) {
        return ReplaceProgramRefusal(AProgram, ARemoved, AStep);
    };
    if (AId == TWorkWindowId::wwDliPaths)
        events.OnPathEditor = [this](int AAutomation, int APoint, bool AVisible) {
            PathEditorChanged(AAutomation, APoint, AVisible);
        };
    FWindows[static_cast<std::size_t>(slot)] = FHost.CreateWindow(AId, events, FOptions);
}

bool TDliFeatureCoordinator::HasActiveScreen() const
{
    return FSession->ActiveScreenContext().ActiveScreen() != nullptr;
}

int TDliFeatureCoordinator::ActiveImageHeight() const
{
    const TPixelImage* image = FSession->ActiveScreenContext().CurrentImage();
    // Without a current image the height is 0, which the highlight and the automation preview take
    // as a reason to show nothing.
    return image != nullptr ? image->Height() : 0;
}

TAtariColorRegisters TDliFeatureCoordinator::BaseColorRegisters() const
{
    return FUi.QueryBaseColorRegisters ? FUi.QueryBaseColorRegisters() : TAtariColorRegisters{};
}

// Gathers what a window shows from the active screen and the UI slots. Values whose slot is
// missing keep their defaults. The program and the automations are those of the active screen, so
// callers check HasActiveScreen first.
TDliWindowData TDliFeatureCoordinator::WindowData() const
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    TDliWindowData data;
    data.Palette = FPalette;
    data.BaseRegisters = BaseColorRegisters();
    if (FUi.QueryBasePmgRegisters) data.BasePmgRegisters = FUi.QueryBasePmgRegisters();
    data.ImageHeight = ActiveImageHeight();
    data.Program = context.CurrentDliProgram();
    data.Automations = context.CurrentDliAutomations();
    if (FUi.QueryDliScreenTiming) data.Screen = FUi.QueryDliScreenTiming();
    return data;
}

// Opens the colour window in the graphics workspace, selecting AInitialLine unless it is negative.
// The window has to be prepared and given its data before SelectLine can find an entry in it.
void TDliFeatureCoordinator::EditColors(int AInitialLine)
{
    if (!Ask(FHost.IsGraphicsWorkspace, false)) return;
    const TWorkWindowId id = TWorkWindowId::wwDliColors;
    if (!FHost.PrepareWindow || !FHost.PrepareWindow(id, [this, id] { RefreshWindow(id); })) return;
    if (AInitialLine >= 0 && Window(id) != nullptr) Window(id)->SelectLine(AInitialLine);
    // No refresh is passed here, since PrepareWindow was already handed one.
    if (FHost.ShowWindowNear) FHost.ShowWindowNear(id, {});
}

void TDliFeatureCoordinator::ShowGradients()
{
    if (!Ask(FHost.IsGraphicsWorkspace, false) || !FHost.ShowWindowNear) return;
    const TWorkWindowId id = TWorkWindowId::wwDliGradients;
    // The refresh is handed over as a callback because the window may not exist yet; RefreshWindow
    // looks it up by id when the host runs it.
    FHost.ShowWindowNear(id, [this, id] { RefreshWindow(id); });
}

void TDliFeatureCoordinator::ShowPaths()
{
    if (!Ask(FHost.IsGraphicsWorkspace, false) || !FHost.ShowWindowNear) return;
    const TWorkWindowId id = TWorkWindowId::wwDliPaths;
    FHost.ShowWindowNear(id, [this, id] { RefreshWindow(id); });
}

bool TDliFeatureCoordinator::ColorWindowVisible() const
{
    return WindowVisible(TWorkWindowId::wwDliColors);
}

void TDliFeatureCoordinator::CloseColorWindow()
{
    if (FHost.HideWindow) FHost.HideWindow(TWorkWindowId::wwDliColors);
    // Clearing also stops the blink timer, which would otherwise go on repainting for a window
    // that is hidden.
    ClearHighlight();
    Run(FUi.SaveSettings);
}

void TDliFeatureCoordinator::RefreshWindow(TWorkWindowId AId)
{
    IDliFeatureWindow* window = Window(AId);
    // A window that exists proves that its slot is 0, 1 or 2, so the index below needs no further
    // check.
    if (window == nullptr || !HasActiveScreen()) return;
    const TDliWindowData data = WindowData();
    // Noted first: a window's refresh invalidates the views, which asks FollowScreen again.
    FShownScreens[static_cast<std::size_t>(WindowSlot(AId))] = data.Screen;
    window->UpdateData(data);
}

// Gives the existing windows one common snapshot, taken once, so that they agree with each other.
// A window not yet created is passed as a null port.
void TDliFeatureCoordinator::RefreshWindows()
{
    if (!HasActiveScreen()) return;
    std::array<TDliWindowPort, 3> ports;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        IDliFeatureWindow* window = FWindows[i].get();
        if (window == nullptr) continue;
        ports[i].IsVisible = [window] { return window->Visible(); };
        // The timing is noted only when a window really gets the data. One that was skipped keeps
        // its old note, so FollowScreen still sees the difference once that window is visible.
        ports[i].UpdateData = [this, window, i](const TDliWindowData& AData) {
            FShownScreens[i] = AData.Screen;
            window->UpdateData(AData);
        };
    }
    TDliWorkspaceController::RefreshVisibleWindows(FWindows[0] ? &ports[0] : nullptr, FWindows[1] ? &ports[1] : nullptr,
                                                   FWindows[2] ? &ports[2] : nullptr, WindowData());
}

// Refreshes the windows when the screen timing is no longer the one they last showed. It is meant
// to be cheap when nothing changed: the timing is queried at most once, and not at all without a
// visible DLI window.
void TDliFeatureCoordinator::FollowScreen()
{
    if (!HasActiveScreen()) return;
    // The outer optional says whether the timing has been asked for in this call, the inner one
    // whether there is a timing at all.
    std::optional<std::optional<TDliScreenTiming>> screen;
    for (std::size_t i = 0; i < FWindows.size(); ++i) {
        if (!FWindows[i] || !FWindows[i]->Visible()) continue;
        if (!screen) screen = FUi.QueryDliScreenTiming ? FUi.QueryDliScreenTiming() : std::nullopt;
        if (FShownScreens[i] != screen) {
            // One refresh covers the other windows too, so the search ends at the first
            // difference.
            RefreshWindows();
            return;
        }
    }
}

// Must run before the window edits anything, as the undo step has to hold the state before the
// change. The marker hint goes first because it refers to an entry that the edit may remove.
void TDliFeatureCoordinator::WindowBeforeChange()
{
    HideMarkerHint();
    if (FUi.PushProjectUndo) FUi.PushProjectUndo(AppText("undo.dli_automation", "Zmiana DLI lub automatyzacji"));
}

// Follows an edit made in a window. The screen is captured and the row layout updated before the
// windows are refreshed, so they read the state those steps leave; repainting and the status come
// last.
void TDliFeatureCoordinator::WindowChanged()
{
    FSession->SetModified(true);
    Run(FUi.CaptureActiveScreen);
    Run(FUi.UpdateCharacterRowsLayout);
    RefreshWindows();
    Run(FUi.InvalidateViews);
    Run(FUi.UpdateStatus);
}

// Marks the lines from AStartLine up to, but not including, AEndLine, and runs the blink timer
// while a highlight is visible. A start outside the image clears the highlight instead of moving
// it to an edge.
void TDliFeatureCoordinator::HighlightLines(int AStartLine, int AEndLine, bool AVisible)
{
    const int height = ActiveImageHeight();
    if (AVisible && height > 0 && AStartLine >= 0 && AStartLine < height) {
        const int start = std::clamp(AStartLine, 0, height - 1);
        // Keeps at least one line and stays inside the image. With height 192 and start 100, an
        // end of 100 becomes 101 and an end of 500 becomes 192. The start is below the height, so
        // the lower bound cannot pass the upper one.
        FWorkspace->SetHighlight(start, std::clamp(AEndLine, AStartLine + 1, height));
    } else {
        FWorkspace->ClearHighlight();
    }
    if (FWorkspace->HighlightVisible()) {
        if (FHost.StartTimer) FHost.StartTimer(TDliFeatureTimer::dftHighlight, DliHighlightInterval);
    } else if (FHost.StopTimer) {
        FHost.StopTimer(TDliFeatureTimer::dftHighlight);
    }
    Run(FUi.InvalidateViews);
}

void TDliFeatureCoordinator::HighlightTimerTick()
{
    // The highlight can be gone by the time a tick arrives; the timer is then stopped without a
    // repaint.
    if (!FWorkspace->HighlightVisible()) {
        if (FHost.StopTimer) FHost.StopTimer(TDliFeatureTimer::dftHighlight);
        return;
    }
    FWorkspace->ToggleHighlightBlink();
    Run(FUi.InvalidateViews);
}

void TDliFeatureCoordinator::ClearHighlight()
{
    if (FHost.StopTimer) FHost.StopTimer(TDliFeatureTimer::dftHighlight);
    FWorkspace->ClearHighlight();
    Run(FUi.InvalidateViews);
}

// Takes the path window's selection over to the canvas. The editor is shown only if the index
// names an existing PMG path automation on the active screen. WindowClosed passes -1 for both
// indexes to switch it off.
void TDliFeatureCoordinator::PathEditorChanged(int AAutomationIndex, int APointIndex, bool AVisible)
{
    const TDliAutomationCollection* automations = FSession->ActiveScreenContext().CurrentDliAutomations();
    const bool shown = AVisible && HasActiveScreen() && automations != nullptr && AAutomationIndex >= 0 &&
                       AAutomationIndex < automations->Count() &&
                       automations->GetItem(AAutomationIndex).Kind() == TDliAutomationKind::dakPmgPath;
    FWorkspace->SetPathEditor(shown, AAutomationIndex, APointIndex);
    Run(FUi.InvalidateViews);
    Run(FUi.UpdateStatus);
}

// Shows the screen as it would look with AAutomation, without changing the project. A null
// automation or a screen without an image ends the preview.
void TDliFeatureCoordinator::PreviewAutomation(const TDliAutomation* AAutomation)
{
    const int height = ActiveImageHeight();
    if (height <= 0 || AAutomation == nullptr) {
        FWorkspace->ClearPresetPreview();
    } else {
        TActiveScreenContext& context = FSession->ActiveScreenContext();
        FWorkspace->BuildPresetPreview(AAutomation, context.CurrentDliAutomations(), context.CurrentDliProgram(),
                                       height, FPalette);
    }
    Run(FUi.InvalidateViews);
    Run(FUi.UpdateStatus);
}

// Copies an automation to the screen picked in the host's dialog. The dialog gets CopyRefusal as
// its check, so it can judge a target before it is accepted. Undo is pushed only after the last
// refusal, so a cancelled or refused copy leaves no undo step.
void TDliFeatureCoordinator::CopyAutomationToScreen(const TDliAutomation* AAutomation)
{
    if (AAutomation == nullptr || !HasActiveScreen() || !FHost.ChooseCopyTarget) return;
    std::uint32_t target = 0;
    const TDliCopyTargetCheck check = [this, AAutomation](std::uint32_t ATarget) {
        return CopyRefusal(*AAutomation, ATarget);
    };
    if (!FHost.ChooseCopyTarget(*AAutomation, check, target)) return;
    TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    // CopyRefusal returns no refusal for a screen that does not exist, so the target is looked up
    // separately.
    if (project.FindScreenById(target) == nullptr) return;
    // Asked again: the copy is refused here whatever the dialog let through.
    if (const std::optional<std::string> refusal = CopyRefusal(*AAutomation, target)) {
        if (FUi.ShowError) FUi.ShowError(*refusal);
        return;
    }
    if (FUi.PushProjectUndo) FUi.PushProjectUndo(AppText("undo.dli_automation_copy", "Kopiowanie automatyzacji DLI"));
    CopyDliAutomationToScreen(&project, AAutomation, target);
    FSession->SetModified(true);
    Run(FUi.RefreshScreenPreview);
    Run(FUi.UpdateStatus);
}

// Measures in advance what the copy would add to the project file and returns the refusal text if
// it does not fit. The copy is made in a temporary collection, so neither screen is touched.
std::optional<std::string> TDliFeatureCoordinator::CopyRefusal(const TDliAutomation& AAutomation,
                                                               std::uint32_t ATargetScreenId) const
{
    const TScreenDocument* target = FSession->ActiveScreenContext().Project().FindScreenById(ATargetScreenId);
    if (target == nullptr) return std::nullopt;
    // The copy as it lands there, fitted to the screen's lines.
    TDliAutomationCollection landed;
    TDliAutomation& copy = landed.AddCopy(&AAutomation);
    FitDliAutomationToScreen(copy, target->Image().Height());
    // The target screen's own totals are used here, not those of the active screen, because the
    // automation grows the target.
    const TProjectFileTotals screen = MeasureScreenDli(&target->DliProgram(), &target->DliAutomations());
    return ProjectFileGrowthRefusal(DliScreenStepTotals(MeasureProjectFile(*FSession), screen),
                                    DliAutomationGrowth(copy, screen),
                                    AppMessageTextFmt("Kopiowanie automatyzacji do ekranu #%d (%s)",
                                                      {ATargetScreenId, target->Name()}));
}

TProjectFileTotals TDliFeatureCoordinator::ActiveScreenDli() const
{
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    return MeasureScreenDli(context.CurrentDliProgram(), context.CurrentDliAutomations());
}

TDliAutomationRoom TDliFeatureCoordinator::AutomationRoom() const { return DliAutomationRoom(ActiveScreenDli()); }

// The same measurement as for a copy, but for the active screen and without fitting the automation
// to the screen's height. The whole project is measured again on each call.
std::optional<std::string> TDliFeatureCoordinator::AddAutomationRefusal(const TDliAutomation& AAutomation,
                                                                        std::string_view AStep) const
{
    const TProjectFileTotals screen = ActiveScreenDli();
    return ProjectFileGrowthRefusal(DliScreenStepTotals(MeasureProjectFile(*FSession), screen),
                                    DliAutomationGrowth(AAutomation, screen), AStep);
}

std::optional<std::string> TDliFeatureCoordinator::ReplaceProgramRefusal(const TDliColorProgram& AProgram,
                                                                         const TDliAutomation* ARemoved,
                                                                         std::string_view AStep) const
{
    // Counted by the writers on the project as the step leaves it: the program goes out at the
    // top and in its screen, the automation leaves its screen.
    const TDliAutomationCollection* automations = FSession->ActiveScreenContext().CurrentDliAutomations();
    // The collection as it would be after the removal. The automation is recognised by its
    // address, so ARemoved has to be the object in the active collection; a copy of it would match
    // nothing and no automation would be left out.
    TDliAutomationCollection kept;
    if (ARemoved != nullptr && automations != nullptr)
        for (int i = 0; i < automations->Count(); ++i)
            if (&automations->GetItem(i) != ARemoved) kept.AddCopy(&automations->GetItem(i));
    const TProjectFileTotals now = MeasureProjectFile(*FSession);
    // The step points to AProgram and to the local kept collection, so it must be used before this
    // method returns. The automations are left unset when none is removed.
    TLiveProjectStep step;
    step.LiveDliProgram = &AProgram;
    if (ARemoved != nullptr && automations != nullptr) step.ActiveDliAutomations = &kept;
    return ProjectFileGrowthRefusal(now, LiveProjectGrowth(*FSession, now, step), AStep);
}

// Tells the host first, then removes what the window had put on the canvas: the line highlight of
// the colour window or the path editor of the path window.
void TDliFeatureCoordinator::WindowClosed(TWorkWindowId AId)
{
    if (FHost.WindowClosed) FHost.WindowClosed(AId);
    if (AId == TWorkWindowId::wwDliColors) ClearHighlight();
    if (AId == TWorkWindowId::wwDliPaths) PathEditorChanged(-1, -1, false);
    Run(FUi.SaveSettings);
}

// Applies a docking command, creating the window first if needed. No action and closing are
// ignored here. Data and settings are updated only after the host reports that docking succeeded.
void TDliFeatureCoordinator::HandleWindowDockAction(TWorkWindowId AId, TWorkspaceDockAction AAction)
{
    if (AAction == TWorkspaceDockAction::wdaNone || AAction == TWorkspaceDockAction::wdaClose) return;
    if (!FHost.EnsureWindow || !FHost.EnsureWindow(AId) || !FHost.DockWindow) return;
    if (!FHost.DockWindow(AId, AAction)) return;
    RefreshWindow(AId);
    Run(FUi.SaveSettings);
}

// Chooses the program to draw: an active preset preview comes first, then the active screen's
// render program, then the session's own program. The pointer belongs to one of those owners or
// may refer to FEffectiveProgram, so it should not be kept across a later change or call.
const TDliColorProgram* TDliFeatureCoordinator::ActiveRenderProgram()
{
    if (FWorkspace->PresetPreviewActive()) return &FWorkspace->PresetPreviewProgram();
    const TDliColorProgram* program =
        FSession->ActiveScreenContext().CurrentRenderDliProgram(FPalette, FEffectiveProgram);
    return program != nullptr ? program : &FSession->DliProgram();
}

void TDliFeatureCoordinator::BuildLineRegisterCache(TDliLineRegisterCache& ACache)
{
    BuildDliLineRegisterCache(BaseColorRegisters(), ActiveRenderProgram(), ActiveImageHeight(), ACache);
}

// Returns the colour registers in force at a line, after the entries of the render program. It
// builds a whole cache for one answer; a caller that needs many lines should use
// BuildLineRegisterCache once.
TAtariColorRegisters TDliFeatureCoordinator::EffectiveColorRegistersForLine(int ALine)
{
    const TAtariColorRegisters base = BaseColorRegisters();
    const int height = ActiveImageHeight();
    const int line = std::clamp(ALine, 0, std::max(height - 1, 0));
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(base, ActiveRenderProgram(), height, cache);
    return DliLineRegistersAt(base, cache, line);
}

// Returns the first entry exactly on the line, enabled or not, or -1. The index holds only until
// the program is sorted or changed.
int TDliFeatureCoordinator::EntryIndexAtLine(int ALine) const
{
    if (!HasActiveScreen()) return -1;
    const TDliColorProgram* program = FSession->ActiveScreenContext().CurrentDliProgram();
    if (program == nullptr) return -1;
    for (int i = 0; i < program->Count(); ++i)
        if (program->GetEntry(i).Line == ALine) return i;
    return -1;
}

// ALine can be set even when the result is -1: the mouse is then over a valid line that has no
// entry.
int TDliFeatureCoordinator::EntryIndexAtHeaderY(int Y, int& ALine) const
{
    ALine = -1;
    if (!FWorkspace->OverlayVisible() || !FUi.QueryLineAtHeaderY || !FUi.QueryLineAtHeaderY(Y, ALine)) return -1;
    return EntryIndexAtLine(ALine);
}

// Returns the entry at the line, adding one if there is none. An existing entry is returned as it
// is and ARegisters is ignored. Null means that there is no screen or program, or that the line is
// outside the image.
TDliColorEntry* TDliFeatureCoordinator::EnsureEntryAtLine(int ALine, const TAtariColorRegisters& ARegisters)
{
    if (!HasActiveScreen()) return nullptr;
    const int height = FSession->Image().Height();
    if (height <= 0 || ALine < 0 || ALine >= height) return nullptr;
    TDliColorProgram* program = FSession->ActiveScreenContext().CurrentDliProgram();
    if (program == nullptr) return nullptr;
    const int existing = EntryIndexAtLine(ALine);
    if (existing >= 0) return &program->GetEntry(existing);
    TDliColorEntry& entry = program->Add();
    entry.Line = static_cast<std::uint16_t>(ALine);
    entry.RegisterValues = ARegisters;
    // The colour values are filled in but none is marked as recorded, so the new entry changes no
    // colour until the user picks a register.
    entry.RegisterMask = {};
    entry.Enabled = true;
    // Entries are kept in line order. Sorting can shift the indexes, so an index taken earlier has
    // to be looked up again.
    program->SortByLine();
    return &entry;
}

// Adds an entry, or just selects the one already there. Only a real addition pushes undo, marks
// the session modified and turns the marker overlay on.
void TDliFeatureCoordinator::AddEntryAtLine(int ALine)
{
    if (ALine < 0 || ALine >= FSession->Image().Height()) return;
    if (EntryIndexAtLine(ALine) < 0) {
        Run(FUi.PushUndo);
        // Read before the entry is added, so the new entry starts with the colours already in
        // force on its line.
        const TAtariColorRegisters registers = EffectiveColorRegistersForLine(ALine);
        if (EnsureEntryAtLine(ALine, registers) == nullptr) return;
        FWorkspace->SetOverlayVisible(true);
        FSession->SetModified(true);
        Run(FUi.CaptureActiveScreen);
        Run(FUi.SaveSettings);
        if (FUi.UpdateCanvasSize) FUi.UpdateCanvasSize(true);
        Run(FUi.InvalidateViews);
    }
    // The windows are refreshed before the selection, because the colour window has to know the
    // new entry before it can select its line.
    if (ColorWindowVisible()) {
        RefreshWindows();
        Window(TWorkWindowId::wwDliColors)->SelectLine(ALine);
    }
    Run(FUi.UpdateTopModeButtons);
    Run(FUi.UpdateStatus);
}

void TDliFeatureCoordinator::BeginMarkerDrag(int AEntryIndex, int ALine)
{
    TDliColorProgram* program = FSession->ActiveScreenContext().CurrentDliProgram();
    if (!HasActiveScreen() || program == nullptr || AEntryIndex < 0 || AEntryIndex >= program->Count()) return;
    // The hint would otherwise stay at the old place while its marker moves.
    HideMarkerHint();
    FWorkspace->BeginMarkerDrag(&program->GetEntry(AEntryIndex), ALine);
    if (ColorWindowVisible()) Window(TWorkWindowId::wwDliColors)->SelectLine(ALine);
}

// Moves the dragged entry to the line under the mouse. Positions outside the image, and the line
// the drag is already on, cause no work.
void TDliFeatureCoordinator::UpdateMarkerDrag(int Y)
{
    TDliColorEntry* entry = FWorkspace->DragEntry();
    if (!FWorkspace->DraggingMarker() || entry == nullptr || !FUi.QueryLineAtHeaderY || !HasActiveScreen()) return;
    int line = -1;
    if (!FUi.QueryLineAtHeaderY(Y, line)) return;
    const int height = FSession->Image().Height();
    if (height <= 0 || line < 0 || line >= height || line == FWorkspace->DragLastLine()) return;
    TDliColorProgram* program = FSession->ActiveScreenContext().CurrentDliProgram();
    if (program == nullptr) return;
    // Two entries may not meet on one line, since EntryIndexAtLine would find only the first of
    // them. The marker waits at its last free line and goes on once the mouse is past the occupied
    // one.
    for (int i = 0; i < program->Count(); ++i)
        if (&program->GetEntry(i) != entry && program->GetEntry(i).Line == line) return;
    // Undo is pushed once per drag, at the first real move and before the line is written. A click
    // without movement therefore leaves no undo step, and a long drag is undone in one go.
    if (!FWorkspace->DragUndoPushed()) {
        Run(FUi.PushUndo);
        FWorkspace->MarkDragUndoPushed();
    }
    entry->Line = static_cast<std::uint16_t>(line);
    FWorkspace->UpdateMarkerDragLine(line);
    // Sorted during the drag as well, so the canvas and the windows see the entries in line order
    // at each move. The drag follows the entry itself and not its index.
    program->SortByLine();
    FWorkspace->SetOverlayVisible(true);
    FSession->SetModified(true);
    Run(FUi.InvalidateViews);
    RefreshWindows();
    if (ColorWindowVisible()) Window(TWorkWindowId::wwDliColors)->SelectLine(line);
    Run(FUi.UpdateStatus);
}

// The screen is captured once here and not at each move. The pushed undo step serves as the sign
// that the entry was really moved.
void TDliFeatureCoordinator::EndMarkerDrag()
{
    if (!FWorkspace->DraggingMarker()) return;
    if (FWorkspace->DragUndoPushed()) {
        Run(FUi.CaptureActiveScreen);
        Run(FUi.InvalidateViews);
    }
    FWorkspace->EndMarkerDrag();
}

// Called while the mouse is over a marker. A new entry is queued and shown after DliHintDelay; for
// an entry whose hint is already up, it only makes sure that the polling timer runs.
void TDliFeatureCoordinator::ShowMarkerHint(TDliColorEntry* AEntry, TPoint AScreenPos)
{
    if (FWorkspace->HintShownFor(AEntry)) {
        if (!Ask(FHost.TimerRunning, false, TDliFeatureTimer::dftHint) && FHost.StartTimer)
            FHost.StartTimer(TDliFeatureTimer::dftHint, DliHintPollInterval);
        return;
    }
    // When nothing new is queued the timer is left alone, so the delay already running is not
    // started again.
    if (!FWorkspace->QueueMarkerHint(AEntry, AScreenPos)) return;
    Run(FHost.HideHint);
    if (FHost.StopTimer) FHost.StopTimer(TDliFeatureTimer::dftHint);
    if (FHost.StartTimer) FHost.StartTimer(TDliFeatureTimer::dftHint, DliHintDelay);
}

// One timer does two jobs: with a hint pending, the tick ends the delay and shows the hint; with a
// hint shown, the tick polls whether the mouse is still on its marker.
void TDliFeatureCoordinator::HintTimerTick()
{
    const TDliColorEntry* underMouse = nullptr;
    TPoint mouse;
    if (FHost.CharacterRowsMouse && FHost.CharacterRowsMouse(mouse)) {
        int line = -1;
        const int index = EntryIndexAtHeaderY(mouse.Y, line);
        // An index of 0 or more means that EntryIndexAtLine found a screen and a program, so the
        // pointer needs no test here.
        if (index >= 0) underMouse = &FSession->ActiveScreenContext().CurrentDliProgram()->GetEntry(index);
    }
    if (TDliColorEntry* pending = FWorkspace->PendingHintEntry(); pending != nullptr) {
        if (FHost.StopTimer) FHost.StopTimer(TDliFeatureTimer::dftHint);
        // The mouse may have left the marker during the delay, or a drag may have begun; then the
        // hint is dropped without being shown.
        if (!FWorkspace->DraggingMarker() && underMouse == pending) {
            // Read while the hint is still pending, before ShowPendingHint changes that state.
            const TPoint position = FWorkspace->PendingHintScreenPos();
            FWorkspace->ShowPendingHint();
            if (FHost.ShowHint) FHost.ShowHint(FPalette, *pending, position);
            // The same timer goes on with the polling interval, so that a later tick can hide the
            // hint.
            if (FHost.StartTimer) FHost.StartTimer(TDliFeatureTimer::dftHint, DliHintPollInterval);
        } else {
            FWorkspace->CancelPendingHint();
            HideMarkerHint();
        }
        return;
    }
    if (!FWorkspace->HintShown()) {
        if (FHost.StopTimer) FHost.StopTimer(TDliFeatureTimer::dftHint);
    } else if (underMouse != FWorkspace->HintEntry()) {
        HideMarkerHint();
    }
}

// Ends a hint in any state, whether queued or shown. Stopping the timer matters for the queued
// one, whose tick is otherwise still to come.
void TDliFeatureCoordinator::HideMarkerHint()
{
    if (FHost.StopTimer) FHost.StopTimer(TDliFeatureTimer::dftHint);
    FWorkspace->ClearMarkerHint();
    Run(FHost.HideHint);
}

int TDliFeatureCoordinator::PixelScreenWidth() const
{
    // A missing slot, zero or a negative size gives 1, so the path geometry does not work with an
    // empty pixel.
    const int value = Ask(FUi.QueryPixelScreenWidth, 1);
    return value > 0 ? value : 1;
}

int TDliFeatureCoordinator::PixelScreenHeight() const
{
    const int value = Ask(FUi.QueryPixelScreenHeight, 1);
    return value > 0 ? value : 1;
}

int TDliFeatureCoordinator::PixelAspectX() const
{
    const TAtariGraphicsMode mode = FSession->ActiveScreenContext().CurrentGraphicsMode();
    return std::max(GetAtariGraphicsModeInfo(mode).PixelAspectX, 1);
}

// Finds the path being edited and its first track, which has to drive a PMG register. On false
// both pointers are null. APreferPreview takes the automations of a running drag preview, for
// drawing and status; hit tests and drag limits use the stored ones.
bool TDliFeatureCoordinator::SelectedPathTrack(bool APreferPreview, const TDliAutomation*& AAutomation,
                                               const TDliAutomationTrack*& ATrack) const
{
    AAutomation = nullptr;
    ATrack = nullptr;
    if (!FWorkspace->PathEditorVisible() || !HasActiveScreen()) return false;
    const TDliAutomationCollection* collection = APreferPreview && FWorkspace->PathPreviewActive()
                                                     ? &FWorkspace->PathPreviewAutomations()
                                                     : FSession->ActiveScreenContext().CurrentDliAutomations();
    // The index was checked when the editor was shown, but the collection may have become shorter
    // since then.
    const int index = FWorkspace->PathAutomationIndex();
    if (collection == nullptr || index < 0 || index >= collection->Count()) return false;
    const TDliAutomation& automation = collection->GetItem(index);
    if (automation.Kind() != TDliAutomationKind::dakPmgPath || automation.TrackCount() < 1) return false;
    const TDliAutomationTrack& track = automation.GetTrack(0);
    if (track.Target().Kind != TDliAutomationTargetKind::datPmgRegister) return false;
    AAutomation = &automation;
    ATrack = &track;
    return true;
}

// Returns the stored path point within DliPathPointReach of the mouse, or -1 if there is none or
// no path is being edited.
int TDliFeatureCoordinator::PathPointIndexAtMouse(int X, int Y) const
{
    const TDliAutomation* automation = nullptr;
    const TDliAutomationTrack* track = nullptr;
    if (!SelectedPathTrack(false, automation, track)) return -1;
    return FindPathPointAt(track, X, Y, DliPathPointReach, PixelScreenHeight(), PixelScreenWidth(), PixelAspectX(),
                           FSession->ActiveScreenContext().CurrentScreenGeometry());
}

// Turns a canvas position into a register value and a screen line. Both are set to 0 first, so
// they are defined when the result is false.
bool TDliFeatureCoordinator::PathValueAtMouseForEditor(int X, int Y, int& AValue, int& ALine) const
{
    AValue = 0;
    ALine = 0;
    if (!FWorkspace->PathEditorVisible() || !HasActiveScreen() || FSession->Image().Height() <= 0) return false;
    return PathValueAtCanvasPoint(X, Y, FSession->ActiveScreenContext().CurrentScreenGeometry(), AValue, ALine,
                                  FSession->Image().Height(), PixelScreenHeight(), PixelScreenWidth(), PixelAspectX());
}

// The status fills up in stages: without a path it stays not visible, and with a path but no valid
// point only the register name is given.
TDliPathStatus TDliFeatureCoordinator::BuildPathStatus()
{
    TDliPathStatus status;
    const TDliAutomation* automation = nullptr;
    const TDliAutomationTrack* track = nullptr;
    if (!SelectedPathTrack(true, automation, track)) return status;
    status.Visible = true;
    status.RegisterName = DliPmgRegisterName(track->Target().PmgRegister);
    const int point = FWorkspace->PathPointIndex();
    if (point < 0 || point >= track->Count()) return status;
    status.PointValid = true;
    status.PointIndex = point;
    status.PointCount = track->Count();
    // During a drag the point's position comes from the preview, since the stored point does not
    // move until the button is released.
    if (FWorkspace->PathPreviewActive()) {
        status.Line = FWorkspace->PathPreviewLine();
        status.Value = FWorkspace->PathPreviewValue();
    } else {
        status.Line = track->GetPoint(point).Line;
        status.Value = track->GetPoint(point).Value;
    }
    return status;
}

// Draws the preview track during a drag, so the curve follows the mouse before anything is stored.
void TDliFeatureCoordinator::DrawPathEditor(TCanvas& ACanvas)
{
    const TDliAutomation* automation = nullptr;
    const TDliAutomationTrack* track = nullptr;
    if (!SelectedPathTrack(true, automation, track)) return;
    TDliPathOverlayPresentation p;
    p.Canvas = &ACanvas;
    p.Automation = automation;
    p.SelectedTrack = track;
    p.SelectedPointIndex = FWorkspace->PathPointIndex();
    p.Geometry = FSession->ActiveScreenContext().CurrentScreenGeometry();
    p.AspectX = PixelAspectX();
    p.PixelWidth = PixelScreenWidth();
    p.PixelHeight = PixelScreenHeight();
    PaintDliPathEditor(p);
}

// The path window adds the point, so the change takes the window's own way through undo and
// refresh. False means that there is no window or that the position gives no value.
bool TDliFeatureCoordinator::AddPathPointAtMouse(int X, int Y)
{
    IDliFeatureWindow* paths = Window(TWorkWindowId::wwDliPaths);
    int value = 0;
    int line = 0;
    if (paths == nullptr || !PathValueAtMouseForEditor(X, Y, value, line)) return false;
    paths->AddPathPoint(line, value);
    return true;
}

void TDliFeatureCoordinator::PreviewPathPoint(int ALine, int AValue)
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    // Repaints only if the workspace could build the preview. The stored automations are its
    // input, so successive previews of one drag do not add up.
    if (FWorkspace->BuildPathPointPreview(context.CurrentDliAutomations(), context.CurrentDliProgram(),
                                          FSession->Image().Height(), ALine, AValue, FPalette))
        Run(FHost.InvalidateCanvas);
}

// The result says whether the path editor claims the click, not whether a point was hit: while the
// editor is visible, the left and right buttons do not reach other tools. The middle button is
// left to them.
bool TDliFeatureCoordinator::HandlePathMouseDown(TDliMouseButton AButton, TShiftState AShift, int X, int Y)
{
    const bool handled = FWorkspace->PathEditorVisible() && AButton != TDliMouseButton::dmbMiddle;
    // The second press of a double-click is claimed but does nothing here, so it starts no drag
    // and deletes no point.
    if (!handled || AShift.Contains(TShiftStateItem::ssDouble)) return handled;
    const int point = PathPointIndexAtMouse(X, Y);
    if (point < 0) return handled;
    IDliFeatureWindow* paths = Window(TWorkWindowId::wwDliPaths);
    if (AButton == TDliMouseButton::dmbLeft) {
        // The point is selected in the workspace and in the window before the drag begins, because
        // the moves and the final MovePathPoint take the selected index from the workspace.
        FWorkspace->SelectPathPoint(point);
        if (paths != nullptr) paths->SelectPathPoint(point);
        FWorkspace->BeginPathDrag();
        Run(FHost.InvalidateCanvas);
    } else if (AButton == TDliMouseButton::dmbRight && paths != nullptr) {
        const TDliAutomation* automation = nullptr;
        const TDliAutomationTrack* track = nullptr;
        // The ends hold the path's range: only inner points go from the canvas.
        if (SelectedPathTrack(false, automation, track) && point > 0 && point < track->Count() - 1)
            paths->DeletePathPoint(point);
    }
    return handled;
}

// With a drag active this updates the preview; otherwise it only sets the cursor to show whether a
// point is within reach. Moves with the middle button held are not claimed.
bool TDliFeatureCoordinator::HandlePathMouseMove(TShiftState AShift, int X, int Y)
{
    const bool handled = FWorkspace->PathEditorVisible() && !AShift.Contains(TShiftStateItem::ssMiddle);
    if (!handled) return false;
    if (FWorkspace->PathDragActive()) {
        const TDliAutomation* automation = nullptr;
        const TDliAutomationTrack* track = nullptr;
        int value = 0;
        int line = 0;
        if (AShift.Contains(TShiftStateItem::ssLeft) && SelectedPathTrack(false, automation, track) &&
            PathValueAtMouseForEditor(X, Y, value, line)) {
            // The line is limited using the stored track, not the preview, so the limits stay the
            // same for the whole drag.
            line = TDliWorkspaceController::ConstrainPathPointLine(track, FWorkspace->PathPointIndex(), line,
                                                                   ActiveImageHeight());
            // Building a preview is skipped when the mouse moved within the same line and value.
            if (!FWorkspace->PathPreviewActive() || FWorkspace->PathPreviewLine() != line ||
                FWorkspace->PathPreviewValue() != value) {
                PreviewPathPoint(line, value);
                Run(FUi.UpdateStatus);
            }
            if (FHost.SetCanvasCursor) FHost.SetCanvasCursor(TDliCanvasCursor::dccSizeAll);
        }
    } else if (FHost.SetCanvasCursor) {
        FHost.SetCanvasCursor(PathPointIndexAtMouse(X, Y) >= 0 ? TDliCanvasCursor::dccSizeAll
                                                               : TDliCanvasCursor::dccCross);
    }
    return handled;
}

// Finishes a drag by handing the previewed position to the path window as a single change. A click
// without movement has no preview and so changes nothing.
bool TDliFeatureCoordinator::HandlePathMouseUp(TDliMouseButton AButton)
{
    const bool handled = FWorkspace->PathEditorVisible() && AButton != TDliMouseButton::dmbMiddle;
    if (!FWorkspace->PathDragActive()) return handled;
    FWorkspace->EndPathDrag();
    IDliFeatureWindow* paths = Window(TWorkWindowId::wwDliPaths);
    if (FWorkspace->PathPreviewActive() && paths != nullptr)
        paths->MovePathPoint(FWorkspace->PathPointIndex(), FWorkspace->PathPreviewLine(),
                             FWorkspace->PathPreviewValue());
    // Cleared after MovePathPoint, whose arguments are read from the preview.
    FWorkspace->ClearPathPreview();
    Run(FHost.InvalidateCanvas);
    Run(FUi.UpdateStatus);
    return handled;
}

} // namespace orvik

// The DLI feature in the main window: its coordinator with the Qt windows, timers and hint behind
// its ports, the DLI slots of the other coordinators, and the mouse on the character-rows bar.
#include "mainwindow/ui/MainForm.h"

#include "canvas/EditorRenderer.h"
#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/ui/DliAutomationCopyDialog.h"
#include "dli_pmg/ui/DliColorWindow.h"
#include "dli_pmg/ui/DliMarkerHintWindow.h"
#include "filedialog/FileActions.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainIconCommands.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainProjectCommands.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/TitleBarButtons.h"
#include "workspaces/ScreenFeatureCoordinator.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

namespace orvik {

namespace main_form_dli_cpp {

// A DLI window as the coordinator owns it.
class TDliQtWindow final : public IDliFeatureWindow {
public:
    // The wrapper takes over the window. AWindow must not be null, because each method below
    // forwards through FWindow without a check.
    explicit TDliQtWindow(std::unique_ptr<TDliColorWindow> AWindow) : FWindow(std::move(AWindow)) {}
    TDliColorWindow& Window() const { return *FWindow; }

    bool Visible() const override { return FWindow->Visible(); }
    void UpdateData(const TDliWindowData& AData) override { FWindow->UpdateData(AData); }
    void SelectLine(int ALine) override { FWindow->SelectLine(ALine); }
    void SelectPath(int AAutomationIndex) override { FWindow->SelectPath(AAutomationIndex); }
    void SelectPathPoint(int APointIndex) override { FWindow->SelectPathPoint(APointIndex); }
    void AddPathPoint(int ALine, int AValue) override { FWindow->AddPathPoint(ALine, AValue); }
    void DeletePathPoint(int APointIndex) override { FWindow->DeletePathPoint(APointIndex); }
    void MovePathPoint(int APointIndex, int ALine, int AValue) override
    {
        FWindow->MovePathPoint(APointIndex, ALine, AValue);
    }
    void ConfigureIconAppearance(TIconColorMode AMode, TColor AColor) override
    {
        FWindow->ConfigureIconAppearance(AMode, AColor);
    }

private:
    // Sole owner of the window. The callbacks that CreateWindow registers hold a plain pointer to
    // this same object, so they may run only while this wrapper is alive.
    std::unique_ptr<TDliColorWindow> FWindow;
};

// An id without its own case, wwDliColors included, gives dcwmDli. A further DLI window with its
// own mode therefore needs a case here, or it opens in the colour mode without any error.
TDliColorWindowMode WindowModeOf(TWorkWindowId AId)
{
    switch (AId) {
    case TWorkWindowId::wwDliGradients: return TDliColorWindowMode::dcwmGradients;
    case TWorkWindowId::wwDliPaths: return TDliColorWindowMode::dcwmPaths;
    default: return TDliColorWindowMode::dcwmDli;
    }
}

// Left and every button without a case become dmbLeft, so the path handlers always receive one of
// the three DLI buttons.
TDliMouseButton DliButtonOf(TEditorMouseButton AButton)
{
    switch (AButton) {
    case TEditorMouseButton::embRight: return TDliMouseButton::dmbRight;
    case TEditorMouseButton::embMiddle: return TDliMouseButton::dmbMiddle;
    default: return TDliMouseButton::dmbLeft;
    }
}

// The assembler table import reads its bytes from a source or text file.
std::string ChooseDliTableFile(const TOrvFileDialogRunner& ARunner)
{
    // The request offers assembler sources first, then text files, then all files, and starts on
    // the assembler filter.
    TFileActionRequest action;
    action.Mode = TOrvFileDialogMode::ofdmOpen;
    action.TitleTextId = "file_dialog.open.title";
    AddFormatFilter(action.Filters, TOrvFileFormatId::offAssemblySource);
    AddFormatFilter(action.Filters, TOrvFileFormatId::offTextFile);
    AddAllFilesFilter(action.Filters);
    action.DefaultFilterId = TOrvFileFormatId::offAssemblySource;
    action.ContextId = "dli.table_import";
    std::string fileName;
    TOrvFileDialogResult result;
    // An empty name is the answer when the dialog returns false, so a caller tests for an empty
    // string and needs no separate flag. Whatever the dialog may have left in fileName is then
    // dropped.
    return RunFileActionDialog(ARunner, action, fileName, result) ? fileName : std::string();
}

} // namespace main_form_dli_cpp

using namespace main_form_dli_cpp;

// Builds the two timers, then the two ports, and last the coordinator that uses them. FSession,
// FPalette and FDliWorkspace must exist before this call because their pointers are handed over at
// the end. The members used inside the lambdas are looked up only when a lambda runs.
void TMainForm::CreateDliCoordinator()
{
    FDliHighlightTimer = new QTimer(this);
    // The timer is only created and connected here, not started. The tick uses FDliCoordinator
    // without a check, which holds because starting goes through host.StartTimer, a port given to
    // that same coordinator.
    GuardedConnect(FDliHighlightTimer, &QTimer::timeout, this, [this] { FDliCoordinator->HighlightTimerTick(); });
    FDliHintTimer = new QTimer(this);
    GuardedConnect(FDliHintTimer, &QTimer::timeout, this, [this] { FDliCoordinator->HintTimerTick(); });
    // Any value other than dftHighlight selects the hint timer, so a third timer kind needs its
    // own branch. The three timer ports copy this lambda, since the local one is gone once the
    // method returns.
    const auto timer = [this](TDliFeatureTimer ATimer) {
        return ATimer == TDliFeatureTimer::dftHighlight ? FDliHighlightTimer : FDliHintTimer;
    };

    TDliFeatureUiPort ui;
    ui.PushProjectUndo = [this](const std::string& ADescription) { FUndoCoordinator->PushProjectUndo(ADescription); };
    ui.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    ui.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    ui.UpdateCharacterRowsLayout = [this] { FViewportCoordinator->UpdateCharacterRowsLayout(); };
    // The flag from the coordinator is dropped: true and false lead to the same canvas update.
    ui.UpdateCanvasSize = [this](bool) { UpdateCanvasSize(); };
    ui.UpdateTopModeButtons = [this] { UpdateTopModeButtons(); };
    ui.InvalidateViews = [this] { InvalidateViews(); };
    ui.UpdateStatus = [this] { UpdateStatus(); };
    ui.SaveSettings = [this] { SaveSettings(); };
    // The screen list is always refreshed, while the preview follows only if the screen feature
    // exists.
    ui.RefreshScreenPreview = [this] {
        RefreshScreenList();
        if (FScreenFeature) FScreenFeature->RefreshPreview();
    };
    ui.ShowError = [](const std::string& AText) { AppMessageDlg(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); };
    // This and the other queries compute their answer on every call, so the coordinator sees the
    // document as it is now and not as it was when the ports were filled.
    ui.QueryBaseColorRegisters = [this] { return QueryBaseColorRegisters(); };
    ui.QueryBasePmgRegisters = [this] { return PmgPictureRegisters(FSession->PmgDocument()); };
    ui.QueryDliScreenTiming = [this] { return SessionDliScreenTiming(*FSession); };
    ui.QueryLineAtHeaderY = [this](int Y, int& ALine) { return DliLineAtCharacterRowsY(Y, ALine); };
    ui.QueryPixelScreenWidth = [this] { return FViewportCoordinator->PixelScreenWidth(); };
    ui.QueryPixelScreenHeight = [this] { return FViewportCoordinator->PixelScreenHeight(); };

    TDliFeatureHostPort host;
    host.RegisterFactory = [this](TWorkWindowId AId, std::function<void()> AFactory) {
        FWindowCoordinator->RegisterFactory(AId, std::move(AFactory));
    };
    host.UnregisterWindow = [this](TWorkWindowId AId) { FWindowCoordinator->UnregisterWindow(AId); };
    // Translates the coordinator's events into those of the Qt window, builds the window,
    // registers it under its id and returns it wrapped. The options argument is ignored; the
    // values come from FState and the bottom panel instead.
    host.CreateWindow = [this](TWorkWindowId AId, const TDliFeatureWindowEvents& AEvents,
                               const TDliFeatureWindowOptions&) -> std::unique_ptr<IDliFeatureWindow> {
        TDliColorWindowEvents events;
        events.OnClose = AEvents.OnClose;
        TDliColorDialogEvents& e = events.Controller;
        e.OnBeforeChange = AEvents.OnBeforeChange;
        e.OnChanged = AEvents.OnChanged;
        e.OnSelectionChanged = AEvents.OnSelectionChanged;
        e.OnPathEditor = AEvents.OnPathEditor;
        e.OnAutomationPreview = AEvents.OnAutomationPreview;
        e.QueryAutomationRoom = AEvents.QueryAutomationRoom;
        e.CheckAddAutomation = AEvents.CheckAddAutomation;
        e.CheckReplaceProgram = AEvents.CheckReplaceProgram;
        // Wrapping an empty function would give a lambda that looks set but throws when called.
        // With this test an unset copy event stays unset in the window too.
        if (AEvents.OnCopyAutomation)
            e.OnCopyAutomation = [copy = AEvents.OnCopyAutomation](QWidget*, TDliAutomation* AAutomation) {
                copy(AAutomation);
            };
        e.ChooseTableFile = [this](QWidget*) {
            const std::string fileName = ChooseDliTableFile(FFileDialogRunner);
            // Armed after the dialog closes, whether or not a file was chosen. While the guard is
            // armed, the character-rows bar ignores presses, so a click left over from the dialog
            // does not act on it.
            ArmWorkspaceMouseGuard();
            return fileName;
        };
        // These values are a snapshot taken when the window is created. A later change of icon
        // mode or colour has to reach the window through ConfigureIconAppearance.
        TDliColorWindowOptions options;
        options.DeveloperMode = FState.DeveloperMode;
        options.IconColorMode = FState.IconColorMode;
        options.IconColor = FState.IconColor;
        // Without a bottom panel the clearance keeps its default. With one, it is the panel's
        // height at this moment and does not follow a later resize.
        if (UiControls().BottomPanel != nullptr) options.OwnerFootClearance = UiControls().BottomPanel->height();
        auto window = std::make_unique<TDliColorWindow>(this, FPalette.get(), WindowModeOf(AId), events, options);
        // Taken before the unique_ptr is moved into the wrapper below. The move transfers
        // ownership but leaves the window at the same address, so the lambdas can go on using w
        // after this function returns.
        TDliColorWindow* w = window.get();
        // The fifth argument is false for wwDliColors and true for the gradients and paths
        // windows. Refreshing goes by id through FDliCoordinator and not straight to w, because
        // UpdateData needs data that this function does not have.
        FWindowCoordinator->RegisterWindow(
            AId, w->Form(), [w](QWidget* AOwner) { w->ShowNear(AOwner); }, [w] { w->Hide(); },
            AId != TWorkWindowId::wwDliColors, w->ContentControl(), [this, AId] { FDliCoordinator->RefreshWindow(AId); },
            [w] { w->CaptureViewState(); }, [w] { w->RestoreViewState(); });
        // A dock button in the title bar reports to the DLI coordinator first. The coordinator can
        // then reach the window coordinator through host.DockWindow.
        EnableDockTitleButton(w->Form(), [this, AId](TWorkspaceDockAction AAction) {
            FDliCoordinator->HandleWindowDockAction(AId, AAction);
        });
        return std::make_unique<TDliQtWindow>(std::move(window));
    };
    host.PrepareWindow = [this](TWorkWindowId AId, const std::function<void()>& ABeforeShow) {
        return FWindowCoordinator->PrepareWindow(AId, ABeforeShow);
    };
    host.ShowWindowNear = [this](TWorkWindowId AId, const std::function<void()>& ABeforeShow) {
        return FWindowCoordinator->ShowWindowNear(AId, this, DesktopWorkArea(this), ABeforeShow);
    };
    host.HideWindow = [this](TWorkWindowId AId) { return FWindowCoordinator->HideWindow(AId, false); };
    host.WindowClosed = [this](TWorkWindowId AId) { FWindowCoordinator->WindowClosed(AId); };
    host.EnsureWindow = [this](TWorkWindowId AId) { return FWindowCoordinator->EnsureWindow(AId); };
    host.DockWindow = [this](TWorkWindowId AId, TWorkspaceDockAction AAction) {
        return FWindowCoordinator->ExecuteDockAction(AId, AAction);
    };
    host.IsGraphicsWorkspace = [this] { return FWorkspaceState->IsGraphics(); };
    // The hint window is created the first time a hint is shown and reused afterwards. The form is
    // its Qt parent and so deletes it. AScreenPos is in screen coordinates, not relative to the
    // bar.
    host.ShowHint = [this](const TAtariPalette* APalette, const TDliColorEntry& AEntry, TPoint AScreenPos) {
        if (FDliHintWindow == nullptr) FDliHintWindow = new TDliMarkerHintWindow(this);
        FDliHintWindow->ShowForEntry(APalette, AEntry, QPoint(AScreenPos.X, AScreenPos.Y));
    };
    // Hiding may be asked for before any hint was shown. There is then no window, and none is
    // created just to hide it.
    host.HideHint = [this] {
        if (FDliHintWindow != nullptr) FDliHintWindow->hide();
    };
    // The interval is in milliseconds. Starting a running QTimer begins its interval again, and a
    // QTimer repeats by default, so the ticks go on until StopTimer.
    host.StartTimer = [timer](TDliFeatureTimer ATimer, int AInterval) { timer(ATimer)->start(AInterval); };
    host.StopTimer = [timer](TDliFeatureTimer ATimer) { timer(ATimer)->stop(); };
    host.TimerRunning = [timer](TDliFeatureTimer ATimer) { return timer(ATimer)->isActive(); };
    // Asks for the global cursor position, so it also works from a timer tick, where no mouse
    // event is at hand. APoint is written only on success. On a bar 40 pixels wide, x = 39 is
    // still inside and x = 40 already gives false.
    host.CharacterRowsMouse = [this](TPoint& APoint) {
        const QWidget* strip = FUiControls.CharacterRowsPaintBox;
        if (strip == nullptr || !strip->isVisible()) return false;
        const QPoint local = strip->mapFromGlobal(QCursor::pos());
        if (!strip->rect().contains(local)) return false;
        APoint = {local.x(), local.y()};
        return true;
    };
    host.InvalidateCanvas = [this] { FRenderCoordinator->InvalidateViewRegions({TMainViewRegion::mvrCanvas}); };
    // Every value except dccSizeAll sets the cross, which makes the cross the cursor to return to
    // after a move.
    host.SetCanvasCursor = [this](TDliCanvasCursor ACursor) {
        if (FUiControls.PaintBox != nullptr)
            FUiControls.PaintBox->setCursor(ACursor == TDliCanvasCursor::dccSizeAll ? Qt::SizeAllCursor : Qt::CrossCursor);
    };
    host.ChooseCopyTarget = [this](const TDliAutomation& AAutomation, const TDliCopyTargetCheck& ACheck,
                                   std::uint32_t& ATarget) {
        const TActiveScreenContext& context = FSession->ActiveScreenContext();
        // The active window owns the dialog, so it opens above a DLI window the user is working
        // in. QApplication returns null when no window of the program is active, and the main form
        // then takes its place.
        QWidget* owner = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : this;
        const bool chosen = ShowDliAutomationCopyDialog(owner, &context.Project(), context.ActiveScreenId(), ATarget,
                                                        &AAutomation, ACheck);
        // As after the file dialog, the guard is armed for a cancelled choice as well as for a
        // confirmed one.
        ArmWorkspaceMouseGuard();
        return chosen;
    };
    // The coordinator gets plain pointers to the session, palette and workspace, so these three
    // must outlive it. On the first call FDliCoordinator is still empty until the constructor has
    // returned, so nothing run by the constructor may come back through that member.
    FDliCoordinator = std::make_unique<TDliFeatureCoordinator>(FSession.get(), FPalette.get(), FDliWorkspace.get(), ui,
                                                               host);
}

// Returns 0 as long as there is no guide coordinator, so a paint request that comes early still
// gets a usable value.
std::int32_t TMainForm::DliPlayfieldTopInCharacterRows() const
{
    // One rule for painting the row numbers and for hitting them with the mouse.
    return FCanvasGuideCoordinator ? FCanvasGuideCoordinator->PlayfieldTopInCharacterHeader() : 0;
}

bool TMainForm::DliLineAtCharacterRowsY(int Y, int& ALine) const
{
    // Set first, so that ALine is -1 and not an old value when the guide coordinator is missing
    // and the method returns false.
    ALine = -1;
    return FCanvasGuideCoordinator && FCanvasGuideCoordinator->QueryLineAtHeaderY(Y, ALine);
}

// Does nothing without the bar. The handlers use FCanvasGuideCoordinator unchecked, so it must
// exist before the first mouse event arrives.
void TMainForm::AttachDliControls()
{
    TRetroPaintBox* strip = FUiControls.CharacterRowsPaintBox;
    if (strip == nullptr) return;
    // Resting on a marker shows its hint: the bar hears the mouse without a button.
    strip->setMouseTracking(true);
    // Any button other than right or middle counts as left, so handlers that must not act on side
    // buttons have to test the Qt button themselves.
    const auto button = [](const QMouseEvent* AEvent) {
        return AEvent->button() == Qt::RightButton    ? TMainStripButton::msbRight
               : AEvent->button() == Qt::MiddleButton ? TMainStripButton::msbMiddle
                                                      : TMainStripButton::msbLeft;
    };
    strip->OnMouseDown = [this, button](TRetroPaintBox*, QMouseEvent* AEvent) {
        // Only left and right presses pass. Without the button test, a side button would reach the
        // coordinator as msbLeft.
        if (WorkspaceMouseGuardArmed() || (AEvent->button() != Qt::LeftButton && AEvent->button() != Qt::RightButton))
            return;
        // The event position is fractional and toPoint rounds to the nearest pixel: 10.6 becomes
        // 11.
        const QPoint p = AEvent->position().toPoint();
        FCanvasGuideCoordinator->CharacterHeaderMouseDown(button(AEvent), false, p.x(), p.y());
    };
    strip->OnMouseMove = [this](TRetroPaintBox*, QMouseEvent* AEvent) {
        const QPoint p = AEvent->position().toPoint();
        FCanvasGuideCoordinator->CharacterHeaderMouseMove(p.x(), p.y());
    };
    // Unlike the press, the release is not held back by the guard, so a press that was already
    // passed on still gets its end.
    strip->OnMouseUp = [this, button](TRetroPaintBox*, QMouseEvent* AEvent) {
        FCanvasGuideCoordinator->CharacterHeaderMouseUp(button(AEvent));
    };
    // Qt delivers the second press of a double click as a double-click event in place of a press.
    // It goes to the same method as a single press, with true as the sign of the double click.
    strip->OnDblClick = [this, button](TRetroPaintBox*, QMouseEvent* AEvent) {
        if (AEvent->button() != Qt::LeftButton) return;
        const QPoint p = AEvent->position().toPoint();
        FCanvasGuideCoordinator->CharacterHeaderMouseDown(button(AEvent), true, p.x(), p.y());
    };
}

TGraphicsLayerInputHandlers TMainForm::DliLayerHandlers()
{
    TGraphicsLayerInputHandlers handlers;
    handlers.DliMouseDown = [this](TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y) {
        // Outside the graphics workspace the test stops before the coordinator is asked and the
        // answer is false. The move and release handlers follow the same rule.
        return FWorkspaceState->IsGraphics() && FDliCoordinator->HandlePathMouseDown(DliButtonOf(AButton), AShift, X, Y);
    };
    handlers.DliMouseMove = [this](TShiftState AShift, std::int32_t X, std::int32_t Y) {
        return FWorkspaceState->IsGraphics() && FDliCoordinator->HandlePathMouseMove(AShift, X, Y);
    };
    handlers.DliMouseUp = [this](TEditorMouseButton AButton) {
        return FWorkspaceState->IsGraphics() && FDliCoordinator->HandlePathMouseUp(DliButtonOf(AButton));
    };
    return handlers;
}

// Returns true when the double click was used for the path, and false when the caller is free to
// treat it as its own.
bool TMainForm::DliCanvasDblClick(TPoint ARaw)
{
    // While a path is edited on the canvas a double click adds a point and draws nothing.
    if (!FWorkspaceState->IsGraphics() || !FDliWorkspace->PathEditorVisible()) return false;
    // No result is read here, so the double click counts as used whether or not a point was really
    // added.
    FDliCoordinator->AddPathPointAtMouse(ARaw.X, ARaw.Y);
    return true;
}

// Each ConnectDli overload fills the DLI slots of one other coordinator's port. The lambdas read
// FDliCoordinator when called, so a port may be filled before CreateDliCoordinator has run, but
// none of these slots may be called until then.
void TMainForm::ConnectDli(TMainIconCommandPort& APort)
{
    APort.EditDliColors = [this](int ALine) { FDliCoordinator->EditColors(ALine); };
    APort.QueryDliColorWindowVisible = [this] { return FDliCoordinator->ColorWindowVisible(); };
    APort.CloseDliColorWindow = [this] { FDliCoordinator->CloseColorWindow(); };
    APort.AddDliEntryAtLine = [this](int ALine) { FDliCoordinator->AddEntryAtLine(ALine); };
    APort.HideDliMarkerHint = [this] { FDliCoordinator->HideMarkerHint(); };
    APort.RefreshDliWindows = [this] { FDliCoordinator->RefreshWindows(); };
}

void TMainForm::ConnectDli(TMainToolOptionPort& APort)
{
    APort.ShowDliGradients = [this] { FDliCoordinator->ShowGradients(); };
    APort.ShowDliPaths = [this] { FDliCoordinator->ShowPaths(); };
    // The render and presentation ports ask the same coordinator method, so tools, drawing and
    // presentation agree on the registers of a line.
    APort.QueryLineColorRegisters = [this](std::int32_t ALine) {
        return FDliCoordinator->EffectiveColorRegistersForLine(ALine);
    };
}

void TMainForm::ConnectDli(TMainRenderGeometryPort& AGeometry, TMainRenderPort& APort)
{
    // Goes through the form's method and not straight to the guide coordinator, which keeps the
    // fallback to 0.
    AGeometry.PlayfieldTopInCharacterHeader = [this] { return DliPlayfieldTopInCharacterRows(); };
    APort.DliActiveRenderProgram = [this] { return FDliCoordinator->ActiveRenderProgram(); };
    APort.DliEffectiveColorRegistersForLine = [this](std::int32_t ALine) {
        return FDliCoordinator->EffectiveColorRegistersForLine(ALine);
    };
    // Fills the caller's cache in place instead of returning a new one.
    APort.DliLineRegisterCache = [this](TDliLineRegisterCache& ACache) { FDliCoordinator->BuildLineRegisterCache(ACache); };
    APort.DrawDliPathEditor = [this](TCanvas& ACanvas) { FDliCoordinator->DrawPathEditor(ACanvas); };
}

void TMainForm::ConnectDli(TMainPresentationUiPort& APort)
{
    APort.DliEffectiveColorRegistersForLine = [this](std::int32_t ALine) {
        return FDliCoordinator->EffectiveColorRegistersForLine(ALine);
    };
    APort.DliPathEditorVisible = [this] { return FDliWorkspace->PathEditorVisible(); };
    APort.DliPathStatus = [this] {
        // The status is built once and copied field by field, so all values shown belong to the
        // same moment. A field added to TDliPathStatus appears in the presentation only after it
        // is copied here as well.
        const TDliPathStatus status = FDliCoordinator->BuildPathStatus();
        TMainDliPathStatusPresentation p;
        p.Visible = status.Visible;
        p.RegisterName = status.RegisterName;
        p.PointValid = status.PointValid;
        p.PointIndex = status.PointIndex;
        p.PointCount = status.PointCount;
        p.Line = status.Line;
        p.Value = status.Value;
        return p;
    };
}

void TMainForm::ConnectDli(TMainDocumentUiPort& APort)
{
    // Writes the registers into the caller's object, from the same source as
    // ui.QueryBasePmgRegisters, so both sides start from equal base values.
    APort.QueryBasePmgRegisters = [this](TDliPmgRegisters& ARegisters) {
        ARegisters = PmgPictureRegisters(FSession->PmgDocument());
    };
    APort.QueryActiveDliProgram = [this] { return FDliCoordinator->ActiveRenderProgram(); };
    // A new or opened project replaces the screens the windows show.
    APort.ProjectContextChanged = [this] {
        // The hint, the highlight and the previewed automation may still refer to the old project,
        // so they are dropped first. The refresh comes last and fills the windows without these
        // leftovers.
        FDliCoordinator->HideMarkerHint();
        FDliCoordinator->ClearHighlight();
        FDliCoordinator->PreviewAutomation(nullptr);
        FDliCoordinator->RefreshWindows();
    };
}

void TMainForm::ConnectDli(TMainDocumentGeometryPort& APort)
{
    APort.RefreshDliWindows = [this] { FDliCoordinator->RefreshWindows(); };
}

void TMainForm::ConnectDli(TMainSettingsPort& APort)
{
    APort.DliRefreshWindows = [this] { FDliCoordinator->RefreshWindows(); };
}

void TMainForm::ConnectDli(TMainUndoUiPort& APort)
{
    // An undo step can change or remove what the DLI windows show, so they need a way to be filled
    // again from the current state.
    APort.RefreshDliWindows = [this] { FDliCoordinator->RefreshWindows(); };
}

void TMainForm::ConnectDli(TMainWorkspaceTransitionPort& APort)
{
    // Clears the highlight alone. Unlike ProjectContextChanged, it does not touch the hint, the
    // preview or the window contents, because the project stays the same.
    APort.DliClearHighlight = [this] { FDliCoordinator->ClearHighlight(); };
}

} // namespace orvik

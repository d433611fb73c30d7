// The PMG feature in the main window: its coordinator with the PMG window behind its ports, the
// canvas input chain, the editing commands on the active object and the PMG slots of the other
// coordinators.
#include "mainwindow/ui/MainForm.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "dli_pmg/PmgFeatureCoordinator.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "dli_pmg/ui/GtiaRegistersDialog.h"
#include "dli_pmg/ui/PmgWindow.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainIconCommands.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "platform/AppText.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/TitleBarButtons.h"

namespace orvik {

namespace main_form_pmg_cpp {

// Lets the coordinator work with the Qt window through IPmgFeatureWindow. The adapter owns the
// window, so destroying the adapter destroys the window too.
class TPmgQtWindow final : public IPmgFeatureWindow {
public:
    // Takes over the window for good. Window() and UpdateData dereference it unchecked, so it must
    // not be null.
    explicit TPmgQtWindow(std::unique_ptr<TPmgWindow> AWindow) : FWindow(std::move(AWindow)) {}
    TPmgWindow& Window() const { return *FWindow; }
    void UpdateData(const TAtariPalette* APalette, TPmgDocument* APmg) override { FWindow->UpdateData(APalette, APmg); }

private:
    std::unique_ptr<TPmgWindow> FWindow;
};

} // namespace main_form_pmg_cpp

using namespace main_form_pmg_cpp;

// Fills two ports with lambdas and builds the coordinator from them at the end. The lambdas
// capture the form and look its members up when they run, so those members may be created later.
// The session, palette, PMG workspace and canvas are different: their pointers are read here, so
// they must exist before this call.
void TMainForm::CreatePmgCoordinator()
{
    TPmgFeatureUiPort ui;
    ui.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    ui.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    ui.UpdateSlotPanels = [this] { UpdateSlotPanels(); };
    ui.UpdateModeSpecificControls = [this] { UpdateModeSpecificControls(); };
    ui.UpdateEditButtons = [this] { FPresentationCoordinator->UpdatePmgEditButtons(); };
    ui.RefreshDliWindows = [this] { FDliCoordinator->RefreshWindows(); };
    // Rebuilds the list at once, while the preview picture is merely scheduled.
    // SchedulePreviewRefresh does nothing until the screen feature has been created.
    ui.RefreshScreenPreview = [this] {
        RefreshScreenList();
        SchedulePreviewRefresh();
    };
    // The narrow repaint, limited to the canvas region. The two slots below both run the form's
    // general InvalidateViews.
    ui.InvalidateCanvas = [this] { FRenderCoordinator->InvalidateViewRegions({TMainViewRegion::mvrCanvas}); };
    ui.InvalidateCanvasAndThumbnail = [this] { InvalidateViews(); };
    ui.InvalidateViews = [this] { InvalidateViews(); };
    ui.UpdateStatus = [this] { UpdateStatus(); };
    ui.SaveSettings = [this] { SaveSettings(); };
    ui.SetSettingsButtonDown = [this](bool ADown) { FUiShell->SetPmgSettingsButtonDown(ADown); };
    ui.QueryPixelScreenWidth = [this] { return FViewportCoordinator->PixelScreenWidth(); };
    ui.QueryPixelScreenHeight = [this] { return FViewportCoordinator->PixelScreenHeight(); };
    ui.QueryDrawTool = [this] { return QueryDrawTool(); };
    ui.ClearActiveControl = [this] { FViewportCoordinator->ClearActiveControl(); };
    ui.EnsureKeyboardCursor = [this] { FViewportCoordinator->EnsureKeyboardCursor(); };
    ui.FreeMoveBlock = [this] { FGraphicsWorkspace->FreeMoveBlock(); };
    ui.QueryActiveRect = [this] { return FGraphicsWorkspace->ActiveRect(); };

    TPmgFeatureHostPort host;
    // The window is filed under wwPmg. The other host slots that show, hide or query it use the
    // same id, so a change here has to be made in all of them.
    host.RegisterFactory = [this](std::function<void()> AFactory) {
        FWindowCoordinator->RegisterFactory(TWorkWindowId::wwPmg, std::move(AFactory));
    };
    host.UnregisterWindow = [this] { FWindowCoordinator->UnregisterWindow(TWorkWindowId::wwPmg); };
    host.CreateWindow = [this](const TPmgFeatureWindowEvents& AEvents) -> std::unique_ptr<IPmgFeatureWindow> {
        TPmgWindowEvents events;
        events.OnBeforeChange = AEvents.OnBeforeChange;
        events.OnChanged = AEvents.OnChanged;
        events.OnClose = AEvents.OnClose;
        // The window gets plain pointers to the palette and to the session's PMG document as they
        // are at creation. UpdateData is the way to hand it different ones later.
        auto window = std::make_unique<TPmgWindow>(this, FPalette.get(), &FSession->PmgDocument(), events);
        // Taken before the unique_ptr is moved into the adapter. The lambdas registered below keep
        // this plain pointer, so they may run only while the adapter is alive, and
        // UnregisterWindow is the counterpart that withdraws them.
        TPmgWindow* w = window.get();
        // Registration supplies the steps for showing and hiding plus a callback that goes back to
        // the coordinator's SynchronizeWindow.
        FWindowCoordinator->RegisterWindow(
            TWorkWindowId::wwPmg, w->Form(), [w](QWidget* AOwner) { w->ShowNear(AOwner); }, [w] { w->Hide(); }, false,
            w->ContentControl(), [this] { FPmgCoordinator->SynchronizeWindow(); });
        EnableDockTitleButton(w->Form(), [this](TWorkspaceDockAction AAction) {
            // Neither choice moves the window, so they end here. For the rest the coordinator is
            // told about docking after ExecuteDockAction has reported success.
            if (AAction == TWorkspaceDockAction::wdaNone || AAction == TWorkspaceDockAction::wdaClose) return;
            if (FWindowCoordinator->ExecuteDockAction(TWorkWindowId::wwPmg, AAction)) FPmgCoordinator->WindowDocked();
        });
        return std::make_unique<TPmgQtWindow>(std::move(window));
    };
    host.ShowWindowNear = [this](const std::function<void()>& ABeforeShow) {
        return FWindowCoordinator->ShowWindowNear(TWorkWindowId::wwPmg, this, DesktopWorkArea(this), ABeforeShow);
    };
    host.HideWindow = [this] { FWindowCoordinator->HideWindow(TWorkWindowId::wwPmg, false); };
    host.WindowClosed = [this] { FWindowCoordinator->WindowClosed(TWorkWindowId::wwPmg); };
    host.WindowVisible = [this] { return FWindowCoordinator->IsVisible(TWorkWindowId::wwPmg); };
    host.IsGraphicsWorkspace = [this] { return FWorkspaceState->IsGraphics(); };
    host.ActiveRenderProgram = [this] { return FDliCoordinator->ActiveRenderProgram(); };
    // A position a path gives is edited in that path.
    host.OpenAutomationPath = [this](int AAutomationIndex) {
        // The paths window is looked up after this call, because showing it may be what creates
        // it. If it is still absent or hidden, no path is selected.
        FDliCoordinator->ShowPaths();
        if (IDliFeatureWindow* paths = FDliCoordinator->Window(TWorkWindowId::wwDliPaths);
            paths != nullptr && paths->Visible())
            paths->SelectPath(AAutomationIndex);
    };
    // The ports may be local variables here because their lambdas capture the form and nothing of
    // this function's stack.
    FPmgCoordinator = std::make_unique<TPmgFeatureCoordinator>(FSession.get(), FPalette.get(), FPmgWorkspace.get(),
                                                               FMainCanvas.get(), ui, host);
}

// The ConnectPmg overloads are told apart by the port they receive, and each fills just the PMG
// slots of that port. The slots here use FPmgCoordinator unchecked, so they must not be called
// before CreatePmgCoordinator has run.
void TMainForm::ConnectPmg(TMainIconCommandPort& APort)
{
    APort.TogglePmgWindow = [this] { FPmgCoordinator->ToggleWindow(); };
    APort.TogglePmgSolo = [this] { FPmgCoordinator->ToggleSolo(); };
    APort.TogglePmgEditObject = [this](int AObject) { FPmgCoordinator->ToggleEditObject(AObject); };
    // Goes through the form's own method rather than straight to the coordinator, so that the
    // message about a missing range is shown.
    APort.ClearPmgScope = [this](bool ASelectionOnly) { ClearPmgScope(ASelectionOnly); };
    APort.ShowGtiaRegistersDialog = [this](TAtariColorRegisters& ARegisters) {
        const bool confirmed = ShowGtiaRegistersDialog(this, FPalette.get(), ARegisters);
        // Armed on both outcomes, after the dialog has closed and before the caller gets the
        // answer.
        ArmWorkspaceMouseGuard();
        return confirmed;
    };
}

void TMainForm::ConnectPmg(TMainViewportUiPort& APort)
{
    // Scrolling the keyboard cursor into view follows the player's cursor while the canvas edits players.
    APort.PmgCursorScreenRect = [this](TPoint APixel, TRect& ARect) {
        return FPmgCoordinator && FPmgCoordinator->CursorScreenRect(APixel, FMainCanvas->KeyboardCursor(),
                                                                    FMainCanvas->KeyboardCursorValid(), ARect);
    };
}

void TMainForm::ConnectPmg(TMainPresentationUiPort& APort)
{
    // The slot panels follow the DLI line of the player's cursor row, not of the pixel under it.
    APort.PmgCursorDisplayRow = [this](std::int32_t& ARow) {
        // On false ARow keeps its old value, so the caller has to test the answer before using the
        // row. The coordinator is tested because the conversion below needs it.
        if (!FPmgCoordinator || !FPmgWorkspace->CursorNativeLineValid()) return false;
        ARow = FPmgCoordinator->NativeLineToDisplayImageY(FPmgWorkspace->CursorNativeLine());
        return true;
    };
}

void TMainForm::ConnectPmg(TMainRenderPort& APort)
{
    // The renderer draws the players at the document's registers; the coordinator exists by now.
    APort.PmgBaseRegisters = [this] { return FPmgCoordinator->BaseRegisters(); };
    // The same question as in the viewport port, but without the null test: painting must not
    // start before the coordinator is created.
    APort.PmgCursorScreenRect = [this](TPoint APixel, TRect& ARect) {
        return FPmgCoordinator->CursorScreenRect(APixel, FMainCanvas->KeyboardCursor(), FMainCanvas->KeyboardCursorValid(),
                                                 ARect);
    };
    APort.DrawPmgHposDragPreview = [this](TCanvas& ACanvas, bool AMoveTool) {
        FPmgCoordinator->DrawHposDragPreview(ACanvas, AMoveTool);
    };
    APort.DrawPmgMovePreview = [this](TCanvas& ACanvas, bool AMoveTool) {
        FPmgCoordinator->DrawMovePreview(ACanvas, AMoveTool);
    };
}

void TMainForm::RefreshPmgWindow() { FPmgCoordinator->RefreshWindow(); }

void TMainForm::ConnectPmgQuickControls()
{
    // The tag of a quick button is passed on as the object number, just as the icon command passes
    // AObject. The first slot panel must exist already, since its parent widget is read here.
    FUiShell->CreatePmgQuickControls(
        this, FUiControls.SlotPanels[0]->parentWidget(), [this] { FPmgCoordinator->ToggleSolo(); },
        [this](int ATag) { FPmgCoordinator->ToggleEditObject(ATag); });
}

void TMainForm::ConnectPmg(TGraphicsLayerInputHandlers& AHandlers)
{
    // Captured as a plain pointer once, unlike the other slots, which go through the form. The
    // handlers therefore have to be connected after CreatePmgCoordinator and dropped before the
    // coordinator is replaced or destroyed.
    TPmgFeatureCoordinator* pmg = FPmgCoordinator.get();
    AHandlers.PmgMoveMouseDown = [pmg](TEditorMouseButton AButton, std::int32_t X, std::int32_t Y) {
        return pmg->HandleMoveMouseDown(AButton, X, Y);
    };
    AHandlers.PmgMoveMouseMove = [pmg](TShiftState AShift, std::int32_t X, std::int32_t Y) {
        return pmg->HandleMoveMouseMove(AShift, X, Y);
    };
    AHandlers.PmgMoveMouseUp = [pmg](TEditorMouseButton AButton, std::int32_t X, std::int32_t Y) {
        return pmg->HandleMoveMouseUp(AButton, X, Y);
    };
    AHandlers.PmgPaintMouseDown = [pmg](TEditorMouseButton AButton, std::int32_t X, std::int32_t Y) {
        return pmg->HandlePaintMouseDown(AButton, X, Y);
    };
    AHandlers.PmgPaintMouseMove = [pmg](TShiftState AShift, std::int32_t X, std::int32_t Y) {
        return pmg->HandlePaintMouseMove(AShift, X, Y);
    };
    AHandlers.FinishPmgPaintStroke = [pmg] { pmg->FinishPaintStroke(); };
}

// A plan with a transform is dealt with first and ACommand is then not looked at. Otherwise copy,
// cut and paste are run, and false tells the caller that PMG did not take the command.
bool TMainForm::ExecutePmgWorkspaceCommand(TWorkspaceEditCommand ACommand, const TWorkspaceCommandPlan& APlan)
{
    if (APlan.HasTransform) {
        // A rotation that does not fit is reported to the user but still counts as handled, so the
        // command does not go on to another workspace.
        if (FPmgCoordinator->ApplyTransform(APlan) == TPmgFeatureOperationStatus::pfosRotationDoesNotFit)
            AppMessageDlg(AppText("pmg.message.rotation_does_not_fit",
                                  "Obrocony fragment PMG nie miesci sie w natywnej szerokosci obiektu od lewego gornego "
                                  "rogu zakresu."),
                          TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return true;
    }
    const TRect active = FGraphicsWorkspace->ActiveRect();
    const TAtariScreenGeometry& geometry = FSession->ScreenGeometry();
    // The feature counts display pixels, the selection image pixels.
    const TRect display{active.Left + geometry.OverscanLeft, active.Top + geometry.OverscanTop,
                        active.Right + geometry.OverscanLeft, active.Bottom + geometry.OverscanTop};
    switch (ACommand) {
    case TWorkspaceEditCommand::wecCopy:
        FPmgCoordinator->CopyRectToClipboard(display);
        UpdateStatus();
        break;
    case TWorkspaceEditCommand::wecCut: FPmgCoordinator->CutRectToClipboard(display); break;
    case TWorkspaceEditCommand::wecPaste:
        // Paste uses the top left corner alone; the size of the active rectangle plays no part. An
        // empty clipboard gives a message and the command still counts as handled.
        if (FPmgCoordinator->PasteClipboardAt(display.Left, display.Top) ==
            TPmgFeatureOperationStatus::pfosClipboardEmpty)
            AppMessageDlg(AppText("pmg.message.clipboard_empty", "Schowek PMG jest pusty."), TMsgDlgType::mtInformation,
                          {TMsgDlgBtn::mbOK});
        break;
    default: return false;
    }
    return true;
}

void TMainForm::ClearPmgScope(bool ASelectionOnly)
{
    // The one result reported is a missing range; other results pass without a message.
    if (FPmgCoordinator->ClearActiveScope(ASelectionOnly) == TPmgFeatureOperationStatus::pfosNoRange)
        AppMessageDlg(AppText("pmg.message.clear_no_range", "Brak zakresu PMG do czyszczenia."), TMsgDlgType::mtInformation,
                      {TMsgDlgBtn::mbOK});
}

// With PMG canvas editing on, a painting tool's keyboard draw sets or clears the active object's
// bit instead of touching the picture; answers whether PMG took the key.
bool TMainForm::DrawPmgAtKeyboardCursor(bool AValue)
{
    const TDrawTool tool = QueryDrawTool();
    // The select and move tools do not paint, so their key is left to the caller even while PMG
    // editing is on.
    if (!DrawToolContext().PmgCanvasEditing || tool == TDrawTool::dtSelect || tool == TDrawTool::dtMove) return false;
    FPmgCoordinator->DrawAtKeyboardCursor(AValue);
    return true;
}

// The lambdas hold the controller's plain pointer and not the form, so the port must not be used
// after FPmgWorkspace is destroyed or replaced.
TGraphicsPmgWorkspacePort TMainForm::PmgWorkspacePort() const
{
    TPmgWorkspaceController* pmg = FPmgWorkspace.get();
    TGraphicsPmgWorkspacePort port;
    port.EndMoveGesture = [pmg] { pmg->EndMoveGesture(); };
    // A keyboard move leaves the cell the pointer details were taken in.
    port.ClearCursorDetails = [pmg] { pmg->ClearCursorDetails(); };
    port.SetCursorDetails = [pmg](std::int32_t ANativeLine, std::int32_t ASubX) {
        pmg->SetCursorDetails(ANativeLine, ASubX);
    };
    port.CursorDetails = [pmg](std::int32_t& ANativeLine, std::int32_t& ASubX) {
        // The line and the horizontal part are reported together or not at all. On false both
        // outputs stay untouched.
        if (!pmg->CursorNativeLineValid() || !pmg->CursorSubXValid()) return false;
        ANativeLine = pmg->CursorNativeLine();
        ASubX = pmg->CursorSubX();
        return true;
    };
    return port;
}

} // namespace orvik

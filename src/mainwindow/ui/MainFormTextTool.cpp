// The text tool in the main window: its coordinator with the hidden input, the caret timer and the
// "Tekst" window behind the port, the canvas input of both workspaces that show it, and the
// question before the tool, the workspace or the screen changes with text pending.
#include "mainwindow/ui/MainForm.h"

#include "canvas/Canvas.h"
#include "canvas/MainCanvasController.h"
#include "characters/CharacterPreviewCoordinator.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "filedialog/FileActions.h"
#include "filedialog/OrvFileDialogNames.h"
#include "filedialog/OrvPendingFilePreview.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "platform/qt/KeyPreview.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "texttool/TextToolFeatureCoordinator.h"
#include "texttool/ui/QtTextFontBackend.h"
#include "texttool/ui/TextToolCanvasInput.h"
#include "texttool/ui/TextToolWindow.h"
#include "workspaces/CharacterGridWorkspaceHost.h"
#include "workspaces/TileWorkspacePresenter.h"

#include <QComboBox>
#include <QKeyEvent>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace orvik {

namespace main_form_text_tool_cpp {

// Registering, showing, hiding and unregistering the window all go by this one id.
constexpr TWorkWindowId TextToolWindowId = TWorkWindowId::wwTextTool;

// Division that rounds down, also below zero. With a divisor of 8, the value -1 gives -((1 + 7) /
// 8) = -1 and -9 gives -2, while plain C++ division would turn -1 into 0 and count a mouse just
// left of the picture as its first column. A divisor below 1 is taken as 1, so a zero pixel size
// does not divide by zero.
std::int32_t FloorDiv(std::int32_t AValue, std::int32_t ADivisor)
{
    const std::int32_t d = std::max(ADivisor, 1);
    return AValue >= 0 ? AValue / d : -((-AValue + d - 1) / d);
}

// In Qt's names FDiag is the diagonal from top left to bottom right and BDiag the other one. The
// plain cross falls under the default.
Qt::CursorShape CursorShapeOf(TTextToolCursor ACursor)
{
    switch (ACursor) {
    case TTextToolCursor::ttcIBeam: return Qt::IBeamCursor;
    case TTextToolCursor::ttcSizeAll: return Qt::SizeAllCursor;
    case TTextToolCursor::ttcSizeWE: return Qt::SizeHorCursor;
    case TTextToolCursor::ttcSizeNS: return Qt::SizeVerCursor;
    case TTextToolCursor::ttcSizeNWSE: return Qt::SizeFDiagCursor;
    case TTextToolCursor::ttcSizeNESW: return Qt::SizeBDiagCursor;
    default: return Qt::CrossCursor;
    }
}

// Opens the dialog in the current folder, or with an empty folder name if that cannot be read.
// Loading passes an empty preview source; saving passes one that describes the file about to be
// written.
bool ChooseProfileFile(const TOrvFileDialogRunner& ARunner, TOrvFileDialogMode AMode, const std::string& ATitleKey,
                       const std::string& AContext, const std::string& ASuggestedName,
                       TOrvPendingFilePreviewSourceRef ASource, std::string& AFileName)
{
    std::error_code error;
    return RunSelectOrvFile(ARunner,
                            BuildSelectOrvFileRequest(AMode, TOrvFileFormatId::offTextProfile, ATitleKey, AContext,
                                                      std::filesystem::current_path(error).string(), ASuggestedName,
                                                      std::string(), std::move(ASource)),
                            AFileName);
}

} // namespace main_form_text_tool_cpp

using namespace main_form_text_tool_cpp;

// The static cast holds because the CreateWindow callback below makes a TTextToolWindow. A change
// of the class made there has to be matched here.
TTextToolWindow* TMainForm::TextToolWindow() const
{
    return FTextToolCoordinator ? static_cast<TTextToolWindow*>(FTextToolCoordinator->Window()) : nullptr;
}

QWidget* TMainForm::TextToolInput() const { return FTextToolInput; }

// Builds the text tool in a fixed order: the font backend, the port, the coordinator, then the
// hidden input and the caret timer that call back into it. The coordinator receives plain pointers
// to the session, palette, canvas and backend, so these must exist before this call and stay alive
// as long as it does.
void TMainForm::CreateTextToolCoordinator()
{
    FTextFontBackend = std::make_unique<TQtTextFontBackend>();
    TTextToolUiPort port;
    // The screen layout's cells live in the project's screen, which only a project step restores.
    port.PushUndo = [this] {
        if (FWorkspaceState->IsScreenLayout()) FUndoCoordinator->PushProjectUndo(QueryUndoDescription());
        else FUndoCoordinator->PushUndo();
    };
    port.PushProjectUndo = [this](const std::string& ADescription) { FUndoCoordinator->PushProjectUndo(ADescription); };
    port.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    // The changed rectangle is not used here: the views are repainted whole, after the layout and
    // the preview have taken over the new characters.
    port.CommitCharacterChanges = [this](const TRect&) {
        // The screen layout shows the screen's own cells: they take the written document.
        SyncActiveScreenLayoutFromDocument();
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->RefreshFromImage();
        InvalidateViews();
        UpdateStatus();
    };
    // Pixels were written, so in character mode the document is brought up to date from them
    // before the preview is refreshed. Unlike the character case, only the touched rectangle is
    // repainted.
    port.CommitRasterChanges = [this](const TRect& ARect) {
        if (CharacterMode()) SyncCharacterDocument(false);
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->RefreshFromImage();
        FRenderCoordinator->InvalidateImageRect(ARect);
        UpdateStatus();
    };
    // The rectangle can narrow the repaint only in the graphics workspace; elsewhere the whole
    // paint box is redrawn.
    port.InvalidatePreviewRect = [this](const TRect& ARect) {
        if (FWorkspaceState->IsGraphics()) FRenderCoordinator->InvalidateToolPreviewRect(ARect);
        else if (FUiControls.PaintBox != nullptr) FUiControls.PaintBox->update();
    };
    port.UpdateStatus = [this] { UpdateStatus(); };
    port.RefreshScreenList = [this] { RefreshScreenList(); };
    port.RefreshCharacterPreview = [this] {
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->RefreshFromImage();
    };
    port.SaveSettings = [this] { SaveSettings(); };
    // Hands out a clone, so the caller keeps its region even if the canvas selection changes
    // later. On false ARegion is left as it was.
    port.QuerySelection = [this](TSelectionRegion& ARegion) {
        if (!FWorkspaceState->IsGraphics() || !FMainCanvas->GetHasSelection()) return false;
        ARegion = FMainCanvas->SelectionRegion().Clone();
        return true;
    };
    port.RasterPlacementAllowed = [this] { return FWorkspaceState->IsGraphics(); };
    port.CloseTool = [this] { CloseTextTool(); };
    // Runs on demand after construction, since it reaches through FTextToolCoordinator, which is
    // assigned only further down. The coordinator's constructor must therefore not ask for the
    // window.
    port.CreateWindow = [this](const TTextToolWindowEvents& AEvents) -> std::unique_ptr<ITextToolWindow> {
        TTextToolWindowServices services;
        services.ChooseProfileLoadFile = [this](std::string& AFileName) {
            const bool chosen = ChooseProfileFile(FFileDialogRunner, TOrvFileDialogMode::ofdmOpen,
                                                  "text_tool.profile.load.title", "text_profile.open", {}, {}, AFileName);
            ArmWorkspaceMouseGuard();
            return chosen;
        };
        services.ChooseProfileSaveFile = [this](const TTextToolProfileSaveRequest& ARequest, std::string& AFileName) {
            // The preview is shared with the dialog request and built before the file exists, from
            // the request's metadata lines and a length-limited copy of its text.
            auto preview = std::make_shared<TStructuredPendingFilePreviewSource>(
                TOrvFileFormatId::offTextProfile, ARequest.MetadataLines, LimitPendingPreviewText(ARequest.FileText),
                std::string());
            const bool chosen =
                ChooseProfileFile(FFileDialogRunner, TOrvFileDialogMode::ofdmSave, "text_tool.profile.save.title",
                                  "text_profile.save", ARequest.SuggestedFileName, preview, AFileName);
            ArmWorkspaceMouseGuard();
            return chosen;
        };
        // The window works on the coordinator's own placement session through a pointer, so both
        // show the same placement and the window depends on the coordinator staying alive.
        auto window = std::make_unique<TTextToolWindow>(this, &FTextToolCoordinator->PlacementSession(), services);
        window->SetEvents(AEvents);
        // The unique_ptr goes to the caller on return, so the registration keeps this plain
        // pointer instead. The window has to be unregistered before it is destroyed, or the show
        // and hide callbacks would use a dead object.
        TTextToolWindow* w = window.get();
        // It shows beside the canvas, which keeps the typing.
        w->Form()->setAttribute(Qt::WA_ShowWithoutActivating);
        FWindowCoordinator->RegisterWindow(
            TextToolWindowId, w->Form(), [w](QWidget*) { w->ShowNear(); }, [w] { w->Hide(); }, true);
        return window;
    };
    port.UnregisterWindow = [this] { FWindowCoordinator->UnregisterWindow(TextToolWindowId); };
    port.ShowWindowNear = [this] {
        return FWindowCoordinator->ShowWindowNear(TextToolWindowId, this, DesktopWorkArea(this));
    };
    port.HideWindow = [this] { return FWindowCoordinator->HideWindow(TextToolWindowId, false); };
    port.WindowClosed = [this] { FWindowCoordinator->WindowClosed(TextToolWindowId); };
    // The pixel workspace shows the picture with its overscan margins; the screen layout the
    // picture's cells.
    port.PreviewDisplayRect = [this] {
        // The rectangle is in picture coordinates, with the picture's corner at 0,0 and the
        // margins at negative values. With an offset of 16,8 and a screen of 352 by 240 it runs
        // from -16,-8 to 336,232. Outside the graphics workspace it is empty.
        if (!FWorkspaceState->IsGraphics()) return TRect{};
        const TPoint offset = FViewportCoordinator->PlayfieldOffset();
        return TRect{-offset.X, -offset.Y, FViewportCoordinator->ScreenPixelWidth() - offset.X,
                     FViewportCoordinator->ScreenPixelHeight() - offset.Y};
    };
    // The check happens at each call, so the DLI coordinator may be created later than this port.
    // Without one, every line gets the session's registers.
    port.EffectiveColorRegistersForLine = [this](int ALine) {
        return FDliCoordinator ? FDliCoordinator->EffectiveColorRegistersForLine(ALine) : FSession->ColorRegisters();
    };
    port.QueryCaretFlashTime = [] { return SystemCaretFlashTime(); };

    FTextToolCoordinator = std::make_unique<TTextToolFeatureCoordinator>(FSession.get(), FPalette.get(),
                                                                         FMainCanvas.get(), FTextFontBackend.get(), port);
    FTextToolCoordinator->AttachDrawingPattern(FBrushDefinition.get(), FDrawingPatternState.get());
    // The input and timer events hold this plain pointer, not the member. If the coordinator were
    // ever replaced, they would have to be made anew as well.
    TTextToolFeatureCoordinator* coordinator = FTextToolCoordinator.get();
    TTextToolCanvasInputEvents events;
    events.OnChange = [coordinator] { coordinator->TextInputChange(); };
    events.OnKeyDown = [coordinator](TTextInputKey AKey, TShiftState AShift) {
        return coordinator->TextInputKeyDown(AKey, AShift);
    };
    events.OnKeyUp = [coordinator] { coordinator->TextInputKeyUp(); };
    events.OnEnter = [coordinator] { coordinator->TextInputEnter(); };
    events.OnExit = [coordinator] { coordinator->TextInputExit(); };
    // The input is a widget created with the form as its parent; the object passed to
    // AttachTextInput is only an adapter around it.
    FTextToolInput = new TTextToolCanvasInputMemo(this, events);
    FTextToolCoordinator->AttachTextInput(std::make_unique<TQtTextToolTextInput>(FTextToolInput));
    FTextToolCoordinator->AttachCaretTimer(
        std::make_unique<TQtTextToolCaretTimer>([coordinator] { coordinator->CaretTimerTick(); }));
}

// The callbacks look for the coordinator at every call, so the port can be filled before the text
// tool exists. Until then the texts are empty and a colour change does nothing.
void TMainForm::ConnectTextTool(TMainPresentationPort& APort)
{
    APort.QueryTextToolQuickInfo = [this] {
        return FTextToolCoordinator ? FTextToolCoordinator->QuickInfoText() : std::string();
    };
    APort.QueryTextToolStatus = [this] {
        return FTextToolCoordinator ? FTextToolCoordinator->StatusText() : std::string();
    };
    APort.TextToolColorChanged = [this] {
        if (FTextToolCoordinator) FTextToolCoordinator->SyncActiveColor();
    };
}

void TMainForm::ConnectTextTool(TMainRenderPort& APort)
{
    APort.DrawTextToolPreview = [this](TCanvas& ACanvas, std::int32_t APixelWidth, std::int32_t APixelHeight,
                                       TColor AColor) {
        // The canvas here starts at the picture's corner, so the offsets are zero; the layout's
        // preview has to add its header height.
        if (FTextToolCoordinator && FTextToolCurrent)
            FTextToolCoordinator->DrawPreview(ACanvas, APixelWidth, APixelHeight, 0, 0, AColor);
    };
    // The screen layout paints the text from inside its own paint; it needs that paint's canvas.
    const std::function<void(TCanvas&)> drawMap = APort.DrawMapWorkspace;
    // The wrapper below goes around whatever callback is already set, so this must run after the
    // port has received its DrawMapWorkspace. With none set there is nothing to wrap.
    if (!drawMap) return;
    // Holds a copy of the earlier callback; going through the port's field again would make the
    // wrapper call itself. The canvas pointer is valid only while that paint runs, so it is
    // cleared on a normal return and on an exception alike, and DrawTextPreview cannot draw on a
    // canvas that is gone.
    APort.DrawMapWorkspace = [this, drawMap](TCanvas& ACanvas) {
        FTextToolGridCanvas = &ACanvas;
        try {
            drawMap(ACanvas);
        } catch (...) {
            FTextToolGridCanvas = nullptr;
            throw;
        }
        FTextToolGridCanvas = nullptr;
    };
}

// Without a coordinator nothing is loaded and no lines are added, so the settings then carry no
// text tool entries from here.
void TMainForm::ConnectTextTool(TMainSettingsPort& APort)
{
    APort.TextToolLoadSettings = [this](const std::filesystem::path& AFileName) {
        if (FTextToolCoordinator) FTextToolCoordinator->LoadSettings(AFileName);
    };
    APort.TextToolAppendSettings = [this](TSettingLines& ALines) {
        if (FTextToolCoordinator) FTextToolCoordinator->AppendSettings(ALines);
    };
}

void TMainForm::ConnectTextTool(TMainWorkspaceTransitionPort& APort)
{
    APort.PrepareContextChange = [this] { return TextToolContextChangeAllowed(); };
}

void TMainForm::ConnectTextTool(TCharacterGridWorkspaceUiPort& APort)
{
    // The layout's cells start GridHeaderHeight pixels below the paint box's top.
    APort.TextMouseDown = [this](TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y) {
        return TextToolMouseDown(AButton, AShift, {X, Y - GridHeaderHeight});
    };
    APort.TextMouseMove = [this](TShiftState AShift, std::int32_t X, std::int32_t Y) {
        return TextToolMouseMove(AShift, {X, Y - GridHeaderHeight});
    };
    APort.TextMouseUp = [this](TEditorMouseButton AButton) { return TextToolMouseUp(AButton); };
    // Turns a cell into its top left pixel for the current graphics mode: with cells of 4 by 8
    // pixels, cell 3,2 gives pixel 12,16.
    APort.SetTextAnchor = [this](std::int32_t ACellX, std::int32_t ACellY) {
        if (!FTextToolCoordinator || !FTextToolCurrent) return;
        const TAtariGraphicsMode mode = FSession->GraphicsMode();
        FTextToolCoordinator->SetAnchorAtPixel({ACellX * CharacterCellWidth(mode), ACellY * CharacterCellHeight(mode)});
    };
    APort.CancelText = [this] {
        if (FTextToolCoordinator) FTextToolCoordinator->Cancel();
    };
    // Draws only while the wrapped DrawMapWorkspace is running, because only then is the canvas
    // pointer set. The header height is added here, the reverse of what the mouse callbacks
    // subtract.
    APort.DrawTextPreview = [this] {
        if (!FTextToolCoordinator || !FTextToolCurrent || FTextToolGridCanvas == nullptr) return;
        FTextToolCoordinator->DrawPreview(*FTextToolGridCanvas, FViewportCoordinator->PixelScreenWidth(),
                                          FViewportCoordinator->PixelScreenHeight(), 0, GridHeaderHeight,
                                          FState.SelectionColor);
    };
}

// Decides whether a tool change may go through. It expects QueryDrawTool to give the new tool
// already, while FTextToolCurrent still tells the old state, so it has to run before
// SyncTextToolActivation. On the way into the text tool it notes the previous tool for
// CloseTextTool, which needs FState.LastDrawTool not to be updated yet. On the way out it asks
// about pending text, and false means the change is refused.
bool TMainForm::TextToolAllowsToolChange()
{
    if (!FTextToolCoordinator) return true;
    if (!FTextToolCurrent) {
        if (QueryDrawTool() == TDrawTool::dtText) FToolBeforeText = FState.LastDrawTool;
        return true;
    }
    if (QueryDrawTool() == TDrawTool::dtText) return true;
    if (FTextToolCoordinator->ConfirmContextChange()) return true;
    // Declined: the text tool stays, its text pending, and its button shows it again.
    if (FUiControls.ToolCombo != nullptr) {
        // Without the blocker, setting the row back would signal another tool change in the middle
        // of this one. The row number is the tool's enum value, so the combo's rows have to keep
        // the enum's order.
        const QSignalBlocker blocker(FUiControls.ToolCombo);
        FUiControls.ToolCombo->setCurrentIndex(static_cast<int>(TDrawTool::dtText));
    }
    if (FUiShell->GetButton(TIconButtonId::ibToolText) != nullptr)
        FUiShell->SetButtonDown(TIconButtonId::ibToolText, true, TIconButtonId::ibToolText);
    return false;
}

// Brings the coordinator in line with the selected tool and workspace. FTextToolCurrent remembers
// what was last applied, so a repeated call with nothing changed returns early and neither
// activates nor deactivates twice.
void TMainForm::SyncTextToolActivation()
{
    if (!FTextToolCoordinator) return;
    const bool current = QueryDrawTool() == TDrawTool::dtText;
    const TEditorWorkspaceState workspace = FWorkspaceState->State();
    // In another workspace the text may be placed otherwise: the tool starts again there.
    if (current && FTextToolCurrent && workspace != FTextToolWorkspace) {
        FTextToolCoordinator->Deactivate();
        FTextToolCurrent = false;
    }
    // Stored even when the tool is not in use, so a later activation is compared with the
    // workspace it really began in.
    FTextToolWorkspace = workspace;
    if (current == FTextToolCurrent) return;
    FTextToolCurrent = current;
    if (current) {
        // Passed before every activation, so that developer mode or icon colours changed while the
        // tool was off reach it now.
        FTextToolCoordinator->ConfigureIcons(FState.DeveloperMode, FState.IconColorMode, FState.IconColor);
        FTextToolCoordinator->Activate();
    } else {
        FTextToolCoordinator->Deactivate();
        // Takes back the cursor that TextToolMouseMove put on the paint box, which would otherwise
        // stay for the next tool.
        if (FUiControls.PaintBox != nullptr) FUiControls.PaintBox->unsetCursor();
    }
    InvalidateViews();
}

// Without a coordinator no text can be pending, so the change is allowed. ConfirmContextChange may
// put a question to the user, so one change should call this only once.
bool TMainForm::TextToolContextChangeAllowed()
{
    if (!FTextToolCoordinator || FTextToolCoordinator->ConfirmContextChange()) return true;
    // The button that asked for the change went down with the click.
    UpdateTopModeButtons();
    return false;
}

void TMainForm::CloseTextTool()
{
    if (!FTextToolCurrent) return;
    // If the remembered tool is the text tool itself, going back to it would close nothing, so the
    // point tool is taken instead.
    SelectTool(static_cast<int>(FToolBeforeText == TDrawTool::dtText ? TDrawTool::dtPoint : FToolBeforeText));
    // A tool that this workspace does not offer leaves the text tool in place.
    if (QueryDrawTool() == TDrawTool::dtText) SelectTool(static_cast<int>(TDrawTool::dtPoint));
}

// True means the key is left to the hidden input as typing. With the input focused, a letter with
// or without Shift belongs to it, F5 does not, Ctrl+Left does and Ctrl+S does not. With Ctrl only
// the editing and movement keys listed below are kept; combinations with Alt or Meta are not.
bool TMainForm::TextToolKeyBelongsToInput(const TKeyInput& AKey) const
{
    if (FTextToolInput == nullptr || !FTextToolInput->hasFocus() || AKey.Event == nullptr) return false;
    const Qt::KeyboardModifiers modifiers = AKey.Event->modifiers() & ~Qt::KeypadModifier;
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Function keys stay the window's.
        const int key = AKey.Event->key();
        return !(key >= Qt::Key_F1 && key <= Qt::Key_F35);
    }
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (AKey.Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return true;
    default: return false;
    }
}

// True means the key is the window's even while the input has the focus: F1 to F35, and Alt
// without Ctrl. This is not the opposite of TextToolKeyBelongsToInput: Ctrl+S and Ctrl+Alt with a
// letter give false in both.
bool TMainForm::TextToolKeyIsCommand(const TKeyInput& AKey) const
{
    if (FTextToolInput == nullptr || !FTextToolInput->hasFocus() || AKey.Event == nullptr) return false;
    const Qt::KeyboardModifiers modifiers = AKey.Event->modifiers();
    const int key = AKey.Event->key();
    // Ctrl+Alt stays with the input: on some keyboards it types letters of their own.
    return (key >= Qt::Key_F1 && key <= Qt::Key_F35) ||
           ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier));
}

// Only acts while the input has the focus. The typed text gets the first chance at undo or redo,
// and the argument of TypingHistoryKey is true for redo.
bool TMainForm::TextToolHistoryKey(const TKeyInput& AKey)
{
    if (FTextToolInput == nullptr || !FTextToolInput->hasFocus() || !FTextToolCoordinator) return false;
    const bool undo = FCommandCoordinator->IsActionKey(AKey.Key, AKey.Shift, TShortcutAction::saEditUndo);
    if (!undo && !FCommandCoordinator->IsActionKey(AKey.Key, AKey.Shift, TShortcutAction::saEditRedo)) return false;
    if (FTextToolCoordinator->TypingHistoryKey(!undo)) return true;
    // Nothing typed that the key could take back: it steps through the picture's history, as it
    // does on the canvas.
    return FCommandCoordinator->ExecuteShortcut(TMainShortcutStage::mssEditToolColor, AKey.Key, AKey.Shift,
                                                BuildShortcutContext());
}

// Mouse entry for the graphics workspace; the screen layout comes in through the grid port
// instead. True means the press is used up. The middle button is let through for others to handle.
bool TMainForm::TextToolCanvasMouseDown(TEditorMouseButton AButton, TShiftState AShift, TPoint ARaw)
{
    if (!FTextToolCurrent || !FWorkspaceState->IsGraphics() || AButton == TEditorMouseButton::embMiddle) return false;
    // Raw mouse positions become picture positions first, and an existing handle, path point or
    // text selection is tried before a new anchor is set.
    const TPoint image = FViewportCoordinator->ScreenMouseToImageMouse(ARaw.X, ARaw.Y);
    if (TextToolMouseDown(AButton, AShift, image)) return true;
    TPoint pixel;
    // Snapping applies only to placing the anchor; the handles above got the exact position.
    // FTextToolCurrent turns true in SyncTextToolActivation after its check for a coordinator, so
    // the coordinator is used here without another one.
    if (AButton == TEditorMouseButton::embLeft && ImagePixelAt(SnapImageMouse(image, AShift), pixel))
        FTextToolCoordinator->SetAnchorAtPixel(pixel);
    // Only the left button places the text; a press beside the picture places nothing, and no
    // press goes on to the other tools (the right one would pick a colour).
    return true;
}

bool TMainForm::TextToolCanvasMouseMove(TShiftState AShift, TPoint ARaw)
{
    if (!FTextToolCurrent || !FWorkspaceState->IsGraphics()) return false;
    return TextToolMouseMove(AShift, FViewportCoordinator->ScreenMouseToImageMouse(ARaw.X, ARaw.Y));
}

bool TMainForm::TextToolCanvasMouseUp(TEditorMouseButton AButton)
{
    // A left release counts as handled even when no drag ended, which pairs it with the press that
    // may only have placed the anchor. Another button's release is passed on unless a drag used
    // it.
    if (!FTextToolCurrent || !FWorkspaceState->IsGraphics()) return false;
    return TextToolMouseUp(AButton) || AButton == TEditorMouseButton::embLeft;
}

// Handles and path points first, then the text's own selection.
bool TMainForm::TextToolMouseDown(TEditorMouseButton AButton, TShiftState AShift, TPoint AImageMouse)
{
    if (!FTextToolCoordinator || !FTextToolCurrent) return false;
    // These are the width and height of one picture pixel on the screen. The handles work with the
    // finer mouse position, since they need not sit on a pixel; the text selection works in whole
    // pixels.
    const std::int32_t pw = FViewportCoordinator->PixelScreenWidth();
    const std::int32_t ph = FViewportCoordinator->PixelScreenHeight();
    if (FTextToolCoordinator->HandleTransformMouseDown(AButton, AShift, AImageMouse.X, AImageMouse.Y, pw, ph)) return true;
    // With pixels of 8 by 4, a mouse at -3,10 gives pixel -1,2, which is outside, so the press is
    // not offered to the text selection.
    const TPoint pixel{FloorDiv(AImageMouse.X, pw), FloorDiv(AImageMouse.Y, ph)};
    const bool inside = pixel.X >= 0 && pixel.Y >= 0 && pixel.X < FSession->Image().Width() &&
                        pixel.Y < FSession->Image().Height();
    return inside && FTextToolCoordinator->HandleEditingMouseDown(AButton, AShift, pixel);
}

bool TMainForm::TextToolMouseMove(TShiftState AShift, TPoint AImageMouse)
{
    if (!FTextToolCoordinator || !FTextToolCurrent) return false;
    const std::int32_t pw = FViewportCoordinator->PixelScreenWidth();
    const std::int32_t ph = FViewportCoordinator->PixelScreenHeight();
    // The text selection is asked only when no handle or path point took the move. There is no
    // test for lying inside the picture as there is for a press, so a drag that leaves it still
    // arrives, with negative or too large pixels.
    const bool handled =
        FTextToolCoordinator->HandleTransformMouseMove(AShift, AImageMouse.X, AImageMouse.Y, pw, ph) ||
        FTextToolCoordinator->HandleEditingMouseMove(AShift, {FloorDiv(AImageMouse.X, pw), FloorDiv(AImageMouse.Y, ph)});
    // The cross is the starting value and stays unless TransformCursorAtMouse puts another shape
    // in its place. The cursor is renewed at every move, handled or not.
    TTextToolCursor cursor = TTextToolCursor::ttcCross;
    FTextToolCoordinator->TransformCursorAtMouse(AImageMouse.X, AImageMouse.Y, cursor, pw, ph);
    if (FUiControls.PaintBox != nullptr) FUiControls.PaintBox->setCursor(CursorShapeOf(cursor));
    return handled;
}

bool TMainForm::TextToolMouseUp(TEditorMouseButton AButton)
{
    if (!FTextToolCoordinator || !FTextToolCurrent) return false;
    // Both are called before the results are combined. Joining the calls with || would skip the
    // second whenever the first answers true, and the selection would not hear of the release.
    const bool transform = FTextToolCoordinator->HandleTransformMouseUp(AButton);
    const bool editing = FTextToolCoordinator->HandleEditingMouseUp(AButton);
    return transform || editing;
}

} // namespace orvik

// The character-grid workspace host on the main window: the tile editor, the map editor and the
// screen-layout view get the canvas's mouse, keys and paint through it.
#include "mainwindow/ui/MainForm.h"

#include "canvas/Canvas.h"
#include "canvas/EditorRenderer.h"
#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "model/AtariPalette.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/VisualStyles.h"
#include "workspaces/CharacterGridWorkspaceHost.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QSlider>

namespace orvik {

namespace main_form_grid_host_cpp {

// Joins the character-grid host to the window's paint box, canvas input and render port.
// AttachGridWorkspaceHost builds the host for a tile map feature; only then does
// GridWorkspaceInputHandlers give a filled table, while the render slots look for the host at each
// paint. The host works on the window's shared session and workspaces, and asks for its settings
// through GridWorkspaceOptions, which gathers them anew from controls, view state and theme. Theme
// colours are converted here to the program's own colour type.
TColor ThemeColor(QPalette::ColorRole ARole)
{
    return FromQColor(ThemedColor(ARole));
}

} // namespace main_form_grid_host_cpp

// Returns a snapshot: a later change in the window shows only when the host asks again through
// QueryOptions.
TCharacterGridWorkspaceOptions TMainForm::GridWorkspaceOptions() const
{
    TCharacterGridWorkspaceOptions o;
    o.DrawTool = QueryDrawTool();
    o.PixelWidth = FViewportCoordinator->PixelScreenWidth();
    o.PixelHeight = FViewportCoordinator->PixelScreenHeight();
    // Without the sliders the two spray values keep the defaults of the options type. A missing
    // fill check box, by contrast, sets false.
    if (FUiControls.SprayRadiusTrack != nullptr) o.SprayRadius = FUiControls.SprayRadiusTrack->value();
    if (FUiControls.SprayDensityTrack != nullptr) o.SprayDensity = FUiControls.SprayDensityTrack->value();
    o.FillShape = FUiControls.FillShapeCheck != nullptr && FUiControls.FillShapeCheck->isChecked();
    o.CharacterOccurrenceVisible = FState.CharacterOccurrenceOverlayVisible;
    o.PixelGridVisible = FState.PixelGridVisible;
    o.PixelGridColor = FState.PixelGridColor;
    o.CharacterGridVisible = FState.CharacterCellGridVisible;
    o.CharacterGridColor = FState.CharacterGridColor;
    o.CharacterAttributeVisible = FState.CharacterAttributeOverlayVisible;
    o.SelectionColor = FState.SelectionColor;
    o.CursorColor = FState.KeyboardCursorColor;
    o.MaskOverlayColor = FState.MaskOverlayColor;
    o.ScreenLayout = FWorkspaceState->IsScreenLayout();
    o.DliOverlayVisible = FDliWorkspace->OverlayVisible();
    // Both must hold: the view switched on in the window and PMG enabled in the document. With the
    // view on and the document's PMG off, the result is false.
    o.PmgViewVisible = FState.PmgViewVisible && FSession->PmgDocument().Enabled();
    o.PmgSoloActiveObjectOnly = FPmgWorkspace->SoloMode();
    // Starts from the base colour registers and passes them through the PMG document, so the
    // overlay's colours follow both.
    o.PmgColorRegisters = PmgPictureColorRegisters(QueryBaseColorRegisters(), FSession->PmgDocument());
    o.PmgRegisters = PmgPictureRegisters(FSession->PmgDocument());
    o.ScreenGeometry = FSession->ScreenGeometry();
    o.PlayfieldOffset = FViewportCoordinator->PlayfieldOffset();
    // A guide dragged on a ruler is drawn where it would drop.
    if (FCanvasGuideCoordinator && FCanvasGuideCoordinator->Controller().Dragging()) {
        // Set only during a drag; otherwise these three fields keep their defaults and the guides
        // are not previewed.
        o.GuidePreviewActive = true;
        o.GuidePreviewId = FCanvasGuideCoordinator->Controller().DragGuideId();
        o.GuidePreviewPosition = FCanvasGuideCoordinator->Controller().PreviewPosition();
    }
    // Read from the theme at every query, so a changed palette reaches the grid without rebuilding
    // the host.
    o.WindowColor = main_form_grid_host_cpp::ThemeColor(QPalette::Base);
    o.FaceColor = main_form_grid_host_cpp::ThemeColor(QPalette::Button);
    return o;
}

// Call again to change the feature, or with null to detach. Input tables fetched earlier hold a
// plain pointer to the old host, so they must be fetched anew after each call.
void TMainForm::AttachGridWorkspaceHost(TTileMapFeatureCoordinator* AFeature)
{
    // The old host goes first, so a null feature leaves the window with none.
    FGridWorkspace.reset();
    if (AFeature == nullptr) return;
    TCharacterGridPaintBoxPort box;
    box.ClientRect = [this] {
        TRetroPaintBox* paintBox = FUiControls.PaintBox;
        // Local coordinates starting at 0,0; without a paint box the rectangle is empty.
        return paintBox != nullptr ? TRect{0, 0, paintBox->width(), paintBox->height()} : TRect{};
    };
    box.Invalidate = [this] {
        // Only queues a repaint. Qt merges several calls into one paint, which Update can bring
        // forward.
        if (FUiControls.PaintBox != nullptr) FUiControls.PaintBox->update();
    };
    box.InvalidateRect = [this](const TRect& ARect) {
        if (FUiControls.PaintBox != nullptr)
            FUiControls.PaintBox->update(QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()));
    };
    // Paints what was invalidated now, not when the event loop comes round: the window's posted
    // update request carries every dirty region, so only those are painted.
    box.Update = [this] {
        // Sends only update requests, and only for this window, so queued input and timers don't
        // run in the middle of a gesture. A hidden box has nothing to paint and is skipped.
        if (FUiControls.PaintBox != nullptr && FUiControls.PaintBox->isVisible())
            QCoreApplication::sendPostedEvents(FUiControls.PaintBox->window(), QEvent::UpdateRequest);
    };
    // Qt already keeps the mouse on a pressed widget; the explicit grab holds it for the whole
    // text gesture. The canvas's mouse-up drops a grab the gesture left when no button is held.
    box.SetCapture = [this] {
        if (FUiControls.PaintBox != nullptr) FUiControls.PaintBox->grabMouse();
    };
    box.ReleaseCapture = [this] {
        // Released only if the paint box is the current grabber, so a grab held by another widget
        // stays.
        if (FUiControls.PaintBox != nullptr && QWidget::mouseGrabber() == FUiControls.PaintBox)
            FUiControls.PaintBox->releaseMouse();
    };
    TCharacterGridWorkspaceUiPort ui;
    ui.QueryOptions = [this] { return GridWorkspaceOptions(); };
    ui.QueryCharacterRange = [this] { return FStampWorkspace->CharacterRange(); };
    ui.BeginPan = [this](std::int32_t X, std::int32_t Y) { FViewportCoordinator->BeginViewPan(X, Y); };
    // A view pan follows the pointer on the screen: the paint box moves under it.
    ui.UpdatePan = [this](std::int32_t, std::int32_t) {
        // Example: the pointer rests at screen x 500 while the pan moves the box 10 pixels right.
        // Its x within the box drops by 10, which would look like movement; the screen value stays
        // 500. The host's own coordinates are ignored for that reason.
        const QPoint screen = QCursor::pos();
        FViewportCoordinator->UpdateViewPan(screen.x(), screen.y());
    };
    ui.EndPan = [this] { FViewportCoordinator->EndViewPan(); };
    ui.SelectCharacter = [this](int ASet, int ACharacter, bool AAttribute, bool AUpdatePreview) {
        SelectCharacter(ASet, ACharacter, AAttribute, AUpdatePreview);
    };
    ui.SelectTool = [this](int AToolIndex) { SelectTool(AToolIndex); };
    ui.SyncScreenLayoutPreview = [this] {
        // Outside the screen layout there is nothing to carry over, and the call does nothing.
        if (FWorkspaceState->IsScreenLayout()) SyncActiveScreenLayoutToDocument();
    };
    ui.UpdateStatus = [this] { UpdateStatus(); };
    ui.UpdateSelection = [this] { UpdateSelectionButtonState(); };
    ui.EnsureCursorVisible = [this] { FViewportCoordinator->EnsureTileCursorVisible(); };
    ui.InvalidateCanvasAndThumbnail = [this] { InvalidateViews(); };
    ui.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    // Adds the text tool's slots, so it must run before the host is built from the port.
    ConnectTextTool(ui);
    // The feature is dereferenced here, which the early return for null makes possible. The window
    // keeps ownership of the session, workspaces, canvas and palette, and they must outlive the
    // host.
    FGridWorkspace = std::make_unique<TCharacterGridWorkspaceHost>(
        FSession.get(), FStampWorkspace.get(), FTileWorkspace.get(), FMapWorkspace.get(), FMainCanvas.get(),
        FPalette.get(), CharacterGridFeaturePortOf(*AFeature), box, ui);
}

// With no host attached the table is empty, so it has to be fetched after AttachGridWorkspaceHost.
TMainCanvasWorkspaceInputHandlers TMainForm::GridWorkspaceInputHandlers()
{
    TMainCanvasWorkspaceInputHandlers h;
    if (!FGridWorkspace) return h;
    // The handlers capture this pointer rather than the window, so they stay bound to this one
    // host and are valid only as long as it lives.
    TCharacterGridWorkspaceHost* host = FGridWorkspace.get();
    h.TileMouseDown = [host](TEditorMouseButton B, TShiftState S, std::int32_t X, std::int32_t Y) {
        host->TileMouseDown(B, S, X, Y);
    };
    h.TileMouseMove = [host](TShiftState S, std::int32_t X, std::int32_t Y) { host->TileMouseMove(S, X, Y); };
    h.TileMouseUp = [host](TEditorMouseButton B, TShiftState S, std::int32_t X, std::int32_t Y) {
        host->TileMouseUp(B, S, X, Y);
    };
    h.MapMouseDown = [host](TEditorMouseButton B, TShiftState S, std::int32_t X, std::int32_t Y) {
        host->MapMouseDown(B, S, X, Y);
    };
    h.MapMouseMove = [host](TShiftState S, std::int32_t X, std::int32_t Y) { host->MapMouseMove(S, X, Y); };
    h.MapMouseUp = [host](TEditorMouseButton B, TShiftState S, std::int32_t X, std::int32_t Y) {
        host->MapMouseUp(B, S, X, Y);
    };
    // Key handlers return the host's answer to the canvas, unlike the mouse handlers, which report
    // nothing.
    h.TileKeyAction = [host](const TEditorKeyAction& A) { return host->TileKeyAction(A); };
    h.MapKeyAction = [host](const TEditorKeyAction& A) { return host->MapKeyAction(A); };
    return h;
}

// Unlike the input handlers, these look up FGridWorkspace at each paint. They may be assigned
// before a host exists and go on working when it is replaced; with none attached they draw
// nothing.
void TMainForm::AssignGridHostRenderSlots(TMainRenderPort& APort)
{
    APort.DrawTileWorkspace = [this](TCanvas& ACanvas) {
        if (!FGridWorkspace || FUiControls.PaintBox == nullptr) return;
        // The tile editor is given the whole paint box as its area, measured at this paint, so a
        // resize needs no extra step. The map drawing takes only the canvas.
        FGridWorkspace->DrawTileWorkspace(ACanvas, {0, 0, FUiControls.PaintBox->width(), FUiControls.PaintBox->height()});
    };
    APort.DrawMapWorkspace = [this](TCanvas& ACanvas) {
        if (FGridWorkspace) FGridWorkspace->DrawMapWorkspace(ACanvas);
    };
}

} // namespace orvik

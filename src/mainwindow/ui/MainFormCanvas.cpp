// The main window's canvas: its controller, the graphics workspace host and the render, viewport
// and presentation coordinators, the routing of mouse, wheel and keys to them, the mouse guard and
// the workspace edit commands.
#include "mainwindow/ui/MainForm.h"

#include "canvas/Canvas.h"
#include "canvas/EditorMouseController.h"
#include "canvas/EditorViewport.h"
#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "canvas/ui/CanvasScrollView.h"
#include "canvas/ui/PaletteSlotControls.h"
#include "characters/CharacterPreviewCoordinator.h"
#include "characters/CharacterPreviewGrid.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "characters/CharacterSelectionRange.h"
#include "model/CharacterGraphics.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainExchangeCommands.h"
#include "mainwindow/coordinators/MainIconCommands.h"
#include "mainwindow/coordinators/ui/CanvasSizeDialog.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/ui/NewImageDialog.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "model/DrawingToolPatterns.h"
#include "model/PixelImage.h"
#include "model/TileGraphics.h"
#include "model/EditorCommandRunner.h"
#include "model/WorkspaceCommandController.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/QtCanvasSurface.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/VirtualKeys.h"
#include "platform/qt/WidgetDevicePixels.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/VisualStyles.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/PmgFeatureCoordinator.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "texttool/TextToolFeatureCoordinator.h"
#include "workspaces/CharacterGridWorkspaceHost.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapCellCommands.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvik {

namespace main_form_canvas_cpp {

// Buttons other than right and middle, a mouse's side buttons included, count as left here. Code
// that needs a real left press therefore tests the Qt button itself, as CanvasDblClick does.
TEditorMouseButton ButtonOf(Qt::MouseButton AButton)
{
    switch (AButton) {
    case Qt::RightButton: return TEditorMouseButton::embRight;
    case Qt::MiddleButton: return TEditorMouseButton::embMiddle;
    default: return TEditorMouseButton::embLeft;
    }
}

// The second press of a double click comes as the double click event alone, and carries ssDouble.
TShiftState ShiftOf(const QMouseEvent& AEvent)
{
    // Qt leaves the button just released out of buttons(), so button() is added back: the release
    // of the left button still carries the left button in its shift state. On a plain move
    // button() is NoButton and adds nothing.
    TShiftState shift = ShiftStateFromQt(AEvent.modifiers(), AEvent.buttons() | AEvent.button());
    if (AEvent.type() == QEvent::MouseButtonDblClick) shift.Include(TShiftStateItem::ssDouble);
    return shift;
}

// The cast cuts towards zero, so 12.9 becomes 12 and -0.5 becomes 0. The canvas code uses it for
// positions on the whole screen; a point inside the canvas comes from CanvasPointOf.
TPoint PointOf(const QPointF& APoint)
{
    return {static_cast<std::int32_t>(APoint.x()), static_cast<std::int32_t>(APoint.y())};
}

// The canvas point under the pointer, as the canvas is painted on a scaled screen.
TPoint CanvasPointOf(const QWidget* ACanvas, const QMouseEvent& AEvent)
{
    // Without a canvas the event's own position is taken, rounded to the nearest whole point.
    const QPoint at = ACanvas != nullptr ? PointUnderPointer(*ACanvas, AEvent) : AEvent.position().toPoint();
    return {at.x(), at.y()};
}

// The text tool places pixels only: with the mask edited or players on the canvas it reads as the
// point tool and takes no press.
bool TextToolTakesCanvas(const TMainForm& AForm)
{
    return AForm.QueryDrawTool() == TDrawTool::dtText && !AForm.QueryEditMode();
}

// An image of the size to paint into. A small one (every pointer move's) lies in memory kept
// from the last paint of any box: a fresh image would cost its allocation and first touch each time.
QImage PaintBuffer(QSize ASize)
{
    // One buffer serves all small paints, and the image returned merely borrows its memory. A
    // second small call draws over the first one's pixels, so a caller must finish with its image
    // before another is asked for, and both must run on the same thread. PaintThroughCanvas keeps
    // to this by putting its image on the box before it returns.
    static std::vector<std::uint32_t> kept;
    constexpr std::size_t KeptPixels = 512 * 512;
    // The size is counted in pixels, not by side: 600 by 400 is 240000 and fits the 262144 kept,
    // while 600 by 500 is 300000 and gets an image of its own. The casts come before the
    // multiplication so that it is done in size_t.
    const std::size_t pixels = static_cast<std::size_t>(ASize.width()) * static_cast<std::size_t>(ASize.height());
    if (pixels > KeptPixels) return QImage(ASize, QImage::Format_RGB32);
    // The buffer grows once to its full size and is not resized again, so the address handed to an
    // image stays valid. At four bytes a pixel it takes one megabyte.
    if (kept.size() < KeptPixels) kept.resize(KeptPixels);
    // The row length is given as width times four because the same memory serves images of
    // different widths, packed without gaps. The pixels still hold the last paint, so the caller
    // has to fill the image before drawing.
    return QImage(reinterpret_cast<uchar*>(kept.data()), ASize.width(), ASize.height(), ASize.width() * 4,
                  QImage::Format_RGB32);
}

// Paints the area that needs it into an image through the project's canvas, then onto the box.
template <typename TPaint>
void PaintThroughCanvas(TRetroPaintBox* ABox, TPaint&& APaint)
{
    QPainter* painter = ABox->Canvas();
    if (painter == nullptr) return;
    // Only what is exposed: a zoomed canvas can be far larger than the window. An empty clip (a
    // change beside the visible part) exposes nothing; no clip at all exposes the whole box.
    QRect area = painter->hasClipping() ? painter->clipBoundingRect().toAlignedRect() : ABox->rect();
    // The visible region is reduced to its bounding rectangle, which may take in covered parts but
    // keeps the buffer near the size of what can be seen. A canvas of 4000 by 3000 in a view of
    // 800 by 600 needs at most 480000 pixels here in place of 12 million.
    area &= ABox->visibleRegion().boundingRect();
    if (area.isEmpty()) return;
    QImage buffer = PaintBuffer(area.size());
    // What a painter leaves untouched shows the face colour, as an empty strip should.
    buffer.fill(ThemedColor(QPalette::Button));
    {
        // The inner block destroys the canvas and then the surface before the buffer is read
        // below, so nothing is still drawing into the image when it goes to the box.
        TQtCanvasSurface surface(buffer, ABox->font());
        TCanvas canvas(surface);
        // Painters work in the box's own coordinates while the buffer begins at the exposed area.
        // With the area at 300, 200 the origin becomes -300, -200, and the box point 310, 205
        // lands at 10, 5 of the buffer.
        canvas.SetOrigin({-area.x(), -area.y()});
        // The clip is given in box coordinates, since the origin is already moved. Its right and
        // bottom edges are the first points outside, which is why width and height are added to
        // the corner: QRect::right() would be one less and lose a column.
        canvas.IntersectClipRect({area.x(), area.y(), area.x() + area.width(), area.y() + area.height()});
        // The painter gets the rectangle of the whole box, not of the exposed part, so what it
        // lays out by the box's size stays in place when a small piece is repainted. The clip does
        // the cutting.
        APaint(canvas, TRect{0, 0, ABox->width(), ABox->height()});
    }
    DrawPointPicture(*painter, *ABox, area.topLeft(), buffer);
}

} // namespace main_form_canvas_cpp

using namespace main_form_canvas_cpp;

// The canvas scrolls beneath the strips and the margins around them: there it shows what lies
// under it, and its own painting is clipped to its frame. False when nothing of the frame is left.
bool TMainForm::ClipCanvasToFrame(TRetroPaintBox* ABox) const
{
    QPainter* painter = ABox->Canvas();
    TRect frame;
    if (painter == nullptr || FUiControls.ScrollBox == nullptr || !FViewportCoordinator->CanvasFrame(frame))
        return true;
    // The frame is measured in the scroll box's client area, while painting happens in the
    // coordinates of the box that scrolls inside it. With the canvas scrolled 100 points to the
    // left, a frame edge at 40 is point 140 of the box. QWidget::mapFrom needs the viewport to be
    // an ancestor of the box.
    const QPoint topLeft = ABox->mapFrom(FUiControls.ScrollBox->viewport(), QPoint(frame.Left, frame.Top));
    const QRect inside = QRect(topLeft, QSize(frame.Width(), frame.Height())) & ABox->rect();
    const QRegion outside = QRegion(ABox->rect()).subtracted(inside);
    if (!outside.isEmpty()) {
        // The saved state brings back the clip that came with the paint event. Without the
        // restore, the clip to the inside set further down would be intersected with the outside
        // and leave nothing to paint.
        painter->save();
        painter->setClipRegion(outside, Qt::IntersectClip);
        // The margin is filled with the parent's window colour, as if the canvas ended at the
        // frame. A box without a parent uses its own palette.
        const QWidget* under = ABox->parentWidget() != nullptr ? ABox->parentWidget() : ABox;
        painter->fillRect(ABox->rect(), under->palette().color(QPalette::Window));
        painter->restore();
    }
    // The caller then leaves the canvas undrawn. The part outside is filled by now, so the box
    // still shows its background.
    if (inside.isEmpty()) return false;
    // Intersecting keeps the exposed area of the paint event. PaintThroughCanvas reads this clip
    // from the same painter to size its buffer, so the order of the two calls matters.
    painter->setClipRect(inside, Qt::IntersectClip);
    return true;
}

// The switch names the strips without a default, and a value outside them gives null. The pointers
// themselves may be null as well, so the callers that place, repaint or map a strip test the
// result before using it.
TRetroPaintBox* TMainForm::StripControl(TMainCanvasStrip AStrip) const
{
    switch (AStrip) {
    case TMainCanvasStrip::mcsScreenInfo: return FUiControls.ScreenInfoPaintBox;
    case TMainCanvasStrip::mcsCharacterRows: return FUiControls.CharacterRowsPaintBox;
    case TMainCanvasStrip::mcsDliTiming: return FUiControls.DliTimingPaintBox;
    case TMainCanvasStrip::mcsGuideCorner: return FUiControls.GuideCornerPaintBox;
    case TMainCanvasStrip::mcsHorizontalRuler: return FUiControls.HorizontalGuideRulerPaintBox;
    case TMainCanvasStrip::mcsVerticalRuler: return FUiControls.VerticalGuideRulerPaintBox;
    }
    return nullptr;
}

// Runs before CreateCanvasCoordinators, which hands the canvas controller to the coordinators as a
// plain pointer. The form owns the controller, and the timer is a child of the form, so Qt deletes
// it with the window.
void TMainForm::CreateCanvasObjects()
{
    FMainCanvas = std::make_unique<TMainCanvasController>();
    FWorkspaceMouseGuardTimer = new QTimer(this);
    // A single shot ends the mouse guard by itself when no release comes, for instance when a
    // dialog was closed by a key. Without it the next real click's release would be swallowed.
    FWorkspaceMouseGuardTimer->setSingleShot(true);
    FWorkspaceMouseGuardTimer->setInterval(250);
    GuardedConnect(FWorkspaceMouseGuardTimer, &QTimer::timeout, this, [this] { WorkspaceMouseGuardTimerTick(); });
}

// Builds presentation, viewport, graphics host and renderer in this order and ties them together
// at the end. The session, palette and workspaces go in as plain pointers, so they must exist by
// now and outlive the coordinators. The callbacks look up the form's members when they are called,
// which lets them name coordinators made later.
void TMainForm::CreateCanvasCoordinators()
{
    // Presentation: status line, colour slots, PMG object buttons.
    TMainPresentationPort presentation;
    presentation.QueryDrawTool = [this] { return QueryDrawTool(); };
    presentation.QueryPatternToolsAvailable = [this] { return QueryPatternToolsAvailable(); };
    presentation.QueryBaseColorRegisters = [this] { return QueryBaseColorRegisters(); };
    // The undo coordinator is looked up at the call and used without a test, so it has to exist
    // before the first change that takes an undo step.
    presentation.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    presentation.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    // The preview's chosen set and character are the stamp's, so the status line reads them first.
    presentation.SyncSelectedCharacter = [this] {
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->SyncSelectedCharacter();
    };
    TMainPresentationUiPort ui;
    ui.SetStatusLine = [this](const TStatusLineParts& ALine) { SetStatusLine(ALine); };
    ui.StatusItems = [this] { return FUiShell->StatusItems(); };
    ui.SetTextToolQuickInfo = [this](const std::string& AText) { FUiShell->SetTextToolQuickInfo(AText); };
    ui.UpdateBrushQuickControls = [this](TDrawTool ATool, bool AGraphics, std::int32_t ABase, bool APattern) {
        FUiShell->UpdateBrushQuickControls(ATool, AGraphics, ABase, FUiControls.SlotPanels, FUiControls.PaletteLabel,
                                           APattern);
    };
    ui.UpdatePmgQuickControls = [this](std::int32_t AActive, const std::array<TColor, 8>& AColors, bool ASolo,
                                       bool AEnabled) { FUiShell->UpdatePmgQuickControls(AActive, AColors, ASolo, AEnabled); };
    // The panels are placed first and the bottom bar is laid out afterwards, so the bar works with
    // their new places.
    ui.PlaceSlotPanels = [this](const TPaletteSlotPlacements& APlacements) {
        LayoutPaletteSlots(FUiControls.SlotPanels, APlacements);
        FUiShell->LayOutBottomBar();
    };
    ui.InvalidateSlotPanels = [this] { InvalidatePaletteSlots(FUiControls.SlotPanels); };
    ui.ToolComboText = [this] {
        return FUiControls.ToolCombo != nullptr ? FUiControls.ToolCombo->currentText().toStdString() : std::string();
    };
    ui.PickSlotColor = [this](int, std::uint8_t ACode) { return PickAtariColor(this, *FPalette, ACode); };
    ui.PmgCanvasEditActive = [this] { return DrawToolContext().PmgCanvasEditing; };
    AssignThumbnailPresentationSlots(ui);
    AssignTileMapPresentationSlots(ui);
    ui.ActiveWorldMap = [this]() -> const TWorldMap* { return FScreenFeature ? FScreenFeature->ActiveWorldMap() : nullptr; };
    ConnectCharacters(ui);
    ConnectDli(ui);
    ConnectPmg(ui);
    ConnectTextTool(presentation);
    FPresentationCoordinator = std::make_unique<TMainPresentationCoordinator>(
        FSession.get(), FPalette.get(), FWorkspaceState.get(), FMainCanvas.get(), FWorldMapWorkspace.get(),
        FTileWorkspace.get(), FMapWorkspace.get(), FPmgWorkspace.get(), FStampWorkspace.get(), &FState.TileGridVisible,
        presentation, ui);

    // Viewport: zoom, scrolling, strips and canvas size.
    TMainViewportUiPort viewport;
    AssignWorldMapViewportSlots(viewport);
    AssignTileMapViewportSlots(viewport);
    viewport.UpdateStatus = [this] { UpdateStatus(); };
    viewport.UpdateWorldMapBackButton = [this] {
        if (FWorkspaceTransitionCoordinator) FWorkspaceTransitionCoordinator->UpdateWorldMapBackButton();
    };
    // Giving the focus to the scroll box takes it from a field or a combo that held it, so the
    // next keys are not typed there.
    viewport.ClearActiveControl = [this] {
        if (FUiControls.ScrollBox != nullptr) FUiControls.ScrollBox->setFocus();
    };
    // Without the combo the two answers are those of an empty one, a count of 0 and an index of
    // -1, so the coordinator needs no case of its own for it.
    viewport.ZoomItemCount = [this] { return FUiControls.ZoomCombo != nullptr ? FUiControls.ZoomCombo->count() : 0; };
    viewport.ZoomItemIndex = [this] { return FUiControls.ZoomCombo != nullptr ? FUiControls.ZoomCombo->currentIndex() : -1; };
    viewport.SetZoomItemIndex = [this](int AIndex) {
        if (FUiControls.ZoomCombo == nullptr) return;
        // The index is set by the program here, not by the user. The blocker keeps the combo's
        // change signal back, so ZoomControlChanged is not called again from inside the zoom
        // change that set it. It lasts to the end of the callback.
        const QSignalBlocker blocker(FUiControls.ZoomCombo);
        FUiControls.ZoomCombo->setCurrentIndex(AIndex);
    };
    viewport.PlaceStrip = [this](TMainCanvasStrip AStrip, bool AVisible, const TRect& ARect) {
        TRetroPaintBox* strip = StripControl(AStrip);
        if (strip == nullptr || FUiControls.ScrollBox == nullptr) return;
        if (!AVisible) {
            strip->hide();
            return;
        }
        // The strips live in the centre panel; the rectangle is in the scroll box's client area.
        const QPoint origin =
            FUiControls.ScrollBox->viewport()->mapTo(strip->parentWidget(), QPoint(ARect.Left, ARect.Top));
        // The rectangle was turned into the coordinates of the strip's parent, which is what
        // setGeometry expects. QWidget::mapTo needs that parent to be an ancestor of the viewport.
        strip->setGeometry(origin.x(), origin.y(), ARect.Width(), ARect.Height());
        strip->show();
        // Raising puts the strip above the scroll box beside it in the same panel. The update
        // afterwards is needed because setting the same geometry again repaints nothing, while the
        // strip's content may be different.
        strip->raise();
        strip->update();
    };
    // Repainted only when its state changed: the glyph is kept.
    viewport.ShowGuidesState = [this](bool AVisible) {
        FUiShell->SetButtonDown(TIconButtonId::ibCanvasGuides, AVisible, TIconButtonId::ibCanvasGuides);
    };
    viewport.QueryDrawTool = [this] { return QueryDrawTool(); };
    viewport.MouseScreenPosition = [] { return PointOf(QCursor::pos()); };
    viewport.PmgCanvasEditActive = [this] { return DrawToolContext().PmgCanvasEditing; };
    AssignThumbnailViewportSlots(viewport);
    ConnectPmg(viewport);
    // The zoom values stay in the form's state and the coordinator gets their addresses, so both
    // sides see one value without copying back. The same goes for the bar's visibility below, and
    // it requires that FState stay at its address.
    TMainViewportZoomState zoom{&FState.Zoom, &FState.ImageZoom, &FState.TileZoom, &FState.MapZoom, &FState.WorldMapZoom};
    TMainViewportLayoutState layout;
    layout.ColorRegisterBarVisible = &FState.ColorRegisterBarVisible;
    FViewportCoordinator = std::make_unique<TMainViewportCoordinator>(
        FSession.get(), FPalette.get(), FWorkspaceState.get(), FMainCanvas.get(), FTileWorkspace.get(),
        FMapWorkspace.get(), FWorldMapWorkspace.get(), FDliWorkspace.get(), zoom, layout, viewport);

    // The graphics workspace host: pixel editing on the canvas.
    TGraphicsPmgWorkspacePort pmg = PmgWorkspacePort();
    FGraphicsWorkspace = std::make_unique<TGraphicsWorkspaceHost>(FSession.get(), FMainCanvas.get(), pmg,
                                                                  GraphicsStampPort());
    // A new host is given the scalpel settings from the form's state at once, so its first gesture
    // already follows them.
    FGraphicsWorkspace->SetScalpelMode(FState.ScalpelMode);
    FGraphicsWorkspace->SetScalpelMagneticConnectedOnly(FState.ScalpelMagneticConnectedOnly);

    // Rendering of the canvas and its strips.
    TMainRenderGeometryPort geometry;
    geometry.PixelScreenWidth = [this] { return FViewportCoordinator->PixelScreenWidth(); };
    geometry.PixelScreenHeight = [this] { return FViewportCoordinator->PixelScreenHeight(); };
    geometry.ScreenPixelHeight = [this] { return FViewportCoordinator->ScreenPixelHeight(); };
    geometry.PlayfieldOffset = [this] { return FViewportCoordinator->PlayfieldOffset(); };
    geometry.BaseColorRegisters = [this] { return QueryBaseColorRegisters(); };
    geometry.ColorRegisterBarVisible = [this] { return FState.ColorRegisterBarVisible; };
    geometry.UpdateSelectionState = [this] { UpdateSelectionButtonState(); };
    geometry.QueryDrawTool = [this] { return QueryDrawTool(); };
    geometry.ViewModeIndex = [this] {
        return FUiControls.ViewModeCombo != nullptr ? FUiControls.ViewModeCombo->currentIndex() : -1;
    };
    geometry.FillShape = [this] { return FUiControls.FillShapeCheck != nullptr && FUiControls.FillShapeCheck->isChecked(); };
    geometry.PatternSourceSelected = [this] { return QueryPatternToolsAvailable(); };
    TMainRenderPort render;
    render.InvalidateStrip = [this](TMainCanvasStrip AStrip) {
        TRetroPaintBox* strip = StripControl(AStrip);
        if (strip != nullptr) strip->update();
    };
    // Strip and canvas are not inside one another, so the point goes up to their common window and
    // down again. This needs both in the same window. When either is missing the point comes back
    // as it was given.
    render.CanvasPointToStrip = [this](TMainCanvasStrip AStrip, TPoint APoint) {
        QWidget* strip = StripControl(AStrip);
        if (strip == nullptr || FUiControls.PaintBox == nullptr) return APoint;
        const QPoint mapped = FUiControls.PaintBox->mapTo(strip->window(), QPoint(APoint.X, APoint.Y));
        const QPoint local = strip->mapFrom(strip->window(), mapped);
        return TPoint{local.x(), local.y()};
    };
    // False means that no button takes room in the info strip, and ARight is left untouched.
    // isHidden() asks for the button's own state, so a strip that is itself not on screen yet does
    // not make its button count as hidden. A button at x 4 with a width of 80 gives 84.
    render.WorldMapBackButtonRight = [this](std::int32_t& ARight) {
        const QPushButton* button = FUiControls.WorldMapBackButton;
        if (button == nullptr || button->isHidden() || button->parentWidget() != FUiControls.ScreenInfoPaintBox)
            return false;
        ARight = button->x() + button->width();
        return true;
    };
    // The colours are read from the theme at each call, so a change of theme shows at the next
    // paint without telling the renderer.
    render.SystemColors = [] {
        TMainSystemColors colors;
        colors.BtnFace = FromQColor(ThemedColor(QPalette::Button));
        colors.BtnText = FromQColor(ThemedColor(QPalette::ButtonText));
        colors.BtnShadow = FromQColor(ThemedColor(QPalette::Mid));
        colors.Highlight = FromQColor(ThemedColor(QPalette::Highlight));
        return colors;
    };
    render.PmgCanvasEditActive = [this] { return DrawToolContext().PmgCanvasEditing; };
    AssignGuideAndThumbnailRenderSlots(render);
    render.DrawAtariExportFrame = [this](TCanvas& ACanvas) { DrawAtariExportFrame(ACanvas); };
    ConnectDli(geometry, render);
    ConnectCharacters(geometry);
    AssignGridHostRenderSlots(render);
    ConnectTextTool(render);
    AssignTileMapRenderSlots(render);
    ConnectPmg(render);
    AssignWorldMapRenderSlots(render);
    FRenderCoordinator = std::make_unique<TMainRenderCoordinator>(
        FSession.get(), FPalette.get(), FWorkspaceState.get(), FMainCanvas.get(), FDliWorkspace.get(),
        FPmgWorkspace.get(), FBrushDefinition.get(), FDrawingPatternState.get(), &FState, geometry, render);
    // The coordinators need one another, but the renderer and the graphics host did not exist when
    // presentation and viewport were made, so the links follow here. An operation that needs the
    // renderer has to wait until these calls are done.
    FPresentationCoordinator->AttachRenderCoordinator(FRenderCoordinator.get());
    FPresentationCoordinator->AttachGraphicsWorkspace(FGraphicsWorkspace.get());
    FViewportCoordinator->AttachGraphicsWorkspace(FGraphicsWorkspace.get());
    FRenderCoordinator->AttachGraphicsWorkspace(FGraphicsWorkspace.get());
    FViewportCoordinator->AttachRenderCoordinator(FRenderCoordinator.get());
}

// The handlers look up the coordinators when they run, so they can be assigned before those exist.
// Handlers that test the pointer may even fire in that time, as when the first layout changes a
// control. The paint, zoom and slot handlers do not test, so the coordinators have to be there
// before the window is first painted or used.
void TMainForm::AssignCanvasEvents(TMainFormLayoutEvents& AEvents)
{
    AEvents.WorldMapBackClick = [this] {
        if (FScreenFeature) FScreenFeature->WorldMapBackClick();
    };
    AEvents.LayoutControlChanged = [this] {
        if (FViewportCoordinator) FViewportCoordinator->LayoutControlChanged();
    };
    AEvents.ZoomChange = [this] { FViewportCoordinator->ZoomControlChanged(); };
    AEvents.FillShapeClick = [this] { FPresentationCoordinator->CanvasPreviewChanged(); };
    AEvents.SprayRadiusChange = [this] { FPresentationCoordinator->StatusControlChanged(); };
    AEvents.SprayDensityChange = [this] { FPresentationCoordinator->StatusControlChanged(); };
    AEvents.PaintWorkspace = [this](TRetroPaintBox* ABox) {
        // The workspace box alone is clipped to the frame, because it is the one that scrolls
        // beneath the strips. The call also fills the margin, so it has to come before the canvas
        // is painted and must not be skipped when nothing of the canvas will show.
        if (!ClipCanvasToFrame(ABox)) return;
        PaintThroughCanvas(ABox, [this](TCanvas& ACanvas, const TRect&) { FRenderCoordinator->PaintWorkspace(ACanvas); });
    };
    AEvents.PaintScreenInfo = [this](TRetroPaintBox* ABox) {
        PaintThroughCanvas(ABox, [this](TCanvas& ACanvas, const TRect& ARect) {
            FRenderCoordinator->PaintScreenInfo(ACanvas, ARect);
        });
    };
    AEvents.PaintCharacterRows = [this](TRetroPaintBox* ABox) {
        PaintThroughCanvas(ABox, [this](TCanvas& ACanvas, const TRect& ARect) {
            FRenderCoordinator->PaintCharacterRows(ACanvas, ARect);
        });
    };
    AEvents.PaintDliTiming = [this](TRetroPaintBox* ABox) {
        PaintThroughCanvas(ABox, [this](TCanvas& ACanvas, const TRect& ARect) {
            FRenderCoordinator->PaintDliTiming(ACanvas, ARect);
        });
    };
    AEvents.PaintGuideCorner = [this](TRetroPaintBox* ABox) {
        PaintThroughCanvas(ABox, [this](TCanvas& ACanvas, const TRect& ARect) {
            FRenderCoordinator->PaintGuideCorner(ACanvas, ARect);
        });
    };
    AEvents.PaintHorizontalGuideRuler = [this](TRetroPaintBox* ABox) {
        PaintThroughCanvas(ABox, [this](TCanvas& ACanvas, const TRect& ARect) {
            FRenderCoordinator->PaintHorizontalGuideRuler(ACanvas, ARect);
        });
    };
    AEvents.PaintVerticalGuideRuler = [this](TRetroPaintBox* ABox) {
        PaintThroughCanvas(ABox, [this](TCanvas& ACanvas, const TRect& ARect) {
            FRenderCoordinator->PaintVerticalGuideRuler(ACanvas, ARect);
        });
    };
    AEvents.CanvasMouseDown = [this](TRetroPaintBox*, QMouseEvent* AEvent) { CanvasMouseDown(AEvent); };
    AEvents.CanvasMouseMove = [this](TRetroPaintBox*, QMouseEvent* AEvent) { CanvasMouseMove(AEvent); };
    AEvents.CanvasMouseUp = [this](TRetroPaintBox* ABox, QMouseEvent* AEvent) {
        // The guarded pointer turns null if handling the release destroys the box, so the test
        // below does not touch a deleted widget.
        const QPointer<TRetroPaintBox> box(ABox);
        CanvasMouseUp(AEvent);
        // A grid gesture's mouse grab ends with the last button at the latest.
        if (box && AEvent->buttons() == Qt::NoButton && QWidget::mouseGrabber() == box) box->releaseMouse();
    };
    AEvents.CanvasDblClick = [this](TRetroPaintBox*, QMouseEvent* AEvent) { CanvasDblClick(AEvent); };
    AEvents.SlotPaint = [this](TRetroPaintBox* ABox) {
        int slot = -1;
        // A box that is no palette slot is ignored. The painter and the mouse handler find the
        // slot number in the same way, so both speak of the same colour.
        if (!TryPaletteSlotIndex(ABox, slot)) return;
        PaintThroughCanvas(ABox, [this, ABox, slot](TCanvas& ACanvas, const TRect& ARect) {
            const QFont font = ABox->font();
            FPresentationCoordinator->SlotPanelPaint(ACanvas, ARect, slot,
                                                     TCanvasFont{font.family().toStdString(), font.pointSize(), false});
        });
    };
    AEvents.SlotMouseDown = [this](TRetroPaintBox* ABox, QMouseEvent* AEvent) {
        int slot = -1;
        if (!TryPaletteSlotIndex(ABox, slot)) return;
        FPresentationCoordinator->SlotPanelMouseDown(slot, AEvent->button() == Qt::RightButton);
        // Armed once the press is handled, so the 250 ms run from the closing of any window the
        // press opened and not from the press itself.
        ArmWorkspaceMouseGuard();
    };
}

// Canvas size, crop and overscan.
void TMainForm::CreateGeometryCoordinator()
{
    // Needs the graphics host from CreateCanvasCoordinators, whose pointer is handed over at the
    // end. Until ConfigureRuntime has run the coordinator has neither its host nor its callbacks.
    FGeometryCoordinator = std::make_unique<TMainDocumentGeometryCoordinator>(
        FSession.get(), FMainCanvas.get(), FWorkspaceState.get(), FTileWorkspace.get(), FMapWorkspace.get());
    TMainDocumentGeometryPort port;
    port.SyncCharacterDocument = [this](bool AForce) { SyncCharacterDocument(AForce); };
    port.SyncColorRegisters = [this] { SyncColorRegisters(); };
    port.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    port.ApplySessionChange = [this](const TEditorSessionChange& AChange) { ApplySessionChange(AChange); };
    // The flag passed by the coordinator is not used: the form's own UpdateCanvasSize hands true
    // to the viewport in any case.
    port.UpdateCanvasSize = [this](bool) { UpdateCanvasSize(); };
    port.InvalidateViews = [this] { InvalidateViews(); };
    port.UpdateTopModeButtons = [this] { UpdateTopModeButtons(); };
    port.UpdateStatus = [this] { UpdateStatus(); };
    port.UpdateSlotPanels = [this] { UpdateSlotPanels(); };
    port.SetWorkspaceState = [this](TEditorWorkspaceState AState) { ChangeWorkspace(AState); };
    port.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    port.HideWindow = [this](TWorkWindowId AId) { FWindowCoordinator->HideWindow(AId, false); };
    // The players' offset follows the picture's scan lines, which a proportional row doubles or quadruples.
    port.RebasePmgForImageHeight = [this](std::int32_t AHeight) {
        RebasePmgForImageHeight(&FSession->PmgDocument(), AHeight, FSession->GraphicsMode(),
                                FSession->ProportionalPixels());
    };
    port.PmgCanvasEditActive = [this] { return DrawToolContext().PmgCanvasEditing; };
    port.ShowGraphicsScreenView = [this] { FScreenFeature->ChangeScreenView(false); };
    ConnectDli(port);
    port.RefreshPmgWindow = [this] { RefreshPmgWindow(); };
    port.ShowImageHeight = [this](std::int32_t AHeight) {
        if (FUiControls.HeightEdit != nullptr) FUiControls.HeightEdit->setText(QString::number(AHeight));
    };
    port.ShowCanvasSizeDialog = [this](const TCanvasSizeRequest& ARequest) {
        const std::optional<TCanvasSizeAnswer> answer = ShowCanvasSizeDialog(this, ARequest);
        // The guard starts after the dialog has closed and before its answer is used, so the click
        // on its button cannot go on to paint when the canvas is resized under the pointer.
        ArmWorkspaceMouseGuard();
        return answer;
    };
    port.ShowError = [](const std::string& AMessage) {
        AppMessageDlg(AMessage, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    };
    port.InvalidateAll = [this] { InvalidateViews(); };
    ConnectCharacters(port);
    AssignTileMapGeometrySlots(port);
    // No size, mode or margins change under the open Atari export dialog's frame.
    port.PrepareContextChange = [this] { return ScreenChangeAllowed(); };
    FGeometryCoordinator->ConfigureRuntime(FGraphicsWorkspace.get(), &FState.LastOverscanGeometry, port);
}

// Runs after the widgets and the coordinators are made. The form owns the view over scroll box and
// paint box; host, viewport and renderer keep plain pointers to it, so it has to outlive their use
// of it.
void TMainForm::AttachCanvasControls()
{
    FCanvasView = std::make_unique<TCanvasScrollView>(FUiControls.ScrollBox, FUiControls.PaintBox);
    FGraphicsWorkspace->AttachControls(FCanvasView.get());
    FViewportCoordinator->AttachCanvasView(FCanvasView.get());
    FRenderCoordinator->AttachCanvasView(FCanvasView.get());
    AttachDliControls();
    // The strips lie where the viewport's layout puts them, in the scroll box's client area.
    const auto band = [this](TMainCanvasStrip AStrip) {
        // The band is a question asked again at each use and not a stored rectangle, so the host
        // sees the strips where the current zoom and layout put them. The strip is captured by
        // value because the outer parameter is gone by the time of the call.
        return [this, AStrip](TRect& ABounds) { return FViewportCoordinator->StripBounds(AStrip, ABounds); };
    };
    FGraphicsWorkspace->AttachViewportBands(band(TMainCanvasStrip::mcsCharacterRows),
                                            band(TMainCanvasStrip::mcsScreenInfo), band(TMainCanvasStrip::mcsDliTiming));
    FGraphicsWorkspace->AttachMutationCallbacks([this](bool AForce) { SyncCharacterDocument(AForce); },
                                                [this] { SchedulePreviewRefresh(); }, [this] { FlushPreviewRefresh(); });
    // The wheel over the canvas zooms before the scroll box scrolls.
    if (FUiControls.ScrollBox != nullptr) {
        FUiControls.ScrollBox->viewport()->installEventFilter(this);
        if (FUiControls.PaintBox != nullptr) FUiControls.PaintBox->installEventFilter(this);
    }
    // Without tracking Qt reports moves while a button is held and no others. The tool preview,
    // the cursor under the pointer and the position in the status line need the plain moves as
    // well.
    FUiControls.PaintBox->setMouseTracking(true);
}

// The whole body lies in a function try block because an exception must not pass through Qt's
// event loop. After an error is reported, false lets the event go on to the widget as if it had
// not been watched.
bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    // The answer of CanvasWheel is the filter's answer: true stops the event here, false lets the
    // scroll box scroll as usual. Viewport and paint box are both watched, since the wheel reaches
    // whichever lies under the pointer.
    if (AEvent->type() == QEvent::Wheel && FMainCanvas) return CanvasWheel(static_cast<QWheelEvent*>(AEvent));
    // The client area shrinks when a scroll bar appears: the strips follow.
    if (AEvent->type() == QEvent::Resize && FViewportCoordinator && FUiControls.ScrollBox != nullptr &&
        AWatched == FUiControls.ScrollBox->viewport())
        FViewportCoordinator->LayoutControlChanged();
    // The resize was merely observed, so it still goes on to the base class and the viewport
    // handles it in its own way.
    return QMainWindow::eventFilter(AWatched, AEvent);
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

void TMainForm::UpdateCanvasSize()
{
    if (FViewportCoordinator) FViewportCoordinator->UpdateCanvasSize(true);
}

void TMainForm::InvalidateViews()
{
    if (FViewportCoordinator) FViewportCoordinator->InvalidateViews();
    // What the views show anew may be exported otherwise (a stamp that moves a row's character
    // set, the first player byte): the DLI windows rate their lines on it, as the timing bar does.
    if (FDliCoordinator) FDliCoordinator->FollowScreen();
}

void TMainForm::UpdateStatus()
{
    if (FPresentationCoordinator) FPresentationCoordinator->UpdateStatus();
}

void TMainForm::SetStatusText(const std::string& AText)
{
    FStatusText = AText;
    FUiShell->SetStatusText(AText);
}

void TMainForm::SetStatusLine(const TStatusLineParts& ALine)
{
    // The joined text is kept so that FStatusText holds what the line says whichever of the two
    // setters wrote it, while the shell gets the separate parts.
    FStatusText = JoinStatusLine(ALine);
    FUiShell->SetStatusLine(ALine);
}

void TMainForm::UpdateSlotPanels()
{
    if (FPresentationCoordinator) FPresentationCoordinator->UpdateSlotPanels();
}

// The mouse guard: after a modal window closes the canvas ignores the mouse for 250 ms or until
// the next release, so the click that closed it never paints.
void TMainForm::ArmWorkspaceMouseGuard()
{
    // May be called before the canvas exists, in which case there is nothing to guard.
    if (!FMainCanvas) return;
    // The guard has two halves. The flag in the canvas controller is what CanvasMouseUp uses up at
    // the next release, and the running timer is what presses and moves test. They are set
    // together here and cleared together by the release or the timer.
    FMainCanvas->SuppressWorkspaceMouseInput();
    // A second arming starts the time anew: armed at 0 and again at 200 ms, the guard lasts until
    // 450 ms.
    FWorkspaceMouseGuardTimer->stop();
    FWorkspaceMouseGuardTimer->start();
}

bool TMainForm::WorkspaceMouseGuardArmed() const { return FWorkspaceMouseGuardTimer->isActive(); }

void TMainForm::WorkspaceMouseGuardTimerTick()
{
    FWorkspaceMouseGuardTimer->stop();
    // The flag has to go with the timer. Left set, it would swallow the release of the first
    // ordinary stroke after the guard, and that stroke would stay open.
    FMainCanvas->ReleaseWorkspaceMouseInput();
}

// Once the program loses the focus, the releases of held keys and buttons may go to another
// window. So whatever waits for one is ended here: key strokes, path drags, brush strokes, drags
// and view pans. The record of the held press is left alone; CanvasMouseMove drops it when it next
// sees the button up.
void TMainForm::ApplicationDeactivate()
{
    if (!FCommandCoordinator || !FGraphicsWorkspace) return;
    FCommandCoordinator->Reset();
    // Zero stands for no key. Both the key that drives a stroke and the one whose stroke was
    // refused are forgotten, so the next press of the draw key begins afresh.
    FGraphicsWorkspace->SetKeyboardDrawKey(0);
    FRefusedDrawKey = 0;
    FGraphicsWorkspace->SetTransparentBlockPreview(false);
    FGraphicsWorkspace->SetKeyboardStrokeInput(false);
    // A path point dragged when the program lost the focus stays where it was: its preview goes.
    if (FDliWorkspace && FDliWorkspace->PathDragActive()) {
        // The drag is ended before its preview is cleared, and the canvas is repainted last, so
        // the repaint finds neither.
        FDliWorkspace->EndPathDrag();
        if (FUiControls.PaintBox != nullptr && QWidget::mouseGrabber() == FUiControls.PaintBox)
            FUiControls.PaintBox->releaseMouse();
        FDliWorkspace->ClearPathPreview();
        FRenderCoordinator->InvalidateViewRegions({TMainViewRegion::mvrCanvas});
    }
    // The stroke is finished first, then the mark that its undo step was taken is cleared, so the
    // next stroke takes a step of its own. The undo coordinator is told after both, when the work
    // on the step is over.
    if (FGraphicsWorkspace->GetBrushStrokeActive()) FGraphicsWorkspace->FinishBrushStroke();
    FGraphicsWorkspace->SetStrokeUndoPushed(false);
    FUndoCoordinator->StepWorkMayHaveEnded();
    if (FMainCanvas->Dragging() || FMainCanvas->GetViewPanActive()) {
        FMainCanvas->SetDragging(false);
        FGraphicsWorkspace->EndViewPan();
        InvalidateViews();
    }
    // A preview refresh still waiting is carried out now, so the other windows show the finished
    // picture while the program is in the background.
    FlushPreviewRefresh();
}

// A fresh set is made for each mouse event that reaches the drawing host. The callbacks hold
// nothing but the form, so they carry no state from one event to the next.
TEditorMouseCallbacks TMainForm::BuildEditorMouseCallbacks()
{
    TEditorMouseCallbacks callbacks;
    callbacks.ClearActiveControl = [this] { FViewportCoordinator->ClearActiveControl(); };
    callbacks.BeginViewPan = [this](std::int32_t X, std::int32_t Y) { FViewportCoordinator->BeginViewPan(X, Y); };
    callbacks.UpdateViewPan = [this](std::int32_t X, std::int32_t Y) { FViewportCoordinator->UpdateViewPan(X, Y); };
    callbacks.EndViewPan = [this] { FViewportCoordinator->EndViewPan(); };
    callbacks.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    callbacks.InvalidateViews = [this] { InvalidateViews(); };
    // The status line is asked for and not written. The mouse handlers open a capture before they
    // call the host and write the line once afterwards, so an event that changes many pixels costs
    // one update.
    callbacks.UpdateStatus = [this] { FMainCanvas->RequestStatusUpdate(); };
    callbacks.UpdateSlotPanels = [this] { UpdateSlotPanels(); };
    callbacks.InvalidatePixelCell = [this](TPoint APixel) { FRenderCoordinator->InvalidatePixelCell(APixel); };
    callbacks.InvalidateToolPreview = [this](const TRect& ARect) { FRenderCoordinator->InvalidateToolPreviewRect(ARect); };
    // The pointer's route keeps the held keys, because a modifier can turn a mask fill into a fill
    // by image colour. The keyboard's callback of the same name goes through ApplyToolAtPixel,
    // which has no such case.
    callbacks.ApplyToolAtPixel = [this](TPoint APixel, TShiftState AShift) { ApplyPointerToolAtPixel(APixel, AShift); };
    callbacks.ApplyDragTool = [this](TPoint AStart, TPoint AEnd) { ApplyDragTool(AStart, AEnd); };
    callbacks.CaptureRectToBlock = [this](const TRect& ARect) { return FGraphicsWorkspace->CaptureRectToBlock(ARect); };
    callbacks.FreeMoveBlock = [this] { FGraphicsWorkspace->FreeMoveBlock(); };
    callbacks.ClearRectContent = [this](const TRect& ARect) { FGraphicsWorkspace->ClearRectContent(ARect); };
    callbacks.PasteBlockAt = [this](const TClipboardBlock* ABlock, std::int32_t ALeft, std::int32_t ATop,
                                    std::int32_t ATransparent) {
        FGraphicsWorkspace->PasteBlockAt(ABlock, ALeft, ATop, ATransparent);
    };
    callbacks.PasteClipboardAt = [this](std::int32_t ALeft, std::int32_t ATop, std::int32_t ATransparent) {
        FGraphicsWorkspace->PasteClipboardAt(ALeft, ATop, ATransparent);
    };
    return callbacks;
}

TEditorKeyCallbacks TMainForm::BuildEditorKeyCallbacks()
{
    TEditorKeyCallbacks callbacks;
    callbacks.EditCommand = [this](TEditorKeyCommand ACommand) {
        // The starting value only initialises the variable: a command without an edit action
        // leaves the callback in the default branch before it is used.
        TShortcutAction action = TShortcutAction::saEditUndo;
        switch (ACommand) {
        case TEditorKeyCommand::ekcUndo: action = TShortcutAction::saEditUndo; break;
        case TEditorKeyCommand::ekcCut: action = TShortcutAction::saEditCut; break;
        case TEditorKeyCommand::ekcCopy: action = TShortcutAction::saEditCopy; break;
        case TEditorKeyCommand::ekcPaste: action = TShortcutAction::saEditPaste; break;
        default: return;
        }
        // The editing keys go through the command coordinator as shortcut actions, with the form
        // as the sender, and do not call the edit methods themselves.
        FCommandCoordinator->ExecuteAction(action, TMainCommandSender::Owner(), FWorkspaceState->IsScreen());
    };
    callbacks.CancelTransientState = [this] { CancelTransientState(); };
    callbacks.UpdateSlotPanels = [this] { UpdateSlotPanels(); };
    callbacks.SelectTool = [this](int AIndex) { SelectTool(AIndex); };
    callbacks.MoveKeyboardCursor = [this](std::int32_t ADx, std::int32_t ADy, bool ADraw) {
        MoveKeyboardCursor(ADx, ADy, ADraw);
    };
    callbacks.DrawAtKeyboardCursor = [this] { DrawAtKeyboardCursor(); };
    callbacks.EnsureKeyboardCursor = [this] { FViewportCoordinator->EnsureKeyboardCursor(); };
    callbacks.ApplyToolAtPixel = [this](TPoint APixel) { ApplyToolAtPixel(APixel); };
    callbacks.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    callbacks.InvalidateViews = [this] { InvalidateViews(); };
    // Written directly, unlike in the mouse callbacks, because CanvasKeyAction opens no status
    // capture around its dispatch.
    callbacks.UpdateStatus = [this] { UpdateStatus(); };
    return callbacks;
}

// Collects the settings from the controls and the form's state at the moment of use, so nothing
// has to be kept in step when a slider moves. The brush goes in as a plain pointer and is not
// copied.
TGraphicsToolSettings TMainForm::ToolSettings(TDrawTool ATool) const
{
    TGraphicsToolSettings settings;
    settings.Tool = ATool;
    settings.EditPixels = !QueryEditMode();
    settings.MaskValue = FMaskToolValue != 0;
    settings.BrushDefinition = FBrushDefinition.get();
    // Pattern and anchor count for pixels. With the mask edited the tools write mask bits, so the
    // source is fixed to plain colour and the anchor to the canvas, whatever pattern is chosen.
    if (settings.EditPixels) {
        settings.PatternSource = TDrawingPatternSource::dpsPattern;
        settings.PatternAnchor = FDrawingPatternState->Anchor();
    } else {
        settings.PatternSource = TDrawingPatternSource::dpsColor;
        settings.PatternAnchor = TBrushPatternAnchor::bpaCanvas;
    }
    // When the sliders are missing the spray works with radius 1 and density 100.
    settings.SprayRadius = FUiControls.SprayRadiusTrack != nullptr ? FUiControls.SprayRadiusTrack->value() : 1;
    settings.SprayDensity = FUiControls.SprayDensityTrack != nullptr ? FUiControls.SprayDensityTrack->value() : 100;
    settings.Filled = FUiControls.FillShapeCheck != nullptr && FUiControls.FillShapeCheck->isChecked();
    return settings;
}

void TMainForm::ApplyPointerToolAtPixel(TPoint APixel, TShiftState AShift)
{
    // Three things must hold together: the modifier is down, the mask is being edited and the fill
    // tool is chosen. If one fails, the call does the same as ApplyToolAtPixel.
    const bool maskFill = FCommandCoordinator->HoldActionActive(TShortcutAction::saPointerTransparentOperation, AShift) &&
                          QueryEditMode() && QueryDrawTool() == TDrawTool::dtFill;
    RunPointTool(APixel, maskFill);
}

void TMainForm::ApplyToolAtPixel(TPoint APixel) { RunPointTool(APixel, false); }

void TMainForm::RunPointTool(TPoint APixel, bool AMaskFillByImageColor)
{
    TGraphicsToolSettings settings = ToolSettings(QueryDrawTool());
    settings.ShiftFill = AMaskFillByImageColor;
    // Undo and character sync go in as callbacks, so the host decides whether and when they run
    // during the work. What it returns is a plan of the refreshes needed, which ApplyToolResult
    // carries out for point and drag tools alike.
    const TGraphicsToolUiPlan plan = FGraphicsWorkspace->ExecuteToolAtPixel(
        FGraphicsWorkspace->ActiveRect(), settings, [this] { FUndoCoordinator->PushUndo(); },
        [this](bool AForce) { SyncCharacterDocument(AForce); }, {}, TileMapStampTile(),
        FState.CharacterOccurrenceOverlayVisible, APixel);
    ApplyToolResult(plan);
}

void TMainForm::ApplyDragTool(TPoint AStartPixel, TPoint AEndPixel)
{
    TGraphicsToolSettings settings = ToolSettings(QueryDrawTool());
    // A shape that changes nothing (drawn over itself, bits cleared that were clear) leaves the
    // history as it was, redo included.
    TGraphicsToolUiPlan plan;
    try {
        // The undo step is pushed as pending, since it is not known yet whether the shape will
        // change anything. Each way out of this method has to settle it with EndPendingUndo: true
        // keeps the step, false drops it.
        plan = FGraphicsWorkspace->ExecuteDragToolWithPlan(
            FGraphicsWorkspace->ActiveRect(), settings, AStartPixel, AEndPixel,
            [this](bool AForce) { SyncCharacterDocument(AForce); }, [this] { FUndoCoordinator->PushPendingUndo(); });
    } catch (...) {
        // Part of the shape may be drawn: the step stays to take it back.
        FUndoCoordinator->EndPendingUndo(true);
        // The error goes on to the caller once the pending step is settled. The lines below are
        // skipped, so the step is not settled twice.
        throw;
    }
    FUndoCoordinator->EndPendingUndo(plan.Changed);
    ApplyToolResult(plan);
}

void TMainForm::ApplyToolResult(const TGraphicsToolUiPlan& APlan)
{
    // A call the host did not handle asks for no refresh, and the other fields of its plan are not
    // read.
    if (!APlan.Handled) return;
    if (APlan.MarkCharacterCellDirty) FState.CharacterCellDrawingDirty = true;
    if (APlan.SchedulePreview) SchedulePreviewRefresh();
    if (APlan.RefreshCharacterPreview && FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->UpdateVisible();
    if (APlan.Invalidation == TGraphicsToolInvalidation::gtiAll) InvalidateViews();
    else if (APlan.Invalidation == TGraphicsToolInvalidation::gtiImageRect)
        FRenderCoordinator->InvalidateImageRect(APlan.ImageRect);
    // All views include the thumbnail already.
    if (APlan.InvalidateThumbnail && APlan.Invalidation != TGraphicsToolInvalidation::gtiAll)
        FRenderCoordinator->InvalidateViewRegions({TMainViewRegion::mvrThumbnail});
    if (!APlan.UpdateStatus) return;
    // During a pointer move several pixels may be drawn in one event. The flag, set by
    // CanvasMouseMove, turns each update into a request that is written once at its end. Outside a
    // move, as for the keyboard, the line is written at once.
    if (FToolStatusDeferred)
        FMainCanvas->RequestStatusUpdate();
    else
        UpdateStatus();
}

TPoint TMainForm::SnapImageMouse(TPoint APoint, TShiftState AShift) const
{
    if (!FCommandCoordinator->HoldActionActive(TShortcutAction::saPointerSnapCharacterGrid, AShift) || !CharacterMode())
        return APoint;
    // A character cell is 8 pixels wide in the hires mode and 4 in the other character modes, and
    // 8 high in all of them. The grid is measured on the zoomed canvas: with pixels 6 points wide,
    // a cell of 4 spans 24 points. Outside character mode this line is not reached.
    const std::int32_t cellWidth = FSession->GraphicsMode() == TAtariGraphicsMode::agmHiresChar ? 8 : 4;
    return SnapMouseToGrid(APoint, FViewportCoordinator->PixelScreenWidth(), FViewportCoordinator->PixelScreenHeight(),
                           cellWidth, 8);
}

bool TMainForm::ImagePixelAt(TPoint AImageMouse, TPoint& APixel) const
{
    // Raised to at least 1 so that the divisions below cannot divide by zero.
    const std::int32_t pw = std::max(FViewportCoordinator->PixelScreenWidth(), 1);
    const std::int32_t ph = std::max(FViewportCoordinator->PixelScreenHeight(), 1);
    // Has to be tested before the division, which cuts towards zero: with pixels 4 wide, a pointer
    // at -3 would give 0 and count as the first column.
    if (AImageMouse.X < 0 || AImageMouse.Y < 0) return false;
    // With pixels 4 wide and 2 high the point 25, 9 gives pixel 6, 4. The result is written even
    // when it lies beyond the picture's right or bottom edge, so callers may use it only when the
    // method returns true.
    APixel = {AImageMouse.X / pw, AImageMouse.Y / ph};
    return APixel.X < FSession->Image().Width() && APixel.Y < FSession->Image().Height();
}

// The layers above the drawing tools, each feature filling its own handlers.
TGraphicsLayerInputHandlers TMainForm::CanvasLayerHandlers()
{
    // The set starts with the export frame's handlers, and of the DLI set just the three DLI
    // members are copied over it. Assigning that whole structure would replace the frame's
    // handlers with its own. The PMG feature then adds its handlers to the combined set.
    TGraphicsLayerInputHandlers handlers = ExportFrameLayerHandlers();
    const TGraphicsLayerInputHandlers dli = DliLayerHandlers();
    handlers.DliMouseDown = dli.DliMouseDown;
    handlers.DliMouseMove = dli.DliMouseMove;
    handlers.DliMouseUp = dli.DliMouseUp;
    ConnectPmg(handlers);
    return handlers;
}

// A press goes down a fixed chain: the rest of an ended press and the mouse guard stop it, then
// the layers, the text tool and the character pick may take it, and what is left reaches the
// drawing host. The order decides who wins where several could use the same point.
void TMainForm::CanvasMouseDown(QMouseEvent* AEvent)
{
    // More buttons down than the one just pressed means an earlier press is still held. If the
    // left button's stroke was ended by undo and the right one comes down, both are held and the
    // press is ignored. A press that is alone starts anew and clears the mark.
    if (FCanvasPress.Ended) {
        // Another button of the press a history key ended belongs to it.
        if (AEvent->buttons() != AEvent->button()) return;
        FCanvasPress.Ended = false;
    }
    FMainCanvas->ReleaseKeyboardScrollMouseGuard();
    const TShiftState shift = ShiftOf(*AEvent);
    FGraphicsWorkspace->SetTransparentBlockPreview(
        FCommandCoordinator->HoldActionActive(TShortcutAction::saPointerTransparentOperation, shift));
    // A guarded press returns before it is recorded, so EndGestureInProgress will not make up a
    // release for it later.
    if (FWorkspaceMouseGuardTimer->isActive()) return;
    const TPoint raw = CanvasPointOf(FUiControls.PaintBox, *AEvent);
    // The first left or right button is recorded with its position and keys, which
    // EndGestureInProgress needs to make up a release. A second button pressed meanwhile does not
    // replace it, and the middle button is not recorded. The Qt button is tested because ButtonOf
    // would turn side buttons into left.
    if (!FCanvasPress.Held && (AEvent->button() == Qt::LeftButton || AEvent->button() == Qt::RightButton))
        FCanvasPress = {true, false, AEvent->button(), QPointF(raw.X, raw.Y), AEvent->globalPosition(), AEvent->modifiers()};
    const TEditorMouseButton button = ButtonOf(AEvent->button());
    if (FGraphicsWorkspace->DispatchLayerMouseDown(FWorkspaceState->State(), button, shift, raw.X, raw.Y,
                                                   WorkspaceInputHandlers(), CanvasLayerHandlers()))
        return;
    if (TextToolTakesCanvas(*this) && TextToolCanvasMouseDown(button, shift, raw)) return;
    // Snapping happens here, after the layers and the text tool had their turn, so those work with
    // the pointer's true position and the drawing tools alone with the snapped one.
    const TPoint image = SnapImageMouse(FViewportCoordinator->ScreenMouseToImageMouse(raw.X, raw.Y), shift);
    // The right button with the character stamp picks the character under it, drawing nothing.
    if (QueryDrawTool() == TDrawTool::dtCharacterCell && !QueryEditMode() && button == TEditorMouseButton::embRight &&
        FWorkspaceState->IsGraphics()) {
        TPoint pixel;
        // A right press beside the picture picks nothing and falls through to the drawing host.
        // Inside it, the cursor is set first, so it stands on the pixel whose character was
        // picked.
        if (ImagePixelAt(image, pixel)) {
            FMainCanvas->SetKeyboardCursor(pixel);
            PickCharacterAtPixel(pixel);
            FRenderCoordinator->InvalidateViewRegions({TMainViewRegion::mvrCanvas});
            return;
        }
    }
    // The capture has to be open before the host runs, because its callbacks only ask for the
    // status line. The check after the call writes it once, if anyone asked.
    FMainCanvas->BeginStatusUpdateCapture();
    FGraphicsWorkspace->MouseDown(button, shift, image, raw, FViewportCoordinator->PixelScreenWidth(),
                                  FViewportCoordinator->PixelScreenHeight(), !QueryEditMode(), QueryDrawTool(),
                                  FMaskToolValue, BuildEditorMouseCallbacks());
    if (FMainCanvas->ConsumeStatusUpdateRequest()) UpdateStatus();
}

void TMainForm::CanvasMouseMove(QMouseEvent* AEvent)
{
    // After a history key ended the press, moves are ignored as long as any button is down. The
    // first move with all buttons up clears the mark and is then handled as an ordinary one.
    if (FCanvasPress.Ended) {
        if (AEvent->buttons() != Qt::NoButton) return;
        FCanvasPress.Ended = false;
    }
    const TPoint raw = CanvasPointOf(FUiControls.PaintBox, *AEvent);
    if (FCanvasPress.Held) {
        // A release the canvas never saw (the program left meanwhile) ends the press too.
        FCanvasPress.Held = (AEvent->buttons() & FCanvasPress.Button) != 0;
        // The undo coordinator is told here in place of the release that did not arrive; otherwise
        // the step would still count as being worked on.
        if (!FCanvasPress.Held) FUndoCoordinator->StepWorkMayHaveEnded();
        // The place and keys of the latest move are stored, so a press ended by a history key is
        // finished where the pointer last was and with the modifiers held then.
        FCanvasPress.At = QPointF(raw.X, raw.Y);
        FCanvasPress.GlobalAt = AEvent->globalPosition();
        FCanvasPress.Modifiers = AEvent->modifiers();
    }
    const TPoint screen = PointOf(AEvent->globalPosition());
    // Scrolling by key slides the canvas beneath a resting pointer, which can arrive as a move.
    // The comparison uses the position on the screen, because the position on the canvas changes
    // with the scrolling even when the mouse does not.
    if (FMainCanvas->KeyboardScrollMouseGuard() && FMainCanvas->IgnoreMouseMoveAt(screen)) return;
    const TShiftState shift = ShiftOf(*AEvent);
    // On a move the held key counts only while a block is pasted or dragged with the move tool.
    // With no block on the pointer there is nothing to preview as transparent.
    FGraphicsWorkspace->SetTransparentBlockPreview(
        FCommandCoordinator->HoldActionActive(TShortcutAction::saPointerTransparentOperation, shift) &&
        (FMainCanvas->PastePreviewActive() || (FMainCanvas->Dragging() && QueryDrawTool() == TDrawTool::dtMove)));
    if (FWorkspaceMouseGuardTimer->isActive()) return;
    // A running view pan bypasses the layers, the player cursor and the text tool, so the pan goes
    // on even when the pointer crosses something they would react to.
    const bool panning = FMainCanvas->GetViewPanActive();
    if (!panning && FGraphicsWorkspace->DispatchLayerMouseMove(FWorkspaceState->State(), shift, raw.X, raw.Y,
                                                               WorkspaceInputHandlers(), CanvasLayerHandlers()))
        return;
    // Players are drawn on screen pixels: the keyboard cursor follows the pointer over the border too.
    if (!panning && DrawToolContext().PmgCanvasEditing && QueryDrawTool() >= TDrawTool::dtPoint) {
        // The host moves the cursor by lines and half steps of the screen, while the PMG
        // coordinator takes the pixel before them, so the small callback puts the arguments in its
        // order. The move ends here: no drawing tool of the picture sees it.
        FGraphicsWorkspace->UpdatePmgCursorAtMouse(
            raw.X, raw.Y,
            [this](std::int32_t X, std::int32_t Y, std::int32_t& ALine, std::int32_t& ASubX, TPoint& APixel) {
                return FPmgCoordinator->PixelCoordAtMouse(X, Y, APixel, ALine, ASubX);
            },
            [this](TPoint APixel) { FRenderCoordinator->InvalidatePixelCell(APixel); }, [this] { UpdateStatus(); });
        return;
    }
    if (!panning && TextToolTakesCanvas(*this) && TextToolCanvasMouseMove(shift, raw)) return;
    const TPoint image = SnapImageMouse(FViewportCoordinator->ScreenMouseToImageMouse(raw.X, raw.Y), shift);
    FMainCanvas->BeginStatusUpdateCapture();
    // A view pan follows the pointer on the screen.
    const TPoint moveRaw = FMainCanvas->GetViewPanActive() ? screen : raw;
    {
        // The guard sets the flag for the host's call and puts the old value back at the end of
        // the block, also when the call throws. A flag left on would turn later status updates
        // into requests that nobody writes.
        const QScopedValueRollback deferred(FToolStatusDeferred, true);
        FGraphicsWorkspace->MouseMove(shift, image, moveRaw, FViewportCoordinator->PixelScreenWidth(),
                                      FViewportCoordinator->PixelScreenHeight(), !QueryEditMode(), QueryDrawTool(),
                                      FMaskToolValue, BuildEditorMouseCallbacks());
    }
    // The status line follows the pointer.
    TPoint pixel;
    // The old position is fetched so that both cells are repainted, the one the cursor leaves and
    // the one it enters. When there was no cursor before, the old cell is not valid and only the
    // new one is drawn.
    TPoint oldCursor;
    bool oldValid = false;
    if (ImagePixelAt(image, pixel) && FMainCanvas->UpdateKeyboardCursorAtPixel(pixel, oldCursor, oldValid)) {
        if (oldValid) FRenderCoordinator->InvalidatePixelCell(oldCursor);
        FRenderCoordinator->InvalidatePixelCell(pixel);
        FMainCanvas->RequestStatusUpdate();
    }
    if (FMainCanvas->ConsumeStatusUpdateRequest()) UpdateStatus();
}

void TMainForm::CanvasMouseUp(QMouseEvent* AEvent)
{
    // The net judges a stroke once its press is let go.
    FUndoCoordinator->StepWorkMayHaveEnded();
    // The gesture was already finished by the made-up release, so the real releases do nothing.
    // The mark goes with the last button, and the next press is an ordinary one.
    if (FCanvasPress.Ended) {
        if (AEvent->buttons() == Qt::NoButton) FCanvasPress.Ended = false;
        return;
    }
    // Comes before the guard's early return, so a recorded press does not stay held when its
    // release is swallowed. The release of another button leaves the record as it is.
    if (AEvent->button() == FCanvasPress.Button) FCanvasPress.Held = false;
    // This is the release the guard was waiting for. Stopping the timer with it opens the canvas
    // at once, so a quick stroke after closing a dialog need not wait for the 250 ms to run out.
    if (FMainCanvas->ConsumeSuppressedMouseInput()) {
        FWorkspaceMouseGuardTimer->stop();
        return;
    }
    const TShiftState shift = ShiftOf(*AEvent);
    const TPoint raw = CanvasPointOf(FUiControls.PaintBox, *AEvent);
    const TEditorMouseButton button = ButtonOf(AEvent->button());
    const bool panning = FMainCanvas->GetViewPanActive();
    if (!panning && FGraphicsWorkspace->DispatchLayerMouseUp(FWorkspaceState->State(), button, shift, raw.X, raw.Y,
                                                             WorkspaceInputHandlers(), CanvasLayerHandlers()))
        return;
    if (!panning && TextToolTakesCanvas(*this) && TextToolCanvasMouseUp(button)) return;
    const TPoint image = SnapImageMouse(FViewportCoordinator->ScreenMouseToImageMouse(raw.X, raw.Y), shift);
    FMainCanvas->BeginStatusUpdateCapture();
    // The host ends the gesture and returns what has to follow: selection buttons, characters and
    // previews. The steps below keep an order in which the characters are brought up to date
    // before anything is shown from them.
    const TGraphicsMouseUpPlan plan =
        FGraphicsWorkspace->MouseUp(shift, image, FViewportCoordinator->PixelScreenWidth(),
                                    FViewportCoordinator->PixelScreenHeight(), !QueryEditMode(), QueryDrawTool(),
                                    BuildEditorMouseCallbacks());
    if (FMainCanvas->ConsumeStatusUpdateRequest()) UpdateStatus();
    if (plan.UpdateSelection) UpdateSelectionButtonState();
    // A stroke drawn with a held key goes on when a mouse button is let go. It ends with its own
    // key, through EndBrushStroke or the other places that finish strokes.
    if (FGraphicsWorkspace->GetBrushStrokeActive() && !FGraphicsWorkspace->GetBrushStrokeFromKeyboard())
        FGraphicsWorkspace->FinishBrushStroke();
    if (plan.SyncCharacters) SyncCharacterDocument(false);
    if (plan.SchedulePreview) SchedulePreviewRefresh();
    // Scheduling alone leaves the refresh for later; the flush carries it out now, since the
    // drawing is finished.
    if (plan.FlushPreview) FlushPreviewRefresh();
    if (plan.RefreshCharacterPreview && FCharacterPreviewCoordinator) {
        // After a sync the character document already matches the picture, so showing it again is
        // enough. Without one, the preview has to take the characters from the picture itself.
        if (plan.SyncCharacters)
            FCharacterPreviewCoordinator->UpdateVisible();
        else
            FCharacterPreviewCoordinator->RefreshFromImage();
    }
}

void TMainForm::CanvasDblClick(QMouseEvent* AEvent)
{
    // The second press of a double click comes as this event alone: first it presses as any press
    // does (the world map and the layers above the picture tell it by its ssDouble).
    const TEditorWorkspaceState began = FWorkspaceState->State();
    CanvasMouseDown(AEvent);
    // The rest belongs to the workspace where the double click began: a press that left it (a world
    // map cell opens its screen) leaves nothing under the pointer that the person aimed at.
    if (FWorkspaceState->State() != began) return;
    // A guarded canvas (also one a dialog the press ran guards now) takes no double click; the
    // other buttons' double clicks are presses only.
    if (FWorkspaceMouseGuardTimer->isActive() || AEvent->button() != Qt::LeftButton) return;
    if (FExchangeCommands && FExchangeCommands->AtariExportPreviewActive()) return;
    const TPoint raw = CanvasPointOf(FUiControls.PaintBox, *AEvent);
    if (DliCanvasDblClick(raw)) return;
    if (FWorkspaceState->IsScreenLayout()) {
        LayoutCellDblClick(raw);
        return;
    }
    // In the picture a double click has one use left here: closing the polygon of the scalpel.
    // With another tool, another scalpel mode or players being edited, the press made above was
    // all there is to do.
    if (!FWorkspaceState->IsGraphics() || DrawToolContext().PmgCanvasEditing || QueryDrawTool() != TDrawTool::dtScalpel ||
        FState.ScalpelMode != TScalpelInputMode::simPolygon)
        return;
    const TShiftState shift = ShiftOf(*AEvent);
    const TPoint image = SnapImageMouse(FViewportCoordinator->ScreenMouseToImageMouse(raw.X, raw.Y), shift);
    FMainCanvas->BeginStatusUpdateCapture();
    // The status line and the selection buttons are refreshed only if the polygon was really
    // closed.
    if (FGraphicsWorkspace->CompleteScalpelPolygon(image, FViewportCoordinator->PixelScreenWidth(),
                                                   FViewportCoordinator->PixelScreenHeight(),
                                                   BuildEditorMouseCallbacks())) {
        if (FMainCanvas->ConsumeStatusUpdateRequest()) UpdateStatus();
        UpdateSelectionButtonState();
    }
}

// The character of a layout cell becomes the stamp's, chosen in the character preview and opened
// in the studio.
void TMainForm::LayoutCellDblClick(TPoint ARaw)
{
    const TCharacterMap* map = FTileMapFeature ? FTileMapFeature->ActiveMap() : nullptr;
    TPoint at;
    // The click may miss the map, and the map or the grid host may not exist. Nothing is selected
    // then.
    if (map == nullptr || !FGridWorkspace || !FGridWorkspace->MapCellAtMouse(ARaw.X, ARaw.Y, at)) return;
    const TCharacterCellRef cell = map->GetCell(at.X, at.Y);
    // A cell can name a set the document does not hold or a character past 127, the last one in a
    // set of 128. SelectCharacter would clamp such a cell to a different character, so it is left
    // alone here.
    if (cell.CharacterSetIndex >= FSession->CharacterDocument().CharacterSetCount() || cell.CharacterIndex >= 128) return;
    SelectCharacter(cell.CharacterSetIndex, cell.CharacterIndex, cell.Attribute, true);
    if (!FCharacterPreviewCoordinator) return;
    // Asked twice, because opening the window is a request that need not succeed. Toggle is called
    // only for a hidden window, since on a visible one it would close it.
    const auto shown = [this] { return FWindowCoordinator->IsVisible(TWorkWindowId::wwCharacterPreview); };
    if (!shown()) FCharacterPreviewCoordinator->Toggle();
    TCharacterPreviewWindow* preview = CharacterPreviewWindow();
    if (preview == nullptr || !shown()) return;
    // Selected once more, because the preview may have been opened just now, after SelectCharacter
    // had already run without it.
    preview->SelectCharacter(cell.CharacterSetIndex, cell.CharacterIndex);
    preview->EditSelectedCharacter();
}

// Brings whatever is being drawn or dragged to a regular end before StepHistory changes the
// document. Without a gesture in progress its steps do nothing.
void TMainForm::EndGestureInProgress()
{
    // A click on a world map cell places its screen only once no second click came.
    if (FWorldMapHost) FWorldMapHost->CommitPendingPlacement();
    if (FCanvasPress.Held) {
        // The press ends where the pointer last was, with the keys held then: the history key's
        // own modifiers must not snap or square what was drawn.
        QMouseEvent release(QEvent::MouseButtonRelease, FCanvasPress.At, FCanvasPress.GlobalAt, FCanvasPress.Button,
                            Qt::NoButton, FCanvasPress.Modifiers);
        // The made-up release runs through the ordinary handler, so the stroke gets the same
        // ending as with a real one, previews and characters included. It says that no button is
        // down any more.
        CanvasMouseUp(&release);
        // Must be set after the call above: CanvasMouseUp returns early when it finds the mark and
        // would leave the stroke open. From here on, the mark makes the rest of the real press do
        // nothing.
        FCanvasPress.Ended = true;
        // The rest of the press draws nothing: the brush outline at the pointer goes with the
        // stroke and comes back at the pointer's next move after the press.
        if (FWorkspaceState->IsGraphics() && FMainCanvas->KeyboardCursorValid()) {
            // The position is copied before the cursor is cleared, because the cell it stood on
            // still has to be repainted.
            const TPoint cursor = FMainCanvas->KeyboardCursor();
            FMainCanvas->ClearKeyboardCursor();
            FRenderCoordinator->InvalidatePixelCell(cursor);
            UpdateStatus();
        }
        if (FUiControls.PaintBox != nullptr && QWidget::mouseGrabber() == FUiControls.PaintBox)
            FUiControls.PaintBox->releaseMouse();
    }
    // A marker dragged on the character rows bar holds an entry of the program a step replaces.
    if (FDliCoordinator && FDliWorkspace->DraggingMarker()) FDliCoordinator->EndMarkerDrag();
    // A stroke of the held draw key: its next press starts a stroke of its own.
    EndBrushStroke();
}

void TMainForm::EndBrushStroke()
{
    // With no stroke in progress the undo mark, the draw key and the previews are left as they
    // are.
    if (!FGraphicsWorkspace->GetBrushStrokeActive()) return;
    FGraphicsWorkspace->FinishBrushStroke();
    FGraphicsWorkspace->SetStrokeUndoPushed(false);
    FGraphicsWorkspace->SetKeyboardDrawKey(0);
    FUndoCoordinator->StepWorkMayHaveEnded();
    // The waiting preview is shown first, then the characters are read anew from the finished
    // pixels. The key's stroke has no mouse release to do this for it.
    FlushPreviewRefresh();
    RefreshCharacterPreviewFromPixels();
}

// Ends a stroke that was not allowed without refreshing any preview. If a mouse press is behind
// it, the press is marked as ended, so the pointer draws nothing more until the buttons are up.
void TMainForm::EndRefusedStroke()
{
    FGraphicsWorkspace->FinishBrushStroke();
    FGraphicsWorkspace->SetStrokeUndoPushed(false);
    FGraphicsWorkspace->SetKeyboardDrawKey(0);
    if (FCanvasPress.Held) FCanvasPress.Ended = true;
}

bool TMainForm::StrokeGoing() const
{
    // A stroke counts as going once its undo step has been taken and the button or key that draws
    // it is still held. A press already ended by a history key does not count, even while the
    // button is down.
    if (!FGraphicsWorkspace || !FGraphicsWorkspace->StrokeUndoPushed()) return false;
    return (FCanvasPress.Held && !FCanvasPress.Ended) || FGraphicsWorkspace->KeyboardDrawKey() != 0;
}

void TMainForm::StepHistory(bool ARedo, int ASteps)
{
    // Comes first, so a half-drawn stroke becomes a finished step and an undo takes back that
    // stroke, not the step before it. It also means no gesture still refers to parts of the
    // document the step replaces.
    EndGestureInProgress();
    // A guide held on a ruler is no drawing: like Escape, the step puts it back. It may belong
    // to a screen the step takes away.
    CancelGuideDrag();
    // The screen is remembered by its number and compared after the step. If the step led to
    // another screen, the guides are told, since they belong to the screen shown.
    const std::uint32_t screen = FSession->ActiveScreenContext().ActiveScreenId();
    {
        // A step that brings an editor back brings its windows too; the keys stay where they are.
        const TQuietShows quiet(*FWindowCoordinator);
        if (ARedo) FUndoCoordinator->RedoSteps(ASteps);
        else FUndoCoordinator->UndoSteps(ASteps);
    }
    if (FSession->ActiveScreenContext().ActiveScreenId() != screen && FCanvasGuideCoordinator)
        FCanvasGuideCoordinator->ScreenChanged();
}

bool TMainForm::CanvasWheel(QWheelEvent* AEvent)
{
    const QPoint delta = AEvent->angleDelta();
    // The vertical turn counts, and the horizontal one stands in when there is none: 0, 120 gives
    // 120, and -120, 0 gives -120.
    const std::int32_t amount = delta.y() != 0 ? delta.y() : delta.x();
    const TPoint screen = PointOf(AEvent->globalPosition());
    // The controller decides whether the turn zooms and calls the viewport back with the position
    // on the screen, so the zoom can keep to the place under the pointer.
    const bool handled = FMainCanvas->HandleMouseWheel(
        FState.MouseWheelZoom, FCanvasView.get(), amount, screen,
        [this](std::int32_t AWheelDelta, TPoint AMousePos) { FViewportCoordinator->ZoomAtMouse(AWheelDelta, AMousePos); });
    if (handled) AEvent->accept();
    return handled;
}

// The canvas's own keys, after every shortcut stage passed the key on.
bool TMainForm::CanvasKeyAction(const TKeyInput& AKey)
{
    TShortcutAction action;
    TEditorKeyAction keyAction;
    // False hands the key on, since it has no action on the canvas. Further down, true also stands
    // for keys that are taken without effect, so that nobody else acts on them.
    if (!FCommandCoordinator->ResolveEditorAction(AKey.Key, AKey.Shift, action, keyAction)) return false;
    const TDrawTool tool = QueryDrawTool();
    // Rectangle and ellipse need two corners, which a single point under the cursor cannot give.
    // The draw key is taken and does nothing.
    if (keyAction.Command == TEditorKeyCommand::ekcDrawAtCursor &&
        (tool == TDrawTool::dtRectangle || tool == TDrawTool::dtEllipse))
        return true;
    // A press the coordinator does not accept is still taken here, so it goes no further.
    if (!FCommandCoordinator->AcceptPress(AKey.Key, action)) return true;
    // While the mouse is drawing a brush stroke the draw key must not join in, or key and button
    // would share one stroke and one of them would end it for the other.
    if (keyAction.Command == TEditorKeyCommand::ekcDrawAtCursor && FGraphicsWorkspace->GetBrushStrokeActive() &&
        !FGraphicsWorkspace->GetBrushStrokeFromKeyboard())
        return false;
    const bool draws = keyAction.Command == TEditorKeyCommand::ekcDrawAtCursor ||
                       (keyAction.Command == TEditorKeyCommand::ekcMoveCursor && keyAction.DrawWhileMoving);
    // The rest of a held draw key whose stroke was refused draws nothing, as the rest of a press.
    if (draws && FRefusedDrawKey != 0) {
        // The plain draw key is swallowed, but an arrow held with it still moves the cursor, with
        // the drawing part switched off.
        if (keyAction.Command == TEditorKeyCommand::ekcDrawAtCursor) return true;
        keyAction.DrawWhileMoving = false;
    }
    // Tells DrawAtKeyboardCursor, called deep inside the dispatch, that a brush stroke may stay
    // open between key repeats. It has to be set before the dispatch and is taken back after it,
    // so that other callers draw single points.
    FGraphicsWorkspace->SetKeyboardStrokeInput(
        tool == TDrawTool::dtBrush &&
        (keyAction.Command == TEditorKeyCommand::ekcDrawAtCursor || (draws && keyAction.DrawWhileMoving)));
    // Slots are counted from 0, so a mode with 4 logical colours has 3 as its last slot.
    const int maxSlot = GetAtariGraphicsModeInfo(FSession->GraphicsMode()).LogicalColorCount - 1;
    const TGraphicsKeyRouteResult result = FGraphicsWorkspace->DispatchKeyAction(
        FWorkspaceState->State(), FCanvasView->Focus(),
        [this](std::int32_t AValue, const TEditorKeyAction&) { DrawPmgAtKeyboardCursor(AValue != 0); },
        BuildEditorKeyCallbacks(), WorkspaceInputHandlers(), FMaskToolValue,
        QueryEditMode(), tool != TDrawTool::dtSelect && tool != TDrawTool::dtMove, DrawToolContext().PmgCanvasEditing,
        keyAction, maxSlot);
    // A stroke still open after the dispatch needs to know which key ends it. For the plain draw
    // key that is the key pressed. When drawing while moving, the key pressed is an arrow, so the
    // held draw key is looked up from the action instead.
    if (result.ExecutedGenericAction && result.Handled && FGraphicsWorkspace->GetBrushStrokeActive()) {
        std::uint16_t drawKey = 0;
        if (keyAction.Command == TEditorKeyCommand::ekcDrawAtCursor) drawKey = AKey.Key;
        else if (keyAction.DrawWhileMoving)
            FCommandCoordinator->ModifierActionActive(TShortcutAction::saDrawAtCursor, AKey.Shift, drawKey);
        FGraphicsWorkspace->SetKeyboardDrawKey(drawKey);
    }
    FGraphicsWorkspace->SetKeyboardStrokeInput(false);
    // Noted once, at the first refusal, so the repeats of the held key do not start the stroke
    // again. For a cursor move the key stored at first is the arrow, and the lookup below replaces
    // it with the draw key that is held.
    if (draws && FRefusedDrawKey == 0 && FSession->OpenUndoStepsRefusal()) {
        FRefusedDrawKey = AKey.Key;
        if (keyAction.Command == TEditorKeyCommand::ekcMoveCursor)
            FCommandCoordinator->ModifierActionActive(TShortcutAction::saDrawAtCursor, AKey.Shift, FRefusedDrawKey);
    }
    // Clearing the pixel at the cursor goes through the generic callbacks, which leave the
    // characters alone, so they are caught up here. The character document is synchronised before
    // the previews are refreshed, since they may show it. Mask edits change no pixels and skip
    // this.
    if (result.ExecutedGenericAction && result.Handled && !QueryEditMode() &&
        keyAction.Command == TEditorKeyCommand::ekcDeleteAtCursor) {
        // The pixel cleared is drawing too: the characters follow it.
        if (CharacterMode()) SyncCharacterDocument(false);
        SchedulePreviewRefresh();
        FlushPreviewRefresh();
        RefreshCharacterPreviewFromPixels();
    }
    return result.Handled;
}

void TMainForm::DrawAtKeyboardCursor()
{
    FViewportCoordinator->EnsureKeyboardCursor();
    // The text tool writes nothing here: the key places its anchor, as a click does.
    if (QueryDrawTool() == TDrawTool::dtText && FTextToolCoordinator) {
        FTextToolCoordinator->SetAnchorAtPixel(FMainCanvas->KeyboardCursor());
        return;
    }
    // When players are edited their feature draws the point and reports that it did. The picture
    // below must then stay as it is.
    if (DrawPmgAtKeyboardCursor(true)) return;
    // In the mask the key sets bits, whatever value the tool held before. Pixel drawing does not
    // touch the value.
    if (QueryEditMode()) FMaskToolValue = 1;
    ApplyToolAtPixel(FMainCanvas->KeyboardCursor());
    // A single point is closed at once, so the next press takes its own undo step. A held brush
    // key skips this: its stroke stays open, and CanvasKeyAction remembers the key that will end
    // it.
    if (!(FGraphicsWorkspace->KeyboardStrokeInput() && QueryDrawTool() == TDrawTool::dtBrush)) {
        FGraphicsWorkspace->SetStrokeUndoPushed(false);
        FGraphicsWorkspace->FinishBrushStroke();
        FlushPreviewRefresh();
        // The stamp keeps the characters itself; other tools drew pixels the characters must follow.
        if (QueryDrawTool() != TDrawTool::dtCharacterCell) RefreshCharacterPreviewFromPixels();
    }
}

void TMainForm::RefreshCharacterPreviewFromPixels()
{
    // The characters depend on the pixels only in a character mode, and an edit of the mask leaves
    // the pixels alone, so both cases are left out.
    if (!QueryEditMode() && CharacterMode() && FCharacterPreviewCoordinator)
        FCharacterPreviewCoordinator->RefreshFromImage();
}

void TMainForm::MoveKeyboardCursor(std::int32_t ADx, std::int32_t ADy, bool ADraw)
{
    FViewportCoordinator->EnsureKeyboardCursor();
    // The stamp works on whole character cells, so the host is told about it and gets the cell's
    // size, 8 by 8 in the hires character mode and 4 by 8 in the others.
    const bool characterStamp = QueryGraphicsWorkspace() && QueryDrawTool() == TDrawTool::dtCharacterCell && CharacterMode();
    const std::int32_t cellWidth = FSession->GraphicsMode() == TAtariGraphicsMode::agmHiresChar ? 8 : 4;
    const TGraphicsCursorMoveResult result = FGraphicsWorkspace->MoveKeyboardCursor(
        ADx, ADy, DrawToolContext().PmgCanvasEditing, characterStamp, FSession->Image().Width(),
        FSession->Image().Height(), FViewportCoordinator->ScreenPixelWidth(), FViewportCoordinator->ScreenPixelHeight(),
        cellWidth, 8);
    // Drawing does not depend on the cursor having moved: at the picture's edge the key still
    // draws where the cursor stands. The drawing does its own repainting, so the branch below
    // serves plain moves alone.
    if (ADraw) {
        DrawAtKeyboardCursor();
    } else if (result.Moved) {
        // The player cursor follows screen positions that need not match one pixel of the picture,
        // so all views are repainted. In the picture the cell left and the cell entered are
        // enough.
        if (DrawToolContext().PmgCanvasEditing) {
            InvalidateViews();
        } else {
            if (result.OldCursorValid) FRenderCoordinator->InvalidatePixelCell(result.OldCursor);
            FRenderCoordinator->InvalidatePixelCell(FMainCanvas->KeyboardCursor());
        }
    }
    if (result.Moved) FViewportCoordinator->EnsureKeyboardCursorVisible();
    UpdateStatus();
}

void TMainForm::CancelGuideDrag()
{
    if (!FCanvasGuideCoordinator || !FCanvasGuideCoordinator->Controller().Dragging()) return;
    // The mouse is released only if one of the two rulers holds it, so a grab by another widget is
    // not broken. The coordinator is told in either case and drops the drag as a lost capture.
    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber != nullptr &&
        (grabber == FUiControls.HorizontalGuideRulerPaintBox || grabber == FUiControls.VerticalGuideRulerPaintBox))
        grabber->releaseMouse();
    FCanvasGuideCoordinator->RulerCaptureLost();
}

void TMainForm::CancelTransientState()
{
    CancelGuideDrag();
    // The answer is kept for the step further down, where it decides whether the selection
    // survives. The gesture has to be cancelled before the general clearing, which would leave no
    // way to tell that there was one.
    const bool scalpelCancelled = FGraphicsWorkspace->CancelScalpelGesture();
    FGraphicsWorkspace->FinishBrushStroke();
    FGraphicsWorkspace->SetStrokeUndoPushed(false);
    FGraphicsWorkspace->FreeMoveBlock();
    FMainCanvas->SetPastePreviewActive(false);
    if (FTileMapFeature) FTileMapFeature->CellCommands().ResetPastePreview();
    // A first cancel ends only a scalpel gesture, a second one the selection.
    if (!scalpelCancelled) FMainCanvas->ClearSelection();
    // One selection is cleared according to the workspace in use. The last branch covers the
    // screen layout and the picture as well, where clearing the map's selection changes nothing of
    // the picture.
    if (FWorkspaceState->IsWorldMap()) FWorldMapWorkspace->ClearSelection();
    else if (FWorkspaceState->IsTile()) FTileWorkspace->ClearSelection();
    else FMapWorkspace->ClearSelection();
    FMainCanvas->SetDragging(false);
    UpdateSelectionButtonState();
    InvalidateViews();
    UpdateStatus();
}

bool TMainForm::ExecuteWorkspaceCommand(TWorkspaceEditCommand ACommand)
{
    const TWorkspaceCommandPlan plan = PlanWorkspaceEditCommand(ACommand, FState.RollStep, FWorkspaceState->IsWorldMap(),
                                                                FWorkspaceState->IsCharacterGrid(),
                                                                DrawToolContext().PmgCanvasEditing);
    // False is returned here and nowhere else, for a command the current workspace does not
    // support. From then on the command counts as handled, even when it changes nothing or fails
    // with a message.
    if (!plan.Supported) return false;
    // If the grid or the player feature declines, the command goes on to the common part below,
    // which is how undo and redo can still reach the shared history.
    if (plan.Target == TWorkspaceCommandTarget::wctCharacterGrid && ExecuteTileMapWorkspaceCommand(ACommand, plan))
        return true;
    if (plan.Target == TWorkspaceCommandTarget::wctPmg && ExecutePmgWorkspaceCommand(ACommand, plan)) return true;
    try {
        const auto pushUndo = [this] { FUndoCoordinator->PushUndo(); };
        // Mirroring, rotating and rolling act on the picture here. For another target that did not
        // take the command above, it ends without a change.
        if (plan.HasTransform) {
            if (plan.Target == TWorkspaceCommandTarget::wctImage)
                ApplyMutationPlan(FGraphicsWorkspace->ExecuteImageTransform(plan.TransformKind, plan.RollDelta, pushUndo));
            return true;
        }
        // The world map has its own clipboard, but undo and redo are left out of this branch
        // because the history is shared by all workspaces and runs through StepHistory.
        if (plan.Target == TWorkspaceCommandTarget::wctWorldMap && ACommand != TWorkspaceEditCommand::wecUndo &&
            ACommand != TWorkspaceEditCommand::wecRedo) {
            if (FWorldMapHost) FWorldMapHost->ExecuteClipboardCommand(ACommand);
            return true;
        }
        switch (ACommand) {
        case TWorkspaceEditCommand::wecUndo:
        case TWorkspaceEditCommand::wecRedo:
            StepHistory(ACommand == TWorkspaceEditCommand::wecRedo, 1);
            break;
        case TWorkspaceEditCommand::wecCopy:
            // The selection goes to the program's own clipboard first and then to the system's, so
            // it can be pasted here and in other programs.
            if (plan.Target == TWorkspaceCommandTarget::wctImage)
                FGraphicsWorkspace->CopyImageSelection(FGraphicsWorkspace->ActiveRect(), !QueryEditMode());
            if (plan.Target == TWorkspaceCommandTarget::wctImage) CopySelectionToSystemClipboard();
            UpdateStatus();
            break;
        case TWorkspaceEditCommand::wecCut:
            if (plan.Target == TWorkspaceCommandTarget::wctImage) {
                ApplyMutationPlan(FGraphicsWorkspace->CutImageSelectionWithPlan(FGraphicsWorkspace->ActiveRect(), pushUndo,
                                                                                !QueryEditMode()));
                CopySelectionToSystemClipboard();
            }
            break;
        case TWorkspaceEditCommand::wecPaste:
            if (plan.Target == TWorkspaceCommandTarget::wctImage) {
                // Pasting in the picture takes the program's own block, not the system clipboard.
                // An empty one gives a message; otherwise the block first hangs on the pointer as
                // a preview.
                if (FGraphicsWorkspace->ClipboardBlock() == nullptr)
                    AppMessageDlg("Schowek programu jest pusty.",
                                  TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                else
                    ApplyMutationPlan(FGraphicsWorkspace->BeginClipboardPaste());
            }
            break;
        default: break;
        }
    } catch (const Exception& e) {
        // The error is shown to the user and goes no further, so the caller sees a handled
        // command.
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    return true;
}

namespace main_form_canvas_cpp {

bool ConfirmCommand(const std::string& AQuestion)
{
    // Anything but yes counts as no, also when the dialog is closed without an answer.
    return AppMessageDlg(AQuestion, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
}

} // namespace main_form_canvas_cpp

void TMainForm::ExecuteClear(const TClearImageOption& AOption)
{
    const TClearImagePlan plan =
        PlanClearImage(AOption, FMainCanvas->GetHasSelection(), FMainCanvas->GetSelectionRect(),
                       FSession->PmgDocument().Enabled(), FSession->Image().Width(), FSession->Image().Height());
    const TClearOperationMessage message = ClearPlanMessage(plan);
    // A plan without a question has nothing to clear. It may carry a message for the user, and
    // when none is required the command ends silently.
    if (!message.Confirmation) {
        if (message.Required)
            AppMessageDlg(AppText(message.TextKey, message.DefaultText), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // The active player or missile: its feature clears it and takes the undo step.
    if (plan.Action == TClearImageAction::ciaPmg) {
        if (ConfirmCommand(ClearPlanQuestion(plan))) ClearPmgScope(plan.SelectionOnly);
        ArmWorkspaceMouseGuard();
        return;
    }
    // The clearing works on a copy of the selection, so it does not depend on the canvas keeping
    // its selection unchanged meanwhile. The copy has to live until the command has run, because
    // the executor gets its address.
    const TSelectionRegion region = FMainCanvas->SelectionRegion().Clone();
    // The exact shape matters only if the clearing is limited to the selection and that selection
    // is a mask. In other cases the executor gets null and goes by the plan alone.
    const bool maskRegion = plan.SelectionOnly && region.IsMask();
    try {
        TEditorCommand command;
        command.Description = QueryUndoDescription();
        command.Question = ClearPlanQuestion(plan);
        command.Execute = ClearPlanExecutor(plan, *FSession, maskRegion ? &region : nullptr);
        // The runner asks the question and carries the command out. The picture is committed, with
        // the characters rebuilt from it, only when the command was done, so an answer of no
        // leaves the document unmarked.
        if (RunEditorCommand(*FSession, command, ConfirmCommand) == TEditorCommandResult::ecrDone) CommitImageChange(true);
    } catch (const Exception& e) {
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    ArmWorkspaceMouseGuard();
}

void TMainForm::ExecuteCharacterAttribute(const TCharacterAttributeOption& AOption)
{
    // The tile editor and the screen layout act on their grid (the cell under its cursor or its
    // selection); elsewhere on the character screen of the picture.
    TCharacterAttributeContext context;
    context.CharacterMode = CharacterMode();
    context.GridWorkspace = FWorkspaceState->IsTile() || FWorkspaceState->IsScreenLayout();
    TTileMapCellCommands* cells = FTileMapFeature ? &FTileMapFeature->CellCommands() : nullptr;
    // Null outside the grid workspaces and also when the grid editor has nothing open. The context
    // below reports both, so the planner can answer with a message.
    TCharacterCellGrid* grid = context.GridWorkspace && cells != nullptr ? cells->ActiveGrid() : nullptr;
    if (context.GridWorkspace) {
        // Each question to the grid is asked only when there is one. Otherwise the context gets
        // false and empty values, and the planner sees a grid workspace without a grid.
        context.GridPresent = grid != nullptr;
        context.HasSelection = grid != nullptr && cells->ActiveGridHasSelection();
        context.SelectionRect = grid != nullptr ? cells->ActiveGridSelectionRect() : TRect{};
        context.CursorValid = grid != nullptr && cells->ActiveGridCursorValid();
        context.CursorCell = grid != nullptr ? cells->ActiveGridCursor() : TPoint{};
    } else {
        context.HasSelection = FMainCanvas->GetHasSelection();
        context.SelectionRect = FMainCanvas->GetSelectionRect();
    }
    context.ImageWidth = FSession->Image().Width();
    context.ImageHeight = FSession->Image().Height();
    const TCharacterAttributePlan plan = PlanCharacterAttribute(AOption, context);
    const TCharacterAttributeMessage message = CharacterAttributePlanMessage(plan);
    if (message.Required) {
        AppMessageDlg(AppText(message.TextKey, message.DefaultText), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        ArmWorkspaceMouseGuard();
        return;
    }
    // A plan that is neither ready nor comes with a message ends here without a change.
    if (plan.Status != TCharacterAttributePlanStatus::capsReady) return;
    try {
        if (plan.OnGrid) {
            // As every grid edit: the editors' undo step (with the project in the layout view), the
            // cells, then the feature's catching up. A command that changed nothing takes its step back.
            TUndoManager& undo = FSession->UndoManager();
            // The newest step is remembered because announcing the change need not push one. If
            // the top of the history is the same afterwards and the command changes nothing, no
            // step may be taken back, or an earlier edit would be lost from the history.
            const TUndoState* newest = undo.Newest();
            FTileMapFeature->NotifyBeforeChange();
            const bool pushed = undo.Newest() != newest;
            if (!ExecuteCharacterAttributePlan(plan, AOption.Action, &FSession->CharacterDocument(), grid)) {
                // Returns before CommitGridChange, so a command without effect leaves neither an
                // undo step nor a marked change behind.
                if (pushed) FSession->TakeBackUndoStep();
                return;
            }
            FTileMapFeature->CommitGridChange();
            return;
        }
        const TEditorCommandExecutor execute = CharacterAttributePlanExecutor(
            plan, AOption.Action, *FSession, nullptr, TEditorSessionChangePart::escScreenContext);
        TEditorCommand command;
        command.Description = QueryUndoDescription();
        // The cells are read from the picture as it is now.
        command.Execute = [this, execute] {
            SyncCharacterDocument(false);
            return execute();
        };
        // The command has no question, so the runner gets an empty function in place of the
        // confirmation.
        if (RunEditorCommand(*FSession, command, {}) == TEditorCommandResult::ecrDone) {
            InvalidateViews();
            UpdateStatus();
        }
    } catch (const Exception& e) {
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TMainForm::ApplyMutationPlan(const TGraphicsMutationUiPlan& APlan)
{
    // A rotated fragment that does not fit the picture is refused with a message, and none of the
    // refreshes below is made. A plan that changed nothing ends silently at the next test.
    if (APlan.Status == TGraphicsMutationStatus::gmsRotatedSelectionOutsideImage) {
        AppMessageDlg("Obrocony fragment nie miesci sie w obrazie od lewego gornego rogu zaznaczenia.",
                      TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    if (APlan.Status != TGraphicsMutationStatus::gmsChanged) return;
    // The size fields and the canvas follow the new picture before the views are repainted further
    // down, so nothing is painted into the old size.
    if (APlan.ResizeCanvas) {
        if (FUiControls.WidthEdit != nullptr) FUiControls.WidthEdit->setText(QString::number(FSession->Image().Width()));
        if (FUiControls.HeightEdit != nullptr) FUiControls.HeightEdit->setText(QString::number(FSession->Image().Height()));
        UpdateCanvasSize();
    }
    if (APlan.UpdateSelection) {
        const TSelectionRegion& region = FMainCanvas->SelectionRegion();
        // A freehand selection keeps its shape when the plan gives the same bounds, for setting a
        // rectangle would replace the mask. If the mask's bounds are 10, 10 to 30, 30 and the plan
        // says the same, it stays; with other bounds the plain rectangle is set.
        if (!(region.IsMask() && region.Bounds() == APlan.SelectionRect)) FMainCanvas->SetSelectionRect(APlan.SelectionRect);
        UpdateSelectionButtonState();
    }
    // The commit repaints the views and writes the status line itself, so the two flags are read
    // only without it.
    if (APlan.CommitImageChange) {
        CommitImageChange(APlan.SyncCharacters);
    } else {
        if (APlan.InvalidateViews) InvalidateViews();
        if (APlan.UpdateStatus) UpdateStatus();
    }
    if (APlan.RefreshCharacterPreview && FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->UpdateVisible();
    if (APlan.SchedulePreview) SchedulePreviewRefresh();
    if (APlan.FlushPreview) FlushPreviewRefresh();
}

void TMainForm::SelectCharacter(int ASetIndex, int ACharacterIndex, bool AAttribute, bool AUpdatePreview)
{
    // Negative numbers become 0. The upper limits follow only when there are sets to limit by:
    // with 2 sets, set 5 and character 200 become 1 and 127, while without sets 200 is stored as
    // it is.
    int set = std::max(ASetIndex, 0);
    int character = std::max(ACharacterIndex, 0);
    FStampWorkspace->SetSelectedCharacterAttribute(AAttribute);
    const int sets = FSession->CharacterDocument().CharacterSetCount();
    if (sets > 0) {
        set = std::min(set, sets - 1);
        character = std::min(character, 127);
    }
    FStampWorkspace->SetSelectedCharacterSetIndex(set);
    FStampWorkspace->SetSelectedCharacterIndex(character);
    // The open preview is where the stamp's character is read from, so it shows the new one.
    if (AUpdatePreview)
        if (TCharacterPreviewWindow* preview = CharacterPreviewWindow(); preview != nullptr && sets > 0)
            preview->SelectCharacter(set, character);
    // Comes last, since the range of the stamp is worked out from the set and the character stored
    // above.
    RefreshStampRange();
}

bool TMainForm::ChangeCharacter(int ADelta)
{
    if (ADelta == 0 || !CharacterMode()) return false;
    // The character document may not be built yet, in which case it is made from the picture now.
    // If there is still no set, there is nothing to choose and the method reports false.
    if (FSession->CharacterDocument().CharacterSetCount() == 0) SyncCharacterDocument(true);
    const int sets = FSession->CharacterDocument().CharacterSetCount();
    if (sets == 0) return false;
    const int set = std::clamp(FStampWorkspace->SelectedCharacterSetIndex(), 0, sets - 1);
    // The number goes round within the set of 128. From 126 a step of 5 gives 131 and so 3; from 2
    // a step of -5 gives -3, which the next line turns into 125. The step is reduced first so that
    // a large one cannot overflow the sum.
    int character = ((ADelta % 128) + FStampWorkspace->SelectedCharacterIndex()) % 128;
    if (character < 0) character += 128;
    // The set and the attribute stay as they are; stepping changes the character alone.
    SelectCharacter(set, character, FStampWorkspace->SelectedCharacterAttribute(), true);
    FStampWorkspace->SelectStampSource(TStampSourceKind::sskCharacter);
    UpdateStatus();
    return true;
}

bool TMainForm::PickCharacterAtPixel(TPoint APixel)
{
    if (!CharacterMode()) return false;
    TCharacterDocument& document = FSession->CharacterDocument();
    if (document.CharacterSetCount() == 0) SyncCharacterDocument(true);
    if (document.CharacterSetCount() == 0) return false;
    const int cellWidth = FSession->GraphicsMode() == TAtariGraphicsMode::agmHiresChar ? 8 : 4;
    // Tested before the division, which would turn a small negative position into cell 0.
    if (APixel.X < 0 || APixel.Y < 0) return false;
    // With cells 4 wide, pixel 21, 17 lies in cell 5, 2; in the hires character mode, with cells 8
    // wide, it lies in cell 2, 2. A cell outside the character screen is refused below, even if
    // the pixel is inside the picture.
    const int cellX = APixel.X / cellWidth, cellY = APixel.Y / 8;
    const TCharacterScreen& screen = document.Screen();
    if (cellX >= screen.Width() || cellY >= screen.Height()) return false;
    const std::uint8_t cell = screen.GetCell(cellX, cellY);
    // The low seven bits of the cell are the character and the top bit is its attribute: 0xC1
    // gives character 65 with the attribute set. The character set is not in the cell but belongs
    // to its row, so it is asked for by cellY.
    SelectCharacter(screen.GetLineCharacterSet(cellY), cell & 0x7F, (cell & 0x80) != 0, true);
    FStampWorkspace->SelectStampSource(TStampSourceKind::sskCharacter);
    UpdateStatus();
    return true;
}

void TMainForm::CommitImageChange(bool ARebuildCharacters)
{
    FSession->SetModified(true);
    // A rebuild makes the characters anew from the picture. Without it only the stored layout
    // follows the document, and not in the screen layout workspace or outside character mode.
    if (ARebuildCharacters) SyncCharacterDocument(true);
    else if (!FWorkspaceState->IsScreenLayout() && CharacterMode()) SyncActiveScreenLayoutFromDocument();
    // The screen is captured after the characters are settled, so what is stored for it matches
    // the picture. The views and the status line come last and show the finished state.
    CaptureActiveScreen();
    InvalidateViews();
    UpdateStatus();
}

} // namespace orvik

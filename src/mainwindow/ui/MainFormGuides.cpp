// The main window's guides, rulers and thumbnail: the guide and thumbnail coordinators and their
// ports, the ruler and character-header mouse handlers, the thumbnail work window, and the entry
// points of the guides and thumbnail buttons.
#include "mainwindow/ui/MainForm.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasGuideRulerPresenter.h"
#include "canvas/ui/CanvasGuideOptionsDialog.h"
#include "canvas/ui/ThumbnailWindow.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainThumbnailCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/CanvasGuides.h"
#include "model/DliColorProgram.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtCanvasSurface.h"
#include "platform/qt/ServerWindowPlace.h"
#include "platform/qt/WidgetDevicePixels.h"
#include "shell/AppFont.h"
#include "shell/IconLayout.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/TitleBarButtons.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <exception>
#include <string>

namespace orvik {

namespace main_form_guides_cpp {

using enum TCanvasGuideOrientation;

// Whatever is neither right nor middle falls to the default branch, so a side button of the mouse
// reaches the coordinator as msbLeft.
TMainStripButton StripButton(Qt::MouseButton AButton)
{
    switch (AButton) {
    case Qt::RightButton: return TMainStripButton::msbRight;
    case Qt::MiddleButton: return TMainStripButton::msbMiddle;
    default: return TMainStripButton::msbLeft;
    }
}

// The guide coordinator names cursors in its own terms and this turns them into Qt shapes, for
// both rulers and the character header. A kind without a case here shows as the plain arrow, so a
// new enum value has to be added to the switch to be seen.
Qt::CursorShape CursorShape(TMainStripCursor ACursor)
{
    switch (ACursor) {
    case TMainStripCursor::mscSizeWE: return Qt::SizeHorCursor;
    case TMainStripCursor::mscSizeNS: return Qt::SizeVerCursor;
    case TMainStripCursor::mscHand: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

// Sees the canvas's presses and moves before the form's handlers; never swallows them.
class TCanvasMouseWatch final : public QObject {
public:
    // The parent is more than an owner: eventFilter casts it to QWidget and takes positions in it,
    // so it must be a widget. As its QObject child, the watch is deleted together with it.
    TCanvasMouseWatch(QObject* AParent, std::function<void(QPoint)> AOnMouse)
        : QObject(AParent), FOnMouse(std::move(AOnMouse))
    {
    }

protected:
    // The function try block covers the whole filter, because an exception must not travel through
    // Qt's event dispatch. After a throwing callback the error is reported and false lets the
    // press or move go on to the canvas.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        // Both event types arrive as QMouseEvent, which is what makes the cast valid; a type added
        // to this test must be a mouse event too.
        if (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseMove)
            FOnMouse(PointUnderPointer(*static_cast<QWidget*>(parent()), *static_cast<QMouseEvent*>(AEvent)));
        return QObject::eventFilter(AWatched, AEvent);
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    std::function<void(QPoint)> FOnMouse;
};

} // namespace main_form_guides_cpp

using namespace main_form_guides_cpp;

// Fills two ports with lambdas and builds the coordinators from them. The slots look up the form's
// members when they are called, so they may name objects made later, such as FThumbnailWindow,
// which AttachGuideRulersAndThumbnail creates. The pointers given to the constructors are read
// here, so those objects must already exist.
void TMainForm::CreateGuideAndThumbnailCoordinators()
{
    TMainCanvasGuidePort guide;
    guide.PixelScreenWidth = [this] { return FViewportCoordinator->PixelScreenWidth(); };
    guide.PixelScreenHeight = [this] { return FViewportCoordinator->PixelScreenHeight(); };
    guide.PlayfieldOffset = [this] { return FViewportCoordinator->PlayfieldOffset(); };
    // Finds the canvas's zero point in ruler coordinates, by way of the screen because the two are
    // separate widgets. With the ruler's left edge at global x 300 and the canvas's at 340,
    // AOrigin is 40; with the canvas scrolled 100 pixels further left it is -60. On false AOrigin
    // is left untouched.
    guide.RulerCanvasOrigin = [this](TCanvasGuideOrientation AOrientation, std::int32_t& AOrigin) {
        // The ruler above the canvas carries the vertical guides.
        QWidget* ruler = AOrientation == cgoVertical ? FUiControls.HorizontalGuideRulerPaintBox
                                                     : FUiControls.VerticalGuideRulerPaintBox;
        if (ruler == nullptr || FUiControls.PaintBox == nullptr) return false;
        const QPoint origin = ruler->mapFromGlobal(FUiControls.PaintBox->mapToGlobal(QPoint(0, 0)));
        AOrigin = AOrientation == cgoVertical ? origin.x() : origin.y();
        return true;
    };
    // Going through global coordinates takes in both the scroll position and the different tops of
    // the two widgets. The x of 0 has no effect on the result, since just the y is read back.
    guide.CanvasYToHeader = [this](std::int32_t ACanvasY, std::int32_t& AHeaderY) {
        if (FUiControls.CharacterRowsPaintBox == nullptr || FUiControls.PaintBox == nullptr) return false;
        AHeaderY = FUiControls.CharacterRowsPaintBox->mapFromGlobal(FUiControls.PaintBox->mapToGlobal(QPoint(0, ACanvasY))).y();
        return true;
    };
    // AOther is the coordinate along the guide, not the guide's own position: a vertical guide
    // sits at some x, so it gets the y of the middle of the visible part. That middle is taken
    // from the viewport, because the paint box moves under it when scrolled.
    guide.VisibleCanvasCentre = [this](TCanvasGuideOrientation AOrientation, std::int32_t& AOther) {
        if (FUiControls.ScrollBox == nullptr || FUiControls.PaintBox == nullptr) return false;
        QWidget* viewport = FUiControls.ScrollBox->viewport();
        const QPoint centre = FUiControls.PaintBox->mapFromGlobal(viewport->mapToGlobal(viewport->rect().center()));
        AOther = AOrientation == cgoVertical ? centre.y() : centre.x();
        return true;
    };
    // Qt's ensureVisible takes a point and margins, so the rectangle is given as its centre with
    // half its size plus 16 spare pixels around it. With Left 100 and Width 40 the centre is 120
    // and the margin 36, which brings 84 to 156 into view.
    guide.EnsureCanvasRectVisible = [this](const TRect& ARect) {
        if (FUiControls.ScrollBox == nullptr) return;
        FUiControls.ScrollBox->ensureVisible(ARect.Left + ARect.Width() / 2, ARect.Top + ARect.Height() / 2,
                                             16 + ARect.Width() / 2, 16 + ARect.Height() / 2);
    };
    guide.PushProjectUndo = [this](const std::string& ADescription) { FUndoCoordinator->PushProjectUndo(ADescription); };
    guide.InvalidateGuideViews = [this] {
        FRenderCoordinator->InvalidateViewRegions({TMainViewRegion::mvrGuideRulers, TMainViewRegion::mvrCanvas});
    };
    guide.UpdateTopModeButtons = [this] { UpdateTopModeButtons(); };
    guide.UpdateCanvasSize = [this] { UpdateCanvasSize(); };
    guide.UpdateStatus = [this] { UpdateStatus(); };
    guide.SetStatusText = [this](const std::string& AText) { SetStatusText(AText); };
    guide.ShowError = [](const std::string& AMessage) { AppMessageDlg(AMessage, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); };
    guide.SetRulerCursor = [this](TCanvasGuideOrientation AOrientation, TMainStripCursor ACursor) {
        QWidget* ruler = AOrientation == cgoVertical ? FUiControls.HorizontalGuideRulerPaintBox
                                                     : FUiControls.VerticalGuideRulerPaintBox;
        if (ruler != nullptr) ruler->setCursor(CursorShape(ACursor));
    };
    guide.SetHeaderCursor = [this](TMainStripCursor ACursor) {
        if (FUiControls.CharacterRowsPaintBox != nullptr) FUiControls.CharacterRowsPaintBox->setCursor(CursorShape(ACursor));
    };
    // Entries, markers, the colour editor and the marker hints are the DLI feature's.
    guide.DliEntryIndexAtHeaderY = [this](std::int32_t AHeaderY, int& ALine) {
        // Without the DLI coordinator the answer is -1, which the hint slot below turns away as no
        // entry, and ALine keeps the caller's value.
        return FDliCoordinator ? FDliCoordinator->EntryIndexAtHeaderY(AHeaderY, ALine) : -1;
    };
    guide.DliEntryIndexAtLine = [this](int ALine) {
        return FDliCoordinator ? FDliCoordinator->EntryIndexAtLine(ALine) : -1;
    };
    guide.AddDliEntryAtLine = [this](int ALine) {
        if (FDliCoordinator) FDliCoordinator->AddEntryAtLine(ALine);
    };
    guide.BeginDliMarkerDrag = [this](int AEntryIndex, int ALine) {
        if (FDliCoordinator) FDliCoordinator->BeginMarkerDrag(AEntryIndex, ALine);
    };
    guide.UpdateDliMarkerDrag = [this](std::int32_t AHeaderY) {
        if (FDliCoordinator) FDliCoordinator->UpdateMarkerDrag(AHeaderY);
    };
    guide.EndDliMarkerDrag = [this] {
        if (FDliCoordinator) FDliCoordinator->EndMarkerDrag();
    };
    guide.EditDliColors = [this](int ALine) {
        if (FDliCoordinator) FDliCoordinator->EditColors(ALine);
    };
    guide.ShowDliMarkerHint = [this](int AEntryIndex, std::int32_t) {
        TDliColorProgram& program = FSession->DliProgram();
        // Lets through indexes that exist in the program now: with 3 entries, 0 to 2 pass, while
        // -1 and 3 show nothing.
        if (!FDliCoordinator || AEntryIndex < 0 || AEntryIndex >= program.Count()) return;
        const QPoint screen = QCursor::pos();
        // The hint goes to the pointer's screen position, so the header y passed in is not used.
        // The entry is handed over by its address in the live program and not as a copy, so the
        // pointer must not be used after the program's entries change.
        FDliCoordinator->ShowMarkerHint(&program.GetEntry(AEntryIndex), {screen.x(), screen.y()});
    };
    guide.HideDliMarkerHint = [this] {
        if (FDliCoordinator) FDliCoordinator->HideMarkerHint();
    };
    // The coordinator works on the form's own state: FState goes in by address and the rest as raw
    // pointers out of the form's smart pointers. Those objects have to stay alive for as long as
    // the coordinator uses them.
    FCanvasGuideCoordinator = std::make_unique<TMainCanvasGuideCoordinator>(FSession.get(), FWorkspaceState.get(),
                                                                            FDliWorkspace.get(), &FState, guide);

    TMainThumbnailPort thumbnail;
    thumbnail.QueryScreenPixelWidth = [this] { return FViewportCoordinator->ScreenPixelWidth(); };
    thumbnail.QueryScreenPixelHeight = [this] { return FViewportCoordinator->ScreenPixelHeight(); };
    thumbnail.QueryPixelScreenWidth = [this] { return FViewportCoordinator->PixelScreenWidth(); };
    thumbnail.QueryPixelScreenHeight = [this] { return FViewportCoordinator->PixelScreenHeight(); };
    thumbnail.QueryPixelAspectX = [this] { return FViewportCoordinator->PixelAspectX(); };
    thumbnail.QueryPixelAspectY = [this] { return FViewportCoordinator->PixelAspectY(); };
    thumbnail.QueryVisibleScreenRect = [this] { return FViewportCoordinator->VisibleScreenRect(); };
    thumbnail.QueryViewMode = [this] { return QueryViewMode(); };
    thumbnail.CenterMainViewOnPixel = [this](std::int32_t AX, std::int32_t AY) {
        FViewportCoordinator->CenterMainViewOnScreenPixel(AX, AY);
    };
    thumbnail.SaveSettings = [this] { SaveSettings(); };
    thumbnail.ActiveGrid = [this]() -> const TCharacterCellGrid* { return FTileMapFeature->ActiveGrid(); };
    thumbnail.ActiveRenderProgram = [this]() -> const TDliColorProgram* { return FDliCoordinator->ActiveRenderProgram(); };
    // The corners are in paint box coordinates, so they move with scrolling. The lower one is
    // taken at width and height instead of rect().bottomRight(), which in Qt lies one pixel
    // further in: a viewport 800 wide ends at 800 here, not at 799.
    thumbnail.MainViewCorners = [this](TPoint& ATopLeft, TPoint& ABottomRight) {
        if (FUiControls.ScrollBox == nullptr || FUiControls.PaintBox == nullptr) return false;
        QWidget* viewport = FUiControls.ScrollBox->viewport();
        const QPoint topLeft = FUiControls.PaintBox->mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0)));
        const QPoint bottomRight =
            FUiControls.PaintBox->mapFromGlobal(viewport->mapToGlobal(QPoint(viewport->width(), viewport->height())));
        ATopLeft = {topLeft.x(), topLeft.y()};
        ABottomRight = {bottomRight.x(), bottomRight.y()};
        return true;
    };
    thumbnail.WindowVisible = [this] { return FWindowCoordinator->IsVisible(TWorkWindowId::wwThumbnail); };
    // Until AttachGuideRulersAndThumbnail has made the window there is no size to ask for, and 2
    // is used. The three slots below do nothing in that state.
    thumbnail.WindowPixelSize = [this] { return FThumbnailWindow ? FThumbnailWindow->PixelSize() : 2; };
    thumbnail.UpdateWindowImageSize = [this](std::int32_t AW, std::int32_t AH, std::int32_t AX, std::int32_t AY) {
        if (FThumbnailWindow) FThumbnailWindow->UpdateImageSize(AW, AH, AX, AY);
    };
    thumbnail.InvalidateWindow = [this] {
        if (FThumbnailWindow) FThumbnailWindow->Invalidate();
    };
    thumbnail.SetRefreshTimer = [this](bool AActive) {
        if (FThumbnailWindow) FThumbnailWindow->SetRefreshTimer(AActive);
    };
    thumbnail.ShowWindow = [this] {
        FWindowCoordinator->ShowWindowNear(TWorkWindowId::wwThumbnail, this, DesktopWorkArea(this));
    };
    thumbnail.HideWindow = [this] { FWindowCoordinator->HideWindow(TWorkWindowId::wwThumbnail, false); };
    // A missing or hidden form answers false before ServerWindowCovered is asked, so covered also
    // implies that the window is shown.
    thumbnail.WindowCovered = [this] {
        const QWidget* form = FWindowCoordinator->GetWindow(TWorkWindowId::wwThumbnail).Form;
        return form != nullptr && form->isVisible() && ServerWindowCovered(*form);
    };
    thumbnail.BringWindowToFront = [this] {
        if (QWidget* form = FWindowCoordinator->GetWindow(TWorkWindowId::wwThumbnail).Form) form->raise();
    };
    thumbnail.CaptureWindowPosition = [this] { FWindowCoordinator->CaptureWindow(TWorkWindowId::wwThumbnail, false); };
    thumbnail.WindowClosed = [this] { FWindowCoordinator->WindowClosed(TWorkWindowId::wwThumbnail); };
    thumbnail.DockWindow = [this](TWorkspaceDockAction AAction) {
        return FWindowCoordinator->ExecuteDockAction(TWorkWindowId::wwThumbnail, AAction);
    };
    thumbnail.SetButtonDown = [this](bool ADown) {
        if (FUiShell->GetButton(TIconButtonId::ibThumbnail) != nullptr)
            FUiShell->SetButtonDown(TIconButtonId::ibThumbnail, ADown, TIconButtonId::ibThumbnail);
    };
    thumbnail.ShowOptions = [this](int& APixelIndex, bool& AAlwaysOnTop) {
        return FThumbnailWindow && FThumbnailWindow->ShowOptions(FUiShell->GetButton(TIconButtonId::ibThumbnail),
                                                                 APixelIndex, AAlwaysOnTop);
    };
    thumbnail.ApplyWindowOptions = [this](int APixelIndex, bool AAlwaysOnTop) {
        if (!FThumbnailWindow) return;
        FThumbnailWindow->SetPixelIndex(APixelIndex);
        FThumbnailWindow->SetAlwaysOnTop(AAlwaysOnTop);
    };
    FThumbnailCoordinator = std::make_unique<TMainThumbnailCoordinator>(FSession.get(), FPalette.get(),
                                                                        FWorkspaceState.get(), FPmgWorkspace.get(),
                                                                        &FState, thumbnail);
}

// Lets the renderer ask about guides and the thumbnail without holding their coordinators. The
// pointers are tested at each call, so painting may start before these parts exist; it then sees
// no drag, guide id 0 and preview position 0.
void TMainForm::AssignGuideAndThumbnailRenderSlots(TMainRenderPort& APort)
{
    APort.GuideDragging = [this] { return FCanvasGuideCoordinator && FCanvasGuideCoordinator->Controller().Dragging(); };
    APort.GuideDragId = [this] {
        return FCanvasGuideCoordinator ? FCanvasGuideCoordinator->Controller().DragGuideId() : std::uint32_t(0);
    };
    APort.GuidePreviewPosition = [this] {
        return FCanvasGuideCoordinator ? FCanvasGuideCoordinator->Controller().PreviewPosition() : 0;
    };
    // Joins two sources into one ruler picture: colours, axis, origin and sizes come from the
    // renderer's request, while guides, hover and drag come from the guide coordinator. The drag
    // is read at the moment of painting, so a moved preview shows only after the ruler has been
    // invalidated.
    APort.PaintGuideRuler = [this](const TMainGuideRulerPaint& APaint) {
        if (!FCanvasGuideCoordinator || APaint.Canvas == nullptr) return;
        const TCanvasGuideController& controller = FCanvasGuideCoordinator->Controller();
        TCanvasGuideRulerPresentation p;
        p.Canvas = APaint.Canvas;
        p.ClientRect = APaint.ClientRect;
        p.ClipRect = APaint.Canvas->ClipRect();
        // This is the direction of the ruler itself, not of the guides on it: the horizontal ruler
        // shows the vertical guides.
        p.Orientation = APaint.Horizontal ? TCanvasGuideRulerOrientation::cgroHorizontal
                                          : TCanvasGuideRulerOrientation::cgroVertical;
        p.Axis = APaint.Axis;
        p.ContentOrigin = APaint.ContentOrigin;
        p.BackgroundColor = APaint.BackgroundColor;
        p.TextColor = APaint.TextColor;
        p.BorderColor = APaint.BorderColor;
        p.MarkerColor = APaint.MarkerColor;
        p.HotMarkerColor = APaint.HotMarkerColor;
        p.FontName = AppFontName();
        p.Guides = FCanvasGuideCoordinator->ActiveCanvasGuides();
        p.MinimumMajorPixels = APaint.MinimumMajorPixels;
        p.MarkerSize = APaint.MarkerSize;
        p.HoverGuideId = controller.HoverGuideId();
        // The preview travels beside the collection, which is handed over as it stands.
        // PreviewActive tells whether the drag id and position that follow belong to a drag in
        // progress.
        p.PreviewActive = controller.Dragging();
        p.PreviewGuideId = controller.DragGuideId();
        p.PreviewPosition = controller.PreviewPosition();
        PaintCanvasGuideRuler(p);
    };
    APort.PaintGuideCorner = [](TCanvas& ACanvas, const TRect& AClientRect, TColor AFace, TColor AShadow) {
        PaintGuideRulerCorner(&ACanvas, AClientRect, AFace, AShadow);
    };
    APort.HasThumbnailPaintBox = [this] { return FThumbnailWindow != nullptr; };
    APort.InvalidateThumbnailPaintBox = [this] {
        if (FThumbnailWindow) FThumbnailWindow->Invalidate();
    };
    // The window is tested first because the timer is reached through it. A timer still running
    // for a hidden thumbnail does not count as a pending refresh.
    APort.ThumbnailRefreshPending = [this] {
        return FThumbnailWindow && FThumbnailWindow->RefreshTimer()->isActive() &&
               FWindowCoordinator->IsVisible(TWorkWindowId::wwThumbnail);
    };
}

void TMainForm::AssignThumbnailViewportSlots(TMainViewportUiPort& APort)
{
    APort.UpdateThumbnailSize = [this] {
        if (FThumbnailCoordinator) FThumbnailCoordinator->UpdateSize();
    };
}

void TMainForm::AssignThumbnailPresentationSlots(TMainPresentationUiPort& APort)
{
    APort.InvalidateThumbnailPaintBox = [this] {
        if (FThumbnailWindow) FThumbnailWindow->Invalidate();
    };
}

// Has to run after CreateGuideAndThumbnailCoordinators: apart from PaintThumbnail, the handlers
// bound here use the coordinators without a null check. The rulers and the canvas must exist too,
// since a missing widget is skipped and not bound later by this method.
void TMainForm::AttachGuideRulersAndThumbnail()
{
    // Binds one ruler to the guide coordinator. AOrientation is that of the guides, so the ruler
    // above the canvas is bound with cgoVertical and reports x. Positions are local to the ruler;
    // the RulerCanvasOrigin slot supplies the offset to the canvas.
    const auto ruler = [this](TRetroPaintBox* ABox, TCanvasGuideOrientation AOrientation) {
        if (ABox == nullptr) return;
        const auto coordinate = [AOrientation](QMouseEvent* AEvent) {
            const QPoint at = AEvent->position().toPoint();
            return AOrientation == cgoVertical ? at.x() : at.y();
        };
        // Without tracking, Qt sends moves just while a button is held, and the coordinator would
        // not learn of the pointer passing over a guide.
        ABox->setMouseTracking(true);
        ABox->OnMouseDown = [this, AOrientation, coordinate](TRetroPaintBox*, QMouseEvent* AEvent) {
            FCanvasGuideCoordinator->RulerMouseDown(AOrientation, StripButton(AEvent->button()), false, coordinate(AEvent));
        };
        // The second press of a double click comes as a double click.
        ABox->OnDblClick = [this, AOrientation, coordinate](TRetroPaintBox*, QMouseEvent* AEvent) {
            FCanvasGuideCoordinator->RulerMouseDown(AOrientation, StripButton(AEvent->button()), true, coordinate(AEvent));
        };
        // The held state comes from buttons(), because button() names no button in a move event.
        // After a lost drag has been ended the same move is still passed on, now as plain
        // hovering.
        ABox->OnMouseMove = [this, AOrientation, coordinate](TRetroPaintBox*, QMouseEvent* AEvent) {
            // A drag whose button came up elsewhere has lost the mouse.
            if (FCanvasGuideCoordinator->Controller().Dragging() && (AEvent->buttons() & Qt::LeftButton) == 0)
                FCanvasGuideCoordinator->RulerCaptureLost();
            FCanvasGuideCoordinator->RulerMouseMove(AOrientation, coordinate(AEvent));
        };
        ABox->OnMouseUp = [this, AOrientation](TRetroPaintBox*, QMouseEvent* AEvent) {
            FCanvasGuideCoordinator->RulerMouseUp(AOrientation, StripButton(AEvent->button()));
        };
    };
    ruler(FUiControls.HorizontalGuideRulerPaintBox, cgoVertical);
    ruler(FUiControls.VerticalGuideRulerPaintBox, cgoHorizontal);
    // One connection serves both rulers, since they share the coordinator. The horizontal ruler is
    // its context object, so Qt drops the connection with that widget; the lambda uses the
    // coordinator unchecked, so the stored handle is needed if the coordinator is to go first.
    if (FUiControls.HorizontalGuideRulerPaintBox != nullptr)
        FGuideRulerDeactivatedConnection =
            connect(&TAppEvents::Instance(), &TAppEvents::ApplicationDeactivated, FUiControls.HorizontalGuideRulerPaintBox,
                    [this] { FCanvasGuideCoordinator->RulerCaptureLost(); });

    // The character rows bar belongs to the DLI feature, which binds its mouse itself.
    if (FUiControls.PaintBox != nullptr)
        FUiControls.PaintBox->installEventFilter(new TCanvasMouseWatch(FUiControls.PaintBox, [this](QPoint AAt) {
            FCanvasGuideCoordinator->TrackCanvasGuideCursor(AAt.x(), AAt.y());
        }));

    TThumbnailWindowEvents events;
    events.OnPaint = [this](TRetroPaintBox* ABox) { PaintThumbnail(ABox); };
    events.OnMouseDown = [this](TRetroPaintBox*, QMouseEvent* AEvent) {
        const QPoint at = AEvent->position().toPoint();
        FThumbnailCoordinator->MouseDown(AEvent->button() == Qt::LeftButton, at.x(), at.y());
    };
    events.OnMouseMove = [this](TRetroPaintBox*, QMouseEvent* AEvent) {
        const QPoint at = AEvent->position().toPoint();
        FThumbnailCoordinator->MouseMove((AEvent->buttons() & Qt::LeftButton) != 0, at.x(), at.y());
    };
    events.OnTimer = [this] { FThumbnailCoordinator->TimerTick(); };
    events.OnClose = [this] { FThumbnailCoordinator->WindowClose(); };
    // The events must be complete before this call takes them, and the registration and the dock
    // button below need the form that it makes.
    FThumbnailWindow = std::make_unique<TThumbnailWindow>(this, FState.ThumbnailPixelIndex, FState.ThumbnailAlwaysOnTop,
                                                          events);
    FUiControls.ThumbnailPaintBox = FThumbnailWindow->PaintBox();
    FUiControls.ThumbnailWindow = FThumbnailWindow->Form();
    // The thumbnail port's slots name the window by wwThumbnail alone, so they depend on this
    // entry to find its form and the callbacks that show, hide and refresh it.
    FWindowCoordinator->RegisterWindow(
        TWorkWindowId::wwThumbnail, FThumbnailWindow->Form(),
        [this](QWidget* AOwner) { FThumbnailWindow->ShowNear(AOwner); }, [this] { FThumbnailWindow->Hide(); }, true,
        FThumbnailWindow->ContentControl(), [this] { FThumbnailCoordinator->RefreshWindow(); });
    EnableDockTitleButton(FThumbnailWindow->Form(),
                          [this](TWorkspaceDockAction AAction) { FThumbnailCoordinator->DockAction(AAction); });
}

// Paints into an off-screen image and copies it over in one step, so no half-drawn thumbnail
// reaches the window. The image covers just the exposed area, but Paint is given the full size of
// the box, so the layout does not depend on how much is exposed.
void TMainForm::PaintThumbnail(TRetroPaintBox* ABox)
{
    QPainter* painter = ABox->Canvas();
    if (painter == nullptr || !FThumbnailCoordinator) return;
    // Only the exposed part: a docked thumbnail of a large picture scrolls.
    QRect area = painter->clipBoundingRect().toAlignedRect();
    // Qt gives an empty rectangle when the painter has no clip, which here stands for the whole
    // box. The visible region then cuts off what a scrolled parent hides; if nothing is left, the
    // method returns before it would make an image of no size.
    if (area.isEmpty()) area = ABox->rect();
    area &= ABox->visibleRegion().boundingRect();
    if (area.isEmpty()) return;
    // Qt does not initialise the pixels of a new image, so Paint has to cover the whole area.
    QImage buffer(area.size(), QImage::Format_RGB32);
    {
        TQtCanvasSurface surface(buffer, ABox->font());
        TCanvas canvas(surface);
        // Moves the box's coordinates onto the smaller image. For an area at y 300 with a height
        // of 150 the origin is -300, so row 300 of the box lands in row 0 of the image and row 449
        // in row 149.
        canvas.SetOrigin({-area.x(), -area.y()});
        canvas.IntersectClipRect({area.x(), area.y(), area.x() + area.width(), area.y() + area.height()});
        FThumbnailCoordinator->Paint(canvas, ABox->width(), ABox->height());
    }
    // The inner block has ended by now, so the canvas and its surface are destroyed before the
    // image is read. Drawing at the area's corner undoes the shift made by SetOrigin.
    painter->drawImage(area.topLeft(), buffer);
}

void TMainForm::ToggleCanvasGuidesCommand() { FCanvasGuideCoordinator->ToggleCanvasGuidesCommand(); }

void TMainForm::ShowCanvasGuidesPopup(QWidget* AButton)
{
    TCanvasGuideCollection* guides = FCanvasGuideCoordinator->ActiveCanvasGuides();
    // Opening the popup while an earlier call is still running does nothing, and neither does a
    // state without a guide collection.
    if (FCanvasGuidePopupOpen || guides == nullptr) return;
    FCanvasGuidePopupOpen = true;
    // The destructor clears the flag on the way out, also when an exception leaves the method.
    // Without it one failure would keep the popup from opening again.
    struct TClosed {
        bool& Open;
        ~TClosed() { Open = false; }
    } closed{FCanvasGuidePopupOpen};
    TCanvasGuidePopupEvents events;
    events.OnSelect = [this](std::uint32_t AId) { FCanvasGuideCoordinator->SelectCanvasGuide(AId); };
    events.QueryPosition = [this](TCanvasGuideOrientation AOrientation) {
        return FCanvasGuideCoordinator->QueryCanvasGuidePosition(AOrientation);
    };
    events.OnChanged = [this] { FCanvasGuideCoordinator->CanvasGuidesChanged(); };
    events.OnUndo = [this](const std::string& ADescription) { FUndoCoordinator->PushProjectUndo(ADescription); };
    TCanvasGuidePopupShell shell;
    shell.PaintGlyph = [this](QAbstractButton* AButton, TIconButtonId AId, bool AEnabled) {
        PaintIconButton(AButton, FUiShell->Atlas(), AId, false, AEnabled, FState.IconColor, FState.IconColorMode,
                        FUiShell->GetIconIndex(AId));
    };
    // The customize callback below is set in developer mode alone; otherwise it stays an empty
    // function, which the popup has to test before calling.
    shell.DeveloperMode = FState.DeveloperMode;
    if (FState.DeveloperMode)
        shell.CustomizeButton = [this](QAbstractButton* AButton, TIconButtonId AId) {
            if (!FUiShell->CustomizeIconOfButton(this, AButton, AId)) return false;
            try {
                // By now the icon has been changed, so a failed save ends in a warning and the
                // callback still returns true. The exception is caught here so that it does not
                // pass through the popup.
                FUiShell->SaveConfig(IconLayoutFilePath());
            } catch (const std::exception& e) {
                ShowWarning(AppTextFmt("message.icon_layout.save_failed", "Nie mozna zapisac ukladu ikon w pliku %s: %s",
                                       {IconLayoutFilePath().string(), std::string(e.what())}));
            }
            return true;
        };
    // The qualifier is needed: inside this method the plain name finds the member of the same
    // name, which hides the free function.
    orvik::ShowCanvasGuidesPopup(this, AButton, guides, events, shell);
    ArmWorkspaceMouseGuard();
}

void TMainForm::ToggleThumbnailCommand() { FThumbnailCoordinator->ToggleThumbnailCommand(); }

void TMainForm::ShowThumbnailOptions()
{
    FThumbnailCoordinator->ShowThumbnailOptions();
    ArmWorkspaceMouseGuard();
}

} // namespace orvik

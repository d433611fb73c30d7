/*
 * Turns mouse actions on the rulers and the character header into changes of the active screen's
 * guides and of the DLI markers. Ruler coordinates become model positions through ContentOrigin
 * and AxisMetrics; FController holds the selection, hover and drag, while the screen's guide
 * collection holds the stored positions. A ruler drag runs from mouse down through the moves to
 * mouse up, and only the release writes to the collection. Guide edits made here push their undo
 * step first and mark the session modified afterwards. Marker work goes out through the port,
 * whose slots may be empty.
 */
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"

#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/MainFormState.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/AtariGraphicsModes.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <climits>

namespace orvik {

namespace main_canvas_guide_coordinator_cpp {

// Lets a query slot stay unset: calling an empty std::function would throw, so the caller's
// default is returned instead.
template <typename T, typename... A>
T Ask(const std::function<T(A...)>& ASlot, T ADefault, A... AArgs)
{
    return ASlot ? ASlot(AArgs...) : ADefault;
}

// The arguments have types of their own, apart from the slot's, so a literal or a temporary
// converts at the call instead of making template deduction fail.
template <typename... A, typename... B>
void Run(const std::function<void(A...)>& ASlot, B&&... AArgs)
{
    if (ASlot) ASlot(std::forward<B>(AArgs)...);
}

// Callers form sums and differences in 64 bits and clamp them here: INT32_MIN minus an origin of
// 10 stays INT32_MIN, where 32-bit arithmetic would overflow.
std::int32_t Saturate(std::int64_t AValue)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(AValue, INT32_MIN, INT32_MAX));
}

} // namespace main_canvas_guide_coordinator_cpp

using namespace main_canvas_guide_coordinator_cpp;

TMainCanvasGuideCoordinator::TMainCanvasGuideCoordinator(TEditorSession* ASession,
                                                         TWorkspaceStateController* AWorkspaceState,
                                                         TDliWorkspaceController* ADliWorkspace,
                                                         TMainFormState* AFormState, TMainCanvasGuidePort APort)
    : FSession(ASession), FWorkspaceState(AWorkspaceState), FDliWorkspace(ADliWorkspace), FPort(std::move(APort)),
      FFormState(AFormState)
{
    // These three pointers are used without a test later on, so null is refused here.
    // FDliWorkspace may be null and is tested at each use.
    if (FSession == nullptr) throw EArgumentNilException(AppMessageText("Brak sesji edytora."));
    if (FWorkspaceState == nullptr) throw EArgumentNilException(AppMessageText("Brak stanu obszaru roboczego."));
    if (FFormState == nullptr) throw EArgumentNilException(AppMessageText("Brak stanu okna glownego."));
}

std::int32_t TMainCanvasGuideCoordinator::PixelWidth() const
{
    return std::max(Ask<std::int32_t>(FPort.PixelScreenWidth, 1), 1);
}

std::int32_t TMainCanvasGuideCoordinator::PixelHeight() const
{
    // Kept at 1 or more because QueryLineAtHeaderY divides by it; a slot that returns 0 counts as
    // 1.
    return std::max(Ask<std::int32_t>(FPort.PixelScreenHeight, 1), 1);
}

bool TMainCanvasGuideCoordinator::ScreenLayout() const { return FWorkspaceState->IsScreenLayout(); }

// Null when no screen is active. The methods ask anew at each event, as the active screen can
// change between a press and its release.
TCanvasGuideCollection* TMainCanvasGuideCoordinator::ActiveCanvasGuides() const
{
    TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen();
    return screen != nullptr ? &screen->Guides() : nullptr;
}

TCanvasGuideAxisMetrics TMainCanvasGuideCoordinator::AxisMetrics(TCanvasGuideOrientation AOrientation) const
{
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    const TPixelImage* image = context.CurrentImage();
    // A copy, so clearing its overscan for the layout leaves the screen's own geometry as it was.
    TAtariScreenGeometry geometry = context.CurrentScreenGeometry();
    // The screen layout shows the cells without a border.
    if (ScreenLayout()) geometry.OverscanLeft = geometry.OverscanTop = geometry.OverscanRight = geometry.OverscanBottom = 0;
    // A vertical guide has an x position, so it takes the width with the left and right overscan;
    // a horizontal one takes the height with top and bottom. Without an image the size passed is
    // 0.
    if (AOrientation == TCanvasGuideOrientation::cgoVertical)
        return BuildCanvasGuideAxisMetrics(image != nullptr ? image->Width() : 0, geometry.OverscanLeft,
                                           geometry.OverscanRight, PixelWidth());
    return BuildCanvasGuideAxisMetrics(image != nullptr ? image->Height() : 0, geometry.OverscanTop,
                                       geometry.OverscanBottom, PixelHeight());
}

bool TMainCanvasGuideCoordinator::ContentOrigin(TCanvasGuideOrientation AOrientation, std::int32_t& AOrigin) const
{
    AOrigin = 0;
    if (!FPort.RulerCanvasOrigin || !FPort.RulerCanvasOrigin(AOrientation, AOrigin)) return false;
    // In the layout the grid starts one header height below the top of the canvas, which shifts y
    // positions but not x.
    if (AOrientation == TCanvasGuideOrientation::cgoHorizontal && ScreenLayout()) AOrigin += CanvasGridHeaderHeight;
    return true;
}

void TMainCanvasGuideCoordinator::InvalidateGuideViews() { Run(FPort.InvalidateGuideViews); }

void TMainCanvasGuideCoordinator::SetRulerCursor(TCanvasGuideOrientation AOrientation, TMainStripCursor ACursor)
{
    Run(FPort.SetRulerCursor, AOrientation, ACursor);
}

void TMainCanvasGuideCoordinator::ShowCanvasGuideStatus(TCanvasGuideOrientation AOrientation, std::int32_t APosition)
{
    const std::string type = AOrientation == TCanvasGuideOrientation::cgoVertical
                                 ? AppText("canvas_guides.type.vertical", "Pionowa")
                                 : AppText("canvas_guides.type.horizontal", "Pozioma");
    Run(FPort.SetStatusText, AppTextFmt("canvas_guides.status.position", "Linia pomocnicza: %s | Pozycja: %d",
                                        {type, APosition}));
}

// A left double click adds or selects a guide, a right click deletes one and a plain left click
// starts a drag. The double click is tested first, so it does not reach BeginDrag. The flag
// matters only with the left button: a right double click deletes like a single one.
void TMainCanvasGuideCoordinator::RulerMouseDown(TCanvasGuideOrientation AOrientation, TMainStripButton AButton,
                                                 bool ADoubleClick, std::int32_t ACoordinate)
{
    TCanvasGuideCollection* guides = ActiveCanvasGuides();
    std::int32_t origin = 0;
    if (guides == nullptr || !ContentOrigin(AOrientation, origin)) return;
    const TCanvasGuideAxisMetrics axis = AxisMetrics(AOrientation);
    if (AButton == TMainStripButton::msbLeft && ADoubleClick) {
        const std::int32_t position = CanvasGuideScreenToModel(Saturate(std::int64_t(ACoordinate) - origin), axis);
        // When a guide is already found at this position it is just selected, without an undo step
        // and without marking the session modified.
        const TCanvasGuide* guide = guides->FindAt(AOrientation, position);
        if (guide == nullptr) {
            // A full screen refuses before the undo step, so the refusal leaves no trace.
            try {
                guides->CheckRoomForGuide();
            } catch (const ECanvasGuideError& e) {
                Run(FPort.ShowError, std::string(e.what()));
                return;
            }
            // Pushed before Add, so that what the step saves does not yet hold the new guide.
            Run(FPort.PushProjectUndo, AppText("undo.canvas_guides.add_from_ruler", "Dodaj linie pomocnicza z linijki"));
            guide = &guides->Add(AOrientation, position);
            FSession->SetModified(true);
        }
        FController.SelectGuide(guides, guide->Id());
        InvalidateGuideViews();
        ShowCanvasGuideStatus(AOrientation, guide->Position());
        return;
    }
    if (AButton == TMainStripButton::msbRight) {
        const std::uint32_t id =
            TCanvasGuideController::HitTest(guides, AOrientation, axis, origin, ACoordinate, CanvasGuideHitTolerance);
        // An id of 0 means no guide was hit, and the click ends before an undo step is pushed.
        if (id == 0) return;
        Run(FPort.PushProjectUndo, AppText("undo.canvas_guides.delete", "Usun linie pomocnicza"));
        if (guides->DeleteById(id)) {
            // The controller may still refer to the deleted guide, so its state is dropped before
            // the views are redrawn.
            FController.Reset();
            FSession->SetModified(true);
            InvalidateGuideViews();
            Run(FPort.UpdateStatus);
        }
        return;
    }
    // Starting a drag pushes no undo step and leaves the session unmodified; both wait for
    // RulerMouseUp.
    if (AButton == TMainStripButton::msbLeft &&
        FController.BeginDrag(guides, AOrientation, axis, origin, ACoordinate, CanvasGuideHitTolerance)) {
        SetRulerCursor(AOrientation, AOrientation == TCanvasGuideOrientation::cgoVertical ? TMainStripCursor::mscSizeWE
                                                                                           : TMainStripCursor::mscSizeNS);
        InvalidateGuideViews();
    }
}

void TMainCanvasGuideCoordinator::RulerMouseMove(TCanvasGuideOrientation AOrientation, std::int32_t ACoordinate)
{
    std::int32_t origin = 0;
    if (!ContentOrigin(AOrientation, origin)) return;
    const TCanvasGuideAxisMetrics axis = AxisMetrics(AOrientation);
    // A drag belongs to one ruler. A move reported for the other orientation takes the hover
    // branch and does not update the drag.
    const bool dragging = FController.Dragging() && FController.DragOrientation() == AOrientation;
    const bool changed = dragging ? FController.UpdateDrag(axis, origin, ACoordinate)
                                  : FController.UpdateHover(ActiveCanvasGuides(), AOrientation, axis, origin,
                                                            ACoordinate, CanvasGuideHitTolerance);
    const bool hot = dragging || FController.HoverGuideId() != 0;
    const TMainStripCursor size =
        AOrientation == TCanvasGuideOrientation::cgoVertical ? TMainStripCursor::mscSizeWE : TMainStripCursor::mscSizeNS;
    // Set before the early return below, so the cursor is right even when the move changed neither
    // hover nor drag.
    SetRulerCursor(AOrientation, hot ? size : TMainStripCursor::mscDefault);
    if (!changed) return;
    InvalidateGuideViews();
    if (dragging) ShowCanvasGuideStatus(AOrientation, FController.PreviewPosition());
}

void TMainCanvasGuideCoordinator::RulerMouseUp(TCanvasGuideOrientation AOrientation, TMainStripButton AButton)
{
    // A release of another button, or one reported for the other ruler, leaves the drag running.
    if (AButton != TMainStripButton::msbLeft || !FController.Dragging() || FController.DragOrientation() != AOrientation)
        return;
    TCanvasGuideDragCommit commit;
    if (FController.CommitDrag(commit)) {
        TCanvasGuideCollection* guides = ActiveCanvasGuides();
        // The guide is looked up again because the collection may have changed since the press. If
        // it is gone, no undo step is pushed.
        if (guides != nullptr && guides->FindById(commit.GuideId) != nullptr) {
            Run(FPort.PushProjectUndo, AppText("undo.canvas_guides.move", "Przesun linie pomocnicza"));
            if (guides->MoveById(commit.GuideId, commit.Position)) {
                FSession->SetModified(true);
                ShowCanvasGuideStatus(AOrientation, commit.Position);
            }
        }
    }
    // Reached also when nothing was committed, so the sizing cursor does not outlive the drag.
    SetRulerCursor(AOrientation, TMainStripCursor::mscDefault);
    InvalidateGuideViews();
}

void TMainCanvasGuideCoordinator::RulerCaptureLost()
{
    if (!FController.Dragging()) return;
    // Read before CancelDrag, so that the cursor is restored on the right ruler whatever the
    // controller keeps after cancelling.
    const TCanvasGuideOrientation orientation = FController.DragOrientation();
    FController.CancelDrag();
    SetRulerCursor(orientation, TMainStripCursor::mscDefault);
    InvalidateGuideViews();
    Run(FPort.UpdateStatus);
}

void TMainCanvasGuideCoordinator::ScreenChanged()
{
    // The drag has to end before Reset, while the controller still knows its orientation, or the
    // ruler would keep its sizing cursor. The hover, the selection and the last cursor position
    // belong to the screen that was left.
    RulerCaptureLost();
    FController.Reset();
    FFormState->LastCanvasGuideCursorValid = false;
    InvalidateGuideViews();
}

void TMainCanvasGuideCoordinator::TrackCanvasGuideCursor(std::int32_t AX, std::int32_t AY)
{
    // Cleared first, so each early return below leaves the position invalid and
    // QueryCanvasGuidePosition uses the image centre.
    FFormState->LastCanvasGuideCursorValid = false;
    if (!FWorkspaceState->IsGraphics() && !ScreenLayout()) return;
    const TCanvasGuideAxisMetrics x = AxisMetrics(TCanvasGuideOrientation::cgoVertical);
    const TCanvasGuideAxisMetrics y = AxisMetrics(TCanvasGuideOrientation::cgoHorizontal);
    // Takes the layout's header off y: were it 16 high, a y of 20 would be 4 in the grid, and a y
    // of 10 would be -6 and be rejected below.
    const std::int32_t canvasY = ScreenLayout() ? Saturate(std::int64_t(AY) - CanvasGridHeaderHeight) : AY;
    if (AX < 0 || AX >= x.CanvasExtent || canvasY < 0 || canvasY >= y.CanvasExtent) return;
    FFormState->LastCanvasGuideCursor = {CanvasGuideScreenToModel(AX, x), CanvasGuideScreenToModel(canvasY, y)};
    FFormState->LastCanvasGuideCursorValid = true;
}

std::int32_t TMainCanvasGuideCoordinator::QueryCanvasGuidePosition(TCanvasGuideOrientation AOrientation) const
{
    const bool vertical = AOrientation == TCanvasGuideOrientation::cgoVertical;
    std::int32_t position = 0;
    if (FFormState->LastCanvasGuideCursorValid) {
        position = vertical ? FFormState->LastCanvasGuideCursor.X : FFormState->LastCanvasGuideCursor.Y;
    } else if (const TPixelImage* image = FSession->ActiveScreenContext().CurrentImage(); image != nullptr) {
        // Without a tracked cursor the middle of the image is proposed, such as 80 for a width of
        // 160. Without an image the position stays 0 until the clamp.
        position = (vertical ? image->Width() : image->Height()) / 2;
    }
    const TCanvasGuideAxisMetrics axis = AxisMetrics(AOrientation);
    // std::clamp requires that its upper bound is not below the lower one, so ModelMax is raised
    // to ModelMin if it lies under it.
    return std::clamp(position, axis.ModelMin, std::max(axis.ModelMin, axis.ModelMax));
}

void TMainCanvasGuideCoordinator::SelectCanvasGuide(std::uint32_t AId)
{
    TCanvasGuideCollection* guides = ActiveCanvasGuides();
    const TCanvasGuide* guide = guides != nullptr ? guides->FindById(AId) : nullptr;
    if (guide == nullptr) return;
    FController.SelectGuide(guides, AId);
    const TCanvasGuideAxisMetrics axis = AxisMetrics(guide->Orientation());
    std::int32_t coordinate = CanvasGuideModelToScreen(guide->Position(), axis);
    const bool vertical = guide->Orientation() == TCanvasGuideOrientation::cgoVertical;
    // The reverse of TrackCanvasGuideCursor: the header height taken off there is added here.
    if (!vertical && ScreenLayout()) coordinate = Saturate(std::int64_t(coordinate) + CanvasGridHeaderHeight);
    std::int32_t other = 0;
    // Only the guide's own axis should scroll, so the other coordinate is the centre of what is
    // visible. A vertical guide at canvas x 40 with a centre of 100 gives the rectangle 40, 100,
    // 41, 101. If the slot is unset or returns false, the guide is still selected, without
    // scrolling.
    if (FPort.VisibleCanvasCentre && FPort.VisibleCanvasCentre(guide->Orientation(), other)) {
        const TRect rect = vertical ? TRect{coordinate, other, coordinate + 1, other + 1}
                                    : TRect{other, coordinate, other + 1, coordinate + 1};
        Run(FPort.EnsureCanvasRectVisible, rect);
    }
    InvalidateGuideViews();
    ShowCanvasGuideStatus(guide->Orientation(), guide->Position());
}

void TMainCanvasGuideCoordinator::CanvasGuidesChanged()
{
    // Follows a guide change that has already been made, so no undo step is pushed here.
    FSession->SetModified(true);
    Run(FPort.UpdateTopModeButtons);
    InvalidateGuideViews();
    Run(FPort.UpdateStatus);
}

void TMainCanvasGuideCoordinator::ToggleCanvasGuidesCommand()
{
    TCanvasGuideCollection* guides = ActiveCanvasGuides();
    if (guides == nullptr) return;
    Run(FPort.PushProjectUndo, AppText("undo.canvas_guides.visibility", "Pokaz/ukryj linie pomocnicze"));
    guides->SetVisible(!guides->Visible());
    // A drag in progress ends without a commit, as its ruler may be about to disappear.
    FController.CancelDrag();
    FSession->SetModified(true);
    Run(FPort.UpdateTopModeButtons);
    // The rulers come and go with the guides: the canvas moves.
    Run(FPort.UpdateCanvasSize);
    Run(FPort.UpdateStatus);
}

// Character header.

std::int32_t TMainCanvasGuideCoordinator::PlayfieldTopInCharacterHeader() const
{
    // The strip and the canvas scroll apart, so the grid's top is mapped like the playfield's.
    const TPoint offset = Ask<TPoint>(FPort.PlayfieldOffset, TPoint{});
    // The playfield offset counts pixels and is scaled to the canvas: an offset of 16 with a pixel
    // height of 4 gives 64. The product is formed in 64 bits and then clamped.
    const std::int32_t canvasY =
        ScreenLayout() ? CanvasGridHeaderHeight : Saturate(std::int64_t(offset.Y) * PixelHeight());
    // If the slot returns false, canvasY itself is the answer, and whatever the slot wrote to
    // headerY is ignored.
    std::int32_t headerY = canvasY;
    if (FPort.CanvasYToHeader && FPort.CanvasYToHeader(canvasY, headerY)) return headerY;
    return canvasY;
}

bool TMainCanvasGuideCoordinator::QueryLineAtHeaderY(std::int32_t AY, int& ALine) const
{
    ALine = -1;
    const std::int32_t top = PlayfieldTopInCharacterHeader();
    if (AY < top) return false;
    ALine = static_cast<int>(FloorDiv(std::int64_t(AY) - top, PixelHeight()));
    const TPixelImage* image = FSession->ActiveScreenContext().CurrentImage();
    return image != nullptr && ALine < image->Height();
}

bool TMainCanvasGuideCoordinator::DliOverlayVisible() const
{
    // Without a DLI controller the overlay counts as visible.
    return FDliWorkspace == nullptr || FDliWorkspace->OverlayVisible();
}

bool TMainCanvasGuideCoordinator::HeaderActive() const
{
    // The markers belong to the picture: the screen layout and the grid editors have none.
    if (!FWorkspaceState->IsGraphics()) return false;
    // In a character mode the header stays active even while the overlay is hidden.
    return DliOverlayVisible() || GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode;
}

int TMainCanvasGuideCoordinator::EntryIndexAtHeaderY(std::int32_t AY, int& ALine) const
{
    // Gives the caller a defined line even when the slot is unset.
    ALine = -1;
    return FPort.DliEntryIndexAtHeaderY ? FPort.DliEntryIndexAtHeaderY(AY, ALine) : -1;
}

void TMainCanvasGuideCoordinator::CharacterHeaderMouseDown(TMainStripButton AButton, bool ADoubleClick, std::int32_t AX,
                                                           std::int32_t AY)
{
    // Comes before the tests, so a press outside the marker column hides the hint too.
    Run(FPort.HideDliMarkerHint);
    if (AX >= CharacterHeaderMarkerWidth || !HeaderActive()) return;
    int line = -1;
    if (!ADoubleClick && AButton == TMainStripButton::msbLeft) {
        // Only a marker that shows can be dragged.
        const int entry = EntryIndexAtHeaderY(AY, line);
        // A plain left click beside the markers does nothing more: it neither adds an entry nor
        // opens colours.
        if (entry < 0) return;
        Run(FPort.BeginDliMarkerDrag, entry, line);
        if (FDliWorkspace != nullptr && FDliWorkspace->DraggingMarker())
            Run(FPort.SetHeaderCursor, TMainStripCursor::mscSizeNS);
        return;
    }
    // Past this point come a double click of any button or a single right click.
    if (!ADoubleClick && AButton != TMainStripButton::msbRight) return;
    // A line keeps its entry while the markers are hidden: its colours open all the same.
    if (!QueryLineAtHeaderY(AY, line)) return;
    // On a line with an entry both gestures open its colours. On a line without one only the
    // single right click adds an entry, so a double click there has no effect.
    const bool hasEntry = FPort.DliEntryIndexAtLine && FPort.DliEntryIndexAtLine(line) >= 0;
    if (hasEntry)
        Run(FPort.EditDliColors, line);
    else if (!ADoubleClick)
        Run(FPort.AddDliEntryAtLine, line);
}

void TMainCanvasGuideCoordinator::CharacterHeaderMouseMove(std::int32_t AX, std::int32_t AY)
{
    const auto cursor = [this](TMainStripCursor ACursor) { Run(FPort.SetHeaderCursor, ACursor); };
    if (!FWorkspaceState->IsGraphics()) {
        cursor(TMainStripCursor::mscDefault);
        Run(FPort.HideDliMarkerHint);
        return;
    }
    // Tested before the column limit below, so a marker being dragged keeps following the pointer
    // after it leaves the marker column.
    if (FDliWorkspace != nullptr && FDliWorkspace->DraggingMarker()) {
        Run(FPort.HideDliMarkerHint);
        Run(FPort.UpdateDliMarkerDrag, AY);
        cursor(TMainStripCursor::mscSizeNS);
        return;
    }
    if (AX >= CharacterHeaderMarkerWidth || !HeaderActive()) {
        cursor(TMainStripCursor::mscDefault);
        Run(FPort.HideDliMarkerHint);
        return;
    }
    int line = -1;
    const int entry = EntryIndexAtHeaderY(AY, line);
    if (entry >= 0) {
        cursor(TMainStripCursor::mscSizeNS);
        Run(FPort.ShowDliMarkerHint, entry, AY);
        return;
    }
    // No marker lies under the pointer here. The hand shows only over an image line with the
    // overlay visible; in a character mode with the overlay hidden the line is still found, but
    // the cursor stays the default one.
    const bool onLine = QueryLineAtHeaderY(AY, line);
    cursor(onLine && DliOverlayVisible() ? TMainStripCursor::mscHand : TMainStripCursor::mscDefault);
    Run(FPort.HideDliMarkerHint);
}

void TMainCanvasGuideCoordinator::CharacterHeaderMouseUp(TMainStripButton AButton)
{
    // A drag ends with its button wherever the workspace has gone meanwhile.
    if (AButton != TMainStripButton::msbLeft || FDliWorkspace == nullptr || !FDliWorkspace->DraggingMarker()) return;
    // No position is passed, as the moves have already reported it through UpdateDliMarkerDrag.
    Run(FPort.EndDliMarkerDrag);
    Run(FPort.SetHeaderCursor, TMainStripCursor::mscDefault);
}

} // namespace orvik

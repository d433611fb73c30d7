/*
 * Checks what a main render coordinator asks to have repainted and what it paints, using a fake
 * view, a test canvas and ports that log requests. Tests set the pixel size, offset, tool and
 * state flags, call an invalidate or paint method, and compare the log, the rectangles collected
 * by the view, or canvas pixels. Log and rectangles accumulate, so the table tests clear what they
 * compare before each case. One test builds its own coordinator to count requests for line
 * registers.
 */
#include "mainwindow/coordinators/MainRenderCoordinator.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "model/EditorCommands.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/FakeCanvasView.h"
#include "model/AtariGraphicsModes.h"
#include "model/BrushDefinition.h"
#include "model/DrawingToolPatterns.h"
#include "model/EditorSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::main_render_coordinator_tests {
namespace {

using enum TDrawTool;
using enum TEditorWorkspaceState;
using enum TMainViewRegion;
using test::TFakeCanvasView;
using test::TTestCanvas;

constexpr TColor CursorColor = RGBToColor(250, 250, 250);

// Logs a repaint of the paint box among the other requests.
class TLoggedView final : public TFakeCanvasView {
public:
    explicit TLoggedView(std::vector<std::string>& ALog) : FLog(ALog) {}
    void InvalidateContent(const TRect& ARect) override
    {
        TFakeCanvasView::InvalidateContent(ARect);
        FLog.push_back("canvas");
    }

private:
    std::vector<std::string>& FLog;
};

int CountIn(const TTestCanvas& ACanvas, TColor AColor, const TRect& ARect)
{
    int n = 0;
    for (std::int32_t y = ARect.Top; y < ARect.Bottom; ++y)
        for (std::int32_t x = ARect.Left; x < ARect.Right; ++x) n += ACanvas.At(x, y) == AColor ? 1 : 0;
    return n;
}

// A bound 16 x 8 session shown at a pixel size and playfield offset that the test sets, on a
// 200 x 100 paint box; the form's side is played by ports that log what they are asked to do.
class RenderFixture : public testing::Test {
protected:
    RenderFixture()
    {
        (void)Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("A");
        View.ContentWidth = 200;
        View.ContentHeight = 100;
        State.KeyboardCursorColor = CursorColor;
        // Starts as true so that a coordinator marking the thumbnail as outdated can be seen to
        // clear it.
        State.LastThumbnailViewValid = true;
        Coordinator = Make(Session);
    }

    // Takes the session as a parameter so that a test can pass an unbound one; the other parts are
    // the fixture's own. The session must outlive the result, which is given its address.
    std::unique_ptr<TMainRenderCoordinator> Make(TEditorSession& ASession)
    {
        TMainRenderGeometryPort geometry;
        geometry.PixelScreenWidth = [this] { return Pw; };
        geometry.PixelScreenHeight = [this] { return Ph; };
        geometry.PlayfieldOffset = [this] { return Offset; };
        geometry.QueryDrawTool = [this] { return Tool; };
        geometry.UpdateSelectionState = [this] { Log.push_back("selection"); };
        TMainRenderPort port;
        port.InvalidateStrip = [this](TMainCanvasStrip AStrip) {
            Log.push_back("strip " + std::to_string(static_cast<int>(AStrip)));
        };
        port.HasThumbnailPaintBox = [this] { return HasThumbnail; };
        port.ThumbnailRefreshPending = [this] { return ThumbnailTimerRuns; };
        port.InvalidateThumbnailPaintBox = [this] { Log.push_back("thumbnail"); };
        port.InvalidateTilePreview = [this] { Log.push_back("tile preview"); };
        port.PmgCanvasEditActive = [this] { return PmgEditing; };
        port.PmgCursorScreenRect = [this](TPoint, TRect& ARect) {
            ARect = PmgCursorRect;
            return true;
        };
        port.DrawTileWorkspace = [this](TCanvas&) { Log.push_back("tile workspace"); };
        port.DrawMapWorkspace = [this](TCanvas&) { Log.push_back("map workspace"); };
        port.DrawWorldMapWorkspace = [this](TCanvas&, TColor, TColor) { Log.push_back("world map workspace"); };
        auto coordinator = std::make_unique<TMainRenderCoordinator>(&ASession, &Palette, &Workspace, &Canvas, &Dli,
                                                                     &Pmg, &Brush, &Pattern, &State, geometry, port);
        coordinator->AttachCanvasView(&View);
        return coordinator;
    }

    TEditorSession Session{16, 8};
    TAtariPalette Palette = test::ColourfulPalette();
    TWorkspaceStateController Workspace;
    TMainCanvasController Canvas;
    TDliWorkspaceController Dli;
    TPmgWorkspaceController Pmg;
    TBrushDefinition Brush;
    TDrawingToolPatternState Pattern;
    TMainFormState State;
    std::vector<std::string> Log;
    TLoggedView View{Log};
    std::int32_t Pw = 1;
    std::int32_t Ph = 1;
    TPoint Offset;
    TDrawTool Tool = dtPoint;
    bool HasThumbnail = true;
    bool ThumbnailTimerRuns = false;
    bool PmgEditing = false;
    TRect PmgCursorRect{10, 10, 14, 12};
    std::unique_ptr<TMainRenderCoordinator> Coordinator;
};

// The selection state is refreshed first, even for an empty set of regions. The controls follow in
// a fixed order: strips, canvas, tile preview, thumbnail. Guide rulers stand for the three strips
// 3 to 5, and the canvas region asks for the full 200 x 100 box.
TEST_F(RenderFixture, EachRegionRepaintsItsControlsInOrderAfterTheSelectionButtons)
{
    struct TCase {
        TMainViewRegions Regions;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        {AllMainViewRegions,
         {"selection", "strip 0", "strip 1", "strip 2", "strip 3", "strip 4", "strip 5", "canvas", "tile preview",
          "thumbnail"}},
        {{mvrCanvas, mvrThumbnail}, {"selection", "canvas", "thumbnail"}},
        {{mvrThumbnail}, {"selection", "thumbnail"}},
        {{mvrGuideRulers, mvrCanvas}, {"selection", "strip 3", "strip 4", "strip 5", "canvas"}},
        {{}, {"selection"}},
    };
    for (const TCase& c : cases) {
        Log.clear();
        View.Invalidated.clear();
        Coordinator->InvalidateViewRegions(c.Regions);
        EXPECT_EQ(Log, c.Expected) << int(c.Regions.Bits());
        if (c.Regions.Contains(mvrCanvas)) {
            EXPECT_EQ(View.Invalidated, (std::vector<TRect>{{0, 0, 200, 100}}));
        }
    }
}

// With a paint box, the cached view is marked invalid whether or not the timer runs, but the
// repaint is left out while it does. Without a paint box neither happens, and the flag stays true.
TEST_F(RenderFixture, TheThumbnailWaitsForItsRunningRefreshTimer)
{
    struct TCase {
        bool HasPaintBox;
        bool TimerRuns;
        bool ViewValidAfter;
        bool Repainted;
    };
    for (const TCase& c : {TCase{true, false, false, true}, TCase{true, true, false, false},
                           TCase{false, false, true, false}, TCase{false, true, true, false}}) {
        HasThumbnail = c.HasPaintBox;
        ThumbnailTimerRuns = c.TimerRuns;
        State.LastThumbnailViewValid = true;
        Log.clear();
        Coordinator->InvalidateViews();
        EXPECT_EQ(State.LastThumbnailViewValid, c.ViewValidAfter) << c.HasPaintBox << c.TimerRuns;
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "thumbnail"), c.Repainted ? 1 : 0) << c.HasPaintBox << c.TimerRuns;
    }
}

// The rectangle is moved by the offset, scaled by the pixel size, widened by 4 at the left and top
// and by 5 at the right and bottom, then cut off at 0. In the second row left is (1 + 2) * 4 - 4 =
// 8, top (1 + 1) * 2 - 4 = 0, right (3 + 2) * 4 + 5 = 25 and bottom (2 + 1) * 2 + 5 = 11. A
// rectangle that is empty after clamping requests nothing.
TEST_F(RenderFixture, AnImageRectangleRepaintsItsCanvasAreaWithMarginsAndMarksTheThumbnail)
{
    struct TCase {
        std::int32_t Pw, Ph;
        TPoint Offset;
        TRect Image;
        std::vector<TRect> Expected;
    };
    const TCase cases[] = {
        {1, 1, {}, {0, 0, 1, 1}, {{0, 0, 6, 6}}},
        {4, 2, {2, 1}, {1, 1, 3, 2}, {{8, 0, 25, 11}}},
        // Clamped to the 16 x 8 image first.
        {1, 1, {}, {14, 6, 40, 40}, {{10, 2, 21, 13}}},
        {1, 1, {}, {-5, -5, -1, -1}, {}},
        {1, 1, {}, {3, 3, 3, 7}, {}},
    };
    for (const TCase& c : cases) {
        Pw = c.Pw;
        Ph = c.Ph;
        Offset = c.Offset;
        View.Invalidated.clear();
        Log.clear();
        State.LastThumbnailViewValid = true;
        Coordinator->InvalidateImageRect(c.Image);
        EXPECT_EQ(View.Invalidated, c.Expected) << c.Image.Left << "," << c.Image.Top;
        const bool marked = !c.Expected.empty();
        EXPECT_EQ(State.LastThumbnailViewValid, !marked);
        const std::vector<std::string> expected{"canvas", "selection", "thumbnail"};
        EXPECT_EQ(Log, marked ? expected : std::vector<std::string>());
    }
}

// The right edge is 20 * 4 + 5 = 85, where clamping to the 16 pixel wide image would give 69; the
// bottom is 3 * 2 + 5 = 11. The negative corner is cut off at 0. The thumbnail stays valid and the
// selection state is not refreshed.
TEST_F(RenderFixture, AToolPreviewRectangleIsNeitherClampedNorMarksTheThumbnail)
{
    Pw = 4;
    Ph = 2;
    Coordinator->InvalidateToolPreviewRect({-2, -1, 20, 3});
    EXPECT_EQ(View.Invalidated, (std::vector<TRect>{{0, 0, 85, 11}}));
    EXPECT_TRUE(State.LastThumbnailViewValid);
    EXPECT_EQ(Log, (std::vector<std::string>{"canvas"}));
}

// A single cell gets margins of 3 and 4: pixel 3,2 spans 20 to 24 across and 6 to 8 down, which
// gives {17, 3, 28, 12}. The size 3 brush spans 16 to 28 and 4 to 10, with margins of 4 and 5. The
// character cell around pixel 5,2 starts at pixel 4 and ends before 8, so it reaches from 24 - 3 =
// 21 to 40 + 4 = 44.
TEST_F(RenderFixture, ThePixelCellCoversWhatTheCursorOfTheToolCovers)
{
    using enum TAtariGraphicsMode;
    Pw = 4;
    Ph = 2;
    Offset = {2, 1};
    Brush.SetSize(3);
    struct TCase {
        const char* Name;
        TAtariGraphicsMode Mode;
        TDrawTool Tool;
        bool Occurrences;
        bool Pmg;
        TPoint Pixel;
        std::vector<TRect> Expected;
    };
    const TCase cases[] = {
        {"point", agmFourColorWide, dtPoint, false, false, {3, 2}, {{17, 3, 28, 12}}},
        {"brush stamp", agmFourColorWide, dtBrush, false, false, {3, 2}, {{12, 0, 33, 15}}},
        {"cell tool outside a character mode", agmFourColorWide, dtCharacterCell, false, false, {3, 2},
         {{17, 3, 28, 12}}},
        {"character cell", agmFiveColorChar, dtCharacterCell, false, false, {5, 2}, {{21, 0, 44, 22}}},
        {"cell tool outside the image", agmFiveColorChar, dtCharacterCell, false, false, {16, 2}, {}},
        {"occurrences in a character mode", agmFiveColorChar, dtPoint, true, false, {3, 2}, {{0, 0, 200, 100}}},
        {"occurrences outside a character mode", agmFourColorWide, dtPoint, true, false, {3, 2}, {{17, 3, 28, 12}}},
        {"player/missile bit", agmFourColorWide, dtPoint, false, true, {3, 2}, {{7, 7, 17, 15}}},
    };
    for (const TCase& c : cases) {
        Session.SetGraphicsMode(c.Mode);
        Tool = c.Tool;
        // With the overlay on, a character mode repaints the whole 200 x 100 box, while in the
        // other mode the flag makes no difference.
        State.CharacterOccurrenceOverlayVisible = c.Occurrences;
        // The port's fixed {10, 10, 14, 12} grows by 3 on each side to {7, 7, 17, 15}; pixel size
        // and offset play no part in it.
        PmgEditing = c.Pmg;
        View.Invalidated.clear();
        Coordinator->InvalidatePixelCell(c.Pixel);
        EXPECT_EQ(View.Invalidated, c.Expected) << c.Name;
    }
}

// The screen layout and the map share one painting port. Comparing the whole log shows that no
// second workspace was painted along with the expected one.
TEST_F(RenderFixture, TheCanvasPaintsTheWorkspaceThatIsShown)
{
    struct TCase {
        TEditorWorkspaceState State;
        const char* Expected;
    };
    for (const TCase& c : {TCase{ewsTile, "tile workspace"}, TCase{ewsScreenLayout, "map workspace"},
                           TCase{ewsMap, "map workspace"}, TCase{ewsWorldMap, "world map workspace"}}) {
        Workspace.TransitionTo(c.State);
        TTestCanvas canvas(8, 8);
        Log.clear();
        Coordinator->PaintWorkspace(canvas.Canvas);
        EXPECT_EQ(Log, (std::vector<std::string>{c.Expected}));
    }
}

// With pixels of 4 x 2 and an offset of 2,1, picture pixel 3,2 lands on 20 to 24 across and 6 to 8
// down, so (21, 7) samples its inside and (17, 7) the untouched pixel to its left.
TEST_F(RenderFixture, TheGraphicsCanvasShowsThePictureAndTheCursorAtThePlayfield)
{
    Pw = 4;
    Ph = 2;
    Offset = {2, 1};
    TAtariScreenGeometry geometry = Session.ScreenGeometry();
    geometry.OverscanLeft = 2;
    geometry.OverscanTop = 1;
    Session.SetScreenGeometry(geometry);
    Session.Image().SetPixel(3, 2, 2);
    Canvas.SetKeyboardCursorState({5, 4}, true);
    TTestCanvas canvas(200, 100, RGBToColor(1, 2, 3));
    Coordinator->PaintWorkspace(canvas.Canvas);

    const TColor ink = Palette.Color(PixelAtariColor(Session.GraphicsMode(), Session.ColorRegisters(), 2));
    const TColor paper = Palette.Color(PixelAtariColor(Session.GraphicsMode(), Session.ColorRegisters(), 0));
    EXPECT_EQ(canvas.At(21, 7), ink);
    EXPECT_EQ(canvas.At(17, 7), paper);
    // The cursor's dotted frame runs round canvas cell (28, 10)..(32, 12) and nowhere else.
    EXPECT_GT(CountIn(canvas, CursorColor, {28, 10, 33, 11}), 0);
    // The box takes in one more column and row than the cell, for the frame's far edges. Equality
    // with the full count needs a picture that does not use the cursor's colour itself.
    EXPECT_EQ(CountIn(canvas, CursorColor, {28, 10, 33, 13}), canvas.Count(CursorColor));
}

// The preview needs both an attached host and an active paste preview; the four combinations show
// that either one alone leaves the picture as it is. At position 6,3 with 4 x 2 pixels, block cell
// 0,0 starts at 24,6, and (26, 7) lies inside it.
TEST_F(RenderFixture, ThePastePreviewShowsTheClipboardBlockOverThePicture)
{
    Pw = 4;
    Ph = 2;
    TGraphicsWorkspaceHost host(&Session, &Canvas, {}, {});
    auto block = std::make_unique<TClipboardBlock>();
    block->Width = 2;
    block->Height = 2;
    block->Pixels.assign(4, 1);
    block->MaskBits.assign(4, 0);
    host.ReplaceClipboardBlock(std::move(block));
    Canvas.SetPastePreviewPos({6, 3});
    const TColor ink = Palette.Color(PixelAtariColor(Session.GraphicsMode(), Session.ColorRegisters(), 1));
    for (const bool attached : {false, true}) {
        Coordinator->AttachGraphicsWorkspace(attached ? &host : nullptr);
        for (const bool active : {false, true}) {
            Canvas.SetPastePreviewActive(active);
            TTestCanvas canvas(200, 100);
            Coordinator->PaintWorkspace(canvas.Canvas);
            // Block cell (0, 0) covers canvas (24, 6)..(28, 8).
            EXPECT_EQ(canvas.At(26, 7) == ink, attached && active) << attached << active;
        }
    }
}

// A brush several lines tall takes the registers of each line it covers from one cache per paint:
// asking line by line would merge the DLI program once per line.
TEST(RenderCoordinatorDli, ABrushCursorAsksForTheLineRegistersOnce)
{
    TEditorSession session{16, 8};
    (void)session.BindLiveDocument();
    session.ActiveScreenContext().ResetDefaultBoundScreen("A");
    TAtariPalette palette = test::ColourfulPalette();
    TWorkspaceStateController workspace;
    TMainCanvasController canvas;
    canvas.SetKeyboardCursorState({5, 4}, true);
    TDliWorkspaceController dli;
    TPmgWorkspaceController pmg;
    TBrushDefinition brush;
    brush.SetSize(5);
    TDrawingToolPatternState pattern;
    TMainFormState state;
    TFakeCanvasView view;
    view.ContentWidth = 200;
    view.ContentHeight = 100;
    int caches = 0;
    std::vector<std::int32_t> singleLines;
    TMainRenderGeometryPort geometry;
    geometry.QueryDrawTool = [] { return dtBrush; };
    TMainRenderPort port;
    port.DliEffectiveColorRegistersForLine = [&singleLines](std::int32_t ALine) {
        singleLines.push_back(ALine);
        return TAtariColorRegisters{};
    };
    port.DliLineRegisterCache = [&caches](TDliLineRegisterCache& ACache) {
        ++caches;
        ACache.assign(8, TAtariColorRegisters{});
    };
    TMainRenderCoordinator coordinator(&session, &palette, &workspace, &canvas, &dli, &pmg, &brush, &pattern, &state,
                                       geometry, port);
    coordinator.AttachCanvasView(&view);
    // Guards the meaning of the counts: with a brush of one line, asking line by line would also
    // yield a single request.
    ASSERT_GT(brush.StampBounds(5, 4).Height(), 2);
    TTestCanvas target(200, 100);
    coordinator.PaintWorkspace(target.Canvas);
    EXPECT_EQ(caches, 1);
    // One single-line request is accepted beside the cache; a request for each covered line would
    // exceed that.
    EXPECT_LE(singleLines.size(), 1u);
}

// The second session is not bound to a screen, and it is declared before its coordinator so that
// it outlives it. The prefilled canvas must keep its colour in all 50 * 50 = 2500 pixels, so not
// even a background may be filled in.
TEST_F(RenderFixture, AGraphicsCanvasWithoutAScreenPaintsNothing)
{
    TEditorSession unbound{16, 8};
    const auto coordinator = Make(unbound);
    TTestCanvas canvas(50, 50, RGBToColor(1, 2, 3));
    coordinator->PaintWorkspace(canvas.Canvas);
    EXPECT_EQ(canvas.Count(RGBToColor(1, 2, 3)), 50 * 50);
}

} // namespace
} // namespace orvik::main_render_coordinator_tests

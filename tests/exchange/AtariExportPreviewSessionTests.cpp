// The export crop frame: where a pointer grabs it, and how drags move and resize the source
// area inside the payload's raster while both sides hear of it.
#include "exchange/AtariExportPreviewSession.h"

#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::atari_export_preview_session_tests {
namespace {

using enum TExportFrameDragKind;

// The tolerance of 7 is inclusive: x = 93 still grabs the left edge at 100, x = 92 does not.
// Points such as (95, 155) lie in the bands of two edges at once, which is why corners have to win
// over edges. The bands also reach inward, so (205, 145), above the bottom edge, still takes the
// corner.
TEST(AtariExportPreviewSession, HitTestPrefersCornersThenEdgesThenInside)
{
    const TRect frame{100, 50, 200, 150};
    struct Case {
        TPoint Point;
        TExportFrameDragKind Kind;
    };
    const Case cases[] = {
        {{93, 43}, efdkResizeTopLeft},      // 7 left of and above the corner
        {{92, 100}, efdkNone},              // 8 left of the left edge
        {{93, 100}, efdkResizeLeft},
        {{150, 157}, efdkResizeBottom},
        {{207, 43}, efdkResizeTopRight},
        {{95, 155}, efdkResizeBottomLeft},
        {{205, 145}, efdkResizeBottomRight},
        {{150, 46}, efdkResizeTop},
        {{203, 100}, efdkResizeRight},
        {{150, 100}, efdkMove},
        {{93, 170}, efdkNone},              // near the left edge's line but beyond the bottom band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Point.X) + "," + std::to_string(c.Point.Y));
        EXPECT_EQ(ExportFrameHitTest(frame, c.Point, 7), c.Kind);
    }
}

// Records which callbacks the session fires and in what order, over a raster as large as the
// export target, so that the cases differ in their source area alone.
class AtariExportPreviewSessionTest : public ::testing::Test {
protected:
    // A 40-byte, 192-line raster with an explicit source area.
    AtariExportPreviewSessionTest()
        : Session(test::BitmapPayload(TAtariGraphicsMode::agmFourColorWide, 40, 192, false,
                                      [](int, int) { return std::uint8_t(0); }),
                  Options(0, 0, 40, 192))
    {
        Session.OnChanged = [this] { Events.push_back("changed"); };
        Session.OnCanvasChanged = [this] { Events.push_back("canvas"); };
        // The frame has to be active before it takes drags. Whatever turning it on reports is
        // dropped, so each test begins with an empty list.
        Session.SetActive(true);
        Events.clear();
    }

    // Static, because the constructor calls it before the Session member exists.
    static TAtariBinaryExportOptions Options(int x, int y, int w, int h)
    {
        TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(TAtariBinaryExportFormat::abfGr7);
        options.TargetRowBytes = 40;
        options.TargetHeight = 192;
        options.SourceByteOffset = x;
        options.SourceLineOffset = y;
        options.SourceRowBytes = w;
        options.SourceHeight = h;
        return options;
    }

    std::vector<int> Area() const
    {
        const TAtariBinaryExportOptions& o = Session.Options();
        return {o.SourceByteOffset, o.SourceLineOffset, ExportSourceRowBytes(o), ExportSourceHeight(Session.Payload(), o)};
    }

    TAtariExportPreviewSession Session;
    std::vector<std::string> Events;
};

// Moving keeps the area's size and stops it at the raster: 40 - 32 = 8 is the last offset of a
// 32-byte area. Resizing keeps the opposite edge: with offset 10 and width 20 the right edge is
// 30, so a left drag of -4 gives offset 6 and width 24, and one of 50 stops at 29 with one byte
// left.
TEST_F(AtariExportPreviewSessionTest, DragsAreClampedToTheRaster)
{
    struct Case {
        const char* Name;
        TAtariBinaryExportOptions Start;
        TExportFrameDragKind Kind;
        TPoint Delta;
        std::vector<int> Area; // x, y, w, h
        bool Changed;
    };
    const Case cases[] = {
        {"bottom-right past the raster stays", Options(0, 0, 40, 192), efdkResizeBottomRight, {5, 10}, {0, 0, 40, 192}, false},
        {"a 32-byte area stops at offset 8", Options(0, 0, 32, 100), efdkMove, {20, 0}, {8, 0, 32, 100}, true},
        {"move up stops at line 0", Options(4, 10, 32, 100), efdkMove, {0, -50}, {4, 0, 32, 100}, true},
        {"left edge keeps the right edge", Options(10, 0, 20, 192), efdkResizeLeft, {-4, 0}, {6, 0, 24, 192}, true},
        {"left edge keeps one byte", Options(10, 0, 20, 192), efdkResizeLeft, {50, 0}, {29, 0, 1, 192}, true},
        {"top edge keeps one line", Options(0, 10, 40, 20), efdkResizeTop, {0, 99}, {0, 29, 40, 1}, true},
        {"bottom edge at least one line", Options(0, 10, 40, 20), efdkResizeBottom, {0, -99}, {0, 10, 40, 1}, true},
        {"top-left moves both", Options(8, 8, 16, 16), efdkResizeTopLeft, {-2, -3}, {6, 5, 18, 19}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Session.SetOptionsFromDialog(c.Start);
        // Setting the options reports a change itself, which must not count as one of the drag's.
        Events.clear();
        // Starts at (3, 3) rather than zero, so the case holds only if the session uses the
        // distance from the grab point.
        ASSERT_TRUE(Session.BeginCanvasDrag(c.Kind, {3, 3}));
        EXPECT_EQ(Session.UpdateCanvasDrag({3 + c.Delta.X, 3 + c.Delta.Y}), c.Changed);
        EXPECT_EQ(Area(), c.Area);
        const std::vector<std::string> heard = c.Changed ? std::vector<std::string>{"changed", "canvas"}
                                                         : std::vector<std::string>{};
        EXPECT_EQ(Events, heard);
        EXPECT_TRUE(Session.EndCanvasDrag());
        // A drag ends once: the first call reports true even if nothing moved, the second finds no
        // drag to end.
        EXPECT_FALSE(Session.EndCanvasDrag());
    }
}

TEST_F(AtariExportPreviewSessionTest, AnInactiveFrameTakesNoDragAndTheDialogHearsNoEcho)
{
    ASSERT_TRUE(Session.BeginCanvasDrag(efdkMove, {0, 0}));
    // Turning the frame off in mid-drag ends that drag at once, so a later pointer move changes
    // nothing.
    Session.SetActive(false);
    EXPECT_EQ(Session.DragKind(), efdkNone);
    EXPECT_FALSE(Session.UpdateCanvasDrag({5, 5}));
    EXPECT_FALSE(Session.BeginCanvasDrag(efdkMove, {0, 0}));
    Session.SetActive(true);
    EXPECT_FALSE(Session.BeginCanvasDrag(efdkNone, {0, 0}));
    Events.clear();
    // Options from the dialog raise OnChanged but not OnCanvasChanged, which a drag on the canvas
    // does raise, so a listener can tell the two sources apart.
    Session.SetOptionsFromDialog(Options(1, 2, 3, 4));
    EXPECT_EQ(Events, std::vector<std::string>{"changed"});
}

} // namespace
} // namespace orvik::atari_export_preview_session_tests

// Edits and tool runs of the graphics workspace host on a real session.
#include "GraphicsHostTestRig.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvik::graphics_host_tests {
namespace {

using test::ShapeRegion;
using test::TGraphicsHostRig;
using test::TPictureRows;
using enum TDrawTool;
using enum TGraphicsMutationStatus;
using enum TImageTransformKind;

// The bounding box of the pixels that differ; empty when none do.
TRect ChangedBounds(const TPictureRows& ABefore, const TPictureRows& AAfter)
{
    // Starts inside out so that the first difference sets every edge. The loops follow the size of
    // ABefore, so AAfter must be at least as large.
    TRect r{1 << 20, 1 << 20, -1, -1};
    for (std::size_t y = 0; y < ABefore.size(); ++y)
        for (std::size_t x = 0; x < ABefore[y].size(); ++x)
            if (ABefore[y][x] != AAfter[y][x]) {
                r.Left = std::min<std::int32_t>(r.Left, static_cast<std::int32_t>(x));
                r.Top = std::min<std::int32_t>(r.Top, static_cast<std::int32_t>(y));
                r.Right = std::max<std::int32_t>(r.Right, static_cast<std::int32_t>(x) + 1);
                r.Bottom = std::max<std::int32_t>(r.Bottom, static_cast<std::int32_t>(y) + 1);
            }
    // Any difference sets Right to at least 1, so a negative value means that nothing differed.
    return r.Right < 0 ? TRect{} : r;
}

// Empty rectangles are left out, because their corner would stretch the result: {0, 0, 0, 0}
// joined with {4, 2, 5, 3} would otherwise give {0, 0, 5, 3}.
TRect Union(const TRect& A, const TRect& B)
{
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

// Leaves one state on the redo stack, as an undone step would.
void PutRedoState(TGraphicsHostRig& ARig)
{
    // Goes straight onto the redo stack and leaves the undo stack alone. Afterwards a redo count
    // of 0 shows that the rig's undo callback ran, and 1 that it did not.
    ARig.Session.RedoManager().PushWithRegion(ARig.Session.LiveDocument(), {});
}

// Only the session and the canvas are checked for null. The scroll view is left out of these
// calls, as it is an optional argument.
TEST(GraphicsWorkspaceHost, RequiresSessionAndCanvas)
{
    TEditorSession session(4, 4);
    TMainCanvasController canvas;
    EXPECT_THROW(TGraphicsWorkspaceHost(nullptr, &canvas, {}, {}), EArgumentNilException);
    EXPECT_THROW(TGraphicsWorkspaceHost(&session, nullptr, {}, {}), EArgumentNilException);
}

// Sends each tool through the whole pointer path from press to release, on a new rig per case, and
// compares the full picture so that a stray pixel fails too.
TEST(GraphicsWorkspaceHost, DrawingToolsChangeTheirPixelsWithOneUndoStep)
{
    const TPictureRows blank{"......", "......", "......", "......"};
    struct TCase {
        const char* Name;
        TDrawTool Tool;
        bool Filled;
        TPictureRows Before;
        std::vector<TPoint> Path;
        TPictureRows After;
    };
    // The line case passes through {2, 1} on its way to {3, 3}, yet the result is the plain
    // diagonal: only the first and last points count. Rectangles include both corners, so {1, 1}
    // to {3, 2} fills columns 1 to 3 of rows 1 and 2. The fill stops at the 2s and leaves the
    // blank area beyond them alone.
    const TCase cases[] = {
        {"point click", dtPoint, false, blank, {{2, 1}}, {"......", "..1...", "......", "......"}},
        // Only the pixels the pointer passes over: points are not joined.
        {"point drag", dtPoint, false, blank, {{0, 0}, {1, 0}, {3, 0}}, {"11.1..", "......", "......", "......"}},
        {"brush drag joins the points", dtBrush, false, blank, {{0, 0}, {3, 0}, {3, 2}},
         {"1111..", "...1..", "...1..", "......"}},
        {"line", dtLine, false, blank, {{0, 0}, {2, 1}, {3, 3}}, {"1.....", ".1....", "..1...", "...1.."}},
        {"rectangle", dtRectangle, false, blank, {{1, 0}, {4, 3}}, {".1111.", ".1..1.", ".1..1.", ".1111."}},
        {"filled rectangle", dtRectangle, true, blank, {{1, 1}, {3, 2}}, {"......", ".111..", ".111..", "......"}},
        {"fill", dtFill, false, {"..2...", "..2...", "222...", "......"}, {{0, 0}},
         {"112...", "112...", "222...", "......"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig(c.Before);
        rig.Settings.Tool = c.Tool;
        rig.Settings.Filled = c.Filled;
        rig.Drag(c.Path);
        EXPECT_EQ(rig.Pixels(), c.After);
        // Holds for the drags with several points too: the step belongs to the stroke, not to each
        // point the tool is applied at.
        EXPECT_EQ(rig.UndoCount(), 1);
        EXPECT_TRUE(rig.Session.Modified());
        EXPECT_FALSE(rig.Host.GetBrushStrokeActive());
    }
}

// The first stroke has three points and still adds one step. The second adds another, which it
// could not do if the first were still open after its release.
TEST(GraphicsWorkspaceHost, EachStrokePushesItsOwnUndoStep)
{
    TGraphicsHostRig rig({"......", "......"});
    rig.Settings.Tool = dtBrush;
    rig.Drag({{0, 0}, {2, 0}, {4, 0}});
    EXPECT_EQ(rig.UndoCount(), 1);
    rig.Drag({{0, 1}, {3, 1}});
    EXPECT_EQ(rig.UndoCount(), 2);
    EXPECT_EQ(rig.Pixels(), (TPictureRows{"11111.", "1111.."}));
}

TEST(GraphicsWorkspaceHost, SprayStaysWithinItsRadius)
{
    TGraphicsHostRig rig({".......", ".......", ".......", ".......", "......."});
    rig.Settings.Tool = dtSpray;
    rig.Settings.SprayRadius = 1;
    rig.Settings.SprayDensity = 5;
    rig.Drag({{3, 2}});
    const TRect changed = ChangedBounds({".......", ".......", ".......", ".......", "......."}, rig.Pixels());
    EXPECT_FALSE(changed.IsEmpty());
    // Radius 1 around {3, 2} allows columns 2 to 4 and rows 1 to 3. Right and Bottom are
    // exclusive, hence the limits 5 and 4.
    EXPECT_GE(changed.Left, 2);
    EXPECT_GE(changed.Top, 1);
    EXPECT_LE(changed.Right, 5);
    EXPECT_LE(changed.Bottom, 4);
    EXPECT_EQ(rig.UndoCount(), 1);
}

// Compares the union of the reported rectangles with the box of the pixels that really changed. A
// smaller union would leave old pixels on screen, a larger one would repaint for nothing.
TEST(GraphicsWorkspaceHost, InvalidationRectanglesCoverExactlyTheDamage)
{
    const TPictureRows blank(6, "........");
    struct TCase {
        const char* Name;
        TDrawTool Tool;
        std::int32_t BrushSize;
        std::vector<TPoint> Path;
    };
    // The rectangle is dragged from right to left, {6, 0} to {2, 3}, so its corners must be put in
    // order before they make a valid area, here {2, 0, 7, 4}.
    const TCase cases[] = {
        {"one-pixel brush stroke", dtBrush, 1, {{0, 0}, {4, 0}, {4, 3}}},
        {"square brush stroke", dtBrush, 3, {{2, 2}, {5, 2}}},
        {"line", dtLine, 1, {{1, 1}, {6, 4}}},
        {"rectangle", dtRectangle, 1, {{6, 0}, {2, 3}}},
        {"ellipse", dtEllipse, 1, {{0, 0}, {6, 4}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig(blank);
        rig.Brush.SetSize(c.BrushSize);
        rig.Settings.Tool = c.Tool;
        rig.Drag(c.Path);
        // Without this check a tool that never ran would pass, since an empty union equals the
        // empty bounds of an unchanged picture.
        ASSERT_FALSE(rig.ToolPlans.empty());
        TRect covered;
        for (const TGraphicsToolUiPlan& plan : rig.ToolPlans) {
            EXPECT_EQ(plan.Invalidation, TGraphicsToolInvalidation::gtiImageRect);
            covered = Union(covered, plan.ImageRect);
        }
        EXPECT_EQ(covered, ChangedBounds(blank, rig.Pixels()));
    }
}

TEST(GraphicsWorkspaceHost, CharacterModesRepaintEverything)
{
    TGraphicsHostRig rig(TPictureRows(8, "........"), TAtariGraphicsMode::agmFiveColorChar);
    // The rig sets the mode on the session; the character document is given the same mode here,
    // and a screen of 2 by 1 cells to match the 8 by 8 picture.
    rig.Session.CharacterDocument().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    rig.Session.CharacterDocument().Screen().Resize(2, 1);
    rig.Settings.Tool = dtLine;
    rig.Drag({{0, 0}, {5, 0}});
    // A dragged shape is applied once for the whole stroke, so a single plan is expected.
    ASSERT_EQ(rig.ToolPlans.size(), 1u);
    EXPECT_EQ(rig.ToolPlans[0].Invalidation, TGraphicsToolInvalidation::gtiAll);
    EXPECT_TRUE(rig.ToolPlans[0].RefreshCharacterPreview);
    EXPECT_GE(rig.SyncCalls, 1);
}

// Slots 3 and 4 both store pixel value 3, and bit 7 of the screen cell tells them apart. Drawing
// with either must therefore set or clear that bit in each cell it touches, while slot 1 must
// leave it alone.
TEST(GraphicsWorkspaceHost, FiveColourSlotsSwitchTheCellAttribute)
{
    struct TCase {
        const char* Name;
        TDrawTool Tool;
        std::int32_t Slot;
        std::vector<TPoint> Path;
        std::uint8_t LeftCell;
        std::uint8_t RightCell;
    };
    // Cells are 4 pixels wide, so the point {5, 0} falls in the right cell (5 / 4 = 1), and the
    // line from column 1 to column 6 touches both.
    const TCase cases[] = {
        {"slot 4 point sets bit 7", dtPoint, 4, {{5, 0}}, 0x00, 0x80},
        {"slot 3 point clears it", dtPoint, 3, {{5, 0}}, 0x00, 0x00},
        {"slot 4 line across both cells", dtLine, 4, {{1, 2}, {6, 2}}, 0x80, 0x80},
        {"slot 1 leaves it", dtPoint, 1, {{5, 0}}, 0x00, 0x80},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig(TPictureRows(8, "........"), TAtariGraphicsMode::agmFiveColorChar);
        TCharacterDocument& document = rig.Session.CharacterDocument();
        document.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        document.Screen().Resize(2, 1);
        // Together with the next line this starts the right cell at 0x80 for slots 1 and 3 and at
        // 0 for slot 4. Each case so begins where a wrong change, or a missing one, would show.
        document.Screen().SetCell(1, 0, c.Slot == 1 ? 0x80 : 0x00);
        if (c.Slot == 3) document.Screen().SetCell(1, 0, 0x80);
        rig.Session.SetActiveSlot(c.Slot);
        rig.Settings.Tool = c.Tool;
        rig.Drag(c.Path);
        EXPECT_EQ(document.Screen().GetCell(0, 0), c.LeftCell);
        EXPECT_EQ(document.Screen().GetCell(1, 0), c.RightCell);
        EXPECT_EQ(rig.Session.Image().GetPixel(c.Path.back().X, c.Path.back().Y), c.Slot == 1 ? 1 : 3);
        // The pixel and the cell attribute change within the same undo step.
        EXPECT_EQ(rig.UndoCount(), 1);
    }
}

TEST(GraphicsWorkspaceHost, PointsOutsideTheToolAreaAreNotHandled)
{
    TGraphicsHostRig rig({"....", "....", "...."});
    // Selects {0, 0} and {1, 1} only. The bounds are {0, 0, 2, 2}, so {1, 0} passes a test against
    // the rectangle and must be refused by the shape.
    rig.Canvas.SetSelectionRegion(ShapeRegion({"X...", ".X..", "...."}));
    const TRect active = rig.Host.ActiveRect();
    ASSERT_EQ(active, (TRect{0, 0, 2, 2}));
    struct TCase {
        const char* Name;
        TDrawTool Tool;
        TPoint Point;
        bool Handled;
    };
    const TCase cases[] = {
        {"selected pixel", dtPoint, {1, 1}, true},
        {"inside the bounds, outside the shape", dtPoint, {1, 0}, false},
        {"outside the bounds", dtPoint, {3, 2}, false},
        // Not a character mode: the stamp has nothing to write into.
        {"character stamp", dtCharacterCell, {0, 0}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rig.Settings.Tool = c.Tool;
        // The cases share one rig, so each compares with the undo count it started from.
        const int undo = rig.UndoCount();
        const TGraphicsToolUiPlan plan =
            rig.Host.ExecuteToolAtPixel(active, rig.Settings, rig.PushUndo(), {}, {}, nullptr, false, c.Point);
        EXPECT_EQ(plan.Handled, c.Handled);
        EXPECT_EQ(rig.UndoCount() > undo, c.Handled);
        // The tool is called directly, with no release to end a stroke. Clearing the flag makes
        // each case answer for its own undo step; otherwise the step pushed by the first case
        // could hide a wrong push in a later one.
        rig.Host.SetStrokeUndoPushed(false);
    }
    EXPECT_EQ(rig.Pixels(), (TPictureRows{"....", ".1..", "...."}));
}

TEST(GraphicsWorkspaceHost, CharacterStampNeedsSetsAndAReadySource)
{
    TGraphicsHostRig rig(TPictureRows(8, "........"), TAtariGraphicsMode::agmFiveColorChar);
    TCharacterDocument& document = rig.Session.CharacterDocument();
    document.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    document.Screen().Resize(2, 1);
    std::vector<TPoint> stamped;
    TGraphicsStampPort stamp;
    // Stands in for the real stamp: it notes the pixel and writes code 1 into the cell below it, 5
    // / 4 = 1 for the pixel used here. The row is fixed at 0 because the screen is one cell high.
    // Returning true reports a change.
    stamp.ApplySelectedCharacterToCell = [&](TCharacterDocument* ADocument, TAtariGraphicsMode, TPoint APixel) {
        stamped.push_back(APixel);
        ADocument->Screen().SetCell(APixel.X / 4, 0, 1);
        return true;
    };
    // A second host on the rig's session and canvas, because the rig's own host was built with an
    // empty stamp port.
    TGraphicsWorkspaceHost host(&rig.Session, &rig.Canvas, {}, stamp);
    TGraphicsToolSettings settings;
    settings.Tool = dtCharacterCell;
    const TRect all{0, 0, 8, 8};
    auto run = [&](bool AReady) {
        return host.ExecuteToolAtPixel(all, settings, rig.PushUndo(), {}, [AReady] { return AReady; }, nullptr,
                                       false, {5, 0});
    };

    // The two conditions are tested one at a time: first a ready source without a character set,
    // then a set without a ready source. Neither refusal may reach the stamp or push an undo step.
    EXPECT_FALSE(run(true).Handled) << "no character set yet";
    document.AddCharacterSet();
    EXPECT_FALSE(run(false).Handled) << "stamp source not ready";
    EXPECT_EQ(rig.UndoCount(), 0);
    EXPECT_TRUE(stamped.empty());

    const TGraphicsToolUiPlan plan = run(true);
    EXPECT_TRUE(plan.Handled);
    EXPECT_TRUE(plan.MarkCharacterCellDirty);
    EXPECT_TRUE(plan.InvalidateThumbnail);
    EXPECT_EQ(plan.Invalidation, TGraphicsToolInvalidation::gtiAll);
    EXPECT_EQ(stamped, (std::vector<TPoint>{{5, 0}}));
    EXPECT_EQ(document.Screen().GetCell(1, 0), 1);
    EXPECT_EQ(rig.UndoCount(), 1);
}

// Transforms act on the selection when there is one and on the whole picture otherwise. Every case
// does change something, so each must push one undo step and drop the redo state.
TEST(GraphicsWorkspaceHost, TransformsChangeTheSelectionOrThePicture)
{
    const TPictureRows before{"12.", "3..", "..."};
    struct TCase {
        const char* Name;
        TImageTransformKind Kind;
        TPoint Delta;
        TRect Selection; // empty: none
        TPictureRows Pixels;
        TPictureRows Bits;
    };
    const TPictureRows clear{"...", "...", "..."};
    // Rotating right turns the left column, read upwards, into the top row: 1 over 3 gives "31".
    // Rolling "12." right by one brings the blank from the end round to the front. Inverting the
    // mask leaves the pixels as they were.
    const TCase cases[] = {
        {"mirror horizontally", itkMirrorHorizontal, {}, {0, 0, 2, 2}, {"21.", ".3.", "..."}, clear},
        {"mirror vertically", itkMirrorVertical, {}, {0, 0, 2, 2}, {"3..", "12.", "..."}, clear},
        {"roll right", itkRoll, {1, 0}, {0, 0, 3, 1}, {".12", "3..", "..."}, clear},
        {"rotate right", itkRotateRight, {}, {0, 0, 2, 2}, {"31.", ".2.", "..."}, clear},
        {"rotate left", itkRotateLeft, {}, {0, 0, 2, 2}, {"2..", "13.", "..."}, clear},
        {"invert the mask", itkInvertMask, {}, {0, 0, 2, 1}, before, {"11.", "...", "..."}},
        {"whole picture", itkMirrorHorizontal, {}, {}, {".21", "..3", "..."}, clear},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig(before);
        if (!c.Selection.IsEmpty()) rig.Canvas.SetSelectionRect(c.Selection);
        PutRedoState(rig);
        const TGraphicsMutationUiPlan plan = rig.Host.ExecuteImageTransform(c.Kind, c.Delta, rig.PushUndo());
        EXPECT_EQ(plan.Status, gmsChanged);
        EXPECT_TRUE(plan.CommitImageChange);
        // Follows from having a selection, even where its rectangle stays the same, as in the
        // mirror cases.
        EXPECT_EQ(plan.UpdateSelection, !c.Selection.IsEmpty());
        EXPECT_EQ(rig.Pixels(), c.Pixels);
        EXPECT_EQ(rig.Bits(), c.Bits);
        EXPECT_EQ(rig.UndoCount(), 1);
        EXPECT_EQ(rig.RedoCount(), 0);
        EXPECT_EQ(rig.Canvas.GetHasSelection(), !c.Selection.IsEmpty());
    }
}

TEST(GraphicsWorkspaceHost, TransformsThatCannotOrDoNotChangeLeaveUndoAndRedoAlone)
{
    const TPictureRows before{"12.", "3..", "..."};
    struct TCase {
        const char* Name;
        TImageTransformKind Kind;
        TRect Selection;
        TGraphicsMutationStatus Status;
    };
    // The rotation would turn an area 2 wide and 1 high, lying on the bottom row, into one 2 high
    // that does not fit in the picture. A single row turned upside down is the same row, and the
    // rolled area holds only blanks.
    const TCase cases[] = {
        {"rotation leaving the picture", itkRotateRight, {1, 2, 3, 3}, gmsRotatedSelectionOutsideImage},
        {"mirror of a single row upside down", itkMirrorVertical, {0, 0, 3, 1}, gmsNone},
        {"roll of a blank area", itkRoll, {1, 1, 3, 3}, gmsNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig(before);
        rig.Canvas.SetSelectionRect(c.Selection);
        PutRedoState(rig);
        const TGraphicsMutationUiPlan plan = rig.Host.ExecuteImageTransform(c.Kind, {1, 1}, rig.PushUndo());
        EXPECT_EQ(plan.Status, c.Status);
        EXPECT_FALSE(plan.InvalidateViews);
        EXPECT_EQ(rig.Pixels(), before);
        EXPECT_EQ(rig.UndoCount(), 0);
        // The rig's undo callback clears this stack, so the surviving state proves that it was not
        // called, not even for a step dropped later.
        EXPECT_EQ(rig.RedoCount(), 1);
        EXPECT_EQ(rig.Canvas.GetSelectionRect(), c.Selection);
    }
}

// The selected cells {0, 0}, {0, 1} and {1, 1} move to {1, 0}, {1, 1} and {0, 1}. The 2 at {1, 0}
// was not selected, but the 1 lands on it and replaces it, and the cell the 1 came from turns
// blank.
TEST(GraphicsWorkspaceHost, MirroringAnIrregularSelectionMirrorsItsShape)
{
    TGraphicsHostRig rig({"12.", "31.", "..."});
    rig.Canvas.SetSelectionRegion(ShapeRegion({"X..", "XX.", "..."}));
    const TGraphicsMutationUiPlan plan = rig.Host.ExecuteImageTransform(itkMirrorHorizontal, {}, rig.PushUndo());
    EXPECT_EQ(plan.Status, gmsChanged);
    EXPECT_EQ(rig.Pixels(), (TPictureRows{".1.", "13.", "..."}));
    EXPECT_EQ(rig.Selection(), (TPictureRows{".X.", "XX.", "..."}));
    EXPECT_TRUE(rig.Canvas.SelectionRegion().IsMask());
}

TEST(GraphicsWorkspaceHost, CutAndCopyFillTheProgramsClipboard)
{
    TGraphicsHostRig rig({"12.", "3..", "..."});
    rig.Session.Mask() = test::MaskFromRows({"11.", "1..", "..."});
    rig.Canvas.SetSelectionRegion(ShapeRegion({"X..", "XX.", "..."}));
    const TRect bounds{0, 0, 2, 2};

    // Mask editing copies the mask alone, and only the selected cells.
    ASSERT_TRUE(rig.Host.CopyImageSelection(bounds, false));
    // Used only up to the cut below, which puts a new block on the clipboard; the later checks ask
    // the host for the block again.
    const TClipboardBlock* block = rig.Host.ClipboardBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Content, TClipboardBlockContent::cbcMaskOnly);
    // Row by row within the bounds; the 0 is the unselected cell {1, 0}.
    EXPECT_EQ(block->CoverageBits, (std::vector<std::uint8_t>{1, 0, 1, 1}));

    PutRedoState(rig);
    TGraphicsMutationUiPlan plan = rig.Host.CutImageSelectionWithPlan(bounds, rig.PushUndo(), true);
    EXPECT_EQ(plan.Status, gmsChanged);
    EXPECT_TRUE(plan.SyncCharacters);
    // The 2 and its mask bit lie inside the bounds but outside the shape, so both survive the cut.
    EXPECT_EQ(rig.Pixels(), (TPictureRows{".2.", "...", "..."}));
    EXPECT_EQ(rig.Bits(), (TPictureRows{".1.", "...", "..."}));
    EXPECT_EQ(rig.Host.ClipboardBlock()->Content, TClipboardBlockContent::cbcImageAndMask);
    // The unselected 2 is stored as 0, just like the selected blank at {1, 1}. Only the coverage
    // bits tell such cells apart.
    EXPECT_EQ(rig.Host.ClipboardBlock()->Pixels, (std::vector<std::uint8_t>{1, 0, 3, 0}));
    EXPECT_EQ(rig.UndoCount(), 1);

    // Nothing left to clear, or nothing to cut: no undo step, redo kept.
    PutRedoState(rig);
    plan = rig.Host.CutImageSelectionWithPlan(bounds, rig.PushUndo(), true);
    EXPECT_EQ(plan.Status, gmsNone);
    plan = rig.Host.CutImageSelectionWithPlan({}, rig.PushUndo(), true);
    EXPECT_EQ(plan.Status, gmsNone);
    EXPECT_EQ(rig.UndoCount(), 1);
    EXPECT_EQ(rig.RedoCount(), 1);
}

// No selection is set on the canvas, so the rectangle alone limits the cut and the mask bit in row
// 1 stays. As no pixel changes, the plan asks for no character sync.
TEST(GraphicsWorkspaceHost, CutOfTheMaskClearsOnlyMaskBits)
{
    TGraphicsHostRig rig({"12.", "3..", "..."});
    rig.Session.Mask() = test::MaskFromRows({"11.", "1..", "..."});
    const TGraphicsMutationUiPlan plan = rig.Host.CutImageSelectionWithPlan({0, 0, 2, 1}, rig.PushUndo(), false);
    EXPECT_EQ(plan.Status, gmsChanged);
    EXPECT_FALSE(plan.SyncCharacters);
    EXPECT_EQ(rig.Pixels(), (TPictureRows{"12.", "3..", "..."}));
    EXPECT_EQ(rig.Bits(), (TPictureRows{"...", "1..", "..."}));
    EXPECT_EQ(rig.Host.ClipboardBlock()->Content, TClipboardBlockContent::cbcMaskOnly);
}

TEST(GraphicsWorkspaceHost, ClipboardPastePlans)
{
    TGraphicsHostRig rig({"12..", "....", "...."});
    EXPECT_EQ(rig.Host.BeginClipboardPaste().Status, gmsNone) << "nothing to paste yet";

    rig.Canvas.SetSelectionRect({0, 0, 2, 1});
    ASSERT_TRUE(rig.Host.CopyImageSelection({0, 0, 2, 1}, true));
    // Moved after the copy, to show that the preview starts at the corner of the current selection
    // and not where the block came from.
    rig.Canvas.SetSelectionRect({1, 1, 3, 3});
    // Turned on first so that the check below can see the paste turn it off.
    rig.Host.SetTransparentBlockPreview(true);
    const TGraphicsMutationUiPlan plan = rig.Host.BeginClipboardPaste();
    EXPECT_EQ(plan.Status, gmsChanged);
    EXPECT_TRUE(rig.Canvas.PastePreviewActive());
    EXPECT_EQ(rig.Canvas.PastePreviewPos(), (TPoint{1, 1}));
    EXPECT_FALSE(rig.Host.TransparentBlockPreview());

    // Placed hanging off the right edge: the part inside is written and the preview follows at once.
    rig.Host.AttachMutationCallbacks(rig.Sync(), rig.Record("SchedulePreview"), rig.Record("FlushPreview"));
    // The block "12" is 2 wide and the picture 4, so the 1 lands in column 3 and the 2 would fall
    // in column 4, outside. The exact list of calls below also fixes their order: schedule, then
    // flush.
    rig.Host.PasteClipboardAt(3, 2, -1);
    EXPECT_EQ(rig.Pixels(), (TPictureRows{"12..", "....", "...1"}));
    EXPECT_EQ(rig.Calls, (std::vector<std::string>{"SchedulePreview", "FlushPreview"}));
    EXPECT_EQ(rig.SyncCalls, 0) << "not a character mode";
}

TEST(GraphicsWorkspaceHost, MaskFromPictureAndColourRemapPushOnlyWhenTheyChange)
{
    TGraphicsHostRig rig({"1..", "..2"});
    PutRedoState(rig);
    // Pixels other than the given value 0 get a mask bit, so both the 1 and the 2 become 1. A
    // second run produces the same mask and must not count as a change.
    TGraphicsMutationUiPlan plan = rig.Host.GenerateMaskFromImage(0, rig.PushUndo());
    EXPECT_EQ(plan.Status, gmsChanged);
    EXPECT_EQ(rig.Bits(), (TPictureRows{"1..", "..1"}));
    EXPECT_EQ(rig.Host.GenerateMaskFromImage(0, rig.PushUndo()).Status, gmsNone);
    EXPECT_EQ(rig.UndoCount(), 1);

    // Indexed by the old pixel value: 1 becomes 2, 2 becomes 1, and 0 and 3 stay.
    const std::uint8_t swap[] = {0, 2, 1, 3};
    const std::uint8_t identity[] = {0, 1, 2, 3};
    plan = rig.Host.RemapImageColors(swap, 3, rig.PushUndo());
    EXPECT_EQ(plan.Status, gmsChanged);
    EXPECT_EQ(rig.Pixels(), (TPictureRows{"2..", "..1"}));
    EXPECT_EQ(rig.Host.RemapImageColors(identity, 3, rig.PushUndo()).Status, gmsNone);
    EXPECT_EQ(rig.UndoCount(), 2);

    // The state put in at the start went with the first undo step, so a new one is needed to see
    // this remap clear it.
    PutRedoState(rig);
    rig.Canvas.SetSelectionRegion(ShapeRegion({"X..", "..."}));
    plan = rig.Host.RemapImageColors(swap, 3, rig.PushUndo());
    // The 2 at {0, 0} turns into 1, while the 1 at {2, 1} would have become 2 had the remap
    // ignored the selection.
    EXPECT_EQ(rig.Pixels(), (TPictureRows{"1..", "..1"})) << "only the selected pixel";
    EXPECT_EQ(rig.UndoCount(), 3);
    EXPECT_EQ(rig.RedoCount(), 0);
}

TEST(GraphicsWorkspaceHost, HandingTheHeldBlockBackKeepsIt)
{
    TGraphicsHostRig rig({"12", ".."});
    ASSERT_TRUE(rig.Host.CopyImageSelection({0, 0, 2, 1}, true));
    // The host still owns this block, so the unique_ptr below is a second owner for the length of
    // the call. The host has to notice that it is handed its own block and keep it; deleting the
    // old one first would leave it holding freed memory.
    TClipboardBlock* held = const_cast<TClipboardBlock*>(rig.Host.ClipboardBlock());
    rig.Host.ReplaceClipboardBlock(std::unique_ptr<TClipboardBlock>(held));
    // Stops the test here if the block was replaced, before the next line reads through the old
    // pointer.
    ASSERT_EQ(rig.Host.ClipboardBlock(), held);
    EXPECT_EQ(held->Pixels, (std::vector<std::uint8_t>{1, 2}));
}

} // namespace
} // namespace orvik::graphics_host_tests

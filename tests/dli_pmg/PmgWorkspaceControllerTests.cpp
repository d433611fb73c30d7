/*
 * Exercises PMG editing without a window: bits are drawn into an in-memory document, changed
 * through the controller and compared as text or cell lists. The static operations work directly
 * on a document or a clipboard block, while block moves and HPOS drags are stateful and run as
 * begin, update, apply. A begin records the starting point, updates change just a preview, and
 * apply writes the result and ends the gesture. The pointer planners are separate functions that
 * turn flags into an action, so they are checked as truth tables. Ranges are half-open in bits and
 * lines, except for the line limits of a block move, which are inclusive.
 */
#include "dli_pmg/PmgWorkspaceController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::pmg_workspace_controller_tests {
namespace {

using enum TPmgObjectKind;
using enum TDliPmgRegister;
using TCells = std::vector<std::uint8_t>;

// ABits is row by row, AWidth cells to a row, and its size is not checked here, so the caller must
// pass AWidth * AHeight values.
std::unique_ptr<TPmgClipboardBlock> Block(int AWidth, int AHeight, TCells ABits)
{
    auto block = std::make_unique<TPmgClipboardBlock>();
    block->Width = AWidth;
    block->Height = AHeight;
    block->Bits = std::move(ABits);
    return block;
}

// The active object's bits on the given lines as text, one character per bit.
std::string Rows(const TPmgDocument& ADoc, int ATop, int ABottom)
{
    std::string text;
    // The bit count follows the active object's kind, so the text is as wide as that object. The
    // bar after each line keeps rows apart in a failure message.
    const int bits = ActiveObjectBitCount(&ADoc);
    for (int line = ATop; line < ABottom; ++line) {
        for (int bit = 0; bit < bits; ++bit)
            text.push_back(TPmgWorkspaceController::NativeBitValue(&ADoc, bit, line) ? '1' : '0');
        text.push_back('|');
    }
    return text;
}

// Characters are bits from left to right and strings are successive lines from ATop. Anything but
// '1' clears its bit, so a drawn row replaces what the active object had under it.
void Draw(TPmgDocument& ADoc, int ATop, const std::vector<std::string>& ARows)
{
    for (std::size_t r = 0; r < ARows.size(); ++r)
        for (std::size_t b = 0; b < ARows[r].size(); ++b)
            TPmgWorkspaceController::SetNativeBitValue(&ADoc, static_cast<int>(b), ATop + static_cast<int>(r),
                                                       ARows[r][b] == '1');
}

TEST(PmgWorkspaceController, BitsOfPlayersAndMissiles)
{
    TPmgDocument doc; // double line: 128 lines
    doc.SetActiveObjectIndex(2);
    // Bit 0 of a player is the leftmost one, $80, and bit 6 is $02, which together make the $82
    // expected below.
    TPmgWorkspaceController::SetNativeBitValue(&doc, 0, 5, true);
    TPmgWorkspaceController::SetNativeBitValue(&doc, 6, 5, true);
    EXPECT_EQ(doc.GetPlayerByte(2, 5), 0x82);
    TPmgWorkspaceController::SetNativeBitValue(&doc, 8, 5, true);   // beyond the player
    TPmgWorkspaceController::SetNativeBitValue(&doc, 0, 128, true); // beyond double-line memory
    EXPECT_EQ(doc.GetPlayerByte(2, 128), 0);
    EXPECT_FALSE(TPmgWorkspaceController::NativeBitValue(&doc, -1, 5));

    doc.SetActiveObjectKind(pokMissile);
    doc.SetActiveObjectIndex(7); // used as missile 3
    // Missile 3 owns the top two bits of the shared byte, and its bit 1 is $80, the reverse of a
    // player's order, where bit 0 is $80. Bit 2 is past a missile's two bits and must not reach a
    // neighbour.
    TPmgWorkspaceController::SetNativeBitValue(&doc, 1, 9, true);
    TPmgWorkspaceController::SetNativeBitValue(&doc, 2, 9, true);
    EXPECT_EQ(doc.GetMissileLineByte(9), 0x80);
    EXPECT_TRUE(TPmgWorkspaceController::NativeBitValue(&doc, 1, 9));
    EXPECT_FALSE(TPmgWorkspaceController::NativeBitValue(&doc, 0, 9));
    EXPECT_FALSE(TPmgWorkspaceController::NativeBitValue(nullptr, 0, 0));

    EXPECT_FALSE(TPmgWorkspaceController::ActiveObjectLocked(&doc));
    // The active index is still 7, so this also checks that the lock lookup brings it down to
    // missile 3 as the bit access does.
    doc.MissileLocked()[3] = true;
    EXPECT_TRUE(TPmgWorkspaceController::ActiveObjectLocked(&doc));
    // A missing document counts as locked, so a caller that checks the lock first will not go on
    // to edit it.
    EXPECT_TRUE(TPmgWorkspaceController::ActiveObjectLocked(nullptr));
}

TEST(PmgWorkspaceController, RangeOperations)
{
    TPmgDocument doc;
    Draw(doc, 0, {"11000000", "00111100"});
    // The arguments are left, right, top, bottom with right and bottom excluded. Bits 1 to 3 of
    // the three lines read 100, 011 and 000.
    const auto captured = TPmgWorkspaceController::CaptureNativeRect(&doc, 1, 4, 0, 3);
    EXPECT_EQ(captured->Width, 3);
    EXPECT_EQ(captured->Height, 3);
    EXPECT_EQ(captured->Bits, (TCells{1, 0, 0, 0, 1, 1, 0, 0, 0}));
    const auto outside = TPmgWorkspaceController::CaptureNativeRect(&doc, 6, 10, -1, 1);
    EXPECT_EQ(outside->Bits, (TCells{0, 0, 0, 0, 0, 0, 0, 0})); // cells off the object read clear
    // A right edge before the left one yields a block of width 0, not a null pointer or a negative
    // width.
    EXPECT_EQ(TPmgWorkspaceController::CaptureNativeRect(&doc, 4, 1, 0, 3)->Width, 0);

    TPmgWorkspaceController::InvertNativeRect(&doc, 0, 3, 0, 1);
    EXPECT_EQ(Rows(doc, 0, 2), "00100000|00111100|");
    TPmgWorkspaceController::ClearNativeRect(&doc, 3, 20, 1, 2);
    EXPECT_EQ(Rows(doc, 0, 2), "00100000|00100000|");

    // The rows of this shape are 10 and 11. Its one clear cell tells a transparent paste from an
    // opaque one.
    const auto shape = Block(2, 2, {1, 0, 1, 1});
    TPmgWorkspaceController::PasteNativeBlockAt(&doc, shape.get(), 1, 0, true);
    EXPECT_EQ(Rows(doc, 0, 2), "01100000|01100000|"); // transparent: the clear cell keeps bit 2
    TPmgWorkspaceController::PasteNativeBlockAt(&doc, shape.get(), 1, 0, false);
    EXPECT_EQ(Rows(doc, 0, 2), "01000000|01100000|");
    TPmgWorkspaceController::ClearNativeBlockBitsAt(&doc, shape.get(), 1, 0);
    EXPECT_EQ(Rows(doc, 0, 2), "00000000|00000000|");
    TPmgWorkspaceController::PasteNativeBlockAt(&doc, shape.get(), 7, -1, false); // clipped at the edges
    EXPECT_EQ(Rows(doc, 0, 1), "00000001|");
}

TEST(PmgWorkspaceController, BlockTransforms)
{
    using TTransform = void (*)(TPmgClipboardBlock*);
    // Transform is a plain function pointer, which works because the lambdas capture nothing.
    // Adding a capture to one would stop the table from compiling.
    struct Case { const char* Name; int Width, Height; TCells Bits; TTransform Transform; int OutWidth, OutHeight; TCells Out; };
    // Some blocks hold 1 to 6 instead of bits, so each cell can be followed to its new place.
    // Clockwise, the rows 123 and 456 become 41, 52 and 63, and width and height swap. A roll
    // wraps round, so 4 down in a block 3 high is 1 down. The empty block keeps its size of 0 x 3
    // unswapped.
    const Case cases[] = {
        {"roll right", 3, 1, {1, 0, 0}, [](TPmgClipboardBlock* b) { TPmgWorkspaceController::RollBlock(b, 1, 0); },
         3, 1, {0, 1, 0}},
        {"roll left", 3, 1, {1, 0, 0}, [](TPmgClipboardBlock* b) { TPmgWorkspaceController::RollBlock(b, -1, 0); },
         3, 1, {0, 0, 1}},
        {"roll down", 1, 3, {1, 0, 0}, [](TPmgClipboardBlock* b) { TPmgWorkspaceController::RollBlock(b, 0, 4); },
         1, 3, {0, 1, 0}},
        {"rotate clockwise", 2, 1, {1, 0}, [](TPmgClipboardBlock* b) { TPmgWorkspaceController::RotateBlock(b, true); },
         1, 2, {1, 0}},
        {"rotate anticlockwise", 2, 1, {1, 0},
         [](TPmgClipboardBlock* b) { TPmgWorkspaceController::RotateBlock(b, false); }, 1, 2, {0, 1}},
        {"rotate 3 x 2 clockwise", 3, 2, {1, 2, 3, 4, 5, 6},
         [](TPmgClipboardBlock* b) { TPmgWorkspaceController::RotateBlock(b, true); }, 2, 3, {4, 1, 5, 2, 6, 3}},
        {"mirror left-right", 3, 2, {1, 2, 3, 4, 5, 6},
         [](TPmgClipboardBlock* b) { TPmgWorkspaceController::MirrorBlock(b, true); }, 3, 2, {3, 2, 1, 6, 5, 4}},
        {"mirror top-bottom", 3, 2, {1, 2, 3, 4, 5, 6},
         [](TPmgClipboardBlock* b) { TPmgWorkspaceController::MirrorBlock(b, false); }, 3, 2, {4, 5, 6, 1, 2, 3}},
        {"empty block", 0, 3, {}, [](TPmgClipboardBlock* b) { TPmgWorkspaceController::RotateBlock(b, true); }, 0, 3,
         {}},
    };
    for (const Case& c : cases) {
        auto block = Block(c.Width, c.Height, c.Bits);
        c.Transform(block.get());
        EXPECT_EQ(block->Width, c.OutWidth) << c.Name;
        EXPECT_EQ(block->Height, c.OutHeight) << c.Name;
        EXPECT_EQ(block->Bits, c.Out) << c.Name;
    }
    // A null block must be accepted and do nothing; reaching the end without a crash is the check.
    TPmgWorkspaceController::RollBlock(nullptr, 1, 1);
}

TEST(PmgWorkspaceController, TransparentShapeMoveKeepsOtherBits)
{
    TPmgDocument doc;
    Draw(doc, 10, {"11000000", "10001000", "00001000"});
    TPmgWorkspaceController controller;
    int left = 0, right = 0, top = 0, bottom = 0;
    EXPECT_FALSE(controller.BeginNativeBlockMoveAt(&doc, false, 2, 10, left, right, top, bottom)); // clear bit
    ASSERT_TRUE(controller.BeginNativeBlockMoveAt(&doc, false, 0, 11, left, right, top, bottom));
    EXPECT_EQ((std::vector<int>{left, right, top, bottom}), (std::vector<int>{0, 2, 10, 12}));
    EXPECT_TRUE(controller.MoveTransparent());
    EXPECT_FALSE(controller.BlockMoveChanged());

    int bit = -1, line = -1;
    // 7 display pixels of 2 per bit round to 4 bits (3.5 to even), 1 line down.
    ASSERT_TRUE(controller.CalculateBlockMoveTarget(&doc, 7, 1, 2.0, 0, 127, bit, line));
    EXPECT_EQ(bit, 4);
    EXPECT_EQ(line, 11);
    // Calculating a target leaves the move as it is; the preview has to be set before
    // ApplyBlockMove, which writes the block at the previewed place.
    controller.UpdateBlockMovePreview(bit, line);
    EXPECT_TRUE(controller.BlockMoveChanged());
    controller.ApplyBlockMove(&doc);
    EXPECT_EQ(Rows(doc, 10, 13), "00000000|00001100|00001000|");
    EXPECT_EQ(controller.MoveBlock(), nullptr);
}

TEST(PmgWorkspaceController, OpaqueSelectionMoveOverwrites)
{
    TPmgDocument doc;
    Draw(doc, 0, {"10000000", "00110000"});
    TPmgWorkspaceController controller;
    int left = 0, right = 2, top = 0, bottom = 1;
    ASSERT_TRUE(controller.BeginNativeBlockMoveAt(&doc, true, 0, 0, left, right, top, bottom));
    EXPECT_FALSE(controller.MoveTransparent());
    // The preview takes the block's new top left corner, not a distance.
    controller.UpdateBlockMovePreview(2, 1);
    controller.ApplyBlockMove(&doc);
    EXPECT_EQ(Rows(doc, 0, 2), "00000000|00100000|"); // the clear cell of the block wiped bit 3

    left = 5;
    right = 5; // an empty selection moves nothing
    EXPECT_FALSE(controller.BeginNativeBlockMoveAt(&doc, true, 0, 0, left, right, top, bottom));
    // A refused begin must leave no block behind, or a later apply could paste it.
    EXPECT_EQ(controller.MoveBlock(), nullptr);
    EXPECT_FALSE(controller.BeginNativeBlockMoveAt(nullptr, true, 0, 0, left, right, top, bottom));
}

TEST(PmgWorkspaceController, BlockMoveTargetsStayInsideTheObject)
{
    struct Case {
        TPmgObjectKind Kind; int BlockWidth, BlockHeight; int DeltaX, DeltaLine; double BitWidth; int MinLine, MaxLine;
        bool Ok; int Bit, Line;
    };
    const Case cases[] = {
        {pokPlayer, 3, 1, 100, 0, 2.0, 0, 127, true, 5, 20},   {pokPlayer, 3, 1, -100, 0, 2.0, 0, 127, true, 0, 20},
        {pokPlayer, 3, 1, 5, 0, 2.0, 0, 127, true, 3, 20},     {pokMissile, 2, 1, 9, 0, 1.0, 0, 127, true, 0, 20},
        {pokPlayer, 1, 4, 0, 200, 2.0, 0, 127, true, 1, 124},  {pokPlayer, 1, 4, 0, -50, 2.0, 10, 40, true, 1, 10},
        {pokPlayer, 1, 4, 0, 30, 2.0, 10, 40, true, 1, 37},    {pokPlayer, 1, 4, 0, 0, 2.0, 30, 31, true, 1, 30},
        {pokPlayer, 1, 1, 0, 0, 0.0, 0, 127, false, 1, 20},     {pokMissile, 3, 1, 0, 0, 1.0, 0, 127, false, 1, 20},
        {pokPlayer, 1, 129, 0, 0, 1.0, 0, 127, false, 1, 20},
    };
    for (const Case& c : cases) {
        TPmgDocument doc;
        doc.SetActiveObjectKind(c.Kind);
        TPmgWorkspaceController controller;
        controller.BeginBlockMove(Block(c.BlockWidth, c.BlockHeight,
                                        TCells(static_cast<std::size_t>(c.BlockWidth * c.BlockHeight), 1)),
                                  1, 20, true);
        int bit = -1, line = -1;
        EXPECT_EQ(controller.CalculateBlockMoveTarget(&doc, c.DeltaX, c.DeltaLine, c.BitWidth, c.MinLine, c.MaxLine,
                                                      bit, line),
                  c.Ok)
            << c.DeltaX << " " << c.DeltaLine;
        EXPECT_EQ(bit, c.Bit) << c.DeltaX << " " << c.DeltaLine;
        EXPECT_EQ(line, c.Line) << c.DeltaX << " " << c.DeltaLine;
    }
}

TEST(PmgWorkspaceController, HposDragToBasePositionsOrTheManualEntry)
{
    TPmgDocument doc;
    doc.SetActiveObjectKind(pokMissile);
    TPmgWorkspaceController controller;
    TPmgHposSegment segment;
    segment.RegisterId = dprHPOSM2;
    segment.HPos = 100;
    controller.BeginHposDrag(segment, 40);
    struct Step { int SubX; bool Changed; int Preview; };
    // Two sub-pixels make one HPOS step, and halves round to the even number: from 40 to 45 is
    // 2.5, so 102; to 47 is 3.5, so 104; to 39 is -0.5, so back to 100. Distances count from the
    // grab point, not from the previous step. Far drags stop at 0 and 255, and repeating a
    // position reports no change.
    const Step steps[] = {{45, true, 102}, {47, true, 104}, {47, false, 104}, {39, true, 100}, {1000, true, 255},
                          {-1000, true, 0}};
    for (const Step& s : steps) {
        EXPECT_EQ(controller.UpdateHposDragFromSubX(s.SubX), s.Changed) << s.SubX;
        EXPECT_EQ(controller.HposDragPreviewValue(), s.Preview) << s.SubX;
    }
    EXPECT_TRUE(controller.UpdateHposDragPreview(90));
    EXPECT_TRUE(controller.HposDragChanged());
    controller.ApplyHposDrag(&doc);
    // The segment's register picks the missile; the test never selects missile 2 in the document.
    EXPECT_EQ(doc.MissileHPos()[2], 90);
    EXPECT_FALSE(controller.HposDragActive());
    // Applying ends the drag, so later pointer moves are refused until a new one begins.
    EXPECT_FALSE(controller.UpdateHposDragFromSubX(60));

    TDliColorEntry entry;
    const std::uint8_t basePosition = doc.PlayerHPos()[1];
    segment.RegisterId = dprHPOSP1;
    // With a source entry the position belongs to that entry. Apply then writes the value there
    // and adds the register to its mask, and the document's base position must stay as it was.
    segment.SourceEntry = &entry;
    controller.BeginHposDrag(segment, 0);
    controller.UpdateHposDragPreview(70);
    controller.ApplyHposDrag(&doc);
    EXPECT_TRUE(entry.PmgRegisterMask.Contains(dprHPOSP1));
    EXPECT_EQ(entry.PmgRegisterValues[dprHPOSP1], 70);
    EXPECT_EQ(doc.PlayerHPos()[1], basePosition);

    controller.BeginHposDrag(segment, 0); // unchanged: nothing written
    // The 5 is a marker set behind the controller's back. The segment still has HPOS 100, so an
    // apply that wrote without a change would replace the 5 with 100.
    entry.PmgRegisterValues[dprHPOSP1] = 5;
    controller.ApplyHposDrag(&doc);
    EXPECT_EQ(entry.PmgRegisterValues[dprHPOSP1], 5);
}

TEST(PmgWorkspaceController, StateClipboardAndReset)
{
    TPmgWorkspaceController controller;
    EXPECT_TRUE(controller.PaintValue());
    // Painting with false, the pushed undo mark, the cursor and solo mode all differ from a new
    // controller's state, so the checks after Reset mean something.
    controller.BeginPainting(false);
    controller.MarkPaintUndoPushed();
    controller.SetCursorDetails(12, 30);
    controller.ToggleSolo();
    EXPECT_TRUE(controller.SoloMode());
    EXPECT_TRUE(controller.CursorNativeLineValid());

    // An empty predicate and a rectangle of no width are both refused. Neither may be taken for a
    // valid empty copy.
    EXPECT_FALSE(controller.CopyDisplayRectToClipboard({0, 0, 2, 2}, nullptr));
    EXPECT_FALSE(controller.CopyDisplayRectToClipboard({3, 0, 3, 2}, [](const TPoint&) { return true; }));
    // The predicate gets display coordinates, not offsets in the rectangle. In the area X 4 to 6,
    // Y 1 to 2 it holds at (4,1) and (5,2), which gives the rows 100 and 010.
    ASSERT_TRUE(controller.CopyDisplayRectToClipboard({4, 1, 7, 3}, [](const TPoint& p) { return p.X == p.Y + 3; }));
    ASSERT_NE(controller.ClipboardBlock(), nullptr);
    EXPECT_EQ(controller.ClipboardBlock()->Width, 3);
    EXPECT_EQ(controller.ClipboardBlock()->Bits, (TCells{1, 0, 0, 0, 1, 0}));

    // A pending move is started so that Reset has a block to drop.
    controller.BeginBlockMove(Block(1, 1, {1}), 2, 2, false);
    controller.Reset();
    EXPECT_FALSE(controller.Painting());
    EXPECT_TRUE(controller.PaintValue());
    EXPECT_FALSE(controller.PaintUndoPushed());
    EXPECT_FALSE(controller.SoloMode());
    EXPECT_FALSE(controller.CursorNativeLineValid());
    EXPECT_EQ(controller.MoveBlock(), nullptr);
    EXPECT_NE(controller.ClipboardBlock(), nullptr); // the clipboard outlives a reset
    controller.ClearClipboard();
    EXPECT_EQ(controller.ClipboardBlock(), nullptr);
}

TEST(PmgWorkspaceController, PointerPlanners)
{
    using enum TPmgMovePointerDownAction;
    using enum TPmgMovePointerMoveAction;
    using enum TPmgMovePointerUpAction;
    using enum TPmgPaintPointerAction;
    struct Down { bool In[5]; bool Handled; TPmgMovePointerDownAction Action; };
    // The first flag gates the planner, and the second swallows the press without an action. The
    // third selects the HPOS branch, where the fourth prefers the automation path to a drag. A
    // block move needs the fifth flag and no third, so HPOS wins when both apply.
    const Down downs[] = {
        {{false, false, true, false, true}, false, pmpdaNone}, {{true, true, true, false, true}, true, pmpdaNone},
        {{true, false, true, true, true}, true, pmpdaOpenAutomationPath},
        {{true, false, true, false, true}, true, pmpdaBeginHposDrag},
        {{true, false, false, false, true}, true, pmpdaBeginBlockMove}, {{true, false, false, false, false}, true, pmpdaNone},
    };
    for (const Down& d : downs) {
        const auto plan = PlanMovePointerDown(d.In[0], d.In[1], d.In[2], d.In[3], d.In[4]);
        EXPECT_EQ(plan.Handled, d.Handled);
        EXPECT_EQ(plan.Action, d.Action);
    }
    struct Move { bool In[5]; bool Handled; TPmgMovePointerMoveAction Action; };
    // Once the first flag lets the event in, a move is handled even when nothing follows from it.
    // The third flag puts the HPOS update before the block update, which also needs the fifth.
    const Move moves[] = {
        {{false, true, true, true, true}, false, pmpmaNone}, {{true, false, true, true, true}, true, pmpmaNone},
        {{true, true, true, true, true}, true, pmpmaUpdateHpos}, {{true, true, false, true, true}, true, pmpmaUpdateBlock},
        {{true, true, false, true, false}, true, pmpmaNone},
    };
    for (const Move& m : moves) {
        const auto plan = PlanMovePointerMove(m.In[0], m.In[1], m.In[2], m.In[3], m.In[4]);
        EXPECT_EQ(plan.Handled, m.Handled);
        EXPECT_EQ(plan.Action, m.Action);
    }
    struct Up { bool In[5]; bool Handled; TPmgMovePointerUpAction Action; };
    // Flags two and three are an HPOS pair and four and five a block pair: the first of a pair
    // selects the gesture, the second chooses commit over cancel. HPOS is looked at first. With
    // neither gesture selected the release is left unhandled, unlike a press or a move.
    const Up ups[] = {
        {{false, true, true, true, true}, false, pmpuaNone}, {{true, true, true, false, false}, true, pmpuaCommitHpos},
        {{true, true, false, true, true}, true, pmpuaCancelHpos}, {{true, false, false, false, true}, false, pmpuaNone},
        {{true, false, false, true, true}, true, pmpuaCommitBlock}, {{true, false, true, true, false}, true, pmpuaCancelBlock},
    };
    for (const Up& u : ups) {
        const auto plan = PlanMovePointerUp(u.In[0], u.In[1], u.In[2], u.In[3], u.In[4]);
        EXPECT_EQ(plan.Handled, u.Handled);
        EXPECT_EQ(plan.Action, u.Action);
    }
    struct Paint { bool In[5]; bool Handled; TPmgPaintPointerAction Action; bool Value; };
    // The first three flags must all be set for the press to be handled. The fourth then allows
    // the stroke, and the fifth is passed through as the paint value; an unhandled press reports
    // false even if the fifth is set.
    const Paint downsPaint[] = {
        {{true, true, true, true, false}, true, pppaBeginStroke, false},
        {{true, true, true, false, true}, true, pppaNone, true},
        {{true, true, false, true, true}, false, pppaNone, false},
        {{true, false, true, true, true}, false, pppaNone, false},
        {{false, true, true, true, true}, false, pppaNone, false},
    };
    for (const Paint& p : downsPaint) {
        const auto plan = PlanPaintPointerDown(p.In[0], p.In[1], p.In[2], p.In[3], p.In[4]);
        EXPECT_EQ(plan.Handled, p.Handled);
        EXPECT_EQ(plan.Action, p.Action);
        EXPECT_EQ(plan.PaintValue, p.Value);
    }
    // This planner takes four flags, so the fifth element is left out and stays false. A stroke
    // continues when both the third and fourth are set, and the plan's paint value is false in
    // these rows.
    const Paint movesPaint[] = {
        {{true, true, true, true}, true, pppaContinueStroke, false},
        {{true, true, false, true}, true, pppaNone, false},
        {{true, true, true, false}, true, pppaNone, false},
        {{true, false, true, true}, false, pppaNone, false},
        {{false, true, true, true}, false, pppaNone, false},
    };
    for (const Paint& p : movesPaint) {
        const auto plan = PlanPaintPointerMove(p.In[0], p.In[1], p.In[2], p.In[3]);
        EXPECT_EQ(plan.Handled, p.Handled);
        EXPECT_EQ(plan.Action, p.Action);
        EXPECT_FALSE(plan.PaintValue);
    }
}

// Player 0 at HPOS 48 on lines 0-4 and, by a manual DLI entry, at 56 from line 5 on; a normal
// width screen of 10 lines with 2 lines of top overscan, aspect 2, zoom 4.
struct THposFixture {
    TPmgDocument Doc;
    // The entries live here, and a found segment can point at one of them, so the program has to
    // outlive the segments.
    TDliColorProgram Program;
    TDliPmgRegisters Base;
    TDliLinePmgRegisterCache Cache;
    std::vector<TDliPmgRegisterSource> Sources;
    TAtariScreenGeometry Geometry;

    THposFixture()
    {
        // The position of 48 comes from these base registers, not from Doc, whose own base
        // position the test later checks for being untouched.
        Base[dprHPOSP0] = 48;
        TDliColorEntry& entry = Program.Add();
        entry.Line = 5;
        entry.PmgRegisterMask.Include(dprHPOSP0);
        entry.PmgRegisterValues[dprHPOSP0] = 56;
        // The cache and the sources are computed from the program, so the entry has to be filled
        // in before these two calls.
        BuildDliLinePmgRegisterCache(Base, &Program, 10, Cache);
        ResolveDliPmgRegisterSources(&Program, nullptr, 10, nullptr, Sources, dprHPOSP0);
        Geometry.OverscanTop = 2;
    }
    bool Find(int AX, int AY, TPmgHposSegment& ASegment) const
    {
        // The 10 in the view settings is the line count and matches the count used for the cache
        // and the sources.
        return TPmgWorkspaceController::FindHposSegmentAtPoint(&Doc, Base, Cache, Sources, {Geometry, 10, 4, 4, 2}, AX,
                                                               AY, ASegment);
    }
};

TEST(PmgWorkspaceController, HposSegmentsAreGrabbedByTheirOutline)
{
    THposFixture f;
    struct Case { int X, Y; bool Hit; TRect Bounds; int HPos; bool Manual; };
    const Case cases[] = {
        {2, 10, true, {0, 0, 32, 28}, 48, false},    // near the left edge (rows 0-6: overscan and lines 0-4)
        {16, 10, false, {}, 0, false},               // inside a tall segment
        {16, 1, true, {0, 0, 32, 28}, 48, false},    // near the top edge
        {29, 20, true, {0, 0, 32, 28}, 48, false},   // near the right edge
        {16, 27, true, {0, 0, 32, 28}, 48, false},   // near the bottom edge
        {36, 40, true, {32, 28, 64, 48}, 56, true},  // the run the manual entry sets
        {37, 40, false, {}, 0, false},               // 5 points from its left edge
        {100, 40, false, {}, 0, false},
        {2, 48, false, {}, 0, false},                // below the display
    };
    for (const Case& c : cases) {
        TPmgHposSegment segment;
        EXPECT_EQ(f.Find(c.X, c.Y, segment), c.Hit) << c.X << "," << c.Y;
        // A miss is compared too: its bounds, position and source must still be those of a new
        // segment.
        EXPECT_EQ(segment.Bounds, c.Bounds) << c.X << "," << c.Y;
        EXPECT_EQ(segment.HPos, c.HPos) << c.X << "," << c.Y;
        EXPECT_EQ(segment.SourceEntry != nullptr, c.Manual) << c.X << "," << c.Y;
        if (c.Hit) {
            EXPECT_EQ(segment.RegisterId, dprHPOSP0);
            EXPECT_EQ(segment.SubWidth, 16);
            // The segment's lines count display rows with the overscan included, and the bottom
            // one is exclusive: the manual run covers 7 to 12, not 5 to 10.
            EXPECT_EQ(segment.TopLine, c.Bounds.Top / 4);
            EXPECT_EQ(segment.BottomLine, c.Bounds.Bottom / 4);
        }
    }

    // Grabbing the manual run and dragging it writes the entry, not the base position.
    TPmgHposSegment segment;
    ASSERT_TRUE(f.Find(36, 40, segment));
    TPmgWorkspaceController controller;
    const std::uint8_t basePosition = f.Doc.PlayerHPos()[0];
    controller.BeginHposDrag(segment, 16);
    // From 16 to 24 is 8 sub-pixels or 4 HPOS steps, so 56 becomes 60 in the entry.
    EXPECT_TRUE(controller.UpdateHposDragFromSubX(24));
    controller.ApplyHposDrag(&f.Doc);
    EXPECT_EQ(f.Program.GetEntry(0).PmgRegisterValues[dprHPOSP0], 60);
    EXPECT_EQ(f.Doc.PlayerHPos()[0], basePosition);

    TPmgHposSegment none;
    // The point (2,10) is a hit in the table above, so the misses here come from the line count of
    // 0 and, below, from the null document.
    EXPECT_FALSE(TPmgWorkspaceController::FindHposSegmentAtPoint(&f.Doc, f.Base, f.Cache, f.Sources,
                                                                 {f.Geometry, 0, 4, 4, 2}, 2, 10, none));
    EXPECT_FALSE(TPmgWorkspaceController::FindHposSegmentAtPoint(nullptr, f.Base, f.Cache, f.Sources,
                                                                 {f.Geometry, 10, 4, 4, 2}, 2, 10, none));
}

} // namespace
} // namespace orvik::pmg_workspace_controller_tests

/*
 * Covers the rules behind the tool option popups without opening one: which button leads to which
 * popup and tool, how view check boxes become flags and a view mode, how typed numbers are parsed
 * and limited, and how popup and dialog sizes are worked out. The cases run functions on plain
 * values and share no state. Several show that reading a value and judging it are separate steps,
 * so a caller needs both.
 */
#include "canvas/ToolOptionPopups.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik {
namespace {

using enum TIconButtonId;

TEST(ToolOptionPopups, ButtonsOpenTheirFamilysPopupAndToolButtonsNameTheirTool)
{
    struct TCase {
        TIconButtonId Button;
        bool HasPopup;
        std::uint8_t Kind;
        bool HasTool;
        TDrawTool Tool;
    };
    const TCase cases[] = {
        // The four roll buttons share one step.
        {ibRollLeft, true, ToolOptionKindRollStep, false, {}},
        {ibRollRight, true, ToolOptionKindRollStep, false, {}},
        {ibRollUp, true, ToolOptionKindRollStep, false, {}},
        {ibRollDown, true, ToolOptionKindRollStep, false, {}},
        {ibZoom, true, ToolOptionKindZoom, false, {}},
        {ibRedo, true, ToolOptionKindRedo, false, {}},
        {ibCanvasGuides, true, ToolOptionKindCanvasGuides, false, {}},
        {ibToolRectangle, true, ToolOptionKindRectangle, true, TDrawTool::dtRectangle},
        {ibToolEllipse, true, ToolOptionKindEllipse, true, TDrawTool::dtEllipse},
        {ibToolBrush, true, ToolOptionKindBrush, true, TDrawTool::dtBrush},
        {ibToolSpray, true, ToolOptionKindSpray, true, TDrawTool::dtSpray},
        {ibToolScalpel, true, ToolOptionKindScalpel, true, TDrawTool::dtScalpel},
        {ibToolCharacterCell, true, ToolOptionKindStampSource, false, {}},
        {ibCopy, false, 0, false, {}},
        {ibToolPoint, false, 0, false, {}},
    };
    for (const TCase& c : cases) {
        // 99 and, below, dtText are values the table does not expect, so a function that reports
        // success without writing its result fails the comparison.
        std::uint8_t kind = 99;
        ASSERT_EQ(ToolOptionKindOfCommand(c.Button, kind), c.HasPopup) << static_cast<int>(c.Button);
        // Without a popup there is no kind to compare or to look a tool up by.
        if (!c.HasPopup) continue;
        EXPECT_EQ(kind, c.Kind) << static_cast<int>(c.Button);
        TDrawTool tool = TDrawTool::dtText;
        EXPECT_EQ(ToolOfToolOptionKind(kind, tool), c.HasTool) << static_cast<int>(c.Button);
        if (c.HasTool) {
            EXPECT_EQ(tool, c.Tool);
        }
    }
    // Only the low seven bits name the kind.
    TDrawTool tool = TDrawTool::dtText;
    // The top bit is masked off before the lookup, so 0x80 combined with the brush kind still
    // gives the brush.
    EXPECT_TRUE(ToolOfToolOptionKind(0x80 | ToolOptionKindBrush, tool));
    EXPECT_EQ(tool, TDrawTool::dtBrush);
}

TEST(ToolOptionPopups, ViewFlagsGiveTheViewModeAndCharacterFlagsFollowTheMode)
{
    TToolOptionViewFlags flags;
    EXPECT_EQ(ViewModeFromVisibility(flags), TMaskViewMode::vmImageMask);
    flags.ImageVisible = false;
    EXPECT_EQ(ViewModeFromVisibility(flags), TMaskViewMode::vmMaskOnly);
    // With both flags off the result is the plain image rather than an empty view.
    flags.MaskVisible = false;
    EXPECT_EQ(ViewModeFromVisibility(flags), TMaskViewMode::vmImage);

    TToolOptionViewFlags input;
    // input and boxes disagree on the grid flag, which shows whose value survives: input's false
    // in a mode without characters, the boxes' true in a character mode.
    input.CharacterCellGridVisible = false;
    TToolOptionViewFlags boxes;
    boxes.CharacterCellGridVisible = true;
    boxes.CharacterAttributeOverlayVisible = true;
    boxes.CharacterOccurrenceOverlayVisible = true;
    boxes.DliOverlayVisible = false;
    // Without characters the grid keeps its value and the overlays go off; the rest is read back.
    const TToolOptionViewFlags pixels = ViewFlagsFromPopup(TAtariGraphicsMode::agmFourColorWide, input, boxes);
    EXPECT_FALSE(pixels.CharacterCellGridVisible);
    EXPECT_FALSE(pixels.CharacterAttributeOverlayVisible);
    EXPECT_FALSE(pixels.CharacterOccurrenceOverlayVisible);
    EXPECT_FALSE(pixels.DliOverlayVisible);
    // In a character mode the boxes are taken over whole, overlays included.
    EXPECT_EQ(ViewFlagsFromPopup(TAtariGraphicsMode::agmHiresChar, input, boxes), boxes);
    EXPECT_EQ(AttributeBitName(TAtariGraphicsMode::agmHiresChar), "inverse");
    EXPECT_EQ(AttributeBitName(TAtariGraphicsMode::agmFiveColorChar), "bit 7");
}

TEST(ToolOptionPopups, TypedNumbersAndTheirRanges)
{
    struct TCase {
        std::string Text;
        std::int32_t Border;
        bool Valid;
    };
    // Spaces around the number are accepted. Text that is no plain number gives -1, which the
    // range check then refuses. 33 is parsed as it stands and fails only against the range, whose
    // upper end is 32.
    const TCase cases[] = {
        {"0", 0, true}, {" 32 ", 32, true}, {"33", 33, false}, {"", -1, false}, {"-1", -1, false}, {"4x", -1, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(AutoMaskBorderFromText(c.Text), c.Border) << c.Text;
        EXPECT_EQ(AutoMaskBorderValid(AutoMaskBorderFromText(c.Text)), c.Valid) << c.Text;
    }
    EXPECT_FALSE(ToolOptionSizeValid(0));
    EXPECT_TRUE(ToolOptionSizeValid(1));
    EXPECT_TRUE(ToolOptionSizeValid(2048));
    EXPECT_FALSE(ToolOptionSizeValid(2049));
}

TEST(ToolOptionPopups, OverscanAnswerIsClampedAndSwitchingOffKeepsTheWidthMode)
{
    const TAtariScreenGeometry applied = OverscanPopupGeometry(7, {600, 4, -3, 16}, false);
    // Mode 7 is beyond the list and becomes wide, 600 is cut to 512 and -3 raised to 0. The middle
    // two numbers also change places: the popup's 4, -3 come out as 0, 4, because the geometry
    // orders its sides differently.
    EXPECT_EQ(applied, (TAtariScreenGeometry{TPmgScreenWidthMode::pswWide, 512, 0, 4, 16}));
    // With the last argument true the border values drop to 0, whatever was entered, while mode 0
    // still gives the narrow width.
    EXPECT_EQ(OverscanPopupGeometry(0, {8, 8, 8, 8}, true), (TAtariScreenGeometry{TPmgScreenWidthMode::pswNarrow, 0, 0, 0, 0}));
}

TEST(ToolOptionPopups, PopupAndDialogSizes)
{
    EXPECT_EQ(ZoomPopupHeight(8), 262);
    EXPECT_EQ(GraphicsModePopupHeight(), 294);
    const TRemapColorsLayout three = RemapColorsLayout(3);
    EXPECT_EQ(three.Columns, 1);
    EXPECT_EQ(three.Rows, 3);
    EXPECT_EQ(three.ClientWidth, 210);
    const TRemapColorsLayout sixteen = RemapColorsLayout(16);
    EXPECT_EQ(sixteen.Columns, 4);
    EXPECT_EQ(sixteen.Rows, 4);
    EXPECT_EQ(sixteen.ClientWidth, 436);
    // The number of colours is capped at 16, so asking for 40 gives no more rows than the dialog
    // has colours for.
    EXPECT_EQ(RemapColorsLayout(40).Count, 16);
    const std::array<std::uint8_t, 16> map = IdentityColorMap(3);
    EXPECT_EQ(map[2], 2);
    // Entry 15 lies past the 3 colours and points at the last of them, 2, so it stays within the
    // colours in use.
    EXPECT_EQ(map[15], 2);
}

} // namespace
} // namespace orvik

/*
 * Checks the integer arithmetic that links PMG memory lines and object bits to display rows,
 * sub-pixels and canvas points. The tests are mostly tables: a loop builds a fresh document or
 * register set per row, calls one conversion and compares its result and out-parameters with
 * literals. Out-parameters start at values such as -1, -9 or 99, so a result left unwritten shows
 * up as a mismatch. Vertical tests depend on the resolution and line offset, horizontal ones on
 * position and size registers reduced to a span. No state passes from one test to another.
 */
#include "dli_pmg/PmgCanvasGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvik::pmg_canvas_geometry_tests {
namespace {

using enum TPmgResolution;
using enum TPmgScreenWidthMode;
using enum TPmgObjectKind;
using enum TDliPmgRegister;

TPmgDocument Document(TPmgResolution AResolution, int AOffset)
{
    // The offset is the native line shown on the first picture row. It is narrowed to eight bits,
    // so a case must keep it within 0..255.
    TPmgDocument doc;
    doc.SetResolution(AResolution);
    doc.SetDisplayLineOffset(static_cast<std::uint8_t>(AOffset));
    return doc;
}

TEST(PmgCanvasGeometry, NativeLinesAndDisplayRows)
{
    // Line is the input and Row the expectation in the forward table; the backward table swaps the
    // two roles.
    struct Case { TPmgResolution Resolution; int Offset, OverscanTop, LinesPerRow; int Line, Row; };
    const Case forward[] = {
        {pmrDoubleLine, 16, 0, 1, 16, 0}, {pmrDoubleLine, 16, 0, 1, 17, 2}, {pmrDoubleLine, 16, 0, 1, 15, -2},
        {pmrSingleLine, 32, 0, 1, 33, 1}, {pmrDoubleLine, 16, 8, 1, 16, 8}, {pmrDoubleLine, 16, 0, 2, 17, 1},
        {pmrSingleLine, 32, 0, 2, 35, 1}, {pmrSingleLine, 32, 0, 2, 31, -1}, {pmrSingleLine, 32, 0, 0, 33, 1},
    };
    for (const Case& c : forward) {
        const TPmgDocument doc = Document(c.Resolution, c.Offset);
        EXPECT_EQ(PmgNativeLineToDisplayRow(&doc, c.Line, c.OverscanTop, c.LinesPerRow), c.Row) << c.Line;
    }
    const Case backward[] = {
        {pmrDoubleLine, 16, 0, 1, 16, 0}, {pmrDoubleLine, 16, 0, 1, 16, 1}, {pmrDoubleLine, 16, 0, 1, 17, 2},
        {pmrDoubleLine, 16, 8, 1, 15, 6}, {pmrDoubleLine, 16, 0, 2, 17, 1}, {pmrSingleLine, 32, 0, 2, 36, 2},
    };
    for (const Case& c : backward) {
        const TPmgDocument doc = Document(c.Resolution, c.Offset);
        int line = -1;
        EXPECT_TRUE(PmgDisplayRowToNativeLine(&doc, c.Row, 240, line, c.LinesPerRow, c.OverscanTop)) << c.Row;
        EXPECT_EQ(line, c.Line) << c.Row;
    }
    const TPmgDocument single = Document(pmrSingleLine, 32);
    int line = -1;
    EXPECT_FALSE(PmgDisplayRowToNativeLine(&single, 240, 240, line, 1, 0)); // outside the display
    EXPECT_FALSE(PmgDisplayRowToNativeLine(&single, 230, 240, line, 1, 0)); // line 262 is past PMG memory
    EXPECT_FALSE(PmgDisplayRowToNativeLine(nullptr, 0, 240, line, 1, 0));
}

TEST(PmgCanvasGeometry, CanvasYToNativeLine)
{
    const TPmgDocument doc = Document(pmrDoubleLine, 16);
    struct Case { int Y, PixelHeight, OverscanTop, DisplayRows; bool Ok; int Line; };
    const Case cases[] = {
        {0, 3, 0, 192, true, 16},  {5, 3, 0, 192, true, 16},   {6, 3, 0, 192, true, 17}, {-1, 3, 0, 192, false, 0},
        {576, 3, 0, 192, false, 0}, {0, 0, 0, 192, false, 0},  {3, 3, 2, 192, true, 15}, {0, 3, 40, 192, false, -4},
    };
    for (const Case& c : cases) {
        int line = -9;
        EXPECT_EQ(PmgScreenYToNativeLine(&doc, c.Y, c.PixelHeight, line, 1, c.OverscanTop, c.DisplayRows), c.Ok) << c.Y;
        EXPECT_EQ(line, c.Line) << c.Y;
    }
}

TEST(PmgCanvasGeometry, NativeLineCanvasSpan)
{
    struct Case { TPmgResolution Resolution; int Offset, Line, OverscanTop, LinesPerRow, PixelHeight, Top, Bottom; };
    const Case cases[] = {
        {pmrDoubleLine, 16, 16, 0, 1, 3, 0, 6},   {pmrDoubleLine, 16, 17, 0, 1, 3, 6, 12},
        {pmrDoubleLine, 16, 15, 0, 1, 3, -6, 0},  {pmrDoubleLine, 16, 16, 4, 1, 2, 8, 12},
        {pmrSingleLine, 32, 33, 0, 2, 1, 0, 1},   {pmrSingleLine, 32, 35, 0, 2, 3, 4, 6},
    };
    for (const Case& c : cases) {
        const TPmgDocument doc = Document(c.Resolution, c.Offset);
        int top = -1, bottom = -1;
        // Bottom is passed before top. Both are plain int references, so a swap would still
        // compile.
        EXPECT_TRUE(PmgNativeLineScreenSpan(&doc, c.Line, c.OverscanTop, bottom, top, c.LinesPerRow, c.PixelHeight));
        EXPECT_EQ(top, c.Top) << c.Line;
        EXPECT_EQ(bottom, c.Bottom) << c.Line;
    }
    int top = 5, bottom = 5;
    EXPECT_FALSE(PmgNativeLineScreenSpan(nullptr, 0, 0, bottom, top, 1, 1));
    EXPECT_EQ(top + bottom, 0);
}

TEST(PmgCanvasGeometry, ObjectSpanInEveryWidthMode)
{
    struct Case {
        TPmgScreenWidthMode Width; TPmgObjectKind Kind; int Index; std::uint8_t HPos, Size; int Aspect, OverscanLeft;
        int LeftSubX, BitSubWidth, BitCount;
    };
    // LeftSubX is (HPOS - playfield edge) * 2 + overscan * aspect, with edges 64, 48 and 32 for
    // narrow, normal and wide. Wide missile at 40 with overscan 3, aspect 1: 8 * 2 + 3 = 19. Sizes
    // 0 and 2 both give two sub-pixels per bit, 1 gives four and 3 gives eight.
    const Case cases[] = {
        {pswNormal, pokPlayer, 0, 48, 0, 2, 0, 0, 2, 8},    {pswNarrow, pokPlayer, 1, 64, 1, 1, 0, 0, 4, 8},
        {pswWide, pokPlayer, 3, 32, 3, 4, 2, 8, 8, 8},      {pswNarrow, pokPlayer, 0, 48, 2, 2, 0, -32, 2, 8},
        {pswNormal, pokMissile, 2, 50, 0x10, 2, 0, 4, 4, 2}, {pswWide, pokMissile, 9, 40, 0xC0, 1, 3, 19, 8, 2},
    };
    for (const Case& c : cases) {
        TPmgDocument doc;
        doc.SetActiveObjectKind(c.Kind);
        doc.SetActiveObjectIndex(c.Index);
        // Index 9 is expected to behave as missile 3, so its registers are filled at that slot;
        // adding 9 would land on an unrelated register.
        const int i = std::min(c.Index, 3);
        TDliPmgRegisters regs;
        if (c.Kind == pokPlayer) {
            // Adding the index to the first enumerator relies on the four registers of a group
            // being consecutive in the enum.
            regs[static_cast<std::size_t>(dprHPOSP0) + static_cast<std::size_t>(i)] = c.HPos;
            regs[static_cast<std::size_t>(dprSIZEP0) + static_cast<std::size_t>(i)] = c.Size;
        } else {
            regs[static_cast<std::size_t>(dprHPOSM0) + static_cast<std::size_t>(i)] = c.HPos;
            // Missiles share one size register, two bits apiece: 0x10 puts 1 in missile 2's field,
            // 0xC0 puts 3 in missile 3's.
            regs[dprSIZEM] = c.Size;
        }
        TAtariScreenGeometry geometry;
        geometry.WidthMode = c.Width;
        geometry.OverscanLeft = static_cast<std::uint16_t>(c.OverscanLeft);
        TPmgObjectSpan span;
        ASSERT_TRUE(PmgObjectHorizontalGeometry(&doc, regs, geometry, span, c.Aspect));
        EXPECT_EQ(span.LeftSubX, c.LeftSubX) << static_cast<int>(c.HPos);
        EXPECT_EQ(span.BitSubWidth, c.BitSubWidth) << static_cast<int>(c.HPos);
        EXPECT_EQ(span.BitCount, c.BitCount);
    }
    TPmgObjectSpan span;
    EXPECT_FALSE(PmgObjectHorizontalGeometry(nullptr, {}, {}, span, 1));
    EXPECT_EQ(ActiveObjectBitCount(nullptr), 8);
}

TEST(PmgCanvasGeometry, BitsUnderPositionsAndRectangles)
{
    TPmgDocument doc;
    TDliPmgRegisters regs;
    regs[dprHPOSP0] = 48;
    const TAtariScreenGeometry geometry; // normal width, no overscan
    struct BitCase { int SubX; bool Ok; int Bit; };
    // P0 at HPOS 48 covers sub-pixels 0..15, two per bit, so 5 falls in bit 2. A miss on either
    // side sets the bit to -1.
    const BitCase bits[] = {{0, true, 0}, {15, true, 7}, {16, false, -1}, {-1, false, -1}, {5, true, 2}};
    for (const BitCase& c : bits) {
        int bit = 99;
        EXPECT_EQ(PmgBitIndexAtSubX(&doc, c.SubX, regs, bit, 2, geometry), c.Ok) << c.SubX;
        EXPECT_EQ(bit, c.Bit) << c.SubX;
    }

    // The fields are bit count, left sub-pixel and sub-pixels per bit.
    const TPmgObjectSpan span{8, 0, 2};
    struct RangeCase { TRect Rect; int Aspect; bool Ok; int Left, Right; };
    // Ranges are half-open and take in partly covered bits: pixel 5 at aspect 1 is sub-pixels
    // 5..6, giving bits 2..3. Width is clipped to the 8 bits, aspect 0 counts as 1, and a
    // rectangle without overlap yields false with 0, 0.
    const RangeCase ranges[] = {
        {{1, 0, 3, 1}, 2, true, 1, 3}, {{0, 0, 100, 1}, 2, true, 0, 8}, {{8, 0, 12, 1}, 2, false, 0, 0},
        {{3, 0, 3, 1}, 2, false, 0, 0}, {{5, 0, 6, 1}, 1, true, 2, 3},  {{-4, 0, 1, 1}, 0, true, 0, 1},
    };
    for (const RangeCase& c : ranges) {
        int left = -1, right = -1;
        EXPECT_EQ(PmgBitRangeInDisplayRect(c.Rect, c.Aspect, span, right, left), c.Ok) << c.Rect.Left;
        EXPECT_EQ(left, c.Left) << c.Rect.Left;
        EXPECT_EQ(right, c.Right) << c.Rect.Left;
    }
    int left = 0, right = 0;
    EXPECT_FALSE(PmgBitRangeInDisplayRect({0, 0, 4, 1}, 2, TPmgObjectSpan{}, right, left));

    EXPECT_EQ(PmgBitRangeToDisplayRect(span, 1, 3, 100, 100, 2, 9, 4), (TRect{1, 4, 3, 9}));
    // Sub-pixels -6..10 become pixels -3..5, and the left edge is clipped to 0. Rows -3..20 are
    // clipped to 0..5, which shows that the height limit, 5, precedes the width limit, 6.
    EXPECT_EQ(PmgBitRangeToDisplayRect(TPmgObjectSpan{8, -6, 2}, 0, 8, 5, 6, 2, 20, -3), (TRect{0, 0, 5, 5}));
    // A run that ends inside a pixel covers it.
    EXPECT_EQ(PmgBitRangeToDisplayRect(TPmgObjectSpan{8, 3, 2}, 0, 1, 10, 10, 2, 1, 0), (TRect{1, 0, 3, 1}));
}

TEST(PmgCanvasGeometry, Divisions)
{
    struct Case { std::int64_t A, B; int Floor, Ceil; };
    // C++ division truncates toward zero, so -7 / 2 alone would give -3 where the floor is -4. A
    // zero or negative divisor returns the dividend unchanged.
    const Case cases[] = {{7, 2, 3, 4}, {-7, 2, -4, -3}, {6, 3, 2, 2}, {-6, 3, -2, -2}, {5, 0, 5, 5}, {-5, -2, -5, -5}};
    for (const Case& c : cases) {
        EXPECT_EQ(PmgFloorDiv(c.A, c.B), c.Floor) << c.A << "/" << c.B;
        EXPECT_EQ(PmgCeilDiv(c.A, c.B), c.Ceil) << c.A << "/" << c.B;
    }
}

} // namespace
} // namespace orvik::pmg_canvas_geometry_tests

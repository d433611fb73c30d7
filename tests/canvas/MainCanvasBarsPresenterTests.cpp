/*
 * Checks the bars beside the picture (row numbers, DLI lines, register swatches and DLI timing)
 * and the palette slots. A prepare call turns the document and colour programs into plain lists
 * inside a presentation struct, and a paint call draws from that struct, so the painting tests
 * fill it through a scene and then look at the canvas. The canvas holds pixels and a record of the
 * texts written, which lets a test compare text positions without reading glyphs. Placement rules
 * are also called directly with tables of cases. The expected pixels follow from the scenes' fixed
 * geometry, so changing a scene value shifts them.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/EditorRenderer.h"
#include "canvas/MainCanvasBarsPresenter.h"
#include "model/CharacterGraphics.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvik::main_canvas_bars_presenter_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;
using test::Grey;
using test::TTextTestCanvas;

// These seven colours differ from one another, so a single pixel tells which part of a bar was
// painted there. They also differ from the (1, 2, 3) that the scenes hand to their canvas.
constexpr TColor Background = RGBToColor(200, 200, 200);
constexpr TColor TextColour = RGBToColor(10, 10, 10);
constexpr TColor Border = RGBToColor(90, 90, 90);
constexpr TColor DliColour = RGBToColor(0, 0, 240);
constexpr TColor Normal = RGBToColor(64, 176, 96);
constexpr TColor Warning = RGBToColor(224, 177, 42);
constexpr TColor Deadline = RGBToColor(212, 72, 68);

// COLPM0..3 = $12 $24 $36 $48, COLPF0..3 = $5A $6C $74 $86, COLBK = $92.
TAtariColorRegisters Registers()
{
    TAtariColorRegisters r;
    const std::uint8_t values[9] = {0x12, 0x24, 0x36, 0x48, 0x5A, 0x6C, 0x74, 0x86, 0x92};
    // Register k sits at index k, which is also the order of the swatch columns: index 8 is COLBK,
    // $92, shown in the rightmost column.
    for (std::size_t i = 0; i < 9; ++i) r[i] = values[i];
    return r;
}

// Returns the entry inside the program so that a caller can go on to set its register values or
// PMG mask. The callers do that before adding another entry, so no reference has to outlive a
// later Add.
TDliColorEntry& AddEntry(TDliColorProgram& program, std::uint16_t line, std::initializer_list<TAtariColorRegister> regs,
                         bool enabled = true)
{
    TDliColorEntry& entry = program.Add();
    entry.Line = line;
    entry.Enabled = enabled;
    entry.RegisterMask = TAtariColorRegisterSet(regs);
    return entry;
}

TEST(MainCanvasBars, BrightnessShiftAndContrastingColours)
{
    EXPECT_EQ(Brightness(RGBToColor(255, 255, 255)), 255);
    // The single-channel cases pin the weights: red 100 gives 30 and blue 100 gives 11. White
    // staying at 255 means the three weights add up to one, which leaves the largest share to
    // green.
    EXPECT_EQ(Brightness(RGBToColor(100, 0, 0)), 30);
    EXPECT_EQ(Brightness(RGBToColor(0, 0, 100)), 11);
    // Each channel is shifted and clamped by itself: 250 + 10 stops at 255 while 5 + 10 becomes
    // 15, and with -10 the 5 stops at 0 instead of wrapping round.
    EXPECT_EQ(ShiftColor(RGBToColor(250, 5, 128), 10), RGBToColor(255, 15, 138));
    EXPECT_EQ(ShiftColor(RGBToColor(250, 5, 128), -10), RGBToColor(240, 0, 118));

    struct Case { const char* Name; TColor Colour, Background; int Threshold; TColor Result; };
    // A colour stays when its brightness is at least the threshold away from the background's.
    // Otherwise it becomes a grey exactly that far off, towards the side with room: 20 + 88 = 108
    // on dark, 240 - 88 = 152 on light. On mid grey 128 the darker side is taken, 128 - 40 = 88.
    const Case cases[] = {
        {"far enough stays", Grey(200), Grey(20), 88, Grey(200)},
        {"exactly the threshold stays", Grey(108), Grey(20), 88, Grey(108)},
        {"as bright as a dark background", Grey(30), Grey(20), 88, Grey(108)},
        {"close to a light background", Grey(200), Grey(240), 88, Grey(152)},
        {"the background itself on mid grey", Grey(128), Grey(128), 40, Grey(88)},
    };
    for (const Case& c : cases) EXPECT_EQ(ContrastingBarColor(c.Colour, c.Background, c.Threshold), c.Result) << c.Name;
}

TEST(MainCanvasBars, RegisterLineOfABarRow)
{
    struct Case { std::int32_t Row, ImageHeight, OverscanTop; bool ScreenLayout; std::int32_t Line; };
    const Case cases[] = {
        {0, 8, 2, false, 0}, {3, 8, 2, false, 1}, {12, 8, 2, false, 7}, {3, 8, 2, true, 3},
        {-4, 8, 0, true, 0}, {5, 0, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeftBarRegisterLine(c.Row, c.ImageHeight, c.OverscanTop, c.ScreenLayout), c.Line) << c.Row;
}

TEST(MainCanvasBars, LeftBarDataTakesRowsEnabledDliLinesInsideAndRegistersOfItsOwnProgram)
{
    TCharacterDocument document;
    document.AddCharacterSet();
    document.Screen().Resize(2, 3);
    document.Screen().SetLineCharacterSet(1, 4);
    TDliColorProgram program;
    AddEntry(program, 5, {acrCOLBK});
    AddEntry(program, 3, {acrCOLBK}, false);
    AddEntry(program, 8, {acrCOLBK});
    AddEntry(program, 1, {acrCOLPF0});
    TDliColorProgram registerProgram;
    AddEntry(registerProgram, 2, {acrCOLBK}).RegisterValues[acrCOLBK] = 0x20;

    TMainLeftBarPresentation p;
    p.ShowCharacterRows = p.ShowDliRows = p.ShowColorRegisters = true;
    p.ImageHeight = 8;
    p.BaseRegisters = Registers();
    PrepareLeftBarData(p, &document, &program, &registerProgram);
    EXPECT_EQ(p.CharacterSetIndexes, (TMainCanvasWordArray{0, 4, 0}));
    EXPECT_EQ(p.DliEntryCount, 4);
    EXPECT_EQ(p.DliLines, (TMainCanvasLineArray{5, 1}));
    ASSERT_EQ(p.DliRegisters.size(), 8u);
    EXPECT_EQ(p.DliRegisters[1][acrCOLBK], 0x92);
    EXPECT_EQ(p.DliRegisters[2][acrCOLBK], 0x20);

    // Parts not shown keep nothing from before.
    p.ShowCharacterRows = p.ShowDliRows = p.ShowColorRegisters = false;
    // The same struct is prepared again on purpose: its lists are still full from the first call,
    // and the second has to empty them although the document and programs are the same.
    PrepareLeftBarData(p, &document, &program, &registerProgram);
    EXPECT_TRUE(p.CharacterSetIndexes.empty());
    EXPECT_EQ(p.DliEntryCount, 0);
    EXPECT_TRUE(p.DliLines.empty());
    EXPECT_TRUE(p.DliRegisters.empty());
}

// A 60 x 40 bar: a 20-pixel text column, two character rows of 16 pixels from y 4, and nine
// swatch columns of 4 pixels from x 20 for ten bordered lines of 2 pixels from y 2 (one line of
// overscan above an 8-line picture).
struct TLeftBarScene {
    TTextTestCanvas Canvas{60, 40, RGBToColor(1, 2, 3)};
    TAtariPalette Palette;
    TDliColorProgram RegisterProgram;
    TMainLeftBarPresentation P;

    // P holds pointers to Canvas and Palette, which are members of the same object. A scene must
    // therefore stay where it was built; a copy would still paint on the canvas of the scene it
    // was copied from.
    TLeftBarScene()
    {
        AddEntry(RegisterProgram, 3, {acrCOLBK}).RegisterValues[acrCOLBK] = 0x20;
        P.Canvas = &Canvas.Canvas;
        P.ClientRect = P.ClipRect = {0, 0, 60, 40};
        P.ControlHeight = 40;
        P.BackgroundColor = Background;
        P.TextColor = TextColour;
        P.BorderColor = Border;
        P.DliColor = DliColour;
        P.FontName = "Bar Font";
        P.HeaderWidth = 20;
        // The sizes depend on each other. The playfield starts one overscan line of 2 pixels below
        // the colour screen, 2 + 1 x 2 = 4. A cell is 8 lines of 2 pixels, 16. The colour bar is 9
        // columns of 4 pixels plus one closing border pixel, 37, so it covers x 20 to 56. Change
        // one of these and the others have to follow.
        P.PlayfieldTop = 4;
        P.PixelHeight = 2;
        P.CharacterCellHeight = 16;
        P.ColorBarLeft = 20;
        P.ColorBarWidth = 37;
        P.ColorBarColumnWidth = 4;
        P.ColorScreenTop = 2;
        P.ColorScreenLineCount = 10;
        P.ImageHeight = 8;
        P.OverscanTop = 1;
        P.Palette = &Palette;
        P.BaseRegisters = Registers();
    }
    // The flags go in first because the prepare call reads them to decide which parts to fill. The
    // sample rows and lines are written afterwards, since the call sets those same lists and would
    // replace anything put there earlier.
    void Prepare(bool rows, bool dli, bool colours)
    {
        P.ShowCharacterRows = rows;
        P.ShowDliRows = dli;
        P.ShowColorRegisters = colours;
        PrepareLeftBarData(P, nullptr, nullptr, &RegisterProgram);
        if (rows) P.CharacterSetIndexes = {0, 3};
        if (dli) {
            P.DliEntryCount = 1;
            P.DliLines = {5};
        }
    }
    TColor At(std::int32_t x, std::int32_t y) const { return Canvas.At(x, y); }
};

TEST(MainCanvasBars, LeftBarWritesSetNumbersAndDliLinesInTheTextColumn)
{
    TLeftBarScene s;
    s.Prepare(true, true, false);
    PaintLeftBar(s.P);
    const auto& texts = s.Canvas.Surface.Texts;
    ASSERT_EQ(texts.size(), 3u);
    // Text is 6 pixels a character and 8 high, centred in the column and the row.
    EXPECT_EQ(texts[0].Text, "0");
    // The digit is 6 wide in a 20-pixel column, (20 - 6) / 2 = 7, and 8 high in a row from 4 to
    // 20, 4 + (16 - 8) / 2 = 8. The next row's number lies 16 lower, at 24.
    EXPECT_EQ((TPoint{texts[0].X, texts[0].Y}), (TPoint{7, 8}));
    EXPECT_EQ(texts[0].Color, TextColour);
    EXPECT_EQ(texts[0].Font, (TCanvasFont{"Bar Font", 8, false}));
    EXPECT_EQ(texts[1].Text, "3");
    EXPECT_EQ(texts[1].Y, 24);
    // DLI line 5 lies at 4 + 5 x 2 = 14.
    EXPECT_EQ(texts[2].Text, "D5");
    // A caption begins 2 pixels below the top of its line, 14 + 2 = 16. Its 8 pixels end at 24, so
    // it just fits between number 0, which ends at 16, and number 3, which begins at 24.
    EXPECT_EQ((TPoint{texts[2].X, texts[2].Y}), (TPoint{4, 16}));
    EXPECT_EQ(texts[2].Color, DliColour);
    EXPECT_EQ(s.At(3, 14), DliColour);
    EXPECT_EQ(s.At(10, 14), Background) << "the line leaves row 0's number whole";
    EXPECT_EQ(s.At(16, 14), DliColour);
    EXPECT_EQ(s.At(10, 19), Border) << "separator under row 0";
    EXPECT_EQ(s.At(19, 30), Border) << "column border";
    EXPECT_EQ(s.At(10, 30), Background);
    EXPECT_EQ(s.At(40, 30), Background) << "no swatches";
}

TEST(MainCanvasBars, LeftBarCaptionsAnEmptyProgramAndDrawsOnlyTheRowsItsClipNeeds)
{
    TLeftBarScene empty;
    empty.Prepare(false, true, false);
    empty.P.DliEntryCount = 0;
    empty.P.DliLines.clear();
    PaintLeftBar(empty.P);
    ASSERT_EQ(empty.Canvas.Surface.Texts.size(), 1u);
    EXPECT_EQ(empty.Canvas.Surface.Texts[0].Text, "DLI");
    // Three characters are 18 pixels wide, which leaves (20 - 18) / 2 = 1 on the left. There is no
    // room above a playfield that starts at 4, so the caption goes 2 pixels below its top, to 6.
    EXPECT_EQ((TPoint{empty.Canvas.Surface.Texts[0].X, empty.Canvas.Surface.Texts[0].Y}), (TPoint{1, 6}));

    // The clip reaches into row 0 only, and not near the DLI line at 14.
    TLeftBarScene clipped;
    clipped.Prepare(true, true, false);
    // Row 1 begins at 20 and the DLI line lies at 14, both below a clip that ends at 10. Neither
    // the second number nor the D5 caption may be recorded.
    clipped.P.ClipRect = {0, 0, 60, 10};
    PaintLeftBar(clipped.P);
    ASSERT_EQ(clipped.Canvas.Surface.Texts.size(), 1u);
    EXPECT_EQ(clipped.Canvas.Surface.Texts[0].Text, "0");

    // Nothing shown: the background alone.
    TLeftBarScene none;
    none.Prepare(false, false, false);
    PaintLeftBar(none.P);
    EXPECT_TRUE(none.Canvas.Surface.Texts.empty());
    // Also shows that the background covers the whole 60 x 40 canvas. The assertion ends the test
    // at the first wrong pixel instead of reporting up to 2400 of them.
    for (const TRgbPixel pixel : none.Canvas.Image.Pixels) ASSERT_EQ(RgbPixelToColor(pixel), Background);
}

TEST(MainCanvasBars, DliCaptionsOfCloseLinesNeverPrintOverEachOther)
{
    struct Case {
        const char* Name;
        TMainCanvasLineArray Lines;
        std::int32_t PixelHeight;
        std::vector<TDliCaptionPlace> Places; // playfield at 4, captions 10 high
    };
    const Case cases[] = {
        {"far apart", {24, 32}, 2, {{24, 54}, {32, 70}}},
        {"close ones yield to the one above", {24, 32, 37, 38}, 1, {{24, 30}, {37, 43}}},
        {"just room for the next", {10, 15}, 2, {{10, 26}, {15, 36}}},
        {"taller pixels leave room", {37, 38}, 10, {{37, 376}, {38, 386}}},
        {"program order does not matter", {38, 24, 37, 24}, 2, {{24, 54}, {37, 80}}},
        {"a caption right under the one above", {24, 32, 37}, 2, {{24, 54}, {32, 70}, {37, 80}}},
        {"none", {}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PlaceDliCaptions(c.Lines, 4, c.PixelHeight, 10), c.Places);
    }
}

// A character picture whose DLI entries start on close lines, at the top and a few rows down.
const TMainCanvasLineArray CloseCharacterLines = {0, 24, 32, 37, 41, 45};

TEST(MainCanvasBars, DliCaptionsBesideCharacterRowsNeverPrintOverTheRowNumbers)
{
    struct Case {
        const char* Name;
        std::int32_t PixelHeight;
        std::int64_t Rows;
        std::vector<TDliCaptionPlace> Places; // playfield at 4, texts 10 high, rows of 8 lines
    };
    // With 4-pixel lines D24 would cover 102 to 112 and meets number 3 at 111, so a single pixel
    // is enough to drop it. D37 covers 154 to 164, between number 4, which ends at 153, and number
    // 5 at 175. D41 at 170 would run into number 5, but is kept once the rows end at 164. Without
    // rows D41 at 88 still yields to D37, which reaches to 90.
    const Case cases[] = {
        // Rows 16 high leave 6 pixels between their numbers: no room for a caption.
        {"rows too low for a caption", 2, 24, {}},
        // Numbers from 15 + 32 i, 10 high: D37 at 154 and D45 at 186 fit between those of rows 4, 5 and 6.
        {"rows tall enough", 4, 24, {{37, 154}, {45, 186}}},
        // Five rows end at 164: below them only the captions above count.
        {"captions below the last row", 4, 5, {{37, 154}, {41, 170}, {45, 186}}},
        {"no rows", 2, 0, {{0, 6}, {24, 54}, {32, 70}, {37, 80}, {45, 96}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::int32_t rowHeight = 8 * c.PixelHeight;
        const std::vector<TDliCaptionPlace> places =
            PlaceDliCaptions(CloseCharacterLines, 4, c.PixelHeight, 10, {c.Rows, rowHeight});
        EXPECT_EQ(places, c.Places);
        for (const TDliCaptionPlace& caption : places)
            for (std::int64_t row = 0; row < c.Rows; ++row) {
                const std::int64_t number = RowNumberTop(4, row, rowHeight, 10);
                // Two texts are apart when one ends at or above the top of the other, so touching
                // is allowed. The numbers come from RowNumberTop, which keeps this check
                // independent of the expected list above.
                EXPECT_TRUE(caption.Top >= number + 10 || number >= caption.Top + 10)
                    << "D" << caption.Line << " over row " << row;
            }
    }
}

TEST(MainCanvasBars, TheLeftBarOfACharacterPictureWritesNoTextOverAnother)
{
    // At a pixel height of 1 a row is 8 pixels, exactly the height of the text, so the numbers of
    // neighbouring rows touch. That is the tightest case; larger heights open gaps in which
    // captions may appear.
    for (const std::int32_t pixelHeight : {1, 2, 3, 4}) {
        SCOPED_TRACE(pixelHeight);
        TLeftBarScene s;
        s.Prepare(true, true, false);
        s.P.PixelHeight = pixelHeight;
        s.P.CharacterCellHeight = 8 * pixelHeight;
        s.P.ImageHeight = 192;
        // 24 rows of 8 lines make up the 192-line picture. Rows, lines and entry count are
        // replaced together after Prepare, so that they describe one and the same picture.
        s.P.CharacterSetIndexes.assign(24, 0);
        s.P.CharacterSetIndexes[3] = 1;
        s.P.DliEntryCount = static_cast<std::int32_t>(CloseCharacterLines.size());
        s.P.DliLines = CloseCharacterLines;
        s.P.ClientRect = s.P.ClipRect = {0, 0, 60, 40};
        // Taller than the test canvas: what is written is recorded, the picture is cut.
        s.P.ClipRect.Bottom = 4 + 192 * pixelHeight;
        PaintLeftBar(s.P);
        const auto& texts = s.Canvas.Surface.Texts;
        // The 24 row numbers must all be there; captions are what gives way. Without this check a
        // bar that wrote nothing would pass the comparison below.
        ASSERT_GE(texts.size(), 24u);
        // Text is 8 pixels high; the column is too narrow for two texts side by side.
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_TRUE(texts[i].Y + 8 <= texts[j].Y || texts[j].Y + 8 <= texts[i].Y)
                    << "\"" << texts[i].Text << "\" at " << texts[i].Y << " and \"" << texts[j].Text << "\" at "
                    << texts[j].Y;
    }
}

TEST(MainCanvasBars, DliLinesStopShortOfTheRowNumbersTheyWouldStrikeThrough)
{
    // Rows 16 high from 4; numbers 8 high from 8 + 16 i; a line is 2 pixels high.
    struct Case {
        const char* Name;
        std::int32_t Line;
        std::uint16_t Number; // of row 0
        std::int32_t GapLeft, GapRight; // [left, right) left unlined; equal for none
    };
    const Case cases[] = {
        {"above the number", 0, 0, 0, 0},
        {"on the number's top", 2, 0, 5, 15},
        {"on its last pixel row", 5, 0, 5, 15},
        {"just under it", 6, 0, 0, 0},
        {"a wider number", 3, 12, 2, 18},
        {"the next row's number", 11, 0, 5, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TLeftBarScene s;
        s.Prepare(true, true, false);
        s.P.CharacterSetIndexes = {c.Number, 0};
        s.P.DliLines = {c.Line};
        PaintLeftBar(s.P);
        const std::int32_t y = 4 + 2 * c.Line;
        // Left of the column's border.
        for (std::int32_t x = 0; x < 19; ++x) {
            const bool gap = x >= c.GapLeft && x < c.GapRight;
            EXPECT_EQ(s.At(x, y), gap ? Background : DliColour) << x;
        }
    }
}

TEST(MainCanvasBars, AnEmptyProgramsCaptionStaysClearOfTheRowNumbers)
{
    struct Case {
        std::int32_t PlayfieldTop;
        bool CharacterRows;
        std::optional<std::int32_t> Top; // captions 10 high
    };
    // Above the playfield the caption needs its 10 pixels and a 2-pixel gap: 52 - 12 = 40, and 14
    // - 12 = 2 still fits. From 4 it does not, so the caption moves to 4 + 2 = 6, or is left out
    // altogether when character rows start there.
    const Case cases[] = {
        {52, true, 40},  // above the playfield, where the rows start
        {52, false, 40},
        {14, true, 2},   // just room above
        {4, false, 6},   // no room above: on the playfield's top
        {4, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace number packs both inputs into one: 521 is a playfield top of 52 with character
        // rows, 520 the same without.
        SCOPED_TRACE(c.PlayfieldTop * 10 + c.CharacterRows);
        EXPECT_EQ(EmptyDliCaptionTop(c.PlayfieldTop, 10, c.CharacterRows), c.Top);
    }
}

TEST(MainCanvasBars, SwatchesShowEachLinesRegistersAfterTheDliProgram)
{
    TLeftBarScene s;
    s.Prepare(false, false, true);
    PaintLeftBar(s.P);
    // Register k fills x [21 + 4k, 24 + 4k); bar row i covers y [2 + 2i, 4 + 2i) and shows image
    // line i - 1 (clamped). COLBK changes to $20 from line 3, that is from row 4 on.
    struct Case { std::int32_t X, Y; TColor Colour; };
    const Case cases[] = {
        {22, 2, Grey(0x12)},  {26, 3, Grey(0x24)},   {38, 20, Grey(0x5A)}, {54, 2, Grey(0x92)},
        {54, 9, Grey(0x92)},  {54, 10, Grey(0x20)},  {55, 21, Grey(0x20)}, {21, 5, Grey(0x12)},
        {24, 30, Border},     {52, 30, Border},      {56, 30, Border},     {40, 0, Border},
        {22, 22, Background}, {10, 10, Background},
    };
    for (const Case& c : cases) EXPECT_EQ(s.At(c.X, c.Y), c.Colour) << c.X << "," << c.Y;

    // In the screen layout a row is an image line itself.
    TLeftBarScene layout;
    layout.P.ScreenLayout = true;
    layout.Prepare(false, false, true);
    PaintLeftBar(layout.P);
    EXPECT_EQ(layout.At(54, 8), Grey(0x20)) << "row 3 = line 3";
    EXPECT_EQ(layout.At(54, 6), Grey(0x92));
}

// A 60-pixel-wide timing bar: bars from x 8, 48 pixels for 24 cycles, line i from y 4 + 4i.
struct TTimingScene {
    TTextTestCanvas Canvas{60, 40, RGBToColor(1, 2, 3)};
    TMainDliTimingBarPresentation P;

    // Lines start at ScreenTop plus PlayfieldTop, 2 + 2 = 4. A 48-pixel bar for 24 cycles makes
    // one cycle 2 pixels wide, which is the factor behind the expected bar lengths. As in the left
    // bar scene, P points at this object's own canvas.
    TTimingScene()
    {
        P.Canvas = &Canvas.Canvas;
        P.ClientRect = P.ClipRect = {0, 0, 60, 40};
        P.BackgroundColor = Background;
        P.BorderColor = Border;
        P.TextColor = TextColour;
        P.NormalColor = Normal;
        P.WarningColor = Warning;
        P.DeadlineColor = Deadline;
        P.FontName = "Bar Font";
        P.ImageHeight = 8;
        P.ScreenTop = 2;
        P.PlayfieldTop = 2;
        P.PixelHeight = 4;
        P.BarLeft = 8;
        P.BarMaxWidth = 48;
        P.ScaleCycles = 24;
    }
    // Adds a change as it is, without checking the line or merging it with others, so tests can
    // pass duplicates and lines outside the picture. Bit k of the colour word is register k;
    // 0x01FF names all nine.
    void Change(std::int32_t line, std::uint16_t colours, std::uint16_t pmg = 0)
    {
        TDliLineChanges& change = P.Changes.emplace_back();
        change.Line = line;
        change.Colors = ColorRegisterSetFromWord(colours);
        change.Pmg = DliPmgRegisterSetFromWord(pmg);
    }
    // Pixels of the bar's colour on the row drawn for image line i.
    std::string Bar(std::int32_t line) const
    {
        std::string row;
        for (std::int32_t x = 8; x < 56; ++x) {
            // Samples 2 pixels below the line's top. The first pixel row is background or the
            // separator of the line above, and the bar begins on the second.
            const TColor c = Canvas.At(x, 4 + 4 * line + 2);
            row += c == Normal ? 'n' : c == Warning ? 'w' : c == Deadline ? 'd' : '.';
        }
        return row;
    }
};

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST(MainCanvasBars, TimingBarsScaleCriticalCyclesAndColourByRisk)
{
    TTimingScene s;
    s.Change(0, 0x0007);        // 3 registers: 12 cycles
    s.Change(2, 0x000F);        // 4: 18, warning
    s.Change(3, 0x001F);        // 5: 24, deadline
    // The masks are joined before counting: 0x0003 and 0x0006 give 0x0007, three registers and 12
    // cycles. Adding the counts would give four, 18 cycles and the warning colour.
    s.Change(5, 0x0003);        // two entries on one line count as one with 3 registers
    s.Change(5, 0x0006);
    s.Change(6, 0, 0x0001);     // one PMG register: 4 cycles
    s.Change(8, 0x01FF);        // outside the picture
    s.Change(-1, 0x01FF);
    PaintDliTimingBar(s.P);
    EXPECT_EQ(s.Bar(0), Repeat('n', 24) + Repeat('.', 24));
    EXPECT_EQ(s.Bar(1), Repeat('.', 48));
    EXPECT_EQ(s.Bar(2), Repeat('w', 36) + Repeat('.', 12));
    EXPECT_EQ(s.Bar(3), Repeat('d', 48));
    EXPECT_EQ(s.Bar(5), Repeat('n', 24) + Repeat('.', 24));
    EXPECT_EQ(s.Bar(6), Repeat('n', 8) + Repeat('.', 40));
    EXPECT_EQ(s.Bar(7), Repeat('.', 48));
    EXPECT_EQ(s.Canvas.At(30, 8), Border) << "separator under line 0";
    EXPECT_EQ(s.Canvas.At(30, 5), Normal) << "the bar starts a pixel below the line's top";
    EXPECT_EQ(s.Canvas.At(30, 4), Background);
    EXPECT_EQ(s.Canvas.At(0, 20), Border) << "frame";
    ASSERT_EQ(s.Canvas.Surface.Texts.size(), 1u) << "no numbers on lines of 9 pixels or less";
    EXPECT_EQ(s.Canvas.Surface.Texts[0].Text, "DLI");
    EXPECT_EQ((TPoint{s.Canvas.Surface.Texts[0].X, s.Canvas.Surface.Texts[0].Y}), (TPoint{8, 3}));
    EXPECT_EQ(s.Canvas.Surface.Texts[0].Font, (TCanvasFont{"Bar Font", 7, false}));
}

TEST(MainCanvasBars, TimingBarKeepsAtLeastTwoPixelsAndNumbersTallLines)
{
    TTimingScene narrow;
    narrow.P.BarMaxWidth = 4;
    // The width is rounded up and then raised to 2 pixels, so a small load on a narrow bar remains
    // visible.
    narrow.Change(0, 0x0001); // 4 cycles: ceil(4 x 4 / 24) = 1, shown as 2
    PaintDliTimingBar(narrow.P);
    EXPECT_EQ(narrow.Bar(0).substr(0, 4), "nn..");

    TTimingScene tall;
    tall.P.PixelHeight = 10;
    tall.Change(1, 0x0007);
    PaintDliTimingBar(tall.P);
    const test::TTextRecord* number = tall.Canvas.Surface.Find("12");
    ASSERT_NE(number, nullptr);
    // Line 1 starts at 2 + 2 + 10.
    EXPECT_EQ((TPoint{number->X, number->Y}), (TPoint{10, 15}));

    TTimingScene clipped;
    clipped.P.ClipRect = {0, 0, 60, 4};
    clipped.Change(2, 0x0007);
    PaintDliTimingBar(clipped.P);
    EXPECT_EQ(clipped.Bar(2), Repeat('.', 48));

    TTimingScene unscaled;
    // A scale of zero would be the divisor of the bar width. Bars and caption are left out then,
    // while the frame is still drawn.
    unscaled.P.ScaleCycles = 0;
    unscaled.Change(0, 0x0007);
    PaintDliTimingBar(unscaled.P);
    EXPECT_EQ(unscaled.Bar(0), Repeat('.', 48));
    EXPECT_TRUE(unscaled.Canvas.Surface.Texts.empty());
    EXPECT_EQ(unscaled.Canvas.At(0, 20), Border);
}

// With the screen the export would run on, a line its handlers cannot serve shows as a deadline:
// here a first row with nothing above the picture to raise its interrupt.
TEST(MainCanvasBars, TimingBarRatesTheLinesTheScreenMakesLate)
{
    TTimingScene s;
    s.Change(1, 0x0001);
    TDliScreenTiming full;
    full.CharacterRows = true;
    full.ScanlinesPerModeLine = 8;
    full.ModeLines = 30;
    full.BlankScanlinesAbove = 0;
    PaintDliTimingBar(s.P);
    EXPECT_EQ(s.Bar(1), Repeat('n', 8) + Repeat('.', 40));
    s.P.Screen = full;
    PaintDliTimingBar(s.P);
    EXPECT_EQ(s.Bar(1), Repeat('d', 8) + Repeat('.', 40));
}

TEST(MainCanvasBars, TimingChangesAreTheEnabledEntriesInsideThePicture)
{
    TDliColorProgram program;
    AddEntry(program, 7, {acrCOLPF0, acrCOLBK});
    AddEntry(program, 2, {acrCOLPF1}, false);
    AddEntry(program, 8, {acrCOLPF2});
    TDliColorEntry& pmg = AddEntry(program, 1, {});
    pmg.PmgRegisterMask.Include(TDliPmgRegister::dprPRIOR);
    TMainDliTimingBarPresentation p;
    p.ImageHeight = 8;
    PrepareDliTimingChanges(p, &program);
    ASSERT_EQ(p.Changes.size(), 2u);
    EXPECT_EQ(p.Changes[0].Line, 1);
    EXPECT_TRUE(p.Changes[0].Pmg.Contains(TDliPmgRegister::dprPRIOR));
    EXPECT_EQ(p.Changes[1].Line, 7);
    // Bit 4 for COLPF0 and bit 8 for COLBK.
    EXPECT_EQ(ColorRegisterSetToWord(p.Changes[1].Colors), 0x0110);

    p.ImageHeight = 0;
    PrepareDliTimingChanges(p, &program);
    EXPECT_TRUE(p.Changes.empty());
    p.ImageHeight = 8;
    // Plants two stale changes, so that an empty list afterwards shows that a null program clears
    // what was there.
    p.Changes.resize(2);
    PrepareDliTimingChanges(p, nullptr);
    EXPECT_TRUE(p.Changes.empty());
}

TEST(MainCanvasBars, PaletteSlotsShowTheModesColourCount)
{
    struct Case { TAtariGraphicsMode Mode; int Count; };
    const Case cases[] = {
        {agmMonoHires, 2},        {agmFourColorWide, 4},      {agmFiveColorChar, 5},
        {agmGtiaNineColor, 9},    {agmGtiaSixteenShades, 16}, {agmGtiaSixteenColors, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaletteSlotCount(c.Mode), c.Count) << int(c.Mode);
        // Tests both sides of the limit: the last slot of the mode is visible, the next index is
        // hidden and carries no hint.
        EXPECT_TRUE(PaletteSlotPlacement(c.Mode, 72, Registers(), c.Count - 1).Visible) << int(c.Mode);
        const TPaletteSlotPlacement hidden = PaletteSlotPlacement(c.Mode, 72, Registers(), c.Count);
        EXPECT_FALSE(hidden.Visible) << int(c.Mode);
        EXPECT_TRUE(hidden.Hint.empty()) << int(c.Mode);
    }
    const TPaletteSlotPlacement slot = PaletteSlotPlacement(agmFiveColorChar, 72, Registers(), 4);
    EXPECT_EQ(slot.Bounds, (TRect{176, 10, 198, 32}));
    EXPECT_EQ(slot.Hint, "Indeks 4 | COLPF3 | kod Atari $86/134 | Lewy klik: aktywny kolor | Prawy klik: wybierz kolor "
                         "Atari/rejestr");
}

TEST(MainCanvasBars, SlotHintsTellRegisterAndCodeByMode)
{
    // Some codes are combined from two sources. The Hires pixel takes its hue from COLPF2 ($74)
    // and its brightness from COLPF1 ($6C), giving $7C. In the GTIA modes the slot number is
    // joined to COLBK by OR: $92 with 5 in the low half gives $97, with 5 in the high half $D2.
    // Adding would give $E2 there. These hints lack the mouse instructions that
    // PaletteSlotPlacement appends.
    struct Case { TAtariGraphicsMode Mode; int Slot; const char* Hint; };
    const Case cases[] = {
        {agmMonoHires, 0, "Indeks 0 | Tlo Hires | COLPF2 | kod Atari $74/116"},
        {agmMonoHires, 1, "Indeks 1 | Piksel Hires | COLPF1 | kod Atari $7C/124"},
        {agmGtiaSixteenShades, 5,
         "Indeks 5 | GTIA 16 odcieni | baza koloru: COLBK=$92/146 | kod piksela: $97/151"},
        {agmGtiaSixteenColors, 5,
         "Indeks 5 | GTIA 16 kolorow | baza jasnosci: COLBK=$92/146 | kod piksela: $D2/210"},
        {agmHiresChar, 0, "Indeks 0 | Tlo Hires znakowego | COLPF2 | kod Atari $74/116"},
        {agmHiresChar, 1, "Indeks 1 | Piksel Hires znakowego | COLPF1 | inverse zamienia z tlem | kod Atari $7C/124"},
        {agmFourColorWide, 0, "Indeks 0 | COLBK | kod Atari $92/146"},
        {agmFourColorWide, 2, "Indeks 2 | COLPF1 | kod Atari $6C/108"},
        {agmGtiaNineColor, 3, "Indeks 3 | COLPM3 | kod Atari $48/72"},
    };
    for (const Case& c : cases) EXPECT_EQ(PaletteSlotHint(c.Mode, Registers(), c.Slot), c.Hint) << int(c.Mode);
}

TEST(MainCanvasBars, SlotSwatchFramesTheActiveSlotAndCentresItsNumberInBold)
{
    const TAtariPalette palette;
    const TColor dark = PaletteSlotColor(&palette, agmFourColorWide, Registers(), 1);
    EXPECT_EQ(dark, Grey(0x5A));
    EXPECT_EQ(PaletteSlotColor(nullptr, agmFourColorWide, Registers(), 1), TColor(0));

    TTextTestCanvas active(22, 22);
    // Slot 12 is drawn with 12 as the active slot, so it gets a frame of one white and one black
    // pixel. "12" is 12 wide and 8 high, hence (22 - 12) / 2 = 5 and (22 - 8) / 2 = 7. The number
    // comes out bold although the font passed in is not.
    PaintSlotSwatch(active.Canvas, {0, 0, 22, 22}, 12, {"Slot Font", 9, false}, dark, 12);
    EXPECT_EQ(active.At(0, 5), RendererWhite);
    EXPECT_EQ(active.At(1, 5), RendererBlack);
    EXPECT_EQ(active.At(2, 5), dark);
    ASSERT_EQ(active.Surface.Texts.size(), 1u);
    const test::TTextRecord& number = active.Surface.Texts[0];
    EXPECT_EQ(number.Text, "12");
    EXPECT_EQ((TPoint{number.X, number.Y}), (TPoint{5, 7}));
    EXPECT_EQ(number.Font, (TCanvasFont{"Slot Font", 9, true}));
    EXPECT_EQ(number.Color, RendererWhite) << "white on a dark swatch";

    TTextTestCanvas inactive(22, 22);
    PaintSlotSwatch(inactive.Canvas, {0, 0, 22, 22}, 3, {}, Grey(230), 12);
    EXPECT_EQ(inactive.At(0, 5), Grey(230));
    EXPECT_EQ(inactive.Surface.Texts[0].Color, RendererBlack) << "black on a light swatch";
}

} // namespace
} // namespace orvik::main_canvas_bars_presenter_tests

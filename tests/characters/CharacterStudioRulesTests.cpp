// The Character Studio's rules without a window: canvas geometry, the wheel's zoom steps, the
// block's first columns, stored button places and bounds, the status line and its settings file.
#include "characters/CharacterStudioCanvas.h"
#include "characters/CharacterStudioWindowRules.h"
#include "platform/IniFile.h"
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvik::character_studio_rules_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TCharacterStudioIconRow;

// Takes characters 0 to ACount - 1 of set 0, in that order, so the tests below know which
// character sits in which cell of the edited block.
TCharacterSelection FirstCharacters(int ACount)
{
    TCharacterSelection s;
    for (int i = 0; i < ACount; ++i) s.push_back(TCharacterSelectionItem::Create(0, i));
    return s;
}

// The first part checks one pixel's size on its own and the second the places computed from it. At
// zoom 24 a five-colour pixel is 48 x 24, and 24 x 24 with the proportional flag on. A hires pixel
// is square with the flag on or off.
TEST(CharacterStudioGeometry, PixelSizeFollowsModeAspectAndZoom)
{
    TCharacterDocument source;
    source.AddCharacterSet();
    struct Case { TAtariGraphicsMode Mode; int Zoom; bool Proportional; int Width, Height; };
    const Case cases[] = {
        {agmFiveColorChar, 24, false, 48, 24},
        {agmFiveColorChar, 24, true, 24, 24},
        {agmHiresChar, 24, false, 24, 24},
        {agmHiresChar, 8, true, 8, 8},
    };
    for (const Case& c : cases) {
        const TCharacterEditDocument doc(&source, c.Mode, FirstCharacters(1), 1);
        const auto g = TCharacterStudioGeometry::Of(doc, c.Zoom, c.Proportional);
        EXPECT_EQ(c.Width, g.PixelWidth);
        EXPECT_EQ(c.Height, g.PixelHeight);
    }

    // Five hires characters in three columns at zoom 8.
    const TCharacterEditDocument doc(&source, agmHiresChar, FirstCharacters(5), 3);
    // Three columns of 8 pixels at zoom 8 make 192, and a margin of 12 on both sides makes 216.
    // Five characters need two rows, so the height is 16 * 8 + 24 = 152. Pixel (2, 1) starts at 12
    // + 2 * 8 = 28 and 12 + 8 = 20.
    const auto g = TCharacterStudioGeometry::Of(doc, 8, false);
    EXPECT_EQ(216, g.ControlWidth());
    EXPECT_EQ(152, g.ControlHeight());
    EXPECT_EQ((TRect{28, 20, 36, 28}), g.PixelRect(2, 1));
    TPoint pixel;
    // The rectangle of pixel (2, 1) ends before 36 and 28, so (35, 27) is its last point: (35 -
    // 12) / 8 and (27 - 12) / 8 round down to 2 and 1.
    EXPECT_TRUE(g.PixelAt(35, 27, pixel));
    EXPECT_EQ((TPoint{2, 1}), pixel);
    EXPECT_FALSE(g.PixelAt(11, 30, pixel)) << "the margin";
    // The canvas spans x from 12 to 203, which makes 204 the first x past it, just as 11 above is
    // the last x before it.
    EXPECT_FALSE(g.PixelAt(12 + 24 * 8, 30, pixel)) << "right of the canvas";
    // A clip rectangle touches the pixels it overlaps, cut to the canvas.
    EXPECT_EQ((TRect{0, 1, 3, 3}), g.PixelRange({0, 20, 36, 29}));
    // Start edges round down and end edges round up. Here (200 - 12) / 8 = 23.5 gives 23 and (139
    // - 12) / 8 = 15.9 gives 15, while the far corner is cut to the canvas size of 24 x 16 pixels.
    // In the case before, bottom 29 gives 17 / 8, rounded up to 3.
    EXPECT_EQ((TRect{23, 15, 24, 16}), g.PixelRange({200, 139, 400, 400}));
}

// The block is 16 x 16 pixels and its lower right quarter, x and y from 8 to 15, belongs to no
// character. A move that finds no pixel of a character ahead returns the starting point, so the
// cursor never rests in the empty cell or outside the block.
TEST(CharacterStudioCanvas, KeyboardCursorSkipsEmptyCellsAndStopsAtTheEdge)
{
    TCharacterDocument source;
    source.AddCharacterSet();
    // Three hires characters in two columns: the cell right of the third is empty.
    const TCharacterEditDocument doc(&source, agmHiresChar, FirstCharacters(3), 2);
    struct Case { TPoint From; int Dx, Dy; TPoint To; };
    const Case cases[] = {
        {{6, 9}, 1, 0, {7, 9}},
        {{7, 9}, 1, 0, {7, 9}},    // only empty cells ahead
        {{12, 7}, 0, 1, {12, 7}},  // straight down into the empty cell
        {{12, 3}, -1, 0, {11, 3}},
        {{0, 0}, 0, -1, {0, 0}},
        {{3, 15}, 0, -1, {3, 14}},
    };
    for (const Case& c : cases) {
        // The starting point names the failing case, since the expectation itself prints only the
        // points after the move.
        SCOPED_TRACE(std::to_string(c.From.X) + "," + std::to_string(c.From.Y));
        EXPECT_EQ(c.To, NextKeyboardCursorPixel(doc, c.From, c.Dx, c.Dy));
    }
}

// A step is 120 units of wheel delta, and smaller deltas add up until they reach it. 250 gives two
// steps and leaves 10, which the next 110 completes to a third. In the turning case -30 replaces
// the gathered 90, and -120 then brings the sum to -150, one step back.
TEST(CharacterStudioCanvas, WheelDeltaGathersIntoWholeSteps)
{
    struct Case { std::vector<int> Deltas; std::vector<int> Steps; };
    const Case cases[] = {
        {{120}, {1}},
        {{-360}, {-3}},
        {{40, 40, 40, 40}, {0, 0, 1, 0}},
        {{90, -30, -120}, {0, 0, -1}},  // turning back drops what was gathered
        {{250, 110}, {2, 1}},
    };
    for (const Case& c : cases) {
        // The function keeps its state in this variable of the caller. It has to survive from one
        // delta to the next and starts at zero for each case.
        int remainder = 0;
        std::vector<int> steps;
        for (int delta : c.Deltas) steps.push_back(TakeWheelZoomSteps(remainder, delta));
        EXPECT_EQ(c.Steps, steps);
    }
}

// The arguments are the position on the canvas, the old and new pixel size, the pointer's place in
// the viewport and the largest scroll position. The margin of 12 does not scale: (204 - 12) / 24 =
// 8 pixels, which at size 32 end at 12 + 256 = 268, so scrolling to 168 puts that point back at
// 100.
TEST(CharacterStudioCanvas, ZoomKeepsThePointUnderThePointer)
{
    // Canvas x 204 shown at viewport x 100; a pixel grows from 24 to 32.
    EXPECT_EQ(12 + 256 - 100, ZoomAnchoredScrollPosition(204, 24, 32, 100, 1000));
    EXPECT_EQ(100, ZoomAnchoredScrollPosition(204, 24, 32, 100, 100)) << "within the range";
    // Zooming out moves the point to 12 + 48 / 32 * 8 = 24, left of the pointer at 200. The exact
    // answer would be -176, and the result stops at 0.
    EXPECT_EQ(0, ZoomAnchoredScrollPosition(60, 32, 8, 200, 500));
}

// Indices 3, 4, 19 and 20 in a grid of 16 columns fill a 2 x 2 rectangle, so the block starts with
// 2 columns. Without 19 the rectangle has a hole and the three characters go in one row. Ten
// scattered characters stop at 8 columns, an empty list still gives 1, and a source with 0 columns
// counts as having no grid.
TEST(CharacterStudioWindowRules, InitialColumnsKeepARectangleOfTheSourceGrid)
{
    struct Case { std::vector<std::int32_t> Indices; int SourceColumns; int Columns; };
    const Case cases[] = {
        {{3, 4, 19, 20}, 16, 2},
        {{3, 4, 20}, 16, 3},
        {{0, 9, 30, 41, 50, 61, 70, 88, 99, 120}, 16, 8},
        {{7}, 16, 1},
        {{}, 16, 1},
        {{5, 37, 69}, 32, 1},
        {{3, 4, 19, 20}, 0, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Columns, InitialStudioColumns(c.Indices, c.SourceColumns));
}

// Numbering starts at 2, and the plain name wins whenever it is free, even if a numbered one is
// still taken.
TEST(CharacterStudioWindowRules, FormNameIsTheFirstFreeOne)
{
    struct Case { std::vector<std::string> Taken; std::string Name; };
    const Case cases[] = {
        {{}, "CharacterStudioForm"},
        {{"CharacterStudioForm"}, "CharacterStudioForm2"},
        {{"CharacterStudioForm", "CharacterStudioForm2"}, "CharacterStudioForm3"},
        {{"CharacterStudioForm2"}, "CharacterStudioForm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Name, UniqueCharacterStudioFormName([&c](const std::string& AName) {
                      // The predicate answers true for a name already in use, and the search goes
                      // on until it answers false.
                      return std::find(c.Taken.begin(), c.Taken.end(), AName) != c.Taken.end();
                  }));
}

// A place that breaks its row's limits is dropped as a whole, not moved to the nearest valid one:
// 945,0 becomes the default 436,4 and not 944,0. A missing coordinate takes only its own default,
// so a stored top of 2 survives without a left. The key matters as well: character_exchange at
// 516,4 lies between places that undo may take, yet it returns to its default.
TEST(CharacterStudioWindowRules, StoredIconPlacesObeyTheirRow)
{
    struct Case {
        TCharacterStudioIconRow Row;
        const char* Key;
        std::optional<int> Left, Top;
        TPoint Default, Place;
    };
    const Case cases[] = {
        {sirTopBar, "zoom", 8, 4, {48, 4}, {48, 4}},              // an older default
        {sirTopBar, "character_exchange", 516, 4, {8, 4}, {8, 4}},
        {sirTopBar, "undo", 436, 9, {436, 4}, {436, 4}},
        {sirTopBar, "undo", 944, 0, {436, 4}, {944, 0}},
        {sirTopBar, "undo", 945, 0, {436, 4}, {436, 4}},
        {sirTopBar, "undo", std::nullopt, 2, {436, 4}, {436, 2}},
        {sirTool, "tool_line", 80, 504, {10, 44}, {80, 504}},
        {sirTool, "tool_line", 81, 44, {10, 44}, {10, 44}},
        {sirSelectTool, "tool_select", 10, 204, {10, 208}, {10, 208}},
        {sirFilledShape, "tool_filled_circle", 58, 176, {58, 152}, {58, 152}},
        {sirOperation, "mirror_h", 10, 150, {10, 316}, {10, 316}},
        {sirOperation, "mirror_h", 0, 208, {10, 316}, {0, 208}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        // With a width of 980 the top bar accepts a left of 944 and refuses 945, so the limit lies
        // 36 below the width.
        EXPECT_EQ(c.Place, ResolveCharacterStudioIconPlace(c.Row, c.Key, c.Left, c.Top, c.Default, 980));
    }
}

// The size is settled before the position. 300 x 200 grows to the minimum of 760 x 480 and 2500
// shrinks to the desktop's 1920. The window then moves until it fits: left 1500 with width 980
// becomes 1920 - 980 = 940.
TEST(CharacterStudioWindowRules, StoredBoundsStayOnTheDesktop)
{
    const TRect desktop{0, 0, 1920, 1040};
    struct Case { int Left, Top, Width, Height; TRect Bounds; };
    const Case cases[] = {
        {100, 50, 980, 650, {100, 50, 1080, 700}},
        {10, 0, 2500, 500, {0, 0, 1920, 500}},
        {1500, 900, 980, 650, {940, 390, 1920, 1040}},
        {-50, -20, 300, 200, {0, 0, 760, 480}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Bounds, ClampCharacterStudioBounds(c.Left, c.Top, c.Width, c.Height, 760, 480, desktop));
}

TEST(CharacterStudioWindowRules, StatusLine)
{
    // Fields left alone here show the defaults in the text: no cursor prints as "-", no pixel
    // selection as the whole block, and the set number as 0.
    TCharacterStudioStatusInfo base;
    base.SelectionLength = 4;
    base.Columns = 2;
    base.Rows = 2;
    base.SafetySummary = "ok";
    TCharacterStudioStatusInfo detailed = base;
    detailed.Cursor = {3, 11};
    detailed.HasPixelSelection = true;
    detailed.SelectionWidth = 5;
    detailed.SelectionHeight = 2;
    detailed.WholeBlockScope = false;
    detailed.ChangedCount = 3;
    detailed.GraphicsMode = agmHiresChar;
    detailed.CharacterAttribute = true;
    detailed.UseDliLine = true;
    detailed.ContextLine = 40;
    detailed.CharacterSetIndex = 2;
    // A paste preview replaces the whole line, so none of the values copied from base may appear
    // in the expected text.
    TCharacterStudioStatusInfo paste = base;
    paste.PastePreview = true;
    paste.PastePosition = {6, 1};
    paste.BlockWidth = 4;
    paste.BlockHeight = 3;
    // Info is a reference, so base, detailed and paste have to outlive the table and must not
    // change after it is built.
    struct Case { const TCharacterStudioStatusInfo& Info; std::string Text; };
    const Case cases[] = {
        {base, "Znaki: 4 | 2x2 | Kursor: - | Zazn.: calosc | Caly blok | Zm.: 0 | 5-kolor 2bpp | bit 7: wylaczony | "
               "kolory bazowe | #0 ok"},
        {detailed, "Znaki: 4 | 2x2 | Kursor: 3,11 | Zazn.: 5x2 | Kazdy znak | Zm.: 3 | Hires 1bpp | bit 7: wlaczony | "
                   "DLI: 40 | #2 ok"},
        {paste, "Wklejanie: przesun myszka, lewy klik zatwierdza, prawy klik/Esc anuluje | Pozycja: 6,1 | Rozmiar: 4x3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Text, CharacterStudioStatusText(c.Info));
}

TEST(CharacterStudioWindowRules, SettingsWriteKeepsEverythingElse)
{
    // Reading and writing below take only a section name, never a path, and still work on the file
    // saved here. The folder object therefore has to exist before the first call and last until
    // the end of the test.
    test::TProgramFolder folder;
    TIniLines ini;
    ini.ReplaceSection("Settings", {{"app_font", "Consolas"}});
    ini.ReplaceSection("CharacterStudioWindow", {{"Left", "5"}, {"other", "x"}});
    ini.SaveToFile(folder.SettingsFile());

    // Keys match without regard to case, so "left" takes over the stored "Left". With "top" added
    // and "other" untouched the section ends up with three entries.
    WriteCharacterStudioSettings("CharacterStudioWindow", {{"left", "10"}, {"top", "20"}});
    const std::vector<TIniKeyValue> window = ReadCharacterStudioSettings("CharacterStudioWindow");
    EXPECT_EQ(std::optional<int>(10), CharacterStudioSettingInt(window, "left"));
    EXPECT_EQ(std::optional<int>(20), CharacterStudioSettingInt(window, "top"));
    EXPECT_EQ(std::optional<std::string>("x"), FirstIniValue(window, "other"));
    EXPECT_EQ(3u, window.size()) << "the old spelling of a key is replaced, not kept beside it";
    EXPECT_EQ(std::optional<std::string>("Consolas"), FirstIniValue(ReadCharacterStudioSettings("Settings"), "app_font"));
    // A value that is not a number reads as absent, so a damaged setting leads to the caller's
    // default and not to zero.
    EXPECT_EQ(std::nullopt, CharacterStudioSettingInt(window, "other"));
}

} // namespace
} // namespace orvik::character_studio_rules_tests

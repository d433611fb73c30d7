// What the screen, world-map and map-split dialogs accept, and the screen preview's box grid and
// thumbnail fit.
#include "workspaces/ScreenWindowRules.h"

#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "workspaces/TileMapCreateOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace orvik::screen_window_rules_tests {
namespace {

using enum TAtariGraphicsMode;

// One message covers both the blank name and the size, so the cases below expect it for either
// fault. A field that is not a number reaches the rules as -1 and fails the same range check.
constexpr const char* SizeError = "Podaj nazwe oraz rozmiar ekranu z zakresu 1..2048 pikseli.";
constexpr const char* MarginError = "Marginesy overscanu musza miescic sie w zakresie 0..512 pikseli.";

// Builds entries that pass every rule when the size suits the chosen row, so a test can break one
// field and know which rule answered. The blanks around the name exercise trimming, and the left
// margin of 512 sits on the upper limit of its range.
TScreenDialogEntries Entries(int AModeIndex, int AWidth, int AHeight)
{
    TScreenDialogEntries entries;
    entries.Name = "  Ekran 4 ";
    entries.Width = AWidth;
    entries.Height = AHeight;
    entries.ModeIndex = AModeIndex;
    entries.WidthModeIndex = 2;
    entries.OverscanLeft = 512;
    entries.OverscanBottom = 8;
    return entries;
}

// The list shows every mode but the compatibility one, which stands on the four-colour row; a
// mode stays as given until the user picks another row.
TEST(ScreenDialogRules, TheModeIsTheGivenOneUntilAnotherRowIsPicked)
{
    // Row 1 shows the difference: with the compatibility mode given it keeps that mode, while
    // coming from another mode it yields agmFourColorWide. Rows 7 and -1 give the default mode
    // instead of falling back to the given one.
    const struct {
        TAtariGraphicsMode Given;
        int Row;
        TAtariGraphicsMode Mode;
    } cases[] = {
        {agmFourColorCompat, 1, agmFourColorCompat}, {agmFourColorCompat, 0, agmMonoHires},
        {agmFourColorCompat, 6, agmHiresChar},       {agmGtiaNineColor, 3, agmGtiaNineColor},
        {agmGtiaNineColor, 1, agmFourColorWide},     {agmMonoHires, 4, agmGtiaSixteenShades},
        {agmMonoHires, 7, DefaultGraphicsMode()},    {agmMonoHires, -1, DefaultGraphicsMode()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Given) << " row " << c.Row);
        // 160x192 divides evenly by both 4x8 and 8x8 cells, so the cell rule cannot refuse any row
        // and only the choice of mode is tested.
        TScreenDialogEntries entries = Entries(c.Row, 160, 192);
        entries.GivenMode = c.Given;
        TNewScreenOptions options;
        std::string error;
        ASSERT_TRUE(ScreenOptionsFromEntries(entries, options, error)) << error;
        EXPECT_EQ(options.GraphicsMode, c.Mode);
    }
}

TEST(ScreenDialogRules, EntriesAreRefusedWithTheFirstBrokenRule)
{
    const auto blankName = [] {
        TScreenDialogEntries entries = Entries(1, 160, 192);
        entries.Name = "   ";
        return entries;
    };
    const auto margin = [](int AValue) {
        TScreenDialogEntries entries = Entries(1, 160, 192);
        entries.OverscanTop = AValue;
        return entries;
    };
    // The cell cases leave a remainder on one side only: 162 % 4 is 2 and 190 % 8 is 6. Width 164
    // would pass a four-pixel cell (164 % 4 is 0) but fails the eight-pixel one (164 % 8 is 4),
    // which shows that the cell depends on the row.
    const struct {
        const char* Case;
        TScreenDialogEntries Entries;
        std::string Error;
    } cases[] = {
        {"five-colour width 162", Entries(2, 162, 192), "W tym trybie rozmiar musi byc podzielny przez 4x8 pikseli."},
        {"hires characters width 164", Entries(6, 164, 192),
         "W tym trybie rozmiar musi byc podzielny przez 8x8 pikseli."},
        {"character height 190", Entries(2, 160, 190), "W tym trybie rozmiar musi byc podzielny przez 4x8 pikseli."},
        {"width not a number", Entries(1, -1, 192), SizeError},
        {"width 0", Entries(1, 0, 192), SizeError},
        {"height 2049", Entries(1, 160, 2049), SizeError},
        {"blank name", blankName(), SizeError},
        {"overscan 513", margin(513), MarginError},
        {"overscan not a number", margin(-1), MarginError},
        // The size is told before a margin, a margin before the character cell.
        {"size before margin", [&] { auto e = margin(513); e.Width = 0; return e; }(), SizeError},
        {"margin before cell", [] { auto e = Entries(2, 162, 192); e.OverscanRight = 600; return e; }(), MarginError},
    };
    for (const auto& c : cases) {
        TNewScreenOptions options;
        // A marker value: refused entries must leave the caller's options as they were, so the
        // name has to survive the call.
        options.Name = "kept";
        std::string error;
        EXPECT_FALSE(ScreenOptionsFromEntries(c.Entries, options, error)) << c.Case;
        EXPECT_EQ(error, c.Error) << c.Case;
        EXPECT_EQ(options.Name, "kept") << c.Case;
    }
}

TEST(ScreenDialogRules, AcceptedEntriesBecomeTheOptions)
{
    TNewScreenOptions options;
    std::string error;
    // 2048 is the largest width allowed and 8 is exactly one cell high, so this accepts the edge
    // of the range and the smallest height the cell rule permits.
    ASSERT_TRUE(ScreenOptionsFromEntries(Entries(2, 2048, 8), options, error)) << error;
    EXPECT_EQ(options.Name, "Ekran 4");
    EXPECT_EQ(options.Width, 2048);
    EXPECT_EQ(options.Height, 8);
    EXPECT_EQ(options.GraphicsMode, agmFiveColorChar);
    EXPECT_EQ(options.Geometry.WidthMode, TPmgScreenWidthMode::pswWide);
    EXPECT_EQ(options.Geometry.OverscanLeft, 512);
    EXPECT_EQ(options.Geometry.OverscanBottom, 8);

    // No mode chosen takes the default mode; a mode without cells takes any size.
    TScreenDialogEntries entries = Entries(-1, 161, 191);
    // The same options object is reused, so the mode must be overwritten by this call. 161x191 is
    // a multiple of neither 4 nor 8, and row 2 would have refused it.
    ASSERT_TRUE(ScreenOptionsFromEntries(entries, options, error)) << error;
    EXPECT_EQ(options.GraphicsMode, DefaultGraphicsMode());
}

TEST(ScreenDialogRules, NumbersAreReadFromTrimmedDecimalText)
{
    // -99 is the fallback handed in by the caller and differs from every number in the table. Text
    // with a trailing letter is rejected whole rather than read as 12, and -3 is returned as a
    // number, which leaves range checks to the dialog rules.
    const std::pair<const char*, int> cases[] = {{"160", 160}, {" 42 ", 42}, {"+7", 7},  {"-3", -3},
                                                 {"abc", -99}, {"12x", -99}, {"", -99}, {"   ", -99}};
    for (const auto& [text, value] : cases) EXPECT_EQ(ReadDialogInteger(text, -99), value) << text;
}

TEST(WorldMapDialogRules, SizesWithinTheModelAndANameWhenAskedFor)
{
    constexpr const char* SizeMessage = "Rozmiar mapy musi miescic sie w zakresie modelu projektu.";
    // Each side is checked against 1..4096 separately. The last case breaks both rules and expects
    // the name message, so the name is tested before the size; with CheckName false an empty name
    // is accepted.
    const struct {
        TWorldMapDialogOptions Options;
        bool CheckName;
        std::string Error; // empty: accepted
    } cases[] = {
        {{"Swiat", 4096, 4096}, true, ""},
        {{"Swiat", 1, 1}, true, ""},
        {{"Swiat", 4097, 1}, true, SizeMessage},
        {{"Swiat", 1, 4097}, true, SizeMessage},
        {{"Swiat", 0, 4}, true, SizeMessage},
        {{"  ", 4, 4}, true, "Nazwa mapy nie moze byc pusta."},
        {{"", 4, 4}, false, ""},
        {{"", 0, 4}, true, "Nazwa mapy nie moze byc pusta."},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ValidateWorldMapDialogOptions(c.Options, c.CheckName, error), c.Error.empty())
            << c.Options.Width << "x" << c.Options.Height << " '" << c.Options.Name << "'";
        EXPECT_EQ(error, c.Error);
    }
}

TEST(MapSplitDialogRules, SizesIn1To512ThenBothNames)
{
    constexpr const char* Size = "Rozmiar ekranu musi miescic sie w zakresie 1..512 znakow.";
    constexpr const char* Names = "Nazwy ekranow i mapy swiata nie moga byc puste.";
    // The order is the reverse of the world map dialog: the last case has a zero width and two
    // empty names, and the size message wins. A blank prefix and an empty map name share one
    // message.
    const struct {
        int Width, Height;
        const char* Prefix;
        const char* Name;
        std::string Error;
    } cases[] = {
        {1, 512, "p", "m", ""}, {0, 24, "p", "m", Size},  {40, 513, "p", "m", Size},
        {40, 24, " ", "m", Names}, {40, 24, "p", "", Names}, {0, 24, "", "", Size},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ValidateScreenWorldMigrationEntries(c.Width, c.Height, c.Prefix, c.Name, error), c.Error.empty())
            << c.Width << "x" << c.Height;
        EXPECT_EQ(error, c.Error);
    }
}

// 21,845 euro signs: 65,535 bytes of UTF-8, the most a name in the project file holds.
std::string LongestName()
{
    std::string name;
    // Each euro sign takes three bytes when the literal is encoded as UTF-8, so the byte count
    // relies on that execution character set. A check that counted characters would see only
    // 21,845 and miss the limit.
    for (int i = 0; i < 21845; ++i) name += "\u20ac";
    return name;
}

// Every dialog that takes a name the project file stores refuses one of more bytes than the file
// holds, counted in UTF-8 and after the blanks around it are trimmed, as the steps take it.
TEST(NameFieldRules, ANameTheFileCannotHoldIsRefusedInItsDialog)
{
    // Wraps each check in one signature so the same names can be run through all of them. The
    // other arguments are valid throughout, which leaves the name as the only possible reason for
    // a refusal.
    const std::function<bool(const std::string&, std::string&)> fields[] = {
        [](const std::string& AName, std::string& AError) {
            TScreenDialogEntries entries = Entries(0, 160, 192);
            entries.Name = AName;
            TNewScreenOptions options;
            return ScreenOptionsFromEntries(entries, options, AError);
        },
        [](const std::string& AName, std::string& AError) {
            return ValidateWorldMapDialogOptions({AName, 4, 4}, true, AError);
        },
        [](const std::string& AName, std::string& AError) { return ValidateNewTileOptions({AName, 2, 2}, AError); },
        [](const std::string& AName, std::string& AError) {
            return ValidateNewMapOptions({AName, 40, 24, TCharacterMapKind::cmkMap}, AError);
        },
        [](const std::string& AName, std::string& AError) { return ValidateTileFromSelection({AName, 0}, 1, AError); },
        // The one-line name queries (screens, world maps, tile sets, tiles).
        ProjectNameEntryFits,
    };
    const std::string longest = LongestName();
    // The refused name is the longest one plus a single letter, hence 65536 bytes. Both numbers go
    // through AppNumberText, so the expectation does not spell out how digits are written.
    const std::string refusal = Format("Nazwa ma %s bajtow w UTF-8, a plik projektu zapisuje nazwy do %s bajtow. Skroc ja.",
                                       {AppNumberText(65536), AppNumberText(65535)});
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(i);
        std::string error;
        EXPECT_TRUE(fields[i](longest, error)) << error;
        // The three added blanks make 65,538 bytes, over the limit until they are trimmed.
        // Counting before trimming would fail here.
        EXPECT_TRUE(fields[i]("  " + longest + " ", error)) << error;
        EXPECT_FALSE(fields[i](longest + "x", error));
        EXPECT_EQ(error, refusal);
    }
}

TEST(ScreenPreviewLayout, BoxSizeAndColumnsFollowTheViewportWidth)
{
    // The widths sit on the thresholds: 203 is the last compact width and 204 the first with large
    // boxes. The column counts agree with the client width divided by box width plus the gap of
    // 10: 618 / 206 is 3, 617 gives 2, and a width too small for one box still gets one column.
    const struct {
        int ClientWidth;
        bool Compact;
        int BoxWidth, BoxHeight, Columns;
    } cases[] = {
        {203, true, 84, 84, 2}, {204, false, 196, 158, 1}, {650, false, 196, 158, 3},
        {617, false, 196, 158, 2}, {618, false, 196, 158, 3}, {20, true, 84, 84, 1},
    };
    for (const auto& c : cases) {
        const TScreenPreviewLayout layout = BuildScreenPreviewLayout(c.ClientWidth, 4);
        EXPECT_EQ(layout.Compact, c.Compact) << c.ClientWidth;
        EXPECT_EQ(layout.Columns, c.Columns) << c.ClientWidth;
        // An assertion that stops the test, because boxes 0 and 3 are indexed below.
        ASSERT_EQ(layout.Boxes.size(), 4u);
        EXPECT_EQ(layout.Boxes[0], (TRect{10, 10, 10 + c.BoxWidth, 10 + c.BoxHeight})) << c.ClientWidth;
        // The fourth box sits in row 3 / columns, column 3 % columns.
        const int left = (3 % c.Columns) * (c.BoxWidth + 10) + 10;
        const int top = (3 / c.Columns) * (c.BoxHeight + 10) + 10;
        EXPECT_EQ(layout.Boxes[3], (TRect{left, top, left + c.BoxWidth, top + c.BoxHeight})) << c.ClientWidth;
        // The fourth box is the last, so its bottom plus the gap closes the surface. At width 650
        // there are 3 columns, so it starts at left 10, top 1 * 168 + 10 = 178, ends at 336, and
        // the height is 346.
        EXPECT_EQ(layout.PaintHeight, layout.Boxes[3].Bottom + 10);
        EXPECT_EQ(layout.PaintWidth, std::max(c.ClientWidth - 18, 1));
    }
}

TEST(ScreenPreviewLayout, NoProjectOrNoScreensLeaveAOnePixelSurface)
{
    // A count of -1 means no project, as distinct from a project with 0 screens. Both give no
    // boxes and a height of 1, never 0.
    const TScreenPreviewLayout none = BuildScreenPreviewLayout(650, -1);
    EXPECT_TRUE(none.Boxes.empty());
    EXPECT_EQ(none.PaintWidth, 1);
    EXPECT_EQ(none.PaintHeight, 1);
    const TScreenPreviewLayout empty = BuildScreenPreviewLayout(650, 0);
    EXPECT_TRUE(empty.Boxes.empty());
    EXPECT_EQ(empty.PaintHeight, 1);
}

TEST(ScreenPreviewLayout, PicturesAreFittedAndCentredInTheThumbnail)
{
    // The frame is 176x116 and fractions are dropped. For 352x240 the width becomes 352 * 116 /
    // 240 = 170, leaving 6 pixels, so the picture runs from 3 to 173. For 640x96 the height
    // becomes 96 * 176 / 640 = 26, centred from 45 to 71. For 10000x1 the scaled height would be 0
    // and is raised to 1.
    const struct {
        int Width, Height;
        TRect Fit;
    } cases[] = {
        {352, 240, {3, 0, 173, 116}},   // taller in proportion: fitted to the height
        {640, 96, {0, 45, 176, 71}},    // wider: fitted to the width, black bands above and below
        {176, 116, {0, 0, 176, 116}},
        {10000, 1, {0, 57, 176, 58}},   // never thinner than a pixel
    };
    for (const auto& c : cases) EXPECT_EQ(FitScreenThumbnail(c.Width, c.Height), c.Fit) << c.Width << "x" << c.Height;
}

TEST(ScreenPreviewLayout, ThePaletteSignatureTellsPalettesApart)
{
    TAtariPalette grey;
    TAtariPalette other;
    // 256 colours of three bytes each. The count constructor is needed because the zero bytes
    // would end a plain C string at once.
    std::string act(768, '\0');
    // Byte 52, the second component of colour 17, is the only one that is not zero.
    act[3 * 17 + 1] = 'x';
    std::istringstream stream(act);
    other.LoadFromActStream(stream, "other");
    // A null palette is valid input with a fixed signature, which the last check also requires to
    // differ from that of a default-constructed palette.
    EXPECT_EQ(ComputeScreenPaletteSignature(nullptr), 0xCBF29CE484222325ull);
    EXPECT_EQ(ComputeScreenPaletteSignature(&grey), ComputeScreenPaletteSignature(&grey));
    EXPECT_NE(ComputeScreenPaletteSignature(&grey), ComputeScreenPaletteSignature(&other));
    EXPECT_NE(ComputeScreenPaletteSignature(&grey), ComputeScreenPaletteSignature(nullptr));
}

} // namespace
} // namespace orvik::screen_window_rules_tests

// The rules under the tile preview, the map list and the creation dialogs: checks, box layout,
// signatures, the reflow of the action buttons and the map commands' enabled states.
#include "workspaces/TileMapCreateOptions.h"
#include "workspaces/TilePreviewRules.h"

#include "model/CharacterGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::tile_preview_rules_tests {
namespace {

using enum TMapListMenuItem;

// Each case runs one validator with a fresh error text and compares both the verdict and the exact
// message, so an accepted entry must also leave the text empty. The limits themselves pass (a 64 x
// 64 tile, a 1024 x 1024 map), while 65, 1025 and 0 fail just outside them.
TEST(TileMapCreateChecks, FirstFailingRuleIsTold)
{
    struct TCase {
        const char* Name;
        int Width, Height;
        // Picks the validator: true goes through ValidateNewMapOptions with its limit of 1024,
        // false through ValidateNewTileOptions with its limit of 64.
        bool Map;
        bool Valid;
        const char* Error;
    } cases[] = {
        {"T", 64, 64, false, true, ""},
        {"T", 65, 1, false, false, "Szerokosc tile'a musi miescic sie w zakresie 1..64."},
        {"T", 1, 0, true, false, "Wysokosc ekranu/mapy musi miescic sie w zakresie 1..1024."},
        {"M", 1024, 1024, true, true, ""},
        {"M", 1025, 1, true, false, "Szerokosc ekranu/mapy musi miescic sie w zakresie 1..1024."},
        // The name comes before the sizes.
        {"   ", 0, 0, false, false, "Nazwa nie moze byc pusta."},
    };
    for (const TCase& c : cases) {
        std::string error;
        const bool valid = c.Map ? ValidateNewMapOptions({c.Name, c.Width, c.Height, TCharacterMapKind::cmkMap}, error)
                                 : ValidateNewTileOptions({c.Name, c.Width, c.Height}, error);
        EXPECT_EQ(valid, c.Valid) << c.Name << " " << c.Width << "x" << c.Height;
        EXPECT_EQ(error, c.Error) << c.Name << " " << c.Width << "x" << c.Height;
    }
}

// A resize reports one failure at a time, in the order width, height, anchor. The tile check and
// the general check share their wording; the general one is handed the noun and the upper limit to
// put into the message.
TEST(TileMapCreateChecks, ResizeChecksSizesThenTheAnchor)
{
    std::string error;
    EXPECT_TRUE(ValidateTileResize({64, 1, TTileResizeAnchor::traBottomRight}, error));
    EXPECT_FALSE(ValidateTileResize({2, 65, TTileResizeAnchor::traCenter}, error));
    EXPECT_EQ(error, "Wysokosc tile'a musi miescic sie w zakresie 1..64.");
    // Width, height and anchor are all wrong here, yet the width is the one reported, which fixes
    // the order of the checks.
    EXPECT_FALSE(ValidateResizeOptions(0, 0, 7, "ekranu/mapy", 1024, error));
    EXPECT_EQ(error, "Szerokosc ekranu/mapy musi miescic sie w zakresie 1..1024.");
    // Both sizes are fine now, so the anchor is reached: 3 is past the last anchor and -1, tried
    // below, is before the first.
    EXPECT_FALSE(ValidateResizeOptions(3, 3, 3, "ekranu/mapy", 1024, error));
    EXPECT_EQ(error, "Wybrano nieprawidlowa kotwice zmiany rozmiaru.");
    EXPECT_FALSE(ValidateResizeOptions(3, 3, -1, "ekranu/mapy", 1024, error));
}

TEST(TileMapCreateChecks, NumbersAndTileFromSelection)
{
    // Blanks around a number are ignored, but a trailing letter spoils the whole entry. Unreadable
    // and empty text both give 0, which lies outside the 1.. ranges, so the size checks refuse it
    // without a separate parse error.
    EXPECT_EQ(ReadDialogNumber(" 12 "), 12);
    EXPECT_EQ(ReadDialogNumber("12a"), 0);
    EXPECT_EQ(ReadDialogNumber(""), 0);
    std::string error;
    // The 2 is the number of tile sets, so index 1 is the last valid choice. The loop below then
    // tries a blank name, an index before the first set and an index one past the last; they share
    // one message.
    EXPECT_TRUE(ValidateTileFromSelection({"A", 1}, 2, error));
    for (const TTileFromSelectionOptions& bad :
         {TTileFromSelectionOptions{" ", 0}, TTileFromSelectionOptions{"A", -1}, TTileFromSelectionOptions{"A", 2}}) {
        EXPECT_FALSE(ValidateTileFromSelection(bad, 2, error));
        EXPECT_EQ(error, "Wybierz tileset i podaj nazwe tile'a.");
    }
}

class TilePreviewLayoutRules : public ::testing::Test {
protected:
    // The body runs after the members are built, so the document exists by now. The mode set here
    // gives the 4-pixel characters that the expected widths are worked out from.
    TilePreviewLayoutRules() { FDocument.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar); }
    TTileSet& Set() { return FProject.GetTileSet(0); }
    // The values follow the field order of TTilePreviewLayoutInput: set 0, zoom 2, not compact,
    // proportional pixels, the client width, then no caption measuring function and a caption line
    // height of 0. Without that function, captions have no say in the box widths.
    TTilePreviewLayoutInput Input(int AClientWidth = 600)
    {
        return {&FProject, &FDocument, 0, 2, false, true, AClientWidth, {}, 0};
    }

    TTileProject FProject;
    TCharacterDocument FDocument;
    // Must stay below FProject: members are built in the order of declaration, and this
    // initializer already calls into the project.
    TTileSet& FSet = FProject.AddTileSet("S");
};

// A box is as wide as its thumbnail plus 16, but at least 72, and neighbours stand 10 apart. Tile
// B at zoom 2 is 10 * 8 + 16 = 96 wide, from 90 to 186; at zoom 1 it needs 56 and gets 72. Heights
// grow by 16 a character row at zoom 2: 34 + 2 * 16 = 66 for tile A, or 16 + 32 = 48 when compact.
TEST_F(TilePreviewLayoutRules, BoxSizesFollowZoomCompactAndAspect)
{
    FSet.AddTile("A", 2, 2, {});
    FSet.AddTile("B", 10, 1, {});
    struct TCase {
        int Scale;
        bool Compact, Proportional;
        TRect A, B;
    } cases[] = {
        // 2 x 2 in a 4-pixel mode at x2: 8 px per character, the box at its 72 minimum.
        {2, false, true, {8, 8, 80, 74}, {90, 8, 186, 58}},
        {2, true, true, {8, 8, 80, 56}, {90, 8, 186, 40}},
        // Wide pixels double the character width when pixels are not shown proportionally.
        {2, false, false, {8, 8, 80, 74}, {90, 8, 266, 58}},
        {1, false, true, {8, 8, 80, 58}, {90, 8, 162, 50}},
    };
    for (const TCase& c : cases) {
        TTilePreviewLayoutInput input = Input();
        input.PreviewScale = c.Scale;
        input.CompactView = c.Compact;
        input.ProportionalPixels = c.Proportional;
        const TTilePreviewLayout layout = BuildTilePreviewLayout(input);
        ASSERT_EQ(layout.TileRects.size(), 2u);
        EXPECT_EQ(layout.TileRects[0], c.A) << c.Scale << c.Compact << c.Proportional;
        EXPECT_EQ(layout.TileRects[1], c.B) << c.Scale << c.Compact << c.Proportional;
        EXPECT_EQ(layout.TileRects[0].Width(), 72);
    }
    // Repeats the first case through the unchanged defaults of Input(), so the other tests can
    // count on 66-high boxes for 2 x 2 tiles.
    EXPECT_EQ(BuildTilePreviewLayout(Input()).TileRects[0].Height(), 66);
}

// The caption can widen a box past its minimum. "Tile 1  #1  2x2" has 15 letters, so at 7 pixels
// each the box is 8 + 105 + 4 = 117 wide, while at 2 pixels each it would need 42 and stays at 72.
TEST_F(TilePreviewLayoutRules, ABoxHoldsItsWholeCaptionInTheFontInUse)
{
    FSet.AddTile("Tile 1", 2, 2, {});
    // Taken from the real caption text, so the expected widths follow if the caption's format
    // changes.
    const int letters = static_cast<int>(TilePreviewBoxCaption(FSet.GetTile(0)).size());
    struct TCase {
        int LetterWidth, LineHeight;
        bool Compact;
        int Width, Height;
    } cases[] = {
        // The caption starts 8 in and keeps 4 from the right edge.
        {7, 16, false, 8 + 7 * letters + 4, 66},
        // A short caption leaves the box at its minimum.
        {2, 16, false, 72, 66},
        // A taller font moves the thumbnail down under the caption's line.
        {7, 24, false, 8 + 7 * letters + 4, 69},
        // A compact box has no caption.
        {7, 24, true, 72, 48},
    };
    for (const TCase& c : cases) {
        // Packs the case into one number for the failure message: 7, 24 and compact give 700 + 24
        // + 1000 = 1724.
        SCOPED_TRACE(c.LetterWidth * 100 + c.LineHeight + (c.Compact ? 1000 : 0));
        TTilePreviewLayoutInput input = Input();
        input.CompactView = c.Compact;
        input.CaptionWidth = [&c](const std::string& ACaption) { return c.LetterWidth * static_cast<int>(ACaption.size()); };
        input.CaptionLineHeight = c.LineHeight;
        const TTilePreviewLayout layout = BuildTilePreviewLayout(input);
        ASSERT_EQ(layout.TileRects.size(), 1u);
        EXPECT_EQ(layout.TileRects[0].Width(), c.Width);
        EXPECT_EQ(layout.TileRects[0].Height(), c.Height);
    }
    // A longer name lays the boxes out again.
    TTilePreviewLayoutInput input = Input();
    // With a measuring function set, names count in the signature, because a longer caption can
    // widen its box. The signature test below has no such function, and there a rename changes
    // nothing.
    input.CaptionWidth = [](const std::string& ACaption) { return 7 * static_cast<int>(ACaption.size()); };
    const std::uint64_t before = ComputeTilePreviewLayoutSignature(input);
    FSet.GetTile(0).SetName("Tile 1 with a longer name");
    EXPECT_NE(ComputeTilePreviewLayoutSignature(input), before);
}

// A box that would pass the right edge starts a new row, unless it is the first of its row: then
// it stays and sticks out, since no row would hold it better. The 336-wide box therefore runs to
// 344 while the paint width stays 88. Rows are 66 + 10 = 76 apart, giving tops of 8, 84, 160 and
// 236; the last bottom, 286, plus a margin of 8 gives the paint height of 294.
TEST_F(TilePreviewLayoutRules, RowsWrapButTheFirstBoxOfARowStays)
{
    for (int i = 0; i < 3; ++i) FSet.AddTile("T", 2, 2, {});
    FSet.AddTile("Wide", 40, 1, {}); // 336 wide: more than the narrow row holds
    // A client of 50 lays out like one of 108: 88 available, one 72 box per row.
    for (int width : {50, 108}) {
        const TTilePreviewLayout layout = BuildTilePreviewLayout(Input(width));
        ASSERT_EQ(layout.TileRects.size(), 4u);
        EXPECT_EQ(layout.TileRects[1], (TRect{8, 84, 80, 150}));
        EXPECT_EQ(layout.TileRects[3], (TRect{8, 236, 344, 286}));
        EXPECT_EQ(layout.PaintWidth, 88);
        EXPECT_EQ(layout.PaintHeight, 294);
    }
    // Wide enough for three in a row.
    const TTilePreviewLayout wide = BuildTilePreviewLayout(Input(270));
    EXPECT_EQ(wide.TileRects[2], (TRect{172, 8, 244, 74}));
    EXPECT_EQ(wide.TileRects[3].Top, 84);
}

// An existing but empty set still gets its margin of 8 as height. Without a document or a valid
// set there is nothing to lay out, and the size falls back to the client width less 4 and a height
// of 1. A client of 2 shows that the width never drops below 1.
TEST_F(TilePreviewLayoutRules, EmptySetsAndMissingInputs)
{
    const TTilePreviewLayout empty = BuildTilePreviewLayout(Input());
    EXPECT_TRUE(empty.TileRects.empty());
    EXPECT_EQ(empty.PaintHeight, 8);
    TTilePreviewLayoutInput noDocument = Input(300);
    noDocument.Document = nullptr;
    const TTilePreviewLayout none = BuildTilePreviewLayout(noDocument);
    EXPECT_EQ(none.PaintWidth, 296);
    EXPECT_EQ(none.PaintHeight, 1);
    TTilePreviewLayoutInput noSet = Input(2);
    noSet.TileSetIndex = -1;
    EXPECT_EQ(BuildTilePreviewLayout(noSet).PaintWidth, 1);
}

// The signature tells whether boxes laid out earlier still fit, so it has to change with whatever
// moves a box. The reference to the first tile is used after a second tile is added, so growing a
// set must leave its tiles in place.
TEST_F(TilePreviewLayoutRules, SignatureMovesWithTheLayoutOnly)
{
    TMapTileDefinition& tile = FSet.AddTile("A", 2, 2, {});
    FSet.AddTile("B", 2, 2, {});
    const std::uint64_t base = ComputeTilePreviewLayoutSignature(Input());
    tile.SetName("Renamed");
    tile.SetCell(0, 0, TCharacterCellRef::Create(0, 5, true));
    EXPECT_EQ(ComputeTilePreviewLayoutSignature(Input()), base) << "a rename or new cells move no box";

    std::vector<std::uint64_t> seen{base};
    // Compares with every signature seen so far, not just the last one, so two different changes
    // may not end in the same value either.
    auto expectNew = [&](const TTilePreviewLayoutInput& AInput, const char* AWhat) {
        const std::uint64_t s = ComputeTilePreviewLayoutSignature(AInput);
        for (std::uint64_t old : seen) EXPECT_NE(s, old) << AWhat;
        seen.push_back(s);
    };
    TTilePreviewLayoutInput input = Input();
    input.PreviewScale = 3;
    expectNew(input, "zoom");
    input = Input();
    input.CompactView = true;
    expectNew(input, "compact");
    input = Input();
    input.ProportionalPixels = false;
    expectNew(input, "aspect");
    expectNew(Input(601), "client width");
    FDocument.SetGraphicsMode(TAtariGraphicsMode::agmHiresChar);
    expectNew(Input(), "mode");
    tile.Resize(3, 2, TTileResizeAnchor::traTopLeft, {});
    expectNew(Input(), "tile size");
    FSet.MoveTile(0, 1);
    expectNew(Input(), "tile order");
    // Two sets with the same tiles still differ by their ids.
    TTileSet& other = FProject.AddTileSet("S2");
    other.AddTile("B", 2, 2, {});
    other.AddTile("A", 3, 2, {});
    // The other set was filled in the order the first has after its resize and move: 2 x 2, then 3
    // x 2. The sizes are equal, so the difference must come from the set itself.
    input = Input();
    input.TileSetIndex = 1;
    expectNew(input, "another set");
}

TEST(TilePreviewSelection, ClampedToTheProject)
{
    TTileProject project;
    EXPECT_EQ(NormalizeTilePreviewSelection(&project, {0, 0}), (TTilePreviewSelection{-1, -1}));
    EXPECT_EQ(NormalizeTilePreviewSelection(nullptr, {0, 0}), (TTilePreviewSelection{-1, -1}));
    project.AddTileSet("Empty");
    TTileSet& set = project.AddTileSet("Two");
    set.AddTile("A", 1, 1, {});
    set.AddTile("B", 1, 1, {});
    // An index past the end is pulled back to the last entry and a negative one to the first. Set
    // 0 has no tiles, so its tile index becomes -1 whatever was asked for.
    EXPECT_EQ(NormalizeTilePreviewSelection(&project, {0, 3}), (TTilePreviewSelection{0, -1}));
    EXPECT_EQ(NormalizeTilePreviewSelection(&project, {5, 9}), (TTilePreviewSelection{1, 1}));
    EXPECT_EQ(NormalizeTilePreviewSelection(&project, {-4, -4}), (TTilePreviewSelection{0, -1}));
    EXPECT_EQ(TilePreviewTileIndexAt({{0, 0, 10, 10}, {10, 0, 20, 10}}, 10, 0), 1) << "right edge is exclusive";
    // The bottom edge is exclusive as well, so a point at y 10 misses a box that ends at 10.
    EXPECT_EQ(TilePreviewTileIndexAt({{0, 0, 10, 10}}, 5, 10), -1);
}

// The buttons keep their stored column while it fits the panel's height; otherwise they flow down,
// then right, on a 44 grid of 40-pixel buttons. At height 150 three fit, as a fourth would end at
// 136 + 40 = 176. Two columns need 4 + 2 * 44 = 92.
TEST(TilePreviewActions, ReflowByPanelHeight)
{
    std::vector<TPoint> column;
    for (const TTilePreviewActionInfo& info : TilePreviewActions()) column.push_back({4, info.DefaultTop});
    const TActionButtonReflow tall = ReflowTilePreviewActions(300, column);
    EXPECT_EQ(tall.Columns, 1);
    EXPECT_EQ(tall.PanelWidth, 48);
    EXPECT_EQ(tall.Buttons[5], (TRect{4, 226, 44, 266}));

    const TActionButtonReflow half = ReflowTilePreviewActions(150, column);
    EXPECT_EQ(half.Columns, 2);
    EXPECT_EQ(half.PanelWidth, 92);
    const std::vector<TPoint> expected{{4, 4}, {4, 48}, {4, 92}, {48, 4}, {48, 48}, {48, 92}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(half.Buttons[i].Left, expected[i].X) << i;
        EXPECT_EQ(half.Buttons[i].Top, expected[i].Y) << i;
        EXPECT_EQ(half.Buttons[i].Width(), 40);
    }
    // Two rows end at 48 + 40 = 88, so 87 already forces a single row of six, and lower heights,
    // even 0, keep one button per column. The panel is then 4 + 6 * 44 = 268 wide. The check after
    // the loop shows that exactly 88 still holds two rows.
    for (int height : {87, 10, 0}) {
        const TActionButtonReflow row = ReflowTilePreviewActions(height, column);
        EXPECT_EQ(row.Columns, 6) << height;
        EXPECT_EQ(row.PanelWidth, 268) << height;
        EXPECT_EQ(row.Buttons[5].Left, 224) << height;
    }
    EXPECT_EQ(ReflowTilePreviewActions(88, column).Columns, 3);
}

TEST(TilePreviewActions, StoredPlacesAndDrags)
{
    EXPECT_EQ(ClampStoredActionPosition(4, 94, 94, 48, 300), (TPoint{4, 94}));
    EXPECT_EQ(ClampStoredActionPosition(-1, -1, 50, 48, 300), (TPoint{4, 50}));
    // Both coordinates are one too far for a 40-pixel button: 9 + 40 passes 48 and 261 + 40 passes
    // 300, so the default place is used. One pixel less, below, is kept as stored.
    EXPECT_EQ(ClampStoredActionPosition(9, 261, 50, 48, 300), (TPoint{4, 50}));
    EXPECT_EQ(ClampStoredActionPosition(8, 260, 50, 48, 300), (TPoint{8, 260}));
    // Mouse at x 13 inside a button at 0 grabbed at 0: 12. Negative: 0. Past the parent: its edge.
    EXPECT_EQ(SnapDraggedActionCoordinate(13, 0, 0, 48, 40), 8);
    // The mouse is counted from the button, so the new place is button plus mouse less grab point:
    // 4 + 13 - 5 = 12. The result is held between 0 and parent less button, here 100 - 40 = 60. A
    // parent smaller than the button gives 0, not a negative place.
    EXPECT_EQ(SnapDraggedActionCoordinate(13, 4, 5, 100, 40), 12);
    EXPECT_EQ(SnapDraggedActionCoordinate(-30, 4, 5, 100, 40), 0);
    EXPECT_EQ(SnapDraggedActionCoordinate(300, 4, 5, 100, 40), 60);
    EXPECT_EQ(SnapDraggedActionCoordinate(3, 0, 5, 30, 40), 0);
}

// A positive wheel delta scrolls up, so the sign flips. One notch is 120 and moves 80 in a view of
// 400, so -360 gives 3 * 80 = 240; the view of 100 still moves 48.
TEST(TilePreviewWheel, StepsAndLines)
{
    EXPECT_EQ(TilePreviewWheelScroll(60, 400, 1000), -80) << "less than a notch still scrolls a line";
    EXPECT_EQ(TilePreviewWheelScroll(-360, 400, 1000), 240);
    EXPECT_EQ(TilePreviewWheelScroll(-120, 100, 1000), 48);
    EXPECT_EQ(TilePreviewWheelScroll(-120, 400, 400), 0) << "all of it shows";
    EXPECT_EQ(TilePreviewWheelScroll(0, 100, 1000), 0);
}

TEST(TilePreviewTexts, StatusAndCaption)
{
    TTileSet set(7, "Las");
    const TMapTileDefinition& tile = set.AddTile("Drzewo", 3, 2, {});
    EXPECT_EQ(TilePreviewStatusText(&set, &tile), "Tileset: Las | Tile: Drzewo | Id: 1 | Rozmiar: 3x2 znakow");
    EXPECT_EQ(TilePreviewStatusText(&set, nullptr), "Brak tilesa");
    EXPECT_EQ(TilePreviewBoxCaption(tile), "Drzewo  #1  3x2");
}

// The enabled commands depend on the selected map, on its kind and on whether a split handler
// exists. With no map selected, or no project, creating and loading remain.
TEST(MapListRules, EnabledItemsFollowTheSelection)
{
    TTileProject project;
    // Turns the flags into a list in the order of the enum values, so the expected lists must be
    // written in that order too. The separator is left out, whatever its flag.
    auto enabled = [](const TMapListMenuState& AState) {
        std::vector<TMapListMenuItem> items;
        for (int i = 0; i < MapListMenuItemCount; ++i)
            if (AState[static_cast<std::size_t>(i)] && i != static_cast<int>(mlmSeparator))
                items.push_back(static_cast<TMapListMenuItem>(i));
        return items;
    };
    using TItems = std::vector<TMapListMenuItem>;
    EXPECT_EQ(enabled(MapListMenuState(&project, -1, true)), (TItems{mlmNew, mlmLoad}));
    EXPECT_EQ(enabled(MapListMenuState(nullptr, 0, true)), (TItems{mlmNew, mlmLoad}));
    TCharacterMap& map = project.AddMap("E", TCharacterMapKind::cmkAtariScreen, 40, 24);
    const TItems all{mlmNew, mlmDuplicate, mlmRename, mlmResize, mlmToggleKind, mlmDelete, mlmLoad, mlmSave};
    EXPECT_EQ(enabled(MapListMenuState(&project, 0, true)), all) << "a screen cannot be split";
    map.SetKind(TCharacterMapKind::cmkMap);
    TItems withSplit = all;
    // Position 6 lies between delete and load, where the convert command falls in the enum order.
    withSplit.insert(withSplit.begin() + 6, mlmConvert);
    EXPECT_EQ(enabled(MapListMenuState(&project, 0, true)), withSplit);
    EXPECT_EQ(enabled(MapListMenuState(&project, 0, false)), all) << "no split without its handler";
    // One map exists, so an index on either side of the range ends on 0.
    EXPECT_EQ(ClampMapListSelection(&project, 5), 0);
    EXPECT_EQ(ClampMapListSelection(&project, -5), 0);
}

TEST(MapListRules, Texts)
{
    TCharacterMap map(4, "Las", TCharacterMapKind::cmkAtariScreen, 40, 24, {});
    EXPECT_EQ(MapListStatusText(&map), "Ekran Atari: Las | Id: 4 | Rozmiar: 40x24 znakow");
    // The list uses a shorter word for the kind than the status line does.
    EXPECT_EQ(MapListKindText(map.Kind()), "Ekran");
    map.SetKind(TCharacterMapKind::cmkMap);
    EXPECT_EQ(MapListStatusText(&map), "Mapa: Las | Id: 4 | Rozmiar: 40x24 znakow");
    EXPECT_EQ(MapListStatusText(nullptr), "Brak ekranu lub mapy");
}

} // namespace
} // namespace orvik::tile_preview_rules_tests

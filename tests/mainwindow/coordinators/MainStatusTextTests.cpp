/*
 * Checks the texts of the main window's caption, status line and workspace header, and how they
 * are cut to a given width. The status tests for each workspace follow one path: a builder gathers
 * state from documents, controllers and options into a presentation, a formatter turns that into
 * ranked parts, and JoinStatusLine makes one string of them to compare. The fitting tests pass in
 * their own measuring functions and the header tests paint on a recording surface, so the expected
 * widths rest on plain arithmetic and not on a font. Apart from one case that installs a text
 * lookup and removes it again, the expected strings are the default texts.
 */
#include "mainwindow/coordinators/MainStatusText.h"

#include "canvas/Canvas.h"
#include "model/CharacterGraphics.h"
#include "model/EditorCommands.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace orvik::main_status_text_tests {
namespace {

using enum TMainWorkspaceStatusKind;
using enum TMainWorkspaceHeaderKind;
using enum TEditorWorkspaceState;

// Only the last component of the path follows the program's title. A path ending in a slash has no
// such component, so it is shown whole, and an empty name leaves the title without a dash.
TEST(MainStatusText, Caption)
{
    struct Case { const char* FileName; const char* Caption; };
    const Case cases[] = {
        {"", "Orvik 0.51"},
        {"/dane/Zamek.orv", "Orvik 0.51 - Zamek.orv"},
        {"/dane/", "Orvik 0.51 - /dane/"},
    };
    for (const Case& c : cases) EXPECT_EQ(MainWindowCaption(c.FileName), c.Caption) << c.FileName;
}

// The separator goes in only between two texts that are not empty. For "A", "", "B", "" the line
// stays "A" after the second part, becomes "A | B" with the third, and the last part adds no
// trailing separator.
TEST(MainStatusText, PartsAreJoinedWithoutEmptyOnes)
{
    struct Case { std::vector<std::string> Parts; const char* Line; };
    const Case cases[] = {
        {{"", "", "A"}, "A"},
        {{"A", "", "B", ""}, "A | B"},
        {{"", ""}, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& part : c.Parts) AppendStatusPart(line, part);
        EXPECT_EQ(line, c.Line);
    }
    // The label of a character's high bit depends on the graphics mode. The builders below receive
    // it as a plain argument or option, which is why "bit7" and "inv" both turn up in the expected
    // lines.
    EXPECT_EQ(CharacterAttributeLabel(TAtariGraphicsMode::agmHiresChar), "inv");
    EXPECT_EQ(CharacterAttributeLabel(TAtariGraphicsMode::agmFiveColorChar), "bit7");
}

// A line too long for the bar gives up the parts read least first, from its end within a rank;
// a part comes back only after every part ranked above it, and the kept parts never go.
TEST(MainStatusText, ALineTooLongGivesUpThePartsReadLeast)
{
    using enum TStatusPartRank;
    // The order here is the order on screen, while the rank alone decides what is dropped. Size
    // and tool share a rank, so the tool, standing later, goes first. The undo part contains a
    // separator of its own but counts as one part.
    const TStatusLineParts line = {{"Rozmiar: 160x192 px", sprEssential}, {"Narzedzie: Punkt", sprEssential},
                                   {"Kursor: 57,30", sprKept},            {"Znaki: 1 zest.", sprSummary},
                                   {"Komorka: 14,3", sprKept},            {"Undo: 0 | Redo: 0", sprKept},
                                   {"Paleta: PAL", sprSeldom}};
    // One unit a character, the ellipsis too.
    const auto characters = [](std::string_view AText) {
        // Counts the bytes that do not continue a UTF-8 character. The ellipsis takes three bytes
        // and so counts as one, as the expected widths need.
        return static_cast<std::int32_t>(
            std::count_if(AText.begin(), AText.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    struct Case { std::int32_t Width; const char* Shown; };
    // The whole line is 103 characters and six separators of three, 121 in all. A dropped part
    // leaves a one-character ellipsis: without the palette the line is 111, without the summary
    // 98, without the tool 83. At 93 the palette would fit exactly (83 + 10) and still stays out.
    // At 82 the size goes too, and its ellipsis merges with the tool's neighbouring one, giving
    // 61. Width 40 gives the same text, since only kept parts are left.
    const Case cases[] = {
        {121, "Rozmiar: 160x192 px | Narzedzie: Punkt | Kursor: 57,30 | Znaki: 1 zest. | Komorka: 14,3 | Undo: 0 | Redo: 0 | Paleta: PAL"},
        {120, "Rozmiar: 160x192 px | Narzedzie: Punkt | Kursor: 57,30 | Znaki: 1 zest. | Komorka: 14,3 | Undo: 0 | Redo: 0 | \u2026"},
        {110, "Rozmiar: 160x192 px | Narzedzie: Punkt | Kursor: 57,30 | \u2026 | Komorka: 14,3 | Undo: 0 | Redo: 0 | \u2026"},
        {97, "Rozmiar: 160x192 px | \u2026 | Kursor: 57,30 | \u2026 | Komorka: 14,3 | Undo: 0 | Redo: 0 | \u2026"},
        // Room for the palette in place of its ellipsis, but not while the tool is out.
        {93, "Rozmiar: 160x192 px | \u2026 | Kursor: 57,30 | \u2026 | Komorka: 14,3 | Undo: 0 | Redo: 0 | \u2026"},
        {82, "\u2026 | Kursor: 57,30 | \u2026 | Komorka: 14,3 | Undo: 0 | Redo: 0 | \u2026"},
        {40, "\u2026 | Kursor: 57,30 | \u2026 | Komorka: 14,3 | Undo: 0 | Redo: 0 | \u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        // Each text is measured once, whatever was tried: the line is as wide as its pieces.
        std::map<std::string, int> asked;
        // The count is kept by text, so the separator and the ellipsis, which occur several times
        // in a line, must also be measured just once and their widths reused.
        const TFittedStatusLine fitted = FitStatusLine(line, c.Width, [&](std::string_view AText) {
            ++asked[std::string(AText)];
            return characters(AText);
        });
        EXPECT_EQ(fitted.Text, c.Shown);
        EXPECT_EQ(fitted.Width, characters(c.Shown));
        for (const auto& [text, times] : asked) EXPECT_EQ(times, 1) << text;
    }
    // An empty line stays empty even at width 0; no ellipsis appears when there was nothing to
    // drop.
    EXPECT_EQ(FitStatusLine({}, 0, characters).Text, "");
    // Kept parts alone too long: the caller learns it from the width.
    EXPECT_EQ(FitStatusLine({{"Kursor: 57,30", sprKept}}, 5, characters).Width, 13);
}

TEST(MainStatusText, CursorScopeAndDliPathParts)
{
    struct CursorCase { TPoint Cursor; bool Valid; bool Grid; int TileWidth; int TileHeight; const char* Text; };
    // The tile part gives the tile's column and row, then the offset inside it: 17,9 with 8 x 8
    // tiles is tile 2,1 and offset 1,1. It needs a visible grid and tile sizes above zero, as the
    // position is divided by them. An invalid cursor hides the position whatever the other fields
    // hold.
    const CursorCase cursors[] = {
        {{17, 9}, true, true, 8, 8, "Kursor: 17,9 | Kafelek: 2,1 + 1,1"},
        {{17, 9}, true, true, 0, 8, "Kursor: 17,9"},
        {{17, 9}, true, false, 8, 8, "Kursor: 17,9"},
        {{17, 9}, false, true, 8, 8, "Kursor: -"},
    };
    for (const CursorCase& c : cursors)
        EXPECT_EQ(FormatCursorStatus(c.Cursor, c.Valid, c.Grid, c.TileWidth, c.TileHeight), c.Text);

    // Without a selection the rectangle is ignored, whatever it holds. With one, the right and
    // bottom edges lie outside it, so {2, 3, 12, 8} measures 12 - 2 by 8 - 3.
    EXPECT_EQ(FormatScopeStatus(false, {1, 2, 3, 4}), "caly obraz");
    EXPECT_EQ(FormatScopeStatus(true, {2, 3, 12, 8}), "10x5");

    struct PathCase { TMainDliPathStatusPresentation Path; const char* Text; };
    // The point index counts from 0 and is shown from 1, so index 0 of 5 reads "1/5". The value
    // appears in two-digit hexadecimal and in decimal. The first flag hides the whole text; the
    // third field hides just the point, line and value.
    const PathCase paths[] = {
        {{false, "HPOSP0", true, 0, 5, 30, 10}, ""},
        {{true, "HPOSP0", false, 0, 5, 30, 10}, "Sciezka P/M: HPOSP0"},
        {{true, "HPOSP0", true, 0, 5, 30, 10}, "Sciezka P/M: HPOSP0 | Punkt: 1/5 | Linia: 30 | Wartosc: $0A (10)"},
    };
    for (const PathCase& c : paths) EXPECT_EQ(FormatDliPathStatus(c.Path), c.Text);
}

TEST(MainStatusText, GraphicsLine)
{
    TMainGraphicsStatusOptions options;
    options.ShowSize = true;
    options.ImageWidth = 160;
    options.ImageHeight = 96;
    options.ShowTool = true;
    options.ToolName = "Olowek";
    options.ShowScope = true;
    options.ShowCursor = true;
    // The character parts arrive already formatted and ranked, and are placed after the cursor as
    // they are.
    options.CharacterStatus = {{"Znaki: x", TStatusPartRank::sprSummary}};
    options.ShowUndo = true;
    options.UndoCount = 2;
    options.RedoCount = 1;
    options.ShowPalette = true;
    options.PaletteName = "laoo";

    TClipboardBlock block;
    block.Width = 12;
    block.Height = 7;
    // One byte for each pixel of the 2 x 2 rectangle. Three of them are set, hence "punktow: 3"
    // beside the size 2x2.
    std::vector<std::uint8_t> bits{1, 0, 1, 1};
    TMainGraphicsCanvasStatus scalpel;
    scalpel.HasSelection = true;
    scalpel.SelectionRect = {4, 4, 6, 6};
    scalpel.Selection = TSelectionRegion::Mask({4, 4, 6, 6}, bits);
    scalpel.Cursor = {3, 2};
    scalpel.CursorValid = true;
    // The copy keeps the scalpel selection and the cursor, so the paste case also shows that the
    // paste text takes the place of the tool and the scope even while a selection exists.
    TMainGraphicsCanvasStatus paste = scalpel;
    paste.PastePreview = true;
    paste.PastePosition = {20, 30};
    TMainGraphicsCanvasStatus rectangle;
    rectangle.HasSelection = true;
    rectangle.SelectionRect = {0, 0, 10, 5};
    rectangle.Selection = TSelectionRegion::Rectangle({0, 0, 10, 5});
    // Everything but the undo counts stays switched off, so this line has to start with the undo
    // part and no separator before it.
    TMainGraphicsStatusOptions undoOnly;
    undoOnly.ShowUndo = true;
    undoOnly.UndoCount = 3;

    struct Case { const char* What; const TMainGraphicsCanvasStatus* Canvas; const TMainGraphicsStatusOptions* Options; const char* Line; };
    // The clipboard block is passed in each case, but its size 12x7 may show only in the paste
    // line. There "Rozmiar" means the block and not the image, and the undo and palette parts are
    // left out though their options are on. Without a canvas the line still appears, with the
    // whole image as scope and no cursor position.
    const Case cases[] = {
        {"no canvas", nullptr, &options,
         "Rozmiar: 160x96 px | Narzedzie: Olowek | Zakres: caly obraz | Kursor: - | Znaki: x | Undo: 2 | Redo: 1 | "
         "Paleta: laoo"},
        {"rectangle", &rectangle, &options,
         "Rozmiar: 160x96 px | Narzedzie: Olowek | Zakres: 10x5 | Kursor: - | Znaki: x | Undo: 2 | Redo: 1 | Paleta: laoo"},
        {"scalpel", &scalpel, &options,
         "Rozmiar: 160x96 px | Narzedzie: Olowek | Zakres: Skalpel: 2x2, punktow: 3 | Kursor: 3,2 | Znaki: x | "
         "Undo: 2 | Redo: 1 | Paleta: laoo"},
        {"paste", &paste, &options,
         "Wklejanie: przesun myszka, lewy klik zatwierdza, Alt pomija wybrany kolor, prawy klik/Esc anuluje | "
         "Pozycja: 20,30 | Kursor: 3,2 | Znaki: x | Rozmiar: 12x7"},
        {"leading parts empty", &rectangle, &undoOnly, "Undo: 3 | Redo: 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinStatusLine(FormatGraphicsStatus(BuildGraphicsStatusPresentation(c.Canvas, &block, *c.Options))), c.Line) << c.What;
}

// The path editor takes every pointer move: its point's line and value are what follows the
// pointer then, while the cursor, the tile and the cell read at it stay behind and give way as
// details. The position and the tile under it give way apart; a path text that a translation
// writes in one piece stays whole.
TEST(MainStatusText, ThePartsThatFollowThePointerAreKept)
{
    using enum TStatusPartRank;
    TMainGraphicsStatusOptions options;
    options.ShowSize = true;
    options.ImageWidth = 160;
    options.ImageHeight = 96;
    options.ShowTool = true;
    options.ToolName = "Punkt";
    options.ShowCursor = true;
    options.TileGridVisible = true;
    options.TileWidth = 8;
    options.TileHeight = 8;
    // The cell comes in as a kept part. The expected lists below want it lowered to a detail as
    // soon as a path is shown, so the formatter must change the rank it was given.
    options.CharacterStatus = {{"Komorka: 4,1 + 1,1", sprKept}, {"Set: 0 chr:3 bit7:0", sprDetail}};
    options.ShowUndo = true;
    TMainGraphicsCanvasStatus canvas;
    canvas.Cursor = {17, 9};
    canvas.CursorValid = true;
    const TMainDliPathStatusPresentation point{true, "HPOSP0", true, 0, 5, 30, 10};

    const TStatusLineParts sizeAndTool = {{"Rozmiar: 160x96 px", sprEssential}, {"Narzedzie: Punkt", sprEssential}};
    // Joins groups of parts into one expected list, so that the parts shared by the cases are
    // written once.
    const auto line = [&](std::initializer_list<TStatusLineParts> AGroups) {
        TStatusLineParts parts;
        for (const TStatusLineParts& group : AGroups) parts.insert(parts.end(), group.begin(), group.end());
        return parts;
    };
    // The rank passed in applies to the cursor position and the cell alone. The tile under the
    // cursor and the character in the cell are details in every case, and the undo part is always
    // kept.
    const auto atPointer = [](TStatusPartRank AFollows) {
        return TStatusLineParts{{"Kursor: 17,9", AFollows}, {"Kafelek: 2,1 + 1,1", sprDetail},
                                {"Komorka: 4,1 + 1,1", AFollows}, {"Set: 0 chr:3 bit7:0", sprDetail},
                                {"Undo: 0 | Redo: 0", sprKept}};
    };
    struct TCase {
        const char* Name;
        TMainDliPathStatusPresentation Path;
        TAppTextLookup Texts;
        TStatusLineParts Expected;
    };
    // Showing a path is enough to lower the cursor and the cell, even with no point chosen. With a
    // point, the default text is split at its separators, and just the line and the value become
    // kept parts.
    const TCase cases[] = {
        {"no path", {}, {}, line({sizeAndTool, atPointer(sprKept)})},
        {"a path without a point", {true, "HPOSP0"}, {},
         line({{{"Sciezka P/M: HPOSP0", sprDetail}}, sizeAndTool, atPointer(sprDetail)})},
        {"a point",
         point,
         {},
         line({{{"Sciezka P/M: HPOSP0", sprDetail},
                {"Punkt: 1/5", sprDetail},
                {"Linia: 30", sprKept},
                {"Wartosc: $0A (10)", sprKept}},
               sizeAndTool,
               atPointer(sprDetail)})},
        {"a point in one piece",
         point,
         [](std::string_view AKey, std::string_view ADefault) {
             // This text has no separators to split at, so it stays one part and ranks as a
             // detail. It also drops the hexadecimal form: the same arguments, 30, 10 and 10, are
             // all printed as decimals.
             return AKey == "status.main.pmg_path_point" ? std::string("P/M %s: %d/%d, %d = %d (%d)")
                                                          : std::string(ADefault);
         },
         line({{{"P/M HPOSP0: 1/5, 30 = 10 (10)", sprDetail}}, sizeAndTool, atPointer(sprDetail)})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The lookup outlives this statement and is read while the line is built and formatted, so
        // it has to be set before both calls.
        SetAppTextLookup(c.Texts);
        options.DliPath = c.Path;
        const TStatusLineParts parts = FormatGraphicsStatus(BuildGraphicsStatusPresentation(&canvas, nullptr, options));
        // Reset before the assertion below, because a failed ASSERT leaves the test at once and
        // would let this lookup change the texts seen by later tests.
        SetAppTextLookup({});
        // The sizes must agree before the loop indexes both lists; the joined line in the message
        // shows which part is extra or absent.
        ASSERT_EQ(parts.size(), c.Expected.size()) << JoinStatusLine(parts);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].Text, c.Expected[i].Text);
            EXPECT_EQ(parts[i].Rank, c.Expected[i].Rank) << parts[i].Text;
        }
    }
}

// Four cells by two rows of 4 x 8 pixels; row 0 uses set 0, row 1 names set 5, which is missing.
class CharacterStatusFixture : public testing::Test {
protected:
    // The options switch on every part, with the cursor valid, so a test has only to turn off what
    // it does not want. The drawing character 9 differs from character 3 in the cell, which keeps
    // the two apart in the expected line.
    void SetUp() override
    {
        TCharacterSet& set = Document.AddCharacterSet();
        set.SetTile(3, TCharacterTile{{0x00, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00}});
        set.SetUsedCount(10);
        Document.Screen().Resize(4, 2);
        // The high bit of a cell is the attribute and the lower seven are the character: 0x83 is
        // character 3 with the bit set. The cell below in row 1 has the bit set too, which makes
        // the "bit7: 2" of the usage part.
        Document.Screen().SetCell(1, 0, 0x83);
        Document.Screen().SetCell(2, 1, 0x81);
        Document.Screen().SetLineCharacterSet(1, 5);
        Options.AttributeLabel = "bit7";
        Options.ShowUsage = true;
        Options.ShowStamp = true;
        Options.SelectedSetIndex = 0;
        Options.SelectedCharacterIndex = 9;
        Options.CursorValid = true;
        Options.ShowCell = true;
        Options.ShowCharacterSet = true;
        Options.ShowBytes = true;
    }
    // Stores the cursor in the shared options before building, so a test may change other options
    // between calls and they stay in force for the calls that follow.
    std::string Status(TPoint ACursor, TAtariGraphicsMode AMode = TAtariGraphicsMode::agmFiveColorChar)
    {
        Options.Cursor = ACursor;
        return JoinStatusLine(FormatCharacterStatus(BuildCharacterStatusPresentation(&Document, AMode, Options)));
    }

    TCharacterDocument Document;
    TMainCharacterStatusOptions Options;
};

TEST_F(CharacterStatusFixture, ShowsWhatLiesUnderTheCursor)
{
    const std::string usageAndStamp = "Znaki: 1 zest., 10 uzyt., bit7: 2 | Znak rysowania: set:0 chr:9 bit7:0";
    // With cells of 4 x 8 pixels, 6,3 falls in column 6 / 4 = 1 with 2 left over, and in row 0
    // with 3 left over. The bytes are those of character 3 as set in SetUp.
    EXPECT_EQ(Status({6, 3}), usageAndStamp + " | Komorka: 1,0 + 2,3 | Set: 0 chr:3 bit7:1 | Bajty: 00 3C 66 66 7E 66 66 00");
    // A row naming a set the document lacks shows the cell only.
    EXPECT_EQ(Status({8, 9}), usageAndStamp + " | Komorka: 2,1 + 0,1");
    // The screen is 4 * 4 = 16 pixels wide and 2 * 8 = 16 high, so 16 is the first position
    // outside on either axis. The negative one must be rejected before dividing, as -1 / 4 is 0 in
    // C++ and would name the first column.
    for (TPoint outside : {TPoint{16, 0}, TPoint{0, 16}, TPoint{-1, 0}}) EXPECT_EQ(Status(outside), usageAndStamp);
    // A mode that is not a character mode gives no parts at all, although the document and the
    // options are still filled in.
    EXPECT_EQ(Status({6, 3}, TAtariGraphicsMode::agmFourColorWide), "");

    // With the stamp tool chosen, the stamp's text replaces the drawing character. An invalid
    // cursor removes the cell, set and byte parts together, though their options stay on and the
    // position lies inside the screen.
    Options.StampToolSelected = true;
    Options.StampText = "Tile 2";
    Options.ShowUsage = false;
    Options.CursorValid = false;
    EXPECT_EQ(Status({6, 3}), "Stempel: Tile 2");
}

TEST(MainStatusText, EmptyWorkspaces)
{
    const std::pair<TMainWorkspaceStatusKind, const char*> cases[] = {
        {mwskTile, "Brak tilesa"}, {mwskMap, "Brak ekranu lub mapy"}, {mwskWorldMap, "Brak mapy swiata"}};
    for (const auto& [kind, text] : cases) {
        TMainWorkspaceStatusPresentation status;
        status.Kind = kind;
        // A name alone does not make the workspace count as filled; the text for an empty one
        // still appears.
        status.Name = "x";
        EXPECT_EQ(JoinStatusLine(FormatWorkspaceStatus(status)), text);
    }
    EXPECT_EQ(JoinStatusLine(FormatWorkspaceStatus(BuildTileStatusPresentation(nullptr, nullptr, nullptr, nullptr, "bit7", 0, 0))),
              "Brak tilesa");
}

TEST(MainStatusText, TileLine)
{
    TMapTileDefinition tile(1, "Drzwi", 3, 2, TCharacterCellRef::Background());
    TTileWorkspaceController controller;
    controller.SetCursor({2, 1}, true);
    controller.SetSelection({0, 0, 2, 2});
    // The controller supplies the cursor and the selection, the stamp supplies the character to be
    // placed. They are separate objects, so the line can show both at once.
    TStampWorkspaceController stamp;
    stamp.SetSelectedCharacterSetIndex(1);
    stamp.SetSelectedCharacterIndex(7);
    stamp.SetSelectedCharacterAttribute(true);
    const std::string tail = " chr:7 inv:1 | Undo: 4 | Redo: 1";
    const std::string line = "Tile: Drzwi | Rozmiar: 3x2 znakow | Komorka: 2,1 | Zaznaczenie: 2x2 | Stawiany: set:";
    TCharacterDocument twoSets;
    for (int i = 0; i < 2; ++i) twoSets.AddCharacterSet();
    // An undo took the chosen set away: the set placed is the one the document still has.
    TCharacterDocument oneSet;
    oneSet.AddCharacterSet();
    // With no document there is nothing to check the chosen set against, so 1 is shown as chosen.
    // With one set the highest index is 0, and the line shows that.
    const std::pair<const TCharacterDocument*, std::string> cases[] = {
        {nullptr, line + "1" + tail}, {&twoSets, line + "1" + tail}, {&oneSet, line + "0" + tail}};
    for (const auto& [document, expected] : cases)
        EXPECT_EQ(JoinStatusLine(FormatWorkspaceStatus(
                      BuildTileStatusPresentation(&tile, &controller, &stamp, document, "inv", 4, 1))),
                  expected);
    EXPECT_EQ(stamp.SelectedCharacterSetIndex(), 1) << "the choice itself stays for a redo";
}

// Two sets of ten characters; the screen map's row 0 mixes both sets and one cell names set 4.
class MapStatusFixture : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i) Document.AddCharacterSet().SetUsedCount(10);
        // The cell under the cursor holds set 1, character 5 with the attribute on, while the
        // stamp is given set 0 and character 9. A mix-up of the two would therefore show in the
        // expected line.
        Map.SetCell(1, 0, TCharacterCellRef::Create(1, 5, true));
        Map.SetCell(2, 1, TCharacterCellRef::Create(4, 0, false));
        Controller.SetCursor({1, 0}, true);
        Stamp.SetSelectedCharacterSetIndex(0);
        Stamp.SetSelectedCharacterIndex(9);
    }
    // The paste position 3,4 and size 5x6 are handed over on every call, but may appear only when
    // the paste flag is set. The tool decides whether the line ends with the drawing character or
    // with the stamp's text.
    std::string Line(TDrawTool ATool, bool APaste = false)
    {
        return JoinStatusLine(FormatWorkspaceStatus(BuildMapStatusPresentation(&Map, &Controller, &Document, APaste,
                                                                               {3, 4}, 5, 6, ATool, "Tile 2", "bit7",
                                                                               &Stamp, 1, 0)));
    }

    TCharacterDocument Document;
    TCharacterMap Map{1, "Plansza", TCharacterMapKind::cmkAtariScreen, 40, 2, TCharacterCellRef::Background()};
    TMapWorkspaceController Controller;
    TStampWorkspaceController Stamp;
};

TEST_F(MapStatusFixture, ShowsTheCellUnderTheCursorBesideTheStampsCharacter)
{
    EXPECT_EQ(Line(TDrawTool::dtPoint),
              "Ekran: Plansza | Rozmiar: 40x2 znakow | Profil: normal | CHBASE: konflikt w 1 wierszach | "
              "Bledne odwolania: 1 | Komorka: 1,0 | Zawartosc: set:1 chr:5 bit7:1 | Znak rysowania: set:0 chr:9 | "
              "Undo: 1 | Redo: 0");
    EXPECT_EQ(Line(TDrawTool::dtCharacterCell),
              "Ekran: Plansza | Rozmiar: 40x2 znakow | Profil: normal | CHBASE: konflikt w 1 wierszach | "
              "Bledne odwolania: 1 | Komorka: 1,0 | Zawartosc: set:1 chr:5 bit7:1 | Stempel: Tile 2 | Undo: 1 | Redo: 0");
    EXPECT_EQ(Line(TDrawTool::dtPoint, true),
              "Wklejanie: przesun myszka, lewy klik zatwierdza, prawy klik/Esc anuluje | Komorka: 3,4 | Rozmiar: 5x6");
}

TEST_F(MapStatusFixture, ProfilesAndPlainMaps)
{
    // Both special cells are put back to the background, so the line reads "CHBASE: OK" and has no
    // part for wrong references. Clearing the cursor takes away the cell and its content.
    Map.SetCell(1, 0, TCharacterCellRef::Background());
    Map.SetCell(2, 1, TCharacterCellRef::Background());
    Controller.ClearCursor();
    // Three widths have a profile name and any other, here 33, is called custom. The order
    // matters: the map keeps the last width, and the lines after the loop expect 33x2.
    const std::pair<int, const char*> profiles[] = {{32, "narrow"}, {40, "normal"}, {48, "wide"}, {33, "niestandardowy"}};
    for (const auto& [width, profile] : profiles) {
        Map.Resize(width, 2, TTileResizeAnchor::traTopLeft, TCharacterCellRef::Background());
        EXPECT_EQ(Line(TDrawTool::dtPoint), "Ekran: Plansza | Rozmiar: " + std::to_string(width) +
                                                "x2 znakow | Profil: " + profile +
                                                " | CHBASE: OK | Znak rysowania: set:0 chr:9 | Undo: 1 | Redo: 0");
    }
    // A plain map has neither the profile nor the CHBASE part, as those belong to the screen kind;
    // the same object is used to show that its kind alone makes the difference.
    Map.SetKind(TCharacterMapKind::cmkMap);
    Controller.SetSelection({0, 0, 3, 2});
    EXPECT_EQ(Line(TDrawTool::dtPoint),
              "Mapa: Plansza | Rozmiar: 33x2 znakow | Zaznaczenie: 3x2 | Znak rysowania: set:0 chr:9 | Undo: 1 | Redo: 0");
    // A set and a character chosen past the document's (an undo took them away) are drawn as its
    // last set and that set's last character in use.
    Stamp.SetSelectedCharacterSetIndex(7);
    // The document has sets 0 and 1 with ten characters in use each, so set 7 is drawn as 1 and
    // character 12 as 9.
    Stamp.SetSelectedCharacterIndex(12);
    EXPECT_EQ(Line(TDrawTool::dtPoint),
              "Mapa: Plansza | Rozmiar: 33x2 znakow | Zaznaczenie: 3x2 | Znak rysowania: set:1 chr:9 | Undo: 1 | Redo: 0");
    EXPECT_EQ(Stamp.SelectedCharacterSetIndex(), 7) << "the choice itself stays for a redo";
}

TEST(MainStatusText, WorldMapLine)
{
    TScreenWorldProject project;
    const std::uint32_t hall = project.AddScreen("Hala", 16, 8).Id();
    const std::uint32_t yard = project.AddScreen("Dziedziniec", 16, 8).Id();
    TWorldMap& map = project.AddMap("Zamek", 3, 2);
    // Cell 1,0 is the only one given a screen, so 2,1 reads as empty. The stamp's screen is a
    // different one, which shows that the name under the cursor is taken from the map and not from
    // the selection.
    map.SetScreenId(1, 0, hall);
    TWorldMapWorkspaceController controller;
    controller.SetSelectedScreenId(yard);
    controller.SetSelection({0, 0, 2, 1});

    struct Case { TPoint Cursor; bool Valid; const char* Line; };
    const Case cases[] = {
        {{1, 0}, true,
         "Mapa swiata: Zamek | Rozmiar: 3x2 ekranow | Komorka: 1,0 | Ekran: Hala | Zaznaczenie: 2x1 | Stempel: Dziedziniec"},
        {{2, 1}, true,
         "Mapa swiata: Zamek | Rozmiar: 3x2 ekranow | Komorka: 2,1 | Ekran: pusty | Zaznaczenie: 2x1 | Stempel: Dziedziniec"},
        {{1, 0}, false, "Mapa swiata: Zamek | Rozmiar: 3x2 ekranow | Zaznaczenie: 2x1 | Stempel: Dziedziniec"},
    };
    for (const Case& c : cases) {
        // Only the cursor changes from case to case; the chosen screen and the selection stay in
        // the controller. The invalid case uses a cell that has a screen, so its name disappears
        // because of the flag alone.
        controller.SetCursor(c.Cursor, c.Valid);
        EXPECT_EQ(JoinStatusLine(FormatWorkspaceStatus(BuildWorldMapStatusPresentation(&map, &controller, &project))), c.Line);
    }
}

TEST(MainStatusText, Headers)
{
    TScreenWorldProject project;
    TScreenDocument& screen = project.AddScreen("Intro", 160, 96);
    screen.SetGraphicsMode(TAtariGraphicsMode::agmFourColorWide);
    TMapTileDefinition tile(1, "Drzwi", 3, 2, TCharacterCellRef::Background());
    TWorldMap& world = project.AddMap("Zamek", 4, 3);
    TCharacterMap layout(1, "Intro", TCharacterMapKind::cmkAtariScreen, 40, 24, TCharacterCellRef::Background());
    TCharacterMap map(2, "Las", TCharacterMapKind::cmkMap, 64, 32, TCharacterCellRef::Background());
    // Taken from the mode table and not written out, so renaming the mode does not break the
    // expected headers.
    const std::string mode = GetAtariGraphicsModeInfo(TAtariGraphicsMode::agmFourColorWide).DisplayName;

    struct Case { TEditorWorkspaceState State; const TCharacterMap* Map; TMainWorkspaceHeaderKind Kind; std::string Text; };
    // The screen, the tile and the world map are passed in every case, and the state picks the one
    // to describe. In the map states a given map replaces the expected kind by its own; with none,
    // the kind still follows the state and the text is empty.
    const Case cases[] = {
        {ewsGraphics, nullptr, mwhkGraphics, "Ekran: Intro | 160x96 pikseli | " + mode},
        {ewsTile, nullptr, mwhkTile, "Tile: Drzwi | 3x2 znakow"},
        {ewsWorldMap, nullptr, mwhkWorldMap, "Mapa swiata: Zamek | 4x3 ekranow"},
        {ewsScreenLayout, &layout, mwhkScreenLayout, "Ekran: Intro | 40x24 znakow"},
        // The map's kind decides, not the workspace.
        {ewsScreenLayout, &map, mwhkMap, "Mapa: Las | 64x32 znakow"},
        {ewsMap, &layout, mwhkScreenLayout, "Ekran: Intro | 40x24 znakow"},
        {ewsMap, nullptr, mwhkMap, ""},
    };
    for (const Case& c : cases) {
        const TMainWorkspaceHeaderPresentation header =
            BuildWorkspaceHeaderPresentation(c.State, &screen, &tile, &world, c.Map);
        EXPECT_EQ(header.Kind, c.Kind) << c.Text;
        EXPECT_EQ(FormatWorkspaceHeader(header), c.Text);
    }
    // Done after the loop, because it adds a part to the graphics header that the first case above
    // does not expect.
    screen.SetProportionalPixels(true);
    EXPECT_EQ(FormatWorkspaceHeader(BuildWorkspaceHeaderPresentation(ewsGraphics, &screen, nullptr, nullptr, nullptr)),
              "Ekran: Intro | 160x96 pikseli | " + mode + " | piksel proporcjonalny");
    // A missing screen gives an empty header. The tile, the world and the map given here must not
    // be used in its place.
    EXPECT_EQ(FormatWorkspaceHeader(BuildWorkspaceHeaderPresentation(ewsGraphics, nullptr, &tile, &world, &map)), "");
}

// Paints into memory and measures every byte of text as 6 x 10 points.
class TMeasuringSurface final : public ICanvasSurface {
public:
    // One recorded text call, with the clip in force at that moment, so a test can check both what
    // was drawn and how far it could reach.
    struct TText {
        std::int32_t X;
        std::int32_t Y;
        std::string Text;
        TColor Color;
        bool Transparent;
        TDeviceRect Clip;
    };

    explicit TMeasuringSurface(std::int32_t AWidth) : Image(AWidth, 20) {}

    std::int32_t Width() const override { return Image.Width; }
    std::int32_t Height() const override { return Image.Height; }
    void FillRect(const TDeviceRect& ARect, TColor AColor) override
    {
        // Fills go into real pixels, which lets the tests read back the background and the border
        // by position.
        FillRgbRect(Image.Pixels.data(), Image.Width, ARect, ColorToRgbPixel(AColor));
    }
    void DrawPixels(const TRgbImage&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const TDeviceRect&) override {}
    void TextOut(std::int32_t AX, std::int32_t AY, std::string_view AText, TColor AColor, bool ATransparent, TColor,
                 const TDeviceRect& AClip) override
    {
        // Text is recorded and never painted, so the pixels checked by the tests hold fills alone,
        // even where the text would lie.
        Texts.push_back({AX, AY, std::string(AText), AColor, ATransparent, AClip});
    }
    void TextExtent(std::string_view AText, std::int32_t& AWidth, std::int32_t& AHeight) const override
    {
        // Counts bytes, not characters, so a two-byte letter is 12 points wide. The expected cuts
        // in the header tests are worked out from this.
        AWidth = static_cast<std::int32_t>(AText.size()) * 6;
        AHeight = 10;
    }

    TRgbImage Image;
    std::vector<TText> Texts;
};

TEST(WorkspaceHeaderPaint, FillsDrawsTheBorderAndCentresTheText)
{
    TMeasuringSurface surface(120);
    TCanvas canvas(surface);
    // A brush unlike any colour passed to the painter, so that a brush left behind by it would be
    // noticed at the end.
    canvas.Brush = {0x123456, TBrushStyle::bsSolid};
    const TRect clipBefore = canvas.ClipRect();
    PaintWorkspaceHeader({&canvas, {0, 0, 120, 20}, 0x00FF00, 0x0000FF, 0xFF0000, 4, "Ekran: Intro"});

    EXPECT_EQ(surface.Image.ColorAt(60, 10), 0x00FF00u);
    // The border is checked at both ends of the bottom row, 19, of a header 20 high.
    for (int x : {0, 119}) EXPECT_EQ(surface.Image.ColorAt(x, 19), 0xFF0000u);
    ASSERT_EQ(surface.Texts.size(), 1u);
    const TMeasuringSurface::TText& text = surface.Texts[0];
    EXPECT_EQ(text.Text, "Ekran: Intro");
    EXPECT_EQ(text.X, 4);
    // The text is centred in the 18 rows between one row at the top and one at the bottom: (18 -
    // 10) / 2 is 4, plus 1 gives 5.
    EXPECT_EQ(text.Y, 1 + (18 - 10) / 2);
    EXPECT_EQ(text.Color, 0x0000FFu);
    EXPECT_TRUE(text.Transparent);
    // The canvas is as the caller left it.
    EXPECT_EQ(canvas.Brush, (TCanvasBrush{0x123456, TBrushStyle::bsSolid}));
    EXPECT_EQ(canvas.ClipRect(), clipBefore);

    TMeasuringSurface empty(120);
    TCanvas emptyCanvas(empty);
    PaintWorkspaceHeader({&emptyCanvas, {0, 0, 120, 20}, 0x00FF00, 0x0000FF, 0xFF0000, 4, ""});
    EXPECT_TRUE(empty.Texts.empty());
    EXPECT_EQ(empty.Image.ColorAt(60, 10), 0x00FF00u);
    // A missing canvas must make the call return without painting. There is nothing to compare, so
    // the check is that the test gets past this line.
    PaintWorkspaceHeader({nullptr, {0, 0, 120, 20}, 0, 0, 0, 4, "x"});
}

TEST(WorkspaceHeaderPaint, LongTextEndsInAnEllipsisEightPointsBeforeTheEdge)
{
    const std::string longText = "Ekran: Bardzo dluga nazwa ekranu | 320x192 pikseli | GTIA 16 kolorow";
    // These widths leave 108, 49, 8 and -3 points after the left margin of 4 and the 8 at the
    // right. The ellipsis alone needs 18, so the last two have no room even for it.
    for (std::int32_t width : {120, 61, 20, 9}) {
        TMeasuringSurface surface(width);
        TCanvas canvas(surface);
        PaintWorkspaceHeader({&canvas, {0, 0, width, 20}, 0, 0xFFFFFF, 0x808080, 4, longText});
        const std::int32_t limit = width - 8;
        // A loop and not an index, since a header too narrow for text may draw none. The clip is
        // checked for each text that is drawn.
        for (const TMeasuringSurface::TText& text : surface.Texts) {
            EXPECT_LE(text.Clip.Right, limit) << width;
            EXPECT_TRUE(text.Text.ends_with("...")) << width << ": " << text.Text;
            // A bare ellipsis skips these checks, as it may be wider than the room. At width 61
            // the limit is 53: eight bytes from 4 end at 52, and a ninth would end at 58.
            if (text.Text.size() > 3) {
                // The longest start that fits, with nothing drawn past the limit.
                EXPECT_LE(text.X + 6 * static_cast<std::int32_t>(text.Text.size()), limit) << width;
                EXPECT_GT(text.X + 6 * static_cast<std::int32_t>(text.Text.size() + 1), limit) << width;
                EXPECT_TRUE(longText.starts_with(text.Text.substr(0, text.Text.size() - 3))) << width;
            }
        }
    }
    TMeasuringSurface surface(120);
    TCanvas canvas(surface);
    PaintWorkspaceHeader({&canvas, {0, 0, 120, 20}, 0, 0xFFFFFF, 0x808080, 4, longText});
    ASSERT_EQ(surface.Texts.size(), 1u);
    // From 4 to the limit of 112 there are 108 points, room for 18 bytes: 15 of the text and three
    // dots.
    EXPECT_EQ(surface.Texts[0].Text, longText.substr(0, 15) + "...");
}

TEST(WorkspaceHeaderPaint, AnEllipsisNeverSplitsACharacter)
{
    // The limit is 60 - 8 = 52 points with no left margin. The nine bytes need 54, so the text has
    // to be cut, and eight bytes fit, three of them dots.
    TMeasuringSurface surface(60);
    TCanvas canvas(surface);
    // Five bytes would fit before the ellipsis; the fifth is the first half of the "Ł".
    PaintWorkspaceHeader({&canvas, {0, 0, 60, 20}, 0, 0xFFFFFF, 0x808080, 0, "abcd\xC5\x81xyz"});
    ASSERT_EQ(surface.Texts.size(), 1u);
    EXPECT_EQ(surface.Texts[0].Text, "abcd...");
}

// A long text is shortened with a few measures of about the shown length, not one per
// character of the text: 30,000 "€" took seconds a repaint. The result fits, is the longest start
// that fits, and ends between whole characters.
TEST(MainStatusText, ALongTextIsShortenedWithAFewShortMeasures)
{
    const auto repeated = [](std::string_view APart, int ATimes) {
        std::string text;
        for (int i = 0; i < ATimes; ++i) text += APart;
        return text;
    };
    // True for a byte that begins a UTF-8 character. Bytes of the form 10xxxxxx continue one, so a
    // cut in front of them would split it.
    const auto isStart = [](char AByte) { return (static_cast<unsigned char>(AByte) & 0xC0) != 0x80; };
    // Six points a byte: a character of more bytes is wider.
    const auto width = [](std::string_view AText) { return static_cast<std::int32_t>(AText.size()) * 6; };
    struct TCase {
        const char* Name;
        std::string Text;
    };
    const TCase cases[] = {
        {"30,000 euro signs", repeated("\u20AC", 30000)},
        {"four-byte signs", repeated("\U0001F600", 20000)},
        {"mixed widths", repeated("a\u0141\u20AC\U0001F600", 5000)},
        {"ascii", repeated("x", 100000)},
        {"a short text", "Ekran: Intro"},
        {"one character past", repeated("a", 99) + "\u0141"},
    };
    for (const TCase& c : cases) {
        // The dots take 18 points, so 17 is one short of them and 18 just enough. The last text is
        // 101 bytes, 606 points, and so misses the room of 605 by a single point.
        for (const std::int32_t room : {0, 17, 18, 600, 601, 605}) {
            SCOPED_TRACE(std::string(c.Name) + " in " + std::to_string(room));
            int measures = 0;
            std::size_t measured = 0;
            // The function under test gets a counting measure, while the checks below call the
            // plain one, so they do not add to the counts.
            const std::string shown = EllipsizedText(c.Text, room, [&](std::string_view AText) {
                ++measures;
                measured += AText.size();
                return width(AText);
            });
            // Only the short text gets here, 72 points in a room of 600 or more. It must come back
            // unchanged, without dots.
            if (width(c.Text) <= room) {
                EXPECT_EQ(shown, c.Text);
                continue;
            }
            ASSERT_TRUE(shown.ends_with("...")) << shown.substr(0, 40);
            const std::string start = shown.substr(0, shown.size() - 3);
            EXPECT_TRUE(c.Text.starts_with(start));
            EXPECT_TRUE(isStart(c.Text[start.size()])) << "cut inside a character at " << start.size();
            // With no room for the dots they are still returned alone, and the width rules do not
            // apply. Otherwise both bounds hold: for the mixed text in 600 points, 97 bytes are
            // left beside the dots, 96 end on a whole character, and the next one takes four more.
            if (!start.empty() || width("...") <= room) {
                EXPECT_LE(width(shown), room);
                // One more character would not fit.
                std::size_t next = start.size() + 1;
                while (next < c.Text.size() && !isStart(c.Text[next])) ++next;
                EXPECT_GT(width(c.Text.substr(0, next) + "..."), room);
            }
            EXPECT_LE(measures, 24);
            // The allowance grows with the shown start and not with the text. At room 0 it is 24 *
            // 64 = 1536 bytes, so measuring the 90,000 bytes of euro signs even once would fail.
            EXPECT_LE(measured, 24u * (start.size() + 64)) << "measured " << measured << " bytes";
        }
    }
}

} // namespace
} // namespace orvik::main_status_text_tests

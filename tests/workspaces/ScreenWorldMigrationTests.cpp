/*
 * Checks the splitting of a character map into equally sized screens laid out on a new world map.
 * The first group calls the model functions directly: validation computes the layout, growth and
 * plan compare the outcome with the project file's limits, and the split fills a target project
 * and a report. The second group runs the whole command on an editor session, where a port of
 * callbacks stands in for the dialog, question, messages and progress display, and checks that a
 * refusal at any step leaves project, history and modified flag alone. The last group checks the
 * smaller screen size proposed when the requested one does not fit.
 */
#include "workspaces/ScreenWorldMigration.h"

#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"
#include "model/CanvasGuides.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/files/ProjectFileVerdict.h"
#include "model/files/ProjectScreensSection.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/BinaryIO.h"
#include "support/CharacterCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik::screen_world_migration_tests {
namespace {

using test::Cell;
using enum TAtariGraphicsMode;
using TSplitCheck = TDialogAcceptCheck<TScreenWorldMigrationOptions>;

// Sizes are in characters and are narrowed to 16 bits, so a test must pass values from 0 to 65535.
// The defaults are the names the command would offer for a map called "Las".
TScreenWorldMigrationOptions Options(int AWidth, int AHeight, std::string APrefix = "Las ekran",
                                     std::string AMapName = "Las")
{
    return {static_cast<std::uint16_t>(AWidth), static_cast<std::uint16_t>(AHeight), std::move(APrefix),
            std::move(AMapName)};
}

// Set 0: character 1 has a full first row, character 2 a single bit pair; set 1: two blank characters.
void FillDocument(TCharacterDocument& ADocument, TAtariGraphicsMode AMode)
{
    ADocument.SetGraphicsMode(AMode);
    TCharacterSet& first = ADocument.AddCharacterSet();
    // Three used characters means numbers 0 to 2, so a cell that refers to number 9 points past
    // the end of the set.
    first.SetUsedCount(3);
    // A character takes 8 bytes, one per pixel row, so the index is character * 8 + row. In the
    // four-pixel-wide mode $FF gives four pixels of value 3, and $40, binary 01 00 00 00, gives
    // value 1 in the first pixel and 0 in the others.
    first.SetByte(1 * 8 + 0, 0xFF);
    first.SetByte(2 * 8 + 7, 0x40);
    ADocument.AddCharacterSet().SetUsedCount(2);
}

// Source holds the template as its only screen, id 1, and Target starts empty. Document is kept
// apart from the template: the characters to draw come from it, while the template supplies mode
// and settings.
class MigrationFixture : public testing::Test {
protected:
    void SetUp() override
    {
        FillDocument(Document, agmFiveColorChar);
        TScreenDocument& screen = Source.AddScreen("Wzor", 160, 96);
        screen.SetGraphicsMode(agmFiveColorChar);
        screen.SetDescription("wzorzec");
        // Points at the screen inside Source. Tests add further screens to Source and go on using
        // this pointer, so the project must keep its screens at fixed addresses.
        Template = &screen;
    }
    void Split(const TCharacterMap& AMap, const TScreenWorldMigrationOptions& AOptions)
    {
        // The last member of the source is the background cell that fills fragments reaching past
        // the map: set 1, character 1, which is blank. Report and Target are both written by the
        // call.
        SplitMapIntoScreens({&AMap, &Document, Template, &Source, Cell(1, 1)}, AOptions, Report, &Target);
    }
    void Validate(const TCharacterMap* AMap, const TCharacterDocument* ADocument, const TScreenDocument* ATemplate,
                  const TScreenWorldMigrationOptions& AOptions, const TScreenWorldProject* ATarget)
    {
        // A refusal throws here, before the fields below are assigned, so they keep the values of
        // the last accepted call.
        const TScreenWorldMigrationLayout layout =
            ValidateScreenWorldMigration({AMap, ADocument, ATemplate, &Source, {}}, AOptions, ATarget);
        CellHeight = layout.CellHeight;
        CellWidth = layout.CellWidth;
        Down = layout.ScreensDown;
        Across = layout.ScreensAcross;
    }

    TCharacterDocument Document;
    TScreenWorldProject Source;
    TScreenWorldProject Target;
    TScreenDocument* Template = nullptr;
    TScreenWorldMigrationReport Report;
    int CellHeight = 0, CellWidth = 0, Down = 0, Across = 0;
};

// What the plan counts a split adds to the file is what the file gains, to the byte: every screen
// holds the source's character sets, the template's DLI data and guides, its own names. The
// template's guides come onto each fragment's canvas, so that the screens can be saved.
TEST_F(MigrationFixture, TheGrowthItCountsIsWhatTheFileGains)
{
    // 100 columns in screens of 12 need 9, the last one partly filled, and 30 rows in screens of
    // 10 need 3, which gives the 27 screens expected below.
    const TCharacterMap map(1, "Las", TCharacterMapKind::cmkMap, 100, 30, {});
    Template->DliProgram().Add().Line = 4;
    TDliAutomation& gradient = Template->DliAutomations().Add(TDliAutomationKind::dakColorGradient, "Niebo");
    gradient.SetEndLine(20);
    gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK)).AddPoint(0, 0x94);
    // A fragment is 12 * 4 = 48 pixels wide and 10 * 8 = 80 high. The vertical guide at 150 fits
    // the template's 160 pixels but not a fragment, so it has to be moved; the horizontal one at 8
    // fits both.
    Template->Guides().Add(TCanvasGuideOrientation::cgoVertical, 150);
    Template->Guides().Add(TCanvasGuideOrientation::cgoHorizontal, 8);
    // The file names come in two lengths, one and two digits, so the byte count must add up the
    // real names and cannot multiply one of them.
    for (int i = 0; i < 40; ++i) Document.AddCharacterSet().SetSourceFileName("zestaw" + std::to_string(i) + ".fnt");
    const TScreenWorldMigrationOptions options = Options(12, 10);
    const TScreenWorldMigrationSource source{&map, &Document, Template, &Source, Cell(1, 1)};
    const TScreenWorldMigrationLayout layout = ValidateScreenWorldMigration(source, options, &Target);
    const TProjectFileTotals growth = ScreenWorldMigrationGrowth(source, options, layout);
    // Measured on Source rather than on the empty Target, because the split first takes over the
    // source project and then adds to it. The growth is thus the filled Target less Source.
    const TProjectFileTotals before = MeasureProjectFile(&Source, nullptr);
    Split(map, options);
    const TProjectFileTotals after = MeasureProjectFile(&Target, nullptr);
    EXPECT_EQ(growth.Screens, 9 * 3);
    EXPECT_EQ(growth.FileBytes, after.FileBytes - before.FileBytes);
    EXPECT_EQ(growth.ScreenPixels, after.ScreenPixels - before.ScreenPixels);
    EXPECT_EQ(growth.LayoutCells, after.LayoutCells - before.LayoutCells);
    EXPECT_EQ(growth.WorldMapCells, after.WorldMapCells - before.WorldMapCells);
    EXPECT_EQ(growth.CharacterSets, after.CharacterSets);

    // The section is written only for its checks: the writer gets no byte vector, and the verdict
    // collected on the way must not refuse the project that the split produced.
    TProjectFileChecks checks;
    TBinaryWriter counter;
    WriteScreensSection(counter, &Target, Target.GetScreen(0).Id(), nullptr, nullptr, &checks);
    const TProjectFileVerdict verdict = checks.TakeVerdict();
    EXPECT_FALSE(verdict.Refuses()) << ProjectFileVerdictReason(verdict).value_or("");
}

TEST_F(MigrationFixture, ValidationRules)
{
    // Each map is shaped to reach one limit: tall for the fragment height, grid64 and row4097 for
    // the screen count on either side of 4096, strip for the pixel total and longNamed for the
    // descriptions.
    const TCharacterMap map(1, "Las", TCharacterMapKind::cmkMap, 100, 30, {});
    const TCharacterMap tall(2, "T", TCharacterMapKind::cmkMap, 1, 300, {});
    const TCharacterMap grid64(3, "G", TCharacterMapKind::cmkMap, 64, 64, {});
    const TCharacterMap row4097(4, "R", TCharacterMapKind::cmkMap, 4097, 1, {});
    const TCharacterMap strip(5, "S", TCharacterMapKind::cmkMap, 65535, 16, {});
    const TCharacterMap longNamed(6, std::string(65510, 'n'), TCharacterMapKind::cmkMap, 100, 30, {});
    // Both refused names come to 65536 bytes, one past what the file stores: a prefix of 65532
    // plus the 4 characters of " 3,2", and a world map name of 65536 by itself.
    const std::string TooLongName = Format("Nazwa ma %s bajtow w UTF-8, a plik projektu zapisuje nazwy do %s bajtow. "
                                           "Skroc ja.",
                                           {AppNumberText(65536), AppNumberText(65535)});
    TCharacterDocument noSets;
    // Keeps the mode a new screen starts with, which is a pixel mode, so validation refuses it as
    // a template.
    TScreenDocument& pixels = Source.AddScreen("Piksele", 160, 96);
    TScreenDocument& hires = Source.AddScreen("Hires", 320, 96);
    hires.SetGraphicsMode(agmHiresChar);

    // The calls are stored and run only in the loop below, so that each runs under its own trace
    // and its exception can be caught and compared.
    struct TCase {
        const char* Name;
        std::function<void()> Call;
        std::string Message; // empty: accepted
    };
    // Limits are tested on both sides where they fall on a round number. 512 characters of 4
    // pixels make exactly 2048 and pass, while the same 512 in hires cells of 8 make 4096. For
    // strip, 65535 / 512 rounds up to 128 screens in one row, and 128 * 2048 * 2048 = 536870912
    // pixels. A fragment description adds 30 bytes to the map's name: 29 of fixed text and digits
    // around it plus the comma in the position, so 65510 becomes 65540.
    const TCase cases[] = {
        {"no map", [&] { Validate(nullptr, &Document, Template, Options(40, 24), &Target); },
         "Brak mapy znakowej do konwersji."},
        {"no sets", [&] { Validate(&map, &noSets, Template, Options(40, 24), &Target); },
         "Brak charsetu potrzebnego do konwersji mapy."},
        {"no template", [&] { Validate(&map, &Document, nullptr, Options(40, 24), &Target); },
         "Brak ekranu wzorcowego dla konwersji."},
        {"no target", [&] { Validate(&map, &Document, Template, Options(40, 24), nullptr); },
         "Brak projektu docelowego dla konwersji."},
        {"pixel mode", [&] { Validate(&map, &Document, &pixels, Options(40, 24), &Target); },
         "Ekran wzorcowy musi korzystac z trybu znakowego."},
        {"zero width", [&] { Validate(&map, &Document, Template, Options(0, 24), &Target); },
         "Rozmiar fragmentu ekranowego musi byc dodatni."},
        {"blank prefix", [&] { Validate(&map, &Document, Template, Options(40, 24, " \t"), &Target); },
         "Nazwa ekranow nie moze byc pusta."},
        {"blank map name", [&] { Validate(&map, &Document, Template, Options(40, 24, "E", "  "), &Target); },
         "Nazwa mapy swiata nie moze byc pusta."},
        {"512 wide, 4-pixel cells", [&] { Validate(&map, &Document, Template, Options(512, 1), &Target); }, ""},
        {"512 wide, hires cells", [&] { Validate(&map, &Document, &hires, Options(512, 1), &Target); },
         "Szerokosc fragmentu przekracza limit 2048 pikseli."},
        {"256 high", [&] { Validate(&tall, &Document, Template, Options(1, 256), &Target); }, ""},
        {"257 high", [&] { Validate(&tall, &Document, Template, Options(1, 257), &Target); },
         "Wysokosc fragmentu przekracza limit 2048 pikseli."},
        {"4096 screens", [&] { Validate(&grid64, &Document, Template, Options(1, 1), &Target); }, ""},
        {"4097 screens", [&] { Validate(&row4097, &Document, Template, Options(1, 1), &Target); },
         "Konwersja utworzylaby zbyt wiele ekranow: 4097."},
        // 128 screens of 2048 x 2048 pixels, nearly all background.
        {"too many pixels", [&] { Validate(&strip, &Document, Template, Options(512, 256), &Target); },
         "Ekrany z konwersji bylyby za duze: 536870912 pikseli."},
        // The names the file stores: the last screen, "<prefix> 3,2", has the most digits.
        {"the longest screen name the file holds",
         [&] { Validate(&map, &Document, Template, Options(40, 24, std::string(65531, 'e')), &Target); }, ""},
        {"a screen name past it",
         [&] { Validate(&map, &Document, Template, Options(40, 24, std::string(65532, 'e')), &Target); },
         TooLongName},
        {"a world map name past it",
         [&] { Validate(&map, &Document, Template, Options(40, 24, "E", std::string(65536, 'm')), &Target); },
         TooLongName},
        // The descriptions quote the map's name.
        {"a map name its descriptions cannot quote",
         [&] { Validate(&longNamed, &Document, Template, Options(40, 24), &Target); },
         Format("Opisy ekranow i mapy swiata z podzialu przytaczaja nazwe mapy znakowej i mialyby %s bajtow, a plik "
                "projektu zapisuje do %s bajtow. Skroc nazwe mapy znakowej.",
                {AppNumberText(65510 + 30), AppNumberText(65535)})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Message.empty())
            EXPECT_NO_THROW(c.Call());
        else
            EXPECT_TRUE(ThrowsMessage<EScreenWorldError>(c.Call, c.Message));
    }

    // A last accepted call fills the fields: hires cells are 8 x 8, 100 / 40 rounds up to 3 across
    // and 30 / 24 to 2 down.
    Validate(&map, &Document, &hires, Options(40, 24), &Target);
    EXPECT_EQ(CellWidth, 8);
    EXPECT_EQ(CellHeight, 8);
    EXPECT_EQ(Across, 3);
    EXPECT_EQ(Down, 2);
}

TEST_F(MigrationFixture, SplitNamesCountsAndLayout)
{
    TCharacterMap map(1, "Las", TCharacterMapKind::cmkMap, 100, 30, Cell(0, 1));
    // The spaces around both names are trimmed; the names checked below have none left.
    Split(map, Options(40, 24, "  Las ekran ", " Swiat "));

    EXPECT_EQ(Report.SourceWidthChars, 100u);
    EXPECT_EQ(Report.SourceHeightChars, 30u);
    EXPECT_EQ(Report.ScreenWidthChars, 40u);
    EXPECT_EQ(Report.ScreenHeightChars, 24u);
    EXPECT_EQ(Report.WorldWidthScreens, 3u);
    EXPECT_EQ(Report.WorldHeightScreens, 2u);
    EXPECT_EQ(Report.NewScreenCount, 6u);
    // Six screens of 40 x 24 hold 5760 cells and the map supplies 3000, so 2760 are filled with
    // background.
    EXPECT_EQ(Report.BackgroundCellCount, 6u * 960u - 3000u);
    // Id 1 belongs to the template copied from Source, so the new screens start at 2.
    EXPECT_EQ(Report.FirstScreenId, 2u);

    // The source project is untouched; the target holds it plus the new screens and map.
    EXPECT_EQ(Source.ScreenCount(), 1);
    EXPECT_EQ(Source.MapCount(), 0);
    ASSERT_EQ(Target.ScreenCount(), 7);
    EXPECT_EQ(Target.GetScreen(0).Name(), "Wzor");
    // Names carry column and row, counted from 1, and run row by row. Ids and the cells of the
    // world map follow the same order, so index i here is id i + 2.
    const std::vector<std::string> names = {"Las ekran 1,1", "Las ekran 2,1", "Las ekran 3,1",
                                            "Las ekran 1,2", "Las ekran 2,2", "Las ekran 3,2"};
    for (int i = 0; i < 6; ++i) {
        const TScreenDocument& screen = Target.GetScreen(i + 1);
        EXPECT_EQ(screen.Name(), names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(screen.Id(), static_cast<std::uint32_t>(i + 2));
        EXPECT_EQ(screen.Image().Width(), 160);
        // Image sizes follow from the cells, not from the template: 24 rows of 8 pixels give 192,
        // while the template is only 96 high.
        EXPECT_EQ(screen.Image().Height(), 192);
        ASSERT_NE(screen.CharacterLayout(), nullptr);
        EXPECT_EQ(screen.CharacterLayout()->WidthChars(), 40);
        EXPECT_EQ(screen.CharacterDocument().Screen().Width(), 40);
        // Every screen gets both sets, whichever of them its own cells use.
        EXPECT_EQ(screen.CharacterDocument().CharacterSetCount(), 2);
    }
    EXPECT_EQ(Target.GetScreen(5).Description(), "Fragment 2,2 mapy znakowej \"Las\".");

    ASSERT_EQ(Target.MapCount(), 1);
    const TWorldMap& world = Target.GetMap(0);
    EXPECT_EQ(world.Id(), Report.NewWorldMapId);
    EXPECT_EQ(world.Name(), "Swiat");
    EXPECT_EQ(world.Description(), "Utworzona z mapy znakowej \"Las\".");
    // With 3 cells per row the list reads 2, 3, 4 above 5, 6, 7, so the world map shows the
    // fragments where they lay in the source map.
    EXPECT_EQ(std::vector<std::uint32_t>(world.ScreenIds().begin(), world.ScreenIds().end()),
              (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7}));

    // The last fragment: 20 x 6 map cells, the rest background.
    const TScreenDocument& last = Target.GetScreen(6);
    // The fragment starts at map column 80 and row 24, so its cell 19,5 is the map's last cell
    // 99,29. One step right or down from the map's edge is already background.
    EXPECT_EQ(last.CharacterLayout()->GetCell(19, 5), Cell(0, 1));
    EXPECT_EQ(last.CharacterLayout()->GetCell(20, 5), Cell(1, 1));
    EXPECT_EQ(last.CharacterLayout()->GetCell(0, 6), Cell(1, 1));
}

TEST_F(MigrationFixture, SplitOfAnExactlyDivisibleMapNeedsNoBackground)
{
    // 80 / 40 and 48 / 24 leave no remainder, so rounding up must not add an empty column or row
    // of screens.
    const TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 80, 48, {});
    Split(map, Options(40, 24));
    EXPECT_EQ(Report.NewScreenCount, 4u);
    EXPECT_EQ(Report.BackgroundCellCount, 0u);
}

TEST_F(MigrationFixture, FragmentContent)
{
    // Cells not set below use character 0 of set 1, which is blank. The single fragment covers the
    // whole map.
    TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 4, 2, Cell(1, 0));
    map.SetCell(0, 0, Cell(0, 1, true)); // full first glyph row; the inverse bit stays out of the pixels
    map.SetCell(1, 0, Cell(1, 1));       // another set later in the row
    map.SetCell(2, 0, Cell(0, 2));
    TCharacterCellRef flagged = Cell(0, 1);
    // Refers to the character with the full first row, so that its pixels would show if the flag
    // were ignored.
    flagged.Flags = CharacterCellFlagTransparent;
    map.SetCell(3, 0, flagged);
    map.SetCell(0, 1, Cell(0, 9)); // beyond the used characters
    Split(map, Options(4, 2));

    const TScreenDocument& screen = Target.GetScreen(1);
    const TCharacterScreen& cells = screen.CharacterDocument().Screen();
    EXPECT_EQ(cells.GetLineCharacterSet(0), 0);
    // A line of the character screen has one set, taken from its first cell and not from the
    // majority: in the second row three of four cells use set 1, yet the line gets set 0.
    EXPECT_EQ(cells.GetLineCharacterSet(1), 0);
    // $81 is character 1 with the inverse bit $80. The character screen stores only number and
    // inverse bit, so the flagged cell at 3,0 is a plain 1 there, and number 9 is kept although
    // the set has no such character.
    EXPECT_EQ(cells.GetCell(0, 0), 0x81);
    EXPECT_EQ(cells.GetCell(3, 0), 1);
    EXPECT_EQ(cells.GetCell(0, 1), 9);
    // The layout keeps the whole cell reference, including the transparent flag and the set that
    // the character screen cannot hold per cell.
    EXPECT_EQ(screen.CharacterLayout()->GetCell(3, 0), flagged);

    const TPixelImage& image = screen.Image();
    // Four cells of 4 pixels by two of 8 make 16 x 16. The cell in column c therefore starts at
    // pixel 4 * c, and the second map row starts at y = 8.
    ASSERT_EQ(image.Width(), 16);
    ASSERT_EQ(image.Height(), 16);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.GetPixel(x, 0), 3) << x;
    EXPECT_EQ(image.GetPixel(0, 1), 0);
    // Character 2: its last row $40 has pixel 0 = 1 in the top bit pair.
    EXPECT_EQ(image.GetPixel(8, 7), 1);
    EXPECT_EQ(image.GetPixel(9, 7), 0);
    // The flagged cell and the dangling reference draw nothing.
    EXPECT_EQ(image.GetPixel(12, 0), 0);
    EXPECT_EQ(image.GetPixel(0, 8), 0);
}

TEST_F(MigrationFixture, TemplateOutsideTheSourceProjectIsRefused)
{
    TScreenWorldProject elsewhere;
    // The template must be a screen of the source project itself. This one has a valid mode but
    // belongs to another project.
    TScreenDocument& stranger = elsewhere.AddScreenWithId(5, "Obcy", 160, 96);
    stranger.SetGraphicsMode(agmFiveColorChar);
    const TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 4, 2, {});
    // A screen already in the target shows that a refused split neither clears nor replaces it;
    // the report must stay at its defaults too.
    Target.AddScreen("Stary", 8, 8);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>(
        [&] { SplitMapIntoScreens({&map, &Document, &stranger, &Source, {}}, Options(4, 2), Report, &Target); },
        "Ekran wzorcowy nie nalezy do projektu bazowego."));
    EXPECT_EQ(Target.ScreenCount(), 1);
    EXPECT_EQ(Report, TScreenWorldMigrationReport{});
}

// The plan refuses a split after which the project file could not hold the project, with the
// file's own message and in the file's order of checks; a split that ends exactly at a limit goes.
TEST_F(MigrationFixture, ASplitBeyondTheProjectFilesLimitsIsRefusedByItsPlan)
{
    struct TCase {
        const char* Name;
        int TemplateWidth, TemplateHeight;
        std::function<void(TScreenWorldProject&)> Fill;
        int MapWidth, MapHeight, ScreenWidth, ScreenHeight;
        std::string Message; // empty: accepted
    };
    // These helpers return the function that fills a project. The count is captured by value
    // because the returned function outlives the helper's parameters.
    const auto screens = [](int ACount) {
        return [ACount](TScreenWorldProject& p) {
            for (int i = 0; i < ACount; ++i) p.AddScreen("Maly", 1, 1);
        };
    };
    const auto maps = [](int ACount, int AWidth, int AHeight) {
        return [=](TScreenWorldProject& p) {
            for (int i = 0; i < ACount; ++i) p.AddMap("Mapa", AWidth, AHeight);
        };
    };
    // Screens of 1 x 1 pixels with layouts of ACells cells in all.
    const auto layouts = [](std::int64_t ACells) {
        return [ACells](TScreenWorldProject& p) {
            for (std::int64_t left = ACells; left > 0;) {
                // Each layout takes whole rows of 1024 cells, at most 1024 of them, and a rest
                // below 1024 becomes a single shorter row. For 16777214 cells that is 15 layouts
                // of 1024 x 1024, one of 1024 x 1023 and one of 1022 x 1. Every pass takes at
                // least one cell, so the loop ends.
                const int rows = static_cast<int>(std::min<std::int64_t>(left / 1024, 1024));
                const TCharacterMap layout(1, "Uklad", TCharacterMapKind::cmkAtariScreen,
                                           rows > 0 ? 1024 : static_cast<int>(left), std::max(rows, 1), {});
                p.AddScreen("Uklad", 1, 1).SetCharacterLayout(&layout);
                left -= layout.CellCount();
            }
        };
    };
    // The figures are the file's limit, what the project still leaves free of it and what the
    // split would add. A refusal is due when the third exceeds the second.
    const auto refused = [](const char* ATotal, std::int64_t ALimit, std::int64_t ALeft, std::int64_t AAdds) {
        return Format("Krok \"Podzial mapy na ekrany\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                      "%s: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                      {ATotal, AppNumberText(ALimit), AppNumberText(ALeft), AppNumberText(AAdds)});
    };
    // Fifteen fragments of 2048 x 2048 pixels (nearly all background) beside a template of that
    // size fill 67,108,864 pixels; each fragment keeps its cells in a layout of its own.
    const TCase cases[] = {
        {"pixels up to the limit", 2048, 2048, screens(0), 512 * 14 + 1, 1, 512, 256, ""},
        {"a pixel more", 2048, 2048, screens(1), 512 * 14 + 1, 1, 512, 256,
         refused("Piksele ekranow", 67108864, 62914559, 62914560)},
        {"screens up to the limit", 4, 8, screens(4093), 2, 1, 1, 1, ""},
        {"a screen more", 4, 8, screens(4094), 2, 1, 1, 1, refused("Ekrany", 4096, 1, 2)},
        {"world maps up to the limit", 4, 8, maps(4095, 1, 1), 1, 1, 1, 1, ""},
        {"a world map more", 4, 8, maps(4096, 1, 1), 1, 1, 1, 1, refused("Mapy swiata", 4096, 0, 1)},
        {"world map cells up to the limit", 4, 8, maps(1, 4095, 4097), 1, 1, 1, 1, ""},
        {"a world map cell more", 4, 8, maps(1, 4096, 4096), 1, 1, 1, 1,
         refused("Komorki map swiata", 16777216, 0, 1)},
        {"layout cells up to the limit", 4, 8, layouts(16777216 - 2), 2, 1, 1, 1, ""},
        {"a layout cell more", 4, 8, layouts(16777216 - 1), 2, 1, 1, 1,
         refused("Komorki ukladow znakowych ekranow", 16777216, 1, 2)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScreenWorldProject project;
        TScreenDocument& model = project.AddScreen("Wzor", c.TemplateWidth, c.TemplateHeight);
        model.SetGraphicsMode(agmFiveColorChar);
        c.Fill(project);
        const TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, c.MapWidth, c.MapHeight, {});
        // Only the plan is made and no split follows, so even the largest rows create no
        // fragments.
        const auto plan = [&] {
            PlanScreenWorldMigration({&map, &Document, &model, &project, {}},
                                     Options(c.ScreenWidth, c.ScreenHeight), &Target);
        };
        if (c.Message.empty())
            EXPECT_NO_THROW(plan());
        else
            EXPECT_TRUE(ThrowsMessage<Exception>(plan, c.Message));
    }
}

TEST(ScreenWorldMigration, SummaryText)
{
    // The figures are set by hand because the text only prints the report and computes nothing
    // from it. There is no line break after the last line; the question adds its own.
    TScreenWorldMigrationReport report;
    report.SourceWidthChars = 100;
    report.SourceHeightChars = 30;
    report.ScreenWidthChars = 40;
    report.ScreenHeightChars = 24;
    report.WorldWidthScreens = 3;
    report.WorldHeightScreens = 2;
    report.NewScreenCount = 6;
    report.BackgroundCellCount = 2760;
    EXPECT_EQ(FormatScreenWorldMigrationSummary(report),
              "Mapa zrodlowa: 100x30 znakow\r\nRozmiar ekranu: 40x24 znakow\r\nUklad mapy swiata: 3x2 ekranow\r\n"
              "Nowe ekrany: 6\r\nKomorki uzupelnione tlem: 2760");
}

TEST(ScreenWorldMigration, TheQuestionFollowsTheSummary)
{
    TScreenWorldMigrationReport report;
    report.NewScreenCount = 2;
    // Built from the summary function, so that a change in the summary's wording is checked by the
    // test above alone.
    EXPECT_EQ(ScreenWorldMigrationQuestion(report),
              FormatScreenWorldMigrationSummary(report) +
                  "\r\n\r\nDotychczasowa mapa znakowa i istniejace ekrany zostana zachowane.\r\n"
                  "Dodac nowe ekrany i mape swiata do projektu?");
}

// The command on a session in a character mode, with the port's messages and questions answered
// by the test.
class MigrationCommandFixture : public testing::Test {
protected:
    // The session ends up with two screens, ids 1 and 2, of which the first is active and bound.
    // The mode and the sets are put in place before the document is bound and the default screen
    // made.
    void SetUp() override
    {
        Session.SetGraphicsMode(agmFiveColorChar);
        FillDocument(Session.CharacterDocument(), agmFiveColorChar);
        Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran");
        Session.ActiveScreenContext().Project().AddScreen("Drugi", 160, 192);
        Port.ShowError = [this](const std::string& text) { Record(text, TMsgDlgType::mtError); };
        Port.ShowInformation = [this](const std::string& text) { Record(text, TMsgDlgType::mtInformation); };
        // Reads Answer at the time of the question, so a test may change it between two runs of
        // the command.
        Port.Confirm = [this](const std::string& question) {
            Record(question, TMsgDlgType::mtConfirmation);
            return Answer == mrYes;
        };
        Port.CaptureActiveScreen = [this] { Session.ActiveScreenContext().CaptureBoundScreen(nullptr); };
    }

    // All messages and questions go into one list, so tests can check their order as well as their
    // number.
    void Record(const std::string& AText, TMsgDlgType AType)
    {
        TAppMessageBox box;
        box.Text = AText;
        box.DialogType = AType;
        Boxes.push_back(box);
    }

    // The options dialog accepts what it offers; shown receives the offered defaults.
    void AcceptDialogDefaults(TScreenWorldMigrationOptions& shown)
    {
        // Keeps a reference to shown, which must live as long as the port may open the dialog. The
        // check passed in is not run, because the offered defaults are taken as they are.
        Port.ShowOptionsDialog = [&shown](const TScreenWorldMigrationOptions& ADefaults,
                                          const TSplitCheck&,
                                          TScreenWorldMigrationOptions& AOut) {
            shown = ADefaults;
            AOut = ADefaults;
            return true;
        };
    }

    // Takes every undo step off the session: their descriptions and the screen count each recorded.
    void TakeUndoSteps()
    {
        // Steps come off newest first and are inserted at the front, so UndoTexts reads from
        // oldest to newest. The two other fields are overwritten by each step and end with the
        // oldest one; -1 marks a step without a project. UndoTexts is not cleared here and the
        // history is left empty.
        while (auto step = Session.UndoManager().Pop()) {
            UndoTexts.insert(UndoTexts.begin(), step->Description);
            ScreensWhenUndoPushed = step->ScreenWorldProject ? step->ScreenWorldProject->ScreenCount() : -1;
            WorldMapWhenUndoPushed = step->SelectedWorldMapId;
        }
    }

    TEditorSession Session{160, 192};
    TScreenWorldMigrationPort Port;
    std::vector<TAppMessageBox> Boxes;
    std::vector<std::string> UndoTexts;
    // What a step recorded, not what the session holds now: it shows whether the state was saved
    // before or after the split.
    int ScreensWhenUndoPushed = -1;
    std::uint32_t WorldMapWhenUndoPushed = 0;
    TModalResult Answer = mrYes;
};

TEST_F(MigrationCommandFixture, AcceptedSplitIsOneUndoStep)
{
    const TCharacterMap map(1, "Las", TCharacterMapKind::cmkMap, 100, 30, {});
    TScreenWorldMigrationOptions defaults;
    AcceptDialogDefaults(defaults);
    std::vector<TEditorSessionChange> notices;
    // Subscribed before the selected map is set, yet one notice is expected in all. Selecting the
    // map therefore sends none, and the command gathers its changes into a single notice.
    const auto subscription = Session.Subscribe([&](const TEditorSessionChange& c) { notices.push_back(c); });
    // No map with id 5 exists; the number only has to reappear in the undo step, which must keep
    // the selection from before the split.
    Session.SetSelectedWorldMapId(5);
    EXPECT_TRUE(ExecuteScreenWorldMigration(Session, &map, Port));
    TakeUndoSteps();
    EXPECT_EQ(WorldMapWhenUndoPushed, 5u);

    using enum TEditorSessionChangePart;
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Parts(), (TEditorSessionChangeParts{escScreenContext, escMetadata, escHistory}));
    // The offered size is the active screen in cells: 160 / 4 = 40 by 192 / 8 = 24. Both names
    // derive from the map's name.
    EXPECT_EQ(defaults.ScreenWidthChars, 40);
    EXPECT_EQ(defaults.ScreenHeightChars, 24);
    EXPECT_EQ(defaults.ScreenNamePrefix, "Las ekran");
    EXPECT_EQ(defaults.WorldMapName, "Las");
    EXPECT_EQ(UndoTexts, std::vector<std::string>{"Podzial mapy na ekrany"});
    // Two screens in the step and eight in the project show that the step was recorded before the
    // split added its six.
    EXPECT_EQ(ScreensWhenUndoPushed, 2);
    const TScreenWorldProject& project = Session.ActiveScreenContext().Project();
    EXPECT_EQ(project.ScreenCount(), 8);
    EXPECT_EQ(project.MapCount(), 1);
    EXPECT_EQ(project.GetScreen(2).Name(), "Las ekran 1,1");
    // The active screen stays the one the user was on; the new screens are added behind it without
    // being opened.
    EXPECT_EQ(Session.ActiveScreenContext().ActiveScreenId(), 1u);
    EXPECT_TRUE(Session.Modified());

    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Text,
              "Mapa zrodlowa: 100x30 znakow\r\nRozmiar ekranu: 40x24 znakow\r\nUklad mapy swiata: 3x2 ekranow\r\n"
              "Nowe ekrany: 6\r\nKomorki uzupelnione tlem: 2760\r\n\r\nDotychczasowa mapa znakowa i istniejace "
              "ekrany zostana zachowane.\r\nDodac nowe ekrany i mape swiata do projektu?");
    EXPECT_EQ(Boxes[1].Text, "Dodano 6 ekranow oraz mape swiata 3x2.");
}

TEST_F(MigrationCommandFixture, SmallMapBecomesOneScreenOfItsOwnSize)
{
    const TCharacterMap map(1, "Maly", TCharacterMapKind::cmkMap, 10, 5, {});
    TScreenWorldMigrationOptions defaults;
    AcceptDialogDefaults(defaults);
    EXPECT_TRUE(ExecuteScreenWorldMigration(Session, &map, Port));
    TakeUndoSteps();
    // The map is smaller than the 40 x 24 screen, so the offered size shrinks to the map and no
    // background is needed.
    EXPECT_EQ(defaults.ScreenWidthChars, 10);
    EXPECT_EQ(defaults.ScreenHeightChars, 5);
    EXPECT_EQ(UndoTexts.size(), 1u);
    const TScreenWorldProject& project = Session.ActiveScreenContext().Project();
    ASSERT_EQ(project.ScreenCount(), 3);
    EXPECT_EQ(project.GetScreen(2).Name(), "Maly ekran 1,1");
    ASSERT_EQ(project.MapCount(), 1);
    EXPECT_EQ(project.GetMap(0).WidthScreens(), 1);
    EXPECT_EQ(project.GetMap(0).HeightScreens(), 1);
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text, "Dodano 1 ekranow oraz mape swiata 1x1.");
}

TEST_F(MigrationCommandFixture, DeclinedOrFailedSplitChangesNothing)
{
    const TCharacterMap map(1, "Maly", TCharacterMapKind::cmkMap, 10, 5, {});
    const TCharacterMap layout(2, "Ekran", TCharacterMapKind::cmkAtariScreen, 10, 5, {});
    struct TCase {
        const char* Name;
        const TCharacterMap* Map;
        TModalResult Answer;
        std::function<bool(const TScreenWorldMigrationOptions&, const TSplitCheck&, TScreenWorldMigrationOptions&)>
            Dialog;
        std::vector<std::string> Messages;
        // The default lets the other rows leave this out; only the last one clears the question's
        // slot.
        bool ConfirmSlot = true;
    };
    // Returns true without running the check it is given, so the command has to validate the
    // returned options again and report the error itself.
    auto blankPrefix = [](const TScreenWorldMigrationOptions& d, const TSplitCheck&, TScreenWorldMigrationOptions& o) {
        o = d;
        o.ScreenNamePrefix = " ";
        return true;
    };
    auto cancel = [](const TScreenWorldMigrationOptions&, const TSplitCheck&, TScreenWorldMigrationOptions&) {
        return false;
    };
    // An empty dialog slot lets the command go on with its defaults, so the first row gets as far
    // as the question. "summary" only marks that one box is expected, without comparing its text.
    // A screen layout is refused without a message, and so is a command that has no way to ask its
    // question: it must not go ahead unconfirmed.
    const TCase cases[] = {
        {"answered no", &map, mrNo, {}, {"summary"}},
        {"cancelled dialog", &map, mrYes, cancel, {}},
        {"screen layout", &layout, mrYes, {}, {}},
        {"invalid options", &map, mrYes, blankPrefix, {"Nazwa ekranow nie moze byc pusta."}},
        {"nobody to ask", &map, mrYes, {}, {}, false},
    };
    // A copy of the fixture's callback, put back for each row whose slot is not cleared.
    const auto confirm = Port.Confirm;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        Answer = c.Answer;
        Port.ShowOptionsDialog = c.Dialog;
        Port.Confirm = c.ConfirmSlot ? confirm : nullptr;
        EXPECT_FALSE(ExecuteScreenWorldMigration(Session, c.Map, Port));
        TakeUndoSteps();
        // Checked with ASSERT because Boxes[0] is read next and must exist.
        ASSERT_EQ(Boxes.size(), c.Messages.size());
        if (!c.Messages.empty() && c.Messages[0] != "summary") {
            EXPECT_EQ(Boxes[0].Text, c.Messages[0]);
        }
        EXPECT_TRUE(UndoTexts.empty());
        EXPECT_EQ(Session.ActiveScreenContext().Project().ScreenCount(), 2);
        EXPECT_FALSE(Session.Modified());
    }
}

TEST_F(MigrationCommandFixture, NeedsACharacterModeWithSets)
{
    const TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 10, 5, {});
    bool dialogShown = false;
    Port.ShowOptionsDialog = [&](const TScreenWorldMigrationOptions&, const TSplitCheck&,
                                 TScreenWorldMigrationOptions&) {
        dialogShown = true;
        return true;
    };
    // A pixel mode, set after the fixture's sets were filled, so it is the mode alone that is
    // refused. This happens before the dialog opens and is shown as information, not as an error.
    Session.SetGraphicsMode(agmFourColorWide);
    EXPECT_FALSE(ExecuteScreenWorldMigration(Session, &map, Port));
    TakeUndoSteps();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Konwersja mapy wymaga aktywnego znakowego trybu graficznego i charsetu.");
    EXPECT_EQ(Boxes[0].DialogType, TMsgDlgType::mtInformation);
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(UndoTexts.empty());
}

// Every message reaches the port looked up once, each part under the key of its own default text or
// format: an error raised by the model is shown as it was raised.
TEST_F(MigrationCommandFixture, MessagesComeFromTheTextCatalogue)
{
    // The lookup is global, so it is reset when the test ends, also when a failed ASSERT leaves it
    // early.
    struct LookupGuard {
        ~LookupGuard() { SetAppTextLookup({}); }
    } guard;
    // Puts the key in front of the text. A message looked up twice would carry two keys, and one
    // never looked up would carry none.
    SetAppTextLookup([](std::string_view key, std::string_view text) { return std::string(key) + "|" + std::string(text); });
    auto looked = [](const std::string& text) { return HashedTextKey("message", text) + "|" + text; };
    const TCharacterMap map(1, "Maly", TCharacterMapKind::cmkMap, 10, 5, {});
    // The summary is looked up as a format, before its numbers are filled in. The key therefore
    // belongs to the text with its placeholders, and stands once in front of the filled text.
    const std::string summary = "Mapa zrodlowa: %dx%d znakow\r\nRozmiar ekranu: %dx%d znakow\r\nUklad mapy swiata: "
                                "%dx%d ekranow\r\nNowe ekrany: %d\r\nKomorki uzupelnione tlem: %d";
    // The question is made of three separate lookups, the summary's format and two sentences, and
    // the line breaks between them belong to none of the texts.
    const std::string question = HashedTextKey("message", summary) +
                                 "|Mapa zrodlowa: 10x5 znakow\r\nRozmiar ekranu: 10x5 znakow\r\nUklad mapy swiata: "
                                 "1x1 ekranow\r\nNowe ekrany: 1\r\nKomorki uzupelnione tlem: 0\r\n\r\n" +
                                 looked("Dotychczasowa mapa znakowa i istniejace ekrany zostana zachowane.") + "\r\n" +
                                 looked("Dodac nowe ekrany i mape swiata do projektu?");
    const std::string done = "Dodano %d ekranow oraz mape swiata %dx%d.";

    Port.ShowOptionsDialog = [](const TScreenWorldMigrationOptions& d, const TSplitCheck&,
                                TScreenWorldMigrationOptions& o) {
        // The blank map name makes the model itself raise the error. Its text must reach the port
        // with one key, not looked up again on the way.
        o = d;
        o.WorldMapName = "";
        return true;
    };
    EXPECT_FALSE(ExecuteScreenWorldMigration(Session, &map, Port));
    Port.ShowOptionsDialog = {};
    EXPECT_TRUE(ExecuteScreenWorldMigration(Session, &map, Port));
    Session.SetGraphicsMode(agmFourColorWide);
    EXPECT_FALSE(ExecuteScreenWorldMigration(Session, &map, Port));

    // One entry per message of the three runs: the refused options, then question and closing
    // message of the accepted split, then the refusal in a pixel mode.
    const std::vector<std::pair<TMsgDlgType, std::string>> expected = {
        {TMsgDlgType::mtError, looked("Nazwa mapy swiata nie moze byc pusta.")},
        {TMsgDlgType::mtConfirmation, question},
        {TMsgDlgType::mtInformation, HashedTextKey("message", done) + "|Dodano 1 ekranow oraz mape swiata 1x1."},
        {TMsgDlgType::mtInformation, looked("Konwersja mapy wymaga aktywnego znakowego trybu graficznego i charsetu.")},
    };
    ASSERT_EQ(Boxes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Boxes[i].DialogType, expected[i].first) << i;
        EXPECT_EQ(Boxes[i].Text, expected[i].second) << i;
    }
}

// The summary's figures come before anything is made; the screens are made after Yes, with the
// work shown from the first screen to the last and ended before the closing message.
TEST_F(MigrationCommandFixture, TheScreensAreMadeAfterYesWhileTheWorkIsShown)
{
    // Logs its own construction and destruction, so the log shows when the work display opens and
    // closes in relation to the question and the messages.
    struct TIndicator : IWorkIndicator {
        explicit TIndicator(std::vector<std::string>& ALog) : Log(ALog) { Log.push_back("begin"); }
        ~TIndicator() override { Log.push_back("end"); }
        void Progress(std::int64_t ADone, std::int64_t ATotal) override
        {
            Log.push_back(std::to_string(ADone) + "/" + std::to_string(ATotal));
        }
        std::vector<std::string>& Log;
    };
    std::vector<std::string> log;
    // The indicator is handed over as a unique_ptr, so the command owns it and decides when it
    // ends.
    Port.BeginWork = [&log] { return std::make_unique<TIndicator>(log); };
    // Notes the number of screens at the moment of asking: still 2, so no screen has been added to
    // the project yet.
    Port.Confirm = [this, &log](const std::string&) {
        log.push_back("asked with " + std::to_string(Session.ActiveScreenContext().Project().ScreenCount()) +
                      " screens");
        return Answer == mrYes;
    };
    Port.ShowInformation = [&log](const std::string&) { log.push_back("done"); };
    const TCharacterMap map(1, "Las", TCharacterMapKind::cmkMap, 100, 30, {});

    Answer = mrNo;
    EXPECT_FALSE(ExecuteScreenWorldMigration(Session, &map, Port));
    // After No the work display is not even opened.
    EXPECT_EQ(log, std::vector<std::string>{"asked with 2 screens"});

    log.clear();
    Answer = mrYes;
    EXPECT_TRUE(ExecuteScreenWorldMigration(Session, &map, Port));
    // Progress starts at 0/6, before the first screen, and reaches 6/6 after the last. "end" comes
    // before "done", so the indicator is gone when the closing message appears.
    EXPECT_EQ(log, (std::vector<std::string>{"asked with 2 screens", "begin", "0/6", "1/6", "2/6", "3/6", "4/6", "5/6",
                                             "6/6", "end", "done"}));
    EXPECT_EQ(Session.ActiveScreenContext().Project().ScreenCount(), 8);
}

// A 1024 x 1024 map split twice into 300 x 256 screens: the second split would give a project of
// more pixels than its file holds, so it is refused before the question, with the file's limit,
// and the project, its history and its modified flag stay as the first split left them, a
// project that can be saved.
TEST_F(MigrationCommandFixture, ASplitAfterWhichTheProjectCouldNotBeSavedIsRefusedBeforeTheQuestion)
{
    const TCharacterMap map(1, "Kraina", TCharacterMapKind::cmkMap, 1024, 1024, {});
    Port.ShowOptionsDialog = [](const TScreenWorldMigrationOptions& ADefaults, const TSplitCheck&,
                                TScreenWorldMigrationOptions& AOut) {
        AOut = ADefaults;
        AOut.ScreenWidthChars = 300;
        AOut.ScreenHeightChars = 256;
        return true;
    };
    ASSERT_TRUE(ExecuteScreenWorldMigration(Session, &map, Port));
    TScreenWorldProject& project = Session.ActiveScreenContext().Project();
    // 1024 / 300 rounds up to 4 across and 1024 / 256 is 4 down, so 16 screens join the fixture's
    // two.
    ASSERT_EQ(project.ScreenCount(), 2 + 16);
    // The first split marked the session as modified. Clearing the flag lets the check at the end
    // notice the second run setting it.
    Session.SetModified(false);
    // Counted instead of popped, because TakeUndoSteps would empty the history that is to be
    // compared.
    const int undoSteps = Session.UndoManager().Count();
    Boxes.clear();
    // The second split would add what the first one did.
    const std::int64_t pixels = MeasureProjectFile(&project, nullptr).ScreenPixels;

    EXPECT_FALSE(ExecuteScreenWorldMigration(Session, &map, Port));
    EXPECT_EQ(Boxes.size(), 1u);
    if (!Boxes.empty()) {
        EXPECT_EQ(Boxes[0].DialogType, TMsgDlgType::mtError);
        EXPECT_EQ(Boxes[0].Text,
                  Format("Krok \"Podzial mapy na ekrany\" nie zostal wykonany: po nim projektu nie daloby sie "
                         "zapisac.\nPiksele ekranow: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                         {AppNumberText(ProjectMaxScreenPixels), AppNumberText(ProjectMaxScreenPixels - pixels),
                          AppNumberText(pixels - 2 * 160 * 192)}));
    }
    EXPECT_EQ(project.ScreenCount(), 2 + 16);
    EXPECT_EQ(project.MapCount(), 1);
    EXPECT_EQ(Session.UndoManager().Count(), undoSteps);
    EXPECT_FALSE(Session.Modified());
    // Writing the section to real bytes shows that the project left behind can still be saved.
    std::vector<std::uint8_t> bytes;
    TBinaryWriter writer(bytes);
    EXPECT_NO_THROW(WriteScreensSection(writer, &project, Session.ActiveScreenContext().ActiveScreenId()));
}

// A split that would run out of screen or map ids is refused before the question, with the
// model's own message, and changes nothing.
TEST_F(MigrationCommandFixture, ASplitThatWouldRunOutOfIdsIsRefusedBeforeTheQuestion)
{
    const TCharacterMap map(1, "Las", TCharacterMapKind::cmkMap, 100, 30, {});
    struct TCase {
        const char* Name;
        std::function<void(TScreenWorldProject&)> Prepare;
        std::string Message;
    };
    const TCase cases[] = {
        // Ids up to $FFFFFFFE are handed out; six screens from $FFFFFFFA would need $FFFFFFFF.
        {"screens", [](TScreenWorldProject& p) { p.AddScreenWithId(0xFFFFFFF9u, "Daleki", 160, 192); },
         "Wyczerpano identyfikatory ekranow."},
        {"maps", [](TScreenWorldProject& p) { p.AddMapWithId(0xFFFFFFFFu, "Ostatnia", 1, 1); },
         "Wyczerpano identyfikatory map."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row starts again from a project with the default screen alone, so the very high
        // screen id of the first row does not make the second one fail for the wrong reason.
        Session.ActiveScreenContext().Project().Clear();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran");
        c.Prepare(Session.ActiveScreenContext().Project());
        // Counted after Prepare, which adds a screen or a map of its own.
        const int screens = Session.ActiveScreenContext().Project().ScreenCount();
        const int maps = Session.ActiveScreenContext().Project().MapCount();
        Boxes.clear();
        EXPECT_FALSE(ExecuteScreenWorldMigration(Session, &map, Port));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].DialogType, TMsgDlgType::mtError);
        EXPECT_EQ(Boxes[0].Text, c.Message);
        TakeUndoSteps();
        EXPECT_TRUE(UndoTexts.empty());
        EXPECT_EQ(Session.ActiveScreenContext().Project().ScreenCount(), screens);
        EXPECT_EQ(Session.ActiveScreenContext().Project().MapCount(), maps);
    }
}

} // namespace
} // namespace orvik::screen_world_migration_tests

namespace orvik::screen_world_migration_proposal_tests {
namespace {

// A split whose screens would leave too much background: the dialog opens with, and after a
// refused OK shows, the tallest screen size that fits, which may be far below the one typed.
class MigrationProposalFixture : public testing::Test {
protected:
    // ShowInformation is left empty, so the command must manage without a closing message, and
    // Confirm agrees to everything. One set with a single character is enough for a valid split.
    void SetUp() override
    {
        Session.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        TCharacterDocument& document = Session.CharacterDocument();
        document.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        document.AddCharacterSet().SetUsedCount(1);
        Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran");
        Port.ShowError = [this](const std::string& AText) { Errors.push_back(AText); };
        Port.Confirm = [](const std::string&) { return true; };
        Port.CaptureActiveScreen = [this] { Session.ActiveScreenContext().CaptureBoundScreen(nullptr); };
    }
    TScreenWorldProject& Project() { return Session.ActiveScreenContext().Project(); }
    // Screens whose pixels leave room for ARoom more.
    void LeaveRoom(std::int64_t ARoom)
    {
        // What has to be filled: the limit less the wanted room and less the pixels the session
        // already has.
        std::int64_t left = ProjectMaxScreenPixels - ARoom - MeasureProjectFile(Session).ScreenPixels;
        while (left > 0) {
            // Screens are 2048 wide and as high as the rest allows, up to 2048. For a room of
            // 40000 beside one 160 x 192 screen, 67038144 pixels are left to fill: 15 full
            // screens, one of 2048 x 2013 and a rest of 960 x 1.
            const int rows = static_cast<int>(std::min<std::int64_t>(left / 2048, 2048));
            // Less than one full row remains. Without this branch the loop would subtract 0 and
            // never end.
            if (rows == 0) {
                Project().AddScreen("Reszta", static_cast<int>(left), 1);
                break;
            }
            Project().AddScreen("Duzy", 2048, rows);
            left -= std::int64_t{2048} * rows;
        }
    }

    TEditorSession Session{160, 192};
    TScreenWorldMigrationPort Port;
    std::vector<std::string> Errors;
};

TEST_F(MigrationProposalFixture, TheDialogShowsTheScreenSizeThatFits)
{
    // 40 x 30 characters of 4 x 8 pixels: 38,400 pixels in screens of 40 x 15, 61,440 in 40 x 24.
    const TCharacterMap map(1, "Kraina", TCharacterMapKind::cmkMap, 40, 30, {});
    // A height of 16 would still need two screens of 160 x 128, 40960 pixels in all, so 15 is the
    // tallest that fits into 40000.
    LeaveRoom(40000);
    const int screens = Project().ScreenCount();
    TScreenWorldMigrationOptions shown;
    std::vector<std::string> refusals;
    Port.ShowOptionsDialog = [&](const TScreenWorldMigrationOptions& ADefaults,
                                 const TDialogAcceptCheck<TScreenWorldMigrationOptions>& ACheck,
                                 TScreenWorldMigrationOptions& AOut) {
        // The offer is kept to show that the dialog already opens with a size that fits, not with
        // the active screen's 40 x 24.
        shown = ADefaults;
        // As the dialog does: the typed size refused, the proposal put in its fields, OK again.
        TScreenWorldMigrationOptions typed = ADefaults;
        typed.ScreenWidthChars = 40;
        typed.ScreenHeightChars = 24;
        std::string error;
        std::optional<TScreenWorldMigrationOptions> proposal;
        // The check must refuse the typed size and fill in both error and proposal. If it
        // accepted, returning false would end the command and the ASSERT below would fail.
        if (AcceptedByCheck(true, typed, ACheck, error, &proposal)) return false;
        refusals.push_back(error);
        // The proposal goes through the same check again, as a second OK would, and has to pass
        // without change.
        if (!proposal || !AcceptedByCheck(true, *proposal, ACheck, error)) return false;
        AOut = *proposal;
        return true;
    };
    ASSERT_TRUE(ExecuteScreenWorldMigration(Session, &map, Port));
    EXPECT_EQ(shown.ScreenWidthChars, 40);
    EXPECT_EQ(shown.ScreenHeightChars, 15);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find(DialogProposalNote()), std::string::npos) << refusals[0];
    EXPECT_TRUE(Errors.empty());
    // Two screens of 15 rows cover the 30 rows of the map. The first of them has the index that
    // was the screen count before the split.
    ASSERT_EQ(Project().ScreenCount(), screens + 2);
    EXPECT_EQ(Project().GetScreen(screens).Image().Height(), 15 * 8);
    EXPECT_FALSE(ProjectFileLimitExcess(MeasureProjectFile(Session)).has_value());
}

TEST_F(MigrationProposalFixture, NothingIsProposedWhereNoSmallerScreenFits)
{
    const TCharacterMap map(1, "Kraina", TCharacterMapKind::cmkMap, 40, 30, {});
    // The map alone has 40 * 30 cells of 32 pixels, 38400 in all. Any split needs at least that
    // many however small its screens, so no size fits into 30000.
    LeaveRoom(30000);
    TScreenWorldMigrationOptions typed;
    typed.ScreenWidthChars = 40;
    typed.ScreenHeightChars = 24;
    typed.ScreenNamePrefix = "Kraina ekran";
    typed.WorldMapName = "Kraina";
    // The last member is the session, which the sources built on a bare project leave out. The
    // proposal is asked for directly here, without the command and its dialog.
    const TScreenWorldMigrationSource source{&map, &Session.CharacterDocument(),
                                             Session.ActiveScreenContext().ActiveScreen(), &Project(), {}, &Session};
    EXPECT_FALSE(ProposeScreenWorldMigrationSize(source, typed, &Project()).has_value());
}

} // namespace
} // namespace orvik::screen_world_migration_proposal_tests

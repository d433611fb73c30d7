// A map split into screens and the world map of those screens exported, checked against results
// pinned as data: the new screens and world map, the summary, and every byte of every exported
// file. A change that makes this work faster must leave all of them as they are.
#include "exchange/WorldMapExport.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ScreenWorldFiles.h"
#include "platform/Hash.h"
#include "platform/TestFolder.h"
#include "support/Palettes.h"
#include "workspaces/ScreenWorldMigration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace orvik::map_split_export_results_tests {
namespace {

using enum TAtariGraphicsMode;
namespace fs = std::filesystem;

// A result reduced to its size and hash; equal results give equal pairs.
struct TPinned {
    std::string Name;
    std::size_t Size = 0;
    std::uint32_t Hash = 0;
    // Compares all three members, so a renamed file or screen fails just as changed bytes do. It
    // is also what lets whole vectors of results be compared at once.
    bool operator==(const TPinned&) const = default;
};

// Prints a result in the form of a table row, with the hash as eight hex digits. GoogleTest finds
// this operator too and uses it to show results when a comparison fails.
std::ostream& operator<<(std::ostream& AOut, const TPinned& APinned)
{
    char hash[16];
    std::snprintf(hash, sizeof hash, "0x%08X", APinned.Hash);
    return AOut << "{\"" << APinned.Name << "\", " << APinned.Size << ", " << hash << "}";
}

// The whole list, one result a line, as the tables below hold it.
std::string Listing(const std::vector<TPinned>& AList)
{
    std::ostringstream out;
    // The newline comes before each entry, so the list begins on a line of its own after the text
    // of the failure.
    for (const TPinned& pinned : AList) out << "\n    " << pinned << ",";
    return out.str();
}

TPinned Pin(std::string AName, const std::vector<std::uint8_t>& ABytes)
{
    // The hash runs over every byte; the size kept beside it also tells apart contents of
    // different length whose 32-bit hashes happen to agree.
    return {std::move(AName), ABytes.size(), Fnv1a32(ABytes)};
}

// A five-colour session whose map of 37 x 29 cells names both character sets (one per twelve
// columns, the background cell's set at the right edge, so that a raw Atari screen can hold each
// row), inverse cells, a flagged cell and characters the set does not have; the active screen has
// a DLI program and players.
class SplitAndExport : public testing::Test {
protected:
    // GoogleTest runs this before each test on a new fixture object, so both tests split an
    // identical session. All of the content comes from constants and fixed formulas, and the
    // pinned hashes depend on them: changing a value here can change the tables below.
    void SetUp() override
    {
        Session.SetGraphicsMode(agmFiveColorChar);
        TCharacterDocument& document = Session.CharacterDocument();
        // Set 0 counts 96 characters as used and set 1 counts 40, while the map below asks for
        // numbers below 100 and below 44. That is how it comes to name characters beyond the used
        // ones.
        for (int s = 0; s < 2; ++s) {
            TCharacterSet& set = document.AddCharacterSet();
            set.SetUsedCount(s == 0 ? 96 : 40);
            // Repeatable bytes that differ between the sets: the term with i >> 3 shifts the
            // pattern for each group of 8 bytes, and s * 101 separates the sets. Byte 8 is 296 +
            // 13 = 309, cut to 53, in set 0 and 154 in set 1.
            for (int i = 0; i < CharacterSetDataSize; ++i)
                set.SetByte(i, static_cast<std::uint8_t>((i * 37 + s * 101 + (i >> 3) * 13) & 0xFF));
        }
        TDliColorEntry& entry = Session.DliProgram().Add();
        entry.Line = 9;
        entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
        entry.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x36;
        TPmgDocument& pmg = Session.PmgDocument();
        pmg.SetEnabled(true);
        pmg.SetPlayerColors({0x1A, 0x2C, 0x44, 0x86});
        pmg.SetPlayerHPos({60, 90, 120, 150});
        // The character sets, the DLI entry and the players are filled in before the document is
        // bound and the first screen is set up. Wzor and Inny are the project's two screens before
        // the split, which is why the new ones start at id 3 and index 2.
        Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Wzor");
        Session.ActiveScreenContext().Project().AddScreen("Inny", 160, 192);

        // Used for the cells past the map's edge: set 1, character 3. The split covers 48 x 30
        // cells, so columns 37 to 47 and row 29 are filled with it.
        Session.TileProject().SetBackgroundCell({1, 3, false, 0});
        Map = &Session.TileProject().AddMap("Las", TCharacterMapKind::cmkMap, 37, 29);
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x) {
                // Columns 0 to 11 take set 0, 12 to 23 set 1, 24 to 35 set 0 and column 36 set 1,
                // so a screen 12 columns wide has a single set in each of its rows.
                const std::uint16_t set = static_cast<std::uint16_t>(x / 12 % 2);
                // (8, 19) gives 40 + 57 = 97 in set 0, and (12, 8) gives 84 % 44 = 40 in set 1;
                // both are beyond the characters in use, 0 to 95 and 0 to 39. Cells whose x + y is
                // a multiple of 7 are inverse.
                TCharacterCellRef cell{set, static_cast<std::uint8_t>((x * 5 + y * 3) % (set == 0 ? 100 : 44)),
                                       (x + y) % 7 == 0, 0};
                if (x == 11 && y == 4) cell.Flags = 1;
                Map->SetCell(x, y, cell);
            }
    }

    // Runs the command with the options dialog giving 12 x 10 screens and Yes to the question.
    void Split()
    {
        TScreenWorldMigrationPort port;
        port.ShowOptionsDialog = [](const TScreenWorldMigrationOptions& ADefaults,
                                    const TDialogAcceptCheck<TScreenWorldMigrationOptions>&,
                                    TScreenWorldMigrationOptions& AOut) {
            // The defaults have to be copied first, or they would overwrite the two sizes. The
            // other options stay as the command proposes them, and returning true accepts the
            // dialog.
            AOut = ADefaults;
            AOut.ScreenWidthChars = 12;
            AOut.ScreenHeightChars = 10;
            return true;
        };
        port.CaptureActiveScreen = [this] { Session.ActiveScreenContext().CaptureBoundScreen(nullptr); };
        // Recorded as well as answered, so a test can check the text and that it was asked just
        // once.
        port.Confirm = [this](const std::string& AQuestion) {
            Questions.push_back(AQuestion);
            return true;
        };
        port.ShowInformation = [this](const std::string& AText) { Messages.push_back(AText); };
        // Errors go into the same list with a prefix, so a test that expects exactly one message
        // also fails when an error is reported.
        port.ShowError = [this](const std::string& AText) { Messages.push_back("error " + AText); };
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves only Split():
        // the calling test goes on to its own checks.
        ASSERT_TRUE(ExecuteScreenWorldMigration(Session, Map, port));
    }

    const TScreenWorldProject& Project() const { return Session.ActiveScreenContext().Project(); }

    TEditorSession Session{160, 192};
    // Refers to the map held by the session's tile project; null until SetUp() has added it.
    TCharacterMap* Map = nullptr;
    std::vector<std::string> Questions;
    std::vector<std::string> Messages;
};

// 37 columns in screens of 12 need 4 screens across, and 29 rows in screens of 10 need 3 down,
// which gives the 4x3 layout with 12 screens. The filled cells number 48 * 30 - 37 * 29 = 1440 -
// 1073 = 367, the figure in the question.
TEST_F(SplitAndExport, TheNewScreensWorldMapAndSummary)
{
    Split();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], "Mapa zrodlowa: 37x29 znakow\r\nRozmiar ekranu: 12x10 znakow\r\nUklad mapy swiata: 4x3 "
                            "ekranow\r\nNowe ekrany: 12\r\nKomorki uzupelnione tlem: 367\r\n\r\nDotychczasowa mapa "
                            "znakowa i istniejace ekrany zostana zachowane.\r\nDodac nowe ekrany i mape swiata do "
                            "projektu?");
    EXPECT_EQ(Messages, std::vector<std::string>{"Dodano 12 ekranow oraz mape swiata 4x3."});

    const TScreenWorldProject& project = Project();
    // The two screens from SetUp() and the twelve new ones. Both counts are checked with ASSERT
    // because the code after them fetches maps and screens by index.
    ASSERT_EQ(project.ScreenCount(), 14);
    ASSERT_EQ(project.MapCount(), 1);
    const TWorldMap& world = project.GetMap(0);
    EXPECT_EQ(world.Id(), 1u);
    EXPECT_EQ(world.Name(), "Las");
    EXPECT_EQ(world.Description(), "Utworzona z mapy znakowej \"Las\".");
    // The ids run along the rows: 3 to 6 form the top row and 7 begins the second. Screen names
    // count from one with the column first, so id 6 is 4,1 and id 7 is 1,2.
    EXPECT_EQ(std::vector<std::uint32_t>(world.ScreenIds().begin(), world.ScreenIds().end()),
              (std::vector<std::uint32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // Both counters stand one past the last id given out, 14 for screens and 1 for maps.
    EXPECT_EQ(project.NextScreenId(), 15u);
    EXPECT_EQ(project.NextMapId(), 2u);

    // Each screen as its asset file holds it: picture, mask, characters, layout and the rest.
    std::vector<TPinned> screens;
    // Begins at 2 to skip the screens that were there before the split.
    for (int i = 2; i < project.ScreenCount(); ++i) {
        const TScreenDocument& screen = project.GetScreen(i);
        screens.push_back(Pin(screen.Name() + " | " + screen.Description(),
                              BuildScreenFile(&screen)));
    }
    // All twelve files have the same size, so it is the hash that tells a changed picture or
    // layout. The same sizes and hashes come back in the .orvscreen rows of the export test, so a
    // change to these bytes fails both tests.
    const std::vector<TPinned> expected = {
        {"Las ekran 1,1 | Fragment 1,1 mapy znakowej \"Las\".", 16552, 0x51A4080B},
        {"Las ekran 2,1 | Fragment 2,1 mapy znakowej \"Las\".", 16552, 0x6EEEEBB9},
        {"Las ekran 3,1 | Fragment 3,1 mapy znakowej \"Las\".", 16552, 0x9A1F052E},
        {"Las ekran 4,1 | Fragment 4,1 mapy znakowej \"Las\".", 16552, 0x1E783EC7},
        {"Las ekran 1,2 | Fragment 1,2 mapy znakowej \"Las\".", 16552, 0x13F6F2B1},
        {"Las ekran 2,2 | Fragment 2,2 mapy znakowej \"Las\".", 16552, 0xD0D20144},
        {"Las ekran 3,2 | Fragment 3,2 mapy znakowej \"Las\".", 16552, 0x718F626E},
        {"Las ekran 4,2 | Fragment 4,2 mapy znakowej \"Las\".", 16552, 0xC92D667A},
        {"Las ekran 1,3 | Fragment 1,3 mapy znakowej \"Las\".", 16552, 0x9AA5F802},
        {"Las ekran 2,3 | Fragment 2,3 mapy znakowej \"Las\".", 16552, 0xA6E2110D},
        {"Las ekran 3,3 | Fragment 3,3 mapy znakowej \"Las\".", 16552, 0x5488D6CD},
        {"Las ekran 4,3 | Fragment 4,3 mapy znakowej \"Las\".", 16552, 0xC7FB3062},
    };
    // On failure the message carries the whole list as produced, in the form of the table, so
    // every row that differs can be seen at once.
    EXPECT_EQ(screens, expected) << Listing(screens);
}

// The export set with the default options (character data as cells), and with raw Atari screens.
TEST_F(SplitAndExport, EveryExportedFileByteForByte)
{
    // One split serves both cases: they export the same world map, and their tables differ through
    // the character data format.
    Split();
    // Each code gets a colour of its own, for instance (100, 44, 155) for code 100, where 300 is
    // cut to 44. Two codes mixed up in a picture therefore change its pixels, which the pinned
    // .png files are there to show.
    const TAtariPalette palette = test::PaletteOf([](int code) {
        return RGBToColor(static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code * 3),
                          static_cast<std::uint8_t>(255 - code));
    });
    struct TCase {
        const char* Name;
        // 0 gives each screen a .cells file, 1 a .scr and a .charmap instead. The other files of a
        // screen are pinned to the same contents in both tables, while las.worldmap.json differs.
        int CharacterDataFormat;
        // Held in the order of the sorted paths. They sort as text, so screen 10 comes before
        // screen 3, and the three files of the whole map lead because a dot sorts before an
        // underscore. The first table has 3 + 12 * 6 = 75 files, the second 3 + 12 * 7 = 87.
        std::vector<TPinned> Files;
    };
    // Sizes follow from the 12 x 10 screens: 360 bytes of .cells are 3 for each cell, 120 bytes of
    // .scr are 1, and 48 bytes of .screenids are 4 for each screen. Screens 11 and 13 have the
    // longer .dli.asm, 2871 bytes against 2642; they are the two that mix sets, with set 0 in
    // their first nine rows and background from set 1 in the last, which lies below the map. The
    // .fnt and .pmg contents are the same for all twelve screens.
    const TCase cases[] = {
        {"cells",
         0,
         {
             {"las.png", 24015, 0x3B0B57EC},
             {"las.screenids", 48, 0x0EE79A49},
             {"las.worldmap.json", 11045, 0xA6501620},
             {"las_screen_10_Las_ekran_4_2.cells", 360, 0x8BE74802},
             {"las_screen_10_Las_ekran_4_2.dli.asm", 2642, 0x0D55E937},
             {"las_screen_10_Las_ekran_4_2.fnt", 2048, 0xAB1A71C5},
             {"las_screen_10_Las_ekran_4_2.orvscreen", 16552, 0xC92D667A},
             {"las_screen_10_Las_ekran_4_2.pmg", 1024, 0x1F116DC5},
             {"las_screen_10_Las_ekran_4_2.png", 996, 0xA577DBE3},
             {"las_screen_11_Las_ekran_1_3.cells", 360, 0xCF11EC71},
             {"las_screen_11_Las_ekran_1_3.dli.asm", 2871, 0xFC61941C},
             {"las_screen_11_Las_ekran_1_3.fnt", 2048, 0xAB1A71C5},
             {"las_screen_11_Las_ekran_1_3.orvscreen", 16552, 0x9AA5F802},
             {"las_screen_11_Las_ekran_1_3.pmg", 1024, 0x1F116DC5},
             {"las_screen_11_Las_ekran_1_3.png", 2589, 0xD5702E2E},
             {"las_screen_12_Las_ekran_2_3.cells", 360, 0x641F6201},
             {"las_screen_12_Las_ekran_2_3.dli.asm", 2642, 0x0D55E937},
             {"las_screen_12_Las_ekran_2_3.fnt", 2048, 0xAB1A71C5},
             {"las_screen_12_Las_ekran_2_3.orvscreen", 16552, 0xA6E2110D},
             {"las_screen_12_Las_ekran_2_3.pmg", 1024, 0x1F116DC5},
             {"las_screen_12_Las_ekran_2_3.png", 2675, 0xB6A1CF09},
             {"las_screen_13_Las_ekran_3_3.cells", 360, 0x814ED579},
             {"las_screen_13_Las_ekran_3_3.dli.asm", 2871, 0xFC61941C},
             {"las_screen_13_Las_ekran_3_3.fnt", 2048, 0xAB1A71C5},
             {"las_screen_13_Las_ekran_3_3.orvscreen", 16552, 0x5488D6CD},
             {"las_screen_13_Las_ekran_3_3.pmg", 1024, 0x1F116DC5},
             {"las_screen_13_Las_ekran_3_3.png", 2634, 0x35D46085},
             {"las_screen_14_Las_ekran_4_3.cells", 360, 0xF34E9906},
             {"las_screen_14_Las_ekran_4_3.dli.asm", 2642, 0x0D55E937},
             {"las_screen_14_Las_ekran_4_3.fnt", 2048, 0xAB1A71C5},
             {"las_screen_14_Las_ekran_4_3.orvscreen", 16552, 0xC7FB3062},
             {"las_screen_14_Las_ekran_4_3.pmg", 1024, 0x1F116DC5},
             {"las_screen_14_Las_ekran_4_3.png", 1043, 0x09C9349E},
             {"las_screen_3_Las_ekran_1_1.cells", 360, 0x39971CB5},
             {"las_screen_3_Las_ekran_1_1.dli.asm", 2642, 0x2426208E},
             {"las_screen_3_Las_ekran_1_1.fnt", 2048, 0xAB1A71C5},
             {"las_screen_3_Las_ekran_1_1.orvscreen", 16552, 0x51A4080B},
             {"las_screen_3_Las_ekran_1_1.pmg", 1024, 0x1F116DC5},
             {"las_screen_3_Las_ekran_1_1.png", 2658, 0x1B7991AA},
             {"las_screen_4_Las_ekran_2_1.cells", 360, 0x4B67C4B1},
             {"las_screen_4_Las_ekran_2_1.dli.asm", 2642, 0x0D55E937},
             {"las_screen_4_Las_ekran_2_1.fnt", 2048, 0xAB1A71C5},
             {"las_screen_4_Las_ekran_2_1.orvscreen", 16552, 0x6EEEEBB9},
             {"las_screen_4_Las_ekran_2_1.pmg", 1024, 0x1F116DC5},
             {"las_screen_4_Las_ekran_2_1.png", 2831, 0xAE0A1467},
             {"las_screen_5_Las_ekran_3_1.cells", 360, 0x04B0CEE9},
             {"las_screen_5_Las_ekran_3_1.dli.asm", 2642, 0x2426208E},
             {"las_screen_5_Las_ekran_3_1.fnt", 2048, 0xAB1A71C5},
             {"las_screen_5_Las_ekran_3_1.orvscreen", 16552, 0x9A1F052E},
             {"las_screen_5_Las_ekran_3_1.pmg", 1024, 0x1F116DC5},
             {"las_screen_5_Las_ekran_3_1.png", 2766, 0xAA40EAB2},
             {"las_screen_6_Las_ekran_4_1.cells", 360, 0x009D2756},
             {"las_screen_6_Las_ekran_4_1.dli.asm", 2642, 0x0D55E937},
             {"las_screen_6_Las_ekran_4_1.fnt", 2048, 0xAB1A71C5},
             {"las_screen_6_Las_ekran_4_1.orvscreen", 16552, 0x1E783EC7},
             {"las_screen_6_Las_ekran_4_1.pmg", 1024, 0x1F116DC5},
             {"las_screen_6_Las_ekran_4_1.png", 1079, 0x1257A05B},
             {"las_screen_7_Las_ekran_1_2.cells", 360, 0xBDB78731},
             {"las_screen_7_Las_ekran_1_2.dli.asm", 2642, 0x2426208E},
             {"las_screen_7_Las_ekran_1_2.fnt", 2048, 0xAB1A71C5},
             {"las_screen_7_Las_ekran_1_2.orvscreen", 16552, 0x13F6F2B1},
             {"las_screen_7_Las_ekran_1_2.pmg", 1024, 0x1F116DC5},
             {"las_screen_7_Las_ekran_1_2.png", 2848, 0x7424A7EA},
             {"las_screen_8_Las_ekran_2_2.cells", 360, 0x470239ED},
             {"las_screen_8_Las_ekran_2_2.dli.asm", 2642, 0x0D55E937},
             {"las_screen_8_Las_ekran_2_2.fnt", 2048, 0xAB1A71C5},
             {"las_screen_8_Las_ekran_2_2.orvscreen", 16552, 0xD0D20144},
             {"las_screen_8_Las_ekran_2_2.pmg", 1024, 0x1F116DC5},
             {"las_screen_8_Las_ekran_2_2.png", 2797, 0x4962D5C0},
             {"las_screen_9_Las_ekran_3_2.cells", 360, 0xF9BC13B1},
             {"las_screen_9_Las_ekran_3_2.dli.asm", 2642, 0x2426208E},
             {"las_screen_9_Las_ekran_3_2.fnt", 2048, 0xAB1A71C5},
             {"las_screen_9_Las_ekran_3_2.orvscreen", 16552, 0x718F626E},
             {"las_screen_9_Las_ekran_3_2.pmg", 1024, 0x1F116DC5},
             {"las_screen_9_Las_ekran_3_2.png", 2884, 0xC2AD4276},
         }},
        {"raw screens",
         1,
         {
             {"las.png", 24015, 0x3B0B57EC},
             {"las.screenids", 48, 0x0EE79A49},
             {"las.worldmap.json", 11758, 0x3C22A395},
             {"las_screen_10_Las_ekran_4_2.charmap", 65, 0x67DD83ED},
             {"las_screen_10_Las_ekran_4_2.dli.asm", 2642, 0x0D55E937},
             {"las_screen_10_Las_ekran_4_2.fnt", 2048, 0xAB1A71C5},
             {"las_screen_10_Las_ekran_4_2.orvscreen", 16552, 0xC92D667A},
             {"las_screen_10_Las_ekran_4_2.pmg", 1024, 0x1F116DC5},
             {"las_screen_10_Las_ekran_4_2.png", 996, 0xA577DBE3},
             {"las_screen_10_Las_ekran_4_2.scr", 120, 0xC78BFFB2},
             {"las_screen_11_Las_ekran_1_3.charmap", 65, 0xBA3EBDE0},
             {"las_screen_11_Las_ekran_1_3.dli.asm", 2871, 0xFC61941C},
             {"las_screen_11_Las_ekran_1_3.fnt", 2048, 0xAB1A71C5},
             {"las_screen_11_Las_ekran_1_3.orvscreen", 16552, 0x9AA5F802},
             {"las_screen_11_Las_ekran_1_3.pmg", 1024, 0x1F116DC5},
             {"las_screen_11_Las_ekran_1_3.png", 2589, 0xD5702E2E},
             {"las_screen_11_Las_ekran_1_3.scr", 120, 0x8728AD0D},
             {"las_screen_12_Las_ekran_2_3.charmap", 65, 0x67DD83ED},
             {"las_screen_12_Las_ekran_2_3.dli.asm", 2642, 0x0D55E937},
             {"las_screen_12_Las_ekran_2_3.fnt", 2048, 0xAB1A71C5},
             {"las_screen_12_Las_ekran_2_3.orvscreen", 16552, 0xA6E2110D},
             {"las_screen_12_Las_ekran_2_3.pmg", 1024, 0x1F116DC5},
             {"las_screen_12_Las_ekran_2_3.png", 2675, 0xB6A1CF09},
             {"las_screen_12_Las_ekran_2_3.scr", 120, 0x234603F1},
             {"las_screen_13_Las_ekran_3_3.charmap", 65, 0xBA3EBDE0},
             {"las_screen_13_Las_ekran_3_3.dli.asm", 2871, 0xFC61941C},
             {"las_screen_13_Las_ekran_3_3.fnt", 2048, 0xAB1A71C5},
             {"las_screen_13_Las_ekran_3_3.orvscreen", 16552, 0x5488D6CD},
             {"las_screen_13_Las_ekran_3_3.pmg", 1024, 0x1F116DC5},
             {"las_screen_13_Las_ekran_3_3.png", 2634, 0x35D46085},
             {"las_screen_13_Las_ekran_3_3.scr", 120, 0xD8E252A5},
             {"las_screen_14_Las_ekran_4_3.charmap", 65, 0x67DD83ED},
             {"las_screen_14_Las_ekran_4_3.dli.asm", 2642, 0x0D55E937},
             {"las_screen_14_Las_ekran_4_3.fnt", 2048, 0xAB1A71C5},
             {"las_screen_14_Las_ekran_4_3.orvscreen", 16552, 0xC7FB3062},
             {"las_screen_14_Las_ekran_4_3.pmg", 1024, 0x1F116DC5},
             {"las_screen_14_Las_ekran_4_3.png", 1043, 0x09C9349E},
             {"las_screen_14_Las_ekran_4_3.scr", 120, 0x766B6586},
             {"las_screen_3_Las_ekran_1_1.charmap", 65, 0xD75D1897},
             {"las_screen_3_Las_ekran_1_1.dli.asm", 2642, 0x2426208E},
             {"las_screen_3_Las_ekran_1_1.fnt", 2048, 0xAB1A71C5},
             {"las_screen_3_Las_ekran_1_1.orvscreen", 16552, 0x51A4080B},
             {"las_screen_3_Las_ekran_1_1.pmg", 1024, 0x1F116DC5},
             {"las_screen_3_Las_ekran_1_1.png", 2658, 0x1B7991AA},
             {"las_screen_3_Las_ekran_1_1.scr", 120, 0x38182495},
             {"las_screen_4_Las_ekran_2_1.charmap", 65, 0x67DD83ED},
             {"las_screen_4_Las_ekran_2_1.dli.asm", 2642, 0x0D55E937},
             {"las_screen_4_Las_ekran_2_1.fnt", 2048, 0xAB1A71C5},
             {"las_screen_4_Las_ekran_2_1.orvscreen", 16552, 0x6EEEEBB9},
             {"las_screen_4_Las_ekran_2_1.pmg", 1024, 0x1F116DC5},
             {"las_screen_4_Las_ekran_2_1.png", 2831, 0xAE0A1467},
             {"las_screen_4_Las_ekran_2_1.scr", 120, 0x5532557D},
             {"las_screen_5_Las_ekran_3_1.charmap", 65, 0xD75D1897},
             {"las_screen_5_Las_ekran_3_1.dli.asm", 2642, 0x2426208E},
             {"las_screen_5_Las_ekran_3_1.fnt", 2048, 0xAB1A71C5},
             {"las_screen_5_Las_ekran_3_1.orvscreen", 16552, 0x9A1F052E},
             {"las_screen_5_Las_ekran_3_1.pmg", 1024, 0x1F116DC5},
             {"las_screen_5_Las_ekran_3_1.png", 2766, 0xAA40EAB2},
             {"las_screen_5_Las_ekran_3_1.scr", 120, 0x2C21B6B9},
             {"las_screen_6_Las_ekran_4_1.charmap", 65, 0x67DD83ED},
             {"las_screen_6_Las_ekran_4_1.dli.asm", 2642, 0x0D55E937},
             {"las_screen_6_Las_ekran_4_1.fnt", 2048, 0xAB1A71C5},
             {"las_screen_6_Las_ekran_4_1.orvscreen", 16552, 0x1E783EC7},
             {"las_screen_6_Las_ekran_4_1.pmg", 1024, 0x1F116DC5},
             {"las_screen_6_Las_ekran_4_1.png", 1079, 0x1257A05B},
             {"las_screen_6_Las_ekran_4_1.scr", 120, 0x601F761E},
             {"las_screen_7_Las_ekran_1_2.charmap", 65, 0xD75D1897},
             {"las_screen_7_Las_ekran_1_2.dli.asm", 2642, 0x2426208E},
             {"las_screen_7_Las_ekran_1_2.fnt", 2048, 0xAB1A71C5},
             {"las_screen_7_Las_ekran_1_2.orvscreen", 16552, 0x13F6F2B1},
             {"las_screen_7_Las_ekran_1_2.pmg", 1024, 0x1F116DC5},
             {"las_screen_7_Las_ekran_1_2.png", 2848, 0x7424A7EA},
             {"las_screen_7_Las_ekran_1_2.scr", 120, 0x53DC3231},
             {"las_screen_8_Las_ekran_2_2.charmap", 65, 0x67DD83ED},
             {"las_screen_8_Las_ekran_2_2.dli.asm", 2642, 0x0D55E937},
             {"las_screen_8_Las_ekran_2_2.fnt", 2048, 0xAB1A71C5},
             {"las_screen_8_Las_ekran_2_2.orvscreen", 16552, 0xD0D20144},
             {"las_screen_8_Las_ekran_2_2.pmg", 1024, 0x1F116DC5},
             {"las_screen_8_Las_ekran_2_2.png", 2797, 0x4962D5C0},
             {"las_screen_8_Las_ekran_2_2.scr", 120, 0x29755769},
             {"las_screen_9_Las_ekran_3_2.charmap", 65, 0xD75D1897},
             {"las_screen_9_Las_ekran_3_2.dli.asm", 2642, 0x2426208E},
             {"las_screen_9_Las_ekran_3_2.fnt", 2048, 0xAB1A71C5},
             {"las_screen_9_Las_ekran_3_2.orvscreen", 16552, 0x718F626E},
             {"las_screen_9_Las_ekran_3_2.pmg", 1024, 0x1F116DC5},
             {"las_screen_9_Las_ekran_3_2.png", 2884, 0xC2AD4276},
             {"las_screen_9_Las_ekran_3_2.scr", 120, 0x37976A91},
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case has a folder object of its own, so that the listing below holds the files of
        // one export.
        const test::TTestFolder folder;
        TWorldMapExportOptions options = DefaultWorldMapExportOptions();
        options.CharacterDataFormat = c.CharacterDataFormat;
        // The path names a single file, but the export puts the whole set beside it in the folder.
        ExportWorldMap(folder.Path() / "las.worldmap.json", &Project().GetMap(0), &Project(), options, &palette);
        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(folder.Path())) written.push_back(entry.path());
        // directory_iterator gives its entries in no particular order, so they are sorted to line
        // up with the tables.
        std::sort(written.begin(), written.end());
        std::vector<TPinned> files;
        for (const fs::path& path : written) {
            // Binary mode keeps the bytes as they are; on platforms that translate line endings in
            // text mode, sizes and hashes would come out different.
            std::ifstream in(path, std::ios::binary);
            // The file name is pinned without the folder. istreambuf_iterator delivers every byte,
            // where istream_iterator would skip white space. A file that cannot be opened gives
            // size 0, which matches no row.
            files.push_back(Pin(path.filename().string(),
                                {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}));
        }
        // Vectors of different length are unequal, so an extra or a missing file fails as well as
        // a changed one.
        EXPECT_EQ(files, c.Files) << Listing(files);
    }
}

} // namespace
} // namespace orvik::map_split_export_results_tests

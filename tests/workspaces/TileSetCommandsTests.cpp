/*
 * Runs the tile-set commands against a scripted user interface and checks what they ask, announce
 * and change. The fixture fills a command port with functions that answer from its fields and log
 * each question, notification and error, so a test sets the answers, runs a command and reads the
 * logs and the project. A second fixture fills the project to a chosen distance from a file limit.
 * A table of commands then runs twice per row, once with exactly enough room and once with one too
 * little.
 */
#include "workspaces/TileSetCommands.h"

#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectTileSection.h"
#include "model/files/TileSetFile.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orvik::tile_set_commands_tests {
namespace {

namespace fs = std::filesystem;

// The preview adds up the cells of the tiles: 2 * 2 + 3 * 1 = 7. For a map the kind is shown as
// its number.
TEST(TileSetSaveSuggestion, NamesTheSetAndCountsItsCells)
{
    TTileProject project;
    TTileSet& set = project.AddTileSet("S");
    set.AddTile("a", 2, 2, {});
    set.AddTile("b", 3, 1, {});
    const TTileMapSaveSuggestion suggestion = TileSetSaveSuggestion(set);
    EXPECT_EQ(suggestion.SuggestedFileName, "S.orvtileset");
    EXPECT_EQ(suggestion.PreviewLines, (std::vector<std::string>{"Nazwa: S", "Tilesy: 2", "Komorki lacznie: 7"}));

    TCharacterMap& map = project.AddMap("M", TCharacterMapKind::cmkMap, 64, 30);
    const TTileMapSaveSuggestion mapSuggestion = MapSaveSuggestion(map);
    EXPECT_EQ(mapSuggestion.SuggestedFileName, "M.orvmap");
    EXPECT_EQ(mapSuggestion.PreviewLines,
              (std::vector<std::string>{"Nazwa: M", "Ekran znakowy: 64 x 30 znakow", "Rodzaj mapy: 1"}));
}

// A set's name is free text but becomes a file name, so separators and dot-dot parts must not
// survive into the suggestion.
TEST(TileSetSaveSuggestion, NameNeverPointsIntoAnotherFolder)
{
    for (const char* name : {"../../etc/passwd", "a/b", "..", "/abs", "x\\..\\y", ""}) {
        SCOPED_TRACE(name);
        const std::string file = TileMapSuggestedFileName(name, ".orvtileset");
        const fs::path path(file);
        EXPECT_FALSE(path.has_parent_path());
        EXPECT_EQ(file.find('/'), std::string::npos);
        // Checked apart from has_parent_path, because a POSIX path treats the backslash as an
        // ordinary character.
        EXPECT_EQ(file.find('\\'), std::string::npos);
        EXPECT_EQ(path.stem().string().find(".."), std::string::npos);
        // This also covers the empty name: a file called just ".orvtileset" has no extension for
        // std::filesystem, so the suggestion must put something before the dot.
        EXPECT_EQ(path.extension(), ".orvtileset");
    }
}

// The tile preview as the commands see it: a selection, answers to every question, and a record of
// the notifications in order.
class CommandsFixture : public testing::Test {
public:
    // The port is filled completely before the commands are created from it. The functions capture
    // this and read the fields when called, so a test can change an answer between two commands.
    CommandsFixture()
    {
        TTileSetCommandPort port;
        port.QuerySelection = [this](int& set, int& tile) {
            set = SelectedSet;
            tile = SelectedTile;
        };
        port.Select = [this](int set, int tile) {
            SelectedSet = set;
            SelectedTile = tile;
        };
        // The three notifications share one list, so a test can check their order as well as their
        // number.
        port.BeforeChange = [this] { Events.push_back("before"); };
        port.Changed = [this] { Events.push_back("changed"); };
        port.SelectionChanged = [this] { Events.push_back("selection"); };
        // Logs the proposed value before answering. With no NameAnswer the person cancels; an
        // answer refused by the check also returns false, and value keeps the proposal in both
        // cases.
        port.QueryText = [this](const std::string& caption, const std::string&,
                                const TDialogAcceptCheck<std::string>& check, std::string& value) {
            Asked.push_back(caption + " | " + value);
            if (!NameAnswer) return false;
            if (!DialogAccepts(*NameAnswer, check)) return false;
            value = *NameAnswer;
            return true;
        };
        port.Confirm = [this](const std::string& text) {
            Asked.push_back(text);
            return ConfirmAnswer;
        };
        port.ShowError = [this](const std::string& text) { Errors.push_back(text); };
        // The name is left as proposed, and so is the size unless TileSize is set. The log line is
        // written first and therefore shows the command's own defaults.
        port.ShowNewTileDialog = [this](std::string& name, int& width, int& height,
                                        const TDialogAcceptCheck<TNewTileOptions>& check) {
            Asked.push_back("new tile " + name + " " + std::to_string(width) + "x" + std::to_string(height));
            if (TileSize) std::tie(width, height) = *TileSize;
            return DialogAccepts(TNewTileOptions{name, width, height}, check);
        };
        port.ShowResizeTileDialog = [this](int& width, int& height, TTileResizeAnchor& anchor,
                                           const TDialogAcceptCheck<TResizeGridOptions>& check) {
            if (TileSize) std::tie(width, height) = *TileSize;
            return DialogAccepts(TResizeGridOptions{width, height, anchor}, check);
        };
        // Keeps the set index the command proposes and runs the check on it with a fixed name.
        port.ShowTileFromSelectionDialog = [this](const std::vector<std::string>&, int& set, std::string&,
                                                  const TDialogAcceptCheck<TTileFromSelectionOptions>& check) {
            return DialogAccepts(TTileFromSelectionOptions{"Z zaznaczenia", set}, check);
        };
        port.CreateFromSelection = [this](int set, const std::string&) {
            Project.GetTileSet(set).AddTile("Z zaznaczenia", 3, 2, {});
        };
        // Must match the 3 x 2 tile that CreateFromSelection adds above: the command learns the
        // size here, and the limit cases expect 6 cells from it.
        port.QueryFromSelectionSize = [] { return TUnitSize{3, 2}; };
        // An empty path in LoadFile plays the cancelled file dialog; saving works the same way
        // with SaveFile.
        port.ChooseTileSetLoadFile = [this](std::string& file) {
            file = LoadFile;
            return !LoadFile.empty();
        };
        port.ChooseTileSetSaveFile = [this](const TTileMapSaveSuggestion& suggestion, std::string& file) {
            Asked.push_back(suggestion.SuggestedFileName);
            file = SaveFile;
            return !SaveFile.empty();
        };
        Commands.emplace(&Project, port);
    }

    // As the dialogs do: entries the owner's check refuses are told and stay in the open dialog,
    // which the person then cancels.
    template <typename TOptions>
    bool DialogAccepts(const TOptions& ATyped, const TDialogAcceptCheck<TOptions>& ACheck)
    {
        std::string error;
        // A dialog may come without a check, and then it accepts everything. The test for that has
        // to come first, as calling an empty std::function throws.
        if (!ACheck || ACheck(ATyped, error)) return true;
        Errors.push_back("dialog keeps its entries: " + error);
        return false;
    }

    TTileProject Project;
    // Optional so that it can be built once the port is ready. It stands below Project, so it is
    // destroyed before the project it points to.
    std::optional<TTileSetCommands> Commands;
    // Unset means the size dialogs are confirmed with the size they were given.
    std::optional<std::pair<int, int>> TileSize;
    // -1 means no selection; the commands read and move both indexes through the port.
    int SelectedSet = -1;
    int SelectedTile = -1;
    // Unset means each name query is cancelled, which is different from an empty or blank answer.
    std::optional<std::string> NameAnswer;
    bool ConfirmAnswer = true;
    std::string LoadFile;
    std::string SaveFile;
    std::vector<std::string> Events;
    std::vector<std::string> Asked;
    std::vector<std::string> Errors;
};

// A tile needs a set to go into, so the command first runs the query for a new set and goes on
// only if one was made.
TEST_F(CommandsFixture, NewTileWithoutTileSetsAsksForTheSetFirst)
{
    // Cancelled: no set, and no tile dialog follows.
    Commands->NewTile();
    EXPECT_EQ(Asked, std::vector<std::string>{"Nowy tileset | Tileset 1"});
    EXPECT_EQ(Project.TileSetCount(), 0);
    EXPECT_TRUE(Events.empty());

    Asked.clear();
    // The surrounding blanks are trimmed before the name is stored, as the check on "Las" shows.
    NameAnswer = "  Las  ";
    Commands->NewTile();
    ASSERT_EQ(Project.TileSetCount(), 1);
    EXPECT_EQ(Project.GetTileSet(0).Name(), "Las");
    EXPECT_EQ(Asked, (std::vector<std::string>{"Nowy tileset | Tileset 1", "new tile Tile 1 2x2"}));
    ASSERT_EQ(Project.GetTileSet(0).Count(), 1);
    EXPECT_EQ(SelectedTile, 0);
    // Set and tile are two separate changes, each with its own notice before it, its change and
    // its selection.
    EXPECT_EQ(Events, (std::vector<std::string>{"before", "changed", "selection", "before", "changed", "selection"}));
}

// A new name is compared with the old one without regard to case, and a blank one is dropped;
// neither may announce a change, or an empty undo step would appear.
TEST_F(CommandsFixture, NameChangesIgnoringLetterCaseChangeNothing)
{
    Project.AddTileSet("Las").AddTile("las", 1, 1, {});
    SelectedSet = 0;
    SelectedTile = 0;
    const struct {
        const char* Answer;
        bool Changes;
    } cases[] = {{"LAS", false}, {"   ", false}, {"Gory", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        Events.clear();
        NameAnswer = c.Answer;
        Commands->RenameTileSet();
        Commands->RenameTile();
        // Two renames run per case with two notifications each, hence 4 when the name really
        // differs.
        EXPECT_EQ(Events.size(), c.Changes ? 4u : 0u);
    }
    EXPECT_EQ(Project.GetTileSet(0).Name(), "Gory");
    EXPECT_EQ(Project.GetTileSet(0).GetTile(0).Name(), "Gory");
}

// A name the project file cannot hold (more than 65,535 bytes of UTF-8) keeps its query open; the
// set and the tile stay as they were.
TEST_F(CommandsFixture, NameQueriesKeepANameTheFileCannotHold)
{
    Project.AddTileSet("Las").AddTile("Drzewo", 1, 1, {});
    SelectedSet = 0;
    SelectedTile = 0;
    std::string tooLong;
    // The euro sign takes 3 bytes in UTF-8, so 21845 of them make exactly 65535 bytes, the longest
    // name that fits. The "x" added below makes it 65536, one byte too many.
    for (int i = 0; i < 21845; ++i) tooLong += "\u20ac";
    NameAnswer = tooLong + "x";
    const struct {
        const char* Name;
        // A pointer to a member function lets one loop run the four commands that ask for a name.
        void (TTileSetCommands::*Run)();
    } cases[] = {
        {"new tile set", &TTileSetCommands::NewTileSet},
        {"rename tile set", &TTileSetCommands::RenameTileSet},
        {"duplicate tile", &TTileSetCommands::DuplicateTile},
        {"rename tile", &TTileSetCommands::RenameTile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear();
        ((*Commands).*c.Run)();
        // The prefix comes from the fixture's dialog, so the refusal was given by the check while
        // the query was open, and as the only message.
        EXPECT_EQ(Errors, std::vector<std::string>{Format("dialog keeps its entries: Nazwa ma %s bajtow w UTF-8, a "
                                                          "plik projektu zapisuje nazwy do %s bajtow. Skroc ja.",
                                                          {AppNumberText(65536), AppNumberText(65535)})});
    }
    EXPECT_TRUE(Events.empty());
    ASSERT_EQ(Project.TileSetCount(), 1);
    EXPECT_EQ(Project.GetTileSet(0).Name(), "Las");
    ASSERT_EQ(Project.GetTileSet(0).Count(), 1);
    EXPECT_EQ(Project.GetTileSet(0).GetTile(0).Name(), "Drzewo");
}

// The tile is removed before its set, so that each question can be checked with the name it
// quotes. Refusing leaves no notification behind.
TEST_F(CommandsFixture, DeleteAsksFirst)
{
    Project.AddTileSet("Las").AddTile("Drzewo", 1, 1, {});
    SelectedSet = 0;
    SelectedTile = 0;
    ConfirmAnswer = false;
    Commands->DeleteTile();
    Commands->DeleteTileSet();
    EXPECT_EQ(Asked, (std::vector<std::string>{"Usunac tile \"Drzewo\"?", "Usunac tileset \"Las\"?"}));
    EXPECT_TRUE(Events.empty());
    ConfirmAnswer = true;
    Commands->DeleteTile();
    EXPECT_EQ(Project.GetTileSet(0).Count(), 0);
    Commands->DeleteTileSet();
    EXPECT_EQ(Project.TileSetCount(), 0);
}

TEST_F(CommandsFixture, SavedSetLoadsBackAndAFailedLoadRecordsNoUndo)
{
    // mkdtemp writes the final name over the six X characters, which is why the path is held in a
    // string that can be changed.
    std::string folder = (fs::temp_directory_path() / "orvik-tileset-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    TTileSet& set = Project.AddTileSet("S");
    set.AddTile("a", 2, 2, {});
    set.AddTile("b", 3, 1, {});
    SelectedSet = 0;
    SaveFile = (fs::path(folder) / "S.orvtileset").string();
    Commands->SaveTileSet();
    EXPECT_EQ(Asked, std::vector<std::string>{"S.orvtileset"});
    // Saving leaves the project as it is, so nothing is announced.
    EXPECT_TRUE(Events.empty());

    LoadFile = SaveFile;
    Commands->LoadTileSet();
    ASSERT_EQ(Project.TileSetCount(), 2);
    // The loaded set is appended as a second one under the same name; it does not replace the set
    // it was saved from. It also becomes the selection.
    EXPECT_EQ(Project.GetTileSet(1).Name(), "S");
    EXPECT_EQ(Project.GetTileSet(1).Count(), 2);
    EXPECT_EQ(SelectedSet, 1);
    EXPECT_EQ(Events, (std::vector<std::string>{"before", "changed", "selection"}));

    Events.clear();
    LoadFile = (fs::path(folder) / "broken.orvtileset").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load starts.
    std::ofstream(LoadFile) << "not a tile set";
    Commands->LoadTileSet();
    EXPECT_EQ(Errors.size(), 1u);
    // The "before" notice is missing too, so the file has to be read successfully before the
    // command announces a change.
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Project.TileSetCount(), 2);
    fs::remove_all(folder);
}

// ---- what the project file can hold ----

class TileGrowthFixture : public CommandsFixture {
public:
    // Every case starts from one set with one selected tile of 2 x 2, which is what the duplicate
    // and resize amounts are based on. NameAnswer is set so that name queries go through.
    TileGrowthFixture()
    {
        TTileSet& set = Project.AddTileSet("Las");
        set.AddTile("Drzewo", 2, 2, {});
        SelectedSet = 0;
        SelectedTile = 0;
        NameAnswer = "Nowy";
    }
    // Counts the sets already there, and the ones it adds have no tiles, so the cell total does
    // not move.
    void FillTileSetsTo(std::int64_t ACount)
    {
        while (Project.TileSetCount() < ACount) Project.AddTileSet("Pusty");
    }
    // Each added tile has a single cell, so the tile count rises with as few cells as possible.
    void FillTilesTo(std::int64_t ACount)
    {
        TTileSet& set = Project.GetTileSet(0);
        while (set.Count() < ACount) set.AddTile("Punkt", 1, 1, {});
    }
    // Maps whose cells bring the tiles' and maps' to ATotal.
    void FillCellsTo(std::int64_t ATotal)
    {
        // Starts from what the project already holds. If 1420 cells are left after the full maps,
        // the next line adds a 1024 x 1 strip and the last one a 396 x 1 rest. When nothing is
        // left, no map is added.
        std::int64_t left = ATotal - MeasureProjectFile(nullptr, &Project).TileCells;
        for (; left >= 1024 * 1024; left -= 1024 * 1024) Project.AddMap("Duza", TCharacterMapKind::cmkMap, 1024, 1024);
        if (left >= 1024) Project.AddMap("Pas", TCharacterMapKind::cmkMap, 1024, static_cast<int>(left / 1024));
        if (left % 1024 > 0) Project.AddMap("Reszta", TCharacterMapKind::cmkMap, static_cast<int>(left % 1024), 1);
    }
    // Builds the set in a project of its own, so the totals of the project under test stay as
    // filled. Its two 2 x 2 tiles are the 8 cells that the load case expects to add.
    std::string SavedSet()
    {
        TTileProject elsewhere;
        TTileSet& set = elsewhere.AddTileSet("Obcy");
        set.AddTile("a", 2, 2, {});
        set.AddTile("b", 2, 2, {});
        const fs::path file = Folder.Path() / "obcy.orvtileset";
        SaveTileSetFile(file, &set);
        return file.string();
    }

    // Holds the saved set for the load cases, which read the file after Fill has returned.
    test::TTestFolder Folder;
};

// One command measured against one limit. Fill brings the project to the point where just ARoom is
// left under Limit, and Run then carries out the command.
struct TTileGrowthCase {
    const char* Name;
    // The step and the total as the refusal names them; both are looked up in the message text.
    const char* Step;
    const char* Total;
    TProjectFileLimit Limit;
    std::function<void(TileGrowthFixture& AFixture, std::int64_t ARoom)> Fill;
    // How much the command adds to the total under Limit, in sets, tiles or cells.
    std::int64_t Needs;
    std::function<void(TileGrowthFixture& AFixture)> Run;
};

class TileGrowth : public TileGrowthFixture, public testing::WithParamInterface<std::tuple<TTileGrowthCase, bool>> {};

// Picks the total that belongs to the limit. A limit not listed gives -1, which stops the test at
// its check of the starting total.
std::int64_t TileTotalOf(const TProjectFileTotals& ATotals, TProjectFileLimit ALimit)
{
    switch (ALimit) {
    case TProjectFileLimit::pflTileSets: return ATotals.TileSets;
    case TProjectFileLimit::pflTilesInSet: return ATotals.TilesInSet;
    case TProjectFileLimit::pflTileCells: return ATotals.TileCells;
    default: return -1;
    }
}

// One past a limit, a tile-set command is refused before anything changes (no undo step, no
// change announced), naming the step, the total and the room left; at the limit it is carried
// out, and a project at a count limit writes and reads back whole.
TEST_P(TileGrowth, OnePastALimitIsRefusedAndAtTheLimitTheProjectSaves)
{
    const auto& [c, atTheLimit] = GetParam();
    // For a command that needs 6 cells the refusal runs with 5 left and the success with 6.
    const std::int64_t room = atTheLimit ? c.Needs : c.Needs - 1;
    c.Fill(*this, room);
    const TProjectFileTotals before = MeasureProjectFile(nullptr, &Project);
    // Proves that the fill stopped where it should; otherwise a refusal could come from a project
    // that was already too full.
    ASSERT_EQ(TileTotalOf(before, c.Limit), ProjectFileLimitValue(c.Limit) - room);
    c.Run(*this);
    if (!atTheLimit) {
        // Must stop the test on a mismatch, since the next lines read Errors[0]. Exactly one
        // message also means that a refusal told in a dialog is not repeated by the command.
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_NE(Errors[0].find(Format("Krok \"%s\"", {c.Step})), std::string::npos) << Errors[0];
        EXPECT_NE(Errors[0].find(Format("\n%s: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                                        {c.Total, AppNumberText(ProjectFileLimitValue(c.Limit)),
                                         AppNumberText(room), AppNumberText(c.Needs)})),
                  std::string::npos)
            << Errors[0];
        // Compares all totals, not just the one under test, so a command that stopped halfway
        // would show.
        EXPECT_EQ(MeasureProjectFile(nullptr, &Project), before);
        EXPECT_TRUE(Events.empty());
        return;
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(TileTotalOf(MeasureProjectFile(nullptr, &Project), c.Limit), ProjectFileLimitValue(c.Limit));
    // The write and read below is done for the count limits, not for a project filled up with
    // cells.
    if (c.Limit == TProjectFileLimit::pflTileCells) return;
    std::vector<std::uint8_t> bytes;
    TBinaryWriter writer(bytes);
    WriteTileSection(writer, &Project);
    TBinaryReader reader = MakeProjectReader(bytes);
    // Compares the totals of the project read back with those of the original, so it proves that
    // nothing was dropped, not that names or cells are equal.
    EXPECT_EQ(MeasureProjectFile(nullptr, ReadTileSectionProject(reader).get()),
              MeasureProjectFile(nullptr, &Project));
}

// Most commands appear once for each limit they can reach. The amounts are written as products of
// the tile sizes, such as 3 * 2 for a new tile, so they can be checked against the sizes used in
// Run.
const TTileGrowthCase TileGrowthCases[] = {
    {"NewTileSetSets", "Nowy tileset", "Tilesety", TProjectFileLimit::pflTileSets,
     [](TileGrowthFixture& f, std::int64_t r) { f.FillTileSetsTo(ProjectMaxTileSets - r); }, 1,
     [](TileGrowthFixture& f) { f.Commands->NewTileSet(); }},
    {"LoadTileSetSets", "Wczytanie tilesetu", "Tilesety", TProjectFileLimit::pflTileSets,
     [](TileGrowthFixture& f, std::int64_t r) {
         f.LoadFile = f.SavedSet();
         f.FillTileSetsTo(ProjectMaxTileSets - r);
     },
     1, [](TileGrowthFixture& f) { f.Commands->LoadTileSet(); }},
    {"LoadTileSetCells", "Wczytanie tilesetu", "Komorki tilesow i map", TProjectFileLimit::pflTileCells,
     [](TileGrowthFixture& f, std::int64_t r) {
         // The load adds the 8 cells of the saved set, so this case fails with 7 cells free even
         // though a further set would fit.
         f.LoadFile = f.SavedSet();
         f.FillCellsTo(ProjectMaxTileCells - r);
     },
     8, [](TileGrowthFixture& f) { f.Commands->LoadTileSet(); }},
    {"NewTileTiles", "Nowy tile", "Tilesy w tilesecie", TProjectFileLimit::pflTilesInSet,
     [](TileGrowthFixture& f, std::int64_t r) { f.FillTilesTo(ProjectMaxTilesPerSet - r); }, 1,
     [](TileGrowthFixture& f) { f.Commands->NewTile(); }},
    // Told in the dialog, which keeps the size typed.
    {"NewTileCells", "Nowy tile", "Komorki tilesow i map", TProjectFileLimit::pflTileCells,
     [](TileGrowthFixture& f, std::int64_t r) { f.FillCellsTo(ProjectMaxTileCells - r); }, 3 * 2,
     [](TileGrowthFixture& f) {
         // The size has to be set for the dialog, which would otherwise confirm the proposed 2 x 2
         // and need 4 cells instead of 6.
         f.TileSize = {3, 2};
         f.Commands->NewTile();
     }},
    {"DuplicateTileTiles", "Duplikowanie tile'a", "Tilesy w tilesecie", TProjectFileLimit::pflTilesInSet,
     [](TileGrowthFixture& f, std::int64_t r) { f.FillTilesTo(ProjectMaxTilesPerSet - r); }, 1,
     [](TileGrowthFixture& f) { f.Commands->DuplicateTile(); }},
    {"DuplicateTileCells", "Duplikowanie tile'a", "Komorki tilesow i map", TProjectFileLimit::pflTileCells,
     [](TileGrowthFixture& f, std::int64_t r) { f.FillCellsTo(ProjectMaxTileCells - r); }, 2 * 2,
     [](TileGrowthFixture& f) { f.Commands->DuplicateTile(); }},
    {"ResizeTileCells", "Zmiana rozmiaru tile'a", "Komorki tilesow i map", TProjectFileLimit::pflTileCells,
     [](TileGrowthFixture& f, std::int64_t r) { f.FillCellsTo(ProjectMaxTileCells - r); }, 3 * 2 - 2 * 2,
     [](TileGrowthFixture& f) {
         // Growing from 2 x 2 to 3 x 2 adds just the difference of 2 cells, so one free cell is
         // too little and two are enough. Counting the full 6 would refuse a resize that fits.
         f.TileSize = {3, 2};
         f.Commands->ResizeTile();
     }},
    {"TileFromSelectionTiles", "Tile z zaznaczenia", "Tilesy w tilesecie", TProjectFileLimit::pflTilesInSet,
     [](TileGrowthFixture& f, std::int64_t r) { f.FillTilesTo(ProjectMaxTilesPerSet - r); }, 1,
     [](TileGrowthFixture& f) { f.Commands->CreateFromSelection(); }},
    {"TileFromSelectionCells", "Tile z zaznaczenia", "Komorki tilesow i map", TProjectFileLimit::pflTileCells,
     [](TileGrowthFixture& f, std::int64_t r) { f.FillCellsTo(ProjectMaxTileCells - r); }, 3 * 2,
     [](TileGrowthFixture& f) { f.Commands->CreateFromSelection(); }},
};

// Combines each row with false and true, the value that becomes atTheLimit in the test.
INSTANTIATE_TEST_SUITE_P(Commands, TileGrowth, testing::Combine(testing::ValuesIn(TileGrowthCases), testing::Bool()),
                         [](const testing::TestParamInfo<TileGrowth::ParamType>& AInfo) {
                             // Builds names such as NewTileCellsOnePast. GoogleTest needs them
                             // unique and without blanks or punctuation, so the Name of each row
                             // must follow that as well.
                             return std::string(std::get<0>(AInfo.param).Name) +
                                    (std::get<1>(AInfo.param) ? "AtTheLimit" : "OnePast");
                         });

} // namespace
} // namespace orvik::tile_set_commands_tests

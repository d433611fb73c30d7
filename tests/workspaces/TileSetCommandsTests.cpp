#include "workspaces/TileSetCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace orvik::tile_set_commands_tests {
namespace {

namespace fs = std::filesystem;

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

TEST(TileSetSaveSuggestion, NameNeverPointsIntoAnotherFolder)
{
    for (const char* name : {"../../etc/passwd", "a/b", "..", "/abs", "x\\..\\y", ""}) {
        SCOPED_TRACE(name);
        const std::string file = TileMapSuggestedFileName(name, ".orvtileset");
        const fs::path path(file);
        EXPECT_FALSE(path.has_parent_path());
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_EQ(file.find('\\'), std::string::npos);
        EXPECT_EQ(path.stem().string().find(".."), std::string::npos);
        EXPECT_EQ(path.extension(), ".orvtileset");
    }
}

// The tile preview as the commands see it: a selection, answers to every question, and a record of
// the notifications in order.
class CommandsFixture : public testing::Test {
protected:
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
        port.BeforeChange = [this] { Events.push_back("before"); };
        port.Changed = [this] { Events.push_back("changed"); };
        port.SelectionChanged = [this] { Events.push_back("selection"); };
        port.QueryText = [this](const std::string& caption, const std::string&, std::string& value) {
            Asked.push_back(caption + " | " + value);
            if (!NameAnswer) return false;
            value = *NameAnswer;
            return true;
        };
        port.Confirm = [this](const std::string& text) {
            Asked.push_back(text);
            return ConfirmAnswer;
        };
        port.ShowError = [this](const std::string& text) { Errors.push_back(text); };
        port.ShowNewTileDialog = [this](std::string& name, int& width, int& height) {
            Asked.push_back("new tile " + name + " " + std::to_string(width) + "x" + std::to_string(height));
            return true;
        };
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

    TTileProject Project;
    std::optional<TTileSetCommands> Commands;
    int SelectedSet = -1;
    int SelectedTile = -1;
    std::optional<std::string> NameAnswer;
    bool ConfirmAnswer = true;
    std::string LoadFile;
    std::string SaveFile;
    std::vector<std::string> Events;
    std::vector<std::string> Asked;
    std::vector<std::string> Errors;
};

TEST_F(CommandsFixture, NewTileWithoutTileSetsAsksForTheSetFirst)
{
    // Cancelled: no set, and no tile dialog follows.
    Commands->NewTile();
    EXPECT_EQ(Asked, std::vector<std::string>{"Nowy tileset | Tileset 1"});
    EXPECT_EQ(Project.TileSetCount(), 0);
    EXPECT_TRUE(Events.empty());

    Asked.clear();
    NameAnswer = "  Las  ";
    Commands->NewTile();
    ASSERT_EQ(Project.TileSetCount(), 1);
    EXPECT_EQ(Project.GetTileSet(0).Name(), "Las");
    EXPECT_EQ(Asked, (std::vector<std::string>{"Nowy tileset | Tileset 1", "new tile Tile 1 2x2"}));
    ASSERT_EQ(Project.GetTileSet(0).Count(), 1);
    EXPECT_EQ(SelectedTile, 0);
    EXPECT_EQ(Events, (std::vector<std::string>{"before", "changed", "selection", "before", "changed", "selection"}));
}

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
        EXPECT_EQ(Events.size(), c.Changes ? 4u : 0u);
    }
    EXPECT_EQ(Project.GetTileSet(0).Name(), "Gory");
    EXPECT_EQ(Project.GetTileSet(0).GetTile(0).Name(), "Gory");
}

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
    std::string folder = (fs::temp_directory_path() / "orvik-tileset-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    TTileSet& set = Project.AddTileSet("S");
    set.AddTile("a", 2, 2, {});
    set.AddTile("b", 3, 1, {});
    SelectedSet = 0;
    SaveFile = (fs::path(folder) / "S.orvtileset").string();
    Commands->SaveTileSet();
    EXPECT_EQ(Asked, std::vector<std::string>{"S.orvtileset"});
    EXPECT_TRUE(Events.empty());

    LoadFile = SaveFile;
    Commands->LoadTileSet();
    ASSERT_EQ(Project.TileSetCount(), 2);
    EXPECT_EQ(Project.GetTileSet(1).Name(), "S");
    EXPECT_EQ(Project.GetTileSet(1).Count(), 2);
    EXPECT_EQ(SelectedSet, 1);
    EXPECT_EQ(Events, (std::vector<std::string>{"before", "changed", "selection"}));

    Events.clear();
    LoadFile = (fs::path(folder) / "broken.orvtileset").string();
    std::ofstream(LoadFile) << "not a tile set";
    Commands->LoadTileSet();
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Project.TileSetCount(), 2);
    fs::remove_all(folder);
}

} // namespace
} // namespace orvik::tile_set_commands_tests

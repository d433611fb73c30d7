/*
 * Fills a combo box from a temporary palette folder and loads entries from the resulting list,
 * checking box, list and palette together. The box shows names without extension while the list
 * keeps the paths, and the two must stay in step because one index serves both. The fixture points
 * the program path at the folder before each test and clears it afterwards, since the override is
 * not tied to the fixture's lifetime.
 */
#include "shell/ui/PaletteFiles.h"

#include "model/AtariPalette.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TestFolder.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace orvik::palette_files_tests {
namespace {

namespace fs = std::filesystem;

// The program runs from <folder>/bin with its palettes in <folder>/bin/palettes. The box counts
// every currentIndexChanged: none may come from the program filling or selecting.
class PaletteFiles : public ::testing::Test {
protected:
    PaletteFiles()
    {
        SetProgramFilePathOverride(FFolder / "bin/orvik");
        fs::create_directories(Palettes());
        QObject::connect(&FBox, &QComboBox::currentIndexChanged, [this] { ++FSignals; });
    }
    ~PaletteFiles() override { SetProgramFilePathOverride(std::nullopt); }

    fs::path Palettes() const { return FFolder / "bin/palettes"; }
    // Every colour of the palette is the grey level given.
    fs::path AddPalette(const std::string& name, int level = 0, std::size_t size = 768) const
    {
        // 768 bytes are 256 colours of three channels, and as each byte is the same, level 20
        // gives RGB 20, 20, 20 for all of them.
        return FFolder.Write(fs::path("bin/palettes") / name, std::string(size, static_cast<char>(level)));
    }
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < FBox.count(); ++i) items.push_back(FBox.itemText(i).toStdString());
        return items;
    }

    test::TTestFolder FFolder;
    QComboBox FBox;
    int FSignals = 0;
};

TEST_F(PaletteFiles, FillListsTheFilesAndSelectsAltirraElseTheFirst)
{
    struct Case {
        std::vector<std::string> Files;
        std::vector<std::string> Items;
        int Selected;
    };
    // Order ignores case, so Altirra sits between a and z at index 1. Only a whole name matches,
    // which is why "my altirra" is selected merely as the first entry, and a file ending in .bak
    // is left out. An empty folder gives -1.
    const Case cases[] = {
        {{"z.act", "Altirra.ACT", "a.act"}, {"a", "Altirra", "z"}, 1},
        {{"b.act", "a.act", "notes.txt"}, {"a", "b"}, 0},
        {{"my altirra.act", "altirra.act.bak"}, {"my altirra"}, 0},
        // Names that differ only in case: the last one wins.
        {{"b.act", "altirra.act", "ALTIRRA.act"}, {"ALTIRRA", "altirra", "b"}, 1},
        {{}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Items.size());
        fs::remove_all(Palettes());
        fs::create_directories(Palettes());
        for (const std::string& name : c.Files) AddPalette(name);
        FBox.addItem("old");
        std::vector<std::string> list{"old.act"};
        // Adding an item to an empty box makes Qt select it and emit the signal, so the count
        // restarts after the stale entry is in.
        FSignals = 0;

        EXPECT_EQ(FillPaletteComboBox(&FBox, list), c.Selected);
        EXPECT_EQ(Items(), c.Items);
        EXPECT_EQ(FBox.currentIndex(), c.Selected);
        // ASSERT, since the loop below uses the list's indexes on c.Items.
        ASSERT_EQ(list.size(), c.Items.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(fs::path(list[i]).parent_path().lexically_normal(), Palettes().lexically_normal());
            EXPECT_EQ(fs::path(list[i]).stem(), c.Items[i]);
        }
        EXPECT_EQ(FSignals, 0);
    }
}

TEST_F(PaletteFiles, NoBoxIsRefusedWithTheListKept)
{
    AddPalette("a.act");
    std::vector<std::string> list{"kept.act"};
    EXPECT_EQ(FillPaletteComboBox(nullptr, list), -1);
    EXPECT_EQ(list, std::vector<std::string>{"kept.act"});
}

TEST_F(PaletteFiles, LoadTakesTheListedFileAndSelectsIt)
{
    AddPalette("a.act", 10);
    AddPalette("b.act", 20);
    std::vector<std::string> list;
    ASSERT_EQ(FillPaletteComboBox(&FBox, list), 0);
    TAtariPalette palette;

    struct Refused {
        TAtariPalette* Palette;
        const std::vector<std::string>* List;
        int Index;
    };
    // The list has two entries, so -1 and 2 are the nearest indexes outside it. The name "brak
    // palety" belongs to a palette that has loaded nothing, which shows that a refusal leaves it
    // untouched.
    for (const Refused& r : {Refused{nullptr, &list, 1}, Refused{&palette, nullptr, 1}, Refused{&palette, &list, -1},
                             Refused{&palette, &list, 2}}) {
        EXPECT_FALSE(LoadPaletteFromList(r.Palette, &FBox, r.List, r.Index)) << r.Index;
        EXPECT_EQ(palette.DisplayName(), "brak palety");
        EXPECT_EQ(FBox.currentIndex(), 0);
    }

    EXPECT_TRUE(LoadPaletteFromList(&palette, &FBox, &list, 1));
    EXPECT_EQ(palette.DisplayName(), "b");
    EXPECT_EQ(palette.FileName(), list[1]);
    EXPECT_EQ(palette.Color(0), RGBToColor(20, 20, 20));
    EXPECT_EQ(FBox.currentIndex(), 1);

    // A null box is allowed, unlike a null palette or list: the palette loads and the box stays on
    // 1.
    EXPECT_TRUE(LoadPaletteFromList(&palette, nullptr, &list, 0));
    EXPECT_EQ(palette.DisplayName(), "a");
    EXPECT_EQ(FBox.currentIndex(), 1);
    EXPECT_EQ(FSignals, 0);
}

TEST_F(PaletteFiles, AnUnreadableFileRaisesWithPaletteAndBoxUnchanged)
{
    AddPalette("a.act", 10);
    // One byte short of the 768 needed.
    AddPalette("b.act", 20, 767);
    const fs::path gone = AddPalette("c.act", 30);
    std::vector<std::string> list;
    FillPaletteComboBox(&FBox, list);
    // Removed after the fill, so its path is still in the list at index 2 and the failure comes
    // only at the load.
    fs::remove(gone);
    TAtariPalette palette;
    ASSERT_TRUE(LoadPaletteFromList(&palette, &FBox, &list, 0));

    EXPECT_EQ(test::MessageOf([&] { LoadPaletteFromList(&palette, &FBox, &list, 1); }),
              "Dane palety ACT sa za krotkie. Oczekiwano 768 bajtow RGB.");
    EXPECT_THROW(LoadPaletteFromList(&palette, &FBox, &list, 2), EInOutError);
    EXPECT_EQ(palette.DisplayName(), "a");
    EXPECT_EQ(palette.Color(0), RGBToColor(10, 10, 10));
    EXPECT_EQ(FBox.currentIndex(), 0);
}

} // namespace
} // namespace orvik::palette_files_tests

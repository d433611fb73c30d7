// The map list on its real widgets: rows and status, the options menu's enabled items as the user
// sees them, and the map commands with their dialogs, confirmations and files.
#include "workspaces/ui/MapListWindow.h"

#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectTileSection.h"
#include "model/files/TileSetFile.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/FormLocalizer.h"
#include "support/ModalAnswer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik::map_list_window_tests {
namespace {

// The tests share one project and one window over it. The window's callbacks count or record into
// the fixture, so a test runs a command and then reads FSelections, FBefore, FChanged or
// FConverted to see what was announced. The two file choosers are replaced by FLoadFile and
// FSaveFile.
class MapList : public ::testing::Test {
protected:
    MapList()
    {
        // The texts come before any window, as the tests compare captions and messages with the
        // catalog's wording. The overrides path lies in the test's own folder, apart from the
        // user's settings.
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        InstallAppMessageBoxAdapter();
    }
    ~MapList() override
    {
        // The window goes first, while the texts and the project still exist; leaving it to the
        // member destructors would destroy it after the texts were freed.
        FWindow.reset();
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // A second call replaces the window but keeps the project and the counters, so counts run on
    // over both windows. With ACanConvert false the split callback stays empty, which the window
    // takes as a split that cannot be done.
    TMapListWindow& Open(bool ACanConvert = true)
    {
        TMapListWindowEvents events;
        events.OnSelectionChanged = [this] { ++FSelections; };
        events.OnBeforeChange = [this] { ++FBefore; };
        events.OnChanged = [this] { ++FChanged; };
        if (ACanConvert) events.OnConvertMap = [this](TCharacterMap& AMap) { FConverted.push_back(AMap.Name()); };
        // The chooser reads the member when it is called, so a test may set the path before or
        // after Open.
        events.ChooseLoadFile = [this] { return FLoadFile; };
        events.ChooseSaveFile = [this](const TCharacterMap&) { return FSaveFile; };
        FWindow = std::make_unique<TMapListWindow>(nullptr, events);
        // The window gets the project before it is shown. Maps a test adds to the project directly
        // after this need another UpdateProject to appear in the list.
        FWindow->UpdateProject(&FProject);
        FWindow->ShowNear(nullptr);
        return *FWindow;
    }
    QTreeWidget* List() const { return FWindow->Form()->findChild<QTreeWidget*>(QStringLiteral("MapListView")); }
    std::string Status() const
    {
        return FWindow->Form()->findChild<QLabel*>(QStringLiteral("MapListStatusBar"))->text().toStdString();
    }
    // The options menu as it opens under the button: the enabled items' captions.
    std::vector<std::string> EnabledMenuItems()
    {
        std::vector<std::string> items;
        // The timer is queued before the click because the click returns only after the menu has
        // closed. It fires while the menu is open, which also keeps the reference to items valid.
        QTimer::singleShot(0, [&items] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            // Separators are skipped, so the result holds the captions in menu order with nothing
            // between the groups.
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isEnabled()) items.push_back(action->text().toStdString());
            // Closing the menu lets the mouse click below return.
            menu->close();
        });
        QTest::mouseClick(FWindow->Form()->findChild<QToolButton*>(), Qt::LeftButton);
        return items;
    }
    static TModalAnswer AnswerName(const QString& AName)
    {
        // The name is captured by value, since the handler runs after this function has returned.
        // The answer is built directly in the caller's variable and works until that variable's
        // scope ends.
        return TModalAnswer([AName](QWidget& AWindow) {
            auto* query = qobject_cast<QInputDialog*>(&AWindow);
            ASSERT_NE(query, nullptr);
            query->setTextValue(AName);
            query->accept();
        });
    }

    // Members are destroyed in reverse order, so the folder outlives the project and the window
    // that may use its files.
    test::TTestFolder FFolder;
    TTileProject FProject;
    std::unique_ptr<TMapListWindow> FWindow;
    int FSelections = 0, FBefore = 0, FChanged = 0;
    std::vector<std::string> FConverted;
    std::optional<std::filesystem::path> FLoadFile, FSaveFile;
};

TEST_F(MapList, MenuItemsOpenWithTheSelection)
{
    Open();
    EXPECT_EQ(FWindow->Form()->windowTitle(), "Ekrany i mapy");
    EXPECT_EQ(Status(), "Brak ekranu lub mapy");
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    // With nothing selected, just the two commands that need no map are open: new and load.
    EXPECT_EQ(EnabledMenuItems(), (std::vector<std::string>{"Nowy ekran lub mapa", "Wczytaj ekran/mape..."}));

    FProject.AddMap("Ekran 1", TCharacterMapKind::cmkAtariScreen, 40, 24);
    // The map was added behind the window's back, so the list has to be told.
    FWindow->UpdateProject(&FProject);
    // These are the items open for a screen. The split is not among them, as it is for maps.
    const std::vector<std::string> screen{"Nowy ekran lub mapa", "Duplikuj", "Zmien nazwe", "Zmien rozmiar",
                                          "Przelacz Ekran Atari/Mapa", "Usun", "Wczytaj ekran/mape...",
                                          "Zapisz ekran/mape..."};
    EXPECT_EQ(EnabledMenuItems(), screen);
    EXPECT_EQ(List()->topLevelItem(0)->text(1), "Ekran");
    EXPECT_EQ(Status(), "Ekran Atari: Ekran 1 | Id: 1 | Rozmiar: 40x24 znakow");

    FWindow->ToggleKindClick();
    EXPECT_EQ(List()->topLevelItem(0)->text(1), "Mapa");
    std::vector<std::string> map = screen;
    // Index 6 is the place after "Usun" (index 5) and before "Wczytaj ekran/mape...", where the
    // split stands in the menu.
    map.insert(map.begin() + 6, "Podziel mape na ekrany...");
    EXPECT_EQ(EnabledMenuItems(), map);
    FWindow->ConvertMapClick();
    // The window hands the selected map to its owner; the callback notes the name, which shows
    // that the right map came through.
    EXPECT_EQ(FConverted, std::vector<std::string>{"Ekran 1"});

    // Without the owner's split handler the split stays closed.
    Open(false);
    // The project still holds the toggled map, so its kind would allow the split; the missing
    // handler alone brings the menu back to the screen's items.
    EXPECT_EQ(EnabledMenuItems(), screen);
}

TEST_F(MapList, RowsSelectAndCommandsAnnounceTheirChanges)
{
    FProject.AddMap("A", TCharacterMapKind::cmkAtariScreen, 40, 24);
    FProject.AddMap("B", TCharacterMapKind::cmkMap, 64, 32);
    Open();
    EXPECT_EQ(List()->topLevelItem(1)->text(2), "64x32");
    EXPECT_EQ(List()->topLevelItem(1)->text(3), "#2");
    // The click goes to the viewport because visualItemRect gives its rectangle in viewport
    // coordinates.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(List()->topLevelItem(0)).center());
    // Opening has already selected the first row, without raising an event.
    EXPECT_EQ(FSelections, 0) << "the row already selected";
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(List()->topLevelItem(1)).center());
    EXPECT_EQ(FWindow->SelectedMapIndex(), 1);
    EXPECT_EQ(FSelections, 1);

    {
        // The selected map is "B", so the answer "b" differs in case alone and must not reach
        // OnBeforeChange.
        TModalAnswer answer = AnswerName("b");
        FWindow->RenameMapClick();
    }
    EXPECT_EQ(FBefore, 0) << "a change of letter case is no rename";
    {
        // The spaces around the name are to be trimmed: the copy is stored as "Wyspa".
        TModalAnswer answer = AnswerName("  Wyspa ");
        FWindow->DuplicateMapClick();
    }
    EXPECT_EQ(FProject.MapCount(), 3);
    EXPECT_EQ(FProject.GetMap(2).Name(), "Wyspa");
    // The copy is added at the end, at index 2 after "A" and "B", and becomes the selected map.
    // One command gives one OnBeforeChange and one OnChanged.
    EXPECT_EQ(FWindow->SelectedMapIndex(), 2);
    EXPECT_EQ(FBefore, 1);
    EXPECT_EQ(FChanged, 1);

    // Delete asks; No keeps the map, Yes removes it and the new last one is selected.
    for (QMessageBox::StandardButton reply : {QMessageBox::No, QMessageBox::Yes}) {
        std::string question;
        TModalAnswer answer([&](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            // The text is copied out while the box exists and compared after the command has
            // returned.
            question = box->text().toStdString();
            box->button(reply)->click();
        });
        FWindow->DeleteMapClick();
        EXPECT_EQ(question, "Usunac \"Wyspa\"?");
    }
    EXPECT_EQ(FProject.MapCount(), 2);
    // Three maps less the deleted one leave indexes 0 and 1, so the selection moves from 2 to 1.
    // FBefore grows from 1 to 2 over both rounds, so the answer No announced nothing.
    EXPECT_EQ(FWindow->SelectedMapIndex(), 1);
    EXPECT_EQ(FBefore, 2);
}

TEST_F(MapList, NewAndResizeGoThroughTheirDialogs)
{
    Open();
    {
        TModalAnswer answer([](QWidget& AWindow) {
            auto* dialog = qobject_cast<QDialog*>(&AWindow);
            // The name offered is taken as it is, so OK alone makes a map from the dialog's
            // defaults: a screen 40 characters wide.
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("NameEdit"))->text(), "Mapa 1");
            dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        });
        FWindow->NewMapClick();
    }
    ASSERT_EQ(FProject.MapCount(), 1);
    EXPECT_EQ(FProject.GetMap(0).WidthChars(), 40);
    EXPECT_EQ(FProject.GetMap(0).Kind(), TCharacterMapKind::cmkAtariScreen);
    // The project was empty, so selecting the new map is the first selection event.
    EXPECT_EQ(FSelections, 1);
    {
        // Cancel, then OK with the same size: nothing changes either way.
        TModalAnswer answer([](QWidget& AWindow) {
            qobject_cast<QDialog*>(&AWindow)->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        });
        FWindow->ResizeMapClick();
    }
    {
        TModalAnswer answer([](QWidget& AWindow) {
            qobject_cast<QDialog*>(&AWindow)->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        });
        FWindow->ResizeMapClick();
    }
    // The one change counted is the New above; neither the cancelled nor the unchanged resize adds
    // to it.
    EXPECT_EQ(FBefore, 1);
    {
        TModalAnswer answer([](QWidget& AWindow) {
            auto* width = AWindow.findChild<QLineEdit*>(QStringLiteral("WidthEdit"));
            // Only the width is replaced. The height keeps the 24 the dialog was opened with,
            // hence "48x24" in the list below.
            width->setText(QStringLiteral("48"));
            AWindow.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        });
        FWindow->ResizeMapClick();
    }
    EXPECT_EQ(FProject.GetMap(0).WidthChars(), 48);
    EXPECT_EQ(FBefore, 2);
    EXPECT_EQ(List()->topLevelItem(0)->text(2), "48x24");
}

TEST_F(MapList, FilesSaveAndLoadAndAFailedLoadChangesNothing)
{
    // The marked cell lies in the last column of the middle row's index 1, inside 3 x 2, and lets
    // the loaded map be compared by its content and not just by its name.
    FProject.AddMap("Las", TCharacterMapKind::cmkMap, 3, 2).SetCell(1, 1, TCharacterCellRef::Create(0, 9, true));
    Open();
    FSaveFile = FFolder / "las.orvmap";
    FWindow->SaveMapClick();
    // Saving leaves the project as it was, so it must not announce a change.
    EXPECT_EQ(FBefore, 0);
    // The file is loaded into the project that still holds the original, so the load adds a second
    // map of the same name and does not replace the first.
    FLoadFile = FSaveFile;
    FWindow->LoadMapClick();
    ASSERT_EQ(FProject.MapCount(), 2);
    EXPECT_EQ(FProject.GetMap(1).Name(), "Las");
    EXPECT_EQ(FProject.GetMap(1).GetCell(1, 1), TCharacterCellRef::Create(0, 9, true));
    EXPECT_EQ(FWindow->SelectedMapIndex(), 1);
    EXPECT_EQ(FBefore, 1);

    FLoadFile = FFolder / "missing.orvmap";
    std::vector<std::string> errors;
    // From here a box is expected. The save and the load above ran without an answer, as they
    // should show none.
    TModalAnswer answer([&errors](QWidget& AWindow) {
        auto* box = qobject_cast<QMessageBox*>(&AWindow);
        errors.push_back(box->text().toStdString());
        box->button(QMessageBox::Ok)->click();
    });
    FWindow->LoadMapClick();
    // One box tells the failure, and FBefore stays at the 1 of the good load: the file has to be
    // read before the change is announced.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(FProject.MapCount(), 2);
    EXPECT_EQ(FBefore, 1);
}

// Sixteen maps of 1024 x 1024 fill the cells the project file holds for tiles and maps. The map
// commands are refused, before anything changes, once their map would not fit; a dialog keeps
// what was typed while it tells the refusal, and a map that fits exactly is made.
TEST_F(MapList, AMapThatTheProjectFileCouldNotHoldIsRefusedWithTheRoomLeft)
{
    // Fifteen maps of 1,048,576 cells and one of 1024 x 1023 = 1,047,552 make 16,776,192 cells.
    // With the limit at 16,777,216 there is room for 1,024 more.
    for (int i = 0; i < 15; ++i) FProject.AddMap("Kraina", TCharacterMapKind::cmkMap, 1024, 1024);
    FProject.AddMap("Prawie", TCharacterMapKind::cmkMap, 1024, 1023);
    {
        // The map to be loaded is made in a project of its own, so its cells do not count in the
        // one under test.
        TTileProject elsewhere;
        SaveCharacterMapFile(FFolder / "wyspa.orvmap",
                             &elsewhere.AddMap("Wyspa", TCharacterMapKind::cmkMap, 32, 32));
    }
    FLoadFile = FFolder / "wyspa.orvmap";
    Open();
    // Builds the whole expected message. The numbers go through AppNumberText, so the digits are
    // grouped as the application groups them.
    const auto refused = [](const char* AStep, std::int64_t ALeft, std::int64_t AAdds) {
        return Format("Krok \"%s\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                      "Komorki tilesow i map: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                      {AStep, AppNumberText(16777216), AppNumberText(ALeft), AppNumberText(AAdds)});
    };
    // Error boxes are noted and closed; each showing of a dialog gets the next step.
    std::vector<std::string> boxes;
    // The handler made by answers refers to boxes, steps and step, so refilling these lists and
    // resetting step prepares the next run without another handler body.
    std::vector<std::function<void(QDialog&)>> steps;
    std::size_t step = 0;
    const auto answers = [&] {
        return TModalAnswer([&](QWidget& AWindow) {
            // A QMessageBox is a QDialog as well, so it has to be recognised first or it would use
            // up a step.
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                boxes.push_back(box->text().toStdString());
                return box->button(QMessageBox::Ok)->click();
            }
            // A showing beyond the listed steps fails here with the window's name, before the list
            // is read past its end.
            ASSERT_LT(step, steps.size()) << AWindow.objectName().toStdString();
            // The index moves on before the step runs, so a dialog shown while this step is still
            // in its click gets the step after it.
            steps[step++](*qobject_cast<QDialog*>(&AWindow));
        });
    };
    // The text is typed with key events, which pass through the edit's validator as a user's
    // typing does; setText would go round it.
    const auto type = [](QDialog& ADialog, const char* AEdit, const char* AText) {
        auto* edit = ADialog.findChild<QLineEdit*>(QString::fromLatin1(AEdit));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(AText));
    };
    const auto press = [](QDialog& ADialog, const char* AButton) {
        QTest::mouseClick(ADialog.findChild<QPushButton*>(QString::fromLatin1(AButton)), Qt::LeftButton);
    };

    // 1024 x 2 is refused in the open dialog, which keeps it; 32 x 32 then fills the cells exactly.
    QString keptWidth, keptHeight;
    // With 1,024 cells left, 1024 x 2 = 2,048 is too much, while 32 x 32 = 1,024 takes the last of
    // them.
    steps = {[&](QDialog& ADialog) {
                 type(ADialog, "WidthEdit", "1024");
                 type(ADialog, "HeightEdit", "2");
                 press(ADialog, "OkButton");
             },
             [&](QDialog& ADialog) {
                 keptWidth = ADialog.findChild<QLineEdit*>(QStringLiteral("WidthEdit"))->text();
                 keptHeight = ADialog.findChild<QLineEdit*>(QStringLiteral("HeightEdit"))->text();
                 type(ADialog, "WidthEdit", "32");
                 type(ADialog, "HeightEdit", "32");
                 press(ADialog, "OkButton");
             }};
    {
        const TModalAnswer answer = answers();
        FWindow->NewMapClick();
    }
    // A single box means that the second try, which fits exactly, was not refused.
    EXPECT_EQ(boxes, std::vector<std::string>{refused("Nowy ekran lub mapa", 1024, 2048)});
    EXPECT_EQ(keptWidth, QStringLiteral("1024"));
    EXPECT_EQ(keptHeight, QStringLiteral("2"));
    ASSERT_EQ(FProject.MapCount(), 17);
    // The refused try did not announce a change; the one counted belongs to the map that was made.
    EXPECT_EQ(FBefore, 1);
    // 16,776,192 cells and the new 1,024 reach the limit exactly.
    EXPECT_EQ(MeasureProjectFile(nullptr, &FProject).TileCells, 16777216);

    // Full: a seventeenth map, new, duplicated or loaded, and a larger one are refused.
    struct TCase {
        const char* Step;
        // The cells the message must say the step adds, which for a resize is the growth and not
        // the whole size.
        std::int64_t Adds;
        std::function<void()> Click;
        // One entry for each showing of the command's dialog; empty where the refusal must come
        // without any dialog.
        std::vector<std::function<void(QDialog&)>> Dialog;
    };
    // New is refused with 1 cell, the smallest map there can be, so its dialog does not open. Copy
    // and load add a whole 32 x 32 map. The resize works on the selected 32 x 32 map: 33 x 32 =
    // 1,056 cells, which is 32 more.
    const TCase cases[] = {
        {"Nowy ekran lub mapa", 1, [&] { FWindow->NewMapClick(); }, {}},
        {"Duplikowanie ekranu/mapy", 32 * 32, [&] { FWindow->DuplicateMapClick(); }, {}},
        {"Wczytanie ekranu/mapy", 32 * 32, [&] { FWindow->LoadMapClick(); }, {}},
        {"Zmiana rozmiaru ekranu/mapy", 32, [&] { FWindow->ResizeMapClick(); },
         {[&](QDialog& ADialog) {
              type(ADialog, "WidthEdit", "33");
              press(ADialog, "OkButton");
          },
          [&](QDialog& ADialog) { press(ADialog, "CancelButton"); }}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Step);
        boxes.clear();
        steps = c.Dialog;
        step = 0;
        {
            const TModalAnswer answer = answers();
            c.Click();
        }
        EXPECT_EQ(boxes, std::vector<std::string>{refused(c.Step, 0, c.Adds)});
        // Catches a listed dialog that was not shown; too many showings are caught in the handler.
        EXPECT_EQ(step, steps.size());
        EXPECT_EQ(FProject.MapCount(), 17);
        EXPECT_EQ(FBefore, 1);
        // Both counters still stand at the one map made before the project was full, so no refused
        // command announced anything.
        EXPECT_EQ(FChanged, 1);
    }
    EXPECT_EQ(MeasureProjectFile(nullptr, &FProject).TileCells, 16777216);
}

// The file holds 4,096 maps: the last one a New makes is kept and the project writes and reads
// back; one more is refused before its dialog, as nothing typed could help.
TEST_F(MapList, TheMapsTheProjectFileHoldsAreMadeAndOneMoreIsRefused)
{
    while (FProject.MapCount() < ProjectMaxTileMaps - 1) FProject.AddMap("Punkt", TCharacterMapKind::cmkMap, 1, 1);
    Open();
    std::vector<std::string> boxes;
    int dialogs = 0;
    // Boxes are noted and closed; any other window counts as a dialog and is accepted with what it
    // offers.
    TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            boxes.push_back(box->text().toStdString());
            return box->button(QMessageBox::Ok)->click();
        }
        ++dialogs;
        QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    // The project stands one map below the limit, so this New takes the last place.
    FWindow->NewMapClick();
    ASSERT_EQ(FProject.MapCount(), ProjectMaxTileMaps);
    EXPECT_TRUE(boxes.empty());
    std::vector<std::uint8_t> bytes;
    TBinaryWriter writer(bytes);
    // The section is written to memory and read back, which shows that the reader takes the full
    // count as well as the writer.
    WriteTileSection(writer, &FProject);
    TBinaryReader reader = MakeProjectReader(bytes);
    EXPECT_EQ(ReadTileSectionProject(reader)->MapCount(), ProjectMaxTileMaps);

    FWindow->NewMapClick();
    // The count is still the 1 of the first New, so the second was refused without its dialog.
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The leading line break ties the match to the start of a line, and the rest of the message is
    // left open.
    EXPECT_NE(boxes[0].find(Format("\nMapy znakowe: limit pliku %s, wolne jeszcze 0, krok dodaje 1.",
                                   {AppNumberText(ProjectMaxTileMaps)})),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(FProject.MapCount(), ProjectMaxTileMaps);
    EXPECT_EQ(FBefore, 1);
}

} // namespace
} // namespace orvik::map_list_window_tests

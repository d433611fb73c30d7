#include "MainFormFixture.h"
#include "DliPathOnCanvas.h"

#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/PmgFeatureCoordinator.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "filedialog/OrvPendingFilePreview.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "model/CanvasGuides.h"
#include "model/DialogAcceptCheck.h"
#include "model/DliColorProgram.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ByteBuilder.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/Format.h"
#include "platform/ModalResult.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/RetroLook.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/VisualStyles.h"
#include "shell/ui/WorkspaceDockHost.h"
#include "support/ModalAnswer.h"
#include "support/TitleFit.h"
#include "support/DoubleClick.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceHost.h"
#include "workspaces/ui/ScreenPreviewWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvik::test {
namespace {

class MainFormScreensTest : public TMainFormFixture {
protected:
    MainFormScreensTest()
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Messages.push_back(ABox.Text);
            return mrOk;
        });
        Form->SetDoubleClickTimeQuery([this] { return DoubleClickTime; });
    }
    TScreenWorldProject& Project() { return Form->Session().ActiveScreenContext().Project(); }
    // A 3 x 2 world map showing screen 1 at (0,0), opened on the canvas; the second screen is selected.
    std::uint32_t OpenWorldMap(int AWidth = 3, int AHeight = 2)
    {
        Second = Project().AddScreen("Ekran 2", Image().Width(), Image().Height()).Id();
        TWorldMap& map = Project().AddMap("Las", AWidth, AHeight);
        map.SetScreenId(0, 0, Project().GetScreen(0).Id());
        Form->ScreenFeature()->WorldMapOpen(map.Id());
        Form->ScreenFeature()->PreviewSelectionChanged(Second);
        EXPECT_TRUE(Form->WorkspaceState().IsWorldMap());
        return map.Id();
    }
    QPoint CellCentre(int AX, int AY)
    {
        int w = 1, h = 1;
        Form->WorldMapHost()->CellSize(w, h);
        return {AX * w + w / 2, WorldMapHeaderHeight + AY * h + h / 2};
    }
    std::uint32_t CellId(std::uint32_t AMapId, int AX, int AY) { return Project().FindMapById(AMapId)->GetScreenId(AX, AY); }
    // The first screen opened from the map by a double click: "< Mapa" stands on the header strip.
    QPushButton* ReturnFromWorldMap()
    {
        OpenWorldMap();
        DoubleClickTime = 5000;
        QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, CellCentre(0, 0));
        EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
        QPushButton* back = Form->UiControls().WorldMapBackButton;
        EXPECT_TRUE(back->isVisible());
        return back;
    }
    QScrollBar* ScrollBar(Qt::Orientation AOrientation) const
    {
        QScrollArea* box = Form->UiControls().ScrollBox;
        return AOrientation == Qt::Horizontal ? box->horizontalScrollBar() : box->verticalScrollBar();
    }

    std::vector<std::string> Messages;
    int DoubleClickTime = 60;
    std::uint32_t Second = 0;
};

TEST_F(MainFormScreensTest, TheLayoutViewButtonRefusesABitmapMode)
{
    // The button itself is disabled in a bitmap mode, so the command behind it is asked directly.
    EXPECT_FALSE(Form->UiShell().GetButton(TIconButtonId::ibScreenLayoutView)->isEnabled());
    Form->ScreenFeature()->ChangeScreenView(true);
    EXPECT_EQ(Messages, (std::vector<std::string>{"Widok ukladu ekranu wymaga znakowego trybu graficznego."}));
    EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
}

// A project file may keep its picture in the compatibility four-colour mode, which no mode list
// offers; renaming such a screen must not give it another mode.
TEST_F(MainFormScreensTest, RenamingAScreenInTheCompatibilityModeKeepsItsModeAndPixels)
{
    TBytes file;
    file.Text("ORV2").U8(21).U16(16).U16(8).U16(8).U16(8).U8(0);
    file.Bytes({0, 0, 0, 0, 0x28, 0xCA, 0x94, 0x48, 0}).U8(0).Bytes({0, 0x28, 0xCA, 0x94});
    for (int i = 0; i < 16 * 8; ++i) file.U8(static_cast<std::uint8_t>(i % 4));
    file.Fill(16 * 8 / 8, 0);
    file.U8(0).U16(0).U8(0).U8(1).U16(0).U16(0).U16(0).U16(0).U8(0).U8(0);
    const std::filesystem::path path = Program.Folder() / "compat.orv";
    std::ofstream(path, std::ios::binary) << file.Str();
    Form->DocumentWorkflow().OpenProjectFile(path.string());
    ASSERT_EQ(Form->Session().GraphicsMode(), TAtariGraphicsMode::agmFourColorCompat);
    const std::vector<std::uint8_t> pixels(Image().PixelData().begin(), Image().PixelData().end());

    std::string shownMode;
    TModalAnswer answer([&](QWidget& AWindow) {
        ASSERT_EQ(AWindow.objectName(), "NewScreenDialog");
        shownMode = AWindow.findChild<QComboBox*>("ModeCombo")->currentText().toStdString();
        auto* name = AWindow.findChild<QLineEdit*>("NameEdit");
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Zamek"));
        QTest::mouseClick(AWindow.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    });
    const std::uint32_t id = Form->Session().ActiveScreenContext().ActiveScreenId();
    Form->ScreenFeature()->EditScreenProperties(id);

    EXPECT_EQ(shownMode, "4 kolory, piksel 2x");
    EXPECT_EQ(Project().FindScreenById(id)->Name(), "Zamek");
    EXPECT_EQ(Form->Session().GraphicsMode(), TAtariGraphicsMode::agmFourColorCompat);
    EXPECT_EQ(Project().FindScreenById(id)->GraphicsMode(), TAtariGraphicsMode::agmFourColorCompat);
    EXPECT_EQ(std::vector<std::uint8_t>(Image().PixelData().begin(), Image().PixelData().end()), pixels);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormScreensTest, AClickPlacesAfterTheDoubleClickTimeAndADoubleClickOpensTheScreen)
{
    const std::uint32_t map = OpenWorldMap();
    const std::uint32_t first = Project().GetScreen(0).Id();
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_EQ(CellId(map, 0, 0), first) << "not before the double-click time";
    EXPECT_EQ(Form->WorldMapClickTimer()->interval(), 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CellId(map, 0, 0) == Second; }));

    DoubleClickTime = 5000; // read again at this start
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, CellCentre(1, 0));
    EXPECT_EQ(Form->WorldMapClickTimer()->interval(), 5000);
    QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_FALSE(Form->WorkspaceState().IsWorldMap()) << "the double click opened the screen";
    EXPECT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), Second);
    EXPECT_EQ(CellId(map, 1, 0), Second) << "leaving the map committed the waiting placement";
    EXPECT_TRUE(Messages.empty());

    QPushButton* back = Form->UiControls().WorldMapBackButton;
    ASSERT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(Form->WorkspaceState().IsWorldMap()) << "\"< Mapa\" returns";
}

// Undo right after a click on a world map cell takes that click back: the placement waiting for
// the double-click time is made first, and redo brings it again.
TEST_F(MainFormScreensTest, UndoRightAfterAClickOnAWorldMapCellTakesTheClickBack)
{
    const std::uint32_t map = OpenWorldMap();
    const std::uint32_t first = Project().GetScreen(0).Id();
    DoubleClickTime = 5000;
    WaitForGuard();
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, CellCentre(0, 0));
    ASSERT_TRUE(Form->WorldMapClickTimer()->isActive());

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Form->WorldMapClickTimer()->isActive()) << "nothing left to place later";
    EXPECT_EQ(CellId(map, 0, 0), first);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(CellId(map, 0, 0), Second);
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// A double click on a world map cell opens its screen and nothing more, whatever lies under the
// pointer once the screen is shown: a cell of its layout view, or a path edited on its picture.
TEST_F(MainFormScreensTest, ADoubleClickOnAWorldMapCellOnlyOpensTheScreen)
{
    struct TCase {
        const char* Name;
        // The screen as it was left, before the world map opens.
        std::function<void()> LeaveScreen;
        std::function<void()> CheckOpened;
    };
    const auto pathPoints = [this] {
        return Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations().GetItem(0).GetTrack(0).Count();
    };
    const TCase cases[] = {
        {"in its layout view",
         [this] {
             ClickButton(TIconButtonId::ibScreenLayoutView);
             ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());
             Form->SelectCharacter(0, 5, false, true);
         },
         [this] {
             EXPECT_TRUE(Form->WorkspaceState().IsScreenLayout());
             EXPECT_EQ(Form->StampWorkspace().SelectedCharacterIndex(), 5) << "the stamp's character kept";
             EXPECT_FALSE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwCharacterPreview));
             EXPECT_EQ(Form->findChild<QWidget*>("CharacterStudioForm"), nullptr);
         }},
        {"with a path edited on its picture",
         [this] {
             test::AddHposPath(*Form);
             test::OpenDliPathWindow(*Form);
             auto* list = Form->findChild<QListWidget*>("DliPathList");
             ASSERT_NE(list, nullptr);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
             ASSERT_TRUE(Form->DliWorkspace().PathEditorVisible());
         },
         [&] {
             EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
             ASSERT_TRUE(Form->DliWorkspace().PathEditorVisible());
             EXPECT_EQ(pathPoints(), 3) << "no point added";
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNewImageOptions options;
        options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
        Form->NewDocument(options);
        const std::uint32_t screen = Project().GetScreen(0).Id();
        c.LeaveScreen();
        TWorldMap& map = Project().AddMap("Las", 2, 2);
        map.SetScreenId(0, 0, screen);
        Form->ScreenFeature()->WorldMapOpen(map.Id());
        ASSERT_TRUE(Form->WorkspaceState().IsWorldMap());
        WaitForGuard();

        test::DoubleClickAt(Canvas(), CellCentre(0, 0));
        EXPECT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), screen);
        c.CheckOpened();
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        Form->WindowCoordinator().HideWindow(TWorkWindowId::wwDliPaths, true);
    }
}

// A name question is as wide as its title needs in a title bar: the retro strip shows all of it
// beside its boxes, the longest Polish title too.
TEST_F(MainFormScreensTest, TheNameQuestionsShowTheirWholeTitle)
{
    struct TStyleGuard {
        TStyleGuard() { SetActiveAppStyle(RetroStyleName); }
        ~TStyleGuard() { SetActiveAppStyle(SystemStyleName); }
    } style;
    const std::uint32_t map = OpenWorldMap();
    const std::uint32_t screen = Form->Session().ActiveScreenContext().ActiveScreenId();
    struct TCase {
        const char* Title;
        std::function<void()> Ask;
    };
    const TCase cases[] = {
        {"Duplikuj ekran", [&] { Form->ScreenFeature()->DuplicateScreen(screen); }},
        {"Zmien nazwe ekranu", [&] { Form->ScreenFeature()->RenameScreen(screen); }},
        {"Zmien nazwe mapy swiata",
         [&] { Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcRename, map); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        std::optional<bool> whole;
        TModalAnswer answer([&](QWidget& AWindow) {
            EXPECT_EQ(AWindow.windowTitle().toStdString(), c.Title);
            whole = RetroTitleShownWhole(AWindow);
            if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
        });
        c.Ask();
        ASSERT_TRUE(whole.has_value()) << "the question has the retro title strip";
        EXPECT_TRUE(*whole);
    }
}

// The copy of the open screen holds its picture as it is on the canvas, not as it was last stored;
// the copy opens in its place, in one undo step.
TEST_F(MainFormScreensTest, DuplicatingTheOpenScreenCopiesItsPictureAsItIsNow)
{
    const std::uint8_t drawn = 2;
    Image().SetPixel(2, 2, drawn);
    const std::uint32_t first = Form->Session().ActiveScreenContext().ActiveScreenId();
    ASSERT_EQ(Project().FindScreenById(first)->Image().GetPixel(2, 2), 0) << "not stored yet";
    const int undo = Form->Session().UndoManager().Count();
    TModalAnswer answer([](QWidget& AWindow) {
        auto* query = qobject_cast<QInputDialog*>(&AWindow);
        ASSERT_NE(query, nullptr);
        query->setTextValue(QStringLiteral("Kopia"));
        query->accept();
    });
    Form->ScreenFeature()->DuplicateScreen(first);

    const std::uint32_t copy = Form->Session().ActiveScreenContext().ActiveScreenId();
    ASSERT_NE(copy, first);
    EXPECT_EQ(Project().FindScreenById(copy)->Name(), "Kopia");
    EXPECT_EQ(Project().FindScreenById(copy)->Image().GetPixel(2, 2), drawn);
    EXPECT_EQ(Image().GetPixel(2, 2), drawn);
    EXPECT_EQ(Form->Session().UndoManager().Count(), undo + 1);
}

// A name is taken as pasted, however long: Rename screen shows a name of 40,000 letters whole and
// takes a pasted one of 40,000 whole. A paste past the 65,535 bytes a name takes in the project file
// (70,000 letters; 30,000 euro signs, 90,000 bytes of UTF-8) is refused while the question is open:
// the reason is shown, the question comes back with the paste whole, never cut to fit the field, and
// cancelled then, the screen keeps its name and no step is made.
TEST_F(MainFormScreensTest, RenameScreenTakesAWholePaste)
{
    InstallAppMessageBoxAdapter();
    struct TCase {
        const char* Name;
        QString Pasted;
        int Bytes;
        bool Taken;
    };
    const TCase cases[] = {
        {"40,000 letters", QString(40000, QLatin1Char('a')), 40000, true},
        {"70,000 letters", QString(70000, QLatin1Char('a')), 70000, false},
        {"30,000 euro signs", QString(30000, QChar(0x20AC)), 90000, false},
    };
    TEditorSession& session = Form->Session();
    const std::uint32_t id = session.ActiveScreenContext().ActiveScreenId();
    const std::string held(40000, 'b');
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Project().FindScreenById(id)->SetName(held);
        session.SetModified(false);
        const int undo = session.UndoManager().Count();
        std::vector<std::string> boxes;
        std::vector<QString> shown;
        TModalAnswer answer([&](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                boxes.push_back(box->text().toStdString());
                return box->button(QMessageBox::Ok)->click();
            }
            auto* query = qobject_cast<QInputDialog*>(&AWindow);
            ASSERT_NE(query, nullptr);
            auto* edit = query->findChild<QLineEdit*>();
            shown.push_back(edit->text());
            if (shown.size() > 1) return query->reject();
            edit->selectAll();
            edit->insert(c.Pasted);
            query->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        Form->ScreenFeature()->RenameScreen(id);

        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].toStdString(), held) << "the name held, as the question showed it";
        if (c.Taken) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Project().FindScreenById(id)->Name(), c.Pasted.toStdString());
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{Format(
                                 "Nazwa ma %s bajtow w UTF-8, a plik projektu zapisuje nazwy do %s bajtow. Skroc ja.",
                                 {AppNumberText(c.Bytes), AppNumberText(65535)})});
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1], c.Pasted);
            EXPECT_EQ(Project().FindScreenById(id)->Name(), held);
            EXPECT_EQ(session.UndoManager().Count(), undo);
            EXPECT_FALSE(session.Modified());
        }
    }
}

// Screens whose pixels leave the project ARoom pixels short of what its file holds.
void FillPixelsToRoom(TEditorSession& ASession, std::int64_t ARoom)
{
    TScreenWorldProject& project = ASession.ActiveScreenContext().Project();
    std::int64_t left = ProjectMaxScreenPixels - ARoom - MeasureProjectFile(ASession).ScreenPixels;
    for (; left >= 2048 * 2048; left -= 2048 * 2048) project.AddScreen("Duzy", 2048, 2048);
    if (left >= 2048) project.AddScreen("Pas", 2048, static_cast<int>(left / 2048));
    if (left % 2048 > 0) project.AddScreen("Reszta", static_cast<int>(left % 2048), 1);
}

// The screen dialog's runs: the first showing gets AFill and OK; an error box (a real one, through
// the modal runner) is noted and closed; a later showing notes what its edits hold and AThen.
struct TScreenDialogRun {
    TScreenDialogRun(std::function<void(QWidget&)> AFill, std::function<void(QWidget&)> AThen)
        : Fill(std::move(AFill)), Then(std::move(AThen))
    {
    }

    std::function<void(QWidget&)> Fill;
    std::function<void(QWidget&)> Then;
    std::vector<std::string> Boxes;
    std::map<std::string, QString> Shown;
    std::map<std::string, QString> Kept;
    int Shows = 0;

    static void Type(QWidget& AWindow, const char* AEdit, const QString& AText)
    {
        auto* edit = AWindow.findChild<QLineEdit*>(QString::fromLatin1(AEdit));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, AText);
    }
    static std::map<std::string, QString> Edits(QWidget& AWindow)
    {
        std::map<std::string, QString> edits;
        for (const char* name : {"NameEdit", "WidthEdit", "HeightEdit"})
            edits[name] = AWindow.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        return edits;
    }
    void operator()(QWidget& AWindow)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            Boxes.push_back(box->text().toStdString());
            return box->button(QMessageBox::Ok)->click();
        }
        ASSERT_EQ(AWindow.objectName(), "NewScreenDialog");
        if (++Shows == 1) {
            Shown = Edits(AWindow);
            Fill(AWindow);
            return QTest::mouseClick(AWindow.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        }
        Kept = Edits(AWindow);
        Then(AWindow);
    }
};

// A project 100 pixels short of what its file holds: the New screen dialog proposes a size that
// fits, and a larger one typed is refused while the dialog stays open with what was typed; the
// refusal says how much room is left. Cancelled then, nothing has changed.
TEST_F(MainFormScreensTest, ANewScreenTooLargeForTheProjectKeepsItsDialogOpen)
{
    InstallAppMessageBoxAdapter();
    TEditorSession& session = Form->Session();
    FillPixelsToRoom(session, 100);
    session.SetModified(false);
    const int screens = Project().ScreenCount();
    const int undo = session.UndoManager().Count();
    TScreenDialogRun run{[](QWidget& AWindow) {
                             TScreenDialogRun::Type(AWindow, "NameEdit", QStringLiteral("Plansza"));
                             TScreenDialogRun::Type(AWindow, "WidthEdit", QStringLiteral("101"));
                         },
                         [](QWidget& AWindow) {
                             QTest::mouseClick(AWindow.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
                         }};
    {
        TModalAnswer answer(std::ref(run));
        Form->ScreenFeature()->NewScreen();
    }
    EXPECT_EQ(run.Shown["WidthEdit"], QStringLiteral("100"));
    EXPECT_EQ(run.Shown["HeightEdit"], QStringLiteral("1"));
    EXPECT_EQ(run.Boxes, std::vector<std::string>{Format(
                             "Krok \"Nowy ekran\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                             "Piksele ekranow: limit pliku %s, wolne jeszcze 100, krok dodaje 101.\n\n%s",
                             {AppNumberText(ProjectMaxScreenPixels), DialogProposalNote()})});
    EXPECT_EQ(run.Shows, 2);
    EXPECT_EQ(run.Kept["NameEdit"], QStringLiteral("Plansza"));
    // The widest picture of one row that fits replaces the one typed.
    EXPECT_EQ(run.Kept["WidthEdit"], QStringLiteral("100"));
    EXPECT_EQ(Project().ScreenCount(), screens);
    EXPECT_EQ(session.UndoManager().Count(), undo);
    EXPECT_FALSE(session.Modified());
}

// GTIA 9 with proportional pixels to Mono hires at 80 x 60, 100 pixels short of the limit: the
// mode change alone would make the picture four times as tall on the way, but the result is the
// same size and goes, in one undo step. A taller result is refused in the open dialog and leaves
// no undo step.
TEST_F(MainFormScreensTest, ScreenPropertiesAreHeldToTheirResultNotToTheStepsOnTheWay)
{
    InstallAppMessageBoxAdapter();
    TEditorSession& session = Form->Session();
    session.SetGraphicsMode(TAtariGraphicsMode::agmGtiaNineColor);
    session.SetProportionalPixels(true);
    Image().Resize(80, 60, true);
    session.Mask().Resize(80, 60, true);
    FillPixelsToRoom(session, 100);
    session.SetModified(false);
    const std::uint32_t id = session.ActiveScreenContext().ActiveScreenId();
    const int undo = session.UndoManager().Count();

    TScreenDialogRun taller{[](QWidget& AWindow) { TScreenDialogRun::Type(AWindow, "HeightEdit", "62"); },
                            [](QWidget& AWindow) {
                                QTest::mouseClick(AWindow.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
                            }};
    {
        TModalAnswer answer(std::ref(taller));
        Form->ScreenFeature()->EditScreenProperties(id);
    }
    ASSERT_EQ(taller.Boxes.size(), 1u);
    EXPECT_NE(taller.Boxes[0].find("wolne jeszcze 100, krok dodaje 160."), std::string::npos) << taller.Boxes[0];
    // The tallest that fits replaces the height typed.
    EXPECT_EQ(taller.Kept["HeightEdit"], QStringLiteral("61"));
    EXPECT_EQ(session.UndoManager().Count(), undo);
    EXPECT_FALSE(session.Modified());

    TModalAnswer answer([](QWidget& AWindow) {
        ASSERT_EQ(AWindow.objectName(), "NewScreenDialog") << "no refusal";
        AWindow.findChild<QComboBox*>("ModeCombo")->setCurrentIndex(0);
        QTest::mouseClick(AWindow.findChild<QCheckBox*>("ProportionalCheck"), Qt::LeftButton);
        QTest::mouseClick(AWindow.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    });
    Form->ScreenFeature()->EditScreenProperties(id);
    EXPECT_EQ(session.GraphicsMode(), TAtariGraphicsMode::agmMonoHires);
    EXPECT_FALSE(session.ProportionalPixels());
    EXPECT_EQ(Image().Width(), 80);
    EXPECT_EQ(Image().Height(), 60);
    EXPECT_EQ(session.UndoManager().Count(), undo + 1);
    EXPECT_EQ(MeasureProjectFile(session).ScreenPixels, ProjectMaxScreenPixels - 100);
}

// A 160 x 192 picture with a dot on its last row, and a larger size typed into its properties than
// the project file has room for: the size proposed keeps every row and column of the picture, and
// a second OK gives it with the dot; where no such size fits nothing is proposed.
TEST_F(MainFormScreensTest, ScreenPropertiesAreNeverProposedSmallerThanThePicture)
{
    InstallAppMessageBoxAdapter();
    TEditorSession& session = Form->Session();
    const std::uint32_t id = session.ActiveScreenContext().ActiveScreenId();
    const struct {
        const char* Case;
        TAtariGraphicsMode Mode;
        std::int64_t Room;
        QString Width, Height;
        std::optional<QSize> Proposed;
    } cases[] = {
        {"pixels", TAtariGraphicsMode::agmFourColorWide, 40 * 192, QStringLiteral("320"), QStringLiteral("192"),
         QSize(200, 192)},
        {"whole character cells", TAtariGraphicsMode::agmFiveColorChar, 17 * 192, QStringLiteral("320"),
         QStringLiteral("192"), QSize(176, 192)},
        {"lower than the picture", TAtariGraphicsMode::agmFourColorWide, 100, QStringLiteral("320"),
         QStringLiteral("100"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        session.SetGraphicsMode(c.Mode);
        Image().Resize(160, 192, true);
        session.Mask().Resize(160, 192, true);
        Image().SetPixel(0, 191, 1);
        FillPixelsToRoom(session, c.Room);
        const int undo = session.UndoManager().Count();

        TScreenDialogRun run{[&c](QWidget& AWindow) {
                                 TScreenDialogRun::Type(AWindow, "WidthEdit", c.Width);
                                 TScreenDialogRun::Type(AWindow, "HeightEdit", c.Height);
                             },
                             [&c](QWidget& AWindow) {
                                 QTest::mouseClick(AWindow.findChild<QPushButton*>(c.Proposed ? "OkButton"
                                                                                              : "CancelButton"),
                                                   Qt::LeftButton);
                             }};
        {
            TModalAnswer answer(std::ref(run));
            Form->ScreenFeature()->EditScreenProperties(id);
        }
        ASSERT_EQ(run.Boxes.size(), 1u);
        EXPECT_EQ(run.Boxes[0].find(DialogProposalNote()) != std::string::npos, c.Proposed.has_value())
            << run.Boxes[0];
        EXPECT_EQ(run.Kept["WidthEdit"].toStdString(),
                  (c.Proposed ? QString::number(c.Proposed->width()) : c.Width).toStdString());
        EXPECT_EQ(run.Kept["HeightEdit"].toStdString(),
                  (c.Proposed ? QString::number(c.Proposed->height()) : c.Height).toStdString());
        const QSize proposed = c.Proposed.value_or(QSize(160, 192));
        EXPECT_EQ(Image().Width(), proposed.width());
        EXPECT_EQ(Image().Height(), proposed.height());
        EXPECT_TRUE(Image().Height() > 191 && Image().GetPixel(0, 191) == 1) << "the dot on the last row is gone";
        EXPECT_EQ(session.UndoManager().Count(), undo + (c.Proposed ? 1 : 0));
        EXPECT_FALSE(ProjectFileLimitExcess(MeasureProjectFile(session)).has_value());
    }
}

TEST_F(MainFormScreensTest, PasteWithAnEmptyWorldMapClipboardOnlyTellsSo)
{
    const std::uint32_t map = OpenWorldMap();
    const int undo = Form->Session().UndoManager().Count();
    Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecPaste);
    EXPECT_EQ(Messages, (std::vector<std::string>{"Schowek mapy swiata jest pusty."}));
    EXPECT_EQ(Form->Session().UndoManager().Count(), undo);
    EXPECT_EQ(CellId(map, 1, 1), 0u);
}

TEST_F(MainFormScreensTest, TheStatusLineOfAnOpenWorldMapNamesIt)
{
    OpenWorldMap();
    QTest::mouseMove(Canvas(), CellCentre(1, 1));
    EXPECT_EQ(Form->StatusText().rfind("Mapa swiata: Las", 0), 0u) << Form->StatusText();
}

// The header names the screen right of "< Mapa": nothing of its text lies under the button.
TEST_F(MainFormScreensTest, TheHeaderTextStartsRightOfTheBackButton)
{
    QPushButton* back = ReturnFromWorldMap();
    QWidget* strip = Form->UiControls().ScreenInfoPaintBox;
    ASSERT_EQ(back->parentWidget(), strip);
    QImage header(strip->size(), QImage::Format_RGB32);
    strip->render(&header, {}, {}, QWidget::DrawWindowBackground); // without the button
    const QRgb face = header.pixel(back->geometry().center());
    const auto inkIn = [&](int ALeft, int ARight) {
        int ink = 0;
        for (int y = back->y() + 2; y < back->geometry().bottom() - 1; ++y)
            for (int x = ALeft; x < ARight; ++x) ink += header.pixel(x, y) != face;
        return ink;
    };
    EXPECT_EQ(inkIn(back->x() + 2, back->geometry().right() - 1), 0) << "text hidden under the button";
    EXPECT_GT(inkIn(back->geometry().right() + 1, strip->width() - 2), 0) << "no header text at all";
}

// The world map comes back scrolled where it was left, though the picture in between was not.
TEST_F(MainFormScreensTest, TheWorldMapKeepsItsScrollPositionAcrossAVisitToThePicture)
{
    const std::uint32_t map = OpenWorldMap(12, 10);
    for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        ASSERT_GT(ScrollBar(o)->maximum(), 20) << "the map must be larger than the window";
        ScrollBar(o)->setValue(ScrollBar(o)->maximum() / 2);
    }
    const int left = ScrollBar(Qt::Horizontal)->value(), top = ScrollBar(Qt::Vertical)->value();
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibScreenGraphicsView), Qt::LeftButton);
    ASSERT_TRUE(Form->WorkspaceState().IsGraphics());
    ScrollBar(Qt::Horizontal)->setValue(0);
    ScrollBar(Qt::Vertical)->setValue(0);

    Form->ScreenFeature()->WorldMapOpen(map);
    ASSERT_TRUE(Form->WorkspaceState().IsWorldMap());
    EXPECT_EQ(ScrollBar(Qt::Horizontal)->value(), left);
    EXPECT_EQ(ScrollBar(Qt::Vertical)->value(), top);
}

// The arrow keys carry the world map's cursor past the window's edge: the view follows it, as in
// the tile and map editors.
TEST_F(MainFormScreensTest, TheWorldMapScrollsToKeepTheKeyboardCursorInView)
{
    OpenWorldMap(12, 10);
    for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        ASSERT_GT(ScrollBar(o)->maximum(), 20) << "the map must be larger than the window";
        ScrollBar(o)->setValue(0);
    }
    for (int i = 0; i < 11; ++i) Key(Qt::Key_Right);
    for (int i = 0; i < 9; ++i) Key(Qt::Key_Down);
    EXPECT_EQ(ScrollBar(Qt::Horizontal)->value(), ScrollBar(Qt::Horizontal)->maximum());
    EXPECT_EQ(ScrollBar(Qt::Vertical)->value(), ScrollBar(Qt::Vertical)->maximum());

    for (int i = 0; i < 11; ++i) Key(Qt::Key_Left);
    for (int i = 0; i < 9; ++i) Key(Qt::Key_Up);
    EXPECT_EQ(ScrollBar(Qt::Horizontal)->value(), 0);
    EXPECT_EQ(ScrollBar(Qt::Vertical)->value(), 0);
}

// Another screen opened while the tile or map editor is shown leaves the editor as its own button
// does: the canvas shows the opened screen and the editor's windows close.
TEST_F(MainFormScreensTest, OpeningAnotherScreenLeavesTheTileAndMapEditors)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    const std::uint32_t first = Project().GetScreen(0).Id();
    Second = Project().AddScreen("Ekran 2", Image().Width(), Image().Height()).Id();
    const std::pair<const char*, std::function<void()>> editors[] = {
        {"tile editor", [this] { Form->TileMapFeature().ToggleTileEditor(); }},
        {"map editor", [this] { Form->TileMapFeature().ToggleMapEditor(); }},
    };
    for (const auto& [name, enter] : editors) {
        SCOPED_TRACE(name);
        Form->ScreenFeature()->OpenScreen(first);
        ASSERT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), first);
        enter();
        ASSERT_TRUE(Form->WorkspaceState().IsCharacterGrid());
        ASSERT_TRUE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTilePreview));

        Form->ScreenFeature()->OpenScreen(Second);
        EXPECT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), Second);
        EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
        EXPECT_FALSE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTilePreview));
        EXPECT_FALSE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwMapList));
    }
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// A screen left from its layout view comes back in it; the other screen keeps the picture view.
TEST_F(MainFormScreensTest, AScreenComesBackInTheViewItWasLeftIn)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->SyncCharacterDocument(true);
    const std::uint32_t first = Project().GetScreen(0).Id();
    Second = Project().AddScreen("Ekran 2", Image().Width(), Image().Height()).Id();
    ClickButton(TIconButtonId::ibScreenLayoutView);
    ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());

    Form->ScreenFeature()->OpenScreen(Second);
    ASSERT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), Second);
    EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
    Form->ScreenFeature()->OpenScreen(first);
    ASSERT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), first);
    EXPECT_TRUE(Form->WorkspaceState().IsScreenLayout());
    EXPECT_TRUE(Form->UiShell().GetButton(TIconButtonId::ibScreenLayoutView)->Down());
    Form->ScreenFeature()->OpenScreen(Second);
    EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// Another character mode chosen in the layout view shows the picture again in the new mode.
TEST_F(MainFormScreensTest, AModeChosenInTheLayoutViewReturnsToThePicture)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibScreenLayoutView), Qt::LeftButton);
    ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout()) << (Messages.empty() ? "" : Messages[0]);
    const TModalAnswer answer([](QWidget& AWindow) {
        QTest::mouseClick(AWindow.findChild<QPushButton*>("GraphicsMode7Button"), Qt::LeftButton);
        QTest::mouseClick(AWindow.findChild<QPushButton*>("GraphicsModeApplyButton"), Qt::LeftButton);
    });
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibGraphicsMode), Qt::RightButton);
    EXPECT_EQ(Form->Session().GraphicsMode(), TAtariGraphicsMode::agmHiresChar);
    EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
    EXPECT_TRUE(Form->UiShell().GetButton(TIconButtonId::ibScreenGraphicsView)->Down());
    EXPECT_TRUE(Messages.empty());
}

// The screen options (a right click on the screen list's icon) lead into the screen and map
// editor from wherever the canvas is; in the editor they bring its closed map list back. A
// bitmap picture is told why not.
TEST_F(MainFormScreensTest, TheScreenOptionsOpenTheScreenAndMapEditor)
{
    const auto openEditor = [this] {
        TModalAnswer answer([this](QWidget& AWindow) {
            auto* button = AWindow.findChild<QPushButton*>(QStringLiteral("TButton_7"));
            if (AWindow.objectName() != "ScreenOptionsPopup" || button == nullptr ||
                button->text() != "Edytor ekranow i map") {
                ADD_FAILURE() << "no entry of the editor in " << AWindow.objectName().toStdString();
                // A press outside closes the popup.
                QTest::mouseClick(Form->UiControls().BottomPanel, Qt::LeftButton);
                return;
            }
            QTest::mouseClick(button, Qt::LeftButton);
        });
        QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibScreenList), Qt::RightButton);
        QApplication::processEvents();
    };
    openEditor();
    EXPECT_EQ(Messages, std::vector<std::string>{"Edytor ekranow i map wymaga znakowego trybu graficznego."});
    EXPECT_TRUE(Form->WorkspaceState().IsGraphics());

    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->SyncCharacterDocument(true);
    const std::uint32_t map = Project().AddMap("Las", 2, 2).Id();
    const struct {
        const char* Name;
        std::function<void()> Go;
    } from[] = {
        {"the picture", [] {}},
        {"the layout view", [this] { ClickButton(TIconButtonId::ibScreenLayoutView); }},
        {"the tile editor", [this] { Form->TileMapFeature().ToggleTileEditor(); }},
        {"a world map", [this, map] { Form->ScreenFeature()->WorldMapOpen(map); }},
        {"the editor, its map list closed",
         [this] { Form->WindowCoordinator().HideWindow(TWorkWindowId::wwMapList, false); }},
    };
    for (const auto& f : from) {
        SCOPED_TRACE(f.Name);
        Messages.clear();
        f.Go();
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        openEditor();
        EXPECT_TRUE(Form->WorkspaceState().IsMap());
        EXPECT_TRUE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwMapList));
        EXPECT_TRUE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTilePreview));
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        if (std::string(f.Name) != "the picture") continue;
        // Left by the graphics view's icon, as the editor is left.
        ClickButton(TIconButtonId::ibScreenGraphicsView);
        ASSERT_TRUE(Form->WorkspaceState().IsGraphics());
    }
}

// A project opens on the screen it was saved with, and the screen list marks that screen, though
// the screen marked before has its id in the opened project too.
TEST_F(MainFormScreensTest, TheScreenListMarksTheScreenAProjectOpensOn)
{
    const std::uint32_t first = Project().GetScreen(0).Id();
    Second = Project().AddScreen("Ekran 1 kopia", Image().Width(), Image().Height()).Id();
    Form->ScreenFeature()->OpenScreen(Second);
    const std::filesystem::path path = Program.Folder() / "two.orv";
    Form->DocumentWorkflow().SaveProjectFile(path.string());
    Form->ScreenFeature()->OpenScreen(first);
    ASSERT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), first);

    Form->DocumentWorkflow().OpenProjectFile(path.string());
    ASSERT_EQ(Form->Session().ActiveScreenContext().ActiveScreen()->Name(), "Ekran 1 kopia");
    std::string marked, status;
    TModalAnswer answer([&](QWidget& AWindow) {
        ASSERT_EQ(AWindow.objectName(), "ScreenListPopup");
        auto* list = AWindow.findChild<QTreeWidget*>(QStringLiteral("ScreenListView"));
        ASSERT_NE(list, nullptr);
        if (list->currentItem() != nullptr && list->currentItem()->isSelected())
            marked = list->currentItem()->text(0).toStdString();
        status = AWindow.findChild<QLabel*>(QStringLiteral("ScreenListPopupStatusBar"))->text().toStdString();
        QTest::mouseClick(Form->UiControls().BottomPanel, Qt::LeftButton);
    });
    ClickButton(TIconButtonId::ibScreenList);
    EXPECT_EQ(marked, "Ekran 1 kopia");
    EXPECT_EQ(status.rfind("Ekran: Ekran 1 kopia |", 0), 0u) << status;
    EXPECT_TRUE(Messages.empty());
}

// A screen opened from the list is selected in it. One whose opening is refused (a character
// screen stored without its layout, which the project file has no room left for) leaves the list
// on the screen shown: the next list opens there, not on the refused one.
TEST_F(MainFormScreensTest, ARefusedOpeningLeavesTheScreenListOnTheScreenShown)
{
    TScreenDocument& refused = Project().AddScreen("Bez ukladu", 160, 192);
    refused.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    ASSERT_EQ(refused.CharacterLayout(), nullptr);
    // Layouts of 1024 x 1024 cells and one of the rest: 959 cells left, the opening needs 40 x 24.
    std::int64_t left = ProjectMaxLayoutCells - (40 * 24 - 1) - MeasureProjectFile(Form->Session()).LayoutCells;
    while (left > 0) {
        const int rows = static_cast<int>(std::min<std::int64_t>(left / 1024, 1024));
        const TCharacterMap layout(1, "Uklad", TCharacterMapKind::cmkAtariScreen, rows > 0 ? 1024 : static_cast<int>(left),
                                   std::max(rows, 1), TCharacterCellRef::Background());
        Project().AddScreen("Uklad", 1, 1).SetCharacterLayout(&layout);
        left -= layout.CellCount();
    }
    const std::string shown = Form->Session().ActiveScreenContext().ActiveScreen()->Name();
    const auto listed = [](QWidget& AWindow) {
        EXPECT_EQ(AWindow.objectName(), "ScreenListPopup");
        return AWindow.findChild<QTreeWidget*>(QStringLiteral("ScreenListView"));
    };
    {
        TModalAnswer answer([&](QWidget& AWindow) {
            QTreeWidget* list = listed(AWindow);
            ASSERT_NE(list, nullptr);
            const QList<QTreeWidgetItem*> rows = list->findItems(QStringLiteral("Bez ukladu"), Qt::MatchExactly);
            ASSERT_EQ(rows.size(), 1);
            test::DoubleClickAt(list->viewport(), list->visualItemRect(rows[0]).center());
        });
        ClickButton(TIconButtonId::ibScreenList);
    }
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].rfind("Krok \"Otwarcie ekranu\" nie zostal wykonany", 0), 0u) << Messages[0];
    EXPECT_EQ(Form->Session().ActiveScreenContext().ActiveScreen()->Name(), shown);

    std::string marked;
    TModalAnswer answer([&](QWidget& AWindow) {
        QTreeWidget* list = listed(AWindow);
        ASSERT_NE(list, nullptr);
        if (list->currentItem() != nullptr && list->currentItem()->isSelected())
            marked = list->currentItem()->text(0).toStdString();
        QTest::mouseClick(Form->UiControls().BottomPanel, Qt::LeftButton);
    });
    ClickButton(TIconButtonId::ibScreenList);
    EXPECT_EQ(marked, shown);
}

// Loading a screen offers the screen files, then projects, then all files; cancelling changes nothing.
TEST_F(MainFormScreensTest, LoadingAScreenOffersScreensProjectsAndAllFiles)
{
    std::vector<TOrvFileFormatId> filters;
    std::string context;
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult&) {
        for (const TOrvFileFilter& filter : ARequest.Filters) filters.push_back(filter.FormatId);
        context = ARequest.ContextId;
        return false;
    });
    const int screens = Form->Session().ActiveScreenContext().Project().ScreenCount();
    Form->ScreenFeature()->LoadScreen();
    EXPECT_EQ(filters, (std::vector<TOrvFileFormatId>{TOrvFileFormatId::offOrvScreen, TOrvFileFormatId::offProject,
                                                      TOrvFileFormatId::offAllFiles}));
    EXPECT_EQ(context, "screen_asset.open");
    EXPECT_EQ(Form->Session().ActiveScreenContext().Project().ScreenCount(), screens);
}

// The save dialog of a screen previews its name, size, mode, character sets and DLI entries: a
// stored screen's, and the active screen's as it is being edited.
TEST_F(MainFormScreensTest, TheScreenSavePreviewCountsItsDliEntries)
{
    TScreenDocument& stored = Project().AddScreen("Zapisany", 80, 40);
    for (int line : {10, 20, 30}) stored.DliProgram().Add().Line = line;
    Form->Session().DliProgram().Add().Line = 5;
    std::vector<std::string> lines;
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult&) {
        TOrvPendingFilePreview preview;
        if (ARequest.PendingPreviewSource != nullptr &&
            ARequest.PendingPreviewSource->BuildPreview(TOrvFileFormatId::offOrvScreen, TOrvPendingPreviewVariantId::oppvDefault,
                                                        preview))
            lines = preview.Metadata;
        return false;
    });
    const struct {
        std::uint32_t Id;
        std::string Name, Size, Dli;
    } cases[] = {{stored.Id(), "Nazwa: Zapisany", "Wymiary: 80 x 40", "Wpisy DLI: 3"},
                 {Project().GetScreen(0).Id(), "Nazwa: " + Project().GetScreen(0).Name(), "Wymiary: 160 x 192",
                  "Wpisy DLI: 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        lines.clear();
        Form->ScreenFeature()->SaveScreen(c.Id);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], c.Name);
        EXPECT_EQ(lines[1], c.Size);
        EXPECT_EQ(lines[4], c.Dli);
    }
    EXPECT_TRUE(Messages.empty());
}

// The preview catches up with a stroke by its timer while the button is still down; only the
// edited screen is rendered again, and an undo brings its old thumbnail back.
TEST_F(MainFormScreensTest, AStrokeReachesThePreviewWhileItGoesOnAndOnlyItsScreenIsRenderedAgain)
{
    const std::uint32_t active = Project().GetScreen(0).Id();
    Second = Project().AddScreen("Ekran 2", Image().Width(), Image().Height()).Id();
    Form->CaptureActiveScreen();
    Form->ScreenFeature()->ShowPreview();
    TScreenPreviewWindow* preview = Form->ScreenPreviewWindow();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->Visible());
    const auto thumbnail = [preview](std::uint32_t AId) { return *preview->ScreenBitmap(AId, false); };
    const QImage before = thumbnail(active);
    const qint64 secondKey = preview->ScreenBitmap(Second, false)->cacheKey();

    Form->Session().SetActiveSlot(2);
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, At(10, 10));
    for (int y = 10; y < 20; ++y) {
        QTest::mouseMove(Canvas(), At(40, y));
        QTest::mouseMove(Canvas(), At(10, y + 1));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnail(active) != before; }, 3000)) << "not while the button is down";

    const QImage during = thumbnail(active);
    const std::uint32_t renders = preview->RenderCount();
    const int undoSteps = Form->Session().UndoManager().Count();
    QTest::mouseMove(Canvas(), At(60, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnail(active) != during; }, 3000));
    EXPECT_EQ(preview->ScreenBitmap(Second, false)->cacheKey(), secondKey) << "the other screen kept its thumbnail";
    EXPECT_EQ(preview->RenderCount(), renders + 1);
    EXPECT_EQ(Form->Session().UndoManager().Count(), undoSteps) << "a capture is no undo step";
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, At(60, 40));

    // The shown preview holds the keyboard focus; the undo button needs none.
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibUndo), Qt::LeftButton);
    ASSERT_EQ(CountPixels(2), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnail(active) == before; }, 3000)) << "undo";
    EXPECT_TRUE(Messages.empty());
}

// A screen captured while the world map shows repaints only the map's cells that show it.
TEST_F(MainFormScreensTest, ACapturedScreenRepaintsOnlyItsWorldMapCells)
{
    const std::uint32_t map = OpenWorldMap();
    Project().FindMapById(map)->SetScreenId(2, 1, Project().GetScreen(0).Id());
    struct TPaints : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* AEvent) override
        {
            if (AEvent->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(AEvent)->region();
            return false;
        }
    } paints;
    // The map's first paints are over before the capture.
    Canvas()->installEventFilter(&paints);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_FALSE(paints.Painted.isEmpty());
    paints.Painted = {};
    // The screen preview's refresh captures the active screen, shown at (0,0) and (2,1).
    Form->ScreenFeature()->SchedulePreviewRefresh();
    Form->ScreenFeature()->FlushPreviewRefresh();
    QCoreApplication::processEvents();
    Canvas()->removeEventFilter(&paints);
    int w = 1, h = 1;
    Form->WorldMapHost()->CellSize(w, h);
    EXPECT_EQ(paints.Painted, QRegion(0, WorldMapHeaderHeight, w, h) + QRegion(2 * w, WorldMapHeaderHeight + h, w, h));
}

// The title bar's dock button docks the preview; the dock site's menu floats it again.
TEST_F(MainFormScreensTest, ThePreviewDocksFromItsTitleBarButtonAndFloatsAgain)
{
    Form->ScreenFeature()->ShowPreview();
    TScreenPreviewWindow* preview = Form->ScreenPreviewWindow();
    ASSERT_NE(preview, nullptr);
    TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(preview->Form());
    ASSERT_NE(binding, nullptr);
    const TRect dock = binding->Layout().Dock;
    ASSERT_FALSE(dock.IsEmpty()) << "no dock button";
    QTest::mouseClick(binding->Strip(), Qt::LeftButton, {}, QPoint((dock.Left + dock.Right) / 2, (dock.Top + dock.Bottom) / 2));
    QMenu* menu = binding->DockMenu();
    ASSERT_NE(menu, nullptr);
    menu->actions()[1]->trigger(); // right
    menu->close();
    TMainWindowCoordinator& windows = Form->WindowCoordinator();
    EXPECT_EQ(windows.Docking().GetWindowState(TWorkWindowId::wwScreenPreview).State, TDockWindowStateKind::dwsDocked);
    EXPECT_EQ(preview->ContentControl()->window(), Form.get()) << "the thumbnails moved into the dock site";

    TWorkspaceDockHost* host = windows.DockHost();
    host->OpenDockMenu(TDockEdge::deRight, TWorkWindowId::wwScreenPreview, nullptr);
    ASSERT_NE(host->DockMenu(), nullptr);
    QAction* floating = nullptr;
    for (QAction* action : host->DockMenu()->actions())
        if (action->text() == "Odlacz okno") floating = action;
    ASSERT_NE(floating, nullptr);
    floating->trigger();
    host->DockMenu()->close();
    EXPECT_NE(windows.Docking().GetWindowState(TWorkWindowId::wwScreenPreview).State, TDockWindowStateKind::dwsDocked);
    EXPECT_EQ(preview->ContentControl()->window(), preview->Form());
    EXPECT_TRUE(preview->Visible());
    EXPECT_EQ(Form->Session().UndoManager().Count(), 0) << "docking is no edit";
}

// The screen layout draws the picture with the view's overlays, as the picture view does: the DLI
// markers, the active object alone when solo, a dragged guide where it would drop. Each is told
// by two pictures of the canvas.
TEST_F(MainFormScreensTest, TheLayoutViewDrawsTheDliMarkersPmgSoloAndADraggedGuide)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->SyncCharacterDocument(true);
    ClickButton(TIconButtonId::ibScreenLayoutView);
    ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());
    const int pw = Form->ViewportCoordinator().PixelScreenWidth();
    const int ph = Form->ViewportCoordinator().PixelScreenHeight();
    const auto shown = [this] { return Canvas()->grab().toImage(); };

    {
        SCOPED_TRACE("DLI markers");
        // An entry that changes nothing: only its marker shows.
        TDliColorEntry& entry = Form->Session().DliProgram().Add();
        entry.Line = 45;
        Form->DliWorkspace().SetOverlayVisible(false);
        const QImage hidden = shown();
        Form->DliWorkspace().SetOverlayVisible(true);
        const QImage marked = shown();
        ASSERT_EQ(marked.size(), hidden.size());
        int changed = 0;
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x)
                if (marked.pixel(x, y) != hidden.pixel(x, y)) {
                    ++changed;
                    EXPECT_EQ(y, 28 + 45 * ph) << "at " << x;
                }
        EXPECT_GT(changed, 0);
        Form->Session().DliProgram().Clear();
    }
    {
        SCOPED_TRACE("PMG solo");
        TPmgDocument& pmg = Form->Session().PmgDocument();
        pmg.SetEnabled(true);
        pmg.SetActiveObjectKind(TPmgObjectKind::pokPlayer);
        pmg.SetActiveObjectIndex(0);
        for (int i = 0; i < 2; ++i) {
            pmg.PlayerVisible()[i] = true;
            pmg.PlayerHPos()[i] = static_cast<std::uint8_t>(80 + 40 * i);
            pmg.PlayerColors()[i] = static_cast<std::uint8_t>(0x46 + 0x40 * i);
            pmg.Players()[i].fill(0xFF);
        }
        const QImage both = shown();
        Form->PmgCoordinator().ToggleSolo();
        const QImage solo = shown();
        Form->PmgCoordinator().ToggleSolo();
        pmg.Players()[1].fill(0);
        EXPECT_NE(solo, both);
        EXPECT_EQ(solo, shown()) << "the active player alone";
        pmg.SetEnabled(false);
    }
    {
        SCOPED_TRACE("guide drag");
        TCanvasGuideCollection& guides = Form->Session().ActiveScreenContext().ActiveScreen()->Guides();
        const std::uint32_t id = guides.Add(TCanvasGuideOrientation::cgoVertical, 20).Id();
        QWidget* ruler = Form->UiControls().HorizontalGuideRulerPaintBox;
        ASSERT_TRUE(ruler->isVisible());
        const auto column = [&](int AX) {
            return ruler->mapFromGlobal(Canvas()->mapToGlobal(QPoint(AX * pw + pw / 2, 0))) + QPoint(0, 12);
        };
        QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, column(20));
        QTest::mouseMove(ruler, column(60));
        const QImage dragged = shown();
        QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, column(60));
        ASSERT_EQ(guides.FindById(id)->Position(), 60);
        EXPECT_EQ(dragged, shown()) << "drawn where it drops";
    }
}

} // namespace
} // namespace orvik::test

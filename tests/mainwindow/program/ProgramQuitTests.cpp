// The program as started ends when its main window closes, whatever other window is open then:
// work windows floating or docked, a Character Studio, the text tool's window, an option popup; a
// close in the middle of a drag asks about the drag too.
#include "ProgramFixture.h"

#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "model/CharacterGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/TestFolder.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/ServerFocus.h"
#include "support/ServerInput.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvik::program_quit_tests {
namespace {

using enum TWorkWindowId;

// As long work starts (its progress bar is shown), Alt+F4 by hand; the work goes on only once the
// window manager's close has reached the main window, so that it surely comes during the work.
class TAltF4AtWorkStart final : public QObject {
    // Installed after the work's own filter, so that it sees the close before that drops it.
    class TCloseWatch final : public QObject {
    public:
        explicit TCloseWatch(QWidget& AWindow) : FWindow(AWindow) { qApp->installEventFilter(this); }
        ~TCloseWatch() override { qApp->removeEventFilter(this); }
        bool Came = false;

    protected:
        bool eventFilter(QObject* AWatched, QEvent* AEvent) override
        {
            if (AEvent->type() == QEvent::Close && (AWatched == &FWindow || AWatched == FWindow.windowHandle()))
                Came = true;
            return false;
        }

    private:
        QWidget& FWindow;
    };

public:
    TAltF4AtWorkStart(QWidget& AWindow, test::TServerInput& AInput) : FWindow(AWindow), FInput(AInput)
    {
        qApp->installEventFilter(this);
    }
    ~TAltF4AtWorkStart() override { qApp->removeEventFilter(this); }

    bool CloseCame() const { return FCloses != nullptr && FCloses->Came; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (FCloses != nullptr || AEvent->type() != QEvent::Show ||
            AWatched->objectName() != QLatin1String("WorkProgressBar") || qobject_cast<QProgressBar*>(AWatched) == nullptr)
            return false;
        FCloses = std::make_unique<TCloseWatch>(FWindow);
        EXPECT_TRUE(QTest::qWaitFor([this] { return test::ServerKeyboardIn(FWindow); }, 3000));
        FInput.Send(test::keysym::F4, {test::keysym::AltL});
        EXPECT_TRUE(QTest::qWaitFor([this] { return CloseCame(); }, 5000));
        return false;
    }

private:
    QWidget& FWindow;
    test::TServerInput& FInput;
    std::unique_ptr<TCloseWatch> FCloses;
};

// As long work ends (its progress bar goes), ADo runs once, before the work's closing message.
class TAtWorkEnd final : public QObject {
public:
    explicit TAtWorkEnd(std::function<void()> ADo) : FDo(std::move(ADo)) { qApp->installEventFilter(this); }
    ~TAtWorkEnd() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() != QEvent::Show || AWatched->objectName() != QLatin1String("WorkProgressBar")) return false;
        QObject::connect(AWatched, &QObject::destroyed, this, [this] {
            const std::function<void()> run = std::move(FDo);
            FDo = {};
            if (run) run();
        });
        return false;
    }

private:
    std::function<void()> FDo;
};

class ProgramQuitTest : public test::TProgramFixture {
public:
    // The auto-mask options popup; the main window is closed while it runs.
    void CloseWhileAPopupRuns()
    {
        Answer = [this](QWidget& APopup) {
            EXPECT_NE(APopup.findChild<QWidget*>(QStringLiteral("AutoMaskCancelButton")), nullptr);
            CloseMainWindowAnsweringNo();
        };
        Click(Form->UiShell().GetButton(TIconButtonId::ibAutoMask), Qt::RightButton);
    }
};

TEST_F(ProgramQuitTest, ClosingTheMainWindowEndsTheProgramWhateverElseIsOpen)
{
    struct Case {
        std::string Name;
        std::function<void(ProgramQuitTest&)> Open;
        // The main window is closed from inside the opened window's own loop.
        bool ClosesInside = false;
    };
    std::vector<Case> cases;
    // wwScreenList and wwWorldMapList name no window.
    for (TWorkWindowId id : {wwThumbnail, wwCharacterPreview, wwDliColors, wwDliGradients, wwDliPaths, wwPmg,
                             wwTilePreview, wwMapList, wwScreenPreview})
        cases.push_back({WorkWindowStorageName(id), [id](ProgramQuitTest& ATest) { ATest.ShowWorkWindow(id); }});
    cases.push_back({"text tool", [](ProgramQuitTest& ATest) {
                         Click(ATest.Form->UiShell().GetButton(TIconButtonId::ibToolText));
                         ASSERT_TRUE(ATest.Form->WindowCoordinator().IsVisible(wwTextTool));
                     }});
    cases.push_back({"tile preview docked, screen preview floating", [](ProgramQuitTest& ATest) {
                         ATest.ShowWorkWindow(wwTilePreview);
                         ASSERT_TRUE(ATest.Form->WindowCoordinator().ExecuteDockAction(wwTilePreview,
                                                                                      TWorkspaceDockAction::wdaRight));
                         ATest.ShowWorkWindow(wwScreenPreview);
                     }});
    // Qt's own quit stopped at the first of them, which turns its close into hiding.
    cases.push_back({"several floating at once", [](ProgramQuitTest& ATest) {
                         for (TWorkWindowId id : {wwThumbnail, wwCharacterPreview, wwPmg, wwScreenPreview})
                             ATest.ShowWorkWindow(id);
                     }});
    cases.push_back({"Character Studio", [](ProgramQuitTest& ATest) { ATest.OpenCharacterStudio(); }});
    cases.push_back({"option popup", [](ProgramQuitTest& ATest) { ATest.CloseWhileAPopupRuns(); }, true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartProgram();
        NewCharacterPicture();
        if (!c.ClosesInside) c.Open(*this);
        const bool ended = MessageLoopEndsAfter([&] {
            if (c.ClosesInside) c.Open(*this);
            else CloseMainWindowAnsweringNo();
        });
        EXPECT_TRUE(ended) << c.Name;
        EXPECT_FALSE(Form->isVisible());
        StopProgram();
    }
}

// Alt+F4 by hand in the middle of a drag in the map editor, the button still down: the window
// manager's close asks about the cells drawn so far, and Yes saves them into the project's file.
TEST_F(ProgramQuitTest, AltF4InTheMiddleOfADragAsksAboutItAndYesSavesIt)
{
    test::TServerInput input;
    if (!input.Available() || !test::WindowManagerRuns()) GTEST_SKIP() << "the window manager's Alt+F4";
    StartProgram();
    NewCharacterPicture();
    Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
    Form->SelectCharacter(0, 5, false, false);
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_TRUE(Form->WorkspaceState().IsMap());
    Form->TileMapFeature().SelectStampSource(TStampSourceKind::sskCharacter, false);
    Form->SelectTool(static_cast<int>(TDrawTool::dtPoint));
    QWidget& canvas = *Form->UiControls().PaintBox;
    const auto cell = [this](int AX) {
        const int w = Form->ViewportCoordinator().PixelScreenWidth() * 4;
        const int h = Form->ViewportCoordinator().PixelScreenHeight() * 8;
        return QPoint(AX * w + w / 2, 28 + 2 * h + h / 2);
    };
    const auto stamped = [this](int AX) {
        return Form->Session().TileProject().GetMap(0).GetCell(AX, 2).CharacterIndex == 5;
    };
    // The editor's windows, floating over the canvas, are put away; the server may keep their
    // frames there a moment longer: a click by hand on the first cell tells when the canvas has
    // the pointer, and gives the main window the keys.
    for (const TWorkWindowId id : {TWorkWindowId::wwTilePreview, TWorkWindowId::wwMapList})
        Form->WindowCoordinator().HideWindow(id, false);
    for (int attempt = 0; attempt < 20 && !stamped(0); ++attempt) {
        WaitForGuard();
        input.Click(canvas, cell(0));
    }
    ASSERT_TRUE(stamped(0));
    GiveKeyboardTo(Form);
    const test::TTestFolder folder;
    const std::string file = (folder / "map.orv").string();
    Form->DocumentWorkflow().SaveProjectFile(file);
    WaitForGuard();

    input.PressAt(canvas, cell(1));
    for (int x = 2; x < 4; ++x) input.MoveTo(canvas, cell(x));
    ASSERT_TRUE(stamped(3)) << "drawn on the canvas";
    std::vector<std::string> asked;
    Answer = [&asked](QWidget& AWindow) {
        auto* box = qobject_cast<QMessageBox*>(&AWindow);
        ASSERT_NE(box, nullptr) << AWindow.objectName().toStdString();
        asked.push_back(box->text().toStdString());
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    };
    input.Send(test::keysym::F4, {test::keysym::AltL});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 3000));
    Answer = {};
    EXPECT_EQ(asked, std::vector<std::string>{test::SaveQuestion});

    Form->DocumentWorkflow().OpenProjectFile(file);
    const TCharacterMap& map = Form->Session().TileProject().GetMap(0);
    for (int x = 1; x < 4; ++x) EXPECT_EQ(map.GetCell(x, 2).CharacterIndex, 5) << x;
    StopProgram();
}

// Alt+F4 by hand while a world map's export runs: the window stays until the export has ended and
// its message is answered, then the usual question comes, and No ends the program.
TEST_F(ProgramQuitTest, AltF4DuringAWorldMapsExportAsksOnceTheExportHasEnded)
{
    test::TServerInput input;
    if (!input.Available() || !test::WindowManagerRuns()) GTEST_SKIP() << "the window manager's Alt+F4";
    StartProgram();
    NewCharacterPicture();
    TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
    TWorldMap& map = project.AddMap("Las", 1, 1);
    project.PlaceScreen(&map, 0, 0, Form->Session().ActiveScreenContext().ActiveScreenId());
    GiveKeyboardTo(Form);
    const test::TTestFolder folder;
    std::vector<std::string> asked;
    bool visibleAtTheEnd = false;
    Answer = [&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            asked.push_back(box->text().toStdString());
            visibleAtTheEnd = visibleAtTheEnd || (asked.size() == 1 && Form->isVisible());
            QTest::mouseClick(box->button(asked.back() == test::SaveQuestion ? QMessageBox::No : QMessageBox::Ok),
                              Qt::LeftButton);
            return;
        }
        if (AWindow.objectName() == QLatin1String("WorldMapExportDialog"))
            return QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
        TypeFolderAndName(AWindow, folder.Path(), "las.worldmap.json");
    };
    TAltF4AtWorkStart altF4(*Form, input);
    Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcExport, map.Id());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 5000));
    Answer = {};
    EXPECT_TRUE(altF4.CloseCame());
    EXPECT_TRUE(visibleAtTheEnd);
    EXPECT_EQ(asked, (std::vector<std::string>{"Eksport mapy swiata zostal zakonczony.", test::SaveQuestion}));
    EXPECT_TRUE(std::filesystem::exists(folder / "las.png"));
    StopProgram();
}

// A close as a split ends, by Alt+F4 or by the window manager's request, reaching the main window
// as the work ends or the message of the screens added as it comes up: the message stays until it
// is read and answered, and only then comes the usual question, whose No ends the program.
TEST_F(ProgramQuitTest, ACloseAsASplitEndsIsAskedOnceItsMessageIsRead)
{
    test::TServerInput input;
    struct Case {
        const char* Name;
        bool AltF4; // else the window manager's request
        bool OnMessage; // else on the main window as the work ends
    };
    const Case cases[] = {
        {"Alt+F4 as the work ends", true, false},
        {"Alt+F4 on the message", true, true},
        {"the request as the work ends", false, false},
        {"the request on the message", false, true},
    };
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.AltF4 ? !input.Available() || !test::WindowManagerRuns() : !x11) continue;
        ++ran;
        StartProgram();
        NewCharacterPicture();
        Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(64);
        Form->TileMapFeature().ToggleMapEditor();
        TCharacterMap& map = Form->Session().TileProject().AddMap("Las", TCharacterMapKind::cmkMap, 120, 60);
        for (const TWorkWindowId id : {TWorkWindowId::wwTilePreview, TWorkWindowId::wwMapList})
            Form->WindowCoordinator().HideWindow(id, false);
        GiveKeyboardTo(Form);
        const auto close = [&](QWidget& AWindow) {
            if (c.AltF4) input.Send(test::keysym::F4, {test::keysym::AltL});
            else EXPECT_TRUE(test::SendWindowManagerClose(AWindow));
            // The window manager's turn, the program handling nothing meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        };
        TAtWorkEnd atEnd([&] {
            if (!c.OnMessage) close(*Form);
        });
        std::vector<std::string> asked;
        bool messageStayed = false;
        Answer = [&](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            if (box == nullptr) {
                for (const char* name : {"PreviewButton", "OkButton"})
                    if (auto* button = AWindow.findChild<QPushButton*>(QString::fromLatin1(name)))
                        return QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
            asked.push_back(box->text().toStdString());
            if (asked.back() == test::SaveQuestion)
                return QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            if (asked.back().rfind("Dodano", 0) != 0)
                return QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            // The message of the screens added, read a while before OK.
            if (c.OnMessage) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return test::ServerKeyboardIn(AWindow); }, 3000));
                close(AWindow);
            }
            QTest::qWait(300);
            messageStayed = box->isVisible();
            if (messageStayed) QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        };
        Form->TileMapFeature().MapMigrationRequested(&map);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 5000)) << "the program ended";
        Answer = {};
        EXPECT_TRUE(messageStayed) << "the message was not closed unread";
        // The summary question, the message, the close's question.
        EXPECT_EQ(asked.size(), 3u);
        if (asked.size() == 3) {
            EXPECT_EQ(asked[1].rfind("Dodano 9 ekranow", 0), 0u) << asked[1];
            EXPECT_EQ(asked[2], test::SaveQuestion);
        }
        StopProgram();
    }
    if (ran == 0) GTEST_SKIP() << "the window manager's close on an X server";
}

} // namespace
} // namespace orvik::program_quit_tests

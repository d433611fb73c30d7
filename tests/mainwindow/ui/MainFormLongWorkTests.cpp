// Long work on a big map in the real main window (the screens of a split map, the files of a world
// map's export): while it lasts the pointer is busy, a progress bar in the status line is painted,
// clicks and timers wait, and all is as before once it has ended.
#include "MainFormFixture.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "model/CharacterGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ScreenWorldFiles.h"
#include "model/TileGraphics.h"
#include "platform/TestFolder.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_long_work_tests {
namespace {

bool WorkShown(QWidget& AWindow)
{
    return AWindow.findChild<QProgressBar*>(QStringLiteral("WorkProgressBar")) != nullptr;
}

// Watches for the progress bar of the work, and at its coming clicks a button of the window and
// starts a timer: the click must be dropped, the timer must wait for the work to end.
class TWorkWatch final : public QObject {
    QWidget& FWindow;

public:
    explicit TWorkWatch(QWidget& AWindow) : FWindow(AWindow), Probe(new QPushButton(QStringLiteral("Probe"), &AWindow))
    {
        Probe->setGeometry(0, 0, 40, 20);
        Probe->show();
        QObject::connect(Probe, &QPushButton::clicked, [this] { Log.push_back("clicked"); });
        qApp->installEventFilter(this);
    }
    ~TWorkWatch() override { qApp->removeEventFilter(this); }

    std::vector<std::string> Log;
    int Paints = 0;
    bool BusyPointer = false;
    QPushButton* Probe;
    // What else happens as the work starts, and as it ends.
    std::function<void()> AtWorkStart;
    std::function<void()> AtWorkEnd;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() != QEvent::Show && AEvent->type() != QEvent::Paint) return false;
        if (qobject_cast<QProgressBar*>(AWatched) == nullptr ||
            AWatched->objectName() != QLatin1String("WorkProgressBar"))
            return false;
        if (AEvent->type() == QEvent::Paint) {
            ++Paints;
            return false;
        }
        Log.push_back("work shown");
        BusyPointer =
            QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::mouseClick(Probe, Qt::LeftButton);
        QTimer::singleShot(1, Probe, [this] { Log.push_back(WorkShown(FWindow) ? "timer during work" : "timer after"); });
        if (AtWorkStart) AtWorkStart();
        QObject::connect(AWatched, &QObject::destroyed, Probe, [this] {
            if (AtWorkEnd) AtWorkEnd();
        });
        return false;
    }
};

class MainFormLongWorkTest : public test::TMainFormFixture {
protected:
    // Message boxes are noted (and whether the work was shown then) and answered Yes (or OK); other
    // dialogs are accepted as offered.
    std::unique_ptr<TModalAnswer> AnswerYes(std::vector<std::string>& ALog)
    {
        return std::make_unique<TModalAnswer>([this, &ALog](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                ALog.push_back(WorkShown(*Form) ? "box during work" : "box");
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::YesRole ||
                        box->buttonRole(button) == QMessageBox::AcceptRole)
                        return button->click();
                return;
            }
            ALog.push_back(AWindow.objectName().toStdString());
            for (const char* name : {"PreviewButton", "OkButton"})
                if (auto* button = AWindow.findChild<QAbstractButton*>(QString::fromLatin1(name))) return button->click();
        });
    }

    // A character map of 120 x 60 cells in the map editor, split into 40 x 24 screens.
    void MakeMapEditorWithAMap()
    {
        Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        {
            std::vector<std::string> ignored;
            auto answer = AnswerYes(ignored);
            Form->TileMapFeature().ToggleMapEditor();
        }
        Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(64);
        Map = &Form->Session().TileProject().AddMap("Las", TCharacterMapKind::cmkMap, 120, 60);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) Map->SetCell(x, y, {0, static_cast<std::uint8_t>((x + y) % 64), false, 0});
    }

    // The work was shown with a busy pointer and painted; the click at its start was dropped and
    // the timer waited; nothing of it is left, and a click works again.
    void ExpectTheWorkWasShown(TWorkWatch& AWatch)
    {
        QTest::qWait(20);
        EXPECT_EQ(AWatch.Log, (std::vector<std::string>{"work shown", "timer after"}));
        EXPECT_TRUE(AWatch.BusyPointer);
        EXPECT_GE(AWatch.Paints, 1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(WorkShown(*Form));
        AWatch.Log.clear();
        QTest::mouseClick(AWatch.Probe, Qt::LeftButton);
        EXPECT_EQ(AWatch.Log, std::vector<std::string>{"clicked"});
    }

    // The person switches to another program and the application loses the activation.
    static void Deactivate()
    {
        for (const Qt::ApplicationState state : {Qt::ApplicationActive, Qt::ApplicationInactive}) {
            QApplicationStateChangeEvent event(state);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        }
    }

    // The window manager's close of the main window (Alt+F4, the frame's close button).
    void CloseByWindowManager()
    {
        QCloseEvent close;
        QCoreApplication::sendEvent(Form->windowHandle(), &close);
    }

    // A fresh main window in place of the one a case closed.
    void ReopenWindow()
    {
        Form.reset();
        Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    // The file dialog answers a world map's export with las.worldmap.json, a project's save with
    // las.orv, both in AFolder.
    void ChooseFilesIn(const std::filesystem::path& AFolder)
    {
        Form->SetFileDialogRunner([AFolder](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
            const bool project = ARequest.ContextId == "project.save";
            AResult.Accepted = true;
            AResult.FileNames = {(AFolder / (project ? "las.orv" : "las.worldmap.json")).string()};
            if (project) AResult.SelectedFilterId = AResult.SelectedFormatId = TOrvFileFormatId::offProject;
            return true;
        });
    }

    // The world map made of the last split.
    std::uint32_t SplitMapId() const
    {
        const TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
        return project.GetMap(project.MapCount() - 1).Id();
    }

    TCharacterMap* Map = nullptr;
};

TEST_F(MainFormLongWorkTest, SplittingAMapShowsTheWorkAfterYes)
{
    MakeMapEditorWithAMap();
    TWorkWatch watch(*Form);
    std::vector<std::string> log;
    {
        auto answer = AnswerYes(log);
        Form->TileMapFeature().MapMigrationRequested(Map);
    }
    // The options, the summary question, then (the work) the closing message.
    EXPECT_EQ(log, (std::vector<std::string>{"ScreenWorldMigrationDialog", "box", "box"}));
    EXPECT_EQ(Form->Session().ActiveScreenContext().Project().ScreenCount(), 1 + 3 * 3);
    ExpectTheWorkWasShown(watch);
}

TEST_F(MainFormLongWorkTest, ExportingAWorldMapShowsTheWorkOnceTheNameIsChosen)
{
    MakeMapEditorWithAMap();
    {
        std::vector<std::string> ignored;
        auto answer = AnswerYes(ignored);
        Form->TileMapFeature().MapMigrationRequested(Map);
    }
    const test::TTestFolder folder;
    Form->SetFileDialogRunner([&folder](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {(folder.Path() / "las.worldmap.json").string()};
        return true;
    });
    TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
    const std::uint32_t mapId = project.GetMap(project.MapCount() - 1).Id();
    TWorkWatch watch(*Form);
    std::vector<std::string> log;
    {
        auto answer = AnswerYes(log);
        Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcExport, mapId);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"WorldMapExportDialog", "box"}));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "las.png"));
    ExpectTheWorkWasShown(watch);
}

// The export's files are made on threads of their own while the window lives on. A deactivation
// meanwhile flushes the screen preview's pending capture of the active screen into the project:
// that reaches none of the files, which hold the screen as it was when the export began.
TEST_F(MainFormLongWorkTest, ADeactivationDuringTheExportWritesTheProjectButNoneOfTheFiles)
{
    TActiveScreenContext& context = Form->Session().ActiveScreenContext();
    TScreenWorldProject& project = context.Project();
    const std::uint32_t screenId = context.ActiveScreenId();
    TWorldMap& map = project.AddMap("Las", 1, 1);
    project.PlaceScreen(&map, 0, 0, screenId);
    Image().SetPixel(3, 3, 1);
    const test::TTestFolder folder;
    ChooseFilesIn(folder.Path());
    TWorkWatch watch(*Form);
    watch.AtWorkStart = [this] {
        Image().SetPixel(3, 3, 2);
        Form->ScreenFeature()->SchedulePreviewRefresh();
        Deactivate();
    };
    std::vector<std::string> log;
    {
        auto answer = AnswerYes(log);
        Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcExport, map.Id());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"WorldMapExportDialog", "box"}));
    EXPECT_EQ(project.FindScreenById(screenId)->Image().GetPixel(3, 3), 2) << "the deactivation wrote the project";

    std::filesystem::path asset;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().extension() == ".orvscreen") asset = entry.path();
    ASSERT_FALSE(asset.empty());
    TScreenWorldProject written;
    EXPECT_EQ(LoadScreenFile(asset.string(), &written).Image().GetPixel(3, 3), 1);
}

// Alt+F4 or the window manager's close while a split or an export runs, or on its way as the work
// ends, is kept: once the work has ended and its closing message is answered, the usual question
// comes, answered as a close by hand is: No closes, Cancel keeps the window, Yes saves the project
// first.
TEST_F(MainFormLongWorkTest, ACloseDuringTheWorkAsksTheUsualQuestionOnceItHasEnded)
{
    const std::string closeQuestion = "Projekt zawiera niezapisane zmiany. Czy zapisac go przed zamknieciem?";
    struct Case {
        const char* Name;
        bool Export; // else the split
        QMessageBox::ButtonRole Answer;
        bool Closes;
        bool AsItEnds = false; // else during the work
    };
    for (const Case& c : {Case{"split, No", false, QMessageBox::NoRole, true},
                          Case{"split, Cancel", false, QMessageBox::RejectRole, false},
                          Case{"export, Yes", true, QMessageBox::YesRole, true},
                          Case{"split, as it ends, No", false, QMessageBox::NoRole, true, true},
                          Case{"export, as it ends, Cancel", true, QMessageBox::RejectRole, false, true}}) {
        SCOPED_TRACE(c.Name);
        ReopenWindow();
        MakeMapEditorWithAMap();
        const test::TTestFolder folder;
        ChooseFilesIn(folder.Path());
        if (c.Export) {
            std::vector<std::string> ignored;
            auto answer = AnswerYes(ignored);
            Form->TileMapFeature().MapMigrationRequested(Map);
        }
        TWorkWatch watch(*Form);
        if (c.AsItEnds)
            watch.AtWorkEnd = [this] { QCoreApplication::postEvent(Form->windowHandle(), new QCloseEvent); };
        else
            watch.AtWorkStart = [this] { CloseByWindowManager(); };
        std::vector<std::string> boxes;
        bool closedDuringWork = false;
        bool messageOpenAtQuestion = false;
        TModalAnswer answer([&](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            if (box == nullptr) {
                for (const char* name : {"PreviewButton", "OkButton"})
                    if (auto* button = AWindow.findChild<QAbstractButton*>(QString::fromLatin1(name)))
                        return button->click();
                return;
            }
            const bool question = box->text().toStdString() == closeQuestion;
            boxes.push_back(box->text().toStdString());
            closedDuringWork = closedDuringWork || !Form->isVisible();
            if (question) {
                for (QWidget* window : QApplication::topLevelWidgets())
                    messageOpenAtQuestion = messageOpenAtQuestion || (window != box && window->isVisible() &&
                                                                      qobject_cast<QMessageBox*>(window) != nullptr);
            } else {
                // The closing message is read a while: the close on its way comes meanwhile.
                QTest::qWait(30);
            }
            // A question over the unread message keeps the window, so that the message can end.
            const QMessageBox::ButtonRole role = !question             ? QMessageBox::YesRole
                                                 : messageOpenAtQuestion ? QMessageBox::RejectRole
                                                                         : c.Answer;
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == role || (role == QMessageBox::YesRole &&
                                                        box->buttonRole(button) == QMessageBox::AcceptRole))
                    return button->click();
        });
        if (c.Export) Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcExport, SplitMapId());
        else Form->TileMapFeature().MapMigrationRequested(Map);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty() && boxes.back() == closeQuestion; }, 3000))
            << (boxes.empty() ? std::string("no box") : boxes.back());
        QTest::qWait(20);
        EXPECT_FALSE(closedDuringWork);
        EXPECT_FALSE(messageOpenAtQuestion) << "the question came before the work's message was read";
        // The summary question of the split, then the message that the work has ended, then the close's.
        EXPECT_EQ(boxes.size(), c.Export ? 2u : 3u);
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), closeQuestion), 1);
        EXPECT_EQ(Form->isVisible(), !c.Closes);
        EXPECT_EQ(std::filesystem::exists(folder / "las.orv"), c.Answer == QMessageBox::YesRole);
        EXPECT_EQ(std::filesystem::exists(folder / "las.png"), c.Export);
    }
}

} // namespace
} // namespace orvik::main_form_long_work_tests

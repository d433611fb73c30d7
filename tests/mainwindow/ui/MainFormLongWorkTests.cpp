// Long work on a big map in the real main window (the screens of a split map, the files of a world
// map's export): while it lasts the pointer is busy, a progress bar in the status line is painted,
// clicks and timers wait, and all is as before once it has ended.
#include "MainFormFixture.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "model/CharacterGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/TestFolder.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace
} // namespace orvik::main_form_long_work_tests

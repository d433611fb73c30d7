// A named pipe in the folder the Open dialog shows: listed, never opened, and leaving the dialog
// does not wait for anything that might be stuck on it.
#include "ProgramFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvik::program_special_file_tests {
namespace {

namespace fs = std::filesystem;

// Were a reader stuck opening the pipe, the program would never come back: after a grace time a
// writer opens and closes the pipe now and then, which lets such a reader go, and is counted.
class TPipeRescue {
public:
    // The thread starts inside the initializer list and works on its own copy of the path, moved
    // into the closure, so it needs nothing from the caller afterwards.
    explicit TPipeRescue(fs::path APipe)
        : FThread([this, pipe = std::move(APipe)] {
              // The grace time is longer than the 1.5 seconds the test waits for a preview. With a
              // reader stuck, that wait runs out, the closing hangs until second 3, and then the
              // writer's open succeeds and the count rises above 0. A case that ends sooner leaves
              // the count at 0.
              const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(3);
              while (!FDone.load()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  if (std::chrono::steady_clock::now() < grace) continue;
                  // With O_NONBLOCK, opening a pipe for writing fails at once when nobody has it
                  // open for reading, so this thread cannot get stuck itself. A descriptor
                  // therefore proves that a reader was there.
                  const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      ::close(fd);
                      ++FRescues;
                  }
              }
          })
    {
    }
    // Covers a test body left early: destroying a thread that is still joinable would end the
    // whole process.
    ~TPipeRescue() { Stop(); }
    void Stop()
    {
        // Can be called twice, as the test does it before the destructor: after the first join the
        // thread is no longer joinable. The join waits for the current round, about 20
        // milliseconds.
        FDone = true;
        if (FThread.joinable()) FThread.join();
    }
    int Rescues() const { return FRescues.load(); }

private:
    std::atomic<bool> FDone{false};
    std::atomic<int> FRescues{0};
    // Declared last on purpose: members are initialized in this order, and the running thread
    // reads FDone and writes FRescues from its first moments.
    std::thread FThread;
};

class ProgramSpecialFileTest : public test::TProgramFixture {};

TEST_F(ProgramSpecialFileTest, LeavingTheOpenDialogOnAPipeNeverWaitsForIt)
{
    struct Case {
        const char* Name;
        bool Thumbnails;
        bool Escape; // else the Cancel button
    };
    const Case cases[] = {
        {"list view, Cancel", false, false},
        {"list view, Esc", false, true},
        {"thumbnail view, Cancel", true, false},
    };
    const fs::path folder = Folder / "pipes";
    fs::create_directories(folder);
    const fs::path pipe = folder / "pipe.orv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    StartProgram();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new one for each case, started before the dialog opens, so that grace time and count
        // begin afresh.
        TPipeRescue rescue(pipe);
        std::string preview;
        bool listed = false;
        // Runs while Press below is still under way and fills the locals it holds by reference.
        Answer = [&](QWidget& AWindow) {
            ASSERT_EQ(AWindow.objectName().toStdString(), "OrvFileDialogForm");
            auto* path = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogPathEdit"));
            path->setFocus();
            path->setText(QString::fromStdString(folder.string()));
            QTest::keyClick(path, Qt::Key_Return);
            AWindow.findChild<QComboBox*>(QStringLiteral("OrvFileDialogViewCombo"))->setCurrentIndex(c.Thumbnails ? 1 : 0);
            QAbstractItemView* view = nullptr;
            QModelIndex item;
            if (c.Thumbnails) {
                auto* list = AWindow.findChild<QListWidget*>(QStringLiteral("OrvFileDialogThumbnailList"));
                const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("pipe.orv"), Qt::MatchExactly);
                listed = found.size() == 1;
                if (listed) item = list->indexFromItem(found.first());
                view = list;
            } else {
                auto* list = AWindow.findChild<QTreeWidget*>(QStringLiteral("OrvFileDialogFileList"));
                const QList<QTreeWidgetItem*> found = list->findItems(QStringLiteral("pipe.orv"), Qt::MatchExactly);
                listed = found.size() == 1;
                if (listed) item = list->indexFromItem(found.first());
                view = list;
            }
            if (listed) {
                view->setFocus();
                // visualRect gives viewport coordinates, so the click goes to the viewport and not
                // to the view itself.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
            }
            // The preview of the pipe, once it is no longer being prepared (checked below, as read).
            auto* info = AWindow.findChild<QPlainTextEdit*>(QStringLiteral("OrvFileDialogPreviewInfo"));
            (void)QTest::qWaitFor([&] {
                // Both conditions are needed: an empty text or one about another entry also lacks
                // the word for preparing.
                const QString text = info->toPlainText();
                return text.contains(QStringLiteral("pipe.orv")) && !text.contains(QStringLiteral("Przygotowywanie"));
            }, 1500);
            preview = info->toPlainText().toStdString();
            if (c.Escape) QTest::keyClick(&AWindow, Qt::Key_Escape);
            else QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("OrvFileDialogCancelButton")),
                                   Qt::LeftButton);
        };
        Press(Qt::Key_F3);
        Answer = {};
        // Joining first makes the count final before it is read.
        rescue.Stop();
        EXPECT_TRUE(listed);
        // A preview that never got ready shows up here, since the result of the wait was dropped.
        EXPECT_NE(preview.find("nie jest zwyklym plikiem"), std::string::npos) << preview;
        EXPECT_EQ(rescue.Rescues(), 0) << "closing the dialog waited on a reader of the pipe";
        // The program goes on.
        EXPECT_TRUE(Form->isVisible());
        // Visibility alone would not show that the main window still takes input after the dialog.
        Click(Form->UiShell().GetButton(TIconButtonId::ibToolPoint));
    }
    StopProgram();
}

} // namespace
} // namespace orvik::program_special_file_tests

// Two windows on one project: the one that saves second is asked once whether to write over what
// the other saved, and the question stands on its own window.
#include "ProgramFixture.h"

#include <QMessageBox>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvik::program_two_windows_tests {
namespace {

namespace fs = std::filesystem;

const std::string ChangedQuestion = "zmienil sie na dysku";

struct TQuestion {
    std::string Text;
    // It stands on a window of the program, not in the middle of the screen.
    bool OnAWindow = false;
};

class ProgramTwoWindowsTest : public test::TProgramFixture {
protected:
    // Every box is noted and answered Yes; the file dialog saves under AName in the pictures folder.
    void Listen(const std::string& AName)
    {
        Answer = [this, AName](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                Questions.push_back({box->text().toStdString(), box->parentWidget() != nullptr});
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                return;
            }
            ASSERT_EQ(AWindow.objectName().toStdString(), "OrvFileDialogForm");
            TypeFolderAndName(AWindow, Pictures, AName);
        };
    }

    // What another window does: the project written anew under the same name.
    void SavedElsewhere(const fs::path& AFile)
    {
        fs::copy_file(AFile, AFile.string() + ".other");
        fs::rename(AFile.string() + ".other", AFile);
    }

    fs::path Pictures = Folder / "pictures";
    std::vector<TQuestion> Questions;
};

TEST_F(ProgramTwoWindowsTest, TheSecondSaveAsksOnceOnItsWindow)
{
    fs::create_directories(Pictures);
    const fs::path file = Pictures / "a.orv";
    StartProgram();
    NewCharacterPicture();
    Listen("a.orv");
    Press(Qt::Key_F4);
    ASSERT_TRUE(fs::exists(file));
    ASSERT_EQ(Questions.size(), 0u);

    struct Case {
        const char* Name;
        std::function<void()> Save;
        std::size_t ClosingQuestions;
    };
    const Case cases[] = {
        {"saved through the dialog", [this] { Press(Qt::Key_F4); }, 0},
        {"saved on closing",
         [this] {
             Form->Session().SetModified(true);
             Form->close();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SavedElsewhere(file);
        Questions.clear();
        c.Save();
        std::vector<bool> changed;
        for (const TQuestion& q : Questions)
            if (q.Text.find(ChangedQuestion) != std::string::npos) changed.push_back(q.OnAWindow);
        // Asked once, and nothing else about the same file (on closing, the question whether to save
        // comes first).
        EXPECT_EQ(changed, std::vector<bool>{true});
        EXPECT_EQ(Questions.size(), c.ClosingQuestions + 1);
    }
    StopProgram();
}

} // namespace
} // namespace orvik::program_two_windows_tests

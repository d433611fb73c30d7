// Names as long as the file system allows save and reopen through the program's own dialogs; a
// name past the limit gets its error in a box that stays on the screen.
#include "ProgramFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <string>

namespace orvik::program_long_name_tests {
namespace {

namespace fs = std::filesystem;

std::string Repeated(std::string_view APart, std::size_t ACount)
{
    std::string text;
    for (std::size_t i = 0; i < ACount; ++i) text += APart;
    return text;
}

class ProgramLongNameTest : public test::TProgramFixture {
public:
    // F4 or F3, the folder typed into the path and the name into the name field, then Enter.
    void RunFileDialog(Qt::Key AKey, const std::string& AName)
    {
        bool shown = false;
        Answer = [&](QWidget& AWindow) {
            ASSERT_EQ(AWindow.objectName().toStdString(), "OrvFileDialogForm");
            shown = true;
            // What the dialog shows next (an error) is answered by the next answer.
            TypeFolderAndName(AWindow, Pictures(), AName, [this] { Answer = NextAnswer; });
        };
        Press(AKey);
        Answer = {};
        EXPECT_TRUE(shown);
    }

    fs::path Pictures() const { return Folder / "pictures"; }
    std::function<void(QWidget&)> NextAnswer;
};

TEST_F(ProgramLongNameTest, NamesUpToTheFileSystemsLimitSaveAndReopen)
{
    fs::create_directories(Pictures());
    // Byte lengths with the extension: up to 255, the limit.
    const std::string names[] = {
        "a.orv",
        Repeated("a", 226) + ".orv",
        Repeated("a", 236) + ".orv",
        Repeated("a", 251) + ".orv",
        Repeated("\xc5\xbc", 125) + ".orv", // 2-byte letters, 254 bytes
        Repeated("\xe2\x82\xac", 83) + ".orv", // 3-byte signs, 253 bytes
        Repeated("\xf0\x9f\x98\x80", 62) + "a.orv", // 4-byte signs, 253 bytes
    };
    StartProgram();
    for (const std::string& name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        NewCharacterPicture();
        const std::uint8_t drawn = Form->Session().Image().GetPixel(2, 2);
        RunFileDialog(Qt::Key_F4, name);
        EXPECT_TRUE(fs::is_regular_file(Pictures() / name));
        EXPECT_FALSE(Form->Session().Modified());
        NewCharacterPicture();
        Form->Session().Image().SetPixel(2, 2, 0);
        Form->Session().SetModified(false);
        RunFileDialog(Qt::Key_F3, name);
        EXPECT_EQ(Form->Session().CurrentFileName(), (Pictures() / name).string());
        EXPECT_EQ(Form->Session().Image().GetPixel(2, 2), drawn);
        EXPECT_EQ(test::FolderContents(Pictures()).size(), 1u) << "something was left beside it";
        fs::remove(Pictures() / name);
    }
    StopProgram();
}

TEST_F(ProgramLongNameTest, ANameOverTheLimitIsRefusedInABoxThatStaysOnTheScreen)
{
    fs::create_directories(Pictures());
    StartProgram();
    NewCharacterPicture();
    std::string text;
    QRect box, screen;
    int labelWidth = 0, widestPiece = 0;
    NextAnswer = [&](QWidget& AWindow) {
        auto* message = qobject_cast<QMessageBox*>(&AWindow);
        ASSERT_NE(message, nullptr) << AWindow.objectName().toStdString();
        text = message->text().remove(QChar(0x200B)).toStdString();
        box = message->frameGeometry();
        screen = message->screen()->availableGeometry();
        auto* label = message->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        // Wrapped, a label needs the width of its widest piece that it cannot break.
        labelWidth = label->contentsRect().width();
        widestPiece = label->minimumSizeHint().width();
        QTest::keyClick(message, Qt::Key_Escape);
    };
    RunFileDialog(Qt::Key_F4, Repeated("a", 296) + ".orv");
    EXPECT_NE(text.find(Repeated("a", 296)), std::string::npos) << text;
    EXPECT_TRUE(screen.contains(box)) << box.x() << "," << box.y() << " " << box.width() << " x " << box.height()
                                      << " on " << screen.width() << " x " << screen.height();
    EXPECT_LE(widestPiece, labelWidth) << "the text runs off its box";
    EXPECT_TRUE(Form->Session().Modified());
    StopProgram();
}

} // namespace
} // namespace orvik::program_long_name_tests

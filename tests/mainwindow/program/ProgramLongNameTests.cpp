// Names as long as the file system allows save and reopen through the program's own dialogs; a
// name past the limit gets its error in a box that stays on the screen.
#include "ProgramFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <string>
#include <vector>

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

// Only the save's own error comes: the default extension is added to any name, however long. A name
// that fits the box is shown whole; one that would push the box off the screen is cut in its middle,
// its reason kept whole.
TEST_F(ProgramLongNameTest, ANameOverTheLimitIsRefusedInABoxThatStaysOnTheScreen)
{
    struct TCase {
        const char* Name;
        std::size_t Length; // of the name typed, without the extension the dialog adds
        bool Whole;
    };
    // Past what a line edit holds unless told otherwise (32767), and past a screenful.
    const TCase cases[] = {{"296 letters", 296, true}, {"40000 letters", 40000, false}};
    fs::create_directories(Pictures());
    StartProgram();
    NewCharacterPicture();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = Repeated("a", c.Length - 6) + "bcdefg";
        std::vector<std::string> texts;
        QRect box, screen;
        int labelWidth = 0, widestPiece = 0, labelHeight = 0, textHeight = 0;
        std::vector<std::string> offTheScreen;
        NextAnswer = [&](QWidget& AWindow) {
            auto* message = qobject_cast<QMessageBox*>(&AWindow);
            ASSERT_NE(message, nullptr) << AWindow.objectName().toStdString();
            texts.push_back(message->text().remove(QChar(0x200B)).toStdString());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(message));
            box = message->frameGeometry();
            screen = message->screen()->availableGeometry();
            auto* label = message->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            // Wrapped, a label needs the width of its widest piece that it cannot break.
            labelWidth = label->contentsRect().width();
            widestPiece = label->minimumSizeHint().width();
            labelHeight = label->height();
            textHeight = label->heightForWidth(label->width());
            // The frame may be cut to the screen while the box inside stays taller: its text and
            // its button must show, inside the box and on the screen.
            const QRect inside = screen & QRect(message->mapToGlobal(QPoint(0, 0)), message->size());
            for (QWidget* part : std::initializer_list<QWidget*>{label, message->buttons().value(0)})
                if (part == nullptr || !inside.contains(QRect(part->mapToGlobal(QPoint(0, 0)), part->size())))
                    offTheScreen.push_back(part == nullptr ? "no button" : part->metaObject()->className());
            QTest::keyClick(message, Qt::Key_Escape);
        };
        RunFileDialog(Qt::Key_F4, name);
        ASSERT_EQ(texts.size(), 1u) << "only the save's error";
        const std::string& text = texts.front();
        EXPECT_NE(text.find("File name too long"), std::string::npos) << "the reason whole: " << text;
        if (c.Whole) {
            EXPECT_NE(text.find(name + ".orv"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find(name), std::string::npos) << "the whole name";
            // Its beginning and its end, the extension added, either side of an ellipsis.
            const std::size_t cut = text.find("\xE2\x80\xA6");
            ASSERT_NE(cut, std::string::npos) << text.substr(0, 300);
            const std::string end = text.substr(cut + 3);
            EXPECT_EQ(end.find_first_not_of('a'), end.find("bcdefg.orv")) << end;
            EXPECT_NE(text.find(Pictures().string() + "/aaaa"), std::string::npos);
            EXPECT_LT(text.size(), 5000u);
        }
        EXPECT_TRUE(screen.contains(box)) << test::Describe(box) << " on " << test::Describe(screen);
        EXPECT_LE(widestPiece, labelWidth) << "the text runs off its box";
        EXPECT_LE(textHeight, labelHeight) << "the text runs past the box's foot";
        EXPECT_TRUE(offTheScreen.empty()) << "partly off the screen: " << offTheScreen.front();
        EXPECT_TRUE(Form->Session().Modified());
    }
    StopProgram();
}

} // namespace
} // namespace orvik::program_long_name_tests

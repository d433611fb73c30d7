// What is kept of a window's size is its own size, without the title strip of the retro look on
// top of it: the window opens at the same size each time, and at the same own size in the other
// style.
#include "ProgramFixture.h"

#include "platform/IniFile.h"

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace orvik::program_window_size_tests {
namespace {

class ProgramWindowSizeTest : public test::TProgramFixture {
protected:
    void UseStyle(const std::string& AStyle)
    {
        TIniLines ini = TIniLines::LoadFromFile(Program.SettingsFile());
        ini.SetSectionValues("Settings", {{"vcl_style", AStyle}});
        ini.SaveToFile(Program.SettingsFile());
    }

    // The width and height keys (after the prefix) of a section of the settings file.
    QSize Saved(std::string_view ASection, const std::string& APrefix = {}) const
    {
        const std::vector<TIniKeyValue> values = TIniLines::LoadFromFile(Program.SettingsFile()).ReadSection(ASection);
        const auto number = [&](const std::string& AKey) {
            return std::stoi(FirstIniValue(values, APrefix + AKey).value_or("-1"));
        };
        return {number("width"), number("height")};
    }

    // The window without its title strip, where it shows one.
    static QSize OwnSize(const QWidget& AWindow)
    {
        const auto* strip = AWindow.findChild<QWidget*>(QStringLiteral("AppTitleStrip"), Qt::FindDirectChildrenOnly);
        return AWindow.size() - QSize(0, strip != nullptr && !strip->isHidden() ? strip->height() : 0);
    }
};

TEST_F(ProgramWindowSizeTest, TheFileDialogOpensAtTheSameSizeEachTimeInEitherStyle)
{
    for (const char* style : {"system", "Atari ST GEM"}) {
        SCOPED_TRACE(style);
        UseStyle(style);
        StartProgram();
        std::vector<QSize> shown, own, saved;
        for (int i = 0; i < 5; ++i) {
            Answer = [&](QWidget& AWindow) {
                ASSERT_EQ(AWindow.objectName().toStdString(), "OrvFileDialogForm");
                shown.push_back(AWindow.size());
                own.push_back(OwnSize(AWindow));
                QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("OrvFileDialogCancelButton")),
                                  Qt::LeftButton);
            };
            Activate(Form);
            Press(Qt::Key_F3);
            Answer = {};
            saved.push_back(Saved("OrvFileDialog"));
        }
        ASSERT_EQ(shown.size(), 5u);
        for (std::size_t i = 1; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i], shown[0]) << "open " << i + 1;
            EXPECT_EQ(saved[i], saved[0]) << "open " << i + 1;
        }
        EXPECT_EQ(saved[0], own[0]);
        StopProgram();
    }
}

// A kept size or place that would put the window, title strip and all, past the screen comes
// back fitted to it.
TEST_F(ProgramWindowSizeTest, AFileDialogKeptLargerThanTheScreenOrBelowItIsFittedToIt)
{
    const char* const kept[] = {
        "width=30000\nheight=30000\n",
        "width=700\nheight=500\nleft=30000\ntop=30000\n",
    };
    for (const char* bounds : kept) {
        SCOPED_TRACE(bounds);
        UseSettings(std::string("[Settings]\nvcl_style=Atari ST GEM\n[OrvFileDialog]\n") + bounds);
        StartProgram();
        QRect shown, screen;
        Answer = [&](QWidget& AWindow) {
            shown = AWindow.frameGeometry();
            screen = AWindow.screen()->availableGeometry();
            QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("OrvFileDialogCancelButton")),
                              Qt::LeftButton);
        };
        Activate(Form);
        Press(Qt::Key_F3);
        Answer = {};
        ASSERT_TRUE(shown.isValid());
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << " x "
                                            << shown.height();
        StopProgram();
    }
}

// The main window, a floating work window and a Character Studio are saved with their own size as
// the program ends, and open in the other style and back again at the own size they had.
TEST_F(ProgramWindowSizeTest, EachWindowKeepsItsOwnSizeFromOneStartToTheNextInEitherStyle)
{
    struct TOwnSizes {
        QSize Main, WorkWindow, Studio;
        bool operator==(const TOwnSizes&) const = default;
    };
    std::vector<TOwnSizes> starts;
    for (const char* style : {"Atari ST GEM", "system", "Atari ST GEM"}) {
        SCOPED_TRACE(style);
        UseStyle(style);
        StartProgram();
        NewCharacterPicture();
        ShowWorkWindow(TWorkWindowId::wwScreenPreview);
        OpenCharacterStudio();
        ASSERT_NE(Studio, nullptr);
        QWidget* workWindow = Form->WindowCoordinator().GetWindow(TWorkWindowId::wwScreenPreview).Form;
        // Sizes that fit the screen, so nothing needs fitting later.
        if (starts.empty())
            for (QWidget* window : {static_cast<QWidget*>(Form), workWindow, static_cast<QWidget*>(Studio)})
                window->resize(window->size().boundedTo(window->screen()->availableGeometry().size() - QSize(60, 60)));
        starts.push_back({OwnSize(*Form),
                          OwnSize(*workWindow),
                          OwnSize(*Studio)});
        StopProgram();
        EXPECT_EQ(Saved("Settings", "window.main."), starts.back().Main);
        EXPECT_EQ(Saved("Settings", "window.screen_preview."), starts.back().WorkWindow);
        EXPECT_EQ(Saved("CharacterStudioWindow"), starts.back().Studio);
    }
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i].Main, starts[0].Main) << "start " << i + 1;
        EXPECT_EQ(starts[i].WorkWindow, starts[0].WorkWindow) << "start " << i + 1;
        EXPECT_EQ(starts[i].Studio, starts[0].Studio) << "start " << i + 1;
    }
}

} // namespace
} // namespace orvik::program_window_size_tests

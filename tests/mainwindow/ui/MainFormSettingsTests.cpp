// The settings window opened from the main window: what the user changes there reaches the live
// window and the settings file, and a window's texts open in the text override editor.
#include "MainFormFixture.h"

#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "shell/ui/TitleBarButtons.h"
#include "support/ModalAnswer.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

namespace orvik::main_form_settings_tests {
namespace {

using MainFormSettings = test::TMainFormFixture;

// Counts the ids below IconButtonCount for which the shell has a button; an id that yields null
// adds nothing, so the sum is the fewest repaints to expect if each existing button repaints once.
int IconButtons(TMainUiShell& AShell)
{
    int count = 0;
    for (int i = 0; i < IconButtonCount; ++i) count += AShell.GetButton(static_cast<TIconButtonId>(i)) != nullptr;
    return count;
}

TEST_F(MainFormSettings, ANewIconModeRepaintsEveryIconButtonAndIsSaved)
{
    TMainUiShell& shell = Form->UiShell();
    // The paint count is a running total, so only the difference from this starting value says
    // anything about the mode change.
    const int paintedBefore = shell.GlyphPaintCount();
    {
        TModalAnswer answer([](QWidget& window) {
            // A failed ASSERT leaves only this lambda, not the test: OK is then never clicked and
            // the expectations further down still run.
            auto* mode = window.findChild<QComboBox*>("SettingsIconModeCombo");
            ASSERT_NE(mode, nullptr) << window.windowTitle().toStdString();
            mode->setFocus();
            QTest::keyClick(mode, Qt::Key_Down); // Jasne
            QTest::mouseClick(window.findChild<QPushButton*>("SettingsOkButton"), Qt::LeftButton);
        });
        Form->ShowSettings();
    }
    EXPECT_EQ(Form->State().IconColorMode, TIconColorMode::icmLight);
    // Some repaint once more as the window updates its mode buttons afterwards.
    EXPECT_GE(shell.GlyphPaintCount() - paintedBefore, IconButtons(shell));
    EXPECT_NE(test::ReadFile(Program.SettingsFile()).find("icon_color_mode=1"), std::string::npos);
}

TEST_F(MainFormSettings, CancelLeavesTheWindowAndTheFileAlone)
{
    const int paintedBefore = Form->UiShell().GlyphPaintCount();
    {
        TModalAnswer answer([](QWidget& window) {
            auto* mode = window.findChild<QComboBox*>("SettingsIconModeCombo");
            mode->setFocus();
            // End selects the last entry, which differs from the starting mode because the test
            // above can still step down from that one.
            QTest::keyClick(mode, Qt::Key_End);
            QTest::mouseClick(window.findChild<QPushButton*>("SettingsCancelButton"), Qt::LeftButton);
        });
        Form->ShowSettings();
    }
    EXPECT_EQ(Form->State().IconColorMode, TIconColorMode::icmOriginal);
    // Equality, not a lower bound: a cancelled dialog may not cause even one repaint.
    EXPECT_EQ(Form->UiShell().GlyphPaintCount(), paintedBefore);
    // Relies on the fixture starting without a settings file; even writing unchanged settings
    // would fail here.
    EXPECT_FALSE(std::filesystem::exists(Program.SettingsFile()));
}

TEST_F(MainFormSettings, AWindowsEditButtonOpensTheEditorOnThatWindowsTexts)
{
    TAppTextTitleButtonManager* manager = TitleButtonManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->OnEditFormTexts);
    QDialog window;
    window.setWindowTitle("Widok");
    window.show();
    // Declared outside the block because the lambda fills it by reference and it is read after the
    // answer is gone.
    std::vector<std::string> keys;
    {
        TModalAnswer answer([&keys](QWidget& editor) {
            auto* grid = editor.findChild<QTableWidget*>("TextGrid");
            for (int row = 0; row < grid->rowCount(); ++row) keys.push_back(grid->item(row, 0)->text().toStdString());
            QTest::mouseClick(editor.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
        });
        manager->OnEditFormTexts(&window, "form_widok");
    }
    // The bare dialog has only its title to edit, so one row is expected, its key holding the form
    // name passed above.
    EXPECT_EQ(keys, std::vector<std::string>{"ui.form_widok.form.caption"});
}

} // namespace
} // namespace orvik::main_form_settings_tests

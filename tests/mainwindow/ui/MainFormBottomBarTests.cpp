// The bottom bar of the real main window in every state it shows: each graphics mode, each tool,
// the PMG and DLI windows shown or not, in the program's usual font and in a wide one chosen in the
// settings window. No two of its controls overlap and each shows its whole text.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariGraphicsModes.h"
#include "shell/AppFont.h"
#include "shell/ui/AppFontUi.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::main_form_bottom_bar_tests {
namespace {

// The program's font service as the program starts it, and the font as it was afterwards.
class TProgramFontService {
public:
    TProgramFontService() { InstallQtAppFontPort(); }
    ~TProgramFontService()
    {
        const std::string name = FName;
        SetAppFontPort({[name] { return std::vector<std::string>{name}; }, {}, {}, {}});
        SetAppFontName(name);
        SetAppFontPort({});
        QApplication::setFont(FFont);
    }
    TProgramFontService(const TProgramFontService&) = delete;
    TProgramFontService& operator=(const TProgramFontService&) = delete;

private:
    std::string FName = AppFontName();
    QFont FFont = QApplication::font();
};

class MainFormBottomBarTest : public test::TMainFormFixture {
protected:
    MainFormBottomBarTest() { Form->resize(1400, 900); }

    QWidget* Bar() const { return Form->UiControls().PalettePanel; }

    // The controls the bar shows now.
    std::vector<QWidget*> Shown() const
    {
        std::vector<QWidget*> shown;
        for (QWidget* control : Bar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!control->isHidden()) shown.push_back(control);
        return shown;
    }

    static std::string Name(const QWidget* AControl) { return AControl->objectName().toStdString(); }

    // What is wrong with the bar as it stands: controls that overlap, texts that do not fit.
    std::vector<std::string> Faults() const
    {
        std::vector<std::string> faults;
        const std::vector<QWidget*> shown = Shown();
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    faults.push_back(Name(shown[i]) + " overlaps " + Name(shown[j]));
        for (QWidget* control : shown) {
            if (auto* label = qobject_cast<QLabel*>(control)) {
                // The text tool's info cuts its text on purpose and keeps it whole in the tooltip.
                if (label == Form->UiShell().TextToolInfoLabel()) continue;
                if (label->width() < label->fontMetrics().horizontalAdvance(label->text()))
                    faults.push_back(Name(label) + " cuts \"" + label->text().toStdString() + "\"");
            } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                // The caption stands on a swatch 3 points inside the button.
                if (button->width() - 6 < button->fontMetrics().horizontalAdvance(button->text()))
                    faults.push_back(Name(button) + " cuts \"" + button->text().toStdString() + "\"");
            } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
                if (combo->width() < combo->sizeHint().width())
                    faults.push_back(Name(combo) + " cuts \"" + combo->currentText().toStdString() + "\"");
            }
        }
        return faults;
    }

    // The window of a work-window icon, when it is shown.
    QWidget* ShownWindow(const char* AName) const
    {
        QWidget* window = Form->findChild<QWidget*>(QString::fromLatin1(AName));
        return window != nullptr && window->isVisible() ? window : nullptr;
    }

    void ShowWindow(TIconButtonId AButton, const char* AName, bool AShown)
    {
        TSpeedButton* icon = Form->UiShell().GetButton(AButton);
        ASSERT_NE(icon, nullptr);
        if ((ShownWindow(AName) != nullptr) != AShown) QTest::mouseClick(icon, Qt::LeftButton);
        ASSERT_EQ(ShownWindow(AName) != nullptr, AShown) << AName;
    }

    // Every mode and every tool it offers, with the PMG and DLI windows shown or not; the states
    // with faults, each with what is wrong.
    std::vector<std::string> FaultsInEveryState()
    {
        // New pictures replace modified ones without asking twice.
        TModalAnswer answer([](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::YesRole || box->buttonRole(button) == QMessageBox::AcceptRole)
                        return button->click();
            }
            if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
        });
        std::vector<std::string> found;
        int states = 0;
        for (const bool pmg : {false, true})
            for (const bool dli : {false, true})
                for (int m = 0; m < AtariGraphicsModeCount; ++m) {
                    const auto mode = static_cast<TAtariGraphicsMode>(m);
                    TNewImageOptions options;
                    options.GraphicsMode = mode;
                    Form->NewDocument(options);
                    ShowWindow(TIconButtonId::ibPmgSettings, "PmgWindow", pmg);
                    ShowWindow(TIconButtonId::ibDliColors, "DliRegistersWindow", dli);
                    for (int t = 0; t < DrawToolCount; ++t) {
                        TSpeedButton* button = Form->UiShell().GetToolButton(static_cast<TDrawTool>(t));
                        if (button == nullptr || button->isHidden() || !button->isEnabled()) continue;
                        QTest::mouseClick(button, Qt::LeftButton);
                        QApplication::processEvents();
                        ++states;
                        const std::string state = GetAtariGraphicsModeInfo(mode).Key + ", tool " +
                                                  std::to_string(t) + (pmg ? ", PMG" : "") + (dli ? ", DLI" : "");
                        for (const std::string& fault : Faults()) found.push_back(state + ": " + fault);
                    }
                }
        EXPECT_GT(states, 4 * AtariGraphicsModeCount * 8);
        return found;
    }
};

TEST_F(MainFormBottomBarTest, NoTwoControlsOverlapAndEveryTextFitsInEveryState)
{
    EXPECT_EQ(FaultsInEveryState(), std::vector<std::string>{});
}

TEST_F(MainFormBottomBarTest, AWideFontChosenInTheSettingsMovesTheBarApart)
{
    const TProgramFontService fonts;
    const QString wide = QStringLiteral("DejaVu Serif");
    ASSERT_TRUE(QFontDatabase::families().contains(wide));
    {
        TModalAnswer answer([&wide](QWidget& AWindow) {
            auto* font = AWindow.findChild<QComboBox*>(QStringLiteral("SettingsFontCombo"));
            ASSERT_NE(font, nullptr);
            font->setCurrentIndex(font->findText(wide));
            QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("SettingsOkButton")), Qt::LeftButton);
        });
        Form->ShowSettings();
    }
    QApplication::processEvents();
    ASSERT_EQ(Form->UiShell().PmgEditLabel()->font().family(), wide);
    // The bar is laid out again at once, before any other change.
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    EXPECT_EQ(FaultsInEveryState(), std::vector<std::string>{});
}

} // namespace
} // namespace orvik::main_form_bottom_bar_tests

// On a small screen (or a large one at a high scale) every window lies on the screen's free area,
// frame and all, and each of its controls can be reached: a window or a column shorter than what
// it holds scrolls to it. These cases run on X servers of such screens only (CMakeLists.txt here).
#include "ProgramFixture.h"

#include "mainwindow/coordinators/MainExchangeCommands.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "model/DliColorProgram.h"
#include "platform/qt/ServerWindowPlace.h"
#include "shell/RetroLook.h"
#include "support/DenseDliProgram.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvik::program_screen_fit_tests {
namespace {

using test::Describe;

class ProgramScreenFitTest : public test::TProgramFixture {
protected:
    static QRect Area(const QWidget& AWindow) { return AWindow.screen()->availableGeometry(); }
    // The frame the window manager says it drew (none while it drew none).
    static QMargins FrameOf(const QWidget& AWindow) { return ServerWindowFrame(AWindow).value_or(QMargins()); }

    // The window with the frame the window manager drew round it (none while it has not drawn one),
    // as the window manager tells it: Qt keeps the frame it saw first. A frameless window has none,
    // whatever the window manager still tells of the frame it had.
    static QRect Outer(const QWidget& AWindow)
    {
        if (AWindow.windowFlags().testFlag(Qt::FramelessWindowHint)) return AWindow.geometry();
        const std::optional<QMargins> server = ServerWindowFrame(AWindow);
        if (server && !server->isNull() && AWindow.windowHandle() != nullptr) {
            const qreal ratio = AWindow.windowHandle()->devicePixelRatio();
            const auto logical = [ratio](int AValue) { return qRound(AValue / ratio); };
            return AWindow.geometry().marginsAdded(
                {logical(server->left()), logical(server->top()), logical(server->right()), logical(server->bottom())});
        }
        const QRect frame = AWindow.frameGeometry();
        return frame.contains(AWindow.geometry()) ? frame : AWindow.geometry();
    }
    // At a scale above 1 a frame of an odd number of the server's pixels rounds by up to one of ours.
    static QRect Slack(const QWidget& AWindow, const QRect& ARect)
    {
        const bool scaled = AWindow.windowHandle() != nullptr && AWindow.windowHandle()->devicePixelRatio() > 1.0;
        return scaled ? ARect.adjusted(-1, -1, 1, 1) : ARect;
    }
    static bool OnArea(const QWidget& AWindow) { return Slack(AWindow, Area(AWindow)).contains(Outer(AWindow)); }
    static bool FillsArea(const QWidget& AWindow)
    {
        return OnArea(AWindow) && Slack(AWindow, Outer(AWindow)).contains(Area(AWindow));
    }

    // The window, frame included, lies on its screen's free area (once the window manager framed it).
    static void ExpectOnScreen(QWidget* AWindow)
    {
        ASSERT_NE(AWindow, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(AWindow)) << AWindow->objectName().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([AWindow] { return OnArea(*AWindow); }, 3000))
            << AWindow->objectName().toStdString() << " at " << Describe(Outer(*AWindow)) << ", screen "
            << Describe(Area(*AWindow));
    }

    // Scrolled into view as a person would scroll to it, the control shows whole, on the screen, and
    // a click at its centre lands on it.
    static void ExpectReachable(QWidget* AControl)
    {
        ASSERT_NE(AControl, nullptr);
        const std::string name = AControl->objectName().toStdString();
        ASSERT_TRUE(AControl->isVisible()) << name;
        for (QWidget* parent = AControl->parentWidget(); parent != nullptr; parent = parentWidget(parent))
            if (auto* scroll = qobject_cast<QScrollArea*>(parent)) scroll->ensureWidgetVisible(AControl, 0, 0);
        QCoreApplication::processEvents();
        const QRect own = AControl->rect();
        EXPECT_TRUE((QRegion(own) - AControl->visibleRegion()).isEmpty())
            << name << " is cut: " << Describe(AControl->visibleRegion().boundingRect()) << " of " << Describe(own);
        QWidget* window = AControl->window();
        const QRect onScreen(AControl->mapToGlobal(QPoint(0, 0)), own.size());
        EXPECT_TRUE(Area(*window).contains(onScreen)) << name << " at " << Describe(onScreen);
        const QPoint centre = window->mapFromGlobal(AControl->mapToGlobal(own.center()));
        QWidget* hit = window->childAt(centre);
        EXPECT_TRUE(hit == AControl || AControl->isAncestorOf(hit))
            << "a click on " << name << " lands on " << (hit != nullptr ? hit->objectName().toStdString() : "nothing");
    }

    // Reached as above and clicked there.
    static void ClickAsSeen(QAbstractButton* AButton)
    {
        ExpectReachable(AButton);
        if (::testing::Test::HasFailure()) return;
        QSignalSpy clicked(AButton, &QAbstractButton::clicked);
        QTest::mouseClick(AButton, Qt::LeftButton);
        EXPECT_EQ(clicked.count(), 1) << AButton->objectName().toStdString();
    }

    // In the system style, framed by the window manager where one runs (the style is named: the
    // application keeps the last one it had).
    void StartInSystemStyle()
    {
        UseSettings("[Settings]\nvcl_style=system\n");
        StartProgram();
    }

    // Maximised as far as a window manager does it: without one the window stays as it is.
    void Maximise()
    {
        Form->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        if (test::WindowManagerRuns()) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return FillsArea(*Form); }, 3000))
                << Describe(Outer(*Form));
        }
    }

    // Shown over the maximised main window in the system style; it lies on the screen.
    QWidget* ShowOverMaximised(TWorkWindowId AId)
    {
        StartInSystemStyle();
        Maximise();
        ShowWorkWindow(AId);
        QWidget* window = FormOf(AId);
        ExpectOnScreen(window);
        return window;
    }

    template <typename T>
    static T* Child(QWidget* AWindow, const char* AName)
    {
        return AWindow != nullptr ? AWindow->findChild<T*>(QString::fromLatin1(AName)) : nullptr;
    }

    // A file imported over the maximised main window, in the system style and then the retro one:
    // AInside sees the import's dialog, and must end it.
    void ImportInEachStyle(const std::function<void()>& AImport, const std::function<void(QWidget&)>& AInside)
    {
        StartInSystemStyle();
        Maximise();
        for (const std::string_view style : {SystemStyleName, RetroStyleName}) {
            SCOPED_TRACE(std::string(style));
            if (style != SystemStyleName) ChooseStyle(style);
            bool answered = false;
            Answer = [&](QWidget& AWindow) {
                answered = true;
                ExpectOnScreen(&AWindow);
                AInside(AWindow);
            };
            AImport();
            Answer = {};
            EXPECT_TRUE(answered);
        }
        StopProgram();
    }
    // The same with a plain picture of the size and the PC picture import dialog.
    void ImportPcPictureInEachStyle(int AWidth, int AHeight, const std::function<void(QWidget&)>& AInside)
    {
        const std::filesystem::path picture = Folder / "picture.png";
        QImage photo(AWidth, AHeight, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        ASSERT_TRUE(photo.save(QString::fromStdString(picture.string()), "PNG"));
        ImportInEachStyle([&] { Form->ExchangeCommands().ImportPcImageFile(picture.string()); }, AInside);
    }
    // Cancel, as a person finds and clicks it, ends the dialog.
    static void CancelAsSeen(QWidget& AWindow, const char* AButton)
    {
        ClickAsSeen(Child<QAbstractButton>(&AWindow, AButton));
        if (AWindow.isVisible()) {
            ADD_FAILURE() << "Cancel did not end the dialog";
            static_cast<QDialog&>(AWindow).reject();
        }
    }

private:
    static QWidget* parentWidget(QWidget* AWidget) { return AWidget->isWindow() ? nullptr : AWidget->parentWidget(); }
};

// At the first start, with nothing kept, and kept larger and off the screen: the title, the tool bar
// (scrolled to its last icons where the window is narrower than they reach) and the status bar are
// in sight, in either style.
TEST_F(ProgramScreenFitTest, TheMainWindowOpensOnTheScreenWithItsBarsInSight)
{
    const char* const starts[] = {
        "[Settings]\nvcl_style=system\n",
        "[Settings]\nvcl_style=Atari ST GEM\n",
        "[Settings]\nvcl_style=Atari ST GEM\nwindow.main.left=-400\nwindow.main.top=-300\nwindow.main.width=3000\n"
        "window.main.height=2000\nwindow.main.state=0\n",
        "[Settings]\nvcl_style=system\nwindow.main.left=30000\nwindow.main.top=30000\nwindow.main.width=1180\nwindow.main.height=900\n"
        "window.main.state=0\n",
    };
    for (const char* settings : starts) {
        SCOPED_TRACE(settings);
        UseSettings(settings);
        StartProgram();
        ExpectOnScreen(Form);
        ExpectReachable(Form->UiShell().GetButton(TIconButtonId::ibNew));
        for (const TIconButtonId id : {TIconButtonId::ibSettings, TIconButtonId::ibHelp, TIconButtonId::ibAbout})
            ExpectReachable(Form->UiShell().GetButton(id));
        ExpectReachable(Form->UiControls().StatusBar);
        StopProgram();
    }
}

// Maximised, the lowest icons of the side column and of the right column can be clicked.
TEST_F(ProgramScreenFitTest, TheLastToolIconsOfAMaximisedWindowCanBeClicked)
{
    StartInSystemStyle();
    Maximise();
    ExpectOnScreen(Form);
    ClickAsSeen(Form->UiShell().GetButton(TIconButtonId::ibRotateRight));
    // The last of the right column opens the world maps' popup.
    std::string popup;
    Answer = [&popup](QWidget& AWindow) {
        popup = AWindow.objectName().toStdString();
        AWindow.close();
    };
    ClickAsSeen(Form->UiShell().GetButton(TIconButtonId::ibMapEditor));
    Answer = {};
    EXPECT_EQ(popup, "WorldMapPopup");
    StopProgram();
}

// The rows of the registers window end with COLBK: its colour button opens the colour picker.
TEST_F(ProgramScreenFitTest, TheDliWindowScrollsToItsColbkRow)
{
    StartInSystemStyle();
    Click(Form->UiShell().GetButton(TIconButtonId::ibDliColors));
    QWidget* window = Form->findChild<QWidget*>(QStringLiteral("DliRegistersWindow"));
    ExpectOnScreen(window);
    // A new entry, whose registers the rows then edit.
    ClickAsSeen(Child<QAbstractButton>(window, "DliAddButton"));
    bool picked = false;
    Answer = [&picked](QWidget& APicker) {
        picked = true;
        if (auto* dialog = qobject_cast<QDialog*>(&APicker)) dialog->reject();
    };
    ClickAsSeen(Child<QAbstractButton>(window, "DliCOLBKColorButton"));
    Answer = {};
    EXPECT_TRUE(picked);
    StopProgram();
}

// Clear and Close end the players window, opened over the maximised main window; Close hides it.
TEST_F(ProgramScreenFitTest, ThePlayersWindowScrollsToClearAndClose)
{
    QWidget* window = ShowOverMaximised(TWorkWindowId::wwPmg);
    ExpectReachable(Child<QWidget>(window, "PmgClearButton"));
    ClickAsSeen(Child<QAbstractButton>(window, "PmgCloseButton"));
    EXPECT_FALSE(window->isVisible());
    StopProgram();
}

// Over the maximised main window, in the system style and after a switch to the retro one, the
// players window shows every button whole where it stands: none is cut by the status line or by
// the edge of the scrolled rows, and the rows need no scrolling.
TEST_F(ProgramScreenFitTest, ThePlayersWindowShowsEveryButtonWhole)
{
    StartInSystemStyle();
    Maximise();
    ShowWorkWindow(TWorkWindowId::wwPmg);
    for (const std::string_view style : {SystemStyleName, RetroStyleName}) {
        SCOPED_TRACE(std::string(style));
        if (style != SystemStyleName) ChooseStyle(style);
        QWidget* window = FormOf(TWorkWindowId::wwPmg);
        ExpectOnScreen(window);
        auto* rows = Child<QScrollArea>(window, "PmgContentScrollBox");
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->verticalScrollBar()->maximum(), 0) << "the rows scroll";
        QWidget* status = Child<QWidget>(window, "PmgInfoStatusBar");
        ASSERT_NE(status, nullptr);
        const QRect statusOnScreen(status->mapToGlobal(QPoint(0, 0)), status->size());
        int buttons = 0;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            // The missiles' tab and the tab bar's scroll arrows are not shown.
            if (!button->isVisibleTo(window)) continue;
            ++buttons;
            const std::string name = (button->objectName().isEmpty() ? button->parentWidget()->objectName() + "/"
                                                                     : QString()).toStdString() +
                                     button->objectName().toStdString() + " " + button->text().toStdString();
            const QRect own = button->rect();
            EXPECT_TRUE((QRegion(own) - button->visibleRegion()).isEmpty())
                << name << " is cut: " << Describe(button->visibleRegion().boundingRect()) << " of " << Describe(own);
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), own.size());
            EXPECT_FALSE(onScreen.intersects(statusOnScreen)) << name << " at " << Describe(onScreen);
            EXPECT_TRUE(Area(*window).contains(onScreen)) << name << " at " << Describe(onScreen);
            if (!button->text().isEmpty()) {
                EXPECT_GE(own.width(), button->sizeHint().width()) << name << " is narrower than its text";
            }
            QWidget* hit = window->childAt(window->mapFromGlobal(button->mapToGlobal(own.center())));
            EXPECT_TRUE(hit == button || button->isAncestorOf(hit)) << "a click on " << name << " lands elsewhere";
        }
        // Fill, Clear and Close; each player's choice, visibility and lock; the priority's two boxes.
        EXPECT_GE(buttons, 3 + 4 * 3 + 2);
    }
    StopProgram();
}

TEST_F(ProgramScreenFitTest, TheCharacterSetPreviewOpensOnTheScreen)
{
    QWidget* window = ShowOverMaximised(TWorkWindowId::wwCharacterPreview);
    auto* compact = Child<QCheckBox>(window, "CharacterPreviewCompactCheck");
    ASSERT_NE(compact, nullptr);
    ClickAsSeen(compact);
    EXPECT_TRUE(compact->isChecked());
    ExpectOnScreen(window);
    StopProgram();
}

// OK and Cancel under the pages stay in sight, the window not scrolled: the general page scrolls
// down its own rows (to the last colour's button) without scrolling sideways, and the shortcuts
// page keeps its buttons below a shorter list. OK ends it.
TEST_F(ProgramScreenFitTest, TheSettingsWindowsButtonsCanBeClicked)
{
    for (const char* style : {"system", "Atari ST GEM"}) {
        SCOPED_TRACE(style);
        UseSettings(std::string("[Settings]\nvcl_style=") + style + "\n");
        StartProgram();
        bool answered = false;
        Answer = [&answered](QWidget& AWindow) {
            answered = true;
            ExpectOnScreen(&AWindow);
            EXPECT_EQ(Child<QScrollArea>(&AWindow, "WindowContentScrollArea"), nullptr) << "the window scrolls";
            for (QScrollArea* scroll : AWindow.findChildren<QScrollArea*>()) {
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << scroll->objectName().toStdString();
            }
            auto* pages = Child<QTabWidget>(&AWindow, "SettingsPageControl");
            ASSERT_NE(pages, nullptr);
            ExpectReachable(Child<QWidget>(&AWindow, "SettingsKeyboardCursorColorButton"));
            pages->setCurrentIndex(1);
            for (const char* name : {"ShortcutSetButton", "ShortcutRestoreProfileButton"})
                ExpectReachable(Child<QWidget>(&AWindow, name));
            pages->setCurrentIndex(0);
            ExpectReachable(Child<QWidget>(&AWindow, "SettingsCancelButton"));
            ClickAsSeen(Child<QAbstractButton>(&AWindow, "SettingsOkButton"));
            // Not ended by the click: ended here, so that the test goes on.
            if (AWindow.isVisible()) {
                ADD_FAILURE() << "OK did not end the settings window";
                static_cast<QDialog&>(AWindow).reject();
            }
        };
        Form->ShowSettings();
        Answer = {};
        EXPECT_TRUE(answered);
        StopProgram();
    }
}

// The PC picture import dialog over the maximised main window, in either style: on the screen, its
// content unscrolled, its crop row and both buttons whole in sight; Cancel ends it.
TEST_F(ProgramScreenFitTest, ThePcPictureImportDialogShowsItsCropRowAndButtons)
{
    ImportPcPictureInEachStyle(64, 48, [](QWidget& AWindow) {
        EXPECT_EQ(Child<QScrollArea>(&AWindow, "WindowContentScrollArea"), nullptr) << "the content scrolls";
        for (const char* name : {"PcImportPanXEdit", "PcImportPanYEdit", "PcImportOkButton"})
            ExpectReachable(Child<QWidget>(&AWindow, name));
        CancelAsSeen(AWindow, "PcImportCancelButton");
    });
}

// The Atari data import dialog over the maximised main window, in either style: on the screen, its
// content unscrolled, the file button, the list of readings, the preview, the destinations and both
// buttons whole in sight; Cancel ends it.
TEST_F(ProgramScreenFitTest, TheAtariDataImportDialogShowsItsChoicesAndButtons)
{
    // A MIC picture: 40 bytes a line for 192 lines, then its colours.
    const std::filesystem::path file = Folder / "picture.mic";
    test::WriteFile(file, std::string(40 * 192, '\x1B') + std::string("\x90\x36\xCA\x1E", 4));
    ImportInEachStyle([&] { Form->ExchangeCommands().ImportAtariBinaryFile(file.string()); }, [](QWidget& AWindow) {
        EXPECT_EQ(Child<QScrollArea>(&AWindow, "WindowContentScrollArea"), nullptr) << "the content scrolls";
        for (const char* name : {"ImportSelectFileButton", "ImportInterpretationCombo", "ImportPreviewPaintBox",
                                 "ImportDestinationReplace", "ImportButton"})
            ExpectReachable(Child<QWidget>(&AWindow, name));
        CancelAsSeen(AWindow, "CancelButton");
    });
}

// Both previews keep the proportions of what the import makes of the picture, as the dialog opens
// and made as short as it goes, where the boxes are smaller than that: fitted, never stretched. A
// 640 x 400 picture fills the target of 160 x 192 pixels twice as wide as high: 320 x 192.
TEST_F(ProgramScreenFitTest, ThePcPictureImportPreviewsKeepThePicturesProportions)
{
    const auto expectProportions = [](QWidget& AWindow) {
        for (const char* name : {"PcImportSourcePreview", "PcImportResultPreview"}) {
            QWidget* box = Child<QWidget>(&AWindow, name);
            ASSERT_NE(box, nullptr) << name;
            const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // What is not the box's dark face.
            QRect drawn;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if ((shown.pixel(x, y) & 0xFFFFFF) != 0x181818) drawn |= QRect(x, y, 1, 1);
            ASSERT_FALSE(drawn.isEmpty()) << name;
            EXPECT_NEAR(double(drawn.width()) / drawn.height(), 320.0 / 192.0, 0.04)
                << name << " drawn " << Describe(drawn) << " in a box of " << shown.width() << " x " << shown.height();
        }
    };
    ImportPcPictureInEachStyle(640, 400, [&](QWidget& AWindow) {
        expectProportions(AWindow);
        // Shortened as a person drags its lower edge up.
        const int previewHeight = Child<QWidget>(&AWindow, "PcImportSourcePreview")->height();
        AWindow.resize(AWindow.width(), AWindow.minimumHeight());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Child<QWidget>(&AWindow, "PcImportSourcePreview")->height() < previewHeight; }, 3000));
        expectProportions(AWindow);
        static_cast<QDialog&>(AWindow).reject();
    });
}

// The XEX export's question about risky DLI entries, with all nine colours changed on every line of
// a 160 x 240 picture (as nine gradients over it make them): a report of some thousand lines. In
// either style the box lies on the screen, title and all, its report scrolls down to the question
// at its end, and No, clicked as seen, writes nothing.
TEST_F(ProgramScreenFitTest, TheXexRiskQuestionScrollsItsReportWithYesAndNoInSight)
{
    StartInSystemStyle();
    TNewImageOptions options;
    options.Width = 160;
    options.Height = 240;
    options.GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    Form->NewDocument(options);
    test::AddAllColoursOnEveryLine(Form->Session().DliProgram(), 240);
    const std::filesystem::path file = Folder / "show.xex";
    for (const std::string_view style : {SystemStyleName, RetroStyleName}) {
        SCOPED_TRACE(std::string(style));
        if (style != SystemStyleName) ChooseStyle(style);
        bool asked = false;
        // Each window is ended here whatever its checks found, so that a failure does not leave it open.
        const auto moveTheDliCode = [&](QWidget& ADialog) {
            auto* dli = Child<QAbstractButton>(&ADialog, "XexDliCheck");
            ASSERT_NE(dli, nullptr);
            EXPECT_TRUE(dli->isChecked());
            // So much DLI code runs into the screen: it goes where the status line says there is room.
            auto* status = Child<QLabel>(&ADialog, "XexStatusLabel");
            ASSERT_NE(status, nullptr);
            const QRegularExpression room(QStringLiteral("Przenies kod DLI \\(\\d+ B\\) w wolny obszar \\$([0-9A-F]{4})"));
            QRegularExpressionMatch match;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (match = room.match(status->text())).hasMatch(); }, 3000))
                << status->text().toStdString();
            auto* address = Child<QLineEdit>(&ADialog, "XexDliAddressEdit");
            ASSERT_NE(address, nullptr);
            address->selectAll();
            QTest::keyClicks(address, match.captured(1));
            ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith(QStringLiteral("Gotowe")); }, 3000))
                << status->text().toStdString();
            QTest::mouseClick(Child<QAbstractButton>(&ADialog, "XexExportButton"), Qt::LeftButton);
        };
        const auto readToTheQuestion = [&](QMessageBox& ABox) {
            EXPECT_TRUE(ABox.text().endsWith(QStringLiteral("Kontynuowac eksport XEX?")));
            ExpectOnScreen(&ABox);
            auto* scroll = Child<QScrollArea>(&ABox, "MessageTextScrollArea");
            ASSERT_NE(scroll, nullptr) << "the report does not scroll";
            QScrollBar* bar = scroll->verticalScrollBar();
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            QWidget* label = scroll->widget();
            ASSERT_NE(label, nullptr);
            const QRect text(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
            EXPECT_EQ(text.bottom(), scroll->viewport()->rect().bottom()) << "the question is not in sight";
            ExpectReachable(ABox.button(QMessageBox::Yes));
            ClickAsSeen(ABox.button(QMessageBox::No));
        };
        Answer = [&](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                asked = true;
                readToTheQuestion(*box);
            } else {
                EXPECT_EQ(AWindow.objectName().toStdString(), "XexExportDialog");
                moveTheDliCode(AWindow);
            }
            if (AWindow.isVisible()) {
                ADD_FAILURE() << AWindow.objectName().toStdString() << " was not ended as a person ends it";
                if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
            }
        };
        Form->ExchangeCommands().ExportXexProgram(file.string(), false);
        Answer = {};
        EXPECT_TRUE(asked);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    StopProgram();
}

// Switched to the retro look and back, the main window keeps its frame, and with it the window
// manager's buttons, on the screen.
TEST_F(ProgramScreenFitTest, TheMainWindowStaysOnTheScreenThroughAStyleSwitch)
{
    StartInSystemStyle();
    ExpectOnScreen(Form);
    for (const std::string_view style : {RetroStyleName, SystemStyleName}) {
        SCOPED_TRACE(std::string(style));
        ChooseStyle(style);
        ExpectOnScreen(Form);
        if (!test::WindowManagerRuns() || style != SystemStyleName) continue;
        // Framed again: the frame the window manager drew lies on the screen too.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FrameOf(*Form).isNull(); }, 3000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return OnArea(*Form); }, 3000))
            << "frame at " << Describe(Outer(*Form)) << ", screen " << Describe(Area(*Form));
    }
    StopProgram();
}

} // namespace
} // namespace orvik::program_screen_fit_tests

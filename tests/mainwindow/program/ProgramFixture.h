#pragma once
// The program started as main() starts it, in folders of the test's own, with Polish chosen. Modal
// windows are answered by Answer while it is set; any other modal window fails the test.
#include "mainwindow/ui/ProgramStartup.h"

#include "characters/ui/CharacterPreviewEvents.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "characters/ui/CharacterStudioForm.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "platform/TestFolder.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/DesktopScreen.h"
#include "support/DoubleClick.h"
#include "support/ModalAnswer.h"
#include "support/ProgramFolder.h"
#include "support/ServerFocus.h"
#include "support/ServerTime.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

inline void PrintTo(const QSize& ASize, std::ostream* AOut) { *AOut << ASize.width() << " x " << ASize.height(); }
inline void PrintTo(const QRect& ARect, std::ostream* AOut)
{
    *AOut << ARect.x() << "," << ARect.y() << " " << ARect.width() << " x " << ARect.height();
}

namespace orvik::test {

// A rectangle as the failure messages show it: "x,y width x height".
inline std::string Describe(const QRect& ARect)
{
    return std::to_string(ARect.x()) + "," + std::to_string(ARect.y()) + " " + std::to_string(ARect.width()) + " x " +
           std::to_string(ARect.height());
}

// Whether the X server the tests run on has a window manager (tests/support/on-x-server.sh).
inline bool WindowManagerRuns() { return std::getenv("ORVIK_WINDOW_MANAGER") != nullptr; }

inline const std::string SaveQuestion = "Projekt zawiera niezapisane zmiany. Czy zapisac go przed zamknieciem?";

class TProgramFixture : public ::testing::Test {
public:
    TProgramFixture()
    {
        for (const char* name : {"config", "data", "cache"}) std::filesystem::create_directories(Folder / name);
        WriteFile(Folder / "data" / "Orvik" / "language.ini", "[Settings]\nlanguage=pl\n");
    }

    // The settings file beside the program, before the start.
    void UseSettings(std::string_view AText) { WriteFile(Program.SettingsFile(), AText); }

    void StartProgram()
    {
        Startup.emplace(std::vector<std::string>{"orvik"});
        ASSERT_TRUE(Startup->Start());
        Form = Startup->MainForm();
        // As the message loop shows it.
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        Activate(Form);
    }
    void StopProgram()
    {
        Startup.reset();
        Form = nullptr;
    }

    // In the program's file dialog: the folder typed into the path field and the name into the name
    // field, each with Enter; ABeforeLastEnter runs just before the Enter that opens or saves.
    static void TypeFolderAndName(QWidget& ADialog, const std::filesystem::path& AFolder, const std::string& AName,
                                  const std::function<void()>& ABeforeLastEnter = {})
    {
        auto* path = ADialog.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogPathEdit"));
        ASSERT_NE(path, nullptr);
        path->setFocus();
        path->setText(QString::fromStdString(AFolder.string()));
        QTest::keyClick(path, Qt::Key_Return);
        auto* name = ADialog.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogFileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->setText(QString::fromStdString(AName));
        if (ABeforeLastEnter) ABeforeLastEnter();
        QTest::keyClick(name, Qt::Key_Return);
        if (ADialog.isVisible()) QTest::keyClick(&ADialog, Qt::Key_Escape);
    }

    // Settings -> another style -> OK, as a person switches the style.
    void ChooseStyle(std::string_view AStyle)
    {
        Answer = [AStyle](QWidget& AWindow) {
            auto* styles = AWindow.findChild<QComboBox*>(QStringLiteral("SettingsStyleCombo"));
            ASSERT_NE(styles, nullptr);
            styles->setCurrentIndex(styles->findText(QString::fromUtf8(AStyle.data(), static_cast<int>(AStyle.size()))));
            ASSERT_NE(styles->currentIndex(), -1);
            QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("SettingsOkButton")), Qt::LeftButton);
        };
        Form->ShowSettings();
        Answer = {};
    }

    // The New command (F2), its dialog answered with a "5 kolorow znakowy" picture, and a dot drawn.
    void NewCharacterPicture()
    {
        Answer = [](QWidget& AWindow) {
            auto* mode = AWindow.findChild<QComboBox*>(QStringLiteral("ModeCombo"));
            ASSERT_NE(mode, nullptr) << AWindow.windowTitle().toStdString();
            mode->setCurrentIndex(mode->findText(QStringLiteral("5 kolorow znakowy")));
            ASSERT_NE(mode->currentIndex(), -1);
            QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
        };
        Form->ExecuteNew();
        Answer = {};
        WaitForGuard();
        Click(Form->UiShell().GetButton(TIconButtonId::ibToolPoint));
        ClickCanvas(2, 2);
        ASSERT_TRUE(Form->Session().Modified());
    }

    // A modal window just closed keeps the canvas from taking the mouse for a while.
    void WaitForGuard() { ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000)); }
    // The top left corner of picture pixel (AX, AY) on the canvas.
    QPoint CanvasPoint(int AX, int AY) const
    {
        const TPoint offset = Form->ViewportCoordinator().PlayfieldOffset();
        return {(offset.X + AX) * Form->ViewportCoordinator().PixelScreenWidth(),
                (offset.Y + AY) * Form->ViewportCoordinator().PixelScreenHeight()};
    }
    // A click on picture pixel (AX, AY) once the canvas takes the mouse.
    void ClickCanvas(int AX, int AY)
    {
        WaitForGuard();
        QTest::mouseClick(Form->UiControls().PaintBox, Qt::LeftButton, Qt::NoModifier, CanvasPoint(AX, AY));
    }
    // The text tool chosen and a text begun by a click at pixel (12, 12): the keys go into the text.
    void BeginText()
    {
        Click(Form->UiShell().GetButton(TIconButtonId::ibToolText));
        ClickCanvas(12, 12);
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == Form->TextToolInput(); }, 2000));
    }

    // Shown through the program's window manager, floating unless docked before.
    void ShowWorkWindow(TWorkWindowId AId)
    {
        TMainWindowCoordinator& windows = Form->WindowCoordinator();
        ASSERT_TRUE(windows.ShowWindowNear(AId, Form, DesktopWorkArea(Form))) << WorkWindowStorageName(AId);
        ASSERT_TRUE(windows.IsVisible(AId)) << WorkWindowStorageName(AId);
    }
    QWidget* FormOf(TWorkWindowId AId) { return Form->WindowCoordinator().GetWindow(AId).Form; }

    // A double click on the first character of the preview opens a studio on it (a character mode).
    void OpenCharacterStudio()
    {
        ShowWorkWindow(TWorkWindowId::wwCharacterPreview);
        TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow();
        ASSERT_NE(preview, nullptr);
        QWidget* grid = preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox");
        ASSERT_NE(grid, nullptr);
        const TRect cell = preview->Events()->Geometry().ImageRect(0);
        const QPoint centre((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        DoubleClickAt(grid, centre);
        Studio = Form->findChild<TCharacterStudioForm*>("CharacterStudioForm");
        ASSERT_NE(Studio, nullptr);
        ASSERT_TRUE(Studio->isVisible());
    }

    // A key where Qt would deliver it: the focus widget, else the main window.
    void Press(Qt::Key AKey)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : Form, AKey);
    }

    // Runs the program's message loop until it ends, AInside done once it runs; false when the
    // loop was still running two seconds after the main window was closed (then it is stopped).
    bool MessageLoopEndsAfter(const std::function<void()>& AInside)
    {
        bool timedOut = false;
        QTimer step;
        step.setSingleShot(true);
        QObject::connect(&step, &QTimer::timeout, AInside);
        FDeadline.setSingleShot(true);
        const QMetaObject::Connection stop = QObject::connect(&FDeadline, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        step.start(0);
        Startup->RunMessageLoop();
        FDeadline.stop();
        QObject::disconnect(stop);
        return !timedOut;
    }

    // The window manager's close, answered No at the question; the deadline runs from here.
    void CloseMainWindowAnsweringNo()
    {
        FDeadline.start(2000);
        Answer = [](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            ASSERT_NE(box, nullptr) << AWindow.objectName().toStdString();
            EXPECT_EQ(box->text().toStdString(), SaveQuestion);
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        };
        Form->close();
    }

    static void Activate(QWidget* AWindow)
    {
        AWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([AWindow] { return QApplication::activeWindow() == AWindow; }, 2000));
    }
    // The keyboard into a window as a click on it gives it: the server and Qt both have it there.
    // Asked of the window itself, and again while the server has not given it the keys: Qt may
    // count the window active already, and activateWindow() would then ask for nothing. On a busy
    // machine the server's time may reach the program late and the window manager turn a request
    // down as old, hence the repeats.
    static void GiveKeyboardTo(QWidget* AWindow)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(AWindow));
        const auto hasKeyboard = [AWindow] {
            return QApplication::activeWindow() == AWindow && test::ServerKeyboardIn(*AWindow);
        };
        for (int attempt = 0; attempt < 8 && !hasKeyboard(); ++attempt) {
            test::TakeServerTimeAsAClickWould(*AWindow);
            AWindow->windowHandle()->requestActivate();
            if (QTest::qWaitFor(hasKeyboard, 1000)) break;
        }
        ASSERT_TRUE(hasKeyboard()) << AWindow->windowTitle().toStdString();
    }

    static void Click(QWidget* AWidget, Qt::MouseButton AButton = Qt::LeftButton)
    {
        ASSERT_NE(AWidget, nullptr);
        QTest::mouseClick(AWidget, AButton);
    }

    TTestFolder Folder;
    TScopedEnv Config{"XDG_CONFIG_HOME", (Folder / "config").c_str()};
    TScopedEnv Data{"XDG_DATA_HOME", (Folder / "data").c_str()};
    TScopedEnv Cache{"XDG_CACHE_HOME", (Folder / "cache").c_str()};
    TProgramFolder Program{std::filesystem::path(ORVIK_BUILT_PROGRAM)};
    std::function<void(QWidget&)> Answer;
    TModalAnswer Modal{[this](QWidget& AWindow) {
        // A copy: an answer may set the next one.
        if (const std::function<void(QWidget&)> answer = Answer) return answer(AWindow);
        ADD_FAILURE() << "unexpected window: " << AWindow.objectName().toStdString() << " "
                      << AWindow.windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
    }};
    std::optional<TProgramStartup> Startup;
    TMainForm* Form = nullptr;
    QPointer<TCharacterStudioForm> Studio;

private:
    QTimer FDeadline;
};

} // namespace orvik::test

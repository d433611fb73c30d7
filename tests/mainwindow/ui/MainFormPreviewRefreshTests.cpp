// Every kind of change that reaches the picture shows in the screen preview's thumbnail of the
// active screen once the preview's refresh timer has run, through the real main window.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "characters/ui/CharacterPreviewEvents.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/CharacterGraphics.h"
#include "model/PmgGraphics.h"
#include "platform/TestFolder.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/PickerGrid.h"
#include "support/DoubleClick.h"
#include "support/ModalAnswer.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "texttool/TextToolFeatureCoordinator.h"
#include "workspaces/TileWorkspacePresenter.h"
#include "workspaces/ui/ScreenPreviewWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace orvik::main_form_preview_refresh_tests {
namespace {

// Drives the real main window for the test below. Studio and Answer carry state from one step of a
// case to the next, while the picture itself lives in the form's session and so outlasts a case.
class MainFormPreviewRefreshTest : public test::TMainFormFixture {
protected:
    // The modal handler accepts a message box outright and hands another dialog to Answer only
    // while one is set. With Answer empty it does nothing to that dialog.
    MainFormPreviewRefreshTest()
        : FModal([this](QWidget& AWindow) {
              if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) return box->accept();
              if (Answer) Answer(AWindow);
          })
    {
    }
    // Runs before the base fixture is torn down. Studio is a QPointer, so a form already deleted
    // elsewhere reads as null here and the delete does nothing.
    ~MainFormPreviewRefreshTest() override { delete Studio.data(); }

    TScreenPreviewWindow* Preview() const { return Form->ScreenPreviewWindow(); }
    std::uint32_t ActiveScreen() const { return Form->Session().ActiveScreenContext().ActiveScreenId(); }
    // Returned by value, so an image kept as a baseline can be compared with a later one.
    QImage Thumbnail() const { return *Preview()->ScreenBitmap(ActiveScreen(), false); }
    // The thumbnail drawn anew from the live picture.
    QImage FreshThumbnail() const
    {
        // Capture comes first, so the redraw forced by the invalidation works from the current
        // picture. This changes the preview's state: read the thumbnail under test before calling
        // it.
        Form->CaptureActiveScreen();
        Preview()->InvalidateAll();
        return Thumbnail();
    }

    void NewPicture(TAtariGraphicsMode AMode)
    {
        TNewImageOptions options;
        options.GraphicsMode = AMode;
        Form->NewDocument(options);
    }
    // A five-colour character picture whose set draws "A" as solid colour 1.
    void CharacterPicture()
    {
        NewPicture(TAtariGraphicsMode::agmFiveColorChar);
        TCharacterSet& set = Form->Session().CharacterDocument().GetCharacterSet(0);
        set.SetUsedCount(128);
        TCharacterTile solid;
        // 0x55 is 01 01 01 01 in binary, so each two-bit pixel of the tile holds 1.
        solid.Data.fill(0x55);
        // Screen code 33 is "A": ASCII 65 less 32. It lies within the 128 characters marked as
        // used above.
        set.SetTile(33, solid);
        Form->CaptureActiveScreen();
    }
    void Click(TIconButtonId AButton) { QTest::mouseClick(Form->UiShell().GetButton(AButton), Qt::LeftButton); }
    QWidget* Shown(const char* AName) const
    {
        QWidget* window = Form->findChild<QWidget*>(QString::fromLatin1(AName));
        // A window that exists but is hidden gives null, just like one that was never created.
        return window != nullptr && window->isVisible() ? window : nullptr;
    }

    // The Character Studio on character 0 of the preview shown by F8.
    void OpenStudio()
    {
        Key(Qt::Key_F8);
        TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow();
        ASSERT_NE(preview, nullptr);
        QWidget* grid = preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox");
        // Aims at the middle of the character's cell, so the double click does not depend on the
        // cell's size.
        const TRect r = preview->Events()->Geometry().ImageRect(0);
        const QPoint cell((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        test::DoubleClickAt(grid, cell);
        Studio = preview->ContentControl()->findChild<TCharacterStudioForm*>("CharacterStudioForm");
        ASSERT_NE(Studio, nullptr);
    }
    void StudioPixel(int AX, int AY)
    {
        const TRect r = Studio->Events()->PixelRect(AX, AY);
        QTest::mouseClick(Studio->Events()->FPaintBox, Qt::LeftButton, {},
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }

    // The text tool writes a line of "A" at the point.
    void TypeText(QPoint APoint)
    {
        Click(TIconButtonId::ibToolText);
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, APoint);
        // The click on the canvas decides which widget has focus, so the keys go to that widget
        // rather than to the canvas by name. Ctrl+Return then ends the entry.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("AAAAAAAAAAAAAAAA"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    }

    // A drag down image column AX from row ATop to ABottom.
    void DragDown(int AX, int ATop, int ABottom)
    {
        QTest::mousePress(Canvas(), Qt::LeftButton, {}, At(AX, ATop));
        // Moves go in steps of two rows and the release lands exactly on ABottom. From 20 to 23
        // the moves are at 20 and 22 and the release at 23.
        for (int y = ATop; y <= ABottom; y += 2) {
            // A move has no button of its own, so the held left button is passed in the buttons
            // state, which marks it as a drag.
            QMouseEvent move(QEvent::MouseMove, At(AX, y), Canvas()->mapToGlobal(At(AX, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Canvas(), &move);
        }
        QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, At(AX, ABottom));
    }

    test::TTestFolder Folder;
    QPointer<TCharacterStudioForm> Studio;
    std::function<void(QWidget&)> Answer;

private:
    // Declared after Answer, so it is destroyed first and its handler cannot reach a destroyed
    // Answer.
    TModalAnswer FModal;
};

TEST_F(MainFormPreviewRefreshTest, EveryChangeToThePictureReachesThePreviewsThumbnail)
{
    const test::TTestFolder& folder = Folder;
    const std::filesystem::path packed = folder / "picture.bin";
    // 40 bytes by 192 rows make 7680 bytes. Read as two-bit pixels, 0x6C gives 1, 2, 3, 0, so the
    // picture is not one flat colour. The temporary stream closes at the end of the statement, so
    // the file is complete before it is opened.
    std::ofstream(packed, std::ios::binary) << std::string(40 * 192, '\x6C');
    // Stands in for the file dialog, so the open command in the import case receives this path at
    // once.
    Form->SetFileDialogRunner([packed](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {packed.string()};
        return true;
    });

    struct TCase {
        const char* Name;
        std::function<void()> Prepare;
        std::function<void()> Change;
    };
    // The order matters, because the cases share one document. The second text case writes on the
    // first one's picture, undo and redo act on the history left by the steps before them, and the
    // DLI and PMG cases work on the imported picture.
    const TCase cases[] = {
        {"text applied in the screen layout",
         [this] {
             CharacterPicture();
             Form->ScreenFeature()->ChangeScreenView(true);
         },
         [this] {
             // Aims at the centre of screen pixel 13, 21 below the grid header. With a pixel width
             // of 4, x is 13 * 4 + 2 = 54.
             const int pw = Form->ViewportCoordinator().PixelScreenWidth();
             const int ph = Form->ViewportCoordinator().PixelScreenHeight();
             TypeText(QPoint(13 * pw + pw / 2, GridHeaderHeight + 21 * ph + ph / 2));
         }},
        {"text applied on the picture", [this] { Form->ScreenFeature()->ChangeScreenView(false); },
         [this] { TypeText(At(8, 40)); }},
        {"studio commit",
         [this] {
             // The pixels are drawn during preparation and applied in the change, so the wait
             // measures the commit alone.
             OpenStudio();
             StudioPixel(0, 0);
             StudioPixel(1, 1);
         },
         [this] {
             QTest::mouseClick(Studio->findChild<QAbstractButton*>("CharacterStudioApplyButton"), Qt::LeftButton);
         }},
        {"undo", {}, [this] { Click(TIconButtonId::ibUndo); }},
        {"redo", {}, [this] { Click(TIconButtonId::ibRedo); }},
        {"import of packed data", [this] { NewPicture(TAtariGraphicsMode::agmFourColorWide); },
         [this] { Form->DocumentWorkflow().ExecuteOpen(); }},
        {"DLI edit",
         [this] {
             Click(TIconButtonId::ibDliColors);
             QWidget* window = Shown("DliRegistersWindow");
             ASSERT_NE(window, nullptr);
             QTest::mouseClick(window->findChild<QAbstractButton*>("DliAddButton"), Qt::LeftButton);
             QTest::mouseClick(window->findChild<QCheckBox*>("DliCOLBKCheck"), Qt::LeftButton);
         },
         [this] {
             // Set before the click that brings up the palette picker, and cleared afterwards so
             // that later dialogs are not taken for a picker.
             Answer = [](QWidget& AWindow) {
                 auto* picker = qobject_cast<TPalettePickerForm*>(&AWindow);
                 ASSERT_NE(picker, nullptr);
                 QTest::mouseClick(picker->Grid(), Qt::LeftButton, {}, picker->Grid()->CellRect(4, 9).center());
                 picker->OkButton()->click();
             };
             QTest::mouseClick(Shown("DliRegistersWindow")->findChild<QAbstractButton*>("DliCOLBKColorButton"),
                               Qt::LeftButton);
             Answer = {};
         }},
        {"PMG edit",
         [this] {
             Click(TIconButtonId::ibToolPoint);
             Key(Qt::Key_1, Qt::AltModifier);
             // Horizontal position 48 is the left edge of a normal-width Atari playfield, so 100
             // puts the player at column 100 - 48 = 52. It is eight pixels wide, which gives the
             // columns 52 to 59 dragged below.
             Form->Session().PmgDocument().PlayerHPos()[0] = 100;
             Form->Session().PmgDocument().PlayerVisible()[0] = true;
         },
         [this] {
             for (int x = 52; x < 60; ++x) DragDown(x, 20, 150);

         }},
    };
    Form->ScreenFeature()->ShowPreview();
    ASSERT_NE(Preview(), nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Undo and redo have no preparation, and calling an empty std::function would throw.
        if (c.Prepare) c.Prepare();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));
        ASSERT_TRUE(Preview()->Visible());
        // Whatever the preparation left pending is drawn first.
        Form->CaptureActiveScreen();
        // Taken after the capture, so a change left over from the preparation cannot pass for the
        // one under test.
        const QImage before = Thumbnail();
        c.Change();
        // The wait runs the event loop, which lets the refresh timer fire, and it reads the
        // thumbnail without forcing a capture. The message is evaluated only on failure, where the
        // forced redraw tells a missed refresh from a picture that never changed. A failure ends
        // the whole test, so later cases do not run on a wrong document.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Thumbnail() != before; }, 2000))
            << "the thumbnail stayed; drawn anew it " << (FreshThumbnail() != before ? "changed" : "stayed too");
        // Read before FreshThumbnail invalidates the preview, so the comparison checks what the
        // timer drew and catches a partial refresh.
        const QImage shown = Thumbnail();
        EXPECT_EQ(shown, FreshThumbnail());
    }
}

} // namespace
} // namespace orvik::main_form_preview_refresh_tests

// Players and missiles through the real main window: the object keys, the PMG icon and its
// window, pen strokes by mouse on the canvas and the editing commands on the active object.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "dli_pmg/PmgFeatureCoordinator.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "dli_pmg/ui/PmgObjectControls.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace orvik::main_form_pmg_tests {
namespace {

class MainFormPmgTest : public test::TMainFormFixture {
protected:
    TPmgDocument& Pmg() const { return Form->Session().PmgDocument(); }
    int UndoCount() const { return Form->Session().UndoManager().Count(); }

    // The native line an image row shows.
    int LineOfRow(int ARow) const
    {
        int line = -1;
        EXPECT_TRUE(Form->PmgCoordinator().ScreenPixelYToNativeLine(ARow + Form->Session().ScreenGeometry().OverscanTop,
                                                                     line));
        return line;
    }

    // A drag along image row ARow over the given image columns.
    void Drag(Qt::MouseButton AButton, int ARow, std::initializer_list<int> AColumns)
    {
        const int first = *AColumns.begin();
        QTest::mousePress(Canvas(), AButton, Qt::NoModifier, At(first, ARow));
        for (int column : AColumns) {
            QMouseEvent move(QEvent::MouseMove, At(column, ARow), Canvas()->mapToGlobal(At(column, ARow)), Qt::NoButton,
                             AButton, Qt::NoModifier);
            QApplication::sendEvent(Canvas(), &move);
        }
        QTest::mouseRelease(Canvas(), AButton, Qt::NoModifier, At(*(AColumns.end() - 1), ARow));
    }

    QWidget* PmgWindow() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "PMG") return w;
        return nullptr;
    }
};

TEST_F(MainFormPmgTest, AltKeysPickTheEditedObjectAndTheSameKeySwitchesOff)
{
    const struct {
        Qt::Key Key;
        bool Editing;
        TPmgObjectKind Kind;
        int Index;
    } steps[] = {
        {Qt::Key_1, true, TPmgObjectKind::pokPlayer, 0},  {Qt::Key_4, true, TPmgObjectKind::pokPlayer, 3},
        {Qt::Key_7, true, TPmgObjectKind::pokMissile, 2}, {Qt::Key_7, false, TPmgObjectKind::pokMissile, 2},
        {Qt::Key_5, true, TPmgObjectKind::pokMissile, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(QTest::toString(s.Key));
        Key(s.Key, Qt::AltModifier);
        EXPECT_TRUE(Pmg().Enabled());
        EXPECT_EQ(Pmg().CanvasEditEnabled(), s.Editing);
        EXPECT_EQ(Pmg().ActiveObjectKind(), s.Kind);
        EXPECT_EQ(Pmg().ActiveObjectIndex(), s.Index);
    }
    Key(Qt::Key_0, Qt::AltModifier);
    EXPECT_TRUE(Form->PmgCoordinator().Workspace().SoloMode());
    Key(Qt::Key_0, Qt::AltModifier);
    EXPECT_FALSE(Form->PmgCoordinator().Workspace().SoloMode());
}

TEST_F(MainFormPmgTest, PenStrokesOnTheCanvasSetAndClearPlayerBitsOneUndoStepEach)
{
    Key(Qt::Key_1, Qt::AltModifier);
    Pmg().PlayerHPos()[0] = 100;
    Pmg().PlayerVisible()[0] = true;
    // HPOS 100 at normal width: P0's bits are the image columns 52..59 of this four-colour picture.
    const int row = 60;
    const int line = LineOfRow(row);
    const int before = UndoCount();
    Drag(Qt::LeftButton, row, {52, 53, 59});
    EXPECT_EQ(Pmg().Players()[0][line], 0xC1);
    EXPECT_EQ(UndoCount() - before, 1);
    // The same bits again: nothing changes, no step.
    Drag(Qt::LeftButton, row, {52, 59});
    EXPECT_EQ(UndoCount() - before, 1);
    Drag(Qt::RightButton, row, {53, 54});
    EXPECT_EQ(Pmg().Players()[0][line], 0x81);
    EXPECT_EQ(UndoCount() - before, 2);
    // The picture under the player is untouched: the strokes went to the player, not the tools.
    EXPECT_EQ(CountPixels(0), Image().Width() * Image().Height());
}

TEST_F(MainFormPmgTest, PmgIconShowsTheWindowWithoutTakingTheFocusAndStaysPressed)
{
    TSpeedButton* icon = Form->UiShell().GetButton(TIconButtonId::ibPmgSettings);
    ASSERT_NE(icon, nullptr);
    QWidget* focus = QApplication::focusWidget();
    QTest::mouseClick(icon, Qt::LeftButton);
    ASSERT_NE(PmgWindow(), nullptr);
    EXPECT_TRUE(icon->Down());
    EXPECT_EQ(QApplication::focusWidget(), focus);
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(PmgWindow(), nullptr);
    EXPECT_FALSE(icon->Down());

    // Docked from its title-bar button it still counts as shown.
    QTest::mouseClick(icon, Qt::LeftButton);
    TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(PmgWindow());
    ASSERT_NE(binding, nullptr);
    const TRect dock = binding->Layout().Dock;
    QTest::mouseClick(binding->Strip(), Qt::LeftButton, {}, QPoint((dock.Left + dock.Right) / 2, (dock.Top + dock.Bottom) / 2));
    QMenu* menu = binding->DockMenu();
    ASSERT_NE(menu, nullptr);
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_EQ(Form->WindowCoordinator().Docking().GetWindowState(TWorkWindowId::wwPmg).State,
              TDockWindowStateKind::dwsDocked);
    EXPECT_TRUE(Form->PmgCoordinator().WindowVisible());
    EXPECT_TRUE(icon->Down());
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(MainFormPmgTest, APositionTypedInTheWindowIsOneStepAndSurvivesAScreenSwitch)
{
    Key(Qt::Key_1, Qt::AltModifier);
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibPmgSettings), Qt::LeftButton);
    ASSERT_NE(PmgWindow(), nullptr);
    auto* p0 = PmgWindow()->findChild<TPmgObjectSettingsControl*>("PmgP0Settings");
    ASSERT_NE(p0, nullptr);
    auto* hpos = p0->findChild<QLineEdit*>();
    ASSERT_NE(hpos, nullptr);
    const int steps = UndoCount();
    hpos->selectAll();
    QTest::keyClicks(hpos, "100");
    EXPECT_EQ(Pmg().PlayerHPos()[0], 100);
    EXPECT_EQ(UndoCount() - steps, 1);
    EXPECT_TRUE(Form->Session().Modified());

    Form->Session().ActiveScreenContext().Project().AddScreen("Ekran 2", 160, 192);
    Form->ActivateScreen(2);
    EXPECT_NE(Pmg().PlayerHPos()[0], 100);
    EXPECT_EQ(hpos->text(), QString::number(Pmg().PlayerHPos()[0])) << "the window follows the screen";
    Form->ActivateScreen(1);
    EXPECT_EQ(Pmg().PlayerHPos()[0], 100);
    EXPECT_EQ(hpos->text(), "100");
    EXPECT_EQ(UndoCount() - steps, 1) << "reloading the window is no edit";
}

TEST_F(MainFormPmgTest, EditingCommandsActOnTheActiveObjectAndRefusalsAreShown)
{
    Key(Qt::Key_1, Qt::AltModifier);
    Pmg().PlayerHPos()[0] = 100;
    const int line = LineOfRow(30);
    Pmg().Players()[0][line] = 0xF0;
    std::vector<std::string> shown;
    TModalAnswer answer([&shown](QWidget& AWindow) {
        auto* box = qobject_cast<QMessageBox*>(&AWindow);
        if (box == nullptr) return;
        shown.push_back(box->text().toStdString());
        box->done(0);
    });
    // Ctrl+V with an empty PMG clipboard.
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(shown, std::vector<std::string>{"Schowek PMG jest pusty."});
    // A locked player keeps its bits under every command.
    Pmg().PlayerLocked()[0] = true;
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Pmg().Players()[0][line], 0xF0);
    // Without a selection cut and paste take the whole picture.
    Pmg().PlayerLocked()[0] = false;
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Pmg().Players()[0][line], 0x00);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Pmg().Players()[0][line], 0xF0);
}

} // namespace
} // namespace orvik::main_form_pmg_tests

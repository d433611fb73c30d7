// Dragged onto the main window's dock target, the players window keeps its check boxes and radio
// buttons as they look floating: docked, their boxes and marks are drawn in the same colours.
#include "ProgramFixture.h"

#include "shell/RetroLook.h"
#include "shell/ui/DockableWorkWindow.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/WorkspaceDockHost.h"

#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <map>
#include <string>
#include <string_view>

namespace orvik::program_docked_indicator_tests {
namespace {

// Checks that docking leaves the look of check boxes and radio buttons unchanged, by comparing
// pictures of their indicators pixel by pixel. The test body pictures them while the window
// floats, drags the window onto the top target with simulated mouse events, waits until the
// content belongs to the main window, and pictures them again. Pictures are matched by object
// name, so a control has to keep its name through docking. The parameter is the style name put
// into the settings before the program starts.
class ProgramDockedIndicatorTest : public test::TProgramFixture,
                                   public ::testing::WithParamInterface<std::string_view> {
protected:
    // The box of each shown check box and radio button, drawn checked as the control draws itself.
    static std::map<std::string, QImage> Indicators(QWidget* AContent)
    {
        std::map<std::string, QImage> boxes;
        // Nameless controls are numbered in the order findChildren returns them, so "unnamed 2"
        // means the same control in two calls only while that order holds.
        int unnamed = 0;
        for (QAbstractButton* button : AContent->findChildren<QAbstractButton*>()) {
            const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
            // Push buttons drop out here too. isVisibleTo ignores whether the window itself is
            // shown, but skips rows hidden inside the content.
            if ((!radio && qobject_cast<QCheckBox*>(button) == nullptr) || !button->isVisibleTo(AContent)) continue;
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect box = button->style()->subElementRect(
                radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
            QImage picture(box.size(), QImage::Format_RGB32);
            // A new QImage has undefined pixels, so whatever the style leaves unpainted, such as
            // the corners around a round mark, needs a known colour before pictures can be
            // compared.
            picture.fill(button->palette().color(QPalette::Window));
            option.rect = picture.rect();
            // Hover and focus depend on where the pointer and focus happen to be, which the drag
            // changes. State_On makes the mark appear even on unchecked controls.
            option.state = (option.state & ~(QStyle::State_Off | QStyle::State_MouseOver | QStyle::State_HasFocus)) |
                           QStyle::State_On;
            QPainter painter(&picture);
            button->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                                           &option, &painter, button);
            painter.end();
            const QString name = button->objectName().isEmpty() ? QString("unnamed %1").arg(++unnamed)
                                                                : button->objectName();
            // emplace keeps the first picture when two controls share a name, so the map's size
            // counts distinct names.
            boxes.emplace(name.toStdString(), picture);
        }
        return boxes;
    }

    // Pressed on the window's title strip and let go over the main window's top dock target.
    void DragOntoTheTopTarget(QWidget* AWindow)
    {
        TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(AWindow);
        ASSERT_NE(binding, nullptr);
        QWidget* strip = binding->Strip();
        ASSERT_NE(strip, nullptr);
        TWorkspaceDockHost* host = Form->WindowCoordinator().DockHost();
        ASSERT_NE(host, nullptr);
        const QPoint press(strip->width() / 3, strip->height() / 2);
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(strip, press + QPoint(10, 10));
        ASSERT_TRUE(host->WindowDragActive());
        QWidget* target = host->GetDragTarget(TDockEdge::deTop);
        const QPoint goal = target->mapToGlobal(target->rect().center());
        // The strip got the press, so it also gets the moves, in its own coordinates. The goal is
        // mapped again for the release in case the strip has moved in between.
        QTest::mouseMove(strip, strip->mapFromGlobal(goal));
        QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, strip->mapFromGlobal(goal));
    }
};

TEST_P(ProgramDockedIndicatorTest, ThePlayersWindowDockedByDraggingDrawsItsCheckBoxesAsFloating)
{
    UseSettings("[Settings]\nvcl_style=" + std::string(GetParam()) + "\n");
    StartProgram();
    ShowWorkWindow(TWorkWindowId::wwPmg);
    TMainWindowCoordinator& windows = Form->WindowCoordinator();
    const TManagedWorkWindow pmg = windows.GetWindow(TWorkWindowId::wwPmg);
    ASSERT_NE(pmg.Dockable, nullptr);
    QWidget* content = pmg.Dockable->GetContentControl();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pmg.Form));
    const std::map<std::string, QImage> floating = Indicators(content);
    // The loop below would pass on an empty map, so a minimum count is required first.
    ASSERT_GE(floating.size(), 6u) << "PMG on, canvas editing, a player's choice, visibility and lock";

    DragOntoTheTopTarget(pmg.Form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->window() == Form && content->isVisible(); }, 2000));
    const std::map<std::string, QImage> docked = Indicators(content);
    for (const auto& [name, box] : floating) {
        const auto it = docked.find(name);
        ASSERT_TRUE(it != docked.end()) << name << " is not shown docked";
        EXPECT_TRUE(it->second == box) << name << ": docked, its box or mark is drawn in other colours";
    }
    StopProgram();
}

INSTANTIATE_TEST_SUITE_P(Styles, ProgramDockedIndicatorTest, ::testing::Values(SystemStyleName, RetroStyleName),
                         [](const ::testing::TestParamInfo<std::string_view>& AInfo) {
                             // googletest accepts only letters, digits and underscores in these
                             // suffixes, hence fixed words in place of the style names.
                             return AInfo.param == RetroStyleName ? std::string("Gem") : std::string("System");
                         });

} // namespace
} // namespace orvik::program_docked_indicator_tests

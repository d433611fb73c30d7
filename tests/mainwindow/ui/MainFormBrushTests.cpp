// The brush previews of the main window's bottom bar open the quick lists and the library editor.
#include "MainFormFixture.h"

#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "shell/ui/RetroControls.h"
#include "support/ModalAnswer.h"

#include <QPushButton>
#include <QTabWidget>

namespace orvik::main_form_brush_tests {
namespace {

using MainFormBrush = test::TMainFormFixture;

TEST_F(MainFormBrush, ALeftClickPicksFromTheQuickListAndARightClickOpensTheEditorOnItsPage)
{
    Key(Qt::Key_B);
    TRetroPaintBox* shape = Form->UiShell().BrushShapePreview();
    TRetroPaintBox* pattern = Form->UiShell().BrushPatternPreview();
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(pattern, nullptr);
    {
        TModalAnswer answer([](QWidget& AWindow) {
            ASSERT_EQ(AWindow.objectName(), "BrushQuickShapePopup");
            QTest::mouseClick(AWindow.findChild<QWidget*>("BrushQuickShape2"), Qt::LeftButton, {}, QPoint(5, 5));
        });
        QTest::mouseClick(shape, Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(shape->toolTip().toStdString(), "Ksztalt: Romb");

    const QString before = pattern->toolTip();
    int page = -1;
    {
        TModalAnswer answer([&](QWidget& AWindow) {
            ASSERT_EQ(AWindow.objectName(), "BrushLibraryEditor");
            page = AWindow.findChild<QTabWidget*>("BrushLibraryPages")->currentIndex();
            QTest::mouseClick(AWindow.findChild<QPushButton*>("BrushLibraryAddButton1"), Qt::LeftButton);
            QTest::mouseClick(AWindow.findChild<QPushButton*>("BrushLibraryCancelButton"), Qt::LeftButton);
        });
        QTest::mouseClick(pattern, Qt::RightButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(page, 1);
    EXPECT_EQ(pattern->toolTip(), before);
}

} // namespace
} // namespace orvik::main_form_brush_tests

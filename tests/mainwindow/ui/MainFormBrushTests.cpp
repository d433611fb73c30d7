// The brush previews of the main window's bottom bar open the quick lists and the library editor.
#include "MainFormFixture.h"

#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariPalette.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"
#include "support/ModalAnswer.h"

#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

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

// Every code of the palette shows AColour, so the current colour is AColour whatever the slot.
void LoadOneColourPalette(TAtariPalette& APalette, const QColor& AColour)
{
    std::string act;
    for (int code = 0; code < 256; ++code)
        act += {static_cast<char>(AColour.red()), static_cast<char>(AColour.green()), static_cast<char>(AColour.blue())};
    std::istringstream stream(act);
    APalette.LoadFromActStream(stream, "one colour");
}

// Whether the picture shows a square brush of that colour within the area: the pixels that look
// like the colour (exactly it, or too close to tell apart) form one filled rectangle with the
// background all round it, and some are exactly it.
bool ShowsSquareBrush(const QImage& AImage, const QRect& AArea, const QColor& AColour)
{
    const auto close = [&AColour](QRgb APixel) {
        const QColor c(APixel);
        return std::max({std::abs(c.red() - AColour.red()), std::abs(c.green() - AColour.green()),
                         std::abs(c.blue() - AColour.blue())}) < 48;
    };
    QRect bounds;
    int count = 0, exact = 0;
    for (int y = AArea.top(); y <= AArea.bottom(); ++y)
        for (int x = AArea.left(); x <= AArea.right(); ++x) {
            if (!close(AImage.pixel(x, y))) continue;
            ++count;
            exact += QColor(AImage.pixel(x, y)) == AColour ? 1 : 0;
            bounds |= QRect(x, y, 1, 1);
        }
    return exact > 0 && count == bounds.width() * bounds.height() && AArea.adjusted(1, 1, -1, -1).contains(bounds);
}

// The previews and the quick list paint the brush in the current colour, and it stands out of the
// checker behind it even when the colour is one of the checker's own, in either style.
TEST_F(MainFormBrush, ThePreviewsShowTheBrushInTheCurrentColourWhateverItIs)
{
    struct TSystemStyleAfterwards {
        ~TSystemStyleAfterwards() { SetActiveAppStyle("system"); }
    } restore;
    Key(Qt::Key_B);
    TRetroPaintBox* shape = Form->UiShell().BrushShapePreview();
    TRetroPaintBox* pattern = Form->UiShell().BrushPatternPreview();
    for (const char* style : {"system", "Atari ST GEM"})
        for (const QPalette::ColorRole checker : {QPalette::Button, QPalette::Base}) {
            SetActiveAppStyle(style);
            const QColor colour = ThemedColor(checker);
            SCOPED_TRACE(std::string(style) + " " + colour.name().toStdString());
            LoadOneColourPalette(Form->Palette(), colour);
            // The pattern preview is an 8 x 8 square of the pattern, solid here.
            EXPECT_TRUE(ShowsSquareBrush(pattern->grab().toImage(), pattern->rect().adjusted(62, 3, -3, -3), colour));
            bool listed = false;
            TModalAnswer answer([&](QWidget& AWindow) {
                QWidget* square = AWindow.findChild<QWidget*>("BrushQuickShape1");
                ASSERT_NE(square, nullptr);
                listed = ShowsSquareBrush(square->grab().toImage(), QRect(QPoint(4, 4), QPoint(39, square->height() - 5)),
                                          colour);
                QTest::mouseClick(square, Qt::LeftButton, {}, QPoint(5, 5));
            });
            QTest::mouseClick(shape, Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(listed) << "the quick list's square";
        }
}

} // namespace
} // namespace orvik::main_form_brush_tests

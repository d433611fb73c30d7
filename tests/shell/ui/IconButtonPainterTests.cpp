/*
 * Paints a one-cell icon sheet onto real QToolButtons and reads the pixels back from the button's
 * icon, so that colour, key transparency and tinting are judged on the finished glyph. These tests
 * share OneCellSheet for the input and GlyphOf for the reading. The last test writes bitmaps to a
 * temporary folder and loads them through Qt, with the program path override set before the load
 * and cleared after it.
 */
#include "shell/ui/IconButtonPainter.h"

#include "platform/Errors.h"
#include "platform/Paths.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QToolButton>

namespace orvik {
namespace {

using enum TIconButtonId;
using enum TIconColorMode;

constexpr TColor Magenta = IconTransparentColor;
constexpr TColor Icon = RGBToColor(10, 200, 30);

// One cell: key background, the icon in its left half.
TIconBitmap OneCellSheet()
{
    TIconBitmap sheet;
    sheet.Picture = TRgbImage(32, 32, ColorToRgbPixel(Magenta));
    sheet.Transparent = true;
    // Columns 0 to 15 take the icon colour and 16 to 31 keep the key, so (5, 5) is glyph and (20,
    // 5) is background in the tests below.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) sheet.Picture.Row(y)[x] = ColorToRgbPixel(Icon);
    return sheet;
}

QImage GlyphOf(const QToolButton& button, QIcon::Mode mode)
{
    return button.icon().pixmap(QSize(32, 32), mode, button.isChecked() ? QIcon::On : QIcon::Off).toImage();
}

TEST(IconButtonPainter, AButtonGetsItsGlyphWithTheKeyTransparent)
{
    struct Case {
        const char* Name;
        bool Checked;
        bool Enabled;
        QRgb Icon;
    };
    // Inversion takes each channel from 255: 10, 200, 30 becomes 245, 55, 225. The disabled glyph
    // is half the colour passed to the painter, not half the icon's own: 0x12, 0x34, 0x56 becomes
    // 9, 26, 43.
    const Case cases[] = {
        {"up", false, true, qRgb(10, 200, 30)},
        {"checked is down: inverted", true, true, qRgb(245, 55, 225)},
        {"disabled: dimmed once, not again by Qt", false, false, qRgb(0x12 / 2, 0x34 / 2, 0x56 / 2)},
    };
    for (const Case& c : cases) {
        // A black panel, on which every colour here stands out as it is.
        QWidget panel;
        QPalette black = panel.palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) black.setColor(role, Qt::black);
        panel.setPalette(black);
        panel.setAutoFillBackground(true);
        QToolButton button(&panel);
        button.setCheckable(true);
        button.setChecked(c.Checked);
        PaintIconButton(&button, OneCellSheet(), ibNew, false, c.Enabled, RGBToColor(0x12, 0x34, 0x56), icmOriginal,
                        0);
        EXPECT_TRUE(button.autoRaise()) << c.Name;
        EXPECT_EQ(button.iconSize(), QSize(32, 32)) << c.Name;
        // Qt greys an icon for the disabled mode when it has no pixmap for it, so both modes must
        // give the same pixel.
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage glyph = GlyphOf(button, mode);
            ASSERT_EQ(glyph.size(), QSize(32, 32)) << c.Name;
            EXPECT_EQ(glyph.pixel(5, 5), c.Icon | 0xFF000000u) << c.Name << " mode " << mode;
            EXPECT_EQ(qAlpha(glyph.pixel(20, 5)), 0) << c.Name << ": background";
            // In the sheet this pixel has the icon colour, since x 0 is in the left half, so its
            // transparency does not come from the key.
            EXPECT_EQ(qAlpha(glyph.pixel(0, 31)), 0) << c.Name << ": bottom-left";
        }
    }
    PaintIconButton(nullptr, OneCellSheet(), ibNew, false, true, 0, icmOriginal, 0);
}

TEST(IconButtonPainter, AGlyphIsTintedToStandOutFromThePanelBehindIt)
{
    // A panel in the icon's own green: the button sits on a child that lets it show through.
    QWidget panel;
    QPalette green = panel.palette();
    green.setColor(QPalette::Window, QColor(10, 200, 30));
    panel.setPalette(green);
    panel.setAutoFillBackground(true);
    QWidget row(&panel);
    QToolButton button(&row);
    PaintIconButton(&button, OneCellSheet(), ibNew, false, true, 0, icmOriginal, 0);
    EXPECT_EQ(IconGlyphBackground(button), QColor(10, 200, 30));
    const QRgb shown = GlyphOf(button, QIcon::Normal).pixel(5, 5);
    EXPECT_GE(ColorContrast(RGBToColor(qRed(shown), qGreen(shown), qBlue(shown)), RGBToColor(10, 200, 30)),
              IconPanelContrast);

    // A panel that paints its own background tells its colour.
    SetIconPanelColorSource(&row, [] { return QColor(Qt::black); });
    // The colour source on the row wins over the green palette of the panel above it.
    EXPECT_EQ(IconGlyphBackground(button), QColor(Qt::black));
}

TEST(IconButtonPainter, ABitmapSheetIsReadByQtWithWhiteAsItsKey)
{
    test::TTestFolder folder;
    std::filesystem::create_directories(folder / "bin");
    // The sheet lies in the folder above bin, so the load must look one level up from the
    // program's own folder.
    SetProgramFilePathOverride(folder / "bin" / "orvik");
    QImage picture(48, 16, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    picture.setPixel(3, 4, qRgb(1, 2, 3));
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "Retro-Icons.bmp").string()), "BMP"));

    TIconBitmap sheet;
    LoadRetroIconSheet(sheet);
    // Cleared before the checks, because a failing ASSERT_EQ leaves the test at once and would
    // skip a later reset.
    SetProgramFilePathOverride(std::nullopt);
    ASSERT_EQ(sheet.Picture.Width, 48);
    EXPECT_EQ(sheet.Picture.ColorAt(3, 4), RGBToColor(1, 2, 3));
    EXPECT_EQ(sheet.TransparentColor, RGBToColor(255, 255, 255));
    EXPECT_TRUE(sheet.Transparent);

    test::WriteFile(folder / "broken.bmp", "BM");
    EXPECT_THROW(ReadBitmapFileWithQt(folder / "broken.bmp"), EReadError);
}

} // namespace
} // namespace orvik

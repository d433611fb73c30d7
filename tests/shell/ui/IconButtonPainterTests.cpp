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
    const Case cases[] = {
        {"up", false, true, qRgb(10, 200, 30)},
        {"checked is down: inverted", true, true, qRgb(245, 55, 225)},
        {"disabled: dimmed once, not again by Qt", false, false, qRgb(0x12 / 2, 0x34 / 2, 0x56 / 2)},
    };
    for (const Case& c : cases) {
        QToolButton button;
        button.setCheckable(true);
        button.setChecked(c.Checked);
        PaintIconButton(&button, OneCellSheet(), ibNew, false, c.Enabled, RGBToColor(0x12, 0x34, 0x56), icmOriginal,
                        0);
        EXPECT_TRUE(button.autoRaise()) << c.Name;
        EXPECT_EQ(button.iconSize(), QSize(32, 32)) << c.Name;
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage glyph = GlyphOf(button, mode);
            ASSERT_EQ(glyph.size(), QSize(32, 32)) << c.Name;
            EXPECT_EQ(glyph.pixel(5, 5), c.Icon | 0xFF000000u) << c.Name << " mode " << mode;
            EXPECT_EQ(qAlpha(glyph.pixel(20, 5)), 0) << c.Name << ": background";
            EXPECT_EQ(qAlpha(glyph.pixel(0, 31)), 0) << c.Name << ": bottom-left";
        }
    }
    PaintIconButton(nullptr, OneCellSheet(), ibNew, false, true, 0, icmOriginal, 0);
}

TEST(IconButtonPainter, ABitmapSheetIsReadByQtWithWhiteAsItsKey)
{
    test::TTestFolder folder;
    std::filesystem::create_directories(folder / "bin");
    SetProgramFilePathOverride(folder / "bin" / "orvik");
    QImage picture(48, 16, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    picture.setPixel(3, 4, qRgb(1, 2, 3));
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "Retro-Icons.bmp").string()), "BMP"));

    TIconBitmap sheet;
    LoadRetroIconSheet(sheet);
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

/*
 * Draws through TQtCanvasSurface into small in-memory images and reads the pixels back. Blank
 * supplies a black image, the surface draws into it, and the test then looks at single pixels or
 * at the total from CountColour. The surface works on the caller's image itself, so the image has
 * to outlive it, and what was drawn can be read as soon as the call returns.
 */
#include "platform/Errors.h"
#include "platform/qt/QtCanvasSurface.h"

#include <QImage>

#include <gtest/gtest.h>

namespace orvik::qt_canvas_surface_tests {
namespace {

constexpr TColor Red = RGBToColor(255, 0, 0);

QImage Blank(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // QImage leaves new pixels uninitialised; without the fill the counts would be random.
    QImage image(width, height, format);
    image.fill(QColor(0, 0, 0));
    return image;
}

int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

TEST(QtCanvasSurface, FillsExactRectanglesInEveryAcceptedFormat)
{
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage image = Blank(6, 5, format);
        TQtCanvasSurface surface(image);
        EXPECT_EQ(surface.Width(), 6);
        EXPECT_EQ(surface.Height(), 5);
        surface.FillRect({1, 2, 4, 4}, RGBToColor(0x12, 0x34, 0x56));
        EXPECT_EQ(image.pixel(1, 2), qRgb(0x12, 0x34, 0x56));
        EXPECT_EQ(image.pixel(3, 3), qRgb(0x12, 0x34, 0x56));
        // The far edges are left out: {1, 2, 4, 4} covers columns 1 to 3 and rows 2 to 3, so 3 x 2
        // = 6 pixels. The count also catches paint outside the box.
        EXPECT_EQ(CountColour(image, qRgb(0x12, 0x34, 0x56)), 6);
    }
    QImage indexed(4, 4, QImage::Format_Indexed8);
    EXPECT_THROW(TQtCanvasSurface surface(indexed), EArgumentException);
}

TEST(QtCanvasSurface, EnlargesPixelsByWholeFactorsWithoutSmoothing)
{
    TRgbImage source(2, 1);
    source.Pixels = {ColorToRgbPixel(Red), ColorToRgbPixel(RGBToColor(0, 0, 255))};
    QImage image = Blank(10, 6);
    TQtCanvasSurface surface(image);
    // Each source pixel becomes 4 columns by 3 rows from (1, 1): red in columns 1 to 4, blue in 5
    // to 8. The clip ends before column 8 and row 3, so blue stops at 7 and rows 1 and 2 remain.
    surface.DrawPixels(source, 1, 1, 4, 3, {0, 0, 8, 3});
    for (int x = 0; x < 10; ++x) {
        const QRgb expected = x >= 1 && x < 5 ? qRgb(255, 0, 0) : x >= 5 && x < 8 ? qRgb(0, 0, 255) : qRgb(0, 0, 0);
        EXPECT_EQ(image.pixel(x, 1), expected) << x;
        EXPECT_EQ(image.pixel(x, 2), expected) << x;
        EXPECT_EQ(image.pixel(x, 3), qRgb(0, 0, 0)) << x; // below the clip
    }
}

TEST(QtCanvasSurface, TextStaysInsideTheClipOnItsBackgroundBox)
{
    QImage image = Blank(80, 40);
    TQtCanvasSurface surface(image);
    std::int32_t width = 0, height = 0;
    surface.TextExtent("P0", width, height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    surface.TextOut(2, 2, "P0", RGBToColor(255, 255, 255), false, RGBToColor(0, 0, 255), {0, 0, 40, 40});
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 0);
    EXPECT_GT(CountColour(image, qRgb(255, 255, 255)), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 80; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(0, 0, 0));
}

TEST(QtCanvasSurface, FontsAreAskedForOverTheSurfacesOwn)
{
    QImage image = Blank(80, 40);
    QFont base;
    base.setPointSize(9);
    TQtCanvasSurface surface(image, base);
    auto widthOf = [&surface](const TCanvasFont& font) {
        surface.SetFont(font);
        std::int32_t width = 0, height = 0;
        surface.TextExtent("MMMM", width, height);
        return width;
    };
    // Measured first and again at the end, so a size left over from the requests between would
    // show.
    const int own = widthOf({});
    EXPECT_GT(widthOf({"", 30, false}), own);
    EXPECT_LT(widthOf({"", 5, false}), own);
    EXPECT_EQ(widthOf({}), own) << "an empty request goes back to the surface's font";
}

} // namespace
} // namespace orvik::qt_canvas_surface_tests

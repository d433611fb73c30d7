/*
 * Draws on a 32-bit image owned by the caller, in two ways: rectangles and scaled pictures are
 * written straight into its pixels, text goes through a QPainter. All drawing is first cut to the
 * image's bounds. SetFont chooses the font that TextOut and TextExtent share, so measured and
 * drawn text agree.
 */
#include "platform/qt/QtCanvasSurface.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/qt/QtColor.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

namespace orvik::qt_canvas_surface_cpp {
namespace {

// The view need not end in a zero, so its length is passed along.
QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace
} // namespace orvik::qt_canvas_surface_cpp

namespace orvik {

TQtCanvasSurface::TQtCanvasSurface(QImage& AImage, const QFont& AFont) : FImage(AImage), FBaseFont(AFont), FFont(AFont)
{
    const QImage::Format format = AImage.format();
    // Direct writes treat each pixel as one TRgbPixel, so other formats are refused before the
    // buffer is touched.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        throw EArgumentException(AppMessageText("Plotno wymaga obrazu 32-bitowego."));
    if (AImage.isNull()) return;
    // bits() detaches once here, so later writes never copy.
    FBits = reinterpret_cast<TRgbPixel*>(AImage.bits());
    // Counted in pixels, not bytes: 400 bytes a line with a 4-byte pixel make 100. FBits points
    // into the caller's image, which must outlive the surface and keep this buffer.
    FStride = AImage.bytesPerLine() / static_cast<qsizetype>(sizeof(TRgbPixel));
    FWidth = AImage.width();
    FHeight = AImage.height();
}

void TQtCanvasSurface::FillRect(const TDeviceRect& ARect, TColor AColor)
{
    if (FBits == nullptr) return;
    FillRgbRect(FBits, FStride, ARect.Intersected({0, 0, FWidth, FHeight}), ColorToRgbPixel(AColor));
}

void TQtCanvasSurface::DrawPixels(const TRgbImage& ASource, std::int32_t ALeft, std::int32_t ATop,
                                  std::int32_t AScaleX, std::int32_t AScaleY, const TDeviceRect& AClip)
{
    if (FBits == nullptr) return;
    BlitScaledRgb(FBits, FStride, ASource, ALeft, ATop, AScaleX, AScaleY, AClip.Intersected({0, 0, FWidth, FHeight}));
}

void TQtCanvasSurface::TextOut(std::int32_t AX, std::int32_t AY, std::string_view AText, TColor AColor,
                               bool ATransparent, TColor ABackground, const TDeviceRect& AClip)
{
    using namespace qt_canvas_surface_cpp;
    const TDeviceRect clip = AClip.Intersected({0, 0, FWidth, FHeight});
    if (FBits == nullptr || clip.IsEmpty() || AText.empty()) return;
    QPainter painter(&FImage);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // The clip's right and bottom are exclusive, so the differences are its width and height. It
    // holds for the background as well as the letters.
    painter.setClipRect(QRect(clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top));
    painter.setFont(FFont);
    const QString text = ToQString(AText);
    const QFontMetrics metrics(FFont);
    const QRect box(AX, AY, metrics.horizontalAdvance(text), metrics.height());
    if (!ATransparent) painter.fillRect(box, ToQColor(ABackground));
    painter.setPen(ToQColor(AColor));
    // AY is the top of the line but drawText wants the baseline: AY 10 with an ascent of 12 draws
    // at 22.
    painter.drawText(QPoint(AX, AY + metrics.ascent()), text);
}

void TQtCanvasSurface::TextExtent(std::string_view AText, std::int32_t& AWidth, std::int32_t& AHeight) const
{
    const QFontMetrics metrics(FFont);
    AWidth = metrics.horizontalAdvance(qt_canvas_surface_cpp::ToQString(AText));
    AHeight = metrics.height();
}

void TQtCanvasSurface::SetFont(const TCanvasFont& AFont)
{
    // Starting from the base font keeps one call's settings out of the next. An empty name or a
    // size of 0 keeps the base value, and a bold base font stays bold whatever is asked.
    QFont font = FBaseFont;
    if (!AFont.Name.empty()) font.setFamily(qt_canvas_surface_cpp::ToQString(AFont.Name));
    if (AFont.Size > 0) font.setPointSize(AFont.Size);
    font.setBold(AFont.Bold || FBaseFont.bold());
    FFont = font;
}

} // namespace orvik

/*
 * Measures and paints text blocks with Qt, giving back one coverage byte per pixel. Each call
 * builds its QFont afresh from the spec, so nothing is kept between calls. Measuring a block and
 * drawing it both go through LayoutBlock, which splits the text into lines and gives each its
 * drawn width; the same spec, text and format therefore yield the same lines in both. Drawing
 * takes its image size from the caller, and ink outside that size is lost. TextExtent stands
 * apart: it takes the text as a single run and does not split it.
 */
#include "texttool/ui/QtTextFontBackend.h"

#include "platform/qt/AppFontBackend.h"
#include "texttool/TextGlyphRun.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace orvik {

namespace qt_text_font_backend_cpp {
namespace {

// Copies the UTF-16 units, as QChar is one 16-bit unit like char16_t. The length is passed along,
// so the view needs no terminating zero.
QString ToQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

QFont MakeFont(const TTextFontSpec& spec)
{
    QFont font(QString::fromStdString(spec.Face));
    // Qt refuses a pixel size of 0 or less and would keep the default size, hence the floor of 1.
    font.setPixelSize(std::max(spec.PixelHeight, 1));
    font.setBold(spec.Styles.Contains(TTextFontStyleFlag::tfsBold));
    font.setItalic(spec.Styles.Contains(TTextFontStyleFlag::tfsItalic));
    font.setUnderline(spec.Styles.Contains(TTextFontStyleFlag::tfsUnderline));
    font.setStrikeOut(spec.Styles.Contains(TTextFontStyleFlag::tfsStrikeOut));
    // Coverage is read from one colour channel: antialiasing must be grey, never per subpixel.
    if (spec.Quality == TTextFontQuality::tfqNonAntialiased) font.setStyleStrategy(QFont::NoAntialias);
    else if (spec.Quality == TTextFontQuality::tfqAntialiased)
        font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    else font.setStyleStrategy(QFont::NoSubpixelAntialias);
    // Absolute spacing is in pixels and is added after each character, the last one included;
    // LayoutBlock takes that last one off again.
    font.setLetterSpacing(QFont::AbsoluteSpacing, spec.CharacterExtra);
    return font;
}

struct TBlockLine {
    QString Text;
    int Width = 0; // as drawn: without the letter spacing after the last character
};

// Lines end at CR, LF and CR LF; with a wrap width, words move to the next line.
std::vector<TBlockLine> LayoutBlock(const QFont& font, const QString& text, const TTextBlockFormat& format)
{
    const QFontMetrics metrics(font);
    // With a spacing of 2, a line whose advance is 36 is drawn 34 wide. The floor of 0 covers a
    // negative result, and an empty line has no last character to correct for.
    const int extra = qRound(font.letterSpacing());
    auto drawnWidth = [&](const QString& line) {
        return line.isEmpty() ? 0 : std::max(metrics.horizontalAdvance(line) - extra, 0);
    };
    std::vector<TBlockLine> lines;
    qsizetype start = 0;
    // One round per paragraph. Empty text still yields one empty line, so a block is never less
    // than one line high.
    while (true) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        const QString paragraph = text.mid(start, end - start);
        if (format.WrapWidth <= 0 || paragraph.isEmpty()) {
            lines.push_back({paragraph, drawnWidth(paragraph)});
        } else {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            // Breaks fall only between words, so a single word longer than WrapWidth stays whole
            // and its line may come out wider than the wrap width.
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(format.WrapWidth);
                // The blanks a line breaks at take no room.
                QString part = paragraph.mid(line.textStart(), line.textLength());
                while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
                // The width is measured again from the trimmed part, so alignment ignores the
                // blanks at its end. A paragraph of blanks alone becomes an empty line of width 0.
                lines.push_back({part, drawnWidth(part)});
            }
            layout.endLayout();
        }
        if (end >= text.size()) break;
        // CR LF is stepped over as one break: in "a\r\nb" end is 1 and the next start is 3. A lone
        // CR or LF moves on by 1.
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
        // Text that ends in a break has one more, empty line: "a\n" gives "a" and "". Without this
        // the loop would stop short of the line the break opens.
        if (start >= text.size()) {
            lines.push_back({});
            break;
        }
    }
    return lines;
}

} // namespace
} // namespace qt_text_font_backend_cpp

std::vector<std::string> TQtTextFontBackend::InstalledFontFaces() { return QtScreenFontNames(); }

// The width is the full advance, with the letter spacing after the last character still in it,
// unlike the line widths of LayoutBlock.
TTextSize TQtTextFontBackend::TextExtent(const TTextFontSpec& AFont, std::u16string_view AText)
{
    using namespace qt_text_font_backend_cpp;
    const QFontMetrics metrics(MakeFont(AFont));
    return {metrics.horizontalAdvance(ToQString(AText)), metrics.height()};
}

TTextSize TQtTextFontBackend::MeasureTextBlock(const TTextFontSpec& AFont, std::u16string_view AText,
                                               const TTextBlockFormat& AFormat)
{
    using namespace qt_text_font_backend_cpp;
    const QFont font = MakeFont(AFont);
    const std::vector<TBlockLine> lines = LayoutBlock(font, ToQString(AText), AFormat);
    int width = 0;
    for (const auto& line : lines) width = std::max(width, line.Width);
    // Every line takes the same font height, empty ones too; DrawTextBlock places its rows by the
    // same step.
    return {width, QFontMetrics(font).height() * static_cast<int>(lines.size())};
}

TTextCoverageImage TQtTextFontBackend::DrawTextBlock(const TTextFontSpec& AFont, std::u16string_view AText,
                                                     const TTextBlockFormat& AFormat, TTextSize ASize)
{
    using namespace qt_text_font_backend_cpp;
    TTextCoverageImage result;
    if (ASize.Width <= 0 || ASize.Height <= 0) return result;
    const QFont font = MakeFont(AFont);
    const QFontMetrics metrics(font);
    // White text on black makes all three colour channels equal to the coverage, so reading any
    // one of them is enough.
    QImage image(ASize.Width, ASize.Height, QImage::Format_RGB32);
    if (image.isNull()) return result; // too large to allocate: nothing drawn
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, AFont.Quality != TTextFontQuality::tfqNonAntialiased);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const std::vector<TBlockLine> lines = LayoutBlock(font, ToQString(AText), AFormat);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int x = AlignmentOffset(ASize.Width, lines[i].Width, AFormat.Alignment);
            const int top = static_cast<int>(i) * metrics.height();
            // A line's ink stays in its own rows, whatever lines are drawn around it.
            painter.setClipRect(QRect(0, top, ASize.Width, metrics.height()));
            // drawText takes the baseline, not the top, so the ascent is added to the line's top
            // row.
            painter.drawText(QPoint(x, top + metrics.ascent()), lines[i].Text);
        }
    }
    result.Width = ASize.Width;
    result.Height = ASize.Height;
    // Both factors are widened before multiplying, so that a large image does not overflow int.
    // Rows are stored top to bottom without padding: pixel (x, y) is at y * Width + x.
    result.Coverage.resize(static_cast<std::size_t>(ASize.Width) * static_cast<std::size_t>(ASize.Height));
    for (int y = 0; y < ASize.Height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < ASize.Width; ++x)
            result.Coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(ASize.Width) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(qBlue(line[x]));
    }
    return result;
}

} // namespace orvik

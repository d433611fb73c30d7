#include "texttool/WindowsFontRasterizer.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/FontFamilies.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"
#include "texttool/TextGlyphRun.h"

#include <algorithm>
#include <array>

namespace orvik {

namespace windows_font_rasterizer_cpp {
namespace {

constexpr std::array<std::array<int, 4>, 4> DitherMatrix{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void CheckColors(const TTextPlacementOptions& options, std::uint8_t maxColor)
{
    if (options.ForegroundColorIndex > maxColor)
        throw EArgumentOutOfRangeException(
            AppMessageTextFmt("Indeks koloru tekstu %d przekracza zakres aktywnego trybu 0..%d.",
                              {options.ForegroundColorIndex, maxColor}));
    if (!options.TransparentBackground && options.BackgroundColorIndex > maxColor)
        throw EArgumentOutOfRangeException(AppMessageTextFmt(
            "Indeks koloru tla %d przekracza zakres aktywnego trybu 0..%d.", {options.BackgroundColorIndex, maxColor}));
}

void FillBackground(TTextRaster& raster, const TTextPlacementOptions& options)
{
    if (options.TransparentBackground) return;
    std::fill(raster.FMask.begin(), raster.FMask.end(), std::uint8_t(1));
    std::fill(raster.FPixels.begin(), raster.FPixels.end(), options.BackgroundColorIndex);
}

TTextFontSpec FontFor(const std::string& face, const TTextPlacementOptions& options, TTextFontQuality quality)
{
    return {face, options.WindowsFontSize, options.WindowsFontStyles, quality, options.SpacingX};
}

// Coverage of raster column x: the bitmap pixel itself, or a box filter over the bitmap columns
// that x covers when the width was squeezed to the pixel aspect.
std::uint8_t CoverageAt(const TTextCoverageImage& image, std::int32_t row, std::int32_t x, std::int32_t rasterWidth,
                        std::int32_t ax, std::int32_t ay)
{
    const std::uint8_t* line = image.Coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.Width);
    if (rasterWidth == image.Width) return line[x];
    const std::int64_t from = std::int64_t(x) * ax;
    const std::int64_t to = std::int64_t(x + 1) * ax;
    const std::int64_t i0 = from / ay;
    if (i0 >= image.Width) return 0;
    const std::int64_t i1 = std::min<std::int64_t>((to - 1) / ay, image.Width - 1);
    std::int64_t sum = 0;
    for (std::int64_t i = i0; i <= i1; ++i) {
        const std::int64_t overlap = std::min(to, (i + 1) * ay) - std::max(from, i * ay);
        if (overlap > 0) sum += overlap * line[i];
    }
    return static_cast<std::uint8_t>(std::min<std::int64_t>(sum / ax, 255));
}

void RasterizeDirectional(ITextFontBackend& backend, std::u16string_view text, TPoint anchor,
                          const TTextPlacementOptions& options, TTextRaster& raster, TTextPixelAspect aspect,
                          std::string& resolvedFace, std::uint8_t maxColor)
{
    const std::u16string t = ExpandTextTabs(text, options.TabWidth);
    if (t.empty()) return;
    const bool vertical = IsVerticalTextDirection(options.Direction);

    TTextPlacementOptions glyphOptions = options;
    glyphOptions.Direction = TTextDirection::tdLeftToRight;
    glyphOptions.HorizontalAlignment = TTextHorizontalAlignment::thaLeft;
    glyphOptions.WrapColumns = 0;
    glyphOptions.SpacingX = 0;
    glyphOptions.SpacingY = 0;
    // Each distinct glyph is drawn once per call.
    std::vector<TDirectionalGlyphCacheItem> cache;
    auto fetch = [&](std::u16string glyph) {
        for (std::size_t i = 0; i < cache.size(); ++i)
            if (cache[i].Text == glyph) return static_cast<std::int32_t>(i);
        TDirectionalGlyphCacheItem item;
        std::string face;
        RasterizeWindowsFontText(backend, glyph, {0, 0}, glyphOptions, item.Raster, aspect, face, maxColor);
        if (resolvedFace.empty()) resolvedFace = face;
        item.Text = std::move(glyph);
        cache.push_back(std::move(item));
        return static_cast<std::int32_t>(cache.size() - 1);
    };

    std::vector<TDirectionalTextLine> lines(1);
    std::vector<TDirectionalGlyphPlacement> placements;
    const std::int32_t spacing = vertical ? options.SpacingY : options.SpacingX;
    std::size_t i = 0;
    while (i < t.size()) {
        const char16_t unit = t[i];
        if (unit == 13 || unit == 10) {
            ++i;
            if (unit == 13 && i < t.size() && t[i] == 10) ++i;
            lines.emplace_back();
            continue;
        }
        const std::size_t n = IsHighSurrogate(unit) && i + 1 < t.size() && IsLowSurrogate(t[i + 1]) ? 2 : 1;
        std::u16string glyph(t.substr(i, n));
        i += n;
        if (options.WrapColumns > 0 && lines.back().GlyphCount >= options.WrapColumns) lines.emplace_back();
        const std::int32_t index = fetch(std::move(glyph));
        const TTextRaster& g = cache[static_cast<std::size_t>(index)].Raster;
        const std::int32_t advance = vertical ? g.FHeight : g.FWidth;
        const std::int32_t cross = vertical ? g.FWidth : g.FHeight;
        TDirectionalTextLine& line = lines.back();
        placements.push_back({index, static_cast<std::int32_t>(lines.size() - 1), line.NextMajor});
        line.Extent = std::max(line.Extent, line.NextMajor + advance);
        line.CrossExtent = std::max(line.CrossExtent, cross);
        line.NextMajor += std::max(advance + spacing, 1);
        ++line.GlyphCount;
    }

    const TTextRaster& m = cache[static_cast<std::size_t>(fetch(u"M"))].Raster;
    for (auto& line : lines)
        if (line.GlyphCount == 0) {
            line.CrossExtent = vertical ? m.FWidth : m.FHeight;
            if (vertical) line.Extent = m.FHeight;
        }

    const std::int32_t crossSpacing = vertical ? options.SpacingX : options.SpacingY;
    std::int32_t across = lines[0].CrossExtent;
    std::int32_t along = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) across += std::max(lines[k].CrossExtent + crossSpacing, 1);
        along = std::max(along, lines[k].Extent);
    }
    const std::int32_t w = vertical ? across : along;
    const std::int32_t h = vertical ? along : across;
    if (w <= 0 || h <= 0) return;
    const TPoint origin = TextOriginFromAnchor(anchor, w, h, options);
    raster.Initialize({origin.X, origin.Y, origin.X + w, origin.Y + h});
    FillBackground(raster, options);

    std::vector<std::int32_t> crossPosition(lines.size());
    for (std::size_t k = 1; k < lines.size(); ++k)
        crossPosition[k] = crossPosition[k - 1] + std::max(lines[k - 1].CrossExtent + crossSpacing, 1);
    for (const auto& p : placements) {
        const TTextRaster& g = cache[static_cast<std::size_t>(p.CacheIndex)].Raster;
        const TDirectionalTextLine& line = lines[static_cast<std::size_t>(p.LineIndex)];
        const std::int32_t position = crossPosition[static_cast<std::size_t>(p.LineIndex)];
        std::int32_t x;
        std::int32_t y;
        if (vertical) {
            x = position + (line.CrossExtent - g.FWidth) / 2; // centred in the column
            const std::int32_t y0 = AlignmentOffset(h, line.Extent, options.HorizontalAlignment);
            y = options.Direction == TTextDirection::tdTopToBottom ? y0 + p.MajorOffset
                                                                    : y0 + line.Extent - p.MajorOffset - g.FHeight;
        } else {
            const std::int32_t x0 = AlignmentOffset(w, line.Extent, options.HorizontalAlignment);
            x = x0 + line.Extent - p.MajorOffset - g.FWidth;
            y = position;
        }
        for (std::int32_t gy = 0; gy < g.FHeight; ++gy)
            for (std::int32_t gx = 0; gx < g.FWidth; ++gx) {
                const std::size_t from = g.IndexOf(gx, gy);
                if (g.FMask[from] != 0 && raster.Contains(x + gx, y + gy))
                    raster.SetPixel(x + gx, y + gy, true, g.FPixels[from]);
            }
    }
}

} // namespace
} // namespace windows_font_rasterizer_cpp

std::u16string ExpandTextTabs(std::u16string_view AText, std::int32_t ATabWidth)
{
    std::u16string out;
    out.reserve(AText.size());
    std::int32_t column = 0;
    for (char16_t unit : AText) {
        if (unit == 9) {
            const std::int32_t spaces = std::max(ATabWidth - column % std::max(ATabWidth, 1), 1);
            out.append(static_cast<std::size_t>(spaces), u' ');
            column += spaces;
        } else {
            out += unit;
            if (unit == 10) column = 0;
            else if (unit != 13) ++column;
        }
    }
    return out;
}

std::string ResolveWindowsFontFace(ITextFontBackend& ABackend, std::string_view AName)
{
    using namespace windows_font_rasterizer_cpp;
    const std::vector<std::string> faces = ABackend.InstalledFontFaces();
    const std::string_view name = TrimBlanks(AName);
    auto installed = [&](std::string_view face) {
        return std::any_of(faces.begin(), faces.end(), [&](const std::string& f) { return SameAsciiText(f, face); });
    };
    if (!name.empty() && installed(name)) return std::string(name);
    // A name kept from a list that showed foundries ("C059 [urw]") is the family by its plain name.
    if (const std::string plain = PlainFontFamilyName(name); !plain.empty() && installed(plain)) return plain;
    if (installed("Arial")) return "Arial";
    if (!faces.empty()) return faces.front();
    return "System";
}

std::int32_t LongestTextLineLength(std::u16string_view AText)
{
    std::int32_t longest = 0;
    std::int32_t current = 0;
    for (char16_t unit : AText) {
        if (unit == 10 || unit == 13) {
            current = 0;
        } else {
            ++current;
            longest = std::max(longest, current);
        }
    }
    return longest;
}

bool FontCoveragePixelOn(std::uint8_t ACoverage, std::int32_t AX, std::int32_t AY,
                         const TTextPlacementOptions& AOptions)
{
    switch (AOptions.FontRasterMode) {
    case TTextFontRasterMode::tfrmThreshold:
        return ACoverage >= AOptions.FontCoverageThreshold;
    case TTextFontRasterMode::tfrmDither: {
        // Anchored to the text's top-left corner.
        const int m = windows_font_rasterizer_cpp::DitherMatrix[static_cast<std::size_t>(((AY % 4) + 4) % 4)]
                                                              [static_cast<std::size_t>(((AX % 4) + 4) % 4)];
        const int threshold = std::clamp((2 * m - 15) * AOptions.FontDitherStrength / 30 + 128, 0, 255);
        return ACoverage >= threshold;
    }
    default:
        return ACoverage > 0;
    }
}

std::int32_t AspectAdjustedWidth(std::int32_t AWidth, std::int32_t AAspectX, std::int32_t AAspectY)
{
    const std::int64_t numerator = std::int64_t(std::max(AWidth, 1)) * std::max(AAspectY, 1);
    const std::int64_t denominator = std::max(AAspectX, 1);
    return static_cast<std::int32_t>(std::max<std::int64_t>((numerator + denominator - 1) / denominator, 1));
}

void RasterizeWindowsFontText(ITextFontBackend& ABackend, std::u16string_view AText, TPoint AAnchor,
                              const TTextPlacementOptions& AOptions, TTextRaster& ARaster, TTextPixelAspect AAspect,
                              std::string& AResolvedFace, std::uint8_t AMaxColorIndex)
{
    using namespace windows_font_rasterizer_cpp;
    AResolvedFace.clear();
    ARaster.Clear();
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    CheckColors(options, AMaxColorIndex);
    const std::int32_t ax = std::max(AAspect.AspectX, 1);
    const std::int32_t ay = std::max(AAspect.AspectY, 1);
    if (options.Direction != TTextDirection::tdLeftToRight) {
        RasterizeDirectional(ABackend, AText, AAnchor, options, ARaster, {ax, ay}, AResolvedFace, AMaxColorIndex);
        return;
    }

    const std::u16string t = ExpandTextTabs(AText, options.TabWidth);
    if (t.empty()) return;
    AResolvedFace = ResolveWindowsFontFace(ABackend, options.WindowsFontName);
    const TTextFontSpec font =
        FontFor(AResolvedFace, options,
                options.FontRasterMode == TTextFontRasterMode::tfrmMonochrome ? TTextFontQuality::tfqNonAntialiased
                                                                              : TTextFontQuality::tfqAntialiased);
    // The widths that the formulas below widen by SpacingX themselves are taken without the
    // character extra, so that it is counted once per gap.
    TTextFontSpec plainFont = font;
    plainFont.CharacterExtra = 0;
    const std::int32_t lh = std::max(ABackend.TextExtent(font, u"M").Height, 1);

    TTextBlockFormat format;
    format.Alignment = options.HorizontalAlignment;
    if (options.WrapColumns >= 1)
        format.WrapWidth = std::max(std::max(ABackend.TextExtent(plainFont, u"M").Width, 1) + options.SpacingX, 1) *
                           options.WrapColumns;
    TTextSize size;
    if (format.WrapWidth == 0 && options.SpacingX != 0) {
        size = ABackend.MeasureTextBlock(plainFont, t, format);
        size.Width = std::max(std::max(LongestTextLineLength(t) - 1, 0) * options.SpacingX + size.Width, 1);
    } else {
        size = ABackend.MeasureTextBlock(font, t, format);
    }
    if (size.Width <= 0 || size.Height <= 0) return;
    const TTextCoverageImage image = ABackend.DrawTextBlock(font, t, format, size);
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Coverage.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height))
        return;

    const std::int32_t lp = std::max(lh + options.SpacingY, 1);
    const std::int32_t lineCount = (image.Height + lh - 1) / lh;
    const std::int32_t height = image.Height + std::max(lineCount - 1, 0) * (lp - lh);
    const std::int32_t width = options.PreserveFontAspect ? AspectAdjustedWidth(image.Width, ax, ay) : image.Width;
    if (height <= 0) return;
    const std::int32_t left = AlignedStart(AAnchor.X, width, options.HorizontalAlignment);
    ARaster.Initialize({left, AAnchor.Y, left + width, AAnchor.Y + height});
    FillBackground(ARaster, options);
    for (std::int32_t i = 0; i < image.Height; ++i) {
        const std::int32_t row = (i / lh) * lp + i % lh;
        if (row >= height) continue; // a partial last line with overlapping lines
        for (std::int32_t x = 0; x < width; ++x)
            if (FontCoveragePixelOn(CoverageAt(image, i, x, width, ax, ay), x, row, options))
                ARaster.SetPixel(x, row, true, options.ForegroundColorIndex);
    }
}

void BuildWindowsFontEditingLayout(ITextFontBackend& ABackend, std::u16string_view AText, TPoint AAnchor,
                                   const TTextPlacementOptions& AOptions, TTextEditingLayout& ALayout,
                                   TTextPixelAspect AAspect)
{
    using namespace windows_font_rasterizer_cpp;
    ALayout.Clear();
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    if (options.Direction != TTextDirection::tdLeftToRight || options.WrapColumns != 0 ||
        options.PathMode != TTextPathMode::tpthNone || options.ScaleXPermille != 1000 ||
        options.ScaleYPermille != 1000 || options.Rotation != TTextRotation::trNone || options.FlipHorizontal ||
        options.FlipVertical)
        return;
    const TTextFontSpec font =
        FontFor(ResolveWindowsFontFace(ABackend, options.WindowsFontName), options, TTextFontQuality::tfqDefault);
    const std::int32_t lh = std::max(ABackend.TextExtent(font, u"M").Height, 1);
    const std::int32_t lp = std::max(lh + options.SpacingY, 1);
    // Widths as drawn: tabs expanded, squeezed to the pixel aspect when asked.
    auto measure = [&](std::u16string_view text) {
        const std::int32_t w = ABackend.TextExtent(font, ExpandTextTabs(text, options.TabWidth)).Width;
        return options.PreserveFontAspect && w > 0 ? AspectAdjustedWidth(w, AAspect.AspectX, AAspect.AspectY) : w;
    };

    std::vector<TWindowsEditingLine> lines;
    const auto length = static_cast<std::int32_t>(AText.size());
    std::int32_t start = 0;
    while (true) {
        std::int32_t end = start;
        while (end < length && AText[static_cast<std::size_t>(end)] != 13 && AText[static_cast<std::size_t>(end)] != 10)
            ++end;
        TWindowsEditingLine line;
        line.StartOffset = start;
        line.EndOffset = end;
        if (end < length)
            line.BreakLength = AText[static_cast<std::size_t>(end)] == 13 && end + 1 < length &&
                                       AText[static_cast<std::size_t>(end + 1)] == 10
                                   ? 2
                                   : 1;
        // The line as the raster holds it: without the extra after its last character, so that
        // aligned carets stand over aligned text.
        const std::u16string_view text =
            AText.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        const std::int32_t advance = ABackend.TextExtent(font, ExpandTextTabs(text, options.TabWidth)).Width;
        const std::int32_t raw = text.empty() ? 0 : std::max(advance - options.SpacingX, 0);
        line.Width = options.PreserveFontAspect ? AspectAdjustedWidth(raw, AAspect.AspectX, AAspect.AspectY) : raw;
        lines.push_back(line);
        if (line.BreakLength == 0) break;
        start = end + line.BreakLength;
    }
    std::int32_t widest = 0;
    for (const auto& line : lines) widest = std::max(widest, line.Width);
    const std::int32_t left = AlignedStart(AAnchor.X, widest, options.HorizontalAlignment);

    ALayout.Initialize(length, false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TWindowsEditingLine& line = lines[i];
        const std::int32_t y = AAnchor.Y + static_cast<std::int32_t>(i) * lp;
        const std::int32_t lineLeft = left + AlignmentOffset(widest, line.Width, options.HorizontalAlignment);
        for (std::int32_t j = line.StartOffset; j <= line.EndOffset; ++j) {
            const std::int32_t x =
                lineLeft + measure(AText.substr(static_cast<std::size_t>(line.StartOffset),
                                                static_cast<std::size_t>(j - line.StartOffset)));
            ALayout.SetCaretBounds(j, {x, y, x + 1, y + lh});
        }
        // Offsets inside the line break stand at the line's end; the next line's first caret
        // replaces the last of them.
        for (std::int32_t j = line.EndOffset + 1; j <= line.EndOffset + line.BreakLength; ++j)
            ALayout.SetCaretBounds(j, {lineLeft + line.Width, y, lineLeft + line.Width + 1, y + lh});
    }
}

} // namespace orvik

/*
 * Draws text with an installed font into an indexed-colour raster and computes where the carets
 * stand in it. Left-to-right text is measured paragraph by paragraph, drawn by the backend as one
 * coverage image and turned into on or off pixels. Other directions draw each glyph alone through
 * that same path and then place it along its line. Both share a cache that has to be given its
 * key, then the text, then, for drawing, the tab width, since each step relies on the one before.
 * After an edit, only what the edit affects is measured again.
 */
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
#include <optional>
#include <unordered_map>

namespace orvik {

namespace windows_font_rasterizer_cpp {
namespace {

// An ordered dither pattern: each rank from 0 to 15 stands once in the 4 by 4 square, so
// thresholds are spread evenly over neighbouring pixels.
constexpr std::array<std::array<int, 4>, 4> DitherMatrix{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void CheckColors(const TTextPlacementOptions& options, std::uint8_t maxColor)
{
    if (options.ForegroundColorIndex > maxColor)
        throw EArgumentOutOfRangeException(
            AppMessageTextFmt("Indeks koloru tekstu %d przekracza zakres aktywnego trybu 0..%d.",
                              {options.ForegroundColorIndex, maxColor}));
    // The background index is tested just when it will be painted, so a transparent text may carry
    // one that the mode lacks.
    if (!options.TransparentBackground && options.BackgroundColorIndex > maxColor)
        throw EArgumentOutOfRangeException(AppMessageTextFmt(
            "Indeks koloru tla %d przekracza zakres aktywnego trybu 0..%d.", {options.BackgroundColorIndex, maxColor}));
}

void FillBackground(TTextRaster& raster, const TTextPlacementOptions& options)
{
    if (options.TransparentBackground) return;
    // An opaque background marks the whole raster as written, so the gaps between letters cover
    // the picture too. This has to come before the ink, which it would otherwise erase.
    std::fill(raster.FMask.begin(), raster.FMask.end(), std::uint8_t(1));
    std::fill(raster.FPixels.begin(), raster.FPixels.end(), options.BackgroundColorIndex);
}

TTextFontSpec FontFor(const std::string& face, const TTextPlacementOptions& options, TTextFontQuality quality)
{
    // SpacingX travels as the character extra, so the backend itself spreads the characters when
    // it measures and draws.
    return {face, options.WindowsFontSize, options.WindowsFontStyles, quality, options.SpacingX};
}

// Coverage of raster column x: the bitmap pixel itself, or a box filter over the bitmap columns
// that x covers when the width was squeezed to the pixel aspect.
std::uint8_t CoverageAt(const TTextCoverageImage& image, std::int32_t row, std::int32_t x, std::int32_t rasterWidth,
                        std::int32_t ax, std::int32_t ay)
{
    const std::uint8_t* line = image.Coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.Width);
    // Equal widths mean that no aspect change took place, and the byte is taken without any
    // averaging.
    if (rasterWidth == image.Width) return line[x];
    // Both grids are put on one integer scale: bitmap column i spans i * ay to (i + 1) * ay, and
    // raster column x spans x * ax to (x + 1) * ax. With ax 2 and ay 1, x 1 covers bitmap columns
    // 2 and 3, so coverages 100 and 200 give 150.
    const std::int64_t from = std::int64_t(x) * ax;
    const std::int64_t to = std::int64_t(x + 1) * ax;
    const std::int64_t i0 = from / ay;
    // The raster width is rounded up, so its right edge can reach past the bitmap; what lies there
    // counts as empty.
    if (i0 >= image.Width) return 0;
    const std::int64_t i1 = std::min<std::int64_t>((to - 1) / ay, image.Width - 1);
    std::int64_t sum = 0;
    for (std::int64_t i = i0; i <= i1; ++i) {
        const std::int64_t overlap = std::min(to, (i + 1) * ay) - std::max(from, i * ay);
        if (overlap > 0) sum += overlap * line[i];
    }
    // Dividing by the full span, not by the part found in the bitmap, lets the last column fade
    // when the bitmap ends inside it.
    return static_cast<std::uint8_t>(std::min<std::int64_t>(sum / ax, 255));
}

} // namespace

// One paragraph of the text (its line break included), with what was measured of it.
struct TWindowsParagraph {
    // In UTF-16 units, break included, so adding up the lengths gives the start of each following
    // paragraph.
    std::int32_t Length = 0;
    std::int32_t BreakLength = 0;
    // The tab column its expansion starts from (a lone CR before it carries the column on), -1
    // until expanded, and the column after its text.
    std::int32_t StartColumn = -1;
    std::int32_t EndColumn = 0;
    // Tabs are already blanks here, so its length can differ from Length minus BreakLength and its
    // offsets are not text offsets.
    std::u16string Expanded; // without the break
    // Left-to-right text: the block the paragraph's lines cover.
    bool Measured = false;
    TTextSize Block;
    // Other directions: the paragraph's lines and glyphs (lines counted from its first).
    bool Placed = false;
    std::vector<TDirectionalTextLine> Lines;
    std::vector<TDirectionalGlyphPlacement> Placements;
    // Carets: the drawn width of the line and every caret's X from its left edge, with the
    // smallest and the largest; and those of the paragraph it replaced, which hold for the
    // KnownPrefix units before the edit.
    std::shared_ptr<const std::vector<std::int32_t>> CaretX;
    std::int32_t LineWidth = 0;
    std::int32_t MinCaretX = 0;
    std::int32_t MaxCaretX = 0;
    std::shared_ptr<const std::vector<std::int32_t>> KnownCaretX;
    std::int32_t KnownPrefix = 0;
};

} // namespace windows_font_rasterizer_cpp

// What is kept between calls. Starts runs parallel to Paragraphs, and GlyphFaces to Glyphs, with
// GlyphIndex giving the shared index of a glyph's text. Use must come first, because it may empty
// everything; Follow then brings in the text, and Expand needs the paragraphs that Follow cut.
struct TWindowsFontTextCache::TImpl {
    // Whatever a kept measure depends on besides the text.
    struct TKey {
        // The whole option set is compared, so changing any option, even one that would leave some
        // measures valid, starts the cache afresh.
        TTextPlacementOptions Options;
        std::string Face;
        std::int32_t AspectX = 1;
        std::int32_t AspectY = 1;
        std::uint8_t MaxColor = 0;
        bool operator==(const TKey&) const = default;
    };

    std::optional<TKey> Key;
    std::u16string Text;
    std::vector<std::int32_t> Starts;
    std::vector<windows_font_rasterizer_cpp::TWindowsParagraph> Paragraphs;
    // Single glyphs of the other directions, drawn once.
    std::vector<TDirectionalGlyphCacheItem> Glyphs;
    std::vector<std::string> GlyphFaces;
    std::unordered_map<std::u16string, std::int32_t> GlyphIndex;

    // Empties everything kept unless AKey is the key it was kept for.
    void Use(const TKey& AKey)
    {
        if (Key && *Key == AKey) return;
        *this = TImpl();
        // The assignment above cleared the key as well, so it has to be set after it.
        Key = AKey;
    }

    // Brings the paragraphs to AText: those an edit touched are cut again and lose their measures.
    void Follow(std::u16string_view AText)
    {
        // An unchanged text keeps all its measures. The test for paragraphs lets a new cache
        // through, whose stored text is still empty.
        if (Key && !Paragraphs.empty() && AText == Text) return;
        std::int32_t first = 0;
        // For an empty cache last is -1 and the range is the whole text, so the erase below
        // removes nothing and every paragraph is cut new.
        std::int32_t last = static_cast<std::int32_t>(Paragraphs.size()) - 1;
        std::int32_t from = 0;
        std::int32_t to = static_cast<std::int32_t>(AText.size());
        TTextEdit edit;
        if (!Paragraphs.empty()) {
            edit = FindTextEdit(Text, AText);
            TouchedTextParagraphs(Starts, static_cast<std::int32_t>(Text.size()), edit, first, last, from, to);
        }
        std::vector<windows_font_rasterizer_cpp::TWindowsParagraph> paragraphs;
        for (const auto& [start, end] : SplitTextParagraphs(AText, from, to)) {
            windows_font_rasterizer_cpp::TWindowsParagraph p;
            p.Length = end - start;
            const std::u16string_view units = AText.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(p.Length));
            // CR LF is tested before the single characters, since it also ends with LF and would
            // otherwise count as a break of one.
            p.BreakLength = units.ends_with(u"\r\n") ? 2 : (units.ends_with(u"\r") || units.ends_with(u"\n") ? 1 : 0);
            paragraphs.push_back(std::move(p));
        }
        // The first paragraph starts where the one it replaces did: its units before the edit,
        // and the carets among them, are the same.
        if (!Paragraphs.empty() && !paragraphs.empty()) {
            // This refers into Paragraphs, so the carets have to be taken over before the erase.
            const auto& old = Paragraphs[static_cast<std::size_t>(first)];
            paragraphs.front().KnownCaretX = old.CaretX;
            // An edit at offset 14 in a paragraph that starts at 10 leaves 4 units as they were.
            // The limit keeps the count inside the old paragraph's text, without its break.
            paragraphs.front().KnownPrefix = std::min(edit.Offset - from, old.Length - old.BreakLength);
        }
        const auto at = Paragraphs.begin() + first;
        Paragraphs.erase(at, Paragraphs.begin() + (last + 1));
        Paragraphs.insert(Paragraphs.begin() + first, std::make_move_iterator(paragraphs.begin()),
                          std::make_move_iterator(paragraphs.end()));
        Starts.resize(Paragraphs.size());
        // Paragraphs before the edit keep their starts; those after it keep their measures but
        // shift by the change in length, so the sum is taken again from the first new one.
        for (std::size_t p = static_cast<std::size_t>(first); p < Paragraphs.size(); ++p)
            Starts[p] = p == 0 ? 0 : Starts[p - 1] + Paragraphs[p - 1].Length;
        // The old text was needed above to find the edit, so it is replaced last.
        Text = AText;
    }

    // The text without its break, as a view into Text that the next Follow makes invalid.
    std::u16string_view ParagraphText(std::size_t AIndex) const
    {
        const auto& p = Paragraphs[AIndex];
        return std::u16string_view(Text).substr(static_cast<std::size_t>(Starts[AIndex]),
                                                static_cast<std::size_t>(p.Length - p.BreakLength));
    }

    // Tabs expanded as over the whole text: the column goes back to 0 after an LF only.
    void Expand(std::int32_t ATabWidth)
    {
        std::int32_t column = 0;
        for (std::size_t i = 0; i < Paragraphs.size(); ++i) {
            auto& p = Paragraphs[i];
            // New paragraphs hold -1 and so are always expanded. A kept one is expanded again only
            // if an edit above moved its starting column, which a lone CR lets happen.
            if (p.StartColumn != column) {
                p.StartColumn = column;
                p.Expanded.clear();
                std::int32_t c = column;
                for (char16_t unit : ParagraphText(i)) {
                    if (unit == 9) {
                        // Blanks up to the next stop: with width 8, column 3 gives 5 and column 8
                        // gives 8. The limits give one blank per tab for a width of 0 and avoid a
                        // division by zero.
                        const std::int32_t spaces = std::max(ATabWidth - c % std::max(ATabWidth, 1), 1);
                        p.Expanded.append(static_cast<std::size_t>(spaces), u' ');
                        c += spaces;
                    } else {
                        p.Expanded += unit;
                        ++c;
                    }
                }
                p.EndColumn = c;
                // Block and placements depend on the expanded text and are dropped. The carets
                // stay, because they expand tabs from their own line's start, whatever column the
                // paragraph begins at.
                p.Measured = false;
                p.Placed = false;
            }
            // After "abc" and a lone CR the next paragraph starts at column 3, so its leading tab
            // gives 5 blanks with width 8.
            const bool lineFeed = p.BreakLength == 2 || (p.BreakLength == 1 && Text[static_cast<std::size_t>(Starts[i] + p.Length - 1)] == 10);
            column = lineFeed ? 0 : p.EndColumn;
        }
    }
};

TWindowsFontTextCache::TWindowsFontTextCache() : FImpl(std::make_unique<TImpl>()) {}
// Defined here because TImpl has to be complete where the unique_ptr deletes it.
TWindowsFontTextCache::~TWindowsFontTextCache() = default;

namespace windows_font_rasterizer_cpp {
namespace {

// Lays out text that runs right to left, down or up, from glyphs drawn one by one. "Major" is the
// way a line runs, "cross" the way lines follow each other. Needs a cache that has been through
// Use, Follow and Expand with a text that is not empty. Returns the whole block, while the raster
// may hold just the clipped part of it.
TRect RasterizeDirectional(ITextFontBackend& backend, TWindowsFontTextCache::TImpl& cache,
                           const TTextPlacementOptions& options, TPoint anchor, TTextRaster& raster,
                           TTextPixelAspect aspect, std::string& resolvedFace, std::uint8_t maxColor,
                           const TTextRasterClip& clip)
{
    const bool vertical = IsVerticalTextDirection(options.Direction);
    TTextPlacementOptions glyphOptions = options;
    // Drawing a glyph left to right sends it down the ordinary path, which ends the recursion.
    // Spacing is cleared because it is added between the glyphs here.
    glyphOptions.Direction = TTextDirection::tdLeftToRight;
    glyphOptions.HorizontalAlignment = TTextHorizontalAlignment::thaLeft;
    glyphOptions.WrapColumns = 0;
    glyphOptions.SpacingX = 0;
    glyphOptions.SpacingY = 0;
    // Each distinct glyph is drawn once while the cache lasts.
    auto fetch = [&](std::u16string glyph) {
        // An index is returned, not a reference, because adding a later glyph may move the
        // vector's items.
        if (const auto found = cache.GlyphIndex.find(glyph); found != cache.GlyphIndex.end()) return found->second;
        TDirectionalGlyphCacheItem item;
        std::string face;
        RasterizeWindowsFontText(backend, glyph, {0, 0}, glyphOptions, item.Raster, aspect, face, maxColor);
        item.Text = glyph;
        cache.Glyphs.push_back(std::move(item));
        cache.GlyphFaces.push_back(std::move(face));
        const auto index = static_cast<std::int32_t>(cache.Glyphs.size() - 1);
        cache.GlyphIndex.emplace(std::move(glyph), index);
        return index;
    };

    const std::int32_t spacing = vertical ? options.SpacingY : options.SpacingX;
    std::int32_t firstGlyph = -1;
    for (auto& p : cache.Paragraphs) {
        // A paragraph that kept its placements skips the glyph work; their cache indexes hold as
        // long as the cache is not emptied.
        if (!p.Placed) {
            // One line exists even without glyphs, so an empty paragraph still takes up room.
            p.Lines.assign(1, {});
            p.Placements.clear();
            const std::u16string& t = p.Expanded;
            std::size_t i = 0;
            while (i < t.size()) {
                const char16_t unit = t[i];
                // A proper surrogate pair is one glyph; a surrogate without its partner is drawn
                // as a single unit.
                const std::size_t n = IsHighSurrogate(unit) && i + 1 < t.size() && IsLowSurrogate(t[i + 1]) ? 2 : 1;
                std::u16string glyph(t.substr(i, n));
                i += n;
                // Wrapping counts glyphs, not widths: 7 glyphs with 3 columns make lines of 3, 3
                // and 1.
                if (options.WrapColumns > 0 && p.Lines.back().GlyphCount >= options.WrapColumns) p.Lines.emplace_back();
                const std::int32_t index = fetch(std::move(glyph));
                const TTextRaster& g = cache.Glyphs[static_cast<std::size_t>(index)].Raster;
                const std::int32_t advance = vertical ? g.FHeight : g.FWidth;
                const std::int32_t cross = vertical ? g.FWidth : g.FHeight;
                TDirectionalTextLine& line = p.Lines.back();
                p.Placements.push_back({index, static_cast<std::int32_t>(p.Lines.size() - 1), line.NextMajor});
                // Extent leaves out the spacing after the last glyph, while NextMajor holds it for
                // the next one. Two glyphs of 8 with spacing 2 stand at 0 and 10, with Extent 18
                // and NextMajor 20.
                line.Extent = std::max(line.Extent, line.NextMajor + advance);
                line.CrossExtent = std::max(line.CrossExtent, cross);
                // At least one pixel forward, so strong negative spacing cannot stop the line or
                // turn it back.
                line.NextMajor += std::max(advance + spacing, 1);
                ++line.GlyphCount;
            }
            p.Placed = true;
        }
        if (firstGlyph < 0 && !p.Placements.empty()) firstGlyph = p.Placements.front().CacheIndex;
    }
    // Fetched even when no line is empty, and before the reference below is taken, since it may
    // add to the glyphs.
    const std::int32_t mIndex = fetch(u"M");
    // The face the first glyph was drawn with, as a fresh cache would report it.
    resolvedFace = cache.GlyphFaces[static_cast<std::size_t>(firstGlyph >= 0 ? firstGlyph : mIndex)];
    const TTextRaster& m = cache.Glyphs[static_cast<std::size_t>(mIndex)].Raster;
    // Every line of the text, with a line without glyphs as thick (and, down the page, as long) as "M".
    std::vector<TDirectionalTextLine> lines;
    for (const auto& p : cache.Paragraphs)
        for (TDirectionalTextLine line : p.Lines) {
            // The change is made to a copy, so the kept lines stay as they were placed.
            if (line.GlyphCount == 0) {
                line.CrossExtent = vertical ? m.FWidth : m.FHeight;
                if (vertical) line.Extent = m.FHeight;
            }
            lines.push_back(line);
        }

    const std::int32_t crossSpacing = vertical ? options.SpacingX : options.SpacingY;
    // Lines of thickness 10, 10 and 12 with spacing 2 start at 0, 12 and 24, and the block is 10 +
    // 12 + 14 = 36 across, which is where the last one ends.
    std::int32_t across = lines[0].CrossExtent;
    std::int32_t along = 0;
    std::vector<std::int32_t> crossPosition(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) {
            across += std::max(lines[k].CrossExtent + crossSpacing, 1);
            crossPosition[k] = crossPosition[k - 1] + std::max(lines[k - 1].CrossExtent + crossSpacing, 1);
        }
        along = std::max(along, lines[k].Extent);
    }
    const std::int32_t w = vertical ? across : along;
    const std::int32_t h = vertical ? along : across;
    if (w <= 0 || h <= 0) return {};
    const TPoint origin = TextOriginFromAnchor(anchor, w, h, options);
    const TRect full{origin.X, origin.Y, origin.X + w, origin.Y + h};
    // The raster takes just the part inside the clip, but alignment went by the full size, so
    // clipping does not move the text.
    raster.Initialize(clip ? IntersectTextRect(full, *clip) : full);
    FillBackground(raster, options);
    // Added to a block coordinate this gives a raster coordinate, so it is zero or negative when
    // the clip cuts the left or top.
    const std::int32_t dx = full.Left - raster.FBounds.Left;
    const std::int32_t dy = full.Top - raster.FBounds.Top;
    // A line reaches across from its position to its thickness.
    const std::int32_t shown = vertical ? -dx : -dy;
    const std::int32_t shownEnd = shown + (vertical ? raster.FWidth : raster.FHeight);

    std::size_t lineBase = 0;
    for (const auto& p : cache.Paragraphs) {
        for (const TDirectionalGlyphPlacement& placement : p.Placements) {
            const std::size_t k = lineBase + static_cast<std::size_t>(placement.LineIndex);
            const TDirectionalTextLine& line = lines[k];
            const std::int32_t position = crossPosition[k];
            if (position >= shownEnd || position + line.CrossExtent <= shown) continue;
            const TTextRaster& g = cache.Glyphs[static_cast<std::size_t>(placement.CacheIndex)].Raster;
            std::int32_t x;
            std::int32_t y;
            if (vertical) {
                x = position + (line.CrossExtent - g.FWidth) / 2; // centred in the column
                const std::int32_t y0 = AlignmentOffset(h, line.Extent, options.HorizontalAlignment);
                // Going up, the first glyph stands at the bottom: in a line of 30, a glyph 8 high
                // at offset 0 starts 22 below y0. The horizontal alignment serves here along the
                // column.
                y = options.Direction == TTextDirection::tdTopToBottom ? y0 + placement.MajorOffset
                                                                        : y0 + line.Extent - placement.MajorOffset - g.FHeight;
            } else {
                const std::int32_t x0 = AlignmentOffset(w, line.Extent, options.HorizontalAlignment);
                // Offsets count from the right edge: with Extent 18, glyphs of 8 at offsets 0 and
                // 10 are drawn at 10 and 0.
                x = x0 + line.Extent - placement.MajorOffset - g.FWidth;
                y = position;
            }
            for (std::int32_t gy = 0; gy < g.FHeight; ++gy)
                for (std::int32_t gx = 0; gx < g.FWidth; ++gx) {
                    const std::size_t from = g.IndexOf(gx, gy);
                    // Pixels off in the glyph are left out, so a transparent glyph box does not
                    // wipe what it overlaps.
                    if (g.FMask[from] != 0 && raster.Contains(x + gx + dx, y + gy + dy))
                        raster.SetPixel(x + gx + dx, y + gy + dy, true, g.FPixels[from]);
                }
        }
        // Line indexes in the placements count from their own paragraph; this turns them into
        // indexes of the whole text's lines.
        lineBase += p.Lines.size();
    }
    return full;
}

} // namespace
} // namespace windows_font_rasterizer_cpp

// Columns are counted in UTF-16 units, so a surrogate pair moves the column by two. LF sets the
// column back to 0, and CR leaves it as it is. With width 4, "ab" and a tab give 2 blanks.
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

// Tries the trimmed name, its plain family name, Arial and then the first installed face, with
// "System" when the list is empty. Case is ignored for ASCII letters, and a match gives back the
// name as asked for, not as the list spells it.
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

// Decides whether a pixel gets ink. AX and AY count from the text block, not the raster, so that
// clipping does not shift the dither pattern.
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
        // The threshold spreads around 128 with the strength: at 100 it runs from 78 for rank 0 to
        // 178 for rank 15, and at 0 it is 128 everywhere.
        const int threshold = std::clamp((2 * m - 15) * AOptions.FontDitherStrength / 30 + 128, 0, 255);
        return ACoverage >= threshold;
    }
    default:
        // The remaining modes light a pixel for any ink at all.
        return ACoverage > 0;
    }
}

// Width times AspectY over AspectX, rounded up: 9 at an aspect of 2 to 1 gives 5. The result is at
// least 1 even for a width of 0, so a caller that wants to keep 0 has to test for it first.
std::int32_t AspectAdjustedWidth(std::int32_t AWidth, std::int32_t AAspectX, std::int32_t AAspectY)
{
    const std::int64_t numerator = std::int64_t(std::max(AWidth, 1)) * std::max(AAspectY, 1);
    const std::int64_t denominator = std::max(AAspectX, 1);
    return static_cast<std::int32_t>(std::max<std::int64_t>((numerator + denominator - 1) / denominator, 1));
}

// Returns the rectangle of the whole text block, even if the clip leaves less of it, or nothing,
// in the raster. An empty rectangle means that there was nothing to lay out.
TRect RasterizeWindowsFontText(ITextFontBackend& ABackend, std::u16string_view AText, TPoint AAnchor,
                               const TTextPlacementOptions& AOptions, TTextRaster& ARaster, TTextPixelAspect AAspect,
                               std::string& AResolvedFace, std::uint8_t AMaxColorIndex, const TTextRasterClip& AClip,
                               TWindowsFontTextCache* ACache)
{
    using namespace windows_font_rasterizer_cpp;
    // Cleared before anything can throw or return early, so no result of an earlier call remains.
    AResolvedFace.clear();
    ARaster.Clear();
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    // Comes before the test for empty text, so wrong colours are reported even when nothing would
    // be drawn.
    CheckColors(options, AMaxColorIndex);
    const std::int32_t ax = std::max(AAspect.AspectX, 1);
    const std::int32_t ay = std::max(AAspect.AspectY, 1);
    // A tab expands to at least one blank: only an empty text expands to nothing.
    if (AText.empty()) return {};
    const std::string face = ResolveWindowsFontFace(ABackend, options.WindowsFontName);
    TWindowsFontTextCache fresh;
    // Without a cache from the caller a local one serves this call, and the code below is the same
    // for both.
    TWindowsFontTextCache::TImpl& cache = (ACache != nullptr ? *ACache : fresh).Impl();
    cache.Use({options, face, ax, ay, AMaxColorIndex});
    cache.Follow(AText);
    cache.Expand(options.TabWidth);
    if (options.Direction != TTextDirection::tdLeftToRight)
        return RasterizeDirectional(ABackend, cache, options, AAnchor, ARaster, {ax, ay}, AResolvedFace, AMaxColorIndex,
                                    AClip);

    AResolvedFace = face;
    const TTextFontSpec font =
        FontFor(AResolvedFace, options,
                options.FontRasterMode == TTextFontRasterMode::tfrmMonochrome ? TTextFontQuality::tfqNonAntialiased
                                                                              : TTextFontQuality::tfqAntialiased);
    // The widths that the formulas below widen by SpacingX themselves are taken without the
    // character extra, so that it is counted once per gap.
    TTextFontSpec plainFont = font;
    plainFont.CharacterExtra = 0;
    // The height of one bitmap line, used as a divisor below, hence at least 1.
    const std::int32_t lh = std::max(ABackend.TextExtent(font, u"M").Height, 1);

    TTextBlockFormat format;
    format.Alignment = options.HorizontalAlignment;
    // With "M" 8 wide, SpacingX 2 and 20 columns the lines wrap at 200 pixels.
    if (options.WrapColumns >= 1)
        format.WrapWidth = std::max(std::max(ABackend.TextExtent(plainFont, u"M").Width, 1) + options.SpacingX, 1) *
                           options.WrapColumns;
    // The block is measured paragraph by paragraph: the backend lays each out alone.
    const bool spaced = format.WrapWidth == 0 && options.SpacingX != 0;
    TTextSize size;
    std::int32_t longest = 0;
    // tops[i] is the bitmap row where paragraph i begins, and the extra last item is the height of
    // the whole text.
    std::vector<std::int32_t> tops(cache.Paragraphs.size() + 1, 0);
    for (std::size_t i = 0; i < cache.Paragraphs.size(); ++i) {
        TWindowsParagraph& p = cache.Paragraphs[i];
        if (!p.Measured) {
            p.Block = ABackend.MeasureTextBlock(spaced ? plainFont : font, p.Expanded, format);
            p.Measured = true;
        }
        size.Width = std::max(size.Width, p.Block.Width);
        longest = std::max(longest, static_cast<std::int32_t>(p.Expanded.size()));
        tops[i + 1] = tops[i] + p.Block.Height;
    }
    size.Height = tops.back();
    // One gap fewer than the units of the longest paragraph: 5 units with spacing 2 add 8. The
    // longest paragraph need not be the widest one, so the width may be more than the text needs.
    if (spaced) size.Width = std::max(std::max(longest - 1, 0) * options.SpacingX + size.Width, 1);
    if (size.Width <= 0 || size.Height <= 0) return {};

    // The distance between line tops in the raster. SpacingY is not known to the backend, whose
    // bitmap lines follow each other every lh rows.
    const std::int32_t lp = std::max(lh + options.SpacingY, 1);
    const std::int32_t lineCount = (size.Height + lh - 1) / lh;
    // Spacing is counted between lines and not after the last: 48 rows of 16 with SpacingY 4 make
    // 3 lines and a height of 56.
    const std::int32_t height = size.Height + std::max(lineCount - 1, 0) * (lp - lh);
    const std::int32_t width = options.PreserveFontAspect ? AspectAdjustedWidth(size.Width, ax, ay) : size.Width;
    if (height <= 0) return {};
    const std::int32_t left = AlignedStart(AAnchor.X, width, options.HorizontalAlignment);
    const TRect full{left, AAnchor.Y, left + width, AAnchor.Y + height};
    ARaster.Initialize(AClip ? IntersectTextRect(full, *AClip) : full);
    if (ARaster.IsEmpty()) return full;
    FillBackground(ARaster, options);
    // From raster to block coordinates, the opposite sense of dx and dy in RasterizeDirectional.
    const std::int32_t dx = ARaster.FBounds.Left - full.Left;
    const std::int32_t dy = ARaster.FBounds.Top - full.Top;

    // The bitmap lines whose rows reach the raster, and the paragraphs that hold them: only those
    // are drawn. Each line's ink stays in its own rows, so they draw as they would in the whole.
    const auto linesFrom = static_cast<std::int32_t>(std::max<std::int64_t>((std::int64_t(dy) - lh + lp) / lp, 0));
    const std::int32_t linesTo = (dy + ARaster.FHeight - 1) / lp + 1;
    const std::int64_t rowsFrom = std::int64_t(linesFrom) * lh;
    const std::int64_t rowsTo = std::min<std::int64_t>(std::int64_t(linesTo) * lh, size.Height);
    // A clip that falls wholly into the gap between two spaced lines has no ink to draw, and the
    // raster keeps its background.
    if (rowsFrom >= rowsTo) return full;
    // The last paragraph that begins at or before rowsFrom, and one past the last that begins
    // before rowsTo. With tops 0, 16 and 48, rows 16 to 48 give first 1 and last 2.
    const auto first = static_cast<std::size_t>(std::upper_bound(tops.begin(), tops.end(), rowsFrom) - tops.begin() - 1);
    const auto last = static_cast<std::size_t>(std::lower_bound(tops.begin(), tops.end(), rowsTo) - tops.begin());
    std::u16string drawn;
    for (std::size_t i = first; i < last; ++i) {
        // Each paragraph was measured without its break, so a single LF between them, and none at
        // the end, keeps the drawn height equal to the sum of their blocks.
        if (i > first) drawn += u'\n';
        drawn += cache.Paragraphs[i].Expanded;
    }
    // The width is that of the whole text, not of the drawn paragraphs, so aligned lines stand
    // where they would in a full drawing.
    const TTextSize drawnSize{size.Width, tops[last] - tops[first]};
    const TTextCoverageImage image = ABackend.DrawTextBlock(font, drawn, format, drawnSize);
    // An image of any other size could not be read by the indexes below. The raster is emptied,
    // background included, but the block's rectangle is still returned.
    if (image.Width != drawnSize.Width || image.Height != drawnSize.Height ||
        image.Coverage.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height)) {
        ARaster.Clear();
        return full;
    }
    for (std::int32_t i = 0; i < image.Height; ++i) {
        const std::int32_t bitmapRow = tops[first] + i;
        const std::int32_t row = (bitmapRow / lh) * lp + bitmapRow % lh;
        if (row >= height) continue; // a partial last line with overlapping lines
        if (row < dy || row >= dy + ARaster.FHeight) continue;
        // Pixels are turned on but not off here, so where negative spacing makes lines overlap,
        // the ink of both remains.
        for (std::int32_t x = dx; x < dx + ARaster.FWidth; ++x)
            if (FontCoveragePixelOn(CoverageAt(image, i, x, width, ax, ay), x, row, options))
                ARaster.SetPixel(x - dx, row - dy, true, options.ForegroundColorIndex);
    }
    return full;
}

// Gives caret positions for plain horizontal text, one line per paragraph, or null when direction,
// wrapping, a path or a transform would put the text elsewhere than in such lines.
std::shared_ptr<const TTextCaretLines> WindowsFontCaretLines(ITextFontBackend& ABackend, std::u16string_view AText,
                                                            TPoint AAnchor, const TTextPlacementOptions& AOptions,
                                                            TTextPixelAspect AAspect, TWindowsFontTextCache* ACache)
{
    using namespace windows_font_rasterizer_cpp;
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    if (options.Direction != TTextDirection::tdLeftToRight || options.WrapColumns != 0 ||
        options.PathMode != TTextPathMode::tpthNone || !IsIdentityTextTransform(options))
        return nullptr;
    const std::string face = ResolveWindowsFontFace(ABackend, options.WindowsFontName);
    const TTextFontSpec font = FontFor(face, options, TTextFontQuality::tfqDefault);
    TWindowsFontTextCache fresh;
    TWindowsFontTextCache::TImpl& cache = (ACache != nullptr ? *ACache : fresh).Impl();
    // Carets need no colour, so that part of the key is 0. Expand is not called, as the carets
    // expand tabs themselves.
    cache.Use({options, face, AAspect.AspectX, AAspect.AspectY, 0});
    cache.Follow(AText);
    const std::int32_t lh = std::max(ABackend.TextExtent(font, u"M").Height, 1);
    // The same line pitch as in the drawing, so carets stand level with the drawn lines.
    const std::int32_t lp = std::max(lh + options.SpacingY, 1);
    // Widths as drawn: tabs expanded from the line's start, squeezed to the pixel aspect when asked.
    auto asDrawn = [&](std::int32_t w) {
        // The width 0 of the first caret is kept, which AspectAdjustedWidth would make 1.
        return options.PreserveFontAspect && w > 0 ? AspectAdjustedWidth(w, AAspect.AspectX, AAspect.AspectY) : w;
    };
    // The text has to begin at the start of its line, because tab stops are counted from there.
    auto advanceOf = [&](std::u16string_view text) {
        return ABackend.TextExtent(font, ExpandTextTabs(text, options.TabWidth)).Width;
    };

    auto lines = std::make_shared<TTextCaretLines>();
    lines->TextLength = static_cast<std::int32_t>(AText.size());
    lines->LineHeight = lh;
    std::int32_t widest = 0;
    for (std::size_t i = 0; i < cache.Paragraphs.size(); ++i) {
        TWindowsParagraph& p = cache.Paragraphs[i];
        const std::u16string_view text = cache.ParagraphText(i);
        if (!p.CaretX) {
            // The line as the raster holds it: without the extra after its last character, so
            // that aligned carets stand over aligned text.
            const std::int32_t advance = advanceOf(text);
            const std::int32_t raw = text.empty() ? 0 : std::max(advance - options.SpacingX, 0);
            p.LineWidth =
                options.PreserveFontAspect ? AspectAdjustedWidth(raw, AAspect.AspectX, AAspect.AspectY) : raw;
            // One caret before each unit and one after the last, so an empty line has a single
            // caret.
            auto x = std::make_shared<std::vector<std::int32_t>>(text.size() + 1);
            // A prefix of 4 unchanged units keeps 5 carets, since the one right after the prefix
            // depends on nothing beyond it.
            const std::size_t known =
                p.KnownCaretX ? std::min(static_cast<std::size_t>(std::max(p.KnownPrefix, 0)) + 1, p.KnownCaretX->size()) : 0;
            std::copy_n(p.KnownCaretX ? p.KnownCaretX->begin() : x->begin(), std::min(known, x->size()), x->begin());
            // Each caret measures the whole text before it, so the work grows with the square of
            // the line's length; the known carets spare that when typing at the end of a long
            // line.
            for (std::size_t j = known; j < text.size(); ++j) (*x)[j] = asDrawn(advanceOf(text.substr(0, j)));
            // If the edit just cut off the end of the line, the known carets already reach the
            // last one and it is left alone.
            if (known <= text.size()) x->back() = asDrawn(advance); // the caret after the whole line
            // All carets are searched, because with negative spacing the last one need not be the
            // furthest right.
            const auto [low, high] = std::minmax_element(x->begin(), x->end());
            p.MinCaretX = *low;
            p.MaxCaretX = *high;
            p.CaretX = std::move(x);
            // The old carets have served their purpose, and letting go of them frees the list
            // unless a returned result still shares it.
            p.KnownCaretX.reset();
        }
        TTextCaretLines::TLine line;
        line.StartOffset = cache.Starts[i];
        line.EndOffset = cache.Starts[i] + p.Length - p.BreakLength;
        line.BreakLength = p.BreakLength;
        // With no wrapping a paragraph is exactly one line, so its index gives the top.
        line.Top = AAnchor.Y + static_cast<std::int32_t>(i) * lp;
        line.Width = p.LineWidth;
        // Shared with the cache, not copied; the list is const, and a later edit makes a new one,
        // so results already handed out stay as they are.
        line.CaretX = p.CaretX;
        line.MinCaretX = p.MinCaretX;
        line.MaxCaretX = p.MaxCaretX;
        lines->Lines.push_back(std::move(line));
        widest = std::max(widest, p.LineWidth);
    }
    // Alignment needs the widest line, so the left edges are set after all lines have been
    // measured.
    const std::int32_t left = AlignedStart(AAnchor.X, widest, options.HorizontalAlignment);
    for (TTextCaretLines::TLine& line : lines->Lines)
        line.Left = left + AlignmentOffset(widest, line.Width, options.HorizontalAlignment);
    return lines;
}

void BuildWindowsFontEditingLayout(ITextFontBackend& ABackend, std::u16string_view AText, TPoint AAnchor,
                                   const TTextPlacementOptions& AOptions, TTextEditingLayout& ALayout,
                                   TTextPixelAspect AAspect)
{
    // Emptied first, so text that has no caret lines leaves an empty layout and not an earlier
    // one.
    ALayout.Clear();
    if (const auto lines = WindowsFontCaretLines(ABackend, AText, AAnchor, AOptions, AAspect)) lines->Gather(ALayout);
}

} // namespace orvik

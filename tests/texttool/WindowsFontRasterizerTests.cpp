/*
 * Checks the font rasterizer against a fake backend whose glyphs are a few known columns, so that
 * expected rasters can be written out as strings. Options, text and anchor go in; the rasterizer
 * resolves a face, has the backend measure and draw coverage, and turns coverage into colour
 * indices. The fake records the fonts it was given and counts its drawings, so tests can also
 * check what was asked of it. The caret layouts are compared with hand-worked positions or with
 * the raster, and the last test holds cached, clipped output against a fresh layout after a chain
 * of edits.
 */
#include "texttool/WindowsFontRasterizer.h"

#include "TextTestSupport.h"
#include "model/ThrowsMessage.h"
#include "texttool/TextEditingLayout.h"
#include "texttool/TextGeometry.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvik::windows_font_rasterizer_tests {
namespace {

using Rows = std::vector<std::string>;

// Glyphs as columns of coverage, the same in every row; a line is PixelHeight rows high.
class TFakeFontBackend : public ITextFontBackend {
public:
    std::vector<std::string> Faces{"Fake Sans", "Arial"};
    std::vector<TTextFontSpec> Fonts;      // every font measured
    std::vector<TTextFontSpec> DrawnFonts; // every font drawn with
    int DrawCount = 0;

    static std::vector<std::uint8_t> Columns(char16_t c)
    {
        // The values are chosen for the tests: "M" is the widest, "A" and "B" show by their blank
        // side where they stand, and the 120 and 130 of "g" fall on either side of the thresholds
        // 125 and 128.
        switch (c) {
        case u'M': return {255, 255, 255};
        case u'A': return {255, 0};
        case u'B': return {0, 255};
        case u'g': return {120, 130};
        case u' ': return {0, 0};
        default: return {255};
        }
    }

    std::vector<std::string> InstalledFontFaces() override { return Faces; }

    TTextSize TextExtent(const TTextFontSpec& font, std::u16string_view text) override
    {
        // Lines and DrawnWidth come through here as well, so Fonts holds repeats, and back() is
        // merely the font of the latest measurement.
        Fonts.push_back(font);
        std::int32_t width = 0;
        // The extra follows each character, the last one included: "AB" with an extra of 1
        // measures 2 + 1 + 2 + 1 = 6, and DrawnWidth takes the final 1 off again.
        for (char16_t c : text) width += static_cast<std::int32_t>(Columns(c).size()) + font.CharacterExtra;
        return {width, font.PixelHeight};
    }

    std::vector<std::u16string> Lines(const TTextFontSpec& font, std::u16string_view text, const TTextBlockFormat& format)
    {
        // Starting with one line means that empty text still has a line, and a text ending in a
        // break gets an empty line after it.
        std::vector<std::u16string> lines(1);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' || text[i] == u'\n') {
                // Stepping over the LF makes a CR LF pair one break; without it the pair would
                // leave an extra empty line.
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                lines.emplace_back();
                continue;
            }
            const std::u16string one(1, text[i]);
            // Wraps between characters, not words: at width 5, "AAA" measures 6 and its third
            // letter moves down. The check for an empty line lets a character wider than the limit
            // stand alone instead of leaving a blank line above it.
            if (format.WrapWidth > 0 && !lines.back().empty() &&
                TextExtent(font, lines.back() + one).Width > format.WrapWidth)
                lines.emplace_back();
            lines.back() += one;
        }
        return lines;
    }

    // As drawn: without the extra after the last character.
    std::int32_t DrawnWidth(const TTextFontSpec& font, std::u16string_view line)
    {
        return line.empty() ? 0 : TextExtent(font, line).Width - font.CharacterExtra;
    }

    TTextSize MeasureTextBlock(const TTextFontSpec& font, std::u16string_view text, const TTextBlockFormat& format) override
    {
        // Uses the same line splitting as DrawTextBlock, so the measured height has room for the
        // lines that are later drawn.
        const auto lines = Lines(font, text, format);
        std::int32_t width = 0;
        for (const auto& line : lines) width = std::max(width, DrawnWidth(font, line));
        return {width, font.PixelHeight * static_cast<std::int32_t>(lines.size())};
    }

    TTextCoverageImage DrawTextBlock(const TTextFontSpec& font, std::u16string_view text, const TTextBlockFormat& format,
                                     TTextSize size) override
    {
        ++DrawCount;
        DrawnFonts.push_back(font);
        TTextCoverageImage image{size.Width, size.Height,
                                 std::vector<std::uint8_t>(static_cast<std::size_t>(size.Width * size.Height), 0)};
        const auto lines = Lines(font, text, format);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // Each line is aligned by its own drawn width inside the size passed in, so short
            // lines shift while the longest one fills a measured width.
            std::int32_t x = AlignmentOffset(size.Width, DrawnWidth(font, lines[k]), format.Alignment);
            for (char16_t c : lines[k]) {
                const auto columns = Columns(c);
                for (std::size_t j = 0; j < columns.size(); ++j)
                    for (std::int32_t r = 0; r < font.PixelHeight; ++r) {
                        const std::int32_t px = x + static_cast<std::int32_t>(j);
                        const std::int32_t py = static_cast<std::int32_t>(k) * font.PixelHeight + r;
                        // The caller chooses the size, so pixels outside it are dropped; py cannot
                        // be negative. Columns are assigned, not merged: with a negative extra the
                        // next glyph replaces what it overlaps, blank columns included.
                        if (px >= 0 && px < size.Width && py < size.Height)
                            image.Coverage[static_cast<std::size_t>(py * size.Width + px)] = columns[j];
                    }
                x += static_cast<std::int32_t>(columns.size()) + font.CharacterExtra;
            }
        }
        return image;
    }
};

TTextPlacementOptions FontOptions()
{
    TTextPlacementOptions o;
    o.GlyphSourceKind = TTextGlyphSourceKind::tgskWindowsFont;
    o.PlacementMode = TTextPlacementMode::tpmRaster;
    o.WindowsFontName = "Fake Sans";
    // The fake draws as many rows as the pixel height, so a line of text gives four identical
    // raster rows unless a test sets another size.
    o.WindowsFontSize = 4;
    // Keeps one backend column per raster column, whatever aspect a test passes.
    o.PreserveFontAspect = false;
    return o;
}

// Drops the resolved face and the returned rectangle, for tests that look at pixels alone; the
// vertical aspect is fixed at 1.
TTextRaster Rasterize(TFakeFontBackend& backend, std::u16string_view text, const TTextPlacementOptions& o,
                      TPoint anchor = {0, 0}, std::int32_t aspectX = 1, std::uint8_t maxColor = 3)
{
    TTextRaster raster;
    std::string face;
    RasterizeWindowsFontText(backend, text, anchor, o, raster, {aspectX, 1}, face, maxColor);
    return raster;
}

TEST(WindowsFontRasterizer, DrawsLeftToRightTextInTheForegroundColour)
{
    TFakeFontBackend backend;
    TTextPlacementOptions o = FontOptions();
    o.ForegroundColorIndex = 2;
    TTextRaster raster;
    std::string face = "stale";
    RasterizeWindowsFontText(backend, u"AB", {10, 20}, o, raster, {1, 1}, face, 3);
    EXPECT_EQ(face, "Fake Sans");
    // "AB" is 2 + 2 columns wide and 4 rows high, so from the anchor (10, 20) the raster reaches
    // (14, 24).
    EXPECT_EQ(raster.FBounds, (TRect{10, 20, 14, 24}));
    EXPECT_EQ(text_test::RasterRows(raster), (Rows(4, "2..2")));
    EXPECT_EQ(backend.Fonts.back().Quality, TTextFontQuality::tfqNonAntialiased);
    EXPECT_EQ(backend.Fonts.back().PixelHeight, 4);

    o.HorizontalAlignment = TTextHorizontalAlignment::thaCenter;
    o.TransparentBackground = false;
    o.BackgroundColorIndex = 1;
    raster = Rasterize(backend, u"AB", o, {10, 0});
    // Centring puts half of the 4 columns left of the anchor: 10 - 2 = 8.
    EXPECT_EQ(raster.FBounds.Left, 8);
    // The same coverage as "2..2" above; with an opaque background the blank pixels take index 1.
    EXPECT_EQ(text_test::RasterRows(raster)[0], "2112");

    face = "stale";
    // The raster still holds the text drawn before, so this shows that empty text clears both the
    // raster and the face name.
    RasterizeWindowsFontText(backend, u"", {0, 0}, o, raster, {1, 1}, face, 3);
    EXPECT_TRUE(raster.IsEmpty());
    EXPECT_EQ(face, "");
}

TEST(WindowsFontRasterizer, ColourIndicesMustFitTheMode)
{
    TFakeFontBackend backend;
    TTextPlacementOptions o = FontOptions();
    o.ForegroundColorIndex = 3;
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
        [&] { (void)Rasterize(backend, u"A", o, {}, 1, 1); },
        "Indeks koloru tekstu 3 przekracza zakres aktywnego trybu 0..1."));
    // Brings the foreground back into range so that the background index alone can cause the
    // exception.
    o.ForegroundColorIndex = 1;
    o.BackgroundColorIndex = 5;
    EXPECT_NO_THROW((void)Rasterize(backend, u"A", o, {}, 1, 3)); // a transparent background is never drawn
    o.TransparentBackground = false;
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
        [&] { (void)Rasterize(backend, u"A", o, {}, 1, 3); },
        "Indeks koloru tla 5 przekracza zakres aktywnego trybu 0..3."));
}

TEST(WindowsFontRasterizer, FontFaceFallbacks)
{
    struct Case { std::vector<std::string> Faces; const char* Name; const char* Resolved; };
    // The order of choice is the trimmed name, the name without its bracketed part, Arial, the
    // first face listed and, with no faces at all, "System". "Zeta" before "Beta" shows that the
    // first listed wins, not the first by alphabet.
    const Case cases[] = {
        {{"Fake Sans", "Arial"}, "  Fake Sans ", "Fake Sans"},
        {{"Fake Sans", "Arial"}, "Consolas", "Arial"},
        // Kept from a list that named the foundries: the backend lists each family by its plain name.
        {{"C059", "Arial"}, "C059 [urw]", "C059"},
        {{"Nimbus Sans", "Arial"}, " Nimbus Sans [URW ] ", "Nimbus Sans"},
        {{"Zeta", "Beta"}, "Consolas", "Zeta"},
        {{}, "Consolas", "System"},
    };
    for (const auto& c : cases) {
        TFakeFontBackend backend;
        backend.Faces = c.Faces;
        EXPECT_EQ(ResolveWindowsFontFace(backend, c.Name), c.Resolved) << c.Name;
    }
    TFakeFontBackend backend;
    TTextPlacementOptions o = FontOptions();
    o.WindowsFontName = "Consolas";
    (void)Rasterize(backend, u"A", o);
    // The backend is given the face that was found, not the name that was asked for.
    EXPECT_EQ(backend.Fonts.back().Face, "Arial");
}

TEST(WindowsFontRasterizer, RasterModes)
{
    using enum TTextFontRasterMode;
    struct Case { const char* Name; std::u16string Text; TTextFontRasterMode Mode; std::uint8_t Threshold; std::string Row; };
    // A pixel is on when its coverage reaches the threshold: at 125, 120 stays off and 130 comes
    // on. At 0 even blank pixels pass, so the space after "A" is filled too.
    const Case cases[] = {
        {"monochrome: any coverage", u"g", tfrmMonochrome, 0, "11"},
        {"threshold", u"g", tfrmThreshold, 125, ".1"},
        {"threshold 0 fills the measured rectangle", u"A ", tfrmThreshold, 0, "1111"},
        {"dither at strength 0 is a threshold of 128", u"g", tfrmDither, 0, ".1"},
    };
    for (const auto& c : cases) {
        TFakeFontBackend backend;
        TTextPlacementOptions o = FontOptions();
        o.FontRasterMode = c.Mode;
        o.FontCoverageThreshold = c.Threshold;
        // Shows that dithering ignores this setting: a threshold of 255 would turn both columns of
        // "g" off, yet the 130 still comes on.
        if (c.Mode == tfrmDither) o.FontCoverageThreshold = 255;
        const TTextRaster raster = Rasterize(backend, c.Text, o);
        EXPECT_EQ(text_test::RasterRows(raster)[0], c.Row) << c.Name;
        EXPECT_EQ(backend.Fonts.back().Quality, c.Mode == tfrmMonochrome ? TTextFontQuality::tfqNonAntialiased
                                                                          : TTextFontQuality::tfqAntialiased)
            << c.Name;
    }

    // Strength 30: thresholds 128 + 2m - 15, from 113 (m = 0 at 0,0) to 143 (m = 15 at 0,3).
    TTextPlacementOptions o;
    o.FontRasterMode = tfrmDither;
    o.FontDitherStrength = 30;
    EXPECT_FALSE(FontCoveragePixelOn(112, 0, 0, o));
    // Position (4, 8) has the same m = 0 as (0, 0), so its threshold is 113 as well, and a
    // coverage equal to the threshold counts as on.
    EXPECT_TRUE(FontCoveragePixelOn(113, 4, 8, o));
    EXPECT_FALSE(FontCoveragePixelOn(142, 0, 3, o));
    EXPECT_TRUE(FontCoveragePixelOn(143, 0, 3, o));
}

TEST(WindowsFontRasterizer, WidePixelsSqueezeTheWidth)
{
    // Rounds up, 7 / 2 to 4, so that a last odd column is not lost. A width of zero still gives 1,
    // and an aspect of 0 leaves the width as it was.
    EXPECT_EQ(AspectAdjustedWidth(7, 2, 1), 4);
    EXPECT_EQ(AspectAdjustedWidth(0, 2, 1), 1);
    EXPECT_EQ(AspectAdjustedWidth(5, 0, 0), 5);

    TFakeFontBackend backend;
    TTextPlacementOptions o = FontOptions();
    o.PreserveFontAspect = true;
    o.FontRasterMode = TTextFontRasterMode::tfrmThreshold;
    // One more than 255 / 2 rounded down, so a raster column made of one full and one blank column
    // stays off.
    o.FontCoverageThreshold = 128;
    // Seven covered columns: the last raster column covers only one of them (coverage 127).
    TTextRaster raster = Rasterize(backend, u"MMQ", o, {0, 0}, 2);
    EXPECT_EQ(text_test::RasterRows(raster)[0], "111.");
    // "A" columns 255, 0 average to 127 per raster column.
    raster = Rasterize(backend, u"AA", o, {0, 0}, 2);
    EXPECT_EQ(text_test::RasterRows(raster)[0], "..");
    o.PreserveFontAspect = false;
    // With the aspect option off, the horizontal aspect of 2 has no effect and the four columns
    // stay.
    EXPECT_EQ(Rasterize(backend, u"AA", o, {0, 0}, 2).FWidth, 4);
}

TEST(WindowsFontRasterizer, TabsLinesAndSpacing)
{
    // A tab fills up to the next multiple of the width: "A" ends at column 1, so three spaces
    // follow. LF starts the count again, while a lone CR neither resets it nor counts as a column,
    // which leaves two spaces after "AB". A width of 0 acts as 1.
    EXPECT_EQ(ExpandTextTabs(u"A\tB", 4), u"A   B");
    EXPECT_EQ(ExpandTextTabs(u"AB\n\tC", 4), u"AB\n    C");
    EXPECT_EQ(ExpandTextTabs(u"AB\r\tC", 4), u"AB\r  C");
    EXPECT_EQ(ExpandTextTabs(u"\t", 0), u" ");

    TFakeFontBackend backend;
    TTextPlacementOptions o = FontOptions();
    o.WindowsFontSize = 3;
    o.SpacingY = 2;
    const Rows rows = text_test::RasterRows(Rasterize(backend, u"A\nB", o));
    // Three rows of "A", two of spacing, three of "B": the spacing goes between lines only, not
    // after the last.
    EXPECT_EQ(rows, (Rows{"1.", "1.", "1.", "..", "..", ".1", ".1", ".1"}));

    // The character extra reaches the font, and the width grows by it once per gap: the text
    // fits whatever the spacing and the alignment.
    o.SpacingY = 0;
    struct Case { std::int32_t Spacing; TTextHorizontalAlignment Alignment; std::string Row; };
    // "AB" is 2 + 2 columns plus one gap: a spacing of 1 gives 5 and -1 gives 3. In the tight case
    // the blank side of "B" falls on the blank side of "A", so both inked columns survive.
    const Case cases[] = {
        {1, TTextHorizontalAlignment::thaLeft, "1...1"},
        {1, TTextHorizontalAlignment::thaRight, "1...1"},
        {-1, TTextHorizontalAlignment::thaLeft, "1.1"},
        {-1, TTextHorizontalAlignment::thaRight, "1.1"},
        {-1, TTextHorizontalAlignment::thaCenter, "1.1"},
    };
    for (const auto& c : cases) {
        o.SpacingX = c.Spacing;
        o.HorizontalAlignment = c.Alignment;
        const TTextRaster raster = Rasterize(backend, u"AB", o);
        EXPECT_EQ(text_test::RasterRows(raster)[0], c.Row) << c.Spacing;
        EXPECT_EQ(backend.DrawnFonts.back().CharacterExtra, c.Spacing);
    }
    // Lines of different lengths: the longest one sets the width.
    o.SpacingX = 2;
    o.HorizontalAlignment = TTextHorizontalAlignment::thaLeft;
    // The second line needs 2 + 2 + 2 = 6 columns, so the first is padded to 6. With three rows to
    // a line, row 4 belongs to the second line.
    const Rows two = text_test::RasterRows(Rasterize(backend, u"A\nAB", o));
    EXPECT_EQ(two[0], "1.....");
    EXPECT_EQ(two[4], "1....1");
}

TEST(WindowsFontRasterizer, OtherDirectionsAreBuiltGlyphByGlyph)
{
    using enum TTextDirection;
    TFakeFontBackend backend;
    TTextPlacementOptions o = FontOptions();
    o.Direction = tdRightToLeft;
    TTextRaster raster = Rasterize(backend, u"AMAM", o);
    EXPECT_EQ(backend.DrawCount, 2); // each distinct glyph once ("M" is among them)
    // Read from the left this is M, A, M, A: the order of the glyphs is reversed, but "A" keeps
    // its ink on its left side.
    EXPECT_EQ(text_test::RasterRows(raster), (Rows(4, "1111.1111.")));

    o.Direction = tdTopToBottom;
    raster = Rasterize(backend, u"A\n\nB", o);
    // Each line becomes a column, placed from left to right: 2 for "A", 3 for the empty one and 2
    // for "B".
    EXPECT_EQ(raster.FWidth, 7); // the empty column is as wide as "M"
    EXPECT_EQ(raster.FHeight, 4);
    EXPECT_EQ(text_test::RasterRows(raster)[0], "1.....1");

    o.Direction = tdBottomToTop;
    o.SpacingY = 1;
    raster = Rasterize(backend, u"AB", o, {3, 10});
    // Two glyphs of 4 rows and one row of spacing. The anchor stays at the top of the block even
    // though the text runs upwards.
    ASSERT_EQ(raster.FHeight, 9);
    EXPECT_EQ(raster.FBounds.Top, 10);
    EXPECT_EQ(text_test::RasterRows(raster)[0], ".1"); // "B" on top
    EXPECT_EQ(text_test::RasterRows(raster)[4], "..");
    EXPECT_EQ(text_test::RasterRows(raster)[8], "1.");
}

TEST(WindowsFontRasterizer, EditingLayoutForPlainText)
{
    TFakeFontBackend backend;
    TTextPlacementOptions o = FontOptions();
    o.SpacingY = 1;
    TTextEditingLayout layout;
    BuildWindowsFontEditingLayout(backend, u"AB\r\nC", {10, 20}, o, layout, {1, 1});
    // One caret before each of the five code units and one at the end.
    ASSERT_EQ(layout.CaretCount(), 6);
    std::vector<TPoint> corners;
    for (const auto& r : layout.FCaretBounds) corners.push_back({r.Left, r.Top});
    // CR and LF each have a caret, both at the end of the first line. The second line starts at 20
    // + 4 + 1 = 25, while a caret is only as tall as the font, without the line spacing.
    EXPECT_EQ(corners, (std::vector<TPoint>{{10, 20}, {12, 20}, {14, 20}, {14, 20}, {10, 25}, {11, 25}}));
    EXPECT_EQ(layout.FCaretBounds[0].Bottom, 24);

    // Carets of aligned text with spacing stand over the text as the raster holds it.
    o.SpacingY = 0;
    o.SpacingX = 1;
    o.HorizontalAlignment = TTextHorizontalAlignment::thaRight;
    BuildWindowsFontEditingLayout(backend, u"AB", {10, 0}, o, layout, {1, 1});
    EXPECT_EQ(layout.FCaretBounds[0].Left, Rasterize(backend, u"AB", o, {10, 0}).FBounds.Left);
    // The caret moves past the two columns of "A" and the one column of spacing.
    EXPECT_EQ(layout.FCaretBounds[1].Left, layout.FCaretBounds[0].Left + 3);

    o.SpacingX = 0;
    o.HorizontalAlignment = TTextHorizontalAlignment::thaLeft;
    o.PreserveFontAspect = true;
    BuildWindowsFontEditingLayout(backend, u"AB", {0, 0}, o, layout, {2, 1});
    // With pixels twice as wide, the offsets 2 and 4 are halved, so the carets match the squeezed
    // raster.
    EXPECT_EQ(layout.FCaretBounds[1].Left, 1);
    EXPECT_EQ(layout.FCaretBounds[2].Left, 2);

    struct Case { const char* Name; void (*Set)(TTextPlacementOptions&); };
    const Case without[] = {
        {"wrapped", [](TTextPlacementOptions& p) { p.WrapColumns = 5; }},
        {"right to left", [](TTextPlacementOptions& p) { p.Direction = TTextDirection::tdRightToLeft; }},
        {"on a path", [](TTextPlacementOptions& p) { p.PathMode = TTextPathMode::tpthLine; }},
        {"scaled", [](TTextPlacementOptions& p) { p.ScaleYPermille = 2000; }},
    };
    for (const auto& c : without) {
        TTextPlacementOptions p = FontOptions();
        c.Set(p);
        // The layout still holds carets from the call above, so the first case also shows that old
        // carets are cleared and not left standing.
        BuildWindowsFontEditingLayout(backend, u"AB", {0, 0}, p, layout, {1, 1});
        EXPECT_TRUE(layout.IsEmpty()) << c.Name;
    }
}

// A text kept measured from one edit to the next and drawn through a clip: its pixels, its whole
// rectangle and its carets equal those of the text of the moment laid out afresh and cut to the
// clip. Edits at the start, in the middle and at the end, breaks made and joined (a CR met by an
// LF), a line made longer before a lone CR (the tabs after it move), the text emptied and typed
// again; clips across lines, inside the text and empty (the rectangle alone).
TEST(WindowsFontRasterizer, AKeptTextDrawsAndCaretsAsLaidOutAfresh)
{
    std::u16string start;
    for (int line = 0; line < 12; ++line) {
        start += std::u16string(static_cast<std::size_t>(1 + line * 5 % 9), line % 2 == 0 ? u'A' : u'B');
        start += line % 4 == 3 ? u"\r" : (line % 5 == 2 ? u"\r\n" : u"\n");
    }
    // The tab follows a lone CR, so its width depends on the length of the line before that CR.
    start += u"\tA\rB\tA";
    struct Case {
        const char* Name;
        std::function<void(TTextPlacementOptions&)> Set;
        std::int32_t AspectX = 1;
    };
    const Case cases[] = {
        {"plain", [](auto&) {}},
        {"wrapped at 3 columns", [](auto& o) { o.WrapColumns = 3; }},
        {"spaced and centred",
         [](auto& o) {
             o.SpacingX = 1;
             o.SpacingY = 2;
             o.HorizontalAlignment = TTextHorizontalAlignment::thaCenter;
         }},
        {"wide pixels, to the right, tabs of 3",
         [](auto& o) {
             o.PreserveFontAspect = true;
             o.HorizontalAlignment = TTextHorizontalAlignment::thaRight;
             o.TabWidth = 3;
         },
         2},
        {"right to left", [](auto& o) { o.Direction = TTextDirection::tdRightToLeft; }},
        {"top to bottom, centred",
         [](auto& o) {
             o.Direction = TTextDirection::tdTopToBottom;
             o.HorizontalAlignment = TTextHorizontalAlignment::thaCenter;
         }},
    };
    using TEdit = std::function<void(std::u16string&)>;
    // The edits pile up on one text, so their order matters: those that search for a break rely on
    // what earlier steps left. The LF step starts its search one place back, because the CR typed
    // before it made the text longer and a third of its size may now lie one further on.
    const struct {
        const char* Name;
        TEdit Edit;
    } steps[] = {
        {"typed whole", [&](auto& t) { t = start; }},
        {"a letter typed at the end", [](auto& t) { t += u"A"; }},
        {"a letter deleted at the end", [](auto& t) { t.pop_back(); }},
        {"a letter typed at the start", [](auto& t) { t.insert(0, u"B"); }},
        {"a wide letter typed in the middle", [](auto& t) { t.insert(t.size() / 2, u"M"); }},
        {"three deleted in the middle", [](auto& t) { t.erase(t.size() / 2, 3); }},
        {"a tab typed at a line's start", [](auto& t) { t.insert(t.find(u'\n') + 1, u"\t"); }},
        {"a line made longer before a lone CR", [](auto& t) { t.insert(t.rfind(u'\r'), u"AA"); }},
        {"a CR typed", [](auto& t) { t.insert(t.size() / 3, u"\r"); }},
        {"an LF typed after it", [](auto& t) { t.insert(t.find(u'\r', t.size() / 3 - 1) + 1, u"\n"); }},
        {"a break deleted", [](auto& t) { t.erase(t.find(u'\n', t.size() / 2), 1); }},
        {"lines pasted", [](auto& t) { t.insert(t.size() / 4, u"AB\r\nBA\rA\n\tB"); }},
        {"everything deleted", [](auto& t) { t.clear(); }},
        {"a letter typed into nothing", [](auto& t) { t = u"A"; }},
        {"typed whole again", [&](auto& t) { t = start; }},
    };
    const TTextRasterClip clips[] = {std::nullopt, TRect{-100, 9, 1000, 23}, TRect{4, 30, 9, 41}, TRect{}};
    const TPoint anchor{2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTextPlacementOptions o = FontOptions();
        c.Set(o);
        const TTextPixelAspect aspect{c.AspectX, 1};
        TFakeFontBackend backend;
        // Both caches outlive the steps, so each edit meets what the previous text left in them. A
        // new case starts with empty ones, as its options differ.
        TWindowsFontTextCache pixels;
        TWindowsFontTextCache carets;
        std::u16string text;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.Name);
            step.Edit(text);
            // Laid out afresh with the tabs expanded over the whole text beforehand.
            TFakeFontBackend freshBackend;
            const TTextRaster fresh = Rasterize(freshBackend, ExpandTextTabs(text, o.TabWidth), o, anchor, c.AspectX);
            for (const TTextRasterClip& clip : clips) {
                TTextRaster kept;
                std::string face;
                // The returned rectangle is that of the whole text even when a clip cuts the
                // pixels, and one cache serves the four clips in turn.
                const TRect whole = RasterizeWindowsFontText(backend, text, anchor, o, kept, aspect, face, 3, clip, &pixels);
                EXPECT_EQ(whole, fresh.FBounds);
                TTextRaster expected = fresh;
                if (clip) CropTextRaster(fresh, *clip, expected);
                EXPECT_TRUE(kept == expected) << (clip ? "clipped" : "whole");
            }

            TTextEditingLayout afresh;
            // The text goes in with its tabs unexpanded, since carets are counted by the code
            // units of the text as typed.
            BuildWindowsFontEditingLayout(freshBackend, text, anchor, o, afresh, aspect);
            const auto lines = WindowsFontCaretLines(backend, text, anchor, o, aspect, &carets);
            // No caret lines may come back exactly when the fresh layout is empty, as it is for
            // wrapped or right-to-left text; such cases have nothing more to compare.
            ASSERT_EQ(lines != nullptr, !afresh.IsEmpty());
            if (!lines) continue;
            TTextCaretLayout layout;
            layout.SetLines(lines);
            ASSERT_EQ(layout.CaretCount(), afresh.CaretCount());
            // Differences are counted and checked once, so a shifted line fails with one number
            // instead of a message for each caret.
            int unlike = 0;
            for (std::int32_t k = 0; k < afresh.CaretCount(); ++k) {
                TTextEditingCaret caret;
                layout.TryCaretSegment(k, caret);
                unlike += caret == afresh.FCarets[static_cast<std::size_t>(k)] ? 0 : 1;
            }
            EXPECT_EQ(unlike, 0);
            EXPECT_EQ(layout.Bounds(), afresh.FBounds);
            EXPECT_EQ(layout.Gathered().FCaretBounds, afresh.FCaretBounds);
        }
    }
}

} // namespace
} // namespace orvik::windows_font_rasterizer_tests

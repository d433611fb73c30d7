/*
 * Lays text out in character cells one paragraph at a time, so that an edit lays out again just
 * the paragraphs it touches. LayoutParagraph gives rows and columns that know nothing of the
 * paragraph's place, the alignment or the direction. Splice puts such paragraphs into the run and
 * renews the line widths, the running starts and the block size. Place then turns a stored
 * position into a cell of the block when a caret or glyph is asked for. An edit goes through
 * ReplaceText, which takes its range from TouchedTextParagraphs and its pieces from
 * SplitTextParagraphs before it splices.
 */
#include "texttool/TextGlyphRun.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace orvik {

namespace text_glyph_run_cpp {
namespace {

// The format is a message default.
[[noreturn]] void RaiseIndex(std::string_view format, std::int32_t index)
{
    throw EArgumentOutOfRangeException(AppMessageTextFmt(format, {index}));
}

// The last paragraph whose first item (offset or line) in the ascending firsts is at or before
// AItem; the first paragraph for anything before it.
std::int32_t ParagraphAt(std::span<const std::int32_t> AFirsts, std::int32_t AItem)
{
    // upper_bound finds the first entry greater than AItem, and the one before it is the
    // paragraph. With firsts 0, 4, 9, item 4 gives 1 and item 3 gives 0; a negative item would
    // give -1, which the max lifts to 0.
    const auto it = std::upper_bound(AFirsts.begin(), AFirsts.end(), AItem);
    return std::max(static_cast<std::int32_t>(it - AFirsts.begin()) - 1, 0);
}

} // namespace
} // namespace text_glyph_run_cpp

// The first coordinate of an extent whose start, middle or last pixel lies on the anchor. For
// anchor 100 and extent 10, center starts at 95 and right at 91, so that pixel 100 is the last one
// covered; a right-aligned extent of 0 stays on the anchor.
std::int32_t AlignedStart(std::int32_t AAnchorCoordinate, std::int32_t AExtent, TTextHorizontalAlignment AAlignment)
{
    switch (AAlignment) {
    case TTextHorizontalAlignment::thaCenter: return AAnchorCoordinate - AExtent / 2;
    case TTextHorizontalAlignment::thaRight: return AAnchorCoordinate - std::max(AExtent - 1, 0);
    default: return AAnchorCoordinate;
    }
}

// The free cells before a line inside its block: with 10 available and 7 used, center gives 1 and
// right gives 3. Place passes the block width, which UpdateBlock keeps at least as wide as the
// widest line, so the offset is not negative there.
std::int32_t AlignmentOffset(std::int32_t AAvailable, std::int32_t AUsed, TTextHorizontalAlignment AAlignment)
{
    const std::int32_t d = AAvailable - AUsed;
    switch (AAlignment) {
    case TTextHorizontalAlignment::thaCenter: return d / 2;
    case TTextHorizontalAlignment::thaRight: return d;
    default: return 0;
    }
}

bool IsVerticalTextDirection(TTextDirection ADirection)
{
    return ADirection == TTextDirection::tdTopToBottom || ADirection == TTextDirection::tdBottomToTop;
}

// The alignment acts along the flow of the text, so vertical text is aligned by its height on Y
// while X passes through unchanged.
TPoint TextOriginFromAnchor(TPoint AAnchor, std::int32_t AWidth, std::int32_t AHeight,
                            const TTextPlacementOptions& AOptions)
{
    if (IsVerticalTextDirection(AOptions.Direction))
        return {AAnchor.X, AlignedStart(AAnchor.Y, AHeight, AOptions.HorizontalAlignment)};
    return {AlignedStart(AAnchor.X, AWidth, AOptions.HorizontalAlignment), AAnchor.Y};
}

// The exact inverse of TextOriginFromAnchor for the same size and options: it adds back the same
// halved or reduced extent, so that going there and back loses no pixel to rounding.
TPoint TextAnchorFromOrigin(TPoint AOrigin, std::int32_t AWidth, std::int32_t AHeight,
                            const TTextPlacementOptions& AOptions)
{
    auto along = [&](std::int32_t origin, std::int32_t extent) {
        switch (AOptions.HorizontalAlignment) {
        case TTextHorizontalAlignment::thaCenter: return origin + extent / 2;
        case TTextHorizontalAlignment::thaRight: return origin + std::max(extent - 1, 0);
        default: return origin;
        }
    };
    if (IsVerticalTextDirection(AOptions.Direction)) return {AOrigin.X, along(AOrigin.Y, AHeight)};
    return {along(AOrigin.X, AWidth), AOrigin.Y};
}

// APosition counts from 1 and moves on by one unit, or by two for a surrogate pair. Outside the
// text the result is false and the position stays. A surrogate without its partner is returned as
// a code point of its own, so that each unit of the text is still consumed.
bool ReadTextCodePoint(std::u16string_view AText, std::int32_t& APosition, std::uint32_t& ACodePoint)
{
    ACodePoint = 0;
    if (APosition < 1 || static_cast<std::size_t>(APosition) > AText.size()) return false;
    const char16_t unit = AText[static_cast<std::size_t>(APosition - 1)];
    ++APosition;
    ACodePoint = unit;
    // APosition has already moved on, so it names the unit after the high surrogate; the size test
    // keeps a high surrogate at the very end from reading past the text.
    if (unit >= 0xD800 && unit <= 0xDBFF && static_cast<std::size_t>(APosition) <= AText.size()) {
        const char16_t low = AText[static_cast<std::size_t>(APosition - 1)];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            // Each half carries ten bits above the base 0x10000: D83D DE00 gives 0x3D * 0x400 +
            // 0x200 + 0x10000 = 0x1F600.
            ACodePoint = (std::uint32_t(unit) - 0xD800) * 0x400 + (std::uint32_t(low) - 0xDC00) + 0x10000;
            ++APosition;
        }
    }
    return true;
}

// One paragraph laid out alone: columns are logical (before alignment and direction), rows count
// from the paragraph's first line, offsets from its first unit.
struct TTextGlyphRun::TParagraph {
    std::int32_t Length = 0; // UTF-16 units, the line break included
    std::int32_t BreakLength = 0; // 0 for the last paragraph, else 1 (CR or LF) or 2 (CR LF)
    std::vector<TTextGlyphPlacement> Glyphs;
    std::vector<TTextCaretPlacement> Carets; // Length + 1; the last one counts only without a break
    std::vector<TTextMissingGlyph> MissingGlyphs;
    std::vector<std::int32_t> LineWidths; // one per line of the paragraph
    std::vector<std::int32_t> LineGlyphStarts; // the first glyph of each line, and the glyph count
    std::vector<std::int32_t> CaretColumnMin; // per line, of the carets that count
    std::vector<std::int32_t> CaretColumnMax;
    // Set when a missing glyph is rejected, or when the replacement character has no glyph either.
    // Splice counts the paragraphs that have it set.
    bool Blocking = false;
    // Per line once asked: the latest first. Two, for the preview's and the carets' character sets.
    mutable std::vector<std::array<TTextLinePixelMetrics, 2>> PixelMetrics;

    std::int32_t LineCount() const { return static_cast<std::int32_t>(LineWidths.size()); }
};

// The glyph-run algorithm over one paragraph; its closing break ends its last line without
// opening another.
std::unique_ptr<TTextGlyphRun::TParagraph> TTextGlyphRun::LayoutParagraph(std::u16string_view AText) const
{
    const TTextPlacementOptions& options = FOptions;
    auto paragraph = std::make_unique<TParagraph>();
    TParagraph& p = *paragraph;
    const auto length = static_cast<std::int32_t>(AText.size());
    p.Length = length;
    p.Carets.resize(static_cast<std::size_t>(length) + 1);
    // A later call for the same offset replaces the earlier one. Wrapping relies on this to move a
    // caret from the end of a full line to the start of the next.
    auto setCaret = [&](std::int32_t index, std::int32_t column, std::int32_t row) {
        if (index >= 0 && index <= length) p.Carets[static_cast<std::size_t>(index)] = {index, column, row};
    };
    auto ensureLine = [&](std::int32_t row) {
        if (row >= 0 && static_cast<std::size_t>(row) >= p.LineWidths.size())
            p.LineWidths.resize(static_cast<std::size_t>(row) + 1, 0);
    };
    auto extendLineWidth = [&](std::int32_t row, std::int32_t width) {
        ensureLine(row);
        auto& w = p.LineWidths[static_cast<std::size_t>(row)];
        w = std::max(w, width);
    };
    // Even an empty paragraph has one line and a caret at its start.
    setCaret(0, 0, 0);
    ensureLine(0);
    std::int32_t c = 0;
    std::int32_t r = 0;
    const std::int32_t wrap = options.WrapColumns;
    auto breakLine = [&](std::int32_t width) {
        extendLineWidth(r, width);
        ++r;
        ensureLine(r);
        c = 0;
    };
    // The paragraph's own break ends it: the next line belongs to the next paragraph.
    auto endParagraph = [&](std::int32_t n, std::int32_t breakLength) {
        // The caret after the break gets row r + 1, which is not opened as a line here. It is a
        // placeholder: that offset is the start of the next paragraph, and ParagraphAtOffset picks
        // that paragraph's own first caret instead.
        extendLineWidth(r, c);
        setCaret(n, 0, r + 1);
        p.BreakLength = breakLength;
    };

    std::int32_t position = 1;
    std::uint32_t codePoint = 0;
    bool ended = false;
    while (true) {
        // Positions count from 1 and offsets from 0, so o is the offset of the code point's first
        // unit.
        const std::int32_t o = position - 1;
        if (!ReadTextCodePoint(AText, position, codePoint)) break;
        std::int32_t n = position - 1; // offset after the code point's units
        if (codePoint == 13) {
            // In CR LF, the caret between the two units stands at the line's end. For "ab" with CR
            // LF, caret 3 is at column 2 of row 0 and caret 4 begins the next paragraph. After a
            // lone CR, endParagraph sets this same offset again.
            setCaret(o + 1, c, r);
            if (n < length && AText[static_cast<std::size_t>(n)] == 10) {
                ++n;
                ++position;
            }
            endParagraph(n, n - o);
            ended = true;
            break;
        }
        if (codePoint == 10) {
            endParagraph(n, 1);
            ended = true;
            break;
        }
        if (codePoint == 9) {
            // A tab moves at least one column, to the next multiple of TabWidth: with width 4,
            // column 4 goes to 8 and column 5 also to 8. The division needs a TabWidth other than
            // 0.
            c = (c / options.TabWidth + 1) * options.TabWidth;
            // A tab that reaches the wrap column ends the line at once, at the full wrap width.
            // With wrap 10 and width 4, a tab at column 9 would go to 12, so the line becomes 10
            // wide and the caret after the tab starts the next row.
            if (wrap > 0 && c >= wrap) breakLine(wrap);
            setCaret(n, c, r);
            continue;
        }
        setCaret(o, c, r);
        TTextMappedCharacter mapped;
        bool usedReplacement = false;
        bool placed = FMap.TryMap(codePoint, mapped);
        if (!placed) {
            // Recorded whatever the action, so a replaced character is listed as missing too. The
            // offset counts from 1 within the paragraph; GetMissingGlyph adds the paragraph's
            // start.
            p.MissingGlyphs.push_back({codePoint, o + 1});
            switch (options.MissingGlyphAction) {
            case TTextMissingGlyphAction::tmgaReplace:
                placed = FMap.TryMap(options.ReplacementCodePoint, mapped);
                if (placed) usedReplacement = true;
                else p.Blocking = true;
                break;
            case TTextMissingGlyphAction::tmgaReject:
                p.Blocking = true;
                break;
            default:
                break;
            }
        }
        // A character without a glyph takes no cell: the carets around it, and the one inside a
        // surrogate pair, share the current column.
        if (!placed) {
            if (codePoint > 0xFFFF) setCaret(o + 1, c, r);
            setCaret(n, c, r);
            continue;
        }
        // The test comes before a glyph is placed, so a line that is just full breaks only when
        // another glyph follows. With wrap 3, "abc" stays on one line with caret 3 at column 3; in
        // "abcd" the d opens row 1 and caret 3 moves to its column 0.
        if (wrap > 0 && c >= wrap) {
            breakLine(c);
            setCaret(o, 0, r);
        }
        // A replaced character keeps its own code point here, while the index and attribute are
        // those of the replacement.
        p.Glyphs.push_back({codePoint, o + 1, mapped.CharacterIndex, mapped.Attribute, usedReplacement, c, r});
        ++c;
        // A caret inside a surrogate pair stands before the glyph.
        if (codePoint > 0xFFFF) setCaret(o + 1, c - 1, r);
        setCaret(n, c, r);
    }
    // The last line's width is not yet recorded when no break ended the paragraph; endParagraph
    // has done it otherwise.
    if (!ended) extendLineWidth(r, c);

    const std::int32_t lines = p.LineCount();
    p.LineGlyphStarts.assign(static_cast<std::size_t>(lines) + 1, static_cast<std::int32_t>(p.Glyphs.size()));
    for (std::int32_t i = static_cast<std::int32_t>(p.Glyphs.size()); i-- > 0;)
        p.LineGlyphStarts[static_cast<std::size_t>(p.Glyphs[static_cast<std::size_t>(i)].Row)] = i;
    for (std::int32_t line = lines; line-- > 0;) // lines without glyphs start where the next one does
        p.LineGlyphStarts[static_cast<std::size_t>(line)] =
            std::min(p.LineGlyphStarts[static_cast<std::size_t>(line)], p.LineGlyphStarts[static_cast<std::size_t>(line) + 1]);
    p.CaretColumnMin.assign(static_cast<std::size_t>(lines), std::numeric_limits<std::int32_t>::max());
    p.CaretColumnMax.assign(static_cast<std::size_t>(lines), std::numeric_limits<std::int32_t>::min());
    // With a break, the caret at the paragraph's end belongs to the next paragraph and would
    // otherwise count towards a line that is not here.
    const std::int32_t counted = p.BreakLength == 0 ? length + 1 : length;
    for (std::int32_t k = 0; k < counted; ++k) {
        const TTextCaretPlacement& caret = p.Carets[static_cast<std::size_t>(k)];
        if (caret.Row < 0 || caret.Row >= lines) continue;
        auto& low = p.CaretColumnMin[static_cast<std::size_t>(caret.Row)];
        auto& high = p.CaretColumnMax[static_cast<std::size_t>(caret.Row)];
        low = std::min(low, caret.Column);
        high = std::max(high, caret.Column);
    }
    return paragraph;
}

TTextGlyphRun::TTextGlyphRun(const TTextPlacementOptions& AOptions, const TTextCharacterMap& AMap)
    : FOptions(AOptions), FMap(AMap)
{
    // The options are normalized before the map takes its kind and sequence from them, and both
    // must be ready before LayoutParagraph runs, as it reads them.
    FOptions.Normalize();
    FMap.SetKind(FOptions.MapKind);
    FMap.SetSequenceFirstCodePoint(FOptions.SequenceFirstCodePoint);
    FMap.SetSequenceStartIndex(FOptions.SequenceStartIndex);
    // A run holds at least one paragraph, so an empty text still has a line and a caret, and the
    // lookups by offset or line have an entry to find.
    std::vector<std::unique_ptr<TParagraph>> empty;
    empty.push_back(LayoutParagraph({}));
    Splice(0, 0, std::move(empty));
}

// Defined here because TParagraph is complete only in this place, and destroying the unique
// pointers to it needs the whole type.
TTextGlyphRun::~TTextGlyphRun() = default;

// An offset right after a break belongs to the paragraph that starts there, not to the one that
// the break ends.
std::int32_t TTextGlyphRun::ParagraphAtOffset(std::int32_t AOffset) const
{
    return text_glyph_run_cpp::ParagraphAt(FStarts, AOffset);
}

std::int32_t TTextGlyphRun::ParagraphAtLine(std::int32_t ALine) const
{
    return text_glyph_run_cpp::ParagraphAt(FFirstLines, ALine);
}

void TTextGlyphRun::Place(std::int32_t ALine, std::int32_t AColumn, std::int32_t ASpan, std::int32_t& AColumnOut,
                          std::int32_t& ARowOut) const
{
    using enum TTextDirection;
    const std::int32_t lw = FLineWidths[static_cast<std::size_t>(ALine)];
    const std::int32_t d = AlignmentOffset(FBlockWidth, lw, FOptions.HorizontalAlignment);
    // A glyph occupies a cell; a caret stands on a cell boundary, hence the differing mirror.
    switch (FOptions.Direction) {
    case tdRightToLeft: AColumnOut = lw + d - AColumn - ASpan; ARowOut = ALine; break;
    case tdTopToBottom: AColumnOut = ALine; ARowOut = AColumn + d; break;
    case tdBottomToTop: AColumnOut = ALine; ARowOut = lw + d - AColumn - ASpan; break;
    default: AColumnOut = AColumn + d; ARowOut = ALine; break;
    }
}

// The stored caret counts from its paragraph's start, so the offset is made local for the lookup
// and the row is moved by the paragraph's first line before Place aligns and turns it.
TTextCaretPlacement TTextGlyphRun::GetCaret(std::int32_t AIndex) const
{
    if (AIndex < 0 || AIndex >= CaretCount())
        text_glyph_run_cpp::RaiseIndex(AppMessageDefault("Indeks karetki poza zakresem: %d."), AIndex);
    const std::int32_t p = ParagraphAtOffset(AIndex);
    const TParagraph& paragraph = *FParagraphs[static_cast<std::size_t>(p)];
    const TTextCaretPlacement& local = paragraph.Carets[static_cast<std::size_t>(AIndex - FStarts[static_cast<std::size_t>(p)])];
    TTextCaretPlacement caret{AIndex, 0, 0};
    Place(FFirstLines[static_cast<std::size_t>(p)] + local.Row, local.Column, 0, caret.Column, caret.Row);
    return caret;
}

std::int32_t TTextGlyphRun::GetLineWidth(std::int32_t AIndex) const
{
    if (AIndex < 0 || AIndex >= static_cast<std::int32_t>(FLineWidths.size()))
        text_glyph_run_cpp::RaiseIndex(AppMessageDefault("Indeks wiersza tekstu poza zakresem: %d."), AIndex);
    return FLineWidths[static_cast<std::size_t>(AIndex)];
}

TTextMissingGlyph TTextGlyphRun::GetMissingGlyph(std::int32_t AIndex) const
{
    if (AIndex < 0 || AIndex >= MissingGlyphCount())
        text_glyph_run_cpp::RaiseIndex(AppMessageDefault("Indeks brakujacego glifu poza zakresem: %d."), AIndex);
    // A paragraph without missing glyphs has the same count before it as its successor, and
    // upper_bound passes over it. With counts 0, 2, 2, 3, index 2 finds paragraph 2, its first
    // missing glyph, and not the empty paragraph 1.
    const auto it = std::upper_bound(FMissingBefore.begin(), FMissingBefore.end(), AIndex);
    const auto p = static_cast<std::size_t>(it - FMissingBefore.begin()) - 1;
    TTextMissingGlyph missing =
        FParagraphs[p]->MissingGlyphs[static_cast<std::size_t>(AIndex - FMissingBefore[p])];
    missing.SourceOffset += FStarts[p];
    return missing;
}

// Visits the glyphs of lines AFirstLine..ALastLine - 1 in text order, with the range cut to the
// lines that exist. The lines are those of the text; in a vertical direction each is a column of
// the block.
void TTextGlyphRun::ForEachLineGlyph(std::int32_t AFirstLine, std::int32_t ALastLine,
                                     const std::function<void(const TTextGlyphPlacement&)>& AVisit) const
{
    const std::int32_t first = std::max(AFirstLine, 0);
    const std::int32_t last = std::min(ALastLine, LineCount());
    if (first >= last) return;
    for (auto p = static_cast<std::size_t>(ParagraphAtLine(first)); p < FParagraphs.size(); ++p) {
        const TParagraph& paragraph = *FParagraphs[p];
        const std::int32_t firstLine = FFirstLines[p];
        if (firstLine >= last) break;
        // These bounds are local to the paragraph: from is above 0 only where the range starts
        // inside it, and to stops at its last line or at the end of the range.
        const std::int32_t from = std::max(first - firstLine, 0);
        const std::int32_t to = std::min(last - firstLine, paragraph.LineCount());
        for (std::int32_t i = paragraph.LineGlyphStarts[static_cast<std::size_t>(from)];
             i < paragraph.LineGlyphStarts[static_cast<std::size_t>(to)]; ++i) {
            // A copy, as the stored glyph must stay relative to its paragraph. Place takes its
            // inputs by value, so the copy's own column and row can receive the results.
            TTextGlyphPlacement glyph = paragraph.Glyphs[static_cast<std::size_t>(i)];
            glyph.SourceOffset += FStarts[p];
            Place(firstLine + glyph.Row, glyph.Column, 1, glyph.Column, glyph.Row);
            AVisit(glyph);
        }
    }
}

// Gathers the placed glyphs of the whole run at the first ask and keeps them until the next
// Splice, which empties the list behind the returned reference.
const std::vector<TTextGlyphPlacement>& TTextGlyphRun::Glyphs() const
{
    if (!FAllGlyphsValid) {
        FAllGlyphs.clear();
        FAllGlyphs.reserve(static_cast<std::size_t>(FGlyphCount));
        ForEachLineGlyph(0, LineCount(), [this](const TTextGlyphPlacement& AGlyph) { FAllGlyphs.push_back(AGlyph); });
        FAllGlyphsValid = true;
    }
    return FAllGlyphs;
}

// Gives the placed carets at the lowest and highest logical column of a line, with the line number
// clamped to the run. AFirst is the start in reading order, so in right-to-left text it lies to
// the right of ALast. The index in both stays 0 and is no text offset.
void TTextGlyphRun::LineCaretSpan(std::int32_t ALine, TTextCaretPlacement& AFirst, TTextCaretPlacement& ALast) const
{
    const std::int32_t line = std::clamp(ALine, 0, LineCount() - 1);
    const auto p = static_cast<std::size_t>(ParagraphAtLine(line));
    const auto local = static_cast<std::size_t>(line - FFirstLines[p]);
    const TParagraph& paragraph = *FParagraphs[p];
    // Every line holds a caret at its start; the bounds guard a line that would hold none.
    const std::int32_t low = std::min(paragraph.CaretColumnMin[local], paragraph.CaretColumnMax[local]);
    const std::int32_t high = std::max(paragraph.CaretColumnMin[local], paragraph.CaretColumnMax[local]);
    AFirst = {0, 0, 0};
    ALast = {0, 0, 0};
    Place(line, low, 0, AFirst.Column, AFirst.Row);
    Place(line, high, 0, ALast.Column, ALast.Row);
}

// The key is compared by address. A null key is turned away because it would match a slot that has
// none, and the list may be shorter than the paragraph's lines until KeepLineMetrics has sized it.
const TTextLinePixelMetrics* TTextGlyphRun::KeptLineMetrics(std::int32_t ALine, const void* AKey) const
{
    if (ALine < 0 || ALine >= LineCount() || AKey == nullptr) return nullptr;
    const auto p = static_cast<std::size_t>(ParagraphAtLine(ALine));
    const auto local = static_cast<std::size_t>(ALine - FFirstLines[p]);
    const auto& kept = FParagraphs[p]->PixelMetrics;
    if (local >= kept.size()) return nullptr;
    for (const TTextLinePixelMetrics& metrics : kept[local])
        if (metrics.Key.get() == AKey) return &metrics;
    return nullptr;
}

// The metrics live in the paragraph, so an edit elsewhere in the text leaves them in place. The
// slot is not searched for the same key: keeping one key twice pushes out the other key's metrics.
// The returned reference shows the newest entry of the line and is overwritten by the next one
// kept for it.
const TTextLinePixelMetrics& TTextGlyphRun::KeepLineMetrics(std::int32_t ALine, TTextLinePixelMetrics AMetrics) const
{
    const auto p = static_cast<std::size_t>(ParagraphAtLine(std::clamp(ALine, 0, LineCount() - 1)));
    const TParagraph& paragraph = *FParagraphs[p];
    const auto local = static_cast<std::size_t>(std::clamp(ALine - FFirstLines[p], 0, paragraph.LineCount() - 1));
    if (paragraph.PixelMetrics.size() < static_cast<std::size_t>(paragraph.LineCount()))
        paragraph.PixelMetrics.resize(static_cast<std::size_t>(paragraph.LineCount()));
    auto& kept = paragraph.PixelMetrics[local];
    kept[1] = std::move(kept[0]);
    return kept[0] = std::move(AMetrics);
}

// Replaces ACount paragraphs from AFirst by AParagraphs. Totals are corrected by what goes and
// what comes, so the untouched paragraphs are not laid out again.
void TTextGlyphRun::Splice(std::int32_t AFirst, std::int32_t ACount,
                           std::vector<std::unique_ptr<TParagraph>> AParagraphs)
{
    const auto first = static_cast<std::size_t>(AFirst);
    const auto count = static_cast<std::size_t>(ACount);
    // The lines of the paragraphs that go, and of those that come.
    const std::int32_t lineFrom = first < FFirstLines.size() ? FFirstLines[first] : 0;
    std::int32_t oldLines = 0;
    for (std::size_t p = first; p < first + count; ++p) {
        const TParagraph& gone = *FParagraphs[p];
        oldLines += gone.LineCount();
        FLength -= gone.Length;
        FGlyphCount -= static_cast<std::int32_t>(gone.Glyphs.size());
        FMissingGlyphCount -= static_cast<std::int32_t>(gone.MissingGlyphs.size());
        FBlockingParagraphs -= gone.Blocking ? 1 : 0;
    }
    std::vector<std::int32_t> newWidths;
    // The widths and counts must be taken now, because the paragraphs are moved out of AParagraphs
    // further down.
    for (const auto& come : AParagraphs) {
        newWidths.insert(newWidths.end(), come->LineWidths.begin(), come->LineWidths.end());
        FLength += come->Length;
        FGlyphCount += static_cast<std::int32_t>(come->Glyphs.size());
        FMissingGlyphCount += static_cast<std::int32_t>(come->MissingGlyphs.size());
        FBlockingParagraphs += come->Blocking ? 1 : 0;
    }
    const auto lineAt = FLineWidths.begin() + lineFrom;
    FLineWidths.erase(lineAt, lineAt + oldLines);
    // The position is taken afresh from begin(), as the erase has invalidated the iterator used
    // for it; the paragraphs below are handled the same way.
    FLineWidths.insert(FLineWidths.begin() + lineFrom, newWidths.begin(), newWidths.end());

    const auto at = FParagraphs.begin() + static_cast<std::ptrdiff_t>(first);
    FParagraphs.erase(at, at + static_cast<std::ptrdiff_t>(count));
    FParagraphs.insert(FParagraphs.begin() + static_cast<std::ptrdiff_t>(first),
                       std::make_move_iterator(AParagraphs.begin()), std::make_move_iterator(AParagraphs.end()));

    // The paragraphs from the splice on start elsewhere now.
    const std::size_t n = FParagraphs.size();
    FStarts.resize(n);
    FFirstLines.resize(n);
    FGlyphsBefore.resize(n);
    FMissingBefore.resize(n);
    // Entries before the splice still hold, and each later one follows from its predecessor. When
    // the middle paragraph of starts 0, 4, 9 grows from 5 to 6 units, they become 0, 4, 10.
    for (std::size_t p = first; p < n; ++p) {
        if (p == 0) {
            FStarts[0] = FFirstLines[0] = FGlyphsBefore[0] = FMissingBefore[0] = 0;
            continue;
        }
        const TParagraph& before = *FParagraphs[p - 1];
        FStarts[p] = FStarts[p - 1] + before.Length;
        FFirstLines[p] = FFirstLines[p - 1] + before.LineCount();
        FGlyphsBefore[p] = FGlyphsBefore[p - 1] + static_cast<std::int32_t>(before.Glyphs.size());
        FMissingBefore[p] = FMissingBefore[p - 1] + static_cast<std::int32_t>(before.MissingGlyphs.size());
    }
    FAllGlyphsValid = false;
    FAllGlyphs.clear();
    UpdateBlock();
}

void TTextGlyphRun::UpdateBlock()
{
    std::int32_t blockWidth = 0;
    for (std::int32_t width : FLineWidths) blockWidth = std::max(blockWidth, width);
    // A wrapped block is as wide as its wrap width even when no line fills it.
    if (FOptions.WrapColumns > 0 && FOptions.WrapColumns >= blockWidth) blockWidth = FOptions.WrapColumns;
    FBlockWidth = blockWidth;
    if (IsVerticalTextDirection(FOptions.Direction)) {
        FWidth = LineCount();
        FHeight = blockWidth;
    } else {
        FWidth = blockWidth;
        FHeight = LineCount();
    }
}

// AText is the whole text after the edit, while AOffset and ARemoved refer to the text laid out so
// far, of which the run still has the starts and the length. Outside the edit both texts must
// agree, since the other paragraphs are kept as they are.
void TTextGlyphRun::ReplaceText(std::u16string_view AText, std::int32_t AOffset, std::int32_t ARemoved,
                                std::int32_t AInserted)
{
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;
    TouchedTextParagraphs(FStarts, FLength, {AOffset, ARemoved, AInserted}, first, last, from, to);
    std::vector<std::unique_ptr<TParagraph>> paragraphs;
    for (const auto& [start, end] : SplitTextParagraphs(AText, from, to))
        paragraphs.push_back(
            LayoutParagraph(AText.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))));
    Splice(first, last - first + 1, std::move(paragraphs));
}

// Each span includes its break. "ab", CR LF, "cd", LF gives 0..4, 4..7 and the empty 7..7, for a
// break at the text's end opens one more paragraph; an empty text gives 0..0.
std::vector<std::pair<std::int32_t, std::int32_t>> SplitTextParagraphs(std::u16string_view AText, std::int32_t AFrom,
                                                                       std::int32_t ATo)
{
    const auto length = static_cast<std::int32_t>(AText.size());
    std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    std::int32_t start = AFrom;
    while (true) {
        std::int32_t end = start;
        while (end < ATo && AText[static_cast<std::size_t>(end)] != 13 && AText[static_cast<std::size_t>(end)] != 10)
            ++end;
        if (end >= ATo) {
            // An empty span is added just at the end of the text. Elsewhere the range ends where
            // an existing paragraph begins.
            if (start < ATo || ATo == length) spans.emplace_back(start, ATo);
            break;
        }
        end += AText[static_cast<std::size_t>(end)] == 13 && end + 1 < length &&
                       AText[static_cast<std::size_t>(end) + 1] == 10
                   ? 2
                   : 1;
        spans.emplace_back(start, end);
        start = end;
        // The range ended with a break and the text goes on, so the paragraph after it is already
        // in the run.
        if (start == ATo && ATo < length) break;
    }
    return spans;
}

void TouchedTextParagraphs(std::span<const std::int32_t> AStarts, std::int32_t AOldLength, const TTextEdit& AEdit,
                           std::int32_t& AFirst, std::int32_t& ALast, std::int32_t& AFrom, std::int32_t& ATo)
{
    using text_glyph_run_cpp::ParagraphAt;
    // The unit before the edit counts as touched, as the edit may change the break there. With
    // "a", CR, "b" and an LF inserted at offset 2, CR and LF become one break, so paragraph 0 must
    // be laid out again too.
    AFirst = ParagraphAt(AStarts, std::max(AEdit.Offset - 1, 0));
    // The paragraph holding the first unit after the removed ones is included, since removing a
    // break joins it to the text before.
    ALast = ParagraphAt(AStarts, AEdit.Offset + AEdit.Removed);
    AFrom = AStarts[static_cast<std::size_t>(AFirst)];
    const std::int32_t oldEnd = static_cast<std::size_t>(ALast) + 1 < AStarts.size()
                                    ? AStarts[static_cast<std::size_t>(ALast) + 1]
                                    : AOldLength;
    // What follows the touched paragraphs moves by the difference of the two lengths. In the same
    // example the old end 3 becomes 4.
    ATo = oldEnd + AEdit.Inserted - AEdit.Removed;
}

// Finds one edit that turns AOld into ANew by cutting off their common head and then their common
// tail; equal texts give an edit that removes and inserts nothing. It may start or end inside a
// surrogate pair, which does not disturb ReplaceText, as that lays out whole paragraphs.
TTextEdit FindTextEdit(std::u16string_view AOld, std::u16string_view ANew)
{
    // Typed into a long text, this runs at every key: blocks of units go through memcmp, which
    // compares many at once, and only the block that differs unit by unit.
    constexpr std::size_t Block = 64;
    constexpr std::size_t BlockBytes = Block * sizeof(char16_t);
    const std::size_t shorter = std::min(AOld.size(), ANew.size());
    std::size_t head = 0;
    while (head + Block <= shorter && std::memcmp(AOld.data() + head, ANew.data() + head, BlockBytes) == 0)
        head += Block;
    while (head < shorter && AOld[head] == ANew[head]) ++head;
    // The tail may use only what the head left of the shorter text. From "aaa" to "aaaa" the head
    // is 3 and the tail 0, which gives one unit inserted at 3; an unlimited tail would count the
    // same units twice and make the removed length negative.
    std::size_t tail = 0;
    while (tail + Block <= shorter - head &&
           std::memcmp(AOld.data() + AOld.size() - tail - Block, ANew.data() + ANew.size() - tail - Block,
                       BlockBytes) == 0)
        tail += Block;
    while (tail < shorter - head && AOld[AOld.size() - 1 - tail] == ANew[ANew.size() - 1 - tail]) ++tail;
    return {static_cast<std::int32_t>(head), static_cast<std::int32_t>(AOld.size() - head - tail),
            static_cast<std::int32_t>(ANew.size() - head - tail)};
}

// Also sets the caller's map to the kind and sequence of the options, besides the setup that the
// run does for itself. The text enters as an insertion into an empty run, and an empty text leaves
// the constructor's single empty paragraph.
std::unique_ptr<TTextGlyphRun> BuildTextGlyphRun(std::u16string_view AText, const TTextPlacementOptions& AOptions,
                                                 TTextCharacterMap* AMap)
{
    if (AMap == nullptr) throw EArgumentNilException("ACharacterMap");
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    AMap->SetKind(options.MapKind);
    AMap->SetSequenceFirstCodePoint(options.SequenceFirstCodePoint);
    AMap->SetSequenceStartIndex(options.SequenceStartIndex);
    auto run = std::make_unique<TTextGlyphRun>(options, *AMap);
    if (!AText.empty()) run->ReplaceText(AText, 0, 0, static_cast<std::int32_t>(AText.size()));
    return run;
}

} // namespace orvik

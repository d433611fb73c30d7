#pragma once
// Text laid out on a grid of character cells: every code point mapped to a character and given a
// column and row, a caret for every UTF-16 offset, the code points without a mapping and the block
// size. Pixel geometry comes later (renderers, editing layout).
#include "model/Geometry.h"
#include "texttool/TextPlacementOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace orvik {

struct TTextGlyphPlacement {
    std::uint32_t CodePoint = 0;
    std::int32_t SourceOffset = 0; // 1-based position of the first UTF-16 unit
    std::int32_t CharacterIndex = 0;
    bool Attribute = false;
    bool UsedReplacement = false;
    std::int32_t Column = 0;
    std::int32_t Row = 0;
};

struct TTextCaretPlacement {
    std::int32_t SourceOffset = 0; // 0-based: offset k lies before unit k
    std::int32_t Column = 0;
    std::int32_t Row = 0;
};

struct TTextMissingGlyph {
    std::uint32_t CodePoint = 0;
    std::int32_t SourceOffset = 0; // 1-based
};

class TTextGlyphRun;

// A nil map raises; the map's kind, first code point and start index are taken from the options.
std::unique_ptr<TTextGlyphRun> BuildTextGlyphRun(std::u16string_view AText, const TTextPlacementOptions& AOptions,
                                                 TTextCharacterMap* AMap);

// Pixel metrics of a line of proportional text, kept with the line until its paragraph is laid out
// again. Key names what they were made from and stays alive with them, so that the same key means
// the same metrics.
struct TTextLinePixelMetrics {
    std::shared_ptr<const void> Key;
    std::vector<std::int32_t> CellOffsets;
    std::int32_t Width = 0;
};

// The run is kept per paragraph (the text up to and with a line break): a paragraph is laid out
// alone, from column 0 of a fresh line, so an edit lays out again only the paragraphs it touches.
// Positions that depend on the whole block (the line a paragraph starts on, alignment and
// direction) are worked out when asked.
class TTextGlyphRun {
public:
    TTextGlyphRun(const TTextPlacementOptions& AOptions, const TTextCharacterMap& AMap);
    ~TTextGlyphRun();
    TTextGlyphRun(const TTextGlyphRun&) = delete;
    TTextGlyphRun& operator=(const TTextGlyphRun&) = delete;

    std::int32_t CaretCount() const { return FLength + 1; }
    std::int32_t GlyphCount() const { return FGlyphCount; }
    std::int32_t MissingGlyphCount() const { return FMissingGlyphCount; }
    std::int32_t LineCount() const { return static_cast<std::int32_t>(FLineWidths.size()); }
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    bool HasBlockingMissingGlyphs() const { return FBlockingParagraphs > 0; }

    TTextCaretPlacement GetCaret(std::int32_t AIndex) const;
    // AIndex is a logical line, before the direction is applied.
    std::int32_t GetLineWidth(std::int32_t AIndex) const;
    TTextMissingGlyph GetMissingGlyph(std::int32_t AIndex) const;
    // Every glyph in text order, gathered at the first ask after a change.
    const std::vector<TTextGlyphPlacement>& Glyphs() const;
    // The glyphs of the logical lines AFirstLine..ALastLine - 1 in text order, placed as Glyphs().
    void ForEachLineGlyph(std::int32_t AFirstLine, std::int32_t ALastLine,
                          const std::function<void(const TTextGlyphPlacement&)>& AVisit) const;
    // The placed carets of a logical line at its first and its last column: every other caret of
    // the line lies between them.
    void LineCaretSpan(std::int32_t ALine, TTextCaretPlacement& AFirst, TTextCaretPlacement& ALast) const;
    // Metrics kept with a line under AKey, or nullptr.
    const TTextLinePixelMetrics* KeptLineMetrics(std::int32_t ALine, const void* AKey) const;
    const TTextLinePixelMetrics& KeepLineMetrics(std::int32_t ALine, TTextLinePixelMetrics AMetrics) const;

    // AText is the new text, which differs from the one laid out in the ARemoved units at AOffset,
    // now AInserted units.
    void ReplaceText(std::u16string_view AText, std::int32_t AOffset, std::int32_t ARemoved, std::int32_t AInserted);

private:
    struct TParagraph;
    friend std::unique_ptr<TTextGlyphRun> BuildTextGlyphRun(std::u16string_view, const TTextPlacementOptions&,
                                                            TTextCharacterMap*);

    std::unique_ptr<TParagraph> LayoutParagraph(std::u16string_view AText) const;
    std::int32_t ParagraphAtOffset(std::int32_t AOffset) const;
    std::int32_t ParagraphAtLine(std::int32_t ALine) const;
    // Glyph and caret cells from a logical line and column; a glyph spans one cell, a caret none.
    void Place(std::int32_t ALine, std::int32_t AColumn, std::int32_t ASpan, std::int32_t& AColumnOut,
               std::int32_t& ARowOut) const;
    void Splice(std::int32_t AFirst, std::int32_t ACount, std::vector<std::unique_ptr<TParagraph>> AParagraphs);
    void UpdateBlock();

    TTextPlacementOptions FOptions; // normalised
    TTextCharacterMap FMap;
    std::vector<std::unique_ptr<TParagraph>> FParagraphs; // at least one
    // Per paragraph: its first UTF-16 offset, first line, glyphs and missing glyphs before it.
    std::vector<std::int32_t> FStarts;
    std::vector<std::int32_t> FFirstLines;
    std::vector<std::int32_t> FGlyphsBefore;
    std::vector<std::int32_t> FMissingBefore;
    std::vector<std::int32_t> FLineWidths;
    std::int32_t FLength = 0;
    std::int32_t FGlyphCount = 0;
    std::int32_t FMissingGlyphCount = 0;
    std::int32_t FBlockingParagraphs = 0;
    std::int32_t FBlockWidth = 0; // before the direction is applied
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    mutable std::vector<TTextGlyphPlacement> FAllGlyphs;
    mutable bool FAllGlyphsValid = false;
};

// Where a text edit lies: the units from Offset on that were Removed long are now Inserted long.
struct TTextEdit {
    std::int32_t Offset = 0;
    std::int32_t Removed = 0;
    std::int32_t Inserted = 0;
};
// The one edit that turns AOld into ANew, found from the longest common start and end.
TTextEdit FindTextEdit(std::u16string_view AOld, std::u16string_view ANew);

// A paragraph is the text up to and with a line break: LF, CR LF, or a CR that no LF follows. A
// text that ends with a break ends with an empty paragraph; an empty text is one empty paragraph.
// The paragraphs of AText from AFrom (a paragraph's start) to ATo (a paragraph's end), as
// (start, end) pairs.
std::vector<std::pair<std::int32_t, std::int32_t>> SplitTextParagraphs(std::u16string_view AText, std::int32_t AFrom,
                                                                       std::int32_t ATo);
// The paragraphs an edit touches, from the one before it (a CR there may now meet an LF) to the
// one that holds the first unit after it, given every paragraph's start in the old text of
// AOldLength units; and the span of the new text, AFrom..ATo, whose paragraphs replace them. The
// breaks at both ends of that span are the old ones.
void TouchedTextParagraphs(std::span<const std::int32_t> AStarts, std::int32_t AOldLength, const TTextEdit& AEdit,
                           std::int32_t& AFirst, std::int32_t& ALast, std::int32_t& AFrom, std::int32_t& ATo);

// The block start along one axis: the anchor is the left edge, the centre or the last cell.
std::int32_t AlignedStart(std::int32_t AAnchorCoordinate, std::int32_t AExtent, TTextHorizontalAlignment AAlignment);
bool IsVerticalTextDirection(TTextDirection ADirection);
// The shift that aligns AUsed within AAvailable: none, half (toward zero) or all of the difference.
std::int32_t AlignmentOffset(std::int32_t AAvailable, std::int32_t AUsed, TTextHorizontalAlignment AAlignment);
// Top-left of a block whose anchor is AAnchor: only X moves for horizontal text, only Y for vertical.
TPoint TextOriginFromAnchor(TPoint AAnchor, std::int32_t AWidth, std::int32_t AHeight,
                            const TTextPlacementOptions& AOptions);
TPoint TextAnchorFromOrigin(TPoint AOrigin, std::int32_t AWidth, std::int32_t AHeight,
                            const TTextPlacementOptions& AOptions);
// APosition is 1-based and advances past the code point; a valid surrogate pair is one code
// point, a lone surrogate is returned as it is.
bool ReadTextCodePoint(std::u16string_view AText, std::int32_t& APosition, std::uint32_t& ACodePoint);

} // namespace orvik

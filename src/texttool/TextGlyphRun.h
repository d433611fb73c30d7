#pragma once
// Text laid out on a grid of character cells: every code point mapped to a character and given a
// column and row, a caret for every UTF-16 offset, the code points without a mapping and the block
// size. Pixel geometry comes later (renderers, editing layout).
#include "model/Geometry.h"
#include "texttool/TextPlacementOptions.h"

#include <cstdint>
#include <memory>
#include <string_view>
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

class TTextGlyphRun {
public:
    std::int32_t CaretCount() const { return static_cast<std::int32_t>(FCarets.size()); }
    std::int32_t GlyphCount() const { return static_cast<std::int32_t>(FGlyphs.size()); }
    std::int32_t MissingGlyphCount() const { return static_cast<std::int32_t>(FMissingGlyphs.size()); }
    std::int32_t LineCount() const { return static_cast<std::int32_t>(FLineWidths.size()); }
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    bool HasBlockingMissingGlyphs() const { return FHasBlockingMissingGlyphs; }

    TTextCaretPlacement GetCaret(std::int32_t AIndex) const;
    // AIndex is a logical line, before the direction is applied.
    std::int32_t GetLineWidth(std::int32_t AIndex) const;
    TTextMissingGlyph GetMissingGlyph(std::int32_t AIndex) const;
    const std::vector<TTextGlyphPlacement>& Glyphs() const { return FGlyphs; }

    void Clear();

private:
    friend std::unique_ptr<TTextGlyphRun> BuildTextGlyphRun(std::u16string_view, const TTextPlacementOptions&,
                                                            TTextCharacterMap*);

    void AddGlyph(std::uint32_t ACodePoint, std::int32_t ASourceOffset, std::int32_t ACharacterIndex, bool AAttribute,
                  bool AUsedReplacement, std::int32_t AColumn, std::int32_t ARow);
    void AddMissingGlyph(std::uint32_t ACodePoint, std::int32_t ASourceOffset);
    void SetCaret(std::int32_t AIndex, std::int32_t AColumn, std::int32_t ARow);
    void EnsureLine(std::int32_t ARow);
    void ExtendLineWidth(std::int32_t ARow, std::int32_t AWidth);
    void ApplyAlignmentAndDirection(const TTextPlacementOptions& AOptions, std::int32_t ABlockWidth);

    std::vector<TTextCaretPlacement> FCarets;
    std::vector<TTextGlyphPlacement> FGlyphs;
    std::vector<TTextMissingGlyph> FMissingGlyphs;
    std::vector<std::int32_t> FLineWidths;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    bool FHasBlockingMissingGlyphs = false;
};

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

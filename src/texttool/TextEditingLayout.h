#pragma once
// Carets and character quads of text being typed on the canvas, in image pixels: one caret per
// UTF-16 offset and one quad per UTF-16 unit, with hit tests for clicks.
#include "model/Geometry.h"
#include "texttool/TextGlyphRun.h"
#include "texttool/TextPlacementOptions.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvik {

struct TTextEditingCaret {
    TPoint StartPoint;
    TPoint EndPoint;
    bool operator==(const TTextEditingCaret&) const = default;
};

// Start of caret k, start of caret k + 1, end of caret k + 1, end of caret k.
struct TTextEditingCharacter {
    std::array<TPoint, 4> Points{};
    bool operator==(const TTextEditingCharacter&) const = default;
};

// A character's quad is made of its two carets; only the carets are kept.
struct TTextEditingLayout {
    TRect FBounds; // union of every caret's bounds
    std::vector<TRect> FCaretBounds;
    std::vector<TTextEditingCaret> FCarets;
    bool FVerticalFlow = false; // carets are horizontal bars

    // Both keep the memory of the arrays for the next layout of a text of about the same length.
    void Clear();
    void Initialize(std::int32_t ATextLength, bool AVerticalFlow);
    void SetCaretBounds(std::int32_t AIndex, const TRect& ARect);
    void SetCaretSegment(std::int32_t AIndex, TPoint AStart, TPoint AEnd);
    std::int32_t CaretCount() const { return static_cast<std::int32_t>(FCarets.size()); }
    bool TryCaretSegment(std::int32_t AIndex, TTextEditingCaret& ACaret) const;
    bool TryCharacter(std::int32_t AIndex, TTextEditingCharacter& ACharacter) const;
    bool IsEmpty() const { return FCaretBounds.empty(); }
    // The caret whose midpoint is nearest; a negative tolerance accepts any distance.
    bool HitTest(TPoint APoint, std::int32_t& AOffset, std::int32_t ATolerance) const;
    bool ContainsPoint(TPoint APoint) const;

private:
    void GrowBounds(const TRect& ARect);
};

// Fixed-pitch charset text.
void BuildTextEditingLayout(const TTextGlyphRun* ARun, std::int32_t ATextLength, TPoint AAnchor,
                            TTextEditingLayout& ALayout, const TTextPlacementOptions& AOptions, TTextSize AGlyphSize);
// Proportional charset text, with the advances of the proportional renderer.
void BuildAutomaticMetricsEditingLayout(const TTextGlyphRun* ARun, std::int32_t ATextLength,
                                        const TAtariCharsetGlyphSource* ASource, TTextEditingLayout& ALayout,
                                        const TTextPlacementOptions& AOptions, TPoint AAnchor);
// The raster transform applied to caret end points.
void TransformTextEditingLayout(const TTextEditingLayout& ASource, const TRect& ASourceRect, const TRect& ATargetRect,
                                TTextEditingLayout& ATarget, const TTextPlacementOptions& AOptions);

} // namespace orvik

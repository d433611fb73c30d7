#pragma once
// Carets and character quads of text being typed on the canvas, in image pixels: one caret per
// UTF-16 offset and one quad per UTF-16 unit, with hit tests for clicks.
#include "model/Geometry.h"
#include "texttool/TextGlyphRun.h"
#include "texttool/TextPlacementOptions.h"
#include "texttool/TextRaster.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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

// The size of a fixed-pitch block of ARun's cells in glyphs of AGlyphSize, as its carets reckon it.
TTextSize FixedPitchTextBlockSize(const TTextGlyphRun& ARun, const TTextPlacementOptions& AOptions, TTextSize AGlyphSize);
// Fixed-pitch charset text.
void BuildTextEditingLayout(const TTextGlyphRun* ARun, std::int32_t ATextLength, TPoint AAnchor,
                            TTextEditingLayout& ALayout, const TTextPlacementOptions& AOptions, TTextSize AGlyphSize);
// Proportional charset text, with the advances of the proportional renderer; AGlyphHeight is the
// source's.
void BuildAutomaticMetricsEditingLayout(const TTextGlyphRun* ARun, std::int32_t ATextLength,
                                        const TTextAutomaticMetrics& AMetrics, std::int32_t AGlyphHeight,
                                        TTextEditingLayout& ALayout, const TTextPlacementOptions& AOptions,
                                        TPoint AAnchor);
// The raster transform applied to caret end points.
void TransformTextEditingLayout(const TTextEditingLayout& ASource, const TRect& ASourceRect, const TRect& ATargetRect,
                                TTextEditingLayout& ATarget, const TTextPlacementOptions& AOptions);

// Carets of text laid out line by line, each line with the X of every caret in it: the carets of
// left-to-right text in an installed font. Caret k is found by its line; the builder's layout
// (Gather) gives line after line its carets, then the carets in its break at the line's end, so
// that a line's first caret replaces the last caret of the break before it.
struct TTextCaretLines {
    struct TLine {
        std::int32_t StartOffset = 0;
        std::int32_t EndOffset = 0; // the line is StartOffset..EndOffset - 1
        std::int32_t BreakLength = 0;
        std::int32_t Left = 0;
        std::int32_t Top = 0;
        std::int32_t Width = 0;
        // From Left, for the offsets StartOffset..EndOffset; kept with the line's paragraph.
        std::shared_ptr<const std::vector<std::int32_t>> CaretX;
        std::int32_t MinCaretX = 0;
        std::int32_t MaxCaretX = 0;
    };
    std::vector<TLine> Lines;
    std::int32_t TextLength = 0;
    std::int32_t LineHeight = 1;

    TRect CaretRect(std::int32_t AIndex) const;
    // The union of every rectangle Gather sets, those later replaced included; and the smallest
    // and largest end point of the carets that stay (right and bottom inclusive).
    void Extents(TRect& ABounds, TRect& APoints) const;
    void Gather(TTextEditingLayout& ALayout) const;
};

// The editing layout worked out caret by caret when asked, so that typing into a
// long text costs the carets drawn, not all of them; its bounds come from the run's lines. It
// equals what the builders above lay out, which the hit tests use: they gather the whole layout
// at their first ask. The run is shared, so that the layout stays safe to ask until it is set
// again after the run changed.
class TTextCaretLayout {
public:
    void Clear();
    void SetFixedPitch(std::shared_ptr<const TTextGlyphRun> ARun, std::int32_t ATextLength, TPoint AAnchor,
                       const TTextPlacementOptions& AOptions, TTextSize AGlyphSize);
    void SetProportional(std::shared_ptr<const TTextGlyphRun> ARun, std::int32_t ATextLength,
                         std::shared_ptr<const TTextAutomaticMetrics> AMetrics, std::int32_t AGlyphHeight,
                         TPoint AAnchor, const TTextPlacementOptions& AOptions);
    void SetLines(std::shared_ptr<const TTextCaretLines> ALines);
    // A layout laid out whole (text on a path).
    void SetLayout(TTextEditingLayout ALayout);
    // TransformTextEditingLayout on the way out; nothing for an empty layout or rectangle.
    void Transform(const TRect& ASourceRect, const TRect& ATargetRect, const TTextPlacementOptions& AOptions);

    std::int32_t CaretCount() const { return FCaretCount; }
    bool IsEmpty() const { return FCaretCount == 0; }
    // The union of every caret's bounds.
    const TRect& Bounds() const { return FBounds; }
    bool TryCaretSegment(std::int32_t AIndex, TTextEditingCaret& ACaret) const;
    bool TryCharacter(std::int32_t AIndex, TTextEditingCharacter& ACharacter) const;
    bool HitTest(TPoint APoint, std::int32_t& AOffset, std::int32_t ATolerance) const;
    bool ContainsPoint(TPoint APoint) const;
    const TTextEditingLayout& Gathered() const;

private:
    enum class TKind : std::uint8_t { None, FixedPitch, Proportional, Lines, Whole };
    // Caret k as the builder sets it, before the transform.
    TTextEditingCaret BaseSegment(std::int32_t AIndex) const;
    TPoint MapPoint(TPoint APoint) const;
    void GatherBase(TTextEditingLayout& ALayout) const;

    TKind FKind = TKind::None;
    std::shared_ptr<const TTextGlyphRun> FRun;
    std::shared_ptr<const TTextAutomaticMetrics> FMetrics;
    std::shared_ptr<const TTextCaretLines> FLines;
    TTextEditingLayout FWhole;
    std::int32_t FTextLength = 0;
    std::int32_t FCaretCount = 0;
    std::int32_t FPlaced = 0; // carets the run places; the rest stay at (0, 0)
    TPoint FAnchor;
    TTextPlacementOptions FOptions;
    TTextSize FGlyphSize;
    TPoint FOrigin;
    std::int32_t FPitchX = 1;
    std::int32_t FPitchY = 1;
    std::int32_t FBlockWidth = 1;
    bool FVerticalFlow = false;
    TRect FBounds;
    // The smallest and largest X and Y of every caret end point, as a rectangle with its right
    // and bottom edges inclusive.
    TRect FPointExtent;
    bool FTransformed = false;
    TRect FSourceRect;
    TRect FTargetRect;
    TTextPlacementOptions FTransformOptions;
    std::int32_t FScaledWidth = 1;
    std::int32_t FScaledHeight = 1;
    mutable std::optional<TTextEditingLayout> FGathered;
};

} // namespace orvik

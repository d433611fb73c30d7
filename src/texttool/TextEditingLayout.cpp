/*
 * Works out where the carets of a laid-out text stand and answers which caret or character lies at
 * a point. TTextEditingLayout stores finished carets, and free builders fill it from a glyph run,
 * on a fixed pitch or with proportional metrics. TTextCaretLayout keeps a source instead and
 * computes single carets on request; point queries make it build the full layout once and cache
 * it. Its setters clear the earlier state, mapping included, so Transform has to follow the
 * setter. For glyph runs both routes use the same placement and transform helpers, so a single
 * caret matches the full layout.
 */
#include "texttool/TextEditingLayout.h"

#include "texttool/TextRaster.h"

#include <algorithm>

namespace orvik {

namespace text_editing_layout_cpp {
namespace {

// An index outside the list gives false and a default value, so the caller never keeps a stale
// result from an earlier call.
template <typename T>
bool TryAt(const std::vector<T>& items, std::int32_t index, T& value)
{
    if (index < 0 || index >= static_cast<std::int32_t>(items.size())) {
        value = T{};
        return false;
    }
    value = items[static_cast<std::size_t>(index)];
    return true;
}

} // namespace
} // namespace text_editing_layout_cpp

void TTextEditingLayout::Clear()
{
    FBounds = {};
    FCaretBounds.clear();
    FCarets.clear();
    FVerticalFlow = false;
}

// A text of n characters has n + 1 carets, one before each character and one after the last:
// length 3 gives offsets 0 to 3. A negative length counts as 0 and still gives one caret. Carets
// that nobody sets afterwards stay at the zero default.
void TTextEditingLayout::Initialize(std::int32_t ATextLength, bool AVerticalFlow)
{
    Clear();
    const std::size_t n = static_cast<std::size_t>(std::max(ATextLength, 0));
    FCaretBounds.assign(n + 1, TRect{});
    FCarets.assign(n + 1, TTextEditingCaret{});
    FVerticalFlow = AVerticalFlow;
}

// The bounds only grow until the next Clear or Initialize. Placing a caret again moves the caret
// but leaves its old rectangle counted, which TTextCaretLines::Extents reproduces.
void TTextEditingLayout::GrowBounds(const TRect& ARect)
{
    // Empty bounds are replaced, not merged, so the zero rectangle set by Clear does not pull the
    // result towards the point 0,0.
    if (FBounds.IsEmpty()) {
        FBounds = ARect;
    } else if (!ARect.IsEmpty()) {
        FBounds.Left = std::min(FBounds.Left, ARect.Left);
        FBounds.Top = std::min(FBounds.Top, ARect.Top);
        FBounds.Right = std::max(FBounds.Right, ARect.Right);
        FBounds.Bottom = std::max(FBounds.Bottom, ARect.Bottom);
    }
}

void TTextEditingLayout::SetCaretBounds(std::int32_t AIndex, const TRect& ARect)
{
    if (AIndex < 0 || AIndex >= CaretCount()) return;
    const auto i = static_cast<std::size_t>(AIndex);
    FCaretBounds[i] = ARect;
    // The segment is the left edge of the rectangle, or its top edge when the text flows
    // vertically. The rectangle 10,20,11,36 gives the segment 10,20 to 10,36 in horizontal flow
    // and 10,20 to 11,20 in vertical flow.
    FCarets[i] = FVerticalFlow ? TTextEditingCaret{{ARect.Left, ARect.Top}, {ARect.Right, ARect.Top}}
                               : TTextEditingCaret{{ARect.Left, ARect.Top}, {ARect.Left, ARect.Bottom}};
    GrowBounds(ARect);
}

// Takes a segment of any slant and either direction, as flips and turns produce them. The flow
// flag plays no part here.
void TTextEditingLayout::SetCaretSegment(std::int32_t AIndex, TPoint AStart, TPoint AEnd)
{
    if (AIndex < 0 || AIndex >= CaretCount()) return;
    const auto i = static_cast<std::size_t>(AIndex);
    FCarets[i] = {AStart, AEnd};
    // Right and bottom lie one past the larger coordinate, so even a segment of no length has a
    // rectangle that is not empty. The segment 10,20 to 10,36 gives 10,20,11,37, one pixel taller
    // than the rectangle SetCaretBounds would have kept for it.
    FCaretBounds[i] = {std::min(AStart.X, AEnd.X), std::min(AStart.Y, AEnd.Y), std::max(AStart.X, AEnd.X) + 1,
                       std::max(AStart.Y, AEnd.Y) + 1};
    GrowBounds(FCaretBounds[i]);
}

bool TTextEditingLayout::TryCaretSegment(std::int32_t AIndex, TTextEditingCaret& ACaret) const
{
    return text_editing_layout_cpp::TryAt(FCarets, AIndex, ACaret);
}

bool TTextEditingLayout::TryCharacter(std::int32_t AIndex, TTextEditingCharacter& ACharacter) const
{
    ACharacter = {};
    // A character needs the caret on each side of it, so the last caret starts none: with 4 carets
    // the valid indexes are 0 to 2.
    if (AIndex < 0 || AIndex + 1 >= CaretCount()) return false;
    const TTextEditingCaret& a = FCarets[static_cast<std::size_t>(AIndex)];
    const TTextEditingCaret& b = FCarets[static_cast<std::size_t>(AIndex) + 1];
    // The corners go round the outline: start, next start, next end, end. ContainsPoint walks the
    // sides in this order, and swapping two corners would cross them.
    ACharacter.Points = {a.StartPoint, b.StartPoint, b.EndPoint, a.EndPoint};
    return true;
}

// Picks the caret whose midpoint is nearest to the point. AOffset receives that caret even when
// the tolerance makes the result false; only a layout without carets leaves it at 0. A negative
// tolerance means no limit.
bool TTextEditingLayout::HitTest(TPoint APoint, std::int32_t& AOffset, std::int32_t ATolerance) const
{
    AOffset = 0;
    if (FCarets.empty()) return false;
    // A distance is never negative, so -1 marks that no caret has been measured yet.
    std::int64_t best = -1;
    for (std::size_t i = 0; i < FCarets.size(); ++i) {
        const TTextEditingCaret& caret = FCarets[i];
        const std::int64_t mx = (std::int64_t(caret.StartPoint.X) + caret.EndPoint.X) / 2;
        const std::int64_t my = (std::int64_t(caret.StartPoint.Y) + caret.EndPoint.Y) / 2;
        // Differences and squares are taken in 64 bits, because the square of a large 32-bit
        // distance would not fit.
        const std::int64_t dx = APoint.X - mx;
        const std::int64_t dy = APoint.Y - my;
        const std::int64_t distance = dx * dx + dy * dy;
        if (best < 0 || distance < best) { // a tie keeps the lower offset
            best = distance;
            AOffset = static_cast<std::int32_t>(i);
        }
    }
    // Both sides are squared, which avoids a root: 3 across and 4 down give 25, which a tolerance
    // of 5 still accepts.
    return ATolerance < 0 || best <= std::int64_t(ATolerance) * ATolerance;
}

bool TTextEditingLayout::ContainsPoint(TPoint APoint) const
{
    // The bounds are a cheap first test that spares the walk over the characters for points well
    // outside the text.
    if (FBounds.IsEmpty() || !TextRectContains(FBounds, APoint)) return false;
    TTextEditingCharacter character;
    for (std::int32_t k = 0; TryCharacter(k, character); ++k) {
        bool positive = false;
        bool negative = false;
        for (std::size_t i = 0; i < 4; ++i) {
            const TPoint& p = character.Points[i];
            const TPoint& q = character.Points[(i + 1) % 4];
            // The sign tells on which side of the line from p to q the point lies. Zero means on
            // the line and sets neither flag, so points on an outline count as inside.
            const std::int64_t cross = (std::int64_t(q.X) - p.X) * (std::int64_t(APoint.Y) - p.Y) -
                                       (std::int64_t(q.Y) - p.Y) * (std::int64_t(APoint.X) - p.X);
            if (cross > 0) positive = true;
            if (cross < 0) negative = true;
        }
        // Inside a convex outline all sides give the same sign. Either sign will do, because a
        // single flip reverses the direction in which the corners run.
        if (!(positive && negative)) return true;
    }
    return false;
}

// The spacing after the last column and row is not counted. Five columns of glyphs 8 wide with
// spacing 2 take 4 * 10 + 8 = 48 pixels. A run without columns is 1 wide, and one without rows is
// still one glyph high.
TTextSize FixedPitchTextBlockSize(const TTextGlyphRun& ARun, const TTextPlacementOptions& AOptions, TTextSize AGlyphSize)
{
    // A large negative spacing could bring the step to zero or below; at least 1 keeps the columns
    // advancing.
    const std::int32_t pitchX = std::max(AGlyphSize.Width + AOptions.SpacingX, 1);
    const std::int32_t pitchY = std::max(AGlyphSize.Height + AOptions.SpacingY, 1);
    return {ARun.Width() <= 0 ? 1 : (ARun.Width() - 1) * pitchX + AGlyphSize.Width,
            ARun.Height() <= 0 ? AGlyphSize.Height : AGlyphSize.Height + (ARun.Height() - 1) * pitchY};
}

namespace text_editing_layout_cpp {
namespace {

// Where the fixed-pitch builder puts its carets.
struct TFixedPitch {
    TPoint Origin;
    std::int32_t PitchX = 1;
    std::int32_t PitchY = 1;
    TTextSize Glyph;
    bool Vertical = false;

    // With the origin at 100 and a pitch of 10, column 3 stands at x = 130. The caret is a strip
    // one pixel thick: upright and a glyph high, or lying and a glyph wide for vertical text.
    TRect CaretRect(const TTextCaretPlacement& caret) const
    {
        const std::int32_t x = Origin.X + caret.Column * PitchX;
        const std::int32_t y = Origin.Y + caret.Row * PitchY;
        return Vertical ? TRect{x, y, x + Glyph.Width, y + 1} : TRect{x, y, x + 1, y + Glyph.Height};
    }
};

// Expects options that are already normalized; both callers see to that.
TFixedPitch FixedPitch(const TTextGlyphRun& run, TPoint anchor, const TTextPlacementOptions& options, TTextSize glyph)
{
    TFixedPitch f;
    f.Glyph = glyph;
    f.Vertical = IsVerticalTextDirection(options.Direction);
    // The pitches follow the same formula as in FixedPitchTextBlockSize. If the two differed, the
    // block would be anchored by a size that its carets do not fill.
    f.PitchX = std::max(glyph.Width + options.SpacingX, 1);
    f.PitchY = std::max(glyph.Height + options.SpacingY, 1);
    const TTextSize block = FixedPitchTextBlockSize(run, options, glyph);
    f.Origin = TextOriginFromAnchor(anchor, block.Width, block.Height, options);
    return f;
}

// Where the proportional builder puts its carets.
struct TProportional {
    // Both pointers are borrowed, so the run and the metrics must outlive this helper, which its
    // users create for the length of a call.
    const TTextGlyphRun* Run = nullptr;
    const TTextAutomaticMetrics* Metrics = nullptr;
    TPoint Origin;
    std::int32_t BlockWidth = 1;
    std::int32_t Pitch = 1;
    std::int32_t GlyphHeight = 0;
    TTextHorizontalAlignment Alignment = TTextHorizontalAlignment::thaLeft;

    TRect CaretRect(const TTextCaretPlacement& caret) const
    {
        // The clamp needs at least one row, since its upper limit would otherwise fall below zero.
        // Proportional refuses runs without rows for that reason.
        const std::int32_t row = std::clamp(caret.Row, 0, Run->Height() - 1);
        const std::int32_t lineWidth = Run->GetLineWidth(row);
        // Columns count cells of the run, while the metrics count from their own first cell of the
        // row, so the row's shift comes off first. The result is kept between 0 and the line's
        // end.
        const std::int32_t c = std::clamp(caret.Column - Metrics->CellShift(row), 0, std::max(lineWidth, 0));
        // Each row is aligned on its own within the block, by its width in pixels.
        const std::int32_t shift = AlignmentOffset(BlockWidth, Metrics->LineWidth(row), Alignment);
        // The offsets are read only for cells within the line. The caret after the last cell takes
        // the full line width instead: in a line of 4 cells, c = 4 would be an index past them.
        const std::int32_t x = Origin.X + shift +
                               (c < lineWidth ? Metrics->CellOffsets(row)[static_cast<std::size_t>(c)]
                                              : Metrics->LineWidth(row));
        const std::int32_t y = Origin.Y + row * Pitch;
        return {x, y, x + 1, y + GlyphHeight};
    }
};

// False where the builder lays out nothing.
bool Proportional(const TTextGlyphRun& run, const TTextAutomaticMetrics& metrics, std::int32_t glyphHeight,
                  const TTextPlacementOptions& options, TPoint anchor, TProportional& p)
{
    // The output is left untouched here, so callers must not use it after false.
    if (run.Height() <= 0 || glyphHeight <= 0) return false;
    p.Run = &run;
    p.Metrics = &metrics;
    p.BlockWidth = std::max(metrics.BlockWidth(), 1);
    p.Pitch = std::max(glyphHeight + options.SpacingY, 1);
    p.GlyphHeight = glyphHeight;
    p.Alignment = options.HorizontalAlignment;
    const std::int32_t h = glyphHeight + (run.Height() - 1) * p.Pitch;
    if (h <= 0) return false;
    p.Origin = TextOriginFromAnchor(anchor, p.BlockWidth, h, options);
    return true;
}

// The rectangles of every placed caret. A caret's position grows with its column, so every caret
// of a line lies between the line's first and last: theirs bound them all.
template <typename TPlacer>
TRect LineEndCaretBounds(const TTextGlyphRun& run, const TPlacer& placer)
{
    TRect bounds;
    for (std::int32_t line = 0; line < run.LineCount(); ++line) {
        TTextCaretPlacement first;
        TTextCaretPlacement last;
        run.LineCaretSpan(line, first, last);
        for (const TTextCaretPlacement& caret : {first, last}) bounds = UnionTextRect(bounds, placer.CaretRect(caret));
    }
    return bounds;
}

TTextEditingCaret SegmentOf(const TRect& rect, bool vertical)
{
    return vertical ? TTextEditingCaret{{rect.Left, rect.Top}, {rect.Right, rect.Top}}
                    : TTextEditingCaret{{rect.Left, rect.Top}, {rect.Left, rect.Bottom}};
}

// The raster transform of a caret end point: scaled, flipped in the text's frame, then turned.
TPoint TransformPoint(TPoint p, const TRect& source, const TRect& target, std::int32_t sw, std::int32_t sh,
                      const TTextPlacementOptions& options)
{
    using enum TTextRotation;
    // Points become distances from the source corner, scaled to sw and sh. In a source 100 wide
    // with sw = 200, a point 25 from the left lands at 50. The lower limit of 1 prevents a
    // division by zero.
    std::int32_t c = TextMulDiv(p.X - source.Left, sw, std::max(source.Width(), 1));
    std::int32_t d = TextMulDiv(p.Y - source.Top, sh, std::max(source.Height(), 1));
    // Flips come before the turn, because they are meant along the text's own axes; after a
    // quarter turn they would act on the other screen axis.
    if (options.FlipHorizontal) c = sw - c;
    if (options.FlipVertical) d = sh - d;
    std::int32_t x = c;
    std::int32_t y = d;
    switch (options.Rotation) {
    // A quarter turn swaps the axes, so x is now measured against the scaled height. With sw = 200
    // and sh = 40, the point 50,20 goes to 20,50.
    case trClockwise90: x = sh - d; y = c; break;
    case trClockwise180: x = sw - c; y = sh - d; break;
    case trClockwise270: x = d; y = sw - c; break;
    default: break;
    }
    return {target.Left + x, target.Top + y};
}

// Only quarter turns swap horizontal and vertical flow; a half turn reverses the direction but
// keeps the axis.
bool TurnsFlow(const TTextPlacementOptions& options)
{
    return options.Rotation == TTextRotation::trClockwise90 || options.Rotation == TTextRotation::trClockwise270;
}

} // namespace
} // namespace text_editing_layout_cpp

void BuildTextEditingLayout(const TTextGlyphRun* ARun, std::int32_t ATextLength, TPoint AAnchor,
                            TTextEditingLayout& ALayout, const TTextPlacementOptions& AOptions, TTextSize AGlyphSize)
{
    // Clearing comes before the checks, so a null run or a glyph without size leaves an empty
    // layout and not the previous one.
    ALayout.Clear();
    if (ARun == nullptr || AGlyphSize.Width <= 0 || AGlyphSize.Height <= 0) return;
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    const auto fixed = text_editing_layout_cpp::FixedPitch(*ARun, AAnchor, options, AGlyphSize);
    ALayout.Initialize(ATextLength, fixed.Vertical);
    // The run may hold fewer carets than the text has offsets, or more. Surplus ones are dropped,
    // and offsets the run does not reach keep the default caret.
    const std::int32_t count = std::min(ARun->CaretCount(), std::max(ATextLength, 0) + 1);
    for (std::int32_t k = 0; k < count; ++k) ALayout.SetCaretBounds(k, fixed.CaretRect(ARun->GetCaret(k)));
}

void BuildAutomaticMetricsEditingLayout(const TTextGlyphRun* ARun, std::int32_t ATextLength,
                                        const TTextAutomaticMetrics& AMetrics, std::int32_t AGlyphHeight,
                                        TTextEditingLayout& ALayout, const TTextPlacementOptions& AOptions,
                                        TPoint AAnchor)
{
    ALayout.Clear();
    text_editing_layout_cpp::TProportional p;
    // The options are passed on as given, without Normalize. SetProportional does the same, and
    // both have to stay alike for single and gathered carets to agree.
    if (ARun == nullptr || !text_editing_layout_cpp::Proportional(*ARun, AMetrics, AGlyphHeight, AOptions, AAnchor, p))
        return;
    ALayout.Initialize(ATextLength, false);
    const std::int32_t count = std::min(ARun->CaretCount(), std::max(ATextLength, 0) + 1);
    for (std::int32_t k = 0; k < count; ++k) ALayout.SetCaretBounds(k, p.CaretRect(ARun->GetCaret(k)));
}

void TransformTextEditingLayout(const TTextEditingLayout& ASource, const TRect& ASourceRect, const TRect& ATargetRect,
                                TTextEditingLayout& ATarget, const TTextPlacementOptions& AOptions)
{
    using namespace text_editing_layout_cpp;
    // The target is emptied before the source is read, so the two must be different objects.
    ATarget.Clear();
    if (ASource.IsEmpty()) return;
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    // The scale is in thousandths: a width of 100 at 1500 gives 150. At least one pixel remains,
    // however small the scale.
    const std::int32_t sw = std::max(TextMulDiv(ASourceRect.Width(), options.ScaleXPermille, 1000), 1);
    const std::int32_t sh = std::max(TextMulDiv(ASourceRect.Height(), options.ScaleYPermille, 1000), 1);
    // Initialize adds the end caret itself, hence one less than the count. The comparison works as
    // an exclusive or: a quarter turn makes horizontal flow vertical and vertical flow horizontal.
    ATarget.Initialize(ASource.CaretCount() - 1, ASource.FVerticalFlow != TurnsFlow(options));
    for (std::int32_t k = 0; k < ASource.CaretCount(); ++k) {
        const TTextEditingCaret& caret = ASource.FCarets[static_cast<std::size_t>(k)];
        ATarget.SetCaretSegment(k, TransformPoint(caret.StartPoint, ASourceRect, ATargetRect, sw, sh, options),
                                TransformPoint(caret.EndPoint, ASourceRect, ATargetRect, sw, sh, options));
    }
}

// ---- TTextCaretLines ----

TRect TTextCaretLines::CaretRect(std::int32_t AIndex) const
{
    // Finds the first line that starts after the offset; the line before it holds the caret. This
    // needs Lines sorted by StartOffset. With starts 0, 7 and 12, offset 6 belongs to the first
    // line and offset 7 to the second.
    const auto after = std::upper_bound(Lines.begin(), Lines.end(), AIndex,
                                        [](std::int32_t k, const TLine& ALine) { return k < ALine.StartOffset; });
    if (after == Lines.begin() || AIndex < 0 || AIndex > TextLength) return {};
    const TLine& line = *(after - 1);
    const std::int32_t j = AIndex - line.StartOffset;
    // CaretX covers the offsets from the line's start to its end, both included. An offset inside
    // the line break lies past them and stands at the line's width.
    const std::int32_t x = line.Left + (AIndex <= line.EndOffset ? (*line.CaretX)[static_cast<std::size_t>(j)] : line.Width);
    return {x, line.Top, x + 1, line.Top + LineHeight};
}

// Computes what Gather would yield without building it: ABounds matches the bounds of the gathered
// layout, APoints spans just the end points of its final carets.
void TTextCaretLines::Extents(TRect& ABounds, TRect& APoints) const
{
    ABounds = {};
    APoints = {};
    bool any = false;
    for (const TLine& line : Lines) {
        std::int32_t left = line.Left + line.MinCaretX;
        std::int32_t right = line.Left + line.MaxCaretX;
        // A CR LF keeps its middle caret at the line's end; a single break's is replaced.
        if (line.BreakLength == 2) {
            left = std::min(left, line.Left + line.Width);
            right = std::max(right, line.Left + line.Width);
        }
        const TRect points{left, line.Top, right, line.Top + LineHeight};
        // The flag is needed because a line with a single caret position has a points rectangle of
        // zero width, which an emptiness test would take for no line at all.
        APoints = any ? TRect{std::min(APoints.Left, points.Left), std::min(APoints.Top, points.Top),
                              std::max(APoints.Right, points.Right), std::max(APoints.Bottom, points.Bottom)}
                      : points;
        any = true;
        // Gather first puts a caret at the line's width for every break, and the bounds keep it
        // even after the next line has replaced that caret. So it counts here but not in APoints.
        if (line.BreakLength > 0) {
            left = std::min(left, line.Left + line.Width);
            right = std::max(right, line.Left + line.Width);
        }
        ABounds = UnionTextRect(ABounds, {left, line.Top, right + 1, line.Top + LineHeight});
    }
}

void TTextCaretLines::Gather(TTextEditingLayout& ALayout) const
{
    ALayout.Initialize(TextLength, false);
    // The lines must be taken in order: the last offset of a break is also the start of the next
    // line, whose caret has to win.
    for (const TLine& line : Lines) {
        for (std::int32_t j = line.StartOffset; j <= line.EndOffset; ++j) {
            const std::int32_t x = line.Left + (*line.CaretX)[static_cast<std::size_t>(j - line.StartOffset)];
            ALayout.SetCaretBounds(j, {x, line.Top, x + 1, line.Top + LineHeight});
        }
        for (std::int32_t j = line.EndOffset + 1; j <= line.EndOffset + line.BreakLength; ++j)
            ALayout.SetCaretBounds(j, {line.Left + line.Width, line.Top, line.Left + line.Width + 1, line.Top + LineHeight});
    }
}

// ---- TTextCaretLayout ----

void TTextCaretLayout::Clear()
{
    FKind = TKind::None;
    FRun.reset();
    FMetrics.reset();
    FLines.reset();
    FWhole.Clear();
    FTextLength = 0;
    FCaretCount = 0;
    FPlaced = 0;
    FVerticalFlow = false;
    FBounds = {};
    FPointExtent = {};
    FTransformed = false;
    FGathered.reset();
}

void TTextCaretLayout::SetFixedPitch(std::shared_ptr<const TTextGlyphRun> ARun, std::int32_t ATextLength,
                                     TPoint AAnchor, const TTextPlacementOptions& AOptions, TTextSize AGlyphSize)
{
    using namespace text_editing_layout_cpp;
    Clear();
    if (!ARun || AGlyphSize.Width <= 0 || AGlyphSize.Height <= 0) return;
    FOptions = AOptions;
    FOptions.Normalize();
    // Only the derived origin and pitches are kept, enough for BaseSegment to place one caret
    // without building the layout.
    const TFixedPitch fixed = FixedPitch(*ARun, AAnchor, FOptions, AGlyphSize);
    FKind = TKind::FixedPitch;
    FRun = std::move(ARun);
    FTextLength = ATextLength;
    FAnchor = AAnchor;
    FGlyphSize = AGlyphSize;
    FOrigin = fixed.Origin;
    FPitchX = fixed.PitchX;
    FPitchY = fixed.PitchY;
    FVerticalFlow = fixed.Vertical;
    FCaretCount = std::max(ATextLength, 0) + 1;
    // Offsets from FPlaced up to FCaretCount exist but have no place in the run; they answer with
    // the default caret, as in a gathered layout.
    FPlaced = std::min(FRun->CaretCount(), FCaretCount);
    FBounds = LineEndCaretBounds(*FRun, fixed);
    // A caret's end points are its rectangle's left or top edge.
    FPointExtent = FVerticalFlow ? TRect{FBounds.Left, FBounds.Top, FBounds.Right, FBounds.Bottom - 1}
                                 : TRect{FBounds.Left, FBounds.Top, FBounds.Right - 1, FBounds.Bottom};
}

void TTextCaretLayout::SetProportional(std::shared_ptr<const TTextGlyphRun> ARun, std::int32_t ATextLength,
                                       std::shared_ptr<const TTextAutomaticMetrics> AMetrics,
                                       std::int32_t AGlyphHeight, TPoint AAnchor, const TTextPlacementOptions& AOptions)
{
    using namespace text_editing_layout_cpp;
    Clear();
    TProportional p;
    if (!ARun || !AMetrics || !Proportional(*ARun, *AMetrics, AGlyphHeight, AOptions, AAnchor, p)) return;
    FKind = TKind::Proportional;
    FRun = std::move(ARun);
    FMetrics = std::move(AMetrics);
    FOptions = AOptions;
    FTextLength = ATextLength;
    FAnchor = AAnchor;
    FGlyphSize = {0, AGlyphHeight};
    FOrigin = p.Origin;
    FPitchY = p.Pitch;
    FBlockWidth = p.BlockWidth;
    FCaretCount = std::max(ATextLength, 0) + 1;
    FPlaced = std::min(FRun->CaretCount(), FCaretCount);
    FBounds = LineEndCaretBounds(*FRun, p);
    FPointExtent = {FBounds.Left, FBounds.Top, FBounds.Right - 1, FBounds.Bottom};
}

void TTextCaretLayout::SetLines(std::shared_ptr<const TTextCaretLines> ALines)
{
    Clear();
    if (!ALines) return;
    FKind = TKind::Lines;
    FLines = std::move(ALines);
    FCaretCount = std::max(FLines->TextLength, 0) + 1;
    FPlaced = FCaretCount;
    FLines->Extents(FBounds, FPointExtent);
}

// Takes the layout by value, which lets Transform pass in a copy of the cache that Clear is about
// to drop.
void TTextCaretLayout::SetLayout(TTextEditingLayout ALayout)
{
    Clear();
    if (ALayout.IsEmpty()) return;
    FKind = TKind::Whole;
    FWhole = std::move(ALayout);
    FCaretCount = FWhole.CaretCount();
    FPlaced = FCaretCount;
    FVerticalFlow = FWhole.FVerticalFlow;
    FBounds = FWhole.FBounds;
    bool first = true;
    for (const TTextEditingCaret& caret : FWhole.FCarets)
        for (const TPoint& p : {caret.StartPoint, caret.EndPoint}) {
            // The first point starts the extent; beginning from the cleared rectangle would always
            // include 0,0.
            if (first) FPointExtent = {p.X, p.Y, p.X, p.Y};
            first = false;
            FPointExtent = {std::min(FPointExtent.Left, p.X), std::min(FPointExtent.Top, p.Y),
                            std::max(FPointExtent.Right, p.X), std::max(FPointExtent.Bottom, p.Y)};
        }
}

void TTextCaretLayout::Transform(const TRect& ASourceRect, const TRect& ATargetRect,
                                 const TTextPlacementOptions& AOptions)
{
    using namespace text_editing_layout_cpp;
    // Nothing to map, or a rectangle without area: the layout stays as it was, with any earlier
    // transform.
    if (IsEmpty() || ASourceRect.IsEmpty() || ATargetRect.IsEmpty()) return;
    // A second transform maps what the first one gave.
    if (FTransformed) SetLayout(TTextEditingLayout(Gathered()));
    // The cache holds positions from before this mapping, so it must go.
    FGathered.reset();
    FTransformed = true;
    FSourceRect = ASourceRect;
    FTargetRect = ATargetRect;
    FTransformOptions = AOptions;
    FTransformOptions.Normalize();
    FScaledWidth = std::max(TextMulDiv(ASourceRect.Width(), FTransformOptions.ScaleXPermille, 1000), 1);
    FScaledHeight = std::max(TextMulDiv(ASourceRect.Height(), FTransformOptions.ScaleYPermille, 1000), 1);
    FVerticalFlow = FVerticalFlow != TurnsFlow(FTransformOptions);
    // Each mapped coordinate follows one source coordinate monotonically: the extent's corners
    // map onto the new extent's.
    const TRect e = FPointExtent;
    // MapPoint reads the rectangles, sizes and options stored above, so the corners can be mapped
    // only now. The copy in e is needed because the loop overwrites FPointExtent.
    bool first = true;
    for (const TPoint corner : {TPoint{e.Left, e.Top}, TPoint{e.Right, e.Top}, TPoint{e.Left, e.Bottom},
                                TPoint{e.Right, e.Bottom}}) {
        const TPoint p = MapPoint(corner);
        if (first) FPointExtent = {p.X, p.Y, p.X, p.Y};
        first = false;
        FPointExtent = {std::min(FPointExtent.Left, p.X), std::min(FPointExtent.Top, p.Y),
                        std::max(FPointExtent.Right, p.X), std::max(FPointExtent.Bottom, p.Y)};
    }
    // A segment's bounds reach one past its end points.
    FBounds = {FPointExtent.Left, FPointExtent.Top, FPointExtent.Right + 1, FPointExtent.Bottom + 1};
}

TPoint TTextCaretLayout::MapPoint(TPoint APoint) const
{
    return text_editing_layout_cpp::TransformPoint(APoint, FSourceRect, FTargetRect, FScaledWidth, FScaledHeight,
                                                   FTransformOptions);
}

// Gives the caret before any transform. The index must already lie within FCaretCount;
// TryCaretSegment checks it.
TTextEditingCaret TTextCaretLayout::BaseSegment(std::int32_t AIndex) const
{
    using namespace text_editing_layout_cpp;
    switch (FKind) {
    case TKind::Whole:
        return FWhole.FCarets[static_cast<std::size_t>(AIndex)];
    case TKind::Lines:
        return SegmentOf(FLines->CaretRect(AIndex), false);
    case TKind::FixedPitch:
        if (AIndex < FPlaced && AIndex < FRun->CaretCount()) {
            TFixedPitch fixed;
            fixed.Origin = FOrigin;
            fixed.PitchX = FPitchX;
            fixed.PitchY = FPitchY;
            fixed.Glyph = FGlyphSize;
            // Taken from the text direction and not from FVerticalFlow, which Transform may have
            // switched for the mapped result.
            fixed.Vertical = IsVerticalTextDirection(FOptions.Direction);
            return SegmentOf(fixed.CaretRect(FRun->GetCaret(AIndex)), fixed.Vertical);
        }
        break;
    case TKind::Proportional:
        // The rows of the run index the metrics, so both must have the same number of lines before
        // a caret is placed.
        if (AIndex < FPlaced && AIndex < FRun->CaretCount() && FRun->Height() == FMetrics->LineCount()) {
            TProportional p;
            p.Run = FRun.get();
            p.Metrics = FMetrics.get();
            p.Origin = FOrigin;
            p.BlockWidth = FBlockWidth;
            p.Pitch = FPitchY;
            p.GlyphHeight = FGlyphSize.Height;
            p.Alignment = FOptions.HorizontalAlignment;
            return SegmentOf(p.CaretRect(FRun->GetCaret(AIndex)), false);
        }
        break;
    case TKind::None:
        break;
    }
    return {};
}

bool TTextCaretLayout::TryCaretSegment(std::int32_t AIndex, TTextEditingCaret& ACaret) const
{
    ACaret = {};
    if (AIndex < 0 || AIndex >= FCaretCount) return false;
    ACaret = BaseSegment(AIndex);
    if (FTransformed) ACaret = {MapPoint(ACaret.StartPoint), MapPoint(ACaret.EndPoint)};
    return true;
}

bool TTextCaretLayout::TryCharacter(std::int32_t AIndex, TTextEditingCharacter& ACharacter) const
{
    ACharacter = {};
    TTextEditingCaret a;
    TTextEditingCaret b;
    // The second call fails for the last caret, which has no character after it.
    if (AIndex < 0 || !TryCaretSegment(AIndex, a) || !TryCaretSegment(AIndex + 1, b)) return false;
    ACharacter.Points = {a.StartPoint, b.StartPoint, b.EndPoint, a.EndPoint};
    return true;
}

void TTextCaretLayout::GatherBase(TTextEditingLayout& ALayout) const
{
    switch (FKind) {
    case TKind::Whole:
        ALayout = FWhole;
        break;
    case TKind::Lines:
        FLines->Gather(ALayout);
        break;
    case TKind::FixedPitch:
        BuildTextEditingLayout(FRun.get(), FTextLength, FAnchor, ALayout, FOptions, FGlyphSize);
        break;
    case TKind::Proportional:
        BuildAutomaticMetricsEditingLayout(FRun.get(), FTextLength, *FMetrics, FGlyphSize.Height, ALayout, FOptions,
                                           FAnchor);
        break;
    case TKind::None:
        ALayout.Clear();
        break;
    }
}

// Builds the full layout on the first call and keeps it until a setter, Clear or Transform drops
// it; the returned reference is good no longer than that. This const method writes the cache, so
// threads sharing the object must not make the first call at the same time.
const TTextEditingLayout& TTextCaretLayout::Gathered() const
{
    if (!FGathered) {
        TTextEditingLayout base;
        GatherBase(base);
        if (FTransformed) {
            FGathered.emplace();
            TransformTextEditingLayout(base, FSourceRect, FTargetRect, *FGathered, FTransformOptions);
        } else {
            FGathered = std::move(base);
        }
    }
    return *FGathered;
}

// Needs every caret, so the first query after a change pays for building the layout. Without a
// source the layout is empty, and the answer is false with offset 0.
bool TTextCaretLayout::HitTest(TPoint APoint, std::int32_t& AOffset, std::int32_t ATolerance) const
{
    return Gathered().HitTest(APoint, AOffset, ATolerance);
}

bool TTextCaretLayout::ContainsPoint(TPoint APoint) const
{
    return Gathered().ContainsPoint(APoint);
}

} // namespace orvik

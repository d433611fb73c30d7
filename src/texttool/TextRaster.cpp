#include "texttool/TextRaster.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "texttool/TextGeometry.h"

#include <algorithm>

namespace orvik {

namespace text_raster_cpp {
namespace {

const TTextGlyphSource* SourceForLine(std::span<const TTextGlyphSource* const> sources, std::int32_t line)
{
    if (sources.empty()) return nullptr;
    const std::size_t i = line < 0 ? 0 : std::min(static_cast<std::size_t>(line), sources.size() - 1);
    return sources[i];
}

const TAtariCharsetGlyphSource* CharsetSourceForLine(std::span<const TTextGlyphSource* const> sources,
                                                     std::int32_t line)
{
    return dynamic_cast<const TAtariCharsetGlyphSource*>(SourceForLine(sources, line));
}

void CheckRenderArguments(const TTextGlyphRun* run, std::span<const TTextGlyphSource* const> sources)
{
    if (run == nullptr) throw EArgumentNilException("ARun");
    if (sources.empty()) throw EArgumentException(AppMessageText("Brak zrodel glifow tekstu."));
    if (sources[0] == nullptr) throw EArgumentNilException("ASources[0]");
}

// One glyph pixel into the raster by the placement mode and the source's pixel kind.
void PutGlyphPixel(TTextRaster& raster, std::int32_t x, std::int32_t y, std::uint8_t v, TTextGlyphPixelKind kind,
                   const TTextPlacementOptions& options, bool wholeCell)
{
    if (!raster.Contains(x, y)) return;
    if (wholeCell) {
        raster.SetPixel(x, y, true, v);
    } else if (kind == TTextGlyphPixelKind::tgpkMonochrome) {
        if (v != 0) raster.SetPixel(x, y, true, options.ForegroundColorIndex);
        else if (!options.TransparentBackground) raster.SetPixel(x, y, true, options.BackgroundColorIndex);
    } else if (v != 0 || !options.ZeroIsTransparent) {
        raster.SetPixel(x, y, true, v);
    }
}

} // namespace
} // namespace text_raster_cpp

void TTextRaster::Clear()
{
    FBounds = {};
    FWidth = 0;
    FHeight = 0;
    FMask.clear();
    FPixels.clear();
}

void TTextRaster::Initialize(const TRect& ARect)
{
    Clear();
    if (ARect.IsEmpty()) return;
    FBounds = ARect;
    FWidth = ARect.Width();
    FHeight = ARect.Height();
    const std::size_t count = static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight);
    FMask.assign(count, 0);
    FPixels.assign(count, 0);
}

void TTextRaster::SetPixel(std::int32_t AX, std::int32_t AY, bool AMask, std::uint8_t AValue)
{
    if (!Contains(AX, AY))
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Piksel tekstu poza obszarem: %d,%d.", {AX, AY}));
    const std::size_t i = IndexOf(AX, AY);
    FPixels[i] = AValue;
    FMask[i] = AMask ? 1 : 0;
}

bool TTextRaster::MaskAt(std::int32_t AX, std::int32_t AY) const
{
    if (!Contains(AX, AY))
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Maska tekstu poza obszarem: %d,%d.", {AX, AY}));
    return FMask[IndexOf(AX, AY)] != 0;
}

std::uint8_t TTextRaster::PixelAt(std::int32_t AX, std::int32_t AY) const
{
    if (!Contains(AX, AY))
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Piksel tekstu poza obszarem: %d,%d.", {AX, AY}));
    return FPixels[IndexOf(AX, AY)];
}

TRect TextRasterScreenRect(const TRect& ABounds, TPoint AOrigin, std::int32_t AScaleX, std::int32_t AScaleY)
{
    if (AScaleX <= 0 || AScaleY <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Skala podgladu tekstu musi byc dodatnia."));
    const TRect& b = ABounds;
    return {AOrigin.X + AScaleX * b.Left, AOrigin.Y + AScaleY * b.Top, AOrigin.X + AScaleX * b.Right,
            AOrigin.Y + AScaleY * b.Bottom};
}

TTextAutomaticMetrics BuildTextAutomaticMetrics(const TTextGlyphRun& ARun,
                                                std::span<const TTextGlyphSource* const> ASources,
                                                const TTextPlacementOptions& AOptions)
{
    using namespace text_raster_cpp;
    TTextAutomaticMetrics metrics;
    const std::int32_t lines = std::max(ARun.Height(), 0);
    std::vector<std::vector<std::int32_t>> advances(static_cast<std::size_t>(lines));
    metrics.CellShifts.resize(static_cast<std::size_t>(lines));
    for (std::int32_t i = 0; i < lines; ++i) {
        const std::int32_t lw = ARun.GetLineWidth(i);
        metrics.CellShifts[static_cast<std::size_t>(i)] = AlignmentOffset(ARun.Width(), lw, AOptions.HorizontalAlignment);
        advances[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(std::max(lw, 0)), AOptions.CharsetSpaceWidth);
    }
    for (const auto& glyph : ARun.Glyphs()) {
        if (glyph.Row < 0 || glyph.Row >= lines) continue;
        auto& adv = advances[static_cast<std::size_t>(glyph.Row)];
        const std::int32_t c = glyph.Column - metrics.CellShifts[static_cast<std::size_t>(glyph.Row)];
        if (c < 0 || c >= static_cast<std::int32_t>(adv.size())) continue;
        const TAtariCharsetGlyphSource* source = CharsetSourceForLine(ASources, glyph.Row);
        if (source == nullptr) continue;
        const TCharacterGlyphMetrics m = source->GlyphMetrics(glyph.CharacterIndex);
        if (!m.Empty) adv[static_cast<std::size_t>(c)] = m.Width;
    }
    metrics.CellOffsets.resize(static_cast<std::size_t>(lines));
    metrics.LineWidths.resize(static_cast<std::size_t>(lines));
    for (std::size_t i = 0; i < static_cast<std::size_t>(lines); ++i) {
        const auto& adv = advances[i];
        auto& off = metrics.CellOffsets[i];
        off.resize(adv.size());
        std::int32_t total = 0;
        for (std::size_t j = 0; j < adv.size(); ++j) {
            off[j] = total;
            total += std::max(adv[j] + AOptions.SpacingX, 1);
        }
        // The last cell ends with its own advance, not with a spacing step.
        if (!adv.empty()) total = std::max(total + adv.back() - std::max(adv.back() + AOptions.SpacingX, 1), 1);
        metrics.LineWidths[i] = total;
    }
    return metrics;
}

namespace text_raster_cpp {
namespace {

// The raster of AFull limited to the clip, with the offset from AFull's corner to the raster's.
TPoint InitializeClipped(TTextRaster& raster, const TRect& full, const TTextRasterClip& clip)
{
    raster.Initialize(clip ? IntersectTextRect(full, *clip) : full);
    return {full.Left - raster.FBounds.Left, full.Top - raster.FBounds.Top};
}

// Whether a glyph cell at (x, y), w x h in raster coordinates, meets the raster.
bool CellMeetsRaster(const TTextRaster& raster, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    return x < raster.FWidth && y < raster.FHeight && x + w > 0 && y + h > 0;
}

struct TAutomaticLayout {
    TTextAutomaticMetrics Metrics;
    std::vector<std::int32_t> LineShift;
    TRect Bounds;
    std::int32_t Pitch = 1;
};

TAutomaticLayout AutomaticLayout(const TTextGlyphRun& run, std::span<const TTextGlyphSource* const> sources,
                                 const TTextPlacementOptions& options, TPoint anchor)
{
    TAutomaticLayout layout;
    layout.Metrics = BuildTextAutomaticMetrics(run, sources, options);
    std::int32_t w = 0;
    for (std::int32_t width : layout.Metrics.LineWidths) w = std::max(w, width);
    if (w <= 0) return layout;
    const std::int32_t glyphHeight = sources[0]->DefaultGlyphSize().Height;
    layout.Pitch = std::max(glyphHeight + options.SpacingY, 1);
    const std::int32_t h = glyphHeight + (run.Height() - 1) * layout.Pitch;
    if (h <= 0) return layout;
    layout.LineShift.resize(layout.Metrics.LineWidths.size());
    for (std::size_t i = 0; i < layout.LineShift.size(); ++i)
        layout.LineShift[i] = AlignmentOffset(w, layout.Metrics.LineWidths[i], options.HorizontalAlignment);
    const TPoint origin = TextOriginFromAnchor(anchor, w, h, options);
    layout.Bounds = {origin.X, origin.Y, origin.X + w, origin.Y + h};
    return layout;
}

bool UsesAutomaticMetrics(const TTextPlacementOptions& options, std::span<const TTextGlyphSource* const> sources)
{
    return options.AutomaticCharsetMetrics && options.PlacementMode == TTextPlacementMode::tpmRaster &&
           !IsVerticalTextDirection(options.Direction) &&
           dynamic_cast<const TAtariCharsetGlyphSource*>(sources[0]) != nullptr;
}

// The fixed-pitch block: glyph size, pitches and the whole rectangle.
struct TFixedLayout {
    std::int32_t GlyphWidth = 0;
    std::int32_t GlyphHeight = 0;
    std::int32_t PitchX = 1;
    std::int32_t PitchY = 1;
    TRect Bounds;
};

TFixedLayout FixedLayout(const TTextGlyphRun& run, const TTextGlyphSource& source, const TTextPlacementOptions& options,
                         TPoint anchor)
{
    TFixedLayout layout;
    const TTextSize glyphSize = source.DefaultGlyphSize();
    layout.GlyphWidth = glyphSize.Width;
    layout.GlyphHeight = glyphSize.Height;
    if (layout.GlyphWidth <= 0 || layout.GlyphHeight <= 0)
        throw EArgumentException(AppMessageText("Zrodlo tekstu ma bledny rozmiar glifu."));
    layout.PitchX = std::max(layout.GlyphWidth + options.SpacingX, 1);
    layout.PitchY = std::max(layout.GlyphHeight + options.SpacingY, 1);
    const std::int32_t w = layout.GlyphWidth + (run.Width() - 1) * layout.PitchX;
    const std::int32_t h = (run.Height() - 1) * layout.PitchY + layout.GlyphHeight;
    const TPoint origin = TextOriginFromAnchor(anchor, w, h, options);
    layout.Bounds = {origin.X, origin.Y, origin.X + w, origin.Y + h};
    return layout;
}

} // namespace
} // namespace text_raster_cpp

TRect RenderAutomaticMetricsCharsetText(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                                        TTextRaster& ARaster, const TTextPlacementOptions& AOptions, TPoint AAnchor,
                                        const TTextRasterClip& AClip)
{
    using namespace text_raster_cpp;
    ARaster.Clear();
    CheckRenderArguments(ARun, ASources);
    const TAutomaticLayout layout = AutomaticLayout(*ARun, ASources, AOptions, AAnchor);
    if (layout.Bounds.IsEmpty()) return {};
    const TTextAutomaticMetrics& metrics = layout.Metrics;
    const TPoint shift = InitializeClipped(ARaster, layout.Bounds, AClip);
    if (ARaster.IsEmpty()) return layout.Bounds;
    const std::int32_t glyphHeight = ASources[0]->DefaultGlyphSize().Height;

    TTextGlyphBitmap bitmap;
    for (const auto& glyph : ARun->Glyphs()) {
        const std::int32_t line = glyph.Row;
        if (line < 0 || line >= static_cast<std::int32_t>(metrics.LineWidths.size())) continue;
        const auto& off = metrics.CellOffsets[static_cast<std::size_t>(line)];
        const std::int32_t c = glyph.Column - metrics.CellShifts[static_cast<std::size_t>(line)];
        if (c < 0 || c >= static_cast<std::int32_t>(off.size())) continue;
        const std::int32_t top = line * layout.Pitch + shift.Y;
        if (top >= ARaster.FHeight || top + glyphHeight <= 0) continue;
        const TAtariCharsetGlyphSource* source = CharsetSourceForLine(ASources, line);
        if (source == nullptr || !source->TryGetGlyph(glyph.CodePoint, glyph.CharacterIndex, bitmap)) continue;
        const TCharacterGlyphMetrics m = source->GlyphMetrics(glyph.CharacterIndex);
        if (m.Empty) continue;
        const TTextGlyphPixelKind kind = source->PixelKind();
        const std::int32_t left =
            layout.LineShift[static_cast<std::size_t>(line)] + off[static_cast<std::size_t>(c)] + shift.X;
        for (std::int32_t r = 0; r < bitmap.Height; ++r)
            for (std::int32_t x = m.Left; x < m.Left + m.Width && x < bitmap.Width; ++x)
                // Pixels that a narrow neighbour's negative spacing pushes past the line are clipped.
                PutGlyphPixel(ARaster, left + x - m.Left, top + r, bitmap.PixelAt(x, r), kind, AOptions, false);
    }
    return layout.Bounds;
}

TRect TextGlyphRunRasterBounds(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                               const TTextPlacementOptions& AOptions, TPoint AAnchor)
{
    using namespace text_raster_cpp;
    CheckRenderArguments(ARun, ASources);
    if (ARun->Width() <= 0 || ARun->Height() <= 0) return {};
    if (UsesAutomaticMetrics(AOptions, ASources)) return AutomaticLayout(*ARun, ASources, AOptions, AAnchor).Bounds;
    return FixedLayout(*ARun, *ASources[0], AOptions, AAnchor).Bounds;
}

TRect RenderTextGlyphRunWithSources(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                                    TTextRaster& ARaster, const TTextPlacementOptions& AOptions, TPoint AAnchor,
                                    const TTextRasterClip& AClip)
{
    using namespace text_raster_cpp;
    ARaster.Clear();
    CheckRenderArguments(ARun, ASources);
    if (ARun->Width() <= 0 || ARun->Height() <= 0) return {};
    if (UsesAutomaticMetrics(AOptions, ASources))
        return RenderAutomaticMetricsCharsetText(ARun, ASources, ARaster, AOptions, AAnchor, AClip);

    const TFixedLayout layout = FixedLayout(*ARun, *ASources[0], AOptions, AAnchor);
    const std::int32_t gw = layout.GlyphWidth;
    const std::int32_t gh = layout.GlyphHeight;
    const std::int32_t px = layout.PitchX;
    const std::int32_t py = layout.PitchY;
    const TPoint shift = InitializeClipped(ARaster, layout.Bounds, AClip);
    if (ARaster.IsEmpty()) return layout.Bounds;

    const bool wholeCell = AOptions.PlacementMode == TTextPlacementMode::tpmCharacterCells;
    TTextGlyphBitmap bitmap;
    for (const auto& glyph : ARun->Glyphs()) {
        const std::int32_t left = glyph.Column * px + shift.X;
        const std::int32_t top = glyph.Row * py + shift.Y;
        if (!CellMeetsRaster(ARaster, left, top, gw, gh)) continue;
        const TTextGlyphSource* source = SourceForLine(ASources, glyph.Row);
        if (source == nullptr) continue;
        const TTextGlyphPixelKind kind = source->PixelKind();
        if (!source->TryGetGlyph(glyph.CodePoint, glyph.CharacterIndex, bitmap)) continue;
        const std::int32_t rows = std::min(bitmap.Height, gh);
        const std::int32_t columns = std::min(bitmap.Width, gw);
        for (std::int32_t i = 0; i < rows; ++i)
            for (std::int32_t j = 0; j < columns; ++j)
                PutGlyphPixel(ARaster, left + j, top + i, bitmap.PixelAt(j, i), kind, AOptions, wholeCell);
    }
    return layout.Bounds;
}

void RenderTextGlyphRun(const TTextGlyphRun* ARun, const TTextGlyphSource* ASource, TPoint AAnchor,
                        TTextRaster& ARaster, const TTextPlacementOptions& AOptions)
{
    const TTextGlyphSource* sources[] = {ASource};
    RenderTextGlyphRunWithSources(ARun, sources, ARaster, AOptions, AAnchor);
}

std::int32_t ScalePermille(std::int32_t AValue, std::int32_t AFactorPermille)
{
    if (AValue <= 0) return 0;
    const std::int64_t scaled = (std::int64_t(AValue) * AFactorPermille + 500) / 1000;
    return static_cast<std::int32_t>(std::max<std::int64_t>(scaled, 1));
}

TTextSize TransformedTextSize(std::int32_t AWidth, std::int32_t AHeight, const TTextPlacementOptions& AOptions)
{
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    const std::int32_t w = ScalePermille(AWidth, options.ScaleXPermille);
    const std::int32_t h = ScalePermille(AHeight, options.ScaleYPermille);
    if (options.Rotation == TTextRotation::trClockwise90 || options.Rotation == TTextRotation::trClockwise270)
        return {h, w};
    return {w, h};
}

namespace text_raster_cpp {
namespace {

bool IsIdentityTransform(const TTextPlacementOptions& options)
{
    return options.ScaleXPermille == 1000 && options.ScaleYPermille == 1000 &&
           options.Rotation == TTextRotation::trNone && !options.FlipHorizontal && !options.FlipVertical;
}

// Where target pixel (x, y) of a transformed raster takes its source pixel from, both relative to
// their rasters' corners; the source is width x height, scaled to sw x sh before the turn.
struct TTransformMap {
    TTextRotation Rotation = TTextRotation::trNone;
    bool FlipHorizontal = false;
    bool FlipVertical = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t ScaledWidth = 0;
    std::int32_t ScaledHeight = 0;

    TTransformMap(std::int32_t width, std::int32_t height, const TTextPlacementOptions& options)
        : Rotation(options.Rotation), FlipHorizontal(options.FlipHorizontal), FlipVertical(options.FlipVertical),
          Width(width), Height(height), ScaledWidth(ScalePermille(width, options.ScaleXPermille)),
          ScaledHeight(ScalePermille(height, options.ScaleYPermille))
    {
    }

    TPoint SourceOf(std::int32_t x, std::int32_t y) const
    {
        using enum TTextRotation;
        const std::int32_t sw = ScaledWidth;
        const std::int32_t sh = ScaledHeight;
        std::int32_t sx = x;
        std::int32_t sy = y;
        switch (Rotation) {
        case trClockwise90: sx = y; sy = sh - x - 1; break;
        case trClockwise180: sx = sw - x - 1; sy = sh - y - 1; break;
        case trClockwise270: sx = sw - y - 1; sy = x; break;
        default: break;
        }
        // Flips act in the text's own frame, before the rotation.
        if (FlipHorizontal) sx = sw - sx - 1;
        if (FlipVertical) sy = sh - sy - 1;
        return {static_cast<std::int32_t>(std::min<std::int64_t>(Width - 1, std::int64_t(sx) * Width / sw)),
                static_cast<std::int32_t>(std::min<std::int64_t>(Height - 1, std::int64_t(sy) * Height / sh))};
    }
};

} // namespace
} // namespace text_raster_cpp

void CropTextRaster(const TTextRaster& ASource, const TRect& ARect, TTextRaster& ATarget)
{
    if (TextRectInside(ASource.FBounds, ARect)) {
        ATarget = ASource;
        return;
    }
    ATarget.Initialize(IntersectTextRect(ASource.FBounds, ARect));
    const std::int32_t dx = ATarget.FBounds.Left - ASource.FBounds.Left;
    const std::int32_t dy = ATarget.FBounds.Top - ASource.FBounds.Top;
    for (std::int32_t y = 0; y < ATarget.FHeight; ++y) {
        const std::size_t from = ASource.IndexOf(dx, y + dy);
        const std::size_t to = ATarget.IndexOf(0, y);
        std::copy_n(ASource.FMask.begin() + static_cast<std::ptrdiff_t>(from), ATarget.FWidth,
                    ATarget.FMask.begin() + static_cast<std::ptrdiff_t>(to));
        std::copy_n(ASource.FPixels.begin() + static_cast<std::ptrdiff_t>(from), ATarget.FWidth,
                    ATarget.FPixels.begin() + static_cast<std::ptrdiff_t>(to));
    }
}

TRect TransformedTextBounds(const TRect& ASourceBounds, TPoint AAnchor, const TTextPlacementOptions& AOptions)
{
    if (ASourceBounds.IsEmpty()) return {};
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    if (text_raster_cpp::IsIdentityTransform(options)) return ASourceBounds;
    const TTextSize size = TransformedTextSize(ASourceBounds.Width(), ASourceBounds.Height(), options);
    // The anchor stays where alignment and direction put it, whatever the scale.
    const TPoint origin = TextOriginFromAnchor(AAnchor, size.Width, size.Height, options);
    return {origin.X, origin.Y, origin.X + size.Width, origin.Y + size.Height};
}

TRect TransformedTextSourceRect(const TRect& ASourceBounds, TPoint AAnchor, const TTextPlacementOptions& AOptions,
                                const TRect& ATargetRect)
{
    using namespace text_raster_cpp;
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    const TRect target = TransformedTextBounds(ASourceBounds, AAnchor, options);
    const TRect r = IntersectTextRect(target, ATargetRect);
    if (r.IsEmpty()) return {};
    if (IsIdentityTransform(options)) return r;
    // Each source coordinate follows one target coordinate monotonically: the corners bound them.
    const TTransformMap map(ASourceBounds.Width(), ASourceBounds.Height(), options);
    TRect source;
    for (const std::int32_t y : {r.Top, r.Bottom - 1})
        for (const std::int32_t x : {r.Left, r.Right - 1}) {
            const TPoint p = map.SourceOf(x - target.Left, y - target.Top);
            source = UnionTextRect(source, {p.X, p.Y, p.X + 1, p.Y + 1});
        }
    return {source.Left + ASourceBounds.Left, source.Top + ASourceBounds.Top, source.Right + ASourceBounds.Left,
            source.Bottom + ASourceBounds.Top};
}

void TransformTextRaster(const TTextRaster& ASource, TPoint AAnchor, const TTextPlacementOptions& AOptions,
                         TTextRaster& ATarget)
{
    TransformTextRaster(ASource, ASource.FBounds, AAnchor, AOptions, ATarget, std::nullopt);
}

TRect TransformTextRaster(const TTextRaster& ASource, const TRect& ASourceBounds, TPoint AAnchor,
                          const TTextPlacementOptions& AOptions, TTextRaster& ATarget, const TTextRasterClip& AClip)
{
    using namespace text_raster_cpp;
    ATarget.Clear();
    if (ASourceBounds.IsEmpty()) return {};
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    const TRect target = TransformedTextBounds(ASourceBounds, AAnchor, options);
    if (IsIdentityTransform(options)) {
        if (AClip) CropTextRaster(ASource, *AClip, ATarget);
        else ATarget = ASource;
        return target;
    }
    ATarget.Initialize(AClip ? IntersectTextRect(target, *AClip) : target);
    const TTransformMap map(ASourceBounds.Width(), ASourceBounds.Height(), options);
    const std::int32_t dx = ATarget.FBounds.Left - target.Left;
    const std::int32_t dy = ATarget.FBounds.Top - target.Top;
    const std::int32_t sourceX = ASourceBounds.Left - ASource.FBounds.Left;
    const std::int32_t sourceY = ASourceBounds.Top - ASource.FBounds.Top;
    for (std::int32_t y = 0; y < ATarget.FHeight; ++y)
        for (std::int32_t x = 0; x < ATarget.FWidth; ++x) {
            const TPoint p = map.SourceOf(x + dx, y + dy);
            const std::int32_t sx = p.X + sourceX;
            const std::int32_t sy = p.Y + sourceY;
            if (!ASource.Contains(sx, sy)) continue;
            const std::size_t from = ASource.IndexOf(sx, sy);
            if (ASource.FMask[from] != 0) ATarget.SetPixel(x, y, true, ASource.FPixels[from]);
        }
    return target;
}

} // namespace orvik

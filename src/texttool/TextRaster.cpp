#include "texttool/TextRaster.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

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

TRect TextRasterScreenRect(const TTextRaster& ARaster, TPoint AOrigin, std::int32_t AScaleX, std::int32_t AScaleY)
{
    if (AScaleX <= 0 || AScaleY <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Skala podgladu tekstu musi byc dodatnia."));
    const TRect& b = ARaster.FBounds;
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

void RenderAutomaticMetricsCharsetText(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                                       TTextRaster& ARaster, const TTextPlacementOptions& AOptions, TPoint AAnchor)
{
    using namespace text_raster_cpp;
    ARaster.Clear();
    CheckRenderArguments(ARun, ASources);
    const TTextAutomaticMetrics metrics = BuildTextAutomaticMetrics(*ARun, ASources, AOptions);
    std::int32_t w = 0;
    for (std::int32_t width : metrics.LineWidths) w = std::max(w, width);
    if (w <= 0) return;
    const std::int32_t glyphHeight = ASources[0]->DefaultGlyphSize().Height;
    const std::int32_t pitch = std::max(glyphHeight + AOptions.SpacingY, 1);
    const std::int32_t h = glyphHeight + (ARun->Height() - 1) * pitch;
    if (h <= 0) return;
    std::vector<std::int32_t> lineShift(metrics.LineWidths.size());
    for (std::size_t i = 0; i < lineShift.size(); ++i)
        lineShift[i] = AlignmentOffset(w, metrics.LineWidths[i], AOptions.HorizontalAlignment);
    const TPoint origin = TextOriginFromAnchor(AAnchor, w, h, AOptions);
    ARaster.Initialize({origin.X, origin.Y, origin.X + w, origin.Y + h});

    TTextGlyphBitmap bitmap;
    for (const auto& glyph : ARun->Glyphs()) {
        const std::int32_t line = glyph.Row;
        if (line < 0 || line >= static_cast<std::int32_t>(metrics.LineWidths.size())) continue;
        const auto& off = metrics.CellOffsets[static_cast<std::size_t>(line)];
        const std::int32_t c = glyph.Column - metrics.CellShifts[static_cast<std::size_t>(line)];
        if (c < 0 || c >= static_cast<std::int32_t>(off.size())) continue;
        const TAtariCharsetGlyphSource* source = CharsetSourceForLine(ASources, line);
        if (source == nullptr || !source->TryGetGlyph(glyph.CodePoint, glyph.CharacterIndex, bitmap)) continue;
        const TCharacterGlyphMetrics m = source->GlyphMetrics(glyph.CharacterIndex);
        if (m.Empty) continue;
        const TTextGlyphPixelKind kind = source->PixelKind();
        const std::int32_t left = lineShift[static_cast<std::size_t>(line)] + off[static_cast<std::size_t>(c)];
        for (std::int32_t r = 0; r < bitmap.Height; ++r)
            for (std::int32_t x = m.Left; x < m.Left + m.Width && x < bitmap.Width; ++x)
                // Pixels that a narrow neighbour's negative spacing pushes past the line are clipped.
                PutGlyphPixel(ARaster, left + x - m.Left, line * pitch + r, bitmap.PixelAt(x, r), kind, AOptions,
                              false);
    }
}

void RenderTextGlyphRunWithSources(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                                   TTextRaster& ARaster, const TTextPlacementOptions& AOptions, TPoint AAnchor)
{
    using namespace text_raster_cpp;
    ARaster.Clear();
    CheckRenderArguments(ARun, ASources);
    if (ARun->Width() <= 0 || ARun->Height() <= 0) return;
    if (AOptions.AutomaticCharsetMetrics && AOptions.PlacementMode == TTextPlacementMode::tpmRaster &&
        !IsVerticalTextDirection(AOptions.Direction) &&
        dynamic_cast<const TAtariCharsetGlyphSource*>(ASources[0]) != nullptr) {
        RenderAutomaticMetricsCharsetText(ARun, ASources, ARaster, AOptions, AAnchor);
        return;
    }

    const TTextSize glyphSize = ASources[0]->DefaultGlyphSize();
    const std::int32_t gw = glyphSize.Width;
    const std::int32_t gh = glyphSize.Height;
    if (gw <= 0 || gh <= 0) throw EArgumentException(AppMessageText("Zrodlo tekstu ma bledny rozmiar glifu."));
    const std::int32_t px = std::max(gw + AOptions.SpacingX, 1);
    const std::int32_t py = std::max(gh + AOptions.SpacingY, 1);
    const std::int32_t w = gw + (ARun->Width() - 1) * px;
    const std::int32_t h = (ARun->Height() - 1) * py + gh;
    const TPoint origin = TextOriginFromAnchor(AAnchor, w, h, AOptions);
    ARaster.Initialize({origin.X, origin.Y, origin.X + w, origin.Y + h});

    const bool wholeCell = AOptions.PlacementMode == TTextPlacementMode::tpmCharacterCells;
    TTextGlyphBitmap bitmap;
    for (const auto& glyph : ARun->Glyphs()) {
        const TTextGlyphSource* source = SourceForLine(ASources, glyph.Row);
        if (source == nullptr) continue;
        const TTextGlyphPixelKind kind = source->PixelKind();
        if (!source->TryGetGlyph(glyph.CodePoint, glyph.CharacterIndex, bitmap)) continue;
        const std::int32_t rows = std::min(bitmap.Height, gh);
        const std::int32_t columns = std::min(bitmap.Width, gw);
        for (std::int32_t i = 0; i < rows; ++i)
            for (std::int32_t j = 0; j < columns; ++j)
                PutGlyphPixel(ARaster, glyph.Column * px + j, glyph.Row * py + i, bitmap.PixelAt(j, i), kind, AOptions,
                              wholeCell);
    }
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

void TransformTextRaster(const TTextRaster& ASource, TPoint AAnchor, const TTextPlacementOptions& AOptions,
                         TTextRaster& ATarget)
{
    using enum TTextRotation;
    ATarget.Clear();
    if (ASource.IsEmpty()) return;
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    if (options.ScaleXPermille == 1000 && options.ScaleYPermille == 1000 && options.Rotation == trNone &&
        !options.FlipHorizontal && !options.FlipVertical) {
        ATarget = ASource;
        return;
    }
    const std::int32_t width = ASource.FWidth;
    const std::int32_t height = ASource.FHeight;
    const std::int32_t sw = ScalePermille(width, options.ScaleXPermille);
    const std::int32_t sh = ScalePermille(height, options.ScaleYPermille);
    const TTextSize size = TransformedTextSize(width, height, options);
    // The anchor stays where alignment and direction put it, whatever the scale.
    const TPoint origin = TextOriginFromAnchor(AAnchor, size.Width, size.Height, options);
    ATarget.Initialize({origin.X, origin.Y, origin.X + size.Width, origin.Y + size.Height});
    for (std::int32_t y = 0; y < size.Height; ++y)
        for (std::int32_t x = 0; x < size.Width; ++x) {
            std::int32_t sx = x;
            std::int32_t sy = y;
            switch (options.Rotation) {
            case trClockwise90: sx = y; sy = sh - x - 1; break;
            case trClockwise180: sx = sw - x - 1; sy = sh - y - 1; break;
            case trClockwise270: sx = sw - y - 1; sy = x; break;
            default: break;
            }
            // Flips act in the text's own frame, before the rotation.
            if (options.FlipHorizontal) sx = sw - sx - 1;
            if (options.FlipVertical) sy = sh - sy - 1;
            const auto srcX = static_cast<std::int32_t>(std::min<std::int64_t>(width - 1, std::int64_t(sx) * width / sw));
            const auto srcY = static_cast<std::int32_t>(std::min<std::int64_t>(height - 1, std::int64_t(sy) * height / sh));
            const std::size_t from = ASource.IndexOf(srcX, srcY);
            if (ASource.FMask[from] != 0) ATarget.SetPixel(x, y, true, ASource.FPixels[from]);
        }
}

} // namespace orvik

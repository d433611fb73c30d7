/*
 * Draws a laid-out run into a raster of masked colour indices, then scales, turns, flips and crops
 * that raster. Drawing uses either a fixed pitch or, for charset text, the width of each
 * character. The full bounds are worked out from the anchor first, a clip then limits what is
 * stored, and glyphs that miss the stored part are skipped. Clipped calls still return the full
 * bounds, because TransformTextRaster needs them to place its result. Pixel positions count from a
 * raster's own corner, while bounds share the anchor's coordinates.
 */
#include "texttool/TextRaster.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "texttool/TextGeometry.h"

#include <algorithm>
#include <limits>

namespace orvik {

namespace text_raster_cpp {
namespace {

const TTextGlyphSource* SourceForLine(std::span<const TTextGlyphSource* const> sources, std::int32_t line)
{
    if (sources.empty()) return nullptr;
    const std::size_t i = line < 0 ? 0 : std::min(static_cast<std::size_t>(line), sources.size() - 1);
    return sources[i];
}

// Null both for a missing source and for one of another type. Such a line is measured as spaces
// and draws nothing in the proportional path.
const TAtariCharsetGlyphSource* CharsetSourceForLine(std::span<const TTextGlyphSource* const> sources,
                                                     std::int32_t line)
{
    return dynamic_cast<const TAtariCharsetGlyphSource*>(SourceForLine(sources, line));
}

// Later code reads sources[0] without a test, since its glyph size sets the cell or line height of
// the whole block.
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
    // In whole-cell mode every value is stored with its mask set, zeros included, and the colours
    // in the options play no part.
    if (wholeCell) {
        raster.SetPixel(x, y, true, v);
    } else if (kind == TTextGlyphPixelKind::tgpkMonochrome) {
        // With a transparent background a zero leaves the raster alone, so an earlier glyph that
        // overlaps this one still shows through.
        if (v != 0) raster.SetPixel(x, y, true, options.ForegroundColorIndex);
        else if (!options.TransparentBackground) raster.SetPixel(x, y, true, options.BackgroundColorIndex);
    } else if (v != 0 || !options.ZeroIsTransparent) {
        // Indexed zeros get here just when ZeroIsTransparent is off; they then cover what was
        // drawn before.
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

// Afterwards the mask and the pixels both hold width x height zeros, or are both empty. An empty
// rectangle also loses its position, because the bounds stay cleared.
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

// Mask and value are written together. A value stored with AMask false stays in the raster, but
// TransformTextRaster goes by the mask and passes it over.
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
    // Right and bottom are exclusive edges and scale like the others: 2..5 at origin 10 and scale
    // 3 becomes 16..25, nine pixels for three.
    return {AOrigin.X + AScaleX * b.Left, AOrigin.Y + AScaleY * b.Top, AOrigin.X + AScaleX * b.Right,
            AOrigin.Y + AScaleY * b.Bottom};
}

// Hands out one shared object for equal tables, so the table's address can serve as the key under
// which Line finds kept metrics. The list runs from least to most recently used: a hit moves to
// the back, and the front is dropped when a ninth table arrives. A dropped table lives on while
// anyone still holds it.
std::shared_ptr<const TTextAdvanceTable> TTextAdvanceTables::Find(const TTextAdvanceTable& ATable)
{
    constexpr std::size_t Kept = 8;
    const auto found = std::find_if(FTables.begin(), FTables.end(), [&](const auto& t) { return *t == ATable; });
    std::shared_ptr<const TTextAdvanceTable> table = found != FTables.end() ? *found : std::make_shared<TTextAdvanceTable>(ATable);
    if (found != FTables.end()) FTables.erase(found);
    FTables.push_back(table);
    if (FTables.size() > Kept) FTables.erase(FTables.begin());
    return table;
}

// Builds the advance tables, then measures each line to find the widest. The object keeps a
// pointer to ARun, so the run must outlive it.
TTextAutomaticMetrics::TTextAutomaticMetrics(const TTextGlyphRun& ARun,
                                             std::span<const TTextGlyphSource* const> ASources,
                                             const TTextPlacementOptions& AOptions, TTextAdvanceTables* ATables)
    : FRun(&ARun), FAlignment(AOptions.HorizontalAlignment)
{
    using namespace text_raster_cpp;
    const std::int32_t lines = std::max(ARun.Height(), 0);
    // One table per source: a line without a charset source measures every cell as a space.
    std::vector<const TTextGlyphSource*> tableSources;
    FLineTables.resize(static_cast<std::size_t>(lines));
    for (std::int32_t i = 0; i < lines; ++i) {
        const TAtariCharsetGlyphSource* source = CharsetSourceForLine(ASources, i);
        // Null is a key like any other, so all lines without a charset source share one table.
        // tableSources and FTables grow together, which is why a position in one is valid in the
        // other.
        auto known = std::find(tableSources.begin(), tableSources.end(), source);
        if (known == tableSources.end()) {
            TTextAdvanceTable table;
            table.SpacingX = AOptions.SpacingX;
            table.SpaceWidth = AOptions.CharsetSpaceWidth;
            for (std::int32_t c = 0; c < CharacterSetCapacity; ++c) {
                // -1 marks a character without a width of its own, either blank or without a
                // source; Line gives it SpaceWidth.
                table.Advances[static_cast<std::size_t>(c)] = -1;
                if (source == nullptr) continue;
                const TCharacterGlyphMetrics m = source->GlyphMetrics(c);
                if (!m.Empty) table.Advances[static_cast<std::size_t>(c)] = m.Width;
            }
            // Without ATables the table is a new object with a new address, so line metrics kept
            // under an earlier table are not found again.
            FTables.push_back(ATables != nullptr ? ATables->Find(table) : std::make_shared<TTextAdvanceTable>(table));
            tableSources.push_back(source);
            known = tableSources.end() - 1;
        }
        FLineTables[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(known - tableSources.begin());
    }
    FWidths.resize(static_cast<std::size_t>(lines));
    for (std::int32_t i = 0; i < lines; ++i) {
        FWidths[static_cast<std::size_t>(i)] = Line(i).Width;
        FBlockWidth = std::max(FBlockWidth, FWidths[static_cast<std::size_t>(i)]);
    }
}

// The run aligns lines in whole cells. Taking this shift off a glyph's column gives its index
// within its own line, which is what CellOffsets is indexed by.
std::int32_t TTextAutomaticMetrics::CellShift(std::int32_t ALine) const
{
    return AlignmentOffset(FRun->Width(), FRun->GetLineWidth(ALine), FAlignment);
}

const std::vector<std::int32_t>& TTextAutomaticMetrics::CellOffsets(std::int32_t ALine) const
{
    return Line(ALine).CellOffsets;
}

// Asks the run for metrics kept under this line and this table, and measures the line only when
// there are none. ALine is not checked and must be below LineCount.
const TTextLinePixelMetrics& TTextAutomaticMetrics::Line(std::int32_t ALine) const
{
    const std::shared_ptr<const TTextAdvanceTable>& table = FTables[static_cast<std::size_t>(FLineTables[static_cast<std::size_t>(ALine)])];
    if (const TTextLinePixelMetrics* kept = FRun->KeptLineMetrics(ALine, table.get())) return *kept;
    const std::int32_t lw = FRun->GetLineWidth(ALine);
    const std::int32_t shift = CellShift(ALine);
    // Each cell starts as a space, so gaps in the line and characters outside the table keep that
    // width.
    std::vector<std::int32_t> adv(static_cast<std::size_t>(std::max(lw, 0)), table->SpaceWidth);
    FRun->ForEachLineGlyph(ALine, ALine + 1, [&](const TTextGlyphPlacement& AGlyph) {
        const std::int32_t c = AGlyph.Column - shift;
        if (c < 0 || c >= lw || AGlyph.CharacterIndex < 0 || AGlyph.CharacterIndex >= CharacterSetCapacity) return;
        const std::int32_t advance = table->Advances[static_cast<std::size_t>(AGlyph.CharacterIndex)];
        if (advance >= 0) adv[static_cast<std::size_t>(c)] = advance;
    });
    TTextLinePixelMetrics line;
    line.Key = table;
    line.CellOffsets.resize(adv.size());
    std::int32_t total = 0;
    for (std::size_t j = 0; j < adv.size(); ++j) {
        line.CellOffsets[j] = total;
        // A step is at least 1, so strongly negative spacing cannot stack cells or send them
        // backwards. Advances 5 and 4 with spacing 1 give offsets 0 and 6 and a total of 11; the
        // correction below makes that 11 + 4 - 5 = 10, where the last glyph ends.
        total += std::max(adv[j] + table->SpacingX, 1);
    }
    // The last cell ends with its own advance, not with a spacing step.
    if (!adv.empty()) total = std::max(total + adv.back() - std::max(adv.back() + table->SpacingX, 1), 1);
    line.Width = total;
    return FRun->KeepLineMetrics(ALine, std::move(line));
}

namespace text_raster_cpp {
namespace {

// The raster of AFull limited to the clip, with the offset from AFull's corner to the raster's.
TPoint InitializeClipped(TTextRaster& raster, const TRect& full, const TTextRasterClip& clip)
{
    // A full left edge of 10 clipped at 14 gives an offset of -4, so glyph positions in the block
    // move left by 4. If nothing is left after clipping the offset means nothing, and the callers
    // return on IsEmpty before using it.
    raster.Initialize(clip ? IntersectTextRect(full, *clip) : full);
    return {full.Left - raster.FBounds.Left, full.Top - raster.FBounds.Top};
}

// Whether a glyph cell at (x, y), w x h in raster coordinates, meets the raster.
bool CellMeetsRaster(const TTextRaster& raster, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    // The edges are exclusive, so a cell that ends exactly at 0 or starts exactly at the raster's
    // width does not meet it.
    return x < raster.FWidth && y < raster.FHeight && x + w > 0 && y + h > 0;
}

// Empty Bounds mean there is nothing to draw, and LineShift may then be unfilled. Metrics points
// at the run, so a layout must not outlive the run it was made from.
struct TAutomaticLayout {
    std::optional<TTextAutomaticMetrics> Metrics;
    std::vector<std::int32_t> LineShift;
    TRect Bounds;
    std::int32_t Pitch = 1;
};

TAutomaticLayout AutomaticLayout(const TTextGlyphRun& run, std::span<const TTextGlyphSource* const> sources,
                                 const TTextPlacementOptions& options, TPoint anchor, TTextAdvanceTables* tables)
{
    TAutomaticLayout layout;
    layout.Metrics.emplace(run, sources, options, tables);
    const TTextAutomaticMetrics& metrics = *layout.Metrics;
    const std::int32_t w = metrics.BlockWidth();
    if (w <= 0) return layout;
    const std::int32_t glyphHeight = sources[0]->DefaultGlyphSize().Height;
    // Kept at 1 or more, so negative spacing makes lines overlap but never run upwards.
    layout.Pitch = std::max(glyphHeight + options.SpacingY, 1);
    // Spacing falls between lines, not after the last: three lines of height 8 with spacing 2 take
    // 8 + 2 * 10 = 28.
    const std::int32_t h = glyphHeight + (run.Height() - 1) * layout.Pitch;
    if (h <= 0) return layout;
    // Lines are aligned a second time, now in pixels, because lines with the same number of cells
    // can differ in width. The renderer takes off CellShift first, or the alignment would count
    // twice.
    layout.LineShift.resize(static_cast<std::size_t>(metrics.LineCount()));
    for (std::int32_t i = 0; i < metrics.LineCount(); ++i)
        layout.LineShift[static_cast<std::size_t>(i)] = AlignmentOffset(w, metrics.LineWidth(i), options.HorizontalAlignment);
    const TPoint origin = TextOriginFromAnchor(anchor, w, h, options);
    layout.Bounds = {origin.X, origin.Y, origin.X + w, origin.Y + h};
    return layout;
}

// The lines whose cells, APitch apart and AExtent long from AOffset, can meet ASize pixels of the
// raster: AFirst..ALast - 1.
void LinesMeetingRaster(std::int32_t AOffset, std::int32_t APitch, std::int32_t AExtent, std::int32_t ASize,
                        std::int32_t& AFirst, std::int32_t& ALast)
{
    // A line l meets when l * APitch + AOffset < ASize and l * APitch + AOffset + AExtent > 0.
    const std::int64_t pitch = std::max(APitch, 1);
    AFirst = static_cast<std::int32_t>(std::clamp<std::int64_t>(FloorDiv(-std::int64_t(AOffset) - AExtent, pitch) + 1,
                                                                 0, std::numeric_limits<std::int32_t>::max()));
    ALast = static_cast<std::int32_t>(std::clamp<std::int64_t>(FloorDiv(std::int64_t(ASize) - AOffset - 1, pitch) + 1,
                                                                0, std::numeric_limits<std::int32_t>::max()));
}

bool UsesAutomaticMetrics(const TTextPlacementOptions& options, std::span<const TTextGlyphSource* const> sources)
{
    // The first source decides for the whole text. A later line with another kind of source still
    // takes the proportional path, where it draws nothing.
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
    // Checked before the pitches, which would hide a zero size by being raised to 1.
    if (layout.GlyphWidth <= 0 || layout.GlyphHeight <= 0)
        throw EArgumentException(AppMessageText("Zrodlo tekstu ma bledny rozmiar glifu."));
    layout.PitchX = std::max(layout.GlyphWidth + options.SpacingX, 1);
    layout.PitchY = std::max(layout.GlyphHeight + options.SpacingY, 1);
    // As with the height, spacing counts between cells: four glyphs 8 wide with spacing -1 take 8
    // + 3 * 7 = 29.
    const std::int32_t w = layout.GlyphWidth + (run.Width() - 1) * layout.PitchX;
    const std::int32_t h = (run.Height() - 1) * layout.PitchY + layout.GlyphHeight;
    const TPoint origin = TextOriginFromAnchor(anchor, w, h, options);
    layout.Bounds = {origin.X, origin.Y, origin.X + w, origin.Y + h};
    return layout;
}

} // namespace
} // namespace text_raster_cpp

// Places each glyph by its line's pixel shift, its cell offset and the clip offset, and copies
// just the columns the glyph occupies. The full bounds are returned even if the clip leaves no
// pixel to draw.
TRect RenderAutomaticMetricsCharsetText(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                                        TTextRaster& ARaster, const TTextPlacementOptions& AOptions, TPoint AAnchor,
                                        const TTextRasterClip& AClip, TTextAdvanceTables* ATables)
{
    using namespace text_raster_cpp;
    ARaster.Clear();
    CheckRenderArguments(ARun, ASources);
    const TAutomaticLayout layout = AutomaticLayout(*ARun, ASources, AOptions, AAnchor, ATables);
    if (layout.Bounds.IsEmpty()) return {};
    const TTextAutomaticMetrics& metrics = *layout.Metrics;
    const TPoint shift = InitializeClipped(ARaster, layout.Bounds, AClip);
    if (ARaster.IsEmpty()) return layout.Bounds;
    const std::int32_t glyphHeight = ASources[0]->DefaultGlyphSize().Height;

    std::int32_t firstLine = 0;
    std::int32_t lastLine = 0;
    LinesMeetingRaster(shift.Y, layout.Pitch, glyphHeight, ARaster.FHeight, firstLine, lastLine);
    TTextGlyphBitmap bitmap;
    // The range comes from geometry alone and may pass the end of the text when lines overlap, so
    // it is cut to the lines that exist; CellOffsets does not check its index.
    ARun->ForEachLineGlyph(firstLine, std::min(lastLine, metrics.LineCount()), [&](const TTextGlyphPlacement& glyph) {
        const std::int32_t line = glyph.Row;
        if (line < 0 || line >= metrics.LineCount()) return;
        const auto& off = metrics.CellOffsets(line);
        const std::int32_t c = glyph.Column - metrics.CellShift(line);
        if (c < 0 || c >= static_cast<std::int32_t>(off.size())) return;
        const std::int32_t top = line * layout.Pitch + shift.Y;
        if (top >= ARaster.FHeight || top + glyphHeight <= 0) return;
        const TAtariCharsetGlyphSource* source = CharsetSourceForLine(ASources, line);
        if (source == nullptr || !source->TryGetGlyph(glyph.CodePoint, glyph.CharacterIndex, bitmap)) return;
        const TCharacterGlyphMetrics m = source->GlyphMetrics(glyph.CharacterIndex);
        // A blank character takes up its advance but has no pixels to copy.
        if (m.Empty) return;
        const TTextGlyphPixelKind kind = source->PixelKind();
        const std::int32_t left =
            layout.LineShift[static_cast<std::size_t>(line)] + off[static_cast<std::size_t>(c)] + shift.X;
        // Empty columns at the glyph's side are left out: with Left 2 and Width 3, bitmap columns
        // 2..4 land on left..left + 2.
        for (std::int32_t r = 0; r < bitmap.Height; ++r)
            for (std::int32_t x = m.Left; x < m.Left + m.Width && x < bitmap.Width; ++x)
                // Pixels that a narrow neighbour's negative spacing pushes past the line are clipped.
                PutGlyphPixel(ARaster, left + x - m.Left, top + r, bitmap.PixelAt(x, r), kind, AOptions, false);
    });
    return layout.Bounds;
}

// Measures without drawing. It must choose between the two layouts by the same tests as
// RenderTextGlyphRunWithSources, or the rectangle would not match what is drawn.
TRect TextGlyphRunRasterBounds(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                               const TTextPlacementOptions& AOptions, TPoint AAnchor, TTextAdvanceTables* ATables)
{
    using namespace text_raster_cpp;
    CheckRenderArguments(ARun, ASources);
    if (ARun->Width() <= 0 || ARun->Height() <= 0) return {};
    if (UsesAutomaticMetrics(AOptions, ASources))
        return AutomaticLayout(*ARun, ASources, AOptions, AAnchor, ATables).Bounds;
    return FixedLayout(*ARun, *ASources[0], AOptions, AAnchor).Bounds;
}

TRect RenderTextGlyphRunWithSources(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                                    TTextRaster& ARaster, const TTextPlacementOptions& AOptions, TPoint AAnchor,
                                    const TTextRasterClip& AClip, TTextAdvanceTables* ATables)
{
    using namespace text_raster_cpp;
    // Done before the argument checks, so the raster is empty even after they throw.
    ARaster.Clear();
    CheckRenderArguments(ARun, ASources);
    if (ARun->Width() <= 0 || ARun->Height() <= 0) return {};
    if (UsesAutomaticMetrics(AOptions, ASources))
        return RenderAutomaticMetricsCharsetText(ARun, ASources, ARaster, AOptions, AAnchor, AClip, ATables);

    const TFixedLayout layout = FixedLayout(*ARun, *ASources[0], AOptions, AAnchor);
    const std::int32_t gw = layout.GlyphWidth;
    const std::int32_t gh = layout.GlyphHeight;
    const std::int32_t px = layout.PitchX;
    const std::int32_t py = layout.PitchY;
    const TPoint shift = InitializeClipped(ARaster, layout.Bounds, AClip);
    if (ARaster.IsEmpty()) return layout.Bounds;

    const bool wholeCell = AOptions.PlacementMode == TTextPlacementMode::tpmCharacterCells;
    // A line is a row of cells, or a column of them for vertical text.
    std::int32_t firstLine = 0;
    std::int32_t lastLine = 0;
    if (IsVerticalTextDirection(AOptions.Direction))
        LinesMeetingRaster(shift.X, px, gw, ARaster.FWidth, firstLine, lastLine);
    else
        LinesMeetingRaster(shift.Y, py, gh, ARaster.FHeight, firstLine, lastLine);
    TTextGlyphBitmap bitmap;
    ARun->ForEachLineGlyph(firstLine, lastLine, [&](const TTextGlyphPlacement& glyph) {
        const std::int32_t left = glyph.Column * px + shift.X;
        const std::int32_t top = glyph.Row * py + shift.Y;
        // The line range limits one axis; this test rejects cells that miss the raster along the
        // other.
        if (!CellMeetsRaster(ARaster, left, top, gw, gh)) return;
        // The source follows the cell's row for vertical text too, although its lines are columns,
        // so one column may draw from several sources.
        const TTextGlyphSource* source = SourceForLine(ASources, glyph.Row);
        if (source == nullptr) return;
        const TTextGlyphPixelKind kind = source->PixelKind();
        if (!source->TryGetGlyph(glyph.CodePoint, glyph.CharacterIndex, bitmap)) return;
        // The cell size comes from the first source, and another source may return a larger
        // bitmap. What goes beyond the cell is cut off, and a smaller bitmap fills just its own
        // part.
        const std::int32_t rows = std::min(bitmap.Height, gh);
        const std::int32_t columns = std::min(bitmap.Width, gw);
        for (std::int32_t i = 0; i < rows; ++i)
            for (std::int32_t j = 0; j < columns; ++j)
                PutGlyphPixel(ARaster, left + j, top + i, bitmap.PixelAt(j, i), kind, AOptions, wholeCell);
    });
    return layout.Bounds;
}

// A null ASource throws, because it becomes the first entry of the list. There is no clip, so the
// whole block is drawn.
void RenderTextGlyphRun(const TTextGlyphRun* ARun, const TTextGlyphSource* ASource, TPoint AAnchor,
                        TTextRaster& ARaster, const TTextPlacementOptions& AOptions)
{
    const TTextGlyphSource* sources[] = {ASource};
    RenderTextGlyphRunWithSources(ARun, sources, ARaster, AOptions, AAnchor);
}

// Rounds halves up and keeps a positive size at 1 or more: 7 at 1500 gives 11, and 3 at 100 would
// give 0 but returns 1. The product is formed in 64 bits, where it cannot overflow.
std::int32_t ScalePermille(std::int32_t AValue, std::int32_t AFactorPermille)
{
    if (AValue <= 0) return 0;
    const std::int64_t scaled = (std::int64_t(AValue) * AFactorPermille + 500) / 1000;
    return static_cast<std::int32_t>(std::max<std::int64_t>(scaled, 1));
}

// Scales along the text's own axes before the turn swaps the sides: 40 x 8 at 1500 and 1000
// permille, turned by 90 degrees, gives 8 x 60.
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

// Tests the options as given. The callers here pass a normalised copy, so that a scale is judged
// after clamping.
bool IsIdentityTextTransform(const TTextPlacementOptions& AOptions)
{
    return AOptions.ScaleXPermille == 1000 && AOptions.ScaleYPermille == 1000 &&
           AOptions.Rotation == TTextRotation::trNone && !AOptions.FlipHorizontal && !AOptions.FlipVertical;
}

namespace text_raster_cpp {
namespace {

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

    // Both sizes must be above zero. ScalePermille then returns at least 1, which keeps SourceOf
    // from dividing by zero; the callers return on empty bounds before they build a map.
    TTransformMap(std::int32_t width, std::int32_t height, const TTextPlacementOptions& options)
        : Rotation(options.Rotation), FlipHorizontal(options.FlipHorizontal), FlipVertical(options.FlipVertical),
          Width(width), Height(height), ScaledWidth(ScalePermille(width, options.ScaleXPermille)),
          ScaledHeight(ScalePermille(height, options.ScaleYPermille))
    {
    }

    // Goes from target back to source, so each target pixel gets a value and enlarging leaves no
    // holes; shrinking passes over some source pixels. The steps undo the turn first, then the
    // flips, then the scale.
    TPoint SourceOf(std::int32_t x, std::int32_t y) const
    {
        using enum TTextRotation;
        const std::int32_t sw = ScaledWidth;
        const std::int32_t sh = ScaledHeight;
        std::int32_t sx = x;
        std::int32_t sy = y;
        switch (Rotation) {
        // A 6 x 2 text turned clockwise fills 2 x 6 pixels. Target (0, 0) gives sx = 0 and sy = 2
        // - 0 - 1 = 1, so the bottom-left pixel moves to the top left.
        case trClockwise90: sx = y; sy = sh - x - 1; break;
        case trClockwise180: sx = sw - x - 1; sy = sh - y - 1; break;
        case trClockwise270: sx = sw - y - 1; sy = x; break;
        default: break;
        }
        // Flips act in the text's own frame, before the rotation.
        if (FlipHorizontal) sx = sw - sx - 1;
        if (FlipVertical) sy = sh - sy - 1;
        // Division rounds down to the nearest source pixel: a width of 4 scaled to 6 reads columns
        // 0, 0, 1, 2, 2, 3.
        return {static_cast<std::int32_t>(std::min<std::int64_t>(Width - 1, std::int64_t(sx) * Width / sw)),
                static_cast<std::int32_t>(std::min<std::int64_t>(Height - 1, std::int64_t(sy) * Height / sh))};
    }
};

} // namespace
} // namespace text_raster_cpp

// Unless the source lies wholly inside ARect, ATarget must be another raster than ASource, because
// Initialize empties it before the rows are copied.
void CropTextRaster(const TTextRaster& ASource, const TRect& ARect, TTextRaster& ATarget)
{
    if (TextRectInside(ASource.FBounds, ARect)) {
        ATarget = ASource;
        return;
    }
    ATarget.Initialize(IntersectTextRect(ASource.FBounds, ARect));
    // How far the kept part lies inside the source, zero or more on both axes. If nothing is left
    // the loop does not run and these values go unused.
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

// Without a transform the bounds come back as they were, and the anchor is not consulted.
// Otherwise the origin is worked out afresh from the new size.
TRect TransformedTextBounds(const TRect& ASourceBounds, TPoint AAnchor, const TTextPlacementOptions& AOptions)
{
    if (ASourceBounds.IsEmpty()) return {};
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    if (IsIdentityTextTransform(options)) return ASourceBounds;
    const TTextSize size = TransformedTextSize(ASourceBounds.Width(), ASourceBounds.Height(), options);
    // The anchor stays where alignment and direction put it, whatever the scale.
    const TPoint origin = TextOriginFromAnchor(AAnchor, size.Width, size.Height, options);
    return {origin.X, origin.Y, origin.X + size.Width, origin.Y + size.Height};
}

// Finds the part of the untransformed text that is needed to fill ATargetRect. That part can be
// drawn alone and then passed to TransformTextRaster, together with the full ASourceBounds.
TRect TransformedTextSourceRect(const TRect& ASourceBounds, TPoint AAnchor, const TTextPlacementOptions& AOptions,
                                const TRect& ATargetRect)
{
    using namespace text_raster_cpp;
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    const TRect target = TransformedTextBounds(ASourceBounds, AAnchor, options);
    const TRect r = IntersectTextRect(target, ATargetRect);
    if (r.IsEmpty()) return {};
    if (IsIdentityTextTransform(options)) return r;
    // Each source coordinate follows one target coordinate monotonically: the corners bound them.
    const TTransformMap map(ASourceBounds.Width(), ASourceBounds.Height(), options);
    TRect source;
    // The far edges are exclusive, so the last pixels inside are mapped; each result counts as a 1
    // x 1 rectangle, which makes the far edges exclusive again.
    for (const std::int32_t y : {r.Top, r.Bottom - 1})
        for (const std::int32_t x : {r.Left, r.Right - 1}) {
            const TPoint p = map.SourceOf(x - target.Left, y - target.Top);
            source = UnionTextRect(source, {p.X, p.Y, p.X + 1, p.Y + 1});
        }
    // The map counts from the corner of the source bounds, so the corner is added back here.
    return {source.Left + ASourceBounds.Left, source.Top + ASourceBounds.Top, source.Right + ASourceBounds.Left,
            source.Bottom + ASourceBounds.Top};
}

void TransformTextRaster(const TTextRaster& ASource, TPoint AAnchor, const TTextPlacementOptions& AOptions,
                         TTextRaster& ATarget)
{
    TransformTextRaster(ASource, ASource.FBounds, AAnchor, AOptions, ATarget, std::nullopt);
}

// ASourceBounds is the whole untransformed text, while ASource may hold just a part of it. Scale
// and position follow the whole, so a part lands where it would in a full render.
TRect TransformTextRaster(const TTextRaster& ASource, const TRect& ASourceBounds, TPoint AAnchor,
                          const TTextPlacementOptions& AOptions, TTextRaster& ATarget, const TTextRasterClip& AClip)
{
    using namespace text_raster_cpp;
    // ATarget must not be the same raster as ASource, whose pixels would be gone at this point.
    ATarget.Clear();
    if (ASourceBounds.IsEmpty()) return {};
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    const TRect target = TransformedTextBounds(ASourceBounds, AAnchor, options);
    if (IsIdentityTextTransform(options)) {
        if (AClip) CropTextRaster(ASource, *AClip, ATarget);
        else ATarget = ASource;
        return target;
    }
    ATarget.Initialize(AClip ? IntersectTextRect(target, *AClip) : target);
    const TTransformMap map(ASourceBounds.Width(), ASourceBounds.Height(), options);
    // The map is defined on the full target and the full source. These offsets lead from the
    // clipped target into the full one, and sourceX and sourceY from the full source into the part
    // that ASource holds.
    const std::int32_t dx = ATarget.FBounds.Left - target.Left;
    const std::int32_t dy = ATarget.FBounds.Top - target.Top;
    const std::int32_t sourceX = ASourceBounds.Left - ASource.FBounds.Left;
    const std::int32_t sourceY = ASourceBounds.Top - ASource.FBounds.Top;
    for (std::int32_t y = 0; y < ATarget.FHeight; ++y)
        for (std::int32_t x = 0; x < ATarget.FWidth; ++x) {
            const TPoint p = map.SourceOf(x + dx, y + dy);
            const std::int32_t sx = p.X + sourceX;
            const std::int32_t sy = p.Y + sourceY;
            // Pixels that ASource does not hold stay unmasked in the target, so a source rendered
            // too small leaves gaps instead of failing.
            if (!ASource.Contains(sx, sy)) continue;
            const std::size_t from = ASource.IndexOf(sx, sy);
            if (ASource.FMask[from] != 0) ATarget.SetPixel(x, y, true, ASource.FPixels[from]);
        }
    return target;
}

} // namespace orvik

#pragma once
// Text as pixels: a rectangle in image pixels with a colour index and a coverage bit per pixel,
// the rendering of a glyph run from Atari character-set glyphs (fixed pitch or proportional) and
// the scale, rotation and flip transform.
#include "model/Geometry.h"
#include "texttool/TextGlyphRun.h"
#include "texttool/TextPlacementOptions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvik {

struct TTextRaster {
    TRect FBounds;          // covers Left..Right-1 by Top..Bottom-1
    std::int32_t FHeight = 0;
    std::vector<std::uint8_t> FMask;   // 1 where the pixel belongs to the text
    std::vector<std::uint8_t> FPixels; // colour index, meaningful where the mask is 1
    std::int32_t FWidth = 0;

    void Clear();
    // An empty rectangle leaves the raster empty; otherwise both arrays are zeroed to its size.
    void Initialize(const TRect& ARect);
    void SetPixel(std::int32_t AX, std::int32_t AY, bool AMask, std::uint8_t AValue);
    bool IsEmpty() const { return FWidth < 1 || FHeight < 1; }
    // Checked reads; MaskAt is a seam for the tests, the program reads FMask in its loops.
    bool MaskAt(std::int32_t AX, std::int32_t AY) const;
    std::uint8_t PixelAt(std::int32_t AX, std::int32_t AY) const;

    // Unchecked access for loops that stay inside the raster.
    std::size_t IndexOf(std::int32_t AX, std::int32_t AY) const
    {
        return static_cast<std::size_t>(AY) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(AX);
    }
    bool Contains(std::int32_t AX, std::int32_t AY) const { return AX >= 0 && AY >= 0 && AX < FWidth && AY < FHeight; }
    bool operator==(const TTextRaster&) const = default;
};

class TTextAdvanceTables;

// A raster's rectangle in zoomed screen coordinates; a scale of 0 or less raises.
TRect TextRasterScreenRect(const TRect& ABounds, TPoint AOrigin, std::int32_t AScaleX, std::int32_t AScaleY);

// Copies the part of ASource inside ARect (the raster's own rectangle when it lies wholly inside).
void CropTextRaster(const TTextRaster& ASource, const TRect& ARect, TTextRaster& ATarget);

// A clip, where given, limits a raster to the pixels inside it (image pixels): a long text then
// costs the pixels that can be seen or written, not all of its own. The functions that take one
// return the whole rectangle the raster would have without it.
using TTextRasterClip = std::optional<TRect>;

// One source per line of the run; lines beyond the array use the last source.
// Only the lines that meet the raster are visited. ATables keeps proportional line metrics with
// the run from one call to the next.
TRect RenderTextGlyphRunWithSources(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                                    TTextRaster& ARaster, const TTextPlacementOptions& AOptions, TPoint AAnchor,
                                    const TTextRasterClip& AClip = std::nullopt, TTextAdvanceTables* ATables = nullptr);
// The rectangle RenderTextGlyphRunWithSources gives its raster, without drawing.
TRect TextGlyphRunRasterBounds(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                               const TTextPlacementOptions& AOptions, TPoint AAnchor,
                               TTextAdvanceTables* ATables = nullptr);
void RenderTextGlyphRun(const TTextGlyphRun* ARun, const TTextGlyphSource* ASource, TPoint AAnchor,
                        TTextRaster& ARaster, const TTextPlacementOptions& AOptions);
// Proportional charset text: each glyph as wide as its drawn columns, a space CharsetSpaceWidth.
TRect RenderAutomaticMetricsCharsetText(const TTextGlyphRun* ARun, std::span<const TTextGlyphSource* const> ASources,
                                        TTextRaster& ARaster, const TTextPlacementOptions& AOptions, TPoint AAnchor,
                                        const TTextRasterClip& AClip = std::nullopt,
                                        TTextAdvanceTables* ATables = nullptr);

// The advance of each character of a set in proportional text (-1 where its glyph is empty, which
// takes the space width), with the spacing and space width they are laid out with.
struct TTextAdvanceTable {
    std::array<std::int32_t, CharacterSetCapacity> Advances{};
    std::int32_t SpacingX = 0;
    std::int32_t SpaceWidth = 0;
    bool operator==(const TTextAdvanceTable&) const = default;
};

// Hands out one table per content, so that line metrics kept with a glyph run are found again by
// the table they were made from. Keeps the last few.
class TTextAdvanceTables {
public:
    std::shared_ptr<const TTextAdvanceTable> Find(const TTextAdvanceTable& ATable);

private:
    std::vector<std::shared_ptr<const TTextAdvanceTable>> FTables; // the latest last
};

// Cell offsets, line widths and alignment shifts of proportional charset text, shared by the
// renderer and the editing layout. A line's offsets are kept with the run (under its advance
// table), so that a line is measured again only after its paragraph or its character set changed;
// without ATables every table is new and nothing is found again. The run must outlive the metrics.
class TTextAutomaticMetrics {
public:
    TTextAutomaticMetrics(const TTextGlyphRun& ARun, std::span<const TTextGlyphSource* const> ASources,
                          const TTextPlacementOptions& AOptions, TTextAdvanceTables* ATables = nullptr);

    std::int32_t LineCount() const { return static_cast<std::int32_t>(FWidths.size()); }
    // Pixels; 0 for a line without cells.
    std::int32_t LineWidth(std::int32_t ALine) const { return FWidths[static_cast<std::size_t>(ALine)]; }
    std::int32_t BlockWidth() const { return FBlockWidth; }
    // The run's own alignment shift of a line, in cells.
    std::int32_t CellShift(std::int32_t ALine) const;
    // Where each cell of a line starts, in pixels from the line's start.
    const std::vector<std::int32_t>& CellOffsets(std::int32_t ALine) const;

private:
    const TTextLinePixelMetrics& Line(std::int32_t ALine) const;

    const TTextGlyphRun* FRun;
    TTextHorizontalAlignment FAlignment;
    std::vector<std::shared_ptr<const TTextAdvanceTable>> FTables;
    std::vector<std::int32_t> FLineTables; // per line, into FTables
    std::vector<std::int32_t> FWidths;
    std::int32_t FBlockWidth = 0;
};

std::int32_t ScalePermille(std::int32_t AValue, std::int32_t AFactorPermille);
// No scale, turn or flip: the transform leaves every pixel where it is.
bool IsIdentityTextTransform(const TTextPlacementOptions& AOptions);
TTextSize TransformedTextSize(std::int32_t AWidth, std::int32_t AHeight, const TTextPlacementOptions& AOptions);
void TransformTextRaster(const TTextRaster& ASource, TPoint AAnchor, const TTextPlacementOptions& AOptions,
                         TTextRaster& ATarget);
// The same for a source whose whole rectangle is ASourceBounds; ASource needs to cover only what
// TransformedTextSourceRect names for the clip.
TRect TransformTextRaster(const TTextRaster& ASource, const TRect& ASourceBounds, TPoint AAnchor,
                          const TTextPlacementOptions& AOptions, TTextRaster& ATarget, const TTextRasterClip& AClip);
// The whole rectangle of the transformed raster.
TRect TransformedTextBounds(const TRect& ASourceBounds, TPoint AAnchor, const TTextPlacementOptions& AOptions);
// The source pixels that the transformed pixels inside ATargetRect are taken from.
TRect TransformedTextSourceRect(const TRect& ASourceBounds, TPoint AAnchor, const TTextPlacementOptions& AOptions,
                                const TRect& ATargetRect);

} // namespace orvik

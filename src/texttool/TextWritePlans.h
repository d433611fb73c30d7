#pragma once
// What applying text changes, computed before anything is written: character cells and row
// character sets, or image pixels, with old and new values, the changed rectangle and counts of
// what fell outside the picture or the selection.
#include "model/CharacterGraphics.h"
#include "model/Geometry.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"
#include "texttool/TextGlyphRun.h"
#include "texttool/TextPlacementOptions.h"
#include "texttool/TextRaster.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvik {

// Without RestrictToSelection text is written wherever it lands.
struct TTextSelectionLimit {
    bool RestrictToSelection = false;
    TSelectionRegion Selection{};
};

// The character set given to the rows the text touches; a negative index leaves the rows alone.
// AllowNextCharsetIndex lets the index name a set appended just before the plan is applied.
struct TTextRowCharset {
    std::int32_t CharsetIndex = -1;
    bool AllowNextCharsetIndex = false;
};

struct TTextCharacterCellChange {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::uint8_t OldValue = 0; // screen byte: character in bits 0-6, attribute in bit 7
    std::uint8_t NewValue = 0;
};

struct TTextCharacterRowChange {
    std::int32_t Row = 0;
    std::uint16_t OldCharsetIndex = 0;
    std::uint16_t NewCharsetIndex = 0;
};

class TTextCharacterWritePlan {
public:
    const TRect& ChangedBounds() const { return FChangedBounds; }
    bool HasChanges() const { return !FCellChanges.empty() || !FRowChanges.empty(); }
    // Row character sets first, then the cells, in list order.
    void Apply(TCharacterDocument* ADocument) const;

    // Seams for tests, which read what a plan holds; the program needs only what is above.
    const std::vector<TTextCharacterCellChange>& CellChanges() const { return FCellChanges; }
    std::int32_t CellChangeCount() const { return static_cast<std::int32_t>(FCellChanges.size()); }
    const std::vector<TTextCharacterRowChange>& RowChanges() const { return FRowChanges; }
    std::int32_t RowChangeCount() const { return static_cast<std::int32_t>(FRowChanges.size()); }
    std::int32_t SkippedBySelection() const { return FSkippedBySelection; }

private:
    friend std::unique_ptr<TTextCharacterWritePlan> BuildTextCharacterWritePlan(
        const TCharacterDocument*, const TTextGlyphRun*, TPoint, const TTextPlacementOptions&, std::int32_t,
        std::int32_t, const TTextSelectionLimit&, const TTextRowCharset&);

    std::vector<TTextCharacterCellChange> FCellChanges;
    std::vector<TTextCharacterRowChange> FRowChanges;
    TRect FChangedBounds;
    std::int32_t FSkippedBySelection = 0;
};

struct TTextRasterPixelChange {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::uint8_t OldValue = 0;
    std::uint8_t NewValue = 0;
};

class TTextRasterWritePlan {
public:
    const TRect& ChangedBounds() const { return FChangedBounds; }
    bool HasChanges() const { return !FChanges.empty(); }
    void Apply(TPixelImage* AImage) const;

    // Seams for tests, which read what a plan holds; the program needs only what is above.
    const std::vector<TTextRasterPixelChange>& Changes() const { return FChanges; }
    std::int32_t ChangeCount() const { return static_cast<std::int32_t>(FChanges.size()); }
    std::int32_t SkippedByBounds() const { return FSkippedByBounds; }
    std::int32_t SkippedBySelection() const { return FSkippedBySelection; }

private:
    friend std::unique_ptr<TTextRasterWritePlan> BuildTextRasterWritePlan(const TPixelImage*, const TTextRaster&,
                                                                          const TTextSelectionLimit&);

    std::vector<TTextRasterPixelChange> FChanges;
    TRect FChangedBounds;
    std::int32_t FSkippedByBounds = 0;
    std::int32_t FSkippedBySelection = 0;
};

// The top-left cell of the block: the cell under the anchor (image pixels), the block aligned
// from it in whole cells.
TPoint TextCellBlockOrigin(TPoint AAnchor, const TTextGlyphRun& ARun, const TTextPlacementOptions& AOptions,
                           std::int32_t ACellWidth, std::int32_t ACellHeight);
// Rows get ARowCharset's set only when the options assign character sets to rows.
std::unique_ptr<TTextCharacterWritePlan> BuildTextCharacterWritePlan(
    const TCharacterDocument* ADocument, const TTextGlyphRun* ARun, TPoint AAnchor,
    const TTextPlacementOptions& AOptions, std::int32_t ACellWidth, std::int32_t ACellHeight,
    const TTextSelectionLimit& ALimit, const TTextRowCharset& ARowCharset);
std::unique_ptr<TTextRasterWritePlan> BuildTextRasterWritePlan(const TPixelImage* AImage, const TTextRaster& ARaster,
                                                               const TTextSelectionLimit& ALimit);

} // namespace orvik

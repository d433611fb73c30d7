#pragma once
// The drawing brush: which pixels a stamp covers (shape) and how each covered pixel is painted
// (pattern), with the user's custom shape and pattern bitmaps and the brush's one-line text form.
#include "model/Geometry.h"
#include "platform/Rounding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Cell values of a brush bitmap: 0..15 a palette slot, 254 the active colour, 255 nothing.
inline constexpr std::uint8_t BrushCellOn = 254;
inline constexpr std::uint8_t BrushCellOff = 255;

bool IsAllowedBrushCell(std::uint8_t value);

// Largest stamp size: keeps a stamp from a foreign text form to at most 65,536 pixels.
inline constexpr std::int32_t MaxBrushSize = 256;

enum class TBrushShapeKind : std::uint8_t {
    bskCircle, bskSquare, bskDiamond, bskHorizontalLine, bskVerticalLine, bskCustom
};

enum class TBrushPatternKind : std::uint8_t {
    bpkSolid, bpkChecker50, bpkDither25, bpkDither75, bpkHorizontalStripes, bpkVerticalStripes, bpkCustom
};

// The name of a built-in pattern in the user's language; empty for bpkCustom.
std::string BrushPatternKindName(TBrushPatternKind AKind);

enum class TBrushPatternAnchor : std::uint8_t { bpaCanvas, bpaStroke };

enum class TBrushPatternMode : std::uint8_t { bpmMonochrome, bpmIndexed };

class TBrushBitmap {
public:
    TBrushBitmap();

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    std::int32_t AnchorX() const { return FAnchorX; }
    std::int32_t AnchorY() const { return FAnchorY; }
    // Both clamp into the bitmap.
    void SetAnchorX(std::int32_t value);
    void SetAnchorY(std::int32_t value);
    // Cells row by row, cell (X, Y) at X + Y * Width.
    const std::vector<std::uint8_t>& Bits() const { return FBits; }

    void ResetToSingleBit();
    // A null source resets to a single bit.
    void Assign(const TBrushBitmap* source);
    std::unique_ptr<TBrushBitmap> Clone() const;

    void Clear(bool value);
    void ClearCells(std::uint8_t value);
    bool GetBit(std::int32_t x, std::int32_t y) const;
    std::uint8_t GetCell(std::int32_t x, std::int32_t y) const;
    void SetBit(std::int32_t x, std::int32_t y, bool value);
    void SetCell(std::int32_t x, std::int32_t y, std::uint8_t value);

    // Raise EArgumentOutOfRangeException for a non-positive size or one of more than 2^31 - 1 cells.
    void SetDimensions(std::int32_t width, std::int32_t height, bool fill);
    void ResizePreserve(std::int32_t width, std::int32_t height, bool fill);

    bool IsValid() const;

private:
    std::int32_t FWidth = 1;
    std::int32_t FHeight = 1;
    std::int32_t FAnchorX = 0;
    std::int32_t FAnchorY = 0;
    std::vector<std::uint8_t> FBits;
};

class TBrushBitmapEntry {
public:
    // A null bitmap leaves the entry's own bitmap a single bit.
    explicit TBrushBitmapEntry(std::string_view name = {}, const TBrushBitmap* bitmap = nullptr);

    const std::string& Name() const { return FName; }
    // Trimmed; "Custom" when nothing remains.
    void SetName(std::string_view value);
    TBrushBitmap& Bitmap() { return FBitmap; }
    const TBrushBitmap& Bitmap() const { return FBitmap; }

    // A null source is ignored.
    void Assign(const TBrushBitmapEntry* source);
    std::unique_ptr<TBrushBitmapEntry> Clone() const;

private:
    std::string FName;
    TBrushBitmap FBitmap;
};

class TBrushDefinition {
public:
    TBrushDefinition();
    TBrushDefinition(const TBrushDefinition&) = delete;
    TBrushDefinition& operator=(const TBrushDefinition&) = delete;

    void ResetDefaults();
    // A null source resets to the defaults.
    void Assign(const TBrushDefinition* source);
    std::unique_ptr<TBrushDefinition> Clone() const;

    std::int32_t Size() const { return FSize; }
    // Clamps to 1..MaxBrushSize.
    void SetSize(std::int32_t value);
    TBrushShapeKind ShapeKind() const { return FShapeKind; }
    void SetShapeKind(TBrushShapeKind value);
    TBrushPatternKind PatternKind() const { return FPatternKind; }
    void SetPatternKind(TBrushPatternKind value) { FPatternKind = value; }
    TBrushPatternAnchor PatternAnchor() const { return FPatternAnchor; }
    void SetPatternAnchor(TBrushPatternAnchor value) { FPatternAnchor = value; }
    TBrushPatternMode PatternMode() const { return FPatternMode; }
    void SetPatternMode(TBrushPatternMode value) { FPatternMode = value; }

    // The bitmap of the selected entry, null when none is selected.
    TBrushBitmap* CustomShape();
    const TBrushBitmap* CustomShape() const;
    TBrushBitmap* CustomPattern();
    const TBrushBitmap* CustomPattern() const;
    std::int32_t CustomShapeCount() const { return static_cast<std::int32_t>(FCustomShapes.size()); }
    std::int32_t CustomPatternCount() const { return static_cast<std::int32_t>(FCustomPatterns.size()); }
    std::int32_t SelectedCustomShapeIndex() const { return FSelectedCustomShapeIndex; }
    std::int32_t SelectedCustomPatternIndex() const { return FSelectedCustomPatternIndex; }
    // Clamp to the list; -1 for an empty list.
    void SetSelectedCustomShapeIndex(std::int32_t value);
    void SetSelectedCustomPatternIndex(std::int32_t value);

    // Append a copy (a single bit for a null source); the selection stays.
    std::int32_t AddCustomShape(std::string_view name, const TBrushBitmap* source);
    std::int32_t AddCustomPattern(std::string_view name, const TBrushBitmap* source);
    bool DeleteCustomShape(std::int32_t index);
    bool DeleteCustomPattern(std::int32_t index);
    // Swaps the entry with the one at the clamped new index.
    bool MoveCustomShape(std::int32_t index, std::int32_t newIndex);
    bool MoveCustomPattern(std::int32_t index, std::int32_t newIndex);
    void RenameCustomShape(std::int32_t index, std::string_view name);
    void RenameCustomPattern(std::int32_t index, std::string_view name);
    TBrushBitmapEntry* GetCustomShapeEntry(std::int32_t index);
    const TBrushBitmapEntry* GetCustomShapeEntry(std::int32_t index) const;
    TBrushBitmapEntry* GetCustomPatternEntry(std::int32_t index);
    const TBrushBitmapEntry* GetCustomPatternEntry(std::int32_t index) const;
    // Write into the selected entry, creating "Custom 1" when none is selected.
    void SetCustomShape(const TBrushBitmap* source);
    void SetCustomPattern(const TBrushBitmap* source);
    // Call after editing the selected custom shape's bitmap in place.
    void CustomShapeChanged() { InvalidateShapeOffsets(); }

    // The pixels of one stamp relative to the stamped point, row by row (cached).
    const std::vector<TPoint>& ShapeOffsets();
    TRect StampBounds(std::int32_t centerX, std::int32_t centerY) const;
    std::uint8_t PatternCellWithAnchor(std::int32_t canvasX, std::int32_t canvasY, TPoint operationOrigin,
                                       TBrushPatternAnchor patternAnchor) const;
    std::uint8_t PatternCell(std::int32_t canvasX, std::int32_t canvasY, TPoint strokeOrigin) const;
    // PatternCellWithAnchor of the count points from (canvasX, canvasY) rightwards, into cells.
    void PatternRowWithAnchor(std::int32_t canvasX, std::int32_t canvasY, std::int32_t count, TPoint operationOrigin,
                              TBrushPatternAnchor patternAnchor, std::uint8_t* cells) const;

    // Repairs in place; true when nothing needed repair.
    bool Validate();
    std::string Serialize() const;
    // False, with the definition unchanged, for any text it cannot read.
    bool Deserialize(std::string_view text);

    void InvalidateShapeOffsets();

private:
    using TEntryList = std::vector<std::unique_ptr<TBrushBitmapEntry>>;

    static std::int32_t ClampIndex(std::int32_t value, const TEntryList& list);
    static bool IsValidBitmap(const TBrushBitmap* bitmap) { return bitmap != nullptr && bitmap->IsValid(); }
    bool ReadText(std::string_view text);

    std::int32_t FSize = 3;
    TBrushShapeKind FShapeKind = TBrushShapeKind::bskCircle;
    TBrushPatternKind FPatternKind = TBrushPatternKind::bpkSolid;
    TBrushPatternAnchor FPatternAnchor = TBrushPatternAnchor::bpaCanvas;
    TBrushPatternMode FPatternMode = TBrushPatternMode::bpmMonochrome;
    TEntryList FCustomShapes;
    TEntryList FCustomPatterns;
    std::int32_t FSelectedCustomShapeIndex = -1;
    std::int32_t FSelectedCustomPatternIndex = -1;
    std::vector<TPoint> FShapeOffsets;
    bool FShapeOffsetsValid = false;
};

// One entry of the text form (version 1: cells as "0"/"1"; version 2: cell bytes in Base64).
std::string FormatBrushBitmapEntry(const TBrushBitmapEntry& entry, int version);
// Null when the text is not a readable entry.
std::unique_ptr<TBrushBitmapEntry> ParseBrushBitmapEntry(std::string_view text, int version);

} // namespace orvik

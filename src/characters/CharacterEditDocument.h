#pragma once
// The Character Studio's model: a block of characters taken from the sets of a character document,
// laid out in a grid and edited as one pixel canvas. Edits change working copies only; the
// originals are kept beside them for change tracking, local undo, conflict detection and commit.
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/Geometry.h"
#include "platform/Errors.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvik {

// A character was changed in its set, differently, while the studio edited it.
class ECharacterEditConflict : public Exception {
public:
    using Exception::Exception;
};

struct TCharacterSelectionItem {
    std::int32_t CharacterSetIndex = 0;
    std::int32_t CharacterIndex = 0;

    static TCharacterSelectionItem Create(std::int32_t ACharacterSetIndex, std::int32_t ACharacterIndex)
    {
        return {ACharacterSetIndex, ACharacterIndex};
    }
    bool Equals(const TCharacterSelectionItem& AOther) const { return *this == AOther; }
    bool operator==(const TCharacterSelectionItem&) const = default;
};

using TCharacterSelection = std::vector<TCharacterSelectionItem>;
using TCharacterTileArray = std::vector<TCharacterTile>;

// The set ADeletedIndex was deleted and the sets after it moved down one: their items follow them.
// Items of the deleted set itself keep their index.
void FollowCharacterSetDeletion(TCharacterSelection& ASelection, int ADeletedIndex);

enum class TCharacterEditScope : std::uint8_t { cesEachCharacter, cesWholeBlock };

// A rectangle of logical pixel values, row by row. Empty CoverageBits covers every pixel.
class TCharacterPixelBlock {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t MaxPixelValue = 0;
    std::vector<std::uint8_t> Pixels;
    std::vector<std::uint8_t> CoverageBits;

    bool Covers(int AX, int AY) const;
};

// A copy of a document's whole editable state, for the studio's local undo. Built by
// CaptureState; the fields are open so that a stored state can be checked when restored.
class TCharacterEditState {
public:
    TAtariGraphicsMode FGraphicsMode = TAtariGraphicsMode::agmHiresChar;
    TCharacterSelection FSelection;
    TCharacterTileArray FOriginalTiles;
    TCharacterTileArray FWorkingTiles;
    std::int32_t FColumns = 1;
};

class TCharacterEditDocument {
public:
    // The source is not owned and must outlive the document.
    TCharacterEditDocument(TCharacterDocument* ASource, TAtariGraphicsMode AGraphicsMode,
                           const TCharacterSelection& ASelection, int AColumns);

    TCharacterDocument* Source() const { return FSource; }
    TAtariGraphicsMode GraphicsMode() const { return FGraphicsMode; }
    // The tiles stay as they are and are read in the new mode's packing.
    void SetGraphicsMode(TAtariGraphicsMode AValue);
    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }
    int TileWidth() const { return FTileWidth; }
    int TileHeight() const { return FTileHeight; }
    int CanvasWidth() const { return FColumns * FTileWidth; }
    int CanvasHeight() const { return FRows * FTileHeight; }
    int SelectionCount() const { return static_cast<int>(FSelection.size()); }
    const TCharacterSelection& Selection() const { return FSelection; }

    // Returns how many changed characters the new selection drops.
    int Reconfigure(const TCharacterSelection& ASelection, int AColumns);
    // Whether the items' set indices count in the numbering the source's sets are in now; when not
    // (an undo or redo of a deletion), they may name other sets than they were chosen from.
    bool FollowsSourceNumbering() const { return FSource->SetNumbering() == FSetNumbering; }
    // The source's set ADeletedIndex has just been deleted: the items follow their sets into the
    // new numbering (see the free function). False, and nothing changes, when an item was on the
    // deleted set: its index keeps the old numbering.
    bool FollowCharacterSetDeletion(int ADeletedIndex);

    TCharacterSelectionItem GetSelectionItem(int AIndex) const;
    TCharacterTile GetTile(int AIndex) const;
    void SetTile(int AIndex, const TCharacterTile& AValue);
    TCharacterTile Tiles(int AIndex) const { return GetTile(AIndex); }
    bool IsItemChanged(int AIndex) const;

    std::uint8_t PixelAt(int AX, int AY) const;
    bool IsPixelMapped(int AX, int AY) const;
    void SetPixel(int AX, int AY, int AValue);

    // Rectangles in canvas pixels, right and bottom exclusive.
    void ClearRect(const TRect& ARect, TCharacterEditScope AScope);
    void FillRect(const TRect& ARect, int AValue, TCharacterEditScope AScope);
    void MirrorRect(const TRect& ARect, bool AHorizontal, TCharacterEditScope AScope);
    void RollRect(const TRect& ARect, int ADx, int ADy, TCharacterEditScope AScope);
    void ShiftRect(const TRect& ARect, int ADx, int ADy, TCharacterEditScope AScope);
    void RotateRect(const TRect& ARect, bool AClockwise, TCharacterEditScope AScope);
    void SwapColors(const TRect& ARect, int AFirst, int ASecond, TCharacterEditScope AScope);
    void CenterRect(const TRect& ARect, TCharacterEditScope AScope);
    void TrimRect(const TRect& ARect, TCharacterEditScope AScope);
    void OutlineRect(const TRect& ARect, int AValue, TCharacterEditScope AScope);
    void ShadowRect(const TRect& ARect, int AValue, int ADx, int ADy, TCharacterEditScope AScope);

    std::unique_ptr<TCharacterPixelBlock> CaptureRect(const TRect& ARect) const;
    void PasteBlock(const TCharacterPixelBlock* ABlock, int ALeft, int ATop);

    int ChangedCount() const;
    bool HasChanges() const { return ChangedCount() > 0; }
    TCharacterSelection ChangedSelectionItems() const;

    std::unique_ptr<TCharacterEditState> CaptureState() const;
    void RestoreState(const TCharacterEditState* AState);
    bool StateEquals(const TCharacterEditState* AState) const;
    // The canvas area that differs from a state: what to repaint after undo or redo.
    TRect ChangedRectComparedTo(const TCharacterEditState* AState) const;
    void Reset();

    TCharacterSelection ConflictingSelectionItems() const;
    bool HasSourceConflicts() const;
    // Writes the changed characters back to their sets; all or nothing on a conflict.
    int Commit();

private:
    struct TPixelLocation {
        int Item = 0;
        int Row = 0;
        int Column = 0;
    };

    void CheckSelection(const TCharacterSelection& ASelection) const;
    void CheckItemIndex(int AIndex) const;
    bool TryLocate(int AX, int AY, TPixelLocation& ALocation) const;
    TPixelLocation Locate(int AX, int AY) const;
    void ApplyLayout(int AColumns);
    std::vector<TRect> OperationRects(const TRect& ARect, TCharacterEditScope AScope) const;
    TRect CellRect(int AItem) const;
    std::vector<std::uint8_t> ReadBuffer(const TRect& ARect) const;
    void WriteBuffer(const TRect& ARect, const std::vector<std::uint8_t>& ABuffer);
    void CheckValue(int AValue) const;
    bool InConflict(int AIndex) const;

    TCharacterDocument* FSource = nullptr;
    TAtariGraphicsMode FGraphicsMode = TAtariGraphicsMode::agmHiresChar;
    TCharacterSelection FSelection;
    TCharacterTileArray FOriginalTiles;
    TCharacterTileArray FWorkingTiles;
    std::int32_t FColumns = 1;
    std::int32_t FRows = 1;
    std::int32_t FTileWidth = 8;
    std::int32_t FTileHeight = 8;
    std::uint64_t FSetNumbering = 0;
};

// Slots of one set for ACount new characters: consecutive from AFirstSlot, or only free slots
// (at or above the used count). AExistingCount tells how many used characters they overwrite.
void AllocateCharacterSlots(const TCharacterDocument* ADocument, int ACharacterSetIndex, int AFirstSlot, int ACount,
                            bool AFreeSlotsOnly, TCharacterSelection& ASelection, int& AExistingCount);

} // namespace orvik

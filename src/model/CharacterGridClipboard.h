#pragma once
// The cell clipboard of tiles, maps and screen layouts, and the block operations on a rectangle
// of cells: copy, cut, paste (optionally bringing the characters across documents), fill, mirror,
// roll and rotate. Rectangles are half-open, in cells. Errors are ETileGraphicsError unless a
// character set raises its own.
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/Geometry.h"
#include "model/TileGraphics.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace orvik {

class TCharacterGridClipboardBlock {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    TCharacterCellRefArray Cells; // Width x Height, row order
    TAtariGraphicsMode SourceGraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    TCharacterDocument SourceCharacterDocument; // deep copy of the place it came from
};

// Called once just before a cut or paste changes the grid (the caller pushes undo there).
using TCharacterGridBeforeChangeProc = std::function<void()>;

class TCharacterGridClipboard {
public:
    void Clear();
    bool CopyFrom(const TCharacterCellGrid* AGrid, const TCharacterDocument* ACharacterDocument,
                  TAtariGraphicsMode AGraphicsMode, const TRect& ARect);
    bool CutFrom(TCharacterCellGrid* AGrid, const TCharacterDocument* ACharacterDocument,
                 TAtariGraphicsMode AGraphicsMode, const TRect& ARect, const TCharacterCellRef& ABackground,
                 const TCharacterGridBeforeChangeProc& ABeforeChange);
    // APastedRect: left and top are ADest as given, right and bottom clipped to the grid.
    bool PasteTo(TCharacterCellGrid* AGrid, TCharacterDocument* ATargetCharacterDocument,
                 TAtariGraphicsMode ATargetGraphicsMode, const TPoint& ADest, bool APasteAcrossDocuments,
                 TCharacterCellPasteMode APasteMode, const TCharacterGridBeforeChangeProc& ABeforeChange,
                 TRect& APastedRect);
    bool HasData() const;
    // The held block, or nullptr; for previews.
    const TCharacterGridClipboardBlock* Block() const { return FBlock.get(); }

private:
    std::unique_ptr<TCharacterGridClipboardBlock> FBlock;
};

// nullptr for a missing grid or a rectangle that misses the grid; the rectangle is clipped.
std::unique_ptr<TCharacterGridClipboardBlock> CopyCharacterGridBlock(const TCharacterCellGrid* AGrid,
                                                                     const TCharacterDocument* ADocument,
                                                                     TAtariGraphicsMode AGraphicsMode,
                                                                     const TRect& ARect);
void FillCharacterGridRect(TCharacterCellGrid* AGrid, const TRect& ARect, const TCharacterCellRef& ACell);
// Across documents the grid's rows are the lines of ATargetDocument's screen and the cells are
// re-homed by APasteMode; all or nothing. Otherwise cells are copied as they are, clipped.
// ABeforeChange runs once the paste is known to go, right before the first write: a refused paste
// (a set more than the document may hold) leaves no undo step.
void PasteCharacterGridBlock(TCharacterCellGrid* AGrid, TCharacterDocument* ATargetDocument,
                             TAtariGraphicsMode ATargetGraphicsMode, const TCharacterGridClipboardBlock* ABlock,
                             const TPoint& ADest, bool APasteAcrossDocuments, TCharacterCellPasteMode APasteMode,
                             const TCharacterGridBeforeChangeProc& ABeforeChange = {});

// Each clips the rectangle to the grid and returns false, changing nothing, when nothing remains.
bool MirrorCharacterGridRect(TCharacterCellGrid* AGrid, const TRect& ARect, bool AHorizontal);
bool RollCharacterGridRect(TCharacterCellGrid* AGrid, const TRect& ARect, std::int32_t ADeltaX, std::int32_t ADeltaY);
// A rectangle covering the whole grid resizes it (AResized); otherwise cells turned past the
// grid's edge are lost.
bool RotateCharacterGridRect(TCharacterCellGrid* AGrid, const TRect& ARect, bool AClockwise,
                             const TCharacterCellRef& AFillCell, TRect& AResultRect, bool& AResized);

} // namespace orvik

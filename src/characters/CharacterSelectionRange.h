#pragma once
// Characters selected in the character-set preview as a small grid of cells that is stamped onto
// a screen, tile or map as one piece, either keeping their places in the preview grid or packed
// row by row. The anchor is the cell under the pointer when the range is stamped.
#include "model/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvik {

enum class TCharacterRangeLayoutMode : std::uint8_t { crlmPreservePositions, crlmCompact };

using TCharacterRangeIndexArray = std::vector<std::int32_t>;

struct TCharacterRangeCell {
    bool Occupied = false;
    std::int32_t CharacterSetIndex = -1;
    std::int32_t CharacterIndex = -1;
    bool Attribute = false;
    TPoint SourcePosition{-1, -1};

    static TCharacterRangeCell Empty() { return {}; }
    static TCharacterRangeCell Create(std::int32_t ACharacterSetIndex, std::int32_t ACharacterIndex, bool AAttribute,
                                      TPoint ASourcePosition)
    {
        return {true, ACharacterSetIndex, ACharacterIndex, AAttribute, ASourcePosition};
    }
    bool operator==(const TCharacterRangeCell&) const = default;
};

class TCharacterSelectionRange {
public:
    // ACompactColumns 0 or less picks the width by itself. An active character that is not
    // selected makes the smallest selected index the anchor.
    static std::unique_ptr<TCharacterSelectionRange> Build(int ACharacterSetIndex,
                                                           const TCharacterRangeIndexArray& ACharacterIndices,
                                                           int ASourceColumns, int AActiveCharacterIndex,
                                                           TCharacterRangeLayoutMode ALayoutMode, bool AAttribute,
                                                           int ACompactColumns);

    // A seam for tests: the mode a range was built in; the program knows the mode it asked for.
    TCharacterRangeLayoutMode LayoutMode() const { return FLayoutMode; }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TPoint Anchor() const { return FAnchor; }
    int OccupiedCount() const { return static_cast<int>(FOccupiedCells.size()); }

    const TCharacterRangeCell& GetCell(int AX, int AY) const;
    const TCharacterRangeCell& GetOccupiedCell(int AIndex) const;
    bool HasCell(int AX, int AY) const;
    // A seam for tests of the range shapes; the program walks the occupied cells.
    bool IsRectangular() const;

private:
    TCharacterSelectionRange() = default;

    TCharacterRangeLayoutMode FLayoutMode = TCharacterRangeLayoutMode::crlmPreservePositions;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    TPoint FAnchor;
    std::vector<TCharacterRangeCell> FCells;
    std::vector<TCharacterRangeCell> FOccupiedCells;
};

} // namespace orvik

#pragma once
// Which tile previews and map cells must be repainted after characters changed, so that an edit
// of one glyph does not repaint every tile.
#include "characters/CharacterEditDocument.h"
#include "model/Geometry.h"

#include <cstdint>
#include <vector>

namespace orvik {

class TTileProject;

// A changed character: the same pair the studio reports.
using TCharacterChangeRef = TCharacterSelectionItem;
using TCharacterChangeRefs = std::vector<TCharacterChangeRef>;

struct TTilePreviewInvalidation {
    std::int32_t TileSetIndex = 0;
    std::int32_t TileIndex = 0;
    bool operator==(const TTilePreviewInvalidation&) const = default;
};
using TTilePreviewInvalidations = std::vector<TTilePreviewInvalidation>;

struct TMapCellInvalidation {
    std::uint32_t MapId = 0;
    TPoint Cell;
    bool operator==(const TMapCellInvalidation&) const = default;
};
using TMapCellInvalidations = std::vector<TMapCellInvalidation>;

struct TCharacterUsageRefreshPlan {
    bool RefreshEntireTilePreview = false;
    // Each listed once, in the order first met.
    TTilePreviewInvalidations Tiles;
    TMapCellInvalidations MapCells;
};

// Without a project or without changes (an edit whose characters are not known) everything is
// repainted.
TCharacterUsageRefreshPlan BuildCharacterUsageRefreshPlan(const TTileProject* ATileProject,
                                                          const TCharacterChangeRefs& AChanges);

} // namespace orvik

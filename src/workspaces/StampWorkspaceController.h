#pragma once
// What the character-cell tool stamps and the spray scatters: the selected character (or the
// range of characters chosen in the character-set preview) or the selected tile. Stamps into a
// picture's character screen, into maps and screen layouts, and builds tiles from selections.
#include "characters/CharacterSelectionRange.h"
#include "model/AtariGraphicsModes.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/StampSourceKind.h"
#include "model/TileGraphics.h"
#include "workspaces/BeforeChange.h"

#include <memory>
#include <string>

namespace orvik {

class TCharacterDocument;
class TSelectionRegion;

class TStampWorkspaceController {
public:
    // An empty random source uses the program's generator.
    explicit TStampWorkspaceController(TRandomIntSource ARandom = {});

    void SelectStampSource(TStampSourceKind ASource) { FSourceKind = ASource; }
    // Negative indices become 0.
    void ConfigureTile(int ATileSetIndex, int ATileIndex);
    // Takes the range; without one, a range of the selected character alone is built.
    void RefreshCharacterStampRange(std::unique_ptr<TCharacterSelectionRange> ASelectedRange, int ASourceColumns);
    bool EnsureDefaultTile(TTileProject* AProject, const std::string& ATileSetName, const std::string& ATileName,
                           int ADefaultWidth, int ADefaultHeight, const TBeforeChangeProc& ABeforeChange);
    // The selected set and character as the document has them (an undo may have taken the chosen
    // set away): clamped to its sets and to the characters the set uses.
    TCharacterCellRef SelectedCharacterCellIn(const TCharacterDocument* ADocument) const;
    // The same, stored back as the selection.
    TCharacterCellRef SelectedCharacterCell(const TCharacterDocument* ADocument);
    bool StampSourceUsesTile(bool AIsTileWorkspace, const TMapTileDefinition* AActiveTile) const;
    // The cells the stamp covers with the range's anchor cell (or the tile's top-left) under the pointer.
    void StampCursorCellRect(TPoint AAnchorCell, bool AIsTileWorkspace, const TMapTileDefinition* AActiveTile,
                             TRect& ARect) const;

    // A picture's character screen has one set per row: stamping changes the row's set.
    bool ApplySelectedCharacterToCell(TCharacterDocument* ADocument, TAtariGraphicsMode AMode, TPoint APixel);
    bool ApplySelectedTileToCharacterCells(TCharacterDocument* ADocument, TAtariGraphicsMode AMode,
                                           const TMapTileDefinition* ATile, TPoint APixel);
    // Map cells keep their own sets; the before-change callback runs before the first change only.
    bool ApplyCharacterRangeToMap(TCharacterMap* AMap, TPoint ACell, const TBeforeChangeProc& ABeforeChange);
    bool SprayCharacterRangeToMap(TCharacterMap* AMap, TPoint ACell, int ARadius, int ADensity,
                                  const TBeforeChangeProc& ABeforeChange);
    // A new tile appended to the set from the range, a grid rectangle or the picture's character
    // cells (cells outside a mask selection become transparent); null when there is nothing to take.
    TMapTileDefinition* TilePreviewCreateFromSelection(TTileSet* ATileSet, const std::string& ATileName,
                                                       const TCharacterCellRef& ABackgroundCell,
                                                       const TRect& ASourceRect, const TCharacterCellGrid* ASourceGrid,
                                                       const TCharacterDocument* ADocument, bool AUseCharacterRange,
                                                       const TSelectionRegion* AImageSelection) const;

    const TCharacterSelectionRange* CharacterRange() const { return FCharacterRange.get(); }
    bool SelectedCharacterAttribute() const { return FSelectedCharacterAttribute; }
    void SetSelectedCharacterAttribute(bool AValue) { FSelectedCharacterAttribute = AValue; }
    int SelectedCharacterIndex() const { return FSelectedCharacterIndex; }
    void SetSelectedCharacterIndex(int AValue) { FSelectedCharacterIndex = AValue; }
    int SelectedCharacterSetIndex() const { return FSelectedCharacterSetIndex; }
    void SetSelectedCharacterSetIndex(int AValue) { FSelectedCharacterSetIndex = AValue; }
    int SelectedTileIndex() const { return FSelectedTileIndex; }
    void SetSelectedTileIndex(int AValue) { FSelectedTileIndex = AValue; }
    int SelectedTileSetIndex() const { return FSelectedTileSetIndex; }
    void SetSelectedTileSetIndex(int AValue) { FSelectedTileSetIndex = AValue; }
    TStampSourceKind SourceKind() const { return FSourceKind; }
    void SetSourceKind(TStampSourceKind AValue) { FSourceKind = AValue; }

private:
    bool HasOccupiedRange() const { return FCharacterRange && FCharacterRange->OccupiedCount() > 0; }
    std::int32_t Random(std::int32_t ARange) const;

    std::unique_ptr<TCharacterSelectionRange> FCharacterRange;
    bool FSelectedCharacterAttribute = false;
    int FSelectedCharacterIndex = 0;
    int FSelectedCharacterSetIndex = 0;
    int FSelectedTileIndex = 0;
    int FSelectedTileSetIndex = 0;
    TStampSourceKind FSourceKind = TStampSourceKind::sskCharacter;
    TRandomIntSource FRandom;
};

} // namespace orvik

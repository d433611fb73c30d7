#pragma once
// The character-set preview lays the 128 characters out in rows of this many; with proportional
// pixels the characters are narrower, so a row holds twice as many. Ranges picked in the preview
// count their source columns the same way.
//
// Below: the rules of the preview grid that need no window — where each character sits, which
// characters a gesture selects, and where a pasted block of characters lands.
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/Geometry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvik {

constexpr int CharacterPreviewColumnCount(bool AProportionalPixels) { return AProportionalPixels ? 32 : 16; }

using TCharacterSelectionBits = std::array<bool, CharacterSetCapacity>;
using TCharacterIndexArray = std::vector<std::int32_t>;

enum class TCharacterPreviewPasteMode : std::uint8_t { cppmOriginalBlock, cppmSequential };

struct TCharacterPreviewClipboardCell {
    bool Occupied = false;
    TCharacterTile Tile;
};

// Placement of the characters in the grid's paint box.
class TCharacterPreviewGridGeometry {
public:
    // AScale is clamped to 1..4.
    TCharacterPreviewGridGeometry(TAtariGraphicsMode AMode, bool AProportionalPixels, int AScale, bool ACompact);

    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }
    int PixelWidth() const { return FPixelWidth; }
    int PixelHeight() const { return FPixelHeight; }
    int Width() const;
    int Height() const;
    bool Compact() const { return FCompact; }
    TPoint LabelPosition(int ACharacter) const;
    TRect ImageRect(int ACharacter) const;
    // The label and the image with 4 pixels around.
    TRect RepaintRect(int ACharacter) const;
    // The character under the point, -1 for none.
    int HitTest(int AX, int AY) const;

private:
    int FColumns, FRows, FPixelWidth, FPixelHeight, FCellWidth, FCellHeight;
    int FMargin, FGap, FLabelHeight;
    bool FCompact;
};

// The selected characters of one set, the current character (-1 none) and the anchor of Shift.
struct TCharacterPreviewSelection {
    TCharacterSelectionBits Flags{};
    std::int32_t Current = -1;
    std::int32_t Anchor = 0;

    void Single(int ACharacter);
    void Range(int AFrom, int ATo, bool AAdd);
    // Every character in the grid rectangle spanned by the two becomes selected, or the opposite
    // of its state in ABase when toggling.
    void Rectangle(int AFrom, int ATo, bool AToggle, const TCharacterSelectionBits& ABase, int AColumns);
    void SelectAll();
    // Keeps the current character a selected one and the anchor valid; without a set clears all.
    void Normalise(bool AHasSet);
    int LowestSelected() const;
    int SelectedCount() const;
    TCharacterIndexArray Indices() const;
};

// Characters copied in the preview: a block of cells keeping their places in the grid.
struct TCharacterPreviewClipboard {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Count = 0;
    std::vector<TCharacterPreviewClipboardCell> Cells;

    bool Valid() const;
    // False (clipboard unchanged) without selected characters.
    bool Copy(const TCharacterSet& ASet, const TCharacterIndexArray& ASelected, int AColumns, int ACurrent);
};

struct TCharacterPreviewPasteTarget {
    std::int32_t Slot = 0;
    TCharacterTile Tile;
};

// Where each occupied cell lands when pasted at APosition; cells off the grid are dropped.
std::vector<TCharacterPreviewPasteTarget> CharacterPreviewPasteTargets(const TCharacterPreviewClipboard& AClipboard,
                                                                       int APosition, TCharacterPreviewPasteMode AMode,
                                                                       int AColumns);

} // namespace orvik

#pragma once
// The rules under the tile preview and the map list windows, kept apart from the widgets: the
// signatures that decide when the box layout or a thumbnail must be redone, the box layout, the
// reflow of the action buttons, the status texts and which map commands are open.
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"
#include "model/TileGraphics.h"
#include "shell/IconLayout.h"
#include "shell/KeyboardShortcuts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;
class TCharacterDocument;

// The tile-set commands of the tile preview's popups, in the order of their shortcut actions
// saOptionTileSetNew .. saOptionTileSetSave.
enum class TTileSetCommand : std::uint8_t { tscNew, tscRename, tscDelete, tscLoad, tscSave };
// True for those actions: the entries of the tile-set list's menu.
bool IsTileSetListCommand(TShortcutAction AAction);

// FNV-1a over whole values: each value is widened to 64 bits (signed ones sign-extended) and
// hashed at once, not byte by byte.
class TSignatureHash {
public:
    void Add(std::int64_t AValue) { AddUnsigned(static_cast<std::uint64_t>(AValue)); }
    void AddUnsigned(std::uint64_t AValue) { FValue = (FValue ^ AValue) * 0x100000001B3ULL; }
    std::uint64_t Value() const { return FValue; }

private:
    std::uint64_t FValue = 0xCBF29CE484222325ULL;
};

// 0 without palette; else the hash of the 256 colours in code order.
std::uint64_t ComputePaletteSignature(const TAtariPalette* APalette);

struct TTilePreviewSelection {
    int TileSetIndex = -1;
    int TileIndex = -1;
    bool operator==(const TTilePreviewSelection&) const = default;
};
// The set index clamped to the project's sets, the tile index to that set's tiles (-1 for an
// empty set); both -1 without project or sets.
TTilePreviewSelection NormalizeTilePreviewSelection(const TTileProject* AProject, TTilePreviewSelection ASelection);

struct TTilePreviewLayoutInput {
    const TTileProject* Project = nullptr;
    const TCharacterDocument* Document = nullptr;
    int TileSetIndex = -1; // already normalised
    int PreviewScale = 2;
    bool CompactView = false;
    bool ProportionalPixels = true;
    int ClientWidth = 0;   // of the scroll box
    // The width of a box caption in the font it is drawn in, and that font's line height; without
    // a measure the boxes are as wide as their thumbnails.
    std::function<int(const std::string&)> CaptionWidth;
    int CaptionLineHeight = 0;
};

struct TTilePreviewLayout {
    std::vector<TRect> TileRects; // one per tile of the shown set, in paint-box coordinates
    int PaintWidth = 1;
    int PaintHeight = 1;
};

std::uint64_t ComputeTilePreviewLayoutSignature(const TTilePreviewLayoutInput& AInput);
TTilePreviewLayout BuildTilePreviewLayout(const TTilePreviewLayoutInput& AInput);
// Width of one character of a thumbnail in preview pixels.
int TilePreviewCharacterPixelWidth(TAtariGraphicsMode AMode, int AScale, bool AProportionalPixels);
// The first box holding the point (left and top inclusive); -1 for none.
int TilePreviewTileIndexAt(const std::vector<TRect>& ARects, int AX, int AY);
inline constexpr int TilePreviewCaptionHeight = 18;
inline constexpr int TilePreviewBoxPadding = 8;
// A box caption starts this far in from the box's left and ends this far before its right.
inline constexpr int TilePreviewCaptionLeft = 8;
inline constexpr int TilePreviewCaptionRight = 4;
inline constexpr int TilePreviewCaptionTop = 3;
// The height the caption strip of a box takes for a font of the given line height.
int TilePreviewCaptionStrip(int ALineHeight);

// The scroll step of one wheel turn: the change of the vertical position (negative = up), 0 when
// the wheel does nothing (no delta, or everything already shows).
int TilePreviewWheelScroll(int ADelta, int AClientHeight, int AContentHeight);

// "Brak tilesa" or "Tileset: %s | Tile: %s | Id: %d | Rozmiar: %dx%d znakow".
std::string TilePreviewStatusText(const TTileSet* ASet, const TMapTileDefinition* ATile);
// The caption over a thumbnail: name, id and size.
std::string TilePreviewBoxCaption(const TMapTileDefinition& ATile);

// The action buttons of the tile preview, by slot.
inline constexpr int TilePreviewActionCount = 6;
inline constexpr int TilePreviewActionButtonSize = 40;
struct TTilePreviewActionInfo {
    const char* Name;
    const char* HintKey;
    const char* HintDefault;
    TIconButtonId Icon;
    TShortcutAction Command;
    int DefaultTop;
};
const std::array<TTilePreviewActionInfo, TilePreviewActionCount>& TilePreviewActions();
// Slot of a command, -1 when it is not one of the six.
int TilePreviewActionSlot(TShortcutAction ACommand);

struct TActionButtonReflow {
    int Columns = 1;
    int PanelWidth = 48;
    std::vector<TRect> Buttons; // by slot
};
// One column at the stored one-column positions while the panel is high enough, else a grid
// of as many rows as fit.
TActionButtonReflow ReflowTilePreviewActions(int APanelClientHeight, const std::vector<TPoint>& AOneColumnPositions);
// A stored position read back: outside the panel it falls back to left 4 and the default top.
TPoint ClampStoredActionPosition(int ALeft, int ATop, int ADefaultTop, int APanelClientWidth,
                                 int APanelClientHeight);
// Where a dragged button lands on one axis: on the 4-pixel grid, inside the parent.
int SnapDraggedActionCoordinate(int AMouse, int APosition, int AOffset, int AParentExtent, int AButtonExtent);

// The map list's options menu, by item index (6 is the separator).
enum class TMapListMenuItem : std::uint8_t {
    mlmNew, mlmDuplicate, mlmRename, mlmResize, mlmToggleKind, mlmDelete, mlmSeparator, mlmConvert, mlmLoad, mlmSave
};
inline constexpr int MapListMenuItemCount = 10;
using TMapListMenuState = std::array<bool, MapListMenuItemCount>;
TMapListMenuState MapListMenuState(const TTileProject* AProject, int ASelectedMapIndex, bool ACanConvert);
// Clamped to the project's maps; -1 without maps.
int ClampMapListSelection(const TTileProject* AProject, int AIndex);
// "Brak ekranu lub mapy" or "%s: %s | Id: %d | Rozmiar: %dx%d znakow".
std::string MapListStatusText(const TCharacterMap* AMap);
// The kind as the list's column shows it ("Ekran" / "Mapa").
std::string MapListKindText(TCharacterMapKind AKind);

} // namespace orvik

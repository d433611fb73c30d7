/*
 * Turns a project, a selection and window measurements into plain values that a tile preview and a
 * map list can draw from: signatures, box rectangles, scroll steps, button positions, texts and
 * menu states. Nothing here keeps state between calls apart from one constant table of actions.
 * The layout signature and the layout itself pick the set through the same ShownSet, so both treat
 * a missing project or a bad index alike. A tile index from NormalizeTilePreviewSelection, a
 * rectangle's place in the layout and the result of the hit test all count tiles in set order.
 */
#include "workspaces/TilePreviewRules.h"

#include "model/AtariGraphicsModes.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>
#include <cstdlib>

namespace orvik {

namespace tile_preview_rules_cpp {

constexpr int BoxGap = 10;
constexpr int LayoutMargin = 8;
constexpr int MinimumBoxWidth = 72;
// Equals MinimumBoxWidth plus LayoutMargin on both sides (72 + 8 + 8), so one box of minimum width
// fits even in a tiny window.
constexpr int MinimumAvailableWidth = 88;
// One button of TilePreviewActionButtonSize plus ActionMargin: 40 + 4.
constexpr int ActionCellSize = 44;
constexpr int ActionMargin = 4;

const TTileSet* ShownSet(const TTilePreviewLayoutInput& AInput)
{
    if (!AInput.Project || AInput.TileSetIndex < 0 || AInput.TileSetIndex >= AInput.Project->TileSetCount())
        return nullptr;
    return &AInput.Project->GetTileSet(AInput.TileSetIndex);
}

} // namespace tile_preview_rules_cpp

using namespace tile_preview_rules_cpp;

std::uint64_t ComputePaletteSignature(const TAtariPalette* APalette)
{
    if (!APalette) return 0;
    TSignatureHash hash;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 0; code < 256; ++code) hash.AddUnsigned(APalette->Color(static_cast<std::uint8_t>(code)));
    return hash.Value();
}

TTilePreviewSelection NormalizeTilePreviewSelection(const TTileProject* AProject, TTilePreviewSelection ASelection)
{
    // This return also protects the clamp below, whose upper bound would be -1 with no sets.
    if (!AProject || AProject->TileSetCount() == 0) return {};
    TTilePreviewSelection result;
    // With three sets, index -1 becomes 0 and index 7 becomes 2. The tile index is then clamped
    // against the set found here, not the one asked for.
    result.TileSetIndex = std::clamp(ASelection.TileSetIndex, 0, AProject->TileSetCount() - 1);
    const int tiles = AProject->GetTileSet(result.TileSetIndex).Count();
    result.TileIndex = tiles > 0 ? std::clamp(ASelection.TileIndex, 0, tiles - 1) : -1;
    return result;
}

std::uint64_t ComputeTilePreviewLayoutSignature(const TTilePreviewLayoutInput& AInput)
{
    TSignatureHash hash;
    // Shifted by one so that -1, no set, is hashed as 0.
    hash.Add(AInput.TileSetIndex + 1);
    hash.Add(AInput.PreviewScale);
    hash.AddUnsigned(AInput.CompactView ? 1 : 0);
    hash.AddUnsigned(AInput.ProportionalPixels ? 1 : 0);
    // Widths of zero and below count as 1, so they do not alter the signature among themselves.
    hash.Add(AInput.ClientWidth > 0 ? AInput.ClientWidth : 1);
    if (AInput.Document) hash.AddUnsigned(static_cast<std::uint64_t>(AInput.Document->GraphicsMode()));
    if (const TTileSet* set = ShownSet(AInput)) {
        hash.AddUnsigned(set->Id());
        hash.Add(set->Count());
        for (int i = 0; i < set->Count(); ++i) {
            const TMapTileDefinition& tile = set->GetTile(i);
            hash.AddUnsigned(tile.Id());
            hash.AddUnsigned(tile.WidthChars());
            hash.AddUnsigned(tile.HeightChars());
            // Caption widths count only where BuildTilePreviewLayout uses them. A rename that
            // leaves the caption equally wide keeps the signature, as no box moves.
            if (!AInput.CompactView && AInput.CaptionWidth)
                hash.Add(AInput.CaptionWidth(TilePreviewBoxCaption(tile)));
        }
        hash.Add(AInput.CaptionLineHeight);
    }
    return hash.Value();
}

int TilePreviewCharacterPixelWidth(TAtariGraphicsMode AMode, int AScale, bool AProportionalPixels)
{
    int width = CharacterCellWidth(AMode) * AScale;
    // The mode's horizontal aspect is applied when AProportionalPixels is false. The lower bound
    // of 1 keeps a zero aspect from collapsing the width.
    if (!AProportionalPixels) width *= std::max(GetAtariGraphicsModeInfo(AMode).PixelAspectX, 1);
    return width;
}

TTilePreviewLayout BuildTilePreviewLayout(const TTilePreviewLayoutInput& AInput)
{
    TTilePreviewLayout layout;
    const TTileSet* set = ShownSet(AInput);
    if (!set || !AInput.Document) {
        // With no set or document there are no rectangles, but the paint size stays at least 1 by
        // 1.
        layout.PaintWidth = std::max(AInput.ClientWidth - 4, 1);
        layout.PaintHeight = 1;
        return layout;
    }
    // A client width of 300 leaves 280 for the rows; below 108 the minimum of 88 takes over.
    const int available = std::max(AInput.ClientWidth - 20, MinimumAvailableWidth);
    const int characterWidth =
        TilePreviewCharacterPixelWidth(AInput.Document->GraphicsMode(), AInput.PreviewScale, AInput.ProportionalPixels);
    int x = LayoutMargin, y = LayoutMargin, rowHeight = 0;
    layout.TileRects.reserve(static_cast<std::size_t>(set->Count()));
    for (int i = 0; i < set->Count(); ++i) {
        const TMapTileDefinition& tile = set->GetTile(i);
        // With 16 pixels per character, a tile of two characters needs 32 + 16 = 48 and is widened
        // to 72, while one of five gets 80 + 16 = 96.
        int w = std::max(characterWidth * tile.WidthChars() + 2 * TilePreviewBoxPadding, MinimumBoxWidth);
        int h = 8 * AInput.PreviewScale * tile.HeightChars() + 2 * TilePreviewBoxPadding;
        if (!AInput.CompactView) {
            h += TilePreviewCaptionStrip(AInput.CaptionLineHeight);
            // The whole caption shows: a box is never narrower than its caption.
            if (AInput.CaptionWidth)
                w = std::max(w, TilePreviewCaptionLeft + AInput.CaptionWidth(TilePreviewBoxCaption(tile)) +
                                    TilePreviewCaptionRight);
        }
        // The first box of a row stays even when it is wider than the row.
        if (x > LayoutMargin && x + w > available) {
            // With 280 available and boxes 100 wide, the first two start at 8 and 118. The third
            // would end at 328, so it opens a new row below the tallest box of this one.
            x = LayoutMargin;
            y += rowHeight + BoxGap;
            rowHeight = 0;
        }
        // Pushed for each tile without skipping, so the rectangle's index is the tile's index.
        layout.TileRects.push_back({x, y, x + w, y + h});
        x += w + BoxGap;
        rowHeight = std::max(rowHeight, h);
    }
    // Until here y is the top of the last row, so that row's height and the bottom margin are
    // still to be added. An empty set keeps y at 8.
    if (set->Count() > 0) y += rowHeight + LayoutMargin;
    layout.PaintWidth = available;
    layout.PaintHeight = std::max(y, 1);
    return layout;
}

// BuildTilePreviewLayout already adds the box padding to the height, so it is taken off here. The
// result is the larger of 18 and the line height minus 3: a line height of 21 still gives 18, one
// of 30 gives 27.
int TilePreviewCaptionStrip(int ALineHeight)
{
    // The thumbnail starts two pixels under the caption's line.
    return std::max(TilePreviewCaptionHeight, TilePreviewCaptionTop + ALineHeight + 2 - TilePreviewBoxPadding);
}

int TilePreviewTileIndexAt(const std::vector<TRect>& ARects, int AX, int AY)
{
    for (std::size_t i = 0; i < ARects.size(); ++i) {
        const TRect& r = ARects[i];
        // Right and bottom are exclusive, so a point in the gap between boxes hits neither.
        if (AX >= r.Left && AX < r.Right && AY >= r.Top && AY < r.Bottom) return static_cast<int>(i);
    }
    return -1;
}

int TilePreviewWheelScroll(int ADelta, int AClientHeight, int AContentHeight)
{
    if (ADelta == 0 || AClientHeight >= AContentHeight) return 0;
    // Whole units of 120 count as steps, and a smaller turn still counts as one: 240 gives 2, 30
    // gives 1.
    const int steps = std::max(std::abs(ADelta) / 120, 1);
    const int line = std::max(AClientHeight / 5, 48);
    // A negative delta scrolls down. With a client height of 600 a line is 120, so a delta of -240
    // moves the position by +240.
    return ADelta < 0 ? steps * line : -steps * line;
}

std::string TilePreviewStatusText(const TTileSet* ASet, const TMapTileDefinition* ATile)
{
    if (!ASet || !ATile) return AppText("status.tile_preview.empty", "Brak tilesa");
    return AppTextFmt("status.tile_preview.selection", "Tileset: %s | Tile: %s | Id: %d | Rozmiar: %dx%d znakow",
                      {ASet->Name(), ATile->Name(), ATile->Id(), ATile->WidthChars(), ATile->HeightChars()});
}

std::string TilePreviewBoxCaption(const TMapTileDefinition& ATile)
{
    return Format("%s  #%d  %dx%d", {ATile.Name(), ATile.Id(), ATile.WidthChars(), ATile.HeightChars()});
}

const std::array<TTilePreviewActionInfo, TilePreviewActionCount>& TilePreviewActions()
{
    using enum TIconButtonId;
    using enum TShortcutAction;
    // The order of the rows defines the slots that TilePreviewActionSlot returns. The last number
    // is the default top in the one-column panel, 44 apart from 6 on.
    static const std::array<TTilePreviewActionInfo, TilePreviewActionCount> actions{{
        {"AddTileButton", "ui.form_podglad_tilesow.addtilebutton.hint", "Dodaj tile", ibTilePreviewAdd,
         saTilePreviewAdd, 6},
        {"CreateTileFromSelectionButton", "ui.form_podglad_tilesow.createtilefromselectionbutton.hint",
         "Utworz tile z zaznaczenia", ibTilePreviewFromSelection, saTilePreviewFromSelection, 50},
        {"DuplicateTileButton", "ui.form_podglad_tilesow.duplicatetilebutton.hint", "Duplikuj tile",
         ibTilePreviewDuplicate, saTilePreviewDuplicate, 94},
        {"RenameTileButton", "ui.form_podglad_tilesow.renametilebutton.hint", "Zmien nazwe tile'a",
         ibTilePreviewRename, saTilePreviewRename, 138},
        {"ResizeTileButton", "ui.form_podglad_tilesow.resizetilebutton.hint", "Zmien wymiary tile'a",
         ibTilePreviewResize, saTilePreviewResize, 182},
        {"DeleteTileButton", "ui.form_podglad_tilesow.deletetilebutton.hint", "Usun tile", ibTilePreviewDelete,
         saTilePreviewDelete, 226},
    }};
    return actions;
}

bool IsTileSetListCommand(TShortcutAction AAction)
{
    // A range test: it holds only while the tile-set actions stay contiguous in TShortcutAction,
    // with New first and Save last.
    return AAction >= TShortcutAction::saOptionTileSetNew && AAction <= TShortcutAction::saOptionTileSetSave;
}

int TilePreviewActionSlot(TShortcutAction ACommand)
{
    const auto& actions = TilePreviewActions();
    for (int i = 0; i < TilePreviewActionCount; ++i)
        if (actions[static_cast<std::size_t>(i)].Command == ACommand) return i;
    return -1;
}

TActionButtonReflow ReflowTilePreviewActions(int APanelClientHeight, const std::vector<TPoint>& AOneColumnPositions)
{
    TActionButtonReflow reflow;
    const int count = static_cast<int>(AOneColumnPositions.size());
    // Without buttons the defaults stand, and the clamp below would have an upper bound under its
    // lower one.
    if (count == 0) return reflow;
    const int rows = std::clamp(APanelClientHeight / ActionCellSize, 1, count);
    // Rounds up. Six buttons in a panel 200 high give 200 / 44 = 4 rows and (6 + 3) / 4 = 2
    // columns; from a height of 264 on, one column is enough.
    reflow.Columns = std::max((count + rows - 1) / rows, 1);
    const int size = TilePreviewActionButtonSize;
    if (reflow.Columns == 1) {
        reflow.PanelWidth = 48;
        for (const TPoint& p : AOneColumnPositions) reflow.Buttons.push_back({p.X, p.Y, p.X + size, p.Y + size});
        return reflow;
    }
    reflow.PanelWidth = reflow.Columns * ActionCellSize + ActionMargin;
    for (int i = 0; i < count; ++i) {
        // The grid fills column by column and ignores the stored positions. With 4 rows, button 5
        // goes to column 1, row 1, at left 48 and top 48.
        const int left = (i / rows) * ActionCellSize + ActionMargin;
        const int top = (i % rows) * ActionCellSize + ActionMargin;
        reflow.Buttons.push_back({left, top, left + size, top + size});
    }
    return reflow;
}

TPoint ClampStoredActionPosition(int ALeft, int ATop, int ADefaultTop, int APanelClientWidth, int APanelClientHeight)
{
    const int size = TilePreviewActionButtonSize;
    TPoint p{ALeft, ATop};
    // Each axis is judged alone, so a bad left does not reset a good top. The whole button must
    // fit; in a panel narrower than the button any left falls back.
    if (p.X < 0 || p.X > APanelClientWidth - size) p.X = ActionMargin;
    if (p.Y < 0 || p.Y > APanelClientHeight - size) p.Y = ADefaultTop;
    return p;
}

int SnapDraggedActionCoordinate(int AMouse, int APosition, int AOffset, int AParentExtent, int AButtonExtent)
{
    const int snapped = (AMouse + APosition - AOffset) / 4 * 4; // truncates toward zero
    // The far edge wins over the grid: a parent of 90 and a button of 40 allow at most 50. The
    // inner max keeps the bounds in order when the button is larger than its parent.
    return std::clamp(snapped, 0, std::max(AParentExtent - AButtonExtent, 0));
}

TMapListMenuState MapListMenuState(const TTileProject* AProject, int ASelectedMapIndex, bool ACanConvert)
{
    const int index = ClampMapListSelection(AProject, ASelectedMapIndex);
    // Only an index that needed no clamping counts as selected. With three maps, a stale index 5
    // clamps to 2, differs, and leaves the map commands closed instead of opening them for another
    // map.
    const bool selected = index >= 0 && index == ASelectedMapIndex;
    // GetMap is reached only with a valid index, which also implies a project.
    const bool isMap = selected && AProject->GetMap(index).Kind() == TCharacterMapKind::cmkMap;
    using enum TMapListMenuItem;
    TMapListMenuState state{};
    auto set = [&state](TMapListMenuItem AItem, bool AValue) { state[static_cast<std::size_t>(AItem)] = AValue; };
    set(mlmNew, true);
    for (TMapListMenuItem item : {mlmDuplicate, mlmRename, mlmResize, mlmToggleKind, mlmDelete, mlmSave})
        set(item, selected);
    set(mlmSeparator, true);
    set(mlmConvert, isMap && ACanConvert);
    set(mlmLoad, true);
    return state;
}

int ClampMapListSelection(const TTileProject* AProject, int AIndex)
{
    if (!AProject || AProject->MapCount() == 0) return -1;
    return std::clamp(AIndex, 0, AProject->MapCount() - 1);
}

std::string MapListStatusText(const TCharacterMap* AMap)
{
    if (!AMap) return AppText("status.map_list.empty", "Brak ekranu lub mapy");
    const std::string kind = AMap->Kind() == TCharacterMapKind::cmkMap ? AppText("noun.map", "Mapa")
                                                                        : AppText("noun.atari_screen", "Ekran Atari");
    return AppTextFmt("status.map_list.selection", "%s: %s | Id: %d | Rozmiar: %dx%d znakow",
                      {kind, AMap->Name(), AMap->Id(), AMap->WidthChars(), AMap->HeightChars()});
}

// Uses a shorter noun for screens than MapListStatusText, under its own text key, so the two
// translate separately.
std::string MapListKindText(TCharacterMapKind AKind)
{
    return AKind == TCharacterMapKind::cmkMap ? AppText("noun.map", "Mapa") : AppText("noun.screen", "Ekran");
}

} // namespace orvik

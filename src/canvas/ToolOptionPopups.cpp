/*
 * Links icon buttons to option popups and turns what the user picked or typed into values the
 * program can use. A button is first looked up for its popup kind, and that kind can then be
 * turned into the drawing tool to select. The remaining functions are independent calculations for
 * popup contents, sizes and results. List positions, margins and colour counts are clamped into
 * range, while typed numbers are converted or tested and refused when they do not fit.
 */
#include "canvas/ToolOptionPopups.h"

#include "platform/AppText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace orvik {

namespace {

using enum TIconButtonId;

// Searched from the front, one row per button; a button absent from the table has no options
// popup. Several buttons may share a kind, as the four roll directions do.
constexpr std::pair<TIconButtonId, std::uint8_t> ToolOptionKinds[] = {
    {ibSave, ToolOptionKindSave},
    {ibDliColors, ToolOptionKindDliColors},
    {ibUndo, ToolOptionKindUndo},
    {ibRedo, ToolOptionKindRedo},
    {ibZoom, ToolOptionKindZoom},
    {ibGraphicsMode, ToolOptionKindGraphicsMode},
    {ibOverscan, ToolOptionKindOverscan},
    {ibCharacterPreview, ToolOptionKindCharacterPreview},
    {ibThumbnail, ToolOptionKindThumbnail},
    {ibTileGrid, ToolOptionKindTileGrid},
    {ibCanvasGuides, ToolOptionKindCanvasGuides},
    {ibViewMode, ToolOptionKindViewMode},
    {ibTileEditor, ToolOptionKindTileEditor},
    {ibScreenList, ToolOptionKindScreenList},
    {ibMapEditor, ToolOptionKindMapEditor},
    {ibMaskOverlay, ToolOptionKindMaskOverlay},
    {ibAutoMask, ToolOptionKindAutoMask},
    {ibRollLeft, ToolOptionKindRollStep},
    {ibRollRight, ToolOptionKindRollStep},
    {ibRollUp, ToolOptionKindRollStep},
    {ibRollDown, ToolOptionKindRollStep},
    {ibClearMask, ToolOptionKindClear},
    {ibCharacterAttribute, ToolOptionKindCharacterAttribute},
    {ibToolCharacterCell, ToolOptionKindStampSource},
    {ibToolRectangle, ToolOptionKindRectangle},
    {ibToolEllipse, ToolOptionKindEllipse},
    {ibToolBrush, ToolOptionKindBrush},
    {ibToolSpray, ToolOptionKindSpray},
    {ibToolScalpel, ToolOptionKindScalpel},
};

} // namespace

// AKind is written only on a match, so on false the caller still holds its earlier value.
bool ToolOptionKindOfCommand(TIconButtonId AIconId, std::uint8_t& AKind)
{
    for (const auto& [button, kind] : ToolOptionKinds)
        if (button == AIconId) {
            AKind = kind;
            return true;
        }
    return false;
}

bool ToolOfToolOptionKind(std::uint8_t AKind, TDrawTool& ATool)
{
    // Masking drops the top bit, so 0x80 + 21 = 149 still selects the rectangle. ATool stays
    // untouched for kinds without a tool.
    switch (AKind & 0x7F) {
    case ToolOptionKindRectangle: ATool = TDrawTool::dtRectangle; return true;
    case ToolOptionKindEllipse: ATool = TDrawTool::dtEllipse; return true;
    case ToolOptionKindBrush: ATool = TDrawTool::dtBrush; return true;
    case ToolOptionKindSpray: ATool = TDrawTool::dtSpray; return true;
    case ToolOptionKindScalpel: ATool = TDrawTool::dtScalpel; return true;
    default: return false;
    }
}

// With both flags off the result is the plain image view, so no combination leaves the canvas
// without a view mode.
TMaskViewMode ViewModeFromVisibility(const TToolOptionViewFlags& AFlags)
{
    if (AFlags.ImageVisible && AFlags.MaskVisible) return TMaskViewMode::vmImageMask;
    if (AFlags.MaskVisible) return TMaskViewMode::vmMaskOnly;
    return TMaskViewMode::vmImage;
}

std::string AttributeBitName(TAtariGraphicsMode AMode)
{
    return AMode == TAtariGraphicsMode::agmHiresChar ? "inverse" : "bit 7";
}

std::string AttributeViewCaption(TAtariGraphicsMode AMode)
{
    return AMode == TAtariGraphicsMode::agmHiresChar ? AppMessageText("Widok inverse") : AppMessageText("Widok 7-bit");
}

TToolOptionViewFlags ViewFlagsFromPopup(TAtariGraphicsMode AMode, const TToolOptionViewFlags& AInput,
                                        const TToolOptionViewFlags& ABoxes)
{
    // Starts from the check boxes and then overrides three flags for modes without characters; the
    // other six always follow the boxes. Taking the grid flag from AInput keeps the user's setting
    // for a later return to a character mode.
    TToolOptionViewFlags result = ABoxes;
    if (!GetAtariGraphicsModeInfo(AMode).CharacterMode) {
        result.CharacterCellGridVisible = AInput.CharacterCellGridVisible;
        result.CharacterAttributeOverlayVisible = false;
        result.CharacterOccurrenceOverlayVisible = false;
    }
    return result;
}

std::int32_t AutoMaskBorderFromText(const std::string& AText)
{
    // The cast to unsigned char is required: std::isspace is undefined for negative values, which
    // bytes above 127 become where char is signed.
    std::size_t first = 0, last = AText.size();
    while (first < last && std::isspace(static_cast<unsigned char>(AText[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(AText[last - 1]))) --last;
    const char* begin = AText.data() + first;
    const char* end = AText.data() + last;
    // std::from_chars does not accept a leading plus, so one is skipped by hand. A lone "+" then
    // leaves nothing to read and gives -1.
    if (begin != end && *begin == '+') ++begin;
    std::int32_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // All three tests are needed to accept only a complete number: "12px" stops before the end,
    // and a value beyond 32 bits reports an error. Text such as "-5" does parse and comes back
    // negative, which AutoMaskBorderValid turns down just like the -1 marker.
    if (begin == end || error != std::errc() || stop != end) return -1;
    return value;
}

bool AutoMaskBorderValid(std::int32_t ABorder) { return ABorder >= 0 && ABorder <= AutoMaskBorderLimit; }

bool ToolOptionSizeValid(std::int32_t AValue) { return AValue >= 1 && AValue <= ToolOptionMaxSize; }

TAtariScreenGeometry OverscanPopupGeometry(int AWidthModeIndex, const std::array<std::int32_t, 4>& AMargins,
                                           bool ASwitchOff)
{
    TAtariScreenGeometry geometry;
    // Clamped before the cast so that a list without a selection, index -1, gives the first mode.
    // The width mode is set ahead of the switch-off test and so survives switching the overscan
    // off.
    geometry.WidthMode = static_cast<TPmgScreenWidthMode>(std::clamp(AWidthModeIndex, 0, 2));
    if (ASwitchOff) return geometry;
    // Clamping must come before the narrowing to 16 bits: a margin of -1 would otherwise turn into
    // 65535. AMargins is read in the order left, right, top, bottom.
    const auto margin = [](std::int32_t AValue) {
        return static_cast<std::uint16_t>(std::clamp(AValue, 0, OverscanPopupLimit));
    };
    geometry.OverscanLeft = margin(AMargins[0]);
    geometry.OverscanRight = margin(AMargins[1]);
    geometry.OverscanTop = margin(AMargins[2]);
    geometry.OverscanBottom = margin(AMargins[3]);
    return geometry;
}

// Three items need 30 * 3 + 22 = 112.
int ZoomPopupHeight(int AItemCount) { return ZoomPopupButtonStep * AItemCount + 22; }

// One mode is left out, so a position in this list need not equal the mode's ordinal; take the
// mode from the vector. The popup height is computed from the same list and follows any change to
// it.
std::vector<TAtariGraphicsMode> GraphicsModePopupModes()
{
    std::vector<TAtariGraphicsMode> modes;
    for (int mode = 0; mode < AtariGraphicsModeCount; ++mode)
        if (static_cast<TAtariGraphicsMode>(mode) != TAtariGraphicsMode::agmFourColorCompat)
            modes.push_back(static_cast<TAtariGraphicsMode>(mode));
    return modes;
}

int GraphicsModePopupHeight() { return 30 * static_cast<int>(GraphicsModePopupModes().size()) + 84; }

TRemapColorsLayout RemapColorsLayout(int ACount)
{
    TRemapColorsLayout layout;
    layout.Count = std::clamp(ACount, 1, 16);
    layout.Columns = layout.Count > 4 ? 4 : 1;
    // Rounds up so a partly filled last row is counted. Nine colours give 4 columns, (9 + 3) / 4 =
    // 3 rows and a client of 436 x 144; four colours stay in one column of 4 rows at the minimum
    // width, 210 x 174.
    layout.Rows = (layout.Count + layout.Columns - 1) / layout.Columns;
    layout.ClientWidth = std::max(layout.Columns * 104 + 20, 210);
    layout.ClientHeight = layout.Rows * 30 + 54;
    return layout;
}

std::array<std::uint8_t, 16> IdentityColorMap(int ACount)
{
    const int count = std::clamp(ACount, 1, 16);
    std::array<std::uint8_t, 16> map{};
    // All 16 entries are filled whatever the count, so any index below 16 finds a colour in use: a
    // count of 4 gives 0, 1, 2, 3 and then 3 for the rest.
    for (int i = 0; i < 16; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::min(i, count - 1));
    return map;
}

} // namespace orvik

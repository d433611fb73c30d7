/*
 * Reads, upgrades and writes the layout of the icon buttons: a picture index, a position and a
 * group for each TIconButtonId. LoadIconLayout fills the caller's maps with defaults, lays the
 * file's lines over them and hands them to MigrateIconLayout, whose TLayoutEditor writes straight
 * into the same maps. IconLayoutText turns the maps back into the same keys. The IconButtons table
 * ties ids, file keys and defaults together. The one state kept between calls is the store of
 * picture changes that NoteIconChange fills and TakeIconChanges hands out.
 */
#include "shell/IconLayout.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include "shell/SettingsFile.h"
#include "shell/ShellText.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace orvik {

// Defined by the build from resources/icons/default-icon-layout.ini.
extern const char EmbeddedDefaultIconLayout[];

namespace {

using enum TIconButtonId;
using enum TIconGroup;

struct TIconButtonInfo {
    // The name in the layout file, where "undo" holds the picture and "undo.left", "undo.top" and
    // "undo.group" the rest. A renamed key makes the lines already saved under the old name go
    // unread.
    const char* Key;
    // The group at the start; igNone also marks a button that cannot be grouped, for which no
    // group line is written.
    TIconGroup Group;
    bool HasOptions;
    // The picture used when the layout has no readable number for the button.
    std::int32_t FallbackIndex;
};

// The rows must follow the order of TIconButtonId, because IconAt uses the id itself as the index;
// two rows in the wrong order would exchange the keys and defaults of their buttons. A new id
// needs its row as well: a missing row at the end would leave a null Key for IconButtonByKey to
// compare.
constexpr TIconButtonInfo IconButtons[IconButtonCount] = {
    {"new", igNone, false, 39}, // 0 ibNew
    {"open", igNone, false, 32}, // 1 ibOpen
    {"save", igNone, true, 42}, // 2 ibSave
    {"resize_canvas", igNone, false, 53}, // 3 ibResizeCanvas
    {"import_2bpp", igNone, false, 26}, // 4 ibImport2bpp
    {"export_2bpp", igNone, false, 27}, // 5 ibExport2bpp
    {"export_png", igNone, false, 43}, // 6 ibExportPng
    {"import_mask", igNone, false, 30}, // 7 ibImportMask
    {"export_mask", igNone, false, 29}, // 8 ibExportMask
    {"clear_mask", igSpecial, true, 47}, // 9 ibClearMask
    {"auto_mask", igSpecial, true, 48}, // 10 ibAutoMask
    {"clear_selection", igNone, false, 47}, // 11 ibClearSelection
    {"undo", igBlock, true, 22}, // 12 ibUndo
    {"copy", igBlock, false, 28}, // 13 ibCopy
    {"cut", igBlock, false, 38}, // 14 ibCut
    {"paste", igBlock, false, 31}, // 15 ibPaste
    {"mirror_h", igBlock, false, 45}, // 16 ibMirrorH
    {"mirror_v", igBlock, false, 46}, // 17 ibMirrorV
    {"roll_left", igBlock, true, 24}, // 18 ibRollLeft
    {"roll_right", igBlock, true, 25}, // 19 ibRollRight
    {"roll_up", igBlock, true, 6}, // 20 ibRollUp
    {"roll_down", igBlock, true, 52}, // 21 ibRollDown
    {"rotate_left", igBlock, false, 24}, // 22 ibRotateLeft
    {"rotate_right", igBlock, false, 25}, // 23 ibRotateRight
    {"invert_mask", igSpecial, false, 55}, // 24 ibInvertMask
    {"character_attribute", igSpecial, true, 54}, // 25 ibCharacterAttribute
    {"remap_colors", igSpecial, false, 34}, // 26 ibRemapColors
    {"gtia_registers", igSpecial, false, 54}, // 27 ibGtiaRegisters
    {"dli_colors", igSpecial, true, 54}, // 28 ibDliColors
    {"load_palette", igNone, false, 37}, // 29 ibLoadPalette
    {"zoom", igNone, true, 53}, // 30 ibZoom
    {"graphics_mode", igNone, true, 54}, // 31 ibGraphicsMode
    {"overscan", igNone, true, 53}, // 32 ibOverscan
    {"character_preview", igSpecial, true, 65}, // 33 ibCharacterPreview
    {"thumbnail", igNone, true, 65}, // 34 ibThumbnail
    {"tile_grid", igNone, true, 67}, // 35 ibTileGrid
    {"edit_mode", igNone, false, 44}, // 36 ibEditMode
    {"view_mode", igNone, true, 65}, // 37 ibViewMode
    {"mask_overlay", igNone, true, 49}, // 38 ibMaskOverlay
    {"full_screen", igNone, false, 53}, // 39 ibFullScreen
    {"settings", igNone, false, 66}, // 40 ibSettings
    {"help", igNone, false, 41}, // 41 ibHelp
    {"about", igNone, false, 41}, // 42 ibAbout
    {"pixel_grid", igNone, false, 67}, // 43 ibPixelGrid
    {"tool_select", igBlock, false, 16}, // 44 ibToolSelect
    {"tool_move", igBlock, false, 30}, // 45 ibToolMove
    {"tool_point", igDrawing, false, 0}, // 46 ibToolPoint
    {"tool_line", igDrawing, false, 18}, // 47 ibToolLine
    {"tool_rectangle", igDrawing, false, 12}, // 48 ibToolRectangle
    {"tool_circle", igDrawing, false, 14}, // 49 ibToolEllipse
    {"tool_fill", igDrawing, false, 3}, // 50 ibToolFill
    {"tool_brush", igDrawing, true, 2}, // 51 ibToolBrush
    {"tool_spray", igDrawing, true, 10}, // 52 ibToolSpray
    {"tool_character_cell", igDrawing, true, 65}, // 53 ibToolCharacterCell
    {"edit_pixels_icon", igNone, false, 0}, // 54 ibEditPixelsIcon
    {"edit_mask_icon", igNone, false, 29}, // 55 ibEditMaskIcon
    {"view_image_icon", igNone, false, 65}, // 56 ibViewImageIcon
    {"view_image_mask_icon", igNone, false, 49}, // 57 ibViewImageMaskIcon
    {"view_mask_only_icon", igNone, false, 29}, // 58 ibViewMaskOnlyIcon
    {"view_cutout_icon", igNone, false, 16}, // 59 ibViewCutoutIcon
    {"pmg_settings", igSpecial, false, 54}, // 60 ibPmgSettings
    {"character_preview_options", igNone, false, 66}, // 61 ibCharacterPreviewOptions
    {"tile_editor", igSpecial, true, 67}, // 62 ibTileEditor
    {"screen_list", igNone, true, 65}, // 63 ibScreenList
    {"screen_graphics_view", igNone, false, 0}, // 64 ibScreenGraphicsView
    {"screen_layout_view", igNone, false, 67}, // 65 ibScreenLayoutView
    {"map_editor", igSpecial, true, 68}, // 66 ibMapEditor
    {"redo", igBlock, true, 29}, // 67 ibRedo
    {"character_center", igNone, false, 30}, // 68 ibCharacterCenter
    {"character_trim", igNone, false, 53}, // 69 ibCharacterTrim
    {"character_outline", igNone, false, 48}, // 70 ibCharacterOutline
    {"character_shadow", igNone, true, 10}, // 71 ibCharacterShadow
    {"character_canvas", igNone, true, 53}, // 72 ibCharacterCanvas
    {"character_variants", igNone, true, 68}, // 73 ibCharacterVariants
    {"character_exchange", igNone, true, 26}, // 74 ibCharacterExchange
    {"tile_preview_add", igNone, false, 39}, // 75 ibTilePreviewAdd
    {"tile_preview_from_selection", igNone, false, 16}, // 76 ibTilePreviewFromSelection
    {"tile_preview_duplicate", igNone, false, 28}, // 77 ibTilePreviewDuplicate
    {"tile_preview_rename", igNone, false, 44}, // 78 ibTilePreviewRename
    {"tile_preview_resize", igNone, false, 53}, // 79 ibTilePreviewResize
    {"tile_preview_delete", igNone, false, 47}, // 80 ibTilePreviewDelete
    {"tool_filled_rectangle", igDrawing, false, 112}, // 81 ibToolFilledRectangle
    {"tool_filled_circle", igDrawing, false, 114}, // 82 ibToolFilledEllipse
    {"tool_scalpel", igBlock, true, 38}, // 83 ibToolScalpel
    {"tool_text", igDrawing, false, 17}, // 84 ibToolText
    {"text_apply", igNone, false, 32}, // 85 ibTextApply
    {"text_cancel", igNone, false, 33}, // 86 ibTextCancel
    {"text_clear", igNone, false, 57}, // 87 ibTextClear
    {"text_bold", igNone, false, 20}, // 88 ibTextBold
    {"text_italic", igNone, false, 17}, // 89 ibTextItalic
    {"text_underline", igNone, false, 75}, // 90 ibTextUnderline
    {"text_strikeout", igNone, false, 85}, // 91 ibTextStrikeOut
    {"text_align_left", igNone, false, 76}, // 92 ibTextAlignLeft
    {"text_align_center", igNone, false, 75}, // 93 ibTextAlignCenter
    {"text_align_right", igNone, false, 163}, // 94 ibTextAlignRight
    {"text_direction_left_to_right", igNone, false, 25}, // 95 ibTextDirectionLeftToRight
    {"text_direction_right_to_left", igNone, false, 24}, // 96 ibTextDirectionRightToLeft
    {"text_direction_top_to_bottom", igNone, false, 52}, // 97 ibTextDirectionTopToBottom
    {"text_direction_bottom_to_top", igNone, false, 6}, // 98 ibTextDirectionBottomToTop
    {"text_path_none", igNone, false, 47}, // 99 ibTextPathNone
    {"text_path_line", igNone, false, 18}, // 100 ibTextPathLine
    {"text_path_ellipse", igNone, false, 14}, // 101 ibTextPathEllipse
    {"text_path_polyline", igNone, false, 38}, // 102 ibTextPathPolyline
    {"text_path_reverse", igNone, false, 44}, // 103 ibTextPathReverse
    {"text_layer_up", igNone, false, 6}, // 104 ibTextLayerUp
    {"text_layer_down", igNone, false, 52}, // 105 ibTextLayerDown
    {"text_layer_add", igNone, false, 39}, // 106 ibTextLayerAdd
    {"text_layer_delete", igNone, false, 47}, // 107 ibTextLayerDelete
    {"text_profile_new", igNone, false, 39}, // 108 ibTextProfileNew
    {"text_profile_update", igNone, false, 42}, // 109 ibTextProfileUpdate
    {"text_profile_delete", igNone, false, 47}, // 110 ibTextProfileDelete
    {"text_profile_load", igNone, false, 26}, // 111 ibTextProfileLoad
    {"text_profile_save", igNone, false, 27}, // 112 ibTextProfileSave
    {"dli_entry_add", igNone, false, 39}, // 113 ibDliEntryAdd
    {"dli_entry_copy", igNone, false, 28}, // 114 ibDliEntryCopy
    {"dli_entry_delete", igNone, false, 47}, // 115 ibDliEntryDelete
    {"dli_entry_clear", igNone, false, 57}, // 116 ibDliEntryClear
    {"dli_automation_duplicate", igNone, false, 28}, // 117 ibDliAutomationDuplicate
    {"dli_automation_rename", igNone, false, 44}, // 118 ibDliAutomationRename
    {"dli_automation_copy_to_screen", igNone, false, 31}, // 119 ibDliAutomationCopyToScreen
    {"dli_automation_presets", igNone, false, 66}, // 120 ibDliAutomationPresets
    {"dli_automation_integrate", igNone, false, 42}, // 121 ibDliAutomationIntegrate
    {"dli_automation_add", igNone, false, 39}, // 122 ibDliAutomationAdd
    {"dli_automation_delete", igNone, false, 47}, // 123 ibDliAutomationDelete
    {"canvas_guides", igNone, true, 67}, // 124 ibCanvasGuides
    {"canvas_guide_add_horizontal", igNone, false, 18}, // 125 ibCanvasGuideAddHorizontal
    {"canvas_guide_add_vertical", igNone, false, 6}, // 126 ibCanvasGuideAddVertical
    {"canvas_guide_delete", igNone, false, 47}, // 127 ibCanvasGuideDelete
    {"canvas_guide_clear", igNone, false, 57}, // 128 ibCanvasGuideClear
    {"file_dialog_back", igNone, false, 24}, // 129 ibFileDialogBack
    {"file_dialog_forward", igNone, false, 25}, // 130 ibFileDialogForward
    {"file_dialog_up", igNone, false, 6}, // 131 ibFileDialogUp
    {"file_dialog_refresh", igNone, false, 44}, // 132 ibFileDialogRefresh
    {"file_dialog_new_folder", igNone, false, 39}, // 133 ibFileDialogNewFolder
    {"file_dialog_view", igNone, true, 65}, // 134 ibFileDialogView
    {"file_dialog_preview_previous", igNone, false, 24}, // 135 ibFileDialogPreviewPrevious
    {"file_dialog_preview_next", igNone, false, 25}, // 136 ibFileDialogPreviewNext
};

// The top that marks a button as standing in the top bar, both when one is placed there and when
// the repairs look for one.
constexpr int TopBarTop = 8;

bool ValidId(TIconButtonId id) { return static_cast<int>(id) < IconButtonCount; }

std::size_t IconAt(TIconButtonId id) { return static_cast<std::size_t>(id); }

// An integer as every settings reader takes it (decimal, or "$"/"0x" hexadecimal); else none.
std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        return std::nullopt;
    return value;
}

// The positions under migration, with the moves the steps are written in.
struct TLayoutEditor {
    // References to the caller's maps, so each move takes effect at once and the next step sees
    // it. The editor must not outlive them.
    TIconCustomPositionMap& HasPos;
    TIconPositionMap& Left;
    TIconPositionMap& Top;
    TIconGroupMap& Group;

    bool Placed(TIconButtonId id) const { return HasPos[IconAt(id)]; }
    bool IsAt(TIconButtonId id, std::int32_t left, std::int32_t top) const
    {
        return Left[IconAt(id)] == left && Top[IconAt(id)] == top;
    }
    // Goes by the top alone. A button at the head of the special column, such as ibInvertMask at
    // 8, 8, passes too, so callers also compare the left or ask about particular buttons.
    bool InTopBar(TIconButtonId id) const { return Placed(id) && Top[IconAt(id)] == TopBarTop; }
    bool InTopBarAt(TIconButtonId id, std::int32_t left) const { return InTopBar(id) && Left[IconAt(id)] == left; }
    bool SameTopBarLeft(TIconButtonId a, TIconButtonId b) const
    {
        return InTopBar(a) && InTopBar(b) && Left[IconAt(a)] == Left[IconAt(b)];
    }
    std::int32_t LeftOf(TIconButtonId id) const { return Left[IconAt(id)]; }

    // Marks the button as placed but leaves its group alone; the overload below sets the group
    // too.
    void Place(TIconButtonId id, std::int32_t left, std::int32_t top)
    {
        Left[IconAt(id)] = left;
        Top[IconAt(id)] = top;
        HasPos[IconAt(id)] = true;
    }
    void Place(TIconButtonId id, std::int32_t left, std::int32_t top, TIconGroup group)
    {
        Place(id, left, top);
        Group[IconAt(id)] = group;
    }
    void PlaceInTopBar(TIconButtonId id, std::int32_t left) { Place(id, left, TopBarTop); }
    // Moves a button only from the exact spot an older layout gave it, so one that was put
    // anywhere else stays where it is.
    void MoveIfAt(TIconButtonId id, std::int32_t oldLeft, std::int32_t oldTop, std::int32_t newLeft, std::int32_t newTop)
    {
        if (Placed(id) && IsAt(id, oldLeft, oldTop))
            Place(id, newLeft, newTop);
    }
    // Stops at the first match, so the button moves at most once per call even if its new left
    // were also on the list.
    void MoveInTopBar(TIconButtonId id, std::initializer_list<std::int32_t> oldLefts, std::int32_t newLeft)
    {
        for (std::int32_t oldLeft : oldLefts)
            if (InTopBarAt(id, oldLeft)) {
                PlaceInTopBar(id, newLeft);
                return;
            }
    }
};

// The bounds fall between the sections of the grid that MigrateIconLayout lays for versions below
// 2: ibToolSpray at 132 is drawing, ibUndo at 198 and ibRotateLeft at 414 are block, and
// ibInvertMask at 480 is special.
TIconGroup GroupForTop(std::int32_t top)
{
    if (top <= 177)
        return igDrawing;
    if (top <= 459)
        return igBlock;
    return igSpecial;
}

void RegroupByTop(TLayoutEditor& layout)
{
    for (int i = 0; i < IconButtonCount; ++i)
        if (IsGroupableIcon(static_cast<TIconButtonId>(i)))
            layout.Group[static_cast<std::size_t>(i)] = GroupForTop(layout.Top[static_cast<std::size_t>(i)]);
}

void RestoreDefaultGroups(TLayoutEditor& layout)
{
    for (int i = 0; i < IconButtonCount; ++i)
        if (IsGroupableIcon(static_cast<TIconButtonId>(i)))
            layout.Group[static_cast<std::size_t>(i)] = DefaultIconGroup(static_cast<TIconButtonId>(i));
}

// One column at left 8 in steps of 44, from 8 to 492. The group is set along with the place
// because ibToolCharacterCell, a drawing button by default, stands among the special ones here.
void ApplyVersion5Layout(TLayoutEditor& layout)
{
    const std::pair<TIconButtonId, std::int32_t> column[] = {
        {ibInvertMask, 8},          {ibClearMask, 52},      {ibAutoMask, 96},       {ibRemapColors, 140},
        {ibGtiaRegisters, 184},     {ibCharacterPreview, 228}, {ibDliColors, 272},  {ibCharacterAttribute, 316},
        {ibToolCharacterCell, 360}, {ibPmgSettings, 404},   {ibTileEditor, 448},    {ibMapEditor, 492},
    };
    for (const auto& [id, top] : column)
        layout.Place(id, 8, top, igSpecial);
}

// The same column without ibToolCharacterCell, so ibPmgSettings moves up from 404 to 360 and
// ibTileEditor from 448 to 404. Three screen buttons follow, which pushes ibMapEditor down from
// 492 to 580. Groups are left alone here; MigrateIconLayout restores the default ones right after
// this step.
void ApplyVersion9Layout(TLayoutEditor& layout)
{
    const std::pair<TIconButtonId, std::int32_t> column[] = {
        {ibInvertMask, 8},       {ibClearMask, 52},          {ibAutoMask, 96},         {ibRemapColors, 140},
        {ibGtiaRegisters, 184},  {ibCharacterPreview, 228},  {ibDliColors, 272},       {ibCharacterAttribute, 316},
        {ibPmgSettings, 360},    {ibTileEditor, 404},        {ibScreenList, 448},      {ibScreenGraphicsView, 492},
        {ibScreenLayoutView, 536}, {ibMapEditor, 580},
    };
    for (const auto& [id, top] : column)
        layout.Place(id, 8, top);
}

// Tells whether the top bar has to be laid out anew. One missing button out of the first five is
// enough, as is ibZoom at 189 or further left.
bool TopBarOverlaps(const TLayoutEditor& layout)
{
    for (TIconButtonId id : {ibResizeCanvas, ibZoom, ibGraphicsMode, ibOverscan, ibFullScreen})
        if (!layout.Placed(id))
            return true;
    if (layout.InTopBar(ibZoom) && layout.LeftOf(ibZoom) <= 189)
        return true;
    // Pairs that must not share a left in the top bar. Only equal lefts count: two buttons a few
    // pixels apart are not noticed, and neither is a pair that has one button outside the bar.
    const std::pair<TIconButtonId, TIconButtonId> pairs[] = {
        {ibZoom, ibGraphicsMode},      {ibGraphicsMode, ibOverscan}, {ibOverscan, ibThumbnail},
        {ibOverscan, ibPixelGrid},     {ibOverscan, ibTileGrid},     {ibGraphicsMode, ibThumbnail},
        {ibGraphicsMode, ibPixelGrid}, {ibGraphicsMode, ibTileGrid}, {ibZoom, ibThumbnail},
        {ibZoom, ibPixelGrid},         {ibZoom, ibTileGrid},         {ibThumbnail, ibPixelGrid},
        {ibThumbnail, ibTileGrid},     {ibPixelGrid, ibTileGrid},    {ibEditMode, ibViewMode},
        {ibEditMode, ibMaskOverlay},   {ibViewMode, ibMaskOverlay},  {ibMaskOverlay, ibFullScreen},
    };
    return std::ranges::any_of(pairs, [&](const auto& pair) { return layout.SameTopBarLeft(pair.first, pair.second); });
}

// Sets the whole bar, including buttons that were not in conflict, so positions chosen by hand in
// it are lost. Without the character preview its slot at 336 stays empty; with it, the button
// leaves whatever place it had but keeps its group.
void PlaceTopBar(TLayoutEditor& layout, bool withCharacterPreview)
{
    layout.PlaceInTopBar(ibResizeCanvas, 144);
    layout.PlaceInTopBar(ibZoom, 204);
    layout.PlaceInTopBar(ibGraphicsMode, 248);
    layout.PlaceInTopBar(ibOverscan, 292);
    if (withCharacterPreview)
        layout.PlaceInTopBar(ibCharacterPreview, 336);
    layout.PlaceInTopBar(ibThumbnail, 380);
    layout.PlaceInTopBar(ibPixelGrid, 424);
    layout.PlaceInTopBar(ibTileGrid, 424);
    layout.PlaceInTopBar(ibCanvasGuides, 468);
    layout.PlaceInTopBar(ibEditMode, 528);
    layout.PlaceInTopBar(ibViewMode, 572);
    layout.PlaceInTopBar(ibMaskOverlay, 616);
    layout.PlaceInTopBar(ibFullScreen, 660);
}

// Runs for layouts of every version, after the version steps. The order counts, because later
// lines pick up buttons from the spots where earlier ones have put them.
void RepairLayout(TLayoutEditor& layout, int version)
{
    // Acts only when both buttons lack a place; if one has a place, the other is left unplaced
    // here.
    if (!layout.Placed(ibRotateLeft) && !layout.Placed(ibRotateRight)) {
        layout.Place(ibRotateLeft, 12, 482);
        layout.Place(ibRotateRight, 56, 482);
    }
    layout.MoveIfAt(ibRotateRight, 56, 526, 56, 482);
    // Two buttons on one spot hide each other, so the pair is spread over the row at 526,
    // ibInvertMask on the left.
    if (layout.Placed(ibInvertMask) && layout.Placed(ibClearMask) &&
        layout.IsAt(ibInvertMask, layout.LeftOf(ibClearMask), layout.Top[IconAt(ibClearMask)])) {
        layout.Place(ibInvertMask, 12, 526);
        layout.Place(ibClearMask, 56, 526);
    }
    // Puts a reversed pair in the right order. Each line tests its own button, so it does not
    // matter that one moves onto a spot the other has yet to leave.
    layout.MoveIfAt(ibInvertMask, 56, 526, 12, 526);
    layout.MoveIfAt(ibClearMask, 12, 526, 56, 526);
    // The two moves chain: a button at 650 goes to 694 and then on to 738 in the same pass.
    layout.MoveIfAt(ibRemapColors, 12, 650, 12, 694);
    layout.MoveIfAt(ibRemapColors, 12, 694, 12, 738);
    if (!layout.Placed(ibAutoMask))
        layout.Place(ibAutoMask, 12, 570);
    // Brings ibClearMask back from the top bar into the tool area. Left 144 is the place
    // PlaceTopBar gives to ibResizeCanvas.
    if (layout.InTopBarAt(ibClearMask, 144) || layout.InTopBarAt(ibClearMask, 364))
        layout.Place(ibClearMask, 56, 526);
    layout.MoveInTopBar(ibLoadPalette, {740}, 520);
    layout.MoveInTopBar(ibThumbnail, {796, 840}, 160);
    layout.MoveInTopBar(ibTileGrid, {796, 840}, 204);
    layout.MoveInTopBar(ibSettings, {884}, 248);

    // Comes after the moves above so that the test sees their results, for example an ibThumbnail
    // that has just gone from 796 to 160.
    if (TopBarOverlaps(layout))
        PlaceTopBar(layout, false);

    const std::pair<TIconButtonId, std::int32_t> unplacedTools[] = {
        {ibResizeCanvas, 144}, {ibZoom, 204}, {ibGraphicsMode, 248}, {ibOverscan, 292}};
    for (const auto& [id, left] : unplacedTools)
        if (!layout.Placed(id))
            layout.PlaceInTopBar(id, left);

    layout.MoveInTopBar(ibZoom, {160}, 148);
    // An ibThumbnail that came from 796 by way of 160 ends at 192 here. PlaceTopBar's lefts are
    // not on the lists for the same buttons, so a bar that was just laid out anew is not
    // disturbed.
    layout.MoveInTopBar(ibThumbnail, {160, 204}, 192);
    layout.MoveInTopBar(ibPixelGrid, {204, 248}, 236);
    layout.MoveInTopBar(ibTileGrid, {248, 292}, 280);
    layout.MoveInTopBar(ibEditMode, {292, 336}, 340);
    layout.MoveInTopBar(ibViewMode, {336, 380}, 384);
    layout.MoveInTopBar(ibMaskOverlay, {380, 424}, 428);

    if (!layout.Placed(ibFullScreen))
        layout.PlaceInTopBar(ibFullScreen, 660);
    // TopBarOverlaps does not ask whether ibPixelGrid is placed, so it may still lack a place
    // here. It goes to 424 first, and the check below sends it on to 236 when ibTileGrid already
    // stands at 424.
    if (!layout.Placed(ibPixelGrid))
        layout.PlaceInTopBar(ibPixelGrid, 424);

    const auto samePlace = [&](TIconButtonId other) {
        return layout.Placed(other) && layout.IsAt(ibPixelGrid, layout.LeftOf(other), layout.Top[IconAt(other)]);
    };
    // ibPixelGrid has to be in the top bar, between 144 and 520, and on a spot of its own;
    // otherwise it goes to 236.
    if (!layout.InTopBar(ibPixelGrid) || layout.LeftOf(ibPixelGrid) < 144 || layout.LeftOf(ibPixelGrid) > 520 ||
        samePlace(ibThumbnail) || samePlace(ibTileGrid))
        layout.PlaceInTopBar(ibPixelGrid, 236);

    layout.MoveInTopBar(ibThumbnail, {204}, 192);
    // The second half of the move above: an ibTileGrid that went from 796 to 204 ends at 280.
    layout.MoveInTopBar(ibTileGrid, {204}, 280);
    layout.MoveInTopBar(ibSettings, {248}, 340);

    // Checked once more because the moves since the first test may have brought buttons together.
    // These pairs include ibCharacterPreview, which the first test leaves out, so this layout
    // gives it a slot of its own.
    const std::pair<TIconButtonId, TIconButtonId> crowded[] = {
        {ibOverscan, ibCharacterPreview}, {ibCharacterPreview, ibThumbnail}, {ibThumbnail, ibPixelGrid},
        {ibPixelGrid, ibTileGrid},        {ibMaskOverlay, ibFullScreen},
    };
    if (version < 4 ||
        std::ranges::any_of(crowded, [&](const auto& pair) { return layout.SameTopBarLeft(pair.first, pair.second); }))
        PlaceTopBar(layout, true);
}

// Picture numbers waiting to be taken over. An Index entry means something only while its Changed
// flag is set, since 0 is a valid picture too.
struct TPendingIconChanges {
    TIconIndexMap Index{};
    std::array<bool, IconButtonCount> Changed{};
};

// Built on first use and kept until the program ends. No lock guards the contents, so
// NoteIconChange and TakeIconChanges must not run at the same time on different threads.
TPendingIconChanges& PendingIconChanges()
{
    static TPendingIconChanges pending;
    return pending;
}

// A linear search through the table, without regard to case. The whole key must match, so
// "undo.left" finds nothing until the field name has been cut off.
std::optional<TIconButtonId> IconButtonByKey(std::string_view key)
{
    for (int i = 0; i < IconButtonCount; ++i)
        if (SameText(IconButtons[i].Key, key))
            return static_cast<TIconButtonId>(i);
    return std::nullopt;
}

} // namespace

std::filesystem::path IconLayoutFilePath() { return BesideProgramFolder() / "Orvik.icons.ini"; }

// The look-ups from here on answer an id beyond the table with a neutral value instead of reading
// past its end.
std::string IconButtonKey(TIconButtonId id) { return ValidId(id) ? IconButtons[IconAt(id)].Key : "unknown"; }

std::int32_t DefaultIconIndex(TIconButtonId id) { return ValidId(id) ? IconButtons[IconAt(id)].FallbackIndex : 0; }

TIconGroup DefaultIconGroup(TIconButtonId id) { return ValidId(id) ? IconButtons[IconAt(id)].Group : igNone; }

bool IconButtonHasOptions(TIconButtonId id) { return ValidId(id) && IconButtons[IconAt(id)].HasOptions; }

// Asks the default group, not the current one, so a button whose group was read as "none" can
// still be grouped and keeps its group line when saved.
bool IsGroupableIcon(TIconButtonId id) { return DefaultIconGroup(id) != igNone; }

std::string IconGroupName(TIconGroup group)
{
    switch (group) {
    case igDrawing: return "drawing";
    case igBlock: return "block";
    case igSpecial: return "special";
    default: return "none";
    }
}

// Compares with the names IconGroupName gives, so what is written can always be read back. An
// unknown name leaves group untouched.
bool ParseIconGroup(std::string_view text, TIconGroup& group)
{
    for (TIconGroup candidate : {igNone, igDrawing, igBlock, igSpecial})
        if (SameText(text, IconGroupName(candidate))) {
            group = candidate;
            return true;
        }
    return false;
}

std::string_view DefaultIconLayoutText() { return EmbeddedDefaultIconLayout; }

// The first candidate that is a regular file supplies all the lines; files are never merged. The
// built-in text is used only when neither exists and useResource is set. A file that exists but
// cannot be read does not fall through to the next: the error passes to the caller, with lines
// left empty.
void ReadKeyValueLines(const std::filesystem::path& file, const std::filesystem::path& secondFile, bool useResource,
                       std::vector<std::string>& lines)
{
    lines.clear();
    for (const std::filesystem::path& candidate : {file, secondFile}) {
        // With an error code the test raises nothing, and a path that cannot be examined counts as
        // no file.
        std::error_code ec;
        if (candidate.empty() || !std::filesystem::is_regular_file(candidate, ec))
            continue;
        lines = SplitLines(ReadTextFile(candidate).Text);
        return;
    }
    if (useResource)
        lines = SplitLines(DefaultIconLayoutText());
}

// Each step is tested against the version that was read, not against a running number, so a layout
// of version 11 goes through all the steps with a higher bound in one call. Later steps rely on
// the coordinates set by earlier ones, so they must stay in ascending order. A layout without a
// version counts as 0 and takes every step; one newer than all the bounds only gets RepairLayout.
void MigrateIconLayout(TIconCustomPositionMap& hasPos, TIconPositionMap& left, TIconPositionMap& top, bool groupsRead,
                       int version, TIconGroupMap& group)
{
    TLayoutEditor layout{hasPos, left, top, group};
    const int v = version;
    // Replaces whatever positions the file had for these buttons with a grid of two columns, at 10
    // and 58, and rows 36 apart. Its three sections begin at 24, 198 and 480.
    if (v < 2) {
        const std::tuple<TIconButtonId, std::int32_t, std::int32_t> places[] = {
            {ibToolPoint, 10, 24},      {ibToolBrush, 58, 24},      {ibToolLine, 10, 60},
            {ibToolRectangle, 58, 60},  {ibToolEllipse, 10, 96},    {ibToolFill, 58, 96},
            {ibToolSpray, 10, 132},     {ibUndo, 10, 198},          {ibToolSelect, 58, 198},
            {ibToolMove, 10, 234},      {ibCut, 58, 234},           {ibCopy, 10, 270},
            {ibPaste, 58, 270},         {ibMirrorH, 10, 306},       {ibMirrorV, 58, 306},
            {ibRollLeft, 10, 342},      {ibRollRight, 58, 342},     {ibRollUp, 10, 378},
            {ibRollDown, 58, 378},      {ibRotateLeft, 10, 414},    {ibRotateRight, 58, 414},
            {ibInvertMask, 10, 480},    {ibClearMask, 58, 480},     {ibAutoMask, 10, 516},
            {ibRemapColors, 58, 516},   {ibGtiaRegisters, 10, 552}, {ibDliColors, 58, 552},
            {ibCharacterAttribute, 10, 588}, {ibToolCharacterCell, 58, 588}, {ibPmgSettings, 10, 624},
        };
        for (const auto& [id, l, t] : places)
            layout.Place(id, l, t);
    }
    // One readable group line, for whichever button, is enough to keep all the groups as they were
    // read. Up to version 10 RestoreDefaultGroups sets them again further down in any case.
    if (v <= 16 && !groupsRead)
        RegroupByTop(layout);
    if (v < 6)
        ApplyVersion5Layout(layout);
    // Versions below 6 already have this place from the column above; the line adds the button for
    // version 6.
    if (v < 7)
        layout.Place(ibTileEditor, 8, 448, igSpecial);
    if (v < 8)
        layout.Place(ibMapEditor, 8, 492, igSpecial);
    // Takes the button out of the special column and puts it to the right of ibToolSpray, in the
    // drawing group. ApplyVersion9Layout then closes the gap it leaves at 360.
    if (v < 9)
        layout.Place(ibToolCharacterCell, 58, 132, igDrawing);
    if (v < 10)
        ApplyVersion9Layout(layout);
    // Follows ApplyVersion9Layout, which sets places only, and so also undoes groups given by the
    // steps above, such as igSpecial for ibToolCharacterCell.
    if (v <= 10)
        RestoreDefaultGroups(layout);
    if (v < 12) {
        // ibRedo takes the spot to the right of ibUndo where ibToolSelect stood, so the block
        // buttons move on. From ibToolSelect to ibPaste each goes one cell further, for example
        // ibCut from 58, 234 to 10, 270. From ibMirrorH on each keeps its column and drops one row
        // of 36, which keeps the left and right pairs side by side.
        layout.Place(ibRedo, 58, 198, igBlock);
        const std::tuple<TIconButtonId, std::int32_t, std::int32_t, std::int32_t, std::int32_t> shifts[] = {
            {ibToolSelect, 58, 198, 10, 234}, {ibToolMove, 10, 234, 58, 234},  {ibCut, 58, 234, 10, 270},
            {ibCopy, 10, 270, 58, 270},       {ibPaste, 58, 270, 10, 306},     {ibMirrorH, 10, 306, 10, 342},
            {ibMirrorV, 58, 306, 58, 342},    {ibRollLeft, 10, 342, 10, 378},  {ibRollRight, 58, 342, 58, 378},
            {ibRollUp, 10, 378, 10, 414},     {ibRollDown, 58, 378, 58, 414},  {ibRotateLeft, 10, 414, 10, 450},
            {ibRotateRight, 58, 414, 58, 450},
        };
        // Each button is listed once and tested against its own old spot, so none is shifted
        // twice, and a button that was moved by hand stays where it is.
        for (const auto& [id, oldLeft, oldTop, newLeft, newTop] : shifts)
            layout.MoveIfAt(id, oldLeft, oldTop, newLeft, newTop);
    }
    // The two filled shapes get a new row, 36 below ibToolSpray at 132.
    if (v < 13) {
        layout.Place(ibToolFilledRectangle, 10, 168, igDrawing);
        layout.Place(ibToolFilledEllipse, 58, 168, igDrawing);
    }
    if (v < 14)
        layout.Place(ibToolScalpel, 10, 204, igDrawing);
    // Moves ibToolScalpel from the drawing group to a new row under the lowest block button. With
    // the grid above, the rotate buttons stand at 450 by now, so it lands at 486. Its own top is
    // left out, or it would be placed below itself. With no block button placed, the start value
    // 198 gives 234.
    if (v < 15) {
        std::int32_t lowest = 198;
        for (int i = 0; i < IconButtonCount; ++i) {
            const auto id = static_cast<TIconButtonId>(i);
            if (id != ibToolScalpel && layout.Placed(id) && group[IconAt(id)] == igBlock)
                lowest = std::max(lowest, top[IconAt(id)]);
        }
        layout.Place(ibToolScalpel, 10, lowest + 36, igBlock);
    }
    // Takes 10, 204, the spot the scalpel has just left when it came from the step for version 14.
    if (v < 16)
        layout.Place(ibToolText, 10, 204, igDrawing);
    if (v <= 16) {
        layout.PlaceInTopBar(ibTileGrid, 424);
        layout.PlaceInTopBar(ibCanvasGuides, 468);
    }
    RepairLayout(layout, v);
    if (v < 6)
        ApplyVersion5Layout(layout);
}

// Gives only the pictures; positions and groups go into local maps and are dropped.
void ReadIconPictures(const std::filesystem::path& file, TIconIndexMap& index)
{
    // The defaults are set before the attempt because LoadIconLayout touches index only after it
    // has read the file, so a failed read would otherwise leave the caller's old numbers.
    for (int i = 0; i < IconButtonCount; ++i) {
        const auto id = static_cast<TIconButtonId>(i);
        index[IconAt(id)] = DefaultIconIndex(id);
    }
    TIconCustomPositionMap hasPos{};
    TIconPositionMap left{}, top{};
    TIconGroupMap group{};
    try {
        LoadIconLayout(file, index, hasPos, left, top, group);
    } catch (const std::exception&) {
        // The buttons keep their default pictures.
    }
}

// Goes through the INI lines to set a single key, so the caller needs no positions or groups at
// hand, unlike with SaveIconLayout. The key is the bare button name, the same one LoadIconLayout
// reads the picture from.
void WriteIconPicture(const std::filesystem::path& file, TIconButtonId id, std::int32_t index)
{
    TIniLines ini = TIniLines::LoadFromFile(file);
    ini.SetSectionValues("Icons", {{IconButtonKey(id), std::to_string(index)}});
    ini.SaveToFile(file);
}

void LoadIconLayout(const std::filesystem::path& file, TIconIndexMap& index, TIconCustomPositionMap& hasPos,
                    TIconPositionMap& left, TIconPositionMap& top, TIconGroupMap& group)
{
    // Read first: a file that cannot be read leaves the layout as it was.
    std::vector<std::string> lines;
    // A missing file is replaced by the built-in layout, which then goes through the same parsing
    // and migration as a file does.
    ReadKeyValueLines(file, {}, true, lines);
    // Wipes whatever the maps held, so a button the file does not mention gets its default picture
    // and group and counts as unplaced.
    for (int i = 0; i < IconButtonCount; ++i) {
        const auto id = static_cast<TIconButtonId>(i);
        index[IconAt(id)] = DefaultIconIndex(id);
        hasPos[IconAt(id)] = false;
        left[IconAt(id)] = 0;
        top[IconAt(id)] = 0;
        group[IconAt(id)] = DefaultIconGroup(id);
    }
    // Stays 0 when the file has no readable layout_version, which sends the layout through every
    // migration step.
    int version = 0;
    bool groupsRead = false;
    // The lines may come in any order, since the version is used only after the loop. Of two lines
    // with the same key the later one wins, provided its value can be read.
    for (const std::string& line : lines) {
        const std::optional<TIniKeyValue> pair = IniKeyValue(line);
        if (!pair)
            continue;
        const std::string_view key = TrimBlanks(pair->Key);
        const std::string_view value = TrimBlanks(pair->Value);
        if (SameText(key, "layout_version")) {
            if (const auto number = ParseInteger(value))
                version = *number;
            continue;
        }
        // A key that is a button name by itself holds the picture. A number that cannot be read
        // leaves the default picture.
        if (const auto id = IconButtonByKey(key)) {
            if (const auto number = ParseInteger(value))
                index[IconAt(*id)] = *number;
            continue;
        }
        // "undo.left" splits at its last dot into the button "undo" and the field "left". Unknown
        // buttons and unknown fields are passed over without an error.
        const std::size_t dot = key.rfind('.');
        if (dot == std::string_view::npos)
            continue;
        const auto id = IconButtonByKey(key.substr(0, dot));
        if (!id)
            continue;
        const std::string_view field = key.substr(dot + 1);
        // The two coordinates are read independently: a lone "undo.left=58" places the button at
        // 58, 0.
        if (SameText(field, "left") || SameText(field, "top")) {
            // A position line marks the button as placed even when its number is unusable.
            if (std::int32_t number = 0; TryStrToPlacement(value, number))
                (SameText(field, "left") ? left : top)[IconAt(*id)] = number;
            hasPos[IconAt(*id)] = true;
        } else if (SameText(field, "group")) {
            TIconGroup parsed{};
            if (ParseIconGroup(value, parsed)) {
                group[IconAt(*id)] = parsed;
                // Set only for a group name that was understood, so a file with nothing but
                // unreadable groups is treated as having none.
                groupsRead = true;
            }
        }
    }
    // Must follow the loop, because the steps need the version, all the positions and the
    // knowledge whether there were groups.
    MigrateIconLayout(hasPos, left, top, groupsRead, version, group);
}

// Writes left and top for every button, as the maps do not tell here which ones were placed. Once
// read back, each button therefore counts as placed, at 0, 0 if it had no position. The version
// line tells MigrateIconLayout which steps the positions have behind them, so a new step there
// also needs a higher IconLayoutVersion.
std::string IconLayoutText(const TIconIndexMap& index, const TIconPositionMap& left, const TIconPositionMap& top,
                           const TIconGroupMap& group)
{
    std::string text = "[Icons]\nlayout_version=" + std::to_string(IconLayoutVersion) + "\n";
    for (int i = 0; i < IconButtonCount; ++i) {
        const auto id = static_cast<TIconButtonId>(i);
        const std::string key = IconButtonKey(id);
        text += key + "=" + std::to_string(index[IconAt(id)]) + "\n";
        text += key + ".left=" + std::to_string(left[IconAt(id)]) + "\n";
        text += key + ".top=" + std::to_string(top[IconAt(id)]) + "\n";
        if (IsGroupableIcon(id))
            text += key + ".group=" + IconGroupName(group[IconAt(id)]) + "\n";
    }
    return text;
}

void SaveIconLayout(const std::filesystem::path& file, const TIconIndexMap& index, const TIconPositionMap& left,
                    const TIconPositionMap& top, const TIconGroupMap& group)
{
    // The first save may be into a folder that does not exist yet.
    CreateFolderOfFile(file);
    WriteTextFile(file, IconLayoutText(index, left, top, group), false);
}

// Keeps one number per button, so a second change before TakeIconChanges replaces the first. An id
// beyond the table is ignored.
void NoteIconChange(TIconButtonId id, std::int32_t index)
{
    if (!ValidId(id))
        return;
    PendingIconChanges().Index[IconAt(id)] = index;
    PendingIconChanges().Changed[IconAt(id)] = true;
}

// Overwrites only the entries with a noted change and leaves the rest of index alone. Without
// clear the changes stay noted, so several readers can each pick them up; with it the next call
// finds none of them.
void TakeIconChanges(TIconIndexMap& index, bool clear)
{
    TPendingIconChanges& pending = PendingIconChanges();
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (!pending.Changed[i])
            continue;
        index[i] = pending.Index[i];
        if (clear)
            pending.Changed[i] = false;
    }
}

// Swapping takes two calls, and selected carries the first button from one to the next. The caller
// keeps that pointer and must reset it if the button is destroyed in between. Every second call
// ends with selected empty, whether it swapped, was cancelled by the same button, or met a button
// with another parent.
TIconReorderResult SwapIconButtons(IIconLayoutButton* button, IIconLayoutButton*& selected,
                                   TIconCustomPositionMap& hasPos, TIconPositionMap& left, TIconPositionMap& top)
{
    if (button == nullptr)
        return TIconReorderResult::irrNone;
    if (selected == nullptr) {
        selected = button;
        return TIconReorderResult::irrSourceSelected;
    }
    if (selected == button) {
        selected = nullptr;
        return TIconReorderResult::irrCancelled;
    }
    // Positions are relative to the parent, so an exchange between two parents would put both
    // buttons in unrelated places.
    if (selected->ParentControl() != button->ParentControl()) {
        selected = nullptr;
        return TIconReorderResult::irrDifferentParent;
    }
    // The first position has to be saved, because the next SetPosition overwrites it before the
    // second button can take it.
    const std::int32_t firstLeft = selected->Left();
    const std::int32_t firstTop = selected->Top();
    selected->SetPosition(button->Left(), button->Top());
    button->SetPosition(firstLeft, firstTop);
    for (IIconLayoutButton* moved : {selected, button}) {
        // The low byte of the Tag is the button id. A button whose id is beyond the table still
        // changes place on screen, but nothing is recorded for it.
        const auto id = static_cast<std::size_t>(moved->Tag() & 0xFF);
        if (id >= static_cast<std::size_t>(IconButtonCount))
            continue;
        // Read back from the button after the move, so the maps hold the position it reports.
        left[id] = moved->Left();
        top[id] = moved->Top();
        hasPos[id] = true;
    }
    selected = nullptr;
    return TIconReorderResult::irrSwapped;
}

} // namespace orvik

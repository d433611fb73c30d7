/*
 * Checks how toolbar icon layouts are read, migrated, repaired, written back and edited, and pins
 * the built-in table of buttons that all of this rests on. Most tests build a text, usually the
 * embedded default with a few lines changed, write it to a temporary folder, load it into a
 * TLayout and compare single buttons with fixed numbers. A path with no file behind it is the way
 * to get the embedded default itself. Expected places are literal pixels, so a change to the
 * default layout or to a migration step shows up here. Pending icon changes live outside any
 * layout object, so the test for them drains that state first.
 */
#include "shell/IconLayout.h"

#include "platform/Errors.h"
#include "platform/TextFiles.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace orvik {
namespace {

using enum TIconButtonId;
using enum TIconGroup;

// Holds the five parallel maps of one layout, each indexed by the numeric value of a button id.
// All start zeroed, so after a load a button that no line or step has placed still reads (0, 0)
// with HasPos false.
struct TLayout {
    TIconIndexMap Index{};
    TIconCustomPositionMap HasPos{};
    TIconPositionMap Left{};
    TIconPositionMap Top{};
    TIconGroupMap Group{};

    void Load(const std::filesystem::path& file) { LoadIconLayout(file, Index, HasPos, Left, Top, Group); }
    // Ignores HasPos, so a result of (0, 0) can mean either a button placed there or one without a
    // place. Tests that care about the difference check HasPos as well.
    std::pair<int, int> Place(TIconButtonId id) const
    {
        return {Left[static_cast<std::size_t>(id)], Top[static_cast<std::size_t>(id)]};
    }
    TIconGroup GroupOf(TIconButtonId id) const { return Group[static_cast<std::size_t>(id)]; }
    // HasPos is not handed over, so the text is built from the coordinates alone and cannot tell
    // an unplaced button from one at (0, 0).
    std::string Text() const { return IconLayoutText(Index, Left, Top, Group); }
};

// The embedded default with some lines replaced or removed (an empty value removes the line).
std::string EditedDefault(const std::vector<std::pair<std::string, std::string>>& edits)
{
    std::string result;
    for (const std::string& line : SplitLines(DefaultIconLayoutText())) {
        // A line without '=' makes find return npos, and substr then yields the whole line. The
        // "[Icons]" header is thus its own key and passes through unless an edit names it.
        const std::string key = line.substr(0, line.find('='));
        // Keys are compared exactly, including case, and the first matching edit wins. An edit
        // whose key is not in the default text has no effect, so this helper can change or drop
        // lines but not add them; tests append extra lines themselves.
        const auto edit = std::ranges::find_if(edits, [&](const auto& e) { return e.first == key; });
        // With the edit {"new", "7"} the line "new=52" becomes "new=7"; with {"new", ""} neither
        // branch appends anything and the line is gone.
        if (edit == edits.end())
            result += line + "\n";
        else if (!edit->second.empty())
            result += key + "=" + edit->second + "\n";
    }
    return result;
}

// Lookups must give neutral answers for an id outside the table instead of indexing past it, and
// group words must match whole but in any case.
TEST(IconButtons, OutOfRangeIdsAndGroupWords)
{
    // Ids run from 0 to IconButtonCount - 1, so the count itself is the first value out of range.
    const auto outside = static_cast<TIconButtonId>(IconButtonCount);
    EXPECT_EQ(IconButtonKey(outside), "unknown");
    EXPECT_EQ(DefaultIconIndex(outside), 0);
    EXPECT_FALSE(IsGroupableIcon(outside));

    TIconGroup group = igNone;
    EXPECT_TRUE(ParseIconGroup("BLOCK", group));
    EXPECT_EQ(group, igBlock);
    // The variable holds igBlock from the parse before, so igNone afterwards shows that "none" is
    // a recognised word that is written to the output, not a value left over from the start.
    EXPECT_TRUE(ParseIconGroup("none", group));
    EXPECT_EQ(group, igNone);
    // A word that merely begins with a group name is refused.
    EXPECT_FALSE(ParseIconGroup("blocks", group));
    EXPECT_EQ(IconGroupName(igSpecial), "special");
}

// Every identifier in order: key, default group, options marker, fallback icon, and its place in the
// embedded default layout (sheet index, left, top).
TEST(IconButtons, EveryIdentifierWithItsDefaultsAndEmbeddedPlace)
{
    // Fallback and LayoutIndex are two different defaults: the first comes from DefaultIconIndex,
    // the second from the embedded layout text. For ibNew they are 39 and 52. Group serves for
    // both sources, since the embedded layout has to agree with DefaultIconGroup.
    struct TRow {
        TIconButtonId Id;
        const char* Key;
        TIconGroup Group;
        bool Options;
        int Fallback;
        int LayoutIndex;
        int Left;
        int Top;
    };
    // Rows stand in the numeric order of the ids, so a new id needs its row at the matching
    // position. Places need not be unique: ibResizeCanvas and ibImport2bpp both sit at (144, 8),
    // and many buttons have (0, 0).
    const TRow rows[] = {
        {ibNew, "new", igNone, false, 39, 52, 12, 8},
        {ibOpen, "open", igNone, false, 32, 48, 48, 8},
        {ibSave, "save", igNone, true, 42, 49, 88, 8},
        {ibResizeCanvas, "resize_canvas", igNone, false, 53, 95, 144, 8},
        {ibImport2bpp, "import_2bpp", igNone, false, 26, 15, 144, 8},
        {ibExport2bpp, "export_2bpp", igNone, false, 27, 15, 188, 8},
        {ibExportPng, "export_png", igNone, false, 43, 15, 232, 8},
        {ibImportMask, "import_mask", igNone, false, 30, 15, 276, 8},
        {ibExportMask, "export_mask", igNone, false, 29, 15, 320, 8},
        {ibClearMask, "clear_mask", igSpecial, true, 47, 88, 8, 244},
        {ibAutoMask, "auto_mask", igSpecial, true, 48, 167, 8, 284},
        {ibClearSelection, "clear_selection", igNone, false, 47, 64, 56, 570},
        {ibUndo, "undo", igBlock, true, 22, 43, 16, 272},
        {ibCopy, "copy", igBlock, false, 28, 38, 44, 360},
        {ibCut, "cut", igBlock, false, 38, 40, 8, 360},
        {ibPaste, "paste", igBlock, false, 31, 39, 76, 360},
        {ibMirrorH, "mirror_h", igBlock, false, 45, 30, 4, 456},
        {ibMirrorV, "mirror_v", igBlock, false, 46, 31, 76, 456},
        {ibRollLeft, "roll_left", igBlock, true, 24, 127, 4, 492},
        {ibRollRight, "roll_right", igBlock, true, 25, 126, 76, 492},
        {ibRollUp, "roll_up", igBlock, true, 6, 124, 40, 456},
        {ibRollDown, "roll_down", igBlock, true, 52, 125, 40, 528},
        {ibRotateLeft, "rotate_left", igBlock, false, 24, 83, 4, 528},
        {ibRotateRight, "rotate_right", igBlock, false, 25, 84, 76, 528},
        {ibInvertMask, "invert_mask", igSpecial, false, 55, 87, 8, 208},
        {ibCharacterAttribute, "character_attribute", igSpecial, true, 54, 152, 8, 324},
        {ibRemapColors, "remap_colors", igSpecial, false, 34, 69, 8, 364},
        {ibGtiaRegisters, "gtia_registers", igSpecial, false, 54, 121, 8, 428},
        {ibDliColors, "dli_colors", igSpecial, true, 54, 120, 8, 500},
        {ibLoadPalette, "load_palette", igNone, false, 37, 23, 520, 8},
        {ibZoom, "zoom", igNone, true, 53, 60, 232, 8},
        {ibGraphicsMode, "graphics_mode", igNone, true, 54, 149, 180, 8},
        {ibOverscan, "overscan", igNone, true, 53, 118, 412, 8},
        {ibCharacterPreview, "character_preview", igSpecial, true, 65, 162, 8, 464},
        {ibThumbnail, "thumbnail", igNone, true, 65, 51, 272, 8},
        {ibTileGrid, "tile_grid", igNone, true, 67, 164, 372, 8},
        {ibEditMode, "edit_mode", igNone, false, 44, 121, 528, 8},
        {ibViewMode, "view_mode", igNone, true, 65, 149, 568, 8},
        {ibMaskOverlay, "mask_overlay", igNone, true, 49, 158, 608, 8},
        {ibFullScreen, "full_screen", igNone, false, 53, 54, 672, 8},
        {ibSettings, "settings", igNone, false, 66, 25, 800, 8},
        {ibHelp, "help", igNone, false, 41, 42, 724, 8},
        {ibAbout, "about", igNone, false, 41, 144, 764, 8},
        {ibPixelGrid, "pixel_grid", igNone, false, 67, 123, 332, 8},
        {ibToolSelect, "tool_select", igBlock, false, 16, 21, 16, 316},
        {ibToolMove, "tool_move", igBlock, false, 30, 46, 40, 492},
        {ibToolPoint, "tool_point", igDrawing, false, 0, 0, 20, 24},
        {ibToolLine, "tool_line", igDrawing, false, 18, 17, 20, 60},
        {ibToolRectangle, "tool_rectangle", igDrawing, false, 12, 96, 20, 96},
        {ibToolEllipse, "tool_circle", igDrawing, false, 14, 98, 60, 96},
        {ibToolFill, "tool_fill", igDrawing, false, 3, 5, 60, 60},
        {ibToolBrush, "tool_brush", igDrawing, true, 2, 2, 60, 24},
        {ibToolSpray, "tool_spray", igDrawing, true, 10, 6, 20, 168},
        {ibToolCharacterCell, "tool_character_cell", igDrawing, true, 65, 15, 60, 168},
        {ibEditPixelsIcon, "edit_pixels_icon", igNone, false, 0, 122, 0, 0},
        {ibEditMaskIcon, "edit_mask_icon", igNone, false, 29, 122, 0, 0},
        {ibViewImageIcon, "view_image_icon", igNone, false, 65, 139, 0, 0},
        {ibViewImageMaskIcon, "view_image_mask_icon", igNone, false, 49, 103, 0, 0},
        {ibViewMaskOnlyIcon, "view_mask_only_icon", igNone, false, 29, 139, 0, 0},
        {ibViewCutoutIcon, "view_cutout_icon", igNone, false, 16, 139, 0, 0},
        {ibPmgSettings, "pmg_settings", igSpecial, false, 54, 119, 8, 536},
        {ibCharacterPreviewOptions, "character_preview_options", igNone, false, 66, 102, 8, 4},
        {ibTileEditor, "tile_editor", igSpecial, true, 67, 105, 8, 120},
        {ibScreenList, "screen_list", igNone, true, 65, 104, 8, 0},
        {ibScreenGraphicsView, "screen_graphics_view", igNone, false, 0, 107, 8, 40},
        {ibScreenLayoutView, "screen_layout_view", igNone, false, 67, 106, 8, 80},
        {ibMapEditor, "map_editor", igSpecial, true, 68, 134, 8, 160},
        {ibRedo, "redo", igBlock, true, 29, 108, 64, 272},
        {ibCharacterCenter, "character_center", igNone, false, 30, 109, 0, 0},
        {ibCharacterTrim, "character_trim", igNone, false, 53, 110, 0, 0},
        {ibCharacterOutline, "character_outline", igNone, false, 48, 78, 0, 0},
        {ibCharacterShadow, "character_shadow", igNone, true, 10, 79, 0, 0},
        {ibCharacterCanvas, "character_canvas", igNone, true, 53, 165, 0, 0},
        {ibCharacterVariants, "character_variants", igNone, true, 68, 169, 0, 0},
        {ibCharacterExchange, "character_exchange", igNone, true, 26, 48, 0, 0},
        {ibTilePreviewAdd, "tile_preview_add", igNone, false, 39, 160, 0, 0},
        {ibTilePreviewFromSelection, "tile_preview_from_selection", igNone, false, 16, 140, 0, 0},
        {ibTilePreviewDuplicate, "tile_preview_duplicate", igNone, false, 28, 89, 0, 0},
        {ibTilePreviewRename, "tile_preview_rename", igNone, false, 44, 141, 0, 0},
        {ibTilePreviewResize, "tile_preview_resize", igNone, false, 53, 165, 0, 0},
        {ibTilePreviewDelete, "tile_preview_delete", igNone, false, 47, 161, 0, 0},
        {ibToolFilledRectangle, "tool_filled_rectangle", igDrawing, false, 112, 112, 20, 132},
        {ibToolFilledEllipse, "tool_filled_circle", igDrawing, false, 114, 114, 60, 132},
        {ibToolScalpel, "tool_scalpel", igBlock, true, 38, 22, 64, 316},
        {ibToolText, "tool_text", igDrawing, false, 17, 20, 20, 204},
        {ibTextApply, "text_apply", igNone, false, 32, 32, 0, 0},
        {ibTextCancel, "text_cancel", igNone, false, 33, 33, 0, 0},
        {ibTextClear, "text_clear", igNone, false, 57, 57, 0, 0},
        {ibTextBold, "text_bold", igNone, false, 20, 176, 0, 0},
        {ibTextItalic, "text_italic", igNone, false, 17, 177, 0, 0},
        {ibTextUnderline, "text_underline", igNone, false, 75, 178, 0, 0},
        {ibTextStrikeOut, "text_strikeout", igNone, false, 85, 179, 0, 0},
        {ibTextAlignLeft, "text_align_left", igNone, false, 76, 180, 0, 0},
        {ibTextAlignCenter, "text_align_center", igNone, false, 75, 181, 0, 0},
        {ibTextAlignRight, "text_align_right", igNone, false, 163, 182, 0, 0},
        {ibTextDirectionLeftToRight, "text_direction_left_to_right", igNone, false, 25, 126, 0, 0},
        {ibTextDirectionRightToLeft, "text_direction_right_to_left", igNone, false, 24, 127, 0, 0},
        {ibTextDirectionTopToBottom, "text_direction_top_to_bottom", igNone, false, 52, 125, 0, 0},
        {ibTextDirectionBottomToTop, "text_direction_bottom_to_top", igNone, false, 6, 124, 0, 0},
        {ibTextPathNone, "text_path_none", igNone, false, 47, 16, 0, 0},
        {ibTextPathLine, "text_path_line", igNone, false, 18, 17, 0, 0},
        {ibTextPathEllipse, "text_path_ellipse", igNone, false, 14, 19, 0, 0},
        {ibTextPathPolyline, "text_path_polyline", igNone, false, 38, 18, 0, 0},
        {ibTextPathReverse, "text_path_reverse", igNone, false, 44, 41, 0, 0},
        {ibTextLayerUp, "text_layer_up", igNone, false, 6, 142, 0, 0},
        {ibTextLayerDown, "text_layer_down", igNone, false, 52, 143, 0, 0},
        {ibTextLayerAdd, "text_layer_add", igNone, false, 39, 160, 0, 0},
        {ibTextLayerDelete, "text_layer_delete", igNone, false, 47, 161, 0, 0},
        {ibTextProfileNew, "text_profile_new", igNone, false, 39, 160, 0, 0},
        {ibTextProfileUpdate, "text_profile_update", igNone, false, 42, 175, 0, 0},
        {ibTextProfileDelete, "text_profile_delete", igNone, false, 47, 161, 0, 0},
        {ibTextProfileLoad, "text_profile_load", igNone, false, 26, 48, 0, 0},
        {ibTextProfileSave, "text_profile_save", igNone, false, 27, 49, 0, 0},
        {ibDliEntryAdd, "dli_entry_add", igNone, false, 39, 160, 0, 0},
        {ibDliEntryCopy, "dli_entry_copy", igNone, false, 28, 89, 0, 0},
        {ibDliEntryDelete, "dli_entry_delete", igNone, false, 47, 161, 0, 0},
        {ibDliEntryClear, "dli_entry_clear", igNone, false, 57, 64, 0, 0},
        {ibDliAutomationDuplicate, "dli_automation_duplicate", igNone, false, 28, 89, 0, 0},
        {ibDliAutomationRename, "dli_automation_rename", igNone, false, 44, 141, 0, 0},
        {ibDliAutomationCopyToScreen, "dli_automation_copy_to_screen", igNone, false, 31, 188, 0, 0},
        {ibDliAutomationPresets, "dli_automation_presets", igNone, false, 66, 169, 0, 0},
        {ibDliAutomationIntegrate, "dli_automation_integrate", igNone, false, 42, 189, 0, 0},
        {ibDliAutomationAdd, "dli_automation_add", igNone, false, 39, 160, 0, 0},
        {ibDliAutomationDelete, "dli_automation_delete", igNone, false, 47, 161, 0, 0},
        {ibCanvasGuides, "canvas_guides", igNone, true, 67, 117, 452, 8},
        {ibCanvasGuideAddHorizontal, "canvas_guide_add_horizontal", igNone, false, 18, 183, 0, 0},
        {ibCanvasGuideAddVertical, "canvas_guide_add_vertical", igNone, false, 6, 184, 0, 0},
        {ibCanvasGuideDelete, "canvas_guide_delete", igNone, false, 47, 161, 0, 0},
        {ibCanvasGuideClear, "canvas_guide_clear", igNone, false, 57, 64, 0, 0},
        {ibFileDialogBack, "file_dialog_back", igNone, false, 24, 127, 0, 0},
        {ibFileDialogForward, "file_dialog_forward", igNone, false, 25, 126, 0, 0},
        {ibFileDialogUp, "file_dialog_up", igNone, false, 6, 65, 0, 0},
        {ibFileDialogRefresh, "file_dialog_refresh", igNone, false, 44, 41, 0, 0},
        {ibFileDialogNewFolder, "file_dialog_new_folder", igNone, false, 39, 80, 0, 0},
        {ibFileDialogView, "file_dialog_view", igNone, true, 65, 149, 0, 0},
        {ibFileDialogPreviewPrevious, "file_dialog_preview_previous", igNone, false, 24, 127, 0, 0},
        {ibFileDialogPreviewNext, "file_dialog_preview_next", igNone, false, 25, 126, 0, 0},
    };
    // Stops the test on a mismatch, because the loop below indexes rows up to IconButtonCount and
    // would read past a shorter table.
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(IconButtonCount));
    test::TTestFolder folder;
    TLayout embedded;
    // Nothing creates this file, so the load falls back to the embedded default.
    embedded.Load(folder.Path() / "missing.ini");
    for (int i = 0; i < IconButtonCount; ++i) {
        const TRow& row = rows[i];
        SCOPED_TRACE(row.Key);
        // Fatal on purpose: one missing or swapped row shifts the rows after it, and the checks
        // would then compare the wrong buttons. It also justifies using i as the map index below.
        ASSERT_EQ(static_cast<int>(row.Id), i);
        EXPECT_EQ(IconButtonKey(row.Id), row.Key);
        EXPECT_EQ(DefaultIconGroup(row.Id), row.Group);
        // Groupable means exactly that the default group is not igNone, so ibUndo in igBlock is
        // groupable and ibZoom is not.
        EXPECT_EQ(IsGroupableIcon(row.Id), row.Group != igNone);
        EXPECT_EQ(IconButtonHasOptions(row.Id), row.Options);
        EXPECT_EQ(DefaultIconIndex(row.Id), row.Fallback);
        EXPECT_EQ(embedded.Index[static_cast<std::size_t>(i)], row.LayoutIndex);
        EXPECT_EQ(embedded.Place(row.Id), std::make_pair(row.Left, row.Top));
        EXPECT_EQ(embedded.GroupOf(row.Id), row.Group);
    }
}

// Loading the current version must leave the default untouched. If a migration step or repair
// moved even one default button, the text comparison below would fail.
TEST(IconLayout, EmbeddedDefaultLoadsUnchangedAndWritesBackByteForByte)
{
    test::TTestFolder folder;
    TLayout layout;
    layout.Load(folder.Path() / "missing.ini");
    // Buttons at (0, 0), such as ibEditPixelsIcon, count as placed too, because the default text
    // has position lines for them. Placement is told by HasPos, not by nonzero coordinates.
    EXPECT_TRUE(std::ranges::all_of(layout.HasPos, [](bool placed) { return placed; }));
    EXPECT_EQ(layout.Index[static_cast<std::size_t>(ibNew)], 52);
    EXPECT_EQ(layout.Place(ibNew), std::make_pair(12, 8));
    EXPECT_EQ(layout.Place(ibToolScalpel), std::make_pair(64, 316));
    EXPECT_EQ(layout.Place(ibCanvasGuides), std::make_pair(452, 8));
    EXPECT_EQ(layout.Index[static_cast<std::size_t>(ibFileDialogPreviewNext)], 126);
    for (int i = 0; i < IconButtonCount; ++i)
        EXPECT_EQ(layout.Group[static_cast<std::size_t>(i)], DefaultIconGroup(static_cast<TIconButtonId>(i)));
    // Compares the whole text, so the order of keys, the version line and the line ends are pinned
    // along with the values.
    EXPECT_EQ(layout.Text(), DefaultIconLayoutText());

    const std::string text(DefaultIconLayoutText());
    // The three opening lines take 8, 18 and 7 characters, which makes 33. A new version number or
    // a new icon for the first button changes this expectation.
    EXPECT_EQ(text.substr(0, 33), "[Icons]\nlayout_version=17\nnew=52\n");
    // A button's lines come in the order picture, left, top, group. The leading line break ties
    // the match to the start of a line, so a longer key ending in "undo" cannot satisfy it.
    EXPECT_NE(text.find("\nundo=43\nundo.left=16\nundo.top=272\nundo.group=block\n"), std::string::npos);
    // A button that cannot be grouped gets no group line: the next button's key follows straight
    // after ".top".
    EXPECT_NE(text.find("\nedit_pixels_icon=122\nedit_pixels_icon.left=0\nedit_pixels_icon.top=0\nedit_mask_icon="),
              std::string::npos);
}

// Each odd line covers one reading rule. The appended lines follow the complete default, so they
// also show that a later line overrides an earlier one for the same key.
TEST(IconLayout, LineReadingRules)
{
    test::TTestFolder folder;
    // The empty key and the unknown_icon lines belong to no button. They must be passed over
    // without ending the read, since lines after them are still checked below.
    const auto file = folder.Write("layout.ini", EditedDefault({
                                                     {"new", "7"},
                                                     {"open", "x"},
                                                     {"save.left", "oops"},
                                                     {"tool_fill.group", "nonsense"},
                                                 }) +
                                                     "  new.LEFT = 40 \r\n"
                                                     "NEW=9\n"
                                                     "=3\n"
                                                     "unknown_icon=5\n"
                                                     "unknown_icon.left=5\n"
                                                     "  Tool_Line.Group = BLOCK\n"
                                                     "export_png=$10\n"
                                                     "export_png.top=+12\n");
    TLayout layout;
    layout.Load(file);
    // The edited default says 7 and the later "NEW=9" replaces it, which shows both that the last
    // line wins and that keys ignore case.
    EXPECT_EQ(layout.Index[static_cast<std::size_t>(ibNew)], 9);
    // Blanks around the key and the value and the carriage return are stripped from "  new.LEFT =
    // 40 \r". The top stays 8 from the default line, as left and top are read independently.
    EXPECT_EQ(layout.Place(ibNew), std::make_pair(40, 8));
    // A picture that is not a number falls back to DefaultIconIndex, 32 for this button, and not
    // to the 48 of the embedded layout.
    EXPECT_EQ(layout.Index[static_cast<std::size_t>(ibOpen)], DefaultIconIndex(ibOpen));
    // An unreadable coordinate becomes 0 rather than the default 88, and the valid top beside it
    // is kept.
    EXPECT_EQ(layout.Place(ibSave), std::make_pair(0, 8));
    // An unknown group word leaves the button in its default group.
    EXPECT_EQ(layout.GroupOf(ibToolFill), igDrawing);
    EXPECT_EQ(layout.GroupOf(ibToolLine), igBlock);
    // A '$' marks a hexadecimal number, so "$10" is 16; the check after it shows that a leading
    // plus sign is accepted as well.
    EXPECT_EQ(layout.Index[static_cast<std::size_t>(ibExportPng)], 16);
    EXPECT_EQ(layout.Place(ibExportPng), std::make_pair(232, 12));
}

// Coordinates outside -1000000 to 1000000 are read as 0. Both limits are still valid, and -1000001
// is the first value refused on the negative side.
TEST(IconLayout, PositionsBeyondThePlacementRangeAreUnusable)
{
    struct Case {
        const char* Text;
        int Read;
    };
    // The first two are the ends of the 32-bit signed range, and "$80000000" is one above its
    // upper end, given in hexadecimal.
    const Case cases[] = {
        {"2147483647", 0}, {"-2147483648", 0}, {"$80000000", 0}, {"-1000001", 0}, {"1000000", 1000000}, {"-1000000", -1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        test::TTestFolder folder;
        const auto file = folder.Write("layout.ini", EditedDefault({{"save.left", c.Text}, {"save.top", c.Text}}));
        TLayout layout;
        layout.Load(file);
        EXPECT_EQ(layout.Place(ibSave), std::make_pair(c.Read, c.Read));
        // A refused coordinate still counts as a placement: the button ends up at (0, 0) instead
        // of being treated as one without position lines.
        EXPECT_TRUE(layout.HasPos[static_cast<std::size_t>(ibSave)]);
    }
}

// Each case ages or damages the embedded default by a few lines and checks where one button lands.
// The lines not edited keep their current values, so these are not true old files but the smallest
// input that triggers a given step.
TEST(IconLayout, MigrationOfOlderVersions)
{
    test::TTestFolder folder;
    // A case checks one button only, so a scenario that moves several repeats its edits under a
    // numbered name. Expected is (left, top), and Group is compared too because some steps assign
    // groups.
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Edits;
        TIconButtonId Id;
        std::pair<int, int> Expected;
        TIconGroup Group;
    };
    // Numbers follow from the default places. In "v14 scalpel" the lowest block buttons have top
    // 528, and 528 + 36 gives 564. In "overlap" the thumbnail is put at left 332, where the pixel
    // grid already is, so the whole bar is laid out again and the two end at 380 and 236. In
    // "masks on one place" both masks have (8, 244) and are set side by side at 12 and 56. Paired
    // cases such as "v16 tile grid" and "v17 tile grid" show that a step stops at its version: 500
    // becomes 424 in the first and stays 500 in the second.
    const Case cases[] = {
        // Version 10: the block column moves down by one row to make room for redo.
        {"v10 select", {{"layout_version", "10"}, {"tool_select.left", "58"}, {"tool_select.top", "198"}}, ibToolSelect,
         {10, 234}, igBlock},
        {"v10 redo", {{"layout_version", "10"}, {"tool_select.left", "58"}, {"tool_select.top", "198"}}, ibRedo,
         {58, 198}, igBlock},
        {"v10 moved select", {{"layout_version", "10"}, {"tool_select.left", "58"}, {"tool_select.top", "630"}},
         ibToolSelect, {58, 630}, igBlock},
        // Version 14: the scalpel goes below the lowest block button.
        {"v14 scalpel", {{"layout_version", "14"}}, ibToolScalpel, {10, 564}, igBlock},
        {"v16 tile grid", {{"layout_version", "16"}, {"tile_grid.left", "500"}}, ibTileGrid, {424, 8}, igNone},
        {"v17 tile grid", {{"tile_grid.left", "500"}}, ibTileGrid, {500, 8}, igNone},
        {"remap repair", {{"remap_colors.left", "12"}, {"remap_colors.top", "650"}}, ibRemapColors, {12, 738},
         igSpecial},
        {"rotate repair", {{"rotate_right.left", "56"}, {"rotate_right.top", "526"}}, ibRotateRight, {56, 482},
         igBlock},
        {"unplaced auto mask", {{"auto_mask.left", ""}, {"auto_mask.top", ""}}, ibAutoMask, {12, 570}, igSpecial},
        {"palette repair", {{"load_palette.left", "740"}}, ibLoadPalette, {520, 8}, igNone},
        // A broken top bar is laid out anew; the pixel grid then leaves the tile grid's place.
        {"zoom too far left", {{"zoom.left", "160"}}, ibZoom, {204, 8}, igNone},
        {"zoom too far left 2", {{"zoom.left", "160"}}, ibPixelGrid, {236, 8}, igNone},
        {"overlap", {{"thumbnail.left", "332"}}, ibThumbnail, {380, 8}, igNone},
        {"overlap 2", {{"thumbnail.left", "332"}}, ibPixelGrid, {236, 8}, igNone},
        {"crowded top bar", {{"character_preview.left", "412"}, {"character_preview.top", "8"}}, ibCharacterPreview,
         {336, 8}, igSpecial},
        {"crowded top bar 2", {{"character_preview.left", "412"}, {"character_preview.top", "8"}}, ibPixelGrid,
         {424, 8}, igNone},
        {"lost zoom", {{"zoom.left", ""}, {"zoom.top", ""}}, ibFullScreen, {660, 8}, igNone},
        {"pixel grid outside", {{"pixel_grid.top", "300"}}, ibPixelGrid, {236, 8}, igNone},
        {"swapped masks", {{"invert_mask.left", "56"}, {"invert_mask.top", "526"}, {"clear_mask.left", "12"},
          {"clear_mask.top", "526"}}, ibClearMask, {56, 526}, igSpecial},
        // Without a version every step runs; the last one lays out the special column again.
        {"no version", {{"layout_version", ""}}, ibToolCharacterCell, {8, 360}, igSpecial},
        {"no version 2", {{"layout_version", ""}}, ibToolText, {10, 204}, igDrawing},
        {"no version 3", {{"layout_version", ""}}, ibScreenLayoutView, {8, 536}, igNone},
        // Old files without groups take them from the place of each button.
        {"v11 no groups", {{"layout_version", "11"}, {"tool_fill.group", ""}, {"tool_fill.top", "300"}}, ibToolFill,
         {60, 300}, igBlock},
        {"v11 with groups", {{"layout_version", "11"}, {"tool_fill.top", "300"}}, ibToolFill, {60, 300}, igDrawing},
        {"v11 keeps a read group", {{"layout_version", "11"}, {"tool_fill.group", "special"}}, ibToolFill, {60, 60},
         igSpecial},
        {"v10 restores default groups", {{"layout_version", "10"}, {"tool_fill.group", "special"}}, ibToolFill,
         {60, 60}, igDrawing},
        // Version 1: the first side columns, the block column shifted for redo, the top bar laid out anew
        // (v < 4) and the special column of version 5 once more at the end.
        {"v1 move", {{"layout_version", "1"}}, ibToolMove, {58, 234}, igBlock},
        {"v1 rotate", {{"layout_version", "1"}}, ibRotateRight, {58, 450}, igBlock},
        {"v1 pmg", {{"layout_version", "1"}}, ibPmgSettings, {8, 404}, igSpecial},
        {"v1 character preview", {{"layout_version", "1"}}, ibCharacterPreview, {8, 228}, igSpecial},
        {"v1 thumbnail", {{"layout_version", "1"}}, ibThumbnail, {380, 8}, igNone},
        {"v8 character cell", {{"layout_version", "8"}}, ibToolCharacterCell, {58, 132}, igDrawing},
        {"v8 tile editor", {{"layout_version", "8"}}, ibTileEditor, {8, 404}, igSpecial},
        {"v9 character cell", {{"layout_version", "9"}}, ibToolCharacterCell, {60, 168}, igDrawing},
        {"v9 screen list", {{"layout_version", "9"}}, ibScreenList, {8, 448}, igNone},
        {"v9 map editor", {{"layout_version", "9"}}, ibMapEditor, {8, 580}, igSpecial},
        {"v12 filled rectangle", {{"layout_version", "12"}}, ibToolFilledRectangle, {10, 168}, igDrawing},
        {"v12 filled ellipse", {{"layout_version", "12"}}, ibToolFilledEllipse, {58, 168}, igDrawing},
        {"v12 scalpel", {{"layout_version", "12"}}, ibToolScalpel, {10, 564}, igBlock},
        {"v15 text", {{"layout_version", "15"}}, ibToolText, {10, 204}, igDrawing},
        {"v15 scalpel stays", {{"layout_version", "15"}}, ibToolScalpel, {64, 316}, igBlock},
        {"version not a number", {{"layout_version", "x17"}}, ibToolText, {10, 204}, igDrawing},
        // Repairs that run for every version.
        {"no rotation placed", {{"rotate_left.left", ""}, {"rotate_left.top", ""}, {"rotate_right.left", ""},
          {"rotate_right.top", ""}}, ibRotateLeft, {12, 482}, igBlock},
        {"masks on one place", {{"invert_mask.top", "244"}}, ibInvertMask, {12, 526}, igSpecial},
        {"masks on one place 2", {{"invert_mask.top", "244"}}, ibClearMask, {56, 526}, igSpecial},
        {"clear mask in the top bar", {{"clear_mask.left", "364"}, {"clear_mask.top", "8"}}, ibClearMask, {56, 526},
         igSpecial},
        {"thumbnail far right", {{"thumbnail.left", "796"}}, ibThumbnail, {192, 8}, igNone},
        {"tile grid far right", {{"tile_grid.left", "840"}}, ibTileGrid, {280, 8}, igNone},
        {"settings far right", {{"settings.left", "884"}}, ibSettings, {340, 8}, igNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases are const, so the list is copied before the loop below may extend it.
        auto edits = c.Edits;
        // This case needs a file with no group lines at all, so one removing edit is added per
        // groupable button. The key tool_fill.group is then listed twice, which does no harm
        // because both edits are empty. With its top at 300, the fill tool is then taken for a
        // block button.
        if (std::string(c.Name) == "v11 no groups")
            for (int i = 0; i < IconButtonCount; ++i)
                if (IsGroupableIcon(static_cast<TIconButtonId>(i)))
                    edits.emplace_back(IconButtonKey(static_cast<TIconButtonId>(i)) + ".group", "");
        // A fresh layout for each case keeps maps filled by the previous one from hiding a value
        // that was not set.
        TLayout layout;
        layout.Load(folder.Write("layout.ini", EditedDefault(edits)));
        EXPECT_EQ(layout.Place(c.Id), c.Expected);
        // Also holds where the edits removed the position lines, as in "unplaced auto mask" and
        // "no rotation placed": a repair that places a button has to mark it as placed.
        EXPECT_TRUE(layout.HasPos[static_cast<std::size_t>(c.Id)]);
        EXPECT_EQ(layout.GroupOf(c.Id), c.Group);
    }
}

// The expected top is derived from the buttons in the file and is not a constant: the same step
// that gives 564 on the embedded default gives 486 on this shorter column.
TEST(IconLayout, ScalpelGoesBelowTheBlockColumnOfVersion14)
{
    test::TTestFolder folder;
    // Built from nothing instead of from the default, so the file has no pictures, no groups and
    // no positions except those of the block column.
    std::string text = "[Icons]\nlayout_version=14\n";
    // Rows are 36 pixels apart, from 198 down to 450, with columns at 10 and 58.
    const std::tuple<const char*, int, int> blockColumn[] = {
        {"undo", 10, 198},      {"redo", 58, 198},      {"tool_select", 10, 234}, {"tool_move", 58, 234},
        {"cut", 10, 270},       {"copy", 58, 270},      {"paste", 10, 306},       {"mirror_h", 10, 342},
        {"mirror_v", 58, 342},  {"roll_left", 10, 378}, {"roll_right", 58, 378},  {"roll_up", 10, 414},
        {"roll_down", 58, 414}, {"rotate_left", 10, 450}, {"rotate_right", 58, 450},
    };
    for (const auto& [key, left, top] : blockColumn)
        text += std::string(key) + ".left=" + std::to_string(left) + "\n" + key + ".top=" + std::to_string(top) + "\n";
    TLayout layout;
    layout.Load(folder.Write("layout.ini", text));
    // The lowest row is at 450, and 450 + 36 gives 486, in the left column.
    EXPECT_EQ(layout.Place(ibToolScalpel), std::make_pair(10, 486));
    // No group line exists in this file, so the group has to come from the load itself.
    EXPECT_EQ(layout.GroupOf(ibToolScalpel), igBlock);
    // The last row must stay put: the rotate buttons are subject to a repair of their own, which
    // must not take this arrangement for a broken one.
    EXPECT_EQ(layout.Place(ibRotateRight), std::make_pair(58, 450));
}

// A file that exists but holds only the header is not the same as a missing one. The embedded
// default is not used; instead the layout is treated as having no version and is built up by the
// migration steps.
TEST(IconLayout, AnEmptyFileRunsEveryStep)
{
    test::TTestFolder folder;
    TLayout layout;
    layout.Load(folder.Write("empty.ini", "[Icons]\n"));
    // The expected map is built in place by a lambda that is called at once. It holds the fallback
    // pictures, which differ from the embedded ones for many buttons, so loading the embedded
    // default by mistake would fail here.
    EXPECT_EQ(layout.Index, [] {
        TIconIndexMap fallback{};
        for (int i = 0; i < IconButtonCount; ++i)
            fallback[static_cast<std::size_t>(i)] = DefaultIconIndex(static_cast<TIconButtonId>(i));
        return fallback;
    }());
    // The steps build on each other: the rotate button gets top 450 in the block column, and the
    // scalpel, placed later, goes to 486 below it. The entry for ibNew covers a button that no
    // step places.
    const std::tuple<TIconButtonId, std::pair<int, int>, TIconGroup> expected[] = {
        {ibToolPoint, {10, 24}, igDrawing},   {ibToolSelect, {10, 234}, igBlock}, {ibRedo, {58, 198}, igBlock},
        {ibRotateLeft, {10, 450}, igBlock},   {ibToolScalpel, {10, 486}, igBlock}, {ibInvertMask, {8, 8}, igSpecial},
        {ibMapEditor, {8, 492}, igSpecial},   {ibScreenList, {8, 448}, igNone},    {ibResizeCanvas, {144, 8}, igNone},
        {ibCharacterPreview, {8, 228}, igSpecial}, {ibPixelGrid, {424, 8}, igNone}, {ibFullScreen, {660, 8}, igNone},
        {ibNew, {0, 0}, igNone},
    };
    for (const auto& [id, place, group] : expected) {
        SCOPED_TRACE(IconButtonKey(id));
        EXPECT_EQ(layout.Place(id), place);
        EXPECT_EQ(layout.GroupOf(id), group);
    }
    // The (0, 0) checked above is therefore an unset place, unlike the (0, 0) that position lines
    // give in the embedded default.
    EXPECT_FALSE(layout.HasPos[static_cast<std::size_t>(ibNew)]);
}

// Saving must replace the old content completely, create the folders it needs, and throw when it
// cannot write, without damaging what is in the way.
TEST(IconLayout, SaveReplacesTheFileAndReportsFailures)
{
    test::TTestFolder folder;
    TLayout layout;
    layout.Load(folder.Path() / "missing.ini");
    // One picture, one coordinate and one group differ from the default, so a save that wrote the
    // default text instead of the maps would be noticed.
    layout.Index[static_cast<std::size_t>(ibNew)] = 3;
    layout.Left[static_cast<std::size_t>(ibNew)] = 77;
    layout.Group[static_cast<std::size_t>(ibToolFill)] = igSpecial;
    // The old file carries version 3. If that line survived the save, the next load would run the
    // migration steps over an up-to-date layout.
    const auto file = folder.Write("Orvik.icons.ini", "[Icons]\nlayout_version=3\n");
    SaveIconLayout(file, layout.Index, layout.Left, layout.Top, layout.Group);
    EXPECT_EQ(ReadTextFile(file).Text, layout.Text());

    TLayout reread;
    // Loading the saved file must give back the same maps, which also means that no repair objects
    // to the changed values.
    reread.Load(file);
    EXPECT_EQ(reread.Index, layout.Index);
    EXPECT_EQ(reread.Left, layout.Left);
    EXPECT_EQ(reread.Top, layout.Top);
    EXPECT_EQ(reread.Group, layout.Group);

    // The caller learns of a failed save; an old file in the way stays as it was.
    const auto blocked = folder.Path() / "blocked.ini";
    // A folder that is not empty occupies the target path, so the file cannot take its place.
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_THROW(SaveIconLayout(blocked, layout.Index, layout.Left, layout.Top, layout.Group), Exception);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    // Here an ordinary file stands where a parent folder would be needed, so the folder below it
    // cannot be created. The more specific exception type is part of what callers can rely on.
    const auto plainFile = folder.Write("plain.txt", "not a folder");
    EXPECT_THROW(SaveIconLayout(plainFile / "sub" / "Orvik.icons.ini", layout.Index, layout.Left, layout.Top,
                                layout.Group),
                 EFCreateError);
    EXPECT_EQ(ReadTextFile(plainFile).Text, "not a folder");

    // A missing folder is made: the per-user configuration folder may not exist before the first save.
    const auto fresh = folder.Path() / "config" / "Orvik" / "Orvik.icons.ini";
    // Two folder levels are missing, so creating just the last one would not be enough.
    SaveIconLayout(fresh, layout.Index, layout.Left, layout.Top, layout.Group);
    EXPECT_EQ(ReadTextFile(fresh).Text, layout.Text());
}

// Sources are tried in order: the first file, then the second, and then, only if the flag is true,
// a built-in text. The first one found is used alone; files are not merged.
TEST(IconLayout, ReadKeyValueLinesSources)
{
    test::TTestFolder folder;
    // Mixes a Windows line end with a last line that has no line end at all. Neither may leave a
    // trace in the result or lose a line.
    const auto first = folder.Write("first.ini", "a=1\r\nb=2");
    const auto second = folder.Write("second.ini", "c=3\n");
    const auto missing = folder.Path() / "missing.ini";
    // The old entry must vanish, since the call replaces the list and does not append to it.
    std::vector<std::string> lines{"stale"};
    ReadKeyValueLines(first, second, true, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"a=1", "b=2"}));
    ReadKeyValueLines(missing, second, true, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"c=3"}));
    // An empty path stands for no second file. With the flag set the result then begins with the
    // same header as the embedded default.
    ReadKeyValueLines(missing, {}, true, lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[Icons]");
    // The list still holds the built-in lines from the call before, so an empty result shows that
    // it is cleared even when no source is found.
    ReadKeyValueLines(missing, missing, false, lines);
    EXPECT_TRUE(lines.empty());
}

// Reads pictures alone, without places or groups, from a file that names a single button.
TEST(IconLayout, ReadIconPicturesTakesTheFilesPicturesOverTheDefaults)
{
    test::TTestFolder folder;
    const auto file = folder.Write("pictures.ini", "[Icons]\n" + IconButtonKey(ibUndo) + "=42\n");
    TIconIndexMap index{};
    // Uses a value that appears in neither the file nor the defaults, so an entry the call failed
    // to write would stand out.
    index.fill(999);
    ReadIconPictures(file, index);
    EXPECT_EQ(index[static_cast<std::size_t>(ibUndo)], 42);
    // A button without a line gets the fallback picture, 29 here, and not the 108 of the embedded
    // layout.
    EXPECT_EQ(index[static_cast<std::size_t>(ibRedo)], DefaultIconIndex(ibRedo));
}

// Noted changes collect in state shared by the whole program until a call with true takes them
// out; a call with false applies them and leaves them pending for others.
TEST(IconLayout, PendingIconChanges)
{
    TIconIndexMap index{};
    // Empties whatever was noted before this test, so the result does not depend on the order in
    // which tests run.
    TakeIconChanges(index, true);
    NoteIconChange(ibZoom, 11);
    NoteIconChange(ibSave, 12);
    // A second note for the same button replaces the first, so 13 is applied and 12 is lost.
    NoteIconChange(ibSave, 13);
    TakeIconChanges(index, false);
    EXPECT_EQ(index[static_cast<std::size_t>(ibZoom)], 11);
    EXPECT_EQ(index[static_cast<std::size_t>(ibSave)], 13);
    TIconIndexMap again{};
    // A second, untouched map still receives 13, which proves that the call with false did not
    // consume the changes. This call does.
    TakeIconChanges(again, true);
    EXPECT_EQ(again[static_cast<std::size_t>(ibSave)], 13);
    TIconIndexMap drained{};
    TakeIconChanges(drained, true);
    // With nothing pending any more, the zeroed map comes back zeroed.
    EXPECT_EQ(drained, TIconIndexMap{});
}

// Stands in for a real control by keeping its place in plain fields, so the swap logic runs
// without a window and its effect can be read back through Left and Top.
class FakeButton : public IIconLayoutButton {
public:
    // The parent serves only as an identity. The pointer is neither followed nor owned by this
    // class.
    FakeButton(int tag, const void* parent, int left, int top) : FTag(tag), FParent(parent), FLeft(left), FTop(top) {}
    std::int32_t Tag() const override { return FTag; }
    const void* ParentControl() const override { return FParent; }
    std::int32_t Left() const override { return FLeft; }
    std::int32_t Top() const override { return FTop; }
    void SetPosition(std::int32_t left, std::int32_t top) override
    {
        FLeft = left;
        FTop = top;
    }

private:
    int FTag;
    const void* FParent;
    int FLeft;
    int FTop;
};

// Swapping takes two calls: the first remembers a button in selected, the second swaps with it,
// cancels or refuses. Any of those three outcomes clears selected, so the test has to select again
// before each new attempt.
TEST(IconLayout, SwappingButtonsInDeveloperMode)
{
    // Two separate variables have different addresses, and that is all that is needed to stand for
    // two parents. Their equal values play no part.
    const int topBar = 0;
    const int sideColumn = 0;
    // The tag carries extra bits above the id: ibZoom is 30, or 0x1E, so the tag is 0x121E. The
    // map checks at the end show that those bits are removed before the id is used as an index.
    FakeButton zoom(static_cast<int>(ibZoom) | 0x1200, &topBar, 204, 8);
    FakeButton help(static_cast<int>(ibHelp), &topBar, 724, 8);
    FakeButton undo(static_cast<int>(ibUndo), &sideColumn, 16, 272);
    TIconCustomPositionMap hasPos{};
    TIconPositionMap left{};
    TIconPositionMap top{};
    IIconLayoutButton* selected = nullptr;

    // A call without a button reports irrNone, and the next call still starts a fresh selection.
    EXPECT_EQ(SwapIconButtons(nullptr, selected, hasPos, left, top), TIconReorderResult::irrNone);
    EXPECT_EQ(SwapIconButtons(&zoom, selected, hasPos, left, top), TIconReorderResult::irrSourceSelected);
    // Choosing the selected button a second time cancels the selection instead of swapping the
    // button with itself.
    EXPECT_EQ(SwapIconButtons(&zoom, selected, hasPos, left, top), TIconReorderResult::irrCancelled);
    EXPECT_EQ(selected, nullptr);
    SwapIconButtons(&zoom, selected, hasPos, left, top);
    // Coordinates are relative to the parent, so exchanging them across two parents would make no
    // sense. The attempt is refused and neither button may move.
    EXPECT_EQ(SwapIconButtons(&undo, selected, hasPos, left, top), TIconReorderResult::irrDifferentParent);
    EXPECT_EQ(selected, nullptr);
    EXPECT_EQ(undo.Left(), 16);

    SwapIconButtons(&zoom, selected, hasPos, left, top);
    EXPECT_EQ(SwapIconButtons(&help, selected, hasPos, left, top), TIconReorderResult::irrSwapped);
    EXPECT_EQ(selected, nullptr);
    // The two lefts, 204 and 724, change places in the controls and in the maps alike. The maps
    // began zeroed, so these values can only come from the swap.
    EXPECT_EQ(zoom.Left(), 724);
    EXPECT_EQ(help.Left(), 204);
    EXPECT_EQ(left[static_cast<std::size_t>(ibZoom)], 724);
    EXPECT_EQ(top[static_cast<std::size_t>(ibZoom)], 8);
    EXPECT_EQ(left[static_cast<std::size_t>(ibHelp)], 204);
    EXPECT_TRUE(hasPos[static_cast<std::size_t>(ibZoom)]);
    EXPECT_TRUE(hasPos[static_cast<std::size_t>(ibHelp)]);
    // The refused attempt must not have marked the undo button as placed.
    EXPECT_FALSE(hasPos[static_cast<std::size_t>(ibUndo)]);
}

} // namespace
} // namespace orvik

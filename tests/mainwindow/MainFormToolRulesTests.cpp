/*
 * Checks the rules by which the main form chooses the active tool, view mode, icons, undo text and
 * the parts to refresh after a change. The rules are called with plain values and no form is
 * built, so the tests share no state and can run in any order. Nearly all walk a table of cases:
 * SCOPED_TRACE adds the row, counted from 0, to a failure message, and EXPECT lets the remaining
 * rows run after a failed one.
 */
#include "mainwindow/MainFormToolRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvik::main_form_tool_rules_tests {
namespace {

using enum TDrawTool;
using enum TEditorWorkspaceState;
using enum TMaskViewMode;

// The rules take the index of a combo box, which can also be -1 or past the last tool. The tables
// therefore hold plain numbers, and this turns a tool into one.
int Index(TDrawTool ATool)
{
    return static_cast<int>(ATool);
}

TEST(MainFormToolRules, QueryDrawToolReadsTheComboInItsContext)
{
    struct TCase {
        int ToolIndex;
        TDrawToolContext Context; // workspace, character mode, mask edited, PMG canvas editing
        TDrawTool Expected;
    };
    // An index outside the list, -1 or one past its end, gives dtPoint, as does a tool that its
    // context does not allow. The character cell tool needs character mode. The text tool works in
    // Graphics, but not in character mode while the mask or the PMG canvas is edited; in the
    // screen layout it needs character mode, and the tile, map and world map rows refuse it even
    // then.
    const TCase cases[] = {
        {-1, {ewsGraphics, false, false, false}, dtPoint},
        {DrawToolCount, {ewsGraphics, false, false, false}, dtPoint},
        {Index(dtBrush), {ewsTile, true, true, true}, dtBrush},
        {Index(dtCharacterCell), {ewsGraphics, true, false, false}, dtCharacterCell},
        {Index(dtCharacterCell), {ewsGraphics, false, false, false}, dtPoint},
        {Index(dtText), {ewsGraphics, false, false, false}, dtText},
        {Index(dtText), {ewsGraphics, true, true, false}, dtPoint},
        {Index(dtText), {ewsGraphics, true, false, true}, dtPoint},
        {Index(dtText), {ewsScreenLayout, true, false, false}, dtText},
        {Index(dtText), {ewsScreenLayout, false, false, false}, dtPoint},
        {Index(dtText), {ewsTile, true, false, false}, dtPoint},
        {Index(dtText), {ewsMap, true, false, false}, dtPoint},
        {Index(dtText), {ewsWorldMap, true, false, false}, dtPoint},
    };
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(QueryDrawTool(c.ToolIndex, c.Context), c.Expected);
    }
}

TEST(MainFormToolRules, ViewModeAndItsIcons)
{
    struct TCase {
        bool ImageVisible, MaskVisible;
        int ComboIndex;
        TMaskViewMode Mode;
        TIconButtonId Icon;
    };
    // The combo counts only while both layers are visible. With index 3 and just the mask visible
    // the result is vmMaskOnly, with just the image visible vmImage; both together give
    // vmCutoutPreview. With both layers hidden the mode falls back to vmImage.
    const TCase cases[] = {
        {false, true, 3, vmMaskOnly, TIconButtonId::ibViewMaskOnlyIcon},
        {false, false, 2, vmImage, TIconButtonId::ibViewImageIcon},
        {true, false, 3, vmImage, TIconButtonId::ibViewImageIcon},
        {true, true, 3, vmCutoutPreview, TIconButtonId::ibViewCutoutIcon},
        {true, true, 1, vmImageMask, TIconButtonId::ibViewImageMaskIcon},
        // Without the combo both layers show as image and mask.
        {true, true, -1, vmImageMask, TIconButtonId::ibViewImageMaskIcon},
    };
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        const TMaskViewMode mode = QueryViewMode(c.ImageVisible, c.MaskVisible, c.ComboIndex);
        EXPECT_EQ(mode, c.Mode);
        EXPECT_EQ(QueryDynamicIcon(TIconButtonId::ibViewMode, false, mode), c.Icon);
    }

    // The edit icon follows the flag and not the view mode: vmMaskOnly with false still gives the
    // pixel icon. A button without variants, such as full screen, gets its own id back.
    EXPECT_EQ(QueryDynamicIcon(TIconButtonId::ibEditMode, true, vmImage), TIconButtonId::ibEditMaskIcon);
    EXPECT_EQ(QueryDynamicIcon(TIconButtonId::ibEditMode, false, vmMaskOnly), TIconButtonId::ibEditPixelsIcon);
    EXPECT_EQ(QueryDynamicIcon(TIconButtonId::ibFullScreen, true, vmMaskOnly), TIconButtonId::ibFullScreen);
}

TEST(MainFormToolRules, UndoDescriptionAndPatternTools)
{
    struct TCase {
        TEditorWorkspaceState Workspace;
        std::optional<std::string> ToolText;
        bool MaskEdited;
        std::string Description;
        bool PatternTools;
    };
    // Only Graphics builds the text from the tool and the edited layer, with "Operacja" where no
    // tool text is given. The other workspaces have one fixed text each, shared by screen layout
    // and map, so "Pedzel" with the mask edited still reads "Edycja tile'a" in the tile workspace.
    // Pattern tools need both Graphics and a mask that is not being edited.
    const TCase cases[] = {
        {ewsGraphics, "Pedzel", true, "Pedzel - maska", false},
        {ewsGraphics, "Linia", false, "Linia - piksele", true},
        {ewsGraphics, std::nullopt, false, "Operacja - piksele", true},
        {ewsTile, "Pedzel", true, "Edycja tile'a", false},
        {ewsScreenLayout, "Pedzel", false, "Edycja ekranu/mapy", false},
        {ewsMap, "Pedzel", false, "Edycja ekranu/mapy", false},
        {ewsWorldMap, "Pedzel", false, "Edycja mapy swiata", false},
    };
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(QueryUndoDescription(c.Workspace, c.ToolText, c.MaskEdited), c.Description);
        EXPECT_EQ(QueryPatternToolsAvailable(c.Workspace, c.MaskEdited), c.PatternTools);
    }
}

TEST(MainFormToolRules, ToolComboIsNormalisedPerWorkspace)
{
    struct TCase {
        int ToolIndex;
        bool TileWorkspace, CharacterMode;
        int Expected;
    };
    // In the tile workspace with character mode, the selection and character cell tools stay,
    // while the brush, the text tool and even -1 turn into the character cell tool. QueryDrawTool
    // does not do this: it returns dtBrush there. Outside the tile workspace, the character cell
    // tool without character mode becomes dtPoint, and the text tool is left alone.
    const TCase cases[] = {
        {Index(dtBrush), true, true, Index(dtCharacterCell)},
        {Index(dtText), true, true, Index(dtCharacterCell)},
        {-1, true, true, Index(dtCharacterCell)},
        {Index(dtSelect), true, true, Index(dtSelect)},
        {Index(dtCharacterCell), true, true, Index(dtCharacterCell)},
        {Index(dtBrush), true, false, Index(dtPoint)},
        {Index(dtCharacterCell), false, false, Index(dtPoint)},
        {Index(dtCharacterCell), false, true, Index(dtCharacterCell)},
        {Index(dtText), false, false, Index(dtText)},
    };
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(NormalizeToolIndex(c.ToolIndex, c.TileWorkspace, c.CharacterMode), c.Expected);
    }
}

TEST(MainFormToolRules, MapEditorsAllowTheirOwnTools)
{
    // Runs over all tools, so the enum has to count from 0 without gaps. A newly added tool is
    // expected to be allowed on maps unless it is named in the condition below.
    for (int i = 0; i < DrawToolCount; ++i) {
        const auto tool = static_cast<TDrawTool>(i);
        const bool expected = tool != dtEllipse && tool != dtSpray && tool != dtScalpel && tool != dtText;
        EXPECT_EQ(IsAllowedMapTool(tool), expected) << i;
        EXPECT_EQ(AllowedMapTool(tool, dtCharacterCell), expected ? tool : dtCharacterCell) << i;
    }
}

TEST(MainFormToolRules, SelectAndScalpelKeepTheToolToReturnTo)
{
    struct TCase {
        // The tool now chosen, the one in use before it, and the one remembered so far.
        TDrawTool Tool, LastDrawTool, Previous, Expected;
    };
    // A drawing tool is remembered as itself, whatever came before. Select and scalpel take the
    // tool used before them, and when that is also one of these two, the remembered one stays:
    // from select to scalpel with dtFill remembered, the result is dtFill.
    const TCase cases[] = {
        {dtBrush, dtSelect, dtLine, dtBrush},
        {dtSelect, dtLine, dtPoint, dtLine},
        {dtScalpel, dtFill, dtPoint, dtFill},
        // Select to scalpel and back keeps the drawing tool from before both.
        {dtScalpel, dtSelect, dtFill, dtFill},
        {dtSelect, dtScalpel, dtFill, dtFill},
    };
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(NextPreviousNonSelectionTool(c.Tool, c.LastDrawTool, c.Previous), c.Expected);
    }
}

TEST(MainFormToolRules, ScalpelTogglePlans)
{
    struct TCase {
        bool Graphics, PmgEditing, MaskSelection;
        TDrawTool Tool, Previous;
        TScalpelTogglePlan Plan; // drop, refresh only, select, tool
    };
    // Outside Graphics or during PMG editing the plan is empty, even with a mask selection.
    // Otherwise a selection is dropped first: with the brush active that only needs a refresh,
    // while an active scalpel also goes back to the previous tool. Without a selection the toggle
    // just switches, brush to scalpel or scalpel to the previous tool. Where nothing is selected,
    // the tool in the plan is still compared.
    const TCase cases[] = {
        {false, false, true, dtScalpel, dtBrush, {}},
        {true, true, true, dtScalpel, dtBrush, {}},
        {true, false, true, dtBrush, dtLine, {true, true, false, dtPoint}},
        {true, false, true, dtScalpel, dtBrush, {true, false, true, dtBrush}},
        {true, false, false, dtBrush, dtLine, {false, false, true, dtScalpel}},
        {true, false, false, dtScalpel, dtLine, {false, false, true, dtLine}},
        // These previous tools do not count as a way back.
        {true, false, false, dtScalpel, dtSelect, {false, false, true, dtPoint}},
        {true, false, false, dtScalpel, dtCharacterCell, {false, false, true, dtPoint}},
        {true, false, true, dtScalpel, dtScalpel, {true, false, true, dtPoint}},
    };
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(PlanScalpelToggle(c.Graphics, c.PmgEditing, c.MaskSelection, c.Tool, c.Previous), c.Plan);
    }
}

TEST(MainFormToolRules, SessionChangeRefreshesOnlyWhatChanged)
{
    using enum TEditorSessionChangePart;
    using enum TWorkspacePreviewTarget;
    // Fields: colour registers, geometry, DLI, PMG, preview targets, caption, top buttons, views, status,
    // screen preview, character preview.
    struct TCase {
        // Several parts can change at once; the plan then has to cover all of them.
        TEditorSessionChangeParts Parts;
        TMainSessionChangePlan Plan;
    };
    // Plans are read by position, and fields left out at the end keep their defaults. For
    // escHistory only the ninth field is true, the status; escMetadata adds the sixth, the
    // caption. Only escCharacterData reaches the eleventh, the character preview. Parts that
    // change together combine: escTileData brings the views and two targets, escScreenContext the
    // top buttons, views, status and three targets, and the row with both has all five targets and
    // all three flags.
    const TCase cases[] = {
        {{}, {}},
        {{escHistory}, {false, false, false, false, {}, false, false, false, true}},
        {{escMetadata}, {false, false, false, false, {}, true, false, false, true}},
        {{escImage}, {false, false, false, false, {}, false, false, true, false, true}},
        {{escMask}, {false, false, false, false, {}, false, false, true, false, true}},
        {{escCharacterData}, {false, false, false, false, {}, false, false, true, false, true, true}},
        {{escTileData}, {false, false, false, false, {wptTilePreview, wptMapList}, false, false, true, false}},
        {{escScreenContext},
         {false, false, false, false, {wptScreenList, wptScreenPreview, wptWorldMapList}, false, true, true, true}},
        {{escTileData, escScreenContext},
         {false, false, false, false, {wptScreenList, wptScreenPreview, wptTilePreview, wptMapList, wptWorldMapList},
          false, true, true, true}},
        {{escPalette}, {true, false, false, false, {}, false, false, true, true, true}},
        {{escMode}, {true, false, false, false, {}, false, true, true, true, true}},
        {{escGeometry}, {false, true, false, false, {}, false, false, true, true, true}},
        {{escDli, escPmg}, {false, false, true, true, {}, false, false, true, false, true}},
    };
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        // Compares the whole plan, so a needless refresh fails a row just as a missing one does.
        EXPECT_EQ(PlanApplySessionChange(TEditorSessionChange::Create(c.Parts)), c.Plan);
    }
}

} // namespace
} // namespace orvik::main_form_tool_rules_tests

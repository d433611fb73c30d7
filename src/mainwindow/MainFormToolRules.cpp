/*
 * Turns the window's tool, view and workspace inputs into answers and plans without touching a
 * control or the session. QueryDrawTool checks the combo's index against its context before it
 * counts as a tool, so an unusable choice becomes the point tool instead of an error. The two
 * planning functions start from an empty plan and switch on only what their input calls for.
 * Nothing is kept between calls, so remembered tools come in as arguments and go back as results.
 */
#include "mainwindow/MainFormToolRules.h"

#include "platform/AppText.h"

namespace orvik {

using enum TDrawTool;
using enum TEditorWorkspaceState;

TDrawTool QueryDrawTool(int AToolIndex, const TDrawToolContext& AContext)
{
    // The range is checked before the cast, so an index of -1 or DrawToolCount does not become an
    // enum value that names no tool.
    if (AToolIndex < 0 || AToolIndex >= DrawToolCount) return dtPoint;
    const auto tool = static_cast<TDrawTool>(AToolIndex);
    if (tool == dtCharacterCell && !AContext.CharacterMode) return dtPoint;
    if (tool == dtText) {
        const bool graphics = AContext.Workspace == ewsGraphics;
        const bool layout = AContext.Workspace == ewsScreenLayout;
        // A layout passes only in a character mode, while the graphics view needs none. The tile,
        // map and world map workspaces fail the first test whatever the flags say.
        if ((!graphics && !layout) || AContext.MaskEdited || (layout && !AContext.CharacterMode) ||
            AContext.PmgCanvasEditing)
            return dtPoint;
    }
    return tool;
}

TMaskViewMode QueryViewMode(bool AImageVisible, bool AMaskVisible, int AViewModeIndex)
{
    using enum TMaskViewMode;
    // The combo's index counts only when both layers are visible. With both hidden the result is
    // still vmImage, since some mode has to be returned.
    if (!AImageVisible) return AMaskVisible ? vmMaskOnly : vmImage;
    if (!AMaskVisible) return vmImage;
    return AViewModeIndex == 3 ? vmCutoutPreview : vmImageMask;
}

TIconButtonId QueryDynamicIcon(TIconButtonId AButtonId, bool AMaskEdited, TMaskViewMode AViewMode)
{
    using enum TIconButtonId;
    if (AButtonId == ibEditMode) return AMaskEdited ? ibEditMaskIcon : ibEditPixelsIcon;
    if (AButtonId != ibViewMode) return AButtonId;
    switch (AViewMode) {
    case TMaskViewMode::vmImage: return ibViewImageIcon;
    case TMaskViewMode::vmMaskOnly: return ibViewMaskOnlyIcon;
    case TMaskViewMode::vmCutoutPreview: return ibViewCutoutIcon;
    default: return ibViewImageMaskIcon;
    }
}

bool QueryPatternToolsAvailable(TEditorWorkspaceState AWorkspace, bool AMaskEdited)
{
    return AWorkspace == ewsGraphics && !AMaskEdited;
}

std::string QueryUndoDescription(TEditorWorkspaceState AWorkspace, const std::optional<std::string>& AToolText,
                                 bool AMaskEdited)
{
    if (AWorkspace == ewsTile) return AppMessageText("Edycja tile'a");
    if (AWorkspace == ewsScreenLayout || AWorkspace == ewsMap) return AppMessageText("Edycja ekranu/mapy");
    if (AWorkspace == ewsWorldMap) return AppMessageText("Edycja mapy swiata");
    // The graphics step joins the tool's text, or a general word without one, with the edited
    // layer, which tells mask strokes from pixel strokes of the same tool.
    return (AToolText ? *AToolText : AppMessageText("Operacja")) + " - " +
           (AMaskEdited ? AppMessageText("maska") : AppMessageText("piksele"));
}

bool IsAllowedMapTool(TDrawTool ATool)
{
    switch (ATool) {
    case dtSelect:
    case dtMove:
    case dtPoint:
    case dtLine:
    case dtRectangle:
    case dtFill:
    case dtBrush:
    case dtCharacterCell: return true;
    default: return false;
    }
}

TDrawTool AllowedMapTool(TDrawTool ATool, TDrawTool AReplacement)
{
    return IsAllowedMapTool(ATool) ? ATool : AReplacement;
}

int NormalizeToolIndex(int AToolIndex, bool ATileWorkspace, bool ACharacterMode)
{
    const int select = static_cast<int>(dtSelect);
    const int characterCell = static_cast<int>(dtCharacterCell);
    // This test has to come first, as it can produce the index the next one refuses: the line tool
    // in a tile workspace without a character mode becomes character cell here and point below.
    if (ATileWorkspace && AToolIndex != select && AToolIndex != characterCell) AToolIndex = characterCell;
    if (AToolIndex == characterCell && !ACharacterMode) AToolIndex = static_cast<int>(dtPoint);
    return AToolIndex;
}

TDrawTool NextPreviousNonSelectionTool(TDrawTool ATool, TDrawTool ALastDrawTool, TDrawTool APreviousNonSelectionTool)
{
    auto selecting = [](TDrawTool AValue) { return AValue == dtSelect || AValue == dtScalpel; };
    if (!selecting(ATool)) return ATool;
    // Going from line to select remembers line. Going on from select to scalpel finds a selecting
    // last tool, so the line remembered earlier is kept.
    return selecting(ALastDrawTool) ? APreviousNonSelectionTool : ALastDrawTool;
}

TScalpelTogglePlan PlanScalpelToggle(bool AGraphicsWorkspace, bool APmgCanvasEditing, bool AHasMaskSelection,
                                     TDrawTool ATool, TDrawTool APreviousNonSelectionTool)
{
    TScalpelTogglePlan plan;
    if (!AGraphicsWorkspace || APmgCanvasEditing) return plan;
    // Select, scalpel and character cell are no tools to return to from the scalpel, so point
    // takes their place.
    const TDrawTool previous = APreviousNonSelectionTool == dtSelect || APreviousNonSelectionTool == dtCharacterCell ||
                                       APreviousNonSelectionTool == dtScalpel
                                   ? dtPoint
                                   : APreviousNonSelectionTool;
    // With another tool active the shortcut only drops the selection. With the scalpel active it
    // drops the selection and leaves the scalpel as well.
    if (AHasMaskSelection) {
        plan.DropMaskSelection = true;
        if (ATool != dtScalpel) {
            plan.RefreshOnly = true;
            return plan;
        }
    }
    plan.SelectTool = true;
    plan.Tool = ATool == dtScalpel ? previous : dtScalpel;
    return plan;
}

TMainSessionChangePlan PlanApplySessionChange(const TEditorSessionChange& AChange)
{
    using enum TEditorSessionChangePart;
    using enum TWorkspacePreviewChange;
    TMainSessionChangePlan plan;
    plan.SyncColorRegisters = AChange.Affects({escPalette, escMode});
    plan.UpdateGeometry = AChange.Affects({escGeometry});
    plan.RefreshDliWindows = AChange.Affects({escDli});
    plan.RefreshPmgWindow = AChange.Affects({escPmg});
    plan.RefreshCharacterPreview = AChange.Affects({escCharacterData});
    // The targets add up: the screen context step below extends this set and does not replace it.
    if (AChange.Affects({escTileData}))
        plan.PreviewTargets = plan.PreviewTargets + TScreenWorkspaceController::PreviewTargetsFor(wpcTileData);
    if (AChange.Affects({escScreenContext}))
        plan.PreviewTargets = plan.PreviewTargets + TScreenWorkspaceController::PreviewTargetsFor(wpcScreenContext);
    plan.UpdateWindowCaption = AChange.Affects({escMetadata});
    plan.UpdateTopModeButtons = AChange.Affects({escScreenContext, escMode});
    // Metadata and history are left out, so a change of only those redraws no view.
    plan.InvalidateAllViews = AChange.Affects({escImage, escMask, escCharacterData, escTileData, escDli, escPmg,
                                               escScreenContext, escPalette, escMode, escGeometry});
    plan.UpdateStatus =
        AChange.Affects({escScreenContext, escPalette, escMode, escGeometry, escMetadata, escHistory});
    // Tile data and screen context are absent here; their previews are asked for through
    // PreviewTargets above.
    plan.SchedulePreviewRefresh =
        AChange.Affects({escImage, escMask, escCharacterData, escDli, escPmg, escPalette, escMode, escGeometry});
    return plan;
}

} // namespace orvik

#pragma once
// The main window's rules for the drawing tool, the view mode, the mode icons and the undo text,
// and the refreshes a session change calls for. Plain functions over plain inputs: the window
// reads its controls, asks here and carries the answer out.
#include "canvas/EditorRenderer.h"
#include "model/DrawingTools.h"
#include "model/EditorSession.h"
#include "shell/IconLayout.h"
#include "workspaces/EditorWorkspaceState.h"
#include "workspaces/ScreenWorkspaceController.h"

#include <optional>
#include <string>

namespace orvik {


// Where the tool combo's index is read.
struct TDrawToolContext {
    TEditorWorkspaceState Workspace = TEditorWorkspaceState::ewsGraphics;
    bool CharacterMode = false;
    bool MaskEdited = false;
    bool PmgCanvasEditing = false;
};

// The tool the index stands for: dtPoint outside 0..11 (-1 when there is no combo); the
// character-cell tool only in a character mode; the text tool only in the graphics view and in
// the layout of a character screen, on pixels, and not while players and missiles are edited.
TDrawTool QueryDrawTool(int AToolIndex, const TDrawToolContext& AContext);

// AViewModeIndex is the view-mode combo's index (-1 without the combo).
TMaskViewMode QueryViewMode(bool AImageVisible, bool AMaskVisible, int AViewModeIndex);
// The storage id of the icon the edit-mode and view-mode buttons show; every other id is itself.
TIconButtonId QueryDynamicIcon(TIconButtonId AButtonId, bool AMaskEdited, TMaskViewMode AViewMode);
bool QueryPatternToolsAvailable(TEditorWorkspaceState AWorkspace, bool AMaskEdited);
// The text stored with an undo step (not looked up by key). AToolText is the tool combo's
// current item text, none without an item.
std::string QueryUndoDescription(TEditorWorkspaceState AWorkspace, const std::optional<std::string>& AToolText,
                                 bool AMaskEdited);

// The tools the map and screen-layout editors draw with.
bool IsAllowedMapTool(TDrawTool ATool);
// The remembered map tool, or AReplacement when the map editors have no such tool.
TDrawTool AllowedMapTool(TDrawTool ATool, TDrawTool AReplacement);

// The index written back to the tool combo when the tool changes: the tile editor knows only the
// select and character-cell tools, and the character-cell tool needs a character mode.
int NormalizeToolIndex(int AToolIndex, bool ATileWorkspace, bool ACharacterMode);
// The tool to return to from select or scalpel: those two keep the last other tool, any other
// tool becomes it.
TDrawTool NextPreviousNonSelectionTool(TDrawTool ATool, TDrawTool ALastDrawTool, TDrawTool APreviousNonSelectionTool);

// The scalpel shortcut. An empty plan does nothing.
struct TScalpelTogglePlan {
    // The move block is freed, dragging and the mask selection end.
    bool DropMaskSelection = false;
    // Only the controls, the views and the status are refreshed.
    bool RefreshOnly = false;
    bool SelectTool = false;
    TDrawTool Tool = TDrawTool::dtPoint;
    bool operator==(const TScalpelTogglePlan&) const = default;
};
TScalpelTogglePlan PlanScalpelToggle(bool AGraphicsWorkspace, bool APmgCanvasEditing, bool AHasMaskSelection,
                                     TDrawTool ATool, TDrawTool APreviousNonSelectionTool);

// The refreshes a session change calls for, carried out in the order of the fields.
struct TMainSessionChangePlan {
    // With the slot panels and the mode-specific controls.
    bool SyncColorRegisters = false;
    // The overscan is remembered, the size edits follow the image, the canvas size is updated.
    bool UpdateGeometry = false;
    bool RefreshDliWindows = false;
    bool RefreshPmgWindow = false;
    // Refreshed also when empty.
    TWorkspacePreviewTargets PreviewTargets;
    bool UpdateWindowCaption = false;
    bool UpdateTopModeButtons = false;
    bool InvalidateAllViews = false;
    bool UpdateStatus = false;
    // The active screen is captured for the screen preview and its thumbnails, as after a stroke.
    bool SchedulePreviewRefresh = false;
    // The open character preview shows the session's character sets again.
    bool RefreshCharacterPreview = false;
    bool operator==(const TMainSessionChangePlan&) const = default;
};
TMainSessionChangePlan PlanApplySessionChange(const TEditorSessionChange& AChange);

} // namespace orvik

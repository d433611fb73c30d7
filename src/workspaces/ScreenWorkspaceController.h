#pragma once
// The view of the active screen (pixels or character layout), the screen selected in the lists,
// the view last used per screen, and the plans for switching the view, opening and deleting a
// screen. No windows and no callbacks: the screen coordinators carry the plans out.
#include "model/AtariGraphicsModes.h"
#include "model/PmgGraphics.h"
#include "platform/EnumSet.h"
#include "workspaces/EditorWorkspaceState.h"

#include <cstdint>
#include <map>
#include <string>

namespace orvik {

class TCharacterDocument;
class TScreenDocument;
class TScreenWorldProject;

enum class TScreenWorkspaceView : std::uint8_t { swvGraphics, swvLayout };

enum class TScreenViewTransitionAction : std::uint8_t {
    svtaNone, svtaEnterGraphics, svtaEnterLayout, svtaRejectNonCharacterMode, svtaRejectMissingCharacterSet
};

struct TScreenViewTransitionPlan {
    bool LeaveWorldMap = false;
    TScreenViewTransitionAction Action = TScreenViewTransitionAction::svtaNone;
    bool operator==(const TScreenViewTransitionPlan&) const = default;
};

struct TScreenActivationPlan {
    bool ValidTarget = false;
    bool LeaveWorldMap = false;
    bool LeaveTileWorkspace = false;
    bool LeaveMapGridWorkspace = false;
    bool RememberPreviousView = false;
    bool ActivateTarget = false;
    bool RestoreTargetView = false;
    bool operator==(const TScreenActivationPlan&) const = default;
};

struct TScreenDeletionPlan {
    bool TargetExists = false;
    bool CanDelete = false;
    std::int32_t UsageCount = 0;
    std::uint32_t ActivateScreenId = 0; // 0: no other screen needs activating
    bool operator==(const TScreenDeletionPlan&) const = default;
};

struct TScreenWorkspaceCreateOptions {
    std::string Name;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    bool ProportionalPixels = false;
    TAtariScreenGeometry Geometry;
    std::uint16_t TileWidth = 8;
    std::uint16_t TileHeight = 8;
};

enum class TWorkspacePreviewChange : std::uint8_t {
    wpcTileData, wpcScreenContext, wpcActiveScreen, wpcSharedCharacterSets, wpcProjectStructure
};
enum class TWorkspacePreviewTarget : std::uint8_t {
    wptScreenList, wptScreenPreview, wptTilePreview, wptMapList, wptWorldMapList
};
using TWorkspacePreviewTargets = TEnumSet<TWorkspacePreviewTarget, std::uint8_t>;

class TScreenWorkspaceController {
public:
    TScreenWorkspaceController();

    void Reset();
    void ClearRememberedViews() { FRememberedViews.clear(); }
    // Id 0 is never stored.
    void RememberView(std::uint32_t AScreenId, bool ALayoutView);
    void RememberCurrentView(std::uint32_t AScreenId);
    // A remembered layout view of a screen that is no longer in a character mode turns to graphics.
    bool PreferredLayoutView(std::uint32_t AScreenId, bool ACharacterMode);

    static TScreenViewTransitionPlan PlanViewTransition(bool ARequestedLayout, TEditorWorkspaceState AWorkspaceState,
                                                        bool ACharacterMode, bool AHasCharacterSets);
    static TScreenActivationPlan PlanScreenActivation(bool ATargetExists, std::uint32_t ATargetScreenId,
                                                      std::uint32_t AActiveScreenId,
                                                      TEditorWorkspaceState AWorkspaceState);
    TScreenActivationPlan PrepareScreenActivation(const TScreenWorldProject* AProject, std::uint32_t ATargetScreenId,
                                                  std::uint32_t AActiveScreenId, bool APreviousLayoutView,
                                                  TEditorWorkspaceState AWorkspaceState);
    // Raises EScreenWorldError without a project; the model raises for a bad name or size.
    static TScreenDocument& AddConfiguredScreen(TScreenWorldProject* AProject,
                                                const TCharacterDocument* ASourceCharacterDocument,
                                                const TScreenWorkspaceCreateOptions& AOptions);
    // Gives a screen AddConfiguredScreen made the size AWidth x AHeight as it would have made it:
    // a blank picture and mask, the players placed for the height, a character screen of as
    // many cells. For a screen made aside whose size a dialog tries.
    static void SizeConfiguredScreen(TScreenDocument& AScreen, std::int32_t AWidth, std::int32_t AHeight);
    static TScreenDeletionPlan PlanScreenDeletion(const TScreenWorldProject* AProject, std::uint32_t ADeleteScreenId,
                                                  std::uint32_t AActiveScreenId);
    static TWorkspacePreviewTargets PreviewTargetsFor(TWorkspacePreviewChange AChange);

    bool SelectScreen(const TScreenWorldProject* AProject, std::uint32_t AScreenId);
    std::uint32_t NormalizeSelectedScreen(const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId);

    // The view the workspace state set, which RememberCurrentView keeps; tests read it.
    bool LayoutView() const { return FCurrentView == TScreenWorkspaceView::swvLayout; }
    void SetLayoutView(bool AValue)
    {
        FCurrentView = AValue ? TScreenWorkspaceView::swvLayout : TScreenWorkspaceView::swvGraphics;
    }
    std::uint32_t SelectedScreenId() const { return FSelectedScreenId; }
    void SetSelectedScreenId(std::uint32_t AValue) { FSelectedScreenId = AValue; }
    // A seam for tests.
    std::size_t RememberedViewCount() const { return FRememberedViews.size(); }

private:
    TScreenWorkspaceView FCurrentView = TScreenWorkspaceView::swvGraphics;
    std::uint32_t FSelectedScreenId = 0;
    std::map<std::uint32_t, TScreenWorkspaceView> FRememberedViews;
};

} // namespace orvik

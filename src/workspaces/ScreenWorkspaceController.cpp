/*
 * Turns requests to switch the view or to open, create, size or delete a screen into plans and
 * configured documents, and keeps the small state those decisions need: the current view, the
 * selected screen id and the view last used per screen. The static Plan functions read only their
 * arguments and change nothing, so the caller has to carry out what they return.
 * PrepareScreenActivation joins such a plan to the state: it files the view of the screen being
 * left and moves the selection before the caller opens the target. Screen id 0 stands for no
 * screen.
 */
#include "workspaces/ScreenWorkspaceController.h"

#include "model/AtariColorRegisters.h"
#include "model/CharacterGraphics.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"

#include <algorithm>

namespace orvik {

TScreenWorkspaceController::TScreenWorkspaceController()
{
    Reset();
}

void TScreenWorkspaceController::Reset()
{
    FCurrentView = TScreenWorkspaceView::swvGraphics;
    FSelectedScreenId = 0;
    FRememberedViews.clear();
}

void TScreenWorkspaceController::RememberView(std::uint32_t AScreenId, bool ALayoutView)
{
    if (AScreenId == 0) return;
    FRememberedViews[AScreenId] = ALayoutView ? TScreenWorkspaceView::swvLayout : TScreenWorkspaceView::swvGraphics;
}

void TScreenWorkspaceController::RememberCurrentView(std::uint32_t AScreenId)
{
    if (AScreenId == 0) return;
    FRememberedViews[AScreenId] = FCurrentView;
}

// A screen never remembered answers graphics. The call can also write: a layout view found for a
// screen outside character mode is overwritten with graphics, so a later return to a character
// mode does not bring the layout back by itself.
bool TScreenWorkspaceController::PreferredLayoutView(std::uint32_t AScreenId, bool ACharacterMode)
{
    auto it = FRememberedViews.find(AScreenId);
    const TScreenWorkspaceView view = it == FRememberedViews.end() ? TScreenWorkspaceView::swvGraphics : it->second;
    if (view != TScreenWorkspaceView::swvLayout) return false;
    if (!ACharacterMode) {
        if (AScreenId != 0) FRememberedViews[AScreenId] = TScreenWorkspaceView::swvGraphics;
        return false;
    }
    return true;
}

// A request for the layout while it is already shown gives svtaNone before the mode or the
// character sets are looked at, and the mode is judged before the sets. LeaveWorldMap is set apart
// from Action: a layout request from the world map for a screen outside character mode gives
// LeaveWorldMap true together with svtaRejectNonCharacterMode.
TScreenViewTransitionPlan TScreenWorkspaceController::PlanViewTransition(bool ARequestedLayout,
                                                                         TEditorWorkspaceState AWorkspaceState,
                                                                         bool ACharacterMode, bool AHasCharacterSets)
{
    using enum TScreenViewTransitionAction;
    using enum TEditorWorkspaceState;
    TScreenViewTransitionPlan plan;
    plan.LeaveWorldMap = AWorkspaceState == ewsWorldMap;
    if (!ARequestedLayout) {
        // Leaving the world map is the whole transition to graphics.
        if (AWorkspaceState == ewsWorldMap || AWorkspaceState == ewsGraphics)
            plan.Action = svtaNone;
        else
            plan.Action = svtaEnterGraphics;
    } else if (AWorkspaceState == ewsScreenLayout)
        plan.Action = svtaNone;
    else if (!ACharacterMode)
        plan.Action = svtaRejectNonCharacterMode;
    else if (!AHasCharacterSets)
        plan.Action = svtaRejectMissingCharacterSet;
    else
        plan.Action = svtaEnterLayout;
    return plan;
}

// Opening the screen that is already active still asks for its view. With target 5, active 5 and
// the tile workspace, LeaveTileWorkspace, RememberPreviousView and RestoreTargetView are true
// while ActivateTarget is false. From the world map only ValidTarget and LeaveWorldMap are set.
TScreenActivationPlan TScreenWorkspaceController::PlanScreenActivation(bool ATargetExists,
                                                                       std::uint32_t ATargetScreenId,
                                                                       std::uint32_t AActiveScreenId,
                                                                       TEditorWorkspaceState AWorkspaceState)
{
    using enum TEditorWorkspaceState;
    TScreenActivationPlan plan;
    plan.ValidTarget = ATargetExists && ATargetScreenId != 0;
    if (!plan.ValidTarget) return plan;
    if (AWorkspaceState == ewsWorldMap) {
        // The world-map transition opens the screen.
        plan.LeaveWorldMap = true;
        return plan;
    }
    plan.LeaveTileWorkspace = AWorkspaceState == ewsTile;
    plan.LeaveMapGridWorkspace = AWorkspaceState == ewsScreenLayout || AWorkspaceState == ewsMap;
    plan.RememberPreviousView = AActiveScreenId != 0;
    plan.ActivateTarget = ATargetScreenId != AActiveScreenId;
    plan.RestoreTargetView = true;
    return plan;
}

// A target that is missing or has id 0 returns before any state is touched, so the selection and
// the remembered views stay as they were.
TScreenActivationPlan TScreenWorkspaceController::PrepareScreenActivation(const TScreenWorldProject* AProject,
                                                                          std::uint32_t ATargetScreenId,
                                                                          std::uint32_t AActiveScreenId,
                                                                          bool APreviousLayoutView,
                                                                          TEditorWorkspaceState AWorkspaceState)
{
    const bool exists = AProject != nullptr && AProject->FindScreenById(ATargetScreenId) != nullptr;
    const TScreenActivationPlan plan = PlanScreenActivation(exists, ATargetScreenId, AActiveScreenId, AWorkspaceState);
    if (!plan.ValidTarget) return plan;
    // The controller's own view is filed first. It stands when the world map is being left;
    // otherwise the RememberView call below replaces it with the view the caller passed.
    RememberCurrentView(AActiveScreenId);
    SelectScreen(AProject, ATargetScreenId);
    if (plan.RememberPreviousView && !plan.LeaveWorldMap) RememberView(AActiveScreenId, APreviousLayoutView);
    return plan;
}

TScreenDocument& TScreenWorkspaceController::AddConfiguredScreen(TScreenWorldProject* AProject,
                                                                 const TCharacterDocument* ASourceCharacterDocument,
                                                                 const TScreenWorkspaceCreateOptions& AOptions)
{
    if (AProject == nullptr) throw EScreenWorldError(AppMessageText("Brak projektu ekranow."));
    TScreenDocument& screen = AProject->AddScreen(AOptions.Name, AOptions.Width, AOptions.Height);
    // The mode goes in early because the later steps read it back from the screen: the character
    // document takes it over, and SizeConfiguredScreen derives the cell size from it.
    screen.SetGraphicsMode(AOptions.GraphicsMode);
    screen.SetProportionalPixels(AOptions.ProportionalPixels);
    screen.SetScreenGeometry(AOptions.Geometry);
    screen.SetTileWidth(AOptions.TileWidth);
    screen.SetTileHeight(AOptions.TileHeight);
    const TAtariColorRegisters registers = DefaultColorRegisters();
    screen.SetColorRegisters(registers);
    screen.SetPaletteSlots(GetFourColorSlots(registers));

    TCharacterDocument& document = screen.CharacterDocument();
    if (!GetAtariGraphicsModeInfo(AOptions.GraphicsMode).CharacterMode) {
        document.Clear();
    } else {
        // The source document is assigned first, so that the mode and registers set after it are
        // the new screen's and not those of the source.
        if (ASourceCharacterDocument != nullptr) document.Assign(ASourceCharacterDocument);
        document.SetGraphicsMode(screen.GraphicsMode());
        document.SetColorRegisters(screen.ColorRegisters());
    }
    SizeConfiguredScreen(screen, AOptions.Width, AOptions.Height);
    return screen;
}

// Partial cells are dropped by the integer division: 100 pixels across cells 8 wide give 12
// columns. Outside character mode only the picture, the mask and the players are touched.
void TScreenWorkspaceController::SizeConfiguredScreen(TScreenDocument& AScreen, std::int32_t AWidth,
                                                      std::int32_t AHeight)
{
    if (AScreen.Image().Width() != AWidth || AScreen.Image().Height() != AHeight) {
        AScreen.Image().Resize(AWidth, AHeight, true);
        AScreen.Mask().Resize(AWidth, AHeight, true);
    }
    // Has to follow the resize, since the players are placed for the height the picture has now.
    AScreen.RebasePmgForImageHeight();
    const TAtariGraphicsMode mode = AScreen.GraphicsMode();
    if (!GetAtariGraphicsModeInfo(mode).CharacterMode) return;
    // A screen narrower than one cell still gets one cell.
    AScreen.CharacterDocument().Screen().Resize(std::max(1, AWidth / CharacterCellWidth(mode)),
                                                std::max(1, AHeight / CharacterCellHeight(mode)));
}

// UsageCount is filled even when the last screen may not be deleted. ActivateScreenId is the first
// other screen in project order, set only when the active one goes: of screens 3, 7 and 9,
// deleting active 3 gives 7, while deleting inactive 9 gives 0.
TScreenDeletionPlan TScreenWorkspaceController::PlanScreenDeletion(const TScreenWorldProject* AProject,
                                                                   std::uint32_t ADeleteScreenId,
                                                                   std::uint32_t AActiveScreenId)
{
    TScreenDeletionPlan plan;
    if (AProject == nullptr || AProject->FindScreenById(ADeleteScreenId) == nullptr) return plan;
    plan.TargetExists = true;
    plan.UsageCount = AProject->ScreenUsageCount(ADeleteScreenId);
    plan.CanDelete = AProject->ScreenCount() > 1;
    if (plan.CanDelete && ADeleteScreenId == AActiveScreenId) {
        for (int i = 0; i < AProject->ScreenCount(); ++i) {
            const std::uint32_t id = AProject->GetScreen(i).Id();
            if (id != ADeleteScreenId) {
                plan.ActivateScreenId = id;
                break;
            }
        }
    }
    return plan;
}

TWorkspacePreviewTargets TScreenWorkspaceController::PreviewTargetsFor(TWorkspacePreviewChange AChange)
{
    using enum TWorkspacePreviewTarget;
    // There is no default branch, so a compiler can warn when a new kind of change is left out. A
    // value outside the enumeration falls through to the empty set.
    switch (AChange) {
    case TWorkspacePreviewChange::wpcTileData: return {wptTilePreview, wptMapList};
    case TWorkspacePreviewChange::wpcScreenContext: return {wptScreenList, wptScreenPreview, wptWorldMapList};
    case TWorkspacePreviewChange::wpcActiveScreen: return {wptScreenList, wptTilePreview, wptMapList, wptWorldMapList};
    case TWorkspacePreviewChange::wpcSharedCharacterSets:
        return {wptScreenList, wptScreenPreview, wptTilePreview, wptWorldMapList};
    case TWorkspacePreviewChange::wpcProjectStructure:
        return {wptScreenList, wptScreenPreview, wptTilePreview, wptMapList, wptWorldMapList};
    }
    return {};
}

// On false the earlier selection is kept. SetSelectedScreenId makes no such check, so
// NormalizeSelectedScreen is what brings a stale id back to a screen that exists.
bool TScreenWorkspaceController::SelectScreen(const TScreenWorldProject* AProject, std::uint32_t AScreenId)
{
    if (AProject == nullptr || AProject->FindScreenById(AScreenId) == nullptr) return false;
    FSelectedScreenId = AScreenId;
    return true;
}

// The selection is kept if its screen exists, else it moves to the active screen, else to the
// first one, and to 0 when the project is null or has no screens.
std::uint32_t TScreenWorkspaceController::NormalizeSelectedScreen(const TScreenWorldProject* AProject,
                                                                  std::uint32_t AActiveScreenId)
{
    if (AProject == nullptr)
        FSelectedScreenId = 0;
    else if (AProject->FindScreenById(FSelectedScreenId) != nullptr) {
        // Still there.
    } else if (AProject->FindScreenById(AActiveScreenId) != nullptr)
        FSelectedScreenId = AActiveScreenId;
    else
        FSelectedScreenId = AProject->ScreenCount() > 0 ? AProject->GetScreen(0).Id() : 0;
    return FSelectedScreenId;
}

} // namespace orvik

/*
 * Runs the editor's screen, screen preview and world map commands on one session, two workspace
 * controllers and sets of optional callbacks. A command that can enlarge the project follows one
 * path: measure the project file, measure what the step would add on objects made aside, let the
 * dialog test entries against that, then push an undo step, change the project and refresh the
 * views. The order matters: refusals come before the undo push, and the push before the change, so
 * a refused or cancelled command leaves the history alone. Callbacks may replace or remove screens
 * and maps, so ids rather than pointers are carried across them and looked up again. The preview
 * part joins many change notices into one delayed capture of the live picture, and the pan part
 * turns pointer movement into scrolling.
 */
#include "workspaces/ScreenFeatureCoordinator.h"

#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectScreensSection.h"
#include "model/files/ScreenWorldFiles.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvik {

namespace screen_feature_coordinator_cpp {

// Calls a callback if one is set and does nothing otherwise, so a host may wire just a part of the
// ports. The result of the callback is dropped; code that needs an answer tests the slot and calls
// it directly, and there an empty slot mostly counts as a refusal or a cancelled dialog.
template <typename Slot, typename... Args>
void CallSlot(const Slot& ASlot, Args&&... AArgs)
{
    if (ASlot) ASlot(std::forward<Args>(AArgs)...);
}

// Picks the text shown for a caught error: the program's own Exception carries it in Message(),
// other standard exceptions in what(). The cast to a pointer yields null for a foreign type
// instead of throwing.
std::string ExceptionText(const std::exception& AError)
{
    if (const auto* own = dynamic_cast<const Exception*>(&AError)) return own->Message();
    return AError.what();
}

// What New screen adds to the project measured as ANow for each of the entries its dialog tries,
// the screen made and opened, counted by the writers. The screen is made aside as
// TScreenWorkspaceController::AddConfiguredScreen adds it (with a copy of the live sets) once for
// its name, mode and the rest, and only sized anew for another size; the sets of the project's
// documents and of the copy are gone through once. Nothing changes in the project while it is used.
class TNewScreenGrowth {
public:
    // Keeps a reference to the session, so the session must outlive this object, but a copy of the
    // totals, so that all entries are judged against the same starting point.
    TNewScreenGrowth(const TEditorSession& ASession, const TProjectFileTotals& ANow) : FSession(ASession), FNow(ANow)
    {
        // The memo is filled with the live project's sets here, before the first count, because
        // operator() hands the same memo to LiveProjectGrowth for every entry tried.
        KeepLiveProjectSets(FMemo, ASession.ActiveScreenContext());
    }
    TNewScreenGrowth(const TNewScreenGrowth&) = delete;
    TNewScreenGrowth& operator=(const TNewScreenGrowth&) = delete;

    // Keeps one staged screen between calls and rebuilds it only when something other than the
    // size changes. Trying 320 x 192 and then 160 x 96 under the same name and mode makes the
    // screen once and resizes it once; a changed letter in the name makes it again.
    TProjectFileTotals operator()(const TNewScreenOptions& AOptions)
    {
        // The entries with the size zeroed serve as the key: two entries that differ in width or
        // height alone compare equal, and the comparison covers the rest of the options.
        TNewScreenOptions unsized = AOptions;
        unsized.Width = 0;
        unsized.Height = 0;
        if (FStaged && FStagedFor == unsized) {
            TScreenWorkspaceController::SizeConfiguredScreen(FStaged->GetScreen(0), AOptions.Width, AOptions.Height);
        } else {
            // The memo must drop the staged document while it still exists, since the reset on the
            // next line destroys it. The memo would otherwise keep an entry for a document that is
            // gone.
            if (FStaged) FMemo.Forget(FStaged->GetScreen(0).CharacterDocument());
            // Frees the old staged screen before the new one is made, so two copies of the
            // character sets are not held at once.
            FStaged.reset();
            FStaged = std::make_unique<TScreenWorldProject>();
            TScreenWorkspaceCreateOptions options;
            options.Name = AOptions.Name;
            options.Width = AOptions.Width;
            options.Height = AOptions.Height;
            options.GraphicsMode = AOptions.GraphicsMode;
            options.ProportionalPixels = AOptions.ProportionalPixels;
            options.Geometry = AOptions.Geometry;
            // The tile size is not among the dialog's entries; it comes from the session here just
            // as it does in NewScreen, and the two must agree for the count to match the screen
            // really added.
            options.TileWidth = static_cast<std::uint16_t>(FSession.TileWidth());
            options.TileHeight = static_cast<std::uint16_t>(FSession.TileHeight());
            TScreenWorkspaceController::AddConfiguredScreen(FStaged.get(), &FSession.CharacterDocument(), options);
            // The key is stored after the screen was added, so a new key is never paired with a
            // screen that failed to be made.
            FStagedFor = unsized;
            // Counts the copied sets once for this staged screen; later calls that just resize it
            // reuse the result.
            FMemo.Keep(FStaged->GetScreen(0).CharacterDocument());
        }
        const TScreenDocument& screen = FStaged->GetScreen(0);
        // The same screen is named as added and as opened because the command does both, and the
        // file holds the open screen's picture a second time besides the one in its screen.
        return LiveProjectGrowth(FSession, FNow, {.AddedScreen = &screen, .OpenedScreen = &screen}, &FMemo);
    }

private:
    const TEditorSession& FSession;
    TProjectFileTotals FNow;
    TProjectFileCountMemo FMemo;
    // Holds exactly one screen, at index 0, once operator() has run; null before the first call.
    std::unique_ptr<TScreenWorldProject> FStaged;
    // The entries FStaged was made for, with Width and Height at 0. It means nothing while FStaged
    // is null.
    TNewScreenOptions FStagedFor;
};

// What a world map adds to a project measured as ANow, counted by the writers: a project of a
// screen measured with the map AAdd puts into it (or the maps AAfter stands for) and without it
// (or with those ABefore stands for).
TProjectFileTotals WorldMapGrowth(const TProjectFileTotals& ANow,
                                  const std::function<void(TScreenWorldProject&)>& AAdd,
                                  const TScreensStandIns& ABefore = {}, const TScreensStandIns& AAfter = {})
{
    TScreenWorldProject aside;
    aside.AddScreen(std::string(), 1, 1);
    const TProjectFileTotals before = MeasureProjectFile(&aside, nullptr, ABefore);
    if (AAdd) AAdd(aside);
    return ProjectFileGrowthAside(ANow, before, MeasureProjectFile(&aside, nullptr, AAfter));
}

// A new map of that size and name, not made: a dialog tries many sizes, up to 16,777,216 cells.
TProjectFileTotals NewWorldMapGrowth(const TProjectFileTotals& ANow, int AWidth, int AHeight,
                                     std::string_view AName = {})
{
    TScreensStandIns map;
    map.AddedMaps.push_back({AName, {}, AWidth, AHeight});
    return WorldMapGrowth(ANow, {}, {}, map);
}

// AMap renamed to AName and sized AWidth x AHeight, counted by its size as it is and as it will
// be: nothing is made for the sizes a dialog tries.
TProjectFileTotals ChangedWorldMapGrowth(const TProjectFileTotals& ANow, const TWorldMap& AMap, std::string_view AName,
                                         int AWidth, int AHeight)
{
    TScreensStandIns before;
    before.AddedMaps.push_back({AMap.Name(), AMap.Description(), AMap.WidthScreens(), AMap.HeightScreens()});
    TScreensStandIns after;
    after.AddedMaps.push_back({AName, AMap.Description(), AWidth, AHeight});
    return WorldMapGrowth(ANow, {}, before, after);
}

// A copy of AMap under AName, its cells with it.
TProjectFileTotals DuplicateWorldMapGrowth(const TProjectFileTotals& ANow, const TWorldMap& AMap,
                                           const std::string& AName)
{
    // Unlike the two functions above, this makes the copy for real in the project aside, because
    // its cells count by what they hold. That is affordable here since a duplicate has one size
    // and is tried per name, not per size.
    return WorldMapGrowth(ANow, [&](TScreenWorldProject& AProject) { AProject.DuplicateMap(&AMap, AName); });
}

// The check of a step that grows the project (as measured now) by AGrowth of the entries, which
// proposes, for entries it refuses, those AResize finds with a smaller size that fits.
template <typename TOptions>
TDialogAcceptCheck<TOptions> GrowthCheck(
    const TProjectFileTotals& ANow, const std::string& AStep,
    std::function<TProjectFileTotals(const TOptions&)> AGrowth,
    std::function<std::optional<TOptions>(const TOptions&, const std::function<bool(const TOptions&)>&)> AResize)
{
    // Everything is captured by value because the returned check outlives this call and is run
    // from inside a dialog. The totals are therefore a snapshot: if the project could change while
    // the dialog is open, the check would still judge by the old ones, which is why callers
    // measure or check again afterwards.
    const auto refusal = [ANow, AStep, AGrowth](const TOptions& AOptions) {
        return ProjectFileGrowthRefusal(ANow, AGrowth(AOptions), AStep);
    };
    // The accept half: true when the entries fit, and AError is written only when they do not, so
    // a caller's text survives an accepted entry.
    return {[refusal](const TOptions& AOptions, std::string& AError) {
                const std::optional<std::string> refused = refusal(AOptions);
                if (refused) AError = *refused;
                return !refused;
            },
            [refusal, AResize](const TOptions& AOptions) {
                return AResize(AOptions, [&refusal](const TOptions& ATried) { return !refusal(ATried); });
            }};
}

// AOptions with the size APropose finds (from their Width x Height and a test of a size) in place
// of theirs, or none.
template <typename TOptions, typename TPropose>
std::optional<TOptions> WithProposedSize(const TOptions& AOptions, const std::function<bool(const TOptions&)>& AFits,
                                         TPropose APropose)
{
    // One working copy serves all trials: the name, mode and other entries stay as typed and just
    // the two size fields are overwritten before each test.
    TOptions tried = AOptions;
    const std::optional<TUnitSize> size = APropose(AOptions.Width, AOptions.Height, [&](int AWidth, int AHeight) {
        tried.Width = AWidth;
        tried.Height = AHeight;
        return AFits(tried);
    });
    if (!size) return std::nullopt;
    // The size must be written again here, because tried still holds the last size tested, which
    // need not be the one chosen. If 200 x 100 is chosen after a final failed test of 208 x 100,
    // the copy would otherwise return 208.
    tried.Width = size->Columns;
    tried.Height = size->Rows;
    return tried;
}

// For a GrowthCheck: a screen's entries with the largest picture that fits and keeps AKeep (the
// picture there now, in pixels) in place of theirs.
auto ScreenOfFittingSize(TUnitSize AKeep)
{
    // AKeep is captured by value since the returned function runs after this one has ended. The
    // mode is passed on because the sizes a picture may take depend on it, while a world map below
    // is sized without one.
    return [AKeep](const TNewScreenOptions& AOptions, const std::function<bool(const TNewScreenOptions&)>& AFits) {
        return WithProposedSize(AOptions, AFits, [&](int AWidth, int AHeight, const auto& AFitsSize) {
            return ProposePictureSize(AOptions.GraphicsMode, AWidth, AHeight, AFitsSize, AKeep);
        });
    };
}

// For a GrowthCheck: a world map's entries with the largest size that fits and keeps AKeep (the
// map there now, in screens) in place of theirs.
auto WorldMapOfFittingSize(TUnitSize AKeep)
{
    // Works as the screen version does, but counts in whole screens, so AWidth x AHeight here are
    // map columns and rows. Resizing passes the present size of the map as AKeep, a new map passes
    // NothingToKeep.
    return [AKeep](const TWorldMapDialogOptions& AOptions,
                   const std::function<bool(const TWorldMapDialogOptions&)>& AFits) {
        return WithProposedSize(AOptions, AFits, [&](int AColumns, int ARows, const auto& AFitsSize) {
            return ProposeFittingSize(AColumns, ARows, AFitsSize, AKeep);
        });
    };
}

// Said with a refused opening whose file would be too large.
std::string OpeningRoomNote()
{
    return AppMessageText("Plik projektu zapisuje obraz otwartego ekranu dwa razy: na poczatku i w jego ekranie. "
                          "Miejsce zrobi usuniecie lub zmniejszenie innych ekranow, map swiata, tilesow lub map.");
}

} // namespace screen_feature_coordinator_cpp


// The session, the two workspace controllers and the state query are required and are used without
// further tests by the methods below. The callbacks and ports are optional and are tested where
// they are called. Throwing here means no coordinator exists without its required parts.
TScreenFeatureCoordinator::TScreenFeatureCoordinator(const TScreenFeatureParts& AParts,
                                                     TScreenFeatureCallbacks ACallbacks, TScreenFeatureUiPort AUi,
                                                     TScreenFeatureDialogPort ADialogs,
                                                     TScreenFeatureWindowPort AWindows)
    : FSession(AParts.Session), FWorkspace(AParts.Workspace), FWorldMapWorkspace(AParts.WorldMapWorkspace),
      FQueryWorkspaceState(AParts.QueryWorkspaceState), FCallbacks(std::move(ACallbacks)), FUi(std::move(AUi)),
      FDialogs(std::move(ADialogs)), FWindows(std::move(AWindows))
{
    if (FSession == nullptr || FWorkspace == nullptr || FWorldMapWorkspace == nullptr || !FQueryWorkspaceState)
        throw EArgumentNilException(AppMessageText("Koordynator ekranow wymaga kompletnego kontekstu aplikacji."));
}

// Replaces two callbacks after construction. Until this is called, OpenScreen has no way to leave
// the tile or map editor unless the constructor's callbacks already held these two.
void TScreenFeatureCoordinator::ConfigureTileMapEditors(std::function<void()> AOnToggleTileEditor,
                                                        std::function<void()> AOnToggleMapEditor)
{
    FCallbacks.OnToggleTileEditor = std::move(AOnToggleTileEditor);
    FCallbacks.OnToggleMapEditor = std::move(AOnToggleMapEditor);
}

// Asks whether the open work may be left; with no veto installed the answer is yes. The call can
// bring up a question, so callers make it last among their tests, once they know that something
// would change.
bool TScreenFeatureCoordinator::AllowContextChange() const
{
    return !FUi.PrepareContextChange || FUi.PrepareContextChange();
}

// Reads the mode of the live session, not that of a stored screen, so after a switch it speaks of
// the screen just activated.
bool TScreenFeatureCoordinator::LiveCharacterMode() const
{
    return GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode;
}

// Measures the whole project on each call, so it sees changes made since a dialog opened. AError
// is left untouched when the growth fits.
bool TScreenFeatureCoordinator::ProjectCanGrow(const TProjectFileTotals& AAdded, std::string_view AStep,
                                               std::string& AError) const
{
    const std::optional<std::string> refusal = ProjectFileGrowthRefusal(MeasureProjectFile(*FSession), AAdded, AStep);
    if (refusal) AError = *refusal;
    return !refusal;
}

// The form for commands outside a dialog: the refusal is shown here, so a caller that gets false
// has nothing left to report and just stops.
bool TScreenFeatureCoordinator::ProjectCanGrow(const TProjectFileTotals& AAdded, std::string_view AStep) const
{
    std::string error;
    if (ProjectCanGrow(AAdded, AStep, error)) return true;
    screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowError, error);
    return false;
}

// What renaming the open screen adds. A name that is blank after trimming, or equal to the present
// one, adds nothing and skips both measurements. The comparison is exact, so a change of letter
// case is still measured.
TProjectFileTotals TScreenFeatureCoordinator::ScreenNameGrowth(const std::string& AName) const
{
    const TScreenDocument* active = FSession->ActiveScreenContext().ActiveScreen();
    const std::string name(TrimBlanks(AName));
    if (active == nullptr || name.empty() || name == active->Name()) return {};
    return LiveProjectGrowth(*FSession, MeasureProjectFile(*FSession),
                             {.RenamedScreenId = active->Id(), .NewName = name});
}

// Adds the growth of the picture to that of the name, which the caller passes in so that it can
// reuse one name count for many sizes. The SizedFirst flag has to agree with the order of calls in
// ApplyScreenProperties.
TProjectFileTotals TScreenFeatureCoordinator::ScreenPropertiesGrowth(TLivePictureGrowth& APicture,
                                                                     const TNewScreenOptions& AOptions,
                                                                     const TProjectFileTotals& ANameGrowth)
{
    // Only the result counts: the steps on the way (a mode change that first makes the picture
    // taller) are never saved. A picture made a character one is sized first, as it is applied.
    return APicture({.Width = AOptions.Width,
                     .Height = AOptions.Height,
                     .Mode = AOptions.GraphicsMode,
                     .ProportionalPixels = AOptions.ProportionalPixels,
                     .SizedFirst = true}) +
           ANameGrowth;
}

// ---- screens ----

std::optional<std::string> TScreenFeatureCoordinator::StepRefusal(const TProjectFileTotals& ANow,
                                                                  const TLiveProjectStep& AStep,
                                                                  std::string_view AName) const
{
    // Judges a step by two measurements: what it adds, and whether that passes a limit. Returns no
    // value when the step fits.
    const TProjectFileTotals added = LiveProjectGrowth(*FSession, ANow, AStep);
    std::optional<std::string> refusal = ProjectFileGrowthRefusal(ANow, added, AName);
    // The advice on making room is added when an existing screen is opened and the limit hit is
    // the size of the file. CanOpenScreen and DeleteScreen can get it; DuplicateScreen names its
    // copy as added too, so it does not.
    if (refusal && AStep.OpenedScreen != nullptr && AStep.AddedScreen == nullptr &&
        ProjectFileGrowthLimit(ANow, added) == TProjectFileLimit::pflFileBytes)
        *refusal += "\n" + screen_feature_coordinator_cpp::OpeningRoomNote();
    return refusal;
}

// Tells whether the project file could still be written with this screen open, and shows the
// refusal itself.
bool TScreenFeatureCoordinator::CanOpenScreen(std::uint32_t AScreenId) const
{
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    const TScreenDocument* screen = context.Project().FindScreenById(AScreenId);
    // An unknown id and the screen already open both pass, as neither would add anything. Whether
    // the id is a valid target is decided by the activation plan, not here.
    if (screen == nullptr || AScreenId == context.ActiveScreenId()) return true;
    const std::optional<std::string> refusal =
        StepRefusal(MeasureProjectFile(*FSession), {.OpenedScreen = screen}, AppMessageText("Otwarcie ekranu"));
    if (refusal) screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowError, *refusal);
    return !refusal;
}

// The way in for screens picked by the person: what the opening adds to the file is checked first.
void TScreenFeatureCoordinator::OpenScreen(std::uint32_t AScreenId)
{
    OpenScreen(AScreenId, true);
}

// Carries out an activation plan: check, veto, leave the present editor, switch, restore the view,
// refresh. ACheckOpening is false for steps that have already measured the opening, such as
// OpenCreatedScreen and PreviewOpenScreen, so the project is not measured twice.
void TScreenFeatureCoordinator::OpenScreen(std::uint32_t AScreenId, bool ACheckOpening)
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    // The state, the old id and the old view are read before anything else, because the callbacks
    // below change all three and the view has to be remembered for the screen being left.
    const TEditorWorkspaceState state = State();
    const std::uint32_t previousId = context.ActiveScreenId();
    const bool previousLayout = state == TEditorWorkspaceState::ewsScreenLayout;
    const TScreenActivationPlan plan =
        FWorkspace->PrepareScreenActivation(&context.Project(), AScreenId, previousId, previousLayout, state);
    if (!plan.ValidTarget) return;
    // The plan selected the target in the screen lists: a refused opening puts them back on the
    // screen shown, or the next list would open on the refused one. The check comes before the
    // veto, which may ask the person about the text tool's work.
    if ((ACheckOpening && !CanOpenScreen(AScreenId)) || (plan.ActivateTarget && !AllowContextChange())) {
        SelectShownScreen();
        return;
    }
    // The world map editor is left through a callback that is given the target screen, and nothing
    // below runs on this path. ChangeScreenView uses the same callback with false for both flags
    // and then goes on by itself.
    if (plan.LeaveWorldMap) {
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnLeaveWorldMapEditor, AScreenId, true, true);
        return;
    }
    // These callbacks toggle an editor rather than close it, so they are called just when the plan
    // says that this editor is being left, and at most one of them runs.
    if (plan.LeaveTileWorkspace)
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnToggleTileEditor);
    else if (plan.LeaveMapGridWorkspace)
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnToggleMapEditor);
    // Leaving the layout editor remembered the picture view; the screen is left in the view it showed.
    if (plan.RememberPreviousView) FWorkspace->RememberView(previousId, previousLayout);
    // The plan can be valid without a switch, for example when the screen is already open and just
    // an editor has to be left.
    if (plan.ActivateTarget) {
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnActivateScreen, AScreenId);
        // The activation may not have taken place, and nothing reports that, so the result is read
        // from the context and the lists are put back on the screen still shown.
        if (context.ActiveScreenId() != AScreenId) SelectShownScreen();
    }
    // Comes after the switch because the preferred view is worked out from the live graphics mode,
    // which belongs to the target only from then on.
    if (plan.RestoreTargetView) RestoreScreenViewMode(AScreenId);
    // The controls that depend on mode and view are updated first, then the canvas size, and the
    // redraw is asked for once the size is settled.
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateModeSpecificControls);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateTopModeButtons);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCanvasSize, true);
    screen_feature_coordinator_cpp::CallSlot(FUi.InvalidateViews);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateStatus);
}

// Puts the selection back on the active screen and then refreshes the list, in that order, so the
// list is not redrawn with the refused screen selected.
void TScreenFeatureCoordinator::SelectShownScreen()
{
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    FWorkspace->SelectScreen(&context.Project(), context.ActiveScreenId());
    screen_feature_coordinator_cpp::CallSlot(FUi.RefreshScreenList);
}

// An id of 0 stands for no active screen; the second test covers an id whose screen is not found.
// In both cases no view is stored.
void TScreenFeatureCoordinator::RememberActiveScreenViewMode()
{
    const std::uint32_t id = FSession->ActiveScreenContext().ActiveScreenId();
    if (id != 0 && FSession->ActiveScreenContext().ActiveScreen() != nullptr) FWorkspace->RememberCurrentView(id);
}

// Goes through ChangeScreenView instead of setting the view directly, so the veto, the test for a
// character mode and the test for a character set apply here as well.
void TScreenFeatureCoordinator::RestoreScreenViewMode(std::uint32_t AScreenId)
{
    ChangeScreenView(FWorkspace->PreferredLayoutView(AScreenId, LiveCharacterMode()));
}

// Switches the open screen between picture view and layout view. The plan is worked out again
// after each callback that can change its inputs, and whatever plan stands at the end is applied
// or refused.
void TScreenFeatureCoordinator::ChangeScreenView(bool ALayoutView)
{
    // A function rather than a value, because it reads the workspace state, the mode and the
    // number of character sets at the moment of the call. It runs once at the start, again after
    // the world map was left and again after a character document was prepared.
    auto plan = [&] {
        return TScreenWorkspaceController::PlanViewTransition(
            ALayoutView, State(), LiveCharacterMode(), FSession->CharacterDocument().CharacterSetCount() > 0);
    };
    TScreenViewTransitionPlan current = plan();
    // The veto is asked only when something is to change, so choosing the view already shown does
    // not disturb unfinished work.
    if (current.Action != TScreenViewTransitionAction::svtaNone && !AllowContextChange()) return;
    if (current.LeaveWorldMap) {
        // With both flags false the open screen stays the target and this method carries on. The
        // state has changed by then, so the old plan no longer holds.
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnLeaveWorldMapEditor, FSession->ActiveScreenContext().ActiveScreenId(), false, false);
        current = plan();
    }
    using A = TScreenViewTransitionAction;
    // The view asked for is already shown. It is still remembered as this screen's choice, and the
    // buttons are refreshed because a click may have changed their look.
    if (current.Action == A::svtaNone) {
        RememberActiveScreenViewMode();
        screen_feature_coordinator_cpp::CallSlot(FUi.UpdateTopModeButtons);
        return;
    }
    // A missing character set is not yet a refusal: the document is prepared first, and the new
    // plan shows whether that gave a set to work with.
    if (current.Action == A::svtaRejectMissingCharacterSet) {
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnPrepareCharacterDocument, true);
        current = plan();
    }
    // Either the mode has no characters or there is still no set. The person is told which, and
    // the controls are put back to the view that stays.
    if (current.Action == A::svtaRejectNonCharacterMode || current.Action == A::svtaRejectMissingCharacterSet) {
        screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowInformation,
             current.Action == A::svtaRejectNonCharacterMode
                 ? AppMessageText("Widok ukladu ekranu wymaga znakowego trybu graficznego.")
                 : AppMessageText("Brak charsetu potrzebnego do edycji ukladu ekranu."));
        screen_feature_coordinator_cpp::CallSlot(FUi.RefreshScreenList);
        screen_feature_coordinator_cpp::CallSlot(FUi.UpdateTopModeButtons);
        const std::uint32_t id = FSession->ActiveScreenContext().ActiveScreenId();
        // Stores the picture view for this screen. Without it the next opening would prefer the
        // layout view again, be refused again and show the same message.
        FWorkspace->RememberView(id, false);
        return;
    }
    // Preparing the character document can itself bring the editor into the wanted view, which
    // leaves nothing to apply.
    if (current.Action == A::svtaNone) return;
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnApplyScreenViewTransition, current.Action);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateTopModeButtons);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCanvasSize, true);
    screen_feature_coordinator_cpp::CallSlot(FUi.RefreshScreenList);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateStatus);
    // Must follow the transition, since it stores the view current at that moment; called earlier
    // it would store the view being left.
    RememberActiveScreenViewMode();
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSaveSettings);
}

// Edits the name, size, mode and geometry of a screen. The entries are shown from the live session
// and applied to it, so a screen that is not open is opened first.
void TScreenFeatureCoordinator::EditScreenProperties(std::uint32_t AScreenId)
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    const TScreenDocument* screen = context.Project().FindScreenById(AScreenId);
    if (screen == nullptr) return;
    if (AScreenId != context.ActiveScreenId()) {
        // The same way as the screen list, so the veto, the editors and the undo history behave alike.
        OpenScreen(AScreenId);
        // The opening may have been refused or vetoed. Going on would put the live picture of
        // another screen into this screen's dialog.
        if (context.ActiveScreenId() != AScreenId) return;
        // The switch runs callbacks that may rebuild the project, so the pointer from before it is
        // not used again.
        screen = context.Project().FindScreenById(AScreenId);
        if (screen == nullptr) return;
    }
    // The size, mode and geometry come from the session, not from the stored screen, which gets
    // the live state only when it is captured and can lag behind the latest edits.
    TNewScreenOptions defaults;
    defaults.Name = screen->Name();
    defaults.Width = FSession->Image().Width();
    defaults.Height = FSession->Image().Height();
    defaults.GraphicsMode = FSession->GraphicsMode();
    defaults.ProportionalPixels = FSession->ProportionalPixels();
    defaults.Geometry = FSession->ScreenGeometry();
    TNewScreenOptions result = defaults;
    // Measured after the screen was opened, because opening alone changes what the project file
    // holds.
    const TProjectFileTotals now = MeasureProjectFile(*FSession);
    const TDialogAcceptCheck<TNewScreenOptions> fits = screen_feature_coordinator_cpp::GrowthCheck<TNewScreenOptions>(
        now, AppMessageText("Parametry ekranu"),
        // The name is counted once for the sizes a proposal tries with it, the picture made aside
        // once for them all.
        [this, names = std::make_shared<std::map<std::string, TProjectFileTotals>>(),
         picture = std::make_shared<TLivePictureGrowth>(*FSession, now)](const TNewScreenOptions& AOptions) {
            // The check and the proposal each hold a copy of this function, and the shared
            // pointers make them use one name cache and one picture count. Trying ten sizes under
            // one name measures the name once.
            auto named = names->find(AOptions.Name);
            if (named == names->end()) named = names->emplace(AOptions.Name, ScreenNameGrowth(AOptions.Name)).first;
            return ScreenPropertiesGrowth(*picture, AOptions, named->second);
        },
        screen_feature_coordinator_cpp::ScreenOfFittingSize({FSession->Image().Width(), FSession->Image().Height()}));
    // A missing dialog counts as a cancelled one, here and in the other commands.
    if (!FDialogs.ExecuteScreenPropertiesDialog || !FDialogs.ExecuteScreenPropertiesDialog(defaults, fits, result))
        return;
    // The dialog's result is handed to a method that checks everything again, so it can also be
    // called with options that come from elsewhere.
    ApplyScreenProperties(AScreenId, result);
}

// Applies the entries to the live session through the same callbacks that the single commands use,
// as one undo step. It goes by the session, so AScreenId is expected to be the open screen.
void TScreenFeatureCoordinator::ApplyScreenProperties(std::uint32_t AScreenId,
                                                      const TNewScreenOptions& AOptions)
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    if (context.Project().FindScreenById(AScreenId) == nullptr) return;
    TLivePictureGrowth picture(*FSession);
    if (!ProjectCanGrow(ScreenPropertiesGrowth(picture, AOptions, ScreenNameGrowth(AOptions.Name)),
                        AppMessageText("Parametry ekranu")))
        return;
    // The undo step is pushed before capture is suppressed, and the calls below then run with it
    // suppressed. In the other order this step itself could be lost; without suppression resizing,
    // mode and geometry could each leave a step of their own.
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnPushUndo, AppMessageText("Parametry ekranu"));
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSetUndoCaptureSuppressed, true);
    // Kept to be put back afterwards, so that whatever the callbacks do to the session's file
    // name, the project stays tied to the same file.
    const std::string fileName = FSession->CurrentFileName();
    // Run on success and on failure alike, so both paths leave the same state behind.
    auto restore = [&] {
        FSession->SetCurrentFileName(fileName);
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSetUndoCaptureSuppressed, false);
    };
    try {
        // A function because it is asked again after each change: a mode change can alter the
        // height, so an answer from before it would be stale.
        auto sizeDiffers = [&] {
            return FSession->Image().Width() != AOptions.Width || FSession->Image().Height() != AOptions.Height;
        };
        // For a character mode the size is set before the mode. Going from a 160 x 96 bitmap to
        // 320 x 192 characters resizes here, changes the mode, and resizes again below only if the
        // mode change altered the size.
        if (GetAtariGraphicsModeInfo(AOptions.GraphicsMode).CharacterMode && sizeDiffers())
            screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnResizeCanvas, AOptions.Width, AOptions.Height);
        if (AOptions.GraphicsMode != FSession->GraphicsMode() ||
            AOptions.ProportionalPixels != FSession->ProportionalPixels())
            screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSetGraphicsMode, AOptions.GraphicsMode, AOptions.ProportionalPixels);
        // For a bitmap mode this is the one place where the size is set; for a character mode it
        // corrects what the mode change did to the size set above.
        if (sizeDiffers()) screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnResizeCanvas, AOptions.Width, AOptions.Height);
        // The geometry setter reshapes the canvas even for equal values.
        if (!(AOptions.Geometry == FSession->ScreenGeometry()))
            screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSetScreenGeometry, AOptions.Geometry);
        if (TScreenDocument* active = context.ActiveScreen()) active->SetName(AOptions.Name);
        // The stored screen is brought up to date last, once the size, mode, geometry and name are
        // final, and while undo capture is still suppressed.
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnCaptureActiveScreen);
    } catch (...) {
        // Without this an exception from a callback would leave undo capture switched off for the
        // rest of the session. The exception itself goes on to the caller.
        restore();
        throw;
    }
    restore();
    FSession->SetModified(true);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCaption);
    screen_feature_coordinator_cpp::CallSlot(FUi.RefreshScreenList);
}

// The list and the options share one popup; the flag passed to it is false for the list and true
// for the options.
void TScreenFeatureCoordinator::ShowList()
{
    screen_feature_coordinator_cpp::CallSlot(FUi.RefreshScreenList);
    screen_feature_coordinator_cpp::CallSlot(FWindows.ShowScreenPopup, false);
}

void TScreenFeatureCoordinator::ShowOptions()
{
    screen_feature_coordinator_cpp::CallSlot(FUi.RefreshScreenList);
    screen_feature_coordinator_cpp::CallSlot(FWindows.ShowScreenPopup, true);
}

// The common end of commands that add, remove or rename a screen. The world map selection is put
// in order before the preview is refreshed, as the preview reads its screen from that controller.
void TScreenFeatureCoordinator::ScreenProjectChanged()
{
    FSession->SetModified(true);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCaption);
    screen_feature_coordinator_cpp::CallSlot(FUi.RefreshScreenList);
    RefreshWorldMaps();
    RefreshPreview();
    screen_feature_coordinator_cpp::CallSlot(FUi.InvalidateViews);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateStatus);
}

// Opens a screen for a step that is already under way. Callers push their undo step before this
// and call ScreenProjectChanged after it.
void TScreenFeatureCoordinator::OpenCreatedScreen(std::uint32_t AScreenId)
{
    FWorkspace->SetSelectedScreenId(AScreenId);
    // The step that made or chose the screen checked what opening it adds.
    OpenScreen(AScreenId, false);
}

// Makes a screen from the dialog's entries and opens it. The screen is sized and counted aside
// while the dialog is open, so the project stays unchanged until the entries are accepted and
// checked once more.
void TScreenFeatureCoordinator::NewScreen()
{
    using namespace screen_feature_coordinator_cpp;
    TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    const std::string step = AppMessageText("Nowy ekran");
    // Nothing typed could help when the project has no room for a screen of one pixel.
    if (!ProjectCanGrow({.Screens = 1, .ScreenPixels = 1}, step)) return;
    TNewScreenOptions defaults;
    // The number offered is the count plus one: a project of three screens proposes number 4.
    defaults.Name = AppTextFmt("default.screen_name", "Ekran %d", {project.ScreenCount() + 1});
    defaults.Width = FSession->Image().Width();
    defaults.Height = FSession->Image().Height();
    defaults.GraphicsMode = FSession->GraphicsMode();
    defaults.ProportionalPixels = FSession->ProportionalPixels();
    defaults.Geometry = FSession->ScreenGeometry();
    const TProjectFileTotals now = MeasureProjectFile(*FSession);
    // Runs before result is copied from defaults, so both start from the size it leaves. The check
    // built below covers the sizes typed afterwards.
    FitNewScreenSize(now, defaults.GraphicsMode, defaults.Width, defaults.Height);
    TNewScreenOptions result = defaults;
    // The screen as the step makes and opens it, counted by the writers.
    const auto counts = std::make_shared<TNewScreenGrowth>(*FSession, now);
    // The counter cannot be copied, while the functions stored in the check must be, so they share
    // it through a pointer. The last check below then reuses the screen staged for the dialog.
    const auto growth = [counts](const TNewScreenOptions& AOptions) { return (*counts)(AOptions); };
    const TDialogAcceptCheck<TNewScreenOptions> fits =
        GrowthCheck<TNewScreenOptions>(now, step, growth, ScreenOfFittingSize(NothingToKeep));
    if (!FDialogs.ExecuteNewScreenDialog || !FDialogs.ExecuteNewScreenDialog(defaults, fits, result)) return;
    // Checked again on the final result, since nothing here guarantees that the dialog ran the
    // check on the entries it returned.
    if (!ProjectCanGrow(growth(result), step)) return;
    CallSlot(FCallbacks.OnPushUndo, step);
    // These options must be filled as TNewScreenGrowth fills them. A field set in one place alone
    // would make the measured growth differ from the screen added.
    TScreenWorkspaceCreateOptions options;
    options.Name = result.Name;
    options.Width = result.Width;
    options.Height = result.Height;
    options.GraphicsMode = result.GraphicsMode;
    options.ProportionalPixels = result.ProportionalPixels;
    options.Geometry = result.Geometry;
    options.TileWidth = static_cast<std::uint16_t>(FSession->TileWidth());
    options.TileHeight = static_cast<std::uint16_t>(FSession->TileHeight());
    // Just the id is kept, because opening the screen runs callbacks after which a reference into
    // the project might no longer hold.
    const std::uint32_t id =
        TScreenWorkspaceController::AddConfiguredScreen(&project, &FSession->CharacterDocument(), options).Id();
    OpenCreatedScreen(id);
    ScreenProjectChanged();
}

// The interactive wrapper: LoadScreenFromFile reports a failure by throwing, and here it becomes a
// message.
void TScreenFeatureCoordinator::LoadScreen()
{
    std::string fileName;
    if (!FDialogs.ChooseScreenLoadFile || !FDialogs.ChooseScreenLoadFile(fileName)) return;
    try {
        LoadScreenFromFile(fileName);
    } catch (const std::exception& error) {
        screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowError,
                                                 screen_feature_coordinator_cpp::ExceptionText(error));
    }
}

// Throws when the file cannot be read or the project has no room for the screen. The file is read
// twice: once into a project aside to find that out, then into the real one.
const TScreenDocument& TScreenFeatureCoordinator::LoadScreenFromFile(const std::string& AFileName)
{
    TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    {
        // A trial read aside: a file that fails, or a screen the project file could not hold beside
        // the others once it is opened, leaves no undo step and the redo history.
        TScreenWorldProject staging;
        const TScreenDocument& loaded = LoadScreenFile(AFileName, &staging);
        const TProjectFileTotals now = MeasureProjectFile(*FSession);
        // The screen is measured as added and opened at once, because OpenCreatedScreen below
        // opens it without a further check.
        CheckProjectFileGrowth(now, LiveProjectGrowth(*FSession, now, {.AddedScreen = &loaded, .OpenedScreen = &loaded}),
                               AppMessageText("Wczytanie ekranu"));
    }
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnPushUndo, AppMessageText("Wczytanie ekranu"));
    // The reference returned by the loader is used for its id and then dropped; the value returned
    // at the end is looked up again after the opening and the refresh.
    const std::uint32_t id = LoadScreenFile(AFileName, &project).Id();
    OpenCreatedScreen(id);
    ScreenProjectChanged();
    return *project.FindScreenById(id);
}

// Copies a screen under a typed name and opens the copy. The same test runs with an empty name
// before the dialog, with the typed name inside it, and each time a real copy is made aside and
// measured.
void TScreenFeatureCoordinator::DuplicateScreen(std::uint32_t AScreenId)
{
    TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    const TScreenDocument* screen = project.FindScreenById(AScreenId);
    if (screen == nullptr) return;
    const std::string step = AppMessageText("Duplikowanie ekranu");
    const TProjectFileTotals now = MeasureProjectFile(*FSession);
    // The copy as the step makes and opens it, under the name typed.
    const auto refusal = [&](const std::string& AName) {
        // Looked up on each call rather than captured, as this runs from inside the dialog. A
        // screen that is gone gives no refusal here; the command itself stops further down.
        const TScreenDocument* source = FSession->ActiveScreenContext().Project().FindScreenById(AScreenId);
        if (source == nullptr) return std::optional<std::string>();
        TScreenWorldProject staging;
        const TScreenDocument& copy = StageDuplicate(*source, std::string(TrimBlanks(AName)), staging);
        return StepRefusal(now, {.AddedScreen = &copy, .OpenedScreen = &copy}, step);
    };
    std::string name = screen->Name() + AppText("dialog.name.copy_suffix", " kopia");
    // Asked before the name with the shortest one (nothing typed could help then), and again with
    // the name typed.
    if (const std::optional<std::string> refused = refusal({})) {
        screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowError, *refused);
        return;
    }
    const TDialogAcceptCheck<std::string> fits = [&](const std::string& AName, std::string& AError) {
        // The general rules for a name come first; the costly copy is made only for a name that
        // passes them.
        if (!ProjectNameEntryFits(AName, AError)) return false;
        // A blank name is let through as valid, and the command then ends quietly without a copy
        // instead of reporting an error.
        if (TrimBlanks(AName).empty()) return true;
        const std::optional<std::string> refused = refusal(AName);
        if (refused) AError = *refused;
        return !refused;
    };
    if (!FDialogs.InputQuery ||
        !FDialogs.InputQuery(AppText("dialog.screen.duplicate.title", "Duplikuj ekran"),
                             AppText("dialog.common.name", "Nazwa:"), fits, name))
        return;
    name = std::string(TrimBlanks(name));
    if (name.empty()) return;
    // The live picture has to be in the stored screen before it is copied, or the copy would miss
    // the latest edits. For another screen the stored state is already the current one.
    if (AScreenId == FSession->ActiveScreenContext().ActiveScreenId())
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnCaptureActiveScreen);
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnPushUndo, AppMessageText("Duplikowanie ekranu"));
    // The capture and the undo push may have changed the project, so the source is found again
    // before it is copied.
    screen = project.FindScreenById(AScreenId);
    if (screen == nullptr) return;
    const std::uint32_t id = project.DuplicateScreen(screen, name).Id();
    OpenCreatedScreen(id);
    ScreenProjectChanged();
}

// Makes the copy that DuplicateScreen would make, without touching the project. The result lives
// inside AStaging and is valid only as long as that is.
const TScreenDocument& TScreenFeatureCoordinator::StageDuplicate(const TScreenDocument& ASource,
                                                                 const std::string& AName,
                                                                 TScreenWorldProject& AStaging) const
{
    // A screen that is not open has no newer live state, so its stored form can be copied
    // directly.
    if (&ASource != FSession->ActiveScreenContext().ActiveScreen()) return AStaging.DuplicateScreen(&ASource, AName);
    // The active screen is copied once the live picture is captured into it.
    TScreenDocument& captured = AStaging.AddScreen(ASource.Name(), 1, 1);
    // Replaces the 1 x 1 placeholder with the stored screen, and the live state is then captured
    // over it, so the real screen stays as it was. AStaging ends up with two screens, of which the
    // returned copy is the one to measure.
    captured.Assign(&ASource);
    // Just a character mode has a layout to take over; in a bitmap mode the picture alone is
    // captured.
    if (LiveCharacterMode()) captured.CaptureCharacterLayout(&FSession->CharacterDocument());
    captured.Capture(&FSession->LiveDocument());
    return AStaging.DuplicateScreen(&captured, AName);
}

// Changes the name alone, so a screen need not be open to be renamed. The growth is measured for
// the trimmed name, the form in which it is stored.
void TScreenFeatureCoordinator::RenameScreen(std::uint32_t AScreenId)
{
    TScreenDocument* screen = FSession->ActiveScreenContext().Project().FindScreenById(AScreenId);
    if (screen == nullptr) return;
    std::string name = screen->Name();
    const std::string step = AppMessageText("Zmiana nazwy ekranu");
    // A longer name takes more of the file, and twice where a save names the layout after it.
    const TDialogAcceptCheck<std::string> fits = [this, AScreenId, &step](const std::string& AName,
                                                                          std::string& AError) {
        if (!ProjectNameEntryFits(AName, AError)) return false;
        const std::string trimmed(TrimBlanks(AName));
        if (trimmed.empty()) return true;
        const std::optional<std::string> refusal =
            StepRefusal(MeasureProjectFile(*FSession), {.RenamedScreenId = AScreenId, .NewName = trimmed}, step);
        if (refusal) AError = *refusal;
        return !refusal;
    };
    if (!FDialogs.InputQuery ||
        !FDialogs.InputQuery(AppText("dialog.screen.rename.title", "Zmien nazwe ekranu"),
                             AppText("dialog.common.name", "Nazwa:"), fits, name))
        return;
    name = std::string(TrimBlanks(name));
    // A blank name, or one that SameAsciiText takes for the present one, ends the command without
    // an undo step and without marking the project as modified.
    if (name.empty() || SameAsciiText(name, screen->Name())) return;
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnPushUndo, AppMessageText("Zmiana nazwy ekranu"));
    // The undo push is a callback, so the screen is found again before it is renamed.
    screen = FSession->ActiveScreenContext().Project().FindScreenById(AScreenId);
    if (screen == nullptr) return;
    screen->SetName(name);
    ScreenProjectChanged();
}

// Writes one screen to its own file. The project is not changed by it, so there is no undo step
// and no modified mark.
void TScreenFeatureCoordinator::SaveScreen(std::uint32_t AScreenId)
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    if (context.Project().FindScreenById(AScreenId) == nullptr) return;
    // The open screen is captured first so that the file holds what is on the canvas; the pointer
    // is fetched after that, not before.
    if (AScreenId == context.ActiveScreenId()) screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnCaptureActiveScreen);
    const TScreenDocument* screen = context.Project().FindScreenById(AScreenId);
    if (screen == nullptr) return;
    TScreenSaveChoice choice;
    // Lines of text shown by the file dialog, read from the stored screen after the capture, so
    // that they describe what will be written.
    choice.Metadata = {
        Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), screen->Name()}),
        AppTextFmt("file_dialog.preview.pending.dimensions", "Wymiary: %d x %d",
                   {screen->Image().Width(), screen->Image().Height()}),
        AppTextFmt("file_dialog.preview.pending.mode", "Tryb: %s",
                   {GraphicsModeText(screen->GraphicsMode())}),
        Format("%s: %d", {AppText("file_dialog.preview.charsets", "Charsety"),
                          screen->CharacterDocument().CharacterSetCount()}),
        Format("%s: %d", {AppText("file_dialog.preview.dli_entries", "Wpisy DLI"), screen->DliProgram().Count()})};
    choice.SuggestedFileName = SanitizeScreenFileName(screen->Name()) + ".orvscreen";
    std::string fileName;
    if (!FDialogs.ChooseScreenSaveFile || !FDialogs.ChooseScreenSaveFile(choice, fileName)) return;
    try {
        SaveScreenFile(fileName, screen);
    } catch (const std::exception& error) {
        screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowError,
                                                 screen_feature_coordinator_cpp::ExceptionText(error));
    }
}

// Returns true only when the screen was deleted; false covers an unknown id, a last screen, a
// refusal and a cancelled question. AConfirm skips the question alone, not the other tests.
bool TScreenFeatureCoordinator::DeleteScreen(std::uint32_t AScreenId, bool AConfirm)
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    TScreenWorldProject& project = context.Project();
    const TScreenDeletionPlan plan =
        TScreenWorkspaceController::PlanScreenDeletion(&project, AScreenId, context.ActiveScreenId());
    if (!plan.TargetExists) return false;
    // A project keeps at least one screen, so the last one cannot be removed.
    if (!plan.CanDelete) {
        screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowInformation,
                                                 AppMessageText("Projekt musi zawierac co najmniej jeden ekran."));
        return false;
    }
    // A non-zero id means that another screen has to be opened in place of the one deleted. The
    // step is then measured as a removal and an opening together, as the space freed may be what
    // makes the opening possible.
    if (plan.ActivateScreenId != 0) {
        // The screen opened in place of the deleted one takes the top of the file, and may gain a
        // layout; the live picture goes with the deleted screen.
        const std::optional<std::string> refusal =
            StepRefusal(MeasureProjectFile(*FSession),
                        {.RemovedScreenId = AScreenId, .OpenedScreen = project.FindScreenById(plan.ActivateScreenId)},
                        AppMessageText("Usuniecie ekranu"));
        if (refusal) {
            screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowError, *refusal);
            return false;
        }
        // Asked before the question and the undo push, so a veto leaves everything as it was.
        if (!AllowContextChange()) return false;
    }
    if (AConfirm) {
        std::string question =
            AppMessageTextFmt("Usunac ekran \"%s\"?", {project.FindScreenById(AScreenId)->Name()});
        // The number of cells that refer to the screen is told beforehand, because deleting it
        // empties them on the world maps.
        if (plan.UsageCount > 0)
            question += "\n\n" + AppMessageTextFmt("Ekran wystepuje na mapach %d razy. Te komorki stana sie puste.",
                                                    {plan.UsageCount});
        // Without a way to ask, the answer counts as no.
        if (!FDialogs.Confirm || !FDialogs.Confirm(question)) return false;
    }
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnPushUndo, AppMessageText("Usuniecie ekranu"));
    // The replacement is opened while the deleted screen still exists, so the editor never has a
    // missing screen open.
    if (plan.ActivateScreenId != 0) OpenCreatedScreen(plan.ActivateScreenId);
    if (context.ActiveScreenId() == AScreenId) return false; // the activation was refused
    project.DeleteScreenById(AScreenId);
    // The selection may still point to the deleted screen, so it is put in order before the lists
    // are refreshed.
    FWorkspace->NormalizeSelectedScreen(&project, context.ActiveScreenId());
    ScreenProjectChanged();
    return true;
}

// ---- screen preview ----

void TScreenFeatureCoordinator::ShowPreview()
{
    // Ties the preview to the selected map, or to none (0) if that map no longer exists.
    // PreviewOpenScreen reads this later to decide whether the person gets a way back to the map.
    TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    const std::uint32_t mapId = FWorldMapWorkspace->SelectedMapId();
    FWorldMapWorkspace->SetScreenPreviewMapId(project.FindMapById(mapId) != nullptr ? mapId : 0);
    screen_feature_coordinator_cpp::CallSlot(FWindows.ShowPreviewWindow);
}

// Does nothing without a window. If the screen the preview showed is gone, for example after a
// deletion, it falls back to the open screen.
void TScreenFeatureCoordinator::RefreshPreview()
{
    if (!FWindows.PreviewWindowExists || !FWindows.PreviewWindowExists()) return;
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    if (context.Project().FindScreenById(FWorldMapWorkspace->SelectedScreenId()) == nullptr)
        FWorldMapWorkspace->SetSelectedScreenId(context.ActiveScreenId());
    screen_feature_coordinator_cpp::CallSlot(FWindows.UpdatePreview, FWorldMapWorkspace->SelectedScreenId());
}

// Gathers changes into one delayed capture: ten calls while the timer runs start it once and lead
// to one capture.
void TScreenFeatureCoordinator::SchedulePreviewRefresh()
{
    // Set before the tests below, so a change made while the window is hidden is not forgotten;
    // the next flush captures it.
    FPreviewCapturePending = true;
    if (FPreviewTimerRunning) return;
    if (!FWindows.PreviewWindowExists || !FWindows.PreviewWindowExists()) return;
    if (!FWindows.PreviewWindowVisible || !FWindows.PreviewWindowVisible()) return;
    FPreviewTimerRunning = true;
    screen_feature_coordinator_cpp::CallSlot(FWindows.StartRefreshTimer);
}

// Ends the delay and captures now if anything is waiting. With nothing waiting it still stops the
// timer, so it may be called at any time.
void TScreenFeatureCoordinator::FlushPreviewRefresh()
{
    FPreviewTimerRunning = false;
    screen_feature_coordinator_cpp::CallSlot(FWindows.StopRefreshTimer);
    if (!FPreviewCapturePending) return;
    // Cleared before the capture, so a new request made while capturing is kept instead of being
    // wiped out afterwards.
    FPreviewCapturePending = false;
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnCaptureActiveScreen);
}

// Drops the waiting capture without carrying it out. The difference from flushing matters when the
// live picture must not be written into the stored screen.
void TScreenFeatureCoordinator::CancelPreviewRefresh()
{
    FPreviewTimerRunning = false;
    screen_feature_coordinator_cpp::CallSlot(FWindows.StopRefreshTimer);
    FPreviewCapturePending = false;
}

void TScreenFeatureCoordinator::SelectPreviewScreen(std::uint32_t AScreenId)
{
    screen_feature_coordinator_cpp::CallSlot(FWindows.SelectPreviewScreen, AScreenId);
}

void TScreenFeatureCoordinator::InvalidatePreviewScreen(std::uint32_t AScreenId)
{
    screen_feature_coordinator_cpp::CallSlot(FWindows.InvalidatePreviewScreen, AScreenId);
}

void TScreenFeatureCoordinator::InvalidateAllPreviews()
{
    screen_feature_coordinator_cpp::CallSlot(FWindows.InvalidateAllPreviews);
}

// Stores the choice made in the preview and saves it with the settings. It does not open the
// screen; PreviewOpenScreen does that.
void TScreenFeatureCoordinator::PreviewSelectionChanged(std::uint32_t AScreenId)
{
    FWorldMapWorkspace->SetSelectedScreenId(AScreenId);
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSaveSettings);
}

// The link to a map is dropped with the window, so a later opening finds no map here to offer as
// the way back.
void TScreenFeatureCoordinator::PreviewClosed()
{
    FWorldMapWorkspace->SetScreenPreviewMapId(0);
    screen_feature_coordinator_cpp::CallSlot(FWindows.PreviewWindowClosed);
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSaveSettings);
}

// Opens a screen chosen in the preview. It works from a plan that is not given the screen lists,
// so a refusal here has no selection to put back, unlike in OpenScreen.
void TScreenFeatureCoordinator::PreviewOpenScreen(std::uint32_t AScreenId)
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    TScreenWorldProject& project = context.Project();
    const TScreenActivationPlan plan = TScreenWorkspaceController::PlanScreenActivation(
        project.FindScreenById(AScreenId) != nullptr, AScreenId, context.ActiveScreenId(), State());
    if (!plan.ValidTarget) return;
    // Refused before the way back to the map is set.
    if (!CanOpenScreen(AScreenId)) return;
    FWorldMapWorkspace->SetSelectedScreenId(AScreenId);
    // From the world map editor the callback takes over the whole switch, and the way back is not
    // set here.
    if (plan.LeaveWorldMap) {
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnLeaveWorldMapEditor, AScreenId, true, true);
        return;
    }
    // With the preview tied to map 3 and screen 7 chosen, the target becomes map 3 and screen 7,
    // and WorldMapBackClick returns to map 3. Without a valid map an older target is cleared, so
    // the button cannot lead to an unrelated map.
    const std::uint32_t previewMapId = FWorldMapWorkspace->ScreenPreviewMapId();
    if (project.FindMapById(previewMapId) != nullptr)
        FWorldMapWorkspace->SetReturnTarget(previewMapId, AScreenId, false);
    else
        FWorldMapWorkspace->ClearReturnTarget();
    // The main window's activation, as the screen list uses, rather than the bare context switch.
    if (plan.ActivateTarget) OpenScreen(AScreenId, false);
    // Refreshed last, after the target was set or cleared and the screen switched.
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateWorldMapBackButton);
}

// Carries out a floating or docking action and saves the settings only if the window really moved.
// Other actions, and missing callbacks, leave everything as it is.
void TScreenFeatureCoordinator::ExecutePreviewDockAction(TWorkspaceDockAction AAction)
{
    bool moved = false;
    if (AAction == TWorkspaceDockAction::wdaFloat) {
        moved = FWindows.FloatPreviewWindow && FWindows.FloatPreviewWindow();
    } else if (AAction >= TWorkspaceDockAction::wdaLeft && AAction <= TWorkspaceDockAction::wdaBottom) {
        const TDockEdge edge = AAction == TWorkspaceDockAction::wdaLeft    ? TDockEdge::deLeft
                               : AAction == TWorkspaceDockAction::wdaRight ? TDockEdge::deRight
                               : AAction == TWorkspaceDockAction::wdaTop   ? TDockEdge::deTop
                                                                           : TDockEdge::deBottom;
        moved = FWindows.DockPreviewWindow && FWindows.DockPreviewWindow(edge);
    }
    if (moved) screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSaveSettings);
}

// ---- world maps ----

void TScreenFeatureCoordinator::ShowWorldMapList()
{
    // Puts the selection in order first, since both the preview and the popup then read the
    // selected map.
    RefreshWorldMaps();
    ShowPreview();
    screen_feature_coordinator_cpp::CallSlot(FWindows.ShowWorldMapPopup, false, FWorldMapWorkspace->SelectedMapId());
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateTopModeButtons);
}

void TScreenFeatureCoordinator::ShowWorldMapOptions()
{
    RefreshWorldMaps();
    screen_feature_coordinator_cpp::CallSlot(FWindows.ShowWorldMapPopup, true, FWorldMapWorkspace->SelectedMapId());
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateTopModeButtons);
}

// Runs the command on the selected map. The result is not needed, as a refusal has already been
// shown by the command.
void TScreenFeatureCoordinator::ExecuteWorldMapOption(TWorldMapCommand ACommand)
{
    RunWorldMapCommand(ACommand, FWorldMapWorkspace->SelectedMapId());
}

// Runs one map command. For new, duplicate, rename, resize and delete, true means that the project
// was changed; load, save and export return true once they were started, even if the person
// cancelled.
bool TScreenFeatureCoordinator::RunWorldMapCommand(TWorldMapCommand ACommand, std::uint32_t AMapId)
{
    TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    TWorldMap* map = project.FindMapById(AMapId);
    using C = TWorldMapCommand;
    // Loading and making a map need no existing one; the other commands stop here on an unknown
    // id, so the cases below may use map without a test.
    if (map == nullptr && ACommand != C::wmcLoad && ACommand != C::wmcNew) return false;
    switch (ACommand) {
    case C::wmcLoad:
        WorldMapLoad();
        return true;
    case C::wmcSave:
        WorldMapSave(AMapId);
        return true;
    case C::wmcExport:
        WorldMapExport(AMapId);
        return true;
    case C::wmcNew: {
        const std::string step = AppMessageText("Nowa mapa swiata");
        const TProjectFileTotals now = MeasureProjectFile(*FSession);
        // The totals are captured by reference, which holds because this function and the check
        // made from it are used within this case, while now exists.
        const auto growth = [&now](const TWorldMapDialogOptions& AOptions) {
            return screen_feature_coordinator_cpp::NewWorldMapGrowth(now, AOptions.Width, AOptions.Height,
                                                                     TrimBlanks(AOptions.Name));
        };
        // Nothing typed could help when not even a map of one cell fits.
        if (!ProjectCanGrow(screen_feature_coordinator_cpp::NewWorldMapGrowth(now, 1, 1), step)) return false;
        // The size offered is the default of the options type, not that of the selected map.
        TWorldMapDialogOptions defaults;
        defaults.Name = AppTextFmt("default.world_map_name", "Mapa swiata %d", {project.MapCount() + 1});
        const TDialogAcceptCheck<TWorldMapDialogOptions> fits =
            screen_feature_coordinator_cpp::GrowthCheck<TWorldMapDialogOptions>(
                now, step, growth, screen_feature_coordinator_cpp::WorldMapOfFittingSize(NothingToKeep));
        // The dialog opens with a size that fits.
        if (std::string ignored; !fits(defaults, ignored))
            if (const std::optional<TWorldMapDialogOptions> fitting = fits.Proposal(defaults)) defaults = *fitting;
        TWorldMapDialogOptions result = defaults;
        if (!FDialogs.ExecuteWorldMapDefinitionDialog ||
            !FDialogs.ExecuteWorldMapDefinitionDialog(AppText("dialog.world_map.new.title", "Nowa mapa swiata"), true,
                                                      false, defaults, fits, result))
            return false;
        // The final entries are checked once more, so an accepted dialog alone does not decide
        // what is added to the project.
        if (!ProjectCanGrow(growth(result), step)) return false;
        WorldMapBeforeChange();
        const std::uint32_t id = project.AddMap(result.Name, result.Width, result.Height).Id();
        FWorldMapWorkspace->SetSelectedMapId(id);
        WorldMapChanged();
        // Runs after the map is in the project and selected. It switches the view if the map
        // editor is already shown, and the call below then enters the editor in any case.
        WorldMapSelectionChanged(id);
        WorldMapOpen(id);
        return true;
    }
    case C::wmcDuplicate: {
        const std::string step = AppMessageText("Duplikowanie mapy swiata");
        std::string name = map->Name() + AppText("dialog.name.copy_suffix", " kopia");
        // Asked before the name with the shortest one (nothing typed could help then), and again
        // with the name typed.
        if (!ProjectCanGrow(screen_feature_coordinator_cpp::DuplicateWorldMapGrowth(MeasureProjectFile(*FSession), *map, {}), step)) return false;
        const TDialogAcceptCheck<std::string> fits = [&](const std::string& AName, std::string& AError) {
            if (!ProjectNameEntryFits(AName, AError)) return false;
            // As with screens, a blank name passes the check and ends the command later without a
            // change. The measuring form used here writes the refusal into AError for the dialog
            // instead of showing it.
            return TrimBlanks(AName).empty() ||
                   ProjectCanGrow(screen_feature_coordinator_cpp::DuplicateWorldMapGrowth(
                                      MeasureProjectFile(*FSession), *map, std::string(TrimBlanks(AName))),
                                  step, AError);
        };
        if (!FDialogs.InputQuery ||
            !FDialogs.InputQuery(AppMessageText("Duplikuj mape swiata"), AppText("dialog.common.name", "Nazwa:"),
                                 fits, name))
            return false;
        name = std::string(TrimBlanks(name));
        if (name.empty()) return false;
        WorldMapBeforeChange();
        // The copy is selected but not opened, unlike a new map.
        const std::uint32_t id = project.DuplicateMap(map, name).Id();
        FWorldMapWorkspace->SetSelectedMapId(id);
        WorldMapChanged();
        WorldMapSelectionChanged(id);
        return true;
    }
    case C::wmcRename: {
        std::string name = map->Name();
        const std::string step = AppMessageText("Zmiana nazwy mapy swiata");
        // The present size is given along with the new name, so the difference measured comes from
        // the name alone.
        const TDialogAcceptCheck<std::string> fits = [&](const std::string& AName, std::string& AError) {
            if (!ProjectNameEntryFits(AName, AError)) return false;
            return TrimBlanks(AName).empty() ||
                   ProjectCanGrow(screen_feature_coordinator_cpp::ChangedWorldMapGrowth(
                                      MeasureProjectFile(*FSession), *map, TrimBlanks(AName), map->WidthScreens(),
                                      map->HeightScreens()),
                                  step, AError);
        };
        if (!FDialogs.InputQuery || !FDialogs.InputQuery(AppMessageText("Zmien nazwe mapy swiata"),
                                                         AppText("dialog.common.name", "Nazwa:"), fits, name))
            return false;
        name = std::string(TrimBlanks(name));
        if (name.empty() || SameAsciiText(name, map->Name())) return false;
        WorldMapBeforeChange();
        map->SetName(name);
        WorldMapChanged();
        return true;
    }
    case C::wmcResize: {
        TWorldMapDialogOptions defaults;
        defaults.Name = map->Name();
        defaults.Width = map->WidthScreens();
        defaults.Height = map->HeightScreens();
        TWorldMapDialogOptions result = defaults;
        const std::string step = AppMessageText("Zmiana rozmiaru mapy swiata");
        const TProjectFileTotals now = MeasureProjectFile(*FSession);
        // The name is held at the present one, because this command applies just the size and the
        // anchor. Shrinking a map gives a smaller total than before.
        const auto growth = [map, now](const TWorldMapDialogOptions& AOptions) {
            return screen_feature_coordinator_cpp::ChangedWorldMapGrowth(now, *map, map->Name(), AOptions.Width,
                                                                         AOptions.Height);
        };
        const TDialogAcceptCheck<TWorldMapDialogOptions> fits =
            screen_feature_coordinator_cpp::GrowthCheck<TWorldMapDialogOptions>(
                now, step, growth,
                screen_feature_coordinator_cpp::WorldMapOfFittingSize({map->WidthScreens(), map->HeightScreens()}));
        if (!FDialogs.ExecuteWorldMapDefinitionDialog ||
            !FDialogs.ExecuteWorldMapDefinitionDialog(
                AppText("dialog.world_map.resize.title", "Zmien rozmiar mapy swiata"), false, true, defaults, fits,
                result))
            return false;
        // The same size ends the command before the undo push, even if another anchor was chosen,
        // as there is nothing to move.
        if (result.Width == map->WidthScreens() && result.Height == map->HeightScreens()) return false;
        if (!ProjectCanGrow(growth(result), step)) return false;
        WorldMapBeforeChange();
        map->Resize(result.Width, result.Height, result.Anchor);
        WorldMapChanged();
        return true;
    }
    // A project may have no world maps at all, so unlike the last screen the last map can be
    // deleted. No growth is measured for a removal.
    case C::wmcDelete: {
        if (!FDialogs.Confirm || !FDialogs.Confirm(AppMessageTextFmt("Usunac mape \"%s\"?", {map->Name()})))
            return false;
        WorldMapBeforeChange();
        project.DeleteMapById(AMapId);
        // The first remaining map becomes the selected one, and 0 stands for no map when none is
        // left.
        const std::uint32_t id = project.MapCount() > 0 ? project.GetMap(0).Id() : 0;
        FWorldMapWorkspace->SetSelectedMapId(id);
        WorldMapChanged();
        WorldMapSelectionChanged(id);
        return true;
    }
    }
    return false;
}

// Must be called before a map is changed, since it records the state to go back to. The map
// commands share one name in the undo list.
void TScreenFeatureCoordinator::WorldMapBeforeChange()
{
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnPushUndo, AppMessageText("Zmiana mapy swiata"));
}

// Makes a map the current one and refreshes the editor if it is shown.
void TScreenFeatureCoordinator::WorldMapSelectionChanged(std::uint32_t AMapId)
{
    // A placement still being made is completed first, before the selection and the view move on.
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnCommitPendingWorldMapPlacement);
    FWorldMapWorkspace->SetSelectedMapId(AMapId);
    // The view and canvas belong to the map only in the map editor; in another workspace just the
    // stored selection changes.
    if (State() == TEditorWorkspaceState::ewsWorldMap) {
        FWorldMapWorkspace->ActivateView(ActiveWorldMap());
        screen_feature_coordinator_cpp::CallSlot(FUi.UpdateSelectionButtonState);
        screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCanvasSize, true);
        screen_feature_coordinator_cpp::CallSlot(FUi.UpdateStatus);
    }
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSaveSettings);
}

// The map is selected before the editor is entered, because the callback takes no id and the
// editor finds its map through the selection.
void TScreenFeatureCoordinator::WorldMapOpen(std::uint32_t AMapId)
{
    FWorldMapWorkspace->SetSelectedMapId(AMapId);
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnEnterWorldMapEditor);
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSaveSettings);
}

// The common end of a command that changed a map. The canvas is resized only in the map editor,
// where its size follows from that of the map.
void TScreenFeatureCoordinator::WorldMapChanged()
{
    FSession->SetModified(true);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCaption);
    RefreshWorldMaps();
    screen_feature_coordinator_cpp::CallSlot(FUi.RefreshScreenList);
    RefreshPreview();
    if (State() == TEditorWorkspaceState::ewsWorldMap) screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCanvasSize, true);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateStatus);
}

void TScreenFeatureCoordinator::WorldMapLoad()
{
    std::string fileName;
    if (!FDialogs.ChooseWorldMapLoadFile || !FDialogs.ChooseWorldMapLoadFile(fileName)) return;
    try {
        LoadWorldMapFromFile(fileName);
    } catch (const std::exception& error) {
        screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowError, screen_feature_coordinator_cpp::ExceptionText(error));
    }
}

// Saves a map to its own file. The open screen is captured whichever screen it is, as it may be
// placed on the map and the project is handed to the writer along with the map.
void TScreenFeatureCoordinator::WorldMapSave(std::uint32_t AMapId)
{
    const TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    if (project.FindMapById(AMapId) == nullptr) return;
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnCaptureActiveScreen);
    // The capture may touch the project, so the map is looked up again.
    const TWorldMap* map = project.FindMapById(AMapId);
    if (map == nullptr) return;
    TWorldMapSaveChoice choice;
    choice.MapName = map->Name();
    choice.Width = map->WidthScreens();
    choice.Height = map->HeightScreens();
    // Counts the filled cells, not the area: a 4 x 4 map with three screens placed gives 3, not
    // 16.
    choice.Placements = CountPlacedWorldMapCells(*map);
    choice.SuggestedFileName = SanitizeScreenFileName(map->Name()) + ".orvworld";
    std::string fileName;
    if (!FDialogs.ChooseWorldMapSaveFile || !FDialogs.ChooseWorldMapSaveFile(choice, fileName)) return;
    try {
        SaveWorldMapFile(fileName, map, &project);
    } catch (const std::exception& error) {
        screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowError, screen_feature_coordinator_cpp::ExceptionText(error));
    }
}

// Exports a map as a set of files planned before any is written. The plan serves the question
// about replacing files and the writing itself, so both speak of the same files.
void TScreenFeatureCoordinator::WorldMapExport(std::uint32_t AMapId)
{
    const TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    if (project.FindMapById(AMapId) == nullptr) return;
    TWorldMapExportOptions options = DefaultWorldMapExportOptions();
    if (!FDialogs.ExecuteWorldMapExportDialog || !FDialogs.ExecuteWorldMapExportDialog(options)) return;
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnCaptureActiveScreen);
    const TWorldMap* map = project.FindMapById(AMapId);
    if (map == nullptr) return;
    // Without a planner there is no set of files to ask about or to write.
    if (!FDialogs.PlanWorldMapExport) return;
    // The set is planned for the name being chosen, so that the file dialog's question about an
    // existing manifest names every file the export would replace: one question, not two.
    std::optional<TWorldMapExportPlan> plan;
    std::string plannedFor;
    // Returns the plan for a name and makes it anew only when the name changes: asked about in the
    // file dialog and then chosen, one name is planned once. The reference holds until the next
    // call with another name.
    const auto planFor = [&](const std::string& AFileName) -> const TWorldMapExportPlan& {
        if (!plan || plannedFor != AFileName) {
            // The old plan is dropped before the new one is made. If planning throws, no plan is
            // left that could be taken for the new name's.
            plan.reset();
            plan = FDialogs.PlanWorldMapExport(AFileName, map, options);
            plannedFor = AFileName;
        }
        return *plan;
    };
    std::string askedFor;
    std::vector<std::filesystem::path> askedAbout;
    // Given to the file dialog, which calls it for the name being chosen. It notes the name and
    // the files asked about, so the code after the dialog can tell whether the person has already
    // agreed to replace exactly these.
    const auto replaceQuestion = [&](const std::string& AFileName) -> std::optional<std::string> {
        try {
            askedAbout = ExistingWorldMapExportFiles(planFor(AFileName));
            askedFor = AFileName;
            return WorldMapExportReplaceQuestion(askedAbout);
        } catch (const std::exception&) {
            // Reported once the name is chosen, when the export is planned again.
            askedFor.clear();
            return std::nullopt;
        }
    };
    std::string fileName;
    if (!FDialogs.ChooseWorldMapExportFile ||
        !FDialogs.ChooseWorldMapExportFile(SanitizeScreenFileName(map->Name()) + ".worldmap.json", replaceQuestion,
                                           fileName))
        return;
    try {
        const TWorldMapExportPlan& files = planFor(fileName);
        // The folder is looked at again after the dialog closed, as files may have appeared or
        // gone since the question.
        const std::vector<std::filesystem::path> replaced = ExistingWorldMapExportFiles(files);
        // Not asked again when the file dialog asked about these very files.
        const bool asked = askedFor == fileName && replaced == askedAbout;
        if (!replaced.empty() && !asked &&
            (!FDialogs.ConfirmReplace || !FDialogs.ConfirmReplace(WorldMapExportReplaceQuestion(replaced))))
            return;
        {
            // The inner block ends the work indicator before the message about the finished export
            // is shown.
            const std::unique_ptr<IWorkIndicator> work = BeginWork(FUi.BeginWork);
            WriteWorldMapExport(files, WorkProgressOf(work.get()));
        }
        screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowInformation,
                                                 AppMessageText("Eksport mapy swiata zostal zakonczony."));
    } catch (const std::exception& error) {
        screen_feature_coordinator_cpp::CallSlot(FDialogs.ShowError, screen_feature_coordinator_cpp::ExceptionText(error));
    }
}

// Throws on an unreadable file or too little room, so WorldMapLoad can show the error. The result
// is selected but not opened.
TWorldMap& TScreenFeatureCoordinator::LoadWorldMapFromFile(const std::string& AFileName)
{
    TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    {
        // A trial read into a copy: a file that fails, or a map (with its screens) the project file
        // could not hold beside the others, leaves no undo step and the redo history.
        TScreenWorldProject scratch;
        // The trial starts from a copy of the whole project rather than an empty one, so the
        // file's screens are added beside the existing ones just as in the real load.
        scratch.Assign(&project);
        LoadWorldMapFile(AFileName, &scratch);
        // Both projects are measured without live state, and the difference is what the file adds.
        // If the stored part goes from 10 to 12 screens, a growth of 2 is added to the totals of
        // the live project.
        CheckProjectFileGrowth(MeasureProjectFile(*FSession),
                               MeasureProjectFile(&scratch, nullptr) - MeasureProjectFile(&project, nullptr),
                               AppMessageText("Wczytanie mapy swiata"));
    }
    screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnPushUndo, AppMessageText("Zmiana mapy swiata"));
    TWorldMap& map = LoadWorldMapFile(AFileName, &project);
    FWorldMapWorkspace->SetSelectedMapId(map.Id());
    WorldMapChanged();
    return map;
}

// Brings the controller's selections in line with the present project. The back button is updated
// after that, as its target may have been affected.
void TScreenFeatureCoordinator::RefreshWorldMaps()
{
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    FWorldMapWorkspace->Normalize(&context.Project(), context.ActiveScreenId());
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateWorldMapBackButton);
}

// A lighter end than WorldMapChanged, for edits that leave the size of the map alone: the views
// are redrawn, but the preview and the canvas size are not touched.
void TScreenFeatureCoordinator::CommitWorldMapChange()
{
    FSession->SetModified(true);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCaption);
    RefreshWorldMaps();
    screen_feature_coordinator_cpp::CallSlot(FUi.RefreshScreenList);
    screen_feature_coordinator_cpp::CallSlot(FUi.InvalidateViews);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateStatus);
}

TWorldMap* TScreenFeatureCoordinator::ActiveWorldMap() const
{
    return FWorldMapWorkspace->ActiveMap(&FSession->ActiveScreenContext().Project());
}

// Finds a screen to stand for the whole map: the first in cell order that still exists. With the
// ids 0, 5, 2 and screen 5 missing, it returns screen 2. An empty map, or one without valid
// screens, gives null.
const TScreenDocument* TScreenFeatureCoordinator::WorldMapReferenceScreen(const TWorldMap* AMap) const
{
    if (AMap == nullptr) return nullptr;
    const TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    for (std::uint32_t id : AMap->ScreenIds())
        if (id != 0)
            if (const TScreenDocument* screen = project.FindScreenById(id)) return screen;
    return nullptr;
}

// Returns to the map from which a screen was opened. If that map has been deleted since, the
// target is cleared and the button refreshed, so a dead way back does not stay on offer.
void TScreenFeatureCoordinator::WorldMapBackClick()
{
    const std::uint32_t mapId = FWorldMapWorkspace->ReturnMapId();
    if (FSession->ActiveScreenContext().Project().FindMapById(mapId) != nullptr) {
        FWorldMapWorkspace->SetSelectedMapId(mapId);
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnEnterWorldMapEditor);
        screen_feature_coordinator_cpp::CallSlot(FCallbacks.OnSaveSettings);
        return;
    }
    FWorldMapWorkspace->ClearReturnTarget();
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateWorldMapBackButton);
}

// Without a scroll box or a way to read it, the stored position stays as it was instead of being
// overwritten with zero.
void TScreenFeatureCoordinator::SaveWorldMapViewState()
{
    if (!FWindows.HasScrollBox || !FWindows.HasScrollBox() || !FWindows.QueryScroll) return;
    FWorldMapWorkspace->SetScroll(FWindows.QueryScroll());
}

// Starts a pan from the pointer and the present scroll position. The pointer is taken in screen
// coordinates because scrolling moves the canvas under it: after a scroll by 10 a pointer at rest
// has a canvas position 10 further on, which would feed back into the pan.
void TScreenFeatureCoordinator::BeginWorldMapPan(int AX, int AY)
{
    if (!FWindows.HasScrollBox || !FWindows.HasScrollBox()) return;
    const TPoint screen = FWindows.CanvasToScreen ? FWindows.CanvasToScreen(TPoint{AX, AY}) : TPoint{AX, AY};
    FWorldMapWorkspace->BeginPan(screen, FWindows.QueryScroll ? FWindows.QueryScroll() : TPoint{});
    screen_feature_coordinator_cpp::CallSlot(FWindows.SetPanCursor, true);
}

// Must convert the pointer as BeginWorldMapPan does, since the two positions are compared.
void TScreenFeatureCoordinator::UpdateWorldMapPan(int AX, int AY)
{
    if (!FWindows.HasScrollBox || !FWindows.HasScrollBox()) return;
    const TPoint screen = FWindows.CanvasToScreen ? FWindows.CanvasToScreen(TPoint{AX, AY}) : TPoint{AX, AY};
    TPoint scroll;
    // False means that there is no scrolling to do, and then nothing is redrawn.
    if (!FWorldMapWorkspace->UpdatePan(screen, FWindows.QueryScrollMax ? FWindows.QueryScrollMax() : TPoint{},
                                       scroll))
        return;
    // The scroll position is set first; the row layout and the redraw that follow depend on it.
    screen_feature_coordinator_cpp::CallSlot(FWindows.SetScroll, scroll);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCharacterRowsLayout);
    screen_feature_coordinator_cpp::CallSlot(FUi.InvalidateCanvasAndThumbnail);
}

void TScreenFeatureCoordinator::EndWorldMapPan()
{
    // Releasing the button without a pan ends here, so it neither stores a scroll position nor
    // changes the cursor.
    if (!FWindows.HasScrollBox || !FWindows.HasScrollBox() || !FWorldMapWorkspace->PanActive()) return;
    FWorldMapWorkspace->EndPan();
    // The position is stored once, at the end of the pan, rather than at each movement.
    SaveWorldMapViewState();
    screen_feature_coordinator_cpp::CallSlot(FWindows.SetPanCursor, false);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateCharacterRowsLayout);
    screen_feature_coordinator_cpp::CallSlot(FUi.UpdateStatus);
}

} // namespace orvik

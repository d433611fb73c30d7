/*
 * Drives the icon command coordinator without a window: a port of small lambdas stands in for the
 * main window and writes what it is asked to do into a string log, which the tests compare in
 * order. One group uses a small port to check options and colour selection. The other adds canvas,
 * form state and a real guide coordinator to check button dispatch, confirmation questions, guides
 * and DLI entries. Session state is checked next to the log where a command must change data and
 * not only call the port. Logs are cleared before a command, because cases share one coordinator.
 */
#include "mainwindow/coordinators/MainIconCommands.h"

#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/MainFormState.h"
#include "model/CanvasGuides.h"
#include "model/DliColorProgram.h"
#include "model/EditorSession.h"
#include "model/MaskLayer.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace orvik::main_icon_commands_tests {
namespace {

using enum TShortcutAction;

// Members are built in declaration order, so Session exists before Coordinator receives its
// address. The port's lambdas capture this and touch Session and Log only when called, so the
// fixture has to outlive every command sent through Coordinator.
class IconCommandsFixture : public testing::Test {
protected:
    IconCommandsFixture() : Coordinator(&Session, MakePort()) {}

    TMainIconCommandPort MakePort()
    {
        TMainIconCommandPort port;
        port.InvalidateCanvas = [this] { Log.push_back("invalidate canvas"); };
        port.UpdateStatus = [this] { Log.push_back("status"); };
        // Reads the slot at the moment of the call, not before it. The logged number therefore
        // tells whether the session was already changed when the refresh was requested.
        port.UpdateSlots = [this] { Log.push_back("slots " + std::to_string(Session.ActiveSlot())); };
        port.UpdateModeControls = [this] { Log.push_back("mode controls"); };
        port.SetFillShape = [this](bool AFilled) { Log.push_back(AFilled ? "filled" : "outline"); };
        return port;
    }

    TEditorSession Session{8, 8};
    std::vector<std::string> Log;
    TMainIconCommandCoordinator Coordinator;
};

// The return value says whether the option was handled, and the log gives the exact order. The
// fill must come first, since the refreshes that follow show the state it sets.
TEST_F(IconCommandsFixture, TheShapeOptionsSetTheFillThenRefreshControlsCanvasAndStatus)
{
    struct TCase {
        TShortcutAction Action;
        bool Handled;
        std::vector<std::string> Log;
    };
    const TCase cases[] = {
        {saOptionShapeFilled, true, {"filled", "mode controls", "invalidate canvas", "status"}},
        {saOptionShapeOutline, true, {"outline", "mode controls", "invalidate canvas", "status"}},
        // Options of other groups pass on until their branches exist; plain commands are no options.
        {saOptionStampTile, false, {}},
        {saEditUndo, false, {}},
    };
    for (const TCase& c : cases) {
        // The fixture's log lasts through the whole loop, so without this the second case would
        // still hold the first one's four entries.
        Log.clear();
        EXPECT_EQ(Coordinator.ExecuteOption(c.Action), c.Handled) << static_cast<int>(c.Action);
        EXPECT_EQ(Log, c.Log) << static_cast<int>(c.Action);
    }
}

// Passes a port with no slot filled in, so the coordinator has to test a slot before using it. The
// option still counts as handled and the session still changes: selecting colour 3 makes slot 3
// active with nobody to refresh.
TEST_F(IconCommandsFixture, EmptySlotsAreSkipped)
{
    TMainIconCommandCoordinator bare(&Session, {});
    EXPECT_TRUE(bare.ExecuteOption(saOptionShapeFilled));
    bare.SelectColor(3);
    EXPECT_EQ(Session.ActiveSlot(), 3);
}

TEST_F(IconCommandsFixture, SelectingAColourSetsTheActiveSlotBeforeTheSlotsAreRefreshed)
{
    Coordinator.SelectColor(2);
    EXPECT_EQ(Session.ActiveSlot(), 2);
    // The entry is "slots 2" only if the session was updated first; a refresh sent too early would
    // have logged the previous slot number.
    EXPECT_EQ(Log, (std::vector<std::string>{"slots 2"}));
    // The session is required while the port is optional: a null session is refused at
    // construction, so commands need not check for it later.
    EXPECT_THROW(TMainIconCommandCoordinator(nullptr, {}), EArgumentNilException);
}


// The main window played by a port that writes what it is asked into Log; message boxes are
// answered with Reply and their texts kept.
class IconDispatchFixture : public testing::Test {
protected:
    // The coordinator is built here and not in the initialiser list because its parts need the
    // address of Canvas filled in first. State is attached afterwards through its own call, before
    // any command runs.
    IconDispatchFixture()
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Log.push_back("ask " + ABox.Text);
            return Reply;
        });
        TMainIconCommandParts parts;
        parts.MainCanvas = &Canvas;
        Coordinator = std::make_unique<TMainIconCommandCoordinator>(&Session, MakePort(), parts);
        Coordinator->AttachState(&State);
        // The guides button is the guide coordinator's, reporting into the same log.
        TMainCanvasGuidePort guides;
        guides.PushProjectUndo = [this](const std::string& ADescription) { Log.push_back("project undo " + ADescription); };
        guides.UpdateTopModeButtons = [this] { Log.push_back("top buttons"); };
        guides.UpdateCanvasSize = [this] { Log.push_back("canvas size"); };
        guides.UpdateStatus = [this] { Log.push_back("status"); };
        Guides = std::make_unique<TMainCanvasGuideCoordinator>(&Session, &Workspace, &Dli, &State, guides);
    }
    // The message box handler is set through a free function and its lambda holds this. It has to
    // be removed here, or a later message box would call into a destroyed fixture.
    ~IconDispatchFixture() override { SetAppMessageBoxHandler({}); }

    TMainIconCommandPort MakePort()
    {
        TMainIconCommandPort port;
        // Makes a slot that logs a fixed text. The inner lambda copies AText, because the
        // parameter is gone by the time the slot is called.
        const auto note = [this](std::string AText) { return [this, AText] { Log.push_back(AText); }; };
        port.PushUndo = note("undo");
        port.PushProjectUndo = [this](const std::string& ADescription) { Log.push_back("project undo " + ADescription); };
        port.CommitImageChange = [this](bool) { Log.push_back("commit"); };
        port.ClearPmgScope = [this](bool ASelection) { Log.push_back(ASelection ? "clear pmg selection" : "clear pmg"); };
        port.QueryPmgEditActive = [this] { return PmgEditing; };
        port.QueryEditModeIndex = [this] { return EditMode; };
        // Stores the index without logging; EditModeChanged logs the stored value. An entry such
        // as "edit mode 1" thus proves that the index was set before the change was announced. The
        // mask opacity pair below works the same way.
        port.SetEditModeIndex = [this](std::int32_t AIndex) { EditMode = AIndex; };
        port.EditModeChanged = [this](TIconButtonId) { Log.push_back("edit mode " + std::to_string(EditMode)); };
        port.QueryMaskOpacity = [this] { return Opacity; };
        port.SetMaskOpacityTrack = [this](std::int32_t AValue) { Opacity = AValue; };
        port.MaskOpacityChanged = [this](TIconButtonId) { Log.push_back("opacity " + std::to_string(Opacity)); };
        port.SetButtonDown = [this](TIconButtonId, bool ADown) { Log.push_back(ADown ? "down" : "up"); };
        port.SaveSettings = note("save");
        port.InvalidateCanvas = note("invalidate canvas");
        port.InvalidateCanvasThumbnail = note("invalidate canvas and thumbnail");
        port.UpdateStatus = note("status");
        port.UpdateTopModeButtons = note("top buttons");
        port.UpdateCanvasSize = [this](bool) { Log.push_back("canvas size"); };
        port.SetGraphicsMode = [this](TAtariGraphicsMode AMode, bool AProportional) {
            Log.push_back("mode " + std::to_string(static_cast<int>(AMode)) + (AProportional ? " square" : ""));
        };
        port.SetScreenGeometry = [this](const TAtariScreenGeometry& AGeometry) {
            // Logs the width mode and the sum of the four overscan sides, so one number shows
            // whether the border is gone: 16 + 8 + 16 + 8 gives 48, and switching overscan off has
            // to give 0.
            Log.push_back("geometry " + std::to_string(static_cast<int>(AGeometry.WidthMode)) + " " +
                          std::to_string(AGeometry.OverscanLeft + AGeometry.OverscanTop + AGeometry.OverscanRight +
                                         AGeometry.OverscanBottom));
        };
        port.ExecuteClear = [this](const TClearImageOption& AOption) {
            Log.push_back("clear " + std::to_string(static_cast<int>(AOption.Action)) + (AOption.SelectionOnly ? " in selection" : ""));
        };
        port.ExecuteScreenAssetCommand = [this](int AIndex) { Log.push_back("screen asset " + std::to_string(AIndex)); };
        port.EditScreenProperties = note("screen properties");
        port.ShowTilePreview = note("tile preview");
        port.ExecuteTileSetCommand = [this](int AIndex) { Log.push_back("tile set " + std::to_string(AIndex)); };
        // Guides is still empty when this slot is made in the constructor. The pointer is read
        // only when the button is pressed, by which time the guide coordinator exists.
        port.ToggleCanvasGuides = [this] { Guides->ToggleCanvasGuidesCommand(); };
        port.AddDliEntryAtLine = [this](int ALine) { Log.push_back("add dli " + std::to_string(ALine)); };
        port.EditDliColors = [this](int ALine) { Log.push_back("edit dli " + std::to_string(ALine)); };
        return port;
    }

    // Presses a button as if it had sent the command itself and returns only what that press
    // logged. The log is returned as a copy, so a later press does not alter an earlier result.
    std::vector<std::string> Icon(TIconButtonId AButton)
    {
        Log.clear();
        Coordinator->ExecuteIcon(AButton, TMainCommandSender::Button(AButton));
        return Log;
    }

    TEditorSession Session{8, 8};
    TMainCanvasController Canvas;
    TMainFormState State;
    TWorkspaceStateController Workspace;
    TDliWorkspaceController Dli;
    std::unique_ptr<TMainIconCommandCoordinator> Coordinator;
    std::unique_ptr<TMainCanvasGuideCoordinator> Guides;
    std::vector<std::string> Log;
    TModalResult Reply = mrNo;
    bool PmgEditing = false;
    // Starting at 2 lets the toggle test cover a mode other than 0 and 1: the first press leads to
    // 1, and the next ones alternate between 0 and 1.
    std::int32_t EditMode = 2;
    std::int32_t Opacity = 30;
};

// The rows depend on one another, as state carries over from press to press. Opacity goes from 30
// to 0 and then to 45, so switching back on uses a fixed value and not the earlier 30. The tile
// grid starts off and the pixel grid on, hence "down" for one and "up" for the other; only the
// tile grid refreshes the thumbnail as well.
TEST_F(IconDispatchFixture, ToggleButtonsFlipTheirValue)
{
    using enum TIconButtonId;
    struct TCase {
        TIconButtonId Button;
        std::vector<std::string> Log;
    };
    const TCase cases[] = {
        {ibEditMode, {"edit mode 1"}},
        {ibEditMode, {"edit mode 0"}},
        {ibEditMode, {"edit mode 1"}},
        {ibMaskOverlay, {"opacity 0"}},
        {ibMaskOverlay, {"opacity 45"}},
        {ibTileGrid, {"down", "save", "invalidate canvas and thumbnail", "status"}},
        {ibPixelGrid, {"up", "save", "invalidate canvas", "status"}},
    };
    for (const TCase& c : cases) EXPECT_EQ(Icon(c.Button), c.Log) << static_cast<int>(c.Button);
    EXPECT_TRUE(State.TileGridVisible);
    EXPECT_FALSE(State.PixelGridVisible);
}

// A refusal must leave the question as the sole log entry, so no undo step appears for a change
// that did not happen. After a yes the undo step comes before the commit. A selection changes the
// wording for a PMG object but not for the mask.
TEST_F(IconDispatchFixture, ClearingTheMaskAsksFirstAndNoLeavesNoUndoStep)
{
    const std::string mask = "ask Wyczyscic cala maske?";
    const std::string object = "ask Wyczyscic caly aktywny obiekt PMG?";
    const std::string inSelection = "ask Wyczyscic aktywny obiekt PMG w zaznaczeniu?";
    struct TCase {
        bool Pmg;
        bool Selection;
        TModalResult Reply;
        std::vector<std::string> Log;
        bool MaskCleared;
    };
    const TCase cases[] = {
        {false, false, mrNo, {mask}, false},
        {false, true, mrYes, {mask, "undo", "commit"}, true},
        // With PMG editing on the mask is never touched.
        {true, false, mrNo, {object}, false},
        {true, false, mrYes, {object, "clear pmg"}, false},
        {true, true, mrYes, {inSelection, "clear pmg selection"}, false},
    };
    for (const TCase& c : cases) {
        // Sets the bit again for every case, since an accepted mask clearing in an earlier row has
        // removed it.
        Session.Mask().SetBit(3, 3, true);
        PmgEditing = c.Pmg;
        Reply = c.Reply;
        if (c.Selection) Canvas.SetSelectionRect({0, 0, 4, 4});
        else Canvas.ClearSelection();
        EXPECT_EQ(Icon(TIconButtonId::ibClearMask), c.Log);
        EXPECT_EQ(Session.Mask().GetBit(3, 3), !c.MaskCleared);
    }
}

TEST_F(IconDispatchFixture, OptionEntriesReachTheirCommands)
{
    using enum TShortcutAction;
    // These settings show up in the expected logs: proportional pixels give the " square" suffix,
    // the wide geometry has overscan to remove, and the selection makes the clear command apply to
    // the selection only.
    Session.SetProportionalPixels(true);
    Session.SetScreenGeometry({TPmgScreenWidthMode::pswWide, 16, 8, 16, 8});
    Canvas.SetSelectionRect({0, 0, 2, 2});
    struct TCase {
        TShortcutAction Action;
        std::vector<std::string> Log;
    };
    const TCase cases[] = {
        // The four-colour entry is the wide-pixel mode and keeps square pixels.
        {saOptionModeFourColor, {"mode 2 square"}},
        {saOptionOverscanOff, {"geometry 2 0"}},
        {saOptionClearMask, {"clear 2 in selection"}},
        {saOptionScreenNew, {"screen asset 0"}},
        {saOptionScreenProperties, {"screen properties"}},
        {saOptionScreenRename, {"screen asset 4"}},
        // The tile-set entries act on the tile preview, shown first.
        {saOptionTileSetDelete, {"tile preview", "tile set 2"}},
    };
    for (const TCase& c : cases) {
        Log.clear();
        EXPECT_TRUE(Coordinator->ExecuteOption(c.Action)) << static_cast<int>(c.Action);
        EXPECT_EQ(Log, c.Log) << static_cast<int>(c.Action);
    }
    // Nobody to do the work: the entry passes on.
    EXPECT_FALSE(Coordinator->ExecuteOption(saOptionWorldMapNew));
}

TEST_F(IconDispatchFixture, GuidesAreShownOrHiddenOnlyWithAnActiveScreen)
{
    // With no active screen the press does nothing at all; in particular it adds no project undo
    // step.
    EXPECT_EQ(Icon(TIconButtonId::ibCanvasGuides), std::vector<std::string>{});
    (void)Session.BindLiveDocument();
    Session.ActiveScreenContext().ResetDefaultBoundScreen("A");
    // Visibility is read before the press and compared afterwards, so the test holds whichever way
    // a new screen starts.
    const bool visible = Session.ActiveScreenContext().ActiveScreen()->Guides().Visible();
    EXPECT_EQ(Icon(TIconButtonId::ibCanvasGuides),
              (std::vector<std::string>{"project undo Pokaz/ukryj linie pomocnicze", "top buttons", "canvas size", "status"}));
    EXPECT_NE(Session.ActiveScreenContext().ActiveScreen()->Guides().Visible(), visible);
    EXPECT_TRUE(Session.Modified());
}

TEST_F(IconDispatchFixture, TheCursorLinesDliEntryIsEditedAndMadeWhenMissing)
{
    // The session is 8 by 8 and the cursor's second value is 40, yet the expected line is 7, the
    // last row of the picture.
    Canvas.SetKeyboardCursorState({2, 40}, true);
    Log.clear();
    Coordinator->ExecuteDli(TShortcutAction::saDliEditCursorLine);
    EXPECT_EQ(Log, (std::vector<std::string>{"add dli 7", "edit dli 7"}));
    Session.DliProgram().Add().Line = 7;
    Log.clear();
    Coordinator->ExecuteDli(TShortcutAction::saDliEditCursorLine);
    EXPECT_EQ(Log, (std::vector<std::string>{"edit dli 7"}));
}

} // namespace
} // namespace orvik::main_icon_commands_tests

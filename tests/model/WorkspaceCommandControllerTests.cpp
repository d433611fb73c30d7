/*
 * Checks the two halves of workspace commands: planners, which turn a command plus workspace state
 * into a plain plan, and executors, which apply a plan to pictures, masks, character screens,
 * grids or a session. The planner tests feed tables of states and compare plan fields and message
 * texts, without touching a picture. The executor tests build small pictures from rows of text,
 * run a plan and read the result back as rows, so each expectation can be compared by eye.
 * Rectangles are half-open throughout: left and top belong to them, right and bottom do not.
 * Refused plans and null arguments must return false and leave the data as it was.
 */
#include "model/WorkspaceCommandController.h"

#include "model/PictureRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orvik::workspace_command_controller_tests {
namespace {

using test::ImageFromRows;
using test::MaskFromRows;
using test::RowsOfImage;
using test::RowsOfMask;
using test::TPictureRows;

TEST(WorkspaceCommandController, EditCommandsPlanTheirTargetAndTransform)
{
    using enum TWorkspaceEditCommand;
    using enum TWorkspaceCommandTarget;
    using enum TImageTransformKind;
    // WorldMap, Grid and Pmg describe the active workspace and may be set together, so the rows
    // also fix which one wins. Target and HasTransform are checked even when Supported is false.
    struct TCase {
        TWorkspaceEditCommand Command;
        bool WorldMap, Grid, Pmg;
        bool Supported;
        TWorkspaceCommandTarget Target;
        bool HasTransform;
        TImageTransformKind Kind;
        TPoint Delta;
    };
    // The world map comes before the grid, and the grid before the PMG: mirroring with Grid and
    // Pmg both set targets the character grid. Mask inversion skips the grid, going to the PMG if
    // that is on and otherwise to the picture, while undo goes to the session whatever is set. In
    // rows without a transform, itkMirrorHorizontal is only a filler.
    const std::vector<TCase> cases = {
        {wecRollLeft, false, false, false, true, wctImage, true, itkRoll, {-8, 0}},
        {wecRollRight, false, false, false, true, wctImage, true, itkRoll, {8, 0}},
        {wecRollUp, false, false, false, true, wctImage, true, itkRoll, {0, -8}},
        {wecRollDown, false, false, false, true, wctImage, true, itkRoll, {0, 8}},
        {wecMirrorVertical, false, true, true, true, wctCharacterGrid, true, itkMirrorVertical, {}},
        {wecRotateRight, false, false, true, true, wctPmg, true, itkRotateRight, {}},
        {wecMirrorHorizontal, true, false, false, false, wctWorldMap, true, itkMirrorHorizontal, {}},
        {wecCopy, true, true, true, true, wctWorldMap, false, itkMirrorHorizontal, {}},
        {wecPaste, false, true, false, true, wctCharacterGrid, false, itkMirrorHorizontal, {}},
        {wecUndo, true, true, true, true, wctSession, false, itkMirrorHorizontal, {}},
        {wecInvertMask, false, true, false, true, wctImage, true, itkInvertMask, {}},
        {wecInvertMask, false, true, true, true, wctPmg, true, itkInvertMask, {}},
    };
    for (const auto& c : cases) {
        // The 8 is the roll step. It reaches the plan only through RollDelta, as -8 or 8 on one
        // axis; commands that do not roll must leave the delta at its default.
        const TWorkspaceCommandPlan plan = PlanWorkspaceEditCommand(c.Command, 8, c.WorldMap, c.Grid, c.Pmg);
        const auto name = static_cast<int>(c.Command);
        EXPECT_EQ(plan.Supported, c.Supported) << name;
        EXPECT_EQ(plan.Target, c.Target) << name;
        EXPECT_EQ(plan.HasTransform, c.HasTransform) << name;
        // The kind has no meaning without a transform, so it is compared only when the plan has
        // one.
        if (c.HasTransform) {
            EXPECT_EQ(plan.TransformKind, c.Kind) << name;
        }
        EXPECT_EQ(plan.RollDelta, c.Delta) << name;
    }
}

TEST(WorkspaceCommandController, ClearPlansAndTheirMessages)
{
    using enum TClearImageAction;
    using enum TClearImagePlanStatus;
    const TRect selection{2, 3, 10, 12};
    // Key and Text are what the message must carry: a lookup key and the default text that goes
    // with it. Confirmation separates a question from a plain refusal.
    struct TCase {
        TClearImageAction Action;
        bool SelectionOnly, HasSelection, PmgEnabled;
        TClearImagePlanStatus Status;
        TRect Rect;
        bool Confirmation;
        const char* Key;
        const char* Text;
    };
    // The rectangle follows SelectionOnly, not the presence of a selection: clearing the mask with
    // a selection present but SelectionOnly off still covers the whole 40 by 30 picture. A plan
    // refused for lack of a selection keeps the rectangle it was handed. The PMG needs PmgEnabled,
    // and only ready plans ask for confirmation.
    const std::vector<TCase> cases = {
        {ciaNone, false, true, true, cpsNone, {0, 0, 40, 30}, false, "", ""},
        {ciaMask, true, false, true, cpsNoSelection, selection, false, "message.clear.no_selection",
         "Brak aktywnego zaznaczenia."},
        {ciaPmg, false, false, false, cpsPmgDisabled, {0, 0, 40, 30}, false, "message.clear.pmg.disabled",
         "PMG nie jest wlaczone."},
        {ciaImage, false, false, false, cpsReady, {0, 0, 40, 30}, true, "message.clear.image.all",
         "Wyczyscic obrazek w calym obrazie?"},
        {ciaImage, true, true, false, cpsReady, selection, true, "message.clear.image.selection",
         "Wyczyscic obrazek w zaznaczeniu?"},
        {ciaMask, false, true, false, cpsReady, {0, 0, 40, 30}, true, "message.clear.mask.image",
         "Wyczyscic maske w calym obrazie?"},
        {ciaMask, true, true, false, cpsReady, selection, true, "message.clear.mask.selection",
         "Wyczyscic maske w zaznaczeniu?"},
        {ciaPmg, false, false, true, cpsReady, {0, 0, 40, 30}, true, "message.clear.pmg.active_object",
         "Wyczyscic caly aktywny obiekt PMG?"},
        {ciaPmg, true, true, true, cpsReady, selection, true, "message.clear.pmg.selection",
         "Wyczyscic aktywny obiekt PMG w zaznaczeniu?"},
        {ciaAll, false, false, false, cpsReady, {0, 0, 40, 30}, true, "message.clear.image_mask.all",
         "Wyczyscic obrazek i maske w calym obrazie?"},
        {ciaAll, true, true, false, cpsReady, selection, true, "message.clear.image_mask.selection",
         "Wyczyscic obrazek i maske w zaznaczeniu?"},
    };
    for (const auto& c : cases) {
        const TClearImagePlan plan =
            PlanClearImage({c.Action, c.SelectionOnly}, c.HasSelection, selection, c.PmgEnabled, 40, 30);
        const std::string name = c.Key;
        EXPECT_EQ(plan.Status, c.Status) << name;
        EXPECT_EQ(plan.Rect, c.Rect) << name;
        const TClearOperationMessage message = ClearPlanMessage(plan);
        // Refusals need a message too, so the sole status that stays silent is cpsNone.
        EXPECT_EQ(message.Required, c.Status != cpsNone) << name;
        EXPECT_EQ(message.Confirmation, c.Confirmation) << name;
        EXPECT_EQ(message.TextKey, c.Key);
        EXPECT_EQ(message.DefaultText, c.Text) << name;
    }
}

TEST(WorkspaceCommandController, ClearExecutorsClearPixelsAndMaskBits)
{
    using enum TClearImageAction;
    const TPictureRows pixels = {"1234", "567.", "1111"};
    const TPictureRows bits = {"1111", "1.11", "1111"};
    // Marks (0,0), (1,1), (2,2) and (3,2), a shape no single rectangle can describe, so a result
    // that cleared the bounding box instead would show up.
    const TSelectionRegion diagonal = test::RegionFromRows({"1000", "0100", "0011"});
    const TSelectionRegion empty;
    struct TCase {
        const char* Name;
        TClearImageAction Action;
        TRect Rect;
        const TSelectionRegion* Region; // null: the rectangle executor
        TPictureRows Pixels, Bits;
        bool Changed;
    };
    // Rectangle {1, 0, 3, 2} covers columns 1 and 2 of rows 0 and 1, turning "1234" into "1..4".
    // {2, 1, 9, 9} runs past the 4 by 3 picture and is cut to columns 2 and 3 of rows 1 and 2.
    // Clearing mask bit (1,1), which is already off, must report no change. A region with pixels
    // overrides the plan's rectangle, while an empty region falls back to it.
    const std::vector<TCase> cases = {
        {"image in a rectangle", ciaImage, {1, 0, 3, 2}, nullptr, {"1..4", "5...", "1111"}, bits, true},
        {"mask in a rectangle", ciaMask, {1, 0, 3, 2}, nullptr, pixels, {"1..1", "1..1", "1111"}, true},
        {"both, clipped to the picture", ciaAll, {2, 1, 9, 9}, nullptr, {"1234", "56..", "11.."},
         {"1111", "1...", "11.."}, true},
        {"nothing left to clear", ciaMask, {1, 1, 2, 2}, nullptr, pixels, bits, false},
        {"selected pixels only", ciaAll, {}, &diagonal, {".234", "5.7.", "11.."}, {".111", "1.11", "11.."}, true},
        {"an empty region clears the rectangle", ciaImage, {0, 2, 4, 3}, &empty, {"1234", "567.", "...."}, bits,
         true},
        {"the PMG is not the picture's", ciaPmg, {0, 0, 4, 3}, nullptr, pixels, bits, false},
    };
    for (const auto& c : cases) {
        TPixelImage image = ImageFromRows(pixels);
        TMaskLayer mask = MaskFromRows(bits);
        // Asking for the whole picture with the PMG enabled makes the plan ready for each action
        // in the table. The rectangle is then replaced, so the executor can be given areas the
        // planner would not produce here, such as one beyond the picture.
        TClearImagePlan plan = PlanClearImage({c.Action, false}, false, {}, true, 4, 3);
        plan.Rect = c.Rect;
        const bool changed = c.Region != nullptr ? ExecuteClearPlanSelection(plan, &image, &mask, *c.Region)
                                                 : ExecuteClearPlanRect(plan, &image, &mask);
        EXPECT_EQ(changed, c.Changed) << c.Name;
        EXPECT_EQ(RowsOfImage(image), c.Pixels) << c.Name;
        EXPECT_EQ(RowsOfMask(mask), c.Bits) << c.Name;
    }

    TPixelImage image = ImageFromRows(pixels);
    TMaskLayer mask = MaskFromRows(bits);
    // A selection was demanded but none exists, so the status is not ready and the executor must
    // refuse, even though the rectangle passed in spans the whole picture.
    const TClearImagePlan none = PlanClearImage({ciaImage, true}, false, {0, 0, 4, 3}, true, 4, 3);
    EXPECT_FALSE(ExecuteClearPlanRect(none, &image, &mask));
    // Clearing the image touches no mask bits, yet a null mask still makes the executor refuse.
    // Both layers must be supplied for any change to happen.
    EXPECT_FALSE(ExecuteClearPlanRect(PlanClearImage({ciaImage, false}, false, {}, true, 4, 3), &image, nullptr));
    EXPECT_EQ(RowsOfImage(image), pixels);
}

TEST(WorkspaceCommandController, CharacterAttributePlansAndMessages)
{
    using enum TCharacterAttributePlanStatus;
    using enum TCharacterAttributeAction;
    const TRect selection{1, 2, 5, 6};
    // The five flags are the workspace state given to the planner. An empty Key means that no
    // message is required, which holds for ready plans and for some refusals.
    struct TCase {
        const char* Name;
        TCharacterAttributeOption Option;
        bool CharacterMode, GridWorkspace, GridPresent, HasSelection, CursorValid;
        TCharacterAttributePlanStatus Status;
        TRect Rect;
        const char* Key;
    };
    // The order of checks shows in the rows. Outside character mode the plan is refused even with
    // a selection and a valid cursor, and a missing grid is reported before the selection or
    // cursor matters. Without SelectionOnly the screen takes the whole 160 by 96 picture, but a
    // grid takes just the cell under the cursor: {7, 3} becomes {7, 3, 8, 4}. Refused plans fall
    // back to the full picture rectangle.
    const std::vector<TCase> cases = {
        {"no action", {caaNone, false}, true, false, false, false, false, capsNone, {0, 0, 160, 96}, ""},
        {"bitmap mode", {caaSet, false}, false, false, false, true, true, capsNotCharacterMode, {0, 0, 160, 96},
         "message.character_attribute.character_mode"},
        {"whole screen", {caaSet, false}, true, false, false, false, false, capsReady, {0, 0, 160, 96}, ""},
        {"screen selection", {caaInvert, true}, true, false, false, true, false, capsReady, selection, ""},
        {"screen without selection", {caaInvert, true}, true, false, false, false, false, capsNoSelection,
         {0, 0, 160, 96}, "message.clear.no_selection"},
        {"grid missing", {caaSet, false}, true, true, false, true, true, capsNoGrid, {0, 0, 160, 96}, ""},
        {"grid cursor cell", {caaSet, false}, true, true, true, true, true, capsReady, {7, 3, 8, 4}, ""},
        {"grid without cursor", {caaSet, false}, true, true, true, true, false, capsNoCursorCell, {0, 0, 160, 96},
         "message.character_attribute.cursor_required"},
        {"grid selection", {caaClear, true}, true, true, true, true, false, capsReady, selection, ""},
    };
    for (const auto& c : cases) {
        const TCharacterAttributePlan plan = PlanCharacterAttribute(
            c.Option, {.CharacterMode = c.CharacterMode, .GridWorkspace = c.GridWorkspace, .GridPresent = c.GridPresent,
                       .HasSelection = c.HasSelection, .SelectionRect = selection, .CursorValid = c.CursorValid,
                       .CursorCell = {7, 3}, .ImageWidth = 160, .ImageHeight = 96});
        EXPECT_EQ(plan.Status, c.Status) << c.Name;
        EXPECT_EQ(plan.OnGrid, c.GridWorkspace) << c.Name;
        EXPECT_EQ(plan.Rect, c.Rect) << c.Name;
        const TCharacterAttributeMessage message = CharacterAttributePlanMessage(plan);
        EXPECT_EQ(message.TextKey, c.Key) << c.Name;
        // Required must agree with the key: a plan either has both a key and a required message,
        // or neither. The missing-grid refusal is silent in this sense.
        EXPECT_EQ(message.Required, std::string(c.Key).size() > 0) << c.Name;
    }
    EXPECT_EQ(CharacterAttributePlanMessage({capsNotCharacterMode, false, {}}).DefaultText,
              "Atrybut komorki znakowej jest dostepny tylko w trybie znakowym.");
    EXPECT_EQ(CharacterAttributePlanMessage({capsNoCursorCell, true, {}}).DefaultText,
              "Kursor nie wskazuje komorki znakowej.");
}

TEST(WorkspaceCommandController, CharacterAttributePlanActsOnScreenOrGrid)
{
    using enum TCharacterAttributeAction;
    TCharacterDocument document;
    document.Screen().Resize(3, 1);
    TCharacterCellGrid grid(2, 2, TCharacterCellRef::Background());

    // A screen plan's rectangle is in pixels. Columns 4 to 11 miss cell 0 and reach cell 2, which
    // fits cells four pixels wide; the attribute appears as the high bit, 0x80. The grid is passed
    // as well but must stay untouched because OnGrid is false.
    const TCharacterAttributePlan screen{TCharacterAttributePlanStatus::capsReady, false, {4, 0, 12, 8}};
    EXPECT_TRUE(ExecuteCharacterAttributePlan(screen, caaSet, &document, &grid));
    EXPECT_EQ(document.Screen().GetCell(0, 0), 0x00);
    EXPECT_EQ(document.Screen().GetCell(2, 0), 0x80);
    EXPECT_FALSE(grid.GetCell(0, 0).Attribute);

    // On a grid the same rectangle type counts cells, so {1, 1, 2, 2} is the single cell (1,1).
    // Inverting turns its attribute from false to true.
    const TCharacterAttributePlan onGrid{TCharacterAttributePlanStatus::capsReady, true, {1, 1, 2, 2}};
    EXPECT_TRUE(ExecuteCharacterAttributePlan(onGrid, caaInvert, &document, &grid));
    EXPECT_TRUE(grid.GetCell(1, 1).Attribute);
    EXPECT_FALSE(grid.GetCell(0, 1).Attribute);

    // The rectangle covers the whole grid, so if the status were ignored, cell (1,1) would flip
    // back to false. That it is still true proves nothing ran.
    const TCharacterAttributePlan notReady{TCharacterAttributePlanStatus::capsNoSelection, true, {0, 0, 2, 2}};
    EXPECT_FALSE(ExecuteCharacterAttributePlan(notReady, caaInvert, &document, &grid));
    EXPECT_TRUE(grid.GetCell(1, 1).Attribute);
}

TEST(WorkspaceCommandController, ImageTransformPlansCheckThatATurnedBlockFits)
{
    using enum TImageTransformKind;
    using enum TImageTransformPlanStatus;
    struct TCase {
        TImageTransformKind Kind;
        TRect Rect;
        std::int32_t Width, Height;
        bool HasSelection;
        TImageTransformPlanStatus Status;
        TRect Target;
    };
    // A quarter turn swaps width and height around the fixed top left corner. A 10 by 4 block at x
    // 60 becomes 4 by 10 and ends at x 64, just inside the width; starting at x 61 it would end at
    // 65 and is refused. At y 61 the turned height of 10 would reach 71. Without a selection the
    // picture itself is resized, so 160 by 96 may become 96 by 160. A refused plan keeps the
    // source rectangle as its target.
    const std::vector<TCase> cases = {
        {itkRotateRight, {60, 0, 70, 4}, 64, 64, true, itpsReady, {60, 0, 64, 10}},
        {itkRotateLeft, {61, 0, 71, 4}, 64, 64, true, itpsDoesNotFit, {61, 0, 71, 4}},
        {itkRotateLeft, {0, 61, 10, 65}, 64, 64, true, itpsDoesNotFit, {0, 61, 10, 65}},
        {itkRotateRight, {0, 0, 160, 96}, 160, 96, false, itpsReady, {0, 0, 96, 160}},
        {itkMirrorHorizontal, {5, 5, 5, 9}, 64, 64, true, itpsEmptyRect, {5, 5, 5, 9}},
        {itkRoll, {1, 2, 3, 4}, 64, 64, true, itpsReady, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        const TImageTransformPlan plan = PlanImageTransform(c.Kind, c.Rect, c.Width, c.Height, c.HasSelection, {2, -1});
        EXPECT_EQ(plan.Status, c.Status) << static_cast<int>(c.Kind);
        EXPECT_EQ(plan.SourceRect, c.Rect) << static_cast<int>(c.Kind);
        EXPECT_EQ(plan.TargetRect, c.Target) << static_cast<int>(c.Kind);
        EXPECT_EQ(plan.ResizeImage, !c.HasSelection);
        // The delta is copied into the plan for every kind in the table, not just for rolls, and
        // whether or not the plan is ready.
        EXPECT_EQ(plan.RollDelta, (TPoint{2, -1}));
    }
}

TEST(WorkspaceCommandController, ImageTransformPlansRunOnPictureAndMask)
{
    using enum TImageTransformKind;
    const TPictureRows pixels = {"123", "456"};
    const TPictureRows bits = {"1..", ".11"};
    struct TCase {
        TImageTransformKind Kind;
        TRect Rect;
        bool HasSelection;
        TPictureRows Pixels, Bits;
    };
    // Picture and mask are transformed together, except that mask inversion leaves the pixels
    // alone. The roll moves "123" one step right and wraps to "312". In the last row the block
    // "12" turns left into a column with 2 above 1: the 1 overwrites the 4 below, and the vacated
    // pixel (1,0) is cleared, giving "2.3" and "156".
    const std::vector<TCase> cases = {
        {itkMirrorHorizontal, {0, 0, 3, 2}, true, {"321", "654"}, {"..1", "11."}},
        {itkMirrorVertical, {1, 0, 3, 2}, true, {"156", "423"}, {"111", "..."}},
        {itkRoll, {0, 0, 3, 1}, true, {"312", "456"}, {".1.", ".11"}},
        {itkInvertMask, {0, 1, 2, 2}, true, pixels, {"1..", "1.1"}},
        {itkRotateRight, {0, 0, 3, 2}, false, {"41", "52", "63"}, {".1", "1.", "1."}},
        {itkRotateLeft, {0, 0, 2, 1}, true, {"2.3", "156"}, {"...", "111"}},
    };
    for (const auto& c : cases) {
        TPixelImage image = ImageFromRows(pixels);
        TMaskLayer mask = MaskFromRows(bits);
        const TImageTransformPlan plan = PlanImageTransform(c.Kind, c.Rect, 3, 2, c.HasSelection, {1, 0});
        EXPECT_TRUE(ExecuteImageTransformPlan(plan, &image, &mask)) << static_cast<int>(c.Kind);
        EXPECT_EQ(RowsOfImage(image), c.Pixels) << static_cast<int>(c.Kind);
        EXPECT_EQ(RowsOfMask(mask), c.Bits) << static_cast<int>(c.Kind);
    }
    TPixelImage image = ImageFromRows(pixels);
    TMaskLayer mask = MaskFromRows(bits);
    // The block is one pixel wide and two high at x 2. Turned, it would be two wide and end at x
    // 4, beyond the width of 3, so the plan does not fit and the executor must refuse it.
    const TImageTransformPlan unfit = PlanImageTransform(itkRotateLeft, {2, 0, 3, 2}, 3, 2, true, {});
    EXPECT_FALSE(ExecuteImageTransformPlan(unfit, &image, &mask));
    EXPECT_FALSE(ExecuteImageTransformPlan(PlanImageTransform(itkMirrorVertical, {0, 0, 3, 2}, 3, 2, true, {}), &image,
                                           nullptr));
    EXPECT_EQ(RowsOfImage(image), pixels);
}

// The executors run as undoable commands: one undo step and one notice naming what changed where,
// or neither when nothing changed.
TEST(WorkspaceCommandController, PlanExecutorsRunAsCommands)
{
    using enum TEditorSessionChangePart;
    using enum TClearImageAction;
    // Its bounds are {0, 0, 3, 2}. The case using it passes an empty plan rectangle, so the region
    // named in the notice has to come from the selection.
    const TSelectionRegion diagonal = test::RegionFromRows({"100", "011"});
    // Shared by all cases and captured by reference, and it is not reset between them. Only the
    // inverting case changes it, at cell (1,1).
    TCharacterCellGrid grid(2, 2, TCharacterCellRef::Background());
    // Builds a plan that is ready for any clear action, then swaps in the wanted rectangle, so
    // each case controls the area directly.
    auto clear = [](TClearImageAction AAction, const TRect& ARect) {
        TClearImagePlan plan = PlanClearImage({AAction, false}, false, {}, true, 3, 2);
        plan.Rect = ARect;
        return plan;
    };
    using TMake = std::function<TEditorCommandExecutor(TEditorSession&)>;
    // Make receives the session because each case runs on a fresh one, which does not exist yet
    // when the table is built.
    struct TCase {
        const char* Name;
        TMake Make;
        TEditorSessionChangeParts Parts; // empty: nothing changed
        bool HasRegion;
        TRect Region;
    };
    // The executors announce what they changed through the session. The last argument of the
    // attribute executor names the part to report for a grid: escScreenContext comes back in the
    // grid case, while the screen case passes escTileData and must still report escCharacterData.
    // The mask case hits bit (1,0), which is already off, so it must yield neither an undo step
    // nor a notice.
    const TCase cases[] = {
        {"clear the image in a rectangle",
         [&](TEditorSession& s) { return ClearPlanExecutor(clear(ciaImage, {1, 0, 3, 1}), s, nullptr); },
         {escImage}, true, {1, 0, 3, 1}},
        {"clear selected pixels and bits",
         [&](TEditorSession& s) { return ClearPlanExecutor(clear(ciaAll, {}), s, &diagonal); },
         {escImage, escMask}, true, {0, 0, 3, 2}},
        {"no mask bit left to clear",
         [&](TEditorSession& s) { return ClearPlanExecutor(clear(ciaMask, {1, 0, 2, 1}), s, nullptr); }, {}, false, {}},
        {"attribute on the character screen",
         [&](TEditorSession& s) {
             return CharacterAttributePlanExecutor({TCharacterAttributePlanStatus::capsReady, false, {0, 0, 3, 2}},
                                                   TCharacterAttributeAction::caaSet, s, &grid, escTileData);
         },
         {escCharacterData}, true, {0, 0, 3, 2}},
        {"attribute on a grid: cells are no picture region",
         [&](TEditorSession& s) {
             return CharacterAttributePlanExecutor({TCharacterAttributePlanStatus::capsReady, true, {1, 1, 2, 2}},
                                                   TCharacterAttributeAction::caaInvert, s, &grid, escScreenContext);
         },
         {escScreenContext}, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditorSession session(3, 2);
        session.Image() = ImageFromRows({"123", "456"});
        session.Mask() = MaskFromRows({"1..", ".11"});
        session.CharacterDocument().Screen().Resize(1, 1);
        std::vector<TEditorSessionChange> notices;
        // Subscribing after the picture is filled keeps anything the setup might raise out of the
        // count. The subscription is declared after the vector its callback writes to, so it is
        // destroyed before that vector.
        const auto subscription = session.Subscribe([&](const TEditorSessionChange& n) { notices.push_back(n); });

        const bool changes = !c.Parts.IsEmpty();
        TEditorCommand command;
        command.Execute = c.Make(session);
        EXPECT_EQ(RunEditorCommand(session, command, {}),
                  changes ? TEditorCommandResult::ecrDone : TEditorCommandResult::ecrUnchanged);
        EXPECT_EQ(session.UndoManager().Count(), changes ? 1 : 0);
        // An assertion rather than an expectation, because the lines below index the first notice
        // and would read past an empty vector.
        ASSERT_EQ(notices.size(), changes ? 1u : 0u);
        if (!changes) continue;
        // Running the command adds the history and metadata parts itself, so the table lists only
        // what the executor reports.
        EXPECT_EQ(notices[0].Parts(), (c.Parts + TEditorSessionChangeParts{escHistory, escMetadata}));
        EXPECT_EQ(notices[0].HasRegion(), c.HasRegion);
        if (c.HasRegion) {
            EXPECT_EQ(notices[0].Region(), c.Region);
        }
    }

    EXPECT_EQ(ClearPlanQuestion(PlanClearImage({ciaMask, true}, true, {0, 0, 1, 1}, true, 3, 2)),
              "Wyczyscic maske w zaznaczeniu?");
    // Refusals are information, not questions.
    EXPECT_EQ(ClearPlanQuestion(PlanClearImage({ciaMask, true}, false, {}, true, 3, 2)), "");
}

TEST(WorkspaceCommandController, GridTransformsFollowThePlan)
{
    // A three by one tile whose cells hold the character indexes 1, 2 and 3, so any reordering can
    // be read straight from the index list.
    auto grid = [] {
        TMapTileDefinition g(1, "t", 3, 1, TCharacterCellRef::Background());
        for (int x = 0; x < 3; ++x) g.SetCell(x, 0, TCharacterCellRef::Create(0, static_cast<std::uint8_t>(x + 1), false));
        return g;
    };
    // Flattens the grid row by row. A turned grid can therefore give the same list as the
    // original, and its height has to be checked separately.
    auto indexes = [](const TCharacterCellGrid& g) {
        std::vector<int> v;
        for (int y = 0; y < g.HeightChars(); ++y)
            for (int x = 0; x < g.WidthChars(); ++x) v.push_back(g.GetCell(x, y).CharacterIndex);
        return v;
    };
    // Index 9 is not used by the tile, so it would stand out if the fill ended up in a result.
    // None of the expected lists contains it.
    const TCharacterCellRef fill = TCharacterCellRef::Create(0, 9, false);
    // Starts as true so that the mirror case proves the call writes false rather than leaving the
    // flag alone.
    bool resized = true;
    TRect result;

    TMapTileDefinition mirrored = grid();
    const auto mirror = PlanWorkspaceEditCommand(TWorkspaceEditCommand::wecMirrorHorizontal, 1, false, true, false);
    EXPECT_TRUE(ApplyCharacterGridTransform(mirror, &mirrored, {0, 0, 3, 1}, fill, resized, result));
    EXPECT_EQ(indexes(mirrored), (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(resized);
    EXPECT_EQ(result, (TRect{0, 0, 3, 1}));

    TMapTileDefinition rolled = grid();
    // With a step of 1 the roll moves each cell one place left and wraps the first to the end: 1,
    // 2, 3 becomes 2, 3, 1.
    const auto roll = PlanWorkspaceEditCommand(TWorkspaceEditCommand::wecRollLeft, 1, false, true, false);
    EXPECT_TRUE(ApplyCharacterGridTransform(roll, &rolled, {0, 0, 3, 1}, fill, resized, result));
    EXPECT_EQ(indexes(rolled), (std::vector<int>{2, 3, 1}));

    TMapTileDefinition turned = grid();
    // Turning the whole three by one grid gives one by three, so the grid must change size and
    // report it. Read from top to bottom the order stays 1, 2, 3.
    const auto rotate = PlanWorkspaceEditCommand(TWorkspaceEditCommand::wecRotateRight, 1, false, true, false);
    EXPECT_TRUE(ApplyCharacterGridTransform(rotate, &turned, {0, 0, 3, 1}, fill, resized, result));
    EXPECT_TRUE(resized);
    EXPECT_EQ(indexes(turned), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(turned.HeightChars(), 3);

    TMapTileDefinition untouched = grid();
    const auto invert = PlanWorkspaceEditCommand(TWorkspaceEditCommand::wecInvertMask, 1, false, true, false);
    const auto copy = PlanWorkspaceEditCommand(TWorkspaceEditCommand::wecCopy, 1, false, true, false);
    // Four reasons to refuse: mask inversion is not planned for the grid, copy carries no
    // transform, the rectangle {1, 0, 1, 1} has no width, and the grid is null. The tile must come
    // through all of them unchanged.
    EXPECT_FALSE(ApplyCharacterGridTransform(invert, &untouched, {0, 0, 3, 1}, fill, resized, result));
    EXPECT_FALSE(ApplyCharacterGridTransform(copy, &untouched, {0, 0, 3, 1}, fill, resized, result));
    EXPECT_FALSE(ApplyCharacterGridTransform(mirror, &untouched, {1, 0, 1, 1}, fill, resized, result));
    EXPECT_FALSE(ApplyCharacterGridTransform(mirror, nullptr, {0, 0, 3, 1}, fill, resized, result));
    EXPECT_EQ(indexes(untouched), (std::vector<int>{1, 2, 3}));
}

TEST(WorkspaceCommandController, CopyAndCutReplaceTheHeldBlockOnlyOnSuccess)
{
    TPixelImage image = ImageFromRows({"123", "456"});
    TMaskLayer mask = MaskFromRows({"11.", ".11"});
    auto held = std::make_unique<TClipboardBlock>();
    // Kept only to compare addresses, since a later successful copy replaces the block. An equal
    // address after the failures shows that the held block was not swapped for a new one.
    const TClipboardBlock* old = held.get();

    // The rectangle has zero width, so there is nothing to copy. The cut after it lacks a mask.
    // Either failure must keep the earlier clipboard content.
    EXPECT_FALSE(CopyImageToClipboardBlock(held, &image, &mask, {1, 1, 1, 2}));
    EXPECT_FALSE(CutImageToClipboardBlock(held, &image, nullptr, {0, 0, 2, 2}));
    EXPECT_EQ(held.get(), old);

    // Columns 1 and 2 of both rows are stored row by row as 2, 3, 5, 6, and copying leaves the
    // picture as it was.
    EXPECT_TRUE(CopyImageToClipboardBlock(held, &image, &mask, {1, 0, 3, 2}));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Pixels, (std::vector<std::uint8_t>{2, 3, 5, 6}));
    EXPECT_EQ(RowsOfImage(image), (TPictureRows{"123", "456"}));

    // The block must take its pixels and mask bits before the source is cleared; otherwise it
    // would hold blanks instead of 1, 2 and 1, 1. Clearing affects both layers, but only inside
    // the rectangle.
    EXPECT_TRUE(CutImageToClipboardBlock(held, &image, &mask, {0, 0, 2, 1}));
    EXPECT_EQ(held->Pixels, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(held->MaskBits, (std::vector<std::uint8_t>{1, 1}));
    EXPECT_EQ(RowsOfImage(image), (TPictureRows{"..3", "456"}));
    EXPECT_EQ(RowsOfMask(mask), (TPictureRows{"...", ".11"}));
}

TEST(WorkspaceCommandController, SelectionToolToggle)
{
    using enum TDrawTool;
    using enum TSelectionToolWorkspaceKind;
    // State is filled by position: workspace kind, whether a selection exists, the current tool,
    // the previous tool, character mode and PMG editing. Expected lists ClearSelection,
    // SwitchTool, Tool and RefreshOnly.
    struct TCase {
        const char* Name;
        TSelectionToolToggleState State;
        TSelectionToolTogglePlan Expected;
    };
    // With a drawing tool active, an existing selection is dropped and the tool stays; without
    // one, the toggle moves to dtSelect. From dtSelect it goes back to the previous tool if the
    // workspace allows it, clearing any selection on the way. Where that tool is unusable, dtPoint
    // steps in, also when the previous tool is dtSelect itself, as the toggle would otherwise go
    // nowhere. Tile and map grids return to dtCharacterCell even if the previous tool was dtLine.
    const std::vector<TCase> cases = {
        {"selection under a drawing tool is dropped", {stwGraphicsCanvas, true, dtLine, dtLine, false, false},
         {true, false, dtLine, true}},
        {"drawing tool to select", {stwGraphicsCanvas, false, dtLine, dtLine, false, false},
         {false, true, dtSelect, false}},
        {"back to the previous tool", {stwGraphicsCanvas, true, dtSelect, dtFill, false, false},
         {true, true, dtFill, false}},
        {"PMG editing keeps only move and point", {stwGraphicsCanvas, true, dtSelect, dtFill, false, true},
         {true, true, dtPoint, false}},
        {"PMG editing keeps move", {stwGraphicsCanvas, false, dtSelect, dtMove, false, true},
         {false, true, dtMove, false}},
        {"no previous tool", {stwGraphicsCanvas, false, dtSelect, dtSelect, true, false},
         {false, true, dtPoint, false}},
        {"character stamp outside a character mode", {stwGraphicsCanvas, false, dtSelect, dtCharacterCell, false, false},
         {false, true, dtPoint, false}},
        {"character stamp in a character mode", {stwGraphicsCanvas, false, dtSelect, dtCharacterCell, true, false},
         {false, true, dtCharacterCell, false}},
        {"tile grid", {stwTileGrid, true, dtSelect, dtLine, true, false}, {true, true, dtCharacterCell, false}},
        {"map grid", {stwMapGrid, false, dtSelect, dtLine, true, false}, {false, true, dtCharacterCell, false}},
        {"world map", {stwWorldMap, false, dtSelect, dtLine, false, false}, {false, true, dtPoint, false}},
    };
    for (const auto& c : cases) {
        const TSelectionToolTogglePlan plan = PlanSelectionToolToggle(c.State);
        EXPECT_EQ(plan.ClearSelection, c.Expected.ClearSelection) << c.Name;
        EXPECT_EQ(plan.SwitchTool, c.Expected.SwitchTool) << c.Name;
        EXPECT_EQ(plan.Tool, c.Expected.Tool) << c.Name;
        EXPECT_EQ(plan.RefreshOnly, c.Expected.RefreshOnly) << c.Name;
    }
}

} // namespace
} // namespace orvik::workspace_command_controller_tests

/*
 * Decides what a workspace edit command means for the current state and applies ready decisions to
 * the picture, the mask or a character cell grid. The planning functions compute from their
 * arguments alone and record refusals in a status, which the message functions turn into text. The
 * clear, attribute and image-transform executors test that status first and return false on a plan
 * that is not ready. The two functions returning a command executor wrap this step in a lambda
 * that reaches the session's documents when it runs and turns the result into a change report.
 * Nothing is remembered between calls, so a plan reflects the state at the time it was made.
 */
#include "model/WorkspaceCommandController.h"

#include "model/CharacterGridClipboard.h"
#include "platform/AppText.h"

#include <algorithm>
#include <optional>

namespace orvik::workspace_command_controller_cpp {
namespace {

// Both flags false means there is nothing to clear here, and the clear executors leave on that
// before they dereference a layer.
struct TClearWhat {
    bool Pixels = false;
    bool Mask = false;
};

// What a ready plan clears; nothing for the PMG (the caller clears it) or a missing layer.
TClearWhat ClearWhatOf(const TClearImagePlan& APlan, const TPixelImage* AImage, const TMaskLayer* AMask)
{
    using enum TClearImageAction;
    // Both layers are required even when one alone is to be cleared, because ClearArea takes
    // references to both and clips to both sizes.
    if (APlan.Status != TClearImagePlanStatus::cpsReady || AImage == nullptr || AMask == nullptr) return {};
    return {APlan.Action == ciaImage || APlan.Action == ciaAll, APlan.Action == ciaMask || APlan.Action == ciaAll};
}

// Clears the pixels of r (clipped to both layers) that ASelected accepts.
template <typename TSelected>
bool ClearArea(const TClearWhat& AWhat, TPixelImage& AImage, TMaskLayer& AMask, const TRect& r, TSelected&& ASelected)
{
    // Right and bottom are exclusive. With r from -4 to 12 across and both layers 10 wide, x runs
    // from 0 to 9. A rectangle wholly outside gives no iterations and the result false.
    const std::int32_t right = std::min({r.Right, AImage.Width(), AMask.Width()});
    const std::int32_t bottom = std::min({r.Bottom, AImage.Height(), AMask.Height()});
    bool changed = false;
    for (std::int32_t y = std::max(0, r.Top); y < bottom; ++y) {
        for (std::int32_t x = std::max(0, r.Left); x < right; ++x) {
            if (!ASelected(x, y)) continue;
            // Testing before writing makes the result mean a real difference: clearing an area
            // that is already blank returns false, and ClearPlanExecutor then reports no change.
            if (AWhat.Pixels && AImage.GetPixel(x, y) != 0) {
                AImage.SetPixel(x, y, 0);
                changed = true;
            }
            if (AWhat.Mask && AMask.GetBit(x, y)) {
                AMask.SetBit(x, y, false);
                changed = true;
            }
        }
    }
    return changed;
}

// The leading true sets Required, which a default-constructed message leaves false.
TCharacterAttributeMessage AttributeMessage(const char* AKey, const char* AText) { return {true, AKey, AText}; }

} // namespace
} // namespace orvik::workspace_command_controller_cpp

namespace orvik {

namespace command_cpp = workspace_command_controller_cpp;

// Makes two separate decisions: the command alone picks the transform, then the command and the
// active workspace pick the target.
TWorkspaceCommandPlan PlanWorkspaceEditCommand(TWorkspaceEditCommand ACommand, std::int32_t ARollStep,
                                               bool AWorldMapActive, bool ACharacterGridActive, bool APmgEditActive)
{
    using enum TWorkspaceEditCommand;
    TWorkspaceCommandPlan plan;
    plan.Supported = true;
    plan.Target = TWorkspaceCommandTarget::wctImage;
    plan.HasTransform = true;
    switch (ACommand) {
    case wecMirrorHorizontal: plan.TransformKind = TImageTransformKind::itkMirrorHorizontal; break;
    case wecMirrorVertical: plan.TransformKind = TImageTransformKind::itkMirrorVertical; break;
    // Left and up are negative offsets: with a step of 8, roll left gives {-8, 0} and roll down
    // gives {0, 8}.
    case wecRollLeft: plan.TransformKind = TImageTransformKind::itkRoll; plan.RollDelta = {-ARollStep, 0}; break;
    case wecRollRight: plan.TransformKind = TImageTransformKind::itkRoll; plan.RollDelta = {ARollStep, 0}; break;
    case wecRollUp: plan.TransformKind = TImageTransformKind::itkRoll; plan.RollDelta = {0, -ARollStep}; break;
    case wecRollDown: plan.TransformKind = TImageTransformKind::itkRoll; plan.RollDelta = {0, ARollStep}; break;
    case wecRotateLeft: plan.TransformKind = TImageTransformKind::itkRotateLeft; break;
    case wecRotateRight: plan.TransformKind = TImageTransformKind::itkRotateRight; break;
    case wecInvertMask: plan.TransformKind = TImageTransformKind::itkInvertMask; break;
    // These commands leave TransformKind at its default, mirror horizontal, so the kind has a
    // meaning only while HasTransform is true.
    case wecUndo: case wecRedo: case wecCopy: case wecCut: case wecPaste: plan.HasTransform = false; break;
    }

    // The order of the tests is the priority. Undo and redo go to the session whatever is shown;
    // after mask inversion, the world map wins over a character grid, and a grid wins over PMG
    // editing.
    if (ACommand == wecUndo || ACommand == wecRedo) {
        plan.Target = TWorkspaceCommandTarget::wctSession;
    } else if (ACommand == wecInvertMask) {
        // The mask belongs to the picture even while a grid is shown.
        if (APmgEditActive) plan.Target = TWorkspaceCommandTarget::wctPmg;
    } else if (AWorldMapActive) {
        plan.Target = TWorkspaceCommandTarget::wctWorldMap;
    } else if (ACharacterGridActive) {
        plan.Target = TWorkspaceCommandTarget::wctCharacterGrid;
    } else if (APmgEditActive) {
        plan.Target = TWorkspaceCommandTarget::wctPmg;
    }
    // The world map takes no transforms.
    if (AWorldMapActive && plan.HasTransform) plan.Supported = false;
    // Mask inversion counts as a transform, so with the world map active it is unsupported
    // although its target stays the image or the PMG. Copy, cut and paste remain supported there.
    return plan;
}

// The first failing check sets the status, so a PMG clear limited to a missing selection reports
// the selection even when PMG is disabled too.
TClearImagePlan PlanClearImage(const TClearImageOption& AOption, bool AHasSelection, const TRect& ASelectionRect,
                               bool APmgEnabled, std::int32_t AImageWidth, std::int32_t AImageHeight)
{
    using enum TClearImageAction;
    TClearImagePlan plan;
    plan.Action = AOption.Action;
    plan.SelectionOnly = AOption.SelectionOnly;
    // The rectangle is filled in before the checks, so it is present in refused plans as well; the
    // status decides whether it may be used.
    plan.Rect = AOption.SelectionOnly ? ASelectionRect : TRect{0, 0, AImageWidth, AImageHeight};
    const TClearImageAction a = AOption.Action;
    // Besides ciaNone this catches values outside the enumeration. ciaAll needs no PMG check later
    // on, since it covers the image and the mask only.
    if (a != ciaImage && a != ciaMask && a != ciaPmg && a != ciaAll)
        plan.Status = TClearImagePlanStatus::cpsNone;
    else if (AOption.SelectionOnly && !AHasSelection)
        plan.Status = TClearImagePlanStatus::cpsNoSelection;
    else if (a == ciaPmg && !APmgEnabled)
        plan.Status = TClearImagePlanStatus::cpsPmgDisabled;
    else
        plan.Status = TClearImagePlanStatus::cpsReady;
    return plan;
}

// Yields one of three things: an empty message for no action, a refusal with Confirmation false,
// or a question with Confirmation true for a ready plan.
TClearOperationMessage ClearPlanMessage(const TClearImagePlan& APlan)
{
    using enum TClearImageAction;
    switch (APlan.Status) {
    case TClearImagePlanStatus::cpsNone: return {};
    case TClearImagePlanStatus::cpsNoSelection:
        return {true, false, "message.clear.no_selection", "Brak aktywnego zaznaczenia."};
    case TClearImagePlanStatus::cpsPmgDisabled:
        return {true, false, "message.clear.pmg.disabled", "PMG nie jest wlaczone."};
    case TClearImagePlanStatus::cpsReady: break;
    }
    const bool part = APlan.SelectionOnly;
    switch (APlan.Action) {
    case ciaImage:
        return part ? TClearOperationMessage{true, true, "message.clear.image.selection", "Wyczyscic obrazek w zaznaczeniu?"}
                    : TClearOperationMessage{true, true, "message.clear.image.all", "Wyczyscic obrazek w calym obrazie?"};
    case ciaMask:
        return part ? TClearOperationMessage{true, true, "message.clear.mask.selection", "Wyczyscic maske w zaznaczeniu?"}
                    : TClearOperationMessage{true, true, "message.clear.mask.image", "Wyczyscic maske w calym obrazie?"};
    case ciaPmg:
        return part ? TClearOperationMessage{true, true, "message.clear.pmg.selection",
                                             "Wyczyscic aktywny obiekt PMG w zaznaczeniu?"}
                    : TClearOperationMessage{true, true, "message.clear.pmg.active_object",
                                             "Wyczyscic caly aktywny obiekt PMG?"};
    case ciaAll:
        return part ? TClearOperationMessage{true, true, "message.clear.image_mask.selection",
                                             "Wyczyscic obrazek i maske w zaznaczeniu?"}
                    : TClearOperationMessage{true, true, "message.clear.image_mask.all",
                                             "Wyczyscic obrazek i maske w calym obrazie?"};
    // A ready plan with no action does not come from PlanClearImage; one built by hand ends in the
    // empty message.
    case ciaNone: break;
    }
    return {};
}

bool ExecuteClearPlanRect(const TClearImagePlan& APlan, TPixelImage* AImage, TMaskLayer* AMask)
{
    const auto what = command_cpp::ClearWhatOf(APlan, AImage, AMask);
    // This test also guards the dereferences in the next statement, because a flag can be set only
    // when both pointers are non-null. A ready PMG plan leaves here as well.
    if (!what.Pixels && !what.Mask) return false;
    return command_cpp::ClearArea(what, *AImage, *AMask, APlan.Rect, [](std::int32_t, std::int32_t) { return true; });
}

bool ExecuteClearPlanSelection(const TClearImagePlan& APlan, TPixelImage* AImage, TMaskLayer* AMask,
                               const TSelectionRegion& ARegion)
{
    if (ARegion.IsEmpty()) return ExecuteClearPlanRect(APlan, AImage, AMask);
    const auto what = command_cpp::ClearWhatOf(APlan, AImage, AMask);
    if (!what.Pixels && !what.Mask) return false;
    // The bounds only limit the walk; Contains decides for each pixel, so unselected pixels inside
    // the bounds keep their values. The plan's own rectangle plays no part on this path.
    return command_cpp::ClearArea(what, *AImage, *AMask, ARegion.Bounds(),
                                  [&ARegion](std::int32_t x, std::int32_t y) { return ARegion.Contains(x, y); });
}

// Checks run from the general to the particular, and the first that fails sets the status. Callers
// should read the rectangle only from a ready plan.
TCharacterAttributePlan PlanCharacterAttribute(const TCharacterAttributeOption& AOption,
                                               const TCharacterAttributeContext& AContext)
{
    using enum TCharacterAttributePlanStatus;
    const TCharacterAttributeContext& c = AContext;
    // Starts as ready for the whole picture. That rectangle survives in a ready plan only for the
    // character screen without the selection-only option; the branches for a selection or a grid
    // cursor replace it.
    TCharacterAttributePlan plan{capsReady, c.GridWorkspace, {0, 0, c.ImageWidth, c.ImageHeight}};
    if (AOption.Action == TCharacterAttributeAction::caaNone) {
        plan.Status = capsNone;
    } else if (!c.CharacterMode) {
        plan.Status = capsNotCharacterMode;
    } else if (c.GridWorkspace && !c.GridPresent) {
        plan.Status = capsNoGrid;
    } else if (AOption.SelectionOnly) {
        // The selection is copied without conversion, so the caller supplies it in cells for a
        // grid workspace and in pixels for the screen.
        if (c.HasSelection)
            plan.Rect = c.SelectionRect;
        else
            plan.Status = capsNoSelection;
    } else if (c.GridWorkspace) {
        // Without the selection-only option a grid command affects a single cell, written as a
        // half-open rectangle: cursor cell {5, 3} becomes {5, 3, 6, 4}.
        if (c.CursorValid)
            plan.Rect = {c.CursorCell.X, c.CursorCell.Y, c.CursorCell.X + 1, c.CursorCell.Y + 1};
        else
            plan.Status = capsNoCursorCell;
    }
    return plan;
}

TCharacterAttributeMessage CharacterAttributePlanMessage(const TCharacterAttributePlan& APlan)
{
    switch (APlan.Status) {
    case TCharacterAttributePlanStatus::capsNotCharacterMode:
        return command_cpp::AttributeMessage("message.character_attribute.character_mode",
                                             "Atrybut komorki znakowej jest dostepny tylko w trybie znakowym.");
    case TCharacterAttributePlanStatus::capsNoSelection:
        return command_cpp::AttributeMessage("message.clear.no_selection", "Brak aktywnego zaznaczenia.");
    case TCharacterAttributePlanStatus::capsNoCursorCell:
        return command_cpp::AttributeMessage("message.character_attribute.cursor_required",
                                             "Kursor nie wskazuje komorki znakowej.");
    // A missing grid produces no message, just like a ready plan or no action, so an empty message
    // does not prove that the plan is ready.
    default: return {};
    }
}

bool ExecuteCharacterAttributePlan(const TCharacterAttributePlan& APlan, TCharacterAttributeAction AAction,
                                   TCharacterDocument* ADocument, TCharacterCellGrid* AGrid)
{
    if (APlan.Status != TCharacterAttributePlanStatus::capsReady) return false;
    // OnGrid selects both the document and the unit of the rectangle: cells here, pixels in the
    // call below.
    if (APlan.OnGrid) return ApplyCharacterAttributeToGridRect(AGrid, APlan.Rect, AAction);
    return ApplyCharacterAttributeToPixelRect(ADocument, APlan.Rect, AAction);
}

TImageTransformPlan PlanImageTransform(TImageTransformKind AKind, const TRect& ARect, std::int32_t AImageWidth,
                                       std::int32_t AImageHeight, bool AHasSelection, TPoint ARollDelta)
{
    // Mirror, roll and mask inversion keep this target equal to the source. Having no selection
    // sets ResizeImage, which the executor passes on for rotations only.
    TImageTransformPlan plan{TImageTransformPlanStatus::itpsReady, AKind, ARect, ARect, ARollDelta, !AHasSelection};
    if (ARect.IsEmpty()) {
        plan.Status = TImageTransformPlanStatus::itpsEmptyRect;
        return plan;
    }
    if (AKind != TImageTransformKind::itkRotateLeft && AKind != TImageTransformKind::itkRotateRight) return plan;
    // The sides are held in 64 bits so that adding them to Left or Top in the fit test cannot
    // overflow; the sums are narrowed only after they are known to fit the picture.
    const std::int64_t w = ARect.Width();
    const std::int64_t h = ARect.Height();
    if (!AHasSelection) {
        // A quarter turn of the whole picture swaps its sides: 320 by 200 gives {0, 0, 200, 320}.
        plan.TargetRect = {0, 0, AImageHeight, AImageWidth};
    } else if (AImageWidth >= ARect.Left + h && AImageHeight >= ARect.Top + w) {
        // The top left corner stays put and the sides swap. A selection {10, 20, 50, 30} is 40 by
        // 10 and becomes {10, 20, 20, 60}, so the picture must be at least 20 wide and 60 high.
        plan.TargetRect = {ARect.Left, ARect.Top, static_cast<std::int32_t>(ARect.Left + h),
                           static_cast<std::int32_t>(ARect.Top + w)};
    } else {
        plan.Status = TImageTransformPlanStatus::itpsDoesNotFit;
    }
    return plan;
}

bool ExecuteImageTransformPlan(const TImageTransformPlan& APlan, TPixelImage* AImage, TMaskLayer* AMask)
{
    if (APlan.Status != TImageTransformPlanStatus::itpsReady || AImage == nullptr || AMask == nullptr) return false;
    switch (APlan.Kind) {
    case TImageTransformKind::itkMirrorHorizontal:
    case TImageTransformKind::itkMirrorVertical:
        MirrorImageRect(*AImage, *AMask, APlan.SourceRect, APlan.Kind == TImageTransformKind::itkMirrorHorizontal);
        // Mirror, roll and mask inversion return true once carried out, even if no pixel ended up
        // different, unlike the clear executors.
        return true;
    case TImageTransformKind::itkRoll:
        RollImageRect(*AImage, *AMask, APlan.SourceRect, APlan.RollDelta.X, APlan.RollDelta.Y);
        return true;
    case TImageTransformKind::itkInvertMask:
        InvertMaskRect(*AMask, APlan.SourceRect);
        return true;
    case TImageTransformKind::itkRotateLeft:
    case TImageTransformKind::itkRotateRight: {
        TRect result;
        RotateImageRect(*AImage, *AMask, APlan.SourceRect, APlan.Kind == TImageTransformKind::itkRotateRight,
                        APlan.ResizeImage, result);
        // This comparison follows the rotate call, so a false from here does not by itself mean
        // that the layers are untouched, as the early return above does.
        return result == APlan.TargetRect;
    }
    }
    return false;
}

bool ApplyCharacterGridTransform(const TWorkspaceCommandPlan& APlan, TCharacterCellGrid* AGrid, const TRect& ARect,
                                 const TCharacterCellRef& AFillCell, bool& AResized, TRect& AResultRect)
{
    // Both outputs are set before any check, so they hold defined values even when the result is
    // false. Only a rotation receives them to write new ones.
    AResultRect = ARect;
    AResized = false;
    // Supported and Target are not examined here; the caller is expected to have routed the
    // command to the grid already.
    if (!APlan.HasTransform || AGrid == nullptr || ARect.IsEmpty()) return false;
    switch (APlan.TransformKind) {
    case TImageTransformKind::itkMirrorHorizontal:
    case TImageTransformKind::itkMirrorVertical:
        return MirrorCharacterGridRect(AGrid, ARect, APlan.TransformKind == TImageTransformKind::itkMirrorHorizontal);
    case TImageTransformKind::itkRoll:
        return RollCharacterGridRect(AGrid, ARect, APlan.RollDelta.X, APlan.RollDelta.Y);
    case TImageTransformKind::itkRotateLeft:
    case TImageTransformKind::itkRotateRight:
        return RotateCharacterGridRect(AGrid, ARect, APlan.TransformKind == TImageTransformKind::itkRotateRight,
                                       AFillCell, AResultRect, AResized);
    // Mask inversion has no counterpart on a cell grid and falls through to false.
    case TImageTransformKind::itkInvertMask: break;
    }
    return false;
}

bool CopyImageToClipboardBlock(std::unique_ptr<TClipboardBlock>& AHeldBlock, const TPixelImage* AImage,
                               const TMaskLayer* AMask, const TRect& ARect)
{
    if (AImage == nullptr || AMask == nullptr || ARect.IsEmpty()) return false;
    std::unique_ptr<TClipboardBlock> block = CopyImageBlock(*AImage, *AMask, ARect);
    if (!block) return false;
    // Ownership passes to the caller's pointer only now, which frees the block held before.
    AHeldBlock = std::move(block);
    return true;
}

bool CutImageToClipboardBlock(std::unique_ptr<TClipboardBlock>& AHeldBlock, TPixelImage* AImage, TMaskLayer* AMask,
                              const TRect& ARect)
{
    // The copy must come first and succeed, otherwise the pixels would be erased without being
    // held anywhere. It also rejects null layers and an empty rectangle before the dereferences
    // below.
    if (!CopyImageToClipboardBlock(AHeldBlock, AImage, AMask, ARect)) return false;
    ClearImageRect(*AImage, *AMask, ARect);
    return true;
}

TSelectionToolTogglePlan PlanSelectionToolToggle(const TSelectionToolToggleState& AState)
{
    using enum TDrawTool;
    TSelectionToolTogglePlan plan;
    plan.Tool = AState.CurrentTool;
    // With another tool active, a leftover selection is dropped first and the tool stays. A second
    // toggle, now without a selection, goes on to switch to the selection tool.
    if (AState.HasSelection && AState.CurrentTool != dtSelect) {
        plan.ClearSelection = true;
        plan.RefreshOnly = true;
        return plan;
    }
    plan.SwitchTool = true;
    // A selection can still exist here only when the selection tool is current, so leaving that
    // tool also drops the selection.
    plan.ClearSelection = AState.HasSelection;
    if (AState.CurrentTool != dtSelect) {
        plan.Tool = dtSelect;
        return plan;
    }
    switch (AState.WorkspaceKind) {
    case TSelectionToolWorkspaceKind::stwTileGrid:
    case TSelectionToolWorkspaceKind::stwMapGrid: plan.Tool = dtCharacterCell; break;
    case TSelectionToolWorkspaceKind::stwWorldMap: plan.Tool = dtPoint; break;
    case TSelectionToolWorkspaceKind::stwGraphicsCanvas: {
        // Returns to the tool used before selecting, unless the current mode rules it out. For
        // example, dtCharacterCell passes the character mode test but still becomes dtPoint during
        // PMG editing, which accepts only dtMove and dtPoint.
        TDrawTool tool = AState.PreviousNonSelectionTool;
        if (tool == dtSelect) tool = dtPoint;
        if (tool == dtCharacterCell && !AState.CharacterMode) tool = dtPoint;
        if (AState.PmgEditActive && tool != dtMove && tool != dtPoint) tool = dtPoint;
        plan.Tool = tool;
        break;
    }
    }
    return plan;
}

TEditorCommandExecutor ClearPlanExecutor(const TClearImagePlan& APlan, TEditorSession& ASession,
                                         const TSelectionRegion* ARegion)
{
    // Copies the region now, because the lambda may run after the caller's object has changed or
    // gone. An absent region stays distinct from an empty one.
    std::optional<TSelectionRegion> region;
    if (ARegion != nullptr) region = *ARegion;
    return [APlan, &ASession, region]() -> TEditorSessionChange {
        using enum TEditorSessionChangePart;
        // The layers are looked up on each run rather than when the executor is built, so no layer
        // address is stored between the two.
        TPixelImage* image = &ASession.Image();
        TMaskLayer* mask = &ASession.Mask();
        const bool changed = region ? ExecuteClearPlanSelection(APlan, image, mask, *region)
                                    : ExecuteClearPlanRect(APlan, image, mask);
        if (!changed) return {};
        // The parts reported are those the plan covers, not those that differed: ciaAll over blank
        // pixels with set mask bits reports both the image and the mask.
        const auto what = command_cpp::ClearWhatOf(APlan, image, mask);
        TEditorSessionChangeParts parts;
        if (what.Pixels) parts.Include(escImage);
        if (what.Mask) parts.Include(escMask);
        // The fallback matches ExecuteClearPlanSelection, where an empty region clears the plan's
        // rectangle. The reported area is not clipped to the picture.
        return TEditorSessionChange::ForRegion(parts, region && !region->IsEmpty() ? region->Bounds() : APlan.Rect);
    };
}

std::string ClearPlanQuestion(const TClearImagePlan& APlan)
{
    const TClearOperationMessage message = ClearPlanMessage(APlan);
    // Refusals such as a missing selection also carry text but have Confirmation false, so they
    // give an empty string here and must be shown through ClearPlanMessage.
    return message.Confirmation ? AppText(message.TextKey, message.DefaultText) : std::string();
}

TEditorCommandExecutor CharacterAttributePlanExecutor(const TCharacterAttributePlan& APlan,
                                                      TCharacterAttributeAction AAction, TEditorSession& ASession,
                                                      TCharacterCellGrid* AGrid, TEditorSessionChangePart AGridPart)
{
    // The plan, the action and the part are captured by value, while the grid is captured as a
    // bare pointer and the session by reference.
    return [APlan, AAction, &ASession, AGrid, AGridPart]() -> TEditorSessionChange {
        if (!ExecuteCharacterAttributePlan(APlan, AAction, &ASession.CharacterDocument(), AGrid)) return {};
        if (APlan.OnGrid) return TEditorSessionChange::Create({AGridPart});
        return TEditorSessionChange::ForRegion({TEditorSessionChangePart::escCharacterData}, APlan.Rect);
    };
}

} // namespace orvik

/*
 * Carries out edits on the session's picture, mask and character document: copy, cut and paste,
 * transforms, automatic masks, colour remaps and drawing tools. Cuts, transforms, masks and remaps
 * work on copies, compare them with the session, then push undo and move the copies in; the
 * drawing tools push undo first and write straight to the session. The returned plans tell the
 * caller what to repaint, synchronise or select. ActiveRect supplies the area, and
 * IsMaskRegionRect decides between a free-form selection and a plain rectangle. Brush state lasts
 * from point to point until FinishBrushStroke.
 */
#include "canvas/GraphicsWorkspaceHost.h"

#include "model/CharacterAttributeTools.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

#include <algorithm>
#include <ranges>

namespace orvik {

using enum TDrawTool;
using enum TGraphicsMutationStatus;

namespace host_cpp {


// The sizes are compared first because equal data can belong to different shapes: 2 by 8 and 4 by
// 4 both hold 16 pixels. Callers use the result to avoid undo steps for operations that changed
// nothing.
bool SamePicture(const TPixelImage& AImage, const TMaskLayer& AMask, const TPixelImage& AOtherImage,
                 const TMaskLayer& AOtherMask)
{
    return AImage.Width() == AOtherImage.Width() && AImage.Height() == AOtherImage.Height() &&
           std::ranges::equal(AImage.PixelData(), AOtherImage.PixelData()) &&
           std::ranges::equal(AMask.BitData(), AOtherMask.BitData());
}

// Bounds alone do not settle it, since two free-form selections may share a bounding box and cover
// different pixels.
bool SameRegion(const TSelectionRegion& A, const TSelectionRegion& B)
{
    return A.Kind() == B.Kind() && A.Bounds() == B.Bounds() && std::ranges::equal(A.CoverageBits(), B.CoverageBits());
}

TRect IntersectRect(const TRect& A, const TRect& B)
{
    // Areas that do not meet can give a reversed rectangle here, such as Left 10 with Right 5; it
    // is replaced by the default rectangle.
    TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    if (r.IsEmpty()) return {};
    return r;
}

// Both end points included.
TRect SpannedRect(TPoint A, TPoint B)
{
    // The +1 makes the far corner exclusive: (6, 3) and (2, 5) give 2, 3, 7, 6, and a single point
    // gives a one-pixel rectangle.
    return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X) + 1, std::max(A.Y, B.Y) + 1};
}

bool InRect(const TRect& ARect, TPoint APoint)
{
    return APoint.X >= ARect.Left && APoint.X < ARect.Right && APoint.Y >= ARect.Top && APoint.Y < ARect.Bottom;
}

void Call(const TEditorMouseSimpleCallback& ACallback)
{
    if (ACallback) ACallback();
}

// The plan of an operation that changed the picture.
TGraphicsMutationUiPlan ChangedPicturePlan()
{
    TGraphicsMutationUiPlan plan;
    plan.Status = gmsChanged;
    plan.CommitImageChange = true;
    plan.SyncCharacters = true;
    plan.InvalidateViews = true;
    plan.UpdateStatus = true;
    return plan;
}

} // namespace host_cpp


TGraphicsWorkspaceHost::TGraphicsWorkspaceHost(TEditorSession* ASession, TMainCanvasController* AMainCanvas,
                                               TGraphicsPmgWorkspacePort APmgWorkspace,
                                               TGraphicsStampPort AStampWorkspace, ICanvasScrollView* AView)
    : FSession(ASession), FMainCanvas(AMainCanvas), FPmgWorkspace(std::move(APmgWorkspace)),
      FStampWorkspace(std::move(AStampWorkspace)), FView(AView)
{
    // The methods use the session and the main canvas without further checks, so a host cannot
    // exist without them. The functions inside the two ports may be empty and are tested where
    // they are called.
    if (FSession == nullptr || FMainCanvas == nullptr)
        throw EArgumentNilException(
            AppMessageText("Host grafiki wymaga sesji oraz kontrolerow plotna, PMG i stempla."));
}

void TGraphicsWorkspaceHost::AttachViewportBands(TGraphicsViewportBand ACharacterRows,
                                                 TGraphicsViewportBand AScreenInfo, TGraphicsViewportBand ADliTiming)
{
    FCharacterRowsControl = std::move(ACharacterRows);
    FScreenInfoControl = std::move(AScreenInfo);
    FDliTimingControl = std::move(ADliTiming);
}

void TGraphicsWorkspaceHost::AttachMutationCallbacks(TGraphicsSyncCharacterDocument ASyncCharacterDocument,
                                                     TEditorMouseSimpleCallback ASchedulePreview,
                                                     TEditorMouseSimpleCallback AFlushPreview)
{
    FSyncCharacterDocument = std::move(ASyncCharacterDocument);
    FSchedulePreview = std::move(ASchedulePreview);
    FFlushPreview = std::move(AFlushPreview);
}

// A rectangle carries no shape, so callers pass it to IsMaskRegionRect to find out whether a
// free-form selection stands behind it. Without a selection the whole picture is active.
TRect TGraphicsWorkspaceHost::ActiveRect() const
{
    if (FMainCanvas->GetHasSelection()) return FMainCanvas->GetSelectionRect();
    return {0, 0, FSession->Image().Width(), FSession->Image().Height()};
}

// The match must be exact: a rectangle that covers just part of the selection's bounds is treated
// as a plain rectangle, even while a free-form selection exists.
bool TGraphicsWorkspaceHost::IsMaskRegionRect(const TRect& ARect) const
{
    const TSelectionRegion& region = FMainCanvas->SelectionRegion();
    return region.IsMask() && region.Bounds() == ARect;
}

TSelectionRegion TGraphicsWorkspaceHost::ToolRegion(const TRect& AActiveRect) const
{
    if (IsMaskRegionRect(AActiveRect)) return FMainCanvas->SelectionRegion().Clone();
    return TSelectionRegion::Rectangle(AActiveRect);
}

bool TGraphicsWorkspaceHost::CharacterMode() const
{
    return GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode;
}

// Block operations

void TGraphicsWorkspaceHost::ReplaceClipboardBlock(std::unique_ptr<TClipboardBlock> ABlock)
{
    if (ABlock.get() == FClipboardBlock.get()) {
        // Handing the held block back in must not free it.
        (void)ABlock.release();
        return;
    }
    FClipboardBlock = std::move(ABlock);
}

std::unique_ptr<TClipboardBlock> TGraphicsWorkspaceHost::CaptureRectToBlock(const TRect& ARect) const
{
    if (IsMaskRegionRect(ARect))
        return CopySelectionBlock(FSession->Image(), FSession->Mask(), FMainCanvas->SelectionRegion());
    return CopyImageBlock(FSession->Image(), FSession->Mask(), ARect);
}

// Reads from the session and writes to AHeldBlock. In the free-form branch the held block is
// replaced after a successful copy, so a failed one keeps the previous content.
bool TGraphicsWorkspaceHost::CopyInto(const TRect& ARect, bool AEditPixels,
                                      std::unique_ptr<TClipboardBlock>& AHeldBlock) const
{
    bool ok;
    if (IsMaskRegionRect(ARect)) {
        std::unique_ptr<TClipboardBlock> block =
            CopySelectionBlock(FSession->Image(), FSession->Mask(), FMainCanvas->SelectionRegion());
        ok = block != nullptr;
        if (ok) AHeldBlock = std::move(block);
    } else {
        ok = CopyImageToClipboardBlock(AHeldBlock, &FSession->Image(), &FSession->Mask(), ARect);
    }
    // A mask-only copy is captured in the same way and differs in this tag.
    if (ok && !AEditPixels) AHeldBlock->Content = TClipboardBlockContent::cbcMaskOnly;
    return ok;
}

bool TGraphicsWorkspaceHost::CopyImageSelection(const TRect& ARect, bool AEditPixels)
{
    return CopyInto(ARect, AEditPixels, FClipboardBlock);
}

// The free-form and mask-only branches copy from the session but clear AImage and AMask, so the
// caller must pass copies that still equal the session's picture. In these branches copying comes
// before clearing, and a failed copy returns with both untouched.
bool TGraphicsWorkspaceHost::CutInto(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, bool AEditPixels,
                                     std::unique_ptr<TClipboardBlock>& AHeldBlock) const
{
    if (IsMaskRegionRect(ARect)) {
        const TSelectionRegion& region = FMainCanvas->SelectionRegion();
        if (!CopyInto(ARect, AEditPixels, AHeldBlock)) return false;
        if (AEditPixels)
            ClearImageSelection(AImage, AMask, region);
        else
            ClearMaskSelection(AMask, region);
        return true;
    }
    if (AEditPixels) return CutImageToClipboardBlock(AHeldBlock, &AImage, &AMask, ARect);
    if (!CopyInto(ARect, false, AHeldBlock)) return false;
    ClearMaskRect(AMask, ARect);
    return true;
}

void TGraphicsWorkspaceHost::FreeMoveBlock()
{
    FMoveBlock.reset();
    host_cpp::Call(FPmgWorkspace.EndMoveGesture);
}

// Writes straight to the session with no undo step and no modified flag, so the caller takes care
// of both.
void TGraphicsWorkspaceHost::ClearRectContent(const TRect& ARect)
{
    if (IsMaskRegionRect(ARect))
        ClearImageSelection(FSession->Image(), FSession->Mask(), FMainCanvas->SelectionRegion());
    else
        ClearImageRect(FSession->Image(), FSession->Mask(), ARect);
}

void TGraphicsWorkspaceHost::PasteBlockAt(const TClipboardBlock* ABlock, std::int32_t ALeft, std::int32_t ATop,
                                          std::int32_t ATransparentPixel)
{
    PasteImageBlock(FSession->Image(), FSession->Mask(), ABlock, ALeft, ATop, ATransparentPixel);
}

void TGraphicsWorkspaceHost::PasteClipboardAt(std::int32_t ALeft, std::int32_t ATop, std::int32_t ATransparentPixel)
{
    PasteBlockAt(FClipboardBlock.get(), ALeft, ATop, ATransparentPixel);
    // The character document is synchronised before the preview is scheduled and flushed, so the
    // preview can build on current characters.
    if (CharacterMode() && FSyncCharacterDocument) FSyncCharacterDocument(true);
    host_cpp::Call(FSchedulePreview);
    host_cpp::Call(FFlushPreview);
}

// Starts a preview and leaves the picture alone, which is why no undo step is pushed and the plan
// does not commit an image change. The block first appears at the top left of the selection, or at
// 0, 0 without one; an empty clipboard gives a default plan.
TGraphicsMutationUiPlan TGraphicsWorkspaceHost::BeginClipboardPaste()
{
    TGraphicsMutationUiPlan plan;
    if (!FClipboardBlock) return plan;
    const TRect active = ActiveRect();
    FMainCanvas->SetPastePreviewActive(true);
    FMainCanvas->SetPastePreviewPos({active.Left, active.Top});
    FTransparentBlockPreview = false;
    plan.Status = gmsChanged;
    plan.InvalidateViews = true;
    plan.UpdateStatus = true;
    return plan;
}

TGraphicsMutationUiPlan TGraphicsWorkspaceHost::CutImageSelectionWithPlan(const TRect& ARect,
                                                                          const TEditorMouseSimpleCallback& APushUndo,
                                                                          bool AEditPixels)
{
    TGraphicsMutationUiPlan plan;
    if (ARect.IsEmpty()) return plan;
    // Cut a copy first: only a cut that clears something is worth an undo step.
    TPixelImage image = FSession->Image();
    TMaskLayer mask = FSession->Mask();
    std::unique_ptr<TClipboardBlock> block;
    if (!CutInto(image, mask, ARect, AEditPixels, block)) return plan;
    // Cutting an area that is already clear acts as a copy: the clipboard takes the block, but no
    // undo step is pushed.
    if (host_cpp::SamePicture(image, mask, FSession->Image(), FSession->Mask())) {
        ReplaceClipboardBlock(std::move(block));
        plan.UpdateStatus = true;
        return plan;
    }
    // The session still holds the old picture at this point; after the moves below it would be too
    // late to save it.
    host_cpp::Call(APushUndo);
    FSession->Image() = std::move(image);
    FSession->Mask() = std::move(mask);
    ReplaceClipboardBlock(std::move(block));
    plan = host_cpp::ChangedPicturePlan();
    plan.SyncCharacters = AEditPixels;
    return plan;
}

// Plans the target area, transforms copies of the picture, mask and region, and commits them when
// something differs. A rectangle goes through ExecuteImageTransformPlan; a free-form selection is
// handled here so that its shape is respected.
TGraphicsMutationUiPlan TGraphicsWorkspaceHost::ExecuteImageTransform(TImageTransformKind AKind, TPoint ADelta,
                                                                      const TEditorMouseSimpleCallback& APushUndo)
{
    TGraphicsMutationUiPlan plan;
    const TRect active = ActiveRect();
    const bool hasSelection = FMainCanvas->GetHasSelection();
    const TImageTransformPlan transform = PlanImageTransform(AKind, active, FSession->Image().Width(),
                                                             FSession->Image().Height(), hasSelection, ADelta);
    if (transform.Status == TImageTransformPlanStatus::itpsDoesNotFit) {
        plan.Status = gmsRotatedSelectionOutsideImage;
        return plan;
    }
    if (transform.Status != TImageTransformPlanStatus::itpsReady) return plan;

    // Transform copies, so that a failed or empty transform leaves undo alone.
    TPixelImage image = FSession->Image();
    TMaskLayer mask = FSession->Mask();
    TSelectionRegion region = FMainCanvas->SelectionRegion().Clone();
    if (IsMaskRegionRect(active)) {
        switch (AKind) {
        case TImageTransformKind::itkRoll: RollSelection(image, mask, region, ADelta.X, ADelta.Y); break;
        case TImageTransformKind::itkInvertMask: InvertMaskSelection(mask, region); break;
        // Mirroring and turning lift the shape out as a block, clear its old place, change the
        // block and paste it back. Clearing has to precede the paste: a 2 by 6 shape turned to 6
        // by 2 can overlap its old place, and clearing later would erase part of the result.
        default: {
            std::unique_ptr<TClipboardBlock> block = CopySelectionBlock(image, mask, region);
            if (!block) return plan;
            ClearImageSelection(image, mask, region);
            if (AKind == TImageTransformKind::itkMirrorHorizontal || AKind == TImageTransformKind::itkMirrorVertical)
                block->Mirror(AKind == TImageTransformKind::itkMirrorHorizontal);
            else
                block->Rotate90(AKind == TImageTransformKind::itkRotateRight);
            const TRect target = transform.TargetRect;
            PasteImageBlock(image, mask, block.get(), target.Left, target.Top, -1);
            if (block->CoverageBits.empty())
                region.SetRectangle(target);
            else
                region.SetMask(target, block->CoverageBits);
            break;
        }
        }
    } else {
        if (!ExecuteImageTransformPlan(transform, &image, &mask)) return plan;
        if (hasSelection) region.SetRectangle(transform.TargetRect);
    }
    // The region counts too: turning a 2 by 6 selection in a single-coloured area can leave the
    // picture equal while the selection becomes 6 by 2, and that is worth an undo step.
    if (host_cpp::SamePicture(image, mask, FSession->Image(), FSession->Mask()) &&
        host_cpp::SameRegion(region, FMainCanvas->SelectionRegion()))
        return plan;

    host_cpp::Call(APushUndo);
    FSession->Image() = std::move(image);
    FSession->Mask() = std::move(mask);
    if (hasSelection) FMainCanvas->SetSelectionRegion(region);
    plan = host_cpp::ChangedPicturePlan();
    const bool rotation = AKind == TImageTransformKind::itkRotateLeft || AKind == TImageTransformKind::itkRotateRight;
    // A mirror, roll or mask inversion does not ask for a canvas resize, whatever ResizeImage
    // says.
    plan.ResizeCanvas = rotation && transform.ResizeImage;
    // Without a selection the whole picture turned and nothing becomes selected.
    plan.UpdateSelection = hasSelection;
    plan.SelectionRect = transform.TargetRect;
    return plan;
}

TGraphicsMutationUiPlan TGraphicsWorkspaceHost::GenerateMaskFromImage(std::int32_t ABorder,
                                                                      const TEditorMouseSimpleCallback& APushUndo)
{
    const TRect active = ActiveRect();
    // The picture is read and not changed, so a copy of the mask is enough, and comparing the mask
    // bits decides whether there is anything to undo.
    TMaskLayer mask = FSession->Mask();
    if (IsMaskRegionRect(active))
        AutoMaskSelection(FSession->Image(), mask, FMainCanvas->SelectionRegion(), ABorder);
    else
        AutoMaskRect(FSession->Image(), mask, active, ABorder);
    if (std::ranges::equal(mask.BitData(), FSession->Mask().BitData())) return {};
    host_cpp::Call(APushUndo);
    FSession->Mask() = std::move(mask);
    return host_cpp::ChangedPicturePlan();
}

TGraphicsMutationUiPlan TGraphicsWorkspaceHost::RemapImageColors(std::span<const std::uint8_t> AMap,
                                                                 std::int32_t AMaxIndex,
                                                                 const TEditorMouseSimpleCallback& APushUndo)
{
    const TRect active = ActiveRect();
    const bool maskRegion = IsMaskRegionRect(active);
    TPixelImage image = FSession->Image();
    // Character mode first tries to recolour the character document together with the picture. If
    // that is refused, control falls through to the plain pixel remap below; a free-form selection
    // goes there directly.
    if (!maskRegion && CharacterMode()) {
        // The characters are rewritten on a copy first; a refused or empty remap pushes nothing.
        TCharacterDocument document;
        document.Assign(&FSession->CharacterDocument());
        if (RemapCharacterColors(&image, FSession->GraphicsMode(), &document, AMaxIndex, AMap, active)) {
            // The pixels decide: a document that changed without a difference in the picture is
            // dropped.
            if (std::ranges::equal(image.PixelData(), FSession->Image().PixelData())) return {};
            host_cpp::Call(APushUndo);
            FSession->Image() = std::move(image);
            FSession->CharacterDocument().Assign(&document);
            TGraphicsMutationUiPlan plan = host_cpp::ChangedPicturePlan();
            // The document was committed together with the picture, so it needs no
            // synchronisation; the character preview still has to be refreshed.
            plan.SyncCharacters = false;
            plan.RefreshCharacterPreview = true;
            return plan;
        }
    }
    if (maskRegion)
        RemapSelectionColors(image, FMainCanvas->SelectionRegion(), AMap);
    else
        RemapRectColors(image, active, AMap);
    if (std::ranges::equal(image.PixelData(), FSession->Image().PixelData())) return {};
    host_cpp::Call(APushUndo);
    FSession->Image() = std::move(image);
    return host_cpp::ChangedPicturePlan();
}

// Tool runs

TToolPointExecutionResult TGraphicsWorkspaceHost::ExecutePointTool(const TRect& AActiveRect,
                                                                   const TGraphicsToolSettings& ASettings,
                                                                   const TEditorMouseSimpleCallback& APushUndo,
                                                                   TPoint APoint)
{
    // The first point of a stroke pushes undo before anything is drawn and sets the flag, so later
    // points share that step.
    if (!FStrokeUndoPushed) {
        host_cpp::Call(APushUndo);
        FStrokeUndoPushed = true;
    }
    // Another tool ends the brush stroke, so the next brush point starts from a fresh state and
    // does not continue the old one.
    if (ASettings.Tool != dtBrush) FinishBrushStroke();
    TToolRunContext run;
    run.Image = &FSession->Image();
    run.Mask = &FSession->Mask();
    run.CharacterDocument = &FSession->CharacterDocument();
    run.Region = ToolRegion(AActiveRect);
    run.Tool = ASettings.Tool;
    run.EditTarget = ASettings.EditPixels ? TToolEditTarget::tetPixels : TToolEditTarget::tetMask;
    run.GraphicsMode = FSession->GraphicsMode();
    // Clamped before the narrowing cast, which would turn a slot of 300 into 44.
    run.ActiveSlot = static_cast<std::uint8_t>(std::clamp(FSession->ActiveSlot(), 0, 255));
    run.MaskValue = ASettings.MaskValue;
    run.BrushDefinition = ASettings.BrushDefinition;
    run.PatternSource = ASettings.PatternSource;
    run.PatternAnchor = ASettings.PatternAnchor;
    run.SprayRadius = ASettings.SprayRadius;
    run.SprayDensity = ASettings.SprayDensity;
    return ExecutePointToolOnImage(run, APoint, ASettings.ShiftFill, FKeyboardStrokeInput, FBrushStrokeState, FRandom);
}

// Has two paths: ordinary tools draw pixels or mask first and then bring the character document in
// line, while dtCharacterCell changes the document first and redraws the picture from it. Handled
// stays false when the point or the mode does not allow the tool, or when the stamp changes
// nothing.
TGraphicsToolUiPlan TGraphicsWorkspaceHost::ExecuteToolAtPixel(
    const TRect& AActiveRect, const TGraphicsToolSettings& ASettings, const TEditorMouseSimpleCallback& APushUndo,
    const TGraphicsSyncCharacterDocument& ASyncCharacterDocument,
    const TGraphicsPrepareCharacterStamp& APrepareCharacterStamp, const TMapTileDefinition* AActiveTile,
    bool AOccurrenceOverlayVisible, TPoint APoint)
{
    TGraphicsToolUiPlan plan;
    if (!host_cpp::InRect(AActiveRect, APoint)) return plan;
    // A point may lie within the bounding box and still miss the free-form shape.
    if (IsMaskRegionRect(AActiveRect) && !FMainCanvas->SelectionRegion().Contains(APoint.X, APoint.Y)) return plan;

    if (ASettings.Tool != dtCharacterCell) {
        plan.Handled = true;
        const TToolPointExecutionResult result = ExecutePointTool(AActiveRect, ASettings, APushUndo, APoint);
        bool attributeChanged = false;
        // Bit 7 switches the fifth colour only in five-colour character mode.
        if (result.ApplyFiveColorAttribute && ASettings.EditPixels &&
            FSession->GraphicsMode() == TAtariGraphicsMode::agmFiveColorChar) {
            // Intents describe the cells one by one; without them AttributeRect takes the
            // attribute that belongs to the active slot.
            attributeChanged = result.FiveColorCellIntents.empty()
                                   ? ApplyFiveColorSlotAttribute(&FSession->CharacterDocument(), &FSession->Image(),
                                                                 result.AttributeRect, FSession->ActiveSlot())
                                   : ApplyFiveColorCellAttributeIntents(&FSession->CharacterDocument(),
                                                                        result.FiveColorCellIntents);
        }
        // Runs after the attributes are written, so the synchronisation meets the new ones.
        if (result.NeedsCharacterSync && ASyncCharacterDocument) ASyncCharacterDocument(false);
        plan.Changed = attributeChanged || result.ImageChanged;
        if (plan.Changed) {
            FSession->SetModified(true);
            plan.SchedulePreview = true;
            plan.RefreshCharacterPreview = true;
        }
        // Repainting just the brushed rectangle is limited to brush strokes outside character mode
        // and without the occurrence overlay; in other cases the whole view is repainted.
        if (result.Plan.BrushStroke && !CharacterMode() && !AOccurrenceOverlayVisible) {
            plan.Invalidation = TGraphicsToolInvalidation::gtiImageRect;
            plan.ImageRect = result.BrushChangedRect;
        } else {
            plan.Invalidation = TGraphicsToolInvalidation::gtiAll;
        }
        plan.UpdateStatus = true;
        return plan;
    }

    if (!ASettings.EditPixels || !CharacterMode()) return plan;
    if (APrepareCharacterStamp && !APrepareCharacterStamp()) return plan;
    TCharacterDocument& document = FSession->CharacterDocument();
    if (document.CharacterSetCount() == 0) return plan;
    if (!FStrokeUndoPushed) {
        host_cpp::Call(APushUndo);
        FStrokeUndoPushed = true;
    }
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    const bool useTile = FStampWorkspace.StampSourceUsesTile && FStampWorkspace.StampSourceUsesTile(AActiveTile);
    bool changed = false;
    if (useTile) {
        if (FStampWorkspace.ApplySelectedTileToCharacterCells)
            changed = FStampWorkspace.ApplySelectedTileToCharacterCells(&document, mode, AActiveTile, APoint);
    } else if (FStampWorkspace.ApplySelectedCharacterToCell) {
        changed = FStampWorkspace.ApplySelectedCharacterToCell(&document, mode, APoint);
    }
    if (!changed) return plan;
    // The document is the source here and the picture is redrawn from it, so no synchronisation
    // back is requested.
    CharacterDocumentToImage(&document, &FSession->Image());
    FSession->Image().SetMaxPixelValue(MaxPixelValueForMode(mode));
    FSession->SetModified(true);
    plan.Handled = true;
    plan.Changed = true;
    plan.MarkCharacterCellDirty = true;
    plan.SchedulePreview = true;
    plan.RefreshCharacterPreview = true;
    plan.InvalidateThumbnail = true;
    plan.Invalidation = TGraphicsToolInvalidation::gtiAll;
    plan.UpdateStatus = true;
    return plan;
}

// A drag is one finished shape, so undo is pushed on each call and FStrokeUndoPushed is not
// consulted. The push comes first because the shape is drawn straight into the session's picture
// or mask.
TGraphicsDragToolResult TGraphicsWorkspaceHost::ExecuteDragTool(const TRect& AActiveRect,
                                                                const TGraphicsToolSettings& ASettings,
                                                                TPoint AStartPoint, TPoint AEndPoint,
                                                                const TEditorMouseSimpleCallback& APushUndo)
{
    TGraphicsDragToolResult result;
    host_cpp::Call(APushUndo);
    result.EditTarget = ASettings.EditPixels ? TToolEditTarget::tetPixels : TToolEditTarget::tetMask;
    TToolRunContext run;
    run.Image = &FSession->Image();
    run.Mask = &FSession->Mask();
    run.CharacterDocument = &FSession->CharacterDocument();
    run.Region = ToolRegion(AActiveRect);
    run.Tool = ASettings.Tool;
    run.EditTarget = result.EditTarget;
    run.GraphicsMode = FSession->GraphicsMode();
    run.ActiveSlot = static_cast<std::uint8_t>(std::clamp(FSession->ActiveSlot(), 0, 255));
    run.MaskValue = ASettings.MaskValue;
    run.BrushDefinition = ASettings.BrushDefinition;
    run.PatternSource = ASettings.PatternSource;
    run.PatternAnchor = ASettings.PatternAnchor;
    result.ImageChanged = ExecuteShapeToolOnImage(run, ASettings.Filled, AStartPoint, AEndPoint,
                                                  result.FiveColorCellIntents, result.FiveColorAttributeConflict);
    // Intents without changed pixels also give a changed area. It is the span of the two end
    // points, clipped to the active rectangle, and not the exact shape.
    if (result.ImageChanged || !result.FiveColorCellIntents.empty())
        result.ChangedRect = host_cpp::IntersectRect(host_cpp::SpannedRect(AStartPoint, AEndPoint), AActiveRect);
    return result;
}

TGraphicsToolUiPlan TGraphicsWorkspaceHost::ExecuteDragToolWithPlan(
    const TRect& AActiveRect, const TGraphicsToolSettings& ASettings, TPoint AStartPoint, TPoint AEndPoint,
    const TGraphicsSyncCharacterDocument& ASyncCharacterDocument, const TEditorMouseSimpleCallback& APushUndo)
{
    TGraphicsToolUiPlan plan;
    // A drag counts as handled even when it changes nothing, unlike a point outside the active
    // area.
    plan.Handled = true;
    const TGraphicsDragToolResult result = ExecuteDragTool(AActiveRect, ASettings, AStartPoint, AEndPoint, APushUndo);
    const bool fiveColorPixels =
        ASettings.EditPixels && FSession->GraphicsMode() == TAtariGraphicsMode::agmFiveColorChar;
    bool attributeChanged = false;
    // A pattern or a free-form selection may leave parts of the shape untouched, so the attributes
    // come from the intents the tool collected and are written before the synchronisation.
    if (fiveColorPixels &&
        (ASettings.PatternSource == TDrawingPatternSource::dpsPattern || IsMaskRegionRect(AActiveRect))) {
        if (result.ImageChanged || !result.FiveColorCellIntents.empty()) {
            attributeChanged =
                ApplyFiveColorCellAttributeIntents(&FSession->CharacterDocument(), result.FiveColorCellIntents);
            if (ASyncCharacterDocument) ASyncCharacterDocument(false);
        }
    } else if (result.ImageChanged ||
               (fiveColorPixels && (FSession->ActiveSlot() == 3 || FSession->ActiveSlot() == 4))) {
        // Slots 3 and 4 get here even when no pixel changed, because the attribute may be the one
        // difference. This path synchronises first and then sets the attribute for the shape as a
        // whole.
        if (ASyncCharacterDocument) ASyncCharacterDocument(false);
        if (fiveColorPixels)
            attributeChanged =
                ApplyFiveColorShapeAttribute(&FSession->CharacterDocument(), AActiveRect, ASettings.Tool,
                                             FSession->ActiveSlot(), AEndPoint, AStartPoint, ASettings.Filled);
    }
    plan.Changed = attributeChanged || result.ImageChanged;
    if (plan.Changed) {
        FSession->SetModified(true);
        plan.SchedulePreview = true;
        plan.RefreshCharacterPreview = true;
        if (CharacterMode()) {
            plan.Invalidation = TGraphicsToolInvalidation::gtiAll;
        } else {
            plan.Invalidation = TGraphicsToolInvalidation::gtiImageRect;
            plan.ImageRect = result.ChangedRect;
        }
    }
    plan.UpdateStatus = true;
    return plan;
}

// Forgets the brush state and the keyboard draw key so that the next stroke starts anew.
// FStrokeUndoPushed is left alone, because ExecutePointTool may call this right after setting that
// flag for the current stroke.
void TGraphicsWorkspaceHost::FinishBrushStroke()
{
    FBrushStrokeState = {};
    FKeyboardDrawKey = 0;
}

} // namespace orvik

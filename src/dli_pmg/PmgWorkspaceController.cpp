/*
 * Holds the state of PMG editing on the canvas and does the bit work on the active object. The
 * Plan functions turn pointer conditions into an action without touching state. A block move or
 * position drag stores its start, updates a preview while the pointer moves, and writes to the
 * document only when applied. Both gestures share one reset, so starting either ends the other.
 * Bit access is clipped to the active object; checking locks and pushing undo steps is left to the
 * caller.
 */
#include "dli_pmg/PmgWorkspaceController.h"

#include "model/PmgMoveTools.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace orvik::pmg_workspace_controller_cpp {
namespace {

int ActiveIndex(const TPmgDocument& ADocument)
{
    return std::clamp(ADocument.ActiveObjectIndex(), 0, 3);
}

bool IsMissile(const TPmgDocument& ADocument)
{
    return ADocument.ActiveObjectKind() == TPmgObjectKind::pokMissile;
}

// The bit limit depends on the active object's kind, so the same bit number can be valid for a
// player and outside a missile.
bool InsideObject(const TPmgDocument& ADocument, int ABit, int ALine)
{
    return ABit >= 0 && ABit < ActiveObjectBitCount(&ADocument) && ALine >= 0 && ALine < ADocument.ActiveLineCount();
}

// Cells are stored row by row. There is no bounds check here, so callers test HasCells first and
// keep column and row inside the block.
std::uint8_t Cell(const TPmgClipboardBlock& ABlock, int AColumn, int ARow)
{
    return ABlock.Bits[static_cast<std::size_t>(ARow) * static_cast<std::size_t>(ABlock.Width) +
                       static_cast<std::size_t>(AColumn)];
}

// Guards every direct cell access: a block whose bit array is shorter than its stated size is
// refused as a whole, while a longer array is accepted.
bool HasCells(const TPmgClipboardBlock* ABlock)
{
    return ABlock != nullptr && ABlock->Width > 0 && ABlock->Height > 0 &&
           ABlock->Bits.size() >= static_cast<std::size_t>(ABlock->Width) * static_cast<std::size_t>(ABlock->Height);
}

// Calls AVisit(bit, line) for the part of a range that lies inside the active object.
template <typename Visit>
void ForObjectRange(const TPmgDocument& ADocument, int ABitLeft, int ABitRight, int ALineTop, int ALineBottom,
                    Visit AVisit)
{
    // Right and bottom are exclusive. A range wholly outside the object leaves left >= right or
    // top >= bottom, so the visitor is not called.
    const int left = std::max(ABitLeft, 0), right = std::min(ABitRight, ActiveObjectBitCount(&ADocument));
    const int top = std::max(ALineTop, 0), bottom = std::min(ALineBottom, ADocument.ActiveLineCount());
    for (int line = top; line < bottom; ++line)
        for (int bit = left; bit < right; ++bit) AVisit(bit, line);
}

} // namespace
} // namespace orvik::pmg_workspace_controller_cpp

namespace orvik {

namespace pwc = pmg_workspace_controller_cpp;

// A locked object still reports the click as handled but gets no action, so the press is taken
// without starting a gesture. A position outline wins over a set bit under the same point.
TPmgMovePointerDownPlan PlanMovePointerDown(bool AEligible, bool AObjectLocked, bool AHasHposSegment,
                                            bool ASegmentUsesAutomation, bool AHasNativeBit)
{
    using enum TPmgMovePointerDownAction;
    TPmgMovePointerDownPlan plan;
    plan.Handled = AEligible;
    if (!AEligible || AObjectLocked) return plan;
    if (AHasHposSegment) plan.Action = ASegmentUsesAutomation ? pmpdaOpenAutomationPath : pmpdaBeginHposDrag;
    else if (AHasNativeBit) plan.Action = pmpdaBeginBlockMove;
    return plan;
}

// The move counts as handled even with the left button up; only the action depends on the button.
// An active position drag goes before a block, and a block stays where it is while the pointer has
// no native point.
TPmgMovePointerMovePlan PlanMovePointerMove(bool AEligible, bool ALeftPressed, bool AHposDragActive,
                                            bool AHasMoveBlock, bool AHasNativePoint)
{
    using enum TPmgMovePointerMoveAction;
    TPmgMovePointerMovePlan plan;
    plan.Handled = AEligible;
    if (!AEligible || !ALeftPressed) return plan;
    if (AHposDragActive) plan.Action = pmpmaUpdateHpos;
    else if (AHasMoveBlock && AHasNativePoint) plan.Action = pmpmaUpdateBlock;
    return plan;
}

// Unlike the press and the move, a release is handled only if a gesture was running. An unchanged
// gesture is cancelled rather than committed, which lets the caller tell a plain click from a real
// edit.
TPmgMovePointerUpPlan PlanMovePointerUp(bool AEligible, bool AHposDragActive, bool AHposChanged, bool AHasMoveBlock,
                                        bool ABlockChanged)
{
    using enum TPmgMovePointerUpAction;
    TPmgMovePointerUpPlan plan;
    if (!AEligible) return plan;
    if (AHposDragActive) {
        plan.Handled = true;
        plan.Action = AHposChanged ? pmpuaCommitHpos : pmpuaCancelHpos;
        return plan;
    }
    if (!AHasMoveBlock) return plan;
    plan.Handled = true;
    plan.Action = ABlockChanged ? pmpuaCommitBlock : pmpuaCancelBlock;
    return plan;
}

// A supported button at an invalid point is still handled, but no stroke begins. PaintValue is
// filled in even then.
TPmgPaintPointerPlan PlanPaintPointerDown(bool AEligible, bool AToolAllowsPaint, bool AButtonSupported,
                                          bool APointValid, bool APaintValue)
{
    TPmgPaintPointerPlan plan;
    if (!AEligible || !AToolAllowsPaint || !AButtonSupported) return plan;
    plan.Handled = true;
    plan.PaintValue = APaintValue;
    if (APointValid) plan.Action = TPmgPaintPointerAction::pppaBeginStroke;
    return plan;
}

// A stroke that is under way keeps the event handled when the pointer leaves the valid area or the
// button state is missing; it just paints nothing for that step.
TPmgPaintPointerPlan PlanPaintPointerMove(bool AToolAllowsPaint, bool APainting, bool APointerButtonPressed,
                                          bool APointValid)
{
    TPmgPaintPointerPlan plan;
    plan.Handled = AToolAllowsPaint && APainting;
    if (plan.Handled && APointerButtonPressed && APointValid) plan.Action = TPmgPaintPointerAction::pppaContinueStroke;
    return plan;
}

// A line outside the cache yields a default source, so a short or empty cache needs no check by
// the caller.
TDliPmgRegisterSource HposSourceAtLine(const std::vector<TDliPmgRegisterSource>& ASourceCache, int ALine)
{
    if (ALine >= 0 && ALine < static_cast<int>(ASourceCache.size())) return ASourceCache[static_cast<std::size_t>(ALine)];
    return {};
}

TPmgWorkspaceController::TPmgWorkspaceController()
{
    Reset();
}

TPmgWorkspaceController::~TPmgWorkspaceController()
{
    EndMoveGesture();
    ClearClipboard();
}

// Returns cursor, stroke, solo view and gestures to their starting state. The clipboard is left
// alone, so a copied block survives a reset.
void TPmgWorkspaceController::Reset()
{
    FCursorNativeLine = 0;
    FCursorNativeLineValid = false;
    FCursorSubX = 0;
    FCursorSubXValid = false;
    FPainting = false;
    FPaintValue = true;
    FPaintUndoPushed = false;
    FSoloMode = false;
    EndMoveGesture();
}

void TPmgWorkspaceController::SetCursorDetails(int ANativeLine, int ASubX)
{
    FCursorNativeLine = ANativeLine;
    FCursorSubX = ASubX;
    FCursorNativeLineValid = true;
    FCursorSubXValid = true;
}

// Only the valid flags are dropped; the old numbers remain and must not be read without testing
// the flags.
void TPmgWorkspaceController::ClearCursorDetails()
{
    FCursorNativeLineValid = false;
    FCursorSubXValid = false;
}

// The undo flag starts cleared so that the first real change of the stroke can push the undo step
// and then mark it. Later bits of the same stroke see the mark.
void TPmgWorkspaceController::BeginPainting(bool AValue)
{
    FPainting = true;
    FPaintValue = AValue;
    FPaintUndoPushed = false;
}

void TPmgWorkspaceController::EndPainting()
{
    FPainting = false;
    FPaintUndoPushed = false;
}

// Clears the undo mark without starting a stroke, for a single edit that needs its own undo step.
// FPainting and the paint value stay as they are.
void TPmgWorkspaceController::BeginPaintOperation()
{
    FPaintUndoPushed = false;
}

void TPmgWorkspaceController::MarkPaintUndoPushed()
{
    FPaintUndoPushed = true;
}

void TPmgWorkspaceController::ToggleSolo()
{
    FSoloMode = !FSoloMode;
}

void TPmgWorkspaceController::SetClipboardBlock(std::unique_ptr<TPmgClipboardBlock> ABlock)
{
    FClipboardBlock = std::move(ABlock);
}

void TPmgWorkspaceController::ClearClipboard()
{
    FClipboardBlock.reset();
}

// Samples the rectangle through the callback, one cell per display pixel, so the block is measured
// in display pixels rather than object bits. A missing callback or an empty rectangle returns
// false and keeps the previous clipboard.
bool TPmgWorkspaceController::CopyDisplayRectToClipboard(const TRect& ARect, const TPmgPixelReadMethod& AReadPixel)
{
    if (!AReadPixel || ARect.IsEmpty()) return false;
    auto block = std::make_unique<TPmgClipboardBlock>();
    block->Width = ARect.Width();
    block->Height = ARect.Height();
    block->Bits.reserve(static_cast<std::size_t>(block->Width) * static_cast<std::size_t>(block->Height));
    for (int y = ARect.Top; y < ARect.Bottom; ++y)
        for (int x = ARect.Left; x < ARect.Right; ++x) block->Bits.push_back(AReadPixel(TPoint{x, y}) ? 1 : 0);
    SetClipboardBlock(std::move(block));
    return true;
}

// A missing document counts as locked, so callers that test this first do not go on to edit null.
bool TPmgWorkspaceController::ActiveObjectLocked(const TPmgDocument* ADocument)
{
    if (ADocument == nullptr) return true;
    const auto i = static_cast<std::size_t>(pwc::ActiveIndex(*ADocument));
    return pwc::IsMissile(*ADocument) ? ADocument->MissileLocked()[i] : ADocument->PlayerLocked()[i];
}

// Bit 0 is the leftmost bit for a player but the lowest of the pair for a missile. Player bit 0 is
// read from byte bit 7; missile 1, bit 1 is read from byte bit 2 * 1 + 1 = 3. Points outside the
// object read as false.
bool TPmgWorkspaceController::NativeBitValue(const TPmgDocument* ADocument, int ABit, int ALine)
{
    if (ADocument == nullptr || !pwc::InsideObject(*ADocument, ABit, ALine)) return false;
    const int i = pwc::ActiveIndex(*ADocument);
    if (pwc::IsMissile(*ADocument)) return (ADocument->GetMissileLineByte(ALine) >> (2 * i + ABit)) & 1;
    return (ADocument->GetPlayerByte(i, ALine) >> (7 - ABit)) & 1;
}

// Rewrites the whole line byte with one bit changed, so the other missiles sharing that byte keep
// their bits. The shift must match NativeBitValue, or a captured block would not paste back in
// place. Outside points are ignored, which lets callers paste over an edge.
void TPmgWorkspaceController::SetNativeBitValue(TPmgDocument* ADocument, int ABit, int ALine, bool AValue)
{
    if (ADocument == nullptr || !pwc::InsideObject(*ADocument, ABit, ALine)) return;
    const int i = pwc::ActiveIndex(*ADocument);
    const bool missile = pwc::IsMissile(*ADocument);
    const int shift = missile ? 2 * i + ABit : 7 - ABit;
    const std::uint8_t old = missile ? ADocument->GetMissileLineByte(ALine) : ADocument->GetPlayerByte(i, ALine);
    const auto value = static_cast<std::uint8_t>(AValue ? old | (1 << shift) : old & ~(1 << shift));
    if (missile) ADocument->SetMissileLineByte(ALine, value);
    else ADocument->SetPlayerByte(i, ALine, value);
}

// The block keeps the requested size even where the range leaves the object; those cells stay 0.
// For a player, bits -2..4 give a width of 6 with two empty columns on the left. A reversed range
// gives an empty block, not null.
std::unique_ptr<TPmgClipboardBlock> TPmgWorkspaceController::CaptureNativeRect(const TPmgDocument* ADocument,
                                                                               int ABitLeft, int ABitRight,
                                                                               int ALineTop, int ALineBottom)
{
    auto block = std::make_unique<TPmgClipboardBlock>();
    block->Width = std::max(ABitRight - ABitLeft, 0);
    block->Height = std::max(ALineBottom - ALineTop, 0);
    block->Bits.assign(static_cast<std::size_t>(block->Width) * static_cast<std::size_t>(block->Height), 0);
    if (ADocument != nullptr)
        pwc::ForObjectRange(*ADocument, ABitLeft, ABitRight, ALineTop, ALineBottom, [&](int ABit, int ALine) {
            // Indexed from the unclipped left and top, so clipping does not shift the captured
            // picture within the block.
            block->Bits[static_cast<std::size_t>(ALine - ALineTop) * static_cast<std::size_t>(block->Width) +
                        static_cast<std::size_t>(ABit - ABitLeft)] = NativeBitValue(ADocument, ABit, ALine) ? 1 : 0;
        });
    return block;
}

void TPmgWorkspaceController::ClearNativeRect(TPmgDocument* ADocument, int ABitLeft, int ABitRight, int ALineTop,
                                              int ALineBottom)
{
    if (ADocument == nullptr) return;
    pwc::ForObjectRange(*ADocument, ABitLeft, ABitRight, ALineTop, ALineBottom,
                        [&](int ABit, int ALine) { SetNativeBitValue(ADocument, ABit, ALine, false); });
}

void TPmgWorkspaceController::InvertNativeRect(TPmgDocument* ADocument, int ABitLeft, int ABitRight, int ALineTop,
                                               int ALineBottom)
{
    if (ADocument == nullptr) return;
    // Each bit is visited once, so reading and writing the same document in one pass does not flip
    // a bit twice.
    pwc::ForObjectRange(*ADocument, ABitLeft, ABitRight, ALineTop, ALineBottom, [&](int ABit, int ALine) {
        SetNativeBitValue(ADocument, ABit, ALine, !NativeBitValue(ADocument, ABit, ALine));
    });
}

// Clears only where the block has a set cell. Neighbouring bits inside its bounding rectangle
// survive, which matters when a connected shape is lifted out from between others.
void TPmgWorkspaceController::ClearNativeBlockBitsAt(TPmgDocument* ADocument, const TPmgClipboardBlock* ABlock,
                                                     int ABitLeft, int ALineTop)
{
    if (ADocument == nullptr || !pwc::HasCells(ABlock)) return;
    for (int row = 0; row < ABlock->Height; ++row)
        for (int column = 0; column < ABlock->Width; ++column)
            if (pwc::Cell(*ABlock, column, row) != 0)
                SetNativeBitValue(ADocument, ABitLeft + column, ALineTop + row, false);
}

// In transparent mode empty cells leave the target alone; otherwise they clear it. Cells falling
// outside the object are dropped by SetNativeBitValue.
void TPmgWorkspaceController::PasteNativeBlockAt(TPmgDocument* ADocument, const TPmgClipboardBlock* ABlock,
                                                 int ABitLeft, int ALineTop, bool ATransparent)
{
    if (ADocument == nullptr || !pwc::HasCells(ABlock)) return;
    for (int row = 0; row < ABlock->Height; ++row)
        for (int column = 0; column < ABlock->Width; ++column) {
            const bool set = pwc::Cell(*ABlock, column, row) != 0;
            if (set || !ATransparent) SetNativeBitValue(ADocument, ABitLeft + column, ALineTop + row, set);
        }
}

void TPmgWorkspaceController::MirrorBlock(TPmgClipboardBlock* ABlock, bool AHorizontal)
{
    if (!pwc::HasCells(ABlock)) return;
    // The source is copied first because cells are overwritten in place and each one would
    // otherwise be read after its partner had changed it.
    const TPmgClipboardBlock old = *ABlock;
    for (int row = 0; row < old.Height; ++row)
        for (int column = 0; column < old.Width; ++column)
            ABlock->Bits[static_cast<std::size_t>(row * old.Width + column)] =
                AHorizontal ? pwc::Cell(old, old.Width - 1 - column, row) : pwc::Cell(old, column, old.Height - 1 - row);
}

// Shifts the cells with wrap-around, right and down for positive steps. With width 8 and ADx 1,
// column 0 takes its cell from PositiveModulo(-1, 8) = 7. The subtraction runs in 64 bits so that
// an extreme step cannot overflow.
void TPmgWorkspaceController::RollBlock(TPmgClipboardBlock* ABlock, int ADx, int ADy)
{
    if (!pwc::HasCells(ABlock)) return;
    const TPmgClipboardBlock old = *ABlock;
    for (int row = 0; row < old.Height; ++row)
        for (int column = 0; column < old.Width; ++column)
            ABlock->Bits[static_cast<std::size_t>(row * old.Width + column)] =
                pwc::Cell(old, PositiveModulo(std::int64_t{column} - ADx, old.Width),
                          PositiveModulo(std::int64_t{row} - ADy, old.Height));
}

// Width and height swap, but the cell count stays the same, so the bit array needs no resizing.
// For a block 3 wide and 2 high turned clockwise, the new top left cell comes from old column 0,
// row 1, the former bottom left.
void TPmgWorkspaceController::RotateBlock(TPmgClipboardBlock* ABlock, bool AClockwise)
{
    if (!pwc::HasCells(ABlock)) return;
    const TPmgClipboardBlock old = *ABlock;
    ABlock->Width = old.Height;
    ABlock->Height = old.Width;
    for (int i = 0; i < ABlock->Height; ++i)
        for (int j = 0; j < ABlock->Width; ++j)
            ABlock->Bits[static_cast<std::size_t>(i * ABlock->Width + j)] =
                AClockwise ? pwc::Cell(old, i, old.Height - 1 - j) : pwc::Cell(old, old.Width - 1 - i, j);
}

// With a selection the four bounds are input and the whole rectangle moves, empty cells included.
// Without one they are output: the connected region at the start point sets them, and only its set
// cells move. False means that no gesture is active, except that a null document or a start point
// without a region returns early and leaves an earlier gesture as it was.
bool TPmgWorkspaceController::BeginNativeBlockMoveAt(const TPmgDocument* ADocument, bool AUseSelection, int AStartBit,
                                                     int AStartLine, int& ABitLeft, int& ABitRight, int& ALineTop,
                                                     int& ALineBottom)
{
    if (ADocument == nullptr) return false;
    std::unique_ptr<TPmgClipboardBlock> block;
    bool transparent = false;
    if (AUseSelection) {
        block = CaptureNativeRect(ADocument, ABitLeft, ABitRight, ALineTop, ALineBottom);
    } else {
        TPmgConnectedRegion region;
        if (!FindPmgConnectedRegion(ADocument, ADocument->ActiveObjectKind(), pwc::ActiveIndex(*ADocument), region,
                                    AStartLine, AStartBit))
            return false;
        ABitLeft = region.Bounds.Left;
        ABitRight = region.Bounds.Right;
        ALineTop = region.Bounds.Top;
        ALineBottom = region.Bounds.Bottom;
        block = std::make_unique<TPmgClipboardBlock>();
        block->Width = region.Width();
        block->Height = region.Height();
        block->Bits = region.Bits;
        transparent = true;
    }
    BeginBlockMove(std::move(block), ABitLeft, ALineTop, transparent);
    // An empty selection produces a block of zero size, so the gesture just begun is ended again.
    if (FMoveBlock != nullptr && FMoveBlock->Width > 0 && FMoveBlock->Height > 0) return true;
    EndMoveGesture();
    return false;
}

void TPmgWorkspaceController::BeginBlockMove(std::unique_ptr<TPmgClipboardBlock> ABlock, int ABitLeft, int ALineTop,
                                             bool ATransparent)
{
    // Must come before the assignments, since it resets the very fields set below. The new block
    // is held by the parameter and is not affected.
    EndMoveGesture();
    FMoveBlock = std::move(ABlock);
    FMoveStartBitLeft = FMovePreviewBitLeft = ABitLeft;
    FMoveStartLineTop = FMovePreviewLineTop = ALineTop;
    FMoveTransparent = ATransparent;
}

// Stores the position as given; limits are applied by CalculateBlockMoveTarget.
void TPmgWorkspaceController::UpdateBlockMovePreview(int ABitLeft, int ALineTop)
{
    if (FMoveBlock == nullptr) return;
    FMovePreviewBitLeft = ABitLeft;
    FMovePreviewLineTop = ALineTop;
}

// Works from the start of the gesture, not from the last preview, so rounding does not add up over
// many pointer steps. On failure the outputs hold the current preview position.
bool TPmgWorkspaceController::CalculateBlockMoveTarget(const TPmgDocument* ADocument, int ADeltaPixelX,
                                                       int ADeltaNativeLine, double ABitImageWidth,
                                                       int AMinVisibleLine, int AMaxVisibleLine, int& ABitLeft,
                                                       int& ALineTop) const
{
    ABitLeft = FMovePreviewBitLeft;
    ALineTop = FMovePreviewLineTop;
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones before the division.
    if (ADocument == nullptr || FMoveBlock == nullptr || !(ABitImageWidth > 0)) return false;
    const int bits = ActiveObjectBitCount(ADocument);
    const int lines = ADocument->ActiveLineCount();
    const int width = FMoveBlock->Width, height = FMoveBlock->Height;
    if (width <= 0 || width > bits || height <= 0 || height > lines) return false;
    // Halves round to the even number: 10 pixels at 4 pixels per bit are 2.5 and move 2 bits.
    // Starting at bit 3 gives 5, which a block 4 wide in an 8 bit player then clamps to 4.
    const std::int64_t moved = FMoveStartBitLeft + RoundHalfEven(ADeltaPixelX / ABitImageWidth);
    ABitLeft = static_cast<int>(std::clamp<std::int64_t>(moved, 0, bits - width));
    const int low = std::clamp(AMinVisibleLine, 0, lines);
    const int high = std::clamp(AMaxVisibleLine + 1, 0, lines) - height;
    ALineTop = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{FMoveStartLineTop} + ADeltaNativeLine, low, std::max(high, low)));
    return true;
}

bool TPmgWorkspaceController::BlockMoveChanged() const
{
    return FMoveBlock != nullptr &&
           (FMovePreviewBitLeft != FMoveStartBitLeft || FMovePreviewLineTop != FMoveStartLineTop);
}

// The old place is cleared before pasting, so where old and new place overlap the moved bits win.
// The transparent mode must match in both steps: a lifted shape clears just its own bits, a
// rectangle clears its whole area. The gesture ends even when nothing changed.
void TPmgWorkspaceController::ApplyBlockMove(TPmgDocument* ADocument)
{
    if (ADocument != nullptr && BlockMoveChanged()) {
        if (FMoveTransparent)
            ClearNativeBlockBitsAt(ADocument, FMoveBlock.get(), FMoveStartBitLeft, FMoveStartLineTop);
        else
            ClearNativeRect(ADocument, FMoveStartBitLeft, FMoveStartBitLeft + FMoveBlock->Width, FMoveStartLineTop,
                            FMoveStartLineTop + FMoveBlock->Height);
        PasteNativeBlockAt(ADocument, FMoveBlock.get(), FMovePreviewBitLeft, FMovePreviewLineTop, FMoveTransparent);
    }
    EndMoveGesture();
}

// The preview starts equal to the register value, so a press without movement does not count as a
// change.
void TPmgWorkspaceController::BeginHposDrag(const TPmgHposSegment& ASegment, int AStartMouseSubX)
{
    EndMoveGesture();
    FHposDragActive = true;
    FHposDragSegment = ASegment;
    FHposDragStartValue = FHposDragPreviewValue = ASegment.HPos;
    FHposDragStartMouseSubX = AStartMouseSubX;
}

// Returns true only for a new value, so the caller can skip redrawing when the pointer moved
// without changing the position.
bool TPmgWorkspaceController::UpdateHposDragPreview(std::uint8_t AValue)
{
    if (!FHposDragActive || AValue == FHposDragPreviewValue) return false;
    FHposDragPreviewValue = AValue;
    return true;
}

// Two sub-pixels make one position step. From 48, a drag of 3 gives 1.5, rounded to 2, so 50; a
// drag of 5 gives 2.5, also rounded to 2. Clamping before the narrowing cast makes the drag stop
// at 0 or 255 instead of wrapping round.
bool TPmgWorkspaceController::UpdateHposDragFromSubX(int ACurrentMouseSubX)
{
    if (!FHposDragActive) return false;
    const std::int64_t value =
        FHposDragStartValue +
        RoundHalfEven(static_cast<double>(std::int64_t{ACurrentMouseSubX} - FHposDragStartMouseSubX) / 2.0);
    return UpdateHposDragPreview(static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255)));
}

bool TPmgWorkspaceController::HposDragChanged() const
{
    return FHposDragActive && FHposDragPreviewValue != FHposDragStartValue;
}

// Writes the position to where the dragged segment got it from: the DLI entry if it has one,
// otherwise the document's base position. The entry is not owned here, so it must stay alive and
// in place from the press until this call.
void TPmgWorkspaceController::ApplyHposDrag(TPmgDocument* ADocument)
{
    using enum TDliPmgRegister;
    if (ADocument != nullptr && HposDragChanged()) {
        const TDliPmgRegister reg = FHposDragSegment.RegisterId;
        if (FHposDragSegment.SourceEntry != nullptr) {
            // The mask marks the register as set by this entry, so it is included together with
            // the value.
            FHposDragSegment.SourceEntry->PmgRegisterMask.Include(reg);
            FHposDragSegment.SourceEntry->PmgRegisterValues[reg] = FHposDragPreviewValue;
        } else if (reg >= dprHPOSP0 && reg <= dprHPOSP3) {
            ADocument->PlayerHPos()[static_cast<std::size_t>(reg) - static_cast<std::size_t>(dprHPOSP0)] =
                FHposDragPreviewValue;
        } else if (reg >= dprHPOSM0 && reg <= dprHPOSM3) {
            ADocument->MissileHPos()[static_cast<std::size_t>(reg) - static_cast<std::size_t>(dprHPOSM0)] =
                FHposDragPreviewValue;
        }
    }
    EndMoveGesture();
}

// Frees the block and drops the borrowed entry pointer, so nothing from a finished gesture can be
// applied later.
void TPmgWorkspaceController::EndMoveGesture()
{
    FMoveBlock.reset();
    FMoveStartBitLeft = 0;
    FMoveStartLineTop = 0;
    FMovePreviewBitLeft = 0;
    FMovePreviewLineTop = 0;
    FMoveTransparent = false;
    FHposDragActive = false;
    FHposDragSegment = {};
    FHposDragStartValue = 0;
    FHposDragPreviewValue = 0;
    FHposDragStartMouseSubX = 0;
}

// Walks the display rows and joins neighbours with the same position, width and source into a run,
// then tests the point against each finished run. A hit therefore covers exactly the rows that one
// register write controls and that look alike. ASegment is emptied first and stays empty on a
// miss.
bool TPmgWorkspaceController::FindHposSegmentAtPoint(const TPmgDocument* ADocument,
                                                     const TDliPmgRegisters& ABaseRegisters,
                                                     const TDliLinePmgRegisterCache& ARegisterCache,
                                                     const std::vector<TDliPmgRegisterSource>& ASourceCache,
                                                     const TPmgCanvasLayout& ALayout, int AX, int AY,
                                                     TPmgHposSegment& ASegment)
{
    using enum TDliPmgRegister;
    ASegment = {};
    const TAtariScreenGeometry& geometry = ALayout.Geometry;
    const int imageHeight = ALayout.ImageHeight;
    const std::int64_t pixelWidth = ALayout.PixelScreenWidth, pixelHeight = ALayout.PixelScreenHeight;
    if (ADocument == nullptr || imageHeight <= 0 || pixelWidth <= 0 || pixelHeight <= 0) return false;
    const std::int64_t aspect = std::max(ALayout.HardwareAspectX, 1);
    const int i = pwc::ActiveIndex(*ADocument);
    const bool missile = pwc::IsMissile(*ADocument);
    const auto reg = static_cast<TDliPmgRegister>(static_cast<int>(missile ? dprHPOSM0 : dprHPOSP0) + i);

    struct TRun {
        int X = 0, W = 0, FirstRow = 0;
        TDliPmgRegisterSource Source;
        std::uint8_t HPos = 0;
    };
    const auto test = [&](const TRun& ARun, int AEndRow) {
        // The left edge rounds down and the right edge up, with at least one pixel between them.
        // With pixel width 3 and aspect 2, a run at X 5 with W 16 spans 15 / 2 = 7 to (63 + 1) / 2
        // = 32. The 64 bit type keeps the products from overflowing at high zoom.
        const std::int64_t left = pixelWidth * std::int64_t{ARun.X} / aspect;
        const std::int64_t right = std::max<std::int64_t>(
            ((std::int64_t{ARun.X} + ARun.W) * pixelWidth + aspect - 1) / aspect, left + 1);
        const std::int64_t top = std::int64_t{ARun.FirstRow} * pixelHeight;
        const std::int64_t bottom = std::int64_t{AEndRow} * pixelHeight;
        if (AY < top || AY >= bottom) return false;
        // Only the border can be grabbed: 4 canvas pixels on either side of a vertical edge, or
        // the first and last 4 pixel rows of the run. Points deeper inside miss, leaving them free
        // for moving the bits.
        const bool nearSide = std::abs(AX - left) <= 4 || std::abs(AX - right) <= 4;
        const bool nearEnd = left <= AX && AX <= right && (AY - top <= 3 || bottom - 1 - AY <= 3);
        if (!nearSide && !nearEnd) return false;
        ASegment.Bounds = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                           static_cast<int>(bottom)};
        ASegment.RegisterId = reg;
        ASegment.Source = ARun.Source;
        // The source cache points into the live manual program, which the drag may change.
        ASegment.SourceEntry = const_cast<TDliColorEntry*>(ARun.Source.ManualEntry);
        ASegment.TopLine = ARun.FirstRow;
        ASegment.BottomLine = AEndRow;
        ASegment.SubWidth = ARun.W;
        ASegment.HPos = ARun.HPos;
        return true;
    };

    const int rows = GeometryTotalHeight(imageHeight, geometry);
    TRun run;
    for (int y = 0; y < rows; ++y) {
        // Rows above and below the image take the registers of the first and last image line, so
        // the outline continues through the overscan.
        const int line = std::clamp(y - static_cast<int>(geometry.OverscanTop), 0, imageHeight - 1);
        const TDliPmgRegisters regs = DliLinePmgRegistersAt(ABaseRegisters, ARegisterCache, line);
        const TDliPmgRegisterSource source = HposSourceAtLine(ASourceCache, line);
        const int x = PmgHposToHiresX(regs[reg], geometry, static_cast<int>(aspect));
        // One register holds the sizes of the missiles, two bits each, while every player has a
        // register of its own.
        const std::uint8_t sizeCode = missile ? static_cast<std::uint8_t>((regs[dprSIZEM] >> (2 * i)) & 3)
                                              : regs[static_cast<std::size_t>(dprSIZEP0) + static_cast<std::size_t>(i)];
        const int w = std::max(ColorClocksToHiresPixels((missile ? 2 : 8) * PmgSizeWidthMultiplier(sizeCode)), 1);
        // Row 0 has no run before it and must start one even if its values happen to equal the
        // defaults. Comparing the source also splits rows that look the same but are set by
        // different entries, since a drag changes just one of them.
        if (y > 0 && x == run.X && w == run.W && SameDliPmgRegisterSource(source, run.Source)) continue;
        if (y > 0 && test(run, y)) return true;
        run = {x, w, y, source, regs[reg]};
    }
    // The last run is still open when the loop ends, so it is tested here with the row count as
    // its end.
    return rows > 0 && test(run, rows);
}

} // namespace orvik

/*
 * Changes the size, crop, overscan and graphics mode of the open picture while keeping its mask,
 * character data, PMG positions and captured screen in step. The free functions at the top alter
 * just the session's picture and mask and describe the result as a session change; the
 * coordinator's methods wrap them with validation, permission, undo and refreshes. Those side
 * effects go through the callbacks in FPort, and an unset one is skipped. The order matters:
 * checks come before the undo push, the picture changes before the character data is derived from
 * it, and the active screen is captured before the views refresh.
 */
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/CharacterGraphics.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

namespace orvik {

namespace main_document_geometry_coordinator_cpp {

// Runs a port callback if one is set; calling an empty std::function would throw. The
// type_identity_t wrapper keeps the arguments out of template deduction, so the types come from
// the callback alone and arguments convert to them. Callbacks whose result matters, such as
// PrepareContextChange, are tested and called directly instead.
template <typename... TArgs>
void Call(const std::function<void(TArgs...)>& AAction, std::type_identity_t<TArgs>... AArgs)
{
    if (AAction) AAction(AArgs...);
}

// One non-zero side is enough, so a picture with a border on the left alone counts as having
// overscan.
bool HasOverscan(const TAtariScreenGeometry& AGeometry)
{
    return AGeometry.OverscanLeft != 0 || AGeometry.OverscanTop != 0 || AGeometry.OverscanRight != 0 ||
           AGeometry.OverscanBottom != 0;
}

// Throws unless whole character cells fill the picture; with a cell 8 pixels wide, a width of 100
// leaves 4 over and is refused. AArgument picks the exception type: EArgumentException when true,
// Exception when false. Zero passes both tests, so callers have to reject empty sizes themselves.
void CheckCharacterGrid(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode, bool AArgument)
{
    const auto fail = [AArgument](const std::string& AMessage) {
        if (AArgument) throw EArgumentException(AMessage);
        throw Exception(AMessage);
    };
    const int cellWidth = CharacterCellWidth(AMode);
    const int cellHeight = CharacterCellHeight(AMode);
    if (AWidth % cellWidth != 0)
        fail(AppMessageTextFmt("Szerokosc obrazu w trybie znakowym musi byc podzielna przez %d.", {cellWidth}));
    if (AHeight % cellHeight != 0)
        fail(AppMessageTextFmt("Wysokosc obrazu w trybie znakowym musi byc podzielna przez %d.", {cellHeight}));
}

bool IsCharacterMode(TAtariGraphicsMode AMode) { return GetAtariGraphicsModeInfo(AMode).CharacterMode; }

// Snapshot of picture and mask, taken before a resize so that the old contents can be written back
// at their new places. Mask bits are read with the picture's indexes, which requires the two to
// have the same size.
struct TPixelCopy {
    std::int32_t Width;
    std::int32_t Height;
    std::vector<std::uint8_t> Pixels;
    std::vector<bool> MaskBits;

    explicit TPixelCopy(const TEditorSession& ASession)
        : Width(ASession.Image().Width()), Height(ASession.Image().Height())
    {
        Pixels.reserve(std::size_t(Width) * std::size_t(Height));
        MaskBits.reserve(Pixels.capacity());
        for (std::int32_t i = 0; i < Width * Height; ++i) {
            Pixels.push_back(ASession.Image().GetPixelByIndex(i));
            MaskBits.push_back(ASession.Mask().GetBitByIndex(i));
        }
    }
    // Row by row storage: in a picture 40 wide, the pixel at (3, 2) has index 2 * 40 + 3 = 83.
    // There is no bounds check, so callers must clip first.
    std::uint8_t Pixel(std::int32_t X, std::int32_t Y) const { return Pixels[std::size_t(Y * Width + X)]; }
    bool Mask(std::int32_t X, std::int32_t Y) const { return MaskBits[std::size_t(Y * Width + X)]; }
};

// Picture and mask go through this one helper so that their sizes cannot drift apart; TPixelCopy
// depends on that.
void ResizeImageAndMask(TEditorSession& ASession, std::int32_t AWidth, std::int32_t AHeight)
{
    ASession.Image().Resize(AWidth, AHeight, true);
    ASession.Mask().Resize(AWidth, AHeight, true);
}

// Turns a refusal text into an exception, for callers that want to stop at once.
// ResizeCanvasCommand also asks Refusal directly, because there it wants to show the dialog again.
void CheckLivePicture(TLivePictureGrowth& AGrowth, const TLivePictureSize& ASize, std::string_view AStep)
{
    if (const std::optional<std::string> refusal = AGrowth.Refusal(ASize, AStep)) throw Exception(*refusal);
}

// Merges the metadata change with the given parts, so the caller hands ApplySessionChange one
// object for the whole step.
TEditorSessionChange GeometryChange(TEditorSession& ASession, TEditorSessionChangeParts AParts)
{
    TEditorSessionChange change = TEditorSessionChange::Create(AParts);
    // The resized picture is still the project's: its file name stays in the caption, also when
    // the step is taken back.
    change.Merge(ASession.SetDocumentMetadata(ASession.CurrentFileName(), true));
    return change;
}

} // namespace main_document_geometry_coordinator_cpp

using namespace main_document_geometry_coordinator_cpp;
using enum TEditorSessionChangePart;

// Copies back the overlap of old and new size, anchored at the top left. Going from 320x192 to
// 160x200 restores 160x192 pixels; the right half is lost and the eight new rows keep what Resize
// put there. The character grid is not checked and no undo step is pushed, so both are up to the
// caller. AChange stays empty if the size is already right.
void ResizeImagePreservingContent(std::int32_t AWidth, std::int32_t AHeight, TEditorSession& ASession,
                                  TEditorSessionChange& AChange,
                                  const std::function<void(std::int32_t AHeight)>& ARebasePmg)
{
    AChange = {};
    if (AWidth <= 0 || AHeight <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Rozmiar obrazu musi byc dodatni."));
    if (AWidth == ASession.Image().Width() && AHeight == ASession.Image().Height()) return;
    const TPixelCopy old(ASession);
    ResizeImageAndMask(ASession, AWidth, AHeight);
    // PMG data is rebased after the resize, so the callback finds the session's picture at its new
    // height.
    Call(ARebasePmg, AHeight);
    const std::int32_t width = std::min(old.Width, AWidth);
    const std::int32_t height = std::min(old.Height, AHeight);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            ASession.Image().SetPixel(x, y, old.Pixel(x, y));
            ASession.Mask().SetBit(x, y, old.Mask(x, y));
        }
    AChange = GeometryChange(ASession, {escImage, escMask, escPmg, escGeometry});
}

// Shrinks the picture to the bounding box of the region. A region need not be a rectangle, so
// pixels inside the box but outside the region get AFillValue and AFillMask. With the box at (10,
// 4), the new pixel (0, 0) comes from the old (10, 4).
void CropImageToRegion(const TSelectionRegion& ARegion, TEditorSession& ASession, std::uint8_t AFillValue,
                       TEditorSessionChange& AChange, bool AFillMask)
{
    AChange = {};
    // Clipping to the picture first keeps all later reads from the snapshot within its bounds.
    const TSelectionRegion region =
        ARegion.Intersected(TRect{0, 0, ASession.Image().Width(), ASession.Image().Height()});
    const TRect bounds = region.Bounds();
    if (region.IsEmpty() || bounds.Width() <= 0 || bounds.Height() <= 0)
        throw EArgumentException(AppMessageText("Zaznaczony obszar jest pusty."));
    // The last check before anything is altered: a throw up to here leaves the picture and mask as
    // they were.
    if (IsCharacterMode(ASession.GraphicsMode()))
        CheckCharacterGrid(bounds.Width(), bounds.Height(), ASession.GraphicsMode(), true);
    const TPixelCopy old(ASession);
    ResizeImageAndMask(ASession, bounds.Width(), bounds.Height());
    for (std::int32_t y = 0; y < bounds.Height(); ++y)
        for (std::int32_t x = 0; x < bounds.Width(); ++x) {
            const std::int32_t oldX = bounds.Left + x;
            const std::int32_t oldY = bounds.Top + y;
            const bool inside = region.Contains(oldX, oldY);
            ASession.Image().SetPixel(x, y, inside ? old.Pixel(oldX, oldY) : AFillValue);
            ASession.Mask().SetBit(x, y, inside ? old.Mask(oldX, oldY) : AFillMask);
        }
    AChange = GeometryChange(ASession, {escImage, escMask, escGeometry});
}

// Returns the value unchanged when it lies in 1..MaxCanvasDimension, both included, and throws
// otherwise. AName is the start of the message, so it should be the name of the dimension as the
// user reads it.
std::int32_t ReadCanvasDimension(std::int32_t APixels, const std::string& AName)
{
    if (APixels < 1 || APixels > MaxCanvasDimension)
        throw Exception(AppMessageTextFmt("%s musi byc liczba z zakresu 1..%d.", {AName, MaxCanvasDimension}));
    return APixels;
}

TMainDocumentGeometryCoordinator::TMainDocumentGeometryCoordinator(TEditorSession* ASession,
                                                                   TMainCanvasController* AMainCanvas,
                                                                   TWorkspaceStateController* AWorkspaceState,
                                                                   TTileWorkspaceController* ATileWorkspace,
                                                                   TMapWorkspaceController* AMapWorkspace)
    : FSession(ASession), FMainCanvas(AMainCanvas), FWorkspaceState(AWorkspaceState), FTileWorkspace(ATileWorkspace),
      FMapWorkspace(AMapWorkspace)
{
    // The methods use these five pointers without testing them again, so a null is refused here.
    // The objects must outlive the coordinator.
    if (!ASession || !AMainCanvas || !AWorkspaceState || !ATileWorkspace || !AMapWorkspace)
        throw EArgumentNilException(AppMessageText("Koordynator geometrii wymaga kompletnego kontekstu dokumentu."));
}

// Supplies what the constructor does not get. Both pointers are checked before the first
// assignment, so a failed call keeps the earlier setup. The port is copied, while
// ALastOverscanGeometry is written through later and must stay alive.
void TMainDocumentGeometryCoordinator::ConfigureRuntime(TGraphicsWorkspaceHost* AGraphicsWorkspace,
                                                        TAtariScreenGeometry* ALastOverscanGeometry,
                                                        const TMainDocumentGeometryPort& APort)
{
    if (!AGraphicsWorkspace || !ALastOverscanGeometry)
        throw EArgumentNilException(AppMessageText("Koordynator geometrii nie otrzymal kompletnego runtime."));
    FGraphicsWorkspace = AGraphicsWorkspace;
    FLastOverscanGeometry = ALastOverscanGeometry;
    FPort = APort;
}

// With no callback set the answer is yes. The callback may refuse, and callers then return quietly
// without an error.
bool TMainDocumentGeometryCoordinator::ContextChangeAllowed() const
{
    return !FPort.PrepareContextChange || FPort.PrepareContextChange();
}

// Returns the number of character rows: a height of 192 with cells 8 high gives 24. A size off the
// grid throws a plain Exception.
std::int32_t TMainDocumentGeometryCoordinator::ValidateCharacterModeGeometry(std::int32_t AWidth,
                                                                             std::int32_t AHeight,
                                                                             TAtariGraphicsMode AMode)
{
    CheckCharacterGrid(AWidth, AHeight, AMode, false);
    return AHeight / CharacterCellHeight(AMode);
}

// A floating block, a drag or a paste preview refers to the picture as it was, so these are ended
// before the size changes.
void TMainDocumentGeometryCoordinator::DropCanvasGestures()
{
    if (FGraphicsWorkspace) FGraphicsWorkspace->FreeMoveBlock();
    FMainCanvas->SetDragging(false);
    FMainCanvas->SetPastePreviewActive(false);
}

// Pushes no undo step and does not check the character grid. An unchanged size returns before the
// permission callback, so the user is not asked about nothing.
void TMainDocumentGeometryCoordinator::ResizeCanvasPreserveContent(std::int32_t AWidth, std::int32_t AHeight)
{
    if (AWidth == FSession->Image().Width() && AHeight == FSession->Image().Height()) return;
    if (!ContextChangeAllowed()) return;
    ResizeUnchecked(AWidth, AHeight);
}

// The part of a resize that follows permission. ResizeCanvasCommand enters here directly because
// it has already asked, and going through ResizeCanvasPreserveContent would ask twice.
void TMainDocumentGeometryCoordinator::ResizeUnchecked(std::int32_t AWidth, std::int32_t AHeight)
{
    DropCanvasGestures();
    TEditorSessionChange change;
    ResizeImagePreservingContent(AWidth, AHeight, *FSession, change, FPort.RebasePmgForImageHeight);
    // A smaller picture can cut through the selection, so it is clipped to the new bounds.
    if (FMainCanvas->GetHasSelection())
        FMainCanvas->SetSelectionRegion(FMainCanvas->SelectionRegion().Intersected(TRect{0, 0, AWidth, AHeight}));
    FitCharactersToPicture();
    // Captured after the characters have been fitted, so the stored screen matches both the new
    // picture and the new layout.
    Call(FPort.CaptureActiveScreen);
    Call(FPort.ApplySessionChange, change);
    Call(FPort.RefreshDliWindows);
    Call(FPort.RefreshPmgWindow);
}

// Outside the layout view, or without a layout or a character mode, the character document is
// synchronised again through the port. Otherwise the layout itself is resized and the picture
// follows from it.
void TMainDocumentGeometryCoordinator::FitCharactersToPicture()
{
    TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen();
    TCharacterMap* layout = screen != nullptr ? screen->CharacterLayout() : nullptr;
    if (!FWorkspaceState->IsScreenLayout() || layout == nullptr || !IsCharacterMode(FSession->GraphicsMode())) {
        Call(FPort.SyncCharacterDocument, true);
        return;
    }
    // The layout view edits the layout, and the picture shows it: the kept cells stay as they
    // were placed and the new ones are background, rather than the cut picture being converted
    // into other characters that the layout does not name.
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    // Cells are counted by integer division, 320 pixels at 8 per cell giving 40, so the size must
    // already lie on the character grid or a partial cell would be dropped.
    layout->Resize(FSession->Image().Width() / CharacterCellWidth(mode),
                   FSession->Image().Height() / CharacterCellHeight(mode), TTileResizeAnchor::traTopLeft,
                   FSession->TileProject().BackgroundCell());
    // The map workspace is activated on the resized layout before the layout is synchronised to
    // the document and the preview redrawn.
    FMapWorkspace->Activate(layout);
    Call(FPort.SyncScreenLayoutToDocument);
    Call(FPort.RefreshCharacterPreview);
}

// Repeats the tests of CropImageToRegion without changing anything, so that a crop can be refused
// before its undo step is pushed. Keep the two in step: a condition added there alone would throw
// after the push.
void TMainDocumentGeometryCoordinator::CheckCropRegion() const
{
    if (!FMainCanvas->GetHasSelection()) throw Exception(AppMessageText("Brak zaznaczonego obszaru do przyciecia."));
    const TSelectionRegion region =
        FMainCanvas->SelectionRegion().Intersected(TRect{0, 0, FSession->Image().Width(), FSession->Image().Height()});
    if (region.IsEmpty() || region.Bounds().IsEmpty())
        throw EArgumentException(AppMessageText("Zaznaczony obszar jest pusty."));
    if (IsCharacterMode(FSession->GraphicsMode()))
        CheckCharacterGrid(region.Bounds().Width(), region.Bounds().Height(), FSession->GraphicsMode(), true);
}

// Expects the caller to have pushed the undo step. Pixels of the bounding box outside the
// selection become value 0 with the mask bit off.
void TMainDocumentGeometryCoordinator::CropCanvasToSelection()
{
    if (!FMainCanvas->GetHasSelection()) throw Exception(AppMessageText("Brak zaznaczonego obszaru do przyciecia."));
    DropCanvasGestures();
    TEditorSessionChange change;
    CropImageToRegion(FMainCanvas->SelectionRegion(), *FSession, 0, change, false);
    // The selection's coordinates belong to the old picture, so it goes once the crop has read it.
    FMainCanvas->ClearSelection();
    Call(FPort.SyncCharacterDocument, true);
    Call(FPort.CaptureActiveScreen);
    Call(FPort.ApplySessionChange, change);
    Call(FPort.RefreshDliWindows);
}

bool TMainDocumentGeometryCoordinator::OverscanActive() const
{
    return HasOverscan(FSession->ActiveScreenContext().CurrentScreenGeometry());
}

// Geometry without overscan is ignored, so the last real border survives being switched off and
// ToggleOverscanCommand can bring it back.
void TMainDocumentGeometryCoordinator::RememberOverscanGeometry(const TAtariScreenGeometry& AGeometry)
{
    if (FLastOverscanGeometry && HasOverscan(AGeometry)) *FLastOverscanGeometry = AGeometry;
}

// The previous geometry is copied first because it is needed after the session has been changed.
// It is remembered before the new one, so switching overscan off keeps the old border, while a new
// non-zero border replaces it.
void TMainDocumentGeometryCoordinator::SetScreenGeometryOptions(const TAtariScreenGeometry& AGeometry)
{
    const TAtariScreenGeometry old = FSession->ScreenGeometry();
    if (AGeometry == old || !ContextChangeAllowed()) return;
    RememberOverscanGeometry(old);
    if (AGeometry.WidthMode != old.WidthMode) RebaseHorizontalPositionsForWidthMode(old.WidthMode, AGeometry.WidthMode);
    FSession->SetScreenGeometry(AGeometry);
    RememberOverscanGeometry(AGeometry);
    FSession->SetModified(true);
    Call(FPort.CaptureActiveScreen);
    Call(FPort.UpdateCanvasSize, true);
    Call(FPort.RefreshDliWindows);
    Call(FPort.RefreshPmgWindow);
    Call(FPort.InvalidateViews);
    Call(FPort.UpdateTopModeButtons);
    Call(FPort.UpdateStatus);
}

// The conversion is relative, from the old width mode to the new, so it must run once per change;
// a second run would convert values already converted.
void TMainDocumentGeometryCoordinator::RebaseHorizontalPositionsForWidthMode(TPmgScreenWidthMode AOldMode,
                                                                             TPmgScreenWidthMode ANewMode)
{
    RebasePmgHorizontalPositions(&FSession->PmgDocument(), AOldMode, ANewMode);
    TDliColorProgram& program = FSession->DliProgram();
    for (int i = 0; i < program.Count(); ++i) {
        TDliColorEntry& entry = program.Entries(i);
        // Covers the horizontal position registers from HPOSP0 to HPOSM3, both included, which
        // relies on them being consecutive in the enum. Values whose bit is not in the entry's
        // mask are left alone, since that entry does not set them.
        for (auto r = std::size_t(TDliPmgRegister::dprHPOSP0); r <= std::size_t(TDliPmgRegister::dprHPOSM3); ++r) {
            const auto reg = static_cast<TDliPmgRegister>(r);
            if (entry.PmgRegisterMask.Contains(reg))
                entry.PmgRegisterValues[reg] = ConvertHposForWidthMode(entry.PmgRegisterValues[reg], AOldMode, ANewMode);
        }
    }
}

// Character grids and PMG editing roll in single units; otherwise the step is the number of pixels
// that share a byte in the current mode.
std::int32_t TMainDocumentGeometryCoordinator::RollPixelsPerByte() const
{
    if (FWorkspaceState->IsCharacterGrid() || (FPort.PmgCanvasEditActive && FPort.PmgCanvasEditActive())) return 1;
    return DimensionPixelsPerByte(FSession->GraphicsMode());
}

// Reads the session's current mode and height as the starting point, so it must be called before
// the new mode is set. It changes nothing, which lets the growth check use its result in advance.
std::int32_t TMainDocumentGeometryCoordinator::RescaledImageHeight(TAtariGraphicsMode ANewMode,
                                                                   bool ANewProportional) const
{
    return RowsForModeChange(FSession->Image().Height(), FSession->GraphicsMode(), FSession->ProportionalPixels(),
                             ANewMode, ANewProportional, MaxCanvasDimension);
}

void TMainDocumentGeometryCoordinator::ResampleImageHeight(std::int32_t AHeight)
{
    const TPixelCopy old(*FSession);
    ResizeImageAndMask(*FSession, old.Width, AHeight);
    Call(FPort.RebasePmgForImageHeight, AHeight);
    // Going from 96 to 192 rows, new rows 0 and 1 both read row 0, and row 191 reads 96 * 191 /
    // 192 = 95, the last one. Going from 192 to 96, row 1 reads row 2, so alternate rows are
    // dropped. The product is taken in 64 bits so that it cannot overflow.
    for (std::int32_t y = 0; y < AHeight; ++y) {
        // Nearest row: a doubled height repeats rows rather than blending them.
        const std::int32_t source = std::min<std::int32_t>(std::int64_t(old.Height) * y / AHeight, old.Height - 1);
        for (std::int32_t x = 0; x < old.Width; ++x) {
            FSession->Image().SetPixel(x, y, old.Pixel(x, source));
            FSession->Mask().SetBit(x, y, old.Mask(x, source));
        }
    }
    Call(FPort.ShowImageHeight, AHeight);
}

// Errors leave as exceptions here, unlike in ResizeCanvasCommand, which shows them. ACheckGrowth
// false skips the test of the resulting picture against the growth limit.
void TMainDocumentGeometryCoordinator::SetGraphicsModeOptions(TAtariGraphicsMode AMode, bool AProportional,
                                                              bool ACheckGrowth)
{
    if (AMode == FSession->GraphicsMode() && AProportional == FSession->ProportionalPixels()) return;
    if (!ContextChangeAllowed()) return;
    // The displayed height stays, so a mode of finer rows makes the picture taller.
    const std::int32_t height = RescaledImageHeight(AMode, AProportional);
    if (ACheckGrowth) {
        TLivePictureGrowth growth(*FSession);
        CheckLivePicture(growth, {FSession->Image().Width(), height, AMode, AProportional},
                         AppMessageText("Zmiana trybu graficznego"));
    }
    if (FWorkspaceState->IsScreenLayout()) Call(FPort.ShowGraphicsScreenView);
    if (IsCharacterMode(AMode))
        ValidateCharacterModeGeometry(FSession->Image().Width(), FSession->Image().Height(), AMode);
    Call(FPort.PushUndo);
    FSession->SetGraphicsMode(AMode);
    FSession->SetProportionalPixels(AProportional);
    Call(FPort.SyncColorRegisters);
    // Runs before the character document is synchronised, so the characters are taken from the
    // picture at its final height.
    if (height != FSession->Image().Height()) ResampleImageHeight(height);
    Call(FPort.SyncCharacterDocument, true);
    // Tile and map grids need a character mode. When the new mode has none, the active one is
    // reset, the workspace returns to graphics and the two windows that belong to those grids are
    // hidden.
    if (!IsCharacterMode(AMode) && FWorkspaceState->IsCharacterGrid()) {
        if (FWorkspaceState->IsTile())
            FTileWorkspace->Reset();
        else
            FMapWorkspace->Reset();
        Call(FPort.SetWorkspaceState, TEditorWorkspaceState::ewsGraphics);
        Call(FPort.HideWindow, TWorkWindowId::wwTilePreview);
        Call(FPort.HideWindow, TWorkWindowId::wwMapList);
    }
    FSession->SetModified(true);
    Call(FPort.CaptureActiveScreen);
    Call(FPort.UpdateCanvasSize, true);
    Call(FPort.UpdateSlotPanels);
    Call(FPort.RefreshCharacterPreview);
    Call(FPort.RefreshTilePreview);
    Call(FPort.UpdateTopModeButtons);
    Call(FPort.UpdateStatus);
}

// Shows the size dialog and carries out its answer, as a crop or a resize. A standard exception
// from the checks or the work ends in ShowError rather than in the caller; a cancelled dialog ends
// without a message.
void TMainDocumentGeometryCoordinator::ResizeCanvasCommand()
{
    try {
        if (!FPort.ShowCanvasSizeDialog) return;
        TCanvasSizeRequest request;
        request.Width = FSession->Image().Width();
        request.Height = FSession->Image().Height();
        request.HasSelection = FMainCanvas->GetHasSelection();
        request.SelectionWidth = FMainCanvas->GetSelectionRect().Width();
        request.SelectionHeight = FMainCanvas->GetSelectionRect().Height();
        request.Mode = FSession->GraphicsMode();
        std::optional<TCanvasSizeAnswer> answer = FPort.ShowCanvasSizeDialog(request);
        if (!answer) return;
        const bool characterMode = IsCharacterMode(request.Mode);
        TLivePictureGrowth growth(*FSession);
        const auto sized = [&](const TCanvasSizeAnswer& AAnswer) {
            return TLivePictureSize{AAnswer.Width, AAnswer.Height, request.Mode, FSession->ProportionalPixels()};
        };
        // A size the project file could not hold is told, and the dialog comes back with it.
        for (TCanvasSizeRequest shown = request; !answer->Crop;) {
            if (answer->Width <= 0 || answer->Height <= 0) break;
            const std::optional<std::string> refusal =
                growth.Refusal(sized(*answer), AppMessageText("Zmiana rozmiaru plotna"));
            if (!refusal) break;
            Call(FPort.ShowError, *refusal);
            shown.Width = answer->Width;
            shown.Height = answer->Height;
            answer = FPort.ShowCanvasSizeDialog(shown);
            if (!answer) return;
        }
        // Everything that can refuse runs before the undo push, so a refused command leaves no step.
        if (answer->Crop) {
            if (characterMode)
                ValidateCharacterModeGeometry(request.SelectionWidth, request.SelectionHeight, request.Mode);
            CheckCropRegion();
            Call(FPort.PushUndo);
            CropCanvasToSelection();
        } else {
            // An unchanged size is not a step: it returns before permission, undo and redraw.
            if (answer->Width == request.Width && answer->Height == request.Height) return;
            if (answer->Width <= 0 || answer->Height <= 0)
                throw EArgumentOutOfRangeException(AppMessageText("Rozmiar obrazu musi byc dodatni."));
            if (characterMode) ValidateCharacterModeGeometry(answer->Width, answer->Height, request.Mode);
            CheckLivePicture(growth, sized(*answer), AppMessageText("Zmiana rozmiaru plotna"));
            // Permission is asked after the size has passed its checks, so the callback does not
            // run for a resize that would fail anyway.
            if (!ContextChangeAllowed()) return;
            Call(FPort.PushUndo);
            ResizeUnchecked(answer->Width, answer->Height);
        }
        Call(FPort.InvalidateAll);
    } catch (const std::exception& e) {
        Call(FPort.ShowError, std::string(e.what()));
    }
}

// Switching off stores the four sides and clears them; switching on restores them and leaves the
// other settings, such as the width mode, as they are now.
void TMainDocumentGeometryCoordinator::ToggleOverscanCommand()
{
    TAtariScreenGeometry geometry = FSession->ScreenGeometry();
    if (HasOverscan(geometry)) {
        if (FLastOverscanGeometry) *FLastOverscanGeometry = geometry;
        geometry.OverscanLeft = geometry.OverscanTop = geometry.OverscanRight = geometry.OverscanBottom = 0;
    } else {
        const TAtariScreenGeometry remembered = FLastOverscanGeometry ? *FLastOverscanGeometry : TAtariScreenGeometry{};
        // The default of 16 applies only if all four remembered sides are zero. A border of 8 left
        // and right with nothing above or below comes back exactly so, zeros included.
        const bool none = !HasOverscan(remembered);
        geometry.OverscanLeft = none ? 16 : remembered.OverscanLeft;
        geometry.OverscanTop = none ? 16 : remembered.OverscanTop;
        geometry.OverscanRight = none ? 16 : remembered.OverscanRight;
        geometry.OverscanBottom = none ? 16 : remembered.OverscanBottom;
    }
    SetScreenGeometryOptions(geometry);
}

} // namespace orvik

#include "model/UndoManager.h"

#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace {

// Blank as the program's Trim sees it: nothing above the space character.
bool IsBlank(const std::string& AText)
{
    return std::all_of(AText.begin(), AText.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

} // namespace

TUndoManager::TUndoManager(int ALimit, std::shared_ptr<TUndoSnapshotCache> ACache)
    : FLimit(ALimit), FCache(ACache ? std::move(ACache) : std::make_shared<TUndoSnapshotCache>())
{
}

TUndoManager::~TUndoManager() { Clear(); }

void TUndoManager::Clear() { FItems.clear(); }

void TUndoManager::PushWithRegion(const TPixelImage& AImage, const TMaskLayer& AMask,
                                  const TFourColorSlots& APaletteSlots, TAtariGraphicsMode AGraphicsMode,
                                  const TAtariColorRegisters& AColorRegisters, bool AProportionalPixels,
                                  std::int32_t AActiveSlot, const TSelectionRegion& ASelectionRegion,
                                  const TCharacterDocument* ACharacterDocument, const TDliColorProgram* ADliProgram,
                                  const TPmgDocument* APmgDocument, const TTileProject* ATileProject,
                                  const std::string& ADescription, const TScreenWorldProject* AScreenWorldProject,
                                  std::uint32_t AActiveScreenId, std::uint32_t ASelectedWorldMapId,
                                  std::uint32_t ASelectedWorldScreenId)
{
    auto state = std::make_unique<TUndoState>();
    state->Width = AImage.Width();
    state->Height = AImage.Height();
    state->ActiveSlot = AActiveSlot;
    state->PaletteSlots = APaletteSlots;
    state->GraphicsMode = AGraphicsMode;
    state->ColorRegisters = AColorRegisters;
    state->ProportionalPixels = AProportionalPixels;
    state->ImageData = FCache->ShareImageData(AImage);
    state->MaskData = FCache->ShareMaskData(AMask);
    state->SelectionRegion = ASelectionRegion.Clone();
    state->HasSelection = !state->SelectionRegion.IsEmpty();
    state->SelectionRect = state->SelectionRegion.Bounds();
    // Empty character documents and DLI programs are not worth a copy.
    if (ACharacterDocument != nullptr && ACharacterDocument->CharacterSetCount() > 0)
        state->CharacterDocument = FCache->ShareCharacterDocument(*ACharacterDocument);
    if (ADliProgram != nullptr && ADliProgram->Count() > 0) state->DliProgram = FCache->ShareDliProgram(*ADliProgram);
    if (APmgDocument != nullptr) state->PmgDocument = FCache->SharePmgDocument(*APmgDocument);
    if (ATileProject != nullptr) state->TileProject = FCache->ShareTileProject(*ATileProject);
    if (AScreenWorldProject != nullptr) {
        state->ScreenWorldProject = FCache->ShareScreenWorldProject(*AScreenWorldProject);
        state->ActiveScreenId = AActiveScreenId;
        state->SelectedWorldMapId = ASelectedWorldMapId;
        state->SelectedWorldScreenId = ASelectedWorldScreenId;
        const TScreenWorldProject& project = *state->ScreenWorldProject;
        if (project.FindScreenById(AActiveScreenId) == nullptr)
            state->ActiveScreenId = project.ScreenCount() > 0 ? project.GetScreen(0).Id() : 0;
    }
    state->Description = IsBlank(ADescription) ? Format("Operacja %d", {Count() + 1}) : ADescription;
    FItems.push_back(std::move(state));
    while (FLimit > 0 && Count() > FLimit) FItems.pop_front();
}

void TUndoManager::Push(const TPixelImage& AImage, const TMaskLayer& AMask, const TFourColorSlots& APaletteSlots,
                        TAtariGraphicsMode AGraphicsMode, const TAtariColorRegisters& AColorRegisters,
                        bool AProportionalPixels, std::int32_t AActiveSlot, bool AHasSelection,
                        const TRect& ASelectionRect, const TCharacterDocument* ACharacterDocument,
                        const TDliColorProgram* ADliProgram, const TPmgDocument* APmgDocument,
                        const TTileProject* ATileProject, const std::string& ADescription,
                        const TScreenWorldProject* AScreenWorldProject, std::uint32_t AActiveScreenId,
                        std::uint32_t ASelectedWorldMapId, std::uint32_t ASelectedWorldScreenId)
{
    const TSelectionRegion region =
        AHasSelection ? TSelectionRegion::Rectangle(ASelectionRect) : TSelectionRegion::Empty();
    PushWithRegion(AImage, AMask, APaletteSlots, AGraphicsMode, AColorRegisters, AProportionalPixels, AActiveSlot,
                   region, ACharacterDocument, ADliProgram, APmgDocument, ATileProject, ADescription,
                   AScreenWorldProject, AActiveScreenId, ASelectedWorldMapId, ASelectedWorldScreenId);
}

std::unique_ptr<TUndoState> TUndoManager::Pop()
{
    if (FItems.empty()) return nullptr;
    std::unique_ptr<TUndoState> state = std::move(FItems.back());
    FItems.pop_back();
    return state;
}

void TUndoManager::DescribeItems(std::vector<std::string>* AItems) const
{
    if (AItems == nullptr) return;
    std::vector<std::string> lines;
    lines.reserve(FItems.size());
    int number = 1;
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it, ++number) {
        const TUndoState& state = **it;
        const std::string extent =
            state.HasSelection ? Format("zazn. %dx%d", {state.SelectionRect.Width(), state.SelectionRect.Height()})
                               : std::string("calosc");
        lines.push_back(Format("%d. %s (%dx%d, %s)", {number, state.Description, state.Width, state.Height, extent}));
    }
    *AItems = std::move(lines);
}

void TUndoManager::RestoreUndoState(const TUndoState& AState, TPixelImage& AImage, TMaskLayer& AMask,
                                    TFourColorSlots& APaletteSlots, TAtariGraphicsMode& AGraphicsMode,
                                    TAtariColorRegisters& AColorRegisters, bool& AProportionalPixels,
                                    std::int32_t& AActiveSlot, TSelectionRegion& ASelectionRegion,
                                    TCharacterDocument* ACharacterDocument, TDliColorProgram* ADliProgram,
                                    TPmgDocument* APmgDocument, TTileProject* ATileProject)
{
    static const std::vector<std::uint8_t> none;
    AImage.Resize(AState.Width, AState.Height, false);
    AImage.RestorePixelSnapshot(AState.ImageData ? *AState.ImageData : none);
    AMask.Resize(AState.Width, AState.Height, false);
    AMask.RestoreBitSnapshot(AState.MaskData ? *AState.MaskData : none);
    APaletteSlots = AState.PaletteSlots;
    AGraphicsMode = AState.GraphicsMode;
    AColorRegisters = AState.ColorRegisters;
    AProportionalPixels = AState.ProportionalPixels;
    AActiveSlot = AState.ActiveSlot;
    ASelectionRegion = AState.SelectionRegion.Clone();
    if (ACharacterDocument != nullptr) {
        if (AState.CharacterDocument)
            ACharacterDocument->Assign(AState.CharacterDocument.get());
        else
            ACharacterDocument->Clear();
    }
    // A missing copy empties the program and resets the PMG document to its defaults.
    if (ADliProgram != nullptr) ADliProgram->Assign(AState.DliProgram.get());
    if (APmgDocument != nullptr) APmgDocument->Assign(AState.PmgDocument.get());
    if (ATileProject != nullptr) {
        if (AState.TileProject)
            ATileProject->Assign(AState.TileProject.get());
        else
            ATileProject->Clear();
    }
}

} // namespace orvik

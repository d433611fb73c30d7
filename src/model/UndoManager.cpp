/*
 * Keeps a bounded history of snapshots of the live document and writes a chosen one back into it.
 * PushState fills a state, taking the bulky parts through the snapshot cache, and PushPopped puts
 * it on the deque and trims the old end to the limit. What the last push trimmed waits in a side
 * list, so that TakeBack can reverse that push until another push, a Pop or a Clear settles it.
 * While a checkpoint is set, states that Discard would destroy are kept with it instead, and
 * RestoreCheckpoint rebuilds the earlier stack from them by address.
 */
#include "model/UndoManager.h"

#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace {

// Blank as the program's Trim sees it: nothing above the space character.
bool IsBlank(const std::string& AText)
{
    // Empty text counts as blank too. The cast matters where char is signed: a byte such as 0xC3
    // would otherwise be -61 and pass as blank.
    return std::all_of(AText.begin(), AText.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

} // namespace

// Items and Pushed are plain pointers that own nothing; the states belong to the stack, the side
// list or Kept. A state that goes elsewhere must first be taken out of the list that names it, as
// Pop and TakeBack do, or the pointer would dangle.
struct TUndoManager::TCheckpoint {
    // The stack at the checkpoint, oldest first.
    std::vector<const TUndoState*> Items;
    std::vector<const TUndoState*> Pushed;
    std::vector<std::unique_ptr<TUndoState>> Kept;
};

// Without a given cache the manager makes its own, so the push code can use FCache unchecked.
TUndoManager::TUndoManager(int ALimit, std::shared_ptr<TUndoSnapshotCache> ACache)
    : FLimit(ALimit), FCache(ACache ? std::move(ACache) : std::make_shared<TUndoSnapshotCache>())
{
}

// Defined here because deleting the checkpoint needs the complete TCheckpoint. With the checkpoint
// released first, Clear destroys the states instead of moving them into Kept.
TUndoManager::~TUndoManager()
{
    ReleaseCheckpoint();
    Clear();
}

// The state is taken by value, so without a checkpoint it is destroyed when the call returns.
void TUndoManager::Discard(std::unique_ptr<TUndoState> AState)
{
    if (FCheckpoint && AState) FCheckpoint->Kept.push_back(std::move(AState));
}

void TUndoManager::Clear()
{
    for (auto& state : FItems) Discard(std::move(state));
    for (auto& state : FDroppedByLastPush) Discard(std::move(state));
    FItems.clear();
    FDroppedByLastPush.clear();
}

void TUndoManager::SetCheckpoint()
{
    ReleaseCheckpoint();
    FCheckpoint = std::make_unique<TCheckpoint>();
    FCheckpoint->Items.reserve(FItems.size());
    // States waiting in the side list are not recorded: they had left the stack before the
    // checkpoint.
    for (const auto& state : FItems) FCheckpoint->Items.push_back(state.get());
}

const std::vector<const TUndoState*>& TUndoManager::PushedSinceCheckpoint() const
{
    // Gives the returned reference something lasting to refer to when no checkpoint is set.
    static const std::vector<const TUndoState*> none;
    return FCheckpoint ? FCheckpoint->Pushed : none;
}

void TUndoManager::RestoreCheckpoint()
{
    if (!FCheckpoint) return;
    const std::unique_ptr<TCheckpoint> checkpoint = std::move(FCheckpoint);
    // A recorded state is in one of three places: kept aside, on the stack or in the side list.
    // Whatever the loop below does not claim is destroyed with this vector on return.
    std::vector<std::unique_ptr<TUndoState>> owned = std::move(checkpoint->Kept);
    for (auto& state : FItems) owned.push_back(std::move(state));
    for (auto& state : FDroppedByLastPush) owned.push_back(std::move(state));
    FItems.clear();
    FDroppedByLastPush.clear();
    // At most two histories' worth of states: a search each is cheap.
    for (const TUndoState* wanted : checkpoint->Items) {
        const auto found = std::find_if(owned.begin(), owned.end(),
                                        [wanted](const std::unique_ptr<TUndoState>& AState) { return AState.get() == wanted; });
        // Items is oldest first, so appending restores the order. The moved-from entry becomes
        // null and matches no later search.
        if (found != owned.end()) FItems.push_back(std::move(*found));
    }
}

void TUndoManager::ReleaseCheckpoint() { FCheckpoint.reset(); }

void TUndoManager::PushWithRegion(const TLiveDocument& ALive, const TUndoPushOptions& AOptions)
{
    PushState(ALive, ALive.Selection, AOptions);
}

void TUndoManager::PushState(const TLiveDocument& ALive, const TSelectionRegion& ASelection,
                             const TUndoPushOptions& AOptions)
{
    using enum TUndoDocument;
    const TEditorDocumentSettings& settings = ALive.Settings;
    const TUndoDocuments documents = AOptions.Documents;
    auto state = std::make_unique<TUndoState>();
    state->Width = ALive.Image.Width();
    state->Height = ALive.Image.Height();
    state->ActiveSlot = ALive.ActiveSlot;
    state->PaletteSlots = settings.PaletteSlots;
    state->GraphicsMode = settings.GraphicsMode;
    state->ColorRegisters = settings.ColorRegisters;
    state->ProportionalPixels = settings.ProportionalPixels;
    state->ImageData = FCache->ShareImageData(ALive.Image);
    state->MaskData = FCache->ShareMaskData(ALive.Mask);
    state->SelectionRegion = ASelection.Clone();
    // Both values come from the state's own clone, so they always agree with the region stored
    // beside them.
    state->HasSelection = !state->SelectionRegion.IsEmpty();
    state->SelectionRect = state->SelectionRegion.Bounds();
    state->Documents = documents;
    // Empty character documents and DLI programs are not worth a copy.
    if (documents.Contains(udCharacterDocument) && ALive.CharacterDocument.CharacterSetCount() > 0)
        state->CharacterDocument = FCache->ShareCharacterDocument(ALive.CharacterDocument);
    if (documents.Contains(udDliProgram) && ALive.DliProgram.Count() > 0)
        state->DliProgram = FCache->ShareDliProgram(ALive.DliProgram);
    if (documents.Contains(udPmgDocument)) state->PmgDocument = FCache->SharePmgDocument(ALive.PmgDocument);
    if (documents.Contains(udTileProject)) state->TileProject = FCache->ShareTileProject(ALive.TileProject);
    const TActiveScreenContext& context = ALive.ActiveScreenContext;
    state->ActiveScreenId = context.ActiveScreenId();
    if (documents.Contains(udScreenWorldProject)) {
        state->ScreenWorldProject = FCache->ShareScreenWorldProject(context.Project());
        state->SelectedWorldMapId = ALive.SelectedWorldMapId;
        state->SelectedWorldScreenId = ALive.SelectedWorldScreenId;
        const TScreenWorldProject& project = *state->ScreenWorldProject;
        // The context may name a screen that the copied project lacks. With id 7 missing and a
        // first screen of id 3 the state records 3; without any screens it records 0.
        if (project.FindScreenById(state->ActiveScreenId) == nullptr)
            state->ActiveScreenId = project.ScreenCount() > 0 ? project.GetScreen(0).Id() : 0;
    }
    // The number is the stack depth after this push, not a running total: with four states present
    // the text is "Operacja 5".
    state->Description =
        IsBlank(AOptions.Description) ? AppMessageTextFmt("Operacja %d", {Count() + 1}) : AOptions.Description;
    state->DocumentFileName = AOptions.DocumentFileName;
    PushPopped(std::move(state));
}

void TUndoManager::PushPopped(std::unique_ptr<TUndoState> AState)
{
    if (!AState) return;
    // Recorded before the move below, which leaves AState null.
    if (FCheckpoint) FCheckpoint->Pushed.push_back(AState.get());
    FItems.push_back(std::move(AState));
    // The side list covers one push only, so the previous push's leftovers go before this push
    // adds its own.
    for (auto& state : FDroppedByLastPush) Discard(std::move(state));
    FDroppedByLastPush.clear();
    // With a limit of 3 and A, B, C on the stack, pushing D moves A to the side list and leaves B,
    // C, D. The new state itself is never trimmed, since a limit in force is at least 1.
    while (FLimit > 0 && Count() > FLimit) {
        FDroppedByLastPush.push_back(std::move(FItems.front()));
        FItems.pop_front();
    }
}

std::shared_ptr<const TScreenWorldProject> TUndoManager::FreezeProject(const TScreenWorldProject& AProject)
{
    return FCache->ShareScreenWorldProject(AProject);
}

namespace {

// Compares addresses only and never reads the state; a pointer that is not in the list changes
// nothing.
void Forget(std::vector<const TUndoState*>& AStates, const TUndoState* AState)
{
    AStates.erase(std::remove(AStates.begin(), AStates.end(), AState), AStates.end());
}

} // namespace

void TUndoManager::TakeBack()
{
    if (!FItems.empty()) {
        // If the state was pushed since the checkpoint, this local destroys it at the end of the
        // block, after its pointer has been forgotten.
        std::unique_ptr<TUndoState> newest = std::move(FItems.back());
        FItems.pop_back();
        // A state pushed since the checkpoint was never there; an older one is.
        if (FCheckpoint && std::find(FCheckpoint->Pushed.begin(), FCheckpoint->Pushed.end(), newest.get()) !=
                               FCheckpoint->Pushed.end())
            Forget(FCheckpoint->Pushed, newest.get());
        else
            Discard(std::move(newest));
    }
    // Walked backwards because each push_front goes before the last: for dropped A, B it puts back
    // B, then A, giving A, B and the rest.
    for (auto it = FDroppedByLastPush.rbegin(); it != FDroppedByLastPush.rend(); ++it)
        FItems.push_front(std::move(*it));
    FDroppedByLastPush.clear();
}

std::unique_ptr<TUndoState> TUndoManager::Pop()
{
    // After a pop the last push can no longer be reversed, so its dropped states are settled even
    // when the stack turns out to be empty.
    for (auto& state : FDroppedByLastPush) Discard(std::move(state));
    FDroppedByLastPush.clear();
    if (FItems.empty()) return nullptr;
    std::unique_ptr<TUndoState> state = std::move(FItems.back());
    FItems.pop_back();
    // The caller owns it now: the checkpoint can no longer bring it back.
    if (FCheckpoint) {
        Forget(FCheckpoint->Items, state.get());
        Forget(FCheckpoint->Pushed, state.get());
    }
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
        // The extent is that of the selection's bounding rectangle, so a selection 40 by 24 reads
        // "zazn. 40x24" whatever its shape.
        const std::string extent =
            state.HasSelection
                ? AppMessageTextFmt("zazn. %dx%d", {state.SelectionRect.Width(), state.SelectionRect.Height()})
                : AppMessageText("calosc");
        lines.push_back(Format("%d. %s (%dx%d, %s)", {number, state.Description, state.Width, state.Height, extent}));
    }
    *AItems = std::move(lines);
}

void TUndoManager::RestoreUndoState(const TUndoState& AState, TLiveDocument& ALive, TUndoDocuments ADocuments)
{
    using enum TUndoDocument;
    static const std::vector<std::uint8_t> none;
    // The size is set before the bytes are written, because the snapshot was taken at the state's
    // size and not at the current one.
    ALive.Image.Resize(AState.Width, AState.Height, false);
    ALive.Image.RestorePixelSnapshot(AState.ImageData ? *AState.ImageData : none);
    ALive.Mask.Resize(AState.Width, AState.Height, false);
    ALive.Mask.RestoreBitSnapshot(AState.MaskData ? *AState.MaskData : none);
    TEditorDocumentSettings& settings = ALive.Settings;
    settings.PaletteSlots = AState.PaletteSlots;
    settings.GraphicsMode = AState.GraphicsMode;
    settings.ColorRegisters = AState.ColorRegisters;
    settings.ProportionalPixels = AState.ProportionalPixels;
    ALive.ActiveSlot = AState.ActiveSlot;
    // A clone again, so the state keeps its own region while the live selection is edited.
    ALive.Selection = AState.SelectionRegion.Clone();
    if (ADocuments.Contains(udCharacterDocument)) {
        if (AState.CharacterDocument)
            ALive.CharacterDocument.Assign(AState.CharacterDocument.get());
        else
            ALive.CharacterDocument.Clear();
    }
    // A missing copy empties the program and resets the PMG document to its defaults.
    if (ADocuments.Contains(udDliProgram)) ALive.DliProgram.Assign(AState.DliProgram.get());
    if (ADocuments.Contains(udPmgDocument)) ALive.PmgDocument.Assign(AState.PmgDocument.get());
    if (ADocuments.Contains(udTileProject)) {
        if (AState.TileProject)
            ALive.TileProject.Assign(AState.TileProject.get());
        else
            ALive.TileProject.Clear();
    }
}

} // namespace orvik

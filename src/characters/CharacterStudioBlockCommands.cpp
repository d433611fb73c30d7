/*
 * Applies the studio's block commands, first to the edit document and then, when changes are
 * committed or the block moves to another set, to the source document behind it. Pixel operations
 * touch only the edit document, so they stay pending until CommitCharacterStudioChanges writes
 * them. Both functions that alter the source do their checks first, then call ABeforeWrite, then
 * write, so a refused command never reaches the caller's callback. The source loss functions tell
 * whether the block still matches sets in the source and put the reason into words.
 */
#include "characters/CharacterStudioBlockCommands.h"

#include "characters/CharacterStudioSafety.h"
#include "model/CharacterSetLimit.h"
#include "platform/AppText.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace orvik {

// ANumber selects the operation directly, so these case numbers must stay in step with the panel's
// buttons. Numbers 8 to 11, the cso constants, have no case here and fall to the default, which
// returns false without touching the document.
bool RunCharacterStudioOperation(TCharacterEditDocument& ADocument, int ANumber, const TRect& ARect,
                                 TCharacterEditScope AScope, const TCharacterStudioOperationSettings& ASettings)
{
    // The four direction buttons share this step of one pixel. RollWrap decides between RollRect
    // and ShiftRect, so both kinds of move keep the same directions.
    const auto move = [&](int ADx, int ADy) {
        if (ASettings.RollWrap)
            ADocument.RollRect(ARect, ADx, ADy, AScope);
        else
            ADocument.ShiftRect(ARect, ADx, ADy, AScope);
    };
    switch (ANumber) {
    case 0: ADocument.MirrorRect(ARect, true, AScope); return true;
    case 1: ADocument.MirrorRect(ARect, false, AScope); return true;
    case 2: ADocument.RotateRect(ARect, false, AScope); return true;
    case 3: ADocument.RotateRect(ARect, true, AScope); return true;
    case 4: move(-1, 0); return true;
    case 5: move(1, 0); return true;
    case 6: move(0, -1); return true;
    case 7: move(0, 1); return true;
    case 12: ADocument.CenterRect(ARect, AScope); return true;
    case 13: ADocument.TrimRect(ARect, AScope); return true;
    case 14: ADocument.OutlineRect(ARect, ASettings.ActiveColor, AScope); return true;
    case 15:
        ADocument.ShadowRect(ARect, ASettings.ActiveColor, ASettings.ShadowOffset.X, ASettings.ShadowOffset.Y, AScope);
        return true;
    default: return false;
    }
}

// The two values differ whenever AHighestValue is at least 1: active colour 3 of 3 gives 3 and 0,
// active colour 0 gives 0 and 1. An active colour above the highest value is lowered to it first.
void CharacterStudioSwapColorProposal(int AActiveColor, int AHighestValue, int& AFirst, int& ASecond)
{
    // The inner max keeps the upper bound from falling below 0, since std::clamp needs its bounds
    // in order.
    AFirst = std::clamp(AActiveColor, 0, std::max(AHighestValue, 0));
    ASecond = AFirst != 0 ? 0 : std::min(AHighestValue, 1);
}

TCharacterBlockExchangeInfo CharacterStudioCopyInfo(const TCharacterEditDocument& ADocument, const TRect& ARect,
                                                    bool ACharacterAttribute, bool AProportionalPixels)
{
    // Rounds up, so a partly covered character counts as a whole one, and never gives less than 1.
    // With 8-pixel cells a length of 9 gives (9 + 7) / 8 = 2, and a length of 0 gives 0, raised to
    // 1.
    const auto cells = [](int ALength, int ACell) { return std::max(1, (ALength + ACell - 1) / ACell); };
    TCharacterBlockExchangeInfo info;
    info.GraphicsMode = ADocument.GraphicsMode();
    info.CharacterAttribute = ACharacterAttribute;
    info.ProportionalPixels = AProportionalPixels;
    info.LayoutColumns = cells(ARect.Width(), ADocument.TileWidth());
    info.LayoutRows = cells(ARect.Height(), ADocument.TileHeight());
    return info;
}

// Three outcomes can be told apart in the result: nothing to do (not written, no conflicts),
// refused (ConflictCount above 0) and written (Written true with Changes filled).
TCharacterStudioCommitResult CommitCharacterStudioChanges(TCharacterEditDocument& ADocument,
                                                          const std::function<void()>& ABeforeWrite)
{
    TCharacterStudioCommitResult result;
    if (!ADocument.HasChanges()) return result;
    TCharacterDocument* source = ADocument.Source();
    ValidateScreenRowCharacterSets(source);
    result.ConflictCount = static_cast<int>(ADocument.ConflictingSelectionItems().size());
    // One conflicting character stops the whole commit. This return must stay ahead of
    // ABeforeWrite and the flag loop, so that a refusal leaves the source as it was.
    if (result.ConflictCount > 0) return result;
    // Taken before Commit, while the edits are still pending, and handed to the result only once
    // Commit reports at least one written character.
    TCharacterSelection changes = ADocument.ChangedSelectionItems();
    if (ABeforeWrite) ABeforeWrite();
    // Goes over the whole selection, not only the changed items, so a set whose characters in the
    // block were left alone is marked too.
    for (const TCharacterSelectionItem& item : ADocument.Selection())
        source->GetCharacterSet(item.CharacterSetIndex).SetPreserveOnOptimization(true);
    if (ADocument.Commit() <= 0) return result;
    result.Written = true;
    result.Changes = std::move(changes);
    return result;
}

std::string CharacterStudioConflictMessage(int AConflictCount)
{
    return AppTextFmt("message.character_studio.concurrent_conflict",
                      "Nie mozna zastosowac zmian. %d edytowanych znakow zostalo zmienionych w innym oknie lub w "
                      "glownym edytorze.\r\nAnuluj te zmiany albo otworz zakres ponownie.",
                      {AConflictCount});
}

// The checks run from general to specific. A set index means something only while the source has
// sets and the block still follows their numbering, so the comparison with CharacterSetCount comes
// last.
TCharacterStudioSourceLoss CharacterStudioSourceLoss(const TCharacterEditDocument& ADocument)
{
    const TCharacterDocument* source = ADocument.Source();
    if (source == nullptr || source->CharacterSetCount() == 0) return TCharacterStudioSourceLoss::cslCharacterModeLeft;
    if (!ADocument.FollowsSourceNumbering()) return TCharacterStudioSourceLoss::cslSetsRenumbered;
    for (const TCharacterSelectionItem& item : ADocument.Selection())
        if (item.CharacterSetIndex >= source->CharacterSetCount()) return TCharacterStudioSourceLoss::cslSetDeleted;
    return TCharacterStudioSourceLoss::cslNone;
}

// ACharacterSetIndex appears only in the text for a deleted set; the other losses concern the sets
// as a whole and ignore it.
std::string CharacterStudioSourceLossMessage(TCharacterStudioSourceLoss ALoss, int ACharacterSetIndex)
{
    switch (ALoss) {
    case TCharacterStudioSourceLoss::cslSetDeleted:
        return AppTextFmt("message.character_studio.set_deleted",
                          "Nie mozna zastosowac zmian: zestaw znakow %d, ktory edytuje Studio Znakow, zostal "
                          "usuniety.\r\nZmiany pozostaja w Studiu.",
                          {ACharacterSetIndex});
    case TCharacterStudioSourceLoss::cslCharacterModeLeft:
        return AppText("message.character_studio.character_mode_left",
                       "Nie mozna zastosowac zmian: ekran nie jest juz w trybie znakowym.\r\nZmiany pozostaja w "
                       "Studiu.");
    case TCharacterStudioSourceLoss::cslSetsRenumbered:
        return AppText("message.character_studio.sets_renumbered",
                       "Nie mozna zastosowac zmian: zestawy znakow zostaly przenumerowane (na przyklad cofnieto "
                       "usuniecie zestawu), wiec Studio Znakow nie wie, ktory zestaw edytuje.\r\nZmiany pozostaja "
                       "w Studiu.");
    case TCharacterStudioSourceLoss::cslNone: break;
    }
    return {};
}

int MoveCharacterBlockToSetCopy(TCharacterEditDocument& ADocument, int ACharacterSetIndex,
                                const std::function<void()>& ABeforeWrite,
                                const std::function<void(int ANewSet)>& AAfterMove)
{
    // Selection, column count and working tiles are copied before anything changes, because both
    // the move and the way back rebuild the block from them.
    const TCharacterSelection items = ADocument.Selection();
    const int columns = ADocument.Columns();
    std::vector<TCharacterTile> workings;
    for (int i = 0; i < ADocument.SelectionCount(); ++i) workings.push_back(ADocument.GetTile(i));
    // Points the block at ASelection and then lays the saved tiles over it by position. Tile i
    // belongs to item i, so ASelection must keep the order and length of the original selection.
    const auto putBack = [&](const TCharacterSelection& ASelection) {
        ADocument.Reconfigure(ASelection, columns);
        for (int i = 0; i < static_cast<int>(workings.size()); ++i) ADocument.SetTile(i, workings[static_cast<std::size_t>(i)]);
    };

    TCharacterDocument* source = ADocument.Source();
    // Before the undo step the caller pushes in ABeforeWrite.
    CheckCharacterSetRoom(source->CharacterSetCount(), 1, DetachCharacterSetStep());
    // The full copy is made before ABeforeWrite runs, so the way back leads to the state the
    // source had before the callback. An exception from the callback itself is outside the try and
    // starts no restore.
    auto backup = std::make_unique<TCharacterDocument>();
    backup->Assign(source);
    if (ABeforeWrite) ABeforeWrite();
    try {
        const int newSet = DetachCharacterSetCopy(source, ACharacterSetIndex);
        TCharacterSelection moved = items;
        // All items get the one new set, so the block is expected to lie in ACharacterSetIndex
        // alone; the character indices stay the same.
        for (TCharacterSelectionItem& item : moved) item.CharacterSetIndex = newSet;
        putBack(moved);
        if (AAfterMove) AAfterMove(newSet);
        return newSet;
    } catch (...) {
        // The source is restored first, so that the block is set up again over the old sets and
        // not over the new copy. The bare throw passes on the original exception.
        source->Assign(backup.get());
        putBack(items);
        throw;
    }
}

// Only the character indices are taken from the selection; the set comes from ASetIndex, whatever
// set the items name.
TCharacterStudioDependencyReport CharacterStudioBlockReport(const TCharacterEditDocument& ADocument, int ASetIndex)
{
    std::vector<int> indices;
    for (const TCharacterSelectionItem& item : ADocument.Selection()) indices.push_back(item.CharacterIndex);
    return BuildCharacterStudioDependencyReport(ADocument.Source(), nullptr, 0, nullptr, ASetIndex, indices);
}

} // namespace orvik

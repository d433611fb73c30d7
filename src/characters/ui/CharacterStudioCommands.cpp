// The studio's local history, the commit into the source document and the block commands.
#include "characters/CharacterStudioBlockCommands.h"
#include "characters/CharacterStudioHistory.h"
#include "characters/ui/CharacterBlockClipboard.h"
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"
#include "characters/ui/CharacterStudioPopupControls.h"
#include "characters/ui/CharacterStudioPopupForms.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "shell/ui/FormLocalizer.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace orvik::character_studio_commands_cpp {
namespace {

// Builds a short-lived wrapper over the undo stack, redo stack, pending state and pending
// rectangle of AEvents. A new one is made for each call, so whatever has to last between Begin and
// End must live in those four fields and not in the wrapper.
TCharacterStudioHistory History(TCharacterStudioEvents& AEvents)
{
    return {AEvents.FUndoStack, AEvents.FRedoStack, AEvents.FPendingHistoryState, AEvents.FPendingInvalidRect};
}

std::string ApplyText() { return AppText("dialog.button.apply", "Zastosuj"); }

} // namespace
} // namespace orvik::character_studio_commands_cpp

namespace orvik {

namespace studio_commands = character_studio_commands_cpp;

// The entry at position n is the pixel value n, because the list is built from 0 upwards without
// gaps. ShowColorSwapPopup relies on this when it takes the combo's current index as the colour to
// swap.
std::unique_ptr<TRetroPopupForm> CreateCharacterStudioColorSwapPopup(QWidget* AOwner, int AHighestValue, int AFirst,
                                                                     int ASecond)
{
    std::vector<std::string> colors;
    // The bound is inclusive: a highest value of 3 gives the four entries #0 to #3.
    for (int i = 0; i <= AHighestValue; ++i) colors.push_back(Format("#%d", {i}));
    auto popup = NewCharacterStudioPopup(AOwner, "CharacterStudioColorSwapPopupForm",
                                         AppText("character_studio.swap_colors.title", "Zamiana kolorow"), 232, 136);
    QWidget* form = popup.get();
    AddStudioLabel(form, AppText("character_studio.swap_colors.first", "Pierwszy kolor"), 12, 13, 102);
    // The colour numbers follow the mode; they are not texts to translate.
    ExcludeFromLocalization(AddStudioCombo(form, "CharacterStudioColorSwapFirstCombo", colors, AFirst, 116, 9, 104));
    AddStudioLabel(form, AppText("character_studio.swap_colors.second", "Drugi kolor"), 12, 49, 102);
    ExcludeFromLocalization(AddStudioCombo(form, "CharacterStudioColorSwapSecondCombo", colors, ASecond, 116, 45, 104));
    AddStudioButton(form, "CharacterStudioColorSwapApplyButton", studio_commands::ApplyText(), 142, 96, 78, 26, mrOk,
                    true);
    return popup;
}

// Both radios are set from the one flag, in opposite states. ShowMoveModePopup reads back only the
// roll radio by its object name, so that name has to stay the same in both places.
std::unique_ptr<TRetroPopupForm> CreateCharacterStudioMoveModePopup(QWidget* AOwner, bool ARollWrap)
{
    auto popup = NewCharacterStudioPopup(AOwner, "CharacterStudioMoveModePopupForm",
                                         AppText("character_studio.move_mode.title", "Tryb przesuniecia"), 238, 126);
    QWidget* form = popup.get();
    AddStudioRadio(form, "CharacterStudioMoveModeRollRadio",
                   AppText("character_studio.move_mode.roll", "Roll - zawijanie"), ARollWrap, 12, 10, 214);
    AddStudioRadio(form, "CharacterStudioMoveModeShiftRadio",
                   AppText("character_studio.move_mode.shift", "Przesuniecie - obciecie"), !ARollWrap, 12, 40, 214);
    AddStudioButton(form, "CharacterStudioMoveModeApplyButton", studio_commands::ApplyText(), 148, 86, 78, 26, mrOk,
                    true);
    return popup;
}

// Each axis accepts -32 to 32. The caller finds the two spin boxes by object name after the popup
// closes, so renaming one here means renaming it in ShowShadowPopup too.
std::unique_ptr<TRetroPopupForm> CreateCharacterStudioShadowPopup(QWidget* AOwner, const TPoint& AOffset)
{
    auto popup = NewCharacterStudioPopup(AOwner, "CharacterStudioShadowPopupForm",
                                         AppText("character_studio.shadow.title", "Cien"), 220, 136);
    QWidget* form = popup.get();
    AddStudioLabel(form, AppText("character_studio.shadow.offset_x", "Przesuniecie X"), 12, 13, 104);
    AddStudioSpin(form, "CharacterStudioShadowXEdit", -32, 32, AOffset.X, 118, 9, 74);
    AddStudioLabel(form, AppText("character_studio.shadow.offset_y", "Przesuniecie Y"), 12, 49, 104);
    AddStudioSpin(form, "CharacterStudioShadowYEdit", -32, 32, AOffset.Y, 118, 45, 74);
    AddStudioButton(form, "CharacterStudioShadowApplyButton", studio_commands::ApplyText(), 114, 96, 78, 26, mrOk,
                    true);
    return popup;
}

// Opens a step before the document is edited, so that the pending state shows the document as it
// was. Each caller must finish with EndHistoryStep, or with CancelHistoryStep when the edit
// throws.
void TCharacterStudioEvents::BeginHistoryStep()
{
    if (FEditDocument) studio_commands::History(*this).Begin(*FEditDocument);
}

void TCharacterStudioEvents::EndHistoryStep()
{
    TRect repaint;
    // When End reports false there is nothing to show, and the canvas and buttons stay as they
    // are.
    if (!FEditDocument || !studio_commands::History(*this).End(*FEditDocument, repaint)) return;
    // InvalidatePixelRect refreshes the Apply button itself, but it is skipped for an empty
    // rectangle, so the button is updated separately below.
    if (!repaint.IsEmpty()) InvalidatePixelRect(repaint);
    UpdateApplyButton();
    UpdateHistoryButtons();
}

void TCharacterStudioEvents::CancelHistoryStep()
{
    // Error handlers call this without knowing whether a step is still open, and a failed keyboard
    // edit even reaches it twice: once in ApplyToolAtCursor and again in FormKeyDown. A false
    // result from Cancel therefore simply ends the method.
    if (!FEditDocument || !studio_commands::History(*this).Cancel(*FEditDocument)) return;
    UpdateCanvasLayout();
    RefreshStudio();
}

void TCharacterStudioEvents::ClearLocalHistory()
{
    studio_commands::History(*this).Clear();
    UpdateHistoryButtons();
}

// A null state leaves the document as it is and only resets what pointed into the old one.
void TCharacterStudioEvents::ApplyHistoryState(const TCharacterEditState* AState)
{
    // UndoLocal and RedoLocal pass null because the history object has already been handed the
    // document and has changed it by then.
    if (AState && FEditDocument) FEditDocument->RestoreState(AState);
    FHasPixelSelection = false;
    FPixelSelectionRect = {};
    FSelectingPixels = false;
    FMouseDrawing = false;
    // These are tile copies taken when a shape drag began. If they were kept, a later shape
    // preview could write the old tiles over the state just restored.
    FDragTiles.clear();
    // Clearing the flag first makes EnsureKeyboardCursor look for the first mapped pixel again
    // instead of keeping the old position.
    FKeyboardCursorValid = false;
    UpdateCanvasLayout();
    EnsureKeyboardCursor();
    RepaintColorPanels();
    RefreshStudio();
}

// A paste preview uses up the undo command: the first press only removes the preview, and the next
// one steps back in the history.
void TCharacterStudioEvents::UndoLocal()
{
    if (FPastePreviewActive) {
        CancelPastePreview();
        return;
    }
    // The empty stack is checked before the open step is cancelled, so an undo with nothing to go
    // back to leaves a stroke in progress alone.
    if (!FEditDocument || FUndoStack.empty()) return;
    // A half-drawn stroke is dropped before the undo, so the step taken back is the last finished
    // one.
    CancelHistoryStep();
    if (!studio_commands::History(*this).Undo(*FEditDocument)) return;
    ApplyHistoryState(nullptr);
    UpdateHistoryButtons();
}

void TCharacterStudioEvents::RedoLocal()
{
    if (!FEditDocument || !studio_commands::History(*this).Redo(*FEditDocument)) return;
    ApplyHistoryState(nullptr);
    UpdateHistoryButtons();
}

void TCharacterStudioEvents::UpdateHistoryButtons()
{
    // Either button may be absent, and the other is still updated. The number in the hint and the
    // enabled state come from the same stack size, so an empty stack shows (0) on a disabled
    // button.
    const auto update = [](QToolButton* AButton, const std::string& AHint, std::size_t ACount) {
        if (!AButton) return;
        AButton->setEnabled(ACount > 0);
        AButton->setToolTip(QString::fromStdString(AHint));
    };
    update(FUndoButton,
           AppTextFmt("character_studio.undo.hint", "Cofnij lokalnie (%d)", {static_cast<int>(FUndoStack.size())}),
           FUndoStack.size());
    update(FRedoButton,
           AppTextFmt("character_studio.redo.hint", "Ponow lokalnie (%d)", {static_cast<int>(FRedoStack.size())}),
           FRedoStack.size());
    // Setting the hints above removes the shortcut text that was appended to them, and this call
    // puts it back.
    UpdateShortcutHints();
}

// Returns true only when the source document was written. The list of last committed changes is
// emptied first, so after a refused or failed commit it does not still show the result of an
// earlier one.
bool TCharacterStudioEvents::CommitChanges()
{
    FLastCommittedChanges.clear();
    if (!FEditDocument) return false;
    // Both checks run only when there are edits to write. The prepare hook is asked first, and if
    // it refuses, SourceLost is not called and so shows no message of its own.
    if (FEditDocument->HasChanges() && ((FOnPrepareCommit && !FOnPrepareCommit()) || SourceLost())) return false;
    const TCharacterStudioCommitResult result = CommitCharacterStudioChanges(*FEditDocument, [this] {
        if (FOnBeforeCommit) FOnBeforeCommit(*this);
    });
    // A conflict ends the commit before the local history is cleared, so the user keeps the edits
    // and the undo steps.
    if (result.ConflictCount > 0) {
        AppMessageDlg(CharacterStudioConflictMessage(result.ConflictCount), TMsgDlgType::mtWarning,
                      {TMsgDlgBtn::mbOK});
        return false;
    }
    if (!result.Written) return false;
    // The list is filled before FOnAfterCommit runs, so that hook can already read it through
    // CharacterStudioLastCommittedChanges.
    for (const TCharacterSelectionItem& item : result.Changes)
        FLastCommittedChanges.push_back({item.CharacterSetIndex, item.CharacterIndex});
    // Local undo does not reach back past a commit: the steps recorded before it are dropped as
    // soon as the source is written.
    ClearLocalHistory();
    if (FOnAfterCommit) FOnAfterCommit(*this);
    RefreshStudio();
    return true;
}

// This is more than a query: when the source is lost it also shows the warning, so calling it
// twice would show the message twice.
bool TCharacterStudioEvents::SourceLost() const
{
    if (!FEditDocument) return false;
    TCharacterStudioSourceLoss loss = CharacterStudioSourceLoss(*FEditDocument);
    // The document can only tell that the sets were renumbered. The flag left by
    // CharacterSetDeleted narrows that down to the edited set's own deletion, which has its own
    // message.
    if (loss == TCharacterStudioSourceLoss::cslSetsRenumbered && FCharacterSetDeleted)
        loss = TCharacterStudioSourceLoss::cslSetDeleted;
    if (loss == TCharacterStudioSourceLoss::cslNone) return false;
    AppMessageDlg(CharacterStudioSourceLossMessage(loss, FCurrentCharacterSetIndex), TMsgDlgType::mtWarning,
                  {TMsgDlgBtn::mbOK});
    return true;
}

// Documents are compared by address, not by content. An unset FShowsSource hook counts as yes, so
// only a hook that answers false can veto the match.
bool TCharacterStudioEvents::EditsSetOf(const TCharacterDocument* ADocument) const
{
    return FEditDocument != nullptr && ADocument != nullptr && ADocument == FSourceDocument &&
           FEditDocument->FollowsSourceNumbering() && (!FShowsSource || FShowsSource());
}

bool TCharacterStudioEvents::EditsCharacterSet(const TCharacterDocument* ADocument, int ASetIndex) const
{
    return EditsSetOf(ADocument) && FCurrentCharacterSetIndex == ASetIndex;
}

void TCharacterStudioEvents::CharacterSetDeleted(int AIndex)
{
    if (!FEditDocument) return;
    // When the document cannot follow the deletion, the flag is kept for SourceLost and the method
    // stops, leaving history and set index untouched.
    FCharacterSetDeleted = !FEditDocument->FollowCharacterSetDeletion(AIndex);
    if (FCharacterSetDeleted) return;
    // The stored undo and redo steps are told about the deletion as well, so that they agree with
    // the document's new set numbers.
    studio_commands::History(*this).FollowCharacterSetDeletion(AIndex);
    // Only sets behind the deleted one move down: with set 5 open, deleting set 2 makes it 4,
    // while deleting set 7 leaves it at 5. The report's index is kept equal to the current one.
    if (FCurrentCharacterSetIndex > AIndex) FSafetyReport.CharacterSetIndex = --FCurrentCharacterSetIndex;
    RefreshStudio();
}

// An edit command works on the pixel selection if there is one and otherwise on the whole canvas.
// Right and bottom are exclusive, so a canvas 16 wide gives 0 to 16.
TRect TCharacterStudioEvents::OperationRect() const
{
    if (FHasPixelSelection && !FPixelSelectionRect.IsEmpty()) return FPixelSelectionRect;
    if (!FEditDocument) return {};
    return {0, 0, FEditDocument->CanvasWidth(), FEditDocument->CanvasHeight()};
}

TCharacterEditScope TCharacterStudioEvents::OperationScope() const
{
    // Only entry 1 means the whole block. Any other index, or no combo at all, falls back to
    // working on each character separately.
    return FScopeCombo && FScopeCombo->currentIndex() == 1 ? TCharacterEditScope::cesWholeBlock
                                                           : TCharacterEditScope::cesEachCharacter;
}

// Paste only opens a preview, and the document changes later in CommitPaste. Copy changes nothing
// and so needs no history step. Cut and the remaining operations run between Begin and End as one
// undoable step.
void TCharacterStudioEvents::ExecuteOperation(int ANumber)
{
    if (!FEditDocument) return;
    if (ANumber == csoPaste) {
        BeginPastePreview();
        return;
    }
    CancelPastePreview();
    const TRect rect = OperationRect();
    const TCharacterEditScope scope = OperationScope();
    if (ANumber == csoCopy) {
        CopySelection(false);
        return;
    }
    // Nothing is caught here. If the operation throws, the step stays open until OperationClick or
    // FormKeyDown catches the error and cancels it.
    BeginHistoryStep();
    if (ANumber == csoCut)
        CopySelection(true);
    else
        RunCharacterStudioOperation(*FEditDocument, ANumber, rect, scope, {FRollWrap, FShadowOffset, FActiveColor});
    EndHistoryStep();
}

// With ACut set the caller must already have opened a history step, as ExecuteOperation does,
// because this method clears pixels without opening one.
void TCharacterStudioEvents::CopySelection(bool ACut)
{
    if (!FEditDocument) return;
    const TRect rect = OperationRect();
    // The pixels are captured before ClearRect runs at the end, otherwise a cut would store an
    // already emptied block.
    std::unique_ptr<TCharacterPixelBlock> block = FEditDocument->CaptureRect(rect);
    const TCharacterBlockExchangeInfo info =
        CharacterStudioCopyInfo(*FEditDocument, rect, FCharacterAttribute, FProportionalPixels);
    const std::array<TColor, 4> colors = ModeColors();
    // The studio's own block stays even when the system clipboard refuses.
    WriteCharacterBlockToClipboard(QtCharacterBlockClipboard(), block.get(), info, colors);
    CharacterStudioClipboardBlock() = std::move(block);
    if (ACut) FEditDocument->ClearRect(rect, OperationScope());
}

void TCharacterStudioEvents::BeginPastePreview()
{
    if (!FEditDocument) return;
    std::unique_ptr<TCharacterPixelBlock> block;
    TCharacterBlockExchangeInfo info;
    const std::array<TColor, 4> colors = ModeColors();
    // A block or picture on the clipboard is read at the key; with none there the block last copied,
    // cut or read stays for the paste. A picture too large raises before the old block is touched.
    if (PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), colors, FEditDocument->GraphicsMode(),
                                         FProportionalPixels, block, info) &&
        block)
        CharacterStudioClipboardBlock() = std::move(block);
    // Reached when neither the system clipboard nor an earlier copy supplied a block. The
    // exception goes up to OperationClick or FormKeyDown, which show it as a message.
    if (!CharacterStudioClipboardBlock())
        throw EArgumentException(AppMessageText("Schowek nie zawiera bloku znakow ani obrazu."));
    TPoint position;
    if (FHasPixelSelection && !FPixelSelectionRect.IsEmpty()) {
        position = {FPixelSelectionRect.Left, FPixelSelectionRect.Top};
    } else {
        EnsureKeyboardCursor();
        if (FKeyboardCursorValid) position = FKeyboardCursor;
    }
    // The inner max keeps the clamp's upper bound from dropping below zero on an empty canvas: a
    // width of 0 gives the range 0 to 0 and not 0 to -1.
    position.X = std::clamp(position.X, 0, std::max(FEditDocument->CanvasWidth() - 1, 0));
    position.Y = std::clamp(position.Y, 0, std::max(FEditDocument->CanvasHeight() - 1, 0));
    FPastePreviewPos = position;
    FPastePreviewActive = true;
    // From here on the mouse moves the preview, so a stroke or selection drag must not go on
    // reacting to it.
    FMouseDrawing = false;
    FSelectingPixels = false;
    RepaintCanvas();
    UpdateStatus(position);
}

// Only the preview ends; the clipboard block is kept and can be pasted again. Without an active
// preview the call does nothing, so other commands may call it without a check.
void TCharacterStudioEvents::CancelPastePreview()
{
    if (!FPastePreviewActive) return;
    FPastePreviewActive = false;
    RepaintCanvas();
    UpdateStatus(FKeyboardCursor);
}

void TCharacterStudioEvents::CommitPaste(const TPoint& APixel)
{
    const TCharacterPixelBlock* block = CharacterStudioClipboardBlock().get();
    if (!FPastePreviewActive || !block || !FEditDocument) return;
    const int width = FEditDocument->CanvasWidth();
    const int height = FEditDocument->CanvasHeight();
    const int left = std::clamp(APixel.X, 0, std::max(width - 1, 0));
    const int top = std::clamp(APixel.Y, 0, std::max(height - 1, 0));
    BeginHistoryStep();
    try {
        FEditDocument->PasteBlock(block, left, top);
        // The preview is switched off before the step ends, so the status text refreshed along the
        // way no longer describes a pending paste.
        FPastePreviewActive = false;
        // The pasted area becomes the selection, cut at the canvas edge: a block 16 wide placed at
        // 24 on a canvas 32 wide selects 24 to 32, not 24 to 40.
        FPixelSelectionRect = {left, top, std::min(width, left + block->Width), std::min(height, top + block->Height)};
        FHasPixelSelection = !FPixelSelectionRect.IsEmpty();
        EndHistoryStep();
    } catch (...) {
        // On failure the preview goes away and the partial paste is rolled back before the error
        // is passed on, so no step stays open.
        FPastePreviewActive = false;
        CancelHistoryStep();
        RepaintCanvas();
        throw;
    }
    RepaintCanvas();
    UpdateStatus({left, top});
}

// Swapping does not go through ExecuteOperation because it needs two colours from the user first.
// The history step opens only after the popup was confirmed, so closing it otherwise leaves no
// trace.
void TCharacterStudioEvents::ShowColorSwapPopup(QWidget* AAnchor)
{
    if (!FEditDocument) return;
    int first = 0, second = 0;
    CharacterStudioSwapColorProposal(FActiveColor, MaxPixelValue(), first, second);
    auto popup = CreateCharacterStudioColorSwapPopup(FForm, MaxPixelValue(), first, second);
    if (RunPopupModal(*popup, AAnchor) != mrOk) return;
    first = popup->findChild<QComboBox*>(QStringLiteral("CharacterStudioColorSwapFirstCombo"))->currentIndex();
    second = popup->findChild<QComboBox*>(QStringLiteral("CharacterStudioColorSwapSecondCombo"))->currentIndex();
    // The combos belong to the popup, so their indexes are read before it is destroyed. It is gone
    // before the edit starts.
    popup.reset();
    BeginHistoryStep();
    FEditDocument->SwapColors(OperationRect(), first, second, OperationScope());
    EndHistoryStep();
}

// Changes only the remembered mode and edits no pixels; ExecuteOperation passes the flag on with
// the next operation.
void TCharacterStudioEvents::ShowMoveModePopup(QWidget* AAnchor)
{
    auto popup = CreateCharacterStudioMoveModePopup(FForm, FRollWrap);
    if (RunPopupModal(*popup, AAnchor) == mrOk)
        FRollWrap = popup->findChild<QRadioButton*>(QStringLiteral("CharacterStudioMoveModeRollRadio"))->isChecked();
}

void TCharacterStudioEvents::ShowShadowPopup(QWidget* AAnchor)
{
    auto popup = CreateCharacterStudioShadowPopup(FForm, FShadowOffset);
    if (RunPopupModal(*popup, AAnchor) != mrOk) return;
    FShadowOffset = {popup->findChild<QSpinBox*>(QStringLiteral("CharacterStudioShadowXEdit"))->value(),
                     popup->findChild<QSpinBox*>(QStringLiteral("CharacterStudioShadowYEdit"))->value()};
}

void TCharacterStudioEvents::OperationClick(QToolButton* ASender)
{
    if (IconButtonClickHandled(ASender)) return;
    const auto it = std::find(FOperationButtons.begin(), FOperationButtons.end(), ASender);
    if (it == FOperationButtons.end()) return;
    // The button's position in FOperationButtons is its operation number. The order of that array
    // therefore has to match the cso constants and the numbers used by the key commands.
    const int number = static_cast<int>(it - FOperationButtons.begin());
    try {
        if (number == csoSwapColors)
            ShowColorSwapPopup(ASender);
        else
            ExecuteOperation(number);
    } catch (const std::exception& e) {
        // Closes the step that ExecuteOperation or the colour swap may have left open when it
        // threw, before the message box appears.
        CancelHistoryStep();
        ShowError(e);
    }
}

void TCharacterStudioEvents::UndoButtonClick(QToolButton* ASender)
{
    if (!IconButtonClickHandled(ASender)) UndoLocal();
}

void TCharacterStudioEvents::RedoButtonClick(QToolButton* ASender)
{
    if (!IconButtonClickHandled(ASender)) RedoLocal();
}

void TCharacterStudioEvents::ApplyClick() { CommitChanges(); }

void TCharacterStudioEvents::OkClick()
{
    // The commit must come first in this condition. The window closes if it succeeded or if there
    // is nothing left to save; after a conflict or a lost source with edits pending, it stays
    // open.
    if ((CommitChanges() || !FEditDocument || !FEditDocument->HasChanges()) && FForm) FForm->close();
}

void TCharacterStudioEvents::CancelClick()
{
    if (FForm) FForm->close();
}

} // namespace orvik

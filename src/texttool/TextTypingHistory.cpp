#include "texttool/TextTypingHistory.h"

#include "texttool/TextGlyphRun.h"

#include <string_view>

namespace orvik {

namespace text_typing_history_cpp {
namespace {

std::int32_t Length(std::u16string_view AText) { return static_cast<std::int32_t>(AText.size()); }

bool IsBlank(char16_t AUnit)
{
    return AUnit == u' ' || AUnit == u'\t' || AUnit == u'\n' || AUnit == u'\r' || AUnit == 0x00A0 ||
           AUnit == 0x2028 || AUnit == 0x2029;
}

// A single character: one unit, or a surrogate pair.
bool IsOneCharacter(std::u16string_view AText)
{
    return AText.size() == 1 ||
           (AText.size() == 2 && AText[0] >= 0xD800 && AText[0] < 0xDC00 && AText[1] >= 0xDC00 && AText[1] < 0xE000);
}

// ANew is AOld with AOld[AHead, AOldTail) replaced by ANew[AHead, ANewTail). AEdit, the one edit
// between them, tells most of it without reading the texts again: they agree before its offset and
// after its end, so only what lies between the asked tails and the edit's end is compared.
bool SameAround(std::u16string_view AOld, std::u16string_view ANew, const TTextEdit& AEdit, std::int32_t AHead,
                std::int32_t AOldTail, std::int32_t ANewTail)
{
    if (AHead < 0 || AHead > AOldTail || AHead > ANewTail || AOldTail > Length(AOld) || ANewTail > Length(ANew))
        return false;
    const std::int32_t after = Length(AOld) - AOldTail;
    if (AHead > AEdit.Offset || after != Length(ANew) - ANewTail) return false;
    const std::int32_t agreeing = Length(AOld) - AEdit.Offset - AEdit.Removed;
    if (after <= agreeing) return true;
    const auto unknown = static_cast<std::size_t>(after - agreeing);
    return AOld.substr(static_cast<std::size_t>(AOldTail), unknown) ==
           ANew.substr(static_cast<std::size_t>(ANewTail), unknown);
}

} // namespace
} // namespace text_typing_history_cpp

using namespace text_typing_history_cpp;

void TTextTypingHistory::Reset(const TTextTypingState& AState)
{
    FSteps.clear();
    FDone = 0;
    FCurrent = AState;
    FJoin = TJoin::None;
}

void TTextTypingHistory::Record(std::u16string_view AText, std::int32_t ASelectionStart,
                                std::int32_t ASelectionLength)
{
    // The one pass over a long text that a key costs here.
    const TTextEdit edit = FindTextEdit(FCurrent.Text, AText);
    if (edit.Removed == 0 && edit.Inserted == 0) {
        if (ASelectionStart != FCurrent.SelectionStart || ASelectionLength != FCurrent.SelectionLength)
            FJoin = TJoin::None;
        FCurrent.SelectionStart = ASelectionStart;
        FCurrent.SelectionLength = ASelectionLength;
        return;
    }
    const std::u16string_view before = FCurrent.Text;
    const std::u16string_view after = AText;
    const std::int32_t caret = FCurrent.SelectionStart;
    const std::int32_t caretAfter = ASelectionStart;
    const std::int32_t grown = Length(after) - Length(before);
    // What a key does at the caret: types before it, takes the character before it (Backspace)
    // or the one after it (Delete).
    TJoin kind = TJoin::None;
    std::int32_t offset = 0;
    std::u16string text;
    if (FCurrent.SelectionLength == 0 && ASelectionLength == 0) {
        if (grown > 0 && caretAfter == caret + grown && SameAround(before, after, edit, caret, caret, caretAfter)) {
            kind = TJoin::Typing;
            offset = caret;
            text = after.substr(static_cast<std::size_t>(caret), static_cast<std::size_t>(grown));
        } else if (grown < 0 && caretAfter == caret + grown &&
                   SameAround(before, after, edit, caretAfter, caret, caretAfter)) {
            kind = TJoin::Backspace;
            offset = caretAfter;
            text = before.substr(static_cast<std::size_t>(caretAfter), static_cast<std::size_t>(-grown));
        } else if (grown < 0 && caretAfter == caret && SameAround(before, after, edit, caret, caret - grown, caret)) {
            kind = TJoin::Delete;
            offset = caret;
            text = before.substr(static_cast<std::size_t>(caret), static_cast<std::size_t>(-grown));
        }
    }
    if (kind == TJoin::None || !Join(kind, offset, text, ASelectionStart, ASelectionLength)) {
        TStep step;
        if (kind == TJoin::None) {
            step.Offset = edit.Offset;
            step.Removed = before.substr(static_cast<std::size_t>(edit.Offset), static_cast<std::size_t>(edit.Removed));
            step.Inserted = after.substr(static_cast<std::size_t>(edit.Offset), static_cast<std::size_t>(edit.Inserted));
        } else {
            step.Offset = offset;
            (kind == TJoin::Typing ? step.Inserted : step.Removed) = text;
        }
        step.StartBefore = FCurrent.SelectionStart;
        step.LengthBefore = FCurrent.SelectionLength;
        step.StartAfter = ASelectionStart;
        step.LengthAfter = ASelectionLength;
        FSteps.resize(FDone);
        FSteps.push_back(std::move(step));
        FDone = FSteps.size();
        // A paste or a cut stands alone; a key's character may be followed by more.
        FJoin = IsOneCharacter(text) ? kind : TJoin::None;
    }
    FCurrent.Text.replace(static_cast<std::size_t>(edit.Offset), static_cast<std::size_t>(edit.Removed),
                          AText.substr(static_cast<std::size_t>(edit.Offset), static_cast<std::size_t>(edit.Inserted)));
    FCurrent.SelectionStart = ASelectionStart;
    FCurrent.SelectionLength = ASelectionLength;
}

bool TTextTypingHistory::Join(TJoin AKind, std::int32_t AOffset, const std::u16string& AText,
                              std::int32_t ASelectionStart, std::int32_t ASelectionLength)
{
    if (FJoin != AKind || FDone == 0 || FDone != FSteps.size() || !IsOneCharacter(AText)) return false;
    TStep& step = FSteps.back();
    switch (AKind) {
    case TJoin::Typing:
        if (step.Offset + Length(step.Inserted) != AOffset) return false;
        // The next word is the next step.
        if (!step.Inserted.empty() && IsBlank(step.Inserted.back()) && !IsBlank(AText.front())) return false;
        step.Inserted += AText;
        break;
    case TJoin::Backspace:
        if (AOffset + Length(AText) != step.Offset) return false;
        step.Offset = AOffset;
        step.Removed.insert(0, AText);
        break;
    case TJoin::Delete:
        if (AOffset != step.Offset) return false;
        step.Removed += AText;
        break;
    case TJoin::None: return false;
    }
    step.StartAfter = ASelectionStart;
    step.LengthAfter = ASelectionLength;
    return true;
}

bool TTextTypingHistory::Undo(TTextTypingState& AState)
{
    return CanUndo() && Apply(FSteps[FDone - 1], false, AState);
}

bool TTextTypingHistory::Redo(TTextTypingState& AState)
{
    return CanRedo() && Apply(FSteps[FDone], true, AState);
}

bool TTextTypingHistory::Apply(const TStep& AStep, bool AForward, TTextTypingState& AState)
{
    const std::u16string& from = AForward ? AStep.Removed : AStep.Inserted;
    const std::u16string& to = AForward ? AStep.Inserted : AStep.Removed;
    if (AStep.Offset + Length(from) > Length(FCurrent.Text)) {
        // Not the text the steps were made on: there is nothing to take back (or bring back) in it.
        Reset(FCurrent);
        return false;
    }
    FCurrent.Text.replace(static_cast<std::size_t>(AStep.Offset), from.size(), to);
    FCurrent.SelectionStart = AForward ? AStep.StartAfter : AStep.StartBefore;
    FCurrent.SelectionLength = AForward ? AStep.LengthAfter : AStep.LengthBefore;
    AForward ? ++FDone : --FDone;
    FJoin = TJoin::None;
    AState = FCurrent;
    return true;
}

} // namespace orvik

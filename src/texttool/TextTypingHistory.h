#pragma once
// The typing of the text being placed, step by step, for the text's own undo and redo as a text
// field has them: a word typed with the blanks after it is one step, a run of Backspace or of
// Delete is one, and a paste, a cut, a typed replacement of a selection or any other change of
// the text is a step of its own. A caret moved between two edits begins a new step. Undo and
// redo give back the text and its selection as they were before and after the step.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Offsets in UTF-16 units.
struct TTextTypingState {
    std::u16string Text;
    std::int32_t SelectionStart = 0;
    std::int32_t SelectionLength = 0;

    bool operator==(const TTextTypingState&) const = default;
};

class TTextTypingHistory {
public:
    // Forgets every step: the text now stands as AState.
    void Reset(const TTextTypingState& AState);
    // The text now stands as AText with that selection. A changed text is a step, or joins the
    // newest one when it goes on with it; a step taken back and not brought back is forgotten
    // then. A changed selection alone joins nothing, and the next edit begins a step.
    void Record(std::u16string_view AText, std::int32_t ASelectionStart, std::int32_t ASelectionLength);

    bool CanUndo() const { return FDone > 0; }
    bool CanRedo() const { return FDone < FSteps.size(); }
    // False when there is nothing to take back (or bring back); else AState is the text to show,
    // which Current() then is.
    bool Undo(TTextTypingState& AState);
    bool Redo(TTextTypingState& AState);
    const TTextTypingState& Current() const { return FCurrent; }

private:
    enum class TJoin : std::uint8_t { None, Typing, Backspace, Delete };
    // The text from Offset: Removed before the step, Inserted after it.
    struct TStep {
        std::int32_t Offset = 0;
        std::u16string Removed;
        std::u16string Inserted;
        std::int32_t StartBefore = 0;
        std::int32_t LengthBefore = 0;
        std::int32_t StartAfter = 0;
        std::int32_t LengthAfter = 0;
    };

    // Takes AStep back, or with AForward brings it back, into the current text; false (and every
    // step forgotten) when that text cannot hold it.
    bool Apply(const TStep& AStep, bool AForward, TTextTypingState& AState);
    // Joins the edit to the newest step when it goes on with it.
    bool Join(TJoin AKind, std::int32_t AOffset, const std::u16string& AText, std::int32_t ASelectionStart,
              std::int32_t ASelectionLength);

    std::vector<TStep> FSteps;
    std::size_t FDone = 0; // the steps before it are done
    TTextTypingState FCurrent;
    TJoin FJoin = TJoin::None; // what the newest step may still take
};

} // namespace orvik

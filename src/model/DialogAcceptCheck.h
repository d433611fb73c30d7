#pragma once
// The check a dialog runs on its entries when OK is pressed, for the rules its owner knows (the
// room left in the project file): false, with the reason in AError, keeps the dialog open with
// what was typed. An empty check accepts. A check may also propose entries for those it refuses:
// the same ones with a smaller size that it accepts and that keeps what is there, which the dialog
// puts into its size fields.
#include "model/AtariGraphicsModes.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace orvik {

template <typename TOptions>
class TDialogAcceptCheck {
public:
    using TCheck = std::function<bool(const TOptions& AOptions, std::string& AError)>;
    // For entries the check refused: the entries with a size that fits, none when none does.
    using TPropose = std::function<std::optional<TOptions>(const TOptions& ARefused)>;

    TDialogAcceptCheck() = default;
    TDialogAcceptCheck(std::nullptr_t) {}
    template <typename F>
        requires std::constructible_from<TCheck, F> && (!std::same_as<std::decay_t<F>, TDialogAcceptCheck>)
    TDialogAcceptCheck(F ACheck) : FCheck(std::move(ACheck))
    {
    }
    TDialogAcceptCheck(TCheck ACheck, TPropose APropose) : FCheck(std::move(ACheck)), FPropose(std::move(APropose)) {}

    explicit operator bool() const { return static_cast<bool>(FCheck); }
    bool operator()(const TOptions& AOptions, std::string& AError) const { return !FCheck || FCheck(AOptions, AError); }

    // What to put into the dialog instead of ARefused: a proposal the check itself accepts, so
    // that a second OK goes through.
    std::optional<TOptions> Proposal(const TOptions& ARefused) const
    {
        if (!FCheck || !FPropose) return std::nullopt;
        std::optional<TOptions> proposal = FPropose(ARefused);
        std::string ignored;
        if (proposal && !FCheck(*proposal, ignored)) return std::nullopt;
        return proposal;
    }

private:
    TCheck FCheck;
    TPropose FPropose;
};

// Added to a refusal whose proposal the dialog wrote into its fields.
std::string DialogProposalNote();

// A dialog's entries AOptions, AValid by its own rules, are accepted when the owner's check (run
// only after those rules) accepts them too. When the check refuses them and proposes a size that
// fits, AProposal (if given) receives it and AError says it was put in.
template <typename TOptions>
bool AcceptedByCheck(bool AValid, const TOptions& AOptions, const TDialogAcceptCheck<TOptions>& ACheck,
                     std::string& AError, std::optional<TOptions>* AProposal = nullptr)
{
    if (AProposal != nullptr) AProposal->reset();
    if (!AValid) return false;
    if (ACheck(AOptions, AError)) return true;
    if (AProposal != nullptr) {
        *AProposal = ACheck.Proposal(AOptions);
        if (*AProposal) AError += "\n\n" + DialogProposalNote();
    }
    return false;
}

// A size in whole units (cells, characters, screens).
struct TUnitSize {
    int Columns = 0;
    int Rows = 0;
    bool operator==(const TUnitSize&) const = default;
};

// What a dialog that makes something new has to keep: nothing, so any size of one unit or more.
inline constexpr TUnitSize NothingToKeep{1, 1};

// The size to propose in place of AColumns x ARows, which AFits refused, never smaller in either
// side than AKeep (what is there now, which a smaller size would cut): the same columns and the
// most rows below ARows that fit; when none does, the most columns below AColumns that fit with
// AKeep's rows, with the most rows up to ARows that fit at that width. None when not even AKeep
// fits, or when the size typed is itself below it. AFits need not grow with the size (a split's
// background cells do not).
std::optional<TUnitSize> ProposeFittingSize(int AColumns, int ARows,
                                            const std::function<bool(int AColumns, int ARows)>& AFits,
                                            TUnitSize AKeep = NothingToKeep);

// The same for a picture of AWidth x AHeight pixels in AMode, in whole character cells in a
// character mode (a size that is not is taken down to whole cells, and AKeep, in pixels, up to
// them); the answer is in pixels. A picture's count grows with its size: AFits must take every size
// below one it takes (in both sides), and the search halves the range instead of trying each row.
std::optional<TUnitSize> ProposePictureSize(TAtariGraphicsMode AMode, int AWidth, int AHeight,
                                            const std::function<bool(int AWidth, int AHeight)>& AFits,
                                            TUnitSize AKeep = NothingToKeep);

} // namespace orvik

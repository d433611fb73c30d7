#pragma once
// The check a dialog runs on its entries when OK is pressed, for the rules its owner knows (the
// room left in the project file): false, with the reason in AError, keeps the dialog open with
// what was typed. An empty check accepts.
#include <functional>
#include <string>

namespace orvik {

template <typename TOptions>
using TDialogAcceptCheck = std::function<bool(const TOptions& AOptions, std::string& AError)>;

// A dialog's entries AOptions, AValid by its own rules, are accepted when the owner's check (run
// only after those rules) accepts them too.
template <typename TOptions>
bool AcceptedByCheck(bool AValid, const TOptions& AOptions, const TDialogAcceptCheck<TOptions>& ACheck,
                     std::string& AError)
{
    return AValid && (!ACheck || ACheck(AOptions, AError));
}

} // namespace orvik

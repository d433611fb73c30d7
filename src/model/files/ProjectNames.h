#pragma once
// Every name the project file stores (of screens, world maps, tile sets, tiles, maps, DLI
// automations) takes at most ProjectMaxNameBytes bytes of UTF-8. The fields a person types a name
// in ask here before their dialog closes, so a name the file cannot hold is refused while the
// entry is still there to shorten, rather than by every save later.
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// The refusal of AName, naming its length and the limit; none when the file holds it.
std::optional<std::string> ProjectNameRefusal(std::string_view AName);
// The same for a dialog's check: false, with the reason in AError, for a name that does not fit.
bool ProjectNameFits(std::string_view AName, std::string& AError);

} // namespace orvik

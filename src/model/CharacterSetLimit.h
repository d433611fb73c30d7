#pragma once
// The number of character sets one document may hold (MaxDocumentCharacterSets: the file counts
// them in 16 bits). Every step that adds sets asks here before it changes anything, so a person is
// told the limit, what the document holds and the way back, instead of a save that fails later.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// The refusal of a step named AStep (empty: the document's own rule, no step named) that would
// add AAdded sets to a document holding AHeld; none when they fit.
std::optional<std::string> CharacterSetCountRefusal(std::int64_t AHeld, std::int64_t AAdded,
                                                    std::string_view AStep = {});
// Raises Exception with that message.
void CheckCharacterSetRoom(std::int64_t AHeld, std::int64_t AAdded, std::string_view AStep = {});

} // namespace orvik

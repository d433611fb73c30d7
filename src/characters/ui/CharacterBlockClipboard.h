#pragma once
// The system clipboard behind the character block routines: the private stream under its own
// format name beside an ordinary picture.
#include "characters/CharacterBlockExchange.h"

namespace orvik {

TCharacterBlockClipboardPort QtCharacterBlockClipboard();

} // namespace orvik

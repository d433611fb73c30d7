#pragma once
// The system clipboard behind the character block routines: the private stream under its own
// format name beside an ordinary picture. A port's reads share one look at the clipboard, so a
// paste takes a new port.
#include "characters/CharacterBlockExchange.h"

namespace orvik {

TCharacterBlockClipboardPort QtCharacterBlockClipboard();

} // namespace orvik

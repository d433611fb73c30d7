#pragma once
// The screen on which DLI handlers have the fewest free cycles: a 48-column ANTIC 4 screen of 24
// character rows, where each row's first scanline also fetches the names.
#include "model/DliHandlerTiming.h"

namespace orvik::test {

inline TDliScreenTiming WideCharacterScreenTiming(bool APlayers)
{
    TDliScreenTiming screen;
    screen.PlayfieldBytes = 48;
    screen.CharacterRows = true;
    screen.ScanlinesPerModeLine = 8;
    screen.ModeLines = 24;
    screen.PlayerDma = APlayers;
    return screen;
}

} // namespace orvik::test

#pragma once
// How the tile and map editors ask the main window to switch the canvas. Lives here, below the
// main window, so that the tile and map feature can name it.
#include <cstdint>

namespace orvik {

enum class TTileMapEditorTransition : std::uint8_t { tmetEnterTile, tmetLeaveTile, tmetEnterMap, tmetLeaveMap };

} // namespace orvik

#pragma once
// Which workspace the canvas shows. Lives here, below the canvas and the workspaces, so that both
// can take it as an argument without depending on the main window.
#include <cstdint>

namespace orvik {

// Order fixed: the group tests below compare ordinals.
enum class TEditorWorkspaceState : std::uint8_t { ewsGraphics, ewsScreenLayout, ewsTile, ewsMap, ewsWorldMap };

// The canvas shows the active screen (its pixels or its character layout).
constexpr bool IsScreenState(TEditorWorkspaceState AState)
{
    return static_cast<std::uint8_t>(AState) < 2;
}

// The canvas shows a grid of character cells.
constexpr bool IsCharacterGridState(TEditorWorkspaceState AState)
{
    auto value = static_cast<std::uint8_t>(AState);
    return value >= 1 && value <= 3;
}

} // namespace orvik

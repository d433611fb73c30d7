#pragma once
// A key typed on a canvas, already resolved from the shortcut profile into what the canvas should
// do. The graphics canvas and the character and tile grids share it.
#include "model/Geometry.h"

#include <cstdint>

namespace orvik {

enum class TEditorKeyCommand : std::uint8_t {
    ekcNone, ekcUndo, ekcCut, ekcCopy, ekcPaste, ekcCancel, ekcSelectColor, ekcSelectTool, ekcMoveCursor,
    ekcDrawAtCursor, ekcDeleteAtCursor
};

// -1 marks a slot or tool that the command does not name.
struct TEditorKeyAction {
    TEditorKeyCommand Command = TEditorKeyCommand::ekcNone;
    std::int32_t ColorSlot = -1;
    std::int32_t ToolIndex = -1;
    TPoint MoveDelta;
    bool DrawWhileMoving = false;

    bool operator==(const TEditorKeyAction&) const = default;
};

} // namespace orvik

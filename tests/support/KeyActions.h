#pragma once
// A key action of one command, its other fields at their defaults (an aggregate written with one
// field warns of the ones left out).
#include "canvas/EditorKeyAction.h"

namespace orvik::test {

inline TEditorKeyAction KeyCommand(TEditorKeyCommand ACommand)
{
    TEditorKeyAction action;
    action.Command = ACommand;
    return action;
}

} // namespace orvik::test

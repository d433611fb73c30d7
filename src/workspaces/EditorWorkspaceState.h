#pragma once
// The workspace state moved down to the model so that the canvas can route input by it.
#include "model/EditorWorkspaceState.h"

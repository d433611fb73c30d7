#pragma once
// What the XEX export builds from the main window: the session's screen, players and the DLI
// program the views draw.
#include "dli_pmg/DliFeatureCoordinator.h"
#include "exchange/XexViewerProgram.h"
#include "mainwindow/ui/MainForm.h"

namespace orvik::test {

inline TXexProgramInputs ShownXexInputs(TMainForm& AForm)
{
    TEditorSession& session = AForm.Session();
    TXexProgramInputs inputs;
    inputs.Image = &session.Image();
    inputs.GraphicsMode = session.GraphicsMode();
    inputs.ColorRegisters = session.ColorRegisters();
    inputs.PmgSourceWidthMode = session.ScreenGeometry().WidthMode;
    inputs.CharacterDocument = &session.CharacterDocument();
    inputs.DliProgram = AForm.DliCoordinator().ActiveRenderProgram();
    inputs.PmgDocument = &session.PmgDocument();
    inputs.Layout = DefaultXexMemoryLayout();
    inputs.ProportionalPixels = session.ProportionalPixels();
    return inputs;
}

} // namespace orvik::test

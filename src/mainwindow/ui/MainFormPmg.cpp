// The PMG feature in the main window: its coordinator with the PMG window behind its port, the
// canvas input chain and the PMG slots of the other coordinators.
#include "mainwindow/ui/MainForm.h"

#include "canvas/GraphicsWorkspaceHost.h"

namespace orvik {

TGraphicsLayerInputHandlers TMainForm::CanvasLayerHandlers()
{
    TGraphicsLayerInputHandlers handlers = ExportFrameLayerHandlers();
    const TGraphicsLayerInputHandlers dli = DliLayerHandlers();
    handlers.DliMouseDown = dli.DliMouseDown;
    handlers.DliMouseMove = dli.DliMouseMove;
    handlers.DliMouseUp = dli.DliMouseUp;
    return handlers;
}

} // namespace orvik

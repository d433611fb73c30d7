// The main window's help and about commands.
#include "mainwindow/ui/MainForm.h"

#include "shell/ui/DesktopServices.h"
#include "shell/ui/SplashWindow.h"

namespace orvik {

void TMainForm::ShowHelp() { OpenHelpFile(); }

void TMainForm::ShowAboutBox()
{
    orvik::ShowAboutBox(DesktopUpdateCheckPort());
    UpdateWindowCaption();
}

} // namespace orvik

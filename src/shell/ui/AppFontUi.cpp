/*
 * Connects the font service's port to Qt functions and puts the name AppFontName() returns at that
 * moment on one form or all windows.
 */
#include "shell/ui/AppFontUi.h"

#include "platform/qt/AppFontBackend.h"
#include "shell/AppFont.h"

namespace orvik {

void InstallQtAppFontPort()
{
    SetAppFontPort({QtScreenFontNames, QtFixedFontName, QtApplicationFontName, SetQtApplicationFontName});
}

void ApplyAppFontToForm(QWidget* form) { ApplyFontNameToWidget(form, AppFontName()); }

void ApplyAppFontToAllForms() { ApplyFontNameToAllWindows(AppFontName()); }

} // namespace orvik

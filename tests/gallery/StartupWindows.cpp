// The windows around the start-up: the language chooser, the splash and the about box (its
// buttons reach no network here).
#include "Gallery.h"

#include "shell/ui/LanguageChooser.h"
#include "shell/ui/SplashWindow.h"

#include <QDialog>

namespace orvik::gallery {

std::unique_ptr<QWidget> BuildLanguageChooser() { return CreateLanguageChooserForm({"English", "Polski"}, 1); }

std::unique_ptr<QWidget> BuildSplashWindow() { return CreateSplashForm(); }

std::unique_ptr<QWidget> BuildAboutBox() { return CreateAboutBox(TUpdateCheckPort{}); }

} // namespace orvik::gallery

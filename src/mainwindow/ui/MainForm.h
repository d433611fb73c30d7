#pragma once
// The main window. For now it frames the screen view around one picture; the editor's controls
// and coordinators join it later.
#include "canvas/ui/ScreenViewWindow.h"
#include "mainwindow/coordinators/MainStatusText.h"

#include <QMainWindow>

#include <string>
#include <string_view>

namespace orvik {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Starts with a new 160 x 192 picture.
    explicit TMainForm(QWidget* AParent = nullptr);

    // A missing or unreadable file is reported in an error box and gives false; the picture shown
    // stays as it was.
    bool OpenProjectFromCommandLine(const std::string& AFileName);
    void UpdateWindowCaption();

    const TScreenViewDocument& Document() const { return FDocument; }
    TScreenView* ScreenView() const { return FViewWindow->View(); }

private:
    // Declared before the view, which paints from it.
    TScreenViewDocument FDocument;
    TScreenViewWindow* FViewWindow;
};

} // namespace orvik

#include "Gallery.h"

#include "dli_pmg/ui/GtiaRegistersDialog.h"
#include "dli_pmg/ui/PmgWindow.h"
#include "mainwindow/ui/MainForm.h"
#include "model/AtariPalette.h"
#include "model/PmgGraphics.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/Palettes.h"

#include <QColor>
#include <QDialog>
#include <QCoreApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvik::gallery {
namespace {

// Hue from the high nibble, brightness from the low one, as on the machine.
const TAtariPalette& GalleryPmgPalette()
{
    static const TAtariPalette palette = test::PaletteOf([](int ACode) {
        const QColor c = QColor::fromHsv((ACode >> 4) * 22, (ACode >> 4) == 0 ? 0 : 160, 24 + (ACode & 15) * 14);
        return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                          static_cast<std::uint8_t>(c.blue()));
    });
    return palette;
}

// Players on, one of each width, one locked and one hidden.
void SetSamplePlayers(TPmgDocument& APmg)
{
    APmg.SetEnabled(true);
    APmg.SetCanvasEditEnabled(true);
    APmg.SetResolution(TPmgResolution::pmrSingleLine);
    APmg.SetActiveObjectIndex(1);
    APmg.PlayerSize()[1] = 1;
    APmg.PlayerSize()[3] = 3;
    APmg.PlayerLocked()[2] = true;
    APmg.PlayerVisible()[3] = false;
    APmg.SetPriority(0x14);
}

// Keeps the window and its document together; the window goes first.
class TPmgWindowHost : public QWidget {
public:
    TPmgWindowHost()
    {
        // Shows the window's own caption, which has its own key.
        ExcludeFromLocalization(this);
        SetSamplePlayers(FPmg);
        Window = std::make_unique<TPmgWindow>(nullptr, &GalleryPmgPalette(), &FPmg, TPmgWindowEvents{});
        setWindowTitle(Window->Form()->windowTitle());
    }
    ~TPmgWindowHost() override { Window.reset(); }

    std::unique_ptr<TPmgWindow> Window;

private:
    TPmgDocument FPmg;
};

} // namespace

std::unique_ptr<QWidget> BuildPmgWindow()
{
    auto host = std::make_unique<TPmgWindowHost>();
    QWidget* form = host->Window->Form();
    host->resize(form->size());
    form->setParent(host.get(), Qt::Widget);
    form->move(0, 0);
    form->show();
    return host;
}

// Docked at the top of the main window as a person docks it, into the main window's own dock host
// (whose colours it then stands on), wide enough for the one-row layout.
std::unique_ptr<QWidget> BuildPmgWindowDockedWide()
{
    std::unique_ptr<QWidget> window = BuildMainForm();
    auto* form = static_cast<TMainForm*>(window.get());
    // Shown first: a window is made to fit its screen when it is first shown, not when resized later.
    form->show();
    form->resize(1800, 900);
    QCoreApplication::processEvents();
    SetSamplePlayers(form->Session().PmgDocument());
    TMainWindowCoordinator& windows = form->WindowCoordinator();
    if (!windows.ShowWindowNear(TWorkWindowId::wwPmg, form, DesktopWorkArea(form)) ||
        !windows.DockWindow(TWorkWindowId::wwPmg, TDockEdge::deTop, -1))
        ADD_FAILURE() << "the players window could not be docked at the top";
    return window;
}

std::unique_ptr<QWidget> BuildGtiaRegistersDialog()
{
    TAtariColorRegisters registers = DefaultColorRegisters();
    registers[TAtariColorRegister::acrCOLPM0] = 0x0F;
    registers[TAtariColorRegister::acrCOLPM1] = 0x46;
    registers[TAtariColorRegister::acrCOLBK] = 0x94;
    return std::unique_ptr<QWidget>(CreateGtiaRegistersDialog(nullptr, &GalleryPmgPalette(), registers));
}

} // namespace orvik::gallery

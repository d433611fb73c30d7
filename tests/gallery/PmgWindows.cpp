#include "Gallery.h"

#include "dli_pmg/ui/GtiaRegistersDialog.h"
#include "dli_pmg/ui/PmgWindow.h"
#include "model/AtariPalette.h"
#include "model/PmgGraphics.h"
#include "shell/ui/FormLocalizer.h"
#include "support/Palettes.h"

#include <QColor>
#include <QDialog>
#include <QVBoxLayout>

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

// Keeps the window and its document together; the window goes first.
class TPmgWindowHost : public QWidget {
public:
    TPmgWindowHost()
    {
        // Shows the window's own caption, which has its own key.
        ExcludeFromLocalization(this);
        FPmg.SetEnabled(true);
        FPmg.SetCanvasEditEnabled(true);
        FPmg.SetResolution(TPmgResolution::pmrSingleLine);
        FPmg.SetActiveObjectIndex(1);
        FPmg.PlayerSize()[1] = 1;
        FPmg.PlayerSize()[3] = 3;
        FPmg.PlayerLocked()[2] = true;
        FPmg.PlayerVisible()[3] = false;
        FPmg.SetPriority(0x14);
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

std::unique_ptr<QWidget> BuildPmgWindowDockedWide()
{
    auto host = std::make_unique<TPmgWindowHost>();
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    host->resize(2000, 300);
    layout->addWidget(host->Window->ContentControl());
    return host;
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

/*
 * Builds three gallery pictures of the DLI colour window over one small sample program. The host's
 * constructor fills the palette, base registers and program; Open then creates the window over
 * them. Window is null until Open has run, so it must come before a builder asks for the form,
 * content or controller. Two builders place the whole form in the host, the third only its content
 * control.
 */
#include "Gallery.h"

#include "dli_pmg/ui/DliColorWindow.h"
#include "model/AtariPalette.h"
#include "shell/ui/FormLocalizer.h"
#include "support/Palettes.h"

#include <QColor>

#include <QTabWidget>
#include <QVBoxLayout>

namespace orvik::gallery {
namespace {

// Keeps the window, its data and its host together; the window goes first.
class TDliWindowHost : public QWidget {
public:
    TDliWindowHost()
    {
        // Shows the window's own caption, which has its own key.
        ExcludeFromLocalization(this);
        // Hue from the high nibble, brightness from the low one, as on the machine.
        FPalette = test::PaletteOf([](int ACode) {
            // Code 0x94 gives hue 9 * 22 = 198 and value 24 + 4 * 14 = 80. The largest results,
            // 330 and 234, stay within the ranges of fromHsv; high nibble 0 has no saturation and
            // gives greys.
            const QColor c = QColor::fromHsv((ACode >> 4) * 22, (ACode >> 4) == 0 ? 0 : 160, 24 + (ACode & 15) * 14);
            return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                              static_cast<std::uint8_t>(c.blue()));
        });
        FBase = DefaultColorRegisters();
        FBasePmg[TDliPmgRegister::dprHPOSP0] = 0x60;
        FBasePmg[TDliPmgRegister::dprHPOSM1] = 0x80;
        // Each returned reference is finished with before the next add, so nothing here relies on
        // entries keeping their address while the program grows.
        const auto add = [&](int ALine) -> TDliColorEntry& {
            TDliColorEntry& entry = FProgram.Add();
            entry.Line = static_cast<std::uint16_t>(ALine);
            entry.PmgRegisterValues = FBasePmg;
            return entry;
        };
        TDliColorEntry& sky = add(0);
        sky.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x94;
        sky.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
        TDliColorEntry& ground = add(96);
        ground.RegisterValues[TAtariColorRegister::acrCOLBK] = 0xC4;
        ground.RegisterValues[TAtariColorRegister::acrCOLPF2] = 0x28;
        ground.RegisterMask.Include(TAtariColorRegister::acrCOLBK).Include(TAtariColorRegister::acrCOLPF2);
        ground.PmgRegisterValues[TDliPmgRegister::dprHPOSP0] = 0x90;
        ground.PmgRegisterMask.Include(TDliPmgRegister::dprHPOSP0);
        add(150);
    }
    // Window is declared before the data, so by default it would be destroyed last, after the
    // palette and program whose addresses Open gave it.
    ~TDliWindowHost() override { Window.reset(); }

    void Open(TDliColorWindowMode AMode)
    {
        Window = std::make_unique<TDliColorWindow>(nullptr, &FPalette, AMode, TDliColorWindowEvents{});
        Window->UpdateData(&FPalette, FBase, FBasePmg, 192, &FProgram, &FAutomations);
        Window->SelectLine(96);
    }

    std::unique_ptr<TDliColorWindow> Window;

private:
    TAtariPalette FPalette;
    TAtariColorRegisters FBase{};
    TDliPmgRegisters FBasePmg{};
    TDliColorProgram FProgram;
    TDliAutomationCollection FAutomations;
};

// The floating window's form shown inside the host, so that the host owns it for the picture.
std::unique_ptr<QWidget> FloatingRegisters(bool APmgPage)
{
    auto host = std::make_unique<TDliWindowHost>();
    host->Open(TDliColorWindowMode::dcwmDli);
    QWidget* form = host->Window->Form();
    host->setWindowTitle(form->windowTitle());
    host->resize(form->size());
    // Qt::Widget turns the top-level form into a plain child. setParent also hides it, hence the
    // show() below.
    form->setParent(host.get(), Qt::Widget);
    form->move(0, 0);
    form->show();
    if (APmgPage) {
        TDliColorDialogController& c = host->Window->Controller();
        c.MainPageControl->setCurrentWidget(c.PmgTab);
    }
    return host;
}

} // namespace

std::unique_ptr<QWidget> BuildDliRegistersWindow() { return FloatingRegisters(false); }

std::unique_ptr<QWidget> BuildDliRegistersPmgPage() { return FloatingRegisters(true); }

std::unique_ptr<QWidget> BuildDliRegistersDockedWide()
{
    auto host = std::make_unique<TDliWindowHost>();
    host->Open(TDliColorWindowMode::dcwmDli);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    host->resize(1200, 340);
    // addWidget makes the content control a child of the host; the form itself is only asked for
    // its caption.
    layout->addWidget(host->Window->ContentControl());
    host->setWindowTitle(host->Window->Form()->windowTitle());
    return host;
}

} // namespace orvik::gallery

// The DLI automation windows and dialogs with sample data: the gradients window with a sky
// gradient, the paths window with a path that P1 follows, the preset tab, the table import window
// holding a pasted table, and the copy dialog of a project with three screens.
#include "Gallery.h"

#include "dli_pmg/ui/DliAutomationCopyDialog.h"
#include "dli_pmg/ui/DliColorWindow.h"
#include "dli_pmg/ui/DliTableImportDialog.h"
#include "model/AtariPalette.h"
#include "model/DliAutomation.h"
#include "model/ScreenWorldModel.h"
#include "shell/ui/FormLocalizer.h"
#include "support/Palettes.h"

#include <QColor>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>

namespace orvik::gallery {
namespace {

// Keeps an automation window, its data and the host that shows its form together; the window
// goes first.
class TDliPagesHost : public QWidget {
public:
    explicit TDliPagesHost(TDliColorWindowMode AMode)
    {
        // Shows the window's own caption, which has its own key.
        ExcludeFromLocalization(this);
        // Hue from the high nibble, brightness from the low one, as on the machine.
        FPalette = test::PaletteOf([](int ACode) {
            const QColor c = QColor::fromHsv((ACode >> 4) * 22, (ACode >> 4) == 0 ? 0 : 160, 24 + (ACode & 15) * 14);
            return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                              static_cast<std::uint8_t>(c.blue()));
        });
        FBase = DefaultColorRegisters();
        FBase[TAtariColorRegister::acrCOLBK] = 0x90;
        FBasePmg[TDliPmgRegister::dprHPOSP0] = 0x60;

        TDliAutomation& sky = FAutomations.Add(TDliAutomationKind::dakColorGradient, "Niebo");
        sky.SetStartLine(0);
        sky.SetEndLine(191);
        TDliAutomationTrack& colours = sky.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
        for (const auto& [line, colour] : {std::pair{0, 0x90}, {70, 0x96}, {120, 0x3C}, {191, 0x24}})
            colours.AddPoint(static_cast<std::uint16_t>(line), static_cast<std::uint8_t>(colour));
        TDliAutomation& wave = FAutomations.Add(TDliAutomationKind::dakPmgPath, "Fala");
        wave.SetStartLine(16);
        wave.SetEndLine(176);
        TDliAutomationTrack& lead = wave.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0));
        for (const auto& [line, hpos] : {std::pair{16, 64}, {96, 160}, {176, 64}})
            lead.AddPoint(static_cast<std::uint16_t>(line), static_cast<std::uint8_t>(hpos));
        TDliAutomationTrack& follower = wave.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP1));
        for (int i = 0; i < lead.Count(); ++i)
            follower.AddPoint(lead.GetPoint(i).Line, static_cast<std::uint8_t>(lead.GetPoint(i).Value + 8));

        Window = std::make_unique<TDliColorWindow>(nullptr, &FPalette, AMode, TDliColorWindowEvents{});
        Window->UpdateData(&FPalette, FBase, FBasePmg, 192, &FProgram, &FAutomations);
        QWidget* form = Window->Form();
        setWindowTitle(form->windowTitle());
        resize(form->size());
        form->setParent(this, Qt::Widget);
        form->move(0, 0);
        form->show();
    }
    ~TDliPagesHost() override { Window.reset(); }

    std::unique_ptr<TDliColorWindow> Window;

private:
    TAtariPalette FPalette;
    TAtariColorRegisters FBase{};
    TDliPmgRegisters FBasePmg{};
    TDliColorProgram FProgram;
    TDliAutomationCollection FAutomations;
};

} // namespace

std::unique_ptr<QWidget> BuildDliGradientsWindow()
{
    auto host = std::make_unique<TDliPagesHost>(TDliColorWindowMode::dcwmGradients);
    host->Window->Controller().FGradientGraphPointIndex = 2;
    host->Window->Controller().RefreshGradientEditor();
    return host;
}

std::unique_ptr<QWidget> BuildDliPathsWindow()
{
    auto host = std::make_unique<TDliPagesHost>(TDliColorWindowMode::dcwmPaths);
    host->Window->SelectPathPoint(1);
    return host;
}

std::unique_ptr<QWidget> BuildDliPresetTab()
{
    auto host = std::make_unique<TDliPagesHost>(TDliColorWindowMode::dcwmGradients);
    QMenu* presets = host->Window->Controller().GradientPresetMenu;
    presets->actions().at(2)->trigger();
    return host;
}

namespace {

std::unique_ptr<QWidget> TableImportDialog(const TDliAutomationRoom& ARoom)
{
    std::unique_ptr<QWidget> dialog(CreateDliTableImportDialog(nullptr, 191, ARoom, 96, 2, {}));
    dialog->findChild<QPlainTextEdit*>("DliTableImportSourceMemo")
        ->setPlainText("; colours of the sky\nCOLTAB: .byte $00,$02,$04,$06,$08,$0A ; dark\n"
                       "        .byte $92,$94,$96,$98\n        dta b(%10011010, $9C, 0x9E)\n");
    return dialog;
}

} // namespace

std::unique_ptr<QWidget> BuildDliTableImportDialog() { return TableImportDialog({}); }

// A screen whose automations hold all but 10 of the points a project file takes for one screen.
std::unique_ptr<QWidget> BuildDliTableImportDialogNoRoom()
{
    return TableImportDialog({10, TProjectFileLimit::pflDliPoints});
}

std::unique_ptr<QWidget> BuildDliAutomationCopyDialog()
{
    TScreenWorldProject project;
    project.AddScreen("Tytul", 160, 192);
    const std::uint32_t active = project.AddScreen("Poziom 1", 160, 192).Id();
    project.AddScreen("Koniec gry", 320, 100);
    TDliAutomation automation(TDliAutomationKind::dakColorGradient, "Niebo");
    automation.SetStartLine(10);
    automation.SetEndLine(239);
    return std::unique_ptr<QWidget>(CreateDliAutomationCopyDialog(nullptr, project, active, automation));
}

} // namespace orvik::gallery

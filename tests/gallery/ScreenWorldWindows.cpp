// The screen and world-map windows: both screen popups, the screen dialog, the screen preview,
// both world-map popups, the world-map dialog, the map-split dialog and question, and the name
// question of screens and world maps.
#include "Gallery.h"

#include "model/AtariPalette.h"
#include "model/PixelImage.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/TitleBarButtons.h"
#include "support/Palettes.h"
#include "workspaces/ScreenWorldMigration.h"
#include "workspaces/ui/ScreenDialog.h"
#include "workspaces/ui/ScreenListPopups.h"
#include "workspaces/ui/ScreenPreviewWindow.h"
#include "workspaces/ui/ScreenWorldMigrationDialog.h"
#include "workspaces/ui/WorldMapWindows.h"

#include <QDialog>
#include <QMessageBox>

namespace orvik::gallery {

namespace {

// Three screens with stripes, two world maps holding some of them.
const TScreenWorldProject& SampleProject()
{
    static const auto project = [] {
        auto result = std::make_unique<TScreenWorldProject>();
        const char* names[] = {"Tytul", "Poziom 1 - jaskinia pod zamkiem", "Koniec gry"};
        const int widths[] = {160, 160, 320};
        for (int i = 0; i < 3; ++i) {
            TScreenDocument& screen = result->AddScreen(names[i], widths[i], 96);
            TAtariColorRegisters registers = screen.ColorRegisters();
            for (std::size_t r = 0; r < registers.Values.size(); ++r)
                registers[r] = static_cast<std::uint8_t>(0x16 + 0x20 * (r + i));
            screen.SetColorRegisters(registers);
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < screen.Image().Width(); ++x)
                    screen.Image().SetPixel(x, y, static_cast<std::uint8_t>(((x / 8 + y / 12 + i) % 4)));
            screen.MarkChanged();
        }
        TWorldMap& map = result->AddMap("Swiat", 3, 2);
        result->PlaceScreen(&map, 0, 0, result->GetScreen(0).Id());
        result->PlaceScreen(&map, 1, 0, result->GetScreen(1).Id());
        result->AddMap("Podziemia", 4, 4);
        return result;
    }();
    return *project;
}

const TAtariPalette& SamplePalette()
{
    static const TAtariPalette palette = test::PaletteOf([](int ACode) {
        const int hue = ACode >> 4;
        const int light = (ACode & 15) * 16 + 8;
        return RGBToColor(static_cast<std::uint8_t>(std::min(255, light + hue * 9)), static_cast<std::uint8_t>(light),
                          static_cast<std::uint8_t>(std::max(0, light - hue * 9)));
    });
    return palette;
}

std::unique_ptr<QWidget> Shown(std::unique_ptr<TRetroPopupForm> APopup)
{
    return std::unique_ptr<QWidget>(APopup.release());
}

} // namespace

std::unique_ptr<QWidget> BuildScreenListPopup()
{
    return Shown(CreateScreenListPopup(nullptr, &SampleProject(), SampleProject().GetScreen(1).Id(), {}));
}

std::unique_ptr<QWidget> BuildScreenOptionsPopup()
{
    return Shown(CreateScreenOptionsPopup(nullptr, &SampleProject(), SampleProject().GetScreen(1).Id(), {}));
}

std::unique_ptr<QWidget> BuildScreenDialog()
{
    TNewScreenOptions options{"Ekran 4", 160, 192, TAtariGraphicsMode::agmFiveColorChar, false, {}};
    options.Geometry.OverscanLeft = 16;
    options.Geometry.OverscanBottom = 8;
    return CreateScreenOptionsDialog(nullptr, options, false);
}

std::unique_ptr<QWidget> BuildScreenPropertiesDialog()
{
    TNewScreenOptions options{"Ekran 2", 320, 192, TAtariGraphicsMode::agmHiresChar, true, {}};
    return CreateScreenOptionsDialog(nullptr, options, true);
}

std::unique_ptr<QWidget> BuildScreenPreviewWindow()
{
    // The window object stays for the run; the gallery frees its form.
    static std::vector<std::unique_ptr<TScreenPreviewWindow>> windows;
    windows.push_back(std::make_unique<TScreenPreviewWindow>(nullptr, TScreenPreviewWindowEvents{}));
    TScreenPreviewWindow& window = *windows.back();
    window.UpdateProject(&SampleProject(), &SamplePalette(), SampleProject().GetScreen(1).Id());
    // As the main window gives it.
    EnableDockTitleButton(window.Form(), [](TWorkspaceDockAction) {});
    return std::unique_ptr<QWidget>(window.Form());
}

std::unique_ptr<QWidget> BuildWorldMapListPopup()
{
    return Shown(CreateWorldMapListPopup(nullptr, &SampleProject(), SampleProject().GetMap(0).Id(), {}));
}

std::unique_ptr<QWidget> BuildWorldMapOptionsPopup()
{
    return Shown(CreateWorldMapOptionsPopup(nullptr, &SampleProject(), SampleProject().GetMap(0).Id(), {}));
}

std::unique_ptr<QWidget> BuildWorldMapDialog()
{
    return CreateWorldMapDefinitionDialog(nullptr, "Zmien rozmiar mapy swiata", true, true,
                                          {"Swiat", 3, 2, TWorldMapResizeAnchor::wmraCenter});
}

std::unique_ptr<QWidget> BuildMapSplitDialog()
{
    return CreateScreenWorldMigrationDialog(nullptr, {40, 24, "Labirynt ekran", "Labirynt"});
}

std::unique_ptr<QWidget> BuildMapSplitQuestion()
{
    const std::string question = ScreenWorldMigrationQuestion({100, 30, 40, 24, 3, 2, 6, 2760, 0, 0});
    TQtAppMessageBox box = CreateAppMessageBox({question, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}});
    // The box caption is the system's word, not a text of the program.
    ExcludeFromLocalization(box.Box.get());
    return std::unique_ptr<QWidget>(box.Box.release());
}

// The name question with the longest of its titles.
std::unique_ptr<QWidget> BuildNameQuestion()
{
    std::unique_ptr<QInputDialog> box =
        CreateAppInputQuery(nullptr, QStringLiteral("WorldMapNameQuery"), AppMessageText("Zmien nazwe mapy swiata"),
                            AppText("dialog.common.name", "Nazwa:"), "Las");
    // Its texts are looked up as it is made, as the message boxes' are.
    ExcludeFromLocalization(box.get());
    // At the size it opens with.
    box->adjustSize();
    return box;
}

} // namespace orvik::gallery

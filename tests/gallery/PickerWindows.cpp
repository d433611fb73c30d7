// The picker windows for the gallery: the icon picker on the built-in sheet, the Atari colour
// picker on the PAL palette, and the dimension spin edit in a small window.
#include "Gallery.h"

#include "model/AtariColorModel.h"
#include "model/AtariPalette.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/RetroControls.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include <sstream>

namespace orvik::gallery {

std::unique_ptr<QWidget> BuildIconPickerWindow()
{
    auto* sheet = new TIconBitmap;
    LoadRetroIconSheet(*sheet);
    std::unique_ptr<QWidget> window(TIconPickerForm::CreatePicker(nullptr, 37, *sheet));
    QObject::connect(window.get(), &QObject::destroyed, [sheet] { delete sheet; });
    return window;
}

std::unique_ptr<QWidget> BuildPalettePickerWindow()
{
    auto* palette = new TAtariPalette;
    const TActPaletteData pal = ComputeAtariPalette(TAtariVideoStandard::avsPAL);
    std::istringstream act(std::string(pal.begin(), pal.end()));
    palette->LoadFromActStream(act, "PAL");
    auto window = std::make_unique<TPalettePickerForm>(nullptr, *palette, 0x94);
    QObject::connect(window.get(), &QObject::destroyed, [palette] { delete palette; });
    return window;
}

// A width in pixels and a distance in bytes of 4 pixels, as the size dialogs lay them out.
std::unique_ptr<QWidget> BuildDimensionSpinEditSample()
{
    auto form = std::make_unique<QDialog>();
    QDialog* f = form.get();
    f->setWindowTitle("Galeria: rozmiar");
    ExcludeFromLocalization(f); // a test surface: its texts are not the program's
    f->setFixedSize(260, 84);
    ApplyRetroPanelStyle(f);
    const std::pair<const char*, int> rows[] = {{"Szerokosc:", 0}, {"Odstep:", 1}};
    for (int row = 0; const auto& [caption, unit] : rows) {
        auto* label = Own(f, new QLabel(caption, f));
        label->setGeometry(12, 14 + row * 32, 90, 23);
        ApplyRetroControlStyle(label);
        auto* edit = Own(f, new TDimensionSpinEdit(f));
        edit->setGeometry(104, 14 + row * 32, 140, 23);
        edit->SetPixelsPerByte(4);
        edit->SetMinimumPixels(8);
        edit->SetValuePixels(160);
        edit->UnitCombo()->setCurrentIndex(unit);
        ++row;
    }
    return form;
}

} // namespace orvik::gallery

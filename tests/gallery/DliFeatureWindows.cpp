#include "Gallery.h"

#include "dli_pmg/ui/DliMarkerHintWindow.h"
#include "model/AtariPalette.h"
#include "support/Palettes.h"

#include <QColor>

namespace orvik::gallery {
namespace {

// The hint with the palette it paints from.
class THintSample : public TDliMarkerHintWindow {
public:
    explicit THintSample(const TDliColorEntry& AEntry)
    {
        // Hue from the high nibble, brightness from the low one, as on the machine.
        FPalette = test::PaletteOf([](int ACode) {
            const QColor c = QColor::fromHsv((ACode >> 4) * 22, (ACode >> 4) == 0 ? 0 : 160, 24 + (ACode & 15) * 14);
            return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                              static_cast<std::uint8_t>(c.blue()));
        });
        ShowForEntry(&FPalette, AEntry, QPoint(120, 140));
    }

private:
    TAtariPalette FPalette;
};

} // namespace

std::unique_ptr<QWidget> BuildDliMarkerHint()
{
    TDliColorEntry entry;
    entry.Line = 96;
    for (const auto& [reg, value] : {std::pair{TAtariColorRegister::acrCOLPF0, 0x28},
                                     {TAtariColorRegister::acrCOLPF2, 0xC6}, {TAtariColorRegister::acrCOLBK, 0x94}}) {
        entry.RegisterMask.Include(reg);
        entry.RegisterValues[reg] = static_cast<std::uint8_t>(value);
    }
    // PMG changes are not listed.
    entry.PmgRegisterMask.Include(TDliPmgRegister::dprHPOSP0);
    return std::make_unique<THintSample>(entry);
}

std::unique_ptr<QWidget> BuildDliMarkerHintWithoutChanges()
{
    TDliColorEntry entry;
    entry.Line = 150;
    return std::make_unique<THintSample>(entry);
}

} // namespace orvik::gallery

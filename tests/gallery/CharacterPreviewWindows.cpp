/*
 * Shows the character preview in two settings: its own form placed inside a host widget, and only
 * its content laid out in a narrow column. Both start from the same host, which fills a document
 * with three character sets, opens the preview on it and selects a character. The host is what the
 * gallery receives and owns, so the document lives as long as the preview that points to it.
 */
#include "Gallery.h"

#include "characters/ui/CharacterPreviewWindow.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "shell/ui/FormLocalizer.h"
#include "support/Palettes.h"

#include <QColor>
#include <QVBoxLayout>

namespace orvik::gallery {
namespace {

// Static, so the address given to the preview stays valid after a host is gone.
const TAtariPalette& GalleryCharacterPalette()
{
    static const TAtariPalette palette = test::PaletteOf([](int ACode) {
        // The high nibble sets the hue in steps of 22 and the low one the brightness; high nibble
        // 0 has no saturation and gives greys. Code 0x28 becomes hue 44, saturation 160, value 24
        // + 8 * 14 = 136.
        const QColor c = QColor::fromHsv((ACode >> 4) * 22, (ACode >> 4) == 0 ? 0 : 160, 24 + (ACode & 15) * 14);
        return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                          static_cast<std::uint8_t>(c.blue()));
    });
    return palette;
}

// Keeps the window and its document together; the window goes first.
class TCharacterPreviewHost : public QWidget {
public:
    TCharacterPreviewHost()
    {
        // The window's own texts are checked on its form; the host only carries its caption.
        ExcludeFromLocalization(this);
        FDocument.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        TAtariColorRegisters registers = DefaultColorRegisters();
        registers[TAtariColorRegister::acrCOLPF0] = 0x28;
        registers[TAtariColorRegister::acrCOLPF1] = 0xCA;
        registers[TAtariColorRegister::acrCOLPF2] = 0x94;
        registers[TAtariColorRegister::acrCOLBK] = 0x00;
        FDocument.SetColorRegisters(registers);
        FDocument.Screen().Resize(40, 24);
        // The sets get 96, 76 and 56 tiles, so they differ in length as well as in pattern.
        for (int s = 0; s < 3; ++s) {
            TCharacterSet& set = FDocument.AddCharacterSet();
            // Diagonal stripes and blocks that differ from set to set.
            for (int k = 0; k < 96 - s * 20; ++k) {
                TCharacterTile tile;
                // For set 0, tile 1, row 1 the byte is (37 + 3) ^ (0x1B << 1) = 0x28 ^ 0x36 =
                // 0x1E.
                for (int row = 0; row < 8; ++row)
                    tile.Data[static_cast<std::size_t>(row)] =
                        static_cast<std::uint8_t>(((k * 37 + row * (s + 3)) ^ (0x1B << (row % 3))) & 0xFF);
                set.SetTile(k, tile);
            }
        }
        FDocument.GetCharacterSet(1).SetPreserveOnOptimization(true);
        FDocument.GetCharacterSet(1).SetSourceFileName("/home/ania/fonty/rycerz.fnt");
        FDocument.GetCharacterSet(2).SetSharedGroupId(3);
        Window = std::make_unique<TCharacterPreviewWindow>(nullptr, false, TCharacterPreviewWindowEvents{});
        Window->UpdateDocument(&FDocument, &GalleryCharacterPalette(), false);
        Window->SelectCharacter(1, 18);
        setWindowTitle(Window->Form()->windowTitle());
    }
    // Members are destroyed in reverse order, which would take FDocument before Window; the reset
    // ends the preview while its document still exists.
    ~TCharacterPreviewHost() override { Window.reset(); }

    std::unique_ptr<TCharacterPreviewWindow> Window;

private:
    TCharacterDocument FDocument;
};

} // namespace

std::unique_ptr<QWidget> BuildCharacterPreviewWindow()
{
    auto host = std::make_unique<TCharacterPreviewHost>();
    QWidget* form = host->Window->Form();
    // Qt::Widget turns the form from a window into a plain child of the host. setParent also hides
    // it, hence the show() below.
    form->setParent(host.get(), Qt::Widget);
    host->Window->RefreshLayout();
    host->resize(form->size());
    form->move(0, 0);
    form->show();
    return host;
}

std::unique_ptr<QWidget> BuildCharacterPreviewDockedNarrow()
{
    auto host = std::make_unique<TCharacterPreviewHost>();
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    host->resize(420, 620);
    // The layout moves the content out of the preview's form and into the host.
    layout->addWidget(host->Window->ContentControl());
    return host;
}

} // namespace orvik::gallery

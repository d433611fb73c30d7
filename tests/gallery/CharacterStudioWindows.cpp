/*
 * Opens a real character studio on a sample document and hands its window to the gallery. The
 * sample holds the palette, document and colour registers, and the open request points into it.
 * Once the studio is found among the application's windows, the sample becomes its child, so the
 * data stays until the form is destroyed. If the studio does not open or is not found, the result
 * is null.
 */
#include "Gallery.h"

#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "support/Palettes.h"

#include <QApplication>
#include <QColor>

namespace orvik::gallery {
namespace {

// The document and palette a gallery studio edits; a child of the form, so it goes after it.
class TCharacterStudioSample : public QObject {
public:
    TCharacterStudioSample()
    {
        Palette = test::PaletteOf([](int ACode) {
            // Code 0x94 becomes hue 9 * 22 = 198, saturation 170 and value 20 + 4 * 15 = 80; codes
            // 0x00 to 0x0F are greys.
            const QColor c = QColor::fromHsv((ACode >> 4) * 22, (ACode >> 4) == 0 ? 0 : 170, 20 + (ACode & 15) * 15);
            return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                              static_cast<std::uint8_t>(c.blue()));
        });
        Document.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        TCharacterSet& set = Document.AddCharacterSet();
        // A small knight's head over four characters.
        const char* rows[16] = {"00000000", "00011100", "00122210", "01233321", "01233321", "00122310",
                                "00012310", "00012231", "00012223", "00122222", "01222222", "01221122",
                                "01210012", "01100001", "00000000", "00000000"};
        // Cuts the 8 by 16 drawing into quarters: k / 2 picks the upper or lower eight rows and k
        // % 2 the left or right four digits.
        for (int k = 0; k < 4; ++k) {
            TCharacterTile tile;
            for (int row = 0; row < 8; ++row) {
                std::uint8_t value = 0;
                // Packs four digits of 0 to 3 into one byte, two bits each, leftmost highest. The
                // third row, 00122210, gives 0x06 for the left tile and 0xA4 for the right one.
                for (int x = 0; x < 4; ++x)
                    value = static_cast<std::uint8_t>((value << 2) | (rows[(k / 2) * 8 + row][(k % 2) * 4 + x] - '0'));
                tile.Data[static_cast<std::size_t>(row)] = value;
            }
            // These four positions must match the CharacterIndices of the request, or the studio
            // would open on other tiles than the drawing.
            set.SetTile(k == 0 ? 3 : k == 1 ? 4 : k == 2 ? 19 : 20, tile);
        }
        TAtariColorRegisters registers = DefaultColorRegisters();
        registers[TAtariColorRegister::acrCOLPF0] = 0x28;
        registers[TAtariColorRegister::acrCOLPF1] = 0xCA;
        registers[TAtariColorRegister::acrCOLPF2] = 0x94;
        registers[TAtariColorRegister::acrCOLBK] = 0x00;
        Registers = registers;
    }

    // The request takes the addresses of Palette and Document, so the object holding them has to
    // stay in one place while the studio is open.
    TAtariPalette Palette;
    TCharacterDocument Document;
    TAtariColorRegisters Registers;
};

} // namespace

std::unique_ptr<QWidget> BuildCharacterStudioWindow()
{
    auto sample = std::make_unique<TCharacterStudioSample>();
    TCharacterStudioOpenRequest request;
    request.Palette = &sample->Palette;
    request.Document = &sample->Document;
    request.BaseRegisters = sample->Registers;
    request.CharacterIndices = {3, 4, 19, 20};
    request.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    if (!ShowCharacterStudio(request)) return nullptr;
    TCharacterStudioForm* form = nullptr;
    // The request names no owner, so the studio is looked for among the top-level windows.
    // Comparing the source document tells it from any other studio that is open.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* studio = dynamic_cast<TCharacterStudioForm*>(window))
            if (studio->EditDocument()->Source() == &sample->Document) form = studio;
    if (form == nullptr) return nullptr;
    // The gallery owns and closes the window itself.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // The form deletes the sample as a child, in its base destructor, so the document is still
    // there during the form's own destructor.
    sample.release()->setParent(form);
    form->Events()->SetKeyboardCursor({5, 6}, true);
    return std::unique_ptr<QWidget>(form);
}

} // namespace orvik::gallery

/*
 * Builds the import settings popup with default settings, and the source export form with five
 * sample characters already in it. Neither needs an open studio: the settings and tiles are passed
 * in directly.
 */
#include "Gallery.h"

#include "characters/ui/CharacterStudioExchange.h"
#include "platform/qt/PopupForm.h"

namespace orvik::gallery {

std::unique_ptr<QWidget> BuildCharacterStudioExchangePopup()
{
    return CreateCharacterStudioExchangePopup(nullptr, TCharacterStudioImportSettings{});
}

std::unique_ptr<QWidget> BuildCharacterStudioSourceExportForm()
{
    // Five characters of a small font, so the preview shows several lines of data.
    TCharacterTileArray tiles(5);
    const std::uint8_t rows[5][8] = {{0x00, 0x18, 0x3C, 0x66, 0x7E, 0x66, 0x66, 0x00},
                                     {0x00, 0x7C, 0x66, 0x7C, 0x66, 0x66, 0x7C, 0x00},
                                     {0x00, 0x3C, 0x66, 0x60, 0x60, 0x66, 0x3C, 0x00},
                                     {0x00, 0x78, 0x6C, 0x66, 0x66, 0x6C, 0x78, 0x00},
                                     {0x00, 0x7E, 0x60, 0x7C, 0x60, 0x60, 0x7E, 0x00}};
    // The loop runs to tiles.size(), so the size given to the array and the number of rows in the
    // table must stay equal; a sixth tile would read past the table.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        for (std::size_t r = 0; r < 8; ++r) tiles[i].Data[r] = rows[i][r];
    return std::make_unique<TCharacterStudioSourceExportForm>(
        nullptr, "Moje znaki", CharacterStudioSourceOptions(0, 0, 16), false,
        TAtariGraphicsMode::agmHiresChar, tiles);
}

} // namespace orvik::gallery

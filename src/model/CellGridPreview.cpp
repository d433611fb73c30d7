/*
 * Draws cells of a character grid into a buffer of colour codes and computes a hash that callers
 * can compare to see whether a tile's picture may have changed. Rendering clips the cell
 * rectangle, sizes the buffer to what remains, then fills it cell by cell from the character bytes
 * or with a checker. Both the renderer and the hash use the same test for whether a cell has a
 * usable character, so that test must stay shared.
 */
#include "model/CellGridPreview.h"

#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace {

constexpr std::int64_t MaxPreviewPixels = 67108864;
constexpr std::uint8_t CheckerDarkCode = 14;
constexpr std::uint8_t CheckerLightCode = 38;
constexpr std::uint64_t HashBasis = 0xCBF29CE484222325ull;
constexpr std::uint64_t HashPrime = 0x100000001B3ull;

// The set of a cell that can be drawn, or nullptr.
const TCharacterSet* DrawableSet(const TCharacterDocument& ADocument, const TCharacterCellRef& ACell)
{
    // The set index is tested before it is used to fetch the set; any nonzero flag also makes the
    // cell undrawable.
    if (ACell.Flags != 0 || ACell.CharacterIndex >= CharacterSetCapacity ||
        ACell.CharacterSetIndex >= ADocument.CharacterSetCount())
        return nullptr;
    const TCharacterSet& set = ADocument.GetCharacterSet(ACell.CharacterSetIndex);
    // A set can hold fewer characters than the capacity, so the index is tested against its actual
    // count too.
    return ACell.CharacterIndex < set.Count() ? &set : nullptr;
}

} // namespace

void TCharacterPreviewBuffer::RaiseOutside(std::int32_t AX, std::int32_t AY)
{
    throw ETileGraphicsError(AppMessageTextFmt("Piksel podgladu poza zakresem: %d,%d.", {AX, AY}));
}

void TCharacterPreviewBuffer::Resize(std::int32_t AWidth, std::int32_t AHeight)
{
    if (AWidth <= 0 || AHeight <= 0) throw ETileGraphicsError(AppMessageText("Rozmiar podgladu musi byc dodatni."));
    // Multiplied in 64 bits, since two accepted sides such as 65536 by 65536 would overflow 32.
    if (std::int64_t(AWidth) * AHeight > MaxPreviewPixels)
        throw ETileGraphicsError(AppMessageText("Bufor podgladu jest zbyt duzy."));
    const std::size_t n = static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight);
    // Every pixel starts as code 0 and not valid, even when the size stays the same.
    FColorCodes.assign(n, 0);
    FValidPixels.assign(n, 0);
    FWidth = AWidth;
    FHeight = AHeight;
}

void RenderCellGridPreviewRect(const TCharacterCellGrid* AGrid, const TCharacterDocument* ADocument,
                               const TRect& ACellRect, TCharacterPreviewBuffer* ABuffer)
{
    if (AGrid == nullptr || ADocument == nullptr || ABuffer == nullptr)
        throw ETileGraphicsError(AppMessageText("Brak danych do renderowania podgladu."));
    const TRect r{std::max(ACellRect.Left, 0), std::max(ACellRect.Top, 0),
                  std::min<std::int32_t>(ACellRect.Right, AGrid->WidthChars()),
                  std::min<std::int32_t>(ACellRect.Bottom, AGrid->HeightChars())};
    if (r.Left >= r.Right || r.Top >= r.Bottom) throw ETileGraphicsError(AppMessageText("Zakres podgladu jest pusty."));

    const TAtariGraphicsMode mode = ADocument->GraphicsMode();
    const std::int32_t cw = CharacterCellWidth(mode);
    const std::int32_t ch = CharacterCellHeight(mode);
    // Buffer pixel (0, 0) is the corner of the clipped rectangle, not of the grid. With cells 8
    // pixels wide, columns 2 to 4 give a width of 24, and column 2 starts at pixel 0.
    ABuffer->Resize(r.Width() * cw, r.Height() * ch);
    const bool characterMode = GetAtariGraphicsModeInfo(mode).CharacterMode;
    const TAtariColorRegisters& registers = ADocument->ColorRegisters();

    for (std::int32_t cy = r.Top; cy < r.Bottom; ++cy) {
        for (std::int32_t cx = r.Left; cx < r.Right; ++cx) {
            const TCharacterCellRef cell = AGrid->GetCell(cx, cy);
            // Outside character modes every cell falls back to the checker.
            const TCharacterSet* set = characterMode ? DrawableSet(*ADocument, cell) : nullptr;
            const std::int32_t px = (cx - r.Left) * cw, py = (cy - r.Top) * ch;
            for (std::int32_t row = 0; row < ch; ++row) {
                // A character takes 8 consecutive bytes, one per row, so row 2 of character 3 is
                // byte 26.
                const std::uint8_t rowByte = set != nullptr ? set->GetByte(cell.CharacterIndex * 8 + row) : 0;
                for (std::int32_t i = 0; i < cw; ++i) {
                    if (set != nullptr) {
                        const std::uint8_t value = CharacterPixelFromByte(mode, rowByte, i);
                        ABuffer->SetPixel(px + i, py + row, CellPixelAtariColor(mode, registers, value, cell.Attribute),
                                          true);
                    } else {
                        // Gives squares of 2 by 2 pixels: column 2 is dark in row 0 and light in
                        // row 2. The pattern counts from the cell's own corner.
                        const bool odd = ((i / 2 + row / 2) & 1) != 0;
                        ABuffer->SetPixel(px + i, py + row, odd ? CheckerDarkCode : CheckerLightCode, false);
                    }
                }
            }
        }
    }
}

void RenderCellGridPreview(const TCharacterCellGrid* AGrid, const TCharacterDocument* ADocument,
                           TCharacterPreviewBuffer* ABuffer)
{
    // A null grid gets an empty rectangle, and the call below raises its missing-data error before
    // looking at it.
    const TRect whole = AGrid != nullptr ? TRect{0, 0, AGrid->WidthChars(), AGrid->HeightChars()} : TRect{};
    RenderCellGridPreviewRect(AGrid, ADocument, whole, ABuffer);
}

std::uint64_t TileRenderHash(const TCharacterCellGrid* ATile, const TCharacterDocument* ADocument)
{
    if (ATile == nullptr || ADocument == nullptr) return 0;
    // Each step multiplies after mixing, so the order of the folded values matters, and unsigned
    // overflow simply wraps.
    std::uint64_t h = HashBasis;
    // Whole values widened to 64 bits, not their bytes.
    auto fold = [&h](std::uint64_t v) { h = (h ^ v) * HashPrime; };
    fold(ATile->WidthChars());
    fold(ATile->HeightChars());
    fold(static_cast<std::uint64_t>(ADocument->GraphicsMode()));
    for (const std::uint8_t reg : ADocument->ColorRegisters().Values) fold(reg);
    for (std::int32_t y = 0; y < ATile->HeightChars(); ++y) {
        for (std::int32_t x = 0; x < ATile->WidthChars(); ++x) {
            const TCharacterCellRef cell = ATile->GetCell(x, y);
            fold(cell.CharacterSetIndex);
            fold(cell.CharacterIndex);
            fold(cell.Attribute ? 1 : 0);
            fold(cell.Flags);
            const TCharacterSet* set = DrawableSet(*ADocument, cell);
            if (set == nullptr) {
                // This marker is larger than any byte, so it cannot equal a row of character data.
                fold(0xFFFFFFFFull);
                continue;
            }
            // Folding the bytes as well as the index makes an edit to a character reach the hash
            // of each tile that uses it.
            for (int row = 0; row < 8; ++row) fold(set->GetByte(cell.CharacterIndex * 8 + row));
        }
    }
    return h;
}

} // namespace orvik

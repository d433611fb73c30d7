/*
 * Carries a rectangular block of character pixels between the editor and the outside: a private
 * byte stream, an RGB bitmap, the clipboard, an image file, PNG, raw character bytes and assembler
 * source. Copying puts both the stream and a rendered bitmap on the clipboard; pasting tries the
 * stream first and falls back to matching the bitmap's colours to pixel values. Writers and
 * converters check their input and raise on bad arguments, while the stream reader answers false
 * so that the paste can go on to the bitmap. The horizontal pixel scale of the graphics mode is
 * worked out in one place, so rendering and reading back agree on the width.
 */
#include "characters/CharacterBlockExchange.h"

#include "exchange/PngPictureExport.h"
#include "model/CharacterGraphics.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvik {

namespace {

// Exactly eight bytes with no closing zero; sizeof of this array is the length that is written,
// read and compared.
constexpr char BlockMagic[8] = {'O', 'R', 'V', 'C', 'H', 'R', 'B', '1'};
// The reader takes versions 1 and 2, and only 2 has the coverage flag after the pixels. A new
// number here needs the reader changed as well.
constexpr std::uint16_t WrittenVersion = 2;

void PutU8(std::vector<std::uint8_t>& AOut, std::uint8_t AValue) { AOut.push_back(AValue); }
// Low byte first whatever the host's byte order, so 2 is stored as 02 00.
void PutU16(std::vector<std::uint8_t>& AOut, std::uint16_t AValue)
{
    AOut.push_back(static_cast<std::uint8_t>(AValue));
    AOut.push_back(static_cast<std::uint8_t>(AValue >> 8));
}
// Low byte first again: 320, hex 140, becomes 40 01 00 00.
void PutU32(std::vector<std::uint8_t>& AOut, std::uint32_t AValue)
{
    for (int i = 0; i < 4; ++i) AOut.push_back(static_cast<std::uint8_t>(AValue >> (8 * i)));
}

// Reads that stop without raising; the position only moves past what was read whole.
class TStreamCursor {
public:
    // The position is the caller's own variable, so each successful read moves it at once, even
    // when a later read fails.
    TStreamCursor(std::span<const std::uint8_t> AData, std::size_t& APosition) : FData(AData), FPosition(APosition) {}
    // A position beyond the end counts as nothing left; plain subtraction would wrap to a huge
    // unsigned number.
    std::size_t Remaining() const { return FPosition >= FData.size() ? 0 : FData.size() - FPosition; }
    // AOut becomes a view into the stream, not a copy. A short stream leaves both AOut and the
    // position as they were.
    bool Bytes(std::size_t ACount, std::span<const std::uint8_t>& AOut)
    {
        if (Remaining() < ACount) return false;
        AOut = FData.subspan(FPosition, ACount);
        FPosition += ACount;
        return true;
    }
    bool U8(std::uint8_t& AOut)
    {
        std::span<const std::uint8_t> b;
        if (!Bytes(1, b)) return false;
        AOut = b[0];
        return true;
    }
    bool U16(std::uint16_t& AOut)
    {
        std::span<const std::uint8_t> b;
        if (!Bytes(2, b)) return false;
        AOut = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(std::uint32_t& AOut)
    {
        std::span<const std::uint8_t> b;
        if (!Bytes(4, b)) return false;
        // Each byte is widened before its shift: a plain byte is promoted to signed int, and 128
        // or more shifted by 24 would not fit there.
        AOut = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
               (std::uint32_t(b[3]) << 24);
        return true;
    }

private:
    std::span<const std::uint8_t> FData;
    std::size_t& FPosition;
};

// Raises when the colour table is too short for the value, instead of reading past its end.
TColor BlockColor(TCharacterBlockColors AColors, int AValue)
{
    if (AValue < 0 || static_cast<std::size_t>(AValue) >= AColors.size())
        throw EArgumentException(AppMessageText("Brak koloru dla wartosci piksela bloku znakow."));
    return AColors[static_cast<std::size_t>(AValue)];
}

// Rounds up for A of zero or more and a positive B: 5 over 2 gives (5 + 2 - 1) / 2 = 3. The 64-bit
// sum cannot overflow for A near the int limit.
int BlockCeilDiv(std::int64_t A, std::int64_t B) { return static_cast<int>((A + B - 1) / B); }

} // namespace

// Bitmap columns taken by one block pixel. The result is at least 1, so callers may divide by it.
int CharacterBlockPixelScale(TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels)
{
    if (AProportionalPixels) return 1;
    const int aspect = GetAtariGraphicsModeInfo(AGraphicsMode).PixelAspectX;
    return aspect > 0 ? aspect : 1;
}

void ValidateCharacterPixelBlock(const TCharacterPixelBlock* ABlock)
{
    if (ABlock == nullptr) throw EArgumentNilException(AppMessageText("Brak bloku znakow."));
    if (ABlock->Width <= 0 || ABlock->Height <= 0)
        throw EArgumentException(AppMessageText("Blok znakow ma niepoprawny rozmiar."));
    // Multiplied in 64 bits, since 65536 by 65536 would wrap to 0 in 32 bits and slip past the
    // limit.
    const std::int64_t count = std::int64_t(ABlock->Width) * ABlock->Height;
    if (count > CharacterBlockMaxPixels || static_cast<std::int64_t>(ABlock->Pixels.size()) != count)
        throw EArgumentException(AppMessageText("Dane pikseli bloku znakow sa niespojne."));
    // An empty mask is valid and means the block has none; otherwise it needs one byte per pixel.
    if (!ABlock->CoverageBits.empty() && static_cast<std::int64_t>(ABlock->CoverageBits.size()) != count)
        throw EArgumentException(AppMessageText("Maska bloku znakow jest niespojna."));
    if (ABlock->MaxPixelValue != 1 && ABlock->MaxPixelValue != 3)
        throw EArgumentException(AppMessageText("Blok znakow ma niepoprawna glebie koloru."));
}

// Appends to whatever AStream already holds, and all checks come before the first byte, so a
// refused block leaves the stream untouched. The header takes 29 bytes, then come the pixels, one
// flag byte and the optional mask: an 8 by 8 block needs 29 + 64 + 1 = 94 bytes, or 158 with a
// mask. The field order must match ReadCharacterBlockStream.
void WriteCharacterBlockStream(std::vector<std::uint8_t>* AStream, const TCharacterPixelBlock* ABlock,
                               const TCharacterBlockExchangeInfo& AInfo)
{
    if (AStream == nullptr) throw EArgumentNilException(AppMessageText("Brak strumienia bloku znakow."));
    ValidateCharacterPixelBlock(ABlock);
    if (AInfo.LayoutColumns <= 0 || AInfo.LayoutRows <= 0)
        throw EArgumentException(AppMessageText("Uklad bloku znakow jest niepoprawny."));
    auto& out = *AStream;
    out.insert(out.end(), std::begin(BlockMagic), std::end(BlockMagic));
    PutU16(out, WrittenVersion);
    PutU8(out, static_cast<std::uint8_t>(AInfo.GraphicsMode));
    // Bit 0 is the attribute and bit 1 the proportional flag, so both together give 3. The reader
    // ignores the other bits.
    PutU8(out, static_cast<std::uint8_t>((AInfo.CharacterAttribute ? 1 : 0) | (AInfo.ProportionalPixels ? 2 : 0)));
    PutU32(out, static_cast<std::uint32_t>(ABlock->Width));
    PutU32(out, static_cast<std::uint32_t>(ABlock->Height));
    PutU32(out, static_cast<std::uint32_t>(AInfo.LayoutColumns));
    PutU32(out, static_cast<std::uint32_t>(AInfo.LayoutRows));
    PutU8(out, ABlock->MaxPixelValue);
    out.insert(out.end(), ABlock->Pixels.begin(), ABlock->Pixels.end());
    PutU8(out, ABlock->CoverageBits.empty() ? 0 : 1);
    out.insert(out.end(), ABlock->CoverageBits.begin(), ABlock->CoverageBits.end());
}

// On false ABlock is null and AInfo is unchanged, because both are filled only after the last
// check. APosition may still have moved past the parts that were read, so a caller who wants to
// try something else at the same place must keep the old value.
bool ReadCharacterBlockStream(std::span<const std::uint8_t> AStream, std::size_t& APosition,
                              std::unique_ptr<TCharacterPixelBlock>& ABlock, TCharacterBlockExchangeInfo& AInfo)
{
    ABlock.reset();
    TStreamCursor in(AStream, APosition);
    std::span<const std::uint8_t> magic;
    // The length is tested first, so the comparison has eight bytes to look at.
    if (!in.Bytes(sizeof(BlockMagic), magic) || std::memcmp(magic.data(), BlockMagic, sizeof(BlockMagic)) != 0)
        return false;
    std::uint16_t version = 0;
    if (!in.U16(version) || (version != 1 && version != 2)) return false;
    std::uint8_t mode = 0;
    // Checked before the cast below, so a byte above the last accepted mode never becomes an enum
    // value.
    if (!in.U8(mode) || mode > static_cast<std::uint8_t>(TAtariGraphicsMode::agmHiresChar)) return false;
    std::uint8_t flags = 0, maxValue = 0;
    std::uint32_t width = 0, height = 0, columns = 0, rows = 0;
    if (!in.U8(flags) || !in.U32(width) || !in.U32(height) || !in.U32(columns) || !in.U32(rows) || !in.U8(maxValue))
        return false;
    // Only a zero layout is refused: the layout is carried along, never used to place the block,
    // and a value of 2^31 or more reads as negative.
    if (width == 0 || height == 0 || columns == 0 || rows == 0) return false;
    // Two 32-bit sizes cannot overflow a 64-bit product, so the limit is compared with the true
    // count.
    const std::uint64_t count = std::uint64_t(width) * height;
    if (count > static_cast<std::uint64_t>(CharacterBlockMaxPixels)) return false;
    // Tested before the block is allocated, so a short stream that claims a large block costs no
    // memory. It also guarantees the unchecked read of the pixels below, as only a single byte
    // check stands between them and no read.
    if (in.Remaining() < count) return false;
    if (maxValue != 1 && maxValue != 3) return false;

    auto block = std::make_unique<TCharacterPixelBlock>();
    block->Width = static_cast<std::int32_t>(width);
    block->Height = static_cast<std::int32_t>(height);
    block->MaxPixelValue = maxValue;
    std::span<const std::uint8_t> bytes;
    in.Bytes(count, bytes);
    block->Pixels.assign(bytes.begin(), bytes.end());
    // Version 1 ends after the pixels; its CoverageBits stay empty, which validation accepts as no
    // mask.
    if (version == 2) {
        std::uint8_t hasCoverage = 0;
        if (!in.U8(hasCoverage) || hasCoverage > 1) return false;
        if (hasCoverage == 1) {
            if (!in.Bytes(count, bytes)) return false;
            block->CoverageBits.assign(bytes.begin(), bytes.end());
        }
    }
    // Nothing can fail from here on, so the caller gets the info and the block together or
    // neither.
    AInfo.GraphicsMode = static_cast<TAtariGraphicsMode>(mode);
    AInfo.CharacterAttribute = (flags & 1) != 0;
    AInfo.ProportionalPixels = (flags & 2) != 0;
    AInfo.LayoutColumns = static_cast<std::int32_t>(columns);
    AInfo.LayoutRows = static_cast<std::int32_t>(rows);
    ABlock = std::move(block);
    return true;
}

// Each pixel is repeated sideways by the scale and the height stays as it is: 10 by 8 at scale 2
// gives a 20 by 8 bitmap. The coverage mask plays no part, so the picture alone cannot restore it.
TRgbImage RenderCharacterBlockBitmap(const TCharacterPixelBlock* ABlock, TCharacterBlockColors AColors,
                                     TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels)
{
    ValidateCharacterPixelBlock(ABlock);
    const int scale = CharacterBlockPixelScale(AGraphicsMode, AProportionalPixels);
    std::vector<TRgbPixel> shades;
    // Colours are converted once per pixel value, and a table that is too short raises here,
    // before the bitmap is made.
    for (int v = 0; v <= ABlock->MaxPixelValue; ++v) shades.push_back(ColorToRgbPixel(BlockColor(AColors, v)));
    TRgbImage bitmap(ABlock->Width * scale, ABlock->Height);
    for (int y = 0; y < ABlock->Height; ++y) {
        TRgbPixel* row = bitmap.Row(y);
        for (int x = 0; x < ABlock->Width; ++x) {
            // Validation checks the number of pixels, not their values; the clamp keeps a stray
            // value inside the shades.
            const int value = std::min<int>(ABlock->Pixels[std::size_t(y) * ABlock->Width + x], ABlock->MaxPixelValue);
            std::fill_n(row + x * scale, scale, shades[static_cast<std::size_t>(value)]);
        }
    }
    return bitmap;
}

// Needs only the dimensions, so the paste can refuse a picture before fetching it. The limit
// applies to block pixels, after the scale: 101 columns at scale 2 count as 51.
void CheckCharacterBlockBitmapSize(int AWidth, int AHeight, TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels)
{
    if (AWidth <= 0 || AHeight <= 0) throw EArgumentException(AppMessageText("Schowek nie zawiera poprawnej bitmapy."));
    const int scale = CharacterBlockPixelScale(AGraphicsMode, AProportionalPixels);
    const std::int64_t width = std::max(1, BlockCeilDiv(AWidth, scale));
    if (width * AHeight > CharacterBlockMaxPixels)
        throw EArgumentException(AppMessageText("Bitmapa w schowku jest zbyt duza."));
}

// Reduces the bitmap by the pixel scale and gives each sample the value whose colour is nearest by
// squared RGB distance. The block has no coverage mask.
std::unique_ptr<TCharacterPixelBlock> CharacterBlockFromBitmap(const TRgbImage* ABitmap, TCharacterBlockColors AColors,
                                                               TAtariGraphicsMode AGraphicsMode,
                                                               bool AProportionalPixels)
{
    if (ABitmap == nullptr) throw EArgumentException(AppMessageText("Schowek nie zawiera poprawnej bitmapy."));
    CheckCharacterBlockBitmapSize(ABitmap->Width, ABitmap->Height, AGraphicsMode, AProportionalPixels);
    const int scale = CharacterBlockPixelScale(AGraphicsMode, AProportionalPixels);
    const int maxValue = CharacterMaxPixelValue(AGraphicsMode);
    std::vector<TColor> shades;
    for (int v = 0; v <= maxValue; ++v) shades.push_back(BlockColor(AColors, v));

    auto block = std::make_unique<TCharacterPixelBlock>();
    // Rounded up, so a last group of fewer columns than the scale still gives a pixel.
    block->Width = std::max(1, BlockCeilDiv(ABitmap->Width, scale));
    block->Height = ABitmap->Height;
    block->MaxPixelValue = static_cast<std::uint8_t>(maxValue);
    block->Pixels.resize(std::size_t(block->Width) * block->Height);
    for (int i = 0; i < block->Height; ++i) {
        const TRgbPixel* row = ABitmap->Row(i);
        for (int j = 0; j < block->Width; ++j) {
            // Samples the middle column of each group, held inside the row. With width 5 and scale
            // 4 there are two groups: the first reads column 2, the second would read 6 and reads
            // 4.
            const TColor sample = RgbPixelToColor(row[std::min(ABitmap->Width - 1, scale * j + scale / 2)]);
            int best = 0;
            std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
            for (int v = 0; v <= maxValue; ++v) {
                const std::int64_t dr = int(ColorRed(sample)) - ColorRed(shades[v]);
                const std::int64_t dg = int(ColorGreen(sample)) - ColorGreen(shades[v]);
                const std::int64_t db = int(ColorBlue(sample)) - ColorBlue(shades[v]);
                const std::int64_t distance = dr * dr + dg * dg + db * db;
                // Strictly less, so the lowest value wins a tie. If values 1 and 2 share a colour,
                // both come back as 1; only the stream keeps them apart.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = v;
                }
            }
            block->Pixels[std::size_t(i) * block->Width + j] = static_cast<std::uint8_t>(best);
        }
    }
    return block;
}

// Both forms are built before the clipboard is touched, so a bad block or a short colour table
// raises with the clipboard as it was. An empty Write slot gives false.
bool WriteCharacterBlockToClipboard(const TCharacterBlockClipboardPort& AClipboard, const TCharacterPixelBlock* ABlock,
                                    const TCharacterBlockExchangeInfo& AInfo, TCharacterBlockColors AColors)
{
    std::vector<std::uint8_t> stream;
    WriteCharacterBlockStream(&stream, ABlock, AInfo);
    const TRgbImage bitmap = RenderCharacterBlockBitmap(ABlock, AColors, AInfo.GraphicsMode, AInfo.ProportionalPixels);
    if (!AClipboard.Write) return false;
    return AClipboard.Write(stream, bitmap);
}

// The stream is preferred because it keeps exact values, the mask and the attribute. AInfo then
// holds the mode the block was copied in, which may differ from AGraphicsMode, so callers must
// look at it. False means there was nothing to paste, while a bitmap that is empty or too large
// raises.
bool PasteCharacterBlockFromClipboard(const TCharacterBlockClipboardPort& AClipboard, TCharacterBlockColors AColors,
                                      TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels,
                                      std::unique_ptr<TCharacterPixelBlock>& ABlock,
                                      TCharacterBlockExchangeInfo& AInfo)
{
    ABlock.reset();
    std::vector<std::uint8_t> data;
    if (AClipboard.ReadPrivate && AClipboard.ReadPrivate(CharacterBlockStreamMaxBytes, data)) {
        std::size_t position = 0;
        // An unreadable stream is no error here; ABlock is null again and the bitmap gets its
        // turn.
        if (ReadCharacterBlockStream(data, position, ABlock, AInfo)) return true;
    }
    int width = 0, height = 0;
    if (!AClipboard.QueryBitmapSize || !AClipboard.ReadBitmap || !AClipboard.QueryBitmapSize(width, height))
        return false;
    // Must come before ReadBitmap, so that an oversized picture is refused without being fetched.
    CheckCharacterBlockBitmapSize(width, height, AGraphicsMode, AProportionalPixels);
    TRgbImage bitmap;
    if (!AClipboard.ReadBitmap(bitmap)) return false;
    ABlock = CharacterBlockFromBitmap(&bitmap, AColors, AGraphicsMode, AProportionalPixels);
    AInfo.GraphicsMode = AGraphicsMode;
    AInfo.CharacterAttribute = false;
    AInfo.ProportionalPixels = AProportionalPixels;
    // A bitmap brings no layout, so it is derived from whole cells, rounded up; a height of 20
    // gives (20 + 7) / 8 = 3 rows of 8 lines.
    AInfo.LayoutColumns = std::max(1, BlockCeilDiv(ABlock->Width, CharacterCellWidth(AGraphicsMode)));
    AInfo.LayoutRows = std::max(1, BlockCeilDiv(ABlock->Height, 8));
    return true;
}

// Converts the file straight to the wanted size in pixel values of the mode. Only the pixels are
// taken from the result, so the block has no coverage mask.
std::unique_ptr<TCharacterPixelBlock> ImportCharacterBlockImage(const std::filesystem::path& AFileName,
                                                                const TAtariPalette* APalette,
                                                                TAtariGraphicsMode AGraphicsMode,
                                                                const TAtariColorRegisters& AColorRegisters,
                                                                bool ACharacterAttribute, bool AProportionalPixels,
                                                                int AWidth, int AHeight,
                                                                TPcImageDitherMode ADitherMode,
                                                                TPcImageScaleMode AScaleMode)
{
    if (APalette == nullptr) throw EArgumentNilException(AppMessageText("Brak palety Atari."));
    std::error_code error;
    // The error code overload does not throw, so a path that cannot be examined ends in the same
    // message as one that is not there.
    if (!std::filesystem::is_regular_file(AFileName, error))
        throw EFOpenError(AppMessageTextFmt("Nie znaleziono obrazu: %s", {AFileName.string()}));
    if (AWidth <= 0 || AHeight <= 0)
        throw EArgumentException(AppMessageText("Docelowy blok Studia Znakow ma niepoprawny rozmiar."));
    const int maxValue = CharacterMaxPixelValue(AGraphicsMode);
    TPcImageConversionSettings settings;
    settings.GraphicsMode = AGraphicsMode;
    settings.RegisterMap = DefaultPcImportRegisterMap(AGraphicsMode);
    // Everything is switched off first; the loop below then enables just 0 to maxValue, the values
    // the block can hold.
    settings.EnabledColors.fill(false);
    settings.ColorRegisters = AColorRegisters;
    // Match against what a cell with this attribute really shows.
    for (int v = 0; v <= maxValue; ++v) {
        settings.EnabledColors[static_cast<std::size_t>(v)] = true;
        // The colour is computed from the caller's registers, not from the copy being changed, so
        // one replacement cannot affect the next.
        settings.ColorRegisters[settings.RegisterMap[static_cast<std::size_t>(v)]] =
            CellPixelAtariColor(AGraphicsMode, AColorRegisters, static_cast<std::uint8_t>(v), ACharacterAttribute);
    }
    settings.Width = AWidth;
    settings.Height = AHeight;
    settings.ProportionalPixels = AProportionalPixels;
    settings.DitherMode = ADitherMode;
    settings.MaskMode = TPcImageMaskMode::pimmNone;
    settings.ScaleMode = AScaleMode;
    TPixelImage image(AWidth, AHeight);
    // The converter call needs a mask to fill; it is dropped afterwards.
    TMaskLayer mask(AWidth, AHeight);
    ConvertPcImageFile(AFileName, image, mask, *APalette, settings);
    auto block = std::make_unique<TCharacterPixelBlock>();
    block->Width = AWidth;
    block->Height = AHeight;
    block->MaxPixelValue = static_cast<std::uint8_t>(maxValue);
    block->Pixels.resize(std::size_t(AWidth) * AHeight);
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x)
            block->Pixels[std::size_t(y) * AWidth + x] =
                static_cast<std::uint8_t>(std::min<int>(image.GetPixel(x, y), maxValue));
    return block;
}

// Rendering and encoding finish before the write starts, so a bad block or missing colour leaves
// an existing file alone.
void ExportCharacterBlockPng(const std::filesystem::path& AFileName, const TCharacterPixelBlock* ABlock,
                             TCharacterBlockColors AColors, TAtariGraphicsMode AGraphicsMode,
                             bool AProportionalPixels)
{
    if (TrimBlanks(AFileName.string()).empty()) throw EArgumentException(AppMessageText("Brak nazwy pliku PNG."));
    const TRgbImage bitmap = RenderCharacterBlockBitmap(ABlock, AColors, AGraphicsMode, AProportionalPixels);
    WriteFileAtomic(AFileName, EncodePngPicture(bitmap));
}

// Plain tile data in array order with no header, so mode and colours are not stored. The reserve
// counts 8 bytes a tile: 128 tiles make 1024.
void ExportCharacterBytes(const std::filesystem::path& AFileName, const TCharacterTileArray& ATiles)
{
    if (TrimBlanks(AFileName.string()).empty())
        throw EArgumentException(AppMessageText("Brak nazwy pliku danych znakow."));
    if (ATiles.empty()) throw EArgumentException(AppMessageText("Brak znakow do zapisania."));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(ATiles.size() * 8);
    for (const auto& tile : ATiles) bytes.insert(bytes.end(), tile.Data.begin(), tile.Data.end());
    WriteFileAtomic(AFileName, bytes);
}

// Joins all tiles in array order into a single character set, however many there are, and asks for
// that content only. The document goes back to the caller; no file is written here.
TAtariSourceDocument ExportCharacterSource(const TCharacterTileArray& ATiles, TAtariGraphicsMode AGraphicsMode,
                                           bool AProportionalPixels, const std::string& ABaseName)
{
    if (ATiles.empty()) throw EArgumentException(AppMessageText("Brak znakow do eksportu zrodlowego."));
    TAtariExportPayload payload;
    payload.GraphicsMode = AGraphicsMode;
    payload.ProportionalPixels = AProportionalPixels;
    std::vector<std::uint8_t> bytes;
    for (const auto& tile : ATiles) bytes.insert(bytes.end(), tile.Data.begin(), tile.Data.end());
    payload.CharacterSets.push_back(std::move(bytes));
    return BuildAtariSourceDocument(payload, ABaseName, TAtariSourceContents{TAtariSourceContent::ascCharacterSets});
}

} // namespace orvik

/*
 * Rebuilds working documents from the flat byte blocks of an import payload and hands them to the
 * screen renderer. Each ImportPayloadTo function first clears its target, then checks its part of
 * the payload, so data that is absent or too short leaves an empty document instead of an error.
 * RenderAtariImportPreview unpacks the pixels, runs the three conversions and passes pointers to
 * the results to the renderer. The character conversion must follow the unpacking, because it
 * either reads the image or redraws it. The rectangle function is separate arithmetic for placing
 * the finished picture.
 */
#include "exchange/AtariImportPreview.h"

#include "canvas/EditorRenderer.h"
#include "exchange/AtariExportPayload.h"
#include "model/AtariPixelPacking.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace orvik::atari_import_preview_cpp {
namespace {

// Low byte first: the bytes 0x2C, 0x01 give 300. The caller must make sure that two bytes are
// there.
std::uint16_t WordAt(const std::uint8_t* AData) { return static_cast<std::uint16_t>(AData[0] | (AData[1] << 8)); }

} // namespace
} // namespace orvik::atari_import_preview_cpp

namespace orvik {

namespace aip_cpp = atari_import_preview_cpp;

void ImportPayloadToDliProgram(const TAtariImportPayload& APayload, TDliColorProgram& AProgram)
{
    AProgram.Clear();
    if (!APayload.HasDli || APayload.DliEntrySize <= 14)
        return;
    const std::size_t size = static_cast<std::size_t>(APayload.DliEntrySize);
    // The declared count is capped by the whole entries the data holds, and a negative count
    // becomes 0. With 100 bytes and an entry size of 28, at most 3 entries are read and the last
    // 16 bytes are ignored.
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(0, APayload.DliEntryCount)), APayload.DliData.size() / size);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* data = APayload.DliData.data() + i * size;
        TDliColorEntry& entry = AProgram.Add();
        entry.Enabled = true;
        entry.Line = aip_cpp::WordAt(data);
        entry.RegisterMask = ColorRegisterSetFromWord(aip_cpp::WordAt(data + 2) & 0x01FF);
        std::copy_n(data + AtariDliEntryColorOffset, AtariColorRegisterCount, entry.RegisterValues.Values.begin());
        // Only entries longer than 28 bytes have the second mask at byte 4 and the PMG values. For
        // shorter ones the PMG fields stay as Add left them.
        if (size > 28) {
            entry.PmgRegisterMask = DliPmgRegisterSetFromWord(aip_cpp::WordAt(data + 4) & 0x3FFF);
            std::copy_n(data + AtariDliEntryPmgOffset, DliPmgRegisterCount, entry.PmgRegisterValues.Values.begin());
        }
    }
    AProgram.SortByLine();
}

void ImportPayloadToPmgDocument(const TAtariImportPayload& APayload, TPmgDocument& ADocument)
{
    ADocument.Clear();
    const std::vector<std::uint8_t>& block = APayload.PmgRegisters;
    TPmgResolution resolution;
    // The order of the tests matters: block[0] may only be read once the size is known to suffice,
    // and the resolution is used only after its byte was accepted.
    if (!APayload.HasPmg || block.size() < AtariPmgRegisterBlockSize || !PmgResolutionFromByte(block[0], resolution))
        return;
    ADocument.SetResolution(resolution);
    if (APayload.HasPmgDisplayLineOffset)
        ADocument.SetDisplayLineOffset(APayload.PmgDisplayLineOffset);
    ADocument.SetBasePage(block[1]);
    ADocument.SetPriority(block[2]);
    ADocument.SetGractl(block[3]);
    ADocument.SetSdmctl(block[4]);
    ADocument.SetMissileSize(block[5]);
    // The per-object registers lie in groups of four: colours from byte 6, player positions from
    // 10, missile positions from 14, player sizes from 18. Only the low two bits of a size are
    // kept.
    for (std::size_t i = 0; i < 4; ++i) {
        ADocument.PlayerColors()[i] = block[6 + i];
        ADocument.PlayerHPos()[i] = block[10 + i];
        ADocument.MissileHPos()[i] = block[14 + i];
        ADocument.PlayerSize()[i] = static_cast<std::uint8_t>(block[18 + i] & 3);
        // Without explicit visibility flags the horizontal position decides: 0 to 31 counts as
        // hidden, 32 and above as visible.
        ADocument.PlayerVisible()[i] = APayload.HasPmgVisibility ? APayload.PmgPlayerVisible[i] : block[10 + i] > 31;
        ADocument.MissileVisible()[i] = APayload.HasPmgVisibility ? APayload.PmgMissileVisible[i] : block[14 + i] > 31;
    }
    const std::vector<std::uint8_t>& memory = APayload.PmgMemory;
    for (int line = 0; line < ADocument.ActiveLineCount(); ++line) {
        const std::size_t row = static_cast<std::size_t>(line);
        // The payload's missile bytes are as the hardware reads them; the document keeps each pair reversed.
        if (APayload.PmgMissileOffset + row < memory.size())
            ADocument.SetMissileLineByte(line, SwapMissileBitPairs(memory[APayload.PmgMissileOffset + row]));
        // Each player has its own start offset in the memory block. Lines that would lie past its
        // end are skipped, so a short block gives a partly filled document.
        for (int p = 0; p < 4; ++p) {
            const std::size_t offset = APayload.PmgPlayerOffsets[static_cast<std::size_t>(p)] + row;
            if (offset < memory.size())
                ADocument.SetPlayerByte(p, line, memory[offset]);
        }
    }
    // Must come after the bytes are stored, since HasData is asked about the finished document.
    ADocument.SetEnabled(ADocument.HasData());
}

void ImportPayloadToCharacterDocument(const TAtariImportPayload& APayload, TPixelImage& AImage,
                                      TCharacterDocument& ADocument)
{
    ADocument.Clear();
    if (!APayload.HasCharacterData || !GetAtariGraphicsModeInfo(APayload.GraphicsMode).CharacterMode)
        return;
    // Counts only complete sets, so the span built for each set below stays inside the data even
    // when the payload declares more.
    const std::int32_t setCount = std::min<std::int32_t>(
        APayload.CharacterSetCount, static_cast<std::int32_t>(APayload.CharacterSetData.size() / CharacterSetDataSize));
    if (APayload.HasExactCharacterData && setCount > 0 && APayload.CharacterScreenWidth > 0 &&
        APayload.CharacterScreenHeight > 0) {
        ADocument.SetGraphicsMode(APayload.GraphicsMode);
        ADocument.SetColorRegisters(APayload.ColorRegisters);
        TCharacterScreen& screen = ADocument.Screen();
        screen.Resize(APayload.CharacterScreenWidth, APayload.CharacterScreenHeight);
        for (std::int32_t i = 0; i < setCount; ++i)
            ADocument.AddCharacterSet().LoadBytes(std::span<const std::uint8_t>(
                APayload.CharacterSetData.data() + static_cast<std::size_t>(i) * CharacterSetDataSize,
                CharacterSetDataSize));
        for (int y = 0; y < screen.Height(); ++y) {
            const std::size_t line = static_cast<std::size_t>(y);
            // A set the file does not hold would stop the picture; the first one stands in.
            if (line < APayload.CharacterLineSets.size() && APayload.CharacterLineSets[line] < setCount)
                screen.SetLineCharacterSet(y, APayload.CharacterLineSets[line]);
            for (int x = 0; x < screen.Width(); ++x) {
                // Cells are stored row by row: with a width of 40, column 5 of row 2 is cell 85.
                // Cells beyond the supplied data keep what Resize gave them.
                const std::size_t cell = static_cast<std::size_t>(x) + line * static_cast<std::size_t>(screen.Width());
                if (cell < APayload.CharacterScreenData.size())
                    screen.SetCell(x, y, APayload.CharacterScreenData[cell]);
            }
        }
        CharacterDocumentToImage(&ADocument, &AImage);
        return;
    }
    BuildCharacterDocumentFromImage(&AImage, APayload.GraphicsMode, APayload.ColorRegisters, &ADocument);
    TCharacterScreen& screen = ADocument.Screen();
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x) {
            const std::size_t cell =
                static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.Width());
            // The index only grows in this loop order, so the first missing attribute means that
            // the rest are missing too.
            if (cell >= APayload.CharacterAttributes.size())
                return;
            const std::uint8_t value = screen.GetCell(x, y);
            // The character number comes from the image, the inverse bit from the payload: 0x41
            // with attribute 0x80 becomes 0xC1.
            screen.SetCell(x, y, static_cast<std::uint8_t>((value & 0x7F) | (APayload.CharacterAttributes[cell] & 0x80)));
        }
}

TRgbImage RenderAtariImportPreview(const TAtariImportPayload& APayload, const TAtariPalette& APalette)
{
    if (APayload.Width <= 0 || APayload.Height <= 0)
        return {};
    const TAtariGraphicsMode mode = APayload.GraphicsMode;
    TPixelImage image(APayload.Width, APayload.Height);
    image.SetMaxPixelValue(MaxPixelValueForMode(mode));
    UnpackImagePixels(&image, mode, APayload.PackedPixels);
    TMaskLayer mask(APayload.Width, APayload.Height);
    TCharacterDocument characters;
    // Needs the unpacked image: without exact character data the cells are derived from it, and
    // with such data it is overwritten.
    ImportPayloadToCharacterDocument(APayload, image, characters);
    TDliColorProgram dli;
    ImportPayloadToDliProgram(APayload, dli);
    TPmgDocument pmg;
    ImportPayloadToPmgDocument(APayload, pmg);

    const std::int32_t aspect = std::max(1, GetAtariGraphicsModeInfo(mode).PixelAspectX);
    TScreenPictureInput input;
    input.Image = &image;
    input.Mask = &mask;
    input.Palette = &APalette;
    input.GraphicsMode = mode;
    input.ColorRegisters = APayload.ColorRegisters;
    input.AspectX = aspect;
    input.AspectY = APayload.ProportionalPixels ? aspect : 1;
    input.Geometry = APayload.ScreenGeometry;
    input.CharacterDocument = GetAtariGraphicsModeInfo(mode).CharacterMode ? &characters : nullptr;
    input.DliProgram = &dli;
    input.PmgDocument = &pmg;
    input.ProportionalPixels = APayload.ProportionalPixels;
    // The scaled size is worked out in 64 bits and compared with the pixel limit before it is
    // narrowed to the 32-bit output fields.
    const std::int64_t width = std::int64_t(GeometryTotalWidth(image.Width(), input.Geometry)) * input.AspectX;
    const std::int64_t height = std::int64_t(GeometryTotalHeight(image.Height(), input.Geometry)) * input.AspectY;
    if (width * height > MaxImagePixelCount)
        return {};
    input.OutputWidth = static_cast<std::int32_t>(width);
    input.OutputHeight = static_cast<std::int32_t>(height);
    // The input points at local objects, so the drawing has to be finished before this function
    // returns.
    return RenderScreenPictureImage(input);
}

TRect AtariImportPreviewRect(std::int32_t ABoxWidth, std::int32_t ABoxHeight, std::int32_t APictureWidth,
                             std::int32_t APictureHeight)
{
    const std::int32_t areaWidth = std::max(ABoxWidth - 16, 1);
    const std::int32_t areaHeight = std::max(ABoxHeight - 68, 1);
    if (APictureWidth <= 0 || APictureHeight <= 0) return {};
    // The smaller ratio makes both sides fit. A 336 by 268 box leaves 320 by 200; a 160 by 100
    // picture is scaled by 2 and lands at left 8, top 8, right 328, bottom 208.
    const double scale =
        std::min(double(areaWidth) / APictureWidth, double(areaHeight) / APictureHeight);
    const auto side = [scale](std::int32_t ASide) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(ASide * scale)));
    };
    const std::int32_t width = side(APictureWidth);
    const std::int32_t height = side(APictureHeight);
    const std::int32_t left = (ABoxWidth - width) / 2;
    const std::int32_t top = (areaHeight - height) / 2 + 8;
    return {left, top, left + width, top + height};
}

} // namespace orvik

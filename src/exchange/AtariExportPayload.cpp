/*
 * Flattens one screen into a payload of plain bytes and writes the two packed records it holds,
 * DLI entries and the PMG register block. BuildScreenExportPayload leads: it merges the DLI
 * program, has BuildAtariExportPayload check the image and pack its pixels, then adds characters,
 * DLI entries and PMG data. Its DLI, PMG and character flags go in as forecasts and are set again
 * at the end from the data stored. AppendChangedDliEntry works out the masks from two register
 * states, and both routes end in AppendPackedDliEntry, so the entry layout is written in one
 * place.
 */
#include "exchange/AtariExportPayload.h"

#include "exchange/RawExchangeFiles.h"
#include "model/AtariPixelPacking.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

namespace orvik {

// Values are written for every register, also those outside the masks, which keeps each entry at 6
// + 9 + 14 = 29 bytes. A reader has to check the masks to know which values count.
void AppendPackedDliEntry(std::vector<std::uint8_t>& AData, std::uint16_t ALine, TAtariColorRegisterSet AColorMask,
                          TDliPmgRegisterSet APmgMask, const TAtariColorRegisters& AColorValues,
                          const TDliPmgRegisters& APmgValues)
{
    const std::uint16_t colorWord = ColorRegisterSetToWord(AColorMask);
    const std::uint16_t pmgWord = DliPmgRegisterSetToWord(APmgMask);
    AData.push_back(static_cast<std::uint8_t>(ALine & 0xFF));
    AData.push_back(static_cast<std::uint8_t>(ALine >> 8));
    AData.push_back(static_cast<std::uint8_t>(colorWord & 0xFF));
    AData.push_back(static_cast<std::uint8_t>(colorWord >> 8));
    AData.push_back(static_cast<std::uint8_t>(pmgWord & 0xFF));
    AData.push_back(static_cast<std::uint8_t>(pmgWord >> 8));
    AData.insert(AData.end(), AColorValues.Values.begin(), AColorValues.Values.end());
    AData.insert(AData.end(), APmgValues.Values.begin(), APmgValues.Values.end());
}

// Neither register state is changed here, so a caller walking down the lines must itself carry
// AColors and APmg over as the previous values for the next line.
bool AppendChangedDliEntry(std::vector<std::uint8_t>& AData, std::uint16_t ALine,
                           const TAtariColorRegisters& APreviousColors, const TDliPmgRegisters& APreviousPmg,
                           const TAtariColorRegisters& AColors, const TDliPmgRegisters& APmg)
{
    TAtariColorRegisterSet colorMask;
    TDliPmgRegisterSet pmgMask;
    for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
        if (AColors[r] != APreviousColors[r]) colorMask.Include(static_cast<TAtariColorRegister>(r));
    for (std::size_t r = 0; r < DliPmgRegisterCount; ++r)
        if (APmg[r] != APreviousPmg[r]) pmgMask.Include(static_cast<TDliPmgRegister>(r));
    // Leaving before the append keeps AData untouched, so a caller can count entries by the
    // result.
    if (colorMask.IsEmpty() && pmgMask.IsEmpty()) return false;
    AppendPackedDliEntry(AData, ALine, colorMask, pmgMask, AColors, APmg);
    return true;
}

// The order of the pushes is the format: six single bytes, then four groups of four, 22 bytes in
// all.
std::vector<std::uint8_t> BuildPmgRegisterBlock(const TPmgDocument& ADocument)
{
    std::vector<std::uint8_t> block;
    block.reserve(AtariPmgRegisterBlockSize);
    block.push_back(PmgResolutionToByte(ADocument.Resolution()));
    block.push_back(ADocument.BasePage());
    block.push_back(ADocument.Priority());
    block.push_back(ADocument.Gractl());
    block.push_back(ADocument.Sdmctl());
    block.push_back(ADocument.MissileSize());
    for (int p = 0; p < 4; ++p) block.push_back(ADocument.PlayerColors()[p]);
    // Only the position of a hidden player is zeroed; its colour and size still go out as set.
    for (int p = 0; p < 4; ++p) block.push_back(ADocument.PlayerVisible()[p] ? ADocument.PlayerHPos()[p] : 0);
    for (int m = 0; m < 4; ++m) block.push_back(ADocument.MissileVisible()[m] ? ADocument.MissileHPos()[m] : 0);
    // The size takes the low two bits, so a value of 5 is stored as 1.
    for (int p = 0; p < 4; ++p) block.push_back(static_cast<std::uint8_t>(ADocument.PlayerSize()[p] & 3));
    return block;
}

// Both image checks run before anything is built, so a failure leaves no partial payload.
// Character, DLI and PMG data stay empty here even when their flags are set; filling them is up to
// the caller.
TAtariExportPayload BuildAtariExportPayload(std::uint32_t AScreenId, const std::string& AScreenName,
                                            const TPixelImage* AImage, TAtariGraphicsMode AGraphicsMode,
                                            const TAtariColorRegisters& AColorRegisters, bool AProportionalPixels,
                                            const TAtariExportContent& AContent)
{
    if (AImage == nullptr) throw Exception(AppMessageText("Brak obrazu do eksportu danych Atari."));
    if (AImage->Width() <= 0 || AImage->Height() <= 0)
        throw Exception(AppMessageText("Obraz do eksportu danych Atari jest pusty."));

    TAtariExportPayload payload;
    payload.ScreenId = AScreenId;
    payload.ScreenName = AScreenName;
    payload.GraphicsMode = AGraphicsMode;
    payload.ProportionalPixels = AProportionalPixels;
    payload.Width = AImage->Width();
    payload.Height = AImage->Height();
    const int perByte = PixelsPerPackedByte(PixelPackingForMode(AGraphicsMode));
    // With four pixels per byte a width of 160 gives 40, while 162 leaves two pixels over and
    // gives 0, the mark for rows that do not end on a byte.
    payload.RowBytes = payload.Width % perByte == 0 ? payload.Width / perByte : 0;
    payload.PackedPixels = PackImagePixels(AImage, AGraphicsMode);
    payload.ColorRegisters = AColorRegisters;
    payload.HasDli = AContent.HasDli;
    payload.HasPmg = AContent.HasPmg;
    payload.HasCharacterData = AContent.HasCharacterData;
    payload.HasOverscan = AContent.HasOverscan;
    return payload;
}

TAtariExportPayload BuildScreenExportPayload(const TScreenDocument* AScreen, const TAtariPalette* APalette)
{
    if (AScreen == nullptr) throw Exception(AppMessageText("Brak aktywnego ekranu do eksportu danych Atari."));

    // Merged even without automations (not ScreenRenderDliProgram, which then hands back the
    // hand-made entries as they are): the table holds one enabled entry per line, in line order.
    TDliColorProgram effective;
    // The merge writes into a local program, and the loop below reads its entries from there, not
    // from the screen.
    MergeDliAutomations(&AScreen->DliProgram(), &AScreen->DliAutomations(), AScreen->Image().Height(), &effective,
                        APalette, nullptr);

    const TPmgDocument& pmg = AScreen->PmgDocument();
    // An enabled PMG document without data counts as absent and adds neither memory nor registers.
    const bool pmgPresent = pmg.Enabled() && pmg.HasData();
    const bool characterMode = GetAtariGraphicsModeInfo(AScreen->GraphicsMode()).CharacterMode;
    const TAtariScreenGeometry& geometry = AScreen->ScreenGeometry();
    const bool overscan = geometry.OverscanLeft != 0 || geometry.OverscanTop != 0 || geometry.OverscanRight != 0 ||
                          geometry.OverscanBottom != 0;

    // The entry count is only a forecast, since the DLI loop below may still skip entries.
    TAtariExportPayload payload = BuildAtariExportPayload(
        AScreen->Id(), AScreen->Name(), &AScreen->Image(), AScreen->GraphicsMode(), AScreen->ColorRegisters(),
        AScreen->ProportionalPixels(), {effective.Count() > 0, pmgPresent, characterMode, overscan});

    if (characterMode) {
        const TCharacterDocument& document = AScreen->CharacterDocument();
        const TCharacterScreen& screen = document.Screen();
        payload.CharacterScreenWidth = screen.Width();
        payload.CharacterScreenHeight = screen.Height();
        // Sized up front because cells are stored by index, row after row: at width 40, cell (3,
        // 2) lands at 3 + 2 * 40 = 83.
        payload.CharacterScreenData.resize(static_cast<std::size_t>(screen.Width()) * screen.Height());
        for (int y = 0; y < screen.Height(); ++y) {
            // The set number of a row is split over two parallel arrays with one element per row:
            // set 258 becomes 2 in the low array and 1 in the high one.
            const std::uint16_t set = screen.GetLineCharacterSet(y);
            payload.CharacterRowSetLow.push_back(static_cast<std::uint8_t>(set & 0xFF));
            payload.CharacterRowSetHigh.push_back(static_cast<std::uint8_t>(set >> 8));
            for (int x = 0; x < screen.Width(); ++x)
                payload.CharacterScreenData[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * screen.Width()] =
                    screen.GetCell(x, y);
        }
        for (int i = 0; i < document.CharacterSetCount(); ++i)
            payload.CharacterSets.push_back(document.GetCharacterSet(i).ToBytes());
    }

    payload.DliEntrySize = AtariDliEntrySize;
    for (int i = 0; i < effective.Count(); ++i) {
        const TDliColorEntry& entry = effective.GetEntry(i);
        // An entry is dropped only when it is disabled or both masks are empty; one that changes
        // PMG registers alone is kept.
        if (!entry.Enabled || (entry.RegisterMask.IsEmpty() && entry.PmgRegisterMask.IsEmpty())) continue;
        AppendPackedDliEntry(payload.DliData, entry.Line, entry.RegisterMask, entry.PmgRegisterMask,
                             entry.RegisterValues, entry.PmgRegisterValues);
        // Counted only after the append, so DliData always holds DliEntryCount * 29 bytes.
        ++payload.DliEntryCount;
    }

    if (pmgPresent) {
        payload.PmgMemory = BuildPmgMemoryImage(&pmg, 0);
        payload.PmgBasePage = pmg.BasePage();
        payload.PmgResolution = PmgResolutionToByte(pmg.Resolution());
        payload.PmgDisplayLineOffset = pmg.DisplayLineOffset();
        payload.PmgMissileOffset = pmg.MissileMemoryOffset();
        for (int p = 0; p < 4; ++p) payload.PmgPlayerOffsets[static_cast<std::size_t>(p)] = pmg.PlayerMemoryOffset(p);
        // The block repeats the resolution and base page stored above as its first two bytes, both
        // read from the same document.
        payload.PmgRegisters = BuildPmgRegisterBlock(pmg);
    }

    // If the merge gave three entries and the loop skipped them all, the count is 0 and HasDli
    // turns false here. HasOverscan is not set again, as it depends on the geometry alone.
    payload.HasDli = payload.DliEntryCount > 0;
    payload.HasPmg = !payload.PmgMemory.empty();
    payload.HasCharacterData = !payload.CharacterScreenData.empty();
    return payload;
}

} // namespace orvik

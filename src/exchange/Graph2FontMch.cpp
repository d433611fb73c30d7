/*
 * Builds the byte image of a Graph2Font MCH file from an export payload and a rendered raster, and
 * recognises such images by their length. The writer first fills character cells, taking glyph
 * bytes from the payload where a character covers the spot and raster bytes elsewhere. It then
 * expands the sorted DLI entries into one full set of colour registers per output line, and the
 * larger variants do the same for the PMG registers. One geometry record maps output lines back to
 * source lines for the cells, both register tables and the PMG memory. Each larger variant keeps
 * the smaller one's bytes as its prefix, so the short result is returned before the rest is
 * appended.
 */
#include "exchange/Graph2FontMch.h"

#include "model/AtariPixelPacking.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>
#include <array>

namespace orvik::graph2font_mch_cpp {
namespace {

using enum TAtariGraphicsMode;

constexpr int ColorRegisters = static_cast<int>(AtariColorRegisterCount);
constexpr int PmgRegisters = static_cast<int>(DliPmgRegisterCount);
constexpr std::size_t FullTrailerSize = 32;

using TColorTable = std::array<TAtariColorRegisters, Graph2FontMchLines>;
using TPmgTable = std::array<TDliPmgRegisters, Graph2FontMchLines>;

// Size code 2 is an alias of 1 wide on the hardware; the packed tables store it as 0.
std::uint8_t MapSizeCode(std::uint8_t code) { return code == 2 ? 0 : code; }

// The left playfield edge in colour clocks for a line width in bytes.
int LeftEdge(std::int32_t rowBytes)
{
    // The edges keep all three widths centred on colour clock 128 at 4 clocks a byte: 64 + 32 * 2,
    // 48 + 40 * 2 and 32 + 48 * 2 all give 128.
    if (rowBytes == 32) return 64;
    if (rowBytes == 48) return 32;
    return 48;
}

// A sort key plus the byte position of the entry in DliData. Sorting moves these small records and
// leaves the payload untouched.
struct TPackedEntry {
    std::uint16_t Line = 0;
    std::size_t Offset = 0;
};

// The first min(count, length / size) entries, exchange-sorted by line.
std::vector<TPackedEntry> SortedEntries(const TAtariExportPayload& payload)
{
    std::vector<TPackedEntry> entries;
    // Entries too short to hold the colour values are never applied.
    if (payload.DliEntrySize <= 14 || payload.DliEntryCount <= 0) return entries;
    const std::size_t size = static_cast<std::size_t>(payload.DliEntrySize);
    const std::size_t count = std::min(static_cast<std::size_t>(payload.DliEntryCount), payload.DliData.size() / size);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = i * size;
        entries.push_back({static_cast<std::uint16_t>(payload.DliData[offset] | (payload.DliData[offset + 1] << 8)),
                           offset});
    }
    // ApplyEntries depends on ascending lines, because each entry overwrites everything below its
    // start.
    DliExchangeSort(entries, [](const TPackedEntry& e) { return e.Line; });
    return entries;
}

// Maps output to source: output line t shows source line LineOffset + t / Factor, and output
// column c shows source byte ByteOffset + c. SourceWidth is in bytes and SourceHeight in source
// lines.
struct TMchGeometry {
    std::int64_t Factor = 1;
    std::int64_t SourceWidth = 0;
    std::int64_t SourceHeight = 0;
    std::int64_t ByteOffset = 0;
    std::int64_t LineOffset = 0;
};

// Applies every entry from its output line to the last line; registerCount values follow the
// mask at maskOffset, starting at valueOffset inside the entry.
template <typename TTable, typename TApply>
void ApplyEntries(const TAtariExportPayload& payload, const std::vector<TPackedEntry>& entries, const TMchGeometry& g,
                  std::size_t maskOffset, std::size_t valueOffset, int registerCount, TTable& table, TApply apply)
{
    const std::uint8_t* data = payload.DliData.data();
    for (const TPackedEntry& entry : entries) {
        // Entries below the exported area are dropped, while those above it are kept, since their
        // values still hold when the area begins.
        if (entry.Line >= g.LineOffset + g.SourceHeight) continue;
        std::int64_t start = g.Factor * (entry.Line - g.LineOffset);
        if (start > Graph2FontMchLines - 1) continue;
        start = std::max<std::int64_t>(start, 0);
        const unsigned mask = data[entry.Offset + maskOffset] | (data[entry.Offset + maskOffset + 1] << 8);
        for (int r = 0; r < registerCount; ++r) {
            // Registers whose mask bit is clear keep what the base values or an earlier entry left
            // there.
            if ((mask & (1u << r)) == 0) continue;
            const std::uint8_t value = data[entry.Offset + valueOffset + static_cast<std::size_t>(r)];
            for (std::int64_t line = start; line < Graph2FontMchLines; ++line)
                apply(table[static_cast<std::size_t>(line)], r, value);
        }
    }
}

// The payload's character byte shown at output column c and line t, with its inverse flag.
bool CharacterByte(const TAtariExportPayload& payload, const TMchGeometry& g, int c, int t, std::uint8_t& value,
                   bool& inverse)
{
    // A false result is normal: it tells the caller to use the raster byte. Every index is checked
    // before use, so incomplete character data also ends up there.
    if (!payload.HasCharacterData || g.Factor < 1 || c < 0 || c >= g.SourceWidth || t < 0 ||
        t / g.Factor >= g.SourceHeight)
        return false;
    // With LineOffset 4, Factor 2 and t = 10, s is 9, which selects byte 1 of a glyph in character
    // row 1.
    const std::int64_t s = g.LineOffset + t / g.Factor;
    const std::int64_t column = g.ByteOffset + c;
    const std::int64_t row = s / 8;
    if (column < 0 || row < 0 || column >= payload.CharacterScreenWidth || row >= payload.CharacterScreenHeight)
        return false;
    if (static_cast<std::uint64_t>(row) >= payload.CharacterRowSetLow.size() ||
        static_cast<std::uint64_t>(row) >= payload.CharacterRowSetHigh.size())
        return false;
    const std::uint64_t cellIndex = static_cast<std::uint64_t>(row) * payload.CharacterScreenWidth + column;
    if (cellIndex >= payload.CharacterScreenData.size()) return false;
    // Each character row picks its own set, with the set number split into low and high bytes: low
    // 1 and high 1 mean set 257.
    const std::size_t set = payload.CharacterRowSetLow[static_cast<std::size_t>(row)] +
                            payload.CharacterRowSetHigh[static_cast<std::size_t>(row)] * 256u;
    if (set >= payload.CharacterSets.size()) return false;
    const std::uint8_t cell = payload.CharacterScreenData[cellIndex];
    const std::size_t glyph = 8u * (cell & 0x7Fu);
    const std::vector<std::uint8_t>& bytes = payload.CharacterSets[set];
    // Tests the glyph's last byte, so a set cut off in the middle of a glyph is refused for all
    // eight of its lines.
    if (glyph + 7 >= bytes.size()) return false;
    value = bytes[glyph + static_cast<std::size_t>(s % 8)];
    inverse = (cell & 0x80) != 0;
    return true;
}

TColorTable BuildColorTable(const TAtariExportPayload& payload, const std::vector<TPackedEntry>& entries,
                            const TMchGeometry& g)
{
    // The starting colours hold until an entry changes them. When a PMG register block is present,
    // its bytes 6 to 9 replace the first four colours, which later become the player colour
    // tables.
    TAtariColorRegisters base = payload.ColorRegisters;
    if (payload.HasPmg && payload.PmgRegisters.size() > 9)
        for (std::size_t p = 0; p < 4; ++p) base[p] = payload.PmgRegisters[6 + p];
    TColorTable table;
    table.fill(base);
    if (payload.DliEntrySize > 14 && !payload.DliData.empty())
        ApplyEntries(payload, entries, g, 2, AtariDliEntryColorOffset, ColorRegisters, table,
                     [](TAtariColorRegisters& line, int r, std::uint8_t v) { line[static_cast<std::size_t>(r)] = v; });
    return table;
}

// Saturates instead of wrapping, so 250 shifted by 16 becomes 255 and does not reappear at the
// left edge as 10.
std::uint8_t ShiftPosition(int value, int shift) { return static_cast<std::uint8_t>(std::clamp(value + shift, 0, 255)); }

} // namespace
} // namespace orvik::graph2font_mch_cpp

namespace orvik {

// Throws EArgumentException for any other width, which callers can use as their width check. The
// 270 bytes per column are 30 rows of 9-byte cells.
std::int32_t Graph2FontMchSize(std::int32_t ARowBytes, TGraph2FontMchVariant AVariant)
{
    if (ARowBytes != 32 && ARowBytes != 40 && ARowBytes != 48)
        throw EArgumentException(
            AppMessageTextFmt("Graph2Font MCH wymaga 32, 40 albo 48 bajtow na linie. Aktualnie: %d.", {ARowBytes}));
    switch (AVariant) {
    // 1200 is five colour tables of 240 lines, so 40 bytes per line give 12000.
    case TGraph2FontMchVariant::gmvShort: return 270 * ARowBytes + 1200;
    // The 4880 bytes added to the short form are fifteen more 240-line tables (3600) and five
    // 256-byte PMG memory strips (1280).
    case TGraph2FontMchVariant::gmvMedium: return 270 * ARowBytes + 6080;
    case TGraph2FontMchVariant::gmvFull: return 270 * ARowBytes + 20033;
    }
    return 0;
}

// Works from the length alone, which is enough because the nine possible sizes all differ. On
// failure both output arguments are left unchanged.
bool FindGraph2FontMchLayout(std::size_t ALength, std::int32_t& ARowBytes, TGraph2FontMchVariant& AVariant)
{
    for (std::int32_t rowBytes : {32, 40, 48})
        for (TGraph2FontMchVariant variant :
             {TGraph2FontMchVariant::gmvShort, TGraph2FontMchVariant::gmvMedium, TGraph2FontMchVariant::gmvFull})
            if (static_cast<std::size_t>(Graph2FontMchSize(rowBytes, variant)) == ALength) {
                ARowBytes = rowBytes;
                AVariant = variant;
                return true;
            }
    return false;
}

// Bits 0-1 hold 1 for characters or 2 for bitmap, bits 2-3 the pixel packing and bits 4-5 the GTIA
// variant. A character mode with 2-bit pixels gives 1 | 4 = 5. Character data in the payload
// selects the character value even when the mode itself is not a character mode.
std::uint8_t Graph2FontMchModeByte(const TAtariExportPayload& APayload)
{
    using enum TAtariGraphicsMode;
    const bool character = GetAtariGraphicsModeInfo(APayload.GraphicsMode).CharacterMode || APayload.HasCharacterData;
    unsigned value = character ? 1 : 2;
    switch (PixelPackingForMode(APayload.GraphicsMode)) {
    case TAtariPixelPacking::app2bpp: value |= 1u << 2; break;
    case TAtariPixelPacking::app4bpp: value |= 2u << 2; break;
    default: break;
    }
    if (APayload.GraphicsMode == agmGtiaNineColor) value |= 1u << 4;
    else if (APayload.GraphicsMode == agmGtiaSixteenColors) value |= 2u << 4;
    return static_cast<std::uint8_t>(value);
}

// Writes cells, then line tables, then PMG memory, then the trailer, each at a fixed offset from
// the start or end. Throws when the width is unsupported or the raster is not exactly ARowBytes *
// 240 bytes; the raster lookup below relies on that size.
std::vector<std::uint8_t> WriteGraph2FontMch(const TAtariExportPayload& APayload,
                                             const TAtariBinaryExportOptions& AOptions,
                                             std::span<const std::uint8_t> ARaster, TGraph2FontMchVariant AVariant,
                                             std::int32_t ARowBytes)
{
    using namespace graph2font_mch_cpp;
    // Called first because it also rejects unsupported widths before anything is allocated.
    const std::int32_t shortSize = Graph2FontMchSize(ARowBytes, TGraph2FontMchVariant::gmvShort);
    const std::size_t rowBytes = static_cast<std::size_t>(ARowBytes);
    if (ARaster.size() != rowBytes * Graph2FontMchLines)
        throw EAtariBinaryExportError(AppMessageText("Graph2Font MCH SHORT wymaga rastra o wysokosci 240 linii."));

    TMchGeometry g;
    g.Factor = ExportLineRepeatFactor(APayload, AOptions);
    g.SourceWidth = ExportSourceRowBytes(AOptions);
    g.SourceHeight = ExportSourceHeight(APayload, AOptions);
    g.ByteOffset = AOptions.SourceByteOffset;
    g.LineOffset = AOptions.SourceLineOffset;

    std::vector<std::uint8_t> data(static_cast<std::size_t>(shortSize), 0);
    for (int r = 0; r < Graph2FontMchCharacterRows; ++r)
        for (int c = 0; c < ARowBytes; ++c) {
            const std::size_t cell = (static_cast<std::size_t>(r) * rowBytes + static_cast<std::size_t>(c)) *
                                     Graph2FontMchCellSize;
            for (int k = 0; k < 8; ++k) {
                const int t = 8 * r + k;
                std::uint8_t value = 0;
                bool inverse = false;
                if (CharacterByte(APayload, g, c, t, value, inverse)) {
                    data[cell + 1 + static_cast<std::size_t>(k)] = value;
                    // The glyph byte is stored as it is in the set; inversion is recorded only in
                    // the attribute bit.
                    if (inverse) data[cell] |= 0x80;
                } else {
                    data[cell + 1 + static_cast<std::size_t>(k)] =
                        ARaster[static_cast<std::size_t>(c) + rowBytes * static_cast<std::size_t>(t)];
                }
            }
        }
    // The mode byte shares the first cell's attribute byte. It must be ORed in, as an assignment
    // would erase that cell's inverse flag; the mode value itself stays below 0x80.
    data[0] |= Graph2FontMchModeByte(APayload);

    const std::vector<TPackedEntry> entries = SortedEntries(APayload);
    const TColorTable colors = BuildColorTable(APayload, entries, g);
    const std::size_t tables = 270 * rowBytes;
    // The tables put the background first, while the full trailer writes it after the other eight
    // colours.
    static constexpr TAtariColorRegister playfieldOrder[5] = {
        TAtariColorRegister::acrCOLBK, TAtariColorRegister::acrCOLPF0, TAtariColorRegister::acrCOLPF1,
        TAtariColorRegister::acrCOLPF2, TAtariColorRegister::acrCOLPF3};
    // Indexes the vector anew on each call, so the lambda stays valid after the resize below,
    // which may move the storage. A stored pointer or reference into the data would not.
    auto table = [&data, tables](int offset, int index, int line) -> std::uint8_t& {
        return data[tables + static_cast<std::size_t>(offset + 240 * index + line)];
    };
    for (int i = 0; i < 5; ++i)
        for (int line = 0; line < Graph2FontMchLines; ++line)
            table(Graph2FontMchColorTables, i, line) = colors[static_cast<std::size_t>(line)][playfieldOrder[i]];
    if (AVariant == TGraph2FontMchVariant::gmvShort) return data;

    // Growing keeps the short image in place and zeroes the new part, so bytes not written below
    // stay 0.
    data.resize(static_cast<std::size_t>(Graph2FontMchSize(ARowBytes, AVariant)), 0);
    for (int p = 0; p < 4; ++p)
        for (int line = 0; line < Graph2FontMchLines; ++line)
            table(Graph2FontMchPmgColorTables, p, line) = colors[static_cast<std::size_t>(line)][static_cast<std::size_t>(p)];

    // Positions move by the difference of the playfield left edges; one byte of the source
    // area's left offset is 4 colour clocks.
    const bool registersPresent = APayload.HasPmg && APayload.PmgRegisters.size() >= AtariPmgRegisterBlockSize;
    int shift = 0;
    // The register record holds eight positions at 0-7 and player sizes at 8-11, followed through
    // named indexes by missile size and priority. The source block has its own order, so it is
    // copied field by field.
    TDliPmgRegisters base = ClearDliPmgRegisters();
    if (registersPresent) {
        const std::vector<std::uint8_t>& block = APayload.PmgRegisters;
        for (std::size_t i = 0; i < 4; ++i) {
            base[i] = block[10 + i];
            base[4 + i] = block[14 + i];
            base[8 + i] = block[18 + i];
        }
        base[TDliPmgRegister::dprSIZEM] = block[5];
        base[TDliPmgRegister::dprPRIOR] = block[2];
        // Going from 40 to 32 bytes with source offset 0 gives 64 - 48 = 16, so a player at 100
        // moves to 116. With source offset 4 the result is 64 - (48 + 16) = 0, because a centred
        // crop leaves objects where they were.
        const std::int64_t s = std::int64_t(LeftEdge(AOptions.TargetRowBytes)) -
                               (LeftEdge(APayload.RowBytes) + 4 * std::int64_t(AOptions.SourceByteOffset));
        // Positions are bytes, so a shift beyond 256 either way would saturate to the same result;
        // the clamp only makes the narrowing to int harmless.
        shift = static_cast<int>(std::clamp<std::int64_t>(s, -256, 256));
        if (shift != 0)
            for (std::size_t i = 0; i < 8; ++i) base[i] = ShiftPosition(base[i], shift);
    }
    TPmgTable pmg;
    pmg.fill(base);
    // Entries of 15 to 28 bytes carry colours but are too short for PMG values, so they are
    // applied only to the colour table.
    if (APayload.DliEntrySize > 28 && !APayload.DliData.empty())
        ApplyEntries(APayload, entries, g, 4, AtariDliEntryPmgOffset, PmgRegisters, pmg,
                     [shift](TDliPmgRegisters& line, int r, std::uint8_t v) {
                         // Only the eight positions move with the playfield. Sizes, missile sizes
                         // and priority are taken unchanged.
                         line[static_cast<std::size_t>(r)] = r < 8 ? ShiftPosition(v, shift) : v;
                     });

    for (int line = 0; line < Graph2FontMchLines; ++line) {
        const TDliPmgRegisters& values = pmg[static_cast<std::size_t>(line)];
        for (int i = 0; i < 8; ++i) table(Graph2FontMchPositionTables, i, line) = values[static_cast<std::size_t>(i)];
        // Packs two bits per player, player 0 lowest: codes 1, 0, 3, 2 become 0x31, since the 2 is
        // stored as 0.
        unsigned sizes = 0;
        for (unsigned p = 0; p < 4; ++p)
            sizes |= static_cast<unsigned>(MapSizeCode(values[8 + p] & 3)) << (2 * p);
        table(Graph2FontMchPlayerSizeTable, 0, line) = static_cast<std::uint8_t>(sizes);
        // The missile register is already packed this way, but each field must be taken out to
        // replace code 2: 0xB2 becomes 0x30.
        unsigned missiles = 0;
        for (unsigned m = 0; m < 4; ++m)
            missiles |= static_cast<unsigned>(MapSizeCode((values[TDliPmgRegister::dprSIZEM] >> (2 * m)) & 3))
                        << (2 * m);
        table(Graph2FontMchMissileSizeTable, 0, line) = static_cast<std::uint8_t>(missiles);
        // Bits 6-7 of PRIOR select the GTIA mode, so only the priority bits go into the table.
        table(Graph2FontMchPriorityTable, 0, line) = values[TDliPmgRegister::dprPRIOR] & 0x3F;
    }

    // A nonzero display offset from the payload wins; otherwise the first visible line is byte 32
    // at one line per byte, or byte 16 at two.
    const int base0 = APayload.PmgDisplayLineOffset != 0 ? APayload.PmgDisplayLineOffset
                                                           : (APayload.PmgResolution == 1 ? 32 : 16);
    const std::int64_t perByte = APayload.PmgResolution == 1 ? 1 : 2;
    const std::int64_t limit = APayload.PmgResolution == 1 ? 256 : 128;
    const std::uint16_t objectOffsets[5] = {APayload.PmgMissileOffset, APayload.PmgPlayerOffsets[0],
                                            APayload.PmgPlayerOffsets[1], APayload.PmgPlayerOffsets[2],
                                            APayload.PmgPlayerOffsets[3]};
    const std::size_t memoryTables = tables + Graph2FontMchPmgMemoryTables;
    for (int object = 0; object < 5; ++object)
        for (int j = 0; j < 256; ++j) {
            // At two lines per byte, with base 16, Factor 1 and LineOffset 8, j = 7 reads byte 16
            // + 15 / 2 = 23, and j = 6 reads the same minus the half step: 16 + 14 / 2 = 23.
            const std::int64_t index = base0 + (j + g.Factor * g.LineOffset) / perByte;
            std::uint8_t value = 0;
            // The limit is the length of one object's strip. Without it, high lines would read the
            // neighbouring object's memory; outside it the output is 0.
            if (index >= 0 && index < limit) {
                const std::uint64_t at = objectOffsets[object] + static_cast<std::uint64_t>(index);
                if (at < APayload.PmgMemory.size()) value = APayload.PmgMemory[at];
            }
            data[memoryTables + static_cast<std::size_t>(256 * object + j)] = value;
        }

    if (AVariant == TGraph2FontMchVariant::gmvFull) {
        const std::size_t t = data.size() - FullTrailerSize;
        data[t - 1] = 24;
        const TDliPmgRegisters& pmg0 = pmg[0];
        const TAtariColorRegisters& colors0 = colors[0];
        if (registersPresent) {
            for (std::size_t i = 0; i < 8; ++i) data[t + i] = pmg0[i];
            // Unlike the packed tables, the trailer keeps size code 2 as it is.
            for (std::size_t p = 0; p < 4; ++p) data[t + 8 + p] = pmg0[8 + p] & 3;
            data[t + 12] = APayload.PmgRegisters[5];
            data[t + 28] = APayload.PmgRegisters[3];
        }
        for (std::size_t p = 0; p < 4; ++p) data[t + 18 + p] = colors0[p];
        for (std::size_t i = 0; i < 4; ++i) data[t + 22 + i] = colors0[4 + i];
        data[t + 26] = colors0[TAtariColorRegister::acrCOLBK];
        std::uint8_t gtia = 0;
        if (APayload.GraphicsMode == TAtariGraphicsMode::agmGtiaNineColor) gtia = 0x80;
        else if (APayload.GraphicsMode == TAtariGraphicsMode::agmGtiaSixteenShades) gtia = 0x40;
        else if (APayload.GraphicsMode == TAtariGraphicsMode::agmGtiaSixteenColors) gtia = 0xC0;
        data[t + 27] = static_cast<std::uint8_t>((pmg0[TDliPmgRegister::dprPRIOR] & 0x3F) | gtia);
    }
    return data;
}

} // namespace orvik

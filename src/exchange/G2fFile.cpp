#include "exchange/G2fFile.h"

#include "exchange/AtariExportPayload.h"
#include "model/AtariPixelPacking.h"
#include "model/DliColorProgram.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace orvik::g2f_file_cpp {
namespace {

using enum TAtariGraphicsMode;
using TDocumentBytes = std::vector<std::uint8_t> TG2fDocument::*;

constexpr std::string_view CompressedMagic = "G2FZLIB";
constexpr std::size_t InflateStep = 8192;
constexpr int ScreenRows = 30;
constexpr int Scanlines = 240;
constexpr int PmgObjects = 8;

// Sizes that depend on the header.
constexpr std::int64_t ScreenSize = -1;  // RowBytes x 30
// Negative, so neither marker can be mistaken for a real size; sizeOf in Read replaces them. With
// 3 sets this one becomes 3,072 bytes.
constexpr std::int64_t CharsetSize = -2; // CharsetCount x 1,024

// One stretch of the file. Sections carry no tag or length, so each one's place follows from the
// sizes before it, and changing a size or the table order shifts everything behind. Target is a
// pointer to member, which lets one loop fill different vectors of the document.
struct TSection {
    std::string_view Label; // a message default: shown through AppMessageText
    std::int64_t Size;
    TDocumentBytes Target; // null: read and dropped
};

// Sections 2 to 14 must be complete; 15 to 34 are optional.
const TSection RequiredSections[] = {
    {AppMessageDefault("Ekran"), ScreenSize, &TG2fDocument::ScreenData},
    {AppMessageDefault("Charsety"), CharsetSize, &TG2fDocument::CharsetData},
    {AppMessageDefault("Tabela charsetow"), 30, &TG2fDocument::CharsetTable},
    {AppMessageDefault("Kolory playfieldu"), 1280, &TG2fDocument::PlayfieldColors},
    {AppMessageDefault("Kolory PMG"), 1024, &TG2fDocument::PmgColors},
    {AppMessageDefault("Parametry PMG"), 4096, &TG2fDocument::PmgInfo},
    {AppMessageDefault("Maska PMG"), 2048, &TG2fDocument::SpriteMask},
    {AppMessageDefault("Rezerwa PMG"), 1, nullptr},
    {AppMessageDefault("Widocznosc PMG"), 69600, &TG2fDocument::SpriteEnable},
    {AppMessageDefault("Piksele PMG"), 69600, &TG2fDocument::SpritePixels},
    {AppMessageDefault("Opcje starszego formatu"), 256, &TG2fDocument::LegacyOptions},
    {AppMessageDefault("Starszy program rastrowy"), 5760, &TG2fDocument::LegacyRasterProgram},
    {AppMessageDefault("Tryby graficzne"), 30, &TG2fDocument::GraphicsModes},
};

const TSection OptionalSections[] = {
    {AppMessageDefault("Rezerwa starszego formatu"), 210, nullptr},
    {AppMessageDefault("Globalne przesuniecie rastra"), 16, nullptr},
    {AppMessageDefault("Limit charsetu"), 1, nullptr},
    {AppMessageDefault("Blokady kolorow"), 1280, &TG2fDocument::LockColors},
    {AppMessageDefault("Informacje wideo"), 3, &TG2fDocument::VideoInfo},
    {AppMessageDefault("Mapa kolorow VBXE"), 138240, &TG2fDocument::ColorMap},
    {AppMessageDefault("Minimalna liczba znakow"), 1, nullptr},
    {AppMessageDefault("Drugi ekran atrybutow"), ScreenSize, &TG2fDocument::InverseScreen},
    {AppMessageDefault("Druga tabela charsetow"), 30, &TG2fDocument::SecondaryCharsetTable},
    {AppMessageDefault("Limity charsetow"), 128, &TG2fDocument::CharsetLimits},
    {AppMessageDefault("Przesuniecia linii rastra"), 480, &TG2fDocument::RasterLineOffsets},
    {AppMessageDefault("Opcje rastra"), 5, nullptr},
    {AppMessageDefault("Opcje dodatkowe"), 14, nullptr},
    {AppMessageDefault("Ograniczenia bitmapy"), 1440, &TG2fDocument::BitmapLimits},
    {AppMessageDefault("Poczatkowe charsety"), 31, &TG2fDocument::StartCharsets},
    {AppMessageDefault("Program rastrowy"), 13440, &TG2fDocument::RasterProgram},
    {AppMessageDefault("Rejestry GTIA"), 32, &TG2fDocument::GtiaRegisters},
    {AppMessageDefault("Lokalne kolory"), 2305, &TG2fDocument::LocalColors},
    {AppMessageDefault("Limit wierszy"), 1, nullptr},
    {AppMessageDefault("Sterowanie charsetami"), 31, &TG2fDocument::CharsetControl},
};

// Unpacks a zlib stream in steps of InflateStep bytes. Throws on a damaged or truncated stream and
// on output beyond G2fMaxDataSize; bytes after the end of the stream are ignored.
std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> input)
{
    auto fail = [](const std::string& why) {
        throw EG2fFormatError(AppMessageTextFmt("Nie mozna rozpakowac danych G2FZLIB: %s", {why}));
    };
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) fail(stream.msg != nullptr ? stream.msg : AppMessageText("blad inicjalizacji"));
    // Frees zlib's state on every way out, including the throws below.
    struct TEnd {
        z_stream& S;
        ~TEnd() { inflateEnd(&S); }
    } end{stream};
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());

    std::vector<std::uint8_t> output;
    std::array<std::uint8_t, InflateStep> buffer;
    for (;;) {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible and is judged below together with
        // produced. Other codes, such as a request for a preset dictionary, fail here.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            fail(stream.msg != nullptr ? stream.msg : AppMessageText("uszkodzony strumien"));
        const std::size_t produced = buffer.size() - stream.avail_out;
        // Tested before the append, so the output never grows past the limit however well the
        // input compresses.
        if (output.size() + produced > G2fMaxDataSize)
            throw EG2fFormatError(AppMessageTextFmt("Rozpakowany plik G2F przekracza limit %d MB.",
                                                    {static_cast<int>(G2fMaxDataSize >> 20)}));
        output.insert(output.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced));
        // Only the stream's own end mark counts as success. A file of just the seven magic bytes
        // gives Z_BUF_ERROR with nothing produced and is reported as incomplete.
        if (result == Z_STREAM_END) return output;
        // No progress with all input used: the stream was cut short.
        if (produced == 0 && (result == Z_BUF_ERROR || stream.avail_in == 0))
            fail(AppMessageText("dane sa niekompletne"));
    }
}

bool AnyByteOtherThan(const std::vector<std::uint8_t>& bytes, std::uint8_t value)
{
    return std::any_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b != value; });
}

// Some table of 256 bytes holds a value other than its own first one.
bool TablesChange(const std::vector<std::uint8_t>& bytes, std::size_t tables)
{
    // A section of the wrong size counts as unchanging, which also keeps the indexes below in
    // range.
    if (bytes.size() != tables * 256) return false;
    for (std::size_t t = 0; t < tables; ++t)
        for (std::size_t i = 1; i < 256; ++i)
            if (bytes[t * 256 + i] != bytes[t * 256]) return true;
    return false;
}

// Optional sections that were absent are empty vectors, and the tests below give false for them.
void DeriveFlags(TG2fDocument& d)
{
    d.HasColorChanges = TablesChange(d.PlayfieldColors, 5) || TablesChange(d.PmgColors, 4);
    bool infoShown = false;
    // Each pair is a little-endian word. The bytes 00 80 make 0x8000, a hidden object at position
    // 0; any other word counts as PMG in use.
    for (std::size_t i = 0; i + 1 < d.PmgInfo.size(); i += 2)
        if (d.PmgInfo[i] != 0 || d.PmgInfo[i + 1] != 0x80) {
            infoShown = true;
            break;
        }
    d.HasPmg = infoShown || AnyByteOtherThan(d.SpriteMask, 255) || AnyByteOtherThan(d.SpriteEnable, 0) ||
               AnyByteOtherThan(d.SpritePixels, 0);
    d.HasRasterProgram = AnyByteOtherThan(d.LegacyRasterProgram, 0) || AnyByteOtherThan(d.RasterProgram, 0);
    int firstClass = -1;
    for (int row = 0; row < ScreenRows; ++row) {
        const int rowClass = row < static_cast<int>(d.GraphicsModes.size())
                                 ? G2fRowModeClass(d.GraphicsModes[static_cast<std::size_t>(row)])
                                 : 0;
        // Blank rows are flagged but take no part in the comparison: classes 2, 0, 2 set only the
        // blank flag, while 2, 0, 4 set both.
        if (rowClass == 0) {
            d.HasBlankGraphicsRows = true;
            continue;
        }
        if (firstClass < 0) firstClass = rowClass;
        else if (rowClass != firstClass) d.HasMixedGraphicsModes = true;
    }
    d.HasVbxe = !d.VideoInfo.empty() && d.VideoInfo[0] != 0;
}

std::unique_ptr<TG2fDocument> Read(std::span<const std::uint8_t> input)
{
    if (input.empty()) throw EG2fFormatError(AppMessageText("Plik G2F jest pusty."));
    if (input.size() > G2fMaxDataSize)
        throw EG2fFormatError(
            AppMessageTextFmt("Plik G2F przekracza limit %d MB.", {static_cast<int>(G2fMaxDataSize >> 20)}));

    auto document = std::make_unique<TG2fDocument>();
    std::vector<std::uint8_t> inflated;
    std::span<const std::uint8_t> data = input;
    // The size test comes first because std::equal reads seven bytes of input without checking for
    // its end.
    document->IsCompressed =
        input.size() > 6 && std::equal(CompressedMagic.begin(), CompressedMagic.end(), input.begin(),
                                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    if (document->IsCompressed) {
        inflated = Inflate(input.subspan(CompressedMagic.size()));
        // From here on all offsets and sizes refer to the unpacked data, not to the file.
        data = inflated;
    }

    TG2fReader reader(data);
    auto note = [&document](std::string_view label, std::size_t offset, std::size_t size) {
        document->FSections.push_back(
            {std::string(label), static_cast<std::int32_t>(offset), static_cast<std::int32_t>(size)});
    };
    constexpr std::string_view headerLabel = AppMessageDefault("Naglowek");
    const std::vector<std::uint8_t> header = reader.ReadBytes(3, headerLabel);
    note(headerLabel, 0, 3);
    TG2fHeader& h = document->Header;
    // The header bytes 28 02 83 (hexadecimal) give RowBytes 40, PixelCode 2, no charset flags, 3 +
    // 1 = 4 sets and the new raster addresses. The stored count is one less than the real one, so
    // there is always at least one set.
    h.RowBytes = header[0] & 0x7F;
    h.PixelCode = header[1] & 0x07;
    h.CharsetFlags = header[1] & 0xF8;
    h.CharsetCount = (header[2] & 0x7F) + 1;
    h.UsesNewRasterAddresses = (header[2] & 0x80) != 0;
    // Checked before any section is read, because RowBytes sets the size of the screen section and
    // so the place of all that follow.
    if (h.RowBytes != 32 && h.RowBytes != 40 && h.RowBytes != 48)
        throw EG2fFormatError(AppMessageTextFmt("Nieobslugiwana szerokosc G2F: %d bajtow na wiersz.", {h.RowBytes}));
    if (h.PixelCode != 1 && h.PixelCode != 2 && h.PixelCode != 4 && h.PixelCode != 5 && h.PixelCode != 6)
        throw EG2fFormatError(AppMessageTextFmt("Nieobslugiwany kod trybu G2F: %d.", {h.PixelCode}));

    auto sizeOf = [&h](const TSection& section) -> std::int64_t {
        if (section.Size == ScreenSize) return std::int64_t(h.RowBytes) * ScreenRows;
        if (section.Size == CharsetSize) return std::int64_t(h.CharsetCount) * 1024;
        return section.Size;
    };
    // Takes the position before reading, so that the note holds the section's start. With 40 bytes
    // per row the screen starts at 3 and is 1,200 bytes long, and the character sets start at
    // 1,203.
    auto readSection = [&](const TSection& section) {
        const std::size_t offset = reader.Position();
        const std::int64_t size = sizeOf(section);
        if (section.Target != nullptr) (*document).*(section.Target) = reader.ReadBytes(size, section.Label);
        else reader.Skip(size, section.Label);
        note(section.Label, offset, static_cast<std::size_t>(size));
    };
    for (const TSection& section : RequiredSections) readSection(section);
    for (const TSection& section : OptionalSections) {
        // Reading stops at the first section that does not fit whole. No bytes left is a normal
        // end without a warning; 5 bytes left before a 16-byte section give a warning and become
        // the trailing data below.
        if (static_cast<std::int64_t>(reader.Remaining()) < sizeOf(section)) {
            if (reader.Remaining() > 0)
                document->FWarnings.push_back(
                    AppMessageTextFmt("Starszy lub skrocony wariant G2F konczy sie przed sekcja \"%s\".",
                                      {AppMessageText(section.Label)}));
            break;
        }
        readSection(section);
    }
    if (reader.Remaining() > 0) {
        const std::size_t offset = reader.Position();
        const std::size_t size = reader.Remaining();
        constexpr std::string_view trailingLabel = AppMessageDefault("Dane koncowe");
        document->TrailingData = reader.ReadBytes(static_cast<std::int64_t>(size), trailingLabel);
        note(trailingLabel, offset, size);
    }
    // Equal to TotalBytes at this point, since the trailing read has taken whatever was left.
    document->BytesConsumed = static_cast<std::int32_t>(reader.Position());
    document->TotalBytes = static_cast<std::int32_t>(data.size());
    DeriveFlags(*document);
    return document;
}

// --- conversion ---

std::uint8_t FromGraph2FontNibble(unsigned v)
{
    static constexpr std::uint8_t map[16] = {8, 4, 5, 6, 7, 0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 15};
    // The mask lets a caller pass a whole byte and have its low nibble translated.
    return map[v & 15];
}

// Decodes single values of a document for the conversion. PMG objects are numbered 0 to 7, player
// p being 2p and its missile 2p + 1. Only a reference is kept, so the document must outlive the
// converter.
class TConverter {
public:
    explicit TConverter(const TG2fDocument& document) : D(document) {}

    // A row without a mode byte counts as blank, as it does in DeriveFlags.
    int RowClass(int row) const
    {
        return row < static_cast<int>(D.GraphicsModes.size()) ? G2fRowModeClass(D.GraphicsModes[static_cast<std::size_t>(row)])
                                                               : 0;
    }

    // Bit 7 of the table byte is ignored. A missing table byte or a set beyond the header's count
    // throws, so the result is always below CharsetCount.
    int RowSet(int row) const
    {
        if (row >= static_cast<int>(D.CharsetTable.size()))
            throw EG2fImportError(AppMessageTextFmt("Brak przypisania charsetu dla wiersza %d.", {row}));
        const int set = D.CharsetTable[static_cast<std::size_t>(row)] & 0x7F;
        if (set >= D.Header.CharsetCount)
            throw EG2fImportError(AppMessageTextFmt("Wiersz %d wskazuje nieistniejacy charset %d.", {row, set}));
        return set;
    }

    std::uint16_t Word(int object, int line) const
    {
        const std::size_t at = 512u * static_cast<std::size_t>(object) + 2u * static_cast<std::size_t>(line);
        if (line < 0 || line > 255 || at + 1 >= D.PmgInfo.size())
            throw EG2fImportError(AppMessageTextFmt("Brak danych PMG obiektu %d dla linii %d.", {object, line}));
        return static_cast<std::uint16_t>(D.PmgInfo[at] | (D.PmgInfo[at + 1] << 8));
    }

    // Bit 15 hides the object on that line.
    bool Visible(int object, int line) const { return (Word(object, line) & 0x8000) == 0; }

    // Adds 32 to the low byte and wraps at 256: 48 gives 80, 240 gives 16. A hidden object gets 0,
    // which is outside the visible picture.
    static std::uint8_t Position(std::uint16_t word)
    {
        return (word & 0x8000) != 0 ? 0 : static_cast<std::uint8_t>(((word & 0xFF) + 32) % 256);
    }

    // Bits 8 to 11 count from one: 1 gives 0, 2 gives 1, 4 gives 3. Zero is caught first because
    // (0 - 1) & 3 would give 3.
    static std::uint8_t SizeCode(std::uint16_t word)
    {
        if ((word & 0x0F00) == 0) return 0;
        return static_cast<std::uint8_t>(((word >> 8) - 1) & 3);
    }

    // Builds the low six bits of PRIOR, also on lines where the players are hidden. Bits 12 to 14
    // of player 0's word select the priority order; bits 12 and 13 of player 1's word add the
    // fifth player and mixed player colours. Selector 3 with bit 12 set in the second word gives
    // 0x08 | 0x10 = 0x18. The two GTIA mode bits are left to AdjustForRow.
    std::uint8_t Priority(int line) const
    {
        const std::uint16_t w0 = Word(0, line);
        const std::uint16_t w1 = Word(2, line);
        std::uint8_t value;
        switch ((w0 >> 12) & 7) {
        case 0: value = 0x04; break;
        case 1: value = 0x02; break;
        case 3: value = 0x08; break;
        case 4: value = 0x00; break;
        default: value = 0x01; break;
        }
        if ((w1 & 0x1000) != 0) value |= 0x10;
        if ((w1 & 0x2000) != 0) value |= 0x20;
        return value;
    }

    // Prefers the mode bits in saved register 27, the place of PRIOR in GTIA. If the section is
    // too short or those bits are zero, the header's pixel code decides.
    std::uint8_t GtiaBits() const
    {
        if (D.GtiaRegisters.size() >= 28 && (D.GtiaRegisters[27] & 0xC0) != 0) return D.GtiaRegisters[27] & 0xC0;
        switch (D.Header.PixelCode) {
        case 4: return 0x40;
        case 5: return 0x80;
        case 6: return 0xC0;
        default: return 0;
        }
    }

    // Sets the two GTIA mode bits for a row and keeps the other six. Class 4 takes them from
    // GtiaBits, classes 1 to 3 clear them and a blank row leaves them alone: 0x44 stays 0x44 on a
    // blank row but becomes 0x04 on a class 2 row.
    std::uint8_t AdjustForRow(std::uint8_t prior, int row) const
    {
        const int rowClass = RowClass(row);
        if (rowClass == 0) return prior;
        if (rowClass == 4) return static_cast<std::uint8_t>((prior & 0x3F) | GtiaBits());
        return prior & 0x3F;
    }

    // The register state of one line, with hidden objects at position 0. The indexes rely on the
    // order of TDliPmgRegister: player positions at 0 to 3, missile positions at 4 to 7, player
    // sizes at 8 to 11. Without PMG only PRIOR is filled in and PmgInfo is not read.
    TDliPmgRegisters LineRegisters(int line) const
    {
        TDliPmgRegisters r = ClearDliPmgRegisters();
        if (!D.HasPmg) {
            r[TDliPmgRegister::dprPRIOR] = D.GtiaRegisters.size() >= 28 ? D.GtiaRegisters[27] & 0x3F : 0;
            return r;
        }
        unsigned missileSizes = 0;
        for (int p = 0; p < 4; ++p) {
            const std::uint16_t player = Word(2 * p, line);
            const std::uint16_t missile = Word(2 * p + 1, line);
            r[static_cast<std::size_t>(p)] = Position(player);
            r[static_cast<std::size_t>(4 + p)] = Position(missile);
            r[static_cast<std::size_t>(8 + p)] = SizeCode(player);
            // Two bits per missile: code 1 for missile 0 and code 3 for missile 2 give 1 | (3 <<
            // 4) = 0x31.
            missileSizes |= static_cast<unsigned>(SizeCode(missile)) << (2 * p);
        }
        r[TDliPmgRegister::dprSIZEM] = static_cast<std::uint8_t>(missileSizes);
        r[TDliPmgRegister::dprPRIOR] = Priority(line);
        return r;
    }

    const TG2fDocument& D;
};

} // namespace
} // namespace orvik::g2f_file_cpp

namespace orvik {

// A negative count is refused before the cast to unsigned, which would turn it into a huge one.
// Callers move FPosition only after this check, so a failed read leaves the reader where it was.
void TG2fReader::Require(std::int64_t ACount, std::string_view ASection) const
{
    if (ACount < 0)
        throw EG2fFormatError(
            AppMessageTextFmt("Nieprawidlowy rozmiar sekcji \"%s\": %d.", {AppMessageText(ASection), ACount}));
    if (static_cast<std::uint64_t>(ACount) > Remaining())
        throw EG2fFormatError(
            AppMessageTextFmt("Plik G2F konczy sie w sekcji \"%s\" (offset %d, potrzeba %d, pozostalo %d).",
                              {AppMessageText(ASection), FPosition, ACount, Remaining()}));
}

std::vector<std::uint8_t> TG2fReader::ReadBytes(std::int64_t ACount, std::string_view ASection)
{
    Require(ACount, ASection);
    std::vector<std::uint8_t> bytes(FData.begin() + static_cast<std::ptrdiff_t>(FPosition),
                                    FData.begin() + static_cast<std::ptrdiff_t>(FPosition + static_cast<std::size_t>(ACount)));
    FPosition += static_cast<std::size_t>(ACount);
    return bytes;
}

void TG2fReader::Skip(std::int64_t ACount, std::string_view ASection)
{
    Require(ACount, ASection);
    FPosition += static_cast<std::size_t>(ACount);
}

// Accepts the same five codes as Read, so the throw concerns documents that were not made by Read.
TAtariGraphicsMode G2fGraphicsMode(std::uint8_t APixelCode)
{
    using enum TAtariGraphicsMode;
    switch (APixelCode) {
    case 1: return agmHiresChar;
    case 2: return agmFiveColorChar;
    case 4: return agmGtiaSixteenShades;
    case 5: return agmGtiaNineColor;
    case 6: return agmGtiaSixteenColors;
    default: throw EG2fImportError(AppMessageTextFmt("Nieobslugiwany kod trybu G2F: %d.", {APixelCode}));
    }
}

// 0 and 255 are blank rows, 1 to 3 stand for themselves, and 4 to 254 share class 4, the only
// class that gets GTIA mode bits in AdjustForRow.
int G2fRowModeClass(std::uint8_t AModeByte)
{
    if (AModeByte == 0 || AModeByte == 255) return 0;
    if (AModeByte <= 3) return AModeByte;
    return 4;
}

std::unique_ptr<TG2fDocument> ReadG2fDocument(std::span<const std::uint8_t> AData)
{
    return g2f_file_cpp::Read(AData);
}

// Tests the section sizes itself before indexing into them, because it takes any document and not
// only one fresh from Read.
TAtariImportPayload ConvertG2fDocument(const std::filesystem::path& AFileName, const TG2fDocument* ADocument)
{
    using namespace g2f_file_cpp;
    using enum TAtariColorRegister;
    if (ADocument == nullptr) throw EG2fImportError(AppMessageText("Brak dokumentu G2F do importu."));
    const TG2fDocument& d = *ADocument;
    const TConverter c(d);
    const std::size_t rowBytes = static_cast<std::size_t>(d.Header.RowBytes);
    if (rowBytes == 0 || d.ScreenData.size() < rowBytes * ScreenRows)
        throw EG2fImportError(AppMessageText("Dane ekranu G2F sa niekompletne."));
    if (d.Header.CharsetCount < 1 || d.CharsetData.size() < static_cast<std::size_t>(d.Header.CharsetCount) * 1024)
        throw EG2fImportError(AppMessageText("Dane charsetow G2F sa niekompletne."));

    TAtariImportPayload p;
    p.SourceFileName = AFileName.string();
    p.Format = TAtariBinaryImportFormat::aifG2f;
    p.GraphicsMode = G2fGraphicsMode(d.Header.PixelCode);
    p.ProportionalPixels = d.LegacyOptions.size() >= 3 && (d.LegacyOptions[2] & 0x20) != 0;
    p.RowBytes = d.Header.RowBytes;
    p.Height = Scanlines;
    p.Width = PixelsPerPackedByte(PixelPackingForMode(p.GraphicsMode)) * p.RowBytes;

    // The zeros are the final content of blank rows, which the loop skips without looking at their
    // set.
    p.PackedPixels.assign(rowBytes * Scanlines, 0);
    const bool nine = p.GraphicsMode == agmGtiaNineColor;
    for (int i = 0; i < ScreenRows; ++i) {
        if (c.RowClass(i) == 0) continue;
        const int set = c.RowSet(i);
        for (int j = 0; j < 8; ++j)
            for (std::size_t k = 0; k < rowBytes; ++k) {
                const int character = d.ScreenData[static_cast<std::size_t>(i) * rowBytes + k] & 0x7F;
                const std::size_t source = static_cast<std::size_t>(set) * 1024 + static_cast<std::size_t>(character) * 8 +
                                           static_cast<std::size_t>(j);
                if (source >= d.CharsetData.size())
                    throw EG2fImportError(
                        AppMessageTextFmt("Znak %d z charsetu %d wychodzi poza dane pliku.", {character, set}));
                std::uint8_t b = d.CharsetData[source];
                // Each nibble is one pixel in this mode, and only here do the file's pixel values
                // need translating.
                if (nine) b = static_cast<std::uint8_t>((FromGraph2FontNibble(b >> 4) << 4) | FromGraph2FontNibble(b));
                p.PackedPixels[static_cast<std::size_t>(8 * i + j) * rowBytes + k] = b;
            }
    }

    if (d.PlayfieldColors.size() < 1280)
        throw EG2fImportError(AppMessageText("Brak pelnej tablicy kolorow playfieldu."));
    if (d.PmgColors.size() < 1024) throw EG2fImportError(AppMessageText("Brak pelnej tablicy kolorow PMG."));
    static constexpr TAtariColorRegister playfield[5] = {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2, acrCOLPF3};
    auto lineColors = [&d](int line) {
        TAtariColorRegisters colors = DefaultColorRegisters();
        for (std::size_t t = 0; t < 5; ++t) colors[playfield[t]] = d.PlayfieldColors[256 * t + static_cast<std::size_t>(line)];
        for (std::size_t t = 0; t < 4; ++t) colors[t] = d.PmgColors[256 * t + static_cast<std::size_t>(line)];
        return colors;
    };
    p.ColorRegisters = lineColors(0);
    p.HasColorRegisters = true;

    p.SourceGraphicsModeRows = d.GraphicsModes;
    p.HasMixedGraphicsModes = d.HasMixedGraphicsModes;
    p.HasBlankGraphicsRows = d.HasBlankGraphicsRows;
    p.HasUnsupportedRasterProgram = d.HasRasterProgram;
    p.HasUnsupportedVbxe = d.HasVbxe;

    // Must come before LineRegisters(0), which reads the words of all eight objects when HasPmg is
    // set.
    if (d.HasPmg && d.PmgInfo.size() != 4096)
        throw EG2fImportError(AppMessageText("Tablica parametrow PMG G2F jest niekompletna."));
    const TDliPmgRegisters line0 = c.LineRegisters(0);
    const std::uint8_t gtiaBits = c.GtiaBits();
    // The GTIA bits are put in first so that a blank first row keeps them; a row 0 of class 1 to 3
    // clears them again.
    const std::uint8_t prior0 =
        c.AdjustForRow(static_cast<std::uint8_t>((line0[TDliPmgRegister::dprPRIOR] & 0x3F) | gtiaBits), 0);
    // The order is fixed and ends up with 22 values: PRIOR at index 2, read again below, SIZEM at
    // 5, the four player and missile colours at 6 to 9, then positions and player sizes from 10.
    p.PmgRegisters = {1, 128, prior0, 3, 62, line0[TDliPmgRegister::dprSIZEM]};
    for (std::size_t i = 0; i < 4; ++i) p.PmgRegisters.push_back(p.ColorRegisters[i]);
    for (std::size_t i = 0; i < 12; ++i) p.PmgRegisters.push_back(line0[i]);
    p.PmgResolution = 1;
    p.PmgBasePage = 128;
    p.HasPmgDisplayLineOffset = true;
    p.PmgDisplayLineOffset = 8;

    if (d.HasPmg) {
        if (d.SpriteMask.size() != 2048)
            throw EG2fImportError(AppMessageText("Dane ksztaltow PMG G2F sa niekompletne."));
        p.HasPmg = true;
        p.HasPmgVisibility = true;
        for (int q = 0; q < 4; ++q)
            for (int l = 0; l < Scanlines; ++l) {
                if (c.Visible(2 * q, l)) p.PmgPlayerVisible[static_cast<std::size_t>(q)] = true;
                if (c.Visible(2 * q + 1, l)) p.PmgMissileVisible[static_cast<std::size_t>(q)] = true;
            }
        p.PmgMemory.assign(2048, 0);
        p.PmgMissileOffset = 768;
        p.PmgPlayerOffsets = {1024, 1280, 1536, 1792};
        for (int l = 0; 8 + l < 256; ++l) {
            const std::size_t row = static_cast<std::size_t>(8 + l);
            std::uint8_t missiles = 0;
            for (int q = 0; q < 4; ++q) {
                const std::size_t shape = 512u * static_cast<std::size_t>(q) + static_cast<std::size_t>(l);
                if (c.Visible(2 * q, l)) p.PmgMemory[p.PmgPlayerOffsets[static_cast<std::size_t>(q)] + row] = d.SpriteMask[shape];
                if (c.Visible(2 * q + 1, l)) {
                    // The four missiles share one byte per line, two bits each; missile 2 owns
                    // bits 4 and 5.
                    const std::uint8_t m = d.SpriteMask[shape + 256];
                    if ((m & 0x80) != 0) missiles |= static_cast<std::uint8_t>(1u << (2 * q));
                    if ((m & 0x40) != 0) missiles |= static_cast<std::uint8_t>(1u << (2 * q + 1));
                }
            }
            p.PmgMemory[768 + row] = missiles;
        }
    }

    p.DliEntrySize = AtariDliEntrySize;
    TAtariColorRegisters previousColors = p.ColorRegisters;
    TDliPmgRegisters previousPmg = line0;
    // Takes PRIOR as stored in the payload, after the adjustment for row 0, so that the first
    // difference is measured against the base registers the importer receives.
    previousPmg[TDliPmgRegister::dprPRIOR] = p.PmgRegisters[2];
    for (int i = 0; i < Scanlines; ++i) {
        const TAtariColorRegisters colors = lineColors(i);
        // Starting from the previous line lets hidden objects keep their position and size, so
        // hiding one causes no register change by itself.
        TDliPmgRegisters pmg = previousPmg;
        if (d.HasPmg) {
            unsigned sizes = 0, mask = 0;
            for (int q = 0; q < 4; ++q) {
                const std::size_t player = static_cast<std::size_t>(q);
                if (c.Visible(2 * q, i)) {
                    pmg[player] = TConverter::Position(c.Word(2 * q, i));
                    pmg[8 + player] = TConverter::SizeCode(c.Word(2 * q, i));
                }
                if (c.Visible(2 * q + 1, i)) {
                    pmg[4 + player] = TConverter::Position(c.Word(2 * q + 1, i));
                    sizes |= static_cast<unsigned>(TConverter::SizeCode(c.Word(2 * q + 1, i))) << (2 * q);
                    mask |= 3u << (2 * q);
                }
            }
            // Compares only the bit pairs of visible missiles. With 0x31 before and only missile 0
            // visible at code 1, sizes is 1 and mask 3, both sides are 1 and 0x31 is kept; code 3
            // would differ and store 0x03.
            if ((sizes & mask) != (previousPmg[TDliPmgRegister::dprSIZEM] & mask))
                pmg[TDliPmgRegister::dprSIZEM] = static_cast<std::uint8_t>(sizes);
            pmg[TDliPmgRegister::dprPRIOR] = c.Priority(i);
        } else {
            pmg[TDliPmgRegister::dprPRIOR] = c.LineRegisters(i)[TDliPmgRegister::dprPRIOR];
        }
        // The mode bits are carried on from the line above, so they can change only on a line
        // divisible by 8, where AdjustForRow looks at the new row's class.
        pmg[TDliPmgRegister::dprPRIOR] = static_cast<std::uint8_t>((pmg[TDliPmgRegister::dprPRIOR] & 0x3F) |
                                                                   (previousPmg[TDliPmgRegister::dprPRIOR] & 0xC0));
        if (i % 8 == 0) pmg[TDliPmgRegister::dprPRIOR] = c.AdjustForRow(pmg[TDliPmgRegister::dprPRIOR], i / 8);
        if (i > 0 &&
            AppendChangedDliEntry(p.DliData, static_cast<std::uint16_t>(i), previousColors, previousPmg, colors, pmg))
            ++p.DliEntryCount;
        previousColors = colors;
        previousPmg = pmg;
    }
    p.HasDli = p.DliEntryCount > 0;

    // Only pixel codes 1 and 2 pass on their characters and sets; the other modes are delivered as
    // packed pixels alone.
    if (d.Header.PixelCode == 1 || d.Header.PixelCode == 2) {
        p.HasCharacterData = true;
        p.HasExactCharacterData = true;
        p.CharacterScreenWidth = d.Header.RowBytes;
        p.CharacterScreenHeight = ScreenRows;
        p.CharacterSetCount = d.Header.CharsetCount;
        p.CharacterSetData.assign(d.CharsetData.begin(),
                                  d.CharsetData.begin() + static_cast<std::ptrdiff_t>(d.Header.CharsetCount) * 1024);
        p.CharacterScreenData.assign(d.ScreenData.begin(),
                                     d.ScreenData.begin() + static_cast<std::ptrdiff_t>(rowBytes * ScreenRows));
        // RowSet runs for all 30 rows here, so a blank row that names a missing set throws,
        // although the bitmap loop passed over it.
        for (int i = 0; i < ScreenRows; ++i) p.CharacterLineSets.push_back(static_cast<std::uint8_t>(c.RowSet(i)));
        for (std::uint8_t cell : p.CharacterScreenData) p.CharacterAttributes.push_back(cell & 0x80);
    }
    p.ScreenGeometry = DefaultScreenGeometry(p.Width, GetAtariGraphicsModeInfo(p.GraphicsMode).PixelAspectX);
    return p;
}

} // namespace orvik

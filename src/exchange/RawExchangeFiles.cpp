/*
 * Writes and reads pixel, mask and player/missile data without headers. Since such a file says
 * nothing of its own shape, reading first works out the byte count from the size given by the
 * caller, takes that many bytes from the start and reports whether more follow. For writing, each
 * file's content is built in memory and then handed to the atomic writer, or to a file group when
 * several files belong together. The binary memory file and the assembly source take their
 * player/missile bytes from the same builder, so the two agree.
 */
#include "exchange/RawExchangeFiles.h"

#include "model/AtariPixelPacking.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <fstream>
#include <functional>
#include <system_error>

namespace orvik::raw_exchange_files_cpp {
namespace {

// Turns the pointer into a reference, so the exporters below check for a missing document once,
// before they do any work.
const TPmgDocument& RequirePmg(const TPmgDocument* document)
{
    if (document == nullptr) throw Exception(AppMessageText("Brak dokumentu PMG do eksportu."));
    return *document;
}

// Reads the first ARequired bytes; a shorter file raises the message made of its size.
std::vector<std::uint8_t> ReadLeadingBytes(const std::filesystem::path& fileName, std::size_t required,
                                           const std::function<std::string(std::uint64_t)>& shortMessage,
                                           bool& fileIsLonger)
{
    // Cleared first, so the flag is false whenever the function raises.
    fileIsLonger = false;
    std::error_code error;
    const bool isFile = std::filesystem::is_regular_file(fileName, error);
    // The size is asked only of a regular file, so an error from the first call is not cleared by
    // a second one. A folder gives size 0 here and is refused below as a file that cannot be
    // opened.
    const std::uintmax_t size = isFile ? std::filesystem::file_size(fileName, error) : 0;
    std::ifstream in(fileName, std::ios::binary);
    if (!isFile || error || !in)
        throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\".", {fileName.string()}));
    // The message is built only on this path, from the size actually found.
    if (size < required) throw Exception(shortMessage(static_cast<std::uint64_t>(size)));

    std::vector<std::uint8_t> bytes(required);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(required));
    // Catches a file that became shorter after its size was taken, as well as a plain read error.
    if (static_cast<std::size_t>(in.gcount()) != required)
        throw EReadError(AppMessageTextFmt("Blad odczytu pliku \"%s\".", {fileName.string()}));
    fileIsLonger = size > required;
    return bytes;
}

// The extension goes before the suffix is added: "hero.pmg" with "p0" becomes "hero_p0.pmg", not
// "hero.pmg_p0.pmg".
std::filesystem::path ObjectFileName(const std::filesystem::path& fileName, const std::string& suffix)
{
    std::filesystem::path result = fileName;
    result.replace_extension();
    result += "_" + suffix + ".pmg";
    return result;
}

} // namespace
} // namespace orvik::raw_exchange_files_cpp

namespace orvik {


std::int32_t RawImageDataSize(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode)
{
    return PackedImageSize(AWidth, AHeight, AMode);
}

void UnpackRawImageData(TPixelImage* AImage, TAtariGraphicsMode AMode, std::span<const std::uint8_t> AData)
{
    UnpackImagePixels(AImage, AMode, AData);
}

std::vector<std::uint8_t> ReadRawImageFile(const std::filesystem::path& AFileName, std::int32_t AWidth,
                                           std::int32_t AHeight, TAtariGraphicsMode AMode, bool& AFileIsLonger)
{
    AFileIsLonger = false;
    if (AWidth <= 0 || AHeight <= 0) throw Exception(AppMessageText("Rozmiar obrazu musi byc wiekszy od zera."));
    // Multiplied in 64 bits, because 65536 by 65536 would overflow 32 bits before the limit could
    // refuse it. Passing this check also bounds the buffer allocated later.
    if (std::int64_t(AWidth) * AHeight > MaxImagePixelCount)
        throw Exception(AppMessageTextFmt("Obraz jest za duzy: %dx%d.", {AWidth, AHeight}));
    const auto required = static_cast<std::size_t>(RawImageDataSize(AWidth, AHeight, AMode));
    const auto message = [&](std::uint64_t ASize) {
        return AppMessageTextFmt("Plik ma %d bajtow, a obraz %dx%d wymaga %d bajtow.",
                                 {ASize, AWidth, AHeight, required});
    };
    return raw_exchange_files_cpp::ReadLeadingBytes(AFileName, required, message, AFileIsLonger);
}

std::vector<std::uint8_t> ReadRawMaskFile(const std::filesystem::path& AFileName, std::int32_t AWidth,
                                          std::int32_t AHeight, bool& AFileIsLonger)
{
    AFileIsLonger = false;
    if (AWidth <= 0 || AHeight <= 0) throw Exception(AppMessageText("Rozmiar maski musi byc wiekszy od zera."));
    if (std::int64_t(AWidth) * AHeight > MaxImagePixelCount)
        throw Exception(AppMessageTextFmt("Maska jest za duza: %dx%d.", {AWidth, AHeight}));
    // The bits are counted over the whole mask, without padding at the end of a row: 10 by 3 is 30
    // bits, and (30 + 7) / 8 gives 4 bytes.
    const std::size_t required = static_cast<std::size_t>((std::int64_t(AWidth) * AHeight + 7) / 8);
    const auto message = [&](std::uint64_t ASize) {
        return AppMessageTextFmt("Plik ma %d bajtow, a maska %dx%d wymaga %d bajtow.",
                                 {ASize, AWidth, AHeight, required});
    };
    return raw_exchange_files_cpp::ReadLeadingBytes(AFileName, required, message, AFileIsLonger);
}

void WriteRawImageFile(const std::filesystem::path& AFileName, const TPixelImage* AImage, TAtariGraphicsMode AMode)
{
    // The pixels are packed before the writer is called, so an exception from packing leaves the
    // file alone.
    WriteFileAtomic(AFileName, PackImagePixels(AImage, AMode));
}

void WriteRawMaskFile(const std::filesystem::path& AFileName, const TMaskLayer* AMask)
{
    if (AMask == nullptr) throw Exception(AppMessageText("Brak maski do zapisania."));
    WriteFileAtomic(AFileName, AMask->PackBits());
}

// Lays out a block of memory with one byte per line for each player and one shared byte per line
// for the four missiles. Each target line i takes its bytes from a source line, which is i itself
// unless a positive shift is asked for.
std::vector<std::uint8_t> BuildPmgMemoryImage(const TPmgDocument* ADocument, int AVerticalShift)
{
    const TPmgDocument& document = raw_exchange_files_cpp::RequirePmg(ADocument);
    // Starts as zeros; the areas outside the missiles and players, and lines without a source,
    // stay that way.
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(document.MemorySize()), 0);
    const int lines = document.ActiveLineCount();
    const int perRow = PmgScanlinesPerRow(&document);
    const int offset = PmgDisplayLineOffset(&document);
    const std::size_t missiles = document.MissileMemoryOffset();
    for (int i = 0; i < lines; ++i) {
        // C++ division truncates toward zero, as the shift rule wants.
        const int source = AVerticalShift <= 0 ? i : ((i - offset) * perRow + AVerticalShift) / perRow + offset;
        // Lines pulled from beyond the last one are left blank.
        if (source < 0 || source >= lines) continue;
        memory[missiles + static_cast<std::size_t>(i)] = SwapMissileBitPairs(document.GetMissileLineByte(source));
        for (int p = 0; p < 4; ++p)
            memory[document.PlayerMemoryOffset(p) + static_cast<std::size_t>(i)] = document.GetPlayerByte(p, source);
    }
    return memory;
}

void WritePmgMemoryFile(const std::filesystem::path& AFileName, const TPmgDocument* ADocument)
{
    WriteFileAtomic(AFileName, BuildPmgMemoryImage(ADocument, 0));
}

void WritePmgObjectFiles(const std::filesystem::path& AFileName, const TPmgDocument* ADocument)
{
    const TPmgDocument& document = raw_exchange_files_cpp::RequirePmg(ADocument);
    const int lines = document.ActiveLineCount();
    // One buffer serves all the files; each loop below refills every line of it before it is
    // staged.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(lines));
    TAtomicFileGroup files;
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < lines; ++i) bytes[static_cast<std::size_t>(i)] = document.GetPlayerByte(p, i);
        files.Stage(raw_exchange_files_cpp::ObjectFileName(AFileName, Format("p%d", {p})), bytes);
    }
    for (int i = 0; i < lines; ++i)
        bytes[static_cast<std::size_t>(i)] = SwapMissileBitPairs(document.GetMissileLineByte(i));
    files.Stage(raw_exchange_files_cpp::ObjectFileName(AFileName, "missiles"), bytes);
    for (int m = 0; m < 4; ++m) {
        // Missile m sits in bits 2m and 2m + 1 of the document's byte: for m = 2, $30 >> 4 & 3
        // gives 3. The lone pair then goes through the same swap as the joint missile byte.
        for (int i = 0; i < lines; ++i)
            bytes[static_cast<std::size_t>(i)] =
                SwapMissileBitPairs(static_cast<std::uint8_t>((document.GetMissileLineByte(i) >> (2 * m)) & 3));
        files.Stage(raw_exchange_files_cpp::ObjectFileName(AFileName, Format("m%d", {m})), bytes);
    }
    // Nothing is committed until all nine files have been staged.
    files.Commit();
}

// Builds the source as a list of lines: equates first, then a pmg_init routine that ends in rts,
// then labels and the memory as data. The routine only stores registers; it does not copy
// pmg_memory to the page written to PMBASE.
std::string BuildPmgAssemblySource(const TPmgDocument* ADocument)
{
    const TPmgDocument& document = raw_exchange_files_cpp::RequirePmg(ADocument);
    std::vector<std::string> lines = {
        "; Orvik - eksport PMG",
        "; Blok zawiera inicjalizacje Player/Missile Graphics oraz pelna pamiec PMG.",
        "; Umieszczenie pmg_memory pod adresem zgodnym z PMBASE zalezy od kodu gry/linkera.",
        "",
        "HPOSP0  = $D000", "HPOSP1  = $D001", "HPOSP2  = $D002", "HPOSP3  = $D003",
        "HPOSM0  = $D004", "HPOSM1  = $D005", "HPOSM2  = $D006", "HPOSM3  = $D007",
        "SIZEP0  = $D008", "SIZEP1  = $D009", "SIZEP2  = $D00A", "SIZEP3  = $D00B",
        "SIZEM   = $D00C", "GRACTL  = $D01D",
        "COLPM0  = $D012", "COLPM1  = $D013", "COLPM2  = $D014", "COLPM3  = $D015",
        "PRIOR   = $D01B", "PMBASE  = $D407", "SDMCTL  = $022F",
        "",
    };
    lines.push_back(Format("PMG_BASE_PAGE = $%2.2x", {document.BasePage()}));
    lines.push_back(Format("PMG_MEMORY_SIZE = %d", {document.MemorySize()}));
    lines.push_back(Format("PMG_MISSILES_OFFSET = $%4.4x", {document.MissileMemoryOffset()}));
    for (int p = 0; p < 4; ++p)
        lines.push_back(Format("PMG_PLAYER%d_OFFSET = $%4.4x", {p, document.PlayerMemoryOffset(p)}));

    lines.push_back("");
    lines.push_back("pmg_init");
    auto store = [&lines](std::uint8_t value, const std::string& target) {
        lines.push_back(Format("    lda #$%2.2x", {value}));
        lines.push_back("    sta " + target);
    };
    store(document.BasePage(), "PMBASE");
    // $022F is the system's shadow of the DMA control register, so the setting reaches the
    // hardware at the next vertical blank that copies it.
    store(document.Sdmctl(), "SDMCTL");
    store(document.Gractl(), "GRACTL");
    store(document.Priority(), "PRIOR");
    for (int p = 0; p < 4; ++p) store(document.PlayerColors()[p], Format("COLPM%d", {p}));
    // A hidden player is stored at position 0, which lies off the visible screen; its shape stays
    // in the memory block.
    for (int p = 0; p < 4; ++p)
        store(document.PlayerVisible()[p] ? document.PlayerHPos()[p] : 0, Format("HPOSP%d", {p}));
    for (int m = 0; m < 4; ++m)
        store(document.MissileVisible()[m] ? document.MissileHPos()[m] : 0, Format("HPOSM%d", {m}));
    for (int p = 0; p < 4; ++p) store(document.PlayerSize()[p], Format("SIZEP%d", {p}));
    // One store is enough here, since a single register holds the sizes of the four missiles.
    store(document.MissileSize(), "SIZEM");
    lines.push_back("    rts");

    lines.push_back("");
    lines.push_back("pmg_missiles = pmg_memory + PMG_MISSILES_OFFSET");
    for (int p = 0; p < 4; ++p) lines.push_back(Format("pmg_player%d = pmg_memory + PMG_PLAYER%d_OFFSET", {p, p}));

    lines.push_back("");
    lines.push_back("pmg_memory");
    const std::vector<std::uint8_t> memory = BuildPmgMemoryImage(&document, 0);
    // Sixteen bytes to a line, so 1,024 bytes make 64 lines; the inner bound also allows a shorter
    // last one.
    for (std::size_t start = 0; start < memory.size(); start += 16) {
        std::string row = "    .byte ";
        for (std::size_t i = start; i < memory.size() && i < start + 16; ++i) {
            if (i != start) row += ',';
            row += Format("$%2.2x", {memory[i]});
        }
        lines.push_back(row);
    }

    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

void WritePmgAssemblyFile(const std::filesystem::path& AFileName, const TPmgDocument* ADocument)
{
    WriteFileAtomic(AFileName, BuildPmgAssemblySource(ADocument));
}

} // namespace orvik

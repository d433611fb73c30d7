/*
 * Converts address text to 16-bit values and back, and answers questions about the export inputs.
 * Addresses pass through one chain: the prefix is stripped, the digits are read as hex, and the
 * strict reader only turns a missing result into a message. The height and availability checks
 * look at the inputs directly, while the status text runs the whole build and assembly. Nothing is
 * kept between calls, so their order does not matter.
 */
#include "exchange/XexExportPreview.h"

#include "exchange/XexAssembler.h"
#include "exchange/XexDliCode.h"
#include "model/CharacterGraphics.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/IntegerText.h"
#include "platform/TextFiles.h"

#include <algorithm>

namespace orvik {

namespace xex_export_preview_cpp {

// The digits after an optional "$" or "0x"; a sign is no part of an address.
std::optional<std::string_view> AddressDigits(std::string_view AText)
{
    std::string_view text = TrimBlanks(AText);
    if (text.empty()) return std::nullopt;
    // One prefix at most is dropped, so "$0x20" keeps its "0x". The size test keeps a lone "0" as
    // a digit.
    if (text.front() == '$')
        text.remove_prefix(1);
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    return text;
}

} // namespace xex_export_preview_cpp

using namespace xex_export_preview_cpp;

std::optional<std::uint16_t> ParseXexAddressLenient(const std::string& AText)
{
    const auto digits = AddressDigits(AText);
    std::uint64_t value = 0;
    // The 0xFFFF ceiling keeps the cast below from cutting off high bits; "2000" without a prefix
    // still gives $2000, that is 8192.
    if (!digits || !ReadIntegerDigits(*digits, 16, 0xFFFF, value)) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::uint16_t ParseXexAddressStrict(const std::string& AText, const std::string& AName)
{
    // Checked first because the lenient reader returns the same empty result for blank and for
    // malformed text.
    if (TrimBlanks(AText).empty()) throw Exception(AppMessageTextFmt("%s nie moze byc pusty.", {AName}));
    const auto value = ParseXexAddressLenient(AText);
    if (!value) throw Exception(AppMessageTextFmt("%s musi byc adresem hex z zakresu $0000..$FFFF.", {AName}));
    return *value;
}

std::string FormatXexAddress(std::uint16_t AAddress) { return Format("$%4.4x", {int(AAddress)}); }

int XexVisibleHeight(const TXexProgramInputs& AInputs)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AInputs.GraphicsMode);
    const int aspect = AInputs.ProportionalPixels ? std::max(1, info.PixelAspectX) : 1;
    // Character rows are 8 lines high: 24 rows give 192, or 384 at aspect 2. Without a document or
    // rows, the image height is used instead.
    if (info.CharacterMode && AInputs.CharacterDocument != nullptr &&
        AInputs.CharacterDocument->Screen().Height() >= 1)
        return aspect * AInputs.CharacterDocument->Screen().Height() * 8;
    return AInputs.Image != nullptr ? aspect * AInputs.Image->Height() : 0;
}

bool XexPmgAvailable(const TPmgDocument* ADocument)
{
    return ADocument != nullptr && ADocument->Enabled() && ADocument->HasData();
}

bool XexDliAvailable(const TDliColorProgram* AProgram, int AVisibleHeight)
{
    return HasXexDliEntries(AProgram, AVisibleHeight);
}

bool XexCharacterSetsChange(const TXexProgramInputs& AInputs)
{
    if (!GetAtariGraphicsModeInfo(AInputs.GraphicsMode).CharacterMode || AInputs.CharacterDocument == nullptr)
        return false;
    const TCharacterScreen& screen = AInputs.CharacterDocument->Screen();
    // Comparing with row 0 is enough, since any two differing rows cannot both match it.
    for (int row = 1; row < screen.Height(); ++row)
        if (screen.GetLineCharacterSet(row) != screen.GetLineCharacterSet(0)) return true;
    return false;
}

std::string XexExportPreviewStatus(const TXexProgramInputs& AInputs, bool AAssemblySource)
{
    try {
        const std::string source = BuildXexSourceText(AInputs);
        const TXexSegments segments = AssembleXexSource(source);
        // Two bytes for the file's $FFFF header, then four per segment for its start and end
        // addresses: segments of 100 and 2 bytes give 2 + 104 + 6 = 112.
        std::int64_t xexSize = 2;
        for (const TXexSegment& segment : segments) xexSize += std::int64_t(segment.Data.size()) + 4;
        const int count = static_cast<int>(segments.size());
        if (AAssemblySource)
            return AppTextFmt("xex_export.preview.asm_ready",
                              "Gotowe: %d segmentow, kod ASM %d B (XEX po zlozeniu: %d B).",
                              {count, std::int64_t(source.size()), xexSize});
        return AppTextFmt("xex_export.preview.xex_ready", "Gotowe: %d segmentow, plik XEX %d B.", {count, xexSize});
    } catch (const std::exception& error) {
        return AppText("xex_export.preview.error", "Nie mozna zbudowac wyniku:") + " " + error.what();
    }
}

} // namespace orvik

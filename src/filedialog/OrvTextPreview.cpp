// The beginning of text and source files. Files of Atari tools come from Windows machines, so a
// text without byte-order mark that is not valid UTF-8 is read as Windows-1250.
#include "filedialog/OrvExchangePreviewProviders.h"

#include "filedialog/OrvPreviewDrawing.h"
#include "platform/Hash.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvik::orv_text_preview_cpp {
namespace {

// Limits for requests that bring none of their own: a zero or negative value in the request
// selects these.
constexpr std::int32_t DefaultMaxTextBytes = 65536;
constexpr std::int32_t DefaultMaxTextCharacters = 12000;
// A zero byte beyond this range goes unnoticed and the file is still shown as text.
constexpr std::size_t BinaryProbeBytes = 4096;

// Windows-1250 from $80 on; the five unassigned bytes keep their own code, as Windows reads them.
constexpr std::array<char16_t, 128> Windows1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The length of the valid UTF-8 prefix of the text; a sequence cut by the end counts as invalid.
std::size_t ValidUtf8Length(std::string_view AText)
{
    std::size_t i = 0;
    while (i < AText.size()) {
        const auto lead = static_cast<unsigned char>(AText[i]);
        std::size_t length = 0;
        // min is the smallest code point that needs the sequence's length. It exposes overlong
        // forms: C0 80 decodes to 0, below 0x80, and is refused.
        char32_t min = 0, code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, min = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = lead & 0x07;
        } else {
            // A continuation byte without a lead (80 to BF), or F8 and above, cannot start a
            // character.
            return i;
        }
        // Checked before the loop below, so that AText[i + k] stays inside the text.
        if (AText.size() - i < length)
            return i;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(AText[i + k]);
            if ((next & 0xC0) != 0x80)
                return i;
            // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
            // 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Well-formed bits are not enough: overlong forms, codes above 0x10FFFF and UTF-16
        // surrogates end the valid prefix too.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return i;
}

std::string Windows1250ToUtf8(std::string_view ABytes)
{
    std::string text;
    text.reserve(ABytes.size() + ABytes.size() / 4);
    for (const char c : ABytes) {
        // Plain char may be signed; without the cast a byte from $80 on could turn negative and
        // index outside the table.
        const auto byte = static_cast<unsigned char>(c);
        AppendUtf8(text, byte < 0x80 ? char32_t(byte) : char32_t(Windows1250High[byte - 0x80]));
    }
    return text;
}

// The first bytes of a character that a read stopped inside of.
bool IsCutSequence(std::string_view ATail)
{
    // A character has at most four bytes, so a cut one leaves one to three.
    if (ATail.empty() || ATail.size() > 3)
        return false;
    const auto lead = static_cast<unsigned char>(ATail[0]);
    // 0 for a byte that cannot lead a sequence, which makes the size test below fail.
    const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    return ATail.size() < length && std::all_of(ATail.begin() + 1, ATail.end(), [](char c) {
               return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
           });
}

// By the byte-order mark, else UTF-8 when valid, else Windows-1250. ACut: the read stopped at the
// byte limit, so a character cut there is dropped instead of spoiling the whole text.
std::string DecodeTextBytes(std::string_view ABytes, bool ACut)
{
    const bool utf8Bom = ABytes.starts_with(Utf8Bom);
    if (!utf8Bom) {
        // Used only to recognise the other byte-order marks; without one its text is discarded and
        // the raw bytes are judged below.
        const TTextFileContent content = DecodeText(ABytes);
        if (content.HadBom)
            return content.Text;
    } else {
        ABytes.remove_prefix(Utf8Bom.size());
    }
    const std::size_t valid = ValidUtf8Length(ABytes);
    // After the trim the size equals valid, so the next test takes the text as UTF-8. With "ab" E2
    // 82 and ACut, valid is 2 and "ab" is returned; without ACut the same four bytes are read as
    // Windows-1250.
    if (valid < ABytes.size() && ACut && IsCutSequence(ABytes.substr(valid)))
        ABytes = ABytes.substr(0, valid);
    // A UTF-8 mark settles the encoding: invalid bytes after it are passed on unchanged.
    if (utf8Bom || valid == ABytes.size())
        return std::string(ABytes);
    // The choice holds for the whole text, so one invalid byte also turns its valid multi-byte
    // sequences into Windows-1250 characters.
    return Windows1250ToUtf8(ABytes);
}

// The byte length of the first ACharacters characters of UTF-8 text.
std::size_t CharacterPrefixBytes(std::string_view AText, std::size_t ACharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        // Continuation bytes are not counted, so the returned offset falls on the start of a
        // character. For "aéb" and a limit of 2 the result is 3, just before "b".
        if ((static_cast<unsigned char>(AText[i]) & 0xC0) == 0x80)
            continue;
        if (characters == ACharacters)
            return i;
        ++characters;
    }
    return AText.size();
}

} // namespace
} // namespace orvik::orv_text_preview_cpp

namespace orvik {

namespace otp_cpp = orv_text_preview_cpp;

bool IsTextPreviewFormat(TOrvFileFormatId AFormatId)
{
    using enum TOrvFileFormatId;
    switch (AFormatId) {
    case offPmgAssembly:
    case offDliAssembly:
    case offXexAssembly:
    case offWorldMapManifest:
    case offAssemblySource:
    case offFastBasicSource:
    case offMadPascalSource:
    case offTextFile:
    case offAppTextsJson: return true;
    default: return false;
    }
}

bool TTextPreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    return IsTextPreviewFormat(ARequest.FormatId);
}

// Two limits apply in turn: bytes while reading, then characters after decoding. Either one marks
// the model as truncated.
void TTextPreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    const std::int64_t byteLimit = ARequest.MaxTextBytes > 0 ? ARequest.MaxTextBytes : otp_cpp::DefaultMaxTextBytes;
    const std::size_t characterLimit = static_cast<std::size_t>(
        ARequest.MaxTextCharacters > 0 ? ARequest.MaxTextCharacters : otp_cpp::DefaultMaxTextCharacters);

    const std::int64_t fileSize = PreviewFileSize(ARequest.FileName);
    const std::vector<std::uint8_t> data = ReadPreviewFileBytes(ARequest.FileName, 0, std::min(fileSize, byteLimit));
    // Compared with the bytes really read, so a short read counts as cut as well.
    const bool cut = static_cast<std::int64_t>(data.size()) < fileSize;
    AModel.SetTruncated(cut);
    const std::size_t probe = std::min(data.size(), otp_cpp::BinaryProbeBytes);
    // An empty file has an empty probe range and passes as text.
    if (std::find(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(probe), 0) !=
        data.begin() + static_cast<std::ptrdiff_t>(probe)) {
        AModel.SetState(TOrvFilePreviewState::ofpsUnsupported);
        return;
    }

    const std::string text = otp_cpp::DecodeTextBytes(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), cut);
    // Line ends are unified before counting, so each break uses two characters of the limit.
    std::string excerpt = JoinLines(SplitLines(text), "\r\n");
    const std::size_t keep = otp_cpp::CharacterPrefixBytes(excerpt, characterLimit);
    if (keep < excerpt.size()) {
        excerpt.resize(keep);
        // Set only to true here, which keeps the mark left by the byte limit.
        AModel.SetTruncated(true);
    }
    AModel.SetTextExcerpt(excerpt);
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

} // namespace orvik

/*
 * Checks how a plain text file becomes the excerpt of a preview: how its bytes are decoded, where
 * the text is cut and which files are turned away. Most tests write their bytes to a file in a
 * test folder, run the text provider on it and read the finished model. The last one asks the
 * provider about formats directly, with no file behind the name.
 */
#include "filedialog/ExchangePreviewSupport.h"

#include <gtest/gtest.h>

namespace orvik::orv_text_preview_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvFilePreviewState;
using namespace std::string_literals;

// A limit of zero leaves the provider's default in force. The folder object ends with this call,
// so the returned model must already hold its text.
std::unique_ptr<TOrvFilePreviewModel> PreviewOf(const std::string& ABytes, std::int32_t AMaxBytes = 0,
                                                std::int32_t AMaxCharacters = 0)
{
    test::TTestFolder folder;
    TOrvFilePreviewRequest request = test::PreviewRequest(folder.Write("notes.txt", ABytes), offTextFile);
    request.MaxTextBytes = AMaxBytes;
    request.MaxTextCharacters = AMaxCharacters;
    return test::RunPreview<TTextPreviewProvider>(request);
}

TEST(TextPreview, DecodesByMarkThenUtf8ThenWindows1250AndEndsEveryLineWithCrLf)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::int32_t MaxBytes, MaxCharacters;
        std::string Excerpt;
        bool Truncated;
    };
    // The CR LF added after the last line counts towards the character limit: "ab" fills a limit
    // of 4 exactly, while two letters under a limit of 2 come without it. A limit of 2 bytes
    // splits the letter after "a"; its stray first byte is dropped and does not send the text to
    // Windows-1250.
    const std::vector<TCase> cases = {
        {"line ends", "a\nb\r\nc\rd", 0, 0, "a\r\nb\r\nc\r\nd\r\n", false},
        {"utf-8", "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", 0, 0, "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\n", false},
        {"utf-8 mark", "\xEF\xBB\xBFgr\xC4\x99", 0, 0, "gr\xC4\x99\r\n", false},
        {"windows-1250", "\x9C\xB9\xA3\xBF\x80", 0, 0, "\xC5\x9B\xC4\x85\xC5\x81\xC5\xBC\xE2\x82\xAC\r\n", false},
        {"one bad byte makes all 1250", "\xC5\x82 \xB3", 0, 0, "\xC4\xB9\xE2\x80\x9A \xC5\x82\r\n", false},
        {"byte limit", "abcdef", 4, 0, "abcd\r\n", true},
        {"character cut by the byte limit", "a\xC4\x85z", 2, 0, "a\r\n", true},
        {"character limit counts characters", "\xC4\x85\xC4\x99xyz", 0, 2, "\xC4\x85\xC4\x99", true},
        {"limit reached exactly", "ab", 0, 4, "ab\r\n", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto model = PreviewOf(c.Bytes, c.MaxBytes, c.MaxCharacters);
        ASSERT_EQ(model->State(), ofpsReady);
        EXPECT_EQ(model->TextExcerpt(), c.Excerpt);
        EXPECT_EQ(model->Truncated(), c.Truncated);
        EXPECT_TRUE(model->Metadata().empty());
        EXPECT_EQ(model->PageCount(), 0);
    }
}

TEST(TextPreview, DefaultLimitsReadSixtyFourKilobytesAndKeepTwelveThousandCharacters)
{
    const std::string bytes(70000, 'x');
    // 65536 of the 70000 bytes are kept, and the closing CR LF comes on top of them.
    auto model = PreviewOf(bytes, 0, 100000);
    EXPECT_EQ(model->TextExcerpt().size(), 65536u + 2u);
    EXPECT_TRUE(model->Truncated());

    // The character limit ends the text inside its single line, so no CR LF follows.
    model = PreviewOf(bytes, 100000, 0);
    EXPECT_EQ(model->TextExcerpt(), std::string(12000, 'x'));
    EXPECT_TRUE(model->Truncated());
}

TEST(TextPreview, NulInTheFirstFourKilobytesMakesTheFileUnsupported)
{
    // Index 4095 is the last byte of the first 4096, index 4096 the first one past them.
    auto withNulAt = [](std::size_t AIndex) {
        std::string bytes(6000, 'a');
        bytes[AIndex] = '\0';
        return bytes;
    };
    EXPECT_EQ(PreviewOf(withNulAt(0))->State(), ofpsUnsupported);
    EXPECT_EQ(PreviewOf(withNulAt(4095))->State(), ofpsUnsupported);
    // The s suffix keeps the zeros; a plain literal would end at the first one.
    EXPECT_EQ(PreviewOf("\xFF\xFEh\0i\0"s)->State(), ofpsUnsupported) << "UTF-16 text holds NULs";
    EXPECT_EQ(PreviewOf(withNulAt(4096))->State(), ofpsReady);
    EXPECT_EQ(PreviewOf(withNulAt(4999))->State(), ofpsReady);
}

TEST(TextPreview, TakesTheSourceAndTextFormatsOnly)
{
    const TTextPreviewProvider provider;
    for (TOrvFileFormatId id : {offPmgAssembly, offDliAssembly, offXexAssembly, offWorldMapManifest, offAssemblySource,
                                offFastBasicSource, offMadPascalSource, offTextFile, offAppTextsJson})
        EXPECT_TRUE(provider.CanPreview(test::PreviewRequest("x", id))) << static_cast<int>(id);
    for (TOrvFileFormatId id : {offUnknown, offAllFiles, offProject, offXex, offPng, offVclStyle, offPmgSet})
        EXPECT_FALSE(provider.CanPreview(test::PreviewRequest("x", id))) << static_cast<int>(id);
}

} // namespace
} // namespace orvik::orv_text_preview_tests

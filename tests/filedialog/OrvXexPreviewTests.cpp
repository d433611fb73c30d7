/*
 * Tests the reading of Atari XEX files for the preview and the picture of the memory their
 * segments fill. Most tests build a file byte by byte, run the provider on it and compare the
 * listed lines, the warning and the picture size. The last test passes segments straight to the
 * drawing function and probes single pixels, as the provider's tests look no further than the
 * picture's size.
 */
#include "filedialog/ExchangePreviewSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvik::orv_xex_preview_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvFilePreviewState;
using test::TByteBuilder;

// A segment header and its bytes, all AFill.
TByteBuilder& Segment(TByteBuilder& AFile, int AStart, int AEnd, int AFill = 0xEA)
{
    // The end address belongs to the segment, so $2000-$20FF takes 256 bytes. AEnd must not be
    // below AStart, or the count would turn into a huge unsigned number.
    return AFile.Word(AStart).Word(AEnd).Fill(static_cast<std::size_t>(AEnd - AStart + 1), AFill);
}

std::unique_ptr<TOrvFilePreviewModel> PreviewOf(const std::string& ABytes)
{
    test::TTestFolder folder;
    return test::RunPreview<TXexPreviewProvider>(test::PreviewRequest(folder.Write("game.xex", ABytes), offXex));
}

TEST(XexPreview, BrokenStructureIsAnErrorNamingTheSegment)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Message;
    };
    // A leading $FFFF is a marker and no segment, so a file of nothing else reads like an empty
    // one. In the "three bytes" case one byte is left after the marker, too few for a header. The
    // last case shows that one good segment does not save a file whose next header is cut.
    const std::vector<TCase> cases = {
        {"marker only", TByteBuilder().Word(0xFFFF).Data, "Plik XEX nie zawiera zadnego segmentu."},
        {"empty file", "", "Plik XEX nie zawiera zadnego segmentu."},
        {"three bytes", TByteBuilder().Bytes({0xFF, 0xFF, 0x00}).Data, "Obciety naglowek segmentu XEX."},
        {"end below start", TByteBuilder().Word(0xFFFF).Word(0x2000).Word(0x1FFF).Data,
         "Nieprawidlowy zakres segmentu XEX: $2000-$1FFF."},
        {"data cut short", TByteBuilder().Word(0xFFFF).Word(0x2000).Word(0x2003).Fill(3, 0).Data,
         "Obciete dane segmentu XEX $2000-$2003."},
        {"cut header after a good segment", Segment(TByteBuilder().Word(0xFFFF), 0x2000, 0x2000).Bytes({0x00, 0x30}).Data,
         "Obciety naglowek segmentu XEX."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto model = PreviewOf(c.Bytes);
        EXPECT_EQ(model->State(), ofpsError);
        EXPECT_EQ(model->Warning(), c.Message);
        EXPECT_EQ(model->PageCount(), 0) << "nothing of a broken file is shown";
    }
}

TEST(XexPreview, ListsSegmentsPayloadAndTheLastWrittenRunAndInitAddresses)
{
    TByteBuilder file;
    file.Word(0xFFFF);
    Segment(file, 0x2000, 0x20FF);
    file.Word(0x02E0).Word(0x02E1).Bytes({0x00, 0x20});
    // Markers may stand before any header; a word $FFFF is never a start address.
    file.Word(0xFFFF).Word(0xFFFF);
    // The later write to $02E0 replaces the $2000 given before, as it would in memory. The low
    // byte comes first, so 00 30 reads as $3000.
    file.Word(0x02E0).Word(0x02E1).Bytes({0x00, 0x30});
    // Only one byte of INITAD: no init line.
    file.Word(0x02E3).Word(0x02E3).Bytes({0x40});

    const auto model = PreviewOf(file.Data);
    ASSERT_EQ(model->State(), ofpsReady);
    // The payload is 256 + 2 + 2 + 1 = 261 bytes; headers and markers are not counted.
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Segmenty: 4", "Dane segmentow: 261 B",
                                                           "1: $2000-$20FF (256 B)", "2: $02E0-$02E1 (2 B)",
                                                           "3: $02E0-$02E1 (2 B)", "4: $02E3-$02E3 (1 B)",
                                                           "RUNAD: $3000"}));
    EXPECT_EQ(model->Warning(), "");
    EXPECT_EQ(model->ImageWidth(), 640);
    // The height is 18 pixels plus 13 for each bar: 18 + 4 * 13 = 70.
    EXPECT_EQ(model->ImageHeight(), 70);

    TByteBuilder init;
    // One segment covers both address words, and the init line comes last. The file also starts
    // without a marker and is still read.
    Segment(init, 0x02E0, 0x02E3, 0x12);
    EXPECT_EQ(PreviewOf(init.Data)->Metadata().back(), "INITAD: $1212");
}

TEST(XexPreview, ManySegmentsAreListedAndDrawnOnlyUpToTheirLimits)
{
    TByteBuilder twenty;
    for (int i = 0; i < 20; ++i) Segment(twenty, 0x1000 * i, 0x1000 * i);
    const auto model = PreviewOf(twenty.Data);
    ASSERT_EQ(model->State(), ofpsReady);
    // Two summary lines come before the list, which stops at 12 segments.
    EXPECT_EQ(model->Metadata().size(), 2u + 12u);
    EXPECT_EQ(model->Metadata().back(), "12: $B000-$B000 (1 B)");
    EXPECT_EQ(model->Warning(), "Pokazano pierwszych 12 segmentow.");
    EXPECT_EQ(model->ImageWidth(), 640);
    // The picture has a larger limit than the list: 18 + 16 * 13 = 226.
    EXPECT_EQ(model->ImageHeight(), 226) << "16 bars";

    TByteBuilder tooMany;
    // One segment more than the limit, all at the same address, so overlapping is not what is
    // refused.
    for (int i = 0; i < 4097; ++i) Segment(tooMany, 0x4000, 0x4000);
    EXPECT_EQ(PreviewOf(tooMany.Data)->Warning(), "Plik XEX zawiera wiecej niz 4096 segmentow.");
}

TEST(XexPreview, FileAboveSixteenMegabytesIsRefusedBeforeReading)
{
    test::TTestFolder folder;
    const auto file = folder.Write("big.xex", "");
    // One byte more than 16 * 1024 * 1024. The file is stretched without writing any data; its
    // zeros would parse as one-byte segments, so the message expected below shows that the size
    // was checked first.
    std::filesystem::resize_file(file, 16777217);
    const auto model = test::RunPreview<TXexPreviewProvider>(test::PreviewRequest(file, offXex));
    EXPECT_EQ(model->State(), ofpsError);
    EXPECT_EQ(model->Warning(), "Plik XEX jest za duzy do bezpiecznej analizy podgladu.");
}

TEST(XexSegmentMap, BarsSpanTheirAddressesWithAMinimumWidthAndCycleEightColours)
{
    // The three bars to be probed come first. The pairs after them fill the places up to the ninth
    // segment, where the colours start again.
    const TXexPreviewSegments segments = {{0xC000, 0xFFFF}, {0x0000, 0x0000}, {0x2000, 0x2FFF}, {0, 1}, {0, 1},
                                          {0, 1},           {0, 1},           {0, 1},           {0x0000, 0x0000}};
    const TRgbImage map = XexSegmentMapBitmap(segments);
    ASSERT_EQ(map.Width, 640);
    // 18 + 9 * 13 = 135.
    ASSERT_EQ(map.Height, 135);
    const TRgbPixel background = 0xFF1E1E1E, frame = 0xFF585858;
    const TRgbPixel first = 0xFFFFB847, second = 0xFF8BD14F, third = 0xFF4BB0E0;
    struct TProbe {
        std::int32_t X, Y;
        TRgbPixel Expected;
    };
    // The 64 KB of memory are spread over 608 pixels from x = 16: $C000 lands on 16 + 456 = 472,
    // and $2000-$2FFF covers 92 to 129. Bars are 8 pixels high and 13 apart from y = 12, so the
    // ninth starts at 12 + 8 * 13 = 116.
    for (const TProbe& p : std::vector<TProbe>{
             {471, 12, background}, {472, 12, first},   {622, 19, first},  {472, 20, background}, // $C000-$FFFF
             {16, 25, second},      {17, 25, second},   {18, 25, background},                     // one byte: 2 px
             {91, 38, background},  {92, 38, third},    {129, 38, third},  {130, 38, background}, // $2000-$2FFF
             {17, 116, first},                                                                     // colour 8 = 0
             {16, 7, frame},        {623, 127, frame},  {300, 127, frame}, {300, 128, background}, {15, 60, background},
         }) {
        SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
        EXPECT_EQ(map.Row(p.Y)[p.X], p.Expected);
    }
    // One bar would need 31 pixels; the picture is no lower than 64.
    EXPECT_EQ(XexSegmentMapBitmap({{0x2000, 0x2000}}).Height, 64);
}

} // namespace
} // namespace orvik::orv_xex_preview_tests

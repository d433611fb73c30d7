// The segments of an Atari executable: a list of address ranges and a bar chart of where they load.
#include "filedialog/OrvExchangePreviewProviders.h"

#include "filedialog/OrvPreviewDrawing.h"
#include "platform/AppText.h"
#include "platform/BinaryIO.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <array>

namespace orvik::orv_xex_preview_cpp {
namespace {

constexpr std::int64_t XexMaxFileSize = 16777216;
// Checked before a segment is stored, so 4096 are accepted and the next one is refused.
constexpr std::size_t XexMaxSegments = 4096;
// The text list and the chart stop at different counts: of 20 segments, 12 are listed, 16 get a
// bar, and the warning speaks of 12.
constexpr std::size_t XexListedSegments = 12;
constexpr std::size_t XexDrawnSegments = 16;

// RUNAD at $02E0-$02E1, INITAD at $02E2-$02E3.
constexpr std::uint32_t VectorFirst = 0x02E0;
constexpr std::uint32_t VectorLast = 0x02E3;

// Collects the four bytes from VectorFirst on as the segments load them. Has and Word take 0 for
// RUNAD and 2 for INITAD. A vector counts only when both of its bytes were written, which may
// happen in different segments; Word joins them low byte first, so $00 $20 reads as $2000.
struct TVectorBytes {
    std::array<std::uint8_t, 4> Value{};
    std::array<bool, 4> Written{};

    bool Has(std::size_t AIndex) const { return Written[AIndex] && Written[AIndex + 1]; }
    std::uint16_t Word(std::size_t AIndex) const
    {
        return static_cast<std::uint16_t>(Value[AIndex] | (Value[AIndex + 1] << 8));
    }
};

// Low byte first. The caller must have made sure that two bytes are left.
std::uint16_t WordAt(const std::vector<std::uint8_t>& AData, std::size_t APos)
{
    return static_cast<std::uint16_t>(AData[APos] | (AData[APos + 1] << 8));
}

// Bar edge over 608 pixels for an address 0..65536, rounded half away from zero.
std::int32_t BarX(std::uint32_t AAddress) { return 16 + static_cast<std::int32_t>((AAddress * 608u + 32768u) / 65536u); }

} // namespace
} // namespace orvik::orv_xex_preview_cpp

namespace orvik {

namespace oxp_cpp = orv_xex_preview_cpp;

TRgbImage XexSegmentMapBitmap(const TXexPreviewSegments& ASegments)
{
    static constexpr std::array<std::uint32_t, 8> BarColors = {0xFFB847, 0x8BD14F, 0x4BB0E0, 0xDB6ECF,
                                                               0xE8C86F, 0xE6798A, 0xA0B557, 0x588BD2};
    const std::size_t count = std::min(ASegments.size(), oxp_cpp::XexDrawnSegments);
    // Each bar takes 13 pixels of height and 18 are left for the margins, with 64 as the least: 3
    // segments give 57 and thus 64, 16 give 226.
    const std::int32_t height = std::max<std::int32_t>(64, static_cast<std::int32_t>(count) * 13 + 18);
    TRgbImage picture(640, height, PreviewRgb(0x1E1E1E));
    const TRgbPixel frame = PreviewRgb(0x585858);
    FillPreviewRect(picture, 16, 7, 624, 8, frame);
    FillPreviewRect(picture, 16, height - 8, 624, height - 7, frame);
    FillPreviewRect(picture, 16, 7, 17, height - 7, frame);
    FillPreviewRect(picture, 623, 7, 624, height - 7, frame);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t left = oxp_cpp::BarX(ASegments[i].StartAddress);
        // EndAddress is inclusive, hence the + 1. A short segment is widened to two pixels where
        // the frame's edge at 624 leaves room: $02E0-$02E1 has both edges at 23 and is drawn from
        // 23 to 25.
        const std::int32_t right =
            std::min(624, std::max(left + 2, oxp_cpp::BarX(std::uint32_t(ASegments[i].EndAddress) + 1)));
        const std::int32_t top = static_cast<std::int32_t>(i) * 13 + 12;
        FillPreviewRect(picture, left, top, right, top + 8, PreviewRgb(BarColors[i % BarColors.size()]));
    }
    return picture;
}

bool TXexPreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    return ARequest.FormatId == TOrvFileFormatId::offXex;
}

// Parses the whole file before the model is touched, so a damaged one ends in an exception and no
// half-filled preview. The vectors are tracked along the way, because only the load order tells
// which bytes stand at the end.
void TXexPreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    if (PreviewFileSize(ARequest.FileName) > oxp_cpp::XexMaxFileSize)
        throw Exception(AppText("file_dialog.preview.xex_too_large",
                                "Plik XEX jest za duzy do bezpiecznej analizy podgladu."));
    const std::vector<std::uint8_t> data =
        ReadFileBytes(ARequest.FileName, static_cast<std::size_t>(oxp_cpp::XexMaxFileSize));

    TXexPreviewSegments segments;
    oxp_cpp::TVectorBytes vectors;
    std::int64_t payload = 0;
    std::size_t p = 0;
    while (p < data.size()) {
        // Marker words may stand before any segment, several in a row, or be absent. Those at the
        // very end are no error, which is why the size is tested again before a header is
        // demanded; a single leftover byte does count as a truncated header.
        while (data.size() - p >= 2 && oxp_cpp::WordAt(data, p) == 0xFFFF)
            p += 2;
        if (p == data.size())
            break;
        if (data.size() - p < 4)
            throw Exception(AppText("file_dialog.preview.xex_truncated_header", "Obciety naglowek segmentu XEX."));
        const std::uint16_t start = oxp_cpp::WordAt(data, p);
        const std::uint16_t end = oxp_cpp::WordAt(data, p + 2);
        p += 4;
        if (end < start)
            throw Exception(AppTextFmt("file_dialog.preview.xex_invalid_range",
                                       "Nieprawidlowy zakres segmentu XEX: $%4.4X-$%4.4X.", {start, end}));
        // Computed in std::size_t because a segment of $0000-$FFFF holds 65536 bytes, one more
        // than 16 bits can express.
        const std::size_t size = std::size_t(end) - start + 1;
        if (data.size() - p < size)
            throw Exception(AppTextFmt("file_dialog.preview.xex_truncated_segment",
                                       "Obciete dane segmentu XEX $%4.4X-$%4.4X.", {start, end}));
        if (segments.size() >= oxp_cpp::XexMaxSegments)
            throw Exception(AppTextFmt("file_dialog.preview.xex_too_many_segments",
                                       "Plik XEX zawiera wiecej niz %d segmentow.",
                                       {static_cast<std::int64_t>(oxp_cpp::XexMaxSegments)}));
        segments.push_back({start, end});
        // Overlapping segments count in full here.
        payload += static_cast<std::int64_t>(size);
        // Later segments overwrite earlier bytes, as the loader does.
        const std::uint32_t first = std::max<std::uint32_t>(start, oxp_cpp::VectorFirst);
        // first and last cut the segment down to the vector bytes. Without an overlap first
        // exceeds last and the loop does not run. For $0200-$02FF it visits $02E0-$02E3, taken
        // from offsets $E0-$E3 of the segment's data.
        const std::uint32_t last = std::min<std::uint32_t>(end, oxp_cpp::VectorLast);
        for (std::uint32_t address = first; address <= last; ++address) {
            const std::size_t slot = address - oxp_cpp::VectorFirst;
            vectors.Value[slot] = data[p + (address - start)];
            vectors.Written[slot] = true;
        }
        p += size;
    }
    if (segments.empty())
        throw Exception(AppText("file_dialog.preview.xex_no_segments", "Plik XEX nie zawiera zadnego segmentu."));

    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.xex_segments", "Segmenty"),
                                         static_cast<std::int64_t>(segments.size())}));
    AModel.AddMetadata(Format("%s: %d B", {AppText("file_dialog.preview.xex_payload", "Dane segmentow"), payload}));
    for (std::size_t i = 0; i < std::min(segments.size(), oxp_cpp::XexListedSegments); ++i) {
        const TXexPreviewSegment& segment = segments[i];
        AModel.AddMetadata(Format("%d: $%4.4X-$%4.4X (%d B)",
                                  {static_cast<std::int64_t>(i + 1), segment.StartAddress, segment.EndAddress,
                                   std::int64_t(segment.EndAddress) - segment.StartAddress + 1}));
    }
    if (segments.size() > oxp_cpp::XexListedSegments)
        AModel.SetWarning(AppTextFmt("file_dialog.preview.xex_segments_limited", "Pokazano pierwszych %d segmentow.",
                                     {static_cast<std::int64_t>(oxp_cpp::XexListedSegments)}));
    if (vectors.Has(0))
        AModel.AddMetadata(Format("RUNAD: $%4.4X", {vectors.Word(0)}));
    if (vectors.Has(2))
        AModel.AddMetadata(Format("INITAD: $%4.4X", {vectors.Word(2)}));

    CopyBitmapToModel(XexSegmentMapBitmap(segments), AModel);
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

} // namespace orvik

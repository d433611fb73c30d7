#include "exchange/PngRowFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orvik::png_row_filter_tests {
namespace {

// A row with the zeros the filters may read before it.
struct TLeadRow {
    std::vector<std::uint8_t> Bytes;
    explicit TLeadRow(std::size_t ALength) : Bytes(PngRowLead + ALength, 0) {}
    std::uint8_t* Data() { return Bytes.data() + PngRowLead; }
};

// The SSE2 path and the plain one agree on every filter's weight, the choice and the filtered
// bytes, whatever the width leaves after the last sixteen bytes. The second alphabet keeps to the
// values around the signed wrap and zero, so that Paeth's distances tie and saturate often.
// (Without SSE2 both calls take the plain path.)
TEST(PngRowFilter, BothPathsGiveTheSameBytes)
{
    std::mt19937 random(11);
    const std::vector<std::uint8_t> edges = {0, 1, 2, 126, 127, 128, 129, 130, 253, 254, 255};
    std::vector<std::size_t> widths;
    for (std::size_t w = 1; w <= 40; ++w) widths.push_back(w);
    for (const std::size_t w : {341, 342, 1023, 1024}) widths.push_back(w);
    for (const std::size_t bpp : {3, 4})
        for (const bool edgeValues : {false, true})
            for (const std::size_t width : widths)
                for (int trial = 0; trial < 4; ++trial) {
                    SCOPED_TRACE(std::to_string(bpp) + " bytes a pixel, " + std::to_string(width) + " wide" +
                                 (edgeValues ? ", edge values" : ""));
                    const std::size_t length = width * bpp;
                    TLeadRow row(length), above(length);
                    for (std::size_t i = 0; i < length; ++i) {
                        row.Data()[i] = edgeValues ? edges[random() % edges.size()] : static_cast<std::uint8_t>(random());
                        above.Data()[i] =
                            edgeValues ? edges[random() % edges.size()] : static_cast<std::uint8_t>(random());
                    }
                    EXPECT_EQ(PngFilterWeights(row.Data(), above.Data(), length, bpp, TPngFilterPath::Fast),
                              PngFilterWeights(row.Data(), above.Data(), length, bpp, TPngFilterPath::Plain));
                    for (const bool oneRow : {false, true})
                        EXPECT_EQ(ChoosePngFilter(row.Data(), above.Data(), length, bpp, oneRow, TPngFilterPath::Fast),
                                  ChoosePngFilter(row.Data(), above.Data(), length, bpp, oneRow, TPngFilterPath::Plain));
                    for (const TPngFilter filter : {pfNone, pfSub, pfUp, pfAverage, pfPaeth}) {
                        std::vector<std::uint8_t> fast(length), plain(length);
                        ApplyPngFilter(filter, row.Data(), above.Data(), fast.data(), length, bpp,
                                       TPngFilterPath::Fast);
                        ApplyPngFilter(filter, row.Data(), above.Data(), plain.data(), length, bpp,
                                       TPngFilterPath::Plain);
                        EXPECT_EQ(fast, plain) << "filter " << int(filter);
                    }
                }
}

} // namespace
} // namespace orvik::png_row_filter_tests

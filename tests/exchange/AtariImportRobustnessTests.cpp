// Damaged and hostile files: listing and importing either work or raise the program's own
// errors; nothing crashes and no foreign exception escapes.
#include "exchange/AtariBinaryExport.h"
#include "exchange/AtariBinaryImport.h"
#include "exchange/G2fFile.h"
#include "model/PixelImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace orvik::atari_import_robustness_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Makes an undamaged file with the program's own exporter. The pattern steps through every pixel
// code the mode allows, so no code is missing from the data.
Bytes Exported(TAtariGraphicsMode mode, int width, int height, bool proportional, TAtariBinaryExportFormat format,
               bool pmg = false)
{
    TPixelImage image(width, height);
    image.SetMaxPixelValue(MaxPixelValueForMode(mode));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, static_cast<std::uint8_t>((x / 3 + y / 2) % (MaxPixelValueForMode(mode) + 1)));
    TAtariExportPayload payload =
        BuildAtariExportPayload(1, "s", &image, mode, DefaultColorRegisters(), proportional, {});
    if (pmg) {
        // The payload comes from a bare image and has no sprites, so they are written in
        // afterwards, laid out for 1024 bytes: missiles at 384, then four players of 128 bytes
        // from 512 up.
        payload.HasPmg = true;
        payload.PmgResolution = 0;
        payload.PmgMemory.assign(1024, 0x3C);
        payload.PmgMissileOffset = 384;
        payload.PmgPlayerOffsets = {512, 640, 768, 896};
        payload.PmgRegisters.assign(22, 0x41);
    }
    TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(format);
    FitAtariBinaryExportOptions(options, payload);
    return BuildAtariBinaryExportData(payload, options);
}

// Puts the file together by position alone: no block carries a name or length, so changing the
// size of one moves all that follow. With compression on, the same bytes go behind a plain G2FZLIB
// mark as one zlib stream.
Bytes G2f(std::uint8_t pixelCode, bool compressed)
{
    Bytes data = {40, pixelCode, 1};
    data.insert(data.end(), 1200, 0x05);
    data.insert(data.end(), 2048, 0x5A);
    data.insert(data.end(), 30, 1);
    data.insert(data.end(), 1280 + 1024, 0x24);
    for (int i = 0; i < 4096; ++i) data.push_back(i % 2 == 0 ? 0x40 : (i % 6 == 1 ? 0x80 : 0x12));
    data.insert(data.end(), 2048, 0x3C);
    data.insert(data.end(), 1 + 2 * 69600 + 256 + 5760, 0);
    data.insert(data.end(), 30, 0x0F);
    data.insert(data.end(), 210 + 16 + 1 + 1280 + 3, 0);
    if (!compressed) return data;
    // compressBound gives the largest size the result can have. compress then replaces it with the
    // size really used, and the buffer is cut to that before the mark goes in front.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes packed(size);
    EXPECT_EQ(compress(packed.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
    packed.resize(size);
    const std::string magic = "G2FZLIB";
    packed.insert(packed.begin(), magic.begin(), magic.end());
    return packed;
}

Bytes AtrView()
{
    // JSON behind a UTF-8 byte-order mark, with bytes written as pairs of hex digits: Chars holds
    // six cells for 3 x 2, Lines one value for each of the two rows. The first page has only a
    // name, so the reader meets missing page fields too.
    const std::string text =
        "\xEF\xBB\xBF{\"Version\":\"2023\",\"ColoredGfx\":\"1\",\"Colors\":\"0A000204060816\",\"Data\":\"" +
        std::string(2048, '3') + std::string(2048, 'C') +
        "\",\"Width\":3,\"Height\":2,\"Chars\":\"010283048506\",\"Lines\":\"0102\",\"Pages\":[{\"Name\":\"A\"},"
        "{\"View\":\"81\",\"SelectedFont\":\"02\",\"Width\":1,\"Height\":1}]}";
    return Bytes(text.begin(), text.end());
}

struct TSample {
    std::string Name;
    Bytes Data;
};

std::vector<TSample> Samples()
{
    using enum TAtariGraphicsMode;
    using enum TAtariBinaryExportFormat;
    return {
        {"a.gr8", Exported(agmMonoHires, 320, 192, false, abfGr8)},
        {"a.g10", Exported(agmGtiaNineColor, 80, 48, true, abfG10)},
        {"a.mic", Exported(agmFourColorWide, 160, 96, true, abfMic)},
        {"a.mchraw", Exported(agmMonoHires, 256, 64, false, abfMchBitmap)},
        {"a.mch", Exported(agmFourColorWide, 160, 120, true, abfMchG2fShort, true)},
        {"b.mch", Exported(agmGtiaNineColor, 80, 240, false, abfMchG2fShort, true)},
        {"a.g2f", G2f(2, false)},
        {"b.g2f", G2f(5, true)},
        {"a.atrview", AtrView()},
    };
}

// Lists the data under its own name and under a neutral one, then imports every candidate.
void ListAndImportEverything(const std::string& name, const Bytes& data)
{
    for (const std::string& fileName : {name, std::string("x.dat")}) {
        TAtariBinaryImportCandidates candidates;
        // The handlers take Exception alone, the program's own error type. Any other exception
        // passes through and fails the test.
        try {
            candidates = ListAtariImportCandidates(fileName, data);
        } catch (const Exception&) {
            continue;
        }
        for (const TAtariBinaryImportCandidate& candidate : candidates) {
            try {
                const TAtariImportPayload payload = ImportAtariBinary(fileName, data, candidate);
                // ASSERT leaves only this function, so the callers wrap it in
                // ASSERT_NO_FATAL_FAILURE to stop as well.
                ASSERT_EQ(payload.PackedPixels.size(),
                          static_cast<std::size_t>(payload.RowBytes) * static_cast<std::size_t>(payload.Height));
            } catch (const Exception&) {
            }
        }
    }
}

TEST(AtariImportRobustness, DamagedFilesRaiseOnlyTheProgramsErrors)
{
    const std::vector<TSample> samples = Samples();
    // A fixed seed makes the damage the same in every run, so a failure can be repeated. The state
    // must not be 0, since shifts and exclusive-or would keep it there. It runs on from sample to
    // sample, so adding one changes the damage done to those after it.
    std::uint32_t state = 0x9E3779B9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (const TSample& sample : samples) {
        SCOPED_TRACE(sample.Name);
        ASSERT_NO_FATAL_FAILURE(ListAndImportEverything(sample.Name, sample.Data));
        // Each undamaged sample has to offer at least one candidate, otherwise the rounds below
        // could pass without importing anything.
        ASSERT_FALSE(ListAtariImportCandidates(sample.Name, sample.Data).empty());
        // Cut short at a few places, down to a single byte.
        for (std::size_t keep : {sample.Data.size() - 1, sample.Data.size() / 2, std::size_t(300), std::size_t(7),
                                 std::size_t(1)}) {
            if (keep >= sample.Data.size()) continue;
            SCOPED_TRACE(keep);
            ASSERT_NO_FATAL_FAILURE(
                ListAndImportEverything(sample.Name, Bytes(sample.Data.begin(),
                                                           sample.Data.begin() + static_cast<std::ptrdiff_t>(keep))));
        }
        // Bytes changed at random places, more each round.
        for (int round = 1; round <= 12; ++round) {
            Bytes damaged = sample.Data;
            // From 1 to 144 writes, where the same place may be hit twice. The right side of the
            // assignment is evaluated first, so the value is drawn before the place.
            for (int k = 0; k < round * round; ++k)
                damaged[next() % damaged.size()] = static_cast<std::uint8_t>(next());
            SCOPED_TRACE(round);
            ASSERT_NO_FATAL_FAILURE(ListAndImportEverything(sample.Name, damaged));
        }
    }
}

// A candidate describes the file it was listed from, so used on another it may ask for data that
// is not there. The import must then either refuse with the program's error or return a payload
// whose pixel count fits its size.
TEST(AtariImportRobustness, CandidatesOfOneFileAppliedToAnother)
{
    const std::vector<TSample> samples = Samples();
    for (const TSample& from : samples)
        for (const TAtariBinaryImportCandidate& candidate : ListAtariImportCandidates(from.Name, from.Data))
            for (const TSample& to : samples) {
                SCOPED_TRACE(from.Name + " -> " + to.Name);
                try {
                    const TAtariImportPayload payload = ImportAtariBinary(to.Name, to.Data, candidate);
                    EXPECT_EQ(payload.PackedPixels.size(),
                              static_cast<std::size_t>(payload.RowBytes) * static_cast<std::size_t>(payload.Height));
                } catch (const Exception&) {
                }
            }
}

} // namespace
} // namespace orvik::atari_import_robustness_tests

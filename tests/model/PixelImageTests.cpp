/*
 * Pins down how pixel images, mask layers and the Atari packing functions store, resize, clamp and
 * pack their data, mostly through tables of cases. A case typically builds a small image with
 * ImageWith, runs one operation and compares a snapshot of the whole buffer, so pixels that should
 * stay untouched are checked as well. Refusals go through ExpectMessage, which compares the exact
 * text. Pixels lie row after row in one linear buffer, and resizing and whole-image packing follow
 * that order without regard to where rows end.
 */
#include "model/AtariPixelPacking.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvik {
namespace {

using enum TAtariGraphicsMode;
using enum TAtariPixelPacking;
using Bytes = std::vector<std::uint8_t>;

// Fails when the call returns normally or when the text differs. Only Exception is caught; any
// other type passes on to the test framework.
void ExpectMessage(const std::function<void()>& call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "expected: " << message;
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// Sets the maximum before the pixels, since each store clamps to the maximum in force. Pixels not
// listed stay 0, and listing more than w * h is refused by SetPixelByIndex.
TPixelImage ImageWith(std::int32_t w, std::int32_t h, const Bytes& pixels, int maxValue = 15)
{
    TPixelImage image(w, h);
    image.SetMaxPixelValue(maxValue);
    for (std::size_t i = 0; i < pixels.size(); ++i) image.SetPixelByIndex(static_cast<std::int32_t>(i), pixels[i]);
    return image;
}

Bytes PixelsOf(const TPixelImage& image) { return image.SnapshotPixels(); }

TEST(PixelImage, ValuesAreClampedToTheMaximum)
{
    TPixelImage image(3, 1);
    EXPECT_EQ(image.MaxPixelValue(), 3);
    image.SetPixel(0, 0, 9);
    EXPECT_EQ(image.GetPixel(0, 0), 3);
    image.SetPixelByIndex(1, 200);
    EXPECT_EQ(image.GetPixelByIndex(1), 3);

    image.SetMaxPixelValue(1); // lowers pixels already stored
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 1, 0}));
    // A refused maximum must leave both the old maximum and the stored pixels as they were, which
    // the next two checks confirm.
    ExpectMessage([&] { image.SetMaxPixelValue(16); }, "Maksymalny indeks piksela nie moze byc wiekszy niz 15.");
    EXPECT_EQ(image.MaxPixelValue(), 1);
    EXPECT_EQ(image.GetPixel(0, 0), 1);

    // The fill value is clamped too: 7 becomes 1 here.
    image.Clear(7);
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 1, 1}));
}

// Pixels keep their linear index, not their coordinates. Going from 3 x 1 to 2 x 2, the value 3
// stays at index 2 and so moves from (2, 0) to (0, 1); new places at the end are 0.
TEST(PixelImage, ResizeKeepsLinearOrder)
{
    struct Case { std::int32_t W, H; bool ClearIt; Bytes Expected; };
    const Case cases[] = {
        {2, 2, false, {1, 2, 3, 0}}, // not re-laid out by rows
        {1, 2, false, {1, 2}},
        {1, 1, false, {1}},
        {2, 2, true, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        TPixelImage image = ImageWith(3, 1, {1, 2, 3});
        image.Resize(c.W, c.H, c.ClearIt);
        EXPECT_EQ(image.Width(), c.W);
        EXPECT_EQ(image.Height(), c.H);
        EXPECT_EQ(PixelsOf(image), c.Expected) << c.W << "x" << c.H;
    }
}

TEST(PixelImage, RefusedSizesChangeNothing)
{
    struct Case { std::int32_t W, H; const char* Message; };
    // 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32 bits, so the size check must not rely
    // on a 32-bit product.
    const Case cases[] = {
        {0, 4, "Rozmiar obrazu musi byc wiekszy od zera."},
        {4, 0, "Rozmiar obrazu musi byc wiekszy od zera."},
        {-3, 2, "Rozmiar obrazu musi byc wiekszy od zera."},
        {65536, 65536, "Obraz jest za duzy: 65536x65536."},
    };
    for (const auto& c : cases) {
        TPixelImage image = ImageWith(3, 1, {1, 2, 3});
        ExpectMessage([&] { image.Resize(c.W, c.H, true); }, c.Message);
        EXPECT_EQ(image.Width(), 3);
        EXPECT_EQ(image.Height(), 1);
        EXPECT_EQ(PixelsOf(image), (Bytes{1, 2, 3}));
        // The constructor refuses the same sizes with the same text as Resize.
        ExpectMessage([&] { TPixelImage fresh(c.W, c.H); }, c.Message);
    }
}

TEST(PixelImage, PointsOutsideTheImageAreRefused)
{
    TPixelImage image(3, 2);
    // (3, 0) would give linear index 3, which is the valid pixel (0, 1). It is refused only if x
    // and y are each checked before the index is formed.
    const std::pair<std::int32_t, std::int32_t> outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {INT32_MIN, 0}};
    for (auto [x, y] : outside) {
        // Starts at a value that is not -1, so the check below shows that a refused point writes
        // -1 to the index.
        std::int32_t index = 7;
        EXPECT_FALSE(image.PixelIndexAt(x, y, index));
        EXPECT_EQ(index, -1);
        const std::string message = "Piksel poza obrazem: " + std::to_string(x) + "," + std::to_string(y) + ".";
        ExpectMessage([&, &x = x, &y = y] { image.GetPixel(x, y); }, message);
        ExpectMessage([&, &x = x, &y = y] { image.SetPixel(x, y, 1); }, message);
    }
    // The nearest indexes outside the six pixels, one on each side.
    for (std::int32_t index : {-1, 6}) {
        const std::string message = "Indeks piksela poza obrazem: " + std::to_string(index) + ".";
        ExpectMessage([&] { image.GetPixelByIndex(index); }, message);
        ExpectMessage([&] { image.SetPixelByIndex(index, 1); }, message);
    }
    std::int32_t index = -1;
    EXPECT_TRUE(image.PixelIndexAt(2, 1, index));
    // 2 + 1 * 3 = 5, the last pixel of the 3 x 2 image.
    EXPECT_EQ(index, 5);
}

TEST(PixelImage, TwoBitPackingAndUnpacking)
{
    TPixelImage image = ImageWith(5, 1, {1, 2, 3, 0, 1});
    EXPECT_EQ(image.RequiredPackedSize(), 2);
    // The first pixel takes the top two bits: 1, 2, 3, 0 is 01 10 11 00, or 0x6C. The fifth pixel
    // starts a second byte, 01 followed by zero bits, or 0x40.
    EXPECT_EQ(image.PackPixels(), (Bytes{0x6C, 0x40}));

    struct Case { int MaxValue; Bytes Data; Bytes Expected; };
    // 0x1B is 00 01 10 11, giving 0, 1, 2, 3, and the top bits of 0x80 give the fifth pixel, 2.
    // The target starts filled with 1, so each 0 shows a pixel that was really overwritten.
    const Case cases[] = {
        {1, {0xFF}, {3, 3, 3, 3, 0}},             // stored unclamped; missing data leaves 0
        {3, {0x1B, 0x80, 0xFF}, {0, 1, 2, 3, 2}},  // surplus data ignored
        {3, {}, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        TPixelImage target = ImageWith(5, 1, {1, 1, 1, 1, 1}, c.MaxValue);
        target.UnpackPixels(c.Data);
        EXPECT_EQ(PixelsOf(target), c.Expected);
    }
}

TEST(PixelImage, SnapshotRestore)
{
    struct Case { Bytes Snapshot; Bytes Expected; };
    const Case cases[] = {
        {{9, 8}, {9, 8, 0, 0}},             // shorter: rest cleared, bytes kept as they are
        {{4, 3, 2, 1}, {4, 3, 2, 1}},
        {{5, 6, 7, 8, 9}, {5, 6, 7, 8}},    // longer: the first pixel-count bytes
    };
    for (const auto& c : cases) {
        // The maximum is 1, so the 9 and 8 of the first case would come back lowered if restoring
        // clamped as SetPixel does.
        TPixelImage image = ImageWith(2, 2, {1, 1, 1, 1}, 1);
        image.RestorePixelSnapshot(c.Snapshot);
        EXPECT_EQ(PixelsOf(image), c.Expected);
    }
}

TEST(PixelImage, StoredPixelsAreClampedAndRunsWriteOnlySelectedPixels)
{
    // Unlike RestorePixelSnapshot, StorePixels clamps: with a maximum of 3, the 9 is stored as 3.
    const struct {
        Bytes Data;
        Bytes Expected;
    } stores[] = {
        {{9, 1}, {3, 1, 0, 0}},          // shorter: clamped, the rest 0
        {{0, 2, 3, 4, 5}, {0, 2, 3, 3}}, // longer: the first pixel-count bytes
    };
    for (const auto& c : stores) {
        TPixelImage image = ImageWith(2, 2, {1, 1, 1, 1}, 3);
        image.StorePixels(c.Data);
        EXPECT_EQ(PixelsOf(image), c.Expected);
    }

    // Select holds one byte per pixel of the run, counted from the start of the run, and any
    // non-zero byte selects. With {1, 0, 2, 0, 0} pixels 0 and 2 are written. The result is true
    // only when some pixel got a new value, so writing 1 over 1 gives false.
    const struct {
        std::int32_t Index, Count;
        std::uint8_t Value;
        Bytes Select; // empty: every pixel of the run
        Bytes Expected;
        bool Changed;
    } runs[] = {
        {1, 3, 2, {}, {1, 2, 2, 2, 1}, true},
        {0, 5, 9, {}, {3, 3, 3, 3, 3}, true},           // clamped to the maximum
        {0, 5, 1, {}, {1, 1, 1, 1, 1}, false},          // every pixel already holds it
        {0, 5, 0, {1, 0, 2, 0, 0}, {0, 1, 0, 1, 1}, true},
        {3, 2, 0, {0, 0}, {1, 1, 1, 1, 1}, false},      // nothing selected
        {2, 0, 0, {}, {1, 1, 1, 1, 1}, false},
    };
    for (const auto& c : runs) {
        TPixelImage image = ImageWith(5, 1, {1, 1, 1, 1, 1}, 3);
        // An empty selection is passed as nullptr because data() of an empty vector need not be
        // null, and null is what selects the whole run.
        EXPECT_EQ(image.StoreRun(c.Index, c.Count, c.Value, c.Select.empty() ? nullptr : c.Select.data()), c.Changed);
        EXPECT_EQ(PixelsOf(image), c.Expected);
    }
    TPixelImage image = ImageWith(5, 1, {1, 1, 1, 1, 1}, 3);
    // The message names the offending end of the run: 3 + 3 - 1 = 5 here, the start -1 in the next
    // call. Pixels 3 and 4 lie inside the image yet stay 1, so the range is checked before
    // anything is written.
    ExpectMessage([&] { image.StoreRun(3, 3, 0); }, "Indeks piksela poza obrazem: 5.");
    ExpectMessage([&] { image.StoreRun(-1, 2, 0); }, "Indeks piksela poza obrazem: -1.");
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 1, 1, 1, 1}));

    TMaskLayer mask(4, 1);
    const Bytes select{1, 0, 1, 1};
    EXPECT_TRUE(mask.StoreRun(0, 4, true, select.data()));
    EXPECT_EQ(mask.SnapshotBits(), (Bytes{1, 0, 1, 1}));
    // Bits 2 and 3 are already set by the run above, so nothing changes.
    EXPECT_FALSE(mask.StoreRun(2, 2, true));
    ExpectMessage([&] { mask.StoreRun(2, 3, false); }, "Indeks maski poza obrazem: 4.");
}

TEST(MaskLayer, BitsResizeAndErrors)
{
    TMaskLayer mask(3, 1);
    mask.SetBit(0, 0, true);
    mask.SetBitByIndex(2, true);
    mask.Resize(2, 2, false);
    // Bits keep their linear index as pixels do: 1, 0, 1 becomes the rows 1, 0 and 1, 0, with the
    // added bit clear.
    EXPECT_EQ(mask.SnapshotBits(), (Bytes{1, 0, 1, 0}));

    ExpectMessage([&] { mask.Resize(0, 2, false); }, "Rozmiar maski musi byc wiekszy od zera.");
    EXPECT_EQ(mask.Width(), 2);
    EXPECT_EQ(mask.SnapshotBits(), (Bytes{1, 0, 1, 0}));
    ExpectMessage([&] { mask.SetBitByIndex(4, true); }, "Indeks maski poza obrazem: 4.");
    ExpectMessage([&] { mask.GetBitByIndex(-1); }, "Indeks maski poza obrazem: -1.");
    ExpectMessage([&] { mask.SetBit(2, 0, true); }, "Piksel maski poza obrazem: 2,0.");
    ExpectMessage([&] { mask.GetBit(0, -1); }, "Piksel maski poza obrazem: 0,-1.");

    mask.Clear(true);
    EXPECT_EQ(mask.SnapshotBits(), (Bytes{1, 1, 1, 1}));
    // The mask is all ones at this point, so the two zeros at the end show that a short snapshot
    // clears the rest. The 7 comes back as 1: bits are reduced to 0 or 1, whereas a pixel snapshot
    // keeps its bytes.
    mask.RestoreBitSnapshot(Bytes{0, 7});
    EXPECT_EQ(mask.SnapshotBits(), (Bytes{0, 1, 0, 0}));
}

TEST(MaskLayer, OneBitPacking)
{
    TMaskLayer mask(5, 2);
    for (std::int32_t i : {0, 2, 7, 8, 9}) mask.SetBitByIndex(i, true);
    EXPECT_EQ(mask.RequiredPackedSize(), 2);
    // Bits 0, 2 and 7 give 1010 0001, or 0xA1; bits 8 and 9 give 1100 0000, or 0xC0. The second
    // row starts at bit 5, inside the first byte, as rows are not padded.
    EXPECT_EQ(mask.PackBits(), (Bytes{0xA1, 0xC0})); // trailing bits stay 0

    TMaskLayer target(5, 2);
    // All bits are set first so that the clear ones after unpacking 0x81 prove they were written,
    // including bits 8 and 9, for which there is no data.
    target.Clear(true);
    target.UnpackBits(Bytes{0x81});
    EXPECT_EQ(target.SnapshotBits(), (Bytes{1, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
    target.UnpackBits(mask.PackBits());
    EXPECT_EQ(target.SnapshotBits(), mask.SnapshotBits());
}

TEST(AtariPixelPacking, PackingPerMode)
{
    struct Row { TAtariGraphicsMode Mode; TAtariPixelPacking Packing; int PerByte; std::int32_t SizeOf3x3; };
    // Nine pixels round up to whole bytes: 3 at four per byte, 2 at eight and 5 at two.
    const Row rows[] = {
        {agmFourColorCompat, app2bpp, 4, 3},   {agmMonoHires, app1bpp, 8, 2},
        {agmFourColorWide, app2bpp, 4, 3},     {agmFiveColorChar, app2bpp, 4, 3},
        {agmGtiaNineColor, app4bpp, 2, 5},     {agmGtiaSixteenShades, app4bpp, 2, 5},
        {agmGtiaSixteenColors, app4bpp, 2, 5}, {agmHiresChar, app1bpp, 8, 2},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(PixelPackingForMode(r.Mode), r.Packing);
        EXPECT_EQ(PixelsPerPackedByte(r.Packing), r.PerByte);
        EXPECT_EQ(PackedImageSize(3, 3, r.Mode), r.SizeOf3x3);
    }
    // None of the modes in the table gives appCharacter, so its count is checked by itself.
    EXPECT_EQ(PixelsPerPackedByte(appCharacter), 4);
    EXPECT_EQ(PackedImageSize(0, 5, agmMonoHires), 0);
}

TEST(AtariPixelPacking, WholeImageLayouts)
{
    struct Case { const char* Name; TAtariGraphicsMode Mode; std::int32_t W, H; Bytes Pixels; Bytes Packed; };
    // The first pixel goes into the highest bits. Mono keeps only the lowest bit of a value, so 3,
    // 2, 1, 0 packs as 1010 0000, or 0xA0. Four-bit data puts 5 and 10 into 0x5A, and an odd third
    // pixel of 8 fills the upper half of its own byte, 0x80. For 2bpp, 3, 0, 1, 2 is 11 00 01 10,
    // or 0xC6.
    const Case cases[] = {
        // 3x3 mono: pixel 8 is bit 7 of the second byte; rows are not padded.
        {"mono", agmMonoHires, 3, 3, {1, 0, 0, 0, 0, 0, 0, 1, 1}, {0x81, 0x80}},
        {"mono stores value and 1", agmMonoHires, 4, 1, {3, 2, 1, 0}, {0xA0}},
        {"hires char as 1bpp", agmHiresChar, 2, 1, {0, 1}, {0x40}},
        {"gtia shades", agmGtiaSixteenShades, 2, 1, {5, 10}, {0x5A}},
        {"gtia odd count", agmGtiaNineColor, 3, 1, {1, 2, 8}, {0x12, 0x80}},
        {"wide 2bpp", agmFourColorWide, 5, 1, {1, 2, 3, 0, 1}, {0x6C, 0x40}},
        {"five colour as 2bpp", agmFiveColorChar, 2, 2, {3, 0, 1, 2}, {0xC6}},
    };
    for (const auto& c : cases) {
        const TPixelImage image = ImageWith(c.W, c.H, c.Pixels);
        const Bytes packed = PackImagePixels(&image, c.Mode);
        EXPECT_EQ(packed, c.Packed) << c.Name;
        EXPECT_EQ(static_cast<std::int32_t>(packed.size()), PackedImageSize(c.W, c.H, c.Mode)) << c.Name;
    }
}

TEST(AtariPixelPacking, UnpackingClampsOnlyOneAndFourBitData)
{
    struct Case { const char* Name; TAtariGraphicsMode Mode; int MaxValue; Bytes Data; Bytes Expected; };
    // With a maximum of 8, 0xF1 gives 15 lowered to 8, then 1; 0x9C gives 9 and 12, both lowered
    // to 8; 0x55 gives 5, and its lower half is surplus. The 2bpp case keeps 3 although the
    // maximum is 1.
    const Case cases[] = {
        {"mono", agmMonoHires, 1, {0xA0}, {1, 0, 1, 0, 0}},
        {"mono short data", agmMonoHires, 3, {}, {0, 0, 0, 0, 0}},
        {"gtia clamped", agmGtiaNineColor, 8, {0xF1, 0x9C, 0x55}, {8, 1, 8, 8, 5}},
        {"2bpp unclamped", agmFourColorWide, 1, {0xFF, 0xFF}, {3, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        TPixelImage image = ImageWith(5, 1, {1, 1, 1, 1, 1}, c.MaxValue);
        UnpackImagePixels(&image, c.Mode, c.Data);
        EXPECT_EQ(PixelsOf(image), c.Expected) << c.Name;
    }
}

TEST(AtariPixelPacking, SingleBytesByRow)
{
    // The second row holds different values in its columns, so a byte packed from the wrong place
    // shows.
    const TPixelImage image = ImageWith(10, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, /**/ 0, 1, 2, 3, 1, 0, 1, 1, 5, 15});
    struct Case { std::int32_t X, Y; TAtariPixelPacking Packing; int Expected; };
    const Case ok[] = {
        {1, 1, app2bpp, 0x6D},      // 1 2 3 1
        {8, 1, app4bpp, 0x5F},      // last two pixels of the row
        {2, 1, app1bpp, 0b01101111}, // 2 3 1 0 1 1 5 15, each value and 1
        {0, 0, appCharacter, 0x00},
    };
    for (const auto& c : ok) EXPECT_EQ(PackPixelByte(&image, c.X, c.Y, c.Packing), c.Expected) << c.X;

    // The whole block must fit in its row. At x = 3, eight pixels reach column 10 while the last
    // is 9, so the block is refused although the linear buffer goes on into the next row. At x = 2
    // above, the same packing just fits.
    const Case outside[] = {{3, 0, app1bpp, 0}, {-1, 0, app2bpp, 0}, {0, -1, app2bpp, 0}, {0, 2, app2bpp, 0}, {9, 1, app4bpp, 0}};
    for (const auto& c : outside)
        ExpectMessage([&] { PackPixelByte(&image, c.X, c.Y, c.Packing); },
                      "Blok pikseli poza obrazem: " + std::to_string(c.X) + "," + std::to_string(c.Y) + ".");

    // A null image is refused with a message of its own, and unpacking words it differently from
    // packing.
    ExpectMessage([] { PackPixelByte(nullptr, 0, 0, app1bpp); }, "Brak obrazu do pakowania.");
    ExpectMessage([] { PackImagePixels(nullptr, agmMonoHires); }, "Brak obrazu do pakowania.");
    ExpectMessage([] { UnpackImagePixels(nullptr, agmMonoHires, Bytes{}); }, "Brak obrazu do rozpakowania.");
}

} // namespace
} // namespace orvik

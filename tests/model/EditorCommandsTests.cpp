/*
 * Checks the commands that paste, copy, clear, mirror, roll, rotate, auto-mask and remap parts of
 * an indexed picture and the one-bit mask that lies over it. Small pictures are built from text
 * rows, a command runs on them, and the result is turned back into text rows, so a failed check
 * prints something readable. The tests walk tables of cases, and a case that changes data starts
 * from its own copy, so it cannot see the edits of another. Rectangles are half-open and given as
 * left, top, right, bottom. The last test covers areas that leave the picture, where a command
 * must raise and write nothing.
 */
#include "model/EditorCommands.h"

#include "model/ThrowsMessage.h"
#include "platform/Errors.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace orvik {
namespace {

using Rows = std::vector<std::string>;

// Pictures are written as rows of hexadecimal digits, masks as rows of 0 and 1.
TPixelImage MakeImage(const Rows& rows, int maxValue = 15)
{
    // The first row sets the width, so there must be at least one row, and the other rows should
    // have the same length.
    TPixelImage image(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()));
    // The maximum is set before the pixels go in, so digits up to f are already within range when
    // they are stored.
    image.SetMaxPixelValue(maxValue);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            image.SetPixel(static_cast<int>(x), static_cast<int>(y),
                           static_cast<std::uint8_t>(std::stoi(std::string(1, rows[y][x]), nullptr, 16)));
    return image;
}

// Any character other than 1 gives a clear bit. As with pictures, the first row sets the width.
TMaskLayer MakeMask(const Rows& rows)
{
    TMaskLayer mask(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            mask.SetBit(static_cast<int>(x), static_cast<int>(y), rows[y][x] == '1');
    return mask;
}

Rows PixelRows(const TPixelImage& image)
{
    Rows rows;
    for (int y = 0; y < image.Height(); ++y) {
        std::string row;
        // The pixel value picks its digit by position, so 10 becomes a. It must lie in 0..15,
        // because index 16 is the closing zero of the literal.
        for (int x = 0; x < image.Width(); ++x) row += "0123456789abcdef"[image.GetPixel(x, y)];
        rows.push_back(row);
    }
    return rows;
}

Rows MaskRows(const TMaskLayer& mask)
{
    Rows rows;
    for (int y = 0; y < mask.Height(); ++y) {
        std::string row;
        for (int x = 0; x < mask.Width(); ++x) row += mask.GetBit(x, y) ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

// The rows are relative to the bounds, not to the picture, and are flattened row by row, so their
// digits must number width times height of the bounds. Bounds {1, 0, 3, 2} with rows 10 and 11
// select (1,0), (1,1) and (2,1).
TSelectionRegion MaskRegion(const TRect& bounds, const Rows& rows)
{
    std::vector<std::uint8_t> bits;
    for (const auto& row : rows)
        for (char c : row) bits.push_back(c == '1' ? 1 : 0);
    return TSelectionRegion::Mask(bounds, bits);
}

// Builds the layers through a real picture and mask, so the block has the cell order of their
// snapshots. The content kind is left at its default; a test that needs another one sets it
// afterwards.
TClipboardBlock MakeBlock(const Rows& pixels, const Rows& mask, const Rows& coverage = {})
{
    TClipboardBlock block;
    const TPixelImage p = MakeImage(pixels);
    const TMaskLayer m = MakeMask(mask);
    block.Width = p.Width();
    block.Height = p.Height();
    block.Pixels = p.SnapshotPixels();
    block.MaskBits = m.SnapshotBits();
    // Without coverage rows the vector stays empty, which stands for a block that covers its whole
    // rectangle.
    if (!coverage.empty()) block.CoverageBits = MakeMask(coverage).SnapshotBits();
    return block;
}

TEST(ClipboardBlock, PasteWritesCoveredCellsInsideThePicture)
{
    using enum TClipboardBlockContent;
    const TClipboardBlock fourByFour = MakeBlock({"1234", "5678", "9abc", "def1"}, {"1111", "1111", "1111", "1111"});
    const TClipboardBlock withZeros = MakeBlock({"20", "03"}, {"11", "10"});
    const TClipboardBlock partial = MakeBlock({"12", "34"}, {"11", "11"}, {"10", "01"});
    struct Case {
        const char* Name;
        const TClipboardBlock* Block;
        TClipboardBlockContent Content;
        int Left, Top, Transparent;
        Rows Pixels, Mask;
    };
    // At (-2,-2) the block cell (2,2), value b, lands on picture cell (0,0), and at (3,2) just the
    // block's first cell fits. With transparent value 0 a zero pixel is skipped in both layers:
    // the zero at block cell (1,0) has its mask bit set, yet picture cell (2,1) keeps its 7 and
    // its mask stays clear. Pasting the mask alone writes that bit, since pixel values then play
    // no part.
    const Case cases[] = {
        {"clipped at top left", &fourByFour, cbcImageAndMask, -2, -2, -1, {"bc00", "f170", "0070"}, {"1100", "1100", "0000"}},
        {"clipped at bottom right", &fourByFour, cbcImageAndMask, 3, 2, -1, {"0000", "0770", "0071"}, {"0000", "0000", "0001"}},
        {"transparent zero skips", &withZeros, cbcImageAndMask, 1, 1, 0, {"0000", "0270", "0030"}, {"0000", "0100", "0000"}},
        {"no transparency writes all", &withZeros, cbcImageAndMask, 1, 1, -1, {"0000", "0200", "0030"}, {"0000", "0110", "0100"}},
        {"mask only ignores transparency", &withZeros, cbcMaskOnly, 1, 1, 0, {"0000", "0770", "0070"}, {"0000", "0110", "0100"}},
        {"uncovered cells skipped", &partial, cbcImageAndMask, 0, 0, -1, {"1000", "0470", "0070"}, {"1000", "0100", "0000"}},
        {"wholly outside", &fourByFour, cbcImageAndMask, 4, 0, -1, {"0000", "0770", "0070"}, {"0000", "0000", "0000"}},
    };
    for (const auto& c : cases) {
        TPixelImage image = MakeImage({"0000", "0770", "0070"});
        // The mask starts clear, so a set bit in the result was written by the paste.
        TMaskLayer mask(4, 3);
        // The blocks are shared between cases, so the content kind is set on a copy.
        TClipboardBlock block = *c.Block;
        block.Content = c.Content;
        PasteImageBlock(image, mask, &block, c.Left, c.Top, c.Transparent);
        EXPECT_EQ(PixelRows(image), c.Pixels) << c.Name;
        EXPECT_EQ(MaskRows(mask), c.Mask) << c.Name;
    }

    // Values above the picture's maximum are clamped; a missing block changes nothing.
    TPixelImage image(2, 1);
    TMaskLayer mask(2, 1);
    // The picture above keeps its default maximum of 3, so 9 and 15 are both stored as 3.
    const TClipboardBlock bright = MakeBlock({"9f"}, {"01"});
    PasteImageBlock(image, mask, &bright, 0, 0, -1);
    EXPECT_EQ(PixelRows(image), Rows{"33"});
    // The mask still shows 01 from the paste before, so a null block must neither write nor clear.
    PasteImageBlock(image, mask, nullptr, 0, 0, -1);
    EXPECT_EQ(MaskRows(mask), Rows{"01"});
}

TEST(ClipboardBlock, MirrorAndRotateMoveAllLayersTogether)
{
    struct Case {
        const char* Name;
        std::function<void(TClipboardBlock&)> Op;
        Rows Pixels, Mask, Coverage;
    };
    // Source: pixels 123/456, mask 100/001, coverage 110/011.
    const Case cases[] = {
        {"mirror horizontal", [](auto& b) { b.Mirror(true); }, {"321", "654"}, {"001", "100"}, {"011", "110"}},
        {"mirror vertical", [](auto& b) { b.Mirror(false); }, {"456", "123"}, {"001", "100"}, {"011", "110"}},
        {"rotate clockwise", [](auto& b) { b.Rotate90(true); }, {"41", "52", "63"}, {"01", "00", "10"}, {"01", "11", "10"}},
        {"rotate anticlockwise", [](auto& b) { b.Rotate90(false); }, {"36", "25", "14"}, {"01", "00", "10"}, {"01", "11", "10"}},
    };
    // Mask and coverage look the same after a half turn, so both mirrors share those rows, and so
    // do both rotations; the pixels tell the directions apart. Turned clockwise, a cell at (x, y)
    // of the result comes from (y, height - 1 - x) of the source: (0,0) comes from (0,1), the 4.
    for (const auto& c : cases) {
        TClipboardBlock block = MakeBlock({"123", "456"}, {"100", "001"}, {"110", "011"});
        c.Op(block);
        const TClipboardBlock expected = MakeBlock(c.Pixels, c.Mask, c.Coverage);
        EXPECT_EQ(block.Width, expected.Width) << c.Name;
        EXPECT_EQ(block.Height, expected.Height) << c.Name;
        EXPECT_EQ(block.Pixels, expected.Pixels) << c.Name;
        EXPECT_EQ(block.MaskBits, expected.MaskBits) << c.Name;
        EXPECT_EQ(block.CoverageBits, expected.CoverageBits) << c.Name;
    }

    // A block without coverage must stay that way when turned. The 2 x 1 block becomes 1 x 2, so
    // (0,1) is now inside and covered, while (1,0) and the negative row lie outside and are not.
    TClipboardBlock full = MakeBlock({"12"}, {"10"});
    full.Rotate90(true);
    EXPECT_TRUE(full.CoverageBits.empty());
    EXPECT_TRUE(full.Covers(0, 1));
    EXPECT_FALSE(full.Covers(1, 0));
    EXPECT_FALSE(full.Covers(0, -1));
}

TEST(BlockEdits, CopyAndClearOverRectangleOrSelection)
{
    const Rows pixels{"1234", "5678", "9abc"};
    const Rows bits{"1010", "0101", "1111"};
    const TPixelImage image = MakeImage(pixels);
    const TMaskLayer mask = MakeMask(bits);

    // Columns 1 and 2 of rows 1 and 2 hold 6, 7, a and b. A rectangle copy fills the coverage with
    // ones instead of leaving it empty.
    const auto rectBlock = CopyImageBlock(image, mask, TRect{1, 1, 3, 3});
    EXPECT_EQ(rectBlock->Width, 2);
    EXPECT_EQ(rectBlock->Pixels, (std::vector<std::uint8_t>{6, 7, 10, 11}));
    EXPECT_EQ(rectBlock->MaskBits, (std::vector<std::uint8_t>{1, 0, 1, 1}));
    EXPECT_EQ(rectBlock->CoverageBits, (std::vector<std::uint8_t>(4, 1)));
    EXPECT_EQ(rectBlock->Content, TClipboardBlockContent::cbcImageAndMask);

    // An L-shaped selection: (1,0), (1,1), (2,1).
    const TSelectionRegion region = MaskRegion(TRect{1, 0, 3, 2}, {"10", "11"});
    // Cell (2,0) lies in the bounds but is not selected. The picture has 3 there and the mask a
    // set bit, yet the block holds 0 for both, so nothing from outside the selection is carried
    // along.
    const auto selBlock = CopySelectionBlock(image, mask, region);
    EXPECT_EQ(selBlock->Width, 2);
    EXPECT_EQ(selBlock->Height, 2);
    EXPECT_EQ(selBlock->Pixels, (std::vector<std::uint8_t>{2, 0, 6, 7}));
    EXPECT_EQ(selBlock->MaskBits, (std::vector<std::uint8_t>{0, 0, 1, 0}));
    EXPECT_EQ(selBlock->CoverageBits, (std::vector<std::uint8_t>{1, 0, 1, 1}));

    struct Case {
        const char* Name;
        std::function<void(TPixelImage&, TMaskLayer&)> Op;
        Rows Pixels, Mask;
    };
    // The image commands clear the pixels and the mask bits together, while the mask commands
    // leave the pixels as they were. An empty rectangle or selection is accepted and changes
    // nothing.
    const Case cases[] = {
        {"clear image rect", [](auto& i, auto& m) { ClearImageRect(i, m, TRect{1, 1, 3, 3}); },
         {"1234", "5008", "900c"}, {"1010", "0001", "1001"}},
        {"clear image selection", [&](auto& i, auto& m) { ClearImageSelection(i, m, region); },
         {"1034", "5008", "9abc"}, {"1010", "0001", "1111"}},
        {"clear mask rect", [](auto&, auto& m) { ClearMaskRect(m, TRect{0, 0, 2, 3}); }, pixels,
         {"0010", "0001", "0011"}},
        {"clear mask selection", [&](auto&, auto& m) { ClearMaskSelection(m, region); }, pixels,
         {"1010", "0001", "1111"}},
        {"invert mask rect", [](auto&, auto& m) { InvertMaskRect(m, TRect{2, 0, 4, 2}); }, pixels,
         {"1001", "0110", "1111"}},
        {"invert mask selection", [&](auto&, auto& m) { InvertMaskSelection(m, region); }, pixels,
         {"1110", "0011", "1111"}},
        {"empty rect", [](auto& i, auto& m) { ClearImageRect(i, m, TRect{2, 2, 2, 3}); }, pixels, bits},
        {"empty selection", [](auto& i, auto& m) { ClearImageSelection(i, m, TSelectionRegion::Empty()); }, pixels,
         bits},
    };
    for (const auto& c : cases) {
        TPixelImage i = MakeImage(pixels);
        TMaskLayer m = MakeMask(bits);
        c.Op(i, m);
        EXPECT_EQ(PixelRows(i), c.Pixels) << c.Name;
        EXPECT_EQ(MaskRows(m), c.Mask) << c.Name;
    }
}

TEST(BlockEdits, MirrorRollAndRollSelection)
{
    struct Case {
        const char* Name;
        Rows Pixels, Mask;
        std::function<void(TPixelImage&, TMaskLayer&)> Op;
        Rows ExpectedPixels, ExpectedMask;
    };
    // Selected pixels of row 0 at x = 0, 1, 5; row 1 has one selected pixel, at x = 3.
    const TSelectionRegion gapRow = MaskRegion(TRect{0, 0, 6, 2}, {"110001", "000100"});
    // Roll distances wrap around the length of the line: -4 over three pixels equals -1 and turns
    // 123 into 231. Columns are rolled separately, so a shift of 1 moves a, d in column 0 and b,
    // e, 2 in column 1 each within its own length. With both shifts given, 12/34 becomes 21/43 by
    // rows and then 43/21 by columns. Mask bits travel with their pixels.
    const Case cases[] = {
        {"mirror width 5 keeps middle", {"12345", "abcde"}, {"10000", "00001"},
         [](auto& i, auto& m) { MirrorImageRect(i, m, TRect{0, 0, 5, 2}, true); }, {"54321", "edcba"},
         {"00001", "10000"}},
        {"mirror vertical inside", {"123", "456", "789"}, {"100", "000", "000"},
         [](auto& i, auto& m) { MirrorImageRect(i, m, TRect{1, 0, 3, 3}, false); }, {"189", "456", "723"},
         {"100", "000", "000"}},
        {"roll right by 1", {"123"}, {"100"}, [](auto& i, auto& m) { RollImageRect(i, m, TRect{0, 0, 3, 1}, 1, 0); },
         {"312"}, {"010"}},
        {"roll left by 4", {"123"}, {"100"}, [](auto& i, auto& m) { RollImageRect(i, m, TRect{0, 0, 3, 1}, -4, 0); },
         {"231"}, {"001"}},
        {"roll down inside", {"1a", "2b", "3c"}, {"00", "00", "01"},
         [](auto& i, auto& m) { RollImageRect(i, m, TRect{1, 0, 2, 3}, 0, 1); }, {"1c", "2a", "3b"},
         {"01", "00", "00"}},
        {"roll selection across a gap", {"abcdef", "123456"}, {"010000", "000000"},
         [&](auto& i, auto& m) { RollSelection(i, m, gapRow, 1, 0); }, {"facdeb", "123456"},
         {"000001", "000000"}},
        {"roll selection backwards", {"abcdef", "123456"}, {"000000", "000000"},
         [&](auto& i, auto& m) { RollSelection(i, m, gapRow, -1, 0); }, {"bfcdea", "123456"},
         {"000000", "000000"}},
        {"roll selection by columns", {"abc", "def", "123"}, {"100", "000", "000"},
         [](auto& i, auto& m) { RollSelection(i, m, MaskRegion(TRect{0, 0, 3, 3}, {"110", "110", "010"}), 0, 1); },
         {"d2c", "abf", "1e3"}, {"000", "100", "000"}},
        {"roll selection rows then columns", {"12", "34"}, {"00", "00"},
         [](auto& i, auto& m) { RollSelection(i, m, TSelectionRegion::Rectangle(TRect{0, 0, 2, 2}), 1, 1); },
         {"43", "21"}, {"00", "00"}},
    };
    for (const auto& c : cases) {
        TPixelImage image = MakeImage(c.Pixels);
        TMaskLayer mask = MakeMask(c.Mask);
        c.Op(image, mask);
        EXPECT_EQ(PixelRows(image), c.ExpectedPixels) << c.Name;
        EXPECT_EQ(MaskRows(mask), c.ExpectedMask) << c.Name;
    }
}

TEST(BlockEdits, RotateInPlaceAndWholePicture)
{
    struct Case {
        const char* Name;
        bool Clockwise, Resize;
        TRect Rect, Result;
        Rows Pixels, Mask;
    };
    // A 3 x 2 block "123/456" at (1, 1), mask bit on its "1"; the pixel at (3, 3) is in neither
    // the old nor the new rectangle and must survive.
    const Rows source{"00000", "01230", "04560", "000f0", "00000"};
    const Rows sourceMask{"00000", "01000", "00000", "00000", "00000"};
    // The top left corner stays at (1,1) while 3 x 2 turns into 2 x 3. The old cells (3,1) and
    // (3,2) are outside the new rectangle and become 0. The mask bit follows the pixel 1:
    // clockwise to (2,1), anticlockwise to (1,3). An empty rectangle is handed back as it came.
    const Case cases[] = {
        {"clockwise in place", true, false, {1, 1, 4, 3}, {1, 1, 3, 4},
         {"00000", "04100", "05200", "063f0", "00000"}, {"00000", "00100", "00000", "00000", "00000"}},
        {"anticlockwise in place", false, false, {1, 1, 4, 3}, {1, 1, 3, 4},
         {"00000", "03600", "02500", "014f0", "00000"}, {"00000", "00000", "00000", "01000", "00000"}},
        {"empty rectangle", true, false, {2, 2, 2, 4}, {2, 2, 2, 4}, source, sourceMask},
    };
    for (const auto& c : cases) {
        TPixelImage image = MakeImage(source);
        TMaskLayer mask = MakeMask(sourceMask);
        TRect result;
        RotateImageRect(image, mask, c.Rect, c.Clockwise, c.Resize, result);
        EXPECT_EQ(result, c.Result) << c.Name;
        EXPECT_EQ(PixelRows(image), c.Pixels) << c.Name;
        EXPECT_EQ(MaskRows(mask), c.Mask) << c.Name;
    }

    // Turning the whole picture needs three rows where there are two. With the resize flag set the
    // picture and the mask take the new size, 2 x 3, instead of the command raising.
    TPixelImage image = MakeImage({"123", "456"});
    TMaskLayer mask = MakeMask({"100", "000"});
    TRect result;
    RotateImageRect(image, mask, TRect{0, 0, 3, 2}, true, true, result);
    EXPECT_EQ(result, (TRect{0, 0, 2, 3}));
    EXPECT_EQ(PixelRows(image), (Rows{"41", "52", "63"}));
    EXPECT_EQ(MaskRows(mask), (Rows{"01", "00", "00"}));
}

// Reference: a square neighbourhood scanned cell by cell.
Rows NaiveAutoMask(const TPixelImage& image, const TMaskLayer& mask, const TRect& bounds,
                   const std::function<bool(int, int)>& selected, int margin)
{
    // The copy keeps the old bits for cells outside the bounds or the selection, as the commands
    // under test must.
    TMaskLayer out(mask.Width(), mask.Height());
    out.RestoreBitSnapshot(mask.SnapshotBits());
    for (int y = bounds.Top; y < bounds.Bottom; ++y)
        for (int x = bounds.Left; x < bounds.Right; ++x) {
            if (!selected(x, y)) continue;
            bool marked = false;
            // The square is cut to the bounds, and a neighbour counts when it is itself selected
            // and not zero. A coloured pixel just outside the area therefore marks nothing inside
            // it.
            for (int ny = std::max(bounds.Top, y - margin); ny < std::min(bounds.Bottom, y + margin + 1); ++ny)
                for (int nx = std::max(bounds.Left, x - margin); nx < std::min(bounds.Right, x + margin + 1); ++nx)
                    marked = marked || (selected(nx, ny) && image.GetPixel(nx, ny) != 0);
            // The bit is written in both cases, so a selected cell without a coloured neighbour
            // loses an old mark.
            out.SetBit(x, y, marked);
        }
    return MaskRows(out);
}

TEST(BlockEdits, AutoMaskMatchesSquareNeighbourhood)
{
    // The seed is fixed, so each run checks the same picture and a failure can be repeated.
    std::mt19937 random(7);
    TPixelImage image(90, 70);
    // About one pixel in 97 is coloured, some 65 of 6300, which leaves unmarked areas at small
    // margins. The values 1..3 fit the default maximum.
    for (int i = 0; i < image.PixelCount(); ++i) image.SetPixelByIndex(i, random() % 97 == 0 ? 1 + random() % 3 : 0);
    TMaskLayer start(90, 70);
    // Half of the bits are set beforehand, so both a missed clear and a write outside the area
    // would show.
    for (int i = 0; i < start.PixelCount(); ++i) start.SetBitByIndex(i, random() % 2 == 0);

    // One byte per cell of the region's bounds, 60 columns by 50 rows. About two thirds are
    // selected, which leaves many holes.
    std::vector<std::uint8_t> coverage(60 * 50);
    for (auto& c : coverage) c = random() % 3 != 0 ? 1 : 0;
    const TSelectionRegion region = TSelectionRegion::Mask(TRect{20, 10, 80, 60}, coverage);
    const TRect rect{5, 3, 83, 66};

    // The margin is held within 0..32: 40 must act as 32 and -5 as 0. The reference gets the
    // effective value, since it has no limit of its own.
    struct Case { int Margin, Effective; };
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {17, 17}, {32, 32}, {40, 32}, {-5, 0}};
    for (const auto& c : cases) {
        TMaskLayer mask(90, 70);
        mask.RestoreBitSnapshot(start.SnapshotBits());
        AutoMaskRect(image, mask, rect, c.Margin);
        EXPECT_EQ(MaskRows(mask), NaiveAutoMask(image, start, rect, [](int, int) { return true; }, c.Effective))
            << "rect, margin " << c.Margin;

        // The rectangle run has changed the mask, so the selection run has to begin from the saved
        // bits again.
        mask.RestoreBitSnapshot(start.SnapshotBits());
        AutoMaskSelection(image, mask, region, c.Margin);
        EXPECT_EQ(MaskRows(mask),
                  NaiveAutoMask(image, start, region.Bounds(), [&](int x, int y) { return region.Contains(x, y); },
                                c.Effective))
            << "selection, margin " << c.Margin;
    }

    // Margin 0 marks exactly the non-zero pixels.
    TPixelImage small = MakeImage({"0100", "0020"});
    // Starting with every bit set shows that zero pixels are cleared too, not just left alone.
    TMaskLayer mask = MakeMask({"1111", "1111"});
    AutoMaskRect(small, mask, TRect{0, 0, 4, 2}, 0);
    EXPECT_EQ(MaskRows(mask), (Rows{"0100", "0010"}));
}

TEST(BlockEdits, RemapColors)
{
    // The map is indexed by the old colour. It has four entries, so 0..3 are reversed and 4 and 5,
    // beyond its end, keep their values: 012345 becomes 321045.
    const std::vector<std::uint8_t> map{3, 2, 1, 0};
    struct Case {
        const char* Name;
        std::function<void(TPixelImage&)> Op;
        Rows Expected;
    };
    const Case cases[] = {
        {"rect", [&](auto& i) { RemapRectColors(i, TRect{0, 0, 6, 2}, map); }, {"321045", "321045"}},
        {"part of rect", [&](auto& i) { RemapRectColors(i, TRect{0, 1, 2, 2}, map); }, {"012345", "322345"}},
        {"selection", [&](auto& i) { RemapSelectionColors(i, MaskRegion(TRect{0, 0, 6, 2}, {"100100", "010000"}), map); },
         {"312045", "022345"}},
        {"empty map", [](auto& i) { RemapRectColors(i, TRect{0, 0, 6, 2}, {}); }, {"012345", "012345"}},
        {"clamped", [](auto& i) {
             // A map of one entry changes colour 0 alone. Its 15 is above the picture's maximum of
             // 7 and is stored as 7.
             const std::uint8_t toBright[] = {15};
             RemapRectColors(i, TRect{0, 0, 1, 1}, toBright);
         }, {"712345", "012345"}},
    };
    for (const auto& c : cases) {
        TPixelImage image = MakeImage({"012345", "012345"}, 7);
        c.Op(image);
        EXPECT_EQ(PixelRows(image), c.Expected) << c.Name;
    }
}

TEST(BlockEdits, OutsideThePictureRaisesAndChangesNothing)
{
    const TSelectionRegion outsideRect = TSelectionRegion::Rectangle(TRect{2, 1, 5, 3});
    // Selected at (1,0) and (4,2): the row-order first outside pixel is (4,2).
    const TSelectionRegion outsideMask = MaskRegion(TRect{1, 0, 5, 3}, {"1000", "0000", "0001"});
    const std::vector<std::uint8_t> map{1, 1};
    struct Case {
        const char* Name;
        std::function<void(TPixelImage&, TMaskLayer&)> Op;
        std::string Message;
    };
    // The message names the first cell outside in row order: the rectangle {1, 1, 5, 3} on a
    // picture four wide fails at (4,1). Commands that touch just the mask use the wording for mask
    // pixels. In the sparse selection (4,0) and (4,1) are outside as well, but they are not
    // selected and so are not reported.
    const Case cases[] = {
        {"clear right", [](auto& i, auto& m) { ClearImageRect(i, m, TRect{1, 1, 5, 3}); }, "Piksel poza obrazem: 4,1."},
        {"clear left", [](auto& i, auto& m) { ClearImageRect(i, m, TRect{-1, 1, 2, 3}); }, "Piksel poza obrazem: -1,1."},
        {"mirror bottom", [](auto& i, auto& m) { MirrorImageRect(i, m, TRect{0, 1, 2, 4}, true); },
         "Piksel poza obrazem: 0,3."},
        {"roll above", [](auto& i, auto& m) { RollImageRect(i, m, TRect{0, -1, 2, 2}, 1, 0); },
         "Piksel poza obrazem: 0,-1."},
        {"copy", [](auto& i, auto& m) { CopyImageBlock(i, m, TRect{3, 2, 6, 3}); }, "Piksel poza obrazem: 4,2."},
        {"clear mask", [](auto&, auto& m) { ClearMaskRect(m, TRect{0, 0, 5, 1}); }, "Piksel maski poza obrazem: 4,0."},
        {"invert mask selection", [&](auto&, auto& m) { InvertMaskSelection(m, outsideRect); },
         "Piksel maski poza obrazem: 4,1."},
        {"huge rectangle selection",
         [](auto&, auto& m) {
             // The width is 4000000000, more than a signed 32-bit integer holds, so the check must
             // not rely on a width computed in that type.
             ClearMaskSelection(m, TSelectionRegion::Rectangle(TRect{-2000000000, 0, 2000000000, 1}));
         },
         "Piksel maski poza obrazem: -2000000000,0."},
        {"clear selection", [&](auto& i, auto& m) { ClearImageSelection(i, m, outsideMask); },
         "Piksel poza obrazem: 4,2."},
        {"roll selection", [&](auto& i, auto& m) { RollSelection(i, m, outsideMask, 1, 1); },
         "Piksel poza obrazem: 4,2."},
        {"auto mask", [](auto& i, auto& m) { AutoMaskRect(i, m, TRect{0, 2, 4, 4}, 2); }, "Piksel poza obrazem: 0,3."},
        {"remap selection", [&](auto& i, auto&) { RemapSelectionColors(i, outsideRect, map); },
         "Piksel poza obrazem: 4,1."},
        // A 3 x 1 block at (1, 1) turned needs rows 1..3 of a picture 3 rows high.
        {"rotation that does not fit", [](auto& i, auto& m) {
             TRect result;
             RotateImageRect(i, m, TRect{1, 1, 4, 2}, true, false, result);
         }, "Piksel poza obrazem: 1,3."},
    };
    for (const auto& c : cases) {
        TPixelImage image = MakeImage({"1234", "5678", "9abc"});
        TMaskLayer mask = MakeMask({"1100", "0011", "1010"});
        // Saved before the call for comparison. Several areas start inside the picture, for
        // example rows 1 and 2 of the mirrored rectangle, so a command that checked cells while
        // writing would leave a partial edit behind.
        const Rows pixels = PixelRows(image), bits = MaskRows(mask);
        EXPECT_TRUE(ThrowsMessage<Exception>([&] { c.Op(image, mask); }, c.Message)) << c.Name;
        EXPECT_EQ(PixelRows(image), pixels) << c.Name;
        EXPECT_EQ(MaskRows(mask), bits) << c.Name;
    }
}

} // namespace
} // namespace orvik

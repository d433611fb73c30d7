/*
 * Checks that PNG, JPEG, GIF and BMP data decode to the expected RGBA pixels, and that empty,
 * oversized, damaged or unknown input ends in the documented way. Most cases start from one 3 x 2
 * reference picture, which ReferenceBmps also packs into a range of BMP layouts, so a single pixel
 * array serves as the expected result for many encodings. DecodePcPicture is told the format and
 * works on bytes, while LoadPcPicture reads a file and finds the format from its content. Expected
 * errors are compared by their full message text.
 */
#include "exchange/PcPicture.h"

#include "exchange/ExchangeTestSupport.h"
#include "exchange/PcPictureFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

namespace orvik {
namespace {

using namespace test;
using enum TPcPictureFormat;

// Red, green, blue over white, black, yellow: exact in every BMP packing.
TRgbaPicture Reference()
{
    TRgbaPicture p(3, 2);
    p.Set(0, 0, RGBToColor(255, 0, 0));
    p.Set(1, 0, RGBToColor(0, 255, 0));
    p.Set(2, 0, RGBToColor(0, 0, 255));
    p.Set(0, 1, RGBToColor(255, 255, 255));
    p.Set(1, 1, RGBToColor(0, 0, 0));
    p.Set(2, 1, RGBToColor(255, 255, 0));
    return p;
}

// The pixels of Reference() in row order, so the indices 0 to 5 written row by row reproduce that
// picture. The two must change together.
const std::vector<TColor> ReferenceColours = {RGBToColor(255, 0, 0),     RGBToColor(0, 255, 0),
                                              RGBToColor(0, 0, 255),     RGBToColor(255, 255, 255),
                                              RGBToColor(0, 0, 0),       RGBToColor(255, 255, 0)};

// BMP palette entries take four bytes: blue, green, red and a zero.
Bytes PaletteTable(const std::vector<TColor>& colours)
{
    Bytes table;
    for (TColor c : colours) table.insert(table.end(), {ColorBlue(c), ColorGreen(c), ColorRed(c), 0});
    return table;
}

Bytes Bgr(TColor c) { return {ColorBlue(c), ColorGreen(c), ColorRed(c)}; }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct TBmpCase {
    const char* Name;
    Bytes File;
};

// Each entry encodes the same picture as Reference(), so the tests can compare them all with one
// pixel array. Unless the height is negative, indices 3, 4, 5 (the lower row) come first in the
// file.
std::vector<TBmpCase> ReferenceBmps()
{
    const auto& c = ReferenceColours;
    std::vector<TBmpCase> cases;
    // Bottom-up rows, each padded to four bytes.
    cases.push_back({"24 bit", MakeBmp(3, 2, 24, 0, {},
                                       Concat({Bgr(c[3]), Bgr(c[4]), Bgr(c[5]), {0, 0, 0}, Bgr(c[0]), Bgr(c[1]),
                                               Bgr(c[2]), {0, 0, 0}}))});
    // The negative height puts the upper row first. The fourth byte of each pixel is 9, yet the
    // expected alpha is 255, so a decoder that took that byte as alpha would fail here.
    cases.push_back({"32 bit top-down", MakeBmp(3, -2, 32, 0, {},
                                                Concat({Bgr(c[0]), {9}, Bgr(c[1]), {9}, Bgr(c[2]), {9}, Bgr(c[3]),
                                                        {9}, Bgr(c[4]), {9}, Bgr(c[5]), {9}}))});
    cases.push_back({"8 bit", MakeBmp(3, 2, 8, 0, PaletteTable(c), {3, 4, 5, 0, 0, 1, 2, 0}, 6)});
    // Two pixels share a byte, the left one in the high half: 0x34 holds indices 3 and 4, 0x50
    // holds 5 and an unused half. Two zero bytes then fill the row to four.
    cases.push_back({"4 bit", MakeBmp(3, 2, 4, 0, PaletteTable(c), {0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0}, 6)});
    // The lower row is a literal run: 0, 3 announces three indices, followed by a zero to reach an
    // even length. The upper row uses counted runs of one pixel each. The pair 0, 0 ends a row and
    // 0, 1 ends the bitmap.
    cases.push_back({"RLE8", MakeBmp(3, 2, 8, 1, PaletteTable(c),
                                     {0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 0, 0, 1}, 6)});
    // Here 0x34, 0x50 is a literal run of three half-byte indices. The pair 2, 0x01 repeats its
    // two halves in turn, giving indices 0 and 1, and 1, 0x20 gives the single index 2.
    cases.push_back({"RLE4", MakeBmp(3, 2, 4, 2, PaletteTable(c), {0, 3, 0x34, 0x50, 0, 0, 2, 0x01, 1, 0x20, 0, 0, 0, 1}, 6)});
    // 5-6-5 channel masks right after the header.
    auto pixel565 = [](TColor colour) {
        // Yellow becomes 31 << 11 | 63 << 5 | 0 = 0xFFE0, stored as E0 FF. The reference channels
        // are only 0 or 255, so dropping the low bits loses nothing once full scale expands back
        // to 255.
        const unsigned v = ((ColorRed(colour) >> 3) << 11) | ((ColorGreen(colour) >> 2) << 5) | (ColorBlue(colour) >> 3);
        return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    };
    Bytes masks;
    Put32(masks, 0xF800);
    Put32(masks, 0x07E0);
    Put32(masks, 0x001F);
    cases.push_back({"16 bit bitfields", MakeBmp(3, 2, 16, 3, masks,
                                                 Concat({pixel565(c[3]), pixel565(c[4]), pixel565(c[5]), {0, 0},
                                                         pixel565(c[0]), pixel565(c[1]), pixel565(c[2]), {0, 0}}))});
    // Red in the low byte: the masks decide, not the usual order.
    Bytes swapped;
    Put32(swapped, 0x000000FF);
    Put32(swapped, 0x0000FF00);
    Put32(swapped, 0x00FF0000);
    auto rgbx = [](TColor colour) { return Bytes{ColorRed(colour), ColorGreen(colour), ColorBlue(colour), 0}; };
    cases.push_back({"32 bit bitfields", MakeBmp(3, 2, 32, 3, swapped,
                                                 Concat({rgbx(c[3]), rgbx(c[4]), rgbx(c[5]), rgbx(c[0]), rgbx(c[1]),
                                                         rgbx(c[2])}))});
    // The old 12-byte header with three-byte table entries.
    Bytes core = {'B', 'M'};
    Put32(core, 0);
    Put32(core, 0);
    // The pixel offset is 44: two headers plus six table entries of three bytes. This header has
    // no field for the number of colours, so only the offset shows that the table stops after six.
    Put32(core, 14 + 12 + 18);
    Put32(core, 12);
    Put16(core, 3);
    Put16(core, 2);
    Put16(core, 1);
    Put16(core, 8);
    for (TColor colour : c) core.insert(core.end(), {ColorBlue(colour), ColorGreen(colour), ColorRed(colour)});
    core.insert(core.end(), {3, 4, 5, 0, 0, 1, 2, 0});
    cases.push_back({"core header", core});
    return cases;
}

TEST(PcPicture, EveryDecoderGivesTheSamePixels)
{
    const TRgbaPicture reference = Reference();
    for (const TBmpCase& bmp : ReferenceBmps()) {
        SCOPED_TRACE(bmp.Name);
        const TPcPicture picture = DecodePcPicture(bmp.File, ppfBmp);
        EXPECT_EQ(picture.Width, 3);
        EXPECT_EQ(picture.Height, 2);
        // The comparison covers alpha too, so BMP pixels have to come out with alpha 255.
        EXPECT_EQ(picture.Pixels, reference.Pixels);
    }
    const TPcPicture png = DecodePcPicture(EncodePng(reference), ppfPng);
    EXPECT_EQ(png.Pixels, reference.Pixels);
    const TPcPicture gif = DecodePcPicture(EncodeGif(3, 2, ReferenceColours, {0, 1, 2, 3, 4, 5}), ppfGif);
    EXPECT_EQ(gif.Pixels, reference.Pixels);
}

TEST(PcPicture, PngKeepsAlphaAndJpegIsOpaque)
{
    // A fully transparent pixel with a colour of its own: the comparison fails if the decoder
    // clears or premultiplies the colour.
    TRgbaPicture picture(2, 1, RGBToColor(10, 20, 30), 0);
    picture.Set(1, 0, RGBToColor(200, 100, 50), 128);
    EXPECT_EQ(DecodePcPicture(EncodePng(picture), ppfPng).Pixels, picture.Pixels);

    // Flat blocks as large as a colour-subsampled JPEG block survive almost unchanged.
    TRgbaPicture blocks(32, 16, RGBToColor(200, 40, 90));
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) blocks.Set(x, y, RGBToColor(30, 180, 60));
    const TPcPicture jpeg = DecodePcPicture(EncodeJpeg(blocks), ppfJpeg);
    // Stops the test before the loops below index into a picture of the wrong size.
    ASSERT_EQ(jpeg.Pixels.size(), blocks.Pixels.size());
    // Away from the edge between the blocks, which the decoder's smoothing blends.
    for (const std::size_t pixel : {4u * 32 + 4, 12u * 32 + 27})
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(jpeg.Pixels[pixel * 4 + c], blocks.Pixels[pixel * 4 + c], 3) << pixel << ":" << c;

    // Flat grey can be compared exactly. At quality 100 the quantiser step is 1, and a flat block
    // of 77 has just one coefficient, (77 - 128) * 8 = -408, which is stored without rounding.
    const TPcPicture grey = DecodePcPicture(EncodeJpeg(TRgbaPicture(8, 8, RGBToColor(77, 77, 77)), true), ppfJpeg);
    ASSERT_EQ(grey.Width, 8);
    for (std::size_t i = 0; i < grey.Pixels.size(); i += 4)
        EXPECT_EQ((Bytes{grey.Pixels[i], grey.Pixels[i + 1], grey.Pixels[i + 2], grey.Pixels[i + 3]}),
                  (Bytes{77, 77, 77, 255}));
}

TEST(PcPicture, GifFrameTransparencyAndInterlace)
{
    const std::vector<TColor> colours = {RGBToColor(0, 0, 0), RGBToColor(255, 0, 0), RGBToColor(0, 255, 0),
                                         RGBToColor(0, 0, 255)};
    // Interlaced rows arrive out of order; each row here has its own index.
    Bytes rows;
    for (int y = 0; y < 10; ++y) rows.insert(rows.end(), {static_cast<std::uint8_t>(y % 4), static_cast<std::uint8_t>(y % 4)});
    TGifOptions interlaced;
    interlaced.Interlace = true;
    const TPcPicture picture = DecodePcPicture(EncodeGif(2, 10, colours, rows, interlaced), ppfGif);
    ASSERT_EQ(picture.Height, 10);
    // Only index 1 has red 255, so rows 1, 5 and 9 must show it. If rows stayed in file order, the
    // second one would be row 8, with index 0 and red 0.
    for (int y = 0; y < 10; ++y) EXPECT_EQ(picture.Pixels[static_cast<std::size_t>(y * 2) * 4], ColorRed(colours[y % 4])) << y;

    // A 2 x 1 frame at (1, 0) of a 3 x 1 screen with a transparent index; the rest of the screen is
    // the background colour, transparent.
    TGifOptions framed;
    framed.ScreenWidth = 3;
    framed.ScreenHeight = 1;
    framed.Left = 1;
    framed.TransparentIndex = 3;
    const TPcPicture offset = DecodePcPicture(EncodeGif(2, 1, colours, {2, 3}, framed), ppfGif);
    // The first pixel lies outside the frame and is transparent black. The last one uses the
    // transparent index: its alpha is 0 but it keeps the blue from the map.
    EXPECT_EQ(offset.Pixels, (Bytes{0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 0}));

    // Index 3 with a two-colour map (hand-made LZW: clear, 3, end) shows black.
    const Bytes pastMap = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 9, 9, 9, 7, 7, 7,
                           0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x5C, 0x01, 0, 0x3B};
    EXPECT_EQ(DecodePcPicture(pastMap, ppfGif).Pixels, (Bytes{0, 0, 0, 255}));
}

TEST(PcPicture, FilesWithoutAPictureGiveAnEmptyOne)
{
    TGifOptions noImage;
    noImage.WithImage = false;
    EXPECT_TRUE(DecodePcPicture(EncodeGif(2, 2, {0, 0xFFFFFF}, {}, noImage), ppfGif).IsEmpty());
    // A zero width or height counts as an empty picture, not as a damaged file.
    EXPECT_TRUE(DecodePcPicture(MakeBmp(0, 2, 24, 0, {}, {}), ppfBmp).IsEmpty());
    EXPECT_TRUE(DecodePcPicture(MakeBmp(2, 0, 24, 0, {}, {}), ppfBmp).IsEmpty());
}

// Makes a PNG whose header claims the given size but which has no usable pixel data, so huge sizes
// can be tested without encoding huge pictures.
Bytes PngWithHeaderSize(std::uint32_t width, std::uint32_t height)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const Bytes& data) {
        auto be32 = [&](std::uint32_t v) {
            for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
        };
        // The length counts the data alone, while the checksum covers the type and the data. It
        // has to be correct, because libpng rejects a header chunk with a bad checksum before
        // looking at the size.
        be32(static_cast<std::uint32_t>(data.size()));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    Bytes header;
    for (std::uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<std::uint8_t>(v >> s));
    // Eight bits per channel, RGBA, then the standard compression and filter methods and no
    // interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", {0x78, 0x9C}); // the header is read up to the first data
    chunk("IEND", {});
    return out;
}

TEST(PcPicture, HeaderSizesAreCheckedBeforeDecoding)
{
    // Encodes a real 8 x 8 JPEG and then overwrites the size in its baseline frame header, marker
    // FF C0. After the marker come a two-byte length and one byte of precision, so the height
    // starts at i + 5 and the width at i + 7.
    Bytes jpeg = EncodeJpeg(TRgbaPicture(8, 8));
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0x9C; // height and width 40000, big-endian
            jpeg[i + 6] = 0x40;
            jpeg[i + 7] = 0x9C;
            jpeg[i + 8] = 0x40;
            break;
        }
    // The screen is only 4 x 4; the frame claims 40000 x 40000, stored low byte first as 40 9C.
    // The size check therefore has to look at the frame as well as the screen.
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                       0x2C, 0, 0, 0, 0, 0x40, 0x9C, 0x40, 0x9C, 0, 2, 0, 0x3B};
    struct Case {
        const char* Name;
        Bytes File;
        TPcPictureFormat Format;
        const char* Message;
    };
    // None of these files holds pixels for the claimed size, so the size must be refused before
    // missing data is noticed. The 30000 x 30000 case alone would need 900 million pixels, or 3.6
    // billion bytes. The BMP height is negative but is reported without its sign.
    const std::vector<Case> cases = {
        {"png", PngWithHeaderSize(40000, 40000), ppfPng, "Obraz jest za duzy: 40000x40000."},
        {"png, too many pixels", PngWithHeaderSize(30000, 30000), ppfPng, "Obraz jest za duzy: 30000x30000."},
        {"bmp", MakeBmp(40000, -40000, 24, 0, {}, {}), ppfBmp, "Obraz jest za duzy: 40000x40000."},
        {"gif frame", gif, ppfGif, "Obraz jest za duzy: 40000x40000."},
        {"jpeg", jpeg, ppfJpeg, "Obraz jest za duzy: 40000x40000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MessageOf([&] { DecodePcPicture(c.File, c.Format); }), c.Message);
    }
}

TEST(PcPicture, DamagedFilesRaiseInsteadOfReadingPastTheData)
{
    const TRgbaPicture reference = Reference();
    std::vector<std::pair<Bytes, TPcPictureFormat>> files = {
        {EncodePng(reference), ppfPng},
        {EncodeJpeg(reference), ppfJpeg},
        {EncodeGif(3, 2, ReferenceColours, {0, 1, 2, 3, 4, 5}), ppfGif},
    };
    for (const TBmpCase& bmp : ReferenceBmps()) files.emplace_back(bmp.File, ppfBmp);
    // Every shortened file and every file with one byte spoiled: a picture or a raised error.
    auto decodes = [](const Bytes& data, TPcPictureFormat format) {
        try {
            const TPcPicture picture = DecodePcPicture(data, format);
            // When damaged data still decodes, the pixel buffer must match the reported size. Only
            // Exception is caught, so an error of another type escapes the lambda and fails the
            // test.
            EXPECT_EQ(picture.Pixels.size(), static_cast<std::size_t>(picture.Width) * picture.Height * 4);
        } catch (const Exception&) {
        }
    };
    for (const auto& [file, format] : files)
        for (std::size_t i = 0; i < file.size(); ++i) {
            // Takes the first i bytes, from an empty file up to one byte short of the whole.
            decodes(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(i)), format);
            for (std::uint8_t spoilt : {0x00, 0x7F, 0xFF}) {
                Bytes changed = file;
                changed[i] = spoilt;
                decodes(changed, format);
            }
        }

    EXPECT_EQ(MessageOf([] { DecodePcPicture(Bytes{'B', 'M', 1, 2}, ppfBmp); }), "Uszkodzony plik BMP.");
    // A 24-bit row of three pixels takes 9 bytes padded to 12, so two rows need 24; only 10 are
    // given.
    EXPECT_EQ(MessageOf([] { DecodePcPicture(MakeBmp(3, 2, 24, 0, {}, Bytes(10, 0)), ppfBmp); }),
              "Uszkodzony plik BMP.");
    // Here the 24 bytes of pixel data are enough, so the message must come from the compression
    // value and not from missing data.
    EXPECT_EQ(MessageOf([] { DecodePcPicture(MakeBmp(3, 2, 24, 4, {}, Bytes(24, 0)), ppfBmp); }),
              "Nieobslugiwany rodzaj pliku BMP.");
    // The format is passed in, so even data without a recognisable signature is reported as a
    // damaged file of that format. The loader test below expects a different message for such
    // content.
    EXPECT_EQ(MessageOf([] { DecodePcPicture(Bytes{1, 2, 3}, ppfPng); }), "Uszkodzony plik PNG.");
    EXPECT_EQ(MessageOf([] { DecodePcPicture(Bytes{}, ppfJpeg); }), "Uszkodzony plik JPEG.");
    EXPECT_EQ(MessageOf([] { DecodePcPicture(Bytes{'G', 'I', 'F'}, ppfGif); }), "Uszkodzony plik GIF.");
}

TEST(PcPicture, LoaderReadsThePictureByItsContentWhateverTheName)
{
    TScratchFolder folder;
    const TRgbaPicture reference = Reference();
    const TRgbaPicture flat(8, 8, RGBToColor(77, 77, 77));
    struct Case {
        const char* Name;
        Bytes File;
        TPcPictureFormat Format;
        Bytes Pixels;
    };
    // The extensions are wrong, unknown or absent in most cases, and both the format and the
    // pixels must still follow the content. The JPEG's expected pixels come from decoding the same
    // bytes directly, because JPEG is lossy in general.
    const std::vector<Case> cases = {
        {"a.PNG", EncodePng(reference), ppfPng, reference.Pixels},
        {"png.jpeg", EncodePng(reference), ppfPng, reference.Pixels},
        {"png.tga", EncodePng(reference), ppfPng, reference.Pixels},
        {"png", EncodePng(reference), ppfPng, reference.Pixels},
        {"jpeg.png", EncodeJpeg(flat, true), ppfJpeg, DecodePcPicture(EncodeJpeg(flat, true), ppfJpeg).Pixels},
        {"gif.bmp", EncodeGif(3, 2, ReferenceColours, {0, 1, 2, 3, 4, 5}), ppfGif, reference.Pixels},
        {"bmp.gif", ReferenceBmps().front().File, ppfBmp, reference.Pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteFileBytes(folder.Path() / c.Name, c.File);
        const TPcPicture picture = LoadPcPicture(folder.Path() / c.Name);
        EXPECT_EQ(picture.Format, c.Format);
        EXPECT_EQ(picture.Pixels, c.Pixels);
    }

    // A known signature with a broken rest is damaged; anything else is no picture at all.
    Bytes brokenPng = EncodePng(reference);
    // Twenty bytes keep the whole 8-byte signature but cut the header chunk after the width. The
    // message names PNG although the file is called .jpg.
    brokenPng.resize(20);
    test::WriteFileBytes(folder.Path() / "broken.jpg", brokenPng);
    EXPECT_EQ(MessageOf([&] { LoadPcPicture(folder.Path() / "broken.jpg"); }), "Uszkodzony plik PNG.");
    // The last entry is the start of a PNG signature, which is too little to count as a PNG, so it
    // gets the same message as plain text and an empty file.
    for (const Bytes& other : {Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes{}, Bytes{0x89, 'P', 'N'}}) {
        const auto file = folder.Path() / "other.png";
        test::WriteFileBytes(file, other);
        EXPECT_EQ(MessageOf([&] { LoadPcPicture(file); }),
                  "Plik \"" + file.string() + "\" nie jest obrazem PNG, JPEG, GIF ani BMP.");
    }
    // A file that cannot be opened raises its own error type, apart from the content errors above.
    EXPECT_THROW(LoadPcPicture(folder.Path() / "missing.png"), EFOpenError);

    // Unlike the loader, this lookup goes by the name alone, whatever the case of the extension.
    // The variable has no value until a lookup succeeds, which is why the loop asserts before
    // reading it.
    TPcPictureFormat format;
    for (const char* name : {"x.jpg", "x.JPE", "x.jfif", "x.Jpeg"}) {
        ASSERT_TRUE(PcPictureFormatForFile(name, format)) << name;
        EXPECT_EQ(format, ppfJpeg) << name;
    }
    // Only the last extension counts, so the .png in the middle is ignored.
    EXPECT_FALSE(PcPictureFormatForFile("x.png.txt", format));
}

} // namespace
} // namespace orvik

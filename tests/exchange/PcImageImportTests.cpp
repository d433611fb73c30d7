#include "exchange/PcImageImport.h"

#include "exchange/ExchangeTestSupport.h"
#include "exchange/PcPictureFixtures.h"
#include "platform/Format.h"
#include "support/Palettes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace orvik {
namespace {

using namespace test;
using enum TAtariGraphicsMode;
using enum TAtariColorRegister;
using enum TPcImageScaleMode;
using enum TPcImageDitherMode;
using enum TPcImageMaskMode;

constexpr TColor Black = 0x000000, White = 0xFFFFFF;

// With the default palette code c is grey level c, so register values read as grey levels.
TAtariColorRegisters GreyRegisters()
{
    TAtariColorRegisters r;
    r[acrCOLPM0] = 0x10;
    r[acrCOLPM1] = 0x20;
    r[acrCOLPM2] = 0x30;
    r[acrCOLPM3] = 0x50;
    r[acrCOLPF0] = 0xFF;
    r[acrCOLPF1] = 0x80;
    r[acrCOLPF2] = 0x40;
    r[acrCOLPF3] = 0x60;
    r[acrCOLBK] = 0x00;
    return r;
}

TRgbaPicture Row(const std::vector<TColor>& colours, int height = 1)
{
    TRgbaPicture picture(static_cast<int>(colours.size()), height);
    for (int y = 0; y < height; ++y)
        for (std::size_t x = 0; x < colours.size(); ++x) picture.Set(static_cast<int>(x), y, colours[x]);
    return picture;
}

std::string Rows(const TPixelImage& image)
{
    std::string out;
    for (int y = 0; y < image.Height(); ++y) {
        if (y > 0) out += '/';
        for (int x = 0; x < image.Width(); ++x) out += static_cast<char>('0' + image.GetPixel(x, y));
    }
    return out;
}

std::string Rows(const TMaskLayer& mask)
{
    std::string out;
    for (int y = 0; y < mask.Height(); ++y) {
        if (y > 0) out += '/';
        for (int x = 0; x < mask.Width(); ++x) out += mask.GetBit(x, y) ? '1' : '0';
    }
    return out;
}

class PcImageImport : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const Bytes& bytes)
    {
        const auto path = FFolder.Path() / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path WritePng(const TRgbaPicture& picture) { return Write("p.png", EncodePng(picture)); }

    // One conversion; the fields are the arguments that tests change.
    struct TRun {
        TAtariGraphicsMode Mode = agmFourColorCompat;
        TAtariColorRegisters Registers = GreyRegisters();
        std::optional<TPcImageColorRegisterMap> Map;
        TPcImageEnabledColors Enabled = EnableAllPcImportColors();
        std::int32_t Width = 0, Height = 0;
        bool Proportional = false;
        TPcImageDitherMode Dither = pdmNone;
        TPcImageMaskMode MaskMode = pimmNone;
        TPcImageScaleMode Scale = pismStretch;
        std::int32_t PanX = 0, PanY = 0;
        TAtariPalette Palette;

        TPcImageImportResult Result;
        TPixelImage Image{1, 1};
        TMaskLayer Mask{1, 1};

        TPcImageConversionSettings Settings() const
        {
            return {.GraphicsMode = Mode,
                    .ColorRegisters = Registers,
                    .RegisterMap = Map ? *Map : DefaultPcImportRegisterMap(Mode),
                    .EnabledColors = Enabled,
                    .Width = Width,
                    .Height = Height,
                    .ProportionalPixels = Proportional,
                    .DitherMode = Dither,
                    .MaskMode = MaskMode,
                    .ScaleMode = Scale,
                    .PanX = PanX,
                    .PanY = PanY};
        }
        TRun& Convert(const std::filesystem::path& file)
        {
            Result = ConvertPcImageFile(file, Image, Mask, Palette, Settings());
            return *this;
        }
        TAtariColorRegisters Automatic(const std::filesystem::path& file)
        {
            return ChooseAutomaticColorRegisters(file, Palette, Settings());
        }
    };

    // A run over the busy palette and registers below, and that picture written as a PNG.
    static TRun BusyRun(TAtariGraphicsMode mode, std::int32_t width, std::int32_t height);
    std::filesystem::path WriteBusyPicture(int width, int height);

    TScratchFolder FFolder;
};

TEST_F(PcImageImport, DefaultRegisterMapAndShownRegisters)
{
    const TAtariColorRegister BK = acrCOLBK, P0 = acrCOLPF0, P1 = acrCOLPF1, P2 = acrCOLPF2, P3 = acrCOLPF3;
    const TAtariColorRegister M0 = acrCOLPM0, M1 = acrCOLPM1, M2 = acrCOLPM2, M3 = acrCOLPM3;
    const std::vector<std::pair<TAtariGraphicsMode, TPcImageColorRegisterMap>> maps = {
        {agmFourColorWide, {BK, P0, P1, P2, BK, P0, P1, P2, BK, P0, P1, P2, BK, P0, P1, P2}},
        {agmMonoHires, {P2, P1, P1, P1, P1, P1, P1, P1, P1, P1, P1, P1, P1, P1, P1, P1}},
        {agmFiveColorChar, {BK, P0, P1, P2, P3, P3, P3, P3, P3, P3, P3, P3, P3, P3, P3, P3}},
        {agmGtiaNineColor, {M0, M1, M2, M3, P0, P1, P2, P3, BK, BK, BK, BK, BK, BK, BK, BK}},
        {agmGtiaSixteenShades, {BK, BK, BK, BK, BK, BK, BK, BK, BK, BK, BK, BK, BK, BK, BK, BK}},
    };
    for (const auto& [mode, expected] : maps) EXPECT_EQ(DefaultPcImportRegisterMap(mode), expected) << int(mode);

    struct Case {
        TAtariGraphicsMode Mode;
        TAtariColorRegister Register;
        int Index; // -1: not shown
    };
    const std::vector<Case> cases = {
        {agmFourColorCompat, acrCOLPF2, 3}, {agmFourColorWide, acrCOLPF3, -1}, {agmFourColorWide, acrCOLPM0, -1},
        {agmMonoHires, acrCOLPF2, 0},       {agmHiresChar, acrCOLPF1, 1},      {agmHiresChar, acrCOLBK, -1},
        {agmFiveColorChar, acrCOLPF3, 4},   {agmGtiaNineColor, acrCOLBK, 8},   {agmGtiaNineColor, acrCOLPM2, 2},
        {agmGtiaSixteenColors, acrCOLBK, 0}, {agmGtiaSixteenShades, acrCOLPF0, -1},
    };
    for (const Case& c : cases) {
        std::uint8_t index = 99;
        EXPECT_EQ(PixelIndexForRegister(c.Mode, c.Register, index), c.Index >= 0) << int(c.Mode) << int(c.Register);
        if (c.Index >= 0) {
            EXPECT_EQ(index, c.Index) << int(c.Mode) << int(c.Register);
        }
    }
}

TEST_F(PcImageImport, CandidatesFollowTheRegisterMap)
{
    const TAtariPalette grey;
    const TAtariColorRegisters regs = GreyRegisters();
    auto summary = [&](TAtariGraphicsMode mode, const TPcImageColorRegisterMap& map, const TPcImageEnabledColors& on) {
        std::string out;
        for (const TAtariImportColor& c : BuildPcImportColors(grey, mode, regs, map, on))
            out += Format("%d:%d ", {c.PixelIndex, ColorRed(c.Color)});
        return out;
    };
    const auto all = EnableAllPcImportColors();
    EXPECT_EQ(summary(agmFourColorCompat, DefaultPcImportRegisterMap(agmFourColorCompat), all),
              "0:0 1:255 2:128 3:64 ");
    // Index 1 stands for COLPF3, which the mode cannot show: it keeps its own index. Index 2 stands
    // for COLBK and writes the index that shows COLBK.
    auto map = DefaultPcImportRegisterMap(agmFourColorCompat);
    map[1] = acrCOLPF3;
    map[2] = acrCOLBK;
    EXPECT_EQ(summary(agmFourColorCompat, map, all), "0:0 1:96 0:0 3:64 ");
    // Hires matches by the register colours (COLPF1 whole, not its luminance over COLPF2's hue).
    EXPECT_EQ(summary(agmMonoHires, DefaultPcImportRegisterMap(agmMonoHires), all), "0:64 1:128 ");
    // GTIA shades: COLBK's hue with each luminance.
    TPcImageEnabledColors some{};
    some[2] = some[15] = true;
    EXPECT_EQ(summary(agmGtiaSixteenShades, DefaultPcImportRegisterMap(agmGtiaSixteenShades), some), "2:2 15:15 ");

    // Enabled indices beyond the mode's colours do not count.
    TPcImageEnabledColors high{};
    high[2] = true;
    EXPECT_EQ(MessageOf([&] { summary(agmMonoHires, DefaultPcImportRegisterMap(agmMonoHires), high); }),
              "Wlacz co najmniej jeden indeks koloru.");
}

TEST_F(PcImageImport, SamplingFollowsThePixelAspect)
{
    // Black and white columns: a sample hits one column, a square-pixel render averages two.
    const auto file = WritePng(Row({Black, White, Black, White, Black, White, Black, White}));
    struct Case {
        TAtariGraphicsMode Mode;
        bool Proportional;
        int Width;
        const char* Expected;
    };
    const std::vector<Case> cases = {
        {agmFourColorCompat, false, 4, "2222"}, // render 4 wide: grey 128 = COLPF1
        {agmFourColorWide, false, 4, "1111"},   // render 8 wide, samples at 1, 3, 5, 7: white
        {agmFourColorWide, true, 4, "2222"},
        {agmGtiaNineColor, false, 2, "88"},     // render 8 wide, samples at 2 and 6: black = COLBK
        {agmGtiaNineColor, true, 8, "84848484"},
    };
    for (const Case& c : cases) {
        TRun run;
        run.Mode = c.Mode;
        run.Proportional = c.Proportional;
        run.Width = c.Width;
        run.Height = 1;
        EXPECT_EQ(Rows(run.Convert(file).Image), c.Expected) << int(c.Mode) << c.Proportional;
        EXPECT_EQ(run.Image.MaxPixelValue(), MaxPixelValueForMode(c.Mode));
    }
}

TEST_F(PcImageImport, ScaleModesAndPan)
{
    const TColor G128 = Grey(128), G64 = Grey(64);
    struct Case {
        const char* Name;
        TRgbaPicture Picture;
        int Width, Height;
        TPcImageScaleMode Scale;
        int Pan;
        const char* Expected;
    };
    const std::vector<Case> cases = {
        {"fit left", Row({White, White}, 2), 8, 2, pismFit, -100, "11000000/11000000"},
        {"fit centre", Row({White, White}, 2), 8, 2, pismFit, 0, "00011000/00011000"},
        {"fit right", Row({White, White}, 2), 8, 2, pismFit, 100, "00000011/00000011"},
        {"crop left", Row({Black, White, G128, G64}), 2, 1, pismFillCrop, -100, "01"},
        {"crop centre", Row({Black, White, G128, G64}), 2, 1, pismFillCrop, 0, "12"},
        {"crop right", Row({Black, White, G128, G64}), 2, 1, pismFillCrop, 100, "23"},
        {"pan beyond 100 is clamped", Row({Black, White, G128, G64}), 2, 1, pismFillCrop, 250, "23"},
        {"stretch ignores pan", Row({Black, Black, White, White}), 2, 1, pismStretch, 100, "01"},
        {"stretch ignores pan too", Row({Black, Black, White, White}), 2, 1, pismStretch, -100, "01"},
        // Odd differences: the rounded shift never leaves a gap or drops a column at -100.
        {"fit odd left", Row({White, White, White}), 10, 1, pismFit, -100, "1110000000"},
        {"fit odd right", Row({White, White, White}), 10, 1, pismFit, 100, "0000000111"},
        {"crop odd left", Row({White, Black, Black, Black, Black, Black, Black, Black, Black, G128}), 3, 1,
         pismFillCrop, -100, "100"},
        {"crop odd right", Row({White, Black, Black, Black, Black, Black, Black, Black, Black, G128}), 3, 1,
         pismFillCrop, 100, "002"},
        // A 100 x 1 picture fitted into 4 x 4 is still drawn one row high.
        {"at least one pixel", Row(std::vector<TColor>(100, White)), 4, 4, pismFit, 0, "0000/1111/0000/0000"},
    };
    for (const Case& c : cases) {
        TRun run;
        run.Width = c.Width;
        run.Height = c.Height;
        run.Scale = c.Scale;
        run.PanX = run.PanY = c.Pan;
        EXPECT_EQ(Rows(run.Convert(WritePng(c.Picture)).Image), c.Expected) << c.Name;
    }
}

TEST_F(PcImageImport, TransparencyAndMaskModes)
{
    // Opaque white, fully transparent (white underneath), half-transparent white, opaque black.
    TRgbaPicture picture = Row({White, White, White, Black});
    picture.Set(1, 0, White, 0);
    picture.Set(2, 0, White, 128);
    const auto png = WritePng(picture);
    const std::vector<TColor> gifColours = {White, Black, Grey(128)};
    TGifOptions transparentTwo;
    transparentTwo.TransparentIndex = 2;
    const auto gif = Write("p.gif", EncodeGif(4, 1, gifColours, {0, 2, 0, 1}, transparentTwo));
    const auto jpeg = Write("p.jpg", EncodeJpeg(TRgbaPicture(8, 8, White)));
    const auto bmp = Write("p.bmp", MakeBmp(1, 1, 24, 0, {}, {255, 255, 255, 0}));
    const auto opaquePng = Write("opaque.png", EncodePng(Row({White, Black})));
    const auto dot = Write("dot.png", EncodePng(Row({White})));
    // The content decides, not the name.
    const auto pngNamedBmp = Write("png.bmp", EncodePng(picture));

    struct Case {
        const char* Name;
        std::filesystem::path File;
        TPcImageMaskMode Mode;
        int Width;
        TPcImageScaleMode Scale;
        const char* Pixels;
        const char* Mask;
        int Transparent;
    };
    const std::vector<Case> cases = {
        // Half transparency counts as colour (128 over black).
        {"png", png, pimmTransparency, 4, pismStretch, "1020", "1011", 1},
        {"png named .bmp", pngNamedBmp, pimmTransparency, 4, pismStretch, "1020", "1011", 1},
        // Without detection the picture is drawn opaque.
        {"png, no mask", png, pimmNone, 4, pismStretch, "1110", "0000", 0},
        {"png, colour 0", png, pimmConvertedColor0, 4, pismStretch, "1110", "0001", 0},
        {"png, non-zero", png, pimmConvertedNonZero, 4, pismStretch, "1110", "1110", 0},
        {"gif", gif, pimmTransparency, 4, pismStretch, "1010", "1011", 1},
        {"jpeg never transparent", jpeg, pimmTransparency, 2, pismStretch, "11", "00", 0},
        {"bmp never transparent", bmp, pimmTransparency, 2, pismStretch, "11", "00", 0},
        {"png without transparent pixels", opaquePng, pimmTransparency, 2, pismStretch, "10", "00", 0},
        // The margins around a fitted picture are transparent too.
        {"fit margins", dot, pimmTransparency, 3, pismFit, "010", "010", 2},
    };
    for (const Case& c : cases) {
        TRun run;
        run.Width = c.Width;
        run.Height = 1;
        run.MaskMode = c.Mode;
        run.Scale = c.Scale;
        run.Convert(c.File);
        EXPECT_EQ(Rows(run.Image), c.Pixels) << c.Name;
        EXPECT_EQ(Rows(run.Mask), c.Mask) << c.Name;
        EXPECT_EQ(run.Result.TransparentPixelCount, c.Transparent) << c.Name;
        EXPECT_EQ(run.Result.HasTransparency, c.Transparent > 0) << c.Name;
        EXPECT_EQ(run.Result.Width, c.Width);
        EXPECT_EQ(run.Result.Height, 1);
    }
}

TEST_F(PcImageImport, MatchingTiesAndTheFifthColour)
{
    const auto file = WritePng(Row({White, Black, Grey(96)}));
    TRun tie;
    tie.Width = 3;
    tie.Height = 1;
    tie.Registers[acrCOLPF1] = 0xFF; // same colour as COLPF0: the lower index wins
    EXPECT_EQ(Rows(tie.Convert(file).Image), "103");

    TRun withoutZero = tie;
    withoutZero.Enabled[0] = false;
    EXPECT_EQ(Rows(withoutZero.Convert(file).Image), "133");

    TRun five;
    five.Mode = agmFiveColorChar;
    five.Proportional = true;
    five.Width = 3;
    five.Height = 1;
    EXPECT_EQ(Rows(five.Convert(file).Image), "104"); // grey 96 is COLPF3
    EXPECT_EQ(five.Image.MaxPixelValue(), 4);
}

TEST_F(PcImageImport, BayerDitherRepeatsEveryFourPixels)
{
    // Grey 160 against black and white turns white where the matrix value is 6 or more.
    TRun run;
    run.Width = 8;
    run.Height = 8;
    run.Dither = pdmBayer;
    run.Enabled = {true, true};
    run.Convert(WritePng(TRgbaPicture(8, 8, Grey(160))));
    EXPECT_EQ(Rows(run.Image), "01010101/10111011/01010101/11101110/01010101/10111011/01010101/11101110");
}

TEST_F(PcImageImport, FloydSteinbergSpreadsTheShownColoursError)
{
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        TRgbaPicture Picture;
        TPcImageMaskMode MaskMode;
        const char* Expected;
    };
    TRgbaPicture gap = Row({Grey(100), Grey(100), Grey(100)});
    gap.Set(1, 0, Black, 0);
    const std::vector<Case> cases = {
        // Worked by hand: errors truncate toward zero, the first column's 3/16 is dropped.
        {"two rows", agmFourColorCompat, TRgbaPicture(3, 2, Grey(100)), pimmNone, "010/010"},
        // Index 1 shows COLPF2's hue with COLPF1's luminance (grey 15 here), not COLPF1's grey 128:
        // the error after a white match is +128 and the next pixel turns white as well.
        {"hires", agmMonoHires, TRgbaPicture(3, 1, Grey(100)), pimmNone, "011"},
        // The transparent pixel swallows what its left neighbour pushed; nothing reaches x = 2.
        {"transparent gap", agmFourColorCompat, gap, pimmTransparency, "000"},
    };
    for (const Case& c : cases) {
        TRun run;
        run.Mode = c.Mode;
        run.Registers[acrCOLPF2] = 0x00;
        run.Registers[acrCOLPF1] = 0xFF;
        run.Width = c.Picture.Width;
        run.Height = c.Picture.Height;
        run.Dither = pdmFloydSteinberg;
        run.MaskMode = c.MaskMode;
        run.Enabled = {true, true};
        if (c.Mode == agmFourColorCompat) run.Registers[acrCOLPF0] = 0xFF;
        EXPECT_EQ(Rows(run.Convert(WritePng(c.Picture)).Image), c.Expected) << c.Name;
    }
}

// A colourful palette (code c: hue c >> 4 tints the channels apart, luminance c & 15 lifts them all)
// and a busy picture given per render pixel, so the weighted distance and every rule of matching and
// dithering decide the result. The expected values were worked out apart from this code.
TColor BusyPaletteColour(int c)
{
    const int hue = c >> 4, luminance = c & 15;
    return RGBToColor(std::min(255, luminance * 16 + (hue % 4) * 20), std::min(255, luminance * 16 + (hue / 4 % 4) * 20),
                      std::min(255, luminance * 16 + hue * 7 % 32));
}

TRgbaPicture BusyPicture(int width, int height)
{
    TRgbaPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Set(x, y, RGBToColor((x * 37 + y * 11) % 256, (x * 13 + y * 59 + 40) % 256, (x * x + 7 * x * y) % 256));
    return picture;
}

TAtariColorRegisters BusyRegisters()
{
    TAtariColorRegisters r;
    const std::uint8_t values[9] = {0x34, 0x58, 0x7A, 0x9C, 0x2E, 0xC8, 0x96, 0x4A, 0x12};
    for (std::size_t i = 0; i < 9; ++i) r[static_cast<TAtariColorRegister>(i)] = values[i];
    return r;
}

PcImageImport::TRun PcImageImport::BusyRun(TAtariGraphicsMode mode, std::int32_t width, std::int32_t height)
{
    TRun run;
    run.Mode = mode;
    run.Palette = PaletteOf(BusyPaletteColour);
    run.Registers = BusyRegisters();
    run.Width = width;
    run.Height = height;
    return run;
}

std::filesystem::path PcImageImport::WriteBusyPicture(int width, int height)
{
    return Write("busy.png", EncodePng(BusyPicture(width, height)));
}

std::string HexRows(const TPixelImage& image)
{
    std::string out;
    for (int y = 0; y < image.Height(); ++y) {
        if (y > 0) out += '/';
        for (int x = 0; x < image.Width(); ++x) out += "0123456789ABCDEF"[image.GetPixel(x, y) & 15];
    }
    return out;
}

TEST_F(PcImageImport, EveryModeAndDitherMatchesExactly)
{
    // 8 x 4 Atari pixels from a picture exactly as large as the render, so each sample is one
    // picture pixel whatever the stretch filter.
    struct Case {
        TAtariGraphicsMode Mode;
        TPcImageDitherMode Dither;
        const char* Expected;
    };
    const std::vector<Case> cases = {
        {agmFourColorCompat, pdmNone, "00003333/03333222/33222212/22200030"},
        {agmFourColorCompat, pdmBayer, "00030303/30232313/02023132/22203030"},
        {agmFourColorCompat, pdmFloydSteinberg, "00030333/03333223/32222112/22200030"},
        {agmMonoHires, pdmNone, "00000000/00000111/00111111/11100000"},
        {agmMonoHires, pdmBayer, "00000000/00101010/01010101/11100000"},
        {agmMonoHires, pdmFloydSteinberg, "00000000/00000001/00000111/11100000"},
        {agmFourColorWide, pdmNone, "00333212/33222200/32220033/20000333"},
        {agmFourColorWide, pdmBayer, "00030232/30132230/02320303/20302323"},
        {agmFourColorWide, pdmFloydSteinberg, "00333212/33222200/32220333/20303303"},
        {agmFiveColorChar, pdmNone, "00333212/33422400/32420033/20000333"},
        {agmFiveColorChar, pdmBayer, "00030232/30132230/02320303/20304323"},
        {agmFiveColorChar, pdmFloydSteinberg, "00333212/33422200/32220333/20300333"},
        {agmGtiaNineColor, pdmNone, "81550015/62580625/53081530/50067506"},
        {agmGtiaNineColor, pdmBayer, "81858005/51382845/64860510/30264520"},
        {agmGtiaNineColor, pdmFloydSteinberg, "81150876/62580675/53087550/50057501"},
        // COLBK $12 is ORed into every pixel (luminance bit 1 in the shades, hue bit 0 in the
        // colours), so values that differ only in that bit look alike and the lower one is taken;
        // the colours' 0 and 1 still differ, 0 having luminance 0.
        {agmGtiaSixteenShades, pdmNone, "15881488/49905499/5C4155C1/95459955"},
        {agmGtiaSixteenShades, pdmBayer, "05190418/85D081D8/4D044851/C484D984"},
        {agmGtiaSixteenShades, pdmFloydSteinberg, "15881458/49914498/8C418591/84459855"},
        {agmGtiaSixteenColors, pdmNone, "AEEC28EE/EEE1ACEE/EE28EEE2/E2ECEC2E"},
        {agmGtiaSixteenColors, pdmBayer, "0ECC086E/EEE0E8EC/CE1CAEE6/E2ECECE8"},
        {agmGtiaSixteenColors, pdmFloydSteinberg, "AEECE8EE/EEECEEEE/EEEEEEEE/EEEEEEEE"},
        {agmHiresChar, pdmNone, "00000000/00000111/00111111/11100000"},
        {agmHiresChar, pdmBayer, "00000000/00101010/01010101/11100000"},
        {agmHiresChar, pdmFloydSteinberg, "00000000/00000001/00000111/11100000"},
    };
    for (const Case& c : cases) {
        const int aspect = GetAtariGraphicsModeInfo(c.Mode).PixelAspectX;
        TRun run = BusyRun(c.Mode, 8, 4);
        run.Dither = c.Dither;
        run.Convert(WriteBusyPicture(8 * aspect, 4));
        EXPECT_EQ(HexRows(run.Image), c.Expected) << GetAtariGraphicsModeInfo(c.Mode).Key << " " << int(c.Dither);
    }

    // A register map of its own (index 0 shows COLBK, index 3 COLPF3) with index 5 switched off, and
    // the mask of the non-zero pixels.
    TRun mapped = BusyRun(agmGtiaNineColor, 8, 4);
    mapped.Map = DefaultPcImportRegisterMap(agmGtiaNineColor);
    (*mapped.Map)[0] = acrCOLBK;
    (*mapped.Map)[3] = acrCOLPF3;
    mapped.Enabled[5] = false;
    mapped.Dither = pdmFloydSteinberg;
    mapped.MaskMode = pimmConvertedNonZero;
    mapped.Convert(WriteBusyPicture(32, 4));
    EXPECT_EQ(HexRows(mapped.Image), "81178616/62786617/62681628/71867716");
    EXPECT_EQ(Rows(mapped.Mask), "11111111/11111111/11111111/11111111");

    // Square pixels in the wide mode sample every picture column; the mask marks colour 0.
    TRun square = BusyRun(agmFourColorWide, 8, 4);
    square.Proportional = true;
    square.Dither = pdmFloydSteinberg;
    square.MaskMode = pimmConvertedColor0;
    square.Convert(WriteBusyPicture(8, 4));
    EXPECT_EQ(HexRows(square.Image), "00030333/03333223/32222112/22200030");
    EXPECT_EQ(Rows(square.Mask), "11101000/10000000/00000000/00011101");
}

TEST_F(PcImageImport, AutomaticColoursInEveryMode)
{
    // 64 x 80 Atari pixels over a picture as large as the render: one, or in the wider modes
    // every second, render row and column is sampled.
    struct Case {
        TAtariGraphicsMode Mode;
        std::array<std::uint8_t, 9> Expected; // COLPM0..COLPM3, COLPF0..COLPF3, COLBK
    };
    const std::vector<Case> cases = {
        {agmFourColorCompat, {0x34, 0x58, 0x7A, 0x9C, 0xC4, 0x37, 0xC8, 0x4A, 0x34}},
        {agmMonoHires, {0x34, 0x58, 0x7A, 0x9C, 0x2E, 0xC8, 0x34, 0x4A, 0x12}},
        {agmFourColorWide, {0x34, 0x58, 0x7A, 0x9C, 0xC4, 0x37, 0xC8, 0x4A, 0x34}},
        {agmFiveColorChar, {0x34, 0x58, 0x7A, 0x9C, 0x34, 0xC4, 0x37, 0xC8, 0x42}},
        {agmGtiaNineColor, {0x42, 0x33, 0x44, 0x35, 0xC4, 0xC6, 0x38, 0xC9, 0xEB}},
        {agmGtiaSixteenShades, {0x34, 0x58, 0x7A, 0x9C, 0x2E, 0xC8, 0x96, 0x4A, 0x52}},
        {agmGtiaSixteenColors, {0x34, 0x58, 0x7A, 0x9C, 0x2E, 0xC8, 0x96, 0x4A, 0x16}},
        {agmHiresChar, {0x34, 0x58, 0x7A, 0x9C, 0x2E, 0xC8, 0x34, 0x4A, 0x12}},
    };
    for (const Case& c : cases) {
        TRun run = BusyRun(c.Mode, 64, 80);
        const TAtariColorRegisters chosen =
            run.Automatic(WriteBusyPicture(64 * GetAtariGraphicsModeInfo(c.Mode).PixelAspectX, 80));
        std::array<std::uint8_t, 9> got{};
        for (std::size_t i = 0; i < 9; ++i) got[i] = chosen[static_cast<TAtariColorRegister>(i)];
        EXPECT_EQ(got, c.Expected) << GetAtariGraphicsModeInfo(c.Mode).Key;
    }
}

TEST_F(PcImageImport, AutomaticColours)
{
    // One flat colour: its nearest code first, then k * 255 / (N - 1), darkest to index 0.
    TRun flat;
    flat.Width = 16;
    flat.Height = 4;
    const auto flatFile = WritePng(TRgbaPicture(8, 8, Grey(100)));
    TAtariColorRegisters expected = GreyRegisters();
    expected[acrCOLBK] = 85;
    expected[acrCOLPF0] = 100;
    expected[acrCOLPF1] = 170;
    expected[acrCOLPF2] = 255;
    EXPECT_EQ(flat.Automatic(flatFile), expected);

    // Transparent samples are not counted; drawn opaque they count as black.
    TRgbaPicture half(8, 8, Grey(100));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) half.Set(x, y, Black, 0);
    const auto halfFile = Write("half.png", EncodePng(half));
    flat.MaskMode = pimmTransparency;
    EXPECT_EQ(flat.Automatic(halfFile), expected);
    flat.MaskMode = pimmNone;
    EXPECT_EQ(flat.Automatic(halfFile)[acrCOLBK], 0);

    // The second pick prefers a rare distant colour to a frequent near one.
    TRun hires;
    hires.Mode = agmMonoHires;
    hires.Width = 10;
    hires.Height = 1;
    const auto mixed = WritePng(Row({Grey(22), Grey(20), Grey(22), Grey(20), Grey(200), Grey(20), Grey(22), Grey(20),
                                     Grey(22), Grey(20)}));
    const TAtariColorRegisters chosen = hires.Automatic(mixed);
    EXPECT_EQ(chosen[acrCOLPF2], 20);
    EXPECT_EQ(chosen[acrCOLPF1], 200);

    // GTIA 16: only one nibble of COLBK changes. Code c shows luminance (c & 15) in red and hue
    // (c >> 4) in green here.
    TRun gtia;
    gtia.Palette = PaletteOf([](int c) { return RGBToColor((c & 15) * 16, (c >> 4) * 16, 0); });
    gtia.Width = 4;
    gtia.Height = 4;
    gtia.Registers[acrCOLBK] = 0xEA;
    const auto code53 = WritePng(TRgbaPicture(4, 4, RGBToColor(3 * 16, 5 * 16, 0)));
    gtia.Mode = agmGtiaSixteenShades;
    TAtariColorRegisters shades = gtia.Registers;
    shades[acrCOLBK] = 0x5A;
    EXPECT_EQ(gtia.Automatic(code53), shades);
    gtia.Mode = agmGtiaSixteenColors;
    TAtariColorRegisters colours = gtia.Registers;
    colours[acrCOLBK] = 0xE3;
    EXPECT_EQ(gtia.Automatic(code53), colours);

    TRun empty;
    empty.Width = 0;
    empty.Height = 5;
    EXPECT_EQ(MessageOf([&] { empty.Automatic(FFolder.Path() / "missing.png"); }),
              "Docelowy rozmiar importu musi byc wiekszy od zera.");
}

TEST_F(PcImageImport, FailuresLeaveImageAndMaskAlone)
{
    const auto good = WritePng(TRgbaPicture(2, 2, White));
    TGifOptions noImage;
    noImage.WithImage = false;
    const auto empty = Write("empty.gif", EncodeGif(2, 2, {Black, White}, {}, noImage));
    Bytes brokenPng = EncodePng(TRgbaPicture(2, 2, White));
    brokenPng.resize(20);
    const auto broken = Write("broken.png", brokenPng);
    const auto text = Write("text.png", Bytes{'t', 'e', 'x', 't'});
    struct Case {
        const char* Name;
        std::filesystem::path File;
        int Width, Height;
        bool AnyEnabled;
        std::string Message; // the message starts with it (the system's text follows for a missing file)
    };
    const std::vector<Case> cases = {
        {"zero width", FFolder.Path() / "missing.png", 0, 2, true, "Docelowy rozmiar importu musi byc wiekszy od zera."},
        {"negative height", good, 2, -1, true, "Docelowy rozmiar importu musi byc wiekszy od zera."},
        {"huge target", good, 100000, 100000, true, "Obraz jest za duzy: 100000x100000."},
        {"one side too long", good, 2049, 1, true, "Obraz jest za duzy: 2049x1."},
        {"missing file", FFolder.Path() / "missing.png", 2, 2, true,
         "Nie mozna otworzyc pliku \"" + (FFolder.Path() / "missing.png").string() + "\": "},
        {"no picture", empty, 2, 2, true, "Plik nie zawiera poprawnego obrazu."},
        {"nothing enabled", good, 2, 2, false, "Wlacz co najmniej jeden indeks koloru."},
        {"broken file before the colour check", broken, 2, 2, false, "Uszkodzony plik PNG."},
        {"no picture at all", text, 2, 2, true, "Plik \"" + text.string() + "\" nie jest obrazem PNG, JPEG, GIF ani BMP."},
    };
    for (const Case& c : cases) {
        TRun run;
        run.Image = TPixelImage(3, 1);
        run.Image.SetPixel(1, 0, 2);
        run.Mask = TMaskLayer(3, 1);
        run.Mask.SetBit(2, 0, true);
        run.Width = c.Width;
        run.Height = c.Height;
        if (!c.AnyEnabled) run.Enabled = {};
        EXPECT_EQ(MessageOf([&] { run.Convert(c.File); }).substr(0, c.Message.size()), c.Message) << c.Name;
        EXPECT_EQ(Rows(run.Image), "020") << c.Name;
        EXPECT_EQ(Rows(run.Mask), "001") << c.Name;
    }

    // The import dialog reads the picture once, its size with it; a file without one fails before.
    const TPcImageSource source(good);
    EXPECT_EQ(source.Picture().Width, 2);
    EXPECT_EQ(source.Picture().Height, 2);
    EXPECT_EQ(MessageOf([&] { const TPcImageSource none(empty); }), "Plik nie zawiera poprawnego obrazu.");
}

// The dialog converts one read picture again and again while options change; every result must
// be what a fresh read of the file with the same options gives.
TEST_F(PcImageImport, AKeptPictureConvertsAsAFreshReadOfTheFile)
{
    TRgbaPicture picture = BusyPicture(48, 40);
    for (int x = 0; x < 12; ++x) picture.Set(x, 3, White, 0);
    const auto file = Write("kept.png", EncodePng(picture));
    TRun run = BusyRun(agmFourColorWide, 20, 16);
    TPcImageSource source(file);
    struct Step {
        const char* Name;
        std::function<void(TRun&)> Change;
    };
    const std::vector<Step> steps = {
        {"start", [](TRun&) {}},
        {"dither", [](TRun& r) { r.Dither = pdmFloydSteinberg; }},
        {"fit", [](TRun& r) { r.Scale = pismFit; }},
        {"pan x", [](TRun& r) { r.PanX = 60; }},
        {"fill", [](TRun& r) { r.Scale = pismFillCrop; }},
        {"pan y", [](TRun& r) { r.PanY = -100; }},
        {"transparency mask", [](TRun& r) { r.MaskMode = pimmTransparency; }},
        {"colour 0 mask", [](TRun& r) { r.MaskMode = pimmConvertedColor0; }},
        {"width", [](TRun& r) { r.Width = 13; }},
        {"height", [](TRun& r) { r.Height = 7; }},
        {"square pixels", [](TRun& r) { r.Proportional = true; }},
        {"mode with other pixels", [](TRun& r) {
             r.Mode = agmGtiaNineColor;
             r.Map.reset();
         }},
        {"bayer", [](TRun& r) { r.Dither = pdmBayer; }},
        {"registers", [](TRun& r) { r.Registers[acrCOLPF0] = 0x1E; }},
        {"one index off", [](TRun& r) { r.Enabled[2] = false; }},
        {"back to the start", [&](TRun& r) { r = BusyRun(agmFourColorWide, 20, 16); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change(run);
        TRun fresh = run;
        fresh.Convert(file);
        const TPcImageImportResult kept = ConvertPcImage(source, run.Image, run.Mask, run.Palette, run.Settings());
        EXPECT_EQ(HexRows(run.Image), HexRows(fresh.Image));
        EXPECT_EQ(Rows(run.Mask), Rows(fresh.Mask));
        EXPECT_EQ(kept.TransparentPixelCount, fresh.Result.TransparentPixelCount);
        EXPECT_EQ(ChooseAutomaticColorRegisters(source, run.Palette, run.Settings()), fresh.Automatic(file));
    }
}

} // namespace
} // namespace orvik

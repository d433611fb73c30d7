/*
 * Loads a PC picture, samples it down to one colour per target pixel, and matches those colours to
 * the ones an Atari mode can show. TPcImageSource owns the picture and caches two sample sets,
 * each under a TSampleKey; on a miss it builds a TPcRender, which maps target positions back to
 * picture pixels and averages them over black and white. ConvertPcImage takes the per-pixel set,
 * matches it against the list from BuildPcImportColors, dithers, and fills image and mask.
 * ChooseAutomaticColorRegisters takes the coarser set, counts it by nearest Atari code and returns
 * registers, which a caller can put into the settings before converting.
 */
#include "exchange/PcImageImport.h"

#include "exchange/PcPicture.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace orvik {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;

namespace {

constexpr int BayerMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
constexpr TColor Black = 0x000000;
constexpr TColor White = 0xFFFFFF;

// Squared channel differences weighted 30, 59 and 11, so an error in green counts about five times
// one in blue. No root is taken: the result runs from 0 for equal colours to 6,502,500 for black
// against white, and the 64-bit type leaves room to multiply it by sample counts.
std::int64_t ColorDistance(TColor a, TColor b)
{
    const std::int64_t dr = int(ColorRed(a)) - int(ColorRed(b));
    const std::int64_t dg = int(ColorGreen(a)) - int(ColorGreen(b));
    const std::int64_t db = int(ColorBlue(a)) - int(ColorBlue(b));
    return 30 * dr * dr + 59 * dg * dg + 11 * db * db;
}

std::int64_t Luminance(TColor c)
{
    return 299 * std::int64_t(ColorRed(c)) + 587 * std::int64_t(ColorGreen(c)) + 114 * std::int64_t(ColorBlue(c));
}

bool IsGtiaSixteen(TAtariGraphicsMode mode)
{
    return mode == agmGtiaSixteenShades || mode == agmGtiaSixteenColors;
}

// Accepts sides from 1 to 2048 inclusive. The sample buffers and the render raster are sized from
// these numbers, so each public entry that samples a picture passes through here first.
void CheckTargetSize(std::int32_t width, std::int32_t height)
{
    if (width < 1 || height < 1) throw Exception(AppMessageText("Docelowy rozmiar importu musi byc wiekszy od zera."));
    if (width > PcImportMaxTargetSide || height > PcImportMaxTargetSide)
        throw Exception(AppMessageTextFmt("Obraz jest za duzy: %dx%d.", {width, height}));
}

// Only PNG and GIF pictures carry transparency the import looks at.
bool TransparencyDetectionOn(const TPcPicture& picture, TPcImageMaskMode maskMode)
{
    // With detection off the alpha byte is ignored altogether, and a see-through PNG pixel counts
    // with its stored colour as if it were opaque.
    if (maskMode != TPcImageMaskMode::pimmTransparency) return false;
    return picture.Format == TPcPictureFormat::ppfPng || picture.Format == TPcPictureFormat::ppfGif;
}

// Rejecting an empty picture here means a constructed TPcImageSource has a picture with pixels in
// it, which TPcRender relies on when it divides by the picture's width and height.
TPcPicture LoadValidPicture(const std::filesystem::path& fileName)
{
    TPcPicture picture = LoadPcPicture(fileName);
    if (picture.IsEmpty()) throw Exception(AppMessageText("Plik nie zawiera poprawnego obrazu."));
    return picture;
}

// Nearly fully transparent: the background shows through almost unchanged.
bool IsTransparentSample(TColor overBlack, TColor overWhite)
{
    // Over white a channel exceeds its value over black by 255 minus the mean alpha, so a gap of
    // at least 250 means a mean alpha of about 5 or less. The two outer limits also demand nearly
    // pure black and white: alpha 3 on a full channel gives 3 and 255 and passes, while alpha 5
    // gives 5 and 255 and fails.
    const std::uint8_t k[3] = {ColorRed(overBlack), ColorGreen(overBlack), ColorBlue(overBlack)};
    const std::uint8_t w[3] = {ColorRed(overWhite), ColorGreen(overWhite), ColorBlue(overWhite)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(w[i]) - int(k[i])) < 250 || k[i] > 4 || w[i] <= 250) return false;
    return true;
}

// The picture drawn into the render raster (target size times the sampling factors), seen over a
// black and a white background at once. Only the pixels asked for are computed: a render pixel
// averages the picture pixels it covers (one picture pixel when enlarging).
class TPcRender {
public:
    struct TSpan {
        std::int64_t From = 0;
        std::int64_t To = 0; // exclusive; From == To outside the drawn picture
    };

    // Keeps a reference to the picture, so the render must not outlive it. The settings are only
    // read here, and their size must already have been checked.
    TPcRender(const TPcPicture& picture, const TPcImageConversionSettings& settings, bool transparency)
        : FPicture(picture), FTransparency(transparency)
    {
        const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(settings.GraphicsMode);
        // Proportional pixels drop only the horizontal factor; the vertical one stays. KeyOf
        // computes the same two factors and has to change together with these lines, or cached
        // samples would be returned for the wrong raster.
        FX = settings.ProportionalPixels ? 1 : std::max(1, info.PixelAspectX);
        FY = std::max(1, info.PixelAspectY);
        RW = std::int64_t(settings.Width) * FX;
        RH = std::int64_t(settings.Height) * FY;
        const std::int64_t pw = picture.Width, ph = picture.Height;
        const TPcImageScaleMode scaleMode = settings.ScaleMode;
        if (scaleMode == TPcImageScaleMode::pismStretch) {
            FDrawnWidth = RW;
            FDrawnHeight = RH;
        } else {
            const double sx = double(RW) / double(pw), sy = double(RH) / double(ph);
            // Fit takes the smaller scale so the whole picture shows, fill the larger so no border
            // remains. A 640x480 picture in a 320x192 raster has scales 0.5 and 0.4: fit draws
            // 256x192 with FLeft 32, fill draws 320x240 with FTop -24, both at pan 0.
            const double s = scaleMode == TPcImageScaleMode::pismFit ? std::min(sx, sy) : std::max(sx, sy);
            // At least one pixel is kept, because a very long, thin picture could otherwise round
            // to a drawn side of 0 and vanish.
            FDrawnWidth = std::max<std::int64_t>(1, RoundHalfEven(double(pw) * s));
            FDrawnHeight = std::max<std::int64_t>(1, RoundHalfEven(double(ph) * s));
        }
        FLeft = PcImportPanOffset(RW, FDrawnWidth, settings.PanX);
        FTop = PcImportPanOffset(RH, FDrawnHeight, settings.PanY);
    }

    std::int64_t FX = 1, FY = 1, RW = 1, RH = 1;

    TSpan ColumnSpan(std::int64_t renderX) const { return MapAxis(renderX - FLeft, FDrawnWidth, FPicture.Width); }
    TSpan RowSpan(std::int64_t renderY) const { return MapAxis(renderY - FTop, FDrawnHeight, FPicture.Height); }

    void Sample(const TSpan& columns, const TSpan& rows, TColor& overBlack, TColor& overWhite) const
    {
        // Outside the drawn picture the two backgrounds show unchanged. IsTransparentSample
        // accepts exactly this pair, so borders become transparent when detection is on and plain
        // black when it is off.
        if (columns.From == columns.To || rows.From == rows.To) {
            overBlack = Black;
            overWhite = White;
            return;
        }
        std::int64_t sum[3] = {0, 0, 0};
        std::int64_t alphaSum = 0;
        const std::int64_t count = (columns.To - columns.From) * (rows.To - rows.From);
        for (std::int64_t y = rows.From; y < rows.To; ++y) {
            const std::uint8_t* p = FPicture.Pixels.data() + (y * FPicture.Width + columns.From) * 4;
            for (std::int64_t x = columns.From; x < columns.To; ++x, p += 4) {
                // Colours are weighted by alpha before averaging, so the hidden colour of a fully
                // transparent pixel adds nothing. With alpha fixed at 255, alphaSum equals full
                // and both results come out the same.
                const std::int64_t a = FTransparency ? p[3] : 255;
                sum[0] += p[0] * a;
                sum[1] += p[1] * a;
                sum[2] += p[2] * a;
                alphaSum += a;
            }
        }
        const std::int64_t full = count * 255;
        std::uint8_t k[3], w[3];
        for (int i = 0; i < 3; ++i) {
            k[i] = static_cast<std::uint8_t>((sum[i] + full / 2) / full);
            // The share not covered by the picture is filled with white; adding half the divisor
            // rounds to nearest instead of down. The divisor cannot be 0, since empty spans have
            // already returned.
            w[i] = static_cast<std::uint8_t>((sum[i] + 255 * (full - alphaSum) + full / 2) / full);
        }
        overBlack = RGBToColor(k[0], k[1], k[2]);
        overWhite = RGBToColor(w[0], w[1], w[2]);
    }

private:
    // Turns an offset inside the drawn picture into a half-open range of source pixels. Offsets
    // before or past the drawn part give the empty span that Sample treats as background.
    static TSpan MapAxis(std::int64_t offset, std::int64_t drawn, std::int64_t source)
    {
        if (offset < 0 || offset >= drawn) return {};
        if (drawn >= source) {
            // Enlarging or 1:1 takes the source pixel under the centre of the render pixel. With 2
            // source pixels drawn as 4, offsets 0 to 3 give pixels 0, 0, 1, 1.
            const std::int64_t i = (2 * offset + 1) * source / (2 * drawn);
            return {i, i + 1};
        }
        // When shrinking, each span starts where the previous one ended, so no source pixel is
        // skipped or counted twice. With 8 source pixels drawn as 3 the spans are 0-2, 2-5 and
        // 5-8, ends exclusive; as source exceeds drawn, none is empty.
        return {offset * source / drawn, (offset + 1) * source / drawn};
    }

    const TPcPicture& FPicture;
    bool FTransparency;
    std::int64_t FDrawnWidth = 1, FDrawnHeight = 1, FLeft = 0, FTop = 0;
};

// Picks the middle render pixel of the block that a target pixel covers; that one alone supplies
// its colour. With factor 2, target pixels 0 and 1 read render pixels 1 and 3.
std::int64_t SamplePosition(std::int64_t index, std::int64_t factor, std::int64_t limit)
{
    return std::min(limit - 1, index * factor + factor / 2);
}

std::uint8_t NearestAtariColorCode(const TAtariPalette& palette, TColor colour)
{
    std::uint8_t best = 0;
    std::int64_t bestDistance = -1;
    for (int code = 0; code < 256; ++code) {
        const std::int64_t d = ColorDistance(colour, palette.Color(static_cast<std::uint8_t>(code)));
        // The strict comparison lets the lowest code win when several palette entries are equally
        // near; -1 marks that nothing has been compared yet.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint8_t>(code);
        }
    }
    return best;
}

// Frequent colours first, each later pick favouring colours far from those already taken.
std::vector<std::uint8_t> PickAutomaticColorCodes(const std::array<std::int64_t, 256>& histogram,
                                                  const TAtariPalette& palette, int count)
{
    count = std::max(1, count);
    std::vector<std::uint8_t> chosen;
    std::array<bool, 256> taken{};
    for (int k = 0; k < count; ++k) {
        int best = -1;
        std::int64_t bestScore = 0;
        for (int j = 0; j < 256; ++j) {
            if (taken[j] || histogram[j] == 0) continue;
            // The first pick has nothing to keep away from, so every code gets the same distance
            // and the highest count wins.
            std::int64_t d = 65536;
            if (!chosen.empty()) {
                d = -1;
                for (std::uint8_t c : chosen) {
                    const std::int64_t dj = ColorDistance(palette.Color(static_cast<std::uint8_t>(j)), palette.Color(c));
                    if (d < 0 || dj < d) d = dj;
                }
            }
            // Count times distance to the nearest chosen colour, with 2048 added so that close
            // colours still score by frequency. A code seen 100 times at distance 1,000 scores
            // 304,800 and loses to one seen 10 times at distance 500,000, which scores 5,020,480.
            const std::int64_t score = histogram[j] * (d + 2048);
            if (best < 0 || score > bestScore) {
                best = j;
                bestScore = score;
            }
        }
        // Once the histogram has no unused code left, evenly spread codes fill the list so that it
        // always has count entries. An entirely transparent picture with count 4 yields 0, 85, 170
        // and 255.
        if (best < 0) best = k * 255 / std::max(1, count - 1);
        chosen.push_back(static_cast<std::uint8_t>(best));
        taken[static_cast<std::size_t>(best)] = true;
    }
    return chosen;
}

// Sum over the histogram of count times the distance to the nearest of the 16 codes that one
// nibble value allows, for the GTIA modes that fix one nibble for the whole screen.
std::int64_t NibbleCost(const std::array<std::int64_t, 256>& histogram, const TAtariPalette& palette, int nibble,
                        bool nibbleIsHue)
{
    std::int64_t total = 0;
    for (int c = 0; c < 256; ++c) {
        if (histogram[c] == 0) continue;
        std::int64_t nearest = -1;
        for (int other = 0; other < 16; ++other) {
            // The high nibble of a code is the hue, the low one the brightness. Nibble 3 allows
            // 0x30 to 0x3F as a hue, and 0x03, 0x13 up to 0xF3 as a brightness.
            const int code = nibbleIsHue ? nibble * 16 + other : other * 16 + nibble;
            const std::int64_t d = ColorDistance(palette.Color(static_cast<std::uint8_t>(c)),
                                                 palette.Color(static_cast<std::uint8_t>(code)));
            if (nearest < 0 || d < nearest) nearest = d;
        }
        total += histogram[c] * nearest;
    }
    return total;
}

} // namespace

std::int64_t PcImportPanOffset(std::int64_t Target, std::int64_t Drawn, std::int32_t Pan)
{
    const std::int64_t difference = Target - Drawn;
    const std::int64_t base = difference / 2;
    const double half = double(difference < 0 ? -difference : difference) / 2.0;
    const std::int64_t shift = RoundHalfEven(double(std::clamp(Pan, -100, 100)) * half / 100.0);
    // The sign flips for a picture larger than the target, so -100 shows its left or top edge in
    // either case. Target 320 with 256 drawn runs from 0 to 64; target 192 with 240 drawn runs
    // from 0 at -100 to -48 at +100. For an odd difference such as 7, Pan -100 gives 3 - 4 = -1,
    // which the clamp below returns to 0.
    const std::int64_t offset = Target < Drawn ? base - shift : base + shift;
    // Rounding an odd difference must not push the picture past the aligned extremes (a gap or a
    // lost column at Pan -100).
    return std::clamp(offset, std::min<std::int64_t>(0, difference), std::max<std::int64_t>(0, difference));
}

// PixelIndex is written only on success, so a caller's value survives a false result.
bool PixelIndexForRegister(TAtariGraphicsMode GraphicsMode, TAtariColorRegister Register, std::uint8_t& PixelIndex)
{
    int index = -1;
    switch (GraphicsMode) {
    case agmFourColorCompat:
    case agmFourColorWide:
    case agmFiveColorChar:
        switch (Register) {
        case acrCOLBK: index = 0; break;
        case acrCOLPF0: index = 1; break;
        case acrCOLPF1: index = 2; break;
        case acrCOLPF2: index = 3; break;
        case acrCOLPF3: index = GraphicsMode == agmFiveColorChar ? 4 : -1; break;
        default: break;
        }
        break;
    case agmMonoHires:
    case agmHiresChar:
        // In the hires modes the unset pixel shows COLPF2 and the set one COLPF1, so the order is
        // the reverse of the register numbers.
        if (Register == acrCOLPF2) index = 0;
        else if (Register == acrCOLPF1) index = 1;
        break;
    case agmGtiaNineColor:
        // Here the pixel value is the register's own ordinal, so the enum order of
        // TAtariColorRegister must not change.
        if (static_cast<unsigned>(Register) < AtariColorRegisterCount) index = static_cast<int>(Register);
        break;
    case agmGtiaSixteenShades:
    case agmGtiaSixteenColors:
        if (Register == acrCOLBK) index = 0;
        break;
    }
    if (index < 0) return false;
    PixelIndex = static_cast<std::uint8_t>(index);
    return true;
}

// All 16 entries are filled whatever the mode; an index without a register of its own falls back
// to COLBK, so no entry is left unset.
TPcImageColorRegisterMap DefaultPcImportRegisterMap(TAtariGraphicsMode GraphicsMode)
{
    TPcImageColorRegisterMap map{};
    for (int i = 0; i < 16; ++i) {
        TAtariColorRegister reg = acrCOLBK;
        if (GraphicsMode == agmFiveColorChar && i == 4) reg = acrCOLPF3;
        else if (!PixelColorRegister(GraphicsMode, static_cast<std::uint8_t>(i), reg)) reg = acrCOLBK;
        map[static_cast<std::size_t>(i)] = reg;
    }
    return map;
}

TPcImageEnabledColors EnableAllPcImportColors()
{
    TPcImageEnabledColors enabled;
    enabled.fill(true);
    return enabled;
}

std::vector<TAtariImportColor> BuildPcImportColors(const TAtariPalette& Palette, TAtariGraphicsMode GraphicsMode,
                                                   const TAtariColorRegisters& ColorRegisters,
                                                   const TPcImageColorRegisterMap& RegisterMap,
                                                   const TPcImageEnabledColors& EnabledColors)
{
    std::vector<TAtariImportColor> colours;
    const int count = std::min(16, GetAtariGraphicsModeInfo(GraphicsMode).LogicalColorCount);
    for (int i = 0; i < count; ++i) {
        if (!EnabledColors[static_cast<std::size_t>(i)]) continue;
        const auto index = static_cast<std::uint8_t>(i);
        // These modes derive all 16 colours from COLBK and the pixel value, so the register map is
        // not consulted.
        if (IsGtiaSixteen(GraphicsMode)) {
            colours.push_back({index, Palette.Color(PixelAtariColor(GraphicsMode, ColorRegisters, index))});
            continue;
        }
        TAtariColorRegister reg = RegisterMap[static_cast<std::size_t>(i)];
        if (static_cast<unsigned>(reg) >= AtariColorRegisterCount) reg = acrCOLBK;
        std::uint8_t pixelIndex = index;
        // The value written follows the mapped register, not the logical index: index 1 mapped to
        // COLPF2 in a four-colour mode writes pixel value 3. A register the mode cannot show keeps
        // the logical index and only lends its colour to the matching.
        if (!PixelIndexForRegister(GraphicsMode, reg, pixelIndex)) pixelIndex = index;
        colours.push_back({pixelIndex, Palette.Color(ColorRegisters[reg])});
    }
    if (colours.empty()) throw Exception(AppMessageText("Wlacz co najmniej jeden indeks koloru."));
    return colours;
}

TPcImageSource::TPcImageSource(const std::filesystem::path& FileName) : FPicture(LoadValidPicture(FileName)) {}

// Whatever TPcRender reads from the settings must be reflected here, otherwise a change would
// return stale samples. Mode and mask mode enter only through the pixel factors and the
// transparency flag, so switching between modes with equal factors reuses the samples.
TPcImageSource::TSampleKey TPcImageSource::KeyOf(const TPcImageConversionSettings& Settings) const
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(Settings.GraphicsMode);
    TSampleKey key;
    key.Width = Settings.Width;
    key.Height = Settings.Height;
    key.FX = Settings.ProportionalPixels ? 1 : std::max(1, info.PixelAspectX);
    key.FY = std::max(1, info.PixelAspectY);
    key.ScaleMode = Settings.ScaleMode;
    key.PanX = Settings.PanX;
    key.PanY = Settings.PanY;
    key.Transparency = TransparencyDetectionOn(FPicture, Settings.MaskMode);
    return key;
}

const TPcImageSource::TPixelSamples& TPcImageSource::PixelSamples(const TPcImageConversionSettings& Settings)
{
    CheckTargetSize(Settings.Width, Settings.Height);
    const TSampleKey key = KeyOf(Settings);
    if (FPixelKey == key) return FPixelSamples;
    // The key is cleared before the buffers change and set again only after the last sample, so an
    // exception midway cannot leave half-filled data that looks valid. The returned reference
    // shows new contents after a later call with another key.
    FPixelKey.reset();
    const TPcRender render(FPicture, Settings, key.Transparency);
    const std::size_t w = static_cast<std::size_t>(Settings.Width);
    const std::size_t count = w * static_cast<std::size_t>(Settings.Height);
    FPixelSamples.Colors.assign(count, 0);
    FPixelSamples.Transparent.assign(count, false);
    // Column spans are the same for every row, so they are worked out once.
    std::vector<TPcRender::TSpan> columns(w);
    for (std::size_t x = 0; x < w; ++x)
        columns[x] = render.ColumnSpan(SamplePosition(std::int64_t(x), render.FX, render.RW));
    for (std::int32_t y = 0; y < Settings.Height; ++y) {
        const TPcRender::TSpan rows = render.RowSpan(SamplePosition(y, render.FY, render.RH));
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t at = std::size_t(y) * w + x;
            TColor overBlack, overWhite;
            render.Sample(columns[x], rows, overBlack, overWhite);
            FPixelSamples.Colors[at] = overBlack;
            FPixelSamples.Transparent[at] = key.Transparency && IsTransparentSample(overBlack, overWhite);
        }
    }
    FPixelKey = key;
    return FPixelSamples;
}

const std::vector<TColor>& TPcImageSource::ColorSamples(const TPcImageConversionSettings& Settings)
{
    CheckTargetSize(Settings.Width, Settings.Height);
    const TSampleKey key = KeyOf(Settings);
    if (FColorKey == key) return FColorSamples;
    FColorKey.reset();
    FColorSamples.clear();
    const TPcRender render(FPicture, Settings, key.Transparency);
    // About 4,096 samples, whatever the size.
    const std::int64_t step =
        std::max<std::int64_t>(1, RoundHalfEven(std::sqrt(double(render.RW) * double(render.RH) / 4096.0)));
    std::vector<TPcRender::TSpan> columns;
    // Steps through the render raster itself, not target pixels. A 320x192 raster gives a step of
    // 4, the root of 15 rounded, and so 80 x 48 = 3,840 samples.
    for (std::int64_t x = 0; x < render.RW; x += step) columns.push_back(render.ColumnSpan(x));
    for (std::int64_t y = 0; y < render.RH; y += step) {
        const TPcRender::TSpan rows = render.RowSpan(y);
        for (const TPcRender::TSpan& column : columns) {
            TColor overBlack, overWhite;
            render.Sample(column, rows, overBlack, overWhite);
            // Transparent samples must not influence the register choice; with detection off,
            // black borders around a fitted picture do count.
            if (key.Transparency && IsTransparentSample(overBlack, overWhite)) continue;
            FColorSamples.push_back(overBlack);
        }
    }
    FColorKey = key;
    return FColorSamples;
}

TPcImageImportResult ConvertPcImageFile(const std::filesystem::path& FileName, TPixelImage& Image, TMaskLayer& Mask,
                                        const TAtariPalette& Palette, const TPcImageConversionSettings& Settings)
{
    // Checked before the source is built, so a bad size raises without reading the file.
    CheckTargetSize(Settings.Width, Settings.Height);
    TPcImageSource source(FileName);
    return ConvertPcImage(source, Image, Mask, Palette, Settings);
}

TPcImageImportResult ConvertPcImage(TPcImageSource& Source, TPixelImage& Image, TMaskLayer& Mask,
                                    const TAtariPalette& Palette, const TPcImageConversionSettings& Settings)
{
    using enum TPcImageMaskMode;
    const TAtariGraphicsMode mode = Settings.GraphicsMode;
    const std::int32_t width = Settings.Width, height = Settings.Height;
    const TPcImageMaskMode maskMode = Settings.MaskMode;
    TPcImageImportResult result;
    const TPcImageSource::TPixelSamples& samples = Source.PixelSamples(Settings);
    const std::vector<TAtariImportColor> candidates = BuildPcImportColors(
        Palette, mode, Settings.ColorRegisters, Settings.RegisterMap, Settings.EnabledColors);

    result.Width = width;
    result.Height = height;
    // Built aside and swapped in at the end, so a failure leaves the caller's image and mask alone.
    TPixelImage image(width, height);
    image.SetMaxPixelValue(mode == agmFiveColorChar ? 4 : MaxPixelValueForMode(mode));
    TMaskLayer mask(width, height);
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> pixels(w * static_cast<std::size_t>(height), 0);
    std::vector<std::uint8_t> bits(pixels.size(), 0);

    const bool floyd = Settings.DitherMode == TPcImageDitherMode::pdmFloydSteinberg;
    const bool bayer = Settings.DitherMode == TPcImageDitherMode::pdmBayer;
    // Indexed directly by x; a share landing at width stays in the spare entry.
    std::vector<int> current[3], next[3];
    if (floyd)
        for (int c = 0; c < 3; ++c) {
            current[c].assign(w + 2, 0);
            next[c].assign(w + 2, 0);
        }

    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t at = std::size_t(y) * w + std::size_t(x);
            if (samples.Transparent[at]) {
                // The pixel keeps value 0 and mask bit 0 in every mask mode. Dither error that had
                // reached it is dropped, not passed on.
                ++result.TransparentPixelCount;
                continue;
            }
            const TColor overBlack = samples.Colors[at];
            int value[3] = {ColorRed(overBlack), ColorGreen(overBlack), ColorBlue(overBlack)};
            for (int c = 0; c < 3; ++c) {
                // The 4x4 pattern repeats across the target and shifts all three channels alike,
                // by -96 for entry 0 up to +84 for entry 15.
                if (bayer) value[c] += (BayerMatrix[y % 4][x % 4] - 8) * 12;
                if (floyd) value[c] += current[c][std::size_t(x)];
                // The clamped value is also the one the dither error is taken from, which keeps
                // each error within -255 to 255.
                value[c] = std::clamp(value[c], 0, 255);
            }
            const TColor colour = RGBToColor(static_cast<std::uint8_t>(value[0]), static_cast<std::uint8_t>(value[1]),
                                             static_cast<std::uint8_t>(value[2]));
            const TAtariImportColor* best = &candidates.front();
            std::int64_t bestDistance = ColorDistance(colour, best->Color);
            for (const TAtariImportColor& candidate : candidates) {
                const std::int64_t d = ColorDistance(colour, candidate.Color);
                // Candidates with equal distance go to the earlier one, which is the lower enabled
                // logical index.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = &candidate;
                }
            }
            const std::uint8_t index = best->PixelIndex;
            pixels[at] = std::min(index, image.MaxPixelValue());
            switch (maskMode) {
            case pimmTransparency: bits[at] = 1; break;
            case pimmConvertedColor0: bits[at] = index == 0 ? 1 : 0; break;
            case pimmConvertedNonZero: bits[at] = index != 0 ? 1 : 0; break;
            case pimmNone: break;
            }
            if (floyd) {
                // The error is measured against what the Atari shows for the index, not the
                // register colour it was matched by (they differ in the hires modes).
                const TColor shown = Palette.Color(PixelAtariColor(mode, Settings.ColorRegisters, index));
                const int target[3] = {ColorRed(shown), ColorGreen(shown), ColorBlue(shown)};
                const std::size_t ux = std::size_t(x);
                for (int c = 0; c < 3; ++c) {
                    const int e = value[c] - target[c];
                    // Each division truncates towards zero and the remainder is lost: an error of
                    // 10 passes on 4, 1, 3 and 0. The guard below is needed because the rows have
                    // a spare entry on the right but none on the left.
                    current[c][ux + 1] += e * 7 / 16;
                    if (x > 0) next[c][ux - 1] += e * 3 / 16;
                    next[c][ux] += e * 5 / 16;
                    next[c][ux + 1] += e * 1 / 16;
                }
            }
        }
        if (floyd)
            for (int c = 0; c < 3; ++c) {
                // The lower row's shares become the current ones; the other buffer must be zeroed,
                // or errors already used would be added again one row later.
                std::swap(current[c], next[c]);
                std::fill(next[c].begin(), next[c].end(), 0);
            }
    }

    result.HasTransparency = result.TransparentPixelCount > 0;
    // In transparency mode every opaque pixel has set its bit, so a picture without transparent
    // pixels would give a full mask; it gets an empty one instead.
    if (maskMode == pimmNone || (maskMode == pimmTransparency && !result.HasTransparency))
        std::fill(bits.begin(), bits.end(), std::uint8_t(0));
    image.RestorePixelSnapshot(pixels);
    mask.RestoreBitSnapshot(bits);
    Image = std::move(image);
    Mask = std::move(mask);
    return result;
}

TAtariColorRegisters ChooseAutomaticColorRegisters(const std::filesystem::path& FileName, const TAtariPalette& Palette,
                                                   const TPcImageConversionSettings& Settings)
{
    CheckTargetSize(Settings.Width, Settings.Height);
    TPcImageSource source(FileName);
    return ChooseAutomaticColorRegisters(source, Palette, Settings);
}

TAtariColorRegisters ChooseAutomaticColorRegisters(TPcImageSource& Source, const TAtariPalette& Palette,
                                                   const TPcImageConversionSettings& Settings)
{
    const TAtariGraphicsMode mode = Settings.GraphicsMode;
    TAtariColorRegisters registers = Settings.ColorRegisters;
    std::array<std::int64_t, 256> histogram{};
    TColor lastColour = 0;
    std::uint8_t lastCode = 0;
    bool haveLast = false;
    for (const TColor overBlack : Source.ColorSamples(Settings)) {
        // Finding a code costs 256 distance computations, so a run of equal samples reuses the
        // last result.
        if (!haveLast || overBlack != lastColour) {
            lastColour = overBlack;
            lastCode = NearestAtariColorCode(Palette, overBlack);
            haveLast = true;
        }
        ++histogram[lastCode];
    }

    if (IsGtiaSixteen(mode)) {
        const bool shades = mode == agmGtiaSixteenShades;
        int best = 0;
        std::int64_t bestCost = -1;
        for (int nibble = 0; nibble < 16; ++nibble) {
            // For the shades mode the fixed nibble is the hue, for the colours mode the
            // brightness. With no samples every cost is 0 and nibble 0 wins.
            const std::int64_t cost = NibbleCost(histogram, Palette, nibble, shades);
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = nibble;
            }
        }
        std::uint8_t& background = registers[acrCOLBK];
        // Only the chosen nibble of COLBK changes. With 0x94 in the register and a best nibble of
        // 3, shades give 0x34 and colours 0x93.
        background = shades ? static_cast<std::uint8_t>((best << 4) | (background & 0x0F))
                            : static_cast<std::uint8_t>((background & 0xF0) | best);
        return registers;
    }

    const int count = mode == agmFiveColorChar ? 5 : MaxPixelValueForMode(mode) + 1;
    std::vector<std::uint8_t> codes = PickAutomaticColorCodes(histogram, Palette, count);
    // Darkest first, so that index 0 (the background in most modes) gets the darkest colour.
    for (std::size_t i = 0; i + 1 < codes.size(); ++i)
        for (std::size_t j = i + 1; j < codes.size(); ++j)
            if (Luminance(Palette.Color(codes[j])) < Luminance(Palette.Color(codes[i]))) std::swap(codes[i], codes[j]);
    for (std::size_t k = 0; k < codes.size(); ++k)
        SetPixelAtariColor(mode, registers, static_cast<std::uint8_t>(k), codes[k]);
    return registers;
}

} // namespace orvik

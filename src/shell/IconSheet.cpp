/*
 * Turns an Atari project picture, or a bitmap from the caller's reader, into one RGB sheet with a
 * key colour, and cuts and recolours button glyphs from it. LoadRetroIconSheet picks the source
 * and falls back to the data linked into the program. Project sources of either kind pass through
 * IconSheetFromPicture, which resolves mask, slots and palette once, so later steps work on plain
 * RGB. IconButtonGlyph changes a cell from ExtractIconCell in a fixed order, and TintGlyphForPanel
 * adapts a glyph to its background. The functions share no mutable state; the bitmap's key colour
 * tells the recolouring steps which pixels to leave alone.
 */
#include "shell/IconSheet.h"

#include "model/AtariPalette.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/files/ProjectFile.h"
#include "platform/AppText.h"
#include "platform/Paths.h"
#include "shell/ShellText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <iostream>
#include <sstream>

namespace orvik {

// The extern is needed: a const object at namespace scope otherwise has internal linkage and would
// not refer to data defined elsewhere. For the same reason these stand outside the unnamed
// namespace below.
extern const unsigned char RETRO_ICONS_ORV[];
extern const std::size_t RETRO_ICONS_ORV_SIZE;
extern const unsigned char RETRO_ICONS_ACT[];
extern const std::size_t RETRO_ICONS_ACT_SIZE;

} // namespace orvik

namespace orvik::icon_sheet_cpp {
namespace {

constexpr TColor White = RGBToColor(255, 255, 255);
constexpr TColor Black = RGBToColor(0, 0, 0);
constexpr TColor MarkerLight = RGBToColor(0xF0, 0xF0, 0xF0);

void LoadPalette(TAtariPalette& APalette, std::span<const std::uint8_t> AAct, const std::string& ADisplayName)
{
    // The bytes are copied with an explicit length, so zero bytes inside the binary table do not
    // cut it short.
    std::istringstream stream(std::string(reinterpret_cast<const char*>(AAct.data()), AAct.size()));
    APalette.LoadFromActStream(stream, ADisplayName);
}

// The sheet of a project picture that ALoad reads, in APalette's colours.
template <class TLoad>
TIconBitmap SheetFromProject(const TAtariPalette& APalette, TLoad ALoad)
{
    // The 1 x 1 sizes are only starting values. ALoad receives all three objects to fill, so it
    // has to run before the conversion reads them.
    TPixelImage image(1, 1);
    TMaskLayer mask(1, 1);
    TProjectFileSettings settings;
    ALoad(&image, &mask, settings);
    return IconSheetFromPicture(image, mask, settings.PaletteSlots, APalette);
}

TIconBitmap BuiltInSheet()
{
    TAtariPalette palette;
    LoadPalette(palette, RetroIconsActResource(), "Retro-Icons");
    return SheetFromProject(palette, [](TPixelImage* AImage, TMaskLayer* AMask, TProjectFileSettings& ASettings) {
        LoadProjectImageStream(RetroIconsOrvResource(), AImage, AMask, ASettings);
    });
}

TIconBitmap SheetFromFile(const std::filesystem::path& AFile, const TIconBitmapFileReader& AReadBitmapFile)
{
    // Only .orv is read as a project. Any other extension goes to the caller's reader, and an
    // empty reader raises. Such a bitmap comes without a mask, so white marks its transparent
    // pixels.
    if (!SameText(AFile.extension().string(), ".orv")) {
        if (!AReadBitmapFile) throw Exception(AppMessageText("Brak czytnika plikow BMP."));
        TIconBitmap sheet;
        sheet.Picture = AReadBitmapFile(AFile);
        sheet.Transparent = true;
        sheet.TransparentColor = White;
        return sheet;
    }
    TAtariPalette palette;
    std::filesystem::path act = AFile;
    act.replace_extension(".act");
    std::error_code ec;
    // The error_code overload makes a failed look-up count as "no palette file" instead of
    // raising, and the built-in palette steps in. For icons.orv the file looked for is icons.act
    // in the same folder.
    if (std::filesystem::is_regular_file(act, ec))
        palette.LoadFromActFile(act.string());
    else
        LoadPalette(palette, RetroIconsActResource(), "Retro-Icons");
    return SheetFromProject(palette, [&AFile](TPixelImage* AImage, TMaskLayer* AMask, TProjectFileSettings& ASettings) {
        LoadProjectImageFile(AFile, AImage, AMask, ASettings);
    });
}

TRgbPixel RgbPixelOf(TColor AColor) { return ColorToRgbPixel(RgbOf(AColor)); }

// The top byte is no part of the colour and may differ between equal colours: inverting in
// IconButtonGlyph sets it to 0xFF. Comparing only the low 24 bits still recognises the key.
bool SameRgb(TRgbPixel a, TRgbPixel b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); }

// Calls AChange on every pixel that is not the key colour.
template <class Change>
void ForEachOpaquePixel(TIconBitmap& ABitmap, Change AChange)
{
    const TRgbPixel key = RgbPixelOf(ABitmap.TransparentColor);
    for (TRgbPixel& pixel : ABitmap.Picture.Pixels)
        if (!SameRgb(pixel, key)) pixel = AChange(pixel);
}

// Pixels of the corner triangle right of and below the line x + y = ASum, within the square up to
// AMax on both axes: what a filled polygon with its outline covers.
void FillCornerTriangle(TRgbImage& ABitmap, std::int32_t ASum, std::int32_t AMax, TColor AColor)
{
    // Clipping to the bitmap allows a smaller picture. With sum 54 and limit 31, row 23 gets the
    // single pixel x = 31 and row 31 gets x = 23 to 31.
    for (std::int32_t y = 0; y <= AMax && y < ABitmap.Height; ++y)
        for (std::int32_t x = std::max(0, ASum - y); x <= AMax && x < ABitmap.Width; ++x)
            ABitmap.Row(y)[x] = ColorToRgbPixel(AColor);
}

// Follows the sRGB formula: each channel is made linear first, because stored values are not
// proportional to light, and only then weighted and summed. Black gives 0 and white gives 1.
double RelativeLuminance(TColor AColor)
{
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(ColorRed(AColor)) + 0.7152 * linear(ColorGreen(AColor)) + 0.0722 * linear(ColorBlue(AColor));
}

// Lighter over darker, so the order of the arguments does not matter and the result is at least 1.
// The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
double LuminanceContrast(double A, double B) { return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05); }

} // namespace
} // namespace orvik::icon_sheet_cpp

namespace orvik {

std::span<const std::uint8_t> RetroIconsOrvResource() { return {RETRO_ICONS_ORV, RETRO_ICONS_ORV_SIZE}; }

std::span<const std::uint8_t> RetroIconsActResource() { return {RETRO_ICONS_ACT, RETRO_ICONS_ACT_SIZE}; }

std::string FindRetroIconSheetFile()
{
    const auto found = FindFirstResourcePath({"Retro-Icons.orv", "Retro-Icons.bmp"});
    return found ? found->string() : std::string();
}

TIconBitmap IconSheetFromPicture(const TPixelImage& AImage, const TMaskLayer& AMask, const TFourColorSlots& ASlots,
                                 const TAtariPalette& APalette)
{
    TIconBitmap sheet;
    sheet.Picture = TRgbImage(AImage.Width(), AImage.Height());
    sheet.Transparent = true;
    sheet.TransparentColor = IconTransparentColor;
    // A mask of another size is ignored as a whole, since its bits do not line up with the pixels
    // and GetBit could be asked beyond its edge.
    const bool masked = AMask.Width() == AImage.Width() && AMask.Height() == AImage.Height();
    const TRgbPixel key = ColorToRgbPixel(IconTransparentColor);
    for (std::int32_t y = 0; y < AImage.Height(); ++y) {
        TRgbPixel* row = sheet.Picture.Row(y);
        for (std::int32_t x = 0; x < AImage.Width(); ++x) {
            if (masked && AMask.GetBit(x, y)) {
                row[x] = key;
                continue;
            }
            // Only four slots exist; a picture of a wider mode takes the last one above them.
            const std::uint8_t slot = std::min<std::uint8_t>(AImage.GetPixel(x, y), 3);
            row[x] = ColorToRgbPixel(APalette.Color(ASlots[slot]));
        }
    }
    return sheet;
}

void LoadRetroIconSheet(TIconBitmap& ABitmap, const TIconBitmapFileReader& AReadBitmapFile)
{
    const std::string file = FindRetroIconSheetFile();
    if (!file.empty()) {
        try {
            // The sheet is complete before it is assigned, so ABitmap is not half filled when
            // reading raises. BuiltInSheet below stands outside the try, so a failure there
            // reaches the caller.
            ABitmap = icon_sheet_cpp::SheetFromFile(file, AReadBitmapFile);
            return;
        } catch (const std::exception& e) {
            // A broken sheet beside the program must not keep it from starting.
            std::cerr << "Retro-Icons: " << file << ": " << e.what() << " The built-in icon sheet is used.\n";
        }
    }
    ABitmap = icon_sheet_cpp::BuiltInSheet();
}

TIconBitmap ExtractIconCell(const TIconBitmap& ASheet, std::int32_t AIndex)
{
    TIconBitmap cell;
    cell.TransparentColor = ASheet.Transparent ? ASheet.TransparentColor : IconTransparentColor;
    const TRgbPixel key = icon_sheet_cpp::RgbPixelOf(cell.TransparentColor);
    // Starting with the key colour everywhere leaves transparent whatever the sheet does not
    // cover.
    cell.Picture = TRgbImage(IconCellSize, IconCellSize, key);
    if (!ASheet.Empty()) {
        // Truncating division and remainder, so a negative index lies outside the sheet.
        const std::int32_t left = AIndex % IconSheetColumns * IconCellSize;
        // Index 35 is column 3, row 2, so its cell starts at (96, 64). Index -1 gives left = -32,
        // and no pixel is copied.
        const std::int32_t top = AIndex / IconSheetColumns * IconCellSize;
        for (std::int32_t y = 0; y < IconCellSize; ++y) {
            const std::int32_t sy = top + y;
            if (sy < 0 || sy >= ASheet.Picture.Height) continue;
            for (std::int32_t x = 0; x < IconCellSize; ++x) {
                const std::int32_t sx = left + x;
                if (sx >= 0 && sx < ASheet.Picture.Width) cell.Picture.Row(y)[x] = ASheet.Picture.Row(sy)[sx];
            }
        }
    }
    using icon_sheet_cpp::SameRgb;
    auto& pixels = cell.Picture.Pixels;
    // A cell with even one key pixel, such as one partly outside the sheet, keeps its colours.
    // Otherwise every pixel of the corner's colour is cleared, also those enclosed by the drawing.
    if (std::none_of(pixels.begin(), pixels.end(), [key](TRgbPixel p) { return SameRgb(p, key); })) {
        const TRgbPixel background = pixels.front();
        for (TRgbPixel& pixel : pixels)
            if (SameRgb(pixel, background)) pixel = key;
    }
    cell.Transparent = true;
    return cell;
}

void DrawOptionsMarker(TRgbImage& ABitmap)
{
    using icon_sheet_cpp::Black;
    // The order builds an outline: the light triangle covers rows 26 to 30 and leaves black on the
    // right and bottom. The line then blackens the slanted edge x + y = 56, so light pixels remain
    // from x + y = 57 on.
    icon_sheet_cpp::FillCornerTriangle(ABitmap, 54, 31, Black);
    icon_sheet_cpp::FillCornerTriangle(ABitmap, 56, 30, icon_sheet_cpp::MarkerLight);
    // The line from (25,31) towards (31,25), its last point left out.
    for (std::int32_t x = 25; x < 31; ++x)
        if (x < ABitmap.Width && 56 - x < ABitmap.Height) ABitmap.Row(56 - x)[x] = ColorToRgbPixel(Black);
}

TColor RgbOf(TColor AColor) { return AColor & 0xFFFFFFu; }

// Integer division rounds down: (255, 101, 50) divided by 2 becomes (127, 50, 25).
TColor DivideColor(TColor AColor, std::int32_t ADivisor)
{
    const TColor rgb = RgbOf(AColor);
    const std::int32_t d = std::max(ADivisor, 1);
    return RGBToColor(static_cast<std::uint8_t>(ColorRed(rgb) / d), static_cast<std::uint8_t>(ColorGreen(rgb) / d),
                      static_cast<std::uint8_t>(ColorBlue(rgb) / d));
}

double ColorContrast(TColor A, TColor B)
{
    using namespace icon_sheet_cpp;
    return LuminanceContrast(RelativeLuminance(A), RelativeLuminance(B));
}

void TintGlyphForPanel(TIconBitmap& AGlyph, TColor APanel)
{
    using namespace icon_sheet_cpp;
    // The panel's luminance once, not again for every colour and tint step.
    const double panelLuminance = RelativeLuminance(RgbOf(APanel));
    const auto contrast = [panelLuminance](TColor AColor) {
        return LuminanceContrast(RelativeLuminance(AColor), panelLuminance);
    };
    // The first pass only counts; returning p leaves each pixel as it was.
    std::map<TColor, int> counts;
    int opaque = 0;
    ForEachOpaquePixel(AGlyph, [&](TRgbPixel p) {
        ++counts[RgbPixelToColor(p) & 0xFFFFFFu];
        ++opaque;
        return p;
    });
    // Fewer pixels than this make a detail (the options mark); more make a part that carries meaning.
    const int main = std::max(3, opaque / 10);
    // The contrasts with white and with black multiply to 21, so the better one is at least about
    // 4.58. That lies above IconPanelContrast, so the tint steps below can reach their goal. A tie
    // goes to white.
    const TColor towards = contrast(0xFFFFFF) >= contrast(0x000000) ? 0xFFFFFF : 0x000000;
    std::map<TColor, TColor> tinted;
    for (const auto& [colour, count] : counts) {
        TColor shown = colour;
        // Each step mixes from the original colour again, so rounding does not build up: channel
        // 64 towards 255 is 111 at step 8, and step 32 lands on the target exactly. Rare colours
        // skip the loop and map to themselves.
        for (int step = 1; count >= main && step <= 32 && contrast(shown) < IconPanelContrast; ++step) {
            const auto mix = [&](int from, int to) { return static_cast<std::uint8_t>(from + (to - from) * step / 32); };
            shown = RGBToColor(mix(ColorRed(colour), ColorRed(towards)), mix(ColorGreen(colour), ColorGreen(towards)),
                               mix(ColorBlue(colour), ColorBlue(towards)));
        }
        tinted[colour] = shown;
    }
    // at() finds each colour, because the counting pass saw the same opaque pixels and every
    // counted colour got an entry, tinted or not.
    ForEachOpaquePixel(AGlyph, [&](TRgbPixel p) { return ColorToRgbPixel(tinted.at(RgbPixelToColor(p) & 0xFFFFFFu)); });
}

TIconBitmap IconButtonGlyph(const TIconBitmap& ASheet, TIconButtonId AId, bool AShowOptionsMarker, bool AEnabled,
                            bool ADown, TColor AIconColor, TIconColorMode AColorMode, std::int32_t ASheetIndex)
{
    using icon_sheet_cpp::ForEachOpaquePixel;
    TIconBitmap glyph = ExtractIconCell(ASheet, ASheetIndex);
    const TColor paint = AColorMode == TIconColorMode::icmLight ? icon_sheet_cpp::White : RgbOf(AIconColor);
    // The light and custom modes flatten the glyph to one colour, and ADown has no effect there.
    // In original mode red (255, 0, 0) inverts to cyan (0, 255, 255).
    if (AColorMode != TIconColorMode::icmOriginal)
        ForEachOpaquePixel(glyph, [&](TRgbPixel) { return ColorToRgbPixel(paint); });
    else if (ADown)
        ForEachOpaquePixel(glyph, [](TRgbPixel p) { return 0xFF000000u | (~p & 0xFFFFFFu); });
    // Drawn after the inversion, so the mark keeps its own colours when down, and before the
    // dimming, so it fades with the rest. Dimming paints with half of paint, which in original
    // mode comes from AIconColor.
    if (AShowOptionsMarker && IconButtonHasOptions(AId)) DrawOptionsMarker(glyph.Picture);
    if (!AEnabled) ForEachOpaquePixel(glyph, [&](TRgbPixel) { return ColorToRgbPixel(DivideColor(paint, 2)); });
    // Done last, so no earlier step can leave a visible colour in this corner.
    glyph.Picture.Row(IconCellSize - 1)[0] = icon_sheet_cpp::RgbPixelOf(glyph.TransparentColor);
    return glyph;
}

} // namespace orvik

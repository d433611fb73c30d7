/*
 * Works out target sizes, colour register assignments and preview scaling for bringing a PC
 * picture into an Atari graphics mode. The functions share no state of their own: results depend
 * on the arguments and on the mode's entry from GetAtariGraphicsModeInfo.
 * DefaultPcImageImportOptions starts from PcImportProfileSize, which takes its width from the
 * bytes per line and its height from DefaultPcImportHeight. ColorCodesForMode turns registers into
 * one code per logical index, and ApplyColorCodes writes such codes back through a register map.
 * The last two functions check user input and throw when it is out of range.
 */
#include "exchange/PcImageImportOptions.h"

#include "model/files/FileTextFields.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/TextFiles.h"

#include <algorithm>

namespace orvik {

namespace pc_image_import_options_cpp {

using enum TAtariColorRegister;

bool IsSixteenColorGtia(TAtariGraphicsMode AMode)
{
    return AMode == TAtariGraphicsMode::agmGtiaSixteenShades || AMode == TAtariGraphicsMode::agmGtiaSixteenColors;
}

std::int32_t ProfileBytes(TPcImportWidthProfile AProfile)
{
    switch (AProfile) {
    case TPcImportWidthProfile::Narrow32: return 32;
    case TPcImportWidthProfile::Wide48: return 48;
    default: return 40;
    }
}

} // namespace pc_image_import_options_cpp

using namespace pc_image_import_options_cpp;

std::int32_t PcImportPixelsPerByte(TAtariGraphicsMode AMode)
{
    // The character modes are settled before the packing is looked up, so their answer doesn't
    // depend on the packing in the mode's entry.
    if (AMode == TAtariGraphicsMode::agmFiveColorChar) return 4;
    if (AMode == TAtariGraphicsMode::agmHiresChar) return 8;
    switch (GetAtariGraphicsModeInfo(AMode).Packing) {
    case TAtariPixelPacking::app1bpp: return 8;
    case TAtariPixelPacking::app4bpp: return 2;
    default: return 4;
    }
}

std::int32_t DefaultPcImportHeight(TAtariGraphicsMode AMode, bool AProportionalPixels)
{
    if (!AProportionalPixels) return 192;
    // A horizontal aspect of 2 gives 96 lines and 4 gives 48. The inner max prevents a division by
    // zero, the outer one keeps at least one line.
    return std::max(1, 192 / std::max(1, GetAtariGraphicsModeInfo(AMode).PixelAspectX));
}

void PcImportProfileSize(TPcImportWidthProfile AProfile, TAtariGraphicsMode AMode, bool AProportionalPixels,
                         std::int32_t ASourceWidth, std::int32_t ASourceHeight, std::int32_t& AWidth,
                         std::int32_t& AHeight)
{
    if (AProfile == TPcImportWidthProfile::Original) {
        // Non-proportional targets have wide pixels, so the source width is divided by the aspect:
        // 320 pixels at aspect 2 become 160. A half rounds to the even number, so 5 / 2 gives 2.
        // The height is passed on unchanged, even when it is 0.
        const int factor = AProportionalPixels ? 1 : std::max(1, GetAtariGraphicsModeInfo(AMode).PixelAspectX);
        AWidth = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(double(ASourceWidth) / factor)));
        AHeight = ASourceHeight;
        return;
    }
    // Normal40 at 4 pixels per byte gives 160 pixels, at 8 it gives 320. The source size plays no
    // part here, which is why DefaultPcImageImportOptions can pass zeros for it.
    AWidth = std::max(1, ProfileBytes(AProfile) * PcImportPixelsPerByte(AMode));
    AHeight = DefaultPcImportHeight(AMode, AProportionalPixels);
}

TPcImageImportOptions DefaultPcImageImportOptions(TAtariGraphicsMode AMode, bool AProportionalPixels,
                                                  const TAtariColorRegisters& ARegisters)
{
    TPcImageImportOptions options;
    PcImportProfileSize(TPcImportWidthProfile::Normal40, AMode, AProportionalPixels, 0, 0, options.TargetWidth,
                        options.TargetHeight);
    options.GraphicsMode = AMode;
    options.ProportionalPixels = AProportionalPixels;
    options.ColorRegisters = ARegisters;
    options.RegisterMap = DefaultPcImportRegisterMap(AMode);
    return options;
}

TPcImportColorCodes ColorCodesForMode(TAtariGraphicsMode AMode, const TAtariColorRegisters& ARegisters)
{
    TPcImportColorCodes codes{};
    // The cap matches the 16 entries of the code array; without it a mode with more logical
    // colours would write past the end.
    const int count = std::min(16, GetAtariGraphicsModeInfo(AMode).LogicalColorCount);
    for (int i = 0; i < count; ++i) codes[std::size_t(i)] = PixelAtariColor(AMode, ARegisters, std::uint8_t(i));
    return codes;
}

TAtariColorRegisters ApplyColorCodes(TAtariGraphicsMode AMode, const TAtariColorRegisters& ABase,
                                     const TPcImageColorRegisterMap& AMap, const TPcImportColorCodes& ACodes,
                                     const TPcImageEnabledColors& AEnabled)
{
    TAtariColorRegisters result = ABase;
    // PcImportRegisterChoices offers only COLBK in these modes, so sixteen separate codes would
    // have no registers to go to.
    if (IsSixteenColorGtia(AMode)) return result;
    const int count = std::min(16, GetAtariGraphicsModeInfo(AMode).LogicalColorCount);
    for (int i = 0; i < count; ++i)
        if (AEnabled[std::size_t(i)]) result[AMap[std::size_t(i)]] = ACodes[std::size_t(i)];
    return result;
}

std::vector<TAtariColorRegister> PcImportRegisterChoices(TAtariGraphicsMode AMode)
{
    switch (AMode) {
    case TAtariGraphicsMode::agmMonoHires:
    case TAtariGraphicsMode::agmHiresChar: return {acrCOLPF2, acrCOLPF1};
    case TAtariGraphicsMode::agmFiveColorChar: return {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2, acrCOLPF3};
    case TAtariGraphicsMode::agmGtiaNineColor:
        return {acrCOLPM0, acrCOLPM1, acrCOLPM2, acrCOLPM3, acrCOLPF0, acrCOLPF1, acrCOLPF2, acrCOLPF3, acrCOLBK};
    case TAtariGraphicsMode::agmGtiaSixteenShades:
    case TAtariGraphicsMode::agmGtiaSixteenColors: return {acrCOLBK};
    default: return {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2};
    }
}

void AssignPcImportRegister(TPcImageColorRegisterMap& AMap, TAtariGraphicsMode AMode, int AIndex,
                            TAtariColorRegister ARegister)
{
    // Checked first because the index goes straight into a 16-entry array; a bad one leaves the
    // map as it was.
    if (AIndex < 0 || AIndex >= 16) return;
    const TAtariColorRegister old = AMap[std::size_t(AIndex)];
    if (old == ARegister) return;
    const int count = std::min(16, GetAtariGraphicsModeInfo(AMode).LogicalColorCount);
    for (int i = 0; i < count; ++i)
        if (i != AIndex && AMap[std::size_t(i)] == ARegister) {
            // With the map COLBK, COLPF0, COLPF1, giving index 0 COLPF1 hands COLBK to index 2:
            // COLPF1, COLPF0, COLBK. If no other index holds the register, nothing is swapped.
            AMap[std::size_t(i)] = old;
            break;
        }
    AMap[std::size_t(AIndex)] = ARegister;
}

TPcImportPreviewScale PcImportPreviewScale(std::int32_t AWidth, std::int32_t AHeight, std::int64_t AFX,
                                           std::int64_t AFY, int AZoom, int ABoxWidth, int ABoxHeight)
{
    // Sizes and factors are raised to at least 1, since they end up as divisors below, and widened
    // to 64 bits for the products.
    const std::int64_t w = std::max<std::int32_t>(1, AWidth), h = std::max<std::int32_t>(1, AHeight);
    const std::int64_t fx = std::max<std::int64_t>(1, AFX), fy = std::max<std::int64_t>(1, AFY);
    const auto whole = [w, h](std::int64_t ABlockX, std::int64_t ABlockY) {
        return TPcImportPreviewScale{std::int32_t(ABlockX), std::int32_t(ABlockY), std::int32_t(w * ABlockX),
                                     std::int32_t(h * ABlockY)};
    };
    if (AZoom > 0) return whole(fx * AZoom, fy * AZoom);
    // The tighter axis decides. For 160x192 pixels with factors 2x1 in a 640x480 box the raster is
    // 320x192, the ratios are 2 and 2.5, and s is 2: blocks of 4x2, shown at 640x384.
    const double s = std::min(double(std::max(1, ABoxWidth)) / double(w * fx), double(std::max(1, ABoxHeight)) / double(h * fy));
    // The same multiple on both axes: blocks of other proportions would stretch the picture.
    if (s >= 1.0) {
        const std::int64_t times = Trunc(s);
        return whole(fx * times, fy * times);
    }
    // BlockX and BlockY keep their default of 1. The raster above in a 160x100 box gives s = 0.5
    // and a size of 160x96.
    TPcImportPreviewScale shrunk;
    shrunk.Width = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(double(w * fx) * s)));
    shrunk.Height = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(double(h * fy) * s)));
    return shrunk;
}

std::int32_t ReadPcImportPan(const std::string& AText, const std::string& AName)
{
    std::int32_t value = 0;
    // Zero passes the range check below, so text that can't be parsed means no pan instead of an
    // error.
    if (!file_text::TryParseInt32(TrimBlanks(AText), value)) value = 0;
    if (value < -100 || value > 100)
        throw Exception(AppMessageTextFmt("%s musi byc liczba z zakresu -100..100.", {AName}));
    return value;
}

std::int32_t CheckPcImportDimension(std::int32_t AValue, const std::string& AName)
{
    if (AValue < 1 || AValue > PcImportMaxTargetSide)
        throw Exception(AppMessageTextFmt("%s musi byc liczba z zakresu 1..%d.", {AName, PcImportMaxTargetSide}));
    // The value comes back unchanged, so a caller can check and assign in one expression.
    return AValue;
}

} // namespace orvik

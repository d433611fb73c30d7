#pragma once
// Converting a PC picture into an Atari pixel image: scaled into the target raster, transparent
// pixels detected, every pixel matched to the colours the mode can show (optionally dithered), a
// mask built, and the colour registers optionally chosen from the picture's colours.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariPalette.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "platform/Color.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace orvik {

enum class TPcImageScaleMode : std::uint8_t { pismStretch, pismFit, pismFillCrop };
enum class TPcImageDitherMode : std::uint8_t { pdmNone, pdmBayer, pdmFloydSteinberg };
enum class TPcImageMaskMode : std::uint8_t { pimmNone, pimmTransparency, pimmConvertedColor0, pimmConvertedNonZero };

// Per logical colour index: the register whose colour the index stands for while matching.
using TPcImageColorRegisterMap = std::array<TAtariColorRegister, 16>;
// Per logical colour index: whether the conversion may use it.
using TPcImageEnabledColors = std::array<bool, 16>;

// One candidate colour: the value written into the image and the colour it is matched by.
struct TAtariImportColor {
    std::uint8_t PixelIndex = 0;
    TColor Color = 0;
};

struct TPcImageImportResult {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool HasTransparency = false;
    std::int32_t TransparentPixelCount = 0;
};

// The target raster is limited like a screen of the editor; checked before the picture is read.
inline constexpr std::int32_t PcImportMaxTargetSide = 2048;

TPcImageColorRegisterMap DefaultPcImportRegisterMap(TAtariGraphicsMode GraphicsMode);
TPcImageEnabledColors EnableAllPcImportColors();

// How a picture becomes an image: the target mode, registers and Width x Height, the colours
// matching may use (RegisterMap is usually DefaultPcImportRegisterMap of the mode), dithering,
// the mask, and how the picture is scaled and panned (PanX and PanY count in -100..100, clamped).
struct TPcImageConversionSettings {
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorCompat;
    TAtariColorRegisters ColorRegisters{};
    TPcImageColorRegisterMap RegisterMap{};
    TPcImageEnabledColors EnabledColors = EnableAllPcImportColors();
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool ProportionalPixels = false;
    TPcImageDitherMode DitherMode = TPcImageDitherMode::pdmNone;
    TPcImageMaskMode MaskMode = TPcImageMaskMode::pimmNone;
    TPcImageScaleMode ScaleMode = TPcImageScaleMode::pismStretch;
    std::int32_t PanX = 0;
    std::int32_t PanY = 0;
};

// Converts the picture into Image (resized to Width x Height) and Mask (same size). Image and Mask
// change only when the whole conversion succeeds.
TPcImageImportResult ConvertPcImageFile(const std::filesystem::path& FileName, TPixelImage& Image, TMaskLayer& Mask,
                                        const TAtariPalette& Palette, const TPcImageConversionSettings& Settings);

// The settings' registers with those the mode's pixels show set to colours taken from the picture;
// the register map, enabled colours and dithering play no part.
TAtariColorRegisters ChooseAutomaticColorRegisters(const std::filesystem::path& FileName, const TAtariPalette& Palette,
                                                   const TPcImageConversionSettings& Settings);

// Loads the picture and gives its size in picture pixels; always true (a file without a picture raises).
bool GetPcImageSize(const std::filesystem::path& FileName, std::int32_t& Width, std::int32_t& Height);

// The pixel value that shows a register in a mode; false when the mode cannot show it.
bool PixelIndexForRegister(TAtariGraphicsMode GraphicsMode, TAtariColorRegister Register, std::uint8_t& PixelIndex);

// The candidates of the enabled logical indices, in index order; none raises.
std::vector<TAtariImportColor> BuildPcImportColors(const TAtariPalette& Palette, TAtariGraphicsMode GraphicsMode,
                                                   const TAtariColorRegisters& ColorRegisters,
                                                   const TPcImageColorRegisterMap& RegisterMap,
                                                   const TPcImageEnabledColors& EnabledColors);

// Left (top) edge of a drawn size D inside a target size T for a pan of -100..100.
std::int64_t PcImportPanOffset(std::int64_t Target, std::int64_t Drawn, std::int32_t Pan);

} // namespace orvik

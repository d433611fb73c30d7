#pragma once
// Converting a PC picture into an Atari pixel image: scaled into the target raster, transparent
// pixels detected, every pixel matched to the colours the mode can show (optionally dithered), a
// mask built, and the colour registers optionally chosen from the picture's colours.
#include "exchange/PcPicture.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariPalette.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "platform/Color.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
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

// A picture read once for many conversions (the import dialog's previews and the import after its
// OK). The samples of the last size and crop are kept, so that a change of the colours, dithering
// or mask redoes only the colour matching; the results equal those of the file functions below.
// Used by one thread at a time.
class TPcImageSource {
public:
    // Raises as the file conversion does for an unreadable or broken file or one without a picture.
    explicit TPcImageSource(const std::filesystem::path& FileName);

    const TPcPicture& Picture() const { return FPicture; }

    // Per target pixel, rows top to bottom: its colour over black, and whether it is transparent.
    struct TPixelSamples {
        std::vector<TColor> Colors;
        std::vector<bool> Transparent;
    };
    const TPixelSamples& PixelSamples(const TPcImageConversionSettings& Settings);
    // The colours over black of the opaque samples the automatic colour choice counts, in its order.
    const std::vector<TColor>& ColorSamples(const TPcImageConversionSettings& Settings);

    // What the samples depend on.
    struct TSampleKey {
        std::int32_t Width = 0, Height = 0;
        std::int64_t FX = 0, FY = 0;
        TPcImageScaleMode ScaleMode = TPcImageScaleMode::pismStretch;
        std::int32_t PanX = 0, PanY = 0;
        bool Transparency = false;
        bool operator==(const TSampleKey&) const = default;
    };

private:
    TSampleKey KeyOf(const TPcImageConversionSettings& Settings) const;

    TPcPicture FPicture;
    std::optional<TSampleKey> FPixelKey;
    TPixelSamples FPixelSamples;
    std::optional<TSampleKey> FColorKey;
    std::vector<TColor> FColorSamples;
};

// Converts the picture into Image (resized to Width x Height) and Mask (same size). Image and Mask
// change only when the whole conversion succeeds.
TPcImageImportResult ConvertPcImage(TPcImageSource& Source, TPixelImage& Image, TMaskLayer& Mask,
                                    const TAtariPalette& Palette, const TPcImageConversionSettings& Settings);
TAtariColorRegisters ChooseAutomaticColorRegisters(TPcImageSource& Source, const TAtariPalette& Palette,
                                                   const TPcImageConversionSettings& Settings);

// The same, reading the file for this one call.
TPcImageImportResult ConvertPcImageFile(const std::filesystem::path& FileName, TPixelImage& Image, TMaskLayer& Mask,
                                        const TAtariPalette& Palette, const TPcImageConversionSettings& Settings);

// The settings' registers with those the mode's pixels show set to colours taken from the picture;
// the register map, enabled colours and dithering play no part.
TAtariColorRegisters ChooseAutomaticColorRegisters(const std::filesystem::path& FileName, const TAtariPalette& Palette,
                                                   const TPcImageConversionSettings& Settings);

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

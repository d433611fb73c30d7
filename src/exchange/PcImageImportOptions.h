#pragma once
// What the PC picture import dialog hands to the import command, and the size and colour rules
// the dialog applies while the user sets it up.
#include "exchange/PcImageImport.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvik {

enum class TPcImageImportPlacement : std::uint8_t { pcipNewImage, pcipPasteBlock };

struct TPcImageImportOptions {
    TPcImageImportPlacement Placement = TPcImageImportPlacement::pcipNewImage;
    std::int32_t TargetWidth = 0;
    std::int32_t TargetHeight = 0;
    TPcImageScaleMode ScaleMode = TPcImageScaleMode::pismStretch;
    std::int32_t PanX = 0;
    std::int32_t PanY = 0;
    TAtariGraphicsMode GraphicsMode = DefaultGraphicsMode();
    bool ProportionalPixels = false;
    TPcImageDitherMode DitherMode = TPcImageDitherMode::pdmNone;
    bool AutoColorRegisters = false;
    TAtariColorRegisters ColorRegisters{};
    TPcImageColorRegisterMap RegisterMap{};
    TPcImageEnabledColors EnabledColors = EnableAllPcImportColors();
    TPcImageMaskMode MaskMode = TPcImageMaskMode::pimmNone;
    bool MaskFromTransparency = false;
    // The picture as the dialog read it, so that the import after OK neither reads nor scales it
    // again; empty when no dialog read it.
    std::shared_ptr<TPcImageSource> Picture;
};

// One Atari colour code per logical colour index.
using TPcImportColorCodes = std::array<std::uint8_t, 16>;

// The width profiles of the dialog, in list order.
enum class TPcImportWidthProfile : std::uint8_t { Original, Narrow32, Normal40, Wide48 };

// Pixels in one byte of screen memory: the cell width in the character modes.
std::int32_t PcImportPixelsPerByte(TAtariGraphicsMode AMode);
// 192 lines, or as many square pixels as keep the screen's proportions.
std::int32_t DefaultPcImportHeight(TAtariGraphicsMode AMode, bool AProportionalPixels);
// The target size a profile gives for a picture of the source width and height.
void PcImportProfileSize(TPcImportWidthProfile AProfile, TAtariGraphicsMode AMode, bool AProportionalPixels,
                         std::int32_t ASourceWidth, std::int32_t ASourceHeight, std::int32_t& AWidth,
                         std::int32_t& AHeight);
// The options the dialog opens with.
TPcImageImportOptions DefaultPcImageImportOptions(TAtariGraphicsMode AMode, bool AProportionalPixels,
                                                  const TAtariColorRegisters& ARegisters);

// The colour each logical index shows in the mode (0 beyond its colours).
TPcImportColorCodes ColorCodesForMode(TAtariGraphicsMode AMode, const TAtariColorRegisters& ARegisters);
// The base registers with each enabled index's code put into its mapped register (later indices
// win); unchanged in the two sixteen-colour GTIA modes.
TAtariColorRegisters ApplyColorCodes(TAtariGraphicsMode AMode, const TAtariColorRegisters& ABase,
                                     const TPcImageColorRegisterMap& AMap, const TPcImportColorCodes& ACodes,
                                     const TPcImageEnabledColors& AEnabled);
// The registers the mode offers to an index, in list order.
std::vector<TAtariColorRegister> PcImportRegisterChoices(TAtariGraphicsMode AMode);
// Gives the index the register; the first other index of the mode's colours that had it takes
// the index's old one, so no register is lost from the map.
void AssignPcImportRegister(TPcImageColorRegisterMap& AMap, TAtariGraphicsMode AMode, int AIndex,
                            TAtariColorRegister ARegister);

// How a preview box shows AWidth x AHeight target pixels, each AFX x AFY render pixels. The preview
// is built of whole blocks per target pixel and shown at Width x Height: zoom 2, 4 or 8 gives blocks
// of that many times the factors; zoom 0 fits the render raster into the box at its own proportions,
// in the largest whole multiple of the factors where it fits once or more, else shrunk to fit
// (built of single pixels then).
struct TPcImportPreviewScale {
    std::int32_t BlockX = 1;
    std::int32_t BlockY = 1;
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    bool operator==(const TPcImportPreviewScale&) const = default;
};
TPcImportPreviewScale PcImportPreviewScale(std::int32_t AWidth, std::int32_t AHeight, std::int64_t AFX,
                                           std::int64_t AFY, int AZoom, int ABoxWidth, int ABoxHeight);

// Text of a pan edit: trimmed, a text that is no number reads as 0; outside -100..100 raises
// Exception "<name> musi byc liczba z zakresu -100..100.".
std::int32_t ReadPcImportPan(const std::string& AText, const std::string& AName);
// 1..2048, else Exception "<name> musi byc liczba z zakresu 1..2048.".
std::int32_t CheckPcImportDimension(std::int32_t AValue, const std::string& AName);

} // namespace orvik

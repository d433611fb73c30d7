#pragma once
// The icon sheet: one Atari picture in the project format whose 32 x 32 cells, 16 to a row, are all
// the program's icons. It is looked for as a file near the program, else the built-in one is used.
// Icon button glyphs are cut from it here as plain RGB pictures with a transparent key colour;
// putting a glyph on a button is the toolkit's part (shell/ui/IconButtonPainter.h).
#include "model/AtariColorRegisters.h"
#include "platform/CanvasSurface.h"
#include "shell/IconLayout.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace orvik {

class TAtariPalette;
class TMaskLayer;
class TPixelImage;

enum class TIconColorMode : std::uint8_t { icmOriginal, icmLight, icmCustom };

inline constexpr TColor IconTransparentColor = RGBToColor(255, 0, 255);
inline constexpr std::int32_t IconCellSize = 32;
inline constexpr std::int32_t IconSheetColumns = 16;

// A picture that may stand on its background: pixels of the key colour are not drawn.
struct TIconBitmap {
    TRgbImage Picture;
    bool Transparent = false;
    TColor TransparentColor = IconTransparentColor;

    bool Empty() const noexcept { return Picture.Width <= 0 || Picture.Height <= 0; }
    bool IsKey(std::int32_t x, std::int32_t y) const
    {
        return (Picture.Row(y)[x] & 0xFFFFFFu) == (ColorToRgbPixel(TransparentColor) & 0xFFFFFFu);
    }
};

// Reads a ".bmp" sheet; raises on a file it cannot read.
using TIconBitmapFileReader = std::function<TRgbImage(const std::filesystem::path&)>;

// The built-in sheet: a project file and the ACT palette it is shown with.
std::span<const std::uint8_t> RetroIconsOrvResource();
std::span<const std::uint8_t> RetroIconsActResource();

// "Retro-Icons.orv", else "Retro-Icons.bmp", in the program's folder and up to five parents (both
// names in each folder before the next), then the installed data folder; never the current folder,
// which on Linux is wherever the program was started from. Empty when there is neither.
std::string FindRetroIconSheetFile();

// Each pixel in the palette's colour of the code its logical colour selects through the slots, or
// the key colour where the mask (when it has the picture's size) is set.
TIconBitmap IconSheetFromPicture(const TPixelImage& AImage, const TMaskLayer& AMask, const TFourColorSlots& ASlots,
                                 const TAtariPalette& APalette);

// The sheet file found near the program (a ".bmp" one through the reader, white as its key), else
// the built-in sheet. A file (or the ".act" palette beside it) that cannot be read is reported on
// stderr and the built-in sheet used.
void LoadRetroIconSheet(TIconBitmap& ABitmap, const TIconBitmapFileReader& AReadBitmapFile);

// The 32 x 32 cell of a sheet index, transparent with the sheet's key colour (magenta for an opaque
// sheet); parts outside the sheet are transparent. A cell without a key pixel takes its top-left
// colour as background.
TIconBitmap ExtractIconCell(const TIconBitmap& ASheet, std::int32_t AIndex);

// The corner mark of a button with an options popup, on a 32 x 32 picture.
void DrawOptionsMarker(TRgbImage& ABitmap);

// Our colours hold no system colours, so this only drops what lies above the 24 RGB bits.
TColor RgbOf(TColor AColor);
// Each channel divided by the divisor; a divisor below 1 is taken as 1.
TColor DivideColor(TColor AColor, std::int32_t ADivisor);

// The least contrast (by relative luminance, 1 to 21) a glyph keeps against the panel it is seen on.
inline constexpr double IconPanelContrast = 3.0;
// The contrast of two colours, 1 (alike) to 21 (black and white): the measure tests hold the tint to.
double ColorContrast(TColor A, TColor B);
// The glyph as seen on the panel: each of its main colours (an outline, a fill, an arrow: a colour
// covering a tenth of its pixels at least) that does not stand out from the panel by
// IconPanelContrast is tinted towards white on a dark panel, towards black on a light one, just until
// it does. Colours that stand out already, and details, keep their own colour.
void TintGlyphForPanel(TIconBitmap& AGlyph, TColor APanel);

// The glyph of an icon button: the cell recoloured for the mode, inverted when down (own colours
// only), with the options mark when asked for and the id has options, dimmed when disabled; its
// bottom-left pixel is always the key colour.
TIconBitmap IconButtonGlyph(const TIconBitmap& ASheet, TIconButtonId AId, bool AShowOptionsMarker, bool AEnabled,
                            bool ADown, TColor AIconColor, TIconColorMode AColorMode, std::int32_t ASheetIndex);

} // namespace orvik

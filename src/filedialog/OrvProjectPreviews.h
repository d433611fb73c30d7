#pragma once
// Previews of the program's own documents: projects (one page per screen), single screens, tile
// sets, maps and world maps. Screens are drawn by the screen renderer; tile sets and maps carry no
// colours, so they are drawn schematically, one false colour per cell. Stateless and reentrant:
// every call builds and frees its own documents.
#include "filedialog/OrvFilePreviewRegistry.h"
#include "model/TileGraphics.h"
#include "platform/CanvasSurface.h"
#include "platform/Color.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvik {

class TAtariPalette;
class TScreenDocument;

inline constexpr std::int64_t ProjectPreviewMaxFileBytes = 134217728;
inline constexpr std::int64_t AssetPreviewMaxFileBytes = 33554432;
inline constexpr std::int32_t ProjectPreviewMaxPageWidth = 1024;
inline constexpr std::int32_t ProjectPreviewMaxPageHeight = 768;
inline constexpr std::int32_t ProjectPreviewMaxPages = 16;
inline constexpr std::int64_t ProjectPreviewPixelBudget = 4194304;

class TOrvProjectPreviewProvider : public IOrvFilePreviewProvider {
public:
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

// Screens, tile sets, maps and world maps.
class TOrvAssetPreviewProvider : public IOrvFilePreviewProvider {
public:
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

// The screen at its output size, automations merged into its DLI program; nothing for a null
// screen or one larger than 1024 x 768.
std::optional<TRgbImage> RenderScreenDocumentBitmap(const TScreenDocument* AScreen, const TAtariPalette& APalette);
// The screen's name when not blank, else "Screen <AIndex + 1>" in the interface language.
std::string ProjectScreenPageTitle(const TScreenDocument* AScreen, int AIndex);
// The version byte after "ORV2"; 0 for a shorter file or another magic.
int ReadProjectFileVersion(const std::filesystem::path& AFileName);

TColor SchematicCellColor(const TCharacterCellRef& ACell);
// Every pixel of ARect shows the cell under it; nothing for a null grid or an empty rectangle.
void DrawSchematicCellGrid(TRgbImage& ABitmap, const TCharacterCellGrid* AGrid, const TDeviceRect& ARect);

// The world map branch of the asset provider.
void LoadWorldMapPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel);
// The grid from the JSON alone, when the strict reading failed: loaded screens as coloured cells,
// missing ones crossed out. False, with the model unchanged, unless the JSON itself is sound.
bool LoadWorldMapPreviewFallback(const std::filesystem::path& AFileName, const std::string& ALoaderError,
                                 TOrvFilePreviewModel& AModel);

// Shared by the previews. The request's size, or the disk's when the request does not know it
// (0 or less), is at most ALimit.
bool PreviewFileSizeWithin(const std::filesystem::path& AFileName, std::int64_t ARequestSize, std::int64_t ALimit);
// The same fill as the other previews', for a rectangle and a colour.
void FillPreviewRect(TRgbImage& ABitmap, const TDeviceRect& ARect, TColor AColor);
// Nearest-neighbour stretch of ASource onto ARect of ABitmap (clipped).
void StretchPreviewBitmap(TRgbImage& ABitmap, const TRgbImage& ASource, const TDeviceRect& ARect);

} // namespace orvik

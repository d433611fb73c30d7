#pragma once
// Previews of the program's smaller file kinds: character file sets (the .chrmeta manifest and the
// .fnt, .scr and .charmap files it ties together), brush libraries, text tool profiles with a
// rendered sample, and ACT palettes. Stateless and reentrant: every call builds its own objects.
#include "filedialog/OrvFilePreviewRegistry.h"
#include "model/BrushPreviewPalette.h"
#include "platform/CanvasSurface.h"
#include "texttool/TextPlacementOptions.h"
#include "texttool/TextRaster.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orvik {

class ITextFontBackend;
class TBrushBitmap;
class TTextToolProfile;

inline constexpr std::int64_t CharacterPreviewMaxFileBytes = 16777216;
inline constexpr std::int64_t BrushPreviewMaxFileBytes = 8388608;
inline constexpr std::int64_t TextProfilePreviewMaxFileBytes = 4194304;
inline constexpr int CharacterPreviewMaxSets = 16;
inline constexpr int BrushPreviewMaxRows = 8;
inline constexpr char TextProfileSampleText[] = "Orvik";

class TCharacterPreviewProvider : public IOrvFilePreviewProvider {
public:
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

class TBrushLibraryPreviewProvider : public IOrvFilePreviewProvider {
public:
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

// Installed fonts are the platform's: without a backend a font profile shows no sample. The
// backend is called from several preview threads at once.
class TTextProfilePreviewProvider : public IOrvFilePreviewProvider {
public:
    explicit TTextProfilePreviewProvider(std::shared_ptr<ITextFontBackend> AFontBackend = nullptr);
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;

private:
    std::shared_ptr<ITextFontBackend> FFontBackend;
};

class TPalettePreviewProvider : public IOrvFilePreviewProvider {
public:
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

// The lenient reading of a manifest the strict importer refused: its own values and whatever
// related files can still be read. False, with the model unchanged, unless the manifest is sound.
bool LoadCharacterManifestPreviewFallback(const std::filesystem::path& AFileName, const std::string& ALoaderError,
                                          TOrvFilePreviewModel& AModel);

// The bitmap's cells centred in ARect (clipped to it), transparent cells as a checker, the anchor
// cell outlined in yellow.
void DrawBrushBitmapPreview(TRgbImage& ACanvas, const TBrushBitmap* ABitmap, const TDeviceRect& ARect,
                            const TBrushPreviewPalette& APalette);

// The sample text as the profile writes it, never along a path; AFontUsed is the face a font
// profile was actually drawn with.
void RenderTextProfileSample(const TTextToolProfile& AProfile, ITextFontBackend* AFontBackend,
                             std::string& AFontUsed, TTextRaster& ARaster);
// 640 x 180 on a checkerboard, the raster centred and enlarged at most 4 times; none when empty.
std::optional<TRgbImage> TextRasterPreviewBitmap(const TTextRaster& ARaster);
std::string TextDirectionName(TTextDirection ADirection);
std::string TextPathModeName(TTextPathMode APathMode);

} // namespace orvik

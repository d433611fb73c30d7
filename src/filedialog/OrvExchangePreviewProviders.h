#pragma once
// Previews of files that other programs make or read: Atari executables, Atari pictures, raw
// pixel and player/missile data, PC images and text. Every provider is stateless and builds its
// documents and pictures per call, so one instance serves several preview threads at once.
#include "filedialog/OrvFilePreviewRegistry.h"
#include "platform/CanvasSurface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvik {

class TXexPreviewProvider : public IOrvFilePreviewProvider {
public:
    // offXex.
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

// The picture as the importer reads its most probable interpretation.
class TAtariBinaryPreviewProvider : public IOrvFilePreviewProvider {
public:
    // offAtariBinary through offAtrView.
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

// Headerless data drawn by the request's raw parameters, or as a byte map when they do not fit.
class TRawDataPreviewProvider : public IOrvFilePreviewProvider {
public:
    // Packed data, binary, SPR, mask and the PMG binary and set formats.
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

class TPcImagePreviewProvider : public IOrvFilePreviewProvider {
public:
    // offPcImage and offPng.
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

class TTextPreviewProvider : public IOrvFilePreviewProvider {
public:
    // IsTextPreviewFormat.
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override;
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override;
};

struct TXexPreviewSegment {
    std::uint16_t StartAddress = 0;
    std::uint16_t EndAddress = 0; // inclusive
};
using TXexPreviewSegments = std::vector<TXexPreviewSegment>;

// The first 16 segments as bars over the 64 KiB address space, one row each.
TRgbImage XexSegmentMapBitmap(const TXexPreviewSegments& ASegments);

// Assembler, FastBasic and MAD Pascal sources, the world-map manifest, text and text catalogues.
bool IsTextPreviewFormat(TOrvFileFormatId AFormatId);

// The geometry of a raw raster from the request: false when the parameters are off, incomplete
// or too large to read safely. Row bytes come back 0 for a continuous bit stream.
bool ResolveRawPreviewLayout(const TOrvFilePreviewRequest& ARequest, std::int32_t& ABitsPerPixel,
                             std::int32_t& ARowBytes, std::int32_t& AAspectY, std::int32_t& AAspectX);

// What one 128- or 256-byte PMG file holds, told by the end of its name.
enum class TPmgPreviewObjectKind : std::uint8_t { ppokPlayer, ppokMissile, ppokMissilesByte };

// "_missiles", "_p0".."_p3" or "_m0".."_m3" at the end of the name without folder and extension,
// in any letter case; only for 128 or 256 bytes. The index is -1 when nothing is told.
bool DetectPmgObjectFromName(const std::string& AFileName, TPmgPreviewObjectKind& AKind, std::int32_t& AIndex,
                             std::int64_t ASize);

} // namespace orvik

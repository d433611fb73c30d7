#pragma once
// Files for the preview tests, written by the model's own writers into a fresh folder, and the
// program's registry that previews them.
#include "filedialog/OrvDefaultPreviewRegistry.h"
#include "model/AtariColorRegisters.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFile.h"
#include "platform/CanvasSurface.h"
#include "platform/Color.h"
#include "platform/TestFolder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvik::test {

// A palette that tells every colour code apart: code c shows as (c, 255 - c, 0x5A).
constexpr TColor ActColor(int ACode)
{
    return RGBToColor(static_cast<std::uint8_t>(ACode), static_cast<std::uint8_t>(255 - ACode), 0x5A);
}

inline std::string ActBytes(std::size_t ASize = 768)
{
    std::string bytes;
    for (int code = 0; code < 256; ++code)
        bytes += {static_cast<char>(ColorRed(ActColor(code))), static_cast<char>(ColorGreen(ActColor(code))),
                  static_cast<char>(ColorBlue(ActColor(code)))};
    bytes.resize(ASize, '\0');
    return bytes;
}

// A screen of AWidth x AHeight whose every pixel shows COLBK = ABackground.
inline TScreenDocument& AddPlainScreen(TScreenWorldProject& AProject, const std::string& AName, int AWidth,
                                       int AHeight, std::uint8_t ABackground, bool AProportional = true)
{
    TScreenDocument& screen = AProject.AddScreen(AName, AWidth, AHeight);
    TAtariColorRegisters registers = screen.ColorRegisters();
    registers[static_cast<std::size_t>(TAtariColorRegister::acrCOLBK)] = ABackground;
    screen.SetColorRegisters(registers);
    screen.SetProportionalPixels(AProportional);
    return screen;
}

// A project file of the screens, the top-level picture AWidth x AHeight; the active screen by id.
inline void WriteProject(const std::filesystem::path& AFileName, const TScreenWorldProject& AScreens,
                         std::uint32_t AActiveScreenId, int AWidth = 8, int AHeight = 4)
{
    TPixelImage image(AWidth, AHeight);
    TMaskLayer mask(AWidth, AHeight);
    TProjectFileSource source;
    source.Image = &image;
    source.Mask = &mask;
    source.ScreenWorldProject = &AScreens;
    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    settings.ActiveScreenId = AActiveScreenId;
    SaveProjectFile(AFileName, source, settings);
}

struct TPreviewFolder {
    TTestFolder Folder;
    std::unique_ptr<TOrvFilePreviewRegistry> Registry = CreateDefaultPreviewRegistry();

    std::filesystem::path operator/(std::string_view AName) const { return Folder / AName; }

    // The preview as the dialog asks for it: the file's size and the format it was listed as.
    std::unique_ptr<TOrvFilePreviewModel> Load(const std::filesystem::path& AFile, TOrvFileFormatId AFormat,
                                               std::int64_t ASize = -1) const
    {
        TOrvFilePreviewRequest request;
        request.FileName = AFile.string();
        request.FormatId = AFormat;
        std::error_code ec;
        request.FileSize = ASize >= 0 ? ASize : static_cast<std::int64_t>(std::filesystem::file_size(AFile, ec));
        return Registry->LoadPreview(request);
    }
};

// Pixel (AX, AY) of a page picture (blue, green, red bytes).
inline TColor PagePixel(const TOrvFilePreviewPage& APage, int AX, int AY)
{
    const std::size_t i = (static_cast<std::size_t>(AY) * static_cast<std::size_t>(APage.ImageWidth()) +
                           static_cast<std::size_t>(AX)) * 3;
    const TPreviewPixels& p = APage.ImagePixels();
    return RGBToColor(p[i + 2], p[i + 1], p[i]);
}

} // namespace orvik::test

/*
 * Keeps the pages of a preview and turns pictures, sizes and palettes into the form that preview
 * providers share. The model owns its pages, and its single-image getters and setters all work on
 * page 0, so a provider with one picture need not add a page. Width, height and pixels are stored
 * separately and nothing in the model compares them; the two bitmap copy functions set all three
 * from one picture.
 */
#include "filedialog/OrvFilePreview.h"

#include "filedialog/OrvFileNameText.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orvik::orv_file_preview_cpp {
namespace {

constexpr double PreviewMaxWidth = 1024.0;
constexpr double PreviewMaxHeight = 768.0;

bool FileExists(const std::filesystem::path& APath)
{
    // The error code form gives false for a path that cannot be examined, so a failed probe does
    // not end the preview with an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(APath, ec);
}

} // namespace
} // namespace orvik::orv_file_preview_cpp

namespace orvik {

namespace ofp_cpp = orv_file_preview_cpp;

TOrvFilePreviewPage* TOrvFilePreviewModel::AddPage(const std::string& ATitle)
{
    auto page = std::make_unique<TOrvFilePreviewPage>();
    page->SetTitle(ATitle);
    FPages.push_back(std::move(page));
    // The page lives on the heap, so this pointer stays valid when later pages make the vector
    // grow.
    return FPages.back().get();
}

TOrvFilePreviewPage* TOrvFilePreviewModel::GetPage(std::int32_t AIndex) const
{
    // The check precedes the cast to size_t, which would turn -1 into a huge index.
    if (AIndex < 0 || AIndex >= PageCount())
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Indeks strony podgladu poza zakresem: %d.", {AIndex}));
    return FPages[static_cast<std::size_t>(AIndex)].get();
}

TOrvFilePreviewPage* TOrvFilePreviewModel::PrimaryPage()
{
    // The first setter called creates the page and later ones reuse it, so their order is free. An
    // AddPage after such a setter makes page 1, not page 0.
    if (FPages.empty())
        AddPage(std::string());
    return FPages.front().get();
}

std::string TOrvFilePreviewModel::ImageFileName() const
{
    return FPages.empty() ? std::string() : FPages[0]->ImageFileName();
}
std::int32_t TOrvFilePreviewModel::ImageWidth() const { return FPages.empty() ? 0 : FPages[0]->ImageWidth(); }
std::int32_t TOrvFilePreviewModel::ImageHeight() const { return FPages.empty() ? 0 : FPages[0]->ImageHeight(); }
// Returns a copy of the whole buffer, 2,359,296 bytes for 1024 x 768; GetPage(0)->ImagePixels()
// gives a reference instead.
TPreviewPixels TOrvFilePreviewModel::ImagePixels() const
{
    return FPages.empty() ? TPreviewPixels() : FPages[0]->ImagePixels();
}

void TOrvFilePreviewModel::SetPrimaryPageTitle(const std::string& AValue) { PrimaryPage()->SetTitle(AValue); }
void TOrvFilePreviewModel::SetImageFileName(const std::string& AValue) { PrimaryPage()->SetImageFileName(AValue); }
void TOrvFilePreviewModel::SetImageWidth(std::int32_t AValue) { PrimaryPage()->SetImageWidth(AValue); }
void TOrvFilePreviewModel::SetImageHeight(std::int32_t AValue) { PrimaryPage()->SetImageHeight(AValue); }
void TOrvFilePreviewModel::SetImagePixels(TPreviewPixels AValue) { PrimaryPage()->SetImagePixels(std::move(AValue)); }

void TOrvFilePreviewModel::AddMetadata(const std::string& AText)
{
    if (TrimBlanks(AText).empty())
        return;
    FMetadata.push_back(AText);
}

// Copies field by field, since the model's copy constructor is deleted: a field added to the class
// must be added here too. Pages are cloned, so the two models share none.
std::unique_ptr<TOrvFilePreviewModel> TOrvFilePreviewModel::Clone() const
{
    auto result = std::make_unique<TOrvFilePreviewModel>();
    result->FFormatId = FFormatId;
    for (const auto& page : FPages)
        result->FPages.push_back(page->Clone());
    result->FMetadata = FMetadata;
    result->FState = FState;
    result->FTextExcerpt = FTextExcerpt;
    result->FTruncated = FTruncated;
    result->FWarning = FWarning;
    return result;
}

TPreviewPixels BitmapToPreviewPixels(const TRgbImage& ABitmap)
{
    TPreviewPixels pixels;
    if (ABitmap.Width <= 0 || ABitmap.Height <= 0)
        return pixels;
    // Each side is widened before the multiplication, so a large picture does not overflow 32
    // bits.
    pixels.resize(static_cast<std::size_t>(ABitmap.Width) * static_cast<std::size_t>(ABitmap.Height) * 3);
    std::uint8_t* out = pixels.data();
    for (std::int32_t y = 0; y < ABitmap.Height; ++y) {
        const TRgbPixel* row = ABitmap.Row(y);
        for (std::int32_t x = 0; x < ABitmap.Width; ++x, out += 3) {
            // The lowest byte goes out first: a pixel of 0xFF8040 is stored as 0x40, 0x80, 0xFF.
            out[0] = static_cast<std::uint8_t>(row[x]);
            out[1] = static_cast<std::uint8_t>(row[x] >> 8);
            out[2] = static_cast<std::uint8_t>(row[x] >> 16);
        }
    }
    return pixels;
}

void CopyBitmapToModel(const TRgbImage& ABitmap, TOrvFilePreviewModel& AModel)
{
    // Leaving before the setters matters: the first of them would create page 0 for a picture that
    // has no area.
    if (ABitmap.Width <= 0 || ABitmap.Height <= 0)
        return;
    AModel.SetImageWidth(ABitmap.Width);
    AModel.SetImageHeight(ABitmap.Height);
    AModel.SetImagePixels(BitmapToPreviewPixels(ABitmap));
}

void CopyBitmapToPage(const TRgbImage& ABitmap, TOrvFilePreviewPage* APage)
{
    if (APage == nullptr || ABitmap.Width <= 0 || ABitmap.Height <= 0)
        return;
    APage->SetImageWidth(ABitmap.Width);
    APage->SetImageHeight(ABitmap.Height);
    APage->SetImagePixels(BitmapToPreviewPixels(ABitmap));
}

void AppendPreviewWarning(TOrvFilePreviewModel& AModel, const std::string& AText)
{
    if (TrimBlanks(AText).empty())
        return;
    // A copy, because Warning() refers to the model's own text, which SetWarning replaces.
    std::string warning = AModel.Warning();
    if (!warning.empty())
        warning += "\r\n";
    warning += AText;
    AModel.SetWarning(warning);
}

void FitPreviewSize(std::int64_t AWidth, std::int64_t AHeight, std::int32_t& AOutWidth, std::int32_t& AOutHeight)
{
    if (AWidth <= 0 || AHeight <= 0) {
        AOutWidth = 1;
        AOutHeight = 1;
        return;
    }
    const double width = static_cast<double>(AWidth);
    const double height = static_cast<double>(AHeight);
    // One scale for both sides keeps the proportions, and 1.0 as a candidate prevents enlarging:
    // 2048 x 768 gives 0.5 and so 1024 x 384.
    const double scale = std::min({ofp_cpp::PreviewMaxWidth / width, ofp_cpp::PreviewMaxHeight / height, 1.0});
    // A very flat picture could round to nothing: 10000 x 3 scales by 0.1024, its height becomes
    // 0.3072 and rounds to 0, and is raised to 1.
    AOutWidth = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(width * scale)));
    AOutHeight = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(height * scale)));
}

void LoadPreviewPalette(const std::string& AFileName, TAtariPalette& APalette)
{
    // Names are case-sensitive here: the upper-case spelling of old Atari file sets is tried too.
    for (const char* extension : {".act", ".ACT"}) {
        std::filesystem::path beside{AFileName};
        beside.replace_extension(extension);
        // An empty name would turn into the path ".act" and pick up a file of that name in the
        // current folder.
        if (!AFileName.empty() && ofp_cpp::FileExists(beside)) {
            APalette.LoadFromActFile(beside.string());
            return;
        }
    }
    const std::vector<std::string> files = TAtariPalette::FindPaletteFiles();
    if (files.empty())
        return;
    // Only the last part of the path is compared, in any letter case; the first match in list
    // order is taken.
    const auto altirra = std::find_if(files.begin(), files.end(), [](const std::string& file) {
        return SameFileNameText(std::filesystem::path(file).filename().string(), "altirra.act");
    });
    APalette.LoadFromActFile(altirra != files.end() ? *altirra : files.front());
}

std::string PreviewGraphicsModeName(TAtariGraphicsMode AMode)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AMode);
    // The text key is built from the mode's Key, so renaming a Key also changes which text is
    // looked up.
    return AppText("graphics_mode." + info.Key, info.DisplayName);
}

} // namespace orvik

// World map previews: every placed screen drawn into its grid cell, or, when a screen file is
// missing or damaged, the grid read leniently from the JSON with the missing screens crossed out.
#include "filedialog/OrvProjectPreviews.h"
#include "filedialog/OrvRelatedFiles.h"

#include "model/AtariPalette.h"
#include "model/ScreenWorldModel.h"
#include "model/files/FileTextFields.h"
#include "model/files/ScreenWorldFiles.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Json.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace orvik::orv_world_map_preview_cpp {
namespace {

namespace fs = std::filesystem;

// Fills the whole bitmap before cells are drawn, so it stays visible wherever a cell has id 0 and,
// after a strict load, where an id finds no screen or the screen yields no picture.
constexpr TColor WorldBackground = RGBToColor(0x1C, 0x1C, 0x1C);

// One limit serves twice, as the cap on the text read and as the parser's own cap. Failures come
// out as exceptions: CheckScreenFileSizes drops them, the fallback turns them into false.
TJson ReadWorldMapJson(const fs::path& AFileName)
{
    TJsonLimits limits;
    limits.MaxBytes = static_cast<std::size_t>(AssetPreviewMaxFileBytes);
    return ParseJson(ReadTextFile(AFileName, limits.MaxBytes).Text, limits);
}

std::string AssetTooLargeText()
{
    return AppText("file_dialog.preview.asset_too_large", "Plik zasobu ORV jest za duzy do bezpiecznego podgladu.");
}

// The strict reader opens every screen file the map names without a size limit of its own, so
// the screen files are held to the world map's limit first.
void CheckScreenFileSizes(const fs::path& AFileName)
{
    TJson root;
    try {
        root = ReadWorldMapJson(AFileName);
    } catch (const Exception&) {
        return; // the strict reader reports what is wrong with the JSON
    }
    if (!root.is_object() || !root.contains("screens") || !root["screens"].is_array())
        return;
    // Entries of the wrong shape are passed over, since judging them is left to the strict reader.
    // An empty resolved path is skipped too, as there is no file to measure.
    for (const TJson& entry : root["screens"]) {
        if (!entry.is_object() || !entry.contains("file"))
            continue;
        const fs::path screenFile = ResolveRelatedFile(AFileName, JsonFieldText(entry["file"]));
        if (!screenFile.empty() && !PreviewFileSizeWithin(screenFile, 0, AssetPreviewMaxFileBytes))
            throw Exception(AssetTooLargeText());
    }
}

// Answers with false where the strict path would throw, so one bad screen costs its own cells and
// not the whole preview. The file must be a regular one within the size limit before it is opened.
// AScratch takes what is loaded; the fallback drops it afterwards, as the answer is all it needs.
bool LoadsAsScreen(const fs::path& AFileName, TScreenWorldProject& AScratch)
{
    std::error_code ec;
    if (AFileName.empty() || !fs::is_regular_file(AFileName, ec) ||
        !PreviewFileSizeWithin(AFileName, 0, AssetPreviewMaxFileBytes))
        return false;
    try {
        LoadScreenFile(AFileName, &AScratch);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The member is read only after contains has found it, and it must hold a positive integer: 3
// passes, 0 and -2 are refused.
bool ParseCount(const TJson& AObject, const char* AName, std::int64_t& AValue)
{
    return AObject.contains(AName) && file_text::TryParseInteger(JsonFieldText(AObject[AName]), AValue) && AValue > 0;
}

// Multiplies before dividing, so neighbours share an edge and the last cell ends exactly at the
// bitmap's edge: width 100 over 3 columns gives edges 0, 33, 66 and 100. With more columns than
// pixels some cells come out empty: 200 columns over 100 pixels give cell 0 the range 0..0 and
// cell 1 the range 0..1.
TDeviceRect CellRect(std::int64_t AX, std::int64_t AY, std::int64_t AColumns, std::int64_t ARows, const TRgbImage& ABitmap)
{
    return {static_cast<std::int32_t>(AX * ABitmap.Width / AColumns), static_cast<std::int32_t>(AY * ABitmap.Height / ARows),
            static_cast<std::int32_t>((AX + 1) * ABitmap.Width / AColumns),
            static_cast<std::int32_t>((AY + 1) * ABitmap.Height / ARows)};
}

void PutPixel(TRgbImage& ABitmap, std::int32_t AX, std::int32_t AY, TColor AColor)
{
    if (AX >= 0 && AY >= 0 && AX < ABitmap.Width && AY < ABitmap.Height)
        ABitmap.Row(AY)[AX] = ColorToRgbPixel(AColor);
}

// Integer line drawing with both end points included. dy is kept negative, so one error value
// serves both axes. From (0,0) to (3,1), dx is 3, dy is -1 and error starts at 2; the pixels set
// are (0,0), (1,0), (2,1) and (3,1).
void DrawLine(TRgbImage& ABitmap, std::int32_t AX0, std::int32_t AY0, std::int32_t AX1, std::int32_t AY1, TColor AColor)
{
    const std::int32_t dx = std::abs(AX1 - AX0);
    const std::int32_t dy = -std::abs(AY1 - AY0);
    const std::int32_t sx = AX0 < AX1 ? 1 : -1;
    const std::int32_t sy = AY0 < AY1 ? 1 : -1;
    std::int32_t error = dx + dy;
    for (;;) {
        PutPixel(ABitmap, AX0, AY0, AColor);
        if (AX0 == AX1 && AY0 == AY1)
            return;
        // Taken once before both tests: the first test changes error, and the second must still
        // judge the old value. When both hold, the step is diagonal.
        const std::int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            AX0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            AY0 += sy;
        }
    }
}

// Four strips one pixel thick, all inside the rectangle, because Right and Bottom are exclusive.
// Neighbouring cells therefore do not paint over each other's frames.
void DrawOutline(TRgbImage& ABitmap, const TDeviceRect& ARect, TColor AColor)
{
    if (ARect.IsEmpty())
        return;
    FillPreviewRect(ABitmap, {ARect.Left, ARect.Top, ARect.Right, ARect.Top + 1}, AColor);
    FillPreviewRect(ABitmap, {ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom}, AColor);
    FillPreviewRect(ABitmap, {ARect.Left, ARect.Top, ARect.Left + 1, ARect.Bottom}, AColor);
    FillPreviewRect(ABitmap, {ARect.Right - 1, ARect.Top, ARect.Right, ARect.Bottom}, AColor);
}

std::string JoinNames(const std::vector<std::string>& ANames)
{
    std::string result;
    for (const std::string& name : ANames) {
        if (!result.empty())
            result += ", ";
        result += name;
    }
    return result;
}

} // namespace
} // namespace orvik::orv_world_map_preview_cpp

namespace orvik {

namespace owmp_cpp = orv_world_map_preview_cpp;

// Tries the strict loader first. If the size check or the loader throws, the fallback gets the
// message for its warning; if it also declines, the first exception goes on to the caller, so the
// original cause is the one reported.
void LoadWorldMapPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel)
{
    const std::filesystem::path file(ARequest.FileName);
    TScreenWorldProject project;
    const TWorldMap* map = nullptr;
    try {
        owmp_cpp::CheckScreenFileSizes(file);
        map = &LoadWorldMapFile(file, &project);
    } catch (const Exception& e) {
        if (LoadWorldMapPreviewFallback(file, e.Message(), AModel))
            return;
        throw;
    }
    TAtariPalette palette;
    LoadPreviewPalette(ARequest.FileName, palette);
    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), map->Name()}));
    AModel.AddMetadata(Format("%s: %d x %d %s", {AppText("file_dialog.preview.dimensions", "Wymiary"),
                                                 map->WidthScreens(), map->HeightScreens(),
                                                 AppText("file_dialog.preview.screens_unit", "ekranow")}));
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.screens", "Ekrany"), project.ScreenCount()}));

    // The cell takes the largest width and the largest height separately: screens of 320x96 and
    // 160x192 give cells of 320x192. Starting from 1 keeps the size positive when the project
    // holds no screens.
    std::int64_t cellWidth = 1;
    std::int64_t cellHeight = 1;
    for (int i = 0; i < project.ScreenCount(); ++i) {
        const TScreenOutputSize size = project.GetScreen(i).OutputSize();
        cellWidth = std::max<std::int64_t>(cellWidth, size.WidthPixels);
        cellHeight = std::max<std::int64_t>(cellHeight, size.HeightPixels);
    }
    const std::int64_t columns = map->WidthScreens();
    const std::int64_t rows = map->HeightScreens();
    std::int32_t width = 0;
    std::int32_t height = 0;
    FitPreviewSize(columns * cellWidth, rows * cellHeight, width, height);
    TRgbImage bitmap(width, height, ColorToRgbPixel(owmp_cpp::WorldBackground));
    // Each screen is drawn once however many cells show it.
    std::map<std::uint32_t, std::optional<TRgbImage>> pictures;
    for (std::int64_t y = 0; y < rows; ++y)
        for (std::int64_t x = 0; x < columns; ++x) {
            const std::uint32_t id = map->GetScreenId(static_cast<int>(x), static_cast<int>(y));
            const TScreenDocument* screen = id == 0 ? nullptr : project.FindScreenById(id);
            if (screen == nullptr)
                continue;
            // The result is stored even when it is an empty optional, so a screen that yields no
            // picture is tried once and leaves its other cells blank too.
            auto picture = pictures.find(id);
            if (picture == pictures.end())
                picture = pictures.emplace(id, RenderScreenDocumentBitmap(screen, palette)).first;
            if (picture->second)
                StretchPreviewBitmap(bitmap, *picture->second, owmp_cpp::CellRect(x, y, columns, rows, bitmap));
        }
    CopyBitmapToModel(bitmap, AModel);
    // Set last, so an exception on the way does not leave the model marked ready here.
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

// Reads the grid without the strict loader and fills the model only once everything has been read
// and drawn. A refusal before that leaves the model untouched, and the caller can report its own
// error.
bool LoadWorldMapPreviewFallback(const std::filesystem::path& AFileName, const std::string& ALoaderError,
                                 TOrvFilePreviewModel& AModel)
{
    try {
        const TJson root = owmp_cpp::ReadWorldMapJson(AFileName);
        if (!root.is_object() || !root.contains("format") ||
            !file_text::SameTextAscii(JsonFieldText(root["format"]), WorldMapFileFormat))
            return false;
        std::int64_t columns = 0;
        std::int64_t rows = 0;
        // Each side is held to the limit before the two are multiplied, so the product is taken of
        // two bounded numbers.
        if (!owmp_cpp::ParseCount(root, "width", columns) || !owmp_cpp::ParseCount(root, "height", rows) ||
            columns > WorldMapMaxCells || rows > WorldMapMaxCells || columns * rows > WorldMapMaxCells)
            return false;
        // The number of ids must match the grid exactly, because the drawing loop indexes them as
        // y * columns + x without a further check.
        if (!root.contains("name") || !root.contains("screens") || !root["screens"].is_array() ||
            !root.contains("screen_ids") || !root["screen_ids"].is_array() ||
            root["screen_ids"].size() != static_cast<std::size_t>(columns * rows))
            return false;

        const std::filesystem::path folder = AFileName.parent_path();
        std::map<std::uint32_t, bool> loaded;
        std::vector<std::string> moved;
        for (const TJson& entry : root["screens"]) {
            if (!entry.is_object() || !entry.contains("id") || !entry.contains("file") || !entry.contains("name"))
                return false;
            std::int64_t id = 0;
            if (!file_text::TryParseInteger(JsonFieldText(entry["id"]), id) || id < 0 || id > 0xFFFFFFFFll)
                return false;
            TScreenWorldProject scratch;
            // A name that leads out of the map's folder is never opened and counts as missing.
            const std::filesystem::path screenFile = ResolveRelatedFile(AFileName, JsonFieldText(entry["file"]));
            bool isLoaded = owmp_cpp::LoadsAsScreen(screenFile, scratch);
            std::filesystem::path found;
            // A moved file is looked for only when the stored name resolved to a path, and what is
            // found must load as well before it counts. Its own file name is kept for the warning.
            if (!isLoaded && !screenFile.empty() &&
                FindMovedScreenFile(screenFile, folder, JsonFieldText(entry["name"]), found) &&
                owmp_cpp::LoadsAsScreen(found, scratch)) {
                isLoaded = true;
                moved.push_back(found.filename().string());
            }
            // If two entries carry the same id, the later one decides how its cells are drawn.
            loaded[static_cast<std::uint32_t>(id)] = isLoaded;
        }

        std::int32_t width = 0;
        std::int32_t height = 0;
        FitPreviewSize(columns * 64, rows * 64, width, height);
        TRgbImage bitmap(width, height, ColorToRgbPixel(owmp_cpp::WorldBackground));
        const TJson& cells = root["screen_ids"];
        for (std::int64_t y = 0; y < rows; ++y)
            for (std::int64_t x = 0; x < columns; ++x) {
                std::int64_t value = 0;
                if (!file_text::TryParseInteger(JsonFieldText(cells[static_cast<std::size_t>(y * columns + x)]), value))
                    return false;
                const auto id = static_cast<std::uint32_t>(value);
                const TDeviceRect rect = owmp_cpp::CellRect(x, y, columns, rows, bitmap);
                if (id != 0) {
                    const auto known = loaded.find(id);
                    if (known != loaded.end() && known->second) {
                        // The colour comes from the id alone, so cells with the same screen match.
                        // Each channel lies in 48..175; id 5 gives 105, 127 and 149. The ull
                        // factor makes the product 64 bits wide, so a large id does not wrap
                        // before the remainder is taken.
                        FillPreviewRect(bitmap, rect,
                                        RGBToColor(static_cast<std::uint8_t>(48 + id * 37ull % 128),
                                                   static_cast<std::uint8_t>(48 + id * 67ull % 128),
                                                   static_cast<std::uint8_t>(48 + id * 97ull % 128)));
                    } else {
                        FillPreviewRect(bitmap, rect, RGBToColor(0x60, 0x18, 0x18));
                        // In an empty cell Right - 1 would lie left of Left, and the cross would
                        // land in the neighbouring cell.
                        if (!rect.IsEmpty()) {
                            const TColor cross = RGBToColor(0xFF, 0x60, 0x60);
                            owmp_cpp::DrawLine(bitmap, rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1, cross);
                            owmp_cpp::DrawLine(bitmap, rect.Right - 1, rect.Top, rect.Left, rect.Bottom - 1, cross);
                        }
                    }
                }
                owmp_cpp::DrawOutline(bitmap, rect, RGBToColor(0x60, 0x60, 0x60));
            }

        std::string warning;
        // A file found elsewhere counts as loaded, so it appears only in the second message. Both
        // messages can be present, and are then separated by a line break.
        if (std::any_of(loaded.begin(), loaded.end(), [](const auto& AEntry) { return !AEntry.second; }))
            warning = AppTextFmt("file_dialog.preview.partial_sidecars",
                                 "Niepelny podglad; nie mozna odczytac wszystkich plikow powiazanych: %s", {ALoaderError});
        if (!moved.empty()) {
            if (!warning.empty())
                warning += "\r\n";
            warning += AppTextFmt("file_dialog.preview.moved_sidecars",
                                  "Odnaleziono przeniesione pliki powiazane w biezacym katalogu: %s",
                                  {owmp_cpp::JoinNames(moved)});
        }

        AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), JsonFieldText(root["name"])}));
        AModel.AddMetadata(Format("%s: %d x %d %s", {AppText("file_dialog.preview.dimensions", "Wymiary"), columns, rows,
                                                     AppText("file_dialog.preview.screens_unit", "ekranow")}));
        AModel.AddMetadata(
            Format("%s: %d", {AppText("file_dialog.preview.screens", "Ekrany"), root["screens"].size()}));
        CopyBitmapToModel(bitmap, AModel);
        AModel.SetWarning(warning);
        AModel.SetState(TOrvFilePreviewState::ofpsReady);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orvik

#include "model/files/ScreenWorldFiles.h"

#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/files/FileTextFields.h"
#include "model/files/ProjectFile.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <map>
#include <memory>
#include <optional>
#include <unordered_set>

namespace orvik {

namespace {

// A world map of 16,777,216 cells is about 200 MB of JSON; anything beyond that is not ours.
constexpr std::size_t MaxWorldMapFileBytes = 256u * 1024u * 1024u;

bool IsFileNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A screen id as the file may carry it: unsigned 32 bits.
std::uint32_t JsonFieldScreenId(const TJson& AObject, std::string_view AName)
{
    std::int64_t value = 0;
    if (!file_text::TryParseInteger(JsonFieldText(RequireJsonField(AObject, AName)), value) || value < 0 || value > 0xFFFFFFFFll)
        throw EScreenWorldError(AppMessageTextFmt("Pole \"%s\" nie jest liczba.", {AName}));
    return static_cast<std::uint32_t>(value);
}

const TJson& RequireJsonArray(const TJson& AObject, std::string_view AName)
{
    const TJson& value = RequireJsonField(AObject, AName);
    if (!value.is_array()) throw EConvertError(AppMessageTextFmt("Pole \"%s\" nie jest tablica.", {AName}));
    return value;
}

} // namespace

// --- screen files -------------------------------------------------------------------------------

std::vector<std::uint8_t> BuildScreenFile(const TScreenDocument* AScreen)
{
    if (AScreen == nullptr) throw EScreenWorldError(AppMessageText("Brak ekranu do zapisania."));
    const TScreenDocument& screen = *AScreen;
    TScreenWorldProject project;
    project.AddScreenWithId(screen.Id(), screen.Name(), screen.Image().Width(), screen.Image().Height())
        .Assign(&screen);

    TProjectFileSource source;
    source.Image = &screen.Image();
    source.Mask = &screen.Mask();
    source.CharacterDocument = &screen.CharacterDocument();
    source.DliProgram = &screen.DliProgram();
    source.PmgDocument = &screen.PmgDocument();
    source.ScreenWorldProject = &project;
    TProjectFileSettings settings;
    settings.PaletteSlots = screen.PaletteSlots();
    settings.TileWidth = screen.TileWidth();
    settings.TileHeight = screen.TileHeight();
    settings.GraphicsMode = screen.GraphicsMode();
    settings.ColorRegisters = screen.ColorRegisters();
    settings.ProportionalPixels = screen.ProportionalPixels();
    settings.ScreenGeometry = screen.ScreenGeometry();
    settings.ActiveScreenId = screen.Id();
    return BuildProjectFile(source, settings);
}

void SaveScreenFile(const std::filesystem::path& AFileName, const TScreenDocument* AScreen)
{
    WriteFileAtomic(AFileName, BuildScreenFile(AScreen));
}

TScreenDocument& LoadScreenFile(const std::filesystem::path& AFileName, TScreenWorldProject* ATargetProject)
{
    if (ATargetProject == nullptr) throw EScreenWorldError(AppMessageText("Brak projektu docelowego dla ekranu."));
    TLiveDocument scratch(1, 1);
    TProjectFileSettings settings;
    LoadProjectFile(AFileName, TProjectFileTargets::ForLiveDocument(scratch), settings);

    TScreenWorldProject& loaded = scratch.ActiveScreenContext.Project();
    TScreenDocument* screen = loaded.FindScreenById(settings.ActiveScreenId);
    if (screen == nullptr) {
        // A file without screens: its picture becomes the screen, named after the file.
        screen = &loaded.AddScreen(AFileName.stem().string(), scratch.Image.Width(), scratch.Image.Height());
        scratch.Settings = settings.DocumentSettings();
        screen->Capture(&scratch);
    }
    return ATargetProject->DuplicateScreen(screen, screen->Name());
}

// --- world map files ----------------------------------------------------------------------------

std::string SanitizeScreenFileName(std::string_view AName)
{
    std::string result;
    for (char c : TrimBlanks(AName)) {
        if (IsFileNameCharacter(c)) result += c;
        else if (result.empty() || result.back() != '_') result += '_';
    }
    return result.empty() ? "screen" : result;
}

std::string WorldMapScreenFileName(const std::filesystem::path& AWorldMapFileName, std::uint32_t AScreenId,
                                   std::string_view AScreenName)
{
    return Format("%s_screen_%d_%s.orvscreen",
                  {AWorldMapFileName.stem().string(), AScreenId, SanitizeScreenFileName(AScreenName)});
}

std::filesystem::path WorldMapSiblingPath(const std::filesystem::path& AWorldMapFileName, std::string_view AFileName)
{
    // Only files beside the map: a name from the file must not lead anywhere else.
    std::filesystem::path file = file_text::FileInFolder(AWorldMapFileName.parent_path(), AFileName);
    if (file.empty())
        throw EScreenWorldError(AppMessageTextFmt("Plik mapy wskazuje niedozwolona nazwe pliku: \"%s\".", {AFileName}));
    return file;
}

std::vector<std::uint32_t> CollectWorldMapScreenIds(const TWorldMap& AMap)
{
    std::vector<std::uint32_t> ids;
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t id : AMap.ScreenIds())
        if (id != 0 && seen.insert(id).second) ids.push_back(id);
    return ids;
}

std::string FormatWorldMapJson(const TWorldMap& AMap, const TScreenWorldProject& AProject,
                               const std::filesystem::path& AWorldMapFileName)
{
    TJson screens = TJson::array();
    for (std::uint32_t id : CollectWorldMapScreenIds(AMap)) {
        const TScreenDocument* screen = AProject.FindScreenById(id);
        if (screen == nullptr)
            throw EScreenWorldError(AppMessageTextFmt("Mapa wskazuje nieistniejacy ekran #%d.", {id}));
        TJson entry = TJson::object();
        entry["id"] = id;
        entry["name"] = screen->Name();
        entry["file"] = WorldMapScreenFileName(AWorldMapFileName, id, screen->Name());
        screens.push_back(std::move(entry));
    }
    TJson cells = TJson::array();
    for (std::uint32_t id : AMap.ScreenIds()) cells.push_back(id);
    TJson root = TJson::object();
    root["format"] = WorldMapFileFormat;
    root["version"] = WorldMapFileVersion;
    root["map_id"] = AMap.Id();
    root["name"] = AMap.Name();
    root["description"] = AMap.Description();
    root["width"] = AMap.WidthScreens();
    root["height"] = AMap.HeightScreens();
    root["screens"] = std::move(screens);
    root["screen_ids"] = std::move(cells);
    TJsonWriteOptions options;
    options.Indent = 2;
    return WriteJson(root, options);
}

void SaveWorldMapFile(const std::filesystem::path& AFileName, const TWorldMap* AMap, const TScreenWorldProject* AProject)
{
    if (AMap == nullptr || AProject == nullptr)
        throw EScreenWorldError(AppMessageText("Brak mapy albo projektu do zapisania."));
    const std::string json = FormatWorldMapJson(*AMap, *AProject, AFileName);
    std::vector<std::pair<std::filesystem::path, std::vector<std::uint8_t>>> files;
    for (std::uint32_t id : CollectWorldMapScreenIds(*AMap)) {
        const TScreenDocument* screen = AProject->FindScreenById(id);
        files.emplace_back(AFileName.parent_path() / WorldMapScreenFileName(AFileName, id, screen->Name()),
                           BuildScreenFile(screen));
    }
    // Every file is on disk beside its target before the first target changes; the map text last.
    TAtomicFileGroup group;
    for (const auto& [path, bytes] : files) group.Stage(path, bytes);
    std::string text(Utf8Bom);
    text += json;
    group.Stage(AFileName, text);
    group.Commit();
}

const TJson& RequireJsonField(const TJson& AObject, std::string_view AName)
{
    if (AObject.is_object()) {
        auto it = AObject.find(std::string(AName));
        if (it != AObject.end()) return *it;
    }
    throw EScreenWorldError(AppMessageTextFmt("Brak pola \"%s\" w pliku mapy.", {AName}));
}

std::string JsonFieldText(const TJson& AValue)
{
    if (AValue.is_string()) return AValue.get<std::string>();
    return AValue.dump();
}

std::int32_t JsonFieldInteger(const TJson& AObject, std::string_view AName)
{
    std::int32_t value = 0;
    if (!file_text::TryParseInt32(JsonFieldText(RequireJsonField(AObject, AName)), value))
        throw EScreenWorldError(AppMessageTextFmt("Pole \"%s\" nie jest liczba.", {AName}));
    return value;
}

TWorldMap& LoadWorldMapFile(const std::filesystem::path& AFileName, TScreenWorldProject* ATargetProject)
{
    if (ATargetProject == nullptr) throw EScreenWorldError(AppMessageText("Brak projektu docelowego dla mapy."));
    const std::string text = ReadTextFile(AFileName, MaxWorldMapFileBytes).Text;
    TJson root;
    try {
        TJsonLimits limits;
        limits.MaxBytes = MaxWorldMapFileBytes;
        root = ParseJson(text, limits);
    } catch (const EConvertError&) {
        root = nullptr;
    }
    if (!root.is_object()) throw EScreenWorldError(AppMessageText("Plik mapy nie zawiera obiektu JSON."));

    if (JsonFieldText(RequireJsonField(root, "format")) != WorldMapFileFormat)
        throw EScreenWorldError(AppMessageText("Nieznany format pliku mapy swiata."));
    if (JsonFieldInteger(root, "version") > WorldMapFileVersion)
        throw EScreenWorldError(AppMessageText("Plik mapy pochodzi z nowszej wersji programu."));
    const std::int32_t width = JsonFieldInteger(root, "width");
    const std::int32_t height = JsonFieldInteger(root, "height");
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || std::int64_t{width} * height > WorldMapMaxCells)
        throw EScreenWorldError(AppMessageText("Niepoprawny rozmiar mapy swiata."));
    const TJson& screens = RequireJsonArray(root, "screens");
    const TJson& cells = RequireJsonArray(root, "screen_ids");
    if (cells.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw EScreenWorldError(AppMessageText("Tablica ScreenId ma niepoprawny rozmiar."));

    TScreenWorldProject work;
    work.Assign(ATargetProject);
    std::map<std::uint32_t, std::uint32_t> newIds;
    for (const TJson& entry : screens) {
        if (!entry.is_object()) throw EScreenWorldError(AppMessageText("Niepoprawny wpis ekranu w pliku mapy."));
        const std::uint32_t fileId = JsonFieldScreenId(entry, "id");
        if (fileId == 0 || newIds.contains(fileId))
            throw EScreenWorldError(AppMessageText("Powtorzony lub zerowy identyfikator ekranu."));
        const std::filesystem::path screenFile =
            WorldMapSiblingPath(AFileName, JsonFieldText(RequireJsonField(entry, "file")));
        newIds[fileId] = LoadScreenFile(screenFile, &work).Id();
    }

    TWorldMap& map = work.AddMap(JsonFieldText(RequireJsonField(root, "name")), width, height);
    map.SetDescription(JsonFieldText(RequireJsonField(root, "description")));
    // All screens already placed share one output size, so the first one stands for them all.
    std::optional<TScreenOutputSize> mapSize;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const std::string cellText = JsonFieldText(cells[static_cast<std::size_t>(x + y * width)]);
            std::int64_t value = 0;
            if (!file_text::TryParseInteger(cellText, value))
                throw EConvertError(AppMessageTextFmt("\"%s\" nie jest poprawna liczba calkowita.", {cellText}));
            const auto fileId = static_cast<std::uint32_t>(value);
            if (fileId == 0) continue;
            auto it = newIds.find(fileId);
            if (it == newIds.end())
                throw EScreenWorldError(AppMessageTextFmt("Komorka mapy wskazuje brakujacy ekran #%d.", {fileId}));
            const TScreenOutputSize size = work.FindScreenById(it->second)->OutputSize();
            if (!mapSize) mapSize = size;
            else if (!mapSize->Equals(size))
                throw EScreenWorldError(
                    AppMessageText("Ekrany na jednej mapie musza miec identyczny rozmiar wynikowy."));
            map.SetScreenId(x, y, it->second);
        }

    const std::uint32_t mapId = map.Id();
    ATargetProject->Assign(&work);
    return *ATargetProject->FindMapById(mapId);
}

} // namespace orvik

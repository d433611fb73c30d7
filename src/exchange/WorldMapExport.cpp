/*
 * Exports a world map as a file of screen ids, the files of each screen on it, an optional picture
 * of the whole map and a JSON manifest that names them. The work has two stages. Planning checks
 * the map, copies the project data needed later and returns a list of paths, each with a function
 * that makes its bytes. Writing runs those functions as parallel jobs, stages the results and
 * commits them as one group. Between the stages a caller can list the files that already exist and
 * ask whether to replace them.
 */
#include "exchange/WorldMapExport.h"

#include "canvas/DocumentPreviews.h"
#include "canvas/EditorRenderer.h"
#include "exchange/DliAssemblySource.h"
#include "exchange/PngPictureExport.h"
#include "exchange/RawExchangeFiles.h"
#include "model/AtariPalette.h"
#include "model/AtariPixelPacking.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/CharacterFileSet.h"
#include "model/files/FileTextFields.h"
#include "model/files/ScreenWorldFiles.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Json.h"
#include "platform/ParallelJobs.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

namespace orvik::world_map_export_cpp {
namespace {

constexpr std::string_view WorldMapSuffix = ".worldmap";

std::vector<std::uint8_t> TextBytes(std::string_view text) { return {text.begin(), text.end()}; }

using TBytes = std::vector<std::uint8_t>;

// Rough costs of making a file, in bytes handled: they order the work and move the progress.
constexpr std::int64_t SmallFileCost = 4096;
// Counts four bytes a pixel, so 320 by 192 costs 245760. The parameters are 64-bit to keep the
// product of large sizes from overflowing.
std::int64_t PictureCost(std::int64_t AWidth, std::int64_t AHeight) { return AWidth * AHeight * 4; }

// The files of one export: their names and checks now, their bytes when written.
class TExportFiles {
public:
    explicit TExportFiles(std::filesystem::path AFolder) { FPlan.Folder = std::move(AFolder); }

    // A file whose bytes are made later, by ABuild. Returns the name, for the manifest.
    std::string Add(const std::string& AName, std::function<TBytes()> ABuild, std::int64_t ACost)
    {
        FPlan.Files.push_back({FPlan.Folder / AName, std::move(ABuild), ACost});
        return AName;
    }
    // A file that is cheap to make: its bytes now.
    std::string Add(const std::string& AName, TBytes ABytes)
    {
        // The bytes sit behind a shared pointer because std::function copies what it captures;
        // copying the plan then does not copy the data. Each build returns a fresh copy, so the
        // same entry can be built again.
        auto bytes = std::make_shared<const TBytes>(std::move(ABytes));
        const auto cost = static_cast<std::int64_t>(bytes->size()) + SmallFileCost;
        return Add(AName, [bytes] { return *bytes; }, cost);
    }

    // Moves the plan out, so it is called once, after the last Add.
    TWorldMapExportPlan Take()
    {
        // A manifest named like one of the set's own files would replace it.
        std::set<std::filesystem::path> seen;
        // Paths are compared in normalised form, so two spellings of one path, such as a/./b and
        // a/b, count as the same file.
        for (const TWorldMapExportFile& file : FPlan.Files)
            if (!seen.insert(file.Path.lexically_normal()).second)
                throw EScreenWorldError(
                    AppMessageTextFmt("Plik \"%s\" wystepuje w eksporcie dwa razy.", {file.Path.filename().string()}));
        return std::move(FPlan);
    }

private:
    TWorldMapExportPlan FPlan;
};

// Names the question lists before it only counts the rest.
constexpr std::size_t ReplacedNamesShown = 5;

bool IsCharacterMode(TAtariGraphicsMode mode) { return GetAtariGraphicsModeInfo(mode).CharacterMode; }

bool LayoutNamesMissingSet(const TCharacterMap& layout, const TCharacterDocument& document)
{
    for (int y = 0; y < layout.HeightChars(); ++y)
        for (int x = 0; x < layout.WidthChars(); ++x)
            if (layout.GetCell(x, y).CharacterSetIndex >= document.CharacterSetCount()) return true;
    return false;
}

// The screen is usable when it has cells and each of its rows names a set that exists. The size is
// tested first, as a screen without rows would pass the loop unexamined.
bool DocumentScreenUsable(const TCharacterDocument& document)
{
    const TCharacterScreen& screen = document.Screen();
    if (document.CharacterSetCount() == 0 || screen.Width() <= 0 || screen.Height() <= 0) return false;
    for (int y = 0; y < screen.Height(); ++y)
        if (screen.GetLineCharacterSet(y) >= document.CharacterSetCount()) return false;
    return true;
}

// The layout map, unless it has gone stale against a document that still holds a good screen of
// the same size; null: the document's own screen.
const TCharacterMap* CharacterDataSource(const TScreenDocument& screen)
{
    const TCharacterMap* layout = screen.CharacterLayout();
    if (layout == nullptr) return nullptr;
    const TCharacterDocument& document = screen.CharacterDocument();
    const bool sameSize = document.Screen().Width() == layout->WidthChars() &&
                          document.Screen().Height() == layout->HeightChars();
    // All three conditions are needed to pass the layout over. With two sets in the document, a
    // layout naming set 3 is dropped only if the document's screen has the same size and its rows
    // name sets 0 or 1. Otherwise the layout is returned as it is, and RawAtariScreen raises on
    // the missing set.
    if (sameSize && LayoutNamesMissingSet(*layout, document) && DocumentScreenUsable(document)) return nullptr;
    return layout;
}

// A copy of the screen's character document whose screen holds what the Atari would show.
std::unique_ptr<TCharacterDocument> RawAtariScreen(const TScreenDocument& screen)
{
    const TCharacterDocument& document = screen.CharacterDocument();
    const std::uint32_t id = screen.Id();
    auto copy = std::make_unique<TCharacterDocument>();
    copy->Assign(&document);
    const TCharacterMap* layout = CharacterDataSource(screen);
    // The copy already holds the document's own screen, so in this case its rows only have to be
    // checked, not filled in.
    if (layout == nullptr) {
        const TCharacterScreen& source = document.Screen();
        if (source.Width() <= 0 || source.Height() <= 0)
            throw EScreenWorldError(AppMessageTextFmt("Ekran #%d nie zawiera danych znakowych.", {id}));
        for (int y = 0; y < source.Height(); ++y)
            if (source.GetLineCharacterSet(y) >= document.CharacterSetCount())
                throw EScreenWorldError(AppMessageTextFmt("Wiersz %d ekranu #%d wskazuje nieistniejacy charset %d.",
                                                          {y, id, source.GetLineCharacterSet(y)}));
        return copy;
    }
    // Refused here because each row below is judged by its cell in column 0, which must exist.
    if (layout->CellCount() == 0)
        throw EScreenWorldError(AppMessageTextFmt("Ekran #%d nie zawiera komorek znakowych.", {id}));
    TCharacterScreen& target = copy->Screen();
    target.Resize(layout->WidthChars(), layout->HeightChars());
    for (int y = 0; y < layout->HeightChars(); ++y) {
        const int rowSet = layout->GetCell(0, y).CharacterSetIndex;
        if (rowSet >= document.CharacterSetCount())
            throw EScreenWorldError(
                AppMessageTextFmt("Wiersz %d ekranu #%d wskazuje nieistniejacy charset %d.", {y, id, rowSet}));
        target.SetLineCharacterSet(y, static_cast<std::uint16_t>(rowSet));
        for (int x = 0; x < layout->WidthChars(); ++x) {
            const TCharacterCellRef cell = layout->GetCell(x, y);
            // Tested before the comparison with the row's set, so that a missing set is reported
            // as missing and not as a row of mixed sets.
            if (cell.CharacterSetIndex >= document.CharacterSetCount())
                throw EScreenWorldError(AppMessageTextFmt("Komorka %d,%d wskazuje nieistniejacy charset %d.",
                                                          {x, y, cell.CharacterSetIndex}));
            // The target screen keeps one set per row, so a second set in the row has nowhere to
            // go.
            if (cell.CharacterSetIndex != rowSet)
                throw EScreenWorldError(
                    AppMessageTextFmt("Wiersz %d ekranu #%d korzysta z kilku charsetow i nie moze byc "
                                      "zapisany jako surowy ekran Atari.",
                                      {y, id}));
            target.SetCell(x, y, cell.ScreenByte());
        }
    }
    return copy;
}

// The encoding travels with the bytes, because the choice of source decides it and the manifest
// must name the one really used.
struct TCellsData {
    std::vector<std::uint8_t> Bytes;
    std::string Encoding;
};

// Writes the layout as three bytes a cell, or the document's own screen as one byte a cell when
// CharacterDataSource returns null. Both end up in a file with the same extension, so a loader has
// to read data_encoding to know the cell size.
TCellsData CellsData(const TScreenDocument& screen)
{
    TCellsData result;
    if (const TCharacterMap* layout = CharacterDataSource(screen)) {
        result.Encoding = "charset-word+screen-byte";
        result.Bytes.reserve(static_cast<std::size_t>(layout->CellCount()) * 3);
        for (int y = 0; y < layout->HeightChars(); ++y)
            for (int x = 0; x < layout->WidthChars(); ++x) {
                const TCharacterCellRef cell = layout->GetCell(x, y);
                // The set index goes low byte first: set 1 is written as 01 00, then the screen
                // byte. This is the layout that the tile map export calls by the same encoding
                // name.
                result.Bytes.push_back(static_cast<std::uint8_t>(cell.CharacterSetIndex & 0xFF));
                result.Bytes.push_back(static_cast<std::uint8_t>(cell.CharacterSetIndex >> 8));
                result.Bytes.push_back(cell.ScreenByte());
            }
        return result;
    }
    result.Encoding = "screen-byte";
    result.Bytes = BuildCharacterScreenCodes(&screen.CharacterDocument());
    return result;
}

using TFrozenScreen = std::shared_ptr<const TScreenDocument>;

// The files are made later, on threads of their own, while the window goes on living: a deactivation
// may capture the active screen into the project and hand its shared character sets on meanwhile.
// So everything they are made of is copied when the export is planned, and nothing reads the project
// after that.
class TWorldMapExporter {
public:
    TWorldMapExporter(const std::filesystem::path& AManifestFileName, const TWorldMap& AMap,
                      const TScreenWorldProject& AProject, const TWorldMapExportOptions& AOptions,
                      const TAtariPalette& APalette)
        : FManifestFileName(AManifestFileName), FMap(AMap), FProject(AProject), FOptions(AOptions),
          FPalette(std::make_shared<const TAtariPalette>(APalette)), FBase(WorldMapExportBaseName(AManifestFileName)),
          FFiles(AManifestFileName.parent_path())
    {
    }

    // The manifest comes last because its text needs the names of the other files. It is an
    // ordinary entry of the plan, so it is committed together with the files it names. An error
    // raised on the way leaves nothing on disk, as planning writes no file.
    TWorldMapExportPlan Run()
    {
        const std::string idFile = FFiles.Add(FBase + ".screenids", ScreenIdBytes());
        TJson screens = TJson::array();
        // Each id is looked up before any file of its screen is planned, so a map that names a
        // missing screen fails here, before the flat picture is considered.
        for (std::uint32_t id : CollectWorldMapScreenIds(FMap)) {
            const TScreenDocument* screen = FProject.FindScreenById(id);
            if (screen == nullptr)
                throw EScreenWorldError(AppMessageTextFmt("Mapa wskazuje nieistniejacy ekran #%d.", {id}));
            screens.push_back(ScreenFiles(Frozen(*screen)));
        }
        std::string flatPng;
        if (FOptions.FlatPng) flatPng = AddFlatPicture();

        TJson root = TJson::object();
        root["format"] = "OrvikWorldMapExport";
        root["version"] = 2;
        root["screen_id_encoding"] = "uint32-le-row-major";
        root["screen_id_file"] = idFile;
        root["map"] = MapObject();
        root["screens"] = std::move(screens);
        // Without the option the key is left out, not written as an empty name.
        if (FOptions.FlatPng) root["flat_png_file"] = flatPng;
        TJsonWriteOptions options;
        options.Indent = 2;
        FFiles.Add(FManifestFileName.filename().string(),
                   TextBytes(std::string(Utf8Bom) + WriteJson(root, options)));
        return FFiles.Take();
    }

private:
    // The screen's copy, made once per export.
    TFrozenScreen Frozen(const TScreenDocument& AScreen)
    {
        // The first request for an id creates an empty entry, which is then filled through this
        // reference. The screen's own files and the flat picture share the copy, and it lives
        // until the last build function holding it is gone.
        TFrozenScreen& copy = FFrozenScreens[AScreen.Id()];
        if (copy == nullptr) {
            auto made = std::make_shared<TScreenDocument>(AScreen.Id(), AScreen.Name(), 1, 1);
            made->Assign(&AScreen);
            copy = std::move(made);
        }
        return copy;
    }

    // Writes four bytes an id, lowest first: 258 becomes 02 01 00 00. Empty cells are written too,
    // as 0, so the position gives the cell: on a map 3 screens wide, column 1 of row 2 starts at
    // byte (2 * 3 + 1) * 4 = 28.
    std::vector<std::uint8_t> ScreenIdBytes() const
    {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(FMap.ScreenIds().size() * 4);
        for (std::uint32_t id : FMap.ScreenIds())
            for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(id >> shift));
        return bytes;
    }

    TJson MapObject() const
    {
        TJson map = TJson::object();
        map["id"] = FMap.Id();
        map["name"] = FMap.Name();
        map["width_screens"] = FMap.WidthScreens();
        map["height_screens"] = FMap.HeightScreens();
        // Tells a loader which id in the id file marks a cell without a screen; AddFlatPicture
        // tests for the same value.
        map["empty_screen_id"] = 0;
        if (FOptions.Metadata) map["description"] = FMap.Description();
        return map;
    }

    // Adds the screen's files and returns its manifest object.
    TJson ScreenFiles(const TFrozenScreen& AScreen)
    {
        const TScreenDocument& screen = *AScreen;
        const std::string prefix = WorldMapExportScreenPrefix(FBase, screen.Id(), screen.Name());
        const TAtariGraphicsMode mode = screen.GraphicsMode();
        const bool characterMode = IsCharacterMode(mode);
        const TCharacterDocument& characters = screen.CharacterDocument();
        const TPmgDocument& pmg = screen.PmgDocument();
        const TAtariColorRegisters baseColors = PmgPictureColorRegisters(screen.ColorRegisters(), pmg);
        const TDliPmgRegisters basePmg = PmgPictureRegisters(pmg);
        // The program the editor draws the screen with, automations merged in.
        TDliColorProgram merged;
        // The returned program may be the merged one, so that local has to outlive each use of the
        // pointer below.
        const TDliColorProgram* program = screen.RenderDliProgram(FPalette.get(), merged);
        // This context points at locals of this method. It serves only to measure the picture; the
        // function that draws it later builds a context of its own.
        const TScreenRenderContext picture{FPalette.get(), mode, baseColors, program, &characters,
                                           screen.ScreenGeometry(), screen.ProportionalPixels(), &pmg, basePmg};

        TJson entry = TJson::object();
        entry["id"] = screen.Id();
        entry["name"] = screen.Name();
        if (FOptions.Metadata) {
            const TScreenOutputSize size = screen.OutputSize();
            entry["description"] = screen.Description();
            entry["graphics_mode"] = GetAtariGraphicsModeInfo(mode).Key;
            entry["width_pixels"] = size.WidthPixels;
            entry["height_pixels"] = size.HeightPixels;
        }
        // Collected in the order the files are made, added to the object in the manifest's order.
        TJson later = TJson::object();
        // The function captures the shared copy by value, which keeps the screen alive until the
        // file is made. The cast comes before the multiplication so that the product is 64-bit:
        // 61440 pixels cost 122880 + 4096 = 126976.
        if (FOptions.SplitScreenFiles)
            later["asset_file"] = FFiles.Add(
                prefix + ".orvscreen", [AScreen] { return BuildScreenFile(AScreen.get()); },
                std::int64_t(screen.Image().PixelCount()) * 2 + SmallFileCost);
        if (FOptions.ScreenData) AddScreenData(screen, prefix, later);
        if (FOptions.CharacterSets && characterMode && characters.CharacterSetCount() > 0)
            entry["charset_files"] = CharacterSetFiles(characters, prefix, later);
        if (FOptions.DliPrograms)
            later["dli_file"] = FFiles.Add(
                prefix + ".dli.asm",
                TextBytes(BuildDliAssemblySource(baseColors, basePmg, program, &characters)));
        if (FOptions.PmgData && pmg.Enabled())
            later["pmg_file"] = FFiles.Add(prefix + ".pmg", BuildPmgMemoryImage(&pmg, 0));
        // Measured now, so that a picture too large to hold is refused before anything is made.
        const TPictureSize size = FullScreenPictureSize(&screen.Image(), picture);
        // Planned for each screen, whatever the options say. The function sets up registers,
        // program and context again from the frozen screen, because the locals used for measuring
        // are gone by the time it runs.
        entry["png_file"] = FFiles.Add(
            prefix + ".png",
            [AScreen, palette = FPalette] {
                const TScreenDocument& screen = *AScreen;
                TDliColorProgram merged;
                const TPmgDocument& pmg = screen.PmgDocument();
                const TScreenRenderContext context{palette.get(),
                                                   screen.GraphicsMode(),
                                                   PmgPictureColorRegisters(screen.ColorRegisters(), pmg),
                                                   screen.RenderDliProgram(palette.get(), merged),
                                                   &screen.CharacterDocument(),
                                                   screen.ScreenGeometry(),
                                                   screen.ProportionalPixels(),
                                                   &pmg,
                                                   PmgPictureRegisters(pmg)};
                return EncodePngPicture(RenderFullScreenBitmap(&screen.Image(), context));
            },
            PictureCost(size.Width, size.Height));
        // Only keys listed here reach the manifest, so a new key put into the collecting object
        // must be added to this list as well. Keys whose files were not asked for are skipped.
        for (const char* key : {"asset_file", "data_file", "data_encoding", "charset_map_file", "charset_file",
                                "dli_file", "pmg_file"})
            if (later.contains(key)) entry[key] = later[key];
        return entry;
    }

    // Picks one of three forms: packed pixels for a pixel mode, screen codes with a line map when
    // the character format is 1, and cells for any other value. The bytes are made at once, so
    // data that cannot be expressed stops the planning.
    void AddScreenData(const TScreenDocument& screen, const std::string& prefix, TJson& later)
    {
        const TAtariGraphicsMode mode = screen.GraphicsMode();
        if (!IsCharacterMode(mode)) {
            later["data_file"] = FFiles.Add(prefix + ".gfx", PackImagePixels(&screen.Image(), mode));
            later["data_encoding"] = GetAtariGraphicsModeInfo(mode).Key + "-packed";
        } else if (FOptions.CharacterDataFormat == 1) {
            // Raises for a row that mixes sets, since the line map written below describes whole
            // rows.
            const std::unique_ptr<TCharacterDocument> raw = RawAtariScreen(screen);
            later["data_file"] = FFiles.Add(prefix + ".scr", BuildCharacterScreenCodes(raw.get()));
            later["data_encoding"] = "screen-byte-row-major";
            later["charset_map_file"] = FFiles.Add(prefix + ".charmap", TextBytes(BuildCharacterLineMap(raw.get())));
        } else {
            TCellsData cells = CellsData(screen);
            later["data_file"] = FFiles.Add(prefix + ".cells", std::move(cells.Bytes));
            later["data_encoding"] = cells.Encoding;
        }
    }

    // Lists for each set the file it is in and its position there. Without shared sets, one file
    // holds them all and set 2 is at position 2. As soon as one set is shared, each gets a file of
    // its own, so that other screens can refer to the shared one without taking the rest along.
    TJson CharacterSetFiles(const TCharacterDocument& characters, const std::string& prefix, TJson& later)
    {
        const int count = characters.CharacterSetCount();
        TJson list = TJson::array();
        bool anyShared = false;
        for (int i = 0; i < count; ++i) anyShared = anyShared || characters.GetCharacterSet(i).SharedGroupId() != 0;
        if (!anyShared) {
            const std::string file = FFiles.Add(prefix + ".fnt", BuildCharacterSetsFile(&characters));
            later["charset_file"] = file;
            for (int i = 0; i < count; ++i) list.push_back({{"set_index", i}, {"file", file}, {"file_set_index", i}});
            return list;
        }
        for (int i = 0; i < count; ++i) {
            const TCharacterSet& set = characters.GetCharacterSet(i);
            const std::uint32_t group = set.SharedGroupId();
            TJson item = TJson::object();
            item["set_index"] = i;
            if (group == 0) {
                item["file"] = FFiles.Add(Format("%s_charset_%d.fnt", {prefix, i}), set.ToBytes());
            } else {
                const std::string file = Format("%s_charset_shared_%d.fnt", {FBase, group});
                // The shared file is named after the export, not the screen, so screens using the
                // same group arrive at the same name. The insert succeeds only the first time, so
                // the bytes come from the first screen met; adding the file again would make Take
                // refuse the plan.
                if (FWrittenSharedGroups.insert(group).second) FFiles.Add(file, set.ToBytes());
                item["file"] = file;
            }
            // Each file written in this loop holds a single set, so the position is 0.
            item["file_set_index"] = 0;
            if (group != 0) item["shared_group_id"] = group;
            list.push_back(std::move(item));
        }
        return list;
    }

    // Every screen drawn at its cell as the editor draws it; empty cells stay transparent. The map
    // and its screens are checked now, the picture is made when the file is written.
    std::string AddFlatPicture()
    {
        const int columns = FMap.WidthScreens(), rows = FMap.HeightScreens();
        const TScreenDocument* sizeScreen = nullptr;
        // The break leaves only the inner loop, so the outer one tests the pointer as well. The
        // first screen found sets the cell size that the others must match.
        for (int y = 0; y < rows && sizeScreen == nullptr; ++y)
            for (int x = 0; x < columns; ++x)
                if (const std::uint32_t id = FMap.GetScreenId(x, y); id != 0) {
                    sizeScreen = FProject.FindScreenById(id);
                    break;
                }
        if (sizeScreen == nullptr)
            throw EScreenWorldError(AppMessageText("Nie mozna utworzyc PNG pustej mapy swiata."));
        const TScreenOutputSize cellSize = sizeScreen->OutputSize();
        const std::int64_t width = std::int64_t(columns) * cellSize.WidthPixels;
        const std::int64_t height = std::int64_t(rows) * cellSize.HeightPixels;
        // Tested in 64 bits, before the sizes are narrowed to 32 for the image. Ten columns of 320
        // and eight rows of 192 make 3200 by 1536, or 4915200 pixels.
        if (width * height > MaxImagePixelCount)
            throw EScreenWorldError(AppMessageTextFmt("Obraz PNG jest za duzy: %dx%d.", {width, height}));

        // Each screen once, with the cells that show it.
        auto cells = std::make_shared<std::vector<std::pair<TFrozenScreen, std::vector<TPoint>>>>();
        // Maps a screen id to its position in the list. Positions stay valid while the list grows,
        // which pointers to its elements would not.
        std::map<std::uint32_t, std::size_t> screenIndex;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const std::uint32_t id = FMap.GetScreenId(x, y);
                if (id == 0) continue;
                const TScreenDocument* screen = FProject.FindScreenById(id);
                if (screen == nullptr)
                    throw EScreenWorldError(AppMessageTextFmt("Mapa wskazuje nieistniejacy ekran #%d.", {id}));
                // Places are multiples of one cell size, so a screen of another size would overlap
                // its neighbours or leave a gap.
                if (!screen->OutputSize().Equals(cellSize))
                    throw EScreenWorldError(AppMessageTextFmt("Ekran #%d ma inny rozmiar wyjsciowy niz mapa.", {id}));
                // The current size is the position a new entry will take; for a known id nothing
                // is inserted and the old position comes back. With cells 320 wide, a row of
                // screens 5, 7, 5 gives screen 5 position 0 with places at x 0 and 640, and screen
                // 7 position 1 with a place at x 320.
                const auto [it, added] = screenIndex.try_emplace(id, cells->size());
                if (added) cells->push_back({Frozen(*screen), {}});
                (*cells)[it->second].second.push_back({x * cellSize.WidthPixels, y * cellSize.HeightPixels});
            }
        return FFiles.Add(
            FBase + ".png",
            [cells, cellSize, width, height, palette = FPalette] {
                // Filled with 0, so pixels that no screen covers keep an alpha of 0.
                TRgbImage flat(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 0);
                // The screens fill cells of their own, so they are drawn side by side.
                std::vector<TParallelJob> jobs;
                // There is one job per screen, not per cell, so a screen used many times is
                // rendered once and then copied to each place. The jobs hold references to the
                // image and the places, so they have to finish before this function encodes the
                // image and returns.
                for (const auto& [screen, places] : *cells)
                    jobs.push_back({[&flat, screen = screen, &places = places, cellSize, palette] {
                                        const TRgbImage picture = ScreenPicture(*screen, cellSize, *palette);
                                        for (const TPoint& place : places) DrawAt(flat, picture, place.X, place.Y);
                                    },
                                    PictureCost(cellSize.WidthPixels, cellSize.HeightPixels)});
                RunParallelJobs(std::move(jobs));
                return EncodePngPictureWithAlpha(flat);
            },
            PictureCost(width, height) * 2);
    }

    static TRgbImage ScreenPicture(const TScreenDocument& screen, const TScreenOutputSize& size,
                                   const TAtariPalette& palette)
    {
        // Declared ahead of the input because the program pointer stored there may refer to it;
        // both must last until the picture is rendered.
        TDliColorProgram merged;
        TScreenPictureInput input;
        input.OutputWidth = size.WidthPixels;
        input.OutputHeight = size.HeightPixels;
        input.Image = &screen.Image();
        input.Mask = &screen.Mask();
        input.Palette = &palette;
        input.GraphicsMode = screen.GraphicsMode();
        input.ColorRegisters = screen.ColorRegisters();
        input.Scale = 1;
        input.AspectX = PreviewPixelAspectX(screen.GraphicsMode(), screen.ProportionalPixels());
        input.AspectY = 1;
        input.Geometry = screen.ScreenGeometry();
        input.CharacterDocument = &screen.CharacterDocument();
        input.DliProgram = screen.RenderDliProgram(&palette, merged);
        input.PmgDocument = &screen.PmgDocument();
        input.ProportionalPixels = screen.ProportionalPixels();
        return RenderScreenPictureImage(input);
    }

    // Clips at the right and bottom edges only, so left and top must not be negative;
    // AddFlatPicture passes multiples of the cell size from 0 upwards.
    static void DrawAt(TRgbImage& target, const TRgbImage& picture, std::int32_t left, std::int32_t top)
    {
        // The bounds outside the loops let the compiler copy many pixels at once.
        const std::int32_t rows = std::min(picture.Height, target.Height - top);
        const std::int32_t columns = std::min(picture.Width, target.Width - left);
        for (std::int32_t y = 0; y < rows; ++y) {
            const TRgbPixel* source = picture.Row(y);
            TRgbPixel* row = target.Row(top + y) + left;
            // Alpha is forced to full, turning 0x00112233 into 0xFF112233; that is what sets drawn
            // pixels apart from the empty cells around them.
            for (std::int32_t x = 0; x < columns; ++x) row[x] = source[x] | 0xFF000000u;
        }
    }

    // These four references are good only while Run is working. The build functions outlive the
    // exporter, so they capture the shared palette and the frozen screens, never this object or a
    // reference from here.
    const std::filesystem::path& FManifestFileName;
    const TWorldMap& FMap;
    const TScreenWorldProject& FProject;
    const TWorldMapExportOptions& FOptions;
    const std::shared_ptr<const TAtariPalette> FPalette;
    std::string FBase;
    TExportFiles FFiles;
    // Kept for the whole export and not per screen, since a group may be shared between screens.
    std::set<std::uint32_t> FWrittenSharedGroups;
    std::map<std::uint32_t, TFrozenScreen> FFrozenScreens;
};

} // namespace
} // namespace orvik::world_map_export_cpp

namespace orvik {

TWorldMapExportOptions DefaultWorldMapExportOptions() { return {}; }

// Strips the suffix left in front of the extension, ignoring case: city.worldmap.json and
// city.json both give city. The length is compared first, because the subtraction is unsigned and
// would wrap for a shorter name.
std::string WorldMapExportBaseName(const std::filesystem::path& AManifestFileName)
{
    std::string base = AManifestFileName.stem().string();
    const std::string_view suffix = world_map_export_cpp::WorldMapSuffix;
    if (base.size() >= suffix.size() &&
        file_text::SameTextAscii(std::string_view(base).substr(base.size() - suffix.size()), suffix))
        base.resize(base.size() - suffix.size());
    return base;
}

// Base city, id 12 and sanitised name Start give city_screen_12_Start. The id keeps the prefixes
// of two screens apart even when their names are equal or become equal by cutting.
std::string WorldMapExportScreenPrefix(std::string_view ABaseName, std::uint32_t AScreenId,
                                       std::string_view AScreenName)
{
    // The sanitised name is plain ASCII, so cutting it cannot split a character.
    std::string name = SanitizeScreenFileName(AScreenName);
    if (name.size() > WorldMapExportNameMaxLength) name.resize(WorldMapExportNameMaxLength);
    return Format("%s_screen_%d_%s", {ABaseName, AScreenId, name});
}

// The exporter is gone when this returns, so the plan carries its own copies and can be written
// later, on other threads. The map and the project may change in the meantime without affecting
// it.
TWorldMapExportPlan PlanWorldMapExport(const std::filesystem::path& AManifestFileName, const TWorldMap* AMap,
                                       const TScreenWorldProject* AProject, const TWorldMapExportOptions& AOptions,
                                       const TAtariPalette* APalette)
{
    if (AMap == nullptr || AProject == nullptr || APalette == nullptr)
        throw EScreenWorldError(AppMessageText("Brak danych potrzebnych do eksportu mapy."));
    return world_map_export_cpp::TWorldMapExporter(AManifestFileName, *AMap, *AProject, AOptions, *APalette).Run();
}

// Uses the form of exists that reports errors through a code, so a path that cannot be examined is
// left out of the list instead of raising.
std::vector<std::filesystem::path> ExistingWorldMapExportFiles(const TWorldMapExportPlan& APlan)
{
    std::vector<std::filesystem::path> existing;
    for (const TWorldMapExportFile& file : APlan.Files) {
        std::error_code ec;
        if (std::filesystem::exists(file.Path, ec)) existing.push_back(file.Path);
    }
    return existing;
}

std::string WorldMapExportReplaceQuestion(const std::vector<std::filesystem::path>& AFiles)
{
    std::string names;
    // For eight files the text names five and counts the other three, while the opening sentence
    // still gives the total of eight.
    const std::size_t shown = std::min(AFiles.size(), world_map_export_cpp::ReplacedNamesShown);
    for (std::size_t i = 0; i < shown; ++i) names += AFiles[i].filename().string() + "\r\n";
    if (AFiles.size() > shown)
        names += AppMessageTextFmt("...i %d innych\r\n", {static_cast<int>(AFiles.size() - shown)});
    return AppMessageTextFmt("Eksport mapy swiata zastapi %d istniejacych plikow:\r\n\r\n%s\r\nZastapic je?",
                             {static_cast<int>(AFiles.size()), names});
}

// Builds all bytes first, then creates the folder, stages the files and commits. A file that
// cannot be made therefore stops the export before the disk is touched.
void WriteWorldMapExport(const TWorldMapExportPlan& APlan, const TWorkProgress& AProgress)
{
    // The files are made several at a time; writing them takes a share of the progress after.
    std::int64_t buildCost = 0;
    for (const TWorldMapExportFile& file : APlan.Files) buildCost += file.Cost;
    // Writing counts as a twentieth of building: a build cost of 1000000 adds 50000, for a total
    // of 1050000. The minimum of 1 keeps the total above zero for a plan without cost.
    const std::int64_t writeCost = std::max<std::int64_t>(1, buildCost / 20);
    const std::int64_t total = buildCost + writeCost;
    // Sized in advance so that each job fills a slot of its own and the outer vector never moves
    // while the jobs run.
    std::vector<std::vector<std::uint8_t>> bytes(APlan.Files.size());
    std::vector<TParallelJob> jobs;
    for (std::size_t i = 0; i < APlan.Files.size(); ++i)
        jobs.push_back({[&APlan, &bytes, i] { bytes[i] = APlan.Files[i].Build(); }, APlan.Files[i].Cost});
    TWorkProgress building;
    // Replaces the job runner's total with the one that includes writing, so the progress does not
    // look complete when only the building is done.
    if (AProgress) building = [&AProgress, total](std::int64_t ADone, std::int64_t) { AProgress(ADone, total); };
    RunParallelJobs(std::move(jobs), building);

    std::error_code ec;
    // The folder is empty when the manifest was named without one; the paths are then relative and
    // there is nothing to create.
    if (!APlan.Folder.empty() && !std::filesystem::is_directory(APlan.Folder, ec)) {
        std::filesystem::create_directories(APlan.Folder, ec);
        if (ec)
            throw EFCreateError(
                AppMessageTextFmt("Nie mozna utworzyc katalogu \"%s\": %s", {APlan.Folder.string(), ec.message()}));
    }
    TAtomicFileGroup group;
    for (std::size_t i = 0; i < APlan.Files.size(); ++i) {
        // Staging alone replaces nothing; the existing files stay in place until the commit after
        // the loop.
        group.Stage(APlan.Files[i].Path, bytes[i]);
        // Each file's memory goes once it is on disk.
        std::vector<std::uint8_t>().swap(bytes[i]);
        // Counting from i + 1 makes the last file land exactly on the total. With four files and
        // the costs above, the first one reports 1012500 and the last 1050000.
        if (AProgress)
            AProgress(buildCost + writeCost * static_cast<std::int64_t>(i + 1) / static_cast<std::int64_t>(bytes.size()),
                      total);
    }
    group.Commit();
}

void ExportWorldMap(const std::filesystem::path& AManifestFileName, const TWorldMap* AMap,
                    const TScreenWorldProject* AProject, const TWorldMapExportOptions& AOptions,
                    const TAtariPalette* APalette)
{
    // Plans and writes in one go, without progress and without asking about existing files. A
    // caller that wants to ask runs the two stages itself and calls ExistingWorldMapExportFiles
    // between them.
    WriteWorldMapExport(PlanWorldMapExport(AManifestFileName, AMap, AProject, AOptions, APalette));
}

} // namespace orvik

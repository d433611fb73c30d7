#include "model/files/ProjectFile.h"

#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ByteBuilder.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectFileVerdict.h"
#include "support/DliPaths.h"
#include "support/EveryKindProject.h"
#include "support/ProjectDocuments.h"
#include "support/ProjectSaveRefusal.h"
#include "support/ProjectFileTotalsPrinter.h"
#include "platform/AppText.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace orvik {
// Named, not anonymous: the unity build puts the test files of this folder together.
namespace project_file_writer_limits_tests {

using test::AsBytes;
using test::Paths;
using test::MessageOf;
using test::TBytes;
using test::TTestFolder;
using enum TAtariGraphicsMode;
using enum TCanvasGuideOrientation;

// A project's documents, with screens added as the first one made active.
struct TProject : test::TProjectDocuments {
    TScreenDocument& Screen(int AWidth = 1, int AHeight = 1)
    {
        TScreenDocument& screen = Screens.AddScreen("Ekran", AWidth, AHeight);
        if (Settings.ActiveScreenId == 0) Settings.ActiveScreenId = screen.Id();
        return screen;
    }
};

// Everything the file limits, the file's bytes as the writer counts them.
TProjectFileTotals Totals(const TProject& AProject)
{
    return AProject.Totals(MeasureProjectFileSize(AProject.Source(), AProject.Settings).Total);
}

// --- bytes by hand --------------------------------------------------------------------------------

std::string Name(std::string_view AName)
{
    return TBytes().U16(static_cast<std::uint32_t>(AName.size())).Text(AName).Str();
}

// A version 21 file up to the tile section: a picture of AWidth x AHeight with the DLI section
// given, no characters, no PMG, a geometry of zeros.
std::string Top(int AWidth = 1, int AHeight = 1, const std::string& ADli = TBytes().U16(0).Str())
{
    const std::size_t pixels = static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight);
    TBytes b;
    b.Text("ORV2").U8(21).U16(AWidth).U16(AHeight).U16(8).U16(8).U8(2).Fill(9, 0).U8(0).Fill(4, 0);
    b.Fill(pixels, 0).Fill((pixels + 7) / 8, 0).U8(0).Raw(ADli).U8(0).Fill(9, 0);
    return b.Str();
}

// The same picture in hires characters with the character section given.
std::string TopWithCharacters(const std::string& ASection)
{
    TBytes b;
    b.Text("ORV2").U8(21).U16(1).U16(1).U16(8).U16(8).U8(7).Fill(9, 0).U8(0).Fill(4, 0);
    b.Fill(1, 0).Fill(1, 0).Raw(ASection).U16(0).U8(0).Fill(9, 0);
    return b.Str();
}

const std::string NoTiles = TBytes().U8(0).Str();
const std::string NoScreens = TBytes().U8(0).Str();

std::string Tiles(const std::string& ABody)
{
    return TBytes().U8(1).Text("TMAP").U16(1).Fill(5, 0).Raw(ABody).Str();
}

// A cell grid of AWidth x AHeight empty cells.
TBytes& AppendGrid(TBytes& ABytes, int AWidth, int AHeight)
{
    return ABytes.U16(AWidth).U16(AHeight).Fill(std::size_t{5} * AWidth * AHeight, 0);
}

std::string Grid(int AWidth, int AHeight)
{
    TBytes bytes;
    return AppendGrid(bytes, AWidth, AHeight).Str();
}

struct TTrackBytes {
    std::uint8_t Kind = 0;
    std::uint8_t ColorRegister = 8;
    std::uint8_t PmgRegister = 0;
    int Points = 1;
};

// One automation from line 0 to AEndLine; the points of a track lie on lines 0, 1, 2...
std::string Automation(std::uint8_t AKind, int AEndLine, const std::vector<TTrackBytes>& ATracks)
{
    TBytes b;
    b.U8(AKind).Raw(Name("A")).U8(1).U16(0).U16(AEndLine).U16(1).U8(1).U8(1).U8(0).U8(0).U8(0).U16(1).U8(0);
    b.U16(static_cast<std::uint32_t>(ATracks.size()));
    for (const TTrackBytes& track : ATracks) {
        b.U8(track.Kind).U8(track.ColorRegister).U8(track.PmgRegister).U16(track.Points);
        for (int p = 0; p < track.Points; ++p) b.U16(p).U8(1);
    }
    return b.Str();
}

struct TScreenBytes {
    std::uint32_t Id = 1;
    int Width = 1;
    int Height = 1;
    std::string Automations = TBytes().U16(0).Str();
    // The side of its square layout; none for 0.
    int LayoutSide = 0;
};

TBytes& AppendScreen(TBytes& ABytes, const TScreenBytes& AScreen)
{
    const std::size_t pixels = static_cast<std::size_t>(AScreen.Width) * static_cast<std::size_t>(AScreen.Height);
    TBytes& b = ABytes;
    b.U32(AScreen.Id).Raw(Name("E")).Raw(Name("")).U16(AScreen.Width).U16(AScreen.Height).U16(8).U16(8).U8(2);
    b.Fill(9, 0).U8(0).Fill(4, 0).Fill(pixels, 0).Fill((pixels + 7) / 8, 0);
    b.U8(0).U16(0).Raw(AScreen.Automations).U8(0).Fill(9, 0).U8(AScreen.LayoutSide > 0 ? 1 : 0);
    if (AScreen.LayoutSide > 0) AppendGrid(b.U32(1).Raw(Name("U")), AScreen.LayoutSide, AScreen.LayoutSide);
    return b;
}

std::string Screen(const TScreenBytes& AScreen)
{
    TBytes bytes;
    return AppendScreen(bytes, AScreen).Str();
}

// The head of a screens section of ACount screens, the first one active.
TBytes& AppendScreensHead(TBytes& ABytes, int ACount)
{
    return ABytes.U8(1).Text("SWMP").U16(2).U32(1).U16(ACount);
}

// The screens section with ACount screens of the records given and the rest after them (world
// maps and guides).
std::string Screens(int ACount, const std::string& ARecords, const std::string& ARest)
{
    TBytes bytes;
    return AppendScreensHead(bytes, ACount).Raw(ARecords).Raw(ARest).Str();
}

// No world maps and the guides of one screen.
const std::string OneScreenRest = TBytes().U16(0).U16(1).U32(1).U8(0).U16(0).Str();

std::string OneScreen(const TScreenBytes& AScreen)
{
    return Top() + NoTiles + Screens(1, Screen(AScreen), OneScreenRest);
}

// A file of one screen with ACount automations of the bytes given.
std::string OneScreenWith(int ACount, const std::string& AAutomations)
{
    return OneScreen({.Automations = TBytes().U16(ACount).Raw(AAutomations).Str()});
}

TBytes& AppendWorldMap(TBytes& ABytes, std::uint32_t AId, int AWidth, int AHeight)
{
    ABytes.U32(AId).Raw(Name("W")).Raw(Name("")).U16(AWidth).U16(AHeight);
    return ABytes.Fill(std::size_t{4} * AWidth * AHeight, 0);
}

std::string WorldMap(std::uint32_t AId, int AWidth, int AHeight)
{
    TBytes bytes;
    return AppendWorldMap(bytes, AId, AWidth, AHeight).Str();
}

std::string Repeated(int ACount, const std::function<std::string(int)>& APart)
{
    std::string bytes;
    for (int i = 0; i < ACount; ++i) bytes += APart(i);
    return bytes;
}

// What the reader says of a file.
using TReaderRefusal = std::function<std::string(const TTestFolder&)>;

TReaderRefusal Reading(std::function<std::string()> ABytes)
{
    return [ABytes = std::move(ABytes)](const TTestFolder&) {
        const std::string bytes = ABytes();
        return MessageOf([&] {
            TProjectFileSettings settings;
            ReadProjectFile(AsBytes(bytes), {}, settings);
        });
    };
}

// --- projects at and past each limit --------------------------------------------------------------

// The screen in hires characters with one set and a screen of one cell.
TCharacterDocument& HiresCharacters(TScreenDocument& AScreen)
{
    AScreen.SetGraphicsMode(agmHiresChar);
    TCharacterDocument& characters = AScreen.CharacterDocument();
    characters.AddCharacterSet();
    characters.Screen().Resize(1, 1);
    return characters;
}

TDliAutomation& Gradient(TScreenDocument& AScreen, int AEndLine = 191)
{
    TDliAutomation& gradient = AScreen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "A");
    gradient.SetEndLine(static_cast<std::uint16_t>(AEndLine));
    gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK)).AddPoint(0, 1);
    return gradient;
}

// A project whose file has exactly ABytes: character screens of 2048 x 2048 cells (their bytes take
// no more memory than they fill in the file), the last one shorter, the first one's description
// making up the rest.
void FillFileBytes(TProject& AProject, std::int64_t ABytes)
{
    const auto size = [&] { return MeasureProjectFileSize(AProject.Source(), AProject.Settings).Total; };
    constexpr std::int64_t Row = 2048 + 2;
    for (;;) {
        TScreenDocument& screen = AProject.Screen();
        screen.SetGraphicsMode(agmHiresChar);
        screen.CharacterDocument().AddCharacterSet();
        screen.CharacterDocument().Screen().Resize(2048, 1);
        const std::int64_t left = ABytes - size();
        if (left < 0) {
            AProject.Screens.DeleteScreenById(screen.Id());
            break;
        }
        const std::int64_t rows = std::min<std::int64_t>(1 + left / Row, 2048);
        screen.CharacterDocument().Screen().Resize(2048, static_cast<int>(rows));
    }
    AProject.Screens.GetScreen(0).SetDescription(std::string(static_cast<std::size_t>(ABytes - size()), 'x'));
}

struct TLimitCase {
    using TFill = std::function<void(TProject&, std::int64_t AValue)>;
    using TWriterMessage = std::function<std::string(const TProject&)>;

    TLimitCase(TProjectFileLimit ALimit, const char* AName, TFill AFill, TWriterMessage AWriterMessage,
               TReaderRefusal AReaderRefusal, std::string AReaderMessage)
        : Limit(ALimit), Name(AName), Fill(std::move(AFill)), WriterMessage(std::move(AWriterMessage)),
          ReaderRefusal(std::move(AReaderRefusal)), ReaderMessage(std::move(AReaderMessage))
    {
    }
    TLimitCase& AtMost(std::int64_t AMost)
    {
        Most = AMost;
        return *this;
    }
    // The model refuses to hold one past the limit: the save's check stands behind it.
    TLimitCase& ModelRefusesOnePast()
    {
        ModelRefuses = true;
        return *this;
    }
    TLimitCase& AtTheLimitWritten()
    {
        AtTheLimit = Written;
        return *this;
    }
    TLimitCase& MeasuredAtTheLimit(std::function<void(TProject&)> AOneMore)
    {
        AtTheLimit = Measured;
        OneMore = std::move(AOneMore);
        return *this;
    }

    TProjectFileLimit Limit;
    const char* Name;
    // Fills a project holding AValue of the limit's total.
    TFill Fill;
    // The save's refusal one past the limit, where it says more than the limit and the total.
    TWriterMessage WriterMessage;
    // Bytes one past the limit as a writer without the check would write them, and what the
    // reader says of them.
    TReaderRefusal ReaderRefusal;
    std::string ReaderMessage;
    // The most the model can hold, where that is below the limit (0: the limit).
    std::int64_t Most = 0;
    // How the project at the limit is shown: read back from its bytes; for the limits of tens of
    // millions of cells or pixels written, and for the file's size measured, as a file of a
    // gigabyte is not built.
    enum { ReadBack, Written, Measured } AtTheLimit = ReadBack;
    // The project one past the limit made from the one at it, where filling another would cost a
    // gigabyte more.
    std::function<void(TProject&)> OneMore;
    bool ModelRefuses = false;
};

std::vector<TLimitCase> LimitCases()
{
    using L = TProjectFileLimit;
    const auto count = [](std::int64_t AValue) { return static_cast<int>(AValue); };
    return {
        {L::pflScreens, "screens",
         [=](TProject& p, std::int64_t v) { for (int i = 0; i < count(v); ++i) p.Screen(); },
         {},
         Reading([] { return Top() + NoTiles + Screens(4097, "", ""); }),
         "Niepoprawna liczba ekranow w projekcie: 4097."},
        {L::pflWorldMaps, "world maps",
         [=](TProject& p, std::int64_t v) {
             p.Screen();
             for (int i = 0; i < count(v); ++i) p.Screens.AddMap("W", 1, 1);
         },
         {},
         Reading([] { return Top() + NoTiles + Screens(1, Screen({}), TBytes().U16(4097).Str()); }),
         "Projekt zawiera zbyt wiele map swiata: 4097."},
        TLimitCase{L::pflScreenPixels, "screen pixels",
         [](TProject& p, std::int64_t v) {
             for (int i = 0; i < 16; ++i) p.Screen(2048, 2048);
             if (v > ProjectMaxScreenPixels) p.Screen();
         },
         {},
         Reading([] {
             TBytes b;
             AppendScreensHead(b.Raw(Top()).Raw(NoTiles), 17);
             for (std::uint32_t i = 1; i <= 16; ++i) AppendScreen(b, {.Id = i, .Width = 2048, .Height = 2048});
             return AppendScreen(b, {.Id = 17}).Str();
         }),
         "Projekt ekranow przekracza limit 67108864 pikseli."}.AtTheLimitWritten(),
        TLimitCase{L::pflLayoutCells, "layout cells",
         [](TProject& p, std::int64_t v) {
             const TCharacterMap full(1, "U", TCharacterMapKind::cmkAtariScreen, 1024, 1024, {});
             for (int i = 0; i < 16; ++i) p.Screen().SetCharacterLayout(&full);
             const TCharacterMap cell(1, "U", TCharacterMapKind::cmkAtariScreen, 1, 1, {});
             if (v > ProjectMaxLayoutCells) p.Screen().SetCharacterLayout(&cell);
         },
         {},
         Reading([] {
             TBytes b;
             AppendScreensHead(b.Raw(Top()).Raw(NoTiles), 17);
             for (std::uint32_t i = 1; i <= 16; ++i) AppendScreen(b, {.Id = i, .LayoutSide = 1024});
             return AppendScreen(b, {.Id = 17, .LayoutSide = 1}).Str();
         }),
         "Projekt tilesow i map przekracza limit 16777216 komorek."}.AtTheLimitWritten(),
        TLimitCase{L::pflWorldMapCells, "world map cells",
         [](TProject& p, std::int64_t v) {
             p.Screen();
             p.Screens.AddMap("W", 4096, 4096);
             if (v > ProjectMaxWorldMapCells) p.Screens.AddMap("W", 1, 1);
         },
         {},
         Reading([] {
             TBytes b;
             AppendScreen(AppendScreensHead(b.Raw(Top()).Raw(NoTiles), 1), {}).U16(2);
             return AppendWorldMap(AppendWorldMap(b, 1, 4096, 4096), 2, 1, 1).Str();
         }),
         "Projekt map swiata przekracza limit 16777216 komorek."}.AtTheLimitWritten(),
        {L::pflTileSets, "tile sets",
         [=](TProject& p, std::int64_t v) { for (int i = 0; i < count(v); ++i) p.Tiles.AddTileSet("Z"); },
         {},
         Reading([] { return Top() + Tiles(TBytes().U16(4097).Str()) + NoScreens; }),
         "Projekt zawiera zbyt wiele tilesetow: 4097."},
        {L::pflTileMaps, "maps",
         [=](TProject& p, std::int64_t v) {
             for (int i = 0; i < count(v); ++i) p.Tiles.AddMap("M", TCharacterMapKind::cmkMap, 1, 1);
         },
         {},
         Reading([] { return Top() + Tiles(TBytes().U16(0).U16(4097).Str()) + NoScreens; }),
         "Projekt zawiera zbyt wiele map: 4097."},
        {L::pflTilesInSet, "tiles of a set",
         [=](TProject& p, std::int64_t v) {
             TTileSet& set = p.Tiles.AddTileSet("Z");
             for (int i = 0; i < count(v); ++i) set.AddTile("T", 1, 1, {});
         },
         {},
         Reading([] { return Top() + Tiles(TBytes().U16(1).U32(1).Raw(Name("Z")).U16(4097).Str()) + NoScreens; }),
         "Tileset 1 zawiera zbyt wiele tilesow: 4097."},
        TLimitCase{L::pflTileCells, "tile and map cells",
         [](TProject& p, std::int64_t v) {
             for (int i = 0; i < 16; ++i) p.Tiles.AddMap("M", TCharacterMapKind::cmkMap, 1024, 1024);
             if (v > ProjectMaxTileCells) p.Tiles.AddTileSet("Z").AddTile("T", 1, 1, {});
         },
         {},
         Reading([] {
             TBytes b;
             b.Raw(Top()).Raw(Tiles(TBytes().U16(0).U16(17).Str()));
             for (std::uint32_t i = 1; i <= 16; ++i) AppendGrid(b.U32(i).Raw(Name("M")).U8(1), 1024, 1024);
             return AppendGrid(b.U32(17).Raw(Name("M")).U8(1), 1, 1).Raw(NoScreens).Str();
         }),
         "Projekt tilesow i map przekracza limit 16777216 komorek."}.AtTheLimitWritten(),
        {L::pflPictureSide, "the picture's side",
         [](TProject& p, std::int64_t v) {
             p.Image = TPixelImage(static_cast<int>(v), 1);
             p.Mask = TMaskLayer(static_cast<int>(v), 1);
         },
         {},
         Reading([] { return Top(2049, 1) + NoTiles + NoScreens; }), "Niepoprawny rozmiar obrazu w projekcie: 2049x1."},
        {L::pflPictureSide, "a screen's side", [](TProject& p, std::int64_t v) { p.Screen(1, static_cast<int>(v)); },
         {},
         Reading([] { return OneScreen({.Height = 2049}); }), "Niepoprawny rozmiar ekranu: 1x2049."},
        // A screen of one cell in hires characters, with as many sets: a file of 65,536 sets would
        // count none, and the reader refuses a picture of characters without a set. The document
        // holds no more.
        TLimitCase{L::pflCharacterSets, "character sets of a picture",
         [=](TProject& p, std::int64_t v) {
             TCharacterDocument& characters = HiresCharacters(p.Screen(8, 8));
             for (int i = 1; i < count(v); ++i) characters.AddCharacterSet();
         },
         {},
         Reading([] { return TopWithCharacters(TBytes().U8(1).U16(1).U16(1).U16(0).Str()) + NoTiles + NoScreens; }),
         "Projekt znakowy nie zawiera zestawow znakow."}.AtTheLimitWritten().ModelRefusesOnePast(),
        {L::pflCharacterScreenSide, "a character screen's side",
         [](TProject& p, std::int64_t v) { HiresCharacters(p.Screen(8, 8)).Screen().Resize(static_cast<int>(v), 1); },
         {},
         Reading([] { return TopWithCharacters(TBytes().U8(1).U16(2049).U16(1).U16(1).Str()) + NoTiles + NoScreens; }),
         "Niepoprawny rozmiar ekranu znakowego: 2049x1."},
        // A name of 65,536 bytes would be written as one of none, its bytes read as what follows.
        {L::pflNameBytes, "a name's bytes",
         [](TProject& p, std::int64_t v) { p.Screen().SetName(std::string(static_cast<std::size_t>(v), 'x')); },
         {},
         Reading([] {
             TBytes b;
             AppendScreensHead(b.Raw(Top()).Raw(NoTiles), 1).U32(1).U16(0).Fill(65536, 'x');
             return b.Str();
         }),
         "Niepoprawny rozmiar ekranu: 30840x30840."},
        {L::pflDliEntries, "DLI entries",
         [=](TProject& p, std::int64_t v) {
             TScreenDocument& screen = p.Screen();
             for (int i = 0; i < count(v); ++i) screen.DliProgram().Add();
         },
         {},
         // The count of 16 bits would say none, and the entries would be left over.
         Reading([] { return Top(1, 1, TBytes().U16(0).Fill(65536 * 30, 0).Str()) + NoTiles + NoScreens; }),
         "Plik projektu zawiera 1966080 nadmiarowych bajtow."},
        {L::pflDliLine, "a DLI entry's line",
         [](TProject& p, std::int64_t v) { p.Screen().DliProgram().Add().Line = static_cast<std::uint16_t>(v); },
         {},
         Reading([] { return Top(1, 1, TBytes().U16(1).U16(2049).Fill(28, 0).Str()) + NoTiles + NoScreens; }),
         "Linia DLI poza zakresem projektu: 2049."},
        {L::pflDliLine, "an automation's end line",
         [](TProject& p, std::int64_t v) { Gradient(p.Screen(), static_cast<int>(v)); },
         {},
         Reading([] { return OneScreenWith(1, Automation(0, 2049, {{}})); }),
         "Niepoprawny zakres automatyzacji DLI: 0-2049."},
        {L::pflDliAutomations, "DLI automations",
         [=](TProject& p, std::int64_t v) {
             TScreenDocument& screen = p.Screen();
             for (int i = 0; i < count(v); ++i) Gradient(screen);
         },
         {},
         Reading([] { return OneScreenWith(4097, ""); }),
         "Projekt zawiera zbyt wiele automatyzacji DLI: 4097."},
        // A track per target: an automation has no more than a path has targets. More come only
        // from retargeting tracks onto one target.
        TLimitCase{L::pflDliTracks, "tracks of an automation",
         [=](TProject& p, std::int64_t v) {
             TScreenDocument& screen = p.Screen();
             if (v <= ProjectMaxDliTracks) {
                 Paths(screen, std::vector<int>(static_cast<std::size_t>(v), 1));
                 return;
             }
             TDliAutomation& path = screen.DliAutomations().Add(TDliAutomationKind::dakPmgPath, "A");
             for (int t = 0; t < count(v); ++t) {
                 TDliAutomationTrack& track = path.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0));
                 track.AddPoint(0, 1);
                 if (t + 1 < count(v)) track.SetTarget(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPM0));
             }
         },
         {},
         Reading([] {
             return OneScreenWith(1, Automation(1, 2048, std::vector<TTrackBytes>(65)));
         }),
         "Niepoprawna liczba sciezek automatyzacji DLI: 65."}.AtMost(4 + DliPmgRegisterCount),
        // A point per line: a track has no more than the lines. More come only from points past
        // the automation's end.
        TLimitCase{L::pflDliTrackPoints, "points of a track",
         [](TProject& p, std::int64_t v) { Paths(p.Screen(), {static_cast<int>(v)}); },
         {},
         Reading([] {
             return OneScreenWith(1, Automation(1, 2048, {{.Kind = 1, .Points = 4097}}));
         }),
         "Niepoprawna liczba punktow automatyzacji DLI: 4097."}.AtMost(ProjectMaxDliLine + 1),
        // Tracks of 256 points in paths of 18 tracks.
        {L::pflDliPoints, "points of a screen's automations",
         [](TProject& p, std::int64_t v) {
             std::vector<int> points(static_cast<std::size_t>(v / 256), 256);
             if (v % 256 != 0) points.push_back(static_cast<int>(v % 256));
             Paths(p.Screen(), points);
         },
         {},
         Reading([] {
             std::vector<TTrackBytes> tracks;
             for (int r = 0; r < 18; ++r) {
                 const bool colour = r < 4;
                 tracks.push_back({.Kind = static_cast<std::uint8_t>(colour ? 0 : 1),
                                   .ColorRegister = static_cast<std::uint8_t>(colour ? r : 0),
                                   .PmgRegister = static_cast<std::uint8_t>(colour ? 0 : r - 4),
                                   .Points = 256});
             }
             // 14 full paths and one of 4 tracks: 256 tracks, the last one past the limit.
             const std::string full = Automation(1, 2048, tracks);
             const std::string last = Automation(1, 2048, {tracks.begin(), tracks.begin() + 4});
             return OneScreenWith(15, Repeated(14, [&](int) { return full; }) + last);
         }),
         "Projekt zawiera zbyt wiele punktow automatyzacji DLI."},
        TLimitCase{L::pflFileBytes, "the file's bytes", FillFileBytes,
         [](const TProject& p) {
             const std::int64_t screen = MeasureScreenFile(p.Screens.GetScreen(0)).FileBytes;
             return test::SaveRefusalPastLimit(TProjectFileLimit::pflFileBytes, 1073741825,
                                               "\nNajwiecej zajmuje ekran \"Ekran\": " + AppNumberText(screen) +
                                                   " bajtow.");
         },
         // A file of that size, no more on the disk than its name: the reader refuses its size.
         [](const TTestFolder& folder) {
             const auto file = folder / "duzy.orv";
             std::ofstream{file};
             std::filesystem::resize_file(file, ProjectFileMaxBytes + 1);
             return MessageOf([&] {
                 TProjectFileSettings settings;
                 LoadProjectFile(file, {}, settings);
             });
         },
         "jest za duzy (1073741825 bajtow, najwyzej 1073741824)."}.MeasuredAtTheLimit(
             [](TProject& p) { p.Screens.GetScreen(0).SetDescription(p.Screens.GetScreen(0).Description() + "x"); }),
    };
}

// For every limit: the project at it (or at the most the model can hold) is written and read back
// whole, and its measure passes nothing; the project one past it is measured one past and refused
// by the writer with its message, the file saved before kept as it was and nothing else written;
// the bytes a writer without the check would write one past it are refused by the reader.
TEST(ProjectFileWriterLimits, EachLimitHoldsAtItAndIsRefusedOnePastIt)
{
    for (const TLimitCase& c : LimitCases()) {
        SCOPED_TRACE(c.Name);
        const std::int64_t limit = ProjectFileLimitValue(c.Limit);
        TTestFolder folder;
        const auto file = folder / "a.orv";
        {
            TProject old;
            SaveProjectFile(file, old.Source(), old.Settings);
        }
        const std::string old = test::ReadFile(file);
        const auto refusedOnePast = [&](const TProject& APast) {
            const TProjectFileTotals totals = Totals(APast);
            EXPECT_EQ(ProjectFileLimitTotal(totals, c.Limit), limit + 1);
            const std::optional<std::string> excess = ProjectFileLimitExcess(totals);
            ASSERT_TRUE(excess.has_value());
            EXPECT_NE(excess->find(", o 1 za duzo."), std::string::npos) << *excess;
            EXPECT_EQ(MessageOf([&] { SaveProjectFile(file, APast.Source(), APast.Settings); }),
                      c.WriterMessage ? c.WriterMessage(APast) : test::SaveRefusalPastLimit(c.Limit, limit + 1));
            EXPECT_EQ(test::ReadFile(file), old);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
        };
        {
            TProject at;
            const std::int64_t most = c.Most != 0 ? c.Most : limit;
            c.Fill(at, most);
            const TProjectFileTotals totals = Totals(at);
            EXPECT_EQ(ProjectFileLimitTotal(totals, c.Limit), most);
            EXPECT_EQ(ProjectFileLimitExcess(totals), std::nullopt);
            if (c.AtTheLimit != TLimitCase::Measured) {
                const std::vector<std::uint8_t> bytes = BuildProjectFile(at.Source(), at.Settings);
                EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), totals.FileBytes);
                if (c.AtTheLimit == TLimitCase::ReadBack) {
                    TProject reopened;
                    ReadProjectFile(bytes, reopened.Targets(), reopened.Settings);
                    EXPECT_EQ(Totals(reopened), totals);
                }
            }
            if (c.OneMore) {
                c.OneMore(at);
                refusedOnePast(at);
            }
        }
        if (c.ModelRefuses) {
            TProject past;
            EXPECT_THROW(c.Fill(past, limit + 1), Exception);
        } else if (!c.OneMore) {
            TProject past;
            c.Fill(past, limit + 1);
            refusedOnePast(past);
        }
        const std::string refusal = c.ReaderRefusal(folder);
        EXPECT_NE(refusal.find(c.ReaderMessage), std::string::npos) << refusal;
    }
}

// A project holding something of every kind, the top picture in characters with a DLI entry.
void FillEveryKind(TProject& p)
{
    const TScreenDocument& screen = test::FillEveryKind(p.Screens, p.Tiles);
    p.Settings.ActiveScreenId = screen.Id();
    p.Settings.GraphicsMode = agmHiresChar;
    p.Characters.AddCharacterSet();
    p.Characters.Screen().Resize(1, 1);
    p.Dli.Add().Line = 0;
}

// Every limit the writers hold (found by judging a project of every kind, not by walking the
// table) has its case above: a check added to a writer fails here until it is shown.
TEST(ProjectFileWriterLimits, EveryLimitTheWritersHoldHasItsCase)
{
    TProject project;
    FillEveryKind(project);
    const TProjectFileVerdict verdict = JudgeProjectFile(project.Source(), project.Settings);
    EXPECT_FALSE(verdict.Refuses()) << ProjectFileVerdictReason(verdict).value_or("");
    const std::vector<TLimitCase> cases = LimitCases();
    // The project reaches every check: none of them is left out of the search.
    EXPECT_EQ(verdict.HeldLimits.count(), ProjectFileLimitCount);
    for (std::size_t i = 0; i < verdict.HeldLimits.size(); ++i) {
        if (!verdict.HeldLimits.test(i)) continue;
        const auto limit = static_cast<TProjectFileLimit>(i);
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [limit](const TLimitCase& c) { return c.Limit == limit; }))
            << "no case for limit " << i;
    }
}

// The rules of the reader without a total: the model's objects can take another's id or target, a
// cell any value, a line any set, an automation any point; the save refuses such a project in the
// reader's own words (where the reader has words for it).
struct TRuleCase {
    const char* Name;
    TProjectFileRule Rule;
    std::function<void(TProject&)> Break;
    std::string Message;
    // Bytes a writer without the rule would write, and what the reader says of them.
    std::function<std::string()> Bytes = {};
    std::string ReaderMessage = {};
};

std::vector<TRuleCase> RuleCases()
{
    using R = TProjectFileRule;
    const auto set = [](std::uint32_t AId, const std::string& ATiles) {
        return TBytes().U32(AId).Raw(Name("Z")).Raw(ATiles).Str();
    };
    const auto tile = [](std::uint32_t AId) { return TBytes().U32(AId).Raw(Name("T")).Raw(Grid(1, 1)).Str(); };
    const auto map = [](std::uint32_t AId) { return TBytes().U32(AId).Raw(Name("M")).U8(1).Raw(Grid(1, 1)).Str(); };
    return {
        {"a mask of another size", R::pfrMaskSize, [](TProject& p) { p.Mask = TMaskLayer(10, 10); },
         "Obraz i maska projektu maja rozne rozmiary."},
        {"a screen's mask of another size", R::pfrMaskSize, [](TProject& p) { p.Screen(4, 4).Mask().Resize(2, 2, true); },
         "Obraz i maska ekranu Ekran maja rozne rozmiary."},
        {"a line of a set the picture has not", R::pfrLineCharacterSet,
         [](TProject& p) { HiresCharacters(p.Screen(8, 8)).Screen().SetLineCharacterSet(0, 3); },
         "Linia znakowa 0 wskazuje nieistniejacy zestaw znakow 3."},
        {"a character past 127", R::pfrCell,
         [](TProject& p) { p.Tiles.AddTileSet("Z").AddTile("T", 1, 1, {}).SetCell(0, 0, {0, 200, false, 0}); },
         "Niepoprawny indeks znaku w tilesie lub mapie: 200.",
         [] {
             return Top() + Tiles(TBytes().U16(0).U16(1).U32(1).Raw(Name("M")).U8(1).U16(1).U16(1).U16(0).U8(200)
                                      .U8(0).U8(0).Str()) +
                    NoScreens;
         },
         "Niepoprawny indeks znaku w tilesie lub mapie: 200."},
        {"a layout cell of unknown flags", R::pfrCell,
         [](TProject& p) {
             TCharacterMap layout(1, "U", TCharacterMapKind::cmkAtariScreen, 2, 1, {});
             layout.SetCell(1, 0, {0, 1, false, 2});
             p.Screen().SetCharacterLayout(&layout);
         },
         "Nieobslugiwane flagi komorki tilesa lub mapy: 2."},
        {"a background cell of unknown flags", R::pfrCell, [](TProject& p) { p.Tiles.SetBackgroundCell({0, 0, false, 5}); },
         "Nieobslugiwane flagi komorki tilesa lub mapy: 5."},
        {"a repeated screen", R::pfrRepeatedId,
         [](TProject& p) {
             p.Screen();
             p.Screens.AddScreen("B", 1, 1).Assign(&p.Screens.GetScreen(0));
         },
         "Nieprawidlowy lub powtorzony Id ekranu: 1.",
         [] {
             const std::string rest = TBytes().U16(0).U16(2).U32(1).U8(0).U16(0).U32(1).U8(0).U16(0).Str();
             return Top() + NoTiles + Screens(2, Screen({}) + Screen({}), rest);
         },
         "Nieprawidlowy lub powtorzony Id ekranu: 1."},
        {"a repeated world map", R::pfrRepeatedId,
         [](TProject& p) {
             p.Screen();
             TWorldMap& first = p.Screens.AddMap("W", 1, 1);
             p.Screens.AddMap("W", 1, 1).Assign(&first);
         },
         "Nieprawidlowy lub powtorzony Id mapy: 1.",
         [] {
             return Top() + NoTiles +
                    Screens(1, Screen({}), TBytes().U16(2).Raw(WorldMap(1, 1, 1)).Raw(WorldMap(1, 1, 1)).Str());
         },
         "Nieprawidlowy lub powtorzony Id mapy: 1."},
        {"a repeated tile set", R::pfrRepeatedId,
         [](TProject& p) {
             TTileSet& first = p.Tiles.AddTileSet("Z");
             p.Tiles.AddTileSet("Z").Assign(&first);
         },
         "Powtorzony identyfikator tilesetu: 1.",
         [=] {
             const std::string none = TBytes().U16(0).Str();
             return Top() + Tiles(TBytes().U16(2).Raw(set(1, none)).Raw(set(1, none)).U16(0).Str()) + NoScreens;
         },
         "Powtorzony identyfikator tilesetu: 1."},
        {"a repeated tile", R::pfrRepeatedId,
         [](TProject& p) {
             TTileSet& set = p.Tiles.AddTileSet("Z");
             TMapTileDefinition& first = set.AddTile("T", 1, 1, {});
             set.AddTile("T", 1, 1, {}).Assign(&first);
         },
         "Powtorzony identyfikator tilesa: 1.",
         [=] {
             const std::string tiles = TBytes().U16(2).Raw(tile(1)).Raw(tile(1)).Str();
             return Top() + Tiles(TBytes().U16(1).Raw(set(1, tiles)).U16(0).Str()) + NoScreens;
         },
         "Powtorzony identyfikator tilesa: 1."},
        {"a repeated map", R::pfrRepeatedId,
         [](TProject& p) {
             TCharacterMap& first = p.Tiles.AddMap("M", TCharacterMapKind::cmkMap, 1, 1);
             p.Tiles.AddMap("M", TCharacterMapKind::cmkMap, 1, 1).Assign(&first);
         },
         "Powtorzony identyfikator mapy: 1.",
         [=] { return Top() + Tiles(TBytes().U16(0).U16(2).Raw(map(1)).Raw(map(1)).Str()) + NoScreens; },
         "Powtorzony identyfikator mapy: 1."},
        {"an automation without a track", R::pfrAutomation,
         [](TProject& p) { p.Screen().DliAutomations().Add(TDliAutomationKind::dakColorGradient, "A"); },
         "Nie mozna zapisac automatyzacji DLI \"A\": Automatyzacja nie zawiera zadnej sciezki rejestru.",
         [] { return OneScreenWith(1, Automation(0, 191, {})); }, "Niepoprawna liczba sciezek automatyzacji DLI: 0."},
        {"a repeated automation target", R::pfrAutomationTarget,
         [](TProject& p) {
             TDliAutomation& gradient = Gradient(p.Screen());
             gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPF0)).AddPoint(5, 1);
             gradient.GetTrack(1).SetTarget(gradient.GetTrack(0).Target());
         },
         "Automatyzacja DLI \"A\" zawiera powtorzony cel.",
         [] { return OneScreenWith(1, Automation(0, 191, {{}, {}})); }, "Automatyzacja DLI \"A\" zawiera powtorzony cel."},
        {"a key point past its automation", R::pfrAutomationPoint,
         [](TProject& p) { Gradient(p.Screen(), 100).GetTrack(0).AddPoint(150, 1); },
         "Punkt automatyzacji DLI \"A\" jest poza jej zakresem.",
         [] { return OneScreenWith(1, Automation(0, 0, {{.Points = 2}})); },
         "Punkt automatyzacji DLI jest poza zakresem 0-0."},
        {"a guide outside its screen", R::pfrGuidePosition,
         [](TProject& p) {
             TScreenDocument& screen = p.Screen(8, 8);
             screen.Guides().Add(TCanvasGuideOrientation::cgoHorizontal, 6);
             screen.Image().Resize(4, 4, true);
             screen.Mask().Resize(4, 4, true);
         },
         "Linia pomocnicza ekranu Ekran ma pozycje 6 poza zakresem 0..3."},
        {"the active screen missing", R::pfrActiveScreen,
         [](TProject& p) {
             p.Screen();
             p.Settings.ActiveScreenId = 5;
         },
         "Aktywny ekran 5 nie istnieje w projekcie.",
         [] {
             TBytes b;
             AppendScreen(b.Raw(Top()).Raw(NoTiles).U8(1).Text("SWMP").U16(2).U32(5).U16(1), {});
             return b.Raw(OneScreenRest).Str();
         },
         "Aktywny ekran 5 nie istnieje w projekcie."},
        {"a world map cell of no screen", R::pfrWorldMapScreens,
         [](TProject& p) {
             p.Screen();
             p.Screens.AddMap("W", 1, 1).SetScreenId(0, 0, 42);
         },
         "Nie mozna zapisac projektu ekranow i map: Mapa W: brak ekranu 42 w komorce 0,0."},
        {"screens of two sizes on a world map", R::pfrWorldMapScreens,
         [](TProject& p) {
             TWorldMap& map = p.Screens.AddMap("W", 2, 1);
             map.SetScreenId(0, 0, p.Screen(8, 8).Id());
             map.SetScreenId(1, 0, p.Screen(8, 8).Id());
             p.Screens.GetScreen(1).Image().Resize(16, 8, true);
             p.Screens.GetScreen(1).Mask().Resize(16, 8, true);
         },
         "Nie mozna zapisac projektu ekranow i map: Mapa W: ekran Ekran ma niezgodny rozmiar wynikowy."},
    };
}

// Each rule broken alone: the save refuses the project with the rule's reason and the way back,
// and counts it once; the reader refuses its bytes in the same words.
TEST(ProjectFileWriterLimits, EachRuleIsRefusedByTheSave)
{
    for (const TRuleCase& c : RuleCases()) {
        SCOPED_TRACE(c.Name);
        TProject project;
        c.Break(project);
        const TProjectFileVerdict verdict = JudgeProjectFile(project.Source(), project.Settings);
        EXPECT_EQ(verdict.BrokenCount(c.Rule), 1);
        EXPECT_EQ(MessageOf([&] { BuildProjectFile(project.Source(), project.Settings); }),
                  test::SaveRefusalOfRule(c.Message));
        if (c.Bytes) {
            EXPECT_EQ(Reading(c.Bytes)(TTestFolder()), c.ReaderMessage);
        }
    }
}

// Every rule the writers apply to a project of every kind has its case above.
TEST(ProjectFileWriterLimits, EveryRuleTheWritersApplyHasItsCase)
{
    TProject project;
    FillEveryKind(project);
    const TProjectFileVerdict verdict = JudgeProjectFile(project.Source(), project.Settings);
    EXPECT_TRUE(verdict.Broken.empty());
    const std::vector<TRuleCase> cases = RuleCases();
    EXPECT_EQ(verdict.AppliedRules.count(), ProjectFileRuleCount);
    for (std::size_t i = 0; i < verdict.AppliedRules.size(); ++i) {
        if (!verdict.AppliedRules.test(i)) continue;
        const auto rule = static_cast<TProjectFileRule>(i);
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [rule](const TRuleCase& c) { return c.Rule == rule; }))
            << "no case for rule " << i;
    }
}

// What else the reader refuses, the model never holds: it keeps each such value in the reader's
// range or refuses it.
TEST(ProjectFileWriterLimits, TheModelHoldsNothingElseTheReaderRefuses)
{
    // Pictures of a pixel at least.
    EXPECT_THROW(TPixelImage(0, 1), Exception);
    EXPECT_THROW(TPixelImage(1, 0), Exception);

    // Guides: one per place, their ids never 0 nor repeated, no more than the reader reads.
    TCanvasGuideCollection guides;
    const std::uint32_t first = guides.Add(cgoVertical, 5).Id();
    guides.Add(cgoVertical, 5);
    const std::uint32_t second = guides.Add(cgoVertical, 6).Id();
    EXPECT_FALSE(guides.MoveById(second, 5));
    EXPECT_THROW(guides.AddWithId(first, cgoHorizontal, 1), Exception);
    EXPECT_THROW(guides.AddWithId(0, cgoHorizontal, 1), Exception);
    EXPECT_EQ(guides.Count(), 2);
    EXPECT_FALSE(guides.NormalizeToBounds(0, 10, 0, 10));
    EXPECT_TRUE(guides.NormalizeToBounds(0, 4, 0, 4));
    EXPECT_EQ(guides.Count(), 1);
    TCanvasGuideCollection full;
    for (int i = 0; i < MaxCanvasGuides; ++i) full.Add(cgoVertical, i);
    EXPECT_THROW(full.Add(cgoVertical, MaxCanvasGuides), Exception);

    // Key points: one per line, in order of their lines.
    TDliAutomationTrack track(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
    track.AddPoint(10, 1);
    track.AddPoint(10, 2);
    track.AddPoint(5, 3);
    ASSERT_EQ(track.Count(), 2);
    EXPECT_EQ(track.GetPoint(0).Line, 5);
    track.UpdatePoint(0, 10, 4);
    EXPECT_EQ(track.Count(), 1);

    // An automation's settings within the reader's ranges.
    TDliAutomation automation(TDliAutomationKind::dakColorGradient, "A");
    automation.SetStep(0);
    automation.SetDitherStrength(101);
    automation.SetRepeatCount(65);
    automation.SetPhasePercent(100);
    EXPECT_EQ(automation.Step(), 1);
    EXPECT_EQ(automation.DitherStrength(), 100);
    EXPECT_EQ(automation.RepeatCount(), 64);
    EXPECT_EQ(automation.PhasePercent(), 99);
    automation.SetRepeatCount(0);
    EXPECT_EQ(automation.RepeatCount(), 1);

    // A character set uses at most its 128 characters.
    TCharacterSet set;
    EXPECT_THROW(set.SetUsedCount(CharacterSetCapacity + 1), Exception);

    // No screen, map or grid has a side or an id of 0, nor a screen a tile side of 0.
    TScreenWorldProject project;
    TScreenDocument& screen = project.AddScreen("E", 1, 1);
    screen.SetTileWidth(0);
    screen.SetTileHeight(0);
    EXPECT_EQ(screen.TileWidth(), 1);
    EXPECT_EQ(screen.TileHeight(), 1);
    EXPECT_THROW(project.AddScreenWithId(0, "E", 1, 1), Exception);
    EXPECT_THROW(project.AddMap("W", 0, 1), Exception);
    EXPECT_THROW(TCharacterMap(1, "M", TCharacterMapKind::cmkMap, 0, 1, {}), Exception);
    EXPECT_THROW(TCharacterMap(0, "M", TCharacterMapKind::cmkMap, 1, 1, {}), Exception);
    EXPECT_THROW(TTileSet(0, "Z"), Exception);

    // The tile model is the one version the reader reads.
    EXPECT_EQ(TTileProject().ModelVersion(), 1);
}

} // namespace project_file_writer_limits_tests
} // namespace orvik

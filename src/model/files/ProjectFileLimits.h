#pragma once
// What a project file can hold. The screens section limits its screens, world maps, the pixels of
// all screens, the cells of all world maps and of the screens' character layouts; the tile section
// limits its tile sets, maps, the tiles of each set and the cells of all tiles and maps; every
// picture its sides, its character sets and character screen, every screen its DLI data; every
// name its bytes; and the reader opens no file larger than ProjectFileMaxBytes. A save refuses a
// project beyond a limit (ProjectFileVerdict.h), and so that whatever the program lets a person
// make can be saved, every step that would make a total larger measures the project here and asks
// CheckProjectFileGrowth before it changes anything. The totals are counted by the writers
// themselves (their counting mode), so the measure is the file a save writes.
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFileFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TActiveScreenContext;
class TCharacterDocument;
class TDliAutomationCollection;
class TDliColorProgram;
class TEditorSession;
class TProjectFileCountMemo;
class TScreenDocument;
class TScreenWorldProject;
class TTileProject;
struct TLiveProjectStep;
struct TScreensStandIns;

inline constexpr int ProjectMaxScreens = 4096;
inline constexpr int ProjectMaxWorldMaps = 4096;
inline constexpr std::int64_t ProjectMaxScreenPixels = 67108864;
inline constexpr std::int64_t ProjectMaxWorldMapCells = 16777216;
// The reader's rule of all cell grids of one section together.
inline constexpr std::int64_t ProjectMaxLayoutCells = ProjectMaxTotalCells;
inline constexpr int ProjectMaxTileSets = 4096;
inline constexpr int ProjectMaxTileMaps = 4096;
inline constexpr int ProjectMaxTilesPerSet = 4096;
inline constexpr std::int64_t ProjectMaxTileCells = ProjectMaxTotalCells;
// The sides of a character screen, in cells.
inline constexpr int ProjectMaxCharacterScreenSide = 2048;
// The DLI data of one screen: its program's entries are counted in 16 bits, and so are the
// automations' points of the screen together. No entry nor automation passes the line.
inline constexpr int ProjectMaxDliLine = 2048;
inline constexpr int ProjectMaxDliEntries = 65535;
inline constexpr int ProjectMaxDliAutomations = 4096;
inline constexpr int ProjectMaxDliTracks = 64;
inline constexpr int ProjectMaxDliTrackPoints = 4096;
inline constexpr int ProjectMaxDliPoints = 65535;
// Each grid alone is held to the reader's rule by the model, which makes none larger.
static_assert(ProjectMaxGridCells == CharacterCellGridMaxCells);

// The file's totals, each against the limit of the same name. Most add up over the project; the
// counts of one thing (TilesInSet, PictureSide and the Dli ones) hold the largest such thing when a
// project is measured. A step is held against them for the one thing it grows.
struct TProjectFileTotals {
    // The screens section.
    std::int64_t Screens = 0;
    std::int64_t WorldMaps = 0;
    std::int64_t ScreenPixels = 0;
    std::int64_t WorldMapCells = 0;
    std::int64_t LayoutCells = 0;
    // The tile section.
    std::int64_t TileSets = 0;
    std::int64_t TileMaps = 0;
    std::int64_t TileCells = 0;
    // The tiles of one set: of the fullest set when a project is measured; a step that adds tiles
    // to a set puts that set's count here (0 for a set it makes).
    std::int64_t TilesInSet = 0;
    // The longest side of a picture: of the longest one the file holds (the live picture and
    // every screen's) when a project is measured; a step on one picture puts that picture's here.
    std::int64_t PictureSide = 0;
    // The character sets of one picture, and the longest side of its character screen in cells:
    // of the fullest (longest) one when a project is measured.
    std::int64_t CharacterSets = 0;
    std::int64_t CharacterScreenSide = 0;
    // The DLI data of one screen, each of the fullest screen when a project is measured; a step
    // on one screen puts that screen's counts here (0 for what it makes: a new automation has no
    // tracks, a new track no points).
    std::int64_t DliEntries = 0;
    // The highest line of an entry or of an automation's end.
    std::int64_t DliLine = 0;
    std::int64_t DliAutomations = 0;
    // Of one automation.
    std::int64_t DliTracks = 0;
    // Of one track.
    std::int64_t DliTrackPoints = 0;
    // Of all the screen's automations together.
    std::int64_t DliPoints = 0;
    // The bytes of the longest name the file holds.
    std::int64_t NameBytes = 0;
    // The bytes of the file as the writer writes it: of the whole file when the live project is
    // measured; of the screens and tile sections for a project alone; a screen's own for one.
    std::int64_t FileBytes = 0;

    bool operator==(const TProjectFileTotals&) const = default;
    TProjectFileTotals operator-(const TProjectFileTotals& AOther) const;
    TProjectFileTotals operator+(const TProjectFileTotals& AOther) const;
};

enum class TProjectFileLimit : std::uint8_t {
    pflScreens, pflWorldMaps, pflScreenPixels, pflLayoutCells, pflWorldMapCells,
    pflTileSets, pflTileMaps, pflTilesInSet, pflTileCells, pflPictureSide, pflCharacterSets,
    pflCharacterScreenSide, pflDliEntries, pflDliLine, pflDliAutomations, pflDliTracks, pflDliTrackPoints,
    pflDliPoints, pflNameBytes, pflFileBytes
};
inline constexpr std::size_t ProjectFileLimitCount = 20;

// Every limit, in the order of the table.
std::vector<TProjectFileLimit> AllProjectFileLimits();
std::int64_t ProjectFileLimitValue(TProjectFileLimit ALimit);
// The total that ALimit holds.
std::int64_t ProjectFileLimitTotal(const TProjectFileTotals& ATotals, TProjectFileLimit ALimit);
std::int64_t& ProjectFileLimitTotal(TProjectFileTotals& ATotals, TProjectFileLimit ALimit);
// The refusal of a total beyond its limit in the file's own words, as the reader raises it;
// ATileSetId names the set whose tiles are counted.
void CheckProjectFileLimit(TProjectFileLimit ALimit, std::int64_t AValue, std::uint32_t ATileSetId = 0);

// The pixels a screen counts: those of its picture.
std::int64_t ScreenFilePixels(const TScreenDocument& AScreen);
// What one screen adds to a project: itself, its pixels, its layout's cells and the bytes it takes
// in the file, its guides included (the counts of one thing stay 0: a copy of a screen holds what
// one within the limits held). A seam for tests: the program counts screens through the writers.
TProjectFileTotals MeasureScreenFile(const TScreenDocument& AScreen);
// The cells of the layout that a save captures from a picture of AWidth x AHeight in a character
// mode (one per character cell); 0 in the other modes.
std::int64_t CharacterModeLayoutCells(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode);

// The DLI data of one screen (either may be null): the Dli... totals alone.
TProjectFileTotals MeasureScreenDli(const TDliColorProgram* AProgram, const TDliAutomationCollection* AAutomations);

// Either section may be null; TilesInSet is the fullest set's count, FileBytes the bytes of the two
// sections as written (a null one writes its flag alone), so that a difference of two such
// measures is what a step adds to the file.
TProjectFileTotals MeasureProjectFile(const TScreenWorldProject* AScreens, const TTileProject* ATiles);
// The same with AStandIns counted in the screens section (ProjectScreensSection.h).
TProjectFileTotals MeasureProjectFile(const TScreenWorldProject* AScreens, const TTileProject* ATiles,
                                      const TScreensStandIns& AStandIns);
// As a save of the live document writes it: the active screen has the live picture, which the
// save stores into it first, and in a character mode the layout the save captures from it.
// FileBytes is the whole file (JudgeLiveProjectFile); nothing changes.
TProjectFileTotals MeasureProjectFile(const TActiveScreenContext& AContext, const TTileProject* ATiles,
                                      bool AOptimizeCharacters = true);
TProjectFileTotals MeasureProjectFile(const TEditorSession& ASession);
// The same as the session's project will be after a step that does AStep to its screens
// (MeasureLiveProjectFile, with AMemo).
TProjectFileTotals MeasureProjectFile(const TEditorSession& ASession, const TLiveProjectStep& AStep,
                                      TProjectFileCountMemo* AMemo = nullptr);
// What such a step adds to the file: the project after it less the project measured as ANow.
TProjectFileTotals LiveProjectGrowth(const TEditorSession& ASession, const TProjectFileTotals& ANow,
                                     const TLiveProjectStep& AStep, TProjectFileCountMemo* AMemo = nullptr);
// A step that leaves the session's live picture at Width x Height in Mode: its content kept from
// the top left, and a mode of other rows first resamples them (the displayed height stays), as
// the canvas and the mode change do; in a character mode the picture is converted onto the live
// sets.
struct TLivePictureSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    TAtariGraphicsMode Mode = TAtariGraphicsMode::agmFourColorWide;
    bool ProportionalPixels = false;
    // Sized to Width x Height before the mode changes, as the screen properties size a picture
    // made a character one.
    bool SizedFirst = false;
};
// What such steps add to the project measured as ANow, counted by the writers on the picture as
// the step leaves it: made aside from the live one, and sized and converted anew for each size a
// dialog tries; the sets of the documents the step keeps are gone through once. Nothing changes
// in the session, which must stay as it is while this is used.
class TLivePictureGrowth {
public:
    TLivePictureGrowth(const TEditorSession& ASession, const TProjectFileTotals& ANow);
    explicit TLivePictureGrowth(const TEditorSession& ASession);
    ~TLivePictureGrowth();
    TLivePictureGrowth(const TLivePictureGrowth&) = delete;
    TLivePictureGrowth& operator=(const TLivePictureGrowth&) = delete;

    TProjectFileTotals operator()(const TLivePictureSize& ASize);
    // The refusal of a step named AStep that leaves the picture so, if any.
    std::optional<std::string> Refusal(const TLivePictureSize& ASize, std::string_view AStep);

private:
    const TEditorSession& FSession;
    TProjectFileTotals FNow;
    std::unique_ptr<TProjectFileCountMemo> FMemo;
    std::unique_ptr<TScreenDocument> FStaged;
};
// What a thing a step makes adds to a project measured as ANow, from a project of its own measured
// before (ABefore) and after (AAfter) it is made there: the sums grow by the difference; a count or
// size of one thing (a name, a set's tiles) grows only by what passes the largest ANow holds.
TProjectFileTotals ProjectFileGrowthAside(const TProjectFileTotals& ANow, const TProjectFileTotals& ABefore,
                                          const TProjectFileTotals& AAfter);

// For a step named AStep that adds AAdded to a project holding ANow (negative for what it takes
// away): the message that refuses it when a total it makes larger would end beyond its limit,
// naming the step, the limit and the room left; none when the project can still be saved after
// it. A total the step keeps or lowers is never held against it.
std::optional<std::string> ProjectFileGrowthRefusal(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded,
                                                    std::string_view AStep);
// The limit that refusal holds the step to; none when it is not refused.
std::optional<TProjectFileLimit> ProjectFileGrowthLimit(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded);
// The first limit a measured project passes, naming it and by how much; none when a save writes it
// and the reader opens it again. A seam for tests: the program asks the writers' verdict.
std::optional<std::string> ProjectFileLimitExcess(const TProjectFileTotals& ATotals);
// A total AValue past ALimit: the limit, the total and by how much.
std::string ProjectFileLimitText(TProjectFileLimit ALimit, std::int64_t AValue);

// Raises Exception with that message.
void CheckProjectFileGrowth(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded, std::string_view AStep);

} // namespace orvik

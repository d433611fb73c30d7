/*
 * Measures how much of each project file limit a project uses and refuses steps that would take it
 * past one. The table LimitRows ties each limit to its field in the totals, its value and its
 * label; sums, differences, lookups and refusals all go through it. Whole projects are measured by
 * running the section writers with a counting writer, so the figures follow what a save would
 * write. A step is judged from the totals now and the totals it adds: ProjectFileGrowthRefusal
 * returns a message or nothing, and CheckProjectFileGrowth throws that message.
 */
#include "model/files/ProjectFileLimits.h"

#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectDocumentSections.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileVerdict.h"
#include "model/files/ProjectScreensSection.h"
#include "model/files/ProjectTileSection.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace project_file_limits_cpp {

// One limit and the totals field it governs. The pointer to member lets a loop read or write that
// field in any totals object without naming it. A new limit needs a row at the position of its
// enumerator and a case in CheckProjectFileLimit.
struct TLimitRow {
    TProjectFileLimit Limit;
    std::int64_t TProjectFileTotals::*Total;
    // The largest value allowed: a total equal to it still passes.
    std::int64_t Value;
    // What a refused step names; a message default.
    std::string_view Label;
    // How large one thing is (a side, a line, a name), not how many: a step makes it that large,
    // it does not add to it.
    bool Size = false;
};

// In the order the writers meet them.
constexpr TLimitRow LimitRows[] = {
    {TProjectFileLimit::pflScreens, &TProjectFileTotals::Screens, ProjectMaxScreens, AppMessageDefault("Ekrany")},
    {TProjectFileLimit::pflWorldMaps, &TProjectFileTotals::WorldMaps, ProjectMaxWorldMaps,
     AppMessageDefault("Mapy swiata")},
    {TProjectFileLimit::pflScreenPixels, &TProjectFileTotals::ScreenPixels, ProjectMaxScreenPixels,
     AppMessageDefault("Piksele ekranow")},
    {TProjectFileLimit::pflLayoutCells, &TProjectFileTotals::LayoutCells, ProjectMaxLayoutCells,
     AppMessageDefault("Komorki ukladow znakowych ekranow")},
    {TProjectFileLimit::pflWorldMapCells, &TProjectFileTotals::WorldMapCells, ProjectMaxWorldMapCells,
     AppMessageDefault("Komorki map swiata")},
    {TProjectFileLimit::pflTileSets, &TProjectFileTotals::TileSets, ProjectMaxTileSets, AppMessageDefault("Tilesety")},
    {TProjectFileLimit::pflTileMaps, &TProjectFileTotals::TileMaps, ProjectMaxTileMaps,
     AppMessageDefault("Mapy znakowe")},
    {TProjectFileLimit::pflTilesInSet, &TProjectFileTotals::TilesInSet, ProjectMaxTilesPerSet,
     AppMessageDefault("Tilesy w tilesecie")},
    {TProjectFileLimit::pflTileCells, &TProjectFileTotals::TileCells, ProjectMaxTileCells,
     AppMessageDefault("Komorki tilesow i map")},
    {TProjectFileLimit::pflPictureSide, &TProjectFileTotals::PictureSide, ProjectMaxPictureSide,
     AppMessageDefault("Bok obrazu w pikselach"), true},
    {TProjectFileLimit::pflCharacterSets, &TProjectFileTotals::CharacterSets, MaxDocumentCharacterSets,
     AppMessageDefault("Zestawy znakow ekranu")},
    {TProjectFileLimit::pflCharacterScreenSide, &TProjectFileTotals::CharacterScreenSide,
     ProjectMaxCharacterScreenSide, AppMessageDefault("Bok ekranu znakowego w znakach"), true},
    {TProjectFileLimit::pflDliEntries, &TProjectFileTotals::DliEntries, ProjectMaxDliEntries,
     AppMessageDefault("Wpisy DLI ekranu")},
    {TProjectFileLimit::pflDliLine, &TProjectFileTotals::DliLine, ProjectMaxDliLine, AppMessageDefault("Linia DLI"),
     true},
    {TProjectFileLimit::pflDliAutomations, &TProjectFileTotals::DliAutomations, ProjectMaxDliAutomations,
     AppMessageDefault("Automatyzacje DLI ekranu")},
    {TProjectFileLimit::pflDliTracks, &TProjectFileTotals::DliTracks, ProjectMaxDliTracks,
     AppMessageDefault("Sciezki automatyzacji DLI")},
    {TProjectFileLimit::pflDliTrackPoints, &TProjectFileTotals::DliTrackPoints, ProjectMaxDliTrackPoints,
     AppMessageDefault("Punkty sciezki automatyzacji DLI")},
    {TProjectFileLimit::pflDliPoints, &TProjectFileTotals::DliPoints, ProjectMaxDliPoints,
     AppMessageDefault("Punkty automatyzacji DLI ekranu")},
    {TProjectFileLimit::pflNameBytes, &TProjectFileTotals::NameBytes, static_cast<std::int64_t>(ProjectMaxNameBytes),
     AppMessageDefault("Dlugosc nazwy w bajtach"), true},
    {TProjectFileLimit::pflFileBytes, &TProjectFileTotals::FileBytes, static_cast<std::int64_t>(ProjectFileMaxBytes),
     AppMessageDefault("Bajty pliku projektu")},
};

// A table with a row too many or too few stops the build.
static_assert(std::size(LimitRows) == ProjectFileLimitCount);

// The table is in the order of the enumeration.
static_assert([] {
    // RowOf indexes the table by the enumerator, so a row out of place would silently answer with
    // another limit's value, field and label.
    for (std::size_t i = 0; i < std::size(LimitRows); ++i)
        if (static_cast<std::size_t>(LimitRows[i].Limit) != i) return false;
    return true;
}());

// Plain indexing without a search. ALimit has to be a real enumerator, as nothing tests the range
// here.
const TLimitRow& RowOf(TProjectFileLimit ALimit) { return LimitRows[static_cast<std::size_t>(ALimit)]; }

// A screen without a character layout gives a null pointer and counts as 0 cells.
std::int64_t LayoutCellsOf(const TScreenDocument& AScreen)
{
    const TCharacterMap* layout = AScreen.CharacterLayout();
    return layout != nullptr ? layout->CellCount() : 0;
}

} // namespace project_file_limits_cpp

using namespace project_file_limits_cpp;

// Works field by field and may give negative numbers when AOther is larger. The growth code
// accepts them, as ProjectFileGrowthLimit passes over everything that is not above zero. A totals
// field without a row would be left at its initial value.
TProjectFileTotals TProjectFileTotals::operator-(const TProjectFileTotals& AOther) const
{
    TProjectFileTotals result;
    for (const TLimitRow& row : LimitRows) result.*row.Total = this->*row.Total - AOther.*row.Total;
    return result;
}

TProjectFileTotals TProjectFileTotals::operator+(const TProjectFileTotals& AOther) const
{
    TProjectFileTotals result;
    for (const TLimitRow& row : LimitRows) result.*row.Total = this->*row.Total + AOther.*row.Total;
    return result;
}

std::vector<TProjectFileLimit> AllProjectFileLimits()
{
    std::vector<TProjectFileLimit> limits;
    for (const TLimitRow& row : LimitRows) limits.push_back(row.Limit);
    return limits;
}

std::int64_t ProjectFileLimitValue(TProjectFileLimit ALimit) { return RowOf(ALimit).Value; }

std::int64_t ProjectFileLimitTotal(const TProjectFileTotals& ATotals, TProjectFileLimit ALimit)
{
    return ATotals.*RowOf(ALimit).Total;
}

// Returns a reference into ATotals, so a caller can change the field through it. The reference is
// valid only as long as ATotals exists.
std::int64_t& ProjectFileLimitTotal(TProjectFileTotals& ATotals, TProjectFileLimit ALimit)
{
    return ATotals.*RowOf(ALimit).Total;
}

// Throws the message that belongs to the limit when AValue is above it. ATileSetId matters only
// for pflTilesInSet, whose message names the tileset.
void CheckProjectFileLimit(TProjectFileLimit ALimit, std::int64_t AValue, std::uint32_t ATileSetId)
{
    // Equality passes: a picture side of 2048 is accepted and 2049 is refused.
    if (AValue <= ProjectFileLimitValue(ALimit)) return;
    using L = TProjectFileLimit;
    // There is no default case, so a compiler that warns about unhandled enumerators can point to
    // a new limit without a message.
    switch (ALimit) {
    case L::pflScreens: throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele ekranow: %d.", {AValue}));
    case L::pflWorldMaps:
        throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele map swiata: %d.", {AValue}));
    case L::pflScreenPixels:
        throw Exception(AppMessageTextFmt("Projekt ekranow przekracza limit %d pikseli.", {ProjectMaxScreenPixels}));
    case L::pflWorldMapCells:
        throw Exception(
            AppMessageTextFmt("Projekt map swiata przekracza limit %d komorek.", {ProjectMaxWorldMapCells}));
    // The layouts are held to the reader's rule of all grids, with its message.
    case L::pflLayoutCells:
    case L::pflTileCells:
        throw Exception(
            AppMessageTextFmt("Projekt tilesow i map przekracza limit %d komorek.", {ProjectMaxTotalCells}));
    case L::pflTileSets: throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele tilesetow: %d.", {AValue}));
    case L::pflTileMaps: throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele map: %d.", {AValue}));
    case L::pflTilesInSet:
        throw Exception(AppMessageTextFmt("Tileset %d zawiera zbyt wiele tilesow: %d.", {ATileSetId, AValue}));
    case L::pflPictureSide:
        throw Exception(AppMessageTextFmt("Nie mozna zapisac obrazu o boku %d pikseli: projekt przyjmuje od 1 do %d "
                                          "pikseli na bok.",
                                          {AValue, ProjectMaxPictureSide}));
    case L::pflCharacterSets: throw Exception(AppMessageText("Niepoprawna liczba zestawow znakow w projekcie."));
    case L::pflCharacterScreenSide:
        throw Exception(AppMessageText("Ekran znakowy jest za duzy do zapisania w projekcie."));
    case L::pflNameBytes: throw Exception(AppMessageText("Nazwa tilesetu, tilesa lub mapy jest za dluga."));
    case L::pflDliEntries: throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele wpisow DLI: %d.", {AValue}));
    case L::pflDliLine: throw Exception(AppMessageTextFmt("Linia DLI poza zakresem projektu: %d.", {AValue}));
    case L::pflDliAutomations:
        throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele automatyzacji DLI: %d.", {AValue}));
    case L::pflDliTracks:
        throw Exception(AppMessageTextFmt("Automatyzacja DLI zawiera zbyt wiele sciezek: %d.", {AValue}));
    case L::pflDliTrackPoints:
        throw Exception(AppMessageTextFmt("Sciezka automatyzacji DLI zawiera zbyt wiele punktow: %d.", {AValue}));
    case L::pflDliPoints: throw Exception(AppMessageText("Projekt zawiera zbyt wiele punktow automatyzacji DLI."));
    case L::pflFileBytes:
        throw Exception(AppMessageTextFmt("Plik projektu mialby %s bajtow, a program otwiera pliki do %s bajtow.",
                                          {AppNumberText(AValue), AppNumberText(static_cast<std::int64_t>(ProjectFileMaxBytes))}));
    }
}

std::int64_t ScreenFilePixels(const TScreenDocument& AScreen) { return AScreen.Image().PixelCount(); }

// Fills only the four totals named here. The other fields keep their initial values, so DLI
// figures have to come from MeasureScreenDli.
TProjectFileTotals MeasureScreenFile(const TScreenDocument& AScreen)
{
    return {.Screens = 1,
            .ScreenPixels = ScreenFilePixels(AScreen),
            .LayoutCells = LayoutCellsOf(AScreen),
            .FileBytes = ScreenFileBytes(TScreenFileSource::Of(AScreen))};
}

std::int64_t CharacterModeLayoutCells(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode)
{
    // Other modes need no layout. In a mode with cells of 4 x 8 pixels, 163 x 192 pixels give 40 *
    // 24 = 960 cells: the division drops the 3 pixels left over.
    if (!GetAtariGraphicsModeInfo(AMode).CharacterMode) return 0;
    // As a character screen is sized: a picture narrower than one cell still has one.
    return std::int64_t{std::max(1, AWidth / CharacterCellWidth(AMode))} *
           std::max(1, AHeight / CharacterCellHeight(AMode));
}

// Either pointer may be null, which leaves the figures of that part at their initial values.
// Counts that belong to the whole screen are summed, while figures limited for each line,
// automation or track keep the largest one found.
TProjectFileTotals MeasureScreenDli(const TDliColorProgram* AProgram, const TDliAutomationCollection* AAutomations)
{
    TProjectFileTotals totals;
    if (AProgram != nullptr) {
        totals.DliEntries = AProgram->Count();
        for (int i = 0; i < AProgram->Count(); ++i)
            totals.DliLine = std::max<std::int64_t>(totals.DliLine, AProgram->GetEntry(i).Line);
    }
    if (AAutomations != nullptr) {
        totals.DliAutomations = AAutomations->Count();
        for (int i = 0; i < AAutomations->Count(); ++i) {
            const TDliAutomation& automation = AAutomations->GetItem(i);
            // The end line of an automation shares one limit with the lines of the entries, so
            // DliLine ends as the largest of them all.
            totals.DliLine = std::max<std::int64_t>(totals.DliLine, automation.EndLine());
            totals.DliTracks = std::max<std::int64_t>(totals.DliTracks, automation.TrackCount());
            for (int t = 0; t < automation.TrackCount(); ++t) {
                // Each track feeds two figures, the longest track and the sum of points. One
                // automation with tracks of 3 and 5 points and another with a single track of 4
                // give DliTracks 2, DliTrackPoints 5 and DliPoints 12.
                const int points = automation.GetTrack(t).Count();
                totals.DliTrackPoints = std::max<std::int64_t>(totals.DliTrackPoints, points);
                totals.DliPoints += points;
            }
        }
    }
    return totals;
}

TProjectFileTotals MeasureProjectFile(const TScreenWorldProject* AScreens, const TTileProject* ATiles)
{
    return MeasureProjectFile(AScreens, ATiles, TScreensStandIns{});
}

TProjectFileTotals MeasureProjectFile(const TScreenWorldProject* AScreens, const TTileProject* ATiles,
                                      const TScreensStandIns& AStandIns)
{
    // Counted by the writers, which put every total in the checks as they go.
    TProjectFileChecks checks(false);
    // Both sections go to the same counter and the same checks, so the totals and the byte count
    // cover the tiles and the screens together.
    TBinaryWriter counter;
    WriteTileSection(counter, ATiles, &checks);
    WriteScreensSection(counter, AScreens, 0, AStandIns, nullptr, &checks);
    TProjectFileTotals totals = checks.TakeVerdict().Totals;
    // Set last, because the byte count is taken from the counter and replaces whatever the verdict
    // held in this field.
    totals.FileBytes = static_cast<std::int64_t>(counter.Size());
    return totals;
}

namespace {

// The picture at AWidth x AHeight: kept from the top left, or its rows resampled to the nearest.
void SizePicture(TPixelImage& AImage, TMaskLayer& AMask, std::int32_t AWidth, std::int32_t AHeight, bool AResample)
{
    // Both originals are resized below, so the old pixels and mask bits have to be read from
    // copies.
    const TPixelImage image = AImage;
    const TMaskLayer mask = AMask;
    AImage.Resize(AWidth, AHeight, true);
    AMask.Resize(AWidth, AHeight, true);
    // The width is never resampled: columns are copied one to one up to the narrower width. Pixels
    // outside the copied area stay as Resize left them.
    const std::int32_t width = std::min(image.Width(), AWidth);
    const std::int32_t height = AResample ? AHeight : std::min(image.Height(), AHeight);
    for (std::int32_t y = 0; y < height; ++y) {
        // Takes the source row by rounding down. When 100 rows become 200, row 151 reads row 100 *
        // 151 / 200 = 75. The product is made in 64 bits, and the minimum keeps the result inside
        // the source.
        const std::int32_t from =
            AResample ? std::min<std::int32_t>(std::int64_t{image.Height()} * y / AHeight, image.Height() - 1) : y;
        for (std::int32_t x = 0; x < width; ++x) {
            AImage.SetPixel(x, y, image.GetPixel(x, from));
            AMask.SetBit(x, y, mask.GetBit(x, from));
        }
    }
}

} // namespace

// ANow is the base that growth is taken from, so it must describe the session as it is before the
// step. The staged document starts as 1 x 1 and gets real content in each call.
TLivePictureGrowth::TLivePictureGrowth(const TEditorSession& ASession, const TProjectFileTotals& ANow)
    : FSession(ASession), FNow(ANow), FMemo(std::make_unique<TProjectFileCountMemo>()),
      FStaged(std::make_unique<TScreenDocument>(0xFFFFFFFFu, std::string(), 1, 1))
{
    // The memo is prepared once from the active screen context and then handed to each measurement
    // this object makes.
    KeepLiveProjectSets(*FMemo, ASession.ActiveScreenContext());
}

// Measures the session as it stands and takes that as the base.
TLivePictureGrowth::TLivePictureGrowth(const TEditorSession& ASession)
    : TLivePictureGrowth(ASession, MeasureProjectFile(ASession))
{
}

// Defined here because unique_ptr needs the complete types of the memo and the staged document to
// destroy them.
TLivePictureGrowth::~TLivePictureGrowth() = default;

// Plays the planned change on a staged copy of the live document, measures the project with that
// copy as its picture and returns the difference from FNow. The order is an optional early resize,
// the mode change, the final resize and then the character data, as each step works on the size
// and mode left by the one before.
TProjectFileTotals TLivePictureGrowth::operator()(const TLivePictureSize& ASize)
{
    TScreenDocument& staged = *FStaged;
    // Captured anew in each call, so sizes tried earlier do not affect this result.
    staged.Capture(&FSession.LiveDocument());
    const auto sized = [&] {
        return staged.Image().Width() == ASize.Width && staged.Image().Height() == ASize.Height;
    };
    const bool character = GetAtariGraphicsModeInfo(ASize.Mode).CharacterMode;
    // Only character modes honour SizedFirst. The picture then has the asked size before the mode
    // change, which works out its row count from that height.
    if (ASize.SizedFirst && character && !sized())
        SizePicture(staged.Image(), staged.Mask(), ASize.Width, ASize.Height, false);
    if (ASize.Mode != staged.GraphicsMode() || ASize.ProportionalPixels != staged.ProportionalPixels()) {
        // Worked out before the setters run, since it needs the old mode and the old pixel
        // proportions, which the next calls overwrite.
        const std::int32_t rows =
            RowsForModeChange(staged.Image().Height(), staged.GraphicsMode(), staged.ProportionalPixels(), ASize.Mode,
                              ASize.ProportionalPixels, ProjectMaxPictureSide);
        staged.SetGraphicsMode(ASize.Mode);
        staged.SetProportionalPixels(ASize.ProportionalPixels);
        staged.Image().SetMaxPixelValue(MaxPixelValueForMode(ASize.Mode));
        // Only the rows are resampled; the width stays as it is, and the last resize below settles
        // it.
        if (rows != staged.Image().Height())
            SizePicture(staged.Image(), staged.Mask(), staged.Image().Width(), rows, true);
    }
    // Needed when the steps so far left another size. It crops or extends from the top left, so
    // from here on the staged picture has exactly the asked size.
    if (!sized()) SizePicture(staged.Image(), staged.Mask(), ASize.Width, ASize.Height, false);
    if (character) {
        // The conversion writes into the staged document only. Its Exception is held here so that
        // one failed conversion does not stop the measuring.
        try {
            ConvertImageToCharacterDocument(&staged.Image(), ASize.Mode, staged.ColorRegisters(),
                                            &staged.CharacterDocument(), FSession.CharacterOptimization());
        } catch (const Exception&) {
            // The step is refused by its conversion; the picture is counted as the save would take it.
        }
    } else {
        // The staged copy may still carry character data from the live document, which has no
        // place in a mode without characters.
        staged.CharacterDocument().Clear();
    }
    // A smaller picture gives negative values here, which count as no growth.
    return MeasureProjectFile(FSession, {.LivePicture = &staged}, FMemo.get()) - FNow;
}

// Runs the whole staging and measuring for ASize, and returns an empty optional when the step
// stays within every limit.
std::optional<std::string> TLivePictureGrowth::Refusal(const TLivePictureSize& ASize, std::string_view AStep)
{
    return ProjectFileGrowthRefusal(FNow, (*this)(ASize), AStep);
}

TProjectFileTotals MeasureProjectFile(const TActiveScreenContext& AContext, const TTileProject* ATiles,
                                      bool AOptimizeCharacters)
{
    return JudgeLiveProjectFile(AContext, ATiles, AOptimizeCharacters, false).Totals;
}

TProjectFileTotals MeasureProjectFile(const TEditorSession& ASession)
{
    return MeasureProjectFile(ASession.ActiveScreenContext(), &ASession.TileProject(), ASession.CharacterOptimization());
}

TProjectFileTotals MeasureProjectFile(const TEditorSession& ASession, const TLiveProjectStep& AStep,
                                      TProjectFileCountMemo* AMemo)
{
    return MeasureLiveProjectFile(ASession.ActiveScreenContext(), &ASession.TileProject(),
                                  ASession.CharacterOptimization(), AStep, AMemo);
}

// ANow has to be measured from the same session state without the step, or other changes would be
// counted as part of its growth.
TProjectFileTotals LiveProjectGrowth(const TEditorSession& ASession, const TProjectFileTotals& ANow,
                                     const TLiveProjectStep& AStep, TProjectFileCountMemo* AMemo)
{
    return MeasureProjectFile(ASession, AStep, AMemo) - ANow;
}

// Gives the growth of a part that was measured on its own, before and after a step, in a form that
// can be set against the totals of the whole project in ANow.
TProjectFileTotals ProjectFileGrowthAside(const TProjectFileTotals& ANow, const TProjectFileTotals& ABefore,
                                          const TProjectFileTotals& AAfter)
{
    using L = TProjectFileLimit;
    // These totals add up over the whole project, so the part's own difference is what the project
    // gains. The other limits hold for one set, screen, name or similar. A new limit that adds up
    // must be listed here, or its growth could come out as 0.
    constexpr L Sums[] = {L::pflScreens,  L::pflWorldMaps, L::pflScreenPixels, L::pflLayoutCells, L::pflWorldMapCells,
                          L::pflTileSets, L::pflTileMaps,  L::pflTileCells,    L::pflFileBytes};
    TProjectFileTotals added;
    for (const TLimitRow& row : LimitRows) {
        const bool sum = std::find(std::begin(Sums), std::end(Sums), row.Limit) != std::end(Sums);
        // A maximum grows only if the part now exceeds the project's largest. With a longest side
        // of 320, a part going from 100 to 200 adds 0, and one going to 400 adds 80.
        added.*row.Total = sum ? AAfter.*row.Total - ABefore.*row.Total
                               : std::max<std::int64_t>(AAfter.*row.Total - ANow.*row.Total, 0);
    }
    return added;
}

// Returns the first limit broken in table order, even if the step breaks several.
std::optional<TProjectFileLimit> ProjectFileGrowthLimit(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded)
{
    for (const TLimitRow& row : LimitRows) {
        const std::int64_t added = AAdded.*row.Total;
        // Growth above zero is required, so a project already past a limit can still take steps
        // that shrink that total or leave it alone. With a limit of 2048 and 2000 in use, adding
        // 48 passes and 49 is refused.
        if (added > 0 && ANow.*row.Total + added > row.Value) return row.Limit;
    }
    return std::nullopt;
}

std::optional<std::string> ProjectFileGrowthRefusal(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded,
                                                    std::string_view AStep)
{
    if (const std::optional<TProjectFileLimit> limit = ProjectFileGrowthLimit(ANow, AAdded)) {
        const TLimitRow& row = RowOf(*limit);
        const std::int64_t added = AAdded.*row.Total;
        const std::int64_t now = ANow.*row.Total;
        // A side is no sum: the step makes it that long.
        if (row.Size)
            return AppMessageTextFmt("Krok \"%s\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                                     "%s: limit pliku %s, po kroku %s.",
                                     {AStep, AppMessageText(row.Label), AppNumberText(row.Value),
                                      AppNumberText(now + added)});
        // The room left is held at 0 or more, because the project may already be past the limit
        // before the step.
        return AppMessageTextFmt("Krok \"%s\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                                 "%s: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                                 {AStep, AppMessageText(row.Label), AppNumberText(row.Value),
                                  AppNumberText(std::max<std::int64_t>(row.Value - now, 0)), AppNumberText(added)});
    }
    return std::nullopt;
}

// Judges totals as they stand, with no step involved, and reports only the first limit exceeded.
std::optional<std::string> ProjectFileLimitExcess(const TProjectFileTotals& ATotals)
{
    for (const TLimitRow& row : LimitRows) {
        const std::int64_t value = ATotals.*row.Total;
        if (value <= row.Value) continue;
        return AppMessageText("Projektu nie daloby sie zapisac.") + "\n" + ProjectFileLimitText(row.Limit, value);
    }
    return std::nullopt;
}

// Meant for a value above the limit, since the last figure is the excess: a side of 2100 against
// 2048 shows 52. A smaller value would show a negative excess.
std::string ProjectFileLimitText(TProjectFileLimit ALimit, std::int64_t AValue)
{
    const TLimitRow& row = RowOf(ALimit);
    return AppMessageTextFmt("%s: limit pliku %s, projekt ma %s, o %s za duzo.",
                             {AppMessageText(row.Label), AppNumberText(row.Value), AppNumberText(AValue),
                              AppNumberText(AValue - row.Value)});
}

// For callers that stop a step by exception. It returns quietly when the step fits, and otherwise
// throws the same text that ProjectFileGrowthRefusal gives.
void CheckProjectFileGrowth(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded, std::string_view AStep)
{
    if (const std::optional<std::string> refusal = ProjectFileGrowthRefusal(ANow, AAdded, AStep))
        throw Exception(*refusal);
}

} // namespace orvik

/*
 * Cuts a character map into fragments of one size, makes a screen of each by duplicating a
 * template screen, and places them in a new world map. Validation works out the layout, planning
 * adds the checks of ids and project-file size, and the proposal looks for a size the plan
 * accepts; none of these changes the target project. SplitMapIntoScreens builds the result in a
 * working project and hands it over at the end. ExecuteScreenWorldMigration uses the plan as the
 * dialog's check and then edits the session's project inside a command.
 */
#include "workspaces/ScreenWorldMigration.h"

#include "model/CharacterGraphics.h"
#include "model/EditorCommandRunner.h"
#include "model/EditorSession.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectNames.h"
#include "model/files/ProjectScreensSection.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace orvik {

namespace screen_world_migration_cpp {
namespace {

std::string Trimmed(const std::string& AText)
{
    return std::string(TrimBlanks(AText));
}

// Rounds up for A of 0 or more and B above 0: 100 columns in fragments of 40 give 139 / 40 = 3.
// Validation refuses zero fragment sizes before it divides by them.
std::int64_t CeilDiv(std::int64_t A, std::int64_t B)
{
    return (A + B - 1) / B;
}

// What the split names and describes its screens and its world map with (columns and rows from 1).
std::string SplitScreenName(const std::string& APrefix, std::int64_t AColumn, std::int64_t ARow)
{
    // The column comes first: with the prefix Level, the third screen of the second row is named
    // "Level 3,2".
    return Format("%s %d,%d", {APrefix, AColumn, ARow});
}

std::string SplitScreenDescription(const std::string& AMapName, std::int64_t AColumn, std::int64_t ARow)
{
    return AppMessageTextFmt("Fragment %d,%d mapy znakowej \"%s\".", {AColumn, ARow, AMapName});
}

std::string SplitWorldMapDescription(const std::string& AMapName)
{
    return AppMessageTextFmt("Utworzona z mapy znakowej \"%s\".", {AMapName});
}

void Show(const std::function<void(const std::string&)>& ASlot, const std::string& AText)
{
    // Calling an empty std::function throws, so a slot the caller left unset is skipped here.
    if (ASlot) ASlot(AText);
}

// Whether a counter hands out ACount ids one after another: it never hands out 0 and stops once it
// wrapped, with the model's own message.
void RequireIds(std::uint32_t ACounter, std::uint64_t ACount, std::string_view AExhausted)
{
    // The sum is formed in 64 bits so that it cannot wrap. A counter at 0xFFFFFFFE can still give
    // one id, which leaves it at 0xFFFFFFFF, but a request for two is refused.
    if (ACounter == 0 || std::uint64_t(ACounter) + ACount > 0xFFFFFFFFull)
        throw EScreenWorldError(AppMessageText(AExhausted));
}

// The pixels of a glyph as a screen of the mode shows them, cell width by 8, row by row; made
// once per character the split meets.
class TGlyphBlocks {
public:
    // Holds one slot for each possible character of each set, all empty at first. The document is
    // kept by reference, so it has to outlive this object, and a glyph changed after its first use
    // would not be drawn anew.
    TGlyphBlocks(const TCharacterDocument& ADocument, TAtariGraphicsMode AMode, int ACellWidth, int ACellHeight)
        : FDocument(ADocument), FMode(AMode), FCellWidth(ACellWidth), FCellHeight(ACellHeight),
          FBlocks(static_cast<std::size_t>(ADocument.CharacterSetCount()) * CharacterSetCapacity)
    {
    }

    // Null when the cell has nothing to draw: its pixels stay 0.
    const std::uint8_t* Block(const TCharacterCellRef& ACell)
    {
        // This test comes before the lookup because it also proves that the set index lies within
        // the document, and so within FBlocks.
        if (!IsDrawableMapCell(ACell, FDocument)) return nullptr;
        std::vector<std::uint8_t>& block =
            FBlocks[std::size_t(ACell.CharacterSetIndex) * CharacterSetCapacity + ACell.CharacterIndex];
        // An empty block means the glyph has not been drawn yet. FBlocks is never resized after
        // construction and a block is sized only once, so a pointer handed out stays valid as long
        // as this object lives.
        if (block.empty()) {
            const TCharacterTile glyph = FDocument.GetCharacterSet(ACell.CharacterSetIndex).TileAt(ACell.CharacterIndex);
            block.resize(std::size_t(FCellWidth) * std::size_t(FCellHeight));
            // The inverse bit lives only in the screen byte, not in the pixels.
            for (int gy = 0; gy < FCellHeight; ++gy)
                for (int gx = 0; gx < FCellWidth; ++gx)
                    block[std::size_t(gy * FCellWidth + gx)] =
                        CharacterPixelFromByte(FMode, glyph.Data[static_cast<std::size_t>(gy)], gx);
        }
        return block.data();
    }

private:
    const TCharacterDocument& FDocument;
    const TAtariGraphicsMode FMode;
    const int FCellWidth;
    const int FCellHeight;
    std::vector<std::vector<std::uint8_t>> FBlocks;
};

// The figures of a split that follow from its layout alone.
TScreenWorldMigrationReport SplitReport(const TScreenWorldMigrationSource& ASource,
                                        const TScreenWorldMigrationOptions& AOptions,
                                        const TScreenWorldMigrationLayout& ALayout)
{
    // The background count, the first screen id and the world map id are not known from the
    // layout, so they keep their defaults until the caller fills them in.
    TScreenWorldMigrationReport report;
    report.SourceWidthChars = static_cast<std::uint32_t>(ASource.Map->WidthChars());
    report.SourceHeightChars = static_cast<std::uint32_t>(ASource.Map->HeightChars());
    report.ScreenWidthChars = AOptions.ScreenWidthChars;
    report.ScreenHeightChars = AOptions.ScreenHeightChars;
    report.WorldWidthScreens = static_cast<std::uint32_t>(ALayout.ScreensAcross);
    report.WorldHeightScreens = static_cast<std::uint32_t>(ALayout.ScreensDown);
    report.NewScreenCount = static_cast<std::uint32_t>(ALayout.ScreensAcross * ALayout.ScreensDown);
    return report;
}

// The named messages of the model, raised here before a split that would run out of ids.
constexpr std::string_view ScreenIdsExhausted = AppMessageDefault("Wyczerpano identyfikatory ekranow.");
constexpr std::string_view MapIdsExhausted = AppMessageDefault("Wyczerpano identyfikatory map.");


} // namespace
} // namespace screen_world_migration_cpp

// Raises EScreenWorldError at the first rule that fails and otherwise returns the cell size and
// the number of screens each way. The null checks come first because the later rules read through
// those pointers. Whether the template belongs to the project is not checked here;
// PlanScreenWorldMigration and AddScreensFromMap do that themselves.
TScreenWorldMigrationLayout ValidateScreenWorldMigration(const TScreenWorldMigrationSource& ASource,
                                                         const TScreenWorldMigrationOptions& AOptions,
                                                         const TScreenWorldProject* ATargetProject)
{
    using namespace screen_world_migration_cpp;
    if (ASource.Map == nullptr) throw EScreenWorldError(AppMessageText("Brak mapy znakowej do konwersji."));
    if (ASource.CharacterDocument == nullptr || ASource.CharacterDocument->CharacterSetCount() == 0)
        throw EScreenWorldError(AppMessageText("Brak charsetu potrzebnego do konwersji mapy."));
    if (ASource.TemplateScreen == nullptr)
        throw EScreenWorldError(AppMessageText("Brak ekranu wzorcowego dla konwersji."));
    if (ATargetProject == nullptr || ASource.SourceProject == nullptr)
        throw EScreenWorldError(AppMessageText("Brak projektu docelowego dla konwersji."));
    const TAtariGraphicsMode mode = ASource.TemplateScreen->GraphicsMode();
    if (!GetAtariGraphicsModeInfo(mode).CharacterMode)
        throw EScreenWorldError(AppMessageText("Ekran wzorcowy musi korzystac z trybu znakowego."));
    // Has to precede the divisions below, which use both sizes as divisors.
    if (AOptions.ScreenWidthChars == 0 || AOptions.ScreenHeightChars == 0)
        throw EScreenWorldError(AppMessageText("Rozmiar fragmentu ekranowego musi byc dodatni."));
    // Tested after trimming, since the split uses the trimmed names: a prefix of blanks alone
    // would leave nothing in front of the numbers.
    if (Trimmed(AOptions.ScreenNamePrefix).empty())
        throw EScreenWorldError(AppMessageText("Nazwa ekranow nie moze byc pusta."));
    if (Trimmed(AOptions.WorldMapName).empty())
        throw EScreenWorldError(AppMessageText("Nazwa mapy swiata nie moze byc pusta."));
    TScreenWorldMigrationLayout layout;
    layout.CellWidth = CharacterCellWidth(mode);
    layout.CellHeight = CharacterCellHeight(mode);
    // The limit counts pixels, so the characters allowed depend on the cell width of the
    // template's mode: 40 characters of 8 pixels make a fragment 320 wide.
    if (AOptions.ScreenWidthChars * layout.CellWidth > ScreenWorldMigrationMaxFragmentPixels)
        throw EScreenWorldError(AppMessageTextFmt("Szerokosc fragmentu przekracza limit %d pikseli.",
                                                  {ScreenWorldMigrationMaxFragmentPixels}));
    if (AOptions.ScreenHeightChars * layout.CellHeight > ScreenWorldMigrationMaxFragmentPixels)
        throw EScreenWorldError(AppMessageTextFmt("Wysokosc fragmentu przekracza limit %d pikseli.",
                                                  {ScreenWorldMigrationMaxFragmentPixels}));
    // Fragments that reach past the map's edge count as whole screens. A map of 100 x 50
    // characters cut into 40 x 24 gives 3 across and 3 down, 9 screens in all.
    const std::int64_t across = screen_world_migration_cpp::CeilDiv(ASource.Map->WidthChars(), AOptions.ScreenWidthChars);
    const std::int64_t down = screen_world_migration_cpp::CeilDiv(ASource.Map->HeightChars(), AOptions.ScreenHeightChars);
    const std::int64_t screens = across * down;
    if (screens > ScreenWorldMigrationMaxScreens)
        throw EScreenWorldError(AppMessageTextFmt("Konwersja utworzylaby zbyt wiele ekranow: %d.", {screens}));
    // Each new screen holds a picture and a mask of a byte per pixel; keep the whole split
    // within what one picture may hold.
    const std::int64_t pixels = screens * AOptions.ScreenWidthChars * layout.CellWidth * AOptions.ScreenHeightChars *
                                layout.CellHeight;
    // The product starts from the 64-bit screen count, so all of it is formed in 64 bits. Nine
    // screens of 40 x 24 characters with 8 x 8 cells come to 9 * 320 * 192 = 552960 pixels.
    if (pixels > MaxImagePixelCount)
        throw EScreenWorldError(AppMessageTextFmt("Ekrany z konwersji bylyby za duze: %d pikseli.", {pixels}));
    // What the file stores of the names, the longest of each kind: the last screen's has the most digits.
    for (const std::string& name :
         {Trimmed(AOptions.WorldMapName), SplitScreenName(Trimmed(AOptions.ScreenNamePrefix), across, down)})
        if (const std::optional<std::string> refusal = ProjectNameRefusal(name)) throw EScreenWorldError(*refusal);
    // The last fragment has the largest column and row, so its description is the longest among
    // the screens. Checking it and the world map's covers every description the split writes.
    const std::size_t description = std::max(SplitWorldMapDescription(ASource.Map->Name()).size(),
                                             SplitScreenDescription(ASource.Map->Name(), across, down).size());
    if (description > ProjectMaxNameBytes)
        throw EScreenWorldError(AppMessageTextFmt(
            "Opisy ekranow i mapy swiata z podzialu przytaczaja nazwe mapy znakowej i mialyby %s bajtow, a plik "
            "projektu zapisuje do %s bajtow. Skroc nazwe mapy znakowej.",
            {AppNumberText(static_cast<std::int64_t>(description)),
             AppNumberText(static_cast<std::int64_t>(ProjectMaxNameBytes))}));
    layout.ScreensAcross = static_cast<int>(across);
    layout.ScreensDown = static_cast<int>(down);
    return layout;
}

// The set index is tested before GetCharacterSet is called with it, so the order of the conditions
// matters. A cell with any flag set is not drawn, whatever character it names.
bool IsDrawableMapCell(const TCharacterCellRef& ACell, const TCharacterDocument& ADocument)
{
    return ACell.Flags == 0 && ACell.CharacterSetIndex < ADocument.CharacterSetCount() &&
           ACell.CharacterIndex < ADocument.GetCharacterSet(ACell.CharacterSetIndex).Count();
}

// Rebuilds AScreen as one fragment: picture, mask, character screen and layout. The screen must
// already have its id, name, mode and color registers, because all of them are read from it here.
// AFirstRow and AFirstColumn count map cells, so the third fragment of the second row at 40 x 24
// starts at row 24, column 80. ABackgroundCellCount is added to and not reset, which lets a caller
// total it over many fragments.
void FillScreenFromMapFragment(const TScreenWorldMigrationSource& ASource,
                               const TScreenWorldMigrationOptions& AOptions,
                               const TScreenWorldMigrationLayout& ALayout, TScreenDocument& AScreen, int AFirstRow,
                               int AFirstColumn, std::uint32_t& ABackgroundCellCount)
{
    const TCharacterMap& map = *ASource.Map;
    const int w = AOptions.ScreenWidthChars;
    const int h = AOptions.ScreenHeightChars;
    const int cellWidth = ALayout.CellWidth, cellHeight = ALayout.CellHeight;
    const std::size_t pixelWidth = std::size_t(cellWidth) * std::size_t(w);
    AScreen.Image().Resize(cellWidth * w, cellHeight * h, true);
    AScreen.Image().SetMaxPixelValue(MaxPixelValueForMode(AScreen.GraphicsMode()));
    AScreen.Mask().Resize(cellWidth * w, cellHeight * h, true);
    // The template's guides on the fragment's canvas: one beyond it could not be saved.
    AScreen.NormalizeGuides();

    TCharacterDocument& document = AScreen.CharacterDocument();
    // The source document brings the character sets. The mode and registers are set again
    // afterwards because they have to be those of the screen, which may differ from the source's.
    document.Assign(ASource.CharacterDocument);
    document.SetGraphicsMode(AScreen.GraphicsMode());
    document.SetColorRegisters(AScreen.ColorRegisters());
    document.Screen().Resize(w, h);

    // The pixels are drawn here a glyph block at a time and stored in one go.
    screen_world_migration_cpp::TGlyphBlocks glyphs(*ASource.CharacterDocument, AScreen.GraphicsMode(), cellWidth,
                                                    cellHeight);
    // Starts as all zeros, one byte per pixel and row after row, so cells for which Block returns
    // null need no drawing.
    std::vector<std::uint8_t> pixels(pixelWidth * std::size_t(cellHeight) * std::size_t(h), 0);
    std::vector<std::uint8_t> screenBytes(std::size_t(w) * std::size_t(h));
    TCharacterMap layout(AScreen.Id(), AScreen.Name(), TCharacterMapKind::cmkAtariScreen, w, h,
                         ASource.BackgroundCell);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int column = AFirstColumn + x;
            const int row = AFirstRow + y;
            TCharacterCellRef cell;
            // Cells past the right or bottom edge of the map take the background cell. With a map
            // 100 wide and fragments of 40, the third fragment starts at column 80, so its x from
            // 20 to 39 is background.
            if (column < map.WidthChars() && row < map.HeightChars())
                cell = map.GetCell(column, row);
            else {
                cell = ASource.BackgroundCell;
                ++ABackgroundCellCount;
            }
            layout.SetCell(x, y, cell);
            // The layout above keeps the whole cell, while the character screen gets one byte per
            // cell and one character set per row.
            screenBytes[std::size_t(y) * std::size_t(w) + std::size_t(x)] = cell.ScreenByte();
            // The first cell of a row decides the row's character set.
            if (x == 0) document.Screen().SetLineCharacterSet(y, cell.CharacterSetIndex);
            if (const std::uint8_t* block = glyphs.Block(cell)) {
                // Points at the top left pixel of the cell. For x = 3, y = 2 with 8 x 8 cells and
                // a fragment 320 pixels wide that is 2 * 8 * 320 + 3 * 8 = 5144; each further
                // glyph row lies pixelWidth bytes on.
                std::uint8_t* target = pixels.data() + std::size_t(y) * std::size_t(cellHeight) * pixelWidth +
                                       std::size_t(x) * std::size_t(cellWidth);
                for (int gy = 0; gy < cellHeight; ++gy)
                    std::copy_n(block + gy * cellWidth, cellWidth, target + std::size_t(gy) * pixelWidth);
            }
        }
    document.Screen().SetCells(screenBytes);
    AScreen.Image().StorePixels(pixels);
    AScreen.SetCharacterLayout(&layout);
    AScreen.MarkChanged();
}

// Estimates what the split would add to the project file without making all its screens. ALayout
// has to come from ValidateScreenWorldMigration for the same source and options, as nothing is
// checked again here.
TProjectFileTotals ScreenWorldMigrationGrowth(const TScreenWorldMigrationSource& ASource,
                                              const TScreenWorldMigrationOptions& AOptions,
                                              const TScreenWorldMigrationLayout& ALayout, const TProjectFileTotals& ANow)
{
    using namespace screen_world_migration_cpp;
    const TCharacterMap& map = *ASource.Map;
    // The first screen made as the split makes it, on a copy of the template; every other one is
    // counted by the writers as that screen under its own names, since the fragments differ only
    // in what their pixels and cells hold.
    TScreenWorldProject scratch;
    // The 1 x 1 size only gets the screen created; Assign then brings in the template, whose mode
    // and registers the fill below needs.
    TScreenDocument& sample = scratch.AddScreenWithId(ASource.TemplateScreen->Id(), ASource.TemplateScreen->Name(), 1, 1);
    sample.Assign(ASource.TemplateScreen);
    const std::string prefix = Trimmed(AOptions.ScreenNamePrefix);
    // Has to come before the fill, which gives the character layout the name the screen has at
    // that moment.
    sample.SetName(SplitScreenName(prefix, 1, 1));
    // The fill needs a counter to add to; its value is not used in this measurement.
    std::uint32_t background = 0;
    FillScreenFromMapFragment(ASource, AOptions, ALayout, sample, 0, 0, background);

    const std::size_t screens = static_cast<std::size_t>(ALayout.ScreensAcross) * ALayout.ScreensDown;
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
    names.reserve(screens);
    descriptions.reserve(screens);
    TScreensStandIns made;
    made.Added.reserve(screens);
    for (int r = 1; r <= ALayout.ScreensDown; ++r)
        for (int c = 1; c <= ALayout.ScreensAcross; ++c) {
            names.push_back(SplitScreenName(prefix, c, r));
            descriptions.push_back(SplitScreenDescription(map.Name(), c, r));
        }
    // Each entry describes the same sample under another name and description, so the pixels of
    // only one fragment are held however many screens the split has.
    for (std::size_t i = 0; i < screens; ++i) {
        TScreenFileSource screen = TScreenFileSource::Of(sample);
        // The split names each layout as its screen.
        screen.LayoutTakesName = true;
        screen.Rename(names[i]);
        screen.NewDescription = descriptions[i];
        made.Added.push_back(screen);
    }
    const std::string mapName = Trimmed(AOptions.WorldMapName);
    const std::string mapDescription = SplitWorldMapDescription(map.Name());
    made.AddedMaps.push_back({mapName, mapDescription, ALayout.ScreensAcross, ALayout.ScreensDown});
    // Measured beside one screen of nothing, so that the section's own bytes are there before.
    TScreenWorldProject aside;
    aside.AddScreen(std::string(), 1, 1);
    // The two measurements differ only by the screens and the map listed in made, so what the
    // near-empty project itself takes is in both.
    return ProjectFileGrowthAside(ANow, MeasureProjectFile(&aside, nullptr), MeasureProjectFile(&aside, nullptr, made));
}

// Raises on the first obstacle and changes nothing. The cheap rules on layout, template and ids
// run before the file measurement, which has to draw a sample fragment.
TScreenWorldMigrationReport PlanScreenWorldMigration(const TScreenWorldMigrationSource& ASource,
                                                     const TScreenWorldMigrationOptions& AOptions,
                                                     const TScreenWorldProject* ATargetProject)
{
    using namespace screen_world_migration_cpp;
    const TScreenWorldMigrationLayout layout = ValidateScreenWorldMigration(ASource, AOptions, ATargetProject);
    const TScreenWorldProject& project = *ASource.SourceProject;
    if (project.FindScreenById(ASource.TemplateScreen->Id()) == nullptr)
        throw EScreenWorldError(AppMessageText("Ekran wzorcowy nie nalezy do projektu bazowego."));
    const std::uint32_t screens = static_cast<std::uint32_t>(layout.ScreensAcross * layout.ScreensDown);
    // The split takes one map id and one screen id per fragment. Checking them up front keeps it
    // from running out halfway through.
    RequireIds(project.NextMapId(), 1, MapIdsExhausted);
    RequireIds(project.NextScreenId(), screens, ScreenIdsExhausted);
    // A project the file could not hold could not be saved either: refused before the question.
    const TProjectFileTotals now =
        ASource.Session != nullptr ? MeasureProjectFile(*ASource.Session) : MeasureProjectFile(&project, nullptr);
    CheckProjectFileGrowth(now, ScreenWorldMigrationGrowth(ASource, AOptions, layout, now),
                           AppMessageText("Podzial mapy na ekrany"));

    // For a 100 x 50 map in nine screens of 40 x 24 the background count is 8640 - 5000 = 3640,
    // the same total that FillScreenFromMapFragment reaches cell by cell.
    TScreenWorldMigrationReport report = SplitReport(ASource, AOptions, layout);
    // The fragments cover every map cell once; the rest of them is background.
    report.BackgroundCellCount = screens * AOptions.ScreenWidthChars * AOptions.ScreenHeightChars -
                                 report.SourceWidthChars * report.SourceHeightChars;
    // These ids are read from the counters ahead of time; AddScreensFromMap later reports the ids
    // the new screens and map really got.
    report.FirstScreenId = project.NextScreenId();
    report.NewWorldMapId = project.NextMapId();
    return report;
}

// Only the size is searched for; the names stay as given. Without a source project, or when no
// tried size passes, the result is empty.
std::optional<TScreenWorldMigrationOptions> ProposeScreenWorldMigrationSize(
    const TScreenWorldMigrationSource& ASource, const TScreenWorldMigrationOptions& AOptions,
    const TScreenWorldProject* ATargetProject)
{
    if (ASource.SourceProject == nullptr) return std::nullopt;
    const TProjectFileTotals now = ASource.Session != nullptr ? MeasureProjectFile(*ASource.Session)
                                                              : MeasureProjectFile(ASource.SourceProject, nullptr);
    // The whole plan draws a fragment and counts its bytes; it runs only for sizes whose counts
    // fit, which are few before one passes.
    constexpr int MaxPlans = 8;
    int plans = 0;
    TScreenWorldMigrationOptions tried = AOptions;
    // Tests one size in two stages: first the rules and the bare counts, then the full plan. It
    // writes the size into the shared tried options, which already carry the names.
    const auto fits = [&](int AWidthChars, int AHeightChars) {
        tried.ScreenWidthChars = static_cast<std::uint16_t>(AWidthChars);
        tried.ScreenHeightChars = static_cast<std::uint16_t>(AHeightChars);
        try {
            const TScreenWorldMigrationLayout layout = ValidateScreenWorldMigration(ASource, tried, ATargetProject);
            const std::int64_t screens = std::int64_t{layout.ScreensAcross} * layout.ScreensDown;
            const std::int64_t cells = std::int64_t{AWidthChars} * AHeightChars;
            // A 3 x 3 split at 40 x 24 characters adds 9 screens, 1 world map, 9 world-map cells
            // and 9 * 960 = 8640 layout cells. Names are left out of this first count and are
            // weighed by the plan.
            const TProjectFileTotals added{.Screens = screens,
                                           .WorldMaps = 1,
                                           .ScreenPixels = screens * cells * layout.CellWidth * layout.CellHeight,
                                           .WorldMapCells = screens,
                                           .LayoutCells = screens * cells};
            // Once eight plans have been run, every further size counts as not fitting. That
            // bounds the time of the search, which may then end without a proposal.
            if (ProjectFileGrowthRefusal(now, added, {}) || plans >= MaxPlans) return false;
            ++plans;
            PlanScreenWorldMigration(ASource, tried, ATargetProject);
            return true;
        } catch (const Exception&) {
            // A refusal raised by the validation or the plan concerns this size alone, so it
            // becomes a plain no and the search can go on.
            return false;
        }
    };
    const std::optional<TUnitSize> size = ProposeFittingSize(AOptions.ScreenWidthChars, AOptions.ScreenHeightChars, fits);
    if (!size) return std::nullopt;
    // The options hold whichever size was tested last, which need not be the one chosen, so the
    // result is written back.
    tried.ScreenWidthChars = static_cast<std::uint16_t>(size->Columns);
    tried.ScreenHeightChars = static_cast<std::uint16_t>(size->Rows);
    return tried;
}

// Adds the world map and its screens straight to AProject and takes nothing back when an exception
// stops it midway. Its callers here therefore run it on a working project or inside a command that
// can restore the project. AReport is cleared at the start and filled only at the end, so a failed
// run leaves it empty.
void AddScreensFromMap(const TScreenWorldMigrationSource& ASource, const TScreenWorldMigrationOptions& AOptions,
                       TScreenWorldProject& AProject, TScreenWorldMigrationReport& AReport,
                       const TWorkProgress& AProgress)
{
    using namespace screen_world_migration_cpp;
    AReport = {};
    const TScreenWorldMigrationLayout layout = ValidateScreenWorldMigration(ASource, AOptions, &AProject);
    const TCharacterMap& map = *ASource.Map;
    // Looked up by id because AProject may be a working project, in which the template is a
    // different object from the one ASource points to.
    const TScreenDocument* templateScreen = AProject.FindScreenById(ASource.TemplateScreen->Id());
    if (templateScreen == nullptr)
        throw EScreenWorldError(AppMessageText("Ekran wzorcowy nie nalezy do projektu bazowego."));

    TScreenWorldMigrationReport report = SplitReport(ASource, AOptions, layout);
    const int across = layout.ScreensAcross;
    const int down = layout.ScreensDown;
    const std::int64_t count = std::int64_t(across) * down;
    if (AProgress) AProgress(0, count);
    TWorldMap& worldMap = AProject.AddMap(Trimmed(AOptions.WorldMapName), across, down);
    worldMap.SetDescription(SplitWorldMapDescription(map.Name()));
    const std::string prefix = Trimmed(AOptions.ScreenNamePrefix);
    for (int r = 0; r < down; ++r)
        for (int c = 0; c < across; ++c) {
            // The template pointer and the world map reference are held through the whole loop, so
            // this relies on the project keeping existing screens and maps in place while it adds
            // new ones.
            TScreenDocument& screen = AProject.DuplicateScreen(templateScreen, SplitScreenName(prefix, c + 1, r + 1));
            screen.SetDescription(SplitScreenDescription(map.Name(), c + 1, r + 1));
            FillScreenFromMapFragment(ASource, AOptions, layout, screen, r * AOptions.ScreenHeightChars,
                                      c * AOptions.ScreenWidthChars, report.BackgroundCellCount);
            // Every screen of the new map is the template cut to one size, so the map's rule of
            // one output size holds without placing each through the check of all placed before.
            worldMap.SetScreenId(c, r, screen.Id());
            // Id 0 marks a report not yet filled, so only the first screen made sets this.
            if (report.FirstScreenId == 0) report.FirstScreenId = screen.Id();
            // Counts finished screens row by row: with 3 across, the last screen of the second row
            // reports 1 * 3 + 2 + 1 = 6 of 9, and the last of all reports the full count.
            if (AProgress) AProgress(std::int64_t(r) * across + c + 1, count);
        }
    report.NewWorldMapId = worldMap.Id();
    AReport = report;
}

// The plan is run for its checks alone and its report is dropped. The screens are made in a
// working project assigned from the source project, and the target takes it over only after the
// last one succeeded, so an exception before that leaves the target as it was.
void SplitMapIntoScreens(const TScreenWorldMigrationSource& ASource, const TScreenWorldMigrationOptions& AOptions,
                         TScreenWorldMigrationReport& AReport, TScreenWorldProject* ATargetProject)
{
    AReport = {};
    PlanScreenWorldMigration(ASource, AOptions, ATargetProject);
    TScreenWorldProject work;
    work.Assign(ASource.SourceProject);
    TScreenWorldMigrationReport report;
    AddScreensFromMap(ASource, AOptions, work, report);
    ATargetProject->TakeOver(work);
    AReport = report;
}

// The eight figures follow the placeholders in order, width before height in each pair, so a
// change to the text has to keep that order.
std::string FormatScreenWorldMigrationSummary(const TScreenWorldMigrationReport& AReport)
{
    return AppMessageTextFmt("Mapa zrodlowa: %dx%d znakow\r\nRozmiar ekranu: %dx%d znakow\r\nUklad mapy swiata: %dx%d "
                             "ekranow\r\nNowe ekrany: %d\r\nKomorki uzupelnione tlem: %d",
                             {AReport.SourceWidthChars, AReport.SourceHeightChars, AReport.ScreenWidthChars,
                              AReport.ScreenHeightChars, AReport.WorldWidthScreens, AReport.WorldHeightScreens,
                              AReport.NewScreenCount, AReport.BackgroundCellCount});
}

std::string ScreenWorldMigrationQuestion(const TScreenWorldMigrationReport& AReport)
{
    return FormatScreenWorldMigrationSummary(AReport) + "\r\n\r\n" +
           AppMessageText("Dotychczasowa mapa znakowa i istniejace ekrany zostana zachowane.") + "\r\n" +
           AppMessageText("Dodac nowe ekrany i mape swiata do projektu?");
}

// True only when the screens were added; a cancelled dialog, a refused plan, an unconfirmed
// command and an error all give false. A null map or one of another kind returns without a
// message, while an unsuitable mode or a lack of character sets is told to the user.
bool ExecuteScreenWorldMigration(TEditorSession& ASession, const TCharacterMap* AMap,
                                 const TScreenWorldMigrationPort& APort)
{
    using namespace screen_world_migration_cpp;
    if (AMap == nullptr || AMap->Kind() != TCharacterMapKind::cmkMap) return false;
    if (!GetAtariGraphicsModeInfo(ASession.GraphicsMode()).CharacterMode ||
        ASession.CharacterDocument().CharacterSetCount() == 0) {
        Show(APort.ShowInformation,
             AppMessageText("Konwersja mapy wymaga aktywnego znakowego trybu graficznego i charsetu."));
        return false;
    }

    TScreenWorldMigrationOptions defaults;
    // Proposes fragments of 40 x 24 characters, or less where the map itself is smaller: a map of
    // 100 x 20 starts with 40 x 20.
    defaults.ScreenWidthChars = std::min<std::uint16_t>(AMap->WidthChars(), 40);
    defaults.ScreenHeightChars = std::min<std::uint16_t>(AMap->HeightChars(), 24);
    defaults.ScreenNamePrefix = AppMessageTextFmt("%s ekran", {AMap->Name()});
    defaults.WorldMapName = AMap->Name();
    TActiveScreenContext& context = ASession.ActiveScreenContext();
    TScreenWorldMigrationReport report;
    std::uint32_t activeScreenId = 0;
    TScreenWorldMigrationSource source;
    // The options planned last; the summary needs the counts alone, the screens are made once the
    // person agreed.
    std::optional<TScreenWorldMigrationOptions> planned;
    const auto plan = [&](const TScreenWorldMigrationOptions& AOptions, std::string& AError) {
        // Cleared first, so that a plan that fails leaves no options marked as planned.
        planned.reset();
        try {
            // Runs before the active screen is read, and the source is gathered anew on each plan,
            // so the template is the screen as it stands at that moment.
            if (APort.CaptureActiveScreen) APort.CaptureActiveScreen();
            activeScreenId = context.ActiveScreenId();
            source = {AMap, &ASession.CharacterDocument(), context.ActiveScreen(), &context.Project(),
                      ASession.TileProject().BackgroundCell(), &ASession};
            report = PlanScreenWorldMigration(source, AOptions, &context.Project());
        } catch (const Exception& e) {
            AError = e.what();
            return false;
        }
        planned = AOptions;
        return true;
    };
    // Run right after the plan refused AOptions, so the source is the one it planned with.
    const auto propose = [&](const TScreenWorldMigrationOptions& AOptions) {
        return ProposeScreenWorldMigrationSize(source, AOptions, &context.Project());
    };
    // The plan is the dialog's check: a refused split is told while the dialog keeps the entries,
    // or takes the screen size that fits where there is one.
    const TDialogAcceptCheck<TScreenWorldMigrationOptions> check(plan, propose);
    // The dialog opens with a screen size that fits.
    if (std::string ignored; !plan(defaults, ignored))
        if (const std::optional<TScreenWorldMigrationOptions> fitting = check.Proposal(defaults)) defaults = *fitting;
    TScreenWorldMigrationOptions options = defaults;
    // Without a dialog slot the defaults are taken as the answer.
    if (APort.ShowOptionsDialog && !APort.ShowOptionsDialog(defaults, check, options)) return false;
    // The dialog may have last checked other options than it returned, or none that passed. The
    // command below uses source and report, so both have to come from a plan of exactly these
    // options.
    if (planned != options) {
        std::string error;
        if (!plan(options, error)) {
            Show(APort.ShowError, error);
            return false;
        }
    }

    TEditorCommand command;
    command.Description = AppMessageText("Podzial mapy na ekrany");
    command.Question = ScreenWorldMigrationQuestion(report);
    // Captures the locals of this function by reference, so it may run only while this function is
    // still active.
    command.Execute = [&]() -> TEditorSessionChange {
        // Straight into the project: the undo step pushed before holds it as it was.
        const std::unique_ptr<IWorkIndicator> work = BeginWork(APort.BeginWork);
        AddScreensFromMap(source, options, context.Project(), report, WorkProgressOf(work.get()));
        context.AdoptLoadedProject(activeScreenId, false);
        return TEditorSessionChange::Create({TEditorSessionChangePart::escScreenContext});
    };
    try {
        // Any result but ecrDone ends here without a message and without refreshing the lists.
        if (RunEditorCommand(ASession, command, APort.Confirm) != TEditorCommandResult::ecrDone) return false;
    } catch (const Exception& e) {
        // The project is as it was: the command put it back from its undo step.
        Show(APort.ShowError, e.what());
        return false;
    }

    // Reached only once the screens are in the project. Each slot is optional, so a caller may
    // connect just the ones it needs.
    if (APort.RefreshScreenList) APort.RefreshScreenList();
    if (APort.RefreshWorldMapList) APort.RefreshWorldMapList();
    if (APort.UpdateCaption) APort.UpdateCaption();
    if (APort.UpdateStatus) APort.UpdateStatus();
    if (APort.ShowInformation) {
        // The figures come from AddScreensFromMap, which replaced the planned report with its own.
        APort.ShowInformation(AppMessageTextFmt("Dodano %d ekranow oraz mape swiata %dx%d.",
                                                {report.NewScreenCount, report.WorldWidthScreens,
                                                 report.WorldHeightScreens}));
    }
    return true;
}

} // namespace orvik

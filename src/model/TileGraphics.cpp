/*
 * Implements tiles and maps made of character cells: a project owns tile sets and maps, a set owns
 * its tiles, and tiles and maps share one grid base that checks positions and tracks changes.
 * Items are held through unique_ptr, so a reference to one survives additions to its list. New
 * items take ids from counters that move on only after the item is stored. StampTile copies tile
 * cells into a map, ReconcileCharacterReferences repoints cells when the character document is
 * replaced, and Validate reports problems without changing the model.
 */
#include "model/TileGraphics.h"
#include "model/IdCounter.h"

#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/GridResize.h"
#include "model/Revision.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>
#include <atomic>

namespace orvik {

namespace {

// Row by row layout: x 3, y 2 in a grid 10 wide gives 23. The position must already be checked,
// because a negative value would turn into a huge index.
std::size_t CellIndex(int AX, int AY, int AWidth)
{
    return static_cast<std::size_t>(AY) * static_cast<std::size_t>(AWidth) + static_cast<std::size_t>(AX);
}

// Lets a constructor refuse id 0 before its grid is built. The message is a default.
int RequireNonZeroId(std::uint32_t AId, std::string_view AMessage, int AWidthChars)
{
    if (AId == 0) throw ETileGraphicsError(AppMessageText(AMessage));
    // The width passes through unchanged so that the id check can sit in the argument list of the
    // base constructor.
    return AWidthChars;
}

// Ids are handed out from a counter that starts at 1; 0 means the id space is used up.
// What the ids are for is a message default.
std::uint32_t PeekNextTileGraphicsId(std::uint32_t ANext, std::string_view AWhat)
{
    if (ANext == 0)
        throw ETileGraphicsError(AppMessageTextFmt("Brak wolnych identyfikatorow dla: %s.", {AppMessageText(AWhat)}));
    // The callers store id + 1 afterwards. Once 4294967295 has been handed out, that sum wraps to
    // 0 and the next request throws instead of repeating an id.
    return ANext;
}

// One counter serves all grids. The atomic increment gives each call its own number, starting at
// 1, even when threads call it at the same time.
std::uint64_t NextContentStamp()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TCharacterCellGrid::TCharacterCellGrid(int AWidthChars, int AHeightChars, const TCharacterCellRef& AFillCell)
{
    Resize(AWidthChars, AHeightChars, TTileResizeAnchor::traTopLeft, AFillCell);
    // Resize checks the size, fills the cells and moves the revision; the revision is then set to
    // a fixed start value.
    FRevision = 1;
}

// A copy keeps the source's revision but gets its own content stamp, so the revision alone cannot
// tell the two grids apart while the stamp can.
TCharacterCellGrid::TCharacterCellGrid(const TCharacterCellGrid& ASource)
    : FWidthChars(ASource.FWidthChars), FHeightChars(ASource.FHeightChars), FCells(ASource.FCells),
      FRevision(ASource.FRevision), FContentStamp(NextContentStamp())
{
}

TCharacterCellGrid& TCharacterCellGrid::operator=(const TCharacterCellGrid& ASource)
{
    // Assigning a grid to itself changes no content, so it must not produce a new stamp either.
    if (this == &ASource) return *this;
    FWidthChars = ASource.FWidthChars;
    FHeightChars = ASource.FHeightChars;
    FCells = ASource.FCells;
    FRevision = ASource.FRevision;
    FContentStamp = NextContentStamp();
    return *this;
}

// Refuses sizes before anything is allocated or narrowed to 16 bits. The product is taken in 64
// bits because 65535 x 65535 is 4,294,836,225, more than an int can hold.
void TCharacterCellGrid::CheckSize(int AWidthChars, int AHeightChars)
{
    if (AWidthChars <= 0 || AHeightChars <= 0)
        throw ETileGraphicsError(AppMessageText("Rozmiar tilesa lub mapy musi byc dodatni."));
    // A side beyond 16 bits cannot be stored, so it counts as over the limit as well.
    if (AWidthChars > 0xFFFF || AHeightChars > 0xFFFF ||
        static_cast<std::int64_t>(AWidthChars) * AHeightChars > CharacterCellGridMaxCells)
        throw ETileGraphicsError(
            AppMessageTextFmt("Rozmiar tilesa lub mapy przekracza limit %d komorek.", {CharacterCellGridMaxCells}));
}

// The cell accessors call this before CellIndex, since the vector's own indexing does no range
// check.
void TCharacterCellGrid::CheckPosition(int AX, int AY) const
{
    if (AX < 0 || AY < 0 || AX >= FWidthChars || AY >= FHeightChars)
        throw ETileGraphicsError(
            AppMessageTextFmt("Komorka poza zakresem: %d,%d dla rozmiaru %dx%d.",
                              {AX, AY, static_cast<int>(FWidthChars), static_cast<int>(FHeightChars)}));
}

TCharacterCellRef TCharacterCellGrid::GetCell(int AX, int AY) const
{
    CheckPosition(AX, AY);
    return FCells[CellIndex(AX, AY, FWidthChars)];
}

void TCharacterCellGrid::SetCell(int AX, int AY, const TCharacterCellRef& AValue)
{
    CheckPosition(AX, AY);
    auto& cell = FCells[CellIndex(AX, AY, FWidthChars)];
    // Writing an equal value leaves both revision and stamp alone. Code that rewrites a whole
    // grid, such as ReconcileCharacterReferences, relies on this to leave unchanged grids
    // unmarked.
    if (cell.Equals(AValue)) return;
    cell = AValue;
    IncrementRevision(FRevision);
    FContentStamp = NextContentStamp();
}

// Replaces the whole content in row order without changing the size. The length is checked before
// the first write, so refused input leaves the grid untouched.
void TCharacterCellGrid::SetCells(std::span<const TCharacterCellRef> ACells)
{
    if (ACells.size() != FCells.size())
        throw ETileGraphicsError(AppMessageTextFmt(
            "Liczba komorek %d nie odpowiada rozmiarowi %dx%d.",
            {static_cast<std::int64_t>(ACells.size()), static_cast<int>(FWidthChars), static_cast<int>(FHeightChars)}));
    bool changed = false;
    for (std::size_t i = 0; i < ACells.size(); ++i) {
        if (FCells[i].Equals(ACells[i])) continue;
        FCells[i] = ACells[i];
        // The revision moves once for each cell that differs, as it would with separate SetCell
        // calls, while the stamp is renewed once at the end. Three differing cells mean three
        // revision steps and one new stamp.
        IncrementRevision(FRevision);
        changed = true;
    }
    if (changed) FContentStamp = NextContentStamp();
}

void TCharacterCellGrid::Clear(const TCharacterCellRef& AFillCell)
{
    bool changed = false;
    for (auto& cell : FCells) {
        if (!cell.Equals(AFillCell)) {
            cell = AFillCell;
            changed = true;
        }
    }
    // Unlike SetCells, this counts as one revision step however many cells were overwritten.
    if (changed) {
        IncrementRevision(FRevision);
        FContentStamp = NextContentStamp();
    }
}

void TCharacterCellGrid::Resize(int AWidthChars, int AHeightChars, TTileResizeAnchor AAnchor,
                                const TCharacterCellRef& AFillCell)
{
    CheckSize(AWidthChars, AHeightChars);
    // With an unchanged size nothing happens: AFillCell is ignored and revision and stamp stay as
    // they are.
    if (AWidthChars == FWidthChars && AHeightChars == FHeightChars) return;
    // Any anchor other than centre or bottom right is treated as top left.
    const TGridResizeAnchor anchor = AAnchor == TTileResizeAnchor::traCenter        ? TGridResizeAnchor::graCenter
                                     : AAnchor == TTileResizeAnchor::traBottomRight ? TGridResizeAnchor::graEnd
                                                                                    : TGridResizeAnchor::graStart;
    // The new cells are built in a separate array while the old size is still in place, so a
    // failure here leaves the grid as it was.
    TCharacterCellRefArray cells =
        ResizedGridCells(FCells, FWidthChars, FHeightChars, AWidthChars, AHeightChars, anchor, AFillCell);
    // The casts lose nothing, because CheckSize has limited both sides to 0xFFFF.
    FWidthChars = static_cast<std::uint16_t>(AWidthChars);
    FHeightChars = static_cast<std::uint16_t>(AHeightChars);
    FCells = std::move(cells);
    IncrementRevision(FRevision);
    FContentStamp = NextContentStamp();
}

// Takes over size, cells and revision from another grid, but with a fresh stamp. Id, name and kind
// belong to the derived classes, whose Assign methods copy them after this call.
void TCharacterCellGrid::AssignGrid(const TCharacterCellGrid* ASource)
{
    if (ASource == nullptr) throw ETileGraphicsError(AppMessageText("Brak zrodlowej siatki znakowej."));
    if (ASource == this) return;
    CheckSize(ASource->FWidthChars, ASource->FHeightChars);
    FCells = ASource->FCells;
    FWidthChars = ASource->FWidthChars;
    FHeightChars = ASource->FHeightChars;
    FRevision = ASource->FRevision;
    FContentStamp = NextContentStamp();
}

// ---------------------------------------------------------------------------------------------

TMapTileDefinition::TMapTileDefinition(std::uint32_t AId, const std::string& AName, int AWidthChars, int AHeightChars,
                                       const TCharacterCellRef& AFillCell)
    : TCharacterCellGrid(RequireNonZeroId(AId, AppMessageDefault("Id tilesa nie moze byc zerowe."), AWidthChars),
                         AHeightChars, AFillCell),
      FId(AId), FName(AName)
{
}

// The id is copied along with the content. Assigning one tile of a set to another therefore leaves
// two tiles with the same id, which Validate reports and which makes lookup by id ambiguous.
void TMapTileDefinition::Assign(const TMapTileDefinition* ASource)
{
    if (ASource == nullptr) throw ETileGraphicsError(AppMessageText("Brak zrodlowego tilesa."));
    AssignGrid(ASource);
    FId = ASource->FId;
    FName = ASource->FName;
}

// ---------------------------------------------------------------------------------------------

TTileSet::TTileSet(std::uint32_t AId, const std::string& AName) : FId(AId), FName(AName)
{
    if (AId == 0) throw ETileGraphicsError(AppMessageText("Id tilesetu nie moze byc zerowe."));
}

// Makes a deep copy, including the id and the id counter. The set's former tiles are destroyed, so
// references to them must not be used afterwards.
void TTileSet::Assign(const TTileSet* ASource)
{
    if (ASource == nullptr) throw ETileGraphicsError(AppMessageText("Brak zrodlowego tilesetu."));
    if (ASource == this) return;
    // The tiles are cloned into a local list first, so running out of memory while cloning leaves
    // the current tiles in place.
    std::vector<std::unique_ptr<TMapTileDefinition>> tiles;
    tiles.reserve(ASource->FTiles.size());
    for (const auto& tile : ASource->FTiles) tiles.push_back(std::make_unique<TMapTileDefinition>(*tile));
    FTiles = std::move(tiles);
    FId = ASource->FId;
    FName = ASource->FName;
    // Copying the counter keeps ids of tiles already deleted from the source out of use in the
    // copy as well.
    FNextTileId = ASource->FNextTileId;
}

TMapTileDefinition& TTileSet::AddTile(const std::string& AName, int AWidthChars, int AHeightChars,
                                      const TCharacterCellRef& AFillCell)
{
    const std::uint32_t id = PeekNextTileGraphicsId(FNextTileId, AppMessageDefault("tile"));
    auto tile = std::make_unique<TMapTileDefinition>(id, AName, AWidthChars, AHeightChars, AFillCell);
    FTiles.push_back(std::move(tile));
    // Moving the counter last means that a refused size does not use up an id.
    FNextTileId = id + 1;
    return *FTiles.back();
}

TMapTileDefinition& TTileSet::AddTileWithId(std::uint32_t AId, const std::string& AName, int AWidthChars,
                                            int AHeightChars, const TCharacterCellRef& AFillCell)
{
    // Id 0 skips the duplicate search and is refused by the tile's constructor, which has its own
    // message for it.
    if (AId != 0 && FindTileById(AId) != nullptr)
        throw ETileGraphicsError(AppMessageTextFmt("Powtorzony identyfikator tilesa: %d.", {AId}));
    auto tile = std::make_unique<TMapTileDefinition>(AId, AName, AWidthChars, AHeightChars, AFillCell);
    FTiles.push_back(std::move(tile));
    // Runs only once the tile is stored, so a refused tile leaves the counter alone.
    RaiseIdCounterAbove(FNextTileId, AId);
    return *FTiles.back();
}

// The source may be a tile of this same set: adding to FTiles moves only the pointers, so ASource
// stays valid while its cells are read. The copy gets a new id.
TMapTileDefinition& TTileSet::DuplicateTile(const TMapTileDefinition* ASource, const std::string& AName)
{
    if (ASource == nullptr) throw ETileGraphicsError(AppMessageText("Brak tilesa do zduplikowania."));
    auto& tile = AddTile(AName, ASource->WidthChars(), ASource->HeightChars(), TCharacterCellRef::Background());
    // Copying through SetCell moves the revision for each cell that differs from the background,
    // so the copy's revision need not match the source's.
    for (int y = 0; y < ASource->HeightChars(); ++y)
        for (int x = 0; x < ASource->WidthChars(); ++x) tile.SetCell(x, y, ASource->GetCell(x, y));
    return tile;
}

void TTileSet::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw ETileGraphicsError(AppMessageTextFmt("Indeks tilesa poza zakresem: %d.", {AIndex}));
}

TMapTileDefinition& TTileSet::GetTile(int AIndex)
{
    CheckIndex(AIndex);
    return *FTiles[static_cast<std::size_t>(AIndex)];
}

const TMapTileDefinition& TTileSet::GetTile(int AIndex) const
{
    CheckIndex(AIndex);
    return *FTiles[static_cast<std::size_t>(AIndex)];
}

// Later tiles move down by one index, and references to the deleted tile become invalid. The id
// counter is not lowered, so AddTile does not give the freed id to another tile.
void TTileSet::DeleteTile(int AIndex)
{
    CheckIndex(AIndex);
    FTiles.erase(FTiles.begin() + AIndex);
}

TMapTileDefinition* TTileSet::FindTileById(std::uint32_t AId) { return FindItemById(FTiles, AId); }

const TMapTileDefinition* TTileSet::FindTileById(std::uint32_t AId) const { return FindItemById(FTiles, AId); }

// AToIndex is the tile's final position, counted after its removal. Moving index 0 to 2 in A B C D
// gives B C A D.
void TTileSet::MoveTile(int AFromIndex, int AToIndex)
{
    CheckIndex(AFromIndex);
    CheckIndex(AToIndex);
    auto tile = std::move(FTiles[static_cast<std::size_t>(AFromIndex)]);
    FTiles.erase(FTiles.begin() + AFromIndex);
    // After the erase the list is one shorter, so the highest allowed AToIndex equals its size and
    // the insert appends.
    FTiles.insert(FTiles.begin() + AToIndex, std::move(tile));
}

// ---------------------------------------------------------------------------------------------

TCharacterMap::TCharacterMap(std::uint32_t AId, const std::string& AName, TCharacterMapKind AKind, int AWidthChars,
                             int AHeightChars, const TCharacterCellRef& AFillCell)
    : TCharacterCellGrid(RequireNonZeroId(AId, AppMessageDefault("Id mapy nie moze byc zerowe."), AWidthChars),
                         AHeightChars, AFillCell),
      FId(AId), FName(AName), FKind(AKind)
{
}

// Turns this map into a copy of the source, id and kind included. Within one project that leaves
// two maps with the same id.
void TCharacterMap::Assign(const TCharacterMap* ASource)
{
    if (ASource == nullptr) throw ETileGraphicsError(AppMessageText("Brak zrodlowej mapy."));
    AssignGrid(ASource);
    FId = ASource->FId;
    FName = ASource->FName;
    FKind = ASource->FKind;
}

// ---------------------------------------------------------------------------------------------

TTileProject::TTileProject() { Clear(); }

TTileProject::~TTileProject()
{
    FMaps.clear();
    FTileSets.clear();
}

// Also serves as the constructor's set-up. The counters restart at 1, so ids used before the call
// will be handed out again and must not be kept by callers.
void TTileProject::Clear()
{
    FMaps.clear();
    FTileSets.clear();
    FModelVersion = 1;
    FNextTileSetId = 1;
    FNextMapId = 1;
    FBackgroundCell = TCharacterCellRef::Background();
}

// Deep copies the whole project. References to this project's former sets, tiles and maps become
// invalid.
void TTileProject::Assign(const TTileProject* ASource)
{
    if (ASource == nullptr) throw ETileGraphicsError(AppMessageText("Brak zrodlowego projektu tilesow."));
    if (ASource == this) return;
    std::vector<std::unique_ptr<TTileSet>> sets;
    sets.reserve(ASource->FTileSets.size());
    for (const auto& set : ASource->FTileSets) {
        auto copy = std::make_unique<TTileSet>(set->Id(), set->Name());
        // The constructor sets only the id and name; Assign then brings the tiles and the set's
        // own tile counter.
        copy->Assign(set.get());
        sets.push_back(std::move(copy));
    }
    std::vector<std::unique_ptr<TCharacterMap>> maps;
    maps.reserve(ASource->FMaps.size());
    for (const auto& map : ASource->FMaps) maps.push_back(std::make_unique<TCharacterMap>(*map));
    // Both lists are complete at this point, so a failure while copying sets or maps leaves the
    // project unchanged.
    FMaps = std::move(maps);
    FTileSets = std::move(sets);
    FModelVersion = ASource->FModelVersion;
    FNextTileSetId = ASource->FNextTileSetId;
    FNextMapId = ASource->FNextMapId;
    FBackgroundCell = ASource->FBackgroundCell;
}

TTileSet& TTileProject::AddTileSet(const std::string& AName)
{
    const std::uint32_t id = PeekNextTileGraphicsId(FNextTileSetId, AppMessageDefault("tileset"));
    FTileSets.push_back(std::make_unique<TTileSet>(id, AName));
    // As in AddTile, the counter moves only after the set is stored.
    FNextTileSetId = id + 1;
    return *FTileSets.back();
}

TTileSet& TTileProject::AddTileSetWithId(std::uint32_t AId, const std::string& AName)
{
    // Id 0 passes this test and is then refused by the TTileSet constructor.
    if (AId != 0 && FindTileSetById(AId) != nullptr)
        throw ETileGraphicsError(AppMessageTextFmt("Powtorzony identyfikator tilesetu: %d.", {AId}));
    FTileSets.push_back(std::make_unique<TTileSet>(AId, AName));
    RaiseIdCounterAbove(FNextTileSetId, AId);
    return *FTileSets.back();
}

TCharacterMap& TTileProject::AddMap(const std::string& AName, TCharacterMapKind AKind, int AWidthChars,
                                    int AHeightChars)
{
    const std::uint32_t id = PeekNextTileGraphicsId(FNextMapId, AppMessageDefault("mapa"));
    // A new map is filled with the project's background cell, which ReconcileCharacterReferences
    // keeps in step with the character document.
    FMaps.push_back(std::make_unique<TCharacterMap>(id, AName, AKind, AWidthChars, AHeightChars, FBackgroundCell));
    FNextMapId = id + 1;
    return *FMaps.back();
}

TCharacterMap& TTileProject::AddMapWithId(std::uint32_t AId, const std::string& AName, TCharacterMapKind AKind,
                                          int AWidthChars, int AHeightChars)
{
    // Only ids of maps are compared; a tile set may carry the same number, because the two kinds
    // have separate counters.
    if (AId != 0 && FindMapById(AId) != nullptr)
        throw ETileGraphicsError(AppMessageTextFmt("Powtorzony identyfikator mapy: %d.", {AId}));
    FMaps.push_back(std::make_unique<TCharacterMap>(AId, AName, AKind, AWidthChars, AHeightChars, FBackgroundCell));
    RaiseIdCounterAbove(FNextMapId, AId);
    return *FMaps.back();
}

TTileSet& TTileProject::DuplicateTileSet(const TTileSet* ASource, const std::string& AName)
{
    if (ASource == nullptr) throw ETileGraphicsError(AppMessageText("Brak tilesetu do zduplikowania."));
    // Built aside and added whole, so a failure leaves the project as it was.
    const std::uint32_t id = PeekNextTileGraphicsId(FNextTileSetId, AppMessageDefault("tileset"));
    auto set = std::make_unique<TTileSet>(id, AName);
    for (int i = 0; i < ASource->Count(); ++i) {
        const auto& source = ASource->GetTile(i);
        // AddTile numbers the copies afresh in list order, so source ids 2, 5 and 9 become 1, 2
        // and 3. Anything that refers to tiles by id cannot carry its ids over to the copy.
        auto& tile = set->AddTile(source.Name(), source.WidthChars(), source.HeightChars(), FBackgroundCell);
        for (int y = 0; y < source.HeightChars(); ++y)
            for (int x = 0; x < source.WidthChars(); ++x) tile.SetCell(x, y, source.GetCell(x, y));
    }
    FTileSets.push_back(std::move(set));
    FNextTileSetId = id + 1;
    return *FTileSets.back();
}

TCharacterMap& TTileProject::DuplicateMap(const TCharacterMap* ASource, const std::string& AName)
{
    if (ASource == nullptr) throw ETileGraphicsError(AppMessageText("Brak mapy do zduplikowania."));
    const std::uint32_t id = PeekNextTileGraphicsId(FNextMapId, AppMessageDefault("mapa"));
    // The map stays outside the project until all its cells are copied, so a failure leaves
    // neither a partial map nor a used id.
    auto map = std::make_unique<TCharacterMap>(id, AName, ASource->Kind(), ASource->WidthChars(),
                                               ASource->HeightChars(), FBackgroundCell);
    for (int y = 0; y < ASource->HeightChars(); ++y)
        for (int x = 0; x < ASource->WidthChars(); ++x) map->SetCell(x, y, ASource->GetCell(x, y));
    FMaps.push_back(std::move(map));
    FNextMapId = id + 1;
    return *FMaps.back();
}

// The accessors and DeleteTileSet depend on this check, since neither vector indexing nor erase
// tests the range.
void TTileProject::CheckTileSetIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= TileSetCount())
        throw ETileGraphicsError(AppMessageTextFmt("Indeks tilesetu poza zakresem: %d.", {AIndex}));
}

void TTileProject::CheckMapIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= MapCount())
        throw ETileGraphicsError(AppMessageTextFmt("Indeks mapy poza zakresem: %d.", {AIndex}));
}

TTileSet& TTileProject::GetTileSet(int AIndex)
{
    CheckTileSetIndex(AIndex);
    return *FTileSets[static_cast<std::size_t>(AIndex)];
}

const TTileSet& TTileProject::GetTileSet(int AIndex) const
{
    CheckTileSetIndex(AIndex);
    return *FTileSets[static_cast<std::size_t>(AIndex)];
}

TCharacterMap& TTileProject::GetMap(int AIndex)
{
    CheckMapIndex(AIndex);
    return *FMaps[static_cast<std::size_t>(AIndex)];
}

const TCharacterMap& TTileProject::GetMap(int AIndex) const
{
    CheckMapIndex(AIndex);
    return *FMaps[static_cast<std::size_t>(AIndex)];
}

// Destroys the set together with its tiles. Maps are not affected, because StampTile copies cell
// values and keeps no link to the tile.
void TTileProject::DeleteTileSet(int AIndex)
{
    CheckTileSetIndex(AIndex);
    FTileSets.erase(FTileSets.begin() + AIndex);
}

void TTileProject::DeleteMap(int AIndex)
{
    CheckMapIndex(AIndex);
    FMaps.erase(FMaps.begin() + AIndex);
}

bool TTileProject::DeleteMapById(std::uint32_t AId) { return EraseItemById(FMaps, AId); }
TTileSet* TTileProject::FindTileSetById(std::uint32_t AId) { return FindItemById(FTileSets, AId); }
const TTileSet* TTileProject::FindTileSetById(std::uint32_t AId) const { return FindItemById(FTileSets, AId); }
TCharacterMap* TTileProject::FindMapById(std::uint32_t AId) { return FindItemById(FMaps, AId); }
const TCharacterMap* TTileProject::FindMapById(std::uint32_t AId) const { return FindItemById(FMaps, AId); }

// Copies the tile's cells into the map with its top left corner at ADestX, ADestY. Without AClip
// the whole tile must fit, and this is tested before the first write, so a refused stamp changes
// nothing. Later edits to the tile do not reach the map.
void TTileProject::StampTile(const TMapTileDefinition* ATile, TCharacterMap* AMap, int ADestX, int ADestY, bool AClip)
{
    if (ATile == nullptr || AMap == nullptr)
        throw ETileGraphicsError(AppMessageText("Brak tilesa albo mapy do stemplowania."));
    const int tw = ATile->WidthChars();
    const int th = ATile->HeightChars();
    const int mw = AMap->WidthChars();
    const int mh = AMap->HeightChars();
    // The sums are taken in 64 bits so that a destination near the int limit cannot wrap and
    // appear to fit.
    if (!AClip && (ADestX < 0 || ADestY < 0 || static_cast<std::int64_t>(ADestX) + tw > mw ||
                   static_cast<std::int64_t>(ADestY) + th > mh))
        throw ETileGraphicsError(AppMessageText("Tile nie miesci sie w obszarze mapy."));
    for (int y = 0; y < th; ++y) {
        const std::int64_t my = static_cast<std::int64_t>(ADestY) + y;
        if (my < 0 || my >= mh) continue;
        for (int x = 0; x < tw; ++x) {
            const std::int64_t mx = static_cast<std::int64_t>(ADestX) + x;
            // Clipping works cell by cell: a tile 4 wide at ADestX -2 loses columns 0 and 1, and
            // columns 2 and 3 land at map columns 0 and 1.
            if (mx < 0 || mx >= mw) continue;
            const TCharacterCellRef cell = ATile->GetCell(x, y);
            // Transparent cells let the map's present content show through. It also keeps them out
            // of maps, where Validate reports them as errors.
            if (cell.IsTransparent()) continue;
            AMap->SetCell(static_cast<int>(mx), static_cast<int>(my), cell);
        }
    }
}

// Walks tile sets first and then maps, row by row, and appends a record for each cell that AMatch
// accepts. Ids that do not apply are 0: a tile usage has no map id, a map usage no set or tile id.
// The caller must empty the list beforehand if old records are unwanted.
template <typename Match>
void TTileProject::CollectUsages(Match AMatch, std::vector<TCharacterUsage>& AUsages, bool AFirstOnly) const
{
    for (const auto& set : FTileSets) {
        for (int i = 0; i < set->Count(); ++i) {
            const auto& tile = set->GetTile(i);
            for (int y = 0; y < tile.HeightChars(); ++y) {
                for (int x = 0; x < tile.WidthChars(); ++x) {
                    const TCharacterCellRef cell = tile.GetCell(x, y);
                    // A transparent tile cell draws nothing, so the character numbers left in it
                    // do not count as a usage.
                    if (cell.IsTransparent() || !AMatch(cell)) continue;
                    AUsages.push_back({TCharacterUsageKind::cukTile, set->Id(), tile.Id(), 0,
                                       static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)});
                    if (AFirstOnly) return;
                }
            }
        }
    }
    // Map cells count whether transparent or not.
    for (const auto& map : FMaps) {
        for (int y = 0; y < map->HeightChars(); ++y) {
            for (int x = 0; x < map->WidthChars(); ++x) {
                if (!AMatch(map->GetCell(x, y))) continue;
                AUsages.push_back({TCharacterUsageKind::cukMap, 0, 0, map->Id(), static_cast<std::uint16_t>(x),
                                   static_cast<std::uint16_t>(y)});
                if (AFirstOnly) return;
            }
        }
    }
}

// Replaces the list's content with all uses of one character. Indices that no cell can hold, such
// as -1, simply give an empty list.
void TTileProject::FindCharacterUsages(int ACharacterSetIndex, int ACharacterIndex,
                                       std::vector<TCharacterUsage>* AUsages) const
{
    if (AUsages == nullptr) throw ETileGraphicsError(AppMessageText("Brak listy wynikowej uzyc znaku."));
    AUsages->clear();
    CollectUsages(
        [=](const TCharacterCellRef& c) {
            return c.CharacterSetIndex == ACharacterSetIndex && c.CharacterIndex == ACharacterIndex;
        },
        *AUsages, false);
}

// Works like FindCharacterUsages but accepts any character of the set, so a set index is enough to
// find everything that depends on it.
void TTileProject::FindCharacterSetUsages(int ACharacterSetIndex, std::vector<TCharacterUsage>* AUsages) const
{
    if (AUsages == nullptr) throw ETileGraphicsError(AppMessageText("Brak listy wynikowej uzyc charsetu."));
    AUsages->clear();
    CollectUsages([=](const TCharacterCellRef& c) { return c.CharacterSetIndex == ACharacterSetIndex; }, *AUsages,
                  false);
}

bool TTileProject::UsesCharacterSet(int ACharacterSetIndex) const
{
    std::vector<TCharacterUsage> found;
    // With AFirstOnly set the scan ends at the first match, so the list holds at most one record.
    CollectUsages([=](const TCharacterCellRef& c) { return c.CharacterSetIndex == ACharacterSetIndex; }, found, true);
    return !found.empty();
}

// Makes cells show the same glyphs after the old character document is replaced by the new one.
// Both documents are needed at once: the old one tells what a cell showed, the new one where that
// glyph is now. The new document may itself grow, because glyphs it lacks are added to it.
void TTileProject::ReconcileCharacterReferences(const TCharacterDocument* AOldDocument,
                                                TCharacterDocument* ANewDocument)
{
    if (AOldDocument == nullptr || ANewDocument == nullptr)
        throw ETileGraphicsError(AppMessageText("Brak dokumentu charsetu do uzgodnienia odwolan."));
    const TCharacterDocument& oldDoc = *AOldDocument;
    TCharacterDocument& newDoc = *ANewDocument;

    // Takes the cell by value and changes only its set and character index, so the flags are
    // carried over. The rules below run from least to most intrusive: keep the position, find the
    // glyph elsewhere, add it.
    auto map = [&](TCharacterCellRef cell) -> TCharacterCellRef {
        const int setIndex = cell.CharacterSetIndex;
        const int charIndex = cell.CharacterIndex;
        // A cell that already pointed outside the old document has no glyph to follow and stays as
        // it is; the same goes for the character index below.
        if (setIndex >= oldDoc.CharacterSetCount()) return cell;
        const TCharacterSet& oldSet = oldDoc.GetCharacterSet(setIndex);
        if (charIndex >= oldSet.Count()) return cell;
        const bool newHasSet = setIndex < newDoc.CharacterSetCount();
        if (oldSet.PreserveOnOptimization() && newHasSet) {
            const TCharacterSet& sameSet = newDoc.GetCharacterSet(setIndex);
            // In a set preserved in both documents the position itself is kept, even if the glyph
            // at that index has changed.
            if (sameSet.PreserveOnOptimization() && charIndex < sameSet.Count()) return cell;
        }
        const TCharacterTile glyph = oldSet.TileAt(charIndex);
        if (newHasSet) {
            const TCharacterSet& sameSet = newDoc.GetCharacterSet(setIndex);
            // Testing the same position before the search keeps a cell in place when the set holds
            // the glyph twice: with copies at 5 and 9, a cell using 9 stays at 9.
            if (charIndex < sameSet.Count() && sameSet.TileAt(charIndex).Equals(glyph)) return cell;
        }
        // Sets are searched from index 0, preserved ones included, and the first hit wins. If set
        // 0 holds the glyph at 3, a cell that was set 1, character 7 becomes set 0, character 3.
        for (int s = 0; s < newDoc.CharacterSetCount(); ++s) {
            int found;
            if (newDoc.GetCharacterSet(s).FindTile(glyph, found)) {
                cell.CharacterSetIndex = static_cast<std::uint16_t>(s);
                cell.CharacterIndex = static_cast<std::uint8_t>(found);
                return cell;
            }
        }
        int target = -1;
        for (int s = 0; s < newDoc.CharacterSetCount(); ++s) {
            const TCharacterSet& set = newDoc.GetCharacterSet(s);
            // A missing glyph goes to the first set that has room and is not preserved, so
            // preserved sets are never extended here.
            if (!set.PreserveOnOptimization() && set.Count() < CharacterSetCapacity) {
                target = s;
                break;
            }
        }
        if (target < 0) {
            newDoc.AddCharacterSet();
            target = newDoc.CharacterSetCount() - 1;
        }
        cell.CharacterSetIndex = static_cast<std::uint16_t>(target);
        // The glyph is now part of newDoc, so later cells that need it can be matched by the
        // search above instead of adding it again.
        cell.CharacterIndex = static_cast<std::uint8_t>(newDoc.GetCharacterSet(target).AddTile(glyph));
        return cell;
    };

    // The background goes first, so a glyph it lacks is added before those of tiles and maps. New
    // maps depend on this cell being valid in the new document.
    FBackgroundCell = map(FBackgroundCell);
    auto remapGrid = [&](TCharacterCellGrid& grid) {
        // Transparent cells are remapped too, although usage searches skip them in tiles. SetCell
        // ignores equal values, so a grid whose references all hold keeps its revision.
        for (int y = 0; y < grid.HeightChars(); ++y)
            for (int x = 0; x < grid.WidthChars(); ++x) grid.SetCell(x, y, map(grid.GetCell(x, y)));
    };
    for (auto& set : FTileSets)
        for (int i = 0; i < set->Count(); ++i) remapGrid(set->GetTile(i));
    for (auto& m : FMaps) remapGrid(*m);
}

// Lists every problem found instead of stopping at the first, and returns true if none is an
// error. A null document is allowed and is reported as an issue, while a null result list throws.
bool TTileProject::Validate(const TCharacterDocument* ACharacterDocument,
                            std::vector<TTileValidationIssue>* AIssues) const
{
    if (AIssues == nullptr) throw ETileGraphicsError(AppMessageText("Brak listy wynikowej walidacji."));
    auto& issues = *AIssues;
    issues.clear();
    const TCharacterDocument* doc = ACharacterDocument;

    // Callers pass 0 for an id that does not apply and -1,-1 when the issue concerns no single
    // cell.
    auto add = [&](const char* code, const char* text, std::uint32_t setId, std::uint32_t tileId, std::uint32_t mapId,
                   int x, int y) {
        issues.push_back({TTileValidationSeverity::tvsError, code, text, setId, tileId, mapId, x, y});
    };
    // Reports at most one issue per cell, the first that applies, so character 130 in a missing
    // charset is reported only as out of range. The order also protects the lookups: the document
    // and set index are checked before GetCharacterSet is called.
    auto checkCell = [&](const TCharacterCellRef& cell, bool allowTransparent, std::uint32_t setId,
                         std::uint32_t tileId, std::uint32_t mapId, int x, int y) {
        if ((cell.Flags & ~CharacterCellFlagTransparent) != 0)
            add("cell.unsupported_flags", "Komorka korzysta z nieobslugiwanych flag.", setId, tileId, mapId, x, y);
        else if (cell.IsTransparent() && !allowTransparent)
            add("cell.transparent_not_allowed", "Przezroczysta komorka jest dozwolona tylko w kafelku.", setId, tileId,
                mapId, x, y);
        else if (cell.IsTransparent())
            return;
        else if (cell.CharacterIndex > 127)
            add("cell.character_out_of_range", "Indeks znaku przekracza 127.", setId, tileId, mapId, x, y);
        else if (doc == nullptr || cell.CharacterSetIndex >= doc->CharacterSetCount())
            add("cell.missing_charset", "Komorka odwoluje sie do brakujacego charsetu.", setId, tileId, mapId, x, y);
        else if (cell.CharacterIndex >= doc->GetCharacterSet(cell.CharacterSetIndex).Count())
            add("cell.missing_character", "Komorka odwoluje sie do brakujacego znaku.", setId, tileId, mapId, x, y);
    };

    if (doc == nullptr || !GetAtariGraphicsModeInfo(doc->GraphicsMode()).CharacterMode)
        add("document.character_mode_required", "Podglad tilesow i map wymaga znakowego trybu grafiki.", 0, 0, 0, -1,
            -1);

    std::vector<std::uint32_t> seenSets;
    for (const auto& set : FTileSets) {
        if (std::find(seenSets.begin(), seenSets.end(), set->Id()) != seenSets.end())
            add("tileset.duplicate_id", "Powtorzony identyfikator tilesetu.", set->Id(), 0, 0, -1, -1);
        // The id is stored even if it is a repeat, and each repeat is reported: three sets with id
        // 4 give two issues.
        seenSets.push_back(set->Id());
        // Starts empty for each set, because tile ids need to be unique only within their own set.
        std::vector<std::uint32_t> seenTiles;
        for (int i = 0; i < set->Count(); ++i) {
            const auto& tile = set->GetTile(i);
            if (std::find(seenTiles.begin(), seenTiles.end(), tile.Id()) != seenTiles.end())
                add("tile.duplicate_id", "Powtorzony identyfikator tilesa w tilesecie.", set->Id(), tile.Id(), 0, -1,
                    -1);
            seenTiles.push_back(tile.Id());
            for (int y = 0; y < tile.HeightChars(); ++y)
                for (int x = 0; x < tile.WidthChars(); ++x)
                    checkCell(tile.GetCell(x, y), true, set->Id(), tile.Id(), 0, x, y);
        }
    }

    std::vector<std::uint32_t> seenMaps;
    for (const auto& map : FMaps) {
        if (std::find(seenMaps.begin(), seenMaps.end(), map->Id()) != seenMaps.end())
            add("map.duplicate_id", "Powtorzony identyfikator mapy.", 0, 0, map->Id(), -1, -1);
        seenMaps.push_back(map->Id());
        const bool atariScreen = map->Kind() == TCharacterMapKind::cmkAtariScreen;
        for (int y = 0; y < map->HeightChars(); ++y) {
            // Both values restart on each row, since an Atari screen may change charset between
            // rows but not within one.
            int rowSet = -1;
            bool conflictReported = false;
            for (int x = 0; x < map->WidthChars(); ++x) {
                const TCharacterCellRef cell = map->GetCell(x, y);
                checkCell(cell, false, 0, 0, map->Id(), x, y);
                if (!atariScreen) continue;
                // The first cell decides the row's charset, and only the first departure is
                // reported: sets 0, 0, 2, 1 give one issue at x = 2. Without the flag a mixed row
                // could add an issue for nearly every cell.
                if (x == 0) {
                    rowSet = cell.CharacterSetIndex;
                } else if (!conflictReported && cell.CharacterSetIndex != rowSet) {
                    add("map.row_charset_conflict",
                        "Wiersz ekranu Atari korzysta z kilku charsetow i wymaga rozwiazania CHBASE.", 0, 0, map->Id(),
                        x, y);
                    conflictReported = true;
                }
            }
        }
    }

    // Only errors make the result false. The add helper records nothing else, so at present true
    // also means that the list is empty.
    return std::none_of(issues.begin(), issues.end(),
                        [](const auto& issue) { return issue.Severity == TTileValidationSeverity::tvsError; });
}

} // namespace orvik

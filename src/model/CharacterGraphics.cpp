/*
 * Keeps the glyphs of a character set in a 1,024-byte copy-on-write block, and joins several sets
 * with a screen of cells in one document. Writing a glyph or a byte compares it with the stored
 * bytes first, detaches the block if it is shared, then moves the set's revision, which makes the
 * cached glyph metrics stale. Screen lines name their set by its position in the document's list,
 * so removing a set also renumbers the lines. Screen and document copies are built apart and then
 * moved in, so a failed copy leaves the target as it was.
 */
#include "model/CharacterGraphics.h"

#include "model/CharacterSetLimit.h"
#include "model/Revision.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Hash.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace orvik {

using enum TAtariGraphicsMode;

// Cell width times bits per pixel is 8 in both layouts (8 x 1 or 4 x 2), so one glyph row fills
// exactly one byte. A mode other than agmHiresChar is treated as the 4-pixel layout.
int CharacterCellWidth(TAtariGraphicsMode mode) { return mode == agmHiresChar ? 8 : 4; }

int CharacterCellHeight(TAtariGraphicsMode) { return 8; }

int CharacterBitsPerPixel(TAtariGraphicsMode mode) { return mode == agmHiresChar ? 1 : 2; }

std::uint8_t CharacterMaxPixelValue(TAtariGraphicsMode mode) { return mode == agmHiresChar ? 1 : 3; }

// Pixel 0 is the leftmost and takes the highest bits. In the 4-pixel layout x = 1 with value 2
// gives 2 << 4 = 0x20; in agmHiresChar x = 2 with value 1 gives 1 << 5 = 0x20. Extra bits of the
// value are masked off so they cannot spill into neighbouring pixels. x is not checked and must
// lie inside the cell, or the shift count turns negative.
std::uint8_t CharacterPixelBits(TAtariGraphicsMode mode, int x, std::uint8_t value)
{
    if (mode == agmHiresChar) return static_cast<std::uint8_t>((value & 1) << (7 - x));
    return static_cast<std::uint8_t>((value & 3) << (6 - 2 * x));
}

// Shifts by the same amount as CharacterPixelBits, so 0x20 read at x = 1 in the 4-pixel layout
// gives back 2. The same range of x applies.
std::uint8_t CharacterPixelFromByte(TAtariGraphicsMode mode, std::uint8_t rowByte, int x)
{
    if (mode == agmHiresChar) return static_cast<std::uint8_t>((rowByte >> (7 - x)) & 1);
    return static_cast<std::uint8_t>((rowByte >> (6 - 2 * x)) & 3);
}

std::uint32_t TCharacterTile::Hash() const { return Fnv1a32(std::span<const std::uint8_t>(Data)); }

// ---------------------------------------------------------------------------------------------

namespace {

// The limit is the capacity, not the used count: characters past Count() can still be read and
// written.
void CheckCharacterIndex(int AIndex)
{
    if (AIndex < 0 || AIndex >= CharacterSetCapacity)
        throw Exception(AppMessageTextFmt("Indeks znaku poza zakresem: %d.", {AIndex}));
}

} // namespace

// Index 0 for the 4-pixel-wide modes, 1 for agmHiresChar; rebuilt when the revision moved.
struct TCharacterSet::TGlyphMetricsCache {
    // One revision per kind lets the two layouts go stale and be rebuilt independently, so asking
    // for one does not discard the other.
    std::array<std::uint32_t, 2> Revisions{0xFFFFFFFFu, 0xFFFFFFFFu};
    std::array<std::array<TCharacterGlyphMetrics, CharacterSetCapacity>, 2> Entries{};
};

namespace {

// The block every empty set starts with; nobody writes it, a writer takes a copy.
const std::shared_ptr<const std::array<std::uint8_t, CharacterSetDataSize>>& ZeroData()
{
    // make_shared value-initializes the array, which gives the zeros. The static pointer keeps a
    // reference of its own, so the use count is at least 2 while a set holds the block, and
    // WritableData therefore copies it.
    static const auto zeros = std::make_shared<const std::array<std::uint8_t, CharacterSetDataSize>>();
    return zeros;
}

} // namespace

TCharacterSet::TCharacterSet() : FData(ZeroData()) { Changed(); }

// Unlike Assign, this takes over the source's revision as well. The metrics cache is left null, so
// the copy measures for itself.
TCharacterSet::TCharacterSet(const TCharacterSet& ASource)
    : FData(ASource.FData), FSourceFileName(ASource.FSourceFileName), FCount(ASource.FCount),
      FSharedGroupId(ASource.FSharedGroupId), FRevision(ASource.FRevision),
      FPreserveOnOptimization(ASource.FPreserveOnOptimization)
{
}

// The name goes first because copying a string can fail, and at that point nothing else has
// changed. The cache must be dropped: the revision is copied too and could equal the one the old
// metrics were stored under, which would pass them off as current.
TCharacterSet& TCharacterSet::operator=(const TCharacterSet& ASource)
{
    if (this == &ASource) return *this;
    FSourceFileName = ASource.FSourceFileName;
    FData = ASource.FData;
    FGlyphMetrics.reset();
    FCount = ASource.FCount;
    FSharedGroupId = ASource.FSharedGroupId;
    FRevision = ASource.FRevision;
    FPreserveOnOptimization = ASource.FPreserveOnOptimization;
    return *this;
}

// Defined here because the unique_ptr needs the complete TGlyphMetricsCache to delete it, and the
// header only declares that type.
TCharacterSet::~TCharacterSet() = default;

void TCharacterSet::Changed() { IncrementRevision(FRevision); }

TCharacterSet::TData& TCharacterSet::WritableData()
{
    // A block held by this set alone is written in place; the zeros block is always shared.
    if (FData.use_count() != 1) FData = std::make_shared<TData>(*FData);
    // The cast is valid because a block held by one set alone was created as a non-const TData,
    // here or in LoadBytes; only the zeros block is a const object. The reference is good for an
    // immediate write, not for keeping: a later copy of the set would share the same block.
    return const_cast<TData&>(*FData);
}

// Drops the glyphs and the used count only; the file name, group id and preserve flag stay.
void TCharacterSet::Clear()
{
    FCount = 0;
    FData = ZeroData();
    Changed();
}

void TCharacterSet::Assign(const TCharacterSet* ASource)
{
    if (ASource == nullptr) throw Exception(AppMessageText("Brak zrodlowego zestawu znakow."));
    if (ASource != this) {
        // The name is copied first: it alone can fail, and then nothing has changed.
        FSourceFileName = ASource->FSourceFileName;
        FCount = ASource->FCount;
        FPreserveOnOptimization = ASource->FPreserveOnOptimization;
        FSharedGroupId = ASource->FSharedGroupId;
        FData = ASource->FData;
    }
    // The set moves on from its own revision and does not take the source's, which is why the
    // metrics cache needs no reset here. Assigning a set to itself also counts as a change.
    Changed();
}

// Comparing the block pointers first saves comparing 1,024 bytes for sets that still share a
// block. The revision is left out, so sets that reached the same state by different edits are
// equal. A null source gives false.
bool TCharacterSet::SameContent(const TCharacterSet* ASource) const
{
    return ASource != nullptr && FCount == ASource->FCount &&
           FPreserveOnOptimization == ASource->FPreserveOnOptimization &&
           FSourceFileName == ASource->FSourceFileName && (FData == ASource->FData || *FData == *ASource->FData);
}

std::uint8_t TCharacterSet::GetByte(int AIndex) const
{
    if (AIndex < 0 || AIndex >= CharacterSetDataSize)
        throw Exception(AppMessageTextFmt("Bajt zestawu znakow poza zakresem: %d.", {AIndex}));
    return (*FData)[static_cast<std::size_t>(AIndex)];
}

void TCharacterSet::SetByte(int AIndex, std::uint8_t AValue)
{
    if (AIndex < 0 || AIndex >= CharacterSetDataSize)
        throw Exception(AppMessageTextFmt("Bajt zestawu znakow poza zakresem: %d.", {AIndex}));
    // Writing the value already there returns early, so the block stays shared and the metrics
    // stay valid. The used count is not touched by a byte write.
    if ((*FData)[static_cast<std::size_t>(AIndex)] == AValue) return;
    WritableData()[static_cast<std::size_t>(AIndex)] = AValue;
    Changed();
}

TCharacterTile TCharacterSet::TileAt(int AIndex) const
{
    CheckCharacterIndex(AIndex);
    TCharacterTile tile;
    std::memcpy(tile.Data.data(), FData->data() + AIndex * 8, 8);
    return tile;
}

// Raises the used count when the index lies past it: writing character 10 of an empty set makes
// Count() 11, so 0 to 9 count as used too. A blank glyph can leave the bytes as they are and still
// move the revision, because the count grew.
void TCharacterSet::SetTile(int AIndex, const TCharacterTile& ATile)
{
    CheckCharacterIndex(AIndex);
    bool changed = std::memcmp(FData->data() + AIndex * 8, ATile.Data.data(), 8) != 0;
    if (changed) std::memcpy(WritableData().data() + AIndex * 8, ATile.Data.data(), 8);
    if (AIndex >= FCount) {
        FCount = AIndex + 1;
        changed = true;
    }
    if (changed) Changed();
}

// Looks only at used characters and returns the lowest matching index, so the zeros behind the
// used part are not mistaken for a blank glyph. AIndex is -1 when nothing matches.
bool TCharacterSet::FindTile(const TCharacterTile& ATile, int& AIndex) const
{
    for (int i = 0; i < FCount; ++i) {
        if (std::memcmp(FData->data() + i * 8, ATile.Data.data(), 8) == 0) {
            AIndex = i;
            return true;
        }
    }
    AIndex = -1;
    return false;
}

int TCharacterSet::AddTile(const TCharacterTile& ATile)
{
    if (FCount >= CharacterSetCapacity)
        throw Exception(AppMessageText("Zestaw znakow nie moze zawierac wiecej niz 128 znakow."));
    int index = FCount;
    SetTile(index, ATile);
    return index;
}

// A full set still succeeds if it already has the glyph; only a new one raises.
int TCharacterSet::AddOrFindTile(const TCharacterTile& ATile)
{
    int index;
    if (FindTile(ATile, index)) return index;
    return AddTile(ATile);
}

void TCharacterSet::SetUsedCount(int ACount)
{
    if (ACount < 0 || ACount > CharacterSetCapacity)
        throw Exception(AppMessageTextFmt("Niepoprawna liczba uzytych znakow: %d.", {ACount}));
    if (ACount == FCount) return;
    // Only the count changes. Glyph bytes above a lowered count stay in the block and reappear if
    // the count is raised again.
    FCount = ACount;
    Changed();
}

std::vector<std::uint8_t> TCharacterSet::ToBytes() const { return {FData->begin(), FData->end()}; }

void TCharacterSet::LoadBytes(std::span<const std::uint8_t> AData)
{
    if (AData.size() != static_cast<std::size_t>(CharacterSetDataSize))
        throw Exception(AppMessageTextFmt("Zestaw znakow musi miec %d bajty.", {CharacterSetDataSize}));
    // All bytes are replaced, so a new block is filled rather than copying the old one through
    // WritableData. Raw bytes do not tell which characters are used, so all 128 are counted.
    auto data = std::make_shared<TData>();
    std::copy(AData.begin(), AData.end(), data->begin());
    FData = std::move(data);
    FCount = CharacterSetCapacity;
    Changed();
}

// Measures all 128 characters at once when the cached revision for this layout differs from the
// set's, then answers from the table. The method is const but fills the mutable cache.
TCharacterGlyphMetrics TCharacterSet::GlyphMetrics(TAtariGraphicsMode AGraphicsMode, int AIndex) const
{
    CheckCharacterIndex(AIndex);
    const std::size_t kind = AGraphicsMode == agmHiresChar ? 1 : 0;
    if (!FGlyphMetrics) FGlyphMetrics = std::make_unique<TGlyphMetricsCache>();
    auto& cache = FGlyphMetrics->Entries[kind];
    if (FGlyphMetrics->Revisions[kind] != FRevision) {
        const int w = CharacterCellWidth(AGraphicsMode);
        for (int c = 0; c < CharacterSetCapacity; ++c) {
            // These start values make a blank glyph end with right < left. A glyph whose inked
            // rows are all 0x3C covers x = 2 to 5 in agmHiresChar, so Left is 2 and Width 4; in
            // the 4-pixel layout it covers x = 1 to 2, so Left is 1 and Width 2.
            int left = w;
            int right = -1;
            for (int row = 0; row < 8; ++row) {
                const std::uint8_t rowByte = (*FData)[static_cast<std::size_t>(c * 8 + row)];
                for (int x = 0; x < w; ++x) {
                    if (CharacterPixelFromByte(AGraphicsMode, rowByte, x) != 0) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            auto& m = cache[static_cast<std::size_t>(c)];
            if (right < left)
                m = TCharacterGlyphMetrics{0, 0, true};
            else
                m = TCharacterGlyphMetrics{left, right - left + 1, false};
        }
        FGlyphMetrics->Revisions[kind] = FRevision;
    }
    return cache[static_cast<std::size_t>(AIndex)];
}

// ---------------------------------------------------------------------------------------------

TCharacterScreen::TCharacterScreen(int AWidth, int AHeight) { Resize(AWidth, AHeight); }

void TCharacterScreen::Resize(int AWidth, int AHeight)
{
    if (AWidth <= 0 || AHeight <= 0)
        throw Exception(AppMessageText("Rozmiar ekranu znakowego musi byc wiekszy od zera."));
    // Allocate first, so a failure leaves the screen as it was.
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight), 0);
    std::vector<std::uint16_t> lines(static_cast<std::size_t>(AHeight), 0);
    FWidth = AWidth;
    FHeight = AHeight;
    FCells = std::move(cells);
    FLineCharacterSets = std::move(lines);
}

// Keeps the size; every cell becomes 0 and every line goes back to set 0.
void TCharacterScreen::Clear()
{
    std::fill(FCells.begin(), FCells.end(), 0);
    std::fill(FLineCharacterSets.begin(), FLineCharacterSets.end(), 0);
}

void TCharacterScreen::Assign(const TCharacterScreen* ASource)
{
    if (ASource == nullptr) throw Exception(AppMessageText("Brak zrodlowego ekranu znakowego."));
    if (ASource == this) return;
    // Both vectors are copied before a field changes, so a failed allocation cannot leave the size
    // out of step with the cells.
    auto cells = ASource->FCells;
    auto lines = ASource->FLineCharacterSets;
    FWidth = ASource->FWidth;
    FHeight = ASource->FHeight;
    FCells = std::move(cells);
    FLineCharacterSets = std::move(lines);
}

void TCharacterScreen::CheckCell(int AX, int AY) const
{
    if (AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight)
        throw Exception(AppMessageTextFmt("Komorka znakowa poza ekranem: %d,%d.", {AX, AY}));
}

void TCharacterScreen::CheckLine(int ALine) const
{
    if (ALine < 0 || ALine >= FHeight) throw Exception(AppMessageTextFmt("Linia znakowa poza ekranem: %d.", {ALine}));
}

std::uint8_t TCharacterScreen::GetCell(int AX, int AY) const
{
    CheckCell(AX, AY);
    // Cells lie row by row: on a screen 40 wide, cell (3, 2) is at 2 * 40 + 3 = 83.
    return FCells[static_cast<std::size_t>(AY) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(AX)];
}

void TCharacterScreen::SetCell(int AX, int AY, std::uint8_t AValue)
{
    CheckCell(AX, AY);
    FCells[static_cast<std::size_t>(AY) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(AX)] = AValue;
}

void TCharacterScreen::SetCells(std::span<const std::uint8_t> AValues)
{
    if (AValues.size() != FCells.size())
        throw Exception(AppMessageTextFmt("Liczba komorek znakowych %d nie odpowiada ekranowi %dx%d.",
                                          {static_cast<std::int64_t>(AValues.size()), FWidth, FHeight}));
    std::copy(AValues.begin(), AValues.end(), FCells.begin());
}

std::uint16_t TCharacterScreen::GetLineCharacterSet(int ALine) const
{
    CheckLine(ALine);
    return FLineCharacterSets[static_cast<std::size_t>(ALine)];
}

void TCharacterScreen::SetLineCharacterSet(int ALine, std::uint16_t AValue)
{
    CheckLine(ALine);
    FLineCharacterSets[static_cast<std::size_t>(ALine)] = AValue;
}

// ---------------------------------------------------------------------------------------------

TCharacterDocument::TCharacterDocument()
    : FScreen(1, 1), FGraphicsMode(agmFiveColorChar), FColorRegisters(DefaultColorRegisters())
{
}

// Leaves no sets at all, so GetCharacterSet raises until one is added. The set numbering is kept.
void TCharacterDocument::Clear()
{
    FCharacterSets.clear();
    FScreen.Resize(1, 1);
    FGraphicsMode = agmFiveColorChar;
    FColorRegisters = DefaultColorRegisters();
}

// Makes new set objects, so an edit on one side does not show on the other, while the glyph bytes
// stay shared until one of them is written.
TCharacterDocument::TSetList TCharacterDocument::CopySets(const TCharacterDocument& ASource)
{
    TSetList copies;
    copies.reserve(ASource.FCharacterSets.size());
    for (const auto& set : ASource.FCharacterSets) {
        auto copy = std::make_shared<TCharacterSet>();
        copy->Assign(set.get());
        copies.push_back(std::move(copy));
    }
    return copies;
}

void TCharacterDocument::ShareUnchangedSets(const TCharacterDocument& AOther)
{
    const std::size_t count = std::min(FCharacterSets.size(), AOther.FCharacterSets.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<TCharacterSet>& other = AOther.FCharacterSets[i];
        TCharacterSet& own = *FCharacterSets[i];
        // SameContent ignores the group id, so it is compared separately. Sets are matched by
        // index only, and those past the shorter list stay as they are.
        if (&own != other.get() && own.SharedGroupId() == other->SharedGroupId() && own.SameContent(other.get()))
            FCharacterSets[i] = other;
    }
}

void TCharacterDocument::Assign(const TCharacterDocument* ASource)
{
    if (ASource == nullptr) throw Exception(AppMessageText("Brak zrodlowego dokumentu znakowego."));
    if (ASource == this) return;
    // Copies are built before anything is dropped, so a failed copy loses nothing.
    TSetList sets = CopySets(*ASource);
    TCharacterScreen screen(1, 1);
    screen.Assign(&ASource->FScreen);
    FCharacterSets = std::move(sets);
    FScreen = std::move(screen);
    FGraphicsMode = ASource->FGraphicsMode;
    FColorRegisters = ASource->FColorRegisters;
    FSetNumbering = ASource->FSetNumbering;
}

void TCharacterDocument::ReplaceCharacterSets(const TCharacterDocument* ASource)
{
    if (ASource == nullptr) throw Exception(AppMessageText("Brak zrodlowego dokumentu znakowego."));
    FCharacterSets = CopySets(*ASource);
}

void TCharacterDocument::AppendCharacterSets(const TCharacterDocument* ASource)
{
    if (ASource == nullptr) throw Exception(AppMessageText("Brak zrodlowego dokumentu znakowego."));
    CheckCharacterSetRoom(CharacterSetCount(), ASource->CharacterSetCount());
    TSetList copies = CopySets(*ASource);
    FCharacterSets.reserve(FCharacterSets.size() + copies.size());
    // The copies exist and the room is reserved by now, so these moves cannot fail half-way.
    // Building the copies first also makes appending a document to itself work.
    for (auto& copy : copies) FCharacterSets.push_back(std::move(copy));
}

void TCharacterDocument::CheckSetIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= CharacterSetCount())
        throw Exception(AppMessageTextFmt("Indeks zestawu znakow poza zakresem: %d.", {AIndex}));
}

void TCharacterDocument::DeleteCharacterSet(int AIndex)
{
    CheckSetIndex(AIndex);
    if (CharacterSetCount() <= 1)
        throw Exception(AppMessageText("Nie mozna usunac ostatniego zestawu znakow. Mozna go wyczyscic."));
    FCharacterSets.erase(FCharacterSets.begin() + AIndex);
    // Numberings are told apart across documents too: copies of one document go separate ways.
    static std::atomic<std::uint64_t> lastNumbering{0};
    // Counting starts at 1, so a new numbering is never mistaken for the initial 0.
    FSetNumbering = ++lastNumbering;
    // Deleting set 2 sends lines using 2 to set 0, turns 3 into 2 and leaves 0 and 1 alone. Set 0
    // exists because the last set cannot be deleted. Only the screen's lines are renumbered here.
    for (int line = 0; line < FScreen.Height(); ++line) {
        const int used = FScreen.GetLineCharacterSet(line);
        if (used == AIndex)
            FScreen.SetLineCharacterSet(line, 0);
        else if (used > AIndex)
            FScreen.SetLineCharacterSet(line, static_cast<std::uint16_t>(used - 1));
    }
}

// The set is a separate object behind a shared_ptr, so the returned reference stays valid when the
// list grows.
TCharacterSet& TCharacterDocument::AddCharacterSet()
{
    CheckCharacterSetRoom(CharacterSetCount(), 1);
    FCharacterSets.push_back(std::make_shared<TCharacterSet>());
    return *FCharacterSets.back();
}

TCharacterSet& TCharacterDocument::GetCharacterSet(int AIndex)
{
    CheckSetIndex(AIndex);
    return *FCharacterSets[static_cast<std::size_t>(AIndex)];
}

const TCharacterSet& TCharacterDocument::GetCharacterSet(int AIndex) const
{
    CheckSetIndex(AIndex);
    return *FCharacterSets[static_cast<std::size_t>(AIndex)];
}

} // namespace orvik

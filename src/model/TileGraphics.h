#pragma once
// Character cells, tiles, tile sets, maps and the tile project that holds them, with the
// consistency check, the character usage search and the repair of references after the
// character sets were rebuilt.
#include "platform/Errors.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvik {

class TCharacterDocument;

class ETileGraphicsError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr std::int64_t CharacterCellGridMaxCells = 1048576;
inline constexpr std::uint8_t CharacterCellFlagTransparent = 1;

struct TCharacterCellRef {
    std::uint16_t CharacterSetIndex = 0;
    std::uint8_t CharacterIndex = 0; // 0..127; higher values are invalid
    bool Attribute = false;          // the inverse bit of the screen code
    std::uint8_t Flags = 0;          // bit 0: transparent (tiles only)

    static TCharacterCellRef Create(std::uint16_t ACharacterSetIndex, std::uint8_t ACharacterIndex, bool AAttribute)
    {
        return {ACharacterSetIndex, ACharacterIndex, AAttribute, 0};
    }
    static TCharacterCellRef Background() { return {}; }
    bool Equals(const TCharacterCellRef& AOther) const { return *this == AOther; }
    bool IsTransparent() const { return (Flags & CharacterCellFlagTransparent) != 0; }
    std::uint8_t ScreenByte() const
    {
        return static_cast<std::uint8_t>((CharacterIndex & 0x7F) | (Attribute ? 0x80 : 0));
    }
    bool operator==(const TCharacterCellRef&) const = default;
};

using TCharacterCellRefArray = std::vector<TCharacterCellRef>;

enum class TTileResizeAnchor : std::uint8_t { traTopLeft, traCenter, traBottomRight };
enum class TCharacterCellPasteMode : std::uint8_t { ccpmCellsOnly, ccpmSourceCharacterSets, ccpmTargetCharacterSets };
enum class TCharacterMapKind : std::uint8_t { cmkAtariScreen, cmkMap };
enum class TCharacterUsageKind : std::uint8_t { cukTile, cukMap };
enum class TTileValidationSeverity : std::uint8_t { tvsWarning, tvsError };

struct TCharacterUsage {
    TCharacterUsageKind Kind = TCharacterUsageKind::cukTile;
    std::uint32_t TileSetId = 0;
    std::uint32_t TileId = 0;
    std::uint32_t MapId = 0;
    std::uint16_t X = 0;
    std::uint16_t Y = 0;
};

struct TTileValidationIssue {
    TTileValidationSeverity Severity = TTileValidationSeverity::tvsError;
    std::string Code;
    std::string MessageText;
    std::uint32_t TileSetId = 0;
    std::uint32_t TileId = 0;
    std::uint32_t MapId = 0;
    std::int32_t X = -1;
    std::int32_t Y = -1;
};

// Base of tiles and maps: cell (x, y) at index x + y * width.
class TCharacterCellGrid {
public:
    TCharacterCellGrid(int AWidthChars, int AHeightChars, const TCharacterCellRef& AFillCell);
    virtual ~TCharacterCellGrid() = default;

    TCharacterCellRef GetCell(int AX, int AY) const;
    void SetCell(int AX, int AY, const TCharacterCellRef& AValue);
    // SetCell on every cell, row by row, from ACells (one per cell, else ETileGraphicsError and no change).
    void SetCells(std::span<const TCharacterCellRef> ACells);
    void Clear(const TCharacterCellRef& AFillCell);
    void Resize(int AWidthChars, int AHeightChars, TTileResizeAnchor AAnchor, const TCharacterCellRef& AFillCell);
    int CellCount() const { return static_cast<int>(FCells.size()); }
    // Every cell, row by row.
    std::span<const TCharacterCellRef> Cells() const { return FCells; }

    std::uint16_t WidthChars() const { return FWidthChars; }
    std::uint16_t HeightChars() const { return FHeightChars; }
    std::uint32_t Revision() const { return FRevision; }
    // Unlike the revision, which an assignment copies, this value is new for every grid, copy and
    // change and never comes back: a cache keyed by it cannot mistake a restored or reloaded grid
    // for the one it saw.
    std::uint64_t ContentStamp() const { return FContentStamp; }

    // Raises the size messages for a side below 1 (or above 65535) or too many cells.
    static void CheckSize(int AWidthChars, int AHeightChars);

protected:
    TCharacterCellGrid(const TCharacterCellGrid& ASource);
    TCharacterCellGrid& operator=(const TCharacterCellGrid& ASource);
    void AssignGrid(const TCharacterCellGrid* ASource);

private:
    void CheckPosition(int AX, int AY) const;

    std::uint16_t FWidthChars = 0;
    std::uint16_t FHeightChars = 0;
    TCharacterCellRefArray FCells;
    std::uint32_t FRevision = 1; // like every revision of the model: starts at 1, never 0
    std::uint64_t FContentStamp = 0;
};

class TMapTileDefinition : public TCharacterCellGrid {
public:
    TMapTileDefinition(std::uint32_t AId, const std::string& AName, int AWidthChars, int AHeightChars,
                       const TCharacterCellRef& AFillCell);
    TMapTileDefinition(const TMapTileDefinition&) = default;
    TMapTileDefinition& operator=(const TMapTileDefinition&) = default;

    void Assign(const TMapTileDefinition* ASource);

    std::uint32_t Id() const { return FId; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& AValue) { FName = AValue; }

private:
    std::uint32_t FId;
    std::string FName;
};

class TTileSet {
public:
    TTileSet(std::uint32_t AId, const std::string& AName);
    TTileSet(const TTileSet&) = delete;
    TTileSet& operator=(const TTileSet&) = delete;

    void Assign(const TTileSet* ASource);
    TMapTileDefinition& AddTile(const std::string& AName, int AWidthChars, int AHeightChars,
                                const TCharacterCellRef& AFillCell);
    TMapTileDefinition& AddTileWithId(std::uint32_t AId, const std::string& AName, int AWidthChars, int AHeightChars,
                                      const TCharacterCellRef& AFillCell);
    TMapTileDefinition& DuplicateTile(const TMapTileDefinition* ASource, const std::string& AName);
    TMapTileDefinition& GetTile(int AIndex);
    const TMapTileDefinition& GetTile(int AIndex) const;
    void DeleteTile(int AIndex);
    TMapTileDefinition* FindTileById(std::uint32_t AId);
    const TMapTileDefinition* FindTileById(std::uint32_t AId) const;
    // A seam for tests: no command reorders tiles.
    void MoveTile(int AFromIndex, int AToIndex);

    std::uint32_t Id() const { return FId; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& AValue) { FName = AValue; }
    int Count() const { return static_cast<int>(FTiles.size()); }
    // The id counters are copied by Assign, so snapshots compare them.
    std::uint32_t NextTileId() const { return FNextTileId; }

private:
    void CheckIndex(int AIndex) const;

    std::uint32_t FId;
    std::string FName;
    std::vector<std::unique_ptr<TMapTileDefinition>> FTiles;
    std::uint32_t FNextTileId = 1; // 0: every id has been handed out
};

class TCharacterMap : public TCharacterCellGrid {
public:
    TCharacterMap(std::uint32_t AId, const std::string& AName, TCharacterMapKind AKind, int AWidthChars,
                  int AHeightChars, const TCharacterCellRef& AFillCell);
    TCharacterMap(const TCharacterMap&) = default;
    TCharacterMap& operator=(const TCharacterMap&) = default;

    void Assign(const TCharacterMap* ASource);

    std::uint32_t Id() const { return FId; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& AValue) { FName = AValue; }
    TCharacterMapKind Kind() const { return FKind; }
    void SetKind(TCharacterMapKind AValue) { FKind = AValue; }

private:
    std::uint32_t FId;
    std::string FName;
    TCharacterMapKind FKind;
};

class TTileProject {
public:
    TTileProject();
    TTileProject(const TTileProject&) = delete;
    TTileProject& operator=(const TTileProject&) = delete;
    ~TTileProject();

    void Clear();
    void Assign(const TTileProject* ASource);

    TTileSet& AddTileSet(const std::string& AName);
    TTileSet& AddTileSetWithId(std::uint32_t AId, const std::string& AName);
    TCharacterMap& AddMap(const std::string& AName, TCharacterMapKind AKind, int AWidthChars, int AHeightChars);
    TCharacterMap& AddMapWithId(std::uint32_t AId, const std::string& AName, TCharacterMapKind AKind,
                                int AWidthChars, int AHeightChars);
    TTileSet& DuplicateTileSet(const TTileSet* ASource, const std::string& AName);
    TCharacterMap& DuplicateMap(const TCharacterMap* ASource, const std::string& AName);

    TTileSet& GetTileSet(int AIndex);
    const TTileSet& GetTileSet(int AIndex) const;
    TCharacterMap& GetMap(int AIndex);
    const TCharacterMap& GetMap(int AIndex) const;
    void DeleteTileSet(int AIndex);
    void DeleteMap(int AIndex);
    bool DeleteMapById(std::uint32_t AId);
    TTileSet* FindTileSetById(std::uint32_t AId);
    const TTileSet* FindTileSetById(std::uint32_t AId) const;
    TCharacterMap* FindMapById(std::uint32_t AId);
    const TCharacterMap* FindMapById(std::uint32_t AId) const;

    // Transparent tile cells never overwrite map cells; with AClip cells outside the map are dropped,
    // without it the whole tile must fit.
    void StampTile(const TMapTileDefinition* ATile, TCharacterMap* AMap, int ADestX, int ADestY, bool AClip);
    void FindCharacterUsages(int ACharacterSetIndex, int ACharacterIndex, std::vector<TCharacterUsage>* AUsages) const;
    void FindCharacterSetUsages(int ACharacterSetIndex, std::vector<TCharacterUsage>* AUsages) const;
    bool UsesCharacterSet(int ACharacterSetIndex) const;
    // Points every cell at the same glyph in the rebuilt sets, adding glyphs that were lost.
    void ReconcileCharacterReferences(const TCharacterDocument* AOldDocument, TCharacterDocument* ANewDocument);
    bool Validate(const TCharacterDocument* ACharacterDocument, std::vector<TTileValidationIssue>* AIssues) const;

    std::uint16_t ModelVersion() const { return FModelVersion; }
    const TCharacterCellRef& BackgroundCell() const { return FBackgroundCell; }
    void SetBackgroundCell(const TCharacterCellRef& AValue) { FBackgroundCell = AValue; }
    int TileSetCount() const { return static_cast<int>(FTileSets.size()); }
    int MapCount() const { return static_cast<int>(FMaps.size()); }
    std::uint32_t NextTileSetId() const { return FNextTileSetId; }
    std::uint32_t NextMapId() const { return FNextMapId; }

private:
    void CheckTileSetIndex(int AIndex) const;
    void CheckMapIndex(int AIndex) const;
    template <typename Match>
    void CollectUsages(Match AMatch, std::vector<TCharacterUsage>& AUsages, bool AFirstOnly) const;

    std::uint16_t FModelVersion = 1;
    std::vector<std::unique_ptr<TTileSet>> FTileSets;
    std::vector<std::unique_ptr<TCharacterMap>> FMaps;
    std::uint32_t FNextTileSetId = 1; // 0: every id has been handed out
    std::uint32_t FNextMapId = 1;
    TCharacterCellRef FBackgroundCell;
};

} // namespace orvik

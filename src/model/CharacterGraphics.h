#pragma once
// Character sets, character screens and the character document of the two character modes,
// with the cell geometry and the bit layout of a pixel inside a character row byte.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "platform/Errors.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvik {

inline constexpr int CharacterSetCapacity = 128;
inline constexpr int CharacterSetDataSize = 1024;
// Character sets one document can hold: the count is stored in 16 bits.
inline constexpr int MaxDocumentCharacterSets = 65535;

int CharacterCellWidth(TAtariGraphicsMode mode);
int CharacterCellHeight(TAtariGraphicsMode mode);
int CharacterBitsPerPixel(TAtariGraphicsMode mode);
std::uint8_t CharacterMaxPixelValue(TAtariGraphicsMode mode);
// The bits pixel x with this value contributes to a row byte, and the way back.
std::uint8_t CharacterPixelBits(TAtariGraphicsMode mode, int x, std::uint8_t value);
std::uint8_t CharacterPixelFromByte(TAtariGraphicsMode mode, std::uint8_t rowByte, int x);

// One glyph: 8 row bytes, top row first.
struct TCharacterTile {
    std::array<std::uint8_t, 8> Data{};

    void Clear() { Data.fill(0); }
    bool Equals(const TCharacterTile& AOther) const { return Data == AOther.Data; }
    // FNV-1a over the 8 bytes in order.
    std::uint32_t Hash() const;
    bool operator==(const TCharacterTile&) const = default;
};

struct TCharacterGlyphMetrics {
    std::int32_t Left = 0;
    std::int32_t Width = 0;
    bool Empty = true;
};

// A set's 1,024 bytes are held in a block that copies of the set share until one of them
// writes (the block is then copied for the writer alone), and every empty set shares one block
// of zeros; the glyph metrics take memory only once they are asked for. A set beside its bytes
// costs little more than sizeof(TCharacterSet).
class TCharacterSet {
public:
    TCharacterSet();
    // A copy shares the bytes; its glyph metrics are measured again when asked for.
    TCharacterSet(const TCharacterSet& ASource);
    TCharacterSet& operator=(const TCharacterSet& ASource);
    ~TCharacterSet();

    void Clear();
    void Assign(const TCharacterSet* ASource);
    // The group id is not part of the content.
    bool SameContent(const TCharacterSet* ASource) const;

    std::uint8_t GetByte(int AIndex) const;
    // A seam for tests (fixtures byte by byte); the program writes whole characters.
    void SetByte(int AIndex, std::uint8_t AValue);
    TCharacterTile TileAt(int AIndex) const;
    void SetTile(int AIndex, const TCharacterTile& ATile);
    bool FindTile(const TCharacterTile& ATile, int& AIndex) const;
    int AddTile(const TCharacterTile& ATile);
    int AddOrFindTile(const TCharacterTile& ATile);
    void SetUsedCount(int ACount);
    std::vector<std::uint8_t> ToBytes() const;
    void LoadBytes(std::span<const std::uint8_t> AData);
    TCharacterGlyphMetrics GlyphMetrics(TAtariGraphicsMode AGraphicsMode, int AIndex) const;

    int Count() const { return FCount; }
    bool PreserveOnOptimization() const { return FPreserveOnOptimization; }
    void SetPreserveOnOptimization(bool AValue) { FPreserveOnOptimization = AValue; }
    const std::string& SourceFileName() const { return FSourceFileName; }
    void SetSourceFileName(const std::string& AValue) { FSourceFileName = AValue; }
    std::uint32_t SharedGroupId() const { return FSharedGroupId; }
    void SetSharedGroupId(std::uint32_t AValue) { FSharedGroupId = AValue; }
    std::uint32_t Revision() const { return FRevision; }

private:
    using TData = std::array<std::uint8_t, CharacterSetDataSize>;
    struct TGlyphMetricsCache;

    void Changed();
    // The bytes for writing: the block is copied first while another set shares it.
    TData& WritableData();

    std::shared_ptr<const TData> FData;
    std::string FSourceFileName;
    // Null until the metrics are first asked for.
    mutable std::unique_ptr<TGlyphMetricsCache> FGlyphMetrics;
    std::int32_t FCount = 0;
    std::uint32_t FSharedGroupId = 0;
    std::uint32_t FRevision = 0;
    bool FPreserveOnOptimization = false;
};

class TCharacterScreen {
public:
    TCharacterScreen(int AWidth, int AHeight);

    // Never keeps content.
    void Resize(int AWidth, int AHeight);
    void Clear();
    void Assign(const TCharacterScreen* ASource);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Character index in bits 0-6, inverse bit in bit 7.
    std::uint8_t GetCell(int AX, int AY) const;
    void SetCell(int AX, int AY, std::uint8_t AValue);
    // Every cell, row by row; other than Width x Height bytes raise and change nothing.
    void SetCells(std::span<const std::uint8_t> AValues);
    std::span<const std::uint8_t> Cells() const { return FCells; }
    // Not checked against the document's sets; readers that resolve it check it.
    std::uint16_t GetLineCharacterSet(int ALine) const;
    void SetLineCharacterSet(int ALine, std::uint16_t AValue);

private:
    void CheckCell(int AX, int AY) const;
    void CheckLine(int ALine) const;

    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::vector<std::uint8_t> FCells;
    std::vector<std::uint16_t> FLineCharacterSets;
};

class TCharacterDocument {
public:
    TCharacterDocument();
    TCharacterDocument(const TCharacterDocument&) = delete;
    TCharacterDocument& operator=(const TCharacterDocument&) = delete;
    TCharacterDocument(TCharacterDocument&&) noexcept = default;
    TCharacterDocument& operator=(TCharacterDocument&&) noexcept = default;

    void Clear();
    void Assign(const TCharacterDocument* ASource);
    // All or nothing; the screen keeps its line indices.
    void ReplaceCharacterSets(const TCharacterDocument* ASource);
    // This and AddCharacterSet refuse, changing nothing, past MaxDocumentCharacterSets (CharacterSetLimit.h).
    void AppendCharacterSets(const TCharacterDocument* ASource);
    void DeleteCharacterSet(int AIndex);
    TCharacterSet& AddCharacterSet();
    TCharacterSet& GetCharacterSet(int AIndex);
    const TCharacterSet& GetCharacterSet(int AIndex) const;
    int CharacterSetCount() const { return static_cast<int>(FCharacterSets.size()); }

    TCharacterScreen& Screen() { return FScreen; }
    const TCharacterScreen& Screen() const { return FScreen; }
    TAtariGraphicsMode GraphicsMode() const { return FGraphicsMode; }
    void SetGraphicsMode(TAtariGraphicsMode AValue) { FGraphicsMode = AValue; }
    const TAtariColorRegisters& ColorRegisters() const { return FColorRegisters; }
    void SetColorRegisters(const TAtariColorRegisters& AValue) { FColorRegisters = AValue; }
    // The numbering the sets are in: a deletion, which moves the later sets down one, starts a new
    // one (0 before any). Assign copies it, so a document put back from a copy, as an undo does, is
    // in the copy's numbering again.
    std::uint64_t SetNumbering() const { return FSetNumbering; }
    // For a document built afresh with its sets where AOther has them.
    void KeepSetNumbering(const TCharacterDocument& AOther) { FSetNumbering = AOther.FSetNumbering; }

private:
    // Copies kept for undo are only ever read; they share the set objects that did not change.
    friend class TUndoSnapshotCache;

    using TSetList = std::vector<std::shared_ptr<TCharacterSet>>;
    static TSetList CopySets(const TCharacterDocument& ASource);
    // For a copy kept for undo, never written afterwards: each set equal to AOther's set at the
    // same index (content and group) becomes that very object. A document that is edited never
    // shares a set: Assign and the other copies make sets of its own.
    void ShareUnchangedSets(const TCharacterDocument& AOther);
    void CheckSetIndex(int AIndex) const;

    TCharacterScreen FScreen;
    TSetList FCharacterSets;
    TAtariGraphicsMode FGraphicsMode;
    TAtariColorRegisters FColorRegisters;
    std::uint64_t FSetNumbering = 0;
};

} // namespace orvik

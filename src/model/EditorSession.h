#pragma once
// The live editing state: the one owner of the documents the tools work on, the active screen
// context with the project of screens, the undo and redo stacks, the file name, the modified flag
// and the picture settings. It renders nothing and notifies nobody: its operations return a
// change record that tells the caller which views to refresh.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/Geometry.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/UndoManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvik {

enum class TEditorSessionChangePart : std::uint8_t {
    escImage, escMask, escCharacterData, escTileData, escDli, escPmg, escScreenContext,
    escPalette, escMode, escGeometry, escMetadata, escHistory
};

inline constexpr unsigned EditorSessionChangePartCount = 12;

// Bit n is the part of ordinal n, 16 bits in all.
using TEditorSessionChangeParts = TEnumSet<TEditorSessionChangePart, std::uint16_t, EditorSessionChangePartCount>;

// Which parts of the session an operation changed and, where known, the picture rectangle it touched.
class TEditorSessionChange {
public:
    TEditorSessionChange() = default;

    static TEditorSessionChange Create(TEditorSessionChangeParts AParts);
    // An empty rectangle gives a change without region.
    static TEditorSessionChange ForRegion(TEditorSessionChangeParts AParts, const TRect& ARegion);

    bool Affects(TEditorSessionChangeParts AParts) const { return (FParts.Bits() & AParts.Bits()) != 0; }
    // Unites the parts and the regions (the bounding rectangle of both).
    void Merge(const TEditorSessionChange& AChange);

    TEditorSessionChangeParts Parts() const { return FParts; }
    const TRect& Region() const { return FRegion; }
    bool HasRegion() const { return FHasRegion; }

private:
    TEditorSessionChangeParts FParts;
    TRect FRegion;
    bool FHasRegion = false;
};

// The settings read from a loaded file.
struct TEditorDocumentSettings {
    TFourColorSlots PaletteSlots{};
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters;
    bool ProportionalPixels = false;
    TAtariScreenGeometry ScreenGeometry;
    std::int32_t TileWidth = 8;
    std::int32_t TileHeight = 8;
};

class TEditorSession {
public:
    inline static constexpr int HistoryLimit = 64;

    // Raises EArgumentOutOfRangeException for a size that is not positive.
    TEditorSession(int AWidth, int AHeight);
    ~TEditorSession();
    TEditorSession(const TEditorSession&) = delete;
    TEditorSession& operator=(const TEditorSession&) = delete;

    // The documents are created with the session and never replaced.
    TPixelImage& Image() { return FImage; }
    const TPixelImage& Image() const { return FImage; }
    TMaskLayer& Mask() { return FMask; }
    const TMaskLayer& Mask() const { return FMask; }
    TCharacterDocument& CharacterDocument() { return FCharacterDocument; }
    const TCharacterDocument& CharacterDocument() const { return FCharacterDocument; }
    TTileProject& TileProject() { return FTileProject; }
    const TTileProject& TileProject() const { return FTileProject; }
    TDliColorProgram& DliProgram() { return FDliProgram; }
    const TDliColorProgram& DliProgram() const { return FDliProgram; }
    TPmgDocument& PmgDocument() { return FPmgDocument; }
    const TPmgDocument& PmgDocument() const { return FPmgDocument; }
    TActiveScreenContext& ActiveScreenContext() { return FActiveScreenContext; }
    const TActiveScreenContext& ActiveScreenContext() const { return FActiveScreenContext; }
    TUndoManager& UndoManager() { return FUndoManager; }
    const TUndoManager& UndoManager() const { return FUndoManager; }
    TUndoManager& RedoManager() { return FRedoManager; }
    const TUndoManager& RedoManager() const { return FRedoManager; }

    // Plain fields, written without side effects.
    bool Modified() const { return FModified; }
    void SetModified(bool AValue) { FModified = AValue; }
    const std::string& CurrentFileName() const { return FCurrentFileName; }
    void SetCurrentFileName(const std::string& AValue) { FCurrentFileName = AValue; }
    const TFourColorSlots& PaletteSlots() const { return FPaletteSlots; }
    void SetPaletteSlots(const TFourColorSlots& AValue) { FPaletteSlots = AValue; }
    TAtariGraphicsMode GraphicsMode() const { return FGraphicsMode; }
    void SetGraphicsMode(TAtariGraphicsMode AValue) { FGraphicsMode = AValue; }
    const TAtariColorRegisters& ColorRegisters() const { return FColorRegisters; }
    void SetColorRegisters(const TAtariColorRegisters& AValue) { FColorRegisters = AValue; }
    bool ProportionalPixels() const { return FProportionalPixels; }
    void SetProportionalPixels(bool AValue) { FProportionalPixels = AValue; }
    const TAtariScreenGeometry& ScreenGeometry() const { return FScreenGeometry; }
    void SetScreenGeometry(const TAtariScreenGeometry& AValue) { FScreenGeometry = AValue; }
    std::int32_t TileWidth() const { return FTileWidth; }
    void SetTileWidth(std::int32_t AValue) { FTileWidth = AValue; }
    std::int32_t TileHeight() const { return FTileHeight; }
    void SetTileHeight(std::int32_t AValue) { FTileHeight = AValue; }
    std::int32_t ActiveSlot() const { return FActiveSlot; }
    void SetActiveSlot(std::int32_t AValue) { FActiveSlot = AValue; }

    // Addresses of the fields for code that changes a setting in place; valid for the session's life.
    bool* ModifiedRef() { return &FModified; }
    TFourColorSlots* PaletteSlotsRef() { return &FPaletteSlots; }
    TAtariGraphicsMode* GraphicsModeRef() { return &FGraphicsMode; }
    TAtariColorRegisters* ColorRegistersRef() { return &FColorRegisters; }
    bool* ProportionalPixelsRef() { return &FProportionalPixels; }
    TAtariScreenGeometry* ScreenGeometryRef() { return &FScreenGeometry; }
    std::int32_t* TileWidthRef() { return &FTileWidth; }
    std::int32_t* TileHeightRef() { return &FTileHeight; }
    std::int32_t* ActiveSlotRef() { return &FActiveSlot; }

    // Binds the screen context to the live documents and setting fields (no character layout:
    // the active screen keeps its own).
    TEditorSessionChange BindLiveDocument();
    TEditorSessionChange ApplyDocumentSettings(const TEditorDocumentSettings& ASettings);
    // Settings and file name of a loaded document; reports every part but the history.
    TEditorSessionChange AdoptLoadedDocument(const TEditorDocumentSettings& ASettings, const std::string& AFileName);
    TEditorSessionChange ClearHistory();
    TEditorSessionChange SetDocumentMetadata(const std::string& AFileName, bool AModified);

private:
    TPixelImage FImage;
    TMaskLayer FMask;
    TCharacterDocument FCharacterDocument;
    TTileProject FTileProject;
    TDliColorProgram FDliProgram;
    TPmgDocument FPmgDocument;
    TActiveScreenContext FActiveScreenContext;
    // Undo and redo states share unchanged copies.
    std::shared_ptr<TUndoSnapshotCache> FSnapshotCache;
    TUndoManager FUndoManager;
    TUndoManager FRedoManager;
    bool FModified = false;
    std::string FCurrentFileName;
    TFourColorSlots FPaletteSlots{};
    TAtariGraphicsMode FGraphicsMode;
    TAtariColorRegisters FColorRegisters;
    bool FProportionalPixels = false;
    TAtariScreenGeometry FScreenGeometry;
    std::int32_t FTileWidth = 8;
    std::int32_t FTileHeight = 8;
    std::int32_t FActiveSlot = 1;
};

} // namespace orvik

#pragma once
// The live editing state: the one owner of the live document (the documents the tools work on,
// the active screen context with the project of screens, the picture settings and selection),
// the undo and redo stacks, the file name and the modified flag. It renders nothing and notifies
// nobody: its operations return a change record that tells the caller which views to refresh.
#include "model/DliColorProgram.h"
#include "model/Geometry.h"
#include "model/LiveDocument.h"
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
using TEditorSessionChangeParts = TRegisterSet<TEditorSessionChangePart, EditorSessionChangePartCount>;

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

class TEditorSession {
public:
    inline static constexpr int HistoryLimit = 64;

    // Raises EArgumentOutOfRangeException for a size that is not positive.
    TEditorSession(int AWidth, int AHeight);
    ~TEditorSession();
    TEditorSession(const TEditorSession&) = delete;
    TEditorSession& operator=(const TEditorSession&) = delete;

    // The whole live state, read-only: settings change through the setters below.
    const TLiveDocument& LiveDocument() const { return FLive; }
    // The documents are created with the session and never replaced.
    TPixelImage& Image() { return FLive.Image; }
    const TPixelImage& Image() const { return FLive.Image; }
    TMaskLayer& Mask() { return FLive.Mask; }
    const TMaskLayer& Mask() const { return FLive.Mask; }
    TCharacterDocument& CharacterDocument() { return FLive.CharacterDocument; }
    const TCharacterDocument& CharacterDocument() const { return FLive.CharacterDocument; }
    TTileProject& TileProject() { return FLive.TileProject; }
    const TTileProject& TileProject() const { return FLive.TileProject; }
    TDliColorProgram& DliProgram() { return FLive.DliProgram; }
    const TDliColorProgram& DliProgram() const { return FLive.DliProgram; }
    TPmgDocument& PmgDocument() { return FLive.PmgDocument; }
    const TPmgDocument& PmgDocument() const { return FLive.PmgDocument; }
    TActiveScreenContext& ActiveScreenContext() { return FLive.ActiveScreenContext; }
    const TActiveScreenContext& ActiveScreenContext() const { return FLive.ActiveScreenContext; }
    TUndoManager& UndoManager() { return FUndoManager; }
    const TUndoManager& UndoManager() const { return FUndoManager; }
    TUndoManager& RedoManager() { return FRedoManager; }
    const TUndoManager& RedoManager() const { return FRedoManager; }

    // Plain fields, written without side effects.
    bool Modified() const { return FModified; }
    void SetModified(bool AValue) { FModified = AValue; }
    const std::string& CurrentFileName() const { return FCurrentFileName; }
    void SetCurrentFileName(const std::string& AValue) { FCurrentFileName = AValue; }
    const TFourColorSlots& PaletteSlots() const { return FLive.Settings.PaletteSlots; }
    void SetPaletteSlots(const TFourColorSlots& AValue) { FLive.Settings.PaletteSlots = AValue; }
    TAtariGraphicsMode GraphicsMode() const { return FLive.Settings.GraphicsMode; }
    void SetGraphicsMode(TAtariGraphicsMode AValue) { FLive.Settings.GraphicsMode = AValue; }
    const TAtariColorRegisters& ColorRegisters() const { return FLive.Settings.ColorRegisters; }
    void SetColorRegisters(const TAtariColorRegisters& AValue) { FLive.Settings.ColorRegisters = AValue; }
    bool ProportionalPixels() const { return FLive.Settings.ProportionalPixels; }
    void SetProportionalPixels(bool AValue) { FLive.Settings.ProportionalPixels = AValue; }
    const TAtariScreenGeometry& ScreenGeometry() const { return FLive.Settings.ScreenGeometry; }
    void SetScreenGeometry(const TAtariScreenGeometry& AValue) { FLive.Settings.ScreenGeometry = AValue; }
    std::int32_t TileWidth() const { return FLive.Settings.TileWidth; }
    void SetTileWidth(std::int32_t AValue) { FLive.Settings.TileWidth = AValue; }
    std::int32_t TileHeight() const { return FLive.Settings.TileHeight; }
    void SetTileHeight(std::int32_t AValue) { FLive.Settings.TileHeight = AValue; }
    std::int32_t ActiveSlot() const { return FLive.ActiveSlot; }
    void SetActiveSlot(std::int32_t AValue) { FLive.ActiveSlot = AValue; }
    const TSelectionRegion& Selection() const { return FLive.Selection; }
    void SetSelection(const TSelectionRegion& AValue) { FLive.Selection = AValue.Clone(); }
    std::uint32_t SelectedWorldMapId() const { return FLive.SelectedWorldMapId; }
    void SetSelectedWorldMapId(std::uint32_t AValue) { FLive.SelectedWorldMapId = AValue; }
    std::uint32_t SelectedWorldScreenId() const { return FLive.SelectedWorldScreenId; }
    void SetSelectedWorldScreenId(std::uint32_t AValue) { FLive.SelectedWorldScreenId = AValue; }

    // Binds the screen context to the live document (which has no character layout: the active
    // screen keeps its own).
    TEditorSessionChange BindLiveDocument();
    TEditorSessionChange ApplyDocumentSettings(const TEditorDocumentSettings& ASettings);
    // Settings and file name of a loaded document; reports every part but the history.
    TEditorSessionChange AdoptLoadedDocument(const TEditorDocumentSettings& ASettings, const std::string& AFileName);
    TEditorSessionChange ClearHistory();
    TEditorSessionChange SetDocumentMetadata(const std::string& AFileName, bool AModified);
    // Writes an undo or redo state back: the picture, settings, selection and the documents the
    // state was pushed with. A state with a project copy also replaces the project, restores its
    // recorded active screen into the bound live document (unbound raises) and takes its
    // world-map selection. The history stays as it is; a failure may leave a partial restore.
    TEditorSessionChange RestoreUndoState(const TUndoState& AState);

private:
    TLiveDocument FLive;
    // Undo and redo states share unchanged copies.
    std::shared_ptr<TUndoSnapshotCache> FSnapshotCache;
    TUndoManager FUndoManager;
    TUndoManager FRedoManager;
    bool FModified = false;
    std::string FCurrentFileName;
};

} // namespace orvik

#pragma once
// The live editing state: the one owner of the documents the tools work on, the active screen
// context with the project of screens, the undo and redo stacks, the file name, the modified flag
// and the picture settings. It renders nothing; observers learn of every change made through it
// from a change notice (the same record its operations return).
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/Geometry.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/SelectionRegion.h"
#include "model/TileGraphics.h"
#include "model/UndoManager.h"

#include <cstdint>
#include <functional>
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

// What an undo step records besides the session's own state: the picture selection and the world
// map choice belong to the windows.
struct TUndoStepSelection {
    TSelectionRegion Region;
    std::uint32_t SelectedWorldMapId = 0;
    std::uint32_t SelectedWorldScreenId = 0;
};

using TEditorSessionObserver = std::function<void(const TEditorSessionChange& AChange)>;

namespace editor_session_detail {
struct TObserverList;
}

// Keeps an observer subscribed until Unsubscribe or destruction; safe to use after the session is
// gone and from inside a notice.
class [[nodiscard]] TEditorSessionSubscription {
public:
    TEditorSessionSubscription() = default;
    ~TEditorSessionSubscription() { Unsubscribe(); }
    TEditorSessionSubscription(TEditorSessionSubscription&& AOther) noexcept;
    TEditorSessionSubscription& operator=(TEditorSessionSubscription&& AOther) noexcept;
    TEditorSessionSubscription(const TEditorSessionSubscription&) = delete;
    TEditorSessionSubscription& operator=(const TEditorSessionSubscription&) = delete;

    void Unsubscribe();

private:
    friend class TEditorSession;
    TEditorSessionSubscription(std::weak_ptr<editor_session_detail::TObserverList> AList, std::uint64_t AId)
        : FList(std::move(AList)), FId(AId)
    {
    }

    std::weak_ptr<editor_session_detail::TObserverList> FList;
    std::uint64_t FId = 0;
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

    // A setter that really changes its field sends a notice with the field's part: metadata for
    // the modified flag and the file name, palette for the slots, registers and active slot, mode
    // for the graphics mode, geometry for the pixel aspect, screen geometry and tile size.
    bool Modified() const { return FModified; }
    void SetModified(bool AValue) { SetField(FModified, AValue, TEditorSessionChangePart::escMetadata); }
    const std::string& CurrentFileName() const { return FCurrentFileName; }
    void SetCurrentFileName(const std::string& AValue)
    {
        SetField(FCurrentFileName, AValue, TEditorSessionChangePart::escMetadata);
    }
    const TFourColorSlots& PaletteSlots() const { return FPaletteSlots; }
    void SetPaletteSlots(const TFourColorSlots& AValue)
    {
        SetField(FPaletteSlots, AValue, TEditorSessionChangePart::escPalette);
    }
    TAtariGraphicsMode GraphicsMode() const { return FGraphicsMode; }
    void SetGraphicsMode(TAtariGraphicsMode AValue)
    {
        SetField(FGraphicsMode, AValue, TEditorSessionChangePart::escMode);
    }
    const TAtariColorRegisters& ColorRegisters() const { return FColorRegisters; }
    void SetColorRegisters(const TAtariColorRegisters& AValue)
    {
        SetField(FColorRegisters, AValue, TEditorSessionChangePart::escPalette);
    }
    bool ProportionalPixels() const { return FProportionalPixels; }
    void SetProportionalPixels(bool AValue)
    {
        SetField(FProportionalPixels, AValue, TEditorSessionChangePart::escGeometry);
    }
    const TAtariScreenGeometry& ScreenGeometry() const { return FScreenGeometry; }
    void SetScreenGeometry(const TAtariScreenGeometry& AValue)
    {
        SetField(FScreenGeometry, AValue, TEditorSessionChangePart::escGeometry);
    }
    std::int32_t TileWidth() const { return FTileWidth; }
    void SetTileWidth(std::int32_t AValue) { SetField(FTileWidth, AValue, TEditorSessionChangePart::escGeometry); }
    std::int32_t TileHeight() const { return FTileHeight; }
    void SetTileHeight(std::int32_t AValue) { SetField(FTileHeight, AValue, TEditorSessionChangePart::escGeometry); }
    std::int32_t ActiveSlot() const { return FActiveSlot; }
    void SetActiveSlot(std::int32_t AValue) { SetField(FActiveSlot, AValue, TEditorSessionChangePart::escPalette); }

    // Addresses of the fields for code that changes a setting in place; valid for the session's life.
    // Writes through them send no notice: the writer reports its change with NotifyChange.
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
    // Each operation above sends its returned change as one notice.

    // Change notice. Observers are called in the order they subscribed; one subscribed during a
    // notice hears from the next one, one unsubscribed during a notice is not called from then on. When
    // observers throw, the others are still called and the first exception then passes on to
    // whoever made the change, which has already happened.
    TEditorSessionSubscription Subscribe(TEditorSessionObserver AObserver);
    void NotifyChange(const TEditorSessionChange& AChange);

    // Undo steps for the command runner. They send no notice: the runner reports a finished step
    // once, together with the change it made.
    // Snapshot of the live state: picture, settings, documents, the screen project and the active
    // screen, with the windows' selection. At the history limit the oldest step is dropped.
    void PushUndoStep(const std::string& ADescription, const TUndoStepSelection& ASelection = {});
    // Removes the newest undo step without writing it back; nothing when there is none.
    void TakeBackUndoStep();
    void ClearRedoSteps();

private:
    template <typename T>
    void SetField(T& AField, const T& AValue, TEditorSessionChangePart APart)
    {
        if (AField == AValue) return;
        AField = AValue;
        NotifyChange(TEditorSessionChange::Create({APart}));
    }
    TEditorSessionChange ApplySettings(const TEditorDocumentSettings& ASettings);
    TEditorSessionChange StoreMetadata(const std::string& AFileName, bool AModified);
    void PushLiveState(TUndoManager& AManager, const std::string& ADescription, const TUndoStepSelection& ASelection);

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
    std::shared_ptr<editor_session_detail::TObserverList> FObservers;
};

} // namespace orvik

#pragma once
// The live editing state: the one owner of the live document (the documents the tools work on,
// the active screen context with the project of screens, the picture settings and selection),
// the undo and redo stacks, the file name and the modified flag. It renders nothing; observers
// learn of every change made through it from a change notice (the same record its operations
// return).
#include "model/DliColorProgram.h"
#include "model/Geometry.h"
#include "model/LiveDocument.h"
#include "model/UndoManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    // A seam for tests: the program's views repaint by the parts alone.
    bool HasRegion() const { return FHasRegion; }

private:
    TEditorSessionChangeParts FParts;
    TRect FRegion;
    bool FHasRegion = false;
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

    // A setter that really changes its field sends a notice with the field's part: metadata for
    // the modified flag and the file name, palette for the slots, registers and active slot, mode
    // for the graphics mode, geometry for the pixel aspect, screen geometry and tile size.
    bool Modified() const { return FModified; }
    void SetModified(bool AValue) { SetField(FModified, AValue, TEditorSessionChangePart::escMetadata); }
    const std::string& CurrentFileName() const { return FCurrentFileName; }
    // Equal characters are shared when the picture becomes characters. The save's first conversion
    // of a character picture and the measure of the file it writes read this one flag.
    bool CharacterOptimization() const { return FCharacterOptimization; }
    bool* CharacterOptimizationFlag() { return &FCharacterOptimization; }
    void SetCurrentFileName(const std::string& AValue)
    {
        SetField(FCurrentFileName, AValue, TEditorSessionChangePart::escMetadata);
    }
    const TFourColorSlots& PaletteSlots() const { return FLive.Settings.PaletteSlots; }
    void SetPaletteSlots(const TFourColorSlots& AValue)
    {
        SetField(FLive.Settings.PaletteSlots, AValue, TEditorSessionChangePart::escPalette);
    }
    TAtariGraphicsMode GraphicsMode() const { return FLive.Settings.GraphicsMode; }
    void SetGraphicsMode(TAtariGraphicsMode AValue)
    {
        SetField(FLive.Settings.GraphicsMode, AValue, TEditorSessionChangePart::escMode);
    }
    const TAtariColorRegisters& ColorRegisters() const { return FLive.Settings.ColorRegisters; }
    void SetColorRegisters(const TAtariColorRegisters& AValue)
    {
        SetField(FLive.Settings.ColorRegisters, AValue, TEditorSessionChangePart::escPalette);
    }
    bool ProportionalPixels() const { return FLive.Settings.ProportionalPixels; }
    void SetProportionalPixels(bool AValue)
    {
        SetField(FLive.Settings.ProportionalPixels, AValue, TEditorSessionChangePart::escGeometry);
    }
    const TAtariScreenGeometry& ScreenGeometry() const { return FLive.Settings.ScreenGeometry; }
    void SetScreenGeometry(const TAtariScreenGeometry& AValue)
    {
        SetField(FLive.Settings.ScreenGeometry, AValue, TEditorSessionChangePart::escGeometry);
    }
    std::int32_t TileWidth() const { return FLive.Settings.TileWidth; }
    void SetTileWidth(std::int32_t AValue)
    {
        SetField(FLive.Settings.TileWidth, AValue, TEditorSessionChangePart::escGeometry);
    }
    std::int32_t TileHeight() const { return FLive.Settings.TileHeight; }
    void SetTileHeight(std::int32_t AValue)
    {
        SetField(FLive.Settings.TileHeight, AValue, TEditorSessionChangePart::escGeometry);
    }
    std::int32_t ActiveSlot() const { return FLive.ActiveSlot; }
    void SetActiveSlot(std::int32_t AValue) { SetField(FLive.ActiveSlot, AValue, TEditorSessionChangePart::escPalette); }
    // The selection and the world-map choice are recorded by undo steps but are no document
    // content: setting them sends no notice.
    const TSelectionRegion& Selection() const { return FLive.Selection; }
    void SetSelection(const TSelectionRegion& AValue) { FLive.Selection = AValue.Clone(); }
    std::uint32_t SelectedWorldMapId() const { return FLive.SelectedWorldMapId; }
    void SetSelectedWorldMapId(std::uint32_t AValue) { FLive.SelectedWorldMapId = AValue; }
    std::uint32_t SelectedWorldScreenId() const { return FLive.SelectedWorldScreenId; }
    void SetSelectedWorldScreenId(std::uint32_t AValue) { FLive.SelectedWorldScreenId = AValue; }

    // Binds the screen context to the live document (which has no character layout: the active
    // screen keeps its own).
    TEditorSessionChange BindLiveDocument();
    // Settings and file name of a loaded document; reports every part but the history.
    TEditorSessionChange AdoptLoadedDocument(const TEditorDocumentSettings& ASettings, const std::string& AFileName);
    // Also closes the open steps (see below): a cleared history takes nothing back.
    TEditorSessionChange ClearHistory();
    TEditorSessionChange SetDocumentMetadata(const std::string& AFileName, bool AModified);
    // Writes an undo or redo state back: the picture, settings, selection and the documents the
    // state was pushed with. A state with a project copy also replaces the project, restores its
    // recorded active screen into the bound live document (unbound raises) and takes its
    // world-map selection. The history stays as it is; a failure may leave a partial restore.
    TEditorSessionChange RestoreUndoState(const TUndoState& AState);
    // Each operation above sends its returned change as one notice.

    // Change notice. Observers are called in the order they subscribed; one subscribed during a
    // notice hears from the next one, one unsubscribed during a notice is not called from then on.
    // When observers throw, the others are still called and the first exception then passes on to
    // whoever made the change, which has already happened.
    TEditorSessionSubscription Subscribe(TEditorSessionObserver AObserver);
    void NotifyChange(const TEditorSessionChange& AChange);

    // Undo steps for the command runner; they send no notice of their own.
    // Snapshot of the whole live state (picture, settings, selection, documents, the screen
    // project with the active screen and the world-map choice) onto the undo stack; the redo
    // stack is kept until the step is committed.
    // A step that renames the document keeps its present name, which undoing the step gives back.
    void PushUndoStep(const std::string& ADescription, bool ARenamesDocument = false);
    // Every new undo step is pushed through one of these two: a snapshot of what AOptions names
    // (the picture and its documents always). Undo and redo move states with the stacks' own pushes.
    void PushUndoStep(const TUndoPushOptions& AOptions);
    // Removes the newest undo step without writing it back and puts back the oldest step its push
    // dropped at the history limit, so the stack is exactly as before the push.
    void TakeBackUndoStep();
    // For a step whose command failed halfway: writes the newest step back into the live state,
    // then takes it back. No notice: the live state is as before the push.
    void RollBackUndoStep();
    // The step is done: clears the redo stack, marks the document modified and sends one notice of
    // AChange with the history (and the metadata when the modified flag changed).
    void CommitUndoStep(const TEditorSessionChange& AChange);

    // The steps opened since someone last looked at them, so that they can be taken back whole.
    // Only while a hook is set: the first step pushed after a close or a discard records both
    // stacks (TUndoManager::SetCheckpoint) and the modified flag as they are, and every push of a
    // step calls the hook after it (the hook must not raise). A step taken back is no longer open.
    void SetUndoStepOpenedHook(std::function<void()> AHook);
    bool HasOpenUndoSteps() const;
    // Their snapshots, oldest first; valid until the steps are closed or discarded.
    const std::vector<const TUndoState*>& OpenUndoSteps() const;
    // The open steps stay: the stacks forget what they kept for a discard.
    void CloseUndoSteps();
    // Both stacks and the modified flag go back to what they were before the oldest open step; the
    // live state is the caller's (write back OpenUndoSteps().front() first). Returns the history
    // and metadata change without sending it.
    TEditorSessionChange DiscardOpenUndoSteps();
    // The work of the open steps could not be done (AReason): whoever looks at them next takes them
    // back whole. False, with nothing marked, when no step is open. A mark goes when the steps are
    // closed or discarded, and when a step open at the time is taken back by itself (its owner put
    // things back already).
    bool RefuseOpenUndoSteps(const std::string& AReason);
    const std::optional<std::string>& OpenUndoStepsRefusal() const { return FOpenStepsRefusal; }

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

    TLiveDocument FLive;
    // Undo and redo states share unchanged copies.
    std::shared_ptr<TUndoSnapshotCache> FSnapshotCache;
    TUndoManager FUndoManager;
    TUndoManager FRedoManager;
    bool FModified = false;
    std::string FCurrentFileName;
    bool FCharacterOptimization = true;
    std::function<void()> FUndoStepOpenedHook;
    // Set by the first step after a close or discard, while the hook listens.
    bool FUndoStepsOpen = false;
    bool FModifiedBeforeOpenSteps = false;
    std::optional<std::string> FOpenStepsRefusal;
    // The steps open when they were refused.
    std::size_t FRefusedOpenSteps = 0;
    std::shared_ptr<editor_session_detail::TObserverList> FObservers;
};

} // namespace orvik

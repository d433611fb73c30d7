#pragma once
// Snapshot undo: before an edit the caller pushes a state holding the picture, its settings, the
// selection and copies of the documents the edit may touch; undoing pops the newest state and
// writes it back. The copies in a state are immutable and shared with other states while their
// content is the same, so a long history of a large project keeps one copy of each unchanged
// screen and document instead of one per state.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "platform/EnumSet.h"
#include "model/Geometry.h"
#include "model/SelectionRegion.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvik {

class TCharacterDocument;
class TDliColorProgram;
class TLiveDocument;
class TMaskLayer;
class TPixelImage;
class TPmgDocument;
class TScreenDocument;
class TScreenWorldProject;
class TTileProject;
class TWorldMap;

using TUndoBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The documents of a live document that an undo state may copy beside the picture.
enum class TUndoDocument : std::uint8_t {
    udCharacterDocument, udDliProgram, udPmgDocument, udTileProject, udScreenWorldProject
};

using TUndoDocuments = TEnumSet<TUndoDocument, std::uint16_t, 5>;

// What a picture edit can touch; a project edit adds the screen project.
inline constexpr TUndoDocuments UndoPictureDocuments{TUndoDocument::udCharacterDocument, TUndoDocument::udDliProgram,
                                                     TUndoDocument::udPmgDocument, TUndoDocument::udTileProject};
inline constexpr TUndoDocuments UndoProjectDocuments =
    UndoPictureDocuments + TUndoDocuments{TUndoDocument::udScreenWorldProject};

// Which documents a push takes and how the history names it.
struct TUndoPushOptions {
    TUndoPushOptions(TUndoDocuments ADocuments = UndoPictureDocuments, std::string ADescription = {})
        : Documents(ADocuments), Description(std::move(ADescription))
    {
    }

    // The documents copied into the state.
    TUndoDocuments Documents;
    // Shown in the history; blank text becomes "Operacja %d".
    std::string Description;
    // For a step that renames the document (an import names it after the imported file): the name
    // before it, which undoing the step gives back. None for every other step.
    std::optional<std::string> DocumentFileName;
};

class TUndoState {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t ActiveSlot = 0;
    TFourColorSlots PaletteSlots{};
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters;
    bool ProportionalPixels = false;
    // The image's pixel bytes and the mask's bytes, never null in a pushed state.
    TUndoBytes ImageData;
    TUndoBytes MaskData;
    bool HasSelection = false;
    TRect SelectionRect;
    TSelectionRegion SelectionRegion;
    // Null when not taken.
    std::shared_ptr<const TCharacterDocument> CharacterDocument;
    std::shared_ptr<const TDliColorProgram> DliProgram;
    std::shared_ptr<const TPmgDocument> PmgDocument;
    std::shared_ptr<const TTileProject> TileProject;
    std::shared_ptr<const TScreenWorldProject> ScreenWorldProject;
    // The screen whose picture and documents the state holds: the active screen of the push (with
    // a project copy, one the copy holds). 0 without a screen.
    std::uint32_t ActiveScreenId = 0;
    // Meaningful only with a screen project copy.
    std::uint32_t SelectedWorldMapId = 0;
    std::uint32_t SelectedWorldScreenId = 0;
    std::string Description;
    // The document's name that undoing this state gives back; none: the name stays.
    std::optional<std::string> DocumentFileName;
    // The documents the push was asked for; an empty character document or DLI program among
    // them still has a null copy.
    TUndoDocuments Documents;
};

// Hands out immutable copies for undo states and remembers them weakly, so that a later push
// (onto either stack of a session) reuses a copy whose content equals the live object instead of
// copying it again. A copy lives as long as a state holds it.
class TUndoSnapshotCache {
public:
    TUndoSnapshotCache() = default;
    TUndoSnapshotCache(const TUndoSnapshotCache&) = delete;
    TUndoSnapshotCache& operator=(const TUndoSnapshotCache&) = delete;

    TUndoBytes ShareImageData(const TPixelImage& AImage);
    TUndoBytes ShareMaskData(const TMaskLayer& AMask);
    std::shared_ptr<const TCharacterDocument> ShareCharacterDocument(const TCharacterDocument& ADocument);
    std::shared_ptr<const TDliColorProgram> ShareDliProgram(const TDliColorProgram& AProgram);
    std::shared_ptr<const TPmgDocument> SharePmgDocument(const TPmgDocument& ADocument);
    std::shared_ptr<const TTileProject> ShareTileProject(const TTileProject& AProject);
    // Screens and world maps are shared one by one.
    std::shared_ptr<const TScreenWorldProject> ShareScreenWorldProject(const TScreenWorldProject& AProject);

private:
    template <typename T>
    using TRecent = std::vector<std::weak_ptr<const T>>;

    std::shared_ptr<TScreenDocument> ShareScreen(const TScreenDocument& AScreen);
    std::shared_ptr<TWorldMap> ShareMap(const TWorldMap& AMap);
    void DropExpired();

    TRecent<std::vector<std::uint8_t>> FImageData;
    TRecent<std::vector<std::uint8_t>> FMaskData;
    TRecent<TCharacterDocument> FCharacterDocuments;
    TRecent<TDliColorProgram> FDliPrograms;
    TRecent<TPmgDocument> FPmgDocuments;
    TRecent<TTileProject> FTileProjects;
    TRecent<TScreenWorldProject> FProjects;
    // Every live copy of a screen or map, by id.
    std::unordered_map<std::uint32_t, std::vector<std::weak_ptr<TScreenDocument>>> FScreens;
    std::unordered_map<std::uint32_t, std::vector<std::weak_ptr<TWorldMap>>> FMaps;
};

// A bounded stack of undo states, oldest first; a limit of 0 or less means no limit.
class TUndoManager {
public:
    // Managers that share a cache share unchanged copies between their states.
    explicit TUndoManager(int ALimit, std::shared_ptr<TUndoSnapshotCache> ACache = nullptr);
    ~TUndoManager();
    TUndoManager(const TUndoManager&) = delete;
    TUndoManager& operator=(const TUndoManager&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // A seam for tests: the limit the owner gave.
    int Limit() const { return FLimit; }
    void Clear();

    // Takes a snapshot of ALive and pushes it, dropping the oldest states above the limit. The
    // state always holds the picture size, pixel and mask bytes, the palette slots, mode,
    // registers, proportional flag, active slot, a copy of the selection and the id of the active
    // screen of ALive's screen context. Of the documents named in the options, the character
    // document is copied only when it holds a set and the DLI program only when it holds an
    // entry; the PMG document and tile project always. The screen project comes with ALive's two
    // world-map selection ids; the active screen id is replaced by the first screen's (or 0) when
    // the copy has no such screen.
    void PushWithRegion(const TLiveDocument& ALive, const TUndoPushOptions& AOptions);
    // The newest state, now owned by the caller; null when empty.
    std::unique_ptr<TUndoState> Pop();
    // Undoes the last push: drops the newest state and puts back the oldest states that push
    // dropped at the limit. Only right after a push; after a Pop or Clear it only drops the newest.
    void TakeBack();
    // Puts a state that Pop gave out back on top; the oldest states above the limit are dropped.
    void PushPopped(std::unique_ptr<TUndoState> AState);
    // A project copy frozen as the states hold theirs, sharing the screens and maps it has in
    // common with them.
    std::shared_ptr<const TScreenWorldProject> FreezeProject(const TScreenWorldProject& AProject);
    // The newest state, still owned by the stack; null when empty.
    const TUndoState* Newest() const { return FItems.empty() ? nullptr : FItems.back().get(); }

    // A checkpoint the stack can be put back to whole. Until it is released, a state that leaves
    // the stack other than through Pop (dropped at the limit, cleared, or taken back when it is
    // older than the checkpoint) is kept aside instead of destroyed. Setting it again moves it.
    void SetCheckpoint();
    // A seam for the tests, which read whether a checkpoint is set.
    bool HasCheckpoint() const { return FCheckpoint != nullptr; }
    // The states pushed since the checkpoint, oldest first, on the stack or kept aside (dropped at
    // the limit or cleared); a state taken back or popped is no longer among them. Empty without
    // a checkpoint. They stay valid until the checkpoint is restored or released.
    const std::vector<const TUndoState*>& PushedSinceCheckpoint() const;
    // The stack exactly as it was at the checkpoint (a state popped since is not brought back);
    // the states pushed since are destroyed, and the checkpoint is gone.
    void RestoreCheckpoint();
    // Forgets the checkpoint and destroys what it kept aside.
    void ReleaseCheckpoint();
    // One line per state, newest first: "1. description (160x192, calosc)".
    void DescribeItems(std::vector<std::string>* AItems) const;

    // Writes a state back into ALive: the image and mask are resized to the state's size and take
    // its bytes (each keeps its maximum pixel value); the palette slots, mode, registers,
    // proportional flag, active slot and selection are replaced. Each document named in
    // ADocuments takes the state's copy, or is emptied when the state has none (the PMG document
    // reset to its defaults); documents not named stay as they are, and so do the geometry, the
    // tile size and the screen project (the caller assigns that from the state's copy and adopts
    // its active screen). Pass the state's Documents to undo exactly what its push took.
    static void RestoreUndoState(const TUndoState& AState, TLiveDocument& ALive, TUndoDocuments ADocuments);

private:
    void PushState(const TLiveDocument& ALive, const TSelectionRegion& ASelection, const TUndoPushOptions& AOptions);

    struct TCheckpoint;
    // Destroys a state that left the stack, or keeps it aside for the checkpoint.
    void Discard(std::unique_ptr<TUndoState> AState);

    std::deque<std::unique_ptr<TUndoState>> FItems;
    // What the last push dropped at the limit, oldest first, kept for TakeBack.
    std::vector<std::unique_ptr<TUndoState>> FDroppedByLastPush;
    std::unique_ptr<TCheckpoint> FCheckpoint;
    int FLimit;
    std::shared_ptr<TUndoSnapshotCache> FCache;
};

} // namespace orvik

/*
 * Holds one live document together with its undo and redo stacks, and tells observers what each
 * operation touched. An operation writes its fields first, gathers the touched parts into one
 * change record by merging, and sends that record through the notifier. Subscriptions hold only a
 * weak reference to the shared observer list, so they can outlive the session. An undoable edit
 * pushes a snapshot before it touches anything, then either commits, which clears redo and sends
 * the notice, or rolls back. While a hook is set, pushed steps also count as open: checkpoints on
 * both stacks let the whole group be discarded until it is closed.
 */
#include "model/EditorSession.h"
#include "platform/AppText.h"

#include <algorithm>
#include <exception>

namespace orvik {

namespace editor_session_detail {

struct TObserverEntry {
    std::uint64_t Id = 0;
    TEditorSessionObserver Observer;
    // Cleared on unsubscribing, so that a notice already walking its own copy of the list skips
    // this entry.
    bool Subscribed = true;
};

struct TObserverList {
    // Shared entries: a notice calls a copy of the list, so an entry stays alive while it runs
    // even when it unsubscribes itself.
    std::vector<std::shared_ptr<TObserverEntry>> Entries;
    // Counts up and is never reused, so an old subscription cannot remove a later observer. The
    // first id is 1, which leaves a default subscription's 0 unmatched.
    std::uint64_t NextId = 1;
};

} // namespace editor_session_detail

namespace {

using enum TEditorSessionChangePart;

// Runs inside the initializer of the live document, so a bad size raises before any document is
// created. It checks both sides but hands back only the width; the height is passed on separately.
int RequireSessionSide(int AWidth, int AHeight)
{
    if (AWidth <= 0 || AHeight <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Rozmiar dokumentu sesji musi byc dodatni."));
    return AWidth;
}

// Right and Bottom are exclusive: Left 8 with Right 8 is empty, and so is an inverted rectangle.
bool IsEmptyRect(const TRect& ARect) { return ARect.Right <= ARect.Left || ARect.Bottom <= ARect.Top; }

} // namespace

TEditorSessionChange TEditorSessionChange::Create(TEditorSessionChangeParts AParts)
{
    TEditorSessionChange change;
    change.FParts = AParts;
    return change;
}

TEditorSessionChange TEditorSessionChange::ForRegion(TEditorSessionChangeParts AParts, const TRect& ARegion)
{
    TEditorSessionChange change;
    change.FParts = AParts;
    change.FRegion = ARegion;
    // An empty rectangle is still stored but not flagged, and Merge goes by the flag, so its
    // coordinates never stretch another region.
    change.FHasRegion = !IsEmptyRect(ARegion);
    return change;
}

void TEditorSessionChange::Merge(const TEditorSessionChange& AChange)
{
    FParts = FParts + AChange.FParts;
    if (!AChange.FHasRegion) return;
    if (FHasRegion) {
        // The bounding box may take in cells that neither change touched: {0, 0, 8, 8} with {16,
        // 4, 24, 12} gives {0, 0, 24, 12}.
        FRegion = {std::min(FRegion.Left, AChange.FRegion.Left), std::min(FRegion.Top, AChange.FRegion.Top),
                   std::max(FRegion.Right, AChange.FRegion.Right), std::max(FRegion.Bottom, AChange.FRegion.Bottom)};
    } else {
        FRegion = AChange.FRegion;
        FHasRegion = true;
    }
}

// ---------------------------------------------------------------------------------------------

TEditorSessionSubscription::TEditorSessionSubscription(TEditorSessionSubscription&& AOther) noexcept
    : FList(std::move(AOther.FList)), FId(AOther.FId)
{
    // With no list left, the source's destructor finds nothing to unsubscribe, although it still
    // holds the same id.
    AOther.FList.reset();
}

TEditorSessionSubscription& TEditorSessionSubscription::operator=(TEditorSessionSubscription&& AOther) noexcept
{
    if (this != &AOther) {
        // The observer held so far has to go first; once FList is overwritten, nothing could
        // remove it any more.
        Unsubscribe();
        FList = std::move(AOther.FList);
        FId = AOther.FId;
        AOther.FList.reset();
    }
    return *this;
}

// The lock fails once the session and its list are gone, and FList is dropped at once, so a second
// call does nothing.
void TEditorSessionSubscription::Unsubscribe()
{
    const auto list = FList.lock();
    FList.reset();
    if (!list) return;
    auto& entries = list->Entries;
    const auto it = std::find_if(entries.begin(), entries.end(), [this](const auto& e) { return e->Id == FId; });
    if (it == entries.end()) return;
    (*it)->Subscribed = false;
    entries.erase(it);
}

// ---------------------------------------------------------------------------------------------

TEditorSession::TEditorSession(int AWidth, int AHeight)
    : FLive(RequireSessionSide(AWidth, AHeight), AHeight),
      FSnapshotCache(std::make_shared<TUndoSnapshotCache>()),
      FUndoManager(HistoryLimit, FSnapshotCache),
      FRedoManager(HistoryLimit, FSnapshotCache),
      FObservers(std::make_shared<editor_session_detail::TObserverList>())
{
}

TEditorSession::~TEditorSession() = default;

TEditorSessionChange TEditorSession::BindLiveDocument()
{
    // The context is given the address of the session's own FLive. The session can be neither
    // copied nor moved, so that address holds for its whole life.
    FLive.ActiveScreenContext.BindLiveDocument(&FLive);
    const TEditorSessionChange change = TEditorSessionChange::Create({escScreenContext});
    NotifyChange(change);
    return change;
}

TEditorSessionChange TEditorSession::ApplySettings(const TEditorDocumentSettings& ASettings)
{
    FLive.Settings = ASettings;
    return TEditorSessionChange::Create({escPalette, escMode, escGeometry});
}

TEditorSessionChange TEditorSession::StoreMetadata(const std::string& AFileName, bool AModified)
{
    FCurrentFileName = AFileName;
    FModified = AModified;
    return TEditorSessionChange::Create({escMetadata});
}

// The two helpers only write fields and return their parts, so observers get a single notice,
// after settings, name and the cleared modified flag are all in place. The document parts merged
// in are only announced here; their content is not written by this method.
TEditorSessionChange TEditorSession::AdoptLoadedDocument(const TEditorDocumentSettings& ASettings,
                                                         const std::string& AFileName)
{
    TEditorSessionChange change = ApplySettings(ASettings);
    change.Merge(StoreMetadata(AFileName, false));
    change.Merge(TEditorSessionChange::Create(
        {escImage, escMask, escCharacterData, escTileData, escDli, escPmg, escScreenContext}));
    NotifyChange(change);
    return change;
}

TEditorSessionChange TEditorSession::ClearHistory()
{
    // What no undo can reach any more is not taken back either.
    CloseUndoSteps();
    FUndoManager.Clear();
    FRedoManager.Clear();
    const TEditorSessionChange change = TEditorSessionChange::Create({escHistory});
    NotifyChange(change);
    return change;
}

TEditorSessionChange TEditorSession::SetDocumentMetadata(const std::string& AFileName, bool AModified)
{
    const TEditorSessionChange change = StoreMetadata(AFileName, AModified);
    NotifyChange(change);
    return change;
}

TEditorSessionChange TEditorSession::RestoreUndoState(const TUndoState& AState)
{
    using enum TUndoDocument;
    // The state's own documents go back first; a project copy, when present, is then applied on
    // top of them.
    TUndoManager::RestoreUndoState(AState, FLive, AState.Documents);
    TEditorSessionChangeParts parts{escImage, escMask, escPalette, escMode};
    if (AState.Documents.Contains(udCharacterDocument)) parts.Include(escCharacterData);
    if (AState.Documents.Contains(udDliProgram)) parts.Include(escDli);
    if (AState.Documents.Contains(udPmgDocument)) parts.Include(escPmg);
    if (AState.Documents.Contains(udTileProject)) parts.Include(escTileData);
    if (AState.ScreenWorldProject) {
        TActiveScreenContext& context = FLive.ActiveScreenContext;
        // The project has to be replaced before its active screen is adopted, because
        // ActiveScreenId refers to a screen of the restored project.
        context.Project().Assign(AState.ScreenWorldProject.get());
        // The restored screen brings its own documents, geometry and tile size.
        context.AdoptLoadedProject(AState.ActiveScreenId, true);
        FLive.SelectedWorldMapId = AState.SelectedWorldMapId;
        FLive.SelectedWorldScreenId = AState.SelectedWorldScreenId;
        // Reported whatever AState.Documents contains, since adopting the screen can replace these
        // even when the state holds no separate copy of them.
        parts = parts + TEditorSessionChangeParts{escCharacterData, escDli, escPmg, escGeometry, escScreenContext};
    }
    // Only a step pushed as a rename carries a name; for the others the present file name stays.
    if (AState.DocumentFileName) {
        FCurrentFileName = *AState.DocumentFileName;
        parts.Include(escMetadata);
    }
    return TEditorSessionChange::Create(parts);
}

TEditorSessionSubscription TEditorSession::Subscribe(TEditorSessionObserver AObserver)
{
    auto entry = std::make_shared<editor_session_detail::TObserverEntry>();
    entry->Id = FObservers->NextId++;
    entry->Observer = std::move(AObserver);
    FObservers->Entries.push_back(entry);
    return TEditorSessionSubscription(FObservers, entry->Id);
}

void TEditorSession::NotifyChange(const TEditorSessionChange& AChange)
{
    // Observers may subscribe or unsubscribe while they are called, which changes the original
    // vector; walking a copy keeps the loop valid. An observer that causes another change starts a
    // nested notice, which finishes before this one goes on.
    const auto entries = FObservers->Entries;
    std::exception_ptr first;
    for (const auto& entry : entries) {
        if (!entry->Subscribed || !entry->Observer) continue;
        try {
            entry->Observer(AChange);
        } catch (...) {
            // The change has happened: every view still hears of it before the error goes on.
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void TEditorSession::PushUndoStep(const std::string& ADescription, bool ARenamesDocument)
{
    TUndoPushOptions options(UndoProjectDocuments, ADescription);
    // Has to run before the name is changed, because the name is read here, at the push.
    if (ARenamesDocument) options.DocumentFileName = FCurrentFileName;
    PushUndoStep(options);
}

void TEditorSession::PushUndoStep(const TUndoPushOptions& AOptions)
{
    // The checkpoints and the modified flag are taken before the push, so a discard returns to the
    // state without the first step. Later pushes of the same group leave them alone. The redo
    // stack needs its own checkpoint because a commit clears it.
    if (FUndoStepOpenedHook && !FUndoStepsOpen) {
        FUndoManager.SetCheckpoint();
        FRedoManager.SetCheckpoint();
        FModifiedBeforeOpenSteps = FModified;
        FUndoStepsOpen = true;
    }
    FUndoManager.PushWithRegion(FLive, AOptions);
    if (FUndoStepOpenedHook) FUndoStepOpenedHook();
}

void TEditorSession::TakeBackUndoStep()
{
    FUndoManager.TakeBack();
    // A refusal made with two open steps survives a third being pushed and taken back, since two
    // are still open. Taking back one more leaves one, fewer than were refused, and the mark goes.
    if (FOpenStepsRefusal && FUndoManager.PushedSinceCheckpoint().size() < FRefusedOpenSteps) FOpenStepsRefusal.reset();
    // Nothing left to take back: the stacks are as they were when the steps opened.
    if (FUndoStepsOpen && FUndoManager.PushedSinceCheckpoint().empty()) CloseUndoSteps();
}

// The state pointer refers to the step on the stack, so the step may be removed only after the
// restore. It is removed even when the restore raises, and the error then passes on.
void TEditorSession::RollBackUndoStep()
{
    const TUndoState* state = FUndoManager.Newest();
    if (state == nullptr) return;
    try {
        RestoreUndoState(*state);
    } catch (...) {
        TakeBackUndoStep();
        throw;
    }
    TakeBackUndoStep();
}

void TEditorSession::SetUndoStepOpenedHook(std::function<void()> AHook)
{
    // Open steps belong to the listener that was told of them; a new hook, or none, starts without
    // them and without held checkpoints.
    CloseUndoSteps();
    FUndoStepOpenedHook = std::move(AHook);
}

bool TEditorSession::HasOpenUndoSteps() const
{
    // The flag goes up before the snapshot is pushed, so by itself it does not prove that a step
    // exists.
    return FUndoStepsOpen && !FUndoManager.PushedSinceCheckpoint().empty();
}

const std::vector<const TUndoState*>& TEditorSession::OpenUndoSteps() const
{
    return FUndoManager.PushedSinceCheckpoint();
}

void TEditorSession::CloseUndoSteps()
{
    FUndoStepsOpen = false;
    FOpenStepsRefusal.reset();
    FUndoManager.ReleaseCheckpoint();
    FRedoManager.ReleaseCheckpoint();
}

TEditorSessionChange TEditorSession::DiscardOpenUndoSteps()
{
    TEditorSessionChange change = TEditorSessionChange::Create({escHistory});
    if (!FUndoStepsOpen) return change;
    FUndoStepsOpen = false;
    FOpenStepsRefusal.reset();
    FUndoManager.RestoreCheckpoint();
    FRedoManager.RestoreCheckpoint();
    // If the document was unmodified and an open step was committed, the flag is now true; it
    // returns to false here and the metadata part is reported.
    if (FModified != FModifiedBeforeOpenSteps) {
        FModified = FModifiedBeforeOpenSteps;
        change.Merge(TEditorSessionChange::Create({escMetadata}));
    }
    return change;
}

bool TEditorSession::RefuseOpenUndoSteps(const std::string& AReason)
{
    if (!HasOpenUndoSteps()) return false;
    // The first reason is the one that stopped the work.
    if (!FOpenStepsRefusal) {
        FOpenStepsRefusal = AReason;
        // Kept so that TakeBackUndoStep can tell a step open at the refusal from one pushed later.
        FRefusedOpenSteps = FUndoManager.PushedSinceCheckpoint().size();
    }
    return true;
}

void TEditorSession::CommitUndoStep(const TEditorSessionChange& AChange)
{
    FRedoManager.Clear();
    TEditorSessionChange change = AChange;
    change.Merge(TEditorSessionChange::Create({escHistory}));
    // Metadata is reported only when the flag turns, so a second commit in a row reports history
    // without it.
    if (!FModified) {
        FModified = true;
        change.Merge(TEditorSessionChange::Create({escMetadata}));
    }
    NotifyChange(change);
}

} // namespace orvik

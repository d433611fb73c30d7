// Sharing of immutable undo copies. Two objects count as the same only when everything their
// Assign copies is equal, so restoring from a shared copy gives exactly what a fresh copy would.
#include "model/UndoManager.h"

#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"

#include <algorithm>
#include <ranges>

namespace orvik {

namespace {

// Recent copies kept per kind of document; older ones are still shared through the states.
constexpr std::size_t RecentLimit = 4;

// Spans of different length are unequal, and two empty ones are equal.
bool SameSpan(std::span<const std::uint8_t> A, std::span<const std::uint8_t> B)
{
    return std::ranges::equal(A, B);
}

// The size is compared as well as the bytes, because a 4x2 and a 2x4 image can hold the same eight
// bytes. Used for whole screens, where the image is restored together with its size.
bool SameImage(const TPixelImage& A, const TPixelImage& B)
{
    return A.Width() == B.Width() && A.Height() == B.Height() && A.MaxPixelValue() == B.MaxPixelValue() &&
           SameSpan(A.PixelData(), B.PixelData());
}

bool SameMask(const TMaskLayer& A, const TMaskLayer& B)
{
    return A.Width() == B.Width() && A.Height() == B.Height() && SameSpan(A.BitData(), B.BitData());
}

// Compares settings, sets and screen from cheap to costly. Sets are matched by position, so the
// same sets in another order make a different document.
bool SameCharacterDocument(const TCharacterDocument& A, const TCharacterDocument& B)
{
    if (A.GraphicsMode() != B.GraphicsMode() || !(A.ColorRegisters() == B.ColorRegisters()) ||
        A.CharacterSetCount() != B.CharacterSetCount() || A.SetNumbering() != B.SetNumbering())
        return false;
    for (int i = 0; i < A.CharacterSetCount(); ++i) {
        const TCharacterSet& a = A.GetCharacterSet(i);
        const TCharacterSet& b = B.GetCharacterSet(i);
        // The group id is checked beside the content, so two sets with equal characters but
        // different sharing do not count as the same.
        if (a.SharedGroupId() != b.SharedGroupId() || !a.SameContent(&b)) return false;
    }
    const TCharacterScreen& a = A.Screen();
    const TCharacterScreen& b = B.Screen();
    // Equal heights must be established before the loop below, which uses one line index for both
    // screens.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (a.GetLineCharacterSet(y) != b.GetLineCharacterSet(y)) return false;
    return SameSpan(a.Cells(), b.Cells());
}

// Entries are compared by position, and the values of disabled entries count too, since they would
// have to come back with a restore.
bool SameDliProgram(const TDliColorProgram& A, const TDliColorProgram& B)
{
    if (A.Count() != B.Count()) return false;
    for (int i = 0; i < A.Count(); ++i) {
        const TDliColorEntry& a = A.GetEntry(i);
        const TDliColorEntry& b = B.GetEntry(i);
        if (a.Line != b.Line || a.Enabled != b.Enabled || !(a.RegisterMask == b.RegisterMask) ||
            !(a.RegisterValues == b.RegisterValues) || !(a.PmgRegisterMask == b.PmgRegisterMask) ||
            !(a.PmgRegisterValues == b.PmgRegisterValues))
            return false;
    }
    return true;
}

bool SameTarget(const TDliAutomationTarget& A, const TDliAutomationTarget& B)
{
    // Assign copies all three fields, so all three count.
    return A.Kind == B.Kind && A.ColorRegister == B.ColorRegister && A.PmgRegister == B.PmgRegister;
}

// Scalar fields and the track count come first; only then can the tracks be walked with one index.
// Points are compared by position, in line and value.
bool SameAutomation(const TDliAutomation& A, const TDliAutomation& B)
{
    if (A.Name() != B.Name() || A.Kind() != B.Kind() || A.Enabled() != B.Enabled() ||
        A.StartLine() != B.StartLine() || A.EndLine() != B.EndLine() || A.Step() != B.Step() ||
        A.Interpolation() != B.Interpolation() || A.ColorInterpolation() != B.ColorInterpolation() ||
        A.DitherStrength() != B.DitherStrength() || A.MergePolicy() != B.MergePolicy() ||
        A.RepeatMode() != B.RepeatMode() || A.RepeatCount() != B.RepeatCount() ||
        A.PhasePercent() != B.PhasePercent() || A.TrackCount() != B.TrackCount())
        return false;
    for (int t = 0; t < A.TrackCount(); ++t) {
        const TDliAutomationTrack& a = A.GetTrack(t);
        const TDliAutomationTrack& b = B.GetTrack(t);
        if (!SameTarget(a.Target(), b.Target()) || a.Count() != b.Count()) return false;
        for (int p = 0; p < a.Count(); ++p)
            if (a.GetPoint(p).Line != b.GetPoint(p).Line || a.GetPoint(p).Value != b.GetPoint(p).Value) return false;
    }
    return true;
}

bool SameAutomations(const TDliAutomationCollection& A, const TDliAutomationCollection& B)
{
    if (A.Count() != B.Count()) return false;
    for (int i = 0; i < A.Count(); ++i)
        if (!SameAutomation(A.GetItem(i), B.GetItem(i))) return false;
    return true;
}

// The next guide id is part of the content: collections with identical guides but different
// counters get separate copies, so a restore also brings back the right counter.
bool SameGuides(const TCanvasGuideCollection& A, const TCanvasGuideCollection& B)
{
    if (A.Count() != B.Count() || A.Visible() != B.Visible() || A.NextGuideId() != B.NextGuideId()) return false;
    for (int i = 0; i < A.Count(); ++i) {
        const TCanvasGuide& a = A.Items(i);
        const TCanvasGuide& b = B.Items(i);
        if (a.Id() != b.Id() || a.Orientation() != b.Orientation() || a.Position() != b.Position()) return false;
    }
    return true;
}

// The revision is copied with the cells, so it is part of the content.
bool SameGrid(const TCharacterCellGrid& A, const TCharacterCellGrid& B)
{
    // Equal dimensions make every x and y of the loops below valid in both grids; the revision
    // often settles the question before any cell is read.
    if (A.WidthChars() != B.WidthChars() || A.HeightChars() != B.HeightChars() || A.Revision() != B.Revision())
        return false;
    for (int y = 0; y < A.HeightChars(); ++y)
        for (int x = 0; x < A.WidthChars(); ++x)
            if (!(A.GetCell(x, y) == B.GetCell(x, y))) return false;
    return true;
}

bool SameCharacterMap(const TCharacterMap& A, const TCharacterMap& B)
{
    return A.Id() == B.Id() && A.Name() == B.Name() && A.Kind() == B.Kind() && SameGrid(A, B);
}

// Walks sets, their tiles and then the maps, checking each count before the loop that relies on
// it. The id counters count as content, so a project whose next tile id alone has moved on is
// copied anew.
bool SameTileProject(const TTileProject& A, const TTileProject& B)
{
    if (A.ModelVersion() != B.ModelVersion() || !(A.BackgroundCell() == B.BackgroundCell()) ||
        A.NextTileSetId() != B.NextTileSetId() || A.NextMapId() != B.NextMapId() ||
        A.TileSetCount() != B.TileSetCount() || A.MapCount() != B.MapCount())
        return false;
    for (int s = 0; s < A.TileSetCount(); ++s) {
        const TTileSet& a = A.GetTileSet(s);
        const TTileSet& b = B.GetTileSet(s);
        if (a.Id() != b.Id() || a.Name() != b.Name() || a.NextTileId() != b.NextTileId() || a.Count() != b.Count())
            return false;
        for (int t = 0; t < a.Count(); ++t) {
            const TMapTileDefinition& ta = a.GetTile(t);
            const TMapTileDefinition& tb = b.GetTile(t);
            if (ta.Id() != tb.Id() || ta.Name() != tb.Name() || !SameGrid(ta, tb)) return false;
        }
    }
    for (int m = 0; m < A.MapCount(); ++m)
        if (!SameCharacterMap(A.GetMap(m), B.GetMap(m))) return false;
    return true;
}

bool SameScreen(const TScreenDocument& A, const TScreenDocument& B)
{
    // Cheap fields first: an edited screen usually differs in its revision already.
    if (A.Id() != B.Id() || A.Revision() != B.Revision() || A.Name() != B.Name() ||
        A.Description() != B.Description() || A.PaletteSlots() != B.PaletteSlots() ||
        A.GraphicsMode() != B.GraphicsMode() || !(A.ColorRegisters() == B.ColorRegisters()) ||
        A.ProportionalPixels() != B.ProportionalPixels() || !(A.ScreenGeometry() == B.ScreenGeometry()) ||
        A.TileWidth() != B.TileWidth() || A.TileHeight() != B.TileHeight())
        return false;
    const TCharacterMap* layoutA = A.CharacterLayout();
    const TCharacterMap* layoutB = B.CharacterLayout();
    // Two screens without a layout match here, and one with a layout never matches one without.
    // Past this line both pointers are null or both are set, so the next line may dereference
    // layoutB after testing layoutA alone.
    if ((layoutA == nullptr) != (layoutB == nullptr)) return false;
    if (layoutA != nullptr && !SameCharacterMap(*layoutA, *layoutB)) return false;
    // The chain stops at the first difference, so the pixel, mask and character comparisons, which
    // go through the most data, run only when the smaller parts agree.
    return A.PmgDocument() == B.PmgDocument() && SameGuides(A.Guides(), B.Guides()) &&
           SameDliProgram(A.DliProgram(), B.DliProgram()) && SameAutomations(A.DliAutomations(), B.DliAutomations()) &&
           SameImage(A.Image(), B.Image()) && SameMask(A.Mask(), B.Mask()) &&
           SameCharacterDocument(A.CharacterDocument(), B.CharacterDocument());
}

// A map refers to its screens by id, so an edit inside a screen does not make the map different; a
// change in the order of the ids does.
bool SameWorldMap(const TWorldMap& A, const TWorldMap& B)
{
    return A.Id() == B.Id() && A.Revision() == B.Revision() && A.Name() == B.Name() &&
           A.Description() == B.Description() && A.WidthScreens() == B.WidthScreens() &&
           A.HeightScreens() == B.HeightScreens() && std::ranges::equal(A.ScreenIds(), B.ScreenIds());
}

// A recent copy equal to ALive, moved to the front; otherwise a new copy in front.
template <typename T, typename Live, typename Same, typename Copy>
std::shared_ptr<const T> ShareRecent(std::vector<std::weak_ptr<const T>>& ARecent, const Live& ALive, Same ASame,
                                     Copy ACopy)
{
    // Expired entries go first, so that they do not take up places in the short list.
    std::erase_if(ARecent, [](const auto& weak) { return weak.expired(); });
    for (auto it = ARecent.begin(); it != ARecent.end(); ++it) {
        // Locking keeps the copy alive during the comparison and for the caller. The list holds
        // only weak pointers, so a result that nobody stores is destroyed.
        std::shared_ptr<const T> copy = it->lock();
        if (copy && ASame(*copy, ALive)) {
            // Moves the match to the front and shifts the ones before it by one: for A, B, C with
            // C matching the list becomes C, A, B. The list is therefore ordered by last use, and
            // the entry at the back is the one to drop.
            std::rotate(ARecent.begin(), it, it + 1);
            return copy;
        }
    }
    // The copy is made before it enters the list, so a copy function that looks into the same
    // list, as the one for character documents does, finds the previous copy in front and not its
    // own.
    std::shared_ptr<const T> copy = ACopy(ALive);
    ARecent.insert(ARecent.begin(), copy);
    // A fifth entry pushes out the least recently used one. That copy lives on in the states that
    // hold it, but later pushes no longer find it here.
    if (ARecent.size() > RecentLimit) ARecent.pop_back();
    return copy;
}

// Any live copy of the object with the same id whose content is equal; otherwise a new one.
template <typename T, typename Same, typename Copy>
std::shared_ptr<T> ShareById(std::vector<std::weak_ptr<T>>& ACopies, const T& ALive, Same ASame, Copy ACopy)
{
    // The list has no size limit, unlike the recent one; it shrinks only as copies expire.
    std::erase_if(ACopies, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : ACopies) {
        std::shared_ptr<T> copy = weak.lock();
        // The address test saves a full comparison when the object passed in is itself one of the
        // frozen copies, as when a frozen project is frozen again.
        if (copy && (copy.get() == &ALive || ASame(*copy, ALive))) return copy;
    }
    std::shared_ptr<T> copy = ACopy(ALive);
    // Appended at the end, so the list stays in order of creation, which Newest relies on when it
    // searches from the back.
    ACopies.push_back(copy);
    return copy;
}

// The newest copy still held by a state, if any; ANewestFirst for a list of recent copies, else a
// list kept in the order the copies were made.
template <typename T>
std::shared_ptr<T> Newest(const std::vector<std::weak_ptr<T>>& ACopies, bool ANewestFirst)
{
    // For a recent list the front is the copy used last, which need not be the one made last.
    // Callers must allow for null, which is returned when every copy has expired or none was made.
    if (ANewestFirst) {
        for (const auto& weak : ACopies)
            if (auto copy = weak.lock()) return copy;
    } else {
        for (auto it = ACopies.rbegin(); it != ACopies.rend(); ++it)
            if (auto copy = it->lock()) return copy;
    }
    return nullptr;
}

} // namespace

// Only the bytes are compared, not the dimensions: images of 4x2 and 2x4 with the same bytes may
// share one copy, because each undo state stores its own width and height. The mask bytes below
// work the same way.
TUndoBytes TUndoSnapshotCache::ShareImageData(const TPixelImage& AImage)
{
    return ShareRecent(
        FImageData, AImage, [](const std::vector<std::uint8_t>& c, const TPixelImage& l) { return SameSpan(c, l.PixelData()); },
        [](const TPixelImage& l) { return std::make_shared<const std::vector<std::uint8_t>>(l.SnapshotPixels()); });
}

TUndoBytes TUndoSnapshotCache::ShareMaskData(const TMaskLayer& AMask)
{
    return ShareRecent(
        FMaskData, AMask, [](const std::vector<std::uint8_t>& c, const TMaskLayer& l) { return SameSpan(c, l.BitData()); },
        [](const TMaskLayer& l) { return std::make_shared<const std::vector<std::uint8_t>>(l.SnapshotBits()); });
}

std::shared_ptr<const TCharacterDocument> TUndoSnapshotCache::ShareCharacterDocument(const TCharacterDocument& ADocument)
{
    return ShareRecent(FCharacterDocuments, ADocument, SameCharacterDocument, [this](const TCharacterDocument& l) {
        auto copy = std::make_shared<TCharacterDocument>();
        copy->Assign(&l);
        // A step changes a few sets of many: the others are the previous copy's.
        if (const auto previous = Newest(FCharacterDocuments, true)) copy->ShareUnchangedSets(*previous);
        return std::shared_ptr<const TCharacterDocument>(std::move(copy));
    });
}

std::shared_ptr<const TDliColorProgram> TUndoSnapshotCache::ShareDliProgram(const TDliColorProgram& AProgram)
{
    return ShareRecent(FDliPrograms, AProgram, SameDliProgram, [](const TDliColorProgram& l) {
        auto copy = std::make_shared<TDliColorProgram>();
        copy->Assign(&l);
        return std::shared_ptr<const TDliColorProgram>(std::move(copy));
    });
}

// Equality and copying come from the type's own operators here, so a field added to it needs no
// change in this function as long as both cover it.
std::shared_ptr<const TPmgDocument> TUndoSnapshotCache::SharePmgDocument(const TPmgDocument& ADocument)
{
    return ShareRecent(
        FPmgDocuments, ADocument, [](const TPmgDocument& a, const TPmgDocument& b) { return a == b; },
        [](const TPmgDocument& l) { return std::make_shared<const TPmgDocument>(l); });
}

std::shared_ptr<const TTileProject> TUndoSnapshotCache::ShareTileProject(const TTileProject& AProject)
{
    return ShareRecent(FTileProjects, AProject, SameTileProject, [](const TTileProject& l) {
        auto copy = std::make_shared<TTileProject>();
        copy->Assign(&l);
        return std::shared_ptr<const TTileProject>(std::move(copy));
    });
}

std::shared_ptr<TScreenDocument> TUndoSnapshotCache::ShareScreen(const TScreenDocument& AScreen)
{
    // Creates an empty list for an id seen for the first time. The reference stays valid while
    // other ids are added, since an unordered_map does not move its elements, and the lambda below
    // can hold it.
    std::vector<std::weak_ptr<TScreenDocument>>& copies = FScreens[AScreen.Id()];
    return ShareById(copies, AScreen, SameScreen, [this, &copies](const TScreenDocument& l) {
        auto copy = std::make_shared<TScreenDocument>(l.Id(), l.Name(), l.Image().Width(), l.Image().Height());
        copy->Assign(&l);
        // The sets that did not change are the screen's previous copy's, or those of the copy of
        // the live document when it is the active screen's.
        TCharacterDocument& characters = copy->CharacterDocument();
        // The new copy is not in the list yet, so the newest entry is the screen's previous copy.
        if (const auto previous = Newest(copies, false)) characters.ShareUnchangedSets(previous->CharacterDocument());
        // PushState takes the character document before the screen project, so when a push takes
        // both, the front entry is the copy just made or matched for the live document. Swapping
        // that order would offer an older copy here.
        if (const auto live = Newest(FCharacterDocuments, true)) characters.ShareUnchangedSets(*live);
        return copy;
    });
}

std::shared_ptr<TWorldMap> TUndoSnapshotCache::ShareMap(const TWorldMap& AMap)
{
    return ShareById(FMaps[AMap.Id()], AMap, SameWorldMap, [](const TWorldMap& l) {
        auto copy = std::make_shared<TWorldMap>(l.Id(), l.Name(), l.WidthScreens(), l.HeightScreens());
        copy->Assign(&l);
        return copy;
    });
}

// ShareById cleans only the list of the id it is asked for. Without this sweep, ids of screens and
// maps that were deleted from the project would keep their entries in the two tables.
void TUndoSnapshotCache::DropExpired()
{
    auto sweep = [](auto& AById) {
        for (auto it = AById.begin(); it != AById.end();) {
            std::erase_if(it->second, [](const auto& weak) { return weak.expired(); });
            // Erasing returns the next element, so the loop header has no increment; stepping
            // after an erase would skip one.
            it = it->second.empty() ? AById.erase(it) : std::next(it);
        }
    };
    sweep(FScreens);
    sweep(FMaps);
}

std::shared_ptr<const TScreenWorldProject> TUndoSnapshotCache::ShareScreenWorldProject(
    const TScreenWorldProject& AProject)
{
    // Must run before the screens are shared, because it erases lists to which ShareScreen takes
    // references.
    DropExpired();
    // Frozen copies may share screens and maps with each other; they are only ever read.
    auto frozen = std::make_shared<TScreenWorldProject>();
    frozen->FScreens.reserve(AProject.FScreens.size());
    // Builds a new project object on each call but fills it with shared parts. After an edit to
    // screen 2 of three, screens 1 and 3 are the earlier copies and only screen 2 is copied.
    for (const auto& screen : AProject.FScreens) frozen->FScreens.push_back(ShareScreen(*screen));
    frozen->FMaps.reserve(AProject.FMaps.size());
    for (const auto& map : AProject.FMaps) frozen->FMaps.push_back(ShareMap(*map));
    frozen->FNextScreenId = AProject.FNextScreenId;
    frozen->FNextMapId = AProject.FNextMapId;
    frozen->FNextSharedCharacterSetId = AProject.FNextSharedCharacterSetId;
    // An unchanged project becomes the very same frozen copy.
    auto sameParts = [](const TScreenWorldProject& a, const TScreenWorldProject& b) {
        // The vectors compare their shared pointers by address, not the screens by content. That
        // is enough, because equal screens and maps have already been resolved to the same copies
        // above.
        return a.FScreens == b.FScreens && a.FMaps == b.FMaps && a.FNextScreenId == b.FNextScreenId &&
               a.FNextMapId == b.FNextMapId && a.FNextSharedCharacterSetId == b.FNextSharedCharacterSetId;
    };
    // The candidate is already frozen, so the copy function just hands it over. When an earlier
    // project has the same parts, that one is returned and the candidate is dropped, while its
    // screens and maps live on in the earlier project.
    return ShareRecent(FProjects, *frozen, sameParts,
                       [&frozen](const TScreenWorldProject&) { return std::shared_ptr<const TScreenWorldProject>(frozen); });
}

} // namespace orvik

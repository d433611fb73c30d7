/*
 * Keeps a project's screens and world maps consistent and switches the editor between screens.
 * Project operations draw ids from counters, copy by building a new project aside and swapping it
 * in, and use group numbers to keep character sets shared between screens equal. The active screen
 * context remembers a screen id and a borrowed live document; reads prefer the live document and
 * fall back to the stored screen. Switching screens captures the live content, spreads its shared
 * sets to other screens, and only then restores the target, so the target is loaded with the sets
 * already updated.
 */
#include "model/ScreenWorldModel.h"
#include "model/IdCounter.h"

#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace orvik {

namespace {

// Message defaults.
constexpr std::string_view NoActiveScreenMessage = AppMessageDefault("Brak aktywnego ekranu.");
constexpr std::string_view UnboundMessage = AppMessageDefault("Brak powiazanego dokumentu ekranu.");

// Hands out the counter and advances it; the id stays used even when what it was taken for
// fails. A counter that wrapped to 0 has handed out every id and stays so: reopening it at 1
// would hand out ids still in use.
std::uint32_t AllocateScreenWorldId(std::uint32_t& ACounter, std::string_view AExhaustedMessage)
{
    // A counter already at 0 stays there, so after the first exhaustion each further request fails
    // the same way.
    if (ACounter == 0) throw EScreenWorldError(AppMessageText(AExhaustedMessage));
    const std::uint32_t id = ACounter++;
    // With the counter at 4294967295 the increment wraps to 0 and this call already throws, so
    // that last number is never returned. Ids from this function therefore run from 1 to
    // 4294967294, and 0 stays free to mean an empty cell or an unshared set.
    if (ACounter == 0) throw EScreenWorldError(AppMessageText(AExhaustedMessage));
    return id;
}

constexpr std::string_view ScreenIdsExhaustedMessage = AppMessageDefault("Wyczerpano identyfikatory ekranow.");
constexpr std::string_view MapIdsExhaustedMessage = AppMessageDefault("Wyczerpano identyfikatory map.");
// Used by two paths: the allocator below and NormalizeSharedCharacterSets, which refuses a project
// whose highest group leaves no number for the next one.
constexpr std::string_view SharedSetIdsExhaustedMessage =
    AppMessageDefault("Wyczerpano identyfikatory wspoldzielonych charsetow.");

} // namespace

// ---------------------------------------------------------------------------------------------
// TScreenWorldProject

TScreenWorldProject::TScreenWorldProject() { Clear(); }

TScreenWorldProject::~TScreenWorldProject()
{
    FMaps.clear();
    FScreens.clear();
}

// Counters restart at 1, not 0: 0 is the exhausted state in AllocateScreenWorldId, so a project
// reset to 0 could not add anything.
void TScreenWorldProject::Clear()
{
    FMaps.clear();
    FScreens.clear();
    FNextScreenId = 1;
    FNextMapId = 1;
    FNextSharedCharacterSetId = 1;
}

// Exchanges the whole state without copying or throwing, which is what gives Assign its all or
// nothing result. A field added to the class has to be added here, in Clear and in Assign, or it
// stays behind when a project is copied or taken over.
void TScreenWorldProject::Swap(TScreenWorldProject& AOther) noexcept
{
    FScreens.swap(AOther.FScreens);
    FMaps.swap(AOther.FMaps);
    std::swap(FNextScreenId, AOther.FNextScreenId);
    std::swap(FNextMapId, AOther.FNextMapId);
    std::swap(FNextSharedCharacterSetId, AOther.FNextSharedCharacterSetId);
}

void TScreenWorldProject::Assign(const TScreenWorldProject* ASource)
{
    if (ASource == nullptr) throw EScreenWorldError(AppMessageText("Brak zrodlowego projektu ekranow i map."));
    if (ASource == this) return;
    // Everything that can throw works on this local project. If copying the fifth screen fails,
    // the local project is dropped and the current one has not been touched.
    TScreenWorldProject copy;
    for (const auto& screen : ASource->FScreens)
        copy.AddScreenWithId(screen->Id(), screen->Name(), screen->Image().Width(), screen->Image().Height())
            .Assign(screen.get());
    for (const auto& map : ASource->FMaps)
        copy.AddMapWithId(map->Id(), map->Name(), map->WidthScreens(), map->HeightScreens()).Assign(map.get());
    // Set after the items were added, because adding them moves the counters of the copy. Taking
    // the source's values also keeps the ids of deleted items retired: with screens 1 and 2 left
    // and the counter at 6, the copy hands out 6 next, not 3.
    copy.FNextScreenId = ASource->FNextScreenId;
    copy.FNextMapId = ASource->FNextMapId;
    copy.FNextSharedCharacterSetId = ASource->FNextSharedCharacterSetId;
    // The former screens and maps leave with the local project at the end of the function.
    // References and pointers to them obtained earlier no longer point into this project, so
    // callers look items up again by id.
    Swap(copy);
}

void TScreenWorldProject::TakeOver(TScreenWorldProject& ASource) noexcept
{
    // Without this check, taking over itself would swap nothing and then clear the whole project.
    if (&ASource == this) return;
    Swap(ASource);
    // After the swap ASource holds this project's former content; clearing it drops that content
    // and leaves the source usable, with fresh counters.
    ASource.Clear();
}

// The range check lives in the const overload. Casting the const away is valid because this
// overload can only be called on a project that is not const.
TScreenDocument& TScreenWorldProject::GetScreen(int AIndex)
{
    return const_cast<TScreenDocument&>(std::as_const(*this).GetScreen(AIndex));
}

const TScreenDocument& TScreenWorldProject::GetScreen(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ScreenCount())
        throw EScreenWorldError(AppMessageTextFmt("Ekran poza zakresem: %d.", {AIndex}));
    return *FScreens[static_cast<std::size_t>(AIndex)];
}

TWorldMap& TScreenWorldProject::GetMap(int AIndex)
{
    return const_cast<TWorldMap&>(std::as_const(*this).GetMap(AIndex));
}

const TWorldMap& TScreenWorldProject::GetMap(int AIndex) const
{
    if (AIndex < 0 || AIndex >= MapCount())
        throw EScreenWorldError(AppMessageTextFmt("Mapa poza zakresem: %d.", {AIndex}));
    return *FMaps[static_cast<std::size_t>(AIndex)];
}

TScreenDocument* TScreenWorldProject::FindScreenById(std::uint32_t AId)
{
    return FindItemById(FScreens, AId);
}

const TScreenDocument* TScreenWorldProject::FindScreenById(std::uint32_t AId) const
{
    return FindItemById(FScreens, AId);
}

TWorldMap* TScreenWorldProject::FindMapById(std::uint32_t AId)
{
    return FindItemById(FMaps, AId);
}

const TWorldMap* TScreenWorldProject::FindMapById(std::uint32_t AId) const
{
    return FindItemById(FMaps, AId);
}

std::uint32_t TScreenWorldProject::AllocateScreenId()
{
    return AllocateScreenWorldId(FNextScreenId, ScreenIdsExhaustedMessage);
}

std::uint32_t TScreenWorldProject::AllocateMapId() { return AllocateScreenWorldId(FNextMapId, MapIdsExhaustedMessage); }

std::uint32_t TScreenWorldProject::AllocateSharedCharacterSetId()
{
    return AllocateScreenWorldId(FNextSharedCharacterSetId, SharedSetIdsExhaustedMessage);
}

TScreenDocument& TScreenWorldProject::AddScreen(const std::string& AName, int AWidth, int AHeight)
{
    const std::uint32_t id = AllocateScreenId();
    return AddScreenWithId(id, AName, AWidth, AHeight);
}

// Entry point for an id chosen by the caller, as when Assign copies a project. The screen is
// constructed before it enters the list, so a refused size leaves the list unchanged.
TScreenDocument& TScreenWorldProject::AddScreenWithId(std::uint32_t AId, const std::string& AName, int AWidth,
                                                      int AHeight)
{
    // Ids must stay unique: map cells name screens only by id, and a second screen under the same
    // number could not be told apart by them.
    if (AId == 0 || FindScreenById(AId) != nullptr)
        throw EScreenWorldError(AppMessageTextFmt("Nieprawidlowy lub powtorzony Id ekranu: %d.", {AId}));
    auto screen = std::make_shared<TScreenDocument>(AId, AName, AWidth, AHeight);
    FScreens.push_back(screen);
    // An id given explicitly may lie ahead of the counter. If screen 7 is added while the counter
    // is at 1 and the counter stayed behind, AddScreen would later draw 7 and be refused above as
    // a repeated id.
    RaiseIdCounterAbove(FNextScreenId, AId);
    return *screen;
}

// The source is not required to belong to this project. The copy joins the list last, so a failure
// on the way leaves the list as it was, though the drawn id stays used.
TScreenDocument& TScreenWorldProject::DuplicateScreen(const TScreenDocument* ASource, const std::string& AName)
{
    if (ASource == nullptr) throw EScreenWorldError(AppMessageText("Brak ekranu do zduplikowania."));
    const std::uint32_t id = AllocateScreenId();
    auto screen = std::make_shared<TScreenDocument>(id, AName, ASource->Image().Width(), ASource->Image().Height());
    screen->Assign(ASource);
    // Assign has just copied the source's id and name over the ones passed to the constructor, so
    // both must be written again here. Leaving the id out would put two screens with the same
    // number in the list.
    screen->FId = id;
    screen->SetName(AName);
    // A copy that kept its group numbers would go on receiving edits made to the source's shared
    // sets, and would send its own edits back.
    DetachScreenCharacterSets(screen.get());
    screen->MarkChanged();
    FScreens.push_back(screen);
    return *screen;
}

TWorldMap& TScreenWorldProject::AddMap(const std::string& AName, int AWidthScreens, int AHeightScreens)
{
    const std::uint32_t id = AllocateMapId();
    return AddMapWithId(id, AName, AWidthScreens, AHeightScreens);
}

TWorldMap& TScreenWorldProject::AddMapWithId(std::uint32_t AId, const std::string& AName, int AWidthScreens,
                                             int AHeightScreens)
{
    if (AId == 0 || FindMapById(AId) != nullptr)
        throw EScreenWorldError(AppMessageTextFmt("Nieprawidlowy lub powtorzony Id mapy: %d.", {AId}));
    auto map = std::make_shared<TWorldMap>(AId, AName, AWidthScreens, AHeightScreens);
    FMaps.push_back(map);
    RaiseIdCounterAbove(FNextMapId, AId);
    return *map;
}

TWorldMap& TScreenWorldProject::DuplicateMap(const TWorldMap* ASource, const std::string& AName)
{
    if (ASource == nullptr) throw EScreenWorldError(AppMessageText("Brak mapy do zduplikowania."));
    const std::uint32_t id = AllocateMapId();
    auto map = std::make_shared<TWorldMap>(id, AName, ASource->WidthScreens(), ASource->HeightScreens());
    // The cells are copied directly into a map built with the same width and height, so index x +
    // y * width names the same cell in both. Ids are kept as they are: the duplicate shows the
    // same screens, not copies of them.
    map->FScreenIds = ASource->FScreenIds;
    map->MarkChanged();
    FMaps.push_back(map);
    return *map;
}

int TScreenWorldProject::ScreenUsageCount(std::uint32_t AScreenId) const
{
    int count = 0;
    for (const auto& map : FMaps) count += map->CountScreenUsages(AScreenId);
    return count;
}

// The active screen context is not told. If its active screen is deleted, ActiveScreen() returns
// null and CaptureActiveScreen raises until another id is set through AdoptLoadedProject or
// ResetDefaultScreen.
bool TScreenWorldProject::DeleteScreenById(std::uint32_t AScreenId)
{
    // Id 0 is ruled out explicitly because in a map it stands for an empty cell, not for a screen.
    const auto it = std::find_if(FScreens.begin(), FScreens.end(),
                                 [AScreenId](const auto& s) { return AScreenId != 0 && s->Id() == AScreenId; });
    if (it == FScreens.end()) return false;
    // Cells are emptied before the screen goes, so no map keeps an id that Validate would report
    // as missing. The id itself is not returned to the counter.
    for (const auto& map : FMaps) map->ClearScreenReferences(AScreenId);
    FScreens.erase(it);
    return true;
}

bool TScreenWorldProject::DeleteMapById(std::uint32_t AMapId)
{
    const auto it =
        std::find_if(FMaps.begin(), FMaps.end(), [AMapId](const auto& m) { return AMapId != 0 && m->Id() == AMapId; });
    if (it == FMaps.end()) return false;
    FMaps.erase(it);
    return true;
}

TScreenDocument& TScreenWorldProject::RequireScreen(std::uint32_t AScreenId)
{
    TScreenDocument* screen = FindScreenById(AScreenId);
    if (screen == nullptr) throw EScreenWorldError(AppMessageTextFmt("Nie istnieje ekran o Id %d.", {AScreenId}));
    return *screen;
}

void TScreenWorldProject::RequireCharacterSet(const TScreenDocument& AScreen, int ACharacterSetIndex) const
{
    if (ACharacterSetIndex < 0 || ACharacterSetIndex >= AScreen.CharacterDocument().CharacterSetCount())
        throw EScreenWorldError(AppMessageTextFmt("Charset poza zakresem: %d.", {ACharacterSetIndex}));
}

// Marks one set as the first member of a group without changing its content; other sets join later
// through LinkCharacterSet. A set that is already shared keeps its group and the screen is not
// marked as changed.
std::uint32_t TScreenWorldProject::CreateSharedCharacterSet(std::uint32_t AScreenId, int ACharacterSetIndex)
{
    TScreenDocument& screen = RequireScreen(AScreenId);
    RequireCharacterSet(screen, ACharacterSetIndex);
    TCharacterSet& set = screen.CharacterDocument().GetCharacterSet(ACharacterSetIndex);
    if (set.SharedGroupId() != 0) return set.SharedGroupId();
    set.SetSharedGroupId(AllocateSharedCharacterSetId());
    screen.MarkChanged();
    return set.SharedGroupId();
}

// The group is found by searching the screens in project order for a set that carries its number,
// so a group exists only as long as some set belongs to it. Once the last member is unlinked, the
// number can no longer be linked to.
void TScreenWorldProject::LinkCharacterSet(std::uint32_t AScreenId, int ACharacterSetIndex,
                                           std::uint32_t ASharedGroupId)
{
    if (ASharedGroupId == 0) {
        UnlinkCharacterSet(AScreenId, ACharacterSetIndex);
        return;
    }
    TScreenDocument& screen = RequireScreen(AScreenId);
    RequireCharacterSet(screen, ACharacterSetIndex);
    const TCharacterSet* reference = nullptr;
    for (const auto& other : FScreens) {
        const TCharacterDocument& document = other->CharacterDocument();
        for (int i = 0; i < document.CharacterSetCount() && reference == nullptr; ++i)
            if (document.GetCharacterSet(i).SharedGroupId() == ASharedGroupId) reference = &document.GetCharacterSet(i);
        if (reference != nullptr) break;
    }
    if (reference == nullptr)
        throw EScreenWorldError(AppMessageTextFmt("Nie istnieje wspoldzielony charset #%d.", {ASharedGroupId}));
    TCharacterSet& target = screen.CharacterDocument().GetCharacterSet(ACharacterSetIndex);
    // The search may have found the target itself, when it already belongs to the group and comes
    // first; then there is nothing to copy.
    if (reference != &target) target.Assign(reference);
    target.SetSharedGroupId(ASharedGroupId);
    RaiseIdCounterAbove(FNextSharedCharacterSetId, ASharedGroupId);
    screen.MarkChanged();
    // This spreads every shared set of the screen, not only the one just linked, and the ids of
    // the screens it changes are not reported to the caller.
    PropagateSharedCharacterSets(&screen, nullptr);
}

// The set keeps the content it had in the group; it only stops following the others. Remaining
// members are not touched, even when just one is left.
void TScreenWorldProject::UnlinkCharacterSet(std::uint32_t AScreenId, int ACharacterSetIndex)
{
    TScreenDocument& screen = RequireScreen(AScreenId);
    RequireCharacterSet(screen, ACharacterSetIndex);
    TCharacterSet& set = screen.CharacterDocument().GetCharacterSet(ACharacterSetIndex);
    if (set.SharedGroupId() == 0) return;
    set.SetSharedGroupId(0);
    screen.MarkChanged();
}

void TScreenWorldProject::DetachScreenCharacterSets(TScreenDocument* AScreen)
{
    if (AScreen == nullptr) return;
    TCharacterDocument& document = AScreen->CharacterDocument();
    bool detached = false;
    for (int i = 0; i < document.CharacterSetCount(); ++i) {
        TCharacterSet& set = document.GetCharacterSet(i);
        if (set.SharedGroupId() == 0) continue;
        set.SetSharedGroupId(0);
        detached = true;
    }
    // One change for the whole screen, however many sets left their groups, and none when no set
    // was shared.
    if (detached) AScreen->MarkChanged();
}

void TScreenWorldProject::NormalizeSharedCharacterSets()
{
    // The highest group is checked first so that a refused project is left as it was.
    std::uint32_t highest = 0;
    for (const auto& screen : FScreens) {
        const TCharacterDocument& document = screen->CharacterDocument();
        for (int i = 0; i < document.CharacterSetCount(); ++i)
            highest = std::max(highest, document.GetCharacterSet(i).SharedGroupId());
    }
    // The next group number is the highest plus one, which for this value would wrap to 0, the
    // exhausted state of the counter.
    if (highest == 0xFFFFFFFFu) throw EScreenWorldError(AppMessageText(SharedSetIdsExhaustedMessage));
    // Maps each group to its first member in project order. Keeping pointers is sound because the
    // loop below changes the content of sets but adds and removes none.
    std::unordered_map<std::uint32_t, const TCharacterSet*> references;
    for (const auto& screen : FScreens) {
        TCharacterDocument& document = screen->CharacterDocument();
        for (int i = 0; i < document.CharacterSetCount(); ++i) {
            TCharacterSet& set = document.GetCharacterSet(i);
            const std::uint32_t group = set.SharedGroupId();
            if (group == 0) continue;
            const auto [it, first] = references.try_emplace(group, &set);
            // The first member is the reference itself. Later members that already match are
            // skipped, so their screens keep their revision.
            if (first || set.SameContent(it->second)) continue;
            set.Assign(it->second);
            set.SetSharedGroupId(group);
            screen->MarkChanged();
        }
    }
    // The counter is set outright, not just raised: groups 3 and 7 give 8, and a project without
    // shared sets gives 1, whatever value it held before.
    FNextSharedCharacterSetId = highest + 1;
}

// Spreads content from one screen outward, in contrast to NormalizeSharedCharacterSets, where the
// first member wins. A null screen or one outside the project is ignored without an error. Screens
// are collected first and rendered afterwards, so a screen that receives three changed sets is
// rendered once.
void TScreenWorldProject::PropagateSharedCharacterSets(TScreenDocument* ASourceScreen,
                                                       std::vector<std::uint32_t>* AChangedScreenIds)
{
    if (ASourceScreen == nullptr ||
        std::none_of(FScreens.begin(), FScreens.end(), [ASourceScreen](const auto& s) { return s.get() == ASourceScreen; }))
        return;
    std::vector<TScreenDocument*> changed;
    const TCharacterDocument& source = ASourceScreen->CharacterDocument();
    for (int si = 0; si < source.CharacterSetCount(); ++si) {
        const TCharacterSet& s = source.GetCharacterSet(si);
        const std::uint32_t group = s.SharedGroupId();
        if (group == 0) continue;
        for (const auto& screen : FScreens) {
            TCharacterDocument& document = screen->CharacterDocument();
            for (int ti = 0; ti < document.CharacterSetCount(); ++ti) {
                TCharacterSet& t = document.GetCharacterSet(ti);
                // Only the very same set is skipped, so a second member of the group on the source
                // screen is updated too. If sets 0 and 1 of that screen share a group but differ,
                // set 0 is handled first and overwrites set 1; when set 1 has its turn, everything
                // already matches.
                if (&t == &s || t.SharedGroupId() != group || t.SameContent(&s)) continue;
                t.Assign(&s);
                if (std::find(changed.begin(), changed.end(), screen.get()) == changed.end())
                    changed.push_back(screen.get());
            }
        }
    }
    for (TScreenDocument* screen : changed) {
        const TAtariGraphicsMode mode = screen->GraphicsMode();
        // In a character mode the picture is drawn from the character sets, so it has to be
        // rendered again. Screens in other modes receive the new set but keep their image.
        if (GetAtariGraphicsModeInfo(mode).CharacterMode) {
            TPixelImage& image = screen->Image();
            screen->CharacterDocument().SetGraphicsMode(mode);
            CharacterDocumentToImage(&screen->CharacterDocument(), &image);
            image.SetMaxPixelValue(MaxPixelValueForMode(mode));
            // A render of another size must not leave the mask behind: the screen could not be saved.
            if (screen->Mask().Width() != image.Width() || screen->Mask().Height() != image.Height())
                screen->Mask().Resize(image.Width(), image.Height(), true);
        }
        // The sets and the image were changed directly, not through the screen's own setters, so
        // the revision has to be raised here.
        screen->MarkChanged();
        // Ids are appended to what the caller already has, without repeats. The list is not
        // cleared, so results of several calls can be gathered in one.
        if (AChangedScreenIds != nullptr &&
            std::find(AChangedScreenIds->begin(), AChangedScreenIds->end(), screen->Id()) == AChangedScreenIds->end())
            AChangedScreenIds->push_back(screen->Id());
    }
}

// Membership is tested by address, so a map from another project is refused even when its id
// matches. The cell is written last, after all checks on the screen, so a refused placement leaves
// the map as it was.
void TScreenWorldProject::PlaceScreen(TWorldMap* AMap, int AX, int AY, std::uint32_t AScreenId)
{
    if (AMap == nullptr ||
        std::none_of(FMaps.begin(), FMaps.end(), [AMap](const auto& m) { return m.get() == AMap; }))
        throw EScreenWorldError(AppMessageText("Mapa nie nalezy do projektu."));
    if (AScreenId == 0) {
        AMap->SetScreenId(AX, AY, 0);
        return;
    }
    const TScreenOutputSize size = RequireScreen(AScreenId).OutputSize();
    // One pass over the screens and one over the cells: a map of thousands of screens is filled
    // a screen at a time.
    std::unordered_map<std::uint32_t, const TScreenDocument*> screens;
    screens.reserve(FScreens.size());
    for (const auto& screen : FScreens) screens.emplace(screen->Id(), screen.get());
    // Starts with the screen being placed, which needs no comparison with itself. Each other id is
    // compared once, however many cells repeat it.
    std::unordered_set<std::uint32_t> checked{AScreenId};
    // The present occupant of the target cell is compared as well. To replace the only screen of a
    // map by one of another size, the cell must first be emptied with id 0.
    for (const std::uint32_t id : AMap->ScreenIds()) {
        if (id == 0 || !checked.insert(id).second) continue;
        const auto other = screens.find(id);
        if (other != screens.end() && !other->second->OutputSize().Equals(size))
            throw EScreenWorldError(AppMessageText("Ekrany na jednej mapie musza miec identyczny rozmiar wynikowy."));
    }
    AMap->SetScreenId(AX, AY, AScreenId);
}

// Walks all maps even after the first problem and accepts a null list when only the verdict
// matters. Sizes are compared within one map, so two maps may use different sizes.
bool TScreenWorldProject::Validate(std::vector<std::string>* AIssues) const
{
    if (AIssues != nullptr) AIssues->clear();
    std::unordered_map<std::uint32_t, const TScreenDocument*> screens;
    for (const auto& screen : FScreens) screens.emplace(screen->Id(), screen.get());
    bool valid = true;
    auto issue = [&](std::string AText) {
        valid = false;
        if (AIssues != nullptr) AIssues->push_back(std::move(AText));
    };
    for (const auto& map : FMaps) {
        bool hasReference = false;
        TScreenOutputSize reference;
        for (int y = 0; y < map->HeightScreens(); ++y)
            for (int x = 0; x < map->WidthScreens(); ++x) {
                const std::uint32_t id = map->ScreenIds()[static_cast<std::size_t>(x) +
                                                          static_cast<std::size_t>(y) * map->WidthScreens()];
                if (id == 0) continue;
                const auto found = screens.find(id);
                if (found == screens.end()) {
                    issue(AppMessageTextFmt("Mapa %s: brak ekranu %d w komorce %d,%d.", {map->Name(), id, x, y}));
                    // A missing screen has no size, so it must not become the reference for the
                    // rest of the map.
                    continue;
                }
                const TScreenOutputSize size = found->second->OutputSize();
                // The first existing screen in row order sets the size for its map. With sizes A,
                // B, A, B in four cells, the second and fourth are reported, one line per cell
                // even if both hold the same screen.
                if (!hasReference) {
                    reference = size;
                    hasReference = true;
                } else if (!size.Equals(reference)) {
                    issue(AppMessageTextFmt("Mapa %s: ekran %s ma niezgodny rozmiar wynikowy.",
                                            {map->Name(), found->second->Name()}));
                }
            }
    }
    return valid;
}

// ---------------------------------------------------------------------------------------------
// TActiveScreenContext

TActiveScreenContext::TActiveScreenContext() : FProject(std::make_unique<TScreenWorldProject>()) {}

TActiveScreenContext::~TActiveScreenContext() { UnbindLiveDocument(); }

// Looked up by id on each call, not kept as a pointer: Assign and TakeOver replace the screen
// objects, and a stored pointer would outlive them. The result is null when the id names no
// screen.
TScreenDocument* TActiveScreenContext::ActiveScreen() { return FProject->FindScreenById(FActiveScreenId); }

const TScreenDocument* TActiveScreenContext::ActiveScreen() const
{
    return FProject->FindScreenById(FActiveScreenId);
}

void TActiveScreenContext::BindLiveDocument(TLiveDocument* ADocument)
{
    if (ADocument == nullptr)
        throw EScreenWorldError(AppMessageText("Nie mozna powiazac niepelnego dokumentu ekranu."));
    FLive = ADocument;
}

void TActiveScreenContext::UnbindLiveDocument() { FLive = nullptr; }

void TActiveScreenContext::RequireBound() const
{
    if (!LiveDocumentBound()) throw EScreenWorldError(AppMessageText(UnboundMessage));
}

void TActiveScreenContext::NotifyActiveScreenChanged()
{
    // Calling an empty std::function throws std::bad_function_call, so having no listener must be
    // tested for.
    if (FOnActiveScreenChanged) FOnActiveScreenChanged(*this);
}

// The bound document's value, then the active screen's.
TPixelImage* TActiveScreenContext::CurrentImage()
{
    TScreenDocument* screen = ActiveScreen();
    return FLive != nullptr ? &FLive->Image : screen != nullptr ? &screen->Image() : nullptr;
}

TMaskLayer* TActiveScreenContext::CurrentMask()
{
    TScreenDocument* screen = ActiveScreen();
    return FLive != nullptr ? &FLive->Mask : screen != nullptr ? &screen->Mask() : nullptr;
}

TCharacterDocument* TActiveScreenContext::CurrentCharacterDocument()
{
    TScreenDocument* screen = ActiveScreen();
    return FLive != nullptr ? &FLive->CharacterDocument : screen != nullptr ? &screen->CharacterDocument() : nullptr;
}

TCharacterMap* TActiveScreenContext::CurrentCharacterLayout()
{
    TScreenDocument* screen = ActiveScreen();
    // A bound document without a layout still shows the active screen's.
    if (FLive != nullptr && FLive->CharacterLayout) return FLive->CharacterLayout.get();
    return screen != nullptr ? screen->CharacterLayout() : nullptr;
}

TDliColorProgram* TActiveScreenContext::CurrentDliProgram()
{
    TScreenDocument* screen = ActiveScreen();
    return FLive != nullptr ? &FLive->DliProgram : screen != nullptr ? &screen->DliProgram() : nullptr;
}

TPmgDocument* TActiveScreenContext::CurrentPmgDocument()
{
    TScreenDocument* screen = ActiveScreen();
    return FLive != nullptr ? &FLive->PmgDocument : screen != nullptr ? &screen->PmgDocument() : nullptr;
}

// Automations live only in the screens.
TDliAutomationCollection* TActiveScreenContext::CurrentDliAutomations()
{
    TScreenDocument* screen = ActiveScreen();
    return screen != nullptr ? &screen->DliAutomations() : nullptr;
}

// The const overloads reuse the lookup above through a cast. That holds as long as the versions
// they call change nothing in the context.
const TPixelImage* TActiveScreenContext::CurrentImage() const
{
    return const_cast<TActiveScreenContext*>(this)->CurrentImage();
}

const TMaskLayer* TActiveScreenContext::CurrentMask() const
{
    return const_cast<TActiveScreenContext*>(this)->CurrentMask();
}

const TCharacterDocument* TActiveScreenContext::CurrentCharacterDocument() const
{
    return const_cast<TActiveScreenContext*>(this)->CurrentCharacterDocument();
}

const TCharacterMap* TActiveScreenContext::CurrentCharacterLayout() const
{
    return const_cast<TActiveScreenContext*>(this)->CurrentCharacterLayout();
}

const TDliColorProgram* TActiveScreenContext::CurrentDliProgram() const
{
    return const_cast<TActiveScreenContext*>(this)->CurrentDliProgram();
}

const TPmgDocument* TActiveScreenContext::CurrentPmgDocument() const
{
    return const_cast<TActiveScreenContext*>(this)->CurrentPmgDocument();
}

const TDliAutomationCollection* TActiveScreenContext::CurrentDliAutomations() const
{
    return const_cast<TActiveScreenContext*>(this)->CurrentDliAutomations();
}

// Mixes two sources when a document is bound: program and height come from the live document,
// automations from the active screen. The result may point to AMerged, so the caller has to keep
// that object alive while using it.
const TDliColorProgram* TActiveScreenContext::CurrentRenderDliProgram(const TAtariPalette* APalette,
                                                                      TDliColorProgram& AMerged) const
{
    const TPixelImage* image = CurrentImage();
    return ScreenRenderDliProgram(CurrentDliProgram(), CurrentDliAutomations(), image != nullptr ? image->Height() : 0,
                                  APalette, AMerged);
}

TFourColorSlots TActiveScreenContext::CurrentPaletteSlots() const
{
    if (FLive != nullptr) return FLive->Settings.PaletteSlots;
    const TScreenDocument* screen = ActiveScreen();
    return screen != nullptr ? screen->PaletteSlots() : TFourColorSlots{};
}

TAtariGraphicsMode TActiveScreenContext::CurrentGraphicsMode() const
{
    if (FLive != nullptr) return FLive->Settings.GraphicsMode;
    const TScreenDocument* screen = ActiveScreen();
    return screen != nullptr ? screen->GraphicsMode() : DefaultGraphicsMode();
}

TAtariColorRegisters TActiveScreenContext::CurrentColorRegisters() const
{
    if (FLive != nullptr) return FLive->Settings.ColorRegisters;
    const TScreenDocument* screen = ActiveScreen();
    return screen != nullptr ? screen->ColorRegisters() : DefaultColorRegisters();
}

bool TActiveScreenContext::CurrentProportionalPixels() const
{
    if (FLive != nullptr) return FLive->Settings.ProportionalPixels;
    const TScreenDocument* screen = ActiveScreen();
    return screen != nullptr && screen->ProportionalPixels();
}

TAtariScreenGeometry TActiveScreenContext::CurrentScreenGeometry() const
{
    if (FLive != nullptr) return FLive->Settings.ScreenGeometry;
    const TScreenDocument* screen = ActiveScreen();
    return screen != nullptr ? screen->ScreenGeometry() : DefaultScreenGeometry(160, 2);
}

int TActiveScreenContext::CurrentTileWidth() const
{
    if (FLive != nullptr) return FLive->Settings.TileWidth;
    const TScreenDocument* screen = ActiveScreen();
    // Same tile size as a newly created screen has.
    return screen != nullptr ? screen->TileWidth() : 8;
}

int TActiveScreenContext::CurrentTileHeight() const
{
    if (FLive != nullptr) return FLive->Settings.TileHeight;
    const TScreenDocument* screen = ActiveScreen();
    return screen != nullptr ? screen->TileHeight() : 8;
}

void TActiveScreenContext::ResetDefaultScreen(const std::string& AName, const TLiveDocument* ALive)
{
    if (ALive == nullptr) throw EScreenWorldError(AppMessageText("Brak dokumentu dla domyslnego ekranu."));
    // Built aside so that a refused capture leaves the project as it was.
    TScreenWorldProject fresh;
    TScreenDocument& screen = fresh.AddScreen(AName, ALive->Image.Width(), ALive->Image.Height());
    screen.Capture(ALive);
    const std::uint32_t id = screen.Id();
    // Copies into the existing project object, so references from Project() stay valid while those
    // to its former screens do not. The new project's counter comes along: the default screen has
    // id 1 and the next one gets 2.
    FProject->Assign(&fresh);
    // Set only after the copy succeeded, so the active id and the project change together. No
    // notification is sent.
    FActiveScreenId = id;
}

void TActiveScreenContext::ResetDefaultBoundScreen(const std::string& AName)
{
    RequireBound();
    ResetDefaultScreen(AName, FLive);
}

void TActiveScreenContext::CaptureActiveScreen(const TLiveDocument* ALive,
                                               std::vector<std::uint32_t>* AChangedSharedScreenIds)
{
    TScreenDocument* screen = ActiveScreen();
    if (screen == nullptr) throw EScreenWorldError(AppMessageText(NoActiveScreenMessage));
    screen->Capture(ALive);
    // Runs after the capture because it reads the sets from the stored screen, not from the live
    // document. A capture that raises therefore reaches no other screen.
    FProject->PropagateSharedCharacterSets(screen, AChangedSharedScreenIds);
}

void TActiveScreenContext::CaptureBoundScreen(std::vector<std::uint32_t>* AChangedSharedScreenIds)
{
    RequireBound();
    CaptureActiveScreen(FLive, AChangedSharedScreenIds);
}

bool TActiveScreenContext::ActivateScreen(std::uint32_t AScreenId, TLiveDocument* ALive)
{
    // Returns before the live document is looked at, so choosing the active screen again does not
    // save pending edits.
    if (AScreenId == FActiveScreenId) return false;
    TScreenDocument* target = FProject->FindScreenById(AScreenId);
    if (target == nullptr) throw EScreenWorldError(AppMessageTextFmt("Nie istnieje ekran o Id %d.", {AScreenId}));
    // Capturing may also change the target. If screens 1 and 2 share a set edited on 1, this
    // stores it in 1 and copies it into 2, and the restore below then loads the updated 2.
    // Restoring first would overwrite the live edits before they were saved. The target pointer
    // stays valid because no screen is added or removed here.
    CaptureActiveScreen(ALive, nullptr);
    target->Restore(ALive);
    FActiveScreenId = AScreenId;
    // Sent last, so a listener that asks for the active screen or the live values already sees the
    // new one.
    NotifyActiveScreenChanged();
    return true;
}

bool TActiveScreenContext::ActivateBoundScreen(std::uint32_t AScreenId)
{
    RequireBound();
    return ActivateScreen(AScreenId, FLive);
}

// Does not capture the live document first: its content belongs to the state before the load, and
// storing it would overwrite a screen that was just read.
void TActiveScreenContext::AdoptLoadedProject(std::uint32_t AActiveScreenId, bool ARestoreBoundDocument)
{
    const TScreenDocument* screen = FProject->FindScreenById(AActiveScreenId);
    if (screen == nullptr)
        throw EScreenWorldError(AppMessageTextFmt("Nie istnieje aktywny ekran o Id %d.", {AActiveScreenId}));
    // Tested before the active id changes, so a missing binding leaves the context as it was.
    if (ARestoreBoundDocument) RequireBound();
    FActiveScreenId = AActiveScreenId;
    // Without this restore a bound document keeps its old content, and the Current methods go on
    // returning that instead of the loaded screen's.
    if (ARestoreBoundDocument) screen->Restore(FLive);
}

} // namespace orvik

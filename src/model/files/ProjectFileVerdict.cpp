/*
 * Turns what the project writers report while counting a project into one verdict, and verdicts
 * into the messages that refuse a save or a step. Totals and broken rules go into
 * TProjectFileChecks, TakeVerdict hands them over, and the free functions read the finished
 * verdict without changing it. A cache may outlive a judgement: the checks' constructor begins its
 * run, TakeVerdict ends it, and entries not met in between are dropped. The memo instead keeps its
 * counts by document address until told to forget.
 */
#include "model/files/ProjectFileVerdict.h"

#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFile.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace orvik {

namespace project_file_verdict_cpp {
namespace {

// Grids smaller than this are checked again each time: cheaper than looking them up.
constexpr int CachedGridCells = 4096;
// The messages kept of a rule broken many times (a cell in each of a thousand tiles).
constexpr std::size_t KeptMessages = 8;

std::optional<TCharacterCellRef> FirstBadCell(std::span<const TCharacterCellRef> ACells)
{
    // A pass without a branch per cell first: grids of a million cells are checked after a step.
    unsigned bad = 0;
    // Shifting leaves a bit exactly where a value is out of range: index 127 gives 0 and 128 gives
    // 1, flags 1 give 0 and 2 give 1.
    for (const TCharacterCellRef& cell : ACells) bad |= (cell.CharacterIndex >> 7) | (cell.Flags >> 1);
    if (bad == 0) return std::nullopt;
    // The search cannot reach the end, because a nonzero bad means some cell fails the same two
    // tests. Change the shifts and this predicate together, or the dereference may have no cell.
    return *std::find_if(ACells.begin(), ACells.end(), [](const TCharacterCellRef& ACell) {
        return ACell.CharacterIndex >= 128 || ACell.Flags >= 2;
    });
}

std::string CellMessage(const TCharacterCellRef& ACell)
{
    // A cell wrong in both ways is reported for its index alone. Anything else is taken to have
    // bad flags, so only a cell that FirstBadCell found belongs here.
    if (ACell.CharacterIndex >= 128)
        return AppMessageTextFmt("Niepoprawny indeks znaku w tilesie lub mapie: %d.", {ACell.CharacterIndex});
    return AppMessageTextFmt("Nieobslugiwane flagi komorki tilesa lub mapy: %d.", {ACell.Flags});
}

// The text of a total past its limit, naming the limit, the total and by how much.
std::string LimitText(const TProjectFileVerdict& AVerdict, TProjectFileLimit ALimit)
{
    std::string text = ProjectFileLimitText(ALimit, ProjectFileLimitTotal(AVerdict.Totals, ALimit));
    if (ALimit == TProjectFileLimit::pflFileBytes && !AVerdict.LargestPart.empty()) text += "\n" + AVerdict.LargestPart;
    return text;
}

// The pointer goes into AVerdict.Broken and holds only while that vector is unchanged; null means
// the rule was not broken.
const TProjectFileBrokenRule* FindBroken(const TProjectFileVerdict& AVerdict, TProjectFileRule ARule)
{
    const auto found = std::find_if(AVerdict.Broken.begin(), AVerdict.Broken.end(),
                                    [ARule](const TProjectFileBrokenRule& ABroken) { return ABroken.Rule == ARule; });
    return found != AVerdict.Broken.end() ? &*found : nullptr;
}

} // namespace
} // namespace project_file_verdict_cpp

using namespace project_file_verdict_cpp;

bool TProjectFileVerdict::Refuses() const
{
    if (!Broken.empty()) return true;
    // A total equal to its limit passes: 4096 screens are saved, 4097 are refused.
    for (const TProjectFileLimit limit : AllProjectFileLimits())
        if (ProjectFileLimitTotal(Totals, limit) > ProjectFileLimitValue(limit)) return true;
    return false;
}

std::int64_t TProjectFileVerdict::BrokenCount(TProjectFileRule ARule) const
{
    const TProjectFileBrokenRule* broken = FindBroken(*this, ARule);
    return broken != nullptr ? broken->Count : 0;
}

std::optional<std::string> ProjectFileVerdictReason(const TProjectFileVerdict& AVerdict)
{
    for (const TProjectFileLimit limit : AllProjectFileLimits())
        if (ProjectFileLimitTotal(AVerdict.Totals, limit) > ProjectFileLimitValue(limit))
            return LimitText(AVerdict, limit);
    // front() on the messages relies on Break, which stores a message at a rule's first breach,
    // and on TakeVerdict, which passes on only rules with a count above 0.
    if (!AVerdict.Broken.empty()) return AVerdict.Broken.front().Messages.front();
    return std::nullopt;
}

std::optional<std::string> ProjectFileSaveRefusal(const TProjectFileVerdict& AVerdict, bool AByOpening)
{
    const std::optional<std::string> reason = ProjectFileVerdictReason(AVerdict);
    if (!reason) return std::nullopt;
    // The reason carries no kind, so it is told by its text: a reason other than the first broken
    // rule's message must have come from a limit. The closing advice depends on this.
    const bool limit = AVerdict.Broken.empty() || *reason != AVerdict.Broken.front().Messages.front();
    const std::string refused = AppMessageText("Nie mozna zapisac projektu.") + "\n" + *reason + "\n";
    if (AByOpening)
        return refused + AppMessageText("Projekt byl taki juz po otwarciu pliku, nie sprawil tego zaden krok.") + " " +
               (limit ? AppMessageText("Usun lub zmniejsz to, co przekracza limit, i zapisz ponownie.")
                      : AppMessageText("Usun lub popraw to, czego dotyczy blad, i zapisz ponownie."));
    return refused +
           (limit ? AppMessageText("Cofnij kroki, ktore go powiekszyly, albo usun lub zmniejsz to, co przekracza "
                                   "limit, i zapisz ponownie.")
                  : AppMessageText("Cofnij kroki, ktore do tego doprowadzily, albo usun lub popraw to, czego dotyczy "
                                   "blad, i zapisz ponownie."));
}

std::optional<std::string> ProjectFileVerdictWorsening(const TProjectFileVerdict& ABefore,
                                                       const TProjectFileVerdict& AAfter)
{
    for (const TProjectFileLimit limit : AllProjectFileLimits()) {
        const std::int64_t after = ProjectFileLimitTotal(AAfter.Totals, limit);
        // Both conditions are needed, so a project already too large can still be edited. With
        // 4100 screens before, a step to 4099 or 4100 passes and one to 4101 is reported; from
        // 4000, a step to 4097 is reported too.
        if (after > ProjectFileLimitValue(limit) && after > ProjectFileLimitTotal(ABefore.Totals, limit))
            return LimitText(AAfter, limit);
    }
    for (const TProjectFileBrokenRule& broken : AAfter.Broken) {
        const TProjectFileBrokenRule* before = FindBroken(ABefore, broken.Rule);
        // Only the count decides here: a step that mends one breach and makes another of the same
        // rule is not worse.
        if (before != nullptr && broken.Count <= before->Count) continue;
        // Its new message, where the one it had is still there.
        for (const std::string& message : broken.Messages)
            if (before == nullptr ||
                std::find(before->Messages.begin(), before->Messages.end(), message) == before->Messages.end())
                return message;
        // Reached when the count grew but every kept message was there before, as when a ninth
        // breach comes after the eight that are stored.
        return broken.Messages.front();
    }
    return std::nullopt;
}

// Cells holding 0, 5, 5, 0, 7, 5 give screen 5 at cell 1 and screen 7 at cell 4.
std::vector<TWorldMapScreen> WorldMapScreens(const TWorldMap& AMap)
{
    std::vector<TWorldMapScreen> screens;
    std::unordered_set<std::uint32_t> seen;
    const std::span<const std::uint32_t> ids = AMap.ScreenIds();
    // A run of one screen is looked at once: most cells of a large map are empty.
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::uint32_t id = ids[i];
        // Empty cells leave last as it is, so 5, 0, 5 also skips the second lookup. The set still
        // catches a screen that returns after another one.
        if (id == 0 || id == last) continue;
        last = id;
        if (seen.insert(id).second) screens.push_back({id, static_cast<std::uint32_t>(i)});
    }
    return screens;
}

// --- the cache ------------------------------------------------------------------------------------

std::optional<TCharacterCellRef> TProjectFileVerdictCache::BadCell(const TCharacterCellGrid& AGrid)
{
    // The stamp alone is the key, so a grid met again under the same stamp is not scanned. A clean
    // result is remembered as well, as an empty optional.
    auto [entry, added] = FGrids.try_emplace(AGrid.ContentStamp());
    if (added) entry->second.Bad = FirstBadCell(AGrid.Cells());
    entry->second.Run = FRun;
    return entry->second.Bad;
}

const std::vector<TWorldMapScreen>& TProjectFileVerdictCache::MapScreens(const TWorldMap& AMap)
{
    auto [entry, added] = FMaps.try_emplace(AMap.ContentStamp());
    if (added) entry->second.Screens = WorldMapScreens(AMap);
    // Marking the entry with the current run is what keeps it through EndRun. The returned
    // reference lasts until a run that does not meet this map ends.
    entry->second.Run = FRun;
    return entry->second.Screens;
}

void TProjectFileVerdictCache::EndRun()
{
    // An entry last met in run 4 goes when run 5 ends without meeting it, which keeps stamps of
    // changed or deleted grids from piling up.
    std::erase_if(FGrids, [this](const auto& AEntry) { return AEntry.second.Run != FRun; });
    std::erase_if(FMaps, [this](const auto& AEntry) { return AEntry.second.Run != FRun; });
}

// --- the memo -------------------------------------------------------------------------------------

void TProjectFileCountMemo::Keep(const TCharacterDocument& ADocument) { FKept.try_emplace(&ADocument); }

void TProjectFileCountMemo::Forget(const TCharacterDocument& ADocument) { FKept.erase(&ADocument); }

TCharacterSetsCount TProjectFileCountMemo::CharacterSets(const TCharacterDocument& ADocument)
{
    const auto kept = FKept.find(&ADocument);
    if (kept == FKept.end()) return CountCharacterSets(ADocument);
    // Counted at the first request rather than in Keep, so the document must already be in its
    // final state by then.
    if (!kept->second.Sets) kept->second.Sets = CountCharacterSets(ADocument);
    return *kept->second.Sets;
}

const std::vector<TSharedSetGroup>& TProjectFileCountMemo::SharedSetGroups(const TCharacterDocument& ADocument)
{
    const auto kept = FKept.find(&ADocument);
    if (kept == FKept.end()) {
        // The free function needs its namespace here, since the member of the same name hides it.
        // The next call for a document not kept overwrites FCounted, and with it what an earlier
        // reference shows.
        FCounted = orvik::SharedSetGroups(ADocument);
        return FCounted;
    }
    if (!kept->second.Groups) kept->second.Groups = orvik::SharedSetGroups(ADocument);
    return *kept->second.Groups;
}

// --- the checks -----------------------------------------------------------------------------------

TProjectFileChecks::TProjectFileChecks(bool AJudging, TProjectFileVerdictCache* ACache, TProjectFileCountMemo* AMemo)
    : FJudging(AJudging), FCache(AJudging ? ACache : nullptr), FMemo(AMemo != nullptr ? AMemo : &FOwnMemo)
{
    // A measure that does not judge has no cache here, so it starts no run and cannot push out
    // what earlier judgements remembered.
    if (FCache != nullptr) FCache->BeginRun();
    // Each slot's index is its rule's enum value; Break finds its slot by that.
    for (std::size_t i = 0; i < FBroken.size(); ++i) FBroken[i].Rule = static_cast<TProjectFileRule>(i);
}

TProjectFileChecks::~TProjectFileChecks() = default;

void TProjectFileChecks::Add(TProjectFileLimit ALimit, std::int64_t AValue)
{
    // Marked even when AValue is 0: the set tells what was checked, not what was found.
    FVerdict.HeldLimits.set(static_cast<std::size_t>(ALimit));
    ProjectFileLimitTotal(FVerdict.Totals, ALimit) += AValue;
}

void TProjectFileChecks::Largest(TProjectFileLimit ALimit, std::int64_t AValue)
{
    FVerdict.HeldLimits.set(static_cast<std::size_t>(ALimit));
    std::int64_t& total = ProjectFileLimitTotal(FVerdict.Totals, ALimit);
    total = std::max(total, AValue);
}

void TProjectFileChecks::Break(TProjectFileRule ARule, std::string AMessage)
{
    TProjectFileBrokenRule& broken = FBroken[static_cast<std::size_t>(ARule)];
    ++broken.Count;
    // The count goes on past the stored messages: a thousand breaches give a count of 1000 and
    // eight messages.
    if (broken.Messages.size() < KeptMessages) broken.Messages.push_back(std::move(AMessage));
}

void TProjectFileChecks::Cells(const TCharacterCellGrid& AGrid)
{
    if (!FJudging) return;
    // At most one breach is recorded for each call, so the count grows by grids with a bad cell,
    // not by bad cells.
    const std::optional<TCharacterCellRef> bad = FCache != nullptr && AGrid.CellCount() >= CachedGridCells
                                                     ? FCache->BadCell(AGrid)
                                                     : FirstBadCell(AGrid.Cells());
    Rule(TProjectFileRule::pfrCell, !bad, [&] { return CellMessage(*bad); });
}

std::vector<TWorldMapScreen> TProjectFileChecks::MapScreens(const TWorldMap& AMap)
{
    // Returned as a copy, so the caller's list does not depend on how long the cache entry lives.
    return FCache != nullptr ? FCache->MapScreens(AMap) : WorldMapScreens(AMap);
}

TCharacterSetsCount TProjectFileChecks::CharacterSets(const TCharacterDocument& ADocument)
{
    return FMemo->CharacterSets(ADocument);
}

const std::vector<TSharedSetGroup>& TProjectFileChecks::SharedSetGroups(const TCharacterDocument& ADocument)
{
    return FMemo->SharedSetGroups(ADocument);
}

void TProjectFileChecks::Cell(const TCharacterCellRef& ACell)
{
    const std::optional<TCharacterCellRef> bad = FirstBadCell({&ACell, 1});
    Rule(TProjectFileRule::pfrCell, !bad, [&] { return CellMessage(*bad); });
}

void TProjectFileChecks::UniqueIds(std::vector<std::uint32_t>& AIds, std::string_view AMessage)
{
    if (!FJudging) return;
    // Ids handed out by a counter rise in the order their objects were made: no sort needed.
    bool rising = std::adjacent_find(AIds.begin(), AIds.end(), std::greater_equal<>()) == AIds.end();
    std::uint32_t repeated = 0;
    if (!rising) {
        // Sorts the caller's own vector, so its order must not matter afterwards. 9, 3, 5 only
        // needs the sort to pass, while 7, 2, 7, 2 becomes 2, 2, 7, 7 and names 2: one breach,
        // with the lowest repeated id.
        std::sort(AIds.begin(), AIds.end());
        const auto found = std::adjacent_find(AIds.begin(), AIds.end());
        rising = found == AIds.end();
        if (!rising) repeated = *found;
    }
    Rule(TProjectFileRule::pfrRepeatedId, rising, [&] { return AppMessageTextFmt(AMessage, {repeated}); });
}

// Ends the checks: the verdict and messages are moved out, so call it once, after the last writer
// has reported. Walking the slots in index order gives Broken its order by rule.
TProjectFileVerdict TProjectFileChecks::TakeVerdict()
{
    if (FCache != nullptr) FCache->EndRun();
    FVerdict.Broken.clear();
    for (TProjectFileBrokenRule& broken : FBroken)
        if (broken.Count > 0) FVerdict.Broken.push_back(std::move(broken));
    return std::move(FVerdict);
}

TProjectFileVerdict JudgeProjectFile(const TEditorSession& ASession, TProjectFileVerdictCache* ACache)
{
    return JudgeLiveProjectFile(ASession.ActiveScreenContext(), &ASession.TileProject(),
                                ASession.CharacterOptimization(), true, ACache);
}

} // namespace orvik

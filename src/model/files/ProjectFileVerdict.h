#pragma once
// The save's own verdict on a project: everything the project writer checks before it writes,
// found by the writers themselves as they count the project (TProjectFileChecks passed down to
// them), so that there is one list of what a save refuses. The totals of the table of limits
// (ProjectFileLimits.h) come with the rules that have no row: repeated ids, cells, DLI
// automations, guides, world maps. The save refuses what its verdict refuses and nothing else;
// the net under every undo step judges the live project the same way after a step.
#include "model/files/ProjectDocumentSections.h"
#include "model/files/ProjectFileLimits.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvik {

class TEditorSession;
class TWorldMap;

// A screen a world map names, with the first cell (in the map's order) that names it.
struct TWorldMapScreen {
    std::uint32_t Id = 0;
    std::uint32_t Cell = 0;
};
// The screens AMap names, each once, in the order of their first cells.
std::vector<TWorldMapScreen> WorldMapScreens(const TWorldMap& AMap);

// What the writers refuse that is no total of the table.
enum class TProjectFileRule : std::uint8_t {
    // A mask of another size than its picture.
    pfrMaskSize,
    // A character line whose set the picture does not have.
    pfrLineCharacterSet,
    // A cell of a tile, map or layout with a character past 127 or unknown flags.
    pfrCell,
    // Screens, world maps, tile sets, the tiles of a set or maps under one id.
    pfrRepeatedId,
    // An automation its own rules refuse, one with two tracks of one target, a key point outside
    // its lines.
    pfrAutomation,
    pfrAutomationTarget,
    pfrAutomationPoint,
    // A guide outside its screen's canvas.
    pfrGuidePosition,
    // The active screen missing from the project.
    pfrActiveScreen,
    // A world map cell naming no screen, or screens of different sizes on one map.
    pfrWorldMapScreens,
};
inline constexpr std::size_t ProjectFileRuleCount = 10;

// A rule the writers found broken: how often, and its first messages in the writer's words.
struct TProjectFileBrokenRule {
    TProjectFileRule Rule = TProjectFileRule::pfrMaskSize;
    std::int64_t Count = 0;
    std::vector<std::string> Messages;

    bool operator==(const TProjectFileBrokenRule&) const = default;
};

struct TProjectFileVerdict {
    TProjectFileTotals Totals;
    // In the order of TProjectFileRule, only those broken.
    std::vector<TProjectFileBrokenRule> Broken;
    // Names the part of the file that takes the most, when the file is too large.
    std::string LargestPart;
    // What the writers checked, broken or not: every limit they hold and every rule they apply to
    // a project holding something of its kind. A seam for the test that finds them all.
    std::bitset<ProjectFileLimitCount> HeldLimits;
    std::bitset<ProjectFileRuleCount> AppliedRules;

    // Whether a save refuses the project.
    bool Refuses() const;
    // How often the rule is broken (0: kept). A seam for the tests.
    std::int64_t BrokenCount(TProjectFileRule ARule) const;
};

// The first thing the save refuses, in the writer's words: for a total, the limit, the total and
// by how much (with the largest part, for the file's bytes); else the broken rule's message. None
// when the project is saved.
std::optional<std::string> ProjectFileVerdictReason(const TProjectFileVerdict& AVerdict);
// The save's refusal: that reason and the way back to a project that is saved. AByOpening: the
// project was refused as it was opened, no step made it so: undoing steps is no way back.
std::optional<std::string> ProjectFileSaveRefusal(const TProjectFileVerdict& AVerdict, bool AByOpening = false);
// What AAfter refuses that ABefore did not, or refuses by more: a total past its limit that grew,
// a rule broken more often. The reason in the writer's words; none when nothing got worse.
std::optional<std::string> ProjectFileVerdictWorsening(const TProjectFileVerdict& ABefore,
                                                       const TProjectFileVerdict& AAfter);

// What the writers found in cell grids and world maps they checked before, so that a project
// judged after every step costs what changed: a grid or a map keeps its content stamp until its
// cells change, and never gets one of other cells. Those no longer met are forgotten.
class TProjectFileVerdictCache {
public:
    // The first cell the reader refuses, if any.
    std::optional<TCharacterCellRef> BadCell(const TCharacterCellGrid& AGrid);
    const std::vector<TWorldMapScreen>& MapScreens(const TWorldMap& AMap);
    void BeginRun() { ++FRun; }
    void EndRun();

private:
    struct TEntry {
        std::optional<TCharacterCellRef> Bad;
        std::uint64_t Run = 0;
    };
    struct TMapEntry {
        std::vector<TWorldMapScreen> Screens;
        std::uint64_t Run = 0;
    };
    std::unordered_map<std::uint64_t, TEntry> FGrids;
    std::unordered_map<std::uint64_t, TMapEntry> FMaps;
    std::uint64_t FRun = 0;
};

// For counts of one project that stays as it is between them (the sizes a dialog tries): what the
// counting writers found in the sets of the character documents they were told of, each gone
// through once. A document is known by its address: while it is kept its sets stay as they are,
// and it is forgotten before they change or it goes. Others are counted as always.
class TProjectFileCountMemo {
public:
    void Keep(const TCharacterDocument& ADocument);
    void Forget(const TCharacterDocument& ADocument);
    TCharacterSetsCount CharacterSets(const TCharacterDocument& ADocument);
    const std::vector<TSharedSetGroup>& SharedSetGroups(const TCharacterDocument& ADocument);

private:
    struct TEntry {
        std::optional<TCharacterSetsCount> Sets;
        std::optional<std::vector<TSharedSetGroup>> Groups;
    };
    std::unordered_map<const TCharacterDocument*, TEntry> FKept;
    // The groups of a document not kept, for the reference handed out.
    std::vector<TSharedSetGroup> FCounted;
};

// Handed to the writers as they count: they put in it every total they hold and every rule they
// apply. A writer given none checks nothing. Without rules (AJudging false) only the totals are
// gathered: a measure, cheaper than a verdict.
class TProjectFileChecks {
public:
    explicit TProjectFileChecks(bool AJudging = true, TProjectFileVerdictCache* ACache = nullptr,
                                TProjectFileCountMemo* AMemo = nullptr);
    ~TProjectFileChecks();
    TProjectFileChecks(const TProjectFileChecks&) = delete;
    TProjectFileChecks& operator=(const TProjectFileChecks&) = delete;

    bool Judging() const { return FJudging; }
    // A part of a total that adds up over the file.
    void Add(TProjectFileLimit ALimit, std::int64_t AValue);
    // How many or how large one thing is: the largest is kept.
    void Largest(TProjectFileLimit ALimit, std::int64_t AValue);
    void Name(std::size_t ABytes) { Largest(TProjectFileLimit::pflNameBytes, static_cast<std::int64_t>(ABytes)); }
    // A rule applied: kept, or broken with the message AMessage() gives (asked only then).
    template <class TMessage>
    void Rule(TProjectFileRule ARule, bool AKept, TMessage&& AMessage)
    {
        if (!FJudging) return;
        FVerdict.AppliedRules.set(static_cast<std::size_t>(ARule));
        if (!AKept) Break(ARule, AMessage());
    }
    // The cells of a grid and one cell alone.
    void Cells(const TCharacterCellGrid& AGrid);
    // WorldMapScreens, remembered where the checks have a cache.
    std::vector<TWorldMapScreen> MapScreens(const TWorldMap& AMap);
    void Cell(const TCharacterCellRef& ACell);
    // What the sets of ADocument take, found once where the checks have a memo that keeps it.
    TCharacterSetsCount CharacterSets(const TCharacterDocument& ADocument);
    const std::vector<TSharedSetGroup>& SharedSetGroups(const TCharacterDocument& ADocument);
    // Ids the reader adds one by one and refuses repeated; AMessage is a message default naming the
    // id with %d.
    void UniqueIds(std::vector<std::uint32_t>& AIds, std::string_view AMessage);

    TProjectFileVerdict TakeVerdict();

private:
    void Break(TProjectFileRule ARule, std::string AMessage);

    bool FJudging;
    TProjectFileVerdictCache* FCache;
    // Keeps nothing: for checks given no memo.
    TProjectFileCountMemo FOwnMemo;
    TProjectFileCountMemo* FMemo;
    TProjectFileVerdict FVerdict;
    std::array<TProjectFileBrokenRule, ProjectFileRuleCount> FBroken;
};

// The verdict on a save of the live session (ProjectFile.h, JudgeLiveProjectFile).
TProjectFileVerdict JudgeProjectFile(const TEditorSession& ASession, TProjectFileVerdictCache* ACache = nullptr);

} // namespace orvik

#pragma once
// Splitting a character map into screens of a chosen size, laid out on a new world map. The
// summary question needs only the counts; the screens are made after the user agreed, in one undo
// step. Messages and questions go to the owner through a port.
#include "model/EditorSession.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/WorkProgress.h"
#include "model/DialogAcceptCheck.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvik {

struct TScreenWorldMigrationOptions {
    std::uint16_t ScreenWidthChars = 0;
    std::uint16_t ScreenHeightChars = 0;
    std::string ScreenNamePrefix;
    std::string WorldMapName;
    bool operator==(const TScreenWorldMigrationOptions&) const = default;
};

struct TScreenWorldMigrationReport {
    std::uint32_t SourceWidthChars = 0;
    std::uint32_t SourceHeightChars = 0;
    std::uint32_t ScreenWidthChars = 0;
    std::uint32_t ScreenHeightChars = 0;
    std::uint32_t WorldWidthScreens = 0;
    std::uint32_t WorldHeightScreens = 0;
    std::uint32_t NewScreenCount = 0;
    // Fragment cells beyond the map's edge, over all screens.
    std::uint32_t BackgroundCellCount = 0;
    std::uint32_t FirstScreenId = 0;
    std::uint32_t NewWorldMapId = 0;
    bool operator==(const TScreenWorldMigrationReport&) const = default;
};

inline constexpr int ScreenWorldMigrationMaxFragmentPixels = 2048;
inline constexpr std::int64_t ScreenWorldMigrationMaxScreens = 4096;

// What a split reads; none of it is changed.
struct TScreenWorldMigrationSource {
    const TCharacterMap* Map = nullptr;
    const TCharacterDocument* CharacterDocument = nullptr;
    const TScreenDocument* TemplateScreen = nullptr;
    const TScreenWorldProject* SourceProject = nullptr;
    // Fills the fragment cells beyond the map's edge.
    TCharacterCellRef BackgroundCell;
    // The live session the new screens go into, when there is one: the whole file it saves is
    // what the plan holds against the file's limits (else the source project alone).
    const TEditorSession* Session = nullptr;
};

// The cell size in pixels and the world map size in screens.
struct TScreenWorldMigrationLayout {
    int CellWidth = 0;
    int CellHeight = 0;
    int ScreensAcross = 0;
    int ScreensDown = 0;
};

// Raises EScreenWorldError with the first rule that fails.
TScreenWorldMigrationLayout ValidateScreenWorldMigration(const TScreenWorldMigrationSource& ASource,
                                                         const TScreenWorldMigrationOptions& AOptions,
                                                         const TScreenWorldProject* ATargetProject);
// What the new screens and world map add to a project file measured as ANow, counted by the
// writers: screens, pixels, cells, the world map and the bytes they take (one screen is made as
// the split makes it, the others are counted as it under their own names). The source must have
// passed validation.
TProjectFileTotals ScreenWorldMigrationGrowth(const TScreenWorldMigrationSource& ASource,
                                              const TScreenWorldMigrationOptions& AOptions,
                                              const TScreenWorldMigrationLayout& ALayout,
                                              const TProjectFileTotals& ANow = {});
// What a split will give and every check it makes, without making anything: the summary's
// figures and the ids the split will take (the source project's next ones). Raises
// EScreenWorldError with the first rule that fails, the template screen missing from the source
// project, or ids running out; and the project file's message when the project (the session's,
// else the source project) with the new screens and world map could not be saved.
TScreenWorldMigrationReport PlanScreenWorldMigration(const TScreenWorldMigrationSource& ASource,
                                                     const TScreenWorldMigrationOptions& AOptions,
                                                     const TScreenWorldProject* ATargetProject);
// For options the plan refused: the same with the largest screen size below theirs that the plan
// takes (their width and fewer rows first, then narrower), none when no smaller size would do.
std::optional<TScreenWorldMigrationOptions> ProposeScreenWorldMigrationSize(
    const TScreenWorldMigrationSource& ASource, const TScreenWorldMigrationOptions& AOptions,
    const TScreenWorldProject* ATargetProject);
// Adds the new screens and world map to AProject, which holds the template screen (by its id);
// AProgress hears of every screen made. Raises as the plan does; a failure halfway leaves what was
// added so far.
void AddScreensFromMap(const TScreenWorldMigrationSource& ASource, const TScreenWorldMigrationOptions& AOptions,
                       TScreenWorldProject& AProject, TScreenWorldMigrationReport& AReport,
                       const TWorkProgress& AProgress = {});
// A seam for tests: the plan and the split in one call, on a copy of the source project (the
// command plans, asks, then adds straight into the live project under its undo step). The source
// project is never changed; the target receives the source plus the new screens and world map,
// only on success.
void SplitMapIntoScreens(const TScreenWorldMigrationSource& ASource, const TScreenWorldMigrationOptions& AOptions,
                         TScreenWorldMigrationReport& AReport, TScreenWorldProject* ATargetProject);
std::string FormatScreenWorldMigrationSummary(const TScreenWorldMigrationReport& AReport);

// What the map-split command needs of its owner; every slot may be empty. The texts come looked
// up, ready to show. An empty dialog takes the defaults; an empty Confirm answers no, so the
// project stays as it was.
struct TScreenWorldMigrationPort {
    // Entries ACheck refuses (the split's own rules and the room left in the project file) are
    // told, and the dialog stays open with them.
    std::function<bool(const TScreenWorldMigrationOptions& ADefaults,
                       const TDialogAcceptCheck<TScreenWorldMigrationOptions>& ACheck,
                       TScreenWorldMigrationOptions& AOptions)>
        ShowOptionsDialog;
    // Stores the live session's edits in the active screen.
    std::function<void()> CaptureActiveScreen;
    std::function<void(const std::string& AText)> ShowError;
    std::function<void(const std::string& AText)> ShowInformation;
    // A Yes/No question; true only for Yes.
    std::function<bool(const std::string& AQuestion)> Confirm;
    std::function<void()> RefreshScreenList;
    std::function<void()> RefreshWorldMapList;
    std::function<void()> UpdateCaption;
    std::function<void()> UpdateStatus;
    // Shows that the screens are being made, once the person agreed.
    TBeginWork BeginWork;
};

// The summary with the question the command asks through the port's Confirm.
std::string ScreenWorldMigrationQuestion(const TScreenWorldMigrationReport& AReport);

// Whether a map cell has a glyph to draw.
bool IsDrawableMapCell(const TCharacterCellRef& ACell, const TCharacterDocument& ADocument);
// One screen from the fragment whose top left map cell is (AFirstColumn, AFirstRow); the source
// must have passed validation.
void FillScreenFromMapFragment(const TScreenWorldMigrationSource& ASource,
                               const TScreenWorldMigrationOptions& AOptions,
                               const TScreenWorldMigrationLayout& ALayout, TScreenDocument& AScreen, int AFirstRow,
                               int AFirstColumn, std::uint32_t& ABackgroundCellCount);

// The map-split command on the selected map, one undoable command of the session; true when the
// project took the new screens.
bool ExecuteScreenWorldMigration(TEditorSession& ASession, const TCharacterMap* AMap,
                                 const TScreenWorldMigrationPort& APort);

} // namespace orvik

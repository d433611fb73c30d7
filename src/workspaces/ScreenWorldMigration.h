#pragma once
// Splitting a character map into screens of a chosen size, laid out on a new world map. The
// split works on a copy of the project; the live project changes only after the user agreed,
// in one undo step.
#include "model/TileGraphics.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orvik {

class TCharacterDocument;
class TEditorSession;
class TScreenDocument;
class TScreenWorldProject;

struct TScreenWorldMigrationOptions {
    std::uint16_t ScreenWidthChars = 0;
    std::uint16_t ScreenHeightChars = 0;
    std::string ScreenNamePrefix;
    std::string WorldMapName;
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

// Raises EScreenWorldError with the first rule that fails.
void ValidateScreenWorldMigration(const TCharacterMap* AMap, const TCharacterDocument* ACharacterDocument,
                                  const TScreenDocument* ATemplateScreen, const TScreenWorldMigrationOptions& AOptions,
                                  const TScreenWorldProject* ATargetProject, const TScreenWorldProject* ASourceProject,
                                  int& ACellHeight, int& ACellWidth, int& AScreensDown, int& AScreensAcross);
// The source project is never changed; the target receives the source plus the new screens and
// world map, only on success.
void SplitMapIntoScreens(const TCharacterMap* AMap, const TCharacterDocument* ACharacterDocument,
                         const TScreenDocument* ATemplateScreen, TScreenWorldMigrationReport& AReport,
                         const TScreenWorldMigrationOptions& AOptions, const TCharacterCellRef& ABackgroundCell,
                         TScreenWorldProject* ATargetProject, const TScreenWorldProject* ASourceProject);
std::string FormatScreenWorldMigrationSummary(const TScreenWorldMigrationReport& AReport);
// The summary as a Yes/No question; true only for Yes.
bool ConfirmScreenWorldMigration(const TScreenWorldMigrationReport& AReport);

// Whether a map cell has a glyph to draw.
bool IsDrawableMapCell(const TCharacterCellRef& ACell, const TCharacterDocument& ADocument);
void DrawMapCellIntoScreen(const TCharacterCellRef& ACell, const TCharacterDocument& ADocument,
                           TScreenDocument& AScreen, int AX, int AY, int ACellWidth, int ACellHeight);
void FillScreenFromMapFragment(const TCharacterMap& AMap, const TCharacterDocument& ASourceDocument,
                               TScreenDocument& AScreen, int ACellHeight, int ACellWidth,
                               const TScreenWorldMigrationOptions& AOptions, const TCharacterCellRef& ABackgroundCell,
                               int AFirstRow, int AFirstColumn, std::uint32_t& ABackgroundCellCount);

// What the map-split command needs of its owner; every slot may be empty. An empty dialog takes
// the defaults.
struct TScreenWorldMigrationPort {
    std::function<bool(const TScreenWorldMigrationOptions& ADefaults, TScreenWorldMigrationOptions& AOptions)>
        ShowOptionsDialog;
    // Stores the live session's edits in the active screen.
    std::function<void()> CaptureActiveScreen;
    std::function<void(const std::string& ADescription)> PushProjectUndo;
    std::function<void()> RefreshScreenList;
    std::function<void()> RefreshWorldMapList;
    std::function<void()> UpdateCaption;
    std::function<void()> UpdateStatus;
};

// The map-split command on the selected map; true when the project took the new screens.
bool ExecuteScreenWorldMigration(TEditorSession& ASession, const TCharacterMap* AMap,
                                 const TScreenWorldMigrationPort& APort);

} // namespace orvik

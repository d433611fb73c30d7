#pragma once
// The rules under the screen and world-map windows: what their dialogs accept, the box layout of
// the screen preview, the thumbnail fit and the palette signature. No windows here.
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFileLimits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;

// What the screen dialog gives back: a new screen or the new properties of one.
struct TNewScreenOptions {
    std::string Name;
    int Width = 0;
    int Height = 0;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    bool ProportionalPixels = false;
    TAtariScreenGeometry Geometry;
    bool operator==(const TNewScreenOptions&) const = default;
};

// The screen dialog's entries as read: numbers that are not numbers are -1, positions are list
// positions (-1 for none).
struct TScreenDialogEntries {
    std::string Name;
    int Width = 0;
    int Height = 0;
    int ModeIndex = 0;
    // The mode the dialog opened with. It stays while the list keeps the position shown for it,
    // so a mode the list does not offer is not silently replaced by its neighbour in the list.
    TAtariGraphicsMode GivenMode = TAtariGraphicsMode::agmFourColorWide;
    bool ProportionalPixels = false;
    int WidthModeIndex = 0;
    int OverscanLeft = 0;
    int OverscanTop = 0;
    int OverscanRight = 0;
    int OverscanBottom = 0;
};

inline constexpr int ScreenDialogMaxSize = 2048;
inline constexpr int ScreenDialogMaxOverscan = 512;

// The trimmed text as a decimal integer, AInvalid when it is not one.
int ReadDialogInteger(const std::string& AText, int AInvalid);
// A name as typed, trimmed as the steps take it, holds in the project file; else false with the
// refusal in AError. The check of every one-line name query.
bool ProjectNameEntryFits(const std::string& AEntry, std::string& AError);
// True with AOptions filled (name trimmed); otherwise the message the user is shown.
bool ScreenOptionsFromEntries(const TScreenDialogEntries& AEntries, TNewScreenOptions& AOptions,
                              std::string& AError);

// The size a new screen is proposed with in a project holding ANow: AWidth x AHeight when the file
// has room for it, else the tallest picture of that width that fits (in whole character cells in
// a character mode), else one cell row as wide as fits. Left as given when not even one cell fits.
void FitNewScreenSize(const TProjectFileTotals& ANow, TAtariGraphicsMode AMode, int& AWidth, int& AHeight);

// The world-map dialog: the name and size of a new map, the size and anchor of a resize.
struct TWorldMapDialogOptions {
    std::string Name;
    int Width = 4;
    int Height = 4;
    TWorldMapResizeAnchor Anchor = TWorldMapResizeAnchor::wmraTopLeft;
    bool operator==(const TWorldMapDialogOptions&) const = default;
};

inline constexpr int WorldMapDialogMaxSide = 4096;
// A map the dialog takes may fill the project file's world-map cells alone, no more.
inline constexpr std::int64_t WorldMapDialogMaxCells = ProjectMaxWorldMapCells;

// The name counts only when it is asked for.
bool ValidateWorldMapDialogOptions(const TWorldMapDialogOptions& AOptions, bool ACheckName, std::string& AError);

// The commands of the world-map list and options popups, in their order.
enum class TWorldMapCommand : std::uint8_t {
    wmcLoad, wmcSave, wmcExport, wmcNew, wmcDuplicate, wmcRename, wmcResize, wmcDelete
};

// The cells that hold a screen, as the map list and the save dialog report them.
int CountPlacedWorldMapCells(const TWorldMap& AMap);

// The map-split dialog: width and height in 1..512 characters, then both names not blank.
inline constexpr int ScreenWorldMigrationMaxChars = 512;
bool ValidateScreenWorldMigrationEntries(int AWidthChars, int AHeightChars, const std::string& APrefix,
                                         const std::string& AWorldMapName, std::string& AError);

// The screen preview's box grid.
inline constexpr int ScreenThumbnailWidth = 176;
inline constexpr int ScreenThumbnailHeight = 116;
inline constexpr int ScreenCompactThumbnailWidth = 64;
inline constexpr int ScreenCompactThumbnailHeight = 42;
// Narrower viewports take the compact boxes.
inline constexpr int ScreenPreviewCompactBelowWidth = 204;

struct TScreenPreviewLayout {
    bool Compact = false;
    int ThumbnailWidth = ScreenThumbnailWidth;
    int ThumbnailHeight = ScreenThumbnailHeight;
    int Columns = 1;
    // One per screen, in project order.
    std::vector<TRect> Boxes;
    int PaintWidth = 1;
    int PaintHeight = 1;
};

// AScreenCount < 0 stands for no project: no boxes at all.
TScreenPreviewLayout BuildScreenPreviewLayout(int AClientWidth, int AScreenCount);
// Where a picture of that size lands inside a full thumbnail: fitted, centred, at least 1 x 1.
TRect FitScreenThumbnail(int APictureWidth, int APictureHeight);
// Tells palettes apart; without a palette it is the hash's start value.
std::uint64_t ComputeScreenPaletteSignature(const TAtariPalette* APalette);

} // namespace orvik

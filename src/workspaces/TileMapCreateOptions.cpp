/*
 * Judges the values a tile or map dialog has collected before any caller acts on them. The public
 * checks funnel into two shared ones: new tiles and maps go through the name and size check,
 * resizes through the size and anchor check, and each adds its own noun and limit. Rules run in a
 * fixed order and the first that fails leaves its translated text in AError. Nothing here changes
 * the options or the project.
 */
#include "workspaces/TileMapCreateOptions.h"

#include "model/files/ProjectNames.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"
#include "shell/SettingsFile.h"

namespace orvik {

namespace tile_map_create_options_cpp {

// Message defaults, shown within the size messages.
const std::string TileNoun(AppMessageDefault("tile'a"));
// The nouns are kept as default texts and go through AppMessageText only when a message is built,
// so callers pass them on untranslated.
const std::string MapNoun(AppMessageDefault("ekranu/mapy"));

// Both ends of the range are allowed: with a limit of 64, 1 and 64 pass while 0 and 65 are
// refused. Width is judged first, so two bad sizes report the width. AError stays untouched on
// success.
bool CheckSize(int AWidth, int AHeight, const std::string& ANoun, int ALimit, std::string& AError)
{
    if (AWidth < 1 || AWidth > ALimit) {
        AError = AppMessageTextFmt("Szerokosc %s musi miescic sie w zakresie 1..%d.", {AppMessageText(ANoun), ALimit});
        return false;
    }
    if (AHeight < 1 || AHeight > ALimit) {
        AError = AppMessageTextFmt("Wysokosc %s musi miescic sie w zakresie 1..%d.", {AppMessageText(ANoun), ALimit});
        return false;
    }
    return true;
}

} // namespace tile_map_create_options_cpp

using namespace tile_map_create_options_cpp;

bool ValidateNamedSize(const std::string& AName, int AWidth, int AHeight, const std::string& ANoun, int ALimit,
                       std::string& AError)
{
    if (TrimBlanks(AName).empty()) {
        AError = AppMessageText("Nazwa nie moze byc pusta.");
        return false;
    }
    // The trimmed name is what gets judged, yet AName keeps its blanks; a caller that stores the
    // name has to trim it itself.
    if (!ProjectNameFits(TrimBlanks(AName), AError)) return false;
    return CheckSize(AWidth, AHeight, ANoun, ALimit, AError);
}

bool ValidateNewTileOptions(const TNewTileOptions& AOptions, std::string& AError)
{
    return ValidateNamedSize(AOptions.Name, AOptions.WidthChars, AOptions.HeightChars, TileNoun, TileSizeLimitChars,
                             AError);
}

bool ValidateNewMapOptions(const TNewMapOptions& AOptions, std::string& AError)
{
    return ValidateNamedSize(AOptions.Name, AOptions.WidthChars, AOptions.HeightChars, MapNoun, MapSizeLimitChars,
                             AError);
}

bool ValidateResizeOptions(int AWidth, int AHeight, int AAnchor, const std::string& ANoun, int ALimit,
                           std::string& AError)
{
    if (!CheckSize(AWidth, AHeight, ANoun, ALimit, AError)) return false;
    // The cast index is compared with the first and last anchor, so this test depends on the
    // enumerators staying contiguous and in that order.
    if (AAnchor < static_cast<int>(TTileResizeAnchor::traTopLeft) ||
        AAnchor > static_cast<int>(TTileResizeAnchor::traBottomRight)) {
        AError = AppMessageText("Wybrano nieprawidlowa kotwice zmiany rozmiaru.");
        return false;
    }
    return true;
}

bool ValidateTileResize(const TResizeGridOptions& AOptions, std::string& AError)
{
    return ValidateResizeOptions(AOptions.WidthChars, AOptions.HeightChars, static_cast<int>(AOptions.Anchor),
                                 TileNoun, TileSizeLimitChars, AError);
}

bool ValidateMapResize(const TResizeGridOptions& AOptions, std::string& AError)
{
    return ValidateResizeOptions(AOptions.WidthChars, AOptions.HeightChars, static_cast<int>(AOptions.Anchor),
                                 MapNoun, MapSizeLimitChars, AError);
}

bool ValidateTileFromSelection(const TTileFromSelectionOptions& AOptions, int ANameCount, std::string& AError)
{
    // With no names offered ANameCount is 0, and index 0 is refused as well, since 0 >= 0.
    if (TrimBlanks(AOptions.Name).empty() || AOptions.TileSetIndex < 0 || AOptions.TileSetIndex >= ANameCount) {
        AError = AppText("dialog.tile.from_selection.invalid", "Wybierz tileset i podaj nazwe tile'a.");
        return false;
    }
    return ProjectNameFits(TrimBlanks(AOptions.Name), AError);
}

// A typed 0 and unreadable text give the same result, so a caller cannot tell them apart; both
// fall below the minimum of 1 in CheckSize.
int ReadDialogNumber(const std::string& AText)
{
    std::int32_t value = 0;
    return TryStrToInt(TrimBlanks(AText), value) ? value : 0;
}

} // namespace orvik

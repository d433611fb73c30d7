#pragma once
// What the tile and map creation dialogs collect, and the checks they run before accepting it.
// The dialogs only collect; the callers make the change.
#include "model/TileGraphics.h"

#include <string>
#include <vector>

namespace orvik {

inline constexpr int TileSizeLimitChars = 64;
inline constexpr int MapSizeLimitChars = 1024;

struct TNewTileOptions {
    std::string Name;
    int WidthChars = 0;
    int HeightChars = 0;
};

struct TNewMapOptions {
    std::string Name;
    int WidthChars = 0;
    int HeightChars = 0;
    TCharacterMapKind Kind = TCharacterMapKind::cmkAtariScreen;
};

struct TTileFromSelectionOptions {
    std::string Name;
    int TileSetIndex = 0; // into the offered names
};

struct TResizeGridOptions {
    int WidthChars = 0;
    int HeightChars = 0;
    TTileResizeAnchor Anchor = TTileResizeAnchor::traTopLeft;
};

using TTileSetNameArray = std::vector<std::string>;

// Each returns true, or false with the first failing rule's text in AError. ANoun is the
// genitive the texts are formatted with ("tile'a", "ekranu/mapy").
bool ValidateNamedSize(const std::string& AName, int AWidth, int AHeight, const std::string& ANoun, int ALimit,
                       std::string& AError);
bool ValidateNewTileOptions(const TNewTileOptions& AOptions, std::string& AError);
bool ValidateNewMapOptions(const TNewMapOptions& AOptions, std::string& AError);
// AAnchor is the raw combo index, so an index outside the three anchors is refused too.
bool ValidateResizeOptions(int AWidth, int AHeight, int AAnchor, const std::string& ANoun, int ALimit,
                           std::string& AError);
bool ValidateTileResize(const TResizeGridOptions& AOptions, std::string& AError);
bool ValidateMapResize(const TResizeGridOptions& AOptions, std::string& AError);
bool ValidateTileFromSelection(const TTileFromSelectionOptions& AOptions, int ANameCount, std::string& AError);

// The trimmed text as a number; 0 when it is not one, so the range check refuses it.
int ReadDialogNumber(const std::string& AText);

} // namespace orvik

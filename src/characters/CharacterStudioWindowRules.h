#pragma once
// The Character Studio window's rules that need no window: the block's first column count, the
// unique form name, where stored button places and window bounds are accepted, and the status line.
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Indices that fill a rectangle of the source grid keep its width; others go in rows of up to 8.
int InitialStudioColumns(const std::vector<std::int32_t>& AIndices, int ASourceColumns);

// "CharacterStudioForm", else that name followed by 2, 3, ... whichever is free first.
std::string UniqueCharacterStudioFormName(const std::function<bool(const std::string&)>& ANameTaken);

enum class TCharacterStudioIconRow : std::uint8_t { sirTopBar, sirTool, sirSelectTool, sirFilledShape, sirOperation };

// A stored place (either coordinate may be missing) checked against its row's rule; a place that
// breaks it gives ADefault. Top-bar places of older layouts move to their new defaults first.
TPoint ResolveCharacterStudioIconPlace(TCharacterStudioIconRow ARow, std::string_view AKey, std::optional<int> ALeft,
                                       std::optional<int> ATop, const TPoint& ADefault, int AClientWidth);

// Stored bounds kept inside the desktop: the size between the minimum and the desktop's, the
// place so that the window lies on the desktop.
TRect ClampCharacterStudioBounds(int ALeft, int ATop, int AWidth, int AHeight, int AMinWidth, int AMinHeight,
                                 const TRect& ADesktop);

// A section of the settings file; unreadable settings count as none.
std::vector<TIniKeyValue> ReadCharacterStudioSettings(std::string_view ASection);
// The first value of the key when it is integer text.
std::optional<int> CharacterStudioSettingInt(const std::vector<TIniKeyValue>& AValues, std::string_view AKey);
// Replaces these keys of the section and keeps every other key and section; a file that cannot be
// written keeps the change for this run (platform/SettingsStore.h).
void WriteCharacterStudioSettings(std::string_view ASection, const std::vector<TIniKeyValue>& AChanges);

struct TCharacterStudioStatusInfo {
    bool PastePreview = false;
    TPoint PastePosition;
    int BlockWidth = 0;
    int BlockHeight = 0;
    int SelectionLength = 0;
    int Columns = 0;
    int Rows = 0;
    // (-1, -1) for none.
    TPoint Cursor{-1, -1};
    bool HasPixelSelection = false;
    int SelectionWidth = 0;
    int SelectionHeight = 0;
    bool WholeBlockScope = true;
    int ChangedCount = 0;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    bool CharacterAttribute = false;
    bool UseDliLine = false;
    int ContextLine = -1;
    int CharacterSetIndex = 0;
    std::string SafetySummary;
};

std::string CharacterStudioStatusText(const TCharacterStudioStatusInfo& AInfo);

} // namespace orvik

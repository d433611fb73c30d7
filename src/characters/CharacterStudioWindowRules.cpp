/*
 * Holds decisions of the studio window that need no window: its first column count, form name,
 * icon places, bounds, stored settings and status line. Icon places start from optional stored
 * numbers, which CharacterStudioSettingInt can supply from a section read earlier, and fall back
 * to defaults when they do not fit. Settings are read from the settings file on every call, with
 * nothing cached here. The remaining functions work only from their arguments and the program's
 * texts.
 */
#include "characters/CharacterStudioWindowRules.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "shell/SettingsFile.h"

#include <algorithm>
#include <array>

namespace orvik {

// Keeps the shape of a block picked from a grid ASourceColumns wide. The indices' bounding box
// must have exactly as many cells as there are indices; otherwise the characters go in one row, at
// most 8 wide.
int InitialStudioColumns(const std::vector<std::int32_t>& AIndices, int ASourceColumns)
{
    const int count = static_cast<int>(AIndices.size());
    if (count < 2) return 1;
    if (ASourceColumns > 0) {
        const auto [minIt, maxIt] = std::minmax_element(AIndices.begin(), AIndices.end(), [ASourceColumns](int a, int b) {
            return a % ASourceColumns < b % ASourceColumns;
        });
        const auto [minRow, maxRow] = std::minmax_element(AIndices.begin(), AIndices.end(), [ASourceColumns](int a, int b) {
            return a / ASourceColumns < b / ASourceColumns;
        });
        // In a grid of 16, indices 33, 34, 49 and 50 span columns 1 to 2 and rows 2 to 3: 2 x 2 =
        // 4 matches the count, so the width is 2. Without 49 the box still has 4 cells for 3
        // indices, and the result is min(3, 8) = 3.
        const int width = *maxIt % ASourceColumns - *minIt % ASourceColumns + 1;
        const int height = *maxRow / ASourceColumns - *minRow / ASourceColumns + 1;
        if (width * height == count) return width;
    }
    return std::min(count, 8);
}

// Tries the bare name first, then the suffixes 2, 3 and so on until one is free. Without a
// callback the bare name is taken as free.
std::string UniqueCharacterStudioFormName(const std::function<bool(const std::string&)>& ANameTaken)
{
    const std::string base = "CharacterStudioForm";
    if (!ANameTaken || !ANameTaken(base)) return base;
    for (int n = 2;; ++n)
        if (const std::string name = base + std::to_string(n); !ANameTaken(name)) return name;
}

namespace character_studio_window_rules_cpp {

// A stored place equal to Old is taken for an untouched default and moved to New; any other place
// is left as the user's own.
struct TMovedDefault {
    const char* Key;
    TPoint Old;
    TPoint New;
};

// Top-bar buttons that older versions placed elsewhere.
constexpr std::array<TMovedDefault, 5> MovedDefaults{{
    {"zoom", {8, 4}, {48, 4}},
    {"view_mode", {48, 4}, {88, 4}},
    {"character_canvas", {260, 4}, {304, 4}},
    {"character_variants", {304, 4}, {348, 4}},
    {"character_exchange", {516, 4}, {8, 4}},
}};

bool InRange(int AValue, int AMin, int AMax) { return AValue >= AMin && AValue <= AMax; }

} // namespace character_studio_window_rules_cpp

using namespace character_studio_window_rules_cpp;

// Turns a stored place into one that fits its row. A missing coordinate is filled in on its own,
// but one coordinate out of range discards both. ADefault is returned without a range check.
TPoint ResolveCharacterStudioIconPlace(TCharacterStudioIconRow ARow, std::string_view AKey, std::optional<int> ALeft,
                                       std::optional<int> ATop, const TPoint& ADefault, int AClientWidth)
{
    TPoint place{ALeft.value_or(ADefault.X), ATop.value_or(ADefault.Y)};
    // Runs before the range check, so a moved place is tested too. Keys must match as well, since
    // one button's old place can be another's new one: {48, 4} is old for view_mode and new for
    // zoom.
    if (ARow == TCharacterStudioIconRow::sirTopBar)
        for (const TMovedDefault& moved : MovedDefaults)
            if (AKey == moved.Key && place == moved.Old) place = moved.New;
    bool valid = false;
    switch (ARow) {
    case TCharacterStudioIconRow::sirTopBar:
        // Keeps 36 pixels free to the right of X: a client width of 400 allows 0 to 364. Below 36
        // the range is empty and the default is used.
        valid = InRange(place.X, 0, AClientWidth - 36) && InRange(place.Y, 0, 8);
        break;
    case TCharacterStudioIconRow::sirTool: valid = InRange(place.X, 0, 80) && InRange(place.Y, 0, 504); break;
    case TCharacterStudioIconRow::sirSelectTool: valid = InRange(place.X, 0, 80) && InRange(place.Y, 208, 504); break;
    case TCharacterStudioIconRow::sirFilledShape: valid = InRange(place.X, 0, 80) && InRange(place.Y, 0, 172); break;
    case TCharacterStudioIconRow::sirOperation: valid = InRange(place.X, 0, 80) && InRange(place.Y, 208, 504); break;
    }
    return valid ? place : ADefault;
}

// Fits the size first, because the position limits depend on it. The minimum size wins over the
// desktop size, so the window may end up larger than the desktop.
TRect ClampCharacterStudioBounds(int ALeft, int ATop, int AWidth, int AHeight, int AMinWidth, int AMinHeight,
                                 const TRect& ADesktop)
{
    const int width = std::clamp(AWidth, std::max(AMinWidth, 1), std::max({AMinWidth, 1, ADesktop.Width()}));
    const int height = std::clamp(AHeight, std::max(AMinHeight, 1), std::max({AMinHeight, 1, ADesktop.Height()}));
    // On a desktop from 0 to 1000, a 600 wide window asked for at 700 moves to 400. If it is wider
    // than the desktop, the inner max keeps the upper limit from falling below the lower one, as
    // std::clamp requires, and the window starts at the left edge.
    const int left = std::clamp(ALeft, ADesktop.Left, std::max(ADesktop.Left, ADesktop.Right - width));
    const int top = std::clamp(ATop, ADesktop.Top, std::max(ADesktop.Top, ADesktop.Bottom - height));
    return {left, top, left + width, top + height};
}

std::vector<TIniKeyValue> ReadCharacterStudioSettings(std::string_view ASection)
{
    return LoadSettingsIni(SettingsFilePath()).ReadSection(ASection);
}

// An absent key and a text that is no number both give no value, so the caller can tell them from
// a stored 0.
std::optional<int> CharacterStudioSettingInt(const std::vector<TIniKeyValue>& AValues, std::string_view AKey)
{
    std::int32_t value = 0;
    if (auto text = FirstIniValue(AValues, AKey); text && TryStrToInt(TrimBlanks(*text), value)) return value;
    return std::nullopt;
}

void WriteCharacterStudioSettings(std::string_view ASection, const std::vector<TIniKeyValue>& AChanges)
{
    // Loaded afresh just before the change, so that saving does not write back an older state of
    // the other sections.
    TIniLines ini = LoadSettingsIni(SettingsFilePath());
    ini.SetSectionValues(ASection, AChanges);
    SaveSettingsIni(SettingsFilePath(), ini);
}

std::string CharacterStudioStatusText(const TCharacterStudioStatusInfo& AInfo)
{
    // While a block is being pasted, its position and size replace the whole status line, and none
    // of the parts below are built.
    if (AInfo.PastePreview)
        return AppTextFmt("status.character_studio.paste_preview",
                          "Wklejanie: przesun myszka, lewy klik zatwierdza, prawy klik/Esc anuluje | Pozycja: %d,%d | "
                          "Rozmiar: %dx%d",
                          {AInfo.PastePosition.X, AInfo.PastePosition.Y, AInfo.BlockWidth, AInfo.BlockHeight});
    // One negative coordinate is enough to show the cursor as a dash.
    const std::string cursor = AInfo.Cursor.X < 0 || AInfo.Cursor.Y < 0
                                   ? std::string("-")
                                   : std::to_string(AInfo.Cursor.X) + "," + std::to_string(AInfo.Cursor.Y);
    const std::string selection = AInfo.HasPixelSelection ? std::to_string(AInfo.SelectionWidth) + "x" +
                                                                std::to_string(AInfo.SelectionHeight)
                                                          : AppText("character_studio.selection.all", "calosc");
    const std::string scope = AInfo.WholeBlockScope ? AppText("character_studio.scope.whole_block", "Caly blok")
                                                    : AppText("character_studio.scope.each_character", "Kazdy znak");
    const std::string main =
        AppTextFmt("status.character_studio", "Znaki: %d | %dx%d | Kursor: %s | Zazn.: %s | %s | Zm.: %d",
                   {AInfo.SelectionLength, AInfo.Columns, AInfo.Rows, cursor, selection, scope, AInfo.ChangedCount});
    // Only the hires character mode is told apart; every other mode gets the five-colour label.
    const std::string mode = AInfo.GraphicsMode == TAtariGraphicsMode::agmHiresChar
                                 ? AppText("character_studio.context.hires_short", "Hires 1bpp")
                                 : AppText("character_studio.context.five_color_short", "5-kolor 2bpp");
    const std::string attribute = AInfo.CharacterAttribute
                                      ? AppText("character_studio.context.attribute_on", "wlaczony")
                                      : AppText("character_studio.context.attribute_off", "wylaczony");
    // ContextLine is shown only when a DLI line is in use; otherwise the text names the base
    // colours.
    const std::string context =
        AInfo.UseDliLine ? AppTextFmt("status.character_studio.context_dli", "%s | bit 7: %s | DLI: %d",
                                      {mode, attribute, AInfo.ContextLine})
                         : AppTextFmt("status.character_studio.context_base", "%s | bit 7: %s | kolory bazowe",
                                      {mode, attribute});
    const std::string safety =
        AppTextFmt("status.character_studio.safety", "#%d %s", {AInfo.CharacterSetIndex, AInfo.SafetySummary});
    return main + " | " + context + " | " + safety;
}

} // namespace orvik

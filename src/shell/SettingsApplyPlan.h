#pragma once
// What the settings window edits and what the main window re-applies afterwards: the appearance as
// the window gets it, and the plan that says which parts changed, so that a language, palette, style
// or font is switched only when the user really changed it.
#include "model/AtariColorRegisters.h"
#include "platform/Color.h"
#include "platform/EnumSet.h"
#include "shell/IconSheet.h"

#include <cstdint>
#include <string>

namespace orvik {

// The settings window's values; the icon mode is a plain number here, as the window's combo gives it.
struct TEditorSettingsValues {
    std::string LanguageId;
    std::int32_t PaletteItemIndex = -1; // -1: no item of the palette list
    // A palette file loaded with the window's button while it was open; empty otherwise.
    std::string PaletteFileName;
    TColor PixelGridColor = 0;
    TColor TileGridColor = 0;
    TColor CharacterGridColor = 0;
    TColor SelectionColor = 0;
    TColor ThumbnailViewColor = 0;
    TColor IconColor = 0;
    TColor MaskOverlayColor = 0;
    TColor KeyboardCursorColor = 0;
    std::string AppStyleName;
    std::string AppStyleFileName;
    std::string AppFontName;
    std::int32_t IconColorMode = 0;
    bool MouseWheelZoom = true;
    // Passed through the window unchanged.
    TAtariColorRegisters ColorRegisters;
    bool operator==(const TEditorSettingsValues&) const = default;
};

struct TAppAppearanceSettings {
    std::string LanguageId;
    std::int32_t PaletteItemIndex = -1;
    std::string PaletteFileName;
    TColor PixelGridColor = 0;
    TColor TileGridColor = 0;
    TColor CharacterGridColor = 0;
    TColor SelectionColor = 0;
    TColor ThumbnailViewColor = 0;
    TColor IconColor = 0;
    TColor MaskOverlayColor = 0;
    TColor KeyboardCursorColor = 0;
    std::string AppStyleName;
    std::string AppStyleFileName;
    std::string AppFontName;
    TIconColorMode IconColorMode = TIconColorMode::icmOriginal;
    bool MouseWheelZoom = true;
    TAtariColorRegisters ColorRegisters;
    bool operator==(const TAppAppearanceSettings&) const = default;
};

enum class TAppSettingsChange : std::uint8_t {
    apcLanguage, apcPalette, apcStyle, apcFont, apcInterfaceColors, apcIcons, apcMouseWheel, apcColorRegisters
};
using TAppSettingsChanges = TEnumSet<TAppSettingsChange, std::uint8_t>;

struct TAppSettingsApplyPlan {
    TAppAppearanceSettings Settings;
    TAppSettingsChanges Changes;
};

TEditorSettingsValues EditorSettingsValuesFromAppearance(const TAppAppearanceSettings& appearance);
// The current appearance with the window's values put in, and what differs: names compare without
// regard to case; a palette file loaded in the window always counts as a change; an icon mode outside
// 0..2 keeps the current one; the icon colour belongs to the icons, not to the interface colours.
TAppSettingsApplyPlan BuildSettingsApplyPlan(const TAppAppearanceSettings& current, const TEditorSettingsValues& values);

} // namespace orvik

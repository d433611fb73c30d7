/*
 * Carries the appearance settings to the settings window's values and back. One function copies
 * the appearance out, with the icon mode as a plain number. The other overlays the edited values
 * on the current appearance and then compares the result with that appearance, field by field, to
 * collect the change flags. The comparison uses the merged settings and not the raw window values,
 * so a value the merge refuses raises no flag.
 */
#include "shell/SettingsApplyPlan.h"

#include "platform/TextFiles.h"
#include "shell/ShellText.h"

namespace orvik {

TEditorSettingsValues EditorSettingsValuesFromAppearance(const TAppAppearanceSettings& a)
{
    TEditorSettingsValues v;
    v.LanguageId = a.LanguageId;
    v.PaletteItemIndex = a.PaletteItemIndex;
    v.PaletteFileName = a.PaletteFileName;
    v.PixelGridColor = a.PixelGridColor;
    v.TileGridColor = a.TileGridColor;
    v.CharacterGridColor = a.CharacterGridColor;
    v.SelectionColor = a.SelectionColor;
    v.ThumbnailViewColor = a.ThumbnailViewColor;
    v.IconColor = a.IconColor;
    v.MaskOverlayColor = a.MaskOverlayColor;
    v.KeyboardCursorColor = a.KeyboardCursorColor;
    v.AppStyleName = a.AppStyleName;
    v.AppStyleFileName = a.AppStyleFileName;
    v.AppFontName = a.AppFontName;
    // The enum leaves as its ordinal and may come back as any number, so the way back checks it
    // before casting.
    v.IconColorMode = static_cast<std::int32_t>(a.IconColorMode);
    v.MouseWheelZoom = a.MouseWheelZoom;
    v.ColorRegisters = a.ColorRegisters;
    return v;
}

TAppSettingsApplyPlan BuildSettingsApplyPlan(const TAppAppearanceSettings& current, const TEditorSettingsValues& v)
{
    TAppSettingsApplyPlan plan;
    TAppAppearanceSettings& s = plan.Settings;
    // Starting from the current appearance gives a refused window value something to fall back on.
    // `current` itself stays untouched, as the comparisons below need the old values.
    s = current;
    s.LanguageId = v.LanguageId;
    s.PaletteItemIndex = v.PaletteItemIndex;
    s.PaletteFileName = v.PaletteFileName;
    s.PixelGridColor = v.PixelGridColor;
    s.TileGridColor = v.TileGridColor;
    s.CharacterGridColor = v.CharacterGridColor;
    s.SelectionColor = v.SelectionColor;
    s.ThumbnailViewColor = v.ThumbnailViewColor;
    s.IconColor = v.IconColor;
    s.MaskOverlayColor = v.MaskOverlayColor;
    s.KeyboardCursorColor = v.KeyboardCursorColor;
    s.AppStyleName = v.AppStyleName;
    s.AppStyleFileName = v.AppStyleFileName;
    s.AppFontName = v.AppFontName;
    // A number such as 7 is skipped here, so the mode stays as it was and apcIcons is not raised
    // on its account.
    if (v.IconColorMode >= 0 && v.IconColorMode <= 2) s.IconColorMode = static_cast<TIconColorMode>(v.IconColorMode);
    s.MouseWheelZoom = v.MouseWheelZoom;
    s.ColorRegisters = v.ColorRegisters;

    using enum TAppSettingsChange;
    TAppSettingsChanges& c = plan.Changes;
    if (!SameText(s.LanguageId, current.LanguageId)) c.Include(apcLanguage);
    // A non-blank file name is enough by itself, even when it equals the current name, because the
    // file's contents may differ. Without a file, only a different list index counts.
    if (!TrimBlanks(s.PaletteFileName).empty() || s.PaletteItemIndex != current.PaletteItemIndex) c.Include(apcPalette);
    if (!SameText(s.AppStyleName, current.AppStyleName) || !SameText(s.AppStyleFileName, current.AppStyleFileName))
        c.Include(apcStyle);
    if (!SameText(s.AppFontName, current.AppFontName)) c.Include(apcFont);
    if (s.PixelGridColor != current.PixelGridColor || s.TileGridColor != current.TileGridColor ||
        s.CharacterGridColor != current.CharacterGridColor || s.SelectionColor != current.SelectionColor ||
        s.ThumbnailViewColor != current.ThumbnailViewColor || s.MaskOverlayColor != current.MaskOverlayColor ||
        s.KeyboardCursorColor != current.KeyboardCursorColor)
        c.Include(apcInterfaceColors);
    if (s.IconColor != current.IconColor || s.IconColorMode != current.IconColorMode) c.Include(apcIcons);
    if (s.MouseWheelZoom != current.MouseWheelZoom) c.Include(apcMouseWheel);
    if (!(s.ColorRegisters == current.ColorRegisters)) c.Include(apcColorRegisters);
    return plan;
}

} // namespace orvik

/*
 * Checks the plan made when the settings window is accepted: which parts of the appearance
 * changed, and the appearance that results. Current settings are turned into window values,
 * edited, and passed to BuildSettingsApplyPlan with the untouched original. The first test
 * compares the set of changes, the second the new settings, turned back into window values for the
 * comparison.
 */
#include "shell/SettingsApplyPlan.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvik::settings_apply_plan_tests {
namespace {

using enum TAppSettingsChange;

// The starting point for both tests. The edits below are chosen against these values, so changing
// one here can turn a real change into none, or the reverse.
TAppAppearanceSettings Current()
{
    TAppAppearanceSettings a;
    a.LanguageId = "pl";
    a.PaletteItemIndex = 2;
    a.PixelGridColor = 0xD0D0D0;
    a.TileGridColor = 0x00FFFF;
    a.CharacterGridColor = 0x606060;
    a.SelectionColor = 0x00FFFF;
    a.ThumbnailViewColor = 0xFFFF00;
    a.IconColor = 0xFFFFFF;
    a.MaskOverlayColor = 0x0000FF;
    a.KeyboardCursorColor = 0xFFFFFF;
    a.AppStyleName = "Atari ST GEM";
    a.AppFontName = "Consolas";
    a.IconColorMode = TIconColorMode::icmLight;
    a.MouseWheelZoom = true;
    a.ColorRegisters = DefaultColorRegisters();
    return a;
}

struct TCase {
    const char* Name;
    // Alters the window values, which start equal to the current settings, so anything marked
    // comes from this edit alone.
    std::function<void(TEditorSettingsValues&)> Edit;
    TAppSettingsChanges Expected;
};

TEST(SettingsApplyPlan, MarksExactlyWhatTheWindowChanged)
{
    // Language, style and font names are compared without regard to letter case, and a palette
    // file name of blanks counts as none. An icon mode of 5 is out of range and marks nothing. The
    // register case flips a bit with ^= 2, so it differs from the default whatever that is.
    const TCase cases[] = {
        {"untouched", [](TEditorSettingsValues&) {}, {}},
        {"language in another letter case", [](TEditorSettingsValues& v) { v.LanguageId = "PL"; }, {}},
        {"another language", [](TEditorSettingsValues& v) { v.LanguageId = "en"; }, {apcLanguage}},
        {"another palette of the list", [](TEditorSettingsValues& v) { v.PaletteItemIndex = 0; }, {apcPalette}},
        {"a palette file loaded", [](TEditorSettingsValues& v) { v.PaletteFileName = "/p/x.act"; }, {apcPalette}},
        {"a blank palette file name", [](TEditorSettingsValues& v) { v.PaletteFileName = " \t"; }, {}},
        {"style in another letter case", [](TEditorSettingsValues& v) { v.AppStyleName = "atari st gem"; }, {}},
        {"another style", [](TEditorSettingsValues& v) { v.AppStyleName = "system"; }, {apcStyle}},
        {"another style file", [](TEditorSettingsValues& v) { v.AppStyleFileName = "gem.vsf"; }, {apcStyle}},
        {"font in another letter case", [](TEditorSettingsValues& v) { v.AppFontName = "CONSOLAS"; }, {}},
        {"another font", [](TEditorSettingsValues& v) { v.AppFontName = "Mono"; }, {apcFont}},
        {"selection colour", [](TEditorSettingsValues& v) { v.SelectionColor = 0x123456; }, {apcInterfaceColors}},
        {"keyboard cursor colour", [](TEditorSettingsValues& v) { v.KeyboardCursorColor = 0; }, {apcInterfaceColors}},
        {"icon colour", [](TEditorSettingsValues& v) { v.IconColor = 0x00FF00; }, {apcIcons}},
        {"icon mode", [](TEditorSettingsValues& v) { v.IconColorMode = 2; }, {apcIcons}},
        {"icon mode out of range", [](TEditorSettingsValues& v) { v.IconColorMode = 5; }, {}},
        {"mouse wheel", [](TEditorSettingsValues& v) { v.MouseWheelZoom = false; }, {apcMouseWheel}},
        {"one colour register", [](TEditorSettingsValues& v) { v.ColorRegisters[TAtariColorRegister::acrCOLBK] ^= 2; },
         {apcColorRegisters}},
        {"several at once",
         [](TEditorSettingsValues& v) {
             // Four edits give four marks: the grid colour counts as an interface colour, while
             // the icon colour has a mark of its own.
             v.LanguageId = "en";
             v.AppFontName = "Mono";
             v.TileGridColor = 1;
             v.IconColor = 2;
         },
         {apcLanguage, apcFont, apcInterfaceColors, apcIcons}},
    };
    const TAppAppearanceSettings current = Current();
    for (const TCase& c : cases) {
        TEditorSettingsValues values = EditorSettingsValuesFromAppearance(current);
        c.Edit(values);
        const TAppSettingsApplyPlan plan = BuildSettingsApplyPlan(current, values);
        // Comparing all the bits also catches a mark too many, not just a missing one.
        EXPECT_EQ(plan.Changes.Bits(), c.Expected.Bits()) << c.Name;
    }
}

TEST(SettingsApplyPlan, TheNewAppearanceTakesEveryValueButAnIconModeOutOfRange)
{
    const TAppAppearanceSettings current = Current();
    // Built from defaults rather than from Current(), with a different number for each colour, so
    // two swapped fields would show up in the comparison.
    TEditorSettingsValues values;
    values.LanguageId = "en";
    values.PaletteItemIndex = -1;
    values.PaletteFileName = "/p/x.act";
    values.PixelGridColor = 1;
    values.TileGridColor = 2;
    values.CharacterGridColor = 3;
    values.SelectionColor = 4;
    values.ThumbnailViewColor = 5;
    values.IconColor = 6;
    values.MaskOverlayColor = 7;
    values.KeyboardCursorColor = 8;
    values.AppStyleName = "system";
    values.AppStyleFileName = "";
    values.AppFontName = "Mono";
    values.IconColorMode = 2;
    values.MouseWheelZoom = false;
    values.ColorRegisters[TAtariColorRegister::acrCOLPF0] = 0x94;
    // The round trip covers every field the comparison looks at. Icon mode 2 is still in range and
    // must come through.
    EXPECT_EQ(EditorSettingsValuesFromAppearance(BuildSettingsApplyPlan(current, values).Settings), values);

    // Modes -1 and 3 lie just outside the range on either side. Both leave the current icmLight in
    // place instead of being clamped to the nearest mode.
    values.IconColorMode = -1;
    EXPECT_EQ(BuildSettingsApplyPlan(current, values).Settings.IconColorMode, TIconColorMode::icmLight);
    values.IconColorMode = 3;
    EXPECT_EQ(BuildSettingsApplyPlan(current, values).Settings.IconColorMode, TIconColorMode::icmLight);
}

} // namespace
} // namespace orvik::settings_apply_plan_tests

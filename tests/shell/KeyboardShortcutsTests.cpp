#include "shell/KeyboardShortcuts.h"

#include <gtest/gtest.h>

#include <set>

namespace orvik {
namespace {

using enum TShortcutAction;
using enum TShortcutContext;
using enum TShortcutModifier;
using enum TShiftStateItem;

std::string DefaultsText(TShortcutAction action)
{
    std::string text;
    for (const TShortcutBinding& binding : GetShortcutActionInfo(action).Defaults)
        text += (text.empty() ? "" : ", ") + ShortcutBindingToText(binding);
    return text;
}

TEST(ShortcutActions, TableHasUniqueIdsInEnumerationOrder)
{
    std::set<std::string> ids;
    int renamedTextKeys = 0;
    for (int i = 0; i < ShortcutActionCount; ++i) {
        const auto action = static_cast<TShortcutAction>(i);
        const TShortcutActionInfo& info = GetShortcutActionInfo(action);
        EXPECT_TRUE(ids.insert(info.Id).second) << info.Id;
        EXPECT_FALSE(info.DefaultName.empty()) << info.Id;
        EXPECT_FALSE(info.Category.empty()) << info.Id;
        if (info.TextKey != "shortcut.action." + info.Id)
            ++renamedTextKeys;
        TShortcutAction found{};
        ASSERT_TRUE(FindShortcutActionById(info.Id, found));
        EXPECT_EQ(found, action);
    }
    EXPECT_EQ(renamedTextKeys, 21);

    const std::pair<TShortcutAction, const char*> spots[] = {
        {saAppHelp, "app.help"},
        {saAppCanvasGuides, "app.canvas_guides"},
        {saColor15, "color.15"},
        {saCloseToolWindow, "window.close"},
        {saWindowWorldMap, "window.world_map"},
        {saOptionZoom32x, "option.zoom.32x"},
        {saOptionBrushEditLibrary, "option.brush.edit_library"},
        {saCharacterStudioSelectAll, "character_studio.selection.all"},
        {saDockWindowFloat, "window.dock.float"},
    };
    for (const auto& [action, id] : spots)
        EXPECT_EQ(GetShortcutActionInfo(action).Id, id);
    EXPECT_EQ(static_cast<int>(saDockWindowFloat), ShortcutActionCount - 1);
    EXPECT_EQ(GetShortcutActionInfo(saCharacterStudioScopeEach).TextKey,
              "shortcut.action.character_studio.scope_each");
    EXPECT_EQ(GetShortcutActionInfo(saAppCanvasGuides).DefaultName, "Pokaz/ukryj linie pomocnicze");

    TShortcutAction found{};
    ASSERT_TRUE(FindShortcutActionById("APP.HELP", found));
    EXPECT_EQ(found, saAppHelp);
    EXPECT_FALSE(FindShortcutActionById("no.such.action", found));
    EXPECT_FALSE(FindShortcutActionById("", found));
}

TEST(ShortcutActions, RangesGiveCategoryContextsTriggerAndRepeat)
{
    const TShortcutContexts editing{scWorkspace, scCharacter, scTile, scWorldMap, scPmg, scCharacterStudio};
    struct Case {
        TShortcutAction Action;
        const char* Category;
        TShortcutContexts Contexts;
        TShortcutTrigger Trigger;
        bool Repeat;
    };
    const Case cases[] = {
        {saAppTileGrid, "Program i widok", {scGlobal}, TShortcutTrigger::stPress, false},
        {saAppCanvasGuides, "Program i widok", editing, TShortcutTrigger::stPress, false},
        {saAppMaskOverlay, "Program i widok", {scGlobal}, TShortcutTrigger::stPress, false},
        {saEditCut, "Edycja", editing, TShortcutTrigger::stPress, false},
        {saEditCopy, "Edycja", editing + TShortcutContexts{scToolWindow}, TShortcutTrigger::stPress, false},
        {saColor0, "Kolory", editing, TShortcutTrigger::stPress, false},
        {saCursorDown, "Kursor i zrodla", editing, TShortcutTrigger::stPress, true},
        {saDrawAtCursor, "Kursor i zrodla", editing, TShortcutTrigger::stPress, false},
        {saDeleteAtCursor, "Kursor i zrodla", editing, TShortcutTrigger::stPress, true},
        {saCancelOperation, "Kursor i zrodla", editing, TShortcutTrigger::stPress, false},
        {saCharacterPrevious, "Kursor i zrodla", {scCharacter}, TShortcutTrigger::stPress, true},
        {saTileNext, "Kursor i zrodla", editing, TShortcutTrigger::stPress, true},
        {saPmgSolo, "PMG i DLI", {scWorkspace, scPmg}, TShortcutTrigger::stPress, false},
        {saDliToggleWindow, "PMG i DLI", {scGlobal}, TShortcutTrigger::stPress, false},
        {saDliToggleOverlay, "PMG i DLI", {scWorkspace, scDli}, TShortcutTrigger::stPress, false},
        {saPointerSnapCharacterGrid, "Klawisze chwilowe", {scCharacter, scPointer}, TShortcutTrigger::stHold, false},
        {saPointerTransparentOperation, "Klawisze chwilowe", {scWorkspace, scPointer}, TShortcutTrigger::stHold, false},
        {saCloseToolWindow, "Okna", {scToolWindow}, TShortcutTrigger::stPress, false},
        {saViewOverscan, "Program i widok", editing, TShortcutTrigger::stPress, false},
        {saToolCharacterStamp, "Narzedzia", editing, TShortcutTrigger::stPress, false},
        {saWindowScreenList, "Okna i edytory", editing, TShortcutTrigger::stPress, false},
        {saViewScreenLayout, "Program i widok", editing, TShortcutTrigger::stPress, false},
        {saWindowWorldMap, "Okna i edytory", editing, TShortcutTrigger::stPress, false},
        {saOptionBrushEditLibrary, "Rozszerzenia ikon", editing, TShortcutTrigger::stPress, false},
        {saCharacterStudioPicker, "Studio Znakow", {scCharacterStudio}, TShortcutTrigger::stPress, false},
        {saTilePreviewDelete, "Podglad tilesow", {scToolWindow}, TShortcutTrigger::stPress, false},
        {saToolText, "Narzedzia", editing, TShortcutTrigger::stPress, false},
        {saDockWindowLeft, "Okna i dokowanie", {scWorkspace, scToolWindow}, TShortcutTrigger::stPress, false},
    };
    for (const Case& c : cases) {
        const TShortcutActionInfo& info = GetShortcutActionInfo(c.Action);
        SCOPED_TRACE(info.Id);
        EXPECT_EQ(info.Category, c.Category);
        EXPECT_EQ(info.Contexts, c.Contexts);
        EXPECT_EQ(info.Trigger, c.Trigger);
        EXPECT_EQ(info.RepeatAllowed, c.Repeat);
    }
}

TEST(ShortcutActions, FactoryBindings)
{
    int actionsWithDefaults = 0;
    for (int i = 0; i < ShortcutActionCount; ++i)
        if (!GetShortcutActionInfo(static_cast<TShortcutAction>(i)).Defaults.empty())
            ++actionsWithDefaults;
    EXPECT_EQ(actionsWithDefaults, 77);

    const std::pair<TShortcutAction, const char*> cases[] = {
        {saAppHelp, "F1"},
        {saAppSettings, "F12"},
        {saAppTileGrid, "Ctrl+F6"},
        {saAppMaskOverlay, "Ctrl+F9"},
        {saAppCanvasGuides, ""},
        {saEditRedo, "Ctrl+Y, Ctrl+Shift+Z"},
        {saToolMove, "H"},
        {saToolSpray, "S"},
        {saColor0, "0, Num0"},
        {saColor9, "9, Num9"},
        {saColor10, "Shift+A"},
        {saColor15, "Shift+F"},
        {saDrawAtCursor, "Shift, Space, Enter"},
        {saCancelOperation, "Esc"},
        {saCharacterPrevious, "["},
        {saCharacterNext, "]"},
        {saCharacterDown, "Ctrl+Down"},
        {saTilePrevious, "Ctrl+Shift+Left, Ctrl+Shift+Up"},
        {saTileNext, "Ctrl+Shift+Right, Ctrl+Shift+Down"},
        {saPmgPlayer0, "Alt+1"},
        {saPmgMissile3, "Alt+8"},
        {saPmgSolo, "Alt+0"},
        {saDliEditCursorLine, "Alt+L"},
        {saPointerSnapCharacterGrid, "Ctrl"},
        {saPointerTransparentOperation, "Alt"},
        {saCloseToolWindow, "Esc"},
        {saCharacterStudioSelectAll, "Ctrl+A"},
    };
    for (const auto& [action, text] : cases)
        EXPECT_EQ(DefaultsText(action), text) << GetShortcutActionInfo(action).Id;
    EXPECT_EQ(GetShortcutActionInfo(saCharacterPrevious).Defaults[0].Key, 219);
}

TEST(ShortcutBindings, FromKeyEvent)
{
    struct Case {
        std::uint16_t Key;
        TShiftState Shift;
        const char* Expected;
    };
    const Case cases[] = {
        {'A', {ssCtrl}, "Ctrl+A"},
        {vk::Ctrl, {ssShift, ssCtrl}, "Shift+Ctrl"},
        {vk::Shift, {ssCtrl, ssShift}, "Ctrl+Shift"},
        {vk::Alt, {ssAlt}, "Alt"},
        {'Q', {ssAlt, ssCtrl, ssShift, ssLeft}, "Ctrl+Shift+Alt+Q"},
        {vk::F1, {}, "F1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutBindingToText(ShortcutBindingFromKey(c.Key, c.Shift)), c.Expected);
}

TEST(ShortcutBindings, KeyNamesAndText)
{
    const std::pair<std::uint16_t, const char*> names[] = {
        {'A', "A"}, {'7', "7"}, {112, "F1"}, {135, "F24"}, {96, "Num0"}, {105, "Num9"}, {13, "Enter"},
        {27, "Esc"}, {32, "Space"}, {46, "Delete"}, {219, "["}, {221, "]"}, {187, "VK_00BB"},
        {136, "VK_0088"}, {0xFFFF, "VK_FFFF"},
    };
    for (const auto& [key, name] : names)
        EXPECT_EQ(ShortcutKeyName(key), name);

    EXPECT_EQ(ShortcutBindingToText({0, {smCtrl, smAlt}}), "Brak");
    EXPECT_EQ(ShortcutBindingToText({'Z', {smAlt, smShift, smCtrl}}), "Ctrl+Shift+Alt+Z");
}

TEST(ShortcutBindings, Parsing)
{
    const std::pair<const char*, const char*> accepted[] = {
        {"ctrl + shift + z", "Ctrl+Shift+Z"},
        {"Ctrl+Alt", "Ctrl+Alt"},
        {"Alt+Ctrl+Q", "Ctrl+Alt+Q"},
        {"Ctrl+Shift", "Ctrl+Shift"},
        {"control+escape", "Ctrl+Esc"},
        {"  SHIFT+Delete ", "Shift+Delete"},
        {"VK_00BB", "VK_00BB"},
        {"vk_bb", "VK_00BB"},
        {"f12", "F12"},
        {"F24", "F24"},
        {"num7", "Num7"},
        {"[", "["},
        {"Ctrl+]", "Ctrl+]"},
        {"Alt+,", "Alt+VK_002C"},
    };
    for (const auto& [text, expected] : accepted) {
        TShortcutBinding binding;
        ASSERT_TRUE(ParseShortcutBinding(text, binding)) << text;
        EXPECT_EQ(ShortcutBindingToText(binding), expected) << text;
    }

    const char* rejected[] = {"",      "   ",   "Brak", "F25",  "F0",        "Num10", "VK_0",  "VK_",
                              "VK_10000", "Ctrl++", "Ctrl+", "+A", "Meta+A", "Ctrl + F-1", "Left Up"};
    for (const char* text : rejected) {
        TShortcutBinding binding{'X', {smCtrl}};
        EXPECT_FALSE(ParseShortcutBinding(text, binding)) << text;
        EXPECT_TRUE(binding.IsEmpty()) << text;
    }
}

TEST(ShortcutBindings, EveryPrintedBindingParsesBack)
{
    for (std::uint32_t key = 1; key <= 0xFFFF; ++key)
        for (std::uint8_t bits = 0; bits < 8; ++bits) {
            const TShortcutBinding binding{static_cast<std::uint16_t>(key), TShortcutModifiers::FromBits(bits)};
            TShortcutBinding parsed;
            const std::string text = ShortcutBindingToText(binding);
            ASSERT_TRUE(ParseShortcutBinding(text, parsed)) << text;
            ASSERT_EQ(parsed, binding) << text;
        }
}

TEST(ShortcutBindings, ContextsMatch)
{
    EXPECT_TRUE(ShortcutContextsMatch({scGlobal}, {scCharacterStudio}));
    EXPECT_TRUE(ShortcutContextsMatch({scToolWindow}, {scGlobal}));
    EXPECT_TRUE(ShortcutContextsMatch({scWorkspace, scPmg}, {scPmg, scDli}));
    EXPECT_FALSE(ShortcutContextsMatch({scWorkspace, scPmg}, {scToolWindow}));
    EXPECT_FALSE(ShortcutContextsMatch({}, {scToolWindow}));
}

TEST(ShortcutBindings, ModifierKeyDown)
{
    EXPECT_TRUE(IsModifierKeyDown(vk::Alt, {ssAlt, ssShift}));
    EXPECT_FALSE(IsModifierKeyDown(vk::Alt, {ssCtrl}));
    EXPECT_TRUE(IsModifierKeyDown(vk::Ctrl, {ssCtrl}));
    EXPECT_FALSE(IsModifierKeyDown('A', {ssCtrl, ssShift, ssAlt}));
}

TEST(ShortcutBindings, ReservedCombinations)
{
    const TShortcutModifiers none, ctrl{smCtrl}, shift{smShift}, alt{smAlt}, shiftAlt{smShift, smAlt},
        ctrlShift{smCtrl, smShift}, all{smCtrl, smShift, smAlt};
    const std::pair<TShortcutBinding, bool> cases[] = {
        {{vk::Tab, alt}, true},          {{vk::F4, shiftAlt}, true},      {{vk::Esc, ctrlShift}, true},
        {{vk::Delete, all}, true},       {{vk::LeftWindows, none}, true}, {{vk::RightWindows, ctrl}, true},
        {{vk::Space, alt}, true},        {{vk::Esc, ctrl}, true},         {{vk::Esc, alt}, true},
        {{vk::Delete, ctrl}, false},     {{vk::Esc, shift}, false},       {{vk::Esc, none}, false},
        {{vk::Delete, alt}, false},      {{vk::Tab, ctrl}, false},        {{vk::F4, ctrlShift}, false},
    };
    for (const auto& [binding, reserved] : cases)
        EXPECT_EQ(IsReservedShortcutBinding(binding), reserved) << ShortcutBindingToText(binding);
}

TEST(ShortcutPressState, RepeatRunsOnlyActionsThatAllowIt)
{
    TShortcutPressState state;
    const bool leftRepeats = GetShortcutActionInfo(saCursorLeft).RepeatAllowed;
    const bool brushRepeats = GetShortcutActionInfo(saToolBrush).RepeatAllowed;
    EXPECT_TRUE(state.Press(vk::Left, leftRepeats));
    EXPECT_TRUE(state.Press(vk::Left, leftRepeats));
    EXPECT_TRUE(state.Press('B', brushRepeats));
    EXPECT_FALSE(state.Press('B', brushRepeats));
    EXPECT_TRUE(state.IsPressed('B'));
    state.Release('B');
    EXPECT_FALSE(state.IsPressed('B'));
    EXPECT_TRUE(state.Press('B', brushRepeats));

    state.Reset();
    EXPECT_FALSE(state.IsPressed(vk::Left));
    EXPECT_TRUE(state.Press(256, false));
    EXPECT_TRUE(state.Press(256, false));
    EXPECT_FALSE(state.IsPressed(256));
}

} // namespace
} // namespace orvik

/*
 * Checks the table of shortcut actions and the functions that turn key presses into bindings, and
 * bindings into text and back. The table tests walk the ordinals from 0 to ShortcutActionCount - 1
 * and compare ids, text keys, categories, contexts and factory bindings with lists written out
 * here, so a change to the table must be made in these lists as well. The expected bindings are
 * compared as text through DefaultsText. The other tests cover parsing, context matching,
 * combinations reserved by the system, and the state that tells a first key press from a repeated
 * one.
 */
#include "shell/KeyboardShortcuts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace orvik {
namespace {

using enum TShortcutAction;
using enum TShortcutContext;
using enum TShortcutModifier;
using enum TShiftStateItem;

// Joins an action's factory bindings with a comma and a space in the order of the table, as in
// Ctrl+Y, Ctrl+Shift+Z. An action without bindings gives an empty string, which FactoryBindings
// relies on for the unbound actions.
std::string DefaultsText(TShortcutAction action)
{
    std::string text;
    for (const TShortcutBinding& binding : GetShortcutActionInfo(action).Defaults)
        text += (text.empty() ? "" : ", ") + ShortcutBindingToText(binding);
    return text;
}

TEST(ShortcutActions, TableHasUniqueIdsInEnumerationOrder)
{
    // Text keys that do not follow "shortcut.action." + id.
    const std::pair<std::string, std::string> exceptions[] = {
        {"character_studio.tool.picker", "shortcut.action.character_studio.picker"},
        {"character_studio.edit.swap_colors", "shortcut.action.character_studio.swap_colors"},
        {"character_studio.edit.center", "shortcut.action.character_studio.center"},
        {"character_studio.edit.trim", "shortcut.action.character_studio.trim"},
        {"character_studio.edit.outline", "shortcut.action.character_studio.outline"},
        {"character_studio.edit.shadow", "shortcut.action.character_studio.shadow"},
        {"character_studio.window.layout", "shortcut.action.character_studio.layout"},
        {"character_studio.window.variants", "shortcut.action.character_studio.variants"},
        {"character_studio.window.atari_context", "shortcut.action.character_studio.atari_context"},
        {"character_studio.window.safety", "shortcut.action.character_studio.safety"},
        {"character_studio.window.exchange", "shortcut.action.character_studio.exchange"},
        {"character_studio.view.grid", "shortcut.action.character_studio.grid"},
        {"character_studio.view.bytes", "shortcut.action.character_studio.bytes"},
        {"character_studio.scope.each", "shortcut.action.character_studio.scope_each"},
        {"character_studio.scope.whole", "shortcut.action.character_studio.scope_whole"},
        {"character_studio.selection.all", "shortcut.action.character_studio.select_all"},
        {"window.dock.left", "shortcut.action.window.dock_left"},
        {"window.dock.right", "shortcut.action.window.dock_right"},
        {"window.dock.top", "shortcut.action.window.dock_top"},
        {"window.dock.bottom", "shortcut.action.window.dock_bottom"},
        {"window.dock.float", "shortcut.action.window.dock_float"},
    };
    std::set<std::string> ids;
    for (int i = 0; i < ShortcutActionCount; ++i) {
        const auto action = static_cast<TShortcutAction>(i);
        const TShortcutActionInfo& info = GetShortcutActionInfo(action);
        EXPECT_TRUE(ids.insert(info.Id).second) << info.Id;
        EXPECT_FALSE(info.DefaultName.empty()) << info.Id;
        // Builds the regular key first and replaces it when the id is in the exceptions list:
        // window.dock.left becomes shortcut.action.window.dock_left. An action added with an
        // irregular key needs a row in that list.
        std::string textKey = "shortcut.action." + info.Id;
        for (const auto& [id, key] : exceptions)
            if (id == info.Id) textKey = key;
        EXPECT_EQ(info.TextKey, textKey);
        TShortcutAction found{};
        // Looks the id up again: the search must lead back to the ordinal the loop started from.
        // ASSERT, because found says nothing useful after a failed search.
        ASSERT_TRUE(FindShortcutActionById(info.Id, found));
        EXPECT_EQ(found, action);
    }
    // saDockWindowFloat is the last enumerator counted. An action appended after it changes the
    // count, so this line must then name the new last one.
    EXPECT_EQ(static_cast<int>(saDockWindowFloat), ShortcutActionCount - 1);

    TShortcutAction found{};
    // Ids are matched without regard to case. Unknown and empty ids must be refused rather than
    // give some action.
    ASSERT_TRUE(FindShortcutActionById("APP.HELP", found));
    EXPECT_EQ(found, saAppHelp);
    EXPECT_FALSE(FindShortcutActionById("no.such.action", found));
    EXPECT_FALSE(FindShortcutActionById("", found));
}

// Profile files and key matching follow the enumeration order, so every id must sit at its ordinal.
TEST(ShortcutActions, EveryIdAtItsOrdinal)
{
    // The position in this list is the ordinal: app.help is 0, edit.undo is 17, color.0 is 31. An
    // id put in the middle shifts those after it, which also moves the ranges in the next test.
    const char* const ids[] = {
        "app.help", "app.new", "app.open", "app.save", "app.resize", "app.zoom", "app.graphics_mode",
        "app.character_preview", "app.thumbnail", "app.pixel_grid", "app.full_screen", "app.settings",
        "app.tile_grid", "app.canvas_guides", "app.edit_mode", "app.view_mode", "app.mask_overlay", "edit.undo",
        "edit.redo", "edit.cut", "edit.copy", "edit.paste", "tool.select", "tool.move", "tool.point", "tool.line",
        "tool.rectangle", "tool.ellipse", "tool.fill", "tool.brush", "tool.spray", "color.0", "color.1", "color.2",
        "color.3", "color.4", "color.5", "color.6", "color.7", "color.8", "color.9", "color.10", "color.11",
        "color.12", "color.13", "color.14", "color.15", "cursor.left", "cursor.right", "cursor.up", "cursor.down",
        "cursor.draw", "cursor.delete", "cursor.cancel", "character.previous", "character.next", "character.left",
        "character.right", "character.up", "character.down", "tile.previous", "tile.next", "pmg.player0",
        "pmg.player1", "pmg.player2", "pmg.player3", "pmg.missile0", "pmg.missile1", "pmg.missile2", "pmg.missile3",
        "pmg.solo", "dli.toggle_window", "dli.edit_cursor_line", "dli.toggle_overlay", "pointer.snap_character_grid",
        "pointer.transparent_operation", "window.close", "app.about", "view.overscan", "tool.character_stamp",
        "edit.mirror_horizontal", "edit.mirror_vertical", "edit.roll_left", "edit.roll_right", "edit.roll_up",
        "edit.roll_down", "edit.rotate_left", "edit.rotate_right", "edit.invert_mask", "edit.clear", "edit.auto_mask",
        "edit.remap_colors", "edit.character_attribute", "window.gtia_registers", "window.pmg_settings",
        "window.tile_editor", "window.screen_list", "view.screen_graphics", "view.screen_layout", "window.world_map",
        "extension.save_export", "extension.undo_history", "extension.redo_history", "extension.zoom",
        "extension.graphics_mode", "extension.overscan", "extension.character_preview", "extension.thumbnail",
        "extension.tile_grid", "extension.canvas_guides", "extension.view_mode", "extension.mask_overlay",
        "extension.auto_mask", "extension.roll_step", "extension.clear", "extension.character_attribute",
        "extension.stamp_source", "extension.rectangle", "extension.ellipse", "extension.brush", "extension.spray",
        "extension.tile_editor", "extension.screen_list", "extension.world_map", "option.zoom.1x", "option.zoom.2x",
        "option.zoom.4x", "option.zoom.8x", "option.zoom.12x", "option.zoom.16x", "option.zoom.24x",
        "option.zoom.32x", "option.mode.mono_hires", "option.mode.four_color", "option.mode.five_color_char",
        "option.mode.gtia9", "option.mode.gtia16_shades", "option.mode.gtia16_colors", "option.mode.hires_char",
        "option.overscan.off", "option.charset.new", "option.charset.append", "option.charset.load",
        "option.charset.save_all", "option.charset.save_selected", "option.charset.clear_selected",
        "option.charset.delete_selected", "option.charset.toggle_protection", "option.mask_overlay.off",
        "option.clear.image", "option.clear.mask", "option.clear.pmg", "option.clear.all",
        "option.character_attribute.set", "option.character_attribute.clear", "option.character_attribute.invert",
        "option.stamp.character", "option.stamp.tile", "option.shape.outline", "option.shape.filled",
        "option.tileset.new", "option.tileset.rename", "option.tileset.delete", "option.tileset.load",
        "option.tileset.save", "option.screen.new", "option.screen.load", "option.screen.duplicate",
        "option.screen.properties", "option.screen.rename", "option.screen.save", "option.screen.delete",
        "option.world_map.load", "option.world_map.save", "option.world_map.export", "option.world_map.new",
        "option.world_map.duplicate", "option.world_map.rename", "option.world_map.resize", "option.world_map.delete",
        "option.brush.shape.circle", "option.brush.shape.square", "option.brush.shape.diamond",
        "option.brush.shape.horizontal_line", "option.brush.shape.vertical_line", "option.brush.shape.custom",
        "option.brush.pattern.solid", "option.brush.pattern.checker", "option.brush.pattern.dither25",
        "option.brush.pattern.dither75", "option.brush.pattern.horizontal_stripes",
        "option.brush.pattern.vertical_stripes", "option.brush.pattern.custom", "option.brush.anchor.canvas",
        "option.brush.anchor.stroke", "option.brush.edit_library", "character_studio.tool.picker",
        "character_studio.edit.swap_colors", "character_studio.edit.center", "character_studio.edit.trim",
        "character_studio.edit.outline", "character_studio.edit.shadow", "character_studio.window.layout",
        "character_studio.window.variants", "character_studio.window.atari_context", "character_studio.window.safety",
        "character_studio.window.exchange", "character_studio.view.grid", "character_studio.view.bytes",
        "character_studio.scope.each", "character_studio.scope.whole", "character_studio.selection.all",
        "tile_preview.add", "tile_preview.from_selection", "tile_preview.duplicate", "tile_preview.rename",
        "tile_preview.resize", "tile_preview.delete", "tool.filled_rectangle", "tool.filled_ellipse", "tool.scalpel",
        "tool.text", "window.dock.left", "window.dock.right", "window.dock.top", "window.dock.bottom",
        "window.dock.float",
    };
    // Must come before the loop, which would otherwise read past the end of ids when the table has
    // grown.
    ASSERT_EQ(std::size(ids), static_cast<std::size_t>(ShortcutActionCount));
    for (int i = 0; i < ShortcutActionCount; ++i)
        EXPECT_EQ(GetShortcutActionInfo(static_cast<TShortcutAction>(i)).Id, ids[i]) << i;
}

TEST(ShortcutActions, RangesGiveCategoryContextsTriggerAndRepeat)
{
    // Six contexts used together by many rows below. The global, tool window, DLI and pointer
    // contexts are left out, and rows that need them name them.
    const TShortcutContexts editing{scWorkspace, scCharacter, scTile, scWorldMap, scPmg, scCharacterStudio};
    const TShortcutContexts global{scGlobal};
    constexpr auto press = TShortcutTrigger::stPress;
    // Hold applies to ordinals 74 and 75, pointer.snap_character_grid and
    // pointer.transparent_operation, whose factory bindings are the bare Ctrl and Alt keys. The
    // other rows use press.
    constexpr auto hold = TShortcutTrigger::stHold;
    // First and Last are both included, so {13, 13} covers one action. Neighbouring rows of one
    // category are kept apart when contexts, trigger or repeat differ: drawing at the cursor (51)
    // does not repeat, while moving (47 to 50) and deleting (52) do.
    struct Range {
        int First, Last;
        const char* Category;
        TShortcutContexts Contexts;
        TShortcutTrigger Trigger;
        bool Repeat;
    };
    // Every ordinal is covered, in order.
    const Range ranges[] = {
        {0, 12, "Program i widok", global, press, false},
        {13, 13, "Program i widok", editing, press, false},
        {14, 16, "Program i widok", global, press, false},
        {17, 19, "Edycja", editing, press, false},
        {20, 21, "Edycja", editing + TShortcutContexts{scToolWindow}, press, false},
        {22, 30, "Narzedzia", editing, press, false},
        {31, 46, "Kolory", editing, press, false},
        {47, 50, "Kursor i zrodla", editing, press, true},
        {51, 51, "Kursor i zrodla", editing, press, false},
        {52, 52, "Kursor i zrodla", editing, press, true},
        {53, 53, "Kursor i zrodla", editing, press, false},
        {54, 59, "Kursor i zrodla", {scCharacter}, press, true},
        {60, 61, "Kursor i zrodla", editing, press, true},
        {62, 70, "PMG i DLI", {scWorkspace, scPmg}, press, false},
        {71, 71, "PMG i DLI", global, press, false},
        {72, 73, "PMG i DLI", {scWorkspace, scDli}, press, false},
        {74, 74, "Klawisze chwilowe", {scCharacter, scPointer}, hold, false},
        {75, 75, "Klawisze chwilowe", {scWorkspace, scPointer}, hold, false},
        {76, 76, "Okna", {scToolWindow}, press, false},
        {77, 78, "Program i widok", editing, press, false},
        {79, 79, "Narzedzia", editing, press, false},
        {80, 92, "Edycja", editing, press, false},
        {93, 96, "Okna i edytory", editing, press, false},
        {97, 98, "Program i widok", editing, press, false},
        {99, 99, "Okna i edytory", editing, press, false},
        {100, 195, "Rozszerzenia ikon", editing, press, false},
        {196, 211, "Studio Znakow", {scCharacterStudio}, press, false},
        {212, 217, "Podglad tilesow", {scToolWindow}, press, false},
        {218, 221, "Narzedzia", editing, press, false},
        {222, 226, "Okna i dokowanie", {scWorkspace, scToolWindow}, press, false},
    };
    int next = 0;
    for (const Range& r : ranges) {
        // Each row must start right after the one before it; a gap or an overlap stops the test
        // here. After {0, 12} next is 13.
        ASSERT_EQ(r.First, next);
        for (int i = r.First; i <= r.Last; ++i) {
            const TShortcutActionInfo& info = GetShortcutActionInfo(static_cast<TShortcutAction>(i));
            SCOPED_TRACE(info.Id);
            EXPECT_EQ(info.Category, r.Category);
            EXPECT_EQ(info.Contexts, r.Contexts);
            EXPECT_EQ(info.Trigger, r.Trigger);
            EXPECT_EQ(info.RepeatAllowed, r.Repeat);
        }
        next = r.Last + 1;
    }
    // The last row ends at 226, so the table must hold 227 actions. A new action without a range
    // fails here.
    EXPECT_EQ(next, ShortcutActionCount);
}

// Every action with factory bindings, with its default name; all other actions have none.
TEST(ShortcutActions, FactoryBindings)
{
    struct Row {
        std::string Id, Name, Bindings;
    };
    // Default names are Polish written without diacritics. The regular colour and PMG rows are
    // added by the loops below; these 53 are written out.
    std::vector<Row> rows = {
        {"app.help", "Pomoc", "F1"},
        {"app.new", "Nowy projekt", "F2"},
        {"app.open", "Otworz", "F3"},
        {"app.save", "Zapisz", "F4"},
        {"app.resize", "Zmien rozmiar plotna", "F5"},
        {"app.zoom", "Powiekszenie", "F6"},
        {"app.graphics_mode", "Tryb graficzny Atari", "F7"},
        {"app.character_preview", "Podglad charsetow", "F8"},
        {"app.thumbnail", "Miniatura", "F9"},
        {"app.pixel_grid", "Siatka pikseli", "F10"},
        {"app.full_screen", "Pelny ekran", "F11"},
        {"app.settings", "Ustawienia", "F12"},
        {"app.tile_grid", "Siatka tilesow", "Ctrl+F6"},
        {"app.edit_mode", "Tryb edycji obrazu/maski", "Ctrl+F7"},
        {"app.view_mode", "Tryb widoku", "Ctrl+F8"},
        {"app.mask_overlay", "Nakladka maski", "Ctrl+F9"},
        {"edit.undo", "Cofnij", "Ctrl+Z"},
        {"edit.redo", "Ponow", "Ctrl+Y, Ctrl+Shift+Z"},
        {"edit.cut", "Wytnij", "Ctrl+X"},
        {"edit.copy", "Kopiuj", "Ctrl+C"},
        {"edit.paste", "Wklej", "Ctrl+V"},
        {"tool.select", "Zaznaczenie", "A"},
        {"tool.move", "Raczka", "H"},
        {"tool.point", "Punkt", "P"},
        {"tool.line", "Linia", "L"},
        {"tool.rectangle", "Prostokat", "R"},
        {"tool.ellipse", "Okrag/Elipsa", "O"},
        {"tool.fill", "Wypelnienie", "F"},
        {"tool.brush", "Pedzel", "B"},
        {"tool.spray", "Spray", "S"},
        {"cursor.left", "Kursor w lewo", "Left"},
        {"cursor.right", "Kursor w prawo", "Right"},
        {"cursor.up", "Kursor w gore", "Up"},
        {"cursor.down", "Kursor w dol", "Down"},
        {"cursor.draw", "Postaw aktywne zrodlo", "Shift, Space, Enter"},
        {"cursor.delete", "Skasuj komorke/piksel/bit", "Delete"},
        {"cursor.cancel", "Anuluj operacje", "Esc"},
        {"character.previous", "Poprzedni znak", "["},
        {"character.next", "Nastepny znak", "]"},
        {"character.left", "Znak w lewo", "Ctrl+Left"},
        {"character.right", "Znak w prawo", "Ctrl+Right"},
        {"character.up", "Znak o wiersz wyzej", "Ctrl+Up"},
        {"character.down", "Znak o wiersz nizej", "Ctrl+Down"},
        {"tile.previous", "Poprzedni tile", "Ctrl+Shift+Left, Ctrl+Shift+Up"},
        {"tile.next", "Nastepny tile", "Ctrl+Shift+Right, Ctrl+Shift+Down"},
        {"pmg.solo", "PMG Solo", "Alt+0"},
        {"dli.toggle_window", "Otworz/zamknij DLI", "Alt+D"},
        {"dli.edit_cursor_line", "Edytuj DLI w linii kursora", "Alt+L"},
        {"dli.toggle_overlay", "Pokaz/ukryj nakladke DLI", "Alt+N"},
        {"pointer.snap_character_grid", "Przyciagaj do siatki znaku", "Ctrl"},
        {"pointer.transparent_operation", "Przezroczystosc operacji", "Alt"},
        {"window.close", "Zamknij okno narzedziowe", "Esc"},
        {"character_studio.selection.all", "Studio Znakow: Zaznacz wszystkie piksele", "Ctrl+A"},
    };
    // Digit colours have two bindings each, the main key and the numeric keypad: color.3 gives 3,
    // Num3.
    for (int n = 0; n <= 9; ++n) {
        const std::string digit = std::to_string(n);
        rows.push_back({"color." + digit, "Kolor " + digit, digit + ", Num" + digit});
    }
    // Colours 10 to 15 follow the hexadecimal digits A to F: n = 12 gives 'A' + 2, so Shift+C.
    // Shift keeps them apart from the plain letters A, B and F, which select tools.
    for (int n = 10; n <= 15; ++n)
        rows.push_back({"color." + std::to_string(n), "Kolor " + std::to_string(n),
                        std::string("Shift+") + static_cast<char>('A' + n - 10)});
    // Players take Alt+1 to Alt+4 and missiles Alt+5 to Alt+8: n = 2 gives Alt+3 and Alt+7. Alt+0
    // is left to pmg.solo.
    for (int n = 0; n < 4; ++n) {
        rows.push_back({"pmg.player" + std::to_string(n), "Wybierz P" + std::to_string(n),
                        "Alt+" + std::to_string(n + 1)});
        rows.push_back({"pmg.missile" + std::to_string(n), "Wybierz M" + std::to_string(n),
                        "Alt+" + std::to_string(n + 5)});
    }
    // 53 written rows + 10 digit colours + 6 letter colours + 4 x 2 PMG rows = 77, so a row lost
    // from the list is noticed here.
    ASSERT_EQ(rows.size(), 77u);

    // Collects the actions that have a row, so that the second loop can demand an empty binding
    // list from the remaining 150.
    std::set<TShortcutAction> bound;
    for (const Row& row : rows) {
        TShortcutAction action{};
        ASSERT_TRUE(FindShortcutActionById(row.Id, action)) << row.Id;
        bound.insert(action);
        EXPECT_EQ(GetShortcutActionInfo(action).DefaultName, row.Name) << row.Id;
        EXPECT_EQ(DefaultsText(action), row.Bindings) << row.Id;
    }
    for (int i = 0; i < ShortcutActionCount; ++i) {
        const auto action = static_cast<TShortcutAction>(i);
        if (!bound.contains(action)) {
            EXPECT_EQ(DefaultsText(action), "") << GetShortcutActionInfo(action).Id;
        }
    }
    // The bracket keys are stored under their virtual-key numbers, the drawing key as the bare Shift key.
    EXPECT_EQ(GetShortcutActionInfo(saCharacterPrevious).Defaults[0].Key, 219);
    EXPECT_EQ(GetShortcutActionInfo(saCharacterNext).Defaults[0].Key, 221);
    // The Shift key is the binding's key and the modifier set stays empty; a binding with key 0
    // would be printed as none. The extra parentheses keep the comma inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(GetShortcutActionInfo(saDrawAtCursor).Defaults[0], (TShortcutBinding{vk::Shift, {}}));

    const std::pair<const char*, const char*> furtherNames[] = {
        {"app.canvas_guides", "Pokaz/ukryj linie pomocnicze"},
        {"app.about", "O programie"},
        {"view.overscan", "Wlacz/wylacz overscan"},
        {"tool.character_stamp", "Stempel znaku lub kafelka"},
        {"tool.filled_rectangle", "Wypelniony prostokat"},
        {"tool.filled_ellipse", "Wypelniony okrag/elipsa"},
        {"tool.scalpel", "Skalpel"},
        {"tool.text", "Tekst"},
        {"extension.zoom", "Rozszerzenie: Powiekszenie"},
        {"option.zoom.4x", "Powiekszenie: 4x"},
        {"option.brush.pattern.checker", "Pedzel - wzor: Szachownica 50%"},
        {"tile_preview.add", "Podglad tilesow: Dodaj tile"},
        {"window.dock.float", "Oddokuj aktywne okno"},
    };
    for (const auto& [id, name] : furtherNames) {
        TShortcutAction action{};
        ASSERT_TRUE(FindShortcutActionById(id, action)) << id;
        EXPECT_EQ(GetShortcutActionInfo(action).DefaultName, name) << id;
    }
}

TEST(ShortcutBindings, FromKeyEvent)
{
    struct Case {
        std::uint16_t Key;
        TShiftState Shift;
        const char* Expected;
    };
    // A modifier key pressed by itself is the binding's key, and its own flag is dropped from the
    // modifiers: the Ctrl key with Shift and Ctrl held gives Shift+Ctrl, not Ctrl+Shift+Ctrl. With
    // Shift as the key the same state gives Ctrl+Shift. States that are no modifier, such as
    // ssLeft, are ignored.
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
    // Function keys run from 112 to 135, so F24 is 112 + 23, and 136 no longer has a name. Codes
    // without a name are printed as VK_ with four hexadecimal digits: 187 is 0xBB, hence VK_00BB.
    const std::pair<std::uint16_t, const char*> names[] = {
        {'A', "A"}, {'7', "7"}, {112, "F1"}, {135, "F24"}, {96, "Num0"}, {105, "Num9"}, {13, "Enter"},
        {27, "Esc"}, {32, "Space"}, {46, "Delete"}, {219, "["}, {221, "]"}, {187, "VK_00BB"},
        {136, "VK_0088"}, {0xFFFF, "VK_FFFF"},
    };
    for (const auto& [key, name] : names)
        EXPECT_EQ(ShortcutKeyName(key), name);

    // Key 0 means no binding, whatever the modifiers; its text is Brak.
    EXPECT_EQ(ShortcutBindingToText({0, {smCtrl, smAlt}}), "Brak");
    // Modifiers are printed in a fixed order, not in the order given.
    EXPECT_EQ(ShortcutBindingToText({'Z', {smAlt, smShift, smCtrl}}), "Ctrl+Shift+Alt+Z");
}

TEST(ShortcutBindings, Parsing)
{
    // Case and spaces around the parts do not matter, and control and escape are accepted as other
    // spellings. The last part is the key, so Ctrl+Alt means the Alt key with Ctrl held. A single
    // character without a name of its own goes by its character code: the comma is 0x2C, hence
    // VK_002C.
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

    // Refused are numbers out of range (F0, F25, Num10), key 0 and codes above 0xFFFF, missing
    // parts on either side of a plus, and unknown modifiers. Brak is refused too: the text of an
    // empty binding does not parse back into one.
    const char* rejected[] = {"",      "   ",   "Brak", "F25",  "F0",        "Num10", "VK_0",  "VK_",
                              "VK_10000", "Ctrl++", "Ctrl+", "+A", "Meta+A", "Ctrl + F-1", "Left Up"};
    for (const char* text : rejected) {
        // Starts from a filled binding to show that a failed parse clears it; a caller cannot rely
        // on the old value surviving.
        TShortcutBinding binding{'X', {smCtrl}};
        EXPECT_FALSE(ParseShortcutBinding(text, binding)) << text;
        EXPECT_TRUE(binding.IsEmpty()) << text;
    }
}

TEST(ShortcutBindings, EveryPrintedBindingParsesBack)
{
    // Starts at 1, because key 0 prints as Brak, which does not parse. The counter is 32 bits
    // wide: a 16-bit one would wrap from 0xFFFF to 0 and the loop would not end. With 8 modifier
    // sets per key this makes 65535 x 8 = 524280 round trips.
    for (std::uint32_t key = 1; key <= 0xFFFF; ++key)
        for (std::uint8_t bits = 0; bits < 8; ++bits) {
            // The values 0 to 7 run through the combinations of Ctrl, Shift and Alt. That includes
            // pairs which ShortcutBindingFromKey avoids, such as the Ctrl key with the Ctrl
            // modifier; they too must survive the trip through text.
            const TShortcutBinding binding{static_cast<std::uint16_t>(key), TShortcutModifiers::FromBits(bits)};
            TShortcutBinding parsed;
            const std::string text = ShortcutBindingToText(binding);
            ASSERT_TRUE(ParseShortcutBinding(text, parsed)) << text;
            ASSERT_EQ(parsed, binding) << text;
        }
}

TEST(ShortcutBindings, ContextsMatch)
{
    // scGlobal on either side matches, whatever context the other side names. Otherwise the sets
    // need a common member: {scWorkspace, scPmg} and {scPmg, scDli} share scPmg, while an empty
    // set shares nothing.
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
    // 'A' is no modifier key, so the answer is false even with all three modifiers held. For a
    // real modifier its own flag decides and the others do not count.
    EXPECT_FALSE(IsModifierKeyDown('A', {ssCtrl, ssShift, ssAlt}));
}

TEST(ShortcutBindings, ReservedCombinations)
{
    const TShortcutModifiers none, ctrl{smCtrl}, shift{smShift}, alt{smAlt}, shiftAlt{smShift, smAlt},
        ctrlShift{smCtrl, smShift}, all{smCtrl, smShift, smAlt};
    // Combinations that Windows handles itself. Additional modifiers do not release them: Alt+F4
    // is reserved with Shift added, and so is Ctrl+Alt+Delete. The Windows keys are reserved with
    // or without modifiers. Delete with Ctrl or Alt alone is free, and so is Tab with Ctrl.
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
    // Taken from the table rather than written as constants, so the test also shows that cursor
    // movement repeats and the brush tool does not.
    const bool leftRepeats = GetShortcutActionInfo(saCursorLeft).RepeatAllowed;
    const bool brushRepeats = GetShortcutActionInfo(saToolBrush).RepeatAllowed;
    // Press answers whether the action should run. A second press without a release in between is
    // the keyboard's auto-repeat: it runs for the cursor key but not for B.
    EXPECT_TRUE(state.Press(vk::Left, leftRepeats));
    EXPECT_TRUE(state.Press(vk::Left, leftRepeats));
    EXPECT_TRUE(state.Press('B', brushRepeats));
    EXPECT_FALSE(state.Press('B', brushRepeats));
    EXPECT_TRUE(state.IsPressed('B'));
    state.Release('B');
    EXPECT_FALSE(state.IsPressed('B'));
    EXPECT_TRUE(state.Press('B', brushRepeats));

    // Reset forgets keys still held; Left was not released before it.
    state.Reset();
    EXPECT_FALSE(state.IsPressed(vk::Left));
    // 256 lies outside the range of keys that are tracked. Such a press is let through each time,
    // even without repeat, and is not remembered.
    EXPECT_TRUE(state.Press(256, false));
    EXPECT_TRUE(state.Press(256, false));
    EXPECT_FALSE(state.IsPressed(256));
}

} // namespace
} // namespace orvik

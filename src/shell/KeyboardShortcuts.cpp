/*
 * Keeps a table of editor actions, each with its id, text key, category, contexts, trigger and
 * default keys, and converts key bindings to text and back. The table is assembled on first use
 * from several constant lists, tied together only by the action's ordinal, and is read-only
 * afterwards. ShortcutBindingFromKey brings a key event into the form the default bindings have,
 * so the two can be compared. TShortcutPressState holds the only state that changes while the
 * program runs: which keys are down, so that repeats can be told from new presses.
 */
#include "shell/KeyboardShortcuts.h"

#include "platform/Format.h"
#include "platform/IntegerText.h"
#include "platform/TextFiles.h"
#include "shell/ShellText.h"

#include <cctype>
#include <charconv>

namespace orvik {
namespace {

using enum TShortcutAction;
using enum TShortcutContext;
using enum TShortcutModifier;

// The id and the Polish name of one action. Plain string literals let the list below be constexpr;
// BuildActionTable copies them into the table.
struct TActionName {
    const char* Id;
    const char* DefaultName;
};

// The row number is the action: BuildActionTable reads row i for ordinal i, and look-ups use the
// enum value as the index. Rows therefore have to stay in enum order, and a row put in the middle
// shifts every later number in ActionRanges too. More rows than ShortcutActionCount do not
// compile; fewer would leave null pointers at the end, which cannot be turned into strings.
constexpr TActionName ActionNames[ShortcutActionCount] = {
    {"app.help", "Pomoc"}, // 0 saAppHelp
    {"app.new", "Nowy projekt"}, // 1 saAppNew
    {"app.open", "Otworz"}, // 2 saAppOpen
    {"app.save", "Zapisz"}, // 3 saAppSave
    {"app.resize", "Zmien rozmiar plotna"}, // 4 saAppResize
    {"app.zoom", "Powiekszenie"}, // 5 saAppZoom
    {"app.graphics_mode", "Tryb graficzny Atari"}, // 6 saAppGraphicsMode
    {"app.character_preview", "Podglad charsetow"}, // 7 saAppCharacterPreview
    {"app.thumbnail", "Miniatura"}, // 8 saAppThumbnail
    {"app.pixel_grid", "Siatka pikseli"}, // 9 saAppPixelGrid
    {"app.full_screen", "Pelny ekran"}, // 10 saAppFullScreen
    {"app.settings", "Ustawienia"}, // 11 saAppSettings
    {"app.tile_grid", "Siatka tilesow"}, // 12 saAppTileGrid
    {"app.canvas_guides", "Pokaz/ukryj linie pomocnicze"}, // 13 saAppCanvasGuides
    {"app.edit_mode", "Tryb edycji obrazu/maski"}, // 14 saAppEditMode
    {"app.view_mode", "Tryb widoku"}, // 15 saAppViewMode
    {"app.mask_overlay", "Nakladka maski"}, // 16 saAppMaskOverlay
    {"edit.undo", "Cofnij"}, // 17 saEditUndo
    {"edit.redo", "Ponow"}, // 18 saEditRedo
    {"edit.cut", "Wytnij"}, // 19 saEditCut
    {"edit.copy", "Kopiuj"}, // 20 saEditCopy
    {"edit.paste", "Wklej"}, // 21 saEditPaste
    {"tool.select", "Zaznaczenie"}, // 22 saToolSelect
    {"tool.move", "Raczka"}, // 23 saToolMove
    {"tool.point", "Punkt"}, // 24 saToolPoint
    {"tool.line", "Linia"}, // 25 saToolLine
    {"tool.rectangle", "Prostokat"}, // 26 saToolRectangle
    {"tool.ellipse", "Okrag/Elipsa"}, // 27 saToolEllipse
    {"tool.fill", "Wypelnienie"}, // 28 saToolFill
    {"tool.brush", "Pedzel"}, // 29 saToolBrush
    {"tool.spray", "Spray"}, // 30 saToolSpray
    {"color.0", "Kolor 0"}, // 31 saColor0
    {"color.1", "Kolor 1"}, // 32 saColor1
    {"color.2", "Kolor 2"}, // 33 saColor2
    {"color.3", "Kolor 3"}, // 34 saColor3
    {"color.4", "Kolor 4"}, // 35 saColor4
    {"color.5", "Kolor 5"}, // 36 saColor5
    {"color.6", "Kolor 6"}, // 37 saColor6
    {"color.7", "Kolor 7"}, // 38 saColor7
    {"color.8", "Kolor 8"}, // 39 saColor8
    {"color.9", "Kolor 9"}, // 40 saColor9
    {"color.10", "Kolor 10"}, // 41 saColor10
    {"color.11", "Kolor 11"}, // 42 saColor11
    {"color.12", "Kolor 12"}, // 43 saColor12
    {"color.13", "Kolor 13"}, // 44 saColor13
    {"color.14", "Kolor 14"}, // 45 saColor14
    {"color.15", "Kolor 15"}, // 46 saColor15
    {"cursor.left", "Kursor w lewo"}, // 47 saCursorLeft
    {"cursor.right", "Kursor w prawo"}, // 48 saCursorRight
    {"cursor.up", "Kursor w gore"}, // 49 saCursorUp
    {"cursor.down", "Kursor w dol"}, // 50 saCursorDown
    {"cursor.draw", "Postaw aktywne zrodlo"}, // 51 saDrawAtCursor
    {"cursor.delete", "Skasuj komorke/piksel/bit"}, // 52 saDeleteAtCursor
    {"cursor.cancel", "Anuluj operacje"}, // 53 saCancelOperation
    {"character.previous", "Poprzedni znak"}, // 54 saCharacterPrevious
    {"character.next", "Nastepny znak"}, // 55 saCharacterNext
    {"character.left", "Znak w lewo"}, // 56 saCharacterLeft
    {"character.right", "Znak w prawo"}, // 57 saCharacterRight
    {"character.up", "Znak o wiersz wyzej"}, // 58 saCharacterUp
    {"character.down", "Znak o wiersz nizej"}, // 59 saCharacterDown
    {"tile.previous", "Poprzedni tile"}, // 60 saTilePrevious
    {"tile.next", "Nastepny tile"}, // 61 saTileNext
    {"pmg.player0", "Wybierz P0"}, // 62 saPmgPlayer0
    {"pmg.player1", "Wybierz P1"}, // 63 saPmgPlayer1
    {"pmg.player2", "Wybierz P2"}, // 64 saPmgPlayer2
    {"pmg.player3", "Wybierz P3"}, // 65 saPmgPlayer3
    {"pmg.missile0", "Wybierz M0"}, // 66 saPmgMissile0
    {"pmg.missile1", "Wybierz M1"}, // 67 saPmgMissile1
    {"pmg.missile2", "Wybierz M2"}, // 68 saPmgMissile2
    {"pmg.missile3", "Wybierz M3"}, // 69 saPmgMissile3
    {"pmg.solo", "PMG Solo"}, // 70 saPmgSolo
    {"dli.toggle_window", "Otworz/zamknij DLI"}, // 71 saDliToggleWindow
    {"dli.edit_cursor_line", "Edytuj DLI w linii kursora"}, // 72 saDliEditCursorLine
    {"dli.toggle_overlay", "Pokaz/ukryj nakladke DLI"}, // 73 saDliToggleOverlay
    {"pointer.snap_character_grid", "Przyciagaj do siatki znaku"}, // 74 saPointerSnapCharacterGrid
    {"pointer.transparent_operation", "Przezroczystosc operacji"}, // 75 saPointerTransparentOperation
    {"window.close", "Zamknij okno narzedziowe"}, // 76 saCloseToolWindow
    {"app.about", "O programie"}, // 77 saAppAbout
    {"view.overscan", "Wlacz/wylacz overscan"}, // 78 saViewOverscan
    {"tool.character_stamp", "Stempel znaku lub kafelka"}, // 79 saToolCharacterStamp
    {"edit.mirror_horizontal", "Odbicie w poziomie"}, // 80 saEditMirrorHorizontal
    {"edit.mirror_vertical", "Odbicie w pionie"}, // 81 saEditMirrorVertical
    {"edit.roll_left", "Przewin w lewo"}, // 82 saEditRollLeft
    {"edit.roll_right", "Przewin w prawo"}, // 83 saEditRollRight
    {"edit.roll_up", "Przewin w gore"}, // 84 saEditRollUp
    {"edit.roll_down", "Przewin w dol"}, // 85 saEditRollDown
    {"edit.rotate_left", "Obroc w lewo"}, // 86 saEditRotateLeft
    {"edit.rotate_right", "Obroc w prawo"}, // 87 saEditRotateRight
    {"edit.invert_mask", "Odwroc maske"}, // 88 saEditInvertMask
    {"edit.clear", "Wyczysc"}, // 89 saEditClear
    {"edit.auto_mask", "Automatyczna maska"}, // 90 saEditAutoMask
    {"edit.remap_colors", "Zamiana kolorow"}, // 91 saEditRemapColors
    {"edit.character_attribute", "Atrybut znaku"}, // 92 saEditCharacterAttribute
    {"window.gtia_registers", "Rejestry GTIA"}, // 93 saWindowGtiaRegisters
    {"window.pmg_settings", "Ustawienia PMG"}, // 94 saWindowPmgSettings
    {"window.tile_editor", "Edytor tilesow"}, // 95 saWindowTileEditor
    {"window.screen_list", "Lista ekranow"}, // 96 saWindowScreenList
    {"view.screen_graphics", "Widok grafiki ekranu"}, // 97 saViewScreenGraphics
    {"view.screen_layout", "Widok ukladu ekranu"}, // 98 saViewScreenLayout
    {"window.world_map", "Mapa swiata"}, // 99 saWindowWorldMap
    {"extension.save_export", "Rozszerzenie: Zapis i eksport"}, // 100 saExtensionSaveExport
    {"extension.undo_history", "Rozszerzenie: Historia cofania"}, // 101 saExtensionUndoHistory
    {"extension.redo_history", "Rozszerzenie: Historia ponawiania"}, // 102 saExtensionRedoHistory
    {"extension.zoom", "Rozszerzenie: Powiekszenie"}, // 103 saExtensionZoom
    {"extension.graphics_mode", "Rozszerzenie: Tryb graficzny Atari"}, // 104 saExtensionGraphicsMode
    {"extension.overscan", "Rozszerzenie: Overscan"}, // 105 saExtensionOverscan
    {"extension.character_preview", "Rozszerzenie: Podglad charsetow"}, // 106 saExtensionCharacterPreview
    {"extension.thumbnail", "Rozszerzenie: Miniatura"}, // 107 saExtensionThumbnail
    {"extension.tile_grid", "Rozszerzenie: Siatka tilesow"}, // 108 saExtensionTileGrid
    {"extension.canvas_guides", "Rozszerzenie: Linie pomocnicze"}, // 109 saExtensionCanvasGuides
    {"extension.view_mode", "Rozszerzenie: Tryb widoku"}, // 110 saExtensionViewMode
    {"extension.mask_overlay", "Rozszerzenie: Nakladka maski"}, // 111 saExtensionMaskOverlay
    {"extension.auto_mask", "Rozszerzenie: Automatyczna maska"}, // 112 saExtensionAutoMask
    {"extension.roll_step", "Rozszerzenie: Krok przewijania"}, // 113 saExtensionRollStep
    {"extension.clear", "Rozszerzenie: Wyczysc"}, // 114 saExtensionClear
    {"extension.character_attribute", "Rozszerzenie: Atrybut znaku"}, // 115 saExtensionCharacterAttribute
    {"extension.stamp_source", "Rozszerzenie: Zrodlo stempla"}, // 116 saExtensionStampSource
    {"extension.rectangle", "Rozszerzenie: Prostokat"}, // 117 saExtensionRectangle
    {"extension.ellipse", "Rozszerzenie: Okrag/Elipsa"}, // 118 saExtensionEllipse
    {"extension.brush", "Rozszerzenie: Pedzel"}, // 119 saExtensionBrush
    {"extension.spray", "Rozszerzenie: Spray"}, // 120 saExtensionSpray
    {"extension.tile_editor", "Rozszerzenie: Edytor tilesow"}, // 121 saExtensionTileEditor
    {"extension.screen_list", "Rozszerzenie: Lista ekranow"}, // 122 saExtensionScreenList
    {"extension.world_map", "Rozszerzenie: Mapa swiata"}, // 123 saExtensionWorldMap
    {"option.zoom.1x", "Powiekszenie: 1x"}, // 124 saOptionZoom1x
    {"option.zoom.2x", "Powiekszenie: 2x"}, // 125 saOptionZoom2x
    {"option.zoom.4x", "Powiekszenie: 4x"}, // 126 saOptionZoom4x
    {"option.zoom.8x", "Powiekszenie: 8x"}, // 127 saOptionZoom8x
    {"option.zoom.12x", "Powiekszenie: 12x"}, // 128 saOptionZoom12x
    {"option.zoom.16x", "Powiekszenie: 16x"}, // 129 saOptionZoom16x
    {"option.zoom.24x", "Powiekszenie: 24x"}, // 130 saOptionZoom24x
    {"option.zoom.32x", "Powiekszenie: 32x"}, // 131 saOptionZoom32x
    {"option.mode.mono_hires", "Tryb graficzny: Mono hires"}, // 132 saOptionModeMonoHires
    {"option.mode.four_color", "Tryb graficzny: 4 kolory, piksel 2x"}, // 133 saOptionModeFourColor
    {"option.mode.five_color_char", "Tryb graficzny: 5 kolorow znakowy"}, // 134 saOptionModeFiveColorChar
    {"option.mode.gtia9", "Tryb graficzny: GTIA 9 kolorow"}, // 135 saOptionModeGtia9
    {"option.mode.gtia16_shades", "Tryb graficzny: GTIA 16 odcieni"}, // 136 saOptionModeGtia16Shades
    {"option.mode.gtia16_colors", "Tryb graficzny: GTIA 16 kolorow"}, // 137 saOptionModeGtia16Colors
    {"option.mode.hires_char", "Tryb graficzny: Hires znakowy"}, // 138 saOptionModeHiresChar
    {"option.overscan.off", "Overscan: Wylacz"}, // 139 saOptionOverscanOff
    {"option.charset.new", "Charset: Nowy"}, // 140 saOptionCharsetNew
    {"option.charset.append", "Charset: Dolacz"}, // 141 saOptionCharsetAppend
    {"option.charset.load", "Charset: Wczytaj"}, // 142 saOptionCharsetLoad
    {"option.charset.save_all", "Charset: Zapisz wszystkie"}, // 143 saOptionCharsetSaveAll
    {"option.charset.save_selected", "Charset: Zapisz zaznaczony"}, // 144 saOptionCharsetSaveSelected
    {"option.charset.clear_selected", "Charset: Wyczysc zaznaczony"}, // 145 saOptionCharsetClearSelected
    {"option.charset.delete_selected", "Charset: Usun zaznaczony"}, // 146 saOptionCharsetDeleteSelected
    {"option.charset.toggle_protection", "Charset: Przelacz ochrone"}, // 147 saOptionCharsetToggleProtection
    {"option.mask_overlay.off", "Nakladka maski: Wylacz"}, // 148 saOptionMaskOverlayOff
    {"option.clear.image", "Wyczysc: Obraz"}, // 149 saOptionClearImage
    {"option.clear.mask", "Wyczysc: Maska"}, // 150 saOptionClearMask
    {"option.clear.pmg", "Wyczysc: PMG"}, // 151 saOptionClearPmg
    {"option.clear.all", "Wyczysc: Wszystko"}, // 152 saOptionClearAll
    {"option.character_attribute.set", "Atrybut znaku: Ustaw"}, // 153 saOptionCharacterAttributeSet
    {"option.character_attribute.clear", "Atrybut znaku: Wyczysc"}, // 154 saOptionCharacterAttributeClear
    {"option.character_attribute.invert", "Atrybut znaku: Odwroc"}, // 155 saOptionCharacterAttributeInvert
    {"option.stamp.character", "Stempel: Znak"}, // 156 saOptionStampCharacter
    {"option.stamp.tile", "Stempel: Tile"}, // 157 saOptionStampTile
    {"option.shape.outline", "Ksztalt: Kontur"}, // 158 saOptionShapeOutline
    {"option.shape.filled", "Ksztalt: Wypelniony"}, // 159 saOptionShapeFilled
    {"option.tileset.new", "Zestaw tilesow: Nowy"}, // 160 saOptionTileSetNew
    {"option.tileset.rename", "Zestaw tilesow: Zmien nazwe"}, // 161 saOptionTileSetRename
    {"option.tileset.delete", "Zestaw tilesow: Usun"}, // 162 saOptionTileSetDelete
    {"option.tileset.load", "Zestaw tilesow: Wczytaj"}, // 163 saOptionTileSetLoad
    {"option.tileset.save", "Zestaw tilesow: Zapisz"}, // 164 saOptionTileSetSave
    {"option.screen.new", "Ekran: Nowy"}, // 165 saOptionScreenNew
    {"option.screen.load", "Ekran: Wczytaj"}, // 166 saOptionScreenLoad
    {"option.screen.duplicate", "Ekran: Duplikuj"}, // 167 saOptionScreenDuplicate
    {"option.screen.properties", "Ekran: Wlasciwosci"}, // 168 saOptionScreenProperties
    {"option.screen.rename", "Ekran: Zmien nazwe"}, // 169 saOptionScreenRename
    {"option.screen.save", "Ekran: Zapisz"}, // 170 saOptionScreenSave
    {"option.screen.delete", "Ekran: Usun"}, // 171 saOptionScreenDelete
    {"option.world_map.load", "Mapa swiata: Wczytaj"}, // 172 saOptionWorldMapLoad
    {"option.world_map.save", "Mapa swiata: Zapisz"}, // 173 saOptionWorldMapSave
    {"option.world_map.export", "Mapa swiata: Eksportuj"}, // 174 saOptionWorldMapExport
    {"option.world_map.new", "Mapa swiata: Nowa"}, // 175 saOptionWorldMapNew
    {"option.world_map.duplicate", "Mapa swiata: Duplikuj"}, // 176 saOptionWorldMapDuplicate
    {"option.world_map.rename", "Mapa swiata: Zmien nazwe"}, // 177 saOptionWorldMapRename
    {"option.world_map.resize", "Mapa swiata: Zmien rozmiar"}, // 178 saOptionWorldMapResize
    {"option.world_map.delete", "Mapa swiata: Usun"}, // 179 saOptionWorldMapDelete
    {"option.brush.shape.circle", "Pedzel - ksztalt: Kolo"}, // 180 saOptionBrushShapeCircle
    {"option.brush.shape.square", "Pedzel - ksztalt: Kwadrat"}, // 181 saOptionBrushShapeSquare
    {"option.brush.shape.diamond", "Pedzel - ksztalt: Romb"}, // 182 saOptionBrushShapeDiamond
    {"option.brush.shape.horizontal_line", "Pedzel - ksztalt: Linia pozioma"}, // 183 saOptionBrushShapeHorizontalLine
    {"option.brush.shape.vertical_line", "Pedzel - ksztalt: Linia pionowa"}, // 184 saOptionBrushShapeVerticalLine
    {"option.brush.shape.custom", "Pedzel - ksztalt: Wlasny"}, // 185 saOptionBrushShapeCustom
    {"option.brush.pattern.solid", "Pedzel - wzor: Pelny"}, // 186 saOptionBrushPatternSolid
    {"option.brush.pattern.checker", "Pedzel - wzor: Szachownica 50%"}, // 187 saOptionBrushPatternChecker
    {"option.brush.pattern.dither25", "Pedzel - wzor: Dithering 25%"}, // 188 saOptionBrushPatternDither25
    {"option.brush.pattern.dither75", "Pedzel - wzor: Dithering 75%"}, // 189 saOptionBrushPatternDither75
    {"option.brush.pattern.horizontal_stripes", "Pedzel - wzor: Pasy poziome"}, // 190 saOptionBrushPatternHorizontalStripes
    {"option.brush.pattern.vertical_stripes", "Pedzel - wzor: Pasy pionowe"}, // 191 saOptionBrushPatternVerticalStripes
    {"option.brush.pattern.custom", "Pedzel - wzor: Wlasny"}, // 192 saOptionBrushPatternCustom
    {"option.brush.anchor.canvas", "Pedzel - zakotwiczenie: Plotno"}, // 193 saOptionBrushAnchorCanvas
    {"option.brush.anchor.stroke", "Pedzel - zakotwiczenie: Pociagniecie"}, // 194 saOptionBrushAnchorStroke
    {"option.brush.edit_library", "Pedzel: Edytuj biblioteke"}, // 195 saOptionBrushEditLibrary
    {"character_studio.tool.picker", "Studio Znakow: Pipeta"}, // 196 saCharacterStudioPicker
    {"character_studio.edit.swap_colors", "Studio Znakow: Zamien kolory"}, // 197 saCharacterStudioSwapColors
    {"character_studio.edit.center", "Studio Znakow: Wysrodkuj"}, // 198 saCharacterStudioCenter
    {"character_studio.edit.trim", "Studio Znakow: Przytnij"}, // 199 saCharacterStudioTrim
    {"character_studio.edit.outline", "Studio Znakow: Kontur"}, // 200 saCharacterStudioOutline
    {"character_studio.edit.shadow", "Studio Znakow: Cien"}, // 201 saCharacterStudioShadow
    {"character_studio.window.layout", "Studio Znakow: Uklad"}, // 202 saCharacterStudioLayout
    {"character_studio.window.variants", "Studio Znakow: Warianty"}, // 203 saCharacterStudioVariants
    {"character_studio.window.atari_context", "Studio Znakow: Kontekst Atari"}, // 204 saCharacterStudioAtariContext
    {"character_studio.window.safety", "Studio Znakow: Bezpieczenstwo"}, // 205 saCharacterStudioSafety
    {"character_studio.window.exchange", "Studio Znakow: Wymiana"}, // 206 saCharacterStudioExchange
    {"character_studio.view.grid", "Studio Znakow: Pokaz/ukryj siatke"}, // 207 saCharacterStudioToggleGrid
    {"character_studio.view.bytes", "Studio Znakow: Pokaz/ukryj bajty"}, // 208 saCharacterStudioToggleBytes
    {"character_studio.scope.each", "Studio Znakow: Zakres - kazdy znak"}, // 209 saCharacterStudioScopeEach
    {"character_studio.scope.whole", "Studio Znakow: Zakres - caly blok"}, // 210 saCharacterStudioScopeWhole
    {"character_studio.selection.all", "Studio Znakow: Zaznacz wszystkie piksele"}, // 211 saCharacterStudioSelectAll
    {"tile_preview.add", "Podglad tilesow: Dodaj tile"}, // 212 saTilePreviewAdd
    {"tile_preview.from_selection", "Podglad tilesow: Tile z zaznaczenia"}, // 213 saTilePreviewFromSelection
    {"tile_preview.duplicate", "Podglad tilesow: Duplikuj tile"}, // 214 saTilePreviewDuplicate
    {"tile_preview.rename", "Podglad tilesow: Zmien nazwe tile"}, // 215 saTilePreviewRename
    {"tile_preview.resize", "Podglad tilesow: Zmien rozmiar tile"}, // 216 saTilePreviewResize
    {"tile_preview.delete", "Podglad tilesow: Usun tile"}, // 217 saTilePreviewDelete
    {"tool.filled_rectangle", "Wypelniony prostokat"}, // 218 saToolFilledRectangle
    {"tool.filled_ellipse", "Wypelniony okrag/elipsa"}, // 219 saToolFilledEllipse
    {"tool.scalpel", "Skalpel"}, // 220 saToolScalpel
    {"tool.text", "Tekst"}, // 221 saToolText
    {"window.dock.left", "Zadokuj aktywne okno po lewej"}, // 222 saDockWindowLeft
    {"window.dock.right", "Zadokuj aktywne okno po prawej"}, // 223 saDockWindowRight
    {"window.dock.top", "Zadokuj aktywne okno u gory"}, // 224 saDockWindowTop
    {"window.dock.bottom", "Zadokuj aktywne okno u dolu"}, // 225 saDockWindowBottom
    {"window.dock.float", "Oddokuj aktywne okno"}, // 226 saDockWindowFloat
};

// Text keys that do not follow "shortcut.action." + id.
constexpr std::pair<TShortcutAction, const char*> TextKeyExceptions[] = {
    {saCharacterStudioPicker, "shortcut.action.character_studio.picker"},
    {saCharacterStudioSwapColors, "shortcut.action.character_studio.swap_colors"},
    {saCharacterStudioCenter, "shortcut.action.character_studio.center"},
    {saCharacterStudioTrim, "shortcut.action.character_studio.trim"},
    {saCharacterStudioOutline, "shortcut.action.character_studio.outline"},
    {saCharacterStudioShadow, "shortcut.action.character_studio.shadow"},
    {saCharacterStudioLayout, "shortcut.action.character_studio.layout"},
    {saCharacterStudioVariants, "shortcut.action.character_studio.variants"},
    {saCharacterStudioAtariContext, "shortcut.action.character_studio.atari_context"},
    {saCharacterStudioSafety, "shortcut.action.character_studio.safety"},
    {saCharacterStudioExchange, "shortcut.action.character_studio.exchange"},
    {saCharacterStudioToggleGrid, "shortcut.action.character_studio.grid"},
    {saCharacterStudioToggleBytes, "shortcut.action.character_studio.bytes"},
    {saCharacterStudioScopeEach, "shortcut.action.character_studio.scope_each"},
    {saCharacterStudioScopeWhole, "shortcut.action.character_studio.scope_whole"},
    {saCharacterStudioSelectAll, "shortcut.action.character_studio.select_all"},
    {saDockWindowLeft, "shortcut.action.window.dock_left"},
    {saDockWindowRight, "shortcut.action.window.dock_right"},
    {saDockWindowTop, "shortcut.action.window.dock_top"},
    {saDockWindowBottom, "shortcut.action.window.dock_bottom"},
    {saDockWindowFloat, "shortcut.action.window.dock_float"},
};

// The contexts that the editing ranges share. scToolWindow is left out on purpose of the ranges:
// Esc cancels an operation in these contexts and closes a window in scToolWindow, and the two do
// not meet. This set has to be defined above ActionRanges, which copies it, because objects in one
// source file are initialised in the order they are written.
const TShortcutContexts Editing{scWorkspace, scCharacter, scTile, scWorldMap, scPmg, scCharacterStudio};

// Properties for a run of actions with neighbouring ordinals, so that they need not be repeated in
// each name row. First and Last both belong to the run, and a single action is written with the
// same number twice, as in {13, 13}.
struct TActionRange {
    int First;
    int Last;
    const char* Category;
    TShortcutContexts Contexts;
    // stHold is used for ordinals 74 and 75, whose default keys are Ctrl and Alt by themselves;
    // the other ranges use stPress.
    TShortcutTrigger Trigger;
    // True for cursor moves, deletion and stepping through characters and tiles (47 to 50, 52, and
    // 54 to 61), which can usefully go on while a key is held. A toggle with repeat would flip
    // back and forth instead.
    bool RepeatAllowed;
};

// Together the rows cover ordinals 0 to 226 with no gap and no overlap. BuildActionTable would
// leave an action outside them without a category, and would give an action in two rows the values
// of the later one. A new action therefore has to extend a row or get its own. Number 13 stands
// apart from its neighbours because its contexts differ, although its category is the same.
const TActionRange ActionRanges[] = {
    {0, 12, "Program i widok", {scGlobal}, TShortcutTrigger::stPress, false},
    {13, 13, "Program i widok", Editing, TShortcutTrigger::stPress, false},
    {14, 16, "Program i widok", {scGlobal}, TShortcutTrigger::stPress, false},
    {17, 19, "Edycja", Editing, TShortcutTrigger::stPress, false},
    {20, 21, "Edycja", Editing + TShortcutContexts{scToolWindow}, TShortcutTrigger::stPress, false},
    {22, 30, "Narzedzia", Editing, TShortcutTrigger::stPress, false},
    {31, 46, "Kolory", Editing, TShortcutTrigger::stPress, false},
    {47, 50, "Kursor i zrodla", Editing, TShortcutTrigger::stPress, true},
    {51, 51, "Kursor i zrodla", Editing, TShortcutTrigger::stPress, false},
    {52, 52, "Kursor i zrodla", Editing, TShortcutTrigger::stPress, true},
    {53, 53, "Kursor i zrodla", Editing, TShortcutTrigger::stPress, false},
    {54, 59, "Kursor i zrodla", {scCharacter}, TShortcutTrigger::stPress, true},
    {60, 61, "Kursor i zrodla", Editing, TShortcutTrigger::stPress, true},
    {62, 70, "PMG i DLI", {scWorkspace, scPmg}, TShortcutTrigger::stPress, false},
    {71, 71, "PMG i DLI", {scGlobal}, TShortcutTrigger::stPress, false},
    {72, 73, "PMG i DLI", {scWorkspace, scDli}, TShortcutTrigger::stPress, false},
    {74, 74, "Klawisze chwilowe", {scCharacter, scPointer}, TShortcutTrigger::stHold, false},
    {75, 75, "Klawisze chwilowe", {scWorkspace, scPointer}, TShortcutTrigger::stHold, false},
    {76, 76, "Okna", {scToolWindow}, TShortcutTrigger::stPress, false},
    {77, 78, "Program i widok", Editing, TShortcutTrigger::stPress, false},
    {79, 79, "Narzedzia", Editing, TShortcutTrigger::stPress, false},
    {80, 92, "Edycja", Editing, TShortcutTrigger::stPress, false},
    {93, 96, "Okna i edytory", Editing, TShortcutTrigger::stPress, false},
    {97, 98, "Program i widok", Editing, TShortcutTrigger::stPress, false},
    {99, 99, "Okna i edytory", Editing, TShortcutTrigger::stPress, false},
    {100, 195, "Rozszerzenia ikon", Editing, TShortcutTrigger::stPress, false},
    {196, 211, "Studio Znakow", {scCharacterStudio}, TShortcutTrigger::stPress, false},
    {212, 217, "Podglad tilesow", {scToolWindow}, TShortcutTrigger::stPress, false},
    {218, 221, "Narzedzia", Editing, TShortcutTrigger::stPress, false},
    {222, 226, "Okna i dokowanie", {scWorkspace, scToolWindow}, TShortcutTrigger::stPress, false},
};

// Short form for the default key lists; with the second argument left out, the key is bound
// without modifiers.
TShortcutBinding Key(std::uint16_t key, TShortcutModifiers modifiers = {})
{
    return TShortcutBinding::Create(key, modifiers);
}

// There is no range check: callers pass a loop counter or a named action plus a small offset. The
// offsets rely on the colours, the players and the missiles each having consecutive enum values.
TShortcutAction ActionAt(int ordinal) { return static_cast<TShortcutAction>(ordinal); }

// Fills the Defaults field and touches nothing else in the table. An action that is not named
// here, such as saAppCanvasGuides or saAppAbout, gets no default key. Each action is set once, so
// the order of the calls does not matter.
void FillDefaultBindings(std::array<TShortcutActionInfo, ShortcutActionCount>& table)
{
    // Replaces the whole list instead of adding to it, so all keys of one action have to go into
    // one call. Redo, for example, passes Ctrl+Y and Ctrl+Shift+Z together.
    auto set = [&table](TShortcutAction action, std::vector<TShortcutBinding> bindings) {
        table[static_cast<int>(action)].Defaults = std::move(bindings);
    };
    // The modifiers are part of a binding, so one key can serve several actions: the left arrow
    // alone moves the cursor, with Ctrl it selects the character to the left, and with Ctrl+Shift
    // the previous tile.
    const TShortcutModifiers ctrl{smCtrl};
    const TShortcutModifiers shift{smShift};
    const TShortcutModifiers alt{smAlt};
    const TShortcutModifiers ctrlShift{smCtrl, smShift};

    // The position in the list decides the key: entry 0 gets F1 and entry 11 gets F12. The loop
    // bound of 12 has to change together with the list. The Ctrl combinations after the loop count
    // from F1 as well, so F1 + 5 with Ctrl is Ctrl+F6.
    const TShortcutAction functionKeyActions[] = {saAppHelp, saAppNew, saAppOpen, saAppSave,
                                                  saAppResize, saAppZoom, saAppGraphicsMode, saAppCharacterPreview,
                                                  saAppThumbnail, saAppPixelGrid, saAppFullScreen, saAppSettings};
    for (int i = 0; i < 12; ++i)
        set(functionKeyActions[i], {Key(static_cast<std::uint16_t>(vk::F1 + i))});
    set(saAppTileGrid, {Key(vk::F1 + 5, ctrl)});
    set(saAppEditMode, {Key(vk::F1 + 6, ctrl)});
    set(saAppViewMode, {Key(vk::F1 + 7, ctrl)});
    set(saAppMaskOverlay, {Key(vk::F1 + 8, ctrl)});

    set(saEditUndo, {Key('Z', ctrl)});
    set(saEditRedo, {Key('Y', ctrl), Key('Z', ctrlShift)});
    set(saEditCut, {Key('X', ctrl)});
    set(saEditCopy, {Key('C', ctrl)});
    set(saEditPaste, {Key('V', ctrl)});

    set(saToolSelect, {Key('A')});
    set(saToolMove, {Key('H')});
    set(saToolPoint, {Key('P')});
    set(saToolLine, {Key('L')});
    set(saToolRectangle, {Key('R')});
    set(saToolEllipse, {Key('O')});
    set(saToolFill, {Key('F')});
    set(saToolBrush, {Key('B')});
    set(saToolSpray, {Key('S')});

    // A digit key has the code of its character, so '0' + 7 is the key 7. Each of these ten
    // colours gets two keys, one in the top row and one on the numeric pad.
    for (int n = 0; n <= 9; ++n)
        set(ActionAt(static_cast<int>(saColor0) + n),
            {Key(static_cast<std::uint16_t>('0' + n)), Key(static_cast<std::uint16_t>(vk::Numpad0 + n))});
    // These colours read like hexadecimal digits: 10 is Shift+A, and 15 is 'A' + 5, which is
    // Shift+F. Shift keeps them apart from the plain letters, of which A, B and F already choose
    // tools.
    for (int n = 10; n <= 15; ++n)
        set(ActionAt(static_cast<int>(saColor0) + n), {Key(static_cast<std::uint16_t>('A' + n - 10), shift)});

    set(saCursorLeft, {Key(vk::Left)});
    set(saCursorRight, {Key(vk::Right)});
    set(saCursorUp, {Key(vk::Up)});
    set(saCursorDown, {Key(vk::Down)});
    set(saDrawAtCursor, {Key(vk::Shift), Key(vk::Space), Key(vk::Enter)});
    set(saDeleteAtCursor, {Key(vk::Delete)});
    set(saCancelOperation, {Key(vk::Esc)});
    set(saCharacterPrevious, {Key(vk::OpenBracket)});
    set(saCharacterNext, {Key(vk::CloseBracket)});
    set(saCharacterLeft, {Key(vk::Left, ctrl)});
    set(saCharacterRight, {Key(vk::Right, ctrl)});
    set(saCharacterUp, {Key(vk::Up, ctrl)});
    set(saCharacterDown, {Key(vk::Down, ctrl)});
    set(saTilePrevious, {Key(vk::Left, ctrlShift), Key(vk::Up, ctrlShift)});
    set(saTileNext, {Key(vk::Right, ctrlShift), Key(vk::Down, ctrlShift)});

    // Players take Alt+1 to Alt+4 and missiles Alt+5 to Alt+8, so n = 2 puts P2 on Alt+3 and M2 on
    // Alt+7. Without Alt the same digits would choose colours.
    for (int n = 0; n < 4; ++n) {
        set(ActionAt(static_cast<int>(saPmgPlayer0) + n), {Key(static_cast<std::uint16_t>('1' + n), alt)});
        set(ActionAt(static_cast<int>(saPmgMissile0) + n), {Key(static_cast<std::uint16_t>('5' + n), alt)});
    }
    set(saPmgSolo, {Key('0', alt)});
    set(saDliToggleWindow, {Key('D', alt)});
    set(saDliEditCursorLine, {Key('L', alt)});
    set(saDliToggleOverlay, {Key('N', alt)});
    set(saPointerSnapCharacterGrid, {Key(vk::Ctrl)});
    set(saPointerTransparentOperation, {Key(vk::Alt)});
    set(saCloseToolWindow, {Key(vk::Esc)});
    set(saCharacterStudioSelectAll, {Key('A', ctrl)});
}

// Builds the table in layers: names, text key exceptions, range properties, default keys. The
// exceptions have to come after the first loop, which would otherwise write the regular text key
// over them. The later layers fill other fields and do not depend on one another.
std::array<TShortcutActionInfo, ShortcutActionCount> BuildActionTable()
{
    std::array<TShortcutActionInfo, ShortcutActionCount> table;
    for (int i = 0; i < ShortcutActionCount; ++i) {
        TShortcutActionInfo& info = table[i];
        info.Id = ActionNames[i].Id;
        // The id app.help gives the text key shortcut.action.app.help.
        info.TextKey = "shortcut.action." + info.Id;
        info.DefaultName = ActionNames[i].DefaultName;
    }
    // Replaces the regular key where its spelling differs from the id:
    // character_studio.tool.picker loses its middle part, and window.dock.left becomes
    // window.dock_left. Only the text key changes, so FindShortcutActionById still expects the id
    // as it stands in ActionNames.
    for (const auto& [action, textKey] : TextKeyExceptions)
        table[static_cast<int>(action)].TextKey = textKey;
    // Last is included, hence the <= in the inner loop. No row may reach ShortcutActionCount,
    // because operator[] of the array does not check the index.
    for (const TActionRange& range : ActionRanges)
        for (int i = range.First; i <= range.Last; ++i) {
            table[i].Category = range.Category;
            table[i].Contexts = range.Contexts;
            table[i].Trigger = range.Trigger;
            table[i].RepeatAllowed = range.RepeatAllowed;
        }
    FillDefaultBindings(table);
    return table;
}

const std::array<TShortcutActionInfo, ShortcutActionCount>& ActionTable()
{
    // A local static is built at the first call, and the language guarantees that this happens
    // once even if several threads arrive together. It lives until the program ends, so references
    // handed out from it stay valid. Being const, it can be read from anywhere without a lock.
    static const std::array<TShortcutActionInfo, ShortcutActionCount> table = BuildActionTable();
    return table;
}

// A plain decimal number; signs, blanks and hexadecimal forms are not numbers here.
bool ParseDecimal(std::string_view text, int& value)
{
    // At most six digits keep the number at 999999 or below, which fits an int, so from_chars
    // cannot overflow and its result needs no check. Leading zeros are accepted: 007 gives 7. When
    // the text is refused, value keeps what the caller had in it.
    if (text.empty() || text.size() > 6)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return true;
}

// One UTF-8 encoded character of the Basic Multilingual Plane, the whole text.
bool SingleCharacterCode(std::string_view text, std::uint16_t& code)
{
    // Empty text is treated as a lead byte of 0. That asks for a length of 1 and then fails the
    // size test below, so no byte is read outside the text.
    const auto lead = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
    std::size_t length;
    std::uint32_t value;
    // The high bits of the first byte tell the length, and its remaining bits start the value. A
    // continuation byte in first place fits none of the patterns and is refused. So is the lead of
    // a four-byte character, whose value lies above 0xFFFF and would not fit the 16-bit code.
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else {
        return false;
    }
    // An exact match refuses a character that is cut off as well as text that goes on after it.
    // Words such as Left therefore fail here, and ParseShortcutKeyName goes on to its list of
    // names.
    if (text.size() != length)
        return false;
    // Each further byte has to start with the bits 10 and adds six bits to the value. For the
    // bytes E2 82 AC the value goes from 2 to 0x82 and then to 0x20AC.
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses the zero character, values written with more bytes than they need, and surrogate
    // halves. C1 81, for example, would decode to 0x41, the letter A, which has to be written as
    // one byte. The range 0xD800 to 0xDFFF is set aside for UTF-16 pairs and holds no characters
    // of its own.
    if (value == 0 || (length == 2 && value < 0x80) || (length == 3 && value < 0x800) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return false;
    code = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

// Returns a reference into the shared table, so nothing is copied and the caller may keep it. The
// action is used as an index without a check, so it has to be a real enum value below
// ShortcutActionCount.
const TShortcutActionInfo& GetShortcutActionInfo(TShortcutAction action)
{
    return ActionTable()[static_cast<std::size_t>(action)];
}

// Searches the table from the first ordinal on and stops at the first id that SameText accepts. On
// a miss action keeps the caller's value, so the result has to be tested before action is used.
bool FindShortcutActionById(std::string_view id, TShortcutAction& action)
{
    const auto& table = ActionTable();
    for (int i = 0; i < ShortcutActionCount; ++i)
        if (SameText(table[i].Id, id)) {
            action = ActionAt(i);
            return true;
        }
    return false;
}

// Brings a key event into the form of a stored binding. Only Ctrl, Shift and Alt are taken from
// the shift state; whatever else it holds is dropped, so it cannot spoil a comparison with a
// default.
TShortcutBinding ShortcutBindingFromKey(std::uint16_t key, TShiftState shift)
{
    TShortcutBinding result{key, {}};
    if (shift.Contains(TShiftStateItem::ssCtrl))
        result.Modifiers.Include(smCtrl);
    if (shift.Contains(TShiftStateItem::ssShift))
        result.Modifiers.Include(smShift);
    if (shift.Contains(TShiftStateItem::ssAlt))
        result.Modifiers.Include(smAlt);
    // A modifier key that is itself pressed may already show in the shift state. Taking it out
    // gives plain Ctrl, which matches a default such as Key(vk::Ctrl), instead of Ctrl with itself
    // as a modifier. Other modifiers stay: pressing Ctrl while Shift is held gives the Ctrl key
    // with smShift.
    if (key == vk::Ctrl)
        result.Modifiers.Exclude(smCtrl);
    else if (key == vk::Shift)
        result.Modifiers.Exclude(smShift);
    else if (key == vk::Alt)
        result.Modifiers.Exclude(smAlt);
    return result;
}

// Writes the names that ParseShortcutKeyName reads, so a name changed here has to be changed there
// as well. Ranges are tested first and the switch handles the single keys.
std::string ShortcutKeyName(std::uint16_t key)
{
    // For letters and digits the key code is the ASCII code of the capital letter or the digit, so
    // the code itself is the name.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::string(1, static_cast<char>(key));
    // Covers F1 to F24, the same span the parser accepts. The names count from 1 but the offsets
    // from 0, so the code F1 + 9 is written as F10.
    if (key >= vk::F1 && key <= vk::F1 + 23)
        return "F" + std::to_string(key - vk::F1 + 1);
    if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9)
        return "Num" + std::to_string(key - vk::Numpad0);
    switch (key) {
    case vk::Enter: return "Enter";
    case vk::Shift: return "Shift";
    case vk::Ctrl: return "Ctrl";
    case vk::Alt: return "Alt";
    case vk::Esc: return "Esc";
    case vk::Space: return "Space";
    case vk::Left: return "Left";
    case vk::Up: return "Up";
    case vk::Right: return "Right";
    case vk::Down: return "Down";
    case vk::Delete: return "Delete";
    case vk::OpenBracket: return "[";
    case vk::CloseBracket: return "]";
    // A key without a name is still written out, as a four-digit hexadecimal code: key 9 becomes
    // VK_0009. The parser has a branch for this form.
    default: return Format("VK_%4.4x", {key});
    }
}

// The modifiers are added in the fixed order Ctrl, Shift, Alt, so equal bindings give equal text.
// The parser is less strict: it takes Shift+Ctrl+Z as well and yields the same binding as for
// Ctrl+Shift+Z.
std::string ShortcutBindingToText(const TShortcutBinding& binding)
{
    // Brak is Polish for "none" and is meant for display. ParseShortcutBinding does not know the
    // word: it returns false for it and leaves the binding empty.
    if (binding.IsEmpty())
        return "Brak";
    std::string text;
    if (binding.Modifiers.Contains(smCtrl))
        text += "Ctrl+";
    if (binding.Modifiers.Contains(smShift))
        text += "Shift+";
    if (binding.Modifiers.Contains(smAlt))
        text += "Alt+";
    return text + ShortcutKeyName(binding.Key);
}

// Tries one form after another: a single character, a listed name, F with a number, Num with a
// digit, and VK_ with a hexadecimal code. Blanks around the name are ignored. key is written only
// on success, so after a refusal it still holds the caller's value.
bool ParseShortcutKeyName(std::string_view text, std::uint16_t& key)
{
    const std::string_view name = TrimBlanks(text);
    std::uint16_t code = 0;
    // Key codes use capital letters, so z and Z both give the Z key, and the two brackets are
    // mapped to their own key codes. Any other single character passes on its character code
    // unchanged. Because this test comes first, F alone is the letter and not an unfinished
    // function key name.
    if (SingleCharacterCode(name, code)) {
        if (code >= 'a' && code <= 'z')
            code = static_cast<std::uint16_t>(code - 'a' + 'A');
        else if (code == '[')
            code = vk::OpenBracket;
        else if (code == ']')
            code = vk::CloseBracket;
        key = code;
        return true;
    }
    // Escape and Control are accepted as second spellings; ShortcutKeyName writes Esc and Ctrl.
    static const std::pair<const char*, std::uint16_t> named[] = {
        {"Left", vk::Left},   {"Right", vk::Right},   {"Up", vk::Up},         {"Down", vk::Down},
        {"Space", vk::Space}, {"Enter", vk::Enter},   {"Delete", vk::Delete}, {"Esc", vk::Esc},
        {"Escape", vk::Esc},  {"Shift", vk::Shift},   {"Ctrl", vk::Ctrl},     {"Control", vk::Ctrl},
        {"Alt", vk::Alt},
    };
    for (const auto& [word, code] : named)
        if (SameText(name, word)) {
            key = code;
            return true;
        }
    int number = 0;
    // F0 and F25 fail the range test and fit none of the later forms, so they are refused.
    // Starting from F1 - 1 makes the count begin at 1: F10 is nine codes above F1.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && ParseDecimal(name.substr(1), number) &&
        number >= 1 && number <= 24) {
        key = static_cast<std::uint16_t>(vk::F1 - 1 + number);
        return true;
    }
    // Text that begins with Num is decided here and goes no further. Num7 gives key 7 of the
    // numeric pad, while Num alone, Num10 and NumLock are refused.
    if (StartsWithText(name, "Num")) {
        if (ParseDecimal(name.substr(3), number) && number <= 9) {
            key = static_cast<std::uint16_t>(vk::Numpad0 + number);
            return true;
        }
        return false;
    }
    if (StartsWithText(name, "VK_")) {
        std::uint64_t value = 0;
        // The limit of 0xFFFF matches the 16-bit key code, so the cast below loses nothing. Zero
        // is refused because ParseShortcutBinding treats key 0 as no key.
        if (!ReadIntegerDigits(name.substr(3), 16, 0xFFFF, value) || value == 0)
            return false;
        key = static_cast<std::uint16_t>(value);
        return true;
    }
    return false;
}

// Reads text such as Ctrl+Shift+Z: the last part has to name a key and each part before it a
// modifier. The binding is emptied first and set only at the end, so a refused text leaves it
// empty and never half filled.
bool ParseShortcutBinding(std::string_view text, TShortcutBinding& binding)
{
    binding = TShortcutBinding{};
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return false;
    // The text is cut at each plus sign, and there is always at least one part. Ctrl+Z gives Ctrl
    // and Z, and Ctrl+ gives an empty last part, which names no key. Since a plus only separates,
    // it cannot stand for a key itself.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = trimmed.find('+', start);
        parts.push_back(trimmed.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    TShortcutModifiers modifiers;
    // Stops before the last part, which is left for the key name. Naming a modifier twice changes
    // nothing, as a set holds it once. In the text Ctrl there is no earlier part, so it becomes
    // the Ctrl key itself, as the default of saPointerSnapCharacterGrid needs.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string_view part = TrimBlanks(parts[i]);
        if (SameText(part, "Ctrl") || SameText(part, "Control"))
            modifiers.Include(smCtrl);
        else if (SameText(part, "Shift"))
            modifiers.Include(smShift);
        else if (SameText(part, "Alt"))
            modifiers.Include(smAlt);
        else
            return false;
    }
    std::uint16_t key = 0;
    if (!ParseShortcutKeyName(parts.back(), key) || key == 0)
        return false;
    binding = TShortcutBinding::Create(key, modifiers);
    return true;
}

// Tells whether two context sets can apply at the same time. scGlobal on either side meets
// everything, even an empty set; otherwise one shared context is enough. The defaults of
// saCancelOperation and saCloseToolWindow both use Esc, yet their sets have nothing in common, so
// the answer for them is false.
bool ShortcutContextsMatch(TShortcutContexts a, TShortcutContexts b)
{
    return a.Contains(scGlobal) || b.Contains(scGlobal) || !(a * b).IsEmpty();
}

// Reads from the shift state whether a modifier that serves as a key is down, which suits bindings
// made of Ctrl or Alt alone. The shift state tells nothing of other keys, so the answer for them
// is false even while they are held.
bool IsModifierKeyDown(std::uint16_t key, TShiftState shift)
{
    switch (key) {
    case vk::Shift: return shift.Contains(TShiftStateItem::ssShift);
    case vk::Ctrl: return shift.Contains(TShiftStateItem::ssCtrl);
    case vk::Alt: return shift.Contains(TShiftStateItem::ssAlt);
    default: return false;
    }
}

// Names the combinations that Windows uses itself. Each test looks only at the modifiers it needs,
// so adding another one does not free a combination: Ctrl+Alt+Tab is reserved just as Alt+Tab is.
bool IsReservedShortcutBinding(const TShortcutBinding& binding)
{
    const std::uint16_t key = binding.Key;
    const bool ctrl = binding.Modifiers.Contains(smCtrl);
    const bool shift = binding.Modifiers.Contains(smShift);
    const bool alt = binding.Modifiers.Contains(smAlt);
    // The Windows keys are reserved with and without modifiers.
    if (key == vk::LeftWindows || key == vk::RightWindows)
        return true;
    // With Alt, Tab and Esc switch between windows, Space opens the window menu and F4 closes the
    // window.
    if (alt && (key == vk::Tab || key == vk::Esc || key == vk::Space || key == vk::F4))
        return true;
    // Ctrl+Esc opens the Start menu. Shift is not looked at, so the combination with Shift is
    // reserved too.
    if (ctrl && key == vk::Esc)
        return true;
    if (ctrl && alt && key == vk::Delete)
        return true;
    return ctrl && shift && key == vk::Esc;
}

// Records the key as down and tells whether this event should count. The first press counts; a
// further one without a Release in between is a repeat and counts only if repeatAllowed is true.
// With repeats off, pressing A gives true, holding it gives false, and pressing it again after a
// Release gives true.
bool TShortcutPressState::Press(std::uint16_t key, bool repeatAllowed)
{
    // A code beyond the array is not tracked, so each of its events counts as a new press. Release
    // ignores such a code and IsPressed answers false, so none of the three reads outside the
    // array.
    if (key >= FPressed.size())
        return true;
    const bool wasPressed = FPressed[key];
    FPressed[key] = true;
    return !wasPressed || repeatAllowed;
}

// Has to follow each Press when the key goes up. Otherwise the next real press looks like a repeat
// and is refused wherever repeats are not allowed.
void TShortcutPressState::Release(std::uint16_t key)
{
    if (key < FPressed.size())
        FPressed[key] = false;
}

// Forgets all held keys at once. This helps when key-up events may have been missed, since a key
// still marked as down would have its next press taken for a repeat.
void TShortcutPressState::Reset() { FPressed.fill(false); }

// The range test stands first, so && skips the array access for a code that is too large.
bool TShortcutPressState::IsPressed(std::uint16_t key) const { return key < FPressed.size() && FPressed[key]; }

} // namespace orvik

/*
 * Holds the built-in icon buttons of the main window in one fixed table per area and answers
 * lookups on them by button, area or tool. The tables are compile-time constants, so the spans and
 * entry pointers handed out stay valid for the whole run. Hints are built in layers: the table's
 * text is the starting point, texts from AppText may replace it, and the shortcut functions then
 * work on the finished string. Those functions read square brackets as shortcut marks, so hint
 * texts must keep brackets for that use.
 */
#include "mainwindow/coordinators/MainIconTables.h"

#include "platform/AppText.h"

#include <string>

namespace orvik {

namespace {

using enum TIconButtonId;
using enum TDrawTool;

// The same 8 that ArrangeTopBarPositions takes as the proper row; a pixel grid or guides button at
// another height is put back by it, so the two values must agree.
constexpr std::int32_t TopRow = 8;

constexpr TDefaultIconEntry TopFileIcons[] = {
    {ibNew, 7, "Nowy obraz [F2]", 12, TopRow},
    {ibOpen, 8, "Otworz projekt, dane obrazu, SPR albo maske [F3]", 56, TopRow},
    {ibSave, 9, "Zapisz projekt lub eksportuj [F4]; prawy klik: eksport danych Atari", 100, TopRow},
    {ibResizeCanvas, 10, "Zmien rozmiar plotna [F5]", 144, TopRow},
};

// The places from zoom to guides run in steps of 44 from 204, and ArrangeTopBarPositions repeats
// these numbers for its repairs; change both together. Settings, help and about have only starting
// places here, since that function moves them unless they have stored ones.
constexpr TDefaultIconEntry TopViewIcons[] = {
    {ibZoom, 19, "Skala widoku edytora [F6]", 204, TopRow},
    {ibGraphicsMode, 20, "Tryb graficzny Atari [F7]", 248, TopRow},
    {ibOverscan, 21, "Wlacz/wylacz overscan; prawy klik: ustawienia ekranu i marginesow", 292, TopRow},
    {ibThumbnail, 22, "Pokaz albo ukryj miniaturke aktywnego dokumentu [F9]", 336, TopRow},
    {ibPixelGrid, 23, "Pokaz albo ukryj siatke pikseli [F10]", 380, TopRow},
    {ibTileGrid, 24, "Pokaz albo ukryj podzial na kafelki [Ctrl+F6]", 424, TopRow},
    {ibCanvasGuides, 0, "Pokaz albo ukryj linie pomocnicze", 468, TopRow},
    {ibEditMode, 25, "Przelacz edycje pikseli albo maski [Ctrl+F7]", 528, TopRow},
    {ibViewMode, 26, "Tryb widoku obrazu i maski [Ctrl+F8]", 572, TopRow},
    {ibMaskOverlay, 27, "Wlacz/wylacz nakladke maski [Ctrl+F9]", 616, TopRow},
    {ibFullScreen, 28, "Wlacz/wylacz tryb pelnoekranowy [F11]", 660, TopRow},
    {ibSettings, 29, "Ustawienia programu [F12]", 516, TopRow},
    {ibHelp, 30, "Otworz pomoc w przegladarce [F1]", 560, TopRow},
    {ibAbout, 31, "O programie", 760, TopRow},
};

// The last field ties a button to its tool. ToolIconButton takes the first match, so a tool should
// appear once.
constexpr TDefaultIconEntry ToolIcons[] = {
    {ibToolPoint, 34, "Punkt [P]", 10, 24, true, dtPoint},
    {ibToolBrush, 35, "Pedzel [B]", 58, 24, true, dtBrush},
    {ibToolLine, 36, "Linia [L]", 10, 60, true, dtLine},
    {ibToolRectangle, 37, "Kwadrat / prostokat [R]", 58, 60, true, dtRectangle},
    {ibToolEllipse, 38, "Okrag [O]", 10, 96, true, dtEllipse},
    {ibToolFill, 39, "Wypelnienie obszaru [F]", 58, 96, true, dtFill},
    {ibToolSpray, 40, "Spray [S]", 10, 132, true, dtSpray},
    {ibToolCharacterCell, 41, "Stempel: wstaw wybrany znak lub tile", 58, 132, true, dtCharacterCell},
    {ibToolSelect, 42, "Zaznacz obszar; ponowne klikniecie usuwa zaznaczenie [A]", 10, 234, true, dtSelect},
    {ibToolMove, 43, "Raczka: przesun zaznaczony obszar [H]; Alt: przezroczystosc wybranego koloru", 58, 234, true,
     dtMove},
    {ibToolScalpel, 0, "Skalpel: zaznaczenie o dowolnym ksztalcie", 10, 486, true, dtScalpel},
    {ibToolText, 0, "Tekst: wstaw napis z zestawu znakow", 10, 204, true, dtText},
};

// These name no tool of their own: they stand for the rectangle and ellipse tools with FillShape
// set, and ToolIconButton gives the outline buttons for those tools.
constexpr TDefaultIconEntry FilledShapeIcons[] = {
    {ibToolFilledRectangle, 0, "Wypelniony kwadrat / prostokat", 10, 168},
    {ibToolFilledEllipse, 0, "Wypelniony okrag / elipsa", 58, 168},
};

// Two columns at 10 and 58, in rows 36 apart. The row at 234 is left out because select and move
// from ToolIcons stand there, and the scalpel follows the last row at 486.
constexpr TDefaultIconEntry EditIcons[] = {
    {ibUndo, 44, "Cofnij ostatnia operacje", 10, 198},
    {ibRedo, 45, "Ponow ostatnio cofnieta operacje", 58, 198},
    {ibCut, 46, "Wytnij zaznaczenie albo caly obraz", 10, 270},
    {ibCopy, 47, "Kopiuj zaznaczenie albo caly obraz", 58, 270},
    {ibPaste, 48, "Wklej ze schowka i ustaw myszka miejsce wstawienia; Alt: przezroczystosc wybranego koloru", 10,
     306},
    {ibMirrorH, 49, "Odbicie lustrzane poziome zaznaczenia albo calego obrazu", 10, 342},
    {ibMirrorV, 50, "Odbicie lustrzane pionowe zaznaczenia albo calego obrazu", 58, 342},
    {ibRollLeft, 51, "Roll w lewo o krok ustawiony w rozszerzeniu", 10, 378},
    {ibRollRight, 52, "Roll w prawo o krok ustawiony w rozszerzeniu", 58, 378},
    {ibRollUp, 53, "Roll w gore o krok ustawiony w rozszerzeniu", 10, 414},
    {ibRollDown, 54, "Roll w dol o krok ustawiony w rozszerzeniu", 58, 414},
    {ibRotateLeft, 55, "Obroc w lewo zaznaczenie albo caly obraz", 10, 450},
    {ibRotateRight, 56, "Obroc w prawo zaznaczenie albo caly obraz", 58, 450},
};

// Rows are 44 apart from 8, so the last one, row 13, stands at 8 + 572 = 580.
constexpr std::int32_t RightRow(int row) { return 8 + 44 * row; }

constexpr TDefaultIconEntry RightIcons[] = {
    {ibInvertMask, 64, "Odwroc maske zaznaczenia albo calego obrazu", 8, RightRow(0)},
    {ibClearMask, 65, "Czyszczenie: maska, obraz, zaznaczenie albo wszystko", 8, RightRow(1)},
    {ibAutoMask, 66, "Generuj maske z pikseli obrazu", 8, RightRow(2)},
    {ibRemapColors, 67, "Przemapuj kolory obrazu", 8, RightRow(3)},
    {ibGtiaRegisters, 68, "Rejestry GTIA", 8, RightRow(4)},
    {ibCharacterPreview, 69, "Podglad i edycja charsetow [F8]", 8, RightRow(5)},
    {ibDliColors, 70, "DLI: zmiany rejestrow kolorow w liniach", 8, RightRow(6)},
    {ibCharacterAttribute, 71, "Atrybut komorki znakowej: bit 7 albo inverse", 8, RightRow(7)},
    {ibPmgSettings, 72, "PMG: Player/Missile Graphics", 8, RightRow(8)},
    {ibTileEditor, 73, "Tilesy: edycja kafelkow znakowych", 8, RightRow(9)},
    {ibScreenList, 74, "Ekrany Atari: pokaz liste ekranow", 8, RightRow(10)},
    {ibScreenGraphicsView, 75, "Widok ekranu: Grafika", 8, RightRow(11)},
    {ibScreenLayoutView, 76, "Widok ekranu: Uklad ekranu", 8, RightRow(12)},
    {ibMapEditor, 77, "Mapa swiata: pokaz liste map", 8, RightRow(13)},
};

// An area must be listed here for its buttons to be found: DefaultIconArea searches just these,
// and FindDefaultIcon and the hints depend on it. The order settles which area wins if an id
// stands in two tables.
constexpr TIconArea AllAreas[] = {TIconArea::iaTopFile,         TIconArea::iaTopView,  TIconArea::iaSideTool,
                                  TIconArea::iaSideFilledShape, TIconArea::iaSideEdit, TIconArea::iaRight};

// Returns a view into the caller's text, which must outlive it. Text of nothing but spaces and
// tabs gives an empty view; line breaks are not trimmed.
std::string_view TrimSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::span<const TDefaultIconEntry> DefaultIconTable(TIconArea area)
{
    switch (area) {
    case TIconArea::iaTopFile: return TopFileIcons;
    case TIconArea::iaTopView: return TopViewIcons;
    case TIconArea::iaSideTool: return ToolIcons;
    case TIconArea::iaSideFilledShape: return FilledShapeIcons;
    case TIconArea::iaSideEdit: return EditIcons;
    case TIconArea::iaRight: return RightIcons;
    }
    // Reached for a value outside the listed areas; the empty span lets callers loop without a
    // check.
    return {};
}

// Finds the area first and then searches that one table again for the entry. The pointer refers to
// the constant table and must not be freed; null means that the button has no default entry, which
// callers have to check.
const TDefaultIconEntry* FindDefaultIcon(TIconButtonId id)
{
    TIconArea area{};
    if (!DefaultIconArea(id, area)) return nullptr;
    for (const TDefaultIconEntry& entry : DefaultIconTable(area))
        if (entry.Id == id) return &entry;
    return nullptr;
}

// area is written only on success, so after false it still holds what the caller put there.
bool DefaultIconArea(TIconButtonId id, TIconArea& area)
{
    for (TIconArea candidate : AllAreas)
        for (const TDefaultIconEntry& entry : DefaultIconTable(candidate))
            if (entry.Id == id) {
                area = candidate;
                return true;
            }
    return false;
}

// Searches ToolIcons alone, because the entries of the other tables name no tool. A tool without
// an entry gets the point button, the same fallback that ComputeModeControlState uses.
TIconButtonId ToolIconButton(TDrawTool tool)
{
    for (const TDefaultIconEntry& entry : ToolIcons)
        if (entry.Tool == tool) return entry.Id;
    return ibToolPoint;
}

std::string DefaultIconHint(TIconButtonId id)
{
    const TDefaultIconEntry* entry = FindDefaultIcon(id);
    return entry != nullptr ? entry->Hint : std::string();
}

// Builds the key from the entry's number: 7 for ibNew gives "ui.tmainform.tspeedbutton_7.hint".
// Buttons with the number 0 have no such key, and the empty result tells IconButtonHint to skip
// that step.
std::string LegacyIconHintKey(TIconButtonId id)
{
    const TDefaultIconEntry* entry = FindDefaultIcon(id);
    if (entry == nullptr || entry->LegacyKey <= 0) return {};
    return "ui.tmainform.tspeedbutton_" + std::to_string(entry->LegacyKey) + ".hint";
}

// Each step hands the hint found so far to AppText as the default for the next key, so a text
// under the button's own key wins over one under the legacy key, and that one over the table.
std::string IconButtonHint(TIconButtonId id, bool developerMode)
{
    std::string hint = DefaultIconHint(id);
    if (const std::string legacy = LegacyIconHintKey(id); !legacy.empty()) hint = AppText(legacy, hint);
    hint = AppText("ui.tmainform.iconbutton_" + IconButtonKey(id) + ".hint", hint);
    // An empty hint stays empty, so the developer help never shows on its own.
    if (developerMode && !hint.empty())
        hint += AppText("developer.icon.hint_suffix",
                        " | CTRL+klik: zmien ikone | CTRL+SHIFT+klik: zamien kolejnosc | CTRL+ALT+przeciagnij: przesun "
                        "na siatce 4x4");
    return hint;
}

std::string StripShortcutText(std::string_view hint)
{
    std::string text(hint);
    // Removes one complete bracket pair per round, so the text shrinks each time and the loop
    // ends. An opening bracket without a closing one stops it and stays in the text. "Nowy obraz
    // [F2]" becomes "Nowy obraz".
    for (;;) {
        const auto open = text.find('[');
        if (open == std::string::npos) break;
        const auto close = text.find(']', open);
        if (close == std::string::npos) break;
        text.erase(open, close - open + 1);
        text = std::string(TrimSpaces(text));
    }
    // Takes out the first Alt note in round brackets together with the space before it, so no
    // double space is left. Without a closing bracket the note stays.
    if (const auto alt = text.find(" (Alt+"); alt != std::string::npos)
        if (const auto close = text.find(')', alt); close != std::string::npos) text.erase(alt, close - alt + 1);
    return std::string(TrimSpaces(text));
}

// Strips first, so the current bindings replace a shortcut written in the hint: "Nowy obraz [F2]"
// with "Ctrl+N" gives "Nowy obraz [Ctrl+N]". With empty bindings the old shortcut still goes, and
// nothing takes its place.
std::string AppendActionShortcutText(std::string_view hint, std::string_view bindingsText)
{
    std::string text = StripShortcutText(hint);
    if (!bindingsText.empty()) text += " [" + std::string(bindingsText) + "]";
    return text;
}

// Adds to the hint without stripping, so an action shortcut already there is kept. Call it after
// AppendActionShortcutText, which would otherwise remove the bracketed part added here; a second
// call adds a second part.
std::string AppendExtensionShortcutText(std::string_view hint, std::string_view bindingsText)
{
    std::string text(hint);
    if (!bindingsText.empty())
        text += " | " + AppText("shortcut.hint.extension", "Rozszerzenie") + " [" + std::string(bindingsText) + "]";
    return text;
}

} // namespace orvik

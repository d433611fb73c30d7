/*
 * Turns the state of the main window into its status lines, workspace header and caption. The
 * Build functions copy what is needed from the live documents and controllers into plain
 * presentation values, taking a null pointer as "not there". The Format functions turn those
 * values into text, for a status line as a list of ranked parts. FitStatusLine then leaves parts
 * out by rank until the line fits, while JoinStatusLine joins them all. The character status is
 * formatted on its own and handed to the graphics line as ready parts. Nothing is remembered
 * between calls.
 */
#include "mainwindow/coordinators/MainStatusText.h"

#include "canvas/Canvas.h"
#include "model/CharacterAttributeTools.h"
#include "model/CharacterGraphics.h"
#include "model/EditorCommands.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace orvik {

namespace {

// Cells of pixels left of or above the picture are outside, not cell 0.
std::int32_t FloorDiv(std::int32_t AValue, std::int32_t ADivisor)
{
    // C++ division rounds towards zero, so the quotient drops by one when there is a remainder and
    // the signs differ. With a divisor of 8, pixel -1 gives q = 0 and remainder -1, hence -1;
    // pixel -8 divides evenly and stays at -1. ADivisor must not be zero.
    const std::int32_t q = AValue / ADivisor;
    return (AValue % ADivisor != 0 && (AValue < 0) != (ADivisor < 0)) ? q - 1 : q;
}

// Shared by the tile, map and world map lines, for the cursor as well as for the paste position,
// so that a cell reads the same in all of them.
std::string CellText(TPoint ACell)
{
    return AppTextFmt("status.main.cell", "Komorka: %d,%d", {ACell.X, ACell.Y});
}

std::string SelectionSizeText(const TRect& ARect)
{
    return AppTextFmt("status.main.selection_size", "Zaznaczenie: %dx%d", {ARect.Width(), ARect.Height()});
}

std::string StampText(const std::string& AText)
{
    return AppTextFmt("status.main.stamp", "Stempel: %s", {AText});
}

// Used by the graphics, tile and map lines; the world map line carries no undo counts.
std::string UndoRedoText(std::int32_t AUndoCount, std::int32_t ARedoCount)
{
    return AppTextFmt("status.main.undo_redo", "Undo: %d | Redo: %d", {AUndoCount, ARedoCount});
}

std::string SizeCharsText(std::int32_t AWidth, std::int32_t AHeight)
{
    return AppTextFmt("status.main.size_chars", "Rozmiar: %dx%d znakow", {AWidth, AHeight});
}

// The common tail of the screen layout and map headers; FormatWorkspaceHeader puts the prefix that
// tells the two apart in front of it.
std::string CharacterSizeHeader(const TMainWorkspaceHeaderPresentation& AHeader)
{
    return AppTextFmt("workspace.header.character_size", "%s | %dx%d znakow",
                      {AHeader.Name, AHeader.Width, AHeader.Height});
}

// Two upper-case digits per byte with a blank between bytes: 0x00, 0x7E becomes "00 7E". The high
// four bits come first.
std::string HexBytes(const TCharacterTile& ATile)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : ATile.Data) {
        if (!text.empty()) text += ' ';
        text += Digits[b >> 4];
        text += Digits[b & 15];
    }
    return text;
}

// The upper bounds are exclusive: in a grid 40 characters wide X runs from 0 to 39. The map status
// asks this before it reads a cell, because a valid cursor may still lie outside the map.
bool InsideGrid(const TCharacterCellGrid& AGrid, TPoint ACell)
{
    return ACell.X >= 0 && ACell.Y >= 0 && ACell.X < AGrid.WidthChars() && ACell.Y < AGrid.HeightChars();
}

// Adapts TextExtent to the measuring function that EllipsizedText expects; the height is needed by
// the call but dropped.
std::int32_t TextWidth(const TCanvas& ACanvas, std::string_view AText)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    ACanvas.TextExtent(AText, width, height);
    return width;
}

// In UTF-8 the bytes after the first one of a character have the form 10xxxxxx. For the pair C4 85
// the first byte masks to C0 and starts a character, the second masks to 80 and does not. A text
// cut only at starts never ends in half a character.
bool StartsCharacter(char AByte) { return (static_cast<unsigned char>(AByte) & 0xC0) != 0x80; }

// Stands for whole parts left out of a status line. EllipsizedText has its own mark of three dots,
// for a text cut inside.
constexpr std::string_view StatusEllipsis = "\u2026";

// Walks the line as it is shown: AShow(i) for each part shown, AShow(npos) for the one ellipsis
// of each run of parts left out.
template <class TShow>
void WalkShortenedLine(const TStatusLineParts& ALine, const std::vector<bool>& ALeftOut, TShow AShow)
{
    // True while the last thing shown was the ellipsis. With A, B, C, D and the middle two left
    // out, the walk shows A, one ellipsis, D. An empty part that is not left out shows nothing and
    // leaves the flag alone, so it does not split a run into two ellipses. ALeftOut must be as
    // long as ALine.
    bool afterLeftOut = false;
    for (std::size_t i = 0; i < ALine.size(); ++i) {
        if (ALeftOut[i]) {
            if (!afterLeftOut) AShow(std::string::npos);
            afterLeftOut = true;
        } else if (!ALine[i].Text.empty()) {
            AShow(i);
            afterLeftOut = false;
        }
    }
}

// Uses the same walk as the width sum in FitStatusLine. Both must go through it, or the measured
// width would belong to another text than the one returned.
std::string JoinShortenedLine(const TStatusLineParts& ALine, const std::vector<bool>& ALeftOut)
{
    std::string text;
    WalkShortenedLine(ALine, ALeftOut, [&](std::size_t i) {
        AppendStatusPart(text, i == std::string::npos ? StatusEllipsis : std::string_view(ALine[i].Text));
    });
    return text;
}

// A keyed text that is itself several parts of the line, joined by the line's separator, gives
// way piece by piece, each piece of its own rank. A text cut otherwise (a translation) stays
// whole, of the first piece's rank.
void AppendStatusPieces(TStatusLineParts& ALine, const std::string& AText,
                        std::initializer_list<TStatusPartRank> ARanks)
{
    // Must stay the same as the separator that AppendStatusPart writes: the pieces are split here
    // and joined again there, and the line has to read as if it had never been split.
    static constexpr std::string_view Separator = " | ";
    std::vector<std::string> pieces;
    // At least one piece comes out: "A | B" gives two, a text without a separator gives itself,
    // and an empty text gives one empty piece.
    for (std::size_t start = 0;;) {
        const std::size_t end = AText.find(Separator, start);
        pieces.push_back(AText.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + Separator.size();
    }
    // This is also the normal way for shorter forms of a text. A cursor text without its tile part
    // is one piece for two ranks and takes the first rank; a hidden path gives an empty text for
    // four ranks, which AppendStatusPart then drops. ARanks must hold at least one rank.
    if (pieces.size() != ARanks.size()) {
        AppendStatusPart(ALine, AText, *ARanks.begin());
        return;
    }
    // The counts are equal here, so the rank iterator moves in step with the pieces and is not
    // read past its end.
    auto rank = ARanks.begin();
    for (std::string& piece : pieces) AppendStatusPart(ALine, std::move(piece), *rank++);
}

} // namespace

// Returns the text unchanged if it fits, otherwise its longest start that fits together with three
// dots. It first doubles a length until that start is too wide, then halves the gap. This keeps
// the number of measurements small and spares a very long text from being measured whole. AMeasure
// should not give a longer start a smaller width, since both steps rely on that.
std::string EllipsizedText(std::string_view AText, std::int32_t AWidth,
                           const std::function<std::int32_t(std::string_view)>& AMeasure)
{
    static constexpr std::string_view Ellipsis = "...";
    // Where the characters start, as far as the text is read: a start of the text too long for
    // the width is as far as anything shown can reach, so the rest of it is never looked at.
    std::vector<std::size_t> starts{0};
    std::size_t scanned = 0;
    // Gives the byte offset where character ACharacters starts, reading on only as far as needed
    // and keeping the offsets found. Beyond the last character it gives the end of the text.
    const auto startOf = [&](std::size_t ACharacters) {
        while (starts.size() <= ACharacters && scanned < AText.size()) {
            // Steps over the first byte of a character, then over the bytes that continue it. The
            // bytes C4 85 62 hold two characters and give the starts 0, 2 and 3, the last being
            // the end of the text.
            ++scanned;
            while (scanned < AText.size() && !StartsCharacter(AText[scanned])) ++scanned;
            starts.push_back(scanned);
        }
        // When the text ended early, the last entry is the text's length, so the clamp turns a
        // count that is too high into the whole text.
        return starts[std::min(ACharacters, starts.size() - 1)];
    };
    // Doubling starts until one is too wide (or the text ends and fits whole).
    std::size_t tooLong = 16;
    // For a text of 40 characters in a width that holds 20, the start of 16 fits and the start of
    // 32 does not, so the search below works under 32 and the last 8 characters are never read.
    for (;; tooLong *= 2) {
        const std::size_t end = startOf(tooLong);
        if (AMeasure(AText.substr(0, end)) > AWidth) break;
        // Reached only after the whole text has been measured as fitting, without dots. A text
        // that fills the width exactly is therefore not shortened.
        if (end == AText.size()) return std::string(AText);
    }
    // The doubled length may lie past the end: a text of 20 characters that is too wide stops at
    // 32, while starts has 21 entries, so the bound becomes 20.
    tooLong = std::min(tooLong, starts.size() - 1);
    // The longest start that fits beside the ellipsis lies below it.
    std::size_t fits = 0;
    // From here on, fits is a length that has room beside the dots and above is one that has not.
    // The start of above characters was too wide even without dots.
    std::size_t above = tooLong;
    const auto withEllipsis = [&](std::size_t ACharacters) {
        std::string candidate(AText.substr(0, startOf(ACharacters)));
        candidate += Ellipsis;
        return candidate;
    };
    // Makes the lower bound true before the search begins: zero characters and the dots must fit.
    // If they do not, the dots are returned although they are wider than AWidth.
    if (AMeasure(withEllipsis(0)) > AWidth) return std::string(Ellipsis); // the clip cuts it
    // If 18 is the longest length that fits below 32, the middles are 16 (fits), 24 and 20 (too
    // wide), 18 (fits) and 19 (too wide). The gap is then 1 and fits holds 18.
    while (above - fits > 1) {
        const std::size_t middle = fits + (above - fits) / 2;
        if (AMeasure(withEllipsis(middle)) <= AWidth)
            fits = middle;
        else
            above = middle;
    }
    return withEllipsis(fits);
}

// Puts the file name without its folders behind the program's title; without a file the title
// stands alone.
std::string MainWindowCaption(std::string_view AFileName)
{
    std::string caption(ApplicationTitle);
    if (AFileName.empty()) return caption;
    const std::size_t separator = AFileName.find_last_of('/');
    std::string_view part = separator == std::string_view::npos ? AFileName : AFileName.substr(separator + 1);
    // A path that ends in a slash has nothing after it, so the whole path is shown rather than a
    // title with an empty end.
    if (part.empty()) part = AFileName;
    return caption + " - " + std::string(part);
}

// Writes the separator only between two texts that are not empty, so a line never starts or ends
// with one because of a missing part.
void AppendStatusPart(std::string& ALine, std::string_view APart)
{
    if (APart.empty()) return;
    if (!ALine.empty()) ALine += " | ";
    ALine += APart;
}

// Dropping empty texts here lets callers append whatever a format function returns without testing
// it first.
void AppendStatusPart(TStatusLineParts& ALine, std::string APart, TStatusPartRank ARank)
{
    if (!APart.empty()) ALine.push_back({std::move(APart), ARank});
}

// The complete line, whatever its width and ranks. FitStatusLine returns this same text when
// everything fits.
std::string JoinStatusLine(const TStatusLineParts& ALine)
{
    std::string text;
    for (const TStatusLinePart& part : ALine) AppendStatusPart(text, part.Text);
    return text;
}

// Returns the shortened text together with its computed width. Parts of rank sprKept are never
// left out, so a line of many such parts can come back wider than AWidth; the returned width tells
// the caller.
TFittedStatusLine FitStatusLine(const TStatusLineParts& ALine, std::int32_t AWidth,
                                const std::function<double(std::string_view)>& AMeasure)
{
    // A shown line is as wide as its pieces and the separators between them, each measured once
    // (kerning across a separator, where a font has it, only narrows the drawn line).
    std::vector<double> widths(ALine.size(), 0.0);
    // The list keeps one entry per part, with 0 for an empty one, because the walk hands out
    // indexes into ALine.
    for (std::size_t i = 0; i < ALine.size(); ++i)
        if (!ALine[i].Text.empty()) widths[i] = AMeasure(ALine[i].Text);
    // Measured on first use and then kept: a line of one part needs no separator, and a line that
    // fits needs no ellipsis.
    std::optional<double> separator, ellipsis;
    const auto once = [&AMeasure](std::optional<double>& AKnown, std::string_view AText) {
        if (!AKnown) AKnown = AMeasure(AText);
        return *AKnown;
    };
    // Adds up the known widths in the order of the walk, with a separator before each shown item
    // but the first. The ellipsis counts as an item like a part, so it has separators too.
    const auto widthOf = [&](const std::vector<bool>& ALeftOut) {
        double width = 0.0;
        bool first = true;
        WalkShortenedLine(ALine, ALeftOut, [&](std::size_t i) {
            if (!first) width += once(separator, " | ");
            first = false;
            width += i != std::string::npos ? widths[i] : once(ellipsis, StatusEllipsis);
        });
        return width;
    };
    // The first try leaves nothing out, so a line that fits is returned without any ordering work.
    std::vector<bool> leftOut(ALine.size(), false);
    double shown = widthOf(leftOut);
    if (shown <= AWidth) return {JoinShortenedLine(ALine, leftOut), shown};
    // Rank by rank, and the end of the line first within a rank: it is read last.
    std::vector<std::size_t> order;
    // Counts down so that later parts come first. Empty parts must stay out of this list: one
    // marked as left out would draw an ellipsis for something that was never there.
    for (std::size_t i = ALine.size(); i-- > 0;)
        if (ALine[i].Rank != TStatusPartRank::sprKept && !ALine[i].Text.empty()) order.push_back(i);
    // The sort has to be stable, for it compares ranks only and the end-first order within a rank
    // comes from the loop above. A lower rank value gives way earlier.
    std::stable_sort(order.begin(), order.end(),
                     [&ALine](std::size_t a, std::size_t b) { return ALine[a].Rank < ALine[b].Rank; });
    // Take three parts of equal rank, each 40 wide, separators of 10, an ellipsis of 8 and room
    // for 100. The full line needs 140. Without the last part it is 40+10+40+10+8 = 108, still too
    // wide. Without the middle one too, both share one ellipsis and 40+10+8 = 58 fits.
    for (const std::size_t i : order) {
        leftOut[i] = true;
        shown = widthOf(leftOut);
        if (shown <= AWidth) break;
    }
    // Nothing that gave way comes back while a part before it in that order stays out: a short
    // part of little weight never shows in place of the size or the tool.
    return {JoinShortenedLine(ALine, leftOut), shown};
}

// The name of a cell's top bit in the status texts: "inv" in the hires character mode, "bit7" in
// the other modes.
std::string CharacterAttributeLabel(TAtariGraphicsMode AMode)
{
    return AMode == TAtariGraphicsMode::agmHiresChar ? "inv" : "bit7";
}

// Gives the position and, with a visible grid of positive tile size, the tile and the place inside
// it. Cursor 37,20 on tiles of 16x16 reads as tile 2,1 + 5,4. The size test also keeps the
// divisions from dividing by zero. The caller splits the result at its separator into two ranked
// pieces.
std::string FormatCursorStatus(TPoint ACursor, bool ACursorValid, bool ATileGridVisible, std::int32_t ATileWidth,
                               std::int32_t ATileHeight)
{
    if (!ACursorValid) return AppText("status.cursor.none", "Kursor: -");
    std::string text = AppTextFmt("status.cursor.position", "Kursor: %d,%d", {ACursor.X, ACursor.Y});
    if (ATileGridVisible && ATileWidth > 0 && ATileHeight > 0)
        // The tile part brings its own separator.
        text += AppTextFmt("status.cursor.tile", " | Kafelek: %d,%d + %d,%d",
                           {ACursor.X / ATileWidth, ACursor.Y / ATileHeight, ACursor.X % ATileWidth,
                            ACursor.Y % ATileHeight});
    return text;
}

// Without a selection the scope is the whole image, and ASelectionRect is not looked at.
std::string FormatScopeStatus(bool AHasSelection, const TRect& ASelectionRect)
{
    if (!AHasSelection) return AppText("status.selection.whole_image", "caly obraz");
    return Format("%dx%d", {ASelectionRect.Width(), ASelectionRect.Height()});
}

// Has three forms: empty when hidden, the register alone without a valid point, otherwise four
// pieces. FormatGraphicsStatus gives four ranks for exactly those four pieces, so a change in
// their number or order has to be made there too. The index counts from 0 and is shown from 1, so
// point 0 of 5 reads 1/5; a value of 16 appears in hexadecimal and in decimal.
std::string FormatDliPathStatus(const TMainDliPathStatusPresentation& APath)
{
    if (!APath.Visible) return {};
    if (!APath.PointValid) return AppTextFmt("status.main.pmg_path", "Sciezka P/M: %s", {APath.RegisterName});
    return AppTextFmt("status.main.pmg_path_point",
                      "Sciezka P/M: %s | Punkt: %d/%d | Linia: %d | Wartosc: $%.2x (%d)",
                      {APath.RegisterName, APath.PointIndex + 1, APath.PointCount, APath.Line, APath.Value,
                       APath.Value});
}

// Gives ranked parts instead of a finished text, because FormatGraphicsStatus takes them over one
// by one and may lower the rank of the cell. Returns an empty list when no character status is
// available.
TStatusLineParts FormatCharacterStatus(const TMainCharacterStatusPresentation& AStatus)
{
    using enum TStatusPartRank;
    TStatusLineParts line;
    if (!AStatus.Available) return line;
    if (AStatus.ShowUsage)
        AppendStatusPart(line, AppTextFmt("status.character.usage", "Znaki: %d zest., %d uzyt., %s: %d",
                                          {AStatus.CharacterSetCount, AStatus.UsedCharacterCount,
                                           AStatus.AttributeLabel, AStatus.AttributeCount}),
                         sprSummary);
    if (AStatus.ShowStamp) {
        if (AStatus.StampToolSelected)
            AppendStatusPart(line, StampText(AStatus.StampText), sprDetail);
        else
            AppendStatusPart(line, AppTextFmt("status.character.drawing", "Znak rysowania: set:%d chr:%d %s:%d",
                                              {AStatus.SelectedSetIndex, AStatus.SelectedCharacterIndex,
                                               AStatus.AttributeLabel, AStatus.SelectedAttribute}),
                             sprDetail);
    }
    // Cell, set and bytes describe the cell under the cursor, so without a valid one none of them
    // is shown, whatever the switches say.
    if (AStatus.CursorCellValid) {
        if (AStatus.ShowCell)
            AppendStatusPart(line, AppTextFmt("status.character.cell", "Komorka: %d,%d + %d,%d",
                                              {AStatus.CellX, AStatus.CellY, AStatus.LocalX, AStatus.LocalY}),
                             sprKept);
        if (AStatus.ShowCharacterSet)
            AppendStatusPart(line, AppTextFmt("status.character.set", "Set: %d chr:%d %s:%d",
                                              {AStatus.CellCharacterSetIndex, AStatus.CellCharacterIndex,
                                               AStatus.AttributeLabel, AStatus.CellAttribute}),
                             sprDetail);
        // Eight bytes take a third of the line: they give way before the set and character.
        if (AStatus.ShowBytes)
            AppendStatusPart(line, AppTextFmt("status.character.bytes", "Bajty: %s", {AStatus.CharacterBytes}),
                             sprSummary);
    }
    return line;
}

// Lays out one of two lines: the short one for a paste in progress, which returns early, or the
// full one. Ranks decide only what gives way when room is short; the order on screen is the order
// of the calls here.
TStatusLineParts FormatGraphicsStatus(const TMainGraphicsStatusPresentation& AStatus)
{
    using enum TStatusPartRank;
    TStatusLineParts line;
    // The path editor takes every pointer move: then the point it shows follows the pointer, and
    // the cursor and what is read at it stay behind, details like the others.
    const bool pathTakesPointer = !AStatus.PastePreview && AStatus.DliPath.Visible;
    const TStatusPartRank pointerRank = pathTakesPointer ? sprDetail : sprKept;
    // Both lines need this block, each at its own place. Parts of the character status that are
    // kept for good get the pointer's rank, so they give way as well while the path editor holds
    // the pointer; other ranks pass through unchanged.
    const auto appendCursorAndCharacters = [&] {
        // The position and the tile under it give way apart.
        if (AStatus.ShowCursor)
            AppendStatusPieces(line,
                               FormatCursorStatus(AStatus.Cursor, AStatus.CursorValid, AStatus.TileGridVisible,
                                                  AStatus.TileWidth, AStatus.TileHeight),
                               {pointerRank, sprDetail});
        for (const TStatusLinePart& part : AStatus.CharacterStatus)
            AppendStatusPart(line, part.Text, part.Rank == sprKept ? pointerRank : part.Rank);
    };
    // A paste in progress replaces the rest: tool, scope, palette and undo counts are absent, and
    // the size shown is that of the pasted block, not of the image. The scope switch governs the
    // paste position here.
    if (AStatus.PastePreview) {
        AppendStatusPart(line,
                         AppText("status.main.paste_instruction",
                                 "Wklejanie: przesun myszka, lewy klik zatwierdza, Alt pomija wybrany kolor, "
                                 "prawy klik/Esc anuluje"),
                         sprKept);
        if (AStatus.ShowScope)
            AppendStatusPart(line, AppTextFmt("status.main.position", "Pozycja: %d,%d",
                                              {AStatus.PastePosition.X, AStatus.PastePosition.Y}),
                             sprKept);
        appendCursorAndCharacters();
        if (AStatus.ShowSize)
            AppendStatusPart(line, AppTextFmt("status.main.size", "Rozmiar: %dx%d",
                                              {AStatus.PasteWidth, AStatus.PasteHeight}),
                             sprSummary);
        return line;
    }
    // The register and the point's number are read once; the line and value follow a drag.
    AppendStatusPieces(line, FormatDliPathStatus(AStatus.DliPath), {sprDetail, sprDetail, sprKept, sprKept});
    if (AStatus.ShowSize)
        AppendStatusPart(line, AppTextFmt("status.main.size_pixels", "Rozmiar: %dx%d px",
                                          {AStatus.ImageWidth, AStatus.ImageHeight}),
                         sprEssential);
    if (AStatus.ShowTool)
        AppendStatusPart(line, AppTextFmt("status.main.tool", "Narzedzie: %s", {AStatus.ToolName}), sprEssential);
    // A selection kept as a mask also tells its number of points, since the size of its bounding
    // rectangle alone does not say how much is selected.
    if (AStatus.ShowScope) {
        const std::string scope =
            AStatus.HasSelection && AStatus.SelectionIsMask
                ? AppTextFmt("status.main.scalpel_selection", "Skalpel: %dx%d, punktow: %d",
                             {AStatus.SelectionRect.Width(), AStatus.SelectionRect.Height(),
                              AStatus.SelectionPointCount})
                : FormatScopeStatus(AStatus.HasSelection, AStatus.SelectionRect);
        AppendStatusPart(line, AppTextFmt("status.main.scope", "Zakres: %s", {scope}), sprSummary);
    }
    appendCursorAndCharacters();
    if (AStatus.ShowUndo) AppendStatusPart(line, UndoRedoText(AStatus.UndoCount, AStatus.RedoCount), sprKept);
    if (AStatus.ShowPalette)
        AppendStatusPart(line, AppTextFmt("status.main.palette", "Paleta: %s", {AStatus.PaletteName}), sprSeldom);
    return line;
}

// The map text stands after the switch, so the map kind and a value outside the enumeration both
// end there.
std::string EmptyWorkspaceStatusText(TMainWorkspaceStatusKind AKind)
{
    switch (AKind) {
    case TMainWorkspaceStatusKind::mwskTile: return AppText("status.tile_preview.empty", "Brak tilesa");
    case TMainWorkspaceStatusKind::mwskWorldMap: return AppText("status.world_map.empty", "Brak mapy swiata");
    case TMainWorkspaceStatusKind::mwskMap: break;
    }
    return AppText("status.map_list.empty", "Brak ekranu lub mapy");
}

// Formats the line of the tile, map and world map workspaces from one presentation type, of which
// each kind reads only its own fields. A missing document gives the empty text as the only part.
TStatusLineParts FormatWorkspaceStatus(const TMainWorkspaceStatusPresentation& AStatus)
{
    using enum TMainWorkspaceStatusKind;
    using enum TStatusPartRank;
    TStatusLineParts line;
    if (!AStatus.HasDocument) {
        AppendStatusPart(line, EmptyWorkspaceStatusText(AStatus.Kind), sprKept);
        return line;
    }
    // Only the map has a paste line. It returns early, so name, cursor and undo counts are not
    // shown until the paste ends.
    if (AStatus.Kind == mwskMap && AStatus.PastePreview) {
        AppendStatusPart(line,
                         AppText("status.main.tile_paste_instruction",
                                 "Wklejanie: przesun myszka, lewy klik zatwierdza, prawy klik/Esc anuluje"),
                         sprKept);
        AppendStatusPart(line, CellText(AStatus.PastePosition), sprKept);
        AppendStatusPart(line, AppTextFmt("status.main.size", "Rozmiar: %dx%d", {AStatus.PasteWidth, AStatus.PasteHeight}),
                         sprSummary);
        return line;
    }
    switch (AStatus.Kind) {
    case mwskTile:
        AppendStatusPart(line, AppTextFmt("status.main.tile", "Tile: %s", {AStatus.Name}), sprSeldom);
        AppendStatusPart(line, SizeCharsText(AStatus.Width, AStatus.Height), sprEssential);
        if (AStatus.CursorValid) AppendStatusPart(line, CellText(AStatus.Cursor), sprKept);
        if (AStatus.SelectionValid) AppendStatusPart(line, SelectionSizeText(AStatus.SelectionRect), sprSummary);
        if (AStatus.CharacterSelectionValid)
            AppendStatusPart(line, AppTextFmt("status.main.placing_character", "Stawiany: set:%d chr:%d %s:%d",
                                              {AStatus.CharacterSetIndex, AStatus.CharacterIndex,
                                               AStatus.CharacterAttributeLabel, AStatus.CharacterAttribute}),
                             sprDetail);
        AppendStatusPart(line, UndoRedoText(AStatus.UndoCount, AStatus.RedoCount), sprKept);
        break;
    case mwskMap: {
        const std::string noun = AStatus.AtariScreen ? AppText("noun.screen", "Ekran") : AppText("noun.map", "Mapa");
        AppendStatusPart(line, AppTextFmt("status.main.named_object", "%s: %s", {noun, AStatus.Name}), sprSeldom);
        AppendStatusPart(line, SizeCharsText(AStatus.Width, AStatus.Height), sprEssential);
        // Profile, CHBASE and broken references are told for an Atari screen only; a plain map
        // goes on with the cursor.
        if (AStatus.AtariScreen) {
            AppendStatusPart(line, AppTextFmt("status.main.profile", "Profil: %s", {AStatus.WidthProfile}), sprSeldom);
            // A conflict or a broken reference is a warning: it stays as long as the details do.
            if (AStatus.ConflictRows != 0)
                AppendStatusPart(line, AppTextFmt("status.main.chbase_conflict", "CHBASE: konflikt w %d wierszach",
                                                  {AStatus.ConflictRows}),
                                 sprDetail);
            else
                AppendStatusPart(line, "CHBASE: OK", sprSummary);
            if (AStatus.InvalidCells > 0)
                AppendStatusPart(line, AppTextFmt("status.main.invalid_references", "Bledne odwolania: %d",
                                                  {AStatus.InvalidCells}),
                                 sprDetail);
        }
        // The contents belong to the cell under the cursor, so they are shown only together with
        // its position. BuildMapStatusPresentation sets them only for a cursor inside the map.
        if (AStatus.CursorValid) {
            AppendStatusPart(line, CellText(AStatus.Cursor), sprKept);
            if (AStatus.CharacterSelectionValid)
                AppendStatusPart(line, AppTextFmt("status.main.cell_contents", "Zawartosc: set:%d chr:%d %s:%d",
                                                  {AStatus.CharacterSetIndex, AStatus.CharacterIndex,
                                                   AStatus.CharacterAttributeLabel, AStatus.CharacterAttribute}),
                                 sprDetail);
        }
        if (AStatus.SelectionValid) AppendStatusPart(line, SelectionSizeText(AStatus.SelectionRect), sprSummary);
        // The stamp goes first: at most one of the stamp and the drawing character is shown.
        if (AStatus.StampPresent)
            AppendStatusPart(line, StampText(AStatus.StampText), sprDetail);
        else if (AStatus.DrawingCharacter)
            AppendStatusPart(line, AppTextFmt("status.main.drawing_character", "Znak rysowania: set:%d chr:%d",
                                              {AStatus.DrawingCharacterSetIndex, AStatus.DrawingCharacterIndex}),
                             sprDetail);
        AppendStatusPart(line, UndoRedoText(AStatus.UndoCount, AStatus.RedoCount), sprKept);
        break;
    }
    case mwskWorldMap:
        AppendStatusPart(line, AppTextFmt("status.main.world_map", "Mapa swiata: %s", {AStatus.Name}), sprSeldom);
        AppendStatusPart(line, AppTextFmt("status.main.size_screens", "Rozmiar: %dx%d ekranow",
                                          {AStatus.Width, AStatus.Height}),
                         sprEssential);
        // A cell without a screen is named as empty, so the place after the cursor position is
        // filled for each cell.
        if (AStatus.CursorValid) {
            AppendStatusPart(line, CellText(AStatus.Cursor), sprKept);
            AppendStatusPart(line,
                             AStatus.CursorObjectPresent
                                 ? AppTextFmt("status.main.screen", "Ekran: %s", {AStatus.CursorObjectName})
                                 : AppText("status.main.screen_empty", "Ekran: pusty"),
                             sprDetail);
        }
        if (AStatus.SelectionValid) AppendStatusPart(line, SelectionSizeText(AStatus.SelectionRect), sprSummary);
        if (AStatus.StampPresent) AppendStatusPart(line, StampText(AStatus.StampText), sprDetail);
        break;
    }
    return line;
}

// Joins the caller's options with what the canvas and the paste block report. Either pointer may
// be null; its fields then keep what the options or the defaults gave.
TMainGraphicsStatusPresentation BuildGraphicsStatusPresentation(const TMainGraphicsCanvasStatus* ACanvas,
                                                                const TClipboardBlock* ABlock,
                                                                const TMainGraphicsStatusOptions& AOptions)
{
    TMainGraphicsStatusPresentation result;
    // Assigns only the options base of the result, which copies all of its fields at once; an
    // option added to that type arrives here by itself. It has to come before the canvas values
    // are filled in.
    static_cast<TMainGraphicsStatusOptions&>(result) = AOptions;
    if (ACanvas != nullptr) {
        result.PastePreview = ACanvas->PastePreview;
        result.PastePosition = ACanvas->PastePosition;
        result.HasSelection = ACanvas->HasSelection;
        result.SelectionRect = ACanvas->SelectionRect;
        result.SelectionIsMask = ACanvas->Selection.IsMask();
        result.SelectionPointCount = ACanvas->Selection.SelectedCount();
        result.Cursor = ACanvas->Cursor;
        result.CursorValid = ACanvas->CursorValid;
    }
    if (ABlock != nullptr) {
        result.PasteWidth = ABlock->Width;
        result.PasteHeight = ABlock->Height;
    }
    return result;
}

// Fills the status step by step and returns as soon as something is missing, so what was found
// before stays valid: first the general part, then the cell, then its character set. The Show
// switches for the cell are copied only once their data exists.
TMainCharacterStatusPresentation BuildCharacterStatusPresentation(const TCharacterDocument* ADocument,
                                                                  TAtariGraphicsMode AMode,
                                                                  const TMainCharacterStatusOptions& AOptions)
{
    TMainCharacterStatusPresentation result;
    // Without a document, in a mode that is not a character mode, or without any character set,
    // Available is not set and FormatCharacterStatus gives no parts.
    if (ADocument == nullptr || !GetAtariGraphicsModeInfo(AMode).CharacterMode || ADocument->CharacterSetCount() == 0)
        return result;
    result.Available = true;
    result.AttributeLabel = AOptions.AttributeLabel;
    result.ShowStamp = AOptions.ShowStamp;
    result.StampToolSelected = AOptions.StampToolSelected;
    result.StampText = AOptions.StampText;
    result.SelectedSetIndex = AOptions.SelectedSetIndex;
    result.SelectedCharacterIndex = AOptions.SelectedCharacterIndex;
    result.SelectedAttribute = AOptions.SelectedAttribute;
    result.ShowUsage = AOptions.ShowUsage;
    // The counting goes through every character set and the cells, so it is done only when the
    // usage is shown.
    if (AOptions.ShowUsage) {
        result.CharacterSetCount = ADocument->CharacterSetCount();
        // The counts of the sets are added up, so a character present in two sets counts twice.
        for (int i = 0; i < ADocument->CharacterSetCount(); ++i)
            result.UsedCharacterCount += ADocument->GetCharacterSet(i).Count();
        result.AttributeCount = CountInverseCells(ADocument);
    }
    if (!AOptions.CursorValid) return result;
    const int cellWidth = CharacterCellWidth(AMode);
    const int cellHeight = CharacterCellHeight(AMode);
    // Rounding down matters at the left and top edges: a cursor at -1 gives cell -1, which the
    // range test below rejects, instead of cell 0.
    result.CellX = FloorDiv(AOptions.Cursor.X, cellWidth);
    result.CellY = FloorDiv(AOptions.Cursor.Y, cellHeight);
    const TCharacterScreen& screen = ADocument->Screen();
    if (result.CellX < 0 || result.CellY < 0 || result.CellX >= screen.Width() || result.CellY >= screen.Height())
        return result;
    result.CursorCellValid = true;
    result.ShowCell = AOptions.ShowCell;
    // The pixel inside the cell, from 0 to the cell size less one. With cells 8 wide, X = 19 is
    // cell 2 and 19 - 16 = 3 within it.
    result.LocalX = AOptions.Cursor.X - result.CellX * cellWidth;
    result.LocalY = AOptions.Cursor.Y - result.CellY * cellHeight;
    // One byte holds the character in its low seven bits and the attribute in the top bit: 0xC1 is
    // character 65 with attribute 1. The character set is not in the byte; it belongs to the line
    // of the screen.
    const std::uint8_t cell = screen.GetCell(result.CellX, result.CellY);
    const std::uint16_t setIndex = screen.GetLineCharacterSet(result.CellY);
    // A line may name a set that the document does not have. The cell's position is still
    // reported, but set, character and bytes are not, and GetCharacterSet is not called with an
    // index out of range.
    if (setIndex >= ADocument->CharacterSetCount()) return result;
    result.ShowCharacterSet = AOptions.ShowCharacterSet;
    result.ShowBytes = AOptions.ShowBytes;
    result.CellCharacterSetIndex = setIndex;
    result.CellCharacterIndex = cell & 0x7F;
    result.CellAttribute = cell >> 7;
    if (AOptions.ShowBytes)
        result.CharacterBytes = HexBytes(ADocument->GetCharacterSet(setIndex).TileAt(result.CellCharacterIndex));
    return result;
}

// Describes the tile workspace. Tile, controller and stamp may each be null on their own; the undo
// counts are passed in, and without a tile HasDocument is false and the line shows only the empty
// text.
TMainWorkspaceStatusPresentation BuildTileStatusPresentation(const TMapTileDefinition* ATile,
                                                             const TTileWorkspaceController* AController,
                                                             const TStampWorkspaceController* AStamp,
                                                             const TCharacterDocument* ADocument,
                                                             const std::string& AAttributeLabel, std::int32_t AUndoCount,
                                                             std::int32_t ARedoCount)
{
    TMainWorkspaceStatusPresentation result;
    result.Kind = TMainWorkspaceStatusKind::mwskTile;
    result.HasDocument = ATile != nullptr;
    if (ATile != nullptr) {
        result.Name = ATile->Name();
        result.Width = ATile->WidthChars();
        result.Height = ATile->HeightChars();
    }
    if (AController != nullptr) {
        result.Cursor = AController->Cursor();
        result.CursorValid = AController->CursorValid();
        result.SelectionValid = AController->HasSelection();
        result.SelectionRect = AController->SelectionRect();
    }
    if (AStamp != nullptr) {
        // As the cell is placed: an undo may have taken the chosen set away.
        const TCharacterCellRef placed = AStamp->SelectedCharacterCellIn(ADocument);
        result.CharacterSelectionValid = true;
        result.CharacterSetIndex = placed.CharacterSetIndex;
        result.CharacterIndex = placed.CharacterIndex;
        // The attribute is a yes or no in the cell but a number in the status text.
        result.CharacterAttribute = placed.Attribute ? 1 : 0;
        result.CharacterAttributeLabel = AAttributeLabel;
    }
    result.UndoCount = AUndoCount;
    result.RedoCount = ARedoCount;
    return result;
}

// Describes a map or an Atari screen. The paste values are taken over even without a map, but
// FormatWorkspaceStatus looks at HasDocument first and then shows only the empty text.
TMainWorkspaceStatusPresentation BuildMapStatusPresentation(
    const TCharacterMap* AMap, TMapWorkspaceController* AController, const TCharacterDocument* ADocument,
    bool APastePreview, TPoint APastePosition, std::int32_t APasteWidth, std::int32_t APasteHeight, TDrawTool ATool,
    const std::string& AStampText, const std::string& AAttributeLabel, const TStampWorkspaceController* AStamp,
    std::int32_t AUndoCount, std::int32_t ARedoCount)
{
    TMainWorkspaceStatusPresentation result;
    result.Kind = TMainWorkspaceStatusKind::mwskMap;
    result.HasDocument = AMap != nullptr;
    result.PastePreview = APastePreview;
    result.PastePosition = APastePosition;
    result.PasteWidth = APasteWidth;
    result.PasteHeight = APasteHeight;
    if (AMap != nullptr) {
        result.Name = AMap->Name();
        result.Width = AMap->WidthChars();
        result.Height = AMap->HeightChars();
        // During a paste the screen details are skipped, validation included, because the paste
        // line does not show them.
        if (!APastePreview && AMap->Kind() == TCharacterMapKind::cmkAtariScreen) {
            result.AtariScreen = true;
            // The profile follows from the width in characters alone: 32, 40 and 48 have names,
            // any other width is custom.
            switch (AMap->WidthChars()) {
            case 32: result.WidthProfile = "narrow"; break;
            case 40: result.WidthProfile = "normal"; break;
            case 48: result.WidthProfile = "wide"; break;
            default: result.WidthProfile = AppText("status.main.profile_custom", "niestandardowy"); break;
            }
            // Fills both counters of the result through its last two arguments. Without a
            // controller they keep their defaults.
            if (AController != nullptr)
                AController->ValidationStatus(AMap, ADocument, result.ConflictRows, result.InvalidCells);
        }
    }
    if (AController != nullptr) {
        result.Cursor = AController->Cursor();
        result.CursorValid = AController->CursorValid();
        result.SelectionValid = AController->HasSelection();
        result.SelectionRect = AController->SelectionRect();
        // The controller's cursor can be valid and yet outside this map, so the grid is tested
        // before GetCell is called.
        if (AMap != nullptr && result.CursorValid && InsideGrid(*AMap, result.Cursor)) {
            const TCharacterCellRef cell = AMap->GetCell(result.Cursor.X, result.Cursor.Y);
            result.CharacterSelectionValid = true;
            result.CharacterSetIndex = cell.CharacterSetIndex;
            result.CharacterIndex = cell.CharacterIndex;
            result.CharacterAttribute = cell.Attribute ? 1 : 0;
            result.CharacterAttributeLabel = AAttributeLabel;
        }
    }
    // With the character cell tool the stamp text describes what will be drawn; with another tool
    // it is the chosen character, resolved against the document. FormatWorkspaceStatus relies on
    // only one of the two being set.
    if (ATool == TDrawTool::dtCharacterCell) {
        result.StampPresent = true;
        result.StampText = AStampText;
    } else if (AStamp != nullptr) {
        const TCharacterCellRef drawn = AStamp->SelectedCharacterCellIn(ADocument);
        result.DrawingCharacter = true;
        result.DrawingCharacterSetIndex = drawn.CharacterSetIndex;
        result.DrawingCharacterIndex = drawn.CharacterIndex;
    }
    result.UndoCount = AUndoCount;
    result.RedoCount = ARedoCount;
    return result;
}

// Describes the world map, whose sizes and cells count in screens. The names of the screen under
// the cursor and of the stamp are looked up by id in the project, so without a project both are
// missing.
TMainWorkspaceStatusPresentation BuildWorldMapStatusPresentation(const TWorldMap* AMap,
                                                                 const TWorldMapWorkspaceController* AController,
                                                                 const TScreenWorldProject* AProject)
{
    TMainWorkspaceStatusPresentation result;
    result.Kind = TMainWorkspaceStatusKind::mwskWorldMap;
    result.HasDocument = AMap != nullptr;
    if (AMap != nullptr) {
        result.Name = AMap->Name();
        result.Width = AMap->WidthScreens();
        result.Height = AMap->HeightScreens();
    }
    if (AController == nullptr) return result;
    result.Cursor = AController->Cursor();
    result.CursorValid = AController->CursorValid();
    const TPoint cell = result.Cursor;
    // The range test has to stand before GetScreenId, since the cursor may lie outside the map.
    if (result.CursorValid && AProject != nullptr && AMap != nullptr && cell.X >= 0 && cell.Y >= 0 &&
        cell.X < AMap->WidthScreens() && cell.Y < AMap->HeightScreens()) {
        // A cell whose id leads to no screen leaves CursorObjectPresent unset, and the line then
        // calls the cell empty.
        if (const TScreenDocument* screen = AProject->FindScreenById(AMap->GetScreenId(cell.X, cell.Y))) {
            result.CursorObjectPresent = true;
            result.CursorObjectName = screen->Name();
        }
    }
    result.SelectionValid = AController->HasSelection();
    result.SelectionRect = AController->SelectionRect();
    if (AProject != nullptr) {
        // The stamp does not depend on the cursor or on the map: it is shown whenever the selected
        // id is found in the project.
        if (const TScreenDocument* stamp = AProject->FindScreenById(AController->SelectedScreenId())) {
            result.StampPresent = true;
            result.StampText = stamp->Name();
        }
    }
    return result;
}

// Takes the object that belongs to the workspace state and ignores the others. The kind is set
// even when that object is null, but HasDocument then stays unset and FormatWorkspaceHeader gives
// an empty text.
TMainWorkspaceHeaderPresentation BuildWorkspaceHeaderPresentation(TEditorWorkspaceState AState,
                                                                  const TScreenDocument* AActiveScreen,
                                                                  const TMapTileDefinition* AActiveTile,
                                                                  const TWorldMap* AWorldMap,
                                                                  const TCharacterMap* AActiveMap)
{
    using enum TEditorWorkspaceState;
    using enum TMainWorkspaceHeaderKind;
    TMainWorkspaceHeaderPresentation result;
    switch (AState) {
    case ewsGraphics:
        result.Kind = mwhkGraphics;
        if (AActiveScreen != nullptr) {
            const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AActiveScreen->GraphicsMode());
            result.HasDocument = true;
            result.Name = AActiveScreen->Name();
            result.Width = AActiveScreen->Image().Width();
            result.Height = AActiveScreen->Image().Height();
            // The text key is put together from the mode's own key, with its display name as the
            // wording to fall back on.
            result.ModeName = AppText("graphics_mode." + info.Key, info.DisplayName);
            result.ProportionalPixels = AActiveScreen->ProportionalPixels();
        }
        break;
    case ewsTile:
        result.Kind = mwhkTile;
        if (AActiveTile != nullptr) {
            result.HasDocument = true;
            result.Name = AActiveTile->Name();
            result.Width = AActiveTile->WidthChars();
            result.Height = AActiveTile->HeightChars();
        }
        break;
    case ewsWorldMap:
        result.Kind = mwhkWorldMap;
        if (AWorldMap != nullptr) {
            result.HasDocument = true;
            result.Name = AWorldMap->Name();
            result.Width = AWorldMap->WidthScreens();
            result.Height = AWorldMap->HeightScreens();
        }
        break;
    case ewsScreenLayout:
    case ewsMap:
        // Without an active map the state is all there is to choose the kind from.
        result.Kind = AState == ewsScreenLayout ? mwhkScreenLayout : mwhkMap;
        if (AActiveMap != nullptr) {
            // An active map decides by its own kind, not by the state: an Atari screen opened in
            // state ewsMap still gets the screen header.
            result.Kind = AActiveMap->Kind() == TCharacterMapKind::cmkAtariScreen ? mwhkScreenLayout : mwhkMap;
            result.HasDocument = true;
            result.Name = AActiveMap->Name();
            result.Width = AActiveMap->WidthChars();
            result.Height = AActiveMap->HeightChars();
        }
        break;
    }
    return result;
}

// The sizes are counted in pixels, characters or screens, depending on the kind. Without a
// document the header is empty, and PaintWorkspaceHeader then draws only background and border.
std::string FormatWorkspaceHeader(const TMainWorkspaceHeaderPresentation& AHeader)
{
    if (!AHeader.HasDocument) return {};
    switch (AHeader.Kind) {
    case TMainWorkspaceHeaderKind::mwhkGraphics: {
        std::string text = AppTextFmt("workspace.header.screen", "Ekran: %s | %dx%d pikseli | %s",
                                      {AHeader.Name, AHeader.Width, AHeader.Height, AHeader.ModeName});
        if (AHeader.ProportionalPixels)
            text += AppText("workspace.header.proportional_pixel", " | piksel proporcjonalny");
        return text;
    }
    case TMainWorkspaceHeaderKind::mwhkTile:
        return AppTextFmt("workspace.header.tile", "Tile: %s | %dx%d znakow",
                          {AHeader.Name, AHeader.Width, AHeader.Height});
    case TMainWorkspaceHeaderKind::mwhkScreenLayout:
        return AppText("workspace.header.screen_prefix", "Ekran: ") + CharacterSizeHeader(AHeader);
    case TMainWorkspaceHeaderKind::mwhkMap:
        return AppText("workspace.header.map_prefix", "Mapa: ") + CharacterSizeHeader(AHeader);
    case TMainWorkspaceHeaderKind::mwhkWorldMap:
        return AppTextFmt("workspace.header.world_map", "Mapa swiata: %s | %dx%d ekranow",
                          {AHeader.Name, AHeader.Width, AHeader.Height});
    }
    return {};
}

// Paints the background first, then the border line, then the text, as each lies over the one
// before. Does nothing without a canvas.
void PaintWorkspaceHeader(const TMainWorkspaceHeaderPaint& APaint)
{
    if (APaint.Canvas == nullptr) return;
    TCanvas& canvas = *APaint.Canvas;
    // Has to be taken before the first change: brush, pen, font colour and clip region are all
    // altered below, and there are several ways out of the function.
    const TCanvasStateGuard guard(canvas);
    const TRect& client = APaint.ClientRect;
    canvas.Brush = {APaint.BackgroundColor, TBrushStyle::bsSolid};
    canvas.FillRect(client);
    canvas.Pen = {APaint.BorderColor, 1, TPenStyle::psSolid};
    canvas.Line(0, client.Bottom - 1, client.Right, client.Bottom - 1);
    if (APaint.Text.empty()) return;
    // Leaves the top row and the border row free and 8 pixels at the right. With TextLeft 10 and a
    // right edge of 300 the text gets 10 to 292. If TextLeft lies beyond that margin, the maximum
    // makes the width 0 instead of negative and the next test ends the painting.
    const TRect textRect{std::max(0, APaint.TextLeft), 1, std::max(APaint.TextLeft, client.Right - 8),
                         client.Bottom - 1};
    if (textRect.IsEmpty()) return;
    // The background is already filled, so the text is drawn without a fill of its own.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.FontColor = APaint.TextColor;
    // Still needed although the text is shortened below: in a very narrow header EllipsizedText
    // returns its three dots even when they are wider than the room.
    canvas.IntersectClipRect(textRect);
    const std::string text = EllipsizedText(APaint.Text, textRect.Width(),
                                            [&canvas](std::string_view AText) { return TextWidth(canvas, AText); });
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Measured again because the shortened text is a new one; only its height is used, to centre
    // it. In a room 20 high, a text 14 high starts 3 below the top.
    canvas.TextExtent(text, width, height);
    canvas.TextOut(textRect.Left, textRect.Top + (textRect.Height() - height) / 2, text);
}

} // namespace orvik

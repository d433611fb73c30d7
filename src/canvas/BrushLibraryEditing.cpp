/*
 * Holds the editing logic of a brush library with two pages, custom shapes and custom patterns,
 * apart from any drawing of widgets. The free functions compute the cell grid, map colour buttons
 * to cell values and build the texts shown. TBrushLibraryEditing picks the shape or pattern call
 * of the definition by page number, applies the edit to the selected entry, and ends in
 * BitmapChanged or NotifyChanged so that the owner hears of it. A press on the grid decides the
 * cell value, and the moves after it draw with that same value. A snapshot taken at construction
 * lets Restore undo the edits.
 */
#include "canvas/BrushLibraryEditing.h"

#include "model/files/BrushLibraryFile.h"
#include "platform/AppText.h"
#include "platform/IntegerText.h"

#include <algorithm>
#include <utility>

namespace orvik {

namespace {

constexpr int ShapesPage = 0;
constexpr int PatternsPage = 1;

// Any page number other than PatternsPage is treated as the shapes page.
bool IsPatterns(int APage) { return APage == PatternsPage; }

// Blanks and control characters trimmed; anything but plain decimal digits counts as 0.
int SizeFieldValue(const std::string& AText)
{
    // The casts to unsigned char matter where char is signed: bytes of 128 and up would otherwise
    // be negative and be trimmed as if they were blanks. " 12 " gives 12, while "12a" gives 0,
    // which ApplyGeometry then refuses as too small.
    std::size_t begin = 0;
    std::size_t end = AText.size();
    while (begin < end && static_cast<unsigned char>(AText[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(AText[end - 1]) <= ' ') --end;
    std::uint64_t value = 0;
    if (!ReadIntegerDigits(std::string_view(AText).substr(begin, end - begin), 10, 1000000, value)) return 0;
    return static_cast<int>(value);
}

} // namespace

TBrushGridGeometry BrushGridGeometry(int AWidth, int AHeight, int AGridWidth, int AGridHeight)
{
    TBrushGridGeometry geometry;
    const int w = std::max(1, AWidth);
    const int h = std::max(1, AHeight);
    // The 20 pixels leave a margin of about 10 on each side, and the smaller quotient keeps the
    // cells square. An 8 x 8 bitmap in a 200 x 150 grid gives min(180 / 8, 130 / 8) = min(22, 16)
    // = 16, with the origin at (36, 11). The cell size never drops below 1, so
    // BrushGridCellAtPoint can divide by it; a bitmap larger than the area then gets a negative
    // origin.
    geometry.CellSize = std::max(1, std::min((AGridWidth - 20) / w, (AGridHeight - 20) / h));
    geometry.OriginX = (AGridWidth - geometry.CellSize * w) / 2;
    geometry.OriginY = (AGridHeight - geometry.CellSize * h) / 2;
    return geometry;
}

bool BrushGridCellAtPoint(const TBrushGridGeometry& AGeometry, int AWidth, int AHeight, int AX, int AY, int& ACellX,
                          int& ACellY)
{
    // This must come before the division, which rounds towards zero: with an origin of 36 and
    // cells of 16, x = 30 would give -6 / 16 = 0 and pass as the first column. The cell outputs
    // are left untouched here, but they are set when the point lies past the right or bottom edge,
    // so use them only after true.
    if (AX < AGeometry.OriginX || AY < AGeometry.OriginY) return false;
    ACellX = (AX - AGeometry.OriginX) / AGeometry.CellSize;
    ACellY = (AY - AGeometry.OriginY) / AGeometry.CellSize;
    return ACellX < AWidth && ACellY < AHeight;
}

// Buttons 0 to 15 stand for the colour indexes themselves, 16 for the active colour and 17 for
// transparent. A value without a button gives -1.
int PatternColorButtonIndex(std::uint8_t AValue)
{
    if (AValue <= 15) return AValue;
    if (AValue == BrushCellOn) return 16;
    if (AValue == BrushCellOff) return 17;
    return -1;
}

std::uint8_t PatternColorButtonValue(int AIndex)
{
    if (AIndex == 16) return BrushCellOn;
    if (AIndex == 17) return BrushCellOff;
    // Other indexes are clamped rather than refused: -1 becomes colour 0 and 18 becomes colour 15.
    // The -1 from PatternColorButtonIndex therefore does not lead back to the value it came from.
    return static_cast<std::uint8_t>(std::clamp(AIndex, 0, 15));
}

std::string BrushCellInfoText(std::uint8_t AValue)
{
    if (AValue == BrushCellOff) return AppText("brush.library.cell.transparent", "Przezroczysty");
    if (AValue == BrushCellOn) return AppText("brush.library.cell.active", "Aktywny kolor");
    // Only the low four bits pick the digit, so the lookup stays inside the 16 characters whatever
    // the value; the 0 ends the string.
    const char digit[2] = {"0123456789ABCDEF"[AValue & 15], 0};
    return AppTextFmt("brush.library.cell.index", "Indeks #%s", {std::string(digit)});
}

std::string BrushDrawingColorName(std::uint8_t AValue)
{
    if (AValue == BrushCellOn) return AppText("brush.pattern.active_color", "Aktywny kolor");
    if (AValue == BrushCellOff) return AppText("brush.pattern.eraser", "Przezroczystosc");
    // The index is written in decimal here but as a hex digit in BrushCellInfoText: colour 10
    // reads 10 here and #A there.
    return AppTextFmt("brush.pattern.color_hint", "Indeks koloru %d", {static_cast<int>(AValue)});
}

std::vector<std::string> BrushLibraryPendingLines(const TBrushDefinition& ADefinition, const std::string& AText)
{
    const std::string mode =
        ADefinition.PatternMode() == TBrushPatternMode::bpmIndexed
            ? AppText("file_dialog.preview.pending.brush_multicolor", "Wielokolorowy")
            : AppText("file_dialog.preview.pending.brush_monochrome", "Jednokolorowy");
    // Characters, not bytes: names may hold letters beyond ASCII.
    int characters = 0;
    // Counts each byte that does not continue a UTF-8 sequence, so a letter stored as the two
    // bytes C5 BC adds 1.
    for (const char c : AText)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return {
        AppTextFmt("file_dialog.preview.pending.brush_shapes", "Ksztalty: %d", {ADefinition.CustomShapeCount()}),
        AppTextFmt("file_dialog.preview.pending.brush_patterns", "Wzory: %d", {ADefinition.CustomPatternCount()}),
        AppTextFmt("file_dialog.preview.pending.brush_pattern_mode", "Tryb wzorow: %s", {mode}),
        AppTextFmt("file_dialog.preview.pending.serialized_size", "Rozmiar danych: %d znakow", {characters}),
    };
}

TBrushLibraryEditing::TBrushLibraryEditing(TBrushDefinition& ADefinition, TBrushChangedEvent AOnChanged)
    : FDefinition(ADefinition), FSnapshot(ADefinition.Clone()), FOnChanged(std::move(AOnChanged))
{
}

void TBrushLibraryEditing::Restore()
{
    // The snapshot is not renewed by the edits or by Import, so this goes back to the state at
    // construction however much was changed since, and can be repeated.
    FDefinition.Assign(FSnapshot.get());
    NotifyChanged();
}

int TBrushLibraryEditing::EntryCount(int APage) const
{
    return IsPatterns(APage) ? FDefinition.CustomPatternCount() : FDefinition.CustomShapeCount();
}

int TBrushLibraryEditing::SelectedIndex(int APage) const
{
    return IsPatterns(APage) ? FDefinition.SelectedCustomPatternIndex() : FDefinition.SelectedCustomShapeIndex();
}

// Changes the selection without notifying; Add and Duplicate call BitmapChanged themselves
// afterwards.
void TBrushLibraryEditing::SetSelectedIndex(int APage, int AIndex)
{
    if (IsPatterns(APage)) FDefinition.SetSelectedCustomPatternIndex(AIndex);
    else FDefinition.SetSelectedCustomShapeIndex(AIndex);
}

// Looks the entry up anew at each call. The callers treat null as nothing selected and leave the
// library as it is.
TBrushBitmapEntry* TBrushLibraryEditing::SelectedEntry(int APage)
{
    return IsPatterns(APage) ? FDefinition.GetCustomPatternEntry(SelectedIndex(APage))
                             : FDefinition.GetCustomShapeEntry(SelectedIndex(APage));
}

TBrushBitmap* TBrushLibraryEditing::SelectedBitmap(int APage)
{
    TBrushBitmapEntry* entry = SelectedEntry(APage);
    return entry != nullptr ? &entry->Bitmap() : nullptr;
}

void TBrushLibraryEditing::Add(int APage)
{
    TBrushBitmap bitmap;
    // A new entry is 8 x 8 with its anchor at (3, 3). A shape starts with that one cell set, a
    // pattern with no cell set here.
    bitmap.SetDimensions(8, 8, IsPatterns(APage));
    bitmap.SetAnchorX(3);
    bitmap.SetAnchorY(3);
    if (!IsPatterns(APage)) bitmap.SetBit(3, 3, true);
    // Counted before the entry is added, so with two patterns the next one is named "Wzor 3".
    const int number = EntryCount(APage) + 1;
    const int index =
        IsPatterns(APage)
            ? FDefinition.AddCustomPattern(AppTextFmt("brush.library.default_pattern", "Wzor %d", {number}), &bitmap)
            : FDefinition.AddCustomShape(AppTextFmt("brush.library.default_shape", "Ksztalt %d", {number}), &bitmap);
    SetSelectedIndex(APage, index);
    BitmapChanged(APage);
}

void TBrushLibraryEditing::Duplicate(int APage)
{
    const TBrushBitmapEntry* entry = SelectedEntry(APage);
    if (entry == nullptr) return;
    const std::string name = entry->Name() + AppText("brush.library.copy_suffix", " kopia");
    const int index = IsPatterns(APage) ? FDefinition.AddCustomPattern(name, &entry->Bitmap())
                                        : FDefinition.AddCustomShape(name, &entry->Bitmap());
    SetSelectedIndex(APage, index);
    BitmapChanged(APage);
}

void TBrushLibraryEditing::Rename(int APage, const std::string& AName)
{
    if (SelectedEntry(APage) == nullptr) return;
    // A name of blanks only is ignored and the old one stays; any other name is passed on with its
    // outer blanks.
    if (AName.find_first_not_of(" \t\r\n") == std::string::npos) return;
    if (IsPatterns(APage)) FDefinition.RenameCustomPattern(SelectedIndex(APage), AName);
    else FDefinition.RenameCustomShape(SelectedIndex(APage), AName);
    BitmapChanged(APage);
}

void TBrushLibraryEditing::Delete(int APage)
{
    if (SelectedEntry(APage) == nullptr) return;
    if (IsPatterns(APage)) FDefinition.DeleteCustomPattern(SelectedIndex(APage));
    else FDefinition.DeleteCustomShape(SelectedIndex(APage));
    BitmapChanged(APage);
}

void TBrushLibraryEditing::MoveBy(int APage, int ADelta)
{
    const int index = SelectedIndex(APage);
    // The target index is not checked here. The definition reports whether anything moved, and
    // without a move nobody is notified.
    const bool moved = IsPatterns(APage) ? FDefinition.MoveCustomPattern(index, index + ADelta)
                                         : FDefinition.MoveCustomShape(index, index + ADelta);
    if (moved) BitmapChanged(APage);
}

void TBrushLibraryEditing::Clear(int APage)
{
    TBrushBitmap* bitmap = SelectedBitmap(APage);
    if (bitmap == nullptr) return;
    bitmap->Clear(false);
    BitmapChanged(APage);
}

void TBrushLibraryEditing::Fill(int APage)
{
    TBrushBitmap* bitmap = SelectedBitmap(APage);
    if (bitmap == nullptr) return;
    // Only patterns in indexed mode hold colours of their own, so only they take the current
    // drawing colour, which a right click in GridPress can pick. Shapes and monochrome patterns
    // are simply switched on.
    if (IsPatterns(APage) && FDefinition.PatternMode() == TBrushPatternMode::bpmIndexed)
        bitmap->ClearCells(FDrawingColor);
    else
        bitmap->Clear(true);
    BitmapChanged(APage);
}

bool TBrushLibraryEditing::ApplyGeometry(int APage, const std::string& AWidthText, const std::string& AHeightText)
{
    const int width = SizeFieldValue(AWidthText);
    const int height = SizeFieldValue(AHeightText);
    // False means a size outside 1 to BrushLibraryMaxSize, and it is returned before the bitmap is
    // looked up. With valid sizes and nothing selected the result is true, though nothing changes
    // and no notification is sent.
    if (width < 1 || width > BrushLibraryMaxSize || height < 1 || height > BrushLibraryMaxSize) return false;
    TBrushBitmap* bitmap = SelectedBitmap(APage);
    if (bitmap == nullptr) return true;
    bitmap->ResizePreserve(width, height, false);
    BitmapChanged(APage);
    return true;
}

void TBrushLibraryEditing::SetPatternIndexed(bool AIndexed)
{
    FDefinition.SetPatternMode(AIndexed ? TBrushPatternMode::bpmIndexed : TBrushPatternMode::bpmMonochrome);
    BitmapChanged(PatternsPage);
}

TBrushLibraryEditing::TGridPress TBrushLibraryEditing::GridPress(int APage, bool AInside, int ACellX, int ACellY,
                                                                 bool ARightButton, bool AAnchorMode)
{
    TBrushBitmap* bitmap = SelectedBitmap(APage);
    if (bitmap == nullptr) return TGridPress::gpNone;
    if (AInside && AAnchorMode && !ARightButton) {
        bitmap->SetAnchorX(ACellX);
        bitmap->SetAnchorY(ACellY);
        // Ends any drawing, so that dragging on after moving the anchor does not paint cells
        // through GridMove.
        FDrawing = false;
        BitmapChanged(APage);
        return TGridPress::gpAnchorMoved;
    }
    // The right button picks a colour on the patterns page and erases on the shapes page, so this
    // case must return before the drawing cell is chosen below.
    if (IsPatterns(APage) && ARightButton) {
        if (!AInside) return TGridPress::gpNone;
        FDrawingColor = bitmap->GetCell(ACellX, ACellY);
        return TGridPress::gpPicked;
    }
    // Drawing starts even when the press falls outside the grid, so a drag can enter it and paint
    // from there. The cell value is settled now and kept for the whole drag.
    FDrawing = true;
    if (ARightButton) FDrawCell = BrushCellOff;
    else if (IsPatterns(APage) && FDefinition.PatternMode() == TBrushPatternMode::bpmIndexed)
        FDrawCell = FDrawingColor;
    else
        FDrawCell = BrushCellOn;
    if (AInside) {
        bitmap->SetCell(ACellX, ACellY, FDrawCell);
        BitmapChanged(APage);
    }
    return TGridPress::gpDrawing;
}

void TBrushLibraryEditing::GridMove(int APage, bool AInside, int ACellX, int ACellY)
{
    TBrushBitmap* bitmap = SelectedBitmap(APage);
    // The last test skips cells that already hold the value, so mouse moves within one cell do not
    // notify again. It must stay last, since it needs a bitmap and a cell inside the grid.
    if (!FDrawing || !AInside || bitmap == nullptr || bitmap->GetCell(ACellX, ACellY) == FDrawCell) return;
    bitmap->SetCell(ACellX, ACellY, FDrawCell);
    BitmapChanged(APage);
}

bool TBrushLibraryEditing::Import(const std::string& AFileName)
{
    // Listeners are told only when the load succeeds. The snapshot stays as it was, so Restore can
    // still undo an import.
    if (!LoadBrushLibraryFile(AFileName, &FDefinition)) return false;
    NotifyChanged();
    return true;
}

std::string TBrushLibraryEditing::LibraryText() const { return FormatBrushLibrary(&FDefinition); }

void TBrushLibraryEditing::Export(const std::string& AFileName) const { SaveBrushLibraryFile(AFileName, &FDefinition); }

// The common end of the page edits, including renames and mode changes that touch no cell. For
// shapes the definition is told first, so that CustomShapeChanged has run by the time the owner's
// callback reads it.
void TBrushLibraryEditing::BitmapChanged(int APage)
{
    if (!IsPatterns(APage)) FDefinition.CustomShapeChanged();
    NotifyChanged();
}

void TBrushLibraryEditing::NotifyChanged()
{
    // The callback is optional; without one the edits still apply.
    if (FOnChanged) FOnChanged();
}

} // namespace orvik

#pragma once
// Plain rules of the brush popups and the brush library editor: the file choices the editor asks
// its owner for, the cell grid's geometry, the colour buttons and the editing steps of one page.
#include "model/BrushDefinition.h"
#include "model/BrushPreviewPalette.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

// Told after every change of the brush, so the canvas cursor and the previews follow.
using TBrushChangedEvent = std::function<void()>;

// The program's file dialog as the editor sees it (it sits below the dialog's library); an empty
// slot means no file can be chosen and the button does nothing.
struct TBrushLibraryFileSlots {
    // A library file to read; false when nothing was chosen.
    std::function<bool(std::string& AFileName)> ChooseOpenFileName;
    // Where to write ADefinition, whose library text is AText (for the dialog's preview of the
    // file about to be written); false when nothing was chosen.
    std::function<bool(const TBrushDefinition& ADefinition, const std::string& AText, std::string& AFileName)>
        ChooseSaveFileName;
};

} // namespace orvik

namespace orvik {

// Where a bitmap of AWidth x AHeight cells sits on a grid of AGridWidth x AGridHeight pixels:
// square cells with a 10-pixel margin, centred.
struct TBrushGridGeometry {
    int CellSize = 1;
    int OriginX = 0;
    int OriginY = 0;
};
TBrushGridGeometry BrushGridGeometry(int AWidth, int AHeight, int AGridWidth, int AGridHeight);
// False when the point lies outside the bitmap.
bool BrushGridCellAtPoint(const TBrushGridGeometry& AGeometry, int AWidth, int AHeight, int AX, int AY, int& ACellX,
                          int& ACellY);

// The colour buttons of the patterns page: 0..15 the slots, 16 the active colour, 17 transparent.
inline constexpr int PatternColorButtonCount = 18;
// -1 for the values that are never stored.
int PatternColorButtonIndex(std::uint8_t AValue);
std::uint8_t PatternColorButtonValue(int AIndex);

// What the cell information label says of a cell value.
std::string BrushCellInfoText(std::uint8_t AValue);
// The name of a drawing colour ("Aktywny kolor", "Przezroczystosc", "Indeks koloru 5").
std::string BrushDrawingColorName(std::uint8_t AValue);
// The information lines of the save dialog's preview of a library about to be written as AText.
std::vector<std::string> BrushLibraryPendingLines(const TBrushDefinition& ADefinition, const std::string& AText);

// The editing steps of the library editor on the live brush, page 0 the custom shapes and page 1
// the custom patterns. Every step that changes the brush reports it; the window only shows.
class TBrushLibraryEditing {
public:
    // Keeps a copy of the brush as it is now, for Restore.
    TBrushLibraryEditing(TBrushDefinition& ADefinition, TBrushChangedEvent AOnChanged);

    TBrushDefinition& Definition() { return FDefinition; }
    // Puts the brush back as it was at construction, size and kinds included, and reports it.
    void Restore();

    int EntryCount(int APage) const;
    // The entry shown on the page: the brush's selected custom shape or pattern, -1 for none.
    int SelectedIndex(int APage) const;
    void SetSelectedIndex(int APage, int AIndex);
    TBrushBitmapEntry* SelectedEntry(int APage);
    TBrushBitmap* SelectedBitmap(int APage);

    void Add(int APage);
    void Duplicate(int APage);
    // A blank name changes nothing.
    void Rename(int APage, const std::string& AName);
    void Delete(int APage);
    void MoveBy(int APage, int ADelta);
    void Clear(int APage);
    void Fill(int APage);
    // False, with nothing changed, when a size is not a number in 1..BrushLibraryMaxSize.
    bool ApplyGeometry(int APage, const std::string& AWidthText, const std::string& AHeightText);
    void SetPatternIndexed(bool AIndexed);

    // The value drawn on the patterns page in indexed mode.
    std::uint8_t DrawingColor() const { return FDrawingColor; }
    void SetDrawingColor(std::uint8_t AValue) { FDrawingColor = AValue; }

    enum class TGridPress : std::uint8_t { gpNone, gpAnchorMoved, gpPicked, gpDrawing };
    // A press on the grid, with the cell when AInside. The anchor mode places the anchor with the
    // left button; the right button picks a colour on the patterns page and erases elsewhere.
    TGridPress GridPress(int APage, bool AInside, int ACellX, int ACellY, bool ARightButton, bool AAnchorMode);
    // While drawing, paints the cell under the mouse.
    void GridMove(int APage, bool AInside, int ACellX, int ACellY);
    void GridRelease() { FDrawing = false; }

    // Replaces the whole brush from a library file; false, with the brush unchanged, for content
    // that is no library. File errors raise.
    bool Import(const std::string& AFileName);
    std::string LibraryText() const;
    void Export(const std::string& AFileName) const;

    // Tell the brush's views that the page's bitmap changed.
    void BitmapChanged(int APage);
    void NotifyChanged();

private:
    TBrushDefinition& FDefinition;
    std::unique_ptr<TBrushDefinition> FSnapshot;
    TBrushChangedEvent FOnChanged;
    std::uint8_t FDrawingColor = BrushCellOn;
    bool FDrawing = false;
    std::uint8_t FDrawCell = BrushCellOn;
};

inline constexpr int BrushLibraryMaxSize = 32;

} // namespace orvik

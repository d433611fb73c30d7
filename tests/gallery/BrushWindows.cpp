// The brush popups and the brush library editor with a brush that has custom entries.
#include "Gallery.h"

#include "canvas/ui/BrushLibraryDialog.h"
#include "canvas/ui/BrushPopups.h"
#include "platform/qt/PopupForm.h"

#include <QDialog>

namespace orvik::gallery {
namespace {

// A brush with a drawn shape and two patterns, one of them in colours; freed with the window.
TBrushDefinition* SampleBrush(QWidget* AWindow, TBrushDefinition* ABrush)
{
    // The signal comes from the QObject base destructor, after the window's own destructor has
    // finished, so code that still reads the brush while the window closes finds it alive.
    QObject::connect(AWindow, &QObject::destroyed, [ABrush] { delete ABrush; });
    return ABrush;
}

TBrushDefinition* NewSampleBrush()
{
    auto* brush = new TBrushDefinition;
    brush->SetSize(5);
    TBrushBitmap star;
    star.SetDimensions(7, 7, false);
    // Each pass sets one cell of the middle row, the middle column and both diagonals: i = 0 gives
    // (0,3), (3,0), (0,0) and (6,0), and at i = 3 all four calls meet in the centre cell (3,3).
    for (int i = 0; i < 7; ++i) {
        star.SetBit(i, 3, true);
        star.SetBit(3, i, true);
        star.SetBit(i, i, true);
        star.SetBit(6 - i, i, true);
    }
    brush->RenameCustomShape(0, "Gwiazda");
    brush->SetCustomShape(&star);
    brush->SetShapeKind(TBrushShapeKind::bskCustom);
    TBrushBitmap bricks;
    bricks.SetDimensions(8, 4, true);
    // Fills the last of the four rows with value 2; the calls below then switch off two cells in
    // column 3 and put value 3 at the end of row 2.
    for (int x = 0; x < 8; ++x) bricks.SetCell(x, 3, 2);
    bricks.SetCell(3, 0, BrushCellOff);
    bricks.SetCell(3, 1, BrushCellOff);
    bricks.SetCell(7, 2, 3);
    brush->RenameCustomPattern(0, "Cegly");
    brush->SetCustomPattern(&bricks);
    brush->AddCustomPattern("Kropki", nullptr);
    brush->SetPatternMode(TBrushPatternMode::bpmIndexed);
    brush->SetPatternKind(TBrushPatternKind::bpkChecker50);
    return brush;
}

TBrushPreviewPalette SamplePalette()
{
    TBrushPreviewPalette palette = ResetBrushPreviewPalette(RGBToColor(0xE0, 0xC0, 0x40));
    // Leaves entries 0 to 3 as the reset set them and marks 4 to 15 as not available, so the
    // values 2 and 3 used by the bricks stay within the range left alone.
    for (int i = 4; i < 16; ++i) palette.Available[i] = false;
    return palette;
}

// Makes a new brush for each window and passes it to ABuild by reference. The brush is on the heap
// because the window goes on using it after this function returns, and it is tied to the window
// only once ABuild has returned one.
template <typename F>
std::unique_ptr<QWidget> WithBrush(F ABuild)
{
    TBrushDefinition* brush = NewSampleBrush();
    QWidget* window = ABuild(*brush);
    SampleBrush(window, brush);
    return std::unique_ptr<QWidget>(window);
}

} // namespace

std::unique_ptr<QWidget> BuildBrushOptionsPopup()
{
    return WithBrush([](TBrushDefinition& ABrush) {
        return CreateBrushOptionsPopup(nullptr, ABrush, 1, 16, SamplePalette(), {}, {});
    });
}

std::unique_ptr<QWidget> BuildBrushQuickShapes()
{
    return WithBrush([](TBrushDefinition& ABrush) {
        return CreateQuickBrushPopup(nullptr, ABrush, SamplePalette(), TBrushQuickKind::bqkShape);
    });
}

std::unique_ptr<QWidget> BuildBrushQuickPatterns()
{
    return WithBrush([](TBrushDefinition& ABrush) {
        return CreateQuickBrushPopup(nullptr, ABrush, SamplePalette(), TBrushQuickKind::bqkPattern);
    });
}

std::unique_ptr<QWidget> BuildBrushLibraryShapes()
{
    return WithBrush([](TBrushDefinition& ABrush) {
        return CreateBrushLibraryEditor(nullptr, ABrush, SamplePalette(), {}, BrushLibraryShapesPage, {});
    });
}

std::unique_ptr<QWidget> BuildBrushLibraryPatterns()
{
    return WithBrush([](TBrushDefinition& ABrush) {
        return CreateBrushLibraryEditor(nullptr, ABrush, SamplePalette(), {}, BrushLibraryPatternsPage, {});
    });
}

} // namespace orvik::gallery

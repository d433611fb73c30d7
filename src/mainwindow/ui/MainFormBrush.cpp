// The brush previews of the bottom bar open the quick lists and the brush library editor.
#include "mainwindow/ui/MainForm.h"

#include "canvas/ui/BrushLibraryDialog.h"
#include "canvas/ui/BrushPopups.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "mainwindow/coordinators/BrushLibraryFileRequests.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"

#include <filesystem>
#include <system_error>

namespace orvik {

namespace {

// The program's file dialog for the brush library; empty until the dialog window is linked in,
// and the editor's import and export do nothing meanwhile.
TOrvFileDialogRunner BrushFileDialogRunner(QWidget*) { return {}; }

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

} // namespace

TBrushLibraryFileSlots TMainForm::BrushLibraryFiles()
{
    return BrushLibraryFileSlots(BrushFileDialogRunner(this), CurrentFolder);
}

void TMainForm::ConnectBrushPopups()
{
    TMainUiBrushHooks hooks;
    hooks.PaintBrushPreview = [](QPainter& ACanvas, const QRect& AArea, const TBrushDefinition& ABrush,
                                 const TBrushPreviewPalette& APalette) {
        // The shell hands over a clone of its own; painting only fills its offset cache.
        PaintBrushPreview(ACanvas, AArea, const_cast<TBrushDefinition*>(&ABrush), APalette);
    };
    hooks.EditBrushLibraryShapes = [this](QWidget* AOwner, TBrushDefinition& ABrush,
                                          const TBrushPreviewPalette& APalette, const std::function<void()>& AChanged) {
        return EditBrushLibraryShapes(AOwner, &ABrush, APalette, AChanged, BrushLibraryFiles());
    };
    hooks.EditBrushLibraryPatterns = [this](QWidget* AOwner, TBrushDefinition& ABrush,
                                            const TBrushPreviewPalette& APalette,
                                            const std::function<void()>& AChanged) {
        return EditBrushLibraryPatterns(AOwner, &ABrush, APalette, AChanged, BrushLibraryFiles());
    };
    hooks.ShowQuickBrushShapePopup = [](QWidget* AOwner, QWidget* ABox, TBrushDefinition& ABrush,
                                        const TBrushPreviewPalette& APalette) {
        return ShowQuickBrushShapePopup(AOwner, ABox, &ABrush, APalette);
    };
    hooks.ShowQuickBrushPatternPopup = [](QWidget* AOwner, QWidget* ABox, TBrushDefinition& ABrush,
                                          const TBrushPreviewPalette& APalette) {
        return ShowQuickBrushPatternPopup(AOwner, ABox, &ABrush, APalette);
    };
    FUiShell->SetBrushHooks(std::move(hooks));
}

} // namespace orvik

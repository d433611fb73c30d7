/*
 * Describes the brush library's open and save choices as file dialog requests and wraps them in
 * two slots for the editor. A slot builds its request only when it is called, then passes it to
 * the runner together with the caller's file name string.
 */
#include "mainwindow/coordinators/BrushLibraryFileRequests.h"

#include "filedialog/FileActions.h"
#include "filedialog/OrvFileDialogNames.h"

#include <memory>
#include <utility>

namespace orvik {

TOrvFileDialogRequest BrushLibraryOpenRequest(const std::string& AInitialFolder)
{
    return BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmOpen, TOrvFileFormatId::offBrushLibrary,
                                     "file_dialog.open.title", "brush_library.open", AInitialFolder, std::string());
}

TOrvFileDialogRequest BrushLibrarySaveRequest(const std::string& AInitialFolder, const TBrushDefinition& ADefinition,
                                              const std::string& AText)
{
    // The library is not in a file yet, so the preview source is given the lines built from the
    // definition and the text itself.
    return BuildSelectOrvFileRequest(
        TOrvFileDialogMode::ofdmSave, TOrvFileFormatId::offBrushLibrary, "file_dialog.save_as.title",
        "brush_library.save", AInitialFolder, "pedzle.orvbrush", std::string(),
        std::make_shared<TStructuredPendingFilePreviewSource>(TOrvFileFormatId::offBrushLibrary,
                                                              BrushLibraryPendingLines(ADefinition, AText), AText,
                                                              std::string()));
}

TBrushLibraryFileSlots BrushLibraryFileSlots(TOrvFileDialogRunner ARunner,
                                             std::function<std::string()> ACurrentFolder)
{
    TBrushLibraryFileSlots fileSlots;
    if (!ARunner) return fileSlots;
    // The folder is asked for at each call, so a dialog starts in the folder current at that
    // moment. An empty callback gives an empty folder, as calling it would throw.
    auto folder = [ACurrentFolder] { return ACurrentFolder ? ACurrentFolder() : std::string(); };
    fileSlots.ChooseOpenFileName = [ARunner, folder](std::string& AFileName) {
        return RunSelectOrvFile(ARunner, BrushLibraryOpenRequest(folder()), AFileName);
    };
    fileSlots.ChooseSaveFileName = [ARunner, folder](const TBrushDefinition& ADefinition, const std::string& AText,
                                                 std::string& AFileName) {
        return RunSelectOrvFile(ARunner, BrushLibrarySaveRequest(folder(), ADefinition, AText), AFileName);
    };
    return fileSlots;
}

} // namespace orvik

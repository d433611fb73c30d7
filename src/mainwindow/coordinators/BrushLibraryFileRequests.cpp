#include "mainwindow/coordinators/BrushLibraryFileRequests.h"

#include "platform/AppText.h"

#include <memory>
#include <utility>

namespace orvik {

namespace {

TOrvFileDialogRequest BrushLibraryRequest(TOrvFileDialogMode AMode, const std::string& AInitialFolder)
{
    TOrvFileDialogRequest request;
    request.Mode = AMode;
    request.InitialDirectory = AInitialFolder;
    const TOrvFileFormatDescriptor library = OrvFileFormatInfo(TOrvFileFormatId::offBrushLibrary);
    AddOrvFileFilter(request.Filters, TOrvFileFormatId::offBrushLibrary, AppText(library.TextId, library.DefaultDisplayName),
                     OrvFileFormatMask(TOrvFileFormatId::offBrushLibrary));
    if (AMode == TOrvFileDialogMode::ofdmOpen) {
        const TOrvFileFormatDescriptor all = OrvFileFormatInfo(TOrvFileFormatId::offAllFiles);
        AddOrvFileFilter(request.Filters, TOrvFileFormatId::offAllFiles, AppText(all.TextId, all.DefaultDisplayName),
                         OrvFileFormatMask(TOrvFileFormatId::offAllFiles));
    }
    request.DefaultFilterId = TOrvFileFormatId::offBrushLibrary;
    request.DefaultExtension = library.DefaultExtension;
    return request;
}

bool ChosenFile(const TOrvFileDialogRunner& ARunner, const TOrvFileDialogRequest& ARequest, std::string& AFileName)
{
    TOrvFileDialogResult result;
    if (!ARunner(ARequest, result) || result.FileNames.empty()) return false;
    AFileName = result.FileNames.front();
    return true;
}

} // namespace

TOrvFileDialogRequest BrushLibraryOpenRequest(const std::string& AInitialFolder)
{
    TOrvFileDialogRequest request = BrushLibraryRequest(TOrvFileDialogMode::ofdmOpen, AInitialFolder);
    request.ContextId = "brush_library.open";
    request.TitleTextId = "file_dialog.open.title";
    return request;
}

TOrvFileDialogRequest BrushLibrarySaveRequest(const std::string& AInitialFolder, const TBrushDefinition& ADefinition,
                                              const std::string& AText)
{
    TOrvFileDialogRequest request = BrushLibraryRequest(TOrvFileDialogMode::ofdmSave, AInitialFolder);
    request.ContextId = "brush_library.save";
    request.TitleTextId = "file_dialog.save_as.title";
    request.SuggestedFileName = "pedzle.orvbrush";
    request.PendingPreviewSource = std::make_shared<TStructuredPendingFilePreviewSource>(
        TOrvFileFormatId::offBrushLibrary, BrushLibraryPendingLines(ADefinition, AText), AText, std::string());
    return request;
}

TBrushLibraryFileSlots BrushLibraryFileSlots(TOrvFileDialogRunner ARunner,
                                             std::function<std::string()> ACurrentFolder)
{
    TBrushLibraryFileSlots fileSlots;
    if (!ARunner) return fileSlots;
    auto folder = [ACurrentFolder] { return ACurrentFolder ? ACurrentFolder() : std::string(); };
    fileSlots.ChooseOpenFileName = [ARunner, folder](std::string& AFileName) {
        return ChosenFile(ARunner, BrushLibraryOpenRequest(folder()), AFileName);
    };
    fileSlots.ChooseSaveFileName = [ARunner, folder](const TBrushDefinition& ADefinition, const std::string& AText,
                                                 std::string& AFileName) {
        return ChosenFile(ARunner, BrushLibrarySaveRequest(folder(), ADefinition, AText), AFileName);
    };
    return fileSlots;
}

} // namespace orvik

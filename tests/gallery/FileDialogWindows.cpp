// The file dialog on a generated folder: opening in the list and in the thumbnail view, saving with
// a preview of the file about to be written, and a raw data file selected with its options shown.
#include "Gallery.h"

#include "model/BrushDefinition.h"
#include "filedialog/OrvPendingFilePreview.h"
#include "filedialog/ui/OrvFileDialog.h"
#include "filedialog/ui/OrvFileDialogPreviewSide.h"
#include "mainwindow/coordinators/BrushLibraryFileRequests.h"
#include "platform/AppText.h"
#include "platform/qt/PopupForm.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <fstream>

namespace orvik::gallery {
namespace {

// Returns the path of a new folder that is removed from the disk when AOwner is destroyed, so the
// path is of no use after that.
std::string MakeSampleFolder(QObject& AOwner)
{
    auto* folder = new QTemporaryDir;
    QObject::connect(&AOwner, &QObject::destroyed, [folder] { delete folder; });
    const std::string root = folder->path().toStdString();
    for (const char* name : {"fonts", "screens"}) QDir(folder->path()).mkdir(QString::fromLatin1(name));
    const std::pair<const char*, int> files[] = {{"title.orv", 9214}, {"intro.png", 4120}, {"logo.bin", 7680},
                                                 {"notes.txt", 812},   {"game.xex", 20480}, {"colors.act", 768}};
    // The files have only their names and sizes in common with real ones: each is filled with the
    // byte 0x1B. The temporary stream closes at the end of its statement, so the sizes are final
    // before the dialog lists the folder.
    for (const auto& [name, size] : files) std::ofstream(root + "/" + name, std::ios::binary) << std::string(static_cast<std::size_t>(size), '\x1b');
    return root;
}

void WaitForPreviews(TOrvFileDialogController& AController)
{
    const QDeadlineTimer deadline(5000);
    // Keeps the event loop turning so that finished previews can reach the dialog before it is
    // pictured; gives up after five seconds without an error.
    while (AController.PreviewSide()->HasWorkers() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

std::unique_ptr<QWidget> BuildOpenDialog(int AView, const char* ASelected)
{
    TOrvFileDialogRequest request;
    request.Mode = TOrvFileDialogMode::ofdmOpen;
    request.ContextId = "gallery.open";
    for (TOrvFileFormatId id : {TOrvFileFormatId::offAllFiles, TOrvFileFormatId::offProject, TOrvFileFormatId::offPng})
        AddOrvFileFilter(request.Filters, id, AppText(OrvFileFormatInfo(id).TextId, OrvFileFormatInfo(id).DefaultDisplayName),
                         OrvFileFormatMask(id));
    request.DefaultFilterId = TOrvFileFormatId::offAllFiles;
    auto* controller = new TOrvFileDialogController(nullptr, request);
    // The controller is not deleted here: it is a child of this window, where
    // BuildFileDialogViewPopup finds it again, and goes with it.
    std::unique_ptr<QDialog> window = controller->TakeWindow();
    // The folder needs the window as its owner, so it can be made only now, after the controller;
    // NavigateTo then takes the dialog there.
    request.InitialDirectory = MakeSampleFolder(*window);
    controller->NavigateTo(request.InitialDirectory);
    controller->SetView(AView);
    if (ASelected != nullptr) {
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("OrvFileDialogFileList"));
        // Compares whole names in the first column. A name that is not in the list leaves the
        // selection alone.
        const QList<QTreeWidgetItem*> found = list->findItems(QString::fromLatin1(ASelected), Qt::MatchExactly);
        if (!found.isEmpty()) list->setCurrentItem(found.first());
        controller->PreviewSide()->RefreshPreview();
    }
    WaitForPreviews(*controller);
    return window;
}

} // namespace

std::unique_ptr<QWidget> BuildFileDialogOpenList() { return BuildOpenDialog(0, "title.orv"); }

std::unique_ptr<QWidget> BuildFileDialogOpenThumbnails() { return BuildOpenDialog(1, nullptr); }

std::unique_ptr<QWidget> BuildFileDialogRawOptions() { return BuildOpenDialog(0, "logo.bin"); }

// The view button's popup; the dialog behind it stays hidden and goes with it.
std::unique_ptr<QWidget> BuildFileDialogViewPopup()
{
    std::unique_ptr<QWidget> dialog = BuildOpenDialog(1, nullptr);
    auto* controller = dialog->findChild<TOrvFileDialogController*>();
    std::unique_ptr<TRetroPopupForm> popup = controller->CreateViewOptionsPopup();
    // The popup must be free of any parent first, since the dialog becomes its child next; the
    // other way round the two could end up owning each other. Passing the flags on keeps both as
    // windows of their own.
    popup->setParent(nullptr, popup->windowFlags());
    dialog->setParent(popup.get(), dialog->windowFlags());
    // From here Qt deletes the dialog with the popup, so the unique_ptr has to let go or it would
    // be deleted twice.
    dialog.release();
    return popup;
}

std::unique_ptr<QWidget> BuildFileDialogSave()
{
    // The brush library's own request: its filter names and preview lines in the chosen language.
    TBrushDefinition brushes;
    // The text stands for the library about to be saved; no such file exists in the folder.
    TOrvFileDialogRequest request =
        BrushLibrarySaveRequest({}, brushes, "ORV-BRUSH-LIBRARY\nbrush 1: circle 3 px\nbrush 2: square 5 px");
    request.ContextId = "gallery.save";
    request.SuggestedFileName = "brushes";
    auto* controller = new TOrvFileDialogController(nullptr, request);
    std::unique_ptr<QDialog> window = controller->TakeWindow();
    controller->NavigateTo(MakeSampleFolder(*window));
    WaitForPreviews(*controller);
    return window;
}

} // namespace orvik::gallery

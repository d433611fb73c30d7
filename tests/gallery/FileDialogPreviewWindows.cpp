/*
 * Builds the file dialog's preview side on its own, without the dialog's controller, for two
 * gallery pictures. A temporary folder holds one file, a port of lambdas answers the questions
 * about the format, selection and path, and a registry with a single provider supplies the pages.
 * The builder starts the preview and then runs the event loop until the workers are done or time
 * is up.
 */
#include "Gallery.h"

#include "filedialog/OrvFilePreview.h"
#include "filedialog/ui/OrvFileDialogPreviewSide.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "shell/IconLayout.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/RetroControls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QTemporaryDir>

#include <fstream>

namespace orvik::gallery {
namespace {

// Three pages of stripes in different colours, as a multi-page file would give.
class TStripesProvider : public IOrvFilePreviewProvider {
public:
    // Takes any request, and LoadPreview ignores it too, so neither the file's name nor its bytes
    // affect the pages.
    bool CanPreview(const TOrvFilePreviewRequest&) const override { return true; }
    void LoadPreview(const TOrvFilePreviewRequest&, TOrvFilePreviewModel& AModel) const override
    {
        const std::uint8_t colours[3][3] = {{0x40, 0x80, 0xF0}, {0x30, 0xD0, 0x40}, {0xE0, 0x50, 0x50}};
        for (int p = 0; p < 3; ++p) {
            TOrvFilePreviewPage* page = AModel.AddPage(p == 0 ? "Screen" : "");
            const int width = 160, height = 96;
            // Three bytes a pixel, row by row: 160 * 96 * 3 = 46080. The colours alternate in
            // squares of 8 by 8 pixels, full and one third. Pixel (8, 0) starts at byte 24 and
            // lies in a dark square, so page 0 gets 21, 42, 80 there.
            TPreviewPixels pixels(static_cast<std::size_t>(width * height * 3));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        pixels[static_cast<std::size_t>((y * width + x) * 3 + c)] =
                            ((x / 8 + y / 8) % 2 == 0) ? colours[p][c] : static_cast<std::uint8_t>(colours[p][c] / 3);
            page->SetImageWidth(width);
            page->SetImageHeight(height);
            page->SetImagePixels(std::move(pixels));
        }
        // The lines in the chosen language, as the program's providers word them.
        AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.graphics_mode", "Tryb"),
                                             PreviewGraphicsModeName(TAtariGraphicsMode::agmFourColorWide)}));
        // The 3 is written out, so it has to change together with the loop's page count.
        AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.screens", "Ekrany"), 3}));
        AModel.SetState(TOrvFilePreviewState::ofpsReady);
    }
};

// The panel at the right of an otherwise empty dialog body, with one file selected and its preview loaded.
std::unique_ptr<QWidget> BuildPreviewPanelWindow(const std::string& AFileName, TOrvFileFormatId AFormat)
{
    auto window = std::make_unique<QWidget>();
    ExcludeFromLocalization(window.get());
    ApplyRetroPanelStyle(window.get());
    auto* folder = new QTemporaryDir;
    // Deleting the QTemporaryDir also removes the folder and the file in it from the disk.
    QObject::connect(window.get(), &QObject::destroyed, [folder] { delete folder; });
    TOrvFileEntry entry;
    entry.Name = AFileName;
    entry.FullPath = folder->filePath(QString::fromStdString(AFileName)).toStdString();
    // Must equal the number of bytes written below, as the entry is filled by hand and not read
    // from the disk.
    entry.Size = 7680;
    std::ofstream(entry.FullPath, std::ios::binary) << std::string(7680, '\x1b');

    auto* sheet = new TIconBitmap;
    LoadRetroIconSheet(*sheet);
    QObject::connect(window.get(), &QObject::destroyed, [sheet] { delete sheet; });
    TOrvFileDialogPreviewPort port;
    // The lambdas may be called after this function has returned, so they hold copies; the sheet
    // is held by pointer and lives until the window is destroyed.
    port.CurrentFormat = [AFormat] { return AFormat; };
    port.SelectedFilterId = [] { return TOrvFileFormatId::offAllFiles; };
    port.SelectedEntry = [entry] { return std::optional<TOrvFileEntry>(entry); };
    port.TypedPath = [entry] { return entry.FullPath; };
    port.PreviewPanelVisible = [] { return true; };
    port.PaintIcon = [sheet](QAbstractButton* AButton, std::int32_t AIconId) {
        const auto id = static_cast<TIconButtonId>(AIconId);
        PaintIconButton(AButton, *sheet, id, false, true, 0, TIconColorMode::icmOriginal, DefaultIconIndex(id));
    };
    auto registry = std::make_shared<TOrvFilePreviewRegistry>();
    registry->RegisterProvider(std::make_shared<TStripesProvider>());
    auto* side = new TOrvFileDialogPreviewSide(window.get(), TOrvFileDialogRequest(), port, registry);
    auto* layout = new QHBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and so pushes the panel to the right edge.
    layout->addStretch(1);
    layout->addWidget(side->PreviewPanel());
    window->resize(420, 480);

    side->UpdateRawOptions();
    side->RefreshPreview();
    const QDeadlineTimer deadline(5000);
    // Each pass handles events for up to 20 ms. Workers still busy after five seconds do not stop
    // the build: the window is returned as it stands.
    while (side->HasWorkers() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window;
}

} // namespace

std::unique_ptr<QWidget> BuildFileDialogPreviewPanel()
{
    return BuildPreviewPanelWindow("intro.orv", TOrvFileFormatId::offAllFiles);
}

std::unique_ptr<QWidget> BuildFileDialogRawOptionsPanel()
{
    // Only the current format differs from the other sample; the selected filter stays at all
    // files.
    return BuildPreviewPanelWindow("title.bin", TOrvFileFormatId::offPackedData);
}

} // namespace orvik::gallery

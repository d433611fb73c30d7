// Guides and the thumbnail for the gallery: the main window with guides on its rulers and the
// thumbnail docked at the left, the guides popup, the floating thumbnail and its options popup.
#include "Gallery.h"

#include "canvas/Canvas.h"
#include "canvas/EditorRenderer.h"
#include "canvas/ui/CanvasGuideOptionsDialog.h"
#include "canvas/ui/ThumbnailWindow.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/coordinators/MainThumbnailCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "mainwindow/ui/MainForm.h"
#include "model/AtariColorModel.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariPalette.h"
#include "model/CanvasGuides.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtCanvasSurface.h"
#include "shell/ui/IconButtonPainter.h"

#include <QPainter>
#include <QTreeWidget>

#include <filesystem>
#include <sstream>

namespace orvik::gallery {

namespace {

// Passes the computed PAL colours through the stream loader as bytes in memory, so no palette file
// is needed.
TAtariPalette PalPalette()
{
    TAtariPalette palette;
    const TActPaletteData pal = ComputeAtariPalette(TAtariVideoStandard::avsPAL);
    std::istringstream act(std::string(pal.begin(), pal.end()));
    palette.LoadFromActStream(act, "PAL");
    return palette;
}

// Diagonal bands of the four colours.
void DrawBands(TPixelImage& AImage)
{
    // The sum x + y picks the colour, which changes every 12 pixels along a row: sums 0 to 11 give
    // 0, 12 to 23 give 1, and 48 starts again at 0. Each row down shifts the bands one pixel to
    // the left.
    for (int y = 0; y < AImage.Height(); ++y)
        for (int x = 0; x < AImage.Width(); ++x) AImage.SetPixel(x, y, static_cast<std::uint8_t>(((x + y) / 12) % 4));
}

} // namespace

std::unique_ptr<QWidget> BuildMainFormGuides()
{
    std::unique_ptr<QWidget> window = BuildMainForm();
    // The cast is unchecked and holds only while BuildMainForm returns a TMainForm behind its
    // QWidget pointer.
    auto* form = static_cast<TMainForm*>(window.get());
    TCanvasGuideCollection& guides = form->Session().ActiveScreenContext().ActiveScreen()->Guides();
    guides.Add(TCanvasGuideOrientation::cgoVertical, 40);
    // Only the id is kept, as the next Add changes the collection again and the selection asks for
    // nothing more.
    const std::uint32_t selected = guides.Add(TCanvasGuideOrientation::cgoVertical, 80).Id();
    guides.Add(TCanvasGuideOrientation::cgoHorizontal, 96);
    form->CanvasGuideCoordinator().SelectCanvasGuide(selected);
    form->ToggleThumbnailCommand();
    form->ThumbnailCoordinator().DockAction(TWorkspaceDockAction::wdaLeft);
    return window;
}

std::unique_ptr<QWidget> BuildCanvasGuidesPopupWindow()
{
    // The guides and the shell are on the heap because the popup goes on using them after this
    // function returns.
    auto* guides = new TCanvasGuideCollection;
    guides->Add(TCanvasGuideOrientation::cgoVertical, 40);
    guides->Add(TCanvasGuideOrientation::cgoHorizontal, 96);
    guides->Add(TCanvasGuideOrientation::cgoVertical, 120);
    auto* shell = new TMainUiShell(false);
    // The embedded layout, as the window has it without a layout file.
    shell->LoadConfig(std::filesystem::path(ORVIK_GALLERY_DIR) / "no-such-layout.ini");
    TCanvasGuidePopupShell popupShell;
    // Runs whenever a button paints itself, so it holds the shell's pointer by value; a reference
    // to the local variable would dangle by then.
    popupShell.PaintGlyph = [shell](QAbstractButton* AButton, TIconButtonId AId, bool AEnabled) {
        PaintIconButton(AButton, shell->Atlas(), AId, false, AEnabled, RGBToColor(255, 255, 255),
                        TIconColorMode::icmOriginal, shell->GetIconIndex(AId));
    };
    std::unique_ptr<QWidget> popup(BuildCanvasGuidesPopup(nullptr, guides, {}, popupShell).release());
    auto* list = popup->findChild<QTreeWidget*>("CanvasGuidesListView");
    // Row 1 is the second one, hence the test for more than one row.
    if (list != nullptr && list->topLevelItemCount() > 1) list->topLevelItem(1)->setSelected(true);
    // Ties both objects to the popup's life: they go when it is destroyed, whoever destroys it.
    QObject::connect(popup.get(), &QObject::destroyed, [guides, shell] {
        delete guides;
        delete shell;
    });
    return popup;
}

namespace {

// What the thumbnail's paint handler reads, kept together so that one captured pointer reaches it
// all.
struct TThumbnailSample {
    TPixelImage Image{160, 96};
    TAtariPalette Palette = PalPalette();
    std::unique_ptr<TThumbnailWindow> Window;
};

} // namespace

std::unique_ptr<QWidget> BuildFloatingThumbnail()
{
    auto* sample = new TThumbnailSample;
    DrawBands(sample->Image);
    TThumbnailWindowEvents events;
    // The handler is set up before the window exists, so it captures the sample and looks up
    // Window only when it paints, which needs the assignment below to have happened.
    events.OnPaint = [sample](TRetroPaintBox* ABox) {
        // The picture is drawn into an image of the box's size and then copied to the box in one
        // step.
        QImage buffer(ABox->size(), QImage::Format_RGB32);
        {
            // The inner block ends the canvas and the surface before the buffer is drawn, so
            // nothing is still painting on it.
            TQtCanvasSurface surface(buffer, ABox->font());
            TCanvas canvas(surface);
            TScreenPictureInput input;
            input.OutputWidth = ABox->width();
            input.OutputHeight = ABox->height();
            input.Image = &sample->Image;
            input.Palette = &sample->Palette;
            input.GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
            input.ColorRegisters = DefaultColorRegisters();
            input.Scale = sample->Window->PixelSize();
            // Keep this in step with the 2 given to UpdateImageSize below, or the picture and the
            // window's size would follow different proportions.
            input.AspectX = 2;
            // Lies inside the 160 x 96 image, so the yellow frame can be seen whole.
            input.ViewRect = {30, 20, 110, 70};
            input.ViewRectColor = RGBToColor(255, 255, 0);
            PaintScreenPicture(canvas, input);
        }
        ABox->Canvas()->drawImage(0, 0, buffer);
    };
    sample->Window = std::make_unique<TThumbnailWindow>(nullptr, 1, false, events);
    // The size is set before the window is shown, so its first paint already has the right scale.
    sample->Window->UpdateImageSize(160, 96, 2, 1);
    sample->Window->ShowNear(nullptr);
    std::unique_ptr<QWidget> form(sample->Window->Form());
    QObject::connect(form.get(), &QObject::destroyed, [sample] { delete sample; });
    return form;
}

std::unique_ptr<QWidget> BuildThumbnailOptionsPopupWindow()
{
    // The builder's own owning pointer lets go of the popup here, and the returned one takes it
    // over.
    return std::unique_ptr<QWidget>(BuildThumbnailOptionsPopup(nullptr, 1, false).release());
}

} // namespace orvik::gallery

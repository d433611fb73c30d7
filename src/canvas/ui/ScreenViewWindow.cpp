/*
 * Renders a live document with its border into a zoomable widget inside a scroll area. The view
 * holds only a reference to the document holder and reads the live document through it at each
 * paint, so a load that swaps the document shows at the next repaint. Key and wheel input on the
 * window ends in SetZoom, which resizes the view; its paint event then renders just the exposed
 * part through PaintLiveScreen. The holder must outlive the view.
 */
#include "canvas/ui/ScreenViewWindow.h"

#include "canvas/Canvas.h"
#include "model/files/ProjectFile.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtCanvasSurface.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace orvik {

TScreenViewDocument NewScreenViewDocument()
{
    TScreenViewDocument document;
    document.Document = std::make_unique<TLiveDocument>(160, 192);
    TLiveDocument& live = *document.Document;
    // The character document has its own mode and registers, so they are brought in line with the
    // settings here.
    live.CharacterDocument.SetGraphicsMode(live.Settings.GraphicsMode);
    live.CharacterDocument.SetColorRegisters(live.Settings.ColorRegisters);
    const std::vector<std::string> palettes = TAtariPalette::FindPaletteFiles();
    if (!palettes.empty()) {
        try {
            // Only the first palette file found is tried.
            document.Palette.LoadFromActFile(palettes.front());
        } catch (const Exception&) {
            // A broken palette file leaves the grey ramp.
        }
    }
    return document;
}

void LoadScreenViewProject(const std::filesystem::path& AFileName, TScreenViewDocument& ADocument)
{
    // Everything is read into a separate document first. If LoadProjectFile throws, this one is
    // freed and ADocument has not been touched.
    auto loaded = std::make_unique<TLiveDocument>(1, 1);
    TProjectFileSettings settings;
    LoadProjectFile(AFileName, TProjectFileTargets::ForLiveDocument(*loaded), settings);
    loaded->Settings = settings.DocumentSettings();
    // The previous live document is destroyed here, so pointers into it must not be kept across a
    // load. The palette stays as it was.
    ADocument.Document = std::move(loaded);
    ADocument.FileName = AFileName;
}

TScreenView::TScreenView(const TScreenViewDocument& ADocument, QWidget* AParent) : QWidget(AParent), FDocument(ADocument)
{
    // Qt then does not erase the background first; paintEvent covers the whole exposed rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

std::int32_t TScreenView::PixelWidth() const
{
    const TEditorDocumentSettings& settings = FDocument.Document->Settings;
    if (settings.ProportionalPixels) return FZoom;
    // At zoom 3 a mode with PixelAspectX 2 gives 6 canvas pixels per image pixel across and 3
    // down. With proportional pixels both are 3.
    return FZoom * std::max(1, GetAtariGraphicsModeInfo(settings.GraphicsMode).PixelAspectX);
}

void TScreenView::SetZoom(int AZoom)
{
    FZoom = std::clamp(AZoom, 1, MaxZoom);
    // The scroll area does not resize its widget, so the view has to take its new size itself.
    resize(sizeHint());
    update();
}

QSize TScreenView::sizeHint() const
try {
    const TLiveDocument& d = *FDocument.Document;
    const TAtariScreenGeometry& geometry = d.Settings.ScreenGeometry;
    // The totals count image pixels with the border included, so the zoom factors are applied
    // last.
    return {GeometryTotalWidth(d.Image.Width(), geometry) * PixelWidth(),
            GeometryTotalHeight(d.Image.Height(), geometry) * PixelHeight()};
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
    return {};
}

void PaintLiveScreen(TCanvas& ACanvas, const TLiveDocument& ADocument, const TAtariPalette& APalette,
                     std::int32_t APixelWidth, std::int32_t APixelHeight)
{
    const TLiveDocument& d = ADocument;
    const TEditorDocumentSettings& s = d.Settings;
    const TAtariScreenGeometry& geometry = s.ScreenGeometry;
    const std::int32_t pw = APixelWidth, ph = APixelHeight;
    TCanvas& canvas = ACanvas;
    TScreenRenderContext screen;
    screen.Palette = &APalette;
    screen.GraphicsMode = s.GraphicsMode;
    screen.ColorRegisters = s.ColorRegisters;
    screen.DliProgram = &d.DliProgram;
    screen.CharacterDocument = &d.CharacterDocument;
    screen.Geometry = geometry;
    screen.ProportionalPixels = s.ProportionalPixels;
    screen.PmgDocument = &d.PmgDocument;
    PaintOverscanBorder(canvas, screen, d.Image.Width(), d.Image.Height(), pw, ph);
    {
        TCanvasStateGuard guard(canvas);
        // The picture starts inside the border: with OverscanLeft 8 and 4 points per pixel the
        // origin moves 32 points right. The guard ends with the block, and the overlay below is
        // painted from the outer origin again.
        canvas.MoveOrigin(geometry.OverscanLeft * pw, geometry.OverscanTop * ph);
        RenderImageClip(canvas, &d.Image, screen, {.Mask = &d.Mask}, pw, ph);
    }
    if (d.PmgDocument.Enabled()) {
        // Replaced only now, so that the border and the picture above are rendered with the
        // document's own registers. Only the local context changes.
        screen.ColorRegisters = PmgPictureColorRegisters(s.ColorRegisters, d.PmgDocument);
        screen.PmgRegisters = PmgPictureRegisters(d.PmgDocument);
        PaintPmgOverlay(canvas, &d.Image, screen, pw, ph, false, false);
    }
}

void TScreenView::paintEvent(QPaintEvent* AEvent)
try {
    // Only the exposed rectangle is rendered, into a buffer of its size kept from paint to paint.
    const QRect area = AEvent->rect();
    if (area.isEmpty()) return;
    if (FBuffer.size() != area.size()) FBuffer = QImage(area.size(), QImage::Format_RGB32);
    {
        TQtCanvasSurface surface(FBuffer, font());
        TCanvas canvas(surface);
        // For an exposed rectangle at (100, 40) the origin becomes (-100, -40), so view point
        // (100, 40) lands on the buffer's first pixel.
        canvas.SetOrigin({-area.x(), -area.y()});
        PaintLiveScreen(canvas, *FDocument.Document, FDocument.Palette, PixelWidth(), PixelHeight());
    }
    QPainter painter(this);
    painter.drawImage(area.topLeft(), FBuffer);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

TScreenViewWindow::TScreenViewWindow(const TScreenViewDocument& ADocument, QWidget* AParent)
    : QScrollArea(AParent), FView(new TScreenView(ADocument))
{
    // The scroll area takes ownership of the view; FView is never deleted here.
    setWidget(FView);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    setFocusPolicy(Qt::StrongFocus);
}

void TScreenViewWindow::keyPressEvent(QKeyEvent* AEvent)
try {
    switch (AEvent->key()) {
    case Qt::Key_Plus:
    // The equals key zooms too, so plus works without Shift where both share a key.
    case Qt::Key_Equal:
        FView->SetZoom(FView->Zoom() + 1);
        return;
    case Qt::Key_Minus:
        FView->SetZoom(FView->Zoom() - 1);
        return;
    default:
        QScrollArea::keyPressEvent(AEvent);
    }
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TScreenViewWindow::wheelEvent(QWheelEvent* AEvent)
try {
    // Fine-grained wheels send parts of a notch: they add up to whole zoom steps.
    FWheelDelta += AEvent->angleDelta().y();
    // Division rounds towards zero and the rest is kept with its sign: two deltas of 80 give 160,
    // one step and 40 left over; two of -80 give one step down and -40.
    const int steps = FWheelDelta / 120;
    FWheelDelta -= steps * 120;
    if (steps != 0) FView->SetZoom(FView->Zoom() + steps);
    // The base class is not called, so the wheel zooms without also scrolling.
    AEvent->accept();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

} // namespace orvik

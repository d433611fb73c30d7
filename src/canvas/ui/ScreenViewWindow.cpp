#include "canvas/ui/ScreenViewWindow.h"

#include "canvas/Canvas.h"
#include "platform/qt/QtCanvasSurface.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace orvik::screen_view_window_cpp {
namespace {

TScreenViewDocument EmptyDocument(std::int32_t width, std::int32_t height)
{
    TScreenViewDocument document;
    document.Image = std::make_unique<TPixelImage>(width, height);
    document.Mask = std::make_unique<TMaskLayer>(width, height);
    document.CharacterDocument = std::make_unique<TCharacterDocument>();
    document.DliProgram = std::make_unique<TDliColorProgram>();
    document.PmgDocument = std::make_unique<TPmgDocument>();
    return document;
}

} // namespace
} // namespace orvik::screen_view_window_cpp

namespace orvik {

TScreenViewDocument NewScreenViewDocument()
{
    TScreenViewDocument document = screen_view_window_cpp::EmptyDocument(160, 192);
    document.CharacterDocument->SetGraphicsMode(document.Settings.GraphicsMode);
    document.CharacterDocument->SetColorRegisters(document.Settings.ColorRegisters);
    const std::vector<std::string> palettes = TAtariPalette::FindPaletteFiles();
    if (!palettes.empty()) {
        try {
            document.Palette.LoadFromActFile(palettes.front());
        } catch (const Exception&) {
            // A broken palette file leaves the grey ramp.
        }
    }
    return document;
}

void LoadScreenViewProject(const std::filesystem::path& AFileName, TScreenViewDocument& ADocument)
{
    TScreenViewDocument loaded = screen_view_window_cpp::EmptyDocument(1, 1);
    TProjectFileTargets targets;
    targets.Image = loaded.Image.get();
    targets.Mask = loaded.Mask.get();
    targets.CharacterDocument = loaded.CharacterDocument.get();
    targets.DliProgram = loaded.DliProgram.get();
    targets.PmgDocument = loaded.PmgDocument.get();
    LoadProjectFile(AFileName, targets, loaded.Settings);
    ADocument.Image = std::move(loaded.Image);
    ADocument.Mask = std::move(loaded.Mask);
    ADocument.CharacterDocument = std::move(loaded.CharacterDocument);
    ADocument.DliProgram = std::move(loaded.DliProgram);
    ADocument.PmgDocument = std::move(loaded.PmgDocument);
    ADocument.Settings = loaded.Settings;
    ADocument.FileName = AFileName;
}

TScreenView::TScreenView(const TScreenViewDocument& ADocument, QWidget* AParent) : QWidget(AParent), FDocument(ADocument)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

std::int32_t TScreenView::PixelWidth() const
{
    if (FDocument.Settings.ProportionalPixels) return FZoom;
    return FZoom * std::max(1, GetAtariGraphicsModeInfo(FDocument.Settings.GraphicsMode).PixelAspectX);
}

void TScreenView::SetZoom(int AZoom)
{
    FZoom = std::clamp(AZoom, 1, MaxZoom);
    resize(sizeHint());
    update();
}

QSize TScreenView::sizeHint() const
{
    const TAtariScreenGeometry& geometry = FDocument.Settings.ScreenGeometry;
    return {GeometryTotalWidth(FDocument.Image->Width(), geometry) * PixelWidth(),
            GeometryTotalHeight(FDocument.Image->Height(), geometry) * PixelHeight()};
}

void TScreenView::paintEvent(QPaintEvent* AEvent)
{
    // Only the exposed rectangle is rendered, into a buffer of its size kept from paint to paint.
    const QRect area = AEvent->rect();
    if (area.isEmpty()) return;
    if (FBuffer.size() != area.size()) FBuffer = QImage(area.size(), QImage::Format_RGB32);
    {
        TQtCanvasSurface surface(FBuffer, font());
        TCanvas canvas(surface);
        canvas.SetOrigin({-area.x(), -area.y()});
        const TScreenViewDocument& d = FDocument;
        const TProjectFileSettings& s = d.Settings;
        const TAtariScreenGeometry& geometry = s.ScreenGeometry;
        const std::int32_t pw = PixelWidth(), ph = PixelHeight();
        TScreenRenderContext screen;
        screen.Palette = &d.Palette;
        screen.GraphicsMode = s.GraphicsMode;
        screen.ColorRegisters = s.ColorRegisters;
        screen.DliProgram = d.DliProgram.get();
        screen.CharacterDocument = d.CharacterDocument.get();
        screen.Geometry = geometry;
        screen.ProportionalPixels = s.ProportionalPixels;
        screen.PmgDocument = d.PmgDocument.get();
        PaintOverscanBorder(canvas, screen, d.Image->Width(), d.Image->Height(), pw, ph);
        {
            TCanvasStateGuard guard(canvas);
            canvas.MoveOrigin(geometry.OverscanLeft * pw, geometry.OverscanTop * ph);
            RenderImageClip(canvas, d.Image.get(), screen, {.Mask = d.Mask.get()}, pw, ph);
        }
        if (d.PmgDocument->Enabled()) {
            screen.ColorRegisters = PmgPictureColorRegisters(s.ColorRegisters, *d.PmgDocument);
            screen.PmgRegisters = PmgPictureRegisters(*d.PmgDocument);
            PaintPmgOverlay(canvas, d.Image.get(), screen, pw, ph, false, false);
        }
    }
    QPainter painter(this);
    painter.drawImage(area.topLeft(), FBuffer);
}

TScreenViewWindow::TScreenViewWindow(const TScreenViewDocument& ADocument, QWidget* AParent)
    : QScrollArea(AParent), FView(new TScreenView(ADocument))
{
    setWidget(FView);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    setFocusPolicy(Qt::StrongFocus);
}

void TScreenViewWindow::keyPressEvent(QKeyEvent* AEvent)
{
    switch (AEvent->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        FView->SetZoom(FView->Zoom() + 1);
        return;
    case Qt::Key_Minus:
        FView->SetZoom(FView->Zoom() - 1);
        return;
    default:
        QScrollArea::keyPressEvent(AEvent);
    }
}

void TScreenViewWindow::wheelEvent(QWheelEvent* AEvent)
{
    // Fine-grained wheels send parts of a notch: they add up to whole zoom steps.
    FWheelDelta += AEvent->angleDelta().y();
    const int steps = FWheelDelta / 120;
    FWheelDelta -= steps * 120;
    if (steps != 0) FView->SetZoom(FView->Zoom() + steps);
    AEvent->accept();
}

} // namespace orvik

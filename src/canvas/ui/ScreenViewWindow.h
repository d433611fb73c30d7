#pragma once
// A plain window that shows one screen through the renderer, with zoom.
#include "canvas/EditorRenderer.h"
#include "model/AtariPalette.h"
#include "model/LiveDocument.h"

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

namespace orvik {

struct TScreenViewDocument {
    // Never null; replaced whole by a load.
    std::unique_ptr<TLiveDocument> Document;
    TAtariPalette Palette;
    std::filesystem::path FileName;
};

// A new 160 x 192 picture with the default mode, registers and geometry; the first palette of the
// "palettes" folder when there is one, else the grey ramp.
TScreenViewDocument NewScreenViewDocument();
// Reads a project file into the document. Raises on any error; the document is then unchanged.
void LoadScreenViewProject(const std::filesystem::path& AFileName, TScreenViewDocument& ADocument);

// The bordered screen (border, picture, players and missiles) with APixelWidth x APixelHeight
// canvas points per image pixel, its top-left corner at the canvas origin.
void PaintLiveScreen(TCanvas& ACanvas, const TLiveDocument& ADocument, const TAtariPalette& APalette,
                     std::int32_t APixelWidth, std::int32_t APixelHeight);

// Paints the bordered screen at the zoom.
class TScreenView : public QWidget {
public:
    explicit TScreenView(const TScreenViewDocument& ADocument, QWidget* AParent = nullptr);

    int Zoom() const { return FZoom; }
    // Clamped to 1..MaxZoom; resizes the view.
    void SetZoom(int AZoom);
    static constexpr int MaxZoom = 16;
    // Canvas pixels per image pixel at the current zoom.
    std::int32_t PixelWidth() const;
    std::int32_t PixelHeight() const { return FZoom; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    const TScreenViewDocument& FDocument;
    int FZoom = 2;
    QImage FBuffer;
};

// Scrolls the view; "+" and "-" or the wheel zoom.
class TScreenViewWindow : public QScrollArea {
public:
    explicit TScreenViewWindow(const TScreenViewDocument& ADocument, QWidget* AParent = nullptr);
    TScreenView* View() const { return FView; }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    TScreenView* FView;
    int FWheelDelta = 0;
};

} // namespace orvik

#pragma once
// The crop frame of a binary export, shared by the export dialog and the graphics canvas while the
// dialog is open: the canvas drags the frame in byte columns and source lines, the dialog edits
// the same options as numbers, and each side hears of the other's changes through one event.
#include "exchange/AtariBinaryExport.h"
#include "model/Geometry.h"

#include <cstdint>
#include <functional>

namespace orvik {

enum class TExportFrameDragKind : std::uint8_t {
    efdkNone, efdkMove, efdkResizeLeft, efdkResizeTop, efdkResizeRight, efdkResizeBottom, efdkResizeTopLeft,
    efdkResizeTopRight, efdkResizeBottomLeft, efdkResizeBottomRight
};

// Corners before edges before the inside; ATolerance pixels around each edge count as on it.
TExportFrameDragKind ExportFrameHitTest(const TRect& ARect, TPoint APoint, std::int32_t ATolerance);

class TAtariExportPreviewSession {
public:
    TAtariExportPreviewSession(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions);
    TAtariExportPreviewSession(const TAtariExportPreviewSession&) = delete;
    TAtariExportPreviewSession& operator=(const TAtariExportPreviewSession&) = delete;

    bool Active() const { return FActive; }
    // Deactivating ends a drag.
    void SetActive(bool AValue);
    TExportFrameDragKind DragKind() const { return FDragKind; }
    const TAtariBinaryExportOptions& Options() const { return FOptions; }
    const TAtariExportPayload& Payload() const { return FPayload; }

    // ACell: byte column and source line of the payload's packed raster.
    bool BeginCanvasDrag(TExportFrameDragKind AKind, TPoint ACell);
    // Clamped to the payload's raster; true when the source area changed.
    bool UpdateCanvasDrag(TPoint ACell);
    // True when a drag was in progress.
    bool EndCanvasDrag();

    // From the canvas: OnChanged, then OnCanvasChanged. From the dialog: OnChanged only, so the
    // dialog never hears its own edits back.
    void SetOptionsFromCanvas(const TAtariBinaryExportOptions& AOptions);
    void SetOptionsFromDialog(const TAtariBinaryExportOptions& AOptions);

    std::function<void()> OnChanged;
    std::function<void()> OnCanvasChanged;

private:
    void Fire(const std::function<void()>& AEvent) const;

    bool FActive = false;
    TExportFrameDragKind FDragKind = TExportFrameDragKind::efdkNone;
    TAtariBinaryExportOptions FDragOptions;
    TPoint FDragStart;
    TAtariBinaryExportOptions FOptions;
    TAtariExportPayload FPayload;
};

} // namespace orvik

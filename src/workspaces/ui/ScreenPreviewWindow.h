#pragma once
// The screen preview: a dockable tool window showing a rendered thumbnail of every screen of the
// project in a grid of boxes, the selected one marked and told in the status line; a double
// click opens it. Rendering a whole screen is expensive, so a thumbnail is rendered once per
// screen revision and palette, and relayouts while docked wait until resizing paused for 90 ms.
// All content sits in ContentControl(), which docking moves.
#include "model/Geometry.h"
#include "model/ScreenWorldModel.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QWidget;

namespace orvik {

class TAtariPalette;

// Every slot may be empty.
struct TScreenPreviewWindowEvents {
    // A click on another screen's box (never for a selection made by the program).
    std::function<void(std::uint32_t AScreenId)> OnSelectionChanged;
    // A double click with a screen selected.
    std::function<void(std::uint32_t AScreenId)> OnOpenScreen;
    // The user closed the form (it is only hidden).
    std::function<void()> OnClose;
};

class TScreenPreviewWindow {
public:
    TScreenPreviewWindow(QWidget* AOwner, const TScreenPreviewWindowEvents& AEvents, bool ADeveloperMode = false);
    ~TScreenPreviewWindow();
    TScreenPreviewWindow(const TScreenPreviewWindow&) = delete;
    TScreenPreviewWindow& operator=(const TScreenPreviewWindow&) = delete;

    QWidget* Form() const { return FForm; }
    QWidget* ContentControl() const { return FContentControl; }

    // Neither is owned. Another project object empties the cache; an id the project does not
    // have selects the first screen (0 without screens). Raises no event.
    void UpdateProject(const TScreenWorldProject* AProject, const TAtariPalette* APalette,
                       std::uint32_t ASelectedScreenId);
    // Raises no event.
    void SelectScreen(std::uint32_t AScreenId);
    void InvalidateScreen(std::uint32_t AScreenId);
    void InvalidateAll();
    std::uint32_t SelectedScreenId() const;

    // The cached thumbnail (full or compact), rendered when needed; null without project or for
    // an id that names no screen. It belongs to the cache.
    const QImage* ScreenBitmap(std::uint32_t AScreenId, bool ACompact);

    // Seams for tests and the benchmarks: thumbnails rendered and layouts made so far, and a
    // relayout waiting for its timer run now.
    std::uint32_t RenderCount() const;
    std::uint32_t LayoutCount() const;
    void FlushPendingResize();
    // Seams for tests: a relayout waiting, the small boxes, and the boxes in paint-box
    // coordinates in project order.
    bool ResizePending() const;
    bool CompactLayout() const;
    const std::vector<TRect>& ScreenRects() const;
    QWidget* PaintBox() const;
    QWidget* ScrollBox() const;
    // The status line's text.
    QString StatusText() const;

    // Hidden and still at its first place: moved near the owner first; then shown and raised.
    void ShowNear(QWidget* AOwnerForm);
    void Hide();
    bool Visible() const;

    class TImpl;

private:
    QPointer<QWidget> FForm;
    QPointer<QWidget> FContentControl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace orvik

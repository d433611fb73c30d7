#pragma once
// The thumbnail work window: a small tool window whose whole content (a scroll box with the
// picture's paint box) sits in one panel that docking moves elsewhere. It lays the picture out at
// its pixel size (docked: shrunk to fit, the layout waiting 90 ms for a burst of resizes to end),
// fits the floating window to the picture, runs the 200 ms refresh timer while shown, and closing
// it only hides it. What it shows and how clicks act is its owner's business.
#include "canvas/ThumbnailGeometry.h"
#include "shell/ui/RetroControls.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMouseEvent;
class QTimer;

namespace orvik {

class TRetroPopupForm;

struct TThumbnailWindowEvents {
    TRetroPaintBox::TNotifyEvent OnPaint;
    TRetroPaintBox::TMouseEvent OnMouseDown;
    TRetroPaintBox::TMouseEvent OnMouseMove;
    std::function<void()> OnTimer;
    // The user closed the floating window (it is hidden, not freed).
    std::function<void()> OnClose;
};

class TThumbnailWindow {
public:
    TThumbnailWindow(QWidget* AOwner, int APixelIndex, bool AAlwaysOnTop, TThumbnailWindowEvents AEvents);
    ~TThumbnailWindow();
    TThumbnailWindow(const TThumbnailWindow&) = delete;
    TThumbnailWindow& operator=(const TThumbnailWindow&) = delete;

    QWidget* Form() const { return FForm; }
    QWidget* ContentControl() const { return FContentControl.data(); }
    TRetroScrollBox* ScrollBox() const { return FBox; }
    TRetroPaintBox* PaintBox() const { return FPaintBox; }
    QTimer* RefreshTimer() const { return FTimer; }

    // The size in force, at least 1.
    std::int32_t PixelSize() const { return FEffectivePixelSize; }
    int PixelIndex() const { return FPixelIndex; }
    // A seam for tests: the choice the window's frame was given.
    bool AlwaysOnTop() const { return FAlwaysOnTop; }
    // Clamped to 0..5; a change lays out at once.
    void SetPixelIndex(int AValue);
    void SetAlwaysOnTop(bool AValue);
    // Each value raised to at least 1; a floating window is fitted to the picture.
    void UpdateImageSize(std::int32_t AImageWidth, std::int32_t AImageHeight, std::int32_t AAspectX,
                         std::int32_t AAspectY);
    void FitToImage();
    // The content panel sits in the window (not in a dock pane).
    bool Floating() const;

    // Shows the floating window beside the owner (placed there the first time) and starts the timer.
    void ShowNear(QWidget* AOwnerForm);
    void Hide();
    void Invalidate();
    bool Visible() const;
    void SetRefreshTimer(bool AActive);

    // The options popup at AButton; true on OK, with the chosen values (applied to the window too).
    bool ShowOptions(QWidget* AButton, int& APixelIndex, bool& AAlwaysOnTop);

private:
    void Layout();
    void ContentResized();

    QPointer<QWidget> FForm;
    // Docked, it goes with the dock pane when that is freed first.
    QPointer<QWidget> FContentControl;
    TRetroScrollBox* FBox = nullptr;
    QWidget* FCanvasHolder = nullptr;
    TRetroPaintBox* FPaintBox = nullptr;
    QTimer* FTimer = nullptr;
    QTimer* FResizeTimer = nullptr;
    QObject* FResizeWatch = nullptr;
    int FPixelIndex = 1;
    std::int32_t FEffectivePixelSize = 2;
    std::int32_t FImageWidth = 1, FImageHeight = 1, FAspectX = 1, FAspectY = 1;
    bool FUpdatingLayout = false;
    bool FAlwaysOnTop = false;
    bool FPlaced = false;
    bool FFormDestroyed = false;
    TThumbnailWindowEvents FEvents;
};

// The options popup ready to run: the pixel size list, "always on top" and OK (its result mrOk).
std::unique_ptr<TRetroPopupForm> BuildThumbnailOptionsPopup(QWidget* AOwner, int APixelIndex, bool AAlwaysOnTop);

} // namespace orvik

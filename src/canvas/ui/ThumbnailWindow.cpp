/*
 * Shows a small picture of the image in a panel that stands either in its own tool window or,
 * moved to another parent, in a dock pane. The owner supplies painting, mouse and timer handlers
 * and reports the image size; Layout then turns size, pixel index and viewport into the paint box
 * geometry. Whether the panel floats is read from its parent, and decides if the window is fitted
 * to the image and if a resize is laid out at once or after a pause. One timer asks the owner for
 * refreshes, a second delays the docked layout. An options popup edits the pixel index and the
 * stay-on-top flag.
 */
#include "canvas/ui/ThumbnailWindow.h"

#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace orvik {

namespace thumbnail_window_cpp {

// The floating window: closing it hides it and tells the owner.
class TThumbnailForm final : public QWidget {
public:
    TThumbnailForm(QWidget* AOwner, std::function<void()> AOnClose) : QWidget(AOwner, Qt::Tool), FOnClose(std::move(AOnClose))
    {
    }

protected:
    void closeEvent(QCloseEvent* AEvent) override
    try {
        // Ignoring the event keeps Qt from closing the window, so the same form can be shown
        // again. It is hidden before the callback, which therefore already finds it invisible.
        AEvent->ignore();
        hide();
        if (FOnClose) FOnClose();
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }

private:
    std::function<void()> FOnClose;
};

// Reports every resize of the panel it watches.
class TResizeWatch final : public QObject {
public:
    TResizeWatch(QObject* AParent, std::function<void()> AOnResize) : QObject(AParent), FOnResize(std::move(AOnResize)) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AEvent->type() == QEvent::Resize && FOnResize) FOnResize();
        // The event is only observed; it goes on to the watched widget.
        return QObject::eventFilter(AWatched, AEvent);
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    std::function<void()> FOnResize;
};

void SetColor(QWidget* AWidget, QPalette::ColorRole ARole, const QColor& AColor)
{
    QPalette palette = AWidget->palette();
    palette.setColor(ARole, AColor);
    AWidget->setPalette(palette);
    // Without this a child widget would not fill itself with its palette's Window colour.
    AWidget->setAutoFillBackground(true);
}

} // namespace thumbnail_window_cpp

using namespace thumbnail_window_cpp;

// The index is clamped before a size is looked up for it. Members are initialised in declaration
// order, so FPixelIndex has to be declared before FEffectivePixelSize.
TThumbnailWindow::TThumbnailWindow(QWidget* AOwner, int APixelIndex, bool AAlwaysOnTop, TThumbnailWindowEvents AEvents)
    : FPixelIndex(ClampThumbnailPixelIndex(APixelIndex)), FEffectivePixelSize(ThumbnailPixelSizeForIndex(FPixelIndex)),
      FAlwaysOnTop(AAlwaysOnTop), FEvents(std::move(AEvents))
{
    // Runs when the user closes the form: refreshing stops before the owner is told.
    auto* form = new TThumbnailForm(AOwner, [this] {
        if (FTimer != nullptr) FTimer->stop();
        if (FEvents.OnClose) FEvents.OnClose();
    });
    FForm = form;
    // Whoever frees the window first: this object must not free it again.
    GuardedConnect(form, &QObject::destroyed, [this] { FFormDestroyed = true; });
    form->setObjectName("ThumbnailWindow");
    form->setWindowTitle(QStringLiteral("Miniatura"));
    form->resize(260, 180);
    SetColor(form, QPalette::Window, QColor(0x30, 0x30, 0x30));
    QFont font(QStringLiteral("Consolas"), 9);
    font.setStyleHint(QFont::TypeWriter);
    form->setFont(font);
    // The form has not been shown yet, so the flag can be set without the hide and show again that
    // SetAlwaysOnTop has to handle.
    form->setWindowFlag(Qt::WindowStaysOnTopHint, FAlwaysOnTop);

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    // This panel holds all the visible content and is the part that can move to a dock pane; the
    // form is only its floating frame.
    FContentControl = Own(form, new QWidget(form));
    FContentControl->setObjectName("ThumbnailContentControl");
    SetColor(FContentControl, QPalette::Window, QColor(0x30, 0x30, 0x30));
    layout->addWidget(FContentControl);
    auto* contentLayout = new QVBoxLayout(FContentControl);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    FBox = Own(form, new TRetroScrollBox(FContentControl));
    FBox->setObjectName("ThumbnailScrollBox");
    FBox->setFrameShape(QFrame::NoFrame);
    SetColor(FBox->viewport(), QPalette::Window, QColor(0x10, 0x10, 0x10));
    contentLayout->addWidget(FBox);
    // Created without a parent because setWidget takes ownership of it.
    FCanvasHolder = new QWidget;
    SetColor(FCanvasHolder, QPalette::Window, QColor(0x10, 0x10, 0x10));
    FBox->setWidget(FCanvasHolder);
    // Layout sizes the holder itself, so the scroll box must not stretch it to the viewport.
    FBox->setWidgetResizable(false);
    FPaintBox = Own(form, new TRetroPaintBox(FCanvasHolder));
    FPaintBox->setObjectName("ThumbnailPaintBox");
    // A placeholder size until the first Layout.
    FPaintBox->setGeometry(8, 8, 1, 1);
    // Lets OnMouseMove run while no button is pressed.
    FPaintBox->setMouseTracking(true);
    FPaintBox->OnPaint = FEvents.OnPaint;
    FPaintBox->OnMouseDown = FEvents.OnMouseDown;
    FPaintBox->OnMouseMove = FEvents.OnMouseMove;

    // Both timers are children of the form and are freed with it. This one repeats every 200 ms
    // once ShowNear or SetRefreshTimer starts it.
    FTimer = new QTimer(form);
    FTimer->setInterval(200);
    GuardedConnect(FTimer, &QTimer::timeout, form, [this] {
        if (FEvents.OnTimer) FEvents.OnTimer();
    });
    FResizeTimer = new QTimer(form);
    // Each docked resize starts the 90 ms again: resizes at 0, 40 and 80 ms lead to one Layout at
    // about 170 ms.
    FResizeTimer->setInterval(90);
    FResizeTimer->setSingleShot(true);
    GuardedConnect(FResizeTimer, &QTimer::timeout, form, [this] { Layout(); });
    FResizeWatch = new TResizeWatch(form, [this] { ContentResized(); });
    FContentControl->installEventFilter(FResizeWatch);
    // Docked, the window is no top-level form that the idle pass would translate.
    LocalizeForm(form, true);
}

TThumbnailWindow::~TThumbnailWindow()
{
    // If the form went first, its child timers went with it and must not be touched any more.
    if (FFormDestroyed) return;
    FTimer->stop();
    FResizeTimer->stop();
    // The content may stand in a dock pane: it goes with the window.
    if (FContentControl != nullptr) {
        // Keeps resizes during the teardown from reaching ContentResized.
        FContentControl->removeEventFilter(FResizeWatch);
        // Content still inside the form is freed with the form below; only content standing in
        // another window needs its own delete.
        if (FContentControl->window() != FForm) delete FContentControl.data();
    }
    // This emits destroyed, whose handler sets FFormDestroyed; the members are still alive in the
    // destructor body.
    delete FForm.data();
}

// Docking is not stored anywhere: giving the content another parent is enough to change the
// answer. False also when the form or the content is gone.
bool TThumbnailWindow::Floating() const
{
    return FForm != nullptr && FContentControl != nullptr && FContentControl->parentWidget() == FForm;
}

void TThumbnailWindow::SetPixelIndex(int AValue)
{
    const int index = ClampThumbnailPixelIndex(AValue);
    if (index == FPixelIndex) return;
    FPixelIndex = index;
    // A first value from the index; Layout replaces it with the pixel size it computes. The
    // floating form is not refitted here.
    FEffectivePixelSize = ThumbnailPixelSizeForIndex(index);
    Layout();
}

void TThumbnailWindow::SetAlwaysOnTop(bool AValue)
{
    if (FAlwaysOnTop == AValue || FForm == nullptr) return;
    FAlwaysOnTop = AValue;
    const bool visible = FForm->isVisible();
    FForm->setWindowFlag(Qt::WindowStaysOnTopHint, AValue);
    // Changing the flags hides a shown window.
    if (visible) FForm->show();
}

void TThumbnailWindow::UpdateImageSize(std::int32_t AImageWidth, std::int32_t AImageHeight, std::int32_t AAspectX,
                                       std::int32_t AAspectY)
{
    // An empty image or a zero aspect counts as 1, so the layout never gets a zero or negative
    // size.
    FImageWidth = std::max(AImageWidth, 1);
    FImageHeight = std::max(AImageHeight, 1);
    FAspectX = std::max(AAspectX, 1);
    FAspectY = std::max(AAspectY, 1);
    Layout();
    if (Floating()) {
        // The order matters: FitToImage reads the paint box geometry that the Layout above has
        // set, and resizing the form changes the viewport, so Layout has to run again.
        FitToImage();
        Layout();
    }
    Invalidate();
}

void TThumbnailWindow::FitToImage()
{
    if (FForm == nullptr) return;
    const QScreen* screen = FForm->screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect box = FPaintBox->geometry();
    // The edges are exclusive, which is why right() is not used: a box at 8 with width 320 ends at
    // 328, while QRect::right() gives 327.
    const TThumbnailClientSize size = ThumbnailFitToImage({box.left(), box.top(), box.left() + box.width(),
                                                           box.top() + box.height()},
                                                          area.width(), area.height());
    // The client area is what stands below a title strip of ours.
    const QMargins strip = FForm->contentsMargins();
    // With a 24 pixel strip at the top, a computed height of 200 makes the form 224 high.
    FForm->resize(size.Width + strip.left() + strip.right(), size.Height + strip.top() + strip.bottom());
}

void TThumbnailWindow::ContentResized()
{
    // A dock splitter being dragged resizes many times: one layout when it rests.
    if (Floating()) Layout();
    else FResizeTimer->start();
}

// Computes the pixel size and the paint box for the current viewport, then applies them to the
// holder and the box. A call that arrives while one is running returns at once, as the geometry
// changes made here could lead back into it.
void TThumbnailWindow::Layout()
{
    if (FUpdatingLayout || FPaintBox == nullptr || FBox == nullptr) return;
    FUpdatingLayout = true;
    struct TDone {
        bool& Flag;
        // Clears the flag on an exception too; otherwise no later layout would run.
        ~TDone() { Flag = false; }
    } done{FUpdatingLayout};
    TThumbnailLayoutInput input;
    input.PixelIndex = FPixelIndex;
    input.ImageWidth = FImageWidth;
    input.ImageHeight = FImageHeight;
    input.AspectX = FAspectX;
    input.AspectY = FAspectY;
    input.Docked = !Floating();
    input.ClientWidth = FBox->viewport()->width();
    input.ClientHeight = FBox->viewport()->height();
    const TThumbnailLayout layout = ComputeThumbnailLayout(input);
    FEffectivePixelSize = layout.PixelSize;
    const QRect bounds(layout.PaintBox.Left, layout.PaintBox.Top, layout.PaintBox.Width(), layout.PaintBox.Height());
    // The holder fills the viewport and leaves 8 pixels beyond the paint box. A box at 8 with
    // width 320 has right() 327, which needs 336: a 400 wide viewport gives a holder of 400, a 300
    // wide one gives 336 and scrolls.
    const QSize holder(std::max(input.ClientWidth, bounds.right() + 1 + 8),
                       std::max(input.ClientHeight, bounds.bottom() + 1 + 8));
    if (FCanvasHolder->size() != holder) FCanvasHolder->resize(holder);
    if (FPaintBox->geometry() != bounds) FPaintBox->setGeometry(bounds);
    FPaintBox->update();
}

void TThumbnailWindow::ShowNear(QWidget* AOwnerForm)
{
    if (FForm == nullptr) return;
    // A place and size kept from before (applied by the window manager) stay as they are.
    const bool defaultPlace = !FPlaced && StandsAtFirstPlace(*FForm);
    if (defaultPlace && AOwnerForm != nullptr) {
        const QRect owner = AOwnerForm->frameGeometry();
        // Near the owner's top right corner: an owner at (100, 50) and 1000 wide puts a 260 wide
        // form at x 808, y 170.
        FForm->move(owner.left() + owner.width() - FForm->width() - 32, owner.top() + 120);
    }
    // Set even without an owner form, so later calls leave the window where the user put it.
    FPlaced = true;
    ShowLocalized(FForm);
    // Shown the first time the window may have gained a title strip: the picture still fits.
    if (defaultPlace && Floating()) {
        FitToImage();
        Layout();
    }
    FForm->raise();
    FTimer->start();
}

// Unlike a close by the user this does not call OnClose. A docked layout still waiting is dropped
// as well.
void TThumbnailWindow::Hide()
{
    FTimer->stop();
    FResizeTimer->stop();
    if (FForm != nullptr) FForm->hide();
}

void TThumbnailWindow::Invalidate()
{
    if (FPaintBox != nullptr) FPaintBox->update();
}

// Tells about the form only; content shown in a dock pane does not count.
bool TThumbnailWindow::Visible() const { return FForm != nullptr && FForm->isVisible(); }

// Starts or stops the OnTimer calls without showing or hiding the form.
void TThumbnailWindow::SetRefreshTimer(bool AActive)
{
    if (AActive) FTimer->start();
    else FTimer->stop();
}

// Builds the popup without running it. ShowOptions finds the combo and the check box by their
// object names, so the names must match in both places.
std::unique_ptr<TRetroPopupForm> BuildThumbnailOptionsPopup(QWidget* AOwner, int APixelIndex, bool AAlwaysOnTop)
{
    auto popup = std::make_unique<TRetroPopupForm>(AOwner);
    popup->setObjectName("ThumbnailOptionsPopupForm");
    PreparePopupForm(*popup, QStringLiteral("Miniatura"), 180, 110, false);
    auto* label = Own(popup.get(), new QLabel(QStringLiteral("Piksel"), popup.get()));
    label->setObjectName("ThumbnailPixelLabel");
    label->setGeometry(10, 11, 66, 18);
    ApplyRetroControlStyle(label);
    auto* combo = Own(popup.get(), new QComboBox(popup.get()));
    combo->setObjectName("ThumbnailPixelCombo");
    combo->setGeometry(82, 7, 84, 24);
    // Items are added in index order, so the combo's current index is the pixel index itself.
    for (int i = 0; i < ThumbnailPixelIndexCount; ++i) combo->addItem(QString::fromStdString(ThumbnailPixelSizeText(i)));
    combo->setCurrentIndex(ClampThumbnailPixelIndex(APixelIndex));
    ExcludeFromLocalization(combo); // sizes, not texts
    ApplyRetroControlStyle(combo);
    auto* check = Own(popup.get(), new QCheckBox(QStringLiteral("Na wierzchu"), popup.get()));
    check->setObjectName("ThumbnailAlwaysOnTopCheck");
    check->setGeometry(10, 42, 156, 22);
    check->setChecked(AAlwaysOnTop);
    ApplyRetroControlStyle(check);
    auto* ok = Own(popup.get(), new QPushButton(QStringLiteral("OK"), popup.get()));
    ok->setObjectName("ThumbnailOkButton");
    ok->setGeometry(92, 74, 74, 24);
    ok->setDefault(true);
    ApplyRetroControlStyle(ok);
    TRetroPopupForm* form = popup.get();
    GuardedConnect(ok, &QPushButton::clicked, form, [form] { form->SetModalResult(mrOk); });
    ok->setFocus();
    return popup;
}

bool TThumbnailWindow::ShowOptions(QWidget* AButton, int& APixelIndex, bool& AAlwaysOnTop)
{
    std::unique_ptr<TRetroPopupForm> popup =
        BuildThumbnailOptionsPopup(FForm != nullptr ? FForm->parentWidget() : nullptr, APixelIndex, AAlwaysOnTop);
    // On any result but OK both arguments and the window stay unchanged.
    if (RunPopupModal(*popup, AButton) != mrOk) return false;
    // The popup has ended its modal run but still exists, so its controls can be read.
    APixelIndex = popup->findChild<QComboBox*>("ThumbnailPixelCombo")->currentIndex();
    AAlwaysOnTop = popup->findChild<QCheckBox*>("ThumbnailAlwaysOnTopCheck")->isChecked();
    SetPixelIndex(APixelIndex);
    SetAlwaysOnTop(AAlwaysOnTop);
    return true;
}

} // namespace orvik

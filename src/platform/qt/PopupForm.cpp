/*
 * Runs small frameless windows as modal popups and works out where they stand on the screen.
 * PreparePopupForm gives the form its look, caption strip and handlers; RunPopupModal clears the
 * result and enters RunLoop, which places, shows and focuses the form and runs the modal session.
 * Outside presses, deactivation, the close shortcut and the close box lead to SetModalResult,
 * which stores the result and hides the form to end the run. The retro look, the shortcut, the
 * caption painter and the step before showing come from the shared PopupFormServices, whose
 * members may be empty.
 */
#include "platform/qt/PopupForm.h"

#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/ServerWindowPlace.h"
#include "platform/qt/WindowPlacement.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace orvik {

namespace {

const char* const AlignProperty = "orvikAlign";
const QColor PopupClientColor(0x30, 0x30, 0x30);
const QColor CloseBoxColor(0xDD, 0xDD, 0xDD);

bool RetroStyleActive()
{
    // Calling an empty std::function throws, so the member is tested before it is called.
    const auto& isActive = PopupFormServices().IsRetroStyleActive;
    return isActive && isActive();
}

// Inside: the form itself or anything whose parents lead to it, windows of its own (the drop-down
// list of a combo box, a menu) included.
bool IsInsideForm(const QWidget& AForm, const QWidget* AWidget)
{
    // The walk does not stop at window borders: a drop-down list is a window, but its parent chain
    // still leads to the form.
    for (const QWidget* w = AWidget; w; w = w->parentWidget())
        if (w == &AForm) return true;
    return false;
}

// Turns a press outside the popup into a cancel while the popup's run is the innermost modal run.
class TPopupMouseFilter final {
public:
    // The modal level is read once, here; a higher level seen later means that another modal run
    // has started on top of this one.
    explicit TPopupMouseFilter(TRetroPopupForm& AForm)
        : FForm(&AForm), FInitialModalLevel(TAppEvents::Instance().ModalLevel())
    {
        FHookId = TAppEvents::Instance().AddInputHook(
            [this](QWidget& AReceiver, QEvent& AEvent) { return ApplicationMessage(AReceiver, AEvent); });
    }
    // The hook holds this object's address, so it must be removed before the object goes; for the
    // same reason the filter cannot be copied.
    ~TPopupMouseFilter() { TAppEvents::Instance().RemoveInputHook(FHookId); }
    TPopupMouseFilter(const TPopupMouseFilter&) = delete;
    TPopupMouseFilter& operator=(const TPopupMouseFilter&) = delete;

private:
    bool IsOutsideMouseDown(const QWidget& AReceiver, const QEvent& AEvent) const
    {
        const QEvent::Type type = AEvent.type();
        if (type != QEvent::MouseButtonPress && type != QEvent::NonClientAreaMouseButtonPress) return false;
        return !IsInsideForm(*FForm, &AReceiver);
    }

    bool ApplicationMessage(QWidget& AReceiver, QEvent& AEvent)
    {
        // FForm turns null if the form is destroyed while the hook is still installed; presses
        // then go their usual way.
        if (!FForm || !IsOutsideMouseDown(AReceiver, AEvent)) return false;
        // A dialog opened from the popup takes its clicks undisturbed.
        if (TAppEvents::Instance().ModalLevel() > FInitialModalLevel || FForm->ModalResult() != mrNone) return false;
        // Once this run is the one to answer, true is returned even if the form is already hidden;
        // only the cancel depends on its being visible.
        if (FForm->isVisible()) FForm->SetModalResult(mrCancel);
        return true;
    }

    QPointer<TRetroPopupForm> FForm;
    int FInitialModalLevel;
    std::uint64_t FHookId = 0;
};

// The caption strip across the top of a popup: the retro title with the retro look, else the
// caption a window manager's frame would show (the popup has no such frame). By its close box it
// cancels; without the retro look it also moves the popup, as a frame's caption would.
class TPopupTitleBar final : public QWidget {
public:
    // AMakeRoom: the builder placed its controls from the form's top; the strip takes its room above
    // them once they are all there (when the form is first polished, before it is placed).
    TPopupTitleBar(QWidget& AForm, bool AMakeRoom) : QWidget(&AForm), FForm(AForm), FMakeRoom(AMakeRoom)
    {
        setObjectName(QStringLiteral("PopupTitleBar"));
        setGeometry(0, 0, AForm.width(), PopupTitleBarHeight);
        // Watching the form lets the strip follow its width and learn of the polish, without the
        // form knowing about the strip.
        AForm.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AEvent->type() == QEvent::Resize) resize(static_cast<QWidget*>(AWatched)->width(), height());
        else if (AEvent->type() == QEvent::Polish) MakeRoom();
        // False lets the form handle the event as well.
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }
    void paintEvent(QPaintEvent*) override
    try {
        QPainter painter(this);
        PaintPopupTitle(painter, FForm, *this);
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }
    void mousePressEvent(QMouseEvent* AEvent) override
    try {
        const QPoint at = AEvent->position().toPoint();
        if (AEvent->button() == Qt::LeftButton && !RetroStyleActive() &&
            !TRetroPopupForm::GemTitleCloseRect(this).contains(at)) {
            // The distance from the form's corner to the pointer is kept during the drag: pressed
            // at (505, 310) with the form at (500, 300) it is (5, 10), so a move to (605, 330)
            // puts the form at (600, 320).
            FDragOffset = AEvent->globalPosition().toPoint() - FForm.pos();
            FDragging = true;
            return;
        }
        if (AEvent->button() == Qt::LeftButton && TRetroPopupForm::GemTitleCloseRect(this).contains(at))
            SetFormModalResult(FForm, mrCancel);
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }
    void mouseMoveEvent(QMouseEvent* AEvent) override
    try {
        // A move without the left button held means that the release did not arrive here, so the
        // drag ends instead of sticking to the pointer.
        if (FDragging && (AEvent->buttons() & Qt::LeftButton)) FForm.move(AEvent->globalPosition().toPoint() - FDragOffset);
        else FDragging = false;
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }
    void mouseReleaseEvent(QMouseEvent* AEvent) override
    try {
        if (AEvent->button() == Qt::LeftButton) FDragging = false;
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }

private:
    // The form grows by the strip; its layout keeps below it, controls placed by hand move down.
    void MakeRoom()
    {
        if (!FMakeRoom) return;
        // Cleared before the work, so the form grows only once, however often a polish event
        // comes.
        FMakeRoom = false;
        const int space = height();
        MakeRoomForTopStrip(FForm, *this, space);
        // With the 22-pixel strip a form prepared 200 high becomes 222. RunLoop polishes the form
        // before it places it, so the position is worked out from the grown size.
        FForm.resize(FForm.width(), FForm.height() + space);
        // Controls the builder added after the strip are stacked above it; raising it keeps them
        // from covering the caption.
        raise();
    }

    QWidget& FForm;
    bool FMakeRoom;
    bool FDragging = false;
    QPoint FDragOffset;
};

QRect ScreenRectOf(const QWidget& AControl)
{
    // Qt may be off about where its window stands (see ServerWindowPlace.h).
    SyncWindowPositionWithServer(*AControl.window());
    return QRect(AControl.mapToGlobal(QPoint(0, 0)), AControl.size());
}

QRect WorkAreaNear(const QWidget& AControl)
{
    // The centre of the control decides on which screen the popup stays. It may lie on none, with
    // the control partly off the desktop, so the control's own screen and then the primary one are
    // tried.
    QScreen* screen = QGuiApplication::screenAt(ScreenRectOf(AControl).center());
    if (!screen) screen = AControl.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize OuterSize(const QWidget& AForm) { return AForm.frameGeometry().size(); }

// Rectangles as right- and bottom-exclusive edges.
struct TEdges {
    // QRect::right() and bottom() name the last pixel inside, one less than these edges: x 10 and
    // width 20 give Right 30 here but right() 29. The placement sums rely on the exclusive form.
    int Left, Top, Right, Bottom;
    explicit TEdges(const QRect& ARect)
        : Left(ARect.x()), Top(ARect.y()), Right(ARect.x() + ARect.width()), Bottom(ARect.y() + ARect.height())
    {
    }
};

int ClampToArea(int AValue, int AAreaStart, int AAreaEnd, int AExtent)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. In an area from 0 to 1000 an extent of 300 at 900 moves to 700; an extent of 1200
    // starts at 0 and runs over the far edge.
    return std::clamp(AValue, AAreaStart, std::max(AAreaStart, AAreaEnd - AExtent));
}

} // namespace

TPopupFormServices& PopupFormServices()
{
    static TPopupFormServices services;
    return services;
}

TRetroPopupForm::TRetroPopupForm(QWidget* AOwner) : QWidget(AOwner, Qt::Tool) {}

void TRetroPopupForm::SetModalResult(TModalResult AResult)
{
    FModalResult = AResult;
    // Outside a run the result is only stored. RunLoop looks at it before it starts the session,
    // so a result set early still counts.
    if (AResult != mrNone && FRunning && isVisible()) hide();
}

bool TRetroPopupForm::event(QEvent* AEvent)
try {
    if (AEvent->type() == QEvent::WindowDeactivate && OnDeactivate) {
        // The handler may replace or clear OnDeactivate while it runs; the copy keeps the called
        // function alive until it returns.
        const auto handler = OnDeactivate;
        handler();
    }
    return QWidget::event(AEvent);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
    return false;
}

QRect TRetroPopupForm::GemTitleCloseRect(const QWidget* ATitleBar)
{
    if (!ATitleBar) return {};
    const int height = ATitleBar->height();
    // The box follows the strip's height within 10 to 14 pixels and stays 8 from the right edge. A
    // strip 200 wide and 22 high gives size 12, top 5 and left 180. Painting and hit testing both
    // use this rectangle, so they agree.
    const int size = std::clamp(height - 10, 10, 14);
    const int top = (height - size) / 2;
    return QRect(ATitleBar->width() - size - 8, top, size, size);
}

void PaintPopupTitle(QPainter& APainter, const QWidget& AForm, const QWidget& ATitleBar)
{
    const QRect bar = ATitleBar.rect();
    const QRect closeBox = TRetroPopupForm::GemTitleCloseRect(&ATitleBar);
    // The part kept free of caption text starts 4 pixels left of the close box: 176 to 200 in a
    // strip 200 wide, so 24 wide.
    const QRect rightArea = closeBox.isEmpty() ? QRect() : QRect(closeBox.x() - 4, 0, bar.width() - (closeBox.x() - 4), bar.height());
    const bool active = AForm.isActiveWindow();
    const auto& paintCaption = PopupFormServices().PaintCaption;
    if (paintCaption && RetroStyleActive()) {
        paintCaption(APainter, bar, rightArea, QRect(), AForm.windowTitle(), AForm.font(), active);
    } else {
        const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
        APainter.fillRect(bar, AForm.palette().color(group, QPalette::Highlight));
        APainter.setPen(AForm.palette().color(group, QPalette::HighlightedText));
        APainter.setFont(AForm.font());
        // In that strip the text gets 200 - 6 - 24 = 170 pixels, and a longer caption is cut with
        // an ellipsis.
        const QRect textRect = bar.adjusted(6, 0, -(rightArea.isEmpty() ? 6 : rightArea.width()), 0);
        const QString text = QFontMetrics(AForm.font()).elidedText(AForm.windowTitle(), Qt::ElideRight, textRect.width());
        APainter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (closeBox.isEmpty()) return;
    APainter.fillRect(closeBox, CloseBoxColor);
    APainter.setPen(Qt::black);
    APainter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is drawn
    // one smaller to stay on the filled box.
    APainter.drawRect(closeBox.adjusted(0, 0, -1, -1));
    const TEdges box(closeBox);
    // A 12-pixel box gives an inset of 3. With its left at 180 and top at 5 the stroke runs from
    // (183, 13) to (189, 8).
    const int inset = std::clamp(closeBox.height() / 4, 2, 4);
    APainter.drawLine(QPoint(box.Left + inset, box.Bottom - inset - 1), QPoint(box.Right - inset, box.Top + inset));
}

bool TRetroPopupForm::HasDroppedDownCombo() const
{
    for (QComboBox* combo : findChildren<QComboBox*>())
        if (combo->view() && combo->view()->isVisible()) return true;
    return false;
}

void TRetroPopupForm::PopupDeactivate()
{
    // An open combo list can take the activation away without the user leaving the popup. The test
    // for mrNone keeps a result already chosen: hiding the form also deactivates it, and that must
    // not turn the choice into a cancel.
    if (!HasDroppedDownCombo() && isVisible() && FModalResult == mrNone) SetModalResult(mrCancel);
}

bool TRetroPopupForm::PopupKeyDown(std::uint16_t AKey, TShiftState AShift)
{
    const auto& isCloseShortcut = PopupFormServices().IsCloseShortcut;
    if (!isCloseShortcut || !isCloseShortcut(AKey, AShift)) return false;
    SetModalResult(mrCancel);
    return true;
}

TModalResult TRetroPopupForm::RunLoop(QWidget* AAnchorControl, bool AAbove)
{
    // The three locals are undone in reverse order, also when an error is thrown: the form stops
    // running and is hidden, then the mouse hook goes, then the session.
    TModalSession session(*this);
    TPopupMouseFilter filter(*this);
    struct TRunning {
        TRetroPopupForm& Form;
        explicit TRunning(TRetroPopupForm& AForm) : Form(AForm) { Form.FRunning = true; }
        ~TRunning()
        {
            // Cleared first, so that a result set from now on is only stored.
            Form.FRunning = false;
            Form.hide();
        }
    } running(*this);

    // Its final size first (a caption strip takes its room as the form is polished).
    ensurePolished();
    if (AAbove)
        PositionAboveControl(AAnchorControl);
    else
        PositionPopupNearControl(this, AAnchorControl);
    if (const auto& prepareShow = PopupFormServices().PrepareShow) prepareShow(*this);
    show();
    activateWindow();
    // The child the builder gave the focus to gets it back, if it can take it now that the form is
    // shown. The run above a control gives the focus to the form itself.
    QWidget* active = AAbove ? nullptr : focusWidget();
    if (active && active != this && active->isEnabled() && active->isVisible() && active->focusPolicy() != Qt::NoFocus)
        active->setFocus();
    else
        setFocus();
    // A result may be there already, set while the form was being shown or, through
    // RunAboveControl, before the run; the loop is then skipped.
    if (FModalResult == mrNone) session.Run();
    // The value is copied out before the locals hide the form, so what that hiding triggers cannot
    // change what the caller receives.
    return FModalResult;
}

TModalResult TRetroPopupForm::RunAboveControl(QWidget* AAnchorControl) { return RunLoop(AAnchorControl, true); }

void TRetroPopupForm::PositionAboveControl(QWidget* AControl)
{
    // Without a control the form stays where it is.
    if (!AControl) return;
    move(PopupPositionAboveRect(ScreenRectOf(*AControl), WorkAreaNear(*AControl), OuterSize(*this)));
}

void PreparePopupForm(QWidget& AForm, const QString& ACaption, int AClientWidth, int AClientHeight,
                      bool AWithTitleBar)
{
    const bool retro = RetroStyleActive();
    // Frameless in every style: a window manager's frame would give a popup a title bar with
    // buttons to minimise and maximise it.
    AForm.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    AForm.setWindowTitle(ACaption);
    // The builder frees the form after the run: closing only hides it.
    AForm.setAttribute(Qt::WA_DeleteOnClose, false);
    AForm.resize(AClientWidth, AClientHeight);
    QPalette palette = AForm.palette();
    palette.setColor(QPalette::Window, PopupClientColor);
    AForm.setPalette(palette);
    AForm.setAutoFillBackground(true);
    QFont font(QStringLiteral("Consolas"), 9);
    // The hint makes Qt look for a typewriter-like font where the named family is not installed.
    font.setStyleHint(QFont::TypeWriter);
    AForm.setFont(font);

    auto* popup = qobject_cast<TRetroPopupForm*>(&AForm);
    // Without the retro look every popup shows its caption, as a small frame would give it; the
    // builder that did not ask for the strip placed its controls where the strip now goes.
    if (AWithTitleBar || !retro) new TPopupTitleBar(AForm, !AWithTitleBar);
    // Other forms keep the look and the strip but get no handlers.
    if (!popup) return;
    // This replaces the key handler in place. InstallPopupDialogKeys wraps the one it finds, so it
    // has to be called after this function or its keys are lost.
    TKeyPreview::Of(AForm).OnKeyDown = [popup](const TKeyInput& AKey) { return popup->PopupKeyDown(AKey.Key, AKey.Shift); };
    popup->OnDeactivate = [popup] { popup->PopupDeactivate(); };
}

TModalResult RunPopupModal(TRetroPopupForm& AForm, QWidget* AAnchorControl)
{
    // Cleared so that a form run a second time does not end at once with its last result.
    AForm.SetModalResult(mrNone);
    return AForm.RunLoop(AAnchorControl, false);
}

int PopupSideOfControl(const QWidget* AControl)
{
    if (!AControl) return 0;
    // The nearest bar that names an edge decides. The walk stops before the window itself, so a
    // tool bar floating as its own window counts for nothing and the popup opens below.
    for (const QWidget* parent = AControl->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget()) {
        // The stored alignment is the starting value; a tool bar docked in a main window overrides
        // it with its real area.
        TAlign align = ControlAlign(*parent);
        if (const auto* toolBar = qobject_cast<const QToolBar*>(parent)) {
            if (const auto* mainWindow = qobject_cast<const QMainWindow*>(toolBar->parentWidget())) {
                switch (mainWindow->toolBarArea(const_cast<QToolBar*>(toolBar))) {
                case Qt::TopToolBarArea: align = TAlign::alTop; break;
                case Qt::BottomToolBarArea: align = TAlign::alBottom; break;
                case Qt::LeftToolBarArea: align = TAlign::alLeft; break;
                case Qt::RightToolBarArea: align = TAlign::alRight; break;
                default: break;
                }
            }
        }
        switch (align) {
        case TAlign::alTop: return 0;
        case TAlign::alBottom: return 1;
        case TAlign::alLeft: return 2;
        case TAlign::alRight: return 3;
        // alNone, alClient and alCustom name no edge, so the next parent is asked.
        default: break;
        }
    }
    return 0;
}

QPoint PopupPositionNearRect(const QRect& AControl, const QRect& AWorkArea, const QSize& APopup, int ASide)
{
    const TEdges control(AControl);
    const TEdges area(AWorkArea);
    const int width = APopup.width();
    const int height = APopup.height();
    int left = control.Left;
    int top = control.Bottom;
    // Each side turns to the opposite one only if the popup would leave the work area and fits on
    // the other side. Below a control spanning 700 to 720 in an area ending at 740, a popup 150
    // high would reach 870, so it goes to 550. On side 2, a control from 900 to 980 in an area
    // ending at 1000 sends a popup 200 wide to 700.
    switch (ASide) {
    case 1:
        top = control.Top - height;
        if (top < area.Top && control.Bottom + height <= area.Bottom) top = control.Bottom;
        break;
    case 2:
        top = control.Top;
        left = control.Right;
        if (left + width > area.Right && control.Left - width >= area.Left) left = control.Left - width;
        break;
    case 3:
        top = control.Top;
        left = control.Left - width;
        if (left < area.Left && control.Right + width <= area.Right) left = control.Right;
        break;
    default:
        if (top + height > area.Bottom && control.Top - height >= area.Top) top = control.Top - height;
        break;
    }
    // When neither side has room the first choice is pushed into the area, and the popup may then
    // cover its control.
    return {ClampToArea(left, area.Left, area.Right, width), ClampToArea(top, area.Top, area.Bottom, height)};
}

QPoint PopupPositionAboveRect(const QRect& AControl, const QRect& AWorkArea, const QSize& APopup)
{
    const TEdges control(AControl);
    const TEdges area(AWorkArea);
    int top = control.Top - APopup.height();
    // Here the popup turns below without checking for room there: a control from 100 to 120 and a
    // popup 150 high give -50, so the top becomes 120. The clamp then keeps it in the area if that
    // is too low.
    if (top < area.Top) top = control.Bottom;
    return {ClampToArea(control.Left, area.Left, area.Right, APopup.width()),
            ClampToArea(top, area.Top, area.Bottom, APopup.height())};
}

void PositionPopupNearControl(QWidget* AForm, QWidget* AControl)
{
    if (!AForm || !AControl) return;
    AForm->move(PopupPositionNearRect(ScreenRectOf(*AControl), WorkAreaNear(*AControl), OuterSize(*AForm),
                                      PopupSideOfControl(AControl)));
}

void SetControlAlign(QWidget& AControl, TAlign AAlign) { AControl.setProperty(AlignProperty, static_cast<int>(AAlign)); }

TAlign ControlAlign(const QWidget& AControl)
{
    const QVariant value = AControl.property(AlignProperty);
    // A control that was never given an alignment has no such property and counts as alNone.
    return value.isValid() ? static_cast<TAlign>(value.toInt()) : TAlign::alNone;
}

void SetFormModalResult(QWidget& AForm, TModalResult AResult)
{
    // A dialog and a popup end their runs in different ways, so the type found at run time picks
    // the call.
    if (auto* dialog = qobject_cast<QDialog*>(&AForm))
        dialog->done(AResult);
    else if (auto* popup = qobject_cast<TRetroPopupForm*>(&AForm))
        popup->SetModalResult(AResult);
}

namespace popup_form_cpp {

const char* const ModalResultProperty = "orvikModalResult";

QPushButton* DefaultButton(QWidget& AForm)
{
    // Children at any depth are searched, and the first button that could be pressed now is taken;
    // a hidden or disabled default button is passed over.
    for (QPushButton* button : AForm.findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisible() && button->isEnabled()) return button;
    return nullptr;
}

} // namespace popup_form_cpp

void SetButtonModalResult(QPushButton& AButton, QWidget& AForm, TModalResult AResult)
{
    // The property marks the button for the Enter key in InstallPopupDialogKeys, which checks only
    // that it is set; the result itself travels in the click handler.
    AButton.setProperty(popup_form_cpp::ModalResultProperty, AResult);
    QWidget* form = &AForm;
    GuardedConnect(&AButton, &QPushButton::clicked, form, [form, AResult] { SetFormModalResult(*form, AResult); });
}

void InstallPopupDialogKeys(TRetroPopupForm& AForm)
{
    TKeyPreview& preview = TKeyPreview::Of(AForm);
    // Copied, because the assignment below overwrites the handler it came from.
    TKeyPreview::THandler previous = preview.OnKeyDown;
    TRetroPopupForm* form = &AForm;
    preview.OnKeyDown = [form, previous](const TKeyInput& AKey) {
        if (previous && previous(AKey)) return true;
        // Esc and Enter belong to an open combo list first, and with a modifier such as Ctrl they
        // are left to others.
        if (AKey.Event == nullptr || form->HasDroppedDownCombo() || !AKey.Shift.IsEmpty()) return false;
        const int key = AKey.Event->key();
        if (key == Qt::Key_Escape) {
            form->SetModalResult(mrCancel);
            return true;
        }
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        // A focused button without a result of its own does not take Enter; the default button
        // does.
        auto* button = qobject_cast<QPushButton*>(form->focusWidget());
        if (button == nullptr || !button->property(popup_form_cpp::ModalResultProperty).isValid())
            button = popup_form_cpp::DefaultButton(*form);
        if (button == nullptr) return false;
        // A click rather than a direct result, so that other handlers of the button run too.
        button->click();
        return true;
    };
}

} // namespace orvik

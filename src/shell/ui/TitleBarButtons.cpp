/*
 * Puts a strip with buttons at the top of framed windows. In the retro style it replaces the
 * native title bar; otherwise it lies below the native frame and carries just the dock and
 * developer buttons. One manager keeps a binding per window; the binding holds the strip, the
 * space made for it, the frame switch and the drag, while the strip paints and turns mouse events
 * into calls on its binding. The entry points create the manager when first needed, and a
 * form-shown hook binds windows that appear later. Painting and hit-testing use the same layout,
 * so they agree on where a button is.
 */
#include "shell/ui/TitleBarButtons.h"

#include "platform/AppText.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/ServerWindowPlace.h"
#include "platform/qt/VirtualKeys.h"
#include "platform/qt/WindowActivation.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/ShellText.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace orvik {

namespace title_bar_buttons_cpp {

// TRect's right and bottom are one past the end while QRect's corners are inclusive, so the
// conversion goes by width and height.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
TPoint ToPoint(const QPoint& p) { return {p.x(), p.y()}; }

// The order of the tests decides: frameless and popup-like windows first, then Qt::Tool before the
// QDialog cast, so a dialog made with the tool type counts as a tool window. A window is sizeable
// unless its minimum and maximum size are equal, as setFixedSize makes them; fixing the height
// alone leaves it sizeable.
TFormBorderStyle BorderStyleOf(const QWidget& form)
{
    const Qt::WindowType type = form.windowType();
    if (form.windowFlags().testFlag(Qt::FramelessWindowHint) || type == Qt::Popup || type == Qt::ToolTip ||
        type == Qt::SplashScreen || type == Qt::Desktop)
        return TFormBorderStyle::bsNone;
    const bool sizeable = form.minimumSize() != form.maximumSize();
    if (type == Qt::Tool) return sizeable ? TFormBorderStyle::bsSizeToolWin : TFormBorderStyle::bsToolWindow;
    if (type == Qt::Dialog || type == Qt::Sheet || qobject_cast<const QDialog*>(&form)) return TFormBorderStyle::bsDialog;
    return sizeable ? TFormBorderStyle::bsSizeable : TFormBorderStyle::bsSingle;
}

// A window that names none of its buttons gets all of them, as Qt shows it.
TBorderIcons BorderIconsOf(const QWidget& form)
{
    const Qt::WindowFlags flags = form.windowFlags();
    const Qt::WindowFlags hints = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                  Qt::WindowMaximizeButtonHint;
    if (!(flags & hints)) return {};
    // The system menu hint is enough for the first flag, even without the close hint. A tool
    // window with just title and close hints gets true, false, false.
    return {flags.testAnyFlags(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
            flags.testFlag(Qt::WindowMinimizeButtonHint), flags.testFlag(Qt::WindowMaximizeButtonHint)};
}

// A window restored to a saved size stays within its screen's work area: no larger than it, and
// not hanging below it once it has a place of its own.
void ResizeWithinScreen(QWidget& form, int width, int height)
{
    const QScreen* screen = form.screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    if (area.isValid()) {
        width = std::min(width, area.width());
        height = std::min(height, area.height());
    }
    form.resize(width, height);
    // The height is read back after the resize, since a minimum size can make it larger than
    // asked. In an area from 0 to 1040, a form at y 700 with height 500 would end at 1200 and
    // moves up to 540; the max keeps the top edge inside when the form is higher than the area. A
    // window without WA_Moved has no chosen place yet and is left alone.
    if (area.isValid() && form.testAttribute(Qt::WA_Moved) && form.y() + form.height() > area.y() + area.height())
        form.move(form.x(), std::max(area.y(), area.y() + area.height() - form.height()));
}

void SetFrameless(QWidget& form, bool frameless)
{
    // The early return matters, because a needless flag change would hide the window and show it
    // again.
    if (form.windowFlags().testFlag(Qt::FramelessWindowHint) == frameless) return;
    const bool visible = form.isVisible();
    // The frame keeps its place, whichever frame comes: Qt keeps the client area's, so a frame that
    // goes or comes would move the window by its title bar at every switch.
    // A frameless window may not have its place yet: it is where it is going.
    std::optional<QPoint> framePlace = PendingFramelessPlace(form);
    if (!framePlace && visible && !form.isMaximized() && !form.isFullScreen()) {
        SyncWindowPositionWithServer(form);
        framePlace = ServerFramePosition(form);
        if (!framePlace) framePlace = form.frameGeometry().topLeft();
    }
    form.setWindowFlag(Qt::FramelessWindowHint, frameless);
    // A hidden window needs only the flag; it takes the new frame when somebody shows it.
    if (!visible) return;
    if (framePlace) form.move(*framePlace);
    FitToScreenWhenShown(form);
    form.show(); // changing the flags hides the window
    if (frameless && framePlace) PutFramelessWindowAt(form, *framePlace);
}

// How many windows stand above the window as its owners (0 for a window of its own).
int OwnerDepth(const QWidget& form)
{
    // An owner may be a control inside a window, so each step climbs from that control's window. A
    // dialog parented to a button in a tool window of the main window gets 2: one for the button,
    // one for the main window. Transient parents are asked only when there is no parent widget at
    // all.
    int depth = 0;
    for (const QWidget* owner = form.parentWidget(); owner != nullptr; owner = owner->window()->parentWidget()) ++depth;
    if (depth == 0 && form.windowHandle() != nullptr)
        for (const QWindow* owner = form.windowHandle()->transientParent(); owner != nullptr; owner = owner->transientParent())
            ++depth;
    return depth;
}

void DrawGemBox(QPainter& painter, const QRect& box, bool hot)
{
    painter.fillRect(box, hot ? QColor(0xC8, 0xC8, 0xC8) : QColor(0xDD, 0xDD, 0xDD));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

// Coordinates as the box's own: right and bottom are one past its last pixel.
void DrawGemSign(QPainter& painter, const QRect& box, TGemTitleButtonKind kind, bool maximized)
{
    const int l = box.left();
    const int t = box.top();
    const int r = box.left() + box.width();
    const int b = box.top() + box.height();
    // The inset of the sign is a quarter of the box height, held between 2 and 4: a height of 12
    // gives 3, a height of 20 gives 4.
    const int d = std::clamp(box.height() / 4, 2, 4);
    painter.setPen(QPen(Qt::black, 1));
    switch (kind) {
    case TGemTitleButtonKind::gtbkClose: painter.drawLine(l + d, b - d - 1, r - d - 1, t + d); break;
    case TGemTitleButtonKind::gtbkMaximize:
        // The two-point QRect includes both corners and the outline adds a pixel: in a box from 0
        // to 12 with inset 3 the frame is drawn from 3 to 9.
        painter.drawRect(QRect(QPoint(l + d, t + d), QPoint(r - d - 1, b - d - 1)));
        if (maximized) painter.drawLine(l + d + 2, b - d - 2, r - d - 3, t + d + 2);
        break;
    case TGemTitleButtonKind::gtbkMinimize:
        painter.fillRect(QRect(QPoint(l + d, b - d - 2), QPoint(r - d - 1, b - d - 1)), Qt::black);
        break;
    case TGemTitleButtonKind::gtbkDock: {
        painter.drawRect(QRect(QPoint(l + d, t + d), QPoint(r - d - 1, b - d - 1)));
        painter.drawLine(l + d, t + d + 2, r - d - 1, t + d + 2);
        const QPolygon arrow({QPoint(r - d - 4, t + d + 4), QPoint(r - d, t + d + 4), QPoint(r - d - 2, t + d + 6)});
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrow);
        painter.setBrush(Qt::NoBrush);
        break;
    }
    case TGemTitleButtonKind::gtbkNone: break;
    }
}

void DrawDockIcon(QPainter& painter, const QRect& button, const QColor& color)
{
    const int left = button.left() + (button.width() - 14) / 2;
    const int top = button.top() + (button.height() - 12) / 2;
    const int right = left + 12;
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(left, top, 12, 9).adjusted(0, 0, -1, -1));
    painter.drawLine(left + 2, top + 3, right - 3, top + 3);
    painter.drawPolygon(QPolygon({QPoint(right + 1, top + 4), QPoint(right + 4, top + 4), QPoint(right + 2, top + 7)}));
}

QFont DeveloperButtonFont(const QWidget& form)
{
    QFont font = form.font();
    font.setPointSize(8);
    return font;
}

// For a scope "abc" the caption's key is "ui.abc.developer_edit.caption". Registering, painting
// and the hint all build their keys here, so they stay the same.
std::string DeveloperTextKey(const std::string& scope, const char* property)
{
    return "ui." + scope + ".developer_edit." + property;
}
constexpr const char* DeveloperCaptionDefault = "Edytuj";
constexpr const char* DeveloperHintDefault = "Edytuj teksty tego okna";

struct TDockMenuItem {
    const char* Key;
    const char* Default;
    TWorkspaceDockAction Action;
};
// Floating has no entry in the menu; DockKeyDown is where that action is raised.
constexpr TDockMenuItem DockMenuItems[] = {
    {"dock.left", "Dokuj po lewej", TWorkspaceDockAction::wdaLeft},
    {"dock.right", "Dokuj po prawej", TWorkspaceDockAction::wdaRight},
    {"dock.top", "Dokuj u gory", TWorkspaceDockAction::wdaTop},
    {"dock.bottom", "Dokuj na dole", TWorkspaceDockAction::wdaBottom},
};

// The static is built at first use and destroyed at program exit, which can be after the
// application object has gone; the manager's destructor allows for that.
std::unique_ptr<TAppTextTitleButtonManager>& ManagerSlot()
{
    static std::unique_ptr<TAppTextTitleButtonManager> manager;
    return manager;
}

// Developer mode can be switched on here but not off: a call with false leaves an existing
// manager's mode as it is, so the docking entry points can pass false.
TAppTextTitleButtonManager& EnsureManager(bool developerMode)
{
    auto& slot = ManagerSlot();
    if (!slot) slot = std::make_unique<TAppTextTitleButtonManager>(developerMode);
    else if (developerMode) slot->EnableDeveloperMode();
    return *slot;
}

} // namespace title_bar_buttons_cpp

using namespace title_bar_buttons_cpp;

// --- the strip ---

TAppTextTitleStrip::TAppTextTitleStrip(QWidget& AForm, TAppTextTitleButtonBinding& ABinding)
    : QWidget(&AForm), FBinding(ABinding)
{
    setObjectName(QStringLiteral("AppTitleStrip"));
    MarkAsWindowChrome(*this);
    // Without tracking, Qt sends moves only while a button is held, and the hover look would not
    // follow the mouse.
    setMouseTracking(true);
    // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
    // strip in either style.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAppTextTitleStrip::paintEvent(QPaintEvent*)
try {
    QWidget* form = FBinding.Form();
    if (!form) return;
    QPainter painter(this);
    const TTitleStripLayout layout = FBinding.Layout();
    const QString developerCaption =
        QString::fromStdString(AppText(DeveloperTextKey(FBinding.Scope(), "caption"), DeveloperCaptionDefault));
    if (FBinding.GemTitleBar()) {
        PaintRetroCaption(painter, rect(), ToQRect(layout.RightArea), ToQRect(layout.Dock), form->windowTitle(),
                          form->font(), form->isActiveWindow());
        for (auto [kind, box] : {std::pair{TGemTitleButtonKind::gtbkMaximize, layout.Maximize},
                                 {TGemTitleButtonKind::gtbkMinimize, layout.Minimize},
                                 {TGemTitleButtonKind::gtbkClose, layout.Close},
                                 {TGemTitleButtonKind::gtbkDock, layout.Dock}}) {
            // An empty box stands for a button this window does not have.
            if (box.IsEmpty()) continue;
            DrawGemBox(painter, ToQRect(box), FHot == kind);
            DrawGemSign(painter, ToQRect(box), kind, form->isMaximized());
        }
        if (!layout.Developer.IsEmpty()) {
            const QRect box = ToQRect(layout.Developer);
            DrawGemBox(painter, box, FDeveloperHot);
            painter.setFont(DeveloperButtonFont(*form));
            painter.setPen(Qt::black);
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, developerCaption);
        }
        return;
    }
    // The window's own face, so the strip reads as part of the window below the native frame.
    const QColor face = form->palette().color(QPalette::Window);
    // The shade of the window's face picks the contrast: a face of 0x20, 0x20, 0x20 has lightness
    // 32, so line and hover face get lighter and the signs near white; a light face gets darker
    // ones and black signs.
    const bool dark = face.lightness() < 128;
    painter.fillRect(rect(), face);
    painter.setPen(dark ? face.lighter(160) : face.darker(130));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    const QColor normal = dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::black);
    const QColor hover = ThemedColor(QPalette::Highlight);
    const QColor hotFace = dark ? face.lighter(140) : face.darker(110);
    if (!layout.Dock.IsEmpty()) {
        const bool hot = FHot == TGemTitleButtonKind::gtbkDock;
        if (hot) painter.fillRect(ToQRect(layout.Dock), hotFace);
        DrawDockIcon(painter, ToQRect(layout.Dock), hot ? hover : normal);
    }
    if (!layout.Developer.IsEmpty()) {
        if (FDeveloperHot) painter.fillRect(ToQRect(layout.Developer), hotFace);
        painter.setFont(DeveloperButtonFont(*form));
        painter.setPen(FDeveloperHot ? hover : normal);
        painter.drawText(ToQRect(layout.Developer), Qt::AlignCenter | Qt::TextSingleLine, developerCaption);
    }
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TAppTextTitleStrip::mousePressEvent(QMouseEvent* AEvent)
try {
    // Other buttons are ignored, not accepted, so that Qt offers the event to the parent.
    if (AEvent->button() != Qt::LeftButton) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    const TPoint point = ToPoint(AEvent->position().toPoint());
    const TTitleStripLayout layout = FBinding.Layout();
    const TGemTitleButtonKind kind = TitleStripBoxAt(layout, point);
    // Buttons act on the press, not on the release; a press outside them starts a possible drag.
    // The action is the last step because closing may take the window, and this strip with it.
    if (kind != TGemTitleButtonKind::gtbkNone) FBinding.PressBox(kind);
    else if (RectContains(layout.Developer, point)) FBinding.PressDeveloperButton();
    else FBinding.BeginPress(AEvent->globalPosition().toPoint());
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// Qt sends a double click in place of the second press; passing it on makes two quick clicks count
// as two presses.
void TAppTextTitleStrip::mouseDoubleClickEvent(QMouseEvent* AEvent)
try {
    mousePressEvent(AEvent);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TAppTextTitleStrip::mouseMoveEvent(QMouseEvent* AEvent)
try {
    AEvent->accept();
    // While a press on the bare strip is held, moves belong to the drag and the hover state stays
    // as it was.
    if (FBinding.FDrag.Pressed()) {
        FBinding.DragMove(AEvent->globalPosition().toPoint(), AEvent->buttons());
        return;
    }
    const TPoint point = ToPoint(AEvent->position().toPoint());
    const TTitleStripLayout layout = FBinding.Layout();
    SetHot(TitleStripBoxAt(layout, point), RectContains(layout.Developer, point));
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TAppTextTitleStrip::mouseReleaseEvent(QMouseEvent* AEvent)
try {
    AEvent->accept();
    if (AEvent->button() == Qt::LeftButton && FBinding.FDrag.Pressed())
        FBinding.DragRelease(AEvent->globalPosition().toPoint());
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TAppTextTitleStrip::leaveEvent(QEvent*)
try {
    SetHot(TGemTitleButtonKind::gtbkNone, false);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TAppTextTitleStrip::SetHot(TGemTitleButtonKind AKind, bool ADeveloper)
{
    // Mouse moves come in large numbers; without this test every one would look up texts and
    // repaint. For the other buttons the hint stays empty, which also removes the previous
    // tooltip.
    if (AKind == FHot && ADeveloper == FDeveloperHot) return;
    FHot = AKind;
    FDeveloperHot = ADeveloper;
    std::string hint;
    if (AKind == TGemTitleButtonKind::gtbkDock) hint = AppText("dock.menu.hint", "Dokowanie okna");
    else if (ADeveloper) hint = AppText(DeveloperTextKey(FBinding.Scope(), "hint"), DeveloperHintDefault);
    setToolTip(QString::fromStdString(hint));
    update();
}

// --- the binding ---

TAppTextTitleButtonBinding::TAppTextTitleButtonBinding(QObject* AOwner, QWidget& AForm, bool ADeveloperMode)
    : QObject(AOwner), FForm(&AForm)
{
    FScope = AppTextScopeForForm(&AForm);
    FGemTitleBar = IsRetroStyleActive();
    FHasDeveloperButton = ADeveloperMode && ComponentTag(&AForm) != TextOverrideEditorTag;
    if (FGemTitleBar) {
        // Style and icons are read while the window still has its own flags; once SetFrameless has
        // run, BorderStyleOf answers bsNone.
        FGemBoxes = GemTitleBoxesFor(BorderIconsOf(AForm), BorderStyleOf(AForm));
        SetFrameless(AForm, true);
    }
    if (FHasDeveloperButton) {
        // Looked up once so the catalogue knows both keys and their defaults.
        (void)AppText(DeveloperTextKey(FScope, "caption"), DeveloperCaptionDefault);
        (void)AppText(DeveloperTextKey(FScope, "hint"), DeveloperHintDefault);
    }
    FStrip = new TAppTextTitleStrip(AForm, *this);
    if (FGemTitleBar) FResizeGrips = std::make_unique<TWindowResizeGrips>(AForm);
    AForm.installEventFilter(this);
    // A drag under way still ends with its cancel report and its input hook is removed. The null
    // form then marks this binding for FreeBindingsOfGoneForms, which erases it at idle time and
    // not here, inside the binding's own handler.
    GuardedConnect(&AForm, &QObject::destroyed, this, [this] {
        CancelDrag();
        FForm = nullptr;
    });
    // Runs after the strip and the grips exist, since it sizes the one and places the other.
    UpdateStripSpace();
}

TAppTextTitleButtonBinding::~TAppTextTitleButtonBinding()
{
    // The watch is dropped without a cancel report: the drag handler is not called from the
    // destructor.
    StopWatchingDrag();
    if (!FForm) return;
    FForm->removeEventFilter(this);
    FResizeGrips.reset();
    // The form is the strip's parent, but the strip refers to this binding, so it must not outlive
    // it.
    delete FStrip.data();
    const QMargins margins = FForm->contentsMargins();
    // Only the strip's share is taken off the top margin, so a margin the window set for itself
    // remains.
    FForm->setContentsMargins(margins.left(), margins.top() - FStripSpace, margins.right(), margins.bottom());
    if (FGemTitleBar) SetFrameless(*FForm, false);
}

// Worked out anew at each call from the strip's present size, so no stored rectangles can go stale
// after a resize. A developer width of 0 stands for no such button.
TTitleStripLayout TAppTextTitleButtonBinding::Layout() const
{
    if (!FStrip) return {};
    const TRect bar{0, 0, FStrip->width(), FStrip->height()};
    const int developerWidth = FHasDeveloperButton ? DeveloperButtonWidth : 0;
    if (FGemTitleBar) return LayoutGemTitleStrip(bar, FGemBoxes, FHasDockButton, developerWidth);
    return LayoutNativeTitleStrip(bar, FHasDockButton, DockButtonWidth, developerWidth);
}

void TAppTextTitleButtonBinding::ConfigureDocking(TAppWindowDockActionEvent AOnDockAction)
{
    FOnDockAction = std::move(AOnDockAction);
    // The space is made once, with the first handler; later calls just replace the handler.
    if (FOnDockAction && !FHasDockButton) {
        FHasDockButton = true;
        UpdateStripSpace();
        if (FStrip) FStrip->update();
    }
}

void TAppTextTitleButtonBinding::ConfigureDockDrag(TWorkWindowId AWindowId, TAppWindowDockDragEvent AOnDockDrag)
{
    FDockDragWindowId = AWindowId;
    FOnDockDrag = std::move(AOnDockDrag);
    // A drag handler alone is reason enough to show the strip, since the user needs something to
    // grab even when there are no buttons.
    UpdateStripSpace();
}

void TAppTextTitleButtonBinding::DockAction(TWorkspaceDockAction AAction)
{
    if (FOnDockAction) FOnDockAction(AAction);
}

void TAppTextTitleButtonBinding::FollowActiveStyle()
{
    if (!FForm) return;
    const bool gem = IsRetroStyleActive();
    if (gem == FGemTitleBar) return;
    // Changing the frame hides and shows the window, so a drag cannot go on across it; it is
    // cancelled while the old state still holds.
    CancelDrag();
    QWidget& form = *FForm;
    FGemTitleBar = gem;
    if (gem) {
        // Read before the frame goes: a frameless window counts as borderless.
        FGemBoxes = GemTitleBoxesFor(BorderIconsOf(form), BorderStyleOf(form));
        FResizeGrips = std::make_unique<TWindowResizeGrips>(form);
    } else {
        FResizeGrips.reset();
        FGemBoxes = {};
    }
    // The strip first: the window is fitted to the screen at the size it shows with.
    UpdateStripSpace();
    SetFrameless(form, gem);
    if (FStrip) FStrip->update();
}

// The strip stands in the top margin of the window: a layout keeps below it, and controls placed
// by hand move down by the strip's height; the window grows by as much.
void TAppTextTitleButtonBinding::UpdateStripSpace()
{
    if (!FForm || !FStrip) return;
    const bool shown = FGemTitleBar || FHasDockButton || FHasDeveloperButton || FOnDockDrag;
    const int space = shown ? TitleStripHeight : 0;
    // Only the difference is applied, so repeated calls do not add up: the first goes from 0 to
    // TitleStripHeight, the next has a delta of 0, and hiding the strip gives a negative one.
    const int delta = space - FStripSpace;
    FStrip->setVisible(shown);
    if (delta != 0) {
        // Stored before the window is resized, because the resize event comes back through
        // eventFilter to PlaceStrip, which reads it.
        FStripSpace = space;
        QWidget& form = *FForm;
        MakeRoomForTopStrip(form, *FStrip, delta);
        // A window of fixed height would refuse a plain resize, so its limits are moved along with
        // it.
        if (form.minimumHeight() == form.maximumHeight()) form.setFixedHeight(form.height() + delta);
        else form.resize(form.width(), form.height() + delta);
    }
    PlaceStrip();
}

void TAppTextTitleButtonBinding::PlaceStrip()
{
    if (!FForm || !FStrip) return;
    FStrip->setGeometry(0, 0, FForm->width(), FStripSpace);
    FStrip->raise();
    if (FResizeGrips) FResizeGrips->Place();
}

void TAppTextTitleButtonBinding::PressBox(TGemTitleButtonKind AKind)
{
    // Ending or closing the window may free it, so it is held by a guarded pointer and tested
    // again before close().
    QPointer<QWidget> form = FForm;
    if (!form) return;
    switch (AKind) {
    case TGemTitleButtonKind::gtbkClose:
        // A result of 0 means none has been set yet, and the dialog then ends with Cancel; a
        // result set earlier is kept.
        if (auto* dialog = qobject_cast<QDialog*>(form.data()); dialog && dialog->result() == 0)
            SetFormModalResult(*dialog, mrCancel);
        if (form) form->close();
        break;
    case TGemTitleButtonKind::gtbkMaximize:
        if (form->isMaximized()) form->showNormal();
        else form->showMaximized();
        break;
    case TGemTitleButtonKind::gtbkMinimize: form->showMinimized(); break;
    case TGemTitleButtonKind::gtbkDock: OpenDockMenu(); break;
    case TGemTitleButtonKind::gtbkNone: break;
    }
}

void TAppTextTitleButtonBinding::PressDeveloperButton()
{
    TAppTextTitleButtonManager* manager = TitleButtonManager();
    if (FForm && manager && manager->OnEditFormTexts) manager->OnEditFormTexts(FForm, FScope);
}

void TAppTextTitleButtonBinding::OpenDockMenu()
{
    if (!FForm || !FStrip) return;
    if (!FDockMenu) {
        // The menu is created once and belongs to the strip. clear() deletes the actions it owns,
        // and their connections go with them, so reopening does not pile up handlers.
        FDockMenu = new QMenu(FStrip);
        FDockMenu->setObjectName(QStringLiteral("AppDockMenu"));
    }
    // Rebuilt at each opening so it shows the current texts.
    FDockMenu->clear();
    for (const TDockMenuItem& item : DockMenuItems) {
        QAction* action = FDockMenu->addAction(QString::fromStdString(AppText(item.Key, item.Default)));
        const TWorkspaceDockAction dockAction = item.Action;
        GuardedConnect(action, &QAction::triggered, this, [this, dockAction] { DockAction(dockAction); });
    }
    const TRect dock = Layout().Dock;
    // popup() returns at once; the choice arrives later through triggered.
    FDockMenu->popup(FStrip->mapToGlobal(QPoint(dock.Left, dock.Bottom)));
}

void TAppTextTitleButtonBinding::BeginPress(const QPoint& AGlobal)
{
    if (!FForm) return;
    // Drops what an earlier press may have left, so there is one Esc hook at a time.
    StopWatchingDrag();
    FDrag.Press(ToPoint(AGlobal), ToPoint(FForm->pos()));
    // Esc ends the move before the focused control or the close shortcut sees it.
    FEscapeHook = TAppEvents::Instance().AddInputHook([this](QWidget&, QEvent& AEvent) {
        if (AEvent.type() != QEvent::KeyPress || static_cast<QKeyEvent&>(AEvent).key() != Qt::Key_Escape) return false;
        // The window goes back first, while FDrag still holds the origin of this press; then the
        // drag is cancelled. Returning true keeps the key from everybody else.
        if (FDrag.Pressed() && FForm) FForm->move(FDrag.StartOrigin().X, FDrag.StartOrigin().Y);
        CancelDrag();
        return true;
    });
    TAppEvents& events = TAppEvents::Instance();
    // A modal window or a switch to another program can take the mouse away, and the release might
    // then never reach the strip.
    FDragWatch.push_back(connect(&events, &TAppEvents::ModalBegin, this, [this] { CancelDrag(); }));
    FDragWatch.push_back(connect(&events, &TAppEvents::ApplicationDeactivated, this, [this] { CancelDrag(); }));
}

void TAppTextTitleButtonBinding::DragMove(const QPoint& AGlobal, Qt::MouseButtons AButtons)
{
    // The release went elsewhere: the strip lost the mouse.
    if (!AButtons.testFlag(Qt::LeftButton)) {
        CancelDrag();
        return;
    }
    TPoint origin;
    bool began = false;
    if (!FForm || !FDrag.Move(ToPoint(AGlobal), origin, began)) return;
    // The window is moved before anything is reported, so the handler finds it at its new place.
    // The first movement that counts sends Begin and then Move with the same cursor point.
    FForm->move(origin.X, origin.Y);
    if (began) Report(TWorkspaceDockDragPhase::wddBegin, ToPoint(AGlobal));
    // Asked again after Begin, since that handler may have cancelled the drag, for instance by
    // opening a modal window.
    if (FDrag.Dragging()) Report(TWorkspaceDockDragPhase::wddMove, ToPoint(AGlobal));
}

void TAppTextTitleButtonBinding::DragRelease(const QPoint& AGlobal)
{
    // The watch ends before the report, so a modal window opened by the End handler does not
    // cancel the drag as well.
    StopWatchingDrag();
    if (FDrag.Release()) Report(TWorkspaceDockDragPhase::wddEnd, ToPoint(AGlobal));
}

// May be called at any time, also with no drag under way; the handler hears of it only if Cancel
// says so. No mouse event is at hand here, hence the cursor's own position.
void TAppTextTitleButtonBinding::CancelDrag()
{
    StopWatchingDrag();
    if (FDrag.Cancel()) Report(TWorkspaceDockDragPhase::wddCancel, ToPoint(QCursor::pos()));
}

void TAppTextTitleButtonBinding::Report(TWorkspaceDockDragPhase APhase, TPoint ACursor)
{
    if (FOnDockDrag) FOnDockDrag(FDockDragWindowId, APhase, ACursor);
}

void TAppTextTitleButtonBinding::StopWatchingDrag()
{
    // 0 means no hook is set, so calling this twice does no harm.
    if (FEscapeHook != 0) {
        TAppEvents::Instance().RemoveInputHook(FEscapeHook);
        FEscapeHook = 0;
    }
    for (const QMetaObject::Connection& connection : FDragWatch) disconnect(connection);
    FDragWatch.clear();
}

// The filter only watches: it returns false throughout, so the form still gets its events.
// Deactivation falls through to the repaint because the caption is drawn differently for an active
// window.
bool TAppTextTitleButtonBinding::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    if (AWatched != FForm) return false;
    switch (AEvent->type()) {
    case QEvent::Resize:
    case QEvent::Show: PlaceStrip(); break;
    case QEvent::Hide:
    case QEvent::WindowDeactivate: CancelDrag(); [[fallthrough]];
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange:
    case QEvent::FontChange:
        if (FStrip) FStrip->update();
        break;
    case QEvent::WindowStateChange:
        if (FResizeGrips) FResizeGrips->Place();
        if (FStrip) FStrip->update();
        break;
    default: break;
    }
    return false;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

// --- the manager ---

TAppTextTitleButtonManager::TAppTextTitleButtonManager(bool ADeveloperMode) : FDeveloperMode(ADeveloperMode)
{
    TAppEvents& events = TAppEvents::Instance();
    connect(&events, &TAppEvents::Idle, this, &TAppTextTitleButtonManager::FreeBindingsOfGoneForms);
    // Windows about to be shown modally get their title strip before they show.
    connect(&events, &TAppEvents::ModalBegin, this, [this] {
        // Visible windows are passed over, so a modal start does not add a strip to a window the
        // user is already looking at.
        for (QWidget* form : OpenForms())
            if (!form->isVisible()) EnsureBinding(form);
    });
    FKeyHook = events.AddInputHook([this](QWidget& AReceiver, QEvent& AEvent) { return DockKeyDown(AReceiver, AEvent); });
}

TAppTextTitleButtonManager::~TAppTextTitleButtonManager()
{
    // At program exit the application object, and its hooks with it, may be gone already.
    if (QCoreApplication::instance() != nullptr) TAppEvents::Instance().RemoveInputHook(FKeyHook);
    FBindings.clear();
}

TAppTextTitleButtonBinding* TAppTextTitleButtonManager::Find(const QWidget* AForm) const
{
    if (!AForm) return nullptr;
    // A binding whose form is gone holds null and cannot match, as a null argument has already
    // been turned away.
    for (const auto& binding : FBindings)
        if (binding->Form() == AForm) return binding.get();
    return nullptr;
}

TAppTextTitleButtonBinding* TAppTextTitleButtonManager::EnsureBinding(QWidget* AForm)
{
    if (!AForm || !AForm->isWindow()) return nullptr;
    // Comes before the border test: a window already bound in the retro style is frameless, so
    // BorderStyleOf would call it bsNone and its binding would not be found.
    if (TAppTextTitleButtonBinding* existing = Find(AForm)) return existing;
    if (BorderStyleOf(*AForm) == TFormBorderStyle::bsNone || SameText(ComponentClassName(AForm), "TRetroPopupForm"))
        return nullptr;
    // The manager is both QObject parent and, through the vector, owner. Erasing from the vector
    // takes the binding off the list of children, so it is not deleted twice.
    FBindings.push_back(std::make_unique<TAppTextTitleButtonBinding>(this, *AForm, FDeveloperMode));
    return FBindings.back().get();
}

void TAppTextTitleButtonManager::ConfigureDocking(QWidget* AForm, TAppWindowDockActionEvent AOnDockAction)
{
    if (TAppTextTitleButtonBinding* binding = EnsureBinding(AForm)) binding->ConfigureDocking(std::move(AOnDockAction));
}

void TAppTextTitleButtonManager::ConfigureDockDrag(QWidget* AForm, TWorkWindowId AWindowId,
                                                   TAppWindowDockDragEvent AOnDockDrag)
{
    if (TAppTextTitleButtonBinding* binding = EnsureBinding(AForm))
        binding->ConfigureDockDrag(AWindowId, std::move(AOnDockDrag));
}

void TAppTextTitleButtonManager::FollowActiveStyle(QWidget* AKeyboardWindow)
{
    // A window that takes another frame is shown anew, on top of the others: going up from the
    // lowest keeps the work windows above the main window as they were.
    std::vector<TAppTextTitleButtonBinding*> order;
    // Plain pointers are collected first, since showing a window can add bindings and move the
    // vector's storage; the bindings themselves stay where they are.
    for (const auto& binding : FBindings) order.push_back(binding.get());
    std::vector<int> levels;
    bool known = true;
    for (TAppTextTitleButtonBinding* binding : order) {
        const QWidget* form = binding->Form();
        const std::optional<int> level = form && form->isVisible() ? ServerStackingIndex(*form) : std::nullopt;
        // A hidden window or one that is gone does not spoil the order; it gets -1 and goes first.
        // One visible window without an index does.
        known = known && (level.has_value() || !form || !form->isVisible());
        levels.push_back(level.value_or(-1));
    }
    // Off a server that tells the order, windows go after the windows they belong to.
    if (!known)
        for (std::size_t i = 0; i < order.size(); ++i) levels[i] = order[i]->Form() ? OwnerDepth(*order[i]->Form()) : 0;
    std::vector<std::size_t> byLevel(order.size());
    for (std::size_t i = 0; i < byLevel.size(); ++i) byLevel[i] = i;
    // Positions are sorted, not bindings: levels 5, 2, -1 give the order 2, 1, 0. Equal levels
    // keep the order in which the windows were bound.
    std::stable_sort(byLevel.begin(), byLevel.end(), [&levels](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
    QPointer<QWidget> keyboard = AKeyboardWindow;
    for (const std::size_t i : byLevel) {
        QWidget* form = order[i]->Form();
        std::optional<TShowWithoutActivating> quiet;
        // Lives for one pass of the loop, so a window other than the keyboard one is shown again
        // without taking the focus. With no keyboard window given, that holds for all of them.
        if (form && form != keyboard) quiet.emplace(*form);
        order[i]->FollowActiveStyle();
    }
    if (keyboard && keyboard->isVisible() && !keyboard->isActiveWindow()) keyboard->activateWindow();
}

void TAppTextTitleButtonManager::FreeBindingsOfGoneForms()
{
    // Goes from the back, stepping before it looks. With A, B, C and B gone, erasing B leaves the
    // iterator on C, and the next step reaches A.
    for (auto it = FBindings.end(); it != FBindings.begin();) {
        --it;
        if (!(*it)->Form()) it = FBindings.erase(it);
    }
}

bool TAppTextTitleButtonManager::DockKeyDown(QWidget& AReceiver, QEvent& AEvent)
{
    if (AEvent.type() != QEvent::KeyPress) return false;
    // The key goes to the focused control, so the binding is looked up by that control's window. A
    // window without a dock handler lets the key pass.
    TAppTextTitleButtonBinding* binding = Find(AReceiver.window());
    if (!binding || !binding->HasDockActionHandler()) return false;
    const auto& key = static_cast<const QKeyEvent&>(AEvent);
    TShortcutAction action;
    if (!FindShortcutAction(VirtualKeyFromKeyEvent(key), ShiftStateFromKeyEvent(key),
                            TShortcutContexts{TShortcutContext::scToolWindow}, TShortcutTrigger::stPress, action))
        return false;
    TWorkspaceDockAction dockAction = TWorkspaceDockAction::wdaNone;
    switch (action) {
    case TShortcutAction::saDockWindowLeft: dockAction = TWorkspaceDockAction::wdaLeft; break;
    case TShortcutAction::saDockWindowRight: dockAction = TWorkspaceDockAction::wdaRight; break;
    case TShortcutAction::saDockWindowTop: dockAction = TWorkspaceDockAction::wdaTop; break;
    case TShortcutAction::saDockWindowBottom: dockAction = TWorkspaceDockAction::wdaBottom; break;
    case TShortcutAction::saDockWindowFloat: dockAction = TWorkspaceDockAction::wdaFloat; break;
    // Other tool-window shortcuts, such as the closing one, are left for their own handlers.
    default: return false;
    }
    binding->DockAction(dockAction);
    return true;
}

// --- entry points ---

TAppTextTitleButtonManager* TitleButtonManager() { return ManagerSlot().get(); }

void FreeTitleButtonManager()
{
    if (!ManagerSlot()) return;
    // The hook goes first because freeing the bindings can show windows again, when SetFrameless
    // gives them their native frame back.
    SetFormShownHook({});
    ManagerSlot().reset();
}

TAppTextTitleButtonBinding* FindTitleButtonBinding(const QWidget* AForm)
{
    TAppTextTitleButtonManager* manager = TitleButtonManager();
    return manager ? manager->Find(AForm) : nullptr;
}

void EnableTitleBarButtons(QWidget* AForm, bool ADeveloperMode)
{
    TAppTextTitleButtonManager& manager = EnsureManager(ADeveloperMode);
    // The hook asks for the manager at each call and keeps no reference, so it does nothing once
    // the slot is empty. Only this entry point installs it; the docking ones bind just the form
    // they are given.
    SetFormShownHook([](QWidget* AShown) {
        if (TAppTextTitleButtonManager* current = TitleButtonManager()) current->EnsureBinding(AShown);
    });
    manager.EnsureBinding(AForm);
}

void ReframeWindowsForActiveStyle(QWidget* AKeyboardWindow)
{
    if (TAppTextTitleButtonManager* manager = TitleButtonManager()) manager->FollowActiveStyle(AKeyboardWindow);
}

void EnableDockTitleButton(QWidget* AForm, TAppWindowDockActionEvent AOnDockAction)
{
    if (!AForm) return;
    EnsureManager(false).ConfigureDocking(AForm, std::move(AOnDockAction));
}

void EnableTitleDockDrag(QWidget* AForm, TWorkWindowId AWindowId, TAppWindowDockDragEvent AOnDockDrag)
{
    if (!AForm) return;
    EnsureManager(false).ConfigureDockDrag(AForm, AWindowId, std::move(AOnDockDrag));
}

void SetEditFormTextsHandler(TEditFormTextsEvent AHandler)
{
    EnsureManager(false).OnEditFormTexts = std::move(AHandler);
}

int TitleStripSpace(const QWidget& AForm)
{
    const TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(&AForm);
    return binding != nullptr ? binding->StripSpace() : 0;
}

// The size without the strip, so it means the same with or without one; ResizeWindowOwn is the way
// back. With a strip of 24, a window of 640 x 504 has an own size of 640 x 480.
QSize WindowOwnSize(const QWidget& AForm) { return AForm.size() - QSize(0, TitleStripSpace(AForm)); }

void ResizeWindowOwn(QWidget& AForm, QSize AOwnSize)
{
    // The strip is added before the limit to the work area is applied, so on a small screen the
    // own size can come out smaller than asked.
    ResizeWithinScreen(AForm, AOwnSize.width(), AOwnSize.height() + TitleStripSpace(AForm));
}

} // namespace orvik

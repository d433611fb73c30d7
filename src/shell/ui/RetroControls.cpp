/*
 * Gives Qt widgets a retro look and supplies the controls built for it. Colours go in through
 * palettes; what a palette cannot express, TRetroControlPainter paints over the finished control
 * from an event filter. SetupReportListView prepares a list and, in the retro style, has it
 * wrapped in a panel under a painted header, while SetReportListRows fills it. The measuring
 * functions size combo boxes for their texts with room for the painted arrow, so they and the
 * painter depend on the same arrow geometry. InstallPopupFormLook hands the caption painter and
 * the steps before showing to the popup forms.
 */
#include "shell/ui/RetroControls.h"

#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "shell/RetroLook.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/VisualStyles.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace orvik::retro_controls_cpp {
namespace {

// AttachRetroControlPainter looks for a child with this name, so a control styled twice still gets
// one painter.
constexpr const char* ControlPainterName = "__RetroControlPainter";
constexpr const char* ListHeaderPainterName = "__GemListHeaderPainter";

// TDeviceRect's Right and Bottom lie one past the last pixel, while QRect::right() is the last
// pixel itself. Left 0 and width 10 give Right 10 but right() 9, so the two conversions go through
// the width and height.
QRect Qr(const TDeviceRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
TDeviceRect Dr(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

bool HasChildNamed(const QObject* object, const char* name)
{
    // Direct children only: a painter on a control nested inside this one must not count as this
    // one's.
    return object != nullptr && object->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr;
}

// A 1-pixel frame on the rectangle's outermost pixels.
void DrawOutline(QPainter& painter, const QRect& r, const QColor& color)
{
    if (r.isEmpty()) return;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}

void FillSpans(QPainter& painter, const std::vector<TPixelSpan>& spans, const QColor& color)
{
    // X2 is one past the last pixel: a span from 3 to 6 fills pixels 3, 4 and 5. Empty spans are
    // skipped.
    for (const TPixelSpan& s : spans)
        if (s.X2 > s.X1) painter.fillRect(QRect(s.X1, s.Y, s.X2 - s.X1, 1), color);
}

// A hint in an empty edit: dimmer than its text, readable on the dark face.
const QColor PlaceholderColor(0xA0, 0xA0, 0xA0);

// Text roles keep their colour when disabled only as a dimmer grey.
void SetTextColor(QPalette& palette, std::initializer_list<QPalette::ColorRole> roles)
{
    for (QPalette::ColorRole role : roles) {
        // Without a group setColor sets the colour for all groups, so the disabled grey has to
        // follow it; the other way round it would be overwritten.
        palette.setColor(role, ToQColor(RetroControlTextColor));
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    }
}

void SetFaceColor(QPalette& palette, std::initializer_list<QPalette::ColorRole> roles)
{
    for (QPalette::ColorRole role : roles) palette.setColor(role, ToQColor(RetroControlFaceColor));
}

// Grid lines between report list cells, as a list view draws them.
class TGridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    try {
        // The cell is painted first, since its background or selection would otherwise cover the
        // lines, which lie on its own last row and column of pixels.
        QStyledItemDelegate::paint(painter, option, index);
        const QRect r = option.rect;
        const QColor line = option.palette.color(QPalette::Mid);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
    } catch (const std::exception& error) {
        // The exception stops here, as in the event handlers below: Qt calls these methods from
        // its own code and does not support exceptions passing through it.
        ReportHandlerError(parent(), error);
    }
};

} // namespace
} // namespace orvik::retro_controls_cpp

namespace orvik {

TRetroPaintBox::TRetroPaintBox(QWidget* parent) : QWidget(parent)
{
    using namespace retro_controls_cpp;
    // OnPaint covers every pixel, so nothing is erased before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TRetroPaintBox::paintEvent(QPaintEvent* event)
try {
    using namespace retro_controls_cpp;
    if (!OnPaint) return;
    QPainter painter(this);
    // Handlers that paint only what is exposed read it from the painter's clip.
    painter.setClipRegion(event->region());
    // Canvas() gives a usable painter only while OnPaint runs.
    FCanvas = &painter;
    // Clears FCanvas also when the handler throws. Being declared after painter, it is destroyed
    // first, so FCanvas does not point to a dead painter at any moment.
    struct TReset {
        QPainter*& Canvas;
        ~TReset() { Canvas = nullptr; }
    } reset{FCanvas};
    OnPaint(this);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TRetroPaintBox::resizeEvent(QResizeEvent* event)
try {
    QWidget::resizeEvent(event);
    if (OnResize) OnResize(this);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TRetroPaintBox::mousePressEvent(QMouseEvent* event)
try {
    using namespace retro_controls_cpp;
    // Mouse events arrive already accepted and the base class is not called, so even without a
    // handler a press does not travel on to the parent. A handler that wants that must ignore the
    // event itself.
    if (OnMouseDown) OnMouseDown(this, event);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TRetroPaintBox::mouseMoveEvent(QMouseEvent* event)
try {
    using namespace retro_controls_cpp;
    if (OnMouseMove) OnMouseMove(this, event);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TRetroPaintBox::mouseReleaseEvent(QMouseEvent* event)
try {
    using namespace retro_controls_cpp;
    if (OnMouseUp) OnMouseUp(this, event);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TRetroPaintBox::mouseDoubleClickEvent(QMouseEvent* event)
try {
    using namespace retro_controls_cpp;
    // The base class would answer a double click by calling mousePressEvent. Here it is not
    // called, so OnMouseDown does not run for the second press.
    if (OnDblClick) OnDblClick(this, event);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

TRetroScrollBox::TRetroScrollBox(QWidget* parent) : QScrollArea(parent)
{
    using namespace retro_controls_cpp;
    // The scroll area moved its content on the same signal before this runs.
    auto changed = [this] {
        // The callback is looked up at each change, so it may be set or replaced after
        // construction. A scroll that moves both bars calls it twice.
        if (OnScrollChange) OnScrollChange(this);
    };
    GuardedConnect(horizontalScrollBar(), &QScrollBar::valueChanged, this, changed);
    GuardedConnect(verticalScrollBar(), &QScrollBar::valueChanged, this, changed);
}

// The control is the new object's parent and deletes it; callers need not keep the pointer.
TRetroControlPainter* TRetroControlPainter::CreateFor(QWidget* control) { return new TRetroControlPainter(control); }

TRetroControlPainter::TRetroControlPainter(QWidget* control) : QObject(control), FControl(control)
{
    using namespace retro_controls_cpp;
    setObjectName(ControlPainterName);
    control->installEventFilter(this);
}

bool TRetroControlPainter::eventFilter(QObject* watched, QEvent* event)
try {
    using namespace retro_controls_cpp;
    // Calling event() directly bypasses the event filters, so this method is not entered again for
    // the same paint. The cast is there because event() is protected in the widget classes but
    // public in QObject.
    if (watched != FControl || event->type() != QEvent::Paint) return false;
    // The control paints itself first; the retro parts go on top.
    static_cast<QObject*>(FControl)->event(event);
    PaintButtonFrame();
    PaintComboArrow();
    // The event has been handled above. Returning false would let Qt paint the control once more,
    // over the retro parts, and returning true also keeps filters installed earlier from seeing
    // it.
    return true;
} catch (const std::exception& error) {
    ReportHandlerError(watched, error);
    // After a failure the control is painted by Qt in the normal way.
    return false;
}

void TRetroControlPainter::PaintButtonFrame()
{
    using namespace retro_controls_cpp;
    // The style is asked at each paint, so the painter can stay attached while the retro style is
    // off; it then adds nothing.
    if (!IsRetroStyleActive() || qobject_cast<QPushButton*>(FControl) == nullptr) return;
    QPainter painter(FControl);
    DrawOutline(painter, FControl->rect(), ToQColor(RetroOutlineColor));
}

void TRetroControlPainter::PaintComboArrow()
{
    using namespace retro_controls_cpp;
    if (!IsRetroStyleActive() || qobject_cast<QComboBox*>(FControl) == nullptr) return;
    QPainter painter(FControl);
    const int scrollBarWidth = FControl->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FControl);
    // The box is worked out from the width, height and scroll bar width, as in
    // ComboBoxWidthForText. A change to one must be made in the other, or the arrow will cover the
    // text.
    const TDeviceRect box = RetroComboArrowBox(FControl->width(), FControl->height(), scrollBarWidth);
    painter.fillRect(Qr(box), ToQColor(RetroBarColor));
    DrawOutline(painter, Qr(box), ToQColor(RetroOutlineColor));
    FillSpans(painter, RetroComboArrowSpans(box),
              ToQColor(FControl->isEnabled() ? RetroBarTextColor : RetroOutlineColor));
}

TGemListHeaderPainter* TGemListHeaderPainter::CreateFor(QWidget* owner, QWidget* parent, QTreeWidget* listView)
{
    using namespace retro_controls_cpp;
    return new TGemListHeaderPainter(owner, parent, listView);
}

TGemListHeaderPainter::TGemListHeaderPainter(QWidget* owner, QWidget* parent, QTreeWidget* listView)
    : QObject(owner), FListView(listView)
{
    using namespace retro_controls_cpp;
    setObjectName(ListHeaderPainterName);
    FPaintBox = new TRetroPaintBox(parent);
    AddOwnedComponent(owner, FPaintBox);
    // Sizes are logical pixels, which Qt scales to the screen.
    FPaintBox->setFixedHeight(GemListHeaderHeight(96));
    // Index 0 puts the painted header above whatever the layout already holds, so the list's
    // layout has to exist before this object is made.
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) box->insertWidget(0, FPaintBox);
    FPaintBox->OnPaint = [this](TRetroPaintBox*) { Paint(); };
    if (listView != nullptr) {
        // Nothing about the columns is stored here: Paint reads their widths and captions afresh,
        // so a change needs no more than a repaint.
        auto repaint = [this] {
            if (FPaintBox) FPaintBox->update();
        };
        GuardedConnect(listView->header(), &QHeaderView::sectionResized, FPaintBox, repaint);
        GuardedConnect(listView->model(), &QAbstractItemModel::headerDataChanged, FPaintBox, repaint);
        GuardedConnect(listView->model(), &QAbstractItemModel::columnsInserted, FPaintBox, repaint);
        GuardedConnect(listView->model(), &QAbstractItemModel::columnsRemoved, FPaintBox, repaint);
    }
}

void TGemListHeaderPainter::Paint()
{
    using namespace retro_controls_cpp;
    if (!FPaintBox || !FListView) return;
    // Valid because Paint is called from the paint box's OnPaint; called from elsewhere, it would
    // dereference a null canvas.
    QPainter& painter = *FPaintBox->Canvas();
    const int height = FPaintBox->height();
    // The columns may end before the right edge. The paint box is opaque and not erased
    // beforehand, so the rest has to be filled too.
    painter.fillRect(FPaintBox->rect(), ToQColor(RetroBarColor));
    painter.setFont(FListView->font());
    painter.setPen(ToQColor(RetroBarTextColor));
    const QFontMetrics metrics(FListView->font());
    int x = 0;
    for (int i = 0; i < FListView->columnCount(); ++i) {
        const int width = FListView->columnWidth(i);
        const QRect cell(x, 0, width, height);
        painter.fillRect(cell, ToQColor(RetroBarColor));
        DrawOutline(painter, cell, ToQColor(RetroOutlineColor));
        // Four pixels stay free on either side of a caption, and one too long for the remaining
        // width ends in an ellipsis. Columns of 60 and 100 pixels get cells starting at 0 and 60.
        const QRect text = cell.adjusted(4, 0, -4, 0);
        const QString caption = metrics.elidedText(FListView->headerItem()->text(i), Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
        x += width;
    }
}

// Chooses by the control's class which palette roles carry its face and its text. The changes are
// made on a copy that each branch sets back, so a control of a class not named here keeps its
// palette as it was.
void ApplyRetroControlStyle(QWidget* control)
{
    using namespace retro_controls_cpp;
    if (control == nullptr) return;
    // Qt shows hints (tool tips) always; Ctl3D has no counterpart here.
    QPalette palette = control->palette();
    // The platform's placeholder grey is meant for its own light edits, not for the dark face.
    palette.setColor(QPalette::PlaceholderText, PlaceholderColor);
    if (qobject_cast<QLineEdit*>(control) != nullptr) {
        SetFaceColor(palette, {QPalette::Base});
        SetTextColor(palette, {QPalette::Text});
        control->setPalette(palette);
    } else if (qobject_cast<QAbstractSpinBox*>(control) != nullptr) {
        // The arrows are drawn in the light text colour: the buttons need the dark face too.
        SetFaceColor(palette, {QPalette::Base, QPalette::Button});
        SetTextColor(palette, {QPalette::Text, QPalette::ButtonText, QPalette::WindowText});
        control->setPalette(palette);
    } else if (qobject_cast<QComboBox*>(control) != nullptr) {
        SetFaceColor(palette, {QPalette::Base, QPalette::Button});
        SetTextColor(palette, {QPalette::Text, QPalette::ButtonText, QPalette::WindowText});
        control->setPalette(palette);
        // The painter covers what the palette cannot: the arrow box here, the outline for push
        // buttons further down.
        AttachRetroControlPainter(control);
    } else if (qobject_cast<QCheckBox*>(control) != nullptr || qobject_cast<QRadioButton*>(control) != nullptr) {
        SetTextColor(palette, {QPalette::WindowText});
        control->setPalette(palette);
        // Has to follow setPalette: it reads the palette back from the control and changes the box
        // and mark colours in it. In the other order the palette set here would undo them.
        SetIndicatorColors(control, ToQColor(RetroPanelColor));
    } else if (qobject_cast<QPushButton*>(control) != nullptr) {
        // Light text needs a dark face, also where the style's own buttons are light.
        palette.setColor(QPalette::Button, ToQColor(RetroPanelColor));
        SetTextColor(palette, {QPalette::ButtonText});
        control->setPalette(palette);
        AttachRetroControlPainter(control);
    } else if (qobject_cast<QLabel*>(control) != nullptr) {
        SetTextColor(palette, {QPalette::WindowText});
        control->setPalette(palette);
    } else if (auto* tool = qobject_cast<QToolButton*>(control); tool != nullptr && tool->autoRaise()) {
        // A flat button shows its caption on the dark panel it stands on, and its face once the
        // mouse is over it.
        palette.setColor(QPalette::Button, ToQColor(RetroPanelColor));
        SetTextColor(palette, {QPalette::ButtonText});
        control->setPalette(palette);
    }
}

void TOutlineTreeWidget::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
try {
    const bool selected = selectionModel() != nullptr && selectionModel()->isSelected(index);
    // The base method builds its style option through initViewItemOption, which has no index to go
    // by, so FArrowRole carries the choice there for the length of this one call. It is put back
    // on an exception as well, or later cells would get the wrong colour.
    FArrowRole = selected ? QPalette::HighlightedText : QPalette::Text;
    QTreeWidget::drawBranches(painter, rect, index);
    FArrowRole = QPalette::Text;
} catch (const std::exception& error) {
    FArrowRole = QPalette::Text;
    ReportHandlerError(this, error);
}

void TOutlineTreeWidget::initViewItemOption(QStyleOptionViewItem* option) const
try {
    QTreeWidget::initViewItemOption(option);
    // The branch arrows take WindowText, so the chosen colour is copied into that role for all
    // three groups. drawBranches leaves the role at Text, which is what the ordinary cells then
    // get.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option->palette.setColor(group, QPalette::WindowText, option->palette.color(group, FArrowRole));
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// Measures what surrounds the text on a trial box 1000 pixels wide, so the combo's present width
// does not matter, and adds the text's own width. If the style takes 32 pixels and the retro arrow
// 25, a text of 80 needs a box of 112.
int ComboBoxWidthForText(const QComboBox& combo, const QString& text)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    option.frame = combo.hasFrame();
    option.currentText = text;
    option.rect = QRect(0, 0, 1000, std::max(combo.height(), 1));
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    // The label is drawn one pixel in from either side of the field.
    const int styleChrome = option.rect.width() - field.width() + 2;
    const int scrollBarWidth = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
    const TDeviceRect box = RetroComboArrowBox(option.rect.width(), option.rect.height(), scrollBarWidth);
    // What the painted arrow box leaves: the space before the field, a pixel on either side of the
    // text, and everything from the arrow box to the right edge. The larger of the two needs is
    // used, so the text fits with either look.
    const int retroChrome = field.left() + 1 + (option.rect.width() - box.Left) + 1;
    return combo.fontMetrics().size(Qt::TextSingleLine, text).width() + std::max(styleChrome, retroChrome);
}

int ComboBoxEntriesWidth(const QComboBox& combo)
{
    int width = 0;
    // An empty box gives 0, which callers can take as no demand for room.
    for (int i = 0; i < combo.count(); ++i) width = std::max(width, ComboBoxWidthForText(combo, combo.itemText(i)));
    return width;
}

TElidingComboBox::TElidingComboBox(QWidget* parent) : QComboBox(parent)
{
    // The box may show a shortened text, so the tool tip carries the full one.
    GuardedConnect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentText()); });
}

// To be called after the entries were filled or renamed. A changed text under an unchanged index
// sends no currentIndexChanged, so the box's own tool tip is renewed here as well.
void TElidingComboBox::EntriesChanged()
{
    for (int i = 0; i < count(); ++i) setItemData(i, itemText(i), Qt::ToolTipRole);
    setToolTip(currentText());
}

void TElidingComboBox::paintEvent(QPaintEvent*)
try {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The room the box leaves its text, the retro arrow box allowed for as in ComboBoxWidthForText.
    const int room = width() - ComboBoxWidthForText(*this, QString());
    // An empty text has no width, so the measured result is the surroundings alone: a box of 120
    // with 32 of them leaves 88 for the text. A box narrower than its surroundings would give a
    // negative room, hence the 0.
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, room));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TElidingComboBox::showPopup()
try {
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
    // The scroll bar is counted in even when the list may not need one, so it cannot cover the
    // longest entry. A box of 120 with a widest entry of 200, margins of 22 and a scroll bar of 17
    // opens a list at least 239 wide.
    const int margins = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 16;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    view()->setMinimumWidth(std::max(width(), widest + margins + scrollBar));
    QComboBox::showPopup();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// Widens controls placed by hand whose text does not fit, as far as the free space to their right
// allows. Positions and heights stay, and no control gets narrower. At left 10 and width 80 with
// 120 needed, a neighbour starting at 110 sets the last usable pixel to 108, so the control
// becomes 99 wide.
void WidenControlsToTheirTexts(QWidget* form)
{
    if (form == nullptr) return;
    // 0 means leave the control alone: it fits no width, however small, and so passes the test
    // below as large enough.
    const auto neededWidth = [](QWidget* control) -> int {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->isEditable() || qobject_cast<TElidingComboBox*>(combo) != nullptr ? 0
                                                                                          : ComboBoxEntriesWidth(*combo);
        // A label grows to the right only when its text starts at its left.
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->wordWrap() || label->text().isEmpty() || !(label->alignment() & Qt::AlignLeft)
                       ? 0
                       : label->sizeHint().width();
        if (qobject_cast<QCheckBox*>(control) != nullptr || qobject_cast<QRadioButton*>(control) != nullptr)
            return control->sizeHint().width();
        return 0;
    };
    for (QWidget* control : form->findChildren<QWidget*>()) {
        QWidget* parent = control->parentWidget();
        // A layout would set its own sizes again, so its widgets are left to it, and a window has
        // no neighbours inside the parent.
        if (parent == nullptr || control->isWindow() || (parent->layout() != nullptr && parent->layout()->indexOf(control) >= 0))
            continue;
        const QRect place = control->geometry();
        const int needed = neededWidth(control);
        if (needed <= place.width()) continue;
        // A few pixels stay free before the parent's edge, one before the next control. A parent
        // that its layout has not sized yet (a page of tabs) is bounded by the ancestors that are.
        int right = parent == form || parent->testAttribute(Qt::WA_Resized) ? parent->width() - 5
                                                                            : std::numeric_limits<int>::max();
        // Walks up to the form and brings each sized ancestor's right edge into the parent's
        // coordinates. With the parent at 20 in an ancestor 300 wide, the limit is 300 - 20 - 5 =
        // 275. The form itself counts in any case, so right does not stay at the int maximum.
        for (QWidget* outer = parent; outer != form && outer->parentWidget() != nullptr;) {
            outer = outer->parentWidget();
            if (outer == form || outer->testAttribute(Qt::WA_Resized))
                right = std::min(right, parent->mapFrom(outer, QPoint(outer->width(), 0)).x() - 5);
        }
        for (const QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Only visible siblings that start further right and share at least one pixel row set
            // a limit. Widening keeps left edges, so the order in which siblings are handled does
            // not matter.
            const QRect o = other->geometry();
            if (other == control || other->isWindow() || other->isHidden() || o.left() <= place.left() ||
                o.bottom() < place.top() || o.top() > place.bottom())
                continue;
            right = std::min(right, o.left() - 2);
        }
        // right is the last usable pixel, hence the 1 added to turn the distance into a width.
        const int width = std::min(needed, right - place.left() + 1);
        if (width > place.width()) control->resize(width, place.height());
    }
}

void ApplyRetroPanelStyle(QWidget* panel)
{
    using namespace retro_controls_cpp;
    if (panel == nullptr) return;
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ToQColor(RetroPanelColor));
    SetTextColor(palette, {QPalette::WindowText});
    panel->setPalette(palette);
    // A child widget does not fill its own background by default, so without this the new Window
    // colour would not show.
    panel->setAutoFillBackground(true);
    if (auto* frame = qobject_cast<QFrame*>(panel)) frame->setFrameShape(QFrame::NoFrame);
}

void SetIndicatorColors(QWidget* control, const QColor& panel)
{
    using namespace retro_controls_cpp;
    if (control == nullptr) return;
    // A white box on a dark panel, a dark one on a light panel.
    const bool darkPanel = 0.2126 * panel.redF() + 0.7152 * panel.greenF() + 0.0722 * panel.blueF() < 0.5;
    QPalette palette = control->palette();
    // The disabled look stays the style's own.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Base is the inside of the box and Text the mark in it. A panel of grey 32 has a
        // brightness of about 0.13, so it gets a white box with a black mark.
        palette.setColor(group, QPalette::Base, darkPanel ? QColor(Qt::white) : ToQColor(RetroPanelColor));
        palette.setColor(group, QPalette::Text, darkPanel ? QColor(Qt::black) : ToQColor(RetroControlTextColor));
    }
    control->setPalette(palette);
}

void AttachRetroControlPainter(QWidget* control)
{
    using namespace retro_controls_cpp;
    // The name test makes repeated styling harmless; a second painter would paint the control
    // again inside the first one's call.
    if (control != nullptr && !HasChildNamed(control, ControlPainterName)) TRetroControlPainter::CreateFor(control);
}

// Brings the list to the given rows while reusing the items it has, so the selection and current
// row can survive a refresh. With 5 items and 3 rows the last 2 are removed; with 3 items and 5
// rows, 3 are updated and 2 appended.
void SetReportListRows(QTreeWidget* listView, const std::vector<QStringList>& rows)
{
    if (listView == nullptr) return;
    // Silences the signals of the list widget itself. Its model still reports the changes, so the
    // view keeps up with them.
    const QSignalBlocker blocker(listView);
    // One line of text a row: without this the view measures every row above the current one.
    listView->setUniformRowHeights(true);
    const int count = static_cast<int>(rows.size());
    const int had = listView->topLevelItemCount();
    // Removed one at a time, each row would move the current row and make the view work through
    // the rows again.
    if (had > count) listView->model()->removeRows(count, had - count);
    for (int i = 0; i < std::min(had, count); ++i) {
        QTreeWidgetItem* item = listView->topLevelItem(i);
        const QStringList& texts = rows[static_cast<std::size_t>(i)];
        // Unchanged texts are not set again, which spares the view a change notice for each of
        // them.
        for (int column = 0; column < texts.size(); ++column)
            if (item->text(column) != texts[column]) item->setText(column, texts[column]);
    }
    if (had >= count) return;
    // The new items have no owner until they are added, so an exception while making them must
    // delete those made so far. After addTopLevelItems the list owns them. Adding them in one call
    // tells the view once.
    QList<QTreeWidgetItem*> added;
    added.reserve(count - had);
    try {
        for (int i = had; i < count; ++i) added.push_back(new QTreeWidgetItem(rows[static_cast<std::size_t>(i)]));
    } catch (...) {
        qDeleteAll(added);
        throw;
    }
    listView->addTopLevelItems(added);
}

void SetupReportListView(QTreeWidget* listView, const std::vector<std::string>& captions,
                         const std::vector<int>& widths)
{
    using namespace retro_controls_cpp;
    if (listView == nullptr) return;
    listView->setRootIsDecorated(false);
    listView->setItemsExpandable(false);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    listView->setAllColumnsShowFocus(true);
    listView->header()->setSectionsClickable(false);
    listView->setSortingEnabled(false);
    // Dark lists would be striped by the lines, light ones need them to guide the eye.
    const bool gridLines = ColorLuma(FromQColor(ListBackgroundColor())) >= 128;
    // setItemDelegate neither takes ownership nor deletes the delegate it replaces. The new one is
    // therefore given the list as parent, and the old one is deleted if the list was its parent;
    // one owned elsewhere is left alone.
    QAbstractItemDelegate* old = listView->itemDelegate();
    if (gridLines != ListViewGridLines(listView)) {
        listView->setItemDelegate(gridLines ? new TGridLineDelegate(listView) : new QStyledItemDelegate(listView));
        if (old != nullptr && old->parent() == listView) old->deleteLater();
    }

    const bool updates = listView->updatesEnabled();
    listView->setUpdatesEnabled(false);
    // Puts the earlier update state back at the end of the function, also when a step below
    // throws.
    struct TEndUpdate {
        QTreeWidget* List;
        bool Updates;
        ~TEndUpdate() { List->setUpdatesEnabled(Updates); }
    } endUpdate{listView, updates};
    // Going through zero removes the old header sections, so none is carried over into the new set
    // of columns.
    listView->setColumnCount(0);
    listView->setColumnCount(static_cast<int>(captions.size()));
    QStringList labels;
    for (const std::string& caption : captions) labels << QString::fromStdString(caption);
    listView->setHeaderLabels(labels);
    // Columns without a given width take the header's default: three captions with two widths
    // leave the third at that size.
    for (int i = 0; i < static_cast<int>(captions.size()); ++i)
        listView->setColumnWidth(i, i < static_cast<int>(widths.size()) ? widths[static_cast<std::size_t>(i)]
                                                                        : listView->header()->defaultSectionSize());

    LocalizeListView(listView);
    // Comes last because it moves the list into a new panel, after which parentWidget() is no
    // longer the parent used here.
    if (listView->parentWidget() != nullptr) AttachGemListHeader(listView->parentWidget(), listView);
}

// Puts a panel where the list was and stacks the painted header and the list inside it. Nothing
// happens outside the retro style or when the list is not a direct child of parent.
void AttachGemListHeader(QWidget* parent, QTreeWidget* listView)
{
    using namespace retro_controls_cpp;
    if (!IsRetroStyleActive() || parent == nullptr || listView == nullptr || listView->parentWidget() != parent) return;
    // Read before setParent, which hides the list. isHidden tells a list hidden on purpose from
    // one whose window is not shown yet.
    const bool hidden = listView->isHidden();
    auto* panel = new QFrame(parent);
    AddOwnedComponent(parent, panel);
    panel->setFrameShape(QFrame::NoFrame);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ToQColor(RetroPanelColor));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    // The layout then gives the panel the same room it gave the list.
    panel->setSizePolicy(listView->sizePolicy());
    // The panel takes the list's place: in the parent's layout, or at its position.
    QLayout* layout = parent->layout();
    QLayoutItem* replaced = layout != nullptr ? layout->replaceWidget(listView, panel) : nullptr;
    // replaceWidget hands the list's old layout item to the caller, who must delete it. A null
    // result means that the list was not in a layout and was placed by hand.
    if (replaced != nullptr) delete replaced;
    else panel->setGeometry(listView->geometry());
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    listView->setParent(panel);
    column->addWidget(listView);
    listView->setHeaderHidden(true);
    // Needs the panel's layout with the list already in it, since the header inserts itself at the
    // top of that layout.
    TGemListHeaderPainter::CreateFor(panel, panel, listView);
    listView->setVisible(!hidden);
    panel->setVisible(!hidden);
}

bool ListViewGridLines(const QTreeWidget* listView)
{
    using namespace retro_controls_cpp;
    // The delegate's type is the record of whether lines are drawn; there is no separate flag to
    // keep in step.
    return listView != nullptr && dynamic_cast<TGridLineDelegate*>(listView->itemDelegate()) != nullptr;
}

int ListViewSelectedIndex(const QTreeWidget* listView)
{
    using namespace retro_controls_cpp;
    // As before the list's window exists: nothing can be selected yet.
    if (listView == nullptr || !listView->testAttribute(Qt::WA_WState_Created)) return -1;
    for (int i = 0; i < listView->topLevelItemCount(); ++i)
        if (listView->topLevelItem(i)->isSelected()) return i;
    return -1;
}

int ListViewTopIndex(const QTreeWidget* listView)
{
    using namespace retro_controls_cpp;
    if (listView == nullptr || !listView->testAttribute(Qt::WA_WState_Created) || listView->topLevelItemCount() == 0)
        return -1;
    // indexAt takes viewport coordinates, so this finds the row at the top of the visible part,
    // wherever the list is scrolled to.
    const QModelIndex top = listView->indexAt(QPoint(0, 0));
    const int row = top.isValid() ? top.row() : -1;
    return row >= 0 && row < listView->topLevelItemCount() ? row : -1;
}

// Paints in layers: the bar, its outline, the stripes, a plain box that clears the stripes behind
// the caption, and the text. LayoutRetroCaption decides where they go from the bar, the two button
// areas and the size of the text in the given font.
void PaintRetroCaption(QPainter& painter, const QRect& bar, const QRect& rightButtons, const QRect& leftButtons,
                       const QString& caption, const QFont& font, bool active)
{
    using namespace retro_controls_cpp;
    if (bar.isEmpty()) return;
    const QFontMetrics metrics(font);
    const TRetroCaptionLayout layout = LayoutRetroCaption(Dr(bar), Dr(rightButtons), Dr(leftButtons),
                                                          metrics.horizontalAdvance(caption), metrics.height());
    // The painter belongs to the caller, so its font and pen are put back at the end.
    painter.save();
    painter.fillRect(bar, ToQColor(active ? RetroBarColor : RetroInactiveBarColor));
    DrawOutline(painter, bar, Qt::black);
    FillSpans(painter, layout.Stripes, Qt::black);
    if (!layout.CaptionBox.IsEmpty()) painter.fillRect(Qr(layout.CaptionBox), ToQColor(RetroBarColor));
    if (!layout.TextRect.IsEmpty()) {
        const QRect text = Qr(layout.TextRect);
        painter.setFont(font);
        painter.setPen(ToQColor(RetroBarTextColor));
        // The layout may leave less room than the caption needs; it is then cut with an ellipsis.
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                         metrics.elidedText(caption, Qt::ElideRight, text.width()));
    }
    painter.restore();
}

void InstallPopupFormLook()
{
    TPopupFormServices& services = PopupFormServices();
    // Asked again at each call, so a change of style reaches popup forms without installing the
    // services anew.
    services.IsRetroStyleActive = [] { return IsRetroStyleActive(); };
    services.PaintCaption = PaintRetroCaption;
    // The texts are localized first, so the hooks run on a form that already shows its final
    // wording.
    services.PrepareShow = [](QWidget& AForm) {
        LocalizeForm(&AForm, true);
        RunFormShownHooks(&AForm);
    };
}

} // namespace orvik

/*
 * Finds the texts and icons of a shown window that are cut off and returns one sentence for each.
 * CutOffTexts gathers the window's visible widgets, and CollectShownTexts hands them to the Add
 * function for their kind, which asks the widget's style or geometry for a room and records it
 * with the text's measured size. CutOffTexts then compares the two, places the text in its room
 * and lets VisibleRect say whether a parent or the window cuts it. Icons, main status bars and
 * work status lines get passes of their own. The window must be shown and laid out first, because
 * hidden widgets are skipped and geometry is read as it stands.
 */
#include "TextFit.h"

#include "dli_pmg/ui/StatusLine.h"
#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "shell/RetroLook.h"
#include "shell/ui/RetroControls.h"
#include "support/TitleFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <sstream>

namespace orvik::gallery {
namespace {

// Stands for "no limit" in rectangles and wrap heights. It is small enough that twice the value,
// as VisibleRect uses it, stays well inside an int.
constexpr int Far = 1 << 20;

// One text of a control: the room the style gives it and the size of the whole text, both in the
// control's coordinates.
struct TShownText {
    // Room and Needed stay empty here; the Add functions fill them in before they store the entry.
    TShownText(const QWidget* AControl, QString AText) : Control(AControl), Text(std::move(AText)) {}
    // Borrowed from the window's widget tree, so an entry is usable only while that window lives.
    const QWidget* Control = nullptr;
    QString Text;
    QRect Room;
    QSize Needed;
    // Read only when Placed is invalid; it then decides where in Room the text is drawn.
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Where the text lands when the style places it itself (group box titles); else aligned in Room.
    QRect Placed;
    // A list entry or a status line that elides on purpose shows its whole text in its tooltip.
    QString ToolTip;
    // This alone excuses nothing: CutOffTexts accepts a narrow room only if ToolTip also contains
    // Text.
    bool MayElide = false;
};

// What the control's parents and the window leave of it, in its coordinates. Content inside a
// scroll area may go past the viewport, and past the area, in a direction the area scrolls; the
// user scrolls to it.
QRect VisibleRect(const QWidget* AControl, const QWidget& AWindow, const QWidget** ACutter, const QRect& APlaced)
{
    // Starts without limits and is narrowed by one widget at a time on the way up.
    QRect visible(-Far, -Far, 2 * Far, 2 * Far);
    bool scrollsX = false;
    bool scrollsY = false;
    // The walk begins with the control itself, so its own edges limit the result as well as those
    // of its parents.
    for (const QWidget* w = AControl; w != nullptr; w = w->parentWidget()) {
        if (const auto* scroll = w->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
            scroll != nullptr && scroll->viewport() == w) {
            // Only a scroll bar that is showing counts as a way to reach hidden content. Once set,
            // the flag also holds for the viewport's ancestors, since scrolling brings the content
            // back inside them too.
            scrollsX = scrollsX || scroll->horizontalScrollBar()->isVisible();
            scrollsY = scrollsY || scroll->verticalScrollBar()->isVisible();
        }
        // Maps the ancestor's origin into the control's coordinates. For a label at (10, 5) in a
        // parent of 100x40 the area starts at (-10, -5) and its last column is 89.
        QRect area(AControl->mapFrom(w, QPoint(0, 0)), w->size());
        if (scrollsX) area.setLeft(-Far), area.setRight(Far);
        if (scrollsY) area.setTop(-Far), area.setBottom(Far);
        const QRect before = visible;
        visible &= area;
        // Names the innermost widget that cuts: the one whose step turns APlaced from contained to
        // not contained. Later ancestors can't replace it, and a null APlaced names none, because
        // no rectangle contains it.
        if (ACutter != nullptr && *ACutter == nullptr && before.contains(APlaced) && !visible.contains(APlaced))
            *ACutter = w;
        // The window's own area has been applied by now; whatever lies above it has no say in what
        // it shows.
        if (w == &AWindow || w->isWindow()) break;
    }
    return visible;
}

// Builds the name used in reports: the class with the object's own name, or else with that of the
// nearest named ancestor, such as QLabel in "panel". With no name anywhere the class stands alone.
QString Describe(const QWidget* AWidget)
{
    // A view's viewport and the like are Qt's parts of the named control.
    if (AWidget->objectName().startsWith(QLatin1String("qt_")) && AWidget->parentWidget() != nullptr)
        return Describe(AWidget->parentWidget());
    // The class name comes from the meta object, so a subclass without Q_OBJECT is reported under
    // its base class.
    QString name = QString::fromLatin1(AWidget->metaObject()->className());
    if (!AWidget->objectName().isEmpty()) return name + " \"" + AWidget->objectName() + "\"";
    for (const QWidget* w = AWidget->parentWidget(); w != nullptr; w = w->parentWidget())
        if (!w->objectName().isEmpty()) return name + " in \"" + w->objectName() + "\"";
    return name;
}

// What a text that is clipped, not elided, needs: the ink of its last glyph may end before the
// glyph's advance, and a room that ends there still shows all of it.
QSize InkSize(const QFontMetrics& AMetrics, int AFlags, const QString& AText)
{
    // With an advance of 50 and a right bearing of 2 the text needs 48. A negative bearing, where
    // ink overhangs the advance, leaves the width at 50. Texts with line breaks keep the full
    // advance, since their last glyph need not end the widest line.
    QSize size = AMetrics.size(AFlags, AText);
    if (!AText.isEmpty() && !AText.contains(QLatin1Char('\n')))
        size.rwidth() -= std::max(0, AMetrics.rightBearing(AText.back()));
    return size;
}

// Measures a caption with its mnemonic marker interpreted, so the ampersand of "&Open" takes no
// room.
QSize Mnemonic(const QFontMetrics& AMetrics, const QString& AText)
{
    return InkSize(AMetrics, Qt::TextShowMnemonic, AText);
}

// Repeats the label's own layout rules to find the text's room, then measures by one of three
// ways: as a document for rich text, wrapped to the room's width, or as ink for plain unwrapped
// text.
void AddLabel(const QLabel& ALabel, std::vector<TShownText>& AOut)
{
    if (ALabel.text().isEmpty()) return;
    TShownText shown(&ALabel, ALabel.text());
    const int margin = ALabel.margin();
    // contentsRect already leaves out the frame; the margin lies inside it and has to come off
    // separately.
    shown.Room = ALabel.contentsRect().adjusted(margin, margin, -margin, -margin);
    shown.Alignment = ALabel.alignment();
    const QFontMetrics metrics = ALabel.fontMetrics();
    int indent = ALabel.indent();
    // A negative indent leaves the choice to the label: half the width of an "x" if it has a
    // frame, nothing if it has none. An "x" of 7 pixels gives 3.
    if (indent < 0 && ALabel.frameWidth() > 0) indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        // The indent moves only edges the text is aligned to, so a text centred both ways keeps
        // the whole room.
        if (shown.Alignment & Qt::AlignLeft) shown.Room.setLeft(shown.Room.left() + indent);
        if (shown.Alignment & Qt::AlignRight) shown.Room.setRight(shown.Room.right() - indent);
        if (shown.Alignment & Qt::AlignTop) shown.Room.setTop(shown.Room.top() + indent);
        if (shown.Alignment & Qt::AlignBottom) shown.Room.setBottom(shown.Room.bottom() - indent);
    }
    const bool rich = ALabel.textFormat() == Qt::RichText ||
                      (ALabel.textFormat() == Qt::AutoText && Qt::mightBeRichText(ALabel.text()));
    if (rich) {
        // Laid out as the label lays out its document: no margin, the room's width.
        QTextDocument document;
        // The font has to be the label's, or the document would be measured in the application's
        // default font.
        document.setDefaultFont(ALabel.font());
        document.setHtml(ALabel.text());
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(ALabel.wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        document.setDefaultTextOption(option);
        QTextFrameFormat frame = document.rootFrame()->frameFormat();
        frame.setMargin(0);
        document.rootFrame()->setFrameFormat(frame);
        // Set after wrap mode and margin, so that the sizes read next come from the final layout.
        // Without wrapping, a line longer than this width still reports its full ideal width and
        // so fails the width test.
        document.setTextWidth(shown.Room.width());
        // Rounded up, since a fraction of a pixel still needs a whole one: 80.2 counts as 81.
        shown.Needed = QSize(static_cast<int>(std::ceil(document.idealWidth())),
                             static_cast<int>(std::ceil(document.size().height())));
        // Reports quote the words the user sees, not the markup.
        shown.Text = document.toPlainText();
    } else {
        // A label interprets the ampersand as a mnemonic only if it has a buddy; otherwise it is
        // drawn and must be measured.
        const int flags = (ALabel.buddy() != nullptr ? Qt::TextShowMnemonic : 0) |
                          (ALabel.wordWrap() ? Qt::TextWordWrap : 0);
        // Wrapped text is given the real width and practically endless height, so too many lines
        // show up as a height greater than the room's.
        shown.Needed = ALabel.wordWrap()
                           ? metrics.boundingRect(QRect(0, 0, shown.Room.width(), Far), flags, ALabel.text()).size()
                           : InkSize(metrics, flags, ALabel.text());
    }
    AOut.push_back(shown);
}

// Rebuilds the button's style option from public getters, because initStyleOption is protected.
// The option must match what the button paints with, or the style answers with a different
// contents rectangle.
void AddPushButton(const QPushButton& AButton, std::vector<TShownText>& AOut)
{
    if (AButton.text().isEmpty()) return;
    QStyleOptionButton option;
    // initFrom fills in only what all widgets share, such as rectangle, state and font metrics;
    // text, icon and features have to be added by hand.
    option.initFrom(&AButton);
    option.text = AButton.text();
    option.icon = AButton.icon();
    option.iconSize = AButton.iconSize();
    if (AButton.isFlat()) option.features |= QStyleOptionButton::Flat;
    if (AButton.menu() != nullptr) option.features |= QStyleOptionButton::HasMenu;
    TShownText shown(&AButton, AButton.text());
    shown.Room = AButton.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &AButton);
    // The icon stands left of the text with a gap of 4 pixels. Contents that start at 8 with a 16
    // pixel icon leave the text starting at 28.
    if (!option.icon.isNull()) shown.Room.setLeft(shown.Room.left() + option.iconSize.width() + 4);
    // The menu arrow takes its width off the right end of the caption's room.
    if (AButton.menu() != nullptr)
        shown.Room.setRight(shown.Room.right() -
                            AButton.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &AButton));
    shown.Alignment = Qt::AlignCenter;
    shown.Needed = Mnemonic(AButton.fontMetrics(), AButton.text());
    AOut.push_back(shown);
}

// AContents has to match the button's kind, since the style uses it to leave out the check mark or
// the radio circle. The text keeps the default alignment, left and vertically centred.
void AddCheckOrRadio(const QAbstractButton& AButton, QStyle::SubElement AContents, std::vector<TShownText>& AOut)
{
    if (AButton.text().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(&AButton);
    option.text = AButton.text();
    option.icon = AButton.icon();
    option.iconSize = AButton.iconSize();
    TShownText shown(&AButton, AButton.text());
    shown.Room = AButton.style()->subElementRect(AContents, &option, &AButton);
    if (!option.icon.isNull()) shown.Room.setLeft(shown.Room.left() + option.iconSize.width() + 4);
    shown.Needed = Mnemonic(AButton.fontMetrics(), AButton.text());
    AOut.push_back(shown);
}

void AddToolButton(const QToolButton& AButton, std::vector<TShownText>& AOut)
{
    if (AButton.text().isEmpty()) return;
    // A button that follows the style is treated as showing its icon only.
    const bool iconOnly = AButton.toolButtonStyle() == Qt::ToolButtonIconOnly ||
                          AButton.toolButtonStyle() == Qt::ToolButtonFollowStyle;
    // Without an icon such a button falls back to its text, which then has to fit and is measured
    // below.
    if (iconOnly && !AButton.icon().isNull()) return;
    QStyleOptionToolButton option;
    option.initFrom(&AButton);
    option.text = AButton.text();
    option.icon = AButton.icon();
    option.iconSize = AButton.iconSize();
    option.toolButtonStyle = AButton.toolButtonStyle();
    option.subControls = QStyle::SC_ToolButton;
    // Both the sub-control and the feature tell the style that part of the button belongs to the
    // menu arrow, which narrows the rectangle asked for below.
    if (AButton.popupMode() == QToolButton::MenuButtonPopup) {
        option.subControls |= QStyle::SC_ToolButtonMenu;
        option.features |= QStyleOptionToolButton::MenuButtonPopup;
    }
    const int frame = AButton.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &AButton);
    TShownText shown(&AButton, AButton.text());
    shown.Room = AButton.style()
                     ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, &AButton)
                     .adjusted(frame, frame, -frame, -frame);
    shown.Alignment = Qt::AlignCenter;
    // An icon changes both room and alignment: text beside it starts after the icon and 4 pixels,
    // text under it starts below the icon and 3 pixels. A 20 pixel icon in a room with top 2 puts
    // the latter at 25. Without an icon the text stays centred.
    if (!option.icon.isNull() && option.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
        shown.Room.setLeft(shown.Room.left() + option.iconSize.width() + 4);
        shown.Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    } else if (!option.icon.isNull() && option.toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
        shown.Room.setTop(shown.Room.top() + option.iconSize.height() + 3);
        shown.Alignment = Qt::AlignHCenter | Qt::AlignBottom;
    }
    shown.Needed = Mnemonic(AButton.fontMetrics(), AButton.text());
    AOut.push_back(shown);
}

// Every entry of the list, as the closed box shows it once chosen.
void AddComboBox(const QComboBox& ACombo, std::vector<TShownText>& AOut)
{
    // An editable combo shows its text in an edit line that scrolls as the user types.
    if (ACombo.isEditable()) return;
    // The option is built anew for each entry, because an entry's own icon changes the room left
    // for its text. A long entry is thus reported even while another one is chosen.
    for (int i = 0; i < ACombo.count(); ++i) {
        const QString text = ACombo.itemText(i);
        if (text.isEmpty()) continue;
        QStyleOptionComboBox option;
        option.initFrom(&ACombo);
        option.editable = false;
        option.frame = ACombo.hasFrame();
        option.currentText = text;
        option.currentIcon = ACombo.itemIcon(i);
        option.iconSize = ACombo.iconSize();
        option.subControls = QStyle::SC_All;
        TShownText shown(&ACombo, text);
        shown.Room = ACombo.style()
                         ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &ACombo)
                         .adjusted(1, 0, -1, 0);
        if (!option.currentIcon.isNull()) shown.Room.setLeft(shown.Room.left() + option.iconSize.width() + 4);
        // The retro arrow box is painted over the right end of the field.
        if (IsRetroStyleActive() && ACombo.findChild<QObject*>(QStringLiteral("__RetroControlPainter"),
                                                              Qt::FindDirectChildrenOnly) != nullptr) {
            const TDeviceRect box =
                RetroComboArrowBox(ACombo.width(), ACombo.height(),
                                   ACombo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &ACombo));
            // The last free column is the one before the box: a box starting at 80 lets the text
            // reach 79. The minimum keeps the style's edge where that is already further left.
            shown.Room.setRight(std::min(shown.Room.right(), box.Left - 1));
        }
        shown.Needed = ACombo.fontMetrics().size(Qt::TextSingleLine, text);
        // A list of long names shortens the chosen one in its box, whole in its tooltip.
        shown.MayElide = qobject_cast<const TElidingComboBox*>(&ACombo) != nullptr;
        // The tooltip is the entry's own, not the combo's, since it has to hold that entry's whole
        // text.
        shown.ToolTip = ACombo.itemData(i, Qt::ToolTipRole).toString();
        AOut.push_back(shown);
    }
}

// A title differs from other texts in that the style decides its position. The whole box is its
// room, and CutOffTexts checks whether the placed rectangle stays inside it.
void AddGroupBox(const QGroupBox& ABox, std::vector<TShownText>& AOut)
{
    if (ABox.title().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(&ABox);
    option.text = ABox.title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = ABox.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The check box shares the title's line, so the style must know of it to place the label
    // correctly.
    if (ABox.isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (ABox.isFlat()) option.features |= QStyleOptionFrame::Flat;
    TShownText shown(&ABox, ABox.title());
    shown.Room = ABox.rect();
    shown.Placed = ABox.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &ABox);
    shown.Needed = shown.Placed.size();
    AOut.push_back(shown);
}

void AddTabs(const QTabBar& ABar, std::vector<TShownText>& AOut)
{
    const bool vertical = ABar.shape() == QTabBar::RoundedWest || ABar.shape() == QTabBar::RoundedEast ||
                          ABar.shape() == QTabBar::TriangularWest || ABar.shape() == QTabBar::TriangularEast;
    for (int i = 0; i < ABar.count(); ++i) {
        if (!ABar.isTabVisible(i) || ABar.tabText(i).isEmpty()) continue;
        QStyleOptionTab option;
        option.initFrom(&ABar);
        option.rect = ABar.tabRect(i);
        option.text = ABar.tabText(i);
        option.icon = ABar.tabIcon(i);
        option.iconSize = ABar.iconSize();
        option.shape = ABar.shape();
        option.documentMode = ABar.documentMode();
        // Widgets at the ends of a tab, such as close buttons, take room from the text, and the
        // style learns of them only through these sizes.
        if (const QWidget* left = ABar.tabButton(i, QTabBar::LeftSide)) option.leftButtonSize = left->size();
        if (const QWidget* right = ABar.tabButton(i, QTabBar::RightSide)) option.rightButtonSize = right->size();
        TShownText shown(&ABar, ABar.tabText(i));
        shown.Room = ABar.style()->subElementRect(QStyle::SE_TabBarTabText, &option, &ABar);
        shown.Alignment = Qt::AlignCenter;
        // Tabs elide a text whose advance does not fit.
        shown.Needed = ABar.fontMetrics().size(Qt::TextShowMnemonic, ABar.tabText(i));
        if (vertical) shown.Needed.transpose();
        AOut.push_back(shown);
    }
}

// A delegate of our own only to ask how the view's delegate fills an entry's style option.
class TItemOption : public QStyledItemDelegate {
public:
    // initStyleOption is protected, so deriving from the delegate is what makes the call possible.
    QStyleOptionViewItem For(const QAbstractItemView& AView, const QModelIndex& AIndex) const
    {
        QStyleOptionViewItem option;
        option.initFrom(AView.viewport());
        option.font = AView.font();
        option.fontMetrics = AView.fontMetrics();
        // A view without an icon size of its own uses the style's small icon size; an invalid size
        // would falsify the text's room.
        option.decorationSize = AView.iconSize().isValid()
                                    ? AView.iconSize()
                                    : QSize(AView.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &AView),
                                            AView.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &AView));
        const auto* list = qobject_cast<const QListView*>(&AView);
        const bool icons = list != nullptr && list->viewMode() == QListView::IconMode;
        option.decorationPosition = icons ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
        option.displayAlignment = icons ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter;
        option.textElideMode = AView.textElideMode();
        option.rect = AView.visualRect(AIndex);
        // Comes after the view's defaults, since it adds the entry's text and icon and lets the
        // model's font and alignment replace what was set above.
        initStyleOption(&option, AIndex);
        return option;
    }
};

// Records the entries of one level and calls itself for expanded branches. AParent is the root
// index on the first call.
void AddItems(const QAbstractItemView& AView, const QModelIndex& AParent, std::vector<TShownText>& AOut)
{
    const QAbstractItemModel* model = AView.model();
    const auto* tree = qobject_cast<const QTreeView*>(&AView);
    const auto* list = qobject_cast<const QListView*>(&AView);
    const TItemOption items;
    // Item text is drawn inside the focus frame's margin, so this much comes off at both ends.
    const int margin = AView.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &AView) + 1;
    for (int row = 0; row < model->rowCount(AParent); ++row) {
        // Skips the row before the recursion below, so the children of a hidden row are left out
        // as well.
        if (tree != nullptr && tree->isRowHidden(row, AParent)) continue;
        if (list != nullptr && list->isRowHidden(row)) continue;
        for (int column = 0; column < model->columnCount(AParent); ++column) {
            if (tree != nullptr && tree->isColumnHidden(column)) continue;
            const QModelIndex index = model->index(row, column, AParent);
            const QStyleOptionViewItem option = items.For(AView, index);
            // Rows scrolled out of sight are read after scrolling.
            if (option.rect.isEmpty() || option.text.isEmpty() || option.rect.bottom() < 0 ||
                option.rect.top() >= AView.viewport()->height())
                continue;
            // visualRect works in viewport coordinates, so the viewport is the control here, not
            // the view.
            TShownText shown(AView.viewport(), option.text);
            shown.Room = AView.style()
                             ->subElementRect(QStyle::SE_ItemViewItemText, &option, &AView)
                             .adjusted(margin, 0, -margin, 0);
            shown.Alignment = option.displayAlignment;
            shown.Needed = QFontMetrics(option.font).size(Qt::TextSingleLine, option.text);
            // Caps the height at the row's, so that an entry is judged by its width: 18 needed in
            // a row of 16 counts as 16.
            shown.Needed.setHeight(std::min(shown.Needed.height(), shown.Room.height()));
            shown.ToolTip = model->data(index, Qt::ToolTipRole).toString();
            shown.MayElide = AView.textElideMode() != Qt::ElideNone;
            AOut.push_back(shown);
        }
        // Children hang on column 0, and those of a collapsed branch aren't on screen.
        if (tree != nullptr && tree->isExpanded(model->index(row, 0, AParent)))
            AddItems(AView, model->index(row, 0, AParent), AOut);
    }
}

void AddQtStatusBar(const QStatusBar& ABar, std::vector<TShownText>& AOut)
{
    if (ABar.currentMessage().isEmpty()) return;
    // The message runs from 6 pixels in to the first permanent widget or 12 before the end.
    int right = ABar.width() - 12;
    // In a bar 400 wide the message may reach 388; a visible child at 300 brings that to 298 and
    // the room to 292 pixels. Children at the left edge are ignored, as they would leave no room
    // at all.
    for (const QWidget* child : ABar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->x() > 0) right = std::min(right, child->x() - 2);
    TShownText shown(&ABar, ABar.currentMessage());
    shown.Room = QRect(6, 0, right - 6, ABar.height());
    shown.Needed = ABar.fontMetrics().size(Qt::TextSingleLine, ABar.currentMessage());
    AOut.push_back(shown);
}

// The room of the main status bar's one line: 6 pixels in from either side.
QRect MainStatusRoom(const TStatusBar& ABar)
{
    // Used both for the text's room and for the check of kept parts in CutOffTexts, so the two
    // can't disagree. A bar 800 wide gives 788.
    return QRect(0, 0, std::min(ABar.width(), 20000), ABar.height()).adjusted(6, 0, -6, 0);
}

// The main status bar's one line; it shortens on purpose.
void AddMainStatusBar(const TStatusBar& ABar, std::vector<TShownText>& AOut)
{
    if (ABar.PanelText().isEmpty()) return;
    TShownText shown(&ABar, ABar.PanelText());
    shown.Room = MainStatusRoom(ABar);
    // Measures the whole text, not the shortened one, so a line that is too long passes only if
    // the tooltip holds it.
    shown.Needed = ABar.fontMetrics().size(Qt::TextSingleLine, ABar.PanelText());
    shown.ToolTip = ABar.toolTip();
    shown.MayElide = true;
    AOut.push_back(shown);
}

// The first matching branch takes the widget, and subclasses match through their base. A widget of
// no listed kind adds nothing, so a new kind of control needs a branch here before its texts are
// checked.
void CollectShownTexts(const QWidget& AWidget, std::vector<TShownText>& AOut)
{
    if (const auto* label = qobject_cast<const QLabel*>(&AWidget)) AddLabel(*label, AOut);
    else if (const auto* push = qobject_cast<const QPushButton*>(&AWidget)) AddPushButton(*push, AOut);
    else if (const auto* check = qobject_cast<const QCheckBox*>(&AWidget))
        AddCheckOrRadio(*check, QStyle::SE_CheckBoxContents, AOut);
    else if (const auto* radio = qobject_cast<const QRadioButton*>(&AWidget))
        AddCheckOrRadio(*radio, QStyle::SE_RadioButtonContents, AOut);
    else if (const auto* tool = qobject_cast<const QToolButton*>(&AWidget)) {
        // The tab bar's scroll arrows carry no text of the program.
        if (qobject_cast<const QTabBar*>(AWidget.parentWidget()) == nullptr) AddToolButton(*tool, AOut);
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&AWidget)) AddComboBox(*combo, AOut);
    else if (const auto* box = qobject_cast<const QGroupBox*>(&AWidget)) AddGroupBox(*box, AOut);
    else if (const auto* tabs = qobject_cast<const QTabBar*>(&AWidget)) AddTabs(*tabs, AOut);
    else if (const auto* view = qobject_cast<const QAbstractItemView*>(&AWidget)) {
        // Report lists are left out: the user widens their columns.
        if (view->model() != nullptr && view->model()->columnCount(view->rootIndex()) == 1)
            AddItems(*view, view->rootIndex(), AOut);
    } else if (const auto* qtStatus = qobject_cast<const QStatusBar*>(&AWidget)) AddQtStatusBar(*qtStatus, AOut);
    else if (const auto* status = qobject_cast<const TStatusBar*>(&AWidget)) AddMainStatusBar(*status, AOut);
}

std::string Utf8(const QString& AText) { return AText.toUtf8().toStdString(); }

} // namespace

// Returns an empty list if nothing is cut. Otherwise the title comes first, then icons, status bar
// parts, work status lines and the remaining texts.
std::vector<std::string> CutOffTexts(const QWidget& AWindow)
{
    // findChildren doesn't return the window itself, so it is put in by hand.
    std::vector<const QWidget*> widgets{&AWindow};
    for (const QWidget* child : AWindow.findChildren<QWidget*>()) widgets.push_back(child);
    std::vector<TShownText> texts;
    // Dialogs owned by this window are among its children but are windows of their own; comparing
    // window() keeps them out.
    for (const QWidget* widget : widgets)
        if (widget->isVisible() && widget->window() == &AWindow) CollectShownTexts(*widget, texts);

    std::vector<std::string> problems;
    // An empty optional is no verdict and reports nothing; only a definite false does.
    if (const std::optional<bool> whole = test::RetroTitleShownWhole(AWindow); whole.has_value() && !*whole)
        problems.push_back("the title \"" + Utf8(AWindow.windowTitle()) + "\" is cut by the boxes of its strip");
    // An icon button shows its whole glyph, centred in the button.
    for (const QWidget* widget : widgets) {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (button == nullptr || !button->isVisible() || button->window() != &AWindow || button->icon().isNull())
            continue;
        const auto* tool = qobject_cast<const QToolButton*>(button);
        // Buttons that also show a caption are left to the text check, which takes the icon's
        // width off the room. An icon-only tool button may have a text that it doesn't show, so it
        // stays here.
        if (!button->text().isEmpty() && (tool == nullptr || tool->toolButtonStyle() != Qt::ToolButtonIconOnly))
            continue;
        // The icon may offer less than the size asked for, and only what is really drawn has to
        // fit.
        const QSize glyph = button->icon().actualSize(button->iconSize());
        // A 24 pixel glyph centred in a button 20 wide starts at -2 and so sticks out of it.
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, glyph, button->rect());
        const QWidget* cutter = nullptr;
        if (VisibleRect(button, AWindow, &cutter, placed).contains(placed) && button->rect().contains(placed)) continue;
        std::ostringstream line;
        line << Utf8(Describe(button)) << ": its icon is cut by "
             << Utf8(cutter == nullptr ? QStringLiteral("its own edge")
                                       : cutter == &AWindow ? QStringLiteral("the window edge") : Describe(cutter));
        problems.push_back(line.str());
    }
    // A status line too long for its bar gives up other parts than those it keeps, as long as
    // those alone fit, and the picture's size and the tool last, as long as they fit beside them.
    for (const QWidget* widget : widgets) {
        const auto* bar = qobject_cast<const TStatusBar*>(widget);
        if (bar == nullptr || !bar->isVisible() || bar->window() != &AWindow) continue;
        const int room = MainStatusRoom(*bar).width();
        const QString line = bar->ShownText(room);
        // Each pass asks for the parts of its rank and above. If the first set joined takes 200
        // pixels and the second 340 in a room of 300, only the first is demanded.
        for (const TStatusPartRank least : {TStatusPartRank::sprKept, TStatusPartRank::sprEssential}) {
            TStatusLineParts kept;
            for (const TStatusLinePart& part : bar->PanelLine())
                if (part.Rank >= least) kept.push_back(part);
            // Measured as one joined line, so the separators count too. What doesn't fit can't be
            // demanded, and the break ends the remaining pass as well.
            if (bar->fontMetrics().horizontalAdvance(QString::fromStdString(JoinStatusLine(kept))) > room) break;
            // Only parts of exactly this pass's rank are looked up, so the next pass doesn't
            // report the same missing part again.
            for (const TStatusLinePart& part : kept)
                if (part.Rank == least && !line.contains(QString::fromStdString(part.Text)))
                    problems.push_back(Utf8(Describe(bar)) + ": \"" + part.Text + "\" is left out of \"" + Utf8(line) +
                                       "\"");
        }
    }
    // A work window's status line cut at its end still shows its first part whole: what the line
    // is for comes first.
    for (const QWidget* widget : widgets) {
        // dynamic_cast works whether or not the class has a meta object of its own.
        const auto* status = dynamic_cast<const TStatusLine*>(widget);
        if (status == nullptr || !status->isVisible() || status->window() != &AWindow) continue;
        // Of "A | B | C" this is "A"; a line without the separator has to be shown whole. An empty
        // line passes, since every text starts with an empty one.
        const QString first = status->Line().section(QStringLiteral(" | "), 0, 0);
        if (!status->text().startsWith(first))
            problems.push_back(Utf8(Describe(status)) + ": \"" + Utf8(first) + "\" is cut in \"" +
                               Utf8(status->text()) + "\"");
    }
    for (const TShownText& shown : texts) {
        const QString name = Describe(shown.Control);
        // An element that elides on purpose may be too narrow, with its whole text in its tooltip,
        // never too low.
        const bool elides = shown.MayElide && shown.ToolTip.contains(shown.Text);
        // A text of 120x14 in a room of 80x20 passes only if it elides with its whole text in the
        // tooltip; in a room 12 high it fails even then.
        const bool fits = (elides || shown.Needed.width() <= shown.Room.width()) &&
                          shown.Needed.height() <= shown.Room.height();
        if (!fits) {
            std::ostringstream line;
            // Icons and arrows can take more than a narrow control has, which makes the room's
            // width negative; the report then says 0.
            line << Utf8(name) << ": \"" << Utf8(shown.Text) << "\" needs " << shown.Needed.width() << "x"
                 << shown.Needed.height() << ", has " << std::max(0, shown.Room.width()) << "x"
                 << std::max(0, shown.Room.height());
            problems.push_back(line.str());
            // One report per text is enough: where a text would land means little once it doesn't
            // fit.
            continue;
        }
        // An elided text ends at its room's edge.
        const QSize drawn = elides ? shown.Needed.boundedTo(shown.Room.size()) : shown.Needed;
        // An eliding text of 120x14 in a room of 80x20 is placed as 80x14. At its full width it
        // would stick out of the room and be reported although it may be shortened.
        const QRect placed = shown.Placed.isValid()
                                 ? shown.Placed
                                 : QStyle::alignedRect(Qt::LeftToRight, shown.Alignment, drawn, shown.Room);
        const QWidget* cutter = nullptr;
        const QRect visible = VisibleRect(shown.Control, AWindow, &cutter, placed);
        // Matters only for texts the style placed itself. The others have passed the size check
        // and are aligned within their room, so they can't leave it.
        const bool insideRoom = !shown.Placed.isValid() || shown.Room.contains(placed);
        if (insideRoom && visible.contains(placed)) continue;
        std::ostringstream line;
        // A parent or the window is blamed only if the text stays within its own room; a title
        // that leaves its box is put down to the box's edge, whatever else cuts it.
        line << Utf8(name) << ": \"" << Utf8(shown.Text) << "\" is cut by "
             << Utf8(insideRoom && cutter != nullptr ? (cutter == &AWindow ? QStringLiteral("the window edge")
                                                                            : Describe(cutter))
                                                     : QStringLiteral("its own edge"));
        problems.push_back(line.str());
    }
    return problems;
}

} // namespace orvik::gallery

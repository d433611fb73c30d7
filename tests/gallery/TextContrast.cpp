/*
 * Renders a Qt window and measures by pixel counts whether its texts, icons, indicators, arrows
 * and panels have suitable contrast, returning a plain report that is empty when nothing fails.
 * For texts, the widget tree is turned into areas with the style's own geometry, the areas are
 * clipped to what the window shows, and the colours found there are compared. Icons, indicators
 * and arrows go through the same clipping and contrast formula but have their own ways of finding
 * the foreground and the background. Faults in texts and icons are merged in a TReport, while the
 * panel check writes its lines directly. Geometry is kept in the widgets' logical units and
 * multiplied by the picture's device pixel ratio just before pixels are read. The window has to be
 * shown beforehand, because hidden children are left out.
 */
#include "TextContrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QtMath>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace orvik::gallery {
namespace {

// Colours drawn on fewer pixels than this are taken for noise of the smoothing, not for glyphs.
constexpr int GlyphPixels = 3;
// Enough cells to cover what a list shows at once.
constexpr int MaxCellsPerView = 4000;
// How much finer a doubtful text is drawn again.
constexpr int FineScale = 4;

// Undoes the sRGB curve, turning a channel of 0 to 255 into linear light of 0 to 1. Dark values
// use the straight part: 10 gives 0.0392 and then about 0.0030. Lighter ones use the power: 128
// gives about 0.216, far less than half.
double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. Pure green alone gives 0.7152 and pure
// blue 0.0722, which is why blue on black reads so badly. Alpha plays no part.
double Luminance(const QColor& c)
{
    return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

// A text drawn by a widget in an area of its own coordinates.
struct TTextArea {
    QWidget* Painter = nullptr; // the widget whose picture shows the text
    QRect Area;                 // in Painter's coordinates
    QString Control;            // what the report names
    // Kept whole; it decides whether there is anything to measure and later serves as the example
    // in the report, but has no effect on the colours found.
    QString Text;
};

// Simplifying folds line breaks and runs of spaces into single spaces, so an example stays on one
// report line. Up to 40 characters stay as they are; 41 or more become 37 and three dots, again
// 40.
QString Excerpt(const QString& text)
{
    QString line = text.simplified();
    if (line.size() > 40) line = line.left(37) + "...";
    return line;
}

// The class name comes from the meta object, so a subclass without Q_OBJECT goes by the name of
// its nearest base that has it. A named button reads as "QPushButton OkButton".
QString ControlName(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += " " + w->objectName();
    return name;
}

// Blank texts and empty areas are dropped here, so the callers can pass on whatever the widget or
// the style gives them without testing it first.
void Add(std::vector<TTextArea>& areas, QWidget* painter, const QRect& area, const QString& control,
         const QString& text)
{
    if (text.trimmed().isEmpty() || area.isEmpty()) return;
    areas.push_back({painter, area, control, text});
}

// The room an item's decoration takes in the layout. An icon may answer with less than the wanted
// size, and a decoration of another kind, such as a colour, is given the wanted size itself.
QSize DecorationSize(const QVariant& decoration, const QSize& wanted)
{
    if (decoration.canConvert<QIcon>() && decoration.userType() == QMetaType::QIcon)
        return decoration.value<QIcon>().actualSize(wanted);
    if (decoration.userType() == QMetaType::QPixmap) {
        const QPixmap pixmap = decoration.value<QPixmap>();
        // Layout works in logical units: a pixmap 32 pixels wide with a device pixel ratio of 2
        // takes 16.
        return (pixmap.deviceIndependentSize()).toSize();
    }
    if (decoration.userType() == QMetaType::QImage) return decoration.value<QImage>().size();
    return wanted;
}

// The part of a cell its text takes, as the standard item delegate lays it out.
QRect CellTextArea(QAbstractItemView* view, const QModelIndex& index, const QRect& cell)
{
    // The style places the text from this option alone. The feature flags must therefore follow
    // the item's roles: without the decoration or check flag the text area would start too far
    // left, and the icon's or the box's colours would be measured as text.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = cell;
    option.text = index.data(Qt::DisplayRole).toString();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.textElideMode = view->textElideMode();
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    option.displayAlignment =
        alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid()) option.font = font.value<QFont>();
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        const QSize wanted = view->iconSize().isValid() ? view->iconSize() : QSize(small, small);
        option.decorationSize = DecorationSize(decoration, wanted);
        const auto* list = qobject_cast<QListView*>(view);
        option.decorationPosition = list != nullptr && list->viewMode() == QListView::IconMode
                                        ? QStyleOptionViewItem::Top
                                        : QStyleOptionViewItem::Left;
        // With the icon on top, the text is centred below it, whatever alignment the model asked
        // for.
        if (option.decorationPosition == QStyleOptionViewItem::Top)
            option.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    }
    if (index.data(Qt::CheckStateRole).isValid()) option.features |= QStyleOptionViewItem::HasCheckIndicator;
    if (qobject_cast<QListView*>(view) != nullptr && static_cast<QListView*>(view)->wordWrap())
        option.features |= QStyleOptionViewItem::WrapText;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view).intersected(cell);
}

// The base view class has no common question for hidden rows, so each kind of view is asked in its
// own way. Only a tree needs the parent, as its row numbers start again under every item. Other
// views count as hiding nothing.
bool RowHidden(QAbstractItemView* view, int row, const QModelIndex& parent)
{
    if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->isRowHidden(row, parent);
    if (auto* table = qobject_cast<QTableView*>(view)) return table->isRowHidden(row);
    if (auto* list = qobject_cast<QListView*>(view)) return list->isRowHidden(row);
    return false;
}

// A list view shows a single column of its model, so every column but modelColumn() counts as
// hidden. Without this the same list row would be measured once per model column.
bool ColumnHidden(QAbstractItemView* view, int column)
{
    if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->isColumnHidden(column);
    if (auto* table = qobject_cast<QTableView*>(view)) return table->isColumnHidden(column);
    return qobject_cast<QListView*>(view) != nullptr && column != static_cast<QListView*>(view)->modelColumn();
}

// A drop-down lays its rows out as menu items: an icon, when there is one, on the left, then the text.
QRect DropDownTextArea(const QComboBox* combo, const QModelIndex& index, const QRect& row)
{
    // Only the left edge moves: an icon 16 wide shifts it by 28, and the right edge stays. A row
    // without a decoration is measured whole.
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (!decoration.isValid()) return row;
    return row.adjusted(DecorationSize(decoration, combo->iconSize()).width() + 12, 0, 0, 0);
}

// Walks the model from the view's root and adds an area for each enabled cell in sight. The areas
// belong to the viewport, because visualRect() answers in its coordinates. With dropDownOf set,
// cells are laid out as rows of that combo box's list instead of as delegate items.
void AddCells(QAbstractItemView* view, const QString& control, std::vector<TTextArea>& areas,
              const QComboBox* dropDownOf = nullptr)
{
    QAbstractItemModel* model = view->model();
    if (model == nullptr) return;
    QWidget* port = view->viewport();
    // One budget is shared by all levels of the walk. It drops for each column visited, also for
    // hidden, disabled or scrolled-out cells, so a huge model ends the walk even when little of it
    // shows. Hidden rows cost nothing.
    int budget = MaxCellsPerView;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent) && budget > 0; ++row) {
            if (RowHidden(view, row, parent)) continue;
            for (int column = 0; column < model->columnCount(parent) && budget > 0; ++column, --budget) {
                if (ColumnHidden(view, column)) continue;
                const QModelIndex index = model->index(row, column, parent);
                // Disabled items are left out, just as disabled widgets are, since faded text is
                // expected there.
                if (!(model->flags(index) & Qt::ItemIsEnabled)) continue;
                const QRect whole = view->visualRect(index);
                const QRect cell = whole.intersected(port->rect());
                // A sliver of a cell at the view's edge, scrolled out of sight, shows no text to read:
                // narrower than a letter, or lower than half a line.
                if (cell.isEmpty() || (cell != whole && (cell.width() < view->fontMetrics().averageCharWidth() ||
                                                         cell.height() < view->fontMetrics().height() / 2)))
                    continue;
                const QRect text =
                    dropDownOf != nullptr ? DropDownTextArea(dropDownOf, index, cell) : CellTextArea(view, index, cell);
                Add(areas, port, text, control, index.data(Qt::DisplayRole).toString());
            }
            auto* tree = qobject_cast<QTreeView*>(view);
            const QModelIndex first = model->index(row, 0, parent);
            // Rows below a collapsed item are not drawn, so the walk goes down only through
            // expanded ones. Children hang on the row's first column, hence the index of column 0.
            if (tree != nullptr && tree->isExpanded(first)) walk(first);
        }
    };
    walk(view->rootIndex());
}

// A header draws its sections itself and its texts come from the model's header data, not from
// cells, so it needs a walk of its own.
void AddHeaderSections(QHeaderView* header, const QString& control, std::vector<TTextArea>& areas)
{
    QAbstractItemModel* model = header->model();
    if (model == nullptr || header->isHidden()) return;
    QWidget* port = header->viewport();
    const bool across = header->orientation() == Qt::Horizontal;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        // This position already takes scrolling into account and may be negative; the cut to the
        // viewport below then keeps the part in sight, and a section wholly out of sight becomes
        // empty and is dropped by Add.
        const int start = header->sectionViewportPosition(i);
        const int size = header->sectionSize(i);
        const QRect section = across ? QRect(start, 0, size, port->height()) : QRect(0, start, port->width(), size);
        // The section's frame lines stay out of the measure.
        const QRect inner = section.adjusted(4, 2, -4, -2).intersected(port->rect());
        Add(areas, port, inner, control, model->headerData(i, header->orientation(), Qt::DisplayRole).toString());
    }
}

// The texts a widget draws itself (an item view's cells are drawn by its viewport).
void AddTextAreas(QWidget* w, std::vector<TTextArea>& areas)
{
    // The first matching branch wins, so the order matters where one class derives from another. A
    // widget of a kind not listed adds nothing. Most branches fill a style option from the live
    // control and ask the style where its text goes, which keeps frames, check marks and arrows
    // out of the measure.
    QStyle* style = w->style();
    const QString control = ControlName(w);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->pixmap().isNull()) Add(areas, w, label->contentsRect(), control, label->text());
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
        Add(areas, w, style->subElementRect(QStyle::SE_PushButtonContents, &option, button), control, button->text());
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        Add(areas, w, style->subElementRect(QStyle::SE_CheckBoxContents, &option, check), control, check->text());
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        Add(areas, w, style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio), control, radio->text());
    } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
        // Buttons that paint themselves show icons, or numbers on colour swatches in a colour of
        // the swatch's own choice.
        if (tool->metaObject() != &QToolButton::staticMetaObject) return;
        // A button set to show its icon only draws no text, unless it has no icon; then the style
        // falls back to the text.
        if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull())
            Add(areas, w, tool->rect().adjusted(3, 3, -3, -3), control, tool->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An editable combo box shows its text in its edit, a child of its own.
        if (!combo->isEditable()) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            option.frame = combo->hasFrame();
            option.currentText = combo->currentText();
            option.subControls = QStyle::SC_All;
            Add(areas, w, style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo),
                control, combo->currentText());
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        // The text margins are taken off as well, since they often make room for something drawn
        // inside the edit that is not its text.
        const QRect area = style->subElementRect(QStyle::SE_LineEditContents, &option, edit) - edit->textMargins();
        // An empty edit shows its placeholder, a text to read as well.
        Add(areas, w, area, control, edit->displayText().isEmpty() ? edit->placeholderText() : edit->displayText());
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (group->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (group->isFlat()) option.features |= QStyleOptionFrame::Flat;
        Add(areas, w, style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group), control,
            group->title());
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
            QStyleOptionTab option;
            option.initFrom(tabs);
            option.rect = tabs->tabRect(i);
            option.text = tabs->tabText(i);
            option.shape = tabs->shape();
            option.icon = tabs->tabIcon(i);
            option.iconSize = tabs->iconSize();
            option.documentMode = tabs->documentMode();
            // Styles may shift or resize the text of the selected tab, so the state has to be set
            // before the text's place is asked for.
            if (i == tabs->currentIndex()) option.state |= QStyle::State_Selected;
            Add(areas, w, style->subElementRect(QStyle::SE_TabBarTabText, &option, tabs), control, tabs->tabText(i));
        }
    } else if (auto* status = qobject_cast<QStatusBar*>(w)) {
        Add(areas, w, status->rect().adjusted(2, 2, -2, -2), control, status->currentMessage());
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
        // Has to come before the item view branch: a header is an item view too, and would
        // otherwise be walked for cells.
        AddHeaderSections(header, control, areas);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        AddCells(view, control, areas);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        // The viewport draws the text, so the area is given in its coordinates. The whole viewport
        // is measured, whatever part of the text is scrolled into it.
        Add(areas, plain->viewport(), plain->viewport()->rect(), control, plain->toPlainText());
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        Add(areas, rich->viewport(), rich->viewport()->rect(), control, rich->toPlainText());
    }
}

// The part of area (in w's coordinates) that the window shows, in the window's coordinates.
QRect ShownArea(QWidget* w, QRect area, const QWidget* window)
{
    // Climbs from w to the window, cutting the area to each widget before moving it into the
    // parent's coordinates. An area 100 by 20 at the origin of a widget 80 wide, placed at (10,
    // 5), becomes 80 by 20 at (10, 5). Cutting at each level matters because a scroll area in
    // between may hide part of it.
    for (QWidget* p = w; p != window; p = p->parentWidget()) {
        // The parents ran out before the window was met, so w is not inside it and nothing of it
        // shows there.
        if (p == nullptr) return {};
        area = area.intersected(p->rect()).translated(p->pos());
    }
    return area.intersected(window->rect());
}

// The window's area drawn again at a finer scale, where the glyphs' stems cover whole pixels.
TTextColours MeasureFinely(QWidget* window, const QRect& area)
{
    // An area of 20 by 10 gets a picture of 80 by 40 pixels. The device pixel ratio makes the
    // widgets paint in their usual units at four times the detail, instead of filling a corner of
    // the picture.
    QImage picture(area.size() * FineScale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(FineScale);
    picture.fill(Qt::black);
    // The region's top left corner lands at the picture's origin, so the rectangle measured next
    // starts at (0, 0) and not at the area's place in the window.
    window->render(&picture, QPoint(), QRegion(area));
    return MeasureTextColours(picture, QRect(QPoint(0, 0), area.size() * FineScale));
}

QString Hex(const QColor& c) { return c.name(QColor::HexRgb).toUpper(); }

// Collects faults and merges equal ones: the printed line itself is the key, so the same control
// name, colours and rounded contrast make one entry. A list with three equally faint cells gives
// one line with the first cell's text and "and 2 more".
class TReport {
public:
    // Measures the texts that painters of window show in its picture.
    void Check(QWidget* window, const QImage& picture, const std::vector<TTextArea>& areas, const QString& where)
    {
        const qreal scale = picture.devicePixelRatio();
        for (const TTextArea& text : areas) {
            const QRect shown = ShownArea(text.Painter, text.Area, window);
            if (shown.isEmpty()) continue;
            const QRect pixels(qRound(shown.left() * scale), qRound(shown.top() * scale),
                               qRound(shown.width() * scale), qRound(shown.height() * scale));
            TTextColours colours = MeasureTextColours(picture, pixels);
            // Small glyphs may have no pixel wholly covered: a doubtful text is drawn again, finer.
            if (colours.Contrast < MinimumTextContrast) colours = MeasureFinely(window, shown);
            // Only the finer measure decides here, as it has replaced a failing first one. A text
            // that passed at first is never drawn again, which keeps the costly second rendering
            // to the doubtful ones.
            if (colours.Contrast >= MinimumTextContrast) continue;
            Add(where + text.Control, colours, Excerpt(text.Text));
        }
    }

    void Add(const QString& what, const TTextColours& colours, const QString& example)
    {
        const QString line = QString("%1: %2 on %3 (%4:1)")
                                 .arg(what, Hex(colours.Text), Hex(colours.Background))
                                 .arg(colours.Contrast, 0, 'f', 2);
        // A new entry starts at a count of 0 and is raised by the next line just like a known one.
        // An entry that exists keeps its first example.
        auto [it, added] = FFaults.try_emplace(line.toStdString(), TFault{example, 0});
        ++it->second.Count;
        if (added) FOrder.push_back(line.toStdString());
    }

    std::string Text() const
    {
        std::ostringstream out;
        for (const std::string& line : FOrder) {
            const TFault& fault = FFaults.at(line);
            out << "  " << line;
            if (!fault.Example.isEmpty()) out << ", \"" << fault.Example.toStdString() << "\"";
            if (fault.Count > 1) out << " and " << fault.Count - 1 << " more";
            out << "\n";
        }
        return out.str();
    }

private:
    struct TFault {
        QString Example;
        // Includes the occurrence the example comes from, so the report prints one less as "more".
        int Count = 0;
    };
    std::map<std::string, TFault> FFaults;
    // The map sorts its keys, so this keeps the order in which faults were first met. A line is
    // added here only together with its map entry, so looking it up in Text() cannot fail.
    std::vector<std::string> FOrder;
};

// Children that are windows of their own, such as dialogs or popups, are found by findChildren too
// but are not in this window's picture; comparing window() leaves them out. The window itself
// comes first in the result.
std::vector<QWidget*> ShownWidgets(QWidget& window)
{
    std::vector<QWidget*> widgets{&window};
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->window() == &window && w->isVisible()) widgets.push_back(w);
    return widgets;
}

// Opens the combo box's drop-down list and measures the items it shows.
void CheckDropDown(QComboBox* combo, TReport& report)
{
    // The list is a window of its own and needs a turn of the event loop to be laid out before it
    // is grabbed. It is measured in its own picture, with the popup as the window for clipping.
    combo->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* view = combo->view();
    QWidget* popup = view->window();
    // If the list did not open, or stands inside the combo box's own window, there is no separate
    // picture to measure. The popup is closed below in either case, so that it does not stay open
    // over the next one.
    if (popup->isVisible() && popup != combo->window()) {
        std::vector<TTextArea> areas;
        AddCells(view, QStringLiteral(": item"), areas, combo);
        report.Check(popup, popup->grab().toImage(), areas, "drop-down of " + ControlName(combo));
    }
    combo->hidePopup();
    QCoreApplication::processEvents();
}

// A colour that covers less than this share of an icon's pixels is a detail (the options marker's
// corner); one that covers more is a part that carries meaning: an outline, a fill, an arrow.
constexpr int IconMainShare = 10;

// Position and size are rounded separately. At a scale of 1.5, a left edge of 3 becomes 5 and a
// width of 5 becomes 8.
QRect PixelsOf(const QRect& area, qreal scale)
{
    return {qRound(area.left() * scale), qRound(area.top() * scale), qRound(area.width() * scale),
            qRound(area.height() * scale)};
}

// Whether a is painted over b: at their nearest common parent a's branch comes later.
bool PaintedOver(const QWidget* a, const QWidget* b)
{
    // Looks for the pair of ancestors, or the widgets themselves, that are siblings. Qt paints
    // siblings in the order of the parent's child list, so the later one lies on top. When one
    // widget holds the other there is no such pair, and the answer is false.
    for (const QWidget* x = a; x != nullptr; x = x->parentWidget())
        for (const QWidget* y = b; y != nullptr; y = y->parentWidget())
            if (x != y && x->parentWidget() != nullptr && x->parentWidget() == y->parentWidget()) {
                const QObjectList& children = x->parentWidget()->children();
                return children.indexOf(x) > children.indexOf(y);
            }
    return false;
}

// Whether another shown widget lies over the middle of the area (in the window's coordinates).
bool Covered(QWidget* window, const QWidget* control, const QRect& area)
{
    // Only the middle is tested, so a widget that overlaps an edge does not count as a cover. The
    // control's ancestors and descendants are skipped, because they always share its place.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w == control || !w->isVisible() || w->window() != window || w->isAncestorOf(control) ||
            control->isAncestorOf(w))
            continue;
        if (QRect(w->mapTo(window, QPoint(0, 0)), w->size()).contains(area.center()) && PaintedOver(w, control))
            return true;
    }
    return false;
}

// A tool button whose style would show text counts too when it has no text, since its icon is then
// all there is to see.
bool ShowsIconOnly(const QAbstractButton* button)
{
    if (button->icon().isNull()) return false;
    if (const auto* tool = qobject_cast<const QToolButton*>(button))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->text().isEmpty();
    return button->text().isEmpty();
}

// The icon button's glyph against the panel behind it: the panel is the colour most of the
// button's area outside the glyph has; the glyph's colours are read from its image.
void CheckIconButton(QWidget* window, const QImage& picture, QAbstractButton* button, TReport& report)
{
    const QIcon::State state = button->isChecked() ? QIcon::On : QIcon::Off;
    const QImage glyph = button->icon().pixmap(button->iconSize(), 1.0, QIcon::Normal, state).toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    const QRect shown = ShownArea(button, button->rect(), window);
    if (glyph.isNull() || shown.isEmpty() || Covered(window, button, shown)) return;
    // Where the glyph's top left pixel falls in the window when centred. QRect's centre leans to
    // the left for even sizes, which the 1 makes up for: in a button 24 wide the centre is 11, and
    // a glyph 16 wide starts at 11 - 7 = 4, leaving 4 on both sides.
    const QPoint origin = button->mapTo(window, button->rect().center()) -
                          QPoint(glyph.width() / 2 - 1, glyph.height() / 2 - 1);
    const qreal scale = picture.devicePixelRatio();
    const QRect pixels = PixelsOf(shown, scale).intersected(picture.rect());
    std::unordered_map<QRgb, int> behind;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            // Goes back from a picture pixel to logical units, as the glyph image was made at a
            // ratio of 1. Pixels under the glyph that are at least half opaque are skipped, so
            // that a large glyph is not taken for the panel.
            const QPoint at = QPoint(qFloor(x / scale), qFloor(y / scale)) - origin;
            if (glyph.rect().contains(at) && qAlpha(glyph.pixel(at)) >= 128) continue;
            ++behind[picture.pixel(x, y) | 0xFF000000u];
        }
    std::unordered_map<QRgb, int> drawn;
    int opaque = 0;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (const QRgb rgb = glyph.pixel(x, y); qAlpha(rgb) >= 128) ++drawn[rgb | 0xFF000000u], ++opaque;
    if (behind.empty() || opaque == 0) return;
    // Each part must stand out, not only the strongest: the weakest counts.
    const QColor panel = QColor::fromRgb(std::max_element(behind.begin(), behind.end(), [](const auto& a, const auto& b) {
                                             return a.second < b.second;
                                         })->first);
    std::optional<TTextColours> weakest;
    for (const auto& [rgb, count] : drawn) {
        // With 200 opaque pixels a colour needs 20 to count as a part. With 20 the share would be
        // 2, so the floor of 3 applies and stray smoothing shades stay out.
        if (count < std::max(GlyphPixels, opaque / IconMainShare)) continue;
        const double contrast = ContrastRatio(QColor::fromRgb(rgb), panel);
        if (!weakest || contrast < weakest->Contrast) weakest = TTextColours{QColor::fromRgb(rgb), panel, contrast};
    }
    if (weakest && weakest->Contrast < MinimumIconContrast)
        report.Add("icon of " + ControlName(button), *weakest, button->toolTip().simplified().left(40));
}

// The colour most of the pixels have.
QRgb MostCommon(const std::unordered_map<QRgb, int>& counts)
{
    // The counts must not be empty, as the result of the search is read at once; the callers make
    // sure of that. Among equally common colours any one may win.
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
               return a.second < b.second;
           })->first;
}

// Of the colours that cover a share of the counted pixels, the one that differs most from against.
TTextColours StrongestAgainst(const std::unordered_map<QRgb, int>& counts, int total, const QColor& against)
{
    // Text starts out equal to the background, so when no colour is common enough the result shows
    // the same colour twice. Unlike the icon check, which looks for the weakest part, one strong
    // part is enough here: a clear frame makes up for a faint fill.
    TTextColours colours;
    colours.Background = against;
    colours.Text = against;
    for (const auto& [rgb, count] : counts) {
        if (count < std::max(GlyphPixels, total / IconMainShare)) continue;
        const double contrast = ContrastRatio(QColor::fromRgb(rgb), against);
        if (contrast > colours.Contrast) colours.Contrast = contrast, colours.Text = QColor::fromRgb(rgb);
    }
    return colours;
}

// The check box's or radio button's box as the control draws it, checked or not, at a finer scale,
// on the panel it stands on.
QImage DrawIndicator(QAbstractButton* button, bool radio, const QSize& size, const QColor& panel, bool checked)
{
    QImage picture(size * FineScale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(FineScale);
    picture.fill(panel);
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(QPoint(0, 0), size);
    // The live control's check state, hover, focus and press are removed, so both drawings depend
    // on the checked argument alone. Its palette and enabled state remain.
    option.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_MouseOver |
                      QStyle::State_HasFocus | QStyle::State_Sunken);
    option.state |= checked ? QStyle::State_On : QStyle::State_Off;
    QPainter painter(&picture);
    button->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option,
                                   &painter, button);
    return picture;
}

// A check box or radio button: its box against the panel around it (by the box's strongest colour,
// its frame or its fill), and its mark against the box's fill.
void CheckIndicator(QWidget* window, const QImage& picture, QAbstractButton* button, TReport& report)
{
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect box = button->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator
                                                            : QStyle::SE_CheckBoxIndicator,
                                                      &option, button);
    const QRect shown = ShownArea(button, box, window);
    if (box.isEmpty() || shown != ShownArea(button, button->rect(), window).intersected(shown) ||
        Covered(window, button, shown))
        return;
    // The panel: what most of the control shows outside its box.
    const qreal scale = picture.devicePixelRatio();
    const QRect control = PixelsOf(ShownArea(button, button->rect(), window), scale).intersected(picture.rect());
    const QRect boxPixels = PixelsOf(shown, scale);
    std::unordered_map<QRgb, int> around;
    // Counts the pixels of the control outside its box; its label is among them, but the panel
    // normally covers more than the letters do.
    for (int y = control.top(); y <= control.bottom(); ++y)
        for (int x = control.left(); x <= control.right(); ++x)
            if (!boxPixels.contains(x, y)) ++around[picture.pixel(x, y) | 0xFF000000u];
    if (around.empty()) return;
    const QColor panel = QColor::fromRgb(MostCommon(around));

    // Drawn in both states whatever the control shows now, so a faint mark is found even on an
    // unchecked box. The two pictures have the same size and can be compared pixel by pixel.
    const QImage off = DrawIndicator(button, radio, box.size(), panel, false);
    const QImage on = DrawIndicator(button, radio, box.size(), panel, true);
    std::unordered_map<QRgb, int> drawn, fill, mark;
    int marked = 0;
    // The middle half of the box in each direction, away from the frame: a box of 13 drawn at 52
    // pixels leaves 13 off each side and looks at 26. The most common colour there, unchecked, is
    // the fill the mark must stand out from.
    const QRect inner = off.rect().adjusted(off.width() / 4, off.height() / 4, -off.width() / 4, -off.height() / 4);
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) {
            const QRgb plain = off.pixel(x, y) | 0xFF000000u;
            ++drawn[plain];
            if (inner.contains(x, y)) ++fill[plain];
            // A pixel that differs between the two drawings belongs to the mark. If the whole fill
            // changes on checking, the new fill is part of the mark as well.
            if (const QRgb checked = on.pixel(x, y) | 0xFF000000u; checked != plain) ++mark[checked], ++marked;
        }
    const QString name = QLatin1String(radio ? "radio button " : "check box ") + ControlName(button);
    const TTextColours boxColours = StrongestAgainst(drawn, off.width() * off.height(), panel);
    if (boxColours.Contrast < MinimumIconContrast) report.Add("box of " + name, boxColours, button->text());
    if (marked == 0) return;
    const TTextColours markColours = StrongestAgainst(mark, marked, QColor::fromRgb(MostCommon(fill)));
    if (markColours.Contrast < MinimumIconContrast) report.Add("mark of " + name, markColours, button->text());
}

// A scroll bar is named by the nearest named widget that holds it.
QString NamedOwner(const QWidget* w)
{
    // A widget with a name of its own is returned at once. Names starting with "qt_" belong to
    // Qt's inner widgets and would tell the reader nothing, so the climb goes past them, giving
    // for instance "QScrollBar in QTreeWidget ScreenList".
    QString name = ControlName(w);
    for (const QWidget* p = w->parentWidget(); p != nullptr && w->objectName().isEmpty(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return name + " in " + ControlName(p);
    return name;
}

// Each arrow of the scroll bar against the button it is drawn on.
void CheckScrollBarArrows(QWidget* window, const QImage& picture, QScrollBar* bar, TReport& report)
{
    // The style works out the arrows' places from the orientation, range and position, so the
    // option copies them from the live bar. A style without arrow buttons gives an empty area, and
    // that arrow is skipped below.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    option.subControls = QStyle::SC_All;
    const std::pair<QStyle::SubControl, const char*> arrows[] = {{QStyle::SC_ScrollBarSubLine, "back"},
                                                                 {QStyle::SC_ScrollBarAddLine, "forward"}};
    for (const auto& [part, name] : arrows) {
        const QRect area = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
        const QRect shown = ShownArea(bar, area, window);
        if (shown.isEmpty() || Covered(window, bar, shown)) continue;
        const TTextColours colours = MeasureTextColours(picture, PixelsOf(shown, picture.devicePixelRatio()));
        if (colours.Contrast < MinimumIconContrast)
            report.Add(QString("%1 arrow of %2").arg(QLatin1String(name), NamedOwner(bar)), colours, QString());
    }
}

// The arrow that opens or closes each row with rows under it, against the row it stands in.
void CheckBranchArrows(QWidget* window, const QImage& picture, QTreeView* tree, TReport& report)
{
    const QAbstractItemModel* model = tree->model();
    // The arrows are drawn in the indentation, so without any there is no room for them.
    if (model == nullptr || tree->indentation() <= 0) return;
    QWidget* viewport = tree->viewport();
    const std::function<void(const QModelIndex&)> check = [&](const QModelIndex& AParent) {
        for (int row = 0; row < model->rowCount(AParent); ++row) {
            const QModelIndex index = model->index(row, 0, AParent);
            if (!model->hasChildren(index)) continue;
            const QRect item = tree->visualRect(index);
            // A top row's arrow shows only with the root decorated.
            if (item.isValid() && (AParent.isValid() || tree->rootIsDecorated())) {
                // The strip one indentation wide just left of the item: with the item at 40 and an
                // indentation of 20 it runs from 20 up to 40. The row's own text stays outside it.
                const QRect branch(item.left() - tree->indentation(), item.top(), tree->indentation(), item.height());
                const QRect shown = ShownArea(viewport, branch, window);
                if (!shown.isEmpty() && !Covered(window, viewport, shown)) {
                    const TTextColours colours = MeasureTextColours(picture, PixelsOf(shown, picture.devicePixelRatio()));
                    if (colours.Contrast < MinimumIconContrast)
                        report.Add("branch arrow of " + ControlName(tree), colours, index.data().toString());
                }
            }
            // Follows expanded rows only, and does so even if this row's own arrow was out of
            // sight, because its children may be in view.
            if (tree->isExpanded(index)) check(index);
        }
    };
    check(tree->rootIndex());
}

} // namespace

// The WCAG contrast ratio. The order of the colours makes no difference, and the result runs from
// 1 for equal luminance to 21 for black and white, (1 + 0.05) / (0 + 0.05). The added 0.05 also
// keeps black from causing a division by zero.
double ContrastRatio(QColor a, QColor b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Takes the most common colour in the area for the background and, of the colours on enough
// pixels, the one with the highest contrast to it for the text. Smoothing shades lie between the
// two and so lose to the full glyph colour. The area is in the picture's pixels, not logical
// units; one that misses the picture gives a default result.
TTextColours MeasureTextColours(const QImage& picture, const QRect& area)
{
    const QRect inside = area.intersected(picture.rect());
    std::unordered_map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000u];
    if (counts.empty()) return {};
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    TTextColours colours;
    colours.Background = QColor::fromRgb(most->first);
    colours.Text = colours.Background;
    for (const auto& [rgb, count] : counts) {
        if (count < GlyphPixels) continue;
        const double contrast = ContrastRatio(QColor::fromRgb(rgb), colours.Background);
        if (contrast > colours.Contrast) {
            colours.Contrast = contrast;
            colours.Text = QColor::fromRgb(rgb);
        }
    }
    return colours;
}

// The window is grabbed once, before any drop-down opens, so no popup can change what is measured.
// Disabled widgets are skipped, and so are combo boxes without items, which have nothing to show
// in a list.
std::string UnreadableTexts(QWidget& window)
{
    TReport report;
    const std::vector<QWidget*> widgets = ShownWidgets(window);
    std::vector<TTextArea> areas;
    for (QWidget* w : widgets)
        if (w->isEnabled()) AddTextAreas(w, areas);
    report.Check(&window, window.grab().toImage(), areas, QString());
    for (QWidget* w : widgets)
        if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->isEnabled() && combo->count() > 0)
            CheckDropDown(combo, report);
    return report.Text();
}

// Looks for the opposite of the other checks: a panel that fills its own background and directly
// holds labels, check boxes or radio buttons should nearly match the face around it, so here too
// much contrast is the fault.
std::string PanelsApartFromTheirWindow(QWidget& window)
{
    const QImage picture = window.grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    const auto pixels = [&window, scale](const QWidget* AWidget) {
        const QPoint at = AWidget->mapTo(&window, QPoint(0, 0));
        return QRect(qRound(at.x() * scale), qRound(at.y() * scale), qRound(AWidget->width() * scale),
                     qRound(AWidget->height() * scale));
    };
    std::ostringstream out;
    for (QWidget* w : ShownWidgets(window)) {
        if (w == &window || !w->autoFillBackground() || w->parentWidget() == nullptr) continue;
        const bool holdsTexts = std::any_of(w->children().begin(), w->children().end(), [](const QObject* child) {
            const auto* c = qobject_cast<const QWidget*>(child);
            return c != nullptr && c->isVisible() &&
                   (qobject_cast<const QLabel*>(c) != nullptr || qobject_cast<const QCheckBox*>(c) != nullptr ||
                    qobject_cast<const QRadioButton*>(c) != nullptr);
        });
        if (!holdsTexts) continue;
        // The face around the panel: a ring a few pixels wide, where its parent shows itself (not
        // under the panel's siblings, which have faces of their own).
        const QRect panel = pixels(w);
        const QRect parent = pixels(w->parentWidget()) & picture.rect();
        std::vector<QRect> siblings;
        for (const QObject* child : w->parentWidget()->children())
            if (const auto* sibling = qobject_cast<const QWidget*>(child);
                sibling != nullptr && sibling != w && sibling->isVisible() && !sibling->isWindow())
                siblings.push_back(pixels(sibling));
        // Four logical units on every side, scaled to pixels. A panel of 100 by 50 at a scale of 1
        // gets an outline of 108 by 58, which leaves 1264 pixels of ring.
        const QRect ring = panel.adjusted(-qRound(4 * scale), -qRound(4 * scale), qRound(4 * scale), qRound(4 * scale));
        std::unordered_map<QRgb, int> around;
        int ringPixels = 0;
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (int x = ring.left(); x <= ring.right(); ++x) {
                const QPoint p(x, y);
                if (panel.contains(p)) continue;
                // Counted before the tests below, so parts of the ring outside the parent or under
                // a sibling still weigh in the total. Of 1264 ring pixels at least 316, a quarter,
                // must show the parent, or the panel is passed over.
                ++ringPixels;
                if (!parent.contains(p) ||
                    std::any_of(siblings.begin(), siblings.end(), [&p](const QRect& r) { return r.contains(p); }))
                    continue;
                ++around[picture.pixel(p) & 0xFFFFFFu];
            }
        int shown = 0;
        for (const auto& [colour, count] : around) shown += count;
        // Too little of the parent shows round it to tell its face.
        if (around.empty() || shown * 4 < ringPixels) continue;
        const QColor outside(std::max_element(around.begin(), around.end(), [](const auto& a, const auto& b) {
                                 return a.second < b.second;
                             })->first);
        // The panel's most common colour, so its texts do not matter as long as the bare face
        // covers more pixels than any other colour.
        const QColor face = MeasureTextColours(picture, panel & picture.rect()).Background;
        const double contrast = ContrastRatio(face, outside);
        if (contrast <= MaximumPanelContrast) continue;
        out << "  " << ControlName(w).toStdString() << ": " << Hex(face).toStdString() << " in "
            << Hex(outside).toStdString() << " (" << QString::number(contrast, 'f', 2).toStdString() << ":1)\n";
    }
    return out.str();
}

// One picture serves all the checks. The order of the branches matters for check boxes and radio
// buttons: one with an icon and no text is judged by its icon, and the others by their box and
// mark.
std::string FaintIcons(QWidget& window)
{
    TReport report;
    const QImage picture = window.grab().toImage();
    for (QWidget* w : ShownWidgets(window)) {
        if (!w->isEnabled()) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button != nullptr && ShowsIconOnly(button))
            CheckIconButton(&window, picture, button, report);
        else if (auto* bar = qobject_cast<QScrollBar*>(w))
            CheckScrollBarArrows(&window, picture, bar, report);
        else if (auto* tree = qobject_cast<QTreeView*>(w))
            CheckBranchArrows(&window, picture, tree, report);
        else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr)
            CheckIndicator(&window, picture, static_cast<QAbstractButton*>(w), report);
    }
    return report.Text();
}

} // namespace orvik::gallery

#pragma once
// The look of every window built in code: the two surfaces that custom-drawn views stand on
// (TRetroPaintBox, TRetroScrollBox), the calls that give a freshly made control, panel or report
// list its colours and columns, and the painters that draw over standard controls while the retro
// look is on. The dark control colours are set in every style; the painters, the list header and
// whoever asks IsRetroStyleActive follow the active style.
#include "shell/ui/VisualStyles.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QFont;
class QMouseEvent;
class QPainter;
class QRect;

namespace orvik {

// A painting surface whose OnPaint draws the whole client area; nothing else is drawn and the
// background is not erased first.
class TRetroPaintBox : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TRetroPaintBox* sender)>;
    using TMouseEvent = std::function<void(TRetroPaintBox* sender, QMouseEvent* event)>;

    explicit TRetroPaintBox(QWidget* parent = nullptr);

    // The painter of the paint in progress; nullptr outside OnPaint.
    QPainter* Canvas() const { return FCanvas; }

    TNotifyEvent OnPaint;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseEvent OnDblClick;
    // After the box took a new size, before it is painted at it.
    TNotifyEvent OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPainter* FCanvas = nullptr;
};

// A scroll box that tells when the user scrolled, after the content has moved.
class TRetroScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TRetroScrollBox(QWidget* parent = nullptr);

    std::function<void(TRetroScrollBox* sender)> OnScrollChange;
};

// A drop-down list of names that may be longer than the box (font families): the closed box shows
// the chosen name shortened with an ellipsis, whole in the box's tooltip, and the open list is
// wide enough for every name. The window keeps the width it gives the box.
class TElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TElidingComboBox(QWidget* parent = nullptr);
    // Call after the entries change: each entry's tooltip and the open list's width follow them.
    void EntriesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showPopup() override;
};

// A tree list whose arrows that open and close rows are drawn in the colour of the row's text (its
// selected text on a selected row). The style draws them in the window text colour, which the
// program's dark panels set light, over rows that are mostly white: they would vanish.
class TOutlineTreeWidget : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;

private:
    // The role the branches of the row being drawn take for their arrow.
    mutable QPalette::ColorRole FArrowRole = QPalette::Text;
};

// Draws the retro outline of a button and the arrow box of a combo box over the control's own
// painting, while the retro look is on. A child of its control, named "__RetroControlPainter".
class TRetroControlPainter : public QObject {
public:
    static TRetroControlPainter* CreateFor(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TRetroControlPainter(QWidget* control);
    void PaintButtonFrame();
    void PaintComboArrow();

    QWidget* FControl;
};

// The flat grey column header over a report list, painted on a strip above it. A child of the
// list's header panel, named "__GemListHeaderPainter".
class TGemListHeaderPainter : public QObject {
public:
    static TGemListHeaderPainter* CreateFor(QWidget* owner, QWidget* parent, QTreeWidget* listView);
    TRetroPaintBox* PaintBox() const { return FPaintBox; }

private:
    TGemListHeaderPainter(QWidget* owner, QWidget* parent, QTreeWidget* listView);
    void Paint();

    QPointer<QTreeWidget> FListView;
    QPointer<TRetroPaintBox> FPaintBox;
};

// Every control a window builds goes through this right after it is set up: edits, spin boxes,
// combo boxes and flat tool buttons get the dark face, they and check boxes, radio buttons, buttons
// and labels the light text, check boxes and radio buttons the box for the dark panel
// (SetIndicatorColors); combo boxes and buttons get a TRetroControlPainter (one only, however often
// this is called).
void ApplyRetroControlStyle(QWidget* control);
// The width at which the drop-down list shows AText whole in its font and style, in every style:
// the retro arrow box, painted over the field's right end, is allowed for.
int ComboBoxWidthForText(const QComboBox& combo, const QString& text);
// The width at which each of the list's entries shows whole (0 for an empty list).
int ComboBoxEntriesWidth(const QComboBox& combo);
// For windows whose controls stand at fixed places: every label, check box, radio button and
// drop-down list of the form that is narrower than its text (for a list, its longest entry)
// grows to the right, as far as its parent and the next control beside it leave room; an eliding
// list keeps its width. The show
// calls run it once the form's texts are localised (RunFormShownHooks).
void WidenControlsToTheirTexts(QWidget* form);
// A check box or radio button draws its box in the list colour and its mark in the list text colour,
// which the panels under it may have set for themselves: this gives it a box that stands out from
// the panel it stands on and a mark that stands out from the box, wherever it is moved to (docked,
// it stands in the main window): white with a black mark on a dark panel, the dark panel colour
// with a light mark on a light one. ApplyRetroControlStyle gives them the dark panel's.
void SetIndicatorColors(QWidget* control, const QColor& panel);
// Dark panel colour, light text, no frame.
void ApplyRetroPanelStyle(QWidget* panel);
void AttachRetroControlPainter(QWidget* control);

// A read-only, single-selection report list with one column per caption (width from widths where
// given, else the default), grid lines on light list backgrounds, its captions localised, and the
// retro header when the retro look is on and the list has a parent.
void SetupReportListView(QTreeWidget* listView, const std::vector<std::string>& captions,
                         const std::vector<int>& widths);
// Makes a report list hold exactly ARows, one text per column, in time proportional to the rows:
// the rows it has are kept with only the texts that differ written, those beyond are removed and
// the missing ones added in one step each, and every row is taken to be as high as the first.
// The list's signals are blocked meanwhile; its current row is the caller's to set.
void SetReportListRows(QTreeWidget* listView, const std::vector<QStringList>& rows);
// Under the retro look, puts the list (whose parent must be parent) into a new panel that takes
// its place in the window, with the retro header strip above the list and the list's own header hidden.
void AttachGemListHeader(QWidget* parent, QTreeWidget* listView);
// Whether the list draws grid lines between its cells.
bool ListViewGridLines(const QTreeWidget* listView);
// The first selected row; -1 for no list, no selection, or a list whose window is not made yet.
int ListViewSelectedIndex(const QTreeWidget* listView);
// The first visible row; -1 for no list, no rows, or a list whose window is not made yet.
int ListViewTopIndex(const QTreeWidget* listView);

// A retro title bar over bar: grey (lighter when inactive) with a black frame, stripes, and the
// caption in a centred box between the button areas (empty rectangles: no buttons on that side).
void PaintRetroCaption(QPainter& painter, const QRect& bar, const QRect& rightButtons, const QRect& leftButtons,
                       const QString& caption, const QFont& font, bool active);

// The option popups take the active style's look and caption painter, and are localised with the
// form-shown hooks run before they show, as every other window is.
void InstallPopupFormLook();

} // namespace orvik

/*
 * Moves the content of a work window between its floating window and a dock panel, keeping scroll
 * positions and a selected row. The adapter records at construction where the content sat in its
 * floating parent, as a layout slot or as plain bounds, and uses that record to put it back.
 * Attaching to another panel and detaching follow the same order: capture the view states,
 * announce the move, change the parent inside a TReparentScope, refresh, then restore the states.
 * Each captured state carries a kind, which decides how its two numbers are read on restoring.
 */
#include "shell/ui/DockableWorkWindow.h"

#include "platform/Errors.h"
#include "platform/qt/HandlerGuard.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QGridLayout>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace orvik {

namespace dockable_work_window_cpp {
namespace {

// A dynamic property lets any widget carry the wanted size without a class of its own.
constexpr const char* DockedSizeWantedProperty = "orvikDockedSizeWanted";

// Alignment and redrawing of both parents are put back on every way out, exceptions included.
class TReparentScope {
public:
    TReparentScope(QWidget* AFrom, QWidget* ATo) : FFrom(AFrom), FTo(ATo)
    {
        for (QWidget* w : {FFrom.data(), FTo.data()})
            if (w) w->setUpdatesEnabled(false);
    }
    ~TReparentScope()
    {
        for (QWidget* w : {FFrom.data(), FTo.data()}) {
            if (!w) continue;
            // The layout is settled while redrawing is still off, so the first repaint shows the
            // final arrangement.
            if (w->layout()) w->layout()->activate();
            w->setUpdatesEnabled(true);
            w->update();
        }
    }
    TReparentScope(const TReparentScope&) = delete;
    TReparentScope& operator=(const TReparentScope&) = delete;

private:
    // Guarded pointers: a parent deleted during the move reads as null in the destructor and is
    // skipped.
    QPointer<QWidget> FFrom;
    QPointer<QWidget> FTo;
};

// A tree view without root decoration counts as a flat list with columns. CaptureOne must test
// this before its general tree branch, which would match as well.
bool IsReportList(const QWidget* w)
{
    const auto* tree = qobject_cast<const QTreeView*>(w);
    return tree && !tree->rootIsDecorated();
}

// Gives the topmost of the selected top-level rows, so 7, 3 and 5 give 3, or -1 without any. Child
// rows are left out because their numbers count from their own parent.
int SelectedRow(const QAbstractItemView& view)
{
    if (!view.selectionModel() || !view.model()) return -1;
    int row = -1;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
        if (!index.parent().isValid() && (row < 0 || index.row() < row)) row = index.row();
    return row;
}

// The probe point lies just inside the viewport's corner. An empty view gives -1.
int TopRow(const QAbstractItemView& view)
{
    const QModelIndex top = view.indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : -1;
}

// Replaces the whole selection with one row, so a multiple selection comes back as a single row.
void SelectRow(QAbstractItemView& view, const QModelIndex& index)
{
    view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Nodes are counted in pre-order over the whole tree, collapsed branches included.
int AbsoluteIndexOf(const QAbstractItemModel& model, const QModelIndex& target, const QModelIndex& parent, int& counter)
{
    // For A with children A1 and A2, followed by B, the numbers are 0, 1, 2 and 3. The counter is
    // shared by all levels of the recursion.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Only column 0 is walked, so a target in another column is compared through its sibling
        // there.
        if (index == target.siblingAtColumn(0)) return counter;
        ++counter;
        const int found = AbsoluteIndexOf(model, target, index, counter);
        if (found >= 0) return found;
    }
    return -1;
}

// The inverse of AbsoluteIndexOf; both must walk in the same order. In the example there, number 2
// passes A and A1 and returns A2. A number past the last node gives an invalid index.
QModelIndex NodeAtAbsoluteIndex(const QAbstractItemModel& model, int absolute, const QModelIndex& parent, int& counter)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (counter++ == absolute) return index;
        const QModelIndex found = NodeAtAbsoluteIndex(model, absolute, index, counter);
        if (found.isValid()) return found;
    }
    return {};
}

int AbsoluteIndex(const QAbstractItemView& view, const QModelIndex& index)
{
    if (!index.isValid() || !view.model()) return -1;
    int counter = 0;
    return AbsoluteIndexOf(*view.model(), index, view.rootIndex(), counter);
}

QModelIndex NodeAt(const QAbstractItemView& view, int absolute)
{
    if (absolute < 0 || !view.model()) return {};
    int counter = 0;
    return NodeAtAbsoluteIndex(*view.model(), absolute, view.rootIndex(), counter);
}

// Records two numbers per view: scroll bar positions for a scroll area, selected and top row for a
// list, and pre-order node numbers for a tree. Other widgets add nothing.
void CaptureOne(QWidget* w, TDockControlViewStates& states)
{
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        states.push_back({w, TDockControlViewKind::dcvkScrollBox, scroll->horizontalScrollBar()->value(),
                          scroll->verticalScrollBar()->value()});
    } else if (IsReportList(w)) {
        const auto& view = *static_cast<QAbstractItemView*>(w);
        states.push_back({w, TDockControlViewKind::dcvkListView, SelectedRow(view), TopRow(view)});
    } else if (auto* list = qobject_cast<QListView*>(w)) {
        states.push_back({w, TDockControlViewKind::dcvkListBox, SelectedRow(*list), std::max(0, TopRow(*list))});
    } else if (auto* tree = qobject_cast<QTreeView*>(w)) {
        const QModelIndexList selected = tree->selectionModel() ? tree->selectionModel()->selectedRows() : QModelIndexList{};
        states.push_back({w, TDockControlViewKind::dcvkTreeView,
                          selected.isEmpty() ? -1 : AbsoluteIndex(*tree, selected.first()),
                          AbsoluteIndex(*tree, tree->indexAt(QPoint(1, 1)))});
    }
}

} // namespace
} // namespace dockable_work_window_cpp

using namespace dockable_work_window_cpp;

void SetDockedSizeWanted(QWidget& AContent, QSize AWanted) { AContent.setProperty(DockedSizeWantedProperty, AWanted); }

// If no size was set, the result is an invalid QSize of -1 by -1, which isValid() tells apart.
QSize DockedSizeWanted(const QWidget& AContent) { return AContent.property(DockedSizeWantedProperty).toSize(); }

// Walks the widget tree, parents before children. Child widgets that are windows themselves are
// left out, as they do not move with the content.
void CaptureDockViewStates(QWidget* AControl, TDockControlViewStates& AStates)
{
    if (!AControl) return;
    CaptureOne(AControl, AStates);
    for (QObject* child : AControl->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) CaptureDockViewStates(w, AStates);
}

void RestoreDockViewStates(const TDockControlViewStates& AStates)
{
    for (const TDockControlViewState& state : AStates) {
        QWidget* w = state.Control;
        if (!w) continue;
        // The casts below rely on the kind CaptureOne chose from the widget's real type.
        switch (state.Kind) {
        case TDockControlViewKind::dcvkScrollBox: {
            auto* scroll = static_cast<QScrollArea*>(w);
            scroll->horizontalScrollBar()->setValue(state.PrimaryValue);
            scroll->verticalScrollBar()->setValue(state.SecondaryValue);
            break;
        }
        case TDockControlViewKind::dcvkListView:
        case TDockControlViewKind::dcvkListBox: {
            auto* view = static_cast<QAbstractItemView*>(w);
            QAbstractItemModel* model = view->model();
            if (!model) break;
            // A refresh may have changed the rows since the capture, so the count is taken now. A
            // saved row that no longer exists leaves the selection as it is.
            const int count = model->rowCount(view->rootIndex());
            if (state.PrimaryValue >= 0 && state.PrimaryValue < count)
                SelectRow(*view, model->index(state.PrimaryValue, 0, view->rootIndex()));
            // Scrolling follows selecting, because making a row current can scroll the view by
            // itself. A top row out of range is ignored for a report list but clamped for a list
            // box: saved row 12 with 5 rows left becomes 4.
            if (state.Kind == TDockControlViewKind::dcvkListView) ScrollListViewToItem(view, state.SecondaryValue);
            else if (count > 0) ScrollListViewToItem(view, std::clamp(state.SecondaryValue, 0, count - 1));
            break;
        }
        case TDockControlViewKind::dcvkTreeView: {
            auto* tree = static_cast<QTreeView*>(w);
            // The numbers point to the same nodes only while the tree keeps its shape; one beyond
            // the last node is skipped.
            if (const QModelIndex selected = NodeAt(*tree, state.PrimaryValue); selected.isValid()) SelectRow(*tree, selected);
            if (const QModelIndex top = NodeAt(*tree, state.SecondaryValue); top.isValid())
                tree->scrollTo(top, QAbstractItemView::PositionAtTop);
            break;
        }
        }
    }
}

void ScrollListViewToItem(QWidget* AListView, int AIndex)
{
    auto* view = qobject_cast<QAbstractItemView*>(AListView);
    if (!view || !view->model() || AIndex < 0 || AIndex >= view->model()->rowCount(view->rootIndex())) return;
    view->scrollTo(view->model()->index(AIndex, 0, view->rootIndex()), QAbstractItemView::PositionAtTop);
}

// ---- TDockableWorkWindowAdapter ----

TDockableWorkWindowAdapter::TDockableWorkWindowAdapter(QWidget* AFloatingForm, QWidget* AContentControl,
                                                       TDockableWindowActionProc AHide, TDockableWindowActionProc ARefresh,
                                                       TDockableWindowActionProc ABeforeReparent)
    : FFloatingForm(AFloatingForm), FContentControl(AContentControl), FHide(std::move(AHide)),
      FRefresh(std::move(ARefresh)), FBeforeReparent(std::move(ABeforeReparent))
{
    if (!AFloatingForm) throw EArgumentNilException("AFloatingForm");
    if (!AContentControl) throw EArgumentNilException("AContentControl");
    FFloatingParent = AContentControl->parentWidget();
    if (!FFloatingParent) throw EArgumentException("ContentControl must have a floating parent");
    FFloatingBounds = AContentControl->geometry();
    QLayout* layout = FFloatingParent->layout();
    // A result of -1 means the content was placed by hand, and the saved bounds are used to put it
    // back.
    FFloatingLayoutIndex = layout ? layout->indexOf(AContentControl) : -1;
    if (FFloatingLayoutIndex < 0) return;
    // Stretch and grid cell are lost when the content leaves the layout, so they are read while it
    // is still there.
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) FFloatingStretch = box->stretch(FFloatingLayoutIndex);
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->getItemPosition(FFloatingLayoutIndex, &FFloatingGridRow, &FFloatingGridColumn, &FFloatingGridRowSpan,
                              &FFloatingGridColumnSpan);
}

bool TDockableWorkWindowAdapter::IsDocked() const
{
    // Looks at the real parent, so content that was moved elsewhere in the meantime does not count
    // as docked.
    return FDockParent && FContentControl && FContentControl->parentWidget() == FDockParent;
}

void TDockableWorkWindowAdapter::AttachToDock(QWidget* AParent)
{
    if (!AParent) throw EArgumentNilException("AParent");
    QWidget* content = FContentControl;
    if (!content) return;
    // Already in this panel, the content is only shown and refreshed. This also brings it back
    // after Hide, which leaves it in the dock.
    if (IsDocked() && AParent == FDockParent) {
        content->show();
        Refresh();
        return;
    }
    TDockControlViewStates states;
    // Taken before anything is hidden or moved, since both can change the scroll positions.
    CaptureDockViewStates(content, states);
    if (FBeforeReparent) FBeforeReparent();
    // This may be another dock panel when the content goes from site to site. Its bounds there say
    // nothing about the floating window and are not saved.
    QWidget* oldParent = content->parentWidget();
    // Taken again on leaving: the window's title strip may have moved hand-placed content down.
    if (oldParent == FFloatingParent && FFloatingLayoutIndex < 0) FFloatingBounds = content->geometry();
    if (FFloatingForm) FFloatingForm->hide();
    {
        TReparentScope scope(oldParent, AParent);
        content->hide();
        content->setParent(AParent); // leaves the old parent's layout
        // Without a layout the content gets the panel's present size once; later resizing of the
        // panel does not reach it from here.
        if (AParent->layout()) AParent->layout()->addWidget(content);
        else content->setGeometry(AParent->rect());
        // Set before Refresh, so its callback already finds IsDocked true.
        FDockParent = AParent;
        content->show();
    }
    Refresh();
    RestoreViewStates(states);
}

void TDockableWorkWindowAdapter::DetachFromDock()
{
    // Content that is not in the dock is not moved; only a leftover dock parent is forgotten.
    if (!IsDocked()) {
        FDockParent = nullptr;
        return;
    }
    QWidget* content = FContentControl;
    TDockControlViewStates states;
    CaptureDockViewStates(content, states);
    if (FBeforeReparent) FBeforeReparent();
    {
        TReparentScope scope(FDockParent, FFloatingParent);
        content->hide();
        PutBackIntoFloatingParent();
        // The content is back in its floating parent, but the floating form is not shown here;
        // that is left to the caller.
        FDockParent = nullptr;
        content->show();
    }
    Refresh();
    RestoreViewStates(states);
}

// Once now and once more when the moves and layouts around this one have run: item views lay
// themselves out again when their new panel shows and resizes them, and scroll back to the top.
void TDockableWorkWindowAdapter::RestoreViewStates(const TDockControlViewStates& AStates)
{
    RestoreDockViewStates(AStates);
    // The content is the timer's context, so the second pass is dropped if the content is deleted
    // first. The states are captured by value because the caller's list is gone by then.
    if (FContentControl)
        QTimer::singleShot(0, FContentControl, Guarded(FContentControl, [AStates] { RestoreDockViewStates(AStates); }));
}

void TDockableWorkWindowAdapter::PutBackIntoFloatingParent()
{
    QWidget* content = FContentControl;
    content->setParent(FFloatingParent);
    QLayout* layout = FFloatingParent ? FFloatingParent->layout() : nullptr;
    // Without a remembered slot, or if the layout is gone, the content returns to its saved
    // bounds.
    if (FFloatingLayoutIndex < 0 || !layout) {
        content->setGeometry(FFloatingBounds);
        return;
    }
    // Other items may have left the box meanwhile, so the index is limited: 4 in a box with 2
    // items becomes 2. Layouts of other kinds get the content at their end.
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        box->insertWidget(std::min(FFloatingLayoutIndex, box->count()), content, FFloatingStretch);
    else if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addWidget(content, FFloatingGridRow, FFloatingGridColumn, FFloatingGridRowSpan, FFloatingGridColumnSpan);
    else layout->addWidget(content);
}

void TDockableWorkWindowAdapter::Hide()
{
    // Docked content is hidden in place and keeps its dock parent. When floating, the callback
    // takes over the hiding, and the form is hidden here only without one.
    if (IsDocked()) {
        if (FContentControl) FContentControl->hide();
        if (FHide) FHide();
    } else if (FHide) {
        FHide();
    } else if (FFloatingForm) {
        FFloatingForm->hide();
    }
}

void TDockableWorkWindowAdapter::Refresh()
{
    // Without a callback the content is merely repainted; its data is not reloaded.
    if (FRefresh) FRefresh();
    else if (FContentControl) FContentControl->update();
}

} // namespace orvik

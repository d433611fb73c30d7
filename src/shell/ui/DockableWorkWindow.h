#pragma once
// A dockable work window: an ordinary floating window whose whole content sits in one content
// widget. Docking moves that widget into a pane of the dock host and hides the window; floating puts
// it back where it was in the window. Around every move the view state of the lists and scroll boxes
// inside is kept, since re-parenting and the new size would otherwise scroll them elsewhere.
#include "shell/WorkWindowDocking.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace orvik {

enum class TDockControlViewKind : std::uint8_t { dcvkScrollBox, dcvkListView, dcvkListBox, dcvkTreeView };

struct TDockControlViewState {
    QPointer<QWidget> Control;
    TDockControlViewKind Kind = TDockControlViewKind::dcvkScrollBox;
    int PrimaryValue = 0;   // horizontal position; selected row or node (-1 none)
    int SecondaryValue = 0; // vertical position; top row or node (-1 none)
};
using TDockControlViewStates = std::vector<TDockControlViewState>;

class IDockableWorkWindow {
public:
    virtual ~IDockableWorkWindow() = default;
    virtual QWidget* GetContentControl() const = 0;
    // A seam for tests, which see how far a move got: the pane the content was last attached to, or
    // nullptr.
    virtual QWidget* GetDockParent() const = 0;

    // The dock parent is set and holds the content now.
    virtual bool IsDocked() const = 0;
    virtual void Hide() = 0;
    virtual void AttachToDock(QWidget* AParent) = 0;
    virtual void DetachFromDock() = 0;
    virtual void Refresh() = 0;
};

using TDockableWindowActionProc = std::function<void()>;

// Owns nothing: the window, its content and their parents belong to the feature that made them.
class TDockableWorkWindowAdapter final : public IDockableWorkWindow {
public:
    // Raises EArgumentNilException "AFloatingForm" or "AContentControl" for a missing one, and
    // EArgumentException when the content has no parent to come back to.
    TDockableWorkWindowAdapter(QWidget* AFloatingForm, QWidget* AContentControl,
                               TDockableWindowActionProc AHide, TDockableWindowActionProc ARefresh,
                               TDockableWindowActionProc ABeforeReparent);

    QWidget* GetContentControl() const override { return FContentControl; }
    QWidget* GetDockParent() const override { return FDockParent; }
    bool IsDocked() const override;
    void Hide() override;
    // AParent gets the content filling it (through its layout when it has one).
    void AttachToDock(QWidget* AParent) override;
    void DetachFromDock() override;
    void Refresh() override;

private:
    void PutBackIntoFloatingParent();
    void RestoreViewStates(const TDockControlViewStates& AStates);

    QPointer<QWidget> FFloatingForm;
    QPointer<QWidget> FContentControl;
    QPointer<QWidget> FFloatingParent;
    // Where the content stood in its floating parent's layout; -1 when it was placed by hand.
    int FFloatingLayoutIndex = -1;
    int FFloatingStretch = 0;
    int FFloatingGridRow = 0, FFloatingGridColumn = 0, FFloatingGridRowSpan = 1, FFloatingGridColumnSpan = 1;
    QRect FFloatingBounds;
    QPointer<QWidget> FDockParent;
    TDockableWindowActionProc FHide;
    TDockableWindowActionProc FRefresh;
    TDockableWindowActionProc FBeforeReparent;
};

// The size a content asks for docked to show all it holds, beyond the minimum it cannot do
// without: its site grows toward it as far as the main window has room, and the content scrolls
// within what it gets. An empty size asks for nothing.
void SetDockedSizeWanted(QWidget& AContent, QSize AWanted);
QSize DockedSizeWanted(const QWidget& AContent);

// The control and all its descendants, depth first in child order: scroll areas, report lists
// (trees without root decoration), item lists and trees.
void CaptureDockViewStates(QWidget* AControl, TDockControlViewStates& AStates);
void RestoreDockViewStates(const TDockControlViewStates& AStates);
// Scrolls the list so that row Index is its top row; nothing for an index out of range.
void ScrollListViewToItem(QWidget* AListView, int AIndex);

} // namespace orvik

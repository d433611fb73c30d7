// How the dock host answers the user: the dock menu, the dock size dialog, choosing and dragging
// tabs, the pane and site splitters, and the targets shown while a floating window is dragged.
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/WorkspaceDockLayout.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"
#include "shell/ui/WorkspaceDockHost.h"

#include <QActionGroup>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace orvik {

namespace dock_host_interactions_cpp {
namespace {

// A window command in the dock menu. Key and Default go to AppText for the text, and Action is
// what OnDockAction receives when the row is chosen.
struct TDockMenuItem {
    const char* Key;
    const char* Default;
    TWorkspaceDockAction Action;
};
// The order here is the order on screen. OpenDockMenu puts a separator before index 4, so that the
// four docking rows stand apart from floating and closing; adding or moving a row means checking
// that index too.
constexpr TDockMenuItem WindowItems[] = {
    {"dock.left", "Dokuj po lewej", TWorkspaceDockAction::wdaLeft},
    {"dock.right", "Dokuj po prawej", TWorkspaceDockAction::wdaRight},
    {"dock.top", "Dokuj u gory", TWorkspaceDockAction::wdaTop},
    {"dock.bottom", "Dokuj na dole", TWorkspaceDockAction::wdaBottom},
    {"dock.float", "Odlacz okno", TWorkspaceDockAction::wdaFloat},
    {"dock.close", "Zamknij okno", TWorkspaceDockAction::wdaClose},
};

QString Qs(const std::string& text) { return QString::fromStdString(text); }



} // namespace
} // namespace dock_host_interactions_cpp

using namespace dock_host_interactions_cpp;

// ---- dock menu ----

void TWorkspaceDockHost::OpenDockMenu(TDockEdge AEdge, std::optional<TWorkWindowId> AWindowId, QWidget* AButton)
{
    // The window named by the caller wins; without one the menu acts on the edge's active window.
    // With neither, no menu opens.
    const std::optional<TWorkWindowId> window = AWindowId ? AWindowId : Edge(AEdge).Active;
    if (!window || !FRootPanel) return;
    if (!FDockMenu) {
        FDockMenu = new QMenu(FRootPanel);
        FDockMenu->setObjectName(QStringLiteral("WorkspaceDockMenu"));
    }
    // Rebuilt at each opening: the texts and the marked layout are those of now.
    for (QActionGroup* group : FDockMenu->findChildren<QActionGroup*>()) delete group;
    // clear() removes the actions but not the action groups, which are plain children of the menu.
    // Without the loop above, one more group would stay behind at each opening.
    FDockMenu->clear();
    // The handlers run after this method has returned, because popup() does not wait for a choice.
    // They therefore capture the id, action and edge by value.
    const TWorkWindowId id = *window;
    for (std::size_t i = 0; i < std::size(WindowItems); ++i) {
        if (i == 4) FDockMenu->addSeparator();
        const TWorkspaceDockAction action = WindowItems[i].Action;
        QAction* item = FDockMenu->addAction(Qs(AppText(WindowItems[i].Key, WindowItems[i].Default)));
        GuardedConnect(item, &QAction::triggered, this, [this, id, action] {
            if (OnDockAction) OnDockAction(id, action);
        });
    }
    FDockMenu->addSeparator();
    GuardedConnect(FDockMenu->addAction(Qs(AppText("dock.size.command", "Rozmiar doku..."))), &QAction::triggered, this,
            [this, AEdge] { ShowSizeDialog(AEdge); });
    GuardedConnect(FDockMenu->addAction(Qs(AppText("dock.size.restore", "Przywroc domyslny rozmiar doku"))), &QAction::triggered,
            this, [this, AEdge] { RestoreDefaultSiteExtent(AEdge); });
    FDockMenu->addSeparator();
    auto* group = new QActionGroup(FDockMenu);
    group->setExclusive(true);
    // Without a model the tabs layout is the one marked.
    const TDockSiteLayout current = FModel ? FModel->GetSiteState(AEdge).Layout : TDockSiteLayout::dslTabs;
    for (auto [key, fallback, layout] : {std::tuple{"dock.layout.tabs", "Uklad: zakladki", TDockSiteLayout::dslTabs},
                                         {"dock.layout.split", "Uklad: podzielony", TDockSiteLayout::dslSplit}}) {
        QAction* item = FDockMenu->addAction(Qs(AppText(key, fallback)));
        item->setCheckable(true);
        item->setChecked(layout == current);
        group->addAction(item);
        // The copy under the same name is needed because a lambda cannot capture a structured
        // binding directly before C++20.
        GuardedConnect(item, &QAction::triggered, this, [this, AEdge, layout = layout] {
            if (OnSiteLayoutChanged) OnSiteLayoutChanged(AEdge, layout);
        });
    }
    // Opened from a button, the menu hangs from its lower left corner; otherwise it appears at the
    // mouse pointer.
    const QPoint at = AButton ? AButton->mapToGlobal(QPoint(0, AButton->height())) : QCursor::pos();
    FDockMenu->popup(at);
}

// ---- dock size dialog ----

QWidget* CreateDockSizeDialog(QWidget* AOwner, TDockEdge AEdge, std::int32_t ACurrent, std::int32_t AMin,
                              std::int32_t AMax)
{
    // Keeps the range from being reversed, which std::clamp below does not allow. With AMin 80 and
    // AMax 60 the range becomes 80..80.
    const std::int32_t maximum = std::max(AMin, AMax);
    auto* form = new QDialog(AOwner, Qt::Tool);
    form->setWindowTitle(Qs(AppText("dock.size.title", "Rozmiar doku")));
    form->setFixedSize(292, 126);
    // The light texts of the retro controls need the dark face in every style.
    ApplyRetroPanelStyle(form);

    auto* label = Own(form, new QLabel(form));
    label->setObjectName(QStringLiteral("DockExtentLabel"));
    label->setText(IsHorizontalDockEdge(AEdge) ? Qs(AppText("dock.size.height", "Wysokosc doku:"))
                                               : Qs(AppText("dock.size.width", "Szerokosc doku:")));
    label->setGeometry(14, 17, 150, 18);
    // Its text has its own keys, one per kind of site.
    ExcludeFromLocalization(label);
    ApplyRetroControlStyle(label);

    auto* edit = Own(form, new QSpinBox(form));
    edit->setObjectName(QStringLiteral("DockExtentEdit"));
    edit->setGeometry(174, 13, 104, 24);
    // The range has to come before the value: a new spin box accepts 0..99 and would cut a size of
    // 240 down to 99.
    edit->setRange(AMin, maximum);
    edit->setValue(std::clamp(ACurrent, AMin, maximum));
    // When editing ends, a number outside the range goes to the nearer bound instead of back to
    // the previous value.
    edit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    ApplyRetroControlStyle(edit);

    auto* range = Own(form, new QLabel(form));
    range->setObjectName(QStringLiteral("DockExtentRangeLabel"));
    range->setText(QString::fromStdString(AppTextFmt("dock.size.range", "Zakres: %d..%d px", {AMin, maximum})));
    range->setGeometry(14, 48, 264, 18);
    ExcludeFromLocalization(range);
    ApplyRetroControlStyle(range);

    auto* ok = Own(form, new QPushButton(Qs(AppText("dialog.button.ok", "OK")), form));
    ok->setObjectName(QStringLiteral("DockExtentOkButton"));
    ok->setGeometry(124, 84, 74, 28);
    ok->setDefault(true);
    // The buttons only set the modal result. ShowDockSizeDialog reads the number afterwards,
    // finding the edit by its object name, so that name must stay the same in both places.
    GuardedConnect(ok, &QPushButton::clicked, form, [form] { SetFormModalResult(*form, mrOk); });
    ApplyRetroControlStyle(ok);
    auto* cancel = Own(form, new QPushButton(Qs(AppText("common.cancel", "Anuluj")), form));
    cancel->setObjectName(QStringLiteral("DockExtentCancelButton"));
    cancel->setGeometry(204, 84, 74, 28);
    // Push buttons in a dialog are auto-default, and one that has the focus takes over the Enter
    // key. With this off, Enter stays with OK.
    cancel->setAutoDefault(false);
    GuardedConnect(cancel, &QPushButton::clicked, form, [form] { SetFormModalResult(*form, mrCancel); });
    ApplyRetroControlStyle(cancel);
    ApplyAppFontToForm(form);
    edit->setFocus();
    return form;
}

// AValue gets the current size first, so a cancelled dialog hands back what the caller had. The
// result is true only for OK.
bool ShowDockSizeDialog(QWidget* AOwner, TDockEdge AEdge, std::int32_t ACurrent, std::int32_t AMin, std::int32_t AMax,
                        std::int32_t& AValue)
{
    AValue = ACurrent;
    // The dialog is deleted here on every way out. Its destructor also takes it off AOwner's list
    // of children, so the owner does not delete it again.
    std::unique_ptr<QWidget> form(CreateDockSizeDialog(AOwner, AEdge, ACurrent, AMin, AMax));
    auto* dialog = static_cast<QDialog*>(form.get());
    if (ShowModalLocalized(dialog) != mrOk) return false;
    auto* edit = form->findChild<QSpinBox*>(QStringLiteral("DockExtentEdit"));
    // The typed text, also when it is beyond the range and not taken into the value yet.
    bool number = false;
    // An empty or unreadable text gives no number, and the spin box value is used instead. Either
    // way the result is clamped: with a range of 80..600 the text "5" gives 80.
    const int typed = edit->cleanText().toInt(&number);
    AValue = std::clamp(number ? typed : edit->value(), AMin, std::max(AMin, AMax));
    return true;
}

void TWorkspaceDockHost::ShowSizeDialog(TDockEdge e)
{
    std::int32_t value = 0;
    // The dialog works in unscaled extents, so the site's maximum is converted back from the
    // current PPI before it serves as the upper bound.
    if (!ShowDockSizeDialog(FRootPanel, e, GetSiteExtent(e), MinDockExtent,
                            UnscaleDockSize(MaximumSiteSize(e), FLastPpi), value))
        return;
    // The extent is read before and after instead of being compared with the entered value, so
    // only a change the site really took is noted. Confirming the old size notes nothing.
    const std::int32_t before = GetSiteExtent(e);
    SetSiteExtent(e, value);
    if (GetSiteExtent(e) != before) NoteExtentChanged(e);
}

// ---- tabs ----

void TWorkspaceDockHost::TabSelected(TDockEdge e, int AIndex)
{
    const TEdgeParts& p = Edge(e);
    // Selections made while the strip is being rebuilt or the host updates itself are not the
    // user's choice and are not reported. A Qt tab bar also uses -1 for no current tab, which must
    // not reach Ids.
    if (FRebuildingTabs || FUpdating || AIndex < 0 || AIndex >= static_cast<int>(p.Ids.size())) return;
    if (OnActiveWindowChanged) OnActiveWindowChanged(e, p.Ids[static_cast<std::size_t>(AIndex)]);
}

// Runs on a left press, on a left release, and when a move finds the button already up, so a ghost
// cannot outlast its gesture.
void TWorkspaceDockHost::HideTabDragVisuals(TDockEdge e)
{
    Edge(e).TabDragGhost->hide();
    Edge(e).TabDropIndicator->hide();
}

// Follows one gesture from press through moves to release, with its state kept in the edge's
// parts. True means the event is used up here; false leaves it to the strip.
bool TWorkspaceDockHost::TabBarEvent(TDockEdge e, QEvent* AEvent)
{
    TEdgeParts& p = Edge(e);
    QTabBar* tabs = p.Tabs;
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() != Qt::LeftButton) return false;
        HideTabDragVisuals(e);
        p.TabDragStart = mouse->position().toPoint();
        // tabAt gives -1 beside the tabs. The move branch then ignores the gesture, so a drag
        // cannot start from the empty part of the strip.
        p.TabDragSource = p.TabDragTarget = tabs->tabAt(p.TabDragStart);
        p.TabPressed = true;
        p.TabDragging = false;
        return false; // the strip selects the tab
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        const QPoint pos = mouse->position().toPoint();
        // A move without the left button means the release went elsewhere. The gesture is dropped
        // without reordering anything.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            if (p.TabPressed) {
                p.TabPressed = p.TabDragging = false;
                tabs->unsetCursor();
                HideTabDragVisuals(e);
            }
            return false;
        }
        if (!p.TabPressed || p.TabDragSource < 0) return false;
        const QRect source = tabs->tabRect(p.TabDragSource);
        if (!p.TabDragging) {
            // Movement too short to count as a drag is still used up, so the strip does not react
            // to it while the button is held.
            if (!DockTabDragStarts(DockToTPoint(p.TabDragStart), DockToTPoint(pos))) return true;
            p.TabDragging = true;
            QPixmap ghost = tabs->grab(source);
            // A grab can come back empty. The substitute is at least 1 by 1, because a painter
            // cannot draw on a null pixmap.
            if (ghost.isNull()) ghost = QPixmap(std::max(1, source.width()), std::max(1, source.height()));
            {
                QPainter painter(&ghost);
                painter.setPen(ThemedColor(QPalette::Highlight));
                // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's
                // width and height, so the rectangle is shrunk to keep the right and bottom lines
                // visible. The enclosing block ends the painter before the pixmap is handed on.
                painter.drawRect(ghost.rect().adjusted(0, 0, -1, -1));
            }
            p.TabDragGhost->setPixmap(ghost);
            p.TabDragGhost->resize(std::max(1, ghost.width()), std::max(1, ghost.height()));
            p.TabDragGhost->show();
            p.TabDragGhost->raise();
            tabs->setCursor(Qt::SizeHorCursor);
        }
        // The ghost keeps the point where it was gripped and stays inside the strip. Pressed at x
        // 130 on a tab starting at 100, the grip is 30; at x 250 the ghost would start at 220, but
        // a strip of 300 with a ghost of 90 limits it to 210. The inner max covers a ghost wider
        // than the strip.
        const int ghostX = std::clamp(pos.x() - (p.TabDragStart.x() - source.left()), 0,
                                      std::max(0, tabs->width() - p.TabDragGhost->width()));
        // Ghost and indicator are placed in header coordinates, so strip positions are converted.
        // mapTo requires the header to be an ancestor of the strip.
        p.TabDragGhost->move(tabs->mapTo(p.Header, QPoint(ghostX, source.top())));
        std::vector<TRect> rects;
        for (int i = 0; i < tabs->count(); ++i) rects.push_back(DockToTRect(tabs->tabRect(i)));
        p.TabDragTarget = DockTabIndexAt(rects, pos.x());
        if (p.TabDragTarget >= 0 && p.TabDragTarget != p.TabDragSource) {
            // The flag is true when the tab would move to a higher index. Over its own place, or
            // over no tab, the bar is hidden.
            const TRect bar = DockTabDropIndicatorRect(rects[static_cast<std::size_t>(p.TabDragTarget)],
                                                       p.TabDragTarget > p.TabDragSource, FLastPpi);
            p.TabDropIndicator->setGeometry(QRect(tabs->mapTo(p.Header, QPoint(bar.Left, bar.Top)), QSize(bar.Width(), bar.Height())));
            p.TabDropIndicator->show();
            p.TabDropIndicator->raise();
        } else {
            p.TabDropIndicator->hide();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() != Qt::LeftButton) return false;
        tabs->unsetCursor();
        HideTabDragVisuals(e);
        const bool dragged = p.TabDragging;
        const int source = p.TabDragSource;
        const int target = p.TabDragTarget;
        // The gesture is closed before the callback runs, so a handler that rebuilds the strip
        // does not find a drag still in progress.
        p.TabPressed = p.TabDragging = false;
        // Source and target are strip indexes, while the windows come from Ids, so both are
        // checked against its present size. With ids A, B, C, dragging the first tab onto the
        // third reports A with target 2.
        const int count = static_cast<int>(p.Ids.size());
        if (dragged && source >= 0 && source < count && target >= 0 && target < count && source != target &&
            OnWindowOrderChanged)
            OnWindowOrderChanged(e, p.Ids[static_cast<std::size_t>(source)], target);
        // The release of a plain click goes on to the strip; the one that ends a drag does not.
        return dragged;
    }
    default: return false;
    }
}

// ---- pane splitters ----

void TWorkspaceDockHost::PaneSplitterPress(TDockEdge e, TWorkWindowId id, QPoint AGlobal)
{
    const TEdgeParts& p = Edge(e);
    const auto it = std::find(p.Ids.begin(), p.Ids.end(), id);
    // The splitter divides the pane with this id from the next one in Ids. An unknown id or the
    // last pane starts no drag.
    if (it == p.Ids.end() || it + 1 == p.Ids.end()) return;
    // Panes in top and bottom sites stand side by side and are divided along x; those in left and
    // right sites are divided along y.
    const bool across = IsHorizontalDockEdge(e);
    const QWidget* first = p.Panes[static_cast<std::size_t>(*it)].Panel;
    const QWidget* second = p.Panes[static_cast<std::size_t>(*(it + 1))].Panel;
    // Position and lengths are those of the press, so each move is computed from the start of the
    // drag and rounding does not add up from move to move.
    FPaneSplitDrag = {true, e, *it, *(it + 1), across ? AGlobal.x() : AGlobal.y(),
                      across ? first->width() : first->height(), across ? second->width() : second->height()};
}

void TWorkspaceDockHost::PaneSplitterMove(QPoint AGlobal)
{
    const TPaneSplitDrag& d = FPaneSplitDrag;
    if (!d.Active) return;
    const std::int32_t coordinate = IsHorizontalDockEdge(d.Edge) ? AGlobal.x() : AGlobal.y();
    // The weights, unlike the lengths, are read afresh and so include what the previous move
    // stored. Without a model the defaults are used and the outcome is not kept.
    const std::int32_t firstWeight = FModel ? FModel->GetWindowState(d.First).SplitWeight : DefaultDockSplitWeight;
    const std::int32_t secondWeight = FModel ? FModel->GetWindowState(d.Second).SplitWeight : DefaultDockSplitWeight;
    const TDockPaneSplit split =
        DragDockPaneSplitter(d.FirstLength, d.SecondLength, d.Start, coordinate, firstWeight, secondWeight, FLastPpi);
    if (FModel) {
        FModel->SetWindowSplitWeight(d.First, split.FirstWeight);
        FModel->SetWindowSplitWeight(d.Second, split.SecondWeight);
    }
    ArrangePanes(d.Edge);
}

void TWorkspaceDockHost::PaneSplitterRelease(QPoint AGlobal)
{
    // Does nothing if the press started no drag. Otherwise the release point counts as a last
    // move, and the layout change is noted once per drag instead of at every move.
    if (!FPaneSplitDrag.Active) return;
    PaneSplitterMove(AGlobal);
    FPaneSplitDrag.Active = false;
    NoteLayoutChanged();
}

// ---- site splitters ----

void TWorkspaceDockHost::SiteSplitterPress(TDockEdge e, QPoint AGlobal)
{
    // A site splitter moves across its edge: along y for top and bottom sites, along x for left
    // and right ones, the opposite of the pane splitters.
    FSiteDragStart = IsHorizontalDockEdge(e) ? AGlobal.y() : AGlobal.x();
    FSiteDragStartSize = Edge(e).Size;
    FSiteDragMoved = false;
}

void TWorkspaceDockHost::SiteSplitterMove(TDockEdge e, QPoint AGlobal)
{
    TEdgeParts& p = Edge(e);
    const std::int32_t delta = (IsHorizontalDockEdge(e) ? AGlobal.y() : AGlobal.x()) - FSiteDragStart;
    // Left and top sites grow towards the centre with the pointer, right and bottom ones against it.
    const bool grows = e == TDockEdge::deLeft || e == TDockEdge::deTop;
    // Computed from the size at the press. A right site of 240 whose splitter goes from x 900 to
    // 860 has a delta of -40 and asks for 280, which is then clamped to the allowed sizes.
    const std::int32_t size =
        ClampDockSiteSize(FSiteDragStartSize + (grows ? delta : -delta), MaximumSiteSize(e), FLastPpi);
    // An unchanged size skips the layout work and leaves FSiteDragMoved alone, so a mere click on
    // the splitter does not count as a resize.
    if (size == p.Size) return;
    p.Size = size;
    FSiteDragMoved = true;
    RealignRoot();
    LayoutSite(e);
}

void TWorkspaceDockHost::SiteSplitterRelease(TDockEdge e, QPoint AGlobal)
{
    SiteSplitterMove(e, AGlobal);
    // Once any move has changed the size, the release notes it, even if the splitter ended where
    // it began.
    if (!FSiteDragMoved) return;
    FSiteDragMoved = false;
    LayoutSite(e);
    NoteExtentChanged(e);
    NoteLayoutChanged();
}

// ---- dragging a floating window onto a site ----

void TWorkspaceDockHost::PlaceDragTargets()
{
    if (!FRootPanel) return;
    const auto rects = DockDragTargetRects(FRootPanel->width(), FRootPanel->height(), FLastPpi);
    for (TDockEdge e : AllDockEdges) {
        QLabel* target = Edge(e).DragTarget;
        // The rectangles are looked up by the numeric value of the edge, so their order must match
        // TDockEdge.
        target->setGeometry(DockToQRect(rects[static_cast<std::size_t>(e)]));
        target->show();
        target->raise();
    }
}

// Starts a drag that UpdateWindowDockDrag follows and EndWindowDockDrag or CancelWindowDockDrag
// finishes. An empty AAccepts means no edge is refused.
void TWorkspaceDockHost::BeginWindowDockDrag(const QString& ACaption, std::function<bool(TDockEdge)> AAccepts)
{
    FWindowDragActive = true;
    FWindowDragTarget.reset();
    FWindowDragRefused.reset();
    FWindowDragAccepts = std::move(AAccepts);
    FWindowDragCaption = ACaption;
    FWindowDragPreview->hide();
    // CancelWindowDockDrag hides the targets but leaves their look, so the highlight or disabled
    // state of the previous drag is cleared here.
    for (TDockEdge e : AllDockEdges) {
        SetColors(Edge(e).DragTarget, QPalette::Button, QPalette::ButtonText);
        Edge(e).DragTarget->setEnabled(true);
    }
    PlaceDragTargets();
}

void TWorkspaceDockHost::UpdateWindowDockDrag(QPoint AScreenPoint)
{
    if (!FWindowDragActive || !FRootPanel) return;
    const QPoint local = FRootPanel->mapFromGlobal(AScreenPoint);
    const int width = FRootPanel->width();
    const int height = FRootPanel->height();
    FWindowDragTarget = FindDockDropEdge(DockToTPoint(local), width, height, FLastPpi);
    FWindowDragRefused.reset();
    // A refused edge moves from the target to FWindowDragRefused, so after each update at most one
    // of the two is set.
    if (FWindowDragTarget && FWindowDragAccepts && !FWindowDragAccepts(*FWindowDragTarget)) {
        FWindowDragRefused = FWindowDragTarget;
        FWindowDragTarget.reset();
    }
    for (TDockEdge e : AllDockEdges) {
        // An empty optional equals no edge, so with nothing chosen all targets get the plain
        // colours, and with nothing refused all stay enabled.
        const bool chosen = FWindowDragTarget == e;
        SetColors(Edge(e).DragTarget, chosen ? QPalette::Highlight : QPalette::Button,
                  chosen ? QPalette::HighlightedText : QPalette::ButtonText);
        // A target that cannot take the window looks it.
        Edge(e).DragTarget->setEnabled(FWindowDragRefused != e);
    }
    if (FWindowDragTarget) {
        const TDockEdge e = *FWindowDragTarget;
        const TEdgeParts& p = Edge(e);
        // The preview gets the rectangle of a site that is on screen. For a hidden one it gets
        // only the stored extent, or the default without a model.
        const std::optional<TRect> site = p.Shown ? std::optional(DockToTRect(p.Site->geometry())) : std::nullopt;
        const std::int32_t extent = FModel ? FModel->GetSiteState(e).Extent : DefaultDockExtent(e);
        FWindowDragPreview->setGeometry(DockToQRect(DockDragPreviewRect(e, width, height, site, extent, FLastPpi)));
        FWindowDragPreview->setText(FWindowDragCaption);
        FWindowDragPreview->show();
        FWindowDragPreview->raise();
    } else {
        FWindowDragPreview->hide();
    }
    // Showing the preview raised it above the targets, so they are brought back on top.
    for (TDockEdge e : AllDockEdges) Edge(e).DragTarget->raise();
}

bool TWorkspaceDockHost::EndWindowDockDrag(QPoint AScreenPoint, TDockEdge& AEdge, std::optional<TDockEdge>* ARefused)
{
    // The drop point is evaluated once more, because the last update may have seen an earlier
    // position.
    if (FWindowDragActive) UpdateWindowDockDrag(AScreenPoint);
    const bool docks = FWindowDragActive && FWindowDragTarget.has_value();
    // The left edge is only a filler; AEdge has a meaning only when the result is true.
    AEdge = docks ? *FWindowDragTarget : TDockEdge::deLeft;
    if (ARefused != nullptr) *ARefused = FWindowDragActive ? FWindowDragRefused : std::nullopt;
    // Must come after both results are copied out, since it clears them.
    CancelWindowDockDrag();
    return docks;
}

void TWorkspaceDockHost::CancelWindowDockDrag()
{
    FWindowDragActive = false;
    FWindowDragTarget.reset();
    FWindowDragRefused.reset();
    // Dropping the callback also releases whatever it captured.
    FWindowDragAccepts = {};
    FWindowDragPreview->hide();
    for (TDockEdge e : AllDockEdges) Edge(e).DragTarget->hide();
    if (FRootPanel) FRootPanel->update();
}

} // namespace orvik

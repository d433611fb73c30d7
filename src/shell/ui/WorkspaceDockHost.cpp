/*
 * Builds and lays out a surface with a dock site on each of four edges around a centre panel, each
 * site showing its windows as tabs or as split panes. ApplyModel reads the docking model;
 * RebuildSiteList turns it into the ordered window list and tabs of one edge, RealignRoot places
 * the sites, and LayoutSite with ArrangePanes places what is inside them. RealignRoot has to come
 * before LayoutSite, which reads the site's resulting size. FUpdating is shared by these paths:
 * while it is set, layout notices are held back and a resize of the root does no layout. Mouse
 * drags on splitters leave through callbacks that carry global points.
 */
#include "shell/ui/WorkspaceDockHost.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/qt/EventFilters.h"
#include "shell/WorkspaceDockLayout.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace workspace_dock_host_cpp {
namespace {

// Indexed by the integer value of TDockEdge, like the two tables below, so the order of entries
// has to follow the enum.
constexpr const char* SiteNames[DockEdgeCount] = {"LeftDockSite", "RightDockSite", "TopDockSite", "BottomDockSite"};
constexpr const char* SplitterNames[DockEdgeCount] = {"LeftDockSplitter", "RightDockSplitter", "TopDockSplitter",
                                                      "BottomDockSplitter"};
constexpr const char* DragTargetCaptions[DockEdgeCount] = {"<", ">", "^", "v"};

// Object names are the site's name plus a suffix, so the left edge's header is
// "LeftDockSiteHeader".
QString SiteName(TDockEdge e, const char* suffix)
{
    return QString::fromLatin1(SiteNames[static_cast<int>(e)]) + QString::fromLatin1(suffix);
}

// Looked up at each call; LayoutSite and ArrangePanes set it on the buttons again, so a changed
// text reaches buttons that already exist.
QString MenuHint() { return QString::fromStdString(AppText("dock.menu.hint", "Dokowanie okna")); }

QToolButton* MakeMenuButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("v"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(MenuHint());
    ApplyRetroControlStyle(button);
    return button;
}

QLabel* MakeTitleLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(7);
    ApplyRetroControlStyle(label);
    return label;
}

QFrame* MakeHeader(QWidget* parent, const QString& name)
{
    auto* header = new QFrame(parent);
    header->setObjectName(name);
    ApplyRetroPanelStyle(header);
    // Set after the retro style so that this frame is the one in force; PlaceHeaderParts leaves
    // its width free through contentsRect.
    header->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return header;
}

// The header's button at the left and its label or tab strip beside it.
void PlaceHeaderParts(QWidget* header, QToolButton* button, QWidget* beside, std::int32_t buttonWidth)
{
    // Inside the frame. With 200 pixels of inner width and a 20 pixel button the other part gets
    // 180; a header narrower than its button gives it 0 instead of a negative width.
    const QRect inner = header->contentsRect();
    button->setGeometry(inner.left(), inner.top(), buttonWidth, inner.height());
    beside->setGeometry(inner.left() + buttonWidth, inner.top(), std::max(0, inner.width() - buttonWidth),
                        inner.height());
}



} // namespace
} // namespace workspace_dock_host_cpp

using namespace workspace_dock_host_cpp;

// ---- splitters ----

TWorkspacePaneSplitter::TWorkspacePaneSplitter(QWidget* AParent) : QWidget(AParent) {}

void TWorkspacePaneSplitter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemedColor(QPalette::Button));
    painter.setPen(ThemedColor(QPalette::Dark));
    // The line runs along the longer side, through the middle, so one class serves both
    // directions.
    if (width() > height()) painter.drawLine(0, height() / 2, width() - 1, height() / 2);
    else painter.drawLine(width() / 2, 0, width() / 2, height() - 1);
}

void TWorkspacePaneSplitter::mousePressEvent(QMouseEvent* AEvent)
{
    // The point is global because the splitter itself moves during the drag, which would shift
    // local coordinates under the pointer.
    if (AEvent->button() == Qt::LeftButton && OnPress) OnPress(this, AEvent->globalPosition().toPoint());
}

void TWorkspacePaneSplitter::mouseMoveEvent(QMouseEvent* AEvent)
{
    // A move event has no button of its own, so the held buttons are tested here, while press and
    // release test the one that changed.
    if ((AEvent->buttons() & Qt::LeftButton) && OnMove) OnMove(this, AEvent->globalPosition().toPoint());
}

void TWorkspacePaneSplitter::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton && OnRelease) OnRelease(this, AEvent->globalPosition().toPoint());
}

TDockSiteSplitter::TDockSiteSplitter(QWidget* AParent, TDockEdge AEdge) : QWidget(AParent), FEdge(AEdge)
{
    // The splitter of a top or bottom site is a horizontal bar dragged up and down, hence the
    // vertical split cursor; pane splitters inside such a site take the other one.
    setCursor(IsHorizontalDockEdge(AEdge) ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void TDockSiteSplitter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemedColor(QPalette::Button));
}

void TDockSiteSplitter::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton && OnPress) OnPress(this, AEvent->globalPosition().toPoint());
}

void TDockSiteSplitter::mouseMoveEvent(QMouseEvent* AEvent)
{
    if ((AEvent->buttons() & Qt::LeftButton) && OnMove) OnMove(this, AEvent->globalPosition().toPoint());
}

void TDockSiteSplitter::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton && OnRelease) OnRelease(this, AEvent->globalPosition().toPoint());
}

// ---- the host ----

TWorkspaceDockHost::TWorkspaceDockHost(QObject* AOwner, QWidget* AParent) : QObject(AOwner)
{
    // Thrown before any widget is made, so nothing is left behind.
    if (!AParent) throw EArgumentNilException("AParent");
    FWindowAvailable.fill(true);
    FRootPanel = new QWidget(AParent);
    FRootPanel->setObjectName(QStringLiteral("WorkspaceDockHostPanel"));
    // A parent's layout sizes the root panel by itself. Without one the host watches the parent,
    // and eventFilter copies its contents rectangle to the root at each resize.
    if (AParent->layout()) {
        AParent->layout()->addWidget(FRootPanel);
    } else {
        FRootPanel->setGeometry(AParent->contentsRect());
        AParent->installEventFilter(this);
    }
    FRootPanel->installEventFilter(this);
    for (TDockEdge e : AllDockEdges) BuildEdge(e);

    FCenterPanel = new QWidget(FRootPanel);
    FCenterPanel->setObjectName(QStringLiteral("WorkspaceCenterPanel"));

    FWindowDragPreview = new QLabel(FRootPanel);
    FWindowDragPreview->setObjectName(QStringLiteral("WorkspaceDockDragPreview"));
    FWindowDragPreview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FWindowDragPreview->setLineWidth(3);
    FWindowDragPreview->setAlignment(Qt::AlignCenter);
    // The preview may lie under the pointer during a drag, so it must not take the mouse events.
    FWindowDragPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetColors(FWindowDragPreview, QPalette::ToolTipBase, QPalette::ToolTipText);
    FWindowDragPreview->hide();

    FLastPpi = CurrentPpi();
    // Comes last because RealignRoot sets the centre panel's geometry without testing that it
    // exists.
    RealignRoot();
}

TWorkspaceDockHost::~TWorkspaceDockHost()
{
    // The root may have gone already with its parent. Otherwise the filters come off first, so
    // that events sent while the widgets are being destroyed do not reach a host that is half
    // gone.
    if (FRootPanel) {
        if (QWidget* parent = FRootPanel->parentWidget()) parent->removeEventFilter(this);
        RemoveEventFilterFromTree(FRootPanel, this);
    }
    // The surface's widgets are the host's components: they go with it.
    delete FRootPanel.data();
}

// Makes the fixed parts of one edge, once and hidden. Panes are not made here but in EnsurePane,
// when a window first needs one.
void TWorkspaceDockHost::BuildEdge(TDockEdge e)
{
    TEdgeParts& p = Edge(e);
    p.Site = new QWidget(FRootPanel);
    p.Site->setObjectName(QString::fromLatin1(SiteNames[static_cast<int>(e)]));
    ApplyRetroPanelStyle(p.Site);
    p.Site->hide();
    p.Size = Scale(DefaultDockExtent(e));

    p.Header = MakeHeader(p.Site, SiteName(e, "Header"));
    p.MenuButton = MakeMenuButton(p.Header, SiteName(e, "MenuButton"));
    p.MenuButton->setEnabled(false);
    // The header's button stands for the site as a whole and passes no window; the buttons in the
    // panes pass their own id. Without an active window a click does nothing.
    QObject::connect(p.MenuButton, &QToolButton::clicked, this, [this, e] {
        if (Edge(e).Active) OpenDockMenu(e, std::nullopt, Edge(e).MenuButton);
    });
    p.Label = MakeTitleLabel(p.Header, SiteName(e, "TitleLabel"));

    p.Target = new QWidget(p.Site);
    p.Target->setObjectName(SiteName(e, "Content"));

    p.Tabs = new QTabBar(p.Header);
    p.Tabs->setObjectName(SiteName(e, "Tabs"));
    p.Tabs->setShape(QTabBar::RoundedNorth);
    p.Tabs->setExpanding(false);
    p.Tabs->setUsesScrollButtons(true);
    p.Tabs->setFocusPolicy(Qt::NoFocus);
    p.Tabs->hide();
    // Tab mouse handling goes through eventFilter to TabBarEvent, as the strip is a plain QTabBar.
    p.Tabs->installEventFilter(this);
    // The signal also comes when RebuildSiteList empties and refills the strip; FRebuildingTabs is
    // set during that time to mark it.
    QObject::connect(p.Tabs, &QTabBar::currentChanged, this, [this, e](int index) { TabSelected(e, index); });

    p.TabDragGhost = new QLabel(p.Header);
    p.TabDragGhost->setObjectName(SiteName(e, "TabDragGhost"));
    p.TabDragGhost->setAttribute(Qt::WA_TransparentForMouseEvents);
    p.TabDragGhost->hide();
    p.TabDropIndicator = new QWidget(p.Header);
    p.TabDropIndicator->setObjectName(SiteName(e, "TabDropIndicator"));
    p.TabDropIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetColors(p.TabDropIndicator, QPalette::Highlight, QPalette::Highlight);
    p.TabDropIndicator->hide();

    p.Splitter = new TDockSiteSplitter(FRootPanel, e);
    p.Splitter->setObjectName(QString::fromLatin1(SplitterNames[static_cast<int>(e)]));
    p.Splitter->OnPress = [this, e](TDockSiteSplitter*, QPoint g) { SiteSplitterPress(e, g); };
    p.Splitter->OnMove = [this, e](TDockSiteSplitter*, QPoint g) { SiteSplitterMove(e, g); };
    p.Splitter->OnRelease = [this, e](TDockSiteSplitter*, QPoint g) { SiteSplitterRelease(e, g); };
    p.Splitter->hide();

    p.DragTarget = new QLabel(QString::fromLatin1(DragTargetCaptions[static_cast<int>(e)]), FRootPanel);
    p.DragTarget->setObjectName(SiteName(e, "DragTarget"));
    p.DragTarget->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p.DragTarget->setAlignment(Qt::AlignCenter);
    p.DragTarget->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetColors(p.DragTarget, QPalette::Button, QPalette::ButtonText);
    p.DragTarget->hide();
}

// Returns the pane for a window at an edge, building it at the first call; Panel being set is the
// sign that it exists. Panes are kept for each edge, so a window that has been docked at two edges
// has two of them, and SetWindowCaption therefore goes through all edges.
TWorkspaceDockHost::TPane& TWorkspaceDockHost::EnsurePane(TDockEdge e, TWorkWindowId id)
{
    TEdgeParts& p = Edge(e);
    TPane& pane = p.Panes[static_cast<std::size_t>(id)];
    if (pane.Panel) return pane;
    const QString name = SiteName(e, "") + QString::fromStdString(WorkWindowStorageName(id)) + QStringLiteral("Pane");
    pane.Panel = new QWidget(p.Target);
    pane.Panel->setObjectName(name);
    ApplyRetroPanelStyle(pane.Panel);
    pane.Panel->hide();
    pane.Header = MakeHeader(pane.Panel, name + QStringLiteral("Header"));
    pane.MenuButton = MakeMenuButton(pane.Header, name + QStringLiteral("MenuButton"));
    QObject::connect(pane.MenuButton, &QToolButton::clicked, this,
                     [this, e, id] { OpenDockMenu(e, id, GetPaneMenuButton(e, id)); });
    pane.Label = MakeTitleLabel(pane.Header, name + QStringLiteral("TitleLabel"));
    pane.Content = new QWidget(pane.Panel);
    pane.Content->setObjectName(name + QStringLiteral("Content"));
    // Without margins or spacing the docked window fills the pane's content completely.
    auto* layout = new QVBoxLayout(pane.Content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A child of the site's content and not of the pane: it lies in the gap after the pane and is
    // placed in the content's coordinates.
    pane.Splitter = new TWorkspacePaneSplitter(p.Target);
    pane.Splitter->setObjectName(name + QStringLiteral("Splitter"));
    pane.Splitter->setCursor(IsHorizontalDockEdge(e) ? Qt::SplitHCursor : Qt::SplitVCursor);
    pane.Splitter->OnPress = [this, e, id](TWorkspacePaneSplitter*, QPoint g) { PaneSplitterPress(e, id, g); };
    // Only the press names the edge and window; move and release hand over the point alone.
    pane.Splitter->OnMove = [this](TWorkspacePaneSplitter*, QPoint g) { PaneSplitterMove(g); };
    pane.Splitter->OnRelease = [this](TWorkspacePaneSplitter*, QPoint g) { PaneSplitterRelease(g); };
    pane.Splitter->hide();
    return pane;
}

QWidget* TWorkspaceDockHost::GetSplitter(TDockEdge AEdge) const { return Edge(AEdge).Splitter; }

// Null until EnsurePane has built that pane, as with the other pane getters.
QWidget* TWorkspaceDockHost::GetPane(TDockEdge AEdge, TWorkWindowId AWindowId) const
{
    return Edge(AEdge).Panes[static_cast<std::size_t>(AWindowId)].Panel;
}

QWidget* TWorkspaceDockHost::GetPaneHeader(TDockEdge AEdge, TWorkWindowId AWindowId) const
{
    return Edge(AEdge).Panes[static_cast<std::size_t>(AWindowId)].Header;
}

QToolButton* TWorkspaceDockHost::GetPaneMenuButton(TDockEdge AEdge, TWorkWindowId AWindowId) const
{
    return Edge(AEdge).Panes[static_cast<std::size_t>(AWindowId)].MenuButton;
}

TWorkspacePaneSplitter* TWorkspaceDockHost::GetPaneSplitter(TDockEdge AEdge, TWorkWindowId AWindowId) const
{
    return Edge(AEdge).Panes[static_cast<std::size_t>(AWindowId)].Splitter;
}

QWidget* TWorkspaceDockHost::GetDragTarget(TDockEdge AEdge) const { return Edge(AEdge).DragTarget; }
QWidget* TWorkspaceDockHost::DragPreview() const { return FWindowDragPreview; }

std::vector<TWorkWindowId> TWorkspaceDockHost::SiteWindows(TDockEdge AEdge) const { return Edge(AEdge).Ids; }

std::int32_t TWorkspaceDockHost::CurrentPpi() const { return 96; }

std::int32_t TWorkspaceDockHost::Scale(std::int32_t v) const { return ScaleDockSize(v, FLastPpi); }

// Copies the style's present colours into the widget's palette, so a later change of style does
// not reach it without another call. The background fill is needed because a plain child widget
// does not paint its Window colour by itself.
void TWorkspaceDockHost::SetColors(QWidget* AWidget, QPalette::ColorRole AFace, QPalette::ColorRole AText)
{
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, ThemedColor(AFace));
    palette.setColor(QPalette::WindowText, ThemedColor(AText));
    AWidget->setPalette(palette);
    AWidget->setAutoFillBackground(true);
}

// ---- updates ----

void TWorkspaceDockHost::BeginUpdate()
{
    // Calls nest: only the outermost one stops redrawing, and only its matching EndUpdate resumes
    // it.
    if (++FUpdateDepth > 1) return;
    FUpdating = true;
    if (FRootPanel) FRootPanel->setUpdatesEnabled(false);
}

void TWorkspaceDockHost::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored. After two calls of BeginUpdate the depth
    // is 2, so the first EndUpdate leaves 1 and returns.
    if (FUpdateDepth == 0) return;
    if (--FUpdateDepth > 0) return;
    // Redrawing comes back also when laying out raised.
    auto restore = [this] {
        if (FRootPanel) {
            FRootPanel->setUpdatesEnabled(true);
            FRootPanel->update();
        }
        FUpdating = false;
    };
    // Laid out while redrawing is still off, so the user sees just the final state.
    try {
        RealignRoot();
        for (TDockEdge e : AllDockEdges)
            if (Edge(e).Shown) LayoutSite(e);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // FUpdating is already down and the flag is cleared before the call, so a listener that
    // changes the layout again is not mistaken for part of this batch. When layout raised, the
    // flag stays set for a later EndUpdate.
    if (FLayoutChangedPending) {
        FLayoutChangedPending = false;
        if (OnLayoutChanged) OnLayoutChanged();
    }
}

void TWorkspaceDockHost::NoteLayoutChanged()
{
    // Changes during an update are only marked; EndUpdate reports them together.
    if (FUpdating) FLayoutChangedPending = true;
    else if (OnLayoutChanged) OnLayoutChanged();
}

void TWorkspaceDockHost::NoteExtentChanged(TDockEdge e)
{
    // Unlike a layout change, this notice is dropped and not kept for later while an update runs.
    if (!FUpdating && OnSiteExtentChanged) OnSiteExtentChanged(e, GetSiteExtent(e));
}

// ---- the model ----

void TWorkspaceDockHost::ApplyModel(TWorkspaceDockingModel* AModel)
{
    // The host keeps reading the model through this pointer in rebuilds and resizes, so it has to
    // live until another one is applied. Null detaches the model and leaves the surface as it
    // stands.
    FModel = AModel;
    if (!FModel) return;
    // The earlier value is put back at the end, so a call between BeginUpdate and EndUpdate does
    // not end that update early.
    const bool saved = FUpdating;
    FUpdating = true;
    // All edges are hidden before one is sized: MaximumSiteSize counts the opposite site only
    // while it is shown, and sizes left from the earlier model would limit the new ones. It also
    // makes SetSiteVisible see a change for each site that has windows.
    for (TDockEdge e : AllDockEdges) {
        TEdgeParts& p = Edge(e);
        p.Shown = false;
        p.Site->hide();
        p.Splitter->hide();
    }
    for (TDockEdge e : AllDockEdges) {
        SetSiteExtent(e, FModel->GetSiteState(e).Extent);
        // Must come before the visibility, which depends on the list: a site without windows stays
        // hidden.
        RebuildSiteList(e);
        SetSiteVisible(e, !Edge(e).Ids.empty());
    }
    FUpdating = saved;
    NoteLayoutChanged();
}

bool TWorkspaceDockHost::IsSplit(TDockEdge e) const
{
    // Without a model a site counts as tabbed.
    return FModel && FModel->GetSiteState(e).Layout == TDockSiteLayout::dslSplit;
}

void TWorkspaceDockHost::RebuildSiteList(TDockEdge e)
{
    if (!FModel) return;
    TEdgeParts& p = Edge(e);
    // Removing and adding tabs changes the current index and so fires currentChanged; the flag
    // covers this up to the final selection.
    FRebuildingTabs = true;
    while (p.Tabs->count() > 0) p.Tabs->removeTab(0);
    // Also hides panes whose windows have left the site; ArrangePanes shows the ones still wanted.
    for (TPane& pane : p.Panes)
        if (pane.Panel) pane.Panel->hide();
    p.Ids = DockSiteWindows(*FModel, e, [this](TWorkWindowId id) { return WindowAvailable(id); });
    for (TWorkWindowId id : p.Ids) {
        // Ensures a pane for each listed id, which ArrangePanes relies on. A pane without a
        // caption shows the window's storage name on its tab.
        const TPane& pane = EnsurePane(e, id);
        p.Tabs->addTab(pane.Caption.isEmpty() ? QString::fromStdString(WorkWindowStorageName(id)) : pane.Caption);
    }
    auto indexOf = [&p](TWorkWindowId id) {
        auto it = std::find(p.Ids.begin(), p.Ids.end(), id);
        return it == p.Ids.end() ? -1 : static_cast<int>(it - p.Ids.begin());
    };
    const TDockSiteState site = FModel->GetSiteState(e);
    // Tried in order: the model's active window, the edge's own active window, the first tab. If
    // the model names a window that is not available, its index is -1, and an active window listed
    // third gives tab 2. An empty site ends with -1.
    int selected = site.HasActiveWindow ? indexOf(site.ActiveWindowId) : -1;
    if (selected < 0 && p.Active) selected = indexOf(*p.Active);
    if (selected < 0 && !p.Ids.empty()) selected = 0;
    p.Tabs->setCurrentIndex(selected);
    FRebuildingTabs = false;
    LayoutSite(e);
}

QWidget* TWorkspaceDockHost::WindowDockTarget(TDockEdge AEdge, TWorkWindowId AWindowId, const QString& ACaption)
{
    // The returned widget has a layout ready to take the window. The pane exists from here on, but
    // is shown only when the model lists the window at this edge.
    TPane& pane = EnsurePane(AEdge, AWindowId);
    pane.Caption = ACaption;
    pane.Label->setText(ACaption);
    if (FModel) RebuildSiteList(AEdge);
    return pane.Content;
}

void TWorkspaceDockHost::SetActiveWindow(TDockEdge AEdge, TWorkWindowId AWindowId, const QString& ACaption)
{
    EnsurePane(AEdge, AWindowId);
    TEdgeParts& p = Edge(AEdge);
    // May name a window that the site does not list; ShownTabWindow then passes over it.
    p.Active = AWindowId;
    LayoutSite(AEdge);
    p.Label->setText(ACaption);
    p.MenuButton->setEnabled(true);
    if (FModel) RebuildSiteList(AEdge);
}

void TWorkspaceDockHost::ClearActiveWindow(TDockEdge AEdge)
{
    TEdgeParts& p = Edge(AEdge);
    // The site's windows stay listed, so a tabbed site goes on showing one, chosen by the tab
    // strip.
    p.Active.reset();
    p.Label->clear();
    p.MenuButton->setEnabled(false);
    if (FModel) RebuildSiteList(AEdge);
}

void TWorkspaceDockHost::SetWindowAvailable(TWorkWindowId AWindowId, bool AAvailable)
{
    // Changes the flag alone; sites follow at their next RebuildSiteList. Ids that cannot be
    // docked are ignored and keep the value set in the constructor.
    if (IsDockableWorkWindow(AWindowId)) FWindowAvailable[static_cast<std::size_t>(AWindowId)] = AAvailable;
}

bool TWorkspaceDockHost::WindowAvailable(TWorkWindowId AWindowId) const
{
    return FWindowAvailable[static_cast<std::size_t>(AWindowId)];
}

void TWorkspaceDockHost::SetWindowCaption(TWorkWindowId AWindowId, const QString& ACaption)
{
    // Panes not built yet are skipped. Tabs take their text from Caption in RebuildSiteList, so
    // they follow at the next rebuild.
    for (TEdgeParts& p : FEdges) {
        TPane& pane = p.Panes[static_cast<std::size_t>(AWindowId)];
        if (!pane.Panel) continue;
        pane.Caption = ACaption;
        pane.Label->setText(ACaption);
    }
}

// ---- sizes and layout ----

std::int32_t TWorkspaceDockHost::MaximumSiteSize(TDockEdge AEdge) const
{
    // Left and right share the width, top and bottom the height, so a shown opposite site takes
    // room away; a hidden one is passed as no value, even though its size is kept.
    const TEdgeParts& opposite = Edge(OppositeDockEdge(AEdge));
    const std::optional<std::int32_t> across = opposite.Shown ? std::optional(opposite.Size) : std::nullopt;
    const QSize root = FRootPanel ? FRootPanel->size() : QSize();
    return DockSiteMaximumSize(AEdge, root.width(), root.height(), across, FLastPpi);
}

void TWorkspaceDockHost::SetSiteExtent(TDockEdge AEdge, std::int32_t AExtent)
{
    TEdgeParts& p = Edge(AEdge);
    // The extent is a size before scaling, p.Size is in pixels of the present scale and already
    // within limits.
    const std::int32_t size = ClampDockSiteSize(Scale(AExtent), MaximumSiteSize(AEdge), FLastPpi);
    // No notice when clamping ends at the size already in force, for example when a site at its
    // maximum is asked to grow.
    if (size == p.Size) {
        LayoutSite(AEdge);
        return;
    }
    p.Size = size;
    RealignRoot();
    LayoutSite(AEdge);
    NoteLayoutChanged();
}

// Gives what is in force after clamping, which can be less than the extent last asked for.
std::int32_t TWorkspaceDockHost::GetSiteExtent(TDockEdge AEdge) const { return UnscaleDockSize(Edge(AEdge).Size, FLastPpi); }

void TWorkspaceDockHost::RestoreDefaultSiteExtent(TDockEdge AEdge)
{
    const std::int32_t before = GetSiteExtent(AEdge);
    SetSiteExtent(AEdge, DefaultDockExtent(AEdge));
    // Compared after the fact, so nothing is reported when the site already had the default or
    // limits kept it where it was.
    if (GetSiteExtent(AEdge) != before) NoteExtentChanged(AEdge);
}

void TWorkspaceDockHost::SetSiteVisible(TDockEdge AEdge, bool AVisible)
{
    TEdgeParts& p = Edge(AEdge);
    if (p.Shown == AVisible) return;
    const bool saved = FUpdating;
    // Keeps a resize that arrives while the widgets are shown or hidden from laying out a
    // half-changed state.
    FUpdating = true;
    p.Shown = AVisible;
    p.Site->setVisible(AVisible);
    p.Splitter->setVisible(AVisible);
    // A hidden site does not count in the opposite one's limit, so that one may have grown
    // meanwhile; the size kept here is fitted to the room now left.
    if (AVisible) p.Size = ClampDockSiteSize(p.Size, MaximumSiteSize(AEdge), FLastPpi);
    FUpdating = saved;
    RealignRoot();
    LayoutSite(AEdge);
    NoteLayoutChanged();
}

// Top and bottom sites span the whole width, left and right ones the height between them; each
// splitter stands on the centre's side of its site and the centre takes what is left.
void TWorkspaceDockHost::RealignRoot()
{
    if (!FRootPanel) return;
    const int thick = Scale(DockSplitterThickness);
    // The four values bound the area still free and move inward with each site. With a root of
    // 1000 by 600, splitters 5 thick, a top site of 100 and a left one of 200, the left site
    // becomes (0, 105, 200, 495) and the centre (205, 105, 795, 495).
    int left = 0, top = 0, right = FRootPanel->width(), bottom = FRootPanel->height();
    for (TDockEdge e : AllDockEdges) {
        TEdgeParts& p = Edge(e);
        if (!p.Shown) continue;
        switch (e) {
        case TDockEdge::deTop:
            p.Site->setGeometry(0, top, right, p.Size);
            top += p.Size;
            p.Splitter->setGeometry(0, top, right, thick);
            top += thick;
            break;
        case TDockEdge::deBottom:
            bottom -= p.Size;
            p.Site->setGeometry(0, bottom, right, p.Size);
            bottom -= thick;
            p.Splitter->setGeometry(0, bottom, right, thick);
            break;
        default: break;
        }
    }
    // A second pass, because the side sites need the final top and bottom, whatever order the
    // edges are listed in.
    for (TDockEdge e : {TDockEdge::deLeft, TDockEdge::deRight}) {
        TEdgeParts& p = Edge(e);
        if (!p.Shown) continue;
        const int height = std::max(0, bottom - top);
        if (e == TDockEdge::deLeft) {
            p.Site->setGeometry(left, top, p.Size, height);
            left += p.Size;
            p.Splitter->setGeometry(left, top, thick, height);
            left += thick;
        } else {
            right -= p.Size;
            p.Site->setGeometry(right, top, p.Size, height);
            right -= thick;
            p.Splitter->setGeometry(right, top, thick, height);
        }
    }
    // Sites that together exceed the root leave the centre empty, not with a negative size.
    FCenterPanel->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

// The window whose pane a tabbed site shows: the active one if the site lists it, else the one of
// the current tab, else the first. No value comes back only for an empty site.
std::optional<TWorkWindowId> TWorkspaceDockHost::ShownTabWindow(TDockEdge e) const
{
    const TEdgeParts& p = Edge(e);
    if (p.Active && std::find(p.Ids.begin(), p.Ids.end(), *p.Active) != p.Ids.end()) return p.Active;
    const int index = p.Tabs->currentIndex();
    if (index >= 0 && index < static_cast<int>(p.Ids.size())) return p.Ids[static_cast<std::size_t>(index)];
    if (!p.Ids.empty()) return p.Ids.front();
    return std::nullopt;
}

// Works from the site's present size. A split site gives up the common header, as each pane shows
// its own, and the content then starts at 0. The tab strip replaces the title from two windows on.
void TWorkspaceDockHost::LayoutSite(TDockEdge e)
{
    TEdgeParts& p = Edge(e);
    const int width = p.Site->width();
    const int height = p.Site->height();
    const bool split = IsSplit(e);
    const int headerHeight = split ? 0 : Scale(DockHeaderHeight);
    p.Header->setVisible(!split);
    p.Header->setGeometry(0, 0, width, headerHeight);
    const bool tabs = !split && p.Ids.size() > 1;
    p.Tabs->setVisible(tabs);
    p.Label->setVisible(!tabs);
    p.MenuButton->setToolTip(MenuHint());
    PlaceHeaderParts(p.Header, p.MenuButton, tabs ? static_cast<QWidget*>(p.Tabs) : p.Label,
                     Scale(DockMenuButtonWidth));
    p.Target->setGeometry(0, headerHeight, width, std::max(0, height - headerHeight));
    ArrangePanes(e);
}

void TWorkspaceDockHost::ArrangePanes(TDockEdge e)
{
    TEdgeParts& p = Edge(e);
    // Which panes carry a splitter depends on the order and the mode, so all are hidden first and
    // the ones needed are shown again below.
    for (TPane& pane : p.Panes)
        if (pane.Splitter) pane.Splitter->hide();
    if (p.Ids.empty()) return;
    const QRect area = p.Target->rect();
    if (!IsSplit(e)) {
        const std::optional<TWorkWindowId> shown = ShownTabWindow(e);
        for (TWorkWindowId id : p.Ids) {
            TPane& pane = p.Panes[static_cast<std::size_t>(id)];
            pane.Panel->setGeometry(area);
            pane.Header->hide();
            pane.Content->setGeometry(QRect(QPoint(0, 0), area.size()));
            // All panes get the full area but a single one is visible, so changing tabs needs no
            // new geometry for the others.
            pane.Panel->setVisible(shown == id);
        }
    } else {
        // In a top or bottom site the panes stand side by side and share the width; in a left or
        // right one they are stacked and share the height.
        const bool across = IsHorizontalDockEdge(e);
        std::vector<std::int32_t> weights;
        for (TWorkWindowId id : p.Ids) weights.push_back(FModel ? FModel->GetWindowState(id).SplitWeight : DefaultDockSplitWeight);
        // One span for each weight, in the order of p.Ids; the loop below pairs them by index.
        const std::vector<TDockPaneSpan> spans = LayoutDockPanes(across ? area.width() : area.height(), weights, FLastPpi);
        const int headerHeight = Scale(DockHeaderHeight);
        const int thick = Scale(DockSplitterThickness);
        for (std::size_t i = 0; i < p.Ids.size(); ++i) {
            TPane& pane = p.Panes[static_cast<std::size_t>(p.Ids[i])];
            const TDockPaneSpan span = spans[i];
            const QRect bounds = across ? QRect(span.Offset, 0, span.Length, area.height())
                                        : QRect(0, span.Offset, area.width(), span.Length);
            pane.Panel->setGeometry(bounds);
            pane.Header->setGeometry(0, 0, bounds.width(), headerHeight);
            pane.Header->show();
            PlaceHeaderParts(pane.Header, pane.MenuButton, pane.Label, Scale(DockMenuButtonWidth));
            pane.MenuButton->setToolTip(MenuHint());
            pane.Content->setGeometry(0, headerHeight, bounds.width(), std::max(0, bounds.height() - headerHeight));
            pane.Panel->show();
            // The splitter belongs to the pane before the gap, so the last pane has none. A pane
            // at offset 0 with length 200 has its splitter at 200.
            if (i + 1 == p.Ids.size()) continue;
            pane.Splitter->setGeometry(across ? QRect(span.Offset + span.Length, 0, thick, area.height())
                                              : QRect(0, span.Offset + span.Length, area.width(), thick));
            pane.Splitter->show();
            pane.Splitter->raise();
        }
    }
    // Applies the layouts at once instead of waiting for the event loop, so docked windows have
    // their new size when this returns.
    for (TWorkWindowId id : p.Ids) {
        QWidget* content = p.Panes[static_cast<std::size_t>(id)].Content;
        if (content->layout()) content->layout()->activate();
    }
}

void TWorkspaceDockHost::RootResized()
{
    // Drag targets follow the root even during an update, when the rest is left to EndUpdate.
    if (FWindowDragActive) PlaceDragTargets();
    if (FUpdating) return;
    FUpdating = true;
    FLastPpi = CurrentPpi() > 0 ? CurrentPpi() : 96;
    for (TDockEdge e : AllDockEdges) {
        TEdgeParts& p = Edge(e);
        if (!p.Shown) continue;
        // Starts from the model's extent and not from the size in force: a site of 300 squeezed to
        // 180 in a small window gets its 300 back when there is room again. Without a model the
        // squeezed size is all there is to go by.
        const std::int32_t extent = FModel ? FModel->GetSiteState(e).Extent : GetSiteExtent(e);
        p.Size = ClampDockSiteSize(Scale(extent), MaximumSiteSize(e), FLastPpi);
    }
    RealignRoot();
    for (TDockEdge e : AllDockEdges) LayoutSite(e);
    FUpdating = false;
    NoteLayoutChanged();
}

// Resizes are observed and passed on by returning false. A resize of the parent changes the root's
// geometry, and the root's own resize then comes through the first branch to RootResized. For a
// tab strip, TabBarEvent decides whether the event goes further.
bool TWorkspaceDockHost::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FRootPanel && AEvent->type() == QEvent::Resize) {
        RootResized();
        return false;
    }
    if (FRootPanel && AWatched == FRootPanel->parentWidget() && AEvent->type() == QEvent::Resize) {
        FRootPanel->setGeometry(FRootPanel->parentWidget()->contentsRect());
        return false;
    }
    for (TDockEdge e : AllDockEdges)
        if (AWatched == Edge(e).Tabs) return TabBarEvent(e, AEvent);
    return false;
}

} // namespace orvik

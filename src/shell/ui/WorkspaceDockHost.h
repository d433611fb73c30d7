#pragma once
// The docking surface of the main window: a root panel with four dock sites along its edges and the
// centre panel in the middle. A site shows the work windows docked at its edge as tabs (one at a
// time) or split (side by side, each pane with its own header, pane splitters between them). The
// host shows what the docking model says and reports every request of the user (dock menu, tab
// choice and tab drag, site resize, layout choice, dropping a dragged window) through its events;
// it changes the model itself only for the split weights that a pane splitter drags.
#include "shell/WorkWindowDocking.h"

#include "model/Geometry.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QTabBar;
class QToolButton;

namespace orvik {

inline TRect DockToTRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
inline QRect DockToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TPoint DockToTPoint(const QPoint& p) { return {p.x(), p.y()}; }

// The bar between two panes of a split site.
class TWorkspacePaneSplitter final : public QWidget {
public:
    explicit TWorkspacePaneSplitter(QWidget* AParent);
    std::function<void(TWorkspacePaneSplitter*, QPoint AGlobal)> OnPress, OnMove, OnRelease;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
};

// The bar between a site and the centre; dragging it resizes the site.
class TDockSiteSplitter final : public QWidget {
public:
    TDockSiteSplitter(QWidget* AParent, TDockEdge AEdge);
    TDockEdge Edge() const { return FEdge; }
    std::function<void(TDockSiteSplitter*, QPoint AGlobal)> OnPress, OnMove, OnRelease;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    TDockEdge FEdge;
};

using TWorkspaceDockExtentChangedEvent = std::function<void(TDockEdge AEdge, std::int32_t AExtent)>;
using TWorkspaceDockActionEvent = std::function<void(TWorkWindowId AWindowId, TWorkspaceDockAction AAction)>;
using TWorkspaceDockActiveWindowChangedEvent = std::function<void(TDockEdge AEdge, TWorkWindowId AWindowId)>;
using TWorkspaceDockSiteLayoutChangedEvent = std::function<void(TDockEdge AEdge, TDockSiteLayout ALayout)>;
using TWorkspaceDockWindowOrderChangedEvent =
    std::function<void(TDockEdge AEdge, TWorkWindowId AWindowId, std::int32_t AOrder)>;

class TWorkspaceDockHost : public QObject {
    Q_OBJECT
public:
    // Builds the surface under AParent (filling it); EArgumentNilException "AParent" without one.
    TWorkspaceDockHost(QObject* AOwner, QWidget* AParent);
    ~TWorkspaceDockHost() override;

    QWidget* RootPanel() const { return FRootPanel; }
    QWidget* CenterPanel() const { return FCenterPanel; }
    QWidget* GetSite(TDockEdge AEdge) const { return Edge(AEdge).Site; }
    // Seams for tests, down to the ids a site lists: the host's parts as a person sees them.
    QWidget* GetSplitter(TDockEdge AEdge) const;
    QTabBar* GetTabs(TDockEdge AEdge) const { return Edge(AEdge).Tabs; }
    QToolButton* GetMenuButton(TDockEdge AEdge) const { return Edge(AEdge).MenuButton; }
    QLabel* GetHeaderLabel(TDockEdge AEdge) const { return Edge(AEdge).Label; }
    QWidget* GetHeader(TDockEdge AEdge) const { return Edge(AEdge).Header; }
    // The pane of a window at an edge; nullptr until it is made.
    QWidget* GetPane(TDockEdge AEdge, TWorkWindowId AWindowId) const;
    QWidget* GetPaneHeader(TDockEdge AEdge, TWorkWindowId AWindowId) const;
    QToolButton* GetPaneMenuButton(TDockEdge AEdge, TWorkWindowId AWindowId) const;
    TWorkspacePaneSplitter* GetPaneSplitter(TDockEdge AEdge, TWorkWindowId AWindowId) const;
    QWidget* GetDragTarget(TDockEdge AEdge) const;
    QWidget* DragPreview() const;
    // The dock menu while it is open or after it was; nullptr before the first opening.
    QMenu* DockMenu() const { return FDockMenu; }
    // The ids a site lists, in display order.
    std::vector<TWorkWindowId> SiteWindows(TDockEdge AEdge) const;
    bool WindowDragActive() const { return FWindowDragActive; }

    // Nestable; the surface is laid out and repainted once when the last level ends, and a layout
    // change noted meanwhile is reported then, once.
    void BeginUpdate();
    void EndUpdate();

    // Shows the model; the host keeps the pointer only.
    void ApplyModel(TWorkspaceDockingModel* AModel);
    // Makes the window's pane at that edge if needed and returns the panel its content goes into.
    QWidget* WindowDockTarget(TDockEdge AEdge, TWorkWindowId AWindowId, const QString& ACaption);
    void SetActiveWindow(TDockEdge AEdge, TWorkWindowId AWindowId, const QString& ACaption);
    void ClearActiveWindow(TDockEdge AEdge);
    void SetWindowAvailable(TWorkWindowId AWindowId, bool AAvailable);
    bool WindowAvailable(TWorkWindowId AWindowId) const;
    void SetWindowCaption(TWorkWindowId AWindowId, const QString& ACaption);

    // Extents in unscaled pixels; a site never takes more than leaves the centre its room.
    void SetSiteExtent(TDockEdge AEdge, std::int32_t AExtent);
    std::int32_t GetSiteExtent(TDockEdge AEdge) const;
    void RestoreDefaultSiteExtent(TDockEdge AEdge);
    void SetSiteVisible(TDockEdge AEdge, bool AVisible);
    bool GetSiteVisible(TDockEdge AEdge) const { return Edge(AEdge).Shown; }
    // The largest size a site may take now, in pixels.
    std::int32_t MaximumSiteSize(TDockEdge AEdge) const;

    // A floating window dragged by its title: targets and a preview of where it would dock. An edge
    // AAccepts refuses (no room there for the window) is no target: nothing promises it.
    void BeginWindowDockDrag(const QString& ACaption, std::function<bool(TDockEdge)> AAccepts = {});
    void UpdateWindowDockDrag(QPoint AScreenPoint);
    // ARefused, when given, gets the edge the window was let go over that refused it.
    bool EndWindowDockDrag(QPoint AScreenPoint, TDockEdge& AEdge, std::optional<TDockEdge>* ARefused = nullptr);
    void CancelWindowDockDrag();

    // The root panel's pixels per inch; Qt's logical pixels are at 96.
    virtual std::int32_t CurrentPpi() const;

    // The dock menu for a window at an edge (nullopt: the site's active window), as its buttons open it.
    void OpenDockMenu(TDockEdge AEdge, std::optional<TWorkWindowId> AWindowId, QWidget* AButton);

    std::function<void()> OnLayoutChanged;
    TWorkspaceDockExtentChangedEvent OnSiteExtentChanged;
    TWorkspaceDockActionEvent OnDockAction;
    TWorkspaceDockActiveWindowChangedEvent OnActiveWindowChanged;
    TWorkspaceDockSiteLayoutChangedEvent OnSiteLayoutChanged;
    TWorkspaceDockWindowOrderChangedEvent OnWindowOrderChanged;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TPane {
        QWidget* Panel = nullptr;
        QWidget* Header = nullptr;
        QToolButton* MenuButton = nullptr;
        QLabel* Label = nullptr;
        QWidget* Content = nullptr;
        TWorkspacePaneSplitter* Splitter = nullptr;
        QString Caption;
    };
    struct TEdgeParts {
        QWidget* Site = nullptr;
        QWidget* Header = nullptr;
        QToolButton* MenuButton = nullptr;
        QLabel* Label = nullptr;
        QWidget* Target = nullptr;
        QTabBar* Tabs = nullptr;
        QLabel* TabDragGhost = nullptr;
        QWidget* TabDropIndicator = nullptr;
        TDockSiteSplitter* Splitter = nullptr;
        QLabel* DragTarget = nullptr;
        std::array<TPane, WorkWindowCount> Panes;
        std::vector<TWorkWindowId> Ids; // listed, in display order
        bool Shown = false;
        std::int32_t Size = 0; // pixels across the edge
        std::optional<TWorkWindowId> Active;
        // Tab dragging.
        int TabDragSource = -1;
        int TabDragTarget = -1;
        QPoint TabDragStart;
        bool TabPressed = false;
        bool TabDragging = false;
    };
    struct TPaneSplitDrag {
        bool Active = false;
        TDockEdge Edge = TDockEdge::deLeft;
        TWorkWindowId First = TWorkWindowId::wwThumbnail;
        TWorkWindowId Second = TWorkWindowId::wwThumbnail;
        std::int32_t Start = 0;
        std::int32_t FirstLength = 0;
        std::int32_t SecondLength = 0;
    };

    TEdgeParts& Edge(TDockEdge e) { return FEdges[static_cast<std::size_t>(e)]; }
    const TEdgeParts& Edge(TDockEdge e) const { return FEdges[static_cast<std::size_t>(e)]; }
    std::int32_t Scale(std::int32_t v) const;
    // Face and text of the drag targets, the preview and the drop indicator.
    static void SetColors(QWidget* AWidget, QPalette::ColorRole AFace, QPalette::ColorRole AText);
    void BuildEdge(TDockEdge e);
    TPane& EnsurePane(TDockEdge e, TWorkWindowId id);
    void RealignRoot();
    void LayoutSite(TDockEdge e);
    void ArrangePanes(TDockEdge e);
    void RebuildSiteList(TDockEdge e);
    bool IsSplit(TDockEdge e) const;
    std::optional<TWorkWindowId> ShownTabWindow(TDockEdge e) const;
    void NoteLayoutChanged();
    void NoteExtentChanged(TDockEdge e);
    void RootResized();
    void PlaceDragTargets();
    void HideTabDragVisuals(TDockEdge e);
    bool TabBarEvent(TDockEdge e, QEvent* AEvent);
    void TabSelected(TDockEdge e, int AIndex);
    void PaneSplitterPress(TDockEdge e, TWorkWindowId id, QPoint AGlobal);
    void PaneSplitterMove(QPoint AGlobal);
    void PaneSplitterRelease(QPoint AGlobal);
    void SiteSplitterPress(TDockEdge e, QPoint AGlobal);
    void SiteSplitterMove(TDockEdge e, QPoint AGlobal);
    void SiteSplitterRelease(TDockEdge e, QPoint AGlobal);
    void ShowSizeDialog(TDockEdge e);

    QPointer<QWidget> FRootPanel;
    QWidget* FCenterPanel = nullptr;
    std::array<TEdgeParts, DockEdgeCount> FEdges;
    std::array<bool, WorkWindowCount> FWindowAvailable{};
    QPointer<QMenu> FDockMenu;
    QLabel* FWindowDragPreview = nullptr;
    TWorkspaceDockingModel* FModel = nullptr;
    bool FUpdating = false;
    int FUpdateDepth = 0;
    bool FLayoutChangedPending = false;
    bool FRebuildingTabs = false;
    bool FWindowDragActive = false;
    std::optional<TDockEdge> FWindowDragTarget;
    std::optional<TDockEdge> FWindowDragRefused;
    std::function<bool(TDockEdge)> FWindowDragAccepts;
    QString FWindowDragCaption;
    std::int32_t FLastPpi = 96;
    TPaneSplitDrag FPaneSplitDrag;
    // Site splitter dragging.
    std::int32_t FSiteDragStart = 0;
    std::int32_t FSiteDragStartSize = 0;
    bool FSiteDragMoved = false;
};

// The dialog behind "Rozmiar doku...": true with the chosen extent (brought into the range) on OK.
bool ShowDockSizeDialog(QWidget* AOwner, TDockEdge AEdge, std::int32_t ACurrent, std::int32_t AMin,
                        std::int32_t AMax, std::int32_t& AValue);
// The same dialog, built but not shown, for the gallery.
QWidget* CreateDockSizeDialog(QWidget* AOwner, TDockEdge AEdge, std::int32_t ACurrent, std::int32_t AMin,
                              std::int32_t AMax);

} // namespace orvik

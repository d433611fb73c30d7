#pragma once
// The arithmetic of the docking surface, apart from any toolkit: scaled sizes, the room a site may
// take, how a split site shares its length among its panes and how a pane splitter moves that
// share, where the drag targets stand and which edge a dragged window would dock at, the tab drag,
// the order a site lists its windows in, and the main window's stored placement.
#include "model/Geometry.h"
#include "shell/WorkWindowDocking.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

inline constexpr std::array<TDockEdge, DockEdgeCount> AllDockEdges = {TDockEdge::deLeft, TDockEdge::deRight,
                                                                      TDockEdge::deTop, TDockEdge::deBottom};

// Sizes at 96 pixels per inch, scaled before use.
inline constexpr std::int32_t DockHeaderHeight = 26;
inline constexpr std::int32_t DockMenuButtonWidth = 26;
inline constexpr std::int32_t DockSplitterThickness = 5;
inline constexpr std::int32_t DockCenterMinWidth = 240;
inline constexpr std::int32_t DockCenterMinHeight = 160;
inline constexpr std::int32_t DockMinPaneLength = 48;
// Unscaled: pixels the pointer must leave the pressed tab by before the tab moves.
inline constexpr std::int32_t DockTabDragThreshold = 3;

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
std::int32_t DockMulDiv(std::int32_t a, std::int32_t b, std::int32_t c);
std::int32_t ScaleDockSize(std::int32_t value, std::int32_t ppi);
std::int32_t UnscaleDockSize(std::int32_t value, std::int32_t ppi);
// Top and bottom sites stretch across; their extent is a height.
bool IsHorizontalDockEdge(TDockEdge edge);
TDockEdge OppositeDockEdge(TDockEdge edge);

// The largest size in pixels a site may take in a root of that client size, leaving the centre its
// minimum room; oppositeSize is the pixel size of the site across, nullopt while it is hidden.
std::int32_t DockSiteMaximumSize(TDockEdge edge, std::int32_t rootWidth, std::int32_t rootHeight,
                                 std::optional<std::int32_t> oppositeSize, std::int32_t ppi);
// Into [Scale(150), maximum]; the minimum wins.
std::int32_t ClampDockSiteSize(std::int32_t size, std::int32_t maximum, std::int32_t ppi);

// One pane of a split site along the site's length.
struct TDockPaneSpan {
    std::int32_t Offset = 0;
    std::int32_t Length = 0;
    bool operator==(const TDockPaneSpan&) const = default;
};
// The panes of a split site whose dock target is length pixels long, one per weight in order, a
// splitter of Scale(5) after each but the last; each pane gets its weight's share, at least
// min(Scale(48), room / count), and the last whatever is left.
std::vector<TDockPaneSpan> LayoutDockPanes(std::int32_t length, const std::vector<std::int32_t>& weights,
                                           std::int32_t ppi);

// A pane splitter dragged from start to coordinate between two panes of those lengths: the first
// pane's new length keeps min(Scale(48), total / 2) for either pane, and the two weights share
// their sum in that proportion (each at least 1).
struct TDockPaneSplit {
    std::int32_t FirstLength = 0;
    std::int32_t FirstWeight = 1;
    std::int32_t SecondWeight = 1;
    bool operator==(const TDockPaneSplit&) const = default;
};
TDockPaneSplit DragDockPaneSplitter(std::int32_t firstLength, std::int32_t secondLength, std::int32_t start,
                                    std::int32_t coordinate, std::int32_t firstWeight, std::int32_t secondWeight,
                                    std::int32_t ppi);

// The four targets shown while a window is dragged by its title, in root coordinates, by edge.
std::array<TRect, DockEdgeCount> DockDragTargetRects(std::int32_t rootWidth, std::int32_t rootHeight,
                                                     std::int32_t ppi);
// The edge a window dropped at point (root coordinates) docks at: the target under it, else, inside
// the root, the nearest edge within max(24, Scale(48)) (left, right, top, bottom on a tie).
std::optional<TDockEdge> FindDockDropEdge(TPoint point, std::int32_t rootWidth, std::int32_t rootHeight,
                                          std::int32_t ppi);
// What the preview covers: the site's own bounds while it is shown, else a strip of the extent
// along that edge, no deeper than half the root (at least 1).
TRect DockDragPreviewRect(TDockEdge edge, std::int32_t rootWidth, std::int32_t rootHeight,
                          std::optional<TRect> shownSite, std::int32_t extent, std::int32_t ppi);

// Tab dragging: the drag starts once the pointer is more than the threshold away in x or y.
bool DockTabDragStarts(TPoint start, TPoint pointer);
// The tab under x; left of the first the first, right of the last the last; -1 without tabs.
std::int32_t DockTabIndexAt(const std::vector<TRect>& tabs, std::int32_t x);
// The bar that shows where the dragged tab goes: on the target's left edge when moving left, its
// right edge when moving right.
TRect DockTabDropIndicatorRect(const TRect& targetTab, bool movingRight, std::int32_t ppi);

// The windows a site lists, in display order: by order, then id, every dockable window docked at
// that edge for which listed answers true.
std::vector<TWorkWindowId> DockSiteWindows(const TWorkspaceDockingModel& model, TDockEdge edge,
                                           const std::function<bool(TWorkWindowId)>& listed);
// The window a site shows as its active one: the model's when usable, else the usable window docked
// there with the smallest order (lowest id on a tie); nullopt when none.
std::optional<TWorkWindowId> ChooseDockSiteActiveWindow(const TWorkspaceDockingModel& model, TDockEdge edge,
                                                        const std::function<bool(TWorkWindowId)>& usable);

// The main window's stored placement: window.main.left/top/width/height/state/fullscreen.
struct TMainWindowPlacement {
    bool Assigned = false; // width and height both positive
    TRect Bounds;
    bool Maximized = false;
    bool FullScreen = false;
    bool operator==(const TMainWindowPlacement&) const = default;
};
TMainWindowPlacement ReadMainWindowPlacement(const std::vector<std::string>& lines);
// Only a stored placement is written.
void WriteMainWindowPlacement(std::vector<std::string>& lines, const TMainWindowPlacement& placement);
// Bounds of that size (clamped to [max(1, minimum), desktop size]) placed inside the desktop.
TRect FitBoundsToDesktop(const TRect& bounds, std::int32_t minWidth, std::int32_t minHeight, const TRect& desktop);

} // namespace orvik

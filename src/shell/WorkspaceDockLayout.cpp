/*
 * Computes the geometry of docking from plain numbers: site sizes, pane spans, drop targets, drag
 * previews and tab positions, and also converts the main window's placement to and from settings
 * lines. Nothing is kept between calls; callers pass in the root size, the ppi and, where needed,
 * the docking model, which is only read. Base sizes are scaled by ppi through DockMulDiv, so the
 * functions round alike. Most limits are applied low bound first, so that a very small root still
 * gives usable results.
 */
#include "shell/WorkspaceDockLayout.h"

#include "shell/SettingsFile.h"

#include <algorithm>
#include <cstdlib>

namespace orvik {

namespace workspace_dock_layout_cpp {
namespace {

// The lower bound wins when the bounds cross.
std::int32_t ClampLowWins(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return std::max(low, std::min(value, high));
}

// Right and bottom are exclusive, so two rectangles that share an edge never both contain the same
// point.
bool Contains(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

TRect RectAt(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    return {left, top, left + width, top + height};
}

} // namespace
} // namespace workspace_dock_layout_cpp

using namespace workspace_dock_layout_cpp;

// Multiplies and divides with rounding to the nearest integer, halves away from zero. The product
// is formed in 64 bits, and the sign is set aside so that negative values round like positive
// ones: 7 * 144 / 96 is 10.5 and gives 11, and -7 gives -11. A zero divisor returns -1.
std::int32_t DockMulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0) return -1;
    const std::int64_t n = std::int64_t(a) * b;
    const std::int64_t an = n < 0 ? -n : n;
    const std::int64_t ac = c < 0 ? -std::int64_t(c) : std::int64_t(c);
    const std::int64_t q = (2 * an + ac) / (2 * ac);
    return static_cast<std::int32_t>(((n < 0) != (c < 0)) ? -q : q);
}

// A ppi of 96 leaves sizes unchanged; at 144 the minimum extent of 150 becomes 225.
std::int32_t ScaleDockSize(std::int32_t value, std::int32_t ppi) { return DockMulDiv(value, ppi, 96); }
std::int32_t UnscaleDockSize(std::int32_t value, std::int32_t ppi) { return DockMulDiv(value, 96, ppi); }

bool IsHorizontalDockEdge(TDockEdge edge) { return edge == TDockEdge::deTop || edge == TDockEdge::deBottom; }

TDockEdge OppositeDockEdge(TDockEdge edge)
{
    switch (edge) {
    case TDockEdge::deLeft: return TDockEdge::deRight;
    case TDockEdge::deRight: return TDockEdge::deLeft;
    case TDockEdge::deTop: return TDockEdge::deBottom;
    case TDockEdge::deBottom: break;
    }
    return TDockEdge::deTop;
}

std::int32_t DockSiteMaximumSize(TDockEdge edge, std::int32_t rootWidth, std::int32_t rootHeight,
                                 std::optional<std::int32_t> oppositeSize, std::int32_t ppi)
{
    const bool across = IsHorizontalDockEdge(edge);
    // Space the site may take once the centre area and the splitter beside the site have had
    // theirs. Top and bottom sites use up height, left and right ones width.
    std::int32_t room = (across ? rootHeight - ScaleDockSize(DockCenterMinHeight, ppi)
                                : rootWidth - ScaleDockSize(DockCenterMinWidth, ppi)) -
                        ScaleDockSize(DockSplitterThickness, ppi);
    // A site shown on the opposite edge takes its own size and a second splitter from the same
    // direction.
    if (oppositeSize) room -= *oppositeSize + ScaleDockSize(DockSplitterThickness, ppi);
    // The result never drops below the scaled minimum extent, even when the root has less room
    // than that.
    return std::max(room, ScaleDockSize(MinDockExtent, ppi));
}

std::int32_t ClampDockSiteSize(std::int32_t size, std::int32_t maximum, std::int32_t ppi)
{
    return ClampLowWins(size, ScaleDockSize(MinDockExtent, ppi), maximum);
}

// Divides a length among panes by weight, with a splitter between neighbours. Each pane takes its
// share of what is still left, not of the whole, so rounding errors do not add up. For 100 free
// pixels and three equal weights the lengths are 33, 34 and 33.
std::vector<TDockPaneSpan> LayoutDockPanes(std::int32_t length, const std::vector<std::int32_t>& weights,
                                           std::int32_t ppi)
{
    std::vector<TDockPaneSpan> spans;
    const auto count = static_cast<std::int32_t>(weights.size());
    if (count == 0) return spans;
    const std::int32_t splitter = ScaleDockSize(DockSplitterThickness, ppi);
    std::int32_t remaining = std::max(0, length - splitter * (count - 1));
    // When the panes cannot all have the minimum length, it shrinks to an equal part of what there
    // is, so the minimums together never exceed the space.
    const std::int32_t minimum = std::min(ScaleDockSize(DockMinPaneLength, ppi), remaining / count);
    std::int64_t remainingWeight = 0;
    // Weights below 1 count as 1, here and in the loop, which keeps the divisor above zero.
    for (std::int32_t w : weights) remainingWeight += std::max(1, w);
    std::int32_t offset = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t weight = std::max(1, weights[static_cast<std::size_t>(i)]);
        // The last pane takes whatever remains, so the lengths add up exactly.
        std::int32_t paneLength = remaining;
        if (i < count - 1) {
            const auto share = static_cast<std::int32_t>(
                (2 * std::int64_t(remaining) * weight + remainingWeight) / (2 * remainingWeight));
            const std::int32_t after = count - 1 - i;
            // The upper bound holds back the minimum for the panes still to come. The inner max
            // keeps the bounds in order, as std::clamp requires.
            paneLength = std::clamp(share, minimum, std::max(minimum, remaining - minimum * after));
        }
        spans.push_back({offset, paneLength});
        offset += paneLength + splitter;
        remaining -= paneLength;
        remainingWeight -= weight;
    }
    return spans;
}

// Moves the border between two neighbouring panes and turns the new lengths into weights. The sum
// of the two weights is kept, so the other panes of the site keep their share. With lengths 200
// and 200, weights 1000 and 1000 and a move of 100 to the right, the result is 300 pixels and
// weights 1500 and 500, if the minimum length allows it.
TDockPaneSplit DragDockPaneSplitter(std::int32_t firstLength, std::int32_t secondLength, std::int32_t start,
                                    std::int32_t coordinate, std::int32_t firstWeight, std::int32_t secondWeight,
                                    std::int32_t ppi)
{
    const std::int32_t total = firstLength + secondLength;
    const std::int32_t minimum = std::min(ScaleDockSize(DockMinPaneLength, ppi), total / 2);
    TDockPaneSplit split;
    split.FirstLength = std::clamp(coordinate - start + firstLength, minimum, std::max(minimum, total - minimum));
    // At least 2, so that both panes can have a weight of 1 or more. If total is 0, DockMulDiv
    // returns -1 and the clamp below raises it to 1.
    const std::int32_t sum = std::max(2, firstWeight + secondWeight);
    split.FirstWeight = ClampLowWins(DockMulDiv(sum, split.FirstLength, total), 1, sum - 1);
    split.SecondWeight = sum - split.FirstWeight;
    return split;
}

std::array<TRect, DockEdgeCount> DockDragTargetRects(std::int32_t rootWidth, std::int32_t rootHeight,
                                                     std::int32_t ppi)
{
    const std::int32_t size = std::max(24, ScaleDockSize(36, ppi));
    const std::int32_t margin = std::max(6, ScaleDockSize(10, ppi));
    const std::int32_t middleTop = std::max(margin, (rootHeight - size) / 2);
    const std::int32_t middleLeft = std::max(margin, (rootWidth - size) / 2);
    // Listed as left, right, top, bottom, because FindDockDropEdge indexes the result by
    // TDockEdge. In a root of 800 by 600 at 96 ppi the left target spans 10 to 46 across and 282
    // to 318 down.
    return {RectAt(margin, middleTop, size, size),
            RectAt(std::max(margin, rootWidth - margin - size), middleTop, size, size),
            RectAt(middleLeft, margin, size, size),
            RectAt(middleLeft, std::max(margin, rootHeight - margin - size), size, size)};
}

std::optional<TDockEdge> FindDockDropEdge(TPoint point, std::int32_t rootWidth, std::int32_t rootHeight,
                                          std::int32_t ppi)
{
    // The targets go first, since they win over the distance to an edge. Where they overlap in a
    // small root, the one earlier in AllDockEdges is taken.
    const std::array<TRect, DockEdgeCount> targets = DockDragTargetRects(rootWidth, rootHeight, ppi);
    for (TDockEdge edge : AllDockEdges)
        if (Contains(targets[static_cast<std::size_t>(edge)], point)) return edge;
    if (!Contains(RectAt(0, 0, rootWidth, rootHeight), point)) return std::nullopt;
    const std::int32_t depth = std::max(24, ScaleDockSize(48, ppi));
    // The 1 is subtracted because the far sides are exclusive: the last pixel column has distance
    // 0, just like the first.
    const std::int32_t distances[DockEdgeCount] = {point.X, rootWidth - 1 - point.X, point.Y,
                                                   rootHeight - 1 - point.Y};
    std::optional<TDockEdge> nearest;
    std::int32_t best = 0;
    for (TDockEdge edge : AllDockEdges) {
        const std::int32_t distance = distances[static_cast<std::size_t>(edge)];
        // An equal distance does not replace the edge already found. At (5, 590) in a root of 800
        // by 600 the left edge is 5 away and the bottom 9, so left is chosen.
        if (distance > depth || (nearest && distance >= best)) continue;
        nearest = edge;
        best = distance;
    }
    return nearest;
}

TRect DockDragPreviewRect(TDockEdge edge, std::int32_t rootWidth, std::int32_t rootHeight,
                          std::optional<TRect> shownSite, std::int32_t extent, std::int32_t ppi)
{
    // A site already on screen is previewed exactly where it stands; the extent matters only for
    // one that is not shown.
    if (shownSite) return *shownSite;
    const bool across = IsHorizontalDockEdge(edge);
    // The preview covers at most half the root: an extent of 320 in a root 500 wide at 96 ppi is
    // drawn 250 deep. The floor of 1 keeps the clamp's bounds valid.
    const std::int32_t limit = std::max(1, (across ? rootHeight : rootWidth) / 2);
    const std::int32_t depth = std::clamp(ScaleDockSize(extent, ppi), 1, limit);
    switch (edge) {
    case TDockEdge::deLeft: return RectAt(0, 0, depth, rootHeight);
    case TDockEdge::deRight: return RectAt(rootWidth - depth, 0, depth, rootHeight);
    case TDockEdge::deTop: return RectAt(0, 0, rootWidth, depth);
    case TDockEdge::deBottom: break;
    }
    return RectAt(0, rootHeight - depth, rootWidth, depth);
}

bool DockTabDragStarts(TPoint start, TPoint pointer)
{
    // Either axis is enough, and the distance must exceed the threshold, so a click with a slight
    // tremble does not start a drag.
    return std::abs(pointer.X - start.X) > DockTabDragThreshold || std::abs(pointer.Y - start.Y) > DockTabDragThreshold;
}

// Expects the tabs from left to right. A position left of them gives the first tab, one in a gap
// the tab after it, and one beyond the end the last; -1 means there are no tabs.
std::int32_t DockTabIndexAt(const std::vector<TRect>& tabs, std::int32_t x)
{
    if (tabs.empty()) return -1;
    if (x < tabs.front().Left) return 0;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (x < tabs[i].Right) return static_cast<std::int32_t>(i);
    return static_cast<std::int32_t>(tabs.size()) - 1;
}

TRect DockTabDropIndicatorRect(const TRect& targetTab, bool movingRight, std::int32_t ppi)
{
    const std::int32_t width = std::max(2, ScaleDockSize(3, ppi));
    const std::int32_t height = std::max(1, targetTab.Height() - 2);
    const std::int32_t x = movingRight ? targetTab.Right : targetTab.Left;
    // Centred on the border of the tab and one pixel short of its top and bottom: with a width of
    // 3 and a border at 120 it covers 119 up to, but not including, 122.
    return RectAt(x - width / 2, targetTab.Top + 1, width, height);
}

// Lists the windows docked at the edge in model order, equal orders by id. An empty filter lets
// them all through.
std::vector<TWorkWindowId> DockSiteWindows(const TWorkspaceDockingModel& model, TDockEdge edge,
                                           const std::function<bool(TWorkWindowId)>& listed)
{
    struct TEntry {
        std::int32_t Order;
        TWorkWindowId Id;
    };
    std::vector<TEntry> entries;
    for (int i = 0; i < WorkWindowCount; ++i) {
        const auto id = static_cast<TWorkWindowId>(i);
        const TDockWindowState state = model.GetWindowState(id);
        if (IsDockableWorkWindow(id) && state.State == TDockWindowStateKind::dwsDocked && state.Edge == edge &&
            (!listed || listed(id)))
            entries.push_back({state.Order, id});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Order < b.Order; });
    std::vector<TWorkWindowId> ids;
    for (const TEntry& e : entries) ids.push_back(e.Id);
    return ids;
}

// Prefers the model's active window if it passes the filter, otherwise the first usable one. The
// model is not changed, so its own choice returns once that window is usable again.
std::optional<TWorkWindowId> ChooseDockSiteActiveWindow(const TWorkspaceDockingModel& model, TDockEdge edge,
                                                        const std::function<bool(TWorkWindowId)>& usable)
{
    const TDockSiteState site = model.GetSiteState(edge);
    const std::vector<TWorkWindowId> listed = DockSiteWindows(model, edge, usable);
    if (site.HasActiveWindow && std::find(listed.begin(), listed.end(), site.ActiveWindowId) != listed.end())
        return site.ActiveWindowId;
    if (listed.empty()) return std::nullopt;
    return listed.front();
}

TMainWindowPlacement ReadMainWindowPlacement(const std::vector<std::string>& lines)
{
    TMainWindowPlacement placement;
    const std::int32_t left = ReadSettingPlacement(lines, "window.main.left", 0);
    const std::int32_t top = ReadSettingPlacement(lines, "window.main.top", 0);
    const std::int32_t width = ReadSettingPlacement(lines, "window.main.width", 0);
    const std::int32_t height = ReadSettingPlacement(lines, "window.main.height", 0);
    placement.Bounds = RectAt(left, top, width, height);
    // A missing size reads as 0, so a file without these keys leaves the placement unassigned.
    // Left and top are not tested, as negative positions are valid on a desktop with several
    // monitors.
    placement.Assigned = width > 0 && height > 0;
    std::string state;
    placement.Maximized = ReadSettingText(lines, "window.main.state", state) && state == "2";
    placement.FullScreen = ReadSettingBool(lines, "window.main.fullscreen", false);
    return placement;
}

void WriteMainWindowPlacement(std::vector<std::string>& lines, const TMainWindowPlacement& placement)
{
    // Nothing is written for an unassigned placement, so lines saved earlier stay as they are.
    if (!placement.Assigned) return;
    SetSettingText(lines, "window.main.left", std::to_string(placement.Bounds.Left));
    SetSettingText(lines, "window.main.top", std::to_string(placement.Bounds.Top));
    SetSettingText(lines, "window.main.width", std::to_string(placement.Bounds.Width()));
    SetSettingText(lines, "window.main.height", std::to_string(placement.Bounds.Height()));
    SetSettingText(lines, "window.main.state", placement.Maximized ? "2" : "0");
    SetSettingText(lines, "window.main.fullscreen", placement.FullScreen ? "True" : "False");
}

// Settles the size first and then shifts the window inside: at left 1500 with width 800 on a
// desktop from 0 to 1920 it moves to 1120. If the minimum size is larger than the desktop, the
// minimum wins and the window starts at the desktop's top left corner.
TRect FitBoundsToDesktop(const TRect& bounds, std::int32_t minWidth, std::int32_t minHeight, const TRect& desktop)
{
    const std::int32_t width = ClampLowWins(bounds.Width(), std::max(1, minWidth), desktop.Width());
    const std::int32_t height = ClampLowWins(bounds.Height(), std::max(1, minHeight), desktop.Height());
    const std::int32_t left = ClampLowWins(bounds.Left, desktop.Left, std::max(desktop.Left, desktop.Right - width));
    const std::int32_t top = ClampLowWins(bounds.Top, desktop.Top, std::max(desktop.Top, desktop.Bottom - height));
    return RectAt(left, top, width, height);
}

} // namespace orvik

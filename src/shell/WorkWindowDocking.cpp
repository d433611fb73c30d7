/*
 * Keeps two separate records of the work windows, their floating bounds and a docking model of
 * windows and edge sites, both held in arrays indexed by enum value. Each is filled from key=value
 * lines, changed through its own operations and written back into lines, with keys built from the
 * name tables at the top. In the model, docking, floating and hiding first change one window's
 * state and then call NormalizeOrders, which renumbers the windows of each edge and replaces an
 * active window that is no longer docked there.
 */
#include "shell/WorkWindowDocking.h"

#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "shell/SettingsFile.h"
#include "shell/ShellText.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace orvik::work_window_docking_cpp {
namespace {

// Indexed by the enum value, so an entry has to stay at the position of its id. The names are part
// of the saved keys: changing one makes the lines already saved under the old name go unread. Note
// that wwDliColors is stored as plain "dli".
constexpr std::string_view StorageNames[WorkWindowCount] = {
    "thumbnail", "character_preview", "dli", "dli_gradients", "dli_paths", "pmg",
    "tile_preview", "map_list", "screen_list", "world_map_list", "screen_preview", "text_tool",
};

// Indexed by TDockEdge, in the order left, right, top, bottom; used both in the site keys and as
// the value of dock_edge.
constexpr std::string_view EdgeNames[DockEdgeCount] = {"left", "right", "top", "bottom"};

// The index into this table is the suffix number that PositionField takes, so the two have to keep
// the same order.
constexpr std::string_view PositionSuffixes[4] = {"left", "top", "width", "height"};

constexpr TDockEdge AllEdges[DockEdgeCount] = {TDockEdge::deLeft, TDockEdge::deRight, TDockEdge::deTop,
                                               TDockEdge::deBottom};

TWorkWindowId IdAt(int index) { return static_cast<TWorkWindowId>(index); }

std::size_t At(TWorkWindowId id) { return static_cast<std::size_t>(id); }

// The enum's underlying type is unsigned, so a value cast from outside can only be too large and
// the upper bound is enough.
bool ValidId(TWorkWindowId id) { return static_cast<int>(id) < WorkWindowCount; }

// The lower bound wins when the bounds cross.
std::int32_t ClampLowWins(std::int32_t value, std::int32_t low, std::int32_t high)
{
    // std::clamp is undefined when low exceeds high, which happens here when a minimum size is
    // larger than the desktop. For value 500, low 300 and high 200 the inner min gives 200 and the
    // outer max gives 300.
    return std::max(low, std::min(value, high));
}

// Lets the load and save loops walk the four fields by number: 0 to 3 stand for left, top, width
// and height as in PositionSuffixes.
std::int32_t& PositionField(TWorkWindowPosition& position, int suffix)
{
    switch (suffix) {
    case 0: return position.Left;
    case 1: return position.Top;
    case 2: return position.Width;
    default: return position.Height;
    }
}

// Replaces the first line whose trimmed key equals key, or appends key=value.
void SetTrimmedKey(std::vector<std::string>& lines, const std::string& key, const std::string& value)
{
    for (std::string& line : lines) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && SameText(TrimBlanks(std::string_view(line).substr(0, equals)), key)) {
            // The whole line is rebuilt, so blanks around the key and its old letter case give way
            // to the form that WorkWindowSettingKey produces.
            line = key + "=" + value;
            return;
        }
    }
    lines.push_back(key + "=" + value);
}

} // namespace
} // namespace orvik::work_window_docking_cpp

namespace orvik {

std::string WorkWindowStorageName(TWorkWindowId id)
{
    // An id outside the table yields an empty name instead of reading past the array.
    return work_window_docking_cpp::ValidId(id) ? std::string(work_window_docking_cpp::StorageNames[static_cast<int>(id)])
                                                : std::string();
}

bool ParseWorkWindowStorageName(std::string_view text, TWorkWindowId& id)
{
    const std::string_view name = TrimBlanks(text);
    for (int i = 0; i < WorkWindowCount; ++i)
        if (SameText(name, work_window_docking_cpp::StorageNames[i])) {
            // The id is written only on a match, so on a false return the caller's variable keeps
            // its value.
            id = work_window_docking_cpp::IdAt(i);
            return true;
        }
    return false;
}

std::string WorkWindowSettingKey(TWorkWindowId id, std::string_view suffix)
{
    return "window." + WorkWindowStorageName(id) + "." + std::string(suffix);
}

std::string DockSiteSettingKey(TDockEdge edge, std::string_view suffix)
{
    return "dock." + DockEdgeText(edge) + "." + std::string(suffix);
}

bool IsDockableWorkWindow(TWorkWindowId id)
{
    // Relies on the enum order: values 0 to 6 run from wwThumbnail to wwTilePreview, and
    // wwScreenPreview is 10. An id inserted before wwTilePreview would become dockable without
    // further change. Out-of-range values fail both tests, so the model's methods that start with
    // this check can index FWindows afterwards.
    return static_cast<int>(id) <= static_cast<int>(TWorkWindowId::wwTilePreview) ||
           id == TWorkWindowId::wwScreenPreview;
}

std::int32_t DefaultDockExtent(TDockEdge edge)
{
    return edge == TDockEdge::deTop || edge == TDockEdge::deBottom ? 240 : 320;
}

std::string DockWindowStateText(TDockWindowStateKind state)
{
    switch (state) {
    case TDockWindowStateKind::dwsDocked: return "docked";
    case TDockWindowStateKind::dwsHidden: return "hidden";
    default: return "floating";
    }
}

bool ParseDockWindowState(std::string_view text, TDockWindowStateKind& state)
{
    // Compares against the output of DockWindowStateText, so the spelling lives in one place and
    // whatever is saved can be read back. The other parsers below work the same way. Unlike
    // ParseWorkWindowStorageName, they do not trim the text themselves.
    for (auto candidate : {TDockWindowStateKind::dwsFloating, TDockWindowStateKind::dwsDocked,
                           TDockWindowStateKind::dwsHidden})
        if (SameText(text, DockWindowStateText(candidate))) {
            state = candidate;
            return true;
        }
    return false;
}

std::string DockVisibleStateText(TDockVisibleState state)
{
    return state == TDockVisibleState::dvsDocked ? "docked" : "floating";
}

bool ParseDockVisibleState(std::string_view text, TDockVisibleState& state)
{
    for (auto candidate : {TDockVisibleState::dvsFloating, TDockVisibleState::dvsDocked})
        if (SameText(text, DockVisibleStateText(candidate))) {
            state = candidate;
            return true;
        }
    return false;
}

std::string DockEdgeText(TDockEdge edge)
{
    const auto n = static_cast<std::size_t>(edge);
    // The range check covers values cast from outside the enum; they give an empty text, as in
    // WorkWindowStorageName.
    return n < DockEdgeCount ? std::string(work_window_docking_cpp::EdgeNames[n]) : std::string();
}

bool ParseDockEdge(std::string_view text, TDockEdge& edge)
{
    for (TDockEdge candidate : work_window_docking_cpp::AllEdges)
        if (SameText(text, DockEdgeText(candidate))) {
            edge = candidate;
            return true;
        }
    return false;
}

std::string DockSiteLayoutText(TDockSiteLayout layout) { return layout == TDockSiteLayout::dslSplit ? "split" : "tabs"; }

bool ParseDockSiteLayout(std::string_view text, TDockSiteLayout& layout)
{
    for (auto candidate : {TDockSiteLayout::dslTabs, TDockSiteLayout::dslSplit})
        if (SameText(text, DockSiteLayoutText(candidate))) {
            layout = candidate;
            return true;
        }
    return false;
}

// ---- TWorkWindowPositionStore ----

void TWorkWindowPositionStore::Clear() { FPositions.fill(TWorkWindowPosition{}); }

TWorkWindowPosition TWorkWindowPositionStore::GetPosition(TWorkWindowId windowId) const
{
    return work_window_docking_cpp::ValidId(windowId) ? FPositions[work_window_docking_cpp::At(windowId)]
                                                      : TWorkWindowPosition{};
}

void TWorkWindowPositionStore::LoadFromFile(const std::filesystem::path& fileName)
{
    // LoadFromStrings clears as well, but it is not reached when there is no content. Clearing
    // here keeps the positions of an earlier load from surviving in that case.
    Clear();
    if (const std::optional<TTextFileContent> content = ReadSettingsFile(fileName))
        LoadFromStrings(SplitLines(content->Text));
}

void TWorkWindowPositionStore::LoadFromStrings(const std::vector<std::string>& lines)
{
    using namespace work_window_docking_cpp;
    Clear();
    for (const std::string& line : lines) {
        const std::optional<TIniKeyValue> pair = IniKeyValue(line);
        if (!pair)
            continue;
        const std::string_view key = TrimBlanks(pair->Key);
        const std::string_view value = TrimBlanks(pair->Value);
        // A cheap test that spares other lines the comparison with all 48 keys below. Keys such as
        // window.main.left pass it but match no storage name, so they are left alone.
        if (!StartsWithText(key, "window."))
            continue;
        for (int i = 0; i < WorkWindowCount; ++i)
            for (int s = 0; s < 4; ++s)
                if (SameText(key, WorkWindowSettingKey(IdAt(i), PositionSuffixes[s]))) {
                    TWorkWindowPosition& position = FPositions[static_cast<std::size_t>(i)];
                    std::int32_t number = 0;
                    // A value that cannot be parsed leaves the field as it was: after a line with
                    // left 40 and a second one with unreadable text for the same key, Left is
                    // still 40.
                    if (TryStrToPlacement(value, number))
                        PositionField(position, s) = number;
                    position.Assigned = true;
                }
    }
}

void TWorkWindowPositionStore::SaveToStrings(std::vector<std::string>& lines) const
{
    using namespace work_window_docking_cpp;
    for (int i = 0; i < WorkWindowCount; ++i) {
        // A copy, because PositionField hands out a non-const reference and this method is const.
        TWorkWindowPosition position = FPositions[static_cast<std::size_t>(i)];
        if (!position.Assigned)
            continue;
        for (int s = 0; s < 4; ++s)
            SetTrimmedKey(lines, WorkWindowSettingKey(IdAt(i), PositionSuffixes[s]),
                          std::to_string(PositionField(position, s)));
    }
}

void TWorkWindowPositionStore::Capture(TWorkWindowId windowId, const IWorkWindowForm* form, bool force)
{
    if (form == nullptr || !work_window_docking_cpp::ValidId(windowId))
        return;
    TWorkWindowPosition& position = FPositions[work_window_docking_cpp::At(windowId)];
    // A form that is hidden and was never placed has no bounds worth keeping, and storing them
    // would mark the position assigned. Once a position is assigned, a hidden form still updates
    // it.
    if (!force && !form->Visible() && !position.Assigned)
        return;
    const TRect bounds = form->Bounds();
    position = {true, bounds.Left, bounds.Top, bounds.Width(), bounds.Height()};
}

void TWorkWindowPositionStore::Apply(TWorkWindowId windowId, IWorkWindowForm* form, const TRect& desktop,
                                     bool applySize) const
{
    using work_window_docking_cpp::ClampLowWins;
    if (form == nullptr || !work_window_docking_cpp::ValidId(windowId))
        return;
    // Without a stored position the form is not touched at all, not even to bring it inside the
    // desktop.
    const TWorkWindowPosition& position = FPositions[work_window_docking_cpp::At(windowId)];
    if (!position.Assigned)
        return;
    const TRect own = form->Bounds();
    std::int32_t width = own.Width();
    std::int32_t height = own.Height();
    // A stored size of zero or less counts as not stored, for instance when only left and top were
    // in the file, and the form keeps its own size in that direction.
    if (applySize && position.Width > 0)
        width = ClampLowWins(position.Width, std::max(1, form->MinWidth()), desktop.Width());
    if (applySize && position.Height > 0)
        height = ClampLowWins(position.Height, std::max(1, form->MinHeight()), desktop.Height());
    // The width has to be settled first, since it limits how far right the form may start. With a
    // desktop from 0 to 1920 and a width of 400, a stored left of 1800 becomes 1520. A form wider
    // than the desktop starts at the desktop's left edge, because the inner max keeps the upper
    // bound from falling below it.
    const std::int32_t left =
        ClampLowWins(position.Left, desktop.Left, std::max(desktop.Left, desktop.Right - width));
    const std::int32_t top = ClampLowWins(position.Top, desktop.Top, std::max(desktop.Top, desktop.Bottom - height));
    form->SetBounds(left, top, width, height);
}

// ---- TWorkspaceDockingModel ----

void TWorkspaceDockingModel::Reset()
{
    FWindows.fill(TDockWindowState{});
    // The extent is set per edge because the default in TDockSiteState is 320, which does not suit
    // top and bottom, where it is 240.
    for (TDockEdge edge : work_window_docking_cpp::AllEdges)
        Site(edge) = TDockSiteState{DefaultDockExtent(edge), TDockSiteLayout::dslTabs, false, TWorkWindowId::wwThumbnail};
}

TDockWindowState TWorkspaceDockingModel::GetWindowState(TWorkWindowId windowId) const
{
    return work_window_docking_cpp::ValidId(windowId) ? Window(windowId) : TDockWindowState{};
}

TDockSiteState TWorkspaceDockingModel::GetSiteState(TDockEdge edge) const
{
    const auto n = static_cast<std::size_t>(edge);
    return n < DockEdgeCount ? FSites[n] : TDockSiteState{};
}

// The one test of membership at an edge, on which ordering and active windows rest. It indexes
// FWindows before checking anything, so the id has to be valid already. The edge alone is not
// enough: floating and hidden windows keep the Edge they had.
bool TWorkspaceDockingModel::IsDockedAt(TWorkWindowId id, TDockEdge edge) const
{
    const TDockWindowState& w = Window(id);
    return IsDockableWorkWindow(id) && w.State == TDockWindowStateKind::dwsDocked && w.Edge == edge;
}

void TWorkspaceDockingModel::SetWindowState(TWorkWindowId windowId, const TDockWindowState& state)
{
    if (!IsDockableWorkWindow(windowId))
        return;
    TDockWindowState& w = Window(windowId);
    w = state;
    w.Assigned = true;
    w.Order = std::max(0, w.Order);
    // A weight of zero or less becomes the default of 1000 here, whereas SetWindowSplitWeight
    // raises it to 1.
    w.SplitWeight = w.SplitWeight > 0 ? std::min(w.SplitWeight, MaxDockSplitWeight) : DefaultDockSplitWeight;
    // The new state may have added the window to one edge and removed it from another, so both the
    // numbering and the active windows need refreshing.
    NormalizeOrders();
}

void TWorkspaceDockingModel::SetSiteState(TDockEdge edge, const TDockSiteState& state)
{
    if (static_cast<std::size_t>(edge) >= DockEdgeCount)
        return;
    TDockSiteState& site = Site(edge);
    site = state;
    // The given active window is taken out first and then put back through SetActiveWindow, which
    // accepts it only if it is docked at this edge. A request that fails that test leaves the site
    // without an active window.
    site.HasActiveWindow = false;
    site.ActiveWindowId = TWorkWindowId::wwThumbnail;
    SetDockExtent(edge, state.Extent, 0);
    if (state.HasActiveWindow)
        SetActiveWindow(edge, state.ActiveWindowId);
}

void TWorkspaceDockingModel::SetDockExtent(TDockEdge edge, std::int32_t extent, std::int32_t maximum)
{
    if (static_cast<std::size_t>(edge) >= DockEdgeCount)
        return;
    // Passing 0 as the maximum is how SetSiteState and LoadFromStrings ask for the general limits
    // alone. As high can never be below MinDockExtent, the two bounds do not cross.
    const std::int32_t high = maximum < MinDockExtent ? MaxDockExtent : std::min(maximum, MaxDockExtent);
    Site(edge).Extent = work_window_docking_cpp::ClampLowWins(extent, MinDockExtent, high);
}

void TWorkspaceDockingModel::SetSiteLayout(TDockEdge edge, TDockSiteLayout layout)
{
    if (static_cast<std::size_t>(edge) < DockEdgeCount)
        Site(edge).Layout = layout;
}

// Moves a docked window to another place among those of its edge by shifting the ones in between
// by one. It counts on the orders being 0, 1, 2 and so on beforehand, which NormalizeOrders
// provides.
void TWorkspaceDockingModel::SetWindowOrder(TWorkWindowId windowId, std::int32_t order)
{
    if (!IsDockableWorkWindow(windowId) || Window(windowId).State != TDockWindowStateKind::dwsDocked)
        return;
    const TDockEdge edge = Window(windowId).Edge;
    std::int32_t count = 0;
    for (int i = 0; i < WorkWindowCount; ++i)
        if (IsDockedAt(work_window_docking_cpp::IdAt(i), edge))
            ++count;
    if (count < 2)
        return;
    // Positions past either end mean the first or last place: with four windows an order of 9
    // becomes 3.
    const std::int32_t newOrder = std::clamp(order, 0, count - 1);
    const std::int32_t oldOrder = Window(windowId).Order;
    if (newOrder == oldOrder)
        return;
    for (int i = 0; i < WorkWindowCount; ++i) {
        const TWorkWindowId other = work_window_docking_cpp::IdAt(i);
        if (other == windowId || !IsDockedAt(other, edge))
            continue;
        std::int32_t& k = Window(other).Order;
        // Moving from 0 to 2 among four windows turns orders 1 and 2 into 0 and 1, while 3 stays.
        // Moving from 3 to 1 turns 1 and 2 into 2 and 3. Either way the target number is free when
        // the moved window takes it.
        if (oldOrder < newOrder && oldOrder < k && k <= newOrder)
            --k;
        else if (newOrder < oldOrder && newOrder <= k && k < oldOrder)
            ++k;
    }
    Window(windowId).Order = newOrder;
    NormalizeOrders();
}

void TWorkspaceDockingModel::SetWindowSplitWeight(TWorkWindowId windowId, std::int32_t weight)
{
    // The state is not checked, so a floating or hidden window can be given a weight too; it takes
    // effect in the layout once the window is docked.
    if (IsDockableWorkWindow(windowId))
        Window(windowId).SplitWeight = std::clamp(weight, 1, MaxDockSplitWeight);
}

void TWorkspaceDockingModel::DockWindow(TWorkWindowId windowId, TDockEdge edge, std::int32_t order)
{
    if (!IsDockableWorkWindow(windowId) || static_cast<std::size_t>(edge) >= DockEdgeCount)
        return;
    // One past the highest order at the edge. If the window is already docked there it is counted
    // too: sending the first of three to the end gives it 3, and renumbering turns that into 2.
    std::int32_t next = 0;
    for (int i = 0; i < WorkWindowCount; ++i) {
        const TWorkWindowId id = work_window_docking_cpp::IdAt(i);
        if (IsDockedAt(id, edge))
            next = std::max(next, Window(id).Order + 1);
    }
    TDockWindowState& w = Window(windowId);
    w.Assigned = true;
    w.State = TDockWindowStateKind::dwsDocked;
    w.RestoreState = TDockVisibleState::dvsDocked;
    w.Edge = edge;
    // An explicit order may equal that of a window already there. NormalizeOrders then places the
    // lower id first, so the number asked for is not necessarily the one the window ends up with.
    w.Order = order < 0 ? next : order;
    // When the window came from another edge, this also closes the gap there and replaces that
    // site's active window if it was this one.
    NormalizeOrders();
    // Has to follow the state change above, as SetActiveWindow refuses a window that is not docked
    // at the edge.
    SetActiveWindow(edge, windowId);
}

// To be called after the window's State has changed and while its Edge still names the site it
// left. Called earlier, PickActiveWindow would still count the window as docked and could choose
// it again.
void TWorkspaceDockingModel::LeaveActiveWindow(TWorkWindowId id)
{
    const TDockEdge edge = Window(id).Edge;
    const TDockSiteState& site = Site(edge);
    if (site.HasActiveWindow && site.ActiveWindowId == id)
        PickActiveWindow(edge);
}

void TWorkspaceDockingModel::FloatWindow(TWorkWindowId windowId)
{
    if (!IsDockableWorkWindow(windowId))
        return;
    TDockWindowState& w = Window(windowId);
    w.Assigned = true;
    w.State = TDockWindowStateKind::dwsFloating;
    w.RestoreState = TDockVisibleState::dvsFloating;
    LeaveActiveWindow(windowId);
    NormalizeOrders();
}

void TWorkspaceDockingModel::HideWindow(TWorkWindowId windowId)
{
    if (!IsDockableWorkWindow(windowId))
        return;
    TDockWindowState& w = Window(windowId);
    // Neither branch applies to a window that is already hidden, so hiding it twice does not lose
    // the state to return to. Edge and Order are also kept for ShowWindow.
    if (w.State == TDockWindowStateKind::dwsDocked)
        w.RestoreState = TDockVisibleState::dvsDocked;
    else if (w.State == TDockWindowStateKind::dwsFloating)
        w.RestoreState = TDockVisibleState::dvsFloating;
    w.Assigned = true;
    w.State = TDockWindowStateKind::dwsHidden;
    LeaveActiveWindow(windowId);
    NormalizeOrders();
}

void TWorkspaceDockingModel::ShowWindow(TWorkWindowId windowId)
{
    if (!IsDockableWorkWindow(windowId) || Window(windowId).State != TDockWindowStateKind::dwsHidden)
        return;
    const TDockWindowState& w = Window(windowId);
    // The kept order is only a wish, since the remaining windows were renumbered meanwhile;
    // DockWindow fits it in and makes the window active.
    if (w.RestoreState == TDockVisibleState::dvsDocked)
        DockWindow(windowId, w.Edge, w.Order);
    else
        FloatWindow(windowId);
}

void TWorkspaceDockingModel::SetActiveWindow(TDockEdge edge, TWorkWindowId windowId)
{
    // The id is checked before IsDockedAt because that method indexes the array without a check of
    // its own.
    if (static_cast<std::size_t>(edge) >= DockEdgeCount || !work_window_docking_cpp::ValidId(windowId) ||
        !IsDockedAt(windowId, edge))
        return;
    Site(edge).HasActiveWindow = true;
    Site(edge).ActiveWindowId = windowId;
}

// Chooses the docked window with the lowest order, or leaves the site without an active one when
// nothing is docked at the edge.
void TWorkspaceDockingModel::PickActiveWindow(TDockEdge edge)
{
    TDockSiteState& site = Site(edge);
    site.HasActiveWindow = false;
    site.ActiveWindowId = TWorkWindowId::wwThumbnail; // no stale id behind "none"
    for (int i = 0; i < WorkWindowCount; ++i) {
        const TWorkWindowId id = work_window_docking_cpp::IdAt(i);
        if (!IsDockedAt(id, edge))
            continue;
        // Ids are walked upwards, so on equal orders the lowest id stays.
        if (!site.HasActiveWindow || Window(id).Order < Window(site.ActiveWindowId).Order) {
            site.HasActiveWindow = true;
            site.ActiveWindowId = id;
        }
    }
}

// Restores the model's rules after a change and can be called at any time, since a second call
// changes nothing. Orders 0, 3, 3 at one edge become 0, 1, 2.
void TWorkspaceDockingModel::NormalizeOrders()
{
    for (TDockEdge edge : work_window_docking_cpp::AllEdges) {
        std::vector<TWorkWindowId> docked;
        for (int i = 0; i < WorkWindowCount; ++i)
            if (IsDockedAt(work_window_docking_cpp::IdAt(i), edge))
                docked.push_back(work_window_docking_cpp::IdAt(i));
        // The list was built by ascending id and the sort is stable, so windows with equal orders
        // stay in id order and the result is the same each time.
        std::stable_sort(docked.begin(), docked.end(),
                         [this](TWorkWindowId a, TWorkWindowId b) { return Window(a).Order < Window(b).Order; });
        for (std::size_t n = 0; n < docked.size(); ++n)
            Window(docked[n]).Order = static_cast<std::int32_t>(n);
        const TDockSiteState& site = Site(edge);
        // Only an active window that has gone is replaced. A site that has none stays without one,
        // even if windows are docked there.
        if (site.HasActiveWindow && !IsDockedAt(site.ActiveWindowId, edge))
            PickActiveWindow(edge);
    }
}

void TWorkspaceDockingModel::LoadFromStrings(const std::vector<std::string>& lines)
{
    using namespace work_window_docking_cpp;
    Reset();
    std::string value;
    std::int32_t number = 0;
    for (TDockEdge edge : AllEdges) {
        TDockSiteState& site = Site(edge);
        if (ReadSettingText(lines, DockSiteSettingKey(edge, "extent"), value) && TryStrToInt(value, number) &&
            number >= MinDockExtent && number <= MaxDockExtent)
            SetDockExtent(edge, number, 0);
        TDockSiteLayout layout{};
        if (ReadSettingText(lines, DockSiteSettingKey(edge, "layout"), value) && ParseDockSiteLayout(value, layout))
            site.Layout = layout;
        TWorkWindowId active{};
        if (ReadSettingText(lines, DockSiteSettingKey(edge, "active_window"), value) &&
            ParseWorkWindowStorageName(value, active)) {
            // Set directly, not through SetActiveWindow, because the windows are not loaded yet
            // and the call would be refused. NormalizeOrders at the end replaces a name that turns
            // out not to be docked here.
            site.HasActiveWindow = true;
            site.ActiveWindowId = active;
        }
    }
    for (int i = 0; i < WorkWindowCount; ++i) {
        const TWorkWindowId id = IdAt(i);
        TDockWindowStateKind state{};
        // Without a readable dock_state the window's other docking keys are ignored and it keeps
        // the defaults from Reset.
        if (!IsDockableWorkWindow(id) || !ReadSettingText(lines, WorkWindowSettingKey(id, "dock_state"), value) ||
            !ParseDockWindowState(value, state))
            continue;
        TDockWindowState& w = Window(id);
        w.Assigned = true;
        w.State = state;
        TDockEdge edge{};
        if (ReadSettingText(lines, WorkWindowSettingKey(id, "dock_edge"), value) && ParseDockEdge(value, edge))
            w.Edge = edge;
        if (ReadSettingText(lines, WorkWindowSettingKey(id, "dock_order"), value) && TryStrToInt(value, number))
            w.Order = std::max(0, number);
        if (ReadSettingText(lines, WorkWindowSettingKey(id, "dock_split_weight"), value) && TryStrToInt(value, number))
            w.SplitWeight = std::clamp(number, 1, MaxDockSplitWeight);
        TDockVisibleState restore{};
        if (ReadSettingText(lines, WorkWindowSettingKey(id, "dock_restore_state"), value) &&
            ParseDockVisibleState(value, restore))
            w.RestoreState = restore;
        else
            w.RestoreState =
                state == TDockWindowStateKind::dwsDocked ? TDockVisibleState::dvsDocked : TDockVisibleState::dvsFloating;
    }
    NormalizeOrders();
}

// Writes the four sites and the dockable windows in full, whether or not they were ever assigned,
// unlike the position store, which skips unassigned entries.
void TWorkspaceDockingModel::SaveToStrings(std::vector<std::string>& lines) const
{
    using namespace work_window_docking_cpp;
    for (TDockEdge edge : AllEdges) {
        // Site has no const overload, so the array is indexed directly.
        const TDockSiteState& site = FSites[static_cast<std::size_t>(edge)];
        SetSettingText(lines, DockSiteSettingKey(edge, "extent"), std::to_string(site.Extent));
        SetSettingText(lines, DockSiteSettingKey(edge, "layout"), DockSiteLayoutText(site.Layout));
        SetSettingText(lines, DockSiteSettingKey(edge, "active_window"),
                       site.HasActiveWindow ? WorkWindowStorageName(site.ActiveWindowId) : std::string());
    }
    for (int i = 0; i < WorkWindowCount; ++i) {
        const TWorkWindowId id = IdAt(i);
        if (!IsDockableWorkWindow(id))
            continue;
        const TDockWindowState& w = Window(id);
        SetSettingText(lines, WorkWindowSettingKey(id, "dock_state"), DockWindowStateText(w.State));
        SetSettingText(lines, WorkWindowSettingKey(id, "dock_edge"), DockEdgeText(w.Edge));
        SetSettingText(lines, WorkWindowSettingKey(id, "dock_order"), std::to_string(w.Order));
        SetSettingText(lines, WorkWindowSettingKey(id, "dock_split_weight"), std::to_string(w.SplitWeight));
        SetSettingText(lines, WorkWindowSettingKey(id, "dock_restore_state"), DockVisibleStateText(w.RestoreState));
    }
}

} // namespace orvik

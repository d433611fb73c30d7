#pragma once
// The work windows besides the main window: their identifiers and storage names, the store of their
// floating positions, and the docking model (which window floats, is docked at which edge or is
// hidden, and each dock site's size, layout and active window). Pure data over key=value lines of the
// settings file; no window handles.
#include "model/Geometry.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Order fixed: the storage names and docking keys follow it.
enum class TWorkWindowId : std::uint8_t {
    wwThumbnail, wwCharacterPreview, wwDliColors, wwDliGradients, wwDliPaths, wwPmg, wwTilePreview,
    wwMapList, wwScreenList, wwWorldMapList, wwScreenPreview, wwTextTool
};
inline constexpr int WorkWindowCount = 12;

enum class TDockWindowStateKind : std::uint8_t { dwsFloating, dwsDocked, dwsHidden };
enum class TDockVisibleState : std::uint8_t { dvsFloating, dvsDocked };
enum class TDockEdge : std::uint8_t { deLeft, deRight, deTop, deBottom };
inline constexpr int DockEdgeCount = 4;
enum class TDockSiteLayout : std::uint8_t { dslTabs, dslSplit };
enum class TWorkspaceDockDragPhase : std::uint8_t { wddBegin, wddMove, wddEnd, wddCancel };
enum class TWorkspaceDockAction : std::uint8_t { wdaNone, wdaLeft, wdaRight, wdaTop, wdaBottom, wdaFloat, wdaClose };

inline constexpr std::int32_t MinDockExtent = 150;
inline constexpr std::int32_t MaxDockExtent = 4096;
inline constexpr std::int32_t DefaultDockSplitWeight = 1000;
inline constexpr std::int32_t MaxDockSplitWeight = 1000000;

// The middle part of every settings key of the window ("thumbnail", "character_preview", ...).
std::string WorkWindowStorageName(TWorkWindowId id);
// Trimmed, without regard to case.
bool ParseWorkWindowStorageName(std::string_view text, TWorkWindowId& id);
// "window." + storage name + "." + suffix.
std::string WorkWindowSettingKey(TWorkWindowId id, std::string_view suffix);
// "dock." + edge name + "." + suffix.
std::string DockSiteSettingKey(TDockEdge edge, std::string_view suffix);
// Every window but the map, screen and world-map lists and the text tool.
bool IsDockableWorkWindow(TWorkWindowId id);
// 320 for left and right, 240 for top and bottom.
std::int32_t DefaultDockExtent(TDockEdge edge);

// Text forms; the parsers compare without regard to case and refuse anything else.
std::string DockWindowStateText(TDockWindowStateKind state);
bool ParseDockWindowState(std::string_view text, TDockWindowStateKind& state);
std::string DockVisibleStateText(TDockVisibleState state);
bool ParseDockVisibleState(std::string_view text, TDockVisibleState& state);
std::string DockEdgeText(TDockEdge edge);
bool ParseDockEdge(std::string_view text, TDockEdge& edge);
std::string DockSiteLayoutText(TDockSiteLayout layout);
bool ParseDockSiteLayout(std::string_view text, TDockSiteLayout& layout);

struct TWorkWindowPosition {
    bool Assigned = false;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const TWorkWindowPosition&) const = default;
};

// What the position store needs of a work window on screen.
class IWorkWindowForm {
public:
    virtual ~IWorkWindowForm() = default;
    virtual bool Visible() const = 0;
    virtual TRect Bounds() const = 0;
    // The minimum size constraints (0 when none).
    virtual std::int32_t MinWidth() const = 0;
    virtual std::int32_t MinHeight() const = 0;
    virtual void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) = 0;
};

class TWorkWindowPositionStore {
public:
    TWorkWindowPositionStore() { Clear(); }

    void Clear();
    // A seam for tests: the program only applies and captures positions.
    TWorkWindowPosition GetPosition(TWorkWindowId windowId) const;

    // Clears, then reads the whole file as lines when it exists (read errors are raised).
    void LoadFromFile(const std::filesystem::path& fileName);
    // Clears, then takes window.NAME.left/top/width/height wherever they stand; the last line of a
    // key wins; a key that is present marks the position assigned even when it is not a number.
    void LoadFromStrings(const std::vector<std::string>& lines);
    // Sets the four keys of every assigned position (replacing the line of the same trimmed key).
    void SaveToStrings(std::vector<std::string>& lines) const;

    // Takes the form's bounds unless it is invisible and nothing is stored yet (force overrides).
    void Capture(TWorkWindowId windowId, const IWorkWindowForm* form, bool force);
    // Puts the form at the stored place inside the desktop rectangle; with applySize also the stored
    // size, clamped to the form's minimum and the desktop.
    void Apply(TWorkWindowId windowId, IWorkWindowForm* form, const TRect& desktop, bool applySize) const;

private:
    std::array<TWorkWindowPosition, WorkWindowCount> FPositions;
};

struct TDockWindowState {
    bool Assigned = false;
    TDockWindowStateKind State = TDockWindowStateKind::dwsFloating;
    TDockVisibleState RestoreState = TDockVisibleState::dvsFloating;
    TDockEdge Edge = TDockEdge::deRight;
    std::int32_t Order = 0;
    std::int32_t SplitWeight = DefaultDockSplitWeight;
    bool operator==(const TDockWindowState&) const = default;
};

struct TDockSiteState {
    std::int32_t Extent = 320;
    TDockSiteLayout Layout = TDockSiteLayout::dslTabs;
    bool HasActiveWindow = false;
    TWorkWindowId ActiveWindowId = TWorkWindowId::wwThumbnail; // wwThumbnail while there is none
    bool operator==(const TDockSiteState&) const = default;
};

// Every operation ignores a window that is not dockable. After every change the windows docked at
// one edge are numbered 0, 1, 2... and each site's active window is docked there.
class TWorkspaceDockingModel {
public:
    TWorkspaceDockingModel() { Reset(); }

    void Reset();
    TDockWindowState GetWindowState(TWorkWindowId windowId) const;
    TDockSiteState GetSiteState(TDockEdge edge) const;

    // Seams for tests: the program changes the model by the operations below.
    void SetWindowState(TWorkWindowId windowId, const TDockWindowState& state);
    void SetSiteState(TDockEdge edge, const TDockSiteState& state);
    // A maximum below 150 means 4096; larger ones are capped at 4096.
    void SetDockExtent(TDockEdge edge, std::int32_t extent, std::int32_t maximum);
    void SetSiteLayout(TDockEdge edge, TDockSiteLayout layout);
    void SetWindowOrder(TWorkWindowId windowId, std::int32_t order);
    void SetWindowSplitWeight(TWorkWindowId windowId, std::int32_t weight);
    // A negative order puts the window after the others of that edge; it becomes the active one.
    void DockWindow(TWorkWindowId windowId, TDockEdge edge, std::int32_t order);
    void FloatWindow(TWorkWindowId windowId);
    void HideWindow(TWorkWindowId windowId);
    // Only a hidden window: back where it was before hiding.
    void ShowWindow(TWorkWindowId windowId);
    // Only a window docked at that edge.
    void SetActiveWindow(TDockEdge edge, TWorkWindowId windowId);
    void NormalizeOrders();

    void LoadFromStrings(const std::vector<std::string>& lines);
    void SaveToStrings(std::vector<std::string>& lines) const;

private:
    TDockWindowState& Window(TWorkWindowId id) { return FWindows[static_cast<std::size_t>(id)]; }
    const TDockWindowState& Window(TWorkWindowId id) const { return FWindows[static_cast<std::size_t>(id)]; }
    TDockSiteState& Site(TDockEdge edge) { return FSites[static_cast<std::size_t>(edge)]; }
    bool IsDockedAt(TWorkWindowId id, TDockEdge edge) const;
    void PickActiveWindow(TDockEdge edge);
    void LeaveActiveWindow(TWorkWindowId id);

    std::array<TDockWindowState, WorkWindowCount> FWindows;
    std::array<TDockSiteState, DockEdgeCount> FSites;
};

} // namespace orvik

#pragma once
// Runs the DLI features of the graphics workspace for the main window: makes the three DLI work
// windows (registers, gradients, P/M paths) on demand and handles their events, answers which DLI
// program every view draws and which colour registers are in effect on a line, adds entries at a
// line, drags entry markers to other lines, shows the marker hint, blinks the highlighted span and
// edits the selected P/M path on the canvas.
//
// Plain C++: the windows, the window coordinator, the hint window, the timers and the mouse are
// the main window's, reached through TDliFeatureHostPort; everything else of the main window
// through TDliFeatureUiPort. Every empty slot is skipped (an empty query answers "no").
#include "dli_pmg/DliAutomationCopy.h"
#include "dli_pmg/DliFileRoom.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "model/AtariColorRegisters.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/Geometry.h"
#include "platform/Color.h"
#include "platform/ShiftState.h"
#include "shell/IconSheet.h"
#include "shell/WorkWindowDocking.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

class TAtariPalette;
class TCanvas;
class TEditorSession;

struct TDliFeatureUiPort {
    // One undo snapshot of the session and the project, labelled.
    std::function<void(const std::string& ADescription)> PushProjectUndo;
    // One unlabelled undo snapshot of the session.
    std::function<void()> PushUndo;
    // Copies the live documents into the active screen of the project.
    std::function<void()> CaptureActiveScreen;
    std::function<void()> UpdateCharacterRowsLayout;
    std::function<void(bool AInvalidate)> UpdateCanvasSize;
    std::function<void()> UpdateTopModeButtons;
    std::function<void()> InvalidateViews;
    std::function<void()> UpdateStatus;
    std::function<void()> SaveSettings;
    std::function<void()> RefreshScreenPreview;
    // A refused step's message.
    std::function<void(const std::string& AText)> ShowError;
    // The active screen's registers without any DLI change; all zero when empty.
    std::function<TAtariColorRegisters()> QueryBaseColorRegisters;
    std::function<TDliPmgRegisters()> QueryBasePmgRegisters;
    // The DMA the XEX export's handlers would run against on the active screen.
    std::function<std::optional<TDliScreenTiming>()> QueryDliScreenTiming;
    // The image line at a y of the character-rows bar; false outside the image.
    std::function<bool(int Y, int& ALine)> QueryLineAtHeaderY;
    // Canvas pixels per image pixel; 1 when empty or not positive.
    std::function<int()> QueryPixelScreenWidth;
    std::function<int()> QueryPixelScreenHeight;
};

// One DLI work window as the coordinator sees it.
class IDliFeatureWindow {
public:
    virtual ~IDliFeatureWindow() = default;
    virtual bool Visible() const = 0;
    // Binds the active screen's data; fires no edit events.
    virtual void UpdateData(const TDliWindowData& AData) = 0;
    virtual void SelectLine(int ALine) = 0;
    // An index of the screen's automations that is no path is ignored.
    virtual void SelectPath(int AAutomationIndex) = 0;
    virtual void SelectPathPoint(int APointIndex) = 0;
    // Each of these is one edit of the window (its before-change and changed events).
    virtual void AddPathPoint(int ALine, int AValue) = 0;
    virtual void DeletePathPoint(int APointIndex) = 0;
    virtual void MovePathPoint(int APointIndex, int ALine, int AValue) = 0;
    virtual void ConfigureIconAppearance(TIconColorMode AMode, TColor AColor) = 0;
};

// What a window reports; the coordinator fills the ones its kind uses.
struct TDliFeatureWindowEvents {
    std::function<void()> OnBeforeChange;
    std::function<void()> OnChanged;
    // The selected entry's span, end exclusive.
    std::function<void(int AStartLine, int AEndLine, bool AVisible)> OnSelectionChanged;
    std::function<void(int AAutomationIndex, int APointIndex, bool AVisible)> OnPathEditor;
    std::function<void(TDliAutomation* AAutomation)> OnCopyAutomation;
    // Null removes the preview.
    std::function<void(const TDliAutomation* AAutomation)> OnAutomationPreview;
    std::function<void()> OnClose;
    // The project file's word on the steps that grow the active screen's DLI data, asked before
    // they change anything: the room for a new automation's points, and the refusal (none when the
    // project can still be saved) of adding an automation or of the manual program becoming
    // another, the step named AStep.
    std::function<TDliAutomationRoom()> QueryAutomationRoom;
    std::function<std::optional<std::string>(const TDliAutomation& AAutomation, const std::string& AStep)>
        CheckAddAutomation;
    std::function<std::optional<std::string>(const TDliColorProgram& AProgram, const TDliAutomation* ARemoved,
                                             const std::string& AStep)>
        CheckReplaceProgram;
};

struct TDliFeatureWindowOptions {
    bool DeveloperMode = false;
    TIconColorMode IconColorMode = TIconColorMode::icmOriginal;
    TColor IconColor = 0;
};

enum class TDliFeatureTimer : std::uint8_t { dftHighlight, dftHint };
enum class TDliCanvasCursor : std::uint8_t { dccCross, dccSizeAll };
enum class TDliMouseButton : std::uint8_t { dmbLeft, dmbRight, dmbMiddle };

inline constexpr int DliHighlightInterval = 420;
inline constexpr int DliHintDelay = 1000;
inline constexpr int DliHintPollInterval = 150;
// Canvas pixels around a path point that still hit it.
inline constexpr int DliPathPointReach = 9;

struct TDliFeatureHostPort {
    // The window coordinator: a factory per window id, made on first need.
    std::function<void(TWorkWindowId AId, std::function<void()> AFactory)> RegisterFactory;
    std::function<void(TWorkWindowId AId)> UnregisterWindow;
    // Builds the window (wwDliColors, wwDliGradients or wwDliPaths) and registers it with the
    // window coordinator, its synchronise step being RefreshWindow(AId).
    std::function<std::unique_ptr<IDliFeatureWindow>(TWorkWindowId AId, const TDliFeatureWindowEvents& AEvents,
                                                     const TDliFeatureWindowOptions& AOptions)>
        CreateWindow;
    std::function<bool(TWorkWindowId AId, const std::function<void()>& ABeforeShow)> PrepareWindow;
    std::function<bool(TWorkWindowId AId, const std::function<void()>& ABeforeShow)> ShowWindowNear;
    std::function<bool(TWorkWindowId AId)> HideWindow;
    std::function<void(TWorkWindowId AId)> WindowClosed;
    std::function<bool(TWorkWindowId AId)> EnsureWindow;
    // wdaFloat undocks onto the owner's desktop, an edge docks after the windows there.
    std::function<bool(TWorkWindowId AId, TWorkspaceDockAction AAction)> DockWindow;
    std::function<bool()> IsGraphicsWorkspace;

    std::function<void(const TAtariPalette* APalette, const TDliColorEntry& AEntry, TPoint AScreenPos)> ShowHint;
    std::function<void()> HideHint;
    // Each tick comes back through HighlightTimerTick or HintTimerTick.
    std::function<void(TDliFeatureTimer ATimer, int AInterval)> StartTimer;
    std::function<void(TDliFeatureTimer ATimer)> StopTimer;
    std::function<bool(TDliFeatureTimer ATimer)> TimerRunning;
    // The mouse in the character-rows bar's coordinates; false when the bar is hidden or the mouse
    // is outside it.
    std::function<bool(TPoint& APoint)> CharacterRowsMouse;

    std::function<void()> InvalidateCanvas;
    std::function<void(TDliCanvasCursor ACursor)> SetCanvasCursor;
    // Asks for the screen to copy an automation to; false when cancelled. A target that ACheck
    // refuses is not to be returned: the user is told why and may choose another.
    std::function<bool(const TDliAutomation& AAutomation, const TDliCopyTargetCheck& ACheck,
                       std::uint32_t& ATargetScreenId)>
        ChooseCopyTarget;
};

// The status line's part about the selected path.
struct TDliPathStatus {
    bool Visible = false;
    std::string RegisterName;
    bool PointValid = false;
    std::int32_t PointIndex = 0;
    std::int32_t PointCount = 0;
    std::int32_t Line = 0;
    std::int32_t Value = 0;
};

class TDliFeatureCoordinator {
public:
    // Session, palette and workspace are not owned and must outlive the coordinator; a missing one
    // raises EArgumentNilException. Registers the three window factories.
    TDliFeatureCoordinator(TEditorSession* ASession, const TAtariPalette* APalette, TDliWorkspaceController* AWorkspace,
                           TDliFeatureUiPort AUi, TDliFeatureHostPort AHost, TDliFeatureWindowOptions AOptions = {});
    // Unregisters the windows, then frees them.
    ~TDliFeatureCoordinator();
    TDliFeatureCoordinator(const TDliFeatureCoordinator&) = delete;
    TDliFeatureCoordinator& operator=(const TDliFeatureCoordinator&) = delete;

    TDliWorkspaceController& Workspace() const { return *FWorkspace; }
    IDliFeatureWindow* Window(TWorkWindowId AId) const;
    void ConfigureIcons(TIconColorMode AMode, TColor AColor);

    // Window factories; nothing happens when the window exists.
    void CreateWindow(TWorkWindowId AId);

    // Only in the graphics workspace.
    void EditColors(int AInitialLine);
    void ShowGradients();
    void ShowPaths();
    bool ColorWindowVisible() const;
    void CloseColorWindow();
    void RefreshWindow(TWorkWindowId AId);
    // Every visible window.
    void RefreshWindows();
    // The screen the windows rate the lines on follows the documents without an edit of the DLI
    // data (drawing that changes rows' character sets, the players, the mode): every visible window
    // given another screen than the one it rates on is brought up to date. Asked again from inside a
    // window's refresh, it finds that window up to date.
    void FollowScreen();

    // Window events.
    void WindowBeforeChange();
    void WindowChanged();
    void HighlightLines(int AStartLine, int AEndLine, bool AVisible);
    void PathEditorChanged(int AAutomationIndex, int APointIndex, bool AVisible);
    void PreviewAutomation(const TDliAutomation* AAutomation);
    // Refused, with the screen named, when the target screen has no room for the copy.
    void CopyAutomationToScreen(const TDliAutomation* AAutomation);
    std::optional<std::string> CopyRefusal(const TDliAutomation& AAutomation, std::uint32_t ATargetScreenId) const;

    // The project file's word on the steps of the windows on the active screen's DLI data (see
    // TDliFeatureWindowEvents).
    TDliAutomationRoom AutomationRoom() const;
    std::optional<std::string> AddAutomationRefusal(const TDliAutomation& AAutomation, std::string_view AStep) const;
    // AProgram in place of the live program and ARemoved (if any) taken from the active screen.
    std::optional<std::string> ReplaceProgramRefusal(const TDliColorProgram& AProgram, const TDliAutomation* ARemoved,
                                                     std::string_view AStep) const;
    void WindowClosed(TWorkWindowId AId);
    void HandleWindowDockAction(TWorkWindowId AId, TWorkspaceDockAction AAction);

    // The program every view draws: the screen's manual program merged with its automations, or
    // a preset preview. Belongs to the coordinator or the session; not to be kept across edits.
    const TDliColorProgram* ActiveRenderProgram();
    TAtariColorRegisters EffectiveColorRegistersForLine(int ALine);
    // The registers of every image line after ActiveRenderProgram, for a paint that needs many
    // lines: one merge and one pass instead of one per line.
    void BuildLineRegisterCache(TDliLineRegisterCache& ACache);
    TAtariColorRegisters BaseColorRegisters() const;

    // Entries and their markers on the character-rows bar.
    int EntryIndexAtLine(int ALine) const;
    int EntryIndexAtHeaderY(int Y, int& ALine) const;
    TDliColorEntry* EnsureEntryAtLine(int ALine, const TAtariColorRegisters& ARegisters);
    // A line that already has an entry is only selected: no undo step, no change.
    void AddEntryAtLine(int ALine);
    void BeginMarkerDrag(int AEntryIndex, int ALine);
    void UpdateMarkerDrag(int Y);
    void EndMarkerDrag();
    void ShowMarkerHint(TDliColorEntry* AEntry, TPoint AScreenPos);
    void HideMarkerHint();
    void ClearHighlight();
    void HighlightTimerTick();
    void HintTimerTick();

    // The P/M path on the canvas; X and Y in canvas pixels of the display area.
    TDliPathStatus BuildPathStatus();
    void DrawPathEditor(TCanvas& ACanvas);
    bool AddPathPointAtMouse(int X, int Y);
    // Each answers whether the canvas must leave the event alone.
    bool HandlePathMouseDown(TDliMouseButton AButton, TShiftState AShift, int X, int Y);
    bool HandlePathMouseMove(TShiftState AShift, int X, int Y);
    bool HandlePathMouseUp(TDliMouseButton AButton);

    int PixelScreenWidth() const;
    int PixelScreenHeight() const;
    int ActiveImageHeight() const;

private:
    bool HasActiveScreen() const;
    // The active screen's DLI data as the project file counts it.
    TProjectFileTotals ActiveScreenDli() const;
    TDliWindowData WindowData() const;
    bool SelectedPathTrack(bool APreferPreview, const TDliAutomation*& AAutomation,
                           const TDliAutomationTrack*& ATrack) const;
    int PathPointIndexAtMouse(int X, int Y) const;
    bool PathValueAtMouseForEditor(int X, int Y, int& AValue, int& ALine) const;
    void PreviewPathPoint(int ALine, int AValue);
    int PixelAspectX() const;
    bool WindowVisible(TWorkWindowId AId) const;
    void Run(const std::function<void()>& ASlot) const;

    TEditorSession* FSession;
    const TAtariPalette* FPalette;
    TDliWorkspaceController* FWorkspace;
    TDliFeatureUiPort FUi;
    TDliFeatureHostPort FHost;
    TDliFeatureWindowOptions FOptions;
    TDliColorProgram FEffectiveProgram;
    std::array<std::unique_ptr<IDliFeatureWindow>, 3> FWindows;
    // The screen each window was last given; none before it was given data.
    std::array<std::optional<std::optional<TDliScreenTiming>>, 3> FShownScreens;
};

} // namespace orvik

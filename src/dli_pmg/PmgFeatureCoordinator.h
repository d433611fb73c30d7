#pragma once
// Runs player/missile editing for the main window: the PMG window with its one undo step per
// visit, the object edited on the canvas and the solo view, and every PMG edit on the graphics
// canvas (painting bits, selecting, clipboard, transforms, moving blocks, dragging positions).
// Canvas positions map to native PMG lines and object bits line by line through the registers
// the DLI program sets.
//
// Plain C++: the PMG window and the window coordinator are the main window's, reached through
// TPmgFeatureHostPort; the rest of the main window through TPmgFeatureUiPort. Empty slots are
// skipped.
#include "canvas/MainCanvasController.h"
#include "dli_pmg/PmgCanvasGeometry.h"
#include "dli_pmg/PmgCanvasOverlay.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/WorkspaceCommandController.h"
#include "platform/ShiftState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvik {

class TAtariPalette;
class TCanvas;
class TDliColorProgram;
class TEditorSession;

struct TPmgFeatureUiPort {
    std::function<void()> PushUndo;
    std::function<void()> CaptureActiveScreen;
    std::function<void()> UpdateSlotPanels;
    std::function<void()> UpdateModeSpecificControls;
    std::function<void()> UpdateEditButtons;
    std::function<void()> RefreshDliWindows;
    std::function<void()> RefreshScreenPreview;
    std::function<void()> InvalidateCanvas;
    std::function<void()> InvalidateCanvasAndThumbnail;
    std::function<void()> InvalidateViews;
    std::function<void()> UpdateStatus;
    std::function<void()> SaveSettings;
    std::function<void(bool AValue)> SetSettingsButtonDown;
    std::function<int()> QueryPixelScreenWidth;
    std::function<int()> QueryPixelScreenHeight;
    std::function<TDrawTool()> QueryDrawTool;
    std::function<void()> ClearActiveControl;
    std::function<void()> EnsureKeyboardCursor;
    std::function<void()> FreeMoveBlock;
    // The selection in image pixels.
    std::function<TRect()> QueryActiveRect;
};

// The PMG window as the coordinator sees it.
class IPmgFeatureWindow {
public:
    virtual ~IPmgFeatureWindow() = default;
    // Binds the palette and document again; fires no edit events.
    virtual void UpdateData(const TAtariPalette* APalette, TPmgDocument* APmg) = 0;
};

struct TPmgFeatureWindowEvents {
    std::function<void()> OnBeforeChange;
    // APreviewOnly: a position or width typed in an object control.
    std::function<void(bool APreviewOnly)> OnChanged;
    std::function<void()> OnClose;
};

struct TPmgFeatureHostPort {
    std::function<void(std::function<void()> AFactory)> RegisterFactory;
    std::function<void()> UnregisterWindow;
    // Builds the window and registers it with the window coordinator (synchronise step:
    // SynchronizeWindow).
    std::function<std::unique_ptr<IPmgFeatureWindow>(const TPmgFeatureWindowEvents& AEvents)> CreateWindow;
    std::function<bool(const std::function<void()>& ABeforeShow)> ShowWindowNear;
    std::function<void()> HideWindow;
    std::function<void()> WindowClosed;
    std::function<bool()> WindowVisible;
    std::function<bool()> IsGraphicsWorkspace;
    // The merged DLI program every view draws; the screen's own program when empty.
    std::function<const TDliColorProgram*()> ActiveRenderProgram;
    // A position set by a path automation is edited in the paths window.
    std::function<void(int AAutomationIndex)> OpenAutomationPath;
};

enum class TPmgFeatureOperationStatus : std::uint8_t {
    pfosNoChange, pfosChanged, pfosLocked, pfosNoRange, pfosClipboardEmpty, pfosRotationDoesNotFit
};

class TPmgFeatureCoordinator {
public:
    // Session, palette, workspace and canvas are not owned and must outlive the coordinator; a
    // missing one raises EArgumentNilException.
    TPmgFeatureCoordinator(TEditorSession* ASession, const TAtariPalette* APalette,
                           TPmgWorkspaceController* AWorkspace, TMainCanvasController* AMainCanvas,
                           TPmgFeatureUiPort AUi, TPmgFeatureHostPort AHost);
    ~TPmgFeatureCoordinator();
    TPmgFeatureCoordinator(const TPmgFeatureCoordinator&) = delete;
    TPmgFeatureCoordinator& operator=(const TPmgFeatureCoordinator&) = delete;

    TPmgWorkspaceController& Workspace() const { return *FWorkspace; }
    IPmgFeatureWindow* Window() const { return FWindow.get(); }

    // Window.
    void CreatePmgWindow();
    void SynchronizeWindow();
    bool WindowVisible() const;
    void ToggleWindow();
    void HideWindow();
    void RefreshWindow();
    void WindowBeforeChange();
    void WindowChanged(bool APreviewOnly);
    void PmgWindowClosed();
    // After the window was docked or floated from its title bar.
    void WindowDocked();

    // Object choice: 0..3 players, 4..7 missiles; the same object again switches editing off.
    void ToggleEditObject(int ATag);
    void ToggleSolo();
    bool CanvasEditActive() const;

    // Registers and mapping.
    TDliPmgRegisters BaseRegisters() const;
    TDliPmgRegisters EffectiveRegistersForLine(int ALine) const;
    int NativeLineToDisplayImageY(int ALine) const;
    bool NativeLineToScreenRect(int ALine, int& ATop, int& ABottom) const;
    bool ScreenYToNativeLine(int Y, int& ALine) const;
    bool ScreenPixelYToNativeLine(int ARow, int& ALine) const;
    int SubXForPixel(TPoint APixel, TPoint AKeyboardCursor) const;
    bool PixelCoordAtMouse(int X, int Y, TPoint& APixel, int& ANativeLine, int& ASubX) const;
    bool NativeBitIndexAtSubX(int ASubX, int ANativeLine, int& ABitIndex) const;
    bool CursorScreenRect(TPoint APixel, TPoint AKeyboardCursor, bool AKeyboardCursorValid, TRect& ARect) const;
    TRect NativeRectToImageRect(int ABitLeft, int ABitRight, int ALineTop, int ALineBottom) const;
    TRect NativeRectToSelectionRect(int ABitLeft, int ABitRight, int ALineTop, int ALineBottom) const;
    bool ActiveNativeRect(int& ABitLeft, int& ABitRight, int& ALineTop, int& ALineBottom) const;
    bool HposSegmentAtMouse(int X, int Y, TPmgHposSegment& ASegment) const;

    // Painting: one undo step per stroke, pushed at the first bit that really changes.
    bool PaintBitAt(TPoint APixel, bool AValue);
    bool HandlePaintMouseDown(TEditorMouseButton AButton, int X, int Y);
    bool HandlePaintMouseMove(TShiftState AShift, int X, int Y);
    void FinishPaintStroke();
    bool DrawAtKeyboardCursor(bool AValue);

    // Edit commands on the active object.
    TPmgFeatureOperationStatus ClearActiveScope(bool ASelectionOnly);
    bool CopyRectToClipboard(const TRect& ARect);
    TPmgFeatureOperationStatus CutRectToClipboard(const TRect& ARect);
    TPmgFeatureOperationStatus PasteClipboardAt(int ALeft, int ATop);
    TPmgFeatureOperationStatus ApplyTransform(const TWorkspaceCommandPlan& APlan);
    bool WholeObjectRange(int& ABitLeft, int& ABitRight, int& ALineTop, int& ALineBottom) const;
    bool ScopeRange(bool ASelectionOnly, int& ABitLeft, int& ABitRight, int& ALineTop, int& ALineBottom) const;

    // Move and selection tools.
    bool HandleMoveMouseDown(TEditorMouseButton AButton, int X, int Y);
    bool HandleMoveMouseMove(TShiftState AShift, int X, int Y);
    bool HandleMoveMouseUp(TEditorMouseButton AButton, int X, int Y);
    bool MouseToImagePixel(int X, int Y, bool ARequireInside, TPoint& APixel) const;
    TRect NormalizedSelectionRect(TPoint A, TPoint B) const;
    bool BlockMoveTargetAtPixel(TPoint APixel, int& ABitLeft, int& ALineTop) const;

    // Drawing from the paint pass: the block being moved and the outline of a dragged position.
    void DrawMovePreview(TCanvas& ACanvas, bool AToolIsMove) const;
    // Canvas rectangles of the set bits of the block being moved, at its preview place, each on
    // the span its own line has; empty without a block.
    TCanvasRectArray MovePreviewBitRects() const;
    void DrawHposDragPreview(TCanvas& ACanvas, bool AToolIsMove) const;

private:
    int PixelScreenWidth() const;
    int PixelScreenHeight() const;
    TDrawTool CurrentDrawTool() const;
    int HardwareAspectX() const;
    int DisplayWidth() const;
    int DisplayHeight() const;
    int LinesPerRow() const;
    bool HasImage() const;
    int ImageHeight() const;
    const TAtariScreenGeometry& Geometry() const;
    TPmgDocument* Document() const;
    bool EnabledDocument() const;
    bool ToolPaints() const;
    // The screen's own DLI program, without automations.
    const TDliColorProgram* ManualProgram() const;
    int SubXForPixel(TPoint APixel, TPoint AKeyboardCursor, int AAspect) const;

    // The registers of every image line as the DLI program (with its automations merged) sets
    // them. Building it merges the automations, so a caller asking about many lines builds it once.
    struct TLineRegisters {
        TDliPmgRegisters Base{};
        TDliLinePmgRegisterCache Lines;
        int ImageHeight = 0;
        // Clamped to the image; the base registers without image.
        TDliPmgRegisters At(int ALine) const;
    };
    TLineRegisters LineRegisters() const;
    TDliPmgRegisters RegistersForDisplayRow(int ARow) const;
    TDliPmgRegisters RegistersForDisplayRow(int ARow, const TLineRegisters& ARegisters) const;
    // The same as the public ones, for a paint or a pointer step that maps many ranges.
    TRect NativeRectToImageRect(int ABitLeft, int ABitRight, int ALineTop, int ALineBottom,
                                const TLineRegisters& ARegisters) const;
    bool BlockMoveTargetAtPixel(TPoint APixel, const TLineRegisters& ARegisters, int& ABitLeft, int& ALineTop) const;

    // Where the active object's bits lie on every display row, fixed for the length of one block
    // command: the commands visit every pixel of a rectangle (the whole picture without a
    // selection) and look each row up here.
    struct TPixelMapping {
        struct TRow {
            bool HasLine = false;
            int Line = 0;
            TPmgObjectSpan Span;
        };
        bool Enabled = false;
        int DisplayWidth = 0;
        int Aspect = 1;
        TPoint KeyboardCursor;
        std::vector<TRow> Rows; // one per display row
    };
    TPixelMapping PixelMapping() const;
    // The bit and native line under a display pixel of an enabled document; false off the objects.
    bool BitAtPixel(TPoint APixel, const TPixelMapping& AMapping, int& ABit, int& ALine) const;
    bool PixelValue(TPoint APixel, const TPixelMapping& AMapping) const;
    bool SetPixelValue(TPoint APixel, bool AValue, const TPixelMapping& AMapping);
    bool CopyRectToClipboard(const TRect& ARect, const TPixelMapping& AMapping);
    void RefreshToolControls();
    void FinishBlockEdit();
    void Call(const std::function<void()>& ASlot) const
    {
        if (ASlot) ASlot();
    }

    TEditorSession* FSession;
    const TAtariPalette* FPalette;
    TPmgWorkspaceController* FWorkspace;
    TMainCanvasController* FMainCanvas;
    TPmgFeatureUiPort FUi;
    TPmgFeatureHostPort FHost;
    std::unique_ptr<IPmgFeatureWindow> FWindow;
    bool FWindowUndoPushed = false;
};

} // namespace orvik

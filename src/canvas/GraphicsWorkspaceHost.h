#pragma once
// Pixel editing on the main canvas of the graphics workspace: the program's own block clipboard,
// cut, copy and paste, block transforms, masks from the picture, colour remapping and the tool
// runs, and the canvas input (layers, pointer, scalpel, keyboard cursor, keys). The session's
// documents change in place; each operation returns a plan of what the window must refresh, and
// undo, invalidation and status go through callbacks. The player/missile and stamp workspaces
// live above this library and are reached through ports.
#include "canvas/EditorKeyAction.h"
#include "canvas/EditorMouseController.h"
#include "canvas/EditorToolController.h"
#include "canvas/EditorViewport.h"
#include "canvas/MainCanvasController.h"
#include "model/AtariGraphicsModes.h"
#include "model/BrushDefinition.h"
#include "model/DrawingToolPatterns.h"
#include "model/DrawingTools.h"
#include "model/EditorCommands.h"
#include "model/EditorWorkspaceState.h"
#include "model/Geometry.h"
#include "model/ScalpelSelection.h"
#include "model/SelectionRegion.h"
#include "model/WorkspaceCommandController.h"
#include "platform/ShiftState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace orvik {

class TCharacterDocument;
class TEditorSession;
class TMapTileDefinition;

using TGraphicsSyncCharacterDocument = std::function<void(bool AForce)>;
// True when a character or tile stamp source is ready; an empty slot counts as ready.
using TGraphicsPrepareCharacterStamp = std::function<bool()>;

// The player/missile workspace as the host needs it; empty slots are skipped.
struct TGraphicsPmgWorkspacePort {
    TEditorMouseSimpleCallback EndMoveGesture;
    TEditorMouseSimpleCallback ClearCursorDetails;
    std::function<void(std::int32_t ANativeLine, std::int32_t ASubX)> SetCursorDetails;
    // True, with both values, when the cursor's native line and sub-pixel x are valid.
    std::function<bool(std::int32_t& ANativeLine, std::int32_t& ASubX)> CursorDetails;
};

// The character stamp source; empty slots stamp nothing, and an empty tile query means the
// selected characters are stamped.
struct TGraphicsStampPort {
    std::function<bool(const TMapTileDefinition* AActiveTile)> StampSourceUsesTile;
    std::function<bool(TCharacterDocument* ADocument, TAtariGraphicsMode AMode, TPoint APixel)>
        ApplySelectedCharacterToCell;
    std::function<bool(TCharacterDocument* ADocument, TAtariGraphicsMode AMode, const TMapTileDefinition* ATile,
                       TPoint APixel)>
        ApplySelectedTileToCharacterCells;
};

// A bar laid over an edge of the scroll box: false while hidden, else its bounds in the scroll
// box's client coordinates.
using TGraphicsViewportBand = std::function<bool(TRect& ABounds)>;

enum class TGraphicsToolInvalidation : std::uint8_t { gtiNone, gtiAll, gtiImageRect };

struct TGraphicsToolUiPlan {
    bool Handled = false;
    bool Changed = false;
    bool MarkCharacterCellDirty = false;
    bool SchedulePreview = false;
    bool RefreshCharacterPreview = false;
    bool InvalidateThumbnail = false;
    TGraphicsToolInvalidation Invalidation = TGraphicsToolInvalidation::gtiNone;
    TRect ImageRect;
    bool UpdateStatus = false;
};

enum class TGraphicsMutationStatus : std::uint8_t { gmsNone, gmsChanged, gmsRotatedSelectionOutsideImage };

struct TGraphicsMutationUiPlan {
    TGraphicsMutationStatus Status = TGraphicsMutationStatus::gmsNone;
    bool CommitImageChange = false;
    bool SyncCharacters = false;
    bool ResizeCanvas = false;
    bool UpdateSelection = false;
    TRect SelectionRect;
    bool SchedulePreview = false;
    bool FlushPreview = false;
    bool RefreshCharacterPreview = false;
    bool InvalidateViews = false;
    bool UpdateStatus = false;
};

struct TGraphicsDragToolResult {
    TToolEditTarget EditTarget = TToolEditTarget::tetPixels;
    bool ImageChanged = false;
    TRect ChangedRect;
    bool FiveColorAttributeConflict = false;
    std::vector<TFiveColorCellAttributeIntent> FiveColorCellIntents;
};

// What one tool run draws with. ShiftFill serves the point tools, Filled the shape tools.
struct TGraphicsToolSettings {
    TDrawTool Tool = TDrawTool::dtPoint;
    bool EditPixels = true; // false: the mask is edited
    bool MaskValue = true;  // the bit written into the mask
    TBrushDefinition* BrushDefinition = nullptr;
    TDrawingPatternSource PatternSource = TDrawingPatternSource::dpsColor;
    TBrushPatternAnchor PatternAnchor = TBrushPatternAnchor::bpaCanvas;
    std::int32_t SprayDensity = 1;
    std::int32_t SprayRadius = 1;
    bool ShiftFill = false;
    bool Filled = false;
};

// Layers above the picture; each handler returns whether it took the event. Empty slots are
// skipped.
using TGraphicsExportMouseDownHandler =
    std::function<bool(TEditorMouseButton AButton, std::int32_t X, std::int32_t Y)>;
using TGraphicsExportMouseMoveHandler = std::function<bool(std::int32_t X, std::int32_t Y)>;
using TGraphicsExportMouseUpHandler = std::function<bool(TEditorMouseButton AButton)>;
using TGraphicsLayerMouseDownHandler =
    std::function<bool(TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y)>;
using TGraphicsLayerMouseMoveHandler = std::function<bool(TShiftState AShift, std::int32_t X, std::int32_t Y)>;
using TGraphicsLayerMouseUpHandler = std::function<bool(TEditorMouseButton AButton)>;
using TGraphicsPmgMouseDownHandler = std::function<bool(TEditorMouseButton AButton, std::int32_t X, std::int32_t Y)>;
using TGraphicsPmgMouseUpHandler = std::function<bool(TEditorMouseButton AButton, std::int32_t X, std::int32_t Y)>;
using TGraphicsPmgFinishHandler = std::function<void()>;
using TGraphicsPointerCursorHandler = std::function<void(std::int32_t X, std::int32_t Y)>;
// For a canvas mouse position: whether a player/missile cell lies there, with its native line,
// sub-pixel x and cursor pixel.
using TGraphicsPmgCursorLocator = std::function<bool(std::int32_t X, std::int32_t Y, std::int32_t& ANativeLine,
                                                     std::int32_t& ASubX, TPoint& ACursorPixel)>;
// Draws (1) or erases (0) player/missile pixels at the keyboard cursor.
using TGraphicsPmgDrawHandler = std::function<void(std::int32_t AValue, const TEditorKeyAction& AAction)>;

struct TGraphicsLayerInputHandlers {
    TGraphicsExportMouseDownHandler ExportMouseDown;
    TGraphicsExportMouseMoveHandler ExportMouseMove;
    TGraphicsExportMouseUpHandler ExportMouseUp;
    TGraphicsLayerMouseDownHandler DliMouseDown;
    TGraphicsLayerMouseMoveHandler DliMouseMove;
    TGraphicsLayerMouseUpHandler DliMouseUp;
    TGraphicsPointerCursorHandler UpdatePointerCursor;
    TGraphicsPmgMouseDownHandler PmgMoveMouseDown;
    TGraphicsLayerMouseMoveHandler PmgMoveMouseMove;
    TGraphicsPmgMouseUpHandler PmgMoveMouseUp;
    TGraphicsPmgMouseDownHandler PmgPaintMouseDown;
    TGraphicsLayerMouseMoveHandler PmgPaintMouseMove;
    TGraphicsPmgFinishHandler FinishPmgPaintStroke;
};

struct TGraphicsMouseUpPlan {
    bool UpdateSelection = false;
    bool SyncCharacters = false;
    bool SchedulePreview = false;
    bool FlushPreview = false;
    bool RefreshCharacterPreview = false;
};

struct TGraphicsCursorMoveResult {
    bool Moved = false;
    TPoint OldCursor;
    bool OldCursorValid = false;
};

struct TGraphicsKeyRouteResult {
    bool Handled = false;
    bool ExecutedGenericAction = false;
    bool DeletedAtCursor = false;
};

class TGraphicsWorkspaceHost {
public:
    // Session and canvas controller are borrowed and required (EArgumentNilException); the view
    // may be absent.
    TGraphicsWorkspaceHost(TEditorSession* ASession, TMainCanvasController* AMainCanvas,
                           TGraphicsPmgWorkspacePort APmgWorkspace, TGraphicsStampPort AStampWorkspace,
                           ICanvasScrollView* AView = nullptr);
    TGraphicsWorkspaceHost(const TGraphicsWorkspaceHost&) = delete;
    TGraphicsWorkspaceHost& operator=(const TGraphicsWorkspaceHost&) = delete;

    void AttachControls(ICanvasScrollView* AView) { FView = AView; }
    void AttachViewportBands(TGraphicsViewportBand ACharacterRows, TGraphicsViewportBand AScreenInfo,
                             TGraphicsViewportBand ADliTiming);
    void AttachMutationCallbacks(TGraphicsSyncCharacterDocument ASyncCharacterDocument,
                                 TEditorMouseSimpleCallback ASchedulePreview, TEditorMouseSimpleCallback AFlushPreview);
    // The spray's draws; empty uses the program's generator. A seam for tests, which draw in a
    // known order.
    void SetRandomSource(TRandomIntSource ARandom) { FRandom = std::move(ARandom); }

    // State the main window reads and sets around its own input handling.
    bool GetBrushStrokeActive() const { return FBrushStrokeState.Active; }
    bool GetBrushStrokeFromKeyboard() const { return FBrushStrokeState.FromKeyboard; }
    TPoint GetBrushStrokeOrigin() const { return FBrushStrokeState.Origin; }
    bool StrokeUndoPushed() const { return FStrokeUndoPushed; }
    void SetStrokeUndoPushed(bool AValue) { FStrokeUndoPushed = AValue; }
    bool TransparentBlockPreview() const { return FTransparentBlockPreview; }
    void SetTransparentBlockPreview(bool AValue) { FTransparentBlockPreview = AValue; }
    bool KeyboardStrokeInput() const { return FKeyboardStrokeInput; }
    void SetKeyboardStrokeInput(bool AValue) { FKeyboardStrokeInput = AValue; }
    std::uint16_t KeyboardDrawKey() const { return FKeyboardDrawKey; }
    void SetKeyboardDrawKey(std::uint16_t AValue) { FKeyboardDrawKey = AValue; }
    const TClipboardBlock* ClipboardBlock() const { return FClipboardBlock.get(); }
    const TClipboardBlock* MoveBlock() const { return FMoveBlock.get(); }
    std::int32_t ScalpelNodeDragIndex() const { return FScalpelNodeDragIndex; }
    TScalpelInputMode ScalpelMode() const { return FScalpelMode; }
    bool ScalpelMagneticConnectedOnly() const { return FScalpelMagneticConnectedOnly; }
    // A seam for tests: how the running polygon joins the selection, back to replace once it ends.
    TScalpelSelectionOperation ScalpelOperation() const { return FScalpelOperation; }
    // The selection's bounds, or the whole picture without a selection.
    TRect ActiveRect() const;

    // Block operations. A rectangle equal to the bounds of a mask-kind selection means that
    // selection; any other rectangle means itself.
    void ReplaceClipboardBlock(std::unique_ptr<TClipboardBlock> ABlock);
    std::unique_ptr<TClipboardBlock> CaptureRectToBlock(const TRect& ARect) const;
    bool CopyImageSelection(const TRect& ARect, bool AEditPixels);
    void FreeMoveBlock();
    void ClearRectContent(const TRect& ARect);
    void PasteBlockAt(const TClipboardBlock* ABlock, std::int32_t ALeft, std::int32_t ATop,
                      std::int32_t ATransparentPixel);
    void PasteClipboardAt(std::int32_t ALeft, std::int32_t ATop, std::int32_t ATransparentPixel);
    TGraphicsMutationUiPlan BeginClipboardPaste();
    // The operations below that change the picture push undo only when they will change
    // something: a failed or empty one leaves the undo and redo stacks alone.
    TGraphicsMutationUiPlan CutImageSelectionWithPlan(const TRect& ARect, const TEditorMouseSimpleCallback& APushUndo,
                                                      bool AEditPixels);
    TGraphicsMutationUiPlan ExecuteImageTransform(TImageTransformKind AKind, TPoint ADelta,
                                                  const TEditorMouseSimpleCallback& APushUndo);
    TGraphicsMutationUiPlan GenerateMaskFromImage(std::int32_t ABorder, const TEditorMouseSimpleCallback& APushUndo);
    // AMap[v] is the new value of pixel value v = 0..AMaxIndex.
    TGraphicsMutationUiPlan RemapImageColors(std::span<const std::uint8_t> AMap, std::int32_t AMaxIndex,
                                             const TEditorMouseSimpleCallback& APushUndo);

    // Tool runs. The first point of a stroke pushes undo, later ones do not until the stroke
    // flag is cleared (at every press and release); every drag pushes once.
    TToolPointExecutionResult ExecutePointTool(const TRect& AActiveRect, const TGraphicsToolSettings& ASettings,
                                               const TEditorMouseSimpleCallback& APushUndo, TPoint APoint);
    TGraphicsToolUiPlan ExecuteToolAtPixel(const TRect& AActiveRect, const TGraphicsToolSettings& ASettings,
                                           const TEditorMouseSimpleCallback& APushUndo,
                                           const TGraphicsSyncCharacterDocument& ASyncCharacterDocument,
                                           const TGraphicsPrepareCharacterStamp& APrepareCharacterStamp,
                                           const TMapTileDefinition* AActiveTile, bool AOccurrenceOverlayVisible,
                                           TPoint APoint);
    TGraphicsDragToolResult ExecuteDragTool(const TRect& AActiveRect, const TGraphicsToolSettings& ASettings,
                                            TPoint AStartPoint, TPoint AEndPoint,
                                            const TEditorMouseSimpleCallback& APushUndo);
    TGraphicsToolUiPlan ExecuteDragToolWithPlan(const TRect& AActiveRect, const TGraphicsToolSettings& ASettings,
                                                TPoint AStartPoint, TPoint AEndPoint,
                                                const TGraphicsSyncCharacterDocument& ASyncCharacterDocument,
                                                const TEditorMouseSimpleCallback& APushUndo);
    void FinishBrushStroke();

    // Input. Layers get an event first; only one that no layer took reaches MouseDown, MouseMove
    // or MouseUp. X, Y are canvas positions as the layers expect them.
    bool DispatchLayerMouseDown(TEditorWorkspaceState AWorkspace, TEditorMouseButton AButton, TShiftState AShift,
                                std::int32_t X, std::int32_t Y,
                                const TMainCanvasWorkspaceInputHandlers& AWorkspaceHandlers,
                                const TGraphicsLayerInputHandlers& ALayerHandlers) const;
    bool DispatchLayerMouseMove(TEditorWorkspaceState AWorkspace, TShiftState AShift, std::int32_t X, std::int32_t Y,
                                const TMainCanvasWorkspaceInputHandlers& AWorkspaceHandlers,
                                const TGraphicsLayerInputHandlers& ALayerHandlers) const;
    bool DispatchLayerMouseUp(TEditorWorkspaceState AWorkspace, TEditorMouseButton AButton, TShiftState AShift,
                              std::int32_t X, std::int32_t Y,
                              const TMainCanvasWorkspaceInputHandlers& AWorkspaceHandlers,
                              const TGraphicsLayerInputHandlers& ALayerHandlers) const;

    // AImageMouse: canvas units relative to the playfield, after grid snapping; ARawMouse: the
    // paint box position (a press) or the screen position (moves of a view pan).
    void MouseDown(TEditorMouseButton AButton, TShiftState AShift, TPoint AImageMouse, TPoint ARawMouse,
                   std::int32_t APixelWidth, std::int32_t APixelHeight, bool AEditPixels, TDrawTool ATool,
                   std::uint8_t& AMaskToolValue, const TEditorMouseCallbacks& ACallbacks);
    void MouseMove(TShiftState AShift, TPoint AImageMouse, TPoint ARawMouse, std::int32_t APixelWidth,
                   std::int32_t APixelHeight, bool AEditPixels, TDrawTool ATool, std::uint8_t& AMaskToolValue,
                   const TEditorMouseCallbacks& ACallbacks);
    TGraphicsMouseUpPlan MouseUp(TShiftState AShift, TPoint AImageMouse, std::int32_t APixelWidth,
                                 std::int32_t APixelHeight, bool AEditPixels, TDrawTool ATool,
                                 const TEditorMouseCallbacks& ACallbacks);

    // Forwarded to the canvas controller; nothing without a view.
    void BeginViewPan(std::int32_t X, std::int32_t Y);
    void UpdateViewPan(std::int32_t X, std::int32_t Y);
    void EndViewPan();

    // Scalpel.
    void SetScalpelMode(TScalpelInputMode AMode);
    void SetScalpelMagneticConnectedOnly(bool AValue);
    // In polygon mode during a gesture the pointer's pixel follows as a rubber-band point.
    TScalpelContour GetScalpelContour() const;
    std::int32_t GetScalpelNodeCount() const;
    bool CancelScalpelGesture();
    bool CompleteScalpelPolygon(TPoint AImageMouse, std::int32_t APixelWidth, std::int32_t APixelHeight,
                                const TEditorMouseCallbacks& ACallbacks);
    void ResetGestureState();

    // Keyboard cursor.
    void EnsureKeyboardCursor(const TRect& AVisibleRect, std::int32_t AWidth, std::int32_t AHeight);
    TGraphicsCursorMoveResult MoveKeyboardCursor(std::int32_t ADx, std::int32_t ADy, bool APmgCanvas,
                                                 bool ACharacterStamp, std::int32_t AImageWidth,
                                                 std::int32_t AImageHeight, std::int32_t AScreenWidth,
                                                 std::int32_t AScreenHeight, std::int32_t ACharacterWidth,
                                                 std::int32_t ACharacterHeight);
    // APaintRect in paint box coordinates; AMouseScreenPos lets the synthetic mouse move after a
    // scroll be ignored.
    bool EnsureCursorVisible(const TRect& APaintRect, TPoint AMouseScreenPos);
    bool UpdatePmgCursorAtMouse(std::int32_t X, std::int32_t Y, const TGraphicsPmgCursorLocator& ALocateCursor,
                                const TEditorMousePointCallback& AInvalidatePixel,
                                const TEditorMouseSimpleCallback& AUpdateStatus);

    // Keys.
    bool HandleKeyAction(TCanvasFocus AFocus, std::int32_t AMaxColorSlot, const TEditorKeyCallbacks& AKeyCallbacks,
                         std::uint8_t& AMaskToolValue, bool AEditingMask, const TEditorKeyAction& AAction);
    // AToolAboveMove: the tool is neither dtSelect nor dtMove.
    TGraphicsKeyRouteResult DispatchKeyAction(TEditorWorkspaceState AWorkspace, TCanvasFocus AFocus,
                                              const TGraphicsPmgDrawHandler& APmgDrawAtCursor,
                                              const TEditorKeyCallbacks& AKeyCallbacks,
                                              const TMainCanvasWorkspaceInputHandlers& AWorkspaceHandlers,
                                              std::uint8_t& AMaskToolValue, bool AEditingMask, bool AToolAboveMove,
                                              bool APmgCanvasEditActive, const TEditorKeyAction& AAction,
                                              std::int32_t AMaxColorSlot);

private:
    // Whether ARect stands for the current mask-kind selection.
    bool IsMaskRegionRect(const TRect& ARect) const;
    TSelectionRegion ToolRegion(const TRect& AActiveRect) const;
    bool CharacterMode() const;
    bool CopyInto(const TRect& ARect, bool AEditPixels, std::unique_ptr<TClipboardBlock>& AHeldBlock) const;
    bool CutInto(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, bool AEditPixels,
                 std::unique_ptr<TClipboardBlock>& AHeldBlock) const;
    // The interaction state and session fields a pointer decision works on, applied back after.
    struct TPointerRun {
        TMainCanvasInteractionState State;
        TPoint Cursor;
        bool CursorValid = false;
        bool Modified = false;
        std::int32_t ActiveSlot = 0;
    };
    TPointerRun CapturePointerRun() const;
    TEditorMouseContext PointerContext(TPointerRun& ARun, std::uint8_t& AMaskToolValue, std::int32_t APixelWidth,
                                       std::int32_t APixelHeight, bool AEditPixels, TDrawTool ATool,
                                       const TEditorMouseCallbacks& ACallbacks);
    void ApplyPointerRun(const TPointerRun& ARun);
    bool ScalpelGestureRunning(TDrawTool ATool) const;
    void ScalpelMouseDown(TEditorMouseButton AButton, TShiftState AShift, TPoint APixel,
                          const TEditorMouseCallbacks& ACallbacks);
    void InvalidateContour(const TRect& ABefore, const TEditorMouseCallbacks& ACallbacks) const;
    void FinishScalpelShape(const TSelectionRegion& AShape);
    void EndScalpelGesture(bool ARestorePrevious);
    std::vector<std::uint8_t> ColorIndexMap() const;

    TEditorSession* FSession;
    TMainCanvasController* FMainCanvas;
    TGraphicsPmgWorkspacePort FPmgWorkspace;
    TGraphicsStampPort FStampWorkspace;
    ICanvasScrollView* FView;
    TGraphicsViewportBand FCharacterRowsControl;
    TGraphicsViewportBand FScreenInfoControl;
    TGraphicsViewportBand FDliTimingControl;
    std::unique_ptr<TClipboardBlock> FClipboardBlock;
    std::unique_ptr<TClipboardBlock> FMoveBlock;
    bool FStrokeUndoPushed = false;
    bool FTransparentBlockPreview = false;
    TToolPointStrokeState FBrushStrokeState;
    bool FKeyboardStrokeInput = false;
    std::uint16_t FKeyboardDrawKey = 0;
    TScalpelContour FScalpelContour;
    TSelectionRegion FScalpelPreviousSelection;
    TScalpelInputMode FScalpelMode = TScalpelInputMode::simFreehand;
    bool FScalpelMagneticConnectedOnly = true;
    TScalpelSelectionOperation FScalpelOperation = TScalpelSelectionOperation::ssoReplace;
    bool FScalpelNodeDragActive = false;
    std::int32_t FScalpelNodeDragIndex = -1;
    TGraphicsSyncCharacterDocument FSyncCharacterDocument;
    TEditorMouseSimpleCallback FSchedulePreview;
    TEditorMouseSimpleCallback FFlushPreview;
    TRandomIntSource FRandom;
};

} // namespace orvik

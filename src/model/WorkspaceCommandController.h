#pragma once
// The edit commands of the main window (undo, redo, clipboard, mirror, roll, rotate, mask
// inversion, clear, character attribute, the selection-tool toggle) apply to whichever workspace
// is active. Planners turn a command and a few facts about the current state into a plan: what
// applies, where, or why not; they touch no document. Executors carry a ready plan out on the
// model. The caller shows messages; the executors that change the session's picture also come as
// command executors, so that the command runner asks, pushes undo and notifies around them.
#include "model/CharacterAttributeTools.h"
#include "model/CharacterGraphics.h"
#include "model/DrawingTools.h"
#include "model/EditorCommandRunner.h"
#include "model/EditorCommands.h"
#include "model/EditorSession.h"
#include "model/Geometry.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"
#include "model/TileGraphics.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvik {

enum class TWorkspaceEditCommand : std::uint8_t {
    wecUndo, wecRedo, wecCopy, wecCut, wecPaste, wecMirrorHorizontal, wecMirrorVertical, wecRollLeft, wecRollRight,
    wecRollUp, wecRollDown, wecRotateLeft, wecRotateRight, wecInvertMask
};

enum class TWorkspaceCommandTarget : std::uint8_t { wctSession, wctImage, wctPmg, wctCharacterGrid, wctWorldMap };

enum class TImageTransformKind : std::uint8_t {
    itkMirrorHorizontal, itkMirrorVertical, itkRoll, itkRotateLeft, itkRotateRight, itkInvertMask
};

struct TWorkspaceCommandPlan {
    bool Supported = false;
    TWorkspaceCommandTarget Target = TWorkspaceCommandTarget::wctSession;
    bool HasTransform = false;
    TImageTransformKind TransformKind = TImageTransformKind::itkMirrorHorizontal;
    TPoint RollDelta;
};

enum class TClearImageAction : std::uint8_t { ciaNone, ciaImage, ciaMask, ciaPmg, ciaAll };

struct TClearImageOption {
    TClearImageAction Action = TClearImageAction::ciaNone;
    bool SelectionOnly = false;
};

struct TClearOperationMessage {
    bool Required = false;
    bool Confirmation = false;
    std::string TextKey;
    std::string DefaultText;
};

struct TCharacterAttributeMessage {
    bool Required = false;
    std::string TextKey;
    std::string DefaultText;
};

enum class TClearImagePlanStatus : std::uint8_t { cpsNone, cpsReady, cpsNoSelection, cpsPmgDisabled };

struct TClearImagePlan {
    TClearImagePlanStatus Status = TClearImagePlanStatus::cpsNone;
    TClearImageAction Action = TClearImageAction::ciaNone;
    TRect Rect; // picture pixels
    bool SelectionOnly = false;
};

enum class TCharacterAttributePlanStatus : std::uint8_t {
    capsNone, capsReady, capsNotCharacterMode, capsNoGrid, capsNoSelection, capsNoCursorCell
};

struct TCharacterAttributePlan {
    TCharacterAttributePlanStatus Status = TCharacterAttributePlanStatus::capsNone;
    bool OnGrid = false; // the action goes to a cell grid rather than the character screen
    TRect Rect;          // pixels for the screen, cells for a grid
};

enum class TImageTransformPlanStatus : std::uint8_t { itpsReady, itpsEmptyRect, itpsDoesNotFit };

struct TImageTransformPlan {
    TImageTransformPlanStatus Status = TImageTransformPlanStatus::itpsReady;
    TImageTransformKind Kind = TImageTransformKind::itkMirrorHorizontal;
    TRect SourceRect;
    TRect TargetRect;
    TPoint RollDelta;
    bool ResizeImage = false;
};

enum class TSelectionToolWorkspaceKind : std::uint8_t { stwGraphicsCanvas, stwTileGrid, stwMapGrid, stwWorldMap };

struct TSelectionToolToggleState {
    TSelectionToolWorkspaceKind WorkspaceKind = TSelectionToolWorkspaceKind::stwGraphicsCanvas;
    bool HasSelection = false;
    TDrawTool CurrentTool = TDrawTool::dtPoint;
    TDrawTool PreviousNonSelectionTool = TDrawTool::dtPoint;
    bool CharacterMode = false;
    bool PmgEditActive = false;
};

struct TSelectionToolTogglePlan {
    bool ClearSelection = false;
    bool SwitchTool = false;
    TDrawTool Tool = TDrawTool::dtPoint;
    bool RefreshOnly = false;
};

TWorkspaceCommandPlan PlanWorkspaceEditCommand(TWorkspaceEditCommand ACommand, std::int32_t ARollStep,
                                               bool AWorldMapActive, bool ACharacterGridActive, bool APmgEditActive);

TClearImagePlan PlanClearImage(const TClearImageOption& AOption, bool AHasSelection, const TRect& ASelectionRect,
                               bool APmgEnabled, std::int32_t AImageWidth, std::int32_t AImageHeight);
TClearOperationMessage ClearPlanMessage(const TClearImagePlan& APlan);
// Pixels become 0 and/or mask bits clear over the plan's rectangle, clipped to the picture.
bool ExecuteClearPlanRect(const TClearImagePlan& APlan, TPixelImage* AImage, TMaskLayer* AMask);
// The same for the selected pixels of the region; an empty region clears the plan's rectangle.
bool ExecuteClearPlanSelection(const TClearImagePlan& APlan, TPixelImage* AImage, TMaskLayer* AMask,
                               const TSelectionRegion& ARegion);

// What the attribute command looks at besides its option.
struct TCharacterAttributeContext {
    bool CharacterMode = false;
    // A tile or screen-layout workspace is current, and whether it has a grid.
    bool GridWorkspace = false;
    bool GridPresent = false;
    bool HasSelection = false;
    TRect SelectionRect;
    bool CursorValid = false;
    TPoint CursorCell;
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
};

TCharacterAttributePlan PlanCharacterAttribute(const TCharacterAttributeOption& AOption,
                                               const TCharacterAttributeContext& AContext);
TCharacterAttributeMessage CharacterAttributePlanMessage(const TCharacterAttributePlan& APlan);
bool ExecuteCharacterAttributePlan(const TCharacterAttributePlan& APlan, TCharacterAttributeAction AAction,
                                   TCharacterDocument* ADocument, TCharacterCellGrid* AGrid);

TImageTransformPlan PlanImageTransform(TImageTransformKind AKind, const TRect& ARect, std::int32_t AImageWidth,
                                       std::int32_t AImageHeight, bool AHasSelection, TPoint ARollDelta);
// A rotation succeeds when it turned exactly the planned target rectangle.
bool ExecuteImageTransformPlan(const TImageTransformPlan& APlan, TPixelImage* AImage, TMaskLayer* AMask);

bool ApplyCharacterGridTransform(const TWorkspaceCommandPlan& APlan, TCharacterCellGrid* AGrid, const TRect& ARect,
                                 const TCharacterCellRef& AFillCell, bool& AResized, TRect& AResultRect);

// The held block is replaced only when the copy succeeds.
bool CopyImageToClipboardBlock(std::unique_ptr<TClipboardBlock>& AHeldBlock, const TPixelImage* AImage,
                               const TMaskLayer* AMask, const TRect& ARect);
bool CutImageToClipboardBlock(std::unique_ptr<TClipboardBlock>& AHeldBlock, TPixelImage* AImage, TMaskLayer* AMask,
                              const TRect& ARect);

TSelectionToolTogglePlan PlanSelectionToolToggle(const TSelectionToolToggleState& AState);

// The executors above as command executors on the session's documents. Each reports the parts and
// the picture region it changed, or nothing; the plan and the selection are copied, the session
// and the grid must outlive the executor.
// A region given clears its selected pixels, none clears the plan's rectangle.
TEditorCommandExecutor ClearPlanExecutor(const TClearImagePlan& APlan, TEditorSession& ASession,
                                         const TSelectionRegion* ARegion);
// The confirmation of a ready plan, looked up by its key; empty when the plan asks nothing.
std::string ClearPlanQuestion(const TClearImagePlan& APlan);
// A grid change is reported as AGridPart (the tile data or the screen context) without region:
// its rectangle is in cells.
TEditorCommandExecutor CharacterAttributePlanExecutor(const TCharacterAttributePlan& APlan,
                                                      TCharacterAttributeAction AAction, TEditorSession& ASession,
                                                      TCharacterCellGrid* AGrid, TEditorSessionChangePart AGridPart);

} // namespace orvik

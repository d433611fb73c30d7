#pragma once
// The cell edits of the tile editor, the map editor and the screen-layout view: stamping and
// spraying, single cells, lines, rectangles, tile and flood fills, block moves, the cell
// clipboard with its movable paste preview, and mirror, roll and rotate. The planners below decide
// from plain facts; TTileMapCellCommands carries the edits out on the edited grid and owns the
// state of a gesture (its undo step, the block being moved, the paste preview). Everything of the
// main window comes through the port.
#include "characters/CharacterSelectionRange.h"
#include "model/CharacterGridClipboard.h"
#include "model/DialogAcceptCheck.h"
#include "model/EditorWorkspaceState.h"
#include "model/Geometry.h"
#include "model/SelectionRegion.h"
#include "model/StampSourceKind.h"
#include "model/TileGraphics.h"
#include "model/WorkspaceCommandController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

class TEditorSession;
class TMapWorkspaceController;
class TStampWorkspaceController;
class TTileWorkspaceController;

// Every slot may be empty and is then skipped. Without WorkspaceState the state reads as
// ewsGraphics; an empty ChoosePasteMode accepts the current mode.
struct TTileMapCellCommandsPort {
    std::function<TEditorWorkspaceState()> WorkspaceState;
    std::function<TMapTileDefinition*()> ActiveTile;
    std::function<TCharacterMap*()> ActiveMap;

    // One undo snapshot, right before the first change of an edit.
    std::function<void()> BeforeChange;
    // Makes the rest of the main window catch up after a grid edit.
    std::function<void()> CommitGridChange;
    // Copies the character chosen in the character-set preview into the stamp controller.
    std::function<void()> SyncSelectedCharacter;
    std::function<void(int AToolIndex)> SelectTool;
    std::function<void()> SaveSettings;
    // The character-set preview's range and the picture's selection.
    std::function<void(std::unique_ptr<TCharacterSelectionRange>& ARange, TSelectionRegion& ASelection)>
        QueryTileCreationSelection;

    std::function<void()> UpdateCaption;
    std::function<void(bool AInvalidate)> UpdateCanvasSize;
    std::function<void()> UpdateStatus;
    std::function<void()> InvalidateViews;
    std::function<void()> RefreshTilePreview;
    std::function<void()> SelectCurrentTile;
    // The paste-mode dialog: false when cancelled.
    std::function<bool(TCharacterCellPasteMode ACurrent, TCharacterCellPasteMode& AMode)> ChoosePasteMode;
};

// ---- Planners -------------------------------------------------------------------------------

// Bresenham, both ends included, in drawing order.
std::vector<TPoint> PlanGridLineCells(TPoint AStart, TPoint AEnd);
// The outline (or every cell when filled) of the rectangle spanned by two corner cells, rows
// top to bottom.
std::vector<TPoint> PlanGridRectangleCells(TPoint AStart, TPoint AEnd, bool AFilled);
// One wrap, not a modulo: below 0 the last tile, at or past the count the first.
int WrapTileIndex(int ACurrent, int ADelta, int ACount);
// The part of a AWidth x AHeight block placed at ADest that lies on the grid; the selection after a
// move or a paste.
TRect PlacedBlockRect(TPoint ADest, int AWidth, int AHeight, int AGridWidth, int AGridHeight);
// The character cells covering a picture rectangle, clamped to the screen's cells.
TRect CellsCoveringPixels(const TRect& APixels, int ACellWidth, int ACellHeight, int AScreenWidth, int AScreenHeight);

enum class TGridPasteAction : std::uint8_t { gpaEmptyClipboard, gpaPasteNow, gpaChooseMode };

struct TGridPastePlan {
    TGridPasteAction Action = TGridPasteAction::gpaEmptyClipboard;
    TPoint Position; // the cursor, else the selection's top-left, else (0,0)
};

// A tile takes the block at once; a map or screen layout asks for the paste mode and shows a preview.
TGridPastePlan PlanGridPaste(bool AClipboardHasData, bool AMapGrid, bool ACursorValid, TPoint ACursor,
                             bool AHasSelection, const TRect& ASelectionRect);

// ---- Executors ------------------------------------------------------------------------------

class TTileMapCellCommands {
public:
    // The session and the controllers must outlive the object; the port is copied.
    TTileMapCellCommands(TEditorSession& ASession, TStampWorkspaceController& AStampWorkspace,
                         TTileWorkspaceController& ATileWorkspace, TMapWorkspaceController& AMapWorkspace,
                         TTileMapCellCommandsPort APort);
    ~TTileMapCellCommands();
    TTileMapCellCommands(const TTileMapCellCommands&) = delete;
    TTileMapCellCommands& operator=(const TTileMapCellCommands&) = delete;

    // The edited grid and its gesture state, by workspace.
    TEditorWorkspaceState State() const;
    TMapTileDefinition* ActiveTile() const;
    TCharacterMap* ActiveMap() const;
    // The map in the map states, the tile in the tile state, else nullptr.
    TCharacterCellGrid* ActiveGrid() const;
    bool HasGridSelection() const;
    // The selection or the whole grid, intersected with the grid; empty without a grid.
    TRect ActiveGridRect() const;
    TPoint ActiveGridCursor() const;
    TRect ActiveGridSelectionRect() const;
    bool ActiveGridCursorValid() const;
    bool ActiveGridHasSelection() const;
    void SetActiveGridCursor(TPoint ACell);
    void SetActiveGridSelection(const TRect& ARect);
    std::unique_ptr<TCharacterGridClipboardBlock> CaptureGridBlock(const TRect& ARect) const;
    void ClearGridRect(const TRect& ARect);
    void PasteGridBlock(const TCharacterGridClipboardBlock* ABlock, TPoint ADest, TCharacterCellPasteMode APasteMode);

    // A gesture that changes many cells makes one undo step.
    void BeginPaintGesture() { FPaintUndoPushed = false; }
    void EndPaintGesture() { FPaintUndoPushed = false; }
    bool PaintChangePending() const { return FPaintUndoPushed; }
    void EnsurePaintUndo();
    void NotifyBeforeChange();
    // Ends the gesture, drops a move and the paste preview without redrawing.
    void ResetEditingState();

    // Stamps.
    TCharacterCellRef SelectedCharacterCell();
    bool StampSourceUsesTile() const;
    void StampCursorCellRect(TPoint AAnchorCell, TRect& ARect) const;
    void SelectStampSource(TStampSourceKind ASource, bool ASelectStampTool);
    bool ChangeSelectedTile(int ADelta);
    bool StampMapSource(TPoint ACell);
    bool SprayMap(TPoint ACell, int ARadius, int ADensity);
    bool ApplySelectedTileToCharacterCells(TPoint APixel);
    std::string StampSourceStatusText(const std::string& ACharacterAttributeLabel);
    // A tile set to take the tile and a selection (cells, a picture area, chosen characters) to make it of.
    bool CanCreateTileFromSelection();
    // The size in cells of the tile CreateTileFromSelection would make; 0 x 0 when there is nothing
    // to make.
    TUnitSize TileFromSelectionSize(const TCharacterSelectionRange* ACharacterRange,
                                    const TSelectionRegion& AImageSelection);
    // Refused, before anything changes, when the project file could not hold the tile.
    void CreateTileFromSelection(int ATileSetIndex, const std::string& ATileName,
                                 const TCharacterSelectionRange* ACharacterRange,
                                 const TSelectionRegion& AImageSelection);

    // Painting. Each returns whether a cell changed.
    bool SetTileCell(TPoint ACell);
    bool TryPickTileCell(TPoint ACell, TCharacterCellRef& AValue) const;
    bool SetMapCharacterCell(TPoint ACell);
    bool TryPickMapCell(TPoint ACell, TCharacterCellRef& AValue) const;
    bool ApplyMapLine(TPoint AStartCell, TPoint AEndCell);
    bool ApplyMapRectangle(TPoint AStartCell, TPoint AEndCell, bool AFilled);
    bool FillMapRectWithTile(TPoint AStartCell, TPoint AEndCell);
    bool FloodFillMap(TPoint AStartCell);
    bool BeginMapMove(TPoint ACell);
    // A paste that fails puts the source block back, ends the move and shows the error.
    bool CommitMapMove(TRect& AMovedRect);
    void CancelMapMove();
    // A seam for tests.
    bool MoveActive() const { return FMapMoveBlock != nullptr; }

    // Clipboard and transforms.
    void ExecuteGridClipboardCommand(TWorkspaceEditCommand ACommand);
    void ApplyGridTransform(const TWorkspaceCommandPlan& APlan);
    void ResetPastePreview() { FPastePreviewActive = false; }
    void CancelPastePreview();
    void CommitPastePreview();
    bool PastePreviewActive() const { return FPastePreviewActive; }
    TPoint PastePreviewCell() const { return FPastePreviewCell; }
    void SetPastePreviewCell(TPoint ACell) { FPastePreviewCell = ACell; }
    // A seam for tests: the paste mode chosen last, offered first next time.
    TCharacterCellPasteMode PasteMode() const { return FPasteMode; }
    TCharacterGridClipboard& GridClipboard() { return FGridClipboard; }
    const TCharacterGridClipboard& GridClipboard() const { return FGridClipboard; }

private:
    // Where a tile made from the selection takes its cells, and their rectangle (empty: none).
    struct TTileSelectionSource {
        bool Any = false;
        bool FromPicture = false;
        bool FromRange = false;
        const TCharacterCellGrid* Grid = nullptr;
        TRect Rect;
    };
    TTileSelectionSource TileSelectionSource(const TCharacterSelectionRange* ACharacterRange,
                                             const TSelectionRegion& AImageSelection);
    bool IsMapGridState() const;
    void CommitGridChange();
    void UpdateStatus();
    void InvalidateViews();
    void UpdateCaption();
    void UpdateCanvasSize(bool AInvalidate);

    TEditorSession& FSession;
    TStampWorkspaceController& FStampWorkspace;
    TTileWorkspaceController& FTileWorkspace;
    TMapWorkspaceController& FMapWorkspace;
    TTileMapCellCommandsPort FPort;

    TCharacterGridClipboard FGridClipboard;
    bool FPastePreviewActive = false;
    TPoint FPastePreviewCell;
    TCharacterCellPasteMode FPasteMode = TCharacterCellPasteMode::ccpmTargetCharacterSets;
    bool FPaintUndoPushed = false;
    std::unique_ptr<TCharacterGridClipboardBlock> FMapMoveBlock;
};

} // namespace orvik

#pragma once
// Gesture state of the map editor and the screen-layout view: the tile editor's state plus shape
// drags, block moves and a cached check of screen layouts against their character sets.
#include "workspaces/TileWorkspaceController.h"

#include <cstdint>
#include <string>

namespace orvik {

class TCharacterDocument;

enum class TMapPointerDownAction : std::uint8_t {
    mpdaNone, mpdaCancelPaste, mpdaBeginPan, mpdaCommitPaste, mpdaPickCell, mpdaBeginSelection,
    mpdaBeginMoveOrPan, mpdaBeginShape, mpdaFill, mpdaBeginPainting
};

enum class TMapPointerMoveAction : std::uint8_t {
    mpmaNone, mpmaPan, mpmaClearCursor, mpmaMovePastePreview, mpmaUpdateSelection, mpmaUpdateMove,
    mpmaUpdateShape, mpmaPaint, mpmaUpdateCursor
};

// The pointer and the gestures in progress when the pointer moves over the map.
struct TMapPointerMoveState {
    bool PanActive = false;
    bool CellValid = false;
    bool PastePreviewActive = false;
    bool PasteCellChanged = false;
    bool LeftPressed = false;
    bool Selecting = false;
    bool MovingSelection = false;
    bool DraggingShape = false;
    bool ShouldPaint = false;
    bool CursorChanged = false;
};

// The size of the map a project without maps is given.
inline constexpr int DefaultMapWidthChars = 40;
inline constexpr int DefaultMapHeightChars = 24;

class TMapWorkspaceController : public TTileWorkspaceController {
public:
    TMapWorkspaceController();

    void Reset();
    void Activate(const TCharacterCellGrid* AGrid);

    void BeginShape(TPoint ACell);
    void UpdateShape(TPoint ACell);
    void EndShape() { FDraggingShape = false; }

    // An empty source rectangle starts no move.
    void BeginMove(const TRect& ASourceRect, TPoint ACell);
    void UpdateMove(TPoint ACell);
    void EndMove();
    TPoint MoveDestination() const;
    TRect MovePreviewRect() const;

    // Ends every gesture; the selection itself stays.
    void CancelGestures();

    // Rows that mix character sets and cells without a defined character, for screen layouts
    // only. The result is cached per grid content stamp and set signature, and kept for the same
    // map during a paint gesture so the status does not flicker while the user paints.
    void ValidationStatus(const TCharacterMap* AMap, const TCharacterDocument* ADocument, int& AConflictRows,
                          int& AInvalidCells);
    // What the validation cache is keyed by besides the map: changes when a set is added or
    // removed or its used count changes; glyph edits do not. 0 without a document.
    static std::uint64_t CharacterSetSignature(const TCharacterDocument* ADocument);

    static TMapPointerDownAction PlanPointerDown(TGridPointerButton AButton, bool ACellValid,
                                                 bool APastePreviewActive, TDrawTool ATool);
    static TMapPointerMoveAction PlanPointerMove(const TMapPointerMoveState& AState);
    // Adds a DefaultMapWidthChars x DefaultMapHeightChars screen-layout map to a project without
    // maps and clamps the selected index.
    static bool EnsureDefaultMap(TTileProject* AProject, int& ASelectedMapIndex, const std::string& ADefaultName,
                                 const TBeforeChangeProc& ABeforeChange);

    bool DraggingShape() const { return FDraggingShape; }
    TPoint ShapeStartCell() const { return FShapeStartCell; }
    TPoint ShapeCurrentCell() const { return FShapeCurrentCell; }
    bool MovingSelection() const { return FMovingSelection; }
    TPoint MoveStartCell() const { return FMoveStartCell; }
    TPoint MoveCurrentCell() const { return FMoveCurrentCell; }
    const TRect& MoveSourceRect() const { return FMoveSourceRect; }

private:
    void ResetGestureState();
    void ResetValidationCache();

    bool FDraggingShape = false;
    TPoint FShapeStartCell;
    TPoint FShapeCurrentCell;
    bool FMovingSelection = false;
    TPoint FMoveStartCell;
    TPoint FMoveCurrentCell;
    TRect FMoveSourceRect;
    const TCharacterMap* FValidationMap = nullptr; // compared by identity during a gesture only
    std::uint64_t FValidationStamp = 0;
    std::uint64_t FValidationCharacterSignature = 0;
    int FValidationConflictRows = 0;
    int FValidationInvalidCells = 0;
    bool FValidationValid = false;
};

} // namespace orvik

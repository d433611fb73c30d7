#pragma once
// The tile editor, the map editor and the screen-layout view on the main canvas: pointer
// positions become cells, the planners of the tile and map controllers choose an action and the
// feature carries it out; then only what changed is invalidated. Keeps no gesture state of its
// own: gestures live in the controllers and the feature. The feature, the paint box and the main
// window are reached through ports of callbacks, each copied at construction.
#include "canvas/Canvas.h"
#include "canvas/EditorKeyAction.h"
#include "canvas/MainCanvasController.h"
#include "model/AtariColorRegisters.h"
#include "model/CellGridPreview.h"
#include "model/DliColorProgram.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"
#include "model/StampSourceKind.h"
#include "model/TileGraphics.h"
#include "platform/Color.h"
#include "platform/ShiftState.h"
#include "workspaces/TileWorkspaceController.h"

#include <cstdint>
#include <functional>

namespace orvik {

class TAtariPalette;
class TCharacterGridClipboard;
class TCharacterSelectionRange;
class TEditorSession;
class TMapWorkspaceController;
class TStampWorkspaceController;
class TTileMapFeatureCoordinator;

// The view and tool options of the moment, as the main window's controls hold them.
struct TCharacterGridWorkspaceOptions {
    TDrawTool DrawTool = TDrawTool::dtPoint;
    std::int32_t PixelWidth = 1;
    std::int32_t PixelHeight = 1;
    std::int32_t SprayRadius = 1;
    std::int32_t SprayDensity = 100;
    bool FillShape = false;
    bool CharacterOccurrenceVisible = false;
    bool PixelGridVisible = false;
    TColor PixelGridColor = 0;
    bool CharacterGridVisible = false;
    TColor CharacterGridColor = 0;
    bool CharacterAttributeVisible = false;
    TColor SelectionColor = 0;
    TColor CursorColor = 0;
    TColor MaskOverlayColor = 0;
    bool ScreenLayout = false;
    bool DliOverlayVisible = false;
    bool PmgViewVisible = false;
    bool PmgSoloActiveObjectOnly = false;
    TAtariColorRegisters PmgColorRegisters{};
    TDliPmgRegisters PmgRegisters{};
    TAtariScreenGeometry ScreenGeometry{};
    TPoint PlayfieldOffset;
    bool GuidePreviewActive = false;
    std::uint32_t GuidePreviewId = 0;
    std::int32_t GuidePreviewPosition = 0;
    // The theme's window and button-face colours.
    TColor WindowColor = RGBToColor(255, 255, 255);
    TColor FaceColor = RGBToColor(240, 240, 240);
};

// The main window; an empty slot is skipped, an empty query answers false (or nothing).
struct TCharacterGridWorkspaceUiPort {
    std::function<TCharacterGridWorkspaceOptions()> QueryOptions;
    // The range chosen in the character-set preview; not owned.
    std::function<const TCharacterSelectionRange*()> QueryCharacterRange;
    // Paint box coordinates of the press.
    std::function<void(std::int32_t X, std::int32_t Y)> BeginPan;
    // The pointer's paint box coordinates; the window may follow the screen position instead.
    std::function<void(std::int32_t X, std::int32_t Y)> UpdatePan;
    std::function<void()> EndPan;
    std::function<void(int ASetIndex, int ACharacterIndex, bool AAttribute, bool AUpdatePreview)> SelectCharacter;
    std::function<void(int AToolIndex)> SelectTool;
    std::function<void()> SyncScreenLayoutPreview;
    std::function<void()> UpdateStatus;
    std::function<void()> UpdateSelection;
    std::function<void()> EnsureCursorVisible;
    std::function<void()> InvalidateCanvasAndThumbnail;
    std::function<void()> PushUndo;
    std::function<void(std::int32_t X, std::int32_t Y)> SetTextAnchor;
    std::function<bool(TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y)> TextMouseDown;
    std::function<bool(TShiftState AShift, std::int32_t X, std::int32_t Y)> TextMouseMove;
    std::function<bool(TEditorMouseButton AButton)> TextMouseUp;
    std::function<void()> CancelText;
    std::function<void()> DrawTextPreview;
};

// The canvas control drawn on. Without ClientRect the box counts as not yet created.
struct TCharacterGridPaintBoxPort {
    std::function<TRect()> ClientRect;
    std::function<void()> Invalidate;
    // Invalidated without erasing the background.
    std::function<void(const TRect& ARect)> InvalidateRect;
    std::function<void()> Update;
    std::function<void()> SetCapture;
    std::function<void()> ReleaseCapture;
};

// The tile and map feature: the edited grid, its cell edits, the paste preview and the change
// bookkeeping. Empty slots are skipped; an empty query answers false, null or an empty value.
struct TCharacterGridFeaturePort {
    std::function<TMapTileDefinition*()> ActiveTile;
    std::function<TCharacterMap*()> ActiveMap;
    // The map in the map states, the tile in the tile state, else null.
    std::function<TCharacterCellGrid*()> ActiveGrid;

    std::function<bool()> PastePreviewActive;
    std::function<TPoint()> PastePreviewCell;
    std::function<void(TPoint ACell)> SetPastePreviewCell;
    std::function<void()> CancelPastePreview;
    std::function<void()> CommitPastePreview;
    std::function<const TCharacterGridClipboard*()> GridClipboard;

    std::function<void()> BeginPaintGesture;
    std::function<void()> EndPaintGesture;
    std::function<bool()> PaintChangePending;
    // A gesture broken off: cells it already painted are committed first.
    std::function<void()> CancelPaintGesture;
    std::function<void()> CommitGridChange;
    std::function<void(const TRect& ARect)> ClearGridRect;

    std::function<TCharacterCellRef()> SelectedCharacterCell;
    std::function<void(TStampSourceKind ASource, bool ASelectStampTool)> SelectStampSource;
    std::function<bool(TPoint ACell)> StampMapSource;
    std::function<bool(TPoint ACell, int ARadius, int ADensity)> SprayMap;

    std::function<bool(TPoint ACell)> SetTileCell;
    std::function<bool(TPoint ACell, TCharacterCellRef& AValue)> TryPickTileCell;
    std::function<bool(TPoint ACell)> SetMapCharacterCell;
    std::function<bool(TPoint ACell, TCharacterCellRef& AValue)> TryPickMapCell;
    std::function<bool(TPoint AStartCell, TPoint AEndCell)> ApplyMapLine;
    std::function<bool(TPoint AStartCell, TPoint AEndCell, bool AFilled)> ApplyMapRectangle;
    std::function<bool(TPoint AStartCell, TPoint AEndCell)> FillMapRectWithTile;
    std::function<bool(TPoint AStartCell)> FloodFillMap;
    std::function<bool(TPoint ACell)> BeginMapMove;
    std::function<bool(TRect& AMovedRect)> CommitMapMove;
    std::function<void()> CancelMapMove;

    // The tile preview: one tile's thumbnail, and everything after a gesture.
    std::function<void(int ATileSetIndex, int ATileIndex)> InvalidateTile;
    std::function<void()> RefreshTilePreview;
};

// The port filled from the feature coordinator and its cell commands; AFeature must outlive it.
TCharacterGridFeaturePort CharacterGridFeaturePortOf(TTileMapFeatureCoordinator& AFeature);

class TCharacterGridWorkspaceHost {
public:
    // Session, controllers and canvas controller are borrowed and required
    // (EArgumentNilException); without a palette nothing is drawn.
    TCharacterGridWorkspaceHost(TEditorSession* ASession, TStampWorkspaceController* AStampWorkspace,
                                TTileWorkspaceController* ATileWorkspace, TMapWorkspaceController* AMapWorkspace,
                                TMainCanvasController* AMainCanvas, const TAtariPalette* APalette,
                                TCharacterGridFeaturePort AFeature, TCharacterGridPaintBoxPort APaintBox,
                                TCharacterGridWorkspaceUiPort AUi);
    TCharacterGridWorkspaceHost(const TCharacterGridWorkspaceHost&) = delete;
    TCharacterGridWorkspaceHost& operator=(const TCharacterGridWorkspaceHost&) = delete;

    // Cells start GridHeaderHeight pixels below the top of the paint box.
    bool TileCellAtMouse(std::int32_t X, std::int32_t Y, TPoint& ACell) const;
    // ACell keeps the computed cell also outside the map (the shape tools end there); a point left
    // of the map gives a negative column. Above the cells, or without a grid, ACell is untouched.
    bool MapCellAtMouse(std::int32_t X, std::int32_t Y, TPoint& ACell) const;
    void InvalidateMapCell(TPoint ACell, bool AIncludeStamp);

    // ACanvas's clip is the area to repaint; AClientRect is the paint box's client area.
    void DrawTileWorkspace(TCanvas& ACanvas, const TRect& AClientRect);
    void DrawMapWorkspace(TCanvas& ACanvas);

    void TileMouseDown(TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y);
    void TileMouseMove(TShiftState AShift, std::int32_t X, std::int32_t Y);
    void TileMouseUp(TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y);
    void MapMouseDown(TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y);
    void MapMouseMove(TShiftState AShift, std::int32_t X, std::int32_t Y);
    void MapMouseUp(TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y);
    // True when the key was handled.
    bool TileKeyAction(const TEditorKeyAction& AAction);
    bool MapKeyAction(const TEditorKeyAction& AAction);

private:
    TCharacterGridWorkspaceOptions ResolveOptions() const;
    void CellPixelSize(std::int32_t& AWidth, std::int32_t& AHeight) const;
    void InvalidateWorkspace() const;
    void UpdateWorkspaceNow() const;
    void RefreshAfterKeyAction() const;
    bool PaintMapCellWithTool(TPoint ACell, const TCharacterGridWorkspaceOptions& AOptions) const;
    void InvalidateSelectedTile() const;
    bool PastePreviewActive() const;
    bool UsesTileStamp() const;
    void DrawPastePreview(TCanvas& ACanvas, const TCharacterGridWorkspaceOptions& AOptions);

    TEditorSession* FSession;
    TStampWorkspaceController* FStampWorkspace;
    TTileWorkspaceController* FTileWorkspace;
    TMapWorkspaceController* FMapWorkspace;
    TMainCanvasController* FMainCanvas;
    const TAtariPalette* FPalette;
    // One raster reused by every grid paint.
    TCharacterPreviewBuffer FPreviewBuffer;
    TCharacterGridFeaturePort FFeature;
    TCharacterGridPaintBoxPort FPaintBox;
    TCharacterGridWorkspaceUiPort FUi;
};

} // namespace orvik

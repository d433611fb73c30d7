#pragma once
// The geometry of the main canvas: the zoom and its memory per workspace, the pixel aspect, the
// conversions between canvas points, screen pixels (the image with its overscan border) and image
// pixels, the paint box size, the scroll ranges and the six strips that float over the scroll box
// around the canvas, zooming about the mouse, centring, keeping the keyboard cursor in view and
// the middle-button view pan. The scroll box and paint box are reached through ICanvasScrollView,
// the zoom combo, the strips and the features that are not built yet through the port.
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "model/DrawingTools.h"
#include "model/EditorWorkspaceState.h"
#include "model/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>

namespace orvik {

class ICanvasScrollView;
class TAtariPalette;
class TCharacterCellGrid;
class TCharacterMap;
class TDliWorkspaceController;
class TEditorSession;
class TGraphicsWorkspaceHost;
class TMainCanvasController;
class TMapTileDefinition;
class TMapWorkspaceController;
class TScreenDocument;
class TTileWorkspaceController;
class TWorkspaceStateController;
class TWorldMap;
class TWorldMapWorkspaceController;

// The form's zoom fields: the zoom in force and the one remembered per workspace (graphics and
// screen layout share the image zoom). Every pointer must be set.
struct TMainViewportZoomState {
    std::int32_t* Current = nullptr;
    std::int32_t* Image = nullptr;
    std::int32_t* Tile = nullptr;
    std::int32_t* Map = nullptr;
    std::int32_t* WorldMap = nullptr;
};

struct TMainViewportLayoutState {
    // May be null: the colour-register bar is hidden then.
    const bool* ColorRegisterBarVisible = nullptr;
    std::int32_t Margin = 4;
    std::int32_t ScreenInfoHeight = 28;
    std::int32_t CharacterHeaderWidth = 32;
    std::int32_t ColorRegisterWidth = 56;
    std::int32_t DliTimingWidth = 72;
    std::int32_t GuideRulerSize = 24;
};

// Every slot may be empty and is then skipped; an empty query answers none, and without the zoom
// item count there is no zoom combo.
struct TMainViewportUiPort {
    std::function<void()> UpdateStatus;
    std::function<void()> UpdateWorldMapBackButton;
    std::function<void()> ClearActiveControl;
    std::function<void()> UpdateThumbnailSize;

    // The zoom combo; setting its index is the program's change, not the user's.
    std::function<int()> ZoomItemCount;
    std::function<int()> ZoomItemIndex;
    std::function<void(int AIndex)> SetZoomItemIndex;

    // Shows or hides a strip; a shown one gets the rectangle (scroll-box client coordinates),
    // comes to the front and is repainted.
    std::function<void(TMainCanvasStrip AStrip, bool AVisible, const TRect& AClientRect)> PlaceStrip;
    // Whether the active screen's guides show, told with every placing of the strips (the rulers
    // among them): the button that shows and hides them follows the same state as the rulers.
    std::function<void(bool AVisible)> ShowGuidesState;

    std::function<TDrawTool()> QueryDrawTool;
    // Where the mouse is now, in screen coordinates: the move that scrolling the cursor into view
    // makes the system send there is ignored.
    std::function<TPoint()> MouseScreenPosition;

    // Tile and map feature.
    std::function<const TMapTileDefinition*()> ActiveTile;
    std::function<const TCharacterMap*()> ActiveMap;
    std::function<const TCharacterCellGrid*()> ActiveGrid;
    std::function<TRect(TPoint ACell)> StampCursorCellRect;
    // Screen feature.
    std::function<const TWorldMap*()> ActiveWorldMap;
    std::function<const TScreenDocument*()> WorldMapReferenceScreen;
    // PMG feature.
    std::function<bool()> PmgCanvasEditActive;
    std::function<bool(TPoint APixel, TRect& ARect)> PmgCursorScreenRect;
};

// The strips around the canvas and where the paint box and the scroll ranges go.
struct TMainCanvasStripInput {
    TEditorWorkspaceState State = TEditorWorkspaceState::ewsGraphics;
    bool CharacterMode = false;
    std::int32_t CharacterScreenHeight = 0;
    bool HasDliProgram = false;
    std::int32_t ImageHeight = 0;
    bool HasPalette = false;
    bool DliOverlayVisible = false;
    bool DliTimingVisible = false;
    bool ColorRegisterBarVisible = false;
    bool GuidesVisible = false;
    TMainViewportLayoutState Sizes;
    std::int32_t ClientWidth = 0;
    std::int32_t ClientHeight = 0;
    std::int32_t HorzPosition = 0;
    std::int32_t VertPosition = 0;
    std::int32_t PaintBoxWidth = 0;
    std::int32_t PaintBoxHeight = 0;
};

struct TMainCanvasStripLayout {
    bool CharacterRowsShown = false;
    bool DliRowsShown = false;
    bool ColorRegistersShown = false;
    bool DliTimingShown = false;
    bool LeftBarShown = false;
    bool GuidesShown = false;
    std::int32_t LeftBarWidth = 0;
    // The paint box's top left in scroll-box client coordinates.
    TPoint PaintBoxPosition;
    std::int32_t HorzRange = 0;
    std::int32_t VertRange = 0;
    // Where the canvas may show between the strips and the margins, in scroll-box client coordinates.
    TRect CanvasFrame;
    // By TMainCanvasStrip, in scroll-box client coordinates.
    std::array<TRect, MainCanvasStripCount> Strips{};
    std::array<bool, MainCanvasStripCount> StripVisible{};
};

TMainCanvasStripLayout ComputeCanvasStripLayout(const TMainCanvasStripInput& AInput);

// The paint box for a grid of AColumns x ARows cells under a header, with one more point for the
// closing grid line; 1 x 1 without an extent; each side limited to 1..2,147,483,647.
TPoint CanvasPaintBoxSize(bool AHasExtent, std::int64_t AColumns, std::int64_t ARows, std::int64_t ACellWidth,
                          std::int64_t ACellHeight, std::int64_t AHeaderHeight);

class TMainViewportCoordinator {
public:
    // Raises EArgumentNilException without the session, the workspace state or a zoom field.
    TMainViewportCoordinator(TEditorSession* ASession, TAtariPalette* APalette,
                             TWorkspaceStateController* AWorkspaceState, TMainCanvasController* AMainCanvas,
                             TTileWorkspaceController* ATileWorkspace, TMapWorkspaceController* AMapWorkspace,
                             TWorldMapWorkspaceController* AWorldMapWorkspace, TDliWorkspaceController* ADliWorkspace,
                             TMainViewportZoomState AZoomState, TMainViewportLayoutState ALayoutState,
                             TMainViewportUiPort AUi);

    void AttachCanvasView(ICanvasScrollView* AView) { FView = AView; }
    void AttachRenderCoordinator(TMainRenderCoordinator* ARenderCoordinator) { FRender = ARenderCoordinator; }
    // Pans, keeps the keyboard cursor and scrolls it into view; may be null.
    void AttachGraphicsWorkspace(TGraphicsWorkspaceHost* AGraphicsWorkspace) { FGraphicsWorkspace = AGraphicsWorkspace; }

    std::int32_t PixelAspectX() const;
    std::int32_t PixelAspectY() const;
    std::int32_t PixelScreenWidth() const;
    std::int32_t PixelScreenHeight() const;
    // 0 without an image.
    std::int32_t ScreenPixelWidth() const;
    std::int32_t ScreenPixelHeight() const;
    // The screen pixel where image pixel (0, 0) lies.
    TPoint PlayfieldOffset() const;
    TPoint ScreenMouseToImageMouse(std::int32_t X, std::int32_t Y) const;
    TRect VisibleScreenRect() const;
    TRect VisibleImageRect() const;
    void WorldMapCellSize(std::int32_t& AWidth, std::int32_t& AHeight) const;

    void RememberWorkspaceZoom();
    void RestoreWorkspaceZoom();
    void SetZoomByIndex(int AIndex, bool AInvalidate);
    // The zoom combo's own change.
    void ZoomControlChanged();
    // AMousePos in screen coordinates.
    void ZoomAtMouse(std::int32_t AWheelDelta, TPoint AMousePos);
    void CenterMainViewOnScreenPixel(std::int32_t AX, std::int32_t AY);
    void UpdateCanvasSize(bool AInvalidate);
    void UpdateCharacterRowsLayout();
    void LayoutControlChanged() { UpdateCharacterRowsLayout(); }
    // A strip's place as the layout computes it now (scroll-box client coordinates); false while
    // it is hidden or there is no scroll box.
    bool StripBounds(TMainCanvasStrip AStrip, TRect& ABounds) const;
    // The canvas's frame as the layout computes it now (scroll-box client coordinates); false
    // without a scroll box.
    bool CanvasFrame(TRect& AFrame) const;
    void InvalidateViews();
    void InvalidateCanvasAndThumbnail();
    void EnsureKeyboardCursor();
    void EnsureKeyboardCursorVisible();
    void EnsureTileCursorVisible();
    // X, Y: paint box coordinates of the press; later ones screen coordinates.
    void BeginViewPan(std::int32_t X, std::int32_t Y);
    void UpdateViewPan(std::int32_t X, std::int32_t Y);
    void EndViewPan();
    void ClearActiveControl();

private:
    std::int32_t& ZoomSlot(TEditorWorkspaceState AState) const;
    bool HasZoomCombo() const;
    void SetComboIndex(int AIndex);
    TDrawTool CurrentDrawTool() const;
    TMainCanvasStripInput StripInput() const;
    void ApplyCanvasStripLayout(TMainCanvasStripInput AInput);
    bool EnsureCursorVisible(const TRect& APaintRect);
    void ScrolledIntoView(bool AScrolled);

    TEditorSession* FSession;
    TAtariPalette* FPalette;
    TWorkspaceStateController* FWorkspaceState;
    TMainCanvasController* FMainCanvas;
    TTileWorkspaceController* FTileWorkspace;
    TMapWorkspaceController* FMapWorkspace;
    TWorldMapWorkspaceController* FWorldMapWorkspace;
    TDliWorkspaceController* FDliWorkspace;
    TMainViewportZoomState FZoomState;
    TMainViewportLayoutState FLayoutState;
    TMainViewportUiPort FUi;
    ICanvasScrollView* FView = nullptr;
    TMainRenderCoordinator* FRender = nullptr;
    TGraphicsWorkspaceHost* FGraphicsWorkspace = nullptr;
    bool FUpdatingZoom = false;
    bool FUpdatingLayout = false;
};

} // namespace orvik

#pragma once
// The one place that decides what on the main window is repainted and how the canvas and the
// strips around it are painted. Invalidation names view regions, or image rectangles that become
// canvas rectangles with a few points of margin; thumbnail repaints wait for the thumbnail's own
// refresh timer while it runs. Painting builds the canvas presentation anew on each paint from
// the live state and runs the renderer's passes in a fixed order. The coordinator keeps nothing
// between calls but its references; collaborators that are not there are skipped.
#include "canvas/CanvasGuidePresenter.h"
#include "canvas/MainCursorPresenter.h"
#include "mainwindow/MainFormState.h"
#include "model/AtariColorRegisters.h"
#include "model/DliColorProgram.h"
#include "model/DliHardwareLimits.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"
#include "model/TileGraphics.h"
#include "platform/CanvasSurface.h"
#include "platform/Color.h"
#include "platform/EnumSet.h"

#include <cstdint>
#include <functional>

namespace orvik {

class ICanvasScrollView;
class TAtariPalette;
class TBrushDefinition;
class TCanvas;
class TCharacterMap;
class TClipboardBlock;
class TDliWorkspaceController;
class TDrawingToolPatternState;
class TEditorSession;
class TGraphicsWorkspaceHost;
class TMainCanvasController;
class TMapTileDefinition;
class TPmgWorkspaceController;
class TWorkspaceStateController;
class TWorldMap;

// Order fixed: invalidation runs through the members in this order.
enum class TMainViewRegion : std::uint8_t {
    mvrScreenInfo, mvrCharacterRows, mvrDliTiming, mvrGuideRulers, mvrCanvas, mvrTilePreview, mvrThumbnail
};
using TMainViewRegions = TEnumSet<TMainViewRegion, std::uint8_t, 7>;
inline constexpr TMainViewRegions AllMainViewRegions = TMainViewRegions::FromBits(127);

// The paint boxes that float over the canvas's scroll box.
enum class TMainCanvasStrip : std::uint8_t {
    mcsScreenInfo, mcsCharacterRows, mcsDliTiming, mcsGuideCorner, mcsHorizontalRuler, mcsVerticalRuler
};
inline constexpr int MainCanvasStripCount = 6;

// The system colours the strips are painted in, as the active style shows them.
struct TMainSystemColors {
    TColor BtnFace = RGBToColor(240, 240, 240);
    TColor BtnText = RGBToColor(0, 0, 0);
    TColor BtnShadow = RGBToColor(160, 160, 160);
    TColor Highlight = RGBToColor(0, 120, 215);
};

// What a guide ruler shows; painted by the guide controller's ruler painter.
struct TMainGuideRulerPaint {
    TCanvas* Canvas = nullptr;
    TRect ClientRect;
    bool Horizontal = true;
    TCanvasGuideAxisMetrics Axis;
    // Where canvas point 0 of the axis lies in the ruler.
    std::int32_t ContentOrigin = 0;
    TColor BackgroundColor = 0;
    TColor TextColor = 0;
    TColor BorderColor = 0;
    TColor MarkerColor = 0;
    TColor HotMarkerColor = 0;
    std::int32_t MinimumMajorPixels = 0;
    std::int32_t MarkerSize = 0;
};

// The viewport's answers and the form's tool and selection state. Every slot may be empty: the
// pixel sizes then count as 1, the offset and the character range as none, the registers as the
// session's, the bar as hidden and the tool as dtPoint.
struct TMainRenderGeometryPort {
    std::function<std::int32_t()> PixelScreenWidth;
    std::function<std::int32_t()> PixelScreenHeight;
    std::function<std::int32_t()> ScreenPixelHeight;
    // The canvas y of the playfield top, in the character-rows strip's coordinates.
    std::function<std::int32_t()> PlayfieldTopInCharacterHeader;
    std::function<TPoint()> PlayfieldOffset;
    // The current registers with the player colours of the PMG document.
    std::function<TAtariColorRegisters()> BaseColorRegisters;
    std::function<bool()> ColorRegisterBarVisible;
    std::function<TCharacterCursorRange()> QueryCharacterRange;
    // Refreshes the selection tool buttons; runs before every invalidation.
    std::function<void()> UpdateSelectionState;
    std::function<TDrawTool()> QueryDrawTool;
    // The view-mode combo's index, -1 without one.
    std::function<int()> ViewModeIndex;
    std::function<bool()> FillShape;
    // The edit-mode combo shows the pattern (item 0).
    std::function<bool()> PatternSourceSelected;
};

// The controls and the collaborators that the form supplies; every slot may be empty and is then
// skipped (an empty query answers no, none or nothing).
struct TMainRenderPort {
    // Controls.
    std::function<void(TMainCanvasStrip AStrip)> InvalidateStrip;
    std::function<bool()> HasThumbnailPaintBox;
    std::function<void()> InvalidateThumbnailPaintBox;
    // The thumbnail window is visible and its refresh timer runs.
    std::function<bool()> ThumbnailRefreshPending;
    // A canvas point in a strip's coordinates; empty leaves the point as it is.
    std::function<TPoint(TMainCanvasStrip AStrip, TPoint ACanvasPoint)> CanvasPointToStrip;
    // The world-map back button's right edge when it stands on the screen-info strip, else none.
    std::function<bool(std::int32_t& ARight)> WorldMapBackButtonRight;
    std::function<TMainSystemColors()> SystemColors;

    // Tile and map feature.
    std::function<void()> InvalidateTilePreview;
    std::function<TRect(TPoint ACell)> StampCursorCellRect;
    std::function<bool()> StampSourceUsesTile;
    std::function<TCharacterCellRef()> SelectedCharacterCell;
    std::function<const TMapTileDefinition*()> ActiveTile;
    std::function<const TCharacterMap*()> ActiveMap;
    // Screen feature.
    std::function<const TWorldMap*()> ActiveWorldMap;

    // PMG feature.
    std::function<bool()> PmgCanvasEditActive;
    std::function<bool(TPoint APixel, TRect& ARect)> PmgCursorScreenRect;
    std::function<TDliPmgRegisters()> PmgBaseRegisters;
    std::function<void(TCanvas& ACanvas, bool AMoveTool)> DrawPmgHposDragPreview;
    std::function<void(TCanvas& ACanvas, bool AMoveTool)> DrawPmgMovePreview;

    // DLI feature. Without ActiveRenderProgram the screen's own program is shown.
    std::function<const TDliColorProgram*()> DliActiveRenderProgram;
    std::function<TAtariColorRegisters(std::int32_t ALine)> DliEffectiveColorRegistersForLine;
    // The registers of every image line at once, for a paint that needs many lines.
    std::function<void(TDliLineRegisterCache& ACache)> DliLineRegisterCache;
    std::function<void(TCanvas& ACanvas)> DrawDliPathEditor;

    // Text tool, document workflow, guides.
    std::function<void(TCanvas& ACanvas, std::int32_t APixelWidth, std::int32_t APixelHeight, TColor AColor)>
        DrawTextToolPreview;
    std::function<void(TCanvas& ACanvas)> DrawAtariExportFrame;
    std::function<bool()> GuideDragging;
    std::function<std::uint32_t()> GuideDragId;
    std::function<std::int32_t()> GuidePreviewPosition;
    std::function<void(const TMainGuideRulerPaint& APaint)> PaintGuideRuler;
    std::function<void(TCanvas& ACanvas, const TRect& AClientRect, TColor AFace, TColor AShadow)> PaintGuideCorner;

    // The hosts of the other workspaces.
    std::function<void(TCanvas& ACanvas)> DrawTileWorkspace;
    std::function<void(TCanvas& ACanvas)> DrawMapWorkspace;
    std::function<void(TCanvas& ACanvas, TColor ASelectionColor, TColor ACursorColor)> DrawWorldMapWorkspace;
};

class TMainRenderCoordinator {
public:
    // Nothing is validated: a missing collaborator is tested where it is used.
    TMainRenderCoordinator(TEditorSession* ASession, TAtariPalette* APalette, TWorkspaceStateController* AWorkspaceState,
                           TMainCanvasController* AMainCanvas, TDliWorkspaceController* ADliWorkspace,
                           TPmgWorkspaceController* APmgWorkspace, TBrushDefinition* ABrushDefinition,
                           TDrawingToolPatternState* ADrawingPatternState, TMainFormState* AViewState,
                           TMainRenderGeometryPort AGeometry, TMainRenderPort APort,
                           std::int32_t ACharacterHeaderWidth = 32, std::int32_t AColorBarColumnWidth = 6,
                           std::int32_t AGridHeaderHeight = 28);

    // The canvas's scroll box and paint box; null until the window has its controls.
    void AttachCanvasView(ICanvasScrollView* AView) { FView = AView; }
    // Its blocks, scalpel contour and brush stroke are painted; may be null.
    void AttachGraphicsWorkspace(TGraphicsWorkspaceHost* AGraphicsWorkspace) { FGraphicsWorkspace = AGraphicsWorkspace; }

    void InvalidateViewRegions(TMainViewRegions ARegions);
    void InvalidateViews() { InvalidateViewRegions(AllMainViewRegions); }
    void InvalidateCanvasAndThumbnail()
    {
        InvalidateViewRegions({TMainViewRegion::mvrCanvas, TMainViewRegion::mvrThumbnail});
    }
    // ARect in image pixels, right and bottom exclusive; clamped to the image, then the thumbnail
    // is marked. An empty result does nothing.
    void InvalidateImageRect(const TRect& ARect);
    // Unclamped and without marking the thumbnail.
    void InvalidateToolPreviewRect(const TRect& ARect);
    // What the keyboard cursor at the pixel covers.
    void InvalidatePixelCell(TPoint APixel);
    void ClearScrollBoxBackground();

    // Paint handlers: each paints on the given canvas (its clip is the area to repaint) with the
    // control's client rectangle.
    void PaintWorkspace(TCanvas& ACanvas);
    void PaintScreenInfo(TCanvas& ACanvas, const TRect& AClientRect);
    void PaintCharacterRows(TCanvas& ACanvas, const TRect& AClientRect);
    void PaintDliTiming(TCanvas& ACanvas, const TRect& AClientRect);
    void PaintGuideCorner(TCanvas& ACanvas, const TRect& AClientRect);
    void PaintHorizontalGuideRuler(TCanvas& ACanvas, const TRect& AClientRect);
    void PaintVerticalGuideRuler(TCanvas& ACanvas, const TRect& AClientRect);

    // The tool as painting sees it: the character-cell tool only in a character mode.
    TDrawTool CurrentDrawTool() const;

private:
    std::int32_t PixelWidth() const;
    std::int32_t PixelHeight() const;
    TPoint PlayfieldOffset() const;
    TAtariColorRegisters BaseColorRegisters() const;
    TMainSystemColors SystemColors() const;
    bool CharacterMode() const;
    bool PmgCanvasEditActive() const;
    TRect ContentClientRect() const;
    // Maps an image rectangle with the given margins, cuts it to the paint box and invalidates it.
    void InvalidateMappedRect(const TRect& AImageRect, std::int32_t ALeadMargin, std::int32_t ATrailMargin);
    void InvalidateCanvasRect(std::int64_t ALeft, std::int64_t ATop, std::int64_t ARight, std::int64_t ABottom);
    TRect StampCursorPixelRect(TPoint APixel) const;
    void PaintGraphicsCanvas(TCanvas& ACanvas);
    void PaintKeyboardCursor(TCanvas& ACanvas, TDrawTool ATool, bool APmg);
    void PaintGuideRuler(TCanvas& ACanvas, const TRect& AClientRect, bool AHorizontal);
    TPoint CanvasPointToStrip(TMainCanvasStrip AStrip, TPoint APoint) const;
    // The per-line registers over a range of lines: one cache for the whole range.
    std::function<TAtariColorRegisters(std::int32_t ALine)> LineRegisters() const;

    TEditorSession* FSession;
    TAtariPalette* FPalette;
    TWorkspaceStateController* FWorkspaceState;
    TMainCanvasController* FMainCanvas;
    TDliWorkspaceController* FDliWorkspace;
    TPmgWorkspaceController* FPmgWorkspace;
    TBrushDefinition* FBrushDefinition;
    TDrawingToolPatternState* FDrawingPatternState;
    TMainFormState* FViewState;
    TMainRenderGeometryPort FGeometry;
    TMainRenderPort FPort;
    std::int32_t FCharacterHeaderWidth;
    std::int32_t FColorBarColumnWidth;
    std::int32_t FGridHeaderHeight;
    ICanvasScrollView* FView = nullptr;
    TGraphicsWorkspaceHost* FGraphicsWorkspace = nullptr;
    // The DLI timing bar's ratings, worked out again only when the program or the screen changes.
    TDliScreenMissCache FDliScreenMisses;
};

} // namespace orvik

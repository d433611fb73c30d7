#pragma once
// Paints the world map on the main canvas: a thumbnail per placed screen, a red cross for a cell
// naming a deleted screen, a checkerboard for an empty one, an amber mark for a screen whose
// output size differs from the map's first one, then selection, move preview and cursor. Only the
// cells the clip rectangle touches are painted.
#include "canvas/Canvas.h"
#include "model/Geometry.h"
#include "platform/Color.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace orvik {

class TScreenWorldProject;
class TWorldMap;
class TWorldMapWorkspaceController;

// The cached thumbnail of a screen, or null; it must live until the paint ends.
using TWorldMapThumbnailSource = std::function<const TRgbImage*(std::uint32_t AScreenId, bool ACompact)>;

struct TWorldMapPaintContext {
    const TScreenWorldProject* Project = nullptr;
    const TWorldMap* Map = nullptr;
    const TWorldMapWorkspaceController* Controller = nullptr;
    int CellWidth = 0;
    int CellHeight = 0;
    int HeaderHeight = 0;
    TColor SelectionColor = 0;
    TColor CursorColor = 0;
    TColor ButtonFace = 0;
    TColor Window = 0;
    TColor ButtonShadow = 0;
    TWorldMapThumbnailSource Thumbnail;
};

using TWorldMapCanvasRects = std::vector<TRect>;

TRect WorldMapCellCanvasRect(const TRect& ACells, int ACellWidth, int ACellHeight, int AHeaderHeight);
// The cells a pixel rectangle touches, clipped to the map; empty without a map or a cell side.
TRect WorldMapVisibleCellRange(const TWorldMap* AMap, const TRect& AClip, int ACellWidth, int ACellHeight,
                               int AHeaderHeight);
// The canvas rectangles of the cells in ACellRange holding AScreenId, row by row, so that only the
// cells of a changed screen are repainted.
TWorldMapCanvasRects CollectWorldMapScreenRects(const TWorldMap* AMap, std::uint32_t AScreenId,
                                                const TRect& ACellRange, int ACellWidth, int ACellHeight,
                                                int AHeaderHeight);
// Small thumbnails pay off for many or small cells.
bool WorldMapUsesCompactThumbnails(const TRect& AVisibleRange, int ACellWidth, int ACellHeight);

void DrawWorldMapWorkspace(TCanvas& ACanvas, const TWorldMapPaintContext& AContext);

} // namespace orvik

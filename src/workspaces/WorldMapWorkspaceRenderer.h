#pragma once
// Where the world map's cells lie on the canvas, and which of them a repaint touches.
#include "model/Geometry.h"

#include <cstdint>
#include <vector>

namespace orvik {

class TWorldMap;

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

} // namespace orvik

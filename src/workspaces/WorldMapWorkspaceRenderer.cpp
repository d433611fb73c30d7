#include "workspaces/WorldMapWorkspaceRenderer.h"

#include "model/ScreenWorldModel.h"

#include <algorithm>

namespace orvik {

TRect WorldMapCellCanvasRect(const TRect& ACells, int ACellWidth, int ACellHeight, int AHeaderHeight)
{
    return {ACells.Left * ACellWidth, AHeaderHeight + ACells.Top * ACellHeight, ACells.Right * ACellWidth,
            AHeaderHeight + ACells.Bottom * ACellHeight};
}

TRect WorldMapVisibleCellRange(const TWorldMap* AMap, const TRect& AClip, int ACellWidth, int ACellHeight,
                               int AHeaderHeight)
{
    if (AMap == nullptr || ACellWidth <= 0 || ACellHeight <= 0) return {};
    // Floor division: a clip above the header must not round towards row 0 from below.
    auto floorDiv = [](int A, int B) { return A >= 0 ? A / B : -((-A + B - 1) / B); };
    TRect range{floorDiv(AClip.Left, ACellWidth), floorDiv(AClip.Top - AHeaderHeight, ACellHeight),
                floorDiv(AClip.Right + ACellWidth - 1, ACellWidth),
                floorDiv(AClip.Bottom - AHeaderHeight + ACellHeight - 1, ACellHeight)};
    range.Left = std::max(range.Left, 0);
    range.Top = std::max(range.Top, 0);
    range.Right = std::min<int>(range.Right, AMap->WidthScreens());
    range.Bottom = std::min<int>(range.Bottom, AMap->HeightScreens());
    return range;
}

TWorldMapCanvasRects CollectWorldMapScreenRects(const TWorldMap* AMap, std::uint32_t AScreenId,
                                                const TRect& ACellRange, int ACellWidth, int ACellHeight,
                                                int AHeaderHeight)
{
    TWorldMapCanvasRects rects;
    if (AMap == nullptr || AScreenId == 0 || ACellWidth <= 0 || ACellHeight <= 0) return rects;
    const int right = std::min<int>(ACellRange.Right, AMap->WidthScreens());
    const int bottom = std::min<int>(ACellRange.Bottom, AMap->HeightScreens());
    for (int y = std::max(ACellRange.Top, 0); y < bottom; ++y)
        for (int x = std::max(ACellRange.Left, 0); x < right; ++x)
            if (AMap->GetScreenId(x, y) == AScreenId)
                rects.push_back(WorldMapCellCanvasRect({x, y, x + 1, y + 1}, ACellWidth, ACellHeight, AHeaderHeight));
    return rects;
}

bool WorldMapUsesCompactThumbnails(const TRect& AVisibleRange, int ACellWidth, int ACellHeight)
{
    const long long cells = static_cast<long long>(std::max(AVisibleRange.Width(), 0)) *
                            std::max(AVisibleRange.Height(), 0);
    return cells > 128 || ACellWidth < 96 || ACellHeight < 64;
}

} // namespace orvik

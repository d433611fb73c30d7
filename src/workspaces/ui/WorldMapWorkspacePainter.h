#pragma once
// Paints the world map on the main canvas: a thumbnail per placed screen, a red cross for a cell
// naming a deleted screen, a checkerboard for an empty one, an amber mark for a screen whose
// output size differs from the map's first one, then selection, move preview and cursor. Only the
// cells the clip rectangle touches are painted.
#include <QColor>
#include <QPalette>
#include <QRect>

#include <cstdint>
#include <functional>

class QImage;
class QPainter;

namespace orvik {

class TScreenWorldProject;
class TWorldMap;
class TWorldMapWorkspaceController;

// The cached thumbnail of a screen, or null.
using TWorldMapThumbnailSource = std::function<const QImage*(std::uint32_t AScreenId, bool ACompact)>;

struct TWorldMapPaintContext {
    const TScreenWorldProject* Project = nullptr;
    const TWorldMap* Map = nullptr;
    const TWorldMapWorkspaceController* Controller = nullptr;
    int CellWidth = 0;
    int CellHeight = 0;
    int HeaderHeight = 0;
    QColor SelectionColor;
    QColor CursorColor;
    // Button face, window and button shadow.
    QPalette Palette;
    TWorldMapThumbnailSource Thumbnail;
};

void DrawWorldMapWorkspace(QPainter& APainter, const QRect& AClip, const TWorldMapPaintContext& AContext);

} // namespace orvik

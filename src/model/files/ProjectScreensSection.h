#pragma once
// The screens-and-world-maps section of the project file (tag "SWMP"): every screen with all its
// documents, the world maps and, from model 2, the guide lines of every screen. The writer checks
// the whole project before the tag; the reader builds a scratch project, checks it completely and
// only then replaces the target.
#include "model/CanvasGuides.h"
#include "platform/BinaryIO.h"

#include <cstdint>
#include <memory>

namespace orvik {

class TActiveScreenContext;
class TScreenDocument;
class TScreenWorldProject;

inline constexpr char ProjectScreensSectionTag[] = "SWMP";
inline constexpr std::uint16_t ProjectScreensModelVersion = 2;
inline constexpr int ProjectMaxScreens = 4096;
inline constexpr int ProjectMaxWorldMaps = 4096;
inline constexpr std::int64_t ProjectMaxScreenPixels = 67108864;
inline constexpr std::int64_t ProjectMaxWorldMapCells = 16777216;

// What the section holds against the limits above, counted as the writer counts it.
struct TScreensSectionTotals {
    std::int64_t Screens = 0;
    std::int64_t WorldMaps = 0;
    std::int64_t ScreenPixels = 0;
    std::int64_t WorldMapCells = 0;
    bool operator==(const TScreensSectionTotals&) const = default;
    TScreensSectionTotals operator-(const TScreensSectionTotals& AOther) const
    {
        return {Screens - AOther.Screens, WorldMaps - AOther.WorldMaps, ScreenPixels - AOther.ScreenPixels,
                WorldMapCells - AOther.WorldMapCells};
    }
};

// The pixels a screen counts towards ProjectMaxScreenPixels: those of its picture.
std::int64_t ScreensSectionPixels(const TScreenDocument& AScreen);
TScreensSectionTotals MeasureScreensSection(const TScreenWorldProject& AProject);
// As a save of the live document writes it: the active screen counts the live picture, which the
// save stores into it first.
TScreensSectionTotals MeasureScreensSection(const TActiveScreenContext& AContext);
// Raises the writer's message for the first total beyond its limit, in the writer's order.
void CheckScreensSectionTotals(const TScreensSectionTotals& ATotals);
// For a step that adds AAdded to a project holding ANow (a smaller picture adds negative pixels):
// raises, as the writer would, when a total the step makes larger ends beyond its limit. A total
// the step keeps or lowers is never held against it, so what shrinks a project is always allowed.
void CheckScreensSectionGrowth(const TScreensSectionTotals& ANow, const TScreensSectionTotals& AAdded);
// The same for a step on the live document that adds AScreens screens and APixels pixels.
void CheckScreensSectionGrowth(const TActiveScreenContext& AContext, std::int64_t AScreens, std::int64_t APixels);

// A null or empty project writes the flag 0 alone.
void WriteScreensSection(TBinaryWriter& AStream, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId);
// The project read, empty for an absent section; the caller takes it over once the whole file is
// read. AActiveScreenId is 0 unless a present section was read.
std::unique_ptr<TScreenWorldProject> ReadScreensSectionProject(TBinaryReader& AStream, std::uint32_t& AActiveScreenId,
                                                               int AVersion);

// The guide lines of one screen, as the guides block holds them.
void WriteScreenGuides(TBinaryWriter& AStream, const TScreenDocument& AScreen);
void ReadScreenGuides(TBinaryReader& AStream, TScreenDocument& AScreen);
// A guide must lie on the screen's canvas including its overscan.
void CheckGuidePosition(const TScreenDocument& AScreen, TCanvasGuideOrientation AOrientation, std::int32_t APosition);

} // namespace orvik

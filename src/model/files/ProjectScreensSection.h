#pragma once
// The screens-and-world-maps section of the project file (tag "SWMP"): every screen with all its
// documents, the world maps and, from model 2, the guide lines of every screen. The writer checks
// the whole project before the tag; the reader builds a scratch project, checks it completely and
// only then replaces the target. Its limits are those of ProjectFileLimits.h.
#include "model/CanvasGuides.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/BinaryIO.h"

#include <cstdint>
#include <memory>

namespace orvik {

class TScreenDocument;
class TScreenWorldProject;

inline constexpr char ProjectScreensSectionTag[] = "SWMP";
inline constexpr std::uint16_t ProjectScreensModelVersion = 2;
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

#pragma once
// The tile section of the project file (tag "TMAP"): tile sets with their tiles, character maps
// and the background cell. The writer checks only into the checks given it (ProjectFileVerdict.h);
// the reader builds a scratch project and replaces the target only when the whole section was read
// and checked. Its limits are those of ProjectFileLimits.h.
#include "model/files/ProjectFileLimits.h"
#include "platform/BinaryIO.h"

#include <memory>

namespace orvik {

class TProjectFileChecks;
class TTileProject;

inline constexpr char ProjectTileSectionTag[] = "TMAP";

// A null project writes the flag 0 alone; any project (even an empty one) writes the section.
void WriteTileSection(TBinaryWriter& AStream, const TTileProject* ATileProject, TProjectFileChecks* AChecks = nullptr);
// The project read, empty for an absent section; the caller assigns it once the whole file is read.
std::unique_ptr<TTileProject> ReadTileSectionProject(TBinaryReader& AStream);

} // namespace orvik

#pragma once
// Checks the Character Studio makes around an edit: where the edited characters are used (this
// screen, other screens sharing the set, tiles and maps), whether every screen row names an
// existing set, and detaching a private copy of a set.
#include "model/CharacterGraphics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvik {

class TScreenWorldProject;
class TTileProject;

struct TCharacterStudioDependencyReport {
    std::int32_t CharacterSetIndex = 0;
    bool ProtectedSet = false;
    std::uint32_t SharedGroupId = 0;
    std::int32_t SharedScreenCount = 0;
    std::int32_t ScreenCellCount = 0;
    std::int32_t TileCellCount = 0;
    std::int32_t MapCellCount = 0;

    bool IsShared() const { return SharedGroupId != 0; }
    bool HasExternalDependencies() const { return SharedScreenCount > 1 || TileCellCount > 0 || MapCellCount > 0; }
};

// ADocument is the active screen's live document; the project and the tile project may be null.
// Character indices outside 0..127 are ignored.
TCharacterStudioDependencyReport BuildCharacterStudioDependencyReport(
    const TCharacterDocument* ADocument, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
    const TTileProject* ATileProject, int ACharacterSetIndex, const std::vector<int>& ACharacterIndices);

void ValidateScreenRowCharacterSets(const TCharacterDocument* ADocument);

// Appends an unshared, protected copy of the set and points this screen's rows at it; the old set
// stays for the other screens. All or nothing; a document that holds all the sets it may is
// refused, naming the step DetachCharacterSetStep. Returns the new set's index.
std::string DetachCharacterSetStep();
int DetachCharacterSetCopy(TCharacterDocument* ADocument, int ACharacterSetIndex);

} // namespace orvik

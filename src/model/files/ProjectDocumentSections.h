#pragma once
// The sections of the project file that hold one picture's documents: characters, DLI program,
// DLI automations, player/missile graphics and screen geometry. Readers take the file's format
// version and fill in what older versions lack. A null target is read and checked, not stored;
// a failed read leaves the target as it was. Readers expect a MakeProjectReader reader. Their
// limits are those of ProjectFileLimits.h; the writers check only into the checks given them
// (ProjectFileVerdict.h).
#include "model/AtariGraphicsModes.h"
#include "model/DliColorProgram.h"
#include "model/PmgGraphics.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/BinaryIO.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvik {

class TCharacterDocument;
class TDliAutomationCollection;
class TDliColorProgram;
class TProjectFileChecks;

inline constexpr int ProjectPmgSectionSize = 1324;
// Bytes of a DLI entry: line, flag, register mask, 9 values, PMG register mask, 14 values.
inline constexpr std::size_t ProjectDliEntrySize = 2 + 1 + 2 + AtariColorRegisterCount + 2 + DliPmgRegisterCount;

// The part of a character set's source file name that the file keeps: the name without its folder
// (under either separator: files may come from another system).
std::string_view CharacterSetFileName(std::string_view ASourceFileName);
// A character mode and a document with at least one set and a screen.
bool HasCharacterSection(TAtariGraphicsMode AGraphicsMode, const TCharacterDocument* ADocument);
// What the sets of a document take in its character section, as the counting writer counts them:
// their bytes and the longest name they write.
struct TCharacterSetsCount {
    std::int64_t Bytes = 0;
    std::size_t LongestName = 0;
};
TCharacterSetsCount CountCharacterSets(const TCharacterDocument& ADocument);
// The bytes the sets of ADocument take in its character section. A seam for tests that size a
// project; the program counts the file through the writers.
std::int64_t CharacterSetsFileBytes(const TCharacterDocument& ADocument);
// The shared groups of a document's sets, in the order of their first sets: a save spreads the
// open picture's first set of a group to every other member, and the names the members then
// write change the file.
struct TSharedSetGroup {
    std::uint32_t Id = 0;
    // The name its first set writes, and the sets of the group and the names they write together.
    std::size_t FirstName = 0;
    std::int64_t Sets = 0;
    std::int64_t Names = 0;
};
std::vector<TSharedSetGroup> SharedSetGroups(const TCharacterDocument& ADocument);
void WriteCharacterSection(TBinaryWriter& AStream, TAtariGraphicsMode AGraphicsMode,
                           const TCharacterDocument* ADocument, TProjectFileChecks* AChecks = nullptr);
// The document is cleared when the section is absent. Mode and registers are left to the caller.
void ReadCharacterSection(TBinaryReader& AStream, TCharacterDocument* ADocument, int AVersion);

void WriteDliProgramSection(TBinaryWriter& AStream, const TDliColorProgram* AProgram,
                            TProjectFileChecks* AChecks = nullptr);
void ReadDliProgramSection(TBinaryReader& AStream, TDliColorProgram* AProgram, int AVersion);

// Before version 19 nothing is read and the collection is cleared.
void WriteDliAutomationSection(TBinaryWriter& AStream, const TDliAutomationCollection* ACollection,
                               TProjectFileChecks* AChecks = nullptr);
void ReadDliAutomationSection(TBinaryReader& AStream, TDliAutomationCollection* ACollection, int AVersion);

void WritePmgSection(TBinaryWriter& AStream, const TPmgDocument* ADocument);
void ReadPmgSection(TBinaryReader& AStream, TPmgDocument* ADocument, int AVersion);

void WriteScreenGeometry(TBinaryWriter& AStream, const TAtariScreenGeometry& AGeometry);
TAtariScreenGeometry ReadScreenGeometry(TBinaryReader& AStream);

} // namespace orvik

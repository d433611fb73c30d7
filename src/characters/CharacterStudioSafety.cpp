/*
 * Finds where chosen characters of a set are used and gives a screen its own copy of a set. The
 * dependency report adds up cells of the live document, of the project's other screens in the same
 * shared group, and of the tile project. Detaching appends a copy, moves the screen's rows to it
 * and puts the whole document back if a step throws. Row checks run before and after the
 * detaching, since each screen row names its set by index.
 */
#include "characters/CharacterStudioSafety.h"

#include "model/CharacterSetLimit.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <array>

namespace orvik::character_studio_safety_cpp {
namespace {

using TMarkedCharacters = std::array<bool, CharacterSetCapacity>;

void CheckSetIndex(const TCharacterDocument& ADocument, int AIndex)
{
    if (AIndex < 0 || AIndex >= ADocument.CharacterSetCount())
        throw EArgumentOutOfRangeException(AppMessageText("Indeks zestawu znakow jest poza zakresem."));
}

// Counts the cells that show a marked character, looking only at rows that use the given set; the
// same code in another row draws from a different set.
int CountSetCells(const TCharacterDocument& ADocument, int ASetIndex, const TMarkedCharacters& AMarked)
{
    const TCharacterScreen& screen = ADocument.Screen();
    int count = 0;
    for (int y = 0; y < screen.Height(); ++y) {
        if (screen.GetLineCharacterSet(y) != static_cast<std::uint16_t>(ASetIndex)) continue;
        // Bit 7 is masked off because it is not part of the character index: 0x05 and 0x85 both
        // count as character 5.
        for (int x = 0; x < screen.Width(); ++x)
            if (AMarked[screen.GetCell(x, y) & 0x7F]) ++count;
    }
    return count;
}

// The same shared set may have a different index in each document, so it is found by group id.
// Gives -1 when the document has no set of the group.
int FirstSetOfGroup(const TCharacterDocument& ADocument, std::uint32_t AGroupId)
{
    for (int i = 0; i < ADocument.CharacterSetCount(); ++i)
        if (ADocument.GetCharacterSet(i).SharedGroupId() == AGroupId) return i;
    return -1;
}

} // namespace
} // namespace orvik::character_studio_safety_cpp

namespace orvik {

TCharacterStudioDependencyReport BuildCharacterStudioDependencyReport(
    const TCharacterDocument* ADocument, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
    const TTileProject* ATileProject, int ACharacterSetIndex, const std::vector<int>& ACharacterIndices)
{
    namespace local = character_studio_safety_cpp;
    TCharacterStudioDependencyReport report;
    report.CharacterSetIndex = ACharacterSetIndex;
    if (ADocument == nullptr) throw EArgumentNilException(AppMessageText("Brak dokumentu znakowego."));
    local::CheckSetIndex(*ADocument, ACharacterSetIndex);
    const TCharacterSet& set = ADocument->GetCharacterSet(ACharacterSetIndex);
    report.ProtectedSet = set.PreserveOnOptimization();
    report.SharedGroupId = set.SharedGroupId();

    // One flag for each character, so an index listed twice is not counted twice.
    local::TMarkedCharacters marked{};
    for (int index : ACharacterIndices)
        if (index >= 0 && index < CharacterSetCapacity) marked[static_cast<std::size_t>(index)] = true;

    report.ScreenCellCount = local::CountSetCells(*ADocument, ACharacterSetIndex, marked);
    report.SharedScreenCount = 1;
    // Group id 0 means unshared; searching for it would match unrelated unshared sets in other
    // screens.
    if (AProject != nullptr && report.SharedGroupId != 0) {
        int screens = 0;
        for (int i = 0; i < AProject->ScreenCount(); ++i) {
            const TScreenDocument& screen = AProject->GetScreen(i);
            // The active screen's cells were already counted from ADocument, so here it adds to
            // the number of screens but not to the cells.
            if (screen.Id() == AActiveScreenId) {
                ++screens; // stands for the live document and its set
                continue;
            }
            const TCharacterDocument& other = screen.CharacterDocument();
            const int otherSet = local::FirstSetOfGroup(other, report.SharedGroupId);
            if (otherSet < 0) continue;
            ++screens;
            report.ScreenCellCount += local::CountSetCells(other, otherSet, marked);
        }
        // Stays at least 1 for the document at hand, even when no project screen matched.
        report.SharedScreenCount = screens > 0 ? screens : 1;
    }

    if (ATileProject != nullptr) {
        std::vector<TCharacterUsage> usages;
        for (int c = 0; c < CharacterSetCapacity; ++c) {
            if (!marked[static_cast<std::size_t>(c)]) continue;
            ATileProject->FindCharacterUsages(ACharacterSetIndex, c, &usages);
            for (const TCharacterUsage& usage : usages) {
                // Map uses are kept apart; every other kind of use goes to the tile count.
                if (usage.Kind == TCharacterUsageKind::cukMap) ++report.MapCellCount;
                else ++report.TileCellCount;
            }
        }
    }
    return report;
}

void ValidateScreenRowCharacterSets(const TCharacterDocument* ADocument)
{
    if (ADocument == nullptr) throw EArgumentNilException(AppMessageText("Brak dokumentu znakowego."));
    if (ADocument->CharacterSetCount() == 0) throw EArgumentException(AppMessageText("Dokument nie zawiera charsetu."));
    const TCharacterScreen& screen = ADocument->Screen();
    for (int y = 0; y < screen.Height(); ++y) {
        // Indices start at 0, so with 2 sets a row naming set 2 already fails. The value comes
        // from an unsigned type and needs no test below zero.
        const int set = screen.GetLineCharacterSet(y);
        if (set >= ADocument->CharacterSetCount())
            throw EArgumentException(
                AppMessageTextFmt("Wiersz %d ekranu wskazuje nieistniejacy charset %d.", {y, set}));
    }
}

std::string DetachCharacterSetStep() { return AppText("character_studio.safety.edit_copy", "Edytuj kopie"); }

// The checks come first, while nothing has been altered; from the backup on, any exception undoes
// the work.
int DetachCharacterSetCopy(TCharacterDocument* ADocument, int ACharacterSetIndex)
{
    if (ADocument == nullptr) throw EArgumentNilException(AppMessageText("Brak dokumentu znakowego."));
    character_studio_safety_cpp::CheckSetIndex(*ADocument, ACharacterSetIndex);
    ValidateScreenRowCharacterSets(ADocument);
    // The count before the addition is the index the appended copy will have.
    const int newIndex = ADocument->CharacterSetCount();
    // Refused before the whole document is copied for the rollback.
    if (const std::optional<std::string> refusal = CharacterSetCountRefusal(newIndex, 1, DetachCharacterSetStep()))
        throw EArgumentException(*refusal);

    TCharacterDocument backup;
    backup.Assign(ADocument);
    try {
        TCharacterSet& copy = ADocument->AddCharacterSet();
        // The source is looked up after the addition, so no reference to it is held while the list
        // of sets grows.
        copy.Assign(&ADocument->GetCharacterSet(ACharacterSetIndex));
        // Set after Assign, so these values replace whatever came over from the source. Group id 0
        // takes the copy out of sharing, so later reports no longer count other screens for it.
        copy.SetSharedGroupId(0);
        copy.SetPreserveOnOptimization(true);
        copy.SetSourceFileName("");
        TCharacterScreen& screen = ADocument->Screen();
        // With 3 sets and source 1, rows naming 1 now name 3, while rows naming 0 or 2 keep their
        // set.
        for (int y = 0; y < screen.Height(); ++y)
            if (screen.GetLineCharacterSet(y) == static_cast<std::uint16_t>(ACharacterSetIndex))
                screen.SetLineCharacterSet(y, static_cast<std::uint16_t>(newIndex));
        ValidateScreenRowCharacterSets(ADocument);
    } catch (...) {
        // Restores sets and rows together, then passes the same exception on to the caller.
        ADocument->Assign(&backup);
        throw;
    }
    return newIndex;
}

} // namespace orvik

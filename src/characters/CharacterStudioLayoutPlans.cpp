/*
 * Works out what a new layout or a series of variants would do to a character set, without
 * changing the set, and words the report and the questions shown before applying it. Both planners
 * build on AllocateCharacterSlots, which fills the target slots and the overwrite count; an
 * Exception from it becomes a plan that cannot be applied, with the message as its report. The
 * overwrite question draws on a dependency report made beforehand, while the discard question
 * needs the count of working changes the new target would lose.
 */
#include "characters/CharacterStudioLayoutPlans.h"

#include "platform/AppText.h"
#include "platform/Errors.h"

#include <algorithm>

namespace orvik {

namespace character_studio_layout_plans_cpp {

// A failed plan targets nothing and tells why.
template <typename TPlan>
void FailPlan(TPlan& APlan, const Exception& AError)
{
    // The allocation writes straight into the plan, so a failure may leave part of a target
    // behind; clearing it keeps a failed plan from naming slots. The other fields, such as Rows or
    // Frames, stay as they are.
    APlan.Target.clear();
    APlan.OverwriteCount = 0;
    APlan.Report = AError.what();
    APlan.CanApply = false;
}

} // namespace character_studio_layout_plans_cpp

using namespace character_studio_layout_plans_cpp;

// Plans either a move to newly allocated slots or a mere rearrangement of the view, which keeps
// the current slots and overwrites nothing.
TCharacterStudioLayoutPlan PlanCharacterStudioLayout(const TCharacterDocument* ASource, int ACharacterSetIndex,
                                                     const TCharacterSelection& ACurrent,
                                                     const TCharacterStudioLayoutRequest& ARequest)
{
    TCharacterStudioLayoutPlan plan;
    plan.Rows = ARequest.Rows;
    // At least 1, because the view-only branch divides by it.
    const int columns = std::max(ARequest.Columns, 1);
    try {
        if (ARequest.Reallocate) {
            const int count = columns * ARequest.Rows;
            // A block cannot need more slots than one set has: 16 x 8 = 128 still fits, 16 x 9 =
            // 144 is refused. The early return leaves the target empty and CanApply false.
            if (count > CharacterSetCapacity) {
                plan.Report = AppTextFmt("character_studio.layout.too_many",
                                         "Blok zawiera %d znakow; maksymalnie mozna uzyc 128.", {count});
                return plan;
            }
            AllocateCharacterSlots(ASource, ACharacterSetIndex, ARequest.FirstSlot, count, ARequest.FreeSlotsOnly,
                                   plan.Target, plan.OverwriteCount);
            // Slots that are not overwritten count as new: 12 characters with 5 overwritten report
            // 7 new ones.
            plan.Report = AppTextFmt("character_studio.layout.report",
                                     "Znaki: %d | Istniejace sloty: %d | Nowe sloty: %d",
                                     {count, plan.OverwriteCount, count - plan.OverwriteCount});
            plan.CanApply = true;
        } else {
            const int length = static_cast<int>(ACurrent.size());
            plan.Target = ACurrent;
            // Rounds up so that a part-filled last row counts: 10 characters in 4 columns give (10
            // + 3) / 4 = 3 rows. An empty selection gives 0, raised to 1, and CanApply stays
            // false.
            plan.Rows = std::max(1, (length + columns - 1) / columns);
            plan.Report = AppTextFmt("character_studio.layout.view_only_report",
                                     "Tylko uklad widoku: %d znakow, %d kolumn. Indeksy nie zostana zmienione.",
                                     {length, columns});
            plan.CanApply = length > 0;
        }
    } catch (const Exception& e) {
        FailPlan(plan, e);
    }
    return plan;
}

TCharacterStudioVariantsPlan PlanCharacterStudioVariants(const TCharacterDocument* ASource, int ACharacterSetIndex,
                                                         const TCharacterTile& ATile, TAtariGraphicsMode AGraphicsMode,
                                                         const TCharacterVariantOptions& AOptions, int AFirstSlot,
                                                         bool AFreeSlotsOnly)
{
    TCharacterStudioVariantsPlan plan;
    try {
        // Stored in the plan before any slot is sought, as the number of frames decides how many
        // slots are needed.
        plan.Frames = GenerateCharacterVariants(ATile, AGraphicsMode, AOptions);
        const int count = static_cast<int>(plan.Frames.size());
        AllocateCharacterSlots(ASource, ACharacterSetIndex, AFirstSlot, count, AFreeSlotsOnly, plan.Target,
                               plan.OverwriteCount);
        plan.Report = AppTextFmt("character_studio.variants.report", "Klatki: %d | Istniejace sloty: %d | Nowe sloty: %d",
                                 {count, plan.OverwriteCount, count - plan.OverwriteCount});
        plan.CanApply = true;
    } catch (const Exception& e) {
        // Frames already made stay for the preview.
        FailPlan(plan, e);
    }
    return plan;
}

int CharacterStudioVariantColumns(int AFrameCount)
{
    // 0 frames still give 1 column, 5 give 5, and 12 give 8, so the series wraps into a second
    // row.
    return std::clamp(AFrameCount, 1, 8);
}

std::string CharacterStudioSafetySummary(const TCharacterStudioDependencyReport& AReport)
{
    const std::string protection = AReport.ProtectedSet
                                       ? AppText("character_studio.safety.protected", "chroniony")
                                       : AppText("character_studio.safety.unprotected", "niechroniony");
    // Sharing follows the group id alone, so a set with an id is called shared even when the
    // screen count is 1. The id is widened to 64 bits, which holds every unsigned 32-bit value
    // without turning negative.
    const std::string sharing =
        AReport.IsShared()
            ? AppTextFmt("character_studio.safety.shared", "wspoldzielony @%d (%d ekranow)",
                         {static_cast<std::int64_t>(AReport.SharedGroupId), AReport.SharedScreenCount})
            : AppText("character_studio.safety.independent", "niezalezny");
    return AppTextFmt("character_studio.safety.summary", "%s | %s | ekran: %d | tilesy: %d | mapy: %d",
                      {protection, sharing, AReport.ScreenCellCount, AReport.TileCellCount, AReport.MapCellCount});
}

std::string CharacterStudioSafetyDetails(int ACharacterSetIndex, const TCharacterStudioDependencyReport& AReport)
{
    return AppTextFmt("character_studio.safety.details",
                      "Charset: #%d\r\nStan: %s\r\nWystapienia na ekranach: %d\r\nKomorki tilesow: %d\r\nKomorki map: %d",
                      {ACharacterSetIndex, CharacterStudioSafetySummary(AReport), AReport.ScreenCellCount,
                       AReport.TileCellCount, AReport.MapCellCount});
}

bool CharacterStudioNeedsOverwriteQuestion(const TCharacterStudioDependencyReport& AReport, int AOverwriteCount)
{
    // Filling only new slots asks nothing, even in a protected set. Once a character is
    // overwritten, any one of the three conditions is enough.
    return AOverwriteCount >= 1 && (AReport.ProtectedSet || AReport.IsShared() || AReport.HasExternalDependencies());
}

std::string CharacterStudioOverwriteQuestion(const TCharacterStudioDependencyReport& AReport, int AOverwriteCount)
{
    return AppTextFmt("message.character_studio.destructive_dependencies",
                      "Operacja nadpisze %d istniejacych znakow.\r\n%s\r\nKontynuowac?",
                      {AOverwriteCount, CharacterStudioSafetySummary(AReport)});
}

int CharacterStudioDiscardedChanges(const TCharacterEditDocument& ADocument, const TCharacterSelection& ATarget)
{
    // Slots are compared by index, wherever they stand in the target: with changes in 3 and 5 and
    // a target of {5, 6}, only 3 is lost and the count is 1.
    int count = 0;
    for (int i = 0; i < ADocument.SelectionCount(); ++i)
        if (ADocument.IsItemChanged(i) &&
            std::find(ATarget.begin(), ATarget.end(), ADocument.GetSelectionItem(i)) == ATarget.end())
            ++count;
    return count;
}

std::string CharacterStudioDiscardQuestion(int ACount)
{
    return AppTextFmt("message.character_studio.layout_discard",
                      "Nowy uklad usunie robocze zmiany w %d znakach. Kontynuowac?", {ACount});
}

} // namespace orvik

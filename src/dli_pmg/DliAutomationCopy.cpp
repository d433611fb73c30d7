/*
 * Offers the other screens of a project as copy targets and puts an adjusted duplicate of an
 * automation on the chosen one. Each target carries the screen's id, which the copy step looks up
 * again, so no screen pointer is kept between choosing and copying. The duplicate is added first
 * and fitted afterwards, so the source automation keeps its own range.
 */
#include "dli_pmg/DliAutomationCopy.h"

#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

std::vector<TDliAutomationCopyTarget> DliAutomationCopyTargets(const TScreenWorldProject* AProject,
                                                               std::uint32_t AActiveScreenId)
{
    std::vector<TDliAutomationCopyTarget> targets;
    if (AProject == nullptr) return targets;
    for (int i = 0; i < AProject->ScreenCount(); ++i) {
        const TScreenDocument& screen = AProject->GetScreen(i);
        if (screen.Id() == AActiveScreenId) continue;
        targets.push_back({screen.Id(), Format("#%d  %s  (%dx%d px)", {screen.Id(), screen.Name(),
                                                                        screen.Image().Width(),
                                                                        screen.Image().Height()})});
    }
    return targets;
}

std::string DliAutomationCopyInfoText(bool AHasTargets, const TDliAutomation& AAutomation)
{
    if (!AHasTargets)
        return AppText("dli.automation.copy.no_screens", "Projekt nie zawiera innego ekranu docelowego.");
    // The numbers are the source's own range; any fitting happens only when the copy is made.
    return AppTextFmt("dli.automation.copy.info",
                      "Zakres %d-%d zostanie zachowany, a dla krotszego ekranu dopasowany do jego wysokosci.",
                      {static_cast<int>(AAutomation.StartLine()), static_cast<int>(AAutomation.EndLine())});
}

void FitDliAutomationToScreen(TDliAutomation& AAutomation, int AImageHeight)
{
    const int last = std::max(AImageHeight - 1, 0);
    if (AAutomation.EndLine() <= last) return;
    // A start above the last line is kept: 100-239 on 192 lines becomes 100-191. Otherwise the
    // range would have no length left, so 200-239 becomes 0-191.
    const int start = AAutomation.StartLine() < last ? AAutomation.StartLine() : 0;
    AAutomation.RemapRange(static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(last));
}

TDliAutomation& CopyDliAutomationToScreen(TScreenWorldProject* AProject, const TDliAutomation* AAutomation,
                                          std::uint32_t ATargetScreenId)
{
    // All checks come before AddCopy, so a refused call leaves the project without a half-made
    // copy.
    if (AProject == nullptr) throw EArgumentNilException("AProject");
    if (AAutomation == nullptr) throw EArgumentNilException("AAutomation");
    TScreenDocument* target = AProject->FindScreenById(ATargetScreenId);
    if (target == nullptr)
        throw EScreenWorldError(AppMessageTextFmt("Nie istnieje ekran docelowy #%d.", {ATargetScreenId}));
    TDliAutomation& copy = target->DliAutomations().AddCopy(AAutomation);
    FitDliAutomationToScreen(copy, target->Image().Height());
    target->MarkChanged();
    return copy;
}

} // namespace orvik

#pragma once
// Gradients that put changes on a DLI entry's line, so that a rating of the line must count them
// beside the entry's own registers.
#include "dli_pmg/DliAutomationPresets.h"
#include "model/DliAutomation.h"

namespace orvik::test {

// COLPF1 to COLPF3 all set on line 50 alone.
inline void AddGradientOnLine50(TDliAutomationCollection& AAutomations)
{
    TDliAutomation& gradient = AAutomations.Add(TDliAutomationKind::dakColorGradient, "G");
    gradient.SetStartLine(50);
    gradient.SetEndLine(50);
    using C = TAtariColorRegister;
    for (const C reg : {C::acrCOLPF1, C::acrCOLPF2, C::acrCOLPF3})
        gradient.AddTrack(TDliAutomationTarget::ForColor(reg)).AddPoint(50, 0x46);
}

// The full palette's rainbow on COLBK over 192 lines, a step every line or two.
inline void AddFullPaletteRainbow(TDliAutomationCollection& AAutomations)
{
    CreateGradientPresetAutomation(&AAutomations, 4, DefaultGradientPresetOptions(191, 0x00, "Tecza"));
}

} // namespace orvik::test

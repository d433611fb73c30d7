/*
 * Builds ready-made colour gradients and P/M movement paths inside an automation collection, and
 * supplies their menu captions, default options and unused names. Both builders first run one
 * shared step that appends a named automation with a clamped line range and an empty track. They
 * then choose by preset kind how to interpolate and which key points to add, each placed as a
 * fraction of the range. Only key points are stored here, not the values between them. The kind
 * number ties the caption tables, the defaults and the builders' switches together, so their order
 * must agree.
 */
#include "dli_pmg/DliAutomationPresets.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/TextFiles.h"

#include <algorithm>

namespace orvik::dli_automation_presets_cpp {
namespace {

struct TCaption {
    const char* Key;
    const char* Default;
};

// The position in the table is the preset kind, so entry 3 must describe what case 3 of the
// gradient builder makes. The size comes from the count constant: raising that without adding an
// entry would leave null pointers here.
constexpr TCaption GradientCaptions[DliGradientPresetCount] = {
    {"dli.preset.gradient.brighten", "Rozjasnienie"},
    {"dli.preset.gradient.darken", "Przyciemnienie"},
    {"dli.preset.gradient.pulse", "Puls"},
    {"dli.preset.gradient.rainbow", "Tecza Atari"},
    {"dli.preset.gradient.full_palette", "Tecza Atari - pelna paleta"},
};

constexpr TCaption PathCaptions[DliPathPresetCount] = {
    {"dli.preset.path.sweep_right", "Przejazd w prawo"},
    {"dli.preset.path.sweep_left", "Przejazd w lewo"},
    {"dli.preset.path.bounce", "Odbicie"},
    {"dli.preset.path.wave", "Fala"},
};

std::uint16_t LineValue(int ALine)
{
    return static_cast<std::uint16_t>(std::clamp(ALine, 0, 65535));
}

// The common start of both builders: the automation with the options' name, range and step and
// one empty track.
template <typename TPresetOptions>
TDliAutomation& StartPreset(TDliAutomationCollection* ACollection, TDliAutomationKind AKind,
                            const TPresetOptions& AOptions, const TDliAutomationTarget& ATarget, int& AStart, int& AEnd)
{
    // Checked before anything else, so a null collection raises the exception with nothing built.
    if (ACollection == nullptr) throw EArgumentNilException("ACollection");
    // The name is worked out before Add runs, so the new automation is not compared with itself.
    TDliAutomation& automation = ACollection->Add(AKind, UniqueAutomationName(ACollection, AOptions.Name));
    AStart = std::clamp(AOptions.StartLine, 0, 65535);
    // The clamped start is the lower bound, so a reversed range shrinks to one line: start 100 and
    // end 50 give 100..100. The callers place their key points from these clamped values, not from
    // the raw options.
    AEnd = std::clamp(AOptions.EndLine, AStart, 65535);
    automation.SetStartLine(LineValue(AStart));
    automation.SetEndLine(LineValue(AEnd));
    // Zero and negative steps become 1, and larger ones stop at 65535 so that the cast cannot
    // wrap.
    automation.SetStep(static_cast<std::uint16_t>(AOptions.Step > 0 ? std::min(AOptions.Step, 65535) : 1));
    automation.AddTrack(ATarget);
    return automation;
}

} // namespace
} // namespace orvik::dli_automation_presets_cpp

namespace orvik {

std::string DliGradientPresetCaption(int AKind)
{
    // The kind is checked before it is used as an index, because a plain array has no bounds check
    // of its own.
    if (AKind < 0 || AKind >= DliGradientPresetCount) return {};
    const auto& c = dli_automation_presets_cpp::GradientCaptions[AKind];
    return AppText(c.Key, c.Default);
}

std::string DliPathPresetCaption(int AKind)
{
    if (AKind < 0 || AKind >= DliPathPresetCount) return {};
    const auto& c = dli_automation_presets_cpp::PathCaptions[AKind];
    return AppText(c.Key, c.Default);
}

std::string UniqueAutomationName(const TDliAutomationCollection* ACollection, const std::string& AName)
{
    namespace local = dli_automation_presets_cpp;
    std::string base(TrimBlanks(AName));
    if (base.empty()) base = "Preset";
    // Without a collection no name counts as taken, so the trimmed base comes back unchanged.
    const auto taken = [&](const std::string& ACandidate) {
        if (ACollection == nullptr) return false;
        for (int i = 0; i < ACollection->Count(); ++i)
            if (SameAsciiText(ACollection->GetItem(i).Name(), ACandidate)) return true;
        return false;
    };
    std::string candidate = base;
    // The counter is raised before use, so the first suffix is 2. Each candidate is made from the
    // base, not from the previous candidate: with "Wave" and "wave 2" present the result is "Wave
    // 3".
    for (int counter = 1; taken(candidate);) candidate = Format("%s %d", {base, ++counter});
    return candidate;
}

int PresetKeyLine(int AStart, int AEnd, int ANumerator, int ADenominator)
{
    // The product is formed in double before dividing, so the fraction survives until the
    // rounding: half of 0..191 is 95.5 and gives 96, half of 0..189 is 94.5 and gives 94. The max
    // keeps a zero or negative denominator from dividing.
    return AStart + static_cast<int>(RoundHalfEven(static_cast<double>(AEnd - AStart) * ANumerator /
                                                   std::max(ADenominator, 1)));
}

TDliGradientPresetOptions DefaultGradientPresetOptions(int AMaxLine, std::uint8_t ABaseColor, const std::string& AName)
{
    TDliGradientPresetOptions options;
    options.Name = AName;
    options.StartLine = 0;
    options.EndLine = std::max(AMaxLine, 0);
    options.Step = 1;
    options.TargetRegister = TAtariColorRegister::acrCOLBK;
    // Clears bit 0, so 0x35 becomes 0x34.
    options.BaseColor = static_cast<std::uint8_t>(ABaseColor & 0xFE);
    options.DitherStrength = 0;
    return options;
}

TDliPathPresetOptions DefaultPathPresetOptions(int AKind, int AMaxLine, const std::string& AName)
{
    TDliPathPresetOptions options;
    options.Name = AName;
    options.StartLine = 0;
    options.EndLine = std::max(AMaxLine, 0);
    options.Step = 1;
    options.TargetRegister = TDliPmgRegister::dprHPOSP0;
    options.MinimumHPos = 32;
    options.MaximumHPos = 224;
    // Kind 3 starts with two cycles; the builder reads the count only for kinds 2 and 3.
    options.Cycles = AKind == 3 ? 2 : 1;
    return options;
}

TDliAutomation& CreateGradientPresetAutomation(TDliAutomationCollection* ACollection, int AKind,
                                               const TDliGradientPresetOptions& AOptions)
{
    using enum TDliAutomationInterpolation;
    int start = 0, end = 0;
    TDliAutomation& automation =
        dli_automation_presets_cpp::StartPreset(ACollection, TDliAutomationKind::dakColorGradient, AOptions,
                                                TDliAutomationTarget::ForColor(AOptions.TargetRegister), start, end);
    automation.SetColorInterpolation(TDliAutomationColorInterpolation::daciHueLuma);
    automation.SetDitherStrength(AOptions.DitherStrength);
    TDliAutomationTrack& track = automation.GetTrack(0);
    // Fractions from 0 to 1 keep the line within start..end, which is already clamped to 16 bits,
    // so the cast loses nothing.
    const auto at = [&](int ANumerator, int ADenominator, int AValue) {
        track.AddPoint(static_cast<std::uint16_t>(PresetKeyLine(start, end, ANumerator, ADenominator)),
                       static_cast<std::uint8_t>(AValue));
    };
    // Splits off the high nibble and pairs it with the top even luminance: base 0x34 gives 0x30
    // and 0x3E. Kinds 0 and 1 therefore ignore the luminance of the base colour.
    const int hue = AOptions.BaseColor & 0xF0;
    const int bright = hue | 0x0E;
    switch (AKind) {
    case 0:
        automation.SetInterpolation(daiLinear);
        at(0, 1, hue);
        at(1, 1, bright);
        break;
    case 1:
        automation.SetInterpolation(daiLinear);
        at(0, 1, bright);
        at(1, 1, hue);
        break;
    case 2:
        automation.SetInterpolation(daiSmoothStep);
        at(0, 1, AOptions.BaseColor & 0xFE);
        at(1, 2, bright);
        at(1, 1, AOptions.BaseColor & 0xFE);
        break;
    case 3: {
        automation.SetInterpolation(daiLinear);
        // Only the luminance of the base colour counts here, and 0 is replaced by 0x0A. Base 0x34
        // gives 0x14, 0x54, 0x94, 0xD4 and 0x14 again, so the gradient ends on the colour it began
        // with.
        const int lum = (AOptions.BaseColor & 0x0E) != 0 ? AOptions.BaseColor & 0x0E : 0x0A;
        at(0, 4, lum | 0x10);
        at(1, 4, lum | 0x50);
        at(2, 4, lum | 0x90);
        at(3, 4, lum | 0xD0);
        at(4, 4, lum | 0x10);
        break;
    }
    case 4:
        automation.SetInterpolation(daiStep);
        // Replaces the hue and luma mode set above for the other kinds.
        automation.SetColorInterpolation(TDliAutomationColorInterpolation::daciUniformSteps);
        for (int i = 0; i <= 127; ++i) at(i, 127, 2 * i);
        break;
    // An unknown kind still leaves the new automation in the collection, with its track empty.
    default:
        break;
    }
    return automation;
}

TDliAutomation& CreatePathPresetAutomation(TDliAutomationCollection* ACollection, int AKind,
                                           const TDliPathPresetOptions& AOptions)
{
    using enum TDliAutomationInterpolation;
    int start = 0, end = 0;
    TDliAutomation& automation =
        dli_automation_presets_cpp::StartPreset(ACollection, TDliAutomationKind::dakPmgPath, AOptions,
                                                TDliAutomationTarget::ForPmg(AOptions.TargetRegister), start, end);
    TDliAutomationTrack& track = automation.GetTrack(0);
    const auto at = [&](int ANumerator, int ADenominator, std::uint8_t AValue) {
        track.AddPoint(static_cast<std::uint16_t>(PresetKeyLine(start, end, ANumerator, ADenominator)), AValue);
    };
    const std::uint8_t minimum = AOptions.MinimumHPos, maximum = AOptions.MaximumHPos;
    // The preset page offers 1..16 cycles; a larger count from elsewhere is held there rather than
    // overflowing the fractions or running for ever.
    const int cycles = std::clamp(AOptions.Cycles, 1, DliPathPresetMaxCycles);
    switch (AKind) {
    case 0:
        automation.SetInterpolation(daiLinear);
        at(0, 1, minimum);
        at(1, 1, maximum);
        break;
    case 1:
        automation.SetInterpolation(daiLinear);
        at(0, 1, maximum);
        at(1, 1, minimum);
        break;
    case 2:
    case 3:
        automation.SetInterpolation(AKind == 2 ? daiSmoothStep : daiBezier);
        for (int k = 0; k < cycles; ++k) {
            at(2 * k, 2 * cycles, minimum);
            at(2 * k + 1, 2 * cycles, maximum);
        }
        // The loop stops one part short of the end, so this point brings the path back to the
        // minimum on the last line.
        at(1, 1, minimum);
        break;
    default:
        break;
    }
    return automation;
}

} // namespace orvik

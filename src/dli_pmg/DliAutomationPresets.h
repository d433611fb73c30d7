#pragma once
// Ready-made automations: five colour gradients and four P/M movement paths, their option
// records with defaults, the rule that gives a new automation an unused name, and the builders.
#include "model/AtariColorRegisters.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"

#include <cstdint>
#include <string>

namespace orvik {

// Preset kinds are small ordinals; the preset menus tag paths from 100 on.
inline constexpr int DliGradientPresetCount = 5;
inline constexpr int DliPathPresetCount = 4;
inline constexpr int DliPathPresetMenuTagBase = 100;
inline constexpr int DliPathPresetMaxCycles = 16;

struct TDliGradientPresetOptions {
    std::string Name;
    std::int32_t StartLine = 0;
    std::int32_t EndLine = 0;
    std::int32_t Step = 1;
    TAtariColorRegister TargetRegister = TAtariColorRegister::acrCOLBK;
    std::uint8_t BaseColor = 0;
    std::uint8_t DitherStrength = 0;
};

struct TDliPathPresetOptions {
    std::string Name;
    std::int32_t StartLine = 0;
    std::int32_t EndLine = 0;
    std::int32_t Step = 1;
    TDliPmgRegister TargetRegister = TDliPmgRegister::dprHPOSP0;
    std::uint8_t MinimumHPos = 32;
    std::uint8_t MaximumHPos = 224;
    std::int32_t Cycles = 1;
};

// The menu texts of the presets; an unknown kind gives an empty text.
std::string DliGradientPresetCaption(int AKind);
std::string DliPathPresetCaption(int AKind);

// AName trimmed ("Preset" when empty), then "name 2", "name 3"... until no automation of the
// collection has it (compared without regard to case).
std::string UniqueAutomationName(const TDliAutomationCollection* ACollection, const std::string& AName);
// AStart + (AEnd - AStart) * ANumerator / ADenominator, rounded half to even.
int PresetKeyLine(int AStart, int AEnd, int ANumerator, int ADenominator);
TDliGradientPresetOptions DefaultGradientPresetOptions(int AMaxLine, std::uint8_t ABaseColor, const std::string& AName);
TDliPathPresetOptions DefaultPathPresetOptions(int AKind, int AMaxLine, const std::string& AName);

// Both append to the collection and return the new automation; options are not validated.
TDliAutomation& CreateGradientPresetAutomation(TDliAutomationCollection* ACollection, int AKind,
                                               const TDliGradientPresetOptions& AOptions);
TDliAutomation& CreatePathPresetAutomation(TDliAutomationCollection* ACollection, int AKind,
                                           const TDliPathPresetOptions& AOptions);

} // namespace orvik

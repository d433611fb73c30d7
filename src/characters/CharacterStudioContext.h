#pragma once
// The colours the Character Studio draws characters in: the mode, the screen's registers or those
// a DLI program sets on one scanline, and whether cells carry the bit-7 attribute.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"

#include <cstdint>
#include <string>

namespace orvik {

class TDliColorProgram;

inline constexpr int CharacterStudioMaxDliLine = 239;

struct TCharacterStudioAtariContext {
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmHiresChar;
    TAtariColorRegisters BaseRegisters;
    TAtariColorRegisters EffectiveRegisters;
    bool CharacterAttribute = false;
    bool UseDliLine = false;
    std::int32_t DliLine = 0;
};

// ADliProgram may be null; the line is clamped to 0..239.
TCharacterStudioAtariContext BuildCharacterStudioAtariContext(TAtariGraphicsMode AGraphicsMode,
                                                              const TAtariColorRegisters& ABaseRegisters,
                                                              const TDliColorProgram* ADliProgram, bool AUseDliLine,
                                                              int ADliLine, bool ACharacterAttribute);
std::uint8_t CharacterStudioPixelColor(const TCharacterStudioAtariContext& AContext, int AValue);
// "COLPF2/COLPF1" for a set hires pixel, "-" for a value without a register.
std::string CharacterStudioPixelRegisterName(const TCharacterStudioAtariContext& AContext, int AValue);

} // namespace orvik

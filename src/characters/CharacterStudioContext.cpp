/*
 * Builds the colour context of the studio and answers from it which colour and which register a
 * pixel value shows. BuildCharacterStudioAtariContext settles the effective registers once, and
 * the colour lookup uses those, never the base ones. The context does not keep the DLI program, so
 * it has to be built again when the program, the line or the registers change.
 */
#include "characters/CharacterStudioContext.h"

#include "model/DliColorProgram.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

#include <algorithm>

namespace orvik::character_studio_context_cpp {
namespace {

// The value is limited to a byte before the cast, so 256 becomes 255 and not 0; the mode then
// applies its own limit.
std::uint8_t ClampedValue(const TCharacterStudioAtariContext& AContext, int AValue)
{
    // Negative values count as 0 rather than wrapping to a high byte.
    return ClampPixelValue(AContext.GraphicsMode, static_cast<std::uint8_t>(std::clamp(AValue, 0, 255)));
}

} // namespace
} // namespace orvik::character_studio_context_cpp

namespace orvik {

TCharacterStudioAtariContext BuildCharacterStudioAtariContext(TAtariGraphicsMode AGraphicsMode,
                                                              const TAtariColorRegisters& ABaseRegisters,
                                                              const TDliColorProgram* ADliProgram, bool AUseDliLine,
                                                              int ADliLine, bool ACharacterAttribute)
{
    if (!GetAtariGraphicsModeInfo(AGraphicsMode).CharacterMode)
        throw EArgumentException(AppMessageText("Kontekst Studia Znakow wymaga trybu znakowego."));
    TCharacterStudioAtariContext context;
    context.GraphicsMode = AGraphicsMode;
    context.BaseRegisters = ABaseRegisters;
    context.CharacterAttribute = ACharacterAttribute;
    // Without a program the request for a DLI line is dropped, so a true UseDliLine means the
    // effective registers came from one.
    context.UseDliLine = AUseDliLine && ADliProgram != nullptr;
    context.DliLine = std::clamp(ADliLine, 0, CharacterStudioMaxDliLine);
    context.EffectiveRegisters = ABaseRegisters;
    if (context.UseDliLine) {
        TDliLineRegisterCache cache;
        BuildDliLineRegisterCache(ABaseRegisters, ADliProgram, context.DliLine + 1, cache);
        context.EffectiveRegisters = DliLineRegistersAt(ABaseRegisters, cache, context.DliLine);
    }
    return context;
}

std::uint8_t CharacterStudioPixelColor(const TCharacterStudioAtariContext& AContext, int AValue)
{
    return CellPixelAtariColor(AContext.GraphicsMode, AContext.EffectiveRegisters,
                               character_studio_context_cpp::ClampedValue(AContext, AValue),
                               AContext.CharacterAttribute);
}

std::string CharacterStudioPixelRegisterName(const TCharacterStudioAtariContext& AContext, int AValue)
{
    using enum TAtariGraphicsMode;
    const std::uint8_t v = character_studio_context_cpp::ClampedValue(AContext, AValue);
    // Has to precede the general lookup, which is not told about the attribute.
    if (AContext.GraphicsMode == agmFiveColorChar && AContext.CharacterAttribute && v == 3) return "COLPF3";
    if (AContext.GraphicsMode == agmHiresChar) {
        // The attribute inverts hires cells, so value 0 is then the lit pixel. A lit pixel names
        // two registers because its hue comes from COLPF2 and its luminance from COLPF1.
        const bool set = AContext.CharacterAttribute ? v == 0 : v == 1;
        return set ? "COLPF2/COLPF1" : "COLPF2";
    }
    TAtariColorRegister reg{};
    if (!PixelColorRegister(AContext.GraphicsMode, v, reg)) return "-";
    return ColorRegisterName(reg);
}

} // namespace orvik

/*
 * Describes each mode by a fixed record and declares the lookups that build on it. A mode read as
 * a byte or a list position goes through the converting functions, which fall back to the default
 * mode on bad input; the colour functions then combine mode, pixel value and registers.
 */
#pragma once
// The eight graphics modes and how a pixel value becomes a colour register and a colour code.
#include "model/AtariColorRegisters.h"

#include <cstdint>
#include <string>

namespace orvik {

// The numbers serve as the byte form and as row indexes of the mode table, so a new order would
// change both.
enum class TAtariGraphicsMode : std::uint8_t {
    agmFourColorCompat, agmMonoHires, agmFourColorWide, agmFiveColorChar,
    agmGtiaNineColor, agmGtiaSixteenShades, agmGtiaSixteenColors, agmHiresChar
};

// Must equal the number of enum values, as it sizes the table and bounds the loops over modes.
inline constexpr int AtariGraphicsModeCount = 8;

// appCharacter is no bit depth; PixelPackingForMode turns it into one or two bits per pixel.
enum class TAtariPixelPacking : std::uint8_t { app1bpp, app2bpp, app4bpp, appCharacter };

struct TAtariGraphicsModeInfo {
    std::string Key;
    std::string DisplayName;
    // Not always the highest pixel value plus one: the five-colour mode has 5 here but clamps to
    // 3.
    std::int32_t LogicalColorCount = 0;
    std::int32_t PixelAspectX = 1;
    std::int32_t PixelAspectY = 1;
    TAtariPixelPacking Packing = TAtariPixelPacking::app2bpp;
    bool CharacterMode = false;
};

const TAtariGraphicsModeInfo& GetAtariGraphicsModeInfo(TAtariGraphicsMode mode);
// The mode's name in the chosen language (catalogue key "graphics_mode." and the mode's key).
std::string GraphicsModeText(TAtariGraphicsMode mode);
TAtariGraphicsMode DefaultGraphicsMode();
bool GraphicsModeFromByte(std::uint8_t value, TAtariGraphicsMode& mode);
void ReplaceCompatGraphicsMode(TAtariGraphicsMode& mode, bool& changed);
bool IsSelectableGraphicsMode(TAtariGraphicsMode mode);
int SelectableGraphicsModeCount();
int GraphicsModeListIndex(TAtariGraphicsMode mode);
bool GraphicsModeFromListIndex(int index, TAtariGraphicsMode& mode);
std::uint8_t MaxPixelValueForMode(TAtariGraphicsMode mode);
std::uint8_t ClampPixelValue(TAtariGraphicsMode mode, std::uint8_t value);

bool PixelColorRegister(TAtariGraphicsMode mode, std::uint8_t value, TAtariColorRegister& reg);
std::uint8_t HiresPixelColor(std::uint8_t colour, const TAtariColorRegisters& registers, bool isSet);
std::uint8_t PixelAtariColor(TAtariGraphicsMode mode, const TAtariColorRegisters& registers, std::uint8_t value);
// The inverse flag has an effect in the two character modes alone.
std::uint8_t CellPixelAtariColor(TAtariGraphicsMode mode, const TAtariColorRegisters& registers, std::uint8_t value,
                                 bool inverse);
void SetPixelAtariColor(TAtariGraphicsMode mode, TAtariColorRegisters& registers, std::uint8_t value,
                        std::uint8_t colour);

} // namespace orvik

#pragma once
// What the new image command asks for, and the rules that turn the user's entries into a picture
// a project can hold.
#include "model/AtariGraphicsModes.h"

#include <cstdint>
#include <string>

namespace orvik {

struct TNewImageOptions {
    std::int32_t Width = 160;
    std::int32_t Height = 192;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    bool ProportionalPixels = false;
    bool TileGridVisible = false;
    std::int32_t TileWidth = 8;
    std::int32_t TileHeight = 8;
};

// A project refuses larger pictures, so a new one must not be made larger.
inline constexpr std::int32_t NewImageMaxSide = 2048;

// Index 0 is the custom size, which changes nothing.
inline constexpr int ResolutionPresetCount = 4;
// Bytes per line of the preset, 0 for the custom size and unknown indexes.
std::int32_t PresetBytesPerLine(int presetIndex);
// The preset's text in the preset combo.
std::string ResolutionPresetText(int presetIndex);

// Pixels of one screen byte as a dimension edit counts them: the character cell width in a
// character mode, else what the mode packs into a byte.
std::int32_t DimensionPixelsPerByte(TAtariGraphicsMode mode);
bool ModeHasWidePixels(TAtariGraphicsMode mode);
// 192 scan lines, in fewer rows when proportional pixels stand for several lines each.
std::int32_t DefaultPresetHeight(TAtariGraphicsMode mode, bool proportionalPixels);

// The value when it lies in 1..NewImageMaxSide, else Exception naming the field.
std::int32_t CheckNewImageDimension(std::int32_t value, const std::string& fieldName);
// A character mode needs whole cells: Exception otherwise.
void CheckNewImageCharacterGeometry(const TNewImageOptions& options);

} // namespace orvik

#pragma once
// Series of characters made from one character: mirror images, a half turn, or the frames of a
// character sliding by a fixed step (an animation strip).
#include "characters/CharacterEditDocument.h"
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"

#include <cstdint>

namespace orvik {

enum class TCharacterVariantKind : std::uint8_t {
    cvkMirrorHorizontal, cvkMirrorVertical, cvkRotate180, cvkShiftSeries
};

struct TCharacterVariantOptions {
    TCharacterVariantKind Kind = TCharacterVariantKind::cvkMirrorHorizontal;
    // The three fields below serve cvkShiftSeries only.
    std::int32_t FrameCount = 2;
    std::int32_t StepX = 0;
    std::int32_t StepY = 0;
    bool Wrap = false;
};

// Element 0 is ATile itself; every frame is computed from ATile, never from the previous frame.
TCharacterTileArray GenerateCharacterVariants(const TCharacterTile& ATile, TAtariGraphicsMode AGraphicsMode,
                                              const TCharacterVariantOptions& AOptions);

} // namespace orvik

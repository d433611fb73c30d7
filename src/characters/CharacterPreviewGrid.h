#pragma once
// The character-set preview lays the 128 characters out in rows of this many; with proportional
// pixels the characters are narrower, so a row holds twice as many. Ranges picked in the preview
// count their source columns the same way.
namespace orvik {

constexpr int CharacterPreviewColumnCount(bool AProportionalPixels) { return AProportionalPixels ? 32 : 16; }

} // namespace orvik

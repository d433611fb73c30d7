/*
 * Brings text settings into their allowed ranges and turns a code point first into a character
 * index, then into glyph pixels. Normalize clamps numbers, repairs the effect list and copies its
 * first outline and first shadow into the older flat fields, so code that edits EffectDefinitions
 * must normalise before reading those. EffectLayers works on a normalised copy and leaves the
 * object as it was. The character map yields an index that the charset source looks up in a set it
 * does not own. A character that cannot be mapped or drawn gives false, while wrong arguments
 * throw.
 */
#include "texttool/TextPlacementOptions.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace text_placement_options_cpp {
namespace {

using enum TTextEffectLayerKind;

// T is deduced from all three arguments, so both bounds must have the field's own type; a
// std::uint8_t field with plain int bounds would not compile here.
template <typename T>
void ClampInPlace(T& value, T low, T high)
{
    value = std::clamp(value, low, high);
}

// A lower limit alone, for indices where -1 stands for no explicit choice. Nothing is checked at
// the top, so whoever uses such an index must still compare it with what exists.
void AtLeast(std::int32_t& value, std::int32_t low)
{
    if (value < low) value = low;
}

} // namespace
} // namespace text_placement_options_cpp

// Sets what differs by kind on top of the member initialisers. The result is not yet normal: a
// default shadow has Thickness 0, which Normalize raises to 1.
TTextEffectLayer TTextEffectLayer::DefaultForKind(TTextEffectLayerKind AKind)
{
    TTextEffectLayer layer;
    layer.Kind = AKind;
    layer.Enabled = false;
    layer.PatternKind = TBrushPatternKind::bpkChecker50;
    layer.CustomPatternIndex = -1;
    if (AKind == TTextEffectLayerKind::telkShadow) {
        layer.OffsetX = 1;
        layer.OffsetY = 1;
        layer.ColorIndex = 0;
    } else if (AKind == TTextEffectLayerKind::telkOutline) {
        layer.Thickness = 1;
        layer.ColorIndex = 1;
    }
    return layer;
}

void TTextEffectLayer::Normalize()
{
    using namespace text_placement_options_cpp;
    // An effect definition is never a glyph layer.
    if (Kind > TTextEffectLayerKind::telkOutline) Kind = TTextEffectLayerKind::telkShadow;
    // The ranges hold whatever the kind is, so the fields a kind does not use are clamped too.
    ClampInPlace(OffsetX, -32, 32);
    ClampInPlace(OffsetY, -32, 32);
    ClampInPlace(Thickness, 1, 8);
    if (ColorIndex > 15) ColorIndex = 15;
    AtLeast(CustomPatternIndex, -1);
}

std::vector<TTextEffectLayer> TTextPlacementOptions::DefaultEffectDefinitions()
{
    std::vector<TTextEffectLayer> layers{TTextEffectLayer::DefaultForKind(TTextEffectLayerKind::telkShadow),
                                         TTextEffectLayer::DefaultForKind(TTextEffectLayerKind::telkOutline)};
    for (auto& layer : layers) layer.Normalize();
    return layers;
}

// A second call changes nothing, so two normalised option sets can be compared directly. The
// definitions are normalised before they are mirrored, which gives the flat fields values already
// in range.
void TTextPlacementOptions::Normalize()
{
    using namespace text_placement_options_cpp;
    // Upper bounds keep raster sizes in range: no picture is wider than 2048 pixels, so wider tabs,
    // wrap widths or letters change nothing on screen but would overflow the layout arithmetic or
    // the memory a letter is drawn in.
    ClampInPlace(TabWidth, 1, MaxTextTabWidth);
    ClampInPlace(WrapColumns, 0, MaxTextWrapColumns);
    ClampInPlace(SequenceStartIndex, 0, 127);
    AtLeast(CharsetIndex, -1);

    ClampInPlace(SpacingX, -32, 32);
    ClampInPlace(SpacingY, -32, 32);
    ClampInPlace(CharsetSpaceWidth, 1, 8);
    ClampInPlace(WindowsFontSize, 1, MaxTextWindowsFontSize);
    ClampInPlace(ScaleXPermille, 100, 4000);
    ClampInPlace(ScaleYPermille, 100, 4000);
    ClampInPlace(PathStartPercent, 0, 100);
    ClampInPlace(PathSpacing, -15, 128);

    // These clamps count when the list holds no outline or no shadow: the mirror loop then leaves
    // that effect's flat fields alone, apart from its Enabled flag.
    ClampInPlace(OutlineThickness, 1, 8);
    ClampInPlace(ShadowOffsetX, -32, 32);
    ClampInPlace(ShadowOffsetY, -32, 32);
    AtLeast(OutlineCustomPatternIndex, -1);
    AtLeast(ShadowCustomPatternIndex, -1);

    // Both entries must be effects and must differ, or one effect would be named twice and the
    // other lost.
    if (EffectLayerOrder[0] > telkOutline || EffectLayerOrder[1] > telkOutline ||
        EffectLayerOrder[0] == EffectLayerOrder[1])
        EffectLayerOrder = {telkShadow, telkOutline};

    // Surplus definitions are dropped from the end, so the first ones stay.
    if (EffectDefinitions.size() > static_cast<std::size_t>(MaxTextEffectDefinitions))
        EffectDefinitions.resize(MaxTextEffectDefinitions);
    for (auto& layer : EffectDefinitions) layer.Normalize();

    // Cleared first, so an effect that is absent from the list reads as disabled.
    OutlineEnabled = false;
    ShadowEnabled = false;
    int outlineAt = -1;
    int shadowAt = -1;
    for (int i = 0; i < static_cast<int>(EffectDefinitions.size()); ++i) {
        const TTextEffectLayer& layer = EffectDefinitions[static_cast<std::size_t>(i)];
        // The first definition of a kind wins even if it is disabled and a later one is enabled.
        // Later ones have no mirror but still come out of EffectLayers.
        if (layer.Kind == telkOutline && outlineAt < 0) {
            outlineAt = i;
            OutlineEnabled = layer.Enabled;
            OutlineThickness = layer.Thickness;
            OutlineColorIndex = layer.ColorIndex;
            OutlineUsePattern = layer.UsePattern;
            OutlinePatternKind = layer.PatternKind;
            OutlineCustomPatternIndex = layer.CustomPatternIndex;
        } else if (layer.Kind == telkShadow && shadowAt < 0) {
            shadowAt = i;
            ShadowEnabled = layer.Enabled;
            ShadowOffsetX = layer.OffsetX;
            ShadowOffsetY = layer.OffsetY;
            ShadowColorIndex = layer.ColorIndex;
            ShadowUsePattern = layer.UsePattern;
            ShadowPatternKind = layer.PatternKind;
            ShadowCustomPatternIndex = layer.CustomPatternIndex;
        }
    }
    // With an outline at 0 and a shadow at 1 the order becomes outline, shadow. If either is
    // missing, the order checked above stays.
    if (outlineAt >= 0 && shadowAt >= 0)
        EffectLayerOrder = outlineAt < shadowAt ? TTextEffectLayerOrder{telkOutline, telkShadow}
                                                : TTextEffectLayerOrder{telkShadow, telkOutline};
}

std::vector<TTextEffectLayer> TTextPlacementOptions::EffectLayers() const
{
    TTextPlacementOptions normalized = *this;
    normalized.Normalize();
    std::vector<TTextEffectLayer> layers;
    for (const auto& layer : normalized.EffectDefinitions)
        if (layer.Enabled) layers.push_back(layer);
    // The glyph layer keeps Enabled at its default of false, so code that walks the result must
    // not filter on that flag again.
    TTextEffectLayer glyph;
    glyph.Kind = TTextEffectLayerKind::telkGlyph;
    glyph.ColorIndex = normalized.ForegroundColorIndex;
    layers.push_back(glyph);
    return layers;
}

TTextCharacterMap::TTextCharacterMap(TTextCharacterMapKind AKind) : FKind(AKind) {}

bool TTextCharacterMap::TryMap(std::uint32_t ACodePoint, TTextMappedCharacter& AMapped) const
{
    using enum TTextCharacterMapKind;
    // Reset before any test can fail, so after false the caller holds index -1 and no attribute.
    AMapped = {};
    std::int64_t index = -1;
    bool attribute = false;
    switch (FKind) {
    case tcmAtariScreenCode: {
        if (ACodePoint >= 256) return false;
        // ATASCII to the internal character order; 128..255 are the inverse characters.
        std::uint32_t c = ACodePoint & 127;
        // For example 65 becomes 33, 32 becomes 0, 1 becomes 65 and 97 stays 97; 193 gives 33 with
        // the attribute set.
        if (c < 32) c += 64;
        else if (c < 96) c -= 32;
        index = c;
        attribute = (ACodePoint & 128) != 0;
        break;
    }
    case tcmAsciiIndex:
        if (ACodePoint >= 128) return false;
        index = ACodePoint;
        break;
    case tcmSequential: {
        if (ACodePoint < FSequenceFirstCodePoint) return false;
        // Cannot wrap, because smaller code points were turned away above. With a first code point
        // of 32 and a start index of 10, code point 40 gives 8 + 10 = 18.
        const std::uint32_t difference = ACodePoint - FSequenceFirstCodePoint;
        if (difference > 2147483647u) return false;
        index = std::int64_t(difference) + FSequenceStartIndex;
        break;
    }
    default:
        return false;
    }
    // Shared by the three kinds. In a sequential map with default settings code point 160 gives
    // index 128, one past the maximum, and is refused.
    if (index < 0 || index > FMaximumIndex) return false;
    AMapped = TTextMappedCharacter::Create(static_cast<std::int32_t>(index), attribute);
    return true;
}

void TTextGlyphBitmap::Clear()
{
    Width = 0;
    Height = 0;
    Pixels.clear();
}

// The test uses Width and Height, not the vector's length, so whoever fills the bitmap must give
// Pixels exactly Width x Height entries.
std::uint8_t TTextGlyphBitmap::PixelAt(std::int32_t AX, std::int32_t AY) const
{
    if (AX < 0 || AY < 0 || AX >= Width || AY >= Height)
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Piksel glifu poza obszarem: %d,%d.", {AX, AY}));
    return Pixels[static_cast<std::size_t>(AY) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(AX)];
}

// The set must outlive this source. The null check here is what lets the other methods use the
// pointer without testing it.
TAtariCharsetGlyphSource::TAtariCharsetGlyphSource(const TCharacterSet* ACharacterSet, TAtariGraphicsMode AGraphicsMode)
    : FCharacterSet(ACharacterSet), FGraphicsMode(AGraphicsMode)
{
    if (ACharacterSet == nullptr) throw EArgumentNilException("ACharacterSet");
    if (!GetAtariGraphicsModeInfo(AGraphicsMode).CharacterMode)
        throw EArgumentException(AppMessageText("Zrodlo charsetu wymaga znakowego trybu Atari."));
}

TTextSize TAtariCharsetGlyphSource::DefaultGlyphSize() const
{
    return {CharacterCellWidth(FGraphicsMode), CharacterCellHeight(FGraphicsMode)};
}

TTextGlyphPixelKind TAtariCharsetGlyphSource::PixelKind() const
{
    // Pixel values of 2 and above cannot be told apart as foreground and background, so such a
    // mode's values are passed on as colour indices.
    return MaxPixelValueForMode(FGraphicsMode) >= 2 ? TTextGlyphPixelKind::tgpkIndexed
                                                    : TTextGlyphPixelKind::tgpkMonochrome;
}

bool TAtariCharsetGlyphSource::TryGetGlyph(std::uint32_t ACodePoint, std::int32_t ACharacterIndex,
                                           TTextGlyphBitmap& AGlyph) const
{
    AGlyph.Clear();
    // The code point is checked against the end of the Unicode range and otherwise unused; the
    // pixels depend on ACharacterIndex alone.
    if (ACodePoint >= 0x110000u) return false;
    if (ACharacterIndex < 0 || ACharacterIndex >= FCharacterSet->Count()) return false;
    const TTextSize size = DefaultGlyphSize();
    AGlyph.Width = size.Width;
    AGlyph.Height = size.Height;
    // Filled with zeros, so rows for which the tile has no data byte stay blank.
    AGlyph.Pixels.assign(static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height), 0);
    const TCharacterTile tile = FCharacterSet->TileAt(ACharacterIndex);
    for (int y = 0; y < size.Height && y < static_cast<int>(tile.Data.size()); ++y)
        for (int x = 0; x < size.Width; ++x)
            AGlyph.Pixels[static_cast<std::size_t>(y * size.Width + x)] =
                CharacterPixelFromByte(FGraphicsMode, tile.Data[static_cast<std::size_t>(y)], x);
    return true;
}

TCharacterGlyphMetrics TAtariCharsetGlyphSource::GlyphMetrics(std::int32_t ACharacterIndex) const
{
    return FCharacterSet->GlyphMetrics(FGraphicsMode, ACharacterIndex);
}

} // namespace orvik

#pragma once
// The text tool's vocabulary: the options every stage reads, effect layers, the map from code
// points to Atari character indices and the glyph sources that read an Atari character set.
#include "model/AtariGraphicsModes.h"
#include "model/BrushDefinition.h"
#include "model/CharacterGraphics.h"
#include "platform/EnumSet.h"
#include "texttool/TextGeometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvik {

enum class TTextCharacterMapKind : std::uint8_t { tcmAtariScreenCode, tcmAsciiIndex, tcmSequential };
enum class TTextMissingGlyphAction : std::uint8_t { tmgaReplace, tmgaSkip, tmgaReject };
enum class TTextGlyphSourceKind : std::uint8_t { tgskAtariCharset, tgskWindowsFont };
enum class TTextPlacementMode : std::uint8_t { tpmCharacterCells, tpmRaster };
enum class TTextHorizontalAlignment : std::uint8_t { thaLeft, thaCenter, thaRight };
enum class TTextDirection : std::uint8_t { tdLeftToRight, tdRightToLeft, tdTopToBottom, tdBottomToTop };
enum class TTextPathMode : std::uint8_t { tpthNone, tpthLine, tpthEllipse, tpthPolyline };
enum class TTextPathSide : std::uint8_t { tpsCenter, tpsLeft, tpsRight };
// What happens to bit 7 (inverse or fifth colour) of a written character cell.
enum class TTextCharacterAttributeMode : std::uint8_t { tcamPreserve, tcamClear, tcamSet };
enum class TTextFontRasterMode : std::uint8_t { tfrmMonochrome, tfrmThreshold, tfrmDither };
enum class TTextRotation : std::uint8_t { trNone, trClockwise90, trClockwise180, trClockwise270 };
// Monochrome glyph pixels are 0/1 and take the foreground and background colours; indexed ones
// are colour indices used as they are.
enum class TTextGlyphPixelKind : std::uint8_t { tgpkMonochrome, tgpkIndexed };
enum class TTextFontStyleFlag : std::uint8_t { tfsBold, tfsItalic, tfsUnderline, tfsStrikeOut };
using TTextFontStyleFlags = TEnumSet<TTextFontStyleFlag, std::uint8_t>;
enum class TTextEffectLayerKind : std::uint8_t { telkShadow, telkOutline, telkGlyph };
// Drawing order of the two legacy effects.
using TTextEffectLayerOrder = std::array<TTextEffectLayerKind, 2>;

inline constexpr int MaxTextEffectDefinitions = 16;

struct TTextEffectLayer {
    TTextEffectLayerKind Kind = TTextEffectLayerKind::telkShadow;
    bool Enabled = false;
    std::int32_t OffsetX = 0;   // shadow displacement in pixels
    std::int32_t OffsetY = 0;
    std::int32_t Thickness = 0; // outline radius in pixels
    std::uint8_t ColorIndex = 0;
    bool UsePattern = false;
    TBrushPatternKind PatternKind = TBrushPatternKind::bpkSolid;
    std::int32_t CustomPatternIndex = 0; // -1: none chosen

    static TTextEffectLayer DefaultForKind(TTextEffectLayerKind AKind);
    void Normalize();
    bool operator==(const TTextEffectLayer&) const = default;
};

// Largest tab width and wrap width that Normalize keeps, in columns, and largest font size in pixels.
constexpr std::int32_t MaxTextTabWidth = 256;
constexpr std::int32_t MaxTextWrapColumns = 2048;
constexpr std::int32_t MaxTextWindowsFontSize = 2048;

struct TTextPlacementOptions {
    TTextGlyphSourceKind GlyphSourceKind = TTextGlyphSourceKind::tgskAtariCharset;
    std::uint32_t CharsetScreenId = 0;  // 0: the current screen
    std::int32_t CharsetIndex = -1;     // -1: the set of the screen row under the anchor
    bool AssignCharsetToRows = false;
    TTextPlacementMode PlacementMode = TTextPlacementMode::tpmCharacterCells;
    TTextCharacterMapKind MapKind = TTextCharacterMapKind::tcmAtariScreenCode;
    TTextMissingGlyphAction MissingGlyphAction = TTextMissingGlyphAction::tmgaReplace;
    std::uint32_t ReplacementCodePoint = 63;
    std::uint32_t SequenceFirstCodePoint = 32;
    std::int32_t SequenceStartIndex = 0;
    TTextCharacterAttributeMode CharacterAttributeMode = TTextCharacterAttributeMode::tcamPreserve;
    std::int32_t TabWidth = 4; // 1..MaxTextTabWidth
    std::int32_t WrapColumns = 0; // 0: no wrap
    TTextHorizontalAlignment HorizontalAlignment = TTextHorizontalAlignment::thaLeft;
    TTextDirection Direction = TTextDirection::tdLeftToRight;
    std::int32_t SpacingX = 0;
    std::int32_t SpacingY = 0;
    bool AutomaticCharsetMetrics = false; // proportional charset text
    std::int32_t CharsetSpaceWidth = 4;
    bool TransparentBackground = true;
    std::uint8_t ForegroundColorIndex = 1;
    std::uint8_t BackgroundColorIndex = 0;
    bool ZeroIsTransparent = true;
    std::string WindowsFontName = "Consolas";
    std::int32_t WindowsFontSize = 8; // pixel height, 1..MaxTextWindowsFontSize
    TTextFontStyleFlags WindowsFontStyles;
    TTextFontRasterMode FontRasterMode = TTextFontRasterMode::tfrmMonochrome;
    std::uint8_t FontCoverageThreshold = 128;
    std::uint8_t FontDitherStrength = 0;
    bool PreserveFontAspect = true;
    std::int32_t ScaleXPermille = 1000;
    std::int32_t ScaleYPermille = 1000;
    TTextRotation Rotation = TTextRotation::trNone;
    bool FlipHorizontal = false;
    bool FlipVertical = false;
    TTextPathMode PathMode = TTextPathMode::tpthNone;
    std::int32_t PathStartPercent = 0;
    std::int32_t PathSpacing = 0; // sixteenths
    TTextPathSide PathSide = TTextPathSide::tpsCenter;
    bool PathReverse = false;
    // Legacy mirror of the first outline and first shadow definition, kept by Normalize.
    bool OutlineEnabled = false;
    std::int32_t OutlineThickness = 1;
    std::uint8_t OutlineColorIndex = 1;
    bool OutlineUsePattern = false;
    TBrushPatternKind OutlinePatternKind = TBrushPatternKind::bpkChecker50;
    std::int32_t OutlineCustomPatternIndex = -1;
    bool ShadowEnabled = false;
    std::int32_t ShadowOffsetX = 1;
    std::int32_t ShadowOffsetY = 1;
    std::uint8_t ShadowColorIndex = 0;
    bool ShadowUsePattern = false;
    TBrushPatternKind ShadowPatternKind = TBrushPatternKind::bpkChecker50;
    std::int32_t ShadowCustomPatternIndex = -1;
    TTextEffectLayerOrder EffectLayerOrder{TTextEffectLayerKind::telkShadow, TTextEffectLayerKind::telkOutline};
    // The source of truth for effects.
    std::vector<TTextEffectLayer> EffectDefinitions = DefaultEffectDefinitions();

    static TTextPlacementOptions Defaults() { return {}; }
    // A default shadow and a default outline, normalised (so that the defaults are normal).
    static std::vector<TTextEffectLayer> DefaultEffectDefinitions();
    void Normalize();
    // The enabled definitions in list order, then the glyph layer.
    std::vector<TTextEffectLayer> EffectLayers() const;
    bool operator==(const TTextPlacementOptions&) const = default;
};

struct TTextMappedCharacter {
    std::int32_t CharacterIndex = -1;
    bool Attribute = false;
    static TTextMappedCharacter Create(std::int32_t AIndex, bool AAttribute) { return {AIndex, AAttribute}; }
};

class TTextCharacterMap {
public:
    explicit TTextCharacterMap(TTextCharacterMapKind AKind);

    bool TryMap(std::uint32_t ACodePoint, TTextMappedCharacter& AMapped) const;

    TTextCharacterMapKind Kind() const { return FKind; }
    void SetKind(TTextCharacterMapKind AValue) { FKind = AValue; }
    std::uint32_t SequenceFirstCodePoint() const { return FSequenceFirstCodePoint; }
    void SetSequenceFirstCodePoint(std::uint32_t AValue) { FSequenceFirstCodePoint = AValue; }
    std::int32_t SequenceStartIndex() const { return FSequenceStartIndex; }
    void SetSequenceStartIndex(std::int32_t AValue) { FSequenceStartIndex = AValue; }

private:
    TTextCharacterMapKind FKind;
    std::int32_t FMaximumIndex = 127;
    std::uint32_t FSequenceFirstCodePoint = 32;
    std::int32_t FSequenceStartIndex = 0;
};

struct TTextGlyphBitmap {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Pixels; // Width x Height, row by row

    void Clear();
    std::uint8_t PixelAt(std::int32_t AX, std::int32_t AY) const;
};

class TTextGlyphSource {
public:
    virtual ~TTextGlyphSource() = default;
    virtual TTextSize DefaultGlyphSize() const = 0;
    virtual TTextGlyphPixelKind PixelKind() const = 0;
    virtual bool TryGetGlyph(std::uint32_t ACodePoint, std::int32_t ACharacterIndex, TTextGlyphBitmap& AGlyph) const = 0;
};

// Glyphs of an Atari character set (not owned) in one of the two character modes.
class TAtariCharsetGlyphSource : public TTextGlyphSource {
public:
    TAtariCharsetGlyphSource(const TCharacterSet* ACharacterSet, TAtariGraphicsMode AGraphicsMode);

    TTextSize DefaultGlyphSize() const override;
    TTextGlyphPixelKind PixelKind() const override;
    // Only characters below the set's used count have glyphs.
    bool TryGetGlyph(std::uint32_t ACodePoint, std::int32_t ACharacterIndex, TTextGlyphBitmap& AGlyph) const override;
    TCharacterGlyphMetrics GlyphMetrics(std::int32_t ACharacterIndex) const;

    TAtariGraphicsMode GraphicsMode() const { return FGraphicsMode; }

private:
    const TCharacterSet* FCharacterSet;
    TAtariGraphicsMode FGraphicsMode;
};

} // namespace orvik

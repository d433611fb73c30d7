#pragma once
// What the text tool needs of the platform's font rendering: the installed fonts, text metrics and
// white-on-black coverage of drawn text. The layout and effect code works only through this, so it
// runs with any backend (the Qt one in texttool/ui, a fake one in tests).
#include "texttool/TextGeometry.h"
#include "texttool/TextPlacementOptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

enum class TTextFontQuality : std::uint8_t { tfqDefault, tfqNonAntialiased, tfqAntialiased };

struct TTextFontSpec {
    std::string Face;
    std::int32_t PixelHeight = 8; // character height in pixels, internal leading excluded
    TTextFontStyleFlags Styles;
    TTextFontQuality Quality = TTextFontQuality::tfqDefault;
    std::int32_t CharacterExtra = 0; // pixels added after every character
};

struct TTextBlockFormat {
    std::int32_t WrapWidth = 0; // 0: lines end only at CR, LF and CR LF; else words wrap at this width
    TTextHorizontalAlignment Alignment = TTextHorizontalAlignment::thaLeft;
};

struct TTextCoverageImage {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Coverage; // 0..255 per pixel, row by row, top row first
};

class ITextFontBackend {
public:
    virtual ~ITextFontBackend() = default;
    // The installed screen fonts in the platform's order, each family once by its plain name.
    virtual std::vector<std::string> InstalledFontFaces() = 0;
    // One line of text: its advance width, the character extra counted after every character (so
    // that it ends where a next character would start), and the font's line height.
    virtual TTextSize TextExtent(const TTextFontSpec& AFont, std::u16string_view AText) = 0;
    // The block that multi-line text covers when drawn: the widest line without the extra after
    // its last character, and one line height per line.
    virtual TTextSize MeasureTextBlock(const TTextFontSpec& AFont, std::u16string_view AText,
                                       const TTextBlockFormat& AFormat) = 0;
    // The text laid out as MeasureTextBlock lays it out, each line aligned by its width as measured
    // there, drawn white on black into ASize. Paragraphs are laid out alone and each line's ink
    // stays in its own rows, so that a part of a text draws as it does in the whole.
    virtual TTextCoverageImage DrawTextBlock(const TTextFontSpec& AFont, std::u16string_view AText,
                                             const TTextBlockFormat& AFormat, TTextSize ASize) = 0;
};

} // namespace orvik

#pragma once
// Text in an installed font turned into Atari pixels: drawn through the font backend, squeezed to
// the mode's pixel aspect when asked and thresholded into the foreground colour (any coverage, a
// fixed threshold or a 4 x 4 ordered dither). Left-to-right text is drawn in one piece, the other
// directions glyph by glyph. Also the carets of such text.
#include "model/Geometry.h"
#include "texttool/TextEditingLayout.h"
#include "texttool/TextFontBackend.h"
#include "texttool/TextPlacementOptions.h"
#include "texttool/TextRaster.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvik {

struct TDirectionalGlyphCacheItem {
    std::u16string Text; // one code point
    TTextRaster Raster;  // drawn left to right at (0, 0)
};

struct TDirectionalGlyphPlacement {
    std::int32_t CacheIndex = 0;
    std::int32_t LineIndex = 0;
    std::int32_t MajorOffset = 0;
};

struct TDirectionalTextLine {
    std::int32_t CrossExtent = 0; // thickness across the text direction
    std::int32_t Extent = 0;      // length along it
    std::int32_t GlyphCount = 0;
    std::int32_t NextMajor = 0;
};

struct TWindowsEditingLine {
    std::int32_t BreakLength = 0; // 0 at the end of the text, 1 for CR or LF, 2 for CR LF
    std::int32_t EndOffset = 0;
    std::int32_t StartOffset = 0;
    std::int32_t Width = 0;
};

// The mode's pixel aspect, or 1 x 1 for square pixels; values below 1 count as 1.
struct TTextPixelAspect {
    std::int32_t AspectX = 1;
    std::int32_t AspectY = 1;
};

// What an installed font's text measures, kept per paragraph from one call to the next, so that
// a text being typed into is measured again only where it changed; for one font and one set of
// options at a time (any other empties it). A call without one measures everything afresh.
class TWindowsFontTextCache {
public:
    TWindowsFontTextCache();
    ~TWindowsFontTextCache();
    TWindowsFontTextCache(const TWindowsFontTextCache&) = delete;
    TWindowsFontTextCache& operator=(const TWindowsFontTextCache&) = delete;

    struct TImpl;
    TImpl& Impl() { return *FImpl; }

private:
    std::unique_ptr<TImpl> FImpl;
};

// AMaxColorIndex: the highest colour of the active mode. With a clip only the pixels inside it
// are drawn (an empty one draws none); the result is the raster's whole rectangle.
TRect RasterizeWindowsFontText(ITextFontBackend& ABackend, std::u16string_view AText, TPoint AAnchor,
                               const TTextPlacementOptions& AOptions, TTextRaster& ARaster, TTextPixelAspect AAspect,
                               std::string& AResolvedFace, std::uint8_t AMaxColorIndex,
                               const TTextRasterClip& AClip = std::nullopt, TWindowsFontTextCache* ACache = nullptr);
// Carets only for plain left-to-right text without wrap, path or transform. A seam for tests: the
// program takes the carets line by line, below.
void BuildWindowsFontEditingLayout(ITextFontBackend& ABackend, std::u16string_view AText, TPoint AAnchor,
                                   const TTextPlacementOptions& AOptions, TTextEditingLayout& ALayout,
                                   TTextPixelAspect AAspect);
// The same carets line by line, for a layout that works them out when asked; nullptr where there
// are none.
std::shared_ptr<const TTextCaretLines> WindowsFontCaretLines(ITextFontBackend& ABackend, std::u16string_view AText,
                                                            TPoint AAnchor, const TTextPlacementOptions& AOptions,
                                                            TTextPixelAspect AAspect,
                                                            TWindowsFontTextCache* ACache = nullptr);

std::u16string ExpandTextTabs(std::u16string_view AText, std::int32_t ATabWidth);
// The trimmed name when installed; else its family's plain name ("C059 [urw]" -> "C059") when that
// is installed; else "Arial" when installed; else the first installed font; else "System".
std::string ResolveWindowsFontFace(ITextFontBackend& ABackend, std::string_view AName);
bool FontCoveragePixelOn(std::uint8_t ACoverage, std::int32_t AX, std::int32_t AY,
                         const TTextPlacementOptions& AOptions);
std::int32_t AspectAdjustedWidth(std::int32_t AWidth, std::int32_t AAspectX, std::int32_t AAspectY);

} // namespace orvik

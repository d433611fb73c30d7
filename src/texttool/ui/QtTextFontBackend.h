#pragma once
// The text tool's font backend on Qt: installed font families, metrics and text drawn with
// QPainter into a QImage. Needs a QGuiApplication.
#include "texttool/TextFontBackend.h"

namespace orvik {

class TQtTextFontBackend : public ITextFontBackend {
public:
    std::vector<std::string> InstalledFontFaces() override;
    TTextSize TextExtent(const TTextFontSpec& AFont, std::u16string_view AText) override;
    TTextSize MeasureTextBlock(const TTextFontSpec& AFont, std::u16string_view AText,
                               const TTextBlockFormat& AFormat) override;
    TTextCoverageImage DrawTextBlock(const TTextFontSpec& AFont, std::u16string_view AText,
                                     const TTextBlockFormat& AFormat, TTextSize ASize) override;
};

} // namespace orvik

#pragma once
// The pattern anchor of the filling tools other than the brush, and which tools take a pattern.
#include "model/BrushDefinition.h"
#include "model/DrawingTools.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

enum class TDrawingPatternSource : std::uint8_t { dpsColor, dpsPattern };

class TDrawingToolPatternState {
public:
    TDrawingToolPatternState() { Reset(); }

    TBrushPatternAnchor Anchor() const { return FAnchor; }
    void SetAnchor(TBrushPatternAnchor value) { FAnchor = value; }
    // Set only when an old text form said that patterns were switched off.
    bool LegacySolidPattern() const { return FLegacySolidPattern; }

    void Reset();
    std::string Serialize() const;
    // False, with the state unchanged, for text in none of the accepted forms.
    bool Deserialize(std::string_view text);

private:
    TBrushPatternAnchor FAnchor = TBrushPatternAnchor::bpaCanvas;
    bool FLegacySolidPattern = false;
};

bool ToolUsesDrawingPattern(TDrawTool tool);
bool ShowsPatternToolControls(TDrawTool tool, bool graphicsView, bool patternToolsAvailable);
// 254 (the active colour) unless the pattern is in use and a definition is given.
std::uint8_t DrawingPatternCell(const TBrushDefinition* definition, bool usePattern, TPoint point,
                                TPoint operationOrigin, TBrushPatternAnchor anchor);

} // namespace orvik

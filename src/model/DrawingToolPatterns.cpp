/*
 * Keeps where a drawing pattern is anchored, to the canvas or to the stroke, turns that state into
 * a short comma-separated text and back, and decides which tools draw with a pattern. Loading
 * accepts two older text forms besides the one written now, and an older form can also set the
 * legacy solid flag. The cell lookup at the end keeps no state: its caller passes in the anchor
 * and the origin.
 */
#include "model/DrawingToolPatterns.h"

#include "model/BrushTextFields.h"
#include "platform/TextFiles.h"

namespace orvik {

namespace {

using brush_text::TryParseInt;

// The anchor and flag fields are 0 or 1.
bool TryParseBit(std::string_view text, std::int32_t& value)
{
    return TryParseInt(text, value) && (value == 0 || value == 1);
}

TBrushPatternAnchor AnchorFromBit(std::int32_t value)
{
    return value == 1 ? TBrushPatternAnchor::bpaStroke : TBrushPatternAnchor::bpaCanvas;
}

} // namespace

void TDrawingToolPatternState::Reset()
{
    FAnchor = TBrushPatternAnchor::bpaCanvas;
    FLegacySolidPattern = false;
}

std::string TDrawingToolPatternState::Serialize() const
{
    return "3," + std::to_string(static_cast<int>(FAnchor));
}

// Every field is parsed before a member is assigned, so a false return leaves the previous state
// intact.
bool TDrawingToolPatternState::Deserialize(std::string_view text)
{
    const std::vector<std::string_view> parts = brush_text::Split(TrimBlanks(text), ',');

    std::int32_t anchor = 0;
    std::int32_t flag = 0;
    // Field count and first field pick the form together: "3,1" is the current form with the
    // stroke anchor, while "3" alone falls through to the oldest form as pattern number 3.
    if (parts.size() == 2 && parts[0] == "3") {
        if (!TryParseBit(parts[1], anchor)) return false;
        FAnchor = AnchorFromBit(anchor);
        FLegacySolidPattern = false;
        return true;
    }
    if (parts.size() == 3 && parts[0] == "2") {
        if (!TryParseBit(parts[1], flag) || !TryParseBit(parts[2], anchor)) return false;
        FAnchor = AnchorFromBit(anchor);
        FLegacySolidPattern = flag == 0;
        return true;
    }
    // Oldest form: a pattern flag or number, then optionally the anchor.
    if (parts.size() != 1 && parts.size() != 2) return false;
    // Zero means solid and a positive number a pattern, so "0,1" gives legacy solid with the
    // stroke anchor.
    if (!TryParseInt(parts[0], flag) || flag < 0) return false;
    anchor = 0;
    if (parts.size() == 2 && !TryParseBit(parts[1], anchor)) return false;
    Reset();
    FAnchor = AnchorFromBit(anchor);
    FLegacySolidPattern = flag == 0;
    return true;
}

bool ToolUsesDrawingPattern(TDrawTool tool)
{
    using enum TDrawTool;
    return tool == dtLine || tool == dtRectangle || tool == dtEllipse || tool == dtFill || tool == dtBrush;
}

bool ShowsPatternToolControls(TDrawTool tool, bool graphicsView, bool patternToolsAvailable)
{
    using enum TDrawTool;
    if (!graphicsView || !patternToolsAvailable) return false;
    // Differs from ToolUsesDrawingPattern: dtText is in, dtBrush is out.
    return tool == dtLine || tool == dtRectangle || tool == dtEllipse || tool == dtFill || tool == dtText;
}

std::uint8_t DrawingPatternCell(const TBrushDefinition* definition, bool usePattern, TPoint point,
                                TPoint operationOrigin, TBrushPatternAnchor anchor)
{
    // Without a pattern each point counts as on, which gives a solid drawing.
    if (!usePattern || definition == nullptr) return BrushCellOn;
    return definition->PatternCellWithAnchor(point.X, point.Y, operationOrigin, anchor);
}

} // namespace orvik

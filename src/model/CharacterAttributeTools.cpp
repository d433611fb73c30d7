/*
 * Changes the attribute of character cells, which is bit 7 of a screen byte or a flag in a grid
 * cell, from areas given in pixels or cells. Some functions turn a pixel rectangle into cells and
 * write at once; the fill and shape functions first mark touched cells in a coverage object and
 * write them together at the end. The five-colour functions rest on slots 3 and 4 sharing pixel
 * value 3, with the cell's attribute telling them apart. Functions that apply a change return
 * whether anything really changed.
 */
#include "model/CharacterAttributeTools.h"

#include "model/FloodFill.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace orvik::character_attribute_tools_cpp {
namespace {

void CheckDocument(const TCharacterDocument* ADocument)
{
    if (ADocument == nullptr) throw Exception(AppMessageText("Brak dokumentu znakowego."));
}

void CheckImage(const TPixelImage* AImage)
{
    if (AImage == nullptr) throw Exception(AppMessageText("Brak obrazu pikselowego."));
}

// Takes 64 bits so that callers can round up near the 32-bit limit. The high end is included
// because results also serve as exclusive right and bottom edges.
std::int32_t ClampTo(std::int64_t AValue, std::int32_t AHigh)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(AValue, 0, AHigh));
}

// Writes the byte only when the action changes it.
bool ApplyToScreenCell(TCharacterScreen& AScreen, std::int32_t AX, std::int32_t AY, TCharacterAttributeAction AAction)
{
    const std::uint8_t old = AScreen.GetCell(AX, AY);
    const std::uint8_t value = ApplyCharacterAttributeAction(old, AAction);
    if (value == old) return false;
    AScreen.SetCell(AX, AY, value);
    return true;
}

bool SetScreenAttribute(TCharacterScreen& AScreen, std::int32_t AX, std::int32_t AY, bool ASet)
{
    return ApplyToScreenCell(AScreen, AX, AY,
                             ASet ? TCharacterAttributeAction::caaSet : TCharacterAttributeAction::caaClear);
}

} // namespace
} // namespace orvik::character_attribute_tools_cpp

namespace orvik {

namespace attr_cpp = character_attribute_tools_cpp;

// Leaves the low seven bits alone: 0x41 becomes 0xC1 when set or inverted, and inverting 0xC1
// gives 0x41 back.
std::uint8_t ApplyCharacterAttributeAction(std::uint8_t AScreenByte, TCharacterAttributeAction AAction)
{
    switch (AAction) {
    case TCharacterAttributeAction::caaSet: return static_cast<std::uint8_t>(AScreenByte | 0x80);
    case TCharacterAttributeAction::caaClear: return static_cast<std::uint8_t>(AScreenByte & 0x7F);
    case TCharacterAttributeAction::caaInvert: return static_cast<std::uint8_t>(AScreenByte ^ 0x80);
    case TCharacterAttributeAction::caaNone: break;
    }
    return AScreenByte;
}

TCharacterDragCoverage::TCharacterDragCoverage(TCharacterDocument* ADocument, const TRect& AActiveRect)
    : FActiveRect(AActiveRect), FDocument(ADocument)
{
    // Without a document there are no marks, and both other methods return early on the same test.
    if (FDocument == nullptr) return;
    FColumns = FDocument->Screen().Width();
    FRows = FDocument->Screen().Height();
    // The grid takes the screen size of this moment and is not resized later.
    FTouchedCells.assign(static_cast<std::size_t>(FColumns) * static_cast<std::size_t>(FRows), 0);
}

void TCharacterDragCoverage::MarkPixel(std::int32_t X, std::int32_t Y)
{
    if (FDocument == nullptr) return;
    if (X < FActiveRect.Left || X >= FActiveRect.Right || Y < FActiveRect.Top || Y >= FActiveRect.Bottom) return;
    const TAtariGraphicsMode mode = FDocument->GraphicsMode();
    // Rounding down matters left of and above the screen: with 8-pixel cells, pixel -1 falls in
    // cell -1 and is rejected, where plain division would give cell 0.
    const std::int64_t cx = FloorDiv(X, CharacterCellWidth(mode));
    const std::int64_t cy = FloorDiv(Y, CharacterCellHeight(mode));
    if (cx < 0 || cy < 0 || cx >= FColumns || cy >= FRows) return;
    // Marking a cell again has no further effect. A drag that crosses a cell many times thus
    // inverts it once instead of flipping it back and forth.
    FTouchedCells[static_cast<std::size_t>(cx + cy * FColumns)] = 1;
}

// Writes each marked cell once. The marks stay set afterwards, so a second call with the invert
// action would undo the first.
bool TCharacterDragCoverage::Apply(TCharacterAttributeAction AAction)
{
    if (FDocument == nullptr || AAction == TCharacterAttributeAction::caaNone) return false;
    TCharacterScreen& screen = FDocument->Screen();
    bool changed = false;
    for (std::size_t i = 0; i < FTouchedCells.size(); ++i) {
        if (FTouchedCells[i] == 0) continue;
        // Decoded with the column count from construction, the one the index was built with, even
        // if the screen's width has changed since.
        const auto cx = static_cast<std::int32_t>(i % static_cast<std::size_t>(FColumns));
        const auto cy = static_cast<std::int32_t>(i / static_cast<std::size_t>(FColumns));
        // The screen may have shrunk since the marks were made.
        if (cx >= screen.Width() || cy >= screen.Height()) continue;
        // The write stands on the left of the || so that it still runs once something has changed;
        // the other loops here keep the same order.
        changed = attr_cpp::ApplyToScreenCell(screen, cx, cy, AAction) || changed;
    }
    return changed;
}

// Gives the cells a pixel rectangle touches, even partly: left and top round down, right and
// bottom round up. With 8-pixel cells on a wide enough screen, pixels 5 to 17 give cells 0 to 3,
// the right edge being exclusive. The result is limited to the screen, so callers can use its
// coordinates without further tests.
TRect PixelRectToCellRect(const TCharacterDocument* ADocument, const TRect& APixelRect)
{
    attr_cpp::CheckDocument(ADocument);
    const std::int32_t cw = CharacterCellWidth(ADocument->GraphicsMode());
    const std::int32_t ch = CharacterCellHeight(ADocument->GraphicsMode());
    const std::int32_t w = ADocument->Screen().Width();
    const std::int32_t h = ADocument->Screen().Height();
    return {attr_cpp::ClampTo(FloorDiv(APixelRect.Left, cw), w), attr_cpp::ClampTo(FloorDiv(APixelRect.Top, ch), h),
            attr_cpp::ClampTo(FloorDiv(std::int64_t(APixelRect.Right) + cw - 1, cw), w),
            attr_cpp::ClampTo(FloorDiv(std::int64_t(APixelRect.Bottom) + ch - 1, ch), h)};
}

bool ApplyCharacterAttributeToPixelRect(TCharacterDocument* ADocument, const TRect& APixelRect,
                                        TCharacterAttributeAction AAction)
{
    // Returns before the document is looked at, so with no action a null document is not an error.
    if (AAction == TCharacterAttributeAction::caaNone) return false;
    const TRect cells = PixelRectToCellRect(ADocument, APixelRect);
    bool changed = false;
    for (std::int32_t y = cells.Top; y < cells.Bottom; ++y)
        for (std::int32_t x = cells.Left; x < cells.Right; ++x)
            changed = attr_cpp::ApplyToScreenCell(ADocument->Screen(), x, y, AAction) || changed;
    return changed;
}

bool ApplyCharacterAttributeToGridRect(TCharacterCellGrid* AGrid, const TRect& ACellRect,
                                       TCharacterAttributeAction AAction)
{
    if (AAction == TCharacterAttributeAction::caaNone) return false;
    if (AGrid == nullptr) throw Exception(AppMessageText("Brak ukladu komorek znakowych."));
    const TRect r{attr_cpp::ClampTo(ACellRect.Left, AGrid->WidthChars()), attr_cpp::ClampTo(ACellRect.Top, AGrid->HeightChars()),
                  attr_cpp::ClampTo(ACellRect.Right, AGrid->WidthChars()), attr_cpp::ClampTo(ACellRect.Bottom, AGrid->HeightChars())};
    // A rectangle wholly outside the grid collapses to nothing when clamped.
    if (r.IsEmpty()) return false;
    bool changed = false;
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
        for (std::int32_t x = r.Left; x < r.Right; ++x) {
            TCharacterCellRef cell = AGrid->GetCell(x, y);
            // The grid stores a flag instead of a screen byte, so the flag is put in bit 7 to
            // share the same action rules.
            const std::uint8_t old = cell.Attribute ? 0x80 : 0;
            cell.Attribute = (ApplyCharacterAttributeAction(old, AAction) & 0x80) != 0;
            if ((cell.Attribute ? 0x80 : 0) == old) continue;
            AGrid->SetCell(x, y, cell);
            changed = true;
        }
    }
    return changed;
}

// Applies the action to each touched cell that holds at least one pixel of the given value. The
// rectangle only picks the cells: a cell is searched over its whole area, so a matching pixel
// outside the rectangle counts too.
bool ApplyCharacterAttributeWherePixelValue(TCharacterDocument* ADocument, const TPixelImage* AImage,
                                            const TRect& APixelRect, TCharacterAttributeAction AAction,
                                            std::uint8_t APixelValue)
{
    // Checked ahead of the action, so missing data raises even when there is nothing to apply.
    attr_cpp::CheckDocument(ADocument);
    attr_cpp::CheckImage(AImage);
    if (AAction == TCharacterAttributeAction::caaNone) return false;
    const TRect cells = PixelRectToCellRect(ADocument, APixelRect);
    const std::int32_t cw = CharacterCellWidth(ADocument->GraphicsMode());
    const std::int32_t ch = CharacterCellHeight(ADocument->GraphicsMode());
    const std::int32_t w = AImage->Width();
    const std::int32_t h = AImage->Height();
    const auto pixels = AImage->PixelData();
    bool changed = false;
    for (std::int32_t cy = cells.Top; cy < cells.Bottom; ++cy) {
        for (std::int32_t cx = cells.Left; cx < cells.Right; ++cx) {
            bool holds = false;
            // The image may end inside a cell or before it; a cell wholly beyond it has no pixels
            // to match and is left alone.
            const std::int64_t right = std::min<std::int64_t>(std::int64_t(cx + 1) * cw, w);
            const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(cy + 1) * ch, h);
            // Both loops stop at the first match, since one pixel is enough.
            for (std::int64_t y = std::int64_t(cy) * ch; y < bottom && !holds; ++y)
                for (std::int64_t x = std::int64_t(cx) * cw; x < right && !holds; ++x)
                    holds = pixels[static_cast<std::size_t>(x + y * w)] == APixelValue;
            if (holds) changed = attr_cpp::ApplyToScreenCell(ADocument->Screen(), cx, cy, AAction) || changed;
        }
    }
    return changed;
}

bool ApplyFiveColorSlotAttribute(TCharacterDocument* ADocument, const TPixelImage* AImage, const TRect& APixelRect,
                                 std::int32_t ASlot)
{
    // Only these two slots depend on the attribute; drawing with another slot leaves it alone.
    if (ASlot != 3 && ASlot != 4) return false;
    return ApplyCharacterAttributeWherePixelValue(
        ADocument, AImage, APixelRect,
        ASlot == 4 ? TCharacterAttributeAction::caaSet : TCharacterAttributeAction::caaClear, 3);
}

// Applies the intents in order, so the last one for a cell decides its attribute. The result can
// be true even when a later intent restores the first value.
bool ApplyFiveColorCellAttributeIntents(TCharacterDocument* ADocument,
                                        std::span<const TFiveColorCellAttributeIntent> AIntents)
{
    attr_cpp::CheckDocument(ADocument);
    TCharacterScreen& screen = ADocument->Screen();
    bool changed = false;
    for (const TFiveColorCellAttributeIntent& intent : AIntents) {
        if (intent.CellX < 0 || intent.CellY < 0 || intent.CellX >= screen.Width() || intent.CellY >= screen.Height())
            continue;
        changed = attr_cpp::SetScreenAttribute(screen, intent.CellX, intent.CellY, intent.SetAttribute) || changed;
    }
    return changed;
}

// Flood-fills with slot 3 or 4 from a point, changing both pixels and cell attributes. The area is
// worked out in full before the first write, because writes would change the slots it is judged
// by. The attribute belongs to a whole cell, so pixels of value 3 in a touched cell change slot
// even when the fill did not reach them.
bool FillFiveColorRegion(TCharacterDocument* ADocument, TPixelImage* AImage, const TSelectionRegion& ARegion,
                         std::int32_t ASlot, TPoint APoint)
{
    attr_cpp::CheckDocument(ADocument);
    attr_cpp::CheckImage(AImage);
    if (ASlot != 3 && ASlot != 4) return false;
    std::int32_t seedIndex;
    // The index itself is not used; the call only tells whether the point lies in the image.
    if (!ARegion.Contains(APoint.X, APoint.Y) || !AImage->PixelIndexAt(APoint.X, APoint.Y, seedIndex)) return false;

    const TCharacterScreen& screen = ADocument->Screen();
    const std::int32_t cw = CharacterCellWidth(ADocument->GraphicsMode());
    const std::int32_t ch = CharacterCellHeight(ADocument->GraphicsMode());
    const std::int32_t w = AImage->Width();
    const auto pixels = AImage->PixelData();
    // Judged on the picture and attributes as they are before anything is written.
    auto effectiveSlot = [&](std::int32_t x, std::int32_t y) -> std::int32_t {
        const std::uint8_t value = pixels[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w];
        if (value != 3) return value;
        // With 8 by 8 cells, a pixel of value 3 at (10, 3) belongs to cell (1, 0) and counts as
        // slot 4 if that cell's bit 7 is set. Outside the screen it counts as 3.
        const std::int32_t cx = x / cw;
        const std::int32_t cy = y / ch;
        if (cx < screen.Width() && cy < screen.Height() && (screen.GetCell(cx, cy) & 0x80) != 0) return 4;
        return 3;
    };
    const std::int32_t startSlot = effectiveSlot(APoint.X, APoint.Y);
    if (startSlot == ASlot) return false;

    // Comparing slots instead of raw values makes the fill stop at a cell edge where value 3
    // passes from slot 3 to slot 4.
    const TFloodFillArea area = ScanlineFloodFill(
        w, AImage->Height(), ARegion, APoint,
        [&](std::int32_t x, std::int32_t y) { return effectiveSlot(x, y) == startSlot; });
    // Limited to what the image can store, in case its highest pixel value is below 3.
    const std::uint8_t three = std::min<std::uint8_t>(3, AImage->MaxPixelValue());
    TCharacterDragCoverage coverage(ADocument, ARegion.Bounds());
    bool changed = false;
    area.ForEach([&](std::int32_t x, std::int32_t y) {
        if (AImage->GetPixel(x, y) != three) {
            AImage->SetPixel(x, y, three);
            changed = true;
        }
        // Marked even when the pixel already had the value: going from slot 3 to 4 changes no
        // pixels, only attributes.
        coverage.MarkPixel(x, y);
    });
    // Kept in its own variable because writing it directly after "changed ||" would skip the
    // attributes once a pixel had changed.
    const bool attributes =
        coverage.Apply(ASlot == 4 ? TCharacterAttributeAction::caaSet : TCharacterAttributeAction::caaClear);
    return changed || attributes;
}

// Changes only attributes, for the cells a line, rectangle or ellipse passes through; it takes no
// image, so the pixels are not touched here.
bool ApplyFiveColorShapeAttribute(TCharacterDocument* ADocument, const TRect& AActiveRect, TDrawTool ATool,
                                  std::int32_t ASlot, TPoint AStart, TPoint AEnd, bool AFilled)
{
    // Slot and tool are tested first, so an unsuitable one returns false even without a document.
    if (ASlot != 3 && ASlot != 4) return false;
    if (ATool != TDrawTool::dtLine && ATool != TDrawTool::dtRectangle && ATool != TDrawTool::dtEllipse) return false;
    attr_cpp::CheckDocument(ADocument);
    TCharacterDragCoverage coverage(ADocument, AActiveRect);
    // The shape is rasterized into the coverage object, and the screen is written only once the
    // whole shape is known.
    const TPlotProc plot = coverage.PlotProc();
    RasterizeShapeTool(ATool, AStart, AEnd, plot, AFilled);
    return coverage.Apply(ASlot == 4 ? TCharacterAttributeAction::caaSet : TCharacterAttributeAction::caaClear);
}

std::int32_t CountInverseCells(const TCharacterDocument* ADocument)
{
    // A missing document counts as having no such cells, unlike the functions above that raise.
    if (ADocument == nullptr) return 0;
    const TCharacterScreen& screen = ADocument->Screen();
    std::int32_t count = 0;
    for (std::int32_t y = 0; y < screen.Height(); ++y)
        for (std::int32_t x = 0; x < screen.Width(); ++x)
            if ((screen.GetCell(x, y) & 0x80) != 0) ++count;
    return count;
}

} // namespace orvik

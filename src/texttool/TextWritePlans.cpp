/*
 * Works out what a placed text would change and later writes it. The two build functions read the
 * document or image through const pointers, compare each target cell or pixel with its present
 * value, and list those that differ along with the rectangle around them. Because nothing is
 * written while building, an exception there leaves the picture as it was. Apply then writes the
 * new values without comparing the old ones again, so a plan fits the state it was built from.
 */
#include "texttool/TextWritePlans.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <set>

namespace orvik {

void TTextCharacterWritePlan::Apply(TCharacterDocument* ADocument) const
{
    if (ADocument == nullptr) throw EArgumentNilException("ADocument");
    TCharacterScreen& screen = ADocument->Screen();
    // A row may name a set that was one past the end when the plan was built, so that set has to
    // be appended before this runs.
    for (const auto& change : FRowChanges) screen.SetLineCharacterSet(change.Row, change.NewCharsetIndex);
    for (const auto& change : FCellChanges) screen.SetCell(change.X, change.Y, change.NewValue);
}

void TTextRasterWritePlan::Apply(TPixelImage* AImage) const
{
    if (AImage == nullptr) throw EArgumentNilException("AImage");
    for (const auto& change : FChanges) AImage->SetPixel(change.X, change.Y, change.NewValue);
}

TPoint TextCellBlockOrigin(TPoint AAnchor, const TTextGlyphRun& ARun, const TTextPlacementOptions& AOptions,
                           std::int32_t ACellWidth, std::int32_t ACellHeight)
{
    // The anchor is divided down to a cell first, so alignment moves the block by whole cells: X
    // 19 with cells 8 wide is cell 2. The lower limit of 1 keeps a zero cell size from dividing by
    // zero.
    const TPoint anchorCell{AAnchor.X / std::max(ACellWidth, 1), AAnchor.Y / std::max(ACellHeight, 1)};
    return TextOriginFromAnchor(anchorCell, ARun.Width(), ARun.Height(), AOptions);
}

std::unique_ptr<TTextCharacterWritePlan> BuildTextCharacterWritePlan(
    const TCharacterDocument* ADocument, const TTextGlyphRun* ARun, TPoint AAnchor,
    const TTextPlacementOptions& AOptions, std::int32_t ACellWidth, std::int32_t ACellHeight,
    const TTextSelectionLimit& ALimit, const TTextRowCharset& ARowCharset)
{
    if (ADocument == nullptr) throw EArgumentNilException("ADocument");
    if (ARun == nullptr) throw EArgumentNilException("ARun");
    if (ACellWidth <= 0 || ACellHeight <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Rozmiar komorki tekstu musi byc dodatni."));

    auto plan = std::make_unique<TTextCharacterWritePlan>();
    const TCharacterScreen& screen = ADocument->Screen();
    const TPoint topLeft = TextCellBlockOrigin(AAnchor, *ARun, AOptions, ACellWidth, ACellHeight);
    // A cell is written whole or not at all, so one pixel of it outside the selection is enough to
    // skip it.
    auto cellCovered = [&](std::int32_t cx, std::int32_t cy) {
        const std::int64_t left = std::int64_t(cx) * ACellWidth;
        const std::int64_t top = std::int64_t(cy) * ACellHeight;
        for (std::int64_t y = top; y < top + ACellHeight; ++y)
            for (std::int64_t x = left; x < left + ACellWidth; ++x)
                if (!ALimit.Selection.Contains(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)))
                    return false;
        return true;
    };

    std::set<std::int32_t> touchedRows;
    for (const auto& glyph : ARun->Glyphs()) {
        // Tested before the position, so a bad index throws even for a glyph that would land off
        // the screen.
        if (glyph.CharacterIndex < 0 || glyph.CharacterIndex > 127)
            throw EArgumentOutOfRangeException(
                AppMessageTextFmt("Indeks znaku tekstu poza zakresem: %d.", {glyph.CharacterIndex}));
        const std::int32_t x = topLeft.X + glyph.Column;
        const std::int32_t y = topLeft.Y + glyph.Row;
        if (x < 0 || y < 0 || x >= screen.Width() || y >= screen.Height()) continue;
        if (ALimit.RestrictToSelection && !cellCovered(x, y)) {
            ++plan->FSkippedBySelection;
            continue;
        }
        // The row counts as touched even when the cell already holds the right byte, because its
        // character set may still have to change.
        touchedRows.insert(y);
        const std::uint8_t old = screen.GetCell(x, y);
        std::uint8_t attribute = 0;
        switch (AOptions.CharacterAttributeMode) {
        case TTextCharacterAttributeMode::tcamPreserve: attribute = old & 0x80; break;
        case TTextCharacterAttributeMode::tcamSet: attribute = 0x80; break;
        default: break;
        }
        // Bit 7 carries the attribute. With old 0xC1 and glyph 5, preserving gives 0x85, setting
        // gives 0x85 too, and the default case gives 0x05.
        const auto value = static_cast<std::uint8_t>((glyph.CharacterIndex & 0x7F) | attribute);
        if (value != old) plan->FCellChanges.push_back({x, y, old, value});
    }

    const std::int32_t setCount = ADocument->CharacterSetCount();
    const std::int32_t charset = ARowCharset.CharsetIndex;
    // With 3 sets, index 2 is accepted, and index 3 only when AllowNextCharsetIndex is on. An
    // index that fails here leaves the rows alone without an error, and 0xFFFF is the most the row
    // field can hold.
    if (AOptions.AssignCharsetToRows && charset >= 0 &&
        (charset < setCount || (ARowCharset.AllowNextCharsetIndex && charset == setCount)) && charset <= 0xFFFF) {
        const auto target = static_cast<std::uint16_t>(charset);
        for (std::int32_t row : touchedRows) {
            const std::uint16_t current = screen.GetLineCharacterSet(row);
            if (current != target) plan->FRowChanges.push_back({row, current, target});
        }
    }

    // Bounds are in image pixels with right and bottom exclusive: cell (2, 1) of 8 by 8 pixels
    // gives 16, 8, 24, 16.
    for (const auto& change : plan->FCellChanges)
        plan->FChangedBounds = UnionTextRect(plan->FChangedBounds,
                                             {change.X * ACellWidth, change.Y * ACellHeight,
                                              (change.X + 1) * ACellWidth, (change.Y + 1) * ACellHeight});
    // A new character set can alter each cell of its row, so the rectangle takes the full screen
    // width.
    for (const auto& change : plan->FRowChanges)
        plan->FChangedBounds = UnionTextRect(plan->FChangedBounds, {0, change.Row * ACellHeight,
                                                                    ACellWidth * screen.Width(),
                                                                    (change.Row + 1) * ACellHeight});
    return plan;
}

std::unique_ptr<TTextRasterWritePlan> BuildTextRasterWritePlan(const TPixelImage* AImage, const TTextRaster& ARaster,
                                                               const TTextSelectionLimit& ALimit)
{
    if (AImage == nullptr) throw EArgumentNilException("AImage");
    auto plan = std::make_unique<TTextRasterWritePlan>();
    for (std::int32_t y = 0; y < ARaster.FHeight; ++y)
        for (std::int32_t x = 0; x < ARaster.FWidth; ++x) {
            const std::size_t i = ARaster.IndexOf(x, y);
            if (ARaster.FMask[i] == 0) continue;
            const std::int32_t px = ARaster.FBounds.Left + x;
            const std::int32_t py = ARaster.FBounds.Top + y;
            std::int32_t pixelIndex;
            // The picture is tested before the selection, so a pixel outside both is counted once,
            // under bounds.
            if (!AImage->PixelIndexAt(px, py, pixelIndex)) {
                ++plan->FSkippedByBounds;
                continue;
            }
            if (ALimit.RestrictToSelection && !ALimit.Selection.Contains(px, py)) {
                ++plan->FSkippedBySelection;
                continue;
            }
            const std::uint8_t value = ARaster.FPixels[i];
            // Reached just for pixels that would land, so a colour out of range in a skipped pixel
            // does not throw.
            if (value > AImage->MaxPixelValue())
                throw EArgumentOutOfRangeException(
                    AppMessageTextFmt("Indeks koloru tekstu %d przekracza zakres aktywnego trybu 0..%d.",
                                      {value, AImage->MaxPixelValue()}));
            const std::uint8_t old = AImage->GetPixelByIndex(pixelIndex);
            if (value != old) {
                plan->FChanges.push_back({px, py, old, value});
                plan->FChangedBounds = UnionTextRect(plan->FChangedBounds, {px, py, px + 1, py + 1});
            }
        }
    return plan;
}

} // namespace orvik

/*
 * Prepares and paints the bars around the picture: row numbers, DLI lines and register swatches on
 * the left, the DLI timing bar, and the palette slots. The Prepare functions copy what the left
 * and timing bars need from the documents and programs into a presentation, and the Paint
 * functions draw from it, so preparation has to be repeated when the data changes. Positions are
 * computed in 64 bits and rows outside the clip are skipped before drawing. Row numbers, DLI lines
 * and captions share the same placement functions, which keeps them from printing over one
 * another.
 */
#include "canvas/MainCanvasBarsPresenter.h"

#include "canvas/EditorRenderer.h"
#include "canvas/RendererSupport.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/DliHardwareLimits.h"
#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

namespace orvik::main_canvas_bars_presenter_cpp {
namespace {

// Slots of 22 pixels at a spacing of 26 leave gaps of 4. With a base of 8, slot 2 spans 60 to 82.
constexpr std::int32_t SlotSpacing = 26;
constexpr std::int32_t SlotTop = 10;
constexpr std::int32_t SlotSize = 22;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // Division in C++ truncates towards zero, which would put positions just above a strip into
    // row 0. For -1 and 8 the quotient is 0 with a remainder, and as the signs differ the result
    // becomes -1. The divisor must not be zero.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Rounding up is rounding down with the sign turned: 17 and 8 give FloorDiv(-17, 8) = -3, hence 3.
std::int64_t CeilDivSigned(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Rows [first, last) of a strip of AHeight-pixel rows from ATop on that the clip touches.
void VisibleRows(const TRect& AClip, std::int64_t ATop, std::int64_t AHeight, std::int64_t ACount,
                 std::int64_t& AFirst, std::int64_t& ALast)
{
    // AHeight must be positive and ACount not negative. For a clip from 10 to 25 over rows of 8
    // pixels starting at 0, first is 1 and last is 4, so rows 1 to 3 are painted. A clip beside
    // the strip gives two equal ends and thus no rows.
    AFirst = std::clamp<std::int64_t>(FloorDiv(std::int64_t(AClip.Top) - ATop, AHeight), 0, ACount);
    ALast = std::clamp<std::int64_t>(CeilDivSigned(std::int64_t(AClip.Bottom) - ATop, AHeight), 0, ACount);
}

void TextCentred(TCanvas& canvas, std::int32_t left, std::int32_t width, std::int32_t minimumX, std::int32_t y,
                 const std::string& text)
{
    std::int32_t textWidth = 0, textHeight = 0;
    canvas.TextExtent(text, textWidth, textHeight);
    // Text wider than its column would get a negative offset; minimumX stops it from starting too
    // far left, so it runs over on the right instead.
    canvas.TextOut(std::max(minimumX, left + (width - textWidth) / 2), y, text);
}

// At least two digits are written, so 10 gives 0a.
std::string Hex2(int value) { return Format("%.2x", {value}); }

// Where a character row's number is written: its text box, in the bar's coordinates.
TRect RowNumberBox(TCanvas& canvas, const TMainLeftBarPresentation& p, std::int64_t row)
{
    // The row must be a valid index into CharacterSetIndexes; both callers limit it first.
    const std::string text = std::to_string(p.CharacterSetIndexes[static_cast<std::size_t>(row)]);
    std::int32_t textWidth = 0, textHeight = 0;
    canvas.TextExtent(text, textWidth, textHeight);
    const std::int32_t left = std::max(2, (p.HeaderWidth - textWidth) / 2);
    const auto top =
        renderer_support::Coord(orvik::RowNumberTop(p.PlayfieldTop, row, p.CharacterCellHeight, textHeight));
    return {left, top, left + textWidth, top + textHeight};
}

// A DLI line across the text column; where it would strike through a row's number it stops short
// of it on both sides.
void DliLineAcross(TCanvas& canvas, const TMainLeftBarPresentation& p, std::int32_t y)
{
    constexpr std::int32_t clearance = 2;
    const std::int32_t rowHeight = p.CharacterCellHeight;
    const auto rows = static_cast<std::int64_t>(p.CharacterSetIndexes.size());
    if (p.ShowCharacterRows && rowHeight > 0 && rows > 0) {
        // Rounding down gives a line above the playfield a negative row, which the next test
        // rejects. Truncation would assign it to row 0.
        const std::int64_t row = FloorDiv(std::int64_t(y) - p.PlayfieldTop, rowHeight);
        if (row >= 0 && row < rows) {
            const TRect box = RowNumberBox(canvas, p, row);
            if (y >= box.Top && y < box.Bottom) {
                // With a header of 40 and a number 12 wide, the box spans 14 to 26 and the line is
                // drawn from 0 to 12 and from 28 to 40. The limits keep both pieces inside the
                // header when the number nearly fills it.
                canvas.Line(0, y, std::max(0, box.Left - clearance), y);
                canvas.Line(std::min(p.HeaderWidth, box.Right + clearance), y, p.HeaderWidth, y);
                return;
            }
        }
    }
    canvas.Line(0, y, p.HeaderWidth, y);
}

} // namespace
} // namespace orvik::main_canvas_bars_presenter_cpp

namespace orvik {

int Brightness(TColor AColor)
{
    // The weights add up to 256, so the shift by 8 brings the sum back to the range 0 to 255, and
    // white yields exactly 255.
    return (77 * ColorRed(AColor) + 150 * ColorGreen(AColor) + 29 * ColorBlue(AColor)) >> 8;
}

TColor ShiftColor(TColor AColor, int ADelta)
{
    // The sum is clamped as an int before narrowing; otherwise 250 + 20 would wrap round to 14
    // instead of stopping at 255.
    auto shift = [ADelta](std::uint8_t channel) { return static_cast<std::uint8_t>(std::clamp(channel + ADelta, 0, 255)); };
    return RGBToColor(shift(ColorRed(AColor)), shift(ColorGreen(AColor)), shift(ColorBlue(AColor)));
}

// Returns AColor if it stands out enough, otherwise a shade of the background. With a background
// brightness of 100 and a threshold of 60, a colour of brightness 120 is too close and the
// background lightened by 60 is used. Dark backgrounds are lightened and bright ones darkened,
// towards the side with more room.
TColor ContrastingBarColor(TColor AColor, TColor ABackground, int AThreshold)
{
    const int background = Brightness(ABackground);
    if (std::abs(Brightness(AColor) - background) >= AThreshold) return AColor;
    return ShiftColor(ABackground, background < 128 ? AThreshold : -AThreshold);
}

std::int32_t LeftBarRegisterLine(std::int32_t ARow, std::int32_t AImageHeight, std::int32_t AOverscanTop,
                                 bool AScreenLayout)
{
    // Without a picture the upper limit below would be -1, which is not a valid range for the
    // clamp.
    if (AImageHeight <= 0) return 0;
    const std::int64_t line = AScreenLayout ? std::int64_t(ARow) : std::int64_t(ARow) - AOverscanTop;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(line, 0, AImageHeight - 1));
}

// Fills the lists PaintLeftBar draws from. Show flags, image height and base registers must be set
// beforehand. Each list is cleared first, so a hidden section keeps no rows from an earlier call.
void PrepareLeftBarData(TMainLeftBarPresentation& APresentation, const TCharacterDocument* ACharacterDocument,
                        const TDliColorProgram* ADliProgram, const TDliColorProgram* ARegisterDliProgram)
{
    TMainLeftBarPresentation& p = APresentation;
    p.CharacterSetIndexes.clear();
    if (p.ShowCharacterRows && ACharacterDocument != nullptr) {
        const TCharacterScreen& screen = ACharacterDocument->Screen();
        for (int row = 0; row < screen.Height(); ++row) p.CharacterSetIndexes.push_back(screen.GetLineCharacterSet(row));
    }
    p.DliEntryCount = 0;
    p.DliLines.clear();
    if (p.ShowDliRows && ADliProgram != nullptr) {
        // The count includes disabled entries and those below the picture. The bare DLI caption
        // therefore appears only for a program without entries, not for one whose entries all
        // happen to be hidden.
        p.DliEntryCount = ADliProgram->Count();
        for (int i = 0; i < ADliProgram->Count(); ++i) {
            const TDliColorEntry& entry = ADliProgram->GetEntry(i);
            if (entry.Enabled && entry.Line < p.ImageHeight) p.DliLines.push_back(entry.Line);
        }
    }
    p.DliRegisters.clear();
    if (p.ShowColorRegisters && p.ImageHeight > 0)
        BuildDliLineRegisterCache(p.BaseRegisters, ARegisterDliProgram, p.ImageHeight, p.DliRegisters);
}

void PrepareDliTimingChanges(TMainDliTimingBarPresentation& APresentation, const TDliColorProgram* ADliProgram)
{
    APresentation.Changes.clear();
    // The old changes are already cleared here, so an empty picture leaves none behind.
    if (APresentation.ImageHeight <= 0) return;
    APresentation.Changes = DliLineChanges(ADliProgram, APresentation.ImageHeight);
}

// Centres a number in its row: with the playfield at 0, rows of 16 and text 10 high, row 2 gives
// 32 + 3 = 35. RowNumberBox and the caption placement both use this, and they must agree for
// captions to miss the numbers.
std::int64_t RowNumberTop(std::int64_t APlayfieldTop, std::int64_t ARow, std::int32_t ARowHeight,
                          std::int32_t ATextHeight)
{
    return APlayfieldTop + ARow * ARowHeight + (ARowHeight - ATextHeight) / 2;
}

// Chooses which lines get a caption, going from top to bottom and skipping one that would touch
// the previous caption or a row number. The line itself is still drawn by the caller.
std::vector<TDliCaptionPlace> PlaceDliCaptions(const TMainCanvasLineArray& ALines, std::int64_t APlayfieldTop,
                                               std::int32_t APixelHeight, std::int32_t ATextHeight,
                                               const TLeftBarRowNumbers& ARows)
{
    TMainCanvasLineArray lines = ALines;
    std::sort(lines.begin(), lines.end());
    // Removing neighbours that are equal only catches all duplicates because the copy was sorted
    // first; the loop below relies on the same order.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    // Whether a caption from ATop on would print over a row's number: only the rows near it can.
    const auto overNumber = [&](std::int64_t ATop) {
        if (ARows.Count <= 0 || ARows.RowHeight <= 0) return false;
        using main_canvas_bars_presenter_cpp::FloorDiv;
        const std::int64_t from = ATop - APlayfieldTop;
        // The search reaches one text height to either side of the caption and is limited to
        // existing rows, so a long screen does not cost a pass over all its numbers.
        const std::int64_t first = std::max<std::int64_t>(0, FloorDiv(from - ATextHeight, ARows.RowHeight));
        const std::int64_t last = std::min(ARows.Count - 1, FloorDiv(from + ATextHeight, ARows.RowHeight));
        for (std::int64_t row = first; row <= last; ++row) {
            const std::int64_t number = RowNumberTop(APlayfieldTop, row, ARows.RowHeight, ATextHeight);
            // The spans are half open, so a caption that begins exactly where a number ends does
            // not count as overlapping.
            if (ATop < number + ATextHeight && number < ATop + ATextHeight) return true;
        }
        return false;
    };
    std::vector<TDliCaptionPlace> places;
    // The smallest value lets the first caption pass the test, even if its position is negative.
    std::int64_t free = std::numeric_limits<std::int64_t>::min();
    for (const std::int32_t line : lines) {
        const std::int64_t top = APlayfieldTop + std::int64_t(line) * APixelHeight + 2;
        if (top < free || overNumber(top)) continue;
        places.push_back({line, top});
        free = top + ATextHeight;
    }
    return places;
}

std::optional<std::int32_t> EmptyDliCaptionTop(std::int32_t APlayfieldTop, std::int32_t ATextHeight, bool ACharacterRows)
{
    // The caption goes above the playfield if it fits with 2 pixels on either side: a playfield at
    // 20 and text of 10 give a top of 8 and an end at 18.
    if (APlayfieldTop >= ATextHeight + 4) return APlayfieldTop - ATextHeight - 2;
    // With no room above, the caption would have to go into the first character row, where its
    // number stands, so it is left out.
    if (ACharacterRows) return std::nullopt;
    return APlayfieldTop + 2;
}

void PaintLeftBar(const TMainLeftBarPresentation& APresentation)
{
    using namespace main_canvas_bars_presenter_cpp;
    const TMainLeftBarPresentation& p = APresentation;
    if (p.Canvas == nullptr) return;
    TCanvas& canvas = *p.Canvas;
    const TCanvasStateGuard guard(canvas);
    canvas.Brush = {p.BackgroundColor, TBrushStyle::bsSolid};
    canvas.FillRect(p.ClientRect);
    // A bar with every section hidden is still cleared, but gets neither a border nor text.
    if (!p.ShowCharacterRows && !p.ShowDliRows && !p.ShowColorRegisters) return;
    canvas.Font = {p.FontName, 8, false};
    canvas.FontColor = p.TextColor;
    // A clear brush keeps the text from painting a box over lines drawn before it.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen = {p.BorderColor, 1, TPenStyle::psSolid};

    const std::int32_t rowHeight = p.CharacterCellHeight;
    if (p.ShowCharacterRows && rowHeight > 0 && !p.CharacterSetIndexes.empty()) {
        std::int64_t first = 0, last = 0;
        VisibleRows(p.ClipRect, p.PlayfieldTop, rowHeight, static_cast<std::int64_t>(p.CharacterSetIndexes.size()),
                    first, last);
        for (std::int64_t i = first; i < last; ++i) {
            const std::int32_t top = renderer_support::Coord(p.PlayfieldTop + i * rowHeight);
            const TRect box = RowNumberBox(canvas, p, i);
            canvas.TextOut(box.Left, box.Top, std::to_string(p.CharacterSetIndexes[static_cast<std::size_t>(i)]));
            canvas.Line(0, top + rowHeight - 1, p.HeaderWidth, top + rowHeight - 1);
        }
    }

    if (p.ShowDliRows) {
        // The DLI colours are confined to this block, so the closing border is drawn with the pen
        // set further up.
        const TCanvasStateGuard dliGuard(canvas);
        canvas.FontColor = p.DliColor;
        canvas.Pen.Color = p.DliColor;
        std::int32_t textWidth = 0, textHeight = 0;
        // The text is measured once for its height, which all captions and the bare DLI label
        // share.
        canvas.TextExtent("D0", textWidth, textHeight);
        if (p.DliEntryCount == 0) {
            const bool rows = p.ShowCharacterRows && !p.CharacterSetIndexes.empty();
            if (const auto top = EmptyDliCaptionTop(p.PlayfieldTop, textHeight, rows))
                TextCentred(canvas, 0, p.HeaderWidth, 0, *top, "DLI");
        }
        // One picture row is added on both sides of the clip, so lines at its very edge are drawn
        // too. The test against these limits also comes before y is narrowed to 32 bits.
        const std::int64_t low = std::int64_t(p.ClipRect.Top) - p.PixelHeight;
        const std::int64_t high = std::int64_t(p.ClipRect.Bottom) + p.PixelHeight;
        for (const std::int32_t line : p.DliLines) {
            const std::int64_t y = p.PlayfieldTop + std::int64_t(line) * p.PixelHeight;
            if (y < low || y > high) continue;
            DliLineAcross(canvas, p, static_cast<std::int32_t>(y));
        }
        // Captions are placed over all lines, so a repaint of part of the bar writes the same ones.
        TLeftBarRowNumbers numbers;
        if (p.ShowCharacterRows && rowHeight > 0)
            numbers = {static_cast<std::int64_t>(p.CharacterSetIndexes.size()), rowHeight};
        for (const TDliCaptionPlace& caption :
             PlaceDliCaptions(p.DliLines, p.PlayfieldTop, p.PixelHeight, textHeight, numbers)) {
            // The clip decides here only whether a placed caption is drawn. It must not influence
            // the placement itself, or a partial repaint would choose different captions.
            if (caption.Top + textHeight < p.ClipRect.Top || caption.Top > p.ClipRect.Bottom) continue;
            TextCentred(canvas, 0, p.HeaderWidth, 1, static_cast<std::int32_t>(caption.Top),
                        "D" + std::to_string(caption.Line));
        }
    }

    if (p.HeaderWidth > 0) canvas.Line(p.HeaderWidth - 1, 0, p.HeaderWidth - 1, p.ControlHeight);
    PaintColorRegisterSwatches(p);
}

// Also usable on its own: it checks its conditions itself and sets the brush and pen it needs.
// Each picture row is a strip with one swatch per colour register.
void PaintColorRegisterSwatches(const TMainLeftBarPresentation& APresentation)
{
    using namespace main_canvas_bars_presenter_cpp;
    const TMainLeftBarPresentation& p = APresentation;
    if (p.Canvas == nullptr || !p.ShowColorRegisters || p.Palette == nullptr || p.ColorBarWidth <= 0 ||
        p.PixelHeight <= 0 || p.ImageHeight <= 0)
        return;
    TCanvas& canvas = *p.Canvas;
    const TCanvasStateGuard guard(canvas);
    const std::int64_t left = p.ColorBarLeft, column = p.ColorBarColumnWidth;
    // The last pixel column is kept free for the frame drawn at the end.
    const std::int64_t barRight = left + p.ColorBarWidth - 1;
    std::int64_t first = 0, last = 0;
    // A negative line count is raised to 0, because VisibleRows needs a valid range to clamp to.
    VisibleRows(p.ClipRect, p.ColorScreenTop, p.PixelHeight, std::max(0, p.ColorScreenLineCount), first, last);
    canvas.Brush.Style = TBrushStyle::bsSolid;
    for (std::int64_t i = first; i < last; ++i) {
        const std::int64_t top = p.ColorScreenTop + i * p.PixelHeight;
        // Screen rows are mapped to picture lines first, so rows in the overscan repeat the
        // registers of the nearest picture line.
        const std::int32_t line =
            LeftBarRegisterLine(static_cast<std::int32_t>(i), p.ImageHeight, p.OverscanTop, p.ScreenLayout);
        const TAtariColorRegisters registers = DliLineRegistersAt(p.BaseRegisters, p.DliRegisters, line);
        for (std::size_t k = 0; k < AtariColorRegisterCount; ++k) {
            const std::int64_t start = left + static_cast<std::int64_t>(k) * column;
            canvas.Brush.Color = p.Palette->Color(registers[k]);
            // The first pixel of a column is left to its separator: with left 100 and columns of
            // 12, the second swatch starts at 113 and its separator stands at 112.
            renderer_support::FillRect64(canvas, start + 1, top, std::min(barRight, start + column),
                                         top + p.PixelHeight);
        }
    }
    canvas.Pen = {p.BorderColor, 1, TPenStyle::psSolid};
    for (std::size_t k = 0; k < AtariColorRegisterCount; ++k) {
        const std::int32_t x = renderer_support::Coord(left + static_cast<std::int64_t>(k) * column);
        canvas.Line(x, 0, x, p.ControlHeight);
    }
    // The frame is drawn with a clear brush, as a solid one would fill over the swatches.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle({p.ColorBarLeft, 0, renderer_support::Coord(left + p.ColorBarWidth), p.ControlHeight});
}

void PaintDliTimingBar(const TMainDliTimingBarPresentation& APresentation)
{
    const TMainDliTimingBarPresentation& p = APresentation;
    if (p.Canvas == nullptr) return;
    TCanvas& canvas = *p.Canvas;
    const TCanvasStateGuard guard(canvas);
    canvas.Brush = {p.BackgroundColor, TBrushStyle::bsSolid};
    canvas.FillRect(p.ClientRect);
    canvas.Pen = {p.BorderColor, 1, TPenStyle::psSolid};
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(p.ClientRect);
    if (p.ImageHeight <= 0 || p.PixelHeight <= 0 || p.BarMaxWidth <= 0 || p.ScaleCycles <= 0) return;

    // Entries sharing a line run as one interrupt with the union of their registers.
    std::vector<std::uint16_t> colorMasks(static_cast<std::size_t>(p.ImageHeight), 0);
    std::vector<std::uint16_t> pmgMasks(static_cast<std::size_t>(p.ImageHeight), 0);
    for (const TDliLineChanges& change : p.Changes) {
        // Lines outside the picture are skipped, since the line is used directly as an index into
        // the masks.
        if (change.Line < 0 || change.Line >= p.ImageHeight) continue;
        colorMasks[static_cast<std::size_t>(change.Line)] |= ColorRegisterSetToWord(change.Colors);
        pmgMasks[static_cast<std::size_t>(change.Line)] |= DliPmgRegisterSetToWord(change.Pmg);
    }

    std::map<int, TDliScreenMiss> misses;
    // Misses are worked out only when a screen is given. A presentation with its own ScreenMisses
    // object is asked through that, otherwise they are computed anew for this paint.
    if (p.Screen)
        misses = p.ScreenMisses != nullptr ? p.ScreenMisses->Misses(p.Changes, p.ImageHeight, *p.Screen)
                                           : DliScreenMisses(p.Changes, p.ImageHeight, *p.Screen);

    canvas.Font = {p.FontName, 7, false};
    canvas.FontColor = p.TextColor;
    canvas.TextOut(p.BarLeft, 3, "DLI");

    // A row is at least 2 pixels high, because the bar starts one pixel below the top and would
    // have no height at a scale of 1.
    const std::int64_t rowHeight = std::max(p.PixelHeight, 2);
    for (std::int32_t i = 0; i < p.ImageHeight; ++i) {
        const std::uint16_t colorMask = colorMasks[static_cast<std::size_t>(i)];
        const std::uint16_t pmgMask = pmgMasks[static_cast<std::size_t>(i)];
        // Lines that change no register get no bar, and the rating is not run for them.
        if (colorMask == 0 && pmgMask == 0) continue;
        const std::int64_t top = std::int64_t(p.ScreenTop) + p.PlayfieldTop + std::int64_t(i) * p.PixelHeight;
        const std::int64_t bottom = top + rowHeight;
        // The separator at y = bottom belongs to the row too.
        if (bottom < p.ClipRect.Top || top >= p.ClipRect.Bottom) continue;
        TDliHardwareTiming timing;
        RateDliProgramLine(i, ColorRegisterSetFromWord(colorMask), DliPmgRegisterSetFromWord(pmgMask),
                           p.Screen ? &misses : nullptr, timing);
        // Rounding up favours the longer bar: a width of 60, 30 cycles and a scale of 114 give
        // 1800 / 114, which becomes 16. The product is formed in 64 bits, and negative cycles
        // count as 0.
        const std::int64_t scaled = CeilDiv(std::int64_t(p.BarMaxWidth) * std::max(0, timing.CriticalCycles),
                                            p.ScaleCycles);
        // Even a line with no critical cycles gets a bar 2 pixels wide so that it can be seen, and
        // one beyond the scale stops at the full width. The upper limit is applied last and wins
        // if the bar is narrower than 2.
        const auto width = static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(scaled, 2),
                                                                            p.BarMaxWidth));
        switch (timing.Risk) {
        case TDliHardwareRisk::dhrWarning: canvas.Brush.Color = p.WarningColor; break;
        case TDliHardwareRisk::dhrDeadline: canvas.Brush.Color = p.DeadlineColor; break;
        default: canvas.Brush.Color = p.NormalColor; break;
        }
        const auto top32 = renderer_support::Coord(top), bottom32 = renderer_support::Coord(bottom);
        canvas.FillRect({p.BarLeft, top32 + 1, p.BarLeft + width, bottom32});
        canvas.Line(p.BarLeft, bottom32, p.BarLeft + p.BarMaxWidth, bottom32);
        // The cycle count is written only where a row is tall enough to hold the small font.
        if (p.PixelHeight > 9) {
            canvas.Brush.Style = TBrushStyle::bsClear;
            canvas.TextOut(p.BarLeft + 2, top32 + 1, std::to_string(timing.CriticalCycles));
        }
    }
}

int PaletteSlotCount(TAtariGraphicsMode AGraphicsMode)
{
    // At least one slot is always reported, and never more than the capacity, whatever the mode's
    // table says.
    return std::clamp(GetAtariGraphicsModeInfo(AGraphicsMode).LogicalColorCount, 1, PaletteSlotCapacity);
}

TPaletteSlotPlacement PaletteSlotPlacement(TAtariGraphicsMode AGraphicsMode, std::int32_t ABaseLeft,
                                           const TAtariColorRegisters& ARegisters, int ASlot)
{
    using namespace main_canvas_bars_presenter_cpp;
    TPaletteSlotPlacement placement;
    const std::int32_t left = ABaseLeft + SlotSpacing * ASlot;
    placement.Bounds = {left, SlotTop, left + SlotSize, SlotTop + SlotSize};
    // Bounds are filled in for any slot, but slots beyond the mode's colours are marked as not
    // visible and keep their hint unset.
    placement.Visible = ASlot >= 0 && ASlot < PaletteSlotCount(AGraphicsMode);
    if (placement.Visible)
        placement.Hint = PaletteSlotHint(AGraphicsMode, ARegisters, ASlot) +
                         AppText("palette_slot.hint.clicks",
                                 " | Lewy klik: aktywny kolor | Prawy klik: wybierz kolor Atari/rejestr");
    return placement;
}

std::string PaletteSlotHint(TAtariGraphicsMode AGraphicsMode, const TAtariColorRegisters& ARegisters, int ASlot)
{
    using namespace main_canvas_bars_presenter_cpp;
    using enum TAtariGraphicsMode;
    // The lookup uses a clamped value, so a slot out of range cannot reach beyond the table; the
    // text still shows ASlot as it was given.
    const auto value = static_cast<std::uint8_t>(std::clamp(ASlot, 0, PaletteSlotCapacity - 1));
    const int code = PixelAtariColor(AGraphicsMode, ARegisters, value);
    // COLBK is the starting value, and it stays in the hint if PixelColorRegister sets nothing.
    TAtariColorRegister reg = TAtariColorRegister::acrCOLBK;
    PixelColorRegister(AGraphicsMode, value, reg);
    const std::string name = ColorRegisterName(reg);
    const int background = ARegisters[TAtariColorRegister::acrCOLBK];
    // The two GTIA modes take their base from COLBK, so their hints show that register next to the
    // resulting pixel code. The other modes name the register the value maps to, and the hires
    // modes word value 0 as background.
    switch (AGraphicsMode) {
    case agmMonoHires:
        if (value == 0)
            return AppTextFmt("palette_slot.hint.mono_background", "Indeks %d | Tlo Hires | %s | kod Atari $%s/%d",
                              {ASlot, name, Hex2(code), code});
        return AppTextFmt("palette_slot.hint.mono_pixel", "Indeks %d | Piksel Hires | %s | kod Atari $%s/%d",
                          {ASlot, name, Hex2(code), code});
    case agmGtiaSixteenShades:
        return AppTextFmt("palette_slot.hint.gtia_shades",
                          "Indeks %d | GTIA 16 odcieni | baza koloru: COLBK=$%s/%d | kod piksela: $%s/%d",
                          {ASlot, Hex2(background), background, Hex2(code), code});
    case agmGtiaSixteenColors:
        return AppTextFmt("palette_slot.hint.gtia_colors",
                          "Indeks %d | GTIA 16 kolorow | baza jasnosci: COLBK=$%s/%d | kod piksela: $%s/%d",
                          {ASlot, Hex2(background), background, Hex2(code), code});
    case agmHiresChar:
        if (value == 0)
            return AppTextFmt("palette_slot.hint.hires_char_background",
                              "Indeks %d | Tlo Hires znakowego | %s | kod Atari $%s/%d", {ASlot, name, Hex2(code), code});
        return AppTextFmt("palette_slot.hint.hires_char_pixel",
                          "Indeks %d | Piksel Hires znakowego | %s | inverse zamienia z tlem | kod Atari $%s/%d",
                          {ASlot, name, Hex2(code), code});
    default:
        return AppTextFmt("palette_slot.hint.default", "Indeks %d | %s | kod Atari $%s/%d",
                          {ASlot, name, Hex2(code), code});
    }
}

TColor PaletteSlotColor(const TAtariPalette* APalette, TAtariGraphicsMode AGraphicsMode,
                        const TAtariColorRegisters& ARegisters, int ASlot)
{
    if (APalette == nullptr) return 0;
    // Clamped in the same way as in PaletteSlotHint, so colour and hint of a slot always describe
    // the same value.
    const auto value = static_cast<std::uint8_t>(std::clamp(ASlot, 0, PaletteSlotCapacity - 1));
    return APalette->Color(PixelAtariColor(AGraphicsMode, ARegisters, value));
}

void PaintSlotSwatch(TCanvas& ACanvas, const TRect& ARect, int ASlot, const TCanvasFont& AFont, TColor AColor,
                     int AActiveSlot)
{
    const TCanvasStateGuard guard(ACanvas);
    ACanvas.Brush = {AColor, TBrushStyle::bsSolid};
    ACanvas.FillRect(ARect);
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    // The active slot gets a white frame with a black one directly inside it, so at least one of
    // them stands out from any slot colour.
    if (ASlot == AActiveSlot) {
        ACanvas.Pen = {RendererWhite, 1, TPenStyle::psSolid};
        ACanvas.Rectangle(ARect);
        ACanvas.Pen.Color = RendererBlack;
        ACanvas.Rectangle({ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1});
    }
    ACanvas.Font = AFont;
    // Bold is set after the caller's font has been copied to the canvas, so AFont itself is not
    // changed and the digit is measured in the weight it is drawn with.
    ACanvas.Font.Bold = true;
    ACanvas.FontColor = ContrastTextColor(AColor);
    const std::string text = std::to_string(ASlot);
    std::int32_t textWidth = 0, textHeight = 0;
    ACanvas.TextExtent(text, textWidth, textHeight);
    ACanvas.TextOut(ARect.Left + (ARect.Width() - textWidth) / 2, ARect.Top + (ARect.Height() - textHeight) / 2, text);
}

} // namespace orvik

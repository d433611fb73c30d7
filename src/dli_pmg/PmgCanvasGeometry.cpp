/*
 * Converts between native PMG lines, display rows and canvas y, and between object bits and
 * horizontal sub-pixels. Vertically, a line is taken relative to the document's display offset,
 * scaled to scanlines, divided by the scanlines per display row and shifted by the top overscan;
 * the reverse functions undo these steps. Horizontally, PmgObjectHorizontalGeometry turns the
 * registers into a TPmgObjectSpan, which the bit and rectangle functions then work on. Nothing is
 * stored between calls.
 */
#include "dli_pmg/PmgCanvasGeometry.h"

#include <algorithm>

namespace orvik::pmg_canvas_geometry_cpp {
namespace {

// The index is added to the first register of a four-entry group, so it must stay within 0..3.
int ActiveIndex(const TPmgDocument& ADocument)
{
    return std::clamp(ADocument.ActiveObjectIndex(), 0, 3);
}

} // namespace
} // namespace orvik::pmg_canvas_geometry_cpp

namespace orvik {

// C++ division truncates toward zero, so -3 / 2 gives -1 with a remainder and is lowered to -2;
// rows above the first line depend on this.
int PmgFloorDiv(std::int64_t A, std::int64_t B)
{
    B = std::max<std::int64_t>(B, 1);
    std::int64_t q = A / B;
    if (A % B != 0 && A < 0) --q;
    return static_cast<int>(q);
}

// Truncation already rounds negative quotients up, so the step is added for positive ones: 3 / 2
// becomes 2, -3 / 2 stays -1.
int PmgCeilDiv(std::int64_t A, std::int64_t B)
{
    B = std::max<std::int64_t>(B, 1);
    std::int64_t q = A / B;
    if (A % B != 0 && A > 0) ++q;
    return static_cast<int>(q);
}

int ActiveObjectBitCount(const TPmgDocument* ADocument)
{
    return ADocument != nullptr && ADocument->ActiveObjectKind() == TPmgObjectKind::pokMissile ? 2 : 8;
}

// No range check: a line outside the display gives a row outside it. Five lines past the offset,
// at 2 scanlines per line, 1 per row and overscan 8, give row 18.
int PmgNativeLineToDisplayRow(const TPmgDocument* ADocument, int ALine, int AOverscanTop, int ALinesPerRow)
{
    const std::int64_t spr = PmgScanlinesPerRow(ADocument);
    return AOverscanTop + PmgFloorDiv((std::int64_t{ALine} - PmgDisplayLineOffset(ADocument)) * spr, ALinesPerRow);
}

bool PmgNativeLineScreenSpan(const TPmgDocument* ADocument, int ALine, int AOverscanTop, int& ABottom, int& ATop,
                             int ALinesPerRow, int APixelHeight)
{
    ABottom = 0;
    ATop = 0;
    if (ADocument == nullptr || APixelHeight < 1) return false;
    const std::int64_t spr = PmgScanlinesPerRow(ADocument);
    const std::int64_t relative = std::int64_t{ALine} - PmgDisplayLineOffset(ADocument);
    const std::int64_t origin = std::int64_t{AOverscanTop} * APixelHeight;
    ATop = static_cast<int>(PmgFloorDiv(APixelHeight * spr * relative, ALinesPerRow) + origin);
    ABottom = static_cast<int>(origin + PmgCeilDiv(APixelHeight * spr * (relative + 1), ALinesPerRow));
    if (ABottom <= ATop) ABottom = ATop + 1;
    return true;
}

bool PmgScreenYToNativeLine(const TPmgDocument* ADocument, int AY, int APixelHeight, int& ALine, int ALinesPerRow,
                            int AOverscanTop, int ADisplayRows)
{
    ALine = 0;
    if (ADocument == nullptr || AY < 0 || APixelHeight <= 0) return false;
    const int row = AY / APixelHeight;
    if (row < 0 || row >= ADisplayRows) return false;
    const int linesPerRow = std::max(ALinesPerRow, 1);
    // Multiplying before dividing keeps the position inside a row: with pixel height 4, 2
    // scanlines per row and no overscan, y 6 is scanline 3, although its row starts at 2.
    const int scanline = PmgFloorDiv(std::int64_t{linesPerRow} * (AY - std::int64_t{APixelHeight} * AOverscanTop),
                                     APixelHeight);
    ALine = PmgFloorDiv(scanline, PmgScanlinesPerRow(ADocument)) + PmgDisplayLineOffset(ADocument);
    return ALine >= 0 && ALine < ADocument->ActiveLineCount();
}

bool PmgDisplayRowToNativeLine(const TPmgDocument* ADocument, int ARow, int ADisplayRows, int& ALine,
                               int ALinesPerRow, int AOverscanTop)
{
    ALine = 0;
    if (ADocument == nullptr || ARow < 0 || ARow >= ADisplayRows) return false;
    const int linesPerRow = std::max(ALinesPerRow, 1);
    // Takes the row's first scanline, so lines can be passed over: at 2 scanlines per row and 1
    // per line, consecutive rows are two lines apart.
    ALine = PmgFloorDiv(std::int64_t{linesPerRow} * (ARow - AOverscanTop), PmgScanlinesPerRow(ADocument)) +
            PmgDisplayLineOffset(ADocument);
    return ALine >= 0 && ALine < ADocument->ActiveLineCount();
}

bool PmgObjectHorizontalGeometry(const TPmgDocument* ADocument, const TDliPmgRegisters& ARegisters,
                                 const TAtariScreenGeometry& AGeometry, TPmgObjectSpan& ASpan, int AAspect)
{
    using enum TDliPmgRegister;
    ASpan = {};
    if (ADocument == nullptr) return false;
    const int i = pmg_canvas_geometry_cpp::ActiveIndex(*ADocument);
    const bool missile = ADocument->ActiveObjectKind() == TPmgObjectKind::pokMissile;
    // The four missile widths share SIZEM, two bits apiece: missile 2 reads bits 4 and 5.
    const std::uint8_t sizeCode = missile ? static_cast<std::uint8_t>((ARegisters[dprSIZEM] >> (2 * i)) & 3)
                                          : ARegisters[static_cast<std::size_t>(dprSIZEP0) + static_cast<std::size_t>(i)];
    const std::uint8_t hpos = ARegisters[static_cast<std::size_t>(missile ? dprHPOSM0 : dprHPOSP0) +
                                         static_cast<std::size_t>(i)];
    ASpan.BitCount = ActiveObjectBitCount(ADocument);
    ASpan.LeftSubX = PmgHposToHiresX(hpos, AGeometry, AAspect);
    ASpan.BitSubWidth = ColorClocksToHiresPixels(PmgSizeWidthMultiplier(sizeCode));
    return true;
}

bool PmgBitIndexAtSubX(const TPmgDocument* ADocument, int ASubX, const TDliPmgRegisters& ARegisters, int& ABit,
                       int AAspect, const TAtariScreenGeometry& AGeometry)
{
    ABit = -1;
    TPmgObjectSpan span;
    return PmgObjectHorizontalGeometry(ADocument, ARegisters, AGeometry, span, AAspect) &&
           PmgBitIndexInSpan(span, ASubX, ABit);
}

bool PmgBitIndexInSpan(const TPmgObjectSpan& ASpan, int ASubX, int& ABit)
{
    ABit = -1;
    // The left test must precede the division, since an offset of -1 would truncate to bit 0.
    if (ASpan.BitSubWidth <= 0 || ASubX < ASpan.LeftSubX) return false;
    const int bit = (ASubX - ASpan.LeftSubX) / ASpan.BitSubWidth;
    if (bit >= ASpan.BitCount) return false;
    ABit = bit;
    return true;
}

bool PmgBitRangeInDisplayRect(const TRect& ARect, int AAspect, const TPmgObjectSpan& ASpan, int& ABitRight,
                              int& ABitLeft)
{
    ABitLeft = 0;
    ABitRight = 0;
    if (ASpan.BitCount <= 0 || ASpan.BitSubWidth <= 0 || ARect.Left >= ARect.Right) return false;
    const std::int64_t aspect = std::max(AAspect, 1);
    const std::int64_t left = ARect.Left * aspect, right = ARect.Right * aspect;
    int lowest = -1, highest = -1;
    for (int i = 0; i < ASpan.BitCount; ++i) {
        const std::int64_t runLeft = std::int64_t{ASpan.LeftSubX} + std::int64_t{i} * ASpan.BitSubWidth;
        // Half-open runs overlap: with aspect 2, columns 3..5 become sub-pixels 6..10 and, for
        // runs of 4 from 0, touch bits 1 and 2, giving the range 1..3.
        if (runLeft < right && runLeft + ASpan.BitSubWidth > left) {
            if (lowest < 0) lowest = i;
            highest = i;
        }
    }
    if (lowest < 0) return false;
    ABitLeft = lowest;
    ABitRight = highest + 1;
    return ABitLeft < ABitRight;
}

TRect PmgBitRangeToDisplayRect(const TPmgObjectSpan& ASpan, int ABitLeft, int ABitRight, int AMaxRow, int AMaxX,
                               int AAspect, int ARowBottom, int ARowTop)
{
    const std::int64_t aspect = std::max(AAspect, 1);
    // Left rounds down and right up to take in partly covered pixels: at aspect 4, sub-pixels 6..8
    // give columns 1..2.
    const std::int64_t left = (std::int64_t{ASpan.LeftSubX} + std::int64_t{ABitLeft} * ASpan.BitSubWidth) / aspect;
    const std::int64_t right =
        (std::int64_t{ASpan.LeftSubX} + std::int64_t{ABitRight} * ASpan.BitSubWidth + aspect - 1) / aspect;
    const int maxX = std::max(AMaxX, 0), maxRow = std::max(AMaxRow, 0);
    TRect rect;
    rect.Left = static_cast<int>(std::clamp<std::int64_t>(left, 0, maxX));
    rect.Right = static_cast<int>(std::clamp<std::int64_t>(right, 0, maxX));
    rect.Top = std::clamp(ARowTop, 0, maxRow);
    rect.Bottom = std::clamp(ARowBottom, 0, maxRow);
    return rect;
}

} // namespace orvik

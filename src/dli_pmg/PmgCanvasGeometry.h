#pragma once
// How the graphics canvas maps onto PMG memory: which native PMG line a display row shows, where
// the active object lies horizontally (in hires sub-pixels from the display area's left edge),
// and which of its bits a position or a rectangle covers.
#include "model/DliColorProgram.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"

#include <cstdint>

namespace orvik {

// The horizontal shape of the active object on one line.
struct TPmgObjectSpan {
    std::int32_t BitCount = 0;    // 8 for a player, 2 for a missile
    std::int32_t LeftSubX = 0;    // hires sub-pixels from the display area's left edge
    std::int32_t BitSubWidth = 0; // sub-pixels per object bit: 2, 4 or 8
};

// Divisions rounding toward minus and plus infinity; a divisor below 1 counts as 1.
int PmgFloorDiv(std::int64_t A, std::int64_t B);
int PmgCeilDiv(std::int64_t A, std::int64_t B);
int ActiveObjectBitCount(const TPmgDocument* ADocument);

int PmgNativeLineToDisplayRow(const TPmgDocument* ADocument, int ALine, int AOverscanTop, int ALinesPerRow);
// The canvas rows [ATop, ABottom) a native line covers at a pixel height (zoom).
bool PmgNativeLineScreenSpan(const TPmgDocument* ADocument, int ALine, int AOverscanTop, int& ABottom, int& ATop,
                             int ALinesPerRow, int APixelHeight);
bool PmgScreenYToNativeLine(const TPmgDocument* ADocument, int AY, int APixelHeight, int& ALine, int ALinesPerRow,
                            int AOverscanTop, int ADisplayRows);
bool PmgDisplayRowToNativeLine(const TPmgDocument* ADocument, int ARow, int ADisplayRows, int& ALine,
                               int ALinesPerRow, int AOverscanTop);
bool PmgObjectHorizontalGeometry(const TPmgDocument* ADocument, const TDliPmgRegisters& ARegisters,
                                 const TAtariScreenGeometry& AGeometry, TPmgObjectSpan& ASpan, int AAspect);
bool PmgBitIndexAtSubX(const TPmgDocument* ADocument, int ASubX, const TDliPmgRegisters& ARegisters, int& ABit,
                       int AAspect, const TAtariScreenGeometry& AGeometry);
// The same for a span already worked out, for callers that ask along a whole row.
bool PmgBitIndexInSpan(const TPmgObjectSpan& ASpan, int ASubX, int& ABit);
// The object bits whose sub-pixel runs overlap a display-pixel rectangle (right exclusive).
bool PmgBitRangeInDisplayRect(const TRect& ARect, int AAspect, const TPmgObjectSpan& ASpan, int& ABitRight,
                              int& ABitLeft);
// The display pixels of object bits [ABitLeft, ABitRight) on rows [ARowTop, ARowBottom), clamped
// to 0..AMaxX and 0..AMaxRow.
TRect PmgBitRangeToDisplayRect(const TPmgObjectSpan& ASpan, int ABitLeft, int ABitRight, int AMaxRow, int AMaxX,
                               int AAspect, int ARowBottom, int ARowTop);

} // namespace orvik

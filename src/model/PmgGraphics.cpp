/*
 * Keeps the player/missile state of a screen and converts between image rows, scan lines, PMG
 * rows, horizontal positions and hires pixels. TPmgDocument stores 256 rows per object at either
 * resolution; the resolution decides how many are active, where they lie in PMG memory and how
 * many scan lines each covers. The display line offset ties rows to the picture:
 * RebasePmgForImageHeight turns image rows into scan lines, picks the default offset and lets
 * RebaseDisplayLineOffset move the shapes. Horizontally, positions are measured from the left edge
 * of the playfield, which depends on the width mode.
 */
#include "model/PmgGraphics.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <cstdint>

namespace orvik {

using enum TPmgResolution;
using enum TPmgScreenWidthMode;

TPmgDocument::TPmgDocument() { Clear(); }

// The constructor and Assign(nullptr) rely on this to reset every field, so a new field needs its
// default here too.
void TPmgDocument::Clear()
{
    FEnabled = false;
    FResolution = pmrDoubleLine;
    FDisplayLineOffset = 16;
    FBasePage = 128;
    FPriority = 0;
    FGractl = 3;
    FSdmctl = 0x2E;
    FCanvasEditEnabled = false;
    FActiveObjectKind = TPmgObjectKind::pokPlayer;
    FActiveObjectIndex = 0;
    for (auto& p : FPlayers) p.fill(0);
    FMissiles.fill(0);
    FPlayerSize.fill(0);
    FMissileSize = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        FPlayerColors[i] = static_cast<std::uint8_t>(0x2E + 32 * i);
        FPlayerHPos[i] = static_cast<std::uint8_t>(96 + 16 * i);
        FMissileHPos[i] = FPlayerHPos[i];
        FPlayerVisible[i] = true;
        FMissileVisible[i] = true;
        FPlayerLocked[i] = false;
        FMissileLocked[i] = false;
    }
}

void TPmgDocument::Assign(const TPmgDocument* source)
{
    if (source == nullptr) {
        Clear();
        return;
    }
    if (source != this) *this = *source;
}

void TPmgDocument::SetResolution(TPmgResolution value)
{
    // The shapes do not move with the new offset, unlike in RebaseDisplayLineOffset. The two
    // SDMCTL values differ in bit 4, which selects single-line resolution on the hardware.
    FResolution = value;
    FDisplayLineOffset = static_cast<std::uint8_t>(InitialPmgDisplayLineOffset(value));
    FSdmctl = value == pmrSingleLine ? 0x3E : 0x2E;
}

// Shifts the active rows by the change in offset. From 16 to 20 in double-line mode, row 10 goes
// to row 14, while row 126 would land on 130 and is dropped, so moving back does not restore it.
// Rows from ActiveLineCount() on stay untouched. The copies are needed because source and target
// rows overlap.
void TPmgDocument::RebaseDisplayLineOffset(int value)
{
    const int n = ActiveLineCount();
    const int target = std::clamp(value, 0, n - 1);
    const int old = FDisplayLineOffset;
    if (target == old) return;
    const TPmgPlayerBytes players = FPlayers;
    const TPmgMissileBytes missiles = FMissiles;
    for (int j = 0; j < n; ++j) {
        for (auto& p : FPlayers) p[static_cast<std::size_t>(j)] = 0;
        FMissiles[static_cast<std::size_t>(j)] = 0;
    }
    for (int j = 0; j < n; ++j) {
        const int to = j + target - old;
        if (to < 0 || to >= n) continue;
        for (std::size_t p = 0; p < 4; ++p) FPlayers[p][static_cast<std::size_t>(to)] = players[p][static_cast<std::size_t>(j)];
        FMissiles[static_cast<std::size_t>(to)] = missiles[static_cast<std::size_t>(j)];
    }
    FDisplayLineOffset = static_cast<std::uint8_t>(target);
}

void TPmgDocument::SyncPlayerColorsFromRegisters(const TAtariColorRegisters& registers)
{
    for (std::size_t i = 0; i < 4; ++i) FPlayerColors[i] = registers[i];
}

int TPmgDocument::ActiveLineCount() const { return FResolution == pmrSingleLine ? 256 : 128; }

int TPmgDocument::MemorySize() const { return FResolution == pmrSingleLine ? 2048 : 1024; }

std::uint16_t TPmgDocument::MissileMemoryOffset() const { return FResolution == pmrSingleLine ? 768 : 384; }

std::uint16_t TPmgDocument::PlayerMemoryOffset(int player) const
{
    if (player < 0 || player > 3)
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Niepoprawny numer playera PMG: %d.", {player}));
    // Players follow the missiles without a gap and fill the block to its end: in double-line mode
    // missiles take 384-511 and player 3 takes 896-1023 of 1024 bytes.
    return static_cast<std::uint16_t>(FResolution == pmrSingleLine ? 1024 + 256 * player : 512 + 128 * player);
}

bool TPmgDocument::HasData() const
{
    // Looks at all 256 rows, so shapes below the active rows of double-line mode still count as
    // data.
    auto nonZero = [](std::uint8_t b) { return b != 0; };
    for (const auto& p : FPlayers)
        if (std::any_of(p.begin(), p.end(), nonZero)) return true;
    return std::any_of(FMissiles.begin(), FMissiles.end(), nonZero);
}

std::uint8_t TPmgDocument::MissileSizeCode(int missile) const
{
    if (missile < 0 || missile > 3) return 0;
    return static_cast<std::uint8_t>((FMissileSize >> (2 * missile)) & 3);
}

void TPmgDocument::SetMissileSizeCode(int missile, std::uint8_t value)
{
    if (missile < 0 || missile > 3) return;
    const int shift = 2 * missile;
    // Clears the missile's two bits before setting them, leaving the other three alone: 0xFF with
    // missile 1 set to 2 becomes 0xFB.
    FMissileSize = static_cast<std::uint8_t>((FMissileSize & ~(3 << shift)) | ((value & 3) << shift));
}

std::uint8_t TPmgDocument::GetPlayerByte(int player, int line) const
{
    if (player < 0 || player > 3 || line < 0 || line >= PmgRowCount) return 0;
    return FPlayers[static_cast<std::size_t>(player)][static_cast<std::size_t>(line)];
}

void TPmgDocument::SetPlayerByte(int player, int line, std::uint8_t value)
{
    if (player < 0 || player > 3 || line < 0 || line >= PmgRowCount) return;
    FPlayers[static_cast<std::size_t>(player)][static_cast<std::size_t>(line)] = value;
}

std::uint8_t TPmgDocument::GetMissileLineByte(int line) const
{
    if (line < 0 || line >= PmgRowCount) return 0;
    return FMissiles[static_cast<std::size_t>(line)];
}

void TPmgDocument::SetMissileLineByte(int line, std::uint8_t value)
{
    if (line < 0 || line >= PmgRowCount) return;
    FMissiles[static_cast<std::size_t>(line)] = value;
}

std::uint8_t SwapMissileBitPairs(std::uint8_t b)
{
    // Swaps the two bits of all four missiles at once, 0x01 to 0x02 and back, so applying it twice
    // gives the original byte.
    return static_cast<std::uint8_t>(((b & 0x55) << 1) | ((b & 0xAA) >> 1));
}

std::uint8_t PmgResolutionToByte(TPmgResolution r) { return static_cast<std::uint8_t>(r); }

std::uint8_t PmgScreenWidthModeToByte(TPmgScreenWidthMode m) { return static_cast<std::uint8_t>(m); }

bool PmgResolutionFromByte(std::uint8_t b, TPmgResolution& r)
{
    if (b <= 1) {
        r = static_cast<TPmgResolution>(b);
        return true;
    }
    // A byte that names no resolution still leaves r usable, and the false result tells the caller
    // that it is a fallback.
    r = pmrDoubleLine;
    return false;
}

bool PmgScreenWidthModeFromByte(std::uint8_t b, TPmgScreenWidthMode& m)
{
    if (b <= 2) {
        m = static_cast<TPmgScreenWidthMode>(b);
        return true;
    }
    m = pswNormal;
    return false;
}

int PmgResolutionScanlines(TPmgResolution r) { return r == pmrSingleLine ? 1 : 2; }

int PmgScanlinesPerRow(const TPmgDocument* document)
{
    return document == nullptr ? 2 : PmgResolutionScanlines(document->Resolution());
}

int PmgDisplayLineOffset(const TPmgDocument* document)
{
    return document == nullptr ? 16 : document->DisplayLineOffset();
}

int InitialPmgDisplayLineOffset(TPmgResolution r) { return r == pmrSingleLine ? 32 : 16; }

int DefaultPmgDisplayLineOffset(TPmgResolution r, int screenHeight)
{
    // The margin is in scan lines and the offset in PMG rows: a 192-line picture gets 32 / 2 = 16
    // in double-line mode, a 240-line one 8 / 2 = 4.
    return (screenHeight <= 192 ? 32 : 8) / PmgResolutionScanlines(r);
}

void ApplyDefaultPmgDisplayLineOffset(TPmgDocument* document, int screenHeight)
{
    if (document == nullptr) return;
    document->RebaseDisplayLineOffset(DefaultPmgDisplayLineOffset(document->Resolution(), screenHeight));
}

int PmgLinesPerImageRow(bool AProportional, int APixelAspect)
{
    return AProportional && APixelAspect > 0 ? APixelAspect : 1;
}

int ImageRowsToPmgLines(int ARows, TAtariGraphicsMode AMode, bool AProportional)
{
    return ARows * PmgLinesPerImageRow(AProportional, GetAtariGraphicsModeInfo(AMode).PixelAspectX);
}

int RowsForModeChange(int ARows, TAtariGraphicsMode AFrom, bool AFromProportional, TAtariGraphicsMode ATo,
                      bool AToProportional, int AMost)
{
    const std::int64_t before = ImageRowsToPmgLines(1, AFrom, AFromProportional);
    const std::int64_t after = ImageRowsToPmgLines(1, ATo, AToProportional);
    // Adding after / 2 rounds to the nearest: 101 rows going from 2 lines each to 4 give (202 + 2)
    // / 4 = 51. The divisor is at least 1 thanks to PmgLinesPerImageRow. AMost must be at least 1,
    // since std::clamp needs its bounds in order.
    return static_cast<int>(std::clamp<std::int64_t>((std::int64_t{ARows} * before + after / 2) / after, 1, AMost));
}

void RebasePmgForImageHeight(TPmgDocument* ADocument, int ARows, TAtariGraphicsMode AMode, bool AProportional)
{
    ApplyDefaultPmgDisplayLineOffset(ADocument, ImageRowsToPmgLines(ARows, AMode, AProportional));
}

int PmgSizeWidthMultiplier(std::uint8_t code)
{
    switch (code & 3) {
    case 1: return 2;
    case 3: return 4;
    default: return 1;
    }
}

int PlayfieldLeftHpos(TPmgScreenWidthMode widthMode)
{
    switch (widthMode) {
    case pswNarrow: return 64;
    case pswWide: return 32;
    default: return 48;
    }
}

std::uint8_t ConvertHposForWidthMode(int hpos, TPmgScreenWidthMode fromMode, TPmgScreenWidthMode toMode)
{
    // Keeps the distance from the playfield's left edge: 100 in normal width becomes 100 + 32 - 48
    // = 84 in wide. A result clamped to 0 or 255 loses that distance, so converting back may not
    // return the old position.
    return static_cast<std::uint8_t>(std::clamp(hpos + PlayfieldLeftHpos(toMode) - PlayfieldLeftHpos(fromMode), 0, 255));
}

void RebasePmgHorizontalPositions(TPmgDocument* document, TPmgScreenWidthMode fromMode, TPmgScreenWidthMode toMode)
{
    if (document == nullptr || fromMode == toMode) return;
    for (auto& h : document->PlayerHPos()) h = ConvertHposForWidthMode(h, fromMode, toMode);
    for (auto& h : document->MissileHPos()) h = ConvertHposForWidthMode(h, fromMode, toMode);
}

TPmgScreenWidthMode ScreenWidthModeForColorClocks(int n)
{
    // The limits lie halfway between the playfield widths of 128, 160 and 192 colour clocks, so
    // the nearest one is chosen; 144 itself counts as narrow and 176 as normal.
    if (n > 176) return pswWide;
    if (n > 144) return pswNormal;
    return pswNarrow;
}

TPmgScreenWidthMode ScreenWidthModeForImage(int width, int pixelAspectX)
{
    if (width <= 0) return pswNormal;
    const long long aspect = pixelAspectX <= 0 ? 1 : pixelAspectX;
    // Two hires pixels make one colour clock, so 320 pixels of aspect 1 and 160 of aspect 2 both
    // give 160. The wide type and the cap below keep a huge width from overflowing int.
    const long long n = std::max<long long>(1, (static_cast<long long>(width) * aspect) / 2);
    return ScreenWidthModeForColorClocks(static_cast<int>(std::min<long long>(n, 1 << 30)));
}

TAtariScreenGeometry DefaultScreenGeometry(int width, int pixelAspectX)
{
    TAtariScreenGeometry g;
    g.WidthMode = ScreenWidthModeForImage(width, pixelAspectX);
    return g;
}

int GeometryTotalWidth(int imageWidth, const TAtariScreenGeometry& geometry)
{
    return std::max(1, imageWidth + geometry.OverscanLeft + geometry.OverscanRight);
}

int GeometryTotalHeight(int imageHeight, const TAtariScreenGeometry& geometry)
{
    return std::max(1, imageHeight + geometry.OverscanTop + geometry.OverscanBottom);
}

TPoint GeometryScreenOrigin(const TAtariScreenGeometry& geometry)
{
    return {geometry.OverscanLeft, geometry.OverscanTop};
}

int ColorClocksToHiresPixels(int n) { return std::max(1, 2 * n); }

int HposToPlayfieldHiresX(int hpos, TPmgScreenWidthMode widthMode) { return 2 * (hpos - PlayfieldLeftHpos(widthMode)); }

int PmgHposToHiresX(int hpos, const TAtariScreenGeometry& geometry, int pixelAspectX)
{
    // Overscan is counted in image pixels, hence the aspect factor: position 48 in normal width
    // with overscan 8 and aspect 2 gives 0 + 16. Positions left of the playfield make the first
    // term negative.
    return HposToPlayfieldHiresX(hpos, geometry.WidthMode) + std::max(1, pixelAspectX) * geometry.OverscanLeft;
}

bool PmgObjectPixelSet(const TPmgDocument* document, TPmgObjectKind kind, int index, int row, int x)
{
    // Stricter than GetPlayerByte: rows past the active count read as unset even when they hold
    // data.
    if (document == nullptr || index < 0 || index > 3 || row < 0 || row >= document->ActiveLineCount()) return false;
    if (kind == TPmgObjectKind::pokMissile) {
        if (x < 0 || x > 1) return false;
        return (document->GetMissileLineByte(row) >> (2 * index + x)) & 1;
    }
    if (x < 0 || x > 7) return false;
    return (document->GetPlayerByte(index, row) >> (7 - x)) & 1;
}

} // namespace orvik

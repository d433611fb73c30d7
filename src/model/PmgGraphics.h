#pragma once
// Player/missile graphics of a screen (shapes, registers, editor state), the screen's width mode
// and overscan, and the arithmetic that places PMG objects on the editor canvas.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"

#include <array>
#include <cstdint>

namespace orvik {

enum class TPmgResolution : std::uint8_t { pmrDoubleLine, pmrSingleLine };
enum class TPmgScreenWidthMode : std::uint8_t { pswNarrow, pswNormal, pswWide };
enum class TPmgObjectKind : std::uint8_t { pokPlayer, pokMissile };

inline constexpr int PmgRowCount = 256;

using TPmgRegisterBytes = std::array<std::uint8_t, 4>;
using TPmgObjectVisibility = std::array<bool, 4>;
using TPmgPlayerBytes = std::array<std::array<std::uint8_t, PmgRowCount>, 4>; // [player][row]
using TPmgMissileBytes = std::array<std::uint8_t, PmgRowCount>;

// Bit 7 of a player byte is its leftmost pixel. Missile m's left pixel is bit 2m and its right
// pixel bit 2m+1, the reverse of the hardware pair (exports use SwapMissileBitPairs).
class TPmgDocument {
public:
    TPmgDocument();

    void Clear();
    // A null source clears.
    void Assign(const TPmgDocument* source);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    TPmgResolution Resolution() const { return FResolution; }
    // Also resets the display line offset and SDMCTL for the resolution; the bytes stay.
    void SetResolution(TPmgResolution value);
    std::uint8_t DisplayLineOffset() const { return FDisplayLineOffset; }
    void SetDisplayLineOffset(std::uint8_t v) { FDisplayLineOffset = v; }
    std::uint8_t BasePage() const { return FBasePage; }
    void SetBasePage(std::uint8_t v) { FBasePage = v; }
    std::uint8_t Priority() const { return FPriority; }
    void SetPriority(std::uint8_t v) { FPriority = v; }
    std::uint8_t Gractl() const { return FGractl; }
    void SetGractl(std::uint8_t v) { FGractl = v; }
    std::uint8_t Sdmctl() const { return FSdmctl; }
    void SetSdmctl(std::uint8_t v) { FSdmctl = v; }

    TPmgRegisterBytes& PlayerColors() { return FPlayerColors; }
    const TPmgRegisterBytes& PlayerColors() const { return FPlayerColors; }
    void SetPlayerColors(const TPmgRegisterBytes& v) { FPlayerColors = v; }
    TPmgRegisterBytes& PlayerHPos() { return FPlayerHPos; }
    const TPmgRegisterBytes& PlayerHPos() const { return FPlayerHPos; }
    void SetPlayerHPos(const TPmgRegisterBytes& v) { FPlayerHPos = v; }
    TPmgRegisterBytes& MissileHPos() { return FMissileHPos; }
    const TPmgRegisterBytes& MissileHPos() const { return FMissileHPos; }
    void SetMissileHPos(const TPmgRegisterBytes& v) { FMissileHPos = v; }
    TPmgRegisterBytes& PlayerSize() { return FPlayerSize; }
    const TPmgRegisterBytes& PlayerSize() const { return FPlayerSize; }
    void SetPlayerSize(const TPmgRegisterBytes& v) { FPlayerSize = v; }
    std::uint8_t MissileSize() const { return FMissileSize; }
    void SetMissileSize(std::uint8_t v) { FMissileSize = v; }

    TPmgObjectVisibility& PlayerVisible() { return FPlayerVisible; }
    const TPmgObjectVisibility& PlayerVisible() const { return FPlayerVisible; }
    void SetPlayerVisible(const TPmgObjectVisibility& v) { FPlayerVisible = v; }
    TPmgObjectVisibility& MissileVisible() { return FMissileVisible; }
    const TPmgObjectVisibility& MissileVisible() const { return FMissileVisible; }
    void SetMissileVisible(const TPmgObjectVisibility& v) { FMissileVisible = v; }
    TPmgObjectVisibility& PlayerLocked() { return FPlayerLocked; }
    const TPmgObjectVisibility& PlayerLocked() const { return FPlayerLocked; }
    void SetPlayerLocked(const TPmgObjectVisibility& v) { FPlayerLocked = v; }
    TPmgObjectVisibility& MissileLocked() { return FMissileLocked; }
    const TPmgObjectVisibility& MissileLocked() const { return FMissileLocked; }
    void SetMissileLocked(const TPmgObjectVisibility& v) { FMissileLocked = v; }

    bool CanvasEditEnabled() const { return FCanvasEditEnabled; }
    void SetCanvasEditEnabled(bool v) { FCanvasEditEnabled = v; }
    TPmgObjectKind ActiveObjectKind() const { return FActiveObjectKind; }
    void SetActiveObjectKind(TPmgObjectKind v) { FActiveObjectKind = v; }
    std::int32_t ActiveObjectIndex() const { return FActiveObjectIndex; }
    void SetActiveObjectIndex(std::int32_t v) { FActiveObjectIndex = v; }

    TPmgPlayerBytes& Players() { return FPlayers; }
    const TPmgPlayerBytes& Players() const { return FPlayers; }
    TPmgMissileBytes& Missiles() { return FMissiles; }
    const TPmgMissileBytes& Missiles() const { return FMissiles; }

    // Moves the content so that it keeps its place relative to the picture.
    void RebaseDisplayLineOffset(int value);
    void SyncPlayerColorsFromRegisters(const TAtariColorRegisters& registers);

    int ActiveLineCount() const;
    int MemorySize() const;
    std::uint16_t MissileMemoryOffset() const;
    // Raises EArgumentOutOfRangeException for a player outside 0-3.
    std::uint16_t PlayerMemoryOffset(int player) const;
    bool HasData() const;

    std::uint8_t MissileSizeCode(int missile) const;
    void SetMissileSizeCode(int missile, std::uint8_t value);

    // Out-of-range players and rows read 0 and ignore writes.
    std::uint8_t GetPlayerByte(int player, int line) const;
    void SetPlayerByte(int player, int line, std::uint8_t value);
    std::uint8_t GetMissileLineByte(int line) const;
    void SetMissileLineByte(int line, std::uint8_t value);

    bool operator==(const TPmgDocument&) const = default;

private:
    bool FEnabled = false;
    TPmgResolution FResolution = TPmgResolution::pmrDoubleLine;
    std::uint8_t FDisplayLineOffset = 16;
    std::uint8_t FBasePage = 128;
    std::uint8_t FPriority = 0;
    std::uint8_t FGractl = 3;
    std::uint8_t FSdmctl = 0x2E;
    TPmgRegisterBytes FPlayerColors{};
    TPmgRegisterBytes FPlayerHPos{};
    TPmgRegisterBytes FMissileHPos{};
    TPmgRegisterBytes FPlayerSize{};
    std::uint8_t FMissileSize = 0;
    TPmgObjectVisibility FPlayerVisible{};
    TPmgObjectVisibility FMissileVisible{};
    TPmgObjectVisibility FPlayerLocked{};
    TPmgObjectVisibility FMissileLocked{};
    bool FCanvasEditEnabled = false;
    TPmgObjectKind FActiveObjectKind = TPmgObjectKind::pokPlayer;
    std::int32_t FActiveObjectIndex = 0;
    TPmgPlayerBytes FPlayers{};
    TPmgMissileBytes FMissiles{};
};

struct TAtariScreenGeometry {
    TPmgScreenWidthMode WidthMode = TPmgScreenWidthMode::pswNormal;
    std::uint16_t OverscanLeft = 0;
    std::uint16_t OverscanTop = 0;
    std::uint16_t OverscanRight = 0;
    std::uint16_t OverscanBottom = 0;
    bool operator==(const TAtariScreenGeometry&) const = default;
};

std::uint8_t SwapMissileBitPairs(std::uint8_t b);
std::uint8_t PmgResolutionToByte(TPmgResolution r);
std::uint8_t PmgScreenWidthModeToByte(TPmgScreenWidthMode m);
bool PmgResolutionFromByte(std::uint8_t b, TPmgResolution& r);
bool PmgScreenWidthModeFromByte(std::uint8_t b, TPmgScreenWidthMode& m);
int PmgResolutionScanlines(TPmgResolution r);
int PmgScanlinesPerRow(const TPmgDocument* document);
int PmgDisplayLineOffset(const TPmgDocument* document);
int InitialPmgDisplayLineOffset(TPmgResolution r);
int DefaultPmgDisplayLineOffset(TPmgResolution r, int screenHeight);
void ApplyDefaultPmgDisplayLineOffset(TPmgDocument* document, int screenHeight);
// Scan lines one image row takes: the pixel aspect (at least 1) with proportional pixels, else 1.
int PmgLinesPerImageRow(bool AProportional, int APixelAspect);
int ImageRowsToPmgLines(int ARows, TAtariGraphicsMode AMode, bool AProportional);
// The rows a picture of ARows takes once its mode changes, its displayed height kept (scan lines
// per row before and after), rounded to the nearest; at least 1, at most AMost.
int RowsForModeChange(int ARows, TAtariGraphicsMode AFrom, bool AFromProportional, TAtariGraphicsMode ATo,
                      bool AToProportional, int AMost);
// Every picture's players are placed by this one rule: the default display line offset for its
// height in scan lines, not in image rows (a proportional row of wide pixels spans two or four).
void RebasePmgForImageHeight(TPmgDocument* ADocument, int ARows, TAtariGraphicsMode AMode, bool AProportional);
int PmgSizeWidthMultiplier(std::uint8_t code);
int PlayfieldLeftHpos(TPmgScreenWidthMode widthMode);
std::uint8_t ConvertHposForWidthMode(int hpos, TPmgScreenWidthMode fromMode, TPmgScreenWidthMode toMode);
void RebasePmgHorizontalPositions(TPmgDocument* document, TPmgScreenWidthMode fromMode, TPmgScreenWidthMode toMode);
TPmgScreenWidthMode ScreenWidthModeForColorClocks(int n);
TPmgScreenWidthMode ScreenWidthModeForImage(int width, int pixelAspectX);
TAtariScreenGeometry DefaultScreenGeometry(int width, int pixelAspectX);
int GeometryTotalWidth(int imageWidth, const TAtariScreenGeometry& geometry);
int GeometryTotalHeight(int imageHeight, const TAtariScreenGeometry& geometry);
TPoint GeometryScreenOrigin(const TAtariScreenGeometry& geometry);
int ColorClocksToHiresPixels(int n);
int HposToPlayfieldHiresX(int hpos, TPmgScreenWidthMode widthMode);
int PmgHposToHiresX(int hpos, const TAtariScreenGeometry& geometry, int pixelAspectX);
bool PmgObjectPixelSet(const TPmgDocument* document, TPmgObjectKind kind, int index, int row, int x);

} // namespace orvik

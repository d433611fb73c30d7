#pragma once
// The DLI colour program of a screen as real 6502 interrupt code for the XEX viewer: the register
// stores grouped into one handler per display-list line, a deferred vertical-blank routine that
// restores the top-of-picture state every frame, the handlers laid out back to back with each one
// pointing VDSLST at the next, and the warning text for entries that may not fit the horizontal
// blank.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/DliColorProgram.h"
#include "model/DliHandlerTiming.h"
#include "model/DliHardwareLimits.h"
#include "model/PmgGraphics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

class TCharacterDocument;

// Hardware and operating-system addresses the generated code uses.
inline constexpr std::uint16_t XexWsyncAddress = 0xD40A;
inline constexpr std::uint16_t XexChbaseAddress = DliChbaseAddress;
inline constexpr std::uint16_t XexVdslstAddress = 0x0200;
inline constexpr std::uint16_t XexDeferredVblankExit = 0xE462;
// Zero-page bytes that hold A, X and Y while a handler runs.
inline constexpr std::uint8_t XexSavedAAddress = 0xFD;
inline constexpr std::uint8_t XexSavedXAddress = 0xFE;
inline constexpr std::uint8_t XexSavedYAddress = 0xFF;

using TDliXexAction = TDliRegisterStore;
using TDliXexActions = std::vector<TDliXexAction>;

struct TDliXexStep {
    // The image line from which the stores take effect.
    int Line = 0;
    TDliXexActions Actions;
    bool operator==(const TDliXexStep&) const = default;
};
using TDliXexSteps = std::vector<TDliXexStep>;

struct TDliXexEvent {
    // Decides the display-list line of the interrupt (it fires on the line before).
    int Line = 0;
    // The line's entries acting together; none for a character-set change alone and for grouped events.
    std::optional<TDliColorEntry> Entry;
    int CharacterSetIndex = -1;
    TDliXexSteps Steps;
    std::uint16_t HandlerAddress = 0;
};
// Ascending, unique lines.
using TDliXexEvents = std::vector<TDliXexEvent>;

struct TXexDliCode {
    // Starts with the vertical-blank routine, the handlers follow it without gaps.
    std::vector<std::uint8_t> Code;
    // The DLI code address when there is no handler.
    std::uint16_t FirstHandlerAddress = 0;
};

// A DLI entry's PMG value as the exported screen needs it: positions moved to the target
// playfield's left edge, PRIOR keeping the mode's GTIA bits.
std::uint8_t XexDliPmgValue(TDliPmgRegister reg, std::uint8_t value, TAtariGraphicsMode mode,
                            TPmgScreenWidthMode sourceWidthMode, TPmgScreenWidthMode targetWidthMode);
// PRIOR's GTIA bits of a mode: $80, $40, $C0 for the three GTIA modes, else 0.
std::uint8_t XexGtiaPriorBits(TAtariGraphicsMode mode);

// Some enabled entry below the image height changes a register.
bool HasXexDliEntries(const TDliColorProgram* program, int imageHeight);

// The grouped events (line 0 entries excluded: the caller folds them into the base values). The
// character document is given only in the character modes.
TDliXexEvents BuildXexDliEvents(const TDliColorProgram* program, int imageHeight,
                                const TCharacterDocument* characterDocument, std::uint16_t characterSetBaseAddress,
                                TAtariGraphicsMode mode, TPmgScreenWidthMode pmgSourceWidthMode,
                                TPmgScreenWidthMode pmgTargetWidthMode, int scanlinesPerSourceLine);

// The stores that bring back the line-0 state each frame: every register some entry below the image
// height changes, with its base value, then CHBASE when the rows use more than one character set.
TDliXexActions BuildXexResetActions(const TAtariColorRegisters& baseColorRegisters,
                                    const TDliPmgRegisters& basePmgRegisters, const TDliColorProgram* program,
                                    const TCharacterDocument* characterDocument, std::uint16_t characterSetBaseAddress,
                                    int imageHeight);

// Lays out and emits the vertical-blank routine, which brings back the line-0 state, and one
// handler for each run of events that the planner on the screen's DMA joins (an event whose
// interrupt would come while the handler before still runs joins it), each step with the WSYNCs
// the planner gives it. The first row's event (line 0, character modes) is raised by the blank
// line above the picture; without one its stores go with the second row's first line. The events
// left are those the display list marks, each with its handler's address. Raises Exception when
// the code would not fit below $10000.
TXexDliCode BuildXexDliCode(std::uint16_t dliCodeAddress, const TDliXexActions& resetActions, TDliXexEvents& events,
                            const TDliScreenTiming& screen, int imageHeight);

// Empty when no line is at risk; lines end with CR LF. Each line is rated once, with the changes of
// all its entries. With the screen the program is exported for, lines its handlers cannot serve in
// time are rated too, with the reason.
std::string XexDliRiskReport(const TDliColorProgram* program, int imageHeight,
                             const TDliScreenTiming* screen = nullptr);

} // namespace orvik

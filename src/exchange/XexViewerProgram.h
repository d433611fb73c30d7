#pragma once
// The XEX export: the edited screen as a self-running Atari program that shows the picture with its
// colours, DLI colour changes, character sets and players/missiles. The program is built as
// segments, rendered as assembler source and assembled back, so the ".xex" and the ".asm" exports
// always hold the same program.
#include "exchange/XexContainer.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/DliHandlerTiming.h"
#include "model/PmgGraphics.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvik {

class TCharacterDocument;
class TDliColorProgram;
class TPixelImage;

struct TXexMemoryLayout {
    std::uint16_t CodeAddress = 0x2000;
    std::uint16_t DisplayListAddress = 0x2400;
    std::uint16_t ScreenAddress = 0x4000;
    std::uint16_t DliAddress = 0x2600;
    std::uint16_t CharacterSetAddress = 0x5000;
    bool operator==(const TXexMemoryLayout&) const = default;
};

TXexMemoryLayout DefaultXexMemoryLayout();

// What one build reads. The documents are not owned; the character document matters only in the
// character modes, the PMG document only when it is enabled and has a set bit.
struct TXexProgramInputs {
    const TPixelImage* Image = nullptr;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters;
    // The screen's own width mode, which the PMG positions are relative to.
    TPmgScreenWidthMode PmgSourceWidthMode = TPmgScreenWidthMode::pswNormal;
    // Moves the players and missiles up by this many scanlines.
    int PmgVerticalShift = 0;
    const TCharacterDocument* CharacterDocument = nullptr;
    const TDliColorProgram* DliProgram = nullptr;
    const TPmgDocument* PmgDocument = nullptr;
    TXexMemoryLayout Layout;
    bool ProportionalPixels = false;
};

// Code, display list, DLI code (when needed), character sets (character modes), screen data, PMG
// memory (when exported) and RUNAD, validated. Raises Exception naming the first problem. Kept for
// tests: the segments before they go through the source text and the assembler.
TXexSegments BuildXexProgramSegments(const TXexProgramInputs& AInputs);
// The program as source that the built-in assembler (and MADS) turns back into the same segments.
std::string BuildXexSourceText(const TXexProgramInputs& AInputs);
// Builds and assembles, keeping nothing: a program that passes can be exported.
void CheckXexBuild(const TXexProgramInputs& AInputs);
// Both write only after the build and the assembly succeeded, and replace the file atomically.
void ExportXexFile(const std::filesystem::path& AFileName, const TXexProgramInputs& AInputs);
// UTF-8 without byte-order mark.
void ExportXexAssemblyFile(const std::filesystem::path& AFileName, const TXexProgramInputs& AInputs);

// The DMA the exported program's DLI handlers run against (display list, playfield, players), for
// the timing estimate; none when the screen cannot be exported. The DLI program is not read.
std::optional<TDliScreenTiming> XexDliScreenTiming(const TXexProgramInputs& AInputs);
// The export's warning about risky DLI entries, for the screen the inputs describe.
std::string XexProgramDliRiskReport(const TXexProgramInputs& AInputs);

} // namespace orvik

#pragma once
// The DLI colour program of a screen (and its character-set changes between rows) as MADS source
// for the user's own program: a vertical-blank initialisation routine and one interrupt handler
// per display-list line, chained through VDSLST.
#include "model/AtariColorRegisters.h"
#include "model/DliColorProgram.h"

#include <filesystem>
#include <string>

namespace orvik {

class TCharacterDocument;

// ASCII text, lines ended by CR LF. The character document may be null.
std::string BuildDliAssemblySource(const TAtariColorRegisters& ABaseColorRegisters,
                                   const TDliPmgRegisters& ABasePmgRegisters, const TDliColorProgram* ADliProgram,
                                   const TCharacterDocument* ACharacterDocument);

// Replaces the file; the old one survives a failed write.
void WriteDliAssemblyFile(const std::filesystem::path& AFileName, const TAtariColorRegisters& ABaseColorRegisters,
                          const TDliPmgRegisters& ABasePmgRegisters, const TCharacterDocument* ACharacterDocument,
                          const TDliColorProgram* ADliProgram);

} // namespace orvik

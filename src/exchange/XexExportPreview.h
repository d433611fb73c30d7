#pragma once
// What the XEX export dialog shows and checks while the user edits the memory layout: the address
// readers, the visible height, which switches are on offer, and the status line of a trial build.
#include "exchange/XexViewerProgram.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvik {

// Trimmed; a leading "$" or "0x" (any case) dropped; the rest always hexadecimal, 0..$FFFF.
// Empty when the text is no address.
std::optional<std::uint16_t> ParseXexAddressLenient(const std::string& AText);
// The same, raising Exception "<name> nie moze byc pusty." or
// "<name> musi byc adresem hex z zakresu $0000..$FFFF.".
std::uint16_t ParseXexAddressStrict(const std::string& AText, const std::string& AName);
// "$2000".
std::string FormatXexAddress(std::uint16_t AAddress);

// Scanlines the picture covers on the Atari screen.
int XexVisibleHeight(const TXexProgramInputs& AInputs);
// A PMG document that is on and holds a set bit.
bool XexPmgAvailable(const TPmgDocument* ADocument);
// A DLI program with an enabled entry that changes something above the visible height.
bool XexDliAvailable(const TDliColorProgram* AProgram, int AVisibleHeight);
// A character mode whose rows use more than one character set.
bool XexCharacterSetsChange(const TXexProgramInputs& AInputs);

// Builds and assembles the program and describes the result as the status line does; an error of
// the build becomes the status text, never an exception.
std::string XexExportPreviewStatus(const TXexProgramInputs& AInputs, bool AAssemblySource);

} // namespace orvik

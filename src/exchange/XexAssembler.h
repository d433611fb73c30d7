#pragma once
// The XEX program as assembler source, and the small assembler that reads exactly that source back.
// The pair is closed: every line the renderer writes assembles to the bytes it came from.
#include "exchange/XexContainer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvik {

// Validates the segments, then writes them as source with CR LF line ends. Segments starting at one
// of the code starts become instructions, all others ".byte" rows. Raises Exception for an opcode
// outside the generator's set or an instruction cut off by the segment's end.
std::string RenderXexSegmentsSource(const TXexSegments& segments, std::span<const std::uint16_t> codeSegmentStarts);

// Assembles the source into validated segments. Raises Exception naming the line of the first fault.
TXexSegments AssembleXexSource(std::string_view text);

// Reads a decimal, "$" hexadecimal or "0x" hexadecimal number in 0..$FFFF. Raises Exception.
std::uint16_t ParseXexNumber(std::string_view text, int lineNumber);

} // namespace orvik

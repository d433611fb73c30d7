#pragma once
// The exchange tests use the shared test folder and file helpers, and build DLI programs and read
// JSON manifests the same way.
#include "model/DliColorProgram.h"
#include "platform/Json.h"
#include "platform/TestFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvik::test {

using TScratchFolder = TTestFolder;

// A new entry on the line that sets one colour register.
inline TDliColorEntry& AddColor(TDliColorProgram& program, int line, TAtariColorRegister reg, std::uint8_t value)
{
    TDliColorEntry& entry = program.Add();
    entry.Line = static_cast<std::uint16_t>(line);
    entry.RegisterMask.Include(reg);
    entry.RegisterValues[reg] = value;
    return entry;
}

// The keys of a JSON object in their stored order.
inline std::vector<std::string> MemberNames(const TJson& object)
{
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

} // namespace orvik::test

#pragma once
// Assembles a source with Debian's dasm, an assembler independent of ours that reads the same
// plain syntax, for cross-checks. The tests that use it skip, saying so, when it is not installed.
#include "exchange/ExchangeTestSupport.h"
#include "exchange/XexContainer.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace orvik::test {

inline bool DasmInstalled() { return std::system("command -v dasm >/dev/null 2>&1") == 0; }

inline constexpr const char* DasmMissingMessage =
    "dasm is not installed (scripts/install-deps.sh installs it); the cross-check against it is skipped";

struct TDasmResult {
    bool Succeeded = false;
    // dasm's own report, for the failure message.
    std::string Output;
    // In source order: dasm's segment output (-f2) keeps every origin's bytes apart.
    TXexSegments Segments;
    // Symbol name to value.
    std::map<std::string, long> Symbols;
};

inline TDasmResult AssembleWithDasm(const std::string& source)
{
    TTestFolder folder;
    const auto sourcePath = folder.Path() / "program.asm";
    const auto outputPath = folder.Path() / "program.bin";
    const auto symbolPath = folder.Path() / "program.sym";
    const auto reportPath = folder.Path() / "program.txt";
    WriteFile(sourcePath, "    processor 6502\r\n" + source);
    const std::string command = "dasm '" + sourcePath.string() + "' -f2 '-o" + outputPath.string() + "' '-s" +
                                symbolPath.string() + "' >'" + reportPath.string() + "' 2>&1";
    TDasmResult result;
    result.Succeeded = std::system(command.c_str()) == 0;
    result.Output = ReadFile(reportPath);
    if (!result.Succeeded) return result;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(outputPath);
    for (std::size_t i = 0; i + 4 <= bytes.size();) {
        const auto start = static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
        const std::size_t length = bytes[i + 2] | (bytes[i + 3] << 8);
        if (i + 4 + length > bytes.size()) {
            result.Succeeded = false;
            result.Output += "\nsegment output cut short";
            return result;
        }
        result.Segments.push_back({start,
                                   {bytes.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(i + 4 + length)}});
        i += 4 + length;
    }
    std::istringstream symbols(ReadFile(symbolPath));
    std::string line;
    while (std::getline(symbols, line)) {
        std::istringstream fields(line);
        std::string name, value;
        if (fields >> name >> value && name != "---") result.Symbols[name] = std::strtol(value.c_str(), nullptr, 16);
    }
    return result;
}

} // namespace orvik::test

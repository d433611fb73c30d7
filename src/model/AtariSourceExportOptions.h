#pragma once
// The options of an Atari source-code export that the settings file keeps between sessions.
// The export itself lives with the exchange formats; these types sit low enough for the settings.
#include "platform/EnumSet.h"

#include <cstdint>

namespace orvik {

enum class TAtariSourceLanguage : std::uint8_t { aslMads, aslFastBasic, aslMadPascal };
enum class TAtariSourceNumberFormat : std::uint8_t { asnfHexadecimal, asnfDecimal };
// Ordinals are the bits of the stored mask.
enum class TAtariSourceContent : std::uint8_t {
    ascGraphicsData, ascColorRegisters, ascTextData, ascCharacterSets, ascPmgData, ascDliData
};
using TAtariSourceContents = TEnumSet<TAtariSourceContent, std::uint8_t>;

inline constexpr std::int32_t AtariSourceContentsMaskAll = 0x3F;

// Defaults as a fresh export starts: MADS, hexadecimal, 16 bytes per line, every content.
struct TAtariSourceExportOptions {
    TAtariSourceLanguage Language = TAtariSourceLanguage::aslMads;
    TAtariSourceNumberFormat NumberFormat = TAtariSourceNumberFormat::asnfHexadecimal;
    std::int32_t BytesPerLine = 16;
    TAtariSourceContents Contents = TAtariSourceContents::FromBits(AtariSourceContentsMaskAll);
    bool operator==(const TAtariSourceExportOptions&) const = default;
};

// Bits above 5 are ignored.
TAtariSourceContents AtariSourceContentsFromMask(std::int32_t mask);
std::int32_t AtariSourceContentsToMask(TAtariSourceContents contents);

} // namespace orvik

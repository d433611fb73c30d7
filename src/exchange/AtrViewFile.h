#pragma once
// ATRVIEW, the JSON project of a character-set editor: character sets as hexadecimal text, pages of
// characters with a character set per row, and colours. Reading is lenient about key case,
// number forms and old single-page files, strict about sizes and set references; writing always
// gives one page in the 2023 form.
#include "exchange/AtariExportPayload.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "platform/Errors.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvik {

inline constexpr int AtrViewMaxCharacterSets = 4;
inline constexpr int AtrViewMaxPageSide = 256;
// 1,024 pages of the largest size fill the import size limit.
inline constexpr int AtrViewMaxPages = 1024;

struct TAtrViewPage {
    std::string Name;
    std::int32_t Width = 0;  // characters, 1..256
    std::int32_t Height = 0; // characters, 1..256
    std::vector<std::uint8_t> Characters;        // Width x Height, bit 7 inverse
    std::vector<std::uint8_t> LineCharacterSets; // 0-based, one per row
};

using TAtrViewByteBlocks = std::vector<std::vector<std::uint8_t>>;
using TAtrViewPages = std::vector<TAtrViewPage>;

struct TAtrViewDocument {
    std::int32_t Version = 0;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorCompat;
    bool ProportionalPixels = false;
    TAtariColorRegisters ColorRegisters;
    bool HasColorRegisters = false;
    TAtrViewByteBlocks CharacterSets; // 1..4 blocks of 1,024 bytes
    std::array<std::string, 4> FontNames;
    TAtrViewPages Pages;
};

class EAtrViewFormatError : public Exception {
public:
    using Exception::Exception;
};

TAtrViewDocument ReadAtrViewDocument(std::span<const std::uint8_t> AData);
// False with the document emptied and the error's text on any failure.
bool TryReadAtrViewDocument(std::span<const std::uint8_t> AData, TAtrViewDocument& ADocument,
                            std::string& AErrorText);
// Width bytes x 8 x Height lines.
std::vector<std::uint8_t> RenderAtrViewPage(const TAtrViewDocument& ADocument, int APageIndex);
// The file bytes: a UTF-8 byte-order mark, then compact JSON with non-ASCII escaped.
std::vector<std::uint8_t> WriteAtrViewDocument(const TAtariExportPayload& APayload);

} // namespace orvik

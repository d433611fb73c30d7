#pragma once
// An export payload as source code an Atari program can include: named constants describing the
// data and labelled byte arrays, for the MADS assembler, FastBasic or MAD Pascal. One document of
// constants and sections serves all three languages.
#include "exchange/AtariExportPayload.h"
#include "model/AtariSourceExportOptions.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct TAtariSourceConstant {
    std::string Name;
    std::int32_t Value = 0;
    bool operator==(const TAtariSourceConstant&) const = default;
};

struct TAtariSourceSection {
    std::string Name;
    // Never empty.
    std::vector<std::uint8_t> Data;
    bool operator==(const TAtariSourceSection&) const = default;
};

struct TAtariSourceDocument {
    std::string BaseIdentifier;
    // In output order.
    std::vector<TAtariSourceConstant> Constants;
    std::vector<TAtariSourceSection> Sections;
};

// Lower-case ASCII letters and digits joined by single "_"; "orv_" before a leading digit;
// "orv_screen" when nothing is left. Safe as a label or identifier in all three languages.
std::string AtariSourceIdentifier(std::string_view AText);

// Hexadecimal, 16 bytes per line, every content.
TAtariSourceExportOptions DefaultAtariSourceExportOptions(TAtariSourceLanguage ALanguage);

// What the payload can supply.
TAtariSourceContents AvailableAtariSourceContents(const TAtariExportPayload& APayload);

// Names are the identifier of ABaseName plus fixed suffixes; empty data makes no section.
TAtariSourceDocument BuildAtariSourceDocument(const TAtariExportPayload& APayload, std::string_view ABaseName,
                                              TAtariSourceContents AContents);

// Lines end with CR LF, the last one too.
std::string RenderAtariSourceText(const TAtariSourceDocument& ADocument, const TAtariSourceExportOptions& AOptions);

// UTF-8 without byte-order mark; the old file survives a failed write.
void WriteAtariSourceFile(const std::filesystem::path& AFileName, const TAtariSourceDocument& ADocument,
                          const TAtariSourceExportOptions& AOptions);

} // namespace orvik

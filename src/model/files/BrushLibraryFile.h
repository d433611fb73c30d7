#pragma once
// Brush library files (".orvbrush"): a UTF-8 text with a byte-order mark holding a magic line,
// the library version and the brush definition's one-line text form, each line ended by CR LF.
#include <filesystem>
#include <string>
#include <string_view>

namespace orvik {

class TBrushDefinition;

inline constexpr char BrushLibraryMagic[] = "ORV-BRUSH-LIBRARY";

// A null definition raises EArgumentException.
std::string FormatBrushLibrary(const TBrushDefinition* definition);
// Replaces the whole definition on success; false, leaving it unchanged, for any other text
// or a null definition.
bool ParseBrushLibrary(std::string_view text, TBrushDefinition* definition);
// Replaces the file atomically; file errors and a null definition raise.
void SaveBrushLibraryFile(const std::filesystem::path& fileName, const TBrushDefinition* definition);
// File errors raise; unreadable content gives false with the definition unchanged.
bool LoadBrushLibraryFile(const std::filesystem::path& fileName, TBrushDefinition* definition);

} // namespace orvik

#pragma once
// The closed list of file formats the program reads and writes, the dialog filters built from it,
// and recognising a file's format from its name and, for existing files, its first bytes.
// Pure functions; only the content detection reads the file system.
#include "platform/EnumSet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Ordinals are stored in filters, requests, results and thumbnail keys: keep the order.
enum class TOrvFileFormatId : std::uint8_t {
    offUnknown, offAllFiles, offProject, offPackedData, offPacked1Bpp, offPacked2Bpp, offPacked4Bpp, offBinary,
    offSpr, offCharacterData, offCharacterManifest, offCharacterSet, offScreenData, offCharacterMap, offMask,
    offPcImage, offPng, offAtariBinary, offGr7, offGr8, offGr9, offGr10, offGr11, offMic, offMch, offMchRaw,
    offG2f, offAtrView, offPmgBinary, offPmgAssembly, offPmgSet, offDliAssembly, offXex, offXexAssembly,
    offTileSet, offOrvTileSet, offTileMap, offOrvScreen, offOrvMap, offOrvWorld, offWorldMapManifest,
    offBrushLibrary, offTextProfile, offPaletteAct, offAssemblySource, offFastBasicSource, offMadPascalSource,
    offTextFile, offAppTextsJson, offVclStyle
};
inline constexpr int OrvFileFormatCount = static_cast<int>(TOrvFileFormatId::offVclStyle) + 1;

enum class TOrvFileCapability : std::uint8_t { ofcOpen, ofcImport, ofcSave, ofcExport, ofcPreview };
using TOrvFileCapabilities = TEnumSet<TOrvFileCapability, std::uint8_t>;

struct TOrvFileFormatDescriptor {
    TOrvFileFormatId Id = TOrvFileFormatId::offUnknown;
    std::string TextId;
    std::string DefaultDisplayName;
    // Lower case, each with its dot, separated by ";".
    std::string Extensions;
    std::string DefaultExtension;
    TOrvFileCapabilities Capabilities;
    bool AmbiguousExtension = false;
};

struct TOrvFileFilter {
    TOrvFileFormatId FormatId = TOrvFileFormatId::offUnknown;
    std::string DisplayName;
    // ";"-separated masks such as "*.png".
    std::string Pattern;
};
// Positions exchanged with the dialog count from 1; 0 means none.
using TOrvFileFilters = std::vector<TOrvFileFilter>;

// Any value outside the list gives the offUnknown row.
TOrvFileFormatDescriptor OrvFileFormatInfo(TOrvFileFormatId AFormatId);
std::string OrvFileFormatDefaultExtension(TOrvFileFormatId AFormatId);
// "*.*" for all files, "*" before each extension otherwise, "" for offUnknown.
std::string OrvFileFormatMask(TOrvFileFormatId AFormatId);

void AddOrvFileFilter(TOrvFileFilters& AFilters, TOrvFileFormatId AFormatId, const std::string& ADisplayName,
                      const std::string& APattern);
TOrvFileFormatId OrvFilterFormatAt(const TOrvFileFilters& AFilters, int AIndex);
int OrvFilterIndexOf(const TOrvFileFilters& AFilters, TOrvFileFormatId AFormatId);

// Lower case, with the dot; a name made only of a dotted part (".worldmap.json") is its own extension.
std::string OrvFileExtensionOf(std::string_view AFileName);
bool OrvFileMatchesFormat(TOrvFileFormatId AFormatId, std::string_view AFileName);

// The given format wins when the name fits it; otherwise the lowest format whose extension fits.
TOrvFileFormatId DetectOrvFileFormatByExtension(std::string_view AFileName, TOrvFileFormatId AGivenId);
// As by extension, but an existing file asked for as unknown or all files is recognised by its
// first bytes (the program's own files, PNG, BMP, GIF, JPEG). Never raises.
TOrvFileFormatId DetectOrvFileFormat(std::string_view AFileName, TOrvFileFormatId AGivenId);

} // namespace orvik

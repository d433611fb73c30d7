#pragma once
// Headerless exchange files: the image packed as the Atari stores it, the 1-bit mask, and the
// player/missile graphics as one PMBASE memory image, as one file per object, or as MADS source.
// The reader learns width, height and mode from the caller.
#include "model/AtariGraphicsModes.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace orvik {

class TMaskLayer;
class TPixelImage;
class TPmgDocument;

std::int32_t RawImageDataSize(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode);
void UnpackRawImageData(TPixelImage* AImage, TAtariGraphicsMode AMode, std::span<const std::uint8_t> AData);

// Exactly the bytes the picture needs from the start of the file; AFileIsLonger tells that more
// follow. A shorter file raises Exception naming both sizes; a size outside the picture limits
// raises before the file is opened.
std::vector<std::uint8_t> ReadRawImageFile(const std::filesystem::path& AFileName, std::int32_t AWidth,
                                           std::int32_t AHeight, TAtariGraphicsMode AMode, bool& AFileIsLonger);
std::vector<std::uint8_t> ReadRawMaskFile(const std::filesystem::path& AFileName, std::int32_t AWidth,
                                          std::int32_t AHeight, bool& AFileIsLonger);

// Replace the file (the old one survives a failed write).
void WriteRawImageFile(const std::filesystem::path& AFileName, const TPixelImage* AImage, TAtariGraphicsMode AMode);
void WriteRawMaskFile(const std::filesystem::path& AFileName, const TMaskLayer* AMask);

// The memory PMBASE points to (1,024 or 2,048 bytes), missile pairs in hardware order. A positive
// shift moves the picture up by that many scanlines.
std::vector<std::uint8_t> BuildPmgMemoryImage(const TPmgDocument* ADocument, int AVerticalShift);
void WritePmgMemoryFile(const std::filesystem::path& AFileName, const TPmgDocument* ADocument);
// NAME_p0.pmg .. NAME_p3.pmg, NAME_missiles.pmg, NAME_m0.pmg .. NAME_m3.pmg beside AFileName, as
// one set: a failure leaves all nine as they were.
void WritePmgObjectFiles(const std::filesystem::path& AFileName, const TPmgDocument* ADocument);
// Lines joined by CR LF, without a line end after the last.
std::string BuildPmgAssemblySource(const TPmgDocument* ADocument);
void WritePmgAssemblyFile(const std::filesystem::path& AFileName, const TPmgDocument* ADocument);

} // namespace orvik

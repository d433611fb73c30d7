#pragma once
// Atari DOS load files (XEX): an ordered list of segments, their checks and the file writer.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvik {

// The loader's fixed words: the file marker, and the vectors it jumps through after loading.
inline constexpr std::uint16_t XexFileMarker = 0xFFFF;
inline constexpr std::uint16_t XexRunAddressVector = 0x02E0;  // RUNAD
inline constexpr std::uint16_t XexInitAddressVector = 0x02E2; // INITAD

struct TXexSegment {
    std::uint16_t StartAddress = 0;
    std::vector<std::uint8_t> Data;

    bool operator==(const TXexSegment&) const = default;
};

// In file order.
using TXexSegments = std::vector<TXexSegment>;

// Appends a copy of the bytes at the start address; empty data adds nothing. Raises Exception
// (list unchanged) when the bytes would run past $FFFF.
void AddXexSegment(TXexSegments& segments, std::uint16_t startAddress, std::span<const std::uint8_t> data);

// Raises Exception for the first empty, out-of-memory or overlapping segment.
void ValidateXexSegments(const TXexSegments& segments);

// Two segments that share an address, by their places in the list.
struct TXexSegmentOverlap {
    std::size_t First = 0;
    std::size_t Second = 0;
};
bool XexSegmentsOverlap(const TXexSegment& first, const TXexSegment& second);
// The first such pair, in the order ValidateXexSegments compares them.
std::optional<TXexSegmentOverlap> FindXexSegmentOverlap(const TXexSegments& segments);
// The message ValidateXexSegments raises for them.
std::string XexSegmentOverlapMessage(const TXexSegment& first, const TXexSegment& second);

// The whole file image: $FF $FF, then per segment the start and inclusive end words and the bytes.
// Validates first.
std::vector<std::uint8_t> XexFileBytes(const TXexSegments& segments);

// Validates, then replaces the file with the image; an invalid list or a failed write leaves an
// existing file untouched. Write faults raise EFCreateError or EWriteError.
void WriteXexFile(const std::filesystem::path& fileName, const TXexSegments& segments);

} // namespace orvik

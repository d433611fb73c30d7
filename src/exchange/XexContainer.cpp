/*
 * Turns a list of memory segments into the bytes of an Atari load file and writes them to disk.
 * Segments are checked one at a time when added, but overlap is looked for only when the image is
 * built, so a list can hold clashing segments until then. The list order is kept throughout, and
 * building stops with an exception at the first fault found.
 */
#include "exchange/XexContainer.h"

#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"

namespace orvik {
namespace {

// Ends are computed in int so that a segment running past $FFFF is seen, not wrapped.
int SegmentEnd(const TXexSegment& segment)
{
    // The end is inclusive: one byte at $FFFF ends at 65535, two bytes there end at 65536, which
    // the range check can then reject. Empty data would give an end one below the start.
    return static_cast<int>(segment.StartAddress) + static_cast<int>(segment.Data.size()) - 1;
}

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    // Low byte first, the 6502's order: $02E0 goes out as E0 02.
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

void AddXexSegment(TXexSegments& segments, std::uint16_t startAddress, std::span<const std::uint8_t> data)
{
    if (data.empty())
        return;
    // The empty case has to be gone by now, since size 0 at address 0 would wrap the unsigned sum.
    // From $FF00, 256 bytes end at $FFFF and pass; 257 raise.
    if (static_cast<std::size_t>(startAddress) + data.size() - 1 > 0xFFFF)
        throw Exception(AppMessageTextFmt("Segment XEX od $%4.4x ma zbyt duzy rozmiar: %d bajtow.",
                                          {startAddress, static_cast<std::int64_t>(data.size())}));
    segments.push_back(TXexSegment{startAddress, std::vector<std::uint8_t>(data.begin(), data.end())});
}

void ValidateXexSegments(const TXexSegments& segments)
{
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const TXexSegment& first = segments[i];
        if (first.Data.empty())
            throw Exception(AppMessageText("Pusty segment XEX."));
        const int firstEnd = SegmentEnd(first);
        if (firstEnd > 0xFFFF)
            throw Exception(AppMessageTextFmt("Segment XEX $%4.4x-$%4.4x wychodzi poza pamiec 6502.",
                                              {first.StartAddress, firstEnd}));
        // A later segment is judged only for overlap here; its own faults wait for its turn.
        for (std::size_t j = i + 1; j < segments.size(); ++j)
            if (XexSegmentsOverlap(first, segments[j])) throw Exception(XexSegmentOverlapMessage(first, segments[j]));
    }
}

bool XexSegmentsOverlap(const TXexSegment& first, const TXexSegment& second)
{
    // Both ends are inclusive, so $2000-$20FF clashes with a segment starting at $20FF but not
    // with one starting at $2100.
    return SegmentEnd(second) >= first.StartAddress && SegmentEnd(first) >= second.StartAddress;
}

std::optional<TXexSegmentOverlap> FindXexSegmentOverlap(const TXexSegments& segments)
{
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::size_t j = i + 1; j < segments.size(); ++j)
            if (XexSegmentsOverlap(segments[i], segments[j])) return TXexSegmentOverlap{i, j};
    return std::nullopt;
}

std::string XexSegmentOverlapMessage(const TXexSegment& first, const TXexSegment& second)
{
    return AppMessageTextFmt("Segmenty XEX nachodza na siebie: $%4.4x-$%4.4x i $%4.4x-$%4.4x.",
                             {first.StartAddress, SegmentEnd(first), second.StartAddress, SegmentEnd(second)});
}

std::vector<std::uint8_t> XexFileBytes(const TXexSegments& segments)
{
    ValidateXexSegments(segments);
    // Two bytes for the marker, then four address bytes per segment: data of 3 and 5 bytes gives 2
    // + 7 + 9 = 18.
    std::size_t size = 2;
    for (const TXexSegment& segment : segments)
        size += 4 + segment.Data.size();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    AppendWord(bytes, XexFileMarker);
    for (const TXexSegment& segment : segments) {
        AppendWord(bytes, segment.StartAddress);
        // The narrowing loses nothing, because validation has already refused ends above $FFFF.
        AppendWord(bytes, static_cast<std::uint16_t>(SegmentEnd(segment)));
        bytes.insert(bytes.end(), segment.Data.begin(), segment.Data.end());
    }
    return bytes;
}

void WriteXexFile(const std::filesystem::path& fileName, const TXexSegments& segments)
{
    // Built in full before the disk is touched, so a validation exception leaves before any
    // writing starts.
    const std::vector<std::uint8_t> bytes = XexFileBytes(segments);
    WriteFileAtomic(fileName, bytes);
}

} // namespace orvik

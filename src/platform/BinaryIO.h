#pragma once
// Little-endian binary reading and writing with the exact-read rule: a read that would pass the
// end of the data reads nothing and raises an error naming what is missing. Each file format
// chooses the exception class and wording through the reader's error raiser.
#include "platform/AppText.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// What a read past the end was after. What is the text passed to the read (may be empty), a
// message default (AppMessageDefault where it is written) that reaches the raiser looked up.
struct TBinaryShortRead {
    std::string_view What;
    std::size_t Position = 0;
    std::size_t Needed = 0;
    std::size_t Available = 0;
};

// Must throw; the reader throws EReadError itself should a raiser return.
using TBinaryReadErrorRaiser = std::function<void(const TBinaryShortRead&)>;

// "Nieoczekiwany koniec danych: brakuje <What>." or, without What, the byte counts.
std::string DefaultShortReadMessage(const TBinaryShortRead& shortRead);

// A raiser throwing E with the read's What as the whole message (the default message when empty),
// for formats whose every field carries its own text.
template <class E>
TBinaryReadErrorRaiser RaiseShortReadAs()
{
    return [](const TBinaryShortRead& s) {
        throw E(s.What.empty() ? DefaultShortReadMessage(s) : std::string(s.What));
    };
}

// A raiser throwing E with a message of the caller's making.
template <class E>
TBinaryReadErrorRaiser RaiseShortReadAs(std::function<std::string(const TBinaryShortRead&)> makeMessage)
{
    return [makeMessage = std::move(makeMessage)](const TBinaryShortRead& s) { throw E(makeMessage(s)); };
}

// A regular file opened to be read a piece at a time, by a reader that must not hold a large file
// whole beside what it builds of it.
class TBinaryFile;

// Opens a regular file after checking its size against maxBytes, with ReadFileBytes's errors.
std::shared_ptr<TBinaryFile> OpenBinaryFile(const std::filesystem::path& path, std::size_t maxBytes);

class TBinaryReader {
public:
    // The data must outlive the reader. Without a raiser, EReadError with DefaultShortReadMessage.
    explicit TBinaryReader(std::span<const std::uint8_t> data, TBinaryReadErrorRaiser raiser = {});
    // The file's bytes, read a piece at a time as the reads go on; its size is the one it had when
    // opened. A file that ends early meanwhile reads as short data; a failed read raises EReadError.
    explicit TBinaryReader(std::shared_ptr<TBinaryFile> file, TBinaryReadErrorRaiser raiser = {});

    std::size_t Position() const { return FPosition; }
    std::size_t Size() const { return FSize; }
    std::size_t Remaining() const { return FSize - FPosition; }
    bool AtEnd() const { return FPosition == FSize; }
    void Skip(std::size_t count, std::string_view what = {});

    std::uint8_t ReadU8(std::string_view what = {});
    std::uint16_t ReadU16(std::string_view what = {});
    std::uint32_t ReadU32(std::string_view what = {});
    std::int32_t ReadI32(std::string_view what = {});
    // A view into the data, valid while the data lives; over a file, until the next read.
    std::span<const std::uint8_t> ReadSpan(std::size_t count, std::string_view what = {});
    std::vector<std::uint8_t> ReadBytes(std::size_t count, std::string_view what = {});
    // Exactly count bytes as a string (tags, magics).
    std::string ReadString(std::size_t count, std::string_view what = {});
    // The program's name form: u16 byte count, then that many UTF-8 bytes.
    std::string ReadName(std::string_view countWhat = {}, std::string_view bytesWhat = {});

private:
    void Require(std::size_t count, std::string_view what);
    [[noreturn]] void RaiseShort(std::size_t count, std::size_t available, std::string_view what);
    // The next count bytes, the position moved past them.
    const std::uint8_t* Take(std::size_t count, std::string_view what);

    std::span<const std::uint8_t> FData;
    std::shared_ptr<TBinaryFile> FFile;
    std::size_t FSize = 0;
    std::size_t FPosition = 0;
    TBinaryReadErrorRaiser FRaiser;
};

class TBinaryWriter {
public:
    // Appends to the given buffer, which must outlive the writer.
    explicit TBinaryWriter(std::vector<std::uint8_t>& target) : FTarget(&target) {}
    // A counting writer: it keeps no bytes, only how many the same calls would have written, so
    // that a format's own writing code measures what it writes.
    TBinaryWriter() = default;

    bool Counting() const { return FTarget == nullptr; }
    // The buffer's size, or the bytes counted.
    std::size_t Size() const { return FTarget != nullptr ? FTarget->size() : FCount; }
    // Counts count bytes in one step, where writing them would take a loop. A writer that writes
    // raises EInvalidOperation: it would leave bytes out.
    void CountBytes(std::size_t count);

    void WriteU8(std::uint8_t value);
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    void WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }
    void WriteBytes(std::span<const std::uint8_t> bytes);
    void WriteString(std::string_view bytes);
    // Raises EArgumentException with tooLongMessage (a message default, looked up then) when the
    // name is longer than 65,535 bytes; a counting writer counts it all the same.
    void WriteName(std::string_view name,
                   std::string_view tooLongMessage = AppMessageDefault("Nazwa jest za dluga (ponad 65535 bajtow)."));

private:
    std::vector<std::uint8_t>* FTarget = nullptr;
    std::size_t FCount = 0;
};

// Reads a whole regular file after checking its size against maxBytes.
// EFOpenError when it cannot be opened or is not a file, EReadError when it is larger or the read fails.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes);

} // namespace orvik

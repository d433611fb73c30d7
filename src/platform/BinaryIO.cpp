/*
 * Reads little-endian values from memory or from a file, and writes or merely counts them. The
 * reader's typed reads go through Take, which checks the count against what remains, fetches the
 * bytes and then moves the position, so a failed fetch leaves the position where it was. For a
 * file, Take asks TBinaryFile for a window that slides forward with the reads, which is why a
 * returned span lasts only until the next read. The writer's methods branch on whether there is a
 * target buffer, so one piece of format code can both measure and write.
 */
#include "platform/BinaryIO.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace orvik {

namespace {

// The raiser sees the text of what was read as the user reads it.
std::string ShownWhat(std::string_view what) { return what.empty() ? std::string() : AppMessageText(what); }

} // namespace

std::string DefaultShortReadMessage(const TBinaryShortRead& s)
{
    // The text wins over the numbers. Without it, a read of 4 bytes with 1 left reports 3 missing.
    if (!s.What.empty()) return AppMessageTextFmt("Nieoczekiwany koniec danych: brakuje %s.", {s.What});
    return AppMessageTextFmt("Nieoczekiwany koniec danych: brakuje %u bajtow na pozycji %u.",
                             {s.Needed - s.Available, s.Position});
}

TBinaryReader::TBinaryReader(std::span<const std::uint8_t> data, TBinaryReadErrorRaiser raiser)
    : FData(data), FSize(data.size()), FRaiser(std::move(raiser))
{
}

void TBinaryReader::RaiseShort(std::size_t count, std::size_t available, std::string_view what)
{
    // TBinaryShortRead holds just a view, so the looked-up text needs this local to live until the
    // raiser has used it.
    const std::string shown = ShownWhat(what);
    TBinaryShortRead s{shown, FPosition, count, available};
    if (FRaiser) FRaiser(s);
    // Reached without a raiser, or when one returns; the callers count on this method not
    // returning.
    throw EReadError(DefaultShortReadMessage(s));
}

void TBinaryReader::Require(std::size_t count, std::string_view what)
{
    // Comparing with what remains, rather than adding count to the position, cannot overflow for a
    // huge count taken from damaged data. It also keeps the position from passing the size.
    if (count > Remaining()) RaiseShort(count, Remaining(), what);
}

void TBinaryReader::Skip(std::size_t count, std::string_view what)
{
    Require(count, what);
    // Nothing is fetched: over a file, the next read finds its place from the new position.
    FPosition += count;
}

std::uint8_t TBinaryReader::ReadU8(std::string_view what) { return *Take(1, what); }

std::uint16_t TBinaryReader::ReadU16(std::string_view what)
{
    const std::uint8_t* b = Take(2, what);
    // The low byte comes first: 34 12 reads as 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t TBinaryReader::ReadU32(std::string_view what)
{
    const std::uint8_t* b = Take(4, what);
    std::uint32_t v = 0;
    // Starts from the highest byte, so 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

// The same four bytes taken as two's complement: FF FF FF FF is -1.
std::int32_t TBinaryReader::ReadI32(std::string_view what) { return static_cast<std::int32_t>(ReadU32(what)); }

std::span<const std::uint8_t> TBinaryReader::ReadSpan(std::size_t count, std::string_view what)
{
    return {Take(count, what), count};
}

std::vector<std::uint8_t> TBinaryReader::ReadBytes(std::size_t count, std::string_view what)
{
    auto s = ReadSpan(count, what);
    // Copied, so unlike the span the result survives later reads.
    return {s.begin(), s.end()};
}

std::string TBinaryReader::ReadString(std::size_t count, std::string_view what)
{
    auto s = ReadSpan(count, what);
    return {reinterpret_cast<const char*>(s.data()), s.size()};
}

std::string TBinaryReader::ReadName(std::string_view countWhat, std::string_view bytesWhat)
{
    std::uint16_t count = ReadU16(countWhat);
    // The count is already consumed here: if the name's bytes are short, the position stays just
    // behind the count.
    return ReadString(count, bytesWhat);
}

void TBinaryWriter::CountBytes(std::size_t count)
{
    // Refused before anything changes, so the buffer stays as it was.
    if (FTarget != nullptr)
        throw EInvalidOperation(AppMessageText("Tylko licznik bajtow moze liczyc bajty bez ich zapisu."));
    FCount += count;
}

void TBinaryWriter::WriteU8(std::uint8_t value)
{
    if (FTarget == nullptr) {
        ++FCount;
        return;
    }
    FTarget->push_back(value);
}

void TBinaryWriter::WriteU16(std::uint16_t value)
{
    if (FTarget == nullptr) {
        FCount += 2;
        return;
    }
    FTarget->push_back(static_cast<std::uint8_t>(value));
    // The high byte goes second, as ReadU16 expects it.
    FTarget->push_back(static_cast<std::uint8_t>(value >> 8));
}

void TBinaryWriter::WriteU32(std::uint32_t value)
{
    if (FTarget == nullptr) {
        FCount += 4;
        return;
    }
    for (int i = 0; i < 4; ++i) FTarget->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void TBinaryWriter::WriteBytes(std::span<const std::uint8_t> bytes)
{
    if (FTarget == nullptr) {
        FCount += bytes.size();
        return;
    }
    FTarget->insert(FTarget->end(), bytes.begin(), bytes.end());
}

void TBinaryWriter::WriteString(std::string_view bytes)
{
    if (FTarget == nullptr) {
        FCount += bytes.size();
        return;
    }
    FTarget->insert(FTarget->end(), bytes.begin(), bytes.end());
}

void TBinaryWriter::WriteName(std::string_view name, std::string_view tooLongMessage)
{
    // The length must fit the u16 before it. The check precedes both writes, so a refused name
    // leaves nothing in the buffer. When counting, the cut length below does no harm, since
    // WriteU16 adds 2 whatever the value.
    if (FTarget != nullptr && name.size() > 0xFFFF) throw EArgumentException(AppMessageText(tooLongMessage));
    WriteU16(static_cast<std::uint16_t>(name.size()));
    WriteString(name);
}

// Named, not anonymous: TBinaryFile, declared in the header, holds a handle.
namespace binary_io_cpp {

// Owns one file descriptor and closes it once. Moving leaves -1 in the source, which its
// destructor skips; copying is barred because two owners would close the same number twice.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    TFileHandle(TFileHandle&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
    ~TFileHandle()
    {
        if (FFd >= 0) ::close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// Opens a regular file no larger than maxBytes; its size goes to size.
TFileHandle OpenRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::uint64_t& size)
{
    const std::string name = path.string();
    // Without O_NONBLOCK the open of a pipe waits for a writer, before the check below could refuse it.
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\": %s", {name, SystemErrorText(errno)}));
    struct stat info {};
    // Asks about the open descriptor, not the path, so the type and size belong to the very file
    // that will be read, even if the path is replaced meanwhile.
    if (::fstat(file.Get(), &info) != 0)
        throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\": %s", {name, SystemErrorText(errno)}));
    if (!S_ISREG(info.st_mode)) throw EFOpenError(AppMessageTextFmt("\"%s\" nie jest plikiem.", {name}));
    size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes)
        throw EReadError(
            AppMessageTextFmt("Plik \"%s\" jest za duzy (%u bajtow, najwyzej %u).", {name, size, maxBytes}));
    return file;
}

} // namespace binary_io_cpp

using namespace binary_io_cpp;

// A sliding window over an open file. FWindow's first FLength bytes mirror the file from offset
// FStart on. Readers sharing one object share this window too, so a read through one may overwrite
// the bytes another was given.
class TBinaryFile {
public:
    TBinaryFile(TFileHandle AFile, std::string AName, std::size_t ASize)
        : FFile(std::move(AFile)), FName(std::move(AName)), FSize(ASize)
    {
    }

    std::size_t Size() const { return FSize; }

    // At least count bytes from position on (fewer only where the file ended early), the bytes
    // before position let go. The bytes stay in place until the next call.
    std::span<const std::uint8_t> From(std::size_t position, std::size_t count)
    {
        const std::size_t end = FStart + FLength;
        // Nothing of the window is usable when the position lies before it or at or past its end,
        // so it starts afresh there.
        if (position < FStart || position >= end) {
            FStart = position;
            FLength = 0;
        } else if (position + count > end) {
            // What is left of the window moves to its front and the file fills in behind.
            std::memmove(FWindow.data(), FWindow.data() + (position - FStart), end - position);
            // With a window of 1048576 bytes from offset 0, a read of 4 at 1048574 keeps the last
            // 2 bytes, sets FStart to 1048574 and reads on from offset 1048576.
            FLength = end - position;
            FStart = position;
        }
        // Asks for a whole piece even for a small read, but no more than the file has left: a
        // 300-byte file needs a 300-byte buffer.
        const std::size_t wanted = std::min(std::max(count, Piece), FSize - FStart);
        // The buffer grows when needed and does not shrink. Take has checked count against the
        // remaining size, so the buffer has room for it and the loop never asks for zero bytes.
        if (FLength < count && FWindow.size() < wanted) FWindow.resize(wanted);
        while (FLength < count) {
            const ssize_t n = ::pread(FFile.Get(), FWindow.data() + FLength, FWindow.size() - FLength,
                                      static_cast<off_t>(FStart + FLength));
            if (n < 0) {
                // A signal interrupted the call before any data came; the same read is repeated.
                if (errno == EINTR) continue;
                throw EReadError(AppMessageTextFmt("Blad odczytu pliku \"%s\": %s", {FName, SystemErrorText(errno)}));
            }
            // The file is now shorter than when it was opened. The span returned is then shorter
            // than count, which Take reports as a short read.
            if (n == 0) break;
            FLength += static_cast<std::size_t>(n);
        }
        return {FWindow.data() + (position - FStart), std::min(count, FStart + FLength - position)};
    }

private:
    // Read at a time: large enough for few calls, small beside a project of a gigabyte.
    static constexpr std::size_t Piece = std::size_t{1} << 20;

    TFileHandle FFile;
    std::string FName;
    std::size_t FSize;
    std::vector<std::uint8_t> FWindow;
    // The file offset of the window's first byte, and how many of its bytes were read.
    std::size_t FStart = 0;
    std::size_t FLength = 0;
};

std::shared_ptr<TBinaryFile> OpenBinaryFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    std::uint64_t size = 0;
    TFileHandle file = OpenRegularFile(path, maxBytes, size);
    return std::make_shared<TBinaryFile>(std::move(file), path.string(), static_cast<std::size_t>(size));
}

// FFile is declared before FSize and so is set first; the size is read from the member, not from
// the moved-from argument. A null file acts as empty data.
TBinaryReader::TBinaryReader(std::shared_ptr<TBinaryFile> file, TBinaryReadErrorRaiser raiser)
    : FFile(std::move(file)), FSize(FFile ? FFile->Size() : 0), FRaiser(std::move(raiser))
{
}

const std::uint8_t* TBinaryReader::Take(std::size_t count, std::string_view what)
{
    Require(count, what);
    const std::uint8_t* bytes = nullptr;
    if (FFile) {
        const std::span<const std::uint8_t> window = FFile->From(FPosition, count);
        // Require went by the size at opening; this catches a file cut since then.
        if (window.size() < count) RaiseShort(count, window.size(), what);
        bytes = window.data();
    } else {
        bytes = FData.data() + FPosition;
    }
    FPosition += count;
    return bytes;
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes)
{
    const std::string name = path.string();
    std::uint64_t size = 0;
    TFileHandle file = OpenRegularFile(path, maxBytes, size);

    // The file may grow while we read: room for one byte more than its size shows that without
    // moving what was read into a larger buffer, which would hold the file twice for a while.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
    std::size_t done = 0;
    for (;;) {
        // The buffer is full, so the file grew past its first size. It is enlarged in steps up to
        // maxBytes + 1: with a limit of 100 and a size of 40, from 41 bytes straight to 101.
        if (done == bytes.size()) {
            if (bytes.size() > maxBytes) break;
            bytes.resize(bytes.size() + std::min<std::size_t>(65536, maxBytes - bytes.size() + 1));
        }
        ssize_t n = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EReadError(AppMessageTextFmt("Blad odczytu pliku \"%s\": %s", {name, SystemErrorText(errno)}));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The one byte beyond the limit tells a file of exactly maxBytes, which is accepted, from a
    // larger one.
    if (done > maxBytes)
        throw EReadError(AppMessageTextFmt("Plik \"%s\" jest za duzy (ponad %u bajtow).", {name, maxBytes}));
    // Drops the spare byte and whatever else was not filled, also when the file shrank during the
    // read.
    bytes.resize(done);
    return bytes;
}

} // namespace orvik

#include "platform/BinaryIO.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orvik {

namespace {

// The raiser sees the text of what was read as the user reads it.
std::string ShownWhat(std::string_view what) { return what.empty() ? std::string() : AppMessageText(what); }

} // namespace

std::string DefaultShortReadMessage(const TBinaryShortRead& s)
{
    if (!s.What.empty()) return AppMessageTextFmt("Nieoczekiwany koniec danych: brakuje %s.", {s.What});
    return AppMessageTextFmt("Nieoczekiwany koniec danych: brakuje %u bajtow na pozycji %u.",
                             {s.Needed - s.Available, s.Position});
}

TBinaryReader::TBinaryReader(std::span<const std::uint8_t> data, TBinaryReadErrorRaiser raiser)
    : FData(data), FRaiser(std::move(raiser))
{
}

void TBinaryReader::Require(std::size_t count, std::string_view what)
{
    if (count <= Remaining()) return;
    const std::string shown = ShownWhat(what);
    TBinaryShortRead s{shown, FPosition, count, Remaining()};
    if (FRaiser) FRaiser(s);
    throw EReadError(DefaultShortReadMessage(s));
}

void TBinaryReader::Skip(std::size_t count, std::string_view what)
{
    Require(count, what);
    FPosition += count;
}

std::uint8_t TBinaryReader::ReadU8(std::string_view what)
{
    Require(1, what);
    return FData[FPosition++];
}

std::uint16_t TBinaryReader::ReadU16(std::string_view what)
{
    Require(2, what);
    auto v = static_cast<std::uint16_t>(FData[FPosition] | (FData[FPosition + 1] << 8));
    FPosition += 2;
    return v;
}

std::uint32_t TBinaryReader::ReadU32(std::string_view what)
{
    Require(4, what);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | FData[FPosition + i];
    FPosition += 4;
    return v;
}

std::int32_t TBinaryReader::ReadI32(std::string_view what) { return static_cast<std::int32_t>(ReadU32(what)); }

std::span<const std::uint8_t> TBinaryReader::ReadSpan(std::size_t count, std::string_view what)
{
    Require(count, what);
    auto s = FData.subspan(FPosition, count);
    FPosition += count;
    return s;
}

std::vector<std::uint8_t> TBinaryReader::ReadBytes(std::size_t count, std::string_view what)
{
    auto s = ReadSpan(count, what);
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
    return ReadString(count, bytesWhat);
}

void TBinaryWriter::CountBytes(std::size_t count)
{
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
    if (FTarget != nullptr && name.size() > 0xFFFF) throw EArgumentException(AppMessageText(tooLongMessage));
    WriteU16(static_cast<std::uint16_t>(name.size()));
    WriteString(name);
}

namespace {


class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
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

} // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes)
{
    const std::string name = path.string();
    // Without O_NONBLOCK the open of a pipe waits for a writer, before the check below could refuse it.
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\": %s", {name, SystemErrorText(errno)}));
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\": %s", {name, SystemErrorText(errno)}));
    if (!S_ISREG(info.st_mode)) throw EFOpenError(AppMessageTextFmt("\"%s\" nie jest plikiem.", {name}));
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes)
        throw EReadError(
            AppMessageTextFmt("Plik \"%s\" jest za duzy (%u bajtow, najwyzej %u).", {name, size, maxBytes}));

    // The file may grow while we read: room for one byte more than its size shows that without
    // moving what was read into a larger buffer, which would hold the file twice for a while.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
    std::size_t done = 0;
    for (;;) {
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
    if (done > maxBytes)
        throw EReadError(AppMessageTextFmt("Plik \"%s\" jest za duzy (ponad %u bajtow).", {name, maxBytes}));
    bytes.resize(done);
    return bytes;
}

} // namespace orvik

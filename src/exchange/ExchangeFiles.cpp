/*
 * Writes a complete file under a temporary name and renames it over the target, so the target name
 * holds either the old content or all of the new. TTemporaryFile owns the temporary file and
 * deletes it on destruction unless Keep was called, which lets WriteExchangeFile throw at any step
 * without cleaning up. The order matters: write, flush, sync, close, copy permissions, rename, and
 * only then Keep.
 */
#include "exchange/ExchangeFiles.h"

#include "platform/Errors.h"
#include "platform/Format.h"

#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

namespace orvik {
namespace {

std::string DisplayName(const std::filesystem::path& fileName)
{
    const auto name = fileName.u8string();
    return std::string(name.begin(), name.end());
}

// A uniquely named file beside the target; removed again unless the caller keeps it.
class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::filesystem::path& target)
    {
        std::mt19937_64 generator{std::random_device{}()};
        // Exclusive creation, so an existing file of the same name is never reused.
        for (int attempt = 0; attempt < 16 && FFile == nullptr; ++attempt) {
            FPath = target;
            // Extending the target's own path keeps both names in one directory, so the rename
            // does not have to cross file systems.
            FPath += Format(".%x.tmp", {static_cast<std::uint32_t>(generator())});
            FFile = std::fopen(FPath.c_str(), "wbx");
        }
    }
    ~TTemporaryFile()
    {
        // When all 16 attempts fail, FPath names a file that this object did not create and must
        // not delete.
        const bool created = FFile != nullptr || FClosed;
        Close();
        if (created && !FKept) {
            std::error_code ignored;
            std::filesystem::remove(FPath, ignored);
        }
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    std::FILE* File() const { return FFile; }
    const std::filesystem::path& Path() const { return FPath; }
    // May be called again: with no open file it returns true, as in the destructor after an
    // explicit close. fclose can still report a write error, so its result counts.
    bool Close()
    {
        if (FFile == nullptr)
            return true;
        const bool ok = std::fclose(FFile) == 0;
        FFile = nullptr;
        FClosed = true;
        return ok;
    }
    void Keep() { FKept = true; }

private:
    std::filesystem::path FPath;
    std::FILE* FFile = nullptr;
    bool FClosed = false;
    bool FKept = false;
};

} // namespace

void WriteExchangeFile(const std::filesystem::path& fileName, std::span<const std::uint8_t> bytes)
{
    TTemporaryFile temporary(fileName);
    if (temporary.File() == nullptr)
        throw EFCreateError(Format("Nie mozna utworzyc pliku \"%s\".", {DisplayName(fileName)}));
    // An empty span may have a null data pointer, so fwrite is skipped for it.
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), temporary.File()) == bytes.size();
    bool flushed = std::fflush(temporary.File()) == 0;
#if __has_include(<unistd.h>)
    // The data must be on disk before the rename makes it the file.
    flushed = flushed && ::fsync(::fileno(temporary.File())) == 0;
#endif
    // Close stands first so that short-circuiting cannot skip it.
    if (!temporary.Close() || !written || !flushed)
        throw EWriteError(Format("Blad zapisu pliku \"%s\".", {DisplayName(fileName)}));

    std::error_code error;
    // A replaced file keeps its permissions.
    const auto status = std::filesystem::status(fileName, error);
    if (!error && std::filesystem::exists(status))
        std::filesystem::permissions(temporary.Path(), status.permissions(), error);
    // Failing to copy the permissions is not fatal, so that error is dropped before the rename.
    error.clear();
    std::filesystem::rename(temporary.Path(), fileName, error);
    if (error)
        throw EWriteError(Format("Blad zapisu pliku \"%s\".", {DisplayName(fileName)}));
    temporary.Keep();
}

void WriteExchangeFile(const std::filesystem::path& fileName, std::string_view text)
{
    WriteExchangeFile(fileName, std::span<const std::uint8_t>(
                                    reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace orvik

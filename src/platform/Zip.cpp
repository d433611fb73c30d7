/*
 * Reads ZIP archives through libzip, read-only. The constructor either ends with an open handle or
 * throws, so the other methods use the handle without testing it, and the destructor closes it.
 * Lookups by name turn the name into an index first and then work on that index. The name check at
 * the end needs no archive: it judges the text of a name alone.
 */
#include "platform/Zip.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <sys/stat.h>
#include <zip.h>

namespace orvik {

struct TZipArchive::TImpl {
    zip_t* Archive = nullptr;
    std::string Path;

    zip_int64_t Locate(std::string_view name) const
    {
        // The C string handed to libzip ends at the first NUL, so without this test "a.txt", NUL,
        // "b" would find "a.txt".
        if (name.find('\0') != std::string_view::npos) return -1;
        return zip_name_locate(Archive, std::string(name).c_str(), 0);
    }
};

TZipArchive::TZipArchive(const std::filesystem::path& path) : FImpl(std::make_unique<TImpl>())
{
    FImpl->Path = path.string();
    int code = 0;
    FImpl->Archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!FImpl->Archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // No archive exists to ask for the reason, so it is built from the code; the text is
        // copied before zip_error_fini releases it.
        std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc archiwum \"%s\": %s", {FImpl->Path, reason}));
    }
}

TZipArchive::~TZipArchive()
{
    if (FImpl && FImpl->Archive) zip_discard(FImpl->Archive);
}

std::vector<std::string> TZipArchive::EntryNames() const
{
    std::vector<std::string> names;
    zip_int64_t count = zip_get_num_entries(FImpl->Archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(FImpl->Archive, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
    return names;
}

std::vector<std::uint8_t> TZipArchive::ReadEntry(std::string_view name, std::size_t maxBytes) const
{
    const std::string entry(name);
    zip_int64_t index = FImpl->Locate(name);
    if (index < 0)
        throw EReadError(AppMessageTextFmt("Archiwum \"%s\" nie zawiera pliku \"%s\".", {FImpl->Path, entry}));
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(FImpl->Archive, static_cast<zip_uint64_t>(index), 0, &info) != 0 ||
        !(info.valid & ZIP_STAT_SIZE))
        throw EReadError(AppMessageTextFmt("Blad odczytu pliku \"%s\" z archiwum: %s",
                                           {entry, zip_strerror(FImpl->Archive)}));
    // Tested before the buffer is made, because the stated size decides how much is allocated; a
    // size of exactly maxBytes passes.
    if (info.size > maxBytes)
        throw EReadError(AppMessageTextFmt("Plik \"%s\" w archiwum jest za duzy (%u bajtow, najwyzej %u).",
                                           {entry, info.size, maxBytes}));

    zip_file_t* file = zip_fopen_index(FImpl->Archive, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        throw EReadError(AppMessageTextFmt("Blad odczytu pliku \"%s\" z archiwum: %s",
                                           {entry, zip_strerror(FImpl->Archive)}));
    // One byte of room past the stated size shows an entry that holds more than it says.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.size) + 1);
    std::size_t done = 0;
    std::string failure;
    // For a stated size of 10 the buffer holds 11: a sound entry stops at 10 when the next read
    // gives 0, one that runs on reaches 11, and a short one stops earlier; the last two fail the
    // size comparison below.
    while (done < bytes.size()) {
        zip_int64_t n = zip_fread(file, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // Copied now, since zip_fclose frees the file and its error text with it.
            failure = zip_file_strerror(file);
            break;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    zip_fclose(file);
    if (failure.empty() && done != info.size) failure = AppMessageText("rozmiar danych nie zgadza sie z naglowkiem");
    if (!failure.empty())
        throw EReadError(AppMessageTextFmt("Blad odczytu pliku \"%s\" z archiwum: %s", {entry, failure}));
    bytes.resize(done);
    return bytes;
}

bool TZipArchive::IsSymbolicLink(std::string_view name) const
{
    const zip_int64_t index = FImpl->Locate(name);
    if (index < 0) return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(FImpl->Archive, static_cast<zip_uint64_t>(index), 0, &system, &attributes) != 0)
        return false;
    // Unix archivers keep the file mode in the high half.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

bool IsSafeZipEntryName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        // Only a whole part equal to ".." fails: "a/../b" gives "a", then "..", and is refused,
        // while "a..b" is one part and passes.
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

} // namespace orvik

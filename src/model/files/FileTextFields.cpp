/*
 * Parses integers, splits lists and vets file names for the readers of document files. Failure is
 * reported by return value, false or an empty path, and the output number is then left unchanged,
 * so callers can choose their own default or message.
 */
#include "model/files/FileTextFields.h"

#include "platform/IntegerText.h"

#include <limits>

namespace orvik::file_text {

bool TryParseInteger(std::string_view text, std::int64_t& value)
{
    const TIntegerText parts = SplitIntegerText(text);
    const bool negative = parts.Negative;
    // Read as a magnitude so that the most negative value still fits.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    if (!ReadIntegerDigits(parts.Digits, parts.Base, limit, magnitude)) return false;
    // Negating in unsigned arithmetic avoids signed overflow: a magnitude of 2^63 turns into the
    // smallest 64-bit value.
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool TryParseInt32(std::string_view text, std::int32_t& value)
{
    std::int64_t v = 0;
    if (!TryParseInteger(text, v)) return false;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::vector<std::string_view> SplitAny(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of(separators, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        // Neighbouring separators make an empty piece, dropped here: "1,,2" gives "1" and "2".
        if (stop > start) parts.push_back(text.substr(start, stop - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

bool IsBareFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // The length is stated because the NUL would otherwise end the separator text after two
    // characters.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    return true;
}

std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::string_view name)
{
    namespace fs = std::filesystem;
    if (!IsBareFileName(name)) return {};
    const fs::path file = folder / std::string(name);
    std::error_code error;
    // Looks at the link itself, where status would follow it.
    const fs::file_status status = fs::symlink_status(file, error);
    if (error || !fs::is_symlink(status)) return file;
    // Where the link leads must be a file of the folder itself; a link that leads nowhere (or in a
    // circle) cannot be shown to stay.
    const fs::path target = fs::canonical(file, error);
    if (error) return {};
    // The folder is resolved too, since canonical paths only compare fairly with canonical paths.
    const fs::path home = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, error);
    if (error || target.parent_path() != home) return {};
    return file;
}

} // namespace orvik::file_text

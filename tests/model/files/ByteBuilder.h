/*
 * Collects bytes in one string through chained calls, so the order of the calls is the order of
 * the bytes. Wider integers are split down to U8, low part first, and the result is read back as a
 * string or a vector.
 */
#pragma once
// Little-endian byte strings for golden fixtures, written field by field as a layout lists them.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::test {

class TBytes {
public:
    TBytes& U8(std::uint32_t v)
    {
        FBytes.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    // The high bits need no mask here because U8 keeps the low 8 bits: 0x1234 gives 34 12.
    TBytes& U16(std::uint32_t v) { return U8(v).U8(v >> 8); }
    TBytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    TBytes& Text(std::string_view s)
    {
        FBytes.append(s);
        return *this;
    }
    TBytes& Fill(std::size_t count, std::uint8_t value)
    {
        FBytes.append(count, static_cast<char>(value));
        return *this;
    }
    TBytes& Bytes(std::initializer_list<std::uint8_t> values)
    {
        for (auto v : values) U8(v);
        return *this;
    }
    TBytes& Raw(std::string_view bytes) { return Text(bytes); }

    const std::string& Str() const { return FBytes; }
    std::size_t Size() const { return FBytes.size(); }
    std::vector<std::uint8_t> Vec() const { return {FBytes.begin(), FBytes.end()}; }

private:
    std::string FBytes;
};

// The span borrows the string's memory, so the string must outlive it and stay unmodified; a
// temporary would leave it dangling.
inline std::span<const std::uint8_t> AsBytes(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline std::string AsString(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

} // namespace orvik::test

#pragma once
// Register changes made by display-list interrupts from a picture line on, and the per-line
// register caches that every reader of the program goes through.
#include "model/AtariColorRegisters.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvik {

// A set of up to 16 enumeration members kept as a bit mask (bit n = ordinal n), the form the
// files store. Bits of ordinals at or above Size are never set.
template <typename E, unsigned Size>
class TRegisterSet {
public:
    static constexpr std::uint16_t ValidBits = static_cast<std::uint16_t>((1u << Size) - 1u);

    constexpr TRegisterSet() = default;
    constexpr TRegisterSet(std::initializer_list<E> members)
    {
        for (E m : members) Include(m);
    }
    static constexpr TRegisterSet FromBits(std::uint16_t bits)
    {
        TRegisterSet s;
        s.FBits = static_cast<std::uint16_t>(bits & ValidBits);
        return s;
    }

    constexpr std::uint16_t Bits() const { return FBits; }
    constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr void Include(E m) { FBits = static_cast<std::uint16_t>((FBits | Bit(m)) & ValidBits); }
    constexpr void Exclude(E m) { FBits = static_cast<std::uint16_t>(FBits & ~Bit(m)); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr int Count() const { return std::popcount(FBits); }
    constexpr TRegisterSet operator|(TRegisterSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TRegisterSet operator-(TRegisterSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr bool operator==(const TRegisterSet&) const = default;

private:
    static constexpr std::uint16_t Bit(E m) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(m)); }
    std::uint16_t FBits = 0;
};

using TAtariColorRegisterSet = TRegisterSet<TAtariColorRegister, AtariColorRegisterCount>;

enum class TDliPmgRegister : std::uint8_t {
    dprHPOSP0, dprHPOSP1, dprHPOSP2, dprHPOSP3,
    dprHPOSM0, dprHPOSM1, dprHPOSM2, dprHPOSM3,
    dprSIZEP0, dprSIZEP1, dprSIZEP2, dprSIZEP3,
    dprSIZEM, dprPRIOR
};

inline constexpr std::size_t DliPmgRegisterCount = 14;

using TDliPmgRegisterSet = TRegisterSet<TDliPmgRegister, DliPmgRegisterCount>;

// One byte per PMG register a DLI can change.
struct TDliPmgRegisters {
    std::array<std::uint8_t, DliPmgRegisterCount> Values{};

    std::uint8_t& operator[](TDliPmgRegister r) { return Values[static_cast<std::size_t>(r)]; }
    std::uint8_t operator[](TDliPmgRegister r) const { return Values[static_cast<std::size_t>(r)]; }
    std::uint8_t& operator[](std::size_t i) { return Values[i]; }
    std::uint8_t operator[](std::size_t i) const { return Values[i]; }
    bool operator==(const TDliPmgRegisters&) const = default;
};

using TDliLineRegisterCache = std::vector<TAtariColorRegisters>;
using TDliLinePmgRegisterCache = std::vector<TDliPmgRegisters>;

class TDliColorEntry {
public:
    std::uint16_t Line = 0;
    bool Enabled = true;
    TAtariColorRegisterSet RegisterMask;
    TAtariColorRegisters RegisterValues = DefaultColorRegisters();
    TDliPmgRegisterSet PmgRegisterMask;
    TDliPmgRegisters PmgRegisterValues;

    // Raises Exception for a null source.
    void Assign(const TDliColorEntry* source);
};

// The entries in the user's order; several may share a line. Entries are owned and keep their
// addresses until deleted or cleared.
class TDliColorProgram {
public:
    TDliColorProgram() = default;
    TDliColorProgram(const TDliColorProgram&) = delete;
    TDliColorProgram& operator=(const TDliColorProgram&) = delete;
    TDliColorProgram(TDliColorProgram&&) = default;
    TDliColorProgram& operator=(TDliColorProgram&&) = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raise EArgumentOutOfRangeException outside the list.
    TDliColorEntry& GetEntry(int index);
    const TDliColorEntry& GetEntry(int index) const;
    TDliColorEntry& Entries(int index) { return GetEntry(index); }
    const TDliColorEntry& Entries(int index) const { return GetEntry(index); }

    void Clear();
    // A null source leaves the program empty.
    void Assign(const TDliColorProgram* source);
    TDliColorEntry& Add();
    void Delete(int index);
    // Exchange sort by line: not stable, and every reader relies on exactly this order.
    void SortByLine();

private:
    std::vector<std::unique_ptr<TDliColorEntry>> FItems;
};

// The exchange sort: for i, for j > i, swap when line(j) < line(i). Readers of equal lines
// depend on its (unstable) result.
template <typename T, typename LineOf>
void DliExchangeSort(std::vector<T>& items, LineOf lineOf)
{
    const std::size_t n = items.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (lineOf(items[j]) < lineOf(items[i])) std::swap(items[i], items[j]);
}

// Entry indices of a program in exchange-sort order, the program left as it is.
std::vector<int> DliSortedEntryIndices(const TDliColorProgram& program);

TAtariColorRegisterSet ColorRegisterSetFromWord(std::uint16_t mask);
std::uint16_t ColorRegisterSetToWord(TAtariColorRegisterSet set);
TDliPmgRegisterSet DliPmgRegisterSetFromWord(std::uint16_t mask);
std::uint16_t DliPmgRegisterSetToWord(TDliPmgRegisterSet set);
std::string DliPmgRegisterName(TDliPmgRegister reg);
std::uint16_t DliPmgRegisterAddress(TDliPmgRegister reg);
TDliPmgRegisters ClearDliPmgRegisters();

void BuildDliLineRegisterCache(const TAtariColorRegisters& baseRegisters, const TDliColorProgram* program,
                               int lineCount, TDliLineRegisterCache& cache);
TAtariColorRegisters DliLineRegistersAt(const TAtariColorRegisters& baseRegisters,
                                        const TDliLineRegisterCache& cache, int line);
void BuildDliLinePmgRegisterCache(const TDliPmgRegisters& basePmgRegisters, const TDliColorProgram* program,
                                  int lineCount, TDliLinePmgRegisterCache& cache);
TDliPmgRegisters DliLinePmgRegistersAt(const TDliPmgRegisters& basePmgRegisters,
                                       const TDliLinePmgRegisterCache& cache, int line);

} // namespace orvik

#pragma once
// Register changes made by display-list interrupts from a picture line on, and the per-line
// register caches that every reader of the program goes through.
#include "model/AtariColorRegisters.h"
#include "platform/EnumSet.h"

#include <algorithm>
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

// Register sets as the files store them: 16 bits, bit n = ordinal n.
using TAtariColorRegisterSet = TEnumSet<TAtariColorRegister, std::uint16_t, AtariColorRegisterCount>;

enum class TDliPmgRegister : std::uint8_t {
    dprHPOSP0, dprHPOSP1, dprHPOSP2, dprHPOSP3,
    dprHPOSM0, dprHPOSM1, dprHPOSM2, dprHPOSM3,
    dprSIZEP0, dprSIZEP1, dprSIZEP2, dprSIZEP3,
    dprSIZEM, dprPRIOR
};

inline constexpr std::size_t DliPmgRegisterCount = 14;

using TDliPmgRegisterSet = TEnumSet<TDliPmgRegister, std::uint16_t, DliPmgRegisterCount>;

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

// The order the exchange sort leaves items of these lines in: position i of the result names the
// item (its index in lines) that ends at position i.
std::vector<std::size_t> DliExchangeSortOrder(const std::vector<long>& lines);

// The exchange sort: for i, for j > i, swap when line(j) < line(i). Readers of equal lines
// depend on its (unstable) result.
template <typename T, typename LineOf>
void DliExchangeSort(std::vector<T>& items, LineOf lineOf)
{
    // Lines already in order swap nothing: the usual case, found without the sort's n * n steps.
    if (std::is_sorted(items.begin(), items.end(),
                       [&lineOf](const T& a, const T& b) { return lineOf(a) < lineOf(b); }))
        return;
    std::vector<long> lines;
    lines.reserve(items.size());
    for (const T& item : items) lines.push_back(static_cast<long>(lineOf(item)));
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const std::size_t index : DliExchangeSortOrder(lines)) sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

// Entry indices of a program in exchange-sort order, the program left as it is.
std::vector<int> DliSortedEntryIndices(const TDliColorProgram& program);

// The enabled entries that change something, one per line, ascending. Entries that share a line act
// together as the editor shows them: their registers are united, and where two change the same
// register the later one in the editor's line order wins.
std::vector<TDliColorEntry> MergedDliLineEntries(const TDliColorProgram* program);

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

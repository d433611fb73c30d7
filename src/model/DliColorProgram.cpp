/*
 * Keeps a list of register changes tied to picture lines and expands it into one full register set
 * per line. SortByLine reorders the list itself, while DliSortedEntryIndices gives the same order
 * as indices and leaves the list alone; merging and cache building both walk those indices. Where
 * entries share a line, this order decides which value wins, so the fast sort here must reproduce
 * the plain exchange sort swap for swap. Caches are snapshots: after the program or the base
 * registers change they have to be built again before the lookups by line reflect it.
 */
#include "model/DliColorProgram.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <bit>
#include <climits>

namespace orvik::dli_color_program_cpp {
namespace {

// The largest size_t, which no position in a vector can reach, so it can stand for "not found".
constexpr std::size_t None = static_cast<std::size_t>(-1);

// The least line over each run of positions, to find the first position from a given one whose
// line is below a value in a few steps.
class TLeastLines {
public:
    // A binary tree in one array: node k has children 2k and 2k + 1, and the leaves start at
    // FSize. That needs a power of two, at least 1 even for no lines; 5 lines give 8 leaves.
    explicit TLeastLines(const std::vector<long>& lines) : FSize(std::bit_ceil(std::max<std::size_t>(lines.size(), 1)))
    {
        // Unused leaves keep LONG_MAX, which is below no line, so a search can't return a position
        // past the end.
        FLeast.assign(2 * FSize, LONG_MAX);
        std::copy(lines.begin(), lines.end(), FLeast.begin() + static_cast<std::ptrdiff_t>(FSize));
        for (std::size_t node = FSize - 1; node > 0; --node) FLeast[node] = std::min(FLeast[2 * node], FLeast[2 * node + 1]);
    }
    void Set(std::size_t position, long line)
    {
        std::size_t node = position + FSize;
        FLeast[node] = line;
        // Only the ancestors of the changed leaf can have a new least value, so a change costs
        // about log n steps.
        for (node /= 2; node > 0; node /= 2) FLeast[node] = std::min(FLeast[2 * node], FLeast[2 * node + 1]);
    }
    std::size_t FirstBelow(std::size_t from, long line) const { return Find(1, 0, FSize, from, line); }

private:
    std::size_t Find(std::size_t node, std::size_t low, std::size_t high, std::size_t from, long line) const
    {
        // Gives up on a run that ends before the start position or whose least line is not below
        // the wanted one. The test is strict, so equal lines are never found, just as the plain
        // sort doesn't swap them.
        if (high <= from || FLeast[node] >= line) return None;
        if (high - low == 1) return low;
        const std::size_t middle = (low + high) / 2;
        // The left half goes first because the nearest position is wanted, not the one with the
        // least line.
        const std::size_t left = Find(2 * node, low, middle, from, line);
        return left != None ? left : Find(2 * node + 1, middle, high, from, line);
    }

    std::size_t FSize;
    std::vector<long> FLeast;
};

} // namespace
} // namespace orvik::dli_color_program_cpp

namespace orvik {

std::vector<std::size_t> DliExchangeSortOrder(const std::vector<long>& lines)
{
    using namespace dli_color_program_cpp;
    const std::size_t n = lines.size();
    std::vector<long> line = lines;
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // Pass i swaps position i with each later one whose line is below the line i holds by then:
    // the chain of ever lower lines rotates, the last of them coming to i and each other one
    // moving to the next one's place. Only the chains are walked, so a program nearly in order
    // sorts in about n log n steps; one far out of order goes on by the plain passes once the
    // chains have cost what they would.
    TLeastLines least(line);
    // Counts searches, each costing about log n, against the n * n / 2 comparisons of the plain
    // passes. For n = 1000 the bit width is 10, so the budget is 1000000 / 22 = 45454.
    const std::size_t budget = n * n / (2 * (std::bit_width(n) + 1));
    std::size_t spent = 0, i = 0;
    std::vector<std::size_t> chain;
    for (; i + 1 < n && spent <= budget; ++i) {
        chain.assign(1, i);
        for (std::size_t found = least.FirstBelow(i + 1, line[i]); found != None;
             found = least.FirstBelow(found + 1, line[found])) {
            chain.push_back(found);
            ++spent;
        }
        ++spent;
        for (std::size_t t = chain.size() - 1; t > 0; --t) {
            std::swap(line[chain[t - 1]], line[chain[t]]);
            std::swap(order[chain[t - 1]], order[chain[t]]);
        }
        // Each position in the chain now holds another line, and the next pass searches the tree,
        // so it must be brought up to date first.
        for (const std::size_t position : chain) least.Set(position, line[position]);
    }
    // Carries on from the same i, since each finished pass left exactly what a plain pass would
    // have. The tree is no longer read or updated from here.
    for (; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (line[j] < line[i]) {
                std::swap(line[i], line[j]);
                std::swap(order[i], order[j]);
            }
    return order;
}

void TDliColorEntry::Assign(const TDliColorEntry* source)
{
    // Thrown before anything is copied, so this entry keeps its old values.
    if (source == nullptr) throw Exception(AppMessageText("Brak zrodlowego wpisu DLI."));
    *this = *source;
}

TDliColorEntry& TDliColorProgram::GetEntry(int index)
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Wpis DLI poza zakresem: %d.", {index}));
    return *FItems[static_cast<std::size_t>(index)];
}

const TDliColorEntry& TDliColorProgram::GetEntry(int index) const
{
    // The cast only shares the range check and lookup; the other overload changes nothing.
    return const_cast<TDliColorProgram*>(this)->GetEntry(index);
}

void TDliColorProgram::Clear() { FItems.clear(); }

void TDliColorProgram::Assign(const TDliColorProgram* source)
{
    // Must come before Clear, which would otherwise destroy the very entries to be copied.
    if (source == this) return;
    Clear();
    if (source == nullptr) return;
    FItems.reserve(source->FItems.size());
    // Copies each entry into a new object, so later edits to one program don't show in the other.
    for (const auto& e : source->FItems) FItems.push_back(std::make_unique<TDliColorEntry>(*e));
}

TDliColorEntry& TDliColorProgram::Add()
{
    // Appended at the end whatever its line. The reference stays good when the vector grows,
    // because only the pointers move.
    FItems.push_back(std::make_unique<TDliColorEntry>());
    return *FItems.back();
}

void TDliColorProgram::Delete(int index)
{
    // Called only for its range check, which throws before erase could get a bad iterator.
    GetEntry(index);
    FItems.erase(FItems.begin() + index);
}

void TDliColorProgram::SortByLine()
{
    // Moves the owning pointers, not the entries, so references to entries survive the sort.
    DliExchangeSort(FItems, [](const std::unique_ptr<TDliColorEntry>& e) { return e->Line; });
}

std::vector<int> DliSortedEntryIndices(const TDliColorProgram& program)
{
    // Each index beside its entry's line, so that the sort compares without reaching for entries.
    std::vector<std::pair<int, int>> lines(static_cast<std::size_t>(program.Count()));
    for (int i = 0; i < program.Count(); ++i) lines[static_cast<std::size_t>(i)] = {program.GetEntry(i).Line, i};
    DliExchangeSort(lines, [](const std::pair<int, int>& e) { return e.first; });
    std::vector<int> order(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) order[i] = lines[i].second;
    return order;
}

std::vector<TDliColorEntry> MergedDliLineEntries(const TDliColorProgram* program)
{
    std::vector<TDliColorEntry> result;
    if (program == nullptr) return result;
    for (int index : DliSortedEntryIndices(*program)) {
        const TDliColorEntry& entry = program->GetEntry(index);
        // Skipped before the line comparison, so a disabled or empty entry neither starts a line
        // nor splits one.
        if (!entry.Enabled || (entry.RegisterMask.IsEmpty() && entry.PmgRegisterMask.IsEmpty())) continue;
        // Looking at the last result is enough, because the indices come in ascending line order.
        if (result.empty() || result.back().Line != entry.Line) {
            // A copy, so merging into it leaves the program untouched. Values outside its mask
            // come along but count for nothing until the mask includes them.
            result.push_back(entry);
            continue;
        }
        TDliColorEntry& merged = result.back();
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
            const auto reg = static_cast<TAtariColorRegister>(r);
            if (!entry.RegisterMask.Contains(reg)) continue;
            merged.RegisterMask.Include(reg);
            // Overwrites what an earlier entry of this line set, so the later one wins; registers
            // outside this entry's mask keep their merged value.
            merged.RegisterValues[reg] = entry.RegisterValues[reg];
        }
        for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
            const auto reg = static_cast<TDliPmgRegister>(r);
            if (!entry.PmgRegisterMask.Contains(reg)) continue;
            merged.PmgRegisterMask.Include(reg);
            merged.PmgRegisterValues[reg] = entry.PmgRegisterValues[reg];
        }
    }
    return result;
}

TAtariColorRegisterSet ColorRegisterSetFromWord(std::uint16_t mask) { return TAtariColorRegisterSet::FromBits(mask); }
std::uint16_t ColorRegisterSetToWord(TAtariColorRegisterSet set) { return set.Bits(); }
TDliPmgRegisterSet DliPmgRegisterSetFromWord(std::uint16_t mask) { return TDliPmgRegisterSet::FromBits(mask); }
std::uint16_t DliPmgRegisterSetToWord(TDliPmgRegisterSet set) { return set.Bits(); }

std::string DliPmgRegisterName(TDliPmgRegister reg)
{
    // Indexed by the enum's ordinal, so both must keep the same order.
    static const char* const names[] = {"HPOSP0", "HPOSP1", "HPOSP2", "HPOSP3", "HPOSM0", "HPOSM1", "HPOSM2",
                                        "HPOSM3", "SIZEP0", "SIZEP1", "SIZEP2", "SIZEP3", "SIZEM"};
    auto i = static_cast<std::size_t>(reg);
    return i <= 12 ? names[i] : "PRIOR";
}

std::uint16_t DliPmgRegisterAddress(TDliPmgRegister reg)
{
    auto i = static_cast<unsigned>(reg);
    // The first 13 registers lie in a row, so SIZEP1, ordinal 9, is at 0xD009; PRIOR stands apart
    // at 0xD01B.
    return static_cast<std::uint16_t>(i <= 12 ? 0xD000 + i : 0xD01B);
}

TDliPmgRegisters ClearDliPmgRegisters() { return TDliPmgRegisters{}; }

namespace {

// One sweep down the lines in exchange-sort order: an entry's values hold from its line until a
// later entry in that order sets the same register again.
template <typename Regs, typename Mask, typename Values>
void BuildCache(const Regs& base, const TDliColorProgram* program, int lineCount, std::vector<Regs>& cache,
                Mask maskOf, Values valuesOf, std::size_t registerCount)
{
    // Emptied first, so a line count of zero or less leaves no stale lines behind.
    cache.clear();
    if (lineCount <= 0) return;
    cache.assign(static_cast<std::size_t>(lineCount), base);
    if (program == nullptr) return;
    const std::vector<int> order = DliSortedEntryIndices(*program);
    Regs current = base;
    std::size_t next = 0;
    for (int line = 0; line < lineCount; ++line) {
        // A loop, because several entries may share a line. Entries at or past lineCount are never
        // reached.
        while (next < order.size() && program->GetEntry(order[next]).Line <= line) {
            const TDliColorEntry& e = program->GetEntry(order[next++]);
            // Already counted in next, so a disabled entry is passed over without holding up those
            // after it.
            if (!e.Enabled) continue;
            const auto mask = maskOf(e);
            const auto& values = valuesOf(e);
            for (std::size_t r = 0; r < registerCount; ++r)
                if ((mask.Bits() >> r) & 1u) current[r] = values[r];
        }
        cache[static_cast<std::size_t>(line)] = current;
    }
}

} // namespace

void BuildDliLineRegisterCache(const TAtariColorRegisters& baseRegisters, const TDliColorProgram* program,
                               int lineCount, TDliLineRegisterCache& cache)
{
    BuildCache(
        baseRegisters, program, lineCount, cache, [](const TDliColorEntry& e) { return e.RegisterMask; },
        [](const TDliColorEntry& e) -> const TAtariColorRegisters& { return e.RegisterValues; },
        AtariColorRegisterCount);
}

TAtariColorRegisters DliLineRegistersAt(const TAtariColorRegisters& baseRegisters, const TDliLineRegisterCache& cache,
                                        int line)
{
    // Lines outside the cache, or any line of an empty one, get the base registers instead of an
    // error.
    if (line >= 0 && static_cast<std::size_t>(line) < cache.size()) return cache[static_cast<std::size_t>(line)];
    return baseRegisters;
}

void BuildDliLinePmgRegisterCache(const TDliPmgRegisters& basePmgRegisters, const TDliColorProgram* program,
                                  int lineCount, TDliLinePmgRegisterCache& cache)
{
    BuildCache(
        basePmgRegisters, program, lineCount, cache, [](const TDliColorEntry& e) { return e.PmgRegisterMask; },
        [](const TDliColorEntry& e) -> const TDliPmgRegisters& { return e.PmgRegisterValues; }, DliPmgRegisterCount);
}

TDliPmgRegisters DliLinePmgRegistersAt(const TDliPmgRegisters& basePmgRegisters, const TDliLinePmgRegisterCache& cache,
                                       int line)
{
    if (line >= 0 && static_cast<std::size_t>(line) < cache.size()) return cache[static_cast<std::size_t>(line)];
    return basePmgRegisters;
}

} // namespace orvik

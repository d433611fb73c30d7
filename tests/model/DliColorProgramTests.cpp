/*
 * Checks a list of register changes keyed by screen line, and the per-line tables built from it.
 * Tests fill a program entry by entry, build a cache from base registers and the program, and read
 * back what is in force on a line. A change counts only if its entry is enabled, its line lies
 * inside the picture and its register is in the mask; it then holds downwards until another
 * replaces it. Because entries are applied in sorted order, the unstable sort decides which of
 * several changes on one line wins.
 */
#include "model/DliColorProgram.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using enum TAtariColorRegister;
using enum TDliPmgRegister;

// The returned reference points at the entry inside the program, so a caller can keep editing it
// or remember its address. Setting the mask bit matters as much as storing the value: an unmasked
// value never reaches the cache.
TDliColorEntry& AddColbk(TDliColorProgram& p, int line, std::uint8_t value, bool enabled = true)
{
    TDliColorEntry& e = p.Add();
    e.Line = static_cast<std::uint16_t>(line);
    e.Enabled = enabled;
    e.RegisterMask.Include(acrCOLBK);
    e.RegisterValues[acrCOLBK] = value;
    return e;
}

std::vector<int> ColbkByLine(const TDliColorProgram& p, int lineCount)
{
    TAtariColorRegisters base = DefaultColorRegisters();
    // A base value that no entry in these tests uses, so a 0x02 in the result means no change has
    // reached that line.
    base[acrCOLBK] = 0x02;
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(base, &p, lineCount, cache);
    std::vector<int> out;
    for (const auto& r : cache) out.push_back(r[acrCOLBK]);
    return out;
}

TEST(DliColorProgram, NewEntryDefaultsAndAssign)
{
    TDliColorProgram p;
    TDliColorEntry& e = p.Add();
    EXPECT_EQ(e.Line, 0);
    EXPECT_TRUE(e.Enabled);
    EXPECT_TRUE(e.RegisterMask.IsEmpty());
    EXPECT_TRUE(e.PmgRegisterMask.IsEmpty());
    EXPECT_EQ(e.RegisterValues, DefaultColorRegisters());
    EXPECT_EQ(e.PmgRegisterValues, ClearDliPmgRegisters());

    TDliColorEntry copy;
    e.Line = 7;
    e.PmgRegisterMask.Include(dprPRIOR);
    e.PmgRegisterValues[dprPRIOR] = 0x11;
    copy.Assign(&e);
    EXPECT_EQ(copy.Line, 7);
    EXPECT_EQ(copy.PmgRegisterValues[dprPRIOR], 0x11);
    try {
        copy.Assign(nullptr);
        FAIL();
    } catch (const Exception& ex) {
        EXPECT_EQ(ex.Message(), "Brak zrodlowego wpisu DLI.");
    }
    // The failed Assign must leave the earlier copy whole, so the null check has to come before
    // any field is written.
    EXPECT_EQ(copy.Line, 7);
}

TEST(DliColorProgram, IndexErrorsLeaveTheProgramAlone)
{
    TDliColorProgram p;
    AddColbk(p, 3, 0x10);
    // With one entry only index 0 is valid; -1 and 1 are the nearest misses on either side.
    for (int bad : {-1, 1}) {
        try {
            p.Delete(bad);
            FAIL();
        } catch (const Exception& ex) {
            EXPECT_EQ(ex.Message(), "Wpis DLI poza zakresem: " + std::to_string(bad) + ".");
        }
        EXPECT_THROW(p.GetEntry(bad), Exception);
    }
    EXPECT_EQ(p.Count(), 1);
    p.Delete(0);
    EXPECT_EQ(p.Count(), 0);
}

TEST(DliColorProgram, AssignCopiesDeeplyAndNullEmpties)
{
    TDliColorProgram a;
    AddColbk(a, 4, 0x20);
    AddColbk(a, 2, 0x30, false);
    TDliColorProgram b;
    b.Assign(&a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.GetEntry(1).Line, 2);
    EXPECT_FALSE(b.GetEntry(1).Enabled);
    b.GetEntry(0).Line = 99;
    EXPECT_EQ(a.GetEntry(0).Line, 4);
    // Self-assignment has to keep both entries; clearing the target before reading the source
    // would lose them.
    b.Assign(&b);
    EXPECT_EQ(b.Count(), 2);
    // Here null means an empty program, whereas a single entry's Assign throws on null.
    b.Assign(nullptr);
    EXPECT_EQ(b.Count(), 0);
}

TEST(DliColorProgram, ExchangeSortReversesEqualLines)
{
    // Lines 5, 5, 3 (A, B, C) become C, B, A: the sort is not stable.
    TDliColorProgram p;
    // These addresses are kept across later Add calls and the sort, so entries must stay where
    // they are in memory while only their order changes.
    TDliColorEntry* a = &AddColbk(p, 5, 0xA0);
    TDliColorEntry* b = &AddColbk(p, 5, 0xB0);
    TDliColorEntry* c = &AddColbk(p, 3, 0xC0);
    // Readers that leave the program as it is see the same order.
    EXPECT_EQ(DliSortedEntryIndices(p), (std::vector<int>{2, 1, 0}));
    p.SortByLine();
    // Sorting an ordered list again moves nothing, since equal lines never swap with each other
    // directly.
    EXPECT_EQ(DliSortedEntryIndices(p), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(&p.GetEntry(0), c);
    EXPECT_EQ(&p.GetEntry(1), b);
    EXPECT_EQ(&p.GetEntry(2), a);
}

// The exchange sort's order, found by walking only the chains of lower lines, is the order of its
// plain passes over every pair, for programs nearly in order and far from it alike: equal lines
// end where the plain passes leave them.
TEST(DliColorProgram, ExchangeSortOrderIsThatOfThePlainPasses)
{
    const auto plain = [](std::vector<long> lines) {
        std::vector<std::size_t> order(lines.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // For 5, 5, 3 the first pass swaps positions 0 and 2, which carries the first 5 behind the
        // second; the next pass finds nothing lower. Writing i + 1 < size rather than i < size - 1
        // keeps the unsigned bound from wrapping on an empty list.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            for (std::size_t j = i + 1; j < lines.size(); ++j)
                if (lines[j] < lines[i]) {
                    std::swap(lines[i], lines[j]);
                    std::swap(order[i], order[j]);
                }
        return order;
    };
    // The fixed seed gives the same lines on every run. The shift by 8 drops the low bits, which
    // repeat quickly in this kind of generator.
    std::uint32_t seed = 7;
    const auto random = [&seed](long range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<long>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    struct TCase {
        const char* Name;
        std::vector<long> Lines;
    };
    std::vector<TCase> cases = {{"none", {}}, {"one", {4}}, {"5, 5, 3", {5, 5, 3}}};
    std::vector<long> moved, reversed, runs, few, wide;
    for (long i = 0; i < 600; ++i) {
        moved.push_back(i / 4);
        reversed.push_back(600 - i / 3);
        runs.push_back(i % 150);
        few.push_back(random(4));
        wide.push_back(random(2048));
    }
    moved[300] = 2;
    moved[17] = 140;
    cases.push_back({"sorted but two entries moved", moved});
    cases.push_back({"reversed, lines shared", reversed});
    cases.push_back({"four runs in order", runs});
    cases.push_back({"four lines at random", few});
    cases.push_back({"lines at random", wide});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DliExchangeSortOrder(c.Lines), plain(c.Lines));
    }
}

TEST(DliColorProgram, LineRegisterCache)
{
    struct Entry { int Line; int Value; bool Enabled = true; };
    struct Case { const char* Name; std::vector<Entry> Entries; std::vector<std::pair<int, int>> Expect; };
    // In the third case 12, 10, 10 sorts by two swaps, each moving the 12 one place down. The two
    // line-10 entries keep their list order, so 0x56 is applied last and wins.
    const Case cases[] = {
        {"one entry holds to the bottom", {{10, 0x34}}, {{0, 0x02}, {9, 0x02}, {10, 0x34}, {19, 0x34}}},
        {"later entry on the same line wins", {{10, 0x34}, {10, 0x56}}, {{9, 0x02}, {10, 0x56}, {19, 0x56}}},
        {"higher line overrides whatever the list order",
         {{12, 0x78}, {10, 0x34}, {10, 0x56}}, {{10, 0x56}, {11, 0x56}, {12, 0x78}, {19, 0x78}}},
        // The sort reverses the two line-5 entries, so the first one in the list ends up in force.
        {"equal lines reordered by the exchange sort", {{5, 0xA0}, {5, 0xB0}, {3, 0xC0}}, {{3, 0xC0}, {5, 0xA0}}},
        {"disabled and out-of-range entries change nothing", {{3, 0x44, false}, {20, 0x66}}, {{0, 0x02}, {19, 0x02}}},
    };
    for (const auto& c : cases) {
        TDliColorProgram p;
        for (const auto& e : c.Entries) AddColbk(p, e.Line, static_cast<std::uint8_t>(e.Value), e.Enabled);
        const auto lines = ColbkByLine(p, 20);
        // Stops the test on a wrong size, before the expectations index into the vector.
        ASSERT_EQ(lines.size(), 20u);
        for (auto [line, value] : c.Expect) EXPECT_EQ(lines[static_cast<std::size_t>(line)], value) << c.Name << " line " << line;
    }
}

TEST(DliColorProgram, CacheKeepsUnmaskedRegistersAndEmptyMasks)
{
    TDliColorProgram p;
    TDliColorEntry& e = AddColbk(p, 2, 0x34);
    e.RegisterValues[acrCOLPF0] = 0x99; // not in the mask
    TDliColorEntry& empty = p.Add();
    empty.Line = 1;
    empty.RegisterValues[acrCOLBK] = 0x77;
    const TAtariColorRegisters base = DefaultColorRegisters();
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(base, &p, 4, cache);
    EXPECT_EQ(cache[1], base);
    EXPECT_EQ(cache[3][acrCOLPF0], base[acrCOLPF0]);
    EXPECT_EQ(cache[3][acrCOLBK], 0x34);

    // Lines just outside the four cached ones, -1 and 4, fall back to the base registers.
    EXPECT_EQ(DliLineRegistersAt(base, cache, -1), base);
    EXPECT_EQ(DliLineRegistersAt(base, cache, 4), base);
    // The cache still holds four lines from the earlier build; building for zero lines must drop
    // them.
    BuildDliLineRegisterCache(base, &p, 0, cache);
    EXPECT_TRUE(cache.empty());
    BuildDliLineRegisterCache(base, nullptr, 3, cache);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache[2], base);
}

TEST(DliColorProgram, PmgCacheUsesPmgMask)
{
    TDliColorProgram p;
    TDliColorEntry& e = p.Add();
    e.Line = 5;
    e.PmgRegisterMask.Include(dprHPOSP1);
    e.PmgRegisterValues[dprHPOSP1] = 0x80;
    e.PmgRegisterValues[dprSIZEM] = 0x03; // not in the mask
    e.RegisterMask.Include(acrCOLBK);     // colour changes do not reach the PMG cache
    TDliPmgRegisters base = ClearDliPmgRegisters();
    // A nonzero base shows that lines above the change come from the registers passed in, not from
    // cleared ones.
    base[dprHPOSP1] = 0x30;
    TDliLinePmgRegisterCache cache;
    BuildDliLinePmgRegisterCache(base, &p, 8, cache);
    EXPECT_EQ(cache[4][dprHPOSP1], 0x30);
    EXPECT_EQ(cache[5][dprHPOSP1], 0x80);
    EXPECT_EQ(cache[7][dprSIZEM], 0);
    EXPECT_EQ(DliLinePmgRegistersAt(base, cache, 8), base);
}

TEST(DliColorProgram, RegisterSetWordsNamesAndAddresses)
{
    // COLPF0 is bit 4 (0x0010) and COLBK bit 8 (0x0100). Bits beyond the nine colour or fourteen
    // PMG registers are dropped when a word is read, hence 0x01FF and 0x3FFF below.
    EXPECT_EQ(ColorRegisterSetToWord({acrCOLPF0, acrCOLBK}), 0x0110);
    EXPECT_TRUE(DliPmgRegisterSetFromWord(0xC000).IsEmpty());
    EXPECT_EQ(ColorRegisterSetToWord(ColorRegisterSetFromWord(0xFFFF)), 0x01FF);
    EXPECT_EQ(DliPmgRegisterSetToWord(DliPmgRegisterSetFromWord(0xFFFF)), 0x3FFF);
    EXPECT_TRUE(ColorRegisterSetFromWord(0x0100).Contains(acrCOLBK));

    struct Row { TDliPmgRegister Reg; const char* Name; int Address; };
    // PRIOR lies apart from the addresses that end with SIZEM at 0xD00C, so it can't be reached by
    // counting on from them. The value 20 names no register and gets PRIOR's name and address.
    const Row rows[] = {{dprHPOSP0, "HPOSP0", 0xD000}, {dprHPOSM3, "HPOSM3", 0xD007}, {dprSIZEP2, "SIZEP2", 0xD00A},
                        {dprSIZEM, "SIZEM", 0xD00C},   {dprPRIOR, "PRIOR", 0xD01B},   {static_cast<TDliPmgRegister>(20), "PRIOR", 0xD01B}};
    for (const auto& r : rows) {
        EXPECT_EQ(DliPmgRegisterName(r.Reg), r.Name);
        EXPECT_EQ(DliPmgRegisterAddress(r.Reg), r.Address) << r.Name;
    }
}

} // namespace
} // namespace orvik

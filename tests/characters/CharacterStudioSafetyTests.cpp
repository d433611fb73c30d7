/*
 * Checks what has to be known and done before a shared character set is edited: how many screen,
 * tile and map cells show the chosen characters, whether the rows of a screen name existing sets,
 * and how a screen gets its own copy of a set. The documents are built in memory, mostly by
 * Layout, which also accepts rows naming sets that do not exist. Detaching has to succeed
 * completely or change nothing, so a snapshot is compared after failed allocations. The last tests
 * build a colour context from registers and a DLI program and ask it for the name and colour of
 * pixel values.
 */
#include "characters/CharacterStudioContext.h"
#include "characters/CharacterStudioSafety.h"
#include "characters/FailingAllocation.h"
#include "model/DliColorProgram.h"
#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"
#include "model/TileGraphics.h"

#include <memory>
#include <new>
#include <vector>

namespace orvik::character_studio_safety_tests {
namespace {

using enum TAtariGraphicsMode;

// Rows name sets by the list; every cell of a row holds the given character codes in turn.
void Layout(TCharacterDocument& ADoc, int ASets, const std::vector<std::uint16_t>& ARowSets,
            const std::vector<std::vector<std::uint8_t>>& ACells)
{
    while (ADoc.CharacterSetCount() < ASets) ADoc.AddCharacterSet();
    // The first row of cells sets the width for all, so later rows need at least as many entries.
    // With no cells the screen is one column wide, enough for tests that look only at the row
    // sets.
    const int width = ACells.empty() ? 1 : static_cast<int>(ACells[0].size());
    ADoc.Screen().Resize(width, static_cast<int>(ARowSets.size()));
    for (int y = 0; y < static_cast<int>(ARowSets.size()); ++y) {
        // The set number is stored unchecked, which lets the validation tests build rows that
        // point past the last set.
        ADoc.Screen().SetLineCharacterSet(y, ARowSets[static_cast<std::size_t>(y)]);
        if (y < static_cast<int>(ACells.size()))
            for (int x = 0; x < width; ++x)
                ADoc.Screen().SetCell(x, y, ACells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
    }
}

// Row 0 holds the character 5 four times but uses set 0, so none of it counts. In the rows of set
// 1 bit 7 is ignored and $85 counts as character 5. The document itself is the one screen in
// SharedScreenCount.
TEST(CharacterStudioDependencyReport, UnsharedSetCountsOnlyItsOwnRows)
{
    TCharacterDocument doc;
    Layout(doc, 2, {0, 1, 1}, {{5, 5, 5, 5}, {5, 0x85, 6, 7}, {7, 5, 0x86, 0}});
    doc.GetCharacterSet(1).SetPreserveOnOptimization(true);
    // 200 and -1 are no character numbers, and they are skipped without an error or an effect on
    // the counts.
    const auto report = BuildCharacterStudioDependencyReport(&doc, nullptr, 1, nullptr, 1, {5, 200, -1, 7});
    EXPECT_EQ(report.CharacterSetIndex, 1);
    EXPECT_TRUE(report.ProtectedSet);
    EXPECT_EQ(report.SharedScreenCount, 1);
    EXPECT_EQ(report.ScreenCellCount, 5); // 5, $85, 7 in row 1; 7, 5 in row 2
    EXPECT_EQ(report.TileCellCount, 0);
    EXPECT_EQ(report.MapCellCount, 0);
    EXPECT_FALSE(report.IsShared());
    EXPECT_FALSE(report.HasExternalDependencies());
}

// Sets on different screens belong together by group id and not by index: the group sits at index
// 1 in the live document, 2 in the second screen and 0 in the third. Screens count only if they
// hold a member, which gives 3 here and leaves "d" out.
TEST(CharacterStudioDependencyReport, SharedSetCountsScreensHoldingTheGroup)
{
    const std::uint32_t group = 40;
    TScreenWorldProject project;
    // These references are used after further AddScreen calls, so the test relies on earlier
    // screens staying where they are.
    TScreenDocument& active = project.AddScreen("a", 8, 8);
    TScreenDocument& second = project.AddScreen("b", 8, 8);
    TScreenDocument& third = project.AddScreen("c", 8, 8);
    project.AddScreen("d", 8, 8); // holds no member of the group
    // The stored copy of the active screen is ignored in favour of the live document.
    Layout(active.CharacterDocument(), 1, {0}, {{3, 3}});
    active.CharacterDocument().GetCharacterSet(0).SetSharedGroupId(group);
    Layout(second.CharacterDocument(), 3, {1, 2, 2}, {{3, 3}, {3, 0x83}, {3, 1}});
    second.CharacterDocument().GetCharacterSet(2).SetSharedGroupId(group);
    // Set 1 gets a neighbouring group id as a decoy. Row 0 of this screen uses it, and its two
    // cells with character 3 must stay out of the sum.
    second.CharacterDocument().GetCharacterSet(1).SetSharedGroupId(group + 1);
    Layout(third.CharacterDocument(), 1, {0}, {{1, 3}});
    third.CharacterDocument().GetCharacterSet(0).SetSharedGroupId(group);

    TCharacterDocument live;
    Layout(live, 2, {1, 0}, {{3, 9}, {3, 3}});
    live.GetCharacterSet(1).SetSharedGroupId(group);

    // The id of the active screen tells the report which stored screen to pass over. If it were
    // counted too, its two cells would raise the sum from 5 to 7.
    const auto report = BuildCharacterStudioDependencyReport(&live, &project, active.Id(), nullptr, 1, {3});
    EXPECT_TRUE(report.IsShared());
    EXPECT_EQ(report.SharedGroupId, group);
    EXPECT_EQ(report.SharedScreenCount, 3);
    EXPECT_EQ(report.ScreenCellCount, 1 + 3 + 1); // live row 0, second rows 1-2, third row 0
    EXPECT_TRUE(report.HasExternalDependencies());

    // Without the active screen in the project and no other holder, one screen.
    TScreenWorldProject other;
    other.AddScreen("x", 8, 8);
    // Id 99 matches no screen of this project, yet the live document still counts as one holder. A
    // group id alone does not make an external dependency.
    const auto alone = BuildCharacterStudioDependencyReport(&live, &other, 99, nullptr, 1, {3});
    EXPECT_EQ(alone.SharedScreenCount, 1);
    EXPECT_EQ(alone.ScreenCellCount, 1);
    EXPECT_FALSE(alone.HasExternalDependencies());
}

// Tiles and maps refer to a set by its index, so cells match on set 1 and character 5 or 6. The 2
// x 2 tile starts with four matching cells and loses one to transparency, leaving 3. The map has
// two set cells, and the inverse flag on one of them makes no difference.
TEST(CharacterStudioDependencyReport, TilesAndMapsByTheActiveSetIndex)
{
    TCharacterDocument doc;
    Layout(doc, 2, {1}, {{0}});
    TTileProject tiles;
    TTileSet& tileSet = tiles.AddTileSet("t");
    TMapTileDefinition& tile = tileSet.AddTile("a", 2, 2, TCharacterCellRef::Create(1, 5, false));
    TCharacterCellRef hidden = TCharacterCellRef::Create(1, 5, false);
    hidden.Flags = CharacterCellFlagTransparent;
    tile.SetCell(1, 1, hidden); // transparent tile cells show nothing
    TCharacterMap& map = tiles.AddMap("m", TCharacterMapKind::cmkMap, 3, 1);
    map.SetCell(0, 0, TCharacterCellRef::Create(1, 6, true));
    map.SetCell(2, 0, TCharacterCellRef::Create(1, 5, false));

    const auto report = BuildCharacterStudioDependencyReport(&doc, nullptr, 0, &tiles, 1, {5, 6});
    EXPECT_EQ(report.TileCellCount, 3);
    EXPECT_EQ(report.MapCellCount, 2);
    EXPECT_TRUE(report.HasExternalDependencies());
}

TEST(CharacterStudioDependencyReport, Errors)
{
    TCharacterDocument doc;
    Layout(doc, 1, {0}, {{0}});
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [] { BuildCharacterStudioDependencyReport(nullptr, nullptr, 0, nullptr, 0, {}); }, "Brak dokumentu znakowego."));
    // The document has one set, so index 1 is the first invalid one. The empty character list does
    // not let the call skip this check.
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
        [&] { BuildCharacterStudioDependencyReport(&doc, nullptr, 0, nullptr, 1, {}); },
        "Indeks zestawu znakow jest poza zakresem."));
}

TEST(CharacterStudioSafety, ValidateScreenRows)
{
    TCharacterDocument doc;
    // This has to run before Layout, because a fresh document holds no sets and that state has its
    // own message.
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { ValidateScreenRowCharacterSets(&doc); },
                                                  "Dokument nie zawiera charsetu."));
    // Rows 4 and 5 both name missing sets, 9 and 7. Only the first is reported, with rows counted
    // from 0.
    Layout(doc, 3, {0, 2, 1, 0, 9, 7}, {});
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { ValidateScreenRowCharacterSets(&doc); },
                                                  "Wiersz 4 ekranu wskazuje nieistniejacy charset 9."));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([] { ValidateScreenRowCharacterSets(nullptr); },
                                                     "Brak dokumentu znakowego."));
}

// The copy goes to the end of the list, so with three sets it gets index 3, which is also the
// return value. Rows 1 and 3 used set 1 and move to the copy, while rows 0 and 2 stay. The
// original keeps its content and group, so other screens sharing it see no change.
TEST(CharacterStudioSafety, DetachCopyPointsOnlyThisScreenAtIt)
{
    TCharacterDocument doc;
    Layout(doc, 3, {0, 1, 2, 1}, {});
    TCharacterSet& set = doc.GetCharacterSet(1);
    set.SetTile(4, TCharacterTile{{1, 2, 3, 4, 5, 6, 7, 8}});
    set.SetSharedGroupId(12);
    set.SetSourceFileName("font.fnt");
    // The state before the call is kept as a separate set, to compare both the original and the
    // copy with it.
    TCharacterSet before;
    before.Assign(&set);

    EXPECT_EQ(DetachCharacterSetCopy(&doc, 1), 3);
    ASSERT_EQ(doc.CharacterSetCount(), 4);
    const std::vector<int> rows{doc.Screen().GetLineCharacterSet(0), doc.Screen().GetLineCharacterSet(1),
                                doc.Screen().GetLineCharacterSet(2), doc.Screen().GetLineCharacterSet(3)};
    EXPECT_EQ(rows, (std::vector<int>{0, 3, 2, 3}));
    EXPECT_TRUE(doc.GetCharacterSet(1).SameContent(&before));
    EXPECT_EQ(doc.GetCharacterSet(1).SharedGroupId(), 12u);
    const TCharacterSet& copy = doc.GetCharacterSet(3);
    EXPECT_EQ(copy.ToBytes(), before.ToBytes());
    // Writing tile 4 made the set five tiles long, and the copy takes over this count as well as
    // the bytes.
    EXPECT_EQ(copy.Count(), 5);
    // The copy leaves the group and loses the source name, so it no longer counts as the shared
    // font. It is marked to be kept when sets are optimized.
    EXPECT_EQ(copy.SharedGroupId(), 0u);
    EXPECT_TRUE(copy.PreserveOnOptimization());
    EXPECT_EQ(copy.SourceFileName(), "");
}

// Row 4 names set 9, which does not exist. The detach has to find this before it appends anything,
// since a set added first would stay behind after the exception.
TEST(CharacterStudioSafety, DetachFailureLeavesTheDocumentAsItWas)
{
    TCharacterDocument doc;
    Layout(doc, 3, {0, 1, 2, 1, 9}, {});
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { DetachCharacterSetCopy(&doc, 1); },
                                                  "Wiersz 4 ekranu wskazuje nieistniejacy charset 9."));
    EXPECT_EQ(doc.CharacterSetCount(), 3);
    EXPECT_EQ(doc.Screen().GetLineCharacterSet(1), 1);
    // Row 4 is still wrong here, but the message is about the index, so the index is checked
    // before the rows.
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { DetachCharacterSetCopy(&doc, 3); },
                                                             "Indeks zestawu znakow jest poza zakresem."));
    EXPECT_THROW(DetachCharacterSetCopy(nullptr, 0), EArgumentNilException);
}

// Compares everything a half-finished detach could leave behind: an extra set, a changed group id,
// or rows pointing elsewhere. Counts and sizes are compared first, which keeps the loops below
// within both documents.
bool SameDocument(const TCharacterDocument& A, const TCharacterDocument& B)
{
    if (A.GraphicsMode() != B.GraphicsMode() || A.ColorRegisters() != B.ColorRegisters() ||
        A.CharacterSetCount() != B.CharacterSetCount() || A.Screen().Width() != B.Screen().Width() ||
        A.Screen().Height() != B.Screen().Height())
        return false;
    for (int i = 0; i < A.CharacterSetCount(); ++i)
        if (!A.GetCharacterSet(i).SameContent(&B.GetCharacterSet(i)) ||
            A.GetCharacterSet(i).SharedGroupId() != B.GetCharacterSet(i).SharedGroupId())
            return false;
    for (int y = 0; y < A.Screen().Height(); ++y) {
        if (A.Screen().GetLineCharacterSet(y) != B.Screen().GetLineCharacterSet(y)) return false;
        for (int x = 0; x < A.Screen().Width(); ++x)
            if (A.Screen().GetCell(x, y) != B.Screen().GetCell(x, y)) return false;
    }
    return true;
}

TEST(CharacterStudioSafety, DetachInterruptedAnywhereLeavesTheDocumentAsItWas)
{
    // Every allocation of the detach fails once in turn, until it goes through. A source name too
    // long to be stored in place makes copying the set allocate after the new set is appended and
    // before the rows point at it, so some failures come half-way.
    int failures = 0;
    // The document is rebuilt in every round, so a failed attempt cannot influence the next one.
    // The loop has no condition of its own and ends at the first round without a failure.
    for (long failAt = 0;; ++failAt) {
        TCharacterDocument doc;
        Layout(doc, 2, {1, 0, 1}, {{1, 2}, {3, 4}, {5, 6}});
        doc.SetGraphicsMode(agmHiresChar);
        TCharacterSet& set = doc.GetCharacterSet(1);
        set.SetTile(2, TCharacterTile{{9, 8, 7, 6, 5, 4, 3, 2}});
        set.SetSharedGroupId(7);
        set.SetSourceFileName("a rather long name of the font it came from.fnt");
        TCharacterDocument before;
        before.Assign(&doc);

        bool failed = false;
        int result = -1;
        {
            // The scope covers only the call under test. It has to end before the comparisons and
            // failure messages, which may allocate memory themselves.
            test::TFailingAllocationScope failing(failAt);
            try {
                result = DetachCharacterSetCopy(&doc, 1);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
        if (!failed) {
            // The document had two sets, so the copy is number 2, and row 2, which used set 1, now
            // points at it.
            EXPECT_EQ(result, 2);
            EXPECT_EQ(doc.Screen().GetLineCharacterSet(2), 2);
            break;
        }
        ++failures;
        EXPECT_TRUE(SameDocument(doc, before)) << "allocation " << failAt;
        // Stops the test if the detach never gets through, which would otherwise loop forever.
        ASSERT_LT(failAt, 1000);
    }
    // At least three rounds must have failed. Without this the test would also pass if the
    // injected failures never reached the detach.
    EXPECT_GT(failures, 2);
}

TEST(CharacterStudioAtariContext, RegistersFromTheDliLine)
{
    TAtariColorRegisters base = DefaultColorRegisters();
    TDliColorProgram program;
    TDliColorEntry& entry = program.Add();
    entry.Line = 10;
    // An entry changes only the registers in its mask, so the value in the next line needs this
    // one to count.
    entry.RegisterMask.Include(TAtariColorRegister::acrCOLPF2);
    entry.RegisterValues[TAtariColorRegister::acrCOLPF2] = 0x44;

    struct Case { const TDliColorProgram* Program; bool Use; int Line; bool UseOut; int LineOut; std::uint8_t Pf2; };
    const Case cases[] = {
        {&program, true, 10, true, 10, 0x44},
        {&program, true, 9, true, 9, base[TAtariColorRegister::acrCOLPF2]},
        {&program, true, 300, true, 239, 0x44},
        {&program, true, -5, true, 0, base[TAtariColorRegister::acrCOLPF2]},
        {&program, false, 20, false, 20, base[TAtariColorRegister::acrCOLPF2]},
        {nullptr, true, 20, false, 20, base[TAtariColorRegister::acrCOLPF2]},
    };
    for (const Case& c : cases) {
        const auto context = BuildCharacterStudioAtariContext(agmFiveColorChar, base, c.Program, c.Use, c.Line, false);
        EXPECT_EQ(context.UseDliLine, c.UseOut) << c.Line;
        EXPECT_EQ(context.DliLine, c.LineOut) << c.Line;
        EXPECT_EQ(context.EffectiveRegisters[TAtariColorRegister::acrCOLPF2], c.Pf2) << c.Line;
        EXPECT_EQ(context.BaseRegisters, base);
        // Without the attribute, pixel value 3 in the five-colour mode shows COLPF2, the register
        // the program changes, so both ways of asking must agree.
        EXPECT_EQ(CharacterStudioPixelColor(context, 3), c.Pf2) << c.Line;
    }
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { BuildCharacterStudioAtariContext(agmFourColorWide, base, nullptr, false, 0, false); },
        "Kontekst Studia Znakow wymaga trybu znakowego."));
}

// A lit hires pixel takes its hue from COLPF2 and its brightness from COLPF1: $94 and $CA give
// $9A. The attribute swaps lit and unlit in hires, but in five colours it only turns value 3 from
// COLPF2 to COLPF3. Values too large count as the highest one: 9 acts as 3, where keeping its low
// two bits would give 1 and COLPF0.
TEST(CharacterStudioAtariContext, PixelRegisterNamesAndColours)
{
    TAtariColorRegisters regs = DefaultColorRegisters();
    regs[TAtariColorRegister::acrCOLPF3] = 0x36;
    struct Case { TAtariGraphicsMode Mode; bool Attribute; int Value; const char* Name; std::uint8_t Colour; };
    const Case cases[] = {
        {agmHiresChar, false, 1, "COLPF2/COLPF1", 0x9A},
        {agmHiresChar, false, 0, "COLPF2", 0x94},
        {agmHiresChar, true, 1, "COLPF2", 0x94},
        {agmHiresChar, true, 0, "COLPF2/COLPF1", 0x9A},
        {agmHiresChar, false, 7, "COLPF2/COLPF1", 0x9A},
        {agmFiveColorChar, false, 0, "COLBK", 0x00},
        {agmFiveColorChar, false, 1, "COLPF0", 0x28},
        {agmFiveColorChar, false, 3, "COLPF2", 0x94},
        {agmFiveColorChar, true, 3, "COLPF3", 0x36},
        {agmFiveColorChar, true, 9, "COLPF3", 0x36},
        {agmFiveColorChar, true, 2, "COLPF1", 0xCA},
    };
    for (const Case& c : cases) {
        const auto context = BuildCharacterStudioAtariContext(c.Mode, regs, nullptr, false, 0, c.Attribute);
        EXPECT_EQ(CharacterStudioPixelRegisterName(context, c.Value), c.Name) << c.Value;
        EXPECT_EQ(CharacterStudioPixelColor(context, c.Value), c.Colour) << c.Name << " " << c.Value;
    }
}

} // namespace
} // namespace orvik::character_studio_safety_tests

/*
 * Checks the character studio from its undo list to its user-facing texts with GoogleTest. Most
 * tests build a source document, open some of its characters in an edit document, change pixels
 * there and then compare the block or the source. Edits stay in the edit document until a commit
 * writes them back, so many tests look at both sides. The edit document is given a raw pointer to
 * the source, so the source is declared first and outlives it. The expected messages are compared
 * with the exact Polish wording, including its line breaks.
 */
#include "characters/CharacterStudioBlockCommands.h"
#include "characters/CharacterStudioHistory.h"
#include "characters/CharacterStudioLayoutPlans.h"
#include "model/ThrowsMessage.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvik::character_studio_commands_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TCharacterEditScope;

// Adds the sets one by one, so they are numbered from 0, and each gets the same used count. The
// count matters to the layout and variant plans, which tell existing slots from new ones by it.
std::unique_ptr<TCharacterDocument> Source(int ASets, int AUsed = 0)
{
    auto doc = std::make_unique<TCharacterDocument>();
    for (int i = 0; i < ASets; ++i) doc->AddCharacterSet().SetUsedCount(AUsed);
    return doc;
}

// Keeps the given order, because the order is the layout: the first index is the top left cell of
// the block. The result serves both as input and as the expected value of a selection.
TCharacterSelection Characters(std::initializer_list<int> AIndices, int ASet = 0)
{
    TCharacterSelection s;
    for (int i : AIndices) s.push_back(TCharacterSelectionItem::Create(ASet, i));
    return s;
}

// Rows of a one-character hires block as bit strings, only rows that hold a set pixel.
std::map<int, std::string> SetRows(const TCharacterEditDocument& ADoc)
{
    // Leaving out blank rows keeps expected values short, and an empty map means a blank block.
    // The row string is as wide as the canvas, so a block two characters wide gives 16 digits.
    std::map<int, std::string> rows;
    for (int y = 0; y < ADoc.CanvasHeight(); ++y) {
        std::string row;
        bool any = false;
        for (int x = 0; x < ADoc.CanvasWidth(); ++x) {
            row += static_cast<char>('0' + ADoc.PixelAt(x, y));
            any = any || ADoc.PixelAt(x, y) != 0;
        }
        if (any) rows[y] = row;
    }
    return rows;
}

// Owns the state that a history object works on. The history refers to these members instead of
// copying them, so this object must outlive it, and a test can change PendingInvalid while a
// change is open.
struct THistoryLists {
    TCharacterStudioHistory::TStateList Undo, Redo;
    std::unique_ptr<TCharacterEditState> Pending;
    TRect PendingInvalid;
    TCharacterStudioHistory History() { return {Undo, Redo, Pending, PendingInvalid}; }
};

TEST(CharacterStudioHistory, StepsUndoAndRedo)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({0, 1}), 2);
    THistoryLists lists;
    TCharacterStudioHistory history = lists.History();
    TRect repaint;

    // A stroke of two pixels, begun twice, is one step that repaints its cell and what the studio
    // repainted while it ran.
    history.Begin(doc);
    // The second Begin below finds a change already open and must not replace its starting state,
    // or undoing the stroke would leave this first pixel behind.
    doc.SetPixel(1, 1, 1);
    history.Begin(doc);
    doc.SetPixel(2, 1, 1);
    // The cell of the two pixels is 0,0 to 8,8. Joined with this rectangle, it gives the expected
    // 0,0 to 10,8.
    lists.PendingInvalid = {0, 0, 10, 2};
    ASSERT_TRUE(history.End(doc, repaint));
    EXPECT_EQ(repaint, (TRect{0, 0, 10, 8}));
    EXPECT_EQ(history.UndoCount(), 1);
    // The first End closed the change, so there is nothing left to end.
    EXPECT_FALSE(history.End(doc, repaint));

    history.Begin(doc);
    // Column 9 lies in the second character, which covers x 8 to 15, so only that cell is
    // repainted. The rectangle left from the stroke before must be gone by now, or the result
    // would start at x 0.
    doc.SetPixel(9, 0, 1);
    history.End(doc, repaint);
    EXPECT_EQ(repaint, (TRect{8, 0, 16, 8}));

    ASSERT_TRUE(history.Undo(doc));
    // Undoing the second step removes the pixel in row 0 and leaves the whole stroke in row 1.
    EXPECT_EQ(SetRows(doc), (std::map<int, std::string>{{1, "0110000000000000"}}));
    ASSERT_TRUE(history.Undo(doc));
    EXPECT_TRUE(SetRows(doc).empty());
    EXPECT_FALSE(history.Undo(doc));
    EXPECT_EQ(history.RedoCount(), 2);

    ASSERT_TRUE(history.Redo(doc));
    EXPECT_EQ(SetRows(doc), (std::map<int, std::string>{{1, "0110000000000000"}}));

    // A change that changes nothing adds no step and keeps what can be redone.
    history.Begin(doc);
    // This pixel is already set after the redo, so the document ends as it began. End still
    // returns true because a change was open; its result does not mean that a step was added.
    doc.SetPixel(1, 1, 1);
    ASSERT_TRUE(history.End(doc, repaint));
    EXPECT_TRUE(repaint.IsEmpty());
    EXPECT_EQ(history.UndoCount(), 1);
    EXPECT_EQ(history.RedoCount(), 1);

    // A real change drops the redo list.
    history.Begin(doc);
    // One step was left to undo and this adds the second, while the step that could still be
    // redone is lost.
    doc.SetPixel(7, 7, 1);
    history.End(doc, repaint);
    EXPECT_EQ(history.RedoCount(), 0);
    EXPECT_EQ(history.UndoCount(), 2);
}

TEST(CharacterStudioHistory, CancelAndUndoOfAnOpenChangeRestoreTheDocument)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({0, 1, 2}), 3);
    THistoryLists lists;
    TCharacterStudioHistory history = lists.History();
    TRect repaint;
    history.Begin(doc);
    // This is the one finished step that the Undo further down has to reach.
    doc.SetPixel(0, 0, 1);
    history.End(doc, repaint);

    // Layout changes come back too.
    history.Begin(doc);
    // Swaps the three-character block for a single other character, so Cancel must restore the
    // selection and the column count along with the pixels.
    doc.Reconfigure(Characters({4}), 1);
    doc.SetPixel(3, 3, 1);
    ASSERT_TRUE(history.Cancel(doc));
    EXPECT_EQ(doc.Selection(), Characters({0, 1, 2}));
    EXPECT_EQ(doc.Columns(), 3);
    // Cancel closed the change, so a second call has nothing to restore and says so.
    EXPECT_FALSE(history.Cancel(doc));

    // Undo with a change open drops the open change, then undoes the last step.
    history.Begin(doc);
    doc.SetPixel(5, 5, 1);
    ASSERT_TRUE(history.Undo(doc));
    // Both the open pixel at 5,5 and the recorded one at 0,0 are gone after a single Undo.
    EXPECT_TRUE(SetRows(doc).empty());
    EXPECT_FALSE(history.IsPending());
    ASSERT_TRUE(history.Redo(doc));
    // Only the recorded step comes back. Had the dropped change been kept for redo, row 5 would
    // hold a pixel as well.
    EXPECT_EQ(SetRows(doc).size(), 1u);
}

TEST(CharacterStudioHistory, KeepsTheLatestHundredSteps)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmFiveColorChar, Characters({0, 1, 2, 3, 4, 5, 6, 7}), 8);
    THistoryLists lists;
    TCharacterStudioHistory history = lists.History();
    TRect repaint;
    // Eight characters of 4 pixels make rows of 32, so each pass sets a pixel not set before and
    // counts as a real change. The last one, i = 100, lands at 4,3. That is one step more than the
    // history keeps.
    for (int i = 0; i < 101; ++i) {
        history.Begin(doc);
        doc.SetPixel(i % 32, i / 32, 1);
        history.End(doc, repaint);
    }
    EXPECT_EQ(history.UndoCount(), CharacterStudioHistoryLimit);
    // Undo returns false once the list is empty, which ends the loop; the body has nothing to do.
    while (history.Undo(doc)) {
    }
    // The first pixel's step fell off: it stays.
    EXPECT_EQ(doc.PixelAt(0, 0), 1);
    EXPECT_EQ(doc.PixelAt(1, 0), 0);
    EXPECT_EQ(history.RedoCount(), CharacterStudioHistoryLimit);

    history.Clear();
    EXPECT_EQ(history.UndoCount() + history.RedoCount(), 0);
}

TEST(CharacterStudioOperations, NumbersRunTheirCommands)
{
    struct Case {
        int Number;
        TCharacterStudioOperationSettings Settings;
        std::map<int, std::string> After;
    };
    // The default settings wrap pixels around the edge, as the expected rows of operations 4 and 6
    // show.
    const TCharacterStudioOperationSettings roll{};
    // Turns wrapping off, so pixels pushed over an edge are lost. The pair 1,1 is an offset, used
    // by operation 15.
    const TCharacterStudioOperationSettings shift{false, {1, 1}, 1};
    // Each case starts from 11000000 in row 0. Moving left by operation 4 wraps the first pixel to
    // column 7, giving 10000001, or drops it without wrapping. Operation 12 centres the pair: (8 -
    // 2) / 2 = 3 columns from the left and, rounded down, (8 - 1) / 2 = 3 rows from the top.
    // Operation 15 lays a shifted copy over the original, so offset 2,0 turns 11000000 into
    // 11110000.
    const Case cases[] = {
        {0, roll, {{0, "00000011"}}},
        {1, roll, {{7, "11000000"}}},
        {2, roll, {{6, "10000000"}, {7, "10000000"}}},
        {3, roll, {{0, "00000001"}, {1, "00000001"}}},
        {4, roll, {{0, "10000001"}}},
        {4, shift, {{0, "10000000"}}},
        {5, roll, {{0, "01100000"}}},
        {6, roll, {{7, "11000000"}}},
        {6, shift, {}},
        {7, shift, {{1, "11000000"}}},
        {12, roll, {{3, "00011000"}}},
        {14, roll, {{0, "11100000"}, {1, "11100000"}}},
        {15, roll, {{0, "11000000"}, {1, "01100000"}}},
        {15, {true, {2, 0}, 1}, {{0, "11110000"}}},
    };
    for (const Case& c : cases) {
        // A new document for each case keeps one operation's result from becoming the next one's
        // input.
        auto src = Source(1);
        TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({0}), 1);
        doc.SetPixel(0, 0, 1);
        doc.SetPixel(1, 0, 1);
        EXPECT_TRUE(RunCharacterStudioOperation(doc, c.Number, {0, 0, 8, 8}, cesWholeBlock, c.Settings));
        EXPECT_EQ(SetRows(doc), c.After) << "operation " << c.Number << (c.Settings.RollWrap ? " roll" : " shift");
    }
}

TEST(CharacterStudioOperations, WindowCommandsAndErrorsLeaveTheBlock)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({0, 1}), 2);
    doc.SetPixel(0, 0, 1);
    // False means that the number was not run here, which is no error. The last two lie just
    // outside the range 0 to 15, and the block must stay as it was for all of them.
    for (int number : {csoCopy, csoCut, csoPaste, csoSwapColors, -1, 16})
        EXPECT_FALSE(RunCharacterStudioOperation(doc, number, {0, 0, 16, 8}, cesWholeBlock, {})) << number;
    EXPECT_EQ(SetRows(doc), (std::map<int, std::string>{{0, "1000000000000000"}}));
    // A quarter turn swaps width and height, so the 16 by 8 range cannot be turned in place. This
    // is reported by an exception, unlike the numbers above.
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { RunCharacterStudioOperation(doc, 3, {0, 0, 16, 8}, cesWholeBlock, {}); },
        "Obrot o 90 stopni wymaga kwadratowego zakresu pikseli."));
}

TEST(CharacterStudioOperations, SwapProposalAndCopyLayout)
{
    struct Swap { int Active, Highest, First, Second; };
    // The cases fit this rule: the first colour is the active one, limited to the highest, and the
    // second is 0, or 1 when the first is already 0. Active 3 with highest 1 therefore gives 1 and
    // 0.
    for (const Swap& c : {Swap{0, 1, 0, 1}, Swap{0, 3, 0, 1}, Swap{2, 3, 2, 0}, Swap{3, 1, 1, 0}}) {
        // Starting from -1, which no case expects, shows up an output that was not written.
        int first = -1, second = -1;
        CharacterStudioSwapColorProposal(c.Active, c.Highest, first, second);
        EXPECT_EQ(std::pair(first, second), std::pair(c.First, c.Second)) << c.Active << " of " << c.Highest;
    }

    auto src = Source(1);
    TCharacterEditDocument five(src.get(), agmFiveColorChar, Characters({0, 1, 2, 3, 4, 5}), 3);
    struct Copy { TRect Rect; int Columns, Rows; };
    // Cells are 4 by 8 pixels, and the layout comes from the size of the rectangle, rounded up,
    // not from the cells it touches. A 5 by 9 area needs 2 by 2, while the 2 by 2 area at 3,7
    // counts as one cell though it crosses four. An empty area still gives one.
    for (const Copy& c : {Copy{{0, 0, 12, 16}, 3, 2}, Copy{{3, 7, 5, 9}, 1, 1}, Copy{{0, 0, 5, 9}, 2, 2},
                          Copy{{2, 2, 2, 2}, 1, 1}}) {
        const TCharacterBlockExchangeInfo info = CharacterStudioCopyInfo(five, c.Rect, true, false);
        EXPECT_EQ(std::pair(info.LayoutColumns, info.LayoutRows), std::pair(c.Columns, c.Rows))
            << c.Rect.Width() << " x " << c.Rect.Height();
        EXPECT_EQ(info.GraphicsMode, agmFiveColorChar);
        EXPECT_TRUE(info.CharacterAttribute);
    }
}

TEST(CharacterStudioCommit, WritesChangedCharactersOnly)
{
    auto src = Source(3);
    src->Screen().Resize(1, 1);
    // The block comes from the middle one of three sets, so a write to the wrong set would be
    // noticed.
    TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({5, 6, 7}, 1), 3);
    int beforeCalls = 0;
    // The callback must run while the source still holds its old data, so that a caller can save
    // it for undo. Character 7 is one of the edited ones and has to read 0 here.
    const auto before = [&] {
        ++beforeCalls;
        EXPECT_EQ(src->GetCharacterSet(1).TileAt(7).Data[0], 0) << "written before the callback";
    };

    // Nothing changed: no callback, nothing written.
    TCharacterStudioCommitResult result = CommitCharacterStudioChanges(doc, before);
    EXPECT_FALSE(result.Written);
    EXPECT_EQ(beforeCalls, 0);

    // Column 16 is the first pixel of the third character, number 7. It is edited before character
    // 5, yet the changes are listed in block order, and the untouched character 6 is left out.
    doc.SetPixel(16, 0, 1);
    doc.SetPixel(0, 0, 1);
    result = CommitCharacterStudioChanges(doc, before);
    EXPECT_TRUE(result.Written);
    EXPECT_EQ(beforeCalls, 1);
    EXPECT_EQ(result.Changes, Characters({5, 7}, 1));
    EXPECT_EQ(src->GetCharacterSet(1).TileAt(5).Data[0], 0x80);
    EXPECT_EQ(src->GetCharacterSet(1).TileAt(7).Data[0], 0x80);
    // Only the set that was written gets the mark that keeps it through optimization.
    EXPECT_TRUE(src->GetCharacterSet(1).PreserveOnOptimization());
    EXPECT_FALSE(src->GetCharacterSet(0).PreserveOnOptimization());
    // The commit also makes the written state the new starting point, so the edits no longer count
    // as pending.
    EXPECT_FALSE(doc.HasChanges());
}

TEST(CharacterStudioCommit, RefusesCharactersChangedElsewhere)
{
    // A conflict needs three different states of one character: as opened, as edited here and as
    // now found in the source. For the first case these are 0x00, 0x80 and 0x01.
    struct Case {
        const char* Name;
        std::uint8_t Outside5, Outside6; // row 0 of characters 5 and 6 written in the source meanwhile
        int Conflicts;
    };
    // The studio sets row 0 of character 5 to 0x80 and leaves 6 alone.
    const Case cases[] = {
        {"an edited character changed", 0x01, 0x00, 1},
        {"the same change made outside is no conflict", 0x80, 0x00, 0},
        {"an unedited character changed is no conflict", 0x00, 0x01, 0},
    };
    for (const Case& c : cases) {
        auto src = Source(1);
        TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({5, 6}), 2);
        doc.SetPixel(0, 0, 1);
        TCharacterTile t5, t6;
        t5.Data[0] = c.Outside5;
        t6.Data[0] = c.Outside6;
        // Written straight to the source after the edit document was opened, as another window
        // would do it.
        src->GetCharacterSet(0).SetTile(5, t5);
        src->GetCharacterSet(0).SetTile(6, t6);
        bool called = false;
        const TCharacterStudioCommitResult result = CommitCharacterStudioChanges(doc, [&] { called = true; });
        EXPECT_EQ(result.ConflictCount, c.Conflicts) << c.Name;
        EXPECT_EQ(result.Written, c.Conflicts == 0) << c.Name;
        // The callback must not run for a refused commit, otherwise the caller would record an
        // undo step for nothing.
        EXPECT_EQ(called, c.Conflicts == 0) << c.Name;
        // A refusal leaves the outside change in place, does not mark the set and keeps the edits
        // pending, so the user can still decide.
        if (c.Conflicts > 0) {
            EXPECT_EQ(src->GetCharacterSet(0).TileAt(5).Data[0], c.Outside5) << c.Name;
            EXPECT_FALSE(src->GetCharacterSet(0).PreserveOnOptimization()) << c.Name;
            EXPECT_TRUE(doc.HasChanges()) << c.Name;
        }
    }
    EXPECT_EQ(CharacterStudioConflictMessage(2),
              "Nie mozna zastosowac zmian. 2 edytowanych znakow zostalo zmienionych w innym oknie lub w glownym "
              "edytorze.\r\nAnuluj te zmiany albo otworz zakres ponownie.");
}

TEST(CharacterStudioCommit, ARowNamingAMissingSetStopsBeforeAnything)
{
    auto src = Source(1);
    src->Screen().Resize(1, 2);
    // Screen row 1 names set 4 while the document has only set 0. The edited character itself is
    // in a valid set, so the row alone stops the commit.
    src->Screen().SetLineCharacterSet(1, 4);
    TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({0}), 1);
    doc.SetPixel(0, 0, 1);
    bool called = false;
    EXPECT_ANY_THROW(CommitCharacterStudioChanges(doc, [&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(src->GetCharacterSet(0).TileAt(0).Data[0], 0);
    EXPECT_TRUE(doc.HasChanges());
}

TEST(CharacterStudioMoveToCopy, PendingEditsFollowTheBlockOrEverythingComesBack)
{
    // The second pass lets the final callback throw, after the set was copied and the block moved,
    // to check that all of it is taken back.
    for (const bool failAfter : {false, true}) {
        auto src = Source(2, 8);
        src->Screen().Resize(2, 2);
        src->Screen().SetLineCharacterSet(1, 1);
        TCharacterTile glyph;
        glyph.Data[2] = 0x3C;
        src->GetCharacterSet(1).SetTile(3, glyph);
        TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({3, 4}, 1), 1);
        // With one column the second character starts at y 8, so this edits character 4 and leaves
        // character 3, which holds the glyph, unedited.
        doc.SetPixel(0, 8, 1);
        const auto pictureBefore = SetRows(doc);

        int beforeCalls = 0, afterSet = -1;
        const auto move = [&] {
            // The first callback runs before any change and the second receives the index of the
            // new set. An exception from the second one cancels the move and reaches the caller.
            return MoveCharacterBlockToSetCopy(doc, 1, [&] { ++beforeCalls; }, [&](int ASet) {
                afterSet = ASet;
                if (failAfter) throw EInvalidOperation("refused");
            });
        };
        if (failAfter) {
            EXPECT_THROW(move(), EInvalidOperation);
            EXPECT_EQ(src->CharacterSetCount(), 2);
            EXPECT_EQ(src->Screen().GetLineCharacterSet(1), 1);
            EXPECT_EQ(doc.Selection(), Characters({3, 4}, 1));
        } else {
            // The copy is added at the end, so its index equals the old count of 2. Screen row 1
            // now points to it, and the block shows the same characters in the new set.
            EXPECT_EQ(move(), 2);
            EXPECT_EQ(src->CharacterSetCount(), 3);
            EXPECT_EQ(src->Screen().GetLineCharacterSet(1), 2);
            EXPECT_EQ(doc.Selection(), Characters({3, 4}, 2));
            EXPECT_EQ(src->GetCharacterSet(2).TileAt(3), glyph);
        }
        // These hold for both passes: the first callback has run even if the move is taken back,
        // and the edit is still pending on the second character only, not written to a set.
        EXPECT_EQ(beforeCalls, 1);
        EXPECT_EQ(afterSet, 2);
        EXPECT_EQ(SetRows(doc), pictureBefore);
        EXPECT_TRUE(doc.IsItemChanged(1));
        EXPECT_FALSE(doc.IsItemChanged(0));
        EXPECT_EQ(doc.Columns(), 1);
    }
}

// Editing a copy of the set adds one: in a document that holds all the sets it may, the studio
// says so before its undo step, and the block and its pending edits stay where they were.
TEST(CharacterStudioMoveToCopy, AFullDocumentIsRefusedBeforeTheUndoStep)
{
    auto src = Source(MaxDocumentCharacterSets, 8);
    src->Screen().Resize(2, 2);
    src->Screen().SetLineCharacterSet(1, 1);
    TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({3, 4}, 1), 1);
    doc.SetPixel(0, 8, 1);
    const auto pictureBefore = SetRows(doc);
    int beforeCalls = 0;
    try {
        MoveCharacterBlockToSetCopy(doc, 1, [&] { ++beforeCalls; }, {});
        ADD_FAILURE() << "not refused";
    } catch (const Exception& error) {
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // beginning of the message and leaves its remaining text open.
        EXPECT_EQ(std::string(error.what()).rfind("Krok \"Edytuj kopie\" nie zostal wykonany: dokument znakowy", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(beforeCalls, 0);
    EXPECT_EQ(src->CharacterSetCount(), MaxDocumentCharacterSets);
    EXPECT_EQ(src->Screen().GetLineCharacterSet(1), 1);
    EXPECT_EQ(doc.Selection(), Characters({3, 4}, 1));
    EXPECT_EQ(SetRows(doc), pictureBefore);
    EXPECT_TRUE(doc.IsItemChanged(1));
}

TEST(CharacterStudioLayoutPlan, ReportsAndTargets)
{
    auto src = Source(1, 6);
    TCharacterSelection ten;
    for (int i = 0; i < 10; ++i) ten.push_back(TCharacterSelectionItem::Create(0, 20 + i));
    struct Case {
        const char* Name;
        TCharacterStudioLayoutRequest Request;
        std::string Report;
        bool CanApply;
        int Rows, Targets, Overwrites;
    };
    // With 6 used slots, 0 to 5 exist. Four characters from slot 4 take 4 to 7, which overwrites 4
    // and 5 and adds two. Asking for free slots only skips ahead to 6. A start at 120 with 10
    // characters would need slots up to 129, past the last one, 127. The view-only case computes
    // its rows itself: 10 characters in 5 columns make 2, though 1 was requested.
    const Case cases[] = {
        {"view only", {5, 1, 0, false, false},
         "Tylko uklad widoku: 10 znakow, 5 kolumn. Indeksy nie zostana zmienione.", true, 2, 10, 0},
        {"too many", {12, 11, 0, true, false}, "Blok zawiera 132 znakow; maksymalnie mozna uzyc 128.", false, 11, 0, 0},
        {"past the end of the set", {5, 2, 120, true, false}, "Blok 10 znakow od slotu #120 przekracza limit 128 znakow.",
         false, 2, 0, 0},
        {"sequential over used slots", {2, 2, 4, true, false}, "Znaki: 4 | Istniejace sloty: 2 | Nowe sloty: 2", true, 2,
         4, 2},
        {"free slots only", {2, 2, 0, true, true}, "Znaki: 4 | Istniejace sloty: 0 | Nowe sloty: 4", true, 2, 4, 0},
    };
    for (const Case& c : cases) {
        const TCharacterStudioLayoutPlan plan = PlanCharacterStudioLayout(src.get(), 0, ten, c.Request);
        EXPECT_EQ(plan.Report, c.Report) << c.Name;
        EXPECT_EQ(plan.CanApply, c.CanApply) << c.Name;
        EXPECT_EQ(plan.Rows, c.Rows) << c.Name;
        EXPECT_EQ(static_cast<int>(plan.Target.size()), c.Targets) << c.Name;
        EXPECT_EQ(plan.OverwriteCount, c.Overwrites) << c.Name;
    }
    // An empty selection gives a plan that cannot be applied, not an exception.
    EXPECT_FALSE(PlanCharacterStudioLayout(src.get(), 0, {}, {}).CanApply);
}

TEST(CharacterStudioVariantsPlan, FramesSlotsAndColumns)
{
    auto src = Source(1, 3);
    TCharacterTile tile;
    tile.Data[0] = 0x80;
    // Slots 0 to 2 are used, so two frames from slot 2 overwrite one character and add one.
    const TCharacterStudioVariantsPlan mirror =
        PlanCharacterStudioVariants(src.get(), 0, tile, agmHiresChar, {TCharacterVariantKind::cvkMirrorHorizontal}, 2, false);
    EXPECT_EQ(mirror.Frames.size(), 2u);
    EXPECT_EQ(mirror.Target, Characters({2, 3}));
    EXPECT_EQ(mirror.Report, "Klatki: 2 | Istniejace sloty: 1 | Nowe sloty: 1");
    EXPECT_TRUE(mirror.CanApply);

    // Twenty frames from slot 120 do not fit into 128, so the plan names no target at all instead
    // of a shortened one.
    const TCharacterStudioVariantsPlan full = PlanCharacterStudioVariants(
        src.get(), 0, tile, agmHiresChar, {TCharacterVariantKind::cvkShiftSeries, 20, 1, 0, true}, 120, false);
    EXPECT_FALSE(full.CanApply);
    EXPECT_TRUE(full.Target.empty());
    EXPECT_EQ(full.Report, "Blok 20 znakow od slotu #120 przekracza limit 128 znakow.");

    struct Columns { int Frames, Expected; };
    // The column count follows the number of frames but stays between 1 and 8, so that even an
    // empty plan has a valid layout.
    for (const Columns& c : {Columns{20, 8}, Columns{2, 2}, Columns{0, 1}})
        EXPECT_EQ(CharacterStudioVariantColumns(c.Frames), c.Expected) << c.Frames;
}

TEST(CharacterStudioSafetyTexts, SummaryAndOverwriteQuestion)
{
    TCharacterStudioDependencyReport independent;
    independent.ScreenCellCount = 3;
    TCharacterStudioDependencyReport shared = independent;
    shared.SharedGroupId = 7;
    shared.SharedScreenCount = 2;
    shared.ProtectedSet = true;
    shared.TileCellCount = 1;
    TCharacterStudioDependencyReport mapped = independent;
    mapped.MapCellCount = 4;

    EXPECT_EQ(CharacterStudioSafetySummary(independent), "niechroniony | niezalezny | ekran: 3 | tilesy: 0 | mapy: 0");
    EXPECT_EQ(CharacterStudioSafetySummary(shared),
              "chroniony | wspoldzielony @7 (2 ekranow) | ekran: 3 | tilesy: 1 | mapy: 0");
    EXPECT_EQ(CharacterStudioSafetyDetails(5, independent),
              "Charset: #5\r\nStan: niechroniony | niezalezny | ekran: 3 | tilesy: 0 | mapy: 0\r\n"
              "Wystapienia na ekranach: 3\r\nKomorki tilesow: 0\r\nKomorki map: 0");

    struct Ask { const TCharacterStudioDependencyReport* Report; int Count; bool Asks; };
    // Use on the screen alone does not lead to a question, but use in a map does. With nothing to
    // overwrite, none is asked even for a shared and protected set.
    for (const Ask& c : {Ask{&independent, 4, false}, Ask{&shared, 4, true}, Ask{&shared, 0, false},
                         Ask{&mapped, 1, true}})
        EXPECT_EQ(CharacterStudioNeedsOverwriteQuestion(*c.Report, c.Count), c.Asks) << c.Count;
    EXPECT_EQ(CharacterStudioOverwriteQuestion(mapped, 4),
              "Operacja nadpisze 4 istniejacych znakow.\r\nniechroniony | niezalezny | ekran: 3 | tilesy: 0 | mapy: 4"
              "\r\nKontynuowac?");
}

TEST(CharacterStudioSafetyTexts, DiscardCountsEditedCharactersTheTargetDrops)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmHiresChar, Characters({0, 1, 2, 3}), 4);
    for (int x : {0, 8, 16}) doc.SetPixel(x, 0, 1);
    struct Case { TCharacterSelection Target; int Dropped; };
    // Characters 0, 1 and 2 are edited and 3 is not. A target of 3 and 9 drops all three edits,
    // and 1 and 0 drops only that of 2, whatever the order. The same indices in set 1 are other
    // characters, so all three are lost there too.
    for (const Case& c : {Case{Characters({0, 1, 2, 3}), 0}, Case{Characters({3, 9}), 3}, Case{Characters({1, 0}), 1},
                          Case{Characters({0, 1, 2}, 1), 3}})
        EXPECT_EQ(CharacterStudioDiscardedChanges(doc, c.Target), c.Dropped) << c.Target.size();
    EXPECT_EQ(CharacterStudioDiscardQuestion(3), "Nowy uklad usunie robocze zmiany w 3 znakach. Kontynuowac?");
}

} // namespace
} // namespace orvik::character_studio_commands_tests

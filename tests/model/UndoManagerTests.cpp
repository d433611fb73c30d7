/*
 * Tests the undo stack: what a push copies from the live document, what is dropped at the limit,
 * and what a restore writes back. TLive bundles the live picture and documents and pushes them;
 * popped states are compared with later edits of the same objects. Checkpoints let a group of
 * pushes be rolled back as a whole. Copies of unchanged parts are shared between states, and
 * between managers given the same cache, so several tests compare addresses: an equal pointer
 * means shared, a different one means a separate copy.
 */
#include "model/UndoManager.h"

#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/HeapCount.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace orvik {
namespace {

using enum TAtariGraphicsMode;

using enum TUndoDocument;

// What the main window hands to a push: the live picture, documents and project.
struct TLive {
    // This member must stay first: the references below bind to its parts, and members are
    // initialised in the order of their declaration.
    TLiveDocument Document{16, 8};
    TPixelImage& Image = Document.Image;
    TMaskLayer& Mask = Document.Mask;
    TCharacterDocument& Characters = Document.CharacterDocument;
    TDliColorProgram& Dli = Document.DliProgram;
    TPmgDocument& Pmg = Document.PmgDocument;
    TTileProject& Tiles = Document.TileProject;
    TScreenWorldProject& Project = Document.ActiveScreenContext.Project();
    TSelectionRegion& Selection = Document.Selection;

    TLive()
    {
        // No map or screen with these ids is needed: the states only have to carry the two numbers
        // along, which is checked after a pop.
        Document.SelectedWorldMapId = 3;
        Document.SelectedWorldScreenId = 4;
    }

    // The context only activates a screen that exists: a missing one is added for the moment.
    // Id 0 is what a new context starts with.
    void SetActiveScreenId(std::uint32_t AId)
    {
        if (AId == 0) return;
        const bool present = Project.FindScreenById(AId) != nullptr;
        if (!present) Project.AddScreenWithId(AId, "chwilowy", 1, 1);
        Document.ActiveScreenContext.AdoptLoadedProject(AId, false);
        // Removing the temporary screen leaves the context naming an id that the project no longer
        // has. The test of the active screen depends on this to see how a push treats such an id.
        if (!present) Project.DeleteScreenById(AId);
    }

    void Push(TUndoManager& AManager, const std::string& ADescription = "", bool AWithProject = true)
    {
        AManager.PushWithRegion(Document, {AWithProject ? UndoProjectDocuments : UndoPictureDocuments, ADescription});
    }
};

// The list starts with one leftover line, so a description that only appended to it would show up
// in each comparison.
std::vector<std::string> Describe(const TUndoManager& AManager)
{
    std::vector<std::string> lines{"stale"};
    AManager.DescribeItems(&lines);
    return lines;
}

TEST(UndoManager, LimitDropsTheOldest)
{
    struct Case { int Limit, Pushes, Kept; };
    // A limit of 0 or less means no limit. Otherwise the oldest states go first: after 65 pushes
    // at limit 64, the oldest one left is number 65 - 64 + 1 = 2.
    const Case cases[] = {{64, 65, 64}, {64, 64, 64}, {0, 70, 70}, {-1, 3, 3}, {1, 2, 1}};
    for (const auto& c : cases) {
        TUndoManager manager(c.Limit);
        TLive live;
        for (int i = 1; i <= c.Pushes; ++i) live.Push(manager, Format("s%d", {i}), false);
        ASSERT_EQ(manager.Count(), c.Kept) << c.Limit;
        // States come off newest first, so the last one popped before null is the oldest.
        std::unique_ptr<TUndoState> oldest;
        while (auto state = manager.Pop()) oldest = std::move(state);
        EXPECT_EQ(oldest->Description, Format("s%d", {c.Pushes - c.Kept + 1})) << c.Limit;
    }
    TUndoManager empty(64);
    EXPECT_EQ(empty.Pop(), nullptr);
}

// A checkpoint puts the stack back exactly, whatever left it since: drops at the limit, a clear, a
// take-back; only a state popped (given away) stays gone. The states pushed since stay readable,
// dropped or cleared, until the checkpoint ends.
TEST(UndoManager, CheckpointPutsTheStackBackWhole)
{
    // Since is run between setting the checkpoint and restoring it. Pushed lists the descriptions
    // oldest first, while Restored is in popping order, newest first.
    struct Case {
        const char* Name;
        std::function<void(TUndoManager&, TLive&)> Since;
        std::vector<std::string> Pushed;
        std::vector<std::string> Restored;
    };
    // The names are copied: an initializer list's array ends with the expression that made it.
    const auto push = [](std::initializer_list<const char*> ANames) {
        return [names = std::vector<std::string>(ANames.begin(), ANames.end())](TUndoManager& AManager, TLive& ALive) {
            for (const std::string& name : names) ALive.Push(AManager, name, false);
        };
    };
    const std::vector<std::string> whole{"c", "b", "a"};
    // Before each case the stack is full with a, b and c. Four pushes at limit 3 drop even d,
    // which was pushed after the checkpoint, yet d must still be listed. A take-back removes e
    // from the list of pushed states, but with nothing pushed since it removes c, which the
    // restore brings back. A popped c belongs to the caller, so only b and a return.
    const Case cases[] = {
        {"a push at the limit", push({"d"}), {"d"}, whole},
        {"more pushes than the limit", push({"d", "e", "f", "g"}), {"d", "e", "f", "g"}, whole},
        {"a clear", [](TUndoManager& AManager, TLive& ALive) {
             ALive.Push(AManager, "d", false);
             AManager.Clear();
         }, {"d"}, whole},
        {"a push taken back", [](TUndoManager& AManager, TLive& ALive) {
             ALive.Push(AManager, "d", false);
             ALive.Push(AManager, "e", false);
             AManager.TakeBack();
         }, {"d"}, whole},
        {"an older state taken back", [](TUndoManager& AManager, TLive&) { AManager.TakeBack(); }, {}, whole},
        {"a pop", [](TUndoManager& AManager, TLive& ALive) {
             (void)AManager.Pop();
             ALive.Push(AManager, "d", false);
         }, {"d"}, {"b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TUndoManager manager(3);
        TLive live;
        // Three pushes fill the stack to its limit, so the next push already has to drop one.
        for (const char* name : {"a", "b", "c"}) live.Push(manager, name, false);
        EXPECT_FALSE(manager.HasCheckpoint());
        EXPECT_TRUE(manager.PushedSinceCheckpoint().empty());
        manager.SetCheckpoint();
        ASSERT_TRUE(manager.HasCheckpoint());
        c.Since(manager, live);
        std::vector<std::string> pushed;
        // The descriptions are copied now, because these states may no longer be read once the
        // checkpoint has ended.
        for (const TUndoState* state : manager.PushedSinceCheckpoint()) pushed.push_back(state->Description);
        EXPECT_EQ(pushed, c.Pushed);
        manager.RestoreCheckpoint();
        EXPECT_FALSE(manager.HasCheckpoint());
        // The stack is emptied by popping, which checks its order and its contents together.
        std::vector<std::string> restored;
        while (auto state = manager.Pop()) restored.push_back(state->Description);
        EXPECT_EQ(restored, c.Restored);
    }

    // Released, the stack stays as the pushes left it.
    TUndoManager manager(3);
    TLive live;
    for (const char* name : {"a", "b", "c"}) live.Push(manager, name, false);
    manager.SetCheckpoint();
    live.Push(manager, "d", false);
    manager.ReleaseCheckpoint();
    EXPECT_TRUE(manager.PushedSinceCheckpoint().empty());
    // After the release there is nothing to go back to, so this call must leave the stack as d, c,
    // b.
    manager.RestoreCheckpoint();
    EXPECT_EQ(manager.Newest()->Description, "d");
    EXPECT_EQ(manager.Count(), 3);
    // Without a checkpoint a take-back still brings back what its push dropped.
    manager.TakeBack();
    EXPECT_EQ(Describe(manager), (std::vector<std::string>{"1. c (16x8, calosc)", "2. b (16x8, calosc)",
                                                           "3. a (16x8, calosc)"}));
}

TEST(UndoManager, DescriptionsAndHistoryText)
{
    TUndoManager manager(64);
    TLive live;
    live.Push(manager, "Olowek");
    // A description of nothing but white space is replaced by a number that follows the order of
    // the pushes: this is the second, so it reads Operacja 2. Text with visible characters keeps
    // its spaces, as Wklej shows below.
    live.Push(manager, " \t ");
    live.Selection = TSelectionRegion::Rectangle({2, 1, 12, 6});
    live.Push(manager, "");
    live.Push(manager, " Wklej ");
    live.Selection = TSelectionRegion::Rectangle({0, 0, 3, 2});
    // No document is taken here, but the state still records its description, the picture size and
    // the selection.
    manager.PushWithRegion(live.Document, {{}, "prostokat"});
    EXPECT_EQ(Describe(manager), (std::vector<std::string>{
                                     "1. prostokat (16x8, zazn. 3x2)",
                                     "2.  Wklej  (16x8, zazn. 10x5)",
                                     "3. Operacja 3 (16x8, zazn. 10x5)",
                                     "4. Operacja 2 (16x8, calosc)",
                                     "5. Olowek (16x8, calosc)",
                                 }));
    // A null list is accepted and ignored.
    manager.DescribeItems(nullptr);
    manager.Clear();
    EXPECT_TRUE(Describe(manager).empty());
}

TEST(UndoManager, RestoreWritesTheStateBack)
{
    TUndoManager manager(64);
    TLive live;
    // This is the last pixel of the 16x8 picture. The 4x4 target has no such pixel, so reading it
    // later proves that the restore resized the image.
    live.Image.SetPixel(15, 7, 3);
    live.Mask.SetBit(0, 0, true);
    // Only pixel (1, 1) of the two is selected. The mask is trimmed to it, which is why the
    // state's rectangle is {1, 1, 2, 2} further down.
    live.Selection = TSelectionRegion::Mask({1, 1, 3, 2}, std::vector<std::uint8_t>{1, 0});
    live.Tiles.AddTileSet("t");
    live.Pmg.SetPlayerByte(0, 5, 0x81);
    // An empty character document and DLI program are not copied.
    TEditorDocumentSettings& pushed = live.Document.Settings;
    pushed.PaletteSlots = {1, 2, 3, 4};
    pushed.GraphicsMode = agmGtiaNineColor;
    pushed.ProportionalPixels = true;
    live.Document.ActiveSlot = 2;
    manager.PushWithRegion(live.Document, {UndoPictureDocuments, "x"});

    // The target differs from the pushed document in size, pixels, palette, mode and slot, and
    // holds documents of its own, so a part that the restore skipped would keep a value that the
    // checks notice.
    TLiveDocument target(4, 4);
    TPixelImage& image = target.Image;
    image.SetMaxPixelValue(15);
    image.Clear(9);
    TMaskLayer& mask = target.Mask;
    TFourColorSlots& slots = target.Settings.PaletteSlots;
    slots = {};
    TAtariGraphicsMode& mode = target.Settings.GraphicsMode;
    mode = agmMonoHires;
    const bool& proportional = target.Settings.ProportionalPixels;
    const std::int32_t& slot = target.ActiveSlot;
    target.ActiveSlot = 0;
    const TSelectionRegion& selection = target.Selection;
    TCharacterDocument& characters = target.CharacterDocument;
    // The state has no character document because the pushed one was empty. The restore has to
    // read that null as empty and remove this set, not leave it in place; the DLI entry below is
    // in the same position.
    characters.AddCharacterSet();
    TDliColorProgram& dli = target.DliProgram;
    dli.Add();
    TPmgDocument& pmg = target.PmgDocument;
    TTileProject& tiles = target.TileProject;
    tiles.AddTileSet("a");
    tiles.AddTileSet("b");

    // The state is kept after the restore, as its own fields are examined too.
    const auto state = manager.Pop();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->CharacterDocument, nullptr);
    EXPECT_EQ(state->DliProgram, nullptr);
    TUndoManager::RestoreUndoState(*state, target, UndoPictureDocuments);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.GetPixel(15, 7), 3);
    // The fill of 9 must not survive around the restored pixels.
    EXPECT_EQ(image.GetPixel(0, 0), 0);
    EXPECT_EQ(image.MaxPixelValue(), 15); // the image keeps its own maximum
    EXPECT_TRUE(mask.GetBit(0, 0));
    EXPECT_EQ(mask.Height(), 8);
    EXPECT_EQ(slots, (TFourColorSlots{1, 2, 3, 4}));
    EXPECT_EQ(mode, agmGtiaNineColor);
    EXPECT_TRUE(proportional);
    EXPECT_EQ(slot, 2);
    EXPECT_TRUE(selection.IsMask());
    EXPECT_TRUE(selection.Contains(1, 1));
    EXPECT_FALSE(selection.Contains(2, 1));
    EXPECT_EQ(state->SelectionRect, (TRect{1, 1, 2, 2}));
    EXPECT_EQ(characters.CharacterSetCount(), 0);
    EXPECT_EQ(dli.Count(), 0);
    EXPECT_EQ(pmg.GetPlayerByte(0, 5), 0x81);
    EXPECT_EQ(tiles.TileSetCount(), 1);

    // Without a PMG or tile copy the targets go back to their defaults.
    TUndoManager bare(64);
    live.Selection = TSelectionRegion::Empty();
    // The push takes no documents, so the restore is then asked for a PMG document and a tile
    // project that the state does not hold.
    bare.PushWithRegion(live.Document, TUndoDocuments{});
    // The popped state is a temporary that lives until the end of this statement, which is long
    // enough for the restore.
    TUndoManager::RestoreUndoState(*bare.Pop(), target, {udPmgDocument, udTileProject});
    EXPECT_TRUE(pmg == TPmgDocument());
    EXPECT_EQ(tiles.TileSetCount(), 0);
    // The selection belongs to the picture part: it is written back although neither of the
    // requested documents contains it.
    EXPECT_TRUE(selection.IsEmpty());
}

// Undoing with the state's own documents brings back exactly what its push took: a document that
// was not taken keeps its later edits, and the screen project is never the restore's business.
TEST(UndoManager, RestoreTouchesOnlyTheDocumentsItIsGiven)
{
    // One mark per document: 0 character byte, 1 DLI line, 2 PMG byte, 3 tile set name, 4 screen name.
    auto mark = [](TLive& ALive, int AValue) {
        const auto v = static_cast<std::uint8_t>(AValue);
        ALive.Characters.GetCharacterSet(0).SetByte(0, v);
        ALive.Dli.GetEntry(0).Line = v;
        ALive.Pmg.SetPlayerByte(0, 0, v);
        ALive.Tiles.GetTileSet(0).SetName(std::to_string(AValue));
        ALive.Project.GetScreen(0).SetName(std::to_string(AValue));
    };
    auto marks = [](const TLive& ALive) {
        return std::vector<int>{ALive.Characters.GetCharacterSet(0).GetByte(0), ALive.Dli.GetEntry(0).Line,
                                ALive.Pmg.GetPlayerByte(0, 0), std::stoi(ALive.Tiles.GetTileSet(0).Name()),
                                std::stoi(ALive.Project.GetScreen(0).Name())};
    };
    struct Case { const char* What; TUndoDocuments Documents; std::vector<int> Expected; };
    // A 1 means the document was brought back to its value at the push, a 2 that it kept the later
    // edit. The fifth number stays 2 in the last row as well, although that push also copied the
    // project.
    const Case cases[] = {
        {"none", {}, {2, 2, 2, 2, 2}},
        {"characters", {udCharacterDocument}, {1, 2, 2, 2, 2}},
        {"DLI", {udDliProgram}, {2, 1, 2, 2, 2}},
        {"PMG", {udPmgDocument}, {2, 2, 1, 2, 2}},
        {"tiles", {udTileProject}, {2, 2, 2, 1, 2}},
        {"project", UndoProjectDocuments, {1, 1, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        TUndoManager manager(64);
        TLive live;
        // Each document needs one element before it can be marked, because the helpers write to
        // index 0.
        live.Characters.AddCharacterSet();
        live.Dli.Add();
        live.Tiles.AddTileSet("0");
        live.Project.AddScreen("0", 4, 4);
        mark(live, 1);
        manager.PushWithRegion(live.Document, c.Documents);
        mark(live, 2);
        // The live objects now hold 2 and the state was taken at 1, so the restore decides which
        // of the two is seen.
        const auto state = manager.Pop();
        EXPECT_EQ(state->Documents, c.Documents) << c.What;
        TUndoManager::RestoreUndoState(*state, live.Document, state->Documents);
        EXPECT_EQ(marks(live), c.Expected) << c.What;
    }
}

TEST(UndoManager, StatesAreIsolatedFromLaterEdits)
{
    TUndoManager manager(64);
    TLive live;
    // The character and DLI documents must not be empty, or the state would hold null for them and
    // there would be no copies to compare.
    live.Characters.AddCharacterSet().SetByte(0, 1);
    live.Dli.Add().Line = 7;
    TScreenDocument& screen = live.Project.AddScreen("s", 16, 8);
    live.Push(manager);

    // Each copied part is changed after the push, including the screen's own image inside the
    // project; the state must show none of it.
    live.Image.SetPixel(0, 0, 2);
    live.Characters.GetCharacterSet(0).SetByte(0, 2);
    live.Dli.GetEntry(0).Line = 8;
    screen.Image().SetPixel(1, 1, 3);
    live.Project.AddScreen("t", 16, 8);

    const auto state = manager.Pop();
    EXPECT_EQ((*state->ImageData)[0], 0);
    EXPECT_EQ(state->CharacterDocument->GetCharacterSet(0).GetByte(0), 1);
    EXPECT_EQ(state->DliProgram->GetEntry(0).Line, 7);
    // A screen added later is not in the copy, so the list of screens was copied and not just
    // referred to.
    ASSERT_EQ(state->ScreenWorldProject->ScreenCount(), 1);
    EXPECT_EQ(state->ScreenWorldProject->GetScreen(0).Image().GetPixel(1, 1), 0);
}

TEST(UndoManager, ProjectCopyKeepsAValidActiveScreen)
{
    struct Case { int Screens; std::uint32_t Active; std::uint32_t Recorded; };
    // An id that exists is recorded as it is. If the project has screens but not the active one,
    // the state records the first screen, here id 1; this covers the missing 9 as well as the
    // starting value 0. Without screens there is nothing to name, and 0 is recorded.
    const Case cases[] = {{3, 2, 2}, {3, 9, 1}, {0, 9, 0}, {2, 0, 1}};
    for (const auto& c : cases) {
        TUndoManager manager(64);
        TLive live;
        for (int i = 0; i < c.Screens; ++i) live.Project.AddScreen("s", 4, 4);
        live.SetActiveScreenId(c.Active);
        live.Push(manager);
        const auto state = manager.Pop();
        EXPECT_EQ(state->ActiveScreenId, c.Recorded) << c.Active;
        EXPECT_EQ(state->SelectedWorldMapId, 3u);
        EXPECT_EQ(state->SelectedWorldScreenId, 4u);
    }
    // A picture state names the screen it belongs to, so that it is never written into another.
    for (const std::uint32_t active : {0u, 2u}) {
        TUndoManager manager(64);
        TLive live;
        for (int i = 0; i < 3; ++i) live.Project.AddScreen("s", 4, 4);
        live.SetActiveScreenId(active);
        // Without the project the active id is recorded unchanged. In particular 0 stays 0 here,
        // where a push with the project would have named screen 1.
        live.Push(manager, "", false);
        const auto state = manager.Pop();
        EXPECT_EQ(state->ScreenWorldProject, nullptr);
        EXPECT_EQ(state->ActiveScreenId, active);
    }
}

// A history of a project with many screens keeps one copy of each unchanged screen.
TEST(UndoManager, UnchangedScreensAreSharedBetweenStates)
{
    // Both managers get the same cache, so a copy made for one can be reused by the other.
    auto cache = std::make_shared<TUndoSnapshotCache>();
    TUndoManager undo(64, cache);
    TUndoManager redo(64, cache);
    TLive live;
    for (int i = 0; i < 20; ++i) live.Project.AddScreen(Format("s%d", {i}), 160, 192);
    live.Project.AddMap("m", 4, 4);
    TScreenDocument& edited = live.Project.GetScreen(5);
    // Each step sets one more pixel in the first row of screen 5, so that screen has 64 different
    // versions while the other 19 never change.
    for (int step = 0; step < 64; ++step) {
        edited.Image().SetPixel(step, 0, 1);
        live.Push(undo);
    }
    live.Push(redo); // the other stack of the session reuses the same copies

    // Index 0 is the push of step 63, index 1 that of step 62, and the last entry comes from the
    // redo stack. Keeping all of them alive also matters for counting addresses, as freed memory
    // could be used again for another copy.
    std::vector<std::unique_ptr<TUndoState>> states;
    while (auto state = undo.Pop()) states.push_back(std::move(state));
    states.push_back(redo.Pop());
    // Distinct addresses are counted, so a screen shared by 65 states counts once.
    std::set<const TScreenDocument*> screens;
    std::set<const TWorldMap*> maps;
    for (const auto& state : states) {
        for (int i = 0; i < state->ScreenWorldProject->ScreenCount(); ++i)
            screens.insert(&state->ScreenWorldProject->GetScreen(i));
        maps.insert(&state->ScreenWorldProject->GetMap(0));
    }
    // The 19 untouched screens have one copy each, and the edited one has a copy per step. The
    // redo push adds none, since it follows the last edit without a further change.
    EXPECT_EQ(screens.size(), 19u + 64u);
    EXPECT_EQ(maps.size(), 1u);
    EXPECT_EQ(states.front()->ScreenWorldProject, states.back()->ScreenWorldProject);
    // The mask was never touched, so the newest undo state and the redo state use the same data.
    EXPECT_EQ(states.front()->MaskData, states.back()->MaskData);
    // The state of step 62 has pixel 62 but not 63, so sharing did not let the last edit slip into
    // an earlier state.
    EXPECT_EQ(states[1]->ScreenWorldProject->GetScreen(5).Image().GetPixel(62, 0), 1);
    EXPECT_EQ(states[1]->ScreenWorldProject->GetScreen(5).Image().GetPixel(63, 0), 0);

    // Restoring from shared copies still gives independent live objects.
    TScreenWorldProject restored;
    restored.Assign(states[1]->ScreenWorldProject.get());
    // Writing to the restored project must not reach the copy that the states share.
    restored.GetScreen(0).Image().SetPixel(0, 0, 2);
    EXPECT_EQ(states[0]->ScreenWorldProject->GetScreen(0).Image().GetPixel(0, 0), 0);
}

// A step that changes one set of many leaves the others to the states before it: a history of
// a picture of 65,535 sets must not hold them once a step. Each state still gives back exactly
// its own sets, and what it gives back is the live document's own.
TEST(UndoManager, StatesShareTheSetsAStepDidNotChange)
{
    constexpr int Sets = 300;
    auto cache = std::make_shared<TUndoSnapshotCache>();
    TUndoManager manager(64, cache);
    TLive live;
    // The sets get their first byte from the index and zeros elsewhere, so bytes 1 and 2 can serve
    // below as marks of later edits.
    std::vector<std::uint8_t> bytes(CharacterSetDataSize);
    TScreenDocument& screen = live.Project.AddScreen("s", 16, 8);
    for (int i = 0; i < Sets; ++i) {
        bytes[0] = static_cast<std::uint8_t>(i);
        live.Characters.AddCharacterSet().LoadBytes(bytes);
        screen.CharacterDocument().AddCharacterSet().LoadBytes(bytes);
    }
    // The first push has to copy all sets and stays outside the measurement; the second one should
    // reuse nearly all of them.
    live.Push(manager);
    std::int64_t held = 0;
    {
        // A different set is changed in each document, 7 in the live one and 8 in the screen's, so
        // that the checks can't confuse the two.
        live.Characters.GetCharacterSet(7).SetByte(1, 0xEE);
        screen.CharacterDocument().GetCharacterSet(8).SetByte(1, 0xEE);
        // Counting begins after the edits, so only memory kept by the push itself is measured.
        const test::THeapCount heap;
        live.Push(manager);
        // Copying everything would cost 2 * 300 whole sets. The bound allows 32 bytes for each set
        // of the two documents, and a few whole sets on top.
        held = heap.Held();
    }
    // A pointer a set in each of the two copies, and the two changed sets whole.
    EXPECT_LE(held, 2 * Sets * 32 + 4 * (CharacterSetDataSize + 512));

    // The newer state comes off first, so the names are the reverse of the popping order.
    const auto second = manager.Pop();
    const auto first = manager.Pop();
    // The same checks run on the live document's copy and on the one inside the screen, and this
    // picks the set from either. It returns a reference because its callers compare addresses.
    const auto set = [](const TUndoState& AState, bool AScreen, int AIndex) -> const TCharacterSet& {
        return AScreen ? AState.ScreenWorldProject->GetScreen(0).CharacterDocument().GetCharacterSet(AIndex)
                       : AState.CharacterDocument->GetCharacterSet(AIndex);
    };
    for (const bool inScreen : {false, true}) {
        SCOPED_TRACE(inScreen ? "screen" : "live document");
        const int changed = inScreen ? 8 : 7;
        // The first and the last set stand for the unchanged ones: both states must hold the very
        // same objects. The changed set must be two objects with different contents.
        EXPECT_EQ(&set(*first, inScreen, 0), &set(*second, inScreen, 0));
        EXPECT_EQ(&set(*first, inScreen, Sets - 1), &set(*second, inScreen, Sets - 1));
        EXPECT_NE(&set(*first, inScreen, changed), &set(*second, inScreen, changed));
        EXPECT_EQ(set(*first, inScreen, changed).GetByte(1), 0);
        EXPECT_EQ(set(*second, inScreen, changed).GetByte(1), 0xEE);
    }

    // Restored, the live document has sets of its own: a later edit reaches neither state.
    TUndoManager::RestoreUndoState(*first, live.Document, first->Documents);
    // The project needs its own Assign, because RestoreUndoState leaves it alone even if the state
    // holds a copy.
    live.Project.Assign(first->ScreenWorldProject.get());
    EXPECT_EQ(live.Characters.GetCharacterSet(7).GetByte(1), 0);
    // Each live set is written, so if just one were still shared with a state, the loop below
    // would find 0x55 in it.
    for (int i = 0; i < Sets; ++i) {
        live.Characters.GetCharacterSet(i).SetByte(2, 0x55);
        live.Project.GetScreen(0).CharacterDocument().GetCharacterSet(i).SetByte(2, 0x55);
    }
    for (const auto* state : {first.get(), second.get()})
        for (const bool inScreen : {false, true})
            for (int i = 0; i < Sets; ++i) ASSERT_EQ(set(*state, inScreen, i).GetByte(2), 0) << i;
}

// Any change of what an Assign copies must give a state its own copy, also when the change
// does not raise a revision.
TEST(UndoManager, ChangedContentIsNeverShared)
{
    using TEdit = std::function<void(TLive&)>;
    // Each edit touches one thing that a copy has to carry. Some leave no visible element behind:
    // adding screen 50 and deleting it again changes only the next id, and adding and deleting a
    // set or tile works the same way. A comparison by contents or revision alone could miss these
    // and hand out an outdated copy.
    const std::pair<const char*, TEdit> edits[] = {
        {"screen pixel", [](TLive& l) { l.Project.GetScreen(0).Image().SetPixel(1, 1, 1); }},
        {"screen pixel maximum", [](TLive& l) { l.Project.GetScreen(0).Image().SetMaxPixelValue(15); }},
        {"screen mask", [](TLive& l) { l.Project.GetScreen(0).Mask().SetBit(1, 1, true); }},
        {"screen character byte", [](TLive& l) { l.Project.GetScreen(0).CharacterDocument().GetCharacterSet(0).SetByte(3, 1); }},
        {"screen set group", [](TLive& l) { l.Project.GetScreen(0).CharacterDocument().GetCharacterSet(0).SetSharedGroupId(9); }},
        {"screen set preserve", [](TLive& l) { l.Project.GetScreen(0).CharacterDocument().GetCharacterSet(0).SetPreserveOnOptimization(true); }},
        {"screen cell", [](TLive& l) { l.Project.GetScreen(0).CharacterDocument().Screen().SetCell(0, 0, 5); }},
        {"screen line set", [](TLive& l) { l.Project.GetScreen(0).CharacterDocument().Screen().SetLineCharacterSet(0, 1); }},
        {"screen character mode", [](TLive& l) { l.Project.GetScreen(0).CharacterDocument().SetGraphicsMode(agmHiresChar); }},
        {"screen DLI line", [](TLive& l) { l.Project.GetScreen(0).DliProgram().GetEntry(0).Line = 99; }},
        {"screen DLI register", [](TLive& l) { l.Project.GetScreen(0).DliProgram().GetEntry(0).RegisterValues[std::size_t(2)] = 7; }},
        {"screen automation", [](TLive& l) { l.Project.GetScreen(0).DliAutomations().GetItem(0).SetStep(3); }},
        {"screen automation point", [](TLive& l) { l.Project.GetScreen(0).DliAutomations().GetItem(0).GetTrack(0).AddPoint(50, 1); }},
        {"screen PMG", [](TLive& l) { l.Project.GetScreen(0).PmgDocument().SetPriority(4); }},
        {"screen layout name", [](TLive& l) { l.Project.GetScreen(0).CharacterLayout()->SetName("zmiana"); }},
        {"map cell", [](TLive& l) { l.Project.GetMap(0).SetScreenId(0, 0, 1); }},
        {"screen order", [](TLive& l) { l.Project.DeleteScreenById(1); }},
        {"project counter", [](TLive& l) { l.Project.AddScreenWithId(50, "x", 1, 1); l.Project.DeleteScreenById(50); }},
        {"image", [](TLive& l) { l.Image.SetPixel(2, 2, 1); }},
        {"mask", [](TLive& l) { l.Mask.SetBit(2, 2, true); }},
        {"character set source", [](TLive& l) { l.Characters.GetCharacterSet(0).SetSourceFileName("a.fnt"); }},
        {"character set numbering", [](TLive& l) { l.Characters.AddCharacterSet(); l.Characters.DeleteCharacterSet(1); }},
        {"DLI enabled", [](TLive& l) { l.Dli.GetEntry(0).Enabled = false; }},
        {"PMG byte", [](TLive& l) { l.Pmg.SetMissileLineByte(3, 1); }},
        {"tile cell", [](TLive& l) { l.Tiles.GetTileSet(0).GetTile(0).SetCell(0, 0, TCharacterCellRef::Create(0, 1, false)); }},
        {"tile counter", [](TLive& l) { l.Tiles.GetTileSet(0).AddTile("x", 1, 1, {}); l.Tiles.GetTileSet(0).DeleteTile(1); }},
    };
    for (const auto& [what, edit] : edits) {
        TUndoManager manager(64);
        TLive live;
        // Each edit in the table expects its object to exist at index 0, so the document is filled
        // with one of everything before the first push.
        live.Characters.AddCharacterSet();
        live.Dli.Add();
        live.Tiles.AddTileSet("t").AddTile("a", 2, 2, TCharacterCellRef::Background());
        // The edits go to the first screen and the second serves as a control, so that sharing can
        // be checked screen by screen.
        for (int i = 0; i < 2; ++i) {
            TScreenDocument& screen = live.Project.AddScreen("s", 8, 8);
            screen.CharacterDocument().AddCharacterSet();
            screen.CharacterDocument().AddCharacterSet();
            screen.DliProgram().Add();
            screen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "g").AddTrack({});
            const TCharacterMap layout(1, "l", TCharacterMapKind::cmkAtariScreen, 1, 1, {});
            screen.SetCharacterLayout(&layout);
        }
        live.Project.AddMap("m", 1, 1);
        live.Push(manager);
        // The second push without an edit between them shows that sharing works at all; without
        // it, a manager that never shared would pass the check for a changed copy.
        live.Push(manager);
        edit(live);
        live.Push(manager);
        // Popping gives the newest state first: the one after the edit, then the repeated one,
        // then the first.
        const auto after = manager.Pop();
        const auto unchanged = manager.Pop();
        const auto before = manager.Pop();
        // Nothing changed between the first two pushes: everything is shared.
        EXPECT_EQ(before->ScreenWorldProject, unchanged->ScreenWorldProject) << what;
        EXPECT_EQ(before->ImageData, unchanged->ImageData) << what;
        EXPECT_EQ(before->TileProject, unchanged->TileProject) << what;
        EXPECT_EQ(before->CharacterDocument, unchanged->CharacterDocument) << what;

        // An edit affects one part of the state, so all parts are compared and a single different
        // pointer is enough. If the pointers were all equal, the state after the edit would be
        // showing the old content.
        const bool same = after->ScreenWorldProject == before->ScreenWorldProject &&
                          after->ImageData == before->ImageData && after->MaskData == before->MaskData &&
                          after->CharacterDocument == before->CharacterDocument &&
                          after->DliProgram == before->DliProgram && after->PmgDocument == before->PmgDocument &&
                          after->TileProject == before->TileProject;
        EXPECT_FALSE(same) << what;
        // The edit that deletes a screen leaves only one, so it has no second screen to compare.
        // For the others the untouched screen must still be shared, even where the project around
        // it was copied anew.
        if (after->ScreenWorldProject->ScreenCount() == 2) {
            EXPECT_EQ(&after->ScreenWorldProject->GetScreen(1), &before->ScreenWorldProject->GetScreen(1)) << what;
        }
    }
}

} // namespace
} // namespace orvik

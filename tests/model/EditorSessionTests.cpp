/*
 * Checks the editing session: its start values, loading, undo and redo, and the notices it sends
 * to subscribers. A change object names the parts that were touched and may carry a region;
 * operations return it and observers receive it. The undo tests push a state, alter the live
 * document and restore, then compare what came back with what the change reports. Project states
 * depend on order, because the live document has to be captured into its screen before the push.
 * The notice tests count calls, so they also fix when the session stays silent and what happens
 * when observers come, go or throw during a notice.
 */
#include "model/EditorSession.h"

#include "model/ThrowsMessage.h"

#include <functional>
#include <vector>

namespace orvik {
namespace {

using enum TAtariGraphicsMode;
using enum TEditorSessionChangePart;

TEST(EditorSessionChange, RegionsAndParts)
{
    struct Case {
        const char* What;
        bool HasA; TRect A;
        bool HasB; TRect B;
        bool HasResult; TRect Result;
    };
    const Case cases[] = {
        {"union of both", true, {5, 5, 20, 20}, true, {0, 0, 10, 10}, true, {0, 0, 20, 20}},
        {"merging no region keeps it", true, {5, 5, 20, 20}, false, {}, true, {5, 5, 20, 20}},
        {"region taken over", false, {}, true, {1, 2, 3, 4}, true, {1, 2, 3, 4}},
        {"neither", false, {}, false, {}, false, {}},
    };
    // Merging joins the part sets and takes the smallest rectangle around both regions: {5, 5, 20,
    // 20} with {0, 0, 10, 10} gives {0, 0, 20, 20}. A side without a region adds its parts and
    // leaves the other region as it is.
    for (const auto& c : cases) {
        TEditorSessionChange a = c.HasA ? TEditorSessionChange::ForRegion({escImage}, c.A)
                                        : TEditorSessionChange::Create({escImage});
        const TEditorSessionChange b = c.HasB ? TEditorSessionChange::ForRegion({escMask}, c.B)
                                              : TEditorSessionChange::Create({escMask});
        a.Merge(b);
        EXPECT_EQ(a.Parts(), (TEditorSessionChangeParts{escImage, escMask})) << c.What;
        EXPECT_EQ(a.HasRegion(), c.HasResult) << c.What;
        if (c.HasResult) {
            EXPECT_EQ(a.Region(), c.Result) << c.What;
        }
    }
    // No width, a bottom above the top, and all zeros: each counts as empty, and the change is
    // then made without a region.
    const TRect empty[] = {{5, 5, 5, 10}, {5, 5, 10, 4}, {0, 0, 0, 0}};
    for (const TRect& r : empty) EXPECT_FALSE(TEditorSessionChange::ForRegion({escImage}, r).HasRegion());

    // One shared part is enough for a match, so asking for escPmg and escHistory succeeds through
    // the first. An empty question matches nothing. The two parts take bits 4 and 5, so the set
    // reads 16 + 32 = 48.
    const TEditorSessionChange change = TEditorSessionChange::Create({escDli, escPmg});
    EXPECT_TRUE(change.Affects({escPmg, escHistory}));
    EXPECT_FALSE(change.Affects({escHistory}));
    EXPECT_FALSE(change.Affects({}));
    EXPECT_EQ(change.Parts().Bits(), (1u << 4) | (1u << 5));
}

TEST(EditorSession, CreationChecksTheSize)
{
    const std::pair<int, int> sizes[] = {{0, 192}, {160, 0}, {-1, -1}};
    // One bad dimension is enough to raise. The captures name w and h explicitly because not every
    // compiler lets a plain reference capture take structured bindings. The session is a
    // temporary, since just its constructor matters here.
    for (const auto& [w, h] : sizes)
        EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&, &w = w, &h = h] { TEditorSession(w, h); },
                                                                "Rozmiar dokumentu sesji musi byc dodatni."));
}

TEST(EditorSession, StartValues)
{
    // The maximum pixel value of 3 matches the four colour slots. The screen context exists from
    // the start but is not bound until BindLiveDocument is called.
    TEditorSession session(160, 192);
    EXPECT_EQ(session.Image().Width(), 160);
    EXPECT_EQ(session.Image().MaxPixelValue(), 3);
    EXPECT_EQ(session.Mask().Height(), 192);
    EXPECT_EQ(session.PaletteSlots(), (TFourColorSlots{0, 40, 202, 148}));
    EXPECT_EQ(session.GraphicsMode(), agmFourColorWide);
    EXPECT_EQ(session.ScreenGeometry(), DefaultScreenGeometry(160, 2));
    EXPECT_EQ(session.ActiveSlot(), 1);
    EXPECT_EQ(session.TileWidth(), 8);
    EXPECT_EQ(session.TileHeight(), 8);
    EXPECT_FALSE(session.Modified());
    EXPECT_TRUE(session.CurrentFileName().empty());
    EXPECT_EQ(session.UndoManager().Count(), 0);
    EXPECT_EQ(session.RedoManager().Limit(), 64);
    EXPECT_FALSE(session.ActiveScreenContext().LiveDocumentBound());
}

TEST(EditorSession, LoadedDocumentAndHistory)
{
    TEditorSession session(160, 192);
    // Set first, so the check further down shows that loading clears the flag.
    session.SetModified(true);
    TEditorDocumentSettings settings;
    settings.GraphicsMode = agmHiresChar;
    settings.TileWidth = 16;
    settings.ScreenGeometry.OverscanTop = 8;
    // Loading replaces the whole document, so the change has many parts but no region. History is
    // not among them; it is cleared by a separate call that reports it.
    const TEditorSessionChange change = session.AdoptLoadedDocument(settings, "obraz.orv");
    EXPECT_TRUE(change.Affects({escMetadata}));
    EXPECT_TRUE(change.Affects({escImage}));
    EXPECT_FALSE(change.Affects({escHistory}));
    EXPECT_FALSE(change.HasRegion());
    EXPECT_EQ(change.Parts().Count(), 11);
    EXPECT_EQ(session.GraphicsMode(), agmHiresChar);
    EXPECT_EQ(session.TileWidth(), 16);
    EXPECT_EQ(session.ScreenGeometry().OverscanTop, 8);
    EXPECT_EQ(session.CurrentFileName(), "obraz.orv");
    EXPECT_FALSE(session.Modified());

    // One state on each stack, so a clear that missed either of them would leave the sum above
    // zero.
    session.UndoManager().PushWithRegion(session.LiveDocument(), TUndoDocuments{});
    session.RedoManager().PushWithRegion(session.LiveDocument(), TUndoDocuments{});
    EXPECT_EQ(session.ClearHistory().Parts(), TEditorSessionChangeParts{escHistory});
    EXPECT_EQ(session.UndoManager().Count() + session.RedoManager().Count(), 0);
}

TEST(EditorSession, BoundContextSeesTheLiveFields)
{
    TEditorSession session(160, 192);
    EXPECT_EQ(session.BindLiveDocument().Parts(), TEditorSessionChangeParts{escScreenContext});
    TActiveScreenContext& context = session.ActiveScreenContext();
    // These setters run after binding, so the context must read the live fields instead of values
    // copied when it was bound.
    session.SetTileWidth(24);
    session.SetGraphicsMode(agmGtiaSixteenColors);
    EXPECT_EQ(context.CurrentTileWidth(), 24);
    EXPECT_EQ(context.CurrentGraphicsMode(), agmGtiaSixteenColors);
    EXPECT_EQ(context.CurrentImage(), &session.Image());
    EXPECT_EQ(context.CurrentCharacterLayout(), nullptr);
}

// A state goes back whole: the picture, the slot and selection always, the documents it was
// pushed with, and with a project copy the screens and the world-map selection too.
TEST(EditorSession, RestoringAStateReportsWhatItWrote)
{
    using enum TUndoDocument;
    struct Case { const char* What; TUndoDocuments Documents; bool Dli; bool Project; };
    const Case cases[] = {
        {"picture alone", {}, false, false},
        {"picture documents", UndoPictureDocuments, true, false},
        {"project", UndoProjectDocuments, true, true},
    };
    for (const auto& c : cases) {
        TEditorSession session(16, 8);
        session.BindLiveDocument();
        TActiveScreenContext& context = session.ActiveScreenContext();
        context.ResetDefaultBoundScreen("pierwszy");
        // One entry is present when the state is pushed and a second is added later, so a count of
        // 1 means restored and 2 means left alone.
        session.DliProgram().Add();
        session.SetActiveSlot(2);
        session.SetSelection(TSelectionRegion::Rectangle({1, 1, 3, 3}));
        session.SetSelectedWorldMapId(5);
        // Stores the live document in its screen before the push, so the project copy inside the
        // state matches what is being edited.
        context.CaptureBoundScreen(nullptr);
        session.UndoManager().PushWithRegion(session.LiveDocument(), c.Documents);

        // Everything the state could hold is changed here. Each check below can then tell a
        // restored value from one that was left alone: with a project the world-map id returns to
        // 5, otherwise it stays 6.
        session.Image().SetPixel(0, 0, 3);
        session.DliProgram().Add();
        session.SetActiveSlot(3);
        session.SetSelection(TSelectionRegion::Empty());
        session.SetSelectedWorldMapId(6);
        context.Project().AddScreen("drugi", 8, 8);

        const TEditorSessionChange change = session.RestoreUndoState(*session.UndoManager().Pop());
        EXPECT_EQ(session.Image().GetPixel(0, 0), 0) << c.What;
        EXPECT_EQ(session.ActiveSlot(), 2) << c.What;
        EXPECT_TRUE(session.Selection().Contains(1, 1)) << c.What;
        EXPECT_EQ(session.DliProgram().Count(), c.Dli ? 1 : 2) << c.What;
        EXPECT_EQ(context.Project().ScreenCount(), c.Project ? 1 : 2) << c.What;
        EXPECT_EQ(session.SelectedWorldMapId(), c.Project ? 5u : 6u) << c.What;
        EXPECT_TRUE(change.Affects({escImage})) << c.What;
        EXPECT_EQ(change.Affects({escDli}), c.Dli) << c.What;
        EXPECT_EQ(change.Affects({escScreenContext}), c.Project) << c.What;
        // Matching either part would fail this check, so a restore reports neither history nor
        // metadata.
        EXPECT_FALSE(change.Affects({escHistory, escMetadata})) << c.What;
    }
}

// The way the main window steps back over a screen switch: a project state is pushed, the user
// moves to another screen and edits it, and undo brings back the first screen as it was.
TEST(EditorSession, UndoOfAProjectStateRestoresTheActiveScreen)
{
    TEditorSession session(16, 8);
    session.BindLiveDocument();
    TActiveScreenContext& context = session.ActiveScreenContext();
    session.Image().SetPixel(0, 0, 1);
    context.ResetDefaultBoundScreen("pierwszy");
    context.Project().AddScreen("drugi", 8, 8);

    // Capture comes first. Without it the pushed project would hold the active screen as it was
    // before the latest edits to the live picture.
    auto push = [&](TUndoManager& AManager) {
        context.CaptureBoundScreen(nullptr);
        AManager.PushWithRegion(session.LiveDocument(), UndoProjectDocuments);
    };
    auto restore = [&](const TUndoState& AState) { session.RestoreUndoState(AState); };

    push(session.UndoManager());
    // The live picture is now the second screen, 8 pixels wide instead of 16, and the next edit
    // belongs to that screen.
    context.ActivateBoundScreen(2);
    session.Image().SetPixel(1, 1, 2);

    // The old state is taken off, the present one goes to the redo stack, and the restore comes
    // last. Restoring earlier would overwrite the second screen before redo had a copy of it.
    const auto state = session.UndoManager().Pop();
    push(session.RedoManager());
    restore(*state);
    EXPECT_EQ(context.ActiveScreenId(), 1u);
    EXPECT_EQ(session.Image().Width(), 16);
    EXPECT_EQ(session.Image().GetPixel(0, 0), 1);

    const auto redo = session.RedoManager().Pop();
    restore(*redo);
    EXPECT_EQ(context.ActiveScreenId(), 2u);
    EXPECT_EQ(session.Image().Width(), 8);
    EXPECT_EQ(session.Image().GetPixel(1, 1), 2);
    // The edit was made on the live picture. Finding it in the project's own screen too shows that
    // the capture before the redo push stored it there.
    EXPECT_EQ(context.Project().FindScreenById(2)->Image().GetPixel(1, 1), 2);
}

// Records every notice a session sends.
struct TNoticeLog {
    // The callback holds a pointer to this object, so a log must stay where it was built and not
    // be copied or moved.
    explicit TNoticeLog(TEditorSession& ASession)
        : Subscription(ASession.Subscribe([this](const TEditorSessionChange& c) { Notices.push_back(c); }))
    {
    }
    // Declared before the subscription on purpose: members are built in this order and destroyed
    // in reverse, so the list exists for as long as the handle does.
    std::vector<TEditorSessionChange> Notices;
    TEditorSessionSubscription Subscription;
};

// While a hook listens, the steps pushed since the last close can be discarded whole: both stacks
// and the modified flag go back to what they were before the first of them.
TEST(EditorSession, OpenStepsAreDiscardedWhole)
{
    TEditorSession session(8, 4);
    // With no hook set, the step goes on the stack but is not counted as open.
    session.PushUndoStep("bez haka");
    EXPECT_FALSE(session.HasOpenUndoSteps());

    int opened = 0;
    session.SetUndoStepOpenedHook([&] { ++opened; });
    session.PushUndoStep("wczesniejszy");
    session.CloseUndoSteps();
    // Pushed straight onto the redo stack, past the session, so it neither opens a step nor calls
    // the hook. It is there to be lost by the next push and brought back by the discard.
    session.RedoManager().PushWithRegion(session.LiveDocument(), {UndoPictureDocuments, "ponow"});
    session.SetModified(false);

    session.PushUndoStep("pierwszy");
    session.Image().SetPixel(1, 1, 2);
    // Committing a step does not close it; it is still among the open ones below.
    session.CommitUndoStep(TEditorSessionChange::Create({escImage}));
    session.PushUndoStep(TUndoPushOptions(UndoPictureDocuments, "drugi"));
    // The hook ran for the closed step and for both open ones, but not for the step pushed before
    // it was set.
    EXPECT_EQ(opened, 3);
    ASSERT_TRUE(session.HasOpenUndoSteps());
    ASSERT_EQ(session.OpenUndoSteps().size(), 2u);
    EXPECT_EQ(session.OpenUndoSteps()[0]->Description, "pierwszy");
    EXPECT_EQ(session.OpenUndoSteps()[1]->Description, "drugi");
    // A new undo step empties the redo stack, so a discard has to put the old redo states back as
    // well as drop the new steps.
    EXPECT_EQ(session.RedoManager().Count(), 0);

    const TEditorSessionChange change = session.DiscardOpenUndoSteps();
    EXPECT_TRUE(change.Affects({escHistory}));
    EXPECT_TRUE(change.Affects({escMetadata}));
    EXPECT_FALSE(session.HasOpenUndoSteps());
    EXPECT_FALSE(session.Modified());
    // What remains is the step pushed without a hook and the closed one.
    EXPECT_EQ(session.UndoManager().Count(), 2);
    EXPECT_EQ(session.UndoManager().Newest()->Description, "wczesniejszy");
    ASSERT_EQ(session.RedoManager().Count(), 1);
    EXPECT_EQ(session.RedoManager().Newest()->Description, "ponow");
    // The live state is the caller's to write back.
    EXPECT_EQ(session.Image().GetPixel(1, 1), 2);

    // A step taken back is no longer open; closed steps stay.
    session.PushUndoStep("cofniety");
    session.TakeBackUndoStep();
    EXPECT_FALSE(session.HasOpenUndoSteps());
    session.PushUndoStep("wyczyszczony");
    (void)session.ClearHistory();
    EXPECT_FALSE(session.HasOpenUndoSteps());
    session.PushUndoStep("zostaje");
    session.CloseUndoSteps();
    EXPECT_FALSE(session.HasOpenUndoSteps());
    // With nothing open the discard reports history alone, without the metadata part seen above,
    // and leaves the closed step on the stack.
    EXPECT_EQ(session.DiscardOpenUndoSteps().Parts(), TEditorSessionChangeParts({escHistory}));
    EXPECT_EQ(session.UndoManager().Newest()->Description, "zostaje");
}

TEST(EditorSessionNotice, SettersReportARealChangeWithItsPart)
{
    struct Case {
        const char* What;
        std::function<void(TEditorSession&)> Set;
        TEditorSessionChangePart Part;
    };
    // Every value here differs from the session's start value, otherwise no notice would come.
    // Several setters share a part: the slots, the registers and the active slot all report the
    // palette.
    const Case cases[] = {
        {"modified", [](TEditorSession& s) { s.SetModified(true); }, escMetadata},
        {"file name", [](TEditorSession& s) { s.SetCurrentFileName("a.orv"); }, escMetadata},
        {"palette slots", [](TEditorSession& s) { s.SetPaletteSlots({1, 2, 3, 4}); }, escPalette},
        {"mode", [](TEditorSession& s) { s.SetGraphicsMode(agmHiresChar); }, escMode},
        {"registers",
         [](TEditorSession& s) {
             TAtariColorRegisters registers = DefaultColorRegisters();
             // Flipping one bit gives a value that is sure to differ from the default, whatever
             // that is.
             registers.Values[0] ^= 2;
             s.SetColorRegisters(registers);
         },
         escPalette},
        {"pixel aspect", [](TEditorSession& s) { s.SetProportionalPixels(true); }, escGeometry},
        {"screen geometry", [](TEditorSession& s) { s.SetScreenGeometry({TPmgScreenWidthMode::pswWide, 8, 0, 0, 0}); },
         escGeometry},
        {"tile width", [](TEditorSession& s) { s.SetTileWidth(16); }, escGeometry},
        {"tile height", [](TEditorSession& s) { s.SetTileHeight(4); }, escGeometry},
        {"active slot", [](TEditorSession& s) { s.SetActiveSlot(3); }, escPalette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TEditorSession session(8, 4);
        TNoticeLog log(session);
        c.Set(session);
        c.Set(session); // the same value again changes nothing
        // Must stop the test on failure, since the next lines read the first notice.
        ASSERT_EQ(log.Notices.size(), 1u);
        EXPECT_EQ(log.Notices[0].Parts(), TEditorSessionChangeParts{c.Part});
        EXPECT_FALSE(log.Notices[0].HasRegion());
    }
}

TEST(EditorSessionNotice, OperationsSendWhatTheyReturnOnce)
{
    TEditorDocumentSettings settings;
    settings.GraphicsMode = agmHiresChar;
    const std::function<TEditorSessionChange(TEditorSession&)> operations[] = {
        [](TEditorSession& s) { return s.BindLiveDocument(); },
        [&](TEditorSession& s) { return s.AdoptLoadedDocument(settings, "b.orv"); },
        [](TEditorSession& s) { return s.ClearHistory(); },
        [](TEditorSession& s) { return s.SetDocumentMetadata("c.orv", true); },
    };
    for (const auto& operation : operations) {
        TEditorSession session(8, 4);
        TNoticeLog log(session);
        const TEditorSessionChange change = operation(session);
        // Loading sets many fields at once, yet observers hear one notice with the same parts as
        // the returned change.
        ASSERT_EQ(log.Notices.size(), 1u);
        EXPECT_EQ(log.Notices[0].Parts(), change.Parts());
        EXPECT_FALSE(change.Parts().IsEmpty());
    }

    // Undo steps are reported by the command that makes them, not one by one.
    TEditorSession session(8, 4);
    // A fresh log for the silent calls: two pushes and one taken back leave one step and no
    // notice.
    TNoticeLog log(session);
    session.PushUndoStep("krok");
    session.PushUndoStep("drugi");
    session.TakeBackUndoStep();
    EXPECT_TRUE(log.Notices.empty());
    EXPECT_EQ(session.UndoManager().Count(), 1);
}

TEST(EditorSessionNotice, SubscribingAndUnsubscribingDuringANotice)
{
    TEditorSession session(8, 4);
    std::vector<std::string> calls;
    // The callbacks below reach these handles by reference, so the handles are declared first and
    // stay empty until assigned.
    TEditorSessionSubscription self, other, late;
    bool subscribeLate = true;
    TEditorSessionSubscription another = session.Subscribe([&](const TEditorSessionChange&) {
        calls.push_back("B");
        // This also runs in the second notice, when the handle has already been released, so
        // unsubscribing twice has to be harmless.
        other.Unsubscribe(); // C, subscribed after B, is not called any more
        if (subscribeLate) late = session.Subscribe([&](const TEditorSessionChange&) { calls.push_back("D"); });
        // Keeps the second notice from subscribing another D.
        subscribeLate = false;
    });
    self = session.Subscribe([&](const TEditorSessionChange&) {
        calls.push_back("A");
        // An observer may remove itself from inside its own call. A is heard in the first notice
        // and missing from the second.
        self.Unsubscribe();
    });
    other = session.Subscribe([&](const TEditorSessionChange&) { calls.push_back("C"); });

    session.SetModified(true);
    session.SetModified(false);
    // D joined during the first notice and hears only from the second.
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "A", "B", "D"}));

    // A moved handle keeps the subscription; a handle may outlive its session.
    TEditorSessionSubscription moved = std::move(another);
    // The moved-from handle no longer owns the subscription, so this call must leave B connected.
    // D is dropped next, which leaves B as the one observer still to be heard.
    another.Unsubscribe();
    late.Unsubscribe();
    calls.clear();
    session.SetModified(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"B"}));
    {
        TEditorSession shortLived(8, 4);
        late = shortLived.Subscribe([&](const TEditorSessionChange&) { calls.push_back("E"); });
    }
    // The session is already destroyed here, so the handle must notice that and not reach into it.
    late.Unsubscribe();
}

// A throwing view keeps neither the change nor the other views from happening.
TEST(EditorSessionNotice, ThrowingObserversDoNotStopTheOthers)
{
    TEditorSession session(8, 4);
    int heard = 0;
    // The throwing observers stand before and between the counting ones, so stopping at either
    // exception would leave the count below 2. The setter passes on the first exception after
    // everyone has been called; the second one is dropped, and the new tile width stays in place.
    const auto first = session.Subscribe([](const TEditorSessionChange&) { throw Exception("pierwszy"); });
    const auto second = session.Subscribe([&](const TEditorSessionChange&) { ++heard; });
    const auto third = session.Subscribe([](const TEditorSessionChange&) { throw Exception("drugi"); });
    const auto fourth = session.Subscribe([&](const TEditorSessionChange&) { ++heard; });
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { session.SetTileWidth(16); }, "pierwszy"));
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(session.TileWidth(), 16);
}

} // namespace
} // namespace orvik

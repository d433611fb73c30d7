#include "model/EditorSession.h"

#include "model/ThrowsMessage.h"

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
    const TRect empty[] = {{5, 5, 5, 10}, {5, 5, 10, 4}, {0, 0, 0, 0}};
    for (const TRect& r : empty) EXPECT_FALSE(TEditorSessionChange::ForRegion({escImage}, r).HasRegion());

    const TEditorSessionChange change = TEditorSessionChange::Create({escDli, escPmg});
    EXPECT_TRUE(change.Affects({escPmg, escHistory}));
    EXPECT_FALSE(change.Affects({escHistory}));
    EXPECT_FALSE(change.Affects({}));
    EXPECT_EQ(change.Parts().Bits(), (1u << 4) | (1u << 5));
}

TEST(EditorSession, CreationChecksTheSize)
{
    const std::pair<int, int> sizes[] = {{0, 192}, {160, 0}, {-1, -1}};
    for (const auto& [w, h] : sizes)
        EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { TEditorSession(w, h); },
                                                                "Rozmiar dokumentu sesji musi byc dodatni."));
}

TEST(EditorSession, StartValues)
{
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
    session.SetModified(true);
    TEditorDocumentSettings settings;
    settings.GraphicsMode = agmHiresChar;
    settings.TileWidth = 16;
    settings.ScreenGeometry.OverscanTop = 8;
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

    session.UndoManager().Push(session.LiveDocument(), false, {}, TUndoDocuments{});
    session.RedoManager().Push(session.LiveDocument(), false, {}, TUndoDocuments{});
    EXPECT_EQ(session.ClearHistory().Parts(), TEditorSessionChangeParts{escHistory});
    EXPECT_EQ(session.UndoManager().Count() + session.RedoManager().Count(), 0);
}

TEST(EditorSession, BoundContextSeesTheLiveFields)
{
    TEditorSession session(160, 192);
    EXPECT_EQ(session.BindLiveDocument().Parts(), TEditorSessionChangeParts{escScreenContext});
    TActiveScreenContext& context = session.ActiveScreenContext();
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
        session.DliProgram().Add();
        session.SetActiveSlot(2);
        session.SetSelection(TSelectionRegion::Rectangle({1, 1, 3, 3}));
        session.SetSelectedWorldMapId(5);
        context.CaptureBoundScreen(nullptr);
        session.UndoManager().PushWithRegion(session.LiveDocument(), c.Documents);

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

    auto push = [&](TUndoManager& AManager) {
        context.CaptureBoundScreen(nullptr);
        AManager.PushWithRegion(session.LiveDocument(), UndoProjectDocuments);
    };
    auto restore = [&](const TUndoState& AState) { session.RestoreUndoState(AState); };

    push(session.UndoManager());
    context.ActivateBoundScreen(2);
    session.Image().SetPixel(1, 1, 2);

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
    EXPECT_EQ(context.Project().FindScreenById(2)->Image().GetPixel(1, 1), 2);
}

} // namespace
} // namespace orvik

/*
 * Pins down how a project of screens and world maps hands out ids, copies itself, keeps shared
 * character sets equal and checks map cells, and then how an active-screen context moves screens
 * in and out of a live document. Project tests build their state by hand and compare exact
 * messages, counters and revisions, so a changed text or an extra revision step fails them.
 * Refused calls are followed by checks that earlier state survived. Context tests depend on order:
 * a live document is bound first, a default screen is made from it, and then switching captures
 * the live values into the old screen before loading the new one. Two fixtures supply the linked
 * screens and the bound document.
 */
#include "model/ScreenWorldModel.h"

#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ThrowsMessage.h"
#include "model/TileGraphics.h"

#include <functional>

namespace orvik {
namespace {

using enum TAtariGraphicsMode;

TEST(ScreenWorldProject, IdsAndCounters)
{
    TScreenWorldProject project;
    EXPECT_EQ(project.AddScreen("a", 8, 8).Id(), 1u);
    EXPECT_EQ(project.AddScreen("b", 8, 8).Id(), 2u);
    // An explicit id above the counter pulls the counter past it: taking 10 makes 11 the next
    // automatic id.
    project.AddScreenWithId(10, "c", 8, 8);
    EXPECT_EQ(project.AddScreen("d", 8, 8).Id(), 11u);
    project.AddScreenWithId(5, "e", 8, 8);
    // Screen "d" took 11, so the counter stands at 12. The explicit 5 lies below it and must not
    // pull it back, or later automatic ids would collide with existing ones.
    EXPECT_EQ(project.NextScreenId(), 12u);

    const std::pair<std::uint32_t, std::string> refused[] = {
        {0, "Nieprawidlowy lub powtorzony Id ekranu: 0."}, {10, "Nieprawidlowy lub powtorzony Id ekranu: 10."}};
    // The init-capture gives the lambda its own reference to the id, so it does not rely on
    // implicit capture of a structured binding, which not every compiler accepts.
    for (const auto& [id, message] : refused)
        EXPECT_TRUE(
            ThrowsMessage<EScreenWorldError>([&, &id = id] { project.AddScreenWithId(id, "x", 8, 8); }, message));
    // The id is taken before the screen is made and stays used when making it fails.
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.AddScreen("x", 0, 8); },
                                                 "Rozmiar ekranu musi byc wiekszy od zera."));
    EXPECT_EQ(project.ScreenCount(), 5);
    // The refused explicit ids 0 and 10 did not move the counter, but the failed zero-width screen
    // used up 12, leaving 13.
    EXPECT_EQ(project.NextScreenId(), 13u);

    EXPECT_EQ(project.AddMap("m", 2, 2).Id(), 1u);
    project.AddMapWithId(7, "n", 1, 1);
    EXPECT_EQ(project.AddMap("o", 1, 1).Id(), 8u);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.AddMapWithId(7, "x", 1, 1); },
                                                 "Nieprawidlowy lub powtorzony Id mapy: 7."));
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.AddMap("x", 0, 1); },
                                                 "Nieprawidlowy rozmiar mapy swiata: 0x1."));
    // Maps follow the same rule on a counter of their own: "o" got 8, the failed 0x1 map used 9,
    // and the repeated id 7 used nothing.
    EXPECT_EQ(project.NextMapId(), 10u);

    // GetScreen and GetMap take zero-based positions, not ids. Five screens occupy 0 to 4, so 5 is
    // the first position refused even though a screen with id 5 exists.
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.GetScreen(5); }, "Ekran poza zakresem: 5."));
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.GetMap(-1); }, "Mapa poza zakresem: -1."));
    // Lookup by id answers a miss with null instead of throwing, and 0 never names a screen
    // because it is refused as an id.
    EXPECT_EQ(project.FindScreenById(0), nullptr);
    EXPECT_EQ(project.FindScreenById(10)->Name(), "c");

    // Clear also restarts the screen numbering, so ids kept from before it may name different
    // screens afterwards.
    project.Clear();
    EXPECT_EQ(project.AddScreen("a", 8, 8).Id(), 1u);
}

TEST(ScreenWorldProject, ExhaustedCountersHandOutNothing)
{
    TScreenWorldProject project;
    // The last id below $FFFFFFFF is handed out; taking $FFFFFFFF wraps the counter and is refused.
    project.AddScreenWithId(0xFFFFFFFDu, "x", 8, 8);
    EXPECT_EQ(project.AddScreen("last", 8, 8).Id(), 0xFFFFFFFEu);
    // Deleting a screen does not return its id to the counter. It also leaves "last" at position
    // 0, which the duplicate call below uses as its source.
    project.DeleteScreenById(0xFFFFFFFDu);
    // For maps the explicit $FFFFFFFF is accepted and wraps the counter to 0 at once, so the next
    // automatic map id is already refused.
    project.AddMapWithId(0xFFFFFFFFu, "last", 1, 1);
    // The calls run in table order. The first AddScreen takes $FFFFFFFF and wraps the screen
    // counter to 0; DuplicateScreen then meets a counter that is already exhausted. Both must give
    // the same message.
    const std::pair<std::function<void()>, std::string> calls[] = {
        {[&] { project.AddScreen("x", 8, 8); }, "Wyczerpano identyfikatory ekranow."},
        {[&] { project.DuplicateScreen(&project.GetScreen(0), "x"); }, "Wyczerpano identyfikatory ekranow."},
        {[&] { project.AddMap("x", 1, 1); }, "Wyczerpano identyfikatory map."},
    };
    for (const auto& [call, message] : calls) EXPECT_TRUE(ThrowsMessage<EScreenWorldError>(call, message));
    // Zero is the exhausted state, and it must persist through further refused calls; counting on
    // from 0 would hand out 1 again.
    EXPECT_EQ(project.NextScreenId(), 0u);
    // An explicit id below the end does not revive the counter.
    project.AddScreenWithId(3, "three", 8, 8);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.AddScreen("x", 8, 8); },
                                                 "Wyczerpano identyfikatory ekranow."));
    // The survivors are "last" and "three"; none of the refused calls left a half-made screen
    // behind.
    EXPECT_EQ(project.ScreenCount(), 2);
    EXPECT_EQ(project.MapCount(), 1);
}

TEST(ScreenWorldProject, DuplicatesAreDetachedCopies)
{
    TScreenWorldProject project;
    TScreenDocument& source = project.AddScreen("a", 16, 8);
    source.CharacterDocument().AddCharacterSet().SetByte(0, 0x11);
    source.Image().SetPixel(3, 3, 2);
    const std::uint32_t group = project.CreateSharedCharacterSet(source.Id(), 0);
    EXPECT_EQ(group, 1u);
    // Asking again for a set that already belongs to a group returns that group instead of opening
    // a second one.
    EXPECT_EQ(project.CreateSharedCharacterSet(source.Id(), 0), group);

    // The source reference is read again after this call, so adding a screen to the project must
    // not move the existing ones in memory.
    TScreenDocument& copy = project.DuplicateScreen(&source, "kopia");
    EXPECT_EQ(copy.Id(), 2u);
    EXPECT_EQ(copy.Name(), "kopia");
    EXPECT_EQ(copy.Image().GetPixel(3, 3), 2);
    EXPECT_EQ(copy.CharacterDocument().GetCharacterSet(0).GetByte(0), 0x11);
    // The duplicate keeps the bytes but leaves the group. Otherwise an edit of the original's set
    // would also rewrite the copy.
    EXPECT_EQ(copy.CharacterDocument().GetCharacterSet(0).SharedGroupId(), 0u);
    EXPECT_EQ(project.GetScreen(0).CharacterDocument().GetCharacterSet(0).SharedGroupId(), group);
    // A copy starts at a later revision than its source, so the two cannot be taken for the same
    // state by revision alone.
    EXPECT_GT(copy.Revision(), source.Revision());
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.DuplicateScreen(nullptr, "x"); },
                                                 "Brak ekranu do zduplikowania."));

    TWorldMap& map = project.AddMap("swiat", 2, 1);
    map.SetDescription("opis");
    // The arguments are column, row and screen id. On this 2x1 map the cell 1,0 is the last one.
    map.SetScreenId(1, 0, 1);
    TWorldMap& mapCopy = project.DuplicateMap(&map, "drugi");
    EXPECT_EQ(mapCopy.Id(), 2u);
    EXPECT_EQ(mapCopy.Name(), "drugi");
    EXPECT_EQ(mapCopy.GetScreenId(1, 0), 1u);
    EXPECT_EQ(mapCopy.Revision(), 2u);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.DuplicateMap(nullptr, "x"); },
                                                 "Brak mapy do zduplikowania."));
}

TEST(ScreenWorldProject, DeletingAScreenEmptiesItsMapCells)
{
    TScreenWorldProject project;
    project.AddScreen("a", 8, 8);
    project.AddScreen("b", 8, 8);
    TWorldMap& first = project.AddMap("m1", 2, 2);
    TWorldMap& second = project.AddMap("m2", 1, 1);
    first.SetScreenId(0, 0, 2);
    first.SetScreenId(1, 1, 2);
    first.SetScreenId(1, 0, 1);
    second.SetScreenId(0, 0, 2);
    // Usage is counted by cell across the whole project: two cells of the first map and one of the
    // second.
    EXPECT_EQ(project.ScreenUsageCount(2), 3);

    EXPECT_TRUE(project.DeleteScreenById(2));
    // Deleting an id that is already gone, or 0, reports false and does not throw.
    EXPECT_FALSE(project.DeleteScreenById(2));
    EXPECT_FALSE(project.DeleteScreenById(0));
    EXPECT_EQ(project.ScreenUsageCount(2), 0);
    // Only cells naming the deleted screen are emptied; the cell holding screen 1 keeps its
    // reference.
    EXPECT_EQ(first.GetScreenId(1, 0), 1u);
    EXPECT_EQ(project.ScreenCount(), 1);
    // Map ids are separate from screen ids, so 1 here names the first map. The reference to that
    // map must not be used after this line.
    EXPECT_TRUE(project.DeleteMapById(1));
    EXPECT_FALSE(project.DeleteMapById(1));
    EXPECT_EQ(project.MapCount(), 1);
}

TEST(ScreenWorldProject, AssignMakesAnIndependentCopy)
{
    TScreenWorldProject source;
    TScreenDocument& screen = source.AddScreenWithId(4, "a", 8, 8);
    screen.Image().SetPixel(1, 1, 3);
    screen.SetDescription("d");
    source.AddMap("m", 2, 2).SetScreenId(0, 0, 4);
    screen.CharacterDocument().AddCharacterSet();
    source.CreateSharedCharacterSet(4, 0);

    TScreenWorldProject copy;
    // This screen has to disappear: Assign replaces the content of the target and does not merge
    // into it.
    copy.AddScreen("old", 8, 8);
    copy.Assign(&source);
    ASSERT_EQ(copy.ScreenCount(), 1);
    EXPECT_EQ(copy.GetScreen(0).Id(), 4u);
    // Unlike DuplicateScreen, Assign keeps ids and revisions as they were, so map cells still find
    // their screens.
    EXPECT_EQ(copy.GetScreen(0).Revision(), screen.Revision());
    EXPECT_EQ(copy.GetScreen(0).Image().GetPixel(1, 1), 3);
    EXPECT_EQ(copy.GetMap(0).GetScreenId(0, 0), 4u);
    // The counters are carried over too. The source held screen 4, map 1 and group 1, which gives
    // 5, 2 and 2.
    EXPECT_EQ(copy.NextScreenId(), 5u);
    EXPECT_EQ(copy.NextMapId(), 2u);
    EXPECT_EQ(copy.NextSharedCharacterSetId(), 2u);

    copy.GetScreen(0).Image().SetPixel(1, 1, 0);
    EXPECT_EQ(screen.Image().GetPixel(1, 1), 3);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { copy.Assign(nullptr); },
                                                 "Brak zrodlowego projektu ekranow i map."));
    // The null source is refused before the old content is dropped.
    EXPECT_EQ(copy.ScreenCount(), 1);
}

// Screen A's set 1 and screen B's set 0 share a group; B is in a character mode, its one cell
// narrower than its picture.
struct TSharedFixture {
    TScreenWorldProject Project;
    // Both pointers refer to screens owned by Project and hold only while those screens remain in
    // it.
    TScreenDocument* A;
    TScreenDocument* B;
    std::uint32_t Group;

    TSharedFixture()
    {
        A = &Project.AddScreen("A", 4, 8);
        B = &Project.AddScreen("B", 8, 8);
        // Set 0 stays outside the group, so the shared set sits at index 1 in A and index 0 in B,
        // and code that mixes up the two indices is noticed.
        A->CharacterDocument().AddCharacterSet();
        A->CharacterDocument().AddCharacterSet().SetByte(0, 0xC0); // character 0, top row, pixel 0 = 3
        B->CharacterDocument().AddCharacterSet();
        B->CharacterDocument().Screen().Resize(1, 1);
        B->SetGraphicsMode(agmFiveColorChar);
        // The group has to exist before B can join it. Linking then copies the group's bytes into
        // B's set, replacing its blank content.
        Group = Project.CreateSharedCharacterSet(A->Id(), 1);
        Project.LinkCharacterSet(B->Id(), 0, Group);
    }
};

TEST(ScreenWorldProject, LinkedSetsFollowTheirGroup)
{
    TSharedFixture f;
    // This reference is held across the propagation below, so the set has to be updated in place,
    // not replaced by another object.
    const TCharacterSet& linked = f.B->CharacterDocument().GetCharacterSet(0);
    EXPECT_EQ(linked.SharedGroupId(), f.Group);
    EXPECT_EQ(linked.GetByte(0), 0xC0);

    // A later change of A's set reaches B through a capture of A, and B's image is drawn again.
    TLiveDocument live(4, 8);
    // The live document starts from A's own image, mask and character sets, so the byte written
    // below is the only difference in the sets that the capture brings.
    live.Image = f.A->Image();
    live.Mask = f.A->Mask();
    live.Settings = {};
    live.CharacterDocument.Assign(&f.A->CharacterDocument());
    // Pixels take two bits each: $C0 is 11 00 00 00 and $40 is 01 00 00 00, so pixel 0 of the top
    // row goes from 3 to 1.
    live.CharacterDocument.GetCharacterSet(1).SetByte(0, 0x40);
    f.A->Capture(&live);
    const std::uint32_t revisionB = f.B->Revision();
    // The 7 was there beforehand and has to remain, since propagation appends ids to the caller's
    // list and does not clear it.
    std::vector<std::uint32_t> changed{7};
    f.Project.PropagateSharedCharacterSets(f.A, &changed);
    EXPECT_EQ(changed, (std::vector<std::uint32_t>{7, f.B->Id()}));
    EXPECT_EQ(linked.GetByte(0), 0x40);
    EXPECT_EQ(f.B->Image().GetPixel(0, 0), 1);
    EXPECT_EQ(f.B->Image().MaxPixelValue(), MaxPixelValueForMode(agmFiveColorChar));
    // The picture is drawn at the character screen's size and the mask follows it.
    EXPECT_EQ(f.B->Image().Width(), 4);
    EXPECT_EQ(f.B->Mask().Width(), 4);
    EXPECT_EQ(f.B->Mask().Height(), 8);
    // Set, image and mask all changed, yet B's revision moves by exactly one.
    EXPECT_EQ(f.B->Revision(), revisionB + 1);

    // Running the propagation again with nothing new must not list B a second time.
    f.Project.PropagateSharedCharacterSets(f.A, &changed);
    EXPECT_EQ(changed.size(), 2u);

    f.Project.LinkCharacterSet(f.B->Id(), 0, 0); // group 0 unlinks
    EXPECT_EQ(linked.SharedGroupId(), 0u);
}

TEST(ScreenWorldProject, SharedSetErrorsChangeNothing)
{
    TSharedFixture f;
    const std::uint32_t revisionB = f.B->Revision();
    // The calls cover an unknown screen, an index past B's single set, a negative index and an
    // unknown group.
    const std::pair<std::function<void()>, std::string> calls[] = {
        {[&] { f.Project.CreateSharedCharacterSet(99, 0); }, "Nie istnieje ekran o Id 99."},
        {[&] { f.Project.CreateSharedCharacterSet(f.B->Id(), 1); }, "Charset poza zakresem: 1."},
        {[&] { f.Project.LinkCharacterSet(f.B->Id(), -1, f.Group); }, "Charset poza zakresem: -1."},
        {[&] { f.Project.LinkCharacterSet(f.B->Id(), 0, 55); }, "Nie istnieje wspoldzielony charset #55."},
        {[&] { f.Project.UnlinkCharacterSet(99, 0); }, "Nie istnieje ekran o Id 99."},
    };
    for (const auto& [call, message] : calls) EXPECT_TRUE(ThrowsMessage<EScreenWorldError>(call, message));
    // Each check has to come before the first write, because a late refusal would leave a new
    // revision or a lost group behind.
    EXPECT_EQ(f.B->Revision(), revisionB);
    EXPECT_EQ(f.B->CharacterDocument().GetCharacterSet(0).SharedGroupId(), f.Group);
}

TEST(ScreenWorldProject, NormalizeBringsGroupsInLineWithTheirFirstMember)
{
    TSharedFixture f;
    // Writing directly to the set bypasses propagation, which is how two members of one group can
    // differ at all.
    f.B->CharacterDocument().GetCharacterSet(0).SetByte(5, 0x77); // drifted apart, as read from a file
    f.A->CharacterDocument().GetCharacterSet(0).SetSharedGroupId(40);
    f.Project.NormalizeSharedCharacterSets();
    // A comes first in the project, so the 0 in its set 1 overwrites B's $77.
    EXPECT_EQ(f.B->CharacterDocument().GetCharacterSet(0).GetByte(5), 0);
    EXPECT_EQ(f.B->CharacterDocument().GetCharacterSet(0).SharedGroupId(), f.Group);
    // The counter is raised past the highest group id in use, here 40, so a new group cannot join
    // an old one by accident.
    EXPECT_EQ(f.Project.NextSharedCharacterSetId(), 41u);

    // With $FFFFFFFF in use there is no higher id left. That is found before any bytes are
    // aligned, so B keeps its $77.
    f.A->CharacterDocument().GetCharacterSet(0).SetSharedGroupId(0xFFFFFFFFu);
    f.B->CharacterDocument().GetCharacterSet(0).SetByte(5, 0x77);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { f.Project.NormalizeSharedCharacterSets(); },
                                                 "Wyczerpano identyfikatory wspoldzielonych charsetow."));
    EXPECT_EQ(f.B->CharacterDocument().GetCharacterSet(0).GetByte(5), 0x77);
}

TEST(ScreenWorldProject, PlaceScreenNeedsOneOutputSizePerMap)
{
    TScreenWorldProject project;
    const std::uint32_t narrow = project.AddScreen("160", 160, 192).Id();
    const std::uint32_t wide = project.AddScreen("320", 320, 192).Id();
    const std::uint32_t alsoNarrow = project.AddScreen("160b", 160, 192).Id();
    TWorldMap& map = project.AddMap("m", 2, 2);
    project.PlaceScreen(&map, 0, 0, wide);

    const std::string mismatch = "Ekrany na jednej mapie musza miec identyczny rozmiar wynikowy.";
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.PlaceScreen(&map, 1, 0, narrow); }, mismatch));
    // Replacing the map's only screen is refused as well: the size held by the target cell still
    // counts in the comparison.
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.PlaceScreen(&map, 0, 0, narrow); }, mismatch));
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.PlaceScreen(&map, 1, 0, 77); },
                                                 "Nie istnieje ekran o Id 77."));
    TWorldMap foreign(1, "f", 1, 1);
    // Ownership is checked even when the id is 0 and the call would merely empty a cell. A map
    // built outside the project is refused just like null.
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.PlaceScreen(&foreign, 0, 0, 0); },
                                                 "Mapa nie nalezy do projektu."));
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.PlaceScreen(nullptr, 0, 0, 0); },
                                                 "Mapa nie nalezy do projektu."));
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { project.PlaceScreen(&map, 2, 0, 0); },
                                                 "Komorka mapy swiata poza zakresem: 2,0."));
    EXPECT_EQ(map.GetScreenId(0, 0), wide);

    // Id 0 empties the cell. With no screen left on the map its size is open again, so the
    // 160-wide screens now fit.
    project.PlaceScreen(&map, 0, 0, 0);
    project.PlaceScreen(&map, 0, 0, narrow);
    project.PlaceScreen(&map, 1, 1, alsoNarrow);
    EXPECT_EQ(map.CountScreenUsages(narrow) + map.CountScreenUsages(alsoNarrow), 2);
    // A cell naming a screen that no longer exists does not block placing.
    map.SetScreenId(1, 0, 99);
    // SetScreenId accepted 99 without asking the project. Such a cell has no size to compare, so
    // it is passed over here.
    project.PlaceScreen(&map, 0, 1, narrow);
}

TEST(ScreenWorldProject, ValidateReportsEachProblemPerMap)
{
    TScreenWorldProject project;
    project.AddScreen("maly", 160, 192);
    project.AddScreen("duzy", 320, 192);
    TWorldMap& first = project.AddMap("pierwsza", 3, 1);
    // Cells are filled with SetScreenId because PlaceScreen would refuse this mix. The first
    // screen found, 160 wide, sets the size: cell 1,0 names no screen and cell 2,0 is 320 wide,
    // which gives two issues.
    first.SetScreenId(0, 0, 1);
    first.SetScreenId(1, 0, 7);
    first.SetScreenId(2, 0, 2);
    TWorldMap& second = project.AddMap("druga", 1, 1);
    second.SetScreenId(0, 0, 2); // its own reference size

    // The old entry must be gone afterwards: Validate starts the list anew, unlike the propagation
    // list, which is appended to.
    std::vector<std::string> issues{"stale"};
    EXPECT_FALSE(project.Validate(&issues));
    EXPECT_EQ(issues, (std::vector<std::string>{"Mapa pierwsza: brak ekranu 7 w komorce 1,0.",
                                                "Mapa pierwsza: ekran duzy ma niezgodny rozmiar wynikowy."}));
    // The list is optional for callers that need just the verdict.
    EXPECT_FALSE(project.Validate(nullptr));
    first.Clear();
    EXPECT_TRUE(project.Validate(&issues));
    EXPECT_TRUE(issues.empty());
}

// ---------------------------------------------------------------------------------------------

// Stands in for the session's live documents and settings.
struct TBoundContext {
    TLiveDocument Live{8, 8};
    // These references are shorthands into Live, so Live has to be declared before them; members
    // are initialised in declaration order.
    TPixelImage& Image = Live.Image;
    std::int32_t& TileWidth = Live.Settings.TileWidth;
    std::int32_t& TileHeight = Live.Settings.TileHeight;
    TAtariGraphicsMode& Mode = Live.Settings.GraphicsMode;
    // The context is itself a member of the live document that it gets bound to.
    TActiveScreenContext& Context = Live.ActiveScreenContext;
    int Notifications = 0;

    TBoundContext()
    {
        Live.Settings.ScreenGeometry = {};
        Context.BindLiveDocument(&Live);
        // The handler captures this, so the fixture must stay at one address while the context can
        // still call it.
        Context.SetOnActiveScreenChanged([this](TActiveScreenContext&) { ++Notifications; });
    }
};

TEST(ActiveScreenContext, UnboundDefaultsAndScreenValues)
{
    // With neither a live document nor an active screen, plain values fall back to defaults while
    // pointers come back null, so callers must test the pointers.
    TActiveScreenContext context;
    EXPECT_FALSE(context.LiveDocumentBound());
    EXPECT_EQ(context.CurrentTileWidth(), 8);
    EXPECT_EQ(context.CurrentGraphicsMode(), agmFourColorWide);
    EXPECT_EQ(context.CurrentScreenGeometry(), DefaultScreenGeometry(160, 2));
    EXPECT_EQ(context.CurrentPaletteSlots(), (TFourColorSlots{0, 0, 0, 0}));
    EXPECT_EQ(context.CurrentColorRegisters(), DefaultColorRegisters());
    EXPECT_EQ(context.CurrentImage(), nullptr);
    EXPECT_EQ(context.CurrentDliAutomations(), nullptr);
    EXPECT_EQ(context.ActiveScreen(), nullptr);

    TLiveDocument live(16, 4);
    // Positional initialisation: the values have to follow the field order of the settings. The
    // last two are tile width 4 and tile height 0.
    live.Settings = {{1, 2, 3, 4}, agmGtiaNineColor, DefaultColorRegisters(), true, {}, 4, 0};
    context.ResetDefaultScreen("start", &live);
    EXPECT_EQ(context.ActiveScreenId(), 1u);
    // Without a bound document the active screen's stored data is handed out directly, not a copy.
    EXPECT_EQ(context.CurrentImage(), &context.ActiveScreen()->Image());
    EXPECT_EQ(context.CurrentDliAutomations(), &context.ActiveScreen()->DliAutomations());
    EXPECT_EQ(context.CurrentGraphicsMode(), agmGtiaNineColor);
    // The height of 0 given above is raised to 1, so a tile never has zero rows.
    EXPECT_EQ(context.CurrentTileHeight(), 1);
    EXPECT_TRUE(context.CurrentProportionalPixels());

    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { context.ResetDefaultScreen("x", nullptr); },
                                                 "Brak dokumentu dla domyslnego ekranu."));
    // The image stays 16x4 while the mask becomes 16x5. The reset is refused before the existing
    // default screen is touched, as the name check below shows.
    live.Mask.Resize(16, 5, true);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { context.ResetDefaultScreen("x", &live); },
                                                 "Obraz i maska ekranu maja rozne rozmiary."));
    EXPECT_EQ(context.ActiveScreen()->Name(), "start");

    const std::string unbound = "Brak powiazanego dokumentu ekranu.";
    // A missing binding is reported ahead of any fault in the arguments: id 5 does not exist
    // either, yet the message is about the document.
    const std::function<void()> boundOnly[] = {
        [&] { context.ResetDefaultBoundScreen("x"); },
        [&] { context.CaptureBoundScreen(nullptr); },
        [&] { context.ActivateBoundScreen(5); },
        [&] { context.AdoptLoadedProject(1, true); },
    };
    for (const auto& call : boundOnly) EXPECT_TRUE(ThrowsMessage<EScreenWorldError>(call, unbound));
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { context.BindLiveDocument(nullptr); },
                                                 "Nie mozna powiazac niepelnego dokumentu ekranu."));
    EXPECT_FALSE(context.LiveDocumentBound());
}

// The program the canvas draws: the live hand-made entries (not the screen's stored ones) with the
// active screen's automations merged in; the entries themselves while there is no automation.
TEST(ActiveScreenContext, TheDrawnProgramMergesTheLiveEntriesWithTheScreensAutomations)
{
    TBoundContext b;
    b.Context.ResetDefaultBoundScreen("start");
    b.Live.DliProgram.Add().Line = 1;
    b.Context.ActiveScreen()->DliProgram().Add().Line = 6;
    TDliColorProgram merged;
    // Without automations the result points at the live program itself. Later it points at the
    // caller's buffer, so that buffer must outlive the use of the result.
    EXPECT_EQ(b.Context.CurrentRenderDliProgram(nullptr, merged), &b.Live.DliProgram);

    TDliAutomation& gradient = b.Context.ActiveScreen()->DliAutomations().Add(TDliAutomationKind::dakColorGradient, "g");
    gradient.SetStartLine(2);
    gradient.SetEndLine(4);
    TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
    track.AddPoint(2, 0x20);
    track.AddPoint(4, 0x24);
    const TDliColorProgram* drawn = b.Context.CurrentRenderDliProgram(nullptr, merged);
    ASSERT_EQ(drawn, &merged);
    std::vector<int> lines;
    for (int i = 0; i < drawn->Count(); ++i) lines.push_back(drawn->GetEntry(i).Line);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4})) << "the live entry, then the gradient's lines";
    EXPECT_FALSE(drawn->GetEntry(0).RegisterMask.Contains(TAtariColorRegister::acrCOLBK));
    EXPECT_EQ(drawn->GetEntry(2).RegisterValues[TAtariColorRegister::acrCOLBK], 0x22);
}

TEST(ActiveScreenContext, BoundValuesWin)
{
    TBoundContext b;
    b.Context.ResetDefaultBoundScreen("start");
    // The write goes straight to the live settings with no capture, and the context must report it
    // at once.
    b.TileWidth = 12;
    b.Mode = agmHiresChar;
    EXPECT_EQ(b.Context.CurrentTileWidth(), 12);
    EXPECT_EQ(b.Context.CurrentGraphicsMode(), agmHiresChar);
    EXPECT_EQ(b.Context.CurrentImage(), &b.Image);
    // The layout agrees with the active screen's even though the mode was changed only in the live
    // settings.
    EXPECT_EQ(b.Context.CurrentCharacterLayout(), b.Context.ActiveScreen()->CharacterLayout());
    // Neither making the default screen nor editing live values counts as a change of active
    // screen.
    EXPECT_EQ(b.Notifications, 0);
}

TEST(ActiveScreenContext, SwitchingScreensCapturesAndRestores)
{
    TBoundContext b;
    b.Image.SetPixel(0, 0, 1);
    b.Context.ResetDefaultBoundScreen("first");
    TScreenDocument& second = b.Context.Project().AddScreen("second", 4, 2);
    // This goes directly into the stored screen and becomes visible in the live image only once
    // the screen is activated.
    second.Image().SetPixel(3, 1, 2);
    second.SetTileWidth(16);

    b.Image.SetPixel(0, 0, 3); // an edit of the first screen, still only live
    b.TileWidth = 70000;       // stored clamped
    EXPECT_TRUE(b.Context.ActivateBoundScreen(second.Id()));
    EXPECT_EQ(b.Context.ActiveScreenId(), second.Id());
    EXPECT_EQ(b.Notifications, 1);
    // The live image takes on the size of the new screen, shrinking from 8 pixels to 4.
    EXPECT_EQ(b.Image.Width(), 4);
    EXPECT_EQ(b.Image.GetPixel(3, 1), 2);
    EXPECT_EQ(b.TileWidth, 16);
    const TScreenDocument& first = b.Context.Project().GetScreen(0);
    // The stored pixel was 1 when the default screen was made; 3 proves that the live edit was
    // captured before the live image was overwritten.
    EXPECT_EQ(first.Image().GetPixel(0, 0), 3);
    EXPECT_EQ(first.TileWidth(), 65535);

    const std::uint32_t revision = second.Revision();
    // Activating the screen that is already active does nothing: no capture, no new revision and
    // no notification.
    EXPECT_FALSE(b.Context.ActivateBoundScreen(second.Id()));
    EXPECT_EQ(second.Revision(), revision);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { b.Context.ActivateBoundScreen(42); },
                                                 "Nie istnieje ekran o Id 42."));
    EXPECT_EQ(b.Context.ActiveScreenId(), second.Id());
    // The unknown id is refused before the capture step, so the active screen gains no revision
    // from a failed switch.
    EXPECT_EQ(second.Revision(), revision);
    EXPECT_EQ(b.Notifications, 1);
}

TEST(ActiveScreenContext, SwitchingWithoutAnActiveScreenIsRefused)
{
    TBoundContext b;
    b.Context.Project().AddScreen("lonely", 8, 8);
    // With no active screen the active id is 0, so asking for 0 changes nothing and returns false
    // instead of throwing.
    EXPECT_FALSE(b.Context.ActivateBoundScreen(0));
    // The target exists, but a switch first has to capture the live data into an active screen,
    // and none has been set.
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { b.Context.ActivateBoundScreen(1); }, "Brak aktywnego ekranu."));
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { b.Context.CaptureBoundScreen(nullptr); },
                                                 "Brak aktywnego ekranu."));
    EXPECT_EQ(b.Context.ActiveScreenId(), 0u);
}

TEST(ActiveScreenContext, AdoptLoadedProject)
{
    TBoundContext b;
    b.Context.ResetDefaultBoundScreen("first");
    TScreenWorldProject& project = b.Context.Project();
    // The duplicate gets id 2 and becomes active, so adopting screen 1 below is a real change.
    ASSERT_TRUE(b.Context.ActivateBoundScreen(project.DuplicateScreen(&project.GetScreen(0), "copy").Id()));
    EXPECT_EQ(b.Notifications, 1);

    b.Context.Project().GetScreen(0).SetTileHeight(24);
    // The flag decides whether the stored values are loaded into the live document. With false the
    // live tile height stays at 8 although screen 1 stores 24.
    b.Context.AdoptLoadedProject(1, false);
    EXPECT_EQ(b.TileHeight, 8);
    b.Context.AdoptLoadedProject(1, true);
    EXPECT_EQ(b.TileHeight, 24);
    EXPECT_EQ(b.Context.ActiveScreenId(), 1u);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { b.Context.AdoptLoadedProject(9, true); },
                                                 "Nie istnieje aktywny ekran o Id 9."));
    EXPECT_EQ(b.Context.ActiveScreenId(), 1u);
    // The single notification came from ActivateBoundScreen; adopting a project does not notify,
    // so its caller has to refresh whatever depends on the active screen.
    EXPECT_EQ(b.Notifications, 1);
}

} // namespace
} // namespace orvik

/*
 * Exercises a collection of guide lines in which a place, meaning orientation plus position, holds
 * at most one guide and ids are handed out by a rising counter. The tests drive it through adding,
 * moving, deleting, clearing, copying and clamping. Along the way they count change notifications,
 * because a call that alters nothing must stay silent and a bulk change must notify once. Refused
 * calls are checked for both their message and the unchanged contents.
 */
#include "model/CanvasGuides.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik {
namespace {

using enum TCanvasGuideOrientation;

// The handler captures this, so a copied Counted would go on incrementing the counter of the
// object it came from. The tests therefore build it in place as a local and use it there.
struct Counted {
    TCanvasGuideCollection Guides;
    int Notifications = 0;
    Counted()
    {
        Guides.SetOnChanged([this](TCanvasGuideCollection&) { ++Notifications; });
    }
};

// The message of the ECanvasGuideError an action raises.
constexpr auto MessageOf = &test::MessageOf<ECanvasGuideError>;

TEST(CanvasGuides, AddHandsOutIdsAndKeepsPlacesUnique)
{
    Counted c;
    EXPECT_TRUE(c.Guides.Visible());
    EXPECT_EQ(c.Guides.Count(), 0);
    EXPECT_EQ(c.Guides.Add(cgoVertical, 10).Id(), 1u);
    EXPECT_EQ(c.Guides.Add(cgoVertical, 20).Id(), 2u);
    EXPECT_EQ(c.Notifications, 2);
    EXPECT_EQ(c.Guides.Add(cgoVertical, 10).Id(), 1u); // occupied: the existing guide
    EXPECT_EQ(c.Notifications, 2);
    EXPECT_EQ(c.Guides.Add(cgoHorizontal, 10).Id(), 3u); // other orientation is another place
    EXPECT_EQ(c.Guides.Count(), 3);
    // The lookups return pointers, so equality here means the very same stored guide and not just
    // one with equal values.
    EXPECT_EQ(c.Guides.FindAt(cgoHorizontal, 10), c.Guides.FindById(3));
    EXPECT_EQ(c.Guides.FindById(9), nullptr);
    EXPECT_THROW(c.Guides.Items(3), Exception);

    // Guides start out visible, so this call changes nothing and the count stays at the 3 reached
    // by the additions.
    c.Guides.SetVisible(true);
    EXPECT_EQ(c.Notifications, 3);
    c.Guides.SetVisible(false);
    EXPECT_EQ(c.Notifications, 4);
}

TEST(CanvasGuides, LimitOfGuides)
{
    TCanvasGuideCollection g;
    // Leaves room for exactly one more guide. Ids run one ahead of positions, so position 5 holds
    // id 6, which the occupied-place check below relies on.
    for (int i = 0; i < MaxCanvasGuides - 1; ++i) g.Add(cgoHorizontal, i);
    EXPECT_NO_THROW(g.CheckRoomForGuide());
    g.Add(cgoHorizontal, MaxCanvasGuides - 1);
    EXPECT_EQ(MessageOf([&] { g.CheckRoomForGuide(); }), "Ekran nie moze miec wiecej niz 4096 linii pomocniczych.");
    EXPECT_EQ(MessageOf([&] { g.Add(cgoVertical, 0); }), "Ekran nie moze miec wiecej niz 4096 linii pomocniczych.");
    EXPECT_EQ(MessageOf([&] { g.AddWithId(9000, cgoVertical, 0); }),
              "Ekran nie moze miec wiecej niz 4096 linii pomocniczych.");
    EXPECT_EQ(g.Add(cgoHorizontal, 5).Id(), 6u); // an occupied place still answers
    EXPECT_EQ(g.Count(), MaxCanvasGuides);
}

TEST(CanvasGuides, AddWithIdRaisesTheCounter)
{
    Counted c;
    EXPECT_EQ(c.Guides.AddWithId(10, cgoVertical, 1).Id(), 10u);
    EXPECT_EQ(c.Guides.Add(cgoVertical, 2).Id(), 11u);
    // An id below the counter is accepted without pulling it back: the next automatic id is still
    // 12, not 6.
    EXPECT_EQ(c.Guides.AddWithId(5, cgoVertical, 3).Id(), 5u);
    EXPECT_EQ(c.Guides.Add(cgoVertical, 4).Id(), 12u);
    EXPECT_EQ(c.Guides.AddWithId(40, cgoVertical, 1).Id(), 10u); // place taken: the guide there, counter unchanged
    EXPECT_EQ(c.Guides.Add(cgoVertical, 6).Id(), 13u);
    // Six calls were made but five guides stored; the one that met an occupied place did not
    // notify.
    EXPECT_EQ(c.Notifications, 5);

    EXPECT_EQ(MessageOf([&] { c.Guides.AddWithId(0, cgoVertical, 50); }), "Id linii pomocniczej nie moze byc zerowe.");
    // Horizontal 50 is free, so the repeated id alone causes the refusal.
    EXPECT_EQ(MessageOf([&] { c.Guides.AddWithId(5, cgoHorizontal, 50); }),
              "Powtorzony identyfikator linii pomocniczej: 5.");
    EXPECT_EQ(c.Guides.Count(), 5);
    EXPECT_EQ(c.Notifications, 5);

    // The highest id wraps the counter to 1, and taken ids are skipped.
    TCanvasGuideCollection w;
    // Occupies id 1 in advance, so the wrapped counter has to step over it and hand out 2.
    w.AddWithId(1, cgoVertical, 0);
    w.AddWithId(0xFFFFFFFFu, cgoVertical, 1);
    EXPECT_EQ(w.Add(cgoVertical, 2).Id(), 2u);
}

TEST(CanvasGuides, DeleteMoveAndClear)
{
    Counted c;
    c.Guides.Add(cgoVertical, 10);
    c.Guides.Add(cgoVertical, 20);
    c.Guides.Add(cgoHorizontal, 30);
    // Drops the three notifications from the setup, so the counts below cover just the moves,
    // deletions and clearing.
    c.Notifications = 0;
    EXPECT_FALSE(c.Guides.MoveById(1, 20)); // another vertical guide lies there
    EXPECT_FALSE(c.Guides.MoveById(1, 10)); // already there
    EXPECT_FALSE(c.Guides.MoveById(7, 11));
    EXPECT_TRUE(c.Guides.MoveById(1, 30)); // a horizontal guide at 30 does not block
    EXPECT_EQ(c.Guides.FindById(1)->Position(), 30);
    EXPECT_EQ(c.Notifications, 1);
    EXPECT_FALSE(c.Guides.DeleteById(7));
    EXPECT_TRUE(c.Guides.DeleteById(2));
    EXPECT_EQ(c.Notifications, 2);

    // Clearing a filled collection notifies once and restarts the ids at 1. An id is therefore
    // unique among the guides present, not over the life of the collection.
    c.Guides.Clear();
    EXPECT_EQ(c.Notifications, 3);
    EXPECT_EQ(c.Guides.Add(cgoVertical, 5).Id(), 1u);
    c.Guides.DeleteById(1);
    c.Notifications = 0;
    c.Guides.Clear(); // empty: no notification, counter left at 2
    EXPECT_EQ(c.Notifications, 0);
    EXPECT_EQ(c.Guides.Add(cgoVertical, 5).Id(), 2u);
}

TEST(CanvasGuides, AssignCopiesGuidesCounterAndVisibility)
{
    TCanvasGuideCollection source;
    source.AddWithId(7, cgoHorizontal, 3);
    source.Add(cgoVertical, 4);
    source.SetVisible(false);
    int sourceNotes = 0;
    source.SetOnChanged([&](TCanvasGuideCollection&) { ++sourceNotes; });

    Counted c;
    c.Guides.Add(cgoVertical, 99);
    c.Notifications = 0;
    // The guide at 99 is replaced by two others, yet listeners hear of it once. The counter
    // travels too: the source stood at 9 after ids 7 and 8, so the next guide added here gets 9.
    c.Guides.Assign(&source);
    EXPECT_EQ(c.Notifications, 1);
    ASSERT_EQ(c.Guides.Count(), 2);
    EXPECT_EQ(c.Guides.Items(0).Id(), 7u);
    EXPECT_EQ(c.Guides.Items(1).Id(), 8u);
    EXPECT_EQ(c.Guides.Items(1).Position(), 4);
    EXPECT_FALSE(c.Guides.Visible());
    EXPECT_EQ(c.Guides.Add(cgoVertical, 5).Id(), 9u);
    EXPECT_EQ(sourceNotes, 0); // the handler stays with its own collection
    EXPECT_EQ(source.Count(), 2);

    // Self-assignment has to keep the guides; clearing the target before copying would lose all
    // three.
    c.Guides.Assign(&c.Guides);
    EXPECT_EQ(c.Guides.Count(), 3);
    EXPECT_EQ(MessageOf([&] { c.Guides.Assign(nullptr); }), "Brak zrodlowej kolekcji linii pomocniczych.");
    EXPECT_EQ(c.Guides.Count(), 3);
}

TEST(CanvasGuides, NormalizeToBounds)
{
    Counted c;
    c.Guides.Add(cgoVertical, 120);   // id 1, clamped to 99
    c.Guides.Add(cgoVertical, 99);    // id 2, now a duplicate of id 1: goes
    c.Guides.Add(cgoHorizontal, -5);  // id 3, to 0
    c.Guides.Add(cgoHorizontal, 60);  // id 4, to 49
    c.Guides.Add(cgoHorizontal, 49);  // id 5, duplicate of id 4: goes
    c.Guides.Add(cgoVertical, 49);    // id 6, inside
    c.Notifications = 0;
    // The first pair of bounds limits vertical guides and the second pair horizontal ones, both
    // ends included. Among guides that end up in one place the earliest in the collection
    // survives, even if it had to move: id 1 comes from 120 and displaces id 2, which was at 99
    // already.
    EXPECT_TRUE(c.Guides.NormalizeToBounds(0, 99, 0, 49));
    EXPECT_EQ(c.Notifications, 1);
    ASSERT_EQ(c.Guides.Count(), 4);
    const std::uint32_t ids[] = {1, 3, 4, 6};
    const int positions[] = {99, 0, 49, 49};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.Guides.Items(i).Id(), ids[i]);
        EXPECT_EQ(c.Guides.Items(i).Position(), positions[i]);
    }
    // Everything already fits, so a second pass reports no change and stays silent.
    EXPECT_FALSE(c.Guides.NormalizeToBounds(0, 99, 0, 49));
    EXPECT_EQ(c.Notifications, 1);

    // A minimum above its maximum is refused for either pair before a guide is touched, as the
    // count and position below confirm.
    EXPECT_EQ(MessageOf([&] { c.Guides.NormalizeToBounds(5, 4, 0, 0); }), "Niepoprawny zakres linii pomocniczych.");
    EXPECT_EQ(MessageOf([&] { c.Guides.NormalizeToBounds(0, 0, 1, 0); }), "Niepoprawny zakres linii pomocniczych.");
    EXPECT_EQ(c.Guides.Count(), 4);
    EXPECT_EQ(c.Guides.Items(0).Position(), 99);
}

} // namespace
} // namespace orvik

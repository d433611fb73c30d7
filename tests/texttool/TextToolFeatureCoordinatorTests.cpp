/*
 * Drives the text tool's coordinator through a fixture that stands in for its window, input,
 * timer, message boxes and undo counter, and checks what reaches the picture, the character cells
 * and the project. A test typically sets RasterAllowed, adds screens, places a text at an anchor,
 * changes the options and then applies. RasterAllowed decides between text drawn as pixels and
 * text written as character cells, so many tests run both ways. Steps that can be refused are
 * checked from both sides: the message shown, and the undo count, sets and screens left as they
 * were. The tests before the coordinator's own cover free helpers for the caret, labels and
 * repaint areas.
 */
#include "TextToolFeatureFixture.h"

#include "canvas/Canvas.h"
#include "model/ThrowsMessage.h"
#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/CanvasSurface.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "support/ProjectFileRoundTrip.h"
#include "texttool/TextGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvik::text_tool_feature_coordinator_tests {
namespace {

using namespace text_tool_feature_test;
using enum TAtariGraphicsMode;
using enum TTextPlacementMode;
using enum TTextGlyphSourceKind;

// The system value is halved and the half is held within 100 to 5000; zero and negative values
// give 530. So 1200 gives 600, 199 halves to 99 and is raised to 100, and 10002 halves to 5001 and
// is cut to 5000.
TEST(TextToolFeatureRules, CaretBlinkIntervalIsHalfTheFlashCycleWithinLimits)
{
    const struct {
        int System;
        int Interval;
    } cases[] = {{0, 530}, {-1, 530}, {1060, 530}, {1200, 600}, {20, 100}, {199, 100}, {20000, 5000}, {10002, 5000}};
    for (const auto& c : cases) EXPECT_EQ(TextCaretBlinkInterval(c.System), c.Interval) << c.System;
}

TEST(TextToolFeatureRules, CodePointLabelsUseFourOrSixHexDigits)
{
    // Four digits are the least, so 0x41 is padded to 0041. A code point above FFFF gets six, so
    // the five digits of 1F600 gain one leading zero.
    EXPECT_EQ(CodePointLabel(0x20AC), "U+20AC");
    EXPECT_EQ(CodePointLabel(0x41), "U+0041");
    EXPECT_EQ(CodePointLabel(0x1F600), "U+01F600");
}

// The tracker remembers the bounds it last saw, so each call here depends on the ones before it
// and the order must be kept.
TEST(TextToolFeatureRules, DamageTrackerReportsTheUnionOfOldAndNewBounds)
{
    TTextPreviewDamageTracker tracker;
    TRect dirty;
    EXPECT_TRUE(tracker.Update({0, 0, 8, 8}, true, dirty, 1));
    EXPECT_EQ(dirty, (TRect{0, 0, 8, 8}));
    EXPECT_FALSE(tracker.Update({0, 0, 8, 8}, true, dirty, 1)) << "nothing changed";
    EXPECT_TRUE(dirty.IsEmpty());
    // The old area (0,0)-(8,8) and the new one (4,0)-(12,8) join into (0,0)-(12,8): the strip the
    // text has left needs repainting as much as the one it now covers.
    EXPECT_TRUE(tracker.Update({4, 0, 12, 8}, true, dirty, 1)) << "moved";
    EXPECT_EQ(dirty, (TRect{0, 0, 12, 8}));
    EXPECT_TRUE(tracker.Update({4, 0, 12, 8}, true, dirty, 2, 1)) << "only the overlay changed";
    EXPECT_EQ(dirty, (TRect{4, 0, 12, 8}));
    // When the text is hidden, the bounds passed in play no part. The dirty area is just the old
    // place, (4,0)-(12,8), and not a union reaching out to (30,30).
    EXPECT_TRUE(tracker.Update({20, 20, 30, 30}, false, dirty, 3)) << "hidden";
    EXPECT_EQ(dirty, (TRect{4, 0, 12, 8}));
    EXPECT_FALSE(tracker.Update({}, true, dirty, 4)) << "empty bounds stay invisible";
}

// Screen 1 (active, five-colour, 1 set), screen 2 (five-colour, 2 sets), screen 3 (hires
// characters, 1 set); screen 9 does not exist.
TEST(TextToolFeatureCoordinator, NormalisesOptionsForTheWorkspace)
{
    // Without raster text the placement becomes cells and the source a character set. A screen or
    // set that cannot be used falls back to the active screen 1 with index -1, which stands for
    // the set of each row; a font source becomes set 0 instead. Screen 2 has sets 0 and 1, so
    // index 2 is beyond its end. AssignCharsetToRows comes out true only for the usable set of
    // another screen in cells, as the rows must then be given that set.
    const struct {
        const char* Name;
        bool RasterAllowed;
        TTextGlyphSourceKind Source;
        std::uint32_t ScreenId;
        std::int32_t Index;
        TTextPlacementMode Placement;
        TTextGlyphSourceKind ResultSource;
        std::uint32_t ResultScreenId;
        std::int32_t ResultIndex;
        bool Assign;
    } cases[] = {
        {"font in pixels", true, tgskWindowsFont, 0, 0, tpmRaster, tgskWindowsFont, 1, 0, false},
        {"another mode in pixels", true, tgskAtariCharset, 3, 0, tpmRaster, tgskAtariCharset, 3, 0, false},
        {"missing screen in pixels", true, tgskAtariCharset, 9, 1, tpmRaster, tgskAtariCharset, 1, -1, false},
        {"font in cells", false, tgskWindowsFont, 0, 0, tpmCharacterCells, tgskAtariCharset, 1, 0, false},
        {"same mode in cells", false, tgskAtariCharset, 2, 1, tpmCharacterCells, tgskAtariCharset, 2, 1, true},
        {"set beyond the screen's", false, tgskAtariCharset, 2, 2, tpmCharacterCells, tgskAtariCharset, 1, -1, false},
        {"another mode in cells", false, tgskAtariCharset, 3, 0, tpmCharacterCells, tgskAtariCharset, 1, -1, false},
    };
    // The fixture is made anew for each case, so the added screens get the ids 2 and 3 that the
    // table relies on.
    for (const auto& c : cases) {
        Fixture f;
        f.AddScreen("Dwa", agmFiveColorChar, 2);
        f.AddScreen("Trzy", agmHiresChar, 1);
        f.RasterAllowed = c.RasterAllowed;
        TTextPlacementOptions options;
        options.GlyphSourceKind = c.Source;
        options.CharsetScreenId = c.ScreenId;
        options.CharsetIndex = c.Index;
        f.C().NormalizeOptionsForContext(options);
        EXPECT_EQ(options.PlacementMode, c.Placement) << c.Name;
        EXPECT_EQ(options.GlyphSourceKind, c.ResultSource) << c.Name;
        EXPECT_EQ(options.CharsetScreenId, c.ResultScreenId) << c.Name;
        EXPECT_EQ(options.CharsetIndex, c.ResultIndex) << c.Name;
        EXPECT_EQ(options.AssignCharsetToRows, c.Assign) << c.Name;
    }
}

// With raster text a set of any character mode can be drawn as pixels, so the hires screen 4 is
// listed too. In cells the set must suit the active screen's five-colour mode, and the hires entry
// drops out while the rest keeps its order.
TEST(TextToolFeatureCoordinator, OffersTheSetsOfScreensTheWorkspaceCanUse)
{
    const struct {
        bool RasterAllowed;
        std::vector<std::string> Items;
    } cases[] = {
        {true,
         {"Lokalny | charset #0 | ekran 1: Ekran", "Z ekranu 2 | charset #0 | Dwa | fonty.fnt | wspolny #1",
          "Z ekranu 2 | charset #1 | Dwa", "Z ekranu 4 | charset #0 | Hires"}},
        {false,
         {"Lokalny | charset #0 | ekran 1: Ekran", "Z ekranu 2 | charset #0 | Dwa | fonty.fnt | wspolny #1",
          "Z ekranu 2 | charset #1 | Dwa"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        TScreenDocument& two = f.AddScreen("Dwa", agmFiveColorChar, 2);
        two.CharacterDocument().GetCharacterSet(0).SetSourceFileName("C:\\fonty\\fonty.fnt");
        TScreenDocument& three = f.AddScreen("Trzy", agmFiveColorChar, 1);
        f.AddScreen("Hires", agmHiresChar, 1);
        // The group has to exist before screen 3 can be linked to it by its id. After the link,
        // set 0 of screens 2 and 3 belongs to one group, which appears once, under screen 2, with
        // the group's number in its label.
        f.Project().CreateSharedCharacterSet(two.Id(), 0);
        f.Project().LinkCharacterSet(three.Id(), 0, two.CharacterDocument().GetCharacterSet(0).SharedGroupId());
        f.RasterAllowed = c.RasterAllowed;
        f.C().Activate();
        EXPECT_EQ(f.Window->CharsetItems, c.Items) << "a shared set is offered once";
    }
}

TEST(TextToolFeatureCoordinator, AnInvalidChoiceMovesToItsSharedGroupOrTheFirstItem)
{
    Fixture f;
    TScreenDocument& two = f.AddScreen("Dwa", agmFiveColorChar, 2);
    TScreenDocument& three = f.AddScreen("Trzy", agmFiveColorChar, 1);
    f.AddScreen("Hires", agmHiresChar, 1);
    // Set 1 of screen 2 is the shared one, not set 0, so a choice that merely kept its old index 0
    // would be told apart from one that followed the group.
    const std::uint32_t group = f.Project().CreateSharedCharacterSet(two.Id(), 1);
    f.Project().LinkCharacterSet(three.Id(), 0, group);
    f.RasterAllowed = false;
    f.C().Activate();

    // The shared set of screen 3 is listed under screen 2, where it was met first.
    f.SetOptions([&](TTextPlacementOptions& o) {
        o.CharsetScreenId = three.Id();
        o.CharsetIndex = 0;
    });
    // Screen 3 with set 0 has no entry of its own in the list. The choice moves to the entry of
    // the same group, screen 2 with set 1, so the text keeps the same characters.
    f.C().RefreshCharsetChoices();
    EXPECT_EQ(f.Window->SelectedScreenId, two.Id());
    EXPECT_EQ(f.Window->SelectedIndex, 1);

    f.SetOptions([&](TTextPlacementOptions& o) {
        o.CharsetScreenId = 4; // the hires screen is not offered in cells
        o.CharsetIndex = 0;
    });
    // Here there is no shared group to follow, so the choice falls to the first item, set 0 of the
    // active screen. The options of the session are checked this time, as they must change along
    // with the window's selection.
    f.C().RefreshCharsetChoices();
    EXPECT_EQ(f.C().PlacementSession().Options().CharsetScreenId, 1u);
    EXPECT_EQ(f.C().PlacementSession().Options().CharsetIndex, 0);
}

TEST(TextToolFeatureCoordinator, EachRowOfCellTextTakesTheSetOfItsScreenRow)
{
    Fixture f;
    FillLetterSet(f.Live().AddCharacterSet(), '2');
    f.Live().Screen().SetLineCharacterSet(3, 1);
    f.RasterAllowed = false;
    f.Place({0, 16}, u"A\nA");
    EXPECT_EQ(f.C().CharsetIndexForRow(0), 0);
    EXPECT_EQ(f.C().CharsetIndexForRow(1), 1);
    EXPECT_EQ(text_test::RasterRows(f.C().Preview())[0], "1111");
    // Characters are 8 pixels high, so raster row 8 is the first pixel line of the second letter.
    // It shows the 2s that fill the letters of the added set.
    EXPECT_EQ(text_test::RasterRows(f.C().Preview())[8], "2222");
}

TEST(TextToolFeatureCoordinator, PlacesTheAnchorOnCellsOnlyInCharacterModes)
{
    // The anchor is rounded down to the cell that holds the pixel. For (13, 21), cells 4 wide give
    // x 12 and cells 8 wide give x 8, while y becomes 16 in both. A mode without characters has no
    // cells, so the anchor is refused there unless raster text is allowed, and then it stays at
    // the exact pixel.
    const struct {
        TAtariGraphicsMode Mode;
        bool RasterAllowed;
        bool Placed;
        TPoint Anchor;
    } cases[] = {
        {agmFiveColorChar, false, true, {12, 16}},
        {agmHiresChar, false, true, {8, 16}},
        {agmFourColorWide, false, false, {0, 0}},
        {agmFourColorWide, true, true, {13, 21}},
    };
    for (const auto& c : cases) {
        Fixture f(c.Mode);
        f.RasterAllowed = c.RasterAllowed;
        // The placement mode must follow RasterAllowed before the anchor is set, since the anchor
        // is rounded or kept according to it.
        f.SetOptions([&](TTextPlacementOptions& o) { f.C().NormalizeOptionsForContext(o); });
        EXPECT_EQ(f.C().SetAnchorAtPixel({13, 21}), c.Placed);
        EXPECT_EQ(f.C().Active(), c.Placed);
        if (c.Placed) {
            EXPECT_EQ(f.C().PlacementSession().Anchor(), c.Anchor);
        }
    }
}

// Ctrl+Return writes the text and ends the session. Applying the same text again still succeeds
// and ends the session, but as neither pixels nor cells would differ, it adds no undo step.
TEST(TextToolFeatureCoordinator, ApplyWritesOnceAndNothingWhenNoPixelChanges)
{
    for (const bool raster : {true, false}) {
        Fixture f;
        f.RasterAllowed = raster;
        f.Place({0, 8}, u"AB");
        ASSERT_TRUE(f.C().TextInputKeyDown(TTextInputKey::tikReturn, TShiftState{TShiftStateItem::ssCtrl}));
        EXPECT_EQ(f.Undo, 1);
        EXPECT_FALSE(f.C().Active());
        EXPECT_TRUE(f.Input->Value.empty()) << "the input follows the finished session";
        // Letters are 4 pixels wide, so "AB" at (0, 8) covers x 0 to 7 and y 8 to 15. Pixel (7,
        // 15) is the last corner of the B, and (8, 15) is the first pixel outside the text.
        if (raster) {
            EXPECT_EQ(f.Session.Image().GetPixel(7, 15), 1);
            EXPECT_EQ(f.Session.Image().GetPixel(8, 15), 0);
        } else {
            EXPECT_EQ(f.Live().Screen().GetCell(0, 1), 33);
            EXPECT_EQ(f.Live().Screen().GetCell(1, 1), 34);
            EXPECT_EQ(f.Session.Image().GetPixel(7, 15), 1) << "the picture is drawn from the cells";
        }

        f.Place({0, 8}, u"AB");
        EXPECT_TRUE(f.C().Apply());
        EXPECT_EQ(f.Undo, 1) << "the same text again changes nothing";
        EXPECT_FALSE(f.C().Active());
    }
}

TEST(TextToolFeatureCoordinator, AnErrorWhileApplyingKeepsThePictureAndTheText)
{
    Fixture f;
    f.RasterAllowed = false;
    f.AddScreen("Dwa", agmFiveColorChar, 1, '3');
    f.Place({0, 0}, u"AB\u0105");
    f.SetOptions([](TTextPlacementOptions& o) {
        o.CharsetScreenId = 2;
        o.CharsetIndex = 0;
    });
    // The screen goes while the missing character is being confirmed.
    f.DuringMessage = [&f] { f.Project().DeleteScreenById(2); };
    // Apply called directly lets the exception through to its caller. By then nothing may have
    // been touched: no undo step, no cell, no added set, and the session still holds the text so
    // that the user can choose another source.
    EXPECT_TRUE(ThrowsMessage<EInvalidOperation>([&f] { f.C().Apply(); }, "Nie istnieje ekran zrodlowego charsetu tekstu."));
    EXPECT_EQ(f.Undo, 0) << "no empty undo step";
    EXPECT_EQ(f.Live().Screen().GetCell(0, 0), 0);
    EXPECT_EQ(f.Live().CharacterSetCount(), 1);
    EXPECT_TRUE(f.C().Active());
    EXPECT_EQ(f.C().PlacementSession().Text(), u"AB\u0105");

    // Through the key the error is shown.
    const std::uint32_t again = f.AddScreen("Znowu", agmFiveColorChar, 1, '3').Id();
    f.SetOptions([again](TTextPlacementOptions& o) { o.CharsetScreenId = again; });
    // The hook is replaced because the earlier one deletes screen 2, which is already gone. The
    // new screen's id is taken from the screen itself instead of being assumed.
    f.DuringMessage = [&f, again] { f.Project().DeleteScreenById(again); };
    f.Messages.clear();
    EXPECT_TRUE(f.C().TextInputKeyDown(TTextInputKey::tikReturn, TShiftState{TShiftStateItem::ssCtrl}));
    // The key handler turns the exception into a message and still reports the key as handled. The
    // first message is the question about the missing character and the second is the error.
    ASSERT_EQ(f.Messages.size(), 2u);
    EXPECT_EQ(f.Messages[1], "Nie istnieje ekran zrodlowego charsetu tekstu.");
    EXPECT_TRUE(f.C().Active());
}

// Cell text on screen 1 with set 0 of screen 2.
TEST(TextToolFeatureCoordinator, AnotherScreensSetIsReusedReboundOrAppended)
{
    // The three ways are tried in this order of thrift. An equal set already in the document is
    // reused, and row 1 is switched to it. Otherwise the row's own set is rebound to the foreign
    // one, so the count stays 1. If that set is protected, the foreign set is appended as set 1
    // and the row is switched to it.
    const struct {
        const char* Name;
        bool LiveCopy;       // the live document has a second set equal to the foreign one
        bool ProtectLiveSet; // set 0 may not be rebound
        int Sets;
        int WrittenSet;
        char Shown; // the pixel value the written 'A' shows
    } cases[] = {
        {"reuse", true, false, 2, 1, '2'},
        {"rebind", false, false, 1, 0, '2'},
        {"append", false, true, 2, 1, '2'},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.RasterAllowed = false;
        TScreenDocument& two = f.AddScreen("Dwa", agmFiveColorChar, 1, '2');
        if (c.LiveCopy) FillLetterSet(f.Live().AddCharacterSet(), '2');
        f.Live().GetCharacterSet(0).SetPreserveOnOptimization(c.ProtectLiveSet);
        f.Place({0, 8}, u"A");
        f.SetOptions([&](TTextPlacementOptions& o) {
            o.CharsetScreenId = two.Id();
            o.CharsetIndex = 0;
        });
        ASSERT_TRUE(f.C().Apply()) << c.Name;
        EXPECT_EQ(f.Undo, 1) << c.Name;
        EXPECT_EQ(f.Live().CharacterSetCount(), c.Sets) << c.Name;
        EXPECT_EQ(f.Live().Screen().GetLineCharacterSet(1), c.WrittenSet) << c.Name;
        EXPECT_EQ(f.Live().Screen().GetCell(0, 1), 33) << c.Name;
        // The live letters are drawn in 1s and the foreign ones in 2s, so a 2 at the text's first
        // pixel proves that the row really uses the foreign characters.
        EXPECT_EQ(f.Session.Image().GetPixel(0, 8), c.Shown - '0') << c.Name;
        const std::uint32_t group = two.CharacterDocument().GetCharacterSet(0).SharedGroupId();
        // Whichever way was taken, the source set and the written one end in the same shared
        // group. The source set gets its group here if it had none, so applying the text changes
        // the other screen's set as well.
        EXPECT_NE(group, 0u) << c.Name;
        EXPECT_EQ(f.Live().GetCharacterSet(c.WrittenSet).SharedGroupId(), group) << c.Name;
    }
}

// This refusal is a message and a false result, not an exception. A hires set cannot serve a
// five-colour screen's cells, so nothing is written and the session stays open with its text.
TEST(TextToolFeatureCoordinator, ASetOfAnotherCharacterModeIsRefused)
{
    Fixture f;
    f.RasterAllowed = false;
    f.AddScreen("Hires", agmHiresChar, 1);
    f.Place({0, 0}, u"A");
    f.SetOptions([](TTextPlacementOptions& o) {
        o.CharsetScreenId = 2;
        o.CharsetIndex = 0;
    });
    EXPECT_FALSE(f.C().Apply());
    EXPECT_EQ(f.Messages, std::vector<std::string>{"W Widoku Uklad ekranu mozna uzyc charsetu z innego ekranu tylko "
                                                   "wtedy, gdy oba ekrany maja ten sam tryb znakowy."});
    EXPECT_EQ(f.Undo, 0);
    EXPECT_EQ(f.Live().Screen().GetCell(0, 0), 0);
    EXPECT_TRUE(f.C().Active());
}

// The text is one A and 15 unmapped letters at positions 2 to 16, counted from 1. The message
// lists the first 12, positions 2 to 13, and sums up the other 3. The wording follows the action,
// and the text is written only after a Yes; with the reject action there is nothing to agree to.
TEST(TextToolFeatureCoordinator, UnmappedCharactersAreListedAndConfirmed)
{
    const struct {
        TTextMissingGlyphAction Action;
        TModalResult Answer;
        bool Written;
        const char* Start;
    } cases[] = {
        {TTextMissingGlyphAction::tmgaReplace, mrYes, true, "15 znakow bez mapowania zostanie zastapionych:"},
        {TTextMissingGlyphAction::tmgaSkip, mrNo, false, "15 znakow bez mapowania zostanie pominietych:"},
        {TTextMissingGlyphAction::tmgaReject, mrOk, false, "Nie mozna zatwierdzic tekstu. Brak mapowania dla 15"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.RasterAllowed = false;
        f.Place({0, 0}, u"A" + std::u16string(15, u'\u0105'));
        f.SetOptions([&](TTextPlacementOptions& o) { o.MissingGlyphAction = c.Action; });
        f.Answer = c.Answer;
        EXPECT_EQ(f.C().Apply(), c.Written);
        EXPECT_EQ(f.Undo, c.Written ? 1 : 0);
        ASSERT_EQ(f.Messages.size(), 1u);
        const std::string& text = f.Messages[0];
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the text.
        EXPECT_EQ(text.rfind(c.Start, 0), 0u) << text;
        std::size_t items = 0;
        for (std::size_t at = text.find("U+0105, pozycja "); at != std::string::npos;
             at = text.find("U+0105, pozycja ", at + 1))
            ++items;
        EXPECT_EQ(items, 12u);
        EXPECT_NE(text.find("U+0105, pozycja 2\r\nU+0105, pozycja 3\r\n"), std::string::npos);
        EXPECT_NE(text.find("pozycja 13\r\n... oraz 3 kolejnych"), std::string::npos) << text;
    }
}

TEST(TextToolFeatureCoordinator, PendingTextIsAskedAboutBeforeAContextChange)
{
    // Yes writes the text with one undo step, No drops it, and Cancel forbids the change and
    // leaves the text pending. A caller must therefore give up its context change when false comes
    // back.
    const struct {
        TModalResult Answer;
        bool Allowed;
        int Undo;
        bool StillPending;
    } cases[] = {{mrYes, true, 1, false}, {mrNo, true, 0, false}, {mrCancel, false, 0, true}};
    for (const auto& c : cases) {
        Fixture f;
        f.Place({0, 0}, u"AB");
        f.Answer = c.Answer;
        EXPECT_EQ(f.C().ConfirmContextChange(), c.Allowed);
        EXPECT_EQ(f.Undo, c.Undo);
        EXPECT_EQ(f.C().PlacementSession().HasPendingText(), c.StillPending);
    }
    // An active tool without text has nothing to lose, so the change is allowed without any
    // message.
    Fixture quiet;
    quiet.C().Activate();
    EXPECT_TRUE(quiet.C().ConfirmContextChange()) << "nothing typed: nothing to ask";
    EXPECT_TRUE(quiet.Messages.empty());
}

TEST(TextToolFeatureCoordinator, TheHiddenInputDrivesTheSessionWithoutEchoes)
{
    Fixture f;
    f.C().Activate();
    EXPECT_TRUE(f.Window->Shown);
    EXPECT_TRUE(f.C().RestoreWindowVisible());
    EXPECT_TRUE(f.C().TextInputFocused());
    EXPECT_TRUE(f.Timer->On);
    EXPECT_EQ(f.Timer->Interval, 500);

    // The emoji is a surrogate pair, so the text is 4 units long: one for A, two for the emoji and
    // one for B. The caret stands at the end, at offset 4.
    f.Input->Type(u"A\U0001F600B");
    EXPECT_EQ(f.C().PlacementSession().Text(), u"A\U0001F600B");
    EXPECT_EQ(f.C().PlacementSession().CaretOffset(), 4) << "UTF-16 offsets";
    // The input's selection is copied into the session when a key is released. Start 1 with length
    // 2 takes in both halves of the surrogate pair.
    f.Input->Start = 1;
    f.Input->Length = 2;
    f.C().TextInputKeyUp();
    EXPECT_EQ(f.C().PlacementSession().SelectionStart(), 1);
    EXPECT_EQ(f.C().PlacementSession().SelectionLength(), 2);

    // Writing the session back into the input must not come back as typing.
    f.C().PlacementSession().SetText(u"xyz");
    f.C().PlacementSession().SetSelection(0, 1);
    // Focusing pushes the session's text and selection into the input. If that write were taken
    // for typing, the session would be overwritten from the input and the selection of one
    // character would be lost.
    f.C().FocusTextInput();
    EXPECT_EQ(f.Input->Value, u"xyz");
    EXPECT_EQ(f.C().PlacementSession().SelectionLength(), 1);

    // False leaves the key to the input, which adds the line break itself. True tells the caller
    // that the tool has dealt with the key, as with Escape, which ends the session and asks for
    // the tool to be closed.
    EXPECT_FALSE(f.C().TextInputKeyDown(TTextInputKey::tikReturn, {})) << "Return alone breaks the line";
    EXPECT_TRUE(f.C().TextInputKeyDown(TTextInputKey::tikEscape, {}));
    EXPECT_FALSE(f.C().Active());
    EXPECT_EQ(f.Log.back(), "close tool");

    f.C().Deactivate();
    EXPECT_FALSE(f.Window->Shown);
    EXPECT_FALSE(f.Timer->On);
    EXPECT_FALSE(f.Input->HasFocus);
    EXPECT_FALSE(f.C().RestoreWindowVisible());
}

// The undo and redo keys take typing back and bring it back in the session and the input alike,
// the window's Clear too; before anything is typed, and once the text is written, they are left
// to the picture.
TEST(TextToolFeatureCoordinator, TheHistoryKeysAreTheTypedTextsUntilItIsWritten)
{
    Fixture f;
    f.C().Activate();
    EXPECT_FALSE(f.C().TypingHistoryKey(false)) << "nothing typed";
    // The input hands over its whole value at each change, not the single letter. The first three
    // changes form one undo step, the word with the space after it, and the B that begins the next
    // word opens a second.
    for (const std::u16string_view typed : {u"A", u"AB", u"AB ", u"AB B"}) f.Input->Type(typed);
    f.C().PlacementSession().SetText(u"");
    // Clear changes the session directly, so this call is needed to carry the empty text to the
    // input. It also makes the clearing a step of its own, the first to be undone.
    f.C().WindowPreviewChanged(); // the window's Clear
    ASSERT_EQ(f.Input->Value, u"");

    // Undo goes from the cleared text to "AB B", then to "AB ", then to the empty text. The state
    // "AB" never comes back, since it lies inside the first step.
    const std::u16string undone[] = {u"AB B", u"AB ", u""};
    for (const std::u16string& text : undone) {
        EXPECT_TRUE(f.C().TypingHistoryKey(false));
        EXPECT_EQ(f.C().PlacementSession().Text(), text);
        EXPECT_EQ(f.Input->Value, text);
    }
    // With no step left the key is still claimed. Were it passed on, one press too many would undo
    // a change to the picture while the user is editing text.
    EXPECT_TRUE(f.C().TypingHistoryKey(false)) << "the text's own key, with nothing more to take back";
    EXPECT_TRUE(f.C().TypingHistoryKey(true));
    EXPECT_TRUE(f.C().TypingHistoryKey(true));
    // Two redos lead from the empty text through "AB " to "AB B", with the caret put back at the
    // end.
    EXPECT_EQ(f.Input->Value, u"AB B");
    EXPECT_EQ(f.C().PlacementSession().CaretOffset(), 4);
    EXPECT_EQ(f.Undo, 0) << "the picture's history is untouched";

    // Applying closes the typed history and adds one step to the picture's. From here both keys
    // return false, so that an undo takes back the text as a whole.
    ASSERT_TRUE(f.C().Apply());
    EXPECT_EQ(f.Undo, 1);
    EXPECT_FALSE(f.C().TypingHistoryKey(false)) << "the text is written: the picture's step";
    EXPECT_FALSE(f.C().TypingHistoryKey(true));
}

TEST(TextToolFeatureCoordinator, KeepsTheWindowsVisibilityInTheSettings)
{
    Fixture f;
    f.C().Activate();
    // Old lines that begin with the tool's prefix are dropped, whatever their case, and the
    // earlier visibility line gives way to the current state. Settings of others, such as zoom,
    // must come through unchanged.
    TSettingLines lines{"text_tool.old=1", "window.text_tool.visible=False", "TEXT_TOOL.other=2", "zoom=3"};
    f.C().AppendSettings(lines);
    EXPECT_EQ(lines, (TSettingLines{"window.text_tool.visible=True", "zoom=3"}));

    const auto file = std::filesystem::temp_directory_path() / "orvik_text_tool_settings_test.ini";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadSettings reads it.
    std::ofstream(file) << "[Settings]\nwindow.text_tool.visible=True\n";
    Fixture g;
    g.C().LoadSettings(file);
    EXPECT_TRUE(g.C().RestoreWindowVisible());
    std::filesystem::remove(file);
    // The fixture still remembers True from the first load. Loading again without the file must
    // reset that to hidden, not leave the old value standing.
    g.C().LoadSettings(file);
    EXPECT_FALSE(g.C().RestoreWindowVisible()) << "no file: hidden";
    g.C().Activate();
    g.C().Deactivate();
    // The lines from the first half are passed in again, so the True already there must turn into
    // False without a second visibility line.
    g.C().AppendSettings(lines);
    EXPECT_EQ(lines, (TSettingLines{"window.text_tool.visible=False", "zoom=3"}));
}

// A profile's own character set, equal to none of the project's.
TTextToolEmbeddedCharset ForeignEmbeddedSet()
{
    // The letters are drawn in 3s, while the live document's are in 1s, so a search for an equal
    // set finds nothing until this one has been imported.
    TCharacterSet foreign;
    FillLetterSet(foreign, '3');
    TTextToolEmbeddedCharset embedded;
    EmbedCharacterSet(&foreign, agmFiveColorChar, embedded);
    return embedded;
}

TEST(TextToolFeatureCoordinator, ImportsAProfilesSetIntoANewScreenOrReusesAnEqualOne)
{
    Fixture f;
    // Both names are taken, the second in capitals. Names are compared without regard to case, so
    // the new screen gets the number 3. Neither screen has a set, which keeps them from being
    // found as equal.
    f.AddScreen("Profil - charset", agmFiveColorChar, 0);
    f.AddScreen("PROFIL - CHARSET 2", agmFiveColorChar, 0);
    f.C().Activate();
    const TTextToolEmbeddedCharset embedded = ForeignEmbeddedSet();
    TTextToolProfile profile("Profil", {});
    profile.SetEmbeddedCharset(embedded);

    // With no equal set in the project a screen is added at the end, its set is made shared and
    // the profile's options are pointed at it, all in one undo step.
    ASSERT_TRUE(f.C().ProfileCharsetImport(&profile, TTextToolCharsetImportTarget::tcitNewScreen));
    const TScreenDocument& created = f.Project().GetScreen(f.Project().ScreenCount() - 1);
    EXPECT_EQ(created.Name(), "Profil - charset 3");
    EXPECT_EQ(profile.Options().CharsetScreenId, created.Id());
    EXPECT_EQ(profile.Options().CharsetIndex, 0);
    EXPECT_NE(created.CharacterDocument().GetCharacterSet(0).SharedGroupId(), 0u);
    EXPECT_EQ(f.Undo, 1);

    TTextToolProfile again("Znowu", {});
    again.SetEmbeddedCharset(embedded);
    const int screens = f.Project().ScreenCount();
    // The equal set made above is found, so the second profile is pointed at that screen. That set
    // is already shared, so the project does not change and the undo count stays at 1.
    ASSERT_TRUE(f.C().ProfileCharsetImport(&again, TTextToolCharsetImportTarget::tcitNewScreen));
    EXPECT_EQ(f.Project().ScreenCount(), screens) << "the equal set is linked instead";
    EXPECT_EQ(again.Options().CharsetScreenId, created.Id());
    EXPECT_EQ(f.Undo, 1) << "an already shared set needs no undo step";
}

// The screen a profile's set needs is refused, before the undo step, when the project file could
// not hold it (a screen, or its pixels, too many), naming the step and the room left; at the limit
// it is made and the project saves and reads back.
TEST(TextToolFeatureCoordinator, ANewScreenForAProfilesSetMustFitTheProjectFile)
{
    // Needs is what the new screen adds to the total: one screen, or 160 x 48 = 7680 pixels. The
    // project is filled until Needs or Needs - 1 is left, so the same import just fits or misses
    // by one.
    struct TCase {
        const char* Total;
        TProjectFileLimit Limit;
        std::int64_t Needs;
    };
    const TCase cases[] = {
        {"Ekrany", TProjectFileLimit::pflScreens, 1},
        {"Piksele ekranow", TProjectFileLimit::pflScreenPixels, 160 * 48},
    };
    for (const TCase& c : cases) {
        for (const bool atTheLimit : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Total << (atTheLimit ? " at the limit" : " one past"));
            Fixture f;
            const std::int64_t room = atTheLimit ? c.Needs : c.Needs - 1;
            if (c.Limit == TProjectFileLimit::pflScreens) {
                while (f.Project().ScreenCount() < ProjectMaxScreens - room) f.Project().AddScreen("Punkt", 1, 1);
            } else {
                // Left is the number of pixels to add so that exactly room remain. It is spent on
                // screens of 2048 x 2048, then on a strip of left / 2048 full rows, then on one
                // row of left % 2048. Quotient and remainder together give the exact number; 5000,
                // for example, is 2 rows of 2048 and 904 more.
                std::int64_t left = ProjectMaxScreenPixels - room - MeasureProjectFile(f.Session).ScreenPixels;
                for (; left >= 2048 * 2048; left -= 2048 * 2048) f.Project().AddScreen("Duzy", 2048, 2048);
                f.Project().AddScreen("Pas", 2048, static_cast<int>(left / 2048));
                f.Project().AddScreen("Reszta", static_cast<int>(left % 2048), 1);
            }
            // Filling the project has marked it as modified. The mark is cleared so that a refused
            // import can be shown to leave it clear.
            f.Session.SetModified(false);
            f.C().Activate();
            TTextToolProfile profile("Profil", {});
            profile.SetEmbeddedCharset(ForeignEmbeddedSet());
            const int screens = f.Project().ScreenCount();

            EXPECT_EQ(f.C().ProfileCharsetImport(&profile, TTextToolCharsetImportTarget::tcitNewScreen), atTheLimit);
            if (!atTheLimit) {
                ASSERT_EQ(f.Messages.size(), 1u);
                // The message names the total that is full, its limit, the room left and what the
                // step needs. For the pixels that is 7679 free against 7680 needed.
                EXPECT_EQ(f.Messages[0],
                          Format("Krok \"Import charsetu profilu tekstu\" nie zostal wykonany: po nim projektu nie "
                                 "daloby sie zapisac.\n%s: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                                 {c.Total, AppNumberText(ProjectFileLimitValue(c.Limit)), AppNumberText(room),
                                  AppNumberText(c.Needs)}));
                EXPECT_EQ(f.Project().ScreenCount(), screens);
                EXPECT_EQ(f.Undo, 0);
                EXPECT_FALSE(f.Session.Modified());
                continue;
            }
            EXPECT_TRUE(f.Messages.empty());
            EXPECT_EQ(f.Project().ScreenCount(), screens + 1);
            EXPECT_EQ(f.Undo, 1);
            const TProjectFileTotals totals = MeasureProjectFile(f.Session);
            // The import that just fits must land exactly on the limit, which shows that the check
            // counts the same amount as the file measure.
            EXPECT_EQ(c.Limit == TProjectFileLimit::pflScreens ? totals.Screens : totals.ScreenPixels,
                      ProjectFileLimitValue(c.Limit));
            if (c.Limit == TProjectFileLimit::pflScreens) {
                EXPECT_EQ(test::SaveAndReadBack(f.Session), totals);
            }
        }
    }
}

// The bytes the new screen for a profile's set takes are those the file grows by: with a byte less
// room the import is refused naming them, with that room it fills the file to its limit.
TEST(TextToolFeatureCoordinator, ANewScreenForAProfilesSetCountsTheBytesTheFileGrows)
{
    constexpr std::int64_t Most = static_cast<std::int64_t>(ProjectFileMaxBytes);
    // The same import serves for the measuring and for the tests at the limit. The growth depends
    // on what is imported, so the profile's name and set must be the same in both.
    const auto import = [](Fixture& f) {
        f.C().Activate();
        TTextToolProfile profile("Profil", {});
        profile.SetEmbeddedCharset(ForeignEmbeddedSet());
        return f.C().ProfileCharsetImport(&profile, TTextToolCharsetImportTarget::tcitNewScreen);
    };
    std::int64_t growth = 0;
    {
        // The growth is measured in a project of its own, as the difference in file bytes before
        // and after the import, so the test holds no fixed number of bytes.
        Fixture f;
        const std::int64_t before = MeasureProjectFile(f.Session).FileBytes;
        ASSERT_TRUE(import(f));
        growth = MeasureProjectFile(f.Session).FileBytes - before;
    }
    for (const std::int64_t room : {growth - 1, growth}) {
        SCOPED_TRACE(room);
        Fixture f;
        // Character screens of 2048 cells a row, then a description, leave the room.
        TScreenDocument* first = nullptr;
        // The count is taken afresh at each call, because each added screen, resize or description
        // changes the size of the file.
        const auto left = [&] { return Most - room - MeasureProjectFile(f.Session).FileBytes; };
        // A row is reckoned at 2050 bytes, a little more than its 2048 cells, and two rows are
        // held back for what else a screen takes. With 20500 bytes left, 10 - 2 = 8 rows are made.
        // The loop goes on only above 8200 bytes, so the quotient is at least 4 and a screen gets
        // at least 2 rows.
        while (left() > 4 * 2050) {
            TScreenDocument& screen = f.Project().AddScreen("Balast", 8, 8);
            if (first == nullptr) first = &screen;
            screen.SetGraphicsMode(agmHiresChar);
            screen.CharacterDocument().AddCharacterSet();
            screen.CharacterDocument().Screen().Resize(
                2048, static_cast<int>(std::clamp<std::int64_t>(left() / 2050 - 2, 1, 2048)));
        }
        // Each letter of the description adds one byte, which closes the gap the rows are too
        // coarse to fill. The next check stops the test if the size is not met exactly, since a
        // difference of a single byte decides the outcome below.
        first->SetDescription(std::string(static_cast<std::size_t>(left()), 'x'));
        ASSERT_EQ(left(), 0);
        const int screens = f.Project().ScreenCount();

        // One byte short is refused and an exact fit is taken, so the limit itself is still
        // allowed.
        EXPECT_EQ(import(f), room == growth);
        if (room < growth) {
            ASSERT_EQ(f.Messages.size(), 1u);
            EXPECT_NE(f.Messages[0].find("Bajty pliku projektu: limit pliku " + AppNumberText(Most) + ", wolne jeszcze " +
                                         AppNumberText(room) + ", krok dodaje " + AppNumberText(growth)),
                      std::string::npos)
                << f.Messages[0];
            EXPECT_EQ(f.Project().ScreenCount(), screens);
            EXPECT_EQ(f.Undo, 0);
            continue;
        }
        EXPECT_TRUE(f.Messages.empty());
        EXPECT_EQ(MeasureProjectFile(f.Session).FileBytes, Most);
    }
}

// A document that holds all the sets it may takes none from another screen for the text, nor a
// profile's: each step is refused before its undo step, and the other screen's set is not made
// shared either.
TEST(TextToolFeatureCoordinator, AFullDocumentTakesNoSetFromAnotherScreenNorAProfile)
{
    Fixture f;
    f.RasterAllowed = false;
    TScreenDocument& two = f.AddScreen("Dwa", agmFiveColorChar, 1, '2');
    // Protected sets are not rebound to the other screen's characters: the text would append it.
    while (f.Live().CharacterSetCount() < MaxDocumentCharacterSets) f.Live().AddCharacterSet();
    // Protection rules out rebinding, and no live set equals the foreign one drawn in 2s, so there
    // is nothing to reuse. Appending is the one way left, and the full document forbids it.
    for (int i = 0; i < MaxDocumentCharacterSets; ++i) f.Live().GetCharacterSet(i).SetPreserveOnOptimization(true);
    f.Place({0, 8}, u"A");
    f.SetOptions([&](TTextPlacementOptions& o) {
        o.CharsetScreenId = two.Id();
        o.CharsetIndex = 0;
    });
    TTextToolProfile profile("Profil", {});
    profile.SetEmbeddedCharset(ForeignEmbeddedSet());
    // Both steps run on the same fixture, the second while the text of the first is still pending.
    // That works because a refused step leaves the document and the session as they were.
    const struct {
        const char* Step;
        std::function<void()> Run;
    } cases[] = {
        // Written by its key, which shows what refuses it.
        {"Wstawienie tekstu",
         [&] { f.C().TextInputKeyDown(TTextInputKey::tikReturn, TShiftState{TShiftStateItem::ssCtrl}); }},
        {"Import charsetu profilu tekstu",
         [&] { EXPECT_FALSE(f.C().ProfileCharsetImport(&profile, TTextToolCharsetImportTarget::tcitActiveScreen)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Step);
        f.Messages.clear();
        c.Run();
        ASSERT_EQ(f.Messages.size(), 1u);
        EXPECT_EQ(f.Messages[0].rfind(Format("Krok \"%s\" nie zostal wykonany: dokument znakowy moze miec najwyzej %s "
                                             "zestawow znakow, ma ich %s, a krok dodaje 1.",
                                             {c.Step, AppNumberText(MaxDocumentCharacterSets),
                                              AppNumberText(MaxDocumentCharacterSets)}),
                                      0),
                  0u)
            << f.Messages[0];
        EXPECT_EQ(f.Undo, 0);
        EXPECT_EQ(f.Live().CharacterSetCount(), MaxDocumentCharacterSets);
        // Group 0 means not shared. Sharing the source set is part of taking it, so a refusal must
        // come before that too, or the other screen would be changed by a step that failed.
        EXPECT_EQ(two.CharacterDocument().GetCharacterSet(0).SharedGroupId(), 0u);
    }
}

// "AAAA" at (4, 8) drawn at zoom 2, 14 pixels up: the text covers (8, 2)-(40, 18) on the canvas.
TEST(TextToolFeatureCoordinator, PaintsThePreviewInTheColoursOfEachLine)
{
    // On the canvas x is doubled and y is doubled and then moved up by 14, so the text's corner
    // (4, 8) lands on (8, 2). Its 16 x 8 pixels become 32 x 16.
    for (const bool raster : {true, false}) {
        Fixture f;
        f.RasterAllowed = raster;
        // Every line its own colours, as a DLI program would give them.
        f.Port.EffectiveColorRegistersForLine = [](int ALine) {
            TAtariColorRegisters registers;
            registers.Values.fill(static_cast<std::uint8_t>(ALine * 16 + 2));
            return registers;
        };
        f.Place({4, 8}, u"AAAA");
        TRgbImage image(48, 40, 0xFF000000u);
        TRgbCanvasSurface surface(image);
        TCanvas canvas(surface);
        const TColor outline = 0x00FF00;
        f.C().DrawPreview(canvas, 2, 2, 0, -14, outline);
        auto at = [&image](int AX, int AY) { return RgbPixelToColor(image.Row(AY)[AX]); };
        auto grey = [](int ALine) { return TColor(ALine * 16 + 2) * 0x010101u; };
        EXPECT_EQ(at(14, 5), grey(9)) << "image line 9";
        EXPECT_EQ(at(14, 13), grey(13)) << "image line 13";
        // The point lies just outside the text's top left corner at (8, 2), where only a handle
        // can paint. The next point, (24, 10), is the middle of the rectangle from (8, 2) to (40,
        // 18).
        EXPECT_EQ(at(6, 3) == outline, raster) << "corner handles only on raster text";
        EXPECT_EQ(at(24, 10), outline) << "the centre handle on both";
    }
}

// A text far larger than the canvas, kept laid out from one edit to the next. With a display
// rectangle the preview keeps only the pixels over the picture and the display; that, the whole
// preview and the carets equal those of a coordinator that laid the text of the moment out
// afresh: after typing, deleting and pasting at the start, in the middle and at the end, breaks
// made and joined, and changes of the options; and so do what is drawn and what is written.
TEST(TextToolFeatureCoordinator, APreviewKeptToTheDisplayEqualsTheWholeOne)
{
    std::u16string text;
    for (int line = 0; line < 40; ++line) {
        text += std::u16string(static_cast<std::size_t>(5 + line * 7 % 50), line % 3 == 0 ? u'A' : u'B');
        text += line % 9 == 4 ? u"\n\n" : u"\n";
    }
    struct Case {
        const char* Name;
        bool Raster;
        std::function<void(TTextPlacementOptions&)> Options;
    };
    const Case cases[] = {
        {"line breaks", true, [](auto&) {}},
        {"wrapped at 23 columns", true, [](auto& o) { o.WrapColumns = 23; }},
        {"top to bottom", true, [](auto& o) { o.Direction = TTextDirection::tdTopToBottom; }},
        {"bottom to top, centred", true,
         [](auto& o) {
             o.Direction = TTextDirection::tdBottomToTop;
             o.HorizontalAlignment = TTextHorizontalAlignment::thaCenter;
         }},
        {"right to left, to the right", true,
         [](auto& o) {
             o.Direction = TTextDirection::tdRightToLeft;
             o.HorizontalAlignment = TTextHorizontalAlignment::thaRight;
         }},
        {"scaled, turned and flipped", true,
         [](auto& o) {
             o.ScaleXPermille = 2500;
             o.ScaleYPermille = 1500;
             o.Rotation = TTextRotation::trClockwise90;
             o.FlipVertical = true;
         }},
        // Lines apart, so that the shadow of a line below the clip falls into it.
        {"shadow and outline", true,
         [](auto& o) {
             o.SpacingY = 4;
             o.EffectDefinitions[0].Enabled = true;
             o.EffectDefinitions[0].OffsetX = 2;
             o.EffectDefinitions[0].OffsetY = -10;
             o.EffectDefinitions[1].Enabled = true;
             o.EffectDefinitions[1].Thickness = 2;
             o.EffectDefinitions[1].ColorIndex = 3;
         }},
        {"proportional", true, [](auto& o) { o.AutomaticCharsetMetrics = true; }},
        {"proportional, centred, wrapped at 30", true,
         [](auto& o) {
             o.AutomaticCharsetMetrics = true;
             o.HorizontalAlignment = TTextHorizontalAlignment::thaCenter;
             o.WrapColumns = 30;
         }},
        {"character cells", false, [](auto& o) { o.SpacingY = 0; }},
    };
    // Each step edits the text; some change the options or the character set as well.
    using TEdit = std::function<void(std::u16string&)>;
    // AWhere is a fraction of the present length, cut down to a whole offset: 0.0 is the start and
    // 1.0 the end. The edit runs long after this call, so it holds copies of the arguments, not
    // references.
    auto insertAt = [](double AWhere, std::u16string AText) {
        return TEdit([=](std::u16string& t) { t.insert(static_cast<std::size_t>(AWhere * double(t.size())), AText); });
    };
    auto eraseAt = [](double AWhere, std::size_t ACount) {
        // The fraction is taken of the length less ACount, so 1.0 removes exactly the last ACount
        // letters. The text must hold at least that many, or the unsigned difference would wrap.
        return TEdit([=](std::u16string& t) { t.erase(static_cast<std::size_t>(AWhere * double(t.size() - ACount)), ACount); });
    };
    using TDocumentChange = std::function<void(Fixture&)>;
    // Character 33 is the A. Its new picture leaves the outer columns blank, so proportional text
    // gets a different width for each A although neither text nor options change. A layout kept
    // from before must notice this.
    const TDocumentChange narrowA = [](Fixture& f) {
        f.Live().GetCharacterSet(0).SetTile(
            33, text_test::TileFromRows(agmFiveColorChar, {"0110", "0110", "0110", "0110", "0110", "0110", "0110", "0110"}));
    };
    // The steps run in order on one growing text, and later ones look for what earlier ones left.
    // The LF goes behind the CR typed one step before, which comes before those of the pasted
    // lines, and the line to shorten is found by its pasted run of As. Moving or removing a step
    // can take that away.
    const struct {
        const char* Name;
        TEdit Edit;
        std::function<void(TTextPlacementOptions&)> Options;
        TDocumentChange Document = nullptr;
    } steps[] = {
        {"typed whole", [&](std::u16string& t) { t = text; }, nullptr},
        {"nine deleted at the start", eraseAt(0.0, 9), nullptr},
        {"nine deleted in the middle", eraseAt(0.5, 9), nullptr},
        {"nine deleted at the end", eraseAt(1.0, 9), nullptr},
        {"a letter typed at the start", insertAt(0.0, u"A"), nullptr},
        {"a letter typed in the middle", insertAt(0.5, u"B"), nullptr},
        {"a letter typed at the end", insertAt(1.0, u"A"), nullptr},
        {"lines pasted in the middle", insertAt(0.45, u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\nBB\rA\n"), nullptr},
        {"a break typed at the start", insertAt(0.0, u"\n"), nullptr},
        {"a break typed in the middle", insertAt(0.3, u"\r"), nullptr},
        {"an LF after it", [](std::u16string& t) { t.insert(t.find(u'\r') + 1, u"\n"); }, nullptr},
        {"a break deleted", [](std::u16string& t) { t.erase(t.find(u'\n', t.size() / 2), 1); }, nullptr},
        {"the longest line shortened", [](std::u16string& t) { t.erase(t.find(u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), 40); }, nullptr},
        {"centred", [](std::u16string&) {}, [](auto& o) { o.HorizontalAlignment = TTextHorizontalAlignment::thaCenter; }},
        {"a letter typed after centring", insertAt(0.7, u"A"), nullptr},
        {"spaced", [](std::u16string&) {}, [](auto& o) { o.SpacingX = 1; }},
        {"a line deleted after spacing", [](std::u16string& t) { t.erase(0, t.find(u'\n') + 1); }, nullptr},
        {"the character set's A narrowed", [](std::u16string&) {}, nullptr, narrowA},
        {"a letter typed after it", insertAt(0.2, u"A"), nullptr},
    };
    // The rectangle starts 6 pixels left of the picture and 5 above it, but ends short of its
    // right and lower edges. Neither holds the other, so keeping just one of them would lose
    // pixels that the comparison below expects.
    const TRect display{-6, -5, 90, 40};
    const TRect clip{-6, -5, 160, 48}; // the display and the picture
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture part;
        Fixture whole;
        // This is the one difference between the two coordinators. Without a display rectangle the
        // second keeps its whole preview, so any later disagreement comes from the clipping.
        part.Port.PreviewDisplayRect = [display] { return display; };
        for (Fixture* f : {&part, &whole}) {
            f->RasterAllowed = c.Raster;
            f->Place({4, 20}, u"A");
            f->SetOptions(c.Options);
        }
        std::u16string typed = u"A";
        // The changes of options and of the document are collected as the steps go by, so that a
        // new fixture can be brought to the same state at each step.
        std::vector<std::function<void(TTextPlacementOptions&)>> changes{c.Options};
        std::vector<TDocumentChange> documentChanges;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.Name);
            step.Edit(typed);
            if (step.Options) {
                changes.push_back(step.Options);
                for (Fixture* f : {&part, &whole}) f->SetOptions(step.Options);
            }
            if (step.Document) {
                documentChanges.push_back(step.Document);
                for (Fixture* f : {&part, &whole}) step.Document(*f);
            }
            for (Fixture* f : {&part, &whole}) {
                // For a step that changes only options or the character set the typed text is the
                // same as before, so the preview is rebuilt explicitly as well.
                f->Input->Type(typed);
                f->C().RebuildPreview(); // after an option alone
            }
            // Laid out afresh: the options first, then the whole text at once.
            Fixture fresh;
            fresh.RasterAllowed = c.Raster;
            for (const auto& change : documentChanges) change(fresh);
            // The session starts with an empty text, takes on all options and only then gets the
            // text in one piece. Nothing in this fixture was laid out for an earlier text, which
            // makes it the measure for the other two.
            fresh.Place({4, 20}, u"");
            for (const auto& change : changes) fresh.SetOptions(change);
            fresh.Input->Type(typed);

            const TTextRaster& all = fresh.C().Preview();
            ASSERT_FALSE(all.IsEmpty());
            EXPECT_TRUE(whole.C().Preview() == all) << "the whole preview";
            // The bounds reported are those of the whole text, even though the raster kept covers
            // only a part of it. Code that needs the text's extent must ask for these and not read
            // them from the raster.
            EXPECT_EQ(part.C().PreviewBounds(), all.FBounds);
            EXPECT_EQ(part.C().BasePreviewBounds(), fresh.C().BasePreview().FBounds);
            const TTextRaster& kept = part.C().Preview();
            ASSERT_EQ(kept.FBounds, IntersectTextRect(all.FBounds, clip));
            int differences = 0;
            for (std::int32_t y = 0; y < kept.FHeight; ++y)
                for (std::int32_t x = 0; x < kept.FWidth; ++x) {
                    // Each raster counts from its own corner, so a kept pixel is moved through
                    // picture coordinates into the whole one. With the kept part starting at -6
                    // and the whole at -20, column 0 is column 14 there.
                    const std::int32_t wx = kept.FBounds.Left + x - all.FBounds.Left;
                    const std::int32_t wy = kept.FBounds.Top + y - all.FBounds.Top;
                    const bool mask = kept.MaskAt(x, y);
                    // The mask must agree at each pixel, but the colour is compared only where the
                    // mask is set, as a pixel outside it is not drawn.
                    if (mask != all.MaskAt(wx, wy) || (mask && kept.PixelAt(x, y) != all.PixelAt(wx, wy)))
                        ++differences;
                }
            EXPECT_EQ(differences, 0);
            // Carets asked one by one and gathered whole, and their bounds, as laid out afresh.
            const TTextEditingLayout& carets = fresh.C().EditingLayout().Gathered();
            ASSERT_EQ(part.C().EditingLayout().CaretCount(), carets.CaretCount());
            int unlikeCarets = 0;
            for (std::int32_t k = 0; k < carets.CaretCount(); ++k) {
                TTextEditingCaret caret;
                // Each caret is first asked for by its number and only afterwards are they
                // gathered as a list, so both ways of reading the same layout are held against the
                // fresh one.
                part.C().EditingLayout().TryCaretSegment(k, caret);
                unlikeCarets += caret == carets.FCarets[static_cast<std::size_t>(k)] ? 0 : 1;
            }
            EXPECT_EQ(unlikeCarets, 0);
            EXPECT_EQ(part.C().EditingLayout().Gathered().FCarets, carets.FCarets);
            EXPECT_EQ(part.C().EditingBounds(), carets.FBounds);
            EXPECT_EQ(part.C().StatusText(), fresh.C().StatusText());
        }
        // A canvas that shows more than the display rectangle said gets those pixels too.
        std::vector<TRgbImage> drawn;
        for (Fixture* f : {&part, &whole}) {
            // Setting the same anchor again moves nothing but gives the input the focus. Both
            // coordinators need it, or the caret would appear in one picture alone.
            f->C().SetAnchorAtPixel({4, 20}); // the input takes the focus: the caret is drawn
            TRgbImage image(240, 140, 0xFF000000u);
            TRgbCanvasSurface surface(image);
            TCanvas canvas(surface);
            // At zoom 1 with an offset of 20, the 240 x 140 canvas shows picture coordinates from
            // (-20, -20) to (220, 120). That is well beyond the kept part, so drawing has to fetch
            // what the clipped raster lacks.
            f->C().DrawPreview(canvas, 1, 1, 20, 20, 0x00FF00);
            drawn.push_back(std::move(image));
        }
        int unlike = 0;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 240; ++x) unlike += drawn[0].Row(y)[x] != drawn[1].Row(y)[x] ? 1 : 0;
        EXPECT_EQ(unlike, 0) << "drawn alike";
        ASSERT_TRUE(part.C().Apply());
        ASSERT_TRUE(whole.C().Apply());
        // The pixels set are counted because two empty pictures would also be equal. The count has
        // to be above zero for the comparison to prove anything.
        int written = 0;
        for (std::int32_t y = 0; y < whole.Session.Image().Height(); ++y)
            for (std::int32_t x = 0; x < whole.Session.Image().Width(); ++x) {
                EXPECT_EQ(part.Session.Image().GetPixel(x, y), whole.Session.Image().GetPixel(x, y)) << x << "," << y;
                written += whole.Session.Image().GetPixel(x, y) != 0 ? 1 : 0;
            }
        EXPECT_GT(written, 0);
        // The cells are compared as well as the pixels: in the cell case they are what Apply
        // writes, and in the raster cases they must agree too.
        const TCharacterScreen& cells = whole.Live().Screen();
        for (std::int32_t y = 0; y < cells.Height(); ++y)
            for (std::int32_t x = 0; x < cells.Width(); ++x)
                EXPECT_EQ(part.Live().Screen().GetCell(x, y), cells.GetCell(x, y)) << x << "," << y;
    }
}

TEST(TextToolFeatureCoordinator, StatusTextsDescribeTheSourceAndTheText)
{
    // The size counts the longest line by the number of lines, so two lines of two letters give
    // 2x2. The one letter without a mapping is counted as missing but still takes its place in the
    // line.
    Fixture f;
    f.AddScreen("Dwa", agmFiveColorChar, 2);
    EXPECT_EQ(f.C().StatusText(), "") << "inactive";
    f.Place({8, 16}, u"A\u0105\nBB");
    EXPECT_EQ(f.C().StatusText(), "Tekst: kotwica 8,16 | 2x2 znakow | brakujace: 1");
    // Index -1 is shown as the row's own set. The name of the screen is added only for another
    // screen that exists: screen 1 is the active one and screen 7 is not there, so both show the
    // set number alone.
    const struct {
        std::uint32_t ScreenId;
        std::int32_t Index;
        const char* Text;
    } cases[] = {
        {1, -1, "Charset wiersza | Atari screen code"},
        {1, 0, "Set #0 | Atari screen code"},
        {2, 1, "Dwa | Set #1 | Atari screen code"},
        {7, 1, "Set #1 | Atari screen code"},
    };
    for (const auto& c : cases) {
        f.SetOptions([&](TTextPlacementOptions& o) {
            o.CharsetScreenId = c.ScreenId;
            o.CharsetIndex = c.Index;
        });
        EXPECT_EQ(f.C().QuickInfoText(), c.Text);
    }
    // With a font as the source the text shows its name, size and way of drawing. The character
    // set chosen before stays in the options but is no longer mentioned.
    f.SetOptions([](TTextPlacementOptions& o) {
        o.GlyphSourceKind = tgskWindowsFont;
        o.WindowsFontName = "Arial";
        o.WindowsFontSize = 12;
        o.FontRasterMode = TTextFontRasterMode::tfrmDither;
    });
    EXPECT_EQ(f.C().QuickInfoText(), "Arial 12 px | Dithering");
}

} // namespace
} // namespace orvik::text_tool_feature_coordinator_tests

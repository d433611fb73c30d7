/*
 * Checks the stored form of a screen and the world map that arranges screens by id. A screen takes
 * the live document in through Capture and gives it back through Restore, holding copies in
 * between; both it and the map count changes in a revision number. Most tests therefore note the
 * revision, act, and check that it rose once, or not at all when nothing changed or the call was
 * refused. Edits made directly on a screen's image are reported with MarkChanged. In the map, id 0
 * stands for an empty cell.
 */
#include "model/ScreenWorldModel.h"

#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ThrowsMessage.h"
#include "model/TileGraphics.h"
#include "platform/Format.h"

#include <functional>

namespace orvik {
namespace {

using enum TAtariGraphicsMode;
using enum TCanvasGuideOrientation;
using enum TCharacterMapKind;
using enum TWorldMapResizeAnchor;

// The live side of a screen, as the editor session holds it.
struct TLiveState {
    // Must stay the first member: the references below bind to its parts, and members are
    // initialized in the order of their declaration.
    TLiveDocument Document{8, 4};
    TPixelImage& Image = Document.Image;
    TMaskLayer& Mask = Document.Mask;
    TCharacterDocument& Characters = Document.CharacterDocument;
    std::unique_ptr<TCharacterMap>& Layout = Document.CharacterLayout;
    TDliColorProgram& Dli = Document.DliProgram;
    TPmgDocument& Pmg = Document.PmgDocument;
    TFourColorSlots& Slots = Document.Settings.PaletteSlots;
    TAtariGraphicsMode& Mode = Document.Settings.GraphicsMode;
    TAtariColorRegisters& Registers = Document.Settings.ColorRegisters;
    bool& Proportional = Document.Settings.ProportionalPixels;
    TAtariScreenGeometry& Geometry = Document.Settings.ScreenGeometry;
    std::int32_t& TileWidth = Document.Settings.TileWidth;
    std::int32_t& TileHeight = Document.Settings.TileHeight;

    TLiveState()
    {
        // Many of these values differ from those of a new screen, so a field that Capture or
        // Assign forgets shows up in the tests. The slots, for example, are 1 to 4 against 0, 40,
        // 202 and 148.
        Slots = {1, 2, 3, 4};
        Mode = agmFiveColorChar;
        Registers = DefaultColorRegisters();
        Proportional = true;
        Geometry = {};
        // Zero on purpose: the screen stores a tile width of at least 1, so this value comes back
        // from Capture and Restore as 1.
        TileWidth = 0;
        TileHeight = 16;
        // The limit is raised before the pixel is written, so that value 4 is already within it.
        Image.SetMaxPixelValue(4);
        Image.SetPixel(7, 3, 4);
        Mask.SetBit(1, 2, true);
        Characters.AddCharacterSet().SetByte(9, 0x5A);
        Characters.Screen().SetCell(0, 0, 0x81);
        Layout = std::make_unique<TCharacterMap>(77, "live", cmkAtariScreen, 2, 1, TCharacterCellRef::Background());
        Layout->SetCell(1, 0, TCharacterCellRef::Create(0, 5, true));
        Dli.Add().Line = 12;
        Pmg.SetPlayerByte(1, 20, 0xF0);
        Registers[TAtariColorRegister::acrCOLBK] = 0x94;
        Geometry.OverscanLeft = 4;
    }

    void CaptureInto(TScreenDocument& AScreen) const { AScreen.Capture(&Document); }
};

TEST(ScreenDocument, NewScreenDefaults)
{
    TScreenDocument screen(3, "Ekran", 160, 192);
    EXPECT_EQ(screen.Id(), 3u);
    EXPECT_EQ(screen.Name(), "Ekran");
    EXPECT_EQ(screen.Revision(), 1u);
    EXPECT_EQ(screen.GraphicsMode(), agmFourColorWide);
    EXPECT_EQ(screen.PaletteSlots(), (TFourColorSlots{0, 40, 202, 148}));
    EXPECT_EQ(screen.ColorRegisters(), DefaultColorRegisters());
    EXPECT_EQ(screen.TileWidth(), 8);
    EXPECT_EQ(screen.TileHeight(), 8);
    EXPECT_FALSE(screen.ProportionalPixels());
    EXPECT_EQ(screen.ScreenGeometry(), DefaultScreenGeometry(160, 2));
    EXPECT_EQ(screen.CharacterLayout(), nullptr);
    EXPECT_EQ(screen.Guides().Count(), 0);
    EXPECT_EQ(screen.Image().Width(), 160);
    EXPECT_EQ(screen.Image().MaxPixelValue(), MaxPixelValueForMode(agmFourColorWide));
    EXPECT_EQ(screen.Mask().Height(), 192);
    // For 192 lines in double-line resolution this is 16 rows.
    EXPECT_EQ(screen.PmgDocument().DisplayLineOffset(), DefaultPmgDisplayLineOffset(TPmgResolution::pmrDoubleLine, 192));
}

TEST(ScreenDocument, ConstructionErrors)
{
    // A zero id is refused because the world map uses 0 for a cell without a screen.
    struct Case { std::uint32_t Id; int W, H; std::string Message; };
    const Case cases[] = {
        {0, 160, 192, "Id ekranu nie moze byc zerowe."},
        {1, 0, 192, "Rozmiar ekranu musi byc wiekszy od zera."},
        {1, 160, -1, "Rozmiar ekranu musi byc wiekszy od zera."},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { TScreenDocument(c.Id, "x", c.W, c.H); }, c.Message));
}

TEST(ScreenDocument, SettersRaiseTheRevisionOnlyForANewValue)
{
    TAtariColorRegisters registers = DefaultColorRegisters();
    registers[TAtariColorRegister::acrCOLPF3] = 0x0E;
    // The values must differ from those of a new screen, otherwise the first call below would not
    // count as a change. Tile width 0 qualifies because it is stored as 1 while a new screen has
    // 8.
    const std::pair<const char*, std::function<void(TScreenDocument&)>> setters[] = {
        {"name", [](TScreenDocument& s) { s.SetName("inny"); }},
        {"description", [](TScreenDocument& s) { s.SetDescription("opis"); }},
        {"slots", [](TScreenDocument& s) { s.SetPaletteSlots({9, 9, 9, 9}); }},
        {"mode", [](TScreenDocument& s) { s.SetGraphicsMode(agmGtiaSixteenShades); }},
        {"registers", [&](TScreenDocument& s) { s.SetColorRegisters(registers); }},
        {"proportional", [](TScreenDocument& s) { s.SetProportionalPixels(true); }},
        {"geometry", [](TScreenDocument& s) { s.SetScreenGeometry({TPmgScreenWidthMode::pswWide, 1, 2, 3, 4}); }},
        {"tile width 0 is 1", [](TScreenDocument& s) { s.SetTileWidth(0); }},
        {"tile height", [](TScreenDocument& s) { s.SetTileHeight(16); }},
    };
    for (const auto& [what, set] : setters) {
        TScreenDocument screen(1, "s", 16, 8);
        set(screen);
        // Revision 1 belongs to the new screen. The first call raises it to 2, and repeating the
        // call with the same value must leave it there.
        EXPECT_EQ(screen.Revision(), 2u) << what;
        set(screen);
        EXPECT_EQ(screen.Revision(), 2u) << what;
    }
    TScreenDocument screen(1, "s", 16, 8);
    screen.SetTileWidth(0);
    EXPECT_EQ(screen.TileWidth(), 1);
    // The stored value is already 1 after the call with 0, so this is no change and the revision
    // stays at 2.
    screen.SetTileWidth(1);
    EXPECT_EQ(screen.Revision(), 2u);
}

TEST(ScreenDocument, ModeChangeClampsPixels)
{
    TScreenDocument screen(1, "s", 4, 1);
    screen.Image().SetPixel(0, 0, 3);
    // Changing the mode also lowers the image's limit, and pixels above it are cut down at once: 3
    // becomes 1, the largest value of this mode.
    screen.SetGraphicsMode(agmMonoHires);
    EXPECT_EQ(screen.Image().MaxPixelValue(), 1);
    EXPECT_EQ(screen.Image().GetPixel(0, 0), 1);
}

TEST(ScreenDocument, GeometryChangeNormalizesGuidesAndCountsOnce)
{
    TScreenDocument screen(1, "s", 160, 100);
    screen.Guides().Add(cgoVertical, 170);
    screen.Guides().Add(cgoVertical, 164);
    screen.Guides().Add(cgoHorizontal, -3);
    // Taken after the guides are added, because adding a guide raises the screen's revision too.
    // From here on the changes to the guides and the geometry must count as one.
    const std::uint32_t before = screen.Revision();
    // Right overscan 5 allows columns up to 164: 170 falls onto 164 and goes; top 0 lifts -3 to 0.
    TAtariScreenGeometry geometry = screen.ScreenGeometry();
    geometry.OverscanRight = 5;
    screen.SetScreenGeometry(geometry);
    EXPECT_EQ(screen.Revision(), before + 1);
    ASSERT_EQ(screen.Guides().Count(), 2);
    EXPECT_EQ(screen.Guides().Items(0).Position(), 164);
    EXPECT_EQ(screen.Guides().Items(1).Position(), 0);

    // Bottom overscan widens the allowed rows, so both guides stay where they are and the geometry
    // alone accounts for the second step.
    geometry.OverscanBottom = 7; // moves nothing
    screen.SetScreenGeometry(geometry);
    EXPECT_EQ(screen.Revision(), before + 2);
}

TEST(ScreenDocument, CaptureCopiesTheLiveStateAndRestoreGivesItBack)
{
    TScreenDocument screen(5, "s", 160, 192);
    // Automations and the name have no counterpart in the live state, so Capture has to leave them
    // alone, as checked below.
    screen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "gradient");
    screen.Guides().Add(cgoVertical, 150); // outside the captured 8-pixel image
    const std::uint32_t revision = screen.Revision();
    TLiveState live;
    live.CaptureInto(screen);

    EXPECT_EQ(screen.Revision(), revision + 1); // once, although the guide moved
    // The captured image is 8 pixels wide and has no right overscan, so the last allowed column is
    // 7 and the guide at 150 is pulled back to it.
    EXPECT_EQ(screen.Guides().Items(0).Position(), 7);
    EXPECT_EQ(screen.Image().Width(), 8);
    EXPECT_EQ(screen.Image().MaxPixelValue(), 4); // the image's own, not the mode's
    EXPECT_EQ(screen.TileWidth(), 1);
    EXPECT_EQ(screen.DliAutomations().Count(), 1);
    EXPECT_EQ(screen.Name(), "s");
    ASSERT_NE(screen.CharacterLayout(), nullptr);
    EXPECT_EQ(screen.CharacterLayout()->GetCell(1, 0), TCharacterCellRef::Create(0, 5, true));

    // The screen holds copies: later live edits do not reach it.
    live.Image.SetPixel(7, 3, 1);
    live.Characters.GetCharacterSet(0).SetByte(9, 0);
    EXPECT_EQ(screen.Image().GetPixel(7, 3), 4);
    EXPECT_EQ(screen.CharacterDocument().GetCharacterSet(0).GetByte(9), 0x5A);

    TLiveState target;
    // A fresh live state already holds most of the captured values. The cleared cell, the two
    // extra DLI entries and tile width 0 are what differs, so these show that Restore overwrites
    // the target. The DLI count must fall from 3 to 1, which proves replacement rather than
    // appending.
    target.Layout->SetCell(1, 0, TCharacterCellRef::Background());
    target.Dli.Add();
    target.Dli.Add();
    screen.Restore(&target.Document);
    EXPECT_EQ(target.Image.GetPixel(7, 3), 4);
    EXPECT_TRUE(target.Mask.GetBit(1, 2));
    EXPECT_EQ(target.Characters.GetCharacterSet(0).GetByte(9), 0x5A);
    EXPECT_EQ(target.Layout->GetCell(1, 0), TCharacterCellRef::Create(0, 5, true));
    ASSERT_EQ(target.Dli.Count(), 1);
    EXPECT_EQ(target.Dli.GetEntry(0).Line, 12);
    EXPECT_EQ(target.Pmg.GetPlayerByte(1, 20), 0xF0);
    EXPECT_EQ(target.TileWidth, 1);
    EXPECT_EQ(target.Geometry.OverscanLeft, 4);
    // Restore reads the screen without changing it, so the revision is the one left by the
    // capture.
    EXPECT_EQ(screen.Revision(), revision + 1);
}

TEST(ScreenDocument, CaptureWithoutOptionalDocuments)
{
    TScreenDocument screen(1, "s", 8, 4);
    TLiveState live;
    // Fills the screen first, giving it layout 77, a DLI entry, a character set and PMG data, so
    // that the second capture has something to keep or to empty.
    live.CaptureInto(screen);
    // No layout keeps the screen's own; an empty DLI program or PMG document empties the screen's.
    TLiveDocument bare(8, 4);
    bare.Settings.PaletteSlots = live.Slots;
    bare.Settings.ColorRegisters = live.Registers;
    bare.Settings.ScreenGeometry = {};
    screen.Capture(&bare);
    ASSERT_NE(screen.CharacterLayout(), nullptr);
    EXPECT_EQ(screen.CharacterLayout()->Id(), 77u);
    EXPECT_EQ(screen.DliProgram().Count(), 0);
    EXPECT_TRUE(screen.PmgDocument() == TPmgDocument());
    EXPECT_EQ(screen.CharacterDocument().CharacterSetCount(), 0);
}

TEST(ScreenDocument, RefusedCaptureChangesNothing)
{
    // Each would change the mode, the size and the DLI program if it were taken.
    auto refusable = [](TLiveDocument& ALive) -> TLiveDocument& {
        // Returns its argument so that the one fault of each case can be added in the same
        // statement.
        ALive.Settings.GraphicsMode = agmMonoHires;
        ALive.Settings.ProportionalPixels = true;
        return ALive;
    };
    TLiveDocument mismatched(320, 200);
    // One row short of the image; the sizes must agree exactly.
    refusable(mismatched).Mask.Resize(320, 199, true);
    TLiveDocument mapLayout(320, 200);
    refusable(mapLayout).CharacterLayout =
        std::make_unique<TCharacterMap>(1, "m", cmkMap, 2, 2, TCharacterCellRef::Background());
    struct Case { const TLiveDocument* Live; std::string Message; };
    const Case cases[] = {
        {nullptr, "Brak obrazu lub maski ekranu."},
        {&mismatched, "Obraz i maska ekranu maja rozne rozmiary."},
        {&mapLayout, "Uklad znakowy ekranu musi miec typ Ekran Atari."},
    };
    for (const auto& c : cases) {
        TScreenDocument screen(1, "s", 160, 192);
        // The live documents below have no DLI entries, so a capture that copied the program
        // before finding the fault would empty this one. The entry is added directly and does not
        // raise the revision, which is why 1 is expected at the end.
        screen.DliProgram().Add();
        // Capture has to finish its checks before it copies anything. The map layout is the
        // hardest case, because image and mask are valid there and the fault lies in a later part.
        EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { screen.Capture(c.Live); }, c.Message));
        EXPECT_EQ(screen.Image().Width(), 160);
        EXPECT_EQ(screen.DliProgram().Count(), 1);
        EXPECT_EQ(screen.GraphicsMode(), agmFourColorWide);
        EXPECT_EQ(screen.Revision(), 1u);
    }
}

TEST(ScreenDocument, RestoreNeedsEveryTarget)
{
    TScreenDocument screen(1, "s", 8, 4);
    screen.Image().SetPixel(0, 0, 2);
    TLiveState t;
    // A missing target is reported by an exception, not skipped.
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { screen.Restore(nullptr); },
                                                 "Brak docelowych elementow dokumentu ekranu."));
    EXPECT_EQ(t.Image.GetPixel(0, 0), 0);
    EXPECT_EQ(t.Mode, agmFiveColorChar);
}

TEST(ScreenDocument, RefusedLayoutKeepsTheOldOne)
{
    TScreenDocument screen(1, "s", 8, 8);
    const TCharacterMap layout(4, "uklad", cmkAtariScreen, 3, 2, TCharacterCellRef::Create(1, 2, false));
    screen.SetCharacterLayout(&layout);
    EXPECT_EQ(screen.Revision(), 2u);
    const TCharacterMap wrongKind(5, "mapa", cmkMap, 1, 1, TCharacterCellRef::Background());
    // The kind is checked before the old layout is given up, so layout 4, its cells and the
    // revision survive the exception.
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { screen.SetCharacterLayout(&wrongKind); },
                                                 "Uklad znakowy ekranu musi miec typ Ekran Atari."));
    ASSERT_NE(screen.CharacterLayout(), nullptr);
    EXPECT_EQ(screen.CharacterLayout()->Id(), 4u);
    EXPECT_EQ(screen.CharacterLayout()->GetCell(2, 1), TCharacterCellRef::Create(1, 2, false));
    EXPECT_EQ(screen.Revision(), 2u);
    // Null is a valid argument here: it removes the layout and, as one was set, counts as a
    // change.
    screen.SetCharacterLayout(nullptr);
    EXPECT_EQ(screen.CharacterLayout(), nullptr);
    EXPECT_EQ(screen.Revision(), 3u);
}

TEST(ScreenDocument, AssignCopiesEverythingIntoIndependentObjects)
{
    TScreenDocument source(9, "zrodlo", 8, 4);
    TLiveState live;
    live.CaptureInto(source);
    source.SetDescription("opis");
    source.DliAutomations().Add(TDliAutomationKind::dakPmgPath, "path");
    source.Guides().Add(cgoHorizontal, 2);

    TScreenDocument copy(1, "x", 100, 100);
    // The copy starts with another id, name and size, so each of these has to be replaced. The id
    // and the revision number are taken over as well, rather than counted as a new change.
    copy.Assign(&source);
    EXPECT_EQ(copy.Id(), 9u);
    EXPECT_EQ(copy.Name(), "zrodlo");
    EXPECT_EQ(copy.Description(), "opis");
    EXPECT_EQ(copy.Revision(), source.Revision());
    EXPECT_EQ(copy.Image().GetPixel(7, 3), 4);
    EXPECT_EQ(copy.Image().MaxPixelValue(), 4);
    EXPECT_EQ(copy.PaletteSlots(), live.Slots);
    EXPECT_EQ(copy.TileHeight(), 16);
    EXPECT_EQ(copy.DliAutomations().Count(), 1);
    ASSERT_NE(copy.CharacterLayout(), nullptr);

    // The copy's guides report to the copy, not to the source.
    const std::uint32_t sourceRevision = source.Revision();
    copy.Guides().Add(cgoVertical, 1);
    EXPECT_EQ(copy.Revision(), sourceRevision + 1);
    EXPECT_EQ(source.Revision(), sourceRevision);
    EXPECT_EQ(source.Guides().Count(), 1);

    // Has no layout, while the copy holds one from the first assignment; skipping the missing part
    // would leave the old layout behind.
    TScreenDocument plain(2, "p", 4, 4);
    copy.Assign(&plain); // a source without layout leaves none
    EXPECT_EQ(copy.CharacterLayout(), nullptr);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { copy.Assign(nullptr); }, "Brak zrodlowego ekranu."));
    // The refused assignment leaves the screen as it was after the previous one, from the screen
    // with id 2.
    EXPECT_EQ(copy.Id(), 2u);
}

TEST(ScreenDocument, AnUndoneRevisionNumberComesBackWithANewStamp)
{
    // Two new screens share revision 1, so the number alone does not identify what a screen shows;
    // the stamp does.
    TScreenDocument screen(1, "a", 8, 8);
    TScreenDocument other(2, "b", 8, 8);
    EXPECT_NE(screen.ContentStamp(), other.ContentStamp());

    TScreenDocument snapshot(1, "s", 8, 8);
    snapshot.Assign(&screen);
    EXPECT_EQ(snapshot.ContentStamp(), screen.ContentStamp()) << "a copy shows the same content";

    screen.Image().SetPixel(0, 0, 1);
    screen.MarkChanged();
    const std::uint32_t editedRevision = screen.Revision();
    const std::uint64_t editedStamp = screen.ContentStamp();
    // The revision goes 1, 2, back to 1 through the snapshot, and to 2 again with a different
    // pixel set. Anything remembered under revision 2 would belong to the first edit, so the stamp
    // must differ although the number repeats.
    screen.Assign(&snapshot); // undo
    screen.Image().SetPixel(1, 1, 1);
    screen.MarkChanged(); // another edit
    EXPECT_EQ(screen.Revision(), editedRevision);
    EXPECT_NE(screen.ContentStamp(), editedStamp);
}

TEST(ScreenDocument, OutputSize)
{
    struct Case {
        TAtariGraphicsMode Mode; bool Proportional; std::uint16_t Left, Bottom; bool Layout;
        TScreenOutputSize Expected;
    };
    // Width includes the overscan and is then multiplied by the mode's pixel width unless pixels
    // are proportional: 160 * 2 = 320, (160 + 8) * 2 = 336 and 160 * 4 = 640. Height is 192 plus
    // overscan, unscaled. The character size is 0 x 0 unless there is a layout or a character
    // mode.
    const Case cases[] = {
        {agmFourColorWide, false, 0, 0, false, {320, 192, 0, 0}},
        {agmFourColorWide, true, 0, 0, false, {160, 192, 0, 0}},
        {agmFourColorWide, false, 8, 4, false, {336, 196, 0, 0}},
        {agmGtiaNineColor, false, 0, 0, false, {640, 192, 0, 0}},
        {agmFiveColorChar, false, 0, 0, false, {320, 192, 40, 24}}, // the character screen's size
        {agmFourColorWide, false, 0, 0, true, {320, 192, 3, 2}},   // a layout wins in any mode
    };
    for (const auto& c : cases) {
        TScreenDocument screen(1, "s", 160, 192);
        screen.CharacterDocument().Screen().Resize(40, 24);
        screen.SetGraphicsMode(c.Mode);
        screen.SetProportionalPixels(c.Proportional);
        screen.SetScreenGeometry({TPmgScreenWidthMode::pswNormal, c.Left, 0, 0, c.Bottom});
        if (c.Layout) {
            // This layout is destroyed at the end of the block, before OutputSize is called, so
            // the screen has to hold a copy of it.
            const TCharacterMap layout(1, "l", cmkAtariScreen, 3, 2, TCharacterCellRef::Background());
            screen.SetCharacterLayout(&layout);
        }
        const TScreenOutputSize size = screen.OutputSize();
        EXPECT_EQ(size.WidthPixels, c.Expected.WidthPixels) << static_cast<int>(c.Mode);
        EXPECT_EQ(size.HeightPixels, c.Expected.HeightPixels);
        EXPECT_EQ(size.WidthChars, c.Expected.WidthChars);
        EXPECT_EQ(size.HeightChars, c.Expected.HeightChars);
    }
    // Equality looks at the pixel size; the character counts differ here and the sizes still
    // match.
    EXPECT_TRUE((TScreenOutputSize{320, 192, 40, 24}).Equals({320, 192, 0, 0}));
    EXPECT_FALSE((TScreenOutputSize{320, 192, 0, 0}).Equals({320, 191, 0, 0}));
}

TEST(ScreenDocument, CharacterLayoutFollowsTheCharacterScreen)
{
    TScreenDocument screen(6, "plansza", 8, 8);
    TCharacterDocument document;
    document.AddCharacterSet();
    document.AddCharacterSet();
    document.Screen().Resize(3, 2);
    // The character set belongs to a line of the screen, while a layout cell names its own. Both
    // forms have to be translated into each other.
    document.Screen().SetLineCharacterSet(1, 1);
    document.Screen().SetCell(2, 0, 0x85);
    document.Screen().SetCell(0, 1, 0x07);

    screen.CaptureCharacterLayout(&document);
    const TCharacterMap* layout = screen.CharacterLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->Id(), 6u);
    EXPECT_EQ(layout->Name(), "plansza");
    EXPECT_EQ(layout->WidthChars(), 3);
    EXPECT_EQ(layout->GetCell(2, 0), TCharacterCellRef::Create(0, 5, true));
    EXPECT_EQ(layout->GetCell(0, 1), TCharacterCellRef::Create(1, 7, false));
    EXPECT_EQ(layout->GetCell(1, 1), TCharacterCellRef::Create(1, 0, false));
    const std::uint32_t revision = screen.Revision();
    EXPECT_EQ(revision, 3u); // installing, then the cells

    screen.CaptureCharacterLayout(&document);
    // Capturing an unchanged character screen again is no change, so callers can repeat it without
    // raising the revision.
    EXPECT_EQ(screen.Revision(), revision);
    screen.SetName("nowa");
    screen.CaptureCharacterLayout(&document);
    EXPECT_EQ(screen.CharacterLayout()->Name(), "nowa");
    // One step for the screen's own name and one for the layout, which takes the name over at the
    // next capture.
    EXPECT_EQ(screen.Revision(), revision + 2);

    // Starts without the size, line sets or cells of the original, so a match below means that the
    // layout alone was enough to rebuild them.
    TCharacterDocument written;
    screen.ApplyCharacterLayout(&written);
    ASSERT_EQ(written.Screen().Width(), 3);
    ASSERT_EQ(written.Screen().Height(), 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(written.Screen().GetLineCharacterSet(y), document.Screen().GetLineCharacterSet(y));
        for (int x = 0; x < 3; ++x) EXPECT_EQ(written.Screen().GetCell(x, y), document.Screen().GetCell(x, y));
    }

    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { screen.CaptureCharacterLayout(nullptr); },
                                                 "Brak ekranu lub dokumentu znakowego."));
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { screen.ApplyCharacterLayout(nullptr); },
                                                 "Brak ekranu lub dokumentu znakowego."));
    // Applying needs a layout to read from; a new screen has none, and a valid target does not
    // help.
    TScreenDocument bare(1, "b", 8, 8);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { bare.ApplyCharacterLayout(&written); },
                                                 "Ekran nie ma ukladu znakowego."));
}

TEST(ScreenDocument, ReconcileRebuildsOnlyALayoutWithMissingSets)
{
    // A rebuild takes the layout anew from the character screen. It happens when a cell names a
    // missing set, provided that sets exist, that the sizes agree and that the screen's own line
    // names a set that exists. In the other cases the layout is left as it is, because the screen
    // could not supply a better one or nothing is wrong.
    struct Case { const char* What; int Sets; int LayoutWidth; int LineSet; int CellSet; bool Rebuilt; };
    const Case cases[] = {
        {"cell names a missing set", 2, 2, 1, 2, true},
        {"all sets present", 2, 2, 1, 1, false},
        {"no sets", 0, 2, 0, 2, false},
        {"layout of another size", 2, 3, 1, 2, false},
        {"screen line names a missing set", 2, 2, 2, 2, false},
    };
    for (const auto& c : cases) {
        TScreenDocument screen(1, "s", 8, 8);
        for (int i = 0; i < c.Sets; ++i) screen.CharacterDocument().AddCharacterSet();
        screen.CharacterDocument().Screen().Resize(2, 1);
        screen.CharacterDocument().Screen().SetLineCharacterSet(0, static_cast<std::uint16_t>(c.LineSet));
        TCharacterMap layout(1, "s", cmkAtariScreen, c.LayoutWidth, 1, TCharacterCellRef::Background());
        layout.SetCell(1, 0, TCharacterCellRef::Create(static_cast<std::uint16_t>(c.CellSet), 3, false));
        screen.SetCharacterLayout(&layout);
        EXPECT_EQ(screen.ReconcileCharacterLayout(), c.Rebuilt) << c.What;
        // With two sets the valid indices are 0 and 1. In the first case the cell's set 2 is
        // replaced by set 1 of its line; elsewhere the cell must keep the set it had.
        EXPECT_EQ(screen.CharacterLayout()->GetCell(1, 0).CharacterSetIndex,
                  c.Rebuilt ? c.LineSet : c.CellSet)
            << c.What;
    }
}

// ---------------------------------------------------------------------------------------------

TEST(WorldMap, SizeLimits)
{
    struct Case { int W, H; bool Valid; };
    // A side may be at most 65535 and the map at most 4096 * 4096 = 16777216 cells. 65535 x 256 is
    // 16776960 and fits; 65535 x 257 is 16842495 and does not. 65536 x 1 fails on the side alone.
    const Case cases[] = {
        {4096, 4096, true}, {1, 1, true}, {65535, 256, true},
        {4097, 4097, false}, {0, 5, false}, {5, -1, false}, {65536, 1, false}, {65535, 257, false},
    };
    for (const auto& c : cases) {
        const std::string message = Format("Nieprawidlowy rozmiar mapy swiata: %dx%d.", {c.W, c.H});
        TWorldMap map(1, "m", 2, 2);
        // A marker in the last cell. A refused Resize must leave both the size and this cell
        // untouched.
        map.SetScreenId(1, 1, 7);
        if (c.Valid) {
            map.Resize(c.W, c.H, wmraTopLeft);
            EXPECT_EQ(map.CellCount(), c.W * c.H);
            continue;
        }
        // The constructor and Resize share the limits and the message, so both are tried with the
        // same numbers.
        EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { TWorldMap(1, "m", c.W, c.H); }, message));
        EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { map.Resize(c.W, c.H, wmraCenter); }, message));
        EXPECT_EQ(map.WidthScreens(), 2);
        EXPECT_EQ(map.GetScreenId(1, 1), 7u);
    }
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([] { TWorldMap(0, "m", 1, 1); }, "Id mapy nie moze byc zerowe."));
}

TEST(WorldMap, CellAccess)
{
    TWorldMap map(1, "m", 3, 2);
    // One step past each of the four edges of a 3 x 2 map.
    const std::pair<int, int> outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}};
    for (const auto& [x, y] : outside) {
        const std::string message = Format("Komorka mapy swiata poza zakresem: %d,%d.", {x, y});
        // The captures x and y are ordinary references made from the structured bindings, as not
        // every compiler lets a lambda capture such a binding by name.
        EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&, &x = x, &y = y] { map.SetScreenId(x, y, 1); }, message));
        EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&, &x = x, &y = y] { (void)map.GetScreenId(x, y); }, message));
    }
    map.SetScreenId(2, 1, 9);
    map.SetScreenId(2, 1, 9);
    // Writing the same id twice counts once, from 1 to 2.
    EXPECT_EQ(map.Revision(), 2u);
    // Cells lie row by row: x 2 in row 1 of a map three wide is index 1 * 3 + 2 = 5.
    EXPECT_EQ(map.ScreenIds()[5], 9u);
}

TEST(WorldMap, ResizeKeepsCellsByAnchor)
{
    // The example of a screen in the middle of a 3 x 3 map.
    TWorldMap map(1, "m", 3, 3);
    map.SetScreenId(1, 1, 42);
    // Growing by two puts one new column and row on each side, so (1, 1) moves to (2, 2);
    // shrinking back by two reverses it.
    map.Resize(5, 5, wmraCenter);
    EXPECT_EQ(map.GetScreenId(2, 2), 42u);
    EXPECT_EQ(map.CountScreenUsages(42), 1);
    map.Resize(3, 3, wmraCenter);
    EXPECT_EQ(map.GetScreenId(1, 1), 42u);
    map.SetScreenId(2, 2, 43);
    // The bottom right corner stays, so the single remaining cell is the old (2, 2) with 43, and
    // 42 is cut off.
    map.Resize(1, 1, wmraBottomRight);
    EXPECT_EQ(map.GetScreenId(0, 0), 43u);

    struct Case { int OldW, OldH, NewW, NewH; TWorldMapResizeAnchor Anchor; int ShiftX, ShiftY; };
    // New cell (x, y) holds old cell (x + ShiftX, y + ShiftY) where that exists, else 0.
    const Case cases[] = {
        {4, 4, 2, 2, wmraCenter, 1, 1},     {4, 4, 7, 7, wmraCenter, -1, -1}, {4, 4, 3, 3, wmraBottomRight, 1, 1},
        {4, 4, 6, 2, wmraBottomRight, -2, 2}, {3, 2, 5, 5, wmraTopLeft, 0, 0}, {5, 1, 2, 3, wmraCenter, 1, -1},
    };
    for (const auto& c : cases) {
        TWorldMap grid(1, "g", c.OldW, c.OldH);
        // A different id for each old cell shows exactly where it went. Ids start at 1 because 0
        // is what a newly added cell holds.
        auto id = [&](int x, int y) { return static_cast<std::uint32_t>(1 + x + y * c.OldW); };
        for (int y = 0; y < c.OldH; ++y)
            for (int x = 0; x < c.OldW; ++x) grid.SetScreenId(x, y, id(x, y));
        const std::uint32_t revision = grid.Revision();
        grid.Resize(c.NewW, c.NewH, c.Anchor);
        EXPECT_EQ(grid.Revision(), revision + 1);
        for (int y = 0; y < c.NewH; ++y)
            for (int x = 0; x < c.NewW; ++x) {
                const int ox = x + c.ShiftX, oy = y + c.ShiftY;
                const bool kept = ox >= 0 && oy >= 0 && ox < c.OldW && oy < c.OldH;
                EXPECT_EQ(grid.GetScreenId(x, y), kept ? id(ox, oy) : 0u) << x << "," << y;
            }
    }
    TWorldMap same(1, "s", 2, 2);
    // Keeping the size is no change, whatever the anchor.
    same.Resize(2, 2, wmraCenter);
    EXPECT_EQ(same.Revision(), 1u);
}

TEST(WorldMap, UsagesClearAndAssign)
{
    TWorldMap map(1, "m", 3, 1);
    map.SetScreenId(0, 0, 5);
    map.SetScreenId(2, 0, 5);
    map.SetScreenId(1, 0, 6);
    const std::uint32_t revision = map.Revision();
    EXPECT_EQ(map.CountScreenUsages(5), 2);
    // Id 0 marks empty cells and is no screen, so it is neither counted nor cleared.
    EXPECT_EQ(map.CountScreenUsages(0), 0);
    EXPECT_EQ(map.ClearScreenReferences(0), 0);
    // Two cells are emptied in one call, which counts as a single change. The repeated call finds
    // nothing and leaves the revision alone.
    EXPECT_EQ(map.ClearScreenReferences(5), 2);
    EXPECT_EQ(map.ClearScreenReferences(5), 0);
    EXPECT_EQ(map.Revision(), revision + 1);
    EXPECT_EQ(map.GetScreenId(1, 0), 6u);

    TWorldMap copy(2, "c", 1, 1);
    copy.Assign(&map);
    EXPECT_EQ(copy.Id(), 1u);
    EXPECT_EQ(copy.WidthScreens(), 3);
    EXPECT_EQ(copy.Revision(), map.Revision());
    // The first Clear removes the remaining id 6 and counts once; the second finds the map empty
    // and does not. The copy made before still holds 6, so it shares no cells with its source.
    map.Clear();
    map.Clear();
    EXPECT_EQ(map.Revision(), revision + 2);
    EXPECT_EQ(copy.GetScreenId(1, 0), 6u);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { copy.Assign(nullptr); }, "Brak zrodlowej mapy swiata."));
}

} // namespace
} // namespace orvik

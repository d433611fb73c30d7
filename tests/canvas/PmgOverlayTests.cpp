/*
 * Checks how overlapping player and missile objects are ranked and coloured against the picture,
 * first through the pure colour functions and then through painted pixels. The table tests pass
 * bit masks of objects, a priority byte and one of two fixed register sets, and compare the
 * resulting Atari code or its absence. The painting tests build a document, derive its register
 * values, paint on a canvas prefilled with a marker colour and read pixels back. ShownGtiaColor
 * goes furthest: it paints border, picture and overlay in that order, because the overlay leaves a
 * pixel alone wherever the picture wins.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/EditorRenderer.h"
#include "canvas/PmgPriority.h"
#include "model/CharacterGraphics.h"
#include "model/PixelImage.h"

#include <gtest/gtest.h>

namespace orvik::pmg_overlay_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;
using test::TTestCanvas;

// COLPM0..3 = $12 $24 $36 $48, COLPF0..3 = $5A $6C $74 $86, COLBK = $92.
TAtariColorRegisters Registers()
{
    // Players 0 and 1 mix to $12 | $24 = $36, which is also COLPM2. A row that expects $36 as a
    // mix therefore leaves player 2 out, so that only the OR can give it.
    TAtariColorRegisters r;
    const std::uint8_t values[9] = {0x12, 0x24, 0x36, 0x48, 0x5A, 0x6C, 0x74, 0x86, 0x92};
    for (std::size_t i = 0; i < 9; ++i) r[i] = values[i];
    return r;
}

// Lies outside 0..255, so a pixel really painted with code $00 stays distinct from one that is not
// painted at all.
constexpr int None = -1; // not painted

TEST(PmgPriority, RanksFollowThePriorityClass)
{
    // Players holds the expected rank of players 0 to 3, where a lower rank is further in front.
    // In class 1 the ranks 0, 1, 6, 7 leave a gap between the pairs, which is where the four
    // playfields belong.
    struct Case { std::uint8_t Prior; int Class; int Players[4]; };
    // $0C sets two priority bits and the lower one decides, giving class 2. $30 sets only bits
    // above the priority bits, so it stays in class 0.
    const Case cases[] = {
        {0x00, 0, {0, 1, 2, 3}}, {0x01, 0, {0, 1, 2, 3}}, {0x02, 1, {0, 1, 6, 7}}, {0x04, 2, {4, 5, 6, 7}},
        {0x08, 3, {2, 3, 4, 5}}, {0x0C, 2, {4, 5, 6, 7}}, {0x30, 0, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // The casts to int make a failure print the number; a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(PmgPriorityClass(c.Prior), c.Class) << int(c.Prior);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(PmgPlayerRank(c.Prior, i), c.Players[i]) << int(c.Prior) << " player " << i;
    }
}

TEST(PmgPriority, GtiaEquationsDecideWhatShowsOverThePlayfield)
{
    // Players and Missiles are masks with bit i for object i. Playfield is 0 to 3 for COLPF0..3,
    // or PmgNoPlayfield where only the background lies below.
    struct Case { const char* Name; std::uint8_t Players, Missiles; int Playfield; std::uint8_t Prior; int Code; };
    // In the low bits of Prior, $01, $02, $04 and $08 are PRI0 to PRI3, $10 turns missiles into
    // the fifth player and $20 mixes player pairs. So $21 with players 0 and 1 gives $36, and $11
    // with missile 1 gives COLPF3, $86. With $05 the priorities contradict each other, and the
    // answer is painted black, not None.
    const Case cases[] = {
        {"player over playfield", 0x01, 0, 0, 0x01, 0x12},
        {"playfield over player", 0x01, 0, 0, 0x04, None},
        {"player over background", 0x01, 0, PmgNoPlayfield, 0x04, 0x12},
        {"player 0 over player 1", 0x03, 0, PmgNoPlayfield, 0x01, 0x12},
        {"multicolour players mix", 0x03, 0, PmgNoPlayfield, 0x21, 0x36},
        {"PRI1 puts player 2 under COLPF0", 0x04, 0, 0, 0x02, None},
        {"PRI1 keeps player 0 over COLPF2", 0x01, 0, 2, 0x02, 0x12},
        {"PRI3 puts players under COLPF0", 0x01, 0, 0, 0x08, None},
        {"PRI3 keeps players over COLPF3", 0x01, 0, 3, 0x08, 0x12},
        {"missile paints as its player", 0, 0x02, PmgNoPlayfield, 0x01, 0x24},
        {"fifth player missile paints COLPF3", 0, 0x02, PmgNoPlayfield, 0x11, 0x86},
        {"fifth player missile under player 0", 0x01, 0x02, PmgNoPlayfield, 0x11, 0x12},
        {"contradictory priority shows black", 0x01, 0, 0, 0x05, 0x00},
        {"no objects", 0, 0, 0, 0x01, None},
    };
    for (const Case& c : cases) {
        // No row expects $FF, so a resolver that reports a colour without storing one fails the
        // comparison.
        std::uint8_t code = 0xFF;
        const bool painted = ResolveGtiaPriority(c.Players, c.Missiles, c.Playfield, c.Prior, Registers(), code);
        EXPECT_EQ(painted ? int(code) : None, c.Code) << c.Name;
    }
}

TEST(PmgPriority, RankRulePicksTheBestCandidate)
{
    // Unlike the test above, no playfield is passed: the objects compete among themselves, and the
    // winner's rank is returned for the caller to compare with the picture.
    struct Case { const char* Name; std::uint8_t Players, Missiles, Prior; int Code, Rank; };
    // Players 2 and 3 under PRI1 give COLPM2 at rank 6. Player 3 with missile 2 gives missile 2's
    // colour at rank 2, but with $10 set the same masks give COLPF3 at rank 0, ahead of player 3.
    const Case cases[] = {
        {"lowest player wins", 0x06, 0, 0x00, 0x24, 1},
        {"PRI1 ranks players 2 and 3 low", 0x0C, 0, 0x02, 0x36, 6},
        {"multicolour pair", 0x03, 0, 0x20, 0x36, 0},
        {"pair keeps the tie against missile 0", 0x03, 0x01, 0x20, 0x36, 0},
        {"missile takes its player's colour", 0x08, 0x04, 0x00, 0x36, 2},
        {"fifth player at player 0's rank", 0x08, 0x04, 0x10, 0x86, 0},
        {"nothing", 0, 0, 0x00, None, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t code = 0xFF;
        int rank = -1;
        const bool found = ResolvePmgRankColor(c.Players, c.Missiles, c.Prior, Registers(), code, rank);
        EXPECT_EQ(found ? int(code) : None, c.Code) << c.Name;
        // The rank is compared only when a colour was found, so the 0 in the "nothing" row is a
        // filler and puts no demand on the output.
        if (found) {
            EXPECT_EQ(rank, c.Rank) << c.Name;
        }
    }
}

TEST(PmgPriority, EachModeAppliesItsOwnRule)
{
    // Each row tests player 0 alone, with no missiles. Inside, Value and Inverse describe the
    // picture pixel beneath it; with Inside false the Value must not count, which the border row
    // checks by passing a playfield value there.
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        std::uint8_t Prior;
        bool Hidden, Inside;
        std::uint8_t Value;
        bool Inverse;
        int Code;
    };
    // $1C is the hue of COLPM0 ($12) joined to the luminance of COLPF1 ($6C). The last row repeats
    // the first with only Hidden changed: the same playfield pixel that covered the player no
    // longer does, so None becomes $12.
    const Case cases[] = {
        {"four colours: playfield over player", agmFourColorWide, 0x04, false, true, 1, false, None},
        {"four colours: background under player", agmFourColorWide, 0x04, false, true, 0, false, 0x12},
        {"border has no playfield", agmFourColorWide, 0x04, false, false, 1, false, 0x12},
        {"five colours: inverse 3 is COLPF3", agmFiveColorChar, 0x08, false, true, 3, true, 0x12},
        {"five colours: 1 is COLPF0", agmFiveColorChar, 0x08, false, true, 1, false, None},
        {"hires: set pixel takes COLPF1's luminance", agmMonoHires, 0x01, false, true, 1, false, 0x1C},
        {"hires: clear pixel", agmMonoHires, 0x01, false, true, 0, false, 0x12},
        {"hires: COLPF2 over player", agmMonoHires, 0x04, false, true, 1, false, None},
        {"hires characters: inverse sets the pixel", agmHiresChar, 0x01, false, true, 0, true, 0x1C},
        {"nine colours: COLPF0 pixel ranks first", agmGtiaNineColor, 0x04, false, true, 4, false, None},
        {"nine colours: player pixel is no playfield", agmGtiaNineColor, 0x04, false, true, 2, false, 0x12},
        {"sixteen shades: player over COLPF0", agmGtiaSixteenShades, 0x01, false, true, 9, false, 0x12},
        {"sixteen colours: player in front of any pixel", agmGtiaSixteenColors, 0x04, false, true, 9, false, 0x12},
        {"image hidden: rank rule alone", agmFourColorWide, 0x04, true, true, 1, false, 0x12},
    };
    for (const Case& c : cases) {
        std::uint8_t code = 0xFF;
        const bool painted = PmgOverlayColumnColor(c.Mode, 0x01, 0, c.Prior, Registers(), c.Hidden,
                                                   {c.Inside, c.Value, c.Inverse}, code);
        EXPECT_EQ(painted ? int(code) : None, c.Code) << c.Name;
    }
}

// Player 0 on single-line rows with no display offset: PMG row n is image line n.
TPmgDocument SingleLinePlayer(std::uint8_t hpos, std::uint8_t size, std::uint8_t prior)
{
    // Only player 0 is made visible and no player byte is set, so each test has to supply the bits
    // it wants to see.
    TPmgDocument document;
    document.SetEnabled(true);
    document.SetResolution(TPmgResolution::pmrSingleLine);
    document.SetDisplayLineOffset(0);
    document.PlayerVisible()[0] = true;
    document.PlayerHPos()[0] = hpos;
    document.PlayerSize()[0] = size;
    document.SetPriority(prior);
    return document;
}

struct TOverlayScene {
    TPixelImage Image{8, 4};
    TAtariPalette Palette;
    TAtariScreenGeometry Geometry;

    // Draws the overlay alone, with no picture beneath. A pixel that keeps the canvas's fill
    // colour is therefore one the overlay chose not to paint, whether no object covers it or the
    // playfield wins.
    void Paint(TTestCanvas& t, const TPmgDocument& document, TAtariGraphicsMode mode, std::int32_t pixelWidth,
               const TDliColorProgram* program = nullptr, bool solo = false, bool hidden = false)
    {
        TScreenRenderContext screen;
        screen.Palette = &Palette;
        screen.GraphicsMode = mode;
        screen.ColorRegisters = Registers();
        screen.DliProgram = program;
        screen.Geometry = Geometry;
        screen.PmgDocument = &document;
        // Taken from the document at the time of the call, so positions, sizes and priority have
        // to be set before Paint.
        screen.PmgRegisters = PmgPictureRegisters(document);
        PaintPmgOverlay(t.Canvas, &Image, screen, pixelWidth, 1, solo, hidden);
    }
};

// The three components differ, so no grey that the overlay paints can be mistaken for it.
constexpr TColor Untouched = RGBToColor(1, 2, 3);

TEST(PmgOverlay, PlayerIsCutAtTheCanvasEdgeAndWideBitsCoverFourHiresPixels)
{
    TOverlayScene scene;
    // Position 48 is hires column 0 and each step is two hires pixels, hence -2 for 47. Two bits
    // of four pixels each cover -2 to 5, of which columns 0 to 5 remain on the canvas.
    TPmgDocument document = SingleLinePlayer(47, 1, 0x01); // x = -2, double width
    document.SetPlayerByte(0, 0, 0xC0);
    TTestCanvas t(8, 4, Untouched);
    scene.Paint(t, document, agmMonoHires, 1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(t.At(x, 0), x < 6 ? test::Grey(0x12) : Untouched) << x;
    // Counts over the whole canvas, so stray pixels on the three other lines would show up as
    // well.
    EXPECT_EQ(t.Count(Untouched), 32 - 6);
}

TEST(PmgOverlay, PriorityDecidesOverPlayfieldAndBackgroundPixels)
{
    TOverlayScene scene;
    scene.Image.SetPixel(0, 0, 1);                         // COLPF0 under hires pixels 0-1
    TPmgDocument document = SingleLinePlayer(48, 0, 0x04); // bits 0-1 cover hires 0..3
    document.SetPlayerByte(0, 0, 0xC0);
    TTestCanvas t(16, 4, Untouched);
    scene.Paint(t, document, agmFourColorWide, 2);
    // Under PRI2 the COLPF0 pixel is in front, so the overlay leaves canvas columns 0 and 1 alone.
    // Columns 2 and 3 lie over a background pixel and take the player's colour from the same two
    // bits.
    EXPECT_EQ(t.At(0, 0), Untouched);
    EXPECT_EQ(t.At(1, 0), Untouched);
    EXPECT_EQ(t.At(2, 0), test::Grey(0x12));
    EXPECT_EQ(t.At(3, 0), test::Grey(0x12));
    EXPECT_EQ(t.At(4, 0), Untouched);

    // With the image hidden nothing of the picture counts.
    TTestCanvas hidden(16, 4, Untouched);
    scene.Paint(hidden, document, agmFourColorWide, 2, nullptr, false, true);
    EXPECT_EQ(hidden.At(0, 0), test::Grey(0x12));
}

TEST(PmgOverlay, OverlappingPlayersMixUnderMulticolourAndSoloShowsTheActiveOne)
{
    TOverlayScene scene;
    // Player 0 covers hires 0 to 3 and player 1 covers 2 and 3. Column 1 thus shows player 0
    // alone, while columns 2 and 3 show the mix $12 | $24 = $36.
    TPmgDocument document = SingleLinePlayer(48, 0, 0x21);
    document.PlayerVisible()[1] = true;
    document.PlayerHPos()[1] = 49; // hires 2..
    document.SetPlayerByte(0, 0, 0xC0);
    document.SetPlayerByte(1, 0, 0x80);
    TTestCanvas t(8, 4, Untouched);
    scene.Paint(t, document, agmMonoHires, 1);
    EXPECT_EQ(t.At(1, 0), test::Grey(0x12));
    EXPECT_EQ(t.At(2, 0), test::Grey(0x36));
    EXPECT_EQ(t.At(3, 0), test::Grey(0x36));

    document.SetActiveObjectKind(TPmgObjectKind::pokPlayer);
    document.SetActiveObjectIndex(1);
    // Solo must drop player 0 before colours are resolved: column 2 then gives player 1's own $24,
    // where filtering after the mix would still give $36.
    TTestCanvas solo(8, 4, Untouched);
    scene.Paint(solo, document, agmMonoHires, 1, nullptr, true);
    EXPECT_EQ(solo.At(1, 0), Untouched);
    EXPECT_EQ(solo.At(2, 0), test::Grey(0x24));
}

TEST(PmgOverlay, DliChangesMoveObjectsFromTheirLineAndDoubleLineRowsCoverTwoLines)
{
    TOverlayScene scene;
    TPmgDocument document = SingleLinePlayer(48, 0, 0x01);
    document.SetResolution(TPmgResolution::pmrDoubleLine);
    document.SetDisplayLineOffset(0);
    document.SetPlayerByte(0, 0, 0x80); // lines 0-1
    document.SetPlayerByte(0, 1, 0x80); // lines 2-3
    TDliColorProgram program;
    TDliColorEntry& entry = program.Add();
    entry.Line = 1;
    entry.PmgRegisterMask.Include(TDliPmgRegister::dprHPOSP0);
    entry.PmgRegisterValues[TDliPmgRegister::dprHPOSP0] = 50; // hires 4
    TTestCanvas t(8, 4, Untouched);
    scene.Paint(t, document, agmMonoHires, 1, &program);
    // The move from 48 to 50 is two steps of two hires pixels, so the run goes from column 0 to
    // column 4. The two lines of row 0 differ although they share one byte.
    const std::vector<std::string> expected = {"XX......", "....XX..", "....XX..", "....XX.."};
    EXPECT_EQ(t.Rows(test::Grey(0x12)), expected);
}

// Registers whose ORs stay apart: COLPM0..3 = $14 $22 $48 $86, COLPF0..3 = $3A $5C $A6 $C8,
// COLBK = $92 (a hue and a luminance for the sixteen-shade and sixteen-colour ORs).
TAtariColorRegisters GtiaRegisters()
{
    // The mixes the tables rely on are $14 | $22 = $36 and $48 | $86 = $CE, and neither equals a
    // single register here.
    TAtariColorRegisters r;
    const std::uint8_t values[9] = {0x14, 0x22, 0x48, 0x86, 0x3A, 0x5C, 0xA6, 0xC8, 0x92};
    for (std::size_t i = 0; i < 9; ++i) r[i] = values[i];
    return r;
}

// Negative, because 0 to 15 are all real pixel values in these modes.
constexpr int Border = -1;

// The colour shown where the given players and missiles (masks) meet one picture pixel or the
// border below it: border, picture and overlay painted as the screen shows them. Every object
// starts at hires column 0, which is canvas column 0 in these four-hires-pixel modes.
int ShownGtiaColor(TAtariGraphicsMode mode, std::uint8_t prior, int value, std::uint8_t players,
                   std::uint8_t missiles)
{
    // One pixel with one line of bottom overscan gives a two-line canvas: row 0 is the picture and
    // row 1 the border. The same code can then test either by choosing the row for the object bits
    // and the read.
    TPixelImage image(1, 1);
    // The limit is raised before the pixel is stored, so that values up to 15 are within the
    // image's range.
    image.SetMaxPixelValue(15);
    image.SetPixel(0, 0, static_cast<std::uint8_t>(value == Border ? 0 : value));
    const int row = value == Border ? 1 : 0;
    TPmgDocument document = SingleLinePlayer(48, 0, prior);
    for (std::size_t i = 0; i < 4; ++i) {
        // All eight objects are visible at the same place, so only the bits set in the player and
        // missile bytes decide which of them take part.
        document.PlayerVisible()[i] = document.MissileVisible()[i] = true;
        document.PlayerHPos()[i] = document.MissileHPos()[i] = 48;
        if (players & (1u << i)) document.SetPlayerByte(static_cast<int>(i), row, 0x80);
    }
    // Each missile owns two bits of the line byte, and the lower one is its leftmost pixel. Mask
    // $08, missile 3, therefore becomes byte $40 and lands on column 0.
    std::uint8_t missileByte = 0;
    for (int m = 0; m < 4; ++m)
        if (missiles & (1u << m)) missileByte = static_cast<std::uint8_t>(missileByte | (1u << (2 * m)));
    document.SetMissileLineByte(row, missileByte);

    const TAtariPalette palette;
    TScreenRenderContext screen;
    screen.Palette = &palette;
    screen.GraphicsMode = mode;
    screen.ColorRegisters = GtiaRegisters();
    screen.Geometry.OverscanBottom = 1;
    screen.PmgDocument = &document;
    screen.PmgRegisters = PmgPictureRegisters(document);
    TTestCanvas t(4, 2, Untouched);
    // The order matters: where a playfield pixel wins, the overlay paints nothing and the colour
    // read back is the one the picture pass left there.
    PaintOverscanBorder(t.Canvas, screen, 1, 1, 4, 1);
    RenderImageClip(t.Canvas, &image, screen, {}, 4, 1);
    PaintPmgOverlay(t.Canvas, &image, screen, 4, 1, false, false);
    return t.CodeAt(0, row);
}

TEST(PmgOverlay, GtiaModesShowWhatTheHardwareShows)
{
    // Value is the picture pixel, 0 to 15, or Border to read the line below the picture.
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        std::uint8_t Prior;
        int Value;
        std::uint8_t Players, Missiles;
        int Code;
    };
    // Bits 6 and 7 of Prior match the mode: $40 shades, $80 nine colours, $C0 sixteen colours.
    // Over COLBK $92, shade 5 gives $92 | $05 = $97 and colour 5 gives $92 | $50 = $D2. In nine
    // colours pixel 2 acts as player 2, so with $20 set player 3 mixes with it to $CE.
    const Case cases[] = {
        // Sixteen shades: the pixel ORs into COLBK; no PRIOR bit puts the picture in front.
        {"shades: pixel ORed into COLBK", agmGtiaSixteenShades, 0x41, 5, 0, 0, 0x97},
        {"shades: PRI2 keeps player 0 in front", agmGtiaSixteenShades, 0x44, 5, 0x01, 0, 0x14},
        {"shades: PRI3 keeps player 3 in front", agmGtiaSixteenShades, 0x48, 15, 0x08, 0, 0x86},
        {"shades: PRI1 keeps player 2 in front", agmGtiaSixteenShades, 0x42, 5, 0x04, 0, 0x48},
        {"shades: PRI2 keeps a missile in front", agmGtiaSixteenShades, 0x44, 5, 0, 0x02, 0x22},
        {"shades: multicolour players mix", agmGtiaSixteenShades, 0x61, 5, 0x03, 0, 0x36},
        {"shades: fifth player missile", agmGtiaSixteenShades, 0x51, 5, 0, 0x02, 0xC8},
        {"shades: player 1 over a fifth player missile", agmGtiaSixteenShades, 0x51, 5, 0x02, 0x04, 0x22},
        {"shades: border is COLBK", agmGtiaSixteenShades, 0x41, Border, 0, 0, 0x92},
        {"shades: player in front of the border", agmGtiaSixteenShades, 0x44, Border, 0x01, 0, 0x14},
        // Sixteen colours: the pixel's hue ORs into COLBK; pixel 0 has luminance 0.
        {"colours: pixel's hue ORed into COLBK", agmGtiaSixteenColors, 0xC1, 5, 0, 0, 0xD2},
        {"colours: pixel 0 loses the luminance", agmGtiaSixteenColors, 0xC1, 0, 0, 0, 0x90},
        {"colours: PRI2 keeps player 1 in front", agmGtiaSixteenColors, 0xC4, 9, 0x02, 0, 0x22},
        {"colours: missile 0 mixes as player 0", agmGtiaSixteenColors, 0xE1, 3, 0x02, 0x01, 0x36},
        {"colours: missile 0 and player 1 without multicolour", agmGtiaSixteenColors, 0xC1, 3, 0x02, 0x01, 0x14},
        {"colours: border is pixel 0", agmGtiaSixteenColors, 0xC1, Border, 0, 0, 0x90},
        {"colours: missile in front of the border", agmGtiaSixteenColors, 0xC4, Border, 0, 0x08, 0x86},
        // Nine colours: pixels 0-3 are players 0-3, 4-7 PF0-PF3, 8 the background.
        {"nine: pixel 1 is player 1 and beats player 2", agmGtiaNineColor, 0x81, 1, 0x04, 0, 0x22},
        {"nine: pixel 0 beats missile 3", agmGtiaNineColor, 0x81, 0, 0, 0x08, 0x14},
        {"nine: player 0 beats pixel 2", agmGtiaNineColor, 0x81, 2, 0x01, 0, 0x14},
        {"nine: pixel 0 mixes with player 1", agmGtiaNineColor, 0xA1, 0, 0x02, 0, 0x36},
        {"nine: player 3 mixes with pixel 2", agmGtiaNineColor, 0xA1, 2, 0x08, 0, 0xCE},
        {"nine: PRI2 puts COLPF0 over player 0", agmGtiaNineColor, 0x84, 4, 0x01, 0, 0x3A},
        {"nine: PRI0 puts player 0 over COLPF2", agmGtiaNineColor, 0x81, 6, 0x01, 0, 0x14},
        {"nine: PRI1 puts COLPF3 over player 2", agmGtiaNineColor, 0x82, 7, 0x04, 0, 0xC8},
        {"nine: background under player 2", agmGtiaNineColor, 0x84, 8, 0x04, 0, 0x48},
        {"nine: pixel 2 beats a fifth player missile", agmGtiaNineColor, 0x91, 2, 0, 0x01, 0x48},
        {"nine: fifth player missile beats pixel 1 under PRI2", agmGtiaNineColor, 0x94, 1, 0, 0x01, 0xC8},
        {"nine: border is COLPM0", agmGtiaNineColor, 0x81, Border, 0, 0, 0x14},
        {"nine: border is player 0 and beats player 1", agmGtiaNineColor, 0x81, Border, 0x02, 0, 0x14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownGtiaColor(c.Mode, c.Prior, c.Value, c.Players, c.Missiles), c.Code) << c.Name;
}

// With the picture hidden the GTIA modes resolve the objects alone, missiles as their players.
TEST(PmgPriority, GtiaModesWithTheImageHiddenResolveTheObjectsAlone)
{
    struct Case { const char* Name; TAtariGraphicsMode Mode; std::uint8_t Players, Missiles, Prior; int Code; };
    // The last row passes pixel value 1, which in nine colours would act as player 1 and win with
    // $22. The expected $48 proves that a hidden picture adds no such player.
    const Case cases[] = {
        {"missile 0 mixes as player 0", agmGtiaSixteenColors, 0x02, 0x01, 0xE1, 0x36},
        {"player 1 over a fifth player missile", agmGtiaSixteenShades, 0x02, 0x04, 0x51, 0x22},
        {"no pixel player under player 2", agmGtiaNineColor, 0x04, 0, 0x81, 0x48},
    };
    for (const Case& c : cases) {
        std::uint8_t code = 0xFF;
        const bool painted =
            PmgOverlayColumnColor(c.Mode, c.Players, c.Missiles, c.Prior, GtiaRegisters(), true, {true, 1, false}, code);
        EXPECT_EQ(painted ? int(code) : None, c.Code) << c.Name;
    }
}

TEST(PmgOverlay, ActiveObjectFramesFollowRunsAndTheirRegisterSource)
{
    // No player byte is set: the frames come from position and size, not from the bits drawn.
    TPmgDocument document = SingleLinePlayer(50, 0, 0x01);
    document.SetCanvasEditEnabled(true);
    TDliColorProgram program;
    TDliColorEntry& entry = program.Add();
    entry.Line = 2;
    entry.PmgRegisterMask.Include(TDliPmgRegister::dprHPOSP0);
    entry.PmgRegisterValues[TDliPmgRegister::dprHPOSP0] = 52;
    std::vector<TDliPmgRegisterSource> sources(4);
    sources[2].Kind = sources[3].Kind = TDliPmgRegisterSourceKind::dprsAutomation;
    sources[2].AutomationIndex = sources[3].AutomationIndex = 0;
    TScreenRenderContext screen;
    screen.GraphicsMode = agmMonoHires;
    screen.DliProgram = &program;
    screen.PmgDocument = &document;
    screen.PmgRegisters = PmgPictureRegisters(document);
    // Mono hires at 4 x 4: lines 0-1 at hires 4 (canvas 16..80), lines 2-3 at hires 8 (32..96).
    TTestCanvas t(112, 16);
    PaintPmgActiveObjectFrames(t.Canvas, screen, 16, 4, 4, 4, RendererLime, sources);
    EXPECT_EQ(t.At(16, 4), RendererLime);
    EXPECT_EQ(t.At(79, 4), RendererLime);
    EXPECT_GT(t.Count(RendererAqua), 0);
    // Column 32 is the left edge of the second frame, which must not take the plain colour.
    for (int y = 9; y < 16; ++y) EXPECT_NE(t.At(32, y), RendererLime) << y;

    // The screen holds a pointer to the document, so the switch takes effect without building the
    // screen again.
    document.SetCanvasEditEnabled(false);
    TTestCanvas off(112, 16);
    PaintPmgActiveObjectFrames(off.Canvas, screen, 16, 4, 4, 4, RendererLime, sources);
    EXPECT_EQ(off.Count(RendererLime) + off.Count(RendererAqua), 0);
}

} // namespace
} // namespace orvik::pmg_overlay_tests

/*
 * Runs the painting passes of the main canvas on a small test canvas and reads single pixels or
 * colour counts back. Nearly every painting test builds a fresh TScene, changes a few fields of
 * its presentation P, calls one pass and compares the result with colours worked out by hand from
 * the scene's geometry. Image layers and guides are painted from the canvas origin, while tool
 * previews and the DLI highlight first need the origin moved to the playfield. The HPOS sources
 * are prepared before the overlay that frames the active object. The last test checks guide axis
 * arithmetic without painting.
 */
#include "canvas/CanvasGuidePresenter.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/MainCanvasPresenter.h"
#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/EditorCommands.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvik::main_canvas_presenter_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;
using test::Grey;
using test::TTestCanvas;

// Marks pixels that no pass has drawn on. Its three channels differ, so it cannot be mistaken for
// a grey or for one of the overlay colours below, and counting it shows whether anything was
// painted.
constexpr TColor Untouched = RGBToColor(1, 2, 3);
constexpr TColor Red = RGBToColor(255, 0, 0);
constexpr TColor Blue = RGBToColor(0, 0, 255);
constexpr TColor Pink = RGBToColor(255, 0, 255);
constexpr TColor Orange = RGBToColor(255, 128, 0);

// COLPM0..3 = $12 $24 $36 $48, COLPF0..3 = $5A $6C $74 $86, COLBK = $92.
TAtariColorRegisters Registers()
{
    TAtariColorRegisters r;
    const std::uint8_t values[9] = {0x12, 0x24, 0x36, 0x48, 0x5A, 0x6C, 0x74, 0x86, 0x92};
    for (std::size_t i = 0; i < 9; ++i) r[i] = values[i];
    return r;
}

// A 4 x 3 picture of COLPF2 (code $74) with COLPF0 at (0, 0), at 8 x 8 canvas pixels per image
// pixel, with two pixels of overscan at the left and one on the other sides: the bordered canvas
// is 56 x 40 and image pixel (x, y) covers [16 + 8x, 24 + 8x) x [8 + 8y, 16 + 8y).
struct TScene {
    TPixelImage Image{4, 3};
    TMaskLayer Mask{4, 3};
    TAtariPalette Palette;
    // The size follows from the geometry set in the constructor: (2 + 4 + 1) x 8 = 56 wide and (1
    // + 3 + 1) x 8 = 40 high. Changing overscan, image size or pixel size means changing this too,
    // along with the coordinates in the tests.
    TTestCanvas Canvas{56, 40, Untouched};
    TMainCanvasPresentation P;

    TScene()
    {
        // Value 3 selects COLPF2 and value 1 selects COLPF0, so pixel (0, 0) can be told from its
        // neighbours by colour.
        for (std::int32_t y = 0; y < 3; ++y)
            for (std::int32_t x = 0; x < 4; ++x) Image.SetPixel(x, y, 3);
        Image.SetPixel(0, 0, 1);
        // P keeps plain pointers to members of this same scene. A copied scene would still point
        // into the one it was copied from, so the tests construct each scene in place.
        P.Canvas = &Canvas.Canvas;
        P.Image = &Image;
        P.Mask = &Mask;
        P.Palette = &Palette;
        P.GraphicsMode = agmFourColorWide;
        P.ColorRegisters = Registers();
        // Both register sets start out equal. A test that has to tell which set a pass reads must
        // change one of them first.
        P.PmgColorRegisters = Registers();
        P.ScreenGeometry.OverscanLeft = 2;
        P.ScreenGeometry.OverscanTop = 1;
        P.ScreenGeometry.OverscanRight = 1;
        P.ScreenGeometry.OverscanBottom = 1;
        P.PixelWidth = 8;
        P.PixelHeight = 8;
        // Counted in image pixels and kept equal to the left and top overscan: 2 x 8 = 16 and 1 x
        // 8 = 8 give the canvas position of image pixel (0, 0).
        P.PlayfieldOffset = {2, 1};
        P.ViewImageVisible = true;
    }
    // Takes coordinates of the whole canvas, even after AtPlayfield has moved the drawing origin.
    // That is why expectations in playfield terms add 16 and 8.
    TColor At(std::int32_t x, std::int32_t y) const { return Canvas.At(x, y); }
    // The device origin at the playfield, as the render coordinator sets it for the later passes.
    void AtPlayfield() { Canvas.Canvas.SetOrigin({16, 8}); }
};

TEST(MainCanvasPresenter, NoPassPaintsWithoutCanvasImagePaletteOrSizes)
{
    using TBreak = std::function<void(TScene&)>;
    // Each case breaks exactly one precondition, so a failure names the check that is missing. The
    // null canvas is tested apart at the end, since without a canvas there are no pixels to count.
    const std::pair<const char*, TBreak> cases[] = {
        {"no image", [](TScene& s) { s.P.Image = nullptr; }},
        {"no palette", [](TScene& s) { s.P.Palette = nullptr; }},
        {"zero pixel width", [](TScene& s) { s.P.PixelWidth = 0; }},
        {"negative pixel height", [](TScene& s) { s.P.PixelHeight = -1; }},
    };
    TCanvasGuideCollection guides;
    guides.Add(TCanvasGuideOrientation::cgoVertical, 1);
    for (const auto& [name, breakIt] : cases) {
        TScene s;
        // Selection, highlight and guides are given something to draw; otherwise an untouched
        // canvas would prove nothing about the readiness check.
        s.P.ShowPmgOverlay = s.P.SelectionVisible = s.P.DliHighlightVisible = true;
        s.P.SelectionRect = {0, 0, 2, 2};
        s.P.DliHighlightEndLine = 2;
        s.P.CanvasClientRect = {0, 0, 56, 40};
        s.P.Guides = &guides;
        // Applied after all the other settings, so none of them can undo the broken value.
        breakIt(s);
        EXPECT_FALSE(PresentationReady(s.P)) << name;
        PaintCanvasImageLayers(s.P);
        PaintCanvasPmgOverlay(s.P);
        PaintCanvasGuideLines(s.P);
        PaintCanvasToolPreviews(s.P);
        PaintCanvasDliHighlight(s.P);
        EXPECT_EQ(s.Canvas.Count(Untouched), 56 * 40) << name;
    }
    TScene ready;
    EXPECT_TRUE(PresentationReady(ready.P));
    ready.P.Canvas = nullptr;
    EXPECT_FALSE(PresentationReady(ready.P));
}

TEST(MainCanvasPresenter, ImageLayersDrawBorderPictureMaskThenGridsAndLeaveTheCanvasAsItWas)
{
    TScene s;
    s.Mask.SetBit(1, 0, true);
    s.P.ViewMode = TMaskViewMode::vmImageMask;
    s.P.ViewMaskVisible = true;
    s.P.MaskOverlayColor = Red;
    // Full opacity makes the masked pixel exactly Red; a lower value would call for a blended
    // colour in the expectation.
    s.P.MaskOpacity = 100;
    s.P.PixelGridVisible = true;
    s.P.PixelGridColor = Blue;
    s.P.TileGridVisible = true;
    s.P.TileGridColor = Pink;
    // Tiles two pixels wide put a tile line at column 2, canvas x 16 + 2 x 8 = 32, and none at
    // column 1, x 24. One x therefore shows the pixel grid alone and the other shows which grid is
    // drawn last.
    s.P.TileWidth = 2;
    s.P.TileHeight = 2;
    // Saved before painting, because the pass draws with pens of its own and has to hand the
    // canvas back with the caller's pen and origin.
    const TCanvasPen pen = s.Canvas.Canvas.Pen;
    PaintCanvasImageLayers(s.P);

    EXPECT_EQ(s.At(3, 3), Grey(0x92)) << "border";
    EXPECT_EQ(s.At(52, 36), Grey(0x92)) << "border";
    EXPECT_EQ(s.At(20, 12), Grey(0x5A)) << "pixel (0, 0)";
    EXPECT_EQ(s.At(44, 28), Grey(0x74)) << "pixel (3, 2)";
    EXPECT_EQ(s.At(28, 12), Red) << "masked pixel (1, 0)";
    EXPECT_EQ(s.At(24, 28), Blue) << "pixel grid between columns 0 and 1";
    EXPECT_EQ(s.At(20, 16), Blue) << "pixel grid between rows 0 and 1";
    EXPECT_EQ(s.At(32, 28), Pink) << "tile grid over the pixel grid at column 2";
    EXPECT_EQ(s.Canvas.Canvas.Origin(), (TPoint{0, 0}));
    EXPECT_EQ(s.Canvas.Canvas.Pen, pen);

    // With picture and mask hidden the border colour shows through, grids still draw.
    TScene hidden;
    hidden.P.ViewImageVisible = false;
    hidden.P.PixelGridVisible = true;
    hidden.P.PixelGridColor = Blue;
    PaintCanvasImageLayers(hidden.P);
    EXPECT_EQ(hidden.At(20, 12), Grey(0x92));
    EXPECT_EQ(hidden.At(24, 28), Blue);
}

TEST(MainCanvasPresenter, DliMarkersAndCharacterOverlaysFollowTheirFlags)
{
    // Five-colour characters are 4 x 8 pixels: an 8 x 8 picture holds cells 0 and 1 of row 0.
    struct Case {
        const char* Name;
        bool Dli, Occurrence, ForCell, Attribute;
        TPoint Cursor;
        bool DliLine, FramesCell0, FramesCell1, AquaInCell1;
    };
    // In the chosen-cell case the cursor stands in cell 0 but the frame is expected on cell 1, so
    // the chosen cell wins over the cursor. Cursor (1, 1) is an image pixel: 1 / 4 = 0 and 1 / 8 =
    // 0 put it in cell 0.
    const Case cases[] = {
        {"nothing", false, false, false, false, {0, 0}, false, false, false, false},
        {"DLI line in the character grid colour", true, false, false, false, {0, 0}, true, false, false, false},
        {"occurrences of the chosen cell", false, true, true, false, {0, 0}, false, false, true, false},
        {"occurrences of the character under the cursor", false, true, false, false, {1, 1}, false, true, false,
         false},
        {"inverse cells", false, false, false, true, {0, 0}, false, false, false, true},
    };
    for (const Case& c : cases) {
        TScene s;
        s.Image.Resize(8, 8, true);
        TCharacterDocument document;
        document.SetGraphicsMode(agmFiveColorChar);
        document.AddCharacterSet().SetUsedCount(4);
        document.Screen().Resize(2, 1);
        document.Screen().SetCell(0, 0, 0x01);
        // 0x82 is code 2 with the high bit set, which makes the cell inverse. It still counts as
        // an occurrence of code 2, as the chosen-cell case expects.
        document.Screen().SetCell(1, 0, 0x82);
        TDliColorProgram program;
        program.Add().Line = 4;
        TTestCanvas canvas(48, 64, Untouched);
        s.P.Canvas = &canvas.Canvas;
        // Drops the overscan, and the next line the offset, so the picture starts at canvas (0,
        // 0). At 4 canvas pixels per image pixel, cell 0 covers x 0..15 and cell 1 covers x
        // 16..31, both on rows 0..31.
        s.P.ScreenGeometry = {};
        s.P.PlayfieldOffset = {};
        s.P.PixelWidth = s.P.PixelHeight = 4;
        s.P.ViewImageVisible = false;
        s.P.GraphicsMode = agmFiveColorChar;
        s.P.CharacterDocument = &document;
        s.P.DliProgram = &program;
        s.P.CharacterGridColor = Orange;
        s.P.DliOverlayVisible = c.Dli;
        s.P.CharacterOccurrenceVisible = c.Occurrence;
        s.P.CharacterOccurrenceForCell = c.ForCell;
        s.P.OccurrenceCell = TCharacterCellRef::Create(0, 2, false);
        s.P.KeyboardCursor = c.Cursor;
        s.P.KeyboardCursorValid = true;
        s.P.CharacterAttributeVisible = c.Attribute;
        PaintCanvasImageLayers(s.P);

        // Counts over half-open ranges, right and bottom excluded, so neighbouring cells share no
        // pixels. The checks ask only whether a colour occurs, which leaves the exact line style
        // free.
        auto countIn = [&](TColor colour, std::int32_t left, std::int32_t right, std::int32_t top,
                           std::int32_t bottom) {
            int n = 0;
            for (std::int32_t y = top; y < bottom; ++y)
                for (std::int32_t x = left; x < right; ++x) n += canvas.At(x, y) == colour ? 1 : 0;
            return n;
        };
        EXPECT_EQ(countIn(Orange, 0, 32, 16, 17) > 0, c.DliLine) << c.Name;
        EXPECT_EQ(countIn(RendererYellow, 0, 16, 0, 32) > 0, c.FramesCell0) << c.Name;
        EXPECT_EQ(countIn(RendererYellow, 16, 32, 0, 32) > 0, c.FramesCell1) << c.Name;
        EXPECT_EQ(countIn(RendererAqua, 16, 32, 0, 32) > 0, c.AquaInCell1) << c.Name;
        EXPECT_EQ(countIn(RendererAqua, 0, 16, 0, 32), 0) << c.Name;
    }
}

// Player 0 in single-line rows: HPOS 48 puts its two leftmost bits over the first wide pixel.
TPmgDocument PlayerOverFirstPixel(std::uint8_t prior)
{
    TPmgDocument document;
    document.SetEnabled(true);
    document.SetResolution(TPmgResolution::pmrSingleLine);
    document.SetDisplayLineOffset(0);
    document.PlayerVisible()[0] = true;
    document.PlayerHPos()[0] = 48;
    // 0xC0 sets the two highest bits of row 0. The overlay test below expects them to reach image
    // pixels 0 and 1.
    document.SetPlayerByte(0, 0, 0xC0);
    document.SetPriority(prior);
    return document;
}

TEST(MainCanvasPresenter, PmgOverlayUsesItsOwnRegistersAndIgnoresTheHiddenPicture)
{
    // Playfield in front of players (PRIOR 4); pixel (0, 0) is COLPF0, so the player hides there.
    TPmgDocument document = PlayerOverFirstPixel(0x04);
    // Builds a new scene for each call and varies only the three visibility flags. The document is
    // captured by reference and stays alive in the test, as the presentation only points to it.
    auto paint = [&](bool show, bool imageVisible, bool maskVisible, TTestCanvas& t) {
        TScene s;
        s.Image.Clear(0);
        s.Image.SetPixel(0, 0, 1);
        s.P.Canvas = &t.Canvas;
        s.P.ScreenGeometry = {};
        s.P.PlayfieldOffset = {};
        s.P.PixelWidth = 2;
        s.P.PixelHeight = 1;
        s.P.PmgDocument = &document;
        s.P.PmgRegisters = PmgPictureRegisters(document);
        // The two sets now disagree on player 0: 0x02 for the picture, 0x12 for the overlay.
        // Finding Grey(0x12) later proves which one was read.
        s.P.ColorRegisters[acrCOLPM0] = 0x02;
        s.P.PmgColorRegisters[acrCOLPM0] = 0x12;
        s.P.ShowPmgOverlay = show;
        s.P.ViewImageVisible = imageVisible;
        s.P.ViewMaskVisible = maskVisible;
        PaintCanvasPmgOverlay(s.P);
    };
    TTestCanvas off(8, 3, Untouched);
    paint(false, false, false, off);
    EXPECT_EQ(off.Count(Untouched), 24);

    TTestCanvas visible(8, 3, Untouched);
    paint(true, true, false, visible);
    EXPECT_EQ(visible.At(0, 0), Untouched) << "behind the playfield pixel";
    EXPECT_EQ(visible.At(2, 0), Grey(0x12)) << "over the background, in the PMG registers' colour";

    // With picture and mask both hidden, the playfield pixel no longer covers the player, which
    // shows at (0, 0). A visible mask alone is enough to bring the covering back.
    for (const bool maskVisible : {false, true}) {
        TTestCanvas hidden(8, 3, Untouched);
        paint(true, false, maskVisible, hidden);
        EXPECT_EQ(hidden.At(0, 0), maskVisible ? Untouched : Grey(0x12)) << maskVisible;
    }
}

TEST(MainCanvasPresenter, PmgActiveObjectIsFramedInLimeFromItsHposSources)
{
    TPmgDocument document = PlayerOverFirstPixel(0x01);
    document.SetCanvasEditEnabled(true);
    TScene s;
    // The 4 x 3 picture needs only 8 x 6 canvas pixels here. The extra width leaves room for a
    // whole player of 8 bits at 2 canvas pixels each.
    TTestCanvas t(16, 6, Untouched);
    s.P.Canvas = &t.Canvas;
    s.P.ScreenGeometry = {};
    s.P.PlayfieldOffset = {};
    s.P.PixelWidth = 2;
    s.P.PixelHeight = 2;
    s.P.PmgDocument = &document;
    s.P.PmgRegisters = PmgPictureRegisters(document);
    s.P.ShowPmgOverlay = true;
    // Must come before the overlay is painted, because the frame takes its horizontal position
    // from these sources. One source per picture line is prepared, 3 in all, with no program to
    // change them.
    PreparePmgHposSources(s.P, nullptr, nullptr, 3);
    PaintCanvasPmgOverlay(s.P);
    EXPECT_GT(t.Count(RendererLime), 0);
}

TEST(MainCanvasPresenter, ActiveHposRegisterAndItsSourcesPerLine)
{
    struct Case { TPmgObjectKind Kind; int Index; int Register; };
    // Players map to registers 0..3 and missiles to 4 plus their index. Indexes out of range end
    // at the nearest valid one: missile 9 becomes 3, giving 4 + 3 = 7, and player -2 becomes 0.
    const Case cases[] = {
        {TPmgObjectKind::pokPlayer, 0, 0},  {TPmgObjectKind::pokPlayer, 3, 3},   {TPmgObjectKind::pokMissile, 0, 4},
        {TPmgObjectKind::pokMissile, 2, 6}, {TPmgObjectKind::pokMissile, 9, 7},  {TPmgObjectKind::pokPlayer, -2, 0},
    };
    for (const Case& c : cases) {
        TPmgDocument document;
        document.SetActiveObjectKind(c.Kind);
        document.SetActiveObjectIndex(c.Index);
        EXPECT_EQ(ActivePmgRegisterIndex(&document), c.Register) << int(c.Kind) << " " << c.Index;
    }
    EXPECT_EQ(ActivePmgRegisterIndex(nullptr), 0);

    // Missile 1's HPOS is set by the program from line 2 on.
    TPmgDocument document;
    document.SetActiveObjectKind(TPmgObjectKind::pokMissile);
    document.SetActiveObjectIndex(1);
    TDliColorProgram program;
    // The address of this entry is compared further down, after a second Add, so the test relies
    // on entries staying where they are as the program grows.
    TDliColorEntry& entry = program.Add();
    entry.Line = 2;
    entry.PmgRegisterMask.Include(TDliPmgRegister::dprHPOSM1);
    TDliColorEntry& other = program.Add();
    other.Line = 1;
    other.PmgRegisterMask.Include(TDliPmgRegister::dprHPOSP1);
    TMainCanvasPresentation p;
    p.PmgDocument = &document;
    PreparePmgHposSources(p, &program, nullptr, 4);
    ASSERT_EQ(p.PmgHposSources.size(), 4u);
    EXPECT_EQ(p.PmgHposSources[1].Kind, TDliPmgRegisterSourceKind::dprsBase);
    EXPECT_EQ(p.PmgHposSources[2].Kind, TDliPmgRegisterSourceKind::dprsManual);
    EXPECT_EQ(p.PmgHposSources[2].ManualEntry, &entry);

    // Without a document or lines the old sources go.
    PreparePmgHposSources(p, &program, nullptr, 0);
    EXPECT_TRUE(p.PmgHposSources.empty());
    // The call before left the list empty, so it is filled again; otherwise the missing document
    // could not be seen to clear it.
    p.PmgHposSources.resize(3);
    p.PmgDocument = nullptr;
    PreparePmgHposSources(p, &program, nullptr, 4);
    EXPECT_TRUE(p.PmgHposSources.empty());
}

TEST(MainCanvasPresenter, GuidesAreDottedAcrossTheBorderedCanvasAndADraggedOneAtItsPreview)
{
    TCanvasGuideCollection guides;
    // The id, not the position, names the guide being dragged later on.
    const std::uint32_t column1 = guides.Add(TCanvasGuideOrientation::cgoVertical, 1).Id();
    guides.Add(TCanvasGuideOrientation::cgoHorizontal, -1);
    guides.Add(TCanvasGuideOrientation::cgoVertical, 3);

    TScene s;
    s.P.Guides = &guides;
    s.P.GuideColor = Pink;
    PaintCanvasGuideLines(s.P);
    // Column 1 lies at (1 + 2) x 8 = 24, column 3 at 40; row -1 at y 0 runs the whole width.
    EXPECT_EQ(s.At(24, 20), Pink);
    // Row 38 lies in the bottom overscan and x 54 in the right one, so these two points prove that
    // guides run past the picture.
    EXPECT_EQ(s.At(40, 38), Pink);
    EXPECT_EQ(s.At(54, 0), Pink);
    // Dots alternate along the line: with y 20 painted, y 21 is a gap. Probes on a vertical guide
    // therefore need an even y.
    EXPECT_NE(s.At(24, 21), Pink) << "dotted";
    EXPECT_NE(s.At(32, 20), Pink);

    TScene dragged;
    dragged.P.Guides = &guides;
    dragged.P.GuideColor = Pink;
    dragged.P.GuidePreviewActive = true;
    // The preview replaces the stored position for this one id while painting: column 2 lies at (2
    // + 2) x 8 = 32, and x 24 stays free although the collection still holds column 1.
    dragged.P.GuidePreviewId = column1;
    dragged.P.GuidePreviewPosition = 2;
    PaintCanvasGuideLines(dragged.P);
    EXPECT_EQ(dragged.At(32, 20), Pink);
    EXPECT_NE(dragged.At(24, 20), Pink);
    EXPECT_EQ(dragged.At(40, 20), Pink) << "the other guide stays";

    guides.SetVisible(false);
    TScene hidden;
    hidden.P.Guides = &guides;
    hidden.P.GuideColor = Pink;
    PaintCanvasGuideLines(hidden.P);
    EXPECT_EQ(hidden.Canvas.Count(Pink), 0);
}

TEST(MainCanvasPresenter, ToolPreviewsDrawShapeSelectionAndBlocksInThatOrder)
{
    // A single pixel of value 2, which is COLPF1 with code 0x6C in this mode. The same block
    // serves for both paste and move.
    TClipboardBlock block;
    block.Width = 1;
    block.Height = 1;
    block.Pixels = {2};
    block.MaskBits = {0};

    // The dashed selection rectangle of pixels (0, 0)-(1, 1) starts along the top of pixel
    // (0, 0); the paste block at (0, 0) then fills that pixel and frames it over the selection.
    TScene s;
    s.AtPlayfield();
    s.P.SelectionVisible = true;
    s.P.SelectionRect = {0, 0, 2, 2};
    s.P.SelectionColor = Pink;
    PaintCanvasToolPreviews(s.P);
    EXPECT_EQ(s.At(20, 8), Pink);
    EXPECT_EQ(s.At(24, 16), Untouched) << "inside the rectangle";
    EXPECT_EQ(s.Canvas.Canvas.Origin(), (TPoint{16, 8}));
    s.P.PastePreviewVisible = true;
    s.P.PasteBlock = &block;
    // Painted over the first result with the selection still on, so the pass draws both again.
    // Aqua at (20, 8), where Pink was, shows that the paste frame comes after the selection.
    PaintCanvasToolPreviews(s.P);
    EXPECT_EQ(s.At(20, 12), Grey(0x6C)) << "block pixel in the mode's colour";
    EXPECT_EQ(s.At(20, 8), RendererAqua) << "paste frame over the selection";
    EXPECT_EQ(s.Canvas.Count(RendererLime), 0);

    // A transparent value leaves the picture showing; a move block frames in lime.
    TScene move;
    move.AtPlayfield();
    move.P.MovePreviewVisible = true;
    move.P.MoveBlock = &block;
    // Pixel (2, 1) covers canvas x 32..39 and y 16..23, so (36, 20) is its middle, clear of the
    // frame.
    move.P.MovePosition = {2, 1};
    // Equal to the block's only value, so nothing is filled and just the frame appears.
    move.P.MoveTransparentPixel = 2;
    PaintCanvasToolPreviews(move.P);
    EXPECT_EQ(move.At(36, 20), Untouched);
    EXPECT_GT(move.Canvas.Count(RendererLime), 0);
    EXPECT_EQ(move.Canvas.Count(RendererAqua), 0);

    // A region outlines its own pixels, not the rectangle.
    const std::uint8_t coverage[] = {1, 0, 0, 0};
    const TSelectionRegion mask = TSelectionRegion::Mask({0, 0, 2, 2}, coverage);
    TScene region;
    region.AtPlayfield();
    region.P.SelectionVisible = true;
    region.P.SelectionRect = {0, 0, 2, 2};
    region.P.SelectionRegion = &mask;
    region.P.SelectionColor = Pink;
    PaintCanvasToolPreviews(region.P);
    EXPECT_EQ(region.At(16, 12), Pink);
    EXPECT_NE(region.At(16, 20), Pink);
}

TEST(MainCanvasPresenter, ShapePreviewTakesThePatternOnlyWhenThePatternDraws)
{
    TBrushDefinition definition;
    definition.SetPatternKind(TBrushPatternKind::bpkChecker50);
    const TColor active = RGBToColor(10, 20, 30);
    struct Case {
        const char* Name;
        TDrawTool Tool;
        TDrawingPatternSource Source;
        bool Definition;
        bool Visible;
        int Yellow, Active;
    };
    // A line over the 4 top pixels: plain cells are yellow outlines, pattern cells half of them.
    const Case cases[] = {
        {"plain line", TDrawTool::dtLine, TDrawingPatternSource::dpsColor, true, true, 4, 0},
        {"pattern line", TDrawTool::dtLine, TDrawingPatternSource::dpsPattern, true, true, 0, 2},
        {"pattern without definition", TDrawTool::dtLine, TDrawingPatternSource::dpsPattern, false, true, 4, 0},
        {"selection never takes the pattern", TDrawTool::dtSelect, TDrawingPatternSource::dpsPattern, true, true, 4,
         0},
        {"hidden preview", TDrawTool::dtLine, TDrawingPatternSource::dpsColor, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        TScene s;
        s.AtPlayfield();
        s.P.ToolPreviewVisible = c.Visible;
        s.P.DrawTool = c.Tool;
        s.P.DragStartPixel = {0, 0};
        s.P.DragCurrentPixel = {3, 0};
        s.P.PatternSource = c.Source;
        s.P.PatternDefinition = c.Definition ? &definition : nullptr;
        s.P.PatternDefaultPalette = ResetBrushPreviewPalette(active);
        PaintCanvasToolPreviews(s.P);
        int yellow = 0, filled = 0;
        for (std::int32_t x = 0; x < 4; ++x) {
            // Two probes per cell at mid height: offset 1 hits the left side of an outline inset
            // by one pixel, and offset 4 hits the middle, which only a filled pattern cell
            // colours. The checker fills 2 of the 4 cells in this row.
            yellow += s.At(16 + 8 * x + 1, 12) == RendererYellow ? 1 : 0;
            filled += s.At(16 + 8 * x + 4, 12) == active ? 1 : 0;
        }
        EXPECT_EQ(yellow, c.Yellow) << c.Name;
        EXPECT_EQ(filled, c.Active) << c.Name;
    }
}

TEST(MainCanvasPresenter, DliHighlightFramesItsLinesCutToTheClientRect)
{
    struct Case { const char* Name; bool Visible; int Start, End; TRect Client; int Yellow; };
    // Lines 1..2 at 8 pixels: [0, 32) x [8, 24) from the playfield. The 2-pixel pen covers
    // x -1..31 on rows 7-8 and 22-23, and columns -1..0 and 30..31 between them.
    const Case cases[] = {
        {"two lines", true, 1, 3, {0, 0, 56, 40}, 2 * 33 + 2 * 33 + 2 * 13 + 2 * 13},
        {"empty range", true, 2, 2, {0, 0, 56, 40}, 0},
        {"start before the picture", true, -1, 2, {0, 0, 56, 40}, 0},
        {"not visible", false, 1, 3, {0, 0, 56, 40}, 0},
        {"outside the client", true, 1, 3, {0, 30, 56, 40}, 0},
    };
    for (const Case& c : cases) {
        TScene s;
        s.AtPlayfield();
        s.P.DliHighlightVisible = c.Visible;
        s.P.DliHighlightStartLine = c.Start;
        s.P.DliHighlightEndLine = c.End;
        s.P.CanvasClientRect = c.Client;
        PaintCanvasDliHighlight(s.P);
        EXPECT_EQ(s.Canvas.Count(RendererYellow), c.Yellow) << c.Name;
    }
    TScene s;
    s.AtPlayfield();
    s.P.DliHighlightVisible = true;
    s.P.DliHighlightStartLine = 1;
    s.P.DliHighlightEndLine = 3;
    // The client rectangle is measured from the playfield like the frame. Cutting the right edge
    // from 32 to 20 moves the 2-pixel side from columns 30..31 to 18..19.
    s.P.CanvasClientRect = {0, 0, 20, 40};
    PaintCanvasDliHighlight(s.P);
    EXPECT_EQ(s.At(16 + 18, 8 + 12), RendererYellow) << "right edge at the client's";
    EXPECT_NE(s.At(16 + 30, 8 + 12), RendererYellow);
}

TEST(CanvasGuidePresenter, AxisMetricsAndScreenPositions)
{
    // Gives the lowest and highest guide position, the leading margin, the zoom and the length on
    // screen: -8, 160 + 8 - 1 = 167, 8, 3 and (8 + 160 + 8) x 3 = 528.
    const TCanvasGuideAxisMetrics axis = BuildCanvasGuideAxisMetrics(160, 8, 8, 3);
    EXPECT_EQ(axis, (TCanvasGuideAxisMetrics{-8, 167, 8, 3, 528}));
    // Empty or negative input is lifted to usable values: the margin to 0, the highest position
    // from -1 to 0, and both zoom and length to 1.
    EXPECT_EQ(BuildCanvasGuideAxisMetrics(0, -2, 0, 0), (TCanvasGuideAxisMetrics{0, 0, 0, 1, 1}));
    struct Case { std::int32_t Position, Screen; };
    // Positions are limited to -8..167 first, then shifted and scaled: (5 + 8) x 3 = 39. Both 167
    // and 200 give 175 x 3 = 525, the start of the last pixel, not the full length of 528.
    const Case cases[] = {{-100, 0}, {-8, 0}, {0, 24}, {5, 39}, {167, 525}, {200, 525}};
    for (const Case& c : cases) EXPECT_EQ(CanvasGuideModelToScreen(c.Position, axis), c.Screen) << c.Position;
}

} // namespace
} // namespace orvik::main_canvas_presenter_tests

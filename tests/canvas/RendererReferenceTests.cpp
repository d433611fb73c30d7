// The main canvas's picture, border and player/missile overlay, painted the way the window paints
// them, against a plain reference that works out every canvas pixel (and every overlay column)
// on its own from the per-pixel colour routines: random pictures in every mode, under DLI
// programs that change colours and player registers, with players and missiles, mask views,
// overscan and partial repaints, at zooms 1, 3, 4, 8 and 32.
#include "canvas/CanvasTestSupport.h"
#include "canvas/MainCanvasPresenter.h"
#include "canvas/PixelColorReference.h"
#include "canvas/PmgPriority.h"
#include "model/CharacterGraphics.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace orvik::renderer_reference_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TDliPmgRegister;
using test::TTestCanvas;

// Red and green add up to 255 in each colour of the palette below, so no palette colour equals
// this marker.
constexpr TColor Untouched = RGBToColor(1, 2, 3);

// A colour per Atari code that no other code shares.
TAtariPalette DistinctPalette()
{
    // Red is the code itself, so two codes cannot share a colour and a wrong register shows up as
    // a wrong pixel.
    return test::PaletteOf([](int code) {
        return RGBToColor(static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(255 - code),
                          static_cast<std::uint8_t>((code * 37) & 0xFF));
    });
}

// Keeps the low eight bits of one draw. Each draw advances the generator, so adding, removing or
// moving a call changes the scenes that follow from a given seed.
std::uint8_t Byte(std::mt19937& ARandom) { return static_cast<std::uint8_t>(ARandom()); }

// One random picture with everything needed to paint it. P keeps pointers to the other members, so
// a scene has to stay where it was built; a copy would still point into the first one. Image is
// declared before Mask because the mask takes its size from it.
struct TScene {
    TAtariGraphicsMode Mode;
    TPixelImage Image;
    TMaskLayer Mask;
    TAtariPalette Palette = DistinctPalette();
    TCharacterDocument Characters;
    TDliColorProgram Program;
    TPmgDocument Pmg;
    TMainCanvasPresentation P;
    TRect Clip;
    std::int32_t CanvasWidth = 0;
    std::int32_t CanvasHeight = 0;

    TScene(TAtariGraphicsMode AMode, std::int32_t AZoom, std::mt19937& ARandom)
        : Mode(AMode), Image(RandomSide(ARandom, 9, AZoom), RandomSide(ARandom, 7, AZoom)),
          Mask(Image.Width(), Image.Height())
    {
        // The mode's highest pixel value limits the random pixels: the remainder by maximum + 1
        // gives 0 to maximum, both included.
        const int maximum = MaxPixelValueForMode(AMode);
        Image.SetMaxPixelValue(maximum);
        for (std::int32_t i = 0; i < Image.PixelCount(); ++i) {
            Image.SetPixelByIndex(i, static_cast<std::uint8_t>(ARandom() % (maximum + 1)));
            Mask.SetBitByIndex(i, ARandom() % 3 == 0);
        }
        // Cells with and without the inverse bit over the whole picture.
        Characters.SetGraphicsMode(AMode);
        Characters.AddCharacterSet();
        Characters.Screen().Resize(Image.Width() / CharacterCellWidth(AMode) + 1, Image.Height() / 8 + 1);
        for (int y = 0; y < Characters.Screen().Height(); ++y)
            for (int x = 0; x < Characters.Screen().Width(); ++x) Characters.Screen().SetCell(x, y, Byte(ARandom));

        TAtariColorRegisters registers;
        for (auto& value : registers.Values) value = Byte(ARandom);
        // Colour and player register changes from random lines on, some switched off.
        const int entries = static_cast<int>(ARandom() % 6);
        for (int i = 0; i < entries; ++i) {
            TDliColorEntry& entry = Program.Add();
            // Entries are added in no order and may share a line. The range runs to two lines past
            // the picture: at height 10 the lines are 0 to 11, and changes on 10 and 11 come after
            // the last picture line.
            entry.Line = static_cast<std::uint16_t>(ARandom() % static_cast<std::uint32_t>(Image.Height() + 2));
            entry.Enabled = ARandom() % 5 != 0;
            entry.RegisterMask = TAtariColorRegisterSet::FromBits(static_cast<std::uint16_t>(ARandom()));
            for (auto& value : entry.RegisterValues.Values) value = Byte(ARandom);
            // Joining two draws with AND leaves each bit set about one time in four, so player
            // registers change less often than colour registers.
            entry.PmgRegisterMask = TDliPmgRegisterSet::FromBits(static_cast<std::uint16_t>(ARandom() & ARandom()));
            for (auto& value : entry.PmgRegisterValues.Values) value = Byte(ARandom);
        }

        Pmg.SetEnabled(true);
        Pmg.SetResolution(ARandom() % 2 == 0 ? TPmgResolution::pmrSingleLine : TPmgResolution::pmrDoubleLine);
        Pmg.SetDisplayLineOffset(static_cast<std::uint8_t>(ARandom() % 40));
        // Stays below 64, so bits 6 and 7, which pick a GTIA mode on the hardware, start out
        // clear. A DLI entry may still write any byte to the priority register.
        Pmg.SetPriority(static_cast<std::uint8_t>(ARandom() % 64));
        Pmg.SetMissileSize(Byte(ARandom));
        Pmg.SetActiveObjectKind(ARandom() % 2 == 0 ? TPmgObjectKind::pokPlayer : TPmgObjectKind::pokMissile);
        Pmg.SetActiveObjectIndex(static_cast<std::int32_t>(ARandom() % 4));
        TPmgRegisterBytes colors{};
        for (std::size_t i = 0; i < 4; ++i) {
            colors[i] = Byte(ARandom);
            Pmg.PlayerVisible()[i] = ARandom() % 5 != 0;
            Pmg.MissileVisible()[i] = ARandom() % 5 != 0;
            // Positions from 20 to 219 reach well beyond these small pictures, so objects also get
            // cut at the edges or miss the canvas.
            Pmg.PlayerHPos()[i] = static_cast<std::uint8_t>(20 + ARandom() % 200);
            Pmg.MissileHPos()[i] = static_cast<std::uint8_t>(20 + ARandom() % 200);
            Pmg.PlayerSize()[i] = static_cast<std::uint8_t>(ARandom() % 4);
        }
        Pmg.SetPlayerColors(colors);
        // Fills 256 rows whatever the resolution, so each row the overlay reads has data. A third
        // of the player bytes are forced empty to leave gaps.
        for (int row = 0; row < 256; ++row) {
            for (int p = 0; p < 4; ++p) Pmg.SetPlayerByte(p, row, ARandom() % 3 == 0 ? 0 : Byte(ARandom));
            Pmg.SetMissileLineByte(row, Byte(ARandom));
        }

        TAtariScreenGeometry geometry;
        geometry.WidthMode = static_cast<TPmgScreenWidthMode>(ARandom() % 3);
        // Each side gets 0 to 3 picture pixels of border, so scenes with a side that has no border
        // occur as well.
        geometry.OverscanLeft = static_cast<std::uint16_t>(ARandom() % 4);
        geometry.OverscanTop = static_cast<std::uint16_t>(ARandom() % 4);
        geometry.OverscanRight = static_cast<std::uint16_t>(ARandom() % 4);
        geometry.OverscanBottom = static_cast<std::uint16_t>(ARandom() % 4);

        P.Image = &Image;
        P.Mask = &Mask;
        P.Palette = &Palette;
        P.CharacterDocument = &Characters;
        P.DliProgram = &Program;
        P.PmgDliProgram = &Program;
        P.PmgDocument = &Pmg;
        P.GraphicsMode = AMode;
        P.ColorRegisters = registers;
        // These two are derived from the document, so they come after its colours, positions,
        // sizes and priority are set.
        P.PmgColorRegisters = PmgPictureColorRegisters(registers, Pmg);
        P.PmgRegisters = PmgPictureRegisters(Pmg);
        P.ScreenGeometry = geometry;
        P.ProportionalPixels = ARandom() % 4 == 0;
        const std::int32_t aspect = GetAtariGraphicsModeInfo(AMode).PixelAspectX;
        // A proportional pixel is as wide as the zoom; otherwise it is widened by the aspect. With
        // an aspect of 2, zoom 3 gives 3 or 6 canvas columns.
        P.PixelWidth = AZoom * (P.ProportionalPixels ? 1 : aspect);
        P.PixelHeight = AZoom;
        P.PlayfieldOffset = {geometry.OverscanLeft, geometry.OverscanTop};
        P.ViewMode = static_cast<TMaskViewMode>(ARandom() % 4);
        P.ViewImageVisible = ARandom() % 6 != 0;
        P.ViewMaskVisible = ARandom() % 3 == 0;
        P.MaskOverlayColor = RGBToColor(Byte(ARandom), Byte(ARandom), Byte(ARandom));
        P.MaskOpacity = static_cast<int>(ARandom() % 101);
        P.ShowPmgOverlay = true;
        P.PmgSoloActiveObjectOnly = ARandom() % 4 == 0;

        // A few pixels beyond the bordered canvas, and a repaint of the whole or of a part.
        CanvasWidth = GeometryTotalWidth(Image.Width(), geometry) * P.PixelWidth + 5;
        CanvasHeight = GeometryTotalHeight(Image.Height(), geometry) * P.PixelHeight + 3;
        Clip = {0, 0, CanvasWidth, CanvasHeight};
        if (ARandom() % 2 == 0) {
            const auto left = static_cast<std::int32_t>(ARandom() % static_cast<std::uint32_t>(CanvasWidth));
            const auto top = static_cast<std::int32_t>(ARandom() % static_cast<std::uint32_t>(CanvasHeight));
            // The added 1 keeps the clip from being empty, and the remainder keeps it on the
            // canvas: with a width of 50 and left at 49, right can only be 50.
            const auto right = left + 1 + static_cast<std::int32_t>(ARandom() % std::uint32_t(CanvasWidth - left));
            const auto bottom = top + 1 + static_cast<std::int32_t>(ARandom() % std::uint32_t(CanvasHeight - top));
            Clip = {left, top, right, bottom};
        }
    }

    // Smaller pictures at the large zooms, so the test stays quick.
    static std::int32_t RandomSide(std::mt19937& ARandom, std::int32_t ABase, std::int32_t AZoom)
    {
        // Widths come out as 9 to 20 and heights as 7 to 18; from zoom 8 on they are halved, to 4
        // to 10 and 3 to 9.
        const std::int32_t side = ABase + static_cast<std::int32_t>(ARandom() % 12);
        return AZoom >= 8 ? std::max(2, side / 2) : side;
    }
};

void PaintAsTheWindowDoes(TScene& AScene, TTestCanvas& ACanvas)
{
    // The clip is set before anything is painted, and the overlay comes last because it lets the
    // picture show wherever it does not paint.
    ACanvas.Canvas.IntersectClipRect(AScene.Clip);
    AScene.P.Canvas = &ACanvas.Canvas;
    PaintCanvasImageLayers(AScene.P);
    PaintCanvasPmgOverlay(AScene.P);
}

// The border shows COLBK, in the GTIA modes as a pixel of value 0.
std::uint8_t BorderCode(TAtariGraphicsMode AMode, const TAtariColorRegisters& ARegisters)
{
    // A pixel of value 0 need not equal COLBK: nine colours shows COLPM0, and sixteen colours
    // drops the luminance, so $92 becomes $90.
    const bool gtia = AMode == agmGtiaNineColor || AMode == agmGtiaSixteenShades || AMode == agmGtiaSixteenColors;
    return gtia ? PixelAtariColor(AMode, ARegisters, 0) : ARegisters[TAtariColorRegister::acrCOLBK];
}

// Every canvas pixel of border and picture by itself, then the overlay column by column.
TRgbImage Reference(const TScene& AScene)
{
    // Works out the expected canvas in the order of the layers: border and picture, crosses on
    // masked pixels, then the overlay. Later steps overwrite earlier ones, so the order of the
    // steps and of the overlay's loops is part of the result.
    const TMainCanvasPresentation& p = AScene.P;
    const TAtariScreenGeometry& g = p.ScreenGeometry;
    const std::int32_t width = AScene.Image.Width(), height = AScene.Image.Height();
    const std::int32_t pw = p.PixelWidth, ph = p.PixelHeight;
    const std::int64_t totalWidth = GeometryTotalWidth(width, g), totalHeight = GeometryTotalHeight(height, g);
    TRgbImage out(AScene.CanvasWidth, AScene.CanvasHeight);
    TScreenRenderContext screen;
    screen.Palette = p.Palette;
    screen.GraphicsMode = p.GraphicsMode;
    screen.ColorRegisters = p.ColorRegisters;
    screen.DliProgram = p.DliProgram;
    screen.CharacterDocument = p.CharacterDocument;
    const TMaskView view{p.Mask, p.ViewMode, p.MaskOverlayColor, p.MaskOpacity};
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(p.ColorRegisters, p.DliProgram, height, cache);
    // If neither picture nor mask is visible, the picture area is filled like the border and the
    // overlay treats the picture as hidden.
    const bool pictureShown = p.ViewImageVisible || p.ViewMaskVisible;
    for (std::int32_t cy = 0; cy < out.Height; ++cy)
        for (std::int32_t cx = 0; cx < out.Width; ++cx) {
            const std::int32_t x = (cx - g.OverscanLeft * pw) / pw, y = (cy - g.OverscanTop * ph) / ph;
            // Left and top are tested on canvas coordinates because integer division rounds toward
            // zero. With pw 4 and one column of overscan, cx 2 gives (2 - 4) / 4 = 0 and would
            // otherwise pass for picture column 0.
            const bool inPicture = cx >= g.OverscanLeft * pw && cy >= g.OverscanTop * ph && x < width && y < height;
            TColor color;
            if (pictureShown && inPicture) {
                color = test::ReferencePixelColor(AScene.Image, screen, view, cache, x, y);
            } else if (cx < totalWidth * pw && cy < totalHeight * ph) {
                // Border lines above the picture use the registers of its first line, and those
                // below use the last line's.
                const int line = std::clamp<int>(cy / ph - g.OverscanTop, 0, height - 1);
                const TAtariColorRegisters registers = DliLineRegistersAt(p.ColorRegisters, cache, line);
                color = p.Palette->Color(BorderCode(p.GraphicsMode, registers));
            } else {
                // Beyond the border the base registers apply, without any DLI change.
                color = p.Palette->Color(BorderCode(p.GraphicsMode, p.ColorRegisters));
            }
            out.Row(cy)[cx] = ColorToRgbPixel(color);
        }
    // The surface draws into out itself, so the crosses land on the pixels computed above.
    TRgbCanvasSurface surface(out);
    TCanvas canvas(surface);
    // The crosses over masked pixels at large zooms, as the picture pass draws them.
    if (pictureShown && p.ViewMode == TMaskViewMode::vmImageMask && ph >= 10) {
        canvas.Pen = {RendererWhite, 1, TPenStyle::psSolid};
        canvas.SetOrigin({g.OverscanLeft * pw, g.OverscanTop * ph});
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                if (!AScene.Mask.GetBit(x, y)) continue;
                const std::int32_t l = x * pw, t = y * ph, r = l + pw, b = t + ph;
                canvas.Line(l + 2, t + 2, r - 2, b - 2);
                // Mirrors the first diagonal within the pixel's columns l to r - 1: l + 2 becomes
                // r - 3, and r - 2 becomes l + 1.
                canvas.Line(r - 3, t + 2, l + 1, b - 2);
            }
        canvas.SetOrigin({});
    }

    // The overlay: for every scanline of every player/missile row and every hires column, which
    // objects cover the column and what the GTIA shows there.
    const TPmgDocument& pmg = *p.PmgDocument;
    const std::int64_t aspect = std::max(1, GetAtariGraphicsModeInfo(p.GraphicsMode).PixelAspectX);
    // A proportional pixel is as tall as it is wide although it spans several hires columns, so
    // one picture line then holds as many scanlines as the aspect.
    const std::int64_t lineScale = p.ProportionalPixels ? aspect : 1;
    const int rowScanlines = PmgScanlinesPerRow(&pmg);
    // Built apart from the picture's cache because the overlay has its own base colours and its
    // own program pointer.
    TDliLineRegisterCache colorCache;
    BuildDliLineRegisterCache(p.PmgColorRegisters, p.PmgDliProgram, height, colorCache);
    TDliLinePmgRegisterCache pmgCache;
    BuildDliLinePmgRegisterCache(p.PmgRegisters, p.PmgDliProgram, height, pmgCache);
    const bool imageHidden = !pictureShown;
    auto solo = [&](TPmgObjectKind kind, int index) {
        return !p.PmgSoloActiveObjectOnly ||
               (pmg.ActiveObjectKind() == kind && std::clamp(pmg.ActiveObjectIndex(), 0, 3) == index);
    };
    for (int n = 0; n < pmg.ActiveLineCount(); ++n)
        for (int s = 0; s < rowScanlines; ++s) {
            // Scanline counted from the top of the picture, negative above it. With an offset of 8
            // and two scanlines per row, row 7 starts at -2 and row 8 at 0.
            const std::int64_t h = (n - std::int64_t(PmgDisplayLineOffset(&pmg))) * rowScanlines + s;
            // Rounds down, so that scanline -1 at scale 2 belongs to line -1. Plain division would
            // give 0 and pull it into the picture.
            const std::int64_t l = FloorDiv(h, lineScale) + g.OverscanTop;
            if (l < 0 || l >= totalHeight) continue;
            // Rows are rounded outward, so neighbouring scanlines can share one. With ph 3 and
            // scale 2, scanline 0 covers rows 0 and 1 and scanline 1 covers rows 1 and 2; on row 1
            // the later one wins where it paints.
            const std::int64_t y0 = FloorDiv(ph * h, lineScale) + std::int64_t(g.OverscanTop) * ph;
            std::int64_t y1 = CeilDiv(ph * (h + 1), lineScale) + std::int64_t(g.OverscanTop) * ph;
            if (y0 >= y1) y1 = y0 + 1;
            // Overlay lines in the border take the registers of the nearest picture line, the same
            // rule as for the border colour.
            const int o = static_cast<int>(std::clamp<std::int64_t>(l - g.OverscanTop, 0, height - 1));
            const TAtariColorRegisters registers = DliLineRegistersAt(p.PmgColorRegisters, colorCache, o);
            const TDliPmgRegisters regs = DliLinePmgRegistersAt(p.PmgRegisters, pmgCache, o);
            for (std::int64_t x = 0; x < totalWidth * aspect; ++x) {
                std::uint8_t players = 0, missiles = 0;
                for (int i = 0; i < 4; ++i) {
                    // Hires pixels per player bit. The registers are laid out as player positions
                    // at 0 to 3, missile positions at 4 to 7 and player sizes from 8.
                    const std::int64_t pwide = ColorClocksToHiresPixels(PmgSizeWidthMultiplier(regs[8 + i]));
                    const std::int64_t px = PmgHposToHiresX(regs[i], g, static_cast<int>(aspect));
                    // The range checks come before the shift and keep it within 0 to 7. For px 4
                    // and pwide 2, column 9 is (9 - 4) / 2 = bit 2 from the left, mask $20.
                    if (pmg.PlayerVisible()[static_cast<std::size_t>(i)] && solo(TPmgObjectKind::pokPlayer, i) &&
                        x >= px && x < px + 8 * pwide && (pmg.GetPlayerByte(i, n) & (0x80 >> ((x - px) / pwide))) != 0)
                        players |= static_cast<std::uint8_t>(1 << i);
                    const auto missileSize = static_cast<std::uint8_t>((regs[dprSIZEM] >> (2 * i)) & 3);
                    const std::int64_t mwide = ColorClocksToHiresPixels(PmgSizeWidthMultiplier(missileSize));
                    const std::int64_t mx = PmgHposToHiresX(regs[4 + i], g, static_cast<int>(aspect));
                    // Missile bits run the other way from player bits: the low bit of the pair is
                    // the left one, so the test below shifts 1 up instead of $80 down.
                    const int bits = (pmg.GetMissileLineByte(n) >> (2 * i)) & 3;
                    if (pmg.MissileVisible()[static_cast<std::size_t>(i)] && solo(TPmgObjectKind::pokMissile, i) &&
                        x >= mx && x < mx + 2 * mwide && (bits & (1 << ((x - mx) / mwide))) != 0)
                        missiles |= static_cast<std::uint8_t>(1 << i);
                }
                if (players == 0 && missiles == 0) continue;
                TPmgColumnPixel pixel;
                const std::int64_t ix = x / aspect - g.OverscanLeft, iy = l - g.OverscanTop;
                // Outside the picture the value and the inverse flag keep their defaults, and the
                // colour rule sees border only.
                pixel.InsideImage = ix >= 0 && ix < width && iy >= 0 && iy < height;
                if (pixel.InsideImage) {
                    pixel.PixelValue =
                        AScene.Image.GetPixel(static_cast<std::int32_t>(ix), static_cast<std::int32_t>(iy));
                    pixel.Inverse = CellAttributeAt(p.CharacterDocument, static_cast<std::int32_t>(ix),
                                                    static_cast<std::int32_t>(iy)) != 0;
                }
                std::uint8_t code = 0;
                // The priority comes from this line's registers, so a DLI change counts from its
                // line on. A false result leaves the picture's pixel standing.
                if (!PmgOverlayColumnColor(p.GraphicsMode, players, missiles, regs[dprPRIOR], registers, imageHidden,
                                           pixel, code))
                    continue;
                const std::int64_t left = std::max<std::int64_t>(0, pw * x / aspect);
                // At least one canvas column is painted even when a hires column is narrower than
                // that. With pw 1 and aspect 4, columns 0 to 3 all land on canvas column 0, and
                // the last one that paints stays.
                const std::int64_t right = std::max(left + 1, std::min(pw * totalWidth, CeilDiv(pw * (x + 1), aspect)));
                const std::int64_t top = std::max<std::int64_t>(y0, 0), bottom = std::min(y1, totalHeight * ph);
                for (std::int64_t cy = top; cy < bottom; ++cy)
                    for (std::int64_t cx = left; cx < right; ++cx)
                        out.Row(static_cast<std::int32_t>(cy))[cx] = ColorToRgbPixel(p.Palette->Color(code));
            }
        }
    return out;
}

TEST(RendererReference, WindowPaintsEveryModeAndZoomLikeThePlainReference)
{
    const TAtariGraphicsMode modes[] = {agmFourColorCompat, agmMonoHires,         agmFourColorWide,
                                        agmFiveColorChar,   agmGtiaNineColor,     agmGtiaSixteenShades,
                                        agmGtiaSixteenColors, agmHiresChar};
    for (const TAtariGraphicsMode mode : modes)
        for (const std::int32_t zoom : {1, 3, 4, 8, 32})
            for (std::uint32_t round = 0; round < 3; ++round) {
                // The seed is unique to each scene, since zoom * 10 + round stays below 1000. A
                // failing scene can be rebuilt from the mode, zoom and round in the message.
                std::mt19937 random(static_cast<std::uint32_t>(mode) * 1000 + static_cast<std::uint32_t>(zoom) * 10 +
                                    round);
                TScene scene(mode, zoom, random);
                TTestCanvas painted(scene.CanvasWidth, scene.CanvasHeight, Untouched);
                PaintAsTheWindowDoes(scene, painted);
                const TRgbImage expected = Reference(scene);
                const std::string where = "mode " + std::to_string(static_cast<int>(mode)) + ", zoom " +
                                          std::to_string(zoom) + ", round " + std::to_string(round);
                // Stops after three wrong pixels in a scene, as one fault can spoil thousands and
                // would flood the output.
                int wrong = 0;
                for (std::int32_t y = 0; y < scene.CanvasHeight && wrong < 3; ++y)
                    for (std::int32_t x = 0; x < scene.CanvasWidth && wrong < 3; ++x) {
                        const bool inClip = x >= scene.Clip.Left && x < scene.Clip.Right && y >= scene.Clip.Top &&
                                            y < scene.Clip.Bottom;
                        // Outside the clip the marker must survive, so painting past the repaint
                        // area fails too.
                        const TColor want = inClip ? expected.ColorAt(x, y) : Untouched;
                        if (painted.At(x, y) == want) continue;
                        ++wrong;
                        ADD_FAILURE() << where << ": pixel " << x << "," << y << " is " << std::hex << painted.At(x, y)
                                      << ", not " << want;
                    }
            }
}

} // namespace
} // namespace orvik::renderer_reference_tests

/*
 * Builds one synthetic screen and paints it on request, so that the memory-canvas and the Qt
 * benchmarks time the same drawing. The constructor does all the setup before timing starts. A
 * benchmark then turns its zoom into a pixel width, sizes its target from that, and calls Repaint
 * once per iteration with the same two numbers. Repaint leaves the screen's own members unchanged,
 * so every iteration starts from equal input.
 */
#pragma once
// A 320 x 240 screen for the renderer benchmarks: a busy picture, a colour change every 8 lines,
// four players and four missiles on every line; Repaint draws border, picture and overlay.
#include "canvas/Canvas.h"
#include "canvas/EditorRenderer.h"
#include "model/AtariPalette.h"
#include "model/PixelImage.h"

#include <benchmark/benchmark.h>

namespace orvik::screen_renderer_bench {

struct TBenchScreen {
    TAtariGraphicsMode Mode;
    // Must stay declared before Geometry, whose initializer reads the width of this image.
    TPixelImage Image;
    TAtariPalette Palette;
    TAtariColorRegisters Registers = DefaultColorRegisters();
    TDliColorProgram Program;
    TPmgDocument Pmg;
    TAtariScreenGeometry Geometry;

    explicit TBenchScreen(TAtariGraphicsMode mode)
        : Mode(mode), Image(320 / GetAtariGraphicsModeInfo(mode).PixelAspectX, 240),
          Geometry(DefaultScreenGeometry(Image.Width(), GetAtariGraphicsModeInfo(mode).PixelAspectX))
    {
        Image.SetMaxPixelValue(MaxPixelValueForMode(mode));
        // Diagonal steps of cells 3 pixels wide and 5 high keep colour runs short: x = 7, y = 11
        // gives (2 + 2) % 4 = 0.
        for (std::int32_t y = 0; y < Image.Height(); ++y)
            for (std::int32_t x = 0; x < Image.Width(); ++x)
                Image.SetPixel(x, y, static_cast<std::uint8_t>((x / 3 + y / 5) % 4));
        // A colour change every 8 lines.
        for (int line = 0; line < 240; line += 8) {
            TDliColorEntry& entry = Program.Add();
            entry.Line = static_cast<std::uint16_t>(line);
            entry.RegisterMask = {TAtariColorRegister::acrCOLBK, TAtariColorRegister::acrCOLPF0,
                                  TAtariColorRegister::acrCOLPF1, TAtariColorRegister::acrCOLPF2};
            for (int r = 4; r < 9; ++r) entry.RegisterValues[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(line + r * 16);
        }
        Pmg.SetEnabled(true);
        Pmg.SetResolution(TPmgResolution::pmrSingleLine);
        Pmg.SetPriority(0x01);
        for (int p = 0; p < 4; ++p) {
            Pmg.PlayerVisible()[static_cast<std::size_t>(p)] = true;
            Pmg.MissileVisible()[static_cast<std::size_t>(p)] = true;
            // Players start at 60, 100, 140 and 180, with a missile 20 further on from each.
            Pmg.PlayerHPos()[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(60 + 40 * p);
            Pmg.MissileHPos()[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(80 + 40 * p);
            Pmg.PlayerSize()[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p & 3);
            // XOR with a constant yields each byte value once over the 256 rows; only row 0x5A
            // gets an empty byte.
            for (int row = 0; row < 256; ++row) Pmg.SetPlayerByte(p, row, static_cast<std::uint8_t>(0x5A ^ row));
        }
        for (int row = 0; row < 256; ++row) Pmg.SetMissileLineByte(row, static_cast<std::uint8_t>(row));
    }

    // The width of one picture pixel on the canvas at zoom: wide modes stretch it.
    std::int32_t PixelWidth(std::int32_t zoom) const { return zoom * GetAtariGraphicsModeInfo(Mode).PixelAspectX; }
    // Takes the result of PixelWidth, not the zoom: the aspect is already in it, while
    // CanvasHeight takes the plain zoom.
    std::int32_t CanvasWidth(std::int32_t pixelWidth) const
    {
        return GeometryTotalWidth(Image.Width(), Geometry) * pixelWidth;
    }
    std::int32_t CanvasHeight(std::int32_t zoom) const { return GeometryTotalHeight(Image.Height(), Geometry) * zoom; }

    // Expects a canvas sized by CanvasWidth and CanvasHeight for the same pixel sizes. The context
    // points into this object and lives for one call, so building it is part of the measured time.
    void Repaint(TCanvas& canvas, std::int32_t pixelWidth, std::int32_t pixelHeight)
    {
        TScreenRenderContext screen;
        screen.Palette = &Palette;
        screen.GraphicsMode = Mode;
        screen.ColorRegisters = Registers;
        screen.DliProgram = &Program;
        screen.Geometry = Geometry;
        screen.PmgDocument = &Pmg;
        // As the main canvas paints it: the border around the picture, the picture over its own area.
        const std::int32_t left = Geometry.OverscanLeft * pixelWidth, top = Geometry.OverscanTop * pixelHeight;
        PaintOverscanBorder(canvas, screen, Image.Width(), Image.Height(), pixelWidth, pixelHeight,
                            {left, top, left + Image.Width() * pixelWidth, top + Image.Height() * pixelHeight});
        {
            // The guard's scope ends before the overlay, which is painted from the unshifted
            // origin.
            TCanvasStateGuard guard(canvas);
            canvas.MoveOrigin(Geometry.OverscanLeft * pixelWidth, Geometry.OverscanTop * pixelHeight);
            RenderImageClip(canvas, &Image, screen, {}, pixelWidth, pixelHeight);
        }
        // Replaced only after border and picture have used the plain registers; both values derive
        // from the members, not from the context.
        screen.ColorRegisters = PmgPictureColorRegisters(Registers, Pmg);
        screen.PmgRegisters = PmgPictureRegisters(Pmg);
        PaintPmgOverlay(canvas, &Image, screen, pixelWidth, pixelHeight, false, false);
    }
};

// Zoom 1, 4 and 8 in a narrow and a wide mode, timed in microseconds.
inline void ZoomAndModeArgs(benchmark::internal::Benchmark* bench)
{
    // The order fixes what the benchmarks read: range(0) is the zoom, range(1) the mode cast back
    // to its enum. The product gives 3 x 2 = 6 runs.
    bench->ArgNames({"zoom", "mode"})
        ->ArgsProduct({{1, 4, 8}, {static_cast<int>(TAtariGraphicsMode::agmMonoHires),
                                   static_cast<int>(TAtariGraphicsMode::agmFourColorWide)}})
        ->Unit(benchmark::kMicrosecond);
}

} // namespace orvik::screen_renderer_bench

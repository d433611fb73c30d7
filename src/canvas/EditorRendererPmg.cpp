// The player/missile layers of the screen renderer.
#include "canvas/EditorRenderer.h"

#include "canvas/PmgPriority.h"
#include "canvas/RendererSupport.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/PixelImage.h"
#include "model/PmgMoveTools.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace orvik::editor_renderer_pmg_cpp {
namespace {

using namespace renderer_support;

// Draws the player/missile objects over the picture and border, frames the object being edited,
// and builds the register sets a whole-screen picture starts from. The overlay works one scan line
// at a time: object bits are ORed into a coverage byte per hires column, runs of like columns get
// one colour decision, and the column filler turns the results into rectangles. The coverage
// buffer is shared by the scan lines, so each pass must leave it zeroed for the next. The frames
// do not read the graphics data; they follow position, size and register source down the bordered
// lines. Both painters take their registers per image line from a cache built from the base
// registers and the DLI program.
bool SoloAllows(const TPmgDocument& document, bool solo, TPmgObjectKind kind, int index)
{
    if (!solo) return true;
    // The stored index is clamped to 0..3 before the comparison, so an out-of-range active index
    // still selects an object: 7 solos number 3, -1 number 0.
    return document.ActiveObjectKind() == kind && std::clamp(document.ActiveObjectIndex(), 0, 3) == index;
}

// ORs the bit into [from, to) of the coverage, clamped to it, and widens the dirty range.
void Cover(std::vector<std::uint8_t>& coverage, std::int64_t from, std::int64_t to, std::uint8_t bit,
           std::int64_t& dirtyFrom, std::int64_t& dirtyTo)
{
    // Objects may lie partly or wholly outside the bordered picture. Clamping keeps the writes
    // inside the buffer, and a span with nothing left returns before it can disturb the dirty
    // range.
    from = std::max<std::int64_t>(from, 0);
    to = std::min<std::int64_t>(to, static_cast<std::int64_t>(coverage.size()));
    if (from >= to) return;
    for (std::int64_t i = from; i < to; ++i) coverage[static_cast<std::size_t>(i)] |= bit;
    // The dirty range is the hull of all spans, so it may hold uncovered gaps between two objects;
    // the reader has to skip those itself.
    dirtyFrom = std::min(dirtyFrom, from);
    dirtyTo = std::max(dirtyTo, to);
}

// The first column in [x, end) that some object covers; end when none.
std::int64_t NextCovered(const std::vector<std::uint8_t>& coverage, std::int64_t x, std::int64_t end)
{
    const std::uint8_t* data = coverage.data();
    // Skips eight empty columns at a time; memcpy allows the read at any alignment, and the bound
    // keeps it before end. From 3 to 20 it tests 3..10 and 11..18, and the byte loop does the
    // rest. That loop also finds the exact column inside a word that was not zero.
    for (; x + 8 <= end; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + x, sizeof word);
        if (word != 0) break;
    }
    while (x < end && data[x] == 0) ++x;
    return x;
}

// Adjacent columns of one colour are filled as one rectangle.
class TColumnFiller {
public:
    // One filler serves one horizontal strip, [top, bottom). It keeps references, so canvas and
    // palette must outlive it.
    TColumnFiller(TCanvas& canvas, const TAtariPalette& palette, std::int64_t top, std::int64_t bottom)
        : FCanvas(canvas), FPalette(palette), FTop(top), FBottom(bottom)
    {
    }
    // The last run is still pending when the columns end; without this flush it would never be
    // drawn.
    ~TColumnFiller() { Flush(); }
    void Add(std::int64_t left, std::int64_t right, std::uint8_t code)
    {
        // A run grows only while the colour matches and the new span starts exactly where the last
        // one ended, so a gap is not painted over. Spans that overlap by a shared canvas pixel are
        // drawn separately, and the later one wins that pixel.
        if (FOpen && (code != FCode || left != FRight)) Flush();
        if (!FOpen) {
            FOpen = true;
            FLeft = left;
            FCode = code;
        }
        FRight = right;
    }
    void Flush()
    {
        if (!FOpen) return;
        FOpen = false;
        FCanvas.Brush.Color = FPalette.Color(FCode);
        FillRect64(FCanvas, FLeft, FTop, FRight, FBottom);
    }

private:
    TCanvas& FCanvas;
    const TAtariPalette& FPalette;
    std::int64_t FTop, FBottom;
    // FLeft, FRight and FCode mean something only while this is true.
    bool FOpen = false;
    std::int64_t FLeft = 0, FRight = 0;
    std::uint8_t FCode = 0;
};

} // namespace
} // namespace orvik::editor_renderer_pmg_cpp

namespace orvik {

// Three horizontal units meet here: hires columns for the objects, image columns for the pixel
// underneath, and canvas pixels for the output. All three count from or are shifted by the
// overscan border, so objects can show outside the picture too.
void PaintPmgOverlay(TCanvas& Canvas, const TPixelImage* Image, const TScreenRenderContext& Screen,
                     std::int32_t PixelWidth, std::int32_t PixelHeight, bool SoloActiveObject, bool ImageHidden)
{
    using namespace editor_renderer_pmg_cpp;
    using enum TDliPmgRegister;
    const TPmgDocument* document = Screen.PmgDocument;
    const TAtariPalette* palette = Screen.Palette;
    const TAtariScreenGeometry& geometry = Screen.Geometry;
    const TCharacterDocument* characters = Screen.CharacterDocument;
    if (Image == nullptr || document == nullptr || !document->Enabled() || palette == nullptr) return;
    const std::int32_t width = Image->Width(), height = Image->Height();
    if (width <= 0 || height <= 0 || PixelWidth <= 0 || PixelHeight <= 0) return;
    const TRect clip = Canvas.ClipRect();
    if (clip.IsEmpty()) return;

    // Hires columns per image pixel; at least 1 because it is used as a divisor below.
    const std::int64_t aspect = std::max(1, GetAtariGraphicsModeInfo(Screen.GraphicsMode).PixelAspectX);
    // Scan lines per image line. With proportional pixels one image line stands for as many scan
    // lines as the pixel is wide in hires columns, so objects can change within a single image
    // line.
    const std::int64_t lineScale = Screen.ProportionalPixels ? aspect : 1;
    const std::int64_t rowScanlines = PmgScanlinesPerRow(document);
    const std::int64_t totalWidth = GeometryTotalWidth(width, geometry);
    const std::int64_t totalHeight = GeometryTotalHeight(height, geometry);
    const std::int64_t overscanTop = geometry.OverscanTop, overscanLeft = geometry.OverscanLeft;
    const std::int64_t canvasRight = PixelWidth * totalWidth, canvasBottom = totalHeight * PixelHeight;

    TCanvasStateGuard guard(Canvas);
    Canvas.Pen.Style = TPenStyle::psClear;
    Canvas.Brush.Style = TBrushStyle::bsSolid;
    TDliLineRegisterCache colorCache;
    BuildDliLineRegisterCache(Screen.ColorRegisters, Screen.DliProgram, height, colorCache);
    TDliLinePmgRegisterCache pmgCache;
    BuildDliLinePmgRegisterCache(Screen.PmgRegisters, Screen.DliProgram, height, pmgCache);
    // Per hires column the objects over it: players in bits 0..3, missiles in bits 4..7.
    std::vector<std::uint8_t> objects(static_cast<std::size_t>(totalWidth * aspect), 0);
    const std::uint8_t* pixels = Image->PixelData().data();
    // Per hires column: its canvas span and its image column, worked out once instead of
    // dividing on every line.
    std::vector<std::int64_t> columnLeft(objects.size()), columnRight(objects.size()), imageColumn(objects.size());
    for (std::size_t x = 0; x < objects.size(); ++x) {
        const auto hx = static_cast<std::int64_t>(x);
        // Left rounds down and right rounds up, so a column is at least one canvas pixel wide.
        // With PixelWidth 3 and aspect 2, column 0 covers 0..2 and column 1 covers 1..3 (ends
        // exclusive): they share pixel 1.
        columnLeft[x] = std::max<std::int64_t>(0, PixelWidth * hx / aspect);
        columnRight[x] = std::max(columnLeft[x] + 1, std::min(canvasRight, CeilDiv(PixelWidth * (hx + 1), aspect)));
        // Negative in the left border and at least the image width in the right one; pixelOf
        // relies on this to tell border from picture.
        imageColumn[x] = hx / aspect - overscanLeft;
    }

    // The colour decision depends on few inputs: answers are kept per (players, missiles, pixel
    // value, inverse, inside) until the registers or PRIOR change.
    std::vector<std::uint32_t> answers(1u << 14, 0);
    std::uint32_t generation = 0;
    TAtariColorRegisters answeredRegisters;
    std::uint8_t answeredPrior = 0;

    for (int n = 0; n < document->ActiveLineCount(); ++n)
        for (int s = 0; s < rowScanlines; ++s) {
            // Scan line relative to the top of the picture. Graphics rows before the display
            // offset give negative values, which fall in the top border or off the canvas.
            const std::int64_t h = (n - std::int64_t(PmgDisplayLineOffset(document))) * rowScanlines + s;
            const std::int64_t l = FloorDiv(h, lineScale) + overscanTop;
            if (l < 0 || l >= totalHeight) continue;
            std::int64_t y0 = FloorDiv(PixelHeight * h, lineScale) + overscanTop * PixelHeight;
            std::int64_t y1 = CeilDiv(PixelHeight * (h + 1), lineScale) + overscanTop * PixelHeight;
            if (y0 >= y1) y1 = y0 + 1;
            const std::int64_t top = std::max<std::int64_t>(y0, 0), bottom = std::min(y1, canvasBottom);
            // Only rows are tested against the clip here; columns outside it are still worked out
            // and handed to the filler.
            if (bottom <= clip.Top || top >= clip.Bottom || top >= bottom) continue;

            // Border lines have no registers of their own and use those of the nearest image line,
            // first or last.
            const auto o = static_cast<std::int32_t>(std::clamp<std::int64_t>(l - overscanTop, 0, height - 1));
            const TAtariColorRegisters registers = DliLineRegistersAt(Screen.ColorRegisters, colorCache, o);
            const TDliPmgRegisters pmg = DliLinePmgRegistersAt(Screen.PmgRegisters, pmgCache, o);
            // Starts as an inverted range, so it stays empty (from >= to) unless some span is
            // really covered.
            std::int64_t dirtyFrom = static_cast<std::int64_t>(objects.size()), dirtyTo = 0;
            for (int p = 0; p < 4; ++p) {
                if (!document->PlayerVisible()[static_cast<std::size_t>(p)] ||
                    !SoloAllows(*document, SoloActiveObject, TPmgObjectKind::pokPlayer, p))
                    continue;
                const std::uint8_t bits = document->GetPlayerByte(p, n);
                if (bits == 0) continue;
                const std::int64_t w = ColorClocksToHiresPixels(
                    PmgSizeWidthMultiplier(pmg[static_cast<std::size_t>(dprSIZEP0) + static_cast<std::size_t>(p)]));
                const std::int64_t x =
                    PmgHposToHiresX(pmg[static_cast<std::size_t>(dprHPOSP0) + static_cast<std::size_t>(p)], geometry,
                                    static_cast<int>(aspect));
                // Bit 7 is the leftmost player pixel. With w = 2, bit 7 covers x..x+2 and bit 0
                // covers x+14..x+16, ends exclusive.
                for (int i = 0; i < 8; ++i)
                    if (bits & (0x80 >> i))
                        Cover(objects, x + i * w, x + (i + 1) * w, static_cast<std::uint8_t>(1 << p), dirtyFrom,
                              dirtyTo);
            }
            // One byte carries the row of all four missiles, two bits each: missile 2 uses bits 4
            // and 5, so 0x30 gives it both pixels and the others none.
            const std::uint8_t missileByte = document->GetMissileLineByte(n);
            for (int m = 0; m < 4 && missileByte != 0; ++m) {
                if (!document->MissileVisible()[static_cast<std::size_t>(m)] ||
                    !SoloAllows(*document, SoloActiveObject, TPmgObjectKind::pokMissile, m))
                    continue;
                const int bits = (missileByte >> (2 * m)) & 3;
                if (bits == 0) continue;
                // Players have a size register each, but the missiles share one with two bits
                // apiece: 0x0C sets size 3 for missile 1 alone.
                const std::int64_t w = ColorClocksToHiresPixels(
                    PmgSizeWidthMultiplier(static_cast<std::uint8_t>((pmg[dprSIZEM] >> (2 * m)) & 3)));
                const std::int64_t x = PmgHposToHiresX(pmg[static_cast<std::size_t>(dprHPOSM0) + static_cast<std::size_t>(m)],
                                                       geometry, static_cast<int>(aspect));
                for (int j = 0; j < 2; ++j)
                    if (bits & (1 << j))
                        Cover(objects, x + j * w, x + (j + 1) * w, static_cast<std::uint8_t>(0x10 << m), dirtyFrom,
                              dirtyTo);
            }
            if (dirtyFrom >= dirtyTo) continue;

            // A new generation makes all kept answers stale without clearing the table. It starts
            // at 1 on first use, so zeroed entries never match. Graphics mode and ImageHidden are
            // fixed for the call and need no check. Past 65535 the stored 16 bits could no longer
            // match, which would cost recomputation but not give wrong colours.
            if (generation == 0 || registers != answeredRegisters || pmg[dprPRIOR] != answeredPrior) {
                ++generation;
                answeredRegisters = registers;
                answeredPrior = pmg[dprPRIOR];
            }
            const std::int64_t imageY = l - overscanTop;
            const bool rowInside = imageY >= 0 && imageY < height;
            const std::uint8_t* imageRow =
                rowInside ? pixels + static_cast<std::size_t>(imageY) * static_cast<std::size_t>(width) : nullptr;
            {
                TColumnFiller filler(Canvas, *palette, top, bottom);
                // Columns with the same objects over the same kind of pixel get one answer: runs of
                // them are decided together, and columns without objects are passed over.
                auto pixelOf = [&](std::int64_t imageX) {
                    TPmgColumnPixel pixel;
                    pixel.InsideImage = rowInside && imageX >= 0 && imageX < width;
                    if (pixel.InsideImage) {
                        // The cap at 15 keeps the value within the four bits pixelKey gives it; a
                        // larger value would otherwise share a key with a different pixel.
                        pixel.PixelValue = std::min<std::uint8_t>(imageRow[static_cast<std::size_t>(imageX)], 15);
                        pixel.Inverse = characters != nullptr &&
                                        CellAttributeAt(characters, static_cast<std::int32_t>(imageX),
                                                        static_cast<std::int32_t>(imageY)) != 0;
                    }
                    return pixel;
                };
                auto pixelKey = [](const TPmgColumnPixel& pixel) {
                    return static_cast<unsigned>((pixel.PixelValue & 15u) | (unsigned(pixel.Inverse) << 4) |
                                                 (unsigned(pixel.InsideImage) << 5));
                };
                for (std::int64_t x = NextCovered(objects, dirtyFrom, dirtyTo); x < dirtyTo;
                     x = NextCovered(objects, x, dirtyTo)) {
                    const std::uint8_t covered = objects[static_cast<std::size_t>(x)];
                    const TPmgColumnPixel pixel = pixelOf(imageColumn[static_cast<std::size_t>(x)]);
                    const unsigned key = pixelKey(pixel);
                    std::int64_t end = x + 1;
                    // Several hires columns can lie over one image pixel, so the pixel is read
                    // again only when the image column changes. A different pixel with the same
                    // key does not end the run.
                    for (std::int64_t lastImageX = imageColumn[static_cast<std::size_t>(x)];
                         end < dirtyTo && objects[static_cast<std::size_t>(end)] == covered; ++end) {
                        const std::int64_t imageX = imageColumn[static_cast<std::size_t>(end)];
                        if (imageX != lastImageX && pixelKey(pixelOf(imageX)) != key) break;
                        lastImageX = imageX;
                    }
                    std::uint32_t& answer = answers[covered | (key << 8)];
                    if ((answer >> 16) != generation) {
                        std::uint8_t code = 0;
                        const bool painted = PmgOverlayColumnColor(Screen.GraphicsMode, covered & 15,
                                                                   static_cast<std::uint8_t>(covered >> 4),
                                                                   pmg[dprPRIOR], registers, ImageHidden, pixel, code);
                        answer = (generation << 16) | (painted ? 0x100u : 0u) | code;
                    }
                    // Neighbouring columns touch or share a canvas pixel, so a run of one colour is
                    // one rectangle from the first column's left to the last one's right.
                    if ((answer & 0x100u) != 0)
                        filler.Add(columnLeft[static_cast<std::size_t>(x)],
                                   columnRight[static_cast<std::size_t>(end - 1)], static_cast<std::uint8_t>(answer));
                    x = end;
                }
            }
            // Restores the all-zero buffer by clearing only what was touched. The early exit above
            // for an empty range needs no clearing, as nothing was written.
            std::fill(objects.begin() + dirtyFrom, objects.begin() + dirtyTo, 0);
        }
}

// Works in two passes: first the bordered lines are gathered into runs, then each run is drawn as
// one rectangle. Visibility flags and graphics bytes are not consulted, so a hidden or empty
// object is framed too.
void PaintPmgActiveObjectFrames(TCanvas& Canvas, const TScreenRenderContext& Screen, std::int32_t ImageWidth,
                                std::int32_t ImageHeight, std::int32_t PixelWidth, std::int32_t PixelHeight,
                                TColor Color, std::span<const TDliPmgRegisterSource> HposSources)
{
    using namespace renderer_support;
    using enum TDliPmgRegister;
    const TPmgDocument* document = Screen.PmgDocument;
    const TAtariScreenGeometry& geometry = Screen.Geometry;
    if (document == nullptr || !document->Enabled() || !document->CanvasEditEnabled()) return;
    if (ImageWidth <= 0 || ImageHeight <= 0 || PixelWidth <= 0 || PixelHeight <= 0) return;
    const int index = std::clamp(document->ActiveObjectIndex(), 0, 3);
    const bool player = document->ActiveObjectKind() == TPmgObjectKind::pokPlayer;
    const char label[3] = {player ? 'P' : 'M', static_cast<char>('0' + index), 0};
    // Adding the index relies on the four HPOS registers of each kind being numbered
    // consecutively.
    const auto hposRegister = static_cast<TDliPmgRegister>(static_cast<int>(player ? dprHPOSP0 : dprHPOSM0) + index);
    const std::int64_t aspect = std::max(1, GetAtariGraphicsModeInfo(Screen.GraphicsMode).PixelAspectX);
    const std::int32_t totalHeight = GeometryTotalHeight(ImageHeight, geometry);

    TDliLinePmgRegisterCache cache;
    BuildDliLinePmgRegisterCache(Screen.PmgRegisters, Screen.DliProgram, ImageHeight, cache);

    // Left and Width are in hires pixels; First and End are bordered lines, End exclusive.
    struct TRun {
        std::int64_t Left = 0, Width = 0;
        TDliPmgRegisterSource Source;
        std::int32_t First = 0, End = 0;
    };
    std::vector<TRun> runs;
    for (std::int32_t line = 0; line < totalHeight; ++line) {
        const int l = std::clamp(line - geometry.OverscanTop, 0, ImageHeight - 1);
        const TDliPmgRegisters registers = DliLinePmgRegistersAt(Screen.PmgRegisters, cache, l);
        const int multiplier = player ? PmgSizeWidthMultiplier(registers[static_cast<std::size_t>(dprSIZEP0) +
                                                                         static_cast<std::size_t>(index)])
                                      : PmgSizeWidthMultiplier(static_cast<std::uint8_t>((registers[dprSIZEM] >> (2 * index)) & 3));
        TRun run;
        run.Left = PmgHposToHiresX(registers[hposRegister], geometry, static_cast<int>(aspect));
        // A player is 8 bits wide, a missile 2, each widened by the size multiplier.
        run.Width = std::max(1, ColorClocksToHiresPixels(multiplier * (player ? 8 : 2)));
        // Sources from the caller win. Lines past the end of the span fall back to the DLI entry
        // found for the register, and without one the source keeps its default.
        if (static_cast<std::size_t>(l) < HposSources.size()) {
            run.Source = HposSources[static_cast<std::size_t>(l)];
        } else if (const TDliColorEntry* entry = FindDliEntryForPmgRegister(Screen.DliProgram, hposRegister, l)) {
            run.Source.Kind = TDliPmgRegisterSourceKind::dprsManual;
            run.Source.ManualEntry = entry;
        }
        if (!runs.empty() && runs.back().Left == run.Left && runs.back().Width == run.Width &&
            SameDliPmgRegisterSource(runs.back().Source, run.Source)) {
            runs.back().End = line + 1;
            continue;
        }
        run.First = line;
        run.End = line + 1;
        runs.push_back(run);
    }

    TCanvasStateGuard guard(Canvas);
    Canvas.Brush.Style = TBrushStyle::bsClear;
    bool labelled = false;
    for (const TRun& run : runs) {
        TColor color = Color;
        TPenStyle style = TPenStyle::psSolid;
        // A conflict takes precedence over automation, so a conflicting automated run shows in
        // orange.
        if (run.Source.Conflict) {
            color = RGBToColor(255, 128, 0);
            style = TPenStyle::psDashDot;
        } else if (run.Source.Kind == TDliPmgRegisterSourceKind::dprsAutomation) {
            color = RendererAqua;
            style = TPenStyle::psDash;
        }
        Canvas.Pen = {color, 2, style};
        // Needed for every run: the label leaves a solid black brush behind, which would fill the
        // following frames and hide the picture.
        Canvas.Brush.Style = TBrushStyle::bsClear;
        // Rounded outwards like the overlay columns, so the frame encloses the object: Left 5,
        // Width 8, PixelWidth 3 and aspect 2 give 7 to 20.
        const std::int32_t left = Coord(run.Left * PixelWidth / aspect);
        const std::int32_t right = Coord(CeilDiv((run.Left + run.Width) * PixelWidth, aspect));
        const std::int32_t top = Coord(std::int64_t(run.First) * PixelHeight);
        const std::int32_t bottom = Coord(std::int64_t(run.End) * PixelHeight);
        Canvas.Rectangle({left, top, right, bottom});
        // Only the topmost run carries the label, in that run's colour.
        if (labelled) continue;
        labelled = true;
        Canvas.FontColor = color;
        Canvas.Brush = {RendererBlack, TBrushStyle::bsSolid};
        Canvas.TextOut(left + 3, std::max(top + 3, 1), label);
    }
}

TAtariColorRegisters PmgPictureColorRegisters(const TAtariColorRegisters& ColorRegisters,
                                              const TPmgDocument& PmgDocument)
{
    TAtariColorRegisters registers = ColorRegisters;
    // Relies on the first four colour registers being the players'; the remaining ones pass
    // through unchanged.
    for (std::size_t p = 0; p < 4; ++p) registers[p] = PmgDocument.PlayerColors()[p];
    return registers;
}

TDliPmgRegisters PmgPictureRegisters(const TPmgDocument& PmgDocument)
{
    using enum TDliPmgRegister;
    // Starting from cleared registers is what leaves hidden objects at the cleared position, since
    // the loop writes HPOS only for visible ones. Player sizes are written either way.
    TDliPmgRegisters registers = ClearDliPmgRegisters();
    for (std::size_t i = 0; i < 4; ++i) {
        if (PmgDocument.PlayerVisible()[i])
            registers[static_cast<std::size_t>(dprHPOSP0) + i] = PmgDocument.PlayerHPos()[i];
        if (PmgDocument.MissileVisible()[i])
            registers[static_cast<std::size_t>(dprHPOSM0) + i] = PmgDocument.MissileHPos()[i];
        registers[static_cast<std::size_t>(dprSIZEP0) + i] = PmgDocument.PlayerSize()[i] & 3;
    }
    // Copied whole, unlike the player sizes: it packs four two-bit sizes, which the painters split
    // per missile.
    registers[dprSIZEM] = PmgDocument.MissileSize();
    registers[dprPRIOR] = PmgDocument.Priority();
    return registers;
}

} // namespace orvik

#pragma once
// The views beside the main canvas: the bar at its left (character set per text row, DLI lines,
// colour register swatches per scanline), the DLI timing bar at its right (CPU cycles a line's
// register changes need in the horizontal blank, coloured by risk) and the palette slot swatches
// with their hints. The main window fills the presentations; these routines own the painting.
#include "canvas/Canvas.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/DliColorProgram.h"
#include "model/DliHandlerTiming.h"
#include "model/DliHardwareLimits.h"
#include "model/Geometry.h"
#include "platform/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;
class TCharacterDocument;

using TMainCanvasWordArray = std::vector<std::uint16_t>;
using TMainCanvasLineArray = std::vector<std::int32_t>;

struct TMainLeftBarPresentation {
    TCanvas* Canvas = nullptr;
    TRect ClientRect{};
    TRect ClipRect{};
    std::int32_t ControlHeight = 0;
    TColor BackgroundColor = 0;
    TColor TextColor = 0;
    TColor BorderColor = 0;
    TColor DliColor = 0;
    std::string FontName;
    bool ShowCharacterRows = false;
    bool ShowDliRows = false;
    bool ShowColorRegisters = false;
    // Width of the text column at the left.
    std::int32_t HeaderWidth = 0;
    // y of image line 0 in the bar.
    std::int32_t PlayfieldTop = 0;
    std::int32_t PixelHeight = 0;
    // Bar pixels per character row.
    std::int32_t CharacterCellHeight = 0;
    // One per character screen row.
    TMainCanvasWordArray CharacterSetIndexes;
    std::int32_t DliEntryCount = 0;
    TMainCanvasLineArray DliLines;
    std::int32_t ColorBarLeft = 0;
    std::int32_t ColorBarWidth = 0;
    std::int32_t ColorBarColumnWidth = 0;
    // y of the first swatch row and the number of rows (bordered screen lines).
    std::int32_t ColorScreenTop = 0;
    std::int32_t ColorScreenLineCount = 0;
    std::int32_t ImageHeight = 0;
    std::int32_t OverscanTop = 0;
    // Rows are image lines already (no overscan above them).
    bool ScreenLayout = false;
    const TAtariPalette* Palette = nullptr;
    TAtariColorRegisters BaseRegisters{};
    TDliLineRegisterCache DliRegisters;
};


struct TMainDliTimingBarPresentation {
    TCanvas* Canvas = nullptr;
    TRect ClientRect{};
    TRect ClipRect{};
    TColor BackgroundColor = 0;
    TColor BorderColor = 0;
    TColor TextColor = 0;
    TColor NormalColor = 0;
    TColor WarningColor = 0;
    TColor DeadlineColor = 0;
    std::string FontName;
    std::int32_t ImageHeight = 0;
    // y of the bordered screen's top in the bar, and of image line 0 below it.
    std::int32_t ScreenTop = 0;
    std::int32_t PlayfieldTop = 0;
    std::int32_t PixelHeight = 0;
    std::int32_t BarLeft = 0;
    std::int32_t BarMaxWidth = 0;
    // Cycles that fill BarMaxWidth.
    std::int32_t ScaleCycles = 0;
    // The program's changes, one per line (the exported handlers store these values).
    std::vector<TDliLineChanges> Changes;
    // The DMA the exported handlers run against: lines they cannot serve in time are rated so.
    std::optional<TDliScreenTiming> Screen;
    // Keeps the lines' ratings between paints (a scroll paints the bar again and again); without
    // it each paint rates them anew.
    TDliScreenMissCache* ScreenMisses = nullptr;
};

// (77 R + 150 G + 29 B) shr 8.
int Brightness(TColor AColor);
// Each channel moved by ADelta, clamped to 0..255.
TColor ShiftColor(TColor AColor, int ADelta);
// AColor, or the background moved away from itself by AThreshold (lighter when dark) when the two
// are closer in brightness than AThreshold.
TColor ContrastingBarColor(TColor AColor, TColor ABackground, int AThreshold);

// Character set per screen row (ShowCharacterRows), lines of the enabled DLI entries inside the
// image (ShowDliRows) and the registers of every image line after ARegisterDliProgram
// (ShowColorRegisters). Any pointer may be null.
void PrepareLeftBarData(TMainLeftBarPresentation& APresentation, const TCharacterDocument* ACharacterDocument,
                        const TDliColorProgram* ADliProgram, const TDliColorProgram* ARegisterDliProgram);
// One change per enabled entry inside the image, in program order.
void PrepareDliTimingChanges(TMainDliTimingBarPresentation& APresentation, const TDliColorProgram* ADliProgram);
// The character rows' numbers in the left bar: Count rows of RowHeight pixels from the playfield's
// top, each number centred in its row.
struct TLeftBarRowNumbers {
    std::int64_t Count = 0;
    std::int32_t RowHeight = 0;
};
// Where the number of row ARow stands, for a text ATextHeight pixels high.
std::int64_t RowNumberTop(std::int64_t APlayfieldTop, std::int64_t ARow, std::int32_t ARowHeight,
                          std::int32_t ATextHeight);
// Where the left bar writes the captions of its DLI lines ("D<line>"): each two pixels under its
// line, top to bottom. A caption that would print over the one written above it, or over a row's
// number, is left out; its line still shows, and its hint names it.
struct TDliCaptionPlace {
    std::int32_t Line = 0;
    std::int64_t Top = 0;
    bool operator==(const TDliCaptionPlace&) const = default;
};
std::vector<TDliCaptionPlace> PlaceDliCaptions(const TMainCanvasLineArray& ALines, std::int64_t APlayfieldTop,
                                               std::int32_t APixelHeight, std::int32_t ATextHeight,
                                               const TLeftBarRowNumbers& ARows = {});
// Where the "DLI" caption of an empty program goes: above the playfield when the bar has room
// there, else at its top unless character rows number that place; nullopt for nowhere.
std::optional<std::int32_t> EmptyDliCaptionTop(std::int32_t APlayfieldTop, std::int32_t ATextHeight,
                                               bool ACharacterRows);
void PaintLeftBar(const TMainLeftBarPresentation& APresentation);
// The swatch part of the left bar.
void PaintColorRegisterSwatches(const TMainLeftBarPresentation& APresentation);
void PaintDliTimingBar(const TMainDliTimingBarPresentation& APresentation);

// The image line whose registers a bar row shows: Row - AOverscanTop (Row itself in the screen
// layout) clamped into the image; 0 for an empty image.
std::int32_t LeftBarRegisterLine(std::int32_t ARow, std::int32_t AImageHeight, std::int32_t AOverscanTop,
                                 bool AScreenLayout);

inline constexpr int PaletteSlotCapacity = 16;

// Where slot panel i stands and what its hint says.
struct TPaletteSlotPlacement {
    bool Visible = false;
    TRect Bounds{};
    // Empty for a hidden slot.
    std::string Hint;
};

// The mode's logical colour count clamped to 1..16.
int PaletteSlotCount(TAtariGraphicsMode AGraphicsMode);
TPaletteSlotPlacement PaletteSlotPlacement(TAtariGraphicsMode AGraphicsMode, std::int32_t ABaseLeft,
                                           const TAtariColorRegisters& ARegisters, int ASlot);
// How the slot's value becomes an Atari colour in the mode: register and code.
std::string PaletteSlotHint(TAtariGraphicsMode AGraphicsMode, const TAtariColorRegisters& ARegisters, int ASlot);
// The slot's palette colour; ASlot is clamped to 0..15. Without a palette black.
TColor PaletteSlotColor(const TAtariPalette* APalette, TAtariGraphicsMode AGraphicsMode,
                        const TAtariColorRegisters& ARegisters, int ASlot);
// The swatch: filled, the active one framed white then black, the slot number centred in bold.
void PaintSlotSwatch(TCanvas& ACanvas, const TRect& ARect, int ASlot, const TCanvasFont& AFont, TColor AColor,
                     int AActiveSlot);

} // namespace orvik

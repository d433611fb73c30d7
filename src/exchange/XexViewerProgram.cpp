#include "exchange/XexViewerProgram.h"

#include "exchange/RawExchangeFiles.h"
#include "exchange/XexAssembler.h"
#include "exchange/XexCodeEmitter.h"
#include "exchange/XexDliCode.h"
#include "model/AtariPixelPacking.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace orvik::xex_viewer_program_cpp {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Hardware registers and their operating-system shadows that the start-up code writes.
constexpr std::uint16_t NMIEN = 0xD40E, DMACTL = 0xD400, SDMCTL = 0x022F;
constexpr std::uint16_t HardwareColorBase = 0xD012, ShadowColorBase = 0x02C0;
constexpr std::uint16_t PRIOR = 0xD01B, GPRIOR = 0x026F;
constexpr std::uint16_t CHBAS = 0x02F4, CHBASE = 0xD409;
constexpr std::uint16_t PMBASE = 0xD407, GRACTL = 0xD01D;
constexpr std::uint16_t SDLSTL = 0x0230, DLISTL = 0xD402;
constexpr std::uint16_t VVBLKD = 0x0224, VDSLST = 0x0200;

constexpr long ScreenBlockSize = 4096;      // ANTIC's screen fetch cannot cross this boundary
constexpr long DisplayListBlockSize = 1024; // nor can its display-list counter
constexpr int MaxTotalScanlines = 240;
constexpr int BlankLinesLimit = 192;
// The three blank instructions of 8 scanlines above a picture of up to 192 scanlines.
constexpr int StandardBlankScanlines = 24;
// Above a taller picture with changes inside its first row: two blank scanlines, the second
// raising the first row's interrupt (an even count keeps double-line players in step).
constexpr int FirstRowBlankScanlines = 2;

std::uint8_t LowByte(long value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t HighByte(long value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }

struct TXexScreenData {
    TBytes Data;
    std::vector<std::uint16_t> LineAddresses;
};

struct TXexDisplayGeometry {
    std::uint8_t AnticMode = 0x0E;
    int TotalScanlines = 0;
    int ScanlinesPerSourceLine = 1;
    // An image line on the screen: the pixel aspect with proportional pixels (a character row's
    // lines, ANTIC's doubled or repeated lines), else 1.
    int ScanlinesPerImageLine = 1;
    int LineRepeat = 1;
    bool RepeatLines = false;
    // Blank scanlines above the picture.
    int BlankScanlinesAbove = 0;
};

// The screen content: row bytes, source rows, and a writer of one row's bytes.
struct TScreenSource {
    int RowBytes = 0;
    int Rows = 0;
    std::function<void(int row, TBytes& out)> AppendRow;
    std::string_view OutOfMemoryText; // a message default
};

// No row crosses a 4 KB boundary: the first row is placed so that rows end on one, and a row that
// would still cross starts on the next boundary, the gap filled with zeros.
TXexScreenData PlaceScreenData(std::uint16_t screenAddress, const TScreenSource& source)
{
    TXexScreenData screen;
    const long rowBytes = source.RowBytes;
    long first = (screenAddress & 0xF000) + ScreenBlockSize % rowBytes;
    if (first < screenAddress) first += ScreenBlockSize;
    long current = first;
    screen.Data.assign(static_cast<std::size_t>(first - screenAddress), 0);
    for (int row = 0; row < source.Rows; ++row) {
        if (current / ScreenBlockSize != (current + rowBytes - 1) / ScreenBlockSize) {
            const long boundary = (current / ScreenBlockSize + 1) * ScreenBlockSize;
            screen.Data.resize(screen.Data.size() + static_cast<std::size_t>(boundary - current), 0);
            current = boundary;
        }
        if (current + rowBytes - 1 > 0xFFFF) throw Exception(AppMessageText(source.OutOfMemoryText));
        screen.LineAddresses.push_back(static_cast<std::uint16_t>(current));
        source.AppendRow(row, screen.Data);
        current += rowBytes;
    }
    return screen;
}

std::uint8_t AnticModeFor(TAtariGraphicsMode mode, bool proportional)
{
    switch (mode) {
    case TAtariGraphicsMode::agmFourColorWide: return proportional ? 0x0D : 0x0E;
    case TAtariGraphicsMode::agmFiveColorChar: return proportional ? 0x05 : 0x04;
    case TAtariGraphicsMode::agmHiresChar: return 0x02;
    case TAtariGraphicsMode::agmFourColorCompat: return 0x0E;
    default: return 0x0F; // mono hires and the three GTIA modes
    }
}

bool IsAtariRowWidth(int bytes) { return bytes == 32 || bytes == 40 || bytes == 48; }

enum class TSegmentRole : std::uint8_t { Code, DisplayList, Dli, CharacterSets, Screen, Pmg, RunAddress };

// Everything the segments are made of, worked out before any byte is emitted.
class TXexProgramBuilder {
public:
    explicit TXexProgramBuilder(const TXexProgramInputs& inputs)
        : FIn(inputs), FInfo(GetAtariGraphicsModeInfo(inputs.GraphicsMode))
    {
    }

    // The segments, each with its role, before they are checked against each other.
    TXexSegments Assemble(std::vector<TSegmentRole>& roles)
    {
        PrepareScreen();
        PrepareDli();

        TXexSegments segments;
        roles.clear();
        auto add = [&](TSegmentRole role, std::uint16_t address, const TBytes& bytes) {
            AddXexSegment(segments, address, bytes);
            if (segments.size() > roles.size()) roles.push_back(role);
        };
        add(TSegmentRole::Code, FIn.Layout.CodeAddress, StartupCode());
        add(TSegmentRole::DisplayList, FIn.Layout.DisplayListAddress, DisplayList());
        if (FHasDliCode) add(TSegmentRole::Dli, FIn.Layout.DliAddress, FDliCode.Code);
        if (FInfo.CharacterMode) add(TSegmentRole::CharacterSets, FIn.Layout.CharacterSetAddress, FCharacterSets);
        add(TSegmentRole::Screen, FIn.Layout.ScreenAddress, FScreen.Data);
        if (FPmgExported)
            add(TSegmentRole::Pmg, static_cast<std::uint16_t>(FIn.PmgDocument->BasePage() * 256),
                PmgMemory());
        add(TSegmentRole::RunAddress, XexRunAddressVector,
            {LowByte(FIn.Layout.CodeAddress), HighByte(FIn.Layout.CodeAddress)});
        return segments;
    }

    bool HasDliCode() const { return FHasDliCode; }

    // The DMA the handlers run against, from the screen's geometry alone: no byte is packed.
    TDliScreenTiming ScreenTimingOnly()
    {
        FGeometryOnly = true;
        PrepareScreen();
        // Where the picture is tall, blank lines go above it only for the first row's changes;
        // the estimate needs to know they can.
        if (FGeometry.TotalScanlines > BlankLinesLimit && FInfo.CharacterMode &&
            FGeometry.TotalScanlines + FirstRowBlankScanlines <= MaxTotalScanlines)
            FGeometry.BlankScanlinesAbove = FirstRowBlankScanlines;
        return ScreenTiming();
    }

private:
    // The screen, its geometry and the players: all but the DLI code.
    void PrepareScreen()
    {
        CheckImage();
        if (FInfo.CharacterMode)
            PrepareCharacterScreen();
        else
            PrepareBitmapScreen();
        PrepareGeometry();
        PreparePmg();
    }

    void CheckImage() const
    {
        if (FIn.Image == nullptr) throw Exception(AppMessageText("Brak obrazu do eksportu XEX."));
        if (FIn.Image->Height() <= 0) throw Exception(AppMessageText("Obraz do eksportu XEX jest pusty."));
    }

    void PrepareCharacterScreen()
    {
        const TCharacterDocument* document = FIn.CharacterDocument;
        if (document == nullptr) throw Exception(AppMessageText("Brak danych znakowych do eksportu XEX."));
        if (document->CharacterSetCount() == 0)
            throw Exception(AppMessageText("Eksport XEX trybu znakowego wymaga przynajmniej jednego zestawu znakow."));
        if (document->GraphicsMode() != FIn.GraphicsMode)
            throw Exception(AppMessageText("Tryb dokumentu znakowego nie zgadza sie z aktywnym trybem Atari."));
        const long setAddress = FIn.Layout.CharacterSetAddress;
        if (setAddress % CharacterSetDataSize != 0)
            throw Exception(AppMessageTextFmt("Adres charsetow XEX musi byc wyrownany do 1 KB. Aktualny adres: $%4.4x.",
                                              {FIn.Layout.CharacterSetAddress}));
        const int setCount = document->CharacterSetCount();
        if (setAddress + long(setCount) * CharacterSetDataSize > 0x10000)
            throw Exception(AppMessageText("Charsety XEX wychodza poza pamiec Atari."));
        const TCharacterScreen& cells = document->Screen();
        for (int row = 0; row < cells.Height(); ++row)
            if (cells.GetLineCharacterSet(row) >= setCount)
                throw Exception(AppMessageTextFmt("Linia znakowa %d wskazuje nieistniejacy charset %d.",
                                                  {row, static_cast<int>(cells.GetLineCharacterSet(row))}));
        if (!IsAtariRowWidth(cells.Width()))
            throw Exception(
                AppMessageTextFmt("Eksport XEX trybu znakowego wymaga szerokosci Atari Narrow/Normal/Wide, czyli 32, "
                                  "40 albo 48 znakow na linie. Aktualnie: %d.",
                                  {cells.Width()}));
        FRowBytes = cells.Width();
        FRows = cells.Height();
        FScreen = PlaceScreenData(FIn.Layout.ScreenAddress,
                                  {FRowBytes, FRows,
                                   [&cells, this](int row, TBytes& out) {
                                       if (FGeometryOnly) return;
                                       for (int x = 0; x < cells.Width(); ++x)
                                           out.push_back(cells.GetCell(x, row));
                                   },
                                   AppMessageDefault("Mapa ekranu znakowego XEX wychodzi poza pamiec Atari.")});
        for (int set = 0; set < setCount && !FGeometryOnly; ++set) {
            const TBytes bytes = document->GetCharacterSet(set).ToBytes();
            FCharacterSets.insert(FCharacterSets.end(), bytes.begin(), bytes.end());
        }
        FInitialCharacterPage = HighByte(setAddress + long(cells.GetLineCharacterSet(0)) * CharacterSetDataSize);
    }

    void PrepareBitmapScreen()
    {
        if (FInfo.Packing == TAtariPixelPacking::appCharacter)
            throw Exception(AppMessageText("Ta sciezka eksportu XEX obsluguje tylko tryby bitmapowe."));
        const int pixelsPerByte = PixelsPerPackedByte(FInfo.Packing);
        const TPixelImage& image = *FIn.Image;
        if (image.Width() % pixelsPerByte != 0)
            throw Exception(AppMessageTextFmt("Szerokosc obrazu %d nie pasuje do pakowania %d pikseli na bajt.",
                                              {image.Width(), pixelsPerByte}));
        FRowBytes = image.Width() / pixelsPerByte;
        // Told in pixels of the mode, which a person can change; bytes per line are ANTIC's.
        if (!IsAtariRowWidth(FRowBytes))
            throw Exception(AppMessageTextFmt(
                "Tryb \"%s\" eksportuje do XEX obrazy o szerokosci %d pikseli (Atari Normal), %d (Narrow) albo %d "
                "(Wide). Ten obraz ma %d pikseli szerokosci.",
                {GraphicsModeText(FIn.GraphicsMode), 40 * pixelsPerByte, 32 * pixelsPerByte, 48 * pixelsPerByte,
                 image.Width()}));
        FRows = image.Height();
        const TAtariPixelPacking packing = FInfo.Packing;
        FScreen = PlaceScreenData(FIn.Layout.ScreenAddress,
                                  {FRowBytes, FRows,
                                   [&image, packing, pixelsPerByte, this](int row, TBytes& out) {
                                       if (FGeometryOnly) return;
                                       for (int x = 0; x < FRowBytes; ++x)
                                           out.push_back(PackPixelByte(&image, x * pixelsPerByte, row, packing));
                                   },
                                   AppMessageDefault("Dane ekranu XEX wychodza poza pamiec Atari.")});
    }

    void PrepareGeometry()
    {
        FGeometry.AnticMode = AnticModeFor(FIn.GraphicsMode, FIn.ProportionalPixels);
        const long aspect = FIn.ProportionalPixels ? std::max(1, FInfo.PixelAspectX) : 1;
        FGeometry.ScanlinesPerImageLine = static_cast<int>(aspect);
        long total;
        if (FInfo.CharacterMode) {
            total = aspect * FRows * 8;
            FGeometry.ScanlinesPerSourceLine = 8;
        } else {
            total = aspect * FIn.Image->Height();
        }
        if (FIn.ProportionalPixels && FInfo.Packing == TAtariPixelPacking::app4bpp) {
            FGeometry.LineRepeat = static_cast<int>(aspect);
            FGeometry.RepeatLines = true;
        }
        if (total > MaxTotalScanlines)
            throw Exception(AppMessageText("Eksport XEX w pierwszej wersji obsluguje maksymalnie 240 linii obrazu."));
        FGeometry.TotalScanlines = static_cast<int>(total);
        if (total <= BlankLinesLimit) FGeometry.BlankScanlinesAbove = StandardBlankScanlines;
    }

    bool RowNeedsAddress(int row) const
    {
        if (FGeometry.RepeatLines || row == 0) return true;
        const long address = FScreen.LineAddresses[static_cast<std::size_t>(row)];
        const long previous = FScreen.LineAddresses[static_cast<std::size_t>(row - 1)];
        return address != previous + FRowBytes || address / ScreenBlockSize != previous / ScreenBlockSize;
    }

    TDliScreenTiming ScreenTiming() const
    {
        const TXexDisplayGeometry& g = FGeometry;
        TDliScreenTiming timing;
        timing.PlayfieldBytes = FRowBytes;
        timing.CharacterRows = FInfo.CharacterMode;
        const int repeats = g.RepeatLines ? g.LineRepeat : 1;
        timing.ModeLines = FRows * repeats;
        timing.ScanlinesPerModeLine = g.TotalScanlines / std::max(1, timing.ModeLines);
        timing.ScanlinesPerImageLine = g.ScanlinesPerImageLine;
        timing.PlayerDma = FPmgExported;
        timing.AddressModeLines.clear();
        for (int row = 0; row < FRows; ++row)
            if (RowNeedsAddress(row))
                for (int r = 0; r < repeats; ++r) timing.AddressModeLines.push_back(row * repeats + r);
        timing.BlankScanlinesAbove = g.BlankScanlinesAbove;
        if (FInfo.CharacterMode && FIn.CharacterDocument != nullptr) {
            const TCharacterScreen& cells = FIn.CharacterDocument->Screen();
            for (int row = 1; row < cells.Height(); ++row)
                if (cells.GetLineCharacterSet(row) != cells.GetLineCharacterSet(row - 1))
                    timing.CharacterSetSwitches.push_back(
                        {row * CharacterCellHeight(FIn.GraphicsMode),
                         HighByte(FIn.Layout.CharacterSetAddress +
                                  long(cells.GetLineCharacterSet(row)) * CharacterSetDataSize)});
        }
        timing.PmgSourceWidthMode = FIn.PmgSourceWidthMode;
        timing.PmgTargetWidthMode = FTargetWidthMode;
        timing.PriorGtiaBits = XexGtiaPriorBits(FIn.GraphicsMode);
        return timing;
    }

    void PreparePmg()
    {
        const TPmgDocument* pmg = FIn.PmgDocument;
        FPmgExported = pmg != nullptr && pmg->Enabled() && pmg->HasData();
        if (FPmgExported) {
            const int pmbase = pmg->BasePage() * 256;
            if (pmg->Resolution() == TPmgResolution::pmrSingleLine && pmbase % 2048 != 0)
                throw Exception(AppMessageTextFmt(
                    "PMG single-line wymaga PMBASE wyrownanego do 2 KB. Aktualny adres: $%4.4x.", {pmbase}));
            if (pmg->Resolution() == TPmgResolution::pmrDoubleLine && pmbase % 1024 != 0)
                throw Exception(AppMessageTextFmt(
                    "PMG double-line wymaga PMBASE wyrownanego do 1 KB. Aktualny adres: $%4.4x.", {pmbase}));
        }
        FTargetWidthMode = ScreenWidthModeForImage(FIn.Image->Width(), FInfo.PixelAspectX);

        FBaseColors = FIn.ColorRegisters;
        ApplyPlayerColors();
        const std::uint8_t gtia = XexGtiaPriorBits(FIn.GraphicsMode);
        FBasePmg = ClearDliPmgRegisters();
        FBasePmg[TDliPmgRegister::dprPRIOR] = gtia;
        if (!FPmgExported) return;
        for (std::size_t i = 0; i < 4; ++i) {
            FBasePmg[i] = pmg->PlayerVisible()[i]
                              ? ConvertHposForWidthMode(pmg->PlayerHPos()[i], FIn.PmgSourceWidthMode, FTargetWidthMode)
                              : 0;
            FBasePmg[4 + i] =
                pmg->MissileVisible()[i]
                    ? ConvertHposForWidthMode(pmg->MissileHPos()[i], FIn.PmgSourceWidthMode, FTargetWidthMode)
                    : 0;
            FBasePmg[8 + i] = pmg->PlayerSize()[i] & 3;
        }
        FBasePmg[TDliPmgRegister::dprSIZEM] = pmg->MissileSize();
        FBasePmg[TDliPmgRegister::dprPRIOR] = static_cast<std::uint8_t>((pmg->Priority() & 0x3F) | gtia);
    }

    void ApplyPlayerColors()
    {
        if (!FPmgExported) return;
        for (std::size_t i = 0; i < 4; ++i) FBaseColors[i] = FIn.PmgDocument->PlayerColors()[i];
    }

    void PrepareDli()
    {
        const int height = FIn.Image->Height();
        const TCharacterDocument* characters = FInfo.CharacterMode ? FIn.CharacterDocument : nullptr;
        TDliXexEvents events =
            BuildXexDliEvents(FIn.DliProgram, height, characters, FIn.Layout.CharacterSetAddress, FIn.GraphicsMode,
                              FIn.PmgSourceWidthMode, FTargetWidthMode, FGeometry.ScanlinesPerSourceLine);
        FHasDliCode = HasXexDliEntries(FIn.DliProgram, height) || !events.empty();
        if (!FHasDliCode) return;
        // Line-0 changes are the picture's top state: they become base values, over the players'
        // own colours too, as the editor shows them.
        for (const TDliColorEntry& entry : MergedDliLineEntries(FIn.DliProgram)) {
            if (entry.Line != 0) continue;
            for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
                if (entry.RegisterMask.Contains(static_cast<TAtariColorRegister>(r)))
                    FBaseColors[r] = entry.RegisterValues[r];
            for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
                const auto reg = static_cast<TDliPmgRegister>(r);
                if (entry.PmgRegisterMask.Contains(reg))
                    FBasePmg[reg] = XexDliPmgValue(reg, entry.PmgRegisterValues[reg], FIn.GraphicsMode,
                                                   FIn.PmgSourceWidthMode, FTargetWidthMode);
            }
        }
        const TDliXexActions reset = BuildXexResetActions(FBaseColors, FBasePmg, FIn.DliProgram, characters,
                                                          FIn.Layout.CharacterSetAddress, height);
        // A picture too tall for the standard blank lines gets two above it when its first row
        // has changes and there is room: the second raises the first row's interrupt.
        const bool firstRow =
            std::any_of(events.begin(), events.end(), [](const TDliXexEvent& e) { return e.Line == 0; });
        if (firstRow && FGeometry.BlankScanlinesAbove == 0 &&
            FGeometry.TotalScanlines + FirstRowBlankScanlines <= MaxTotalScanlines)
            FGeometry.BlankScanlinesAbove = FirstRowBlankScanlines;
        FDliCode = BuildXexDliCode(FIn.Layout.DliAddress, reset, events, ScreenTiming(), height);
        FEvents = std::move(events);
    }

    TBytes StartupCode() const
    {
        TBytes bytes;
        TXexCodeEmitter code(bytes);
        // Every store goes through A, so consecutive stores of one value share one load.
        auto store = [&code](std::uint16_t address, std::uint8_t value) { code.Store(address, value, false); };
        code.Sei();
        store(NMIEN, 0);
        store(DMACTL, 0);
        store(SDMCTL, 0);
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
            store(static_cast<std::uint16_t>(HardwareColorBase + r), FBaseColors[r]);
            store(static_cast<std::uint16_t>(ShadowColorBase + r), FBaseColors[r]);
        }
        store(PRIOR, FBasePmg[TDliPmgRegister::dprPRIOR]);
        store(GPRIOR, FBasePmg[TDliPmgRegister::dprPRIOR]);
        if (FInfo.CharacterMode) {
            store(CHBAS, FInitialCharacterPage);
            store(CHBASE, FInitialCharacterPage);
        }
        if (FPmgExported) {
            store(PMBASE, FIn.PmgDocument->BasePage());
            store(GRACTL, FIn.PmgDocument->Gractl());
            for (std::size_t r = 0; r <= static_cast<std::size_t>(TDliPmgRegister::dprSIZEM); ++r)
                store(DliPmgRegisterAddress(static_cast<TDliPmgRegister>(r)), FBasePmg[r]);
        } else {
            store(GRACTL, 0);
        }
        const std::uint16_t list = FIn.Layout.DisplayListAddress;
        store(SDLSTL, LowByte(list));
        store(SDLSTL + 1, HighByte(list));
        store(DLISTL, LowByte(list));
        store(DLISTL + 1, HighByte(list));
        std::uint8_t dma = FRowBytes == 32 ? 0x21 : (FRowBytes == 48 ? 0x23 : 0x22);
        if (FPmgExported) dma |= FIn.PmgDocument->Resolution() == TPmgResolution::pmrSingleLine ? 0x1C : 0x0C;
        store(SDMCTL, dma);
        store(DMACTL, dma);
        std::uint8_t interrupts = 0x40;
        if (FHasDliCode) {
            store(VVBLKD, LowByte(FIn.Layout.DliAddress));
            store(VVBLKD + 1, HighByte(FIn.Layout.DliAddress));
            store(VDSLST, LowByte(FDliCode.FirstHandlerAddress));
            store(VDSLST + 1, HighByte(FDliCode.FirstHandlerAddress));
            interrupts = 0xC0;
        }
        store(NMIEN, interrupts);
        code.Cli();
        // The program idles on a jump to itself while the interrupts do the work.
        code.Jump(static_cast<std::uint16_t>(FIn.Layout.CodeAddress + code.Size()));
        return bytes;
    }

    TBytes DisplayList() const
    {
        const TXexDisplayGeometry& g = FGeometry;
        if (FScreen.LineAddresses.size() != static_cast<std::size_t>(FRows) || FRows == 0)
            throw Exception(AppMessageText("Niepoprawna liczba adresow linii ekranu XEX."));
        const int modeLines = g.RepeatLines ? FRows * g.LineRepeat : FRows;
        std::vector<bool> interrupt(static_cast<std::size_t>(modeLines), false);
        // The first row's interrupt comes from the last blank line above the picture.
        bool firstRow = false;
        for (const TDliXexEvent& event : FEvents) {
            // The interrupt fires at the end of the line before the event's line.
            const int index = g.RepeatLines ? event.Line * g.LineRepeat - 1 : event.Line / g.ScanlinesPerSourceLine - 1;
            if (index < 0 && g.BlankScanlinesAbove > 0)
                firstRow = true;
            else
                interrupt[static_cast<std::size_t>(std::clamp(index, 0, modeLines - 1))] = true;
        }

        TBytes list;
        const std::uint8_t raise = firstRow ? 0x80 : 0x00;
        if (g.BlankScanlinesAbove == StandardBlankScanlines)
            list.insert(list.end(), {0x70, 0x70, static_cast<std::uint8_t>(0x70 | raise)});
        else if (g.BlankScanlinesAbove == FirstRowBlankScanlines)
            list.push_back(static_cast<std::uint8_t>(((FirstRowBlankScanlines - 1) << 4) | raise));
        std::size_t modeLine = 0;
        for (int row = 0; row < FRows; ++row) {
            const long address = FScreen.LineAddresses[static_cast<std::size_t>(row)];
            const bool loadScan = RowNeedsAddress(row);
            for (int repeat = 0; repeat < (g.RepeatLines ? g.LineRepeat : 1); ++repeat) {
                std::uint8_t instruction = g.AnticMode;
                if (interrupt[modeLine++]) instruction |= 0x80;
                if (loadScan) {
                    list.insert(list.end(),
                                {static_cast<std::uint8_t>(instruction | 0x40), LowByte(address), HighByte(address)});
                } else {
                    list.push_back(instruction);
                }
            }
        }
        const long start = FIn.Layout.DisplayListAddress;
        list.insert(list.end(), {0x41, LowByte(start), HighByte(start)});
        const long end = start + static_cast<long>(list.size()) - 1;
        if (start / DisplayListBlockSize != end / DisplayListBlockSize)
            throw Exception(AppMessageTextFmt("Display List XEX ($%4.4x-$%4.4x) nie moze przekraczac granicy 1 KB.",
                                              {start, std::min<long>(end, 0xFFFF)}));
        return list;
    }

    // Without blank lines at the top the picture starts higher than the document's PMG offset
    // assumes; the shapes move up with it. The two blank scanlines a tall picture may get for its
    // first row move it, and the shapes, down again.
    int PmgShift() const
    {
        const TPmgDocument& pmg = *FIn.PmgDocument;
        int shift = FIn.PmgVerticalShift;
        const int standard = DefaultPmgDisplayLineOffset(pmg.Resolution(), FGeometry.TotalScanlines);
        if (FGeometry.TotalScanlines > BlankLinesLimit && pmg.DisplayLineOffset() > standard)
            shift += (pmg.DisplayLineOffset() - standard) * PmgScanlinesPerRow(&pmg);
        if (FGeometry.TotalScanlines > BlankLinesLimit) shift -= FGeometry.BlankScanlinesAbove;
        return shift;
    }

    // The PMG memory with the shapes moved up by the shift, or down by a negative one.
    TBytes PmgMemory() const
    {
        const TPmgDocument& pmg = *FIn.PmgDocument;
        const int shift = PmgShift();
        if (shift >= 0) return BuildPmgMemoryImage(&pmg, shift);
        TBytes image = BuildPmgMemoryImage(&pmg, 0);
        const int rows = -shift / PmgScanlinesPerRow(&pmg);
        const int lines = pmg.ActiveLineCount();
        std::vector<std::size_t> areas = {pmg.MissileMemoryOffset()};
        for (int p = 0; p < 4; ++p) areas.push_back(pmg.PlayerMemoryOffset(p));
        for (const std::size_t area : areas) {
            const auto begin = image.begin() + static_cast<std::ptrdiff_t>(area);
            std::copy_backward(begin, begin + (lines - rows), begin + lines);
            std::fill(begin, begin + rows, 0);
        }
        return image;
    }

    const TXexProgramInputs& FIn;
    const TAtariGraphicsModeInfo& FInfo;
    int FRowBytes = 0;
    int FRows = 0;
    TXexScreenData FScreen;
    TBytes FCharacterSets;
    std::uint8_t FInitialCharacterPage = 0;
    TXexDisplayGeometry FGeometry;
    bool FPmgExported = false;
    TPmgScreenWidthMode FTargetWidthMode = TPmgScreenWidthMode::pswNormal;
    TAtariColorRegisters FBaseColors;
    TDliPmgRegisters FBasePmg;
    bool FHasDliCode = false;
    TXexDliCode FDliCode;
    TDliXexEvents FEvents;
    // Only the geometry is wanted: no screen or character-set byte is made.
    bool FGeometryOnly = false;
};

// Where a viewer program can load on any machine: above DOS and its buffers, below $A000, where a
// cartridge such as BASIC may sit.
constexpr long ProgramMemoryStart = 0x2000;
constexpr long ProgramMemoryEnd = 0x9FFF;

// The segments the dialog's addresses move, in the order a free place is looked for them: code
// that can go anywhere first, the screen data, whose rows keep off 4 KB boundaries, last.
struct TMovableSegment {
    TSegmentRole Role;
    std::uint16_t TXexMemoryLayout::*Field;
    long Alignment;
    std::string_view Name; // a message default
};
constexpr TMovableSegment MovableSegments[] = {
    {TSegmentRole::Dli, &TXexMemoryLayout::DliAddress, 1, AppMessageDefault("kod DLI")},
    {TSegmentRole::Code, &TXexMemoryLayout::CodeAddress, 1, AppMessageDefault("kod programu")},
    {TSegmentRole::DisplayList, &TXexMemoryLayout::DisplayListAddress, 1, AppMessageDefault("Display List")},
    {TSegmentRole::CharacterSets, &TXexMemoryLayout::CharacterSetAddress, CharacterSetDataSize,
     AppMessageDefault("charsety")},
    {TSegmentRole::Screen, &TXexMemoryLayout::ScreenAddress, 1, AppMessageDefault("dane ekranu")},
};

struct TFreeRoom {
    long Start = 0;
    long End = 0;
    long Size = 0; // of the segment placed at Start
};

// The roles of the segments that share no address with another one.
std::vector<TSegmentRole> RolesStandingAlone(const TXexSegments& segments, const std::vector<TSegmentRole>& roles)
{
    std::vector<TSegmentRole> alone;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        bool shared = false;
        for (std::size_t j = 0; j < segments.size() && !shared; ++j)
            shared = j != i && XexSegmentsOverlap(segments[i], segments[j]);
        if (!shared) alone.push_back(roles[i]);
    }
    return alone;
}

bool Contains(const std::vector<TSegmentRole>& roles, TSegmentRole role)
{
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

// The lowest stretch of program memory free of the other segments where the moving one, built
// again at the stretch's start, shares no address with any segment, and every segment that stood
// alone before still does (moving one segment may change the size of another: a display list
// loads other screen addresses). A display list must not cross a 1 KB boundary and screen rows
// move with the 4 KB blocks, so a few 1 KB boundaries into a stretch are tried as well.
std::optional<TFreeRoom> FindFreeRoom(const TXexProgramInputs& inputs, const TXexSegments& segments,
                                      const std::vector<TSegmentRole>& roles, std::size_t moving,
                                      const TMovableSegment& movable)
{
    constexpr int BoundariesTried = 4;
    const std::vector<TSegmentRole> aloneBefore = RolesStandingAlone(segments, roles);
    std::vector<std::pair<long, long>> taken;
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (i != moving)
            taken.emplace_back(segments[i].StartAddress,
                               long(segments[i].StartAddress) + long(segments[i].Data.size()) - 1);
    std::sort(taken.begin(), taken.end());
    auto tryStretch = [&](long first, long last) -> std::optional<TFreeRoom> {
        long address = (first + movable.Alignment - 1) / movable.Alignment * movable.Alignment;
        for (int attempt = 0; attempt <= BoundariesTried && address <= last; ++attempt) {
            TXexProgramInputs moved = inputs;
            moved.Layout.*movable.Field = static_cast<std::uint16_t>(address);
            std::vector<TSegmentRole> placedRoles;
            TXexSegments placed;
            try {
                placed = TXexProgramBuilder(moved).Assemble(placedRoles);
            } catch (const Exception&) {
                placed.clear();
            }
            const std::vector<TSegmentRole> alone = RolesStandingAlone(placed, placedRoles);
            const bool kept = std::all_of(aloneBefore.begin(), aloneBefore.end(),
                                          [&](TSegmentRole role) { return Contains(alone, role); });
            if (kept && Contains(alone, movable.Role)) {
                const auto role = std::find(placedRoles.begin(), placedRoles.end(), movable.Role);
                const long size =
                    static_cast<long>(placed[static_cast<std::size_t>(role - placedRoles.begin())].Data.size());
                if (address + size - 1 <= last) return TFreeRoom{address, last, size};
            }
            address = (address / 1024 + 1) * 1024;
        }
        return std::nullopt;
    };
    long from = ProgramMemoryStart;
    for (const auto& [start, end] : taken) {
        if (start > from)
            if (auto room = tryStretch(from, std::min(start - 1, ProgramMemoryEnd))) return room;
        from = std::max(from, end + 1);
        if (from > ProgramMemoryEnd) return std::nullopt;
    }
    return tryStretch(from, ProgramMemoryEnd);
}

struct TPlannedMove {
    const TMovableSegment* Segment = nullptr;
    TFreeRoom Room;
};

struct TMovePlan {
    std::vector<TPlannedMove> Moves; // empty when the plan came to a stop
    const TMovableSegment* Homeless = nullptr; // where it stopped: a segment with no free place
    long HomelessSize = 0;
};

// The segments to move, one after another, each to the lowest free place where it shares no
// address any more, until no two segments share one: one segment alone may not clear them all
// (several addresses typed the same). A segment that got a place of its own keeps it, so none
// moves twice.
TMovePlan PlanMoves(const TXexProgramInputs& inputs, TXexSegments segments, std::vector<TSegmentRole> roles)
{
    TMovePlan plan;
    TXexProgramInputs current = inputs;
    for (std::size_t step = 0; step <= std::size(MovableSegments); ++step) {
        const std::vector<TSegmentRole> alone = RolesStandingAlone(segments, roles);
        if (alone.size() == segments.size()) return plan;
        const TMovableSegment* homeless = nullptr;
        long homelessSize = 0;
        bool moved = false;
        for (const TMovableSegment& movable : MovableSegments) {
            const auto found = std::find(roles.begin(), roles.end(), movable.Role);
            if (found == roles.end() || Contains(alone, movable.Role)) continue;
            const auto index = static_cast<std::size_t>(found - roles.begin());
            if (const auto room = FindFreeRoom(current, segments, roles, index, movable)) {
                current.Layout.*movable.Field = static_cast<std::uint16_t>(room->Start);
                segments = TXexProgramBuilder(current).Assemble(roles);
                plan.Moves.push_back({&movable, *room});
                moved = true;
                break;
            }
            if (homeless == nullptr) {
                homeless = &movable;
                homelessSize = static_cast<long>(segments[index].Data.size());
            }
        }
        if (!moved) return {{}, homeless, homelessSize};
    }
    return {};
}

// The segments to move and where they fit; empty when only segments the addresses do not move
// share an address.
std::string FreeRoomHint(const TXexProgramInputs& inputs, const TXexSegments& segments,
                         const std::vector<TSegmentRole>& roles)
{
    const TMovePlan plan = PlanMoves(inputs, segments, roles);
    if (plan.Moves.size() == 1) {
        const TPlannedMove& move = plan.Moves.front();
        return AppMessageTextFmt("Przenies %s (%d B) w wolny obszar $%4.4x-$%4.4x.",
                                 {AppMessageText(move.Segment->Name), move.Room.Size, move.Room.Start, move.Room.End});
    }
    if (plan.Moves.size() > 1) {
        std::string steps;
        for (const TPlannedMove& move : plan.Moves) {
            if (!steps.empty()) steps += ", ";
            steps += AppMessageTextFmt("%s (%d B) na $%4.4x",
                                       {AppMessageText(move.Segment->Name), move.Room.Size, move.Room.Start});
        }
        return AppMessageTextFmt("Przenies po kolei: %s.", {steps});
    }
    if (plan.Homeless == nullptr) return {};
    return AppMessageTextFmt("W pamieci $%4.4x-$%4.4x nie ma wolnego obszaru na %s (%d B).",
                             {ProgramMemoryStart, ProgramMemoryEnd, AppMessageText(plan.Homeless->Name),
                              plan.HomelessSize});
}

// The checked program: overlapping segments are named with free places that clear every overlap.
TXexSegments BuildProgram(const TXexProgramInputs& inputs, bool& hasDliCode)
{
    TXexProgramBuilder builder(inputs);
    std::vector<TSegmentRole> roles;
    const TXexSegments segments = builder.Assemble(roles);
    if (const auto overlap = FindXexSegmentOverlap(segments)) {
        std::string message = XexSegmentOverlapMessage(segments[overlap->First], segments[overlap->Second]);
        const std::string hint = FreeRoomHint(inputs, segments, roles);
        if (!hint.empty()) message += " " + hint;
        throw Exception(message);
    }
    ValidateXexSegments(segments);
    hasDliCode = builder.HasDliCode();
    return segments;
}

std::string SourceText(const TXexProgramInputs& inputs)
{
    bool hasDliCode = false;
    const TXexSegments segments = BuildProgram(inputs, hasDliCode);
    std::vector<std::uint16_t> codeStarts = {inputs.Layout.CodeAddress};
    if (hasDliCode) codeStarts.push_back(inputs.Layout.DliAddress);
    return RenderXexSegmentsSource(segments, codeStarts);
}

} // namespace
} // namespace orvik::xex_viewer_program_cpp

namespace orvik {

TXexMemoryLayout DefaultXexMemoryLayout() { return {}; }

TXexSegments BuildXexProgramSegments(const TXexProgramInputs& AInputs)
{
    bool hasDliCode = false;
    return xex_viewer_program_cpp::BuildProgram(AInputs, hasDliCode);
}

std::string BuildXexSourceText(const TXexProgramInputs& AInputs) { return xex_viewer_program_cpp::SourceText(AInputs); }

void CheckXexBuild(const TXexProgramInputs& AInputs) { AssembleXexSource(BuildXexSourceText(AInputs)); }

void ExportXexFile(const std::filesystem::path& AFileName, const TXexProgramInputs& AInputs)
{
    WriteXexFile(AFileName, AssembleXexSource(BuildXexSourceText(AInputs)));
}

void ExportXexAssemblyFile(const std::filesystem::path& AFileName, const TXexProgramInputs& AInputs)
{
    const std::string text = BuildXexSourceText(AInputs);
    AssembleXexSource(text);
    WriteFileAtomic(AFileName, text);
}

std::optional<TDliScreenTiming> XexDliScreenTiming(const TXexProgramInputs& AInputs)
{
    try {
        return xex_viewer_program_cpp::TXexProgramBuilder(AInputs).ScreenTimingOnly();
    } catch (const Exception&) {
        return std::nullopt;
    }
}

std::string XexProgramDliRiskReport(const TXexProgramInputs& AInputs)
{
    const int height = AInputs.Image != nullptr ? AInputs.Image->Height() : 0;
    const std::optional<TDliScreenTiming> screen = XexDliScreenTiming(AInputs);
    return XexDliRiskReport(AInputs.DliProgram, height, screen ? &*screen : nullptr);
}

} // namespace orvik

/*
 * Turns the bytes of an Atari picture file into an import payload in two stages.
 * ListAtariImportCandidates picks formats by file extension, or tries them all when it is unknown,
 * and collects scored guesses at format, colour profile, graphics mode, row width and height, best
 * first. ImportAtariBinary then takes the same bytes with one chosen candidate, checks them
 * against each other again and unpacks pixels, colours, character data and player-missile data.
 * The two stages share no state beyond the candidate, so the import code rederives layouts and
 * rejects a candidate that does not fit the data. Raw dumps carry no header, which is why their
 * size and repeated lines are the main evidence.
 */
#include "exchange/AtariBinaryImport.h"

#include "exchange/AtariBinaryExport.h"
#include "exchange/AtariExportPayload.h"
#include "exchange/AtrViewFile.h"
#include "exchange/G2fFile.h"
#include "exchange/Graph2FontMch.h"
#include "model/AtariPixelPacking.h"
#include "model/DliColorProgram.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/BinaryIO.h"
#include "platform/Format.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace orvik::atari_binary_import_cpp {
namespace {

using enum TAtariBinaryImportFormat;
using enum TAtariBinaryImportProfile;
using enum TAtariGraphicsMode;

// Distinct from 0: a profile with 0 colour bytes is offered and consists of the raster alone,
// while -1 takes the profile out of the listing and makes ImportRaster raise.
constexpr int NoColors = -1;
// The bytes per line tried for headerless files; ImportAtariBinary accepts the same three widths,
// so a new width has to be added there too.
constexpr int RowWidths[3] = {32, 40, 48};
constexpr int MaxLines = 240;

// What the listing, scoring and raster import need to know about one format. The colour byte
// counts are the trailing bytes after the raster, and the raster size is found by subtracting them
// from the file size.
struct TFormatInfo {
    const char* Extension;
    TAtariGraphicsMode RawMode;
    int RawColorBytes;    // NoColors: profile not offered
    int ColorsColorBytes; // NoColors: profile not offered
    // Zero for G2F and ATRVIEW, whose candidates get fixed scores and never pass through
    // AtariImportCandidateScore.
    int StandardHeight;
    // The profile that earns the 20 point bonus in the score.
    TAtariBinaryImportProfile Preferred;
};

// Indexed directly by the enum value without a range check, so the rows must stay in the order of
// the enumerators. MCH, G2F and ATRVIEW have NoColors in both columns because their own readers
// find the colours inside the file.
const TFormatInfo& Info(TAtariBinaryImportFormat format)
{
    static const TFormatInfo table[] = {
        {".gr7", agmFourColorWide, 0, 4, 96, aipRaw},
        {".gr8", agmMonoHires, 0, 2, 192, aipRaw},
        {".gr9", agmGtiaSixteenShades, 0, NoColors, 192, aipRaw},
        {".g10", agmGtiaNineColor, NoColors, 9, 192, aipColors},
        {".g11", agmGtiaSixteenColors, 0, NoColors, 192, aipRaw},
        {".mic", agmFourColorWide, 0, 4, 192, aipColors},
        {".mchraw", agmMonoHires, 0, NoColors, 192, aipRaw},
        {".mch", agmMonoHires, NoColors, NoColors, 192, aipColors},
        {".g2f", agmMonoHires, NoColors, NoColors, 0, aipColors},
        {".atrview", agmMonoHires, NoColors, NoColors, 0, aipColors},
    };
    return table[static_cast<std::size_t>(format)];
}

int ColorBytes(TAtariBinaryImportFormat format, TAtariBinaryImportProfile profile)
{
    return profile == aipRaw ? Info(format).RawColorBytes : Info(format).ColorsColorBytes;
}

bool IsGtia(TAtariGraphicsMode mode)
{
    return mode == agmGtiaNineColor || mode == agmGtiaSixteenShades || mode == agmGtiaSixteenColors;
}

// Line groups searched for proportional pixels: 2 for the wide four-colour mode, 4 for GTIA.
int GroupSize(TAtariGraphicsMode mode)
{
    if (mode == agmFourColorWide) return 2;
    return IsGtia(mode) ? 4 : 0;
}

// No pixel value above 8 and no byte from $90 on: a raster that can be nine-colour GTIA.
bool PlausibleNineColor(std::span<const std::uint8_t> raster)
{
    // Both nibbles of a byte are pixels here. The comparison with $90 limits the high one to 8 and
    // the mask limits the low one: $88 passes, $90 and $09 fail.
    return std::all_of(raster.begin(), raster.end(), [](std::uint8_t b) { return b < 0x90 && (b & 0x0F) <= 8; });
}

std::string LowerExtension(const std::filesystem::path& fileName)
{
    return LowerAsciiText(fileName.extension().string());
}

// Starts every candidate as an unfolded picture, with imported height equal to source height and a
// repeat of 1. Repeated derives the folded form from it.
TAtariBinaryImportCandidate Candidate(TAtariBinaryImportFormat format, TAtariBinaryImportProfile profile,
                                      TAtariGraphicsMode mode, int rowBytes, int lines, int score)
{
    TAtariBinaryImportCandidate c;
    c.Format = format;
    c.Profile = profile;
    c.GraphicsMode = mode;
    c.RowBytes = rowBytes;
    c.SourceHeight = lines;
    c.ImportedHeight = lines;
    c.LineRepeat = 1;
    c.Score = score;
    return c;
}

// Works on a copy, so the caller can list both readings. SourceHeight stays the height in the file
// because the import needs it to check the size: 192 lines in groups of 4 give an imported height
// of 48. The score is left alone, and the stable sort then keeps the plain form ahead of the
// folded one when it was added first.
TAtariBinaryImportCandidate Repeated(TAtariBinaryImportCandidate c, int group)
{
    c.ImportedHeight = c.SourceHeight / group;
    c.LineRepeat = group;
    c.ProportionalPixels = true;
    return c;
}

// Tries each offered profile with each row width and keeps the pairs that divide the raster into
// at most 240 whole lines. A .gr7 file of 3844 bytes fails as raw, since 3844 leaves 4 over for
// all three widths. With 4 colour bytes removed, 3840 bytes give 120, 96 or 80 lines, and the 40
// byte reading with 96 lines scores highest.
void ListRaw(TAtariBinaryImportFormat format, bool matched, std::span<const std::uint8_t> data,
             TAtariBinaryImportCandidates& out)
{
    for (TAtariBinaryImportProfile profile : {aipRaw, aipColors}) {
        const int colorBytes = ColorBytes(format, profile);
        if (colorBytes == NoColors) continue;
        // Signed 64-bit arithmetic, so a file shorter than its colour block gives a negative count
        // that the next check drops, instead of wrapping to a huge size.
        const std::int64_t rasterBytes = static_cast<std::int64_t>(data.size()) - colorBytes;
        if (rasterBytes <= 0) continue;
        for (int r : RowWidths) {
            if (rasterBytes % r != 0 || rasterBytes / r > MaxLines) continue;
            const int n = static_cast<int>(rasterBytes / r);
            TAtariBinaryImportCandidate c = Candidate(format, profile, Info(format).RawMode, r, n,
                                                      AtariImportCandidateScore(format, profile, r, matched, n));
            c.ProportionalPixels = format == aifGr7;
            out.push_back(c);
            // The data still has its colour bytes at the end; LinesRepeatInGroups looks at the
            // first r * n bytes only, so they do not disturb the test.
            if ((format == aifG10 || format == aifG11) && LinesRepeatInGroups(data, r, n, 4))
                out.push_back(Repeated(c, 4));
        }
    }
}

// A MIC file does not say which graphics mode it was drawn in, so each fitting size is listed once
// per mode, and again folded where the lines repeat. The nine-colour reading is left out when some
// pixel value exceeds 8.
void ListMic(bool matched, std::span<const std::uint8_t> data, TAtariBinaryImportCandidates& out)
{
    static constexpr TAtariGraphicsMode modes[5] = {agmFourColorWide, agmMonoHires, agmGtiaNineColor,
                                                    agmGtiaSixteenShades, agmGtiaSixteenColors};
    for (TAtariBinaryImportProfile profile : {aipRaw, aipColors}) {
        const std::int64_t rasterBytes = static_cast<std::int64_t>(data.size()) - ColorBytes(aifMic, profile);
        if (rasterBytes <= 0) continue;
        for (int r : RowWidths) {
            if (rasterBytes % r != 0 || rasterBytes / r > MaxLines) continue;
            const int n = static_cast<int>(rasterBytes / r);
            const auto raster = data.first(static_cast<std::size_t>(rasterBytes));
            const bool nineOk = PlausibleNineColor(raster);
            const int score = AtariImportCandidateScore(aifMic, profile, r, matched, n);
            for (int k = 0; k < 5; ++k) {
                if (modes[k] == agmGtiaNineColor && !nineOk) continue;
                // The position in the mode list costs up to 4 points. The score's own steps are 20
                // and 100, so this orders the modes within one size and profile without lifting a
                // worse size above a better one.
                const TAtariBinaryImportCandidate c = Candidate(aifMic, profile, modes[k], r, n, score - k);
                out.push_back(c);
                const int group = GroupSize(modes[k]);
                if (group > 0 && LinesRepeatInGroups(raster, r, n, group)) out.push_back(Repeated(c, group));
            }
        }
    }
}

// The data comes in bands of 8 lines, so only heights from 8 to 240 that are multiples of 8
// qualify. The modes are ranked by position as in ListMic, but with mono hires first, and no
// folded forms are offered.
void ListMchRaw(bool matched, std::span<const std::uint8_t> data, TAtariBinaryImportCandidates& out)
{
    static constexpr TAtariGraphicsMode modes[5] = {agmMonoHires, agmFourColorWide, agmGtiaNineColor,
                                                    agmGtiaSixteenShades, agmGtiaSixteenColors};
    for (int r : RowWidths) {
        if (data.size() % static_cast<std::size_t>(r) != 0) continue;
        const std::size_t n = data.size() / static_cast<std::size_t>(r);
        if (n < 8 || n > MaxLines || n % 8 != 0) continue;
        const int lines = static_cast<int>(n);
        const bool nineOk = PlausibleNineColor(MchRawToRaster(data, r, lines));
        const int score = AtariImportCandidateScore(aifMchRaw, aipRaw, r, matched, lines);
        for (int j = 0; j < 5; ++j) {
            if (modes[j] == agmGtiaNineColor && !nineOk) continue;
            out.push_back(Candidate(aifMchRaw, aipRaw, modes[j], r, lines, score - j));
        }
    }
}

// The mode the first byte of a Graph2Font MCH file names.
bool MchMode(std::uint8_t modeByte, TAtariGraphicsMode& mode)
{
    const int packing = (modeByte >> 2) & 3;
    const int gtia = (modeByte >> 4) & 3;
    const bool bitmap = (modeByte & 0x02) != 0;
    switch (packing) {
    case 0: mode = bitmap ? agmMonoHires : agmHiresChar; return true;
    case 1: mode = bitmap ? agmFourColorWide : agmFiveColorChar; return true;
    case 2:
        if (gtia == 3) return false;
        mode = gtia == 0 ? agmGtiaSixteenShades : (gtia == 1 ? agmGtiaNineColor : agmGtiaSixteenColors);
        return true;
    default: return false;
    }
}

// Pairs each bitmap mode with the character mode of the same packing, in both directions. GTIA
// modes have no partner, and twin is then left as it was.
bool MchTwin(TAtariGraphicsMode mode, TAtariGraphicsMode& twin)
{
    switch (mode) {
    case agmMonoHires: twin = agmHiresChar; return true;
    case agmHiresChar: twin = agmMonoHires; return true;
    case agmFourColorWide: twin = agmFiveColorChar; return true;
    case agmFiveColorChar: twin = agmFourColorWide; return true;
    default: return false;
    }
}

// Byte offset of a cell in the row by row cell block. The first byte of a cell holds its
// attributes and the next eight its lines from top to bottom. Cell 0 starts at offset 0, so its
// attribute byte is also the mode byte of the file.
std::size_t MchCell(int rowBytes, int row, int column)
{
    return (static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes) + static_cast<std::size_t>(column)) *
           Graph2FontMchCellSize;
}

// The 240-line raster of the cell block; mono hires shows inverse cells inverted.
std::vector<std::uint8_t> UnpackMchCells(std::span<const std::uint8_t> data, int rowBytes, TAtariGraphicsMode mode)
{
    const std::size_t width = static_cast<std::size_t>(rowBytes);
    std::vector<std::uint8_t> raster(width * Graph2FontMchLines);
    for (int r = 0; r < Graph2FontMchCharacterRows; ++r)
        for (int c = 0; c < rowBytes; ++c) {
            const std::size_t cell = MchCell(rowBytes, r, c);
            // Bit 7 marks an inverse cell. A bitmap has no place for that flag, so mono hires
            // bakes it into the pixels. Other modes leave the bytes alone, and character modes
            // carry the flag on as an attribute in ImportMch.
            const bool invert = mode == agmMonoHires && (data[cell] & 0x80) != 0;
            for (int k = 0; k < 8; ++k) {
                const std::uint8_t b = data[cell + 1 + static_cast<std::size_t>(k)];
                raster[static_cast<std::size_t>(8 * r + k) * width + static_cast<std::size_t>(c)] =
                    invert ? static_cast<std::uint8_t>(~b) : b;
            }
        }
    return raster;
}

// The short variant stores background and playfield colours only; the longer ones add the four
// player colours.
int MchColorTableCount(TGraph2FontMchVariant variant) { return variant == TGraph2FontMchVariant::gmvShort ? 5 : 9; }

TAtariMchImportVariant ImportVariant(TGraph2FontMchVariant variant)
{
    switch (variant) {
    case TGraph2FontMchVariant::gmvShort: return TAtariMchImportVariant::aimvShort;
    case TGraph2FontMchVariant::gmvMedium: return TAtariMchImportVariant::aimvMedium;
    default: return TAtariMchImportVariant::aimvFull;
    }
}

// Takes row width and variant from the file size and the mode from the first byte, then lists up
// to eight readings: plain or folded, single or double line player-missile data, and each of these
// again in the twin mode. Nothing is listed when the size matches no layout or the mode byte is
// refused.
void ListMch(bool matched, std::span<const std::uint8_t> data, TAtariBinaryImportCandidates& out)
{
    std::int32_t r = 0;
    TGraph2FontMchVariant variant = TGraph2FontMchVariant::gmvShort;
    TAtariGraphicsMode mode = agmMonoHires;
    if (!FindGraph2FontMchLayout(data.size(), r, variant) || !MchMode(data[0], mode)) return;

    const std::vector<std::uint8_t> raster = UnpackMchCells(data, r, mode);
    // The extra 200 points put a matching layout above raw guesses of the same bytes: with an
    // unknown extension and 40 byte rows it reaches 100 + 20 + 200 = 320, while the score function
    // gives at most 220 without an extension match. The 240 lines earn no height bonus, as the
    // standard height in the table is 192.
    TAtariBinaryImportCandidate base =
        Candidate(aifMch, aipColors, mode, r, Graph2FontMchLines,
                  AtariImportCandidateScore(aifMch, aipColors, r, matched, Graph2FontMchLines) + 200);
    base.MchVariant = ImportVariant(variant);
    for (int row = 0; row < Graph2FontMchCharacterRows && !base.MchHasCharacterAttributes; ++row)
        for (int c = 0; c < r; ++c)
            if ((data[MchCell(r, row, c)] & 0x80) != 0) {
                base.MchHasCharacterAttributes = true;
                break;
            }
    base.HasPmg = variant != TGraph2FontMchVariant::gmvShort;

    // The per-line tables follow the cells: 30 character rows of 9 byte cells make 270 bytes per
    // column, so 40 columns put the tables at 10800.
    const std::size_t tables = 270u * static_cast<std::size_t>(r);
    const int group = GroupSize(mode);
    bool repeats = group > 0 && LinesRepeatInGroups(raster, r, Graph2FontMchLines, group);
    // Folding keeps one line of each group, so the colours must repeat with the pixels. Each 240
    // byte table is checked as a raster one byte wide; a single colour change inside a group rules
    // the folded reading out.
    for (int t = 0; repeats && t < MchColorTableCount(variant); ++t)
        repeats = LinesRepeatInGroups(data.subspan(tables + 240u * static_cast<std::size_t>(t), 240), 1,
                                      Graph2FontMchLines, group);

    TAtariBinaryImportCandidates found{base};
    TAtariBinaryImportCandidate repeated;
    if (repeats) {
        repeated = Repeated(base, group);
        ++repeated.Score;
        found.push_back(repeated);
    }
    if (base.HasPmg) {
        // Five objects of 256 bytes each. When each even byte equals the one after it, the data
        // can be double line resolution written out twice, so that reading is added with 2 extra
        // points. One unequal pair leaves only the single line reading.
        const auto memory = data.subspan(tables + Graph2FontMchPmgMemoryTables, 5 * 256);
        bool pairs = true;
        for (std::size_t i = 0; pairs && i < memory.size(); i += 2) pairs = memory[i] == memory[i + 1];
        if (pairs) {
            TAtariBinaryImportCandidate twice = base;
            twice.PmgResolution = TPmgResolution::pmrDoubleLine;
            twice.Score += 2;
            found.push_back(twice);
            if (repeats) {
                TAtariBinaryImportCandidate repeatedTwice = repeated;
                repeatedTwice.PmgResolution = TPmgResolution::pmrDoubleLine;
                // Counts from the base score, so the four readings rank as base, folded +1, double
                // line +2 and both +3.
                repeatedTwice.Score = base.Score + 3;
                found.push_back(repeatedTwice);
            }
        }
    }
    TAtariGraphicsMode twinMode = mode;
    if (MchTwin(mode, twinMode)) {
        // The count is taken before the loop because the loop appends to the same vector; without
        // it the twins would be twinned in turn. Each element is copied before push_back, which
        // may move the storage.
        const std::size_t count = found.size();
        for (std::size_t i = 0; i < count; ++i) {
            TAtariBinaryImportCandidate twin = found[i];
            twin.GraphicsMode = twinMode;
            // Five points exceed the largest bonus of 3, so even the best twin stays below the
            // plain reading in the mode the file names: 1320 to 1323 against 1315 to 1318.
            twin.Score -= 5;
            found.push_back(twin);
        }
    }
    out.insert(out.end(), found.begin(), found.end());
}

// Parses the whole document to find out whether it is one. A format error means no candidate
// rather than a failure, since unknown extensions are tried against this reader too; other
// exceptions pass through.
void ListG2f(bool matched, std::span<const std::uint8_t> data, TAtariBinaryImportCandidates& out)
{
    std::unique_ptr<TG2fDocument> document;
    try {
        document = ReadG2fDocument(data);
    } catch (const EG2fFormatError&) {
        return;
    }
    // 1500 points are more than any other reader gives a file with an unknown extension, because a
    // successful parse is stronger evidence than a fitting size.
    TAtariBinaryImportCandidate c =
        Candidate(aifG2f, aipColors, G2fGraphicsMode(document->Header.PixelCode), document->Header.RowBytes,
                  Graph2FontMchLines, matched ? 2500 : 1500);
    // The option list may be shorter than three bytes, so its length is checked before the flag is
    // read; a short list means no proportional pixels.
    c.ProportionalPixels = document->LegacyOptions.size() >= 3 && (document->LegacyOptions[2] & 0x20) != 0;
    c.MchHasCharacterAttributes = GetAtariGraphicsModeInfo(c.GraphicsMode).CharacterMode;
    c.HasPmg = document->HasPmg;
    out.push_back(c);
}

// A JSON object starts with "{" after blanks and an optional byte-order mark; anything else is
// no ATRVIEW file, and the check keeps previews of other files cheap.
bool LooksLikeJsonObject(std::span<const std::uint8_t> data)
{
    std::size_t i = 0;
    if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
    return i < data.size() && data[i] == '{';
}

void ListAtrView(bool matched, std::span<const std::uint8_t> data, TAtariBinaryImportCandidates& out)
{
    TAtrViewDocument document;
    std::string error;
    // The cheap look at the first character has to stand first, so the JSON parser runs only on
    // data that may be an object.
    if (!LooksLikeJsonObject(data) || !TryReadAtrViewDocument(data, document, error)) return;
    // One candidate per page, all with the same score, so the stable sort keeps them in page
    // order. Page sizes are in characters, hence 8 lines per row.
    for (std::size_t i = 0; i < document.Pages.size(); ++i) {
        const TAtrViewPage& page = document.Pages[i];
        TAtariBinaryImportCandidate c =
            Candidate(aifAtrView, aipColors, document.GraphicsMode, page.Width, 8 * page.Height, matched ? 125 : 100);
        c.ProportionalPixels = document.ProportionalPixels;
        c.AtrViewPageIndex = static_cast<std::int32_t>(i);
        c.AtrViewPageName = page.Name;
        c.AtrViewVersion = document.Version;
        c.AtrViewCharacterSetCount = static_cast<std::int32_t>(document.CharacterSets.size());
        out.push_back(c);
    }
}

// Keeps the first line of each group; the lines must repeat.
std::vector<std::uint8_t> FoldLines(std::vector<std::uint8_t> raster, int rowBytes, int lines, int repeat)
{
    // A repeat of 1 or less returns the raster untouched, before the group test.
    if (repeat <= 1) return raster;
    // Candidate and data reach the import separately, so the repetition found while listing is
    // checked again here. Otherwise differing lines would be dropped silently.
    if (!LinesRepeatInGroups(raster, rowBytes, lines, repeat))
        throw EAtariBinaryImportError(
            AppMessageText("Linie pliku nie tworza identycznych grup wymaganych przez proporcjonalny piksel."));
    const std::size_t width = static_cast<std::size_t>(rowBytes);
    std::vector<std::uint8_t> folded;
    folded.reserve(width * static_cast<std::size_t>(lines / repeat));
    for (int line = 0; line < lines; line += repeat) {
        const auto from = raster.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(line) * width);
        folded.insert(folded.end(), from, from + static_cast<std::ptrdiff_t>(width));
    }
    return folded;
}

// Needs the final Width and GraphicsMode, so it runs after the pixels have been imported.
void FinishGeometry(TAtariImportPayload& p)
{
    p.ScreenGeometry = DefaultScreenGeometry(p.Width, GetAtariGraphicsModeInfo(p.GraphicsMode).PixelAspectX);
}

// Parses the text again, since the candidate carries only the page number. Mode, size and pixel
// settings come from the document and not from the candidate, and the page number is checked
// before it is used as an index.
TAtariImportPayload ImportAtrView(std::span<const std::uint8_t> data, const TAtariBinaryImportCandidate& candidate,
                                  TAtariImportPayload p)
{
    const TAtrViewDocument document = ReadAtrViewDocument(data);
    if (candidate.AtrViewPageIndex < 0 ||
        static_cast<std::size_t>(candidate.AtrViewPageIndex) >= document.Pages.size())
        throw EAtariBinaryImportError(
            AppMessageTextFmt("Nieprawidlowy numer strony ATRVIEW: %d.", {candidate.AtrViewPageIndex}));
    const TAtrViewPage& page = document.Pages[static_cast<std::size_t>(candidate.AtrViewPageIndex)];
    p.GraphicsMode = document.GraphicsMode;
    p.ProportionalPixels = document.ProportionalPixels;
    p.RowBytes = page.Width;
    p.Height = 8 * page.Height;
    // The pixel count per byte depends on the mode, so GraphicsMode and RowBytes must already be
    // set.
    p.Width = PixelsPerPackedByte(PixelPackingForMode(p.GraphicsMode)) * p.RowBytes;
    p.PackedPixels = RenderAtrViewPage(document, candidate.AtrViewPageIndex);
    p.ColorRegisters = document.ColorRegisters;
    p.HasColorRegisters = document.HasColorRegisters;
    if (GetAtariGraphicsModeInfo(p.GraphicsMode).CharacterMode) {
        p.HasCharacterData = true;
        // The character sets come from the file itself and are appended in file order, so the
        // payload can hold the original characters and not just the rendered pixels. ImportMch
        // sets HasCharacterData but leaves this flag alone.
        p.HasExactCharacterData = true;
        p.CharacterScreenWidth = page.Width;
        p.CharacterScreenHeight = page.Height;
        p.CharacterSetCount = static_cast<std::int32_t>(document.CharacterSets.size());
        for (const auto& set : document.CharacterSets) p.CharacterSetData.insert(p.CharacterSetData.end(), set.begin(), set.end());
        p.CharacterScreenData = page.Characters;
        p.CharacterLineSets = page.LineCharacterSets;
    }
    FinishGeometry(p);
    return p;
}

void ImportMch(std::span<const std::uint8_t> data, const TAtariBinaryImportCandidate& candidate,
               TAtariImportPayload& p)
{
    std::int32_t r = 0;
    TGraph2FontMchVariant variant = TGraph2FontMchVariant::gmvShort;
    if (!FindGraph2FontMchLayout(data.size(), r, variant) || r != candidate.RowBytes ||
        ImportVariant(variant) != candidate.MchVariant)
        throw EAtariBinaryImportError(
            AppMessageText("Rozmiar pliku nie odpowiada wybranemu wariantowi Graph2Font MCH."));

    // Uses the candidate's mode and not the file's mode byte: choosing the character twin of a
    // mono hires file keeps inverse cells uninverted here and passes the flag on in the
    // attributes.
    std::vector<std::uint8_t> raster = UnpackMchCells(data, r, candidate.GraphicsMode);
    if (candidate.GraphicsMode == agmGtiaNineColor) {
        // Graph2Font numbers the nine colours in the order of tableOrder below, background first,
        // while GTIA pixels count COLPM0 to 3, COLPF0 to 3, then COLBK. Both nibbles are
        // translated: $15 becomes $40, as 1 is COLPF0 (4) and 5 is COLPM0 (0). Values from 9 on
        // stay as they are.
        static constexpr std::uint8_t fromGraph2Font[16] = {8, 4, 5, 6, 7, 0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 15};
        for (std::uint8_t& b : raster)
            b = static_cast<std::uint8_t>((fromGraph2Font[b >> 4] << 4) | fromGraph2Font[b & 15]);
    }
    const int repeat = candidate.LineRepeat;
    p.PackedPixels = FoldLines(std::move(raster), r, Graph2FontMchLines, repeat);
    p.GraphicsMode = candidate.GraphicsMode;
    p.ProportionalPixels = candidate.ProportionalPixels;
    p.RowBytes = r;
    p.Height = Graph2FontMchLines / repeat;
    p.Width = PixelsPerPackedByte(PixelPackingForMode(p.GraphicsMode)) * r;

    // Character data needs whole rows of 8 lines after folding. With a repeat of 2 the height is
    // 120, giving 15 rows, and row i takes its attributes from row 2 * i of the file. Only the
    // inverse bit is kept.
    if (GetAtariGraphicsModeInfo(p.GraphicsMode).CharacterMode && p.Height % 8 == 0) {
        p.HasCharacterData = true;
        p.CharacterScreenWidth = r;
        p.CharacterScreenHeight = p.Height / 8;
        for (int i = 0; i < p.CharacterScreenHeight; ++i)
            for (int j = 0; j < r; ++j) p.CharacterAttributes.push_back(data[MchCell(r, i * repeat, j)] & 0x80);
    }

    using enum TAtariColorRegister;
    static constexpr TAtariColorRegister tableOrder[9] = {acrCOLBK,  acrCOLPF0, acrCOLPF1, acrCOLPF2, acrCOLPF3,
                                                          acrCOLPM0, acrCOLPM1, acrCOLPM2, acrCOLPM3};
    const std::size_t tables = 270u * static_cast<std::size_t>(r);
    const int tableCount = MchColorTableCount(variant);
    const bool pmg = candidate.HasPmg && variant != TGraph2FontMchVariant::gmvShort;
    // Reads one entry of a per-line table. The offset counts from the end of the cells, and
    // consecutive tables lie 240 bytes apart.
    auto table = [&data, tables](int offset, int index, int line) {
        return data[tables + static_cast<std::size_t>(offset + 240 * index + line)];
    };
    auto colorsAt = [&](int line) {
        // Starting from the defaults gives the player colours a value in the short variant, which
        // has no tables for them.
        TAtariColorRegisters colors = DefaultColorRegisters();
        for (int t = 0; t < tableCount; ++t) colors[tableOrder[t]] = table(Graph2FontMchColorTables, t, line);
        return colors;
    };
    auto pmgAt = [&](int line) {
        TDliPmgRegisters values = ClearDliPmgRegisters();
        for (int i = 0; i < 8; ++i) values[static_cast<std::size_t>(i)] = table(Graph2FontMchPositionTables, i, line);
        const std::uint8_t sizes = table(Graph2FontMchPlayerSizeTable, 0, line);
        // One byte packs the four player sizes, two bits each with player 0 lowest: $E4 gives 0,
        // 1, 2, 3.
        for (unsigned q = 0; q < 4; ++q) values[8 + q] = static_cast<std::uint8_t>((sizes >> (2 * q)) & 3);
        values[TDliPmgRegister::dprSIZEM] = table(Graph2FontMchMissileSizeTable, 0, line);
        // The top two bits of PRIOR select the GTIA mode on the hardware. The payload carries the
        // mode in GraphicsMode, so they are masked off.
        values[TDliPmgRegister::dprPRIOR] = table(Graph2FontMchPriorityTable, 0, line) & 0x3F;
        return values;
    };
    p.ColorRegisters = colorsAt(0);
    p.HasColorRegisters = true;
    p.DliEntrySize = AtariDliEntrySize;
    const TDliPmgRegisters pmg0 = pmg ? pmgAt(0) : ClearDliPmgRegisters();
    TAtariColorRegisters previousColors = p.ColorRegisters;
    TDliPmgRegisters previousPmg = pmg0;
    for (int f = 1; f < p.Height; ++f) {
        const int line = repeat * f;
        const TAtariColorRegisters colors = colorsAt(line);
        // Without player-missile data the values stay equal to the start state, so only colours
        // can cause an entry.
        const TDliPmgRegisters values = pmg ? pmgAt(line) : pmg0;
        const auto entryLine = static_cast<std::uint16_t>(f);
        if (AppendChangedDliEntry(p.DliData, entryLine, previousColors, previousPmg, colors, values)) ++p.DliEntryCount;
        previousColors = colors;
        previousPmg = values;
    }
    p.HasDli = p.DliEntryCount > 0;

    if (!pmg) return;
    const bool single = candidate.PmgResolution == TPmgResolution::pmrSingleLine;
    p.HasPmg = true;
    p.HasPmgDisplayLineOffset = true;
    p.PmgBasePage = 128;
    p.PmgResolution = PmgResolutionToByte(candidate.PmgResolution);
    // Follows the hardware layout: 2048 bytes for single line resolution with missiles at 768 and
    // players from 1024 in steps of 256, and half of each figure for double line resolution.
    p.PmgMemory.assign(single ? 2048 : 1024, 0);
    p.PmgMissileOffset = single ? 768 : 384;
    for (std::size_t q = 0; q < 4; ++q)
        p.PmgPlayerOffsets[q] = static_cast<std::uint16_t>(single ? 1024 + 256 * q : 512 + 128 * q);
    p.PmgDisplayLineOffset = single ? 8 : 4;
    const int limit = single ? 256 : 128;
    const int perByte = single ? 1 : 2;
    p.PmgRegisters = {p.PmgResolution, 128, pmg0[TDliPmgRegister::dprPRIOR], 3, static_cast<std::uint8_t>(single ? 0x3E : 0x2E),
                      pmg0[TDliPmgRegister::dprSIZEM]};
    // The list is positional: six leading values, the first four colour registers, then eight
    // positions and four player sizes, 22 bytes in all.
    for (std::size_t q = 0; q < 4; ++q) p.PmgRegisters.push_back(p.ColorRegisters[q]);
    for (std::size_t i = 0; i < 12; ++i) p.PmgRegisters.push_back(pmg0[i]);
    const std::size_t memoryTables = tables + Graph2FontMchPmgMemoryTables;
    const std::uint16_t offsets[5] = {p.PmgMissileOffset, p.PmgPlayerOffsets[0], p.PmgPlayerOffsets[1],
                                      p.PmgPlayerOffsets[2], p.PmgPlayerOffsets[3]};
    for (int i = 0; i < Graph2FontMchLines; i += perByte) {
        const int v = i / perByte;
        if (p.PmgDisplayLineOffset + v >= limit) break;
        for (int object = 0; object < 5; ++object)
            p.PmgMemory[offsets[object] + static_cast<std::size_t>(p.PmgDisplayLineOffset + v)] =
                data[memoryTables + static_cast<std::size_t>(256 * object + i)];
    }
}

// Handles the headerless formats: raster first, colour bytes after it. The size must match
// exactly, for example 40 * 192 + 4 = 7684 for a MIC file with colours.
void ImportRaster(std::span<const std::uint8_t> data, const TAtariBinaryImportCandidate& candidate,
                  TAtariImportPayload& p)
{
    const int colorBytes = ColorBytes(candidate.Format, candidate.Profile);
    if (colorBytes == NoColors)
        throw EAtariBinaryImportError(AppMessageText("Wybrany profil kolorow nie jest obslugiwany przez format."));
    const std::size_t rasterBytes =
        static_cast<std::size_t>(candidate.RowBytes) * static_cast<std::size_t>(candidate.SourceHeight);
    const std::size_t expected = rasterBytes + static_cast<std::size_t>(colorBytes);
    if (data.size() != expected)
        throw EAtariBinaryImportError(
            AppMessageTextFmt("Plik ma %d bajtow zamiast oczekiwanych %d.", {data.size(), expected}));
    if (candidate.Format == aifMchRaw && candidate.SourceHeight % 8 != 0)
        throw EAtariBinaryImportError(AppMessageText("Wysokosc rastra MCHRAW musi byc wielokrotnoscia 8 linii."));

    std::vector<std::uint8_t> raster(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(rasterBytes));
    // The bands must be put into line order before folding, which compares and drops whole lines.
    if (candidate.Format == aifMchRaw) raster = MchRawToRaster(raster, candidate.RowBytes, candidate.SourceHeight);
    p.PackedPixels = FoldLines(std::move(raster), candidate.RowBytes, candidate.SourceHeight, candidate.LineRepeat);
    p.GraphicsMode = candidate.GraphicsMode;
    p.ProportionalPixels = candidate.ProportionalPixels;
    p.RowBytes = candidate.RowBytes;
    p.Height = candidate.SourceHeight / candidate.LineRepeat;
    p.Width = PixelsPerPackedByte(PixelPackingForMode(p.GraphicsMode)) * p.RowBytes;

    using enum TAtariColorRegister;
    p.ColorRegisters = DefaultColorRegisters();
    // A raw profile ends with the default registers and HasColorRegisters unset, so the receiver
    // can tell defaults from colours read out of the file.
    if (candidate.Profile != aipColors) return;
    const auto colors = data.subspan(rasterBytes);
    TAtariColorRegisters& c = p.ColorRegisters;
    switch (candidate.Format) {
    case aifGr7:
    case aifMic:
        c[acrCOLBK] = colors[0];
        c[acrCOLPF0] = colors[1];
        c[acrCOLPF1] = colors[2];
        c[acrCOLPF2] = colors[3];
        break;
    case aifGr8:
        // Only the luminance nibble comes from the file, first for COLPF2 and then for COLPF1; the
        // hue stays that of the default. A default of $94 with a file byte of $0A would give $9A.
        c[acrCOLPF2] = static_cast<std::uint8_t>((c[acrCOLPF2] & 0xF0) | (colors[0] & 0x0F));
        c[acrCOLPF1] = static_cast<std::uint8_t>((c[acrCOLPF1] & 0xF0) | (colors[1] & 0x0F));
        break;
    case aifG10:
        // The colour bytes are stored in register order, so they are copied straight across; the
        // register count must not exceed the 9 bytes the format table allows for.
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) c[r] = colors[r];
        break;
    default: return;
    }
    p.HasColorRegisters = true;
}

} // namespace
} // namespace orvik::atari_binary_import_cpp

namespace orvik {

// Checks the size before reading so that the message can name both the size and the limit. When
// the size cannot be determined, the check is skipped and the read goes ahead with the same limit
// passed along.
std::vector<std::uint8_t> ReadAtariImportFile(const std::filesystem::path& AFileName)
{
    std::error_code error;
    if (!std::filesystem::exists(AFileName, error))
        throw EFOpenError(AppMessageTextFmt("Plik nie istnieje: %s", {AFileName.string()}));
    const std::uintmax_t size = std::filesystem::file_size(AFileName, error);
    if (!error && size > AtariImportMaxFileSize)
        throw EAtariBinaryImportError(AppMessageTextFmt("Plik ma %d bajtow i przekracza limit importu %d bajtow.",
                                                        {static_cast<std::uint64_t>(size), AtariImportMaxFileSize}));
    return ReadFileBytes(AFileName, AtariImportMaxFileSize);
}

// The weights are ranked: an extension match, 1000, outweighs everything else together, which is
// at most 220. A .mic file of 7684 bytes scores 1000 + 100 + 100 + 20 = 1220 as 40 by 192 with
// colours, but 1020 as 32 by 240 or 48 by 160.
std::int32_t AtariImportCandidateScore(TAtariBinaryImportFormat AFormat, TAtariBinaryImportProfile AProfile,
                                       std::int32_t ARowBytes, bool AExtensionMatched, std::int32_t ALineCount)
{
    const auto& info = atari_binary_import_cpp::Info(AFormat);
    std::int32_t score = AExtensionMatched ? 1000 : 0;
    if (ARowBytes == 40) score += 100;
    if (ALineCount == info.StandardHeight) score += 100;
    if (AProfile == info.Preferred) score += 20;
    return score;
}

// Compares each line of a group with the group's first line. A line count that is below the group
// size or no multiple of it gives false, and so does a buffer too short for the lines. A longer
// buffer is allowed and its tail ignored.
bool LinesRepeatInGroups(std::span<const std::uint8_t> ARaster, std::int32_t ARowBytes, std::int32_t ALineCount,
                         std::int32_t AGroupSize)
{
    if (ARowBytes < 1 || AGroupSize < 1 || ALineCount < AGroupSize || ALineCount % AGroupSize != 0) return false;
    const std::size_t width = static_cast<std::size_t>(ARowBytes);
    if (ARaster.size() < width * static_cast<std::size_t>(ALineCount)) return false;
    for (std::int32_t first = 0; first < ALineCount; first += AGroupSize) {
        const auto head = ARaster.subspan(static_cast<std::size_t>(first) * width, width);
        for (std::int32_t k = 1; k < AGroupSize; ++k)
            if (!std::equal(head.begin(), head.end(), ARaster.begin() + static_cast<std::ptrdiff_t>((first + k) * width)))
                return false;
    }
    return true;
}

// A known extension limits the search to its own format, so a file that does not fit that format
// gives an empty list instead of guesses at others. The loops end at aifAtrView, which therefore
// has to stay the last enumerator.
TAtariBinaryImportCandidates ListAtariImportCandidates(const std::filesystem::path& AFileName,
                                                       std::span<const std::uint8_t> AData)
{
    using namespace atari_binary_import_cpp;
    TAtariBinaryImportCandidates candidates;
    if (AData.empty()) return candidates;

    const std::string extension = LowerExtension(AFileName);
    std::vector<TAtariBinaryImportFormat> formats;
    for (int f = 0; f <= static_cast<int>(aifAtrView); ++f)
        if (extension == Info(static_cast<TAtariBinaryImportFormat>(f)).Extension)
            formats.push_back(static_cast<TAtariBinaryImportFormat>(f));
    const bool matched = !formats.empty();
    if (!matched)
        for (int f = 0; f <= static_cast<int>(aifAtrView); ++f) formats.push_back(static_cast<TAtariBinaryImportFormat>(f));

    for (TAtariBinaryImportFormat format : formats) {
        switch (format) {
        case aifMic: ListMic(matched, AData, candidates); break;
        case aifMchRaw: ListMchRaw(matched, AData, candidates); break;
        case aifMch: ListMch(matched, AData, candidates); break;
        case aifG2f: ListG2f(matched, AData, candidates); break;
        case aifAtrView: ListAtrView(matched, AData, candidates); break;
        default: ListRaw(format, matched, AData, candidates); break;
        }
    }
    // Stable: candidates of equal score keep the order they were found in.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TAtariBinaryImportCandidate& a, const TAtariBinaryImportCandidate& b) {
                         return a.Score > b.Score;
                     });
    return candidates;
}

// ATRVIEW and G2F leave first because they carry their own dimensions and need not keep to the
// raster limits. For the rest, width, height and repeat are checked before any unpacking, since
// the importers multiply and divide by them. Raises when candidate and data disagree.
TAtariImportPayload ImportAtariBinary(const std::filesystem::path& AFileName, std::span<const std::uint8_t> AData,
                                      const TAtariBinaryImportCandidate& ACandidate)
{
    using namespace atari_binary_import_cpp;
    TAtariImportPayload payload;
    payload.SourceFileName = AFileName.string();
    payload.Format = ACandidate.Format;
    if (ACandidate.Format == aifAtrView) return ImportAtrView(AData, ACandidate, std::move(payload));
    if (ACandidate.Format == aifG2f) {
        const std::unique_ptr<TG2fDocument> document = ReadG2fDocument(AData);
        return ConvertG2fDocument(AFileName, document.get());
    }

    if (ACandidate.RowBytes != 32 && ACandidate.RowBytes != 40 && ACandidate.RowBytes != 48)
        throw EAtariBinaryImportError(
            AppMessageTextFmt("Nieprawidlowa szerokosc rastra Atari: %d bajtow.", {ACandidate.RowBytes}));
    if (ACandidate.SourceHeight < 1 || ACandidate.SourceHeight > MaxLines)
        throw EAtariBinaryImportError(
            AppMessageTextFmt("Nieprawidlowa wysokosc rastra Atari: %d linii.", {ACandidate.SourceHeight}));
    // The test for a repeat below 1 stands first and keeps zero out of the modulo and the later
    // divisions.
    if (ACandidate.LineRepeat < 1 || ACandidate.SourceHeight % ACandidate.LineRepeat != 0)
        throw EAtariBinaryImportError(AppMessageText("Nieprawidlowy mnoznik linii importowanego obrazu."));

    if (ACandidate.Format == aifMch) ImportMch(AData, ACandidate, payload);
    else ImportRaster(AData, ACandidate, payload);
    FinishGeometry(payload);
    return payload;
}

// Indexed by the enum value like the format table, so both lists must change together when a
// format is added.
std::string AtariImportFormatName(TAtariBinaryImportFormat AFormat)
{
    static const char* const names[] = {"Atari Graphics 7",  "Atari Graphics 8", "Atari Graphics 9",
                                        "Atari Graphics 10", "Atari Graphics 11", "Atari MIC",
                                        "Atari MCHRAW",      "Graph2Font MCH",   "Graph2Font G2F",
                                        "Atari FontMaker ATRVIEW"};
    return names[static_cast<std::size_t>(AFormat)];
}

// An unknown value gives an empty string rather than an error.
std::string AtariMchVariantName(TAtariMchImportVariant AVariant)
{
    switch (AVariant) {
    case TAtariMchImportVariant::aimvShort: return "SHORT";
    case TAtariMchImportVariant::aimvMedium: return "MEDIUM";
    case TAtariMchImportVariant::aimvFull: return "FULL";
    default: return "";
    }
}

} // namespace orvik

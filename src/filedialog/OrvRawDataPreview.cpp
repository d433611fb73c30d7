// Headerless data: what the bytes mean comes from the user's raw parameters, the file's size and
// name, or an SPR layout file beside it. When nothing fits, a byte map shows the structure and
// says which parameters are missing.
#include "filedialog/OrvExchangePreviewProviders.h"

#include "canvas/EditorRenderer.h"
#include "exchange/SprFiles.h"
#include "filedialog/OrvExchangePreviewSupport.h"
#include "model/AtariPalette.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace orvik::orv_raw_data_preview_cpp {
namespace {

using enum TOrvFileFormatId;

// 4096 x 4096 pixels, for instance. At 4 bits per pixel that is 8 MiB of tightly packed data, so
// RawMaxDataBytes matters only when rows carry padding.
constexpr std::int64_t RawMaxPixels = 16777216;
constexpr std::int64_t RawMaxRowBytes = 1048576;
// With the longest permitted row of 1048576 bytes, 64 rows reach this limit exactly and are still
// accepted.
constexpr std::int64_t RawMaxDataBytes = 67108864;
// Fills 64 rows of 64 bytes in the byte map, a picture of 256 x 256.
constexpr std::int64_t ByteMapBytes = 4096;

constexpr TRgbPixel PmgBackground = PreviewRgb(0x181818);
// Indexed by object number, so player n and missile n share a colour in every PMG view.
constexpr std::array<TRgbPixel, 4> PmgColors = {PreviewRgb(0xE05050), PreviewRgb(0xD050D0), PreviewRgb(0x50D0D0),
                                                PreviewRgb(0xE0D050)};

// Rounds up to whole bytes: 8 bits need 1 byte, 9 bits need 2.
std::int64_t CeilDiv8(std::int64_t ABits) { return (ABits + 7) / 8; }

// One byte per line, for 128 or 256 lines. Sizes outside these two predicates do not reach a PMG
// view.
bool IsPmgObjectSize(std::int64_t ASize) { return ASize == 128 || ASize == 256; }
bool IsPmgBlockSize(std::int64_t ASize) { return ASize == 1024 || ASize == 2048; }

std::string SizeLine(std::int64_t ASize)
{
    return Format("%s: %d B", {AppText("file_dialog.preview.size", "Rozmiar"), ASize});
}

// Meant for sizes that passed one of the predicates above; anything other than 256 and 2048 is
// described as double-line.
std::string PmgResolutionLine(std::int64_t ASize)
{
    return ASize == 256 || ASize == 2048
               ? AppText("file_dialog.preview.pmg_single_line", "Rozdzielczosc PMG: single-line (256 linii)")
               : AppText("file_dialog.preview.pmg_double_line", "Rozdzielczosc PMG: double-line (128 linii)");
}

// The text alone, or the text, a blank and the warning there was.
void PutInFrontOfWarning(TOrvFilePreviewModel& AModel, const std::string& AText)
{
    AModel.SetWarning(AModel.Warning().empty() ? AText : AText + " " + AModel.Warning());
}

std::string RawStructureHint(TOrvFileFormatId AFormatId)
{
    switch (AFormatId) {
    case offPackedData:
    case offPacked1Bpp:
    case offPacked2Bpp:
    case offPacked4Bpp:
        return AppText("file_dialog.preview.raw_image_parameters",
                       "Mapa bajtow jest podgladem strukturalnym. Obraz wymaga szerokosci, wysokosci i trybu "
                       "pakowania pikseli.");
    case offSpr:
        return AppText("file_dialog.preview.raw_sprite_parameters",
                       "Mapa bajtow jest podgladem strukturalnym. SPR wymaga wymiarow kafelka, trybu grafiki i "
                       "ukladu danych.");
    case offMask:
        return AppText("file_dialog.preview.raw_mask_parameters",
                       "Mapa bajtow jest podgladem strukturalnym. Maska wymaga szerokosci i wysokosci obrazu.");
    case offPmgBinary:
    case offPmgSet:
        return AppText("file_dialog.preview.raw_pmg_parameters",
                       "Mapa bajtow jest podgladem strukturalnym. Dane PMG wymagaja rozdzielczosci i ukladu "
                       "obiektow.");
    default:
        return AppText("file_dialog.preview.raw_binary_parameters",
                       "Mapa bajtow jest podgladem strukturalnym. Wybierz format i parametry interpretacji podczas "
                       "importu.");
    }
}

// A format that names its depth overrides the user's value. Packed data without a depth and SPR
// take the value from the raw parameters, which ResolveRawPreviewLayout then checks.
std::int32_t RawPreviewBitsPerPixel(const TOrvFilePreviewRequest& ARequest)
{
    switch (ARequest.FormatId) {
    case offPacked1Bpp:
    case offMask: return 1;
    case offPacked2Bpp: return 2;
    case offPacked4Bpp: return 4;
    default: return ARequest.RawPreview.BitsPerPixel;
    }
}

// Source pixel of a shown pixel when a picture of ASource pixels is shown on AShown.
std::int32_t SourceOf(std::int32_t AShownPos, std::int32_t ASource, std::int32_t AShown)
{
    // Rounds down and stays below ASource as long as AShownPos is below AShown: the last of 640
    // shown pixels over 320 source pixels gives 639 * 320 / 640 = 319.
    return static_cast<std::int32_t>(std::int64_t(AShownPos) * ASource / AShown);
}

// Call only after ResolveRawPreviewLayout returned true. It guarantees 1, 2 or 4 bits, positive
// dimensions, a non-negative offset, rows long enough for the width and a bounded amount of data,
// all of which the indexing and allocation below depend on.
void LoadPackedRasterPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel,
                             std::int64_t AFileSize, std::int32_t ABits, std::int32_t ARowBytes, std::int32_t AAspectX,
                             std::int32_t AAspectY)
{
    const TOrvRawPreviewParameters& raw = ARequest.RawPreview;
    const std::int64_t width = raw.WidthPixels, height = raw.HeightPixels;
    // A continuous stream is rounded up once for the whole picture, a row layout once per row. For
    // 10 x 3 pixels at 1 bit that is 30 bits in 4 bytes against 3 rows of 2 bytes, which is 6.
    const std::int64_t required = raw.ContinuousBits ? CeilDiv8(width * height * ABits) : std::int64_t(ARowBytes) * height;
    AModel.AddMetadata(SizeLine(AFileSize));
    // An offset beyond the end leaves nothing available instead of a negative count.
    const std::int64_t available = std::max<std::int64_t>(0, AFileSize - raw.DataOffset);
    std::vector<std::uint8_t> data = ReadPreviewFileBytes(ARequest.FileName, raw.DataOffset, std::min(available, required));
    // Pads a short file with zeros up to the full picture, so each index computed below exists.
    // The missing pixels come out black.
    data.resize(static_cast<std::size_t>(required), 0);

    AModel.AddMetadata(Format("%s: %d x %d px", {AppText("file_dialog.preview.dimensions", "Wymiary"), raw.WidthPixels,
                                                 raw.HeightPixels}));
    AModel.AddMetadata(Format("%s: %d bpp", {AppText("file_dialog.preview.bits_per_pixel", "Bity na piksel"), ABits}));
    if (raw.ContinuousBits)
        AModel.AddMetadata(AppText("file_dialog.preview.continuous_packing", "Pakowanie: ciagly strumien bitow"));
    else
        AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.row_bytes", "Bajty na wiersz"), ARowBytes}));
    if (raw.DataOffset > 0)
        AModel.AddMetadata(
            Format("%s: %d B", {AppText("file_dialog.preview.data_offset", "Offset danych"), raw.DataOffset}));
    // Too little data marks the preview as truncated as well as warning; surplus data only brings
    // a warning with the number of bytes ignored.
    if (available < required) {
        AModel.SetTruncated(true);
        AModel.SetWarning(AppTextFmt("file_dialog.preview.raw_data_too_short",
                                     "Plik jest za krotki: potrzeba %d B danych, dostepne %d B.",
                                     {required, available}));
    } else if (available > required) {
        AModel.SetWarning(AppTextFmt("file_dialog.preview.raw_data_trailing", "Podglad pomija %d B danych za obrazem.",
                                     {available - required}));
    }

    std::int32_t shownWidth = 0, shownHeight = 0;
    // The pixel aspect enters through the requested size alone; the loops below just map shown
    // pixels back to source pixels.
    FitPreviewSize(width * AAspectX, height * AAspectY, shownWidth, shownHeight);
    // 8, 4 or 2 pixels per byte. At 2 bits, slot 1 of the byte 0x1B is shifted right by (4 - 1 -
    // 1) * 2 = 4 and masked with 3, which gives 1.
    const std::int64_t perByte = 8 / ABits;
    const unsigned mask = (1u << ABits) - 1u;
    TRgbImage picture(shownWidth, shownHeight);
    for (std::int32_t y = 0; y < shownHeight; ++y) {
        const std::int64_t sy = SourceOf(y, raw.HeightPixels, shownHeight);
        TRgbPixel* row = picture.Row(y);
        for (std::int32_t x = 0; x < shownWidth; ++x) {
            const std::int64_t sx = SourceOf(x, raw.WidthPixels, shownWidth);
            std::int64_t byte = 0, slot = 0;
            // At width 10 and 1 bit, pixel (2, 1) is bit 12 of a continuous stream, so byte 1,
            // slot 4. With rows of 2 bytes it is byte 2, slot 2, because the second row starts on
            // a fresh byte.
            if (raw.ContinuousBits) {
                const std::int64_t k = sy * width + sx;
                byte = k / perByte, slot = k % perByte;
            } else {
                byte = sx / perByte + std::int64_t(ARowBytes) * sy, slot = sx % perByte;
            }
            // The first pixel of a byte is in its highest bits.
            const unsigned value =
                (data[static_cast<std::size_t>(byte)] >> ((perByte - 1 - slot) * ABits)) & mask;
            // Spreads the values evenly from black to white: 2-bit pixels become 0, 85, 170 and
            // 255, and 4-bit pixels go up in steps of 17.
            const unsigned grey = value * 255u / mask;
            row[x] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
        }
    }
    CopyBitmapToModel(picture, AModel);
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

// Takes the tile size and grid from the layout file beside the sprite, and throws when there is
// none or its numbers are unusable. The outputs run rows before columns, while
// ParseSpriteLayoutText takes columns first; swapping two of these integers would compile without
// a word.
void ReadSprPreviewLayout(const std::string& AFileName, std::int32_t& ATileWidth, std::int32_t& ATileHeight,
                          std::int32_t& ARows, std::int32_t& AColumns)
{
    const std::filesystem::path layoutFile = FindSpriteLayoutFile(AFileName);
    if (layoutFile.empty())
        throw Exception(AppMessageText("Brak pliku mapy SPR."));
    // Runs before the layout file is opened. It returns nothing, so a rejection can only come as
    // an exception.
    CheckSpriteLayoutFileInFolder(layoutFile);
    // Cleared so that a layout text that sets no tile size fails the range check below.
    ATileWidth = 0, ATileHeight = 0;
    TSpriteLayoutCells cells;
    ParseSpriteLayoutText(SplitLines(ReadTextFile(layoutFile, SprMaxLayoutFileSize).Text), ATileWidth, ATileHeight,
                          cells, AColumns, ARows);
    // The limit covers the whole sheet: 16 x 16 tiles in a grid of 256 x 256 come to exactly
    // 16777216 pixels and still pass. It also keeps columns * tileWidth within 32 bits for the
    // caller.
    if (ATileWidth <= 0 || ATileHeight <= 0 || AColumns <= 0 || ARows <= 0 ||
        std::int64_t(ATileWidth) * AColumns * ATileHeight * ARows > RawMaxPixels)
        throw Exception(
            AppText("file_dialog.preview.sprite_too_large", "Uklad SPR jest za duzy do bezpiecznego podgladu."));
}

void LoadSprPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel)
{
    std::int32_t tileWidth = 0, tileHeight = 0, rows = 0, columns = 0;
    ReadSprPreviewLayout(ARequest.FileName, tileWidth, tileHeight, rows, columns);
    TPixelImage picture(1, 1);
    // The limit is at 15 during the import and is narrowed to what the mode allows only
    // afterwards.
    picture.SetMaxPixelValue(15);
    TMaskLayer mask(1, 1);
    TAtariGraphicsMode mode = DefaultGraphicsMode();
    ImportSprFile(ARequest.FileName, picture, mask, columns * tileWidth, mode, tileHeight, tileWidth);
    picture.SetMaxPixelValue(MaxPixelValueForMode(mode));

    TAtariPalette palette;
    LoadPreviewPalette(ARequest.FileName, palette);
    // Colours use the default registers, since the import hands none back; only the palette is
    // looked up from the file name.
    const TAtariColorRegisters registers = DefaultColorRegisters();
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(mode);
    std::int32_t shownWidth = 0, shownHeight = 0;
    FitPreviewSize(std::int64_t(picture.Width()) * std::max(1, info.PixelAspectX),
                   std::int64_t(picture.Height()) * std::max(1, info.PixelAspectY), shownWidth, shownHeight);
    // A mask without a single set bit counts as no mask. Otherwise every pixel would be treated as
    // cut out and the preview would show nothing but the checkerboard. The scan stops at the first
    // set bit.
    bool hasMask = false;
    for (std::int32_t y = 0; y < mask.Height() && !hasMask; ++y)
        for (std::int32_t x = 0; x < mask.Width() && !hasMask; ++x)
            hasMask = mask.GetBit(x, y);
    TDliLineRegisterCache lines;
    // Built after the import, because the height must be that of the finished picture: the loop
    // below looks up source lines over that whole range.
    BuildDliLineRegisterCache(registers, nullptr, picture.Height(), lines);
    TRgbImage shown(shownWidth, shownHeight);
    for (std::int32_t y = 0; y < shownHeight; ++y) {
        const std::int32_t sy = SourceOf(y, picture.Height(), shownHeight);
        TRgbPixel* row = shown.Row(y);
        for (std::int32_t x = 0; x < shownWidth; ++x) {
            const std::int32_t sx = SourceOf(x, picture.Width(), shownWidth);
            // The checkerboard takes source coordinates, so its squares scale along with the
            // picture.
            row[x] = ColorToRgbPixel(hasMask && !mask.GetBit(sx, sy)
                                         ? CutoutCheckerColor(sx, sy)
                                         : ScreenPixelColor(picture, palette, mode, lines, nullptr, registers, sx, sy));
        }
    }
    CopyBitmapToModel(shown, AModel);
    AModel.AddMetadata(Format("%s: %d x %d px", {AppText("file_dialog.preview.dimensions", "Wymiary"),
                                                 picture.Width(), picture.Height()}));
    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.graphics_mode", "Tryb"), PreviewGraphicsModeName(mode)}));
    AModel.AddMetadata(Format("%s: %d x %d px", {AppText("file_dialog.preview.sprite_tile", "Kafelek SPR"), tileWidth,
                                                 tileHeight}));
    AModel.AddMetadata(
        Format("%s: %d x %d", {AppText("file_dialog.preview.sprite_layout", "Uklad SPR"), columns, rows}));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

// Pads with zeros to ASize, so the PMG views can index by line even if the file is shorter than
// the listed size. Lines without data show as background.
std::vector<std::uint8_t> ReadPmgBytes(const std::string& AFileName, std::int64_t ASize)
{
    std::vector<std::uint8_t> data = ReadPreviewFileBytes(AFileName, 0, ASize);
    data.resize(static_cast<std::size_t>(ASize), 0);
    return data;
}

// Draws one byte per picture line, so the height equals ASize. AKind decides how the bits of the
// byte are read.
void LoadPmgObjectPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel,
                          TPmgPreviewObjectKind AKind, std::int32_t AIndex, std::int64_t ASize)
{
    const std::vector<std::uint8_t> data = ReadPmgBytes(ARequest.FileName, ASize);
    // 8 player bits of 6 pixels make 48 and 2 missile bits of 12 make 24. Four missiles of 2 x 6
    // pixels with gaps of 12 between them make 84.
    const std::int32_t width = AKind == TPmgPreviewObjectKind::ppokPlayer   ? 48
                               : AKind == TPmgPreviewObjectKind::ppokMissile ? 24
                                                                            : 84;
    // AIndex may be -1 for the shared missile byte. The clamp keeps the lookup in range, and that
    // view uses the colour of each missile instead.
    const TRgbPixel color = PmgColors[static_cast<std::size_t>(std::clamp(AIndex, 0, 3))];
    TRgbImage picture(width, static_cast<std::int32_t>(ASize), PmgBackground);
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const std::uint8_t byte = data[static_cast<std::size_t>(y)];
        switch (AKind) {
        case TPmgPreviewObjectKind::ppokPlayer:
            // Bit 7 is the leftmost pixel of a player.
            for (int c = 0; c < 8; ++c)
                if (byte & (0x80 >> c))
                    FillPreviewRect(picture, c * 6, y, c * 6 + 6, y + 1, color);
            break;
        case TPmgPreviewObjectKind::ppokMissile:
            // After SwapMissileBitPairs the lower bit of the pair is the left pixel. AIndex
            // affects the colour and the label, not which bits are read.
            for (int c = 0; c < 2; ++c)
                if (SwapMissileBitPairs(byte) & (1 << c))
                    FillPreviewRect(picture, c * 12, y, c * 12 + 12, y + 1, color);
            break;
        case TPmgPreviewObjectKind::ppokMissilesByte:
            // Missile m owns bits 2m and 2m + 1 after the swap. Missile 2 with c = 1 tests bit 5
            // and is drawn from x = (8 + 1) * 6 = 54.
            for (int m = 0; m < 4; ++m)
                for (int c = 0; c < 2; ++c)
                    if (SwapMissileBitPairs(byte) & (1 << (2 * m + c)))
                        FillPreviewRect(picture, (4 * m + c) * 6, y, (4 * m + c) * 6 + 6, y + 1,
                                        PmgColors[static_cast<std::size_t>(m)]);
            break;
        }
    }
    CopyBitmapToModel(picture, AModel);
    AModel.AddMetadata(SizeLine(ASize));
    AModel.AddMetadata(PmgResolutionLine(ASize));
    if (AKind == TPmgPreviewObjectKind::ppokPlayer)
        AModel.AddMetadata(Format("P%d", {AIndex}));
    else if (AKind == TPmgPreviewObjectKind::ppokMissile)
        AModel.AddMetadata(Format("M%d", {AIndex}));
    else
        AModel.AddMetadata(AppText("file_dialog.preview.pmg_missiles", "Missiles M0-M3"));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

// Used when the size fits a single object but neither the user nor the file name says which one.
// The same bytes are drawn twice side by side, as a player and as four missiles, and a warning
// explains why.
void LoadPmgAmbiguousPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel, std::int64_t ASize)
{
    const std::vector<std::uint8_t> data = ReadPmgBytes(ARequest.FileName, ASize);
    // The player takes x 0 to 48 and the missiles start at 60, 24 apart; the last one ends at 66 +
    // 72 + 6 = 144.
    TRgbImage picture(144, static_cast<std::int32_t>(ASize), PmgBackground);
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const std::uint8_t byte = data[static_cast<std::size_t>(y)];
        for (int c = 0; c < 8; ++c)
            if (byte & (0x80 >> c))
                FillPreviewRect(picture, c * 6, y, c * 6 + 6, y + 1, PmgColors[0]);
        const std::uint8_t missiles = SwapMissileBitPairs(byte);
        for (int m = 0; m < 4; ++m)
            for (int c = 0; c < 2; ++c)
                if (missiles & (1 << (2 * m + c)))
                    FillPreviewRect(picture, 60 + m * 24 + c * 6, y, 66 + m * 24 + c * 6, y + 1,
                                    PmgColors[static_cast<std::size_t>(m)]);
    }
    CopyBitmapToModel(picture, AModel);
    AModel.AddMetadata(SizeLine(ASize));
    AModel.AddMetadata(PmgResolutionLine(ASize));
    AModel.AddMetadata(AppText("file_dialog.preview.pmg_interpretations", "Interpretacje: Player | Missiles M0-M3"));
    AModel.SetWarning(AppText("file_dialog.preview.pmg_ambiguous_object",
                              "Nazwa pliku nie wskazuje obiektu PMG. Pokazano rownolegle interpretacje jako Player "
                              "oraz wspolny bajt Missiles M0-M3."));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

void LoadPmgBlockPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel)
{
    const std::int64_t diskSize = PreviewFileSize(ARequest.FileName);
    // LoadPreview may have chosen this view from the listed size, so the file on disk is checked
    // again. Both sizes must be valid but need not agree: the one on disk decides the layout.
    if ((ARequest.FileSize > 0 && !IsPmgBlockSize(ARequest.FileSize)) || !IsPmgBlockSize(diskSize))
        throw Exception(
            AppText("file_dialog.preview.pmg_size_invalid", "Pelny blok PMG musi miec 1024 albo 2048 B."));
    const std::vector<std::uint8_t> data = ReadPmgBytes(ARequest.FileName, diskSize);
    const bool single = diskSize == 2048;
    const std::int32_t lines = single ? 256 : 128;
    // Missiles start at 768 or 384, followed by the four players at 1024 or 512. Player 3 ends at
    // 1024 + 4 * 256 = 2048, or 512 + 4 * 128 = 1024, so a full block covers each index. The bytes
    // before the missiles are not shown.
    const std::size_t missiles = single ? 768 : 384;
    // Players are 24 wide and 30 apart, ending at 114. Missiles start at 132, 12 apart and 6 wide,
    // so the last one ends at 132 + 36 + 6 = 174.
    TRgbImage picture(174, lines, PmgBackground);
    for (std::int32_t y = 0; y < lines; ++y) {
        const std::size_t line = static_cast<std::size_t>(y);
        const std::uint8_t missileByte = SwapMissileBitPairs(data[missiles + line]);
        for (int j = 0; j < 4; ++j) {
            const TRgbPixel color = PmgColors[static_cast<std::size_t>(j)];
            const std::uint8_t player = data[(single ? 1024 + 256 * j : 512 + 128 * j) + line];
            for (int k = 0; k < 8; ++k)
                if (player & (0x80 >> k))
                    FillPreviewRect(picture, j * 30 + k * 3, y, j * 30 + k * 3 + 3, y + 1, color);
            for (int k = 0; k < 2; ++k)
                if (missileByte & (1 << (2 * j + k)))
                    FillPreviewRect(picture, 132 + j * 12 + k * 3, y, 135 + j * 12 + k * 3, y + 1, color);
        }
    }
    CopyBitmapToModel(picture, AModel);
    AModel.AddMetadata(SizeLine(diskSize));
    AModel.AddMetadata(PmgResolutionLine(diskSize));
    AModel.AddMetadata(AppText("file_dialog.preview.pmg_sheet", "Arkusz: P0-P3 oraz M0-M3"));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

// The fallback for data no other view could interpret: each byte becomes a grey square of 4 x 4
// pixels, 64 to a row, and the warning names the parameters a real preview would need.
void LoadByteMapPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel, std::int64_t ASize)
{
    AModel.AddMetadata(SizeLine(ASize));
    const std::vector<std::uint8_t> data =
        ReadPreviewFileBytes(ARequest.FileName, 0, std::min(std::max<std::int64_t>(ASize, 0), ByteMapBytes));
    const std::int64_t count = static_cast<std::int64_t>(data.size());
    // Compares the bytes actually read with the listed size, so both the 4096-byte cap and a file
    // shorter than listed mark the preview as truncated.
    AModel.SetTruncated(count < ASize);
    AModel.SetWarning(RawStructureHint(ARequest.FormatId));
    // An empty file gets no picture, but still ends ready with its size and the hint.
    if (count > 0) {
        // Rows are rounded up and the height is at least 32 pixels: 100 bytes need 2 rows, or 8
        // pixels, and get 32, while 4096 bytes give 256.
        TRgbImage picture(256, std::max<std::int32_t>(32, static_cast<std::int32_t>((count + 63) / 64) * 4),
                          PmgBackground);
        for (std::int64_t i = 0; i < count; ++i) {
            // Byte 130 is column 2 of row 2, so its square starts at (8, 8).
            const std::int32_t x = static_cast<std::int32_t>(i % 64) * 4, y = static_cast<std::int32_t>(i / 64) * 4;
            const TRgbPixel grey = data[static_cast<std::size_t>(i)];
            FillPreviewRect(picture, x, y, x + 4, y + 4, 0xFF000000u | (grey << 16) | (grey << 8) | grey);
        }
        CopyBitmapToModel(picture, AModel);
    }
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

} // namespace
} // namespace orvik::orv_raw_data_preview_cpp

namespace orvik {

namespace ordp_cpp = orv_raw_data_preview_cpp;

// Works out the raster layout from the raw parameters and says whether it can be drawn. The
// outputs are written even when the result is false and must not be used then. The vertical aspect
// comes before the horizontal one, the reverse of LoadPackedRasterPreview.
bool ResolveRawPreviewLayout(const TOrvFilePreviewRequest& ARequest, std::int32_t& ABitsPerPixel,
                             std::int32_t& ARowBytes, std::int32_t& AAspectY, std::int32_t& AAspectX)
{
    const TOrvRawPreviewParameters& raw = ARequest.RawPreview;
    ABitsPerPixel = ordp_cpp::RawPreviewBitsPerPixel(ARequest);
    ARowBytes = raw.RowBytes;
    AAspectX = std::max(1, raw.PixelAspectX);
    AAspectY = std::max(1, raw.PixelAspectY);
    // The range test relies on the enum order; a format placed between offPackedData and offSpr
    // would be treated as a raster too.
    const bool rasterFormat = (ARequest.FormatId >= TOrvFileFormatId::offPackedData &&
                               ARequest.FormatId <= TOrvFileFormatId::offSpr) ||
                              ARequest.FormatId == TOrvFileFormatId::offMask;
    // The depth is checked because formats without a fixed one pass the user's number through, and
    // the drawing code divides 8 by it.
    if (!raw.Enabled || !rasterFormat || raw.WidthPixels < 1 || raw.HeightPixels < 1 || raw.DataOffset < 0 ||
        (ABitsPerPixel != 1 && ABitsPerPixel != 2 && ABitsPerPixel != 4) ||
        std::int64_t(raw.WidthPixels) * raw.HeightPixels > ordp_cpp::RawMaxPixels)
        return false;
    if (raw.ContinuousBits) {
        // A continuous stream has no row boundaries, so a row length given by the user is dropped.
        ARowBytes = 0;
        return ordp_cpp::CeilDiv8(std::int64_t(raw.WidthPixels) * raw.HeightPixels * ABitsPerPixel) <=
               ordp_cpp::RawMaxDataBytes;
    }
    const std::int64_t minimum = ordp_cpp::CeilDiv8(std::int64_t(raw.WidthPixels) * ABitsPerPixel);
    // No row length means tightly packed rows. At 1 bit, 321 pixels need 41 bytes: 0 becomes 41,
    // 48 is kept as a padded row and 40 is refused.
    if (ARowBytes <= 0)
        ARowBytes = static_cast<std::int32_t>(minimum);
    // Also applies to the computed minimum: a single row of 16777216 pixels at 4 bits would take
    // 8388608 bytes and is refused.
    if (ARowBytes < minimum || ARowBytes > ordp_cpp::RawMaxRowBytes)
        return false;
    return std::int64_t(ARowBytes) * raw.HeightPixels <= ordp_cpp::RawMaxDataBytes;
}

// Recognises the object by the end of the file name, but only for a single-object size. On false
// AKind is left as it was; AIndex is -1 then, and also for the shared missile byte, which has no
// number of its own.
bool DetectPmgObjectFromName(const std::string& AFileName, TPmgPreviewObjectKind& AKind, std::int32_t& AIndex,
                             std::int64_t ASize)
{
    AIndex = -1;
    if (!ordp_cpp::IsPmgObjectSize(ASize))
        return false;
    // Lower case and without the last extension, so Hero_P2.BIN matches _p2 and is taken as player
    // 2.
    const std::string name = LowerAsciiText(std::filesystem::path(AFileName).stem().string());
    if (name.ends_with("_missiles")) {
        AKind = TPmgPreviewObjectKind::ppokMissilesByte;
        return true;
    }
    for (std::int32_t i = 0; i < 4; ++i) {
        if (name.ends_with("_p" + std::to_string(i))) {
            AKind = TPmgPreviewObjectKind::ppokPlayer;
            AIndex = i;
            return true;
        }
        if (name.ends_with("_m" + std::to_string(i))) {
            AKind = TPmgPreviewObjectKind::ppokMissile;
            AIndex = i;
            return true;
        }
    }
    return false;
}

bool TRawDataPreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    using enum TOrvFileFormatId;
    switch (ARequest.FormatId) {
    case offPackedData:
    case offPacked1Bpp:
    case offPacked2Bpp:
    case offPacked4Bpp:
    case offBinary:
    case offSpr:
    case offMask:
    case offPmgBinary:
    case offPmgSet: return true;
    default: return false;
    }
}

void TRawDataPreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    using enum TOrvFileFormatId;
    using enum TOrvRawPreviewInterpretation;
    // A size of 0 in the request counts as unknown and is asked from the disk, which throws if the
    // file cannot be opened.
    const std::int64_t size = ARequest.FileSize > 0 ? ARequest.FileSize : PreviewFileSize(ARequest.FileName);
    const TOrvRawPreviewInterpretation interpretation = ARequest.RawPreview.Interpretation;
    // offPmgSet passes CanPreview but is not included here, so it skips the PMG views below.
    const bool pmg = ARequest.FormatId == offPmgBinary;
    TPmgPreviewObjectKind kind = TPmgPreviewObjectKind::ppokPlayer;
    std::int32_t index = -1;
    // The order of these branches is the priority: a full block by its size, then the user's
    // choice, then the file name, then both readings side by side. PMG data of any other size
    // falls through to the later branches.
    if (pmg && ordp_cpp::IsPmgBlockSize(size)) {
        ordp_cpp::LoadPmgBlockPreview(ARequest, AModel);
    } else if (pmg && ordp_cpp::IsPmgObjectSize(size) &&
               (interpretation == orpiPmgPlayer || interpretation == orpiPmgMissiles)) {
        // The user's choice gives the kind but no number, so index 0 is passed and a player is
        // labelled P0.
        ordp_cpp::LoadPmgObjectPreview(ARequest, AModel,
                                       interpretation == orpiPmgPlayer ? TPmgPreviewObjectKind::ppokPlayer
                                                                       : TPmgPreviewObjectKind::ppokMissilesByte,
                                       0, size);
    } else if (pmg && DetectPmgObjectFromName(ARequest.FileName, kind, index, size)) {
        ordp_cpp::LoadPmgObjectPreview(ARequest, AModel, kind, index, size);
    } else if (pmg && ordp_cpp::IsPmgObjectSize(size)) {
        ordp_cpp::LoadPmgAmbiguousPreview(ARequest, AModel, size);
    } else if (ARequest.FormatId == offSpr && interpretation != orpiRawRaster &&
               HasSpriteLayoutFile(ARequest.FileName)) {
        // Once a layout file is found, an error in it is thrown and does not fall back to the raw
        // raster.
        ordp_cpp::LoadSprPreview(ARequest, AModel);
    } else if (std::int32_t bits = 0, rowBytes = 0, aspectY = 1, aspectX = 1;
               ResolveRawPreviewLayout(ARequest, bits, rowBytes, aspectY, aspectX)) {
        ordp_cpp::LoadPackedRasterPreview(ARequest, AModel, size, bits, rowBytes, aspectX, aspectY);
        // The notes below concern SPR alone. They come after the raster has been drawn because
        // that step may set its own warning, which would replace one written earlier.
        if (ARequest.FormatId != offSpr)
            return;
        // With a layout file present, this point is normally reached only because the user chose
        // the raw raster; otherwise the SPR branch above would have taken the file.
        if (!HasSpriteLayoutFile(ARequest.FileName))
            ordp_cpp::PutInFrontOfWarning(
                AModel, AppText("file_dialog.preview.sprite_assumed_raw",
                                "Brak mapy SPR. Pokazano poczatek pliku jako pojedynczy raster wedlug ustawien "
                                "podgladu; uklad kafelkow i maski pozostaje nieznany."));
        else if (interpretation == orpiRawRaster)
            ordp_cpp::PutInFrontOfWarning(AModel, AppText("file_dialog.preview.sprite_manual_raw",
                                                          "Wybrano surowy raster. Mapa SPR i zapisany w niej uklad "
                                                          "zostaly pominiete."));
    } else {
        // Reached when the raw parameters are disabled, incomplete or beyond the limits, or when
        // the format is not a raster.
        ordp_cpp::LoadByteMapPreview(ARequest, AModel, size);
    }
}

} // namespace orvik

/*
 * Turns an export payload and a set of options into the bytes of one Atari picture format.
 * Validation comes first: it collects issues, and errors among them are joined into one exception,
 * while warnings let the export go on. Then the source area is cut from the packed image, its
 * lines repeated and the rest padded into a raster, which is copied, reordered or wrapped as the
 * format asks, with colour registers added at the end. ATRVIEW leaves this path after validation,
 * because it is written from the payload directly. The functions share no state, so callers pass
 * the same payload and options to each step.
 */
#include "exchange/AtariBinaryExport.h"

#include "exchange/AtrViewFile.h"
#include "exchange/Graph2FontMch.h"
#include "model/AtariPixelPacking.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"

#include <algorithm>
#include <cctype>

namespace orvik::atari_binary_export_cpp {
namespace {

using enum TAtariBinaryExportFormat;
using enum TAtariGraphicsMode;

// Fitting and validation share this test, so a width chosen by FitAtariBinaryExportOptions also
// passes the target_row_bytes check.
bool IsTargetRowBytes(std::int64_t value) { return value == 32 || value == 40 || value == 48; }

// The formats listed here accept just the graphics mode in their descriptor. MIC and both MCH
// formats are left out, so validation does not compare their mode.
bool IsGrFormat(TAtariBinaryExportFormat format)
{
    return format == abfGr7 || format == abfGr8 || format == abfGr9 || format == abfG10 || format == abfG11;
}

bool IsGtiaMode(TAtariGraphicsMode mode)
{
    return mode == agmGtiaNineColor || mode == agmGtiaSixteenShades || mode == agmGtiaSixteenColors;
}

// Exact for a value of zero or more and a positive divisor: 10 lines at 4 per source line give (10
// + 3) / 4 = 3.
std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) { return (value + divisor - 1) / divisor; }

// Saturates at the 32-bit limits, where a plain cast of a larger 64-bit result would change its
// value.
std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The payload's packed image is one whole raster of RowBytes x Height bytes.
bool PackedRasterIsWhole(const TAtariExportPayload& payload)
{
    // A negative Height turns into a huge unsigned product that no buffer size matches. Height 0
    // with no bytes does pass, so BuildRaster tests Height separately.
    return payload.RowBytes > 0 &&
           payload.PackedPixels.size() == static_cast<std::uint64_t>(std::int64_t(payload.RowBytes) * payload.Height);
}

void RaiseIfErrors(const TAtariExportIssues& issues)
{
    // Joins the errors with line breaks, so one exception reports them together. The flag, not the
    // text, decides whether to throw, so an error with an empty message still stops the export.
    std::string text;
    bool any = false;
    for (const TAtariExportIssue& issue : issues) {
        if (issue.Severity != TAtariExportIssueSeverity::aeisError) continue;
        if (any) text += "\r\n";
        text += issue.MessageText;
        any = true;
    }
    if (any) throw EAtariBinaryExportError(text);
}

// The raster without validation; the caller has validated.
TAtariExportRaster BuildRaster(const TAtariExportPayload& payload, const TAtariBinaryExportOptions& options)
{
    // w and h measure the source area in bytes and image lines. Output lines are f times as many,
    // so heights must be multiplied by f before they are compared with the target.
    std::int64_t w = ExportSourceRowBytes(options);
    std::int64_t h = ExportSourceHeight(payload, options);
    const std::int64_t f = ExportLineRepeatFactor(payload, options);
    // The copy loop divides by f.
    if (f < 1) throw EAtariBinaryExportError(AppMessageText("Powtorzenie linii rastra musi byc wieksze od zera."));

    std::int64_t outRowBytes = options.TargetRowBytes;
    std::int64_t outHeight = options.TargetHeight;
    // Without padding the output shrinks to the part of the area on the image; MCH always pads.
    if (!options.PadSourceArea && options.Format != abfMchG2fShort && options.Format != abfMchBitmap) {
        // With 40 bytes per image row and an offset of 10, a 40-byte area keeps 30 bytes. An
        // offset past the edge clamps to 0. std::clamp requires w and h not to be negative here.
        const std::int64_t onImageWidth = std::clamp<std::int64_t>(
            std::int64_t(payload.RowBytes) - options.SourceByteOffset, 0, w);
        const std::int64_t onImageHeight = std::clamp<std::int64_t>(
            std::int64_t(payload.Height) - options.SourceLineOffset, 0, h);
        outRowBytes = std::min(outRowBytes, onImageWidth);
        // The image lines that remain still get repeated: 50 lines with f = 2 fill at most 100
        // output lines.
        outHeight = std::min(outHeight, f * onImageHeight);
        w = onImageWidth;
        h = onImageHeight;
    }
    // An area that lies wholly off the image has w or h at 0 once padding is off. Nothing is read
    // from the image then, so these checks are skipped and the raster comes out empty.
    if (w >= 1 && h >= 1) {
        if (payload.RowBytes < 1 || payload.Height < 1 || !PackedRasterIsWhole(payload))
            throw EAtariBinaryExportError(AppMessageText("Nieprawidlowa geometria zrodlowego rastra Atari."));
        if (options.SourceByteOffset < 0 || options.SourceLineOffset < 0)
            throw EAtariBinaryExportError(AppMessageText("Nieprawidlowy obszar zrodlowy rastra Atari."));
    }

    TAtariExportRaster raster;
    raster.RowBytes = static_cast<std::int32_t>(outRowBytes);
    raster.Height = static_cast<std::int32_t>(outHeight);
    // Empty is a valid result, not an error; the colour bytes of the format may still follow it in
    // the file.
    if (outRowBytes == 0 || outHeight == 0) return raster;
    if (outRowBytes < 0 || outHeight < 0)
        throw EAtariBinaryExportError(AppMessageText("Nieprawidlowa geometria docelowego rastra Atari."));

    // Output line e shows line e div f of the zero-padded source area; the area is read straight
    // from the image, so a huge area costs nothing.
    raster.Data.assign(static_cast<std::size_t>(outRowBytes * outHeight), 0);
    // Three limits apply to a row: the output width, the area width and what is left of the image
    // after the offset. For a 32-byte image row in a 40-byte output, 32 bytes are copied and 8
    // stay zero. If the offset lies past the right edge, rowCopy is not positive and the loop does
    // not run.
    const std::int64_t copyBytes = std::min(outRowBytes, w);
    const std::int64_t onImageBytes = std::int64_t(payload.RowBytes) - options.SourceByteOffset;
    const std::int64_t rowCopy = std::min(copyBytes, onImageBytes);
    for (std::int64_t e = 0; e < outHeight && rowCopy > 0; ++e) {
        const std::int64_t g = e / f;
        if (g >= h) break;
        const std::int64_t imageLine = options.SourceLineOffset + g;
        if (imageLine >= payload.Height) continue;
        const auto from = payload.PackedPixels.begin() +
                          static_cast<std::ptrdiff_t>(imageLine * payload.RowBytes + options.SourceByteOffset);
        std::copy(from, from + static_cast<std::ptrdiff_t>(rowCopy),
                  raster.Data.begin() + static_cast<std::ptrdiff_t>(e * outRowBytes));
    }

    // Nine-colour pixels are four bits wide, so each half of a byte goes through the table on its
    // own. This runs after the copy, which means that padding zeros are renumbered together with
    // the image pixels. The G10 format keeps the original numbers.
    if (options.Format == abfMchG2fShort && payload.GraphicsMode == agmGtiaNineColor) {
        static constexpr std::uint8_t toGraph2Font[16] = {5, 6, 7, 8, 1, 2, 3, 4, 0, 9, 10, 11, 12, 13, 14, 15};
        for (std::uint8_t& b : raster.Data)
            b = static_cast<std::uint8_t>((toGraph2Font[b >> 4] << 4) | toGraph2Font[b & 15]);
    }
    return raster;
}

// Adds to the end of the data, so it must run after the image bytes are complete. GR7 and GR8
// follow the colour profile, while MIC and G10 write their registers whatever the profile says.
// Formats in the default branch get nothing here.
void AppendColorBytes(std::vector<std::uint8_t>& data, const TAtariExportPayload& payload,
                      const TAtariBinaryExportOptions& options)
{
    using enum TAtariColorRegister;
    const TAtariColorRegisters& c = payload.ColorRegisters;
    const bool colors = options.Profile == TAtariBinaryExportProfile::abpColors;
    switch (options.Format) {
    case abfGr7:
        // Background first, then the playfield registers, so the byte at position n of these four
        // is the colour of pixel value n.
        if (colors) data.insert(data.end(), {c[acrCOLBK], c[acrCOLPF0], c[acrCOLPF1], c[acrCOLPF2]});
        break;
    case abfGr8:
        // The mask keeps the luminance bits and drops the hue: 0x94 becomes 0x04.
        if (colors)
            data.insert(data.end(), {static_cast<std::uint8_t>(c[acrCOLPF2] & 0x0E),
                                     static_cast<std::uint8_t>(c[acrCOLPF1] & 0x0E)});
        break;
    case abfMic: data.insert(data.end(), {c[acrCOLBK], c[acrCOLPF0], c[acrCOLPF1], c[acrCOLPF2]}); break;
    case abfG10: data.insert(data.end(), c.Values.begin(), c.Values.end()); break;
    default: break;
    }
}

void CheckMchGeometry(std::size_t length, std::int32_t rowBytes, std::int32_t height)
{
    if (rowBytes <= 0) throw EAtariBinaryExportError(AppMessageText("Szerokosc wiersza MCH musi byc wieksza od zera."));
    if (height <= 0 || height % 8 != 0)
        throw EAtariBinaryExportError(AppMessageText("Wysokosc MCH musi byc dodatnia wielokrotnoscia 8."));
    // Widened before the multiplication, so large dimensions cannot overflow 32 bits.
    const std::int64_t expected = std::int64_t(rowBytes) * height;
    if (static_cast<std::int64_t>(length) != expected)
        throw EAtariBinaryExportError(AppMessageTextFmt("Dane MCH maja %d bajtow zamiast oczekiwanych %d.",
                                                        {static_cast<std::int64_t>(length), expected}));
}

// Index of byte (line, column) of the raster inside the MCH raw block order.
std::size_t MchRawIndex(std::int32_t line, std::int32_t column, std::int32_t rowBytes)
{
    return (static_cast<std::size_t>(line / 8) * static_cast<std::size_t>(rowBytes) + static_cast<std::size_t>(column)) *
               8 +
           static_cast<std::size_t>(line % 8);
}

} // namespace
} // namespace orvik::atari_binary_export_cpp

namespace orvik {

// A zero size means that the format has no fixed value there, and DefaultAtariBinaryExportOptions
// supplies one. The graphics mode is enforced for the IsGrFormat formats alone. A value outside
// the enumeration yields an empty descriptor.
TAtariBinaryFormatDescriptor AtariBinaryFormatInfo(TAtariBinaryExportFormat AFormat)
{
    using enum TAtariBinaryExportFormat;
    using enum TAtariGraphicsMode;
    using enum TAtariBinaryExportProfile;
    switch (AFormat) {
    case abfGr7: return {"gr7", "Atari Graphics 7", ".gr7", agmFourColorWide, 160, 96, 40, abpRaw};
    case abfGr8: return {"gr8", "Atari Graphics 8", ".gr8", agmMonoHires, 320, 192, 40, abpRaw};
    case abfGr9: return {"gr9", "Atari Graphics 9", ".gr9", agmGtiaSixteenShades, 80, 192, 40, abpRaw};
    case abfG10: return {"g10", "Atari Graphics 10", ".g10", agmGtiaNineColor, 80, 192, 40, abpColors};
    case abfG11: return {"g11", "Atari Graphics 11", ".g11", agmGtiaSixteenColors, 80, 192, 40, abpRaw};
    case abfMic: return {"mic", "Atari MIC", ".mic", agmFourColorWide, 0, 240, 0, abpColors};
    case abfMchG2fShort: return {"mch_g2f_short", "Graph2Font MCH", ".mch", agmMonoHires, 0, 240, 0, abpColors};
    case abfMchBitmap:
        return {"mch_bitmap", "MCH raster (raw, not G2F)", ".mchraw", agmMonoHires, 0, 0, 0, abpRaw};
    case abfAtrView:
        return {"atrview", "Atari FontMaker ATRVIEW", ".atrview", agmFiveColorChar, 0, 0, 0, abpColors};
    }
    return {};
}

TAtariBinaryExportOptions DefaultAtariBinaryExportOptions(TAtariBinaryExportFormat AFormat)
{
    const TAtariBinaryFormatDescriptor descriptor = AtariBinaryFormatInfo(AFormat);
    TAtariBinaryExportOptions options;
    options.Format = AFormat;
    options.Profile = descriptor.DefaultProfile;
    // MIC, for example, has no fixed width but a height of 240, so it starts at 40 bytes by 240
    // lines; the raw MCH raster starts at 40 by 192.
    options.TargetRowBytes = descriptor.ExpectedRowBytes != 0 ? descriptor.ExpectedRowBytes : 40;
    options.TargetHeight = descriptor.ExpectedHeight != 0 ? descriptor.ExpectedHeight : 192;
    options.RepeatProportionalLines = true;
    options.PadSourceArea = true;
    return options;
}

// Gives the number of output lines written for each source line. Repetition needs a payload with
// proportional pixels, the option switched on and one of the four formats below; otherwise lines
// go out once. The result is at least 1, so callers can divide by it.
std::int32_t ExportLineRepeatFactor(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions)
{
    using enum TAtariBinaryExportFormat;
    const bool repeating = AOptions.Format == abfG10 || AOptions.Format == abfG11 || AOptions.Format == abfMic ||
                           AOptions.Format == abfMchG2fShort;
    if (!APayload.ProportionalPixels || !AOptions.RepeatProportionalLines || !repeating) return 1;
    const std::int32_t aspect = GetAtariGraphicsModeInfo(APayload.GraphicsMode).PixelAspectX;
    return aspect > 0 ? aspect : 1;
}

std::int32_t ExportSourceRowBytes(const TAtariBinaryExportOptions& AOptions)
{
    // Zero means that the area follows the target width, which leaves nothing to crop or pad
    // horizontally.
    return AOptions.SourceRowBytes != 0 ? AOptions.SourceRowBytes : AOptions.TargetRowBytes;
}

std::int32_t ExportSourceHeight(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions)
{
    if (AOptions.SourceHeight != 0) return AOptions.SourceHeight;
    // Rounds up so that the source lines cover the whole target. For 240 output lines and a factor
    // of 4 this gives 60; for 10 lines it gives 3, and the last one is shown in part.
    return atari_binary_export_cpp::ClampToInt32(
        atari_binary_export_cpp::CeilDiv(AOptions.TargetHeight, ExportLineRepeatFactor(APayload, AOptions)));
}

std::int32_t ExportTargetPixelWidth(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions)
{
    // At 8 pixels per byte, a 40-byte target is 320 pixels wide.
    return atari_binary_export_cpp::ClampToInt32(
        std::int64_t(PixelsPerPackedByte(PixelPackingForMode(APayload.GraphicsMode))) * AOptions.TargetRowBytes);
}

// Adapts sizes to the image and replaces any source area chosen before. Format and
// RepeatProportionalLines must already be set, because the heights below depend on them. Image
// sizes are taken first, format rules then override the height, and the source area comes last,
// since it is derived from the final target.
void FitAtariBinaryExportOptions(TAtariBinaryExportOptions& AOptions, const TAtariExportPayload& APayload)
{
    using enum TAtariBinaryExportFormat;
    // An image width that the formats cannot hold leaves a valid earlier choice in place; 40 is
    // the last resort.
    if (atari_binary_export_cpp::IsTargetRowBytes(APayload.RowBytes)) AOptions.TargetRowBytes = APayload.RowBytes;
    else if (!atari_binary_export_cpp::IsTargetRowBytes(AOptions.TargetRowBytes)) AOptions.TargetRowBytes = 40;
    if (APayload.Height >= 1 && APayload.Height <= 240) AOptions.TargetHeight = APayload.Height;
    else if (AOptions.TargetHeight < 1 || AOptions.TargetHeight > 240) AOptions.TargetHeight = 192;

    const std::int64_t aspect = GetAtariGraphicsModeInfo(APayload.GraphicsMode).PixelAspectX;
    // Here the payload height counts pixel rows, and each covers several output lines. With an
    // aspect of 4, 48 rows need 192 lines, while 96 rows would need 384 and are capped at 240.
    if ((AOptions.Format == abfG10 || AOptions.Format == abfG11 || AOptions.Format == abfMic) &&
        APayload.ProportionalPixels)
        AOptions.TargetHeight = static_cast<std::int32_t>(std::min<std::int64_t>(aspect * APayload.Height, 240));
    if (AOptions.Format == abfMchG2fShort) AOptions.TargetHeight = 240;
    // Rounds up to whole blocks of eight lines: 100 becomes 13 * 8 = 104.
    if (AOptions.Format == abfMchBitmap)
        AOptions.TargetHeight = std::min(240, static_cast<std::int32_t>(
                                                  atari_binary_export_cpp::CeilDiv(AOptions.TargetHeight, 8) * 8));

    AOptions.SourceByteOffset = 0;
    AOptions.SourceLineOffset = 0;
    // These sizes are now explicit instead of zero, so a later change of the target crops or pads
    // this area; the area no longer follows the target.
    AOptions.SourceRowBytes = AOptions.TargetRowBytes;
    AOptions.SourceHeight = static_cast<std::int32_t>(
        atari_binary_export_cpp::CeilDiv(AOptions.TargetHeight, ExportLineRepeatFactor(APayload, AOptions)));
}

TAtariBinaryExportFormat DefaultAtariBinaryExportFormat(const TAtariExportPayload& APayload)
{
    using enum TAtariBinaryExportFormat;
    using enum TAtariGraphicsMode;
    // Character data wins over the graphics mode, since the Graph2Font format is the choice here
    // that validation does not warn about for dropping it.
    if (APayload.HasCharacterData) return abfMchG2fShort;
    switch (APayload.GraphicsMode) {
    // GR7 fails validation without proportional pixels, so such four-colour screens go to MIC.
    case agmFourColorWide: return APayload.ProportionalPixels ? abfGr7 : abfMic;
    case agmGtiaNineColor: return abfG10;
    case agmGtiaSixteenShades: return abfGr9;
    case agmGtiaSixteenColors: return abfG11;
    // A mode other than agmMonoHires that ends up here gets a graphics_mode error from validation.
    default: return abfGr8;
    }
}

// Checks everything and returns the full list instead of stopping at the first problem. An error
// makes the build functions throw; a warning tells what the file will lose or how its geometry
// will change.
TAtariExportIssues ValidateAtariBinaryExport(const TAtariExportPayload& APayload,
                                             const TAtariBinaryExportOptions& AOptions)
{
    using enum TAtariBinaryExportFormat;
    using enum TAtariGraphicsMode;
    using enum TAtariExportIssueSeverity;
    TAtariExportIssues issues;
    auto add = [&issues](TAtariExportIssueSeverity severity, const char* code, std::string text) {
        issues.push_back({severity, code, std::move(text)});
    };
    const TAtariExportPayload& p = APayload;
    const TAtariBinaryExportOptions& o = AOptions;
    const TAtariBinaryFormatDescriptor descriptor = AtariBinaryFormatInfo(o.Format);

    // ATRVIEW stores the character screen and its sets, not the packed image, so this branch
    // returns before the raster checks. A payload without a usable raster can still pass.
    if (o.Format == abfAtrView) {
        const bool characterMode = p.GraphicsMode == agmFiveColorChar || p.GraphicsMode == agmHiresChar;
        if (!p.HasCharacterData || !characterMode)
            add(aeisError, "atrview_character_mode",
                AppMessageText("ATRVIEW wymaga ekranu znakowego hires albo 5-kolor."));
        // More screen bytes than width times height are accepted; fewer are an error. The size
        // test is reached with positive dimensions, so its unsigned cast cannot wrap.
        if (p.CharacterScreenWidth <= 0 || p.CharacterScreenHeight <= 0 ||
            p.CharacterScreenData.size() <
                static_cast<std::uint64_t>(std::int64_t(p.CharacterScreenWidth) * p.CharacterScreenHeight))
            add(aeisError, "atrview_character_data", AppMessageText("Dane ekranu znakowego sa niekompletne."));
        if (p.CharacterSets.empty() || p.CharacterSets.size() > AtrViewMaxCharacterSets)
            add(aeisError, "atrview_charset_count",
                AppMessageTextFmt("ATRVIEW obsluguje od 1 do %d charsetow. Aktualnie: %d.",
                                  {AtrViewMaxCharacterSets, p.CharacterSets.size()}));
        if (p.HasDli) add(aeisWarning, "dli_omitted", AppMessageText("ATRVIEW nie przechowuje zmian rejestrow DLI."));
        if (p.HasPmg)
            add(aeisWarning, "pmg_omitted", AppMessageText("ATRVIEW nie przechowuje warstwy Player/Missile Graphics."));
        if (p.HasOverscan)
            add(aeisWarning, "overscan_omitted",
                AppMessageText("ATRVIEW zapisuje ekran znakowy bez obramowania overscanu."));
        return issues;
    }

    // These are the effective values, with zero source sizes already replaced. They are 64-bit so
    // that the sums and products below do not overflow.
    const std::int64_t w = ExportSourceRowBytes(o);
    const std::int64_t h = ExportSourceHeight(p, o);
    const std::int64_t f = ExportLineRepeatFactor(p, o);
    const std::int64_t expectedPacked = std::int64_t(p.RowBytes) * p.Height;
    const bool whole = atari_binary_export_cpp::PackedRasterIsWhole(p);
    const bool colors = o.Profile == TAtariBinaryExportProfile::abpColors;

    if (atari_binary_export_cpp::IsGrFormat(o.Format) && p.GraphicsMode != descriptor.GraphicsMode)
        add(aeisError, "graphics_mode",
            AppMessageTextFmt(
                "%s wymaga trybu %s, a ekran uzywa trybu %s.",
                {descriptor.DisplayName, GraphicsModeText(descriptor.GraphicsMode), GraphicsModeText(p.GraphicsMode)}));
    // A row size of zero has its own message below, so it is not reported as a wrong byte count as
    // well.
    if (p.RowBytes != 0 && static_cast<std::int64_t>(p.PackedPixels.size()) != expectedPacked)
        add(aeisError, "packed_size",
            AppMessageTextFmt("Spakowany obraz ma %d bajtow zamiast oczekiwanych %d.",
                              {p.PackedPixels.size(), expectedPacked}));
    if (p.RowBytes == 0)
        add(aeisError, "row_alignment",
            AppMessageText("Szerokosc obrazu nie konczy sie na granicy pelnego bajtu Atari."));
    if (!atari_binary_export_cpp::IsTargetRowBytes(o.TargetRowBytes))
        add(aeisError, "target_row_bytes",
            AppMessageTextFmt("Szerokosc wyjscia musi wynosic 32, 40 albo 48 bajtow na linie. Aktualnie: %d.",
                              {o.TargetRowBytes}));
    if (o.TargetHeight < 1 || o.TargetHeight > 240)
        add(aeisError, "target_height",
            AppMessageTextFmt("Wysokosc wyjscia musi miescic sie w zakresie 1..240 linii. Aktualnie: %d.",
                              {o.TargetHeight}));
    if (o.SourceByteOffset < 0)
        add(aeisError, "source_x", AppMessageText("Pozycja X obszaru zrodlowego nie moze byc ujemna."));
    if (o.SourceLineOffset < 0)
        add(aeisError, "source_y", AppMessageText("Pozycja Y obszaru zrodlowego nie moze byc ujemna."));
    // Zero has been replaced by the target width, so this catches a negative source width or a
    // target that is itself below 1.
    if (w < 1)
        add(aeisError, "source_width",
            AppMessageText("Szerokosc obszaru zrodlowego musi wynosic co najmniej jeden bajt."));
    if (h < 1)
        add(aeisError, "source_height",
            AppMessageText("Wysokosc obszaru zrodlowego musi wynosic co najmniej jedna linie."));
    if (o.Format == abfMchG2fShort && o.TargetHeight != 240)
        add(aeisError, "mch_g2f_height", AppMessageText("Graph2Font MCH wymaga dokladnie 240 linii wyjscia."));
    // RasterToMchRaw would throw on such a height; reporting it here puts it in the list with the
    // other issues.
    if (o.Format == abfMchBitmap && o.TargetHeight % 8 != 0)
        add(aeisError, "mch_height_alignment",
            AppMessageText("MCH bitmap wymaga wysokosci bedacej wielokrotnoscia 8 linii."));
    // Of the raster formats, this one alone takes PMG data, so its blocks must be complete. The
    // memory size has to match exactly: 1024 bytes for resolution 0 and 2048 for 1. The register
    // block may be longer than needed.
    if (o.Format == abfMchG2fShort && p.HasPmg) {
        if (p.PmgRegisters.size() < AtariPmgRegisterBlockSize)
            add(aeisError, "mch_pmg_registers",
                AppMessageTextFmt("Graph2Font MCH wymaga %d bajtow ustawien PMG. Dostepne: %d.",
                                  {AtariPmgRegisterBlockSize, p.PmgRegisters.size()}));
        if (p.PmgResolution == 0 && p.PmgMemory.size() != 1024)
            add(aeisError, "mch_pmg_memory",
                AppMessageTextFmt("PMG double-line wymaga bloku 1024 bajtow. Dostepne: %d.", {p.PmgMemory.size()}));
        else if (p.PmgResolution == 1 && p.PmgMemory.size() != 2048)
            add(aeisError, "mch_pmg_memory",
                AppMessageTextFmt("PMG single-line wymaga bloku 2048 bajtow. Dostepne: %d.", {p.PmgMemory.size()}));
        if (p.PmgResolution > 1)
            add(aeisError, "mch_pmg_resolution",
                AppMessageTextFmt("Nieprawidlowa rozdzielczosc PMG: %d.", {p.PmgResolution}));
    }
    // GR7 and GR9 make opposite demands: the first requires proportional pixels, the second
    // rejects them.
    if (o.Format == abfGr7 && !p.ProportionalPixels)
        add(aeisError, "gr7_scanlines",
            AppMessageText("GR7 wymaga proporcjonalnego trybu ANTIC $0D z podwojna wysokoscia linii."));
    if (o.Format == abfGr9 && p.ProportionalPixels)
        add(aeisError, "scanline_mode",
            AppMessageTextFmt("%s wymaga jednej linii obrazu na linie zrodlowa.", {descriptor.DisplayName}));
    if (o.Format == abfG10 && !colors)
        add(aeisError, "g10_colors_required",
            AppMessageText("G10 wymaga dziewieciu rejestrow kolorow GTIA na koncu pliku."));
    if (o.Format == abfMic && p.GraphicsMode == agmGtiaNineColor)
        add(aeisWarning, "mic_gtia_colors_limited",
            AppMessageText(
                "MIC zapisuje tylko rejestry 712, 708, 709 i 710; nie zachowuje pelnej palety GTIA 9 kolorow."));
    // AppendColorBytes has no case for these formats, so accepting the colour profile would
    // produce a file without the colours that were asked for.
    if (colors && (o.Format == abfGr9 || o.Format == abfG11 || o.Format == abfMchBitmap)) {
        const std::string key = UpperAsciiText(descriptor.Key);
        add(aeisError, "color_profile_not_confirmed",
            AppMessageTextFmt("Kolejnosc dodatkowych rejestrow kolorow w plikach %s nie zostala jeszcze potwierdzona.",
                              {key}));
    }
    // Comparing areas makes sense only for a complete image; a broken one already has an error
    // above.
    if (whole) {
        const std::int64_t target = o.TargetRowBytes;
        const std::int64_t targetHeight = o.TargetHeight;
        // Cropping and padding can both apply. An area of 40 bytes by 100 lines with f = 2, sent
        // to 32 bytes by 240 lines, loses 8 bytes per row and gains 40 empty lines.
        if (target < w || targetHeight < f * h)
            add(aeisWarning, "geometry_cropped",
                AppMessageTextFmt("Wybrany obszar %d x %d zostanie przyciety do %d x %d bajtow/linii.",
                                  {w, f * h, o.TargetRowBytes, o.TargetHeight}));
        if (w < target || f * h < targetHeight) {
            if (o.PadSourceArea)
                add(aeisWarning, "geometry_padded",
                    AppMessageTextFmt("Wybrany obszar %d x %d zostanie dopelniony zerami do %d x %d bajtow/linii.",
                                      {w, f * h, o.TargetRowBytes, o.TargetHeight}));
            else
                add(aeisWarning, "padding_disabled",
                    AppMessageText(
                        "Dopelnianie jest wylaczone. Plik bedzie mial niestandardowy rozmiar i nie bedzie zgodny z "
                        "wybranym formatem."));
        }
        // This concerns the image edge, not the target size: an offset of 8 and a width of 40 end
        // at byte 48, past a 40-byte row, even when the target is 40 wide.
        if (p.RowBytes < o.SourceByteOffset + w || p.Height < o.SourceLineOffset + h) {
            if (o.PadSourceArea)
                add(aeisWarning, "source_outside",
                    AppMessageText("Czesc obszaru zrodlowego lezy poza obrazem i zostanie dopelniona zerami."));
            else
                add(aeisWarning, "source_outside_no_padding",
                    AppMessageText(
                        "Czesc obszaru lezy poza obrazem i nie zostanie zapisana. Plik nie bedzie zgodny z wybranym "
                        "formatem."));
        }
    }
    // From here on the warnings name content that the format leaves out. They do not block the
    // export.
    if (p.HasDli && o.Format != abfMchG2fShort)
        add(aeisWarning, "dli_omitted", AppMessageText("Format zapisuje bazowe kolory, ale nie zapisuje zmian DLI."));
    if (!colors && o.Format == abfG11)
        add(aeisWarning, "g11_luminance_omitted",
            AppMessageText("G11 zapisuje indeksy barw w rastrze, ale nie przechowuje wspolnej luminancji COLBK."));
    // MIC is excluded because it writes four registers under either profile, and G11 because it
    // has its own warning above.
    if (!colors && o.Format != abfMic && o.Format != abfG11)
        add(aeisWarning, "colors_omitted",
            AppMessageText("Profil raw zapisuje wylacznie pamiec obrazu, bez bazowych rejestrow kolorow."));
    if (p.HasPmg && o.Format != abfMchG2fShort)
        add(aeisWarning, "pmg_omitted",
            AppMessageText("Format zapisuje playfield bez warstwy Player/Missile Graphics."));
    if (p.HasCharacterData && o.Format != abfMchG2fShort)
        add(aeisWarning, "character_data_omitted",
            AppMessageText("Format bitmapowy nie zapisuje mapy ekranu ani charsetow."));
    if (p.HasOverscan)
        add(aeisWarning, "overscan_omitted",
            AppMessageText("Format zapisuje dane playfieldu bez obramowania overscanu."));
    return issues;
}

// An empty list or one with warnings alone gives false, the same condition under which
// RaiseIfErrors does not throw.
bool HasAtariExportErrors(const TAtariExportIssues& AIssues)
{
    return std::any_of(AIssues.begin(), AIssues.end(), [](const TAtariExportIssue& issue) {
        return issue.Severity == TAtariExportIssueSeverity::aeisError;
    });
}

// Gives the raster before any reordering or colour bytes. For ATRVIEW options validation skips the
// raster geometry, so the checks inside BuildRaster are the ones that apply.
TAtariExportRaster BuildAtariExportRaster(const TAtariExportPayload& APayload,
                                          const TAtariBinaryExportOptions& AOptions)
{
    atari_binary_export_cpp::RaiseIfErrors(ValidateAtariBinaryExport(APayload, AOptions));
    return atari_binary_export_cpp::BuildRaster(APayload, AOptions);
}

std::vector<std::uint8_t> BuildAtariBinaryExportData(const TAtariExportPayload& APayload,
                                                     const TAtariBinaryExportOptions& AOptions)
{
    using enum TAtariBinaryExportFormat;
    atari_binary_export_cpp::RaiseIfErrors(ValidateAtariBinaryExport(APayload, AOptions));
    if (AOptions.Format == abfAtrView) return WriteAtrViewDocument(APayload);

    TAtariExportRaster raster = atari_binary_export_cpp::BuildRaster(APayload, AOptions);
    std::vector<std::uint8_t> data;
    if (AOptions.Format == abfMchG2fShort) {
        // The GTIA test comes first, so a GTIA screen that also has PMG gets gmvFull, not
        // gmvMedium.
        TGraph2FontMchVariant variant = TGraph2FontMchVariant::gmvShort;
        if (atari_binary_export_cpp::IsGtiaMode(APayload.GraphicsMode)) variant = TGraph2FontMchVariant::gmvFull;
        else if (APayload.HasPmg) variant = TGraph2FontMchVariant::gmvMedium;
        data = WriteGraph2FontMch(APayload, AOptions, raster.Data, variant, raster.RowBytes);
    } else if (AOptions.Format == abfMchBitmap) {
        // BuildRaster does not shrink this format even with padding off, so the height is still
        // the validated multiple of 8.
        data = RasterToMchRaw(raster.Data, raster.RowBytes, raster.Height);
    } else {
        data = std::move(raster.Data);
    }
    atari_binary_export_cpp::AppendColorBytes(data, APayload, AOptions);
    return data;
}

void WriteAtariBinaryExportFile(const std::filesystem::path& AFileName, const TAtariExportPayload& APayload,
                                const TAtariBinaryExportOptions& AOptions)
{
    // The bytes are complete before the writer is called, so an export that fails validation
    // leaves an existing file as it was.
    WriteFileAtomic(AFileName, BuildAtariBinaryExportData(APayload, AOptions));
}

// Moves bytes without changing them, so the result has the size of the input. Throws if the length
// does not fit the geometry.
std::vector<std::uint8_t> RasterToMchRaw(std::span<const std::uint8_t> ARaster, std::int32_t ARowBytes,
                                         std::int32_t AHeight)
{
    atari_binary_export_cpp::CheckMchGeometry(ARaster.size(), ARowBytes, AHeight);
    std::vector<std::uint8_t> data(ARaster.size());
    for (std::int32_t line = 0; line < AHeight; ++line)
        for (std::int32_t column = 0; column < ARowBytes; ++column)
            data[atari_binary_export_cpp::MchRawIndex(line, column, ARowBytes)] =
                ARaster[static_cast<std::size_t>(line) * static_cast<std::size_t>(ARowBytes) +
                        static_cast<std::size_t>(column)];
    return data;
}

// The inverse of RasterToMchRaw: both use MchRawIndex with the sides swapped, so a round trip with
// the same geometry restores the bytes. A change to that index must suit both.
std::vector<std::uint8_t> MchRawToRaster(std::span<const std::uint8_t> AData, std::int32_t ARowBytes,
                                         std::int32_t AHeight)
{
    atari_binary_export_cpp::CheckMchGeometry(AData.size(), ARowBytes, AHeight);
    std::vector<std::uint8_t> raster(AData.size());
    for (std::int32_t line = 0; line < AHeight; ++line)
        for (std::int32_t column = 0; column < ARowBytes; ++column)
            raster[static_cast<std::size_t>(line) * static_cast<std::size_t>(ARowBytes) +
                   static_cast<std::size_t>(column)] =
                AData[atari_binary_export_cpp::MchRawIndex(line, column, ARowBytes)];
    return raster;
}

} // namespace orvik

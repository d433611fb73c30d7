/*
 * Checks the export of packed Atari rasters to picture files, from the choice of options to the
 * bytes on disk. Source images are computed from line and column, so the tests can work out any
 * expected output line again instead of storing it. Options start from the defaults of a format,
 * are fitted to the payload where a test needs it, and then go through validation, building or
 * writing. Building and writing refuse options that have errors, while warnings let them pass. The
 * tests share helper functions but no state.
 */
#include "exchange/AtariBinaryExport.h"

#include "exchange/ExchangeTestSupport.h"
#include "model/AtariPixelPacking.h"
#include "model/PixelImage.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orvik::atari_binary_export_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;
using enum TAtariGraphicsMode;
using enum TAtariBinaryExportFormat;
using enum TAtariBinaryExportProfile;

// Neighbouring bytes differ, so a shift by one line or column shows: (1, 0) gives 4 and (0, 1)
// gives 6. Values do repeat further apart, (5, 0) and (0, 3) both giving 16, and they wrap at 256.
// Whole lines are therefore compared where the position matters.
std::uint8_t LineByte(int line, int column) { return static_cast<std::uint8_t>(line * 3 + column * 5 + 1); }

// A whole packed raster whose byte (line, column) is LineByte, with distinct colour registers.
TAtariExportPayload Bitmap(TAtariGraphicsMode mode, int rowBytes, int height, bool proportional = false)
{
    return test::BitmapPayload(mode, rowBytes, height, proportional, LineByte);
}

// The options are not fitted to any payload, so sizes stay at the defaults of the format until a
// test calls the fitting function or sets them.
TAtariBinaryExportOptions Options(TAtariBinaryExportFormat format, TAtariBinaryExportProfile profile)
{
    TAtariBinaryExportOptions o = DefaultAtariBinaryExportOptions(format);
    o.Profile = profile;
    return o;
}

// The order of the issues is kept, so comparing the result checks their sequence as well as their
// presence.
std::vector<std::string> Codes(const TAtariExportIssues& issues)
{
    std::vector<std::string> codes;
    for (const auto& issue : issues) codes.push_back(issue.Code);
    return codes;
}

// Returns the text of the first issue with this code, or a marker that matches no expected
// message.
std::string MessageFor(const TAtariExportIssues& issues, const std::string& code)
{
    for (const auto& issue : issues)
        if (issue.Code == code) return issue.MessageText;
    return "<none>";
}

TEST(AtariBinaryExport, FittingAdaptsTargetAndSourceToThePayload)
{
    // The first numbers describe the image, the last three the options expected after fitting. The
    // source width has no column because it must equal the target width.
    struct Case {
        const char* Name;
        TAtariBinaryExportFormat Format;
        TAtariGraphicsMode Mode;
        int RowBytes, Height;
        bool Proportional;
        int TargetRowBytes, TargetHeight, SourceHeight;
    };
    // The target height is the image height times the line repeat, within the limits of the
    // format. MIC turns 96 proportional lines into 192. G10 would need 70 * 4 = 280 lines, is held
    // at 240 and so reads only 60 from the source. The G2F form is fixed at 240, which takes 120
    // source lines at two each although the image has 100. A width of 0 and a height of 300 cannot
    // be used, so 40 and 192 stay.
    const Case cases[] = {
        {"mic doubles proportional lines", abfMic, agmFourColorWide, 40, 96, true, 40, 192, 96},
        {"g10 repeats four times, at most 240", abfG10, agmGtiaNineColor, 40, 70, true, 40, 240, 60},
        {"gr7 never repeats", abfGr7, agmFourColorWide, 40, 96, true, 40, 96, 96},
        {"mch is always 240 lines", abfMchG2fShort, agmFourColorWide, 32, 100, true, 32, 240, 120},
        {"mch raw rounds up to 8 lines", abfMchBitmap, agmMonoHires, 48, 100, false, 48, 104, 104},
        {"odd width and tall image keep defaults", abfGr8, agmMonoHires, 0, 300, false, 40, 192, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TAtariExportPayload payload = Bitmap(c.Mode, c.RowBytes, c.Height, c.Proportional);
        TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(c.Format);
        // Starts away from zero to show that fitting also moves the source area back to the left
        // edge.
        options.SourceByteOffset = 5;
        FitAtariBinaryExportOptions(options, payload);
        EXPECT_EQ(options.TargetRowBytes, c.TargetRowBytes);
        EXPECT_EQ(options.TargetHeight, c.TargetHeight);
        EXPECT_EQ(options.SourceRowBytes, c.TargetRowBytes);
        EXPECT_EQ(options.SourceHeight, c.SourceHeight);
        EXPECT_EQ(options.SourceByteOffset, 0);
    }
}

TEST(AtariBinaryExport, DefaultFormatFollowsModeAndCharacterData)
{
    struct Case {
        TAtariGraphicsMode Mode;
        bool Proportional, Characters;
        TAtariBinaryExportFormat Expected;
    };
    // For four colours the proportional flag decides between Graphics 7 and MIC. For the character
    // mode it is the presence of character data that moves the choice from Graphics 8 to the G2F
    // form.
    const Case cases[] = {
        {agmFourColorWide, true, false, abfGr7},      {agmFourColorWide, false, false, abfMic},
        {agmGtiaNineColor, false, false, abfG10},     {agmGtiaSixteenShades, false, false, abfGr9},
        {agmGtiaSixteenColors, false, false, abfG11}, {agmMonoHires, false, false, abfGr8},
        {agmFiveColorChar, false, false, abfGr8},     {agmFiveColorChar, false, true, abfMchG2fShort},
    };
    for (const Case& c : cases) {
        TAtariExportPayload payload = Bitmap(c.Mode, 40, 8, c.Proportional);
        payload.HasCharacterData = c.Characters;
        EXPECT_EQ(DefaultAtariBinaryExportFormat(payload), c.Expected) << static_cast<int>(c.Mode);
    }
}

TEST(AtariBinaryExport, ValidationListsEveryIssueInOrder)
{
    using Change = std::function<void(TAtariExportPayload&, TAtariBinaryExportOptions&)>;
    // Apply bends a payload and options that are otherwise in order, and Codes lists all issues
    // expected from that, in sequence.
    struct Case {
        const char* Name;
        TAtariBinaryExportFormat Format;
        TAtariBinaryExportProfile Profile;
        TAtariGraphicsMode Mode;
        bool Proportional;
        Change Apply;
        std::vector<std::string> Codes;
    };
    const Change none = [](TAtariExportPayload&, TAtariBinaryExportOptions&) {};
    const std::vector<Case> cases = {
        {"clean gr8 with colours", abfGr8, abpColors, agmMonoHires, false, none, {}},
        {"raw gr8", abfGr8, abpRaw, agmMonoHires, false, none, {"colors_omitted"}},
        {"g10 needs colours", abfG10, abpRaw, agmGtiaNineColor, false, none, {"g10_colors_required", "colors_omitted"}},
        {"gr7 of a mono, unproportional screen", abfGr7, abpColors, agmMonoHires, false, none,
         {"graphics_mode", "gr7_scanlines"}},
        {"gr9 of a proportional screen with colours", abfGr9, abpColors, agmGtiaSixteenShades, true, none,
         {"scanline_mode", "color_profile_not_confirmed"}},
        {"g11 raw keeps no luminance", abfG11, abpRaw, agmGtiaSixteenColors, false, none, {"g11_luminance_omitted"}},
        {"mic of nine colours", abfMic, abpColors, agmGtiaNineColor, false, none, {"mic_gtia_colors_limited"}},
        {"bad target size does not stop the checks", abfGr8, abpColors, agmMonoHires, false,
         [](TAtariExportPayload& p, TAtariBinaryExportOptions& o) {
             // The fitted source area is still 40 x 192, so a target of 36 x 0 is also reported as
             // cropping: wrong sizes do not end the validation early.
             o.TargetRowBytes = 36;
             o.TargetHeight = 0;
             p.HasPmg = true;
         },
         {"target_row_bytes", "target_height", "geometry_cropped", "pmg_omitted"}},
        {"negative source corner", abfGr8, abpColors, agmMonoHires, false,
         [](TAtariExportPayload&, TAtariBinaryExportOptions& o) {
             o.SourceByteOffset = -1;
             o.SourceLineOffset = -1;
         },
         {"source_x", "source_y"}},
        {"unaligned width", abfMic, abpColors, agmFourColorWide, false,
         [](TAtariExportPayload& p, TAtariBinaryExportOptions&) { p.RowBytes = 0; }, {"row_alignment"}},
        {"packed length off", abfMic, abpColors, agmFourColorWide, false,
         [](TAtariExportPayload& p, TAtariBinaryExportOptions&) { p.PackedPixels.pop_back(); }, {"packed_size"}},
        {"mch raw height not on 8 lines", abfMchBitmap, abpRaw, agmMonoHires, false,
         [](TAtariExportPayload&, TAtariBinaryExportOptions& o) { o.TargetHeight = 100; },
         {"mch_height_alignment", "geometry_cropped", "colors_omitted"}},
        {"mch g2f needs 240 lines and whole PMG data", abfMchG2fShort, abpColors, agmMonoHires, false,
         [](TAtariExportPayload& p, TAtariBinaryExportOptions& o) {
             // Several faults at once. A height of 200 is wrong for the format and also crops the
             // 240 fitted source lines, which themselves reach past the 192 lines of the image. 21
             // registers are one short of the 22 that pass in the next row.
             o.TargetHeight = 200;
             p.HasPmg = true;
             p.PmgRegisters.assign(21, 0);
             p.PmgResolution = 1;
             p.PmgMemory.assign(1024, 0);
         },
         {"mch_g2f_height", "mch_pmg_registers", "mch_pmg_memory", "geometry_cropped", "source_outside"}},
        {"unknown PMG resolution", abfMchG2fShort, abpColors, agmMonoHires, false,
         [](TAtariExportPayload& p, TAtariBinaryExportOptions& o) {
             // The register count and the height are right here, leaving the resolution as the
             // only PMG issue. The source area of 240 lines still reaches past the image.
             o.TargetHeight = 240;
             p.HasPmg = true;
             p.PmgRegisters.assign(22, 0);
             p.PmgResolution = 2;
         },
         {"mch_pmg_resolution", "source_outside"}},
        {"area larger than the target and the image", abfGr8, abpColors, agmMonoHires, false,
         [](TAtariExportPayload&, TAtariBinaryExportOptions& o) {
             // One area can be wrong in both directions: 48 bytes are more than the 40 of the
             // target and of the image, while 100 lines are fewer than the 192 to be filled.
             o.SourceRowBytes = 48;
             o.SourceHeight = 100;
         },
         {"geometry_cropped", "geometry_padded", "source_outside"}},
        {"no padding past the image", abfGr8, abpColors, agmMonoHires, false,
         [](TAtariExportPayload&, TAtariBinaryExportOptions& o) {
             o.PadSourceArea = false;
             o.SourceHeight = 100;
             o.SourceLineOffset = 150;
         },
         {"padding_disabled", "source_outside_no_padding"}},
        {"what a bitmap format drops", abfGr8, abpColors, agmMonoHires, false,
         [](TAtariExportPayload& p, TAtariBinaryExportOptions&) {
             p.HasDli = p.HasPmg = p.HasCharacterData = p.HasOverscan = true;
         },
         {"dli_omitted", "pmg_omitted", "character_data_omitted", "overscan_omitted"}},
        {"atrview of a bitmap runs only its own checks", abfAtrView, abpColors, agmMonoHires, false,
         [](TAtariExportPayload& p, TAtariBinaryExportOptions& o) {
             // The width of 36 brings no issue here, although it did for Graphics 8 above, because
             // the raster size checks are not run for ATRVIEW.
             o.TargetRowBytes = 36;
             p.HasDli = p.HasPmg = p.HasOverscan = true;
         },
         {"atrview_character_mode", "atrview_character_data", "atrview_charset_count", "dli_omitted", "pmg_omitted",
          "overscan_omitted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TAtariExportPayload payload = Bitmap(c.Mode, 40, 192, c.Proportional);
        TAtariBinaryExportOptions options = Options(c.Format, c.Profile);
        // Fitting comes before the change; the other way round it would replace the sizes and
        // offsets that the row has just set.
        FitAtariBinaryExportOptions(options, payload);
        c.Apply(payload, options);
        const TAtariExportIssues issues = ValidateAtariBinaryExport(payload, options);
        EXPECT_EQ(Codes(issues), c.Codes);
        // Works out from the severities whether an error is present, so the helper under test is
        // checked against the list itself and not against another column of the table.
        const bool errors = std::any_of(issues.begin(), issues.end(), [](const TAtariExportIssue& i) {
            return i.Severity == TAtariExportIssueSeverity::aeisError;
        });
        EXPECT_EQ(HasAtariExportErrors(issues), errors);
    }
}

TEST(AtariBinaryExport, IssueTextsCarryTheirValues)
{
    TAtariExportPayload mono = Bitmap(agmMonoHires, 40, 192);
    TAtariBinaryExportOptions options = Options(abfGr7, abpColors);
    // The target stays at the Graphics 7 default of 40 x 96, so an area of 48 x 100 is too large
    // both ways and the message has to name all four numbers.
    options.SourceRowBytes = 48;
    options.SourceHeight = 100;
    TAtariExportIssues issues = ValidateAtariBinaryExport(mono, options);
    EXPECT_EQ(MessageFor(issues, "graphics_mode"),
              "Atari Graphics 7 wymaga trybu 4 kolory, piksel 2x, a ekran uzywa trybu Mono hires.");
    EXPECT_EQ(MessageFor(issues, "geometry_cropped"), "Wybrany obszar 48 x 100 zostanie przyciety do 40 x 96 bajtow/linii.");

    options = Options(abfMchBitmap, abpColors);
    EXPECT_EQ(MessageFor(ValidateAtariBinaryExport(mono, options), "color_profile_not_confirmed"),
              "Kolejnosc dodatkowych rejestrow kolorow w plikach MCH_BITMAP nie zostala jeszcze potwierdzona.");

    mono.CharacterSets.assign(5, Bytes(1024));
    EXPECT_EQ(MessageFor(ValidateAtariBinaryExport(mono, Options(abfAtrView, abpColors)), "atrview_charset_count"),
              "ATRVIEW obsluguje od 1 do 4 charsetow. Aktualnie: 5.");

    // Building refuses with every error text, warnings left out.
    options = Options(abfG10, abpRaw);
    // Together with the raw profile this gives two errors, joined by a line break in the order of
    // validation. The same options also cause warnings, and those must not appear in the exception
    // text.
    options.TargetRowBytes = 36;
    EXPECT_TRUE(ThrowsMessage<EAtariBinaryExportError>(
        [&] { BuildAtariBinaryExportData(Bitmap(agmGtiaNineColor, 40, 192), options); },
        "Szerokosc wyjscia musi wynosic 32, 40 albo 48 bajtow na linie. Aktualnie: 36.\r\n"
        "G10 wymaga dziewieciu rejestrow kolorow GTIA na koncu pliku."));
    // Asking for the raster alone is refused for the same reasons.
    EXPECT_THROW(BuildAtariExportRaster(Bitmap(agmGtiaNineColor, 40, 192), options), EAtariBinaryExportError);
}

Bytes Line(const Bytes& data, int rowBytes, int line)
{
    return Bytes(data.begin() + line * rowBytes, data.begin() + (line + 1) * rowBytes);
}

// Rebuilds a line of the source image from the formula, so no payload is needed for comparison.
Bytes SourceLine(int line, int rowBytes)
{
    Bytes bytes;
    for (int c = 0; c < rowBytes; ++c) bytes.push_back(LineByte(line, c));
    return bytes;
}

TEST(AtariBinaryExport, FileBytesPerFormatAndProfile)
{
    // Graphics 8 with colours: the raster, then the two luminances.
    TAtariExportPayload mono = Bitmap(agmMonoHires, 40, 192);
    Bytes data = BuildAtariBinaryExportData(mono, Options(abfGr8, abpColors));
    // 40 * 192 = 7680 raster bytes plus 2 colour bytes.
    ASSERT_EQ(data.size(), 7682u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 7680), mono.PackedPixels);
    // The mask keeps bits 1 to 3, the luminance, and drops the hue in the upper half. COLPF2 comes
    // before COLPF1.
    EXPECT_EQ(data[7680], mono.ColorRegisters[TAtariColorRegister::acrCOLPF2] & 0x0E);
    EXPECT_EQ(data[7681], mono.ColorRegisters[TAtariColorRegister::acrCOLPF1] & 0x0E);
    EXPECT_EQ(BuildAtariBinaryExportData(mono, Options(abfGr8, abpRaw)), mono.PackedPixels);

    // MIC of a proportional picture: every line twice, and the four colours even with the raw profile.
    TAtariExportPayload wide = Bitmap(agmFourColorWide, 40, 96, true);
    TAtariBinaryExportOptions options = Options(abfMic, abpRaw);
    FitAtariBinaryExportOptions(options, wide);
    // The raw profile raises no warning about left-out colours, because MIC writes its four
    // colours in any case.
    EXPECT_EQ(Codes(ValidateAtariBinaryExport(wide, options)), std::vector<std::string>{});
    data = BuildAtariBinaryExportData(wide, options);
    // 96 lines written twice make 192, so 7680 bytes and 4 colours.
    ASSERT_EQ(data.size(), 7684u);
    EXPECT_EQ(Line(data, 40, 0), SourceLine(0, 40));
    EXPECT_EQ(Line(data, 40, 1), SourceLine(0, 40));
    EXPECT_EQ(Line(data, 40, 191), SourceLine(95, 40));
    EXPECT_EQ(Bytes(data.end() - 4, data.end()), (Bytes{0x9B, 0x57, 0x68, 0x79})); // COLBK, COLPF0-2

    // Graphics 7 never repeats lines.
    options = Options(abfGr7, abpColors);
    FitAtariBinaryExportOptions(options, wide);
    data = BuildAtariBinaryExportData(wide, options);
    ASSERT_EQ(data.size(), 3844u);
    EXPECT_EQ(Line(data, 40, 1), SourceLine(1, 40));

    // Graphics 10 of a proportional picture: four file lines per picture line and all nine colours.
    TAtariExportPayload nine = Bitmap(agmGtiaNineColor, 40, 48, true);
    options = Options(abfG10, abpColors);
    FitAtariBinaryExportOptions(options, nine);
    data = BuildAtariBinaryExportData(nine, options);
    ASSERT_EQ(data.size(), 7680u + 9u);
    EXPECT_EQ(Line(data, 40, 7), SourceLine(1, 40));
    EXPECT_EQ(Bytes(data.end() - 9, data.end()), Bytes(nine.ColorRegisters.Values.begin(), nine.ColorRegisters.Values.end()));

    // MCH raw: the raster in 8-line column blocks.
    options = Options(abfMchBitmap, abpRaw);
    FitAtariBinaryExportOptions(options, mono);
    data = BuildAtariBinaryExportData(mono, options);
    ASSERT_EQ(data.size(), 7680u);
    EXPECT_EQ(data[1], LineByte(1, 0));
    EXPECT_EQ(data[8], LineByte(0, 1));
    EXPECT_EQ(data[40 * 8], LineByte(8, 0));
}

TEST(AtariBinaryExport, SourceAreaIsCutPaddedOrShrunk)
{
    const TAtariExportPayload mono = Bitmap(agmMonoHires, 40, 192);
    TAtariBinaryExportOptions options = Options(abfGr8, abpRaw);
    options.SourceByteOffset = 8;
    options.SourceLineOffset = 180;
    TAtariExportRaster raster = BuildAtariExportRaster(mono, options);
    EXPECT_EQ(raster.RowBytes, 40);
    EXPECT_EQ(raster.Height, 192);
    ASSERT_EQ(raster.Data.size(), 7680u);
    Bytes expected = SourceLine(180, 40);
    expected.erase(expected.begin(), expected.begin() + 8);
    expected.resize(40, 0);
    EXPECT_EQ(Line(raster.Data, 40, 0), expected);
    EXPECT_EQ(Line(raster.Data, 40, 12), Bytes(40, 0)); // below the image: zeros

    // Without padding only the part on the image is written.
    options.PadSourceArea = false;
    raster = BuildAtariExportRaster(mono, options);
    // Without padding the raster shrinks to the overlap, 40 - 8 = 32 bytes by 192 - 180 = 12
    // lines, and the target size no longer decides.
    EXPECT_EQ(raster.RowBytes, 32);
    EXPECT_EQ(raster.Height, 12);
    const Bytes last = SourceLine(191, 40);
    EXPECT_EQ(Line(raster.Data, 32, 11), Bytes(last.begin() + 8, last.end()));
    EXPECT_EQ(BuildAtariBinaryExportData(mono, options).size(), 32u * 12u);

    // A source area right of the image leaves nothing to write.
    options.SourceByteOffset = 40;
    // Offset 40 is the first byte past a 40-byte line, so the overlap is empty. That gives an
    // empty raster, not an exception.
    raster = BuildAtariExportRaster(mono, options);
    EXPECT_EQ(raster.RowBytes, 0);
    EXPECT_TRUE(raster.Data.empty());

    // A huge area is only read where it meets the image.
    options = Options(abfGr8, abpRaw);
    // The largest value of a 32-bit int: adding anything to it would overflow, and walking through
    // such an area would take far too long. The output is still bounded by the 40 x 192 target.
    options.SourceRowBytes = 0x7FFFFFFF;
    options.SourceHeight = 0x7FFFFFFF;
    raster = BuildAtariExportRaster(mono, options);
    EXPECT_EQ(Line(raster.Data, 40, 191), SourceLine(191, 40));
}

TEST(AtariBinaryExport, MchRawBlockOrder)
{
    Bytes raster(3 * 16);
    for (std::size_t i = 0; i < raster.size(); ++i) raster[i] = static_cast<std::uint8_t>(i);
    const Bytes data = RasterToMchRaw(raster, 3, 16);
    // Band 0, column 0 holds lines 0-7 of column 0, then column 1 ...
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 9), (Bytes{0, 3, 6, 9, 12, 15, 18, 21, 1}));
    EXPECT_EQ(data[24], 24); // band 1 starts with line 8, column 0
    // Converting back must restore the raster, which also covers the positions not checked one by
    // one.
    EXPECT_EQ(MchRawToRaster(data, 3, 16), raster);

    EXPECT_TRUE(ThrowsMessage<EAtariBinaryExportError>([&] { RasterToMchRaw(raster, 0, 16); },
                                                       "Szerokosc wiersza MCH musi byc wieksza od zera."));
    EXPECT_TRUE(ThrowsMessage<EAtariBinaryExportError>([&] { RasterToMchRaw(raster, 3, 12); },
                                                       "Wysokosc MCH musi byc dodatnia wielokrotnoscia 8."));
    // Three bytes by eight lines need 24 bytes, but the raster has 48. Data that is too long is
    // refused, not cut.
    EXPECT_TRUE(ThrowsMessage<EAtariBinaryExportError>([&] { MchRawToRaster(raster, 3, 8); },
                                                       "Dane MCH maja 48 bajtow zamiast oczekiwanych 24."));
}

TEST(AtariBinaryExport, WritingReplacesTheFileOnlyWhenTheExportIsValid)
{
    test::TScratchFolder folder;
    const auto file = folder / "picture.gr8";
    // Existing contents make it visible whether a failed export has touched the file.
    test::WriteFile(file, "old");
    TAtariBinaryExportOptions options = Options(abfGr8, abpColors);
    options.TargetHeight = 0;
    // A target height of 0 is an error, so the call has to throw before it replaces anything.
    EXPECT_THROW(WriteAtariBinaryExportFile(file, Bitmap(agmMonoHires, 40, 192), options), EAtariBinaryExportError);
    EXPECT_EQ(test::ReadFile(file), "old");

    WriteAtariBinaryExportFile(file, Bitmap(agmMonoHires, 40, 192), Options(abfGr8, abpColors));
    // The size is exactly 7680 raster bytes and 2 colours, so nothing of the old contents is left
    // in front or behind.
    EXPECT_EQ(std::filesystem::file_size(file), 7682u);
}

} // namespace
} // namespace orvik::atari_binary_export_tests

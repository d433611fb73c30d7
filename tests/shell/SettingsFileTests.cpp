/*
 * Checks how settings travel between memory and the [Settings] section of an ini file. The lowest
 * tests cover text conversions and lookups in a list of lines; above them stand the readers and
 * writers for editor and workspace settings, and WriteSettingsSection, which puts the finished
 * list into the file. The editor and workspace readers follow different rules for repeated keys
 * and for a missing file, so each has a table of its own. Saves that fail are kept in a store
 * shared by the whole run, which a test has to reset. The last test sends every kind of setting
 * through one file and back.
 */
#include "shell/SettingsFile.h"

#include "model/BrushDefinition.h"
#include "model/DrawingToolPatterns.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "shell/WorkWindowDocking.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvik::settings_file_tests {
namespace {

using TEditorChange = std::function<void(TEditorViewSettings&)>;
using TWorkspaceChange = std::function<void(TAppWorkspaceSettings&)>;

TEST(SettingsText, ColoursAreWrittenAsDollarAndEightDigitsBlueHigh)
{
    // Red sits in the lowest byte, so RGB(0x56, 0x34, 0x12) is the number 0x00123456 and is
    // written as $00123456. The last case shows that the top byte is written and read back as
    // well.
    const std::pair<TColor, const char*> cases[] = {
        {RGBToColor(255, 0, 0), "$000000FF"},
        {RGBToColor(255, 255, 255), "$00FFFFFF"},
        {RGBToColor(0, 0, 0), "$00000000"},
        {RGBToColor(0x56, 0x34, 0x12), "$00123456"},
        {0xABCDEF01u, "$ABCDEF01"},
    };
    for (const auto& [color, text] : cases) {
        EXPECT_EQ(ColorToSettingsText(color), text);
        TColor back = 0;
        ASSERT_TRUE(ParseColorText(text, back)) << text;
        EXPECT_EQ(back, color) << text;
    }
}

TEST(SettingsText, ColoursAreReadInFourForms)
{
    // A "#" is just another hexadecimal prefix here, not the web order, so #FF0000 is blue. Blanks
    // around the text are ignored, and -1 wraps to all 32 bits set.
    const std::pair<const char*, TColor> good[] = {
        {"#FF0000", 0xFF0000},   // same byte order as "$": blue
        {"0x0000FF", 0x0000FF},  {"0X0000ff", 0x0000FF}, {"255", 0x0000FF},
        {"  $00D0D0D0 ", 0xD0D0D0}, {"-1", 0xFFFFFFFF},
    };
    for (const auto& [text, color] : good) {
        // The 7 is a marker: a refused text must leave the variable as it was, which the second
        // loop checks.
        TColor value = 7;
        EXPECT_TRUE(ParseColorText(text, value)) << text;
        EXPECT_EQ(value, color) << text;
    }
    // The refused texts include a prefix without digits, a sign after the prefix, and $100000000,
    // which needs 33 bits.
    for (const char* text : {"", "   ", "red", "#", "0x", "$12G", "#-1", "$100000000", "1 2"}) {
        TColor value = 7;
        EXPECT_FALSE(ParseColorText(text, value)) << text;
        EXPECT_EQ(value, 7u) << text;
    }
}

TEST(SettingsText, IntegersFollowThePlatformConversion)
{
    // Hexadecimal text is taken as a 32-bit pattern, so $FFFFFFFF is -1, while the decimal
    // 2147483648 is out of range. The lowest number is spelled -2147483647 - 1 because 2147483648
    // by itself does not fit an int.
    const std::pair<const char*, std::int32_t> good[] = {
        {"42", 42}, {"+5", 5}, {"-$10", -16}, {"0x1f", 31}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"$FFFFFFFF", -1}, {"$80000000", -2147483647 - 1},
    };
    for (const auto& [text, number] : good) {
        std::int32_t value = 0;
        EXPECT_TRUE(TryStrToInt(text, value)) << text;
        EXPECT_EQ(value, number) << text;
    }
    // Unlike colours, integers are not trimmed: a blank on either side refuses the text.
    for (const char* text : {"", "-", "$", "2147483648", "$100000000", " 5", "5 ", "1.0", "12a"}) {
        std::int32_t value = 0;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
    }
    std::int64_t wide = 0;
    EXPECT_TRUE(TryStrToInt64("4294967296", wide));
    EXPECT_EQ(wide, 4294967296LL);
    // One more than the largest signed 64-bit number.
    EXPECT_FALSE(TryStrToInt64("9223372036854775808", wide));
}

TEST(SettingLines, LookupByUntrimmedNameAndReplaceOrAppend)
{
    // Names match in any letter case, but a blank before "=" belongs to the name. The value is
    // trimmed, so the third line gives "4".
    TSettingLines lines = {"[Settings]", "roll.step =9", "Roll.Step=  4  ", "roll.step=5", "other=1"};
    std::string value;
    ASSERT_TRUE(ReadSettingText(lines, "roll.step", value));
    EXPECT_EQ(value, "4"); // the blank before "=" hides the first line
    EXPECT_FALSE(ReadSettingText(lines, "missing", value));

    // Setting replaces the first matching line whole, name included, so "Roll.Step=  4  " becomes
    // "ROLL.STEP=7". DeleteSetting then removes that same line, the first match, and "roll.step=5"
    // stays behind it.
    SetSettingText(lines, "ROLL.STEP", "7");
    SetSettingText(lines, "new", "x");
    DeleteSetting(lines, "roll.step");
    EXPECT_EQ(lines, (TSettingLines{"[Settings]", "roll.step =9", "roll.step=5", "other=1", "new=x"}));
}

TEST(SettingLines, BooleanIntegerAndCardinalReaders)
{
    const TSettingLines lines = {"a=1", "b=true", "c=TRUE", "d=yes", "e=0", "f=False", "g=-3",
                                 "h=4294967295", "i=4294967296", "j=-1", "k=$10", "l=0.0", "m=2.5", "n=-1e-3",
                                 "o=inf", "p=0x0"};
    struct Case { const char* Key; bool Default; bool Expected; };
    // Any number other than zero is true, including fractions such as -1e-3 and 4294967296, which
    // is too big for 32 bits. The words true and false count in any letter case. Other text, "yes"
    // and "inf" among it, gives the default, so both are tried with each default.
    const Case bools[] = {{"a", false, true}, {"b", false, true}, {"c", false, true}, {"d", true, true},
                          {"d", false, false}, {"e", true, false}, {"f", true, false}, {"g", false, true},
                          {"missing", true, true}, {"k", false, true}, {"l", true, false}, {"m", false, true},
                          {"n", false, true}, {"o", true, true}, {"o", false, false}, {"p", true, false},
                          {"i", false, true}};
    for (const auto& c : bools)
        EXPECT_EQ(ReadSettingBool(lines, c.Key, c.Default), c.Expected) << c.Key << c.Default;

    EXPECT_EQ(ReadSettingInt(lines, "g", 9), -3);
    EXPECT_EQ(ReadSettingInt(lines, "k", 9), 16);
    EXPECT_EQ(ReadSettingInt(lines, "d", 9), 9);
    // 4294967295 is the largest cardinal. One more, or a negative number, gives the default 5 and
    // is not clamped.
    EXPECT_EQ(ReadSettingCardinal(lines, "h", 5), 4294967295u);
    EXPECT_EQ(ReadSettingCardinal(lines, "i", 5), 5u);
    EXPECT_EQ(ReadSettingCardinal(lines, "j", 5), 5u);
    EXPECT_EQ(ReadSettingCardinal(lines, "missing", 5), 5u);
}

TEST(SourceExportOptions, ContentsMaskUsesBitsZeroToFive)
{
    using enum TAtariSourceContent;
    // Bits 6 and up are dropped: 0xFF becomes 63 and 64 becomes nothing. 0x21 is 32 + 1, bits 5
    // and 0; 0x12 is 16 + 2, bits 4 and 1.
    EXPECT_EQ(AtariSourceContentsFromMask(0xFF), AtariSourceContentsFromMask(63));
    EXPECT_TRUE(AtariSourceContentsFromMask(64).IsEmpty());
    EXPECT_EQ(AtariSourceContentsFromMask(0x21), (TAtariSourceContents{ascGraphicsData, ascDliData}));
    EXPECT_EQ(AtariSourceContentsToMask({ascColorRegisters, ascPmgData}), 0x12);
    EXPECT_EQ(AtariSourceContentsToMask(TAtariSourceExportOptions{}.Contents), 63);
}

TEST(EditorSettingsReader, LastValidLineWinsAndValuesAreClamped)
{
    struct Case { const char* Text; TEditorChange Change; };
    // Each case lists only the fields that should differ from the start. Numbers are clamped, so
    // opacity 150 becomes 100 and border 40 becomes 32. A later bad line does not undo an earlier
    // good one: opacities 10, 20 and x give 20, even with a blank before the second "=". The word
    // True is not accepted for a switch here. pmg_only_view turns the view back on when it follows
    // pmg_view_visible=0, but not when it comes first.
    const Case cases[] = {
        {"pixel_grid_color=#FF0000", [](auto& s) { s.PixelGridColor = 0xFF0000; }},
        {"pixel_grid_color=0x0000FF", [](auto& s) { s.PixelGridColor = 0x0000FF; }},
        {"pixel_grid_color=255", [](auto& s) { s.PixelGridColor = 0x0000FF; }},
        {"pixel_grid_color=red", [](auto&) {}},
        {"icon_color=$00112233\nicon_color=bad", [](auto& s) { s.IconColor = 0x112233; }},
        {"mask_opacity=150\nthumbnail_pixel_index=-3\nauto_mask_border=40\nicon_color_mode=7",
         [](auto& s) { s.MaskOpacity = 100; s.ThumbnailPixelIndex = 0; s.AutoMaskBorder = 32; s.IconColorMode = 2; }},
        {"tile_width=0\ntile_height=5000", [](auto& s) { s.TileWidth = 1; s.TileHeight = 2048; }},
        {"tile_grid_visible=True", [](auto&) {}},
        {"TILE_GRID_VISIBLE=2\nmouse_wheel_zoom=0", [](auto& s) { s.TileGridVisible = true; s.MouseWheelZoom = false; }},
        {"mask_opacity=10\nmask_opacity =20\nmask_opacity=x", [](auto& s) { s.MaskOpacity = 20; }},
        {"[Icons]\n vcl_style =  Atari ST GEM  \nvcl_style_file=", [](auto& s) {
             // Blanks around the value go, those inside the name stay.
             s.VclStyle = "Atari ST GEM";
             // An empty value is still a value: it replaces the "kept.vsf" that the loop puts in
             // beforehand.
             s.VclStyleFile.clear(); }},
        {"pmg_view_visible=0\npmg_only_view=", [](auto& s) { s.PmgViewVisible = true; }},
        {"pmg_only_view=0\npmg_view_visible=0", [](auto& s) { s.PmgViewVisible = false; }},
        {"status_info_mask=-7", [](auto& s) { s.StatusInfoMask = -7; }},
        {"=5\nmask_opacity\n[Settings]", [](auto&) {}},
    };
    test::TTestFolder folder;
    for (const auto& c : cases) {
        const auto file = folder.Write("orvik.ini", c.Text);
        TEditorViewSettings start;
        start.VclStyleFile = "kept.vsf";
        // The expected result begins as a copy of the start, so the comparison also proves that
        // keys absent from the text leave their fields alone.
        TEditorViewSettings expected = start;
        c.Change(expected);
        TEditorViewSettings read = start;
        ReadEditorSettings(file, {}, SettingsSizeLimit, read);
        EXPECT_EQ(read, expected) << c.Text;
    }
}

TEST(SettingsReaders, FallBackToTheIconLayoutFileForEditorKeysOnly)
{
    test::TTestFolder folder;
    // Only named at this point; the file itself is written further down, so the first reads find
    // it missing.
    const auto settings = folder / "orvik.ini";
    const auto icons = folder.Write("Orvik.icons.ini", "[Icons]\nmask_opacity=70\nroll.step=9\n");

    TEditorViewSettings view;
    // The opacity is found although it stands under [Icons], so the section name does not matter
    // for this fallback.
    ReadEditorSettings(settings, icons, SettingsSizeLimit, view);
    EXPECT_EQ(view.MaskOpacity, 70);
    TAppWorkspaceSettings workspace;
    // The workspace reader is not given the icon layout file at all, so its roll.step=9 must have
    // no effect.
    ReadWorkspaceSettings(settings, SettingsSizeLimit, workspace);
    EXPECT_EQ(workspace, TAppWorkspaceSettings{});

    // Neither file: the embedded default layout holds no settings keys.
    TEditorViewSettings untouched;
    ReadEditorSettings(settings, folder / "none.ini", SettingsSizeLimit, untouched);
    EXPECT_EQ(untouched, TEditorViewSettings{});

    // With the settings file present the icon layout file is not read.
    folder.Write("orvik.ini", "tile_width=4\n");
    TEditorViewSettings own;
    ReadEditorSettings(settings, icons, SettingsSizeLimit, own);
    // 45 is the default opacity; 70 would mean that the icon layout file had been read as well.
    EXPECT_EQ(own.MaskOpacity, 45);
    EXPECT_EQ(own.TileWidth, 4);
}

TEST(WorkspaceSettingsReader, FirstLineWinsAndValuesAreClamped)
{
    using enum TAtariSourceContent;
    struct Case { const char* Text; TWorkspaceChange Change; };
    const Case cases[] = {
        {"roll.step=3\nroll.step=4", [](auto& s) { s.RollStep = 3; }},
        {"roll.step =9", [](auto&) {}},
        {"roll.step=0\ntile_preview.scale=9", [](auto& s) { s.RollStep = 1; s.TilePreviewScale = 4; }},
        {"roll.step=99999\ntile_preview.scale=0", [](auto& s) { s.RollStep = 2048; s.TilePreviewScale = 1; }},
        {"[Other]\nroll.step=5\n[Settings]\nroll.step=6", [](auto& s) { s.RollStep = 5; }},
        {"tile_preview.compact=1", [](auto& s) { s.TilePreviewCompact = true; }},
        {"tile_preview.compact=true", [](auto& s) { s.TilePreviewCompact = true; }},
        {"tile_preview.compact=TRUE", [](auto& s) { s.TilePreviewCompact = true; }},
        {"scalpel.magnetic_connected_only=yes", [](auto&) {}},
        {"scalpel.magnetic_connected_only=False\ncolor_register_bar_visible=0",
         [](auto& s) { s.ScalpelMagneticConnectedOnly = false; s.ColorRegisterBarVisible = false; }},
        {"atari_export.bytes_per_line=20", [](auto& s) { s.AtariSourceOptions.BytesPerLine = 16; }},
        {"atari_export.bytes_per_line=24", [](auto& s) { s.AtariSourceOptions.BytesPerLine = 24; }},
        {"atari_export.contents=65", [](auto& s) { s.AtariSourceOptions.Contents = {ascGraphicsData}; }},
        {"atari_export.contents=x", [](auto&) {}},
        {"atari_export.source_language=5\natari_export.number_format=-1", [](auto& s) {
             // 5 and -1 are pulled to the last language and the first number format.
             s.AtariSourceOptions.Language = TAtariSourceLanguage::aslMadPascal;
             s.AtariSourceOptions.NumberFormat = TAtariSourceNumberFormat::asnfHexadecimal; }},
        {"world_map.selected_map_id=-1\nworld_map.selected_screen_id=4294967296", [](auto&) {}},
        {"world_map.selected_map_id=4294967295", [](auto& s) { s.SelectedWorldMapId = 4294967295u; }},
        {"tile_editor.selected_tile=-5\ntile_editor.selected_tileset=3",
         [](auto& s) { s.SelectedTileIndex = 0; s.SelectedTileSetIndex = 3; }},
        {"scalpel.mode=9\nstamp.source=1\nworld_map.tool=12\ntile_editor.map_tool=-2", [](auto& s) {
             // Choices are clamped at both ends as well: mode 9 and tool 12 become the last ones,
             // tool -2 the first.
             s.ScalpelMode = TScalpelInputMode::simMagnetic;
             s.StampSource = TStampSourceKind::sskTile;
             s.WorldMapTool = TDrawTool::dtText;
             s.MapTool = TDrawTool::dtSelect; }},
        {"overscan.width_mode=7\noverscan.left=3000\noverscan.top=-4\noverscan.bottom=x", [](auto& s) {
             // The x is no number, so the bottom value keeps what it had while the other three are
             // set.
             s.OverscanGeometry.WidthMode = TPmgScreenWidthMode::pswWide;
             s.OverscanGeometry.OverscanLeft = 2048;
             s.OverscanGeometry.OverscanTop = 0; }},
        {"palette_file=  my palette.act  \nkeyboard.profile=", [](auto& s) {
             s.PaletteFileName = "my palette.act";
             // An empty profile id is taken as it is and does not fall back to the default
             // profile.
             s.ShortcutProfileId.clear(); }},
    };
    test::TTestFolder folder;
    for (const auto& c : cases) {
        const auto file = folder.Write("orvik.ini", c.Text);
        TAppWorkspaceSettings start;
        // Values other than zero, so that a clamp to 0 can be told from a field left alone, and
        // refused ids from ids reset to zero.
        start.SelectedTileIndex = 7;
        start.SelectedWorldMapId = 11;
        start.SelectedWorldMapScreenId = 12;
        TAppWorkspaceSettings expected = start;
        c.Change(expected);
        TAppWorkspaceSettings read = start;
        ReadWorkspaceSettings(file, SettingsSizeLimit, read);
        EXPECT_EQ(read, expected) << c.Text;
    }
}

TEST(WorkspaceSettingsWriter, SetsEveryKeyOnceAndDropsTheObsoleteOne)
{
    TSettingLines lines = {"[Settings]", "ROLL.STEP=77", "scalpel.simplify_tolerance=2", "language=pl"};
    TAppWorkspaceSettings s;
    s.RollStep = 5;
    s.TilePreviewCompact = true;
    WriteWorkspaceSettings(lines, s);
    // Four lines go in and the obsolete tolerance is removed, leaving three. Of the 29 workspace
    // keys roll.step is replaced in place, so 28 are appended.
    ASSERT_EQ(lines.size(), 3u + 28u);
    EXPECT_EQ(lines[1], "roll.step=5"); // replaced where it stood
    EXPECT_EQ(lines[2], "language=pl");
    // Switches are written in two spellings, some as 1 and others as True or False; the workspace
    // reader accepts both. The order is part of the check.
    const TSettingLines expectedTail = {
        "palette_file=", "brush.definition=", "drawing.pattern.tools=", "keyboard.profile=default",
        "color_register_bar_visible=1", "dli_timing_bar_visible=1", "scalpel.mode=0",
        "scalpel.magnetic_connected_only=True", "overscan.width_mode=1", "overscan.left=16", "overscan.top=16",
        "overscan.right=16", "overscan.bottom=16", "tile_editor.selected_tileset=0", "tile_editor.selected_tile=0",
        "stamp.source=0", "tile_editor.selected_map=0", "world_map.selected_map_id=0",
        "world_map.selected_screen_id=0", "world_map.tool=2", "tile_editor.map_tool=2", "tile_preview.scale=2",
        "tile_preview.compact=True", "atari_export.source_mode=False", "atari_export.source_language=0",
        "atari_export.number_format=0", "atari_export.bytes_per_line=16", "atari_export.contents=63",
    };
    EXPECT_EQ(TSettingLines(lines.begin() + 3, lines.end()), expectedTail);
}

TEST(EditorSettingsWriter, EmitsTheHeaderAndEveryKeyInOrder)
{
    TEditorViewSettings s;
    s.VclStyle = "Windows";
    s.PixelGridColor = RGBToColor(255, 0, 0);
    TSettingLines lines;
    // Starting from an empty list shows that the writer adds the section header itself. Switches
    // are written as 0 or 1 throughout, which is the form the editor reader accepts.
    FormatEditorSettings(lines, s);
    const TSettingLines expected = {
        "[Settings]", "tile_grid_visible=0", "pixel_grid_visible=1", "tile_width=8", "tile_height=8",
        "pixel_grid_color=$000000FF", "tile_grid_color=$0000FFFF", "character_grid_color=$00606060",
        "selection_color=$0000FFFF", "thumbnail_view_color=$00FFFF00", "mask_overlay_color=$000000FF",
        "keyboard_cursor_color=$00FFFFFF", "mask_opacity=45", "thumbnail_pixel_index=1",
        "thumbnail_always_on_top=0", "auto_mask_border=0", "vcl_style=Windows", "vcl_style_file=",
        "icon_color_mode=0", "icon_color=$00FFFFFF", "mouse_wheel_zoom=1", "character_preview_always_on_top=0",
        "character_grid_visible=1", "character_attribute_overlay_visible=0",
        "character_occurrence_overlay_visible=0", "dli_overlay_visible=1", "pmg_view_visible=1",
        "status_info_mask=2047",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SettingsSection, ReplacesOnlyItsOwnSectionByteForByte)
{
    test::TTestFolder folder;
    // The sections around the old one have odd spacing, a comment, Windows line ends and no line
    // end after the last line. All of that has to come out unchanged.
    const std::string before = "; top comment\r\n[Icons]\r\nnew=3\r\n\r\n";
    const std::string after = "\r\n[Other]\r\nk = v ;odd\r\n[settings]\r\nstale=1\r\n[Last]\r\nx=1";
    const auto file = folder.Write("orvik.ini", before + "[Settings]\r\nold=1\r\nmask_opacity=9\r\n" + after);
    // The header, blank lines and a line without a name are skipped. The two spellings of a merge
    // into one line that keeps the first name and the last value, a=2. "  b = two  " loses its
    // outer blanks and the one before "=", giving "b= two". The entry with line breaks inside is
    // dropped whole, since writing it would open a second [Icons] section.
    const TSettingLines list = {"[Settings]", "", "   ", "=x", "a=1", "A=2", "  b = two  ", "bad=x\n[Icons]\nnew=4",
                                "c=3"};
    WriteSettingsSection(file, list);
    // The later [settings] is the same section (names ignore case) and goes with the old one.
    EXPECT_EQ(test::ReadFile(file),
              before + "[Settings]\r\na=2\r\nb= two\r\nc=3\r\n" + "\r\n[Other]\r\nk = v ;odd\r\n[Last]\r\nx=1");

    const auto fresh = folder / "fresh.ini";
    WriteSettingsSection(fresh, {"a=1"});
    // A new file gets plain line feeds, whereas the file above kept its carriage returns.
    EXPECT_EQ(test::ReadFile(fresh), "[Settings]\na=1\n");
}

TEST(SettingsSection, AFailedSaveLosesNothingAndIsKeptForTheRun)
{
    test::TTestFolder folder;
    // The store lives as long as the process, so values left by an earlier test could otherwise
    // answer the reads below.
    ResetSettingsStore();
    // An ordinary file stands where the path needs a folder, so orvik.ini can be neither created
    // nor opened beneath it.
    const auto blocker = folder.Write("blocker", "not a folder");
    WriteSettingsSection(blocker / "orvik.ini", {"mask_opacity=70", "roll.step=3"});
    EXPECT_EQ(test::ReadFile(blocker), "not a folder");
    TEditorViewSettings view;
    // Nothing reached the disk, so the 70 can only come from the values kept for this path. The
    // workspace reader gets its 3 from the same place.
    ReadEditorSettings(blocker / "orvik.ini", {}, SettingsSizeLimit, view);
    EXPECT_EQ(view.MaskOpacity, 70);
    TAppWorkspaceSettings workspace;
    ReadWorkspaceSettings(blocker / "orvik.ini", SettingsSizeLimit, workspace);
    EXPECT_EQ(workspace.RollStep, 3);

    // A target that cannot be read is never overwritten with a file that lacks its other sections.
    std::filesystem::create_directories(folder / "dir.ini");
    WriteSettingsSection(folder / "dir.ini", {"mask_opacity=60"});
    EXPECT_TRUE(std::filesystem::is_directory(folder / "dir.ini"));
    // The view still holds 70 from the first path, so 60 proves that this read took the values
    // kept for the second one.
    ReadEditorSettings(folder / "dir.ini", {}, SettingsSizeLimit, view);
    EXPECT_EQ(view.MaskOpacity, 60);
    // Drops the unsaved values, so later tests read only what is on disk.
    ResetSettingsStore();
}

TEST(SettingsFile, EverySectionKeySurvivesASaveAndLoad)
{
    test::TTestFolder folder;
    const std::string icons = "[Icons]\nlayout_version=17\nnew=3\n\n";
    const auto file = folder.Write("orvik.ini", icons + "[Settings]\nmask_opacity=1\n");

    // Brush and patterns are stored as text inside the workspace settings, so they go through the
    // file as ordinary values and are decoded again at the end.
    TBrushDefinition brush;
    brush.SetSize(7);
    TDrawingToolPatternState patterns;
    patterns.SetAnchor(TBrushPatternAnchor::bpaStroke);

    TEditorViewSettings view;
    view.TileGridVisible = true;
    view.TileWidth = 16;
    view.TileHeight = 12;
    view.SelectionColor = RGBToColor(1, 2, 3);
    // Zero is a valid opacity and must not be mistaken for a missing value.
    view.MaskOpacity = 0;
    view.VclStyle = "Atari ST GEM";
    view.VclStyleFile = "/styles/a b.vsf";
    view.IconColorMode = 2;
    view.DliOverlayVisible = false;
    view.StatusInfoMask = 5;

    TAppWorkspaceSettings workspace;
    workspace.PaletteFileName = "Altirra.ACT";
    workspace.BrushDefinition = brush.Serialize();
    workspace.DrawingToolPatterns = patterns.Serialize();
    workspace.ShortcutProfileId = "my-keys";
    workspace.DliTimingBarVisible = false;
    workspace.RollStep = 8;
    workspace.ScalpelMode = TScalpelInputMode::simPolygon;
    workspace.ScalpelMagneticConnectedOnly = false;
    // 0 and 2048 are the ends of the range the reader clamps to, so both must come back untouched.
    workspace.OverscanGeometry = {TPmgScreenWidthMode::pswWide, 0, 8, 2048, 3};
    workspace.SelectedTileSetIndex = 2;
    workspace.SelectedTileIndex = 40;
    workspace.StampSource = TStampSourceKind::sskTile;
    workspace.SelectedMapIndex = 1;
    // Too large for a signed 32-bit number, so the id has to be written and read as unsigned.
    workspace.SelectedWorldMapId = 4000000000u;
    workspace.SelectedWorldMapScreenId = 9;
    workspace.WorldMapTool = TDrawTool::dtFill;
    workspace.MapTool = TDrawTool::dtText;
    workspace.TilePreviewScale = 4;
    workspace.TilePreviewCompact = true;
    workspace.AtariExportUseSource = true;
    // 0x2A is 32 + 8 + 2, bits 5, 3 and 1, so neighbouring contents differ and a shifted bit would
    // show.
    workspace.AtariSourceOptions = {TAtariSourceLanguage::aslFastBasic, TAtariSourceNumberFormat::asnfDecimal, 32,
                                    AtariSourceContentsFromMask(0x2A)};

    TWorkspaceDockingModel docking;
    docking.DockWindow(TWorkWindowId::wwPmg, TDockEdge::deBottom, -1);
    docking.SetSiteLayout(TDockEdge::deBottom, TDockSiteLayout::dslSplit);
    docking.HideWindow(TWorkWindowId::wwThumbnail);
    TWorkWindowPositionStore positions;
    // The negative left edge checks that a position beyond the screen's origin keeps its sign.
    positions.LoadFromStrings({"window.text_tool.left=-20", "window.text_tool.top=30",
                               "window.text_tool.width=400", "window.text_tool.height=300"});

    TSettingLines list;
    // This goes first, as it puts the section header at the top of the list. The calls after it
    // add their own keys to that list, and one write saves them together; separate writes would
    // each replace the whole section.
    FormatEditorSettings(list, view);
    SetSettingText(list, "app_font", "DejaVu Sans Mono");
    WriteWorkspaceSettings(list, workspace);
    docking.SaveToStrings(list);
    positions.SaveToStrings(list);
    WriteSettingsSection(file, list);

    const std::string text = test::ReadFile(file);
    EXPECT_TRUE(text.starts_with(icons));
    // The old section must be gone, not merely followed by new lines. The saved opacity is 0, so
    // the new text cannot match, and the line end in the pattern keeps 1 from matching a longer
    // number.
    EXPECT_EQ(text.find("mask_opacity=1\n"), std::string::npos);

    // A fresh object holds defaults, so a key that was not written or not read shows up as a
    // difference.
    TEditorViewSettings viewBack;
    ReadEditorSettings(file, {}, SettingsSizeLimit, viewBack);
    EXPECT_EQ(viewBack, view);
    TAppWorkspaceSettings workspaceBack;
    ReadWorkspaceSettings(file, SettingsSizeLimit, workspaceBack);
    EXPECT_EQ(workspaceBack, workspace);
    TBrushDefinition brushBack;
    ASSERT_TRUE(brushBack.Deserialize(workspaceBack.BrushDefinition));
    EXPECT_EQ(brushBack.Size(), 7);
    TDrawingToolPatternState patternsBack;
    ASSERT_TRUE(patternsBack.Deserialize(workspaceBack.DrawingToolPatterns));
    EXPECT_EQ(patternsBack.Anchor(), TBrushPatternAnchor::bpaStroke);

    TWorkspaceDockingModel dockingBack;
    // The docking model and the window positions receive the complete file, [Icons] included, and
    // have to pick out their own keys.
    dockingBack.LoadFromStrings(SplitLines(text));
    TWorkWindowPositionStore positionsBack;
    positionsBack.LoadFromFile(file);
    for (int i = 0; i < WorkWindowCount; ++i) {
        const auto id = static_cast<TWorkWindowId>(i);
        TDockWindowState expected = docking.GetWindowState(id);
        // Loading marks exactly the dockable windows as assigned, whatever the saved model had, so
        // this field is set by that rule before the states are compared.
        expected.Assigned = IsDockableWorkWindow(id);
        EXPECT_EQ(dockingBack.GetWindowState(id), expected) << i;
        EXPECT_EQ(positionsBack.GetPosition(id), positions.GetPosition(id)) << i;
    }
    // The bottom edge was switched to the split layout above; the other edges must come back as
    // they were too.
    for (int e = 0; e < DockEdgeCount; ++e)
        EXPECT_EQ(dockingBack.GetSiteState(static_cast<TDockEdge>(e)), docking.GetSiteState(static_cast<TDockEdge>(e)));
}

} // namespace
} // namespace orvik::settings_file_tests

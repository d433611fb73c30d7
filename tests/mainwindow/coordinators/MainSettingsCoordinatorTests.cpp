/*
 * Runs the main window's settings coordinator against real model and workspace objects, while the
 * rest of the program is played by lambdas over plain fields. A test typically writes an ini file
 * or sets fields, calls the coordinator, then compares the fields, the log of refreshes or the
 * file read back from disk. Program path, font, active shortcut profile, settings store and
 * message box handler are process-wide, so they are set up before a coordinator uses them and
 * several are put back afterwards. File tests cover missing keys, out-of-range values, foreign
 * sections and writes that fail.
 */
#include "mainwindow/coordinators/MainSettingsCoordinator.h"

#include "dli_pmg/DliWorkspaceController.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "model/DrawingToolPatterns.h"
#include "model/EditorSession.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "shell/AppFont.h"
#include "shell/ShortcutProfiles.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>

namespace orvik::main_settings_coordinator_tests {
namespace {

namespace fs = std::filesystem;

// The main window's live objects with the collaborators behind the port as plain fields; every
// refresh the port asks for is logged by name.
struct TLive {
    // AWithPort false hands the coordinator a port whose functions are all empty, which is how a
    // run without collaborators is played. Members are built in declaration order, so the fields
    // that the port's lambdas touch exist before the coordinator does.
    TLive(const fs::path& AProfileFolder, bool AWithPort)
        : Profiles(AProfileFolder.string()),
          Coordinator(Session, Palette, PaletteFiles, Profiles, Stamp, WorldMap, Dli, Brush, Patterns, {&Form},
                      AWithPort ? Port() : TMainSettingsPort{})
    {
    }

    // The lambdas capture this, so a TLive has to stay at its address for as long as its
    // coordinator can call them.
    TMainSettingsPort Port()
    {
        TMainSettingsPort p;
        p.UpdateSlotPanels = [this] { Log.push_back("slots"); };
        p.InvalidateViews = [this] { Log.push_back("views"); };
        p.DliRefreshWindows = [this] { Log.push_back("dli"); };
        p.PmgRefreshWindow = [this] { Log.push_back("pmg"); };
        p.ScreenRefreshPreview = [this] { Log.push_back("screen"); };
        p.PaletteComboSetItems = [this](const std::vector<std::string>& items, int index) {
            ComboItems = items;
            ComboIndex = index;
        };
        p.PaletteComboSetItemIndex = [this](int index) { ComboIndex = index; };
        p.ShellStatusItems = [this] { return StatusItems; };
        p.ShellSetStatusItems = [this](TStatusInfoItems items) { StatusItems = items; };
        p.CurrentLanguageId = [this] { return Language; };
        // This lambda and TextToolAppendSettings each add one fixed key, which lets a test see
        // where the features' lines land in the saved section.
        p.WindowsSavePositions = [](TSettingLines& lines) { SetSettingText(lines, "window.main.left", "10"); };
        // Copies the list window's selection into the index that gets saved. A save that read the
        // index without this call first would write the old selection.
        p.TileMapCaptureWindowSettings = [this] { SelectedMapIndex = MapListIndex; };
        p.TileMapSelectedMapIndex = [this] { return SelectedMapIndex; };
        // Sets both indices, so a capture that follows a load does not undo the index just loaded.
        p.TileMapSetSelectedMapIndex = [this](std::int32_t v) { SelectedMapIndex = MapListIndex = v; };
        p.TileMapTilePreviewScale = [this] { return TilePreviewScale; };
        p.TileMapSetTilePreviewScale = [this](std::int32_t v) { TilePreviewScale = v; };
        p.TileMapTilePreviewCompact = [this] { return TilePreviewCompact; };
        p.TileMapSetTilePreviewCompact = [this](bool v) { TilePreviewCompact = v; };
        p.DocumentWorkflowAtariExportUseSource = [this] { return ExportUseSource; };
        p.DocumentWorkflowSetAtariExportUseSource = [this](bool v) { ExportUseSource = v; };
        p.DocumentWorkflowAtariSourceOptions = [this] { return SourceOptions; };
        p.DocumentWorkflowSetAtariSourceOptions = [this](const TAtariSourceExportOptions& v) { SourceOptions = v; };
        p.GraphicsSetScalpelMode = [this](TScalpelInputMode v) { GraphicsScalpelMode = v; };
        p.GraphicsSetScalpelMagneticConnectedOnly = [this](bool v) { GraphicsMagneticConnectedOnly = v; };
        // Just remembers the path, so a test can check that the text tool is pointed at the same
        // ini file.
        p.TextToolLoadSettings = [this](const fs::path& file) { TextToolSettingsFile = file; };
        p.TextToolAppendSettings = [](TSettingLines& lines) {
            SetSettingText(lines, "window.text_tool.visible", "True");
        };
        return p;
    }

    TEditorSession Session{160, 192};
    TAtariPalette Palette;
    std::vector<std::string> PaletteFiles;
    TShortcutProfileManager Profiles;
    TStampWorkspaceController Stamp;
    TWorldMapWorkspaceController WorldMap;
    TDliWorkspaceController Dli;
    TBrushDefinition Brush;
    TDrawingToolPatternState Patterns;
    TMainFormState Form;

    // Entries keep the order of the calls; the palette test compares the whole list, order
    // included.
    std::vector<std::string> Log;
    std::vector<std::string> ComboItems;
    // Starts at -2 so that a test of the palette list expecting -1, no selection, passes only if
    // the coordinator really set it.
    int ComboIndex = -2;
    TStatusInfoItems StatusItems = TStatusInfoItems::FromBits(AllStatusInfoBits);
    std::string Language = "pl";
    std::int32_t SelectedMapIndex = 0;
    // The map list window's selection, which the tile-map feature takes over when asked to.
    std::int32_t MapListIndex = 0;
    std::int32_t TilePreviewScale = 2;
    bool TilePreviewCompact = false;
    bool ExportUseSource = false;
    TAtariSourceExportOptions SourceOptions;
    // Starts at a mode other than the one the load test expects, and the flag below starts true,
    // so a match proves the port was called.
    TScalpelInputMode GraphicsScalpelMode = TScalpelInputMode::simFreehand;
    bool GraphicsMagneticConnectedOnly = true;
    fs::path TextToolSettingsFile;

    // Declared last, so it is built after the objects it is given and destroyed before them.
    TMainSettingsCoordinator Coordinator;
};

// The program lives in <folder>/bin with its settings file and palettes there; two fonts are
// installed. The font, the program path and the active profile are process-wide and put back.
class MainSettings : public ::testing::Test {
protected:
    MainSettings()
    {
        // The settings file is looked up from this path: bin/orvik leads to bin/orvik.ini, the
        // file SettingsFile() names. It has to be set before a coordinator loads or saves.
        SetProgramFilePathOverride(FFolder / "bin/orvik");
        fs::create_directories(FFolder / "bin/palettes");
        TAppFontPort fonts;
        fonts.ScreenFontNames = [] { return std::vector<std::string>{"Consolas", "Mono Test"}; };
        SetAppFontPort(fonts);
    }
    ~MainSettings() override
    {
        SetAppFontName("Consolas");
        SetAppFontPort({});
        // The active profile is an object inside some TLive's profile manager, which is gone by
        // the time the fixture is torn down, so the process-wide pointer is cleared.
        SetActiveShortcutProfile(nullptr);
        SetProgramFilePathOverride(std::nullopt);
    }

    // Objects made in one test share the profiles folder, so a profile saved through one is found
    // by the next.
    std::unique_ptr<TLive> NewLive(bool AWithPort = true) const
    {
        return std::make_unique<TLive>(FFolder / "profiles", AWithPort);
    }
    fs::path SettingsFile() const { return FFolder / "bin/orvik.ini"; }
    void WriteSettings(const std::string& ASection) const { test::WriteFile(SettingsFile(), "[Settings]\n" + ASection); }
    // The file name tells which palette is loaded.
    fs::path AddPalette(const std::string& AName, const std::string& AFolder = "bin/palettes") const
    {
        // The palettes all have the same 768 bytes, enough for the loader to accept them; the five
        // bytes of broken.act in a later test make it throw.
        return FFolder.Write(fs::path(AFolder) / AName, std::string(768, 'p'));
    }
    // The key=value lines of section [Settings] in the file.
    std::vector<std::string> SectionLines() const
    {
        std::vector<std::string> lines;
        const std::string text = test::ReadFile(SettingsFile());
        bool inside = false;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // A last line without a line break ends at the end of the text.
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            // Drops the carriage return, so files with either line ending give the same lines.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Any header switches the state, so lines are collected from [Settings] until the next
            // section starts. Headers and blank lines are left out, while a comment line inside
            // the section would be returned.
            if (!line.empty() && line.front() == '[') inside = line == "[Settings]";
            else if (inside && !line.empty()) lines.push_back(line);
            // After the last line start becomes at least text.size(), which ends the loop.
            start = end + 1;
        }
        return lines;
    }
    std::map<std::string, std::string> SectionValues() const
    {
        // A repeated key keeps its last value here, while SectionLines() keeps both lines.
        // Comparing the two sizes therefore reveals duplicates.
        std::map<std::string, std::string> values;
        for (const std::string& line : SectionLines()) {
            // Splits at the first equals sign, so a value may contain more of them. Without one,
            // eq is npos and eq + 1 wraps to 0, which makes the whole line both key and value.
            const std::size_t eq = line.find('=');
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }

    test::TTestFolder FFolder;
};

// Each case gets a fresh TLive. Before plants a value that the load must replace or leave alone,
// then Load runs, then Check looks at the result.
TEST_F(MainSettings, LoadClampsAndConvertsWhatTheFileHolds)
{
    struct Case {
        const char* Lines;
        std::function<void(TLive&)> Before;
        std::function<void(const TLive&)> Check;
    };
    const auto none = [](TLive&) {};
    // Mask 4100 is 4096 + 4: the high bit is no known status item and is dropped, leaving 4, while
    // 0 is a valid mask and stays 0. Twenty bytes per line is not accepted and becomes 16, not the
    // 24 set beforehand. A font is found regardless of case and keeps the file's spelling; one
    // that is not installed gives Consolas.
    const Case cases[] = {
        // Written before the four character items existed: all of them.
        {"status_info_mask=255\n", none,
         [](const TLive& l) { EXPECT_EQ(l.StatusItems.Bits(), AllStatusInfoBits); }},
        {"status_info_mask=0\n", none, [](const TLive& l) { EXPECT_EQ(l.StatusItems.Bits(), 0); }},
        {"status_info_mask=4100\n", none, [](const TLive& l) { EXPECT_EQ(l.StatusItems.Bits(), 4); }},
        // Without the key the shell keeps its items.
        {"mask_opacity=3\n", [](TLive& l) { l.StatusItems = TStatusInfoItems::FromBits(5); },
         [](const TLive& l) { EXPECT_EQ(l.StatusItems.Bits(), 5); }},
        {"atari_export.bytes_per_line=20\n", [](TLive& l) { l.SourceOptions.BytesPerLine = 24; },
         [](const TLive& l) { EXPECT_EQ(l.SourceOptions.BytesPerLine, 16); }},
        {"roll.step=0\n", [](TLive& l) { l.Form.RollStep = 5; },
         [](const TLive& l) { EXPECT_EQ(l.Form.RollStep, 1); }},
        {"overscan.left=5000\noverscan.top=-4\n", none,
         [](const TLive& l) {
             // 5000 is cut to the upper bound 2048 and -4 is raised to 0.
             EXPECT_EQ(l.Form.LastOverscanGeometry.OverscanLeft, 2048);
             EXPECT_EQ(l.Form.LastOverscanGeometry.OverscanTop, 0);
             // The file has no key for the right border, so it comes out as 16.
             EXPECT_EQ(l.Form.LastOverscanGeometry.OverscanRight, 16);
         }},
        {"mask_opacity=150\ntile_width=0\ntile_height=9999\n", none,
         [](const TLive& l) {
             // The opacity is a percentage, so 150 ends at 100. Tile sizes run from 1 to 2048: 0
             // becomes 1 and 9999 becomes 2048.
             EXPECT_EQ(l.Form.MaskOpacity, 100);
             EXPECT_EQ(l.Session.TileWidth(), 1);
             EXPECT_EQ(l.Session.TileHeight(), 2048);
         }},
        {"pmg_only_view=0\n", [](TLive& l) { l.Form.PmgViewVisible = false; },
         [](const TLive& l) { EXPECT_TRUE(l.Form.PmgViewVisible); }},
        // The scalpel reaches the graphics host too.
        {"scalpel.mode=9\nscalpel.magnetic_connected_only=false\n", none,
         [](const TLive& l) {
             // Mode 9 ends as simMagnetic instead of being ignored, and the same corrected value
             // has to arrive in both the form state and the port.
             EXPECT_EQ(l.Form.ScalpelMode, TScalpelInputMode::simMagnetic);
             EXPECT_EQ(l.GraphicsScalpelMode, TScalpelInputMode::simMagnetic);
             EXPECT_FALSE(l.Form.ScalpelMagneticConnectedOnly);
             EXPECT_FALSE(l.GraphicsMagneticConnectedOnly);
         }},
        // The world map has no rectangle tool; the map editor has.
        {"world_map.tool=4\ntile_editor.map_tool=4\n", [](TLive& l) { l.WorldMap.SetTool(TDrawTool::dtFill); },
         [](const TLive& l) {
             // The tool was dtFill before the load, so dtPoint shows that a tool the world map
             // refuses is replaced by a fixed one, not left as it was.
             EXPECT_EQ(l.WorldMap.Tool(), TDrawTool::dtPoint);
             EXPECT_EQ(l.Form.MapTool, TDrawTool::dtRectangle);
         }},
        {"tile_preview.scale=9\ntile_editor.selected_map=-3\ndli_overlay_visible=0\ndli_timing_bar_visible=False\n",
         [](TLive& l) { l.SelectedMapIndex = 4; },
         [](const TLive& l) {
             // Scale 9 is cut to 4. The map index was 4 before the load, so the 0 comes from
             // raising -3.
             EXPECT_EQ(l.TilePreviewScale, 4);
             EXPECT_EQ(l.SelectedMapIndex, 0);
             // The two keys spell false differently, as 0 and as False, and both must be
             // understood.
             EXPECT_FALSE(l.Dli.OverlayVisible());
             EXPECT_FALSE(l.Dli.TimingBarVisible());
         }},
        // An old pattern text that switched patterns off makes the brush solid.
        {"drawing.pattern.tools=2,0,1\n", [](TLive& l) { l.Brush.SetPatternKind(TBrushPatternKind::bpkChecker50); },
         [](const TLive& l) {
             // This case and the next differ in the middle number alone: 0 turns the checker
             // pattern into solid, 1 leaves it as it was.
             EXPECT_EQ(l.Brush.PatternKind(), TBrushPatternKind::bpkSolid);
             EXPECT_EQ(l.Patterns.Anchor(), TBrushPatternAnchor::bpaStroke);
         }},
        {"drawing.pattern.tools=2,1,1\n", [](TLive& l) { l.Brush.SetPatternKind(TBrushPatternKind::bpkChecker50); },
         [](const TLive& l) { EXPECT_EQ(l.Brush.PatternKind(), TBrushPatternKind::bpkChecker50); }},
        {"vcl_style_file=x.vsf\n", none,
         [](const TLive& l) {
             // A style file without a style name leaves the name at system, yet the file name is
             // still kept.
             EXPECT_EQ(l.Form.AppStyleName, "system");
             EXPECT_EQ(l.Form.AppStyleFileName, "x.vsf");
         }},
        {"app_font=mono test\n", none, [](const TLive& l) { EXPECT_EQ(l.Form.AppFontName, "mono test"); }},
        {"app_font=Not Installed\n", none, [](const TLive& l) { EXPECT_EQ(l.Form.AppFontName, "Consolas"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines);
        // The font name is process-wide, so each case starts from the same one; a font left by one
        // case could otherwise pass for the result of the next.
        SetAppFontName("Consolas");
        WriteSettings(c.Lines);
        auto live = NewLive();
        c.Before(*live);
        live->Coordinator.Load();
        c.Check(*live);
        EXPECT_EQ(live->TextToolSettingsFile, SettingsFile());
    }
}

TEST_F(MainSettings, TheProfileNamedInTheFileIsActiveElseTheBuiltInOne)
{
    {
        // The block puts the profile on disk through a manager of its own, so the coordinators
        // below have to find it in the folder.
        TShortcutProfileManager profiles((FFolder / "profiles").string());
        profiles.CreateProfile("Mine", nullptr);
        std::string error;
        ASSERT_TRUE(profiles.Save(error)) << error;
    }
    // The name is trimmed and compared without regard to case, so "  MINE " finds the profile with
    // id mine. An unknown name or a missing file leads to the built-in default.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "default"},
        {"keyboard.profile=mine\n", "mine"},
        {"keyboard.profile=  MINE \n", "mine"},
        {"keyboard.profile=gone\n", "default"},
    };
    for (const auto& [lines, active] : cases) {
        SCOPED_TRACE(lines ? lines : "no file");
        // Removes the previous case's file, so the first case really has none.
        fs::remove(SettingsFile());
        if (lines) WriteSettings(lines);
        auto live = NewLive();
        live->Coordinator.Load();
        ASSERT_NE(ActiveShortcutProfile(), nullptr);
        EXPECT_EQ(ActiveShortcutProfile()->Id(), active);
        // Compares addresses: the process-wide profile must be the manager's own object, not a
        // copy of it.
        EXPECT_EQ(ActiveShortcutProfile(), live->Profiles.ActiveProfile());
        // The profile belongs to live, which ends with this pass of the loop, so the pointer is
        // cleared first.
        SetActiveShortcutProfile(nullptr);
    }
}

// Gives one object values, saves them, loads them into a second and saves again. The final
// comparison of the whole file covers the keys that have no check of their own.
TEST_F(MainSettings, EveryKeySurvivesSaveAndLoad)
{
    // Lies outside bin/palettes, so it has to be saved with its full path and has no entry in the
    // combo box.
    const fs::path ownPalette = AddPalette("own.act", "elsewhere");
    auto a = NewLive();
    // No separate call selects the new profile, yet the second object finds mine active after its
    // load.
    a->Profiles.CreateProfile("Mine", nullptr);
    std::string error;
    ASSERT_TRUE(a->Profiles.Save(error)) << error;
    TMainFormState& f = a->Form;
    f.TileGridVisible = true;
    f.PixelGridVisible = false;
    // The colours all differ, so two keys swapped on saving or loading would show.
    f.PixelGridColor = 0x010203;
    f.TileGridColor = 0x040506;
    f.CharacterGridColor = 0x070809;
    f.SelectionColor = 0x0A0B0C;
    f.ThumbnailViewColor = 0x0D0E0F;
    f.MaskOverlayColor = 0x101112;
    f.KeyboardCursorColor = 0x131415;
    f.MaskOpacity = 60;
    f.ThumbnailPixelIndex = 3;
    f.ThumbnailAlwaysOnTop = true;
    f.AutoMaskBorder = 5;
    f.AppStyleName = "Atari ST GEM";
    f.AppStyleFileName = "gem.vsf";
    f.IconColorMode = TIconColorMode::icmCustom;
    f.IconColor = 0x161718;
    f.MouseWheelZoom = false;
    f.CharacterPreviewAlwaysOnTop = true;
    f.CharacterCellGridVisible = false;
    f.CharacterAttributeOverlayVisible = true;
    f.CharacterOccurrenceOverlayVisible = true;
    f.PmgViewVisible = false;
    f.ColorRegisterBarVisible = false;
    f.AppFontName = "Mono Test";
    f.RollStep = 7;
    f.ScalpelMode = TScalpelInputMode::simPolygon;
    f.ScalpelMagneticConnectedOnly = false;
    f.LastOverscanGeometry = {TPmgScreenWidthMode::pswWide, 1, 2, 3, 4};
    f.MapTool = TDrawTool::dtFill;
    a->Session.SetTileWidth(12);
    a->Session.SetTileHeight(16);
    a->Dli.SetOverlayVisible(false);
    a->Dli.SetTimingBarVisible(false);
    a->Stamp.SetSelectedTileSetIndex(2);
    a->Stamp.SetSelectedTileIndex(5);
    a->Stamp.SetSourceKind(TStampSourceKind::sskTile);
    a->WorldMap.SetSelectedMapId(9);
    // Larger than 2147483647, so an id that passed through a signed 32-bit number would not come
    // back.
    a->WorldMap.SetSelectedScreenId(4000000000u);
    a->WorldMap.SetTool(TDrawTool::dtSelect);
    a->Brush.SetSize(7);
    a->Patterns.SetAnchor(TBrushPatternAnchor::bpaStroke);
    a->Palette.LoadFromActFile(ownPalette.string());
    a->StatusItems = TStatusInfoItems::FromBits(0b10101);
    // Sets the list window's selection and not SelectedMapIndex, so 3 reaches the file only if the
    // save captures the window state first.
    a->MapListIndex = 3;
    a->TilePreviewScale = 4;
    a->TilePreviewCompact = true;
    a->ExportUseSource = true;
    a->SourceOptions = {TAtariSourceLanguage::aslMadPascal, TAtariSourceNumberFormat::asnfDecimal, 32,
                        AtariSourceContentsFromMask(5)};
    a->Language = "en";
    a->Coordinator.Save();
    // The second save has to replace the section written by the first, not add to it.
    a->Coordinator.Save();
    const std::string saved = test::ReadFile(SettingsFile());

    // Twice saved, every key is there once.
    std::vector<std::string> names;
    // Collects names with their repeats; the map from SectionValues() holds each name once, so
    // equal sizes mean no key is doubled.
    for (const std::string& line : SectionLines()) names.push_back(line.substr(0, line.find('=')));
    EXPECT_EQ(names.size(), SectionValues().size());
    EXPECT_EQ(SectionValues()["palette_file"], ownPalette.string());
    EXPECT_EQ(SectionValues()["language"], "en");

    auto b = NewLive();
    b->Coordinator.Load();
    // Has to follow Load: the load takes the palette's name from the file, and this call then
    // finds and reads that palette.
    b->Coordinator.LoadPaletteList();
    EXPECT_EQ(b->Palette.FileName(), ownPalette.string());
    EXPECT_EQ(b->ComboIndex, -1);
    EXPECT_EQ(b->Profiles.ActiveProfileId(), "mine");
    EXPECT_EQ(b->Session.TileWidth(), 12);
    EXPECT_EQ(b->Session.TileHeight(), 16);
    EXPECT_FALSE(b->Dli.OverlayVisible());
    EXPECT_FALSE(b->Dli.TimingBarVisible());
    EXPECT_EQ(b->Stamp.SelectedTileSetIndex(), 2);
    EXPECT_EQ(b->Stamp.SelectedTileIndex(), 5);
    EXPECT_EQ(b->Stamp.SourceKind(), TStampSourceKind::sskTile);
    EXPECT_EQ(b->WorldMap.SelectedMapId(), 9u);
    EXPECT_EQ(b->WorldMap.SelectedScreenId(), 4000000000u);
    EXPECT_EQ(b->WorldMap.Tool(), TDrawTool::dtSelect);
    EXPECT_EQ(b->Brush.Size(), 7);
    EXPECT_EQ(b->Patterns.Anchor(), TBrushPatternAnchor::bpaStroke);
    EXPECT_EQ(b->StatusItems.Bits(), 0b10101);
    EXPECT_EQ(b->SelectedMapIndex, 3);
    EXPECT_EQ(b->TilePreviewScale, 4);
    EXPECT_TRUE(b->TilePreviewCompact);
    EXPECT_TRUE(b->ExportUseSource);
    EXPECT_EQ(b->SourceOptions, a->SourceOptions);
    EXPECT_EQ(b->Form.AppFontName, "Mono Test");
    EXPECT_EQ(b->Form.LastOverscanGeometry, f.LastOverscanGeometry);
    EXPECT_EQ(b->Form.ScalpelMode, TScalpelInputMode::simPolygon);
    EXPECT_EQ(b->Form.IconColorMode, TIconColorMode::icmCustom);
    EXPECT_EQ(b->Form.MapTool, TDrawTool::dtFill);
    // Whatever the load missed would be saved back as its start value.
    b->Language = "en";
    // The port can read the language but not set it, so the load could not bring "en" back and it
    // was assigned by hand; with the starting "pl" the two files would differ.
    b->Coordinator.Save();
    EXPECT_EQ(test::ReadFile(SettingsFile()), saved);
}

TEST_F(MainSettings, SaveReplacesOnlyItsSectionAndAddsTheFeaturesKeysLast)
{
    // The comment, the carriage returns and the odd spacing around the section are there to show
    // that foreign text is kept byte for byte, not parsed and written anew.
    const std::string before = "; kept\r\n[Icons]\r\nnew=3\r\n\r\n";
    const std::string after = "\r\n[Other]\r\nk = v ;odd\r\n";
    // The first two keys are not written by a save and must vanish with the old section;
    // window.main.left must come back with the port's 10 in place of 99.
    test::WriteFile(SettingsFile(),
                    before + "[Settings]\r\nold=1\r\nscalpel.simplify_tolerance=3\r\nwindow.main.left=99\r\n" + after);
    auto live = NewLive();
    live->Coordinator.Load();
    // Set after Load, because loading a map index writes both indices and would overwrite it.
    live->MapListIndex = 6;
    live->Coordinator.Save();

    const std::string text = test::ReadFile(SettingsFile());
    EXPECT_EQ(text.substr(0, before.size()), before);
    EXPECT_EQ(text.substr(text.size() - after.size()), after);
    const std::vector<std::string> lines = SectionLines();
    // Stops the test here if the section is too short, since lines.size() - 2 would otherwise wrap
    // around.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "tile_grid_visible=0");
    // The features' own keys follow the coordinator's: first the text tool's, then the window
    // positions.
    EXPECT_EQ(lines[lines.size() - 2], "window.text_tool.visible=True");
    EXPECT_EQ(lines.back(), "window.main.left=10");
    std::map<std::string, std::string> values = SectionValues();
    EXPECT_EQ(values.count("old"), 0u);
    EXPECT_EQ(values.count("scalpel.simplify_tolerance"), 0u);
    // The tile-map feature takes its windows' state before it is asked for it.
    EXPECT_EQ(values["tile_editor.selected_map"], "6");
    EXPECT_EQ(values["language"], "pl");
    EXPECT_EQ(values["keyboard.profile"], "default");
    EXPECT_EQ(values["vcl_style"], "system");
}

// The port's functions are empty here, so the coordinator must hold the values it loaded for them
// and write them back, not replace them with defaults.
TEST_F(MainSettings, WithoutCollaboratorsTheirSettingsAreKept)
{
    // The map index, scale, compact flag and export mode differ from TLive's starting values, so
    // defaults could not pass for the loaded ones.
    WriteSettings("tile_editor.selected_map=3\ntile_preview.scale=4\ntile_preview.compact=True\n"
                  "atari_export.source_mode=True\natari_export.bytes_per_line=32\nstatus_info_mask=255\n");
    auto live = NewLive(false);
    live->Coordinator.Load();
    live->Coordinator.LoadPaletteList();
    // The palettes folder is empty, so index 0 is outside the list and the call comes down to a
    // save.
    live->Coordinator.PaletteChanged(0);

    std::map<std::string, std::string> values = SectionValues();
    EXPECT_EQ(values["tile_editor.selected_map"], "3");
    EXPECT_EQ(values["tile_preview.scale"], "4");
    EXPECT_EQ(values["tile_preview.compact"], "True");
    EXPECT_EQ(values["atari_export.source_mode"], "True");
    EXPECT_EQ(values["atari_export.bytes_per_line"], "32");
    // The old mask 255 is widened to the full set even with no shell to receive it.
    EXPECT_EQ(values["status_info_mask"], "2047");
}

TEST_F(MainSettings, LoadPaletteListLoadsTheConfiguredPalette)
{
    const fs::path own = AddPalette("own.act", "elsewhere");
    // Puts the full path of a listed palette in front of the name, to show that a configured path
    // inside the palettes folder still selects its combo entry.
    const std::string listed = (FFolder / "bin/palettes").string() + "/";
    struct Case {
        std::vector<std::string> Files;
        std::string Configured;
        std::string Loaded; // file name, empty for none
        int ComboIndex;
    };
    // Files stand in the order the list must have, sorted without regard to case, so a.act is 0,
    // Altirra.act 1 and z.act 2. With no configured name, or one that is not found, Altirra is
    // taken. A palette from another folder is loaded with index -1, and with no files and no name
    // nothing is loaded.
    const Case cases[] = {
        {{"a.act", "Altirra.act", "z.act"}, "", "Altirra.act", 1},
        // Names that differ only in case: the last one listed wins.
        {{"ALTIRRA.act", "altirra.act", "b.act"}, "", "altirra.act", 1},
        {{"a.act", "Altirra.act", "z.act"}, "Z.ACT", "z.act", 2},
        {{"a.act", "Altirra.act", "z.act"}, listed + "A.act", "a.act", 0},
        {{"a.act", "Altirra.act", "z.act"}, "gone.act", "Altirra.act", 1},
        {{"a.act", "Altirra.act", "z.act"}, own.string(), "own.act", -1},
        {{}, own.string(), "own.act", -1},
        {{}, "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Configured);
        // Empties the folder so that palettes of the previous case are not listed in this one.
        fs::remove_all(FFolder / "bin/palettes");
        fs::create_directories(FFolder / "bin/palettes");
        std::vector<std::string> items;
        for (const std::string& name : c.Files) {
            AddPalette(name);
            // The combo box shows names without their extension.
            items.push_back(fs::path(name).stem().string());
        }
        auto live = NewLive();
        // Set directly and without a Load, so this name and the folder's content decide the
        // result.
        live->Form.ConfiguredPaletteFileName = c.Configured;
        live->Coordinator.LoadPaletteList();

        EXPECT_EQ(fs::path(live->Palette.FileName()).filename().string(), c.Loaded);
        EXPECT_EQ(live->ComboItems, items);
        EXPECT_EQ(live->PaletteFiles.size(), c.Files.size());
        EXPECT_EQ(live->ComboIndex, c.ComboIndex);
    }
}

TEST_F(MainSettings, PaletteChangedLoadsRefreshesAndSaves)
{
    AddPalette("a.act");
    AddPalette("b.act");
    // Sorts third, so it has index 2 in the list and is there for the loader to fail on.
    FFolder.Write("bin/palettes/broken.act", "short");
    auto live = NewLive();
    live->Coordinator.LoadPaletteList();
    // Drops what loading the list logged, so the next comparison sees the refreshes of
    // PaletteChanged alone.
    live->Log.clear();

    live->Coordinator.PaletteChanged(1);
    EXPECT_EQ(fs::path(live->Palette.FileName()).filename(), "b.act");
    EXPECT_EQ(live->ComboIndex, 1);
    EXPECT_EQ(live->Log, (std::vector<std::string>{"slots", "dli", "pmg", "screen", "views"}));
    // A listed palette is kept by its name alone.
    EXPECT_EQ(SectionValues()["palette_file"], "b.act");

    // Outside the list nothing is loaded, the settings are still saved.
    live->Log.clear();
    // With the old file gone, the key checked below can only come from a new save.
    fs::remove(SettingsFile());
    live->Coordinator.PaletteChanged(7);
    EXPECT_EQ(fs::path(live->Palette.FileName()).filename(), "b.act");
    EXPECT_TRUE(live->Log.empty());
    EXPECT_EQ(SectionValues()["palette_file"], "b.act");

    // A file that cannot be read changes nothing.
    EXPECT_THROW(live->Coordinator.LoadPaletteByIndex(2), Exception);
    // Palette, combo index and log are as before, so nothing may be changed or refreshed until the
    // file has been read successfully.
    EXPECT_EQ(fs::path(live->Palette.FileName()).filename(), "b.act");
    EXPECT_EQ(live->ComboIndex, 1);
    EXPECT_TRUE(live->Log.empty());
}

// Writes to files stop at AMaxBytes (the disk is full) while the object lives.
class TFileSizeLimit {
public:
    // The limit holds for the whole process, including the test framework's own files, so the
    // object should live just around the write under test.
    explicit TFileSizeLimit(rlim_t AMaxBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        // By default SIGXFSZ ends the process; when it is ignored, a write beyond the limit fails
        // with an error that the code can handle.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        // Lowers the soft limit and leaves the hard one, so the destructor may raise it again
        // without special rights.
        limit.rlim_cur = AMaxBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        // Restored after the limit, so no write in between can meet the low limit with the default
        // handler in place.
        std::signal(SIGXFSZ, FOldHandler);
    }
    // A copy would restore the limit and the handler a second time, at the wrong moment.
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

TEST_F(MainSettings, AFailedSaveLeavesTheOldFileAndTheRunKeepsTheSettings)
{
    // The store keeps settings for the whole process, so what earlier tests left there is dropped
    // first.
    ResetSettingsStore();
    std::vector<TSettingsFileTrouble> told;
    SetSettingsTroubleNotice([&told](const TSettingsFileTrouble& ATrouble) { told.push_back(ATrouble); });
    // These lines are 40 bytes long and fit under the limit of 64 set below, while the complete
    // section a save writes does not.
    const std::string old = "[Icons]\nnew=3\n[Settings]\nmask_opacity=9\n";
    test::WriteFile(SettingsFile(), old);
    auto live = NewLive();
    live->Coordinator.Load();
    live->Form.MaskOpacity = 77;
    {
        const TFileSizeLimit full(64);
        live->Coordinator.Save();
    }
    EXPECT_EQ(test::ReadFile(SettingsFile()), old);
    // The two entries are orvik.ini and the palettes folder; a third would be a leftover of the
    // failed write.
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder / "bin"), fs::directory_iterator()), 2); // no temporary
    // What could not be written is what this run reads back.
    auto again = NewLive();
    // The file still says 9, so 77 can only come from what the store kept in memory, and it
    // reaches even a newly made coordinator.
    again->Coordinator.Load();
    EXPECT_EQ(again->Form.MaskOpacity, 77);
    // The trouble is reported once, although a save and another load took place.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].File, SettingsFile());

    // A folder in the file's place cannot be read, so it is not replaced.
    ResetSettingsStore();
    // The reset just before makes the store forget the text it kept, so the next save has to deal
    // with what is on disk.
    fs::remove(SettingsFile());
    test::WriteFile(SettingsFile() / "inside.txt", "x");
    // No palette list was loaded, so this is a plain save, now with a folder where the file should
    // be.
    live->Coordinator.PaletteChanged(0);
    EXPECT_EQ(test::ReadFile(SettingsFile() / "inside.txt"), "x");
    ResetSettingsStore();
}

// The settings window's answer, scripted: the values it returns (nothing when cancelled), with every
// re-application the coordinator asks for logged by name.
void ConfigureDialog(TLive& ALive, std::function<bool(TEditorSettingsValues&)> AWindow, bool ALanguageFails = false)
{
    // The lambdas hold a reference to ALive, so it has to outlive the calls its coordinator makes.
    // AWindow edits the values in place and its result stands for OK or Cancel.
    TMainSettingsDialogPort port;
    port.ShowSettingsDialog = [AWindow](const std::vector<std::string>&, TEditorSettingsValues& AValues) {
        return AWindow(AValues);
    };
    port.PaletteComboItemIndex = [&ALive] { return ALive.ComboIndex; };
    // Throws before logging, so a failed switch leaves no language entry. On success it does not
    // touch ALive.Language, which stays as it was.
    port.ChangeAppLanguage = [&ALive, ALanguageFails](const std::string& AId) {
        if (ALanguageFails) throw Exception("brak pakietu");
        ALive.Log.push_back("language:" + AId);
    };
    port.RetextOpenWindows = [&ALive] { ALive.Log.push_back("retext"); };
    port.ResetCommands = [&ALive] { ALive.Log.push_back("commands"); };
    port.ApplyAppStyle = [&ALive](const std::string& AName) {
        ALive.Log.push_back("style:" + AName);
        return AName;
    };
    port.ApplyAppFontToAllForms = [&ALive] { ALive.Log.push_back("fonts"); };
    // The colour is ignored; the mode is logged as its number, so custom appears as "icon mode 2".
    port.SetIconAppearance = [&ALive](TIconColorMode AMode, TColor) {
        ALive.Log.push_back("icon mode " + std::to_string(static_cast<int>(AMode)));
    };
    port.RefreshDockingAppearance = [&ALive] { ALive.Log.push_back("docking"); };
    port.RefreshCharacterPreview = [&ALive] { ALive.Log.push_back("character preview"); };
    port.ColorRegistersChanged = [&ALive] { ALive.Log.push_back("registers"); };
    ALive.Coordinator.ConfigureDialog(port);
}

bool Logged(const TLive& ALive, const std::string& AEntry)
{
    // Finds an entry anywhere in the log, so the dialog tests check whether something was applied,
    // not in which order.
    return std::find(ALive.Log.begin(), ALive.Log.end(), AEntry) != ALive.Log.end();
}

// Each case lists what must be applied and what must not; an entry in neither list may occur or
// not. Commands and icon appearance are applied even when just the mouse wheel setting changed.
TEST_F(MainSettings, ShowDialogReappliesOnlyWhatTheWindowChangedAndSaves)
{
    struct Case {
        const char* Name;
        std::function<void(TEditorSettingsValues&)> Edit;
        std::vector<std::string> Applied;
        std::vector<std::string> NotApplied;
        std::function<void(const TLive&, std::map<std::string, std::string>)> Check;
    };
    // Steps that rebuild open windows or previews, expected when a setting they depend on has
    // changed.
    const std::vector<std::string> expensive = {"retext", "fonts", "docking", "character preview", "registers"};
    const fs::path outside = AddPalette("mine.act", "elsewhere");
    const Case cases[] = {
        {"mouse wheel only", [](TEditorSettingsValues& v) { v.MouseWheelZoom = false; }, {"commands", "icon mode 0"},
         expensive,
         [](const TLive& l, std::map<std::string, std::string> file) {
             EXPECT_FALSE(l.Form.MouseWheelZoom);
             EXPECT_EQ(file["mouse_wheel_zoom"], "0");
         }},
        {"language and icon mode",
         [](TEditorSettingsValues& v) {
             v.LanguageId = "en";
             // 2 is the number of icmCustom, as the check below shows; a new icon mode also
             // refreshes the docking.
             v.IconColorMode = 2;
         },
         {"language:en", "retext", "icon mode 2", "docking"}, {"fonts", "character preview", "style:system"},
         [](const TLive& l, std::map<std::string, std::string> file) {
             EXPECT_EQ(l.Form.IconColorMode, TIconColorMode::icmCustom);
             EXPECT_EQ(file["icon_color_mode"], "2");
         }},
        {"font", [](TEditorSettingsValues& v) { v.AppFontName = "Mono Test"; },
         {"fonts", "docking", "character preview"}, {"retext", "registers"},
         [](const TLive& l, std::map<std::string, std::string> file) {
             EXPECT_EQ(l.Form.AppFontName, "Mono Test");
             EXPECT_EQ(file["app_font"], "Mono Test");
         }},
        {"a palette file of the user's", [&outside](TEditorSettingsValues& v) { v.PaletteFileName = outside.string(); },
         {"dli", "pmg", "screen"}, expensive,
         [&outside](const TLive& l, std::map<std::string, std::string> file) {
             EXPECT_EQ(l.Palette.FileName(), outside.string());
             EXPECT_EQ(l.ComboIndex, -1);
             // Choosing another palette through the window marks the session as modified.
             EXPECT_TRUE(l.Session.Modified());
             EXPECT_EQ(file["palette_file"], outside.string());
         }},
    };
    for (const Case& c : cases) {
        // Makes sure the values checked afterwards were written by this case's dialog.
        fs::remove(SettingsFile());
        auto live = NewLive();
        live->ComboIndex = -1;
        ConfigureDialog(*live, [&c](TEditorSettingsValues& v) {
            c.Edit(v);
            return true;
        });
        EXPECT_TRUE(live->Coordinator.ShowDialog()) << c.Name;
        for (const std::string& entry : c.Applied) EXPECT_TRUE(Logged(*live, entry)) << c.Name << ": " << entry;
        for (const std::string& entry : c.NotApplied) EXPECT_FALSE(Logged(*live, entry)) << c.Name << ": " << entry;
        EXPECT_EQ(ActiveShortcutProfile(), live->Profiles.ActiveProfile()) << c.Name;
        c.Check(*live, SectionValues());
    }
}

TEST_F(MainSettings, ShowDialogCancelledChangesAndSavesNothing)
{
    auto live = NewLive();
    // The values are edited before the window reports a cancel, so the test fails if the edits
    // reach the live settings directly.
    ConfigureDialog(*live, [](TEditorSettingsValues& v) {
        v.LanguageId = "en";
        v.SelectionColor = 1;
        return false;
    });
    EXPECT_FALSE(live->Coordinator.ShowDialog());
    EXPECT_TRUE(live->Log.empty());
    EXPECT_EQ(live->Form.SelectionColor, TMainFormState{}.SelectionColor);
    // No settings file existed at the start, so its absence proves that nothing was saved.
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(MainSettings, ALanguageThatCannotBeSwitchedToIsToldAndTheRestStillApplies)
{
    std::vector<std::string> boxes;
    // The handler refers to the local boxes, which is why it is removed again as soon as the
    // dialog has returned.
    SetAppMessageBoxHandler([&boxes](const TAppMessageBox& ABox) {
        boxes.push_back(ABox.Text);
        return mrOk;
    });
    auto live = NewLive();
    ConfigureDialog(
        *live,
        [](TEditorSettingsValues& v) {
            v.LanguageId = "en";
            v.SelectionColor = 0x123456;
            return true;
        },
        true);
    // The answer is true even though the language switch threw: the failure is shown in a message
    // and the other values are still applied and saved.
    EXPECT_TRUE(live->Coordinator.ShowDialog());
    SetAppMessageBoxHandler({});
    EXPECT_EQ(boxes, std::vector<std::string>{"Nie mozna zmienic jezyka: brak pakietu"});
    // Texts are renewed only after a successful switch.
    EXPECT_FALSE(Logged(*live, "retext"));
    EXPECT_EQ(live->Form.SelectionColor, 0x123456u);
    // Colours are written as a dollar sign and eight hex digits, so 0x123456 gets two leading
    // zeros.
    EXPECT_EQ(SectionValues()["selection_color"], "$00123456");
}

} // namespace
} // namespace orvik::main_settings_coordinator_tests

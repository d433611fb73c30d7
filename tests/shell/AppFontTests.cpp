/*
 * Covers the choice of the application font, the reading of a project file and a switch from the
 * command line, and where the program keeps its settings, icon layout and shortcut profiles. The
 * font tests replace the platform by a TAppFontPort of lambdas, so the installed fonts are
 * whatever a test lists. Port, font name, program path override and XDG_CONFIG_HOME are
 * process-wide, so the fixtures that set them put them back for the tests that follow.
 */
#include "shell/AppFont.h"

#include "platform/Paths.h"
#include "shell/CommandLine.h"
#include "shell/IconLayout.h"
#include "shell/SettingsFile.h"
#include "shell/ShortcutProfiles.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace orvik::app_font_tests {
namespace {

// The lambdas capture copies, so the port can outlive the arguments. ApplicationFontName and
// SetApplicationFontName stay unset.
TAppFontPort PortWith(std::vector<std::string> fonts, std::string defaultFont)
{
    TAppFontPort port;
    port.ScreenFontNames = [fonts] { return fonts; };
    port.DefaultFontName = [defaultFont] { return defaultFont; };
    return port;
}

TEST(AppFont, NamesResolveThroughTheFallbackChain)
{
    // The order tried is: the requested name, Consolas, the default font if it is in the list, the
    // first font of the list, and the default itself when the list is empty. In the list called
    // neither, the default DejaVu Sans Mono is not installed, so Zed is taken.
    const std::vector<std::string> all = {"DejaVu Sans Mono", "Consolas", "Liberation Mono"};
    const std::vector<std::string> noConsolas = {"Zed", "DejaVu Sans Mono", "Liberation Mono"};
    const std::vector<std::string> neither = {"Zed", "Liberation Mono"};
    struct Case { const char* Name; std::vector<std::string> Fonts; const char* Expected; };
    const Case cases[] = {
        {"  liberation MONO ", all, "liberation MONO"}, // stored as written, trimmed
        {"Liberation Mono [1ASC]", all, "Liberation Mono"}, // chosen from a list that showed foundries
        {"Missing", all, "Consolas"},
        {"", all, "Consolas"},
        {"Missing", noConsolas, "DejaVu Sans Mono"},
        {"Missing", neither, "Zed"},
        {"Missing", {}, "DejaVu Sans Mono"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveAppFontName(c.Name, PortWith(c.Fonts, "DejaVu Sans Mono")), c.Expected) << c.Name;
    EXPECT_EQ(ResolveAppFontName("Consolas", TAppFontPort{}), "");
}

class AppFontService : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPort = PortWith({"Consolas", "Liberation Mono", "DejaVu Sans Mono"}, "DejaVu Sans Mono");
        FPort.ApplicationFontName = [this] { return FApplicationFont; };
        FPort.SetApplicationFontName = [this](const std::string& name) {
            FApplicationFont = name;
            ++FRenames;
        };
        SetAppFontPort(FPort);
        SetAppFontName("Consolas");
        // Setting the start name may itself rename, so the count starts after it.
        FRenames = 0;
    }
    void TearDown() override
    {
        // The order matters: a name is kept when the port knows no fonts, so the initial name is
        // set through a port that lists it, and the empty port comes last. This also drops the
        // lambdas that hold this fixture.
        SetAppFontPort(PortWith({std::string(InitialAppFontName)}, {}));
        SetAppFontName(InitialAppFontName);
        SetAppFontPort({});
    }

    TAppFontPort FPort;
    std::string FApplicationFont = "Consolas";
    int FRenames = 0;
};

TEST_F(AppFontService, SettingRenamesTheApplicationFontOnlyWhenItDiffers)
{
    // Names are compared without case, so the new spelling is stored but the application font is
    // not renamed.
    SetAppFontName("consolas");
    EXPECT_EQ(AppFontName(), "consolas");
    EXPECT_EQ(FRenames, 0);
    SetAppFontName("Not Installed");
    EXPECT_EQ(AppFontName(), "Consolas");
    EXPECT_EQ(FRenames, 0);
    SetAppFontName(" Liberation Mono");
    EXPECT_EQ(AppFontName(), "Liberation Mono");
    EXPECT_EQ(FApplicationFont, "Liberation Mono");
    EXPECT_EQ(FRenames, 1);

    // Without any font knowledge the name stays as it was.
    SetAppFontPort({});
    SetAppFontName("Anything");
    EXPECT_EQ(AppFontName(), "Liberation Mono");
}

TEST_F(AppFontService, TheSettingIsReadFromTheSettingsSection)
{
    test::TTestFolder folder;
    struct Case { const char* Text; const char* Expected; };
    // The first app_font inside [Settings] counts, with the blanks around key and value cut off;
    // the one under [Icons] is passed over. Nowhere is not installed and falls back to Consolas.
    const Case cases[] = {
        {"[Icons]\napp_font=DejaVu Sans Mono\n[Settings]\n app_font = Liberation Mono \napp_font=Consolas\n",
         "Liberation Mono"},
        {"[Settings]\napp_font=Nowhere\n", "Consolas"},
        {"[Settings]\nmask_opacity=3\n", "Consolas"}, // no key: the current name
    };
    for (const auto& c : cases) {
        SetAppFontName("Consolas");
        LoadAppFontSetting(folder.Write("orvik.ini", c.Text));
        EXPECT_EQ(AppFontName(), c.Expected) << c.Text;
    }
    // A font other than the fallback, so that a missing file changing the name would show.
    SetAppFontName("DejaVu Sans Mono");
    LoadAppFontSetting(folder / "missing.ini");
    EXPECT_EQ(AppFontName(), "DejaVu Sans Mono");
}

TEST(CommandLine, TheFirstProjectArgumentWins)
{
    const std::string cwd = std::filesystem::current_path().string();
    struct Case { std::vector<std::string> Arguments; std::string Expected; };
    // The first element is the program and is skipped, even when it ends in .orv. One pair of
    // matching quotes is removed, the ending is compared without case, and a relative path is
    // joined to the current folder and normalised: sub/../missing.Orv becomes missing.Orv there.
    const Case cases[] = {
        {{"orvik", "x.txt", "\"/data/My Pics/a.ORV\"", "b.orv"}, "/data/My Pics/a.ORV"},
        {{"orvik", "\""}, ""},
        {{"orvik", "'pic.orv'"}, cwd + "/pic.orv"},
        {{"orvik", "\"pic.orv'"}, ""},
        {{"orvik", "\" pic.orv \""}, ""}, // the inside is not trimmed again
        {{"orvik", "  pic.orv\t"}, cwd + "/pic.orv"},
        {{"orvik", "-devmode", "sub/../missing.Orv"}, cwd + "/missing.Orv"},
        {{"orvik", "dir.orv/file", "archive.orv.bak"}, ""},
        {{"/home/a/project.orv"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineProjectFile(c.Arguments), c.Expected) << (c.Arguments.size() > 1 ? c.Arguments[1] : "");
}

TEST(CommandLine, DeveloperModeSwitch)
{
    struct Case { std::vector<std::string> Arguments; bool Expected; };
    const Case cases[] = {
        {{"orvik", "pic.orv", "-devmode"}, true}, {{"orvik", "/DEVMODE"}, true}, {{"orvik", "-DevMode"}, true},
        {{"orvik", "--devmode"}, false},          {{"orvik", "devmode"}, false}, {{"-devmode"}, false},
        {{"orvik"}, false},
    };
    // back() needs at least one argument; each row here has one.
    for (const auto& c : cases)
        EXPECT_EQ(HasDeveloperModeSwitch(c.Arguments), c.Expected) << c.Arguments.back();
}

// Points the program and the per-user configuration folder at a test folder for the test's lifetime.
class FilesBesideTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied before setenv, which may invalidate the pointer. An empty optional
        // means the variable was not set, so TearDown removes it instead of leaving it blank.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            FOldConfig = old;
        ::setenv("XDG_CONFIG_HOME", (FFolder / "config").c_str(), 1);
    }
    void TearDown() override
    {
        SetProgramFilePathOverride(std::nullopt);
        if (FOldConfig)
            ::setenv("XDG_CONFIG_HOME", FOldConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    test::TTestFolder FFolder;
    std::optional<std::string> FOldConfig;
};

TEST_F(FilesBesideTheProgram, NamedLikeTheProgramInItsFolder)
{
    std::filesystem::create_directories(FFolder / "bin");
    SetProgramFilePathOverride(FFolder / "bin" / "orvik");
    EXPECT_EQ(SettingsFilePath(), FFolder / "bin" / "orvik.ini");
    EXPECT_EQ(IconLayoutFilePath(), FFolder / "bin" / "Orvik.icons.ini");
    EXPECT_EQ(DefaultShortcutProfileDirectory(), FFolder / "bin" / "keyboard-profiles");
}

TEST_F(FilesBesideTheProgram, AProgramFolderThatCannotBeWrittenSendsThemToTheConfigFolder)
{
    // A program folder that does not exist cannot be written, as an installed one cannot.
    SetProgramFilePathOverride(FFolder / "usr" / "bin" / "orvik");
    const auto config = FFolder / "config" / "Orvik";
    EXPECT_EQ(SettingsFilePath(), config / "orvik.ini");
    EXPECT_EQ(IconLayoutFilePath(), config / "Orvik.icons.ini");
    EXPECT_EQ(DefaultShortcutProfileDirectory(), config / "keyboard-profiles");

    // The first save of each makes the folder.
    WriteSettingsSection(SettingsFilePath(), {"mask_opacity=7"});
    TIconIndexMap index{};
    TIconCustomPositionMap hasPos{};
    TIconPositionMap left{};
    TIconPositionMap top{};
    TIconGroupMap group{};
    LoadIconLayout(IconLayoutFilePath(), index, hasPos, left, top, group);
    SaveIconLayout(IconLayoutFilePath(), index, left, top, group);
    TShortcutProfileManager profiles;
    // The profile name is lowered for its file: Moje is saved as moje.json.
    profiles.CreateProfile("Moje", nullptr);
    std::string error;
    EXPECT_TRUE(profiles.Save(error)) << error;

    TEditorViewSettings view;
    // Reading 7 back shows that writer and reader agree on the fallback path.
    ReadEditorSettings(SettingsFilePath(), IconLayoutFilePath(), SettingsSizeLimit, view);
    EXPECT_EQ(view.MaskOpacity, 7);
    EXPECT_TRUE(std::filesystem::exists(config / "Orvik.icons.ini"));
    EXPECT_TRUE(std::filesystem::exists(config / "keyboard-profiles" / "moje.json"));
}

} // namespace
} // namespace orvik::app_font_tests

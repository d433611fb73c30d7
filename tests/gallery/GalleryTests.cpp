// Opens every gallery window in each style and language without a modal loop, saves what it shows
// as <build>/gallery/<name>-<style>.png (Polish) and <name>-<style>-en.png (English), and fails
// when a text of the window has no built-in default.
#include "ControlFit.h"
#include "Gallery.h"
#include "TextContrast.h"
#include "TextFit.h"

#include "platform/Json.h"
#include "platform/TestFolder.h"
#include "shell/AppFont.h"
#include "shell/AppTextCatalog.h"
#include "shell/RetroLook.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"
#include "support/RecordedTexts.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace orvik::gallery {
namespace {

using TParam = std::tuple<std::size_t, std::string, std::string>; // window, style, language

// Both the picture's file name and the test's name take the style from here. The retro style gets
// a fixed spelling, and the other styles go in under their own names.
std::string StyleFilePart(const std::string& style) { return style == RetroStyleName ? "atari-st-gem" : style; }

// Before the application starts: the offscreen platform shows the windows on the gallery's screen.
[[maybe_unused]] const bool GalleryScreen = [] {
    // Qt reads this variable when the application object is made, and a namespace-scope
    // initialiser runs before main, so the setting is in time. Only an unset variable or plain
    // "offscreen" is replaced; another platform, or offscreen with options of its own, stays as
    // the caller chose it.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + ORVIK_GALLERY_SCREEN);
    return true;
}();

// The built-in Polish needs no language layer; other languages add their file name part.
constexpr const char* Languages[] = {"pl", "en"};
// The dash belongs to the part, so the Polish name ends without a trailing one:
// "popup-atari-st-gem" against "popup-atari-st-gem-en".
std::string LanguageFilePart(const std::string& language) { return language == "pl" ? "" : "-" + language; }

const std::string& EnglishTexts()
{
    // Read at the first call and kept for the rest of the run, as the tests in English all load
    // the same text.
    static const std::string texts = test::ReadFile(ORVIK_ENGLISH_TEXTS);
    return texts;
}

std::map<std::string, std::string> BuiltInDefaults()
{
    std::map<std::string, std::string> defaults;
    const std::vector<TJsonMember> members = ParseJsonObjectMembers(AppTextDefaultsJson()).value();
    // If a key came twice, emplace would keep its first text.
    for (const TJsonMember& member : members)
        defaults.emplace(member.Name, member.Value.get<std::string>());
    return defaults;
}

// Puts the process-wide texts, font and style in place for one shot, and undoes the texts and the
// style afterwards. The test builds its window in the body, so the window finds all of them ready
// and, being a local there, is gone before the destructor frees the texts.
class Gallery : public ::testing::TestWithParam<TParam> {
protected:
    Gallery()
    {
        TAppTextCatalogSources sources = DefaultAppTextCatalogSources();
        sources.DefaultsFiles.clear();
        // Another language is read against the built-in texts, as the program reads it.
        const bool builtIn = std::get<2>(GetParam()) == "pl";
        if (!builtIn) sources.EmbeddedDefaults = std::string(AppTextDefaultsJson());
        // The overrides path lies in the test's own folder, so a user's changed texts stay out of
        // the pictures.
        CreateAppTexts(FFolder / "orvik.text-overrides.json", sources);
        // The language goes on top of the catalogue made just above, so it can't be loaded
        // earlier.
        if (!builtIn) AppTextCatalogInstance()->LoadLanguageFromJsonText(EnglishTexts());
        InstallQtAppFontPort();
        SetAppFontName(InitialAppFontName);
        SetActiveAppStyle(std::get<1>(GetParam()));
        // Popups look as the started program shows them.
        InstallPopupFormLook();
    }
    ~Gallery() override
    {
        SetActiveAppStyle(SystemStyleName);
        FreeAppTextLocalizer();
        FreeAppTexts();
    }
    // Made before the constructor's body runs and destroyed after the destructor's, so the folder
    // outlasts the catalogue whose overrides path points into it.
    test::TTestFolder FFolder;
};

// Runs one shot from building to closing. A failed EXPECT lets the test go on, so a window with
// faulty texts or layout still gets its picture; the ASSERTs stop only where nothing is left to
// work with: no window, no image or no folder.
TEST_P(Gallery, ShowsTheWindowWithItsTextsInTheBuiltInDefaults)
{
    const TGalleryWindow& entry = GalleryWindows()[std::get<0>(GetParam())];
    const std::string style = std::get<1>(GetParam());
    std::unique_ptr<QWidget> window = entry.Build();
    ASSERT_NE(window, nullptr);

    // The texts as the window was built, before the catalogue's replace them. In another language
    // the window's own texts come translated, but its keys are the same: a key that no language
    // has would leave its control in Polish.
    const bool builtIn = std::get<2>(GetParam()) == "pl";
    const std::map<std::string, std::string> defaults = BuiltInDefaults();
    std::ostringstream missing;
    for (const TFormTextEntry& text : FormTextEntries(window.get())) {
        auto it = defaults.find(text.Key);
        // Each missing text is written as a JSON member with its comma, in the form the defaults
        // file takes.
        if (it == defaults.end()) missing << "\n  " << JsonQuote(text.Key, false) << ": " << JsonQuote(text.Text, false) << ",";
        else if (builtIn) { EXPECT_EQ(it->second, text.Text) << text.Key << ": the window and its built-in default differ"; }
    }
    EXPECT_TRUE(missing.str().empty()) << entry.Name
                                       << (builtIn ? ": texts missing from resources/texts/app-text-defaults.json:"
                                                   : ": keys of the translated window that the built-in texts lack:")
                                       << missing.str();

    ShowLocalized(window.get());
    window->activateWindow();
    // Showing only queues part of the work. The pending layout and paint events have to run first,
    // or the checks below would measure controls before they have their final places.
    QCoreApplication::processEvents();
    // This check and the ones after it collect their finds before they fail, so one run names them
    // all.
    std::ostringstream cut;
    for (const std::string& text : CutOffTexts(*window)) cut << "\n  " << text;
    EXPECT_TRUE(cut.str().empty()) << entry.Name << " (" << style << "): texts shown cut off:" << cut.str();
    std::ostringstream placed;
    for (const std::string& line : ControlsPastTheirPage(*window)) placed << "\n  " << line;
    EXPECT_TRUE(placed.str().empty()) << entry.Name << " (" << style << "): boxes past their page:" << placed.str();
    std::ostringstream fonts;
    for (const std::string& line : ControlsInAnotherFont(*window)) fonts << "\n  " << line;
    EXPECT_TRUE(fonts.str().empty()) << entry.Name << " (" << style << "): controls in another font:" << fonts.str();
    std::ostringstream cutting;
    for (const std::string& line : FieldsThatCutText(*window)) cutting << "\n  " << line;
    EXPECT_TRUE(cutting.str().empty()) << entry.Name << ": fields that would cut a long paste:" << cutting.str();
    const QImage shown = window->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    // A run under another font set keeps its pictures apart.
    const QString folder = qEnvironmentVariableIsSet("ORVIK_GALLERY_DIR") ? qEnvironmentVariable("ORVIK_GALLERY_DIR")
                                                                          : QString::fromUtf8(ORVIK_GALLERY_DIR);
    // mkpath also succeeds when the folder is already there, so the shots can share it.
    ASSERT_TRUE(QDir().mkpath(folder));
    // For example "main-form" in the retro style and in English gives
    // "main-form-atari-st-gem-en.png".
    const QString file = folder + "/" + entry.Name + "-" + QString::fromStdString(StyleFilePart(style)) +
                         QString::fromStdString(LanguageFilePart(std::get<2>(GetParam()))) + ".png";
    EXPECT_TRUE(shown.save(file)) << file.toStdString();
    // The contrast checks come after the save, so a failure has its picture to look at.
    const std::string unreadable = UnreadableTexts(*window);
    EXPECT_TRUE(unreadable.empty()) << entry.Name << ", " << style << ": texts below " << MinimumTextContrast
                                    << ":1 against their background:\n" << unreadable;
    const std::string apart = PanelsApartFromTheirWindow(*window);
    EXPECT_TRUE(apart.empty()) << entry.Name << ", " << style << ": panels of texts standing apart from their window by more than "
                               << MaximumPanelContrast << ":1:\n" << apart;
    const std::string faint = FaintIcons(*window);
    EXPECT_TRUE(faint.empty()) << entry.Name << ", " << style << ": icons, arrows and check boxes below " << MinimumIconContrast
                               << ":1 against their panel:\n" << faint;
    window->close();
}

std::vector<TParam> AllShots()
{
    std::vector<TParam> shots;
    // A shot keeps the window's position in the table, not its name. With 56 windows and two
    // languages, each style adds 112 shots.
    for (std::size_t i = 0; i < GalleryWindows().size(); ++i)
        for (const std::string& style : AppStyleNames())
            for (const char* language : Languages) shots.emplace_back(i, style, language);
    return shots;
}

std::string ShotName(const ::testing::TestParamInfo<TParam>& info)
{
    std::string name = std::string(GalleryWindows()[std::get<0>(info.param)].Name) + "_" +
                       StyleFilePart(std::get<1>(info.param)) + LanguageFilePart(std::get<2>(info.param));
    // GoogleTest takes only letters, digits and underscores in a parameter's name, and wants each
    // name once. "main-form" in the retro style and in English becomes
    // "main_form_atari_st_gem_en".
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Windows, Gallery, ::testing::ValuesIn(AllShots()), ShotName);

// The environment has to be registered before the tests run, which this initialiser does.
// GoogleTest takes ownership of the object and deletes it, so the pointer must not be deleted
// here.
const ::testing::Environment* const GalleryRecordedTexts =
    ::testing::AddGlobalTestEnvironment(new test::TRecordedTexts(ORVIK_RECORDED_TEXTS));

} // namespace
} // namespace orvik::gallery

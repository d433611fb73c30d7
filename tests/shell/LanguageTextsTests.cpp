// A language's texts against the built-in defaults: the check names every key that would show the
// Polish default instead of its translation, or that no default has.
#include "shell/textdefaults/LanguageTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::language_texts_tests {
namespace {

TEST(LanguageTexts, MissingAndStaleKeysAreNamedWithTheirTexts)
{
    const TTextDefaults defaults = {{"a.b", "Jeden"}, {"c.d", "Dwa"}, {"g.h", "Trzy %d"}};
    const TTextDefaults texts = {{"a.b", "One"}, {"e.f", "Old"}, {"g.h", "Three %d"}};
    EXPECT_EQ(CheckLanguageTexts(defaults, texts),
              (std::vector<std::string>{R"("c.d" has no text (default "Dwa"))",
                                        R"("e.f" is no key of the defaults (text "Old"))"}));
    EXPECT_TRUE(CheckLanguageTexts(defaults, {{"a.b", "One"}, {"c.d", "Two"}, {"g.h", "Three %d"}}).empty());
}

TEST(LanguageTexts, ATextIsRefusedWhereTheCatalogueWouldPassItOver)
{
    struct TCase {
        const char* Key;
        const char* Default;
        const char* Text;
        bool Accepted;
    };
    const TCase cases[] = {
        {"a.fmt", "Plik %d z %s", "File %d of %s", true},
        {"a.fmt", "Kod: $%.2x / %d", "Code: $%.2X / %D", true},
        {"a.fmt", "100%% gotowe, Faza (%)", "100%% ready, Phase (%)", true},
        {"a.fmt", "Wyjscie: %dx%d pikseli", "Output: %d pixels", false},          // one lost
        {"a.fmt", "Gotowe.", "Ready: %s.", false},                                 // one added
        {"a.fmt", "%s wymaga trybu %d", "Mode %d is needed by %s", false},         // reordered
        {"a.fmt", "Dithering 25%", "Dithering: 25% of dots", false},               // a percent before words
        {"a.fmt", "Krok %d", "Step %*d", false},                                   // an argument the default lacks
        {"filter.png", "Obrazy PNG|*.png", "PNG images (*.png)", false},           // a file filter lost its bar
        {"file_dialog.filter.png", "Obraz PNG|x", "PNG image", true},              // bars count in filters only
    };
    for (const TCase& c : cases) {
        const std::vector<std::string> problems = CheckLanguageTexts({{c.Key, c.Default}}, {{c.Key, c.Text}});
        if (c.Accepted) {
            EXPECT_TRUE(problems.empty()) << c.Text;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.Text;
        const std::string& line = problems[0];
        EXPECT_EQ(line.rfind('"' + std::string(c.Key) + "\": ", 0), 0u) << line;
        EXPECT_NE(line.find(c.Text), std::string::npos) << line;
    }
}

} // namespace
} // namespace orvik::language_texts_tests

// The hint beside a DLI marker: what it writes, looked up in the chosen language.
#include "dli_pmg/ui/DliMarkerHintWindow.h"

#include "platform/AppText.h"
#include "support/PaintedTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvik::dli_marker_hint_window_tests {
namespace {

TEST(DliMarkerHintWindow, WritesTheLineAndAnEmptyEntryInTheChosenLanguage)
{
    // The keys are built from the same kind and Polish default text that the hint looks up, so a
    // changed default misses the map and comes back untranslated.
    const std::map<std::string, std::string> english = {
        {HashedTextKey("message", "DLI linia %d"), "DLI line %d"},
        {HashedTextKey("message", "brak zmian rejestrow"), "no register changes"},
    };
    // The lookup holds the local map by reference, so it has to be replaced before the test
    // returns.
    SetAppTextLookup([&english](std::string_view AKey, std::string_view ADefault) {
        const auto it = english.find(std::string(AKey));
        return it != english.end() ? it->second : std::string(ADefault);
    });
    // Only the line is set, which leaves the entry without register changes and brings out the
    // second text.
    TDliColorEntry entry;
    entry.Line = 12;
    TDliMarkerHintWindow hint;
    hint.ShowForEntry(nullptr, entry, QPoint(0, 0));
    test::TPaintedTexts recorder(hint.size());
    hint.render(&recorder);
    SetAppTextLookup({});
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"DLI line 12", "no register changes"}));
}

} // namespace
} // namespace orvik::dli_marker_hint_window_tests

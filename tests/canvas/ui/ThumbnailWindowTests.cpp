// The thumbnail window as it is built, before it is ever shown on its own.
#include "canvas/ui/ThumbnailWindow.h"

#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/FormLocalizer.h"

#include <gtest/gtest.h>

namespace orvik::thumbnail_window_tests {
namespace {

// Docked, the window is never a top-level form of its own: it comes translated as it is built.
TEST(ThumbnailWindow, ComesInTheChosenLanguage)
{
    const test::TTestFolder folder;
    CreateAppTexts(folder / "orvik.text-overrides.json", {});
    AppTextCatalogInstance()->LoadLanguageFromJsonText(R"({"ui.form_miniatura.form.caption": "Thumbnail"})");
    {
        TThumbnailWindow window(nullptr, 0, false, {});
        EXPECT_EQ(window.Form()->windowTitle().toStdString(), "Thumbnail");
    }
    FreeAppTextLocalizer();
    FreeAppTexts();
}

} // namespace
} // namespace orvik::thumbnail_window_tests

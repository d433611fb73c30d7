#include "filedialog/OrvDefaultPreviewRegistry.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

namespace orvik::orv_default_preview_registry_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvFilePreviewState;

// Whatever a provider makes of four stray bytes, it is not "unsupported": every format of the
// catalogue but the three without content has its provider.
TEST(DefaultPreviewRegistry, EveryFormatWithContentHasAProvider)
{
    test::TTestFolder folder;
    const auto file = folder.Write("data.bin", "\x01\x02\x03\x04");
    const auto registry = CreateDefaultPreviewRegistry();
    for (int id = 0; id < OrvFileFormatCount; ++id) {
        TOrvFilePreviewRequest request;
        request.FileName = file.string();
        request.FormatId = static_cast<TOrvFileFormatId>(id);
        request.FileSize = 4;
        const auto model = registry->LoadPreview(request);
        const bool contentless = request.FormatId == offUnknown || request.FormatId == offAllFiles ||
                                 request.FormatId == offVclStyle;
        EXPECT_EQ(model->State() == ofpsUnsupported, contentless) << id << ": " << model->Warning();
    }
}

} // namespace
} // namespace orvik::orv_default_preview_registry_tests

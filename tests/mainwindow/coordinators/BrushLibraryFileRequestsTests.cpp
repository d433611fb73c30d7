// The brush library editor's file choices go to the file dialog with their own contexts.
#include "mainwindow/coordinators/BrushLibraryFileRequests.h"

#include "platform/AppText.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik::brush_library_file_requests_tests {
namespace {

TEST(BrushLibraryFileRequests, OpenAndSaveAskTheDialogInTheirContexts)
{
    TBrushDefinition brush;
    // Holds a copy of each request, so the contents can be examined after both choices are over.
    std::vector<TOrvFileDialogRequest> asked;
    // Captured by reference: changing it between the calls turns the same dialog from a cancelled
    // one into an accepted one.
    bool accept = false;
    const TBrushLibraryFileSlots slots = BrushLibraryFileSlots(
        [&](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
            asked.push_back(ARequest);
            AResult.Accepted = accept;
            if (accept) AResult.FileNames = {"/home/u/a.orvbrush"};
            return accept;
        },
        [] { return std::string("/home/u"); });

    // The name starts non-empty so that a refusal can be seen to clear it rather than leave the
    // old text.
    std::string name = "earlier";
    EXPECT_FALSE(slots.ChooseOpenFileName(name));
    EXPECT_EQ(name, "");
    accept = true;
    EXPECT_TRUE(slots.ChooseSaveFileName(brush, "text", name));
    EXPECT_EQ(name, "/home/u/a.orvbrush");

    // Stops the test if a request is missing, as the indexing below needs both. The references
    // into the vector stay valid because no dialog is asked after this point.
    ASSERT_EQ(asked.size(), 2U);
    const TOrvFileDialogRequest& open = asked[0];
    EXPECT_EQ(open.Mode, TOrvFileDialogMode::ofdmOpen);
    EXPECT_EQ(open.ContextId, "brush_library.open");
    EXPECT_EQ(open.TitleTextId, "file_dialog.open.title");
    EXPECT_EQ(open.InitialDirectory, "/home/u");
    ASSERT_EQ(open.Filters.size(), 2U);
    EXPECT_EQ(open.Filters[0].FormatId, TOrvFileFormatId::offBrushLibrary);
    EXPECT_EQ(open.Filters[1].FormatId, TOrvFileFormatId::offAllFiles);
    EXPECT_EQ(open.PendingPreviewSource, nullptr);

    const TOrvFileDialogRequest& save = asked[1];
    EXPECT_EQ(save.Mode, TOrvFileDialogMode::ofdmSave);
    EXPECT_EQ(save.ContextId, "brush_library.save");
    EXPECT_EQ(save.TitleTextId, "file_dialog.save_as.title");
    EXPECT_EQ(save.SuggestedFileName, "pedzle.orvbrush");
    ASSERT_EQ(save.Filters.size(), 2U);
    EXPECT_EQ(save.Filters[0].FormatId, TOrvFileFormatId::offBrushLibrary);
    EXPECT_EQ(save.Filters[1].FormatId, TOrvFileFormatId::offAllFiles);
    // The source is used after ChooseSaveFileName has returned, so it must stay usable for as long
    // as the request is kept.
    ASSERT_NE(save.PendingPreviewSource, nullptr);
    TOrvPendingFilePreview preview;
    EXPECT_TRUE(save.PendingPreviewSource->BuildPreview(TOrvFileFormatId::offBrushLibrary,
                                                        TOrvPendingPreviewVariantId::oppvDefault, preview));
    EXPECT_EQ(preview.Metadata, BrushLibraryPendingLines(brush, "text"));
    EXPECT_EQ(preview.TextExcerpt, "text");
}

// The filters are named in the chosen language, in both directions.
TEST(BrushLibraryFileRequests, TheFiltersAreNamedByTheirTexts)
{
    // The lookup is set before the slots are made and stays in place until both dialogs have been
    // asked. It wraps the key in brackets, which makes a filter name that skipped the lookup stand
    // out.
    SetAppTextLookup([](std::string_view AKey, std::string_view) { return "<" + std::string(AKey) + ">"; });
    std::vector<std::string> names;
    const TBrushLibraryFileSlots slots = BrushLibraryFileSlots(
        [&](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult&) {
            for (const TOrvFileFilter& filter : ARequest.Filters) names.push_back(filter.DisplayName);
            // Refusing is enough here, because the names were already collected from the request.
            return false;
        },
        [] { return std::string("/home/u"); });
    std::string name;
    slots.ChooseOpenFileName(name);
    slots.ChooseSaveFileName(TBrushDefinition(), "text", name);
    // Reset before the comparison, so that later tests do not get the bracketed keys.
    SetAppTextLookup({});
    EXPECT_EQ(names, (std::vector<std::string>{"<file_dialog.filter.brush_library>", "<file_dialog.filter.all_files>",
                                               "<file_dialog.filter.brush_library>", "<file_dialog.filter.all_files>"}));
}

TEST(BrushLibraryFileRequests, WithoutADialogNoFileCanBeChosen)
{
    // An empty dialog function gives empty slots, not slots that return false, so a caller can
    // test a slot to learn whether choosing is possible.
    const TBrushLibraryFileSlots slots = BrushLibraryFileSlots({}, {});
    EXPECT_FALSE(slots.ChooseOpenFileName);
    EXPECT_FALSE(slots.ChooseSaveFileName);
}

} // namespace
} // namespace orvik::brush_library_file_requests_tests

#include "shell/IconLayout.h"

#include "platform/Errors.h"
#include "platform/TextFiles.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace orvik {
namespace {

using enum TIconButtonId;
using enum TIconGroup;

struct TLayout {
    TIconIndexMap Index{};
    TIconCustomPositionMap HasPos{};
    TIconPositionMap Left{};
    TIconPositionMap Top{};
    TIconGroupMap Group{};

    void Load(const std::filesystem::path& file) { LoadIconLayout(file, Index, HasPos, Left, Top, Group); }
    std::pair<int, int> Place(TIconButtonId id) const
    {
        return {Left[static_cast<std::size_t>(id)], Top[static_cast<std::size_t>(id)]};
    }
    TIconGroup GroupOf(TIconButtonId id) const { return Group[static_cast<std::size_t>(id)]; }
    std::string Text() const { return IconLayoutText(Index, Left, Top, Group); }
};

// The embedded default with some lines replaced or removed (an empty value removes the line).
std::string EditedDefault(const std::vector<std::pair<std::string, std::string>>& edits)
{
    std::string result;
    for (const std::string& line : SplitLines(DefaultIconLayoutText())) {
        const std::string key = line.substr(0, line.find('='));
        const auto edit = std::ranges::find_if(edits, [&](const auto& e) { return e.first == key; });
        if (edit == edits.end())
            result += line + "\n";
        else if (!edit->second.empty())
            result += key + "=" + edit->second + "\n";
    }
    return result;
}

TEST(IconButtons, IdentifiersKeysAndDefaults)
{
    int groupable = 0;
    int withOptions = 0;
    for (int i = 0; i < IconButtonCount; ++i) {
        const auto id = static_cast<TIconButtonId>(i);
        groupable += IsGroupableIcon(id) ? 1 : 0;
        withOptions += IconButtonHasOptions(id) ? 1 : 0;
    }
    EXPECT_EQ(groupable, 38);
    EXPECT_EQ(withOptions, 32);

    struct Case {
        TIconButtonId Id;
        const char* Key;
        TIconGroup Group;
        bool Options;
        int Fallback;
    };
    const Case cases[] = {
        {ibNew, "new", igNone, false, 39},
        {ibClearMask, "clear_mask", igSpecial, true, 47},
        {ibToolEllipse, "tool_circle", igDrawing, false, 14},
        {ibToolFilledEllipse, "tool_filled_circle", igDrawing, false, 114},
        {ibToolScalpel, "tool_scalpel", igBlock, true, 38},
        {ibTextStrikeOut, "text_strikeout", igNone, false, 85},
        {ibFileDialogView, "file_dialog_view", igNone, true, 65},
        {ibFileDialogPreviewNext, "file_dialog_preview_next", igNone, false, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IconButtonKey(c.Id), c.Key);
        EXPECT_EQ(DefaultIconGroup(c.Id), c.Group) << c.Key;
        EXPECT_EQ(IconButtonHasOptions(c.Id), c.Options) << c.Key;
        EXPECT_EQ(DefaultIconIndex(c.Id), c.Fallback) << c.Key;
    }
    const auto outside = static_cast<TIconButtonId>(IconButtonCount);
    EXPECT_EQ(IconButtonKey(outside), "unknown");
    EXPECT_EQ(DefaultIconIndex(outside), 0);
    EXPECT_FALSE(IsGroupableIcon(outside));

    TIconGroup group = igNone;
    EXPECT_TRUE(ParseIconGroup("BLOCK", group));
    EXPECT_EQ(group, igBlock);
    EXPECT_TRUE(ParseIconGroup("none", group));
    EXPECT_EQ(group, igNone);
    EXPECT_FALSE(ParseIconGroup("blocks", group));
    EXPECT_EQ(IconGroupName(igSpecial), "special");
}

TEST(IconLayout, EmbeddedDefaultLoadsUnchangedAndWritesBackByteForByte)
{
    test::TTestFolder folder;
    TLayout layout;
    layout.Load(folder.Path() / "missing.ini");
    EXPECT_TRUE(std::ranges::all_of(layout.HasPos, [](bool placed) { return placed; }));
    EXPECT_EQ(layout.Index[static_cast<std::size_t>(ibNew)], 52);
    EXPECT_EQ(layout.Place(ibNew), std::make_pair(12, 8));
    EXPECT_EQ(layout.Place(ibToolScalpel), std::make_pair(64, 316));
    EXPECT_EQ(layout.Place(ibCanvasGuides), std::make_pair(452, 8));
    EXPECT_EQ(layout.Index[static_cast<std::size_t>(ibFileDialogPreviewNext)], 126);
    for (int i = 0; i < IconButtonCount; ++i)
        EXPECT_EQ(layout.Group[static_cast<std::size_t>(i)], DefaultIconGroup(static_cast<TIconButtonId>(i)));
    EXPECT_EQ(layout.Text(), DefaultIconLayoutText());

    const std::string text(DefaultIconLayoutText());
    EXPECT_EQ(text.substr(0, 33), "[Icons]\nlayout_version=17\nnew=52\n");
    EXPECT_NE(text.find("\nundo=43\nundo.left=16\nundo.top=272\nundo.group=block\n"), std::string::npos);
    EXPECT_NE(text.find("\nedit_pixels_icon=122\nedit_pixels_icon.left=0\nedit_pixels_icon.top=0\nedit_mask_icon="),
              std::string::npos);
}

TEST(IconLayout, LineReadingRules)
{
    test::TTestFolder folder;
    const auto file = folder.Write("layout.ini", EditedDefault({
                                                     {"new", "7"},
                                                     {"open", "x"},
                                                     {"save.left", "oops"},
                                                     {"tool_fill.group", "nonsense"},
                                                 }) +
                                                     "  new.LEFT = 40 \r\n"
                                                     "NEW=9\n"
                                                     "=3\n"
                                                     "unknown_icon=5\n"
                                                     "unknown_icon.left=5\n"
                                                     "  Tool_Line.Group = BLOCK\n");
    TLayout layout;
    layout.Load(file);
    EXPECT_EQ(layout.Index[static_cast<std::size_t>(ibNew)], 9);
    EXPECT_EQ(layout.Place(ibNew), std::make_pair(40, 8));
    EXPECT_EQ(layout.Index[static_cast<std::size_t>(ibOpen)], DefaultIconIndex(ibOpen));
    EXPECT_EQ(layout.Place(ibSave), std::make_pair(0, 8));
    EXPECT_EQ(layout.GroupOf(ibToolFill), igDrawing);
    EXPECT_EQ(layout.GroupOf(ibToolLine), igBlock);
}

TEST(IconLayout, MigrationOfOlderVersions)
{
    test::TTestFolder folder;
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Edits;
        TIconButtonId Id;
        std::pair<int, int> Expected;
        TIconGroup Group;
    };
    const Case cases[] = {
        // Version 10: the block column moves down by one row to make room for redo.
        {"v10 select", {{"layout_version", "10"}, {"tool_select.left", "58"}, {"tool_select.top", "198"}}, ibToolSelect,
         {10, 234}, igBlock},
        {"v10 redo", {{"layout_version", "10"}, {"tool_select.left", "58"}, {"tool_select.top", "198"}}, ibRedo,
         {58, 198}, igBlock},
        {"v10 moved select", {{"layout_version", "10"}, {"tool_select.left", "58"}, {"tool_select.top", "630"}},
         ibToolSelect, {58, 630}, igBlock},
        // Version 14: the scalpel goes below the lowest block button.
        {"v14 scalpel", {{"layout_version", "14"}}, ibToolScalpel, {10, 564}, igBlock},
        {"v16 tile grid", {{"layout_version", "16"}, {"tile_grid.left", "500"}}, ibTileGrid, {424, 8}, igNone},
        {"v17 tile grid", {{"tile_grid.left", "500"}}, ibTileGrid, {500, 8}, igNone},
        {"remap repair", {{"remap_colors.left", "12"}, {"remap_colors.top", "650"}}, ibRemapColors, {12, 738},
         igSpecial},
        {"rotate repair", {{"rotate_right.left", "56"}, {"rotate_right.top", "526"}}, ibRotateRight, {56, 482},
         igBlock},
        {"unplaced auto mask", {{"auto_mask.left", ""}, {"auto_mask.top", ""}}, ibAutoMask, {12, 570}, igSpecial},
        {"palette repair", {{"load_palette.left", "740"}}, ibLoadPalette, {520, 8}, igNone},
        // A broken top bar is laid out anew; the pixel grid then leaves the tile grid's place.
        {"zoom too far left", {{"zoom.left", "160"}}, ibZoom, {204, 8}, igNone},
        {"zoom too far left 2", {{"zoom.left", "160"}}, ibPixelGrid, {236, 8}, igNone},
        {"overlap", {{"thumbnail.left", "332"}}, ibThumbnail, {380, 8}, igNone},
        {"overlap 2", {{"thumbnail.left", "332"}}, ibPixelGrid, {236, 8}, igNone},
        {"crowded top bar", {{"character_preview.left", "412"}, {"character_preview.top", "8"}}, ibCharacterPreview,
         {336, 8}, igSpecial},
        {"crowded top bar 2", {{"character_preview.left", "412"}, {"character_preview.top", "8"}}, ibPixelGrid,
         {424, 8}, igNone},
        {"lost zoom", {{"zoom.left", ""}, {"zoom.top", ""}}, ibFullScreen, {660, 8}, igNone},
        {"pixel grid outside", {{"pixel_grid.top", "300"}}, ibPixelGrid, {236, 8}, igNone},
        {"swapped masks", {{"invert_mask.left", "56"}, {"invert_mask.top", "526"}, {"clear_mask.left", "12"},
          {"clear_mask.top", "526"}}, ibClearMask, {56, 526}, igSpecial},
        // Without a version every step runs; the last one lays out the special column again.
        {"no version", {{"layout_version", ""}}, ibToolCharacterCell, {8, 360}, igSpecial},
        {"no version 2", {{"layout_version", ""}}, ibToolText, {10, 204}, igDrawing},
        {"no version 3", {{"layout_version", ""}}, ibScreenLayoutView, {8, 536}, igNone},
        // Old files without groups take them from the place of each button.
        {"v11 no groups", {{"layout_version", "11"}, {"tool_fill.group", ""}, {"tool_fill.top", "300"}}, ibToolFill,
         {60, 300}, igBlock},
        {"v11 with groups", {{"layout_version", "11"}, {"tool_fill.top", "300"}}, ibToolFill, {60, 300}, igDrawing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto edits = c.Edits;
        if (std::string(c.Name) == "v11 no groups")
            for (int i = 0; i < IconButtonCount; ++i)
                if (IsGroupableIcon(static_cast<TIconButtonId>(i)))
                    edits.emplace_back(IconButtonKey(static_cast<TIconButtonId>(i)) + ".group", "");
        TLayout layout;
        layout.Load(folder.Write("layout.ini", EditedDefault(edits)));
        EXPECT_EQ(layout.Place(c.Id), c.Expected);
        EXPECT_TRUE(layout.HasPos[static_cast<std::size_t>(c.Id)]);
        EXPECT_EQ(layout.GroupOf(c.Id), c.Group);
    }
}

TEST(IconLayout, ScalpelGoesBelowTheBlockColumnOfVersion14)
{
    test::TTestFolder folder;
    std::string text = "[Icons]\nlayout_version=14\n";
    const std::tuple<const char*, int, int> blockColumn[] = {
        {"undo", 10, 198},      {"redo", 58, 198},      {"tool_select", 10, 234}, {"tool_move", 58, 234},
        {"cut", 10, 270},       {"copy", 58, 270},      {"paste", 10, 306},       {"mirror_h", 10, 342},
        {"mirror_v", 58, 342},  {"roll_left", 10, 378}, {"roll_right", 58, 378},  {"roll_up", 10, 414},
        {"roll_down", 58, 414}, {"rotate_left", 10, 450}, {"rotate_right", 58, 450},
    };
    for (const auto& [key, left, top] : blockColumn)
        text += std::string(key) + ".left=" + std::to_string(left) + "\n" + key + ".top=" + std::to_string(top) + "\n";
    TLayout layout;
    layout.Load(folder.Write("layout.ini", text));
    EXPECT_EQ(layout.Place(ibToolScalpel), std::make_pair(10, 486));
    EXPECT_EQ(layout.GroupOf(ibToolScalpel), igBlock);
    EXPECT_EQ(layout.Place(ibRotateRight), std::make_pair(58, 450));
}

TEST(IconLayout, AnEmptyFileRunsEveryStep)
{
    test::TTestFolder folder;
    TLayout layout;
    layout.Load(folder.Write("empty.ini", "[Icons]\n"));
    EXPECT_EQ(layout.Index, [] {
        TIconIndexMap fallback{};
        for (int i = 0; i < IconButtonCount; ++i)
            fallback[static_cast<std::size_t>(i)] = DefaultIconIndex(static_cast<TIconButtonId>(i));
        return fallback;
    }());
    const std::tuple<TIconButtonId, std::pair<int, int>, TIconGroup> expected[] = {
        {ibToolPoint, {10, 24}, igDrawing},   {ibToolSelect, {10, 234}, igBlock}, {ibRedo, {58, 198}, igBlock},
        {ibRotateLeft, {10, 450}, igBlock},   {ibToolScalpel, {10, 486}, igBlock}, {ibInvertMask, {8, 8}, igSpecial},
        {ibMapEditor, {8, 492}, igSpecial},   {ibScreenList, {8, 448}, igNone},    {ibResizeCanvas, {144, 8}, igNone},
        {ibCharacterPreview, {8, 228}, igSpecial}, {ibPixelGrid, {424, 8}, igNone}, {ibFullScreen, {660, 8}, igNone},
        {ibNew, {0, 0}, igNone},
    };
    for (const auto& [id, place, group] : expected) {
        SCOPED_TRACE(IconButtonKey(id));
        EXPECT_EQ(layout.Place(id), place);
        EXPECT_EQ(layout.GroupOf(id), group);
    }
    EXPECT_FALSE(layout.HasPos[static_cast<std::size_t>(ibNew)]);
}

TEST(IconLayout, SaveReplacesTheFileAndReportsFailures)
{
    test::TTestFolder folder;
    TLayout layout;
    layout.Load(folder.Path() / "missing.ini");
    layout.Index[static_cast<std::size_t>(ibNew)] = 3;
    layout.Left[static_cast<std::size_t>(ibNew)] = 77;
    layout.Group[static_cast<std::size_t>(ibToolFill)] = igSpecial;
    const auto file = folder.Write("Orvik.icons.ini", "[Icons]\nlayout_version=3\n");
    SaveIconLayout(file, layout.Index, layout.Left, layout.Top, layout.Group);
    EXPECT_EQ(ReadTextFile(file).Text, layout.Text());

    TLayout reread;
    reread.Load(file);
    EXPECT_EQ(reread.Index, layout.Index);
    EXPECT_EQ(reread.Left, layout.Left);
    EXPECT_EQ(reread.Top, layout.Top);
    EXPECT_EQ(reread.Group, layout.Group);

    // The caller learns of a failed save; an old file in the way stays as it was.
    const auto blocked = folder.Path() / "blocked.ini";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_THROW(SaveIconLayout(blocked, layout.Index, layout.Left, layout.Top, layout.Group), Exception);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    EXPECT_THROW(SaveIconLayout(folder.Path() / "no" / "such" / "folder.ini", layout.Index, layout.Left, layout.Top,
                                layout.Group),
                 Exception);
}

TEST(IconLayout, ReadKeyValueLinesSources)
{
    test::TTestFolder folder;
    const auto first = folder.Write("first.ini", "a=1\r\nb=2");
    const auto second = folder.Write("second.ini", "c=3\n");
    const auto missing = folder.Path() / "missing.ini";
    std::vector<std::string> lines{"stale"};
    ReadKeyValueLines(first, second, true, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"a=1", "b=2"}));
    ReadKeyValueLines(missing, second, true, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"c=3"}));
    ReadKeyValueLines(missing, {}, true, lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[Icons]");
    ReadKeyValueLines(missing, missing, false, lines);
    EXPECT_TRUE(lines.empty());
}

TEST(IconLayout, PendingIconChanges)
{
    TIconIndexMap index{};
    TakeIconChanges(index, true);
    NoteIconChange(ibZoom, 11);
    NoteIconChange(ibSave, 12);
    NoteIconChange(ibSave, 13);
    TakeIconChanges(index, false);
    EXPECT_EQ(index[static_cast<std::size_t>(ibZoom)], 11);
    EXPECT_EQ(index[static_cast<std::size_t>(ibSave)], 13);
    TIconIndexMap again{};
    TakeIconChanges(again, true);
    EXPECT_EQ(again[static_cast<std::size_t>(ibSave)], 13);
    TIconIndexMap drained{};
    TakeIconChanges(drained, true);
    EXPECT_EQ(drained, TIconIndexMap{});
}

class FakeButton : public IIconLayoutButton {
public:
    FakeButton(int tag, const void* parent, int left, int top) : FTag(tag), FParent(parent), FLeft(left), FTop(top) {}
    std::int32_t Tag() const override { return FTag; }
    const void* ParentControl() const override { return FParent; }
    std::int32_t Left() const override { return FLeft; }
    std::int32_t Top() const override { return FTop; }
    void SetPosition(std::int32_t left, std::int32_t top) override
    {
        FLeft = left;
        FTop = top;
    }

private:
    int FTag;
    const void* FParent;
    int FLeft;
    int FTop;
};

TEST(IconLayout, SwappingButtonsInDeveloperMode)
{
    const int topBar = 0;
    const int sideColumn = 0;
    FakeButton zoom(static_cast<int>(ibZoom) | 0x1200, &topBar, 204, 8);
    FakeButton help(static_cast<int>(ibHelp), &topBar, 724, 8);
    FakeButton undo(static_cast<int>(ibUndo), &sideColumn, 16, 272);
    TIconCustomPositionMap hasPos{};
    TIconPositionMap left{};
    TIconPositionMap top{};
    IIconLayoutButton* selected = nullptr;

    EXPECT_EQ(SwapIconButtons(nullptr, selected, hasPos, left, top), TIconReorderResult::irrNone);
    EXPECT_EQ(SwapIconButtons(&zoom, selected, hasPos, left, top), TIconReorderResult::irrSourceSelected);
    EXPECT_EQ(SwapIconButtons(&zoom, selected, hasPos, left, top), TIconReorderResult::irrCancelled);
    EXPECT_EQ(selected, nullptr);
    SwapIconButtons(&zoom, selected, hasPos, left, top);
    EXPECT_EQ(SwapIconButtons(&undo, selected, hasPos, left, top), TIconReorderResult::irrDifferentParent);
    EXPECT_EQ(selected, nullptr);
    EXPECT_EQ(undo.Left(), 16);

    SwapIconButtons(&zoom, selected, hasPos, left, top);
    EXPECT_EQ(SwapIconButtons(&help, selected, hasPos, left, top), TIconReorderResult::irrSwapped);
    EXPECT_EQ(selected, nullptr);
    EXPECT_EQ(zoom.Left(), 724);
    EXPECT_EQ(help.Left(), 204);
    EXPECT_EQ(left[static_cast<std::size_t>(ibZoom)], 724);
    EXPECT_EQ(top[static_cast<std::size_t>(ibZoom)], 8);
    EXPECT_EQ(left[static_cast<std::size_t>(ibHelp)], 204);
    EXPECT_TRUE(hasPos[static_cast<std::size_t>(ibZoom)]);
    EXPECT_TRUE(hasPos[static_cast<std::size_t>(ibHelp)]);
    EXPECT_FALSE(hasPos[static_cast<std::size_t>(ibUndo)]);
}

} // namespace
} // namespace orvik

// The size a refused dialog proposes: the typed width with fewer rows first, then narrower, in whole
// cells of a character mode, and only a proposal the check itself takes.
#include "model/DialogAcceptCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace orvik::dialog_accept_check_tests {
namespace {

using TFits = std::function<bool(int, int)>;

TFits RoomFor(std::int64_t ACells) { return [ACells](int AColumns, int ARows) { return std::int64_t{AColumns} * ARows <= ACells; }; }

TEST(DialogAcceptCheck, ProposesTheTypedWidthWithFewerRowsThenNarrower)
{
    const struct {
        const char* Case;
        int Columns, Rows;
        TFits Fits;
        std::optional<TUnitSize> Expected;
    } cases[] = {
        {"fewer rows", 100, 100, RoomFor(4000), TUnitSize{100, 40}},
        {"one row short", 40, 24, RoomFor(40 * 24 - 1), TUnitSize{40, 23}},
        {"narrower in one row", 100, 100, RoomFor(60), TUnitSize{60, 1}},
        // A width limit of its own: the rows it then allows, up to those typed.
        {"narrower with rows", 100, 30, [](int AColumns, int ARows) { return AColumns <= 64 && ARows <= 50; },
         TUnitSize{64, 30}},
        // Fewer rows need not be better: a split's background cells.
        {"not growing with the size", 40, 24,
         [](int, int ARows) { return ((30 + ARows - 1) / ARows) * ARows <= 31; }, TUnitSize{40, 15}},
        {"not one cell", 10, 10, RoomFor(0), std::nullopt},
        {"one by one refused", 1, 1, RoomFor(0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(ProposeFittingSize(c.Columns, c.Rows, c.Fits), c.Expected);
    }
}

TEST(DialogAcceptCheck, ProposesPicturesInWholeCellsOfACharacterMode)
{
    const struct {
        const char* Case;
        TAtariGraphicsMode Mode;
        int Width, Height;
        std::int64_t Pixels;
        std::optional<TUnitSize> Expected;
    } cases[] = {
        {"pixel rows", TAtariGraphicsMode::agmFourColorWide, 160, 192, 160 * 192 - 100, TUnitSize{160, 191}},
        {"character rows", TAtariGraphicsMode::agmFiveColorChar, 160, 192, 160 * 100, TUnitSize{160, 96}},
        {"hires cells, narrower", TAtariGraphicsMode::agmHiresChar, 320, 192, 8 * 8 * 5 + 7, TUnitSize{40, 8}},
        {"typed in part cells, whole ones fit", TAtariGraphicsMode::agmFiveColorChar, 163, 99, 160 * 96,
         TUnitSize{160, 96}},
        {"not one cell", TAtariGraphicsMode::agmFiveColorChar, 160, 192, 31, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(ProposePictureSize(c.Mode, c.Width, c.Height, RoomFor(c.Pixels)), c.Expected);
    }
}

struct TSize {
    int Width = 0;
    int Height = 0;
};

TEST(DialogAcceptCheck, AProposalIsKeptOnlyWhenTheCheckTakesIt)
{
    const auto check = [](const TSize& ASize, std::string& AError) {
        if (ASize.Width * ASize.Height <= 50) return true;
        AError = "za duzo";
        return false;
    };
    const TDialogAcceptCheck<TSize> proposing(check, [](const TSize& ASize) -> std::optional<TSize> {
        return TSize{ASize.Width, 50 / ASize.Width};
    });
    const TDialogAcceptCheck<TSize> wrong(check, [](const TSize& ASize) -> std::optional<TSize> { return ASize; });

    std::string error;
    std::optional<TSize> proposal;
    EXPECT_FALSE(AcceptedByCheck(true, TSize{10, 10}, proposing, error, &proposal));
    ASSERT_TRUE(proposal.has_value());
    EXPECT_EQ(proposal->Height, 5);
    EXPECT_EQ(error, "za duzo\n\n" + DialogProposalNote());

    error.clear();
    EXPECT_FALSE(AcceptedByCheck(true, TSize{10, 10}, wrong, error, &proposal));
    EXPECT_FALSE(proposal.has_value());
    EXPECT_EQ(error, "za duzo");

    // The dialog's own rules come first: nothing to propose for entries they refuse.
    error.clear();
    EXPECT_FALSE(AcceptedByCheck(false, TSize{10, 10}, proposing, error, &proposal));
    EXPECT_FALSE(proposal.has_value());
    EXPECT_TRUE(AcceptedByCheck(true, TSize{5, 10}, proposing, error, &proposal));
    EXPECT_TRUE(AcceptedByCheck(true, TSize{500, 10}, TDialogAcceptCheck<TSize>{}, error, &proposal));
}

} // namespace
} // namespace orvik::dialog_accept_check_tests

// The size a refused dialog proposes: the typed width with fewer rows first, then narrower, in whole
// cells of a character mode, never smaller than what is there, and only a proposal the check itself
// takes.
#include "model/DialogAcceptCheck.h"

#include "platform/Format.h"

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

// A full 100 x 100 world map and room for 4,000 cells more, a 160 x 192 picture and room for 40
// more columns: the rows there are kept, and where no size that keeps them fits there is none.
TEST(DialogAcceptCheck, NeverProposesLessThanWhatIsThere)
{
    const TUnitSize map{100, 100};
    const struct {
        const char* Case;
        int Columns, Rows;
        TUnitSize Keep;
        TFits Fits;
        std::optional<TUnitSize> Expected;
    } cases[] = {
        {"wider: narrower with every row", 200, 100, map, RoomFor(14000), TUnitSize{140, 100}},
        {"taller: fewer rows, not past its own", 100, 300, map, RoomFor(14000), TUnitSize{100, 140}},
        {"both: its rows, then the rows that fit at that width", 300, 300, map,
         [](int AColumns, int ARows) { return AColumns <= 150 && std::int64_t{AColumns} * ARows <= 30000; },
         TUnitSize{150, 200}},
        {"only its own size fits", 200, 100, map, RoomFor(10000), map},
        {"not even its own size fits", 200, 100, map, RoomFor(9999), std::nullopt},
        // Any size below the one typed would cut what is there.
        {"typed below it in one side", 80, 300, map, RoomFor(20000), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(ProposeFittingSize(c.Columns, c.Rows, c.Fits, c.Keep), c.Expected);
    }

    const struct {
        const char* Case;
        TAtariGraphicsMode Mode;
        int Width, Height;
        TUnitSize Keep;
        std::int64_t Pixels;
        std::optional<TUnitSize> Expected;
    } pictures[] = {
        {"pixel columns", TAtariGraphicsMode::agmFourColorWide, 320, 192, {160, 192}, 200 * 192, TUnitSize{200, 192}},
        {"character columns", TAtariGraphicsMode::agmFiveColorChar, 320, 192, {160, 192}, 179 * 192,
         TUnitSize{176, 192}},
        // A picture of 162 x 190 made a character screen: its part cells are kept whole.
        {"part cells kept whole", TAtariGraphicsMode::agmFiveColorChar, 320, 192, {162, 190}, 164 * 192,
         TUnitSize{164, 192}},
        {"part cells do not fit whole", TAtariGraphicsMode::agmFiveColorChar, 320, 192, {162, 190}, 164 * 192 - 1,
         std::nullopt},
        {"taken down to whole cells would cut it", TAtariGraphicsMode::agmFiveColorChar, 163, 99, {162, 96}, 160 * 96,
         std::nullopt},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(ProposePictureSize(c.Mode, c.Width, c.Height, RoomFor(c.Pixels), c.Keep), c.Expected);
    }
}

// Every typed size, size there and room of a small range: a proposal lies between what is there and
// what was typed and fits, and there is one whenever any size that keeps what is there fits; a
// picture's proposal is the same.
TEST(DialogAcceptCheck, AProposalKeepsWhatIsThereWheneverOneFits)
{
    constexpr int Side = 7;
    for (int room = 0; room <= Side * Side; ++room) {
        const TFits fits = RoomFor(room);
        for (int columns = 1; columns <= Side; ++columns)
            for (int rows = 1; rows <= Side; ++rows) {
                if (fits(columns, rows)) continue;
                for (int keepColumns = 1; keepColumns <= Side; ++keepColumns)
                    for (int keepRows = 1; keepRows <= Side; ++keepRows) {
                        const std::optional<TUnitSize> proposal =
                            ProposeFittingSize(columns, rows, fits, {keepColumns, keepRows});
                        const std::string trace = Format("%dx%d keeping %dx%d in %d",
                                                         {columns, rows, keepColumns, keepRows, room});
                        const bool keepable = keepColumns <= columns && keepRows <= rows && fits(keepColumns, keepRows);
                        ASSERT_EQ(proposal.has_value(), keepable) << trace;
                        // A picture's search halves its range: where the count grows with the size,
                        // it finds what trying every row finds.
                        EXPECT_EQ(ProposePictureSize(TAtariGraphicsMode::agmFourColorWide, columns, rows, fits,
                                                     {keepColumns, keepRows}),
                                  proposal)
                            << trace;
                        if (!proposal) continue;
                        EXPECT_TRUE(proposal->Columns >= keepColumns && proposal->Columns <= columns &&
                                    proposal->Rows >= keepRows && proposal->Rows <= rows &&
                                    fits(proposal->Columns, proposal->Rows))
                            << trace << ": " << proposal->Columns << "x" << proposal->Rows;
                    }
            }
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

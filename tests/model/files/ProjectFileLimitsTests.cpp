#include "model/files/ProjectFileLimits.h"

#include "model/files/ProjectFileVerdict.h"
#include "support/ProjectFileTotalsPrinter.h"

#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectScreensSection.h"
#include "model/files/ProjectTileSection.h"
#include "platform/AppText.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik {
namespace {

using test::MessageOf;

// What the writers' checks find in the two sections: their first refusal, or "<no error>".
std::string Judged(const TScreenWorldProject& AScreens, const TTileProject& ATiles)
{
    TProjectFileChecks checks;
    TBinaryWriter counter;
    WriteScreensSection(counter, &AScreens, AScreens.GetScreen(0).Id(), nullptr, nullptr, &checks);
    WriteTileSection(counter, &ATiles, &checks);
    return ProjectFileVerdictReason(checks.TakeVerdict()).value_or("<no error>");
}

// Whether the writers write both sections.
std::string Written(const TScreenWorldProject& AScreens, const TTileProject& ATiles)
{
    return MessageOf([&] {
        std::vector<std::uint8_t> bytes;
        // Room for the largest case, so that the writing is not spent on copying.
        bytes.reserve(std::size_t{96} << 20);
        TBinaryWriter writer(bytes);
        WriteScreensSection(writer, &AScreens, AScreens.GetScreen(0).Id());
        WriteTileSection(writer, &ATiles);
    });
}

// The bytes of the two sections as the writers write them.
std::int64_t SectionBytes(const TScreenWorldProject& AScreens, const TTileProject& ATiles)
{
    std::vector<std::uint8_t> bytes;
    TBinaryWriter writer(bytes);
    WriteTileSection(writer, &ATiles);
    WriteScreensSection(writer, &AScreens, AScreens.GetScreen(0).Id());
    return static_cast<std::int64_t>(bytes.size());
}

TProjectFileTotals WithoutBytes(TProjectFileTotals ATotals)
{
    ATotals.FileBytes = 0;
    return ATotals;
}

// The measure is the writers' own: at each limit they write the project, their checks pass it and
// the growth check lets it through as a whole; one more and their checks refuse it naming the
// limit, and so does the growth check.
TEST(ProjectFileLimits, TheWritersAndTheMeasureAgreeOnEveryLimit)
{
    struct TCase {
        const char* Name;
        std::function<void(TScreenWorldProject&, TTileProject&)> Fill;
        std::optional<TProjectFileLimit> Past;
    };
    using L = TProjectFileLimit;
    const auto screens = [](int ACount, int AWidth, int AHeight) {
        return [=](TScreenWorldProject& p, TTileProject&) {
            for (int i = 0; i < ACount; ++i) p.AddScreen("Ekran", AWidth, AHeight);
        };
    };
    const auto worldMaps = [](int ACount, int AWidth, int AHeight) {
        return [=](TScreenWorldProject& p, TTileProject&) {
            for (int i = 0; i < ACount; ++i) p.AddMap("Swiat", AWidth, AHeight);
        };
    };
    // Screens of 1 x 1 pixels with layouts of 1024 x AHeight cells.
    const auto layouts = [](int ACount, int AHeight) {
        return [=](TScreenWorldProject& p, TTileProject&) {
            const TCharacterMap layout(1, "Uklad", TCharacterMapKind::cmkAtariScreen, 1024, AHeight, {});
            for (int i = 0; i < ACount; ++i) p.AddScreen("Uklad", 1, 1).SetCharacterLayout(&layout);
        };
    };
    const auto tileSets = [](int ACount, int ATiles) {
        return [=](TScreenWorldProject&, TTileProject& t) {
            for (int i = 0; i < ACount; ++i) {
                TTileSet& set = t.AddTileSet("Zestaw");
                for (int k = 0; k < ATiles; ++k) set.AddTile("Tile", 1, 1, {});
            }
        };
    };
    const auto maps = [](int ACount, int AWidth, int AHeight) {
        return [=](TScreenWorldProject&, TTileProject& t) {
            for (int i = 0; i < ACount; ++i) t.AddMap("Mapa", TCharacterMapKind::cmkMap, AWidth, AHeight);
        };
    };
    const auto both = [](auto AFirst, auto ASecond) {
        return [=](TScreenWorldProject& p, TTileProject& t) {
            AFirst(p, t);
            ASecond(p, t);
        };
    };
    const TCase cases[] = {
        {"screens at the limit", screens(4096, 1, 1), {}},
        {"a screen more", screens(4097, 1, 1), L::pflScreens},
        {"pixels at the limit", screens(16, 2048, 2048), {}},
        {"a pixel more", both(screens(16, 2048, 2048), screens(1, 1, 1)), L::pflScreenPixels},
        {"layout cells at the limit", both(screens(1, 1, 1), layouts(16, 1024)), {}},
        {"a layout cell more", both(layouts(16, 1024), layouts(1, 1)), L::pflLayoutCells},
        {"world maps at the limit", both(screens(1, 1, 1), worldMaps(4096, 1, 1)), {}},
        {"a world map more", both(screens(1, 1, 1), worldMaps(4097, 1, 1)), L::pflWorldMaps},
        {"world map cells at the limit", both(screens(1, 1, 1), worldMaps(1, 4096, 4096)), {}},
        {"a world map cell more", both(screens(1, 1, 1), both(worldMaps(1, 4096, 4096), worldMaps(1, 1, 1))),
         L::pflWorldMapCells},
        {"tile sets at the limit", both(screens(1, 1, 1), tileSets(4096, 0)), {}},
        {"a tile set more", both(screens(1, 1, 1), tileSets(4097, 0)), L::pflTileSets},
        {"tiles of a set at the limit", both(screens(1, 1, 1), tileSets(1, 4096)), {}},
        {"a tile more", both(screens(1, 1, 1), tileSets(1, 4097)), L::pflTilesInSet},
        {"maps at the limit", both(screens(1, 1, 1), maps(4096, 1, 1)), {}},
        {"a map more", both(screens(1, 1, 1), maps(4097, 1, 1)), L::pflTileMaps},
        {"tile and map cells at the limit", both(screens(1, 1, 1), maps(16, 1024, 1024)), {}},
        {"a tile cell more", both(screens(1, 1, 1), both(maps(16, 1024, 1024), tileSets(1, 1))), L::pflTileCells},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScreenWorldProject project;
        TTileProject tiles;
        c.Fill(project, tiles);
        const TProjectFileTotals totals = MeasureProjectFile(&project, &tiles);
        if (c.Past) {
            EXPECT_EQ(Judged(project, tiles), ProjectFileLimitText(*c.Past, ProjectFileLimitTotal(totals, *c.Past)));
        } else {
            EXPECT_EQ(Judged(project, tiles), "<no error>");
            EXPECT_EQ(Written(project, tiles), "<no error>");
        }
        const bool refused = ProjectFileGrowthRefusal({}, totals, "Krok").has_value();
        EXPECT_EQ(refused, c.Past.has_value());
    }
}

// A step is held only to the totals it makes larger: what keeps or lowers a total is allowed also
// in a project already beyond it; the first total in the writers' order is the one named.
TEST(ProjectFileLimits, AStepIsHeldOnlyToTheTotalsItGrows)
{
    const TProjectFileTotals full{ProjectMaxScreens,   ProjectMaxWorldMaps, ProjectMaxScreenPixels,
                                  ProjectMaxWorldMapCells, ProjectMaxLayoutCells, ProjectMaxTileSets,
                                  ProjectMaxTileMaps,  ProjectMaxTileCells, ProjectMaxTilesPerSet};
    TProjectFileTotals beyond = full;
    beyond.Screens += 1;
    beyond.ScreenPixels += 1;
    beyond.TileCells += 1;
    struct TCase {
        const char* Name;
        TProjectFileTotals Now, Added;
        std::optional<std::string> Total; // none: allowed
    };
    const TCase cases[] = {
        {"nothing added to a full project", full, {}, std::nullopt},
        {"a smaller picture beyond every limit", beyond, {.ScreenPixels = -5, .LayoutCells = -1}, std::nullopt},
        {"a screen deleted beyond every limit", beyond, {.Screens = -1, .ScreenPixels = -64}, std::nullopt},
        {"a smaller map beyond the cells", beyond, {.TileCells = -10}, std::nullopt},
        {"a pixel more", full, {.ScreenPixels = 1}, "Piksele ekranow"},
        {"pixels only, beyond the screen count", beyond, {.ScreenPixels = 1}, "Piksele ekranow"},
        {"a screen more", full, {.Screens = 1, .ScreenPixels = -1}, "Ekrany"},
        {"a world map more", full, {.WorldMaps = 1, .WorldMapCells = 1}, "Mapy swiata"},
        {"a world map cell more", full, {.WorldMapCells = 1}, "Komorki map swiata"},
        {"a layout cell more", full, {.LayoutCells = 1}, "Komorki ukladow znakowych ekranow"},
        {"a tile set more", full, {.TileSets = 1}, "Tilesety"},
        {"a map more", full, {.TileMaps = 1, .TileCells = 1}, "Mapy znakowe"},
        {"a tile more in a full set", full, {.TileCells = -4, .TilesInSet = 1}, "Tilesy w tilesecie"},
        {"a tile cell more", full, {.TileCells = 1}, "Komorki tilesow i map"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<std::string> refusal = ProjectFileGrowthRefusal(c.Now, c.Added, "Krok");
        ASSERT_EQ(refusal.has_value(), c.Total.has_value());
        if (refusal) {
            EXPECT_NE(refusal->find("\n" + *c.Total + ": limit pliku "), std::string::npos) << *refusal;
        }
        EXPECT_EQ(MessageOf([&] { CheckProjectFileGrowth(c.Now, c.Added, "Krok"); }),
                  refusal.value_or("<no error>"));
    }
}

// The refusal names the step, the total, the limit and the room left, its numbers grouped as the
// language writes them: Polish with non-breaking spaces, English (its catalogue's text) with commas.
TEST(ProjectFileLimits, TheRefusalNamesTheStepAndTheRoomLeft)
{
    const TProjectFileTotals now{.ScreenPixels = ProjectMaxScreenPixels - 1000};
    const TProjectFileTotals added{.Screens = 1, .ScreenPixels = 160 * 192};
    EXPECT_EQ(ProjectFileGrowthRefusal(now, added, "Nowy ekran"),
              "Krok \"Nowy ekran\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
              "Piksele ekranow: limit pliku 67\u00a0108\u00a0864, wolne jeszcze 1\u00a0000, krok dodaje 30\u00a0720.");
    SetAppTextLookup([](std::string_view AKey, std::string_view ADefault) {
        return AKey == "format.number.group_separator" ? std::string(",") : std::string(ADefault);
    });
    const std::optional<std::string> english = ProjectFileGrowthRefusal(now, added, "New screen");
    SetAppTextLookup({});
    ASSERT_TRUE(english.has_value());
    EXPECT_NE(english->find("limit pliku 67,108,864, wolne jeszcze 1,000, krok dodaje 30,720."), std::string::npos)
        << *english;
    // A project already beyond the limit has no room left, not a negative one.
    EXPECT_NE(ProjectFileGrowthRefusal({.TileSets = ProjectMaxTileSets + 3}, {.TileSets = 1}, "Nowy tileset")
                  ->find("Tilesety: limit pliku 4\u00a0096, wolne jeszcze 0, krok dodaje 1."),
              std::string::npos);
}

// The live project is measured as a save writes it: the active screen has the live picture, which
// the save stores into it first, and in a character mode the layout the save captures from it;
// outside the character modes the screen keeps the layout it has.
TEST(ProjectFileLimits, TheLiveProjectCountsTheLivePictureAndItsLayout)
{
    TEditorSession session(160, 192);
    session.BindLiveDocument();
    TActiveScreenContext& context = session.ActiveScreenContext();
    context.ResetDefaultBoundScreen("Ekran");
    const TCharacterMap layout(1, "Uklad", TCharacterMapKind::cmkAtariScreen, 10, 3, {});
    context.ActiveScreen()->SetCharacterLayout(&layout);
    context.Project().AddScreen("Drugi", 8, 8).SetCharacterLayout(&layout);
    context.Project().AddMap("Mapa", 3, 2);
    session.TileProject().AddTileSet("Zestaw").AddTile("Tile", 2, 3, {});
    session.TileProject().AddMap("Mapa", TCharacterMapKind::cmkMap, 4, 4);
    session.Image().Resize(320, 200, true);

    TProjectFileTotals stored{2, 1, 160 * 192 + 64, 6, 30 + 30, 1, 1, 6 + 16, 1};
    stored.PictureSide = 192;
    stored.NameBytes = 6;
    stored.FileBytes = SectionBytes(context.Project(), session.TileProject());
    EXPECT_EQ(MeasureProjectFile(&context.Project(), &session.TileProject()), stored);
    // The whole file's bytes are the live save's, held against the file it writes elsewhere.
    TProjectFileTotals live = stored;
    live.ScreenPixels = 320 * 200 + 64;
    live.PictureSide = 320;
    EXPECT_EQ(WithoutBytes(MeasureProjectFile(session)), WithoutBytes(live));

    // The blank picture converted as the save converts it: one set, a screen of 80 x 25 cells.
    session.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    live.LayoutCells = 80 * 25 + 30;
    live.CharacterSets = 1;
    live.CharacterScreenSide = 80;
    EXPECT_EQ(WithoutBytes(MeasureProjectFile(session)), WithoutBytes(live));
    // The growth of a step on the live picture is what the file gains, in a bitmap mode and in
    // characters (where the live sets stay as they are).
    session.Mask().Resize(320, 200, true);
    for (const TAtariGraphicsMode mode : {TAtariGraphicsMode::agmMonoHires, TAtariGraphicsMode::agmFiveColorChar}) {
        SCOPED_TRACE(static_cast<int>(mode));
        session.SetGraphicsMode(mode);
        const std::int64_t bytes = MeasureProjectFile(session).FileBytes;
        const TProjectFileTotals growth = TLivePictureGrowth(session)({200, 64, mode, session.ProportionalPixels()});
        session.Image().Resize(200, 64, true);
        session.Mask().Resize(200, 64, true);
        if (GetAtariGraphicsModeInfo(mode).CharacterMode) session.CharacterDocument().Screen().Resize(50, 8);
        EXPECT_EQ(MeasureProjectFile(session).FileBytes - bytes, growth.FileBytes);
        session.Image().Resize(320, 200, true);
        session.Mask().Resize(320, 200, true);
    }

    // Id, name, description, size, tile size, mode, registers, proportion, slots, pixels, mask; no
    // characters, no DLI entries nor automations, PMG, geometry; the layout's flag, id, name and
    // cells; the guides' screen id, flag and count.
    const std::int64_t bytes = (4 + 2 + 5 + 2 + 4 + 4 + 1 + 9 + 1 + 4 + 64 + 8) + (1 + 2 + 2 + 1324 + 9) +
                               (1 + 4 + 2 + 5 + 4 + 5 * 30) + (4 + 1 + 2);
    EXPECT_EQ(MeasureScreenFile(context.Project().GetScreen(1)),
              (TProjectFileTotals{.Screens = 1, .ScreenPixels = 64, .LayoutCells = 30, .FileBytes = bytes}));
}

} // namespace
} // namespace orvik

#include "model/files/ProjectFile.h"

#include "model/CanvasGuides.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/EditorSession.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectFileVerdict.h"
#include "model/files/ProjectScreensSection.h"
#include "support/ProjectFileRoundTrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace orvik {
// Named, not anonymous: the unity build puts the test files of this folder together.
namespace project_file_size_tests {

using enum TAtariGraphicsMode;
using enum TCanvasGuideOrientation;

// What a measure must leave as it found: every screen's revision and content, its layout, and the
// live characters.
auto StateOf(const TEditorSession& ASession)
{
    std::vector<std::tuple<std::uint32_t, std::uint64_t, bool, int>> screens;
    const TScreenWorldProject& project = ASession.ActiveScreenContext().Project();
    for (int i = 0; i < project.ScreenCount(); ++i) {
        const TScreenDocument& screen = project.GetScreen(i);
        screens.emplace_back(screen.Revision(), screen.ContentStamp(), screen.CharacterLayout() != nullptr,
                             screen.Guides().Count());
    }
    return std::make_tuple(screens, ASession.CharacterDocument().CharacterSetCount(), ASession.Image().Width());
}

TDliAutomation& AddGradient(TDliAutomationCollection& AAutomations, const std::string& AName)
{
    TDliAutomation& gradient = AAutomations.Add(TDliAutomationKind::dakColorGradient, AName);
    TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
    track.AddPoint(0, 2);
    track.AddPoint(100, 12);
    return gradient;
}

// Screens of several sizes with DLI data, a layout, a world map, tiles and maps; the live picture
// is smaller than the stored one, so that two of its guides meet when the save brings them in.
void BitmapProject(TEditorSession& ASession)
{
    TActiveScreenContext& context = ASession.ActiveScreenContext();
    context.ResetDefaultBoundScreen("Ekran glowny");
    TScreenWorldProject& project = context.Project();
    TScreenDocument& active = *context.ActiveScreen();
    active.Guides().Add(cgoVertical, 150);
    active.Guides().Add(cgoVertical, 155);
    active.Guides().Add(cgoHorizontal, 10);
    AddGradient(active.DliAutomations(), "Niebo");
    ASession.DliProgram().Add().Line = 20;

    TScreenDocument& second = project.AddScreen("Drugi", 320, 100);
    second.SetDescription("Ekran z programem DLI");
    for (int line = 0; line < 40; ++line) second.DliProgram().Add().Line = static_cast<std::uint16_t>(line * 2);
    AddGradient(second.DliAutomations(), "Zachod");
    const TCharacterMap layout(1, "Uklad", TCharacterMapKind::cmkAtariScreen, 10, 3, {});
    project.AddScreen("Trzeci", 8, 8).SetCharacterLayout(&layout);
    TWorldMap& world = project.AddMap("Swiat", 3, 2);
    world.SetDescription("Mapa swiata");
    project.PlaceScreen(&world, 1, 1, second.Id());

    TTileSet& set = ASession.TileProject().AddTileSet("Zestaw");
    set.AddTile("Kafel", 2, 3, {});
    set.AddTile("Drugi kafel", 4, 4, {});
    ASession.TileProject().AddMap("Mapa", TCharacterMapKind::cmkMap, 40, 24);

    ASession.Image().Resize(100, 50, true);
    ASession.Mask().Resize(100, 50, true);
    ASession.SetScreenGeometry({TPmgScreenWidthMode::pswNormal, 0, 0, 0, 0});
}

// A character screen whose first set is shared with a second screen under another file name,
// and a second live set of the same group: the save spreads the first one's name to both.
void CharacterProject(TEditorSession& ASession)
{
    ASession.SetGraphicsMode(agmFiveColorChar);
    ASession.Image().SetMaxPixelValue(MaxPixelValueForMode(agmFiveColorChar));
    BuildCharacterDocumentFromImage(&ASession.Image(), agmFiveColorChar, ASession.ColorRegisters(),
                                    &ASession.CharacterDocument());
    TActiveScreenContext& context = ASession.ActiveScreenContext();
    context.ResetDefaultBoundScreen("Znaki");
    TScreenWorldProject& project = context.Project();
    const TCharacterMap layout(1, "Stary uklad", TCharacterMapKind::cmkAtariScreen, 10, 3, {});
    context.ActiveScreen()->SetCharacterLayout(&layout);

    TScreenDocument& second = project.AddScreen("Drugi", 160, 192);
    second.SetGraphicsMode(agmFiveColorChar);
    second.CharacterDocument().Assign(&ASession.CharacterDocument());
    second.CharacterDocument().AddCharacterSet().SetSourceFileName("C:\\fonty\\inny.fnt");
    const std::uint32_t group = project.CreateSharedCharacterSet(context.ActiveScreenId(), 0);
    project.LinkCharacterSet(second.Id(), 0, group);

    TCharacterDocument& live = ASession.CharacterDocument();
    live.GetCharacterSet(0).SetSharedGroupId(group);
    live.GetCharacterSet(0).SetSourceFileName("/home/ala/fonty/dluga nazwa zestawu.fnt");
    TCharacterSet& follower = live.AddCharacterSet();
    follower.SetSharedGroupId(group);
    follower.SetSourceFileName("b.fnt");

    TScreenDocument& hires = project.AddScreen("Tekst", 320, 16);
    hires.SetGraphicsMode(agmHiresChar);
    hires.CharacterDocument().AddCharacterSet();
    hires.CharacterDocument().Screen().Resize(40, 2);
    ASession.TileProject().AddTileSet("Zestaw").AddTile("Kafel", 3, 3, {});
}

// The live characters stay in the document outside a character mode; the save drops them.
void BitmapWithStaleCharacters(TEditorSession& ASession)
{
    ASession.ActiveScreenContext().ResetDefaultBoundScreen("Ekran");
    ASession.CharacterDocument().AddCharacterSet().SetSourceFileName("zestaw.fnt");
    ASession.CharacterDocument().Screen().Resize(40, 24);
}

// A character picture whose characters were never built (a screen of an older file, opened): the
// save converts the picture first, sharing equal characters or not as the session's flag says.
// Rows of two colours: shared, two characters in one set; one per cell, a set every three rows.
void CharactersNotYetBuilt(TEditorSession& ASession, bool AOptimize)
{
    ASession.SetGraphicsMode(agmFiveColorChar);
    TPixelImage& image = ASession.Image();
    image.SetMaxPixelValue(MaxPixelValueForMode(agmFiveColorChar));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, static_cast<std::uint8_t>(y / 8 % 2));
    *ASession.CharacterOptimizationFlag() = AOptimize;
    ASession.ActiveScreenContext().ResetDefaultBoundScreen("Znaki");
}

// The measure of the live session is the size of the file its save writes, and measuring changes
// nothing; after the save the measure is the same.
TEST(ProjectFileSize, TheLiveMeasureIsTheFileTheSaveWrites)
{
    const struct {
        const char* Name;
        std::function<void(TEditorSession&)> Fill;
    } cases[] = {
        {"a new picture", [](TEditorSession& s) { s.ActiveScreenContext().ResetDefaultBoundScreen("Ekran"); }},
        {"no screens", [](TEditorSession&) {}},
        {"bitmap screens, world map, tiles, DLI and guides", BitmapProject},
        {"character screens with shared sets", CharacterProject},
        {"characters left in a bitmap mode", BitmapWithStaleCharacters},
        {"characters not yet built, shared", [](TEditorSession& s) { CharactersNotYetBuilt(s, true); }},
        {"characters not yet built, one per cell", [](TEditorSession& s) { CharactersNotYetBuilt(s, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditorSession session(160, 192);
        session.BindLiveDocument();
        c.Fill(session);
        const auto before = StateOf(session);
        const std::int64_t measured = MeasureProjectFile(session).FileBytes;
        EXPECT_EQ(StateOf(session), before);
        const std::vector<std::uint8_t> bytes = test::BuildAsTheMainWindowSaves(session);
        EXPECT_EQ(measured, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(MeasureProjectFile(session).FileBytes, static_cast<std::int64_t>(bytes.size()));

        TLiveDocument reopened(1, 1);
        TProjectFileSettings settings;
        ReadProjectFile(bytes, TProjectFileTargets::ForLiveDocument(reopened), settings);
        EXPECT_EQ(MeasureProjectFile(&reopened.ActiveScreenContext.Project(), &reopened.TileProject),
                  MeasureProjectFile(&session.ActiveScreenContext().Project(), &session.TileProject()));
    }
}

// A screen's own measure is what it adds to the file: a copy of it grows the saved file by that
// much, and the sections' measure by as much.
TEST(ProjectFileSize, AScreenAddsItsOwnBytes)
{
    TEditorSession session(160, 192);
    session.BindLiveDocument();
    CharacterProject(session);
    const std::vector<std::uint8_t> before = test::BuildAsTheMainWindowSaves(session);
    TScreenWorldProject& project = session.ActiveScreenContext().Project();
    const TProjectFileTotals sections = MeasureProjectFile(&project, &session.TileProject());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(project.GetScreen(i).Name());
        const TProjectFileTotals screen = MeasureScreenFile(project.GetScreen(i));
        project.GetScreen(i).Guides().Add(cgoHorizontal, 1);
        const TScreenDocument& copy = project.DuplicateScreen(&project.GetScreen(i), project.GetScreen(i).Name());
        EXPECT_EQ(MeasureScreenFile(copy).FileBytes, screen.FileBytes + 9);
        project.DeleteScreenById(copy.Id());
        project.GetScreen(i).Guides().Clear();
    }
    const TScreenDocument& copy = project.DuplicateScreen(&project.GetScreen(1), "Drugi");
    const std::int64_t added = MeasureScreenFile(copy).FileBytes;
    EXPECT_EQ(static_cast<std::int64_t>(test::BuildAsTheMainWindowSaves(session).size()),
              static_cast<std::int64_t>(before.size()) + added);
    EXPECT_EQ(MeasureProjectFile(&project, &session.TileProject()).FileBytes, sections.FileBytes + added);
}

// The counting writer counts what the writing one writes, part by part.
TEST(ProjectFileSize, TheCountIsTheBuiltFileByPart)
{
    TEditorSession session(160, 192);
    session.BindLiveDocument();
    BitmapProject(session);
    test::BuildAsTheMainWindowSaves(session);
    const TActiveScreenContext& context = session.ActiveScreenContext();
    const TProjectFileSource source{&session.Image(),       &session.Mask(),        &session.CharacterDocument(),
                                    &session.DliProgram(),  &session.PmgDocument(), &session.TileProject(),
                                    &context.Project()};
    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    settings.ActiveScreenId = context.ActiveScreenId();
    const TProjectFileSize size = MeasureProjectFileSize(source, settings);
    EXPECT_EQ(size.Total, static_cast<std::int64_t>(BuildProjectFile(source, settings).size()));
    // Header, 100 x 50 pixels and mask, no characters, a DLI entry, PMG, geometry.
    EXPECT_EQ(size.Picture, 28 + 5000 + 625 + 1 + 2 + 30 + 1324 + 9);
    // Flag, tag, model, background cell, set count; the set's id, name and tile count; each tile's
    // id, name and grid; the map count; the map's id, name, kind and grid.
    EXPECT_EQ(size.TileSection, (1 + 4 + 2 + 5 + 2) + (4 + 2 + 6 + 2) + (4 + 2 + 5 + 4 + 5 * 6) +
                                    (4 + 2 + 11 + 4 + 5 * 16) + 2 + (4 + 2 + 4 + 1 + 4 + 5 * 40 * 24));
    // Id, name, description, size and the cells.
    EXPECT_EQ(size.WorldMaps, 2 + 4 + 2 + 5 + 2 + 11 + 4 + 24);
    EXPECT_EQ(size.LargestScreen, 1);
    EXPECT_EQ(size.LargestScreenBytes, MeasureScreenFile(context.Project().GetScreen(1)).FileBytes);
}

// Counts with a memo that keeps the project's sets, one after another, are the counts made
// without it, the project as it is and after steps on its screens; a document forgotten is counted
// as it has become.
TEST(ProjectFileSize, AMemoOfTheSetsCountsWhatCountingAfreshDoes)
{
    const struct {
        const char* Name;
        std::function<void(TEditorSession&)> Fill;
    } cases[] = {
        {"bitmap screens, world map, tiles, DLI and guides", BitmapProject},
        {"character screens with shared sets", CharacterProject},
        {"characters left in a bitmap mode", BitmapWithStaleCharacters},
        {"characters not yet built", [](TEditorSession& s) { CharactersNotYetBuilt(s, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditorSession session(160, 192);
        session.BindLiveDocument();
        c.Fill(session);
        const TScreenWorldProject& project = session.ActiveScreenContext().Project();
        // The first screen opened (the live picture, unless it is another), and the last added and
        // opened, a copy of the second screen's sets with it.
        TScreenWorldProject aside;
        TScreenDocument& added = aside.AddScreen("Nowy", 320, 200);
        added.Assign(&project.GetScreen(project.ScreenCount() > 1 ? 1 : 0));
        const TLiveProjectStep steps[] = {
            {},
            {.OpenedScreen = &project.GetScreen(project.ScreenCount() - 1)},
            {.AddedScreen = &added, .OpenedScreen = &added},
        };
        TProjectFileCountMemo memo;
        KeepLiveProjectSets(memo, session.ActiveScreenContext());
        memo.Keep(added.CharacterDocument());
        for (int pass = 0; pass < 2; ++pass)
            for (const TLiveProjectStep& step : steps)
                EXPECT_EQ(MeasureProjectFile(session, step, &memo), MeasureProjectFile(session, step));

        memo.Forget(added.CharacterDocument());
        added.CharacterDocument().AddCharacterSet().SetSourceFileName("dluga nazwa nowego zestawu.fnt");
        EXPECT_EQ(MeasureProjectFile(session, steps[2], &memo), MeasureProjectFile(session, steps[2]));
    }
}

// A world map a count takes by its size, not made, counts as the map made with its name,
// description and cells.
TEST(ProjectFileSize, AWorldMapCountedBySizeIsTheMapMade)
{
    const struct {
        const char* Name;
        const char* Description;
        int Width, Height;
    } cases[] = {
        {"Swiat", "", 1, 1},
        {"Mapa o dluzszej nazwie", "Kraina na polnocy", 30, 20},
        {"", "", 4096, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScreenWorldProject project;
        project.AddScreen("Ekran", 8, 8);
        project.AddMap("Stara", 3, 2);
        TScreensStandIns standIns;
        standIns.AddedMaps.push_back({c.Name, c.Description, c.Width, c.Height});
        const TProjectFileTotals counted = MeasureProjectFile(&project, nullptr, standIns);
        project.AddMap(c.Name, c.Width, c.Height).SetDescription(c.Description);
        EXPECT_EQ(counted, MeasureProjectFile(&project, nullptr));
    }
}

} // namespace project_file_size_tests
} // namespace orvik

// Every refusal of the save, reached by a step of the real main window and taken back by the net
// under the undo steps: each total of the file past its limit and each rule of the writer broken.
// Which refusals there are is found from the writers' side, by judging a project of every kind.
// The projects near the largest limits are near 1 GiB: this program runs under the heavy lock.
#include "mainwindow/ui/MainFormFixture.h"

#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/EditorSession.h"
#include "model/MaskLayer.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectFileVerdict.h"
#include "support/DliPaths.h"
#include "support/EveryKindProject.h"
#include "support/ProjectFileTotalsPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace orvik::save_refusal_net_tests {
namespace {

using enum TAtariGraphicsMode;
using L = TProjectFileLimit;
using R = TProjectFileRule;
using test::Paths;

// Each box the window raises is kept instead of shown, so a test can read what the net told the
// user. The window, Form, comes from the base fixture.
class SaveRefusalNet : public test::TMainFormFixture {
protected:
    SaveRefusalNet()
    {
        // Answering mrOk at once lets the event loop go on while the net reports its error. The
        // handler captures this, so it writes into the Boxes of the running test.
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Boxes.push_back(ABox);
            return mrOk;
        });
    }

    TEditorSession& Session() const { return Form->Session(); }
    TScreenWorldProject& Screens() const { return Session().ActiveScreenContext().Project(); }
    TTileProject& Tiles() const { return Session().TileProject(); }

    // Starts a fresh document of 160 x 192, which is screen 0 of its project; the cases count on
    // that, taking the first screen they add as GetScreen(1).
    void NewPicture(TAtariGraphicsMode AMode = agmFourColorWide)
    {
        TNewImageOptions options;
        options.Width = 160;
        options.Height = 192;
        options.GraphicsMode = AMode;
        Form->NewDocument(options);
        Settle();
    }
    // Handling one event may post another, so the queue is run four times. The net acts only once
    // the loop runs, so nothing it does can be checked before this call.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }

    // Filled by the handler over the whole test; a test clears it before a step so that the count
    // covers that step alone.
    std::vector<TAppMessageBox> Boxes;
};

// What a case brings about: a total past its limit, or a rule of the writer broken.
using TRefusal = std::variant<TProjectFileLimit, TProjectFileRule>;

// One row of the table. Prepare must leave a project that can still be saved, and Change alone
// must push it over; the test asserts both, so a case that starts too far from its limit fails
// rather than passing idly.
struct TRefusalCase {
    const char* Name;
    // The alternative held decides which text the error box is searched for: the label of a limit,
    // or Reason for a rule.
    TRefusal Refusal;
    // Brings the project near the refusal, as an older file could have it (no step).
    std::function<void(SaveRefusalNet&, TEditorSession&)> Prepare;
    // The change the step makes once pushed.
    std::function<void(TEditorSession&)> Change;
    // For a rule, the writer's reason.
    std::string Reason = {};
    // The model refuses the change itself: no step brings the refusal about.
    bool ModelRefuses = false;
};

TScreenWorldProject& ProjectOf(TEditorSession& ASession) { return ASession.ActiveScreenContext().Project(); }

// Gives the screen a character document with an added set and a single cell, so callers pay for no
// more cells than they ask for. The mode is set before the document is touched.
TCharacterDocument& HiresCharacters(TScreenDocument& AScreen)
{
    AScreen.SetGraphicsMode(agmHiresChar);
    TCharacterDocument& characters = AScreen.CharacterDocument();
    characters.AddCharacterSet();
    characters.Screen().Resize(1, 1);
    return characters;
}

TDliAutomation& Gradient(TScreenDocument& AScreen, const std::string& AName = "A", int AEndLine = 100)
{
    TDliAutomation& gradient = AScreen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, AName);
    gradient.SetEndLine(static_cast<std::uint16_t>(AEndLine));
    gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK)).AddPoint(0, 1);
    return gradient;
}

// Character screens of 2048 cells a row take the file to ARoom bytes short of the most the reader
// opens; the first one's description makes up the rest. (Their cells take no more memory than
// they fill in the file.)
void FillFileBytes(TEditorSession& ASession, std::int64_t ARoom)
{
    // File bytes reckoned for a row of 2048 cells. It only steers the size of the screens; the
    // exact total is always measured.
    constexpr std::int64_t Row = 2048 + 2;
    const std::int64_t target = static_cast<std::int64_t>(ProjectFileMaxBytes) - ARoom;
    // Measured anew after each screen, so whatever a screen costs besides its cells is counted
    // too.
    const auto bytes = [&] { return MeasureProjectFile(ASession).FileBytes; };
    TScreenDocument* first = nullptr;
    // Stops with at most four rows left for the description. The project must start more than four
    // rows below the target, or no screen is added and first stays null.
    for (std::int64_t left = target - bytes(); left > 4 * Row; left = target - bytes()) {
        TScreenDocument& screen = ProjectOf(ASession).AddScreen("Znaki", 8, 8);
        // Used again after the loop, so it relies on a screen staying where it is while further
        // screens are added.
        if (first == nullptr) first = &screen;
        // Taking two rows fewer than fit leaves room for the screen's own overhead. With 20500
        // bytes left, 20500 / 2050 - 2 gives 8 rows, or 16400 bytes, and about 4100 remain. A
        // screen is capped at 2048 rows, so a large remainder takes many screens.
        HiresCharacters(screen).Screen().Resize(2048, static_cast<int>(std::clamp<std::int64_t>(left / Row - 2, 1, 2048)));
    }
    // One character fills one byte, which closes the gap the whole rows could not.
    first->SetDescription(std::string(static_cast<std::size_t>(target - bytes()), 'x'));
}

// For cases where a single step from the new picture is enough to reach the refusal.
const auto None = [](SaveRefusalNet&, TEditorSession&) {};

std::vector<TRefusalCase> Cases()
{
    return {
        {"a screen more", L::pflScreens,
         [](SaveRefusalNet&, TEditorSession& s) {
             while (ProjectOf(s).ScreenCount() < ProjectMaxScreens) ProjectOf(s).AddScreen("E", 1, 1);
         },
         [](TEditorSession& s) { ProjectOf(s).AddScreen("E", 1, 1); }},
        {"a world map more", L::pflWorldMaps,
         [](SaveRefusalNet&, TEditorSession& s) {
             // Adds the full number, since a new document has no world map; the screens above are
             // topped up instead, because one is already there.
             for (int i = 0; i < ProjectMaxWorldMaps; ++i) ProjectOf(s).AddMap("W", 1, 1);
         },
         [](TEditorSession& s) { ProjectOf(s).AddMap("W", 1, 1); }},
        {"screen pixels", L::pflScreenPixels,
         [](SaveRefusalNet&, TEditorSession& s) {
             // Fifteen screens of 2048 x 2048 make 62,914,560 pixels, the next 4,161,536, and the
             // new picture 30,720: 67,106,816 in all, which is 2048 short of sixteen full screens.
             // One more screen of 160 x 192 goes past that.
             for (int i = 0; i < 15; ++i) ProjectOf(s).AddScreen("Duzy", 2048, 2048);
             ProjectOf(s).AddScreen("Pas", 2048, 2048 - 16);
         },
         [](TEditorSession& s) { ProjectOf(s).AddScreen("E", 160, 192); }},
        {"layout cells", L::pflLayoutCells,
         [](SaveRefusalNet&, TEditorSession& s) {
             // 1024 x 1024 is 1,048,576 cells, so sixteen layouts hold 16,777,216 and a layout of
             // a single cell is one too many.
             const TCharacterMap full(1, "U", TCharacterMapKind::cmkAtariScreen, 1024, 1024, {});
             for (int i = 0; i < 16; ++i) ProjectOf(s).AddScreen("U", 1, 1).SetCharacterLayout(&full);
         },
         [](TEditorSession& s) {
             const TCharacterMap cell(1, "U", TCharacterMapKind::cmkAtariScreen, 1, 1, {});
             ProjectOf(s).AddScreen("U", 1, 1).SetCharacterLayout(&cell);
         }},
        {"world map cells", L::pflWorldMapCells,
         [](SaveRefusalNet&, TEditorSession& s) { ProjectOf(s).AddMap("W", 4096, 4096); },
         [](TEditorSession& s) { ProjectOf(s).AddMap("W", 1, 1); }},
        {"a tile set more", L::pflTileSets,
         [](SaveRefusalNet&, TEditorSession& s) {
             for (int i = 0; i < ProjectMaxTileSets; ++i) s.TileProject().AddTileSet("Z");
         },
         [](TEditorSession& s) { s.TileProject().AddTileSet("Z"); }},
        {"a map more", L::pflTileMaps,
         [](SaveRefusalNet&, TEditorSession& s) {
             for (int i = 0; i < ProjectMaxTileMaps; ++i) s.TileProject().AddMap("M", TCharacterMapKind::cmkMap, 1, 1);
         },
         [](TEditorSession& s) { s.TileProject().AddMap("M", TCharacterMapKind::cmkMap, 1, 1); }},
        {"a tile more in a set", L::pflTilesInSet,
         [](SaveRefusalNet&, TEditorSession& s) {
             TTileSet& set = s.TileProject().AddTileSet("Z");
             for (int i = 0; i < ProjectMaxTilesPerSet; ++i) set.AddTile("T", 1, 1, {});
         },
         [](TEditorSession& s) { s.TileProject().GetTileSet(0).AddTile("T", 1, 1, {}); }},
        {"tile cells", L::pflTileCells,
         [](SaveRefusalNet&, TEditorSession& s) {
             // Maps and tiles share this total: sixteen maps fill it with 16,777,216 cells, and
             // the step passes it with one tile of one cell.
             for (int i = 0; i < 16; ++i) s.TileProject().AddMap("M", TCharacterMapKind::cmkMap, 1024, 1024);
         },
         [](TEditorSession& s) { s.TileProject().AddTileSet("Z").AddTile("T", 1, 1, {}); }},
        {"the live picture's side", L::pflPictureSide, None,
         [](TEditorSession& s) {
             // Image and mask are resized alike, so that the side is what refuses and not the rule
             // that their sizes match.
             s.Image().Resize(2049, 4, false);
             s.Mask().Resize(2049, 4, false);
         }},
        {"character sets of a picture", L::pflCharacterSets, None,
         [](TEditorSession& s) {
             TCharacterDocument& characters = HiresCharacters(ProjectOf(s).AddScreen("Znaki", 8, 8));
             // HiresCharacters has already added one set, so adding the full number again must run
             // past the most and throw inside the model.
             for (int i = 0; i < MaxDocumentCharacterSets; ++i) characters.AddCharacterSet();
         },
         "", true},
        {"a character screen's side", L::pflCharacterScreenSide, None,
         [](TEditorSession& s) {
             HiresCharacters(ProjectOf(s).AddScreen("Znaki", 8, 8)).Screen().Resize(ProjectMaxCharacterScreenSide + 1, 1);
         }},
        {"a DLI entry more", L::pflDliEntries,
         [](SaveRefusalNet&, TEditorSession& s) {
             for (int i = 0; i < ProjectMaxDliEntries; ++i) {
                 TDliColorEntry& entry = s.DliProgram().Add();
                 entry.Line = static_cast<std::uint16_t>(i / 1024);
                 entry.Enabled = false;
             }
         },
         [](TEditorSession& s) { s.DliProgram().Add().Enabled = false; }},
        {"a DLI line past the picture's most", L::pflDliLine, None,
         [](TEditorSession& s) { s.DliProgram().Add().Line = ProjectMaxDliLine + 1; }},
        {"an automation more", L::pflDliAutomations,
         [](SaveRefusalNet&, TEditorSession& s) {
             TScreenDocument& screen = ProjectOf(s).AddScreen("Niebo", 160, 192);
             for (int i = 0; i < ProjectMaxDliAutomations; ++i) Gradient(screen);
         },
         [](TEditorSession& s) { Gradient(ProjectOf(s).GetScreen(1)); }},
        // More tracks than a path has targets come only from tracks retargeted onto one target.
        {"tracks of an automation", L::pflDliTracks, None,
         [](TEditorSession& s) {
             TDliAutomation& path =
                 ProjectOf(s).AddScreen("Sciezki", 8, 8).DliAutomations().Add(TDliAutomationKind::dakPmgPath, "P");
             // Runs one past the most. Each track but the last is moved to COLPM0 right after it
             // is added, so HPOSP0 is free again for the next AddTrack.
             for (int t = 0; t <= ProjectMaxDliTracks; ++t) {
                 TDliAutomationTrack& track = path.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0));
                 track.AddPoint(0, 1);
                 if (t < ProjectMaxDliTracks)
                     track.SetTarget(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPM0));
             }
         }},
        // More points than lines come only from points past the automation's end.
        {"points of a track", L::pflDliTrackPoints, None,
         [](TEditorSession& s) { Paths(ProjectOf(s).AddScreen("Punkty", 8, 8), {ProjectMaxDliTrackPoints + 1}); }},
        {"points of a screen's automations", L::pflDliPoints, None,
         [](TEditorSession& s) {
             // Spreads the points over tracks of 256 so that no single track is too long, then
             // adds the remainder and one more. If the most were 1000, that would be three of 256
             // and one of 233, or 1001.
             std::vector<int> points(ProjectMaxDliPoints / 256, 256);
             points.push_back(ProjectMaxDliPoints % 256 + 1);
             Paths(ProjectOf(s).AddScreen("Punkty", 8, 8), points);
         }},
        {"a name's bytes", L::pflNameBytes, None,
         [](TEditorSession& s) {
             ProjectOf(s).GetScreen(0).SetName(std::string(ProjectMaxNameBytes + 1, 'x'));
         }},
        {"the file's bytes", L::pflFileBytes, [](SaveRefusalNet&, TEditorSession& s) { FillFileBytes(s, 100); },
         [](TEditorSession& s) {
             // Screen 1 is the one whose description FillFileBytes padded. That left 100 bytes of
             // room, so 200 more end 100 past the limit.
             TScreenDocument& screen = ProjectOf(s).GetScreen(1);
             screen.SetDescription(screen.Description() + std::string(200, 'y'));
         }},

        {"a mask of another size", R::pfrMaskSize, None, [](TEditorSession& s) { s.Mask().Resize(4, 4, true); },
         "Obraz i maska projektu maja rozne rozmiary."},
        {"a line of a set the picture has not", R::pfrLineCharacterSet, None,
         [](TEditorSession& s) {
             // The document has too few sets for number 3; the reason quotes both the line, 0, and
             // the set.
             HiresCharacters(ProjectOf(s).AddScreen("Znaki", 8, 8)).Screen().SetLineCharacterSet(0, 3);
         },
         "Linia znakowa 0 wskazuje nieistniejacy zestaw znakow 3."},
        {"a character past 127", R::pfrCell, None,
         [](TEditorSession& s) { s.TileProject().AddTileSet("Z").AddTile("T", 1, 1, {}).SetCell(0, 0, {0, 200, false, 0}); },
         "Niepoprawny indeks znaku w tilesie lub mapie: 200."},
        {"a repeated tile id", R::pfrRepeatedId,
         [](SaveRefusalNet&, TEditorSession& s) { s.TileProject().AddTileSet("Z").AddTile("T", 1, 1, {}); },
         [](TEditorSession& s) {
             TTileSet& set = s.TileProject().GetTileSet(0);
             // Assign takes over the first tile's identifier along with its content, so both tiles
             // of the set end up with 1.
             set.AddTile("U", 1, 1, {}).Assign(&set.GetTile(0));
         },
         "Powtorzony identyfikator tilesa: 1."},
        {"an automation without a track", R::pfrAutomation, None,
         [](TEditorSession& s) {
             ProjectOf(s).AddScreen("Niebo", 8, 8).DliAutomations().Add(TDliAutomationKind::dakColorGradient, "Pusta");
         },
         "Nie mozna zapisac automatyzacji DLI \"Pusta\": Automatyzacja nie zawiera zadnej sciezki rejestru."},
        {"a repeated automation target", R::pfrAutomationTarget, None,
         [](TEditorSession& s) {
             TDliAutomation& gradient = Gradient(ProjectOf(s).AddScreen("Niebo", 8, 8));
             gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPF0)).AddPoint(5, 1);
             // The second track is added for another colour and only then moved onto the first
             // one's target, as in the case of too many tracks.
             gradient.GetTrack(1).SetTarget(gradient.GetTrack(0).Target());
         },
         "Automatyzacja DLI \"A\" zawiera powtorzony cel."},
        {"a key point past its automation", R::pfrAutomationPoint, None,
         [](TEditorSession& s) { Gradient(ProjectOf(s).AddScreen("Niebo", 8, 8)).GetTrack(0).AddPoint(150, 1); },
         "Punkt automatyzacji DLI \"A\" jest poza jej zakresem."},
        {"a guide outside its screen", R::pfrGuidePosition,
         [](SaveRefusalNet&, TEditorSession& s) {
             // Position 6 fits a screen 8 high. The step shrinks the screen to 4 x 4 and leaves
             // the guide where it was, outside 0..3.
             ProjectOf(s).AddScreen("Linie", 8, 8).Guides().Add(TCanvasGuideOrientation::cgoHorizontal, 6);
         },
         [](TEditorSession& s) {
             TScreenDocument& screen = ProjectOf(s).GetScreen(1);
             screen.Image().Resize(4, 4, true);
             screen.Mask().Resize(4, 4, true);
         },
         "Linia pomocnicza ekranu Linie ma pozycje 6 poza zakresem 0..3."},
        {"the active screen gone", R::pfrActiveScreen,
         [](SaveRefusalNet&, TEditorSession& s) { ProjectOf(s).AddScreen("Drugi", 8, 8); },
         [](TEditorSession& s) {
             // Deletes through the project itself, so the session still names screen 1 as active
             // although only the second screen is left.
             ProjectOf(s).DeleteScreenById(s.ActiveScreenContext().ActiveScreenId());
         },
         "Aktywny ekran 1 nie istnieje w projekcie."},
        {"a world map cell of no screen", R::pfrWorldMapScreens, None,
         [](TEditorSession& s) { ProjectOf(s).AddMap("W", 1, 1).SetScreenId(0, 0, 42); },
         "Nie mozna zapisac projektu ekranow i map: Mapa W: brak ekranu 42 w komorce 0,0."},
    };
}

// The part of a limit's text before the colon, which does not depend on the amount, so 0 will do.
std::string Label(TProjectFileLimit ALimit)
{
    const std::string text = ProjectFileLimitText(ALimit, 0);
    return text.substr(0, text.find(':'));
}

// Each refusal: the project prepared without a step is saved; the step that brings the refusal
// about (where the model lets it) is taken back whole once the loop runs (the project judged as before it, the history as
// deep, the modified mark as it was), and one error names the step and the refusal.
TEST_F(SaveRefusalNet, EveryRefusalOfTheSaveThatAStepBringsIsTakenBack)
{
    for (const TRefusalCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        // A new document for each case drops what the last one left behind, including a change the
        // model refused halfway.
        NewPicture();
        c.Prepare(*this, Session());
        // Prepare writes straight to the model, so the change is announced and the loop run before
        // the state to return to is judged.
        Session().NotifyChange(TEditorSessionChange::Create({TEditorSessionChangePart::escScreenContext}));
        Settle();
        const TProjectFileVerdict before = JudgeProjectFile(Session());
        // A project already refused here would give the net nothing valid to return to. A failed
        // ASSERT ends the whole test, not just this case.
        ASSERT_FALSE(before.Refuses()) << ProjectFileVerdictReason(before).value_or("");
        if (c.ModelRefuses) {
            EXPECT_THROW(c.Change(Session()), Exception);
            continue;
        }
        const int steps = Session().UndoManager().Count();
        const bool modified = Session().Modified();
        Boxes.clear();

        // Pushed before the change, so the undo step holds the project as it was. The name comes
        // back in the error text.
        Form->UndoCoordinator().PushProjectUndo("Krok");
        c.Change(Session());
        Session().SetModified(true);
        // Judged before the loop runs, while the change still stands; this proves that the step
        // really broke something and that the later clean verdict is the net's doing.
        ASSERT_TRUE(JudgeProjectFile(Session()).Refuses())
            << "the step brings about no refusal: " << ::testing::PrintToString(JudgeProjectFile(Session()).Totals)
            << " from " << ::testing::PrintToString(before.Totals);
        Settle();

        const TProjectFileVerdict after = JudgeProjectFile(Session());
        // Equal totals show that the whole step was taken back, not just enough of it to fit the
        // limit.
        EXPECT_EQ(after.Totals, before.Totals);
        EXPECT_FALSE(after.Refuses()) << ProjectFileVerdictReason(after).value_or("");
        EXPECT_EQ(Session().UndoManager().Count(), steps);
        EXPECT_EQ(Session().Modified(), modified);
        // Must stop the test on failure, since the next line reads the first box.
        ASSERT_EQ(Boxes.size(), 1u);
        const std::string& text = Boxes[0].Text;
        // rfind from position 0 matches only at the start, so the text must open with the step's
        // name.
        EXPECT_EQ(text.rfind("Krok \"Krok\" zostal cofniety. Projektu nie daloby sie zapisac.\n", 0), 0u) << text;
        if (const auto* limit = std::get_if<TProjectFileLimit>(&c.Refusal)) {
            // The leading line break ties the label to the start of a line of the message.
            EXPECT_NE(text.find("\n" + Label(*limit) + ": limit pliku "), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("\n" + c.Reason), std::string::npos) << text;
        }
    }
}

// Every limit the writers hold and every rule they apply, found by judging the live project of
// every kind (not by walking the table), has its case above.
TEST_F(SaveRefusalNet, EveryRefusalTheWritersCheckHasItsCase)
{
    // A character mode for the live picture, with a DLI entry added below, lets the writers meet
    // the kinds that a plain picture lacks.
    NewPicture(agmHiresChar);
    test::FillEveryKind(Screens(), Tiles());
    Session().DliProgram().Add().Line = 0;
    const TProjectFileVerdict verdict = JudgeProjectFile(Session());
    EXPECT_FALSE(verdict.Refuses()) << ProjectFileVerdictReason(verdict).value_or("");
    // A limit added to the enumeration fails here until the project of every kind makes the
    // writers check it, and then fails below until Cases has a row for it.
    EXPECT_EQ(verdict.HeldLimits.count(), ProjectFileLimitCount);
    EXPECT_EQ(verdict.AppliedRules.count(), ProjectFileRuleCount);
    const std::vector<TRefusalCase> cases = Cases();
    const auto covered = [&](const TRefusal& ARefusal) {
        // Variants are equal only if they hold the same alternative, so a limit and a rule with
        // the same number are not confused.
        return std::any_of(cases.begin(), cases.end(), [&](const TRefusalCase& c) { return c.Refusal == ARefusal; });
    };
    // The bit index is cast back to the enumerator, which needs the values to run from 0 without
    // gaps.
    for (std::size_t i = 0; i < ProjectFileLimitCount; ++i)
        if (verdict.HeldLimits.test(i)) {
            EXPECT_TRUE(covered(static_cast<TProjectFileLimit>(i))) << "limit " << i;
        }
    for (std::size_t i = 0; i < ProjectFileRuleCount; ++i)
        if (verdict.AppliedRules.test(i)) {
            EXPECT_TRUE(covered(static_cast<TProjectFileRule>(i))) << "rule " << i;
        }
}

} // namespace
} // namespace orvik::save_refusal_net_tests

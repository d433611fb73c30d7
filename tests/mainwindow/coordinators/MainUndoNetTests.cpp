// The net under every undo step, through the undo coordinator: the check it posts after a step,
// what a step beyond a limit leaves behind when it is taken back, and when the check waits.
#include "mainwindow/coordinators/MainUndoCoordinator.h"

#include "mainwindow/WorkspaceStateController.h"
#include "model/EditorCommandRunner.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::main_undo_net_tests {
namespace {

using enum TEditorSessionChangePart;

// 2 048 as the messages group digits.
const std::string Side = "Bok obrazu w pikselach: limit pliku 2\u00a0048";

// A bound 8 x 4 session with one screen; the calls the net posts wait in a queue, as they wait for
// the event loop, and its message boxes are recorded.
class MainUndoNetFixture : public testing::Test {
protected:
    MainUndoNetFixture()
    {
        (void)Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran 1");
        TMainUndoUiPort port;
        port.CaptureActiveScreen = [this] { Session.ActiveScreenContext().CaptureBoundScreen(nullptr); };
        port.QueryDescription = [this](std::string& ADescription) { ADescription = Description; };
        port.ModalLevel = [this] { return Level; };
        port.Post = [this](std::function<void()> ACall) { Posted.push_back(std::move(ACall)); };
        port.StepWorkGoing = [this] { return Drawing; };
        Undo.ConfigureRuntime(port);
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Boxes.push_back(ABox);
            return mrOk;
        });
    }
    ~MainUndoNetFixture() override { SetAppMessageBoxHandler({}); }

    // The event loop runs the calls posted so far and those they post.
    void RunLoop()
    {
        while (!Posted.empty()) {
            const std::function<void()> call = std::move(Posted.front());
            Posted.erase(Posted.begin());
            call();
        }
    }

    // A step the way the window makes one: pushed, changed, marked modified.
    void PictureStep(const std::string& AName, const std::function<void()>& AChange)
    {
        Description = AName;
        Undo.PushUndo();
        AChange();
        Session.SetModified(true);
    }
    void Widen(int AWidth)
    {
        Session.Image().Resize(AWidth, 4, false);
        Session.Mask().Resize(AWidth, 4, false);
    }
    void AddMaps(int ACount)
    {
        for (int i = 0; i < ACount; ++i) Project().AddMap("m", 1, 1);
    }
    void AddDliLine(int ALine) { Session.DliProgram().Add().Line = static_cast<std::uint16_t>(ALine); }
    TScreenWorldProject& Project() { return Session.ActiveScreenContext().Project(); }

    // One step checked and one undone: the history the net must leave as it was.
    void MakeHistory()
    {
        PictureStep("Start", [this] { Session.Image().SetPixel(0, 0, 1); });
        PictureStep("Ponow", [this] { Session.Image().SetPixel(1, 0, 1); });
        RunLoop();
        Undo.UndoSteps(1);
        Session.SetModified(false);
    }
    std::vector<std::string> History(const TUndoManager& AManager) const
    {
        std::vector<std::string> lines;
        AManager.DescribeItems(&lines);
        return lines;
    }

    TEditorSession Session{8, 4};
    TWorldMapWorkspaceController WorldMap;
    TWorkspaceStateController State;
    TMainUndoCoordinator Undo{&Session, &WorldMap, &State};
    std::string Description;
    int Level = 0;
    // A stroke is still being drawn.
    bool Drawing = false;
    std::vector<std::function<void()>> Posted;
    std::vector<TAppMessageBox> Boxes;
};

// Whatever way a step is pushed, a step that leaves the project beyond a limit is taken back once
// the loop runs: the live state, both stacks and the modified flag as before it, one error box
// naming the step, the limit and the excess.
TEST_F(MainUndoNetFixture, AStepBeyondALimitIsTakenBackWhole)
{
    struct Case {
        const char* Name;
        std::function<void()> Step;
        std::string Message;
    };
    const Case cases[] = {
        {"picture", [this] { PictureStep("Olowek", [this] { Widen(2049); }); },
         "Krok \"Olowek\" zostal cofniety. Projektu nie daloby sie zapisac.\n" + Side +
             ", projekt ma 2\u00a0049, o 1 za duzo."},
        {"project", [this] {
             Undo.PushProjectUndo("Nowe mapy");
             AddMaps(4097);
             Session.SetModified(true);
         }, "Krok \"Nowe mapy\" zostal cofniety. Projektu nie daloby sie zapisac.\nMapy swiata: limit pliku 4\u00a0096, "
            "projekt ma 4\u00a0097, o 1 za duzo."},
        {"command", [this] {
             const TEditorCommand command{"Wpis DLI", "", [this] {
                                              AddDliLine(2050);
                                              return TEditorSessionChange::Create({escDli});
                                          }};
             ASSERT_EQ(RunEditorCommand(Session, command, {}), TEditorCommandResult::ecrDone);
         }, "Krok \"Wpis DLI\" zostal cofniety. Projektu nie daloby sie zapisac.\nLinia DLI: limit pliku 2\u00a0048, "
            "projekt ma 2\u00a0050, o 2 za duzo."},
        {"pending", [this] {
             Description = "Wypelnienie";
             Undo.PushPendingUndo();
             Widen(4000);
             Undo.EndPendingUndo(true);
             Session.SetModified(true);
         }, "Krok \"Wypelnienie\" zostal cofniety. Projektu nie daloby sie zapisac.\n" + Side +
                ", projekt ma 4\u00a0000, o 1\u00a0952 za duzo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeHistory();
        const std::vector<std::string> undo = History(Session.UndoManager());
        const std::vector<std::string> redo = History(Session.RedoManager());
        Boxes.clear();
        c.Step();
        // The step is there until the loop runs.
        EXPECT_EQ(Session.UndoManager().Count(), static_cast<int>(undo.size()) + 1);
        EXPECT_EQ(Session.RedoManager().Count(), 0);
        EXPECT_TRUE(Boxes.empty());

        RunLoop();
        EXPECT_EQ(Session.Image().Width(), 8);
        EXPECT_EQ(Session.Image().GetPixel(0, 0), 1);
        EXPECT_EQ(Project().MapCount(), 0);
        EXPECT_EQ(Session.DliProgram().Count(), 0);
        EXPECT_EQ(Session.ActiveScreenContext().ActiveScreen()->Image().Width(), 8);
        EXPECT_EQ(History(Session.UndoManager()), undo);
        EXPECT_EQ(History(Session.RedoManager()), redo);
        EXPECT_FALSE(Session.Modified());
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, c.Message);
        EXPECT_EQ(Boxes[0].DialogType, TMsgDlgType::mtError);
        EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons({TMsgDlgBtn::mbOK}));
        // The next step is measured against the project as it came back.
        PictureStep("Kropka", [this] { Session.Image().SetPixel(2, 2, 3); });
        RunLoop();
        EXPECT_EQ(Session.UndoManager().Newest()->Description, "Kropka");
        EXPECT_EQ(Boxes.size(), 1u);
        Session.ClearHistory();
    }
}

TEST_F(MainUndoNetFixture, StepsUpToTheLimitsStay)
{
    PictureStep("Szeroko", [this] { Widen(2048); });
    Undo.PushProjectUndo("Mapy");
    AddMaps(4096);
    RunLoop();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Session.Image().Width(), 2048);
    EXPECT_EQ(Project().MapCount(), 4096);
    EXPECT_EQ(Session.UndoManager().Count(), 2);
    EXPECT_TRUE(Session.Modified());
    EXPECT_FALSE(Session.HasOpenUndoSteps());
}

// Steps pushed in one handler are checked together and, beyond a limit, taken back together to
// the state before the first.
TEST_F(MainUndoNetFixture, StepsBeforeOneCheckGoBackTogether)
{
    PictureStep("Kropka", [this] { Session.Image().SetPixel(3, 1, 2); });
    Undo.PushProjectUndo("Nowe mapy");
    AddMaps(4097);
    RunLoop();
    EXPECT_EQ(Session.Image().GetPixel(3, 1), 0);
    EXPECT_EQ(Project().MapCount(), 0);
    EXPECT_EQ(Session.UndoManager().Count(), 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text.substr(0, Boxes[0].Text.find('\n')),
              "Kroki \"Kropka\", \"Nowe mapy\" zostaly cofniete. Projektu nie daloby sie zapisac.");
}

// A full history: the push of the step dropped the oldest state, and the take-back brings it back.
TEST_F(MainUndoNetFixture, AFullHistoryGetsItsOldestStepBack)
{
    for (int i = 1; i <= TEditorSession::HistoryLimit; ++i) {
        PictureStep("s" + std::to_string(i), [this, i] { Session.Image().SetPixel(i % 8, 0, i % 4); });
        RunLoop();
    }
    const std::vector<std::string> full = History(Session.UndoManager());
    PictureStep("Szeroko", [this] { Widen(2049); });
    ASSERT_NE(History(Session.UndoManager()).back(), full.back());
    RunLoop();
    EXPECT_EQ(History(Session.UndoManager()), full);
    EXPECT_EQ(Boxes.size(), 1u);
}

// An older file or an old step may have left the project beyond a limit: a step is taken back
// only for a total it makes larger. What the net knows of the project is dropped when it changes
// outside a step (a file opened here).
TEST_F(MainUndoNetFixture, AnExcessFromBeforeIsNotTheStepsFault)
{
    PictureStep("Start", [this] { Session.Image().SetPixel(0, 0, 1); });
    RunLoop();
    Widen(2060);
    Session.NotifyChange(TEditorSessionChange::Create({escImage}));
    struct Case {
        const char* Name;
        std::function<void()> Change;
        std::string Message;
    };
    const Case cases[] = {
        {"a pixel", [this] { Session.Image().SetPixel(5, 1, 3); }, ""},
        {"narrower", [this] { Widen(2055); }, ""},
        {"wider", [this] { Widen(Session.Image().Width() + 1); },
         "Krok \"Zmiana\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n" + Side +
             ", po kroku 2\u00a0056."},
        {"another limit", [this] { AddDliLine(2049); },
         "Krok \"Zmiana\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\nLinia DLI: limit pliku "
         "2\u00a0048, po kroku 2\u00a0049."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        const int width = Session.Image().Width();
        const int steps = Session.UndoManager().Count();
        PictureStep("Zmiana", c.Change);
        RunLoop();
        if (c.Message.empty()) {
            EXPECT_TRUE(Boxes.empty());
            EXPECT_EQ(Session.UndoManager().Count(), steps + 1);
            continue;
        }
        EXPECT_EQ(Session.Image().Width(), width);
        EXPECT_EQ(Session.UndoManager().Count(), steps);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, c.Message);
    }
}

// A document replaced after a step (a file opened, its history cleared) is not the step's doing,
// and what no undo reaches is not taken back.
TEST_F(MainUndoNetFixture, AClearedHistoryTakesNothingBack)
{
    PictureStep("Tekst", [this] { Session.Image().SetPixel(1, 1, 1); });
    Widen(2049);
    Session.ClearHistory();
    RunLoop();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Session.Image().Width(), 2049);
    PictureStep("Kropka", [this] { Session.Image().SetPixel(2, 1, 1); });
    RunLoop();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Session.UndoManager().Count(), 1);
}

// A modal run inside the step (a question it asks after its push) holds the check until the run
// ends; a step pushed inside a modal run is checked in that run's loop.
TEST_F(MainUndoNetFixture, TheCheckWaitsForAModalRunInsideTheStep)
{
    PictureStep("Pytanie", [this] { Widen(2049); });
    Level = 1;
    RunLoop();
    EXPECT_EQ(Session.Image().Width(), 2049);
    EXPECT_TRUE(Session.HasOpenUndoSteps());
    Level = 2;
    Undo.ModalEnded();
    Level = 1;
    Undo.ModalEnded();
    EXPECT_TRUE(Posted.empty());
    Level = 0;
    Undo.ModalEnded();
    EXPECT_EQ(Session.Image().Width(), 2049);
    RunLoop();
    EXPECT_EQ(Session.Image().Width(), 8);
    EXPECT_EQ(Boxes.size(), 1u);

    Level = 1;
    PictureStep("W oknie", [this] { Widen(2049); });
    RunLoop();
    EXPECT_EQ(Session.Image().Width(), 8);
    EXPECT_EQ(Boxes.size(), 2u);
}

// A step whose work runs the event loop (its progress shown) is judged once, after the work: a
// check that comes while the work goes on finds the step half done and waits.
TEST_F(MainUndoNetFixture, AStepIsJudgedWhenItsWorkIsOver)
{
    PictureStep("Start", [this] { Session.Image().SetPixel(0, 0, 1); });
    RunLoop();
    Undo.HoldNet();
    Undo.PushProjectUndo("Podzial");
    Session.SetModified(true);
    // The first progress report runs the loop before the work has changed anything.
    RunLoop();
    EXPECT_TRUE(Session.HasOpenUndoSteps());
    AddMaps(4097);
    RunLoop();
    EXPECT_EQ(Project().MapCount(), 4097);
    EXPECT_TRUE(Boxes.empty());
    Undo.ReleaseNet();
    RunLoop();
    EXPECT_EQ(Project().MapCount(), 0);
    EXPECT_EQ(Session.UndoManager().Newest()->Description, "Start");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text.substr(0, Boxes[0].Text.find('\n')),
              "Krok \"Podzial\" zostal cofniety. Projektu nie daloby sie zapisac.");

    // Held twice (work inside work), the step waits for the last release.
    Boxes.clear();
    Undo.HoldNet();
    Undo.HoldNet();
    PictureStep("Szeroko", [this] { Widen(2049); });
    Undo.ReleaseNet();
    RunLoop();
    EXPECT_EQ(Session.Image().Width(), 2049);
    Undo.ReleaseNet();
    RunLoop();
    EXPECT_EQ(Session.Image().Width(), 8);
    EXPECT_EQ(Boxes.size(), 1u);
}

// A stroke is one step however many events draw it: the check that comes after its first point
// waits until the window says the stroke is let go, and then judges all of it.
TEST_F(MainUndoNetFixture, AStrokeIsJudgedOnceItIsLetGo)
{
    Drawing = true;
    PictureStep("Pedzel", [this] { Session.Image().SetPixel(0, 0, 1); });
    RunLoop();
    EXPECT_TRUE(Session.HasOpenUndoSteps());
    Widen(2049);
    RunLoop();
    Undo.StepWorkMayHaveEnded();
    RunLoop();
    EXPECT_EQ(Session.Image().Width(), 2049) << "still drawn";
    Drawing = false;
    Undo.StepWorkMayHaveEnded();
    RunLoop();
    EXPECT_EQ(Session.Image().Width(), 8);
    EXPECT_EQ(Session.Image().GetPixel(0, 0), 0);
    EXPECT_EQ(Session.UndoManager().Count(), 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text.substr(0, Boxes[0].Text.find('\n')),
              "Krok \"Pedzel\" zostal cofniety. Projektu nie daloby sie zapisac.");
}

// Steps whose work could not be done are taken back whole once the loop runs and their work is
// over, whatever the file's verdict, with the reason said once; a step its owner already put back
// takes no other step with it, and without an open step there is nothing to refuse.
TEST_F(MainUndoNetFixture, RefusedStepsAreTakenBackWithTheirReason)
{
    const std::string reason = "Brak miejsca na znaki.";
    struct Case {
        const char* Name;
        std::function<void()> Step;
        // What is said; none: no step is taken back.
        const char* Message;
    };
    const Case cases[] = {
        {"a step", [&] {
             PictureStep("Olowek", [&] {
                 Session.Image().SetPixel(4, 1, 2);
                 EXPECT_TRUE(Undo.RefuseOpenSteps(reason));
             });
         }, "Krok \"Olowek\" zostal cofniety. Brak miejsca na znaki."},
        {"two steps of one handler", [&] {
             PictureStep("Kropka", [this] { Session.Image().SetPixel(3, 1, 2); });
             PictureStep("Olowek", [&] {
                 Session.Image().SetPixel(4, 1, 2);
                 EXPECT_TRUE(Undo.RefuseOpenSteps(reason));
                 EXPECT_TRUE(Undo.RefuseOpenSteps("Drugi powod."));
             });
         }, "Kroki \"Kropka\", \"Olowek\" zostaly cofniete. Brak miejsca na znaki."},
        {"a stroke", [&] {
             Drawing = true;
             PictureStep("Pedzel", [this] { Session.Image().SetPixel(3, 1, 2); });
             RunLoop();
             Session.Image().SetPixel(4, 1, 2);
             EXPECT_TRUE(Undo.RefuseOpenSteps(reason));
             RunLoop();
             EXPECT_EQ(Session.Image().GetPixel(4, 1), 2) << "still drawn";
             Drawing = false;
             Undo.StepWorkMayHaveEnded();
         }, "Krok \"Pedzel\" zostal cofniety. Brak miejsca na znaki."},
        {"a command that puts itself back", [&] {
             PictureStep("Kropka", [this] { Session.Image().SetPixel(3, 1, 2); });
             // The command's step holds the project: the screen takes the live picture first.
             Session.ActiveScreenContext().CaptureBoundScreen(nullptr);
             const TEditorCommand command{"Wpis DLI", "", [&]() -> TEditorSessionChange {
                                              EXPECT_TRUE(Undo.RefuseOpenSteps(reason));
                                              throw Exception("Wpis nie powstal.");
                                          }};
             EXPECT_THROW(RunEditorCommand(Session, command, {}), Exception);
         }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeHistory();
        const std::vector<std::string> undo = History(Session.UndoManager());
        const std::vector<std::string> redo = History(Session.RedoManager());
        Boxes.clear();
        c.Step();
        RunLoop();
        if (c.Message == nullptr) {
            EXPECT_TRUE(Boxes.empty());
            EXPECT_EQ(Session.Image().GetPixel(3, 1), 2);
            EXPECT_EQ(Session.UndoManager().Newest()->Description, "Kropka");
        } else {
            EXPECT_EQ(Session.Image().GetPixel(3, 1), 0);
            EXPECT_EQ(Session.Image().GetPixel(4, 1), 0);
            EXPECT_EQ(History(Session.UndoManager()), undo);
            EXPECT_EQ(History(Session.RedoManager()), redo);
            EXPECT_FALSE(Session.Modified());
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Text, c.Message);
            EXPECT_EQ(Boxes[0].DialogType, TMsgDlgType::mtError);
        }
        EXPECT_FALSE(Session.HasOpenUndoSteps());
        EXPECT_FALSE(Undo.RefuseOpenSteps(reason));
        Session.ClearHistory();
        Session.Image().Clear(0);
    }
}

// A step the net cannot take back (its screen cannot be shown again) stays, and the error says
// that the project cannot be saved, why, and the way back.
TEST_F(MainUndoNetFixture, AStepThatCannotBeTakenBackIsSaid)
{
    const std::uint32_t second = Project().AddScreen("Ekran 2", 8, 4).Id();
    PictureStep("Szeroko", [this] { Widen(2049); });
    // Another screen shown in the same handler; the window would not show the first again.
    ASSERT_TRUE(Session.ActiveScreenContext().ActivateBoundScreen(second));
    RunLoop();
    EXPECT_EQ(Project().GetScreen(0).Image().Width(), 2049);
    EXPECT_FALSE(Session.HasOpenUndoSteps());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].DialogType, TMsgDlgType::mtError);
    EXPECT_EQ(Boxes[0].Text, "Nie mozna bylo cofnac: \"Szeroko\". Projektu nie da sie zapisac, dopoki tego nie "
                             "cofniesz (Cofnij) albo nie usuniesz lub nie poprawisz tego, co nie miesci sie w pliku:\n" +
                                 Side + ", projekt ma 2\u00a0049, o 1 za duzo.");
}

// The net remembers what it found in large grids and world maps from one step to the next: a cell
// changed in one it judged before is seen all the same, and so is one in its copy that a take-back
// brought back.
TEST_F(MainUndoNetFixture, TheNetSeesAChangeInALargeGridOrMapItJudgedBefore)
{
    Session.TileProject().AddMap("Las", TCharacterMapKind::cmkMap, 128, 64);
    Project().AddMap("Swiat", 64, 64).SetScreenId(0, 0, Project().GetScreen(0).Id());
    PictureStep("Start", [this] { Session.Image().SetPixel(0, 0, 1); });
    RunLoop();
    const auto change = [this](const std::string& AStep, const std::function<void()>& AChange) {
        Boxes.clear();
        Undo.PushProjectUndo(AStep);
        AChange();
        Session.SetModified(true);
        RunLoop();
        EXPECT_EQ(Session.UndoManager().Newest()->Description, "Start");
        return Boxes.size() == 1 ? Boxes[0].Text : std::string();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_NE(change("Znak", [this] { Session.TileProject().GetMap(0).SetCell(5, 5, {0, 200, false, 0}); })
                      .find("\nNiepoprawny indeks znaku w tilesie lub mapie: 200."),
                  std::string::npos);
        EXPECT_EQ(Session.TileProject().GetMap(0).GetCell(5, 5).CharacterIndex, 0);
        EXPECT_NE(change("Ekran", [this] { Project().GetMap(0).SetScreenId(3, 2, 42); })
                      .find("Mapa Swiat: brak ekranu 42 w komorce 3,2."),
                  std::string::npos);
        EXPECT_EQ(Project().GetMap(0).GetScreenId(3, 2), 0u);
    }
}

// Undo and redo check the open steps first: a step beyond a limit never reaches the redo stack.
TEST_F(MainUndoNetFixture, AHistoryStepChecksTheOpenStepsFirst)
{
    PictureStep("Start", [this] { Session.Image().SetPixel(0, 0, 1); });
    RunLoop();
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo);
        Boxes.clear();
        PictureStep("Szeroko", [this] { Widen(2049); });
        if (redo) Undo.RedoSteps(1);
        else Undo.UndoSteps(1);
        EXPECT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Session.Image().Width(), 8);
        EXPECT_EQ(History(Session.RedoManager()).size(), redo ? 0u : 1u);
        for (const std::string& line : History(Session.RedoManager())) EXPECT_EQ(line.find("Szeroko"), std::string::npos);
        RunLoop();
        EXPECT_EQ(Boxes.size(), 1u);
        // The undo stepped on to Start; the redo puts it back.
    }
    EXPECT_EQ(Session.UndoManager().Newest()->Description, "Start");
}

} // namespace
} // namespace orvik::main_undo_net_tests

/*
 * Checks that RunEditorCommand leaves the session either fully changed or as it was. The runner
 * asks its question first, pushes an undo step, runs the executor, and then either keeps the
 * result or takes the step and any half-made change back. TRunnerBench supplies a session with
 * filled undo and redo stacks and records the notices sent to subscribers. The tests compare both
 * stacks, the picture, the modified flag and the notices after each outcome.
 */
#include "model/EditorCommandRunner.h"

#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvik::editor_command_runner_tests {
namespace {

using enum TEditorSessionChangePart;

// A session with one earlier undo step ("wczesniej") and two redo steps, the newest "ponow 2",
// whose pixel (0, 0) is 0 until a command paints it; it records the notices.
struct TRunnerBench {
    TRunnerBench()
    {
        Session.PushUndoStep("wczesniej");
        // The last one pushed is on top, so "ponow 2" is the step that a later Pop returns.
        for (const char* description : {"ponow 1", "ponow 2"}) PushRedoStep(description);
    }

    void PushRedoStep(const std::string& ADescription)
    {
        // Goes straight to the redo manager, so the redo stack can be filled without undoing
        // anything.
        Session.RedoManager().PushWithRegion(Session.LiveDocument(), TUndoPushOptions({}, ADescription));
    }

    TEditorSessionChange PaintCorner()
    {
        Session.Image().SetPixel(0, 0, 3);
        // Reports just the image part; the history and metadata parts expected in the notice are
        // added by the runner.
        return TEditorSessionChange::ForRegion({escImage}, {0, 0, 1, 1});
    }

    TEditorSession Session{8, 4};
    std::vector<TEditorSessionChange> Notices;
    // Declared last, so it is set up after Session and Notices and destroyed before them, and no
    // notice can reach a vector that is gone. The callback holds this, so a bench must stay where
    // it was built.
    TEditorSessionSubscription Subscription =
        Session.Subscribe([this](const TEditorSessionChange& c) { Notices.push_back(c); });
};

TEST(EditorCommandRunner, UndoAndRedoStacksAfterEachOutcome)
{
    enum class TExecutor { Throws, ChangesNothing, Paints };
    struct TCase {
        const char* Name;
        std::string Question;
        std::optional<bool> Answer; // none: nobody to ask
        TExecutor Executor;
        std::optional<TEditorCommandResult> Result; // none: the executor's error passes on
        int UndoCount;
        std::string UndoTop;
        int RedoCount;
    };
    // The redo steps are lost only when the command is done. In the other outcomes both stacks
    // keep their counts and their top steps.
    const TCase cases[] = {
        {"failing executor", "", {}, TExecutor::Throws, {}, 1, "wczesniej", 2},
        {"no-op executor", "", {}, TExecutor::ChangesNothing, TEditorCommandResult::ecrUnchanged, 1, "wczesniej", 2},
        {"declined", "Na pewno?", false, TExecutor::Paints, TEditorCommandResult::ecrDeclined, 1, "wczesniej", 2},
        {"nobody to ask", "Na pewno?", {}, TExecutor::Paints, TEditorCommandResult::ecrDeclined, 1, "wczesniej", 2},
        {"done", "", {}, TExecutor::Paints, TEditorCommandResult::ecrDone, 2, "Maluj", 0},
        {"done after yes", "Na pewno?", true, TExecutor::Paints, TEditorCommandResult::ecrDone, 2, "Maluj", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRunnerBench bench;
        TEditorSession& session = bench.Session;

        std::vector<std::string> asked;
        int undoCountWhenAsked = -1;
        // Stays empty when the case has no answer. A command with a question is then declined,
        // while one without a question runs.
        TEditorCommandConfirm confirm;
        if (c.Answer) {
            confirm = [&](const std::string& question) {
                asked.push_back(question);
                undoCountWhenAsked = session.UndoManager().Count();
                return *c.Answer;
            };
        }
        TEditorCommand command;
        command.Description = "Maluj";
        command.Question = c.Question;
        command.Execute = [&]() -> TEditorSessionChange {
            switch (c.Executor) {
            // Paints before throwing, so there is a half-made change for the runner to put back.
            case TExecutor::Throws: bench.PaintCorner(); throw Exception("zepsute");
            // An empty change is how an executor reports that it did nothing.
            case TExecutor::ChangesNothing: return {};
            case TExecutor::Paints: break;
            }
            return bench.PaintCorner();
        };

        if (c.Result) {
            EXPECT_EQ(RunEditorCommand(session, command, confirm), *c.Result);
        } else {
            EXPECT_TRUE(ThrowsMessage<Exception>([&] { RunEditorCommand(session, command, confirm); }, "zepsute"));
        }

        if (c.Answer) {
            EXPECT_EQ(asked, std::vector<std::string>{c.Question});
            // One step means that only the earlier one was there; had the push come first, the
            // count would be 2.
            EXPECT_EQ(undoCountWhenAsked, 1); // asked before the push
        }
        // The counts come first because Pop below takes a step off the stack, and they assert
        // because the popped step is used through its pointer.
        ASSERT_EQ(session.UndoManager().Count(), c.UndoCount);
        ASSERT_EQ(session.RedoManager().Count(), c.RedoCount);
        const auto undoTop = session.UndoManager().Pop();
        EXPECT_EQ(undoTop->Description, c.UndoTop);
        // The step holds the picture as it was before the command.
        EXPECT_EQ(undoTop->ImageData->at(0), 0);
        if (c.RedoCount > 0) {
            EXPECT_EQ(session.RedoManager().Pop()->Description, "ponow 2");
        }

        // An empty Result, the throwing case, does not equal ecrDone, so it counts as not done.
        const bool done = c.Result == TEditorCommandResult::ecrDone;
        // A failed executor's half-made change is put back as well.
        EXPECT_EQ(session.Image().GetPixel(0, 0), done ? 3 : 0);
        EXPECT_EQ(session.Modified(), done);
        if (done) {
            // One notice for the whole command, with the executor's region unchanged.
            ASSERT_EQ(bench.Notices.size(), 1u);
            EXPECT_EQ(bench.Notices[0].Parts(), (TEditorSessionChangeParts{escImage, escHistory, escMetadata}));
            EXPECT_EQ(bench.Notices[0].Region(), (TRect{0, 0, 1, 1}));
        } else {
            EXPECT_TRUE(bench.Notices.empty());
        }
    }
}

TEST(EditorCommandRunner, CommandWithoutExecutorPushesNothing)
{
    TRunnerBench bench;
    TEditorCommand command;
    command.Description = "Nic";
    command.Question = "Na pewno?";
    bool asked = false;
    // The callback would answer yes, so ecrUnchanged comes from the missing executor and not from
    // a refusal.
    EXPECT_EQ(RunEditorCommand(bench.Session, command, [&](const std::string&) { return asked = true; }),
              TEditorCommandResult::ecrUnchanged);
    EXPECT_FALSE(asked);
    EXPECT_EQ(bench.Session.UndoManager().Count(), 1);
    EXPECT_EQ(bench.Session.RedoManager().Count(), 2);
    EXPECT_TRUE(bench.Notices.empty());
}

// The session's selection and world-map choice are recorded in the undo step.
TEST(EditorCommandRunner, UndoStepRecordsTheSelection)
{
    TRunnerBench bench;
    // Set before the command runs, since the step must hold the selection as it was at the push.
    bench.Session.SetSelection(TSelectionRegion::Rectangle({1, 1, 3, 2}));
    bench.Session.SetSelectedWorldMapId(7);
    TEditorCommand command;
    command.Execute = [&] { return bench.PaintCorner(); };
    EXPECT_EQ(RunEditorCommand(bench.Session, command, {}), TEditorCommandResult::ecrDone);
    const auto step = bench.Session.UndoManager().Pop();
    EXPECT_TRUE(step->HasSelection);
    EXPECT_EQ(step->SelectionRect, (TRect{1, 1, 3, 2}));
    EXPECT_EQ(step->SelectedWorldMapId, 7u);
}

// At the history limit a push drops the oldest step; a command that then fails or changes nothing
// must bring that step back, or every failed command would cost the user an undo step.
TEST(EditorCommandRunner, FailedCommandAtTheHistoryLimitKeepsTheOldestStep)
{
    for (const bool throws : {true, false}) {
        SCOPED_TRACE(throws ? "failing" : "no-op");
        TEditorSession session(4, 4);
        // Fills the stack to the limit with "krok 0" as the oldest step, so the runner's own push
        // has to drop it.
        for (int i = 0; i < TEditorSession::HistoryLimit; ++i) session.PushUndoStep("krok " + std::to_string(i));
        TEditorCommand command;
        command.Execute = [&]() -> TEditorSessionChange {
            if (throws) throw Exception("zepsute");
            return {};
        };
        if (throws) {
            EXPECT_THROW(RunEditorCommand(session, command, {}), Exception);
        } else {
            EXPECT_EQ(RunEditorCommand(session, command, {}), TEditorCommandResult::ecrUnchanged);
        }
        std::vector<std::string> items;
        session.UndoManager().DescribeItems(&items);
        ASSERT_EQ(items.size(), static_cast<std::size_t>(TEditorSession::HistoryLimit));
        // Items are listed from the newest, numbered from 1. rfind with position 0 tests only the
        // start of the text, so whatever follows the description is ignored. The numbers 63 and 64
        // follow from a limit of 64 and must change with it.
        EXPECT_EQ(items.front().rfind("1. krok 63", 0), 0u) << items.front();
        EXPECT_EQ(items.back().rfind("64. krok 0", 0), 0u) << items.back();
    }
}

} // namespace
} // namespace orvik::editor_command_runner_tests

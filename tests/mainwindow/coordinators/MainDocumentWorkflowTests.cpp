// The document workflow with the window played by a port that logs every dialog and question and
// answers them from queues.
#include "mainwindow/coordinators/MainDocumentWorkflow.h"

#include "canvas/MainCanvasController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"
#include "model/ThrowsMessage.h"
#include "model/files/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/TestFolder.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace orvik::main_document_workflow_tests {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;
using enum TMainDocumentCloseAnswer;

// The tests compare whole log lines, so both texts must match the program's to the letter. The
// port puts "ask: " before this one and "confirm: " before the next.
const std::string ClosePrompt = "Projekt zawiera niezapisane zmiany. Czy zapisac go przed zamknieciem?";
const std::string NewPrompt = "Utworzyc nowy obraz i wyczyscic aktualne piksele?";

// Stands for an accepted dialog with one file. The path is not checked, so it may name a file
// still to be written, or one that is never made in tests that end before the file is read. Filter
// and format get the same value, so the two cannot disagree.
TOrvFileDialogResult Chosen(const fs::path& AFile, TOrvFileFormatId AFilter = offProject)
{
    TOrvFileDialogResult result;
    result.Accepted = true;
    result.FileNames = {AFile.string()};
    result.SelectedFilterId = result.SelectedFormatId = AFilter;
    return result;
}

// An 8 x 4 project whose pixel (1, 1) is 2.
fs::path WriteProject(const fs::path& AFile)
{
    // A session of its own does the writing, so the one under test keeps its state. A file already
    // there is replaced, which lets a test put the original content back.
    TEditorSession other(8, 4);
    other.Image().SetPixel(1, 1, 2);
    TEditorSessionChange change;
    SaveProjectToFile(AFile.string(), &other, change);
    return AFile;
}

// A 16 x 8 picture, modified, with one undo step, its pixel (3, 2) set to 1.
class WorkflowTest : public testing::Test {
protected:
    WorkflowTest()
    {
        // The document is bound first; then the undo step is pushed before the pixel is set and
        // committed after it, so the step covers the drawing. Later checks for an untouched
        // session rely on the result: one undo step, a modified picture and the 1 at (3, 2).
        Session.BindLiveDocument();
        Session.PushUndoStep("Rysowanie");
        Session.Image().SetPixel(3, 2, 1);
        Session.CommitUndoStep(TEditorSessionChange::Create({TEditorSessionChangePart::escImage}));
        EXPECT_TRUE(Session.Modified());
        // Built last, from a session that is ready, and held in an optional, so a test can emplace
        // it again and start with a workflow that remembers nothing from earlier steps.
        Workflow.emplace(&Session, &Palette, &Canvas, &WorldMaps, &Tiles, &Maps, &Screens, &State, &Stamps, MakePort());
    }

    // Dialogs and questions are logged before they are answered, so Log shows the order in which
    // they came up, including those that were cancelled. PrepareContextChange is left unset, and
    // the workflow then goes ahead as if it had been allowed.
    TMainDocumentUiPort MakePort()
    {
        TMainDocumentUiPort ui;
        ui.ShowNewImageDialog = [this](const TNewImageOptions& AStart, TNewImageOptions& AChosen) {
            Log.push_back("new image dialog");
            NewImageStart = AStart;
            // No answer stands for a cancelled dialog, and AChosen is then left alone. Unlike the
            // queued answers, this one is not used up: it serves each call until a test changes
            // it.
            if (!NewImageAnswer) return false;
            AChosen = *NewImageAnswer;
            return true;
        };
        ui.Confirm = [this](const std::string& AText) {
            Log.push_back("confirm: " + AText);
            return ConfirmAnswer;
        };
        ui.ConfirmOverwriteChanged = [this](const std::string& AText) {
            Log.push_back("warn: " + AText);
            return OverwriteAnswer;
        };
        ui.AskYesNoCancel = [this](const std::string& AText) {
            Log.push_back("ask: " + AText);
            // Each question takes one answer from the front of the queue. A test must queue one
            // for each question it expects, as front() needs a deque that is not empty.
            const TMainDocumentCloseAnswer answer = CloseAnswers.front();
            CloseAnswers.pop_front();
            return answer;
        };
        ui.ShowError = [this](const std::string& AText) { Log.push_back("error: " + AText); };
        ui.RunFileDialog = [this](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
            Log.push_back("file dialog: " + ARequest.ContextId);
            Requests.push_back(ARequest);
            // Open and save dialogs share this queue in the order they appear, so a test that
            // opens a file and saves on the way queues two. An empty entry is a dialog the person
            // cancelled.
            std::optional<TOrvFileDialogResult> answer = FileAnswers.front();
            FileAnswers.pop_front();
            if (!answer) return false;
            // As the dialog does for an existing file: the caller's own question, when it has one.
            if (ARequest.OverwriteQuestion && !answer->FileNames.empty() && fs::exists(answer->FileNames.front()))
                if (const std::optional<std::string> question = ARequest.OverwriteQuestion(answer->FileNames.front())) {
                    // Reached when the file exists and the workflow returned a question for it;
                    // without one, nothing is logged here. Answering No ends the dialog like a
                    // cancel, with no result, so the save does not start.
                    Log.push_back("dialog asks: " + *question);
                    if (!OverwriteAnswer) return false;
                }
            AResult = *answer;
            return true;
        };
        ui.ArmWorkspaceMouseGuard = [this] { ++Guards; };
        // Carried out at once on the real controller, so a test can read the workspace state
        // afterwards.
        ui.SetWorkspaceState = [this](TEditorWorkspaceState AState) { State.TransitionTo(AState); };
        ui.ResetPaletteSelection = [this] { Log.push_back("palette selection cleared"); };
        ui.ApplySessionChange = [this](const TEditorSessionChange&) { ++Changes; };
        return ui;
    }

    // rfind with start 0 matches at the beginning of a line only, so a question that merely
    // contains the word is not counted.
    int Errors() const
    {
        int count = 0;
        for (const std::string& line : Log) count += line.rfind("error: ", 0) == 0 ? 1 : 0;
        return count;
    }

    test::TTestFolder Folder;
    // The workflow gets pointers to these objects, so they are declared before it: members are
    // destroyed in reverse order, and the workflow goes first.
    TEditorSession Session{16, 8};
    TAtariPalette Palette;
    TMainCanvasController Canvas;
    TWorldMapWorkspaceController WorldMaps;
    TTileWorkspaceController Tiles;
    TMapWorkspaceController Maps;
    TScreenWorkspaceController Screens;
    TWorkspaceStateController State;
    TStampWorkspaceController Stamps;
    std::optional<TMainDocumentWorkflow> Workflow;

    std::vector<std::string> Log;
    std::optional<TNewImageOptions> NewImageAnswer;
    TNewImageOptions NewImageStart;
    bool ConfirmAnswer = true;
    // Serves both ways of asking about a file changed on disk, by the program and by the dialog.
    // It starts as No, so a test has to allow an overwrite expressly.
    bool OverwriteAnswer = false;
    std::deque<TMainDocumentCloseAnswer> CloseAnswers;
    std::deque<std::optional<TOrvFileDialogResult>> FileAnswers;
    std::vector<TOrvFileDialogRequest> Requests;
    // Each New, Open or Save command arms the guard once, whether or not its dialog was cancelled.
    int Guards = 0;
    // Counts the session changes handed on to the window; a project that cannot be read must leave
    // it at 0.
    int Changes = 0;
};

TEST_F(WorkflowTest, EveryCollaboratorIsRequired)
{
    const std::string message = "Workflow dokumentu wymaga kompletnego kontekstu aplikacji.";
    // The last pointer is left out here and the first one below; in both cases the constructor
    // throws before there is a workflow to use.
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { TMainDocumentWorkflow(&Session, &Palette, &Canvas, &WorldMaps, &Tiles, &Maps, &Screens, &State, nullptr, {}); },
        message));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { TMainDocumentWorkflow(nullptr, &Palette, &Canvas, &WorldMaps, &Tiles, &Maps, &Screens, &State, &Stamps, {}); },
        message));
}

TEST_F(WorkflowTest, NewAsksOnlyWhenTheDialogWasAcceptedOnAModifiedPicture)
{
    struct Case {
        const char* Name;
        bool Modified;
        bool DialogAccepts;
        bool ConfirmAnswer;
        std::vector<std::string> Log;
        bool Replaced;
    };
    // The dialog comes before the question, so a cancelled dialog ends the command with nothing
    // asked. An unmodified picture has nothing to lose and is replaced without a question.
    const Case cases[] = {
        {"cancelled dialog", true, false, true, {"new image dialog"}, false},
        {"declined question", true, true, false, {"new image dialog", "confirm: " + NewPrompt}, false},
        {"accepted question", true, true, true, {"new image dialog", "confirm: " + NewPrompt}, true},
        {"unmodified picture", false, true, false, {"new image dialog"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The round before may have left a 40 x 10 picture with no name, so size, pixel, name and
        // modified flag are set again.
        Session.Image().Resize(16, 8, true);
        Session.Image().SetPixel(3, 2, 1);
        Session.SetDocumentMetadata("old.orv", c.Modified);
        Log.clear();
        Guards = 0;
        if (c.DialogAccepts) {
            NewImageAnswer = TNewImageOptions{};
            NewImageAnswer->Width = 40;
            NewImageAnswer->Height = 10;
        } else {
            NewImageAnswer.reset();
        }
        ConfirmAnswer = c.ConfirmAnswer;
        Workflow->ExecuteNew();
        EXPECT_EQ(Log, c.Log);
        EXPECT_EQ(Guards, 1);
        // The dialog starts from the width of the present picture, not from a default.
        EXPECT_EQ(NewImageStart.Width, 16);
        EXPECT_EQ(Session.Image().Width(), c.Replaced ? 40 : 16);
        // (3, 2) lies inside 40 x 10 too, so a 0 there shows that the old pixels were not carried
        // over.
        EXPECT_EQ(Session.Image().GetPixel(3, 2), c.Replaced ? 0 : 1);
        EXPECT_EQ(Session.CurrentFileName(), c.Replaced ? "" : "old.orv");
        if (c.Replaced) {
            EXPECT_FALSE(Session.Modified());
            // The old picture's undo steps go with it: going back through one would bring its
            // pixels into the new document.
            EXPECT_EQ(Session.UndoManager().Count(), 0);
            EXPECT_EQ(Session.ActiveScreenContext().Project().ScreenCount(), 1);
            EXPECT_EQ(Session.ActiveScreenContext().Project().GetScreen(0).Name(), "Ekran 1");
        }
    }
}

TEST_F(WorkflowTest, ANewPictureThatCannotBeMadeChangesNothing)
{
    TNewImageOptions options;
    // Cells of this mode are 4 pixels wide and 10 / 4 leaves 2, so the width is refused, while 16
    // rows would do.
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    options.Width = 10; // not whole character cells
    options.Height = 16;
    NewImageAnswer = options;
    Workflow->ExecuteNew();
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(Session.Image().Width(), 16);
    // The fixture's undo step is still there, so the old document was not cleared before the new
    // size was found wrong.
    EXPECT_EQ(Session.UndoManager().Count(), 1);

    // The window may refuse the change of context.
    TMainDocumentUiPort refusing = MakePort();
    refusing.PrepareContextChange = [] { return false; };
    // A second workflow on the same session, with its own port. NewDocument is called directly,
    // past the dialog and the question, so it is PrepareContextChange that stops it.
    TMainDocumentWorkflow workflow(&Session, &Palette, &Canvas, &WorldMaps, &Tiles, &Maps, &Screens, &State, &Stamps,
                                   refusing);
    workflow.NewDocument(TNewImageOptions{});
    EXPECT_EQ(Session.Image().Width(), 16);
    EXPECT_TRUE(Session.Modified());
}

TEST_F(WorkflowTest, OpeningAProjectOnAModifiedPictureAsksTheCloseQuestionFirst)
{
    const fs::path project = WriteProject(Folder / "pic.orv");
    struct Case {
        const char* Name;
        TMainDocumentCloseAnswer Answer;
        std::optional<TOrvFileDialogResult> SaveDialog; // Yes on a picture never saved
        std::vector<std::string> Log;
        bool Opened;
    };
    const fs::path saved = Folder / "saved.orv";
    // The order of the rows matters. LastProjectFileName is not reset between them, so the two
    // that expect it empty come before the first that opens the project. Once a project file is
    // known, Yes would save there without a dialog, and the rows with the save dialog would no
    // longer hold.
    const Case cases[] = {
        {"cancel", mdcaCancel, std::nullopt, {"file dialog: editor.open", "ask: " + ClosePrompt}, false},
        {"yes, then the save dialog cancelled",
         mdcaYes,
         std::nullopt,
         {"file dialog: editor.open", "ask: " + ClosePrompt, "file dialog: project.save"},
         false},
        {"yes, then saved",
         mdcaYes,
         Chosen(saved),
         {"file dialog: editor.open", "ask: " + ClosePrompt, "file dialog: project.save"},
         true},
        {"no", mdcaNo, std::nullopt, {"file dialog: editor.open", "ask: " + ClosePrompt}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(saved);
        Session.Image().Resize(16, 8, true);
        Session.SetDocumentMetadata("", true);
        Log.clear();
        FileAnswers = {Chosen(project)};
        // The open dialog takes the first entry. The save dialog comes up only for Yes, because
        // the picture has no file yet.
        if (c.Answer == mdcaYes) FileAnswers.push_back(c.SaveDialog);
        CloseAnswers = {c.Answer};
        Workflow->ExecuteOpen();
        EXPECT_EQ(Log, c.Log);
        // The project is 8 pixels wide and the picture in hand 16, so the width tells which of the
        // two the session holds.
        EXPECT_EQ(Session.Image().Width(), c.Opened ? 8 : 16);
        EXPECT_EQ(Session.CurrentFileName(), c.Opened ? project.string() : "");
        EXPECT_EQ(Workflow->LastProjectFileName(), c.Opened ? project.string() : "");
        // Saving and opening are checked apart: the row with No opens the project but must leave
        // no saved.orv behind.
        EXPECT_EQ(fs::exists(saved), c.SaveDialog.has_value());
    }
    EXPECT_EQ(Session.Image().GetPixel(1, 1), 2);
    EXPECT_FALSE(Session.Modified());
    EXPECT_EQ(Session.UndoManager().Count(), 0);
    EXPECT_EQ(Guards, 4);
}

TEST_F(WorkflowTest, ACorruptProjectLeavesTheSessionAsItWas)
{
    const fs::path good = WriteProject(Folder / "good.orv");
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three unreadable files: one cut in the middle, one with a few words of text and an empty
    // one. Each has to fail before the session is altered.
    const std::vector<std::string> broken{bytes.substr(0, bytes.size() / 2), "ORV2 and then nothing useful", ""};
    // Workspace, selection and name are set here so that the checks below can show a failed open
    // left them alone.
    State.TransitionTo(TEditorWorkspaceState::ewsTile);
    Canvas.SetSelectionRect({1, 1, 4, 4});
    Session.SetDocumentMetadata("mine.orv", true);
    for (std::size_t i = 0; i < broken.size(); ++i) {
        const fs::path file = Folder / ("bad" + std::to_string(i) + ".orv");
        std::ofstream(file, std::ios::binary) << broken[i];
        Log.clear();
        FileAnswers = {Chosen(file)};
        CloseAnswers = {mdcaNo};
        Workflow->ExecuteOpen();
        // The file dialog, the close question and one error, in that order: trouble with the file
        // shows only after the question was answered.
        ASSERT_EQ(Log.size(), 3u);
        EXPECT_EQ(Log[2].rfind("error: ", 0), 0u);
        EXPECT_EQ(Session.Image().Width(), 16);
        EXPECT_EQ(Session.Image().GetPixel(3, 2), 1);
        EXPECT_EQ(Session.UndoManager().Count(), 1);
        EXPECT_EQ(Session.CurrentFileName(), "mine.orv");
        EXPECT_TRUE(Session.Modified());
        EXPECT_EQ(Workflow->LastProjectFileName(), "");
        EXPECT_EQ(State.State(), TEditorWorkspaceState::ewsTile);
        EXPECT_TRUE(Canvas.GetHasSelection());
    }
    EXPECT_EQ(Changes, 0);
}

TEST_F(WorkflowTest, SaveAsWritesTheProjectAndRemembersItsName)
{
    const fs::path file = Folder / "pic.orv";
    FileAnswers = {Chosen(file)};
    Workflow->ExecuteSave();
    ASSERT_EQ(Requests.size(), 1u);
    // ExecuteSave opens its dialog as editor.save, while the save that follows a Yes to the close
    // question uses project.save.
    EXPECT_EQ(Requests[0].ContextId, "editor.save");
    EXPECT_NE(Requests[0].PendingPreviewSource, nullptr);
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(Session.CurrentFileName(), file.string());
    EXPECT_FALSE(Session.Modified());
    EXPECT_EQ(Workflow->LastProjectFileName(), file.string());
    EXPECT_EQ(Changes, 1);

    // Read back into objects of 1 x 1, so the size of 16 and the pixel can only come from the
    // file.
    TPixelImage image(1, 1);
    TMaskLayer mask(1, 1);
    TProjectFileSettings settings;
    LoadProjectImageFile(file, &image, &mask, settings);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.GetPixel(3, 2), 1);

    // The next save proposes that name in its folder.
    FileAnswers = {std::nullopt};
    // This save is cancelled; what counts is the request. The dialog opens even though the project
    // already has a file, because ExecuteSave lets the person choose each time.
    Workflow->ExecuteSave();
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[1].SuggestedFileName, "pic.orv");
    EXPECT_EQ(Requests[1].InitialDirectory, Folder.Path().string());
    EXPECT_EQ(Guards, 2);
}

// Asked by the program itself ("warn: "), or by the file dialog in place of its own question.
std::string ChangedPrompt(const fs::path& AFile, const std::string& AAskedBy = "warn: ")
{
    // The path goes in as it was chosen and is not tidied, so Folder / "." / "pic.orv" appears
    // with its dot.
    return AAskedBy + "Plik \"" + AFile.string() +
           "\" zmienil sie na dysku, odkad to okno go otworzylo lub zapisalo (moze zapisano go w innym oknie). Czy "
           "mimo to go nadpisac? Tamte zmiany zostana utracone.";
}

// What another window or program does to a file meanwhile.
using TDiskChange = std::function<void(const fs::path& AFile)>;

// The same 8 x 4 size as WriteProject gives, but with (2, 2) set to 3 in place of (1, 1) set to 2:
// the content differs while the length of the file does not.
void SavedByAnotherWindow(const fs::path& AFile)
{
    TEditorSession other(8, 4);
    other.Image().SetPixel(2, 2, 3);
    TEditorSessionChange change;
    SaveProjectToFile(AFile.string(), &other, change);
}

TEST_F(WorkflowTest, SavingOverTheOpenedFileAsksFirstWhenItChangedOnDiskMeanwhile)
{
    const fs::path file = WriteProject(Folder / "pic.orv");
    const fs::path other = Folder / "other.orv";
    const TDiskChange nothing = [](const fs::path&) {};
    // The time goes back and not forward, so a check for newer files would miss it: any other time
    // than the known one counts as a change. The content is the same, yet the question comes.
    const TDiskChange onlyTime = [](const fs::path& AFile) {
        fs::last_write_time(AFile, fs::last_write_time(AFile) - std::chrono::seconds(5));
    };
    // One byte is added and the old time is put back afterwards. The order matters, since writing
    // gives the file a new time.
    const TDiskChange onlySize = [](const fs::path& AFile) {
        const auto time = fs::last_write_time(AFile);
        std::ofstream(AFile, std::ios::binary | std::ios::app) << "x";
        fs::last_write_time(AFile, time);
    };
    // A file system that keeps times coarsely (FAT: two seconds) shows no new time, and a picture
    // of the same size gives a file of the same size.
    const TDiskChange sameTimeAndSize = [](const fs::path& AFile) {
        // With time and length equal to those known, only a look at the content can tell the two
        // files apart.
        const auto time = fs::last_write_time(AFile);
        SavedByAnotherWindow(AFile);
        fs::last_write_time(AFile, time);
    };
    const TDiskChange removed = [](const fs::path& AFile) { fs::remove(AFile); };
    struct Case {
        const char* Name;
        TDiskChange Change;
        fs::path Chosen;
        bool Asked;
        bool Answer;
        bool Written;
    };
    // The question needs both the opened file and a change to it. A removed file leaves nothing to
    // overwrite, and another file is not the one that was opened. The dotted path names the same
    // file, so comparing the path strings alone would miss it.
    const Case cases[] = {
        {"unchanged", nothing, file, false, false, true},
        {"saved by another window, No", SavedByAnotherWindow, file, true, false, false},
        {"saved by another window, Yes", SavedByAnotherWindow, file, true, true, true},
        {"only its time changed", onlyTime, file, true, false, false},
        {"only its size changed", onlySize, file, true, false, false},
        {"saved by another window, the same time and size", sameTimeAndSize, file, true, false, false},
        {"named another way", SavedByAnotherWindow, Folder / "." / "pic.orv", true, false, false},
        {"removed", removed, file, false, false, true},
        {"another file chosen", SavedByAnotherWindow, other, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteProject(file);
        fs::remove(other);
        // Opening records the state of the file, so it comes before the change. The other way
        // round, the changed file would be the known one and no question would follow.
        Workflow->OpenProjectFile(file.string());
        // The file has 0 here, so a save that goes through changes the bytes even where nothing
        // else touched the file.
        Session.Image().SetPixel(0, 0, 1);
        Session.SetDocumentMetadata(file.string(), true);
        c.Change(file);
        // Read after the change, so that the other window's write is not taken for this save.
        const std::string before = test::ReadFile(c.Chosen);
        Log.clear();
        OverwriteAnswer = c.Answer;
        FileAnswers = {Chosen(c.Chosen)};
        Workflow->ExecuteSave();

        // The unchanged file exists too and the dialog offers it to the workflow, but no question
        // comes back and none is logged.
        std::vector<std::string> expected{"file dialog: editor.save"};
        if (c.Asked) expected.push_back(ChangedPrompt(c.Chosen, "dialog asks: "));
        EXPECT_EQ(Log, expected);
        EXPECT_EQ(test::ReadFile(c.Chosen) != before, c.Written);
        // After a No the picture must stay marked as modified, or closing would drop it without
        // asking.
        EXPECT_EQ(Session.Modified(), !c.Written);
    }
}

TEST_F(WorkflowTest, TheFileASaveWroteCountsAsKnownUntilSomethingElseChangesIt)
{
    const fs::path file = Folder / "pic.orv";
    FileAnswers = {Chosen(file)};
    Workflow->ExecuteSave();
    ASSERT_FALSE(Session.Modified());

    // Saved again by this window: nothing to ask.
    Session.SetDocumentMetadata(file.string(), true);
    FileAnswers = {Chosen(file)};
    // The first save recorded the file as it was written, so it compares equal now. A workflow
    // that knew files from opening alone would have nothing to compare with.
    Workflow->ExecuteSave();
    EXPECT_FALSE(Session.Modified());

    // Another window saves it; closing this one with Yes asks, and No keeps the window and the file.
    SavedByAnotherWindow(file);
    const std::string theirs = test::ReadFile(file);
    // An unmodified session would close without a question and never reach the save.
    Session.SetDocumentMetadata(file.string(), true);
    Log.clear();
    CloseAnswers = {mdcaYes};
    OverwriteAnswer = false;
    // Yes saves straight to the known file, with no file dialog that could ask. The workflow asks
    // by itself, hence the "warn: " line, and No to that cancels the closing as well.
    EXPECT_FALSE(Workflow->ConfirmClose());
    EXPECT_EQ(Log, (std::vector<std::string>{"ask: " + ClosePrompt, ChangedPrompt(file)}));
    EXPECT_EQ(test::ReadFile(file), theirs);

    // Yes writes it, and from then on this window's save is the known one again.
    CloseAnswers = {mdcaYes};
    OverwriteAnswer = true;
    EXPECT_TRUE(Workflow->ConfirmClose());
    EXPECT_NE(test::ReadFile(file), theirs);
    Session.SetDocumentMetadata(file.string(), true);
    Log.clear();
    CloseAnswers = {mdcaYes};
    EXPECT_TRUE(Workflow->ConfirmClose());
    EXPECT_EQ(Log, std::vector<std::string>{"ask: " + ClosePrompt});

    // A new picture has no file: nothing is compared.
    NewImageAnswer = TNewImageOptions();
    ConfirmAnswer = true;
    Workflow->ExecuteNew();
    // The file is changed once more, so a workflow that still held the old state would have asked.
    SavedByAnotherWindow(file);
    Log.clear();
    FileAnswers = {Chosen(file)};
    Workflow->ExecuteSave();
    EXPECT_EQ(Log, std::vector<std::string>{"file dialog: editor.save"});
}

TEST_F(WorkflowTest, CloseAsksOnlyAboutAModifiedProject)
{
    const fs::path known = Folder / "known.orv";
    const fs::path chosen = Folder / "chosen.orv";
    struct Case {
        const char* Name;
        bool Modified;
        std::string LastFile;
        std::optional<TMainDocumentCloseAnswer> Answer;
        std::optional<TOrvFileDialogResult> SaveDialog;
        bool Closes;
        // The file that must exist afterwards. An empty path stands for none: it equals neither
        // known nor chosen, so both checks then expect the file to be absent.
        fs::path Written;
        bool SaveDialogShown;
    };
    const Case cases[] = {
        {"unmodified", false, "", std::nullopt, std::nullopt, true, {}, false},
        {"no", true, "", mdcaNo, std::nullopt, true, {}, false},
        {"cancel", true, "", mdcaCancel, std::nullopt, false, {}, false},
        {"yes, saved before", true, known.string(), mdcaYes, std::nullopt, true, known, false},
        {"yes, never saved, dialog cancelled", true, "", mdcaYes, std::nullopt, false, {}, true},
        {"yes, never saved, saved", true, "", mdcaYes, Chosen(chosen), true, chosen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(known);
        fs::remove(chosen);
        Session.SetDocumentMetadata(c.LastFile, c.Modified);
        // A new workflow for each row, made once the session has its name. A file remembered from
        // the row before would let Yes save without a dialog where the row expects one.
        Workflow.emplace(&Session, &Palette, &Canvas, &WorldMaps, &Tiles, &Maps, &Screens, &State, &Stamps, MakePort());
        Log.clear();
        Requests.clear();
        if (c.Answer) CloseAnswers = {*c.Answer};
        // The assignment replaces the whole queue, so an answer left from an earlier row cannot
        // serve this one.
        if (c.SaveDialogShown) FileAnswers = {c.SaveDialog};
        EXPECT_EQ(Workflow->ConfirmClose(), c.Closes);
        // An unmodified picture closes with no question; the size is tested first because Log[0]
        // needs an entry.
        EXPECT_EQ(!Log.empty() && Log[0] == "ask: " + ClosePrompt, c.Answer.has_value());
        EXPECT_EQ(Requests.size(), c.SaveDialogShown ? 1u : 0u);
        if (c.SaveDialogShown) {
            EXPECT_EQ(Requests[0].ContextId, "project.save");
        }
        EXPECT_EQ(fs::exists(known), c.Written == known);
        EXPECT_EQ(fs::exists(chosen), c.Written == chosen);
        EXPECT_EQ(Errors(), 0);
    }

    // A save that fails keeps the window open and says why.
    Session.SetDocumentMetadata((Folder / "missing" / "x.orv").string(), true);
    Workflow.emplace(&Session, &Palette, &Canvas, &WorldMaps, &Tiles, &Maps, &Screens, &State, &Stamps, MakePort());
    CloseAnswers = {mdcaYes};
    EXPECT_FALSE(Workflow->ConfirmClose());
    EXPECT_EQ(Errors(), 1);
}

TEST_F(WorkflowTest, KindsWithoutAHandlerReportTheirNumber)
{
    struct Case {
        bool Open;
        const char* File;
        TOrvFileFormatId Filter;
        std::string Error;
    };
    // Opening and saving number their kinds separately: PNG is 5 when opened and 4 when saved, and
    // a mask the other way round. With offAllFiles the extension decides, as a.mic shows; .txt
    // leads to no kind and gets the general message.
    const Case cases[] = {
        {true, "a.png", offPng, "Brak obslugi otwierania formatu 5."},
        {true, "a.msk", offMask, "Brak obslugi otwierania formatu 4."},
        {true, "a.mic", offAllFiles, "Brak obslugi otwierania formatu 6."},
        {false, "a.spr", offSpr, "Brak obslugi zapisu formatu 2."},
        {false, "a.png", offPng, "Brak obslugi zapisu formatu 4."},
        {false, "a.msk", offMask, "Brak obslugi zapisu formatu 5."},
        {false, "a.xex", offXex, "Brak obslugi zapisu formatu 10."},
        {false, "a.asm", offXexAssembly, "Brak obslugi zapisu formatu 11."},
        {false, "a.tileset", offTileSet, "Brak obslugi zapisu formatu 12."},
        {false, "a.tilemap", offTileMap, "Brak obslugi zapisu formatu 13."},
        {false, "a.txt", offAllFiles,
         "Nieznany typ pliku. Wybierz filtr projektu, danych obrazu, SPR, PNG, maski, PMG, DLI, XEX, tilesetu albo "
         "mapy."},
    };
    for (const Case& c : cases) {
        Log.clear();
        // None of these files is created and no close answer is queued, although the picture is
        // modified. The absent handler is therefore reported before the file is read and before
        // the close question.
        FileAnswers = {Chosen(Folder / c.File, c.Filter)};
        c.Open ? Workflow->ExecuteOpen() : Workflow->ExecuteSave();
        EXPECT_EQ(Log.back(), "error: " + c.Error) << c.File;
    }
    EXPECT_EQ(Session.Image().GetPixel(3, 2), 1);
    EXPECT_TRUE(Session.Modified());
}

TEST_F(WorkflowTest, RegisteredHandlersGetTheFileButTheProjectAndXexStayTheWorkflows)
{
    std::vector<std::string> opened, saved;
    Workflow->RegisterOpenHandler(TEditorOpenFileKind::ofkMask, [&](const std::string& AFile) { opened.push_back(AFile); });
    Workflow->RegisterSaveHandler(TEditorSaveFileKind::sfkTileMap,
                                  [&](const std::string& AFile) { saved.push_back(AFile); });
    // One queue serves both commands: the open dialog takes the mask, the save dialog the tile
    // map. Neither file exists, so the workflow must pass the path on without reading it.
    FileAnswers = {Chosen(Folder / "a.msk", offMask), Chosen(Folder / "b.tilemap", offTileMap)};
    Workflow->ExecuteOpen();
    Workflow->ExecuteSave();
    EXPECT_EQ(opened, std::vector<std::string>{(Folder / "a.msk").string()});
    EXPECT_EQ(saved, std::vector<std::string>{(Folder / "b.tilemap").string()});
    EXPECT_EQ(Errors(), 0);

    // The kind alone decides the refusal: an empty function is passed, and the message is about
    // who owns the format.
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { Workflow->RegisterOpenHandler(TEditorOpenFileKind::ofkProject, {}); },
        "Obsluga projektu jest wlasnoscia workflow dokumentu."));
    for (TEditorSaveFileKind kind :
         {TEditorSaveFileKind::sfkProject, TEditorSaveFileKind::sfkXex, TEditorSaveFileKind::sfkXexAsm})
        EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { Workflow->RegisterSaveHandler(kind, {}); },
                                                      "Ten format zapisu jest wlasnoscia workflow dokumentu."));
}

TEST_F(WorkflowTest, AProjectBringsThePaletteBesideItAndOneScreenWhenItHasNone)
{
    // WriteProject does not bind its session as a live document, and the project it saves has no
    // screens. Opening it then makes one and binds the picture to it, which the checks after the
    // first open confirm.
    const fs::path project = WriteProject(Folder / "pic.orv");
    const TColor before = Palette.Color(1);
    Session.SetDocumentMetadata("", false);
    Workflow->OpenProjectFile(project.string());
    // No palette file lies beside the project yet, so the colours stay and the selection in the
    // palette is not cleared.
    EXPECT_EQ(Palette.Color(1), before);
    EXPECT_TRUE(std::find(Log.begin(), Log.end(), "palette selection cleared") == Log.end());
    const TActiveScreenContext& context = Session.ActiveScreenContext();
    ASSERT_EQ(context.Project().ScreenCount(), 1);
    EXPECT_EQ(context.Project().GetScreen(0).Name(), "Ekran 1");
    EXPECT_TRUE(context.LiveDocumentBound());

    // Three bytes a colour, red, green, blue, from colour 0 on, so 768 bytes make 256 colours and
    // colour 1 takes bytes 3 to 5. The others are 0.
    std::string act(768, '\0');
    act[3] = '\x12';
    act[4] = '\x34';
    act[5] = '\x56';
    std::ofstream(Folder / "pic.act", std::ios::binary) << act;
    // The same project again; what differs is the palette file, found by the project's name with
    // the extension .act.
    Workflow->OpenProjectFile(project.string());
    EXPECT_EQ(Palette.Color(1), RGBToColor(0x12, 0x34, 0x56));
    EXPECT_EQ(Log.back(), "palette selection cleared");

    // Blanks alone count as an empty name. Called directly, both methods throw, while the commands
    // turn a failure into an error message.
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { Workflow->OpenProjectFile("  "); },
                                                   "Nazwa pliku projektu jest pusta."));
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { Workflow->SaveProjectFile(""); },
                                                  "Nazwa pliku projektu jest pusta."));
}

TEST_F(WorkflowTest, AProjectWithScreensReturnsToTheStoredActiveScreen)
{
    // Saved with two screens, the second active.
    TEditorSession other(8, 4);
    other.BindLiveDocument();
    TActiveScreenContext& context = other.ActiveScreenContext();
    context.ResetDefaultBoundScreen("Pierwszy");
    // The id is kept because the loaded project is asked for its active screen by id and not by
    // position.
    const std::uint32_t second = context.Project().AddScreen("Drugi", 8, 4).Id();
    ASSERT_TRUE(context.ActivateBoundScreen(second));
    // Drawn while the second screen is active, then captured into it before the save. The first
    // screen does not get this pixel, so finding the 3 after loading shows that the second screen
    // is the one displayed.
    other.Image().SetPixel(0, 0, 3);
    context.CaptureBoundScreen(nullptr);
    const fs::path file = Folder / "screens.orv";
    TEditorSessionChange change;
    SaveProjectToFile(file.string(), &other, change);

    Workflow->OpenProjectFile(file.string());
    EXPECT_EQ(Session.ActiveScreenContext().Project().ScreenCount(), 2);
    EXPECT_EQ(Session.ActiveScreenContext().ActiveScreenId(), second);
    EXPECT_EQ(Session.Image().GetPixel(0, 0), 3);
}

} // namespace
} // namespace orvik::main_document_workflow_tests

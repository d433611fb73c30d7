// The assembler table import window through its widgets: pasted and loaded tables, the status
// line that every field keeps current, a table that stops fitting, and refused files.
#include "dli_pmg/ui/DliTableImportDialog.h"

#include "dli_pmg/DliTableImport.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "support/ModalAnswer.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::dli_table_import_dialog_tests {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Runs the modal table import window for real and plays the user inside it, then checks what the
// window showed and what it handed back. RunDialog opens the window, passes it to the test's
// callback and collects the outcome, including the texts of message boxes, in a TRun. Callbacks
// find widgets by object name, copy what they see into locals of the test, and close the window
// with Import or Cancel, because the call returns only once the window is closed. Most checks
// therefore come after RunDialog. Capacity is worked out from last line, start line and step, and
// is further limited by the screen's room for points.
struct TRun {
    bool Accepted = false;
    TBytes Values;
    int StartLine = -1;
    int Step = -1;
    std::string Name;
    std::vector<std::string> Boxes; // texts of the message boxes shown meanwhile
};

// Finds the button by its object name; a wrong name gives null, which the callers do not test for.
QPushButton* Button(QWidget& AWindow, const char* AName) { return AWindow.findChild<QPushButton*>(AName); }
std::string Status(QWidget& AWindow)
{
    return AWindow.findChild<QLabel*>("DliTableImportStatusLabel")->text().toStdString();
}

// Replaces the field's text key by key, without Enter, so the window has to react to each
// keystroke and also meets the partial numbers.
void Type(QWidget& AWindow, const char* AEdit, const char* AText)
{
    auto* edit = AWindow.findChild<QLineEdit*>(AEdit);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(AText));
}

// Inserts at the cursor as a single edit and keeps the text already there. The cursor ends up
// behind the inserted text, which the Backspace presses of the "table typed" case rely on.
void Paste(QWidget& AWindow, const std::string& AText)
{
    AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo")->insertPlainText(QString::fromStdString(AText));
}

void ClickArrow(QWidget& AWindow, const char* AUpDown, bool AUp)
{
    auto* arrows = AWindow.findChild<TUpDownArrows*>(AUpDown);
    QTest::mouseClick(AUp ? arrows->UpButton() : arrows->DownButton(), Qt::LeftButton);
}

// The Up or Down key pressed in the edit, which has the focus as after a click into it.
void PressArrowKey(QWidget& AWindow, const char* AEdit, bool AUp)
{
    auto* edit = AWindow.findChild<QLineEdit*>(AEdit);
    // A key press is meant for the focused widget, so the focus is set first, whichever field was
    // used before.
    edit->setFocus();
    QTest::keyClick(edit, AUp ? Qt::Key_Up : Qt::Key_Down);
}

std::string FieldText(QWidget& AWindow, const char* AEdit)
{
    return AWindow.findChild<QLineEdit*>(AEdit)->text().toStdString();
}

// Shows the window, by default for a 192-line screen (start 100, step 2) with room for any table,
// and lets AUser work in it; message boxes are answered with OK.
TRun RunDialog(const std::function<void(QWidget&)>& AUser, const TDliChooseTableFileProc& AChooseFile = {},
               int AMaxLine = 191, int AStartLine = 100, int AStep = 2, const TDliAutomationRoom& ARoom = {})
{
    InstallAppMessageBoxAdapter();
    TRun run;
    // Called for each modal window, the import window as well as a message box that opens on top
    // of it. Boxes are sorted out first and answered, so AUser receives just the import window. A
    // box raised by a click inside AUser is dealt with before that click returns.
    TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            run.Boxes.push_back(box->text().toStdString());
            box->button(QMessageBox::Ok)->click();
            return;
        }
        AUser(AWindow);
    });
    // The results are written straight into run. After Cancel the tests expect Values to be as
    // empty as it started.
    run.Accepted = ShowDliTableImportDialog(nullptr, AMaxLine, ARoom, AStartLine, AStep, AChooseFile, run.Values,
                                            run.StartLine, run.Step, run.Name);
    return run;
}

// Builds a table of ACount values counting up from 0 and starting again after 255; Bytes(3) gives
// "dta b(0,1,2)". The values are all valid bytes, so such a table can be refused for its length
// but not for its contents.
std::string Bytes(int ACount)
{
    std::string table = "dta b(";
    for (int i = 0; i < ACount; ++i) table += (i ? "," : "") + std::to_string(i % 256);
    return table + ")";
}

TEST(DliTableImportDialog, APastedTableIsImportedFromTheChosenLines)
{
    std::string before, after;
    // Starts as true, the value the test rejects, so that a callback that did not run cannot pass.
    bool enabledBefore = true;
    const TRun run = RunDialog([&](QWidget& AWindow) {
        before = Status(AWindow);
        enabledBefore = Button(AWindow, "DliTableImportAcceptButton")->isEnabled();
        Type(AWindow, "DliTableImportStartLineEdit", "10");
        Type(AWindow, "DliTableImportStepEdit", "3");
        QTest::keyClicks(AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo"), "COLTAB: .byte $00,$02,6");
        after = Status(AWindow);
        QTest::mouseClick(Button(AWindow, "DliTableImportAcceptButton"), Qt::LeftButton);
    });
    EXPECT_EQ(before, "Wklej albo wczytaj tabele bajtow.");
    EXPECT_FALSE(enabledBefore);
    EXPECT_EQ(after, "Gotowe: 3 bajtow, linie 10-16.");
    ASSERT_TRUE(run.Accepted);
    EXPECT_EQ(run.Values, (TBytes{0, 2, 6}));
    EXPECT_EQ(run.StartLine, 10);
    EXPECT_EQ(run.Step, 3);
    // A typed table gets the default name; its label COLTAB is not used for it.
    EXPECT_EQ(run.Name, "Importowana tabela");
}

TEST(DliTableImportDialog, TheStatusLineTellsWhyImportIsOff)
{
    struct Case { std::string Table; std::string Status; };
    const Case cases[] = {
        {"dta 1,256", "Nieprawidlowa wartosc \"256\" w linii 1."},
        {"; nothing", "Nie znaleziono zadnych wartosci bajtowych."},
        {Bytes(47), "Tabela zawiera 47 bajtow, a w wybranym zakresie miesci sie 46."},
    };
    for (const Case& c : cases) {
        std::string status;
        bool enabled = true;
        const TRun run = RunDialog([&](QWidget& AWindow) {
            Paste(AWindow, c.Table);
            status = Status(AWindow);
            enabled = Button(AWindow, "DliTableImportAcceptButton")->isEnabled();
            // Import is off in these cases, so Cancel is what closes the window.
            QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
        });
        EXPECT_EQ(status, c.Status);
        EXPECT_FALSE(enabled) << c.Status;
        EXPECT_FALSE(run.Accepted);
        EXPECT_TRUE(run.Values.empty());
    }
}

// Each field, typed in or stepped by its arrows, checks the table again at once: a table that does
// not fit turns Import off, and a field set back so that it fits turns it on again.
TEST(DliTableImportDialog, EveryFieldChecksTheTableAgain)
{
    using TAction = std::function<void(QWidget&)>;
    // These helpers return actions that run later, inside the window. They capture by value
    // because their parameters are gone by then; the captured names are string literals, which
    // stay valid.
    const auto type = [](const char* AEdit, const char* AText) {
        return [=](QWidget& AWindow) { Type(AWindow, AEdit, AText); };
    };
    const auto arrow = [](const char* AUpDown, bool AUp) {
        return [=](QWidget& AWindow) { ClickArrow(AWindow, AUpDown, AUp); };
    };
    const auto key = [](const char* AEdit, bool AUp) {
        return [=](QWidget& AWindow) { PressArrowKey(AWindow, AEdit, AUp); };
    };
    const char* const start = "DliTableImportStartLineEdit";
    const char* const step = "DliTableImportStepEdit";
    const char* const startArrows = "DliTableImportStartLineUpDown";
    const char* const stepArrows = "DliTableImportStepUpDown";
    const char* const memo = "DliTableImportSourceMemo";
    const std::string table = Bytes(192);
    const std::string tooMany191 = "Tabela zawiera 192 bajtow, a w wybranym zakresie miesci sie 191.";
    const std::string tooMany120 = "Tabela zawiera 192 bajtow, a w wybranym zakresie miesci sie 120.";
    const std::string badValue = "Nieprawidlowa wartosc \"256\" w linii 2.";

    // A 240-line screen: 192 bytes fit from line 0 in steps of 1, but only 120 in steps of 2 and
    // 191 from line 49.
    struct Case {
        const char* Field;
        int StartLine, Step;
        std::string Table;
        std::string Blocked; // the status while the table does not fit
        TAction Mend;        // the user's change that makes it fit
        std::string Ready;
        TAction Spoil; // and the one that makes it no longer fit
        int ImportedStartLine, ImportedStep;
    };
    // Spoil exactly undoes Mend in each row, since Mend is run a second time and the arrows and
    // keys move by one from the current value. In the last row three Backspaces take away the
    // "256" and leave a bare "dta", which is accepted; Spoil types the number again.
    const Case cases[] = {
        {"step typed", 0, 2, table, tooMany120, type(step, "1"), "Gotowe: 192 bajtow, linie 0-191.", type(step, "2"), 0, 1},
        {"step arrows", 0, 2, table, tooMany120, arrow(stepArrows, false), "Gotowe: 192 bajtow, linie 0-191.",
         arrow(stepArrows, true), 0, 1},
        {"step keys", 0, 2, table, tooMany120, key(step, false), "Gotowe: 192 bajtow, linie 0-191.", key(step, true), 0,
         1},
        {"start line typed", 49, 1, table, tooMany191, type(start, "48"), "Gotowe: 192 bajtow, linie 48-239.",
         type(start, "49"), 48, 1},
        {"start line arrows", 49, 1, table, tooMany191, arrow(startArrows, false), "Gotowe: 192 bajtow, linie 48-239.",
         arrow(startArrows, true), 48, 1},
        {"start line keys", 49, 1, table, tooMany191, key(start, false), "Gotowe: 192 bajtow, linie 48-239.",
         key(start, true), 48, 1},
        {"table typed", 0, 1, table + "\ndta 256", badValue,
         [=](QWidget& AWindow) {
             // The cursor is still behind the pasted text, so the Backspaces hit the bad value and
             // not the table before it.
             auto* edit = AWindow.findChild<QPlainTextEdit*>(memo);
             for (int i = 0; i < 3; ++i) QTest::keyClick(edit, Qt::Key_Backspace);
         },
         "Gotowe: 192 bajtow, linie 0-191.",
         [=](QWidget& AWindow) { QTest::keyClicks(AWindow.findChild<QPlainTextEdit*>(memo), "256"); }, 0, 1},
    };
    for (const Case& c : cases) {
        // One look at the window: the status text together with whether Import can be pressed,
        // since the two have to agree at each stage.
        struct TSeen {
            std::string Status;
            bool Enabled = false;
        };
        std::vector<TSeen> seen;
        const auto look = [&](QWidget& AWindow) {
            seen.push_back({Status(AWindow), Button(AWindow, "DliTableImportAcceptButton")->isEnabled()});
        };
        // Looks five times: on opening, after pasting, after the mend, after the spoil and after
        // the second mend. The second mend shows that a refusal leaves nothing behind, and it puts
        // the window in a state where Import works.
        const TRun run = RunDialog(
            [&](QWidget& AWindow) {
                look(AWindow); // the fields the window filled in are no edit of the user's
                Paste(AWindow, c.Table);
                look(AWindow);
                c.Mend(AWindow);
                look(AWindow);
                c.Spoil(AWindow);
                look(AWindow);
                c.Mend(AWindow);
                look(AWindow);
                // Pressed for real, not just checked as enabled, so that the values handed back
                // are those of the mended fields.
                QTest::mouseClick(Button(AWindow, "DliTableImportAcceptButton"), Qt::LeftButton);
                // A refused Import leaves the window open.
                if (AWindow.isVisible()) QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
            },
            {}, 239, c.StartLine, c.Step);
        // The comparison below walks both lists by index, so the number of looks has to be right
        // first.
        ASSERT_EQ(seen.size(), 5u) << c.Field;
        const TSeen expected[] = {
            {"Wklej albo wczytaj tabele bajtow.", false}, {c.Blocked, false}, {c.Ready, true},
            {c.Blocked, false}, {c.Ready, true},
        };
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].Status, expected[i].Status) << c.Field << ", look " << i;
            EXPECT_EQ(seen[i].Enabled, expected[i].Enabled) << c.Field << ", look " << i;
        }
        EXPECT_TRUE(run.Accepted) << c.Field;
        // After a refused import the results below mean nothing, so the loop moves on to the next
        // field instead of adding more failures.
        if (!run.Accepted) continue;
        EXPECT_EQ(run.Values.size(), 192u) << c.Field;
        EXPECT_EQ(run.StartLine, c.ImportedStartLine) << c.Field;
        EXPECT_EQ(run.Step, c.ImportedStep) << c.Field;
    }
}

// The Up and Down keys step each field as its arrows do: one at a time, never past the field's
// range (start line 0..191, step 1..192 on a 192-line screen), from what the field shows.
TEST(DliTableImportDialog, TheArrowKeysStepEachFieldWithinItsRange)
{
    const char* const start = "DliTableImportStartLineEdit";
    const char* const step = "DliTableImportStepEdit";
    struct Case {
        const char* Name;
        const char* Edit;
        const char* Arrows;
        const char* Typed; // nullptr: the value the window opened with
        bool Up;
        int Presses;
        std::string Shown;
    };
    // More presses than there is room for show the stop at the end of the range: from 1, three
    // steps down end at 0, and from 191, three steps up end at 192. An unreadable text counts as
    // 0, so one step up gives 1. Rows with no typed text start from the 100 and 2 the window opens
    // with.
    const Case cases[] = {
        {"start up", start, "DliTableImportStartLineUpDown", nullptr, true, 2, "102"},
        {"start down to the first line", start, "DliTableImportStartLineUpDown", "1", false, 3, "0"},
        {"start up to the last line", start, "DliTableImportStartLineUpDown", "190", true, 3, "191"},
        {"start from an unreadable text", start, "DliTableImportStartLineUpDown", "x", true, 1, "1"},
        {"step down to one", step, "DliTableImportStepUpDown", nullptr, false, 3, "1"},
        {"step up to the screen's lines", step, "DliTableImportStepUpDown", "191", true, 3, "192"},
    };
    for (const Case& c : cases) {
        // Each row runs twice, once by keys and once by arrow buttons, in a fresh window and with
        // the same expected text, which holds the two ways of stepping together.
        for (const bool keys : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (keys ? ", keys" : ", arrow buttons"));
            std::string shown;
            RunDialog([&](QWidget& AWindow) {
                if (c.Typed != nullptr) Type(AWindow, c.Edit, c.Typed);
                for (int i = 0; i < c.Presses; ++i) {
                    if (keys)
                        PressArrowKey(AWindow, c.Edit, c.Up);
                    else
                        ClickArrow(AWindow, c.Arrows, c.Up);
                }
                // Read while the window is still open, because its fields do not outlive the
                // dialog call.
                shown = FieldText(AWindow, c.Edit);
                QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
            });
            EXPECT_EQ(shown, c.Shown);
        }
    }
}

// The screen's room for automation points holds the table as the lines do: a table one byte past
// it keeps Import off with the limit named, and one that fills it exactly is imported. A screen
// with all the automations a file takes refuses any table.
TEST(DliTableImportDialog, TheStatusRefusesATableBeyondTheScreensRoom)
{
    using L = TProjectFileLimit;
    // Room pairs the number of points or automations still free with the file limit that sets it,
    // and the status names that limit. Imported doubles as the expected verdict: 0 means that
    // Import is off and nothing comes back.
    struct Case {
        const char* Name;
        TDliAutomationRoom Room;
        std::string Table;
        bool Typed; // else pasted
        std::string Status;
        std::size_t Imported; // bytes; 0 when refused
    };
    const Case cases[] = {
        {"typed, one past the screen's points", {5, L::pflDliPoints}, "dta 1,2,3,4,5,6", true,
         "Limit pliku: 65535 punktow DLI na ekran; miejsce na 5 punktow, tabela ma 6 bajtow.", 0},
        {"typed, the screen's points exactly", {5, L::pflDliPoints}, "dta 1,2,3,4,5", true,
         "Gotowe: 5 bajtow, linie 0-4.", 5},
        {"pasted, one past the screen's points", {2047, L::pflDliPoints}, Bytes(2048), false,
         "Limit pliku: 65535 punktow DLI na ekran; miejsce na 2047 punktow, tabela ma 2048 bajtow.", 0},
        {"pasted, the screen's points exactly", {2047, L::pflDliPoints}, Bytes(2047), false,
         "Gotowe: 2047 bajtow, linie 0-2046.", 2047},
        {"typed, no automation more", {0, L::pflDliAutomations}, "dta 7", true,
         "Limit pliku: 4096 automatyzacji DLI na ekran; ten ekran juz je ma.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string status;
        bool enabled = false;
        const TRun run = RunDialog(
            [&](QWidget& AWindow) {
                // Typing has the table checked again after each key, while pasting checks the
                // whole of it at once; both have to end with the right verdict.
                if (c.Typed)
                    QTest::keyClicks(AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo"),
                                     QString::fromStdString(c.Table));
                else
                    Paste(AWindow, c.Table);
                status = Status(AWindow);
                enabled = Button(AWindow, "DliTableImportAcceptButton")->isEnabled();
                // Clicking a button that is off does nothing, so the refused rows leave the window
                // open and the next line closes it. Without that the dialog call would not return.
                QTest::mouseClick(Button(AWindow, "DliTableImportAcceptButton"), Qt::LeftButton);
                if (AWindow.isVisible()) QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
            },
            {}, 2047, 0, 1, c.Room);
        EXPECT_EQ(status, c.Status);
        EXPECT_EQ(enabled, c.Imported > 0);
        EXPECT_EQ(run.Accepted, c.Imported > 0);
        EXPECT_EQ(run.Values.size(), c.Imported);
    }
}

TEST(DliTableImportDialog, ATableThatNoLongerFitsKeepsTheWindowOpen)
{
    bool enabledBeforeReturn = true, visibleAfterReturn = false;
    std::string status;
    const TRun run = RunDialog([&](QWidget& AWindow) {
        Paste(AWindow, Bytes(46)); // lines 100..190 fit
        Type(AWindow, "DliTableImportStartLineEdit", "102");
        status = Status(AWindow);
        enabledBeforeReturn = Button(AWindow, "DliTableImportAcceptButton")->isEnabled();
        // Return presses the default button, which is off.
        QTest::keyClick(AWindow.findChild<QLineEdit*>("DliTableImportStartLineEdit"), Qt::Key_Return);
        // Noted before Cancel, which closes the window in any case.
        visibleAfterReturn = AWindow.isVisible();
        QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
    });
    EXPECT_EQ(status, "Tabela zawiera 46 bajtow, a w wybranym zakresie miesci sie 45.");
    EXPECT_FALSE(enabledBeforeReturn);
    EXPECT_TRUE(visibleAfterReturn);
    EXPECT_FALSE(run.Accepted);
    EXPECT_TRUE(run.Values.empty());
}

TEST(DliTableImportDialog, AChosenFileFillsTheMemoOrIsRefused)
{
    test::TTestFolder folder;
    const auto good = folder.Write("niebo.asm", "tab .byte 4,5\n");
    std::string big = "dta 1\n";
    // One byte over the limit. The padding is spaces behind a valid "dta 1", so the size is the
    // one thing that can get the file refused.
    big.resize(TDliTableImportState::FileSizeLimit + 1, ' ');
    const auto over = folder.Write("big.asm", big);

    std::string chosen;
    int asked = 0;
    // Stands in for the file dialog. It reads chosen by reference, so each run below sets the path
    // first; an empty string means that the user picked nothing. The owner has to be given, since
    // the window opens the dialog on top of itself.
    const TDliChooseTableFileProc choose = [&](QWidget* AOwner) {
        ++asked;
        EXPECT_NE(AOwner, nullptr);
        return chosen;
    };
    std::string memo, label;
    // Presses the button and then notes the memo and the label. If the file is refused, the
    // message box has been answered by the time the click returns, so both show the state after
    // the refusal.
    const auto chooseFile = [&](QWidget& AWindow) {
        QTest::mouseClick(Button(AWindow, "DliTableImportChooseFileButton"), Qt::LeftButton);
        memo = AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo")->toPlainText().toStdString();
        label = AWindow.findChild<QLabel*>("DliTableImportSourceLabel")->text().toStdString();
    };

    chosen = over.string();
    TRun run = RunDialog(
        [&](QWidget& AWindow) {
            // Puts a text in first, so that the run shows a refused file leaving the user's table
            // alone.
            Paste(AWindow, "dta 9");
            chooseFile(AWindow);
            QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
        },
        choose);
    ASSERT_EQ(run.Boxes.size(), 1u);
    // Compares just the beginning, because the reason that follows depends on the failure.
    EXPECT_EQ(run.Boxes[0].rfind("Nie mozna wczytac tabeli: ", 0), 0u) << run.Boxes[0];
    EXPECT_EQ(memo, "dta 9");
    EXPECT_EQ(label, "Wybierz plik albo wklej kod assemblera ponizej.");

    chosen = good.string();
    run = RunDialog(
        [&](QWidget& AWindow) {
            chooseFile(AWindow);
            QTest::mouseClick(Button(AWindow, "DliTableImportAcceptButton"), Qt::LeftButton);
        },
        choose);
    EXPECT_TRUE(run.Boxes.empty());
    // The memo takes the file's text as it is, including the line end.
    EXPECT_EQ(memo, "tab .byte 4,5\n");
    EXPECT_EQ(label, "niebo.asm");
    ASSERT_TRUE(run.Accepted);
    EXPECT_EQ(run.Values, (TBytes{4, 5}));
    // The name comes from the file name without its extension, in place of the default that a
    // pasted table gets.
    EXPECT_EQ(run.Name, "niebo");

    chosen.clear(); // the user cancelled the file dialog
    run = RunDialog(
        [&](QWidget& AWindow) {
            chooseFile(AWindow);
            QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
        },
        choose);
    EXPECT_TRUE(run.Boxes.empty());
    // Picking nothing leaves the memo empty and raises no box. The count of 3 below shows that the
    // file was asked for once in each run.
    EXPECT_EQ(memo, "");
    EXPECT_EQ(asked, 3);
}

} // namespace
} // namespace orvik::dli_table_import_dialog_tests

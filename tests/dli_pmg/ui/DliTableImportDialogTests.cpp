// The assembler table import window through its widgets: pasted and loaded tables, the status
// line, a table that stops fitting before Import, and refused files.
#include "dli_pmg/ui/DliTableImportDialog.h"

#include "dli_pmg/DliTableImport.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "support/ModalAnswer.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::dli_table_import_dialog_tests {
namespace {

using TBytes = std::vector<std::uint8_t>;

struct TRun {
    bool Accepted = false;
    TBytes Values;
    int StartLine = -1;
    int Step = -1;
    std::string Name;
    std::vector<std::string> Boxes; // texts of the message boxes shown meanwhile
};

QPushButton* Button(QWidget& AWindow, const char* AName) { return AWindow.findChild<QPushButton*>(AName); }
std::string Status(QWidget& AWindow)
{
    return AWindow.findChild<QLabel*>("DliTableImportStatusLabel")->text().toStdString();
}

void Type(QWidget& AWindow, const char* AEdit, const char* AText)
{
    auto* edit = AWindow.findChild<QLineEdit*>(AEdit);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(AText));
}

void Paste(QWidget& AWindow, const std::string& AText)
{
    AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo")->insertPlainText(QString::fromStdString(AText));
}

// Shows the window for a 192-line screen (start 100, step 2) and lets AUser work in it; message
// boxes are answered with OK.
TRun RunDialog(const std::function<void(QWidget&)>& AUser, const TDliChooseTableFileProc& AChooseFile = {})
{
    InstallAppMessageBoxAdapter();
    TRun run;
    TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            run.Boxes.push_back(box->text().toStdString());
            box->button(QMessageBox::Ok)->click();
            return;
        }
        AUser(AWindow);
    });
    run.Accepted =
        ShowDliTableImportDialog(nullptr, 191, 100, 2, AChooseFile, run.Values, run.StartLine, run.Step, run.Name);
    return run;
}

std::string Bytes(int ACount)
{
    std::string table = "dta b(";
    for (int i = 0; i < ACount; ++i) table += (i ? "," : "") + std::to_string(i);
    return table + ")";
}

TEST(DliTableImportDialog, APastedTableIsImportedFromTheChosenLines)
{
    std::string before, after;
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
            QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
        });
        EXPECT_EQ(status, c.Status);
        EXPECT_FALSE(enabled) << c.Status;
        EXPECT_FALSE(run.Accepted);
        EXPECT_TRUE(run.Values.empty());
    }
}

TEST(DliTableImportDialog, ATableThatNoLongerFitsKeepsTheWindowOpen)
{
    bool enabledBeforeImport = false, visibleAfterImport = false, enabledAfterImport = true;
    std::string status;
    const TRun run = RunDialog([&](QWidget& AWindow) {
        Paste(AWindow, Bytes(46)); // lines 100..190 fit
        // The start line alone does not check again: Import stays on until pressed.
        Type(AWindow, "DliTableImportStartLineEdit", "102");
        enabledBeforeImport = Button(AWindow, "DliTableImportAcceptButton")->isEnabled();
        QTest::mouseClick(Button(AWindow, "DliTableImportAcceptButton"), Qt::LeftButton);
        visibleAfterImport = AWindow.isVisible();
        status = Status(AWindow);
        enabledAfterImport = Button(AWindow, "DliTableImportAcceptButton")->isEnabled();
        QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(enabledBeforeImport);
    EXPECT_TRUE(visibleAfterImport);
    EXPECT_EQ(status, "Tabela zawiera 46 bajtow, a w wybranym zakresie miesci sie 45.");
    EXPECT_FALSE(enabledAfterImport);
    EXPECT_FALSE(run.Accepted);
    EXPECT_TRUE(run.Values.empty());
}

TEST(DliTableImportDialog, AChosenFileFillsTheMemoOrIsRefused)
{
    test::TTestFolder folder;
    const auto good = folder.Write("niebo.asm", "tab .byte 4,5\n");
    std::string big = "dta 1\n";
    big.resize(TDliTableImportState::FileSizeLimit + 1, ' ');
    const auto over = folder.Write("big.asm", big);

    std::string chosen;
    int asked = 0;
    const TDliChooseTableFileProc choose = [&](QWidget* AOwner) {
        ++asked;
        EXPECT_NE(AOwner, nullptr);
        return chosen;
    };
    std::string memo, label;
    const auto chooseFile = [&](QWidget& AWindow) {
        QTest::mouseClick(Button(AWindow, "DliTableImportChooseFileButton"), Qt::LeftButton);
        memo = AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo")->toPlainText().toStdString();
        label = AWindow.findChild<QLabel*>("DliTableImportSourceLabel")->text().toStdString();
    };

    chosen = over.string();
    TRun run = RunDialog(
        [&](QWidget& AWindow) {
            Paste(AWindow, "dta 9");
            chooseFile(AWindow);
            QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
        },
        choose);
    ASSERT_EQ(run.Boxes.size(), 1u);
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
    EXPECT_EQ(memo, "tab .byte 4,5\n");
    EXPECT_EQ(label, "niebo.asm");
    ASSERT_TRUE(run.Accepted);
    EXPECT_EQ(run.Values, (TBytes{4, 5}));
    EXPECT_EQ(run.Name, "niebo");

    chosen.clear(); // the user cancelled the file dialog
    run = RunDialog(
        [&](QWidget& AWindow) {
            chooseFile(AWindow);
            QTest::mouseClick(Button(AWindow, "DliTableImportCancelButton"), Qt::LeftButton);
        },
        choose);
    EXPECT_TRUE(run.Boxes.empty());
    EXPECT_EQ(memo, "");
    EXPECT_EQ(asked, 3);
}

} // namespace
} // namespace orvik::dli_table_import_dialog_tests

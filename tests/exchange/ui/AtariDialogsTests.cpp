// The Atari import and export dialogs through their widgets: which reading is offered first, a
// reading that fails to decode, another file that is no Atari file, a choice refused at Import
// coming back in the dialog, and the export's edits, line repeat, source contents and crop frame
// activity.
#include "exchange/ui/AtariExportDialog.h"
#include "exchange/ui/AtariImportDialog.h"

#include "ExchangeDialogTestSupport.h"
#include "exchange/AtariExportPreviewSession.h"
#include "model/AtariPalette.h"
#include "model/PixelImage.h"
#include "platform/TestFolder.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <fstream>

namespace orvik::atari_dialogs_tests {
namespace {

using enum TAtariGraphicsMode;

// Fills in the five fields that the table below varies and leaves the rest of the candidate,
// ImportedHeight among them, at its defaults. ARepeat is 1 unless a row says otherwise, so a row
// that spells out a 2 is about a reading with repeated lines.
TAtariBinaryImportCandidate Reading(TAtariBinaryImportFormat AFormat, TAtariGraphicsMode AMode, int ARowBytes,
                                    int ALines, int ARepeat = 1)
{
    TAtariBinaryImportCandidate c;
    c.Format = AFormat;
    c.GraphicsMode = AMode;
    c.RowBytes = ARowBytes;
    c.SourceHeight = ALines;
    c.LineRepeat = ARepeat;
    return c;
}

// Pins the order of preference by table. The preferences count when the first reading is a MIC
// one; a different format in front is kept even if a perfect MIC screen follows it.
TEST(AtariImportDialog, TheFirstReadingOfferedPrefersPlainFourColourWideAfterMic)
{
    using enum TAtariBinaryImportFormat;
    struct Case {
        const char* Name;
        TAtariBinaryImportCandidates Readings;
        // Position expected in Readings, or -1 when there is nothing to offer.
        int Index;
    };
    // The rows go from the strongest preference to the weakest. In the third, the first reading
    // fails on its repeat of 2 and the second on its 96 lines, so index 2 wins. In the fourth, 40
    // x 96 beats 32 x 240, so width counts before height. In the fifth, 48 x 160 wins because the
    // 40 x 192 reading ahead of it is nine-colour. In the last, one reading has the wrong mode and
    // the other a repeat of 2, which leaves index 0.
    const Case cases[] = {
        {"none", {}, -1},
        {"best is no MIC", {Reading(aifGr8, agmMonoHires, 40, 192), Reading(aifMic, agmFourColorWide, 40, 192)}, 0},
        {"40 x 192 wherever it stands",
         {Reading(aifMic, agmFourColorWide, 40, 192, 2), Reading(aifMic, agmFourColorWide, 40, 96),
          Reading(aifMic, agmFourColorWide, 40, 192)},
         2},
        {"then 40 bytes", {Reading(aifMic, agmFourColorWide, 32, 240), Reading(aifMic, agmFourColorWide, 40, 96)}, 1},
        {"then any repeat 1", {Reading(aifMic, agmGtiaNineColor, 40, 192), Reading(aifMic, agmFourColorWide, 48, 160)}, 1},
        {"else the first", {Reading(aifMic, agmGtiaNineColor, 40, 192), Reading(aifMic, agmFourColorWide, 40, 96, 2)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DefaultAtariImportCandidateIndex(c.Readings), c.Index);
    }
}

TEST(AtariImportDialog, AFailedReadingAndAnUnknownFileLeaveWhatWasThere)
{
    test::TTestFolder folder;
    const auto file = folder / "pic.gr8";
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // anything opens the file.
    std::ofstream(file, std::ios::binary) << std::string(40 * 192, '\x0F');
    const auto odd = folder / "odd.gr8";
    std::ofstream(odd, std::ios::binary) << "abc";
    std::vector<std::uint8_t> data(40 * 192, 0x0F);
    TAtariBinaryImportCandidates readings = ListAtariImportCandidates(file, data);
    ASSERT_FALSE(readings.empty());
    // A reading the data cannot hold.
    TAtariBinaryImportCandidate broken = readings.front();
    // At 40 bytes a line, 400 lines would take 16000 bytes, while the data has 7680.
    broken.SourceHeight = broken.ImportedHeight = 400;
    // Appended last, so that the final entry of the combo box is the broken reading.
    readings.push_back(broken);
    TAtariPalette palette;
    std::vector<std::string> asked;
    // The callback plays the part of the file picker: it records the name it was handed, answers
    // with the three-byte file and returns true for a choice made. It captures locals by
    // reference, and they are declared before the dialog so that they outlive it.
    const auto dialog = CreateAtariDataImportDialog(
        nullptr, file.string(), data, readings, &palette, [&](const std::string& ACurrent, std::string& AFile) {
            asked.push_back(ACurrent);
            AFile = odd.string();
            return true;
        });
    auto* controller = dialog->findChild<TAtariImportDialogController*>();
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("ImportInterpretationCombo"));
    auto* importButton = dialog->findChild<QPushButton*>(QStringLiteral("ImportButton"));
    const auto* details = dialog->findChild<QPlainTextEdit*>(QStringLiteral("ImportDetailsMemo"));
    ASSERT_TRUE(controller->HasPreview());
    // Taken as a copy while a good reading is shown, to compare with the registers after the
    // failure.
    const TAtariColorRegisters registers = controller->Registers();

    combo->setCurrentIndex(combo->count() - 1);
    EXPECT_FALSE(importButton->isEnabled());
    EXPECT_FALSE(controller->HasPreview());
    // Looks for the prefix alone, so the decoder's own wording after it is not pinned.
    EXPECT_NE(details->toPlainText().toStdString().find("Blad dekodowania: "), std::string::npos);
    EXPECT_EQ(controller->Registers(), registers);

    // Has to exist before the click, because the message box comes up during it and its text is
    // read from Boxes afterwards.
    test::TDialogAnswer answer([](QWidget&) {});
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ImportSelectFileButton")), Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<std::string>{file.string()});
    EXPECT_EQ(answer.Boxes, std::vector<std::string>{"Nie mozna rozpoznac geometrii ani profilu pliku Atari."});
    // The rejected file must replace neither the name nor the list; the count still includes the
    // broken reading added above.
    EXPECT_EQ(controller->FileName(), file.string());
    EXPECT_EQ(combo->count(), static_cast<int>(readings.size()));
}

// The owner's check runs on what was chosen at Import. A refusal is told in a box and the dialog
// comes back with the other file picked, the reading and the destination; the next Import hands
// them over as the check took them.
TEST(AtariImportDialog, AChoiceTheOwnersCheckRefusesKeepsTheFileTheReadingAndTheDestination)
{
    test::TTestFolder folder;
    const auto first = folder / "first.gr8";
    std::ofstream(first, std::ios::binary) << std::string(40 * 192, '\x0F');
    const auto other = folder / "other.gr8";
    // Same size and extension as the first file but a different fill byte, so the bytes in the
    // final choice tell which file they came from.
    std::ofstream(other, std::ios::binary) << std::string(40 * 192, '\x33');
    const std::vector<std::uint8_t> data(40 * 192, 0x0F);
    const TAtariBinaryImportCandidates readings = ListAtariImportCandidates(first, data);
    // The dialog is later set to index 1, which needs at least two readings.
    ASSERT_GT(readings.size(), 1u);
    const auto chooser = [&](const std::string&, std::string& AFile) {
        AFile = other.string();
        return true;
    };
    std::vector<std::string> checked;
    const auto check = [&](const TAtariImportChoice& AChoice, std::string& AError) {
        // Joins file, reading and destination into one string, so that a single comparison covers
        // all three for both calls.
        checked.push_back(AChoice.FileName + " | " + AtariImportCandidateText(AChoice.Candidate) +
                          (AChoice.ReplaceActive ? " | replace" : " | new"));
        // The entry is already pushed here: the size is 1 on the first call, which goes on to
        // refuse, and 2 on the second, which accepts.
        if (checked.size() > 1) return true;
        AError = "Brak miejsca w projekcie.";
        return false;
    };
    std::string keptFile, keptReading;
    bool keptReplace = false;
    int shows = 0;
    // Runs once for each showing of the dialog. The first pass makes the choices, with the file
    // before the reading because the expected reading comes from the new file's list. The second
    // pass changes nothing and records what the dialog came back with. Both end by pressing
    // Import.
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        auto* combo = AWindow.findChild<QComboBox*>(QStringLiteral("ImportInterpretationCombo"));
        if (++shows == 1) {
            QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("ImportSelectFileButton")), Qt::LeftButton);
            combo->setCurrentIndex(1);
            test::Click(AWindow, "ImportDestinationReplace");
        } else {
            keptFile = AWindow.findChild<TAtariImportDialogController*>()->FileName();
            keptReading = combo->currentText().toStdString();
            keptReplace = AWindow.findChild<QRadioButton*>(QStringLiteral("ImportDestinationReplace"))->isChecked();
        }
        QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("ImportButton")), Qt::LeftButton);
    });
    TAtariPalette palette;
    TAtariImportChoice choice;
    ASSERT_TRUE(ExecuteAtariDataImportDialog(nullptr, first.string(), data, readings, &palette, chooser, choice, check));
    const std::vector<std::uint8_t> otherData(40 * 192, 0x33);
    // Worked out apart from the dialog, from the bytes the second file is known to hold.
    const TAtariBinaryImportCandidates otherReadings = ListAtariImportCandidates(other, otherData);
    const std::string expected = other.string() + " | " + AtariImportCandidateText(otherReadings[1]) + " | replace";
    // The same text twice: the second Import must pass the check exactly what the first one did.
    EXPECT_EQ(checked, (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(answer.Boxes, std::vector<std::string>{"Brak miejsca w projekcie."});
    EXPECT_EQ(keptFile, other.string());
    EXPECT_EQ(keptReading, AtariImportCandidateText(otherReadings[1]));
    EXPECT_TRUE(keptReplace);
    EXPECT_EQ(choice.FileName, other.string());
    EXPECT_EQ(choice.Data, otherData);
    EXPECT_EQ(AtariImportCandidateText(choice.Candidate), AtariImportCandidateText(otherReadings[1]));
    EXPECT_TRUE(choice.ReplaceActive);
}

// A proportional four-colour wide screen of 40 bytes by 48 lines, without DLI or PMG.
class AtariExportDialogTest : public ::testing::Test {
protected:
    AtariExportDialogTest() : Image(160, 48)
    {
        // At four pixels to a byte, 160 pixels make the 40 bytes of a line. The payload is given
        // the address of Image, which is declared before it and so outlives it.
        Payload = BuildAtariExportPayload(1, "Scena", &Image, agmFourColorWide, DefaultColorRegisters(), true, {});
    }

    // Uses Payload as it stands at the call, so a test that wants another picture rebuilds it
    // first. ASession may be null for a form without a canvas session.
    std::unique_ptr<TAtariDataExportForm> Form(TAtariBinaryExportFormat AFormat, TAtariExportPreviewSession* ASession)
    {
        return std::make_unique<TAtariDataExportForm>(nullptr, Payload, DefaultAtariBinaryExportOptions(AFormat),
                                                      TAtariSourceExportOptions(), "Scena", false, ASession);
    }

    TPixelImage Image;
    TAtariExportPayload Payload;
};

TEST_F(AtariExportDialogTest, RepeatingProportionalLinesSetsTheOutputHeight)
{
    // A GTIA pixel is four lines high when proportional: 48 source lines fill 192.
    Image = TPixelImage(80, 48);
    // The fixture's payload describes the four-colour screen, so it is rebuilt for the new image
    // and mode before the form is made.
    Payload = BuildAtariExportPayload(1, "Scena", &Image, agmGtiaNineColor, DefaultColorRegisters(), true, {});
    const auto form = Form(TAtariBinaryExportFormat::abfG10, nullptr);
    auto* repeat = form->findChild<QCheckBox*>(QStringLiteral("RepeatLinesCheck"));
    ASSERT_TRUE(repeat->isEnabled());
    auto* height = form->findChild<QLineEdit*>(QStringLiteral("SourceHeightEdit"));
    // Selects the old text so that the typed digits replace it instead of joining it.
    height->selectAll();
    QTest::keyClicks(height, "48");
    // Clears the box if it starts out checked, so the next click is a real change from off to on
    // whatever the default is.
    if (repeat->isChecked()) QTest::mouseClick(repeat, Qt::LeftButton);
    QTest::mouseClick(repeat, Qt::LeftButton);
    EXPECT_EQ(form->Options().TargetHeight, 192);
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("HeightEdit"))->text(), "192");
}

TEST_F(AtariExportDialogTest, SourceContentsThatThePictureLacksDoNotCount)
{
    const auto form = Form(TAtariBinaryExportFormat::abfMic, nullptr);
    // Index 1 is the source tab, as the next check confirms.
    form->findChild<QTabWidget*>()->setCurrentIndex(1);
    EXPECT_TRUE(form->SourceSelected());
    // Graphics and colours off: only DLI is left, which this screen has none of.
    for (int i = 0; i < 6; ++i) {
        auto* check = form->findChild<QCheckBox*>(QStringLiteral("SourceContentCheck%1").arg(i));
        // Skips disabled boxes, which would ignore the click, and unchecked ones, which it would
        // turn on.
        if (check->isEnabled() && check->isChecked()) QTest::mouseClick(check, Qt::LeftButton);
    }
    const auto* issues = form->findChild<QListWidget*>(QStringLiteral("SourceIssueList"));
    // Stops the test on an empty list, where item(0) would be null.
    ASSERT_GT(issues->count(), 0);
    EXPECT_EQ(issues->item(0)->text().toStdString(), "BLAD: Wybierz co najmniej jedna dostepna sekcje danych.");
    EXPECT_FALSE(form->findChild<QPushButton*>(QStringLiteral("ExportButton"))->isEnabled());
}

TEST_F(AtariExportDialogTest, TheFrameIsOnTheCanvasOnlyForAFileWithASourceArea)
{
    // Declared before the form, which is given its address, so the form is destroyed first.
    TAtariExportPreviewSession session(Payload, DefaultAtariBinaryExportOptions(TAtariBinaryExportFormat::abfMic));
    const auto form = Form(TAtariBinaryExportFormat::abfMic, &session);
    EXPECT_TRUE(session.Active());
    // Edits reach the session; the canvas's changes come back into the edits.
    auto* x = form->findChild<QLineEdit*>(QStringLiteral("SourceXEdit"));
    x->selectAll();
    QTest::keyClicks(x, "3");
    EXPECT_EQ(session.Options().SourceByteOffset, 3);
    // Starts from the session's current options, so the typed offset of 3 stays and the line
    // offset alone differs.
    TAtariBinaryExportOptions moved = session.Options();
    moved.SourceLineOffset = 7;
    session.SetOptionsFromCanvas(moved);
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("SourceYEdit"))->text(), "7");

    auto* format = form->findChild<QComboBox*>(QStringLiteral("FormatCombo"));
    format->setCurrentIndex(format->count() - 1); // ATRVIEW has no source area
    EXPECT_FALSE(session.Active());
    format->setCurrentIndex(0);
    EXPECT_TRUE(session.Active());
    // The format still has a source area here; switching to the source tab is enough to take the
    // frame away.
    form->findChild<QTabWidget*>()->setCurrentIndex(1);
    EXPECT_FALSE(session.Active());
}

} // namespace
} // namespace orvik::atari_dialogs_tests

// The XEX export dialog through its widgets: the status line follows every keystroke, addresses
// read as hexadecimal, and only a program that builds closes the dialog.
#include "exchange/ui/XexExportDialog.h"

#include "exchange/ui/ExchangeDialogTestSupport.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "support/DenseDliProgram.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace orvik::xex_export_dialog_tests {
namespace {

using test::Child;
using test::Click;

// Compared as a whole, so the segment count and the file size are both pinned for the default
// picture. Moving a segment to another free address must leave this text as it is.
const std::string Ready = "Gotowe: 4 segmentow, plik XEX 8028 B.";
// Shown while an address field does not hold a readable address, for example when it is empty.
const std::string Invalid = "Podaj poprawne adresy, aby przeliczyc wynik eksportu.";

// Inputs points at the Image, Dli and Pmg members, so a test adds its data to those and the dialog
// sees it without Inputs being set again. Inputs.Layout works both ways: it supplies the addresses
// shown, and an accepted dialog leaves the edited ones in it. GoogleTest builds a new fixture for
// each test, so a changed layout does not reach the next one.
class XexExportDialogTest : public ::testing::Test {
protected:
    XexExportDialogTest()
    {
        Inputs.Image = &Image;
        Inputs.GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
        // All nine colours 0: one load serves every colour store.
        Inputs.ColorRegisters = {};
        Inputs.DliProgram = &Dli;
        Inputs.PmgDocument = &Pmg;
        Inputs.Layout = DefaultXexMemoryLayout();
    }

    static std::string Status(QWidget& AWindow) { return Child<QLabel>(AWindow, "XexStatusLabel")->text().toStdString(); }

    // Real key events are sent instead of calling setText, so the dialog reacts as it does to a
    // user: the field is empty for a moment and the status is worked out again after each
    // character.
    static void Retype(QWidget& AWindow, const char* AEdit, const QString& AText)
    {
        QLineEdit* edit = Child<QLineEdit>(AWindow, AEdit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, AText);
    }

    TPixelImage Image{160, 192};
    TDliColorProgram Dli;
    TPmgDocument Pmg;
    TXexProgramInputs Inputs;
    // Both start as true so that a false found after the dialog must have been written by it.
    bool DliChosen = true, PmgChosen = true;
};

TEST_F(XexExportDialogTest, TheDefaultPictureExportsAsItIsShown)
{
    std::string status, pmgLine;
    // Preset to true, the opposite of what is expected, so the checks fail if the lambda never
    // gets to read the boxes.
    bool pmgEnabled = true, dliEnabled = true;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        status = Status(AWindow);
        pmgLine = Child<QLabel>(AWindow, "XexPmgLabel")->text().toStdString();
        pmgEnabled = Child<QCheckBox>(AWindow, "XexPmgCheck")->isEnabled();
        dliEnabled = Child<QCheckBox>(AWindow, "XexDliCheck")->isEnabled();
        Click(AWindow, "XexExportButton");
    });
    ASSERT_TRUE(ExecuteXexExportDialog(nullptr, Inputs, false, DliChosen, PmgChosen));
    EXPECT_EQ(status, Ready);
    EXPECT_EQ(pmgLine, "PMG: brak danych do eksportu");
    EXPECT_FALSE(pmgEnabled);
    EXPECT_FALSE(dliEnabled);
    // With no DLI entries and no PMG data the boxes are disabled, and the choices come back false
    // although they went in true.
    EXPECT_FALSE(DliChosen);
    EXPECT_FALSE(PmgChosen);
    // Addresses that were not touched must survive being written to the fields as text and read
    // back.
    EXPECT_EQ(Inputs.Layout, DefaultXexMemoryLayout());
}

TEST_F(XexExportDialogTest, ThePicturesModeIsNamedInTheChosenLanguage)
{
    // Held in a named variable so that it lives past the dialog's run. The label joins both texts,
    // the line's beginning and the name of the mode.
    const test::TLanguageTexts english(R"({"xex_export.mode": "Mode: ", "graphics_mode.four_color_wide": "4 colours, 2x pixel"})");
    std::string mode;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        mode = Child<QLabel>(AWindow, "XexModeLabel")->text().toStdString();
        Click(AWindow, "XexExportButton");
    });
    ASSERT_TRUE(ExecuteXexExportDialog(nullptr, Inputs, false, DliChosen, PmgChosen));
    EXPECT_EQ(mode, "Mode: 4 colours, 2x pixel");
}

TEST_F(XexExportDialogTest, AddressesReadAsHexadecimalWithAnyPrefix)
{
    for (const char* text : {"2000", "$2000", "0x2000"}) {
        // Set again on each pass, because the accepted dialog has stored 0x2000 here and the next
        // spelling would otherwise be typed over the very value it should produce.
        Inputs.Layout.CodeAddress = 0x3000;
        std::string status;
        test::TDialogAnswer answer([&](QWidget& AWindow) {
            Retype(AWindow, "XexCodeEdit", text);
            status = Status(AWindow);
            Click(AWindow, "XexExportButton");
        });
        ASSERT_TRUE(ExecuteXexExportDialog(nullptr, Inputs, false, DliChosen, PmgChosen)) << text;
        // All three spellings mean 0x2000, which is 8192. Reading the bare "2000" as decimal would
        // give 0x07D0.
        EXPECT_EQ(Inputs.Layout.CodeAddress, 0x2000) << text;
        EXPECT_EQ(status, Ready) << text;
    }
}

TEST_F(XexExportDialogTest, EveryKeystrokeRebuildsTheStatusAndAnEmptyDliAddressIsRefused)
{
    std::vector<std::string> statuses;
    std::vector<std::string> boxes;
    bool openAfterError = false;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        QLineEdit* dli = Child<QLineEdit>(AWindow, "XexDliAddressEdit");
        dli->selectAll();
        QTest::keyClick(dli, Qt::Key_Backspace);
        statuses.push_back(Status(AWindow));
        // There are no DLI entries, so the build has no DLI segment: the address is read, but
        // nothing is placed at $26 and the count stays at four segments.
        QTest::keyClicks(dli, "26");
        statuses.push_back(Status(AWindow));
        dli->selectAll();
        QTest::keyClick(dli, Qt::Key_Backspace);
        // Export with an empty field must bring up a message box and leave the dialog open. The
        // visibility is read straight afterwards, before anything else can close it.
        Click(AWindow, "XexExportButton");
        openAfterError = AWindow.isVisible();
        // Screen data over the code stops the build: the status says why and export keeps the dialog.
        Retype(AWindow, "XexDliAddressEdit", "2600");
        Retype(AWindow, "XexScreenEdit", "2000");
        statuses.push_back(Status(AWindow));
        Click(AWindow, "XexExportButton");
        // The refused export leaves the dialog open, so it has to be cancelled here for the call
        // below to return, and to return false.
        Click(AWindow, "XexCancelButton");
    });
    EXPECT_FALSE(ExecuteXexExportDialog(nullptr, Inputs, false, DliChosen, PmgChosen));
    // A fatal check, because the lines below index the vector up to 2.
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0], Invalid);
    EXPECT_EQ(statuses[1], Ready); // "$26" is a valid address too
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix. The reason after it is compared with the message box below.
    EXPECT_EQ(statuses[2].rfind("Nie mozna zbudowac wyniku: ", 0), 0u) << statuses[2];
    EXPECT_TRUE(openAfterError);
    ASSERT_EQ(answer.Boxes.size(), 2u);
    EXPECT_EQ(answer.Boxes[0], "Adres DLI nie moze byc pusty.");
    // The second box gives the same reason as the status line, without the status line's opening
    // words.
    EXPECT_EQ(statuses[2], "Nie mozna zbudowac wyniku: " + answer.Boxes[1]);
}

TEST_F(XexExportDialogTest, SwitchesAreOfferedForDataThatExistsAndCountInTheBuild)
{
    TDliColorEntry& entry = Dli.Add();
    entry.Line = 100;
    entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
    entry.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x34;
    std::string withDli, withoutDli;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        auto* check = Child<QCheckBox>(AWindow, "XexDliCheck");
        EXPECT_TRUE(check->isEnabled());
        EXPECT_TRUE(check->isChecked());
        withDli = Status(AWindow);
        // The click lands near the left edge, on the box itself. A checkbox stretched by its
        // layout does not react over its whole width, so clicking its centre could miss.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        withoutDli = Status(AWindow);
        Click(AWindow, "XexExportButton");
    });
    // The true, where the other tests pass false, selects the assembly export, which is why the
    // status speaks of "kod ASM" and not of "plik XEX".
    ASSERT_TRUE(ExecuteXexExportDialog(nullptr, Inputs, true, DliChosen, PmgChosen));
    EXPECT_FALSE(DliChosen);
    // Without the DLI there are four segments and with it five, so the switch changes the build at
    // once and not only on export.
    EXPECT_EQ(withoutDli.rfind("Gotowe: 4 segmentow, kod ASM ", 0), 0u) << withoutDli;
    EXPECT_EQ(withDli.rfind("Gotowe: 5 segmentow, kod ASM ", 0), 0u) << withDli;
}

TEST_F(XexExportDialogTest, AnOverlapSaysWhichSegmentToMoveAndWhereItFits)
{
    // The DLI code starts at $2600 and the screen at $4000, which leaves 0x1A00 = 6656 bytes
    // between them. Colour changes on all 192 lines need more than that, so the two overlap.
    test::AddAllColoursOnEveryLine(Dli, 192);
    std::string refused, moved;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        refused = Status(AWindow);
        // The first address after the screen, which ends at $5E0F, and the start of the free area
        // that the message offers.
        Retype(AWindow, "XexDliAddressEdit", "5E10");
        moved = Status(AWindow);
        Click(AWindow, "XexExportButton");
    });
    ASSERT_TRUE(ExecuteXexExportDialog(nullptr, Inputs, false, DliChosen, PmgChosen));
    // The end of the DLI code and its size are matched loosely, as they depend on the generated
    // code. The screen's range is fixed: $4000-$5E0F is 7696 bytes, 16 more than 192 lines of 40
    // bytes (7680).
    EXPECT_TRUE(std::regex_match(refused, std::regex(R"(Nie mozna zbudowac wyniku: Segmenty XEX nachodza na siebie: )"
                                                     R"(\$2600-\$[0-9A-F]{4} i \$4000-\$5E0F\. Przenies kod DLI )"
                                                     R"(\(\d+ B\) w wolny obszar \$5E10-\$9FFF\.)")))
        << refused;
    EXPECT_EQ(moved.rfind("Gotowe: 5 segmentow, plik XEX ", 0), 0u) << moved;
    EXPECT_TRUE(DliChosen);
    EXPECT_EQ(Inputs.Layout.DliAddress, 0x5E10);
}

// Code, display list, screen and DLI all typed as $2000: the status line names each segment to
// move and its new address in turn, and typed so, the program builds.
TEST_F(XexExportDialogTest, OneAddressForEverySegmentIsUntangledOneSegmentAfterAnother)
{
    TDliColorEntry& entry = Dli.Add();
    entry.Line = 100;
    entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
    entry.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x34;
    // Leads from the segment name in the message to the field to retype. The screen has no entry
    // because it is the segment that stays at $2000, so a step that named it would fail the check
    // in the loop.
    const std::map<std::string, const char*> edits = {
        {"kod DLI", "XexDliAddressEdit"}, {"kod programu", "XexCodeEdit"}, {"Display List", "XexDisplayListEdit"}};
    std::string refused, moved;
    std::vector<std::string> named;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        for (const char* edit : {"XexCodeEdit", "XexDisplayListEdit", "XexScreenEdit", "XexDliAddressEdit"})
            Retype(AWindow, edit, QStringLiteral("2000"));
        refused = Status(AWindow);
        // The first group takes the segment name, spaces included so that "Display List" stays
        // whole, and the second the four hexadecimal digits of its new address.
        const std::regex step(R"(([a-zA-Z][a-zA-Z ]*) \(\d+ B\) na \$([0-9A-F]{4}))");
        // The loop walks over the saved copy of the first message. Each Retype changes the label,
        // so reading the steps from the live status would lose the ones not yet taken.
        for (auto it = std::sregex_iterator(refused.begin(), refused.end(), step); it != std::sregex_iterator(); ++it) {
            named.push_back((*it)[1].str());
            ASSERT_TRUE(edits.contains(named.back())) << named.back();
            Retype(AWindow, edits.at(named.back()), QString::fromStdString((*it)[2].str()));
        }
        moved = Status(AWindow);
        // A program that does not build would be refused in a box.
        Click(AWindow, moved.starts_with("Gotowe") ? "XexExportButton" : "XexCancelButton");
    });
    // The returned value is not checked here: if the build still fails the dialog is cancelled,
    // and the checks below print the messages that tell why.
    ExecuteXexExportDialog(nullptr, Inputs, false, DliChosen, PmgChosen);
    EXPECT_TRUE(std::regex_match(refused, std::regex(R"(Nie mozna zbudowac wyniku: Segmenty XEX nachodza na siebie: )"
                                                     R"(\$2000-\$[0-9A-F]{4} i \$2000-\$[0-9A-F]{4}\. )"
                                                     R"(Przenies po kolei: .+\.)")))
        << refused;
    // The order counts as well as the names, since the steps are meant to be carried out one after
    // another.
    EXPECT_EQ(named, (std::vector<std::string>{"kod DLI", "kod programu", "Display List"})) << refused;
    EXPECT_EQ(moved.rfind("Gotowe: 5 segmentow, plik XEX ", 0), 0u) << moved;
    // The screen keeps the address typed for it, and the other three segments are moved out of its
    // way.
    EXPECT_EQ(Inputs.Layout.ScreenAddress, 0x2000);
}

} // namespace
} // namespace orvik::xex_export_dialog_tests

// Import and export through the real main window: the file dialog played by a fake runner, every
// modal window answered through the modal runner, and the Atari export's crop frame worked with
// the real canvas mouse while the export dialog runs its own loop.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"
#include "ShownXexInputs.h"

#include "dli_pmg/DliFeatureCoordinator.h"
#include "exchange/PcImageImportOptions.h"
#include "exchange/PcPicture.h"
#include "exchange/PngPictureExport.h"
#include "exchange/SprFiles.h"
#include "exchange/XexAssembler.h"
#include "exchange/XexDliCode.h"
#include "exchange/XexViewerProgram.h"
#include "exchange/ui/AtariExportDialog.h"
#include "exchange/ui/AtariImportDialog.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainExchangeCommands.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/WorkspaceStateController.h"
#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "workspaces/TileMapCellCommands.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "model/DialogAcceptCheck.h"
#include "model/DliAutomation.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"
#include "platform/qt/QtColor.h"
#include "support/ModalAnswer.h"
#include "support/XexScan.h"
#include "workspaces/ScreenFeatureCoordinator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace orvik::main_form_exchange_tests {
namespace {

namespace fs = std::filesystem;

// The box texts are compared whole with the entries of Shown, so a reworded message in the program
// fails these tests until the text here follows it.
const std::string NotRecognized = "Nie mozna rozpoznac geometrii ani profilu pliku Atari.";
const std::string LongerPacked = "Plik jest dluzszy niz wymagane dane. Nadmiarowe bajty zostaly pominiete.";
const std::string LongerMask = "Plik maski jest dluzszy niz wymagane dane. Nadmiarowe bajty zostaly pominiete.";

// The default byte 0x1B is 00 01 10 11 in bits, so read at two bits a pixel each byte gives the
// values 0, 1, 2 and 3.
void WriteBytes(const fs::path& AFile, std::size_t ACount, char AByte = '\x1B')
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // import that follows finds the file at its full length.
    std::ofstream(AFile, std::ios::binary) << std::string(ACount, AByte);
}

// The file dialog answers with the next queued file; every modal window is logged by its object
// name (message boxes by their text) and answered: dialogs by the button named in Press (else
// rejected), boxes by their accepting or Yes button.
class MainFormExchangeTest : public test::TMainFormFixture {
protected:
    MainFormExchangeTest()
    {
        // The runner stands in for the real file dialog on both opening and saving. It writes down
        // what it was asked before it looks at the queue, so a dialog answered with a cancel still
        // leaves its entry in Contexts and PreviewSources.
        Form->SetFileDialogRunner([this](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
            Contexts.push_back(ARequest.ContextId);
            PreviewSources.push_back(ARequest.PendingPreviewSource);
            // An empty queue plays the user cancelling: AResult stays as it came in. A test that
            // expects two file dialogs must therefore queue two files.
            if (Files.empty()) return false;
            const fs::path file = Files.front();
            Files.pop_front();
            AResult.Accepted = true;
            AResult.FileNames = {file.string()};
            // A name that is only an extension is told by its filter.
            const bool bare = file.filename().string().rfind('.', 0) == 0;
            // rfind with position 0 looks at the first character alone, so ".gr8" is bare and
            // "out.gr8" is not. A bare name has no extension by the rules of std::filesystem,
            // hence the format has to come from the filter, whatever Filter holds.
            AResult.SelectedFilterId = AResult.SelectedFormatId = bare ? TOrvFileFormatId::offAtariBinary : Filter;
            return true;
        });
        Answer = std::make_unique<TModalAnswer>([this](QWidget& AWindow) {
            // Message boxes are tested for first because a QMessageBox is a QDialog too. Taken for
            // a dialog, it would be logged by its object name and looked at for the button in
            // Press.
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                Shown.push_back(box->text().toStdString());
                // The first button with the accepting or Yes role is clicked, so a question is
                // answered in favour of going on. No test can say No through this path; refusing
                // is played by the dialogs and by an empty file queue.
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::AcceptRole || box->buttonRole(button) == QMessageBox::YesRole)
                        return button->click();
                return;
            }
            Shown.push_back(AWindow.objectName().toStdString());
            // OnDialog runs before the button is looked up, so it can set the dialog's fields and
            // can still change Press for this very window. The tests of refused imports count on
            // both.
            if (OnDialog) OnDialog(AWindow);
            // With Press empty the lookup's result is not used, and a dialog that lacks the named
            // button is not clicked either. Both fall through to reject, so the dialog does not
            // stay open and hold up the test.
            if (auto* button = AWindow.findChild<QPushButton*>(QString::fromStdString(Press)); button != nullptr && !Press.empty())
                return button->click();
            if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
        });
    }

    void WaitForGuard()
    {
        // qWaitFor handles events while it waits, so the form's timers can run and disarm the
        // guard. After two seconds the test is marked failed, but ASSERT leaves this helper alone
        // and the caller goes on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));
    }

    void NewHiresPicture()
    {
        TNewImageOptions options;
        options.Width = 320;
        options.Height = 192;
        options.GraphicsMode = TAtariGraphicsMode::agmMonoHires;
        Form->NewDocument(options);
        // Bars three pixels wide that swap with each row: row 0 starts 0 0 0 1 1 1, row 1 starts 1
        // 1 1 0 0 0. The pattern repeats after six pixels, so data shifted by one byte, eight
        // pixels, does not match the original.
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 320; ++x) Image().SetPixel(x, y, static_cast<std::uint8_t>((x / 3 + y) % 2));
    }

    // A canvas point at an image position given in pixels, on the pixel's top-left corner.
    QPoint Corner(int x, int y) const
    {
        TMainViewportCoordinator& viewport = Form->ViewportCoordinator();
        const TPoint offset = viewport.PlayfieldOffset();
        // The playfield offset counts in picture pixels, so it is added before the scaling: with
        // an offset of 8 and pixels 2 wide on the screen, x = 40 gives (8 + 40) * 2 = 96. An x
        // equal to the picture's width is allowed and gives its right edge, where the crop frame's
        // handle sits.
        return {(offset.X + x) * viewport.PixelScreenWidth(), (offset.Y + y) * viewport.PixelScreenHeight()};
    }

    void Drag(QPoint AFrom, QPoint ATo)
    {
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, AFrom);
        QTest::mouseMove(Canvas(), ATo);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, ATo);
    }

    // Runs the export with AInside called once its dialog is up, inside the dialog's own loop.
    void RunAtariExport(std::function<void(TAtariDataExportForm&)> AInside)
    {
        // The timer is set before the export starts, because ExecuteAtariDataExport does not
        // return until its dialog is closed. The zero timeout fires from the dialog's own loop.
        // AInside may capture the test's locals by reference, since this function is still on the
        // stack then, and it has to end the dialog itself: by Export, by Cancel or by closing the
        // main window.
        QTimer::singleShot(0, Form.get(), [this, AInside] {
            auto* dialog = Form->findChild<TAtariDataExportForm*>();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->isVisible());
            AInside(*dialog);
        });
        Form->ExecuteAtariDataExport();
    }

    static QLineEdit* Edit(QWidget& AForm, const char* AName)
    {
        return AForm.findChild<QLineEdit*>(QString::fromLatin1(AName));
    }

    // The order is X, Y, width, height. X and width count bytes, Y and height count lines, so a
    // whole hires picture of 320 x 192 reads 0, 0, 40, 192.
    static std::vector<std::string> Area(QWidget& AForm)
    {
        std::vector<std::string> area;
        for (const char* name : {"SourceXEdit", "SourceYEdit", "SourceWidthEdit", "SourceHeightEdit"})
            area.push_back(Edit(AForm, name)->text().toStdString());
        return area;
    }

    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->setFocus();
        // Selecting all first makes the first key replace the old text. The keys arrive one by one
        // as from a user, so the dialog also sees the values on the way: typing 32 over 40 passes
        // through 3.
        AEdit->selectAll();
        QTest::keyClicks(AEdit, AText);
    }

    int ScreenCount() const { return Form->Session().ActiveScreenContext().Project().ScreenCount(); }

    test::TTestFolder Folder;
    // The constructor's runner takes one file from the front for each file dialog it answers, so
    // the queue has to be filled again before a file is used a second time.
    std::deque<fs::path> Files;
    // The filter the file dialog answers with; unknown leaves the format to the extension.
    TOrvFileFormatId Filter = TOrvFileFormatId::offUnknown;
    // The context of each file dialog asked for, in order. An empty list after a command shows
    // that it stopped before asking for a file.
    std::vector<std::string> Contexts;
    // What each file dialog would preview of a file about to be written.
    std::vector<TOrvPendingFilePreviewSourceRef> PreviewSources;
    // The windows in the order they appeared, dialogs and boxes together, so one comparison checks
    // both that nothing extra was shown and what came first.
    std::vector<std::string> Shown;
    // The object name of the button to click in dialogs. It stays set from one window to the next;
    // while it is empty, dialogs are rejected.
    std::string Press;
    // Called for dialogs, not for message boxes, with the window already up and no button clicked
    // yet.
    std::function<void(QWidget&)> OnDialog;
    // Declared last so that it is destroyed first: its callback uses Shown, Press and OnDialog,
    // which must outlive it.
    std::unique_ptr<TModalAnswer> Answer;
};

TEST_F(MainFormExchangeTest, OpenedAndSavedFilesReachTheirDialogs)
{
    struct Case {
        const char* Name;
        bool Open;
        std::string File;
        std::size_t Bytes; // written first when not 0
        std::string Press;
        std::vector<std::string> Shown;
        int Screens;          // after the command
        bool FileWritten;     // saves: the file exists afterwards
    };
    // Four colours take two bits a pixel, so a line is 160 / 4 = 40 bytes and the picture 7,680. A
    // mask at one bit a pixel takes 160 / 8 = 20 bytes a line, which is where the 20 * 192 + 1 of
    // the overlong mask comes from.
    const std::size_t picture = 40 * 192; // 160 x 192 in four colours
    // The cases run in order on one form. Shown, Press, Files and the number of screens start
    // afresh for each, but what an earlier case loaded into the first screen stays. An empty Press
    // rejects the dialog, so those rows check which window a file leads to and that nothing comes
    // of it; packed data and masks are taken without a dialog.
    const std::vector<Case> cases = {
        {"Atari file into a new screen", true, "pic.gr7", picture, "ImportButton", {"AtariDataImportDialog"}, 2, false},
        {"Atari file cancelled", true, "pic.mic", picture, "", {"AtariDataImportDialog"}, 1, false},
        {"unrecognised Atari file", true, "odd.gr8", 3, "", {NotRecognized}, 1, false},
        {"packed data one byte too long", true, "pic.2bpp", picture + 1, "", {LongerPacked}, 1, false},
        {"packed data of the right size", true, "pic.bin", picture, "", {}, 1, false},
        {"mask one byte too long", true, "pic.msk", 20 * 192 + 1, "", {LongerMask}, 1, false},
        {"SPR without layout", true, "tiles.spr", 2048, "", {"SprImportDialog"}, 1, false},
        {"PC picture", true, "pic.png", 0, "", {"PcImageImportDialog"}, 1, false},
        {"PNG picture", false, "out.png", 0, "", {}, 1, true},
        {"packed data", false, "out.2bpp", 0, "", {}, 1, true},
        {"mask", false, "out.msk", 0, "", {}, 1, true},
        {"PMG memory", false, "out.pmg", 0, "", {}, 1, true},
        {"DLI source", false, "out.asm", 0, "", {}, 1, true},
        {"XEX cancelled", false, "out.xex", 0, "", {"XexExportDialog"}, 1, false},
        {"tile set without tiles", false, "out.tileset", 0, "", {"Brak aktywnego tilesetu do eksportu."}, 1, false},
        {"tile map without the map editor", false, "out.tilemap", 0, "", {"Brak aktywnego ekranu lub mapy do eksportu."}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Shown.clear();
        Press = c.Press;
        const fs::path file = Folder / c.File;
        if (c.Bytes != 0) WriteBytes(file, c.Bytes);
        // The PNG row has Bytes at 0 and gets a real encoded picture here, as filler bytes would
        // not decode and the import dialog would have nothing to show.
        if (c.Open && file.extension() == ".png") {
            const std::vector<std::uint8_t> png = EncodePngPicture(TRgbImage(16, 8, 0xFF2040A0u));
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                       static_cast<std::streamsize>(png.size()));
        }
        Files = {file};
        if (c.Open)
            Form->DocumentWorkflow().ExecuteOpen();
        else
            Form->DocumentWorkflow().ExecuteSave();
        EXPECT_EQ(Shown, c.Shown);
        EXPECT_EQ(ScreenCount(), c.Screens);
        if (!c.Open) {
            EXPECT_EQ(fs::exists(file), c.FileWritten);
        }
        // Each case starts from one screen again.
        while (ScreenCount() > 1) {
            TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
            // The first screen is made active before the other is deleted, so the screen being
            // deleted is not the one the form is showing.
            Form->ActivateScreen(project.GetScreen(0).Id());
            // Index 1 is the next extra screen after each deletion, so the loop ends with the
            // first screen alone.
            project.DeleteScreenById(project.GetScreen(1).Id());
        }
    }
}

// An entry the exported handler cannot have in place in time (all nine colour registers on one
// line) is told before the XEX is written, the question right after the report; Yes writes the file.
TEST_F(MainFormExchangeTest, ARiskyDliEntryIsToldBeforeTheXexIsWritten)
{
    TDliColorEntry& entry = Form->Session().DliProgram().Add();
    entry.Line = 40;
    // 0x1FF has nine bits set, one for each colour register: the five playfield and four player
    // colours that the report counts as PF 5 and PMG 4.
    entry.RegisterMask = TAtariColorRegisterSet::FromBits(0x1FF);
    const std::string report = XexProgramDliRiskReport(test::ShownXexInputs(*Form));
    ASSERT_NE(report.find("Linia 40: DeadLine: PF 5, PMG 4"), std::string::npos) << report;
    // The report ends in an empty line, so the question can be appended to it directly, as the
    // expected box text below does.
    ASSERT_TRUE(report.ends_with("\r\n\r\n")) << report;
    Press = "XexExportButton";
    Files = {Folder / "out.xex"};
    Filter = TOrvFileFormatId::offXex;
    Form->DocumentWorkflow().ExecuteSave();
    EXPECT_EQ(Shown, (std::vector<std::string>{"XexExportDialog", report + "Kontynuowac eksport XEX?"}));
    EXPECT_TRUE(fs::exists(Folder / "out.xex"));
}

// The save dialog's variant is where the export's own dialog starts; OK writes what the dialog
// shows at that moment, Cancel writes nothing.
TEST_F(MainFormExchangeTest, SprAndTileSetSavesAskTheirOptionsStartingFromTheChosenVariant)
{
    using enum TOrvPendingPreviewVariantId;
    using enum TSpriteExportContent;
    using enum TSpriteExportMaskPacking;
    // The diagonal pattern uses all four pixel values, and one mask bit is set below, so image and
    // mask both hold something and a file with the wrong part in it differs from the expected one.
    for (int y = 0; y < Image().Height(); ++y)
        for (int x = 0; x < Image().Width(); ++x) Image().SetPixel(x, y, static_cast<std::uint8_t>((x + y) % 4));
    Form->Session().Mask().SetBit(3, 2, true);
    TTileSet& tiles = Form->Session().TileProject().AddTileSet("Las");
    // The tiles have 2 * 2 = 4 and 3 * 1 = 3 cells, seven together. A cell takes one byte as a
    // screen byte alone and three with its 16-bit character set number, which gives the 7 and 21
    // bytes expected below.
    tiles.AddTile("a", 2, 2, {});
    tiles.AddTile("b", 3, 1, {});
    Form->Session().CharacterDocument().AddCharacterSet().SetUsedCount(128);

    TOrvPendingPreviewVariantId variant = oppvDefault;
    // This runner replaces the fixture's, which does not set a preview variant. It captures
    // variant by reference, so each case changes the answer by assigning it, and it reads Files
    // without taking the entry out.
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {Files.front().string()};
        AResult.SelectedPendingPreviewVariant = variant;
        return true;
    });
    const auto checked = [](QWidget& AWindow) {
        std::vector<std::string> names;
        for (QRadioButton* radio : AWindow.findChildren<QRadioButton*>())
            if (radio->isChecked()) names.push_back(radio->objectName().toStdString());
        // Sorted so that the order of the widgets in the dialog does not matter. The names
        // expected in the table must be in the same order, where a digit comes before a letter:
        // SprMask1bppRadio before SprMaskOnlyRadio.
        std::sort(names.begin(), names.end());
        return names;
    };
    struct Case {
        const char* Name;
        const char* File;
        TOrvPendingPreviewVariantId Variant;
        std::vector<std::string> Shown; // checked radios, or the cell format
        const char* Pick;               // a choice the user makes, or nullptr
        const char* Press;
        TSpriteExportContent Content; // what an SPR file holds when written
        TSpriteExportMaskPacking Packing;
        std::uintmax_t TileSetBytes; // the tile set's data size when written
    };
    // Cancelled rows still carry a content and a packing, but these are not read. The row with a
    // Pick starts from the image-only variant and ends with a mask-only file, so the dialog's
    // state at OK decides and not the variant it was opened with.
    const Case cases[] = {
        {"image and mask", "a.spr", oppvSprImageAndMaskMode, {"SprImageAndMaskRadio", "SprModeBitsRadio"}, nullptr,
         "SprExportOkButton", secImageAndMask, sempGraphicsMode, 0},
        {"image and 1bpp mask", "a.spr", oppvSprImageAndMask1Bpp, {"SprImageAndMaskRadio", "SprMask1bppRadio"},
         nullptr, "SprExportOkButton", secImageAndMask, semp1bpp, 0},
        {"image only", "a.spr", oppvSprImageOnly, {"SprImageOnlyRadio", "SprModeBitsRadio"}, nullptr,
         "SprExportOkButton", secImageOnly, sempGraphicsMode, 0},
        {"mask only", "a.spr", oppvSprMaskMode, {"SprMaskOnlyRadio", "SprModeBitsRadio"}, nullptr,
         "SprExportOkButton", secMaskOnly, sempGraphicsMode, 0},
        {"1bpp mask only", "a.spr", oppvSprMask1Bpp, {"SprMask1bppRadio", "SprMaskOnlyRadio"}, nullptr,
         "SprExportOkButton", secMaskOnly, semp1bpp, 0},
        {"image only, the user picks the mask", "a.spr", oppvSprImageOnly, {"SprImageOnlyRadio", "SprModeBitsRadio"},
         "SprMaskOnlyRadio", "SprExportOkButton", secMaskOnly, sempGraphicsMode, 0},
        {"SPR cancelled", "a.spr", oppvSprMask1Bpp, {"SprMask1bppRadio", "SprMaskOnlyRadio"}, nullptr,
         "SprExportCancelButton", secImageAndMask, sempGraphicsMode, 0},
        {"charset and screen byte", "a.tileset", oppvTileSetCharsetAndScreen, {"Charset (16-bit LE) + bajt ekranu"},
         nullptr, "OkButton", secImageAndMask, sempGraphicsMode, 7 * 3},
        {"screen byte", "a.tileset", oppvTileSetScreenByte, {"Bajt ekranu (jeden charset)"}, nullptr, "OkButton",
         secImageAndMask, sempGraphicsMode, 7},
        {"tile set cancelled", "a.tileset", oppvTileSetScreenByte, {"Bajt ekranu (jeden charset)"}, nullptr,
         "CancelButton", secImageAndMask, sempGraphicsMode, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a folder of its own, named after it. Without that, the check for an empty
        // folder after a cancel would find the files of the cases before.
        const fs::path file = Folder / c.Name / c.File;
        fs::create_directories(file.parent_path());
        Files = {file};
        variant = c.Variant;
        Shown.clear();
        Press = c.Press;
        std::vector<std::string> shown;
        // The dialog's starting state is read before the pick is clicked; the other way round, the
        // row with a pick would record the user's choice. The cell format combo tells the tile set
        // dialog from the SPR one.
        OnDialog = [&](QWidget& AWindow) {
            if (auto* combo = AWindow.findChild<QComboBox*>("CellFormatCombo"))
                shown = {combo->currentText().toStdString()};
            else
                shown = checked(AWindow);
            if (c.Pick != nullptr) AWindow.findChild<QRadioButton*>(c.Pick)->click();
        };
        Form->DocumentWorkflow().ExecuteSave();
        const bool spr = file.extension() == ".spr";
        EXPECT_EQ(Shown, std::vector<std::string>{spr ? "SprExportDialog" : "TileSetExportDialog"});
        EXPECT_EQ(shown, c.Shown);
        const bool written = std::string(c.Press).find("Cancel") == std::string::npos;
        EXPECT_EQ(fs::exists(file), written);
        // A tile set is written as two files, the second named by appending to the full name:
        // a.tileset and a.tileset.json. An SPR file stands alone.
        EXPECT_EQ(fs::exists(file.string() + ".json"), written && !spr);
        if (!written) {
            EXPECT_TRUE(fs::is_empty(file.parent_path())) << "nothing is left behind";
        } else if (spr) {
            const fs::path expected = Folder / c.Name / "expected.spr";
            // The expected file comes from calling the exporter directly with the options of the
            // row. The comparison therefore checks that the dialog's choices reach the exporter;
            // it does not check the SPR format itself.
            ExportSprFile(expected, Image(), Form->Session().Mask(), c.Packing, c.Content, Form->Session().GraphicsMode(),
                          Form->Session().TileHeight(), Form->Session().TileWidth());
            std::ifstream a(file, std::ios::binary), b(expected, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
        } else {
            EXPECT_EQ(fs::file_size(file), c.TileSetBytes);
        }
    }
}

TEST_F(MainFormExchangeTest, TheImportDialogPreviewsEachReadingWithItsRegisters)
{
    const fs::path file = Folder / "pic.mic";
    // 7,680 bytes of picture followed by four bytes of colour registers, 7,684 in all. The four
    // values differ from each other, so registers read in the wrong order show.
    std::string bytes(40 * 192, '\x1B');
    bytes += "\x34\x56\x78\x9A";
    std::ofstream(file, std::ios::binary) << bytes;
    Files = {file};
    Press = "CancelButton";
    int readings = 0;
    TAtariColorRegisters first{};
    OnDialog = [&](QWidget& ADialog) {
        auto* controller = ADialog.findChild<TAtariImportDialogController*>();
        auto* combo = ADialog.findChild<QComboBox*>(QStringLiteral("ImportInterpretationCombo"));
        ASSERT_NE(controller, nullptr);
        readings = combo->count();
        // Read before the loop changes the combo, since the registers belong to the reading picked
        // at that moment and the check below is about the first one.
        first = controller->Registers();
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            EXPECT_TRUE(controller->HasPreview()) << combo->currentText().toStdString();
        }
    };
    Form->DocumentWorkflow().ExecuteOpen();
    EXPECT_EQ(Shown, std::vector<std::string>{"AtariDataImportDialog"});
    EXPECT_GT(readings, 1);
    // The swatches of the reading picked first show the registers behind the MIC raster.
    using enum TAtariColorRegister;
    // The trailing bytes are expected in the order background, then playfield colours 0 to 2: 0x34
    // lands in COLBK and 0x9A in COLPF2.
    EXPECT_EQ((std::vector<int>{first[acrCOLBK], first[acrCOLPF0], first[acrCOLPF1], first[acrCOLPF2]}),
              (std::vector<int>{0x34, 0x56, 0x78, 0x9A}));
    EXPECT_EQ(ScreenCount(), 1);
}

// An import names the document after its file; undoing it gives the caption back the name before,
// and redoing it names the file again.
TEST_F(MainFormExchangeTest, UndoingAnImportGivesTheCaptionItsOldNameBack)
{
    // Files with the .bin extension and exactly the picture's size are imported without a dialog,
    // so each open below is one import and one undo step.
    for (const char* name : {"first.bin", "second.bin"}) WriteBytes(Folder / name, 40 * 192);
    Files = {Folder / "first.bin", Folder / "second.bin"};
    const std::string plain = Form->windowTitle().toStdString();
    Form->DocumentWorkflow().ExecuteOpen();
    Form->DocumentWorkflow().ExecuteOpen();
    const std::string first = plain + " - first.bin";
    const std::string second = plain + " - second.bin";
    ASSERT_EQ(Form->windowTitle().toStdString(), second);
    std::vector<std::string> captions;
    // The steps walk back over both imports and forward again: second to first, first to the plain
    // caption, then first and second once more. The caption is noted after each, so a name lost
    // halfway shows even if the last one is right.
    for (const TIconButtonId step : {TIconButtonId::ibUndo, TIconButtonId::ibUndo, TIconButtonId::ibRedo,
                                     TIconButtonId::ibRedo}) {
        // The wait is inside the loop, so each of the four clicks starts with the guard disarmed.
        WaitForGuard();
        ClickButton(step);
        captions.push_back(Form->windowTitle().toStdString());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{first, plain, first, second}));
}

// Each reading's picture takes its preview box's whole width or height, whatever factor that needs.
TEST_F(MainFormExchangeTest, TheImportPreviewFillsItsBox)
{
    const fs::path file = Folder / "pic.mic";
    WriteBytes(file, 40 * 192 + 4);
    Files = {file};
    Press = "CancelButton";
    int checked = 0;
    OnDialog = [&](QWidget& ADialog) {
        auto* controller = ADialog.findChild<TAtariImportDialogController*>();
        auto* combo = ADialog.findChild<QComboBox*>(QStringLiteral("ImportInterpretationCombo"));
        auto* box = ADialog.findChild<QWidget*>(QStringLiteral("ImportPreviewPaintBox"));
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(box, nullptr);
        // The room for the picture is the box less 16 across and 68 down. These numbers are
        // repeated here by hand, so a change to the margins around the preview has to be made here
        // as well.
        const int areaWidth = box->width() - 16;
        const int areaHeight = box->height() - 68;
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            // Readings without a preview are skipped, so the count of checked ones is kept:
            // without it the test would pass with no picture looked at.
            if (!controller->HasPreview()) continue;
            SCOPED_TRACE(combo->currentText().toStdString());
            const TRect place = controller->PreviewRect();
            const TRgbImage& picture = controller->PreviewBitmap();
            // At least one side must fill its room, and the next two checks keep both inside.
            // Together they ask for the largest size that fits, not just for one that does.
            EXPECT_TRUE(place.Width() == areaWidth || place.Height() == areaHeight)
                << place.Width() << " x " << place.Height() << " in " << areaWidth << " x " << areaHeight;
            EXPECT_LE(place.Width(), areaWidth);
            EXPECT_LE(place.Height(), areaHeight);
            // The picture keeps its shape, to the rounding of a side.
            EXPECT_NEAR(double(place.Width()) * picture.Height / picture.Width, place.Height(), 1.0);
            // The shape check above in numbers: a 320 x 192 picture placed 400 wide should be 400
            // * 192 / 320 = 240 high, give or take one.
            ++checked;
        }
    };
    Form->DocumentWorkflow().ExecuteOpen();
    EXPECT_GT(checked, 1);
}

TEST_F(MainFormExchangeTest, AFileNamedOnlyByItsExtensionBecomesTheNextNumberedScreen)
{
    TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
    // With two screens added to the first, the import makes the fourth. The file name has no stem
    // to name it after, so its number is used: "Ekran 4".
    project.AddScreen("B", 160, 192);
    project.AddScreen("C", 160, 192);
    const fs::path file = Folder / ".gr8";
    WriteBytes(file, 40 * 192);
    Files = {file};
    Press = "ImportButton";
    Form->DocumentWorkflow().ExecuteOpen();
    ASSERT_EQ(ScreenCount(), 4);
    EXPECT_EQ(Form->Session().ActiveScreenContext().ActiveScreen()->Name(), "Ekran 4");
    EXPECT_EQ(Form->Session().GraphicsMode(), TAtariGraphicsMode::agmMonoHires);
    // One undo step brings the three screens back.
    EXPECT_EQ(Form->Session().UndoManager().Newest()->Description, "Import danych Atari");
}

TEST_F(MainFormExchangeTest, TheCropFrameAndTheEditsFollowEachOther)
{
    NewHiresPicture();
    WaitForGuard();
    // A copy, not a view: it is compared with the live picture after the stray clicks and again
    // with the picture read back from the file.
    const std::vector<std::uint8_t> original(Image().PixelData().begin(), Image().PixelData().end());
    const fs::path file = Folder / "out.gr8";
    Files = {file};
    RunAtariExport([&](TAtariDataExportForm& AForm) {
        TMainExchangeCommands& commands = Form->ExchangeCommands();
        ASSERT_TRUE(commands.AtariExportPreviewActive());
        EXPECT_EQ(Area(AForm), (std::vector<std::string>{"0", "0", "40", "192"}));

        // The bottom-right handle pulled past the picture stays on its edge.
        Drag(Corner(320, 192), Corner(320 + 5 * 8, 192 + 10));
        EXPECT_EQ(Area(AForm), (std::vector<std::string>{"0", "0", "40", "192"}));

        // An edit moves the frame; a 32-byte frame moved inside stops at offset 8.
        Type(Edit(AForm, "SourceWidthEdit"), QStringLiteral("32"));
        EXPECT_EQ(commands.AtariExportFrameImageRect().Right, 32 * 8);
        // The press at (40, 50) is inside the frame, which now spans pixels 0 to 256, and away
        // from its edges, so it moves the frame and does not resize it. The pull is 20 bytes, 160
        // pixels, but only 40 - 32 = 8 bytes are free beside the frame.
        Drag(Corner(40, 50), Corner(40 + 20 * 8, 50));
        EXPECT_EQ(Area(AForm), (std::vector<std::string>{"8", "0", "32", "192"}));
        EXPECT_EQ(commands.AtariExportFrameImageRect().Left, 8 * 8);

        // A right click and a click beside the frame draw nothing.
        Form->Session().SetActiveSlot(1);
        // The frame starts at pixel 64, so this point is outside it. The picture holds (2 / 3 + 2)
        // % 2 = 0 there and slot 1 is active, so a stroke that got through would change the pixels
        // compared below.
        QTest::mouseClick(Canvas(), Qt::RightButton, Qt::NoModifier, At(2, 2));
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(2, 2));
        EXPECT_EQ(std::vector<std::uint8_t>(Image().PixelData().begin(), Image().PixelData().end()), original);

        // A letter in X reads as -1: validation reports it and the export waits.
        auto* exportButton = AForm.findChild<QPushButton*>(QStringLiteral("ExportButton"));
        Type(Edit(AForm, "SourceXEdit"), QStringLiteral("a"));
        EXPECT_FALSE(exportButton->isEnabled());
        const auto* issues = AForm.findChild<QListWidget*>(QStringLiteral("IssueList"));
        EXPECT_EQ(issues->item(0)->text().toStdString(), "BLAD: Pozycja X obszaru zrodlowego nie moze byc ujemna.");
        // So does one in W, which must not quietly mean the whole width.
        Type(Edit(AForm, "SourceXEdit"), QStringLiteral("0"));
        // X is valid again by now, so the width alone can be what holds the button back.
        Type(Edit(AForm, "SourceWidthEdit"), QStringLiteral("w"));
        EXPECT_FALSE(exportButton->isEnabled());
        // With X at 0, a width of 40 makes the area the whole picture again. This is needed for
        // the end of the test: a cropped file could not read back equal to the original.
        Type(Edit(AForm, "SourceWidthEdit"), QStringLiteral("40"));
        ASSERT_TRUE(exportButton->isEnabled());
        // The file is asked for after this click. It uses up the one queued name, which is why
        // Files is filled again before the import below.
        exportButton->click();
    });
    EXPECT_FALSE(Form->ExchangeCommands().AtariExportDialogOpen());
    EXPECT_EQ(Contexts.back(), "atari_binary.export");
    EXPECT_EQ(Form->StatusText(), "Zapisano dane Atari: out.gr8");

    // Read back as a new screen: the same picture.
    Files = {file};
    Press = "ImportButton";
    Form->DocumentWorkflow().ExecuteOpen();
    ASSERT_EQ(ScreenCount(), 2);
    EXPECT_EQ(Form->Session().ActiveScreenContext().ActiveScreen()->Name(), "out");
    EXPECT_EQ(Image().Width(), 320);
    EXPECT_EQ(std::vector<std::uint8_t>(Image().PixelData().begin(), Image().PixelData().end()), original);
}

TEST_F(MainFormExchangeTest, WhileTheExportIsOpenTheScreenStaysAndClosingTheWindowCancelsIt)
{
    WaitForGuard();
    // These commands are called from inside the export dialog's loop, the way a user could reach
    // the main window while the dialog is open.
    RunAtariExport([&](TAtariDataExportForm&) {
        // A new picture, an import or another export are refused.
        TNewImageOptions options;
        options.Width = 80;
        Form->NewDocument(options);
        EXPECT_EQ(Image().Width(), 160);
        Form->ExecutePackedImport();
        // ExecutePackedImport would have to ask for a file, so no context noted means that it was
        // refused before that.
        EXPECT_TRUE(Contexts.empty());
        Form->ExecuteAtariDataExport();
        EXPECT_EQ(Form->StatusText(), "Najpierw zamknij okno eksportu danych Atari.");
        // The window closes from within the export call. That call must still return normally,
        // with its dialog gone and no file asked for, which the checks after it confirm.
        EXPECT_TRUE(Form->close());
    });
    EXPECT_FALSE(Form->ExchangeCommands().AtariExportDialogOpen());
    EXPECT_TRUE(Contexts.empty());
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(MainFormExchangeTest, WhileTheExportIsOpenTheScreensGeometryAndModeStay)
{
    WaitForGuard();
    // Geometry and mode are copied, not referenced, so the checks in the loop compare with the
    // state from before the export.
    const TAtariScreenGeometry geometry = Form->Session().ScreenGeometry();
    const TAtariGraphicsMode mode = Form->Session().GraphicsMode();
    RunAtariExport([&](TAtariDataExportForm& AForm) {
        for (TShortcutAction action : {TShortcutAction::saViewOverscan, TShortcutAction::saOptionModeMonoHires}) {
            SCOPED_TRACE(static_cast<int>(action));
            Form->CommandCoordinator().ExecuteAction(action, TMainCommandSender::Owner(), true);
            EXPECT_EQ(Form->Session().ScreenGeometry(), geometry);
            EXPECT_EQ(Form->Session().GraphicsMode(), mode);
            EXPECT_EQ(Form->StatusText(), "Najpierw zamknij okno eksportu danych Atari.");
        }
        AForm.Cancel();
    });
    EXPECT_TRUE(Contexts.empty());
    // Once it is closed the same key changes the margins.
    Form->CommandCoordinator().ExecuteAction(TShortcutAction::saViewOverscan, TMainCommandSender::Owner(), true);
    // This also guards the loop above: an action that never has an effect would pass there without
    // being refused.
    EXPECT_NE(Form->Session().ScreenGeometry(), geometry);
}

TEST_F(MainFormExchangeTest, TheSourceTabTakesTheFrameOffTheCanvas)
{
    RunAtariExport([&](TAtariDataExportForm& AForm) {
        EXPECT_TRUE(Form->ExchangeCommands().AtariExportPreviewActive());
        // Tab 1 holds the source export. The dialog stays open while its frame leaves the canvas,
        // so the preview can be off during a running export.
        AForm.findChild<QTabWidget*>()->setCurrentIndex(1);
        EXPECT_FALSE(Form->ExchangeCommands().AtariExportPreviewActive());
        AForm.Cancel();
    });
    EXPECT_TRUE(Contexts.empty());
}

TEST_F(MainFormExchangeTest, APcPictureImportedAsABlockWaitsOnTheCanvasForTheClick)
{
    const fs::path file = Folder / "pic.png";
    const std::vector<std::uint8_t> png = EncodePngPicture(TRgbImage(16, 8, 0xFFFFFFFFu));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                               static_cast<std::streamsize>(png.size()));
    const std::vector<std::uint8_t> before = Image().SnapshotPixels();
    Files = {file};
    Press = "PcImportOkButton";
    OnDialog = [](QWidget& ADialog) {
        auto* placement = ADialog.findChild<QComboBox*>(QStringLiteral("PcImportPlacementCombo"));
        ASSERT_NE(placement, nullptr);
        // The second placement entry is the one that keeps the picture as a block for pasting; the
        // checks on the clipboard block and the paste preview below would fail if the order of the
        // entries changed.
        placement->setCurrentIndex(1);
    };
    WaitForGuard();
    // The import is started by its key here and not through the document workflow as in the other
    // tests, so the shortcut is covered as well.
    Key(Qt::Key_F3);
    EXPECT_EQ(Shown, std::vector<std::string>{"PcImageImportDialog"});
    ASSERT_NE(Form->GraphicsWorkspace().ClipboardBlock(), nullptr);
    EXPECT_TRUE(Form->MainCanvas().PastePreviewActive());
    // The block waits on the canvas: up to the click the picture has to be the same pixel for
    // pixel and no screen may have been added.
    EXPECT_EQ(Image().SnapshotPixels(), before);
    EXPECT_EQ(ScreenCount(), 1);

    // The guard is waited out a second time, because a file dialog and the import dialog have run
    // since the first wait.
    WaitForGuard();
    QTest::mouseMove(Canvas(), At(20, 20));
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(20, 20));
    EXPECT_FALSE(Form->MainCanvas().PastePreviewActive());
    EXPECT_NE(Image().SnapshotPixels(), before);
    EXPECT_TRUE(Form->Session().Modified());
}

// A PC picture imported as a new five-colour picture keeps the live document's protected sets and
// needs a set of its own. Beside 65,535 protected sets there is none left: OK is refused with the
// limit, the sets held and the way back, and the dialog comes back; cancelled, nothing changed.
TEST_F(MainFormExchangeTest, APcPictureWhoseCharactersNeedASetTooManyKeepsItsDialog)
{
    TNewImageOptions options;
    options.Width = 160;
    options.Height = 192;
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    Form->NewDocument(options);
    // Taken after NewDocument, so it refers to the character document of the new picture. It is
    // used again after the import, to show that the refused attempt left this same document as it
    // was.
    TCharacterDocument& live = Form->Session().CharacterDocument();
    while (live.CharacterSetCount() < MaxDocumentCharacterSets) live.AddCharacterSet();
    // With all sets protected, none can be given up to make room, so the one set the import needs
    // goes over the limit.
    for (int i = 0; i < MaxDocumentCharacterSets; ++i) live.GetCharacterSet(i).SetPreserveOnOptimization(true);
    const int undo = Form->Session().UndoManager().Count();
    const fs::path file = Folder / "pic.png";
    const std::vector<std::uint8_t> png = EncodePngPicture(TRgbImage(160, 192, 0xFF2040A0u));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                               static_cast<std::streamsize>(png.size()));
    int shows = 0;
    Press = "PcImportOkButton";
    OnDialog = [&](QWidget&) {
        // The first show is accepted and refused by the limit. On the second, Press is emptied
        // before the button is looked up, so the dialog is rejected; otherwise OK would be pressed
        // and refused without end.
        if (++shows > 1) Press.clear();
    };
    Files = {file};
    Form->DocumentWorkflow().ExecuteOpen();

    EXPECT_EQ(Shown, (std::vector<std::string>{
                         "PcImageImportDialog",
                         Format("Dokument znakowy moze miec najwyzej %s zestawow znakow, ma ich %s, a potrzeba "
                                "jeszcze 1.\nUsun zbedne zestawy znakow w podgladzie charsetow albo cofnij krok, ktory "
                                "je dodal.",
                                {AppNumberText(MaxDocumentCharacterSets), AppNumberText(MaxDocumentCharacterSets)}),
                         "PcImageImportDialog"}));
    EXPECT_EQ(live.CharacterSetCount(), MaxDocumentCharacterSets);
    EXPECT_EQ(Form->Session().UndoManager().Count(), undo);
}

// A mono hires picture of 320 x 192 and fifteen screens and one more beside it, 36,864 pixels short
// of all the pixels the project file holds.
class MainFormFullProjectTest : public MainFormExchangeTest {
protected:
    MainFormFullProjectTest()
    {
        NewHiresPicture();
        TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
        for (int i = 0; i < 15; ++i) project.AddScreen("Duzy", 2048, 2048);
        project.AddScreen("Prawie", 2048, 2000);
        // The sum: 320 * 192 = 61,440, fifteen times 2048 * 2048 = 62,914,560 and 2048 * 2000 =
        // 4,096,000 make 67,072,000, which is 36,864 short of 67,108,864. The check fails first if
        // the limit changes, before the tests built on this room give confusing results.
        EXPECT_EQ(MeasureProjectFile(Form->Session()).ScreenPixels, ProjectMaxScreenPixels - 36864);
        // Taken after the setup, so the tests can count the steps an import adds from here.
        UndoSteps = Form->Session().UndoManager().Count();
    }

    // The free room is the 36,864 pixels the constructor leaves. AAdds is the net growth: the full
    // size for a new screen, but the new size less the old one when a picture is replaced.
    static std::string Refused(const char* AStep, std::int64_t AAdds)
    {
        return Format("Krok \"%s\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                      "Piksele ekranow: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                      {AStep, AppNumberText(ProjectMaxScreenPixels), AppNumberText(36864), AppNumberText(AAdds)});
    }

    // As a user picks an item: the dialogs follow the activation.
    static void Choose(QWidget& ADialog, const char* ACombo, const QString& AText)
    {
        auto* combo = ADialog.findChild<QComboBox*>(QString::fromLatin1(ACombo));
        ASSERT_NE(combo, nullptr) << ACombo;
        const int index = combo->findText(AText);
        ASSERT_GE(index, 0) << AText.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not send activated, which Qt sends for a user's choice alone.
        // Without this line the combo would show the new entry while the dialog kept working with
        // the old one.
        emit combo->activated(index);
    }

    int UndoSteps = 0;
};

// A reading of 61,440 pixels as a new screen is refused at Import: the refusal is told and the
// dialog comes back with the reading and the destination chosen. The same reading in place of the
// 320 x 192 picture fits and is one undo step; the refused choice left none.
TEST_F(MainFormFullProjectTest, ARefusedAtariImportComesBackInItsDialogWithTheChoices)
{
    const fs::path file = Folder / "pic.gr8";
    WriteBytes(file, 40 * 192, '\x5A');
    // The list is made from the same bytes as the file, 7,680 times 0x5A, so an index into it is
    // meant to match the index in the dialog's combo. The kept text is compared with this
    // candidate at the end.
    const TAtariBinaryImportCandidates readings =
        ListAtariImportCandidates(file, std::vector<std::uint8_t>(40 * 192, 0x5A));
    // Another mono hires reading than the first, of every line.
    int chosen = 1;
    // The search starts at 1, past the reading the dialog picks by itself; if the first one were
    // used, a dialog that lost the choice would look right. Running off the end is caught by the
    // ASSERT below.
    while (chosen < static_cast<int>(readings.size()) &&
           (readings[std::size_t(chosen)].GraphicsMode != TAtariGraphicsMode::agmMonoHires ||
            readings[std::size_t(chosen)].LineRepeat != 1))
        ++chosen;
    ASSERT_LT(chosen, static_cast<int>(readings.size()));
    const TAtariBinaryImportCandidate& reading = readings[std::size_t(chosen)];
    // Mono hires packs eight pixels into a byte, so 7,680 bytes give 61,440 pixels. That is more
    // than the 36,864 free, and exactly the size of the picture it replaces later.
    const int width = reading.RowBytes * 8;
    ASSERT_EQ(width * reading.ImportedHeight, 61440);

    int shows = 0;
    QString keptReading;
    bool keptNewScreen = false;
    Press = "ImportButton";
    OnDialog = [&](QWidget& ADialog) {
        auto* combo = ADialog.findChild<QComboBox*>(QStringLiteral("ImportInterpretationCombo"));
        // The first show changes the reading and leaves the destination on a new screen, which is
        // refused. The second records what the dialog kept before touching it and then picks
        // replacing: 61,440 in for 61,440 out adds nothing, so it fits.
        if (++shows == 1) {
            combo->setCurrentIndex(chosen);
            return;
        }
        keptReading = combo->currentText();
        keptNewScreen = ADialog.findChild<QRadioButton*>(QStringLiteral("ImportDestinationNew"))->isChecked();
        ADialog.findChild<QRadioButton*>(QStringLiteral("ImportDestinationReplace"))->click();
    };
    Files = {file};
    Form->DocumentWorkflow().ExecuteOpen();
    EXPECT_EQ(Shown, (std::vector<std::string>{"AtariDataImportDialog", Refused("Import danych Atari", 61440),
                                               "AtariDataImportDialog"}));
    EXPECT_EQ(keptReading.toStdString(), AtariImportCandidateText(reading));
    EXPECT_TRUE(keptNewScreen);
    // One picture, fifteen large screens and one more are 17: the refused new screen is not among
    // them.
    EXPECT_EQ(ScreenCount(), 17);
    EXPECT_EQ(Image().Width(), width);
    EXPECT_EQ(Image().Height(), reading.ImportedHeight);
    EXPECT_EQ(Form->Session().UndoManager().Count(), UndoSteps + 1);
    EXPECT_EQ(Form->Session().UndoManager().Newest()->Description, "Import danych Atari");
}

// A PC picture taken at its own size, 640 x 400, is refused at OK: the refusal is told and the
// dialog comes back with the profile and the dithering chosen and the largest size that fits; the normal profile then fits in
// place of the 320 x 192 picture and is one undo step.
TEST_F(MainFormFullProjectTest, ARefusedPcPictureImportComesBackInItsDialogWithTheChoices)
{
    const fs::path file = Folder / "pic.png";
    const std::vector<std::uint8_t> png = EncodePngPicture(TRgbImage(640, 400, 0xFF2040A0u));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                               static_cast<std::streamsize>(png.size()));
    std::int32_t width = 0, height = 0;
    // The size is asked from the import's own rule for the original profile, so the refusal
    // expected below follows it. At 640 x 400 it is 256,000 pixels, and 256,000 - 61,440 = 194,560
    // would be added.
    PcImportProfileSize(TPcImportWidthProfile::Original, TAtariGraphicsMode::agmMonoHires, false, 640, 400, width,
                        height);
    int shows = 0;
    std::vector<QString> kept;
    Press = "PcImportOkButton";
    OnDialog = [&](QWidget& ADialog) {
        if (++shows == 1) {
            Choose(ADialog, "PcImportProfileCombo", QStringLiteral("Oryginal"));
            Choose(ADialog, "PcImportDitherCombo", QStringLiteral("Bayer"));
            return;
        }
        // The kept choices are read before the profile is changed, as the new profile also changes
        // the result label. Profile, dithering and label are noted in the order the check below
        // expects.
        for (const char* combo : {"PcImportProfileCombo", "PcImportDitherCombo"})
            kept.push_back(ADialog.findChild<QComboBox*>(QString::fromLatin1(combo))->currentText());
        kept.push_back(ADialog.findChild<QLabel*>(QStringLiteral("PcImportResultLabel"))->text());
        Choose(ADialog, "PcImportProfileCombo", QStringLiteral("Atari Normal - 40B"));
    };
    Files = {file};
    Form->DocumentWorkflow().ExecuteOpen();
    EXPECT_EQ(Shown, (std::vector<std::string>{"PcImageImportDialog",
                                               Refused("Import obrazu PC", std::int64_t{width} * height - 61440) +
                                                   "\n\n" + DialogProposalNote(),
                                               "PcImageImportDialog"}));
    // The picture's width with the rows that fit in the room left (36,864 besides the picture's
    // 61,440) replaces the size typed.
    EXPECT_EQ(kept, (std::vector<QString>{"Oryginal", "Bayer", QString("Wynik: %1x%2").arg(width).arg(153)}));
    EXPECT_EQ(Image().Width(), 320);
    EXPECT_EQ(Image().Height(), 192);
    // The picture was 320 x 192 before the import too, so the size alone proves little; the one
    // added undo step shows that the second attempt was carried out.
    EXPECT_EQ(Form->Session().UndoManager().Count(), UndoSteps + 1);
}

TEST_F(MainFormExchangeTest, InTheMapEditorTheActiveMapAndItsSelectionAreExported)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsMap);
    // The rectangle runs from column 2 to 6 and from row 1 to 4, with the right and bottom edges
    // left out: 4 x 3 cells, as the area list names it.
    Form->TileMapFeature().CellCommands().SetActiveGridSelection(TRect{2, 1, 6, 4});
    // Cleared so that windows shown while the map editor was being opened do not count.
    Shown.clear();

    std::vector<QString> areas;
    OnDialog = [&](QWidget& ADialog) {
        auto* area = ADialog.findChild<QComboBox*>(QStringLiteral("AreaCombo"));
        ASSERT_NE(area, nullptr);
        for (int i = 0; i < area->count(); ++i) areas.push_back(area->itemText(i));
    };
    Press = "OkButton";
    Files = {Folder / "map.tilemap", Folder / "map.fnt"};
    Form->DocumentWorkflow().ExecuteSave();
    Form->DocumentWorkflow().ExecuteSave();
    // Two saves but one dialog: the tile map asks for its options, the character set file is
    // written straight away.
    EXPECT_EQ(Shown, std::vector<std::string>{"TileMapExportDialog"});
    EXPECT_EQ(areas, (std::vector<QString>{"Cala mapa", "Zaznaczenie (4x3)"}));
    EXPECT_TRUE(fs::exists(Folder / "map.tilemap"));
    EXPECT_TRUE(fs::exists(Folder / "map.fnt"));
}

TEST_F(MainFormExchangeTest, TheSourceChoiceOfAnAcceptedExportIsThereAtTheNextStart)
{
    Files = {Folder / "pic.asm"};
    int language = -1;
    RunAtariExport([&](TAtariDataExportForm& AForm) {
        AForm.findChild<QTabWidget*>()->setCurrentIndex(1);
        auto* combo = AForm.findChild<QComboBox*>(QStringLiteral("SourceLanguageCombo"));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // End goes to the last language, away from the default at the top. The ASSERT after the
        // export wants an index above 0, which also fails if this code never ran and language is
        // still -1.
        QTest::keyClick(combo, Qt::Key_End);
        language = combo->currentIndex();
        QTest::mouseClick(AForm.findChild<QPushButton*>(QStringLiteral("ExportButton")), Qt::LeftButton);
    });
    ASSERT_GT(language, 0);
    EXPECT_EQ(Contexts.size(), 1u);
    // The choice must be in the settings file already while the first window is still alive, not
    // just once it has been destroyed.
    EXPECT_NE(test::ReadFile(Program.SettingsFile()).find("atari_export.source_mode=True"), std::string::npos);

    // The old window is destroyed before the new one is built, so the second start has to take the
    // choice from the saved settings.
    Form.reset();
    Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
    EXPECT_TRUE(Form->ExchangeCommands().AtariExportUseSource());
    EXPECT_EQ(static_cast<int>(Form->ExchangeCommands().AtariSourceOptions().Language), language);
}

// A picture whose DLI program comes from automations alone: a COLBK gradient down the whole
// picture, and player 0 (a bar on every line) moved along a path from line 20 to 180.
class MainFormAutomationExportTest : public MainFormExchangeTest {
protected:
    // The player is found by its colour, so this value must not occur in the background, which
    // runs from 0x20 to 0x2E.
    static constexpr std::uint8_t PlayerColour = 0x86;
    // Path points: line, HPOSP0.
    static constexpr std::pair<int, std::uint8_t> PathPoints[] = {{20, 100}, {100, 140}, {180, 120}};
    // A column left of every place the player stands.
    static constexpr int FreeColumn = 2;

    MainFormAutomationExportTest()
    {
        TScreenDocument& screen = *Form->Session().ActiveScreenContext().ActiveScreen();
        TDliAutomation& gradient = screen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "Gradient");
        gradient.SetStartLine(0);
        gradient.SetEndLine(191);
        TDliAutomationTrack& colours = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
        colours.AddPoint(0, 0x20);
        // From 0x20 to 0x2E the hue in the high digit stays and the brightness rises, so the
        // background changes several times down the picture without changing its hue.
        colours.AddPoint(191, 0x2E);
        TDliAutomation& path = screen.DliAutomations().Add(TDliAutomationKind::dakPmgPath, "P/M 0");
        path.SetStartLine(20);
        path.SetEndLine(180);
        TDliAutomationTrack& track = path.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0));
        for (const auto& [line, position] : PathPoints) track.AddPoint(static_cast<std::uint16_t>(line), position);
        TPmgDocument& pmg = Form->Session().PmgDocument();
        pmg.SetEnabled(true);
        // All bits on all lines are set, so the player is a solid bar and its first coloured
        // column is its true position on each line.
        pmg.Players()[0].fill(0xFF);
        pmg.PlayerColors()[0] = PlayerColour;
        // The place outside the path is column 60 - 48 = 12, and the path's smallest value, 100,
        // is column 52. Both are right of FreeColumn, so the background there is never covered.
        pmg.PlayerHPos()[0] = 60;
        pmg.PlayerVisible()[0] = true;
        // At zoom 1 the whole picture is in view, and the canvas paints it all.
        Form->ViewportCoordinator().SetZoomByIndex(0, true);
        // The zoom is set first and pending events are handled next, so the grab below takes the
        // canvas at its new size.
        QApplication::processEvents();
        const QImage canvas = Canvas()->grab().toImage();
        TMainViewportCoordinator& viewport = Form->ViewportCoordinator();
        const std::int32_t pw = viewport.PixelScreenWidth(), ph = viewport.PixelScreenHeight();
        const TPoint offset = viewport.PlayfieldOffset();
        CanvasLines.resize(static_cast<std::size_t>(Image().Height()));
        // Each picture pixel is read at its middle, away from its edges: with an offset of 8 and
        // pixels 2 wide, x = 10 is read at (8 + 10) * 2 + 1 = 37.
        for (int y = 0; y < Image().Height(); ++y)
            for (int x = 0; x < Image().Width(); ++x)
                CanvasLines[y].push_back(canvas.pixelColor((offset.X + x) * pw + pw / 2, (offset.Y + y) * ph + ph / 2));
    }

    std::uint8_t Colbk(int ALine)
    {
        return Form->DliCoordinator().EffectiveColorRegistersForLine(ALine)[TAtariColorRegister::acrCOLBK];
    }

    int PlayerStart(const std::vector<QColor>& ALine) const
    {
        // The first column in the player's colour, or -1 if the line has none. CanvasHpos adds 48,
        // so column 52 stands for position 100 and a line without the player for 47.
        const auto found = std::find(ALine.begin(), ALine.end(), ToQColor(Form->Palette().Color(PlayerColour)));
        return found == ALine.end() ? -1 : static_cast<int>(found - ALine.begin());
    }

    // The HPOSP0 the canvas shows on a line: HPOS 48 is the playfield's left edge.
    int CanvasHpos(int ALine) const { return PlayerStart(CanvasLines[static_cast<std::size_t>(ALine)]) + 48; }
    // Lines where the canvas moves the player.
    std::vector<int> PlayerMoves() const
    {
        std::vector<int> lines;
        for (int line = 1; line < Image().Height(); ++line)
            if (CanvasHpos(line) != CanvasHpos(line - 1)) lines.push_back(line);
        return lines;
    }

    // A picture of the whole screen line by line against the canvas: the background beside the
    // player, and the column the player starts at. APixel gives the picture's pixel (x, y).
    void ExpectLinesAsOnCanvas(int AWidth, int AHeight, const std::function<QColor(int, int)>& APixel)
    {
        // The exported pictures include the margins around the playfield, so sizes are checked
        // against the whole screen and the playfield is found through its origin.
        const TAtariScreenGeometry& geometry = Form->Session().ScreenGeometry();
        const int width = GeometryTotalWidth(Image().Width(), geometry);
        ASSERT_EQ(AHeight, GeometryTotalHeight(Image().Height(), geometry));
        ASSERT_GT(AWidth, 0);
        ASSERT_EQ(AWidth % width, 0);
        // Pictures may be widened by a whole factor, but not in height: with a screen 160 wide and
        // a file 320 wide the scale is 2, and picture column 10 is read at file column 20 when
        // there is no margin.
        const int scale = AWidth / width;
        const TPoint origin = GeometryScreenOrigin(geometry);
        for (int y = 0; y < Image().Height(); ++y) {
            std::vector<QColor> line;
            for (int x = 0; x < Image().Width(); ++x) line.push_back(APixel((origin.X + x) * scale, origin.Y + y));
            // Two things are compared on each line, the background in a column the player never
            // covers and the column where the player starts. They stand for the two automations,
            // and a failure names the line and which of them is off.
            EXPECT_EQ(line[FreeColumn], CanvasLines[y][FreeColumn]) << "line " << y;
            EXPECT_EQ(PlayerStart(line), PlayerStart(CanvasLines[y])) << "line " << y;
        }
    }

    void ExpectLinesAsOnCanvas(const fs::path& AFile)
    {
        SCOPED_TRACE(AFile.filename().string());
        const TPcPicture png = LoadPcPicture(AFile);
        ExpectLinesAsOnCanvas(png.Width, png.Height, [&png](int AX, int AY) {
            // Four bytes a pixel, red first: at a width of 320, pixel (2, 1) starts at (320 + 2) *
            // 4 = 1288. The cast comes before the multiplication so that it is done in size_t.
            const std::size_t at = (static_cast<std::size_t>(AY) * png.Width + static_cast<std::size_t>(AX)) * 4;
            return QColor(png.Pixels[at], png.Pixels[at + 1], png.Pixels[at + 2]);
        });
    }

    // A save preview's picture: blue, green, red per pixel.
    void ExpectLinesAsOnCanvas(const TOrvPendingFilePreview& APreview)
    {
        ExpectLinesAsOnCanvas(APreview.ImageWidth, APreview.ImageHeight, [&APreview](int AX, int AY) {
            // Three bytes a pixel with blue first, so red is at offset 2: at a width of 320, pixel
            // (2, 1) starts at 966 and its red is byte 968.
            const std::size_t at = (static_cast<std::size_t>(AY) * APreview.ImageWidth + static_cast<std::size_t>(AX)) * 3;
            return QColor(APreview.ImagePixels[at + 2], APreview.ImagePixels[at + 1], APreview.ImagePixels[at]);
        });
    }

    // The executable's DLI code stores every COLBK value the canvas changes to below line 0, and
    // every place the canvas moves the player to into HPOSP0.
    void ExpectDliCodeOfTheCanvas(const TXexSegments& ASegments)
    {
        std::vector<std::uint8_t> handlers;
        // The handlers are found by their load address in the default memory layout. An export
        // that places them elsewhere stops at the ASSERT below.
        for (const TXexSegment& segment : ASegments)
            if (segment.StartAddress == DefaultXexMemoryLayout().DliAddress) handlers = segment.Data;
        ASSERT_FALSE(handlers.empty());
        for (int line = 1; line < Image().Height(); ++line) {
            // 0xD01A is COLBK and, further down, 0xD000 is HPOSP0. The search is for the value
            // anywhere in the code, not for the line it belongs to; the check of the DLI source
            // below ties values to lines.
            if (Colbk(line) != Colbk(line - 1)) {
                EXPECT_TRUE(test::StoresImmediate(handlers, 0xD01A, Colbk(line))) << line;
            }
        }
        for (int line : PlayerMoves())
            EXPECT_TRUE(test::StoresImmediate(handlers, 0xD000, static_cast<std::uint8_t>(CanvasHpos(line)))) << line;
    }

    // What each handler of a DLI source stores, by the line it starts at: register -> "$XX".
    static std::map<int, std::map<std::string, std::string>> DliSourceStores(const fs::path& AFile)
    {
        std::map<int, std::map<std::string, std::string>> stores;
        std::ifstream in(AFile);
        std::string text, a, x, y;
        // Stays -1 until the first handler's heading, so that setup code before it is not taken
        // for a handler.
        int handler = -1;
        while (std::getline(in, text)) {
            // The export ends lines with a carriage return and a line feed; getline may leave the
            // first of them, which would stick to the last word.
            if (!text.empty() && text.back() == '\r') text.pop_back();
            std::istringstream words(text);
            std::string first, second;
            words >> first >> second;
            // The heading's fixed part is 15 characters long, so stoi starts at the number: "; DLI
            // od linii 40" sets handler to 40.
            if (text.rfind("; DLI od linii ", 0) == 0) handler = std::stoi(text.substr(15));
            // Skips lines of one word, operands that start with an asterisk, and WSYNC, which
            // waits for the line's end and holds no value.
            if (handler < 0 || second.empty() || second[0] == '*' || second == "WSYNC") continue;
            // The first character of the operand, the immediate sign, is dropped: "lda #$22"
            // leaves "$22" in a, and a following "sta COLBK" records it as this handler's COLBK. A
            // second store to the same register in one handler replaces the first.
            if (first == "lda") a = second.substr(1);
            if (first == "ldx") x = second.substr(1);
            if (first == "ldy") y = second.substr(1);
            if (first == "sta") stores[handler][second] = a;
            if (first == "stx") stores[handler][second] = x;
            if (first == "sty") stores[handler][second] = y;
        }
        return stores;
    }

    void ExpectDliSourceOfTheCanvas(const fs::path& AFile)
    {
        SCOPED_TRACE(AFile.filename().string());
        // Not const, because the lookups below use operator[]. A missing handler or register then
        // gives an empty text, which does not match and is reported with its line.
        auto stores = DliSourceStores(AFile);
        for (int line = 1; line < Image().Height(); ++line) {
            if (Colbk(line) != Colbk(line - 1)) {
                EXPECT_EQ(stores[line]["COLBK"], QString::asprintf("$%02X", Colbk(line)).toStdString()) << line;
            }
        }
        for (int line : PlayerMoves())
            EXPECT_EQ(stores[line]["HPOSP0"], QString::asprintf("$%02X", CanvasHpos(line)).toStdString()) << line;
    }

    // The colours of the canvas by picture row and column, taken once in the constructor. Changes
    // a test makes afterwards are not in it, so a test that alters the picture would compare with
    // the old canvas.
    std::vector<std::vector<QColor>> CanvasLines;
};

TEST_F(MainFormAutomationExportTest, TheCanvasShowsTheGradientAndThePath)
{
    std::set<QRgb> backgrounds;
    for (const auto& line : CanvasLines) backgrounds.insert(line[FreeColumn].rgb());
    // Guards the export tests, which compare files with the canvas: if the canvas drew neither the
    // gradient nor the path, they would find two equal empty pictures.
    EXPECT_GE(backgrounds.size(), 4u);
    for (const auto& [line, position] : PathPoints) EXPECT_EQ(CanvasHpos(line), position) << line;
    // The path goes from 100 to 140 and back to 120, 40 + 20 = 60 steps of one at the finest. At
    // least 20 shows that it moves in between and does not just jump at its three points.
    EXPECT_GE(PlayerMoves().size(), 20u);
}

TEST_F(MainFormAutomationExportTest, EveryExportHoldsTheProgramTheCanvasDraws)
{
    Press = "XexExportButton";
    bool dliOffered = false;
    OnDialog = [&](QWidget& AWindow) {
        // The check box is read and not touched, so DLI export has to be offered and ticked by
        // default although no entry was made by hand. Each window that has the box overwrites the
        // result, so the last one counts.
        if (auto* dli = AWindow.findChild<QAbstractButton*>("XexDliCheck")) dliOffered = dli->isEnabled() && dli->isChecked();
    };
    struct Case {
        const char* File;
        TOrvFileFormatId Filter;
    };
    // Both .asm files have the same extension, so the filter alone tells the full program's source
    // from the DLI source.
    const Case cases[] = {{"out.png", TOrvFileFormatId::offUnknown},
                          {"out.xex", TOrvFileFormatId::offXex},
                          {"program.asm", TOrvFileFormatId::offXexAssembly},
                          {"dli.asm", TOrvFileFormatId::offDliAssembly}};
    for (const Case& c : cases) {
        Files = {Folder / c.File};
        Filter = c.Filter;
        Form->DocumentWorkflow().ExecuteSave();
        ASSERT_TRUE(fs::exists(Folder / c.File)) << c.File;
    }
    EXPECT_TRUE(dliOffered) << "Eksportuj DLI";
    ExpectLinesAsOnCanvas(Folder / "out.png");
    const std::optional<TXexSegments> xex = test::ReadXexSegments(test::ReadFileBytes(Folder / "out.xex"));
    ASSERT_TRUE(xex.has_value());
    ExpectDliCodeOfTheCanvas(*xex);
    // The exported program is assembled again and put through the same checks as the XEX, so the
    // source and the executable must hold the same handlers' stores.
    ExpectDliCodeOfTheCanvas(AssembleXexSource(test::ReadFile(Folder / "program.asm")));
    ExpectDliSourceOfTheCanvas(Folder / "dli.asm");

    // The world map: each screen's DLI source and picture, and the flat picture of the map.
    TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
    // A map of a single cell holding the active screen, so the flat picture of the map equals the
    // screen's own and both can be compared with the canvas.
    TWorldMap& map = project.AddMap("Swiat", 1, 1);
    map.SetScreenId(0, 0, Form->Session().ActiveScreenContext().ActiveScreenId());
    Shown.clear();
    Press = "OkButton";
    Files = {Folder / "world" / "swiat.worldmap.json"};
    Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcExport, map.Id());
    EXPECT_EQ(Shown, (std::vector<std::string>{"WorldMapExportDialog", "Eksport mapy swiata zostal zakonczony."}));
    std::vector<fs::path> sources, pictures;
    // The files are told apart by their endings, so the test does not depend on how the export
    // names them. The counts below make sure that the loops over them are not empty.
    for (const auto& entry : fs::directory_iterator(Folder / "world")) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".dli.asm")) sources.push_back(entry.path());
        if (name.ends_with(".png")) pictures.push_back(entry.path());
    }
    ASSERT_EQ(sources.size(), 1u);
    ASSERT_EQ(pictures.size(), 2u) << "the screen's and the flat one";
    ExpectDliSourceOfTheCanvas(sources[0]);
    for (const fs::path& picture : pictures) ExpectLinesAsOnCanvas(picture);
}

// The save previews, of the document's save and of the PNG icon command, show what the canvas
// draws, and the XEX preview counts the segments and bytes of the file that is then written.
TEST_F(MainFormAutomationExportTest, SavePreviewsShowTheProgramTheCanvasDraws)
{
    using enum TOrvFileFormatId;
    using enum TOrvPendingPreviewVariantId;
    Press = "XexExportButton";
    Files = {Folder / "out.xex"};
    Filter = offXex;
    Form->DocumentWorkflow().ExecuteSave();
    Files = {Folder / "icon.png"};
    Filter = offUnknown;
    Form->ExchangeCommands().ExecutePngExport();
    ASSERT_EQ(PreviewSources.size(), 2u);
    // Both sources are asked for the full-screen PNG, although the first save went to a XEX file:
    // one source can preview formats other than the one chosen. They are used here after their
    // file dialogs have ended, so they must outlive them.
    for (const TOrvPendingFilePreviewSourceRef& source : PreviewSources) {
        ASSERT_NE(source, nullptr);
        TOrvPendingFilePreview png;
        ASSERT_TRUE(source->BuildPreview(offPng, oppvPngFullScreen, png));
        ExpectLinesAsOnCanvas(png);
    }
    ExpectLinesAsOnCanvas(Folder / "icon.png");

    // Reads the text lines of the preview from the first source, the one of the document's save.
    const auto lines = [&](TOrvFileFormatId AFormat) {
        TOrvPendingFilePreview preview;
        EXPECT_TRUE(PreviewSources[0]->BuildPreview(AFormat, oppvDefault, preview));
        return preview.Metadata;
    };
    const std::vector<std::string> dli = lines(offDliAssembly);
    const int entries = Form->DliCoordinator().ActiveRenderProgram()->Count();
    // The program has no entry made by hand, so a high count shows that the automations are in it
    // and that the preview's line is not compared with a trivial number.
    ASSERT_GT(entries, 40);
    EXPECT_NE(std::find(dli.begin(), dli.end(), "Wpisy DLI: " + std::to_string(entries)), dli.end());

    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(Folder / "out.xex");
    const std::optional<TXexSegments> written = test::ReadXexSegments(bytes);
    ASSERT_TRUE(written.has_value());
    const std::vector<std::string> xex = lines(offXex);
    // The numbers come from the file on disk, not from a second calculation, so the preview shown
    // before saving must have foretold the real segments and size.
    EXPECT_NE(std::find(xex.begin(), xex.end(), "Segmenty XEX: " + std::to_string(written->size())), xex.end());
    EXPECT_NE(std::find(xex.begin(), xex.end(), "Przewidywany rozmiar danych: " + std::to_string(bytes.size()) + " B"),
              xex.end());
}

} // namespace
} // namespace orvik::main_form_exchange_tests

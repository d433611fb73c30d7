// The studio's exchange popup on a real studio window: its four actions with the file choices
// answered by a stand-in for the program's file dialog, the settings they keep and the source
// export dialog driven as it opens.
#include "characters/CharacterStudioExchangeRules.h"
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioExchange.h"
#include "characters/ui/CharacterStudioForm.h"
#include "exchange/PngPictureExport.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/PopupForm.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/FormLocalizer.h"
#include "support/ModalAnswer.h"
#include "support/Palettes.h"
#include "support/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvik::character_studio_exchange_ui_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TCharacterStudioFileKind;

// A studio on characters 0 to 4 of set 0 in the five-colour mode: one row of five, 20 x 8 pixels.
// Colour 1 shows as white, the others dark, so a white picture imports as colour 1.
class CharacterStudioExchange : public ::testing::Test {
protected:
    // Answers every modal window the tests can meet: message boxes with Ok, the exchange popup
    // with PopupChoices and PopupButton, and any other window with SourceForm. FModal is declared
    // last, so the members used by the lambda already exist.
    CharacterStudioExchange()
        : FModal([this](QWidget& AWindow) {
              if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                  Messages.push_back(box->text().toStdString());
                  box->button(QMessageBox::Ok)->click();
                  return;
              }
              Windows.push_back(AWindow.objectName().toStdString());
              if (AWindow.objectName() == QStringLiteral("CharacterStudioExchangePopupForm")) {
                  // The lists are set before the button is pressed, because the press ends the
                  // popup and starts the action with whatever is chosen by then.
                  if (PopupChoices) PopupChoices(AWindow);
                  // An empty button name stands for closing the popup without an action.
                  if (PopupButton.empty())
                      static_cast<TRetroPopupForm&>(AWindow).SetModalResult(mrCancel);
                  else
                      QTest::mouseClick(ChildOf<QPushButton>(AWindow, PopupButton.c_str()), Qt::LeftButton);
              } else if (SourceForm) {
                  SourceForm(AWindow);
              }
          })
    {
        CreateAppTexts(Program.Folder() / "orvik.text-overrides.json", {});
        InstallAppMessageBoxAdapter();
        // Takes the place of the file dialog: each request is kept for inspection and the reply is
        // Chosen, where an empty string means that the user cancelled. The lambda holds this, so
        // the destructor has to remove it again.
        SetCharacterStudioFileChooser([this](const TCharacterStudioFileRequest& ARequest) {
            Requests.push_back(ARequest);
            return Chosen;
        });
        FDocument.SetGraphicsMode(agmFiveColorChar);
        FDocument.Screen().Resize(4, 2);
        TCharacterSet& set = FDocument.AddCharacterSet();
        set.SetUsedCount(8);
        for (int k = 0; k < 5; ++k) {
            TCharacterTile tile;
            // Each character gets its own byte, 0x10 to 0x14 (16 to 20 in decimal), so exported
            // text shows which characters it contains.
            tile.Data.fill(static_cast<std::uint8_t>(0x10 + k));
            set.SetTile(k, tile);
        }
        FOwner.resize(200, 100);
        FOwner.show();
        // Each test of this fixture starts with an open studio. Open is a separate void function
        // because ASSERT cannot be used in a constructor.
        Open();
    }
    ~CharacterStudioExchange() override
    {
        // Deleted before the chooser, the message handler and the texts are released. Left to
        // FOwner, the form would go only after all of them.
        delete Form.data();
        SetCharacterStudioFileChooser({});
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // Leaves Form, Events and Edit set. The last two are reached through the form and must not be
    // used once it is gone.
    void Open()
    {
        TCharacterStudioOpenRequest request;
        request.Owner = &FOwner;
        request.Palette = &FPalette;
        request.Document = &FDocument;
        request.GraphicsMode = agmFiveColorChar;
        request.CharacterIndices = {0, 1, 2, 3, 4};
        // Gives colour 1 the brightest register value. The other registers are left as they are in
        // a new request.
        request.BaseRegisters[TAtariColorRegister::acrCOLPF0] = 0xFE;
        request.Dependencies =
            BuildCharacterStudioDependencyReport(&FDocument, nullptr, 0, nullptr, 0, std::vector<int>{0, 1, 2, 3, 4});
        ASSERT_TRUE(ShowCharacterStudio(request));
        Form = FOwner.findChild<TCharacterStudioForm*>(QStringLiteral("CharacterStudioForm"));
        ASSERT_NE(Form, nullptr);
        Events = Form->Events();
        Edit = Form->EditDocument();
    }

    template <typename T>
    static T* ChildOf(QWidget& AWindow, const char* AName)
    {
        T* child = AWindow.findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }
    // Opens the popup; the answer sets its lists and presses AButton (none: closes it otherwise).
    void Exchange(const std::string& AButton, std::function<void(QWidget&)> AChoices = {})
    {
        PopupButton = AButton;
        PopupChoices = std::move(AChoices);
        QTest::mouseClick(ChildOf<QToolButton>(*Form, "CharacterStudioExchangeButton"), Qt::LeftButton);
    }
    // Reads the settings file afresh on each call, so it sees what was really written to disk. A
    // missing key comes back as nullopt, which differs from an empty value.
    std::optional<std::string> Setting(const char* ASection, const char* AKey) const
    {
        return FirstIniValue(TIniLines::LoadFromFile(Program.SettingsFile()).ReadSection(ASection), AKey);
    }
    std::filesystem::path Folder() const { return Program.Folder(); }

    // Declared first and therefore destroyed last: the folder with the settings and the exported
    // files outlives everything that uses it.
    test::TProgramFolder Program;
    TAtariPalette FPalette = test::PaletteOf([](int ACode) { return test::Grey(ACode); });
    TCharacterDocument FDocument;
    QWidget FOwner;
    QPointer<TCharacterStudioForm> Form;
    TCharacterStudioEvents* Events = nullptr;
    TCharacterEditDocument* Edit = nullptr;
    // The path returned by the next file choice; empty means cancelled.
    std::string Chosen;
    std::vector<TCharacterStudioFileRequest> Requests;
    std::vector<std::string> Messages;
    std::vector<std::string> Windows;
    std::string PopupButton;
    std::function<void(QWidget&)> PopupChoices;
    // Handles the source export dialog. While it is empty, a window other than the exchange popup
    // is only recorded.
    std::function<void(QWidget&)> SourceForm;

private:
    TModalAnswer FModal;
};

// A free void function, so ASSERT can stop it before a missing list is used. The index is the
// position in the list, and the same number is what the settings store.
void Choose(QWidget& APopup, const char* ACombo, int AIndex)
{
    auto* combo = APopup.findChild<QComboBox*>(QString::fromLatin1(ACombo));
    ASSERT_NE(combo, nullptr) << ACombo;
    combo->setCurrentIndex(AIndex);
}

TEST_F(CharacterStudioExchange, PngAndRawExportsWriteTheirFilesAndRememberTheFolder)
{
    struct Case {
        const char* Name;
        const char* Button;
        int PngMode;
        bool Cancel;
        TCharacterStudioFileKind Kind;
        const char* Suggested;
        int Width, Height; // of the picture; 0: raw bytes
        std::size_t Bytes;
    };
    // The selection is 10 x 4 pixels. Wide pixels double the width to 20, square ones keep 10, and
    // raw export ignores the selection: 5 characters of 8 bytes make 40. The cancelled row comes
    // last, when a remembered folder already exists.
    const Case cases[] = {
        {"PNG of the selection in Atari proportions: wide pixels", "CharacterStudioExportPngButton", 0, false,
         csfPngSave, "characters.png", 20, 4, 0},
        {"PNG of the selection with square pixels", "CharacterStudioExportPngButton", 1, false, csfPngSave,
         "characters.png", 10, 4, 0},
        {"raw bytes of the whole block despite the selection", "CharacterStudioExportRawButton", 1, false, csfRawSave,
         "characters.fnt", 0, 0, 40},
        {"a cancelled file choice writes nothing but keeps the lists", "CharacterStudioExportPngButton", 1, true,
         csfPngSave, "characters.png", 0, 0, 0},
    };
    int run = 0;
    std::string previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row writes to a folder of its own, so the remembered directory shows which run
        // stored it.
        const std::filesystem::path folder = Folder() / ("out" + std::to_string(run++));
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / c.Suggested;
        Chosen = c.Cancel ? std::string() : file.string();
        Requests.clear();
        // Both corners belong to the selection: columns 0 to 9 are 10 pixels and rows 2 to 5 are
        // 4.
        Events->SetPixelSelection({0, 2}, {9, 5});
        Exchange(c.Button, [&](QWidget& APopup) {
            Choose(APopup, "CharacterStudioImportScaleCombo", 2);
            Choose(APopup, "CharacterStudioImportDitherCombo", 0);
            Choose(APopup, "CharacterStudioExportPngModeCombo", c.PngMode);
        });
        ASSERT_EQ(Requests.size(), 1u);
        EXPECT_EQ(Requests[0].Kind, c.Kind);
        EXPECT_EQ(Requests[0].SuggestedName, c.Suggested);
        // Empty in the first run, since nothing has been exported yet; after that it is the folder
        // of the row before. The PNG and raw exports share this one setting.
        EXPECT_EQ(Requests[0].InitialDirectory, previous) << "an export starts where the last one ended";
        // The three list choices are checked before the cancelled row is split off, because they
        // are stored even when no file is chosen.
        EXPECT_EQ(Setting("CharacterStudioImport", "scale_mode"), "2");
        EXPECT_EQ(Setting("CharacterStudioImport", "dither_mode"), "0");
        EXPECT_EQ(Setting("CharacterStudioImport", "png_pixel_mode"), std::to_string(c.PngMode));
        EXPECT_TRUE(Messages.empty());
        if (c.Cancel) {
            EXPECT_FALSE(std::filesystem::exists(file));
            // The folder, unlike the lists, is stored only after a successful export, so a
            // cancelled choice leaves the earlier one in place.
            EXPECT_NE(Setting("CharacterStudioImport", "last_export_directory"), folder.string());
            continue;
        }
        EXPECT_EQ(Setting("CharacterStudioImport", "last_export_directory"), folder.string());
        previous = folder.string();
        if (c.Bytes != 0) {
            EXPECT_EQ(std::filesystem::file_size(file), c.Bytes);
            continue;
        }
        // Loading the file back checks its format as well: a QImage that cannot read its file is
        // null and has width 0.
        const QImage picture(QString::fromStdString(file.string()));
        EXPECT_EQ(picture.width(), c.Width);
        EXPECT_EQ(picture.height(), c.Height);
    }
}

TEST_F(CharacterStudioExchange, PictureImportFillsTheSelectionAsOneLocalStep)
{
    // Kept in a subfolder, so that the last_directory checked below can only come from the chosen
    // picture.
    const std::filesystem::path picture = Folder() / "pictures" / "white.png";
    std::filesystem::create_directories(picture.parent_path());
    WriteFileAtomic(picture, EncodePngPicture(TRgbImage(30, 30, ColorToRgbPixel(RGBToColor(255, 255, 255)))));
    Chosen = picture.string();
    // Stored row by row, so pixel (x, y) is at y * width + x. With a canvas 20 wide, (3, 2) is
    // entry 43.
    std::vector<int> before;
    for (int y = 0; y < Edit->CanvasHeight(); ++y)
        for (int x = 0; x < Edit->CanvasWidth(); ++x) before.push_back(Edit->PixelAt(x, y));
    // The corners are inclusive: columns 2 to 11 and rows 1 to 5, 10 x 5 = 50 pixels. The loop
    // below states the same area with exclusive limits, x < 12 and y < 6.
    Events->SetPixelSelection({2, 1}, {11, 5});
    Exchange("CharacterStudioImportButton", [](QWidget& APopup) {
        Choose(APopup, "CharacterStudioImportScaleCombo", 0);
        Choose(APopup, "CharacterStudioImportDitherCombo", 0);
    });
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Kind, csfImageOpen);
    EXPECT_EQ(Requests[0].Context, "character_studio.image.open");
    EXPECT_TRUE(Messages.empty());
    int inside = 0, outsideChanged = 0;
    for (int y = 0; y < Edit->CanvasHeight(); ++y)
        for (int x = 0; x < Edit->CanvasWidth(); ++x) {
            // Inside the selection the pixels of colour 1 are counted; outside it, each pixel is
            // compared with its earlier value. The import has to fill the whole area and must not
            // spill over its border.
            if (x >= 2 && x < 12 && y >= 1 && y < 6)
                inside += Edit->PixelAt(x, y) == 1 ? 1 : 0;
            else
                outsideChanged += Edit->PixelAt(x, y) != before[std::size_t(y * Edit->CanvasWidth() + x)] ? 1 : 0;
        }
    EXPECT_EQ(inside, 50) << "the 10 x 5 selection is white, colour 1";
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_EQ(Setting("CharacterStudioImport", "last_directory"), picture.parent_path().string());
    // Fifty pixels changed, yet the history shows a single step.
    EXPECT_TRUE(Events->FUndoButton->toolTip().startsWith(QStringLiteral("Cofnij lokalnie (1)")));
    QTest::mouseClick(Events->FUndoButton, Qt::LeftButton);
    EXPECT_FALSE(Edit->HasChanges()) << "one local undo takes the whole import back";

    // A file that is gone: the error in a box, nothing changed, no step left behind.
    Chosen = (Folder() / "missing.png").string();
    Exchange("CharacterStudioImportButton");
    EXPECT_EQ(Messages, std::vector<std::string>{"Nie znaleziono obrazu: " + Chosen});
    EXPECT_FALSE(Edit->HasChanges());
    EXPECT_FALSE(Events->FUndoButton->isEnabled());
}

TEST_F(CharacterStudioExchange, AFailedWriteIsShownAndKeepsTheFolderSetting)
{
    // Written before the export, so the same value serves twice: as the directory the file choice
    // starts in and as the one that has to survive the failure.
    WriteCharacterStudioSettings(Program.SettingsFile(), CharacterStudioImportSection, {{"last_export_directory", "/old"}});
    // The parent folder does not exist, so the file cannot be created although a name was chosen.
    Chosen = (Folder() / "no-such-folder" / "characters.fnt").string();
    Exchange("CharacterStudioExportRawButton");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Setting("CharacterStudioImport", "last_export_directory"), "/old");
    EXPECT_EQ(Requests[0].InitialDirectory, "/old");

    // Closing the popup without a button writes no choice.
    std::filesystem::remove(Program.SettingsFile());
    Exchange("", [](QWidget& APopup) { Choose(APopup, "CharacterStudioImportScaleCombo", 0); });
    EXPECT_EQ(Setting("CharacterStudioImport", "scale_mode"), std::nullopt);
    // Still the one request from the failed export: closing the popup asked for no file.
    EXPECT_EQ(Requests.size(), 1u);
}

TEST_F(CharacterStudioExchange, SourceExportThroughItsDialog)
{
    struct Case {
        const char* Name;
        bool Export;
        std::string Chosen;
        const char* Suggested;
        const char* FirstLine;
    };
    // A null FirstLine marks a row that writes no file. A null Suggested is never read, because
    // the row with the cancelled dialog leaves the loop body before that check.
    const Case cases[] = {
        {"FastBasic, decimal", true, "font.bas", "moje_znaki.bas", "' Generated by Orvik"},
        {"the dialog cancelled", false, "x.bas", nullptr, nullptr},
        {"the file choice cancelled", true, "", "moje_znaki.bas", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row starts from the defaults. Otherwise the identifier stored by the first row
        // would replace "characters", which the dialog is expected to open with.
        std::filesystem::remove(Program.SettingsFile());
        Requests.clear();
        Chosen = c.Chosen.empty() ? std::string() : (Folder() / c.Chosen).string();
        std::string preview, blankPreview;
        // Starts as true so that the check for false fails if the dialog never opens.
        bool blankEnabled = true;
        SourceForm = [&](QWidget& AForm) {
            auto* identifier = ChildOf<QLineEdit>(AForm, "CharacterStudioSourceIdentifierEdit");
            auto* exportButton = ChildOf<QPushButton>(AForm, "CharacterStudioSourceExportButton");
            auto* memo = ChildOf<QPlainTextEdit>(AForm, "CharacterStudioSourcePreviewMemo");
            EXPECT_EQ(identifier->text(), QStringLiteral("characters"));
            identifier->selectAll();
            // With everything selected, one Delete empties the field. The state of a blank
            // identifier is recorded here and checked after the dialog has closed: no export, and
            // a hint in place of the preview.
            QTest::keyClick(identifier, Qt::Key_Delete);
            blankEnabled = exportButton->isEnabled();
            blankPreview = memo->toPlainText().toStdString();
            QTest::keyClicks(identifier, "Moje znaki");
            // One press of the down key moves from entry 0 to entry 1. That selects FastBasic here
            // and decimal numbers in the next list, and both are stored as "1".
            QTest::keyClick(ChildOf<QComboBox>(AForm, "CharacterStudioSourceLanguageCombo"), Qt::Key_Down);
            QTest::keyClick(ChildOf<QComboBox>(AForm, "CharacterStudioSourceNumberFormatCombo"), Qt::Key_Down);
            preview = memo->toPlainText().toStdString();
            QTest::mouseClick(c.Export ? exportButton : ChildOf<QPushButton>(AForm, "CharacterStudioSourceCancelButton"),
                              Qt::LeftButton);
        };
        Exchange("CharacterStudioExportSourceButton");
        EXPECT_FALSE(blankEnabled);
        EXPECT_EQ(blankPreview, "Podaj identyfikator danych.");
        // The preview follows the typed text and both lists: "Moje znaki" becomes moje_znaki, and
        // the first character's eight bytes of 0x10 appear as 16.
        EXPECT_NE(preview.find("DATA moje_znaki_charset_0() BYTE = 16,16,16,16,16,16,16,16,"), std::string::npos)
            << preview;
        EXPECT_TRUE(Messages.empty());
        if (!c.Export) {
            // Cancelling the dialog ends the export before any file is asked for, and its fields
            // are not stored.
            EXPECT_TRUE(Requests.empty());
            EXPECT_EQ(Setting("CharacterStudioSourceExport", "identifier"), std::nullopt);
            continue;
        }
        ASSERT_EQ(Requests.size(), 1u);
        EXPECT_EQ(Requests[0].Kind, csfSourceSave);
        EXPECT_EQ(Requests[0].Language, TAtariSourceLanguage::aslFastBasic);
        EXPECT_EQ(Requests[0].SuggestedName, c.Suggested);
        EXPECT_EQ(Setting("CharacterStudioSourceExport", "language"), "1");
        EXPECT_EQ(Setting("CharacterStudioSourceExport", "number_format"), "1");
        // The setting keeps the identifier as it was typed, while the suggested file name and the
        // source text use the converted form.
        EXPECT_EQ(Setting("CharacterStudioSourceExport", "identifier"), "Moje znaki");
        if (c.FirstLine == nullptr) {
            // With the file choice cancelled, the dialog's options are already stored but the
            // directory is not.
            EXPECT_EQ(Setting("CharacterStudioSourceExport", "last_directory"), std::nullopt);
            continue;
        }
        const std::string text = test::ReadFile(Chosen);
        // Lines end in CR LF, so the first line is everything before the first such pair.
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.FirstLine);
        // 20 is 0x14, the byte of the fifth and last character, so finding it shows that the
        // export reaches the end of the block.
        EXPECT_NE(text.find("DATA BYTE = 20,20,20,20,20,20,20,20"), std::string::npos) << "all five characters";
        EXPECT_EQ(Setting("CharacterStudioSourceExport", "last_directory"), Folder().string());
    }
}

// Builds the form directly, with no studio and no fixture, and checks how stored values are
// brought into the range the form can show.
TEST(CharacterStudioSourceExportForm, StartsFromTheStoredOptions)
{
    struct Case {
        std::int32_t Stored;
        const char* Shown;
        std::int32_t Used;
    };
    // 24 and 32 are kept as they are, while 12 becomes 16, both in the list and in the options
    // that are used.
    const Case cases[] = {{12, "16", 16}, {24, "24", 24}, {32, "32", 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        TAtariSourceExportOptions options = CharacterStudioSourceOptions(0, 0, c.Stored);
        // Every kind of content is requested, but the form narrows this to character sets, as the
        // check on Contents shows.
        options.Contents = TAtariSourceContents::FromBits(AtariSourceContentsMaskAll);
        TCharacterStudioSourceExportForm form(nullptr, "two words", options, false, agmHiresChar, TCharacterTileArray(2));
        EXPECT_EQ(form.findChild<QComboBox*>("CharacterStudioSourceBytesPerLineCombo")->currentText(), c.Shown);
        EXPECT_EQ(form.Options().BytesPerLine, c.Used);
        EXPECT_EQ(form.Options().Contents, TAtariSourceContents{TAtariSourceContent::ascCharacterSets});
        // The space in "two words" turns into an underscore as soon as the form opens, and the
        // field and the source document hold the same result.
        EXPECT_EQ(form.findChild<QLineEdit*>("CharacterStudioSourceIdentifierEdit")->text(), QStringLiteral("two_words"));
        EXPECT_EQ(form.SourceDocument().BaseIdentifier, "two_words");
    }
}

} // namespace
} // namespace orvik::character_studio_exchange_ui_tests

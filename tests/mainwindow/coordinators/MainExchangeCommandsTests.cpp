// The import and export commands without a window: names taken from files made safe, payload
// sizes checked before anything is allocated, an import that fails after its undo step
// leaving the session and its history as they were, an import refused when the project file could
// not hold the project after it (character files by their manifest, before their cells are read),
// and raw data taken into the characters of a character screen.
#include "mainwindow/coordinators/MainExchangeCommands.h"

#include "../../model/ThrowsMessage.h"
#include "mainwindow/coordinators/MainProjectCommands.h"
#include "model/AtariPalette.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/files/CharacterFileSet.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace orvik::main_exchange_commands_tests {
namespace {

namespace fs = std::filesystem;

TEST(MainExchangeCommands, AtrViewPageNamesAreMadeSafe)
{
    struct Case {
        std::string Page;
        std::string Name;
    };
    const Case cases[] = {
        {"Level 1", "Level 1"},
        {"../../etc/passwd", "etc passwd"},
        {"a\\b:c*d?e", "a b c d e"},
        {"tab\there\x01", "tab here"},
        {"..", ""},
        {"a...b", "a b"},
        {" . . ", ""},
        {"v1.2", "v1.2"},
        {std::string(100, 'x'), std::string(64, 'x')},
        // Cut before a two-byte character that would not fit whole.
        {std::string(63, 'x') + "\xc5\x82", std::string(63, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        EXPECT_EQ(SanitizeAtrViewPageName(c.Page), c.Name);
    }

    TAtariBinaryImportCandidate page;
    page.Format = TAtariBinaryImportFormat::aifAtrView;
    page.AtrViewPageName = "/..\x07";
    EXPECT_EQ(AtariImportScreenName("dir/scene.atr", page), "scene");
    page.AtrViewPageName = "Title/..";
    EXPECT_EQ(AtariImportScreenName("dir/scene.atr", page), "Title");
    page.Format = TAtariBinaryImportFormat::aifGr8;
    EXPECT_EQ(AtariImportScreenName("dir/.gr8", page), "");
}

TEST(MainExchangeCommands, PayloadSizeIsCheckedBeforeTheScreenIsBuilt)
{
    struct Case {
        const char* Name;
        std::int32_t Width;
        std::int32_t Height;
        std::size_t Bytes;
        bool Valid;
    };
    const Case cases[] = {
        {"fits", 320, 192, 40 * 192, true},
        {"one byte short", 320, 192, 40 * 192 - 1, false},
        {"no width", 0, 192, 0, false},
        {"too wide", 2056, 1, 257, false},
        {"too high", 8, 2049, 2049, false},
        {"largest", 2048, 2048, 2048 * 256, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TAtariImportPayload payload;
        payload.GraphicsMode = TAtariGraphicsMode::agmMonoHires;
        payload.Width = c.Width;
        payload.Height = c.Height;
        payload.PackedPixels.assign(c.Bytes, 0x81);
        if (c.Valid) {
            EXPECT_EQ(BuildStagedScreen(payload, "s", 8, 8)->Image().Width(), c.Width);
        } else {
            EXPECT_THROW(BuildStagedScreen(payload, "s", 8, 8), EAtariBinaryImportError);
        }
    }
}

// A bound 320 x 192 session of one screen with a step to undo and one to redo.
class ExchangeCommandsTest : public ::testing::Test {
protected:
    ExchangeCommandsTest()
    {
        Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran 1");
        Session.Image().SetPixel(1, 1, 1);
        Session.PushUndoStep("a");
        Session.PushUndoStep("b");
        Session.RedoManager().PushWithRegion(Session.LiveDocument(), TUndoPushOptions());
    }

    TMainExchangeUiPort Port()
    {
        TMainExchangeUiPort ui;
        ui.ApplySessionChange = [this](const TEditorSessionChange&) { ++Applied; };
        ui.CaptureActiveScreen = [this] {
            std::vector<std::uint32_t> changed;
            Session.ActiveScreenContext().CaptureBoundScreen(&changed);
        };
        // The first reading into a new screen, taken without the dialog's check.
        ui.ExecuteAtariImportDialog = [](const std::string& AFile, const std::vector<std::uint8_t>& AData,
                                         const TAtariBinaryImportCandidates& ACandidates, const auto&,
                                         TAtariImportChoice& AChoice) {
            AChoice = {AFile, AData, ACandidates.front(), false};
            return true;
        };
        return ui;
    }

    fs::path WriteGr8(const std::string& AName)
    {
        const fs::path file = Folder / AName;
        std::ofstream(file, std::ios::binary) << std::string(40 * 192, '\x0F');
        return file;
    }

    TEditorSession Session{320, 192};
    TAtariPalette Palette;
    test::TTestFolder Folder;
    int Applied = 0;
};

TEST_F(ExchangeCommandsTest, AnImportFailingAfterItsUndoStepLeavesSessionAndHistoryAsTheyWere)
{
    TMainExchangeUiPort ui = Port();
    ui.OpenScreen = [](std::uint32_t) { throw Exception("open failed"); };
    TMainExchangeCommands commands(&Session, &Palette, ui);
    ASSERT_FALSE(Session.Modified());
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { commands.ImportAtariBinaryFile(WriteGr8("pic.gr8").string()); },
                                         "open failed"));
    // The screen was added before the failure: the modified flag goes back with it.
    EXPECT_FALSE(Session.Modified());
    EXPECT_EQ(Session.ActiveScreenContext().Project().ScreenCount(), 1);
    EXPECT_EQ(Session.Image().Width(), 320);
    EXPECT_EQ(Session.Image().GetPixel(1, 1), 1);
    EXPECT_EQ(Session.UndoManager().Count(), 2);
    EXPECT_EQ(Session.RedoManager().Count(), 1);
    EXPECT_GT(Applied, 0);

    // The same import with a screen to open goes through and drops the redo step.
    ui.OpenScreen = [this](std::uint32_t AId) { Session.ActiveScreenContext().ActivateBoundScreen(AId); };
    TMainExchangeCommands working(&Session, &Palette, ui);
    working.ImportAtariBinaryFile(WriteGr8("pic.gr8").string());
    ASSERT_EQ(Session.ActiveScreenContext().Project().ScreenCount(), 2);
    EXPECT_EQ(Session.ActiveScreenContext().ActiveScreen()->Name(), "pic");
    EXPECT_EQ(Session.UndoManager().Count(), 3);
    EXPECT_EQ(Session.RedoManager().Count(), 0);
}

// With the project 36,864 pixels short of what its file holds, an import that would add more
// (a new screen, a larger picture) is refused, with the file's message, and leaves the project,
// the picture, the history and the modified flag as they were; one that fits goes.
TEST_F(ExchangeCommandsTest, AnImportAfterWhichTheProjectCouldNotBeSavedIsRefused)
{
    TScreenWorldProject& project = Session.ActiveScreenContext().Project();
    for (int i = 0; i < 15; ++i) project.AddScreen("Duzy", 2048, 2048);
    project.AddScreen("Prawie", 2048, 2000);
    ASSERT_EQ(MeasureProjectFile(Session).ScreenPixels, ProjectMaxScreenPixels - 36864);
    ASSERT_FALSE(Session.Modified());
    Session.SetGraphicsMode(TAtariGraphicsMode::agmMonoHires);
    int height = 0;
    TMainExchangeUiPort ui = Port();
    ui.OpenScreen = [this](std::uint32_t AId) { Session.ActiveScreenContext().ActivateBoundScreen(AId); };
    ui.QueryWidthText = [] { return std::string("320"); };
    ui.QueryHeightText = [&height] { return std::to_string(height); };
    TMainExchangeCommands commands(&Session, &Palette, ui);
    const fs::path raw = Folder / "pic.raw";
    const auto writeRaw = [&raw](int AHeight) {
        std::ofstream(raw, std::ios::binary) << std::string(40 * AHeight, 'x');
    };
    const auto refused = [](const char* AStep, std::int64_t AAdds) {
        return Format("Krok \"%s\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                      "Piksele ekranow: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                      {AStep, AppNumberText(ProjectMaxScreenPixels), AppNumberText(36864), AppNumberText(AAdds)});
    };

    // A 320 x 192 screen is 61,440 pixels; a 320 x 320 picture adds 40,960.
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { commands.ImportAtariBinaryFile(WriteGr8("pic.gr8").string()); },
                                         refused("Import danych Atari", 61440)));
    height = 320;
    writeRaw(height);
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { commands.ImportPackedFile(raw.string()); },
                                         refused("Import danych", 40960)));
    EXPECT_EQ(project.ScreenCount(), 17);
    EXPECT_EQ(Session.Image().Height(), 192);
    EXPECT_EQ(Session.Image().GetPixel(1, 1), 1);
    EXPECT_EQ(Session.UndoManager().Count(), 2);
    EXPECT_EQ(Session.RedoManager().Count(), 1);
    EXPECT_FALSE(Session.Modified());

    // 320 x 300 adds 34,560.
    height = 300;
    writeRaw(height);
    commands.ImportPackedFile(raw.string());
    EXPECT_EQ(Session.Image().Height(), 300);
    EXPECT_EQ(Session.UndoManager().Count(), 3);
}

// The character files draw 8 pixels a cell in hires and 4 in the other character modes. A set whose
// picture the project file could not hold (2400 pixels a side) is refused by its manifest alone:
// its data files, a screen file cut short and no sets, are never read, and the session, the
// history and the modified flag stay as they were. 256 hires columns are 2048 pixels and import.
TEST_F(ExchangeCommandsTest, ACharacterFileSetLargerThanAPictureIsRefusedBeforeItsCellsAreRead)
{
    using enum TAtariGraphicsMode;
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        int Columns;
        int Rows;
        int Side; // of the refused picture; 0 when it imports
    };
    const Case cases[] = {
        {"300 hires columns", agmHiresChar, 300, 4, 2400},
        {"600 columns of four pixels", agmFiveColorChar, 600, 4, 2400},
        {"300 rows", agmHiresChar, 4, 300, 2400},
        {"256 hires columns", agmHiresChar, 256, 4, 0},
    };
    TMainExchangeCommands commands(&Session, &Palette, Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Folder / "level.chrmeta";
        if (c.Side != 0) {
            std::ofstream(file, std::ios::binary)
                << "format=OrvikChar\r\nscreen=level.scr\r\ncharset=level.fnt\r\ncharmap=level.charmap\r\nwidth="
                << c.Columns << "\r\nheight=" << c.Rows << "\r\ncharset_count=1\r\ngraphics_mode="
                << GetAtariGraphicsModeInfo(c.Mode).Key << "\r\n";
            std::ofstream(Folder / "level.scr", std::ios::binary) << "abc";
            const std::int32_t width = c.Columns * CharacterCellWidth(c.Mode);
            const std::int32_t height = c.Rows * 8;
            const std::string message = Format(
                "Pliki znakowe opisuja ekran %dx%d znakow, czyli obraz %dx%d pikseli.\n"
                "Krok \"Import plikow znakowych\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                "Bok obrazu w pikselach: limit pliku %s, po kroku %s.",
                {c.Columns, c.Rows, width, height, AppNumberText(2048), AppNumberText(c.Side)});
            EXPECT_TRUE(ThrowsMessage<Exception>([&] { commands.ImportCharacterFile(file.string()); }, message));
            EXPECT_EQ(Session.Image().Width(), 320);
            EXPECT_EQ(Session.Image().Height(), 192);
            EXPECT_EQ(Session.Image().GetPixel(1, 1), 1);
            EXPECT_EQ(Session.UndoManager().Count(), 2);
            EXPECT_EQ(Session.RedoManager().Count(), 1);
            EXPECT_FALSE(Session.Modified());
            continue;
        }
        TCharacterDocument document;
        document.SetGraphicsMode(c.Mode);
        document.AddCharacterSet().SetByte(8, 0xFF);
        document.Screen().Resize(c.Columns, c.Rows);
        document.Screen().SetCell(c.Columns - 1, 0, 1);
        ExportCharacterModeFiles(file, &document);
        commands.ImportCharacterFile(file.string());
        EXPECT_EQ(Session.Image().Width(), 2048);
        EXPECT_EQ(Session.Image().Height(), 32);
        EXPECT_EQ(Session.Image().GetPixel(2047, 0), 1);
        EXPECT_EQ(Session.UndoManager().Count(), 3);
    }
}

TEST_F(ExchangeCommandsTest, AnUnrecognisedFileFailsBeforeTheDialog)
{
    TMainExchangeUiPort ui = Port();
    int dialogs = 0;
    ui.ExecuteAtariImportDialog = [&](auto&&...) { return ++dialogs, false; };
    TMainExchangeCommands commands(&Session, &Palette, ui);
    const fs::path file = Folder / "odd.gr8";
    std::ofstream(file, std::ios::binary) << "abc";
    EXPECT_TRUE(ThrowsMessage<EAtariBinaryImportError>([&] { commands.ImportAtariBinaryFile(file.string()); },
                                                       "Nie mozna rozpoznac geometrii ani profilu pliku Atari."));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Session.UndoManager().Count(), 2);
}

} // namespace
} // namespace orvik::main_exchange_commands_tests

namespace orvik::main_exchange_commands_tests {
namespace {

// Raw data read into a character screen becomes its characters; a mask changes the picture, and
// so the characters, only when it comes in another size.
TEST_F(ExchangeCommandsTest, RawDataInACharacterModeIsTakenIntoTheCharacters)
{
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        bool Mask;
        int Width;
        std::size_t Bytes;
    };
    using enum TAtariGraphicsMode;
    const Case cases[] = {
        {"picture in characters", agmFiveColorChar, false, 160, 40 * 192},
        {"picture in hires characters", agmHiresChar, false, 320, 40 * 192},
        {"mask of the picture's size", agmFiveColorChar, true, 160, 20 * 192},
        {"mask of another size", agmFiveColorChar, true, 80, 10 * 192},
        {"picture in a bitmap mode", agmFourColorWide, false, 160, 40 * 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Session.SetGraphicsMode(c.Mode);
        Session.Image().Resize(c.Mode == agmHiresChar ? 320 : 160, 192, true);
        Session.Image().SetMaxPixelValue(MaxPixelValueForMode(c.Mode));
        Session.Image().SetPixel(5, 5, 1);
        Session.Mask().Resize(Session.Image().Width(), 192, true);
        TMainExchangeUiPort ui = Port();
        ui.SyncCharacterDocument = [this](bool) {
            BuildCharacterDocumentFromImage(&Session.Image(), Session.GraphicsMode(), Session.ColorRegisters(),
                                            &Session.CharacterDocument());
        };
        // The characters of the picture before the import; a bitmap mode has none.
        Session.CharacterDocument().Clear();
        if (GetAtariGraphicsModeInfo(c.Mode).CharacterMode) ui.SyncCharacterDocument(true);
        ui.QueryWidthText = [&c] { return std::to_string(c.Width); };
        ui.QueryHeightText = [] { return std::string("192"); };
        TMainExchangeCommands commands(&Session, &Palette, ui);
        const fs::path file = Folder / (c.Mask ? "pic.msk" : "pic.2bpp");
        std::ofstream(file, std::ios::binary) << std::string(c.Bytes, '\x36');
        if (c.Mask)
            commands.ImportMaskFile(file.string());
        else
            commands.ImportPackedFile(file.string());
        ASSERT_EQ(Session.Image().Width(), c.Width);
        if (!GetAtariGraphicsModeInfo(c.Mode).CharacterMode) {
            EXPECT_EQ(Session.CharacterDocument().CharacterSetCount(), 0);
            continue;
        }
        TPixelImage characters(1, 1);
        CharacterDocumentToImage(&Session.CharacterDocument(), &characters);
        EXPECT_EQ(characters.SnapshotPixels(), Session.Image().SnapshotPixels());
    }
}

// Data that no characters can hold is refused whole: the picture, its characters and the history
// stay as they were.
TEST_F(ExchangeCommandsTest, RawDataTheCharactersCannotHoldIsRefused)
{
    Session.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Session.Image().Resize(160, 192, true);
    Session.Image().SetPixel(5, 5, 1);
    Session.Mask().Resize(160, 192, true);
    TMainExchangeUiPort ui = Port();
    ui.SyncCharacterDocument = [this](bool) {
        BuildCharacterDocumentFromImage(&Session.Image(), Session.GraphicsMode(), Session.ColorRegisters(),
                                        &Session.CharacterDocument());
    };
    ui.SyncCharacterDocument(true);
    ui.QueryWidthText = [] { return std::string("162"); };
    ui.QueryHeightText = [] { return std::string("192"); };
    TMainExchangeCommands commands(&Session, &Palette, ui);
    const fs::path file = Folder / "pic.2bpp";
    std::ofstream(file, std::ios::binary) << std::string(41 * 192, '\x36');
    const std::vector<std::uint8_t> picture = Session.Image().SnapshotPixels();
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { commands.ImportPackedFile(file.string()); },
                                         "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 4."));
    EXPECT_EQ(Session.Image().SnapshotPixels(), picture);
    TPixelImage characters(1, 1);
    CharacterDocumentToImage(&Session.CharacterDocument(), &characters);
    EXPECT_EQ(characters.SnapshotPixels(), picture);
    EXPECT_EQ(Session.UndoManager().Count(), 2);
    EXPECT_EQ(Session.RedoManager().Count(), 1);
}

} // namespace
} // namespace orvik::main_exchange_commands_tests

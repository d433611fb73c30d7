// A picture that reaches a character screen by any road is taken into its characters, as a drawn
// one is: the status line and the character preview count them, and a visit to the screen layout
// view and back leaves the picture, its characters and the history as the road left them.
#include "MainFormFixture.h"

#include "canvas/MainCanvasController.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "exchange/PngPictureExport.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "platform/TestFolder.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_character_roads_tests {
namespace {

namespace fs = std::filesystem;
using enum TEditorWorkspaceState;

// What a person can see of the picture and its characters.
struct TSeen {
    std::vector<std::uint8_t> Picture;
    // The picture drawn back from the characters.
    std::vector<std::uint8_t> FromCharacters;
    int Sets = 0;
    int Used = 0;
    int UndoCount = 0;
    // The character counts of the status line and the sets of the preview's.
    std::string Status;
    std::string PreviewStatus;

    bool operator==(const TSeen&) const = default;
};

void PrintTo(const TSeen& ASeen, std::ostream* AOut)
{
    *AOut << "picture " << (ASeen.Picture == ASeen.FromCharacters ? "=" : "!=") << " characters, " << ASeen.Sets
          << " sets, " << ASeen.Used << " used, undo " << ASeen.UndoCount << ", status \"" << ASeen.Status
          << "\", preview \"" << ASeen.PreviewStatus << "\"";
}

class MainFormCharacterRoadTest;

struct TRoad {
    const char* Name;
    std::function<void(MainFormCharacterRoadTest&)> Go;
};

void PrintTo(const TRoad& ARoad, std::ostream* AOut) { *AOut << ARoad.Name; }

class MainFormCharacterRoadTest : public test::TMainFormFixture, public ::testing::WithParamInterface<TRoad> {
public:
    MainFormCharacterRoadTest()
    {
        Form->SetFileDialogRunner([this](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
            AResult.Accepted = true;
            AResult.FileNames = {Opened.string()};
            return true;
        });
        // The PC picture dialog takes its defaults; boxes are noted and accepted.
        Answer = std::make_unique<TModalAnswer>([this](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                Boxes.push_back(box->text().toStdString());
                box->accept();
            } else if (auto* ok = AWindow.findChild<QPushButton*>(QStringLiteral("PcImportOkButton"))) {
                ok->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) {
                dialog->reject();
            }
        });
    }

    void Line(int AX1, int AY1, int AX2, int AY2)
    {
        ClickButton(TIconButtonId::ibToolLine);
        Drag(At(AX1, AY1), At(AX2, AY2));
    }

    void Open(const fs::path& AFile)
    {
        Opened = AFile;
        WaitForGuard();
        Key(Qt::Key_F3);
    }

    // A raw 160 x 192 dump of four-colour pixels, another pattern in each cell column.
    fs::path Dump()
    {
        const fs::path file = Folder.Path() / "pic.2bpp";
        std::string bytes;
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 40; ++x) bytes.push_back(static_cast<char>((x * 37 + (y % 8) * 11) & 0xFF));
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // A PC picture of the screen's size: white blocks on black.
    fs::path Png()
    {
        const fs::path file = Folder.Path() / "pic.png";
        TRgbImage picture(160, 192, 0xFF000000u);
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 160; ++x)
                if ((x / 8 + y / 16) % 3 == 0) picture.Row(y)[x] = 0xFFFFFFFFu;
        const std::vector<std::uint8_t> png = EncodePngPicture(picture);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return file;
    }

    // The part of a status line that starts with AStart, up to the next separator.
    static std::string Part(const std::string& ALine, const std::string& AStart)
    {
        const std::size_t start = ALine.find(AStart);
        if (start == std::string::npos) return {};
        return ALine.substr(start, ALine.find(" | ", start) - start);
    }

    void VisitLayout()
    {
        ClickButton(TIconButtonId::ibScreenLayoutView);
        ASSERT_EQ(Form->WorkspaceState().State(), ewsScreenLayout);
        ClickButton(TIconButtonId::ibScreenGraphicsView);
        ASSERT_EQ(Form->WorkspaceState().State(), ewsGraphics);
    }

    TSeen Now()
    {
        QApplication::processEvents();
        TEditorSession& session = Form->Session();
        TSeen seen;
        seen.Picture = session.Image().SnapshotPixels();
        TCharacterDocument characters;
        characters.Assign(&session.CharacterDocument());
        TPixelImage drawn(1, 1);
        CharacterDocumentToImage(&characters, &drawn);
        seen.FromCharacters = drawn.SnapshotPixels();
        seen.Sets = characters.CharacterSetCount();
        for (int i = 0; i < seen.Sets; ++i) seen.Used += characters.GetCharacterSet(i).Count();
        seen.UndoCount = session.UndoManager().Count();
        seen.Status = Part(Form->StatusText(), "Znaki: ");
        if (TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow())
            if (auto* label = preview->Form()->findChild<QLabel*>(QStringLiteral("CharacterPreviewStatusBar")))
                seen.PreviewStatus = Part(label->text().toStdString(), "Zestawy: ");
        return seen;
    }

    test::TTestFolder Folder;
    fs::path Opened;
    std::vector<std::string> Boxes;
    std::unique_ptr<TModalAnswer> Answer;
};

// A five-colour character screen whose layout view has been seen once (the first visit makes the
// default tile, one step of its own), with a line drawn on it; then the road, and the character
// preview opened. The picture the road leaves is in the characters, the status line and the
// preview count them, and the layout view and back changes none of it.
TEST_P(MainFormCharacterRoadTest, ThePictureIsTakenIntoItsCharactersAndStaysAfterALayoutVisit)
{
    TNewImageOptions options;
    options.Width = 160;
    options.Height = 192;
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    Form->NewDocument(options);
    VisitLayout();
    Line(2, 10, 40, 30);
    const TSeen line = Now();

    GetParam().Go(*this);
    WaitForGuard();
    Key(Qt::Key_F8);
    ASSERT_NE(Form->CharacterPreviewWindow(), nullptr);
    const TSeen after = Now();
    ASSERT_NE(after.Picture, line.Picture) << "the road changed nothing";
    EXPECT_EQ(after.FromCharacters, after.Picture);
    EXPECT_EQ(after.Status, "Znaki: " + std::to_string(after.Sets) + " zest., " + std::to_string(after.Used) +
                                " uzyt., bit7: 0");
    EXPECT_EQ(after.PreviewStatus, "Zestawy: " + std::to_string(after.Sets));

    VisitLayout();
    EXPECT_EQ(Now(), after);
    for (const std::string& box : Boxes) EXPECT_EQ(box.rfind("Import PC do trybu znakowego", 0), 0u) << box;
}

const TRoad Roads[] = {
    {"AtariData", [](MainFormCharacterRoadTest& T) { T.Open(T.Dump()); }},
    {"PcPicture", [](MainFormCharacterRoadTest& T) { T.Open(T.Png()); }},
    {"Paste",
     [](MainFormCharacterRoadTest& T) {
         T.ClickButton(TIconButtonId::ibToolSelect);
         T.Drag(T.At(0, 8), T.At(24, 24));
         EXPECT_TRUE(T.Form->MainCanvas().GetHasSelection());
         T.Key(Qt::Key_C, Qt::ControlModifier);
         T.Key(Qt::Key_V, Qt::ControlModifier);
         EXPECT_TRUE(T.Form->MainCanvas().PastePreviewActive());
         T.WaitForGuard();
         // Off the cell grid, so the pasted cells are new characters.
         QTest::mouseMove(T.Canvas(), T.At(101, 123));
         QTest::mouseClick(T.Canvas(), Qt::LeftButton, Qt::NoModifier, T.At(101, 123));
     }},
    {"Undo",
     [](MainFormCharacterRoadTest& T) {
         T.Open(T.Dump());
         T.Line(0, 100, 150, 180);
         T.Key(Qt::Key_Z, Qt::ControlModifier);
     }},
    {"Redo",
     [](MainFormCharacterRoadTest& T) {
         T.Open(T.Dump());
         T.Key(Qt::Key_Z, Qt::ControlModifier);
         T.Key(Qt::Key_Y, Qt::ControlModifier);
     }},
};

INSTANTIATE_TEST_SUITE_P(Roads, MainFormCharacterRoadTest, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<TRoad>& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
} // namespace orvik::main_form_character_roads_tests

// Where the dialogs of the real main window open: each through its own command, answered by the
// modal runner, in each style. The main window is smaller than the screen and away from its
// centre, so that a dialog centred on it and one centred on the screen are told apart.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "characters/ui/CharacterPreviewEvents.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "characters/ui/CharacterStudioForm.h"
#include "exchange/PngPictureExport.h"
#include "exchange/ui/AtariExportDialog.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/EditorSession.h"
#include "platform/IniFile.h"
#include "platform/TestFolder.h"
#include "shell/RetroLook.h"
#include "shell/WorkWindowDocking.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/VisualStyles.h"
#include "support/DoubleClick.h"
#include "support/ModalAnswer.h"
#include "texttool/ui/TextToolWindow.h"
#include "workspaces/TileMapCellCommands.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/ui/MapListWindow.h"
#include "workspaces/ui/TilePreviewWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orvik::main_form_dialog_placement_tests {
namespace {

namespace fs = std::filesystem;

// Rounding of odd sizes.
constexpr int Tolerance = 2;

std::string Text(const QRect& r)
{
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

// Where a window of that size lies centred on the target, moved onto the screen's area as far as it
// fits.
QRect Centred(const QSize& size, const QRect& target, const QRect& area)
{
    const auto fit = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return {fit(target.x() + (target.width() - size.width()) / 2, size.width(), area.x(), area.width()),
            fit(target.y() + (target.height() - size.height()) / 2, size.height(), area.y(), area.height()),
            size.width(), size.height()};
}

// The style is chosen before the main window is made, as the program does at start.
struct TStyleOfTheTest {
    TStyleOfTheTest() { SetActiveAppStyle(::testing::WithParamInterface<std::string>::GetParam()); }
    ~TStyleOfTheTest() { SetActiveAppStyle(SystemStyleName); }
};

class MainFormDialogPlacementTest : private TStyleOfTheTest,
                                    public test::TMainFormFixture,
                                    public ::testing::WithParamInterface<std::string> {
protected:
    MainFormDialogPlacementTest()
    {
        const QRect area = Area();
        const QPoint centre = area.center() + QPoint(12, 40);
        Form->resize(std::min(720, area.width() - 60), std::min(640, area.height() - 100));
        Form->move(centre - QPoint(Form->frameGeometry().width() / 2, Form->frameGeometry().height() / 2));
        QCoreApplication::processEvents();
    }

    QRect Area() const { return Form->screen()->availableGeometry(); }
    TSpeedButton* Button(TIconButtonId AId) const { return Form->UiShell().GetButton(AId); }

    // A five-colour character picture, its preview shown by F8 and a double click on a character:
    // the Character Studio opens.
    TCharacterStudioForm* OpenStudio()
    {
        Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        Form->UpdateModeSpecificControls();
        QTest::keyClick(Form->UiControls().ScrollBox, Qt::Key_F8);
        TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow();
        if (preview == nullptr) return nullptr;
        auto* grid = preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox");
        const TRect r = preview->Events()->Geometry().ImageRect(1);
        const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        test::DoubleClickAt(grid, at);
        return preview->ContentControl()->findChild<TCharacterStudioForm*>("CharacterStudioForm");
    }
    // The text tool chosen by its icon: its window shows.
    QWidget* OpenTextTool()
    {
        // A modal window before holds the canvas's mouse for a moment.
        if (!QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000)) return nullptr;
        QTest::mouseClick(Button(TIconButtonId::ibToolText), Qt::LeftButton);
        return Form->TextToolWindow() != nullptr ? Form->TextToolWindow()->Form() : nullptr;
    }

    test::TTestFolder Folder;
};

// Where a window showed, and what it was centred on by its Part.
struct TShown {
    QRect Frame;
    QRect OwnerFrame; // of the window's owner, the nearest shown window it belongs to
    bool OwnedByMainWindow = false;
    bool OnMainScreen = false;
};

TShown Measure(QWidget& AWindow, const QWidget& AMain)
{
    TShown shown{AWindow.frameGeometry(), {}, false, AWindow.screen() == AMain.screen()};
    QWidget* owner = AWindow.parentWidget() != nullptr ? AWindow.parentWidget()->window() : nullptr;
    while (owner != nullptr && !owner->isVisible())
        owner = owner->parentWidget() != nullptr ? owner->parentWidget()->window() : nullptr;
    if (owner != nullptr) shown.OwnerFrame = owner->frameGeometry();
    shown.OwnedByMainWindow = owner == &AMain;
    return shown;
}

void Leave(QWidget& AWindow)
{
    if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
    else AWindow.close();
}

QString NameOf(const QWidget& AWindow)
{
    return AWindow.objectName().isEmpty() ? AWindow.windowTitle() : AWindow.objectName();
}

// A small picture in a PNG file's bytes.
std::string Png()
{
    const std::vector<std::uint8_t> png = EncodePngPicture(TRgbImage(16, 8, 0xFF2040A0u));
    return std::string(png.begin(), png.end());
}

void WriteFile(const fs::path& AFile, const std::string& ABytes) { std::ofstream(AFile, std::ios::binary) << ABytes; }

TEST_P(MainFormDialogPlacementTest, DialogsOpenCentredOnTheirOwnerOrTheScreenAsTheirPartsSay)
{
    // What the window is centred on: its owner (the main window or another window) or the screen.
    enum TOn { MainWindow, OtherWindow, Screen };
    struct Case {
        const char* Name; // object name, else caption
        // Puts the main window where the command is at hand.
        std::function<void()> Prepare;
        // The command; a window that runs a loop of its own, not the modal runner's, is answered
        // by the function it is given.
        std::function<void(const std::function<void(QWidget&)>& AAnswer)> Open;
        // The button pressed in a window that comes first (a popup, the dialog that owns this one).
        const char* Via;
        TOn On;
    };
    const auto click = [this](TIconButtonId AId, Qt::MouseButton AButton = Qt::LeftButton) {
        return [this, AId, AButton](const auto&) { QTest::mouseClick(Button(AId), AButton); };
    };
    const auto key = [this](Qt::Key AKey) {
        return [this, AKey](const auto&) { QTest::keyClick(Form->UiControls().ScrollBox, AKey); };
    };
    // The program's file dialog hands over the file; the dialog that the file asks for follows.
    const auto file = [this](const std::string& AName, const std::string& ABytes) {
        return [this, AName, ABytes] {
            const fs::path path = Folder / AName;
            if (!ABytes.empty()) WriteFile(path, ABytes);
            Form->SetFileDialogRunner([path](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
                AResult.Accepted = true;
                AResult.FileNames = {path.string()};
                return true;
            });
        };
    };
    // The map editor, with its first tile set, tile and map, and the tile and map windows.
    const auto mapEditor = [this] {
        if (Form->WorkspaceState().State() == TEditorWorkspaceState::ewsMap) return;
        Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        Form->TileMapFeature().ToggleMapEditor();
    };
    const auto tileButton = [this](const char* AName) {
        return [this, AName](const auto&) {
            QTest::mouseClick(Form->TilePreviewWindow()->Form()->findChild<QWidget*>(AName), Qt::LeftButton);
        };
    };
    const auto mapMenu = [this](int AItem) {
        return [this, AItem](const auto&) {
            Form->MapListWindow()->Form()->findChild<QMenu*>("MapListOptionsMenu")->actions().at(AItem)->trigger();
        };
    };
    const auto mapEditorWithCopy = [this, mapEditor] {
        mapEditor();
        Form->TileMapFeature().CellCommands().SetActiveGridSelection(TRect{1, 1, 4, 3});
        QTest::keyClick(Form->UiControls().ScrollBox, Qt::Key_C, Qt::ControlModifier);
    };
    const std::string picture(40 * 192, '\x1B');
    const std::vector<Case> cases = {
        {"Nowy obraz", nullptr, click(TIconButtonId::ibNew), nullptr, MainWindow},
        {"Rozmiar plotna", nullptr, click(TIconButtonId::ibResizeCanvas), nullptr, MainWindow},
        {"RemapColorsDialog", nullptr, click(TIconButtonId::ibRemapColors), nullptr, MainWindow},
        {"GtiaRegistersDialog", nullptr, click(TIconButtonId::ibGtiaRegisters), nullptr, MainWindow},
        {"Wybierz kolor Atari", nullptr, click(TIconButtonId::ibGtiaRegisters), "RegisterPickButton5", OtherWindow},
        {"SettingsWindow", nullptr, click(TIconButtonId::ibSettings), nullptr, MainWindow},
        {"AboutBoxForm", nullptr, click(TIconButtonId::ibAbout), nullptr, Screen},
        {"OrvFileDialogForm", nullptr, key(Qt::Key_F3), nullptr, MainWindow},
        {"AtariDataImportDialog", file("pic.mic", picture), key(Qt::Key_F3), nullptr, MainWindow},
        {"PcImageImportDialog", file("pic.png", Png()), key(Qt::Key_F3), nullptr, MainWindow},
        {"SprImportDialog", file("tiles.spr", std::string(2048, '\0')), key(Qt::Key_F3), nullptr, MainWindow},
        {"XexExportDialog", file("out.xex", ""), key(Qt::Key_F4), nullptr, MainWindow},
        {"AtariDataExportForm", nullptr,
         [this](const std::function<void(QWidget&)>& AAnswer) {
             QTimer::singleShot(0, Form.get(), [this, AAnswer] {
                 if (auto* dialog = Form->findChild<TAtariDataExportForm*>(); dialog != nullptr && dialog->isVisible())
                     AAnswer(*dialog);
             });
             QTest::mouseClick(Button(TIconButtonId::ibSave), Qt::RightButton);
         },
         nullptr, MainWindow},
        {"NewScreenDialog", nullptr, click(TIconButtonId::ibScreenList, Qt::RightButton), "TButton_0", MainWindow},
        {"WorldMapDefinitionDialog", nullptr, click(TIconButtonId::ibMapEditor, Qt::RightButton), "TButton_6",
         MainWindow},
        {"BrushLibraryEditor", nullptr, click(TIconButtonId::ibToolBrush, Qt::RightButton), "BrushLibraryEditButton",
         OtherWindow},
        // Work windows, which stay open beside the main window.
        {"CharacterStudioForm", nullptr,
         [this](const std::function<void(QWidget&)>& AAnswer) {
             if (QWidget* studio = OpenStudio(); studio != nullptr && studio->isVisible()) AAnswer(*studio);
         },
         nullptr, OtherWindow},
        {"TextToolForm", nullptr,
         [this](const std::function<void(QWidget&)>& AAnswer) {
             if (QWidget* window = OpenTextTool(); window != nullptr && window->isVisible()) AAnswer(*window);
             // The tool ends, as the next commands expect.
             QTest::keyClick(Form->TextToolInput(), Qt::Key_Escape);
         },
         nullptr, MainWindow},
        {"NewTileDialog", mapEditor, tileButton("AddTileButton"), nullptr, OtherWindow},
        {"ResizeTileDialog", mapEditor, tileButton("ResizeTileButton"), nullptr, OtherWindow},
        {"NewMapDialog", mapEditor, mapMenu(0), nullptr, OtherWindow},
        {"ResizeMapDialog", mapEditor, mapMenu(3), nullptr, OtherWindow},
        {"CharacterPasteDialog", mapEditorWithCopy,
         [this](const auto&) { QTest::keyClick(Form->UiControls().ScrollBox, Qt::Key_V, Qt::ControlModifier); },
         nullptr, MainWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Prepare) c.Prepare();
        std::optional<TShown> shown;
        std::vector<std::string> others;
        const std::function<void(QWidget&)> answerWindow = [&](QWidget& AWindow) {
            if (NameOf(AWindow) == QString::fromUtf8(c.Name) && !shown) {
                shown = Measure(AWindow, *Form);
                return Leave(AWindow);
            }
            others.push_back(NameOf(AWindow).toStdString());
            if (auto* via = c.Via != nullptr ? AWindow.findChild<QAbstractButton*>(c.Via) : nullptr) via->click();
            if (AWindow.isVisible()) Leave(AWindow);
        };
        TModalAnswer answer(answerWindow);
        c.Open(answerWindow);
        ASSERT_TRUE(shown.has_value()) << "shown instead: " << testing::PrintToString(others);
        EXPECT_TRUE(shown->OnMainScreen);
        if (c.On != Screen) {
            EXPECT_EQ(shown->OwnedByMainWindow, c.On == MainWindow);
        }
        const QRect owner = c.On == Screen ? Area() : shown->OwnerFrame;
        const QRect expected = Centred(shown->Frame.size(), owner, Area());
        EXPECT_LE(std::abs(shown->Frame.x() - expected.x()), Tolerance)
            << "at " << Text(shown->Frame) << ", expected " << Text(expected) << ", owner " << Text(owner);
        EXPECT_LE(std::abs(shown->Frame.y() - expected.y()), Tolerance)
            << "at " << Text(shown->Frame) << ", expected " << Text(expected) << ", owner " << Text(owner);
    }
}

// A work window that keeps its place in the settings opens there, not centred.
TEST_P(MainFormDialogPlacementTest, WorkWindowsOpenWhereTheirSettingsKeptThem)
{
    // At the screen's left edge: the text tool is as wide as the offscreen screen.
    const QPoint kept = Area().topLeft() + QPoint(0, 24);
    TIniLines ini = TIniLines::LoadFromFile(Program.SettingsFile());
    const std::string left = std::to_string(kept.x());
    const std::string top = std::to_string(kept.y());
    ini.ReplaceSection("CharacterStudioWindow", {{"left", left}, {"top", top}, {"width", "760"}, {"height", "480"}});
    std::vector<TIniKeyValue> settings = ini.ReadSection("Settings");
    for (const char* suffix : {"left", "top", "width", "height"}) {
        const std::string key = WorkWindowSettingKey(TWorkWindowId::wwTextTool, suffix);
        settings.erase(std::remove_if(settings.begin(), settings.end(), [&](const auto& AValue) { return AValue.Key == key; }),
                       settings.end());
    }
    settings.push_back({WorkWindowSettingKey(TWorkWindowId::wwTextTool, "left"), left});
    settings.push_back({WorkWindowSettingKey(TWorkWindowId::wwTextTool, "top"), top});
    settings.push_back({WorkWindowSettingKey(TWorkWindowId::wwTextTool, "width"), "820"});
    settings.push_back({WorkWindowSettingKey(TWorkWindowId::wwTextTool, "height"), "294"});
    ini.ReplaceSection("Settings", settings);
    ini.SaveToFile(Program.SettingsFile());
    Form->WindowCoordinator().LoadPositions(Program.SettingsFile());

    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"Character Studio", [this] { return OpenStudio(); }},
        {"text tool", [this] { return OpenTextTool(); }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        QWidget* window = open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(window->x(), kept.x());
        EXPECT_EQ(window->y(), kept.y());
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, MainFormDialogPlacementTest,
                         ::testing::Values(std::string(SystemStyleName), std::string(RetroStyleName)),
                         [](const auto& AInfo) { return AInfo.param == SystemStyleName ? "System" : "Gem"; });

} // namespace
} // namespace orvik::main_form_dialog_placement_tests

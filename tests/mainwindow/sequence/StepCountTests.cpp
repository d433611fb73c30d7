// The counts the real main window makes before a step: each dialog or question that lets a step
// add to the project file counts what the saved file then grows by, and opening a screen (whose
// picture the file holds twice, at its top and in its screen) is held to the room left. The
// projects are brought within bytes of the most the reader opens by character screens beside
// what the step touches.
#include "mainwindow/ui/MainFormFixture.h"

#include "MemoryFolder.h"

#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "exchange/PngPictureExport.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/PixelImage.h"
#include "model/files/CharacterFileSet.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectFileVerdict.h"
#include "model/files/ScreenWorldFiles.h"
#include "model/files/TileSetFile.h"
#include "model/DialogAcceptCheck.h"
#include "platform/AppText.h"
#include "platform/CanvasSurface.h"
#include "platform/qt/AppEvents.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "support/ProjectFileTotalsPrinter.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/ui/MapListWindow.h"
#include "workspaces/ui/TilePreviewWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvik::step_count_tests {
namespace {

namespace fs = std::filesystem;
using enum TAtariGraphicsMode;

constexpr std::int64_t MostBytes = static_cast<std::int64_t>(ProjectFileMaxBytes);

using test::TMemoryFolder;

class StepCounts : public test::TMainFormFixture {
public:
    StepCounts()
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            const bool question = ABox.Buttons.Contains(TMsgDlgBtn::mbYes);
            if (ABox.DialogType == TMsgDlgType::mtError) Refusals.push_back(ABox.Text);
            return question ? mrYes : mrOk;
        });
        TAppEvents::Instance().SetModalShownHook([this](QWidget& AWindow) { Answer(AWindow); });
        Form->SetFileDialogRunner([this](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
            if (Files.empty()) return false;
            AResult.Accepted = true;
            AResult.FileNames = {Files.front().string()};
            Files.pop_front();
            return true;
        });
    }
    ~StepCounts() override
    {
        TAppEvents::Instance().SetModalShownHook({});
        Form->SetFileDialogRunner({});
    }

    TEditorSession& Session() const { return Form->Session(); }
    TScreenWorldProject& Screens() const { return Session().ActiveScreenContext().Project(); }
    std::uint32_t ActiveId() const { return Session().ActiveScreenContext().ActiveScreenId(); }
    std::int64_t FileBytes() const { return MeasureProjectFile(Session()).FileBytes; }

    void NewPicture(TAtariGraphicsMode AMode, int AWidth = 160, int AHeight = 192)
    {
        TNewImageOptions options;
        options.Width = AWidth;
        options.Height = AHeight;
        options.GraphicsMode = AMode;
        Form->NewDocument(options);
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }

    // Character screens of 2048 cells a row beside the project take the file to ARoom bytes short
    // of the most the reader opens; the description of the first makes up the rest (at least a
    // byte of it, so that a byte more room can be made). Their cells take no more memory than
    // they fill in the file. Returns that first screen.
    TScreenDocument& Ballast(std::int64_t ARoom)
    {
        constexpr std::int64_t Row = 2048 + 2;
        const std::int64_t target = MostBytes - ARoom;
        TScreenDocument* first = nullptr;
        for (std::int64_t left = target - FileBytes(); left > 4 * Row; left = target - FileBytes()) {
            TScreenDocument& screen = Screens().AddScreen("Balast", 8, 8);
            if (first == nullptr) first = &screen;
            screen.SetGraphicsMode(agmHiresChar);
            screen.CharacterDocument().AddCharacterSet();
            screen.CharacterDocument().Screen().Resize(
                2048, static_cast<int>(std::clamp<std::int64_t>(left / Row - 2, 1, 2048)));
        }
        first->SetDescription(std::string(static_cast<std::size_t>(target - FileBytes()), 'x'));
        EXPECT_EQ(FileBytes(), target);
        EXPECT_FALSE(first->Description().empty());
        return *first;
    }

    // The file the program's own save writes, in bytes.
    std::int64_t SavedBytes(const fs::path& AFile) const
    {
        Form->DocumentWorkflow().SaveProjectFile(AFile.string());
        return static_cast<std::int64_t>(fs::file_size(AFile));
    }

    // A dialog is answered by Enter, then its button Ok. One that stays open with a refusal, or
    // is shown again with it, is noted (with whether its entries are as typed) and cancelled.
    void Answer(QWidget& AWindow)
    {
        auto* dialog = qobject_cast<QDialog*>(&AWindow);
        if (dialog == nullptr || qobject_cast<QMessageBox*>(&AWindow) != nullptr) return;
        if (!Enter) return dialog->reject();
        if (Typed) {
            if (!Refusals.empty()) NoteRefusal(AWindow);
            return dialog->reject();
        }
        Enter(AWindow);
        Typed = Entries(AWindow);
        const std::size_t before = Refusals.size();
        if (auto* query = qobject_cast<QInputDialog*>(&AWindow)) query->accept();
        else QTest::mouseClick(AWindow.findChild<QAbstractButton*>(QString::fromLatin1(Ok)), Qt::LeftButton);
        if (Refusals.size() > before && dialog->isVisible()) {
            NoteRefusal(AWindow);
            dialog->reject();
        }
    }
    void NoteRefusal(QWidget& AWindow)
    {
        RefusedInDialog = true;
        // A size that fits, put into the size fields where there is one, is said with the refusal.
        std::map<std::string, std::string> now = Entries(AWindow);
        std::map<std::string, std::string> typed = *Typed;
        if (Refusals.back().find(DialogProposalNote()) != std::string::npos)
            for (auto* entries : {&now, &typed})
                std::erase_if(*entries, [](const auto& AEntry) {
                    return AEntry.first.find("Width") != std::string::npos ||
                           AEntry.first.find("Height") != std::string::npos ||
                           AEntry.first.find("Profile") != std::string::npos;
                });
        EntriesKept = now == typed;
    }
    static std::map<std::string, std::string> Entries(QWidget& AWindow)
    {
        std::map<std::string, std::string> entries;
        for (QLineEdit* edit : AWindow.findChildren<QLineEdit*>())
            entries[edit->objectName().toStdString()] = edit->text().toStdString();
        for (QComboBox* combo : AWindow.findChildren<QComboBox*>())
            entries[combo->objectName().toStdString()] = std::to_string(combo->currentIndex());
        if (auto* query = qobject_cast<QInputDialog*>(&AWindow)) entries["query"] = query->textValue().toStdString();
        return entries;
    }

    void Reset()
    {
        Typed.reset();
        Refusals.clear();
        RefusedInDialog = false;
        EntriesKept = false;
    }

    std::function<void(QWidget&)> Enter;
    const char* Ok = "OkButton";
    // The screen the step is about.
    std::uint32_t Target = 0;
    std::deque<fs::path> Files;
    std::vector<std::string> Refusals;
    // What Enter left in the dialog.
    std::optional<std::map<std::string, std::string>> Typed;
    bool RefusedInDialog = false;
    bool EntriesKept = false;
};

void Type(QWidget& AWindow, const char* AEdit, const QString& AText)
{
    auto* edit = AWindow.findChild<QLineEdit*>(QString::fromLatin1(AEdit));
    ASSERT_NE(edit, nullptr) << AEdit << " in " << AWindow.objectName().toStdString();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, AText);
}

std::function<void(QWidget&)> SizeEntries(int AWidth, int AHeight)
{
    return [=](QWidget& AWindow) {
        Type(AWindow, "WidthEdit", QString::number(AWidth));
        Type(AWindow, "HeightEdit", QString::number(AHeight));
    };
}

// A name of its own: the one proposed counts the screens.
std::function<void(QWidget&)> NamedSizeEntries(int AWidth, int AHeight)
{
    return [=](QWidget& AWindow) {
        Type(AWindow, "NameEdit", QStringLiteral("Nowy"));
        SizeEntries(AWidth, AHeight)(AWindow);
    };
}

// The name proposed with more typed after it, so that the name's own bytes are counted.
std::function<void(QWidget&)> LongerName()
{
    return [](QWidget& AWindow) {
        auto* query = qobject_cast<QInputDialog*>(&AWindow);
        query->setTextValue(query->textValue() + QStringLiteral(" o dluzszej nazwie"));
    };
}

void WriteFile(const fs::path& AFile, const std::vector<std::uint8_t>& ABytes)
{
    std::ofstream(AFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(ABytes.data()), static_cast<std::streamsize>(ABytes.size()));
}

// A step whose check comes before it changes anything.
struct TCountedStep {
    const char* Name;
    // The project the step starts from, beside the ballast; the folder for its files.
    std::function<void(StepCounts&, const TMemoryFolder&)> Prepare;
    // The step as a person takes it, its dialogs answered by the fixture's Enter.
    std::function<void(StepCounts&, const TMemoryFolder&)> Run;
    // Its refusal comes in a dialog that keeps what was typed (else before any dialog).
    bool InDialog = true;
};

// A tile set with a tile, shown and chosen in the tile preview.
void TileInPreview(StepCounts& T)
{
    T.Session().TileProject().AddTileSet("Zestaw").AddTile("Kafel", 3, 2, {});
    T.Form->TileMapFeature().ShowTilePreview();
    T.Form->TilePreviewWindow()->SelectTile(0, 0);
}

// A map of the tile project, shown and chosen in the map list.
void MapInList(StepCounts& T)
{
    T.Session().TileProject().AddMap("Plansza", TCharacterMapKind::cmkMap, 60, 40);
    T.Form->TileMapFeature().ShowMapList();
    T.Form->MapListWindow()->SelectMap(0);
}

// A screen of the project, not the open one, whose picture is far larger than the open one's.
void AddLargeScreen(StepCounts& T, TAtariGraphicsMode AMode = agmFourColorWide)
{
    TScreenDocument& screen = T.Form->Session().ActiveScreenContext().Project().AddScreen("Duzy", 1024, 512);
    screen.SetGraphicsMode(AMode);
    if (GetAtariGraphicsModeInfo(AMode).CharacterMode) {
        screen.CharacterDocument().AddCharacterSet();
        screen.CharacterDocument().Screen().Resize(1024 / CharacterCellWidth(AMode), 512 / 8);
    }
    T.Target = screen.Id();
}

// The canvas size dialog's entries: 320 x 200.
void CanvasSizeEntries(StepCounts& T)
{
    T.Ok = "CanvasSizeOkButton";
    T.Enter = [](QWidget& AWindow) {
        AWindow.findChild<TDimensionSpinEdit*>(QStringLiteral("CanvasWidthEdit"))->SetValuePixels(320);
        AWindow.findChild<TDimensionSpinEdit*>(QStringLiteral("CanvasHeightEdit"))->SetValuePixels(200);
    };
}

// Every pixel a colour of four at random: most character cells differ.
void Noise(TPixelImage& AImage)
{
    std::uint32_t noise = 7;
    for (std::int32_t i = 0; i < AImage.PixelCount(); ++i) {
        noise = noise * 1103515245u + 12345u;
        AImage.SetPixelByIndex(i, static_cast<std::uint8_t>((noise >> 16) % 4));
    }
}

std::function<void(QWidget&)> ModeEntry(TAtariGraphicsMode AMode)
{
    return [AMode](QWidget& AWindow) {
        AWindow.findChild<QComboBox*>(QStringLiteral("ModeCombo"))->setCurrentIndex(GraphicsModeListIndex(AMode));
    };
}

// A gradient of the open screen, over its first 150 lines.
void GradientOnOpenScreen(StepCounts& T)
{
    TDliAutomation& gradient = T.Session().ActiveScreenContext().ActiveScreen()->DliAutomations().Add(
        TDliAutomationKind::dakColorGradient, "Niebo");
    TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
    track.AddPoint(0, 2);
    track.AddPoint(150, 12);
}

// The DLI gradients window, shown.
QWidget& Gradients(StepCounts& T)
{
    T.Form->DliCoordinator().ShowGradients();
    return *T.Form->findChild<QWidget*>(QStringLiteral("DliGradientsWindow"));
}

// An entry of the gradients window's preset menu: the presets, then the table import.
void PresetMenuItem(StepCounts& T, int AIndex)
{
    const QList<QAction*> items =
        Gradients(T).findChild<QMenu*>(QStringLiteral("DliGradientPresetMenu"))->actions();
    items[AIndex < 0 ? items.size() + AIndex : AIndex]->trigger();
}

std::vector<TCountedStep> CountedSteps()
{
    return {
        {"OpenScreen", [](StepCounts& T, const TMemoryFolder&) { AddLargeScreen(T); },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->OpenScreen(T.Target); }, false},
        {"OpenCharacterScreenWithoutLayout",
         [](StepCounts& T, const TMemoryFolder&) { AddLargeScreen(T, agmFiveColorChar); },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->OpenScreen(T.Target); }, false},
        // The open screen deleted: the first other one, a large one, takes its place.
        {"DeleteOpenScreen",
         [](StepCounts& T, const TMemoryFolder&) {
             TScreenDocument& first = T.Screens().GetScreen(0);
             TScreenDocument& small = T.Screens().AddScreen("Maly", 160, 192);
             T.Session().ActiveScreenContext().ActivateBoundScreen(small.Id());
             first.Image().Resize(1024, 512, true);
             first.Mask().Resize(1024, 512, true);
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->DeleteScreen(T.ActiveId()); }, false},
        {"NewScreen", [](StepCounts& T, const TMemoryFolder&) { T.Enter = NamedSizeEntries(320, 96); },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->NewScreen(); }},
        {"NewCharacterScreen",
         [](StepCounts& T, const TMemoryFolder&) {
             T.NewPicture(agmFiveColorChar);
             T.Enter = NamedSizeEntries(320, 96);
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->NewScreen(); }},
        // A name longer than the one proposed: the name's query counts it.
        {"DuplicateScreen",
         [](StepCounts& T, const TMemoryFolder&) {
             AddLargeScreen(T, agmFiveColorChar);
             T.Enter = [](QWidget& AWindow) {
                 auto* query = qobject_cast<QInputDialog*>(&AWindow);
                 query->setTextValue(query->textValue() + QStringLiteral(" o dluzszej nazwie"));
             };
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->DuplicateScreen(T.Target); }},
        {"DuplicateOpenScreen",
         [](StepCounts& T, const TMemoryFolder&) {
             T.NewPicture(agmFiveColorChar, 320, 192);
             T.Enter = [](QWidget&) {};
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->DuplicateScreen(T.ActiveId()); }},
        {"LoadScreen",
         [](StepCounts&, const TMemoryFolder& AFolder) {
             TScreenWorldProject aside;
             TScreenDocument& screen = aside.AddScreen("Wczytany", 320, 200);
             screen.SetGraphicsMode(agmHiresChar);
             screen.CharacterDocument().AddCharacterSet();
             screen.CharacterDocument().Screen().Resize(40, 25);
             SaveScreenFile(AFolder / "ekran.orvscreen", &screen);
         },
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             T.Files = {AFolder / "ekran.orvscreen"};
             T.Form->ScreenFeature()->LoadScreen();
         },
         false},
        {"ScreenProperties", [](StepCounts& T, const TMemoryFolder&) { T.Enter = SizeEntries(320, 200); },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->EditScreenProperties(T.ActiveId()); }},
        // A longer name with a larger picture: the name is written twice, as the screen's and its
        // layout's.
        {"ScreenPropertiesOfCharacters",
         [](StepCounts& T, const TMemoryFolder&) {
             T.NewPicture(agmFiveColorChar);
             T.Enter = [](QWidget& AWindow) {
                 Type(AWindow, "NameEdit", QStringLiteral("Ekran o dluzszej nazwie"));
                 SizeEntries(320, 200)(AWindow);
             };
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->EditScreenProperties(T.ActiveId()); }},
        {"CanvasSize", [](StepCounts& T, const TMemoryFolder&) { CanvasSizeEntries(T); },
         [](StepCounts& T, const TMemoryFolder&) { T.ClickButton(TIconButtonId::ibResizeCanvas); }},
        {"CanvasSizeOfCharacters",
         [](StepCounts& T, const TMemoryFolder&) {
             T.NewPicture(agmFiveColorChar);
             CanvasSizeEntries(T);
         },
         [](StepCounts& T, const TMemoryFolder&) { T.ClickButton(TIconButtonId::ibResizeCanvas); }},
        // Noise the conversion makes sets of, written with the picture twice; out of the
        // characters the sets are dropped.
        {"ScreenPropertiesIntoCharacters",
         [](StepCounts& T, const TMemoryFolder&) {
             Noise(T.Session().Image());
             T.Enter = ModeEntry(agmFiveColorChar);
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->EditScreenProperties(T.ActiveId()); }},
        {"ScreenPropertiesOutOfCharacters",
         [](StepCounts& T, const TMemoryFolder&) {
             T.NewPicture(agmFiveColorChar);
             Noise(T.Session().Image());
             T.Form->SyncCharacterDocument(true);
             T.Enter = [](QWidget& AWindow) {
                 ModeEntry(agmFourColorWide)(AWindow);
                 SizeEntries(320, 200)(AWindow);
             };
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->EditScreenProperties(T.ActiveId()); }},
        {"NewWorldMap", [](StepCounts& T, const TMemoryFolder&) { T.Enter = SizeEntries(30, 20); },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcNew, 0);
         }},
        // A map with a description, copied under a longer name than the one proposed.
        {"DuplicateWorldMap",
         [](StepCounts& T, const TMemoryFolder&) {
             TWorldMap& map = T.Screens().AddMap("Swiat", 40, 30);
             map.SetDescription("Kraina na polnocy");
             T.Target = map.Id();
             T.Enter = [](QWidget& AWindow) {
                 auto* query = qobject_cast<QInputDialog*>(&AWindow);
                 query->setTextValue(query->textValue() + QStringLiteral(" o dluzszej nazwie"));
             };
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcDuplicate, T.Target);
         }},
        {"RenameScreen",
         [](StepCounts& T, const TMemoryFolder&) {
             AddLargeScreen(T);
             T.Enter = LongerName();
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->RenameScreen(T.Target); }},
        // A save captures the open character screen's layout under its name: the name is written
        // twice, also where the layout was captured under the name it had.
        {"RenameOpenCharacterScreen",
         [](StepCounts& T, const TMemoryFolder&) {
             T.NewPicture(agmFiveColorChar);
             T.Session().ActiveScreenContext().ActiveScreen()->CaptureCharacterLayout(&T.Session().CharacterDocument());
             T.Enter = LongerName();
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->ScreenFeature()->RenameScreen(T.ActiveId()); }},
        {"RenameWorldMap",
         [](StepCounts& T, const TMemoryFolder&) {
             T.Target = T.Screens().AddMap("Swiat", 40, 30).Id();
             T.Enter = LongerName();
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcRename, T.Target);
         }},
        {"ResizeWorldMap",
         [](StepCounts& T, const TMemoryFolder&) {
             T.Target = T.Screens().AddMap("Swiat", 40, 30).Id();
             T.Enter = SizeEntries(50, 40);
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcResize, T.Target);
         }},
        // Mono hires data as a screen of its own, opened: its picture takes the top of the file.
        {"AtariImportAsNewScreen",
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             std::ofstream(AFolder / "obraz.gr8", std::ios::binary) << std::string(40 * 192, '\x5A');
             T.Ok = "ImportButton";
             T.Enter = [](QWidget& AWindow) {
                 AWindow.findChild<QRadioButton*>(QStringLiteral("ImportDestinationNew"))->click();
             };
         },
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             T.Files = {AFolder / "obraz.gr8"};
             T.Form->DocumentWorkflow().ExecuteOpen();
         }},
        {"AtariImportInPlace",
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             std::ofstream(AFolder / "obraz.gr8", std::ios::binary) << std::string(40 * 192, '\x5A');
             T.Ok = "ImportButton";
             T.Enter = [](QWidget& AWindow) {
                 AWindow.findChild<QRadioButton*>(QStringLiteral("ImportDestinationReplace"))->click();
             };
         },
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             T.Files = {AFolder / "obraz.gr8"};
             T.Form->DocumentWorkflow().ExecuteOpen();
         }},
        // Noise: every cell a character of its own, and sets of them the conversion adds.
        {"PcImportIntoCharacters",
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             T.NewPicture(agmFiveColorChar);
             TRgbImage picture(320, 256, 0xFF000000u);
             std::uint32_t noise = 1;
             for (TRgbPixel& pixel : picture.Pixels) {
                 noise = noise * 1103515245u + 12345u;
                 if ((noise >> 16) % 2 == 0) pixel = 0xFFE0E0E0u;
             }
             WriteFile(AFolder / "obraz.png", EncodePngPicture(picture));
             T.Ok = "PcImportOkButton";
             T.Enter = [](QWidget& AWindow) {
                 auto* profile = AWindow.findChild<QComboBox*>(QStringLiteral("PcImportProfileCombo"));
                 profile->setCurrentIndex(0);
                 emit profile->activated(0);
             };
         },
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             T.Files = {AFolder / "obraz.png"};
             T.Form->DocumentWorkflow().ExecuteOpen();
         }},
        {"CharacterFilesImport",
         [](StepCounts&, const TMemoryFolder& AFolder) {
             TCharacterDocument characters;
             characters.SetGraphicsMode(agmHiresChar);
             for (int i = 0; i < 3; ++i) characters.AddCharacterSet().SetByte(8, static_cast<std::uint8_t>(i + 1));
             characters.Screen().Resize(40, 30);
             ExportCharacterModeFiles(AFolder / "znaki.chrmeta", &characters);
         },
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             T.Files = {AFolder / "znaki.chrmeta"};
             T.Form->DocumentWorkflow().ExecuteOpen();
         },
         false},
        // The map editor entered the first time in a project with a tile: its default map.
        {"MapEditorFirstEntry",
         [](StepCounts& T, const TMemoryFolder&) {
             T.NewPicture(agmFiveColorChar);
             T.Session().TileProject().AddTileSet("Zestaw").AddTile("Kafel", 2, 2, {});
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->TileMapFeature().ToggleMapEditor(); }, false},
        // The tile editor entered the first time: its default set and tile.
        {"TileEditorFirstEntry", [](StepCounts& T, const TMemoryFolder&) { T.NewPicture(agmFiveColorChar); },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->TileMapFeature().ToggleTileEditor(); }, false},
        {"NewTileSet",
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->TileMapFeature().ShowTilePreview();
             T.Enter = LongerName();
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->TileMapFeature().ExecuteTileSetCommand(TTileSetCommand::tscNew);
         }},
        {"RenameTileSet",
         [](StepCounts& T, const TMemoryFolder&) {
             TileInPreview(T);
             T.Enter = LongerName();
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->TileMapFeature().ExecuteTileSetCommand(TTileSetCommand::tscRename);
         }},
        {"LoadTileSet",
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             T.Form->TileMapFeature().ShowTilePreview();
             TTileProject aside;
             TTileSet& set = aside.AddTileSet("Wczytany");
             set.AddTile("Duzy", 16, 8, {});
             set.AddTile("Maly", 1, 1, {});
             SaveTileSetFile(AFolder / "zestaw.orvtileset", &set);
         },
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             T.Files = {AFolder / "zestaw.orvtileset"};
             T.Form->TileMapFeature().ExecuteTileSetCommand(TTileSetCommand::tscLoad);
         },
         false},
        {"NewTile",
         [](StepCounts& T, const TMemoryFolder&) {
             TileInPreview(T);
             T.Enter = NamedSizeEntries(5, 4);
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->TileMapFeature().ExecuteTileCommand(TShortcutAction::saTilePreviewAdd);
         }},
        // Character cells chosen on the canvas, under a name of their own.
        {"TileFromSelection",
         [](StepCounts& T, const TMemoryFolder&) {
             T.NewPicture(agmFiveColorChar);
             TileInPreview(T);
             T.Form->MainCanvas().SetSelectionRect({4, 8, 28, 32});
             T.Enter = [](QWidget& AWindow) {
                 Type(AWindow, "NameEdit", QStringLiteral("Kafel z zaznaczenia"));
             };
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->TileMapFeature().ExecuteTileCommand(TShortcutAction::saTilePreviewFromSelection);
         }},
        {"DuplicateTile",
         [](StepCounts& T, const TMemoryFolder&) {
             TileInPreview(T);
             T.Enter = LongerName();
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->TileMapFeature().ExecuteTileCommand(TShortcutAction::saTilePreviewDuplicate);
         }},
        {"RenameTile",
         [](StepCounts& T, const TMemoryFolder&) {
             TileInPreview(T);
             T.Enter = LongerName();
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->TileMapFeature().ExecuteTileCommand(TShortcutAction::saTilePreviewRename);
         }},
        {"ResizeTile",
         [](StepCounts& T, const TMemoryFolder&) {
             TileInPreview(T);
             T.Enter = SizeEntries(6, 5);
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->TileMapFeature().ExecuteTileCommand(TShortcutAction::saTilePreviewResize);
         }},
        {"NewMap",
         [](StepCounts& T, const TMemoryFolder&) {
             MapInList(T);
             T.Enter = NamedSizeEntries(50, 30);
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->MapListWindow()->NewMapClick(); }},
        {"DuplicateMap",
         [](StepCounts& T, const TMemoryFolder&) {
             MapInList(T);
             T.Enter = LongerName();
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->MapListWindow()->DuplicateMapClick(); }},
        {"RenameMap",
         [](StepCounts& T, const TMemoryFolder&) {
             MapInList(T);
             T.Enter = LongerName();
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->MapListWindow()->RenameMapClick(); }},
        {"ResizeMap",
         [](StepCounts& T, const TMemoryFolder&) {
             MapInList(T);
             T.Enter = SizeEntries(80, 50);
         },
         [](StepCounts& T, const TMemoryFolder&) { T.Form->MapListWindow()->ResizeMapClick(); }},
        {"LoadMap",
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             MapInList(T);
             TTileProject aside;
             SaveCharacterMapFile(AFolder / "plansza.orvmap",
                                  &aside.AddMap("Wczytana", TCharacterMapKind::cmkAtariScreen, 40, 24));
         },
         [](StepCounts& T, const TMemoryFolder& AFolder) {
             T.Files = {AFolder / "plansza.orvmap"};
             T.Form->MapListWindow()->LoadMapClick();
         },
         false},
        // A map of the tile project split into screens, and their world map.
        {"SplitMapIntoScreens",
         [](StepCounts& T, const TMemoryFolder&) {
             T.NewPicture(agmFiveColorChar);
             T.Session().TileProject().AddMap("Plansza", TCharacterMapKind::cmkMap, 60, 40);
             T.Ok = "PreviewButton";
             // Typed: the dialog opens with a size that fits.
             T.Enter = SizeEntries(40, 24);
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->TileMapFeature().MapMigrationRequested(&T.Session().TileProject().GetMap(0));
         }},
        // The open screen's gradient copied to another screen, fitted to its lines.
        {"CopyDliAutomationToScreen",
         [](StepCounts& T, const TMemoryFolder&) {
             GradientOnOpenScreen(T);
             T.Screens().AddScreen("Cel", 160, 96);
             T.Ok = "DliAutomationCopyAcceptButton";
             T.Enter = [](QWidget&) {};
         },
         [](StepCounts& T, const TMemoryFolder&) {
             T.Form->DliCoordinator().CopyAutomationToScreen(
                 &T.Session().ActiveScreenContext().ActiveScreen()->DliAutomations().GetItem(0));
         }},
        // A gradient made into entries of the program, which the file holds at its top and in the
        // open screen; the gradient goes.
        {"IntegrateDliAutomation", [](StepCounts& T, const TMemoryFolder&) { GradientOnOpenScreen(T); },
         [](StepCounts& T, const TMemoryFolder&) {
             QWidget& window = Gradients(T);
             window.findChild<QListWidget*>(QStringLiteral("DliGradientList"))->setCurrentRow(0);
             QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("DliGradientIntegrateButton")),
                               Qt::LeftButton);
         },
         false},
        // A table of bytes, a point a line, as a gradient of the open screen.
        {"DliTableImport",
         [](StepCounts& T, const TMemoryFolder&) {
             T.Ok = "DliTableImportAcceptButton";
             T.Enter = [](QWidget& AWindow) {
                 QString table = QStringLiteral("dta $24");
                 for (int i = 1; i < 100; ++i) table += i % 2 == 0 ? QStringLiteral(",$24") : QStringLiteral(",$86");
                 AWindow.findChild<QPlainTextEdit*>(QStringLiteral("DliTableImportSourceMemo"))->setPlainText(table);
             };
         },
         [](StepCounts& T, const TMemoryFolder&) { PresetMenuItem(T, -1); }},
        // The first preset as its tab proposes it; a refusal keeps the tab with its entries.
        {"DliPreset", [](StepCounts&, const TMemoryFolder&) {},
         [](StepCounts& T, const TMemoryFolder&) {
             PresetMenuItem(T, 0);
             QTest::mouseClick(T.Form->findChild<QAbstractButton*>(QStringLiteral("DliPresetApplyButton")),
                               Qt::LeftButton);
         },
         false},
    };
}

void PrintTo(const TCountedStep& AStep, std::ostream* AOut) { *AOut << AStep.Name; }

class StepCount : public StepCounts, public ::testing::WithParamInterface<TCountedStep> {};

// The step on a small project tells how much the saved file grows; the same project within that
// many bytes of the limit takes the step, the file then exactly at the limit, and with a byte less
// room the step is refused before anything changes (in its dialog, with the entries typed).
TEST_P(StepCount, CountsWhatTheSavedFileGrowsBy)
{
    const TCountedStep& step = GetParam();
    const TMemoryFolder folder;
    const auto start = [&] {
        NewPicture(agmFourColorWide);
        Enter = {};
        Ok = "OkButton";
        Target = 0;
        step.Prepare(*this, folder);
        Settle();
        Reset();
    };

    start();
    const std::int64_t before = SavedBytes(folder / "maly.orv");
    step.Run(*this, folder);
    Settle();
    ASSERT_TRUE(Refusals.empty()) << Refusals.front();
    const std::int64_t growth = SavedBytes(folder / "maly.orv") - before;

    ASSERT_GT(growth, 0);

    start();
    const std::uint32_t filler = Ballast(growth - 1).Id();
    const int undo = Session().UndoManager().Count();
    const std::uint32_t active = ActiveId();
    step.Run(*this, folder);
    Settle();
    ASSERT_FALSE(Refusals.empty()) << "taken with " << growth - 1 << " bytes of room, growing by " << growth;
    EXPECT_NE(Refusals.front().find("Bajty pliku projektu: limit pliku"), std::string::npos) << Refusals.front();
    EXPECT_NE(Refusals.front().find("krok dodaje " + AppNumberText(growth)), std::string::npos) << Refusals.front();
    EXPECT_EQ(RefusedInDialog, step.InDialog) << Refusals.front();
    if (step.InDialog) {
        EXPECT_TRUE(EntriesKept);
    }
    EXPECT_EQ(FileBytes(), MostBytes - growth + 1);
    EXPECT_EQ(Session().UndoManager().Count(), undo);
    EXPECT_EQ(ActiveId(), active);

    // A byte more room: the step is taken and the file is full.
    // Found again: a step taken back puts back the project's screens as other objects.
    TScreenDocument& ballast = *Screens().FindScreenById(filler);
    ballast.SetDescription(ballast.Description().substr(1));
    Reset();
    step.Run(*this, folder);
    Settle();
    ASSERT_TRUE(Refusals.empty()) << Refusals.front();
    const TProjectFileVerdict verdict = JudgeProjectFile(Session());
    EXPECT_FALSE(verdict.Refuses()) << ProjectFileVerdictReason(verdict).value_or("");
    EXPECT_EQ(verdict.Totals.FileBytes, MostBytes);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepCount, ::testing::ValuesIn(CountedSteps()),
                         [](const ::testing::TestParamInfo<TCountedStep>& AInfo) { return std::string(AInfo.param.Name); });

// The map editor entered the first time with neither tile nor map makes the map it needs and, where
// the file holds it beside the map, the tile for its stamp. A tile that does not fit is not made
// and the editor opens with the map and an empty stamp, without a word: a tile asked for later is
// counted then (a smaller one may fit). No room for the map refuses the entry before anything
// changes.
TEST_F(StepCounts, TheMapEditorsFirstEntryMakesTheTileOnlyWhereTheFileHoldsItBesideTheMap)
{
    const TMemoryFolder folder;
    const auto entered = [&](bool AWithTile) {
        NewPicture(agmFiveColorChar);
        if (AWithTile) Session().TileProject().AddTileSet("Zestaw").AddTile("Kafel", 2, 2, {});
        Settle();
        const std::int64_t before = SavedBytes(folder / "maly.orv");
        Form->TileMapFeature().ToggleMapEditor();
        Settle();
        return SavedBytes(folder / "maly.orv") - before;
    };
    const std::int64_t map = entered(true);
    const std::int64_t both = entered(false);
    ASSERT_GT(both, map);

    const struct {
        std::int64_t Room;
        bool Entered;
        bool Tile;
    } cases[] = {{map - 1, false, false}, {map, true, false}, {both - 1, true, false}, {both, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Room);
        NewPicture(agmFiveColorChar);
        Ballast(c.Room);
        Reset();
        const int undo = Session().UndoManager().Count();
        Form->TileMapFeature().ToggleMapEditor();
        Settle();
        const TTileProject& tiles = Session().TileProject();
        EXPECT_EQ(Form->WorkspaceState().IsMap(), c.Entered);
        EXPECT_EQ(tiles.MapCount(), c.Entered ? 1 : 0);
        EXPECT_EQ(tiles.TileSetCount(), c.Tile ? 1 : 0);
        EXPECT_EQ(Form->TileMapFeature().ActiveTile() != nullptr, c.Tile);
        EXPECT_EQ(Session().UndoManager().Count(), undo + (c.Entered ? 1 : 0) + (c.Tile ? 1 : 0));
        if (!c.Entered) {
            ASSERT_EQ(Refusals.size(), 1u);
            EXPECT_NE(Refusals.front().find("Krok \"Nowy ekran lub mapa\" nie zostal wykonany"), std::string::npos)
                << Refusals.front();
            EXPECT_NE(Refusals.front().find("krok dodaje " + AppNumberText(map)), std::string::npos)
                << Refusals.front();
            EXPECT_EQ(FileBytes(), MostBytes - c.Room);
            continue;
        }
        EXPECT_TRUE(Refusals.empty()) << Refusals.front();
        EXPECT_EQ(FileBytes(), MostBytes - c.Room + (c.Tile ? both : map));
        const TProjectFileVerdict verdict = JudgeProjectFile(Session());
        EXPECT_FALSE(verdict.Refuses()) << ProjectFileVerdictReason(verdict).value_or("");
        if (c.Room != map) continue;
        // The map filled the file: a tile asked for in the editor is refused with its set, before
        // the set's name is asked.
        bool asked = false;
        Enter = [&asked](QWidget&) { asked = true; };
        Form->TileMapFeature().ExecuteTileCommand(TShortcutAction::saTilePreviewAdd);
        Settle();
        Enter = {};
        EXPECT_FALSE(asked);
        ASSERT_EQ(Refusals.size(), 1u);
        EXPECT_NE(Refusals.front().find("Krok \"Nowy tileset\" nie zostal wykonany"), std::string::npos)
            << Refusals.front();
        EXPECT_EQ(tiles.TileSetCount(), 0);
    }
}

// A project a million bytes short of the limit with a small picture open and a 2048 x 2048 screen
// in its list, as a file written before the opening was counted could hold it: the opening is
// refused with the bytes and what makes room, the small picture stays open and saves.
TEST_F(StepCounts, OpeningAScreenTooLargeForTheFileIsRefusedBeforeAnythingChanges)
{
    const TMemoryFolder folder;
    NewPicture(agmFourColorWide);
    const std::uint32_t large = Screens().AddScreen("Ogromny", 2048, 2048).Id();
    const std::uint32_t small = ActiveId();
    Ballast(1'000'000);
    const fs::path file = folder / "projekt.orv";
    Form->DocumentWorkflow().SaveProjectFile(file.string());
    Form->DocumentWorkflow().OpenProjectFile(file.string());
    Settle();
    Reset();

    Form->ScreenFeature()->OpenScreen(large);
    Settle();
    ASSERT_EQ(Refusals.size(), 1u);
    const std::string& refusal = Refusals.front();
    // The picture of 2048 x 2048 and its mask go in at the top, the 160 x 192 ones out.
    const std::int64_t needed = 2048 * 2048 + 2048 * 2048 / 8 - (160 * 192 + 160 * 192 / 8);
    EXPECT_NE(refusal.find("Krok \"Otwarcie ekranu\" nie zostal wykonany"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("limit pliku " + AppNumberText(MostBytes) + ", wolne jeszcze " +
                           AppNumberText(std::int64_t{1'000'000}) + ", krok dodaje " + AppNumberText(needed)),
              std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("zapisuje obraz otwartego ekranu dwa razy"), std::string::npos) << refusal;
    EXPECT_EQ(ActiveId(), small);
    EXPECT_EQ(Session().Image().Width(), 160);
    EXPECT_EQ(FileBytes(), MostBytes - 1'000'000);
    EXPECT_NO_THROW(Form->DocumentWorkflow().SaveProjectFile(file.string()));
}

// A file as an older program wrote it: its open character screen without a layout, beside layouts
// that fill the file's count of layout cells. Once open, a save would capture the picture's
// layout past that count: the save says that the project was so as it opened, not that steps made
// it so, and names no undo as the way back.
TEST_F(StepCounts, ASaveRefusedAsTheFileOpenedSaysNoStepMadeIt)
{
    const TMemoryFolder folder;
    NewPicture(agmFiveColorChar);
    Screens().GetScreen(0).SetCharacterLayout(nullptr);
    TTileProject scratch;
    const TCharacterMap& layout = scratch.AddMap("Uklad", TCharacterMapKind::cmkAtariScreen, 1024, 1024);
    while (MeasureProjectFile(&Screens(), nullptr).LayoutCells < ProjectMaxLayoutCells) {
        TScreenDocument& screen = Screens().AddScreen("Uklad", 4, 8);
        screen.SetGraphicsMode(agmFiveColorChar);
        screen.SetCharacterLayout(&layout);
    }
    const fs::path older = folder / "starszy.orv";
    const TProjectFileSource source{&Session().Image(),      &Session().Mask(),        &Session().CharacterDocument(),
                                    &Session().DliProgram(), &Session().PmgDocument(), &Session().TileProject(),
                                    &Screens()};
    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    settings.GraphicsMode = agmFiveColorChar;
    settings.ActiveScreenId = ActiveId();
    SaveProjectFile(older, source, settings);
    Form->DocumentWorkflow().OpenProjectFile(older.string());
    Settle();

    try {
        Form->DocumentWorkflow().SaveProjectFile((folder / "zapis.orv").string());
        FAIL() << "saved past the layouts' count";
    } catch (const Exception& AError) {
        const std::string text = AError.Message();
        EXPECT_NE(text.find("Komorki ukladow znakowych ekranow: limit pliku"), std::string::npos) << text;
        EXPECT_NE(text.find("Projekt byl taki juz po otwarciu pliku, nie sprawil tego zaden krok."), std::string::npos)
            << text;
        EXPECT_EQ(text.find("Cofnij"), std::string::npos) << text;
    }
}

} // namespace
} // namespace orvik::step_count_tests

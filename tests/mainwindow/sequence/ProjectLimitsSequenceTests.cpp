// The program's growing commands in random order near every limit of the project file, through the
// real main window: its dialogs answered as a person would, its message boxes read, the net under
// the undo steps given the event loop after each step. After every step the project either saves
// through the program's own save and opens again with the same totals, or the step was refused and
// nothing changed: the file saved again is the same to the byte, the history as deep, the modified
// mark as it was; a step whose dialog checks it is refused by that check, not taken back by the
// net. A failure names the seed and every step taken.
#include "mainwindow/ui/MainFormFixture.h"

#include "MemoryFolder.h"

#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "dli_pmg/DliTableImport.h"
#include "exchange/PngPictureExport.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/files/CharacterFileSet.h"
#include "model/files/ScreenWorldFiles.h"
#include "model/files/TileSetFile.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"
#include "platform/CanvasSurface.h"
#include "platform/qt/AppEvents.h"
#include "support/ModalAnswer.h"
#include "support/ProjectDocuments.h"
#include "support/ProjectFileTotalsPrinter.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/ui/MapListWindow.h"
#include "workspaces/ui/TilePreviewWindow.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "model/files/ProjectDocumentSections.h"
#include "workspaces/ScreenWorldMigration.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvik::project_limits_sequence_tests {
namespace {

namespace fs = std::filesystem;
using TRandom = std::mt19937;
using enum TAtariGraphicsMode;

std::vector<std::uint8_t> ReadWhole(const fs::path& AFile)
{
    std::ifstream in(AFile, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::size_t HashOf(const std::vector<std::uint8_t>& ABytes)
{
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(ABytes.data()), ABytes.size()));
}

std::string Text(const TProjectFileTotals& ATotals) { return ::testing::PrintToString(ATotals); }

// A file as the reader builds it.
struct TReadBack : test::TProjectDocuments {
    explicit TReadBack(const std::vector<std::uint8_t>& ABytes) { ReadProjectFile(ABytes, Targets(), Settings); }
};

class TSequence;

// One kind of step: a command as a person reaches it, its choices drawn at random; it answers the
// choices it made, for the list of steps.
struct TStepKind {
    const char* Name;
    std::function<std::string(TSequence&, TRandom&)> Run;
    // Its dialog checks the step before it closes: a step it let through that the net takes back
    // lost what was typed in it.
    bool CheckedBefore = false;
};

// The main window driven step after step, each step checked.
class TSequence {
public:
    TSequence(TMainForm& AForm, const fs::path& AFolder) : Form(AForm), Folder(AFolder), File(AFolder / "projekt.orv")
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            // An error, or a warning that asks nothing, refuses; a question is answered Yes.
            const bool question = ABox.Buttons.Contains(TMsgDlgBtn::mbYes);
            const bool refusal = ABox.DialogType == TMsgDlgType::mtError ||
                                 (ABox.DialogType == TMsgDlgType::mtWarning && !question);
            (refusal ? Refusals : Notes).push_back(ABox.Text);
            return question ? mrYes : mrOk;
        });
        TAppEvents::Instance().SetModalShownHook([this](QWidget& AWindow) { Answer(AWindow); });
        Form.SetFileDialogRunner([this](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
            if (Files.empty()) return false;
            const auto [file, format] = Files.front();
            Files.pop_front();
            AResult.Accepted = true;
            AResult.FileNames = {file.string()};
            AResult.SelectedFilterId = AResult.SelectedFormatId = format;
            return true;
        });
    }
    ~TSequence()
    {
        TAppEvents::Instance().SetModalShownHook({});
        Form.SetFileDialogRunner({});
    }
    TSequence(const TSequence&) = delete;
    TSequence& operator=(const TSequence&) = delete;

    TEditorSession& Session() const { return Form.Session(); }
    TScreenWorldProject& Screens() const { return Session().ActiveScreenContext().Project(); }
    TTileProject& Tiles() const { return Session().TileProject(); }
    TProjectFileTotals Totals() const { return MeasureProjectFile(Session()); }
    bool CharacterMode() const { return GetAtariGraphicsModeInfo(Session().GraphicsMode()).CharacterMode; }

    // The event loop's turn after a step: the net's check runs there.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }

    // The prepared project saved and opened as a person opens a file: the history starts empty.
    // False, with the failure added, when it does not save or open.
    bool Adopt(const fs::path& AStart)
    {
        try {
            Form.DocumentWorkflow().SaveProjectFile(AStart.string());
        } catch (const std::exception& AError) {
            ADD_FAILURE() << "the prepared project does not save: " << AError.what();
            return false;
        }
        return Restart(AStart);
    }
    bool Restart(const fs::path& AStart)
    {
        Refusals.clear();
        Notes.clear();
        Form.DocumentWorkflow().OpenProjectFile(AStart.string());
        Settle();
        const TProjectFileTotals live = Totals();
        std::string error;
        const std::optional<TSaved> saved = Save(error);
        if (!saved) {
            ADD_FAILURE() << "the prepared project: " << error;
            return false;
        }
        if (saved->Totals != live) {
            ADD_FAILURE() << "the prepared project reopens as " << Text(saved->Totals) << ", measured "
                          << Text(live);
            return false;
        }
        Last = *saved;
        return true;
    }

    void BeginSeed(unsigned ASeed)
    {
        Seed = ASeed;
        Taken.clear();
    }

    // Runs one step and checks what it left; false (with the failure added) ends the sequence.
    bool Step(const TStepKind& AKind, TRandom& ARandom)
    {
        Refusals.clear();
        Notes.clear();
        Dialogs.clear();
        Files.clear();
        Fill = {};
        const int undo = Session().UndoManager().Count();
        const int redo = Session().RedoManager().Count();
        const bool modified = Session().Modified();
        std::string entry = AKind.Name;
        try {
            const std::string choice = AKind.Run(*this, ARandom);
            if (!choice.empty()) entry += " " + choice;
            Settle();
        } catch (const std::exception& AError) {
            Taken.push_back(entry);
            return Fail(std::string("the step raised: ") + AError.what());
        }
        Fill = {};
        if (!Refusals.empty()) entry += " -> refused: " + Refusals.front();
        Taken.push_back(entry);

        if (!Refusals.empty()) {
            ++RefusedSteps;
            if (AKind.CheckedBefore)
                for (const std::string& refusal : Refusals)
                    if (refusal.find("zostal cofniety.") != std::string::npos ||
                        refusal.find("zostaly cofniete.") != std::string::npos)
                        return Fail("its dialog let the step through, and the net took it back: " + refusal);
            for (const std::string& refusal : Refusals) SeenRefusals.push_back(refusal);
            if (Session().UndoManager().Count() != undo || Session().RedoManager().Count() != redo)
                return Fail(Format("a refused step left the history at %d undo and %d redo steps, not %d and %d",
                                   {Session().UndoManager().Count(), Session().RedoManager().Count(), undo, redo}));
            if (Session().Modified() != modified) return Fail("a refused step changed the modified mark");
            std::string error;
            const std::optional<TSaved> saved = Save(error);
            if (!saved) return Fail(error);
            if (saved->Size != Last.Size || saved->Hash != Last.Hash)
                return Fail("a refused step changed the project: it was " + Text(Last.Totals) + ", it is " +
                            Text(saved->Totals));
            return true;
        }
        ++AcceptedSteps;
        const TProjectFileTotals live = Totals();
        if (const std::optional<std::string> excess = ProjectFileLimitExcess(live))
            return Fail("the step was taken and left the project beyond a limit: " + *excess);
        std::string error;
        const std::optional<TSaved> saved = Save(error);
        if (!saved) return Fail(error);
        if (saved->Totals != live)
            return Fail("the project reopens as " + Text(saved->Totals) + ", measured " + Text(live));
        Last = *saved;
        return true;
    }

    // A refusal a dialog shows in place of a box (a button kept off, with the reason beside it).
    void Refused(const std::string& AText) { Refusals.push_back(AText); }

    // What a step sets before its command: the answer to its dialogs, which fills them and presses
    // their button; the files the file dialog chooses.
    std::function<void(QWidget&)> Fill;
    std::deque<std::pair<fs::path, TOrvFileFormatId>> Files;

    TMainForm& Form;
    const fs::path Folder;
    const fs::path File;

    // The limit the scenario is near: the steps draw their sizes near the room it leaves, and
    // small ones for the other totals.
    TProjectFileLimit Focus = TProjectFileLimit::pflScreens;

    // What the sequences met.
    int AcceptedSteps = 0;
    int RefusedSteps = 0;
    std::vector<std::string> SeenRefusals;
    TProjectFileTotals Largest;

private:
    struct TSaved {
        std::size_t Hash = 0;
        std::size_t Size = 0;
        TProjectFileTotals Totals;
    };

    // The program's own save, and the reader's reading of what it wrote.
    std::optional<TSaved> Save(std::string& AError) const
    {
        try {
            Form.DocumentWorkflow().SaveProjectFile(File.string());
        } catch (const std::exception& AException) {
            AError = std::string("the program does not save the project: ") + AException.what();
            return std::nullopt;
        }
        const std::vector<std::uint8_t> bytes = ReadWhole(File);
        const std::size_t hash = HashOf(bytes);
        // The bytes read back last time open as they did then.
        if (hash == Last.Hash && bytes.size() == Last.Size) return Last;
        try {
            const TReadBack read(bytes);
            return TSaved{hash, bytes.size(), read.Totals(static_cast<std::int64_t>(bytes.size()))};
        } catch (const std::exception& AException) {
            AError = std::string("the saved project does not open: ") + AException.what();
            return std::nullopt;
        }
    }

    bool Fail(const std::string& AWhat) const
    {
        std::string steps;
        for (std::size_t i = 0; i < Taken.size(); ++i) steps += Format("\n  %d. ", {int(i + 1)}) + Taken[i];
        ADD_FAILURE() << "seed " << Seed << ", step " << Taken.size() << ": " << AWhat << "\nsteps:" << steps;
        return false;
    }

    void Answer(QWidget& AWindow)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            const bool question = box->standardButtons().testFlag(QMessageBox::Yes);
            const bool refusal = box->icon() == QMessageBox::Critical || (box->icon() == QMessageBox::Warning && !question);
            (refusal ? Refusals : Notes).push_back(box->text().toStdString());
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::YesRole || box->buttonRole(button) == QMessageBox::AcceptRole)
                    return button->click();
            return box->reject();
        }
        Dialogs.push_back(AWindow.objectName().toStdString());
        auto* dialog = qobject_cast<QDialog*>(&AWindow);
        ASSERT_NE(dialog, nullptr) << "a modal window that is no dialog: " << Dialogs.back();
        // A dialog shown again after its entries were refused is cancelled: the step is over.
        if (!Fill || !Refusals.empty()) return dialog->reject();
        const std::size_t refusals = Refusals.size();
        Fill(AWindow);
        // A dialog that stays open with the refused entries.
        if (Refusals.size() > refusals && dialog->isVisible()) dialog->reject();
    }

    std::vector<std::string> Refusals;
    std::vector<std::string> Notes;
    std::vector<std::string> Dialogs;
    std::vector<std::string> Taken;
    unsigned Seed = 0;
    TSaved Last;
};

// --- answers -------------------------------------------------------------------------------------

void Type(QWidget& AWindow, const char* AEdit, const QString& AText)
{
    auto* edit = AWindow.findChild<QLineEdit*>(QString::fromLatin1(AEdit));
    ASSERT_NE(edit, nullptr) << AEdit << " in " << AWindow.objectName().toStdString();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, AText);
}

void Type(QWidget& AWindow, const char* AEdit, std::int64_t AValue) { Type(AWindow, AEdit, QString::number(AValue)); }

void Press(QWidget& AWindow, const char* AButton)
{
    auto* button = AWindow.findChild<QAbstractButton*>(QString::fromLatin1(AButton));
    ASSERT_NE(button, nullptr) << AButton << " in " << AWindow.objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// The name question as proposed.
void AcceptName(QWidget& AWindow)
{
    auto* query = qobject_cast<QInputDialog*>(&AWindow);
    ASSERT_NE(query, nullptr) << AWindow.objectName().toStdString();
    query->accept();
}

// A size typed in the dialog, then its OK; a name asked on the way is taken as proposed.
std::function<void(QWidget&)> SizeAnswer(std::int64_t AWidth, std::int64_t AHeight, const char* AOk = "OkButton")
{
    return [=](QWidget& AWindow) {
        if (qobject_cast<QInputDialog*>(&AWindow) != nullptr) return AcceptName(AWindow);
        Type(AWindow, "WidthEdit", AWidth);
        Type(AWindow, "HeightEdit", AHeight);
        Press(AWindow, AOk);
    };
}

// --- choices near a limit ------------------------------------------------------------------------

int Pick(TRandom& ARandom, int AFrom, int ATo) { return std::uniform_int_distribution<int>(AFrom, ATo)(ARandom); }

// An amount of something that has ARoom left: as much as fits, one more, a little less or more,
// or a small one.
std::int64_t Around(TRandom& ARandom, std::int64_t ARoom)
{
    const std::int64_t choices[] = {ARoom, ARoom + 1, ARoom - 1, ARoom + Pick(ARandom, 2, 64),
                                    ARoom - Pick(ARandom, 2, 64), Pick(ARandom, 1, 16)};
    return std::max<std::int64_t>(1, choices[Pick(ARandom, 0, static_cast<int>(std::size(choices)) - 1)]);
}

// Two sides of AStepX and AStepY units, each at most AMaxSide, whose product comes close to
// ACells (not above it when it can be reached).
std::pair<std::int64_t, std::int64_t> Shape(std::int64_t ACells, std::int64_t AMaxSide, std::int64_t AStepX = 1,
                                            std::int64_t AStepY = 1)
{
    const std::int64_t units = std::max<std::int64_t>(1, ACells / (AStepX * AStepY));
    const std::int64_t maxUnitsX = AMaxSide / AStepX;
    const std::int64_t maxUnitsY = AMaxSide / AStepY;
    std::int64_t y = std::clamp<std::int64_t>((units + maxUnitsX - 1) / maxUnitsX, 1, maxUnitsY);
    std::int64_t x = std::clamp<std::int64_t>(units / y, 1, maxUnitsX);
    // The remainder as a taller or wider strip when the units fit exactly in one row or column.
    if (x * y != units && units <= maxUnitsX) {
        x = units;
        y = 1;
    }
    return {x * AStepX, y * AStepY};
}

// A picture for the live mode near the room left in the screens' pixels and layout cells, or one a
// side too long.
std::pair<std::int64_t, std::int64_t> PictureAround(TSequence& ASequence, TRandom& ARandom, std::int64_t AHeld = 0,
                                                    std::int64_t AHeldCells = 0)
{
    const TAtariGraphicsMode mode = ASequence.Session().GraphicsMode();
    const bool character = GetAtariGraphicsModeInfo(mode).CharacterMode;
    const std::int64_t cellWidth = character ? CharacterCellWidth(mode) : 1;
    const std::int64_t cellHeight = character ? 8 : 1;
    if (ASequence.Focus == TProjectFileLimit::pflPictureSide) {
        // A side about the longest a picture may have, whole cells in a character mode.
        const int over = Pick(ARandom, -2, 1);
        const std::int64_t width = (ProjectMaxPictureSide / cellWidth + over) * cellWidth;
        const std::int64_t height = (ProjectMaxPictureSide / cellHeight + over) * cellHeight;
        const std::int64_t other = Pick(ARandom, 1, 4);
        return Pick(ARandom, 0, 3) == 0 ? std::pair{other * cellWidth, height} : std::pair{width, other * cellHeight};
    }
    const TProjectFileTotals totals = ASequence.Totals();
    std::int64_t room = -1;
    if (ASequence.Focus == TProjectFileLimit::pflScreenPixels) room = ProjectMaxScreenPixels - totals.ScreenPixels + AHeld;
    // A pixel takes a byte in the file and more: a picture of as many pixels as the file has bytes
    // left is too large, a smaller one may fit.
    if (ASequence.Focus == TProjectFileLimit::pflFileBytes)
        room = static_cast<std::int64_t>(ProjectFileMaxBytes) - totals.FileBytes + AHeld;
    if (ASequence.Focus == TProjectFileLimit::pflLayoutCells && character)
        room = (ProjectMaxLayoutCells - totals.LayoutCells + AHeldCells) * cellWidth * cellHeight;
    if (room < 0) return Shape(Pick(ARandom, 1, 64) * cellWidth * cellHeight * 8, 64 * cellWidth, cellWidth, cellHeight);
    return Shape(Around(ARandom, room), ProjectMaxPictureSide, cellWidth, cellHeight);
}

std::uint32_t AnyScreen(TSequence& ASequence, TRandom& ARandom)
{
    TScreenWorldProject& screens = ASequence.Screens();
    if (Pick(ARandom, 0, 1) == 0 || screens.ScreenCount() == 1)
        return ASequence.Session().ActiveScreenContext().ActiveScreenId();
    return screens.GetScreen(Pick(ARandom, 0, screens.ScreenCount() - 1)).Id();
}

// --- the steps -----------------------------------------------------------------------------------

std::string Sides(std::int64_t AWidth, std::int64_t AHeight) { return Format("%dx%d", {AWidth, AHeight}); }

std::string NewScreen(TSequence& S, TRandom& R)
{
    const auto [width, height] = PictureAround(S, R);
    S.Fill = SizeAnswer(width, height);
    S.Form.ScreenFeature()->NewScreen();
    return Sides(width, height);
}

std::string DuplicateScreen(TSequence& S, TRandom& R)
{
    const std::uint32_t id = AnyScreen(S, R);
    S.Fill = AcceptName;
    S.Form.ScreenFeature()->DuplicateScreen(id);
    return Format("#%d", {id});
}

std::string DeleteScreen(TSequence& S, TRandom& R)
{
    const std::uint32_t id = AnyScreen(S, R);
    S.Form.ScreenFeature()->DeleteScreen(id);
    return Format("#%d", {id});
}

std::string OpenScreen(TSequence& S, TRandom& R)
{
    const std::uint32_t id = AnyScreen(S, R);
    S.Form.ScreenFeature()->OpenScreen(id);
    return Format("#%d", {id});
}

// The active screen's properties with another size.
std::string ResizeScreen(TSequence& S, TRandom& R)
{
    const TPixelImage& image = S.Session().Image();
    const std::int64_t pixels = std::int64_t{image.Width()} * image.Height();
    const std::int64_t cells = S.CharacterMode() ? pixels / (CharacterCellWidth(S.Session().GraphicsMode()) * 8) : 0;
    const auto [width, height] = PictureAround(S, R, pixels, cells);
    S.Fill = SizeAnswer(width, height);
    S.Form.ScreenFeature()->EditScreenProperties(S.Session().ActiveScreenContext().ActiveScreenId());
    return Sides(width, height);
}

std::uint32_t AnyWorldMap(TSequence& S, TRandom& R)
{
    const TScreenWorldProject& screens = S.Screens();
    return screens.MapCount() == 0 ? 0 : screens.GetMap(Pick(R, 0, screens.MapCount() - 1)).Id();
}

std::pair<std::int64_t, std::int64_t> WorldMapAround(TSequence& S, TRandom& R, std::int64_t AHeld = 0)
{
    if (S.Focus != TProjectFileLimit::pflWorldMapCells) return Shape(Pick(R, 1, 16), 4);
    return Shape(Around(R, ProjectMaxWorldMapCells - S.Totals().WorldMapCells + AHeld), WorldMapDialogMaxSide);
}

std::string NewWorldMap(TSequence& S, TRandom& R)
{
    const auto [width, height] = WorldMapAround(S, R);
    S.Fill = SizeAnswer(width, height);
    S.Form.ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcNew, 0);
    return Sides(width, height);
}

std::string DuplicateWorldMap(TSequence& S, TRandom& R)
{
    const std::uint32_t id = AnyWorldMap(S, R);
    S.Fill = AcceptName;
    S.Form.ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcDuplicate, id);
    return Format("#%d", {id});
}

std::string ResizeWorldMap(TSequence& S, TRandom& R)
{
    const std::uint32_t id = AnyWorldMap(S, R);
    const TWorldMap* map = S.Screens().FindMapById(id);
    if (map == nullptr) return "none";
    const auto [width, height] = WorldMapAround(S, R, map->CellCount());
    S.Fill = SizeAnswer(width, height);
    S.Form.ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcResize, id);
    return Format("#%d to ", {id}) + Sides(width, height);
}

std::string DeleteWorldMap(TSequence& S, TRandom& R)
{
    const std::uint32_t id = AnyWorldMap(S, R);
    S.Form.ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcDelete, id);
    return Format("#%d", {id});
}

std::string NewTileSet(TSequence& S, TRandom&)
{
    S.Fill = AcceptName;
    S.Form.TileMapFeature().ExecuteTileSetCommand(TTileSetCommand::tscNew);
    return {};
}

// The tile preview with a tile of a set chosen, the fullest set most often.
std::string ChooseTile(TSequence& S, TRandom& R)
{
    S.Form.TileMapFeature().ShowTilePreview();
    const TTileProject& tiles = S.Tiles();
    if (tiles.TileSetCount() == 0) return "no set";
    int set = 0;
    for (int i = 1; i < tiles.TileSetCount(); ++i)
        if (tiles.GetTileSet(i).Count() > tiles.GetTileSet(set).Count()) set = i;
    if (Pick(R, 0, 2) == 0) set = Pick(R, 0, tiles.TileSetCount() - 1);
    const int count = tiles.GetTileSet(set).Count();
    const int tile = count == 0 ? -1 : Pick(R, 0, count - 1);
    S.Form.TilePreviewWindow()->SelectTile(set, tile);
    return Format("set %d tile %d", {set, tile});
}

std::pair<std::int64_t, std::int64_t> TileCellsAround(TSequence& S, TRandom& R, std::int64_t AMaxSide,
                                                      std::int64_t AHeld = 0)
{
    if (S.Focus != TProjectFileLimit::pflTileCells) return Shape(Pick(R, 1, 64), 8);
    return Shape(Around(R, ProjectMaxTileCells - S.Totals().TileCells + AHeld), AMaxSide);
}

std::string NewTile(TSequence& S, TRandom& R)
{
    const std::string chosen = ChooseTile(S, R);
    const auto [width, height] = TileCellsAround(S, R, TileSizeLimitChars);
    S.Fill = SizeAnswer(width, height);
    S.Form.TilePreviewWindow()->ExecuteTileCommand(TShortcutAction::saTilePreviewAdd);
    return chosen + " " + Sides(width, height);
}

std::string DuplicateTile(TSequence& S, TRandom& R)
{
    const std::string chosen = ChooseTile(S, R);
    S.Fill = AcceptName;
    S.Form.TilePreviewWindow()->ExecuteTileCommand(TShortcutAction::saTilePreviewDuplicate);
    return chosen;
}

std::string ResizeTile(TSequence& S, TRandom& R)
{
    const std::string chosen = ChooseTile(S, R);
    const TMapTileDefinition* tile = S.Form.TilePreviewWindow()->SelectedTile();
    const std::int64_t held = tile != nullptr ? tile->CellCount() : 0;
    const auto [width, height] = TileCellsAround(S, R, TileSizeLimitChars, held);
    S.Fill = SizeAnswer(width, height);
    S.Form.TilePreviewWindow()->ExecuteTileCommand(TShortcutAction::saTilePreviewResize);
    return chosen + " to " + Sides(width, height);
}

// The map list with a map chosen.
TMapListWindow& ChooseMap(TSequence& S, TRandom& R, std::string& AChosen)
{
    S.Form.TileMapFeature().ShowMapList();
    TMapListWindow& list = *S.Form.MapListWindow();
    const int count = S.Tiles().MapCount();
    const int index = count == 0 ? -1 : Pick(R, 0, count - 1);
    list.SelectMap(index);
    AChosen = Format("map %d", {index});
    return list;
}

std::string NewMap(TSequence& S, TRandom& R)
{
    std::string chosen;
    TMapListWindow& list = ChooseMap(S, R, chosen);
    const auto [width, height] = TileCellsAround(S, R, MapSizeLimitChars);
    S.Fill = SizeAnswer(width, height);
    list.NewMapClick();
    return Sides(width, height);
}

std::string DuplicateMap(TSequence& S, TRandom& R)
{
    std::string chosen;
    TMapListWindow& list = ChooseMap(S, R, chosen);
    S.Fill = AcceptName;
    list.DuplicateMapClick();
    return chosen;
}

std::string ResizeMap(TSequence& S, TRandom& R)
{
    std::string chosen;
    TMapListWindow& list = ChooseMap(S, R, chosen);
    const TCharacterMap* map = list.SelectedMap();
    const auto [width, height] = TileCellsAround(S, R, MapSizeLimitChars, map != nullptr ? map->CellCount() : 0);
    S.Fill = SizeAnswer(width, height);
    list.ResizeMapClick();
    return chosen + " to " + Sides(width, height);
}

// A map split into screens of a size drawn near the room the screens have left.
std::string SplitMap(TSequence& S, TRandom& R)
{
    std::string chosen;
    TMapListWindow& list = ChooseMap(S, R, chosen);
    TCharacterMap* map = list.SelectedMap();
    if (map == nullptr) return "no map";
    std::int64_t width = Pick(R, 1, std::min<int>(map->WidthChars(), ScreenWorldMigrationMaxChars));
    std::int64_t height = Pick(R, 1, std::min<int>(map->HeightChars(), ScreenWorldMigrationMaxChars));
    if (S.Focus == TProjectFileLimit::pflFileBytes) {
        // Screens as wide as the map, about as many as the file has room for: each holds the
        // picture's character sets.
        const std::int64_t perScreen = CharacterSetsFileBytes(S.Session().CharacterDocument()) + 24 * 48 * 7;
        const std::int64_t room = static_cast<std::int64_t>(ProjectFileMaxBytes) - S.Totals().FileBytes;
        const std::int64_t down = std::max<std::int64_t>(1, Around(R, room / perScreen));
        width = std::min<int>(map->WidthChars(), ScreenWorldMigrationMaxChars);
        height = std::clamp<std::int64_t>((map->HeightChars() + down - 1) / down, 1,
                                          ScreenWorldMigrationMaxFragmentPixels / 8);
    }
    S.Fill = [=](QWidget& AWindow) {
        if (AWindow.objectName() != QLatin1String("ScreenWorldMigrationDialog")) return;
        Type(AWindow, "WidthEdit", width);
        Type(AWindow, "HeightEdit", height);
        Press(AWindow, "PreviewButton");
    };
    S.Form.TileMapFeature().MapMigrationRequested(map);
    return chosen + " in screens of " + Sides(width, height) + " cells";
}

std::string Undo(TSequence& S, TRandom&)
{
    QTest::mouseClick(S.Form.UiShell().GetButton(TIconButtonId::ibUndo), Qt::LeftButton);
    return {};
}

std::string Redo(TSequence& S, TRandom&)
{
    QTest::mouseClick(S.Form.UiShell().GetButton(TIconButtonId::ibRedo), Qt::LeftButton);
    return {};
}

// Saved and opened again by the program: the history starts anew.
std::string Reopen(TSequence& S, TRandom&)
{
    S.Form.DocumentWorkflow().SaveProjectFile(S.File.string());
    S.Form.DocumentWorkflow().OpenProjectFile(S.File.string());
    return {};
}

// --- files to load and import --------------------------------------------------------------------

// The file dialog's next answer.
void Choose(TSequence& S, const fs::path& AFile, TOrvFileFormatId AFormat = TOrvFileFormatId::offUnknown)
{
    S.Files.emplace_back(AFile, AFormat);
}

// A screen of the project saved as a screen file and loaded again.
std::string LoadScreen(TSequence& S, TRandom& R)
{
    const std::uint32_t id = AnyScreen(S, R);
    const fs::path file = S.Folder / "ekran.orvscreen";
    SaveScreenFile(file, S.Screens().FindScreenById(id));
    Choose(S, file, TOrvFileFormatId::offOrvScreen);
    S.Form.ScreenFeature()->LoadScreen();
    return Format("a copy of #%d", {id});
}

std::string LoadWorldMap(TSequence& S, TRandom& R)
{
    const std::uint32_t id = AnyWorldMap(S, R);
    if (id == 0) return "none";
    const fs::path file = S.Folder / "swiat.orvworld";
    SaveWorldMapFile(file, S.Screens().FindMapById(id), &S.Screens());
    Choose(S, file, TOrvFileFormatId::offOrvWorld);
    S.Form.ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcLoad, 0);
    return Format("a copy of #%d", {id});
}

std::string LoadTileSet(TSequence& S, TRandom& R)
{
    if (S.Tiles().TileSetCount() == 0) return "none";
    const int set = Pick(R, 0, S.Tiles().TileSetCount() - 1);
    const fs::path file = S.Folder / "zestaw.orvtileset";
    SaveTileSetFile(file, &S.Tiles().GetTileSet(set));
    Choose(S, file, TOrvFileFormatId::offOrvTileSet);
    S.Form.TileMapFeature().ExecuteTileSetCommand(TTileSetCommand::tscLoad);
    return Format("a copy of set %d", {set});
}

std::string LoadMap(TSequence& S, TRandom& R)
{
    std::string chosen;
    TMapListWindow& list = ChooseMap(S, R, chosen);
    const TCharacterMap* map = list.SelectedMap();
    if (map == nullptr) return "none";
    const fs::path file = S.Folder / "mapa.orvmap";
    SaveCharacterMapFile(file, map);
    Choose(S, file, TOrvFileFormatId::offOrvMap);
    list.LoadMapClick();
    return "a copy of " + chosen;
}

// Raw Atari data of about the pixels the focus leaves room for, read as the dialog's reading
// chosen at random, into a new screen or in place of the picture.
std::string ImportAtariData(TSequence& S, TRandom& R)
{
    const std::int64_t pixels = S.Focus == TProjectFileLimit::pflScreenPixels
                                    ? Around(R, ProjectMaxScreenPixels - S.Totals().ScreenPixels)
                                    : 320 * Pick(R, 1, 24);
    // Mono hires lines of 40 bytes.
    const std::int64_t lines = std::clamp<std::int64_t>((pixels + 319) / 320, 1, 2048);
    const fs::path file = S.Folder / "obraz.gr8";
    std::ofstream(file, std::ios::binary) << std::string(static_cast<std::size_t>(lines * 40), '\x5A');
    const bool replace = Pick(R, 0, 1) == 0;
    const int reading = Pick(R, 0, 3);
    S.Fill = [=](QWidget& AWindow) {
        auto* combo = AWindow.findChild<QComboBox*>(QStringLiteral("ImportInterpretationCombo"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(std::min(reading, combo->count() - 1));
        AWindow.findChild<QRadioButton*>(replace ? QStringLiteral("ImportDestinationReplace")
                                                 : QStringLiteral("ImportDestinationNew"))
            ->click();
        Press(AWindow, "ImportButton");
    };
    Choose(S, file);
    S.Form.DocumentWorkflow().ExecuteOpen();
    return Format("%d lines of 40 bytes, reading %d, ", {lines, reading}) + (replace ? "in place" : "as a new screen");
}

// A PC picture at its own size in place of the live one.
std::string ImportPcPicture(TSequence& S, TRandom& R)
{
    const auto [width, height] = PictureAround(S, R);
    const fs::path file = S.Folder / "obraz.png";
    const std::vector<std::uint8_t> png =
        EncodePngPicture(TRgbImage(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 0xFF2040A0u));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    S.Fill = [](QWidget& AWindow) {
        auto* profile = AWindow.findChild<QComboBox*>(QStringLiteral("PcImportProfileCombo"));
        ASSERT_NE(profile, nullptr);
        // The picture's own size; the dialogs follow the activation.
        profile->setCurrentIndex(0);
        emit profile->activated(0);
        Press(AWindow, "PcImportOkButton");
    };
    Choose(S, file);
    S.Form.DocumentWorkflow().ExecuteOpen();
    return Sides(width, height);
}

// Character files in the live mode (or hires characters where the picture is a bitmap): a screen
// of cells near the focus's room, with as many character sets.
std::string ImportCharacterFiles(TSequence& S, TRandom& R)
{
    const TAtariGraphicsMode mode = S.CharacterMode() ? S.Session().GraphicsMode() : agmHiresChar;
    const auto [width, height] = PictureAround(S, R);
    const std::int64_t columns = std::clamp<std::int64_t>(width / CharacterCellWidth(mode), 1, 2048);
    const std::int64_t rows = std::clamp<std::int64_t>(height / 8, 1, 2048);
    int sets = 1;
    if (S.Focus == TProjectFileLimit::pflCharacterSets)
        sets = static_cast<int>(std::clamp<std::int64_t>(Around(R, MaxDocumentCharacterSets), 1, MaxDocumentCharacterSets));
    if (S.Focus == TProjectFileLimit::pflFileBytes)
        sets = static_cast<int>(std::clamp<std::int64_t>(
            Around(R, (static_cast<std::int64_t>(ProjectFileMaxBytes) - S.Totals().FileBytes) / 1024), 1, 4096));
    TCharacterDocument document;
    document.SetGraphicsMode(mode);
    for (int i = 0; i < sets; ++i) document.AddCharacterSet().SetByte(8, static_cast<std::uint8_t>(i));
    document.Screen().Resize(static_cast<int>(columns), static_cast<int>(rows));
    const fs::path file = S.Folder / "znaki.chrmeta";
    ExportCharacterModeFiles(file, &document);
    Choose(S, file);
    S.Form.DocumentWorkflow().ExecuteOpen();
    return Format("%dx%d cells of %s, %d sets", {columns, rows, GetAtariGraphicsModeInfo(mode).Key, sets});
}

// --- the map editor ------------------------------------------------------------------------------

// Entered from the picture: a project without a tile or a map gets its defaults when they fit.
std::string EnterMapEditor(TSequence& S, TRandom&)
{
    if (S.Form.WorkspaceState().IsMap()) S.Form.TileMapFeature().ToggleMapEditor();
    S.Form.TileMapFeature().ToggleMapEditor();
    return S.Form.WorkspaceState().IsMap() ? "entered" : "not entered";
}

// --- DLI -----------------------------------------------------------------------------------------

// The gradients window, shown from the picture.
QWidget* Gradients(TSequence& S)
{
    S.Form.DliCoordinator().ShowGradients();
    QWidget* window = S.Form.findChild<QWidget*>(QStringLiteral("DliGradientsWindow"));
    return window != nullptr && window->isVisible() ? window : nullptr;
}

// A gradient of the list chosen; -1 for none.
int ChooseGradient(QWidget& AWindow, TRandom& R)
{
    auto* list = AWindow.findChild<QListWidget*>(QStringLiteral("DliGradientList"));
    if (list == nullptr || list->count() == 0) return -1;
    const int row = Pick(R, 0, list->count() - 1);
    list->setCurrentRow(row);
    return row;
}

std::string AddGradient(TSequence& S, TRandom&)
{
    QWidget* window = Gradients(S);
    if (window == nullptr) return "no window";
    Press(*window, "DliGradientAddButton");
    return {};
}

// A table of bytes pasted into the table import: as many as the screen's points have room for,
// about, within the picture's lines.
std::string ImportTable(TSequence& S, TRandom& R)
{
    QWidget* window = Gradients(S);
    if (window == nullptr) return "no window";
    const TProjectFileTotals totals = S.Totals();
    const TDliAutomationCollection* automations = S.Session().ActiveScreenContext().CurrentDliAutomations();
    const std::int64_t points =
        automations == nullptr ? 0 : MeasureScreenDli(nullptr, automations).DliPoints;
    const std::int64_t lines = S.Session().Image().Height();
    const std::int64_t bytes = std::clamp<std::int64_t>(
        S.Focus == TProjectFileLimit::pflDliPoints ? Around(R, ProjectMaxDliPoints - points) : Pick(R, 1, 32), 1,
        lines);
    (void)totals;
    QString table = QStringLiteral("dta $24");
    for (std::int64_t i = 1; i < bytes; ++i) table += i % 2 == 0 ? QStringLiteral(",$24") : QStringLiteral(",$86");
    S.Fill = [&S, table](QWidget& AWindow) {
        AWindow.findChild<QPlainTextEdit*>(QStringLiteral("DliTableImportSourceMemo"))->setPlainText(table);
        auto* import = AWindow.findChild<QPushButton*>(QStringLiteral("DliTableImportAcceptButton"));
        ASSERT_NE(import, nullptr);
        if (!import->isEnabled()) {
            auto* status = AWindow.findChild<QLabel*>(QStringLiteral("DliTableImportStatusLabel"));
            S.Refused("Import off: " + (status != nullptr ? status->text().toStdString() : std::string()));
            return;
        }
        QTest::mouseClick(import, Qt::LeftButton);
    };
    auto* menu = window->findChild<QMenu*>(QStringLiteral("DliGradientPresetMenu"));
    menu->actions().back()->trigger();
    return Format("%d bytes", {bytes});
}

std::string CopyGradient(TSequence& S, TRandom& R)
{
    QWidget* window = Gradients(S);
    if (window == nullptr) return "no window";
    const int row = ChooseGradient(*window, R);
    if (row < 0) return "no gradient";
    const int target = Pick(R, 0, 7);
    S.Fill = [target](QWidget& AWindow) {
        auto* combo = AWindow.findChild<QComboBox*>(QStringLiteral("DliAutomationCopyScreenCombo"));
        ASSERT_NE(combo, nullptr);
        if (combo->count() > 0) combo->setCurrentIndex(target % combo->count());
        Press(AWindow, "DliAutomationCopyAcceptButton");
    };
    Press(*window, "DliGradientCopyButton");
    return Format("gradient %d to target %d", {row, target});
}

std::string IntegrateGradient(TSequence& S, TRandom& R)
{
    QWidget* window = Gradients(S);
    if (window == nullptr) return "no window";
    const int row = ChooseGradient(*window, R);
    if (row < 0) return "no gradient";
    Press(*window, "DliGradientIntegrateButton");
    return Format("gradient %d", {row});
}

// The highest line of the live program's entries; -1 without one.
int LastEntryLine(TSequence& S)
{
    const TDliColorProgram& program = S.Session().DliProgram();
    int line = -1;
    for (int i = 0; i < program.Count(); ++i) line = std::max<int>(line, program.GetEntry(i).Line);
    return line;
}

// A click on the character-rows bar beside the picture adds an entry on its line, here the line of
// the last entry or one below it: entries added down the picture keep the program in line order,
// which a program of some 65,000 entries needs to be sorted again in reasonable time. (The entry
// key does the same and opens the registers window, whose list of every entry is slow to build.)
std::string AddEntryOnBar(TSequence& S, TRandom& R)
{
    const int last = std::max(0, LastEntryLine(S));
    const int line = std::min(last + Pick(R, 0, 4), S.Session().Image().Height() - 1);
    S.Form.DliCoordinator().AddEntryAtLine(line);
    return Format("line %d", {line});
}

// The registers window's Duplicate of the last entry: the copy goes on the line below.
std::string DuplicateEntry(TSequence& S, TRandom&)
{
    const int line = LastEntryLine(S);
    if (line < 0) return "no entry";
    S.Form.DliCoordinator().EditColors(line);
    QWidget* window = S.Form.findChild<QWidget*>(QStringLiteral("DliRegistersWindow"));
    if (window == nullptr || !window->isVisible()) return "no window";
    Press(*window, "DliDuplicateButton");
    // Closed again: its list of every entry is rebuilt on each change.
    S.Form.DliCoordinator().CloseColorWindow();
    return Format("line %d", {line});
}

// --- character sets and names ---------------------------------------------------------------------

// The character preview of the live picture, shown as a person shows it (F8).
QWidget* CharacterPreview(TSequence& S)
{
    if (S.Form.CharacterPreviewWindow() == nullptr || !S.Form.CharacterPreviewWindow()->Visible()) {
        S.Form.activateWindow();
        S.Form.UiControls().PaintBox->setFocus();
        QTest::keyClick(S.Form.UiControls().PaintBox, Qt::Key_F8);
    }
    TCharacterPreviewWindow* preview = S.Form.CharacterPreviewWindow();
    return preview != nullptr && preview->Visible() ? preview->Form() : nullptr;
}

void CharacterMenu(QWidget& APreview, const char* AItem)
{
    auto* item = APreview.findChild<QAction*>(QString::fromLatin1(AItem));
    ASSERT_NE(item, nullptr) << AItem;
    item->trigger();
}

std::string NewCharacterSet(TSequence& S, TRandom&)
{
    QWidget* preview = CharacterPreview(S);
    if (preview == nullptr) return "no preview";
    CharacterMenu(*preview, "CharacterPreviewNewSetMenuItem");
    return Format("after %d sets", {S.Session().CharacterDocument().CharacterSetCount()});
}

// Sets of a font file added after the picture's own, as many as the room left for them, about.
std::string AppendCharacterSets(TSequence& S, TRandom& R)
{
    QWidget* preview = CharacterPreview(S);
    if (preview == nullptr) return "no preview";
    const int room = MaxDocumentCharacterSets - S.Session().CharacterDocument().CharacterSetCount();
    const int sets = static_cast<int>(std::clamp<std::int64_t>(Around(R, room), 1, 64));
    TCharacterDocument font;
    for (int i = 0; i < sets; ++i) font.AddCharacterSet().SetByte(8, static_cast<std::uint8_t>(i));
    const fs::path file = S.Folder / "zestawy.fnt";
    SaveCharacterSetsFile(file, &font);
    Choose(S, file);
    CharacterMenu(*preview, "CharacterPreviewLoadSetMenuItem");
    return Format("%d sets", {sets});
}

// A name of about the most bytes a name can have, in characters of three bytes each.
QString NameAround(TRandom& R)
{
    const std::int64_t characters = Around(R, static_cast<std::int64_t>(ProjectMaxNameBytes) / 3);
    return QString(static_cast<int>(characters), QChar(0x20AC));
}

std::function<void(QWidget&)> NameAnswer(const QString& AName)
{
    return [AName](QWidget& AWindow) {
        auto* query = qobject_cast<QInputDialog*>(&AWindow);
        ASSERT_NE(query, nullptr) << AWindow.objectName().toStdString();
        query->setTextValue(AName);
        query->accept();
    };
}

std::string RenameWorldMap(TSequence& S, TRandom& R)
{
    const std::uint32_t id = AnyWorldMap(S, R);
    if (id == 0) return "none";
    const QString name = NameAround(R);
    S.Fill = NameAnswer(name);
    S.Form.ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcRename, id);
    return Format("#%d to %d bytes", {id, static_cast<std::int64_t>(name.toStdString().size())});
}

std::string RenameTileSet(TSequence& S, TRandom& R)
{
    const std::string chosen = ChooseTile(S, R);
    const QString name = NameAround(R);
    S.Fill = NameAnswer(name);
    S.Form.TileMapFeature().ExecuteTileSetCommand(TTileSetCommand::tscRename);
    return chosen + Format(" to %d bytes", {static_cast<std::int64_t>(name.toStdString().size())});
}

const TStepKind NewScreenStep{"new screen", NewScreen};
const TStepKind DuplicateScreenStep{"duplicate screen", DuplicateScreen};
const TStepKind DeleteScreenStep{"delete screen", DeleteScreen};
const TStepKind OpenScreenStep{"open screen", OpenScreen};
const TStepKind ResizeScreenStep{"screen properties", ResizeScreen};
const TStepKind NewWorldMapStep{"new world map", NewWorldMap};
const TStepKind DuplicateWorldMapStep{"duplicate world map", DuplicateWorldMap};
const TStepKind ResizeWorldMapStep{"world map size", ResizeWorldMap};
const TStepKind DeleteWorldMapStep{"delete world map", DeleteWorldMap};
const TStepKind NewTileSetStep{"new tile set", NewTileSet};
const TStepKind NewTileStep{"new tile", NewTile};
const TStepKind DuplicateTileStep{"duplicate tile", DuplicateTile};
const TStepKind ResizeTileStep{"tile size", ResizeTile};
const TStepKind NewMapStep{"new map", NewMap};
const TStepKind DuplicateMapStep{"duplicate map", DuplicateMap};
const TStepKind ResizeMapStep{"map size", ResizeMap};
const TStepKind SplitStep{"split", SplitMap, true};
const TStepKind UndoStep{"undo", Undo};
const TStepKind RedoStep{"redo", Redo};
const TStepKind ReopenStep{"save and open again", Reopen};
const TStepKind LoadScreenStep{"load screen", LoadScreen};
const TStepKind LoadWorldMapStep{"load world map", LoadWorldMap};
const TStepKind LoadTileSetStep{"load tile set", LoadTileSet};
const TStepKind LoadMapStep{"load map", LoadMap};
const TStepKind AtariImportStep{"Atari data import", ImportAtariData, true};
const TStepKind PcImportStep{"PC picture import", ImportPcPicture, true};
const TStepKind CharacterImportStep{"character files import", ImportCharacterFiles};
const TStepKind MapEditorStep{"map editor", EnterMapEditor};
const TStepKind AddGradientStep{"DLI gradient add", AddGradient};
const TStepKind TableImportStep{"DLI table import", ImportTable};
const TStepKind CopyGradientStep{"DLI automation copy", CopyGradient, true};
const TStepKind IntegrateStep{"DLI integrate", IntegrateGradient};
const TStepKind EntryBarStep{"DLI entry on the rows bar", AddEntryOnBar};
const TStepKind DuplicateEntryStep{"DLI entry duplicate", DuplicateEntry};
const TStepKind NewCharacterSetStep{"new character set", NewCharacterSet};
const TStepKind AppendCharacterSetsStep{"character sets appended", AppendCharacterSets};
const TStepKind RenameWorldMapStep{"world map renamed", RenameWorldMap};
const TStepKind RenameTileSetStep{"tile set renamed", RenameTileSet};

// --- the projects near each limit ----------------------------------------------------------------

void NewPicture(TSequence& S, TAtariGraphicsMode AMode, int AWidth = 160, int AHeight = 192)
{
    TNewImageOptions options;
    options.Width = AWidth;
    options.Height = AHeight;
    options.GraphicsMode = AMode;
    S.Form.NewDocument(options);
}

struct TScenario {
    const char* Name;
    TProjectFileLimit Limit;
    // Builds the project a few steps short of the limit in the live session.
    std::function<void(TSequence&)> Prepare;
    std::vector<TStepKind> Steps;
    // What a refusal of this limit says.
    std::string Refusal;
    std::vector<unsigned> Seeds = {1, 2, 3};
    int Length = 14;
};

// A scratch layout of AWidth x AHeight cells for a screen.
void GiveLayout(TScreenDocument& AScreen, int AWidth, int AHeight)
{
    TTileProject scratch;
    AScreen.SetGraphicsMode(agmFiveColorChar);
    AScreen.SetCharacterLayout(&scratch.AddMap("Uklad", TCharacterMapKind::cmkAtariScreen, AWidth, AHeight));
}

// Gradients of two points on lines 0 and 100.
void AddGradients(TDliAutomationCollection& AAutomations, int ACount)
{
    for (int i = 0; i < ACount; ++i) {
        TDliAutomation& gradient = AAutomations.Add(TDliAutomationKind::dakColorGradient, "g" + std::to_string(i));
        gradient.SetStartLine(0);
        gradient.SetEndLine(100);
        TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
        track.AddPoint(0, 0x94);
        track.AddPoint(100, 0x24);
    }
}

// Tables of up to 512 points, APoints in all.
void AddTables(TDliAutomationCollection& AAutomations, int APoints)
{
    for (int i = 0; APoints > 0; ++i) {
        const int points = std::min(APoints, 512);
        CreateStepAutomationFromBytes(&AAutomations, TDliAutomationKind::dakColorGradient, "T" + std::to_string(i),
                                      TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK),
                                      std::vector<std::uint8_t>(static_cast<std::size_t>(points), 0x24), 0, 1);
        APoints -= points;
    }
}

// Screens of 2048 x 2048 pixels and one shorter, leaving ARoom of the pixels.
void FillPixels(TSequence& S, std::int64_t ARoom)
{
    std::int64_t left = ProjectMaxScreenPixels - ARoom - S.Totals().ScreenPixels;
    for (; left >= 2048 * 2048; left -= 2048 * 2048) S.Screens().AddScreen("Duzy", 2048, 2048);
    if (left >= 2048) S.Screens().AddScreen("Pas", 2048, static_cast<int>(left / 2048));
    if (left % 2048 > 0) S.Screens().AddScreen("Reszta", static_cast<int>(left % 2048), 1);
}

// Screens of character screens 2048 cells wide take the file to ARoom bytes short of the most the
// reader opens, the last one shorter; the first one's description makes up the rest. (Their cells
// take no more memory than they fill in the file.)
void FillFileBytes(TSequence& S, std::int64_t ARoom)
{
    // A row of cells and its line's character set.
    constexpr std::int64_t Row = 2048 + 2;
    const std::int64_t target = static_cast<std::int64_t>(ProjectFileMaxBytes) - ARoom;
    TScreenDocument* first = nullptr;
    for (std::int64_t left = target - S.Totals().FileBytes; left > 4 * Row; left = target - S.Totals().FileBytes) {
        TScreenDocument& screen = S.Screens().AddScreen("Znaki", 8, 8);
        if (first == nullptr) first = &screen;
        screen.SetGraphicsMode(agmHiresChar);
        screen.CharacterDocument().AddCharacterSet();
        screen.CharacterDocument().Screen().Resize(2048, static_cast<int>(std::clamp<std::int64_t>(left / Row - 2, 1, 2048)));
    }
    first->SetDescription(std::string(static_cast<std::size_t>(target - S.Totals().FileBytes), 'x'));
}

// A map of cells to split in the tile project.
void AddSplitMap(TSequence& S) { S.Tiles().AddMap("Las", TCharacterMapKind::cmkMap, 80, 24); }

std::vector<TScenario> Scenarios()
{
    using L = TProjectFileLimit;
    return {
        {"Screens", L::pflScreens,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             while (S.Screens().ScreenCount() < ProjectMaxScreens - 3) S.Screens().AddScreen("Punkt", 1, 1);
             AddSplitMap(S);
         },
         {NewScreenStep, DuplicateScreenStep, DeleteScreenStep, LoadScreenStep, AtariImportStep, SplitStep, UndoStep,
          RedoStep, ReopenStep},
         "Ekrany: limit pliku", {1, 2}, 10},
        {"WorldMaps", L::pflWorldMaps,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             while (S.Screens().MapCount() < ProjectMaxWorldMaps - 3) S.Screens().AddMap("Swiat", 1, 1);
             AddSplitMap(S);
         },
         {NewWorldMapStep, DuplicateWorldMapStep, DeleteWorldMapStep, LoadWorldMapStep, SplitStep, UndoStep, RedoStep,
          ReopenStep},
         "Mapy swiata: limit pliku", {1, 2}, 10},
        {"ScreenPixels", L::pflScreenPixels,
         [](TSequence& S) {
             NewPicture(S, agmMonoHires, 320, 192);
             FillPixels(S, 40000);
         },
         {NewScreenStep, DuplicateScreenStep, ResizeScreenStep, AtariImportStep, PcImportStep, CharacterImportStep,
          UndoStep, RedoStep, ReopenStep},
         "Piksele ekranow: limit pliku", {1, 2}, 8},
        {"LayoutCells", L::pflLayoutCells,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             // Layouts as older files hold them, larger than their pictures.
             for (int i = 0; i < 15; ++i) GiveLayout(S.Screens().AddScreen("Uklad", 4, 8), 1024, 1024);
             GiveLayout(S.Screens().AddScreen("Uklad", 4, 8), 1024, 1020);
             // Character screens without a layout, which gain one when opened.
             for (int i = 0; i < 3; ++i) S.Screens().AddScreen("Bez ukladu", 160, 192).SetGraphicsMode(agmFiveColorChar);
             AddSplitMap(S);
         },
         {NewScreenStep, DuplicateScreenStep, OpenScreenStep, OpenScreenStep, CharacterImportStep, SplitStep,
          UndoStep, RedoStep, ReopenStep},
         "Komorki ukladow znakowych ekranow: limit pliku", {1, 2}, 8},
        {"WorldMapCells", L::pflWorldMapCells,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             S.Screens().AddMap("Wielka", 4096, 4095);
             S.Screens().AddMap("Mala", 2, 2);
             AddSplitMap(S);
         },
         {NewWorldMapStep, ResizeWorldMapStep, DuplicateWorldMapStep, SplitStep, UndoStep, RedoStep},
         "Komorki map swiata: limit pliku", {1}, 8},
        {"TileSets", L::pflTileSets,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             while (S.Tiles().TileSetCount() < ProjectMaxTileSets - 3) S.Tiles().AddTileSet("Zestaw");
         },
         {NewTileSetStep, NewTileSetStep, LoadTileSetStep, UndoStep, RedoStep, ReopenStep},
         "Tilesety: limit pliku", {1, 2}, 10},
        {"TileMaps", L::pflTileMaps,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             while (S.Tiles().MapCount() < ProjectMaxTileMaps - 3)
                 S.Tiles().AddMap("Punkt", TCharacterMapKind::cmkMap, 1, 1);
         },
         {NewMapStep, DuplicateMapStep, LoadMapStep, MapEditorStep, UndoStep, RedoStep, ReopenStep},
         "Mapy znakowe: limit pliku", {1, 2}, 10},
        {"TilesInSet", L::pflTilesInSet,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             TTileSet& set = S.Tiles().AddTileSet("Pelny");
             for (int i = 0; i < ProjectMaxTilesPerSet - 3; ++i) set.AddTile("t", 1, 1, {});
         },
         {NewTileStep, DuplicateTileStep, DuplicateTileStep, UndoStep, RedoStep, ReopenStep},
         "Tilesy w tilesecie: limit pliku", {1, 2}, 10},
        {"TileCells", L::pflTileCells,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             // No tile: the map editor is entered with an empty stamp when no default tile fits.
             for (int i = 0; i < 15; ++i) S.Tiles().AddMap("Duza", TCharacterMapKind::cmkMap, 1024, 1024);
             S.Tiles().AddMap("Prawie", TCharacterMapKind::cmkMap, 1024, 1020);
         },
         {NewMapStep, ResizeMapStep, DuplicateMapStep, NewTileStep, ResizeTileStep, MapEditorStep, UndoStep, RedoStep},
         "Komorki tilesow i map: limit pliku", {1, 2}, 8},
        {"PictureSide", L::pflPictureSide,
         [](TSequence& S) { NewPicture(S, agmMonoHires, 2040, 16); },
         {NewScreenStep, ResizeScreenStep, PcImportStep, CharacterImportStep, UndoStep, RedoStep, ReopenStep},
         "Bok obrazu w pikselach: limit pliku", {1, 2}, 10},
        {"DliAutomations", L::pflDliAutomations,
         [](TSequence& S) {
             NewPicture(S, agmFourColorWide, 160, 192);
             AddGradients(S.Screens().GetScreen(0).DliAutomations(), ProjectMaxDliAutomations - 3);
             AddGradients(S.Screens().AddScreen("Drugi", 160, 192).DliAutomations(), ProjectMaxDliAutomations - 1);
         },
         {AddGradientStep, AddGradientStep, TableImportStep, CopyGradientStep, IntegrateStep, UndoStep, RedoStep,
          ReopenStep},
         "Automatyzacje DLI ekranu: limit pliku", {1, 2}, 10},
        {"DliPoints", L::pflDliPoints,
         [](TSequence& S) {
             NewPicture(S, agmMonoHires, 320, 512);
             AddTables(S.Screens().GetScreen(0).DliAutomations(), ProjectMaxDliPoints - 300);
             AddTables(S.Screens().AddScreen("Drugi", 320, 512).DliAutomations(), ProjectMaxDliPoints - 20);
         },
         {TableImportStep, TableImportStep, AddGradientStep, CopyGradientStep, UndoStep, RedoStep, ReopenStep},
         "Punkty automatyzacji DLI ekranu: limit pliku", {1, 2}, 10},
        {"DliEntries", L::pflDliEntries,
         [](TSequence& S) {
             NewPicture(S, agmFourColorWide, 160, 192);
             TDliColorProgram& program = S.Session().DliProgram();
             // Switched off: the canvas draws a marker for every entry switched on.
             for (int i = 0; i < ProjectMaxDliEntries - 2; ++i) {
                 TDliColorEntry& entry = program.Add();
                 entry.Line = static_cast<std::uint16_t>(i / 1024);
                 entry.Enabled = false;
             }
         },
         {EntryBarStep, EntryBarStep, EntryBarStep, UndoStep, RedoStep, ReopenStep},
         "Wpisy DLI ekranu: limit pliku", {1, 2}, 10},
        {"FileBytes", L::pflFileBytes,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             FillFileBytes(S, 3000);
             AddGradients(S.Screens().GetScreen(0).DliAutomations(), 1);
         },
         {NewScreenStep, DuplicateScreenStep, NewTileSetStep, NewWorldMapStep, AddGradientStep, CharacterImportStep,
          AtariImportStep, PcImportStep, CopyGradientStep, UndoStep, RedoStep},
         "Bajty pliku projektu: limit pliku", {1}, 8},
        // A character picture of 4,000 sets and a map that its screens split into near 1 GiB, every
        // screen with the picture's sets.
        {"SplitWithManySets", L::pflFileBytes,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             TCharacterDocument& characters = S.Session().CharacterDocument();
             while (characters.CharacterSetCount() < 4000)
                 characters.AddCharacterSet().SetByte(8, static_cast<std::uint8_t>(characters.CharacterSetCount()));
             S.Tiles().AddMap("Kraina", TCharacterMapKind::cmkMap, 40, 6480);
         },
         {SplitStep, SplitStep, NewCharacterSetStep, UndoStep, RedoStep},
         "Bajty pliku projektu: limit pliku", {1}, 6},
        {"CharacterSets", L::pflCharacterSets,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             TCharacterDocument& characters = S.Session().CharacterDocument();
             while (characters.CharacterSetCount() < MaxDocumentCharacterSets - 3) characters.AddCharacterSet();
         },
         {NewCharacterSetStep, AppendCharacterSetsStep, CharacterImportStep, UndoStep, RedoStep, ReopenStep},
         // The limit as the steps that add sets and the net name it.
         "65\u00a0535", {1}, 10},
        {"NameBytes", L::pflNameBytes,
         [](TSequence& S) {
             NewPicture(S, agmFiveColorChar);
             S.Screens().AddMap("Swiat", 2, 2);
             S.Tiles().AddTileSet("Zestaw");
         },
         {RenameWorldMapStep, RenameTileSetStep, UndoStep, RedoStep, ReopenStep},
         // The limit as the name fields and the net name it.
         "65\u00a0535", {1, 2}, 8},
    };
}

void PrintTo(const TScenario& AScenario, std::ostream* AOut) { *AOut << AScenario.Name; }

class ProjectLimitsSequence : public test::TMainFormFixture, public ::testing::WithParamInterface<TScenario> {};

TEST_P(ProjectLimitsSequence, EveryStepSavesAndOpensOrIsRefusedWithNothingChanged)
{
    const TScenario& scenario = GetParam();
    const test::TMemoryFolder folder;
    TSequence sequence(*Form, folder.Path());
    sequence.Focus = scenario.Limit;
    const auto started = std::chrono::steady_clock::now();
    scenario.Prepare(sequence);
    const fs::path start = folder.Path() / "start.orv";
    ASSERT_TRUE(sequence.Adopt(start));
    for (const unsigned seed : scenario.Seeds) {
        if (seed != scenario.Seeds.front()) {
            ASSERT_TRUE(sequence.Restart(start));
        }
        sequence.BeginSeed(seed);
        TRandom random(seed);
        for (int i = 0; i < scenario.Length; ++i) {
            const TStepKind& kind = scenario.Steps[std::size_t(Pick(random, 0, int(scenario.Steps.size()) - 1))];
            if (!sequence.Step(kind, random)) return;
        }
    }
    // The sequences went both ways at the limit.
    EXPECT_GT(sequence.AcceptedSteps, 0);
    EXPECT_TRUE(std::any_of(sequence.SeenRefusals.begin(), sequence.SeenRefusals.end(),
                            [&](const std::string& ARefusal) { return ARefusal.find(scenario.Refusal) != std::string::npos; }))
        << "no step was refused at the limit (" << scenario.Refusal << ")";
    std::cout << "[ scenario ] " << scenario.Name << ": " << sequence.AcceptedSteps << " steps taken, "
              << sequence.RefusedSteps << " refused, "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
              << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(Limits, ProjectLimitsSequence, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<TScenario>& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
} // namespace orvik::project_limits_sequence_tests

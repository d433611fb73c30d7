// The main road through the program as a user walks it on the first start: a new picture drawn
// with the mouse, a DLI colour change and a painted player, undo and redo, the project saved and
// opened again, the XEX and PNG files read back byte by byte, and the question on closing. Only
// clicks, keys and typed text reach the program; every modal window is answered as it opens, in
// the order the road expects, and any other window or message box fails the test.
#include "mainwindow/ui/ProgramStartup.h"

#include "dli_pmg/PmgFeatureCoordinator.h"
#include "exchange/PcPicture.h"
#include "exchange/XexViewerProgram.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "model/AtariPalette.h"
#include "model/PmgGraphics.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/PickerGrid.h"
#include "support/ModalAnswer.h"
#include "support/ProgramFolder.h"
#include "support/RecordedTexts.h"
#include "support/XexScan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orvik::main_road_tests {
namespace {

namespace fs = std::filesystem;
using enum TAtariColorRegister;

const std::string SaveQuestion = "Projekt zawiera niezapisane zmiany. Czy zapisac go przed zamknieciem?";

// The rows and columns of the drawing, in image pixels.
constexpr int PenRow = 20, PenFrom = 10, PenTo = 60;
constexpr int BoxLeft = 20, BoxTop = 60, BoxRight = 50, BoxBottom = 130;
constexpr int PlayerRow = 150, PlayerHpos = 100;
constexpr int DliLine = 96;
constexpr std::uint8_t DliColour = 0x94;
// Outside every shape: above the DLI line and below it.
constexpr int FreeColumn = 140, LineAbove = 50, LineBelow = 100;

// The display list's mode lines that ask for an interrupt, counted from the first mode line.
std::vector<int> InterruptModeLines(const std::vector<TXexSegment>& ASegments, std::uint16_t AList)
{
    std::vector<int> lines;
    int modeLine = 0;
    for (std::uint32_t at = AList; at < AList + 1024u;) {
        const std::optional<std::uint8_t> instruction = test::XexByteAt(ASegments, at);
        if (!instruction) break;
        const int mode = *instruction & 0x0F;
        if (mode == 1) break; // a jump ends the list
        if (mode == 0) {
            ++at;
            continue; // blank lines come before the picture
        }
        if ((*instruction & 0x80) != 0) lines.push_back(modeLine);
        ++modeLine;
        at += (*instruction & 0x40) != 0 ? 3 : 1;
    }
    return lines;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& AFile)
{
    std::ifstream in(AFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stands in for the window manager that the offscreen platform lacks: a click activates the window
// clicked, and once the active window is gone the window active before it, when still shown, gets
// the activation back.
std::vector<QPointer<QWidget>>& ActivationHistory()
{
    static std::vector<QPointer<QWidget>> history;
    return history;
}

void NoteActivation()
{
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr) return;
    std::erase_if(ActivationHistory(), [active](const QPointer<QWidget>& AWindow) { return AWindow == active || !AWindow; });
    ActivationHistory().emplace_back(active);
}

void Activate(QWidget* AWindow)
{
    if (QApplication::activeWindow() == AWindow) return;
    // A window manager refuses an activation that looks older than the window it focused last; the
    // program's idea of the time comes from the server's events, which these test events are not.
    // A pointer moved by the server brings the time up to date, as a person's mouse would.
    if (std::getenv("ORVIK_WINDOW_MANAGER") != nullptr) {
        QCursor::setPos(AWindow->mapToGlobal(AWindow->rect().center()));
        QCoreApplication::processEvents();
    }
    AWindow->activateWindow();
    // Not qWaitForWindowActive: a window counts as active already while one of its tool windows is.
    ASSERT_TRUE(QTest::qWaitFor([AWindow] { return QApplication::activeWindow() == AWindow; }, 2000));
}

void ActivateWindowOf(QWidget* AWidget) { Activate(AWidget->window()); }

void RestoreActivation()
{
    if (QApplication::activeWindow() != nullptr) return;
    auto& history = ActivationHistory();
    for (auto at = history.rbegin(); at != history.rend(); ++at)
        if (*at && (*at)->isVisible()) return Activate(*at);
}

// What a save keeps of the screen, to be compared after opening it again.
struct TSavedScreen {
    std::vector<std::uint8_t> Pixels;
    TAtariColorRegisters Registers;
    // Line, on, COLBK changed, its value.
    std::vector<std::tuple<int, bool, bool, std::uint8_t>> DliEntries;
    TPmgPlayerBytes Players;
    TPmgRegisterBytes PlayerHpos;
    bool operator==(const TSavedScreen&) const = default;
};

class MainRoadTest : public ::testing::Test {
protected:
    MainRoadTest()
    {
        for (const char* name : {"config", "data", "cache", "pictures"}) fs::create_directories(Folder / name);
    }

    void SetUp() override
    {
        Answer.emplace([this](QWidget& AWindow) { Answered(AWindow); });
        ActivationWatch = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [] { NoteActivation(); });
        // No language was ever chosen: the first start asks.
        Expect("LanguageChooserForm", [](QWidget& AWindow) { Click(Child<QPushButton>(AWindow, "OkButton")); });
        Startup.emplace(std::vector<std::string>{"orvik"});
        ASSERT_TRUE(Startup->Start());
        ExpectAllAnswered();
        Form = Startup->MainForm();
        // Every box of the program goes through the adapter, and is shown as the program shows it.
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Boxes.push_back(ABox.Text);
            return ShowAppMessageBox(ABox);
        });
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        // Without a window manager a shown window waits for a click to take the keyboard.
        Activate(Form);
    }

    void TearDown() override
    {
        SetAppMessageBoxHandler({});
        QObject::disconnect(ActivationWatch);
        Startup.reset();
        Answer.reset();
    }

    // ---- Modal windows, answered in the order expected ----

    using TWindowAnswer = std::function<void(QWidget&)>;

    // A window by its object name, else by its title; a message box by its text.
    void Expect(std::string AName, TWindowAnswer AAnswer) { Expected.emplace_back(std::move(AName), std::move(AAnswer)); }
    void ExpectBox(const std::string& AText, QMessageBox::StandardButton AButton)
    {
        Expect(AText, [AButton](QWidget& AWindow) { Click(static_cast<QMessageBox&>(AWindow).button(AButton)); });
    }
    void ExpectAllAnswered()
    {
        for (const auto& [name, answer] : Expected) ADD_FAILURE() << "never shown: " << name;
        Expected.clear();
    }

    void Answered(QWidget& AWindow)
    {
        auto* box = qobject_cast<QMessageBox*>(&AWindow);
        const QString name = box != nullptr                   ? box->text()
                             : !AWindow.objectName().isEmpty() ? AWindow.objectName()
                                                               : AWindow.windowTitle();
        if (Expected.empty() || Expected.front().first != name.toStdString()) {
            ADD_FAILURE() << "unexpected window: " << name.toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
            return;
        }
        const TWindowAnswer answer = std::move(Expected.front().second);
        Expected.pop_front();
        answer(AWindow);
    }

    // ---- What a user does ----

    template <typename T = QWidget>
    static T* Child(const QWidget& AParent, const char* AName)
    {
        T* child = AParent.findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }
    template <typename T>
    static T* ChildWithText(const QWidget& AParent, const char* AText)
    {
        for (T* child : AParent.findChildren<T*>())
            if (child->text() == QString::fromLatin1(AText)) return child;
        ADD_FAILURE() << "no control \"" << AText << "\"";
        return nullptr;
    }
    static void Click(QWidget* AWidget)
    {
        ASSERT_NE(AWidget, nullptr);
        ActivateWindowOf(AWidget);
        QTest::mouseClick(AWidget, Qt::LeftButton);
    }
    // A check box on its box, not on the empty space right of its text.
    static void Tick(QCheckBox* ACheck)
    {
        ASSERT_NE(ACheck, nullptr);
        ActivateWindowOf(ACheck);
        QTest::mouseClick(ACheck, Qt::LeftButton, {}, QPoint(8, ACheck->height() / 2));
    }
    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        ASSERT_NE(AEdit, nullptr);
        ActivateWindowOf(AEdit);
        QTest::mouseClick(AEdit, Qt::LeftButton);
        QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(AEdit, AText);
        ASSERT_EQ(AEdit->text(), AText) << "the text replaced what was there";
    }
    // Home, then the arrow down until the line shows.
    static void Choose(QComboBox* ACombo, const QString& AStart)
    {
        ASSERT_NE(ACombo, nullptr);
        ActivateWindowOf(ACombo);
        QTest::keyClick(ACombo, Qt::Key_Home);
        for (int i = 0; i < ACombo->count() && !ACombo->currentText().startsWith(AStart); ++i)
            QTest::keyClick(ACombo, Qt::Key_Down);
        ASSERT_TRUE(ACombo->currentText().startsWith(AStart)) << AStart.toStdString();
    }
    // A key where Qt would deliver it: the focus widget, else the active window itself.
    static void Press(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        RestoreActivation();
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, AKey, AModifiers);
    }

    QWidget* Icon(const std::string& AKey) const
    {
        return Form->findChild<QWidget*>(QString::fromStdString("IconButton_" + AKey));
    }
    QWidget* Slot(int AIndex) const { return Form->findChild<QWidget*>(QStringLiteral("PaletteSlot%1").arg(AIndex)); }
    QWidget* Canvas() const { return Form->findChild<QWidget*>(QStringLiteral("PaintBox")); }

    // The centre of an image pixel on the canvas, scrolled into view first.
    QPoint At(int AX, int AY) const
    {
        TMainViewportCoordinator& viewport = Form->ViewportCoordinator();
        const std::int32_t pw = viewport.PixelScreenWidth(), ph = viewport.PixelScreenHeight();
        const TPoint offset = viewport.PlayfieldOffset();
        const QPoint point((offset.X + AX) * pw + pw / 2, (offset.Y + AY) * ph + ph / 2);
        Form->findChild<QScrollArea*>(QStringLiteral("ScrollBox"))->ensureVisible(point.x(), point.y(), 40, 40);
        return point;
    }

    // A drag with the left button along the image pixels given, the mouse passing every pixel
    // between them as a real one does.
    void Stroke(std::initializer_list<QPoint> APixels)
    {
        // A click just before on a button or a slot keeps the canvas from taking the mouse for a while.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));
        ActivateWindowOf(Canvas());
        QPoint pixel = *APixels.begin();
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(pixel.x(), pixel.y()));
        for (const QPoint& next : APixels)
            while (pixel != next) {
                pixel += QPoint((next.x() > pixel.x()) - (next.x() < pixel.x()), (next.y() > pixel.y()) - (next.y() < pixel.y()));
                const QPoint point = At(pixel.x(), pixel.y());
                QMouseEvent move(QEvent::MouseMove, point, Canvas()->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(Canvas(), &move);
            }
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(pixel.x(), pixel.y()));
    }

    // The program's file dialog: the folder typed into the path, the file type chosen, a save
    // variant picked when one is given, the name typed and Enter.
    void ExpectFileDialog(const char* AFileName, const char* AFilter = nullptr, const char* AVariant = nullptr)
    {
        Expect("OrvFileDialogForm", [this, AFileName, AFilter, AVariant](QWidget& AWindow) {
            auto* path = Child<QLineEdit>(AWindow, "OrvFileDialogPathEdit");
            Type(path, QString::fromStdString(Pictures().string()));
            QTest::keyClick(path, Qt::Key_Return);
            if (AFilter != nullptr) Choose(Child<QComboBox>(AWindow, "OrvFileDialogFileTypeCombo"), AFilter);
            if (AVariant != nullptr) Choose(Child<QComboBox>(AWindow, "OrvFileDialogPendingVariantCombo"), AVariant);
            auto* name = Child<QLineEdit>(AWindow, "OrvFileDialogFileNameEdit");
            Type(name, AFileName);
            QTest::keyClick(name, Qt::Key_Return);
            EXPECT_FALSE(AWindow.isVisible()) << "the dialog took the name";
            if (AWindow.isVisible()) QTest::keyClick(name, Qt::Key_Escape);
        });
    }

    void ExpectNewPictureDialog()
    {
        Expect("Nowy obraz", [](QWidget& AWindow) {
            Type(Child<TDimensionSpinEdit>(AWindow, "WidthEdit")->Edit(), "160");
            Type(Child<TDimensionSpinEdit>(AWindow, "HeightEdit")->Edit(), "192");
            Choose(Child<QComboBox>(AWindow, "ModeCombo"), "4 kolory, piksel 2x");
            Click(Child<QPushButton>(AWindow, "OkButton"));
        });
    }

    QWidget* ShownWindow(const char* AName) const
    {
        for (QWidget* window : Form->findChildren<QWidget*>(QString::fromLatin1(AName)))
            if (window->isVisible()) return window;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->objectName() == QLatin1String(AName)) return window;
        return nullptr;
    }

    // ---- What the program holds ----

    TPixelImage& Image() const { return Form->Session().Image(); }
    TPmgDocument& Pmg() const { return Form->Session().PmgDocument(); }
    TDliColorProgram& Dli() const { return Form->Session().DliProgram(); }
    int PlayerLine() const
    {
        int line = -1;
        EXPECT_TRUE(Form->PmgCoordinator().ScreenPixelYToNativeLine(
            PlayerRow + Form->Session().ScreenGeometry().OverscanTop, line));
        return line;
    }
    QColor AtariColour(std::uint8_t ACode) const { return ToQColor(Form->Palette().Color(ACode)); }
    TSavedScreen Saved() const
    {
        TSavedScreen saved;
        for (int y = 0; y < Image().Height(); ++y)
            for (int x = 0; x < Image().Width(); ++x) saved.Pixels.push_back(Image().GetPixel(x, y));
        saved.Registers = Form->Session().ColorRegisters();
        for (int i = 0; i < Dli().Count(); ++i) {
            const TDliColorEntry& entry = Dli().GetEntry(i);
            saved.DliEntries.emplace_back(entry.Line, entry.Enabled, entry.RegisterMask.Contains(acrCOLBK),
                                          entry.RegisterValues[acrCOLBK]);
        }
        saved.Players = Pmg().Players();
        saved.PlayerHpos = Pmg().PlayerHPos();
        return saved;
    }
    fs::path Pictures() const { return Folder / "pictures"; }
    std::string Caption() const { return Form->windowTitle().toStdString(); }

    test::TTestFolder Folder;
    test::TScopedEnv Config{"XDG_CONFIG_HOME", (Folder / "config").c_str()};
    test::TScopedEnv Data{"XDG_DATA_HOME", (Folder / "data").c_str()};
    test::TScopedEnv Cache{"XDG_CACHE_HOME", (Folder / "cache").c_str()};
    test::TProgramFolder Program{fs::path(ORVIK_BUILT_PROGRAM)};
    std::optional<TModalAnswer> Answer;
    std::deque<std::pair<std::string, TWindowAnswer>> Expected;
    std::vector<std::string> Boxes;
    QMetaObject::Connection ActivationWatch;
    std::optional<TProgramStartup> Startup;
    TMainForm* Form = nullptr;
};

const ::testing::Environment* const RoadRecordedTexts =
    ::testing::AddGlobalTestEnvironment(new test::TRecordedTexts(ORVIK_RECORDED_TEXTS));

TEST_F(MainRoadTest, FromANewPictureThroughItsFilesToTheClosedWindow)
{
    std::uint8_t background = 0;
    // HPOS 100 is an image column of this picture; the player's bits are it and the seven after it.
    int column = 0, line = 0;
    std::optional<TSavedScreen> saved;
    {
        SCOPED_TRACE("1: a new picture");
        ExpectNewPictureDialog();
        Press(Qt::Key_F2);
        ExpectAllAnswered();
        ASSERT_EQ(Image().Width(), 160);
        ASSERT_EQ(Image().Height(), 192);
        ASSERT_EQ(Form->Session().GraphicsMode(), TAtariGraphicsMode::agmFourColorWide);
        background = Form->Session().ColorRegisters()[acrCOLBK];
    }
    {
        SCOPED_TRACE("2: pen and rectangle in two colours");
        Click(Slot(1));
        Click(Icon("tool_point"));
        Stroke({QPoint(PenFrom, PenRow), QPoint(PenTo, PenRow)});
        Click(Slot(2));
        Click(Icon("tool_rectangle"));
        Stroke({QPoint(BoxLeft, BoxTop), QPoint(BoxRight, BoxBottom)});
        for (int x = PenFrom; x <= PenTo; ++x) EXPECT_EQ(Image().GetPixel(x, PenRow), 1) << x;
        for (const auto& [x, y] : {std::pair{BoxLeft, BoxTop}, {BoxRight, BoxTop}, {BoxLeft, BoxBottom},
                                   {BoxRight, BoxBottom}, {BoxLeft, LineBelow}, {BoxRight, LineBelow}})
            EXPECT_EQ(Image().GetPixel(x, y), 2) << x << "," << y;
        EXPECT_EQ(Image().GetPixel(FreeColumn, LineAbove), 0);
        EXPECT_EQ(Image().GetPixel(FreeColumn, LineBelow), 0);
    }
    {
        SCOPED_TRACE("3: a DLI colour change");
        Press(Qt::Key_D, Qt::AltModifier);
        QWidget* registers = ShownWindow("DliRegistersWindow");
        ASSERT_NE(registers, nullptr);
        Click(Child<QAbstractButton>(*registers, "DliAddButton"));
        Type(Child<QLineEdit>(*registers, "DliLineEdit"), QString::number(DliLine));
        Tick(Child<QCheckBox>(*registers, "DliCOLBKCheck"));
        Expect("Wybierz kolor Atari", [](QWidget& AWindow) {
            auto& picker = static_cast<TPalettePickerForm&>(AWindow);
            QTest::mouseClick(picker.Grid(), Qt::LeftButton, {},
                              picker.Grid()->CellRect(DliColour % 16, DliColour / 16).center());
            Click(picker.OkButton());
        });
        Click(Child<QAbstractButton>(*registers, "DliCOLBKColorButton"));
        ExpectAllAnswered();
        Press(Qt::Key_Escape);
        EXPECT_EQ(ShownWindow("DliRegistersWindow"), nullptr);
        ASSERT_EQ(Dli().Count(), 1);
        EXPECT_EQ(Dli().GetEntry(0).Line, DliLine);
        EXPECT_TRUE(Dli().GetEntry(0).RegisterMask.Contains(acrCOLBK));
        EXPECT_EQ(Dli().GetEntry(0).RegisterValues[acrCOLBK], DliColour);
    }
    {
        SCOPED_TRACE("4: a player painted on the canvas");
        const std::vector<std::uint8_t> pixels = Saved().Pixels;
        Click(Icon("pmg_settings"));
        QWidget* window = ShownWindow("PmgWindow");
        ASSERT_NE(window, nullptr);
        Tick(ChildWithText<QCheckBox>(*window, "PMG wlaczone"));
        ASSERT_TRUE(Pmg().Enabled());
        Tick(ChildWithText<QCheckBox>(*window, "Edycja na plotnie"));
        ASSERT_TRUE(Pmg().CanvasEditEnabled());
        auto* p0 = Child<QWidget>(*window, "PmgP0Settings");
        ASSERT_NE(p0, nullptr);
        Type(p0->findChild<QLineEdit*>(), QString::number(PlayerHpos));
        // Back in the main window, whose keys the PMG keys are.
        Click(Icon("tool_point"));
        // The key of the object being edited switches the editing off; once more it is back on.
        Press(Qt::Key_1, Qt::AltModifier);
        ASSERT_FALSE(Pmg().CanvasEditEnabled());
        Press(Qt::Key_1, Qt::AltModifier);
        ASSERT_TRUE(Pmg().Enabled());
        ASSERT_TRUE(Pmg().CanvasEditEnabled());
        ASSERT_EQ(Pmg().ActiveObjectKind(), TPmgObjectKind::pokPlayer);
        ASSERT_EQ(Pmg().ActiveObjectIndex(), 0);
        EXPECT_EQ(Pmg().PlayerHPos()[0], PlayerHpos);
        column = PlayerHpos - PlayfieldLeftHpos(Form->Session().ScreenGeometry().WidthMode);
        Stroke({QPoint(column, PlayerRow), QPoint(column + 2, PlayerRow)});
        Stroke({QPoint(column + 7, PlayerRow)});
        line = PlayerLine();
        EXPECT_EQ(Pmg().Players()[0][line], 0xE1);
        EXPECT_EQ(Saved().Pixels, pixels) << "the strokes went to the player";
    }
    {
        SCOPED_TRACE("5: undo and redo");
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Pmg().Players()[0][line], 0xE0);
        Press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Pmg().Players()[0][line], 0xE1);
    }
    {
        SCOPED_TRACE("6: save");
        saved = Saved();
        ExpectFileDialog("road.orv");
        Press(Qt::Key_F4);
        ExpectAllAnswered();
        EXPECT_TRUE(fs::exists(Pictures() / "road.orv"));
        EXPECT_EQ(Caption(), "Orvik 0.51 - road.orv");
        EXPECT_FALSE(Form->Session().Modified());
    }
    {
        SCOPED_TRACE("7: a new picture, then the project opened again");
        ExpectNewPictureDialog();
        Press(Qt::Key_F2);
        ExpectAllAnswered();
        ASSERT_NE(Saved(), *saved);
        ExpectFileDialog("road.orv");
        Press(Qt::Key_F3);
        ExpectAllAnswered();
        const TSavedScreen opened = Saved();
        EXPECT_EQ(opened.Pixels, saved->Pixels);
        EXPECT_TRUE(opened.Registers == saved->Registers);
        EXPECT_EQ(opened.DliEntries, saved->DliEntries);
        EXPECT_EQ(opened.Players, saved->Players);
        EXPECT_EQ(opened.PlayerHpos, saved->PlayerHpos);
        EXPECT_EQ(Caption(), "Orvik 0.51 - road.orv");
        EXPECT_FALSE(Form->Session().Modified());
    }
    {
        SCOPED_TRACE("8: the XEX program");
        ExpectFileDialog("road.xex", "Program Atari XEX");
        Expect("XexExportDialog", [](QWidget& AWindow) { Click(Child<QPushButton>(AWindow, "XexExportButton")); });
        Press(Qt::Key_F4);
        ExpectAllAnswered();
        const std::vector<std::uint8_t> xex = ReadBytes(Pictures() / "road.xex");
        ASSERT_GE(xex.size(), 2u);
        EXPECT_EQ(xex[0], 0xFF);
        EXPECT_EQ(xex[1], 0xFF);
        const std::optional<std::vector<TXexSegment>> segments = test::ReadXexSegments(xex);
        ASSERT_TRUE(segments.has_value());
        const TXexMemoryLayout layout = DefaultXexMemoryLayout();
        // The interrupt comes at the end of the mode line before the DLI line.
        EXPECT_EQ(InterruptModeLines(*segments, layout.DisplayListAddress), std::vector<int>{DliLine - 1});
        std::vector<std::uint8_t> handlers;
        for (const TXexSegment& segment : *segments)
            if (segment.StartAddress == layout.DliAddress) handlers = segment.Data;
        EXPECT_TRUE(test::StoresImmediate(handlers, 0xD01A, DliColour)) << "COLBK";
        const std::uint32_t p0 = Pmg().BasePage() * 256u + Pmg().PlayerMemoryOffset(0);
        for (std::uint32_t native = 0; native < Pmg().Players()[0].size(); ++native)
            EXPECT_EQ(test::XexByteAt(*segments, p0 + native).value_or(0), Pmg().Players()[0][native]) << native;
        EXPECT_EQ(test::XexByteAt(*segments, p0 + static_cast<std::uint32_t>(line)), 0xE1);
    }
    {
        SCOPED_TRACE("9: the PNG of the full screen");
        ExpectFileDialog("road.png", "Obraz PNG", "Pelny ekran z overscanem i PMG");
        Press(Qt::Key_F4);
        ExpectAllAnswered();
        const TPcPicture png = LoadPcPicture(Pictures() / "road.png");
        const TAtariScreenGeometry& geometry = Form->Session().ScreenGeometry();
        const int width = GeometryTotalWidth(Image().Width(), geometry);
        ASSERT_EQ(png.Height, GeometryTotalHeight(Image().Height(), geometry));
        ASSERT_GT(png.Width, 0);
        ASSERT_EQ(png.Width % width, 0);
        const int scale = png.Width / width;
        const TPoint origin = GeometryScreenOrigin(geometry);
        const auto pixel = [&](int AX, int AY) {
            const std::size_t at =
                (static_cast<std::size_t>(origin.Y + AY) * png.Width + static_cast<std::size_t>((origin.X + AX) * scale)) * 4;
            return QColor(png.Pixels[at], png.Pixels[at + 1], png.Pixels[at + 2]);
        };
        ASSERT_NE(AtariColour(background), AtariColour(DliColour));
        EXPECT_EQ(pixel(FreeColumn, LineBelow), AtariColour(DliColour));
        EXPECT_EQ(pixel(FreeColumn, LineAbove), AtariColour(background));
        const QColor player = AtariColour(Pmg().PlayerColors()[0]);
        ASSERT_NE(player, AtariColour(DliColour));
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(pixel(column + bit, PlayerRow), (0xE1 & 0x80 >> bit) != 0 ? player : AtariColour(DliColour)) << bit;
    }
    {
        SCOPED_TRACE("10: one more change, then closing");
        const std::vector<std::uint8_t> project = ReadBytes(Pictures() / "road.orv");
        Stroke({QPoint(column + 4, PlayerRow)});
        ASSERT_TRUE(Form->Session().Modified());
        ExpectBox(SaveQuestion, QMessageBox::Cancel);
        // As the window manager asks when the user closes the window.
        Form->close();
        ExpectAllAnswered();
        EXPECT_TRUE(Form->isVisible());
        ExpectBox(SaveQuestion, QMessageBox::No);
        Form->close();
        ExpectAllAnswered();
        EXPECT_FALSE(Form->isVisible());
        EXPECT_EQ(ReadBytes(Pictures() / "road.orv"), project) << "No saves nothing";
    }
    EXPECT_EQ(Boxes, (std::vector<std::string>{SaveQuestion, SaveQuestion}));
}

} // namespace
} // namespace orvik::main_road_tests

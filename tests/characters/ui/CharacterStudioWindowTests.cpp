// The Character Studio window on its real widgets: opening on chosen characters, strokes of the
// tools with the mouse, the keyboard cursor through the form's key preview, the wheel zoom, the
// status line, and what the window keeps in the settings file.
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"

#include "platform/IniFile.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/VirtualKeys.h"
#include "shell/AppTextCatalog.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "support/Palettes.h"
#include "support/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::character_studio_window_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TCharacterStudioTool;

// Fixture that owns what a studio window needs: program folder, palette, document with one
// character set, shortcut profile and owner widget. A test calls Open, drives the window through
// Mouse, Stroke, Key and KeyUp, then reads it back through Ev, Doc, Status and Picture. The edit
// model is read through Doc, not FDocument. Every helper that touches the window goes through
// FForm, so it needs a successful Open first.
class CharacterStudioWindow : public ::testing::Test {
protected:
    CharacterStudioWindow()
    {
        // The texts are created from the test's own folder, before a window can be opened, because
        // titles, hints and the status line are compared as finished strings.
        CreateAppTexts(FFolder.Folder() / "orvik.text-overrides.json", {});
        InstallAppMessageBoxAdapter();
        FDocument.SetGraphicsMode(agmFiveColorChar);
        FDocument.Screen().Resize(40, 6);
        FDocument.AddCharacterSet();
        // G is bound without modifiers so that HeldKeysRepeatOnlyWhereTheActionAllows has a known
        // toggle key.
        FProfile.SetSingleBinding(TShortcutAction::saCharacterStudioToggleGrid,
                                  TShortcutBinding::Create(VirtualKeyFromQtKey(Qt::Key_G), {}));
        // The active profile is held by pointer, so a change made to FProfile in the middle of a
        // test applies to open windows too. It must be cleared again before FProfile dies.
        SetActiveShortcutProfile(&FProfile);
        FOwner.resize(400, 300);
    }
    ~CharacterStudioWindow() override
    {
        // The windows go first, while the profile, the texts and the document they were opened on
        // still exist. Left to FOwner, they would be destroyed after the texts had been freed.
        // Forms returns a separate list, so deleting does not disturb the loop.
        for (QWidget* form : Forms()) delete form;
        SetActiveShortcutProfile(nullptr);
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // Builds a request that is complete, so a test of a refusal can blank a single field. The
    // pointers refer to fixture members and stay owned by the fixture.
    TCharacterStudioOpenRequest Request(const TCharacterIndexArray& AIndices, TAtariGraphicsMode AMode = agmFiveColorChar)
    {
        TCharacterStudioOpenRequest request;
        request.Owner = &FOwner;
        request.Palette = &FPalette;
        request.Document = &FDocument;
        request.CharacterIndices = AIndices;
        request.GraphicsMode = AMode;
        request.ProportionalPixels = true;
        return request;
    }
    TCharacterStudioForm* Open(const TCharacterIndexArray& AIndices, TAtariGraphicsMode AMode = agmFiveColorChar)
    {
        // A value-returning function cannot use ASSERT, so a refused opening is recorded here and
        // the function goes on. Callers that would dereference the result check it against null
        // themselves.
        EXPECT_TRUE(ShowCharacterStudio(Request(AIndices, AMode)));
        // Children are listed in the order they were added, so the last one is the window just
        // opened. With no window at all FForm becomes null.
        FForm = Forms().empty() ? nullptr : Forms().back();
        return FForm;
    }
    std::vector<TCharacterStudioForm*> Forms() const
    {
        std::vector<TCharacterStudioForm*> forms;
        // The search stops at direct children, which keeps the many widgets inside each window out
        // of it. The cast then passes over children of other types.
        for (QWidget* child : FOwner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (auto* form = dynamic_cast<TCharacterStudioForm*>(child)) forms.push_back(form);
        return forms;
    }

    // A reference into the window, valid until that window is deleted. After a test runs delete
    // FForm the pointer dangles until the next Open sets it.
    TCharacterStudioEvents& Ev() const { return *FForm->Events(); }
    TCharacterEditDocument& Doc() const { return *FForm->EditDocument(); }
    QWidget* Canvas() const { return FForm->findChild<QWidget*>("CharacterStudioCanvasPaintBox"); }
    std::string Status() const { return FForm->findChild<QLabel*>("CharacterStudioStatusBar")->text().toStdString(); }
    // Gives the middle of a canvas pixel in widget coordinates. The rectangle is asked for on
    // every call, so the point fits the zoom of that moment and must be taken again after a zoom.
    QPoint At(int AX, int AY) const
    {
        const TRect r = Ev().PixelRect(AX, AY);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // AButton is the button that changed and AButtons those held after the event, as Qt defines
    // them. A press therefore names the button in both, a move has NoButton as the first, and a
    // release leaves it out of the second.
    void Mouse(QEvent::Type AType, QPoint APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons)
    {
        QMouseEvent event(AType, APos, Canvas()->mapToGlobal(APos), AButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &event);
    }
    // Press at the first pixel, move through the others with the button held, release at the last.
    void Stroke(const std::vector<TPoint>& APixels, Qt::MouseButton AButton = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, At(APixels.front().X, APixels.front().Y), AButton, AButton);
        // The loop begins with the first pixel again, so even a stroke of one pixel sends a press,
        // a move and a release, all at the same place.
        for (const TPoint& p : APixels) Mouse(QEvent::MouseMove, At(p.X, p.Y), Qt::NoButton, AButton);
        Mouse(QEvent::MouseButtonRelease, At(APixels.back().X, APixels.back().Y), AButton, Qt::NoButton);
    }
    // Sends a press and no release, so for the window the key counts as held until KeyUp.
    // AAutoRepeat marks the press as one the system repeats for a held key.
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier, bool AAutoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, QString(), AAutoRepeat);
        // The event goes to the child that has the focus within this window, as a real key would,
        // and to the window itself when no child has it. This works even if the window is not the
        // active one.
        QApplication::sendEvent(FForm->focusWidget() ? FForm->focusWidget() : FForm, &press);
    }
    void KeyUp(Qt::Key AKey)
    {
        QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier);
        QApplication::sendEvent(FForm->focusWidget() ? FForm->focusWidget() : FForm, &release);
    }
    // The canvas as digits, '.' where no character lies.
    std::vector<std::string> Picture() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < Doc().CanvasHeight(); ++y) {
            std::string row;
            // The value becomes one character, so columns in the string match canvas x. This holds
            // for values 0 to 9.
            for (int x = 0; x < Doc().CanvasWidth(); ++x)
                row += Doc().IsPixelMapped(x, y) ? static_cast<char>('0' + Doc().PixelAt(x, y)) : '.';
            rows.push_back(row);
        }
        return rows;
    }

    // Declared first, so it exists before the constructor body uses its path and is destroyed
    // last, after everything that may still write settings.
    test::TProgramFolder FFolder;
    TAtariPalette FPalette = test::PaletteOf([](int ACode) { return test::Grey(ACode); });
    TCharacterDocument FDocument;
    TShortcutProfile FProfile{"default", "Domyslny", true};
    // Declared after the palette, document and profile, so it is destroyed before them.
    QWidget FOwner;
    TCharacterStudioForm* FForm = nullptr;
};

TEST_F(CharacterStudioWindow, OpensModelessOnTheChosenCharactersInTheirGridShape)
{
    struct Case { TCharacterIndexArray Indices; int Columns; int Rows; };
    // 3, 4, 19 and 20 form a square in a table 16 wide, since 19 is 3 + 16, and keep that shape.
    // Without 19 the square is broken, so three characters lie in one row. Ten scattered ones fill
    // a row of eight and leave two for a second row.
    const Case cases[] = {
        {{3, 4, 19, 20}, 2, 2},
        {{3, 4, 20}, 3, 1},
        {{0, 9, 30, 41, 50, 61, 70, 88, 99, 120}, 8, 2},
        {{7}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Indices.size());
        ASSERT_NE(Open(c.Indices), nullptr);
        EXPECT_EQ(c.Columns, Doc().Columns());
        EXPECT_EQ(c.Rows, Doc().Rows());
        EXPECT_EQ(c.Indices[0], Doc().GetSelectionItem(0).CharacterIndex);
        EXPECT_EQ("Studio Znakow", FForm->windowTitle().toStdString());
        EXPECT_TRUE(FForm->isVisible());
        EXPECT_FALSE(FForm->isModal());
        // The window must be gone before the names are checked below, since the first of two
        // windows is expected to have the name without a number.
        delete FForm;
    }

    // Several at once, each named apart.
    Open({1});
    Open({2});
    ASSERT_EQ(2u, Forms().size());
    EXPECT_EQ("CharacterStudioForm", Forms()[0]->objectName().toStdString());
    EXPECT_EQ("CharacterStudioForm2", Forms()[1]->objectName().toStdString());
}

TEST_F(CharacterStudioWindow, RefusesWhatItCannotEdit)
{
    TCharacterStudioOpenRequest noPalette = Request({1});
    noPalette.Palette = nullptr;
    TCharacterStudioOpenRequest noDocument = Request({1});
    noDocument.Document = nullptr;
    // A missing palette, a missing document and an empty choice of characters are answered with
    // false, without an exception.
    for (const TCharacterStudioOpenRequest& request : {noPalette, noDocument, Request({})})
        EXPECT_FALSE(ShowCharacterStudio(request));
    // A graphics mode the studio does not edit is an exception instead of false, and it too must
    // leave no window behind.
    EXPECT_THROW(ShowCharacterStudio(Request({1}, agmFourColorWide)), Exception);
    EXPECT_TRUE(Forms().empty()) << "nothing is left of a refused or failed opening";
    // A window stores its bounds when it is destroyed, so a section here would mean that one had
    // been built and torn down on the way.
    EXPECT_FALSE(TIniLines::LoadFromFile(FFolder.SettingsFile()).HasSection("CharacterStudioWindow"));
}

TEST_F(CharacterStudioWindow, MouseStrokesOfEachTool)
{
    // Five-colour, two characters side by side: a canvas of 8 x 8 pixels.
    struct Case {
        const char* Name;
        TCharacterStudioTool Tool;
        bool Filled;
        std::vector<TPoint> Stroke;
        std::vector<std::string> Rows; // the first three rows afterwards
    };
    // The point path jumps from x 0 to x 3 and still fills 1 and 2, so the gaps between mouse
    // positions are drawn. The line first reaches 5,2 and then ends at 3,0, and nothing of the
    // earlier line may stay. The fill starts at 6,6 in the second character and crosses into the
    // first.
    const Case cases[] = {
        {"point follows the path", cstPoint, false, {{0, 0}, {3, 0}, {3, 2}}, {"11110000", "00010000", "00010000"}},
        {"line keeps only its last position", cstLine, false, {{0, 0}, {5, 2}, {3, 0}}, {"11110000", "00000000", "00000000"}},
        {"rectangle outline", cstRectangle, false, {{1, 0}, {4, 2}}, {"01111000", "01001000", "01111000"}},
        {"filled rectangle", cstRectangle, true, {{1, 0}, {2, 2}}, {"01100000", "01100000", "01100000"}},
        {"fill", cstFill, false, {{6, 6}}, {"11111111", "11111111", "11111111"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The expected rows assume a blank canvas with colour 1 active, so pixels drawn in one
        // case must not turn up in the window of the next.
        Open({0, 1});
        Ev().SelectTool(c.Tool, c.Filled);
        Stroke(c.Stroke);
        const std::vector<std::string> picture = Picture();
        // Comparing three rows is enough for the outline, whose rectangle spans rows 0 to 2.
        EXPECT_EQ(c.Rows, std::vector<std::string>(picture.begin(), picture.begin() + 3));
        EXPECT_FALSE(Ev().FMouseDrawing) << "the release ends the stroke";
        delete FForm;
    }
}

TEST_F(CharacterStudioWindow, ToolButtonsChooseToolAndFill)
{
    Open({0, 1});
    struct Case { const char* Button; TCharacterStudioTool Tool; bool Filled; };
    // The order matters. Fill and select have no filled variant and keep the last setting, so they
    // expect true because the filled rectangle was chosen just before them. After the plain
    // rectangle they would have to expect false.
    const Case cases[] = {
        {"CharacterStudioFilledEllipseButton", cstEllipse, true},
        {"CharacterStudioRectangleButton", cstRectangle, false},
        {"CharacterStudioFilledRectangleButton", cstRectangle, true},
        {"CharacterStudioFillButton", cstFill, true},
        {"CharacterStudioSelectButton", cstSelect, true},
    };
    const char* const all[] = {"CharacterStudioPointButton", "CharacterStudioBrushButton", "CharacterStudioLineButton",
                               "CharacterStudioRectangleButton", "CharacterStudioEllipseButton", "CharacterStudioFillButton",
                               "CharacterStudioPickerButton", "CharacterStudioSelectButton",
                               "CharacterStudioFilledRectangleButton", "CharacterStudioFilledEllipseButton"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Button);
        QTest::mouseClick(FForm->findChild<QToolButton*>(c.Button), Qt::LeftButton);
        EXPECT_EQ(c.Tool, Ev().FTool);
        EXPECT_EQ(c.Filled, Ev().Filled());
        // Goes through all ten buttons so that the old button is also seen to come up, not just
        // the new one to go down.
        for (const char* name : all)
            EXPECT_EQ(std::string(name) == c.Button, FForm->findChild<QToolButton*>(name)->isChecked()) << name;
    }

    // A quick second press comes as a double click; it draws like any press.
    Ev().SelectTool(cstPoint, false);
    Stroke({{1, 1}});
    Mouse(QEvent::MouseButtonDblClick, At(2, 2), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(2, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(1, Doc().PixelAt(2, 2));
}

TEST_F(CharacterStudioWindow, ColourPanelsAndTheByteStripShowTheirWholeTexts)
{
    struct Case {
        TAtariGraphicsMode Mode;
        TCharacterIndexArray Indices;
    };
    // Hires characters name two registers on one panel; three columns put three bytes on a strip row.
    const Case cases[] = {{agmHiresChar, {0, 1}}, {agmFiveColorChar, {0, 1, 2}}, {agmHiresChar, {0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Indices.size());
        ASSERT_NE(Open(c.Indices, c.Mode), nullptr);
        for (int value = 0; value < 4; ++value) {
            auto* panel = FForm->findChild<QWidget*>(QString("CharacterStudioColor%1Button").arg(value));
            // Depending on the mode, some of the four colour panels are hidden, and their width
            // says nothing. isHidden looks at the panel's own state, whether or not its parents
            // are on screen.
            if (panel->isHidden()) continue;
            QFont font = panel->font();
            font.setPointSize(7);
            const QString caption = Ev().ColorPanelCaption(value);
            // The caption is measured in the 7 point font set above and must leave 4 pixels of the
            // panel free.
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(caption) + 4, panel->width()) << caption.toStdString();
        }
        auto* strip = FForm->findChild<QWidget*>("CharacterStudioByteStripPaintBox");
        // Builds a row of two-digit bytes, one per column: three columns give 5A 5A 5A, eight
        // characters with the blanks.
        const QString row = QStringList(QList<QString>(Doc().Columns(), QStringLiteral("5A"))).join(' ');
        // The strip writes from 5 pixels in and keeps 3 at its right edge.
        EXPECT_LE(5 + QFontMetrics(strip->font()).horizontalAdvance(row) + 3, strip->width());
        delete FForm;
    }
}

TEST_F(CharacterStudioWindow, EveryToolShowsWholeAtTheWindowsFirstSize)
{
    Open({0, 1});
    // Lets the pending layout work run first, since the positions read below are settled only
    // after it.
    QCoreApplication::processEvents();
    auto* side = FForm->findChild<QScrollArea*>("CharacterStudioSideScrollBox");
    // The visible part of the scroll box and the buttons are both brought into window coordinates,
    // so they can be compared directly. A button that is cut off at one edge already fails.
    const QRect seen(side->viewport()->mapTo(FForm, QPoint(0, 0)), side->viewport()->size());
    for (QToolButton* button : FForm->findChild<QWidget*>("CharacterStudioToolPanel")->findChildren<QToolButton*>()) {
        const QRect place(button->mapTo(FForm, QPoint(0, 0)), button->size());
        EXPECT_TRUE(seen.contains(place)) << button->objectName().toStdString();
    }
}

TEST_F(CharacterStudioWindow, MiddleDragPansTheCanvas)
{
    Open({0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23});
    // The window is made small so that the canvas of 32 x 16 pixels overflows it and the scroll
    // bars get a range to move in. Without processing the events the old range would still limit
    // the values set next.
    FForm->resize(760, 480);
    QApplication::processEvents();
    auto* scroll = FForm->findChild<QScrollArea*>("CharacterStudioCanvasScrollBox");
    // Starting away from zero leaves room to scroll both ways, so a pan in the wrong direction
    // would show as well.
    scroll->horizontalScrollBar()->setValue(100);
    scroll->verticalScrollBar()->setValue(20);
    const QPoint from = At(10, 5);
    Mouse(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(Qt::SizeAllCursor, QApplication::overrideCursor()->shape());
    // The canvas moves under the pointer, so the pointer is given where the screen sees it.
    const QPoint to = Canvas()->mapFromGlobal(Canvas()->mapToGlobal(from) + QPoint(-60, -15));
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::MiddleButton);
    // The content follows the pointer, so the bars move against it: 60 to the left turns 100 into
    // 160, and 15 upward turns 20 into 35.
    EXPECT_EQ(160, scroll->horizontalScrollBar()->value());
    EXPECT_EQ(35, scroll->verticalScrollBar()->value());
    Mouse(QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::NoButton);
    // Qt keeps override cursors on a stack for the whole application, so one left behind would
    // also show in the tests after this one.
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_EQ(std::vector<std::string>(16, std::string(32, '0')), Picture()) << "panning draws nothing";
}

TEST_F(CharacterStudioWindow, HintsEndWithTheCurrentShortcut)
{
    Open({0, 1});
    auto* line = FForm->findChild<QToolButton*>("CharacterStudioLineButton");
    auto* copy = FForm->findChild<QToolButton*>("CharacterStudioCopyButton");
    // The bindings change while the window is open. The hints are expected to catch up when the
    // window is activated, which the event sent below stands for.
    FProfile.SetSingleBinding(TShortcutAction::saToolLine, TShortcutBinding::Create(VirtualKeyFromQtKey(Qt::Key_K), {}));
    FProfile.ClearBindings(TShortcutAction::saEditCopy);
    // Puts an old binding in the hint by hand, so the check shows that the bracketed part is
    // removed and not merely left off.
    copy->setToolTip(QStringLiteral("Kopiuj [Ctrl+C]"));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(FForm, &activate);
    EXPECT_EQ("Linia [K]", line->toolTip().toStdString());
    EXPECT_EQ("Kopiuj", copy->toolTip().toStdString()) << "an unbound action drops the old binding";
}

TEST_F(CharacterStudioWindow, PickerAndSelectionDoNotDraw)
{
    Open({0, 1});
    Doc().SetPixel(2, 1, 3);
    // Taken after the pixel is set, so the comparison at the end expects that one 3 and otherwise
    // zeros.
    const std::vector<std::string> before = Picture();

    Ev().SelectTool(cstPicker, false);
    Stroke({{2, 1}});
    EXPECT_EQ(3, Ev().FActiveColor);

    // The right button picks with any tool.
    Ev().SelectTool(cstPoint, false);
    Stroke({{0, 0}}, Qt::RightButton);
    EXPECT_EQ(0, Ev().FActiveColor);

    Ev().SelectTool(cstSelect, false);
    // The selection spans the press and the last position in either direction. From 5,4 to 2,6 it
    // covers x 2 to 5 and y 4 to 6. Right and bottom are exclusive, which gives 2, 4, 6, 7 and a
    // size of 4x3.
    Stroke({{5, 4}, {3, 5}, {2, 6}});
    EXPECT_TRUE(Ev().FHasPixelSelection);
    EXPECT_EQ((TRect{2, 4, 6, 7}), Ev().FPixelSelectionRect);
    EXPECT_NE(std::string::npos, Status().find("Zazn.: 4x3"));
    EXPECT_EQ(before, Picture());
}

// Ten scattered characters in hires: rows of eight, the last row holds two (x 0..15 of 64).
const TCharacterIndexArray TenScattered{0, 9, 30, 41, 50, 61, 70, 88, 99, 120};

TEST_F(CharacterStudioWindow, DrawingStaysOnExistingCharacters)
{
    Open(TenScattered, agmHiresChar);
    ASSERT_EQ(8, Doc().Columns());
    Ev().SelectTool(cstRectangle, true);
    // From the last row up into the first, across the empty cells.
    Stroke({{12, 12}, {20, 6}});
    // The rectangle covers x 12 to 20 and y 6 to 12. Row 6 lies in the full first row and gets
    // nine pixels. Row 12 lies in the second, where characters end at x 15, so just four are drawn
    // and the empty cells stay dots.
    EXPECT_EQ("000000000000111111111000", Picture()[6].substr(0, 24));
    EXPECT_EQ("0000000000001111........", Picture()[12].substr(0, 24));
    Ev().SelectTool(cstFill, false);
    Stroke({{0, 15}});
    EXPECT_EQ("1111111111111111........", Picture()[15].substr(0, 24));
    EXPECT_EQ(std::string(16, '1') + std::string(48, '.'), Picture()[15]);
    // A press in the empty cells does nothing.
    Ev().SelectTool(cstPoint, false);
    // The row already consists of ones, so a stray pixel in colour 1 could not be seen. Colour 0
    // would show.
    Ev().FActiveColor = 0;
    Stroke({{30, 15}});
    EXPECT_EQ(std::string(16, '1') + std::string(48, '.'), Picture()[15]);
}

TEST_F(CharacterStudioWindow, KeyboardCursorMovesAndDraws)
{
    Open(TenScattered, agmHiresChar);
    // Arrows reach the cursor, not Qt's focus chain.
    Key(Qt::Key_Right);
    // The cursor starts at 0,0 and the first arrow already moves it, so it does not merely appear.
    EXPECT_TRUE(Ev().FKeyboardCursorValid);
    EXPECT_EQ((TPoint{1, 0}), Ev().FKeyboardCursor);
    EXPECT_NE(std::string::npos, Status().find("Kursor: 1,0")) << Status();
    Key(Qt::Key_Space);
    // Space draws in the active colour at the cursor and leaves it in place, so the steps below
    // start from x 1.
    EXPECT_EQ(1, Doc().PixelAt(1, 0));

    // With the draw modifier held every step draws.
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Right, Qt::ShiftModifier);
    // Three steps from x 1 end at x 4, and with the pixel set by Space the run covers 1 to 4.
    EXPECT_EQ("01111000", Picture()[0].substr(0, 8));

    // Along the last character row the cursor stops at its last pixel.
    Ev().SetKeyboardCursor({13, 10}, true);
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Right);
    // Two presses go from 13 to 15 and the other four have no effect. The canvas is 64 wide, so it
    // is the missing character that stops the cursor, not the canvas edge.
    EXPECT_EQ((TPoint{15, 10}), Ev().FKeyboardCursor);
    // Below the first row's third character lies nothing: the cursor stays.
    Ev().SetKeyboardCursor({20, 7}, true);
    Key(Qt::Key_Down);
    EXPECT_EQ((TPoint{20, 7}), Ev().FKeyboardCursor);
}

TEST_F(CharacterStudioWindow, HeldKeysRepeatOnlyWhereTheActionAllows)
{
    Open({0, 1});
    auto* grid = FForm->findChild<QWidget*>("CharacterStudioGridCheck");
    ASSERT_NE(grid, nullptr);
    // The state is read and not assumed, so the test does not depend on whether the grid starts
    // shown.
    const bool gridOn = grid->property("checked").toBool();
    Key(Qt::Key_G);
    Key(Qt::Key_G, Qt::NoModifier, true);
    Key(Qt::Key_G, Qt::NoModifier, true);
    EXPECT_NE(gridOn, grid->property("checked").toBool()) << "a held toggle runs once";
    // Key sends no release, so the key is let go here and the next press counts as a new one.
    KeyUp(Qt::Key_G);
    Key(Qt::Key_G);
    EXPECT_EQ(gridOn, grid->property("checked").toBool());

    Ev().SetKeyboardCursor({0, 0}, true);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right, Qt::NoModifier, true);
    EXPECT_EQ((TPoint{2, 0}), Ev().FKeyboardCursor) << "a held cursor key moves on";
}

TEST_F(CharacterStudioWindow, WheelZoomsOneStepPerNotchAroundThePointer)
{
    Open({0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23}, agmFiveColorChar);
    ASSERT_EQ(2, Doc().Rows());
    FForm->resize(760, 480);
    QApplication::processEvents();
    auto* zoom = FForm->findChild<QComboBox*>("CharacterStudioZoomCombo");
    auto* scroll = FForm->findChild<QScrollArea*>("CharacterStudioCanvasScrollBox");
    // The steps checked below are counted from this zoom, where 16, 24 and 32 are neighbours at
    // places 2, 3 and 4 of the list.
    ASSERT_EQ(24, Ev().FZoom);
    const QPoint pointer = At(20, 5);
    // The screen position is fixed once. Zooming moves and resizes the canvas under it, so later
    // canvas positions are derived from this point and never from the old local one.
    const QPoint global = Canvas()->mapToGlobal(pointer);
    const auto wheel = [&](int ADelta) {
        const QPoint local = scroll->viewport()->mapFromGlobal(global);
        QWheelEvent event(local, global, {}, {0, ADelta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &event);
    };
    const auto pixelUnderPointer = [&] {
        TPoint pixel;
        EXPECT_TRUE(Ev().PixelAtMouse(Canvas()->mapFromGlobal(global).x(), Canvas()->mapFromGlobal(global).y(), pixel));
        return pixel;
    };

    // A full notch is 120 in Qt, so 60 alone must not zoom, and the second 60 completes the step
    // from 24 to 32.
    wheel(60);
    EXPECT_EQ(24, Ev().FZoom) << "half a notch is kept for later";
    wheel(60);
    EXPECT_EQ(32, Ev().FZoom);
    EXPECT_EQ(4, zoom->currentIndex());
    EXPECT_EQ((TPoint{20, 5}), pixelUnderPointer());
    // Two notches in a single event count as two steps, from 32 past 24 to 16.
    wheel(-240);
    EXPECT_EQ(16, Ev().FZoom);
    EXPECT_EQ(2, zoom->currentIndex());
}

TEST_F(CharacterStudioWindow, StatusLineFollowsTheBlock)
{
    Open({3, 4, 19, 20});
    const std::string status = Status();
    // A reverse search limited to position 0 can match just at the start, so this checks the
    // beginning of the line and leaves open what follows.
    EXPECT_EQ(0u, status.rfind("Znaki: 4 | 2x2 | Kursor: - | Zazn.: calosc | Caly blok | Zm.: 0 | 5-kolor 2bpp | "
                               "bit 7: wylaczony | kolory bazowe | #0",
                               0))
        << status;

    Mouse(QEvent::MouseMove, At(3, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_NE(std::string::npos, Status().find("Kursor: 3,2")) << Status();
    Stroke({{3, 2}});
    EXPECT_NE(std::string::npos, Status().find("Zm.: 1")) << Status();
    // These are widget coordinates, not canvas pixels as with At. The point lies in the margin
    // before the first pixel, so the position shown before has to disappear.
    Mouse(QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_NE(std::string::npos, Status().find("Kursor: -")) << "the margin is no pixel";
}

TEST_F(CharacterStudioWindow, SettingsKeepButtonPlacesAndBounds)
{
    TIniLines ini;
    ini.ReplaceSection("Settings", {{"keyboard_cursor_color", "255"}});
    // Undo and mirror store a top but no left, so the lefts expected further down, 436 and 10,
    // have to come from the window's own defaults.
    ini.ReplaceSection("CharacterStudioIcons",
                       {{"zoom.left", "8"}, {"zoom.top", "4"}, {"undo.top", "9"}, {"mirror_h.top", "150"}});
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // The stored width exceeds the desktop by 500. Once it is cut to the desktop, a window still
    // 10 pixels from the left would stick out on the right, so it has to move to the edge.
    ini.ReplaceSection("CharacterStudioWindow", {{"left", std::to_string(desktop.left() + 10)},
                                                 {"top", std::to_string(desktop.top())},
                                                 {"width", std::to_string(desktop.width() + 500)},
                                                 {"height", "500"}});
    // The file has to be written before Open, because the window takes its settings from it while
    // opening.
    ini.SaveToFile(FFolder.SettingsFile());

    Open({1});
    EXPECT_EQ(255u, Ev().FKeyboardCursorColor);
    const auto place = [this](const char* AName) { return FForm->findChild<QToolButton*>(AName)->pos(); };
    EXPECT_EQ(QPoint(48, 4), place("CharacterStudioZoomButton")) << "an older default moves to the new one";
    EXPECT_EQ(QPoint(436, 4), place("CharacterStudioUndoButton"));
    EXPECT_EQ(QPoint(10, 316), place("CharacterStudioMirrorHorizontalButton"));
    EXPECT_EQ(desktop.width(), FForm->frameGeometry().width()) << "as wide as the desktop, its frame included";
    EXPECT_EQ(desktop.left(), FForm->x()) << "the window lies on the desktop";

    FForm->move(desktop.left() + 20, desktop.top() + 30);
    FForm->resize(800, 520);
    // Destroying the window is what writes the bounds, so the file is read after this line.
    delete FForm;
    const TIniLines saved = TIniLines::LoadFromFile(FFolder.SettingsFile());
    EXPECT_EQ(std::optional<std::string>("255"), FirstIniValue(saved.ReadSection("Settings"), "keyboard_cursor_color"));
    // The four stored entries are still four: moving the buttons to their new defaults neither
    // drops nor adds any.
    EXPECT_EQ(4u, saved.ReadSection("CharacterStudioIcons").size());
    const auto bounds = saved.ReadSection("CharacterStudioWindow");
    EXPECT_EQ(std::optional<std::string>("800"), FirstIniValue(bounds, "width"));
    EXPECT_EQ(std::optional<std::string>("520"), FirstIniValue(bounds, "height"));
}

TEST_F(CharacterStudioWindow, DeveloperModeMovesButtonsOnTheGrid)
{
    Open({0, 1});
    Ev().FDeveloperMode = true;
    auto* line = FForm->findChild<QToolButton*>("CharacterStudioLineButton");
    ASSERT_EQ(QPoint(10, 44), line->pos());
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    QTest::mousePress(line, Qt::LeftButton, both, QPoint(5, 5));
    // The pointer moves by 15 and 7 from the point pressed. From 10,44 that leads to 25,51, which
    // becomes 24,48 on the grid of 4.
    QMouseEvent move(QEvent::MouseMove, QPointF(5 + 15, 5 + 7), line->mapToGlobal(QPointF(20, 12)), Qt::NoButton,
                     Qt::LeftButton, both);
    QApplication::sendEvent(line, &move);
    QTest::mouseRelease(line, Qt::LeftButton, both, line->mapFromGlobal(line->mapToGlobal(QPoint(5, 5))));
    EXPECT_EQ(QPoint(24, 48), line->pos()) << "snapped toward zero to multiples of 4";
    EXPECT_EQ(cstPoint, Ev().FTool) << "the drag is no click";
    // The window is still open here, so the new place is stored at the end of the drag and not
    // first on closing.
    const auto icons = TIniLines::LoadFromFile(FFolder.SettingsFile()).ReadSection("CharacterStudioIcons");
    EXPECT_EQ(std::optional<std::string>("24"), FirstIniValue(icons, "tool_line.left"));
    EXPECT_EQ(std::optional<std::string>("48"), FirstIniValue(icons, "tool_line.top"));

    // Without the modifiers a click chooses the tool as usual, even with developer mode on.
    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_EQ(cstLine, Ev().FTool);
}

} // namespace
} // namespace orvik::character_studio_window_tests

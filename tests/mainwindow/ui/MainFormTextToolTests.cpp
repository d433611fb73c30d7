// The text tool on the real main window: its icon, clicks on the canvas, typing into the hidden
// input, applying, cancelling, a handle drag and the question before another tool.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "dli_pmg/DliWorkspaceController.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/CharacterGraphics.h"
#include "model/ScreenWorldModel.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/ModalAnswer.h"
#include "texttool/TextToolFeatureCoordinator.h"
#include "texttool/TextToolProfile.h"
#include "texttool/ui/TextToolWindow.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileWorkspacePresenter.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace orvik::main_form_text_tool_tests {
namespace {

class MainFormTextToolTest : public test::TMainFormFixture {
public:
    // A five-colour character picture whose set draws "A" and "B" as solid colour 1.
    MainFormTextToolTest()
    {
        Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        Form->UpdateModeSpecificControls();
        Form->SyncCharacterDocument(true);
        TCharacterDocument& document = Form->Session().CharacterDocument();
        TCharacterSet& set = document.GetCharacterSet(0);
        set.SetUsedCount(128);
        TCharacterTile solid;
        solid.Data.fill(0x55);
        for (int code : {33, 34}) set.SetTile(code, solid);
        Form->Session().SetModified(false);
    }

    TTextToolFeatureCoordinator& Tool() const { return Form->TextToolCoordinator(); }
    const TTextPlacementSession& Placement() const { return Tool().PlacementSession(); }
    int UndoCount() const { return Form->Session().UndoManager().Count(); }
    bool TextToolCurrent() const { return Form->QueryDrawTool() == TDrawTool::dtText; }

    void Button(TIconButtonId id) { QTest::mouseClick(Form->UiShell().GetButton(id), Qt::LeftButton); }
    // Keys go where the focus is, as a hand's would.
    QWidget* Focus() const { return QApplication::focusWidget(); }
    void Type(const QString& text) { QTest::keyClicks(Focus(), text); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(Focus(), key, modifiers); }
    // A pixel's centre in the screen layout, whose cells start below its header.
    QPoint LayoutAt(int x, int y) const
    {
        const int pw = Form->ViewportCoordinator().PixelScreenWidth();
        const int ph = Form->ViewportCoordinator().PixelScreenHeight();
        return {x * pw + pw / 2, GridHeaderHeight + y * ph + ph / 2};
    }
    // A zoomed image position of the pixel workspace on the paint box.
    QPoint ImageMouseAt(int x, int y) const
    {
        const TPoint offset = Form->ViewportCoordinator().PlayfieldOffset();
        return {offset.X * Form->ViewportCoordinator().PixelScreenWidth() + x,
                offset.Y * Form->ViewportCoordinator().PixelScreenHeight() + y};
    }
    void MoveHeld(QPoint where, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(where), QPointF(Canvas()->mapToGlobal(where)), Qt::NoButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(Canvas(), &event);
    }
    // Activates the tool, places the anchor and types; a message box before holds the canvas for a moment.
    void StartText(QPoint click, const QString& text)
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));
        Button(TIconButtonId::ibToolText);
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, click);
        Type(text);
    }
    // A second character set, drawing "A" striped in colour 2, for screen row ARow.
    void AddStripedSetForRow(int ARow)
    {
        TCharacterDocument& document = Form->Session().CharacterDocument();
        TCharacterSet& second = document.AddCharacterSet();
        second.SetUsedCount(128);
        TCharacterTile striped;
        striped.Data.fill(0xAA);
        second.SetTile(33, striped);
        document.Screen().SetLineCharacterSet(ARow, 1);
    }
    std::vector<std::uint8_t> Pixels() const
    {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < Image().Height(); ++y)
            for (int x = 0; x < Image().Width(); ++x) pixels.push_back(Image().GetPixel(x, y));
        return pixels;
    }
};

// Counts the paint events of a widget while it lives.
class TPaintCounter : public QObject {
public:
    TPaintCounter(QWidget* AWidget, int& ACount) : FWidget(AWidget), FCount(ACount) { AWidget->installEventFilter(this); }
    ~TPaintCounter() override
    {
        if (FWidget) FWidget->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint) ++FCount;
        return false;
    }

private:
    QPointer<QWidget> FWidget;
    int& FCount;
};

// Answers every message box with the button of the role, and keeps their texts.
TModalAnswer AnswerBoxes(QMessageBox::ButtonRole role, std::vector<std::string>& texts)
{
    return TModalAnswer([role, &texts](QWidget& window) {
        auto* box = qobject_cast<QMessageBox*>(&window);
        if (box == nullptr) return;
        texts.push_back(box->text().toStdString());
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == role) {
                button->click();
                return;
            }
        box->reject();
    });
}

// The icon, and a key a profile gives to the tool, make it current.
TEST_F(MainFormTextToolTest, TheIconOrItsKeyActivatesTheToolWithItsWindowAndTheInputFocused)
{
    Form->ShortcutProfiles().ActiveProfile()->SetSingleBinding(TShortcutAction::saToolText,
                                                              TShortcutBinding::Create('T', {}));
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"icon", [this] { Button(TIconButtonId::ibToolText); }},
        {"key", [this] { Key(Qt::Key_T); }},
    };
    for (const auto& [name, activate] : ways) {
        SCOPED_TRACE(name);
        activate();
        EXPECT_TRUE(TextToolCurrent());
        EXPECT_TRUE(Placement().Active());
        EXPECT_TRUE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTextTool));
        EXPECT_EQ(Focus(), Form->TextToolInput());
        Press(Qt::Key_Escape);
        EXPECT_FALSE(TextToolCurrent());
        EXPECT_EQ(Focus(), Form.get()) << "the focus went back to the window, whose keys work again";
    }
}

// The key that brings the text tool up is let go in the text's input, where the keys belong to the
// text: it brings the tool up again the next time.
TEST_F(MainFormTextToolTest, TheKeyThatBroughtTheToolUpWorksAgainAfterIt)
{
    Form->ShortcutProfiles().ActiveProfile()->SetSingleBinding(TShortcutAction::saToolText,
                                                              TShortcutBinding::Create('T', {}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Key(Qt::Key_T);
        ASSERT_EQ(Focus(), Form->TextToolInput());
        EXPECT_TRUE(TextToolCurrent());
        Press(Qt::Key_Escape);
        ASSERT_FALSE(TextToolCurrent());
    }
    EXPECT_TRUE(Placement().Text().empty());
}

// The tool window shows beside the canvas without taking the typing, and its Clear button
// hands the typing back even when the user had gone over to that window.
TEST_F(MainFormTextToolTest, TheToolWindowLeavesTheTypingToTheCanvas)
{
    StartText(At(13, 21), "AB");
    QWidget* window = Form->TextToolWindow()->Form();
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(window->findChild<QToolButton*>("TextToolClearButton"), Qt::LeftButton);
    EXPECT_TRUE(Placement().Text().empty());
    QTRY_COMPARE(Focus(), Form->TextToolInput());
    Type("C");
    EXPECT_EQ(Placement().Text(), u"C");
}

// Ctrl+Return writes the typed text in one undo step: pixels in the pixel workspace, cells in
// the screen layout, where the click snaps to a cell.
TEST_F(MainFormTextToolTest, TypedTextIsAppliedByCtrlReturnInOneUndoStep)
{
    struct Case {
        const char* Name;
        bool Layout;
        std::function<void(MainFormTextToolTest&)> Check;
    };
    const Case cases[] = {
        {"pixels", false,
         [](MainFormTextToolTest& t) {
             int inside = 0;
             for (int y = 0; y < t.Image().Height(); ++y)
                 for (int x = 0; x < t.Image().Width(); ++x) {
                     if (t.Image().GetPixel(x, y) == 0) continue;
                     const bool inText = x >= 13 && x < 21 && y >= 21 && y < 29;
                     EXPECT_TRUE(inText) << x << "," << y;
                     inside += inText ? 1 : 0;
                 }
             EXPECT_GT(inside, 0);
         }},
        {"cells", true,
         [](MainFormTextToolTest& t) {
             const TCharacterScreen& screen = t.Form->Session().CharacterDocument().Screen();
             EXPECT_EQ(screen.GetCell(3, 2) & 0x7F, 33);
             EXPECT_EQ(screen.GetCell(4, 2) & 0x7F, 34);
             EXPECT_EQ(screen.GetCell(5, 2) & 0x7F, 0);
             EXPECT_EQ(screen.GetCell(3, 1) & 0x7F, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Layout) Form->ScreenFeature()->ChangeScreenView(true);
        ASSERT_EQ(Form->WorkspaceState().IsScreenLayout(), c.Layout);
        const std::vector<std::uint8_t> before = Pixels();
        const int steps = UndoCount();
        StartText(c.Layout ? LayoutAt(13, 21) : At(13, 21), "AB");
        // In the screen layout the tool began at the keyboard cursor the first case left at (13, 21),
        // whose empty text already shows its caret on that cell: the click lands on it.
        const TPoint anchor = Placement().Anchor();
        const TPoint where = c.Layout ? TPoint{anchor.X / 4, anchor.Y / 8} : anchor;
        EXPECT_EQ(where, (c.Layout ? TPoint{3, 2} : TPoint{13, 21})) << "the cell, or the pixel, clicked";
        EXPECT_EQ(Placement().Text(), u"AB");
        EXPECT_EQ(Pixels(), before) << "typing only previews";

        Press(Qt::Key_Return, Qt::ControlModifier);
        c.Check(*this);
        EXPECT_EQ(UndoCount(), steps + 1);
        EXPECT_TRUE(Form->Session().Modified());
        EXPECT_TRUE(Placement().Text().empty());
        EXPECT_TRUE(TextToolCurrent()) << "the tool stays for the next text";

        ASSERT_TRUE(Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecUndo));
        EXPECT_EQ(Pixels(), before);
    }
}

TEST_F(MainFormTextToolTest, ReturnBreaksTheLineAndEscapeDropsTheTextAndLeavesTheTool)
{
    const std::vector<std::uint8_t> before = Pixels();
    StartText(At(13, 21), "A");
    Press(Qt::Key_Return);
    Type("B");
    EXPECT_EQ(Placement().Text(), u"A\nB");

    Press(Qt::Key_Escape);
    EXPECT_FALSE(Placement().Active());
    EXPECT_FALSE(TextToolCurrent());
    EXPECT_FALSE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTextTool));
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(UndoCount(), 0);
}

// Once the text is written, or its window is left with Esc, the text tool lets go of the keyboard:
// the letter keys choose tools again at once, without a click on the canvas first.
TEST_F(MainFormTextToolTest, LetterKeysChooseToolsAgainOnceTheTextToolLetsGo)
{
    const std::pair<const char*, std::function<void()>> endings[] = {
        {"Ctrl+Return", [this] { Press(Qt::Key_Return, Qt::ControlModifier); }},
        {"Esc in the window",
         [this] {
             QWidget* window = Form->TextToolWindow()->Form();
             window->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(window));
             QTest::keyClick(window, Qt::Key_Escape);
             ASSERT_FALSE(window->isVisible());
             Form->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        StartText(At(13, 21), "AB");
        end();
        EXPECT_FALSE(Placement().Active());
        Type("R");
        EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtRectangle);
        Type("P");
        EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtPoint);
        EXPECT_TRUE(Placement().Text().empty()) << "no letter reached the text";
    }
}

// Letters that are tool keys, digits, Space, arrows, Home, End and Backspace edit the text; none
// reaches the window's shortcuts, not even a letter a profile gave to a top-bar command.
TEST_F(MainFormTextToolTest, EditingKeysStayInTheTextAndNeverSwitchTools)
{
    Form->ShortcutProfiles().ActiveProfile()->SetSingleBinding(TShortcutAction::saAppPixelGrid,
                                                              TShortcutBinding::Create('G', {}));
    const bool grid = Form->State().PixelGridVisible;
    StartText(At(13, 21), "PL R1");
    Press(Qt::Key_Left);
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Home);
    Type("A");
    Press(Qt::Key_End);
    Press(Qt::Key_Tab);
    Type("G");
    EXPECT_EQ(Placement().Text(), u"APL 1\tG");
    EXPECT_EQ(Form->State().PixelGridVisible, grid);
    EXPECT_TRUE(TextToolCurrent());
    EXPECT_EQ(Focus(), Form->TextToolInput());
}

// While a text is being placed, F-keys and Alt combinations are the canvas's commands, as they are
// before it: Alt+D opens the DLI window, Alt+N turns the DLI overlay, F8 shows the character sets.
// None of them, nor an Alt combination no command takes, types a letter; plain letters still do.
TEST_F(MainFormTextToolTest, FunctionKeysAndAltCombinationsAreCommandsNotText)
{
    StartText(At(13, 21), "AB");
    struct Case {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        std::function<bool()> State; // empty: no command has the key
    };
    const Case cases[] = {
        {"Alt+D", Qt::Key_D, Qt::AltModifier,
         [this] { return Form->WindowCoordinator().IsVisible(TWorkWindowId::wwDliColors); }},
        {"Alt+N", Qt::Key_N, Qt::AltModifier, [this] { return Form->DliWorkspace().OverlayVisible(); }},
        {"F8", Qt::Key_F8, Qt::NoModifier,
         [this] { return Form->WindowCoordinator().IsVisible(TWorkWindowId::wwCharacterPreview); }},
        {"Alt+Q", Qt::Key_Q, Qt::AltModifier, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Tool().FocusTextInput();
        ASSERT_EQ(Focus(), Form->TextToolInput());
        const bool before = c.State && c.State();
        Press(c.Key, c.Modifiers);
        if (c.State) {
            EXPECT_NE(c.State(), before) << "the command ran";
        }
        EXPECT_EQ(Placement().Text(), u"AB") << "nothing was typed";
        EXPECT_TRUE(TextToolCurrent());
    }
    Tool().FocusTextInput();
    Type("d");
    EXPECT_EQ(Placement().Text(), u"ABd");
}

// Dead keys and input methods commit text without key events; positions stay UTF-16 offsets.
TEST_F(MainFormTextToolTest, ComposedInputReachesTheTextAsUtf16)
{
    StartText(At(13, 21), "A");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e9\U0001F600"));
    QApplication::sendEvent(Focus(), &commit);
    EXPECT_EQ(Placement().Text(), u"A\u00e9\U0001F600");
    EXPECT_EQ(Placement().CaretOffset(), 4);
    Press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Placement().SelectionStart(), 2);
    EXPECT_EQ(Placement().SelectionLength(), 2) << "the pair is selected whole";
    // Backspace and Delete take a pair whole too.
    Press(Qt::Key_End);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(Placement().Text(), u"A\u00e9");
    commit.setCommitString(QStringLiteral("\U0001F600B"));
    QApplication::sendEvent(Focus(), &commit);
    Press(Qt::Key_Left);
    Press(Qt::Key_Left);
    Press(Qt::Key_Delete);
    EXPECT_EQ(Placement().Text(), u"A\u00e9B");
}

// Ctrl keeps the other axis: the right edge dragged from a width w to 1.5 w scales X alone.
// In the screen layout a drag over the text holds the mouse on the canvas until the button is
// released, and the grid paints a move's change before the event loop comes round.
TEST_F(MainFormTextToolTest, TheTextDragHoldsTheMouseAndAGridMoveRepaintsAtOnce)
{
    Form->ScreenFeature()->ChangeScreenView(true);
    ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());
    StartText(LayoutAt(13, 21), "AB");
    ASSERT_EQ(Placement().Text(), u"AB");
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, LayoutAt(14, 19));
    EXPECT_EQ(QWidget::mouseGrabber(), Canvas());
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, LayoutAt(14, 19));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Sent straight to the canvas: a test's plain move would also run the event loop.
    const auto move = [this](QPoint AWhere) {
        QMouseEvent event(QEvent::MouseMove, QPointF(AWhere), QPointF(Canvas()->mapToGlobal(AWhere)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &event);
    };
    int paints = 0;
    TPaintCounter counter(Canvas(), paints);
    move(LayoutAt(5, 5));
    QTest::qWait(20);
    paints = 0;
    move(LayoutAt(30, 21)); // another cell under the pointer
    EXPECT_GT(paints, 0) << "painted within the move";
}

// Where the anchor goes: a Ctrl+click puts it on the nearer edge of the character cell, the draw
// key with the canvas holding the keyboard at the keyboard cursor. Neither writes anything.
struct TAnchorCase {
    const char* Name;
    std::function<void(MainFormTextToolTest&)> Place;
    TPoint Anchor;
};

class MainFormTextAnchorTest : public MainFormTextToolTest, public ::testing::WithParamInterface<TAnchorCase> {};

TEST_P(MainFormTextAnchorTest, TheAnchorGoesWhereThePersonPointsItTo)
{
    WaitForGuard();
    Button(TIconButtonId::ibToolText);
    ASSERT_TRUE(TextToolCurrent());
    const std::vector<std::uint8_t> pixels = Pixels();
    GetParam().Place(*this);
    const TPoint anchor = Placement().Anchor();
    EXPECT_EQ(std::pair(anchor.X, anchor.Y), std::pair(GetParam().Anchor.X, GetParam().Anchor.Y));
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_TRUE(Pixels() == pixels) << "nothing drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MainFormTextAnchorTest,
    ::testing::Values(TAnchorCase{"CtrlClick",
                                  [](MainFormTextToolTest& T) {
                                      QTest::mouseClick(T.Canvas(), Qt::LeftButton, Qt::ControlModifier, T.At(13, 21));
                                  },
                                  {12, 23}},
                      TAnchorCase{"DrawKey",
                                  [](MainFormTextToolTest& T) {
                                      T.Form->UiControls().ScrollBox->setFocus();
                                      T.MoveOverCanvas(T.At(30, 40));
                                      T.Key(Qt::Key_Space);
                                  },
                                  {30, 40}}),
    [](const ::testing::TestParamInfo<TAnchorCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(MainFormTextToolTest, CtrlDragOfTheRightEdgeScalesOnlyAcross)
{
    StartText(At(13, 21), "ABABABABAB");
    const TRect bounds = Placement().Active() ? Tool().Preview().FBounds : TRect{};
    ASSERT_GT(bounds.Width(), 0);
    const int pw = Form->ViewportCoordinator().PixelScreenWidth();
    const int ph = Form->ViewportCoordinator().PixelScreenHeight();
    const TRect screen = Tool().PreviewScreenBounds(pw, ph);
    const QPoint edge = ImageMouseAt(screen.Right, (screen.Top + screen.Bottom) / 2);
    const int targetX = bounds.Left + bounds.Width() * 3 / 2;
    const QPoint target = ImageMouseAt(targetX * pw + pw / 2, (screen.Top + screen.Bottom) / 2);

    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::ControlModifier, edge);
    EXPECT_EQ(Tool().TransformDragKind(), TTextTransformDragKind::ttdkResizeRight);
    MoveHeld(target, Qt::ControlModifier);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::ControlModifier, target);

    EXPECT_EQ(Placement().Options().ScaleXPermille, 1500);
    EXPECT_EQ(Placement().Options().ScaleYPermille, 1000);
    EXPECT_EQ(Tool().Preview().FBounds.Left, bounds.Left) << "the left edge stays";
    EXPECT_EQ(Placement().Text(), u"ABABABABAB");
    EXPECT_EQ(UndoCount(), 0);
}

// Top-to-bottom text in the screen layout runs down over rows of different character sets: what
// the preview shows before Ctrl+Return is what the written cells show after it.
TEST_F(MainFormTextToolTest, TopToBottomCellTextPreviewsEachRowWithItsOwnCharacterSet)
{
    AddStripedSetForRow(3);
    Form->ScreenFeature()->ChangeScreenView(true);
    ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());
    StartText(LayoutAt(13, 21), "AAA");
    QWidget* window = Form->TextToolWindow()->Form();
    QTest::mouseClick(window->findChild<QWidget*>("TextToolTransformHeaderButton"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QWidget*>("TextToolDirectionTopToBottomButton"), Qt::LeftButton);
    ASSERT_EQ(Placement().Options().Direction, TTextDirection::tdTopToBottom);
    const TTextRaster preview = Tool().Preview();
    ASSERT_EQ(preview.FBounds, (TRect{12, 16, 16, 40})) << "one column of three cells from row 2";

    ASSERT_EQ(Focus(), Form->TextToolInput()) << "the window's buttons leave the typing on the canvas";
    Press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_FALSE(Placement().Active()) << "written";
    for (int y = 0; y < preview.FHeight; ++y)
        for (int x = 0; x < preview.FWidth; ++x)
            EXPECT_EQ(preview.PixelAt(x, y), Image().GetPixel(preview.FBounds.Left + x, preview.FBounds.Top + y))
                << x << "," << y;
    EXPECT_EQ(Image().GetPixel(12, 24), 2) << "the second row is drawn from the second set";
}

// Cell text centred or aligned to the right in the screen layout, an odd number of cells wide or
// high: what the preview shows before Ctrl+Return is what the written cells show after it, cell
// for cell, each row in its own character set (row 4 draws "A" striped, colour 2).
TEST_F(MainFormTextToolTest, AlignedCellTextPreviewsTheCellsItWrites)
{
    AddStripedSetForRow(4);
    const struct {
        const char* Name;
        const char* Direction;
        const char* Alignment;
        QPoint Click;
        TRect Cells; // in pixels
    } cases[] = {
        {"centred across", "TextToolDirectionLeftToRightButton", "TextToolAlignCenterButton", {13, 21}, {8, 16, 20, 24}},
        {"to the right", "TextToolDirectionLeftToRightButton", "TextToolAlignRightButton", {45, 5}, {36, 0, 48, 8}},
        {"centred down", "TextToolDirectionTopToBottomButton", "TextToolAlignCenterButton", {70, 30}, {68, 16, 72, 40}},
    };
    Form->ScreenFeature()->ChangeScreenView(true);
    ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartText(LayoutAt(c.Click.x(), c.Click.y()), "AAA");
        QWidget* window = Form->TextToolWindow()->Form();
        if (!window->findChild<QWidget*>(c.Direction)->isVisible())
            QTest::mouseClick(window->findChild<QWidget*>("TextToolTransformHeaderButton"), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QWidget*>(c.Direction), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QWidget*>(c.Alignment), Qt::LeftButton);
        const TTextRaster preview = Tool().Preview();
        EXPECT_EQ(preview.FBounds, c.Cells);
        ASSERT_EQ(Focus(), Form->TextToolInput());
        Press(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_FALSE(Placement().Active()) << "written";
        int unlike = 0;
        for (int y = 0; y < preview.FHeight; ++y)
            for (int x = 0; x < preview.FWidth; ++x)
                unlike += preview.PixelAt(x, y) != Image().GetPixel(preview.FBounds.Left + x, preview.FBounds.Top + y);
        EXPECT_EQ(unlike, 0);
        for (int y = c.Cells.Top; y < c.Cells.Bottom; ++y)
            for (int x = c.Cells.Left; x < c.Cells.Right; ++x)
                ASSERT_EQ(Image().GetPixel(x, y), y / 8 == 4 ? 2 : 1) << x << "," << y;
    }
}

// Another tool or workspace with text pending asks first: Cancel keeps the text, the tool and the
// workspace, No drops the text, Yes writes it.
TEST_F(MainFormTextToolTest, AnotherToolOrWorkspaceWithTextPendingAsksFirst)
{
    struct Case {
        const char* Name;
        TIconButtonId Button;
        QMessageBox::ButtonRole Answer;
        bool KeepsTool;
        bool Writes;
    };
    const Case cases[] = {
        {"tool, Cancel", TIconButtonId::ibToolLine, QMessageBox::RejectRole, true, false},
        {"tool, No", TIconButtonId::ibToolLine, QMessageBox::NoRole, false, false},
        {"tool, Yes", TIconButtonId::ibToolLine, QMessageBox::YesRole, false, true},
        {"workspace, Cancel", TIconButtonId::ibScreenLayoutView, QMessageBox::RejectRole, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::uint8_t> before = Pixels();
        const int steps = UndoCount();
        StartText(At(13, 21), "AB");
        std::vector<std::string> texts;
        {
            const TModalAnswer answer = AnswerBoxes(c.Answer, texts);
            Button(c.Button);
        }
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        EXPECT_EQ(texts, std::vector<std::string>{"Tekst nie zostal zatwierdzony. Zastosowac go przed zmiana?"});
        EXPECT_EQ(TextToolCurrent(), c.KeepsTool);
        EXPECT_EQ(Placement().Text() == u"AB", c.KeepsTool);
        EXPECT_EQ(Pixels() != before, c.Writes);
        EXPECT_EQ(UndoCount(), steps + (c.Writes ? 1 : 0));
        if (c.KeepsTool) {
            EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
            EXPECT_EQ(Form->UiControls().ToolCombo->currentIndex(), static_cast<int>(TDrawTool::dtText));
            EXPECT_TRUE(Form->UiShell().GetButton(TIconButtonId::ibToolText)->isChecked());
            EXPECT_FALSE(Form->UiShell().GetButton(c.Button)->isChecked());
            ASSERT_EQ(Focus(), Form->TextToolInput());
            Press(Qt::Key_Escape);
        }
        if (c.Writes) {
            ASSERT_TRUE(Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecUndo));
        }
    }
}

// From the layout view the tile editor's set list asks about pending text once: Cancel keeps the
// layout, the tool and the text; Yes writes the text and opens the tile editor.
TEST_F(MainFormTextToolTest, TheTileEditorEnteredFromTheLayoutAsksOnceAboutPendingText)
{
    struct Case {
        const char* Name;
        QMessageBox::ButtonRole Answer;
        bool Stays;
    };
    const Case cases[] = {{"Cancel", QMessageBox::RejectRole, true}, {"Yes", QMessageBox::YesRole, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->ScreenFeature()->ChangeScreenView(true);
        ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());
        StartText(LayoutAt(13, 21), "AB");
        const int steps = UndoCount();
        std::vector<std::string> texts;
        {
            TModalAnswer answer([&](QWidget& AWindow) {
                if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                    texts.push_back(box->text().toStdString());
                    for (QAbstractButton* button : box->buttons())
                        if (box->buttonRole(button) == c.Answer) return button->click();
                    return box->reject();
                }
                // The set list: its first set is opened.
                auto* list = AWindow.findChild<QTreeWidget*>(QStringLiteral("TileSetListView"));
                ASSERT_NE(list, nullptr);
                const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
            });
            Button(TIconButtonId::ibTileEditor);
        }
        EXPECT_EQ(texts, std::vector<std::string>{"Tekst nie zostal zatwierdzony. Zastosowac go przed zmiana?"});
        EXPECT_EQ(Form->WorkspaceState().IsScreenLayout(), c.Stays);
        EXPECT_EQ(Form->WorkspaceState().IsTile(), !c.Stays);
        EXPECT_EQ(TextToolCurrent(), c.Stays);
        EXPECT_EQ(Placement().Text() == u"AB", c.Stays);
        EXPECT_EQ(UndoCount(), steps + (c.Stays ? 0 : 1));
        if (c.Stays) {
            Form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
            Press(Qt::Key_Escape);
        } else {
            Button(TIconButtonId::ibTileEditor);
        }
        ASSERT_FALSE(TextToolCurrent());
    }
}

// An undo whose step was taken on another screen asks about the pending text before it shows that
// screen. Yes writes the text on its own screen and the key still takes back the step it aimed at,
// leaving the text as the next step back; No drops the text; Cancel changes nothing.
TEST_F(MainFormTextToolTest, AnUndoOfAnotherScreensStepAsksFirstAndTakesBackThatStep)
{
    struct Case {
        const char* Name;
        QMessageBox::ButtonRole Answer;
        bool Undoes;
        bool Writes;
    };
    const Case cases[] = {
        {"Yes", QMessageBox::YesRole, true, true},
        {"No", QMessageBox::NoRole, true, false},
        {"Cancel", QMessageBox::RejectRole, false, false},
    };
    TActiveScreenContext& context = Form->Session().ActiveScreenContext();
    const auto stored = [&](std::uint32_t AId) {
        Form->CaptureActiveScreen();
        const TPixelImage& image = context.Project().FindScreenById(AId)->Image();
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.GetPixel(x, y));
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->NewDocument(TNewImageOptions{});
        const std::uint32_t first = context.ActiveScreenId();
        {
            TModalAnswer answer([](QWidget& AWindow) {
                ASSERT_EQ(AWindow.objectName(), "NewScreenDialog");
                QTest::mouseClick(AWindow.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
            });
            Form->CommandCoordinator().ExecuteAction(TShortcutAction::saOptionScreenNew, TMainCommandSender::Owner(),
                                                     false);
        }
        const std::uint32_t second = context.ActiveScreenId();
        ASSERT_NE(second, first);
        const std::vector<std::uint8_t> empty = stored(second);
        ClickButton(TIconButtonId::ibToolRectangle);
        Form->Session().SetActiveSlot(1);
        Drag(At(40, 40), At(60, 60));
        const std::vector<std::uint8_t> drawn = stored(second);
        ASSERT_NE(drawn, empty);
        Form->ScreenFeature()->OpenScreen(first);
        ASSERT_EQ(context.ActiveScreenId(), first);
        const std::vector<std::uint8_t> plain = stored(first);
        const int steps = UndoCount();

        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        StartText(At(13, 21), "AB");
        ASSERT_EQ(Placement().Text(), u"AB");
        std::vector<std::string> texts;
        {
            const TModalAnswer answer = AnswerBoxes(c.Answer, texts);
            Button(TIconButtonId::ibUndo);
        }
        EXPECT_EQ(texts, std::vector<std::string>{"Tekst nie zostal zatwierdzony. Zastosowac go przed zmiana?"});
        EXPECT_EQ(context.ActiveScreenId(), c.Undoes ? second : first);
        EXPECT_EQ(stored(second), c.Undoes ? empty : drawn) << "the rectangle of the second screen";
        EXPECT_EQ(stored(first) != plain, c.Writes) << "the text on the first screen";
        EXPECT_EQ(Placement().Text() == u"AB", !c.Undoes);
        EXPECT_EQ(UndoCount(), steps - (c.Undoes ? 1 : 0) + (c.Writes ? 1 : 0));
        if (c.Writes) {
            // The next step back is the text's, on its own screen.
            Button(TIconButtonId::ibUndo);
            EXPECT_EQ(context.ActiveScreenId(), first);
            EXPECT_EQ(stored(first), plain);
            EXPECT_EQ(stored(second), empty);
        }
        if (TextToolCurrent()) {
            Form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
            Press(Qt::Key_Escape);
        }
    }
}

// While a text is typed, Ctrl+Z takes its typing back a step at a time (a word, a run of
// Backspace) and the program's redo keys bring it back; the picture's steps stay as they are, and
// the picture's own undo leaves the text alone. Before anything is typed, and once the text is
// written, the keys step through the picture's history.
TEST_F(MainFormTextToolTest, UndoAndRedoKeysTakeBackAndBringBackTheTyping)
{
    const std::vector<std::uint8_t> blank = Pixels();
    ClickButton(TIconButtonId::ibToolRectangle);
    Form->Session().SetActiveSlot(1);
    Drag(At(40, 40), At(60, 60));
    const std::vector<std::uint8_t> drawn = Pixels();
    ASSERT_NE(drawn, blank);
    ASSERT_EQ(UndoCount(), 1);

    StartText(At(13, 21), "");
    ASSERT_EQ(Focus(), Form->TextToolInput());
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pixels(), blank) << "nothing typed: the picture's step";
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Pixels(), drawn);
    ASSERT_EQ(UndoCount(), 1);

    Type("AB BA");
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Backspace);
    ASSERT_EQ(Placement().Text(), u"AB ");
    struct Step {
        Qt::KeyboardModifiers Modifiers;
        Qt::Key Key;
        std::u16string Text;
    };
    const Step steps[] = {
        {Qt::ControlModifier, Qt::Key_Z, u"AB BA"},
        {Qt::ControlModifier, Qt::Key_Z, u"AB "},
        {Qt::ControlModifier, Qt::Key_Z, u""},
        {Qt::ControlModifier, Qt::Key_Z, u""},
        {Qt::ControlModifier, Qt::Key_Y, u"AB "},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, u"AB BA"},
        {Qt::ControlModifier, Qt::Key_Y, u"AB "},
        {Qt::ControlModifier, Qt::Key_Y, u"AB "},
        {Qt::ControlModifier, Qt::Key_Z, u"AB BA"},
    };
    for (const Step& step : steps) {
        Press(step.Key, step.Modifiers);
        EXPECT_EQ(Placement().Text(), step.Text);
        EXPECT_EQ(Focus(), Form->TextToolInput());
    }
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(Pixels(), drawn);

    Button(TIconButtonId::ibUndo);
    EXPECT_EQ(Pixels(), blank);
    EXPECT_EQ(Placement().Text(), u"AB BA") << "the picture's undo keeps the typed text";
    Tool().FocusTextInput();
    Type("B");
    Press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(UndoCount(), 1);
    ASSERT_NE(Pixels(), blank);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pixels(), blank) << "the written text is the picture's step";
}

} // namespace
} // namespace orvik::main_form_text_tool_tests

namespace orvik::main_form_text_tool_tests {
namespace {

// The window's profile files go through the program's file dialog: a save shows the file about
// to be written, and the file read back brings its options.
TEST_F(MainFormTextToolTest, ProfilesAreSavedAndLoadedThroughTheProgramsFileDialog)
{
    const std::string file = (Program.Folder() / "napis.orvtextprofile").string();
    std::vector<TOrvFileDialogRequest> requests;
    TOrvPendingFilePreview pending;
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
        requests.push_back(ARequest);
        if (ARequest.PendingPreviewSource)
            ARequest.PendingPreviewSource->BuildPreview(TOrvFileFormatId::offTextProfile,
                                                        TOrvPendingPreviewVariantId::oppvDefault, pending);
        AResult.Accepted = true;
        AResult.FileNames = {file};
        return true;
    });
    Button(TIconButtonId::ibToolText);
    QWidget* window = Form->TextToolWindow()->Form();
    auto* spacing = window->findChild<QSpinBox*>("TextToolSpacingXEdit");
    ASSERT_NE(spacing, nullptr);
    spacing->setValue(5);
    std::vector<std::string> questions;
    // The set goes into the file; loading it back leaves the project alone and replaces the profile.
    const auto answer = [&](QWidget& AWindow) {
        auto* box = qobject_cast<QMessageBox*>(&AWindow);
        if (box == nullptr) return;
        questions.push_back(box->text().toStdString());
        const bool importQuestion = box->text().startsWith("Profil zawiera dane charsetu");
        box->button(importQuestion ? QMessageBox::No : QMessageBox::Yes)->click();
    };
    {
        const TModalAnswer answers(answer);
        QTest::mouseClick(window->findChild<QToolButton*>("TextToolProfileUpdateButton"), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QToolButton*>("TextToolProfileSaveButton"), Qt::LeftButton);
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Mode, TOrvFileDialogMode::ofdmSave);
    EXPECT_EQ(requests[0].ContextId, "text_profile.save");
    EXPECT_EQ(requests[0].DefaultFilterId, TOrvFileFormatId::offTextProfile);
    EXPECT_EQ(requests[0].SuggestedFileName, "Standardowy.orvtextprofile");
    ASSERT_FALSE(pending.Metadata.empty());
    EXPECT_EQ(pending.Metadata[0], "Nazwa: Standardowy");
    EXPECT_NE(std::find(pending.Metadata.begin(), pending.Metadata.end(), "Osadzony charset: True"),
              pending.Metadata.end());
    ASSERT_TRUE(std::filesystem::exists(file));

    spacing->setValue(0);
    {
        const TModalAnswer answers(answer);
        QTest::mouseClick(window->findChild<QToolButton*>("TextToolProfileLoadButton"), Qt::LeftButton);
    }
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Mode, TOrvFileDialogMode::ofdmOpen);
    EXPECT_EQ(requests[1].ContextId, "text_profile.open");
    EXPECT_EQ(Placement().Options().SpacingX, 5);
    EXPECT_EQ(questions.size(), 3u) << "embed the set, import it, replace the profile";
    EXPECT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), 1) << "the project was left alone";
}

// The number fields take a number beyond their arrows' range as typed, the options clamping it
// where they must; the arrows step from the end of their range; a profile's larger value stays
// through the next edit of another field.
TEST_F(MainFormTextToolTest, NumberFieldsTakeTypedNumbersBeyondTheirArrows)
{
    const std::string file = (Program.Folder() / "wide.orvtextprofile").string();
    TTextPlacementOptions wide;
    wide.TabWidth = 64;
    SaveTextToolProfileFile(file, "Wide", wide, {});
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {file};
        return true;
    });
    Button(TIconButtonId::ibToolText);
    QWidget* window = Form->TextToolWindow()->Form();
    QTest::mouseClick(window->findChild<QWidget*>("TextToolKerningHeaderButton"), Qt::LeftButton);
    window->findChild<QComboBox*>("TextToolSourceCombo")->setCurrentIndex(1);
    const auto edit = [window](const char* AName) {
        auto* spin = window->findChild<QSpinBox*>(AName);
        EXPECT_NE(spin, nullptr) << AName;
        EXPECT_TRUE(spin != nullptr && spin->isVisible()) << AName;
        return spin;
    };
    const auto type = [&](const char* AName, const QString& AText) {
        QSpinBox* spin = edit(AName);
        spin->selectAll();
        QTest::keyClicks(spin, AText);
    };
    const auto options = [this] { return Placement().Options(); };

    struct Case {
        const char* Edit;
        const char* Typed;
        std::function<int(const TTextPlacementOptions&)> Field;
        int Expected;
    };
    const Case cases[] = {
        {"TextToolFontSizeEdit", "300", [](const auto& o) { return o.WindowsFontSize; }, 300},
        {"TextToolTabWidthEdit", "64", [](const auto& o) { return o.TabWidth; }, 64},
        {"TextToolWrapColumnsEdit", "1000", [](const auto& o) { return o.WrapColumns; }, 1000},
        {"TextToolSpacingXEdit", "40", [](const auto& o) { return o.SpacingX; }, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit);
        type(c.Edit, QString::fromLatin1(c.Typed));
        EXPECT_EQ(c.Field(options()), c.Expected);
    }
    type("TextToolSpacingYEdit", "3");
    EXPECT_EQ(options().WindowsFontSize, 300) << "kept through another field's edit";

    QSpinBox* size = edit("TextToolFontSizeEdit");
    QTest::keyClick(size, Qt::Key_Up);
    EXPECT_EQ(options().WindowsFontSize, 300) << "the arrows end at 256";
    QTest::keyClick(size, Qt::Key_Down);
    EXPECT_EQ(options().WindowsFontSize, 255);

    QTest::mouseClick(window->findChild<QToolButton*>("TextToolProfileLoadButton"), Qt::LeftButton);
    ASSERT_EQ(options().TabWidth, 64) << "the profile's tab width";
    EXPECT_EQ(edit("TextToolTabWidthEdit")->text(), "64");
    type("TextToolSpacingXEdit", "1");
    EXPECT_EQ(options().SpacingX, 1);
    EXPECT_EQ(options().TabWidth, 64) << "not cut to the arrows' range by the next edit";
}

// The window's visibility is written with the settings when the program closes, and a tool left
// open comes back with its window at the next start, ready for typing; one left closed does not.
TEST_F(MainFormTextToolTest, TheToolComesBackAtStartWhenItWasOpenAtClose)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        Button(TIconButtonId::ibToolText);
        if (!open) Press(Qt::Key_Escape);
        Form.reset();
        std::ifstream settings(Program.SettingsFile());
        const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(open ? "window.text_tool.visible=True" : "window.text_tool.visible=False"),
                  std::string::npos);

        Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        EXPECT_FALSE(TextToolCurrent()) << "not before the window shows";
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        QTest::qWait(20);
        EXPECT_EQ(TextToolCurrent(), open);
        EXPECT_EQ(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTextTool), open);
        if (open) {
            EXPECT_EQ(Focus(), Form->TextToolInput());
            Press(Qt::Key_Escape);
        }
        EXPECT_FALSE(TextToolCurrent());
    }
}

} // namespace
} // namespace orvik::main_form_text_tool_tests

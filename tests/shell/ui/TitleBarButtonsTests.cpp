/*
 * Exercises the strip of buttons drawn at the top of a window, in both the retro and the system
 * look. A fixture creates the text catalogue and style, binds windows to a strip, and records what
 * the dock, drag and text editing handlers are told. Tests find button rectangles through the
 * binding's layout, send simulated mouse and key events to the strip or a control, then compare
 * the recorded calls with window state. Text catalogue, active style, shortcut profile and title
 * button manager are shared by the whole process, so each test has to leave them reset for the
 * next.
 */
#include "shell/ui/TitleBarButtons.h"

#include "platform/TestFolder.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/VirtualKeys.h"
#include "shell/AppTextCatalog.h"
#include "shell/RetroLook.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/ShortcutFormSupport.h"
#include "shell/ui/VisualStyles.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvik::title_bar_buttons_tests {
namespace {

using enum TWorkspaceDockDragPhase;

// One call of the drag handler. The defaulted equality compares id, phase and point, so a whole
// recorded drag can be checked against an expected vector in one go.
struct TPhase {
    TWorkWindowId Id;
    TWorkspaceDockDragPhase Phase;
    TPoint Point;
    bool operator==(const TPhase&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The enums
// are cast to int because scoped enums have no stream output of their own.
void PrintTo(const TPhase& p, std::ostream* out)
{
    *out << "{" << static_cast<int>(p.Id) << ", phase " << static_cast<int>(p.Phase) << ", " << p.Point.X << ","
         << p.Point.Y << "}";
}

// Integer midpoint of the edges: a rectangle from 10 to 33 gives 43 / 2 = 21.
QPoint Center(const TRect& r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
TPoint ToT(const QPoint& p) { return {p.x(), p.y()}; }

// A work window: a line edit placed by hand, 240 x 160, a tool window as the features make them.
struct TWorkWindow {
    // Form is made by its member initialiser before this body runs, so it can be used at once. No
    // layout is installed, which is what makes the edit a hand-placed control whose y the tests
    // can follow from 8.
    TWorkWindow()
    {
        Form->setWindowFlag(Qt::Tool);
        Form->setWindowTitle("Podglad");
        // The form is the edit's Qt parent and deletes it, so the raw pointer is good only as long
        // as Form lives.
        Edit = Own(Form.get(), new QLineEdit(Form.get()));
        Edit->setObjectName("NameEdit");
        Edit->setGeometry(8, 8, 100, 20);
        Form->resize(240, 160);
    }
    std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
    QLineEdit* Edit;
};

// The bool parameter picks the look: true is retro, false the system style. Test bodies read it
// through GetParam() to choose their expectations.
class TitleBar : public ::testing::TestWithParam<bool> {
protected:
    TitleBar()
    {
        // FFolder is a member, so the folder already exists when the constructor body names the
        // overrides file inside it.
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        SetActiveAppStyle(GetParam() ? RetroStyleName : SystemStyleName);
    }
    ~TitleBar() override
    {
        // Teardown runs against the order of set-up. The manager goes first because dock and drag
        // handlers capture this fixture, and the localizer goes before the catalogue.
        FreeTitleButtonManager();
        SetActiveAppStyle(SystemStyleName);
        FreeAppTextLocalizer();
        FreeAppTexts();
    }
    // Dereferences the global instance, so it may be used only between CreateAppTexts and
    // FreeAppTexts, which the fixture's lifetime covers.
    static TAppTextCatalog& Catalog() { return *AppTextCatalogInstance(); }

    // A shown work window with the dock button, dock dragging and (in developer mode) "Edytuj".
    TAppTextTitleButtonBinding& Bind(QWidget* form, bool developer = true)
    {
        // The strip is enabled before the dock button and dragging are added to it. The handlers
        // only append to the fixture's vectors, so a test can check both what was called and in
        // which order.
        EnableTitleBarButtons(form, developer);
        EnableDockTitleButton(form, [this](TWorkspaceDockAction AAction) { Actions.push_back(AAction); });
        EnableTitleDockDrag(form, TWorkWindowId::wwPmg, [this](TWorkWindowId AId, TWorkspaceDockDragPhase APhase, TPoint APoint) {
            Phases.push_back({AId, APhase, APoint});
        });
        SetEditFormTextsHandler([this](QWidget* AForm, const std::string& AScope) { Edits.push_back({AForm, AScope}); });
        // The window is placed before it is shown, and pending events are run before the binding
        // is handed out, so that positions and layout read afterwards are those of a window on
        // screen.
        form->move(300, 200);
        form->show();
        QCoreApplication::processEvents();
        return *FindTitleButtonBinding(form);
    }
    // A point of the strip that holds no button.
    static QPoint Empty(const TAppTextTitleButtonBinding& binding)
    {
        // Halfway between the dock button and the right-hand group: with the dock ending at 30 and
        // the group starting at 200, x is 115. It presumes a dock button, which Bind always adds,
        // and is computed afresh because the layout follows the window's width.
        const TTitleStripLayout layout = binding.Layout();
        return QPoint((layout.Dock.Right + layout.RightArea.Left) / 2, binding.Strip()->height() / 2);
    }
    static void Click(TAppTextTitleButtonBinding& binding, const TRect& button)
    {
        // Layout rectangles are in the strip's own coordinates, so they go to the strip without
        // mapping.
        QTest::mouseClick(binding.Strip(), Qt::LeftButton, Qt::NoModifier, Center(button));
    }
    // Press on the strip, then two moves; returns the cursor's screen positions of the moves.
    static std::vector<QPoint> PressAndDrag(TAppTextTitleButtonBinding& binding)
    {
        QWidget* strip = binding.Strip();
        const QPoint start = Empty(binding);
        // The button is left down on return. The caller decides how the drag ends: by a release,
        // or by one of the ways of breaking it off.
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, start);
        std::vector<QPoint> moves;
        for (QPoint step : {QPoint(30, 15), QPoint(50, -5)}) {
            // Steps are taken from the start point in strip coordinates, but the strip travels
            // with the window. If the press was at screen point P, the first move is at P + (30,
            // 15); the window follows, so the second lands at P + (30, 15) + (50, -5) = P + (80,
            // 10). That is why each position is mapped just before its own move is sent.
            const QPoint local = start + step;
            moves.push_back(strip->mapToGlobal(local));
            QTest::mouseMove(strip, local);
        }
        return moves;
    }

    // Declared first, so it is destroyed last, after the destructor body has freed the texts that
    // were given a path in it.
    test::TTestFolder FFolder;
    std::vector<TWorkspaceDockAction> Actions;
    std::vector<TPhase> Phases;
    // The form pointers are kept for comparison only and are not owned.
    std::vector<std::pair<QWidget*, std::string>> Edits;
};

// Bool() yields false and true, so each TitleBar test runs twice, with the suffix Native or Retro.
INSTANTIATE_TEST_SUITE_P(Styles, TitleBar, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Retro" : "Native"; });

// The strip's buttons: retro windows are frameless with their own boxes, native ones keep the
// frame and get only the dock and developer buttons, and no strip at all when they have neither.
TEST_P(TitleBar, ButtonsOfTheStrip)
{
    const bool retro = GetParam();
    struct TCase {
        bool Developer, Dock;
    };
    for (TCase c : {TCase{true, true}, {false, true}, {true, false}, {false, false}}) {
        SCOPED_TRACE(testing::Message() << "developer " << c.Developer << " dock " << c.Dock);
        TWorkWindow window;
        EnableTitleBarButtons(window.Form.get(), c.Developer);
        if (c.Dock) EnableDockTitleButton(window.Form.get(), [](TWorkspaceDockAction) {});
        TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(window.Form.get());
        ASSERT_NE(binding, nullptr);
        const TTitleStripLayout layout = binding->Layout();
        // The retro look needs the strip for its own boxes, so only the native case with neither
        // button hides it.
        const bool stripShown = retro || c.Developer || c.Dock;
        EXPECT_EQ(window.Form->windowFlags().testFlag(Qt::FramelessWindowHint), retro);
        EXPECT_EQ(binding->Strip()->isVisibleTo(window.Form.get()), stripShown);
        EXPECT_EQ(!layout.Close.IsEmpty(), retro);
        // A sizeable tool window: a maximise box but no minimise box.
        EXPECT_EQ(!layout.Maximize.IsEmpty(), retro);
        EXPECT_TRUE(layout.Minimize.IsEmpty());
        EXPECT_EQ(!layout.Dock.IsEmpty(), c.Dock);
        // An empty rectangle is counted as width 0 instead of asking it for its width.
        EXPECT_EQ(layout.Developer.IsEmpty() ? 0 : layout.Developer.Width(), c.Developer ? DeveloperButtonWidth : 0);
        // Controls placed by hand keep their place below the strip, and the window grows by it.
        const int strip = stripShown ? TitleStripHeight : 0;
        // With a strip of 20, for example, the edit would go from y 8 to 28 and the form from
        // height 160 to 180; with no strip both keep their numbers.
        EXPECT_EQ(window.Edit->y(), 8 + strip);
        EXPECT_EQ(window.Form->height(), 160 + strip);
        FreeTitleButtonManager();
        EXPECT_EQ(window.Edit->y(), 8 + strip) << "hand-placed controls stay where they were moved";
    }
}

// A style switch re-frames the windows already open, both ways: the GEM title bar, its boxes and
// resize grips in the retro look, the window manager's frame in the other; shown windows stay shown.
TEST_P(TitleBar, AStyleSwitchReframesOpenWindows)
{
    const bool retro = GetParam();
    TWorkWindow shown, hidden;
    TAppTextTitleButtonBinding& binding = Bind(shown.Form.get(), false);
    EnableTitleBarButtons(hidden.Form.get(), false);
    TAppTextTitleButtonBinding& hiddenBinding = *FindTitleButtonBinding(hidden.Form.get());
    // Switches to the other look first and then back, so each parameter value covers both
    // directions.
    for (bool to : {!retro, retro}) {
        SCOPED_TRACE(to ? "to retro" : "to system");
        // The style has to be active before the reframing call, which takes no argument and works
        // from the active style.
        SetActiveAppStyle(to ? RetroStyleName : SystemStyleName);
        ReframeWindowsForActiveStyle();
        // The binding references were taken before the first switch and are read after each one,
        // so reframing must keep the bindings and not replace them.
        for (auto [form, bound] : {std::pair{shown.Form.get(), &binding}, {hidden.Form.get(), &hiddenBinding}}) {
            EXPECT_EQ(form->windowFlags().testFlag(Qt::FramelessWindowHint), to);
            EXPECT_EQ(bound->GemTitleBar(), to);
            EXPECT_EQ(!bound->Layout().Close.IsEmpty(), to) << "the GEM close box";
            EXPECT_EQ(form->findChildren<QWidget*>("AppResizeGrip", Qt::FindDirectChildrenOnly).size(), to ? 8 : 0);
        }
        // Qt hides a widget when its window flags change, so reframing has to show again a window
        // that was visible, and must not bring up one that was hidden.
        EXPECT_TRUE(shown.Form->isVisible());
        EXPECT_FALSE(hidden.Form->isVisible());
        // The dock button keeps the strip in both styles; the hand-placed control stays below it.
        EXPECT_EQ(shown.Edit->y(), 8 + TitleStripHeight);
    }
}

TEST_P(TitleBar, LaidOutWindowsKeepTheirControlsBelowTheStrip)
{
    QDialog dialog;
    dialog.setWindowTitle("Ustawienia");
    auto* layout = new QVBoxLayout(&dialog);
    // Zero margins mean that any offset of the label from the top edge can only come from the
    // strip.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = Own(&dialog, new QLabel("Nazwa", &dialog));
    layout->addWidget(label);
    TAppTextTitleButtonBinding& binding = Bind(&dialog);
    EXPECT_GE(label->y(), binding.Strip()->height());
    EXPECT_EQ(binding.Strip()->geometry(), QRect(0, 0, dialog.width(), TitleStripHeight));
}

TEST_P(TitleBar, WindowsThatGetNoStrip)
{
    QWidget frameless;
    frameless.setWindowFlag(Qt::FramelessWindowHint);
    QWidget popup;
    SetComponentClassName(&popup, "TRetroPopupForm");
    QWidget parent;
    QWidget child(&parent);
    // Four refusals: a window that is frameless by its own choice, a popup by class name, a widget
    // with a parent, and null. Both functions must accept null; the cast gives the list one
    // element type.
    for (QWidget* form : {&frameless, &popup, &child, static_cast<QWidget*>(nullptr)}) {
        EnableTitleBarButtons(form, true);
        EXPECT_EQ(FindTitleButtonBinding(form), nullptr);
    }
    // The text override editor's own window: a strip, but no "Edytuj" on it.
    TWorkWindow editor;
    // The tag is set before enabling, since that call is what decides whether the developer button
    // is added.
    SetComponentTag(editor.Form.get(), TextOverrideEditorTag);
    EnableTitleBarButtons(editor.Form.get(), true);
    ASSERT_NE(FindTitleButtonBinding(editor.Form.get()), nullptr);
    EXPECT_FALSE(FindTitleButtonBinding(editor.Form.get())->HasDeveloperButton());
}

TEST_P(TitleBar, DockButtonOpensTheMenuWhoseItemsCallTheHandler)
{
    TWorkWindow window;
    TAppTextTitleButtonBinding& binding = Bind(window.Form.get());
    // The index is the item's place in the menu, so this pins the order as well: left is first and
    // bottom is last of four.
    for (auto [index, expected] : {std::pair{0, TWorkspaceDockAction::wdaLeft}, {3, TWorkspaceDockAction::wdaBottom}}) {
        Click(binding, binding.Layout().Dock);
        // The click returns while the menu is still open, so the menu must not run an event loop
        // of its own, or the test would hang here.
        QMenu* menu = binding.DockMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        ASSERT_EQ(menu->actions().size(), 4);
        menu->actions()[index]->trigger();
        // Triggering an action from code leaves its menu open, so it is closed by hand before the
        // next pass clicks the button again.
        menu->close();
        ASSERT_FALSE(Actions.empty());
        EXPECT_EQ(Actions.back(), expected);
    }
    // One action for each pass: opening the menu alone reports nothing.
    EXPECT_EQ(Actions.size(), 2u);
    EXPECT_TRUE(Phases.empty()) << "a click on a button is no drag";
}

TEST_P(TitleBar, DeveloperButtonCallsTheEditorWithTheWindowsScope)
{
    TWorkWindow window;
    TAppTextTitleButtonBinding& binding = Bind(window.Form.get());
    Click(binding, binding.Layout().Developer);
    ASSERT_EQ(Edits.size(), 1u);
    EXPECT_EQ(Edits[0].first, window.Form.get());
    EXPECT_EQ(Edits[0].second, AppTextScopeForForm(window.Form.get()));
    // Without an editor the button does nothing.
    SetEditFormTextsHandler({});
    // The count stays at 1 from the earlier click, which shows that an empty handler is accepted
    // and not called.
    Click(binding, binding.Layout().Developer);
    EXPECT_EQ(Edits.size(), 1u);
}

// The boxes of the retro strip; the native frame has its own.
using RetroTitleBar = TitleBar;
// The alias names the same fixture class but gives a second suite, instantiated with true alone,
// so its tests run only in the retro look.
INSTANTIATE_TEST_SUITE_P(Styles, RetroTitleBar, ::testing::Values(true), [](const auto&) { return "Retro"; });

TEST_P(RetroTitleBar, BoxesMaximiseAndClose)
{
    TWorkWindow window;
    TAppTextTitleButtonBinding& binding = Bind(window.Form.get());
    // Layout() is asked again before each click because maximising widens the strip and moves the
    // boxes at its right.
    Click(binding, binding.Layout().Maximize);
    EXPECT_TRUE(window.Form->isMaximized());
    Click(binding, binding.Layout().Maximize);
    EXPECT_FALSE(window.Form->isMaximized());
    // Closing comes last, as it hides the window. The form itself stays alive in its unique_ptr,
    // so its visibility can still be read.
    Click(binding, binding.Layout().Close);
    EXPECT_FALSE(window.Form->isVisible());
    EXPECT_TRUE(Actions.empty());
    EXPECT_TRUE(Phases.empty());
}

// A modal dialog closed by its box ends with Cancel unless it already had a result.
TEST_P(RetroTitleBar, CloseBoxEndsAModalDialogWithCancel)
{
    QDialog dialog;
    dialog.setWindowTitle("Pytanie");
    dialog.resize(200, 100);
    // No form is passed, and the dialog is never enabled by name, yet the callback below expects
    // it to have a binding once it is shown modally.
    EnableTitleBarButtons(nullptr, false);
    // Set up before ExecModal, which blocks until the dialog ends; the click that ends it has to
    // come from this callback.
    TModalAnswer answer([](QWidget& AWindow) {
        TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(&AWindow);
        ASSERT_NE(binding, nullptr) << "a window shown modally gets its strip";
        QTest::mouseClick(binding->Strip(), Qt::LeftButton, Qt::NoModifier, Center(binding->Layout().Close));
    });
    EXPECT_EQ(ExecModal(dialog), mrCancel);
}

TEST_P(TitleBar, DraggingTheStripMovesTheWindowAndReportsBeginMovesEnd)
{
    TWorkWindow window;
    TAppTextTitleButtonBinding& binding = Bind(window.Form.get());
    const QPoint origin = window.Form->pos();
    // Mapped before the drag, because the same strip point has another screen position once the
    // window has moved.
    const QPoint pressed = binding.Strip()->mapToGlobal(Empty(binding));
    const std::vector<QPoint> moves = PressAndDrag(binding);
    EXPECT_TRUE(binding.DockDragActive());
    // The window shifts by the cursor's whole travel since the press, here (80, 10), so the
    // grabbed point stays under the cursor.
    EXPECT_EQ(window.Form->pos(), origin + (moves.back() - pressed));
    // Mapped after the drag, so it is not the last move's position: the window has moved by (80,
    // 10), which puts the release at the press point plus (130, 5).
    const QPoint released = binding.Strip()->mapToGlobal(Empty(binding) + QPoint(50, -5));
    QTest::mouseRelease(binding.Strip(), Qt::LeftButton, Qt::NoModifier, Empty(binding) + QPoint(50, -5));
    const auto id = TWorkWindowId::wwPmg;
    // The press alone reports nothing. The first move gives both a begin and a move at the same
    // point, the second a move, and the release an end at its own position.
    EXPECT_EQ(Phases, (std::vector<TPhase>{{id, wddBegin, ToT(moves[0])},
                                           {id, wddMove, ToT(moves[0])},
                                           {id, wddMove, ToT(moves[1])},
                                           {id, wddEnd, ToT(released)}}));
    EXPECT_FALSE(binding.DockDragActive());
    // A press and release without a move is no drag.
    Phases.clear();
    QTest::mouseClick(binding.Strip(), Qt::LeftButton, Qt::NoModifier, Empty(binding));
    EXPECT_TRUE(Phases.empty());
}

// However the drag is broken off, the handler hears one cancel and nothing after it.
TEST_P(TitleBar, ABrokenOffDragReportsOneCancel)
{
    enum class TBreak { Escape, Close, Destroy, LostRelease };
    // Each way gets its own window, profile and manager, so that nothing left from one broken drag
    // can add to the phases of the next.
    for (TBreak how : {TBreak::Escape, TBreak::Close, TBreak::Destroy, TBreak::LostRelease}) {
        SCOPED_TRACE(static_cast<int>(how));
        Phases.clear();
        // The profile is local to the pass and is registered by pointer, so it must be
        // deregistered before the pass ends.
        TShortcutProfile profile{"default", "Domyslny", true}; // Esc closes tool windows
        SetActiveShortcutProfile(&profile);
        // Held by pointer so that the Destroy case can delete the window in the middle of a drag.
        auto window = std::make_unique<TWorkWindow>();
        AttachShortcutCloseController(window->Form.get());
        TAppTextTitleButtonBinding& binding = Bind(window->Form.get());
        QWidget* strip = binding.Strip();
        const QPoint origin = window->Form->pos();
        PressAndDrag(binding);
        switch (how) {
        case TBreak::Escape:
            // The key goes to the edit and not to the strip: Esc has to end the drag whichever
            // control has the focus.
            QTest::keyClick(window->Edit, Qt::Key_Escape);
            EXPECT_EQ(window->Form->pos(), origin) << "Esc puts the window back";
            EXPECT_TRUE(window->Form->isVisible()) << "Esc ends the drag, not the window";
            // The drag is over by now, so neither this second Esc nor the late release below may
            // report another phase.
            QTest::keyClick(window->Edit, Qt::Key_Escape);
            QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, Empty(binding));
            break;
        case TBreak::Close: window->Form->close(); break;
        // The binding and strip references must not be touched after this; the checks below use
        // only the recorded phases.
        case TBreak::Destroy: window.reset(); break;
        case TBreak::LostRelease: {
            // Built by hand so that it carries no pressed button although the press was never
            // released. That is how a strip can notice a release that went elsewhere, and the real
            // release that follows must then add no end.
            QMouseEvent move(QEvent::MouseMove, QPointF(Empty(binding)), QPointF(strip->mapToGlobal(Empty(binding))),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(strip, &move);
            QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, Empty(binding));
            break;
        }
        }
        QCoreApplication::processEvents();
        // Begin, two moves and one cancel. Events are processed first so that a late extra report
        // would be counted too.
        ASSERT_EQ(Phases.size(), 4u);
        EXPECT_EQ(Phases[0].Phase, wddBegin);
        EXPECT_EQ(Phases[3].Phase, wddCancel);
        // Clears the pointer to the local profile before it goes out of scope.
        SetActiveShortcutProfile(nullptr);
        FreeTitleButtonManager();
    }
}

TEST_P(TitleBar, DockKeysReachTheDockHandlerFromAnyControlOfTheWindow)
{
    TShortcutProfile profile{"default", "Domyslny", true};
    const TShortcutModifiers ctrlShift{TShortcutModifier::smCtrl, TShortcutModifier::smShift};
    profile.SetSingleBinding(TShortcutAction::saDockWindowLeft,
                             TShortcutBinding::Create(VirtualKeyFromQtKey(Qt::Key_L), ctrlShift));
    profile.SetSingleBinding(TShortcutAction::saDockWindowFloat,
                             TShortcutBinding::Create(VirtualKeyFromQtKey(Qt::Key_F), ctrlShift));
    SetActiveShortcutProfile(&profile);
    TWorkWindow docked;
    Bind(docked.Form.get());
    // Sent to the edit, so the shortcut must be caught before the control treats it as input.
    QTest::keyClick(docked.Edit, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(docked.Edit, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // An unbound key has to pass through; the text being exactly "x" also shows that the two dock
    // keys typed nothing.
    QTest::keyClick(docked.Edit, Qt::Key_X);
    EXPECT_EQ(Actions, (std::vector{TWorkspaceDockAction::wdaLeft, TWorkspaceDockAction::wdaFloat}));
    EXPECT_EQ(docked.Edit->text(), "x");

    // A window without a dock handler lets the keys through.
    TWorkWindow plain;
    EnableTitleBarButtons(plain.Form.get(), false);
    plain.Form->show();
    QTest::keyClick(plain.Edit, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    // The docked window is still open with its handler, so an unchanged count also shows that keys
    // pressed in one window do not dock another.
    EXPECT_EQ(Actions.size(), 2u);
    SetActiveShortcutProfile(nullptr);
}

// Texts come from the catalogue under their keys, so they can be translated and overridden.
TEST_P(TitleBar, TextsFollowTheirKeys)
{
    TWorkWindow window;
    TAppTextTitleButtonBinding& binding = Bind(window.Form.get());
    const std::string scope = AppTextScopeForForm(window.Form.get());
    // The window's scope is part of the key, so each window's developer button has texts of its
    // own, while the dock texts below use keys shared by all windows.
    const std::string captionKey = "ui." + scope + ".developer_edit.caption";
    EXPECT_EQ(Catalog().GetDefaultText(captionKey), "Edytuj");
    EXPECT_EQ(Catalog().GetDefaultText("ui." + scope + ".developer_edit.hint"), "Edytuj teksty tego okna");
    EXPECT_EQ(FindComponentForTextKey(window.Form.get(), captionKey), window.Form.get());

    // Overrides are set after the strip was made, so the hints and menu items must not keep texts
    // read at that time.
    Catalog().SetOverride("dock.menu.hint", "Docking");
    Catalog().SetOverride("dock.top", "Dock at the top");
    Catalog().SetOverride("ui." + scope + ".developer_edit.hint", "Edit texts");
    // The strip is one widget with one tooltip, which has to change with the button under the
    // cursor.
    QTest::mouseMove(binding.Strip(), Center(binding.Layout().Dock));
    EXPECT_EQ(binding.Strip()->toolTip(), "Docking");
    QTest::mouseMove(binding.Strip(), Center(binding.Layout().Developer));
    EXPECT_EQ(binding.Strip()->toolTip(), "Edit texts");
    Click(binding, binding.Layout().Dock);
    ASSERT_NE(binding.DockMenu(), nullptr);
    // The third item is the top one, between left at index 0 and bottom at index 3.
    EXPECT_EQ(binding.DockMenu()->actions()[2]->text(), "Dock at the top");
    binding.DockMenu()->close();

    // The caption is painted and not held in a widget that could be asked, so the strip's pixels
    // are compared. The mouse stays where it was between the two grabs, so the caption is what
    // differs.
    const QImage before = binding.Strip()->grab().toImage();
    Catalog().SetOverride(captionKey, "Teksty");
    EXPECT_NE(binding.Strip()->grab().toImage(), before) << "the developer button shows its caption's text";
}

// What the program does to the window is never taken for the user's drag or dock choice.
TEST_P(TitleBar, ProgramChangesAreNoUserActions)
{
    TWorkWindow window;
    TAppTextTitleButtonBinding& binding = Bind(window.Form.get());
    window.Form->showMaximized();
    window.Form->showNormal();
    window.Form->move(500, 400);
    window.Form->resize(300, 200);
    window.Form->setWindowTitle("Inny");
    // Enabling a second time on a bound window must neither call a handler nor drop the binding,
    // whose reference is still used below.
    EnableDockTitleButton(window.Form.get(), [this](TWorkspaceDockAction AAction) { Actions.push_back(AAction); });
    EnableTitleBarButtons(window.Form.get(), true);
    NotifyAppTextsChanged();
    // A move with no button pressed is mere hovering, not the start of a drag.
    QTest::mouseMove(binding.Strip(), Empty(binding));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Phases.empty());
    EXPECT_TRUE(Actions.empty());
    EXPECT_TRUE(Edits.empty());
    // The width is the 300 of the last resize.
    EXPECT_EQ(binding.Strip()->geometry(), QRect(0, 0, 300, TitleStripHeight)) << "the strip follows the window";
}

} // namespace
} // namespace orvik::title_bar_buttons_tests

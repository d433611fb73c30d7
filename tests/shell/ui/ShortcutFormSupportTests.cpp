/*
 * Exercises closing forms by the active profile's shortcut, and the translation of Qt keys into
 * the texts that profiles store. The closing tests share one profile, made active around each
 * test, and send real key events to modal, modeless and opted-out windows. A key passes the form's
 * preview handler first and reaches the focused control only if nobody there consumes it, which a
 * recording widget makes visible. The last test needs no window: it converts keys to bindings,
 * prints them and parses them back.
 */
#include "shell/ui/ShortcutFormSupport.h"

#include "platform/qt/AppEvents.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/VirtualKeys.h"
#include "shell/ShortcutProfiles.h"
#include "support/ModalAnswer.h"

#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace orvik::shortcut_form_support_tests {
namespace {

// Records the keys that reach it.
class KeySink : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<int> Keys;

protected:
    // The base handler is not called, so the key stays accepted and does not travel on to the
    // parent window.
    void keyPressEvent(QKeyEvent* AEvent) override { Keys.push_back(AEvent->key()); }
};

class ShortcutClose : public ::testing::Test {
protected:
    // The active profile is handed over by address, so TearDown has to withdraw it before Profile
    // is destroyed with the fixture.
    void SetUp() override { SetActiveShortcutProfile(&Profile); }
    void TearDown() override { SetActiveShortcutProfile(nullptr); }

    TShortcutProfile Profile{"default", "Domyslny", true};
};

// The same controller has two ways to close: a modal form ends with mrCancel as its result, a
// modeless window is simply hidden.
TEST_F(ShortcutClose, EscEndsAModalFormWithCancelAndClosesAModelessOne)
{
    QDialog dialog;
    AttachShortcutCloseController(&dialog);
    TModalResult resultSeen = mrNone;
    {
        TModalAnswer answer([](QWidget& AWindow) { QTest::keyClick(&AWindow, Qt::Key_Escape); });
        resultSeen = ExecModal(dialog);
    }
    EXPECT_EQ(resultSeen, mrCancel);
    EXPECT_EQ(dialog.result(), mrCancel); // the controller's Cancel, not the dialog's own rejection

    QWidget window;
    auto* sink = new KeySink(&window);
    AttachShortcutCloseController(&window);
    window.show();
    QTest::keyClick(sink, Qt::Key_A);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(sink, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    // Only A arrived: the Esc that closed the window was consumed before it could reach the
    // control.
    EXPECT_EQ(sink->Keys, std::vector<int>{Qt::Key_A});
}

TEST_F(ShortcutClose, TheProfilesKeyClosesAndEscGoesOnToTheControls)
{
    // The single binding replaces Esc, so Esc becomes an ordinary key that must reach the control,
    // and Q closes instead.
    Profile.SetSingleBinding(TShortcutAction::saCloseToolWindow, TShortcutBinding::Create('Q', {}));
    QWidget window;
    auto* sink = new KeySink(&window);
    AttachShortcutCloseController(&window);
    window.show();
    QTest::keyClick(sink, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(sink->Keys, std::vector<int>{Qt::Key_Escape});
    QTest::keyClick(sink, Qt::Key_Q);
    EXPECT_FALSE(window.isVisible());

    // The controller was attached while a profile was active, yet it stops closing now, so the
    // profile is looked up at each key and not remembered.
    SetActiveShortcutProfile(nullptr);
    window.show();
    QTest::keyClick(sink, Qt::Key_Q);
    QTest::keyClick(sink, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()); // without a profile no key closes
}

TEST_F(ShortcutClose, TheHandlerItReplacedRunsFirstAndALaterOneReplacesIt)
{
    QWidget window;
    std::vector<std::uint16_t> earlier;
    // Consumes the first Esc only: the size is 1 after the first push, giving true, and 2 after
    // the second, giving false, which lets the controller close the window.
    TKeyPreview::Of(window).OnKeyDown = [&](const TKeyInput& AKey) {
        earlier.push_back(AKey.Key);
        return AKey.Key == 27 && AKey.Shift.IsEmpty() && earlier.size() == 1;
    };
    AttachShortcutCloseController(&window);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape); // consumed by the earlier handler
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(earlier, (std::vector<std::uint16_t>{27, 27}));

    window.show();
    // A plain assignment drops the controller's handler along with the one it had wrapped, so Esc
    // no longer closes. Handlers that must survive have to be set before the controller is
    // attached.
    TKeyPreview::Of(window).OnKeyDown = [](const TKeyInput&) { return false; };
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ShortcutClose, AFormGetsOneControllerAndNoneWhenItOptedOut)
{
    const auto controllers = [](const QWidget& AForm) {
        // The controller is a named direct child of the form, which is how a second attach can be
        // told from the first.
        return AForm.findChildren<QObject*>(QString::fromLatin1(ShortcutCloseControllerName), Qt::FindDirectChildrenOnly)
            .size();
    };
    QWidget shownTwice;
    AttachShortcutCloseController(&shownTwice);
    AttachShortcutCloseController(&shownTwice);
    EXPECT_EQ(controllers(shownTwice), 1);

    QWidget optedOut;
    // Opting out has to come before attaching to have this effect; doing it twice still leaves a
    // single marker.
    OptOutShortcutClose(&optedOut);
    OptOutShortcutClose(&optedOut);
    AttachShortcutCloseController(&optedOut);
    EXPECT_EQ(controllers(optedOut), 0);
    EXPECT_EQ(optedOut.findChildren<QObject*>(QString::fromLatin1(ShortcutCloseOptOutName)).size(), 1);
    optedOut.show();
    QTest::keyClick(&optedOut, Qt::Key_Escape);
    EXPECT_TRUE(optedOut.isVisible());

    // Both calls must accept null and do nothing.
    AttachShortcutCloseController(nullptr);
    OptOutShortcutClose(nullptr);
}

TEST_F(ShortcutClose, PopupsCloseWithTheSameShortcut)
{
    // The services are shared by the process, so they are emptied before the test and again at its
    // end, leaving no close rule behind for other tests.
    PopupFormServices() = {};
    InstallPopupCloseShortcut();
    const auto& isClose = PopupFormServices().IsCloseShortcut;
    ASSERT_TRUE(isClose);
    EXPECT_TRUE(isClose(27, {}));
    EXPECT_FALSE(isClose(27, {TShiftStateItem::ssCtrl}));
    // The function installed earlier is asked again after this change and must give the new
    // answer, so it reads the active profile on every call.
    Profile.SetSingleBinding(TShortcutAction::saCloseToolWindow, TShortcutBinding::Create('Q', {}));
    EXPECT_FALSE(isClose(27, {}));
    EXPECT_TRUE(isClose('Q', {}));
    PopupFormServices() = {};
}

TEST(ShortcutKeyTexts, QtKeysPrintAsTheProfileFilesStoreThem)
{
    struct Case {
        int QtKey;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
    };
    // A shifted character goes back to its key, so a right brace with Shift is Shift+]. The keypad
    // flag alone separates Num5 from 5. Modifiers print in the order Ctrl, Shift, Alt however they
    // are combined, and a key without a name of its own prints as VK_ with four hex digits.
    const Case cases[] = {
        {Qt::Key_BracketLeft, Qt::ControlModifier, "Ctrl+["},
        {Qt::Key_BraceRight, Qt::ShiftModifier, "Shift+]"},
        {Qt::Key_5, Qt::KeypadModifier, "Num5"},
        {Qt::Key_5, Qt::AltModifier, "Alt+5"},
        {Qt::Key_F4, Qt::ShiftModifier | Qt::AltModifier, "Shift+Alt+F4"},
        {Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier, "Ctrl+Shift+Z"},
        {Qt::Key_Escape, Qt::NoModifier, "Esc"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"},
        {Qt::Key_Semicolon, Qt::NoModifier, "VK_00BA"},
        {Qt::Key_Home, Qt::NoModifier, "VK_0024"},
        {Qt::Key_Meta, Qt::NoModifier, "VK_005B"},
    };
    for (const Case& c : cases) {
        const TShortcutBinding binding =
            ShortcutBindingFromKey(VirtualKeyFromQtKey(c.QtKey, c.Modifiers), ShiftStateFromQt(c.Modifiers));
        EXPECT_EQ(ShortcutBindingToText(binding), c.Text);
        // The text is parsed back as well, because a binding that printed well but read back
        // differently would change when a profile is saved and loaded.
        TShortcutBinding parsed;
        ASSERT_TRUE(ParseShortcutBinding(c.Text, parsed)) << c.Text;
        EXPECT_EQ(parsed, binding) << c.Text;
    }
}

} // namespace
} // namespace orvik::shortcut_form_support_tests

/*
 * Runs popup forms modally and checks how they end, how they look and where they open. Most tests
 * build a form with NewPopup, set up a TModalAnswer whose callback acts as the user once the
 * window is up, then call RunPopupModal, which blocks until that callback has brought about a
 * result. The callback must therefore end the run on each path, or the test would hang. The
 * geometry tests at the end need no modal run and check pure position rules. PopupFormServices is
 * shared state that the fixture clears around each test.
 */
#include "platform/qt/PopupForm.h"

#include "platform/qt/KeyPreview.h"
#include "support/ModalAnswer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace orvik::popup_form_tests {
namespace {

// A main window with the button that opens the popup and another one to click beside it.
class PopupForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        PopupFormServices() = {};
        Owner.resize(300, 200);
        Anchor = new QPushButton(QStringLiteral("Opcje"), &Owner);
        Anchor->setGeometry(10, 10, 60, 24);
        Other = new QPushButton(QStringLiteral("Inny"), &Owner);
        Other->setGeometry(100, 10, 60, 24);
        QObject::connect(Other, &QPushButton::clicked, [this] { ++OtherClicks; });
        Owner.show();
    }
    void TearDown() override
    {
        // Drops the callbacks a test installed, since they may refer to its local variables. The
        // modal level must be back at zero, which shows that each run left as many levels as it
        // entered.
        PopupFormServices() = {};
        EXPECT_EQ(TAppEvents::Instance().ModalLevel(), 0);
    }

    // The form has Owner as its parent but belongs to the returned pointer. A test's local pointer
    // goes before the fixture's Owner, so the form leaves its parent's list of children before
    // that list is destroyed.
    std::unique_ptr<TRetroPopupForm> NewPopup(bool AWithTitleBar = false)
    {
        auto form = std::make_unique<TRetroPopupForm>(&Owner);
        PreparePopupForm(*form, QStringLiteral("Widok"), 120, 90, AWithTitleBar);
        return form;
    }

    QWidget Owner;
    QPushButton* Anchor = nullptr;
    QPushButton* Other = nullptr;
    int OtherClicks = 0;
};

TEST_F(PopupForm, APressOutsideCancelsItAndDoesNotReachItsTarget)
{
    auto form = NewPopup();
    // Turns null when the form is deleted, so it tells a form that was closed from one that was
    // freed.
    QPointer<TRetroPopupForm> alive(form.get());
    int shown = 0;
    {
        TModalAnswer answer([&](QWidget& AWindow) {
            ++shown;
            EXPECT_EQ(&AWindow, form.get());
            // Other lies outside the popup. The press is used up in cancelling, so OtherClicks
            // stays 0 here; the same click after the run counts as usual.
            QTest::mouseClick(Other, Qt::LeftButton);
            EXPECT_TRUE(alive); // closing never frees the form
        });
        EXPECT_EQ(RunPopupModal(*form, Anchor), mrCancel);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(OtherClicks, 0);
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(alive);
    form.reset();
    EXPECT_FALSE(alive);

    QTest::mouseClick(Other, Qt::LeftButton); // the filter went with the run
    EXPECT_EQ(OtherClicks, 1);
}

TEST_F(PopupForm, PressesInsideItAndInItsComboListKeepItOpen)
{
    auto form = NewPopup();
    auto* combo = new QComboBox(form.get());
    combo->addItems({QStringLiteral("jeden"), QStringLiteral("dwa"), QStringLiteral("trzy")});
    combo->setGeometry(5, 5, 100, 22);
    auto* ok = new QPushButton(QStringLiteral("OK"), form.get());
    ok->setGeometry(5, 50, 60, 24);
    QObject::connect(ok, &QPushButton::clicked, [&] { form->SetModalResult(101); });
    TModalAnswer answer([&](QWidget&) {
        combo->showPopup();
        // The list of a combo box is a window of its own, so a click in it is outside the form's
        // own window and still must not count as a press outside the popup.
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible());
        // Opening the list may take the activation: the popup stays.
        form->PopupDeactivate();
        const QRect item = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        EXPECT_EQ(form->ModalResult(), mrNone);
        EXPECT_TRUE(form->isVisible());
        combo->hidePopup();
        // The point is inside the form but right of both controls, as the combo ends before x =
        // 105 and the button before x = 65. A press on bare form surface must leave the popup open
        // too.
        QTest::mouseClick(form.get(), Qt::LeftButton, Qt::NoModifier, QPoint(110, 80));
        EXPECT_EQ(form->ModalResult(), mrNone);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(RunPopupModal(*form, Anchor), 101);
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_F(PopupForm, ADialogOpenedFromThePopupTakesItsClicks)
{
    auto form = NewPopup();
    auto* ask = new QPushButton(QStringLiteral("?"), form.get());
    // Declared after the form, so it is destroyed first. The other way round the form would delete
    // its child, which lives on the stack.
    QDialog dialog(form.get());
    auto* yes = new QPushButton(QStringLiteral("Tak"), &dialog);
    QObject::connect(yes, &QPushButton::clicked, [&] { dialog.done(mrYes); });
    TModalResult dialogResult = mrNone;
    QObject::connect(ask, &QPushButton::clicked, [&] { dialogResult = ExecModal(dialog); });
    // The callback runs for both windows. The click on ask opens the dialog from within the outer
    // call and returns only after the nested run has ended with mrYes; by then the popup must
    // still be open and without a result.
    TModalAnswer answer([&](QWidget& AWindow) {
        if (&AWindow == &dialog) {
            QTest::mouseClick(yes, Qt::LeftButton);
            return;
        }
        QTest::mouseClick(ask, Qt::LeftButton);
        EXPECT_EQ(form->ModalResult(), mrNone);
        EXPECT_TRUE(form->isVisible());
        form->SetModalResult(mrOk);
    });
    EXPECT_EQ(RunPopupModal(*form, Anchor), mrOk);
    EXPECT_EQ(dialogResult, mrYes);
}

TEST_F(PopupForm, TheCloseShortcutCancelsAndTheKeyGoesNoFurther)
{
    // InstallPopupDialogKeys is not called in this test, so the cancel has to come from this
    // service. It wants key 27 with an empty shift state: Shift+Escape leaves the popup open, X is
    // typed into the field, and plain Escape then cancels.
    PopupFormServices().IsCloseShortcut = [](std::uint16_t AKey, TShiftState AShift) {
        return AKey == 27 && AShift.IsEmpty();
    };
    auto form = NewPopup();
    auto* edit = new QLineEdit(form.get());
    int editKeys = 0;
    QObject::connect(edit, &QLineEdit::textEdited, [&] { ++editKeys; });
    TModalAnswer answer([&](QWidget&) {
        QTest::keyClick(edit, Qt::Key_Escape, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_X);
        EXPECT_EQ(form->ModalResult(), mrNone);
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(RunPopupModal(*form, Anchor), mrCancel);
    EXPECT_EQ(edit->text().toStdString(), "x");
    EXPECT_EQ(editKeys, 1);
}

// Enter takes the result of the focused button if it has one, otherwise that of the default button
// if it is enabled. Focus on Retry gives mrRetry, while focus on Plain, which has no result set,
// falls back to OK and gives mrOk. With OK disabled, or with Shift held, Enter leaves the popup
// open.
TEST_F(PopupForm, DialogKeysCancelOrPressTheFocusedResultButtonElseTheDefaultOne)
{
    struct Case {
        const char* Name;
        const char* Focus; // object name of the widget the keys go to
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool DefaultEnabled;
        TModalResult Expected; // mrNone: the key leaves the popup open
    };
    const Case cases[] = {
        {"Esc in the edit", "Edit", Qt::Key_Escape, Qt::NoModifier, true, mrCancel},
        {"Enter in the edit", "Edit", Qt::Key_Return, Qt::NoModifier, true, mrOk},
        {"keypad Enter", "Edit", Qt::Key_Enter, Qt::NoModifier, true, mrOk},
        {"Enter on the other button", "Retry", Qt::Key_Return, Qt::NoModifier, true, mrRetry},
        {"Enter on a button without a result", "Plain", Qt::Key_Return, Qt::NoModifier, true, mrOk},
        {"Shift+Enter", "Edit", Qt::Key_Return, Qt::ShiftModifier, true, mrNone},
        {"Enter with the default button disabled", "Edit", Qt::Key_Return, Qt::NoModifier, false, mrNone},
    };
    for (const Case& c : cases) {
        auto form = NewPopup();
        auto* edit = new QLineEdit(form.get());
        edit->setObjectName(QStringLiteral("Edit"));
        auto* ok = new QPushButton(QStringLiteral("OK"), form.get());
        ok->setGeometry(5, 30, 50, 24);
        ok->setDefault(true);
        ok->setEnabled(c.DefaultEnabled);
        SetButtonModalResult(*ok, *form, mrOk);
        auto* retry = new QPushButton(QStringLiteral("Znowu"), form.get());
        retry->setObjectName(QStringLiteral("Retry"));
        retry->setGeometry(60, 30, 50, 24);
        SetButtonModalResult(*retry, *form, mrRetry);
        auto* plain = new QPushButton(QStringLiteral("?"), form.get());
        plain->setObjectName(QStringLiteral("Plain"));
        plain->setGeometry(5, 60, 50, 24);
        InstallPopupDialogKeys(*form);
        TModalAnswer answer([&](QWidget&) {
            auto* target = form->findChild<QWidget*>(QString::fromLatin1(c.Focus));
            target->setFocus();
            QTest::keyClick(target, c.Key, c.Modifiers);
            // A key that leaves the popup open would leave the run waiting, so mrAbort ends it.
            // The check below therefore expects mrAbort for the rows that say mrNone.
            if (form->ModalResult() == mrNone) form->SetModalResult(mrAbort);
        });
        EXPECT_EQ(RunPopupModal(*form, Anchor), c.Expected == mrNone ? mrAbort : c.Expected) << c.Name;
    }
}

TEST_F(PopupForm, LosingTheActivationCancelsUnlessAComboListIsOpen)
{
    auto form = NewPopup();
    auto* combo = new QComboBox(form.get());
    combo->addItem(QStringLiteral("jeden"));
    TModalAnswer answer([&](QWidget&) {
        combo->showPopup();
        QEvent deactivate(QEvent::WindowDeactivate);
        // The same event is sent twice. With the list open it is taken as the combo's doing and
        // ignored; with the list hidden it cancels the form.
        QApplication::sendEvent(form.get(), &deactivate);
        EXPECT_EQ(form->ModalResult(), mrNone);
        combo->hidePopup();
        QApplication::sendEvent(form.get(), &deactivate);
    });
    EXPECT_EQ(RunPopupModal(*form, Anchor), mrCancel);
}

TEST_F(PopupForm, ClosedWithoutAChoiceItEndsWithNoResultAndStaysToItsBuilder)
{
    auto form = std::make_unique<TRetroPopupForm>(&Owner);
    // Set before PreparePopupForm, to show that closing leaves the form to its owner even so. A
    // form deleted on close would be freed a second time by the unique_ptr.
    form->setAttribute(Qt::WA_DeleteOnClose);
    PreparePopupForm(*form, QStringLiteral("Widok"), 100, 60, false);
    QPointer<TRetroPopupForm> alive(form.get());
    TModalAnswer answer([&](QWidget&) { form->close(); });
    // A plain close sets no result, so the run gives mrNone and not mrCancel.
    EXPECT_EQ(RunPopupModal(*form, Anchor), mrNone);
    // Carries out pending deleteLater calls, without which a deletion that was merely postponed
    // would go unnoticed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive);
}

// RunAboveControl returns a result that is already there without showing the form, so the callback
// does not run and 103 comes back. RunPopupModal clears the old result first, shows the form and
// gets 104 from the callback.
TEST_F(PopupForm, RunAboveControlKeepsAResultSetBeforeItsRun)
{
    auto form = NewPopup();
    int shown = 0;
    TModalAnswer answer([&](QWidget&) {
        ++shown;
        form->SetModalResult(104);
    });
    form->SetModalResult(103);
    EXPECT_EQ(form->RunAboveControl(Anchor), 103);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(RunPopupModal(*form, Anchor), 104); // this run starts from no result
    EXPECT_EQ(shown, 1);
}

// Frameless in both styles (a window manager would frame it with a title bar and its buttons);
// the caption strip comes with the retro look when asked for, and always without it.
TEST_F(PopupForm, TheLookIsFramelessAndTheTitleStripFollowsTheRetroStyle)
{
    struct Case {
        bool Retro;
        bool WithTitleBar;
        bool Strip;
    };
    // The strip is missing in one case alone: the retro look without a title bar asked for.
    const Case cases[] = {
        {false, false, true},
        {false, true, true},
        {true, false, false},
        {true, true, true},
    };
    for (const Case& c : cases) {
        PopupFormServices().IsRetroStyleActive = [&] { return c.Retro; };
        auto form = NewPopup(c.WithTitleBar);
        const std::string name = std::to_string(c.Retro) + std::to_string(c.WithTitleBar);
        EXPECT_TRUE(form->isWindow()) << name;
        EXPECT_EQ(form->windowType(), Qt::Tool) << name;
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint)) << name;
        EXPECT_EQ(form->windowTitle().toStdString(), "Widok") << name;
        // Measured before any run. The strip exists already and covers the top of the form, but
        // the form has not yet grown to make room for it.
        EXPECT_EQ(form->size(), QSize(120, 90)) << name;
        EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0x30, 0x30, 0x30)) << name;
        EXPECT_EQ(form->font().pointSize(), 9) << name;
        auto* strip = form->findChild<QWidget*>(QStringLiteral("PopupTitleBar"));
        EXPECT_EQ(strip != nullptr, c.Strip) << name;
        if (strip) {
            EXPECT_EQ(strip->geometry(), QRect(0, 0, 120, PopupTitleBarHeight)) << name;
        }
    }

    // A plain dialog gets the look alone: no key or deactivation handling.
    for (const bool retro : {true, false}) {
        PopupFormServices().IsRetroStyleActive = [retro] { return retro; };
        QDialog plain;
        PreparePopupForm(plain, QStringLiteral("Wspoldzielenie"), 200, 100, true);
        EXPECT_TRUE(plain.windowFlags().testFlag(Qt::FramelessWindowHint)) << retro;
        // Find creates nothing, so null shows that no key preview was attached to the dialog.
        EXPECT_EQ(TKeyPreview::Find(plain), nullptr) << retro;
    }
}

TEST_F(PopupForm, TheCloseBoxOfTheTitleStripCancels)
{
    PopupFormServices().IsRetroStyleActive = [] { return true; };
    auto form = NewPopup(true);
    auto* strip = form->findChild<QWidget*>(QStringLiteral("PopupTitleBar"));
    ASSERT_NE(strip, nullptr);
    form->resize(160, 90);
    TModalAnswer answer([&](QWidget&) {
        EXPECT_EQ(strip->width(), 160); // follows the form
        // The box ends 8 pixels before the right edge of the strip: 160 - 8 - 12 = 140.
        const QRect closeBox = TRetroPopupForm::GemTitleCloseRect(strip);
        EXPECT_EQ(closeBox, QRect(140, 5, 12, 12));
        // One pixel left of the box, at x = 139, does nothing, nor does the right button inside
        // it. The last click hits the lowest right pixel that still belongs to the box, (151, 16),
        // since the bottomRight of a QRect lies within it.
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, closeBox.topLeft() - QPoint(1, 0));
        QTest::mouseClick(strip, Qt::RightButton, Qt::NoModifier, closeBox.center());
        EXPECT_EQ(form->ModalResult(), mrNone);
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, closeBox.bottomRight());
    });
    EXPECT_EQ(RunPopupModal(*form, Anchor), mrCancel);
}

// Without the retro look the caption strip stands where a frame's caption would: the controls the
// builder placed from the top, by hand or by a layout, move below it, the form grows by it, a drag
// on it moves the popup and its close box cancels, a plain dialog's too.
TEST_F(PopupForm, WithoutTheRetroLookTheCaptionStripMakesRoomMovesThePopupAndCancels)
{
    PopupFormServices().IsRetroStyleActive = [] { return false; };
    auto form = NewPopup();
    auto* placed = new QPushButton(QStringLiteral("OK"), form.get());
    placed->setGeometry(10, 10, 60, 24);
    // Ended here when the strip did not end it, so that the test goes on.
    const auto endAnyway = [](QWidget& AWindow) {
        if (!AWindow.isVisible()) return;
        ADD_FAILURE() << "the close box did not end it";
        SetFormModalResult(AWindow, mrAbort);
    };
    TModalAnswer answer([&](QWidget& AWindow) {
        // A failed ASSERT returns from the function it stands in. Inside this inner lambda it
        // skips just the remaining checks, and endAnyway still runs and ends the modal loop.
        [&] {
            auto* strip = form->findChild<QWidget*>(QStringLiteral("PopupTitleBar"));
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(strip->geometry(), QRect(0, 0, 120, PopupTitleBarHeight));
        EXPECT_EQ(form->size(), QSize(120, 90 + PopupTitleBarHeight));
        EXPECT_EQ(placed->pos(), QPoint(10, 10 + PopupTitleBarHeight));
        const QPoint before = form->pos();
        const QPoint press(30, strip->height() / 2);
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(strip, press + QPoint(25, 15));
        // The point is relative to the strip, which has moved with the form by now, so on the
        // screen it lies further on than the move did. The release must not shift the form a
        // second time.
        QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, press + QPoint(25, 15));
            EXPECT_EQ(form->pos(), before + QPoint(25, 15));
            EXPECT_EQ(form->ModalResult(), mrNone);
            QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, TRetroPopupForm::GemTitleCloseRect(strip).center());
        }();
        endAnyway(AWindow);
    });
    EXPECT_EQ(RunPopupModal(*form, Anchor), mrCancel);

    QDialog plain(&Owner);
    PreparePopupForm(plain, QStringLiteral("Wspoldzielenie"), 200, 100, false);
    // The layout is added after PreparePopupForm, so the room for the strip has to be made later
    // than that call. With zero margins, it cannot be the layout's own border that keeps the edit
    // clear of the strip.
    auto* column = new QVBoxLayout(&plain);
    column->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(&plain);
    column->addWidget(edit);
    TModalAnswer closing([&](QWidget& AWindow) {
        [&] {
            auto* strip = plain.findChild<QWidget*>(QStringLiteral("PopupTitleBar"));
            ASSERT_NE(strip, nullptr);
            EXPECT_GE(edit->y(), PopupTitleBarHeight) << "the layout keeps below the strip";
            QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, TRetroPopupForm::GemTitleCloseRect(strip).center());
        }();
        endAnyway(AWindow);
    });
    EXPECT_EQ(ExecModal(plain), mrCancel);
}

TEST(PopupFormGeometry, TheCloseBoxSitsEightPixelsFromTheStripEnd)
{
    struct Case {
        int Width, Height;
        QRect Box;
    };
    // The expected boxes fit a side of the strip height less 10, held between 10 and 14, centred
    // vertically. For height 30, 20 is cut to 14, giving left 200 - 8 - 14 = 178 and top (30 - 14)
    // / 2 = 8.
    const Case cases[] = {
        {200, 22, QRect(180, 5, 12, 12)},
        {200, 20, QRect(182, 5, 10, 10)},
        {200, 30, QRect(178, 8, 14, 14)},
        {100, 12, QRect(82, 1, 10, 10)},
    };
    for (const Case& c : cases) {
        QWidget strip;
        strip.resize(c.Width, c.Height);
        EXPECT_EQ(TRetroPopupForm::GemTitleCloseRect(&strip), c.Box) << c.Height;
    }
    EXPECT_TRUE(TRetroPopupForm::GemTitleCloseRect(nullptr).isEmpty());
}

// Sides are numbered 0 top, 1 bottom, 2 left, 3 right. The popup, 200 by 150 here, opens away from
// the bar, turns to the opposite side if it does not fit, and is held inside the work area. Near
// the bottom, 720 + 150 passes 800, so it goes above at 700 - 150 = 550. In the low area neither
// way fits: a top bar gives 200 - 150 = 50, a bottom bar gives 0.
TEST(PopupFormGeometry, APopupOpensAwayFromTheEdgeItsBarSitsOn)
{
    struct Case {
        const char* Name;
        QRect Control;
        QRect WorkArea;
        int Side;
        QPoint Position;
    };
    const QRect screen(0, 0, 1000, 800);
    const QRect low(0, 0, 1000, 200);
    const Case cases[] = {
        {"top bar: below", QRect(100, 100, 30, 20), screen, 0, {100, 120}},
        {"top bar near the bottom: above", QRect(100, 700, 30, 20), screen, 0, {100, 550}},
        {"top bar, no room either way: clamped", QRect(100, 100, 30, 20), low, 0, {100, 50}},
        {"bottom bar: above", QRect(100, 700, 30, 20), screen, 1, {100, 550}},
        {"bottom bar near the top: below", QRect(100, 50, 30, 20), screen, 1, {100, 70}},
        {"bottom bar, no room below: stays above, clamped", QRect(100, 40, 30, 20), low, 1, {100, 0}},
        {"left bar: right of it", QRect(100, 100, 30, 20), screen, 2, {130, 100}},
        {"left bar near the right edge: left of it", QRect(900, 100, 30, 20), screen, 2, {700, 100}},
        {"right bar: left of it", QRect(900, 100, 30, 20), screen, 3, {700, 100}},
        {"right bar near the left edge: right of it", QRect(100, 100, 30, 20), screen, 3, {130, 100}},
        {"left edge clamped", QRect(950, 100, 30, 20), screen, 0, {800, 120}},
        {"second monitor", QRect(1010, 10, 30, 20), QRect(1000, 0, 800, 600), 3, {1040, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupPositionNearRect(c.Control, c.WorkArea, QSize(200, 150), c.Side), c.Position) << c.Name;

    // Takes no side and prefers the place above, as for a bottom bar: 50 - 150 is negative, so the
    // second popup goes below at 70. In the third, x is pulled back from 900 to 1000 - 200 = 800.
    EXPECT_EQ(PopupPositionAboveRect(QRect(100, 700, 30, 20), screen, QSize(200, 150)), QPoint(100, 550));
    EXPECT_EQ(PopupPositionAboveRect(QRect(100, 50, 30, 20), screen, QSize(200, 150)), QPoint(100, 70));
    EXPECT_EQ(PopupPositionAboveRect(QRect(900, 50, 30, 20), screen, QSize(200, 150)), QPoint(800, 70));
}

TEST(PopupFormGeometry, TheSideComesFromTheFirstAlignedBarAboveTheControl)
{
    QWidget window;
    SetControlAlign(window, TAlign::alBottom); // the window itself is no bar
    auto* bottomBar = new QWidget(&window);
    SetControlAlign(*bottomBar, TAlign::alBottom);
    auto* group = new QWidget(bottomBar);
    auto* inGroup = new QPushButton(group);
    auto* rightBar = new QWidget(&window);
    SetControlAlign(*rightBar, TAlign::alRight);
    auto* onRight = new QPushButton(rightBar);
    auto* loose = new QPushButton(&window);

    QMainWindow mainWindow;
    auto* toolBar = new QToolBar(&mainWindow);
    mainWindow.addToolBar(Qt::LeftToolBarArea, toolBar);
    auto* onToolBar = new QPushButton(toolBar);

    // The search goes up from the control: group has no alignment set, so bottomBar decides. It
    // leaves out the top window, so loose gets the default 0 although window is aligned to the
    // bottom. For the tool bar no alignment is set here, and its side follows from its area in the
    // main window.
    EXPECT_EQ(PopupSideOfControl(inGroup), 1);
    EXPECT_EQ(PopupSideOfControl(onRight), 3);
    EXPECT_EQ(PopupSideOfControl(loose), 0);
    EXPECT_EQ(PopupSideOfControl(onToolBar), 2);
    EXPECT_EQ(PopupSideOfControl(nullptr), 0);
}

} // namespace
} // namespace orvik::popup_form_tests

/*
 * Exercises message boxes in two ways: built by CreateAppMessageBox and inspected without being
 * shown, or raised through AppMessageDlg and answered by a TModalAnswer callback while the box is
 * open. The second way needs InstallAppMessageBoxAdapter first, and since the installed handler
 * outlives a test, those tests finish by setting an empty one. Measurements taken while a box is
 * open are copied into locals of the test, because the box may be gone once AppMessageDlg returns.
 */
#include "platform/qt/AppMessageBox.h"

#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace orvik {
namespace {

using enum TMsgDlgBtn;

TEST(AppMessageBox, KindsBecomeIconsAndCaptions)
{
    struct Case { TMsgDlgType Type; QMessageBox::Icon Icon; const char* Caption; };
    const Case cases[] = {
        {TMsgDlgType::mtWarning, QMessageBox::Warning, "Warning"},
        {TMsgDlgType::mtError, QMessageBox::Critical, "Error"},
        {TMsgDlgType::mtInformation, QMessageBox::Information, "Information"},
        {TMsgDlgType::mtConfirmation, QMessageBox::Question, "Confirm"},
    };
    for (const auto& c : cases) {
        auto box = CreateAppMessageBox({"Tekst", c.Type, {mbOK}, 0});
        EXPECT_EQ(box.Box->icon(), c.Icon);
        EXPECT_EQ(box.Box->windowTitle().toStdString(), c.Caption);
    }
    // Kept out of the table because only the icon is checked for this kind, not a caption.
    EXPECT_EQ(CreateAppMessageBox({"x", TMsgDlgType::mtCustom, {mbOK}, 0}).Box->icon(), QMessageBox::NoIcon);
}

TEST(AppMessageBox, EachButtonGivesItsModalResult)
{
    struct Case { TMsgDlgBtn Button; TModalResult Result; };
    const Case cases[] = {
        {mbYes, mrYes},       {mbNo, mrNo},         {mbOK, mrOk},     {mbCancel, mrCancel},
        {mbAbort, mrAbort},   {mbRetry, mrRetry},   {mbIgnore, mrIgnore}, {mbAll, mrAll},
        {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}, {mbHelp, mrHelp}, {mbClose, mrClose},
    };
    const TMsgDlgButtons all{mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
                             mbHelp, mbClose};
    for (const auto& c : cases) {
        // A new box for each case keeps an earlier click from deciding the result.
        auto box = CreateAppMessageBox({"Pytanie", TMsgDlgType::mtConfirmation, all, 0});
        // Results pairs each button widget with its modal result. Twelve here and twelve in the
        // box show that no requested button was dropped and none was added.
        ASSERT_EQ(box.Results.size(), 12u);
        EXPECT_EQ(box.Box->buttons().size(), 12);
        QAbstractButton* button = nullptr;
        // Finds the widget by the result it stands for, so the test depends neither on captions
        // nor on button order. A result missing from the pairs leaves the pointer null and stops
        // the test before the click.
        for (const auto& [b, r] : box.Results)
            if (r == c.Result) button = b;
        ASSERT_NE(button, nullptr) << c.Result;
        // The box is not on the screen; a click made in code is enough for Result() to give the
        // matching value.
        button->click();
        EXPECT_EQ(box.Result(), c.Result);
    }
}

TEST(AppMessageBox, DefaultButtonPlainTextAndClosingWithoutAButton)
{
    // Asked is the default button the caller wants. Left empty, the box picks one itself: OK goes
    // before Yes in {mbYes, mbOK}, and Abort before Retry in {mbRetry, mbAbort}, whatever the
    // order they are listed in. Asking for mbOK on a Yes/No box falls back to the box's own
    // choice, Yes.
    struct Case { TMsgDlgButtons Buttons; TModalResult Default; std::optional<TMsgDlgBtn> Asked = std::nullopt; };
    const Case cases[] = {
        {mbYesNo, mrYes}, {mbYesNoCancel, mrYes}, {mbOKCancel, mrOk}, {{mbYes, mbOK}, mrOk}, {{mbRetry, mbAbort}, mrAbort},
        {{}, mrOk}, // no buttons: OK
        // A question whose careless answer must be the safe one; a button the box lacks is ignored.
        {mbYesNo, mrNo, mbNo}, {mbYesNoCancel, mrCancel, mbCancel}, {mbYesNo, mrYes, mbOK},
    };
    for (const auto& c : cases) {
        auto box = CreateAppMessageBox({"x", TMsgDlgType::mtConfirmation, c.Buttons, 0, c.Asked});
        ASSERT_NE(box.Box->defaultButton(), nullptr);
        // Stays mrNone if the default button is not among the pairs, and no case expects mrNone.
        TModalResult def = mrNone;
        for (const auto& [b, r] : box.Results)
            if (b == box.Box->defaultButton()) def = r;
        EXPECT_EQ(def, c.Default);
        // This holds even where the box has no Cancel button, as with mbYesNo, so callers must be
        // ready for mrCancel from any set of buttons.
        EXPECT_EQ(box.Result(), mrCancel); // nothing clicked
    }

    // Left to detect the format itself, Qt would take the tags for markup and show a bold word, so
    // the format has to be fixed as plain text.
    auto box = CreateAppMessageBox({"<b>Plik</b> & \"x\"", TMsgDlgType::mtError, {mbOK}, 0});
    EXPECT_EQ(box.Box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.Box->text().toStdString(), "<b>Plik</b> & \"x\"");
}

TEST(AppMessageBox, AppMessageDlgOffTheInterfaceThreadShowsNothing)
{
    InstallAppMessageBoxAdapter();
    // Starts as something other than the expected mrNone, so that the value must come from the
    // call. It is read only after join(), when the worker can no longer write it.
    TModalResult result = mrOk;
    std::thread worker([&] { result = AppMessageDlg("abc", TMsgDlgType::mtError, {mbOK}); });
    worker.join();
    EXPECT_EQ(result, mrNone);
    SetAppMessageBoxHandler({});
}

TEST(AppMessageBox, ShownThroughTheModalRunnerWhoseHookAnswersIt)
{
    InstallAppMessageBoxAdapter();
    int begins = 0;
    // The lambda counts into a local of this test while the sender is a shared instance, so the
    // connection has to be cut before the test returns.
    const auto connection = QObject::connect(&TAppEvents::Instance(), &TAppEvents::ModalBegin, [&] { ++begins; });
    std::vector<std::string> texts;
    {
        TModalAnswer answer([&](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            // An ASSERT in this callback returns from the callback alone; the test body goes on
            // after it.
            ASSERT_NE(box, nullptr);
            texts.push_back(box->text().toStdString());
            QAbstractButton* no = box->button(QMessageBox::No);
            ASSERT_NE(no, nullptr);
            no->click();
        });
        // Returns only once the callback has clicked No, so the texts and the count are complete
        // when they are compared below.
        EXPECT_EQ(AppMessageDlg("Zapisac zmiany?", TMsgDlgType::mtConfirmation, mbYesNoCancel), mrNo);
    }
    EXPECT_EQ(texts, std::vector<std::string>{"Zapisac zmiany?"});
    EXPECT_EQ(begins, 1);
    // One ModalBegin was seen and the level is back at zero, so the modal run was closed as well
    // as opened.
    EXPECT_EQ(TAppEvents::Instance().ModalLevel(), 0);
    QObject::disconnect(connection);
    SetAppMessageBoxHandler({});
}

// A file name can be 255 bytes and a path several of them: the box breaks such a text where it
// has to, and stays on the screen, its text as given. A name longer than the box could show on the
// screen is cut in its middle, and what follows it stays whole.
TEST(AppMessageBox, ALongTextWrapsAndTheBoxStaysOnTheScreen)
{
    // 250 letters and the 4 bytes of ".orv" make 254, with no space at which a label could wrap.
    const std::string longName = std::string(250, 'a') + ".orv";
    std::string letters;
    // Two bytes of UTF-8 for each letter: 240 bytes but only 120 characters, so a break counted in
    // bytes could split a letter.
    for (int i = 0; i < 120; ++i) letters += "\xc5\xbc";
    // Whole tells whether the text must come back unchanged; it is false only for the case long
    // enough to be cut in its middle.
    struct TCase {
        std::string Text;
        bool Whole;
    };
    const TCase cases[] = {
        {"Nie mozna zapisac pliku \"/home/ktos/" + longName + "\": File name too long", true},
        {"/home/ktos/" + longName + "/" + longName, true},
        {"Plik \"" + letters + ".orv\" nie istnieje.", true},
        {[] {
             // Ordinary words with spaces, 60 times 6 characters and 7 more, 367 in all: the case
             // that wraps without any help.
             std::string words;
             for (int i = 0; i < 60; ++i) words += "slowo ";
             return words + "koniec.";
         }(),
         true},
        // Some screenfuls: wrapped whole it would run far past the screen's foot.
        {"Nie mozna zapisac pliku \"/home/ktos/" + std::string(20000, 'a') + "bcdefg.orv\": File name too long",
         false},
    };
    InstallAppMessageBoxAdapter();
    for (const auto& [text, whole] : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        QRect box, screen;
        QString shown;
        int labelWidth = 0, widestPiece = 0, labelHeight = 0, textHeight = 0;
        {
            TModalAnswer answer([&](QWidget& AWindow) {
                auto* message = qobject_cast<QMessageBox*>(&AWindow);
                ASSERT_NE(message, nullptr);
                // The frame geometry takes in the title bar and borders, so these must fit on the
                // screen too.
                box = message->frameGeometry();
                screen = message->screen()->availableGeometry();
                // Invisible places where it may break aside.
                shown = message->text().remove(QChar(0x200B));
                // The name Qt itself gives the label holding the message text; the measurements
                // below depend on finding it.
                auto* label = message->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                ASSERT_NE(label, nullptr);
                // Wrapped, a label needs the width of its widest piece that it cannot break.
                labelWidth = label->contentsRect().width();
                widestPiece = label->minimumSizeHint().width();
                // Laid out at its width, the text needs no more than the label has.
                labelHeight = label->height();
                textHeight = label->heightForWidth(label->width());
                message->button(QMessageBox::Ok)->click();
            });
            AppMessageDlg(text, TMsgDlgType::mtError, {mbOK});
        }
        EXPECT_TRUE(screen.contains(box)) << box.x() << "," << box.y() << " " << box.width() << " x " << box.height()
                                          << " on " << screen.width() << " x " << screen.height();
        EXPECT_LE(widestPiece, labelWidth) << "the text runs off its box";
        EXPECT_LE(textHeight, labelHeight) << "the text runs past the box's foot";
        if (whole) {
            EXPECT_EQ(shown.toStdString(), text);
        } else {
            // Cutting may take letters only from the run of a's. The start of the message, the end
            // of the file name and the error text after it must all remain.
            const std::string cut = shown.toStdString();
            const std::size_t ellipsis = cut.find("\xE2\x80\xA6");
            ASSERT_NE(ellipsis, std::string::npos) << cut.substr(0, 300);
            EXPECT_TRUE(cut.starts_with("Nie mozna zapisac pliku \"/home/ktos/aaaa")) << cut.substr(0, 80);
            // The ellipsis character takes three bytes in UTF-8, hence the step of 3 to reach the
            // text behind it.
            const std::string end = cut.substr(ellipsis + 3);
            // Only a's may stand between the ellipsis and the tail. For an end such as
            // "aaabcdefg.orv..." both searches give 3. Were both to find nothing they would also
            // compare equal, which the next check rules out.
            EXPECT_EQ(end.find_first_not_of('a'), end.find("bcdefg.orv\": File name too long")) << end;
            EXPECT_TRUE(end.ends_with("bcdefg.orv\": File name too long")) << end;
        }
    }
    SetAppMessageBoxHandler({});
}

// A report of many paragraphs (the risky entries of an export) is taller than any screen: its text
// scrolls inside the box, whole and wrapped as in a box of a few of them, the scroll bar beside it,
// and the box with its buttons stays on the screen. A report of a few paragraphs shows as before.
TEST(AppMessageBox, AReportTallerThanTheScreenScrollsWithItsButtonsInSight)
{
    // Makes a heading, AEntries numbered entries with a blank line after each, and a closing
    // question. Lines end in CR LF, and the comparison further down expects the box to keep these
    // as given.
    const auto report = [](int AEntries) {
        std::string text = "Eksport XEX wykryl ryzykowne wpisy DLI:\r\n\r\n";
        for (int line = 1; line <= AEntries; ++line)
            text += "Linia " + std::to_string(line) +
                    ": ryzyko\r\nZmiana 9 rejestrow po WSYNC zajmuje wiecej cykli, niz zostaje do konca linii; "
                    "zmniejsz liczbe rejestrow albo przesun wpis.\r\n\r\n";
        return text + "Kontynuowac eksport XEX?";
    };
    struct TCase {
        std::string Text;
        bool Scrolls;
    };
    // The short report has to come first: its label width is stored in unscrolledWidth and the
    // long one is measured against it.
    const TCase cases[] = {{report(3), false}, {report(239), true}};
    InstallAppMessageBoxAdapter();
    int unscrolledWidth = 0;
    for (const auto& [text, scrolls] : cases) {
        SCOPED_TRACE(scrolls ? "long" : "short");
        // Shows that the callback ran; otherwise none of its checks would have been made and the
        // test could pass without them.
        bool answered = false;
        // The structured bindings are captured under names of their own, because before C++20 a
        // lambda could not capture them directly.
        TModalAnswer answer([&, &text = text, &scrolls = scrolls](QWidget& AWindow) {
            answered = true;
            auto* message = qobject_cast<QMessageBox*>(&AWindow);
            ASSERT_NE(message, nullptr);
            const QRect screen = message->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(message->frameGeometry()))
                << message->height() << " high on " << screen.width() << " x " << screen.height();
            // The text whole, never cut.
            EXPECT_EQ(message->text().toStdString(), text);
            auto* label = message->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            // The box's inner area in screen coordinates. Each button must lie wholly within both
            // this and the screen, so one pushed past the box's edge fails even if the screen has
            // room for it.
            const QRect inside(message->mapToGlobal(QPoint(0, 0)), message->size());
            for (QAbstractButton* button : message->buttons())
                EXPECT_TRUE((screen & inside).contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                    << button->text().toStdString() << " out of sight";
            // Laid out at its width, the text needs no more than the label has.
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
            // Whether the box scrolls is read from the presence of a scroll area among its
            // children.
            auto* scroll = message->findChild<QScrollArea*>();
            EXPECT_EQ(scroll != nullptr, scrolls);
            if (scroll == nullptr) {
                unscrolledWidth = label->contentsRect().width();
            } else {
                EXPECT_EQ(scroll->widget(), label);
                EXPECT_EQ(label->contentsRect().width(), unscrolledWidth)
                    << "wrapped otherwise than in a box that does not scroll";
                // As wide as the viewport, the label leaves nothing to scroll sideways and no text
                // hidden beneath the bar.
                EXPECT_EQ(label->width(), scroll->viewport()->width());
                // Scrolled down, its last line shows.
                QScrollBar* bar = scroll->verticalScrollBar();
                EXPECT_GT(bar->maximum(), 0);
                bar->setValue(bar->maximum());
                // Fully scrolled, the label's bottom edge meets the viewport's. With a label 5000
                // high in a viewport of 600 the bar ends at 4400, and 5000 - 4400 = 600.
                EXPECT_EQ(label->mapTo(scroll->viewport(), QPoint(0, label->height())).y(), scroll->viewport()->height());
            }
            ASSERT_NE(message->button(QMessageBox::No), nullptr);
            message->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(AppMessageDlg(text, TMsgDlgType::mtWarning, mbYesNo), mrNo);
        EXPECT_TRUE(answered);
    }
    SetAppMessageBoxHandler({});
}

} // namespace
} // namespace orvik

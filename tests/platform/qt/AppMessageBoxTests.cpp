#include "platform/qt/AppMessageBox.h"

#include <QAbstractButton>
#include <QPushButton>

#include <gtest/gtest.h>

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
        auto box = CreateAppMessageBox({"Pytanie", TMsgDlgType::mtConfirmation, all, 0});
        ASSERT_EQ(box.Results.size(), 12u);
        EXPECT_EQ(box.Box->buttons().size(), 12);
        QAbstractButton* button = nullptr;
        for (const auto& [b, r] : box.Results)
            if (r == c.Result) button = b;
        ASSERT_NE(button, nullptr) << c.Result;
        button->click();
        EXPECT_EQ(box.Result(), c.Result);
    }
}

TEST(AppMessageBox, DefaultButtonPlainTextAndClosingWithoutAButton)
{
    struct Case { TMsgDlgButtons Buttons; TModalResult Default; };
    const Case cases[] = {
        {mbYesNo, mrYes}, {mbYesNoCancel, mrYes}, {mbOKCancel, mrOk}, {{mbYes, mbOK}, mrOk}, {{mbRetry, mbAbort}, mrAbort},
        {{}, mrOk}, // no buttons: OK
    };
    for (const auto& c : cases) {
        auto box = CreateAppMessageBox({"x", TMsgDlgType::mtConfirmation, c.Buttons, 0});
        ASSERT_NE(box.Box->defaultButton(), nullptr);
        TModalResult def = mrNone;
        for (const auto& [b, r] : box.Results)
            if (b == box.Box->defaultButton()) def = r;
        EXPECT_EQ(def, c.Default);
        EXPECT_EQ(box.Result(), mrCancel); // nothing clicked
    }

    auto box = CreateAppMessageBox({"<b>Plik</b> & \"x\"", TMsgDlgType::mtError, {mbOK}, 0});
    EXPECT_EQ(box.Box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.Box->text().toStdString(), "<b>Plik</b> & \"x\"");
}

TEST(AppMessageBox, AppMessageDlgOffTheInterfaceThreadShowsNothing)
{
    InstallAppMessageBoxAdapter();
    TModalResult result = mrOk;
    std::thread worker([&] { result = AppMessageDlg("abc", TMsgDlgType::mtError, {mbOK}); });
    worker.join();
    EXPECT_EQ(result, mrNone);
    SetAppMessageBoxHandler({});
}

} // namespace
} // namespace orvik

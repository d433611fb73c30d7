#include "platform/qt/AppMessageBox.h"

#include "platform/qt/AppEvents.h"
#include "platform/AppText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QThread>

namespace orvik {

namespace {

struct TButtonMap {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard; // NoButton: a button of our own
    TModalResult Result;
};

// In the program's button order; "All" has no standard Qt button.
constexpr TButtonMap ButtonMaps[] = {
    {TMsgDlgBtn::mbYes, QMessageBox::Yes, mrYes},
    {TMsgDlgBtn::mbNo, QMessageBox::No, mrNo},
    {TMsgDlgBtn::mbOK, QMessageBox::Ok, mrOk},
    {TMsgDlgBtn::mbCancel, QMessageBox::Cancel, mrCancel},
    {TMsgDlgBtn::mbAbort, QMessageBox::Abort, mrAbort},
    {TMsgDlgBtn::mbRetry, QMessageBox::Retry, mrRetry},
    {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore, mrIgnore},
    {TMsgDlgBtn::mbAll, QMessageBox::NoButton, mrAll},
    {TMsgDlgBtn::mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {TMsgDlgBtn::mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {TMsgDlgBtn::mbHelp, QMessageBox::Help, mrHelp},
    {TMsgDlgBtn::mbClose, QMessageBox::Close, mrClose},
};

// Every box runs through the modal runner, where tests answer it.
int RunMessageBox(QMessageBox& box) { return ExecModal(box); }

bool CanShowMessageBox() { return qApp && QThread::currentThread() == qApp->thread(); }

} // namespace

QMessageBox::Icon AppMessageBoxIcon(TMsgDlgType dialogType)
{
    switch (dialogType) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

QString AppMessageBoxCaption(TMsgDlgType dialogType)
{
    switch (dialogType) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom: break;
    }
    return QGuiApplication::applicationDisplayName();
}

TModalResult TQtAppMessageBox::Result() const
{
    QAbstractButton* clicked = Box ? Box->clickedButton() : nullptr;
    for (const auto& [button, result] : Results)
        if (button == clicked) return result;
    return mrCancel;
}

TQtAppMessageBox CreateAppMessageBox(const TAppMessageBox& message, QWidget* parent)
{
    TQtAppMessageBox out;
    out.Box = std::make_unique<QMessageBox>(parent);
    QMessageBox& box = *out.Box;
    box.setIcon(AppMessageBoxIcon(message.DialogType));
    box.setWindowTitle(AppMessageBoxCaption(message.DialogType));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(message.Text));

    TMsgDlgButtons buttons = message.Buttons.IsEmpty() ? TMsgDlgButtons{TMsgDlgBtn::mbOK} : message.Buttons;
    for (const TButtonMap& map : ButtonMaps) {
        if (!buttons.Contains(map.Button)) continue;
        QAbstractButton* button = map.Standard != QMessageBox::NoButton
                                      ? static_cast<QAbstractButton*>(box.addButton(map.Standard))
                                      : box.addButton(QStringLiteral("&All"), QMessageBox::YesRole);
        out.Results.emplace_back(button, map.Result);
    }
    auto find = [&](TModalResult result) -> QPushButton* {
        for (const auto& [button, r] : out.Results)
            if (r == result) return qobject_cast<QPushButton*>(button);
        return nullptr;
    };
    QPushButton* defaultButton = find(mrOk);
    if (!defaultButton) defaultButton = find(mrYes);
    if (!defaultButton && !out.Results.empty()) defaultButton = qobject_cast<QPushButton*>(out.Results.front().first);
    if (defaultButton) box.setDefaultButton(defaultButton);
    return out;
}

TModalResult ShowAppMessageBox(const TAppMessageBox& message)
{
    if (!CanShowMessageBox()) return mrNone;
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    TQtAppMessageBox box = CreateAppMessageBox(message, parent);
    RunMessageBox(*box.Box);
    return box.Result();
}

void InstallAppMessageBoxAdapter() { SetAppMessageBoxHandler(ShowAppMessageBox); }

bool ShowPlainMessageBox(const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    if (!CanShowMessageBox()) return false;
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    RunMessageBox(box);
    return true;
}

bool AppInputQuery(QWidget* AOwner, const QString& AObjectName, const std::string& ACaption,
                   const std::string& APrompt, std::string& AValue)
{
    QInputDialog box(AOwner);
    box.setObjectName(AObjectName);
    box.setWindowTitle(QString::fromStdString(ACaption));
    box.setLabelText(QString::fromStdString(APrompt));
    box.setTextValue(QString::fromStdString(AValue));
    box.setOkButtonText(QString::fromStdString(AppText("common.ok", "OK")));
    box.setCancelButtonText(QString::fromStdString(AppText("common.cancel", "Anuluj")));
    if (ExecModal(box) != mrOk) return false;
    AValue = box.textValue().toStdString();
    return true;
}

} // namespace orvik

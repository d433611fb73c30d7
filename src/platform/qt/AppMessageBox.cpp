#include "platform/qt/AppMessageBox.h"

#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/AppText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QThread>

#include <algorithm>
#include <memory>
#include <exception>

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

// A zero-width space between the characters of every piece (between blanks) wider than AWidth:
// places where the label may break it.
QString BreakablePieces(const QString& AText, const QFontMetrics& AMetrics, int AWidth)
{
    static const QRegularExpression blanks(QStringLiteral("(\\s+)"));
    QString result;
    qsizetype from = 0;
    const auto addPiece = [&](qsizetype AEnd) {
        const QString piece = AText.mid(from, AEnd - from);
        if (AMetrics.horizontalAdvance(piece) <= AWidth) {
            result += piece;
            return;
        }
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, piece);
        qsizetype start = 0;
        for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
            if (start > 0) result += QChar(0x200B);
            result += piece.mid(start, next - start);
            start = next;
        }
    };
    for (QRegularExpressionMatchIterator it = blanks.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch blank = it.next();
        addPiece(blank.capturedStart());
        result += blank.captured();
        from = blank.capturedEnd();
    }
    addPiece(AText.size());
    return result;
}

// Qt's box wraps its label at blanks only: a piece wider than the box may grow (a long path or
// file name) ran off it. When the label, laid out, is narrower than its widest piece, the box takes
// its text again, breakable inside such pieces, and is sized anew.
class TWrappingMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    bool event(QEvent* AEvent) override
    try {
        const bool result = QMessageBox::event(AEvent);
        if (!FBreaking && AEvent->type() == QEvent::Show) {
            FBreaking = true;
            BreakWidePieces();
            FBreaking = false;
        }
        return result;
    } catch (const std::exception& error) {
        FBreaking = false;
        ReportHandlerError(this, error);
        return false;
    }

private:
    void BreakWidePieces()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label == nullptr || layout() == nullptr) return;
        layout()->activate();
        if (label->minimumSizeHint().width() <= label->width()) return;
        // A little room for the label's own margins.
        const int room = label->contentsRect().width() - 2 * label->fontMetrics().averageCharWidth();
        const QString breakable = BreakablePieces(text(), label->fontMetrics(), std::max(room, 1));
        if (breakable != text()) setText(breakable);
    }

    bool FBreaking = false;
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
    out.Box = std::make_unique<TWrappingMessageBox>(parent);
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
    QPushButton* defaultButton = nullptr;
    if (message.DefaultButton)
        for (const TButtonMap& map : ButtonMaps)
            if (map.Button == *message.DefaultButton) defaultButton = find(map.Result);
    if (!defaultButton) defaultButton = find(mrOk);
    if (!defaultButton) defaultButton = find(mrYes);
    if (!defaultButton && !out.Results.empty()) defaultButton = qobject_cast<QPushButton*>(out.Results.front().first);
    if (defaultButton) box.setDefaultButton(defaultButton);
    return out;
}

QWidget* MessageBoxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // Right after another box or dialog closed none may be active yet (the window system hands the
    // activation back later): the program's main window holds the question, not the screen's middle.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) != nullptr && window->isVisible()) return window;
    return nullptr;
}

TModalResult ShowAppMessageBox(const TAppMessageBox& message)
{
    if (!CanShowMessageBox()) return mrNone;
    TQtAppMessageBox box = CreateAppMessageBox(message, MessageBoxOwner());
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

std::unique_ptr<QInputDialog> CreateAppInputQuery(QWidget* AOwner, const QString& AObjectName,
                                                 const std::string& ACaption, const std::string& APrompt,
                                                 const std::string& AValue)
{
    auto box = std::make_unique<QInputDialog>(AOwner);
    box->setObjectName(AObjectName);
    box->setWindowTitle(QString::fromStdString(ACaption));
    box->setLabelText(QString::fromStdString(APrompt));
    box->setTextValue(QString::fromStdString(AValue));
    box->setOkButtonText(QString::fromStdString(AppText("common.ok", "OK")));
    box->setCancelButtonText(QString::fromStdString(AppText("common.cancel", "Anuluj")));
    // The box is narrow, its title long ("Zmien nazwe mapy swiata"): the title bar, the window
    // manager's or the retro strip, shows it whole only beside its icon and buttons. They are
    // taken as five squares of the bar's height, the title in a bold face of the box's size. The
    // box's layout sets its minimum width: the edit, its widest row, makes the room.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    const int titleBar = title.height() + 8;
    const QMargins margins = box->layout() != nullptr ? box->layout()->contentsMargins() : QMargins();
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->setMinimumWidth(title.horizontalAdvance(box->windowTitle()) + 5 * titleBar - margins.left() -
                              margins.right());
    return box;
}

bool AppInputQuery(QWidget* AOwner, const QString& AObjectName, const std::string& ACaption,
                   const std::string& APrompt, std::string& AValue)
{
    const std::unique_ptr<QInputDialog> box = CreateAppInputQuery(AOwner, AObjectName, ACaption, APrompt, AValue);
    if (ExecModal(*box) != mrOk) return false;
    AValue = box->textValue().toStdString();
    return true;
}

} // namespace orvik

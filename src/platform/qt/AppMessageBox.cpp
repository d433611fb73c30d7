#include "platform/qt/AppMessageBox.h"

#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/TextFields.h"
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
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QThread>

#include <algorithm>
#include <limits>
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

// The text with each piece (between blanks) given to AChange; the blanks stay as they are.
template <typename TChange>
QString ChangePieces(const QString& AText, TChange AChange)
{
    static const QRegularExpression blanks(QStringLiteral("(\\s+)"));
    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = blanks.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch blank = it.next();
        result += AChange(AText.mid(from, blank.capturedStart() - from));
        result += blank.captured();
        from = blank.capturedEnd();
    }
    result += AChange(AText.mid(from));
    return result;
}

// A zero-width space between the characters of every piece wider than AWidth: places where the
// label may break it.
QString BreakablePieces(const QString& AText, const QFontMetrics& AMetrics, int AWidth)
{
    return ChangePieces(AText, [&](const QString& APiece) {
        if (AMetrics.horizontalAdvance(APiece) <= AWidth) return APiece;
        QString result;
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, APiece);
        qsizetype start = 0;
        for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
            if (start > 0) result += QChar(0x200B);
            result += APiece.mid(start, next - start);
            start = next;
        }
        return result;
    });
}

// Every piece wider than AWidth cut in its middle to that width: a name's beginning and end tell
// more than either alone. The words of a reason are never that wide.
QString ElidedPieces(const QString& AText, const QFontMetrics& AMetrics, int AWidth)
{
    return ChangePieces(AText, [&](const QString& APiece) {
        return AMetrics.horizontalAdvance(APiece) <= AWidth ? APiece : AMetrics.elidedText(APiece, Qt::ElideMiddle, AWidth);
    });
}

QRect AreaOf(const QWidget& AWidget)
{
    const QScreen* screen = AWidget.screen() != nullptr ? AWidget.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Qt's box wraps its label at blanks only: a piece wider than the box may grow (a long path or
// file name) ran off it. When the label, laid out, is narrower than its widest piece, the box takes
// its text again, breakable inside such pieces, and is sized anew. A box that grows taller than
// its screen then has its widest pieces cut in their middle until it fits; one that still does not
// fit (a report of many lines) scrolls its text, its buttons in sight below.
class TWrappingMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    bool event(QEvent* AEvent) override
    try {
        const bool result = QMessageBox::event(AEvent);
        if (!FFitting && AEvent->type() == QEvent::Show) {
            FFitting = true;
            FitTheScreen();
            FFitting = false;
        }
        return result;
    } catch (const std::exception& error) {
        FFitting = false;
        ReportHandlerError(this, error);
        return false;
    }

private:
    void FitTheScreen()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label == nullptr || layout() == nullptr) return;
        layout()->activate();
        const bool cut = BreakWidePieces(*label);
        const bool scrolled = ScrollTallText(*label);
        // Placed while it was taller.
        if (cut || scrolled) adjustPosition(parentWidget());
    }

    // The frame a window manager adds is not known before the box is framed: a title bar's height
    // or so is kept free for it.
    int Tallest(const QRect& AArea, const QLabel& ALabel) const
    {
        return AArea.height() - 2 * ALabel.fontMetrics().height() - 16;
    }

    // What the box takes at its width, as it sizes itself to each new text; its size hint counts
    // the wrapped label at another width and may be far shorter.
    int Needed() const
    {
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                             : layout()->totalMinimumSize().height();
    }

    // True when pieces were cut.
    bool BreakWidePieces(QLabel& ALabel)
    {
        if (ALabel.minimumSizeHint().width() <= ALabel.width()) return false;
        // A little room for the label's own margins.
        const QFontMetrics metrics = ALabel.fontMetrics();
        const int room = std::max(ALabel.contentsRect().width() - 2 * metrics.averageCharWidth(), 1);
        const QString whole = text();
        QString breakable = BreakablePieces(whole, metrics, room);
        if (breakable == whole) return false;
        setText(breakable);
        layout()->activate();
        const QRect area = AreaOf(*this);
        const int tallest = Tallest(area, ALabel);
        bool cut = false;
        for (int lines = std::max((tallest - (height() - ALabel.height())) / metrics.lineSpacing(), 1);
             area.isValid() && Needed() > tallest && lines > 0; lines = lines * 3 / 4) {
            breakable = BreakablePieces(ElidedPieces(whole, metrics, room * lines), metrics, room);
            setText(breakable);
            layout()->activate();
            adjustSize();
            cut = true;
        }
        return cut;
    }

    // The text goes into a scroll area as wide as the label was, with the bar beside it, and as
    // tall as the screen leaves beside the rest of the box; true when it did. Of a fixed size, it
    // keeps its place when Qt's box sizes itself again around it.
    bool ScrollTallText(QLabel& ALabel)
    {
        const QRect area = AreaOf(*this);
        const int tallest = Tallest(area, ALabel);
        if (!area.isValid() || Needed() <= tallest) return false;
        // The icon, the buttons, the margins and a title strip keep their room.
        const int rest = height() - ALabel.height();
        const int width = ALabel.width();
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("MessageTextScrollArea"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The box's own face shows through, as it did behind the label.
        scroll->viewport()->setAutoFillBackground(false);
        // A letter's room keeps the text off the bar.
        const int gap = ALabel.fontMetrics().averageCharWidth();
        ALabel.setContentsMargins(ALabel.contentsMargins() + QMargins(0, 0, gap, 0));
        scroll->setFixedSize(width + gap + scroll->verticalScrollBar()->sizeHint().width(),
                             std::max(tallest - rest, 3 * ALabel.fontMetrics().lineSpacing()));
        delete layout()->replaceWidget(&ALabel, scroll);
        scroll->setWidget(&ALabel);
        scroll->show();
        // Sized again by Qt's box, around the scroll area now.
        setText(text());
        layout()->activate();
        return true;
    }

    bool FFitting = false;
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
    // No piece longer than the whole screen could show reaches the label, which would lay out
    // every character of a name of any length first.
    QString text = QString::fromStdString(message.Text);
    if (const QRect area = AreaOf(box); area.isValid()) {
        const QFontMetrics metrics = box.fontMetrics();
        const qint64 screenful = qint64(area.width()) * (area.height() / std::max(metrics.lineSpacing(), 1));
        const int longest = static_cast<int>(std::min<qint64>(screenful, std::numeric_limits<int>::max() / 2));
        if (text.size() > longest / std::max(metrics.averageCharWidth(), 1)) text = ElidedPieces(text, metrics, longest);
    }
    box.setText(text);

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
    // The box's edit is made for text input; a name is given to it whole.
    box->setInputMode(QInputDialog::TextInput);
    TakeWholeText(box->findChild<QLineEdit*>());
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
    return AppInputQuery(AOwner, AObjectName, ACaption, APrompt, AValue, {});
}

bool AppInputQuery(QWidget* AOwner, const QString& AObjectName, const std::string& ACaption,
                   const std::string& APrompt, std::string& AValue, const TInputQueryCheck& ACheck)
{
    const std::unique_ptr<QInputDialog> box = CreateAppInputQuery(AOwner, AObjectName, ACaption, APrompt, AValue);
    for (;;) {
        if (ExecModal(*box) != mrOk) return false;
        const std::string typed = box->textValue().toStdString();
        std::string error;
        if (!ACheck || ACheck(typed, error)) {
            AValue = typed;
            return true;
        }
        // The box comes back with what was typed.
        AppMessageDlg(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

} // namespace orvik

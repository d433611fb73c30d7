/*
 * Builds two fixed-size dark windows around one painted logo: a borderless splash that holds up
 * the start-up for a set time, and a modal about box with three buttons. Both take their look from
 * SetFormLook and their logo and labels from AddSplashLogo. The Create functions return a window
 * that is not yet shown; the Show functions display it, wait and free it on return. The about box
 * is placed in two passes, rough positions first, then LayOutAboutButtons sets the final ones.
 */
#include "shell/ui/SplashWindow.h"

#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "shell/AppFont.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <algorithm>

namespace orvik {

namespace splash_window_cpp {
namespace {

const QColor LogoAmber(255, 184, 0);
const QColor FormBackground(0x20, 0x20, 0x20);

void SetFormLook(QWidget* form, int width, int height)
{
    form->setFixedSize(width, height);
    form->setFont(QFont(QString::fromStdString(AppFontName()), 9));
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, FormBackground);
    form->setPalette(palette);
    form->setAutoFillBackground(true);
}

// The form must have its final size by now, as half of it is taken off the centre. In a work area
// of 1920 x 1040 at 0,0 the centre is 959,519, so a form of 480 x 220 goes to 719,409. Without a
// screen the form is not moved.
void CentreOnScreen(QWidget* form)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
    }
}

// Esc ends the box like its continue button, with OK.
class TAboutBoxForm final : public QDialog {
public:
    using QDialog::QDialog;
    // QDialog brings both Esc and the closing of a visible dialog here. The exception is caught
    // because it must not travel through Qt's event dispatch.
    void reject() override
    try {
        accept();
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }
};

// Top and height are only a start: LayOutAboutButtons replaces them later, keeps left as it is and
// takes width as a minimum.
QPushButton* AddAboutButton(QDialog* form, int left, int top, int width, const std::string& text,
                            const std::string& hint)
{
    auto* button = Own(form, new QPushButton(QString::fromStdString(text), form));
    button->setGeometry(left, top, width, 25);
    if (!hint.empty()) button->setToolTip(QString::fromStdString(hint));
    ApplyRetroControlStyle(button);
    return button;
}

// The buttons follow the logo and its texts, one row of them and the continue button under it at
// the right, each as high as its text needs; the box ends under them.
void LayOutAboutButtons(QDialog& AForm, std::initializer_list<QPushButton*> ARow, QPushButton* AContinue)
{
    constexpr int Gap = 16;
    int textBottom = 0;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: the logo at top 16 with
    // height 122 ends at row 137 and counts as 138.
    for (const QWidget* child : AForm.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<const QPushButton*>(child) == nullptr) textBottom = std::max(textBottom, child->geometry().bottom() + 1);
    int height = 25;
    for (QPushButton* button : ARow) height = std::max(height, button->sizeHint().height());
    height = std::max(height, AContinue->sizeHint().height());
    // With the texts ending at 138 and buttons 25 high, the row starts at 170, the continue button
    // at 211 and the form ends at 252.
    const int rowTop = textBottom + 2 * Gap;
    // Buttons widen to the right but keep their x. The first one stands at 252 and the second at
    // 404, so a caption has 152 pixels before the two meet.
    for (QPushButton* button : ARow)
        button->setGeometry(button->x(), rowTop, std::max(button->width(), button->sizeHint().width()), height);
    AContinue->setGeometry(AContinue->x(), rowTop + height + Gap, std::max(AContinue->width(), AContinue->sizeHint().width()),
                           height);
    AForm.setFixedSize(AForm.width(), AContinue->geometry().bottom() + 1 + Gap);
}

} // namespace
} // namespace splash_window_cpp

using namespace splash_window_cpp;

void PaintSplashLogo(QPainter& painter, const QSize& size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(48, 48, 48));
    painter.setPen(LogoAmber);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel wider and higher than the size given, so one is taken
    // off to keep the frame inside the box.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    // Squares of 12 pixels at a step of 16; where i + j divides by 3 the square stays dark, which
    // makes the diagonals, and an odd sum is white. Row 0 runs dark, white, amber, dark, amber,
    // white. The grid does not scale with size: it ends at 174 x 110, inside the 196 x 122 logo
    // box.
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 9; ++j)
            if ((i + j) % 3 != 0)
                painter.fillRect(18 + 16 * j, 18 + 16 * i, 12, 12, (i + j) % 2 != 0 ? QColor(Qt::white) : LogoAmber);
}

QLabel* CreateSplashLabel(QObject* owner, QWidget* parent, int left, int top, int width, int height, int fontSize,
                          bool bold, const std::string& text)
{
    auto* label = Own(owner, new QLabel(QString::fromStdString(text), parent));
    label->setGeometry(left, top, width, height);
    QFont font(QString::fromStdString(AppFontName()), fontSize);
    font.setBold(bold);
    label->setFont(font);
    ApplyRetroControlStyle(label);
    // White is set after the style call, on the palette the label has by then, so the style cannot
    // replace it.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

void AddSplashLogo(QObject* owner, QWidget* parent, const std::string& tagline, int top)
{
    auto* logo = Own(owner, new TRetroPaintBox(parent));
    logo->setObjectName("LogoPaintBox");
    logo->setGeometry(18, top, 196, 122);
    logo->OnPaint = [](TRetroPaintBox* ASender) {
        if (QPainter* canvas = ASender->Canvas()) PaintSplashLogo(*canvas, ASender->size());
    };
    CreateSplashLabel(owner, parent, 236, top + 6, 260, 30, 14, true, "Orvik")->setObjectName("TitleLabel");
    CreateSplashLabel(owner, parent, 238, top + 70, 220, 22, 9, false, "PMG  DLI  GTIA  CHARSET")
        ->setObjectName("FeaturesLabel");
    CreateSplashLabel(owner, parent, 238, top + 100, 220, 22, 9, false, tagline)->setObjectName("TaglineLabel");
}

std::unique_ptr<QWidget> CreateSplashForm()
{
    // Not Qt's splash-screen kind: showing one of those runs the event loop, and timers would fire.
    auto form = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    form->setObjectName("SplashForm");
    // Never shown (no frame); it names the window's text keys.
    form->setWindowTitle("Orvik");
    SetFormLook(form.get(), 480, 220);
    form->setWindowOpacity(245.0 / 255.0);
    AddSplashLogo(form.get(), form.get(), "Loading retro pixels...", 18);
    CentreOnScreen(form.get());
    return form;
}

void ShowSplashScreen(int durationMs)
{
    std::unique_ptr<QWidget> form = CreateSplashForm();
    ShowLocalized(form.get());
    form->repaint();
    // The start-up waits: only the window system's own events are let through so the window
    // shows; no timer fires and the user's clicks and keys stay queued.
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    QElapsedTimer clock;
    clock.start();
    // The time left is read from the clock at each pass, so slow event handling eats into the wait
    // and does not lengthen it. A nap lasts 10 ms at most: after 896 of 900 ms it is 4. A duration
    // of zero or less skips the loop.
    for (qint64 left = durationMs; left > 0; left = durationMs - clock.elapsed()) {
        QCoreApplication::processEvents(flags);
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
    }
}

std::unique_ptr<QDialog> CreateAboutBox(const TUpdateCheckPort& port)
{
    auto form = std::make_unique<TAboutBoxForm>(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QDialog* f = form.get();
    f->setObjectName("AboutBoxForm");
    // Its texts come from the catalogue here; the localiser would only register them again.
    ExcludeFromLocalization(f);
    f->setWindowTitle(QString::fromStdString(AppTextFmt("about.window.title", "%s - About", {"Orvik 0.51"})));
    SetFormLook(f, 560, 548);
    AddSplashLogo(f, f, AppText("about.ready", "Retro pixels are ready."), 16);

    QPushButton* website = AddAboutButton(f, 252, 416, 138, AppText("about.button.website", "Strona WWW"),
                                          std::string(HomePageAddress));
    website->setObjectName("WebsiteButton");
    // The handlers hold their own copies of the port, since the box returned may outlive the
    // reference passed in.
    GuardedConnect(website, &QPushButton::clicked, f, [port] { OpenHomePage(port); });
    QPushButton* updates = AddAboutButton(f, 404, 416, 142, AppText("about.button.updates", "Aktualizacje..."),
                                          AppText("about.button.updates_hint", "Sprawdz online, czy jest nowa wersja."));
    updates->setObjectName("UpdatesButton");
    GuardedConnect(updates, &QPushButton::clicked, f, [port] { CheckForUpdates(port); });
    QPushButton* proceed = AddAboutButton(f, 404, 470, 142, AppText("about.button.continue", "Kontynuuj"), "");
    proceed->setObjectName("ContinueButton");
    proceed->setDefault(true);
    QObject::connect(proceed, &QPushButton::clicked, f, &QDialog::accept);
    // Comes last because it measures the children present now; a label added later would not push
    // the buttons down.
    LayOutAboutButtons(*f, {website, updates}, proceed);
    return form;
}

void ShowAboutBox(const TUpdateCheckPort& port)
{
    std::unique_ptr<QDialog> form = CreateAboutBox(port);
    ShowModalLocalized(form.get());
}

} // namespace orvik

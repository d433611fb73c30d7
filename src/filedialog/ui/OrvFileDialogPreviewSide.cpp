/*
 * Runs the preview side of a file dialog: the panel with picture, text and options, and the
 * thumbnails of the file list. A change of selection or options invalidates the shown preview and
 * leads, directly or after a short delay, to a refresh that shows either the result a save would
 * give or a file loaded on a worker thread. Workers post their results back as events, and widgets
 * are touched on the dialog's thread. Generation counters mark what is current, so late results
 * are dropped. Loads share one registry under one lock.
 */
#include "filedialog/ui/OrvFileDialogPreviewSide.h"

#include "filedialog/OrvFileDialogNames.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/TextFiles.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/TextFields.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <thread>

namespace orvik {

namespace orv_file_dialog_preview_side_cpp {

constexpr int PanelWidth = 270;
constexpr int ImageHeight = 220;
// While the raw options are shown (134 pixels high) the picture gives up 75 pixels, so the info
// text below, which takes the stretch of the layout, loses less of its height.
constexpr int ImageHeightWithRawOptions = 145;
constexpr std::int32_t MaxTextBytes = 65536;
constexpr std::int32_t MaxTextCharacters = 12000;
constexpr std::int32_t PreviousPageIcon = 135;
constexpr std::int32_t NextPageIcon = 136;

// Registered at run time, so the number cannot clash with another custom event type in the
// process. event() recognises results by it, and StopWorkers removes queued results by it.
const QEvent::Type ResultEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// RenderPreviewModel finds the loading line by comparing against this text, so whoever adds that
// line must use this function and not a literal of its own.
std::string LoadingText() { return AppText("file_dialog.preview.loading", "Przygotowywanie podgladu..."); }
std::string ErrorText() { return AppText("file_dialog.preview.error", "Nie mozna przygotowac podgladu:"); }
std::string PendingResultText() { return AppText("file_dialog.preview.pending_result", "Wynik zapisu"); }
std::string ExistingFileText() { return AppText("file_dialog.preview.existing_file", "Istniejacy plik"); }
std::string FormatDisplayName(TOrvFileFormatId AFormatId)
{
    const TOrvFileFormatDescriptor info = OrvFileFormatInfo(AFormatId);
    // The unknown format has no key of its own in the catalogue.
    if (info.TextId.empty()) return AppText("file_dialog.preview.unknown_format", "Nieznany format");
    return AppText(info.TextId, info.DefaultDisplayName);
}

// Changes the letters A to Z and no other byte, so multi-byte UTF-8 sequences stay intact. Two
// paths that differ in the case of an accented letter therefore count as different. The unsigned
// parameter keeps bytes above 127 from turning negative in the comparisons.
std::string LowerAscii(std::string AText)
{
    std::transform(AText.begin(), AText.end(), AText.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c); });
    return AText;
}

bool SamePathIgnoringCase(const std::string& A, const std::string& B) { return LowerAscii(A) == LowerAscii(B); }

// The picture drawn into a box: enlarged by whole pixels without smoothing, and shrunk by area, so
// that lines one pixel thin still show (blended) instead of dropping out between the samples.
void DrawFitted(QPainter& APainter, const QRect& ABox, const QImage& APicture)
{
    // One shorter side is enough to choose shrinking, because the box has the proportions of the
    // picture apart from rounding. The enlarging branch relies on the painter's smooth transform
    // hint being off, which is its default.
    if (ABox.width() < APicture.width() || ABox.height() < APicture.height())
        APainter.drawImage(ABox.topLeft(), APicture.scaled(ABox.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        APainter.drawImage(ABox, APicture);
}

// A whole trimmed text as a number; none for blanks, signs, other characters or overflow.
std::optional<std::int32_t> ParseCount(const QString& AText)
{
    const std::string text = AText.trimmed().toStdString();
    std::int32_t value = 0;
    // Parsing stops at the first unusable character, so the end test turns "12a" into none, and
    // 3000000000 fails as out of range. The range of the value, such as zero for a width, is
    // checked by ReadRawPreviewOptions.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Rounds the bits of one row up to whole bytes: 160 pixels at 2 bits give 327 / 8 = 40 bytes, and
// 161 pixels give 329 / 8 = 41. A negative width counts as 0 and gives 0. The product is formed in
// 64 bits, as a large width times 4 would overflow 32.
std::int32_t MinimumRowBytes(std::int32_t AWidth, std::int32_t ABits)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(std::max(0, AWidth)) * ABits + 7) / 8);
}

// The page format (blue, green, red, no padding) as a picture; null when the sizes do not match.
QImage PixelsToImage(std::int32_t AWidth, std::int32_t AHeight, const TPreviewPixels& APixels)
{
    // The factors are widened before they are multiplied, so a huge width and height cannot wrap
    // around to a matching length. Callers take the null image to mean that there is no picture.
    if (AWidth <= 0 || AHeight <= 0 ||
        APixels.size() != static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight) * 3)
        return QImage();
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    const std::uint8_t* source = APixels.data();
    for (int y = 0; y < AHeight; ++y) {
        // The source pointer runs on from row to row because the page has no padding, while the
        // address of each target row is asked from the image, which lays out its own rows.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < AWidth; ++x, source += 3)
            line[x] = qRgb(source[2], source[1], source[0]);
    }
    return image;
}

// Takes days counted from 30 December 1899, with the time of day as the fraction. For 2.25 the
// whole part gives 1900-01-01 and 0.25 * 86400000 = 21600000 ms gives 06:00:00. Using floor keeps
// the fraction non-negative for values before the start day as well.
std::string DaysToText(double ADays)
{
    const double whole = std::floor(ADays);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    const QTime time = QTime(0, 0).addMSecs(static_cast<int>(RoundHalfEven((ADays - whole) * 86400000.0)));
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

// The texts of these controls are set here through AppText, so the form localizer is told to leave
// them alone. Handing back the same pointer with its own type lets creation, styling and
// assignment stand in one expression.
template <typename T>
T* Styled(T* AControl)
{
    ExcludeFromLocalization(AControl);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

// Builds a caption over a combo box and hands the combo back through ACombo. The caption (19) and
// combo (24) use 43 of the 48 pixels, and the stretch between them takes the other 5. The panel is
// returned hidden; the update methods for modes and variants decide when it is shown.
QWidget* LabelledComboPanel(QWidget* AParent, const char* AName, const std::string& ACaption, const char* ALabelName,
                            QComboBox*& ACombo, const char* AComboName)
{
    auto* panel = new QWidget(AParent);
    panel->setObjectName(QString::fromLatin1(AName));
    panel->setFixedHeight(48);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = Styled(new QLabel(Qs(ACaption), panel));
    label->setObjectName(QString::fromLatin1(ALabelName));
    label->setFixedHeight(19);
    layout->addWidget(label);
    layout->addStretch(1);
    ACombo = Styled(new QComboBox(panel));
    ACombo->setObjectName(QString::fromLatin1(AComboName));
    ACombo->setFixedHeight(24);
    layout->addWidget(ACombo);
    panel->hide();
    return panel;
}

// Previous at the left end, next at the right end, the page label between them. A button given a
// place of its own in developer mode keeps it (inside the bar), so no layout may move it back.
class TPagePanel final : public QWidget {
public:
    explicit TPagePanel(QWidget* AParent) : QWidget(AParent) {}
    void SetControls(QToolButton* APrevious, QLabel* ALabel, QToolButton* ANext)
    {
        FPrevious = APrevious;
        FLabel = ALabel;
        FNext = ANext;
        Arrange();
    }

protected:
    // The whole body is a try block because an exception must not travel through Qt's event
    // delivery. The other event handlers here follow the same pattern.
    void resizeEvent(QResizeEvent*) override
    try {
        Arrange();
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }

private:
    void Arrange()
    {
        // A resize can arrive before SetControls has supplied the buttons and the label; there is
        // nothing to place until then.
        if (!FPrevious || !FLabel || !FNext) return;
        const int side = FPrevious->width();
        // The label gets what the two buttons leave, taking the width of the previous button for
        // both ends. In the 270 pixel panel the margins leave 252, so with 32 pixel buttons the
        // label is 188 wide.
        FLabel->setGeometry(side, 0, std::max(0, width() - 2 * side), height());
        const auto place = [this](QToolButton* AButton, int ALeft) {
            QPoint at(ALeft, 1);
            if (AButton->property(UserPlacedButtonProperty).toBool()) at = AButton->pos();
            // The inner max keeps the upper bound from falling below 0 when the bar is smaller
            // than the button, since std::clamp needs ordered bounds. With a 34 pixel bar and 32
            // pixel buttons y may run from 0 to 2, and the default 1 centres them.
            AButton->move(std::clamp(at.x(), 0, std::max(0, width() - AButton->width())),
                          std::clamp(at.y(), 0, std::max(0, height() - AButton->height())));
            // A button moved by the user may overlap the label, so it is brought to the front to
            // stay visible and clickable.
            AButton->raise();
        };
        place(FPrevious, 0);
        place(FNext, width() - FNext->width());
    }

    QToolButton* FPrevious = nullptr;
    QLabel* FLabel = nullptr;
    QToolButton* FNext = nullptr;
};

} // namespace orv_file_dialog_preview_side_cpp

namespace pside = orv_file_dialog_preview_side_cpp;

// These formats do not open without a geometry chosen by the user or assumed by default. The
// answer decides both whether the raw options are shown and whether ReadRawPreviewOptions can
// return enabled parameters.
bool IsRawPreviewFormat(TOrvFileFormatId AFormatId)
{
    switch (AFormatId) {
        case TOrvFileFormatId::offPackedData:
        case TOrvFileFormatId::offPacked1Bpp:
        case TOrvFileFormatId::offPacked2Bpp:
        case TOrvFileFormatId::offPacked4Bpp:
        case TOrvFileFormatId::offBinary:
        case TOrvFileFormatId::offSpr:
        case TOrvFileFormatId::offMask:
        case TOrvFileFormatId::offPmgBinary: return true;
        default: return false;
    }
}

// Gives the depth that the format or the file name fixes, or 0 when it stays a free choice. The
// format decides first: offPacked2Bpp gives 2 whatever the name is, while offBinary with the
// extension ".4bpp" gives 4. A positive result locks the depth list in UpdateRawOptions and
// overrides it in RawPreviewFor.
std::int32_t DefaultRawBitsPerPixel(TOrvFileFormatId AFormatId, const std::string& AFileName)
{
    switch (AFormatId) {
        case TOrvFileFormatId::offPacked1Bpp:
        case TOrvFileFormatId::offMask: return 1;
        case TOrvFileFormatId::offPacked2Bpp: return 2;
        case TOrvFileFormatId::offPacked4Bpp: return 4;
        default: break;
    }
    const std::string extension = OrvFileExtensionOf(AFileName);
    if (extension == ".1bpp" || extension == ".msk")
        return 1;
    if (extension == ".2bpp")
        return 2;
    if (extension == ".4bpp")
        return 4;
    return 0;
}

// Uses the smaller of the two scales so that both sides fit, then centres the result. A 100 x 50
// picture in a 250 x 220 box has scales 2.5 and 4.4, so it becomes 250 x 125 at top (220 - 125) /
// 2 = 47. The lower limit of 1 keeps very thin pictures visible: 1000 x 1 in 100 x 100 becomes 100
// x 1. Sizes of zero or less give an empty rectangle.
QRect FitRectKeepingAspect(std::int32_t ASourceWidth, std::int32_t ASourceHeight, std::int32_t ABoxWidth,
                           std::int32_t ABoxHeight)
{
    if (ASourceWidth <= 0 || ASourceHeight <= 0 || ABoxWidth <= 0 || ABoxHeight <= 0)
        return QRect(0, 0, 0, 0);
    const double scaleX = static_cast<double>(ABoxWidth) / ASourceWidth;
    const double scaleY = static_cast<double>(ABoxHeight) / ASourceHeight;
    const double scale = scaleY < scaleX ? scaleY : scaleX;
    const auto width = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(ASourceWidth * scale)));
    const auto height = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(ASourceHeight * scale)));
    return QRect((ABoxWidth - width) / 2, (ABoxHeight - height) / 2, width, height);
}

// Size and modification time are part of the key, so a file that changes on disk misses its old
// thumbnail and gets a new one. The time is rounded to whole milliseconds to keep floating-point
// noise out. The format is included because the same file can be read differently under another
// filter.
std::string OrvThumbnailKey(const TOrvFileEntry& AEntry, TOrvFileFormatId AFormatId)
{
    return pside::LowerAscii(AEntry.FullPath) + "|" + std::to_string(AEntry.Size) + "|" +
           std::to_string(RoundHalfEven(AEntry.Modified * 86400000.0)) + "|" +
           std::to_string(static_cast<int>(AFormatId));
}

// The picture of the panel: scaled into its area keeping proportions, centred.
class TOrvFileDialogPreviewSide::TImageView : public QWidget {
public:
    explicit TImageView(QWidget* AParent) : QWidget(AParent) {}
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& AImage)
    {
        FImage = AImage;
        update();
    }

protected:
    // With a null image nothing is drawn and the bare background shows, which is how the panel
    // looks while a file is loading or when a format has no picture.
    void paintEvent(QPaintEvent*) override
    try {
        if (FImage.isNull())
            return;
        QPainter painter(this);
        pside::DrawFitted(painter, FitRectKeepingAspect(FImage.width(), FImage.height(), width(), height()), FImage);
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }

private:
    QImage FImage;
};

// Shared by the dialog and the thread through a shared pointer, so it lasts until both have let
// go. The plain fields are filled in before the thread starts and are not changed afterwards;
// Terminated is atomic because the dialog sets it while the thread may be reading it.
struct TOrvFileDialogPreviewSide::TWorker {
    std::uint64_t Id = 0;
    TOrvFilePreviewWorkKind Kind = TOrvFilePreviewWorkKind::opwkSelectedFile;
    std::int64_t Generation = 0;
    TOrvFileEntry Entry;
    TOrvFileFormatId FormatId = TOrvFileFormatId::offUnknown;
    std::atomic<bool> Terminated{false};
    std::thread Thread;
};

// Carries its own copies of the entry, format, kind and generation, so HandleResult can judge the
// result after the worker's record has been erased.
struct TOrvFileDialogPreviewSide::TResult {
    std::unique_ptr<TOrvFilePreviewModel> Model;
    TOrvFileEntry Entry;
    TOrvFileFormatId FormatId = TOrvFileFormatId::offUnknown;
    std::int64_t Generation = 0;
    TOrvFilePreviewWorkKind Kind = TOrvFilePreviewWorkKind::opwkSelectedFile;
    std::uint64_t WorkerId = 0;
};

// Where the workers post their results: this object while it lives. Cleared under the lock
// before it goes, so a worker that ends later drops its result instead.
struct TOrvFileDialogPreviewSide::TResultTarget {
    std::mutex Lock;
    QObject* Target = nullptr;
};

// Whoever holds the event owns the result: an event dropped from the queue frees its model.
class TOrvFileDialogPreviewSide::TResultEvent : public QEvent {
public:
    explicit TResultEvent(std::unique_ptr<TResult> AResult) : QEvent(pside::ResultEventType), Result(std::move(AResult)) {}
    std::unique_ptr<TResult> Result;
};

TOrvFileDialogPreviewSide::TOrvFileDialogPreviewSide(QWidget* AWindow, const TOrvFileDialogRequest& ARequest,
                                                     TOrvFileDialogPreviewPort APort,
                                                     std::shared_ptr<TOrvFilePreviewRegistry> ARegistry)
    : QObject(AWindow), FRequest(ARequest), FPort(std::move(APort)), FRegistry(std::move(ARegistry)),
      FRawPreview(ARequest.RawPreview), FRegistryLock(std::make_shared<std::mutex>()),
      FResultTarget(std::make_shared<TResultTarget>())
{
    FResultTarget->Target = this;
    FPreviewTimer = new QTimer(this);
    FPreviewTimer->setSingleShot(true);
    FPreviewTimer->setInterval(PreviewDelayMs);
    GuardedConnect(FPreviewTimer, &QTimer::timeout, this, [this] {
        // InvalidatePreview raises the generation without stopping this timer. A timeout that
        // belongs to an older generation therefore finds unequal numbers here and does nothing.
        if (FPreviewTimerGeneration == FPreviewGeneration)
            RefreshPreview();
    });
    FThumbnailTimer = new QTimer(this);
    FThumbnailTimer->setSingleShot(true);
    FThumbnailTimer->setInterval(ThumbnailDelayMs);
    GuardedConnect(FThumbnailTimer, &QTimer::timeout, this, [this] {
        // Each timeout takes one small step, so the dialog stays responsive. On false the chain
        // rests: either nothing is left to do, or a worker has been started and its result
        // schedules the next step.
        if (RequestNextThumbnail())
            FThumbnailTimer->start();
    });
    BuildPanel();
}

TOrvFileDialogPreviewSide::~TOrvFileDialogPreviewSide()
{
    // The timers stop first, so no timeout can start a worker while the running ones are being let
    // go. The panel is a child of the window and is left to it.
    FPreviewTimer->stop();
    FThumbnailTimer->stop();
    ++FPreviewGeneration;
    StopWorkers();
}

void TOrvFileDialogPreviewSide::BuildPanel()
{
    // The order of the addWidget calls is the order from top to bottom. The mode, raw, variant and
    // page panels start hidden and take no room until an update shows them, and the info text at
    // the end absorbs the height that is left.
    auto* window = qobject_cast<QWidget*>(parent());
    FPanel = new QWidget(window);
    FPanel->setObjectName(QStringLiteral("OrvFileDialogPreviewPanel"));
    FPanel->setFixedWidth(pside::PanelWidth);
    ApplyRetroPanelStyle(FPanel);
    auto* layout = new QVBoxLayout(FPanel);
    layout->setContentsMargins(10, 8, 8, 8);
    layout->setSpacing(0);

    FPreviewLabel = pside::Styled(new QLabel(pside::Qs(AppText("file_dialog.preview", "Podglad")), FPanel));
    FPreviewLabel->setObjectName(QStringLiteral("OrvFileDialogPreviewLabel"));
    FPreviewLabel->setFixedHeight(24);
    layout->addWidget(FPreviewLabel);

    FModePanel = pside::LabelledComboPanel(FPanel, "OrvFileDialogSavePreviewModePanel",
                                           AppText("file_dialog.preview.save_mode", "Podglad zapisu"),
                                           "OrvFileDialogSavePreviewModeLabel", FModeCombo,
                                           "OrvFileDialogSavePreviewModeCombo");
    layout->addWidget(FModePanel);
    // UpdateSavePreviewModes clears and refills this list, which changes its index. The flag keeps
    // those changes from being taken for the user's choice and restarting the preview.
    GuardedConnect(FModeCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdatingSavePreviewModes)
            SchedulePreview();
    });

    BuildRawPanel();
    layout->addWidget(FRawPanel);

    FVariantPanel = pside::LabelledComboPanel(FPanel, "OrvFileDialogPendingVariantPanel",
                                              AppText("file_dialog.preview.pending.variant", "Zakres zapisu"),
                                              "OrvFileDialogPendingVariantLabel", FVariantCombo,
                                              "OrvFileDialogPendingVariantCombo");
    layout->addWidget(FVariantPanel);
    // Filled with signals blocked, so only the user's choice arrives here.
    GuardedConnect(FVariantCombo, &QComboBox::currentIndexChanged, this, [this] { SchedulePreview(); });

    auto* pagePanel = new pside::TPagePanel(FPanel);
    FPagePanel = pagePanel;
    FPagePanel->setObjectName(QStringLiteral("OrvFileDialogPreviewPagePanel"));
    FPagePanel->setFixedHeight(34);
    const auto pageButton = [&](const char* AName, std::int32_t AIcon, const std::string& AHint, int ADelta) {
        auto* button = pside::Styled(new QToolButton(FPagePanel));
        button->setObjectName(QString::fromLatin1(AName));
        button->setFixedSize(32, 32);
        button->setToolTip(pside::Qs(AHint));
        button->setProperty("orvikIconId", static_cast<int>(AIcon));
        if (FPort.PaintIcon)
            FPort.PaintIcon(button, AIcon);
        GuardedConnect(button, &QToolButton::clicked, this, [this, button, AIcon, ADelta] {
            // The port is asked first and may claim the click for itself by returning true, in
            // which case no page is turned.
            if (!FPort.IconClickTaken || !FPort.IconClickTaken(button, AIcon)) StepPage(ADelta);
        });
        return button;
    };
    FPreviousButton = pageButton("OrvFileDialogPreviewPreviousButton", pside::PreviousPageIcon,
                                 AppText("file_dialog.preview.previous_page", "Previous preview page"), -1);
    FNextButton = pageButton("OrvFileDialogPreviewNextButton", pside::NextPageIcon,
                             AppText("file_dialog.preview.next_page", "Next preview page"), 1);
    FPageLabel = pside::Styled(new QLabel(FPagePanel));
    FPageLabel->setObjectName(QStringLiteral("OrvFileDialogPreviewPageLabel"));
    FPageLabel->setMinimumWidth(20);
    FPageLabel->setAlignment(Qt::AlignCenter);
    pagePanel->SetControls(FPreviousButton, FPageLabel, FNextButton);
    FPagePanel->hide();
    layout->addWidget(FPagePanel);

    FPreviewImage = new TImageView(FPanel);
    FPreviewImage->setObjectName(QStringLiteral("OrvFileDialogPreviewImage"));
    FPreviewImage->setFixedHeight(pside::ImageHeight);
    layout->addWidget(FPreviewImage);

    FPreviewInfo = pside::Styled(new QPlainTextEdit(FPanel));
    FPreviewInfo->setObjectName(QStringLiteral("OrvFileDialogPreviewInfo"));
    FPreviewInfo->setReadOnly(true);
    FPreviewInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FPreviewInfo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(FPreviewInfo, 1);
}

void TOrvFileDialogPreviewSide::BuildRawPanel()
{
    FRawPanel = new QWidget(FPanel);
    FRawPanel->setObjectName(QStringLiteral("OrvFileDialogRawPreviewPanel"));
    FRawPanel->setFixedHeight(134);
    auto* grid = new QGridLayout(FRawPanel);
    // Captions take columns 0 and 2 and fields take columns 1 and 3, giving two options to a row
    // below the full-width title and interpretation list.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    auto* title = pside::Styled(
        new QLabel(pside::Qs(AppText("file_dialog.preview.interpretation", "Interpretacja")), FRawPanel));
    title->setObjectName(QStringLiteral("OrvFileDialogRawPreviewTitleLabel"));
    FRawInterpretationCombo = pside::Styled(new QComboBox(FRawPanel));
    FRawInterpretationCombo->setObjectName(QStringLiteral("OrvFileDialogRawInterpretationCombo"));
    grid->addWidget(title, 0, 0, 1, 4);
    grid->addWidget(FRawInterpretationCombo, 1, 0, 1, 4);

    const auto caption = [&](const std::string& AText, int ARow, int AColumn) {
        grid->addWidget(pside::Styled(new QLabel(pside::Qs(AText), FRawPanel)), ARow, AColumn);
    };
    // Keeps signs and letters out of what the user types. An empty field and a number too large
    // for 32 bits still pass here, and ParseCount turns both into none.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), FRawPanel);
    const auto edit = [&](const char* AName, int ARow, int AColumn) {
        auto* control = pside::Styled(NewTextField(FRawPanel));
        control->setObjectName(QString::fromLatin1(AName));
        control->setValidator(digits);
        grid->addWidget(control, ARow, AColumn);
        GuardedConnect(control, &QLineEdit::textChanged, this, [this, control] { RawOptionChange(control); });
        return control;
    };
    const auto combo = [&](const char* AName, int ARow, int AColumn, const QStringList& AItems) {
        auto* control = pside::Styled(new QComboBox(FRawPanel));
        control->setObjectName(QString::fromLatin1(AName));
        // Filled before the signal is connected: the first item changes the index, and
        // RawOptionChange would then read fields that have not been created yet.
        control->addItems(AItems);
        grid->addWidget(control, ARow, AColumn);
        GuardedConnect(control, &QComboBox::currentIndexChanged, this, [this, control] { RawOptionChange(control); });
        return control;
    };
    GuardedConnect(FRawInterpretationCombo, &QComboBox::currentIndexChanged, this,
            [this] { RawOptionChange(FRawInterpretationCombo); });

    caption(AppText("file_dialog.preview.width", "Szer."), 2, 0);
    FRawWidthEdit = edit("OrvFileDialogRawWidthEdit", 2, 1);
    caption(AppText("file_dialog.preview.height", "Wys."), 2, 2);
    FRawHeightEdit = edit("OrvFileDialogRawHeightEdit", 2, 3);
    caption(AppText("file_dialog.preview.bpp", "BPP"), 3, 0);
    // The positions 0, 1 and 2 stand for 1, 2 and 4 bits. UpdateRawOptions, ReadRawPreviewOptions
    // and RawOptionChange translate them by hand, so a new or moved item must be changed there
    // too.
    FRawBitsCombo = combo("OrvFileDialogRawBitsCombo", 3, 1, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
    caption(AppText("file_dialog.preview.packing", "Pakowanie"), 3, 2);
    // Position 0 is continuous packing and position 1 is packing in rows; the row length field can
    // be edited only for the second.
    FRawPackingCombo = combo("OrvFileDialogRawPackingCombo", 3, 3,
                             {pside::Qs(AppText("file_dialog.preview.packing.continuous", "Ciagle")),
                              pside::Qs(AppText("file_dialog.preview.packing.rows", "Wiersze"))});
    caption(AppText("file_dialog.preview.row_bytes_short", "B/wiersz"), 4, 0);
    FRawRowBytesEdit = edit("OrvFileDialogRawRowBytesEdit", 4, 1);
    caption(AppText("file_dialog.preview.offset_short", "Offset"), 4, 2);
    FRawOffsetEdit = edit("OrvFileDialogRawOffsetEdit", 4, 3);
    // The empty sixth row takes the spare height, so the option rows stay together at the top.
    grid->setRowStretch(5, 1);
    FRawPanel->hide();
}

// ---- Raw-data options ----

void TOrvFileDialogPreviewSide::UpdateRawOptions()
{
    // Fits the raw options to the current format: hidden for formats that do not use them,
    // otherwise filled from FRawPreview once unusable values have been replaced by defaults. At
    // the end the fields are read back, so that FRawPreview holds what the panel shows.
    const TOrvFileFormatId format = CurrentFormat();
    if (!IsRawPreviewFormat(format)) {
        FRawPanel->hide();
        FPreviewImage->setFixedHeight(pside::ImageHeight);
        return;
    }
    const bool pmg = format == TOrvFileFormatId::offPmgBinary;
    {
        const QSignalBlocker guardInterpretation(FRawInterpretationCombo);
        // Without this flag the first setText below would call RawOptionChange, which would copy
        // half-filled fields over FRawPreview and start a new preview. The blocker on the
        // interpretation list covers just that one control.
        FUpdatingRawPreview = true;
        FRawInterpretationCombo->clear();
        const QString automatic = pside::Qs(AppText("file_dialog.preview.interpretation.auto", "Automatycznie"));
        const QString raster = pside::Qs(AppText("file_dialog.preview.interpretation.raw_raster", "Surowy raster"));
        int line = 0;
        if (format == TOrvFileFormatId::offSpr) {
            FRawInterpretationCombo->addItems({automatic, raster});
            line = FRawPreview.Interpretation == TOrvRawPreviewInterpretation::orpiRawRaster ? 1 : 0;
        } else if (pmg) {
            FRawInterpretationCombo->addItems(
                {automatic, pside::Qs(AppText("file_dialog.preview.interpretation.pmg_player", "Player")),
                 pside::Qs(AppText("file_dialog.preview.interpretation.pmg_missiles", "Missiles M0-M3"))});
            if (FRawPreview.Interpretation == TOrvRawPreviewInterpretation::orpiPmgPlayer)
                line = 1;
            else if (FRawPreview.Interpretation == TOrvRawPreviewInterpretation::orpiPmgMissiles)
                line = 2;
        } else {
            FRawInterpretationCombo->addItem(raster);
        }
        FRawInterpretationCombo->setCurrentIndex(line);

        TOrvRawPreviewParameters& raw = FRawPreview;
        if (raw.WidthPixels <= 0)
            raw.WidthPixels = 160;
        if (raw.HeightPixels <= 0)
            raw.HeightPixels = 192;
        if (raw.BitsPerPixel != 1 && raw.BitsPerPixel != 2 && raw.BitsPerPixel != 4)
            raw.BitsPerPixel = 2;
        if (raw.PixelAspectX <= 0)
            raw.PixelAspectX = 1;
        if (raw.PixelAspectY <= 0)
            raw.PixelAspectY = 1;
        // Parameters that are not in use yet and name no row length start as continuous data;
        // otherwise the stored packing is kept.
        if (!raw.Enabled && raw.RowBytes == 0)
            raw.ContinuousBits = true;
        // A depth fixed by the format or the typed name replaces the stored one. This has to come
        // before the row length is worked out below, since that depends on the depth.
        const std::int32_t fixedBits = DefaultRawBitsPerPixel(format, TypedPath());
        if (fixedBits > 0)
            raw.BitsPerPixel = fixedBits;

        FRawWidthEdit->setText(QString::number(raw.WidthPixels));
        FRawHeightEdit->setText(QString::number(raw.HeightPixels));
        FRawBitsCombo->setCurrentIndex(raw.BitsPerPixel == 1 ? 0 : raw.BitsPerPixel == 4 ? 2 : 1);
        FRawBitsCombo->setEnabled(fixedBits <= 0 && !pmg);
        FRawPackingCombo->setCurrentIndex(raw.ContinuousBits ? 0 : 1);
        // Raises a row length that cannot hold the width and keeps a longer one, which is how
        // padded rows are described. With a stored 0, 160 pixels at 2 bits give 40. For continuous
        // data the number is merely displayed in a disabled field, and reading back sets it to 0
        // again.
        raw.RowBytes = std::max(raw.RowBytes, pside::MinimumRowBytes(raw.WidthPixels, raw.BitsPerPixel));
        FRawRowBytesEdit->setText(QString::number(raw.RowBytes));
        FRawWidthEdit->setEnabled(!pmg);
        FRawHeightEdit->setEnabled(!pmg);
        FRawPackingCombo->setEnabled(!pmg);
        FRawOffsetEdit->setEnabled(!pmg);
        // Reads the packing list, so it must follow the line that sets that list's index.
        FRawRowBytesEdit->setEnabled(!pmg && FRawPackingCombo->currentIndex() == 1);
        FRawOffsetEdit->setText(QString::number(std::max(0, raw.DataOffset)));
        FUpdatingRawPreview = false;
    }
    // This read also decides Enabled: it becomes true when the fields, now holding usable values,
    // all parse for a raw format.
    FRawPreview = ReadRawPreviewOptions();
    FRawPanel->show();
    FPreviewImage->setFixedHeight(pside::ImageHeightWithRawOptions);
}

// Starts from FRawPreview with Enabled off and switches it on at the very end, so one bad field
// leaves the whole set disabled. The fields before the bad one are taken over and the later ones
// keep their stored values: with width "200" and an empty height, the result has width 200, the
// old height and Enabled false.
TOrvRawPreviewParameters TOrvFileDialogPreviewSide::ReadRawPreviewOptions() const
{
    TOrvRawPreviewParameters result = FRawPreview;
    result.Enabled = false;
    const TOrvFileFormatId format = CurrentFormat();
    if (!IsRawPreviewFormat(format))
        return result;
    const int line = FRawInterpretationCombo->currentIndex();
    if (format == TOrvFileFormatId::offSpr)
        result.Interpretation =
            line == 1 ? TOrvRawPreviewInterpretation::orpiRawRaster : TOrvRawPreviewInterpretation::orpiAutomatic;
    else if (format == TOrvFileFormatId::offPmgBinary)
        result.Interpretation = line == 1   ? TOrvRawPreviewInterpretation::orpiPmgPlayer
                                : line == 2 ? TOrvRawPreviewInterpretation::orpiPmgMissiles
                                            : TOrvRawPreviewInterpretation::orpiAutomatic;
    else
        result.Interpretation = TOrvRawPreviewInterpretation::orpiRawRaster;

    const auto width = pside::ParseCount(FRawWidthEdit->text());
    if (!width || *width <= 0)
        return result;
    result.WidthPixels = *width;
    const auto height = pside::ParseCount(FRawHeightEdit->text());
    if (!height || *height <= 0)
        return result;
    result.HeightPixels = *height;
    const int bitsLine = FRawBitsCombo->currentIndex();
    result.BitsPerPixel = bitsLine == 0 ? 1 : bitsLine == 2 ? 4 : 2;
    result.ContinuousBits = FRawPackingCombo->currentIndex() != 1;
    // The row length counts only for data packed in rows. For continuous data the field is
    // ignored, even when it is empty, and 0 is stored.
    if (!result.ContinuousBits) {
        const auto rowBytes = pside::ParseCount(FRawRowBytesEdit->text());
        if (!rowBytes || *rowBytes <= 0)
            return result;
        result.RowBytes = *rowBytes;
    } else {
        result.RowBytes = 0;
    }
    const auto offset = pside::ParseCount(FRawOffsetEdit->text());
    if (!offset || *offset < 0)
        return result;
    result.DataOffset = *offset;
    if (result.PixelAspectX <= 0)
        result.PixelAspectX = 1;
    if (result.PixelAspectY <= 0)
        result.PixelAspectY = 1;
    result.Enabled = true;
    return result;
}

// Adapts the panel's options to one particular file, because a listed file may have another depth
// than the one the panel is set to. With width 160, 2 bits and rows of 40 bytes, a ".4bpp" file
// gets 4 bits and max(40, 80) = 80 bytes. A file of lower depth keeps the longer row.
TOrvRawPreviewParameters TOrvFileDialogPreviewSide::RawPreviewFor(TOrvFileFormatId AFormatId,
                                                                  const std::string& AFileName) const
{
    TOrvRawPreviewParameters result = ReadRawPreviewOptions();
    const std::int32_t bits = DefaultRawBitsPerPixel(AFormatId, AFileName);
    if (bits > 0)
        result.BitsPerPixel = bits;
    if (result.Enabled && !result.ContinuousBits)
        result.RowBytes = std::max(result.RowBytes, pside::MinimumRowBytes(result.WidthPixels, result.BitsPerPixel));
    return result;
}

void TOrvFileDialogPreviewSide::RawOptionChange(QObject* ASender)
{
    // The flag is up while the fields are filled by code, both in UpdateRawOptions and further
    // down here, where setting the row length would otherwise call this method again.
    if (FUpdatingRawPreview)
        return;
    FUpdatingRawPreview = true;
    const bool rows = FRawPackingCombo->currentIndex() == 1;
    FRawRowBytesEdit->setEnabled(CurrentFormat() != TOrvFileFormatId::offPmgBinary && rows);
    // Typing into the row bytes is left alone; any other change proposes at least a full row.
    if (rows && ASender != FRawRowBytesEdit) {
        const int bitsLine = FRawBitsCombo->currentIndex();
        const std::int32_t bits = bitsLine == 0 ? 1 : bitsLine == 2 ? 4 : 2;
        const std::int32_t minimum =
            pside::MinimumRowBytes(pside::ParseCount(FRawWidthEdit->text()).value_or(0), bits);
        // The field is raised but not lowered: widening from 160 to 161 pixels at 2 bits moves it
        // from 40 to 41, and going back to 160 leaves 41. An unreadable width counts as 0 and so
        // proposes nothing.
        if (pside::ParseCount(FRawRowBytesEdit->text()).value_or(0) < minimum)
            FRawRowBytesEdit->setText(QString::number(minimum));
    }
    FUpdatingRawPreview = false;
    FRawPreview = ReadRawPreviewOptions();
    // Raw thumbnails were drawn with the old geometry.
    ResetThumbnails();
    // Must follow the reset above, which stops this timer.
    ScheduleThumbnails();
    SchedulePreview();
}

// ---- Save-preview modes and pending variants ----

void TOrvFileDialogPreviewSide::UpdateSavePreviewModes()
{
    // The choice between the coming result and the file it would replace exists only in save mode
    // with a source for the pending result. The second item is offered only while the typed path
    // names a regular file.
    const bool visible = FRequest.Mode == TOrvFileDialogMode::ofdmSave && FRequest.PendingPreviewSource != nullptr;
    FModePanel->setVisible(visible);
    if (!visible)
        return;
    // Read before the list is cleared, so that the choice of the existing file survives a refill
    // as long as that file is still there.
    const bool wasExisting = FModeCombo->currentIndex() == 1;
    std::error_code error;
    const std::string typed = TypedPath();
    // The overload with an error code makes a path that cannot be examined count as not existing
    // instead of throwing.
    const bool exists = !typed.empty() && std::filesystem::is_regular_file(std::filesystem::path(typed), error);
    FUpdatingSavePreviewModes = true;
    FModeCombo->clear();
    FModeCombo->addItem(pside::Qs(pside::PendingResultText()));
    if (exists)
        FModeCombo->addItem(pside::Qs(pside::ExistingFileText()));
    FModeCombo->setCurrentIndex(wasExisting && exists ? 1 : 0);
    FUpdatingSavePreviewModes = false;
}

bool TOrvFileDialogPreviewSide::ShowsPendingResult() const
{
    // Tests for "not 1" and not for 0, so an empty list with index -1 also means the pending
    // result.
    return FRequest.Mode == TOrvFileDialogMode::ofdmSave && FRequest.PendingPreviewSource != nullptr &&
           FModeCombo->currentIndex() != 1;
}

void TOrvFileDialogPreviewSide::UpdatePendingVariants()
{
    // Must run before the variants are cleared, as it looks up the list's current line in the old
    // ones. On the first fill there is no line, so it returns the default of the request, which
    // then becomes the selection if the source offers it.
    const TOrvPendingPreviewVariantId remembered = SelectedPendingVariant();
    FPendingVariants.clear();
    if (FRequest.Mode == TOrvFileDialogMode::ofdmSave && FRequest.PendingPreviewSource != nullptr)
        FPendingVariants = FRequest.PendingPreviewSource->PreviewVariants(CurrentFormat());
    const QSignalBlocker guard(FVariantCombo);
    FVariantCombo->clear();
    // The first variant is the fallback when the remembered one is not offered for the new format;
    // -1 leaves an empty list without a selection.
    int selected = FPendingVariants.empty() ? -1 : 0;
    for (std::size_t i = 0; i < FPendingVariants.size(); ++i) {
        FVariantCombo->addItem(pside::Qs(AppText(FPendingVariants[i].TextId, FPendingVariants[i].DefaultDisplayName)));
        if (FPendingVariants[i].Id == remembered)
            selected = static_cast<int>(i);
    }
    FVariantCombo->setCurrentIndex(selected);
    FVariantPanel->setVisible(!FPendingVariants.empty());
}

TOrvPendingPreviewVariantId TOrvFileDialogPreviewSide::SelectedPendingVariant() const
{
    const int line = FVariantCombo->currentIndex();
    if (line >= 0 && line < static_cast<int>(FPendingVariants.size()))
        return FPendingVariants[static_cast<std::size_t>(line)].Id;
    return FRequest.DefaultPendingPreviewVariant;
}

// ---- The preview ----

bool TOrvFileDialogPreviewSide::PanelVisible() const
{
    // The callbacks of the port are optional, here and in the next methods. Without one, the
    // panel's own hidden flag answers, and that does not depend on the window being on screen.
    return FPort.PreviewPanelVisible ? FPort.PreviewPanelVisible() : !FPanel->isHidden();
}

TOrvFileFormatId TOrvFileDialogPreviewSide::CurrentFormat() const
{
    // The format falls back step by step: from the port's current format to its selected filter,
    // and from there to the default filter of the request.
    return FPort.CurrentFormat ? FPort.CurrentFormat() : SelectedFilterId();
}

TOrvFileFormatId TOrvFileDialogPreviewSide::SelectedFilterId() const
{
    if (FPort.SelectedFilterId)
        return FPort.SelectedFilterId();
    return FRequest.DefaultFilterId;
}

std::string TOrvFileDialogPreviewSide::TypedPath() const
{
    return FPort.TypedPath ? FPort.TypedPath() : std::string();
}

void TOrvFileDialogPreviewSide::ShowLines()
{
    std::string text;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += FLines[i];
    }
    // Set as plain text, so a file name or excerpt containing markup characters appears as it is
    // written.
    FPreviewInfo->setPlainText(pside::Qs(text));
}

void TOrvFileDialogPreviewSide::SetPicture(const QImage& AImage) { FPreviewImage->SetImage(AImage); }

QImage TOrvFileDialogPreviewSide::PreviewPicture() const { return FPreviewImage->Image(); }

void TOrvFileDialogPreviewSide::InvalidatePreview()
{
    // From here on a result that is still under way carries an old number, and HandleResult drops
    // it. Cancelling alone would not do, because a worker may already have loaded its file.
    ++FPreviewGeneration;
    CancelWorkers(TOrvFilePreviewWorkKind::opwkSelectedFile);
    // A pending result that was on show goes back to its one-place cache, so the next refresh need
    // not build it again. The test for an empty place keeps a model already stored there from
    // being overwritten. Moving the pointer leaves the pages at their addresses, on which the
    // picture cache in PagePicture relies.
    if (FDisplayedPreviewPending && FDisplayedPreview && FKeptPendingPreview && !FKeptPendingPreview->Model)
        FKeptPendingPreview->Model = std::move(FDisplayedPreview);
    FDisplayedPreview.reset();
    FPagePanel->hide();
}

void TOrvFileDialogPreviewSide::SchedulePreview()
{
    InvalidatePreview();
    FPreviewTimer->stop();
    if (!PanelVisible())
        return;
    // A file waits for the timer, with its name and the loading text shown meanwhile, so moving
    // quickly through the list starts one load and not one per file. Folders and an empty
    // selection have nothing to load and are refreshed at once.
    const std::optional<TOrvFileEntry> entry = FPort.SelectedEntry ? FPort.SelectedEntry() : std::nullopt;
    if (entry && !entry->IsDirectory) {
        SetPicture(QImage());
        FLines = {entry->Name, pside::LoadingText()};
        ShowLines();
        // Must be taken after InvalidatePreview has raised the generation, or the timeout would
        // find unequal numbers and do nothing.
        FPreviewTimerGeneration = FPreviewGeneration;
        FPreviewTimer->start();
    } else {
        RefreshPreview();
    }
}

void TOrvFileDialogPreviewSide::DropPreview()
{
    FPreviewTimer->stop();
    InvalidatePreview();
}

void TOrvFileDialogPreviewSide::RefreshPreview()
{
    FPreviewTimer->stop();
    InvalidatePreview();
    if (!PanelVisible())
        return;
    SetPicture(QImage());
    FLines.clear();
    try {
        std::string target;
        // A pending result takes precedence over a file on disk. It is built right here and not on
        // a worker, so it can be shown in the same pass.
        if (auto pending = BuildPendingPreview(target)) {
            // Read before the model is moved away in the call below. FLines is also set first,
            // because rendering appends to it.
            const TOrvFileFormatId format = pending->FormatId();
            FLines = {std::filesystem::path(target).filename().string(), pside::PendingResultText(), pside::FormatDisplayName(format)};
            ShowPreviewModel(std::move(pending), TOrvFileEntry(), true, format);
        } else {
            TOrvFileEntry entry;
            if (!GetPreviewEntry(entry)) {
                FLines = {AppText("file_dialog.preview.empty", "Wybierz plik, aby zobaczyc podglad.")};
            } else if (entry.IsDirectory) {
                FLines = {entry.Name, AppText("file_dialog.folder", "Katalog")};
            } else {
                FLines = {entry.Name};
                if (FRequest.Mode == TOrvFileDialogMode::ofdmSave)
                    FLines.push_back(pside::ExistingFileText());
                const TOrvFileFormatId format = DetectOrvFileFormat(entry.FullPath, SelectedFilterId());
                FLines.push_back(pside::FormatDisplayName(format));
                FLines.push_back(FormatOrvFileSize(entry.Size));
                if (entry.Modified > 0)
                    FLines.push_back(pside::DaysToText(entry.Modified));
                // The loading line goes last and stays until the result arrives;
                // RenderPreviewModel then removes it and appends the contents after the facts
                // listed here.
                FLines.push_back(pside::LoadingText());
                StartSelectedFilePreview(entry, format);
            }
        }
    } catch (const std::exception& e) {
        SetPicture(QImage());
        FLines = {pside::ErrorText(), std::string(), e.what()};
    }
    ShowLines();
}

// Returns the model of the coming save, or null when there is none to show, and then the caller
// falls back to a file. One model is kept for the last format and variant. It is handed out by
// moving, so the cache is empty while the model is displayed, and InvalidatePreview must put it
// back before the next call or it is built anew.
std::unique_ptr<TOrvFilePreviewModel> TOrvFileDialogPreviewSide::BuildPendingPreview(std::string& ATargetPath) const
{
    ATargetPath.clear();
    if (!ShowsPendingResult())
        return nullptr;
    const std::string typed = TypedPath();
    std::error_code error;
    // A blank name or a folder is no target for a save, so no result is shown for it.
    if (TrimBlanks(typed).empty() || std::filesystem::is_directory(std::filesystem::path(typed), error))
        return nullptr;
    const TOrvFileFormatId format = SelectedFilterId();
    const TOrvPendingPreviewVariantId variant = SelectedPendingVariant();
    if (!FKeptPendingPreview || FKeptPendingPreview->FormatId != format || FKeptPendingPreview->VariantId != variant ||
        !FKeptPendingPreview->Model) {
        // Emptied before building, so that a source that reports failure or throws leaves no model
        // of another format or variant behind.
        FKeptPendingPreview.reset();
        TOrvPendingFilePreview preview;
        if (!FRequest.PendingPreviewSource->BuildPreview(format, variant, preview))
            return nullptr;
        FKeptPendingPreview = TKeptPendingPreview{format, variant, PendingPreviewToModel(std::move(preview)), nullptr, {}};
    }
    ATargetPath = typed;
    return std::move(FKeptPendingPreview->Model);
}

bool TOrvFileDialogPreviewSide::GetPreviewEntry(TOrvFileEntry& AEntry) const
{
    // While saving, the typed path wins over the selection in the list, since that is the file
    // which would be replaced. If it names no regular file or cannot be described, the selected
    // entry is used.
    if (FRequest.Mode == TOrvFileDialogMode::ofdmSave) {
        // By the path's own bytes: a name that is no UTF-8 would not survive a QString.
        const std::string typed = TypedPath();
        std::error_code error;
        if (!typed.empty() && std::filesystem::is_regular_file(std::filesystem::path(typed), error)) {
            if (const std::optional<TOrvFileEntry> described = DescribeOrvFileEntry(typed)) {
                AEntry = *described;
                return true;
            }
        }
    }
    const std::optional<TOrvFileEntry> selected = FPort.SelectedEntry ? FPort.SelectedEntry() : std::nullopt;
    if (!selected)
        return false;
    AEntry = *selected;
    return true;
}

void TOrvFileDialogPreviewSide::ShowPreviewModel(std::unique_ptr<TOrvFilePreviewModel> AModel,
                                                 const TOrvFileEntry& AEntry, bool APending,
                                                 TOrvFileFormatId AFormatId)
{
    // Everything about the model is stored before rendering, because ShowPreviewPage reads the
    // pending flag, the entry and the format to decide whether the picture may serve as a
    // thumbnail.
    FDisplayedPreview = std::move(AModel);
    FDisplayedPreviewEntry = AEntry;
    FDisplayedPreviewFormat = AFormatId;
    FDisplayedPreviewPending = APending;
    FPreviewPageIndex = 0;
    RenderPreviewModel();
}

void TOrvFileDialogPreviewSide::RenderPreviewModel()
{
    if (!FDisplayedPreview)
        return;
    const TOrvFilePreviewModel& model = *FDisplayedPreview;
    // Present when a worker's result arrives; a pending result is shown without it, so not finding
    // it is normal.
    const auto loading = std::find(FLines.begin(), FLines.end(), pside::LoadingText());
    if (loading != FLines.end())
        FLines.erase(loading);
    try {
        if (model.State() == TOrvFilePreviewState::ofpsError) {
            FPagePanel->hide();
            FLines.insert(FLines.end(), {pside::ErrorText(), std::string(), model.Warning()});
        } else if (model.State() == TOrvFilePreviewState::ofpsUnsupported) {
            FPagePanel->hide();
            FLines.push_back(
                AppText("file_dialog.preview.unsupported", "Podglad tego formatu nie jest jeszcze dostepny."));
        } else {
            ShowPreviewPage(true);
            // The size given is that of the first page, which is the page shown at this point.
            // Turning pages later does not rewrite these lines.
            if (model.PageCount() > 0)
                FLines.push_back(Format("%d x %d px", {model.GetPage(0)->ImageWidth(), model.GetPage(0)->ImageHeight()}));
            FLines.insert(FLines.end(), model.Metadata().begin(), model.Metadata().end());
            if (!model.TextExcerpt().empty()) {
                FLines.push_back(std::string());
                FLines.push_back(model.TextExcerpt());
                if (model.Truncated())
                    FLines.push_back(AppText("file_dialog.preview.truncated", "[Podglad zostal skrocony]"));
            }
            if (!model.Warning().empty())
                FLines.push_back(model.Warning());
        }
    } catch (const std::exception& e) {
        // Lines collected before the failure stay, with the error appended, so the name and size
        // of the file remain readable.
        SetPicture(QImage());
        FLines.insert(FLines.end(), {pside::ErrorText(), std::string(), e.what()});
    }
    ShowLines();
}

// Shows the page at FPreviewPageIndex and sets the page bar to match. The picture is cleared
// first, so a missing page leaves an empty area and not the previous picture. AUpdateThumbnail is
// true for the first display of a model and false when pages are turned.
void TOrvFileDialogPreviewSide::ShowPreviewPage(bool AUpdateThumbnail)
{
    SetPicture(QImage());
    if (!FDisplayedPreview)
        return;
    const TOrvFilePreviewModel& model = *FDisplayedPreview;
    const int count = model.PageCount();
    FPagePanel->setVisible(count > 1);
    if (count < 1)
        return;
    FPreviewPageIndex = std::clamp(FPreviewPageIndex, 0, count - 1);
    const TOrvFilePreviewPage* page = model.GetPage(FPreviewPageIndex);
    std::string title(TrimBlanks(page->Title()));
    if (title.empty())
        title = AppTextFmt("file_dialog.preview.page", "Page %d", {FPreviewPageIndex + 1});
    FPageLabel->setText(pside::Qs(Format("%s  %d/%d", {title, FPreviewPageIndex + 1, count})));
    FPreviousButton->setEnabled(FPreviewPageIndex > 0);
    FNextButton->setEnabled(FPreviewPageIndex < count - 1);

    // A page either names an image file, which is read here, or brings its pixels with it. Both
    // ways can give a null image, which is shown as an empty area.
    QImage picture = !page->ImageFileName().empty()
                         ? QImage(pside::Qs(page->ImageFileName()))
                         : PagePicture(*page);
    SetPicture(picture);

    // The selected file's thumbnail comes from its preview, without a second load.
    if (!AUpdateThumbnail || FPreviewPageIndex != 0 || FDisplayedPreviewPending || picture.isNull())
        return;
    // The selection may have moved on since the load began, so the picture is used as a thumbnail
    // only if it still belongs to the selected path.
    const std::optional<TOrvFileEntry> selected = FPort.SelectedEntry ? FPort.SelectedEntry() : std::nullopt;
    if (!selected || !pside::SamePathIgnoringCase(selected->FullPath, FDisplayedPreviewEntry.FullPath))
        return;
    const std::string key = OrvThumbnailKey(FDisplayedPreviewEntry, FDisplayedPreviewFormat);
    // Only a real picture is left in place. An entry marked as failed or without a picture is
    // replaced, since there is a picture now.
    const auto known = FThumbnails.find(key);
    if (known != FThumbnails.end() && known->second.State == TOrvThumbnailState::otsPicture)
        return;
    const QImage thumbnail = FittedThumbnail(picture);
    if (thumbnail.isNull())
        return;
    FThumbnails[key] = {TOrvThumbnailState::otsPicture, thumbnail};
    if (FPort.SetItemThumbnail)
        FPort.SetItemThumbnail(FDisplayedPreviewEntry.FullPath, thumbnail);
}

QImage TOrvFileDialogPreviewSide::PagePicture(const TOrvFilePreviewPage& APage)
{
    // Only pending results keep their converted picture, because the same model comes back after
    // each refresh. The page's address serves as the key. A rebuilt model replaces the whole kept
    // record, picture included, so a new page at a reused address is not mistaken for the old one.
    const bool kept = FDisplayedPreviewPending && FKeptPendingPreview;
    if (kept && FKeptPendingPreview->PicturePage == &APage)
        return FKeptPendingPreview->Picture;
    QImage picture = pside::PixelsToImage(APage.ImageWidth(), APage.ImageHeight(), APage.ImagePixels());
    if (kept) {
        FKeptPendingPreview->PicturePage = &APage;
        FKeptPendingPreview->Picture = picture;
    }
    return picture;
}

void TOrvFileDialogPreviewSide::StepPage(int ADelta)
{
    if (!FDisplayedPreview || FDisplayedPreview->PageCount() <= 1)
        return;
    // Stepping past either end stays on the last valid page. No thumbnail is updated, since that
    // came from the first page when the model was first shown.
    FPreviewPageIndex = std::clamp(FPreviewPageIndex + ADelta, 0, FDisplayedPreview->PageCount() - 1);
    ShowPreviewPage(false);
}

// ---- Workers ----

void TOrvFileDialogPreviewSide::StartSelectedFilePreview(const TOrvFileEntry& AEntry, TOrvFileFormatId AFormatId)
{
    CancelWorkers(TOrvFilePreviewWorkKind::opwkSelectedFile);
    StartWorker(TOrvFilePreviewWorkKind::opwkSelectedFile, AEntry, AFormatId);
}

void TOrvFileDialogPreviewSide::StartThumbnailWorker(const TOrvFileEntry& AEntry, TOrvFileFormatId AFormatId)
{
    StartWorker(TOrvFilePreviewWorkKind::opwkThumbnail, AEntry, AFormatId);
}

void TOrvFileDialogPreviewSide::StartWorker(TOrvFilePreviewWorkKind AKind, const TOrvFileEntry& AEntry,
                                            TOrvFileFormatId AFormatId)
{
    TOrvFilePreviewRequest request;
    request.FileName = AEntry.FullPath;
    request.FormatId = AFormatId;
    request.FileSize = AEntry.Size;
    request.Modified = AEntry.Modified;
    request.MaxTextBytes = pside::MaxTextBytes;
    request.MaxTextCharacters = pside::MaxTextCharacters;
    // Read here and not in the thread, because it takes its values from widgets.
    request.RawPreview = RawPreviewFor(AFormatId, AEntry.FullPath);

    auto worker = std::make_shared<TWorker>();
    worker->Id = ++FNextWorkerId;
    worker->Kind = AKind;
    // Each kind of work has its own counter, so choosing another file does not make thumbnails
    // under way outdated, and the reverse.
    worker->Generation =
        AKind == TOrvFilePreviewWorkKind::opwkSelectedFile ? FPreviewGeneration : FThumbnailGeneration;
    worker->Entry = AEntry;
    worker->FormatId = AFormatId;
    // The thread shares only its own state, copies, the registry, its lock and the result target,
    // so it may outlive the dialog: closing never waits on a file that does not answer.
    worker->Thread = std::thread([state = worker, request, registry = FRegistry, lock = FRegistryLock,
                                  target = FResultTarget] {
        auto result = std::make_unique<TResult>();
        result->Entry = state->Entry;
        result->FormatId = state->FormatId;
        result->Generation = state->Generation;
        result->Kind = state->Kind;
        result->WorkerId = state->Id;
        const auto failed = [&](const std::string& AMessage) {
            result->Model = std::make_unique<TOrvFilePreviewModel>();
            result->Model->SetFormatId(state->FormatId);
            result->Model->SetState(TOrvFilePreviewState::ofpsError);
            result->Model->SetWarning(AMessage);
        };
        // Every failure still posts a result: a worker that ended silently would stay "live" and
        // no further thumbnail would ever be asked for.
        try {
            // The lock lets one load at a time use the registry. Terminated is tested after the
            // lock is gained, so a worker cancelled while waiting its turn returns an empty model
            // without touching the file.
            const std::lock_guard guard(*lock);
            if (state->Terminated.load() || registry == nullptr)
                result->Model = std::make_unique<TOrvFilePreviewModel>();
            else
                result->Model = registry->LoadPreview(request);
        } catch (const Exception& e) {
            failed(e.Message());
        } catch (const std::exception& e) {
            failed(e.what());
        } catch (...) {
            failed(std::string());
        }
        // Held across both the test and the post. Otherwise StopWorkers could clear the target in
        // between and the event would go to an object that is being destroyed. With no target the
        // result is freed together with this thread.
        const std::lock_guard posting(target->Lock);
        if (target->Target != nullptr)
            QCoreApplication::postEvent(target->Target, new TResultEvent(std::move(result)));
    });
    // Adding the record after the start is in time even for a very fast load: the result is
    // handled by the event loop of this thread, which cannot run before this method returns.
    FWorkers.push_back(std::move(worker));
    ++FStartedWorkers;
}

void TOrvFileDialogPreviewSide::CancelWorkers(TOrvFilePreviewWorkKind AKind)
{
    // Marks the workers and does not wait. A load already running goes on to its end, and the
    // record stays in the list until the result arrives and the thread is joined.
    for (const auto& worker : FWorkers)
        if (worker->Kind == AKind)
            worker->Terminated = true;
}

bool TOrvFileDialogPreviewSide::HasLiveThumbnailWorker() const
{
    // Cancelled workers do not count, so a new thumbnail can be requested while an outdated one is
    // still finishing.
    return std::any_of(FWorkers.begin(), FWorkers.end(), [](const auto& AWorker) {
        return AWorker->Kind == TOrvFilePreviewWorkKind::opwkThumbnail && !AWorker->Terminated.load();
    });
}

bool TOrvFileDialogPreviewSide::event(QEvent* AEvent)
try {
    if (AEvent->type() != pside::ResultEventType)
        return QObject::event(AEvent);
    // The type number was registered for this event class alone, which makes the cast valid.
    // Moving the result out leaves the event empty when Qt deletes it.
    auto* resultEvent = static_cast<TResultEvent*>(AEvent);
    if (resultEvent->Result)
        HandleResult(std::move(resultEvent->Result));
    return true;
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
    return false;
}

void TOrvFileDialogPreviewSide::HandleResult(std::unique_ptr<TResult> AResult)
{
    std::unique_ptr<TOrvFilePreviewModel> model;
    const auto found = std::find_if(FWorkers.begin(), FWorkers.end(),
                                    [&](const auto& AWorker) { return AWorker->Id == AResult->WorkerId; });
    if (found != FWorkers.end()) {
        // Posting the result is the thread's last piece of work, so this join is brief. It has to
        // come before the erase, because destroying a std::thread that is still joinable ends the
        // program.
        if ((*found)->Thread.joinable())
            (*found)->Thread.join();
        model = std::move(AResult->Model);
        FWorkers.erase(found);
    }
    // A result whose worker is no longer listed, or one without a model, is ignored.
    if (!model)
        return;
    if (AResult->Kind == TOrvFilePreviewWorkKind::opwkSelectedFile) {
        // Shown only if nothing has invalidated the preview since the load began and the panel is
        // still there to show it.
        if (AResult->Generation == FPreviewGeneration && PanelVisible())
            ShowPreviewModel(std::move(model), AResult->Entry, false, AResult->FormatId);
        return;
    }
    const bool icons = !FPort.ListShowsIcons || FPort.ListShowsIcons();
    // An outdated thumbnail is thrown away, but the chain must go on: its worker may have been
    // what the next request was waiting for.
    if (AResult->Generation == FThumbnailGeneration && icons)
        ApplyThumbnailResult(*model, AResult->Entry, AResult->FormatId);
    else
        ScheduleThumbnails();
}

// ---- Thumbnails ----

QImage TOrvFileDialogPreviewSide::FittedThumbnail(const QImage& APicture) const
{
    if (APicture.isNull() || APicture.width() <= 0 || APicture.height() <= 0)
        return QImage();
    // The canvas is four units wide and three high: 96 gives 96 x 72, in which a 320 x 200 picture
    // becomes 96 x 60 with 6 pixels free above and below. The fill in the list's background colour
    // makes those strips blend in.
    QImage result(FThumbnailSize, FThumbnailSize * 3 / 4, QImage::Format_RGB32);
    result.fill(ListBackgroundColor());
    QPainter painter(&result);
    pside::DrawFitted(painter, FitRectKeepingAspect(APicture.width(), APicture.height(), result.width(), result.height()),
                      APicture);
    return result;
}

void TOrvFileDialogPreviewSide::ApplyThumbnailResult(const TOrvFilePreviewModel& AModel, const TOrvFileEntry& AEntry,
                                                     TOrvFileFormatId AFormatId)
{
    const std::string key = OrvThumbnailKey(AEntry, AFormatId);
    // ShowPreviewPage may have stored a thumbnail for the same file while this one was loading;
    // the stored one is kept.
    if (FThumbnails.count(key) == 0) {
        // Assumes a file without a picture until the model shows otherwise. That answer is stored
        // as well but not sent to the list, so the file is not loaded again. A failure is sent
        // with a null image.
        TOrvThumbnailLookup value{TOrvThumbnailState::otsNoPicture, QImage()};
        if (AModel.State() == TOrvFilePreviewState::ofpsError) {
            value.State = TOrvThumbnailState::otsFailed;
        } else if (!AModel.ImageFileName().empty()) {
            value.Image = FittedThumbnail(QImage(pside::Qs(AModel.ImageFileName())));
            value.State = value.Image.isNull() ? TOrvThumbnailState::otsFailed : TOrvThumbnailState::otsPicture;
        } else {
            const QImage picture = pside::PixelsToImage(AModel.ImageWidth(), AModel.ImageHeight(), AModel.ImagePixels());
            if (!picture.isNull()) {
                value.Image = FittedThumbnail(picture);
                value.State = value.Image.isNull() ? TOrvThumbnailState::otsFailed : TOrvThumbnailState::otsPicture;
            }
        }
        FThumbnails[key] = value;
        if (value.State != TOrvThumbnailState::otsNoPicture && FPort.SetItemThumbnail)
            FPort.SetItemThumbnail(AEntry.FullPath, value.Image);
    }
    ScheduleThumbnails();
}

void TOrvFileDialogPreviewSide::AdvanceThumbnailGeneration()
{
    // Both steps are needed: cancelling spares the workers still waiting for the lock, and the new
    // number rejects those that have already loaded.
    ++FThumbnailGeneration;
    CancelWorkers(TOrvFilePreviewWorkKind::opwkThumbnail);
}

void TOrvFileDialogPreviewSide::ResetThumbnails()
{
    // Leaves the timer stopped; a caller that wants the thumbnails loaded again has to schedule
    // them afterwards.
    FThumbnailTimer->stop();
    AdvanceThumbnailGeneration();
    FThumbnails.clear();
    if (FPort.ResetItemIcons)
        FPort.ResetItemIcons();
}

void TOrvFileDialogPreviewSide::ScheduleThumbnails()
{
    // Starting over from the full delay merges a burst of calls into a single pass.
    FThumbnailTimer->stop();
    if (FPort.ListShowsIcons && FPort.ListShowsIcons())
        FThumbnailTimer->start();
}

// Does one step for the visible entries. True means that a cached result was handed to the list
// and the timer should run again; false means there is nothing more to do now, or a worker has
// started and its result will continue the chain. One live thumbnail worker at a time is allowed.
bool TOrvFileDialogPreviewSide::RequestNextThumbnail()
{
    if (!FPort.ListShowsIcons || !FPort.ListShowsIcons() || !FPort.VisibleThumbnailCandidates ||
        HasLiveThumbnailWorker())
        return false;
    for (const TOrvFileEntry& entry : FPort.VisibleThumbnailCandidates()) {
        const TOrvFileFormatId format = DetectOrvFileFormat(entry.FullPath, SelectedFilterId());
        const std::string key = OrvThumbnailKey(entry, format);
        const auto known = FThumbnails.find(key);
        if (known == FThumbnails.end()) {
            // A full cache is emptied as a whole. This must come before the worker starts, because
            // the reset raises the generation and the new result would otherwise count as
            // outdated. It also invalidates the iterator found above, which is not used after this
            // point.
            if (FThumbnails.size() >= ThumbnailCacheLimit)
                ResetThumbnails();
            StartThumbnailWorker(entry, format);
            return false;
        }
        // Known to have no picture, so the search goes on to the next entry and does not stop the
        // chain here.
        if (known->second.State == TOrvThumbnailState::otsNoPicture)
            continue;
        if (FPort.SetItemThumbnail)
            FPort.SetItemThumbnail(entry.FullPath, known->second.Image);
        return true;
    }
    return false;
}

// Answers from the cache and starts no load. An unknown file gives a default-constructed lookup.
TOrvThumbnailLookup TOrvFileDialogPreviewSide::LookupThumbnail(const TOrvFileEntry& AEntry,
                                                               TOrvFileFormatId AFormatId) const
{
    const auto known = FThumbnails.find(OrvThumbnailKey(AEntry, AFormatId));
    return known == FThumbnails.end() ? TOrvThumbnailLookup() : known->second;
}

bool TOrvFileDialogPreviewSide::SetThumbnailSize(std::int32_t ASize)
{
    // Three sizes are possible: 64, 96 and 128. Values are first limited to that range, so 50
    // gives 64 and 200 gives 128, and whatever lies strictly between the ends, such as 70, becomes
    // 96.
    const std::int32_t clamped = std::clamp(ASize, 64, 128);
    const std::int32_t size = clamped == 64 || clamped == 128 ? clamped : 96;
    if (size == FThumbnailSize)
        return false;
    FThumbnailSize = size;
    FThumbnailTimer->stop();
    // Pictures on their way were fitted for the old size.
    AdvanceThumbnailGeneration();
    // The cached pictures have the old size. True tells the caller about the change; requesting
    // new thumbnails is left to it, as the timer stays stopped.
    FThumbnails.clear();
    return true;
}

void TOrvFileDialogPreviewSide::StopWorkers()
{
    {
        // Clearing the target under the lock comes first. Once it is done, no old worker can add a
        // result, so removing the queued ones below leaves none behind. The wait for the lock
        // lasts no longer than a post in progress.
        const std::lock_guard posting(FResultTarget->Lock);
        FResultTarget->Target = nullptr;
    }
    // Workers started after this post to a target of their own.
    FResultTarget = std::make_shared<TResultTarget>();
    FResultTarget->Target = this;
    for (const auto& worker : FWorkers) {
        // Detached and not joined, so closing does not wait for a slow file. The thread holds its
        // own references to its state, the registry and the locks, and a record must not be
        // destroyed while its thread is still joinable.
        worker->Terminated = true;
        if (worker->Thread.joinable())
            worker->Thread.detach();
    }
    // Results already queued: dropping the events frees the models.
    QCoreApplication::removePostedEvents(this, pside::ResultEventType);
    FWorkers.clear();
}

} // namespace orvik

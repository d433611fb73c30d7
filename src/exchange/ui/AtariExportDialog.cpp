/*
 * Runs the Atari data export dialog: the user picks a binary file format with its crop, or a
 * source code listing, and gets the chosen options back only on acceptance. FOptions and
 * FSourceOptions hold the state, control handlers write into them, and RefreshExportForm then
 * validates the visible tab and sets the export button. An optional preview session shares
 * FOptions in both directions: the form pushes its edits, and canvas changes come back through
 * OnCanvasChanged. FUpdatingControls must be set while code fills controls, or the guarded
 * handlers would take those writes for user edits. ExecuteModeless blocks in a local event loop
 * until the form hides.
 */
#include "exchange/ui/AtariExportDialog.h"

#include "exchange/AtariExportPreviewSession.h"
#include "exchange/AtariSourceExport.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Format.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/TextFields.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <charconv>
#include <memory>

namespace orvik::atari_export_dialog_cpp {
namespace {

QString ExportQString(const std::string& AText) { return QString::fromStdString(AText); }

// Cuts spaces, tabs and line ends from both ends. Text made only of those gives an empty string.
// For "  ab " the first kept index is 2 and the last is 3, so two characters are copied from index
// 2.
std::string Trimmed(const std::string& AText)
{
    const auto first = AText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return AText.substr(first, AText.find_last_not_of(" \t\r\n") - first + 1);
}

// The trimmed text as a whole number, else AOtherwise.
std::int32_t NumberOr(const QLineEdit* AEdit, std::int32_t AOtherwise)
{
    const std::string text = Trimmed(AEdit->text().toStdString());
    std::int32_t value = 0;
    // from_chars stops at the first character that does not fit, so the end pointer has to be
    // checked too: "12a" parses 12 but ends early and yields AOtherwise. Empty text and values
    // beyond 32 bits report an error and take the same way out. A leading minus is accepted, a
    // leading plus is not.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : AOtherwise;
}

// The text key is built from the mode's own key, with the built-in display name as the default
// text.
std::string ModeName(TAtariGraphicsMode AMode)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AMode);
    return AppText("graphics_mode." + info.Key, info.DisplayName);
}

// Tells the three GTIA modes from the rest. The Graph2Font format depends on it: both its profile
// name and its information text differ between GTIA and other pictures.
bool GtiaMode(TAtariGraphicsMode AMode)
{
    using enum TAtariGraphicsMode;
    return AMode == agmGtiaNineColor || AMode == agmGtiaSixteenShades || AMode == agmGtiaSixteenColors;
}

// The position here is the index in the format list. BuildControls adds the entries in this order,
// the constructor searches the array to select the initial one, and FormatChanged indexes it with
// the selected row, so reordering is harmless only while all three keep using this array.
constexpr TAtariBinaryExportFormat Formats[] = {
    TAtariBinaryExportFormat::abfGr7, TAtariBinaryExportFormat::abfGr8, TAtariBinaryExportFormat::abfGr9,
    TAtariBinaryExportFormat::abfG10, TAtariBinaryExportFormat::abfG11, TAtariBinaryExportFormat::abfMic,
    TAtariBinaryExportFormat::abfMchG2fShort, TAtariBinaryExportFormat::abfMchBitmap,
    TAtariBinaryExportFormat::abfAtrView};

// BuildControls walks exactly five entries and falls back to index 2, which is 16. Changing the
// array means changing that loop bound and that index as well.
constexpr int BytesPerLineChoices[] = {8, 12, 16, 24, 32};

// The profiles a format offers for the picture, in list order.
QStringList ExportProfileTexts(TAtariBinaryExportFormat AFormat, const TAtariExportPayload& APayload)
{
    using enum TAtariBinaryExportFormat;
    const bool gtia = GtiaMode(APayload.GraphicsMode);
    // The position of a text matters to the callers. Formats returning early offer a single entry,
    // which FillExportProfiles always treats as the colour profile. The remaining ones start with
    // raw screen memory at index 0, and GR7 and GR8 add their colour variant at index 1, the index
    // that FillExportProfiles and ProfileChanged test for.
    switch (AFormat) {
    case abfMchG2fShort:
        if (!gtia && APayload.HasPmg)
            return {ExportQString(AppText("atari_export.profile.mch_g2f_medium_pmg",
                                          "Graph2Font MEDIUM (bitmapa + kolory DLI + PMG)"))};
        if (!gtia)
            return {ExportQString(
                AppText("atari_export.profile.mch_g2f_short", "Graph2Font SHORT (bitmapa + kolory DLI)"))};
        if (APayload.HasPmg)
            return {ExportQString(AppText("atari_export.profile.mch_g2f_full_gtia_pmg",
                                          "Graph2Font FULL (bitmapa + GTIA/DLI + PMG)"))};
        return {ExportQString(
            AppText("atari_export.profile.mch_g2f_full_gtia", "Graph2Font FULL (bitmapa + kolory GTIA/DLI)"))};
    case abfAtrView:
        return {ExportQString(
            AppText("atari_export.profile.atrview_2023", "Atari FontMaker 2023 (ekran + charsety + kolory)"))};
    case abfG10: return {ExportQString(AppText("atari_export.profile.g10", "Graphics 10 (+9 rejestrow GTIA)"))};
    case abfMic:
        return {ExportQString(AppText("atari_export.profile.colors", "MIC (raster + rejestry 712, 708, 709, 710)"))};
    default: break;
    }
    QStringList texts{ExportQString(AppText("atari_export.profile.raw", "Surowa pamiec ekranu"))};
    if (AFormat == abfGr7)
        texts << ExportQString(AppText("atari_export.profile.gr7_colors", "GR7 (+COLBK, COLPF0, COLPF1, COLPF2)"));
    if (AFormat == abfGr8)
        texts << ExportQString(AppText("atari_export.profile.gr8_colors", "GR8 (+luminancje COLPF2/COLPF1)"));
    return texts;
}

// Keeps a control's distance to the right (and bottom) of its parent as the parent resizes.
class TAnchor : public QObject {
public:
    // The margins are measured once, here, so control and parent must already have their design
    // sizes. Being a child of the control, the anchor is destroyed together with it.
    TAnchor(QWidget* AControl, bool ARight, bool ABottom)
        : QObject(AControl), FControl(AControl), FRight(ARight), FBottom(ABottom)
    {
        QWidget* parent = AControl->parentWidget();
        // QRect::right() is left + width - 1, so the margin is one more than the visible gap. A
        // control at 12 with width 736 in a 760 wide parent has right 747 and margin 13. When the
        // parent grows to 860, right becomes 847 and the width 836. The same arithmetic holds in
        // the resize handler, so the extra one cancels out.
        FMarginRight = parent->width() - AControl->geometry().right();
        FMarginBottom = parent->height() - AControl->geometry().bottom();
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AEvent->type() == QEvent::Resize && AWatched == FControl->parentWidget()) {
            const QWidget* parent = FControl->parentWidget();
            // The current geometry is read again and only the anchored edges change. A position or
            // left edge set elsewhere in the meantime survives, which is what lets this work
            // beside the bottom pin of the button panel and the moved note in FitLongestTexts.
            QRect rect = FControl->geometry();
            if (FRight) rect.setRight(parent->width() - FMarginRight);
            if (FBottom) rect.setBottom(parent->height() - FMarginBottom);
            FControl->setGeometry(rect);
        }
        // Returning false leaves the resize event to the parent itself and to other filters on it.
        // Several controls watch the same parent, so swallowing the event would stop the others
        // from following.
        return false;
    } catch (const std::exception& error) {
        // An exception must not travel through Qt's event dispatch, so it is reported here and the
        // event goes on as if unhandled.
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    QWidget* FControl;
    bool FRight;
    bool FBottom;
    int FMarginRight = 0;
    int FMarginBottom = 0;
};

// The left and top edges stay put in each variant. akLeftTopRight stretches the width with the
// parent, akAll stretches the height as well. A control that should move instead of stretch uses
// akLeftTop together with TRightPin.
enum TAnchors { akLeftTop, akLeftTopRight, akAll };

// Puts a control at fixed pixel coordinates inside its parent, styles it and returns it with its
// own type, so creation and assignment fit in one expression. The control must have its parent
// already, because the anchor reads the parent's size.
template <typename T>
T* Place(QWidget* AForm, T* AControl, int ALeft, int ATop, int AWidth, int AHeight, TAnchors AAnchors = akLeftTop)
{
    Own(AForm, AControl);
    AControl->setGeometry(ALeft, ATop, AWidth, AHeight);
    ApplyRetroControlStyle(AControl);
    // Comes after setGeometry because the anchor's constructor takes its margins from the
    // geometry. The anchor needs no stored pointer, since the control owns it.
    if (AAnchors != akLeftTop) new TAnchor(AControl, true, AAnchors == akAll);
    return AControl;
}

// A right-anchored control keeps its width and moves with the right edge.
class TRightPin : public QObject {
public:
    explicit TRightPin(QWidget* AControl) : QObject(AControl), FControl(AControl)
    {
        // The distance runs from the control's left edge to the parent's right edge, so the width
        // never enters into it. The export button at 566 in a 760 wide panel gets 194, and in an
        // 860 wide panel it moves to 666.
        FMargin = AControl->parentWidget()->width() - AControl->geometry().left();
        AControl->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AEvent->type() == QEvent::Resize && AWatched == FControl->parentWidget())
            FControl->move(FControl->parentWidget()->width() - FMargin, FControl->y());
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    QWidget* FControl;
    int FMargin = 0;
};

} // namespace
} // namespace orvik::atari_export_dialog_cpp

namespace orvik {

namespace aed_cpp = atari_export_dialog_cpp;
using aed_cpp::ExportQString;
using enum TAtariBinaryExportFormat;

// Turns an issue code into a sentence for the list. The code is also the tail of the text key, and
// codes with values to show get their arguments here. A code not handled below falls back to the
// message carried by the issue itself.
std::string AtariExportIssueText(const TAtariExportIssue& AIssue, const TAtariExportPayload& APayload,
                                 const TAtariBinaryExportOptions& AOptions)
{
    const TAtariBinaryFormatDescriptor descriptor = AtariBinaryFormatInfo(AOptions.Format);
    const std::string key = "atari_export.issue." + AIssue.Code;
    const std::int32_t width = ExportSourceRowBytes(AOptions);
    // The height is counted in output lines, after line repetition, so that it compares directly
    // with TargetHeight in the cropped and padded messages. With a repeat factor of 4, 60 source
    // lines are shown as 240. The width is in bytes, not pixels.
    const std::int32_t height = ExportLineRepeatFactor(APayload, AOptions) * ExportSourceHeight(APayload, AOptions);
    if (AIssue.Code == "graphics_mode")
        return AppTextFmt(key, "%s wymaga trybu %s, a ekran uzywa trybu %s.",
                          {descriptor.DisplayName, aed_cpp::ModeName(descriptor.GraphicsMode),
                           aed_cpp::ModeName(APayload.GraphicsMode)});
    if (AIssue.Code == "scanline_mode")
        return AppTextFmt(key, "%s wymaga jednej linii obrazu na linie zrodlowa.", {descriptor.DisplayName});
    if (AIssue.Code == "color_profile_not_confirmed")
        return AppTextFmt(key, "Kolejnosc dodatkowych rejestrow kolorow w plikach %s nie zostala jeszcze potwierdzona.",
                          {UpperAsciiText(descriptor.Key)});
    if (AIssue.Code == "packed_size")
        return AppTextFmt(key, "Spakowany obraz ma %d bajtow zamiast oczekiwanych %d.",
                          {static_cast<std::int64_t>(APayload.PackedPixels.size()),
                           std::int64_t(APayload.RowBytes) * APayload.Height});
    if (AIssue.Code == "target_row_bytes")
        return AppTextFmt(key, "Szerokosc wyjscia musi wynosic 32, 40 albo 48 bajtow na linie. Aktualnie: %d.",
                          {AOptions.TargetRowBytes});
    if (AIssue.Code == "target_height")
        return AppTextFmt(key, "Wysokosc wyjscia musi miescic sie w zakresie 1..240 linii. Aktualnie: %d.",
                          {AOptions.TargetHeight});
    if (AIssue.Code == "geometry_cropped")
        return AppTextFmt(key, "Wybrany obszar zostanie przyciety: %d x %d -> %d x %d bajtow/linii.",
                          {width, height, AOptions.TargetRowBytes, AOptions.TargetHeight});
    if (AIssue.Code == "geometry_padded")
        return AppTextFmt(key, "Wybrany obszar zostanie dopelniony zerami: %d x %d -> %d x %d bajtow/linii.",
                          {width, height, AOptions.TargetRowBytes, AOptions.TargetHeight});
    return AppText(key, AIssue.MessageText);
}

TAtariDataExportForm::TAtariDataExportForm(QWidget* AOwner, const TAtariExportPayload& APayload,
                                           const TAtariBinaryExportOptions& AInitialOptions,
                                           const TAtariSourceExportOptions& AInitialSourceOptions,
                                           const std::string& AInitialSourceBaseIdentifier,
                                           bool AInitialSourceSelected, TAtariExportPreviewSession* APreview)
    : QWidget(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint), FPayload(APayload), FPreview(APreview),
      FOptions(AInitialOptions), FSourceSelected(AInitialSourceSelected), FSourceOptions(AInitialSourceOptions),
      FSourceBaseIdentifier(AtariSourceIdentifier(AInitialSourceBaseIdentifier))
{
    // Fitting comes first because the controls, the profile list and the session are all filled
    // from FOptions below.
    FitAtariBinaryExportOptions(FOptions, FPayload);
    setObjectName(QStringLiteral("AtariDataExportForm"));
    setWindowTitle(ExportQString(AppText("atari_export.title", "Eksport danych Atari")));
    resize(760, 680);
    setMinimumSize(760, 600);
    ApplyRetroPanelStyle(this);
    BuildControls();

    // BuildControls has already connected the handlers, so from here on a selection made by code
    // would run FormatChanged, which replaces FOptions with the defaults of the format and loses
    // the initial options.
    FUpdatingControls = true;
    const auto formatIndex = std::find(std::begin(aed_cpp::Formats), std::end(aed_cpp::Formats), FOptions.Format);
    FFormatCombo->setCurrentIndex(static_cast<int>(formatIndex - std::begin(aed_cpp::Formats)));
    FUpdatingControls = false;
    FillExportProfiles();
    UpdateExportGeometryControls();
    FUpdatingControls = true;
    for (int i = 0; i < 6; ++i) {
        // The loop index doubles as the TAtariSourceContent value. The same numbering is used for
        // the check box texts and tags in BuildControls and in SelectedSourceContents, so the
        // order of all of them must agree.
        const auto content = static_cast<TAtariSourceContent>(i);
        const bool available = AvailableAtariSourceContents(FPayload).Contains(content);
        FSourceContentChecks[i]->setEnabled(available);
        // A section the payload lacks is shown unchecked, but its bit in FSourceOptions.Contents
        // is left alone. SelectedSourceContents masks it out when the choice is used.
        FSourceContentChecks[i]->setChecked(available && FSourceOptions.Contents.Contains(content));
    }
    // Selecting the page emits currentChanged. With the flag still set, PageChanged returns early
    // and the refresh happens once, below, with everything filled in.
    FPageControl->setCurrentWidget(FSourceSelected ? FSourceTab : FFileTab);
    FUpdatingControls = false;
    RefreshExportForm();
    // The session gets the options only after UpdateExportGeometryControls and FillExportProfiles
    // have run, since both can change FOptions.
    if (FPreview != nullptr) {
        FPreview->OnCanvasChanged = [this] { CanvasChanged(); };
        FPreview->SetOptionsFromDialog(FOptions);
        UpdateSessionActivity();
    }
    // The font goes on before FitLongestTexts, because the widths measured there depend on the
    // font the lists are drawn with.
    ApplyAppFontToForm(this);
    FitLongestTexts();
}

TAtariDataExportForm::~TAtariDataExportForm()
{
    // The callback captures this form, and the session may outlive it, so it must not stay
    // installed.
    if (FPreview != nullptr) FPreview->OnCanvasChanged = nullptr;
}

// Creates all controls at design coordinates for a 760 x 680 form. Parents are given their size
// before their children are placed, since anchors and pins measure against the parent. The signal
// connections come last, so filling the lists here triggers no handler.
void TAtariDataExportForm::BuildControls()
{
    using aed_cpp::akAll;
    using aed_cpp::akLeftTopRight;
    using aed_cpp::Place;
    const auto text = [](const char* AKey, const char* ADefault) { return ExportQString(AppText(AKey, ADefault)); };
    const auto label = [this](QWidget* AParent, const QString& AText, int ALeft, int ATop, int AWidth, int AHeight) {
        return Place(this, new QLabel(AText, AParent), ALeft, ATop, AWidth, AHeight);
    };

    auto* sourceGroup = Place(this, new QGroupBox(text("atari_export.source", "Aktywny ekran"), this), 12, 10, 736, 72,
                              akLeftTopRight);
    auto* screenLine =
        Place(this,
              new QLabel(ExportQString(AppTextFmt("atari_export.source.screen", "Ekran: %s", {FPayload.ScreenName})),
                     sourceGroup),
              12, 22, 712, 18, akLeftTopRight);
    ExcludeFromLocalization(screenLine);
    auto* detailsLine = Place(
        this,
        new QLabel(ExportQString(AppTextFmt("atari_export.source.details", "Tryb: %s | %dx%d pikseli | %d bajtow/linie",
                                        {aed_cpp::ModeName(FPayload.GraphicsMode), FPayload.Width, FPayload.Height,
                                         FPayload.RowBytes})),
                   sourceGroup),
        12, 44, 712, 18, akLeftTopRight);
    ExcludeFromLocalization(detailsLine);

    FPageControl = Place(this, new QTabWidget(this), 12, 90, 736, 532, akAll);
    FPageControl->setObjectName(QStringLiteral("ExportPageControl"));
    FFileTab = new QWidget();
    // The pages get an explicit size because no layout has given them one yet. The groups placed
    // on them measure their margins against these 732 x 506 pixels: the validation group ends at
    // right 715, which makes its margin 17. Without the size the margins would be wrong as soon as
    // the tab widget resizes the page.
    FFileTab->resize(732, 506);
    FSourceTab = new QWidget();
    FSourceTab->resize(732, 506);
    ApplyRetroPanelStyle(FFileTab);
    ApplyRetroPanelStyle(FSourceTab);
    FPageControl->addTab(FFileTab, text("atari_export.tab.files", "Pliki Atari"));
    FPageControl->addTab(FSourceTab, text("atari_export.tab.source", "Kod zrodlowy"));
    // The tab faces take the form's colours, or their light text would vanish on a light face.
    QPalette tabs = FPageControl->tabBar()->palette();
    tabs.setColor(QPalette::Button, tabs.color(QPalette::Window));
    tabs.setColor(QPalette::ButtonText, tabs.color(QPalette::WindowText));
    FPageControl->tabBar()->setPalette(tabs);

    // Atari files.
    FFormatGroup = Place(this, new QGroupBox(text("atari_export.output", "Format wyjsciowy"), FFileTab), 12, 10, 704,
                         234, akLeftTopRight);
    label(FFormatGroup, text("atari_export.format", "Format:"), 12, 25, 82, 18);
    FFormatCombo = Place(this, new QComboBox(FFormatGroup), 104, 21, 286, 24);
    FFormatCombo->setObjectName(QStringLiteral("FormatCombo"));
    for (const TAtariBinaryExportFormat format : aed_cpp::Formats) {
        const TAtariBinaryFormatDescriptor descriptor = AtariBinaryFormatInfo(format);
        FFormatCombo->addItem(ExportQString(descriptor.DisplayName + " (" + descriptor.Extension + ")"));
    }
    ExcludeFromLocalization(FFormatCombo);
    FProfileLabel = label(FFormatGroup, text("atari_export.profile", "Profil:"), 408, 25, 60, 18);
    FProfileCombo = Place(this, new QComboBox(FFormatGroup), 472, 21, 216, 24, akLeftTopRight);
    FProfileCombo->setObjectName(QStringLiteral("ProfileCombo"));
    ExcludeFromLocalization(FProfileCombo);
    FFormatInfoLabel = Place(this, new QLabel(FFormatGroup), 12, 160, 676, 62, akLeftTopRight);
    FFormatInfoLabel->setWordWrap(true);
    FFormatInfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ExcludeFromLocalization(FFormatInfoLabel);
    // Shares the area under the format row with the information label: the panel covers 55 to 151
    // and the label starts at 160. UpdateExportGeometryControls hides the panel and moves the
    // label up for ATRVIEW.
    FGeometryPanel = Place(this, new QWidget(FFormatGroup), 12, 55, 676, 96, akLeftTopRight);
    label(FGeometryPanel, text("atari_export.geometry.width", "Szerokosc:"), 0, 5, 76, 18);
    FWidthCombo = Place(this, new QComboBox(FGeometryPanel), 82, 1, 176, 24);
    FWidthCombo->setObjectName(QStringLiteral("WidthCombo"));
    // The order 32, 40, 48 bytes is relied on by index, in UpdateExportGeometryControls when
    // showing TargetRowBytes and in GeometryChanged when reading it back.
    FWidthCombo->addItems({text("atari_export.geometry.narrow", "Narrow (32 B/linie)"),
                           text("atari_export.geometry.normal", "Normal (40 B/linie)"),
                           text("atari_export.geometry.wide", "Wide (48 B/linie)")});
    label(FGeometryPanel, text("atari_export.geometry.height", "Wysokosc:"), 278, 5, 88, 18);
    const auto edit = [this](const char* AName, int ALeft, int ATop, int AWidth) {
        auto* e = Place(this, NewTextField(FGeometryPanel), ALeft, ATop, AWidth, 24);
        e->setObjectName(QString::fromLatin1(AName));
        LimitTextField(e, 3);
        ExcludeFromLocalization(e);
        return e;
    };
    FHeightEdit = edit("HeightEdit", 372, 1, 70);
    label(FGeometryPanel, text("atari_export.geometry.lines", "linii"), 450, 5, 88, 18);
    label(FGeometryPanel, text("atari_export.geometry.source", "Kadr:"), 0, 38, 76, 18);
    const char* const letters[] = {"X", "Y", "W", "H"};
    const int letterLeft[] = {82, 166, 250, 334};
    for (int i = 0; i < 4; ++i) label(FGeometryPanel, QString::fromLatin1(letters[i]), letterLeft[i], 38, 18, 18);
    FSourceXEdit = edit("SourceXEdit", 102, 34, 54);
    FSourceYEdit = edit("SourceYEdit", 186, 34, 54);
    FSourceWidthEdit = edit("SourceWidthEdit", 270, 34, 54);
    FSourceHeightEdit = edit("SourceHeightEdit", 354, 34, 54);
    // Two lines where the font is wider than the one the form was laid out for.
    label(FGeometryPanel, text("atari_export.geometry.source_units", "X/W: bajty lub znaki, Y/H: linie zrodlowe"), 418,
          30, 258, 34)
        ->setWordWrap(true);
    FRepeatLinesCheck = Place(this,
                              new QCheckBox(text("atari_export.geometry.repeat_proportional",
                                                 "Powielaj linie proporcjonalnego piksela"),
                                            FGeometryPanel),
                              82, 66, 322, 24);
    FRepeatLinesCheck->setObjectName(QStringLiteral("RepeatLinesCheck"));
    FPadAreaCheck = Place(
        this, new QCheckBox(text("atari_export.geometry.pad_area", "Dopelniaj brakujacy obszar zerami"), FGeometryPanel),
        410, 66, 266, 24);
    FPadAreaCheck->setObjectName(QStringLiteral("PadAreaCheck"));
    FValidationGroup = Place(this, new QGroupBox(text("atari_export.validation", "Walidacja"), FFileTab), 12, 252, 704,
                             244, akAll);
    FIssueList = Place(this, new QListWidget(FValidationGroup), 12, 22, 680, 210, akAll);
    FIssueList->setObjectName(QStringLiteral("IssueList"));
    ExcludeFromLocalization(FIssueList);

    // Source code.
    FSourceFormatGroup = Place(this, new QGroupBox(text("atari_export.source.output", "Format kodu zrodlowego"), FSourceTab),
                               12, 10, 704, 112, akLeftTopRight);
    label(FSourceFormatGroup, text("atari_export.source.language", "Jezyk:"), 12, 25, 82, 18);
    FSourceLanguageCombo = Place(this, new QComboBox(FSourceFormatGroup), 104, 21, 214, 24);
    FSourceLanguageCombo->setObjectName(QStringLiteral("SourceLanguageCombo"));
    FSourceLanguageCombo->addItems({text("atari_export.format.mads", "Kod zrodlowy MADS (.asm)"),
                                    text("atari_export.format.fastbasic", "Kod zrodlowy FastBasic (.bas)"),
                                    text("atari_export.format.madpascal", "Kod zrodlowy MAD Pascal (.inc)")});
    // Two lines of the font in use, however tall its lines stand.
    FSourceInfoLabel = Place(this, new QLabel(FSourceFormatGroup), 334, 20, 354,
                             std::max(32, 2 * FSourceFormatGroup->fontMetrics().lineSpacing()), akLeftTopRight);
    FSourceInfoLabel->setWordWrap(true);
    ExcludeFromLocalization(FSourceInfoLabel);
    FSourceOptionsPanel = Place(this, new QWidget(FSourceFormatGroup), 12, 54, 676, 48, akLeftTopRight);
    label(FSourceOptionsPanel, text("atari_export.source_identifier", "Etykieta:"), 0, 5, 70, 18);
    FSourceIdentifierEdit = Place(this, NewTextField(ExportQString(FSourceBaseIdentifier), FSourceOptionsPanel), 76, 1,
                                  150, 24);
    FSourceIdentifierEdit->setObjectName(QStringLiteral("SourceIdentifierEdit"));
    ExcludeFromLocalization(FSourceIdentifierEdit);
    // The font is wider than the one the form was laid out for: the label edit gives up room so the
    // number names and the label beside them fit.
    label(FSourceOptionsPanel, text("atari_export.source_numbers", "Liczby:"), 240, 5, 58, 18);
    FSourceNumberFormatCombo = Place(this, new QComboBox(FSourceOptionsPanel), 300, 1, 170, 24);
    FSourceNumberFormatCombo->addItems({text("atari_export.source_numbers.hex", "Szesnastkowe ($XX)"),
                                        text("atari_export.source_numbers.decimal", "Dziesietne")});
    new aed_cpp::TRightPin(
        label(FSourceOptionsPanel, text("atari_export.source_bytes_per_line", "Bajtow w wierszu:"), 476, 5, 128, 18));
    FSourceBytesPerLineCombo = Place(this, new QComboBox(FSourceOptionsPanel), 606, 1, 70, 24);
    new aed_cpp::TRightPin(FSourceBytesPerLineCombo);
    // Stays at 16 bytes per line when the incoming option is not one of the offered choices. The
    // list then shows 16 while FSourceOptions keeps its value until SourceOptionsChanged reads the
    // list.
    int bytesIndex = 2;
    for (int i = 0; i < 5; ++i) {
        FSourceBytesPerLineCombo->addItem(QString::number(aed_cpp::BytesPerLineChoices[i]));
        if (aed_cpp::BytesPerLineChoices[i] == FSourceOptions.BytesPerLine) bytesIndex = i;
    }
    ExcludeFromLocalization(FSourceBytesPerLineCombo);
    FSourceBytesPerLineCombo->setCurrentIndex(bytesIndex);
    // Here the enumerator value is the list index, so the three language entries and the two
    // number format entries must keep the order of their enumerations. LanguageChanged and
    // SourceOptionsChanged cast the index back.
    FSourceLanguageCombo->setCurrentIndex(static_cast<int>(FSourceOptions.Language));
    FSourceNumberFormatCombo->setCurrentIndex(static_cast<int>(FSourceOptions.NumberFormat));
    FSourceContentsGroup = Place(this, new QGroupBox(text("atari_export.source.contents", "Zakres danych"), FSourceTab),
                                 12, 130, 704, 78, akLeftTopRight);
    const QString contentTexts[] = {text("atari_export.source.contents.graphics", "Dane graficzne"),
                                    text("atari_export.source.contents.colors", "Rejestry kolorow"),
                                    text("atari_export.source.contents.text", "Dane tekstowe"),
                                    text("atari_export.source.contents.charsets", "Charsety"),
                                    QStringLiteral("PMG"), QStringLiteral("DLI")};
    for (int i = 0; i < 6; ++i) {
        // Lays the boxes out in two rows of three columns, 226 pixels apart. Box 4 has column 1
        // and the second row, so it stands at 238, 46.
        FSourceContentChecks[i] = Place(this, new QCheckBox(contentTexts[i], FSourceContentsGroup),
                                        12 + 226 * (i % 3), i < 3 ? 20 : 46, 210, 22);
        FSourceContentChecks[i]->setObjectName(QStringLiteral("SourceContentCheck%1").arg(i));
        // The tag carries the section number to ContentsClicked, which casts it back to
        // TAtariSourceContent.
        SetComponentTag(FSourceContentChecks[i], i);
    }
    FSourceValidationGroup = Place(this, new QGroupBox(text("atari_export.validation", "Walidacja"), FSourceTab), 12,
                                   216, 704, 92, akLeftTopRight);
    FSourceIssueList = Place(this, new QListWidget(FSourceValidationGroup), 12, 22, 680, 58, akLeftTopRight);
    FSourceIssueList->setObjectName(QStringLiteral("SourceIssueList"));
    ExcludeFromLocalization(FSourceIssueList);
    FSourcePreviewGroup = Place(
        this, new QGroupBox(text("atari_export.source.preview", "Podglad generowanego kodu"), FSourceTab), 12, 316, 704,
        180, akAll);
    FSourcePreviewMemo = Place(this, new QPlainTextEdit(FSourcePreviewGroup), 12, 22, 680, 146, akAll);
    FSourcePreviewMemo->setObjectName(QStringLiteral("SourcePreviewMemo"));
    FSourcePreviewMemo->setReadOnly(true);
    FSourcePreviewMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FSourcePreviewMemo->setFont(QFont(QStringLiteral("Consolas")));
    ExcludeFromLocalization(FSourcePreviewMemo);

    // Buttons and status.
    FButtonPanel = Place(this, new QWidget(this), 0, 680 - 58, 760, 58, akLeftTopRight);
    FButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    FExportButton = Place(this, new QPushButton(text("atari_export.export", "Eksportuj"), FButtonPanel), 566, 6, 88, 28);
    FExportButton->setObjectName(QStringLiteral("ExportButton"));
    FExportButton->setDefault(true);
    new aed_cpp::TRightPin(FExportButton);
    FCancelButton = Place(this, new QPushButton(text("common.cancel", "Anuluj"), FButtonPanel), 662, 6, 86, 28);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    new aed_cpp::TRightPin(FCancelButton);
    FStatusBar = Place(this, new QStatusBar(FButtonPanel), 0, 36, 760, 22, akLeftTopRight);
    FStatusBar->setSizeGripEnabled(false);
    ExcludeFromLocalization(FStatusBar);
    FPreviewRefreshTimer = new QTimer(this);
    FPreviewRefreshTimer->setInterval(75);
    // Starting a running single-shot timer begins its interval again, so a burst of canvas changes
    // leads to one refresh, 75 ms after the last of them.
    FPreviewRefreshTimer->setSingleShot(true);

    // The button panel stays at the bottom.
    class TBottomPin : public QObject {
    public:
        // Unlike TAnchor it stores no margin, because the panel always sits flush with the bottom
        // edge: a form 600 high puts the 58 high panel at 542.
        explicit TBottomPin(QWidget* AControl) : QObject(AControl), FControl(AControl)
        {
            AControl->parentWidget()->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* AWatched, QEvent* AEvent) override
        try {
            if (AEvent->type() == QEvent::Resize && AWatched == FControl->parentWidget())
                FControl->move(0, FControl->parentWidget()->height() - FControl->height());
            return false;
        } catch (const std::exception& error) {
            ReportHandlerError(AWatched, error);
            return false;
        }

    private:
        QWidget* FControl;
    };
    new TBottomPin(FButtonPanel);

    // Connected only after the lists and edits have their first values. SourceOptionsChanged
    // depends on this, as it has no FUpdatingControls guard and would otherwise read half-filled
    // controls.
    GuardedConnect(FPageControl, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
    GuardedConnect(FFormatCombo, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
    GuardedConnect(FProfileCombo, &QComboBox::currentIndexChanged, this, [this] { ProfileChanged(); });
    GuardedConnect(FWidthCombo, &QComboBox::currentIndexChanged, this, [this] { GeometryChanged(FWidthCombo); });
    // The handlers pass the control along so that GeometryChanged can tell a click on the repeat
    // box, which recalculates the height, from other edits.
    for (QLineEdit* e : {FHeightEdit, FSourceXEdit, FSourceYEdit, FSourceWidthEdit, FSourceHeightEdit})
        GuardedConnect(e, &QLineEdit::textChanged, this, [this, e] { GeometryChanged(e); });
    GuardedConnect(FRepeatLinesCheck, &QCheckBox::toggled, this, [this] { GeometryChanged(FRepeatLinesCheck); });
    GuardedConnect(FPadAreaCheck, &QCheckBox::toggled, this, [this] { GeometryChanged(FPadAreaCheck); });
    GuardedConnect(FSourceLanguageCombo, &QComboBox::currentIndexChanged, this, [this] { LanguageChanged(); });
    GuardedConnect(FSourceIdentifierEdit, &QLineEdit::textChanged, this, [this] { SourceOptionsChanged(); });
    GuardedConnect(FSourceNumberFormatCombo, &QComboBox::currentIndexChanged, this, [this] { SourceOptionsChanged(); });
    GuardedConnect(FSourceBytesPerLineCombo, &QComboBox::currentIndexChanged, this, [this] { SourceOptionsChanged(); });
    // clicked is emitted for user action and not by setChecked, so setting the boxes from code
    // does not change the stored selection.
    for (QCheckBox* check : FSourceContentChecks)
        GuardedConnect(check, &QCheckBox::clicked, this, [this, check] { ContentsClicked(check); });
    GuardedConnect(FPreviewRefreshTimer, &QTimer::timeout, this, [this] { PreviewTimer(); });
    GuardedConnect(FExportButton, &QPushButton::clicked, this, [this] { ExportClicked(); });
    GuardedConnect(FCancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
}

// Rebuilds the profile list for the current format and brings FOptions.Profile into line with it.
// Since it can change the options, callers run it before handing them to the session.
void TAtariDataExportForm::FillExportProfiles()
{
    using enum TAtariBinaryExportFormat;
    // The old flag value is restored at the end instead of plain false, so a caller that already
    // holds the guard keeps it.
    const bool saved = FUpdatingControls;
    FUpdatingControls = true;
    FProfileCombo->clear();
    FProfileCombo->addItems(aed_cpp::ExportProfileTexts(FOptions.Format, FPayload));
    switch (FOptions.Format) {
    case abfMchG2fShort:
    case abfAtrView:
    case abfG10:
    case abfMic:
        // These formats offer only their colour profile, so whatever profile was set before is
        // replaced.
        FOptions.Profile = TAtariBinaryExportProfile::abpColors;
        FProfileCombo->setCurrentIndex(0);
        break;
    default:
        // GR7 and GR8 keep a colour profile that was already chosen. Any other combination ends in
        // the else branch as raw, including the formats that have no colour entry at all.
        if ((FOptions.Format == abfGr7 || FOptions.Format == abfGr8) &&
            FOptions.Profile == TAtariBinaryExportProfile::abpColors) {
            FProfileCombo->setCurrentIndex(1);
        } else {
            FProfileCombo->setCurrentIndex(0);
            FOptions.Profile = TAtariBinaryExportProfile::abpRaw;
        }
    }
    FUpdatingControls = saved;
}

// The longest profile any format offers for the picture is shown whole: the dialog widens and the
// anchored profile list with it. The language list takes its longest entry's width, the note
// beside it gives the room.
void TAtariDataExportForm::FitLongestTexts()
{
    int profileWidth = 0;
    for (const TAtariBinaryExportFormat format : aed_cpp::Formats)
        for (const QString& profile : aed_cpp::ExportProfileTexts(format, FPayload))
            profileWidth = std::max(profileWidth, ComboBoxWidthForText(*FProfileCombo, profile));
    // If the longest text needs 300 pixels and the list has 216, the form and its minimum width
    // both grow by 84. Raising the minimum too keeps the user from shrinking the form until the
    // text is cut again. When the list is already wide enough, nothing changes.
    const int extra = profileWidth - FProfileCombo->width();
    if (extra > 0) {
        const int width = this->width() + extra;
        setMinimumWidth(minimumWidth() + extra);
        resize(width, height());
    }
    const int languageWidth = std::max(FSourceLanguageCombo->width(), ComboBoxEntriesWidth(*FSourceLanguageCombo));
    const int shift = languageWidth - FSourceLanguageCombo->width();
    if (shift > 0) {
        FSourceLanguageCombo->resize(languageWidth, FSourceLanguageCombo->height());
        const QRect note = FSourceInfoLabel->geometry();
        // Only the left edge of the note moves, so its right edge still agrees with the margin its
        // anchor measured. A list growing from 214 to 250 shifts the left edge from 334 to 370.
        FSourceInfoLabel->setGeometry(note.adjusted(shift, 0, 0, 0));
    }
}

// Copies FOptions into the geometry controls under the guard flag and decides which of them can be
// used. It also writes to FOptions for the MCH formats, so it has to run before the options are
// validated or pushed to the session.
void TAtariDataExportForm::UpdateExportGeometryControls()
{
    const bool saved = FUpdatingControls;
    FUpdatingControls = true;
    const bool atrView = FOptions.Format == abfAtrView;
    FGeometryPanel->setVisible(!atrView);
    // Both placements end at 222 inside the group: 58 + 164 and 160 + 62. The width of group minus
    // 28 gives 676 for the design width of 704 and matches the margin held by the label's anchor,
    // so it stays right after the form was resized.
    if (atrView)
        FFormatInfoLabel->setGeometry(12, 58, FFormatGroup->width() - 28, 164);
    else
        FFormatInfoLabel->setGeometry(12, 160, FFormatGroup->width() - 28, 62);
    // A value other than 32 or 48 is displayed as the normal width of 40 bytes.
    FWidthCombo->setCurrentIndex(FOptions.TargetRowBytes == 32 ? 0 : FOptions.TargetRowBytes == 48 ? 2 : 1);
    const auto show = [](QLineEdit* AEdit, std::int32_t AValue) {
        const QString text = QString::number(AValue);
        // Equal text is not written again, which keeps the cursor where it is when the user is
        // typing in that field.
        if (AEdit->text() != text) AEdit->setText(text);
    };
    show(FHeightEdit, FOptions.TargetHeight);
    FHeightEdit->setEnabled(FOptions.Format != abfMchG2fShort && !atrView);
    show(FSourceXEdit, FOptions.SourceByteOffset);
    show(FSourceYEdit, FOptions.SourceLineOffset);
    // Shows the effective source size rather than the stored one, so a stored 0, meaning that the
    // size follows the target, appears as a real number. The next edit of any geometry control
    // reads that number back and makes it explicit.
    show(FSourceWidthEdit, ExportSourceRowBytes(FOptions));
    show(FSourceHeightEdit, ExportSourceHeight(FPayload, FOptions));
    FRepeatLinesCheck->setChecked(FOptions.RepeatProportionalLines);
    // Repeating lines applies only to a picture with proportional pixels, and only in these four
    // formats. The check mark still shows the stored option while the box is disabled.
    FRepeatLinesCheck->setEnabled(FPayload.ProportionalPixels &&
                                  (FOptions.Format == abfG10 || FOptions.Format == abfG11 ||
                                   FOptions.Format == abfMic || FOptions.Format == abfMchG2fShort));
    const bool mch = FOptions.Format == abfMchG2fShort || FOptions.Format == abfMchBitmap;
    // The two MCH formats always pad the source area, so the option is forced on and its box is
    // locked instead of leaving an unusable choice to the user.
    if (mch) FOptions.PadSourceArea = true;
    FPadAreaCheck->setEnabled(!mch);
    FPadAreaCheck->setChecked(FOptions.PadSourceArea);
    FUpdatingControls = saved;
}

// The canvas preview is active only while the file tab is open and the format has a crop to edit.
// ATRVIEW exports the whole active screen, and the source tab does not use the crop.
void TAtariDataExportForm::UpdateSessionActivity()
{
    if (FPreview != nullptr) FPreview->SetActive(FPageControl->currentWidget() == FFileTab && FOptions.Format != abfAtrView);
}

void TAtariDataExportForm::PushOptionsToSession()
{
    if (FPreview != nullptr) FPreview->SetOptionsFromDialog(FOptions);
}

void TAtariDataExportForm::PageChanged()
{
    if (FUpdatingControls) return;
    // Remembered so that an accepted dialog can tell its caller which of the two exports was
    // chosen.
    FSourceSelected = FPageControl->currentWidget() == FSourceTab;
    UpdateSessionActivity();
    RefreshExportForm();
}

void TAtariDataExportForm::FormatChanged()
{
    if (FUpdatingControls) return;
    const int index = FFormatCombo->currentIndex();
    // A combo box without a selection reports -1, which must not reach the array.
    if (index < 0 || index >= static_cast<int>(std::size(aed_cpp::Formats))) return;
    // A new format starts from its own defaults, so the crop, size and padding entered for the
    // previous format are dropped. The fit to the payload has to follow at once, before the values
    // are shown.
    FOptions = DefaultAtariBinaryExportOptions(aed_cpp::Formats[index]);
    FitAtariBinaryExportOptions(FOptions, FPayload);
    UpdateExportGeometryControls();
    FillExportProfiles();
    RefreshExportForm();
    UpdateSessionActivity();
    // Pushed last, because both the geometry update and the profile list can still alter FOptions
    // above.
    PushOptionsToSession();
}

// Reads all geometry controls back into FOptions, whichever one was changed. Unreadable input is
// stored as an impossible value instead of being ignored, so the refresh can report it rather than
// export with the last good number.
void TAtariDataExportForm::GeometryChanged(QObject* ASender)
{
    if (FUpdatingControls) return;
    const int width = FWidthCombo->currentIndex();
    FOptions.TargetRowBytes = width == 0 ? 32 : width == 2 ? 48 : 40;
    // Text that is not a number becomes 0, which lies outside the 1..240 lines named in the height
    // message. Offsets use -1 for the same purpose, as 0 is a valid offset.
    FOptions.TargetHeight = aed_cpp::NumberOr(FHeightEdit, 0);
    FOptions.SourceByteOffset = aed_cpp::NumberOr(FSourceXEdit, -1);
    FOptions.SourceLineOffset = aed_cpp::NumberOr(FSourceYEdit, -1);
    // Not a number is no size: 0 would quietly mean "from the target", so it reads as -1 and fails.
    FOptions.SourceRowBytes = aed_cpp::NumberOr(FSourceWidthEdit, -1);
    FOptions.SourceHeight = aed_cpp::NumberOr(FSourceHeightEdit, -1);
    // Compared before the next line stores the new state, otherwise the two would always be equal
    // and the height would never be recalculated.
    const bool repeatChanged = ASender == FRepeatLinesCheck && FRepeatLinesCheck->isChecked() != FOptions.RepeatProportionalLines;
    FOptions.RepeatProportionalLines = FRepeatLinesCheck->isChecked();
    FOptions.PadSourceArea = FPadAreaCheck->isChecked();
    // Toggling repetition changes how many output lines the same crop needs, so the target height
    // follows. The Graph2Font format is left out because its height is not editable and its output
    // is described as 240 lines.
    if (repeatChanged && FOptions.Format != abfMchG2fShort) {
        const std::int64_t height = std::int64_t(ExportLineRepeatFactor(FPayload, FOptions)) * FOptions.SourceHeight;
        // With factor 4, 60 source lines give 240 and 80 give 320, limited to 240. An unreadable
        // source height is stored as -1, makes the product negative and ends at 1. Multiplying in
        // 64 bits keeps the value intact until it is clamped.
        FOptions.TargetHeight = static_cast<std::int32_t>(std::clamp<std::int64_t>(height, 1, 240));
        UpdateExportGeometryControls();
    }
    RefreshExportForm();
    PushOptionsToSession();
}

void TAtariDataExportForm::ProfileChanged()
{
    if (FUpdatingControls) return;
    const bool colorsFormat = FOptions.Format == abfG10 || FOptions.Format == abfMic ||
                              FOptions.Format == abfMchG2fShort || FOptions.Format == abfAtrView;
    // Only the index is looked at, never the translated text. Index 1 means colours just for GR7
    // and GR8, matching the order in ExportProfileTexts.
    const bool secondEntry = (FOptions.Format == abfGr7 || FOptions.Format == abfGr8) && FProfileCombo->currentIndex() == 1;
    FOptions.Profile = colorsFormat || secondEntry ? TAtariBinaryExportProfile::abpColors : TAtariBinaryExportProfile::abpRaw;
    RefreshExportForm();
    PushOptionsToSession();
}

void TAtariDataExportForm::LanguageChanged()
{
    if (FUpdatingControls) return;
    // The clamp turns an empty selection of -1 into the first language, so the cast always gets 0,
    // 1 or 2. Source options are not part of FOptions, so the session is not told.
    FSourceOptions.Language = static_cast<TAtariSourceLanguage>(std::clamp(FSourceLanguageCombo->currentIndex(), 0, 2));
    RefreshExportForm();
}

// Runs on each keystroke in the label field, so an empty name is a normal intermediate state. It
// is stored as it is, and RefreshSourceTab reports it and disables the export.
void TAtariDataExportForm::SourceOptionsChanged()
{
    FSourceBaseIdentifier = aed_cpp::Trimmed(FSourceIdentifierEdit->text().toStdString());
    FSourceOptions.NumberFormat =
        static_cast<TAtariSourceNumberFormat>(std::clamp(FSourceNumberFormatCombo->currentIndex(), 0, 1));
    bool ok = false;
    const int bytes = FSourceBytesPerLineCombo->currentText().toInt(&ok);
    // Without a readable selection the line length falls back to 16, the same default that
    // BuildControls selects.
    FSourceOptions.BytesPerLine = ok ? bytes : 16;
    RefreshExportForm();
}

void TAtariDataExportForm::ContentsClicked(QCheckBox* ACheck)
{
    if (FUpdatingControls) return;
    const auto content = static_cast<TAtariSourceContent>(ComponentTag(ACheck));
    if (ACheck->isChecked())
        FSourceOptions.Contents.Include(content);
    else
        FSourceOptions.Contents.Exclude(content);
    RefreshExportForm();
}

// Called by the session after the crop was changed on the canvas. The numbers in the controls
// follow at once, while validation waits for the timer. The options are not pushed back, since
// they have just come from there.
void TAtariDataExportForm::CanvasChanged()
{
    FOptions = FPreview->Options();
    UpdateExportGeometryControls();
    FPreviewRefreshTimer->start();
}

void TAtariDataExportForm::PreviewTimer()
{
    FPreviewRefreshTimer->stop();
    RefreshExportForm();
}

void TAtariDataExportForm::SetIssueLines(QListWidget* AList, const std::vector<std::string>& ALines)
{
    QStringList lines;
    for (const std::string& line : ALines) lines << ExportQString(line);
    QStringList current;
    for (int i = 0; i < AList->count(); ++i) current << AList->item(i)->text();
    // An unchanged list is left untouched, because clearing it would lose the selection and the
    // scroll position during each refresh.
    if (current == lines) return;
    AList->clear();
    AList->addItems(lines);
}

// Refreshes only the visible tab. The export button and the status bar are shared by both tabs, so
// a tab change must come through here as well, or they would still describe the other tab.
void TAtariDataExportForm::RefreshExportForm()
{
    if (FPageControl->currentWidget() == FSourceTab)
        RefreshSourceTab();
    else
        RefreshFileTab();
}

// Builds the description of the output from FOptions, then lists the validation result and sets
// the export button from it.
void TAtariDataExportForm::RefreshFileTab()
{
    const std::int32_t pixelWidth = ExportTargetPixelWidth(FPayload, FOptions);
    const bool gtia = aed_cpp::GtiaMode(FPayload.GraphicsMode);
    std::string info;
    switch (FOptions.Format) {
    case abfAtrView:
        info = AppTextFmt("atari_export.format.atrview_info",
                          "Atari FontMaker ATRVIEW 2023: %dx%d znakow, %d charsetow, mapa znakow i kolory. Eksportowany "
                          "jest aktywny ekran.",
                          {FPayload.CharacterScreenWidth, FPayload.CharacterScreenHeight,
                           static_cast<std::int64_t>(FPayload.CharacterSets.size())});
        break;
    case abfMic:
        info = FPayload.ProportionalPixels && FOptions.RepeatProportionalLines
                   ? AppTextFmt("atari_export.format.mic_info",
                                "Wyjscie: %dx%d pikseli, %d bajtow/linie. Proporcjonalne linie 2bpp/4bpp sa powielane "
                                "2x/4x; po rastrze MIC zapisuje rejestry 712, 708, 709 i 710.",
                                {pixelWidth, FOptions.TargetHeight, FOptions.TargetRowBytes})
                   : AppTextFmt("atari_export.format.mic_info_no_repeat",
                                "Wyjscie: %dx%d pikseli, %d bajtow/linie, bez powielania linii; po rastrze MIC zapisuje "
                                "rejestry 712, 708, 709 i 710.",
                                {pixelWidth, FOptions.TargetHeight, FOptions.TargetRowBytes});
        break;
    // The choice of text follows the split in ExportProfileTexts, by GTIA mode and by the presence
    // of PMG data. Only the plain variant, with neither, also distinguishes repeated from
    // unrepeated lines. A picture without proportional pixels takes the first of these two texts,
    // whatever the repeat option says.
    case abfMchG2fShort:
        if (!gtia && FPayload.HasPmg)
            info = AppTextFmt("atari_export.format.mch_g2f_medium_pmg_info",
                              "Wyjscie G2F MEDIUM: %dx240 pikseli, %d bajtow/linie, kolory DLI oraz komplet PMG.",
                              {pixelWidth, FOptions.TargetRowBytes});
        else if (!gtia && (!FPayload.ProportionalPixels || FOptions.RepeatProportionalLines))
            info = AppTextFmt("atari_export.format.mch_g2f_short_info",
                              "Wyjscie G2F: %dx240 pikseli, %d bajtow/linie, naglowki komorek i kolory dla 240 linii. "
                              "Linie proporcjonalne sa powielane.",
                              {pixelWidth, FOptions.TargetRowBytes});
        else if (!gtia)
            info = AppTextFmt("atari_export.format.mch_g2f_short_no_repeat_info",
                              "Wyjscie G2F: %dx240 pikseli, %d bajtow/linie, naglowki komorek i kolory dla 240 linii, "
                              "bez powielania linii.",
                              {pixelWidth, FOptions.TargetRowBytes});
        else if (FPayload.HasPmg)
            info = AppTextFmt("atari_export.format.mch_g2f_full_gtia_pmg_info",
                              "Wyjscie G2F FULL: %dx240 pikseli, %d bajtow/linie oraz komplet GTIA, DLI i PMG.",
                              {pixelWidth, FOptions.TargetRowBytes});
        else
            info = AppTextFmt("atari_export.format.mch_g2f_full_gtia_info",
                              "Wyjscie G2F FULL: %dx240 pikseli, %d bajtow/linie oraz komplet kolorow GTIA dla 240 linii.",
                              {pixelWidth, FOptions.TargetRowBytes});
        break;
    case abfMchBitmap:
        info = AppTextFmt("atari_export.format.mch_bitmap_info",
                          "Wyjscie: %dx%d pikseli, %d bajtow/linie. Wysokosc MCH bitmap musi byc wielokrotnoscia 8.",
                          {pixelWidth, FOptions.TargetHeight, FOptions.TargetRowBytes});
        break;
    default:
        info = AppTextFmt("atari_export.format.info", "Wyjscie: tryb %s, %dx%d pikseli, %d bajtow/linie.",
                          {aed_cpp::ModeName(AtariBinaryFormatInfo(FOptions.Format).GraphicsMode), pixelWidth,
                           FOptions.TargetHeight, FOptions.TargetRowBytes});
    }
    // ATRVIEW takes the whole active screen, so it has no source crop to summarise.
    if (FOptions.Format != abfAtrView)
        info += "\n" + AppTextFmt("atari_export.geometry.source_summary", "Kadr zrodlowy: X=%d, Y=%d, W=%d B, H=%d linii.",
                                  {FOptions.SourceByteOffset, FOptions.SourceLineOffset, ExportSourceRowBytes(FOptions),
                                   ExportSourceHeight(FPayload, FOptions)});
    FFormatInfoLabel->setText(ExportQString(info));

    const TAtariExportIssues issues = ValidateAtariBinaryExport(FPayload, FOptions);
    std::vector<std::string> lines;
    for (const TAtariExportIssue& issue : issues)
        lines.push_back((issue.Severity == TAtariExportIssueSeverity::aeisError
                             ? AppText("atari_export.issue.error_prefix", "BLAD: ")
                             : AppText("atari_export.issue.warning_prefix", "UWAGA: ")) +
                        AtariExportIssueText(issue, FPayload, FOptions));
    if (lines.empty()) lines.push_back(AppText("atari_export.validation.ok", "OK: dane sa zgodne z wybranym formatem."));
    SetIssueLines(FIssueList, lines);
    // Warnings are listed but do not block. Only an issue of error severity disables the button,
    // so the list may be non-empty while the export is ready.
    const bool valid = !HasAtariExportErrors(issues);
    FExportButton->setEnabled(valid);
    FStatusBar->showMessage(ExportQString(valid ? AppText("atari_export.status.ready", "Gotowe do eksportu.")
                                            : AppText("atari_export.status.invalid",
                                                      "Popraw tryb lub wymiary ekranu przed eksportem.")));
}

// The sections that are both requested and present in the payload. If graphics and PMG are
// requested and the picture has no PMG, only graphics remains, while the request itself stays
// stored in FSourceOptions.
TAtariSourceContents TAtariDataExportForm::SelectedSourceContents() const
{
    TAtariSourceContents selected;
    const TAtariSourceContents available = AvailableAtariSourceContents(FPayload);
    for (int i = 0; i < 6; ++i) {
        const auto content = static_cast<TAtariSourceContent>(i);
        if (available.Contains(content) && FSourceOptions.Contents.Contains(content)) selected.Include(content);
    }
    return selected;
}

void TAtariDataExportForm::RefreshSourceTab()
{
    using enum TAtariSourceContent;
    switch (FSourceOptions.Language) {
    case TAtariSourceLanguage::aslFastBasic:
        FSourceInfoLabel->setText(ExportQString(AppText("atari_export.source.fastbasic_info",
                                                    "Kod FastBasic: stale geometrii i tablice DATA BYTE z danymi inline.")));
        break;
    case TAtariSourceLanguage::aslMadPascal:
        FSourceInfoLabel->setText(ExportQString(AppText("atari_export.source.madpascal_info",
                                                    "Fragment MAD Pascal: stale i inicjalizowane tablice array of byte.")));
        break;
    default:
        FSourceInfoLabel->setText(ExportQString(AppText(
            "atari_export.source.mads_info", "Fragment MADS: stale, etykiety i dane .byte gotowe do dolaczenia do projektu.")));
    }
    const TAtariSourceContents available = AvailableAtariSourceContents(FPayload);
    const TAtariSourceContents selected = SelectedSourceContents();
    const std::string error = AppText("atari_export.issue.error_prefix", "BLAD: ");
    const std::string warning = AppText("atari_export.issue.warning_prefix", "UWAGA: ");
    std::vector<std::string> lines;
    const bool graphics = selected.Contains(ascGraphicsData);
    // A row length of 0 marks a picture whose width does not end on a full byte. It matters only
    // when graphics are selected; the other sections can still be exported.
    if (graphics && FPayload.RowBytes == 0)
        lines.push_back(error + AppText("atari_export.issue.row_alignment",
                                        "Szerokosc obrazu nie konczy sie na granicy pelnego bajtu Atari."));
    if (FSourceBaseIdentifier.empty())
        lines.push_back(error + AppText("atari_export.issue.source_identifier", "Nazwa bazowej etykiety nie moze byc pusta."));
    if (selected.Bits() == 0)
        lines.push_back(error + AppText("atari_export.issue.source_no_contents",
                                        "Wybierz co najmniej jedna dostepna sekcje danych."));
    const struct {
        TAtariSourceContent Content;
        const char* Key;
        const char* Default;
    } omitted[] = {
        {ascGraphicsData, "atari_export.issue.graphics_omitted", "Dane graficzne nie zostana zapisane."},
        {ascColorRegisters, "atari_export.issue.colors_omitted", "Bazowe rejestry kolorow nie zostana zapisane."},
        {ascDliData, "atari_export.issue.dli_omitted", "Format zapisuje bazowe kolory, ale nie zapisuje zmian DLI."},
        {ascPmgData, "atari_export.issue.pmg_omitted", "Format zapisuje playfield bez warstwy Player/Missile Graphics."},
        {ascTextData, "atari_export.issue.text_data_omitted",
         "Mapa znakow i przypisania charsetow do wierszy nie zostana zapisane."},
        {ascCharacterSets, "atari_export.issue.charsets_omitted", "Dane charsetow nie zostana zapisane."},
    };
    for (const auto& o : omitted)
        if (available.Contains(o.Content) && !selected.Contains(o.Content))
            lines.push_back(warning + AppText(o.Key, o.Default));
    if (FPayload.HasOverscan && graphics)
        lines.push_back(warning + AppText("atari_export.issue.overscan_omitted",
                                          "Format zapisuje dane playfieldu bez obramowania overscanu."));
    if (lines.empty()) lines.push_back(AppText("atari_export.validation.ok", "OK: dane sa zgodne z wybranym formatem."));
    SetIssueLines(FSourceIssueList, lines);
    // Tested from the conditions and not from the list, because the list also holds warnings,
    // which must not block. The three parts correspond to the three error lines above and have to
    // be changed together with them.
    const bool valid = !FSourceBaseIdentifier.empty() && selected.Bits() != 0 && !(graphics && FPayload.RowBytes < 1);
    FExportButton->setEnabled(valid);
    FStatusBar->showMessage(ExportQString(valid ? AppText("atari_export.status.ready", "Gotowe do eksportu.")
                                            : AppText("atari_export.status.invalid",
                                                      "Popraw tryb lub wymiary ekranu przed eksportem.")));
    RefreshSourcePreview(valid, selected);
}

void TAtariDataExportForm::RefreshSourcePreview(bool AValid, TAtariSourceContents ASelected)
{
    std::string text;
    if (AValid) {
        // A failure while generating the listing is shown in the preview box in place of the code,
        // so the form stays usable and the user can change the settings that caused it.
        try {
            text = RenderAtariSourceText(BuildAtariSourceDocument(FPayload, FSourceBaseIdentifier, ASelected),
                                         FSourceOptions);
        } catch (const std::exception& e) {
            text = AppTextFmt("atari_export.source.preview_error", "Nie mozna wygenerowac podgladu: %s",
                              {std::string(e.what())});
        }
    } else {
        text = AppText("atari_export.source.preview_unavailable",
                       "Podglad bedzie dostepny po uzupelnieniu poprawnych ustawien eksportu.");
    }
    const QString shown = ExportQString(text);
    // Setting the same text again would throw away the user's selection and scroll position, so
    // the memo is rewritten only on a real change. New text is shown from its beginning.
    if (FSourcePreviewMemo->toPlainText() == shown) return;
    FSourcePreviewMemo->setPlainText(shown);
    FSourcePreviewMemo->moveCursor(QTextCursor::Start);
}

void TAtariDataExportForm::ExportClicked()
{
    // A canvas change may still be waiting for the timer. Refreshing right away brings the button
    // state up to date with the current options, so the check below does not rely on an older
    // validation.
    FPreviewRefreshTimer->stop();
    RefreshExportForm();
    if (!FExportButton->isEnabled()) return;
    SetResult(mrOk);
}

void TAtariDataExportForm::Cancel() { SetResult(mrCancel); }

// The result is stored before hiding, because hide() leads to hideEvent, which emits Finished and
// ends the loop that then reads the result.
void TAtariDataExportForm::SetResult(TModalResult AResult)
{
    FDialogResult = AResult;
    hide();
}

void TAtariDataExportForm::closeEvent(QCloseEvent* AEvent)
try {
    // Closed without a result counts as Cancel; the form is only hidden.
    if (FDialogResult == mrNone) FDialogResult = mrCancel;
    AEvent->accept();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// Export, Cancel and closing the window all pass through here, which makes this the single place
// that releases ExecuteModeless.
void TAtariDataExportForm::hideEvent(QHideEvent* AEvent)
try {
    QWidget::hideEvent(AEvent);
    emit Finished();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// Shows the form without making it modal and waits in a nested event loop, so the caller gets a
// plain return value while the main window, including the canvas, still reacts.
TModalResult TAtariDataExportForm::ExecuteModeless()
{
    FDialogResult = mrNone;
    QEventLoop loop;
    connect(this, &TAtariDataExportForm::Finished, &loop, &QEventLoop::quit);
    // If the application quits while the form is open, this loop must end too, or the call would
    // not return.
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    CentreOnOwnerWhenShown(*this);
    ShowLocalized(this);
    // The form may already have been closed while it was being shown. Finished has then been
    // emitted before the loop ran, and a quit sent to a loop that is not running has no effect, so
    // exec would wait forever.
    if (isVisible() && FDialogResult == mrNone) loop.exec();
    // The loop can also end through aboutToQuit with the form still on screen. No result is set in
    // that case, and the return below reports it as Cancel.
    if (isVisible()) hide();
    return FDialogResult == mrNone ? mrCancel : FDialogResult;
}

// Opens the dialog and reports whether it was accepted. The reference parameters serve as initial
// values and are overwritten only on acceptance, so after Cancel the caller's settings are
// unchanged.
bool ExecuteAtariDataExportDialog(QWidget* AOwner, const TAtariExportPayload& APayload,
                                  TAtariBinaryExportOptions& AOptions, TAtariSourceExportOptions& ASourceOptions,
                                  std::string& ABaseIdentifier, bool& ASourceSelected,
                                  TAtariExportPreviewSession* ASession)
{
    const auto form = std::make_unique<TAtariDataExportForm>(AOwner, APayload, AOptions, ASourceOptions,
                                                             ABaseIdentifier, ASourceSelected, ASession);
    const bool accepted = form->ExecuteModeless() == mrOk;
    if (accepted) {
        AOptions = form->Options();
        ASourceOptions = form->SourceOptions();
        ABaseIdentifier = form->SourceBaseIdentifier();
        ASourceSelected = form->SourceSelected();
    }
    // Done after Cancel as well as after acceptance. The callback is removed and the preview
    // switched off while the form still exists, since the form is destroyed when this function
    // returns and the session belongs to the caller.
    if (ASession != nullptr) {
        ASession->OnCanvasChanged = nullptr;
        ASession->SetActive(false);
    }
    return accepted;
}

} // namespace orvik

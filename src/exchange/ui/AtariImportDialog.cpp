/*
 * Builds and runs the modal dialog for importing an Atari binary file, where the user picks one of
 * several readings of the same bytes. CreateAtariDataImportDialog makes the controls, lays them
 * out and hands them to a controller, which keeps its own copy of the file bytes and the candidate
 * list. The controller fills the combo box, and on each change of selection decodes the bytes
 * again, writes the details and keeps the picture and colour registers that the paint callback
 * later draws. Picking another file replaces bytes, candidates and name together.
 * ExecuteAtariDataImportDialog shows the form in a loop until the choice is accepted or the user
 * cancels.
 */
#include "exchange/ui/AtariImportDialog.h"

#include "exchange/AtariImportPreview.h"
#include "model/AtariPalette.h"
#include "model/AtariPixelPacking.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvik::atari_import_dialog_cpp {
namespace {

QString ImportQString(const std::string& AText) { return QString::fromStdString(AText); }

// The text key is put together from the mode's own Key, so a new graphics mode needs no extra case
// here.
std::string ModeName(TAtariGraphicsMode AMode)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AMode);
    return AppText("graphics_mode." + info.Key, info.DisplayName);
}

// Two-way choice: any profile other than aipColors is shown as raw.
std::string ProfileName(TAtariBinaryImportProfile AProfile)
{
    return AProfile == TAtariBinaryImportProfile::aipColors ? AppText("atari_import.profile.colors", "kolory")
                                                            : AppText("atari_import.profile.raw", "raw (sam raster)");
}

// Only the 1 and 4 bit packings are listed; every other packing falls to the default and counts as
// 2 bits, so a packing of another depth needs its own case.
int BitsPerPixel(TAtariGraphicsMode AMode)
{
    switch (PixelPackingForMode(AMode)) {
    case TAtariPixelPacking::app1bpp: return 1;
    case TAtariPixelPacking::app4bpp: return 4;
    default: return 2;
    }
}

// Logical pixels in a row: pixels per packed byte times bytes per row. With 4 pixels to a byte, 40
// bytes give 160 pixels.
std::int32_t PixelWidth(const TAtariBinaryImportCandidate& ACandidate)
{
    return PixelsPerPackedByte(PixelPackingForMode(ACandidate.GraphicsMode)) * ACandidate.RowBytes;
}

// Gives a null image for an empty bitmap. Otherwise Pixels must hold Width * Height pixels of 4
// bytes each without row padding, as the stride passed is Width * 4.
QImage ToQImage(const TRgbImage& AImage)
{
    if (AImage.Width <= 0 || AImage.Height <= 0) return {};
    // This QImage constructor only wraps the caller's buffer. The copy() gives the result its own
    // pixels, so it stays valid when AImage is changed or destroyed.
    return QImage(reinterpret_cast<const uchar*>(AImage.Pixels.data()), AImage.Width, AImage.Height,
                  AImage.Width * 4, QImage::Format_RGB32)
        .copy();
}

// Indexed together with FRegisters.Values in PaintImportPreview, so the order must follow the
// register order and the count must stay at the nine that the loop there draws.
const char* const SwatchLabels[] = {"P0", "P1", "P2", "P3", "PF0", "PF1", "PF2", "PF3", "BK"};

// Gives a control its object name, its place and the retro style. The coordinates count from the
// control's parent widget, which for the radio buttons is the group box. The sizes set here are
// read back by LayOut, and ExecuteAtariDataImportDialog looks up the replace button by its name.
template <typename T>
T* Named(QDialog* AForm, T* AControl, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    Own(AForm, AControl);
    AControl->setObjectName(QString::fromLatin1(AName));
    AControl->setGeometry(ALeft, ATop, AWidth, AHeight);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

// The controls at their places of the full size. A screen narrower or shorter than that takes the
// room from the preview, which draws the picture at the size it gets, and from the details; the
// buttons stay in sight. The retro title strip widens the top margin, which the layout keeps clear.
void LayOut(QDialog* AForm, QLabel* AFileLabel, QPushButton* AChooseButton, QLabel* AInterpretationLabel,
            QComboBox* ACombo, TRetroPaintBox* APreview, QPlainTextEdit* ADetails, QGroupBox* AGroup,
            QPushButton* AImportButton, QPushButton* ACancelButton)
{
    // A long path or reading is cut where the window is narrow; the file label wraps a path with spaces.
    AFileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The heights are frozen at what Named set, so this has to run while those geometries still
    // stand, before the layout is activated.
    AFileLabel->setFixedHeight(AFileLabel->height());
    AInterpretationLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    AInterpretationLabel->setFixedHeight(AInterpretationLabel->height());
    ACombo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ACombo->setFixedHeight(ACombo->height());
    // The side column needs at least 72 + 12 + 88 + 58 = 230 pixels of height with the current
    // geometry, so in practice it, not these 180, limits how low the middle row can get.
    APreview->setMinimumSize(240, 180);
    APreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ADetails->setFixedWidth(ADetails->width());
    ADetails->setMinimumHeight(72);
    for (QWidget* fixed : {static_cast<QWidget*>(AChooseButton), static_cast<QWidget*>(AGroup),
                           static_cast<QWidget*>(AImportButton), static_cast<QWidget*>(ACancelButton)})
        fixed->setFixedSize(fixed->size());

    // The margins and spacings repeat the absolute coordinates. Down the form that is 14 + 34 + 7
    // + 20 + 1 + 25 + 11 = 112 for the top of the preview, then 382 + 16 = 510 for the buttons,
    // and 29 + 13 closes the height at 552. A change to a geometry in CreateAtariDataImportDialog
    // must be matched here.
    auto* column = new QVBoxLayout(AForm);
    column->setContentsMargins(16, 14, 16, 13);
    column->setSpacing(0);
    auto* file = new QHBoxLayout;
    file->setSpacing(12);
    file->addWidget(AFileLabel, 1, Qt::AlignTop);
    file->addWidget(AChooseButton, 0, Qt::AlignTop);
    column->addLayout(file);
    column->addSpacing(7);
    column->addWidget(AInterpretationLabel);
    column->addSpacing(1);
    column->addWidget(ACombo);
    column->addSpacing(11);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(16);
    middle->addWidget(APreview, 1);
    // The details take what the preview's height leaves beside the destinations and the gap below them.
    auto* side = new QVBoxLayout;
    side->setSpacing(0);
    side->addWidget(ADetails, 1);
    // Gap between details and group taken from their initial places: 348 - 112 - 224 = 12.
    side->addSpacing(AGroup->y() - ADetails->y() - ADetails->height());
    side->addWidget(AGroup);
    // Space under the group so that the column ends level with the preview: 112 + 382 - 348 - 88 =
    // 58. Like the gap above, it is read before the layout moves anything.
    side->addSpacing(APreview->y() + APreview->height() - AGroup->y() - AGroup->height());
    middle->addLayout(side);
    column->addLayout(middle, 1);
    column->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(AImportButton);
    buttons->addWidget(ACancelButton);
    column->addLayout(buttons);
    // Applies the layout at once, so the controls have their laid-out geometry before the dialog
    // is first shown.
    column->activate();
}

} // namespace
} // namespace orvik::atari_import_dialog_cpp

namespace orvik {

namespace aid_cpp = atari_import_dialog_cpp;
using aid_cpp::ImportQString;

// Just 32 and 48 have names of their own; any other count, 40 as well as an unusual 20, reads as
// "Normal".
std::string AtariImportWidthClass(std::int32_t ARowBytes)
{
    return ARowBytes == 32 ? "Narrow" : ARowBytes == 48 ? "Wide" : "Normal";
}

// Builds the one-line combo box entry in one of three shapes: ATRVIEW pages, the plain GR formats,
// and all the rest. The values in each list must stay in the order of the placeholders in their
// format text.
std::string AtariImportCandidateText(const TAtariBinaryImportCandidate& ACandidate)
{
    using enum TAtariBinaryImportFormat;
    const TAtariBinaryImportCandidate& c = ACandidate;
    const std::string mode = aid_cpp::ModeName(c.GraphicsMode);
    // ATRVIEW sizes are given in characters, so the height is divided by 8: 192 lines are shown as
    // 24 rows.
    if (c.Format == aifAtrView)
        return AppTextFmt("atari_import.candidate.atrview", "Atari FontMaker ATRVIEW %d | %s | %s | %dx%d znakow | %d charsetow",
                          {c.AtrViewVersion, c.AtrViewPageName, mode, c.RowBytes, c.ImportedHeight / 8,
                           c.AtrViewCharacterSetCount});
    if (c.Format == aifGr7 || c.Format == aifGr8 || c.Format == aifGr9 || c.Format == aifG10 || c.Format == aifG11) {
        std::string text = AppTextFmt("atari_import.candidate", "%s, %s, %s, %s, %d bajtow x %d linii",
                                      {AtariImportFormatName(c.Format), mode, aid_cpp::ProfileName(c.Profile),
                                       AtariImportWidthClass(c.RowBytes), c.RowBytes, c.ImportedHeight});
        if (c.LineRepeat > 1)
            text += AppTextFmt("atari_import.candidate.repeated", " (linie x%d zlozone z %d)",
                               {c.LineRepeat, c.SourceHeight});
        return text;
    }
    std::string name = AtariImportFormatName(c.Format);
    // MCH entries carry the variant in the name, since the format name alone does not tell the
    // variants apart.
    if (c.Format == aifMch) name += " " + AtariMchVariantName(c.MchVariant);
    std::string text = AppTextFmt("atari_import.candidate.mic", "%s | %dbpp, %s | %s (%d B/wiersz) | %dx%d px",
                                  {name, aid_cpp::BitsPerPixel(c.GraphicsMode), mode, AtariImportWidthClass(c.RowBytes),
                                   c.RowBytes, aid_cpp::PixelWidth(c), c.ImportedHeight});
    text += AppTextFmt("atari_import.candidate.profile", " | profil: %s", {aid_cpp::ProfileName(c.Profile)});
    // A repeat of 0 or 1 both count as one scanline per pixel; the proportional text starts at 2.
    if (c.LineRepeat < 2)
        text += AppText("atari_import.candidate.mic.scanline", " | 1 scanlinia/piksel");
    else
        text += AppTextFmt("atari_import.candidate.mic.proportional",
                           " | proporcjonalny: %d scanlinie/piksel (plik: %d linii)", {c.LineRepeat, c.SourceHeight});
    if (c.HasPmg)
        text += c.PmgResolution == TPmgResolution::pmrSingleLine
                    ? AppText("atari_import.candidate.pmg.single", " | PMG single-line")
                    : AppText("atari_import.candidate.pmg.double", " | PMG double-line");
    return text;
}

int DefaultAtariImportCandidateIndex(const TAtariBinaryImportCandidates& ACandidates)
{
    if (ACandidates.empty()) return -1;
    // The preference below is for MIC lists alone. For any other format the order of the list
    // decides and its first entry is taken; only the front entry is tested.
    if (ACandidates.front().Format != TAtariBinaryImportFormat::aifMic) return 0;
    // Index of the first candidate that meets the test, or -1 when none does.
    const auto first = [&ACandidates](const auto& AFits) {
        const auto found = std::find_if(ACandidates.begin(), ACandidates.end(), AFits);
        return found == ACandidates.end() ? -1 : static_cast<int>(found - ACandidates.begin());
    };
    const auto wide = [](const TAtariBinaryImportCandidate& c) {
        return c.GraphicsMode == TAtariGraphicsMode::agmFourColorWide && c.LineRepeat == 1;
    };
    // Three searches from strict to loose: 40 bytes with 192 source lines, then 40 bytes of any
    // height, then any unrepeated four-colour wide reading. If entry 0 is such a reading with 32
    // bytes, entry 1 has 40 bytes and 200 lines, and entry 3 has 40 bytes and 192 lines, the
    // result is 3. Within one search the earlier entry wins.
    for (const int index : {first([&](const auto& c) { return wide(c) && c.RowBytes == 40 && c.SourceHeight == 192; }),
                            first([&](const auto& c) { return wide(c) && c.RowBytes == 40; }), first(wide)})
        if (index >= 0) return index;
    // A MIC list without such a reading still gets a selection, its first entry.
    return 0;
}

// Copies the bytes and candidates, so the caller's vectors may go away, but only borrows the
// controls and the palette. As a QObject child of the form it is deleted with it. Nothing is
// filled in here: FillCandidates and then CandidateChanged must follow.
TAtariImportDialogController::TAtariImportDialogController(
    QComboBox* ACombo, QPlainTextEdit* ADetails, QLabel* AFileLabel, TRetroPaintBox* APreview,
    QPushButton* AImportButton, QDialog* AForm, const std::string& AFileName, const std::vector<std::uint8_t>& AData,
    const TAtariBinaryImportCandidates& ACandidates, const TAtariPalette* APalette, TAtariImportFileChooser AChooser)
    : QObject(AForm), FCandidates(ACandidates), FCombo(ACombo), FData(AData), FDetails(ADetails),
      FFileLabel(AFileLabel), FFileName(AFileName), FForm(AForm), FImportButton(AImportButton), FPalette(APalette),
      FPreview(APreview), FChooser(std::move(AChooser))
{
    // ExecuteAtariDataImportDialog finds the controller among the form's children by this name.
    setObjectName(QStringLiteral("ImportController"));
    FPreview->OnPaint = [this](TRetroPaintBox*) { PaintImportPreview(); };
}

// Because the combo box is silenced here, the selection made does not reach CandidateChanged. A
// caller must call that next, or details, preview and button state still belong to the earlier
// list.
void TAtariImportDialogController::FillCandidates()
{
    // The program's own filling is no choice of the user.
    const QSignalBlocker blocker(FCombo);
    // Unblocked, clearing the box, adding the first item and setting the index could each signal a
    // change and decode a candidate that is not the final choice.
    FCombo->clear();
    for (const TAtariBinaryImportCandidate& candidate : FCandidates)
        FCombo->addItem(ImportQString(AtariImportCandidateText(candidate)));
    FCombo->setCurrentIndex(DefaultAtariImportCandidateIndex(FCandidates));
    FFileLabel->setText(ImportQString(AppTextFmt("atari_import.file", "Plik: %s", {FFileName})));
}

void TAtariImportDialogController::AddDetail(const std::string& ALine) { FDetails->appendPlainText(ImportQString(ALine)); }

// Brings details, preview and Import button in line with the selected entry. It first writes what
// the candidate itself tells, then decodes the bytes and adds what only the payload knows, and
// last renders the picture. Import stays enabled only when the index is in range and the decoding
// succeeds.
void TAtariImportDialogController::CandidateChanged()
{
    using enum TAtariBinaryImportFormat;
    FDetails->clear();
    const int index = FCombo->currentIndex();
    const bool valid = index >= 0 && index < static_cast<int>(FCandidates.size());
    FImportButton->setEnabled(valid);
    if (!valid) {
        AddDetail(AppText("atari_import.select_interpretation", "Wybierz interpretacje danych przed importem."));
        return;
    }
    // A reference into FCandidates; it holds because nothing in this method changes the list.
    const TAtariBinaryImportCandidate& c = FCandidates[static_cast<std::size_t>(index)];
    const bool characterMode = GetAtariGraphicsModeInfo(c.GraphicsMode).CharacterMode;
    AddDetail(AppTextFmt("atari_import.detail.format", "Format: %s", {AtariImportFormatName(c.Format)}));
    AddDetail(AppTextFmt("atari_import.detail.mode", "Tryb: %s", {aid_cpp::ModeName(c.GraphicsMode)}));
    AddDetail(AppTextFmt("atari_import.detail.geometry", "Raster: %d bajtow/wiersz, %d scanlinii zrodlowych",
                         {c.RowBytes, c.SourceHeight}));
    AddDetail(AppTextFmt("atari_import.detail.output", "Obraz ORV: %d x %d pikseli logicznych",
                         {aid_cpp::PixelWidth(c), c.ImportedHeight}));
    AddDetail(AppTextFmt("atari_import.detail.profile", "Profil: %s", {aid_cpp::ProfileName(c.Profile)}));
    if (c.Format == aifAtrView) {
        AddDetail(AppTextFmt("atari_import.detail.atrview_version", "Wersja ATRVIEW: %d", {c.AtrViewVersion}));
        AddDetail(AppTextFmt("atari_import.detail.atrview_page", "Strona: %s", {c.AtrViewPageName}));
        AddDetail(AppTextFmt("atari_import.detail.atrview_charsets", "Osadzone charsety: %d",
                             {c.AtrViewCharacterSetCount}));
    }
    if (c.Format == aifMch) {
        AddDetail(AppTextFmt("atari_import.detail.mch_variant", "Wariant Graph2Font: %s",
                             {AtariMchVariantName(c.MchVariant)}));
        if (c.HasPmg)
            AddDetail(c.PmgResolution == TPmgResolution::pmrSingleLine
                          ? AppText("atari_import.detail.mch_pmg.single", "PMG: import w rozdzielczosci single-line")
                          : AppText("atari_import.detail.mch_pmg.double", "PMG: import w rozdzielczosci double-line"));
        // A character mode has its cells rebuilt as a charset, so the loss of cell attributes is
        // mentioned only for a bitmap reading of a file that has them.
        if (characterMode)
            AddDetail(AppText("atari_import.detail.mch_character_reconstructed",
                              "Tryb znakowy i atrybuty komorek zostana odtworzone jako edytowalny charset."));
        else if (c.MchHasCharacterAttributes)
            AddDetail(AppText("atari_import.detail.mch_character_attributes_ignored",
                              "Wybrana interpretacja bitmapowa nie zachowa atrybutow komorek znakowych."));
        if (c.MchVariant == TAtariMchImportVariant::aimvFull)
            AddDetail(AppText("atari_import.detail.mch_raster_pending",
                              "Plik zawiera Raster Program Graph2Font, ktory zostanie pominiety. Moze on zmieniac "
                              "rejestry w poziomie scanlinii, dlatego obraz w ORV moze roznic sie od podgladu w "
                              "Graph2Font."));
    }
    // Declared outside the try block because the lines after it use the decoded result.
    TAtariImportPayload payload;
    try {
        payload = ImportAtariBinary(FFileName, FData, c);
    } catch (const std::exception& e) {
        // The swatches keep the colours they had.
        FImportButton->setEnabled(false);
        // The old picture is dropped, so a reading that fails is not shown with the image of the
        // one before. The facts already written from the candidate stay above the error.
        FHasPreview = false;
        FBitmap = TRgbImage();
        AddDetail("");
        AddDetail(AppTextFmt("atari_import.detail.decode_error", "Blad dekodowania: %s", {std::string(e.what())}));
        FPreview->update();
        return;
    }
    // These facts come from the payload, not the candidate, so they can be listed only after a
    // successful decoding.
    if (c.Format == aifG2f) {
        AddDetail(AppTextFmt("atari_import.detail.g2f_charsets", "Charsety: %d", {payload.CharacterSetCount}));
        AddDetail(AppTextFmt("atari_import.detail.g2f_dli", "Wpisy DLI po konwersji: %d", {payload.DliEntryCount}));
        AddDetail(payload.HasPmg
                      ? AppText("atari_import.detail.g2f_pmg", "PMG: ksztalty i ustawienia single-line zostana zaimportowane")
                      : AppText("atari_import.detail.g2f_no_pmg", "PMG: brak aktywnych danych"));
        if (payload.ProportionalPixels)
            AddDetail(AppText("atari_import.detail.g2f_proportional",
                              "Piksel proporcjonalny zapisany w projekcie zostanie zachowany."));
        if (payload.HasMixedGraphicsModes)
            AddDetail(AppText("atari_import.detail.g2f_mixed_modes",
                              "Uwaga: projekt miesza tryby obrazu przez Display List. ORV zachowa bazowy tryb i zmiany "
                              "PRIOR, ale nie zmieni interpretacji pikseli pomiedzy wierszami."));
        if (payload.HasBlankGraphicsRows)
            AddDetail(AppText("atari_import.detail.g2f_blank_rows",
                              "Uwaga: puste wiersze Display List sa wykryte, ale nie zostana odtworzone bez modelu "
                              "Display List."));
        if (payload.HasUnsupportedRasterProgram)
            AddDetail(AppText("atari_import.detail.g2f_raster_program",
                              "Uwaga: Raster Program G2F zostanie pominiety. Poziome zmiany rejestrow moga powodowac "
                              "roznice obrazu."));
        if (payload.HasUnsupportedVbxe)
            AddDetail(AppText("atari_import.detail.g2f_vbxe", "Uwaga: dane VBXE zostana pominiete."));
        // Written only when none of the four notes above was, so this list must grow with each new
        // note about something that is not carried over.
        if (!payload.HasMixedGraphicsModes && !payload.HasBlankGraphicsRows && !payload.HasUnsupportedRasterProgram &&
            !payload.HasUnsupportedVbxe)
            AddDetail(AppText("atari_import.detail.g2f_complete",
                              "Nie wykryto funkcji G2F wykraczajacych poza model edycji ORV."));
    }
    if (c.LineRepeat > 1)
        AddDetail(AppTextFmt("atari_import.detail.repeated_lines",
                             "Wykryto grupy %d identycznych scanlinii. Zostana zlozone do proporcjonalnego piksela.",
                             {c.LineRepeat}));
    FRegisters = payload.ColorRegisters;
    // Cleared before rendering: if that throws, the box does not claim to have a picture.
    FHasPreview = false;
    // Without a palette there is nothing to render with, so the bitmap stays empty and only the
    // swatches are drawn.
    FBitmap = FPalette != nullptr ? RenderAtariImportPreview(payload, *FPalette) : TRgbImage();
    FHasPreview = FBitmap.Width > 0 && FBitmap.Height > 0;
    // Appending can leave the view at the last line; this brings the format and mode back into
    // sight.
    FDetails->moveCursor(QTextCursor::Start);
    // Only asks for a repaint; PaintImportPreview then draws from FBitmap and FRegisters.
    FPreview->update();
}

// The outputs are written only on success. The one condition is an index in range; whether the
// reading decodes is not tested here but shows in the button state set by CandidateChanged.
bool TAtariImportDialogController::SelectedImport(std::string& AFileName, std::vector<std::uint8_t>& AData,
                                                  TAtariBinaryImportCandidate& ACandidate) const
{
    const int index = FCombo->currentIndex();
    if (index < 0 || index >= static_cast<int>(FCandidates.size())) return false;
    AFileName = FFileName;
    AData = FData;
    ACandidate = FCandidates[static_cast<std::size_t>(index)];
    return true;
}

void TAtariImportDialogController::LoadImportFile(const std::string& AFileName)
{
    // Reading and recognition work on local values. If either throws, or no candidate is found,
    // the members are untouched and the dialog goes on with the file it had.
    try {
        std::vector<std::uint8_t> data = ReadAtariImportFile(AFileName);
        TAtariBinaryImportCandidates candidates = ListAtariImportCandidates(AFileName, data);
        if (candidates.empty())
            throw EAtariBinaryImportError(AppText("atari_import.error.not_recognized",
                                                  "Nie mozna rozpoznac geometrii ani profilu pliku Atari."));
        // All three change together, before the list is filled, since FillCandidates reads the
        // name and CandidateChanged decodes FData with an entry of FCandidates.
        FData = std::move(data);
        FCandidates = std::move(candidates);
        FFileName = AFileName;
        FillCandidates();
        CandidateChanged();
    } catch (const std::exception& e) {
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Does nothing without a chooser, when the chooser returns false, or when it gives back an empty
// name.
void TAtariImportDialogController::ChooseImportFile()
{
    std::string fileName;
    if (FChooser && FChooser(FFileName, fileName) && !fileName.empty()) LoadImportFile(fileName);
}

// Worked out afresh from the current box size, so the place follows the layout when the preview
// gets more or less room.
TRect TAtariImportDialogController::PreviewRect() const
{
    return AtariImportPreviewRect(FPreview->width(), FPreview->height(), FBitmap.Width, FBitmap.Height);
}

// Paints from bottom to top: background, picture with its frame, then the nine register swatches
// with their labels along the lower edge.
void TAtariImportDialogController::PaintImportPreview()
{
    QPainter* painter = FPreview->Canvas();
    if (painter == nullptr) return;
    const int width = FPreview->width();
    const int height = FPreview->height();
    // The box's own colours: they follow the form's style.
    const QPalette& colors = FPreview->palette();
    painter->fillRect(0, 0, width, height, colors.color(QPalette::Window));
    const QColor shadow = colors.color(QPalette::Mid);
    if (FHasPreview) {
        const TRect place = PreviewRect();
        const QRect target(place.Left, place.Top, place.Width(), place.Height());
        painter->drawImage(target, aid_cpp::ToQImage(FBitmap));
        painter->setPen(shadow);
        painter->setBrush(Qt::NoBrush);
        // drawRect with a thin pen reaches one pixel past the rectangle's width and height.
        // Growing only the left and top therefore puts the frame just outside: a picture on
        // columns 10 to 109 gets its sides at 9 and 110.
        painter->drawRect(target.adjusted(-1, -1, 0, 0));
    }
    // A width of 542 gives 60 per swatch, so the last one starts at 8 * 60 + 2 = 482. At the
    // minimum of 240 it is 26, which leaves 22 to fill. The lower limit of 1 keeps the step from
    // becoming zero.
    const int swatchWidth = std::max(width / 9, 1);
    QFont font = painter->font();
    font.setPointSize(8);
    painter->setFont(font);
    for (int i = 0; i < 9; ++i) {
        const std::uint8_t value = FRegisters.Values[static_cast<std::size_t>(i)];
        // Without a palette the register value itself serves as a grey level.
        const QColor color = FPalette != nullptr ? ToQColor(FPalette->Color(value)) : QColor(value, value, value);
        const QRect swatch(i * swatchWidth + 2, height - 36, swatchWidth - 4, 32);
        painter->fillRect(swatch, color);
        painter->setPen(shadow);
        // One pixel less each way keeps this outline on the swatch's own edge pixels, inside the
        // filled area.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        painter->setPen(colors.color(QPalette::WindowText));
        painter->drawText(i * swatchWidth + 2, height - 52, 60, 14, Qt::AlignLeft | Qt::AlignTop,
                          QString::fromLatin1(aid_cpp::SwatchLabels[i]));
    }
}

// The order of work matters: every control gets its geometry first, LayOut then reads those
// geometries, and the controller comes last because it takes the finished controls. The form is
// returned filled and with its first reading decoded, but not shown.
std::unique_ptr<QDialog> CreateAtariDataImportDialog(QWidget* AOwner, const std::string& AFileName,
                                                     const std::vector<std::uint8_t>& AData,
                                                     const TAtariBinaryImportCandidates& ACandidates,
                                                     const TAtariPalette* APalette, TAtariImportFileChooser AChooser)
{
    using aid_cpp::Named;
    if (ACandidates.empty())
        throw EAtariBinaryImportError(AppText("atari_import.error.no_candidates",
                                              "Nie znaleziono poprawnej interpretacji pliku Atari."));
    auto form = std::make_unique<QDialog>(AOwner);
    QDialog* f = form.get();
    f->setObjectName(QStringLiteral("AtariDataImportDialog"));
    f->setWindowTitle(ImportQString(AppText("atari_import.caption", "Import danych Atari")));
    f->setFixedSize(900, 552);
    ApplyRetroPanelStyle(f);

    auto* fileLabel = Named(f, new QLabel(f), "ImportFileLabel", 16, 14, 706, 34);
    fileLabel->setWordWrap(true);
    // This label, like the combo box and the details below, holds text that the controller writes
    // from the file, not a fixed caption.
    ExcludeFromLocalization(fileLabel);
    auto* chooseButton =
        Named(f, new QPushButton(ImportQString(AppText("atari_import.button.choose_file", "Wybierz plik...")), f),
              "ImportSelectFileButton", 734, 14, 150, 29);
    // Push buttons in a QDialog are auto-default, so a focused one would take the Enter key.
    // Turning that off here and on Cancel leaves Enter to Import.
    chooseButton->setAutoDefault(false);
    auto* interpretationLabel =
        Named(f, new QLabel(ImportQString(AppText("atari_import.interpretation", "Interpretacja danych:")), f),
              "ImportInterpretationLabel", 16, 55, 868, 20);
    auto* combo = Named(f, new QComboBox(f), "ImportInterpretationCombo", 16, 76, 868, 25);
    ExcludeFromLocalization(combo);
    auto* preview = Named(f, new TRetroPaintBox(f), "ImportPreviewPaintBox", 16, 112, 542, 382);
    auto* details = Named(f, new QPlainTextEdit(f), "ImportDetailsMemo", 574, 112, 310, 224);
    details->setReadOnly(true);
    details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The details are left out of the tab order; the scroll bar, which is always there, still
    // works with the mouse.
    details->setFocusPolicy(Qt::NoFocus);
    ExcludeFromLocalization(details);
    auto* group = Named(f, new QGroupBox(ImportQString(AppText("atari_import.destination", "Miejsce docelowe")), f),
                        "ImportDestinationGroup", 574, 348, 310, 88);
    // Both radio buttons have the group as parent, which makes them exclusive: checking one clears
    // the other.
    auto* newScreen = Named(f, new QRadioButton(ImportQString(AppText("atari_import.destination.new", "Nowy ekran")), group),
                            "ImportDestinationNew", 12, 24, 286, 22);
    Named(f, new QRadioButton(ImportQString(AppText("atari_import.destination.replace", "Zastap aktywny ekran")), group),
          "ImportDestinationReplace", 12, 52, 286, 22);
    newScreen->setChecked(true);
    auto* importButton =
        Named(f, new QPushButton(ImportQString(AppText("atari_import.button.import", "Importuj")), f), "ImportButton", 676,
              510, 100, 29);
    importButton->setDefault(true);
    auto* cancelButton = Named(f, new QPushButton(ImportQString(AppText("dialog.button.cancel", "Anuluj")), f),
                               "CancelButton", 784, 510, 100, 29);
    cancelButton->setAutoDefault(false);
    aid_cpp::LayOut(f, fileLabel, chooseButton, interpretationLabel, combo, preview, details, group, importButton,
                    cancelButton);

    // Not leaked: the form passed in becomes the QObject parent and deletes it.
    auto* controller = new TAtariImportDialogController(combo, details, fileLabel, preview, importButton, f, AFileName,
                                                        AData, ACandidates, APalette, std::move(AChooser));
    GuardedConnect(combo, &QComboBox::currentIndexChanged, controller, [controller] { controller->CandidateChanged(); });
    GuardedConnect(chooseButton, &QPushButton::clicked, controller, [controller] { controller->ChooseImportFile(); });
    // Import and Cancel only set the modal result; the choice itself is collected by
    // ExecuteAtariDataImportDialog after the dialog closes.
    GuardedConnect(importButton, &QPushButton::clicked, f, [f] { SetFormModalResult(*f, mrOk); });
    GuardedConnect(cancelButton, &QPushButton::clicked, f, [f] { SetFormModalResult(*f, mrCancel); });
    controller->FillCandidates();
    // The connection above does not fire for the filling, which blocks signals, so the first
    // decoding has to be asked for here.
    controller->CandidateChanged();
    ApplyAppFontToForm(f);
    return form;
}

bool ExecuteAtariDataImportDialog(QWidget* AOwner, const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                                  const TAtariBinaryImportCandidates& ACandidates, const TAtariPalette* APalette,
                                  TAtariImportFileChooser AChooser, TAtariImportChoice& AChoice,
                                  const std::function<bool(const TAtariImportChoice& AChoice, std::string& AError)>&
                                      ACheck)
{
    // One form serves all rounds of the loop, which is why the file, the reading and the
    // destination survive a refused check.
    const std::unique_ptr<QDialog> form =
        CreateAtariDataImportDialog(AOwner, AFileName, AData, ACandidates, APalette, std::move(AChooser));
    const auto* controller = form->findChild<TAtariImportDialogController*>(QStringLiteral("ImportController"));
    const auto* replace = form->findChild<QRadioButton*>(QStringLiteral("ImportDestinationReplace"));
    for (;;) {
        if (ShowModalLocalized(form.get()) != mrOk) return false;
        // Collected anew in each round and moved to AChoice only on acceptance, so on cancel or
        // after a refusal the caller's value is unchanged.
        TAtariImportChoice choice;
        if (controller == nullptr || !controller->SelectedImport(choice.FileName, choice.Data, choice.Candidate))
            return false;
        choice.ReplaceActive = replace != nullptr && replace->isChecked();
        std::string error;
        // An empty ACheck accepts any choice. Otherwise it may refuse as often as it likes, and
        // only Import with an accepted choice or leaving the dialog ends the loop.
        if (!ACheck || ACheck(choice, error)) {
            AChoice = std::move(choice);
            return true;
        }
        AppMessageDlg(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

} // namespace orvik

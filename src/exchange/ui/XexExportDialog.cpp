/*
 * Lets the user set five memory addresses and choose PMG and DLI for an Atari program. The form
 * keeps its own copy of the inputs and never edits it: Refresh and Export both start from a fresh
 * copy, fill in the typed addresses and null the pointers of parts left out. Refresh runs on the
 * user's edits and writes a status text, while Export parses strictly, runs the check build and
 * closes the form if nothing throws. The chosen layout and flags wait in public fields until
 * ExecuteXexExportDialog copies them to the caller after mrOk.
 */
#include "exchange/ui/XexExportDialog.h"

#include "exchange/XexExportPreview.h"
#include "exchange/ui/ExchangeDialogParts.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace orvik {

namespace xex_export_dialog_cpp {

// One address line: its edit box, its label, the name used in error messages and the layout field
// it fills, so building, refreshing and exporting loop over the same rows.
struct TAddressRow {
    const char* EditName;
    const char* LabelKey;
    const char* LabelText;
    const char* NameKey;
    const char* NameText; // in the strict reader's messages
    std::uint16_t TXexMemoryLayout::*Field;
};

// The order fixes the row on screen and the index into FEdits. The constructor disables FEdits[4],
// so the charset row must stay at index 4.
const std::array<TAddressRow, 5> AddressRows = {{
    {"XexCodeEdit", "xex_export.code", "Kod:", "xex_export.name.code", "Adres kodu", &TXexMemoryLayout::CodeAddress},
    {"XexDisplayListEdit", "xex_export.display_list", "Display List:", "xex_export.name.display_list",
     "Adres Display List", &TXexMemoryLayout::DisplayListAddress},
    {"XexScreenEdit", "xex_export.screen", "Ekran:", "xex_export.name.screen", "Adres ekranu",
     &TXexMemoryLayout::ScreenAddress},
    {"XexDliAddressEdit", "xex_export.dli", "DLI:", "xex_export.name.dli", "Adres DLI", &TXexMemoryLayout::DliAddress},
    {"XexCharacterSetEdit", "xex_export.charsets", "Charsety:", "xex_export.name.charsets", "Adres charsetow",
     &TXexMemoryLayout::CharacterSetAddress},
}};

// Results are passed out through the public fields, which are meant to be read once the dialog has
// closed with mrOk; a failed Export may already have changed them.
class TXexExportForm : public QDialog {
public:
    TXexExportForm(QWidget* AOwner, const TXexProgramInputs& AInputs, bool AAssemblySource);

    TXexMemoryLayout Layout;
    bool DliChosen = false;
    bool PmgChosen = false;

private:
    // Requires enabled as well as checked, so a part that is not available counts as left out
    // whatever its box shows.
    bool Chosen(const QCheckBox* ACheck) const { return ACheck->isEnabled() && ACheck->isChecked(); }
    void Refresh();
    void Export();

    // A copy of the struct, but its image, PMG and DLI pointers still refer to the caller's
    // objects.
    TXexProgramInputs FInputs;
    bool FAssemblySource;
    // Parallel to AddressRows: entry i edits the field named by row i.
    std::array<QLineEdit*, 5> FEdits{};
    QCheckBox* FPmgCheck = nullptr;
    QCheckBox* FDliCheck = nullptr;
    QLabel* FStatusLabel = nullptr;
};

TXexExportForm::TXexExportForm(QWidget* AOwner, const TXexProgramInputs& AInputs, bool AAssemblySource)
    : QDialog(AOwner, Qt::Tool), FInputs(AInputs), FAssemblySource(AAssemblySource)
{
    setObjectName(QStringLiteral("XexExportDialog"));
    setWindowTitle(Qs(AppText("xex_export.title", "Eksport XEX")));
    setFixedSize(560, 388);
    ExcludeFromLocalization(this);
    ApplyRetroPanelStyle(this);
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(FInputs.GraphicsMode);
    const int visible = XexVisibleHeight(FInputs);

    QWidget* picture = AddFormGroup(this, "XexPictureGroup", Qs(AppText("xex_export.picture", "Obraz")), 12, 6, 536, 64);
    AddFormLabel(picture, "XexModeLabel",
                 Qs(AppText("xex_export.mode", "Tryb: ") + GraphicsModeText(FInputs.GraphicsMode) +
                    (FInputs.ProportionalPixels ? AppText("xex_export.proportional", " / pixel proporcjonalny") : "")),
                 12, 20, 512);
    AddFormLabel(picture, "XexSizeLabel",
                 Qs(FInputs.Image != nullptr
                        ? AppTextFmt("xex_export.size", "Rozmiar: %dx%d, wysokosc widoczna: %d linii",
                                     {FInputs.Image->Width(), FInputs.Image->Height(), visible})
                        : AppTextFmt("xex_export.visible_height", "Wysokosc widoczna: %d linii", {visible})),
                 12, 40, 512);

    QWidget* addresses = AddFormGroup(this, "XexAddressGroup",
                                      Qs(AppText("xex_export.addresses", "Adresy pamieci")), 12, 76, 256, 178);
    for (std::size_t i = 0; i < AddressRows.size(); ++i) {
        const TAddressRow& row = AddressRows[i];
        const int top = 22 + int(i) * 30;
        // The label is made under the edit's name and renamed at once, for example to
        // XexCodeEditLabel, so that a lookup of XexCodeEdit finds the edit box.
        AddFormLabel(addresses, row.EditName, Qs(AppText(row.LabelKey, row.LabelText)), 12, top + 3, 110)
            ->setObjectName(QString::fromLatin1(row.EditName) + "Label");
        FEdits[i] = AddFormEdit(addresses, row.EditName, Qs(FormatXexAddress(FInputs.Layout.*row.Field)), 126, top, 116);
    }
    // Disabled outside character modes, yet Refresh and Export still parse its text, so the
    // starting address must be valid there too.
    FEdits[4]->setEnabled(info.CharacterMode);

    QWidget* content = AddFormGroup(this, "XexContentGroup", Qs(AppText("xex_export.content", "Zawartosc")), 280, 76,
                                    268, 178);
    const bool pmg = XexPmgAvailable(FInputs.PmgDocument);
    FPmgCheck = AddFormCheck(content, "XexPmgCheck", Qs(AppText("xex_export.pmg_check", "Eksportuj PMG")), 12, 22, 244,
                             pmg);
    FPmgCheck->setEnabled(pmg);
    const bool dli = XexDliAvailable(FInputs.DliProgram, visible);
    FDliCheck = AddFormCheck(content, "XexDliCheck", Qs(AppText("xex_export.dli_check", "Eksportuj DLI")), 12, 48, 244,
                             dli);
    FDliCheck->setEnabled(dli);
    // The base page times 256 is the address: page 128 gives 32768, shown as $8000. The document
    // is dereferenced just when pmg is true, so XexPmgAvailable has to be false for a null
    // document.
    const std::string pmgLine =
        pmg ? AppTextFmt("xex_export.pmg_line", "PMG: $%4.4x, %s",
                         {int(FInputs.PmgDocument->BasePage()) * 256,
                          FInputs.PmgDocument->Resolution() == TPmgResolution::pmrSingleLine ? "single-line"
                                                                                           : "double-line"})
            : AppText("xex_export.pmg_none", "PMG: brak danych do eksportu");
    AddFormLabel(content, "XexPmgLabel", Qs(pmgLine), 12, 78, 244);
    std::string note;
    // Tested before the general character mode note, which would otherwise hide the message that
    // charset changes need DLI.
    if (XexCharacterSetsChange(FInputs))
        note = AppText("xex_export.note.charset_dli",
                       "Zmiany charsetow wymagaja DLI i beda eksportowane niezaleznie od checkboxa DLI.");
    else if (info.CharacterMode)
        note = AppText("xex_export.note.charsets", "Charsety beda zapisane jako osobny segment XEX.");
    else
        note = AppText("xex_export.note.quick", "PMG i DLI mozna pominac dla szybkiego podgladu obrazu.");
    auto* noteLabel = AddFormLabel(content, "XexNoteLabel", Qs(note), 12, 104, 244);
    noteLabel->setWordWrap(true);
    noteLabel->setFixedHeight(64);
    noteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* status = Own(this, new QWidget(this));
    status->setObjectName(QStringLiteral("XexStatusPanel"));
    status->setGeometry(12, 262, 536, 76);
    ApplyRetroPanelStyle(status);
    QPalette palette = status->palette();
    palette.setColor(QPalette::Window, QColor(0x28, 0x28, 0x28));
    status->setPalette(palette);
    FStatusLabel = AddFormLabel(status, "XexStatusLabel",
                                Qs(AppText("xex_export.preview.initial", "Gotowe do eksportu. Konflikty segmentow "
                                                                         "beda sprawdzone po kliknieciu Eksportuj.")),
                                8, 6, 520);
    FStatusLabel->setWordWrap(true);
    FStatusLabel->setFixedHeight(64);
    FStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Carries result 0 where Cancel carries mrCancel: the click goes to Export, which sets mrOk
    // itself once the checks have passed.
    AddFormButton(*this, this, "XexExportButton", Qs(AppText("xex_export.export", "Eksportuj")), 356, 350, 96, 0, true);
    AddFormButton(*this, this, "XexCancelButton", Qs(AppText("common.cancel", "Anuluj")), 460, 350, 88, mrCancel);
    GuardedConnect(findChild<QPushButton*>("XexExportButton"), &QPushButton::clicked, this, [this] { Export(); });

    // Only the user's typing and clicks rebuild; the values above were set before these exist.
    for (QLineEdit* edit : FEdits) GuardedConnect(edit, &QLineEdit::textEdited, this, [this] { Refresh(); });
    GuardedConnect(FPmgCheck, &QCheckBox::clicked, this, [this] { Refresh(); });
    GuardedConnect(FDliCheck, &QCheckBox::clicked, this, [this] { Refresh(); });
    FinishExchangeForm(*this);
    Refresh();
}

// Previews the current choices without touching the result fields. The lenient parser returns an
// empty value for text it cannot read, which is normal while an address is half typed, so a hint
// in the status line takes the place of an error box.
void TXexExportForm::Refresh()
{
    TXexProgramInputs inputs = FInputs;
    for (std::size_t i = 0; i < AddressRows.size(); ++i) {
        const auto value = ParseXexAddressLenient(FEdits[i]->text().toStdString());
        if (!value) {
            FStatusLabel->setText(Qs(AppText("xex_export.preview.invalid_address",
                                             "Podaj poprawne adresy, aby przeliczyc wynik eksportu.")));
            return;
        }
        inputs.Layout.*AddressRows[i].Field = *value;
    }
    // A null pointer is how a part is left out of the program.
    if (!Chosen(FPmgCheck)) inputs.PmgDocument = nullptr;
    if (!Chosen(FDliCheck)) inputs.DliProgram = nullptr;
    FStatusLabel->setText(Qs(XexExportPreviewStatus(inputs, FAssemblySource)));
}

// Strict counterpart of Refresh: a bad address throws, and so does a failed check build. Both land
// in one handler that shows the message and returns, so the dialog stays open with the typed
// values.
void TXexExportForm::Export()
{
    try {
        TXexProgramInputs inputs = FInputs;
        for (std::size_t i = 0; i < AddressRows.size(); ++i)
            inputs.Layout.*AddressRows[i].Field = ParseXexAddressStrict(
                FEdits[i]->text().toStdString(), AppText(AddressRows[i].NameKey, AddressRows[i].NameText));
        // Stored before the check build can fail, which does no harm because the caller reads
        // these fields after mrOk.
        Layout = inputs.Layout;
        PmgChosen = Chosen(FPmgCheck);
        DliChosen = Chosen(FDliCheck);
        if (!PmgChosen) inputs.PmgDocument = nullptr;
        if (!DliChosen) inputs.DliProgram = nullptr;
        // Must come after the pointers are nulled, or it would test parts the user left out.
        CheckXexBuild(inputs);
    } catch (const std::exception& error) {
        AppMessageDlg(error.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    SetFormModalResult(*this, mrOk);
}

} // namespace xex_export_dialog_cpp

using namespace xex_export_dialog_cpp;

std::unique_ptr<QDialog> CreateXexExportDialog(QWidget* AOwner, const TXexProgramInputs& AInputs,
                                               bool AAssemblySource)
{
    return std::make_unique<TXexExportForm>(AOwner, AInputs, AAssemblySource);
}

bool ExecuteXexExportDialog(QWidget* AOwner, TXexProgramInputs& AInputs, bool AAssemblySource, bool& ADliChosen,
                            bool& APmgChosen)
{
    // Cleared up front so that both read false after Cancel; AInputs.Layout keeps the caller's
    // addresses in that case.
    ADliChosen = APmgChosen = false;
    std::unique_ptr<QDialog> form = CreateXexExportDialog(AOwner, AInputs, AAssemblySource);
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    // Valid because CreateXexExportDialog makes a TXexExportForm and nothing else.
    const auto* xex = static_cast<TXexExportForm*>(form.get());
    AInputs.Layout = xex->Layout;
    ADliChosen = xex->DliChosen;
    APmgChosen = xex->PmgChosen;
    return true;
}

} // namespace orvik

// The studio's picture import, PNG and raw byte export and source export.
#include "characters/ui/CharacterStudioExchange.h"

#include "characters/CharacterBlockExchange.h"
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"
#include "exchange/ui/ExchangeDialogParts.h"
#include "platform/AppText.h"
#include "platform/TextFiles.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/SettingsFile.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace orvik {

namespace character_studio_exchange_cpp {

// The one holder of the file chooser, returned by reference so that SetCharacterStudioFileChooser
// can assign to the same object ChooseFile reads.
TCharacterStudioChooseFile& FileChooser()
{
    // Built on the first call, so a chooser may be set early in the program without depending on
    // the order in which globals of other files are built. It starts as an empty function.
    static TCharacterStudioChooseFile chooser;
    return chooser;
}

// Gives an empty name when no chooser is set. The commands take an empty name as a cancelled
// choice, so without a chooser they end quietly and neither read nor write a picture or an export.
std::string ChooseFile(const TCharacterStudioFileRequest& ARequest)
{
    const TCharacterStudioChooseFile& chooser = FileChooser();
    return chooser ? chooser(ARequest) : std::string();
}

// A setting that cannot be written stays as it was; the command itself goes on.
void WriteSettings(std::string_view ASection, const std::vector<std::pair<std::string, std::string>>& AValues)
{
    try {
        WriteCharacterStudioSettings(SettingsFilePath(), ASection, AValues);
    } catch (const std::exception&) {
    }
}

// The controls below are kept out of localization, so their texts come from here, looked up once
// when the control is built.
QString Text(const char* AKey, const char* ADefault) { return QString::fromStdString(AppText(AKey, ADefault)); }

// Copies the edit document's tiles in the order of its selection, so the byte and source exports
// include edits not yet committed. A pixel selection plays no part: whole characters are taken.
TCharacterTileArray WorkingTiles(const TCharacterEditDocument& ADocument)
{
    TCharacterTileArray tiles;
    tiles.reserve(static_cast<std::size_t>(ADocument.SelectionCount()));
    for (int i = 0; i < ADocument.SelectionCount(); ++i) tiles.push_back(ADocument.GetTile(i));
    return tiles;
}

} // namespace character_studio_exchange_cpp

using namespace character_studio_exchange_cpp;

// Replaces the chooser for later commands. An empty function brings back the state in which each
// choice counts as cancelled.
void SetCharacterStudioFileChooser(TCharacterStudioChooseFile AChooser) { FileChooser() = std::move(AChooser); }

// Builds the popup without showing it. A click on a button closes it with one of the
// CharacterStudioExchange codes, and ShowExchangePopup then finds the combos by object name, so
// those names must stay the same in both places.
std::unique_ptr<TRetroPopupForm> CreateCharacterStudioExchangePopup(QWidget* AOwner,
                                                                    const TCharacterStudioImportSettings& ASettings)
{
    std::unique_ptr<TRetroPopupForm> popup(new TRetroPopupForm(AOwner));
    TRetroPopupForm* form = popup.get();
    form->setObjectName(QStringLiteral("CharacterStudioExchangePopupForm"));
    ExcludeFromLocalization(form);
    PreparePopupForm(*form, Text("character_studio.exchange.title", "Import i eksport"), 330, 282, false);

    // One labelled combo. Items pairs a text key with its default text, and Selected is an index
    // into Items taken straight from the settings.
    struct TList {
        const char* LabelName;
        const char* LabelKey;
        const char* LabelText;
        const char* Name;
        int Top;
        std::vector<std::pair<const char*, const char*>> Items;
        int Selected;
    };
    // The order of the items is part of the settings format: the chosen index is saved, and
    // ImportImage casts the scale and dither indexes to their enums. The third scale entry, for
    // example, is saved as 2 and becomes the TPcImageScaleMode of value 2, so moving an entry
    // changes both old settings and the import.
    const TList lists[] = {
        {"CharacterStudioImportScaleLabel", "character_studio.import.scale", "Skalowanie",
         "CharacterStudioImportScaleCombo", 9,
         {{"character_studio.import.scale_stretch", "Rozciagnij"},
          {"character_studio.import.scale_fit", "Dopasuj"},
          {"character_studio.import.scale_fill", "Wypelnij i przytnij"}},
         ASettings.ScaleMode},
        {"CharacterStudioImportDitherLabel", "character_studio.import.dither", "Dithering",
         "CharacterStudioImportDitherCombo", 47,
         {{"character_studio.import.dither_none", "Bez ditheringu"},
          {"character_studio.import.dither_bayer", "Bayer"},
          {"character_studio.import.dither_fs", "Floyd-Steinberg"}},
         ASettings.DitherMode},
        {"CharacterStudioExportPngModeLabel", "character_studio.export.png_mode", "Proporcje PNG",
         "CharacterStudioExportPngModeCombo", 85,
         {{"character_studio.export.png_atari", "Proporcje Atari"},
          {"character_studio.export.png_square", "Kwadratowe piksele"}},
         ASettings.PngPixelMode},
    };
    for (const TList& list : lists) {
        // The label sits 4 pixels below the combo's top to line up with its text: the dithering
        // row has its combo at 47 and its label at 51.
        QLabel* label = AddFormLabel(form, list.LabelName, Text(list.LabelKey, list.LabelText), 12, list.Top + 4, 108);
        label->setFixedHeight(20);
        QComboBox* combo = AddFormCombo(form, list.Name, {}, 124, list.Top, 194);
        for (const auto& [key, text] : list.Items) combo->addItem(Text(key, text));
        // Has to follow the items, because Qt cannot select an index in a combo that is still
        // empty.
        combo->setCurrentIndex(list.Selected);
    }

    struct TButton {
        const char* Name;
        const char* Key;
        const char* Text;
        int Top;
        int Result;
    };
    // The Result codes of the four buttons must lie between CharacterStudioExchangeImport and
    // CharacterStudioExchangeSource, since ShowExchangePopup drops a result outside that range as
    // a cancelled popup.
    const TButton buttons[] = {
        {"CharacterStudioImportButton", "character_studio.import.button", "Wczytaj obraz...", 125,
         CharacterStudioExchangeImport},
        {"CharacterStudioExportPngButton", "character_studio.export.png_button", "Zapisz PNG...", 161,
         CharacterStudioExchangePng},
        {"CharacterStudioExportRawButton", "character_studio.export.raw_button", "Zapisz surowe bajty...", 197,
         CharacterStudioExchangeRaw},
        {"CharacterStudioExportSourceButton", "character_studio.export.source_button", "Eksportuj kod zrodlowy...",
         233, CharacterStudioExchangeSource},
    };
    for (const TButton& b : buttons) {
        auto* button = Own(form, new QPushButton(Text(b.Key, b.Text), form));
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setGeometry(124, b.Top, 194, 28);
        ExcludeFromLocalization(button);
        ApplyRetroControlStyle(button);
        // Import alone is the default button. Auto-default is turned off on the others too, as a
        // Qt dialog would otherwise let a focused button take over the Enter key.
        const bool importButton = b.Result == CharacterStudioExchangeImport;
        button->setDefault(importButton);
        button->setAutoDefault(importButton);
        // The result is captured by value because the buttons array is gone by the time of a
        // click. With the form as context, the connection ends together with the form.
        GuardedConnect(button, &QPushButton::clicked, form, [form, result = b.Result] { form->SetModalResult(result); });
    }
    ApplyAppFontToForm(form);
    return popup;
}

// ---- source export dialog ----

TCharacterStudioSourceExportForm::TCharacterStudioSourceExportForm(QWidget* AOwner, const std::string& AIdentifier,
                                                                   const TAtariSourceExportOptions& AOptions,
                                                                   bool AProportionalPixels,
                                                                   TAtariGraphicsMode AGraphicsMode,
                                                                   const TCharacterTileArray& ATiles)
    : QDialog(AOwner, Qt::Tool), FTiles(ATiles), FGraphicsMode(AGraphicsMode),
      FProportionalPixels(AProportionalPixels), FOptions(AOptions)
{
    // The studio has only characters to offer, so the contents are fixed here whatever the
    // caller's options say.
    FOptions.Contents = TAtariSourceContents{TAtariSourceContent::ascCharacterSets};
    setObjectName(QStringLiteral("CharacterStudioSourceExportForm"));
    setWindowTitle(Text("character_studio.source.title", "Eksport kodu zrodlowego"));
    ExcludeFromLocalization(this);
    ApplyRetroPanelStyle(this);
    resize(720, 560);
    setMinimumSize(620, 460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* options = Own(this, new QWidget(this));
    options->setObjectName(QStringLiteral("CharacterStudioSourceOptionsPanel"));
    options->setFixedHeight(82);
    ApplyRetroPanelStyle(options);
    layout->addWidget(options);
    AddFormLabel(options, "CharacterStudioSourceLanguageLabel", Text("character_studio.source.language", "Jezyk"), 12,
                 12, 72);
    FLanguageCombo = AddFormCombo(options, "CharacterStudioSourceLanguageCombo",
                                  {QStringLiteral("MADS"), QStringLiteral("FastBasic"), QStringLiteral("MAD Pascal")},
                                  88, 8, 132);
    // The combo index is the numeric value of TAtariSourceLanguage, here and in OptionsChanged, so
    // the three names above must keep the order of the enum.
    FLanguageCombo->setCurrentIndex(static_cast<int>(FOptions.Language));
    // A label wider than its place (another font or language) pushes its control to the right.
    const auto after = [](const QLabel* ALabel, int ALeft) { return std::max(ALeft, ALabel->x() + ALabel->width() + 6); };
    const QLabel* identifierLabel = AddFormLabel(options, "CharacterStudioSourceIdentifierLabel",
                                                 Text("character_studio.source.identifier", "Identyfikator"), 236, 12);
    // The starting name goes through AtariSourceIdentifier, while later typing is left as typed.
    // The left edge is 324 unless the label needs more: a label at 236 that is 100 wide gives 236
    // + 100 + 6 = 342, one that is 60 wide gives 302 and the edit stays at 324.
    FIdentifierEdit = AddFormEdit(options, "CharacterStudioSourceIdentifierEdit",
                                  QString::fromStdString(AtariSourceIdentifier(AIdentifier)),
                                  after(identifierLabel, 324), 8, 180);
    FIdentifierEdit->setFixedHeight(24);
    AddFormLabel(options, "CharacterStudioSourceNumberFormatLabel",
                 Text("character_studio.source.number_format", "Liczby"), 12, 50, 72);
    FNumberFormatCombo = AddFormCombo(options, "CharacterStudioSourceNumberFormatCombo",
                                      {Text("character_studio.source.hexadecimal", "Szesnastkowe"),
                                       Text("character_studio.source.decimal", "Dziesietne")},
                                      88, 46, 132);
    // As with the language, the index stands for the enum value, so hexadecimal must stay first if
    // the enum has it first.
    FNumberFormatCombo->setCurrentIndex(static_cast<int>(FOptions.NumberFormat));
    const QLabel* bytesLabel = AddFormLabel(options, "CharacterStudioSourceBytesPerLineLabel",
                                            Text("character_studio.source.bytes_per_line", "Bajtow w wierszu"), 236, 50);
    FBytesPerLineCombo =
        AddFormCombo(options, "CharacterStudioSourceBytesPerLineCombo", {}, after(bytesLabel, 354), 46, 72);
    for (const std::int32_t entry : CharacterStudioBytesPerLineEntries) FBytesPerLineCombo->addItem(QString::number(entry));
    FBytesPerLineCombo->setCurrentIndex(CharacterStudioBytesPerLineIndex(FOptions.BytesPerLine));
    // Reads the number back from the list entry now selected, so that a stored value missing from
    // the list cannot stay in the options while the combo shows another one.
    FOptions.BytesPerLine = CharacterStudioBytesPerLineEntries[static_cast<std::size_t>(FBytesPerLineCombo->currentIndex())];

    FPreviewMemo = Own(this, new QPlainTextEdit(this));
    FPreviewMemo->setObjectName(QStringLiteral("CharacterStudioSourcePreviewMemo"));
    FPreviewMemo->setReadOnly(true);
    FPreviewMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FPreviewMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FPreviewMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ExcludeFromLocalization(FPreviewMemo);
    ApplyRetroControlStyle(FPreviewMemo);
    // The preview alone has a stretch factor; the panels above and below have fixed heights, so
    // resizing the dialog gives the extra height to the text.
    layout->addWidget(FPreviewMemo, 1);

    auto* buttons = Own(this, new QWidget(this));
    buttons->setObjectName(QStringLiteral("CharacterStudioSourceButtonPanel"));
    buttons->setFixedHeight(48);
    ApplyRetroPanelStyle(buttons);
    layout->addWidget(buttons);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 8, 12, 12);
    row->setSpacing(8);
    row->addStretch(1);
    FExportButton = AddFormButton(*this, buttons, "CharacterStudioSourceExportButton",
                                  Text("character_studio.source.export", "Eksportuj..."), 0, 0, 92, mrOk, true);
    FExportButton->setFixedSize(92, 28);
    row->addWidget(FExportButton, 0, Qt::AlignTop);
    QPushButton* cancel = AddFormButton(*this, buttons, "CharacterStudioSourceCancelButton",
                                        Text("common.cancel", "Anuluj"), 0, 0, 88, mrCancel);
    cancel->setFixedSize(88, 28);
    row->addWidget(cancel, 0, Qt::AlignTop);

    // Only the user's edits reach the options; the values set above fire nothing yet.
    GuardedConnect(FLanguageCombo, &QComboBox::activated, this, [this] { OptionsChanged(); });
    GuardedConnect(FNumberFormatCombo, &QComboBox::activated, this, [this] { OptionsChanged(); });
    GuardedConnect(FBytesPerLineCombo, &QComboBox::activated, this, [this] { OptionsChanged(); });
    // The identifier is not part of FOptions but is read from the edit whenever it is needed, so
    // typing goes straight to the preview.
    GuardedConnect(FIdentifierEdit, &QLineEdit::textEdited, this, [this] { UpdatePreview(); });
    ApplyAppFontToForm(this);
    // Nothing has fired so far, so this call makes the first preview and sets the first state of
    // the export button.
    UpdatePreview();
}

// The name without blanks at its ends. The exported source, the saved setting and the suggested
// file name all take it from here and therefore agree.
std::string TCharacterStudioSourceExportForm::BaseIdentifier() const
{
    return std::string(TrimBlanks(FIdentifierEdit->text().toStdString()));
}

// Built anew on each call from the current identifier, so ExportSource gets the name as it stood
// when the dialog was closed.
TAtariSourceDocument TCharacterStudioSourceExportForm::SourceDocument() const
{
    return ExportCharacterSource(FTiles, FGraphicsMode, FProportionalPixels, BaseIdentifier());
}

void TCharacterStudioSourceExportForm::OptionsChanged()
{
    // An index of -1 means no selection; the option then keeps its last value instead of becoming
    // an invalid enum value.
    if (FLanguageCombo->currentIndex() >= 0)
        FOptions.Language = static_cast<TAtariSourceLanguage>(FLanguageCombo->currentIndex());
    if (FNumberFormatCombo->currentIndex() >= 0)
        FOptions.NumberFormat = static_cast<TAtariSourceNumberFormat>(FNumberFormatCombo->currentIndex());
    // The combo's text is the number itself: "8" gives 8, and text that is not a number falls back
    // to 16.
    bool number = false;
    const int bytes = FBytesPerLineCombo->currentText().toInt(&number);
    FOptions.BytesPerLine = number ? bytes : 16;
    UpdatePreview();
}

void TCharacterStudioSourceExportForm::UpdatePreview()
{
    const TCharacterStudioSourcePreview preview = BuildCharacterStudioSourcePreview(
        FTiles, FGraphicsMode, FProportionalPixels, FIdentifierEdit->text().toStdString(), FOptions);
    // Set before the early return below, so the button follows the input even when the preview
    // text stays the same.
    FExportButton->setEnabled(preview.ExportEnabled);
    const QString text = QString::fromStdString(preview.Text);
    // Setting the same text again would throw away the reader's scroll position and text
    // selection.
    if (FPreviewMemo->toPlainText() == text) return;
    FPreviewMemo->setPlainText(text);
    FPreviewMemo->moveCursor(QTextCursor::Start);
}

// ---- the studio's commands ----

void TCharacterStudioEvents::ExchangeButtonClick(QToolButton* ASender)
{
    if (IconButtonClickHandled(ASender)) return;
    // The popup and the command chosen in it run inside this call, so an unreadable picture or a
    // failed write ends up in one error box here.
    try {
        ShowExchangePopup(ASender);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

// Runs the popup, reads its lists, saves them, asks for a file and then carries out the command. A
// cancelled popup saves nothing, but once a button is pressed the list choices are saved even if
// the file choice is then cancelled.
void TCharacterStudioEvents::ShowExchangePopup(QWidget* AAnchor)
{
    const TCharacterStudioImportSettings settings = ReadCharacterStudioImportSettings(SettingsFilePath());
    std::unique_ptr<TRetroPopupForm> popup =
        CreateCharacterStudioExchangePopup(AAnchor != nullptr ? AAnchor->window() : FForm, settings);
    const TModalResult result = RunPopupModal(*popup, AAnchor);
    if (result < CharacterStudioExchangeImport || result > CharacterStudioExchangeSource) return;
    // A combo that is not found counts as its first entry.
    const auto listIndex = [&](const char* AName) {
        const auto* combo = popup->findChild<QComboBox*>(QString::fromLatin1(AName));
        return combo != nullptr ? combo->currentIndex() : 0;
    };
    const int scale = listIndex("CharacterStudioImportScaleCombo");
    const int dither = listIndex("CharacterStudioImportDitherCombo");
    const bool square = listIndex("CharacterStudioExportPngModeCombo") == 1;
    // The lists must be read before this point, because listIndex looks into the popup. Destroying
    // it here keeps it off the screen while the file choice and the command run.
    popup.reset();
    WriteSettings(CharacterStudioImportSection, {{"scale_mode", std::to_string(scale)},
                                                 {"dither_mode", std::to_string(dither)},
                                                 {"png_pixel_mode", square ? "1" : "0"}});

    TCharacterStudioFileRequest request;
    switch (result) {
    case CharacterStudioExchangeImport: {
        request.Kind = TCharacterStudioFileKind::csfImageOpen;
        request.TitleKey = "character_studio.import.dialog_title";
        request.Context = "character_studio.image.open";
        request.InitialDirectory = settings.LastDirectory;
        const std::string file = ChooseFile(request);
        if (file.empty()) return;
        // Saved before the import, so the folder is remembered even when the picture turns out to
        // be unreadable.
        WriteSettings(CharacterStudioImportSection, {{"last_directory", CharacterStudioFileFolder(file)}});
        ImportImage(file, dither, scale);
        return;
    }
    case CharacterStudioExchangePng:
    case CharacterStudioExchangeRaw: {
        const bool png = result == CharacterStudioExchangePng;
        request.Kind = png ? TCharacterStudioFileKind::csfPngSave : TCharacterStudioFileKind::csfRawSave;
        request.TitleKey = png ? "character_studio.export.png_title" : "character_studio.export.raw_title";
        request.Context = png ? "character_studio.png.save" : "character_studio.raw.save";
        request.InitialDirectory = settings.LastExportDirectory;
        request.SuggestedName = png ? "characters.png" : "characters.fnt";
        request.DefaultExtension = png ? "png" : "fnt";
        const std::string file = ChooseFile(request);
        if (file.empty()) return;
        if (png)
            ExportPng(file, square);
        else
            ExportRawBytes(file);
        // Reached only when the export did not throw, so a folder that could not be written to is
        // not remembered.
        WriteSettings(CharacterStudioImportSection, {{"last_export_directory", CharacterStudioFileFolder(file)}});
        return;
    }
    default: ExportSource(); return;
    }
}

// Replaces the pixels of the operation rectangle in the edit document with the picture, as one
// undo step. An empty rectangle ends the command before the picture is opened.
void TCharacterStudioEvents::ImportImage(const std::string& AFileName, int ADitherMode, int AScaleMode)
{
    const TRect rect = OperationRect();
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    // The picture is converted to the size of the rectangle before the history step begins, so a
    // bad file leaves the history untouched. For a rectangle 16 wide and 8 high at (8, 0), a 16 by
    // 8 block is requested and pasted at (8, 0).
    const std::unique_ptr<TCharacterPixelBlock> block = ImportCharacterBlockImage(
        AFileName, FPalette, FEditDocument->GraphicsMode(), FColorRegisters, FCharacterAttribute, FProportionalPixels,
        rect.Width(), rect.Height(), static_cast<TPcImageDitherMode>(ADitherMode),
        static_cast<TPcImageScaleMode>(AScaleMode));
    // A step once begun must be either ended or cancelled. A failed paste cancels it and passes
    // the error on to the caller for display.
    BeginHistoryStep();
    try {
        FEditDocument->PasteBlock(block.get(), rect.Left, rect.Top);
    } catch (...) {
        CancelHistoryStep();
        throw;
    }
    EndHistoryStep();
}

void TCharacterStudioEvents::ExportPng(const std::string& AFileName, bool ASquarePixels)
{
    // Takes the pixels from the edit document, so uncommitted edits are in the picture, limited to
    // the operation rectangle.
    const std::unique_ptr<TCharacterPixelBlock> block = FEditDocument->CaptureRect(OperationRect());
    const std::array<TColor, 4> colors = ModeColors();
    // The Atari proportions chosen in the popup matter only while FProportionalPixels is off; when
    // it is on, true is passed for either choice.
    ExportCharacterBlockPng(AFileName, block.get(), colors, FEditDocument->GraphicsMode(),
                            ASquarePixels || FProportionalPixels);
}

void TCharacterStudioEvents::ExportRawBytes(const std::string& AFileName)
{
    ExportCharacterBytes(AFileName, WorkingTiles(*FEditDocument));
}

void TCharacterStudioEvents::ExportSource()
{
    const TCharacterStudioSourceSettings settings = ReadCharacterStudioSourceSettings(SettingsFilePath());
    TCharacterStudioSourceExportForm form(FForm, settings.Identifier, settings.Options, FProportionalPixels,
                                          FEditDocument->GraphicsMode(), WorkingTiles(*FEditDocument));
    // A cancelled dialog leaves the saved options as they were. After OK they are saved even if no
    // file is chosen next.
    if (ShowModalLocalized(&form) != mrOk) return;
    const TAtariSourceExportOptions options = form.Options();
    const std::string identifier = form.BaseIdentifier();
    // Language and number format are saved as enum numbers, so renumbering either enum would
    // change the meaning of existing settings.
    WriteSettings(CharacterStudioSourceExportSection,
                  {{"language", std::to_string(static_cast<int>(options.Language))},
                   {"number_format", std::to_string(static_cast<int>(options.NumberFormat))},
                   {"bytes_per_line", std::to_string(options.BytesPerLine)},
                   {"identifier", identifier}});

    TCharacterStudioFileRequest request;
    request.Kind = TCharacterStudioFileKind::csfSourceSave;
    request.Language = options.Language;
    request.TitleKey = "character_studio.source.save_title";
    request.Context = "character_studio.source.save";
    request.InitialDirectory = settings.LastDirectory;
    request.SuggestedName = CharacterStudioSourceFileName(identifier, options.Language);
    request.DefaultExtension = std::string(CharacterStudioSourceExtension(options.Language));
    const std::string file = ChooseFile(request);
    if (file.empty()) return;
    // The form is a local object and outlives its modal run, so its identifier can still be read
    // here. An error skips the line below and leaves the remembered folder alone.
    WriteAtariSourceFile(file, form.SourceDocument(), options);
    WriteSettings(CharacterStudioSourceExportSection, {{"last_directory", CharacterStudioFileFolder(file)}});
}

} // namespace orvik

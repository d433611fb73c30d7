/*
 * Builds the option dialogs of three exports and turns the user's choices into option values. The
 * Create functions place controls at fixed pixel positions with texts looked up through AppText;
 * the Execute functions show the form modally and, once it closes with mrOk, read the controls
 * back by object name. The two halves are tied by those names and by the order of combo items,
 * since indexes are what gets decoded. For the world map, one pair of checkbox tables drives both
 * halves. Cancel returns false before a control is read.
 */
#include "exchange/ui/TileExportDialogs.h"

#include "exchange/ui/ExchangeDialogParts.h"
#include "platform/AppText.h"
#include "shell/ui/FormLocalizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

#include <span>

namespace orvik {

namespace tile_export_dialogs_cpp {

QString OkText() { return Qs(AppText("dialog.button.ok", "OK")); }
QString CancelText() { return Qs(AppText("common.cancel", "Anuluj")); }

// The item order is a contract with CellFormatOfItem, which decodes the index. The flat index
// comes last, so leaving it out does not shift the other two.
QComboBox* AddCellFormatCombo(QDialog& AForm, bool AWithFlatIndex)
{
    AddFormLabel(&AForm, "CellFormatLabel", Qs(AppText("tile_export.cell_format", "Format komorki:")), 12, 16, 120);
    auto* combo = AddFormCombo(&AForm, "CellFormatCombo",
                               {Qs(AppText("tile_export.format.charset_word", "Charset (16-bit LE) + bajt ekranu")),
                                Qs(AppText("tile_export.format.screen_byte", "Bajt ekranu (jeden charset)"))},
                               140, 12, 268);
    if (AWithFlatIndex) combo->addItem(Qs(AppText("tile_export.format.flat_index", "Plaski indeks znaku (16-bit LE)")));
    return combo;
}

// Index 0 and anything unlisted, including the -1 Qt gives for no current item, become the charset
// and screen byte format.
TCharacterCellExportFormat CellFormatOfItem(int AIndex)
{
    if (AIndex == 1) return TCharacterCellExportFormat::cefScreenByte;
    if (AIndex == 2) return TCharacterCellExportFormat::cefFlatIndex16;
    return TCharacterCellExportFormat::cefCharsetAndScreenByte;
}

// Places the buttons from the form's right edge, so the form must have its width by now. At width
// 420 right is 408: OK covers 228 to 318 and Cancel 324 to 408, with 6 pixels between them.
void AddOkCancel(QDialog& AForm, int ATop, const QString& AOkText = OkText())
{
    const int right = AForm.width() - 12;
    AddFormButton(AForm, &AForm, "OkButton", AOkText, right - 180, ATop, 90, mrOk, true);
    AddFormButton(AForm, &AForm, "CancelButton", CancelText(), right - 84, ATop, 84, mrCancel);
}

// Ties one checkbox to one option through a pointer to member, so the same row sets the box when
// the dialog is built and reads it back after OK.
struct TWorldCheck {
    const char* Name;
    const char* Key;
    const char* Text;
    bool TWorldMapExportOptions::*Field;
};

// Kept apart from the second table because the character data combo is placed between them.
const TWorldCheck WorldChecksBeforeFormat[] = {
    {"SplitScreenFilesCheck", "world_export.split_screens", "Rozdziel uzyte ekrany do plikow .orvscreen",
     &TWorldMapExportOptions::SplitScreenFiles},
    {"ScreenDataCheck", "world_export.screen_data", "Bitmapy lub dane znakowe ekranow",
     &TWorldMapExportOptions::ScreenData},
};
const TWorldCheck WorldChecksAfterFormat[] = {
    {"CharacterSetsCheck", "world_export.charsets", "Charsety ekranow znakowych",
     &TWorldMapExportOptions::CharacterSets},
    {"DliProgramsCheck", "world_export.dli", "Programy DLI", &TWorldMapExportOptions::DliPrograms},
    {"PmgDataCheck", "world_export.pmg", "Dane PMG", &TWorldMapExportOptions::PmgData},
    {"MetadataCheck", "world_export.metadata", "Metadane mapy i ekranow", &TWorldMapExportOptions::Metadata},
    {"FlatPngCheck", "world_export.flat_png", "Plaski podglad PNG calej mapy", &TWorldMapExportOptions::FlatPng},
};

} // namespace tile_export_dialogs_cpp

using namespace tile_export_dialogs_cpp;

std::unique_ptr<QDialog> CreateTileSetExportDialog(QWidget* AOwner, TCharacterCellExportFormat AFormat)
{
    auto form = CreateExchangeForm(AOwner, "TileSetExportDialog",
                                   Qs(AppText("tile_export.tileset.title", "Eksport tilesetu")), 420, 112);
    // The combo has two items here, so cefFlatIndex16 falls back to item 0 rather than to an index
    // that does not exist.
    AddCellFormatCombo(*form, false)->setCurrentIndex(AFormat == TCharacterCellExportFormat::cefScreenByte ? 1 : 0);
    AddOkCancel(*form, 74);
    FinishExchangeForm(*form);
    return form;
}

bool ExecuteTileSetExportDialog(QWidget* AOwner, TCharacterCellExportFormat& AFormat)
{
    auto form = CreateTileSetExportDialog(AOwner, AFormat);
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    // The dialog is closed but still owned by form, so its controls can be read.
    AFormat = CellFormatOfItem(form->findChild<QComboBox*>("CellFormatCombo")->currentIndex());
    return true;
}

std::unique_ptr<QDialog> CreateTileMapExportDialog(QWidget* AOwner, bool AHasSelection, const TRect& ASelection)
{
    auto form = CreateExchangeForm(AOwner, "TileMapExportDialog",
                                   Qs(AppText("tile_export.map.title", "Eksport ekranu/mapy")), 420, 192);
    AddCellFormatCombo(*form, true);
    AddFormLabel(form.get(), "OrderLabel", Qs(AppText("tile_export.order", "Kolejnosc:")), 12, 54, 120);
    AddFormCombo(form.get(), "OrderCombo",
                 {Qs(AppText("tile_export.order.rows", "Wierszami")),
                  Qs(AppText("tile_export.order.columns", "Kolumnami"))},
                 140, 50, 268);
    AddFormLabel(form.get(), "AreaLabel", Qs(AppText("tile_export.area", "Zakres:")), 12, 92, 120);
    auto* area = AddFormCombo(form.get(), "AreaCombo", {Qs(AppText("tile_export.area.whole", "Cala mapa"))}, 140, 88,
                              268);
    // Added second, so index 1 exists just when there is a selection.
    if (AHasSelection)
        area->addItem(Qs(AppTextFmt("tile_export.area.selection", "Zaznaczenie (%dx%d)",
                                    {ASelection.Width(), ASelection.Height()})));
    AddOkCancel(*form, 154);
    FinishExchangeForm(*form);
    return form;
}

bool ExecuteTileMapExportDialog(QWidget* AOwner, bool AHasSelection, const TRect& ASelection,
                                TTileMapExportOptions& AOptions)
{
    auto form = CreateTileMapExportDialog(AOwner, AHasSelection, ASelection);
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    // Drops whatever the caller had, including an old Area. This comes after the Cancel check, so
    // Cancel leaves AOptions as it was.
    AOptions = TTileMapExportOptions{};
    AOptions.Format = CellFormatOfItem(form->findChild<QComboBox*>("CellFormatCombo")->currentIndex());
    AOptions.ColumnOrder = form->findChild<QComboBox*>("OrderCombo")->currentIndex() == 1;
    if (AHasSelection && form->findChild<QComboBox*>("AreaCombo")->currentIndex() == 1) AOptions.Area = ASelection;
    return true;
}

std::unique_ptr<QDialog> CreateWorldMapExportDialog(QWidget* AOwner, const TWorldMapExportOptions& AOptions)
{
    auto form = CreateExchangeForm(AOwner, "WorldMapExportDialog",
                                   Qs(AppText("world_export.title", "Eksport mapy swiata")), 430, 332, true);
    // Running top of the next control: checks at 14 and 42, the combo at 70, then five checks from
    // 106 to 218. The buttons sit at a fixed 292, so longer tables need a taller form and a lower
    // button row.
    int top = 14;
    for (const TWorldCheck& check : WorldChecksBeforeFormat) {
        AddFormCheck(form.get(), check.Name, Qs(AppText(check.Key, check.Text)), 16, top, 398, AOptions.*check.Field);
        top += 28;
    }
    AddFormLabel(form.get(), "CharacterDataLabel",
                 Qs(AppText("world_export.character_data", "Dane ekranow znakowych:")), 36, top + 3, 172);
    auto* format = AddFormCombo(form.get(), "CharacterDataCombo",
                                {Qs(AppText("world_export.character_data.cells", "Komorki 24-bit (.cells)")),
                                 Qs(AppText("world_export.character_data.raw", "Surowy ekran Atari (.scr)"))},
                                210, top, 204);
    // Values other than 1 show the first item, the same two-way rule used when the choice is read
    // back.
    format->setCurrentIndex(AOptions.CharacterDataFormat == 1 ? 1 : 0);
    top += 36;
    for (const TWorldCheck& check : WorldChecksAfterFormat) {
        AddFormCheck(form.get(), check.Name, Qs(AppText(check.Key, check.Text)), 16, top, 398, AOptions.*check.Field);
        top += 28;
    }
    AddOkCancel(*form, 292, Qs(AppText("world_export.export", "Eksportuj")));
    FinishExchangeForm(*form);
    return form;
}

bool ExecuteWorldMapExportDialog(QWidget* AOwner, TWorldMapExportOptions& AOptions)
{
    // Done before the dialog is built, so even after Cancel the caller is left with the defaults
    // and not its earlier values.
    AOptions = DefaultWorldMapExportOptions();
    auto form = CreateWorldMapExportDialog(AOwner, AOptions);
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    // The arrays differ in length and so in type; spans give the list one element type.
    for (const auto list : {std::span<const TWorldCheck>(WorldChecksBeforeFormat),
                            std::span<const TWorldCheck>(WorldChecksAfterFormat)})
        for (const TWorldCheck& check : list)
            AOptions.*check.Field = form->findChild<QCheckBox*>(check.Name)->isChecked();
    AOptions.CharacterDataFormat = form->findChild<QComboBox*>("CharacterDataCombo")->currentIndex() == 1 ? 1 : 0;
    return true;
}

} // namespace orvik

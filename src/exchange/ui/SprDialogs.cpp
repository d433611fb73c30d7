/*
 * Builds and runs two modal dialogs: one asks for the SPR export choices, the other for the tile
 * size and layout of an SPR file to import. Each Create function builds a form, and the matching
 * Execute function shows it and writes the caller's reference arguments only after OK. In the
 * import form the grid holds the working table; UpdateTable resizes it and rewrites the memo from
 * it, while text typed in the memo is not carried back to the grid. On OK, Accept has the current
 * page validated and stores the layout in Result, which Execute then copies out.
 */
#include "exchange/ui/SprDialogs.h"

#include "exchange/ui/ExchangeDialogParts.h"
#include "model/files/FileTextFields.h"
#include "platform/AppText.h"
#include "platform/TextFiles.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PlainTextMemo.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <system_error>

namespace orvik {

namespace spr_dialogs_cpp {

using TTable = std::vector<std::vector<std::string>>;

// The import dialog's working state; the handlers rewrite controls only while FUpdating is set.
class TSprImportForm : public QDialog {
public:
    TSprImportForm(QWidget* AOwner, std::int64_t AFileSize, const TSprImportLayout& ALayout);

    // Set only by a successful Accept, so it is meaningful only once the form has ended with mrOk.
    // It does not start as a copy of the layout given to the constructor.
    TSprImportLayout Result;

private:
    QLabel* AddLabel(QWidget* AParent, const char* AName, const std::string& AText, int ALeft, int ATop, int AWidth)
    {
        return AddFormLabel(AParent, AName, Qs(AText), ALeft, ATop, AWidth);
    }
    TDimensionSpinEdit* AddDimension(const char* AName, int ALeft, std::int32_t AValue, std::int32_t APerByte);
    void ShowTable(const TTable& ATable);
    TTable ReadTable() const;
    void WriteMemo(const TTable& ATable);
    void UpdateTable(bool AFromButton);
    void TypeIntoSelection();
    void FillEmpty();
    void SetSelection(const std::string& AText);
    void Accept();

    // Size in bytes, taken once before the form is built. It is 0 when the size could not be read,
    // as FileSizeOf turns that error into 0.
    std::int64_t FFileSize;
    bool FUpdating = false;
    TDimensionSpinEdit* FWidthEdit = nullptr;
    TDimensionSpinEdit* FHeightEdit = nullptr;
    QLineEdit* FColumnsEdit = nullptr;
    QLineEdit* FRowsEdit = nullptr;
    QTabWidget* FPages = nullptr;
    QPlainTextEdit* FMemo = nullptr;
    QTableWidget* FGrid = nullptr;
};

// Trimmed number of an edit; -1 for anything else.
std::int32_t EditNumber(const QLineEdit* AEdit)
{
    // Blank or unreadable text shares one value below 1, so the lower bound tests in UpdateTable
    // and FillEmpty reject it without a separate check for bad input.
    std::int32_t value = -1;
    if (!file_text::TryParseInt32(TrimBlanks(AEdit->text().toStdString()), value)) return -1;
    return value;
}

void ShowError(const std::string& AText) { AppMessageDlg(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); }

TSprImportForm::TSprImportForm(QWidget* AOwner, std::int64_t AFileSize, const TSprImportLayout& ALayout)
    : QDialog(AOwner, Qt::Tool), FFileSize(AFileSize)
{
    setObjectName(QStringLiteral("SprImportDialog"));
    setWindowTitle(Qs(AppText("spr_import.title", "Import SPR bez mapy")));
    setFixedSize(720, 520);
    ExcludeFromLocalization(this);
    ApplyRetroPanelStyle(this);

    auto* note = AddLabel(this, "SprImportNote",
                          AppTextFmt("spr_import.note",
                                     "Nie znaleziono pliku .sprmap. Podaj rozmiar kafelka i uklad: jako tekst z "
                                     "narzedzia albo jako tabele. Rozmiar pliku: %d bajtow.",
                                     {AFileSize}),
                          12, 10, 696);
    note->setWordWrap(true);
    note->setFixedHeight(36);

    AddLabel(this, "SprImportWidthLabel", AppText("spr_import.tile_width", "Szer. kafelka:"), 12, 56, 110);
    FWidthEdit = AddDimension("SprImportWidthEdit", 124, ALayout.TileWidth, 4);
    AddLabel(this, "SprImportHeightLabel", AppText("spr_import.tile_height", "Wys. kafelka:"), 360, 56, 110);
    FHeightEdit = AddDimension("SprImportHeightEdit", 472, ALayout.TileHeight, 1);
    AddLabel(this, "SprImportColumnsLabel", AppText("spr_import.columns", "Kolumny ukladu:"), 12, 88, 124);
    FColumnsEdit = AddFormEdit(this, "SprImportColumnsEdit", QString::number(ALayout.Columns), 140, 86, 80);
    AddLabel(this, "SprImportRowsLabel", AppText("spr_import.rows", "Wiersze:"), 360, 88, 80);
    FRowsEdit = AddFormEdit(this, "SprImportRowsEdit", QString::number(ALayout.Rows), 472, 86, 80);

    FPages = AddFormPages(this, "SprImportPages",
                          {Qs(AppText("spr_import.tab.text", "Tekst")), Qs(AppText("spr_import.tab.table", "Tabela"))},
                          12, 120, 696, 350);
    QWidget* textPage = FPages->widget(0);
    QWidget* tablePage = FPages->widget(1);
    FMemo = Own(this, new TPlainTextMemo(textPage));
    FMemo->setObjectName(QStringLiteral("SprImportTextMemo"));
    FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMemo->setGeometry(6, 6, 680, 308);
    ExcludeFromLocalization(FMemo);
    ApplyRetroControlStyle(FMemo);

    struct TButton {
        const char* Name;
        const char* Key;
        const char* Text;
        void (TSprImportForm::*Handler)();
    };
    // A null handler marks a button whose action needs an argument; those three are connected one
    // by one after the loop. An entry added here with a null handler does nothing until it gets
    // such a connection, which finds the button by its object name.
    const TButton buttons[] = {
        {"SprImportUpdateButton", "spr_import.update_table", "Ustaw tabele", nullptr},
        {"SprImportTypeButton", "spr_import.type", "Wpisz", &TSprImportForm::TypeIntoSelection},
        {"SprImportFillButton", "spr_import.fill_empty", "Uzupelnij puste", &TSprImportForm::FillEmpty},
        {"SprImportClearButton", "spr_import.clear_selection", "Wyczysc pole", nullptr},
        {"SprImportEmptyButton", "spr_import.set_empty", "Ustaw --", nullptr},
    };
    int left = 6;
    for (const TButton& entry : buttons) {
        auto* button = AddFormButton(*this, tablePage, entry.Name, Qs(AppText(entry.Key, entry.Text)), left, 6, 128, 0);
        // Button width 128 plus a gap of 6. The five buttons start at 6, 140, 274, 408 and 542, so
        // the last ends at 670, inside the 680 wide grid below.
        left += 134;
        if (entry.Handler != nullptr)
            GuardedConnect(button, &QPushButton::clicked, this, [this, handler = entry.Handler] { (this->*handler)(); });
    }
    GuardedConnect(findChild<QPushButton*>("SprImportUpdateButton"), &QPushButton::clicked, this, [this] { UpdateTable(true); });
    GuardedConnect(findChild<QPushButton*>("SprImportClearButton"), &QPushButton::clicked, this, [this] { SetSelection(""); });
    GuardedConnect(findChild<QPushButton*>("SprImportEmptyButton"), &QPushButton::clicked, this, [this] { SetSelection("--"); });

    FGrid = Own(this, new QTableWidget(tablePage));
    FGrid->setObjectName(QStringLiteral("SprImportGrid"));
    FGrid->setGeometry(6, 38, 680, 276);
    FGrid->horizontalHeader()->hide();
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setDefaultSectionSize(48);
    FGrid->verticalHeader()->setDefaultSectionSize(22);
    // In-place editing is off, so cell text changes only through the buttons, a double click or a
    // resize. These paths go through UpdateTable, which keeps the memo in step with the grid.
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    ExcludeFromLocalization(FGrid);
    ApplyRetroControlStyle(FGrid);
    GuardedConnect(FGrid, &QTableWidget::cellDoubleClicked, this, [this] { TypeIntoSelection(); });

    // The modal result is 0 here, unlike the Cancel button's, because OK must first pass
    // validation. Accept sets mrOk itself, and giving this button mrOk would bypass that check.
    AddFormButton(*this, this, "SprImportOkButton", Qs(AppText("dialog.button.ok", "OK")), 530, 482, 84, 0, true);
    AddFormButton(*this, this, "SprImportCancelButton", Qs(AppText("common.cancel", "Anuluj")), 624, 482, 84,
                  mrCancel);
    GuardedConnect(findChild<QPushButton*>("SprImportOkButton"), &QPushButton::clicked, this, [this] { Accept(); });

    // The starting table is built from the layout's columns and rows and the tile count expected
    // for this file size, so the user begins with a proposal instead of an empty grid.
    const TTable table = SprImportDefaultTable(
        ALayout.Columns, ALayout.Rows, SprImportExpectedTileCount(AFileSize, ALayout.TileWidth, ALayout.TileHeight));
    // The grid, the memo and both size edits must exist by now: ShowTable fills the grid, and
    // WriteMemo reads the tile size from the edits. The change handlers are attached afterwards,
    // so this first fill does not run UpdateTable.
    ShowTable(table);
    WriteMemo(table);

    // Typing changes the table; values set here never do.
    FWidthEdit->OnChange = [this](TDimensionSpinEdit*) { UpdateTable(false); };
    FHeightEdit->OnChange = [this](TDimensionSpinEdit*) { UpdateTable(false); };
    // Qt emits textEdited only for changes made by the user, not for setText, so setting these
    // edits from code would not rebuild the table.
    GuardedConnect(FColumnsEdit, &QLineEdit::textEdited, this, [this] { UpdateTable(false); });
    GuardedConnect(FRowsEdit, &QLineEdit::textEdited, this, [this] { UpdateTable(false); });
    FinishExchangeForm(*this);
}

// Creates one tile size edit. OnChange is still unset when the value goes in, which matters
// because UpdateTable uses the column and row edits, and these are created later.
TDimensionSpinEdit* TSprImportForm::AddDimension(const char* AName, int ALeft, std::int32_t AValue,
                                                 std::int32_t APerByte)
{
    auto* edit = Own(this, new TDimensionSpinEdit(this));
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setGeometry(ALeft, 52, 160, 24);
    // Zero and other wrong entries reach the range check instead of being corrected silently.
    edit->SetMinimumPixels(0);
    // The width edit passes 4 and the height edit 1, which agrees with FillEmpty: it accepts
    // widths such as 8 or 12 but refuses 6, while any height from 1 up will do.
    edit->SetPixelsPerByte(APerByte);
    edit->SetValuePixels(AValue);
    return edit;
}

// Replaces the whole grid content. The column count comes from the first row, so the rows must be
// equally long; an empty table gives a grid of 0 by 0. Clearing the grid also drops the selection,
// so callers must finish with the selected ranges first.
void TSprImportForm::ShowTable(const TTable& ATable)
{
    FUpdating = true;
    FGrid->clear();
    FGrid->setRowCount(static_cast<int>(ATable.size()));
    FGrid->setColumnCount(ATable.empty() ? 0 : static_cast<int>(ATable.front().size()));
    for (std::size_t row = 0; row < ATable.size(); ++row)
        for (std::size_t column = 0; column < ATable[row].size(); ++column)
            FGrid->setItem(int(row), int(column), new QTableWidgetItem(Qs(ATable[row][column])));
    FUpdating = false;
}

// Returns a rectangular table of the grid's current size. A cell without an item reads as an empty
// string, the same as a cell whose text is empty.
TTable TSprImportForm::ReadTable() const
{
    TTable table(std::size_t(FGrid->rowCount()));
    for (int row = 0; row < FGrid->rowCount(); ++row)
        for (int column = 0; column < FGrid->columnCount(); ++column) {
            const QTableWidgetItem* item = FGrid->item(row, column);
            table[std::size_t(row)].push_back(item ? item->text().toStdString() : std::string());
        }
    return table;
}

// Overwrites the memo with the text form of the table and the current tile size. Anything the user
// typed there before is replaced.
void TSprImportForm::WriteMemo(const TTable& ATable)
{
    const auto lines = SprImportLayoutText(FWidthEdit->GetValuePixels(), FHeightEdit->GetValuePixels(), ATable);
    FMemo->setPlainText(Qs(JoinLines(lines, "\n", false)));
}

// Rebuilds the grid to the size in the column and row edits, then rewrites the memo. It also
// serves as the refresh after cell edits and tile size changes, where the grid size may stay the
// same.
void TSprImportForm::UpdateTable(bool AFromButton)
{
    if (FUpdating) return;
    const std::int32_t columns = EditNumber(FColumnsEdit);
    const std::int32_t rows = EditNumber(FRowsEdit);
    if (columns < 1 || columns > SprMaxLayoutSide || rows < 1 || rows > SprMaxLayoutSide) {
        // While the user is typing, an empty or half-entered number is normal, so the call just
        // leaves grid and memo alone. Only the button, an explicit request, reports the bad size.
        if (AFromButton)
            ShowError(AppText("spr_import.error.size", "Liczba kolumn i wierszy musi byc wieksza od zera."));
        return;
    }
    // The old cells are read before ShowTable clears them, and only the overlap is copied. Going
    // from 3 columns by 2 rows to 4 by 1 keeps the first row, leaves its fourth cell empty and
    // drops the second row. Cells holding only blanks become empty.
    const TTable old = ReadTable();
    TTable table(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(columns)));
    for (std::size_t row = 0; row < std::min(old.size(), table.size()); ++row)
        for (std::size_t column = 0; column < std::min(old[row].size(), table[row].size()); ++column)
            if (!TrimBlanks(old[row][column]).empty()) table[row][column] = old[row][column];
    ShowTable(table);
    WriteMemo(table);
}

void TSprImportForm::TypeIntoSelection()
{
    // This copy of the ranges outlives the input dialog and is reused for writing. With no
    // selection there is nothing to fill, so no dialog opens.
    const QList<QTableWidgetSelectionRange> ranges = FGrid->selectedRanges();
    if (ranges.isEmpty()) return;
    // The prompt starts with the top left cell of the first range; the answer then goes into every
    // selected cell, whatever each held before.
    const QTableWidgetItem* first = FGrid->item(ranges.front().topRow(), ranges.front().leftColumn());
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("SprImportInput"));
    input.setWindowTitle(Qs(AppText("spr_import.input.title", "Wpisz numer sprite'a")));
    input.setLabelText(Qs(AppText("spr_import.input.prompt", "Numer, -- albo puste pole:")));
    input.setTextValue(first ? first->text() : QString());
    if (ExecModal(input) != QDialog::Accepted) return;
    // The text is trimmed but not checked here. A blank answer empties the cells, and cancelling
    // leaves them as they were.
    const QString answer = Qs(std::string(TrimBlanks(input.textValue().toStdString())));
    for (const QTableWidgetSelectionRange& range : ranges)
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            for (int column = range.leftColumn(); column <= range.rightColumn(); ++column)
                FGrid->setItem(row, column, new QTableWidgetItem(answer));
    UpdateTable(false);
}

void TSprImportForm::FillEmpty()
{
    // Brings the grid to the size in the edits before it is read. This call stays silent on a bad
    // size, so the checks below tell the user instead.
    UpdateTable(false);
    const std::int32_t width = FWidthEdit->GetValuePixels(), height = FHeightEdit->GetValuePixels();
    if (width < 4 || width % 4 != 0 || height < 1 || EditNumber(FColumnsEdit) < 1 || EditNumber(FRowsEdit) < 1) {
        ShowError(AppText("spr_import.error.fill_size",
                          "Najpierw podaj poprawny rozmiar kafelka oraz liczbe kolumn i wierszy."));
        return;
    }
    // The size checks come first because the record size is used as a divisor. With 640 bytes and
    // records of 64 the remainder is 0 and 10 tiles are passed on; with 650 bytes the remainder is
    // 10 and the fill is refused.
    const std::int64_t record = SprImportRecordSize(width, height);
    if (FFileSize % record != 0) {
        ShowError(AppText("spr_import.error.file_size", "Rozmiar pliku SPR nie pasuje do podanego rozmiaru kafelka."));
        return;
    }
    TTable table = ReadTable();
    SprImportFillEmpty(table, FFileSize / record);
    ShowTable(table);
    // ShowTable changes only the grid; this call carries the filled cells on to the memo.
    UpdateTable(false);
}

// Writes the same text into every selected cell: empty for the clear button, "--" for the other.
// The grid owns its items and deletes the one it replaces, so each cell needs a new item.
void TSprImportForm::SetSelection(const std::string& AText)
{
    for (const QTableWidgetSelectionRange& range : FGrid->selectedRanges())
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            for (int column = range.leftColumn(); column <= range.rightColumn(); ++column)
                FGrid->setItem(row, column, new QTableWidgetItem(Qs(AText)));
    // Runs once after all the cells are written, since it rebuilds the grid and the selection is
    // lost with it.
    UpdateTable(false);
}

// The visible page decides the source: on the first page the memo lines are passed on, on the
// table page the text stays empty. The grid and the edits are passed in both cases.
void TSprImportForm::Accept()
{
    std::vector<std::string> text;
    if (FPages->currentIndex() == 0) text = SplitLines(FMemo->toPlainText().toStdString());
    try {
        Result = ValidateSprImportLayout(FFileSize, FWidthEdit->GetValuePixels(), FHeightEdit->GetValuePixels(),
                                         EditNumber(FColumnsEdit), EditNumber(FRowsEdit), FPages->currentIndex() == 0,
                                         text, ReadTable());
    } catch (const std::exception& error) {
        // A refused layout arrives as an exception, whose message is shown. Result keeps its
        // earlier value and no modal result is set, so the user can correct the input and press OK
        // again.
        ShowError(error.what());
        return;
    }
    SetFormModalResult(*this, mrOk);
}

std::int64_t FileSizeOf(const std::filesystem::path& AFileName)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(AFileName, error);
    // The overload with an error code does not throw. Its return value on failure is a huge
    // unsigned number, so the error must be tested before the size is used.
    return error ? 0 : static_cast<std::int64_t>(size);
}

} // namespace spr_dialogs_cpp

using namespace spr_dialogs_cpp;

// Each set of radio buttons has its own group as parent, and Qt makes radio buttons exclusive
// within one parent, so content and packing are chosen independently.
std::unique_ptr<QDialog> CreateSprExportDialog(QWidget* AOwner, TAtariGraphicsMode AGraphicsMode,
                                               TSpriteExportContent AContent, TSpriteExportMaskPacking AMaskPacking)
{
    using enum TSpriteExportContent;
    const bool packed1bpp = AMaskPacking == TSpriteExportMaskPacking::semp1bpp;
    auto form = CreateExchangeForm(AOwner, "SprExportDialog", Qs(AppText("spr_export.title", "Eksport SPR")), 350, 246);
    QWidget* content = AddFormGroup(form.get(), "SprContentGroup", Qs(AppText("spr_export.content", "Zawartosc")), 12,
                                    8, 326, 104);
    // Any content other than the two single choices selects this button, so one is checked from
    // the start. ExecuteSprExportDialog uses the same fallback when it reads the answer.
    AddFormRadio(content, "SprImageAndMaskRadio", Qs(AppText("spr_export.image_and_mask", "Obraz + maska")), 12, 22,
                 300, AContent != secImageOnly && AContent != secMaskOnly);
    AddFormRadio(content, "SprImageOnlyRadio", Qs(AppText("spr_export.image_only", "Tylko obraz")), 12, 48, 300,
                 AContent == secImageOnly);
    AddFormRadio(content, "SprMaskOnlyRadio", Qs(AppText("spr_export.mask_only", "Tylko maska")), 12, 74, 300,
                 AContent == secMaskOnly);
    QWidget* packing = AddFormGroup(form.get(), "SprMaskPackingGroup",
                                    Qs(AppText("spr_export.mask_packing", "Pakowanie maski")), 12, 120, 326, 78);
    AddFormRadio(packing, "SprModeBitsRadio",
                 Qs(AppText("spr_export.mode_bits", "Pelne bity trybu: ") + GraphicsModeText(AGraphicsMode)),
                 12, 22, 300, !packed1bpp);
    AddFormRadio(packing, "SprMask1bppRadio", Qs(AppText("spr_export.mask_1bpp", "Maska 1bpp")), 12, 48, 300,
                 packed1bpp);
    AddFormButton(*form, form.get(), "SprExportOkButton", Qs(AppText("dialog.button.ok", "OK")), 162, 208, 84, mrOk,
                  true);
    AddFormButton(*form, form.get(), "SprExportCancelButton", Qs(AppText("common.cancel", "Anuluj")), 254, 208, 84,
                  mrCancel);
    FinishExchangeForm(*form);
    return form;
}

bool ExecuteSprExportDialog(QWidget* AOwner, TAtariGraphicsMode AGraphicsMode, TSpriteExportContent& AContent,
                            TSpriteExportMaskPacking& AMaskPacking)
{
    auto form = CreateSprExportDialog(AOwner, AGraphicsMode, AContent, AMaskPacking);
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    // Buttons are found by object name and used without a null check, so a name changed in
    // CreateSprExportDialog must be changed here too.
    const auto checked = [&form](const char* AName) { return form->findChild<QRadioButton*>(AName)->isChecked(); };
    AContent = checked("SprImageOnlyRadio")  ? TSpriteExportContent::secImageOnly
               : checked("SprMaskOnlyRadio") ? TSpriteExportContent::secMaskOnly
                                             : TSpriteExportContent::secImageAndMask;
    AMaskPacking = checked("SprMask1bppRadio") ? TSpriteExportMaskPacking::semp1bpp
                                               : TSpriteExportMaskPacking::sempGraphicsMode;
    return true;
}

std::unique_ptr<QDialog> CreateSprImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName,
                                               const TSprImportLayout& ALayout)
{
    const std::int64_t size = FileSizeOf(AFileName);
    TSprImportLayout start = ALayout;
    // A row count below 1 asks for one that fits the file. The division rounds up: 10 tiles in 4
    // columns give (10 + 3) / 4 = 3 rows, the last one partly filled.
    if (start.Rows < 1) {
        const std::int64_t count = SprImportExpectedTileCount(size, start.TileWidth, start.TileHeight);
        // Without tiles or columns the result is one row, which also avoids dividing by zero. The
        // limit is applied in 64 bits, before the cast could cut off a large count.
        start.Rows = count > 0 && start.Columns > 0
                         ? static_cast<std::int32_t>(std::min<std::int64_t>((count + start.Columns - 1) / start.Columns,
                                                                            SprMaxLayoutSide))
                         : 1;
    }
    return std::make_unique<TSprImportForm>(AOwner, size, start);
}

bool ExecuteSprImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName, TSprImportLayout& ALayout)
{
    std::unique_ptr<QDialog> form = CreateSprImportDialog(AOwner, AFileName, ALayout);
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    // The cast holds because CreateSprImportDialog always builds a TSprImportForm. The result is
    // copied while the form still exists; on cancel ALayout stays untouched.
    ALayout = static_cast<TSprImportForm*>(form.get())->Result;
    return true;
}

} // namespace orvik

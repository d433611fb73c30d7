/*
 * Builds small fixed-size dialogs row by row and runs them until their entries are accepted or the
 * user cancels. The builder keeps one vertical position: the adding methods place controls at it,
 * NextRow moves it down, and Finish puts the buttons below the last row and sizes the form to fit.
 * The caller then takes the form over with Release. The button and run helpers need only a
 * QDialog, so they also serve forms that were not built here.
 */
#include "workspaces/ui/DialogRows.h"

#include "platform/AppText.h"
#include "platform/TextFiles.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/TextFields.h"
#include "shell/AppFont.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "workspaces/ScreenWindowRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace orvik {

namespace dialog_rows_cpp {

// InputLeft and the initial FTop in the header hold the same 14 as a literal, so the three have to
// change together.
constexpr int RowsMargin = 14;
constexpr int RowsRowHeight = 24;
// Rows are 24 high, so a step of 34 leaves 10 pixels between them.
constexpr int RowsRowSpacing = 34;

QString RowsQs(const std::string& AText) { return QString::fromStdString(AText); }

} // namespace dialog_rows_cpp

using namespace dialog_rows_cpp;

TDialogRows::TDialogRows(QWidget* AOwner, const char* AName, const std::string& ACaption, TDialogRowsGeometry AGeometry)
    : FForm(std::make_unique<QDialog>(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)),
      FGeometry(AGeometry)
{
    FForm->setObjectName(QString::fromLatin1(AName));
    FForm->setWindowTitle(RowsQs(ACaption));
    FForm->setFont(QFont(RowsQs(AppFontName()), 9));
    ApplyRetroPanelStyle(FForm.get());
}

// The builder holds no form after this: Form returns null and the adding methods and Finish must
// not be called any more.
std::unique_ptr<QDialog> TDialogRows::Release() { return std::move(FForm); }

void TDialogRows::AddLabel(const char* AName, const std::string& AText, int ALeft, int AWidth)
{
    auto* label = OwnNamed(FForm.get(), new QLabel(RowsQs(AText), FForm.get()), AName);
    // A negative left or width selects the label column. The offset of 3 with a height of 18
    // centres the label in the 24 pixel row.
    label->setGeometry(ALeft < 0 ? RowsMargin : ALeft, FTop + 3, AWidth < 0 ? FGeometry.LabelWidth : AWidth, 18);
    ApplyRetroControlStyle(label);
}

QLineEdit* TDialogRows::AddEdit(const char* AName, const std::string& AText, int ALeft, int AWidth)
{
    auto* edit = OwnNamed(FForm.get(), NewTextField(RowsQs(AText), FForm.get()), AName);
    // A negative left or width selects the input column; with the default geometry it starts at 14
    // + 100 + 4 = 118 and ends at 338.
    edit->setGeometry(ALeft < 0 ? InputLeft() : ALeft, FTop, AWidth < 0 ? FGeometry.InputWidth : AWidth, RowsRowHeight);
    ApplyRetroControlStyle(edit);
    return edit;
}

QLineEdit* TDialogRows::AddNumberEdit(const char* AName, int AValue, int AMin, int AMax, int ALeft, int AWidth)
{
    const int left = ALeft < 0 ? InputLeft() : ALeft;
    const int width = AWidth < 0 ? FGeometry.InputWidth : AWidth;
    // The defaults are resolved here because the arrows need the same numbers. Out of a width of
    // 220 the field takes 202, then come a gap of 2 and the arrows with 16.
    QLineEdit* edit = AddEdit(AName, std::to_string(AValue), left, width - 18);
    // The pattern also lets through empty text and numbers of any length. AMin and AMax bind the
    // arrows alone, so the range of a typed value is left to whoever reads the field.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    auto* stepper = Own(FForm.get(), new TUpDownArrows(FForm.get()));
    stepper->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Stepper"));
    stepper->setGeometry(left + width - 16, FTop, 16, RowsRowHeight);
    stepper->LayoutButtons();
    // The text is read at each click, so a step starts from what was typed last. The sum is
    // clamped after the step: with a range of 1 to 10, a step down from a typed 50 gives 10.
    stepper->OnClick = [edit, AMin, AMax](int ADelta) {
        const int current = ReadDialogInteger(edit->text().toStdString(), AMin);
        edit->setText(QString::number(std::clamp(current + ADelta, AMin, AMax)));
    };
    return edit;
}

QComboBox* TDialogRows::AddCombo(const char* AName, const std::vector<std::string>& AItems, int AIndex)
{
    auto* combo = OwnNamed(FForm.get(), new QComboBox(FForm.get()), AName);
    combo->setGeometry(InputLeft(), FTop, FGeometry.InputWidth, RowsRowHeight);
    for (const std::string& item : AItems) combo->addItem(RowsQs(item));
    // Chosen after the items are in, since an index means nothing to an empty combo; -1 leaves no
    // item selected.
    combo->setCurrentIndex(AIndex);
    ApplyRetroControlStyle(combo);
    return combo;
}

void TDialogRows::AddCheck(const char* AName, const std::string& AText, bool AChecked)
{
    auto* check = OwnNamed(FForm.get(), new QCheckBox(RowsQs(AText), FForm.get()), AName);
    check->setGeometry(InputLeft(), FTop, FGeometry.InputWidth, RowsRowHeight);
    check->setChecked(AChecked);
    ApplyRetroControlStyle(check);
}

void TDialogRows::NextRow() { FTop += RowsRowSpacing; }

void TDialogRows::Finish(const std::string& AOkCaption)
{
    QDialog* form = FForm.get();
    const int width = FGeometry.ClientWidth;
    // The buttons start 4 pixels below the current row, so NextRow has to follow the last row of
    // inputs or they would cover it. After two rows FTop is 82, the buttons sit at 86 and the form
    // is 82 + 4 + 28 + 14 = 128 high.
    AddDialogOkCancel(form, AOkCaption, width, FTop + 4);
    form->setFixedSize(width, FTop + 4 + 28 + RowsMargin);
    ApplyAppFontToForm(form);
}

void AddDialogOkCancel(QDialog* AForm, const std::string& AOkCaption, int AClientWidth, int ATop)
{
    auto* ok = OwnNamed(AForm, new QPushButton(RowsQs(AOkCaption), AForm), "OkButton");
    // Two buttons of 96 with a gap of 8, counted from the right margin: in a form 356 wide OK
    // starts at 142 and Cancel at 246.
    ok->setGeometry(AClientWidth - RowsMargin - 2 * 96 - 8, ATop, 96, 28);
    ok->setDefault(true);
    GuardedConnect(ok, &QPushButton::clicked, AForm, [AForm] { SetFormModalResult(*AForm, mrOk); });
    ApplyRetroControlStyle(ok);
    auto* cancel = OwnNamed(AForm, new QPushButton(QStringLiteral("Anuluj"), AForm), "CancelButton");
    cancel->setGeometry(AClientWidth - RowsMargin - 96, ATop, 96, 28);
    // Keeps Enter with OK even while Cancel has the focus.
    cancel->setAutoDefault(false);
    GuardedConnect(cancel, &QPushButton::clicked, AForm, [AForm] { SetFormModalResult(*AForm, mrCancel); });
    ApplyRetroControlStyle(cancel);
}

bool RunValidatedDialog(QDialog* AForm, const std::function<bool(std::string& AError)>& AAccept)
{
    for (;;) {
        if (ShowModalLocalized(AForm) != mrOk) return false;
        // Declared inside the loop, so a message from an earlier refusal cannot show up again.
        std::string error;
        if (AAccept(error)) return true;
        AppMessageDlg(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// The result is made a string of its own before the temporary from toStdString goes away at the
// end of the expression.
std::string EditText(const QLineEdit* AEdit) { return std::string(TrimBlanks(AEdit->text().toStdString())); }

} // namespace orvik

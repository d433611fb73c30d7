/*
 * Runs a modal window that turns the text of an assembler table, typed or loaded from a file, into
 * byte values with a start line, a line step and a name. The window does not parse anything
 * itself: it hands the texts of its fields to its state object and shows the status that comes
 * back. Each edit repeats that check, and the status decides whether Import can be pressed. Import
 * reads the fields once more, asks an optional check of the caller and only then closes with OK.
 * The caller's function sets that check before the window runs and copies the results out
 * afterwards.
 */
#include "dli_pmg/ui/DliTableImportDialog.h"

#include "dli_pmg/DliTableImport.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/TextFields.h"
#include "shell/RetroLook.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <memory>
#include <utility>

namespace orvik {

namespace dli_table_import_dialog_cpp {
namespace {

std::string Ss(const QString& AText) { return AText.toStdString(); }

// Gives a new control its owner, object name and look in one step, and returns it with its own
// type so that the call can wrap the creation.
template <typename T>
T* Styled(QDialog* AForm, T* AControl, const char* AName)
{
    Own(AForm, AControl);
    AControl->setObjectName(QString::fromLatin1(AName));
    // Every text of the window has a key of its own.
    ExcludeFromLocalization(AControl);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

// A number edit whose Up and Down keys step it as its up-down's arrows do.
class TSteppedEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // +1 for Up, -1 for Down.
    std::function<void(int ADelta)> OnStep;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
};

// The whole body is a try block because Qt does not support exceptions passing through its event
// handling; an error is reported here instead.
void TSteppedEdit::keyPressEvent(QKeyEvent* AEvent)
try {
    // Arrow keys on the numeric pad carry the keypad modifier and still count as plain. With
    // Shift, Ctrl or Alt the key goes on to the normal line edit.
    const bool plain = (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int delta = !plain ? 0 : AEvent->key() == Qt::Key_Up ? 1 : AEvent->key() == Qt::Key_Down ? -1 : 0;
    if (delta == 0 || !OnStep) {
        QLineEdit::keyPressEvent(AEvent);
        return;
    }
    OnStep(delta);
    AEvent->accept();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

class TDliTableImportWindow final : public QDialog {
public:
    TDliTableImportWindow(QWidget* AOwner, int AMaxLine, const TDliAutomationRoom& ARoom, int AInitialStartLine,
                          int AInitialStep, TDliChooseTableFileProc AChooseFile);

    // The answer of the last Import that was accepted.
    std::vector<std::uint8_t> Values;
    int StartLine = 0;
    int Step = 1;
    std::string Name;
    // Optional and set after construction, before the window is shown. A text it returns refuses
    // the import and is shown to the user.
    TDliTableImportCheck Check;

private:
    TSteppedEdit* AddNumber(const char* AEditName, const char* AUpDownName, int ALeft, int AValue, int AMinimum,
                         int AMaximum);
    void ChooseFileClick();
    void RefreshStatus();
    void ShowStatus();
    void ImportClick();

    TDliTableImportState FState;
    TDliChooseTableFileProc FChooseFile;
    QLabel* FSourceLabel = nullptr;
    QPlainTextEdit* FMemo = nullptr;
    QLineEdit* FStartEdit = nullptr;
    QLineEdit* FStepEdit = nullptr;
    QPushButton* FImportButton = nullptr;
    QLabel* FStatusLabel = nullptr;
};

// FState is set up in the initialiser list because the body already needs it for the source
// caption, the line limits, the start values and the first status.
TDliTableImportWindow::TDliTableImportWindow(QWidget* AOwner, int AMaxLine, const TDliAutomationRoom& ARoom,
                                             int AInitialStartLine, int AInitialStep,
                                             TDliChooseTableFileProc AChooseFile)
    : QDialog(AOwner, Qt::Dialog), FState(AMaxLine, ARoom), FChooseFile(std::move(AChooseFile))
{
    setObjectName(QStringLiteral("DliAutomationTableImportWindow"));
    setWindowTitle(dli_ui::Qs(AppText("dli.table_import.title", "Import tabeli assemblera")));
    setFixedSize(640, 472);
    ExcludeFromLocalization(this);
    ApplyRetroPanelStyle(this);
    // First, so that labels measure in the font they are shown in.
    ApplyAppFontToForm(this);

    auto* choose = Styled(this, new QPushButton(dli_ui::Qs(AppText("dli.table_import.choose_file", "Wybierz plik...")), this),
                          "DliTableImportChooseFileButton");
    choose->setGeometry(12, 12, 138, 27);
    choose->setAutoDefault(false);
    GuardedConnect(choose, &QPushButton::clicked, this, [this] { ChooseFileClick(); });

    FSourceLabel = Styled(this, new QLabel(dli_ui::Qs(FState.SourceCaption()), this), "DliTableImportSourceLabel");
    FSourceLabel->setGeometry(162, 18, 462, 18);

    FMemo = Own(this, new QPlainTextEdit(this));
    FMemo->setObjectName(QStringLiteral("DliTableImportSourceMemo"));
    ExcludeFromLocalization(FMemo);
    FMemo->setGeometry(12, 48, 616, 304);
    FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memoPalette = FMemo->palette();
    memoPalette.setColor(QPalette::Base, ToQColor(RetroControlFaceColor));
    memoPalette.setColor(QPalette::Text, ToQColor(RetroControlTextColor));
    FMemo->setPalette(memoPalette);
    // RefreshStatus uses both number edits, the Import button and the status label, which are made
    // further down, so no text may be put into the memo before the constructor is done.
    GuardedConnect(FMemo, &QPlainTextEdit::textChanged, this, [this] { RefreshStatus(); });

    auto* startLabel =
        Styled(this, new QLabel(dli_ui::Qs(AppText("dli.table_import.start_line", "Linia poczatkowa")), this),
               "DliTableImportStartLineLabel");
    // Each edit stands after its label, later than planned when a translation is longer.
    const int startWidth = std::max(100, startLabel->sizeHint().width());
    startLabel->setGeometry(12, 366, startWidth, 18);
    const int maxLine = FState.MaxLine();
    // A label of 100 or less keeps the planned 12 + 100 + 10 = 122; one of 150 moves the edit to
    // 172.
    const int startLeft = std::max(122, 12 + startWidth + 10);
    FStartEdit = AddNumber("DliTableImportStartLineEdit", "DliTableImportStartLineUpDown", startLeft,
                           FState.InitialStartLine(AInitialStartLine), 0, maxLine);
    auto* stepLabel = Styled(this, new QLabel(dli_ui::Qs(AppText("dli.table_import.step", "Krok linii")), this),
                             "DliTableImportStepLabel");
    const int stepWidth = std::max(72, stepLabel->sizeHint().width());
    // The 62 is the edit of 46 with its arrows of 16. With the first edit at 172 this label starts
    // at 250 instead of 218, and its own edit at 250 + 72 + 8 = 330 instead of 298.
    const int stepLabelLeft = std::max(218, startLeft + 62 + 16);
    stepLabel->setGeometry(stepLabelLeft, 366, stepWidth, 18);
    FStepEdit = AddNumber("DliTableImportStepEdit", "DliTableImportStepUpDown",
                          std::max(298, stepLabelLeft + stepWidth + 8), FState.InitialStep(AInitialStep), 1,
                          maxLine + 1);

    FImportButton = Styled(this, new QPushButton(dli_ui::Qs(AppText("dli.table_import.accept", "Importuj")), this),
                           "DliTableImportAcceptButton");
    FImportButton->setGeometry(430, 402, 94, 28);
    // Enter presses Import, but only once the status has enabled it. The other two buttons give up
    // auto-default so that they do not take Enter over when focused.
    FImportButton->setDefault(true);
    FImportButton->setEnabled(false);
    GuardedConnect(FImportButton, &QPushButton::clicked, this, [this] { ImportClick(); });
    auto* cancel = Styled(this, new QPushButton(dli_ui::Qs(AppText("dialog.button.cancel", "Anuluj")), this),
                          "DliTableImportCancelButton");
    cancel->setGeometry(534, 402, 94, 28);
    cancel->setAutoDefault(false);
    GuardedConnect(cancel, &QPushButton::clicked, this, [this] { SetFormModalResult(*this, mrCancel); });

    auto* statusBar = Own(this, new QStatusBar(this));
    statusBar->setObjectName(QStringLiteral("DliTableImportStatusBar"));
    statusBar->setSizeGripEnabled(false);
    // Placed by hand along the bottom edge, as a plain dialog has no place of its own for a status
    // bar; the fixed window size keeps it right.
    statusBar->setGeometry(0, height() - 24, width(), 24);
    ExcludeFromLocalization(statusBar);
    // A label keeps the text: the bar's own messages are temporary.
    FStatusLabel = Styled(this, new QLabel(dli_ui::Qs(FState.Status().Text), statusBar), "DliTableImportStatusLabel");
    statusBar->addWidget(FStatusLabel, 1);
    // Applied again because the first call ran before any control had been made.
    ApplyAppFontToForm(this);
}

// Builds a number edit with its arrows directly to the right. Typing is not held to the limits,
// only stepping is; a typed number outside them is left for the state object to judge.
TSteppedEdit* TDliTableImportWindow::AddNumber(const char* AEditName, const char* AUpDownName, int ALeft, int AValue,
                                            int AMinimum, int AMaximum)
{
    auto* edit = Styled(this, new TSteppedEdit(this), AEditName);
    TakeWholeText(edit)->setText(QString::number(AValue));
    edit->setGeometry(ALeft, 360, 46, 25);
    auto* upDown = Own(this, new TUpDownArrows(this));
    upDown->setObjectName(QString::fromLatin1(AUpDownName));
    upDown->setGeometry(ALeft + 46, 360, 16, 25);
    // Typing, the arrows and the arrow keys check the table again at once, so that Import always
    // matches the lines shown; the text the window fills in itself is no edit (textEdited is the
    // user's alone).
    GuardedConnect(edit, &QLineEdit::textEdited, this, [this] { RefreshStatus(); });
    // Each step goes from what the edit shows.
    const auto step = [this, edit, AMinimum, AMaximum](int ADelta) {
        bool ok = false;
        const int value = edit->text().trimmed().toInt(&ok);
        edit->setText(QString::number(std::clamp((ok ? value : AMinimum) + ADelta, AMinimum, AMaximum)));
        RefreshStatus();
    };
    upDown->OnClick = step;
    edit->OnStep = step;
    return edit;
}

void TDliTableImportWindow::ChooseFileClick()
{
    if (!FChooseFile) return;
    const std::string fileName = FChooseFile(this);
    // An empty name means that no file was chosen, and the window stays as it was.
    if (fileName.empty()) return;
    std::string text, error;
    // A file that fails to load returns before the caption and the memo are touched, so the
    // earlier table stays on show.
    if (!FState.LoadFile(fileName, text, error)) {
        AppMessageDlg(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    FSourceLabel->setText(dli_ui::Qs(FState.SourceCaption()));
    FMemo->setPlainText(dli_ui::Qs(text)); // refreshes the status
}

void TDliTableImportWindow::RefreshStatus()
{
    FState.RefreshStatus(Ss(FMemo->toPlainText()), Ss(FStartEdit->text()), Ss(FStepEdit->text()));
    ShowStatus();
}

// Kept apart from RefreshStatus because ImportClick also needs it after ReadResult, which takes
// the place of the refresh there.
void TDliTableImportWindow::ShowStatus()
{
    FStatusLabel->setText(dli_ui::Qs(FState.Status().Text));
    FImportButton->setEnabled(FState.Status().Ready);
}

void TDliTableImportWindow::ImportClick()
{
    // Checked once more from the fields as they stand: a table that does not fit keeps the window
    // open with the reason in the status bar.
    const bool read = FState.ReadResult(Ss(FMemo->toPlainText()), Ss(FStartEdit->text()), Ss(FStepEdit->text()),
                                        Values, StartLine, Step, Name);
    ShowStatus();
    if (!read) return;
    // Asked only after the table itself has been read well, with exactly the values about to be
    // returned. A refusal leaves the window open so that the input can be changed.
    if (Check)
        if (const std::optional<std::string> refusal = Check(Values, StartLine, Step, Name)) {
            AppMessageDlg(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
    SetFormModalResult(*this, mrOk);
}

} // namespace
} // namespace dli_table_import_dialog_cpp

// Hands out the window as a plain QDialog, not yet shown and without a Check; results can be read
// only by code that knows the real type.
QDialog* CreateDliTableImportDialog(QWidget* AOwner, int AMaxLine, const TDliAutomationRoom& ARoom,
                                    int AInitialStartLine, int AInitialStep, TDliChooseTableFileProc AChooseFile)
{
    return new dli_table_import_dialog_cpp::TDliTableImportWindow(AOwner, AMaxLine, ARoom, AInitialStartLine,
                                                                  AInitialStep, std::move(AChooseFile));
}

// Returns true only after an accepted import with at least one value. Otherwise AValues and AName
// come back empty, while AStartLine and AStep keep what the caller had in them.
bool ShowDliTableImportDialog(QWidget* AOwner, int AMaxLine, const TDliAutomationRoom& ARoom, int AInitialStartLine,
                              int AInitialStep, const TDliChooseTableFileProc& AChooseFile,
                              std::vector<std::uint8_t>& AValues, int& AStartLine, int& AStep, std::string& AName,
                              const TDliTableImportCheck& ACheck)
{
    AValues.clear();
    AName.clear();
    // The window the factory builds, kept whole to read its result.
    std::unique_ptr<dli_table_import_dialog_cpp::TDliTableImportWindow> form(
        static_cast<dli_table_import_dialog_cpp::TDliTableImportWindow*>(
            CreateDliTableImportDialog(AOwner, AMaxLine, ARoom, AInitialStartLine, AInitialStep, AChooseFile)));
    // Has to be set before the window runs, since ImportClick takes an empty Check as no
    // objection.
    form->Check = ACheck;
    if (ShowModalLocalized(form.get()) != mrOk || form->Values.empty()) return false;
    AValues = form->Values;
    AStartLine = form->StartLine;
    AStep = form->Step;
    AName = form->Name;
    return true;
}

} // namespace orvik

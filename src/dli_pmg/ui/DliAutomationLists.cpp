// The automation lists of the gradients and paths windows: adding, deleting, duplicating and
// renaming automations, their enabled boxes, the conflict counter, integrating an automation
// into the manual entries, the copy request, the preset menus and the table import.
#include "dli_pmg/DliEntryEditing.h"
#include "dli_pmg/DliTableImport.h"
#include "dli_pmg/ui/DliColorDialogController.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "model/DliHardwareLimits.h"
#include "model/files/ProjectNames.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/qt/AppEvents.h"
#include "shell/ui/FormComponents.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvik {

namespace dli_automation_lists_cpp {

using namespace dli_ui;

// Callers take every kind that is not a colour gradient for a path, so a new kind would end up on
// the path list's widgets.
bool IsGradientKind(TDliAutomationKind AKind) { return AKind == TDliAutomationKind::dakColorGradient; }

// The automations of one kind in collection order.
std::vector<TDliAutomation*> AutomationsOfKind(TDliAutomationCollection* ACollection, TDliAutomationKind AKind)
{
    // The pointers lead into the collection, and a pointer's place in this vector is its row in
    // the list widget. With gradient, path, gradient in the collection, the second gradient is row
    // 1 here while its collection index is 2. Fetch the vector again after the collection has
    // changed.
    std::vector<TDliAutomation*> result;
    if (ACollection == nullptr) return result;
    for (int i = 0; i < ACollection->Count(); ++i)
        if (ACollection->GetItem(i).Kind() == AKind) result.push_back(&ACollection->GetItem(i));
    return result;
}

void EnableButton(QAbstractButton* AButton, bool AEnabled)
{
    if (AButton != nullptr) AButton->setEnabled(AEnabled);
}

// The standard one-line input box, run through the modal runner; false when cancelled. A name
// ANamed refuses is told and the box stays open with it.
bool RunRenameQuery(QWidget* AOwner, const std::string& ATitle, const std::string& APrompt, std::string& AValue,
                    const std::function<std::optional<std::string>(const std::string& AText)>& ARefusal)
{
    QInputDialog dialog(AOwner);
    dialog.setObjectName(QStringLiteral("DliAutomationRenameQuery"));
    dialog.setWindowTitle(Qs(ATitle));
    dialog.setLabelText(Qs(APrompt));
    dialog.setTextValue(Qs(AValue));
    // The same dialog object is run again after a refusal, which is why the typed text is still in
    // it. AValue is written on acceptance alone, so a cancelled query leaves the caller's text as
    // it was.
    for (;;) {
        if (ExecModal(dialog) != mrOk) return false;
        const std::string typed = dialog.textValue().toStdString();
        // An empty ARefusal accepts any text.
        const std::optional<std::string> refusal = ARefusal ? ARefusal(typed) : std::nullopt;
        if (!refusal) {
            AValue = typed;
            return true;
        }
        AppMessageDlg(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Tells the refusal of a step the project file would not save; true when there was one.
bool StepRefused(const std::optional<std::string>& ARefusal)
{
    if (!ARefusal) return false;
    AppMessageDlg(*ARefusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return true;
}

} // namespace dli_automation_lists_cpp

using namespace dli_automation_lists_cpp;
using namespace dli_ui;

QListWidget* TDliColorDialogController::ListOfKind(TDliAutomationKind AKind) const
{
    return IsGradientKind(AKind) ? GradientList : PathList;
}

// Maps the list's current row to the automation at the same place among those of its kind, so it
// relies on the widget and the collection being in the same order. Qt can have a current item that
// is not selected; that counts as no selection. A row past the end, as when the collection has
// shrunk before the list was rebuilt, gives null.
TDliAutomation* TDliColorDialogController::SelectedOfKind(TDliAutomationKind AKind) const
{
    QListWidget* list = ListOfKind(AKind);
    if (list == nullptr || Automations == nullptr) return nullptr;
    const int row = list->currentRow();
    if (row < 0 || list->currentItem() == nullptr || !list->currentItem()->isSelected()) return nullptr;
    const std::vector<TDliAutomation*> items = AutomationsOfKind(Automations, AKind);
    return row < static_cast<int>(items.size()) ? items[row] : nullptr;
}

TDliAutomation* TDliColorDialogController::SelectedGradient() const
{
    return SelectedOfKind(TDliAutomationKind::dakColorGradient);
}

TDliAutomation* TDliColorDialogController::SelectedPath() const { return SelectedOfKind(TDliAutomationKind::dakPmgPath); }

// Gives the place in the whole collection, with both kinds counted, which is what Delete and the
// conflict records use; it is not a list row. The search compares addresses and does not read
// through AAutomation, so a pointer that is no longer in the collection just yields -1.
int TDliColorDialogController::AutomationIndex(const TDliAutomation* AAutomation) const
{
    if (Automations == nullptr || AAutomation == nullptr) return -1;
    for (int i = 0; i < Automations->Count(); ++i)
        if (&Automations->GetItem(i) == AAutomation) return i;
    return -1;
}

std::string TDliColorDialogController::MakeUniqueAutomationName(const std::string& AText,
                                                                const TDliAutomation* ANamed) const
{
    // The shared function takes a reference, so an empty collection stands in when there is none.
    static const TDliAutomationCollection none;
    return orvik::MakeUniqueAutomationName(Automations != nullptr ? *Automations : none, AText, ANamed);
}

// Rebuilds the rows from the collection and settles which one is selected. The order of preference
// is ASelect, the automation now found at the selected row, the row remembered from before the
// step, the captured automation, and finally row 0. The winner becomes the captured automation, so
// the next refresh has something to fall back on.
void TDliColorDialogController::RefreshAutomationList(TDliAutomationKind AKind, TDliAutomation* ASelect)
{
    QListWidget* list = ListOfKind(AKind);
    if (list == nullptr) return;
    // Filling the list sets check states and the current row, which Qt reports like user actions;
    // the click and box handlers return early while FUpdating is set.
    TUpdatingScope updating(*this);
    // A reference to the member, so the assignment near the end updates the controller itself.
    const TDliAutomation*& captured = IsGradientKind(AKind) ? FCapturedGradient : FCapturedPath;
    const std::vector<TDliAutomation*> items = AutomationsOfKind(Automations, AKind);
    // Has to be read before the list is cleared, since the selection lives in the widget.
    const TDliAutomation* wanted = ASelect != nullptr ? ASelect : SelectedOfKind(AKind);
    int selected = -1;
    if (wanted == nullptr) {
        // The chosen row went with a step taken back: the row chosen before that step. The captured
        // automation may be gone with it too, so it is not asked then.
        const bool chosen = list->currentItem() != nullptr && list->currentItem()->isSelected();
        // Example: rows 0 to 2 with row 2 chosen, and a step leaves two automations. Row 2 then
        // has no automation, and a remembered row 1 is taken. In that case wanted stays null, so
        // the loop below does not override the choice.
        const int before = FAutomationRowsBeforeStep[IsGradientKind(AKind) ? 0 : 1];
        if (chosen && before >= 0 && before < static_cast<int>(items.size()))
            selected = before;
        else
            wanted = captured;
    }
    list->clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(Qs(AutomationListText(*items[i])), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(items[i]->Enabled() ? Qt::Checked : Qt::Unchecked);
        if (wanted != nullptr && items[i] == wanted) selected = static_cast<int>(i);
    }
    // Reached when the wanted automation is not among the items or there was none to want; a list
    // with rows always ends up with one selected.
    if (selected < 0 && !items.empty()) selected = 0;
    if (selected >= 0) {
        // Making the row current is not enough: SelectedOfKind also asks whether the item is
        // selected.
        list->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
    } else {
        list->setCurrentRow(-1);
    }
    captured = selected >= 0 ? items[selected] : nullptr;
    // Comes last because the buttons are set from the new selection.
    RefreshAutomationButtons(AKind);
}

void TDliColorDialogController::RefreshGradientList(TDliAutomation* ASelect)
{
    RefreshAutomationList(TDliAutomationKind::dakColorGradient, ASelect);
}

void TDliColorDialogController::RefreshPathList(TDliAutomation* ASelect)
{
    RefreshAutomationList(TDliAutomationKind::dakPmgPath, ASelect);
}

// Adding and the presets need only a collection, while the other buttons act on the selected
// automation. Copying to a screen is done by the event's handler, so without one that button stays
// off even with a selection.
void TDliColorDialogController::RefreshAutomationButtons(TDliAutomationKind AKind)
{
    const bool gradient = IsGradientKind(AKind);
    const bool selected = SelectedOfKind(AKind) != nullptr;
    const bool collection = Automations != nullptr;
    EnableButton(gradient ? GradientAddButton : PathAddButton, collection);
    EnableButton(gradient ? GradientDeleteButton : PathDeleteButton, selected);
    EnableButton(gradient ? GradientDuplicateButton : PathDuplicateButton, selected);
    EnableButton(gradient ? GradientRenameButton : PathRenameButton, selected);
    EnableButton(gradient ? GradientIntegrateButton : PathIntegrateButton, selected);
    EnableButton(gradient ? GradientCopyButton : PathCopyButton, selected && FEvents.OnCopyAutomation != nullptr);
    EnableButton(gradient ? GradientPresetButton : PathPresetButton, collection);
}

void TDliColorDialogController::RefreshEditorOfKind(TDliAutomationKind AKind)
{
    if (IsGradientKind(AKind))
        RefreshGradientEditor();
    else
        RefreshPathEditor();
}

// Merges the automations into a throwaway program just to collect the clashes, then shows on each
// button how many belong to that list's selected automation. The clashes stay in
// FAutomationConflicts, where ConflictButtonClick walks through them. The selection must be
// settled before this is called.
void TDliColorDialogController::RefreshConflictCounter()
{
    FAutomationConflicts.clear();
    if (ProgramData != nullptr && Automations != nullptr) {
        TDliColorProgram scratch;
        try {
            // MaxLine is the last line, counted from 0, while the merge takes a number of lines: a
            // MaxLine of 191 gives 192.
            MergeDliAutomations(ProgramData, Automations, MaxLine + 1, &scratch, Palette, &FAutomationConflicts);
        } catch (const std::exception&) {
            // An invalid automation is refused where it is integrated; here it only counts nothing.
            FAutomationConflicts.clear();
        }
    }
    for (TDliAutomationKind kind : {TDliAutomationKind::dakColorGradient, TDliAutomationKind::dakPmgPath}) {
        QPushButton* button = IsGradientKind(kind) ? GradientConflictButton : PathConflictButton;
        if (button == nullptr) continue;
        const TDliAutomation* automation = SelectedOfKind(kind);
        const int index = AutomationIndex(automation);
        // Conflicts name their automation by collection index, hence the match on AutomationIndex
        // and not on the row.
        const auto count = std::count_if(FAutomationConflicts.begin(), FAutomationConflicts.end(),
                                         [&](const TDliAutomationConflict& c) { return c.AutomationIndex == index; });
        // With a selection and no conflicts the button stays visible but disabled, showing a count
        // of 0.
        button->setVisible(automation != nullptr);
        button->setEnabled(automation != nullptr && count > 0);
        button->setText(Qs(AppTextFmt("dli.automation.conflicts", "Konflikty: %d", {static_cast<int>(count)})));
    }
}

// Brings an automation forward after it was added or built. For a path the graph point is set
// first, because the editor refresh follows: the first point when it has a track, else -1 for
// none. The list goes before the editor so that the editor is refreshed with the new selection in
// place.
void TDliColorDialogController::SelectAutomation(TDliAutomation* AAutomation)
{
    if (AAutomation == nullptr) return;
    const TDliAutomationKind kind = AAutomation->Kind();
    if (kind == TDliAutomationKind::dakPmgPath) FPathGraphPointIndex = AAutomation->TrackCount() > 0 ? 0 : -1;
    RefreshAutomationList(kind, AAutomation);
    RefreshEditorOfKind(kind);
}

// ---- adding and deleting ----

void TDliColorDialogController::GradientAddClick()
{
    if (Automations == nullptr) return;
    BeforeChange();
    // Taken before Add and over both kinds, so the number is not a count of gradients: with one
    // gradient and one path present the new one is called "Gradient 2".
    const int count = Automations->Count();
    TDliAutomation& gradient = Automations->Add(TDliAutomationKind::dakColorGradient,
                                                AppTextFmt("dli.gradient.default_name", "Gradient %d", {count}));
    gradient.SetStartLine(0);
    gradient.SetEndLine(static_cast<std::uint16_t>(MaxLine));
    gradient.SetStep(1);
    gradient.SetInterpolation(TDliAutomationInterpolation::daiLinear);
    TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
    // Both end points get the base value of the register, so the new gradient is flat over the
    // full height until a point is edited.
    const std::uint8_t colbk = BaseRegisters[TAtariColorRegister::acrCOLBK];
    track.AddPoint(0, colbk);
    track.AddPoint(static_cast<std::uint16_t>(MaxLine), colbk);
    SelectAutomation(&gradient);
    NotifyChanged();
}

void TDliColorDialogController::PathAddClick()
{
    if (Automations == nullptr) return;
    BeforeChange();
    const int count = Automations->Count();
    TDliAutomation& path = Automations->Add(TDliAutomationKind::dakPmgPath, "P/M " + std::to_string(count));
    path.SetStartLine(0);
    path.SetEndLine(static_cast<std::uint16_t>(MaxLine));
    path.SetStep(1);
    path.SetInterpolation(TDliAutomationInterpolation::daiLinear);
    TDliAutomationTrack& track = path.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0));
    // As with a new gradient, the track starts flat, here at the object's base position.
    const std::uint8_t hpos = BasePmgRegisters[TDliPmgRegister::dprHPOSP0];
    track.AddPoint(0, hpos);
    if (MaxLine > 0) track.AddPoint(static_cast<std::uint16_t>(MaxLine), hpos);
    SelectAutomation(&path);
    NotifyChanged();
}

// Deletes the selected automation and moves the selection to a neighbour. The row and the index
// are both read up front, since the row serves the list of one kind and the index the whole
// collection. Without a selection the index is -1 and no change is announced.
void TDliColorDialogController::DeleteAutomationOfKind(TDliAutomationKind AKind)
{
    TDliAutomation* automation = SelectedOfKind(AKind);
    const int index = AutomationIndex(automation);
    if (index < 0) return;
    QListWidget* list = ListOfKind(AKind);
    const int row = list->currentRow();
    BeforeChange();
    Automations->Delete(index);
    // The automation now in the deleted one's row, else the first.
    const std::vector<TDliAutomation*> items = AutomationsOfKind(Automations, AKind);
    // The items were fetched after the deletion, so the old row number now means the following
    // automation. Of rows 0 to 2, deleting row 1 selects the former row 2, and deleting row 2 goes
    // back to row 0. The captured pointer is replaced before the refresh, which would otherwise
    // fall back on the deleted automation.
    TDliAutomation* next = items.empty() ? nullptr : items[row < static_cast<int>(items.size()) ? row : 0];
    (IsGradientKind(AKind) ? FCapturedGradient : FCapturedPath) = next;
    // The index referred to a point of the deleted path and means nothing for the next one.
    if (!IsGradientKind(AKind)) FPathGraphPointIndex = -1;
    RefreshAutomationList(AKind, next);
    RefreshEditorOfKind(AKind);
    NotifyChanged();
}

void TDliColorDialogController::GradientDeleteClick() { DeleteAutomationOfKind(TDliAutomationKind::dakColorGradient); }

void TDliColorDialogController::PathDeleteClick() { DeleteAutomationOfKind(TDliAutomationKind::dakPmgPath); }

// ---- list clicks and boxes ----

void TDliColorDialogController::GradientListClick()
{
    // Selection changes made by a refresh arrive here too; the refresh sets the captured
    // automation and the buttons itself.
    if (FUpdating) return;
    FCapturedGradient = SelectedGradient();
    RefreshAutomationButtons(TDliAutomationKind::dakColorGradient);
    RefreshGradientEditor();
}

void TDliColorDialogController::PathListClick()
{
    if (FUpdating) return;
    FCapturedPath = SelectedPath();
    // The chosen graph point belonged to the path selected before.
    FPathGraphPointIndex = -1;
    RefreshAutomationButtons(TDliAutomationKind::dakPmgPath);
    RefreshPathEditor();
}

void TDliColorDialogController::AutomationCheckClick(TDliAutomationKind AKind, QListWidgetItem* AItem)
{
    if (FUpdating || AItem == nullptr || Automations == nullptr) return;
    QListWidget* list = ListOfKind(AKind);
    // A box switches the automation of its own row; a click on it leaves the selection alone.
    const int row = list != nullptr ? list->row(AItem) : -1;
    const std::vector<TDliAutomation*> items = AutomationsOfKind(Automations, AKind);
    if (row < 0 || row >= static_cast<int>(items.size())) return;
    TDliAutomation* automation = items[static_cast<std::size_t>(row)];
    const bool checked = AItem->checkState() == Qt::Checked;
    // Without this test a change that leaves the box as the automation already has it would be
    // recorded as an edit.
    if (checked == automation->Enabled()) return;
    BeforeChange();
    automation->SetEnabled(checked);
    // The list is not rebuilt, as the box already shows the new state; the editor is refreshed in
    // case the automation is the one it displays.
    RefreshEditorOfKind(AKind);
    NotifyChanged();
}

void TDliColorDialogController::GradientListCheckClick(QListWidgetItem* AItem)
{
    AutomationCheckClick(TDliAutomationKind::dakColorGradient, AItem);
}

void TDliColorDialogController::PathListCheckClick(QListWidgetItem* AItem)
{
    AutomationCheckClick(TDliAutomationKind::dakPmgPath, AItem);
}

// ---- icon actions ----

void TDliColorDialogController::AutomationDuplicateClick(TDliAutomationKind AKind)
{
    // The name is composed and checked before BeforeChange, so a refusal leaves neither a
    // half-made copy nor a recorded step.
    TDliAutomation* source = SelectedOfKind(AKind);
    if (source == nullptr) return;
    const std::string name =
        MakeUniqueAutomationName(AppTextFmt("dli.automation.copy_name", "%s - kopia", {source->Name()}), nullptr);
    // The copy's name grows by its suffix past what the file holds only for a source named so long.
    if (StepRefused(ProjectNameRefusal(name))) return;
    BeforeChange();
    TDliAutomation& copy = Automations->AddCopy(source);
    // AddCopy makes the copy from the source; the unique name is given to it afterwards.
    copy.SetName(name);
    if (!IsGradientKind(AKind)) FPathGraphPointIndex = -1;
    RefreshAutomationList(AKind, &copy);
    RefreshEditorOfKind(AKind);
    NotifyChanged();
}

void TDliColorDialogController::AutomationRenameClick(TDliAutomationKind AKind)
{
    TDliAutomation* automation = SelectedOfKind(AKind);
    if (automation == nullptr) return;
    std::string text = automation->Name();
    // The name is checked as the automation will take it, made unique among the others.
    const auto refusal = [this, AKind](const std::string& AText) {
        // Looks up the selection at each check instead of capturing the pointer, because the check
        // runs from within the query's modal loop.
        return ProjectNameRefusal(MakeUniqueAutomationName(AText, SelectedOfKind(AKind)));
    };
    if (!RunRenameQuery(Form, AppText("dli.automation.rename.title", "Zmien nazwe automatyzacji"),
                        AppText("dli.automation.rename.prompt", "Nazwa:"), text, refusal))
        return;
    // The query ran a modal loop: look the automation up again.
    automation = SelectedOfKind(AKind);
    if (automation == nullptr) return;
    // The query returns the text as typed, while the refusal check looked at its unique form, so
    // that form is worked out again here. A name already held by another automation is therefore
    // accepted and altered, not refused.
    const std::string name = MakeUniqueAutomationName(text, automation);
    // An unchanged name ends here, before anything is recorded as a change.
    if (SameAsciiText(name, automation->Name())) return;
    BeforeChange();
    automation->SetName(name);
    RefreshAutomationList(AKind, automation);
    RefreshEditorOfKind(AKind);
    NotifyChanged();
}

void TDliColorDialogController::AutomationCopyClick(TDliAutomationKind AKind)
{
    TDliAutomation* automation = SelectedOfKind(AKind);
    // Only passes the request on, with the form as the owner for dialogs; this controller's own
    // data stays as it is, so no change is announced.
    if (automation != nullptr && FEvents.OnCopyAutomation) FEvents.OnCopyAutomation(Form, automation);
}

void TDliColorDialogController::AutomationPresetsClick(TDliAutomationKind AKind)
{
    QMenu* menu = IsGradientKind(AKind) ? GradientPresetMenu : PathPresetMenu;
    QAbstractButton* button = IsGradientKind(AKind) ? GradientPresetButton : PathPresetButton;
    if (menu == nullptr || Automations == nullptr) return;
    // Opens the menu at the button's lower left corner, or at the mouse pointer when there is no
    // button. popup() returns at once.
    const QPoint at = button != nullptr ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    menu->popup(at);
}

// Turns one automation into manual entries. The merge goes into a separate program, and the
// automation must be enabled, valid, free of conflicts, accepted by the owner's check and, if
// lines run over the time limit, confirmed by the user. Each of these exits comes before
// BeforeChange, so giving up at any point leaves the program and the automations as they were.
void TDliColorDialogController::AutomationIntegrateClick(TDliAutomationKind AKind)
{
    TDliAutomation* automation = SelectedOfKind(AKind);
    if (ProgramData == nullptr || Automations == nullptr || AutomationIndex(automation) < 0) return;
    if (!automation->Enabled()) {
        AppMessageDlg(AppText("dli.automation.integrate_disabled", "Wlacz automatyzacje przed zintegrowaniem jej z DLI."),
                      TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    std::string error;
    if (!automation->Validate(error)) {
        AppMessageDlg(AppTextFmt("dli.automation.integrate_invalid", "Nie mozna zintegrowac automatyzacji: %s", {error}),
                      TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return;
    }
    TDliColorProgram result;
    std::vector<TDliAutomationConflict> conflicts;
    MergeDliAutomation(ProgramData, automation, MaxLine + 1, &result, Palette, &conflicts);
    // A single conflict stops the whole integration; the message gives the number and the line of
    // the first record.
    if (!conflicts.empty()) {
        AppMessageDlg(AppTextFmt("dli.automation.integrate_conflicts",
                                 "Integracja zostala zatrzymana: %d konfliktow z recznymi wpisami DLI (pierwszy w linii "
                                 "%d). Zmien sposob laczenia albo popraw wskazane wpisy.",
                                 {static_cast<int>(conflicts.size()), static_cast<int>(conflicts.front().Line)}),
                      TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return;
    }
    // Asked before the timing question: a step that cannot be saved is not offered.
    if (FEvents.CheckReplaceProgram &&
        StepRefused(FEvents.CheckReplaceProgram(result, automation, AppMessageText("Integracja automatyzacji z DLI"))))
        return;
    // Rated on the screen the export writes, as the status line and the timing bar rate it.
    TDliProgramHardwareTiming timing;
    // The timing is rated on the merged result, not on the present program, and without a screen
    // the estimate gets a null pointer.
    EstimateDliProgramTiming(&result, MaxLine + 1, timing, Screen ? &*Screen : nullptr);
    if (timing.DeadlineCount > 0) {
        const TModalResult answer = AppMessageDlg(
            AppTextFmt("dli.automation.integrate_deadline",
                       "Wynikowa lista zawiera %d linii DLI przekraczajacych praktyczny limit czasu. Najbardziej "
                       "obciazona jest linia %d (%d cykli HBlank). %s\n\nZintegrowac mimo to?",
                       {timing.DeadlineCount, timing.PeakLine, timing.Peak.CriticalCycles, timing.Peak.Details}),
            TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        if (answer != mrYes) return;
        // The question ran a modal loop, so the automation is looked up again before it is used
        // for the deletion.
        automation = SelectedOfKind(AKind);
        if (AutomationIndex(automation) < 0) return;
    }
    BeforeChange();
    // The two steps belong together: the entries now hold what the automation produced, and
    // leaving it in the collection would apply it a second time on top of them.
    ProgramData->Assign(&result);
    Automations->Delete(AutomationIndex(automation));
    // Both graph indices are dropped and both lists with their editors rebuilt, along with the
    // manual entries, since the program was replaced and the collection has become shorter.
    FGradientGraphPointIndex = -1;
    FPathGraphPointIndex = -1;
    RefreshList(nullptr);
    RefreshEditor();
    RefreshGradientList(nullptr);
    RefreshGradientEditor();
    RefreshPathList(nullptr);
    RefreshPathEditor();
    NotifyChanged();
}

void TDliColorDialogController::ConflictButtonClick(TDliAutomationKind AKind)
{
    const TDliAutomation* automation = SelectedOfKind(AKind);
    if (automation == nullptr) return;
    // Collects the conflicts afresh, so the walk does not rest on a list from before the latest
    // edit.
    RefreshConflictCounter();
    const int index = AutomationIndex(automation);
    const TDliColorEntry* entry = SelectedEntry();
    const int afterLine = entry != nullptr ? entry->Line : -1;
    const TDliAutomationConflict* chosen = nullptr;
    const TDliAutomationConflict* first = nullptr;
    for (const TDliAutomationConflict& conflict : FAutomationConflicts) {
        if (conflict.AutomationIndex != index) continue;
        if (first == nullptr) first = &conflict;
        if (chosen == nullptr && conflict.Line > afterLine) chosen = &conflict;
    }
    if (chosen == nullptr) chosen = first;
    if (chosen == nullptr) return;
    // Copied because chosen points into FAutomationConflicts, and a counter refresh set off by
    // selecting the entry would clear that vector.
    const TDliAutomationConflict conflict = *chosen;
    SelectEntryByLine(conflict.Line);
    if (MainPageControl == nullptr) return;
    // The tab follows the kind of register in conflict, colour or P/M, and is switched to only
    // when it is visible; otherwise the current tab stays.
    const bool colour = conflict.Target.Kind == TDliAutomationTargetKind::datColorRegister;
    if (colour && ColorsTab != nullptr && MainPageControl->isTabVisible(MainPageControl->indexOf(ColorsTab)))
        MainPageControl->setCurrentWidget(ColorsTab);
    else if (!colour && PmgTab != nullptr && MainPageControl->isTabVisible(MainPageControl->indexOf(PmgTab)))
        MainPageControl->setCurrentWidget(PmgTab);
}

void TDliColorDialogController::PresetMenuItemClick(int ATag, const std::string& ACaption)
{
    if (FUpdating || Automations == nullptr) return;
    // One tag range serves both menus: below 100 it is a gradient preset, from 100 up a path
    // preset with 100 added. Tag 3 is gradient preset 3, tag 102 is path preset 2.
    const bool gradient = ATag < 100;
    ShowPresetTab(gradient, gradient ? ATag : ATag - 100, ACaption);
}

// Imports an assembler table as a new automation. The build function makes a candidate outside the
// project and answers with it or with a refusal; it serves both as the dialog's check and, once
// the dialog is accepted, as the maker of the final automation. Only that last one is copied into
// the project.
void TDliColorDialogController::TableImportClick(TDliAutomationKind AKind)
{
    if (Automations == nullptr) return;
    const TDliAutomation* selected = SelectedOfKind(AKind);
    std::vector<std::uint8_t> values;
    // The selected automation lends its start line and step as first values for the dialog;
    // without one they are 0 and 1.
    int startLine = selected != nullptr ? selected->StartLine() : 0;
    int step = selected != nullptr ? selected->Step() : 1;
    std::string name;
    // The automation a table makes, built apart: the window asks about it before it closes, and a
    // refused import leaves the screen as it was. The name comes from the table's label.
    TDliAutomationCollection built;
    const auto build = [&](const std::vector<std::uint8_t>& AValues, int AStartLine, int AStep,
                           const std::string& AName) -> std::variant<TDliAutomation*, std::string> {
        // The dialog may ask several times, so each attempt starts from an empty collection. A
        // pointer returned by an earlier attempt is no longer valid after this.
        built.Clear();
        const TDliAutomation* chosen = SelectedOfKind(AKind);
        TDliAutomationTarget target = IsGradientKind(AKind)
                                          ? TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK)
                                          : TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0);
        // The import aims at the register of the selected automation's first track, provided it is
        // of the kind this window edits; otherwise the default target above stays.
        if (chosen != nullptr && chosen->TrackCount() > 0) {
            const TDliAutomationTarget& lead = chosen->GetTrack(0).Target();
            const auto wantedKind = IsGradientKind(AKind) ? TDliAutomationTargetKind::datColorRegister
                                                          : TDliAutomationTargetKind::datPmgRegister;
            if (lead.Kind == wantedKind) target = lead;
        }
        const std::string unique = MakeUniqueAutomationName(AName, nullptr);
        if (std::optional<std::string> refusal = ProjectNameRefusal(unique)) return *refusal;
        TDliAutomation& made = CreateStepAutomationFromBytes(&built, AKind, unique, target, AValues, AStartLine, AStep);
        // The merge policy, and for gradients the colour interpolation, carry over from the
        // selected automation, before the owner's check sees the candidate.
        if (chosen != nullptr) {
            made.SetMergePolicy(chosen->MergePolicy());
            if (IsGradientKind(AKind)) made.SetColorInterpolation(chosen->ColorInterpolation());
        }
        if (FEvents.CheckAddAutomation)
            if (std::optional<std::string> refusal =
                    FEvents.CheckAddAutomation(made, AppMessageText("Import tabeli assemblera")))
                return *refusal;
        return &made;
    };
    const TDliTableImportCheck check = [&build](const std::vector<std::uint8_t>& AValues, int AStartLine, int AStep,
                                                const std::string& AName) -> std::optional<std::string> {
        const auto made = build(AValues, AStartLine, AStep, AName);
        if (const std::string* refusal = std::get_if<std::string>(&made)) return *refusal;
        return std::nullopt;
    };
    // Without a handler the dialog gets a default-constructed room.
    const TDliAutomationRoom room = FEvents.QueryAutomationRoom ? FEvents.QueryAutomationRoom() : TDliAutomationRoom{};
    if (!ShowDliTableImportDialog(Form, MaxLine, room, startLine, step, FEvents.ChooseTableFile, values, startLine, step,
                                  name, check))
        return;
    // The table accepted, built and asked about once more from its answer.
    const auto made = build(values, startLine, step, name);
    // The dialog has already closed, so a refusal at this stage needs a message of its own.
    if (const std::string* refusal = std::get_if<std::string>(&made)) {
        StepRefused(*refusal);
        return;
    }
    BeforeChange();
    // The candidate lives in a local collection that ends with this function, hence the copy; it
    // is the copy that gets selected.
    TDliAutomation& automation = Automations->AddCopy(std::get<TDliAutomation*>(made));
    SelectAutomation(&automation);
    NotifyChanged();
}

// Sets the texts again from their keys, so it can be called whenever they have to be renewed. The
// buttons get theirs as tool tips, the menu items as captions, and a button or menu that does not
// exist is skipped.
void TDliColorDialogController::ApplyAutomationTexts()
{
    const auto hint = [](QAbstractButton* AButton, const char* AKey, const char* ADefault) {
        if (AButton != nullptr) AButton->setToolTip(Qs(AppText(AKey, ADefault)));
    };
    for (bool gradient : {true, false}) {
        hint(gradient ? GradientIntegrateButton : PathIntegrateButton, "dli.automation.integrate", "Integruj z DLI");
        hint(gradient ? GradientCopyButton : PathCopyButton, "dli.automation.copy_to_screen.button", "Do ekranu...");
        hint(gradient ? GradientDuplicateButton : PathDuplicateButton, "dli.automation.duplicate.button", "Duplikuj");
        hint(gradient ? GradientRenameButton : PathRenameButton, "dli.automation.rename.button", "Zmien nazwe...");
        hint(gradient ? GradientPresetButton : PathPresetButton, "dli.preset.button", "Presety...");
        QAction* import = gradient ? GradientImportMenuItem : PathImportMenuItem;
        if (import != nullptr) import->setText(Qs(AppText("dli.table_import.menu", "Importuj tabele ASM...")));
    }
    hint(GradientAddButton, "dli.gradient.add", "Dodaj gradient");
    hint(GradientDeleteButton, "dli.gradient.delete", "Usun gradient");
    hint(PathAddButton, "dli.path.add", "Dodaj sciezke");
    hint(PathDeleteButton, "dli.path.delete", "Usun sciezke");
    struct TMenuText {
        const char* Key;
        const char* Default;
    };
    // The order must match the order of the actions in the menu, because texts are given out by
    // position: the third action gets the third text.
    static const TMenuText gradientItems[] = {
        {"dli.preset.gradient.brighten", "Rozjasnienie"}, {"dli.preset.gradient.darken", "Przyciemnienie"},
        {"dli.preset.gradient.pulse", "Puls"},             {"dli.preset.gradient.rainbow", "Tecza Atari"},
        {"dli.preset.gradient.full_palette", "Tecza Atari - pelna paleta"}};
    static const TMenuText pathItems[] = {{"dli.preset.path.sweep_right", "Przejazd w prawo"},
                                          {"dli.preset.path.sweep_left", "Przejazd w lewo"},
                                          {"dli.preset.path.bounce", "Odbicie"},
                                          {"dli.preset.path.wave", "Fala"}};
    // The loop touches five actions, so a menu with fewer is left alone as a whole; further
    // actions keep their text.
    if (GradientPresetMenu != nullptr && GradientPresetMenu->actions().size() > 4)
        for (int i = 0; i < 5; ++i)
            GradientPresetMenu->actions()[i]->setText(Qs(AppText(gradientItems[i].Key, gradientItems[i].Default)));
    // The same rule for the four path presets.
    if (PathPresetMenu != nullptr && PathPresetMenu->actions().size() > 3)
        for (int i = 0; i < 4; ++i) PathPresetMenu->actions()[i]->setText(Qs(AppText(pathItems[i].Key, pathItems[i].Default)));
}

} // namespace orvik

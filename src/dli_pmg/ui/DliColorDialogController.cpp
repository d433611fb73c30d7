/*
 * Edits a DLI program, a set of line-based entries that change colour and PMG registers, through a
 * list of entries and an editor for the selected one. User edits take one path: find the selected
 * entry, call BeforeChange while the old state is intact, write to the entry, refresh the affected
 * controls, then report through FinishEntryEdit. The refresh methods go the other way, from
 * program to widgets, and hold a TUpdatingScope so that the change handlers, which return while
 * FUpdating is set, don't take a filled-in value for an edit. List rows and entries share one
 * index, so moving an entry to another line sorts the program and rebuilds the list. The selection
 * is also kept as a line and a rank, to be found again once row numbers no longer apply.
 */
#include "dli_pmg/ui/DliColorDialogController.h"

#include "dli_pmg/DliEntryEditing.h"
#include "dli_pmg/ui/DliControls.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "dli_pmg/ui/PmgObjectControls.h"
#include "model/AtariPalette.h"
#include "model/DliAutomation.h"
#include "model/DliHardwareLimits.h"
#include "platform/AppText.h"
#include "platform/qt/QtColor.h"
#include "shell/SettingsFile.h"
#include "shell/ui/DockableWorkWindow.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace orvik {

namespace dli_color_dialog_controller_cpp {

// The fallback palette is static so that the returned reference stays valid after the call.
const TAtariPalette& PaletteOrGrey(const TAtariPalette* APalette)
{
    static const TAtariPalette grey;
    return APalette != nullptr ? *APalette : grey;
}

// Changes only the text role of the label's own palette. StatusTextColor reads the colour back
// from that same role, so the two must stay in step.
void SetStatusColor(QLabel* ALabel, TColor AColor)
{
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText, ToQColor(AColor));
    ALabel->setPalette(palette);
}

} // namespace dli_color_dialog_controller_cpp

using namespace dli_color_dialog_controller_cpp;
using namespace dli_ui;

TDliColorDialogController::TDliColorDialogController(QObject* AParent) : QObject(AParent) {}

TDliColorDialogController::~TDliColorDialogController()
{
    // The callbacks go first, so that the teardown below can't reach the owner through them.
    FEvents = {};
    ClearPresetPreview(false);
    DestroyPresetTab();
    FreeGradientPage();
    FreePathPage();
}

// ---- queries ----

int TDliColorDialogController::FindEntryIndexByLine(int ALine) const { return FindEntryIndexByLine(ALine, 0); }

int TDliColorDialogController::FindEntryIndexByLine(int ALine, int ARank) const
{
    if (ProgramData == nullptr) return -1;
    int first = -1, rank = 0;
    for (int i = 0; i < ProgramData->Count(); ++i) {
        if (ProgramData->GetEntry(i).Line != ALine) continue;
        if (rank++ == ARank) return i;
        if (first < 0) first = i;
    }
    return first;
}

void TDliColorDialogController::CaptureSelectedEntry(int AIndex)
{
    if (ProgramData == nullptr || AIndex < 0 || AIndex >= ProgramData->Count()) {
        FCapturedSelectedLine = -1;
        FCapturedSelectedRank = 0;
        return;
    }
    const int line = ProgramData->GetEntry(AIndex).Line;
    int rank = 0;
    for (int i = 0; i < AIndex; ++i)
        if (ProgramData->GetEntry(i).Line == line) ++rank;
    FCapturedSelectedLine = line;
    FCapturedSelectedRank = rank;
}

// Builds the register state for the whole screen and reads one line of it. The cache is local, so
// each call pays for a full build; fetch the set once rather than calling this per register.
TAtariColorRegisters TDliColorDialogController::EffectiveRegistersForLine(int ALine) const
{
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(BaseRegisters, ProgramData, MaxLine + 1, cache);
    // MaxLine is the last valid line, not the count, hence the + 1 above and the clamp to MaxLine
    // here.
    return DliLineRegistersAt(BaseRegisters, cache, std::clamp(ALine, 0, MaxLine));
}

// The PMG counterpart of EffectiveRegistersForLine, with the same cost and the same clamping.
TDliPmgRegisters TDliColorDialogController::EffectivePmgRegistersForLine(int ALine) const
{
    TDliLinePmgRegisterCache cache;
    BuildDliLinePmgRegisterCache(BasePmgRegisters, ProgramData, MaxLine + 1, cache);
    return DliLinePmgRegistersAt(BasePmgRegisters, cache, std::clamp(ALine, 0, MaxLine));
}

// Treats the row number as the entry index, which holds only while the list shows this program in
// its present order.
int TDliColorDialogController::SelectedEntryIndex() const
{
    if (ProgramData == nullptr || ListView == nullptr) return -1;
    const int index = ListView->indexOfTopLevelItem(ListView->currentItem());
    // Qt keeps the current item and the selected state apart, so a current row that isn't selected
    // counts as no selection. The index test comes first because a missing current item yields -1
    // and must not be dereferenced.
    if (index < 0 || index >= ProgramData->Count() || !ListView->currentItem()->isSelected()) return -1;
    return index;
}

// The pointer refers to an entry owned by the program. Fetch it again after anything that may run
// other code, as the colour pickers below do.
TDliColorEntry* TDliColorDialogController::SelectedEntry() const
{
    const int index = SelectedEntryIndex();
    return index >= 0 ? &ProgramData->GetEntry(index) : nullptr;
}

// ---- shared ----

void TDliColorDialogController::BeforeChange()
{
    // Slot 0 holds the gradient row and slot 1 the path row, -1 meaning nothing selected. They are
    // stored before the callback so that whatever it runs can already read them.
    std::size_t kind = 0;
    for (const QListWidget* list : {GradientList, PathList}) {
        const bool chosen = list != nullptr && list->currentItem() != nullptr && list->currentItem()->isSelected();
        FAutomationRowsBeforeStep[kind++] = chosen ? list->currentRow() : -1;
    }
    if (FEvents.OnBeforeChange) FEvents.OnBeforeChange();
}

// The open preset preview is rebuilt before the owner is told, so the owner doesn't meet a preview
// of the old program.
void TDliColorDialogController::NotifyChanged()
{
    if (PresetTabOpen()) RebuildPresetPreview();
    if (FEvents.OnChanged) FEvents.OnChanged();
}

void TDliColorDialogController::SelectionSpan(int& AStartLine, int& AEndLine, bool& AVisible) const
{
    // A valid index also proves that ProgramData isn't null, which the dereference below relies
    // on.
    const int index = SelectedEntryIndex();
    if (index < 0) {
        AStartLine = AEndLine = -1;
        AVisible = false;
        return;
    }
    DliEntrySpan(*ProgramData, index, MaxLine, AStartLine, AEndLine);
    AVisible = true;
}

void TDliColorDialogController::NotifySelectionChanged()
{
    if (!FEvents.OnSelectionChanged) return;
    int start = -1, end = -1;
    bool visible = false;
    SelectionSpan(start, end, visible);
    FEvents.OnSelectionChanged(start, end, visible);
}

// ---- list ----

void TDliColorDialogController::SelectListRow(int AIndex)
{
    // Keeps the list's own selection signals from coming back as user clicks. The caller must
    // capture and announce the new selection itself.
    TUpdatingScope updating(*this);
    ListView->clearSelection();
    if (AIndex < 0 || AIndex >= ListView->topLevelItemCount()) {
        ListView->setCurrentItem(nullptr);
        return;
    }
    QTreeWidgetItem* item = ListView->topLevelItem(AIndex);
    // Selecting must not move the keyboard focus to the list (the line edit keeps it while typing).
    ListView->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    ListView->scrollToItem(item);
}

// Setting text or a check state makes the tree report an item change, so callers hold a
// TUpdatingScope around this.
void TDliColorDialogController::FillListRow(QTreeWidgetItem* AItem, const TDliColorEntry& AEntry)
{
    AItem->setText(0, QString::number(AEntry.Line));
    AItem->setText(1, Qs(RegisterChangesText(AEntry)));
    AItem->setCheckState(0, AEntry.Enabled ? Qt::Checked : Qt::Unchecked);
}

// Sorts the program and rebuilds all rows while keeping the selection and the scroll position.
// Both are followed by entry address across the sort, so this depends on SortByLine leaving
// entries at their addresses. Pass an entry to select it, or null to keep the present selection.
void TDliColorDialogController::RefreshList(TDliColorEntry* ASelectedEntry)
{
    if (ListView == nullptr) return;
    TUpdatingScope updating(*this);
    // Row numbers are trusted only while the list is bound to this program. After a swap the same
    // row would name an unrelated entry, so the captured lines are used instead.
    const int oldSelected = FListBound ? SelectedEntryIndex() : -1;
    const int oldTop = FListBound ? ListViewTopIndex(ListView) : -1;
    TDliColorEntry* wanted = ASelectedEntry;
    TDliColorEntry* top = nullptr;
    if (ProgramData != nullptr) {
        // The order of preference is the entry passed in, then the row selected now, then the
        // captured line and rank.
        if (wanted == nullptr && oldSelected >= 0) wanted = &ProgramData->GetEntry(oldSelected);
        if (wanted == nullptr && FCapturedSelectedLine >= 0) {
            const int index = FindEntryIndexByLine(FCapturedSelectedLine, FCapturedSelectedRank);
            if (index >= 0) wanted = &ProgramData->GetEntry(index);
        }
        if (oldTop >= 0 && oldTop < ProgramData->Count()) top = &ProgramData->GetEntry(oldTop);
        if (top == nullptr && FCapturedTopLine >= 0) {
            const int index = FindEntryIndexByLine(FCapturedTopLine);
            if (index >= 0) top = &ProgramData->GetEntry(index);
        }
        // Sorting has to wait until the old row numbers have been turned into pointers, since it
        // may change which entry each number names.
        ProgramData->SortByLine();
    }

    ListView->clear();
    const int count = ProgramData != nullptr ? ProgramData->Count() : 0;
    int selectedIndex = -1, topIndex = -1;
    for (int i = 0; i < count; ++i) {
        TDliColorEntry& entry = ProgramData->GetEntry(i);
        auto* item = new QTreeWidgetItem(ListView);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        FillListRow(item, entry);
        if (&entry == wanted) selectedIndex = i;
        if (&entry == top) topIndex = i;
    }
    // From here on the row numbers can be trusted again by the next refresh.
    FListBound = true;
    if (count == 0) {
        SelectListRow(-1);
        CaptureSelectedEntry(-1);
        FCapturedTopLine = -1;
        return;
    }
    // With no match the old row number is brought into range, so a list with entries always ends
    // up with one selected: an old row of -1 becomes row 0.
    if (selectedIndex < 0) selectedIndex = std::clamp(oldSelected, 0, count - 1);
    if (topIndex < 0) topIndex = oldTop >= 0 ? std::clamp(oldTop, 0, count - 1) : 0;
    ScrollListViewToItem(ListView, topIndex);
    SelectListRow(selectedIndex);
    // SelectListRow scrolls its row into view and may shift the list, so the top row is set once
    // more.
    ScrollListViewToItem(ListView, topIndex);
    CaptureSelectedEntry(selectedIndex);
    // The top row is read back from the view, because near the end of the list it may not be able
    // to scroll as far as asked.
    const int shownTop = std::clamp(ListViewTopIndex(ListView), 0, count - 1);
    FCapturedTopLine = ProgramData->GetEntry(shownTop).Line;
}

// Rewrites one row without sorting, so it suits edits that leave the entry's line alone. An entry
// without a row leads to a full RefreshList.
void TDliColorDialogController::RefreshListEntry(TDliColorEntry* AEntry)
{
    if (ListView == nullptr || ProgramData == nullptr || AEntry == nullptr) return;
    for (int i = 0; i < ProgramData->Count() && i < ListView->topLevelItemCount(); ++i) {
        if (&ProgramData->GetEntry(i) != AEntry) continue;
        TUpdatingScope updating(*this);
        FillListRow(ListView->topLevelItem(i), *AEntry);
        return;
    }
    RefreshList(AEntry);
}

void TDliColorDialogController::SelectEntryByLine(int ALine)
{
    if (ListView == nullptr) return;
    // When the line has no entry the first one is selected instead. In an empty program the index
    // stays -1, which clears the selection.
    int index = FindEntryIndexByLine(ALine);
    if (index < 0 && ProgramData != nullptr && ProgramData->Count() > 0) index = 0;
    SelectListRow(index);
    CaptureSelectedEntry(index);
    RefreshEditor();
    NotifySelectionChanged();
}

// ---- editor ----

void TDliColorDialogController::RefreshEditor()
{
    // A refresh asked for in the middle of another one is dropped. The row and control helpers
    // below don't test the flag, since they must still run inside the scope opened here.
    if (FUpdating) return;
    TUpdatingScope updating(*this);
    const TDliColorEntry* entry = SelectedEntry();
    if (LineEdit != nullptr) {
        LineEdit->setEnabled(entry != nullptr);
        const QString text = entry != nullptr ? QString::number(entry->Line) : QString();
        // Rewriting the same text would move the caret while the user types.
        if (LineEdit->text() != text) {
            const int cursor = LineEdit->cursorPosition();
            LineEdit->setText(text);
            // The caret keeps its place unless the new text is shorter: at position 3 in "120", it
            // moves to 2 when the text becomes "45".
            LineEdit->setCursorPosition(std::min(cursor, static_cast<int>(text.size())));
        }
    }
    if (LineUpDown != nullptr) {
        LineUpDown->setEnabled(entry != nullptr);
        LineUpDown->SetPosition(entry != nullptr ? std::clamp(MaxLine - entry->Line, 0, MaxLine) : 0);
    }
    for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) RefreshRegisterRow(static_cast<TAtariColorRegister>(r));
    RefreshPmgObjectControls();
    RefreshPriorityControl();
    RefreshHardwareLimitInfo();
}

void TDliColorDialogController::RefreshRegisterRow(TAtariColorRegister ARegister)
{
    TUpdatingScope updating(*this);
    const auto r = static_cast<std::size_t>(ARegister);
    const TDliColorEntry* entry = SelectedEntry();
    // Shows the value stored in the entry, even when its mask leaves the register out and the
    // value has no effect. Without an entry the base registers are shown.
    const std::uint8_t value = entry != nullptr ? entry->RegisterValues[ARegister] : BaseRegisters[ARegister];
    if (QCheckBox* check = RegisterChecks[r]) {
        check->setEnabled(entry != nullptr);
        check->setChecked(entry != nullptr && entry->RegisterMask.Contains(ARegister));
    }
    if (QLabel* name = RegisterNameLabels[r]) name->setText(Qs(ColorRegisterName(ARegister)));
    if (TColorSwatch* swatch = RegisterPanels[r]) {
        swatch->setEnabled(entry != nullptr);
        swatch->SetColor(PaletteOrGrey(Palette).Color(value));
    }
    // A value of 40 reads "$28 / 40".
    if (QLabel* hex = RegisterHexLabels[r]) hex->setText(Qs("$" + Hex2(value) + " / " + std::to_string(value)));
    if (QPushButton* button = RegisterPickButtons[r]) button->setEnabled(entry != nullptr);
}

// Colour, position and width come from the state in force on the entry's line, other entries
// included, whereas the check mark tells whether this entry itself records the object. A control
// can therefore show a value the entry doesn't set.
void TDliColorDialogController::RefreshPmgObjectControls()
{
    TUpdatingScope updating(*this);
    const TDliColorEntry* entry = SelectedEntry();
    const TAtariColorRegisters colors = entry != nullptr ? EffectiveRegistersForLine(entry->Line) : BaseRegisters;
    const TDliPmgRegisters pmg = entry != nullptr ? EffectivePmgRegistersForLine(entry->Line) : BasePmgRegisters;
    const TDliPmgRegisters inherited =
        entry != nullptr ? InheritedPmgRegisters(*ProgramData, *entry, BasePmgRegisters) : BasePmgRegisters;
    for (int o = 0; o < DliPmgObjectCount; ++o) {
        if (QCheckBox* check = PmgObjectChecks[o]) {
            check->setEnabled(entry != nullptr);
            check->setChecked(entry != nullptr && ObjectRecorded(*entry, o, inherited));
        }
        if (TPmgObjectSettingsControl* control = PmgObjectSettings[o]) {
            control->setEnabled(entry != nullptr);
            control->SetPalette(Palette);
            control->SetColorCode(colors[ObjectColorRegister(o)]);
            control->SetHPos(pmg[ObjectHposRegister(o)]);
            control->SetWidthCode(ObjectWidthCode(o, pmg));
        }
    }
}

void TDliColorDialogController::RefreshPriorityControl()
{
    TUpdatingScope updating(*this);
    const TDliColorEntry* entry = SelectedEntry();
    if (PriorityCheck != nullptr) {
        PriorityCheck->setEnabled(entry != nullptr);
        // The tick follows the entry's own mask, while the control below shows the priority in
        // force on the line, wherever it was set.
        PriorityCheck->setChecked(entry != nullptr && entry->PmgRegisterMask.Contains(TDliPmgRegister::dprPRIOR));
    }
    if (PriorityControl != nullptr) {
        PriorityControl->setEnabled(entry != nullptr);
        const TDliPmgRegisters pmg = entry != nullptr ? EffectivePmgRegistersForLine(entry->Line) : BasePmgRegisters;
        PriorityControl->SetPriority(pmg[TDliPmgRegister::dprPRIOR]);
    }
}

void TDliColorDialogController::RefreshHardwareLimitInfo()
{
    if (HardwareStatusBar == nullptr) return;
    QWidget* page = MainPageControl != nullptr ? MainPageControl->currentWidget() : nullptr;
    const bool automationPage = page != nullptr && (page == GradientTab || page == PathTab);
    // The open tab decides what is rated: the chosen gradient or path on its own tab, the selected
    // entry on the other pages.
    TDliAutomation* automation =
        page == nullptr ? nullptr : page == GradientTab ? SelectedGradient() : page == PathTab ? SelectedPath() : nullptr;
    std::string text, hint;
    TColor color = DliStatusIdleTextColor;
    if (automation != nullptr) {
        // The automation alone, without the manual entries.
        TDliAutomationCollection alone;
        // The automation is copied into a temporary collection, so generating from it leaves the
        // real program and collection alone.
        alone.Add(automation->Kind(), automation->Name()).Assign(automation);
        TDliColorProgram generated;
        try {
            GenerateDliProgram(&alone, MaxLine + 1, &generated, Palette);
        } catch (const std::exception&) {
            // A failed generation is rated as an empty program, so a half-built one never reaches
            // the estimate.
            generated.Clear();
        }
        TDliProgramHardwareTiming timing;
        EstimateDliProgramTiming(&generated, MaxLine + 1, timing, Screen ? &*Screen : nullptr);
        text = AppTextFmt("status.dli.automation_summary", "Status: %s", {timing.Summary});
        hint = timing.Details;
        // The colour follows the peak, not an average, so one overloaded line is enough to change
        // it.
        color = DliRiskTextColor(timing.Peak.Risk);
    } else if (automationPage) {
        text = AppText("status.dli.automation_empty", "Status: Brak automatyzacji.");
    } else if (const TDliColorEntry* entry = SelectedEntry()) {
        // The entry's line as the canvas draws it and the export writes it: with the other entries
        // on it and the screen's automations merged in, so that the window, the timing bar and the
        // export's question give one rating.
        const int lines = MaxLine + 1;
        // Declared outside the call because the returned pointer may refer to it, and it has to
        // live until the timing has been estimated.
        TDliColorProgram merged;
        const TDliColorProgram* drawn = ScreenRenderDliProgram(ProgramData, Automations, lines, Palette, merged);
        TDliHardwareTiming timing;
        EstimateDliProgramLineTiming(drawn, lines, entry->Line, Screen ? &*Screen : nullptr, timing, &FScreenMisses);
        // The verdict and the cycles right after "Status:": in a narrow window the line gives way
        // from its end.
        const std::string rating =
            timing.ActiveRegisterCount == 0
                ? timing.Summary
                : AppTextFmt("status.dli.line_rating", "%s: HBlank ~%d cykli, calosc ~%d cykli | PF %d, PMG %d, +%d",
                             {DliHardwareRiskText(timing.Risk), timing.CriticalCycles, timing.TotalCycles,
                              timing.PlayfieldRegisterCount, timing.PmgRegisterCount, timing.ExtraCriticalStoreCount});
        // The arguments are numbered, so the rating, second in the list, is printed first, and a
        // translation may order them as it likes.
        text = AppTextFmt("status.dli.summary", "Status: %1:s | Wpisy: %0:d", {ProgramData->Count(), rating});
        hint = timing.Details;
        color = DliRiskTextColor(timing.Risk);
    } else if (ProgramData != nullptr && ProgramData->Count() > 0) {
        text = AppTextFmt("status.dli.select_entry", "Status: Wpisy: %d | Wybierz wpis DLI.", {ProgramData->Count()});
    } else {
        text = AppText("status.dli.empty", "Status: Wpisy: 0 | Brak wpisow DLI.");
    }
    HardwareStatusBar->SetLine(Qs(text), Qs(hint));
    SetStatusColor(HardwareStatusBar, color);
}

TColor TDliColorDialogController::StatusTextColor() const
{
    if (HardwareStatusBar == nullptr) return DliStatusIdleTextColor;
    return FromQColor(HardwareStatusBar->palette().color(QPalette::WindowText));
}

// ---- entry operations ----

void TDliColorDialogController::FinishEntryEdit()
{
    // Listeners hear of the changed data before the new span, so a selection handler that draws
    // works from a program already announced.
    NotifyChanged();
    NotifySelectionChanged();
}

void TDliColorDialogController::AddClick()
{
    if (ProgramData == nullptr) return;
    BeforeChange();
    // Both register sets are read before the entry is added, so that the new entry can't affect
    // the values it starts from.
    const TAtariColorRegisters colors = EffectiveRegistersForLine(0);
    const TDliPmgRegisters pmg = EffectivePmgRegistersForLine(0);
    TDliColorEntry& entry = ProgramData->Add();
    entry.Line = 0;
    entry.Enabled = true;
    // With empty masks the new entry changes nothing yet. The copied values only give each
    // register a sensible starting point for when it is switched on.
    entry.RegisterMask = {};
    entry.PmgRegisterMask = {};
    entry.RegisterValues = colors;
    entry.PmgRegisterValues = pmg;
    RefreshList(&entry);
    RefreshEditor();
    FinishEntryEdit();
}

void TDliColorDialogController::DuplicateClick()
{
    TDliColorEntry* source = SelectedEntry();
    if (source == nullptr) return;
    BeforeChange();
    // The copy goes one line further down. On the last line the clamp puts it on the same line as
    // its source, which the program permits.
    const int line = std::clamp(source->Line + 1, 0, MaxLine);
    TDliColorEntry& copy = ProgramData->Add();
    // The source is read after Add, so this relies on Add leaving existing entries where they are.
    copy.Assign(source);
    copy.Line = static_cast<std::uint16_t>(line);
    RefreshList(&copy);
    RefreshEditor();
    FinishEntryEdit();
}

void TDliColorDialogController::DeleteClick()
{
    const int index = SelectedEntryIndex();
    if (index < 0) return;
    BeforeChange();
    ProgramData->Delete(index);
    // The row's index now names the next entry: the place is kept by index.
    RefreshList(nullptr);
    RefreshEditor();
    FinishEntryEdit();
}

void TDliColorDialogController::ClearClick()
{
    if (ProgramData == nullptr) return;
    // The question is asked only when there is something to lose. Any answer but yes leaves before
    // BeforeChange, so a refusal isn't reported as a change.
    if (ProgramData->Count() > 0 &&
        AppMessageDlg("Wyczyscic wszystkie wpisy DLI?", TMsgDlgType::mtConfirmation,
                      {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
        return;
    BeforeChange();
    ProgramData->Clear();
    RefreshList(nullptr);
    RefreshEditor();
    FinishEntryEdit();
}

void TDliColorDialogController::ListClick()
{
    if (FUpdating) return;
    CaptureSelection();
    RefreshEditor();
    NotifySelectionChanged();
}

void TDliColorDialogController::ListCheckClick(QTreeWidgetItem* AItem)
{
    if (FUpdating || ProgramData == nullptr || AItem == nullptr) return;
    const int index = ListView->indexOfTopLevelItem(AItem);
    if (index < 0 || index >= ProgramData->Count()) return;
    TDliColorEntry& entry = ProgramData->GetEntry(index);
    const bool checked = AItem->checkState(0) == Qt::Checked;
    // Item signals also arrive for changes other than the tick. An equal state means there is
    // nothing to record, so BeforeChange isn't called.
    if (checked == entry.Enabled) return;
    BeforeChange();
    entry.Enabled = checked;
    RefreshListEntry(&entry);
    RefreshEditor();
    FinishEntryEdit();
}

void TDliColorDialogController::SetCurrentEntryLine(int ALine)
{
    TDliColorEntry* entry = SelectedEntry();
    if (entry == nullptr) return;
    const int line = std::clamp(ALine, 0, MaxLine);
    // Input beyond the range can clamp to the line the entry already has, for example 300 when
    // MaxLine and the entry are both at 239. Then only the up-down is realigned and no change is
    // reported.
    if (line == entry->Line) {
        TUpdatingScope updating(*this);
        if (LineUpDown != nullptr) LineUpDown->SetPosition(MaxLine - line);
        return;
    }
    BeforeChange();
    entry->Line = static_cast<std::uint16_t>(line);
    if (LineUpDown != nullptr) LineUpDown->SetPosition(MaxLine - line);
    // A new line may change the sort order, so the whole list is rebuilt. Passing the entry lets
    // the selection follow it to its new row.
    RefreshList(entry);
    RefreshEditor();
    FinishEntryEdit();
}

void TDliColorDialogController::LineChanged()
{
    if (FUpdating || LineEdit == nullptr) return;
    const int line = ReadInteger(LineEdit->text());
    // A negative reading is ignored, so the entry keeps its line.
    if (line >= 0) SetCurrentEntryLine(line);
}

void TDliColorDialogController::LineUpDownClick()
{
    if (FUpdating || LineUpDown == nullptr) return;
    // Undoes the reversal made in RefreshEditor.
    SetCurrentEntryLine(MaxLine - LineUpDown->Position());
}

void TDliColorDialogController::RegisterEnabledChanged(TAtariColorRegister ARegister)
{
    if (FUpdating) return;
    TDliColorEntry* entry = SelectedEntry();
    QCheckBox* check = RegisterChecks[static_cast<std::size_t>(ARegister)];
    if (entry == nullptr || check == nullptr) return;
    const bool checked = check->isChecked();
    if (checked == entry->RegisterMask.Contains(ARegister)) return;
    BeforeChange();
    // Only the mask changes. The stored value survives switching off, so ticking the box again
    // brings it back.
    if (checked)
        entry->RegisterMask.Include(ARegister);
    else
        entry->RegisterMask.Exclude(ARegister);
    RefreshRegisterRow(ARegister);
    // Object colours live in these same colour registers, so the PMG page has to be redrawn as
    // well.
    RefreshPmgObjectControls();
    RefreshHardwareLimitInfo();
    RefreshListEntry(entry);
    FinishEntryEdit();
}

void TDliColorDialogController::PickRegisterColor(TAtariColorRegister ARegister)
{
    TDliColorEntry* entry = SelectedEntry();
    if (entry == nullptr) return;
    const int code = PickAtariColor(Form, PaletteOrGrey(Palette), entry->RegisterValues[ARegister]);
    // A negative code means no colour was picked, and the entry stays as it was.
    if (code < 0) return;
    // The picker ran a modal loop: the entry may be gone by now.
    entry = SelectedEntry();
    if (entry == nullptr) return;
    BeforeChange();
    entry->RegisterValues[ARegister] = static_cast<std::uint8_t>(code);
    // Picking a colour also switches the register on; otherwise the new value would have no
    // effect.
    entry->RegisterMask.Include(ARegister);
    RefreshRegisterRow(ARegister);
    RefreshPmgObjectControls();
    RefreshHardwareLimitInfo();
    RefreshListEntry(entry);
    FinishEntryEdit();
}

// The common end of the PMG edits. None of them moves the entry to another line, so updating its
// single row is enough.
void TDliColorDialogController::FinishPmgEdit(TDliColorEntry* AEntry)
{
    RefreshPmgObjectControls();
    RefreshPriorityControl();
    RefreshHardwareLimitInfo();
    RefreshListEntry(AEntry);
    FinishEntryEdit();
}

void TDliColorDialogController::PmgObjectEnabledChanged(int AObject)
{
    if (FUpdating || AObject < 0 || AObject >= DliPmgObjectCount) return;
    TDliColorEntry* entry = SelectedEntry();
    QCheckBox* check = PmgObjectChecks[AObject];
    if (entry == nullptr || check == nullptr) return;
    BeforeChange();
    const TDliPmgRegisters inherited = InheritedPmgRegisters(*ProgramData, *entry, BasePmgRegisters);
    if (check->isChecked()) {
        const TDliPmgRegister hpos = ObjectHposRegister(AObject);
        // Recording starts from the position already in force on the line, so ticking the box
        // doesn't make the object jump.
        entry->PmgRegisterValues[hpos] = EffectivePmgRegistersForLine(entry->Line)[hpos];
        orvik::SetObjectRecorded(*entry, AObject, true, inherited);
    } else {
        orvik::SetObjectRecorded(*entry, AObject, false, inherited);
    }
    RefreshEditor();
    RefreshListEntry(entry);
    FinishEntryEdit();
}

void TDliColorDialogController::PmgObjectColorClick(int AObject)
{
    // Not held back while updating: the picker is the user's own click.
    if (AObject < 0 || AObject >= DliPmgObjectCount) return;
    TDliColorEntry* entry = SelectedEntry();
    TPmgObjectSettingsControl* control = PmgObjectSettings[AObject];
    if (entry == nullptr || control == nullptr) return;
    const int code = PickAtariColor(Form, PaletteOrGrey(Palette), control->ColorCode());
    if (code < 0) return;
    entry = SelectedEntry();
    if (entry == nullptr) return;
    BeforeChange();
    const TAtariColorRegister reg = ObjectColorRegister(AObject);
    entry->RegisterValues[reg] = static_cast<std::uint8_t>(code);
    entry->RegisterMask.Include(reg);
    // The colour is stored in the ordinary register set, so the matching row on the colour page
    // needs a refresh too.
    RefreshRegisterRow(reg);
    FinishPmgEdit(entry);
}

void TDliColorDialogController::PmgObjectHPosChanged(int AObject)
{
    if (FUpdating || AObject < 0 || AObject >= DliPmgObjectCount) return;
    TDliColorEntry* entry = SelectedEntry();
    TPmgObjectSettingsControl* control = PmgObjectSettings[AObject];
    if (entry == nullptr || control == nullptr) return;
    BeforeChange();
    SetObjectHPos(*entry, AObject, control->HPos(), InheritedPmgRegisters(*ProgramData, *entry, BasePmgRegisters));
    FinishPmgEdit(entry);
}

void TDliColorDialogController::PmgObjectWidthChanged(int AObject)
{
    if (FUpdating || AObject < 0 || AObject >= DliPmgObjectCount) return;
    TDliColorEntry* entry = SelectedEntry();
    TPmgObjectSettingsControl* control = PmgObjectSettings[AObject];
    if (entry == nullptr || control == nullptr) return;
    // Keeps the two low bits, so codes run from 0 to 3; a 6 would become 2.
    const std::uint8_t code = control->WidthCode() & 3;
    BeforeChange();
    SetObjectWidthCode(*entry, AObject, code, InheritedPmgRegisters(*ProgramData, *entry, BasePmgRegisters));
    FinishPmgEdit(entry);
}

void TDliColorDialogController::PriorityEnabledChanged()
{
    if (FUpdating || PriorityCheck == nullptr) return;
    TDliColorEntry* entry = SelectedEntry();
    if (entry == nullptr) return;
    BeforeChange();
    if (PriorityCheck->isChecked()) {
        // Ticking records the priority the control shows, or the one in force on the line when
        // there is no control. Unticking below clears only the mask bit and keeps the value.
        entry->PmgRegisterValues[TDliPmgRegister::dprPRIOR] =
            PriorityControl != nullptr ? PriorityControl->Priority()
                                       : EffectivePmgRegistersForLine(entry->Line)[TDliPmgRegister::dprPRIOR];
        entry->PmgRegisterMask.Include(TDliPmgRegister::dprPRIOR);
    } else {
        entry->PmgRegisterMask.Exclude(TDliPmgRegister::dprPRIOR);
    }
    FinishPmgEdit(entry);
}

void TDliColorDialogController::PriorityValueChanged()
{
    if (FUpdating || PriorityControl == nullptr) return;
    TDliColorEntry* entry = SelectedEntry();
    if (entry == nullptr) return;
    BeforeChange();
    entry->PmgRegisterValues[TDliPmgRegister::dprPRIOR] = PriorityControl->Priority();
    // Changing the value switches recording on by itself, and FinishPmgEdit then brings the check
    // box into line.
    entry->PmgRegisterMask.Include(TDliPmgRegister::dprPRIOR);
    FinishPmgEdit(entry);
}

void TDliColorDialogController::PageControlChanged()
{
    if (FUpdating) return;
    // The status line depends on the open tab, so it has to be worked out again although no data
    // has changed.
    RefreshHardwareLimitInfo();
    NotifyPathEditor();
}

// ---- view state ----

void TDliColorDialogController::CaptureSelection()
{
    // Call this while the rows still match the program. The captured line and rank are what
    // RefreshList falls back on once the list is unbound.
    CaptureSelectedEntry(SelectedEntryIndex());
    const int top = ListView != nullptr && ProgramData != nullptr ? ListViewTopIndex(ListView) : -1;
    FCapturedTopLine = top >= 0 && top < ProgramData->Count() ? ProgramData->GetEntry(top).Line : -1;
    FCapturedGradient = SelectedGradient();
    FCapturedPath = SelectedPath();
}

void TDliColorDialogController::RestoreSelection()
{
    // The rows may stand for another program by now (undo swaps it): find entries by line.
    FListBound = false;
    // The lists come before the editors, because the editors show whatever row is selected. Unlike
    // RefreshAll, this doesn't report the selection to the owner.
    RefreshList(nullptr);
    RefreshGradientList(nullptr);
    RefreshPathList(nullptr);
    RefreshEditor();
    RefreshGradientEditor();
    RefreshPathEditor();
}

void TDliColorDialogController::RefreshAll()
{
    // Drops the trust in old row numbers, so the selection and scroll position are restored from
    // the captured lines.
    FListBound = false;
    RefreshList(nullptr);
    RefreshEditor();
    RefreshGradientList(nullptr);
    RefreshGradientEditor();
    RefreshPathList(nullptr);
    RefreshPathEditor();
    NotifySelectionChanged();
}

void TDliColorDialogController::ApplyTexts()
{
    TUpdatingScope updating(*this);
    if (LineLabel != nullptr) LineLabel->setText(Qs(AppText("dli.label.line", "Linia")));
    if (ListView != nullptr && ListView->columnCount() > 1)
        ListView->setHeaderLabels({Qs(AppText("table.column.line", "Linia")),
                                   Qs(AppText("table.column.register_changes", "Zmiany rejestrow"))});
    for (QPushButton* button : RegisterPickButtons)
        if (button != nullptr) button->setText(Qs(AppText("dli.color", "Kolor")));
    const QString objectHint = Qs(AppText("dli.pmg.object_hint", "Wlacz/wylacz zmiany pozycji DLI dla tego obiektu PMG. "
                                                                  "Kolor i szerokosc dodaja sie dopiero po ich zmianie."));
    for (QCheckBox* check : PmgObjectChecks)
        if (check != nullptr) check->setToolTip(objectHint);
    for (TPmgObjectSettingsControl* control : PmgObjectSettings)
        if (control != nullptr) control->ApplyTexts();
    if (PriorityCheck != nullptr) {
        PriorityCheck->setText(QStringLiteral("PRIOR"));
        PriorityCheck->setToolTip(
            Qs(AppText("dli.pmg.priority_hint", "Wlacz/wylacz zmiane priorytetow PMG w tej linii DLI.")));
    }
    if (PriorityControl != nullptr) PriorityControl->ApplyTexts();
    // Finds a tab by its page rather than by a fixed number, so titles stay right if tabs are
    // reordered. A missing control or page, or a page not in that control, is skipped.
    const auto setTab = [](QTabWidget* APages, QWidget* APage, const char* AKey, const char* ADefault) {
        if (APages == nullptr || APage == nullptr) return;
        const int index = APages->indexOf(APage);
        if (index >= 0) APages->setTabText(index, Qs(AppText(AKey, ADefault)));
    };
    setTab(MainPageControl, ColorsTab, "dli.tab.colors", "Kolory");
    setTab(MainPageControl, PmgTab, "dli.tab.pmg", "PMG");
    setTab(MainPageControl, GradientTab, "dli.tab.gradients", "Gradienty");
    setTab(MainPageControl, PathTab, "dli.tab.paths", "Sciezki P/M");
    setTab(ColorPageControl, PlayfieldColorsTab, "dli.tab.playfield", "Playfield");
    setTab(ColorPageControl, PmgColorsTab, "dli.tab.pmg_colors", "Kolory P/M");
    setTab(PmgObjectPageControl, PlayersPmgTab, "pmg.players", "Playery");
    setTab(PmgObjectPageControl, MissilesPmgTab, "pmg.missiles", "Missiles");
    ApplyAutomationTexts();
    ApplyGradientTexts();
    ApplyPathTexts();
}

} // namespace orvik
